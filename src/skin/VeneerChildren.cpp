// No painters yet: the children keep their own drawing.
#include "skin/VeneerChildren.h"

void SkinChildControls(TVeneerForm*) {}
