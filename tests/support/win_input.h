// What the tests of bare windows share: running the thread's queue, the
// screen point of a window's client point, the mouse and the keys through
// the window system's input, and the composed screen's colours.
#pragma once

#include <functional>

#include "platform/gdi/surface.h"
#include "platform/win/screen.h"
#include "platform/win/winapi.h"

namespace support {

// Dispatches what is queued now (posts, input, paints) without waiting;
// how many messages there were.
inline int DispatchQueued() {
  MSG m;
  int n = 0;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
    ++n;
  }
  return n;
}

// Dispatches this thread's messages until done() holds; false when a timeout
// timer on timerWindow fires first.
inline bool DispatchUntil(HWND timerWindow, const std::function<bool()>& done, UINT ms = 15000) {
  constexpr UINT_PTR kTimeoutTimer = 0x7E11;
  SetTimer(timerWindow, kTimeoutTimer, ms, nullptr);
  bool ok = true;
  while (!done()) {
    MSG m;
    if (GetMessageW(&m, nullptr, 0, 0) <= 0) break;
    if (m.hwnd == timerWindow && m.message == WM_TIMER && m.wParam == kTimeoutTimer) {
      ok = done();
      break;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  KillTimer(timerWindow, kTimeoutTimer);
  return ok;
}

// The screen point of a client point of the window.
inline POINT ScreenPoint(HWND h, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  return p;
}

// The middle of the window's client area on the screen.
inline POINT Centre(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  return ScreenPoint(h, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The mouse to a screen point, queued.
inline void InjectMove(POINT p) { win::InjectMouseMove(p.x, p.y); }

// A click of the button (0 left, 1 right, 2 middle) at a screen point, queued.
inline void InjectClick(POINT p, int button = 0) {
  InjectMove(p);
  win::InjectMouseButton(button, true);
  win::InjectMouseButton(button, false);
}

// A key pressed and released, queued.
inline void InjectKeyStroke(UINT vk) {
  win::InjectKey(vk, true);
  win::InjectKey(vk, false);
}

// The colour of a pixel of a picture (a composed screen kept for many looks).
inline COLORREF ColorOf(const gdi::Surface& s, int x, int y) {
  return gdi::ColorFromPixel(s.pixels[size_t(y) * size_t(s.width) + size_t(x)]);
}

// The colour of the composed screen at a screen point.
inline COLORREF ScreenColor(int x, int y) { return ColorOf(win::ComposeScreen(), x, y); }
inline COLORREF ScreenColor(POINT p) { return ScreenColor(p.x, p.y); }

// The colour on the screen at a point of the window's own rectangle (its
// frame included).
inline COLORREF WindowColor(HWND h, int x, int y) {
  RECT r;
  GetWindowRect(h, &r);
  return ScreenColor(r.left + x, r.top + y);
}

}  // namespace support
