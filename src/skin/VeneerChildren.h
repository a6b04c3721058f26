// Where a skinned window hands its child controls to control painters: the
// one call the skinned window makes when it starts, and again after a skin
// change. The painter selection fills the window's painter list.
#pragma once

#include "platform/rtl/windef.h"

class TVeneerForm;

// Attaches a painter to each child control of Form's window (the class
// library's controls of a form, or the child windows of a bare window).
void SkinChildControls(TVeneerForm* Form);

// Attaches a painter to one plain child window of Form's window made after
// skinning started (a size grip).
void SkinChildWindow(TVeneerForm* Form, HWND Child);

// Skin changed: every painter of Form's window re-applies the skin.
void RefreshChildPainters(TVeneerForm* Form);

// A control of Form's window made a new window in place of Old (its
// scroll-bar painter asked for this): the painter of the dead window goes,
// and the control gets a fresh painter of its kind on its new window.
void ReplaceScrollPainter(TVeneerForm* Form, HWND Old);
