// What a user does to the main window, through the window system's input
// on the virtual screen: the cursor moved to a control's screen point and a
// mouse button pressed and released there, keys typed into the focus.
#pragma once

#include <cctype>
#include <string>

#include "app/frmMain.h"
#include "platform/win/winapi.h"

namespace mainformtest {

// The screen point of a control's client point (its centre by default).
inline POINT ScreenPoint(TWinControl* c, int x = -1, int y = -1) {
  RECT r;
  GetClientRect(c->Handle(), &r);
  POINT p{x >= 0 ? x : (r.right - r.left) / 2, y >= 0 ? y : (r.bottom - r.top) / 2};
  ClientToScreen(c->Handle(), &p);
  return p;
}

// A press and release of a mouse button at a screen point; the program
// handles what follows before it returns.
inline void ClickScreen(TMainform* f, POINT p, bool right = false) {
  SetCursorPos(p.x, p.y);
  f->Wait(30);
  mouse_event(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  mouse_event(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  f->Wait(60);
}

inline void Click(TMainform* f, TWinControl* c, int x = -1, int y = -1) { ClickScreen(f, ScreenPoint(c, x, y)); }

// A click on an item of a list box.
inline void ClickItem(TMainform* f, TListBox* list, int index) {
  RECT r = list->ItemRect(index);
  Click(f, list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

inline void Key(TMainform* f, BYTE vk, bool shift = false) {
  if (shift) keybd_event(BYTE(VK_SHIFT), 0, 0, 0);
  keybd_event(vk, 0, 0, 0);
  keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
  if (shift) keybd_event(BYTE(VK_SHIFT), 0, KEYEVENTF_KEYUP, 0);
  f->Wait(5);
}

// Types ASCII letters, digits, blanks, '-', '.' and line ends ("\n": Enter)
// into the focused control.
inline void Type(TMainform* f, const std::string& text) {
  for (char c : text) {
    if (std::isalpha(static_cast<unsigned char>(c))) Key(f, BYTE(std::toupper(c)), std::isupper(c) != 0);
    else if (std::isdigit(static_cast<unsigned char>(c))) Key(f, BYTE(c));
    else if (c == ' ') Key(f, BYTE(VK_SPACE));
    else if (c == '\n') Key(f, BYTE(VK_RETURN));
    else if (c == '-') Key(f, BYTE(VK_OEM_MINUS));
    else if (c == '.') Key(f, BYTE(VK_OEM_PERIOD));
    else if (c == ',') Key(f, BYTE(VK_OEM_COMMA));
  }
  f->Wait(30);
}

}  // namespace mainformtest
