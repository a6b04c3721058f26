// A shown form on a fresh window system, with injected clicks and a look at
// the composed screen.
#pragma once

#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "platform/win/screen.h"
#include "support/ui_input.h"

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::ResetWindowSystem();
    InitForms();
    Application->CreateForm(form);
    form->SetBounds(100, 100, 500, 400);
    form->Show();
    Pump();
  }
  void TearDown() override {
    DoneForms();
    win::ResetWindowSystem();
  }
  void Pump() { support::Pump(); }
  void ClickAt(TControl* c, int x, int y, int button = 0) { support::ClickAt(c, x, y, button); }
  // The colour on the screen at a client point of c (after painting).
  COLORREF At(TControl* c, int x, int y) { return support::ColorAt(form, c, x, y); }
  TForm* form = nullptr;
};
