// Text output and measurement.
#include "platform/gdi/gdiobj.h"

namespace gdi {

void ReleaseRealizedFont(void* realized) {}

}  // namespace gdi
