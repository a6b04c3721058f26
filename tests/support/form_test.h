// A shown form on a fresh window system, the user's mouse and keys through
// the window system's input at its controls, and a look at the composed
// screen. A folder's fixture names the form's bounds and the units it
// starts after the forms unit (and ends before it).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "platform/win/screen.h"
#include "support/ui_input.h"

namespace support {

class FormTest : public ::testing::Test {
 protected:
  explicit FormTest(RECT bounds = RECT{100, 100, 600, 500}) : bounds_(bounds) {}

  void SetUp() override {
    win::ResetWindowSystem();
    InitForms();
    StartUnits();
    Application->CreateForm(form);
    form->SetBounds(bounds_.left, bounds_.top, bounds_.right - bounds_.left, bounds_.bottom - bounds_.top);
    form->Show();
    Pump();
  }
  void TearDown() override {
    EndUnits();
    DoneForms();
    delete PopupList;
    PopupList = nullptr;
    win::ResetWindowSystem();
  }
  virtual void StartUnits() {}
  virtual void EndUnits() {}

  // A control of class T on the form.
  template <class T>
  T* Add(int x, int y, int w, int h) {
    auto* c = new T(form);
    c->SetParent(form);
    c->SetBounds(x, y, w, h);
    return c;
  }

  void Pump() { support::Pump(); }
  void ClickAt(TControl* c, int x, int y, int button = 0) { support::ClickAt(c, x, y, button); }
  void Click(TControl* c) { ClickAt(c, c->Width() / 2, c->Height() / 2); }
  void Type(const std::u16string& text) { support::Type(text); }
  void Key(UINT vk) { support::Key(vk); }
  // The screen's colour at a client point of c, once the form has painted.
  COLORREF At(TControl* c, int x, int y) { return support::ColorAt(form, c, x, y); }
  // Points of c's client rectangle whose colour is not the background's.
  int InkIn(TControl* c, RECT r, COLORREF background) { return support::InkIn(form, c, r, background); }

  TForm* form = nullptr;

 private:
  RECT bounds_;
};

}  // namespace support
