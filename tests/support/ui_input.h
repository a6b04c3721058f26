// What the tests of windows and forms share: running the message loop,
// acting as the user does (mouse and keys through the window system's input,
// at the control's screen point) and reading the composed screen.
#pragma once

#include <string>

#include "classlib/Controls.h"
#include "classlib/Forms.h"
#include "support/win_input.h"

namespace support {

// Runs the class library's message loop until nothing is waiting.
inline void Pump() { Application->ProcessMessages(); }

// The loop run until what its handling posts is handled as well (a skin's
// command, a menu bar laid out again): three rounds.
inline void Settle() {
  for (int i = 0; i < 3; ++i) Pump();
}

// Another form of the program is shown and takes the activation.
inline TForm* ActivateAnotherForm() {
  TForm* other = nullptr;
  Application->CreateForm(other);
  other->SetBounds(600, 500, 100, 80);
  other->Show();
  SetForegroundWindow(other->Handle());
  Settle();
  return other;
}

// The mouse to a client point of the control.
inline void MouseTo(TControl* c, int x, int y) {
  const POINT p = c->ClientToScreen(POINT{x, y});
  win::InjectMouseMove(p.x, p.y);
  Pump();
}

// A click of the button (0 left, 1 right, 2 middle) at a client point.
inline void ClickAt(TControl* c, int x, int y, int button = 0) {
  InjectClick(c->ClientToScreen(POINT{x, y}), button);
  Pump();
}

// The left button pressed at a client point (the mouse brought there first),
// and let go wherever the mouse is.
inline void Press(TControl* c, int x, int y) {
  MouseTo(c, x, y);
  win::InjectMouseButton(0, true);
  Pump();
}
inline void Release() {
  win::InjectMouseButton(0, false);
  Pump();
}

// A key pressed and released.
inline void Key(UINT vk) {
  InjectKeyStroke(vk);
  Pump();
}

// Text typed into the focused control.
inline void Type(const std::u16string& text) {
  win::InjectText(text);
  Pump();
}

// The colour at a client point of the control once the form has painted.
inline COLORREF ColorAt(TCustomForm* form, TControl* c, int x, int y) {
  Pump();
  form->Update();
  return ScreenColor(c->ClientToScreen(POINT{x, y}));
}

// The colour at a point of the control's window rectangle (its frame
// included) once the form has painted.
inline COLORREF WindowColorAt(TCustomForm* form, TWinControl* c, int x, int y) {
  Pump();
  form->Update();
  return WindowColor(c->Handle(), x, y);
}

// Points of a client rectangle of the control whose colour on the screen is
// not the background's, once the form has painted.
inline int InkIn(TCustomForm* form, TControl* c, RECT r, COLORREF background) {
  Pump();
  form->Update();
  int ink = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (ScreenColor(c->ClientToScreen(POINT{x, y})) != background) ++ink;
  return ink;
}

}  // namespace support
