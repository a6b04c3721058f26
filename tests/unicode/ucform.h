// A shown form on a fresh window system with the wide application object
// and its message hook, driven by injected input; the process code page is
// chosen per test.
#pragma once

#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "platform/rtl/codepage.h"
#include "platform/win/screen.h"
#include "platform/win/winapi.h"
#include "support/form_test.h"
#include "unicode/UcForms.h"
#include "unicode/UcMenus.h"

class UcFormTest : public support::FormTest {
 protected:
  explicit UcFormTest(UINT acp = 1252) : FormTest(RECT{100, 100, 660, 520}), oldAcp_(rtl::SetACP(acp)) {}
  ~UcFormTest() override { rtl::SetACP(oldAcp_); }
  void StartUnits() override {
    UcFormsInitialize();
    UcMenusInitialize();
  }
  void EndUnits() override {
    UcMenusFinalize();
    UcFormsFinalize();
  }

 private:
  UINT oldAcp_;
};
