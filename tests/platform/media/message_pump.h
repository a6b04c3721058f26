// Message pumping for tests that wait on the window system's queue.
#pragma once

#include <functional>

#include "platform/win/winapi.h"

namespace media_test {

// Dispatches this thread's messages until done() holds; false when a timeout
// timer on timerWindow fires first.
inline bool PumpUntil(HWND timerWindow, const std::function<bool()>& done, UINT ms = 15000) {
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

// Dispatches what is queued now (posts, input, paints).
inline void Drain() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

}  // namespace media_test
