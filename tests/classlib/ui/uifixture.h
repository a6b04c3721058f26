// A shown form on a fresh window system, with injected clicks and a look at
// the composed screen.
#pragma once

#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "platform/gdi/surface.h"
#include "platform/win/screen.h"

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
  void Pump() { Application->ProcessMessages(); }
  void ClickAt(TControl* c, int x, int y, int button = 0) {
    POINT p = c->ClientToScreen(POINT{x, y});
    win::InjectMouseMove(p.x, p.y);
    win::InjectMouseButton(button, true);
    win::InjectMouseButton(button, false);
    Pump();
  }
  // The colour on the screen at a client point of c (after painting).
  COLORREF At(TControl* c, int x, int y) {
    Pump();
    form->Update();
    const gdi::Surface& screen = win::ComposeScreen();
    POINT p = c->ClientToScreen(POINT{x, y});
    return gdi::ColorFromPixel(screen.pixels[size_t(p.y) * size_t(screen.width) + size_t(p.x)]);
  }
  TForm* form = nullptr;
};
