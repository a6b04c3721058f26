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
#include "support/ui_input.h"
#include "unicode/UcForms.h"
#include "unicode/UcMenus.h"

class UcFormTest : public ::testing::Test {
 protected:
  explicit UcFormTest(UINT acp = 1252) : oldAcp_(rtl::SetACP(acp)) {}
  ~UcFormTest() override { rtl::SetACP(oldAcp_); }
  void SetUp() override {
    win::ResetWindowSystem();
    InitForms();
    UcFormsInitialize();
    UcMenusInitialize();
    Application->CreateForm(form);
    form->SetBounds(100, 100, 560, 420);
    form->Show();
    Pump();
  }
  void TearDown() override {
    UcMenusFinalize();
    UcFormsFinalize();
    DoneForms();
    delete PopupList;
    PopupList = nullptr;
    win::ResetWindowSystem();
  }
  void Pump() { support::Pump(); }
  template <class T>
  T* Add(int x, int y, int w, int h) {
    auto* c = new T(form);
    c->SetParent(form);
    c->SetBounds(x, y, w, h);
    return c;
  }
  void ClickAt(TControl* c, int x, int y, int button = 0) { support::ClickAt(c, x, y, button); }
  void Click(TControl* c) { ClickAt(c, c->Width() / 2, c->Height() / 2); }
  void Type(const std::u16string& text) { support::Type(text); }
  void Key(UINT vk) { support::Key(vk); }
  // The screen's colour at a client point of c.
  COLORREF At(TControl* c, int x, int y) { return support::ColorAt(form, c, x, y); }
  // Pixels of c's client area that differ from colour.
  int InkIn(TControl* c, RECT r, COLORREF background) { return support::InkIn(form, c, r, background); }
  TForm* form = nullptr;

 private:
  UINT oldAcp_;
};
