// Layout of the plain frame, shared by hit testing and frame painting.
#pragma once

#include "platform/win/internal.h"

namespace win::detail {

// Rectangles in window coordinates (0,0 = top-left of the window rectangle).
struct NcLayout {
  RECT window;
  int border = 0;  // whole frame width (outer border plus client edge)
  int outer = 0;   // outer border alone
  RECT caption, menu, vscroll, hscroll, sizeBox, client;
  RECT close, maxBox, minBox, sysMenu;
};
NcLayout Layout(const Window* w);
int FrameWidth(DWORD style, DWORD exStyle);
int CaptionHeight(DWORD style, DWORD exStyle);
RECT DefClientFromWindow(const Window* w, RECT windowRect);

}  // namespace win::detail
