// The link between a window procedure the engine installs and the object it
// stands for. While the object is attached the stub calls its handler
// (exceptions count as handled with result 0); once the object has let go
// while the stub is still called (someone subclassed the window after it and
// calls on), messages pass straight to the procedure it replaced.
#pragma once

#include <memory>

#include "platform/win/winapi.h"

template <class Owner, LRESULT (Owner::*Handler)(UINT, WPARAM, LPARAM)>
struct TSkinProcLink {
  Owner* self = nullptr;
  WNDPROC old = nullptr;
  bool unicode = false;

  LRESULT Call(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (self) {
      try {
        return (self->*Handler)(msg, wParam, lParam);
      } catch (...) {
        return 0;
      }
    }
    if (!old) return unicode ? DefWindowProcW(hwnd, msg, wParam, lParam) : DefWindowProcA(hwnd, msg, wParam, lParam);
    return unicode ? CallWindowProcW(old, hwnd, msg, wParam, lParam) : CallWindowProcA(old, hwnd, msg, wParam, lParam);
  }

  // A new link to Object and the stub that calls it; the stub keeps the
  // link alive.
  static std::shared_ptr<TSkinProcLink> Make(Owner* Object, bool Unicode, WNDPROC& Stub) {
    auto link = std::make_shared<TSkinProcLink>();
    link->self = Object;
    link->unicode = Unicode;
    Stub = MakeObjectInstance([link](HWND h, UINT m, WPARAM w, LPARAM l) { return link->Call(h, m, w, l); }, Unicode);
    return link;
  }
};
