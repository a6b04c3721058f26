// The tests' shown form, and the pixels of a control's area on the screen.
#pragma once

#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "platform/gdi/surface.h"
#include "platform/win/screen.h"
#include "support/form_test.h"

class SkinFormTest : public support::FormTest {
 protected:
  SkinFormTest() : FormTest(RECT{100, 100, 520, 400}) {}
  // The pixels of a control's area on the screen, after painting.
  std::vector<std::vector<COLORREF>> Pixels(TControl* c) {
    support::Pump();
    form->Update();
    const gdi::Surface& s = win::ComposeScreen();
    POINT o = c->ClientToScreen(POINT{0, 0});
    std::vector<std::vector<COLORREF>> rows(size_t(c->Height()), std::vector<COLORREF>(size_t(c->Width())));
    for (int y = 0; y < c->Height(); ++y)
      for (int x = 0; x < c->Width(); ++x)
        rows[size_t(y)][size_t(x)] = support::ColorOf(s, o.x + x, o.y + y);
    return rows;
  }
};
