// The member login as a user makes it: the member button, the user name,
// the password and the number of the verification picture typed in (the
// number read from the picture's pixels on the screen), a wrong password,
// the sample member, and the remembered account after a restart.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "app/frmMain.h"
#include "classlib/Graphics.h"
#include "journey_fixture.h"

namespace {

using journey::Centre;
using journey::WindowText;

// Where a pixel has ink: clearly darker than the white ground.
bool Ink(uint32_t rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return std::min({r, g, b}) < 200;
}

// How a digit looks: its ink in the picture's font, plain or bold, at the
// picture's size, and how far the pen moves after it.
struct Glyph {
  int width = 0, height = 0, advance = 0;
  std::vector<bool> ink;
  bool At(int x, int y) const { return ink[size_t(y) * size_t(width) + size_t(x)]; }
};

std::array<std::array<Glyph, 2>, 10> Glyphs(const AnsiString& fontName) {
  std::array<std::array<Glyph, 2>, 10> out;
  for (int d = 0; d < 10; ++d)
    for (int bold = 0; bold < 2; ++bold) {
      TBitmap bmp;
      bmp.SetWidth(40);
      bmp.SetHeight(40);
      TCanvas* c = bmp.Canvas();
      c->Brush()->SetColor(TColor(0xFFFFFF));
      c->FillRect(RECT{0, 0, 40, 40});
      c->Font()->SetSize(16);
      c->Font()->SetColor(TColor(0));
      c->Font()->SetStyle(bold ? TFontStyles{fsBold} : TFontStyles{});
      if (!fontName.empty()) c->Font()->SetName(fontName);
      const AnsiString text(1, char('0' + d));
      c->TextOut(0, 0, text);
      Glyph& g = out[size_t(d)][size_t(bold)];
      g.advance = c->TextWidth(text);
      g.width = g.advance;
      g.height = c->TextHeight(text);
      for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) g.ink.push_back(c->Pixel(x, y) == TColor(0) || Ink(ColorToRGB(c->Pixel(x, y)) & 0xFFFFFF));
    }
  return out;
}

// Reads the four digits of the picture from the screen, left to right: each
// digit is the glyph (of ten, plain or bold) that covers the ink best a few
// pixels after the one before, at any of the heights it may be drawn at.
std::string ReadNumber(const POINT origin, int width, int height, const AnsiString& fontName) {
  const gdi::Surface& screen = win::ComposeScreen();
  auto ink = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    return Ink(screen.Row(origin.y + y)[origin.x + x] & 0xFFFFFF);
  };
  const auto glyphs = Glyphs(fontName);
  std::string number;
  int pen = 0;
  for (int k = 0; k < 4; ++k) {
    double best = -1;
    int bestDigit = 0, bestAdvance = 0, bestX = 0;
    for (int x = pen; x <= pen + 3; ++x)
      for (int y = 0; y <= 9; ++y)
        for (int d = 0; d < 10; ++d)
          for (int bold = 0; bold < 2; ++bold) {
            const Glyph& g = glyphs[size_t(d)][size_t(bold)];
            int both = 0, either = 0;
            for (int gy = 0; gy < g.height; ++gy)
              for (int gx = 0; gx < g.width; ++gx) {
                const bool a = g.At(gx, gy), b = ink(x + gx, y + gy);
                both += a && b;
                either += a || b;
              }
            const double score = either ? double(both) / either : 0;
            if (score > best) {
              best = score;
              bestDigit = d;
              bestAdvance = g.advance;
              bestX = x;
            }
          }
    number += char('0' + bestDigit);
    pen = bestX + bestAdvance;
  }
  return number;
}

class LoginJourney : public journey::MainWindowJourney {
 protected:
  // The number on the verification picture, as the screen shows it.
  std::string PictureNumber() {
    user_.Wait(100);
    const POINT origin = f_->verifyimage->ClientToScreen(POINT{0, 0});
    return ReadNumber(origin, f_->verifyimage->Width(), f_->verifyimage->Height(),
                      Screen->Fonts()->Count() > 10 ? Screen->Fonts()->Strings(10) : AnsiString());
  }
  // Fills the three fields and presses the login button.
  void LogIn(const std::u16string& user, const std::u16string& password) {
    for (auto [edit, text] : {std::pair{f_->username_edit->Handle(), user},
                              std::pair{f_->password_edit->Handle(), password}}) {
      user_.Click(Centre(edit));
      user_.Key(VK_END);
      for (int i = GetWindowTextLengthW(edit); i > 0; --i) user_.Key(VK_BACK);
      user_.Type(text);
    }
    EnterCodeAndLogIn();
  }
  // Types the picture's number and presses the login button.
  void EnterCodeAndLogIn() {
    const std::string code = PictureNumber();
    user_.Click(Centre(f_->verify_Edit->Handle()));
    user_.Key(VK_END);
    for (int i = GetWindowTextLengthW(f_->verify_Edit->Handle()); i > 0; --i) user_.Key(VK_BACK);
    user_.Type(rtl::Utf8ToWide(code));
    read_.push_back(code == rtl::WideToUtf8(verifyText));
    user_.Click(Centre(f_->loginButton->Handle()));
  }
  std::vector<bool> read_;  // whether each number was read right
};

TEST_F(LoginJourney, AWrongPasswordTheSampleMemberAndTheRememberedAccount) {
  user_.Click(Centre(f_->memberlogin_button->Handle()));
  ASSERT_TRUE(IsWindowVisible(f_->LoginPanel->Handle()));
  HWND status = f_->loginStatusMemo->Handle();

  LogIn(u"learner", u"not-the-password");
  ASSERT_TRUE(Until([&] { return WindowText(status).find("登录失败") != std::string::npos; }, 20000))
      << WindowText(status) << ::testing::PrintToString(units_->messages);
  EXPECT_TRUE(units_->messages.empty()) << ::testing::PrintToString(units_->messages);
  EXPECT_TRUE(IsWindowEnabled(f_->memberlogin_button->Handle()));

  LogIn(u"learner", u"Tessivo-2026");
  ASSERT_TRUE(Until([&] { return WindowText(f_->memberlogin_button->Handle()) == "已经登录"; }, 20000))
      << WindowText(status) << ::testing::PrintToString(units_->messages);
  EXPECT_FALSE(IsWindowEnabled(f_->memberlogin_button->Handle()));
  EXPECT_FALSE(IsWindowVisible(f_->LoginPanel->Handle()));
  EXPECT_EQ(read_, (std::vector<bool>{true, true})) << "the picture's numbers were read from the screen";
  journey::Screenshot("journey_login.png");

  // After a restart the login panel offers the saved account: the code is
  // all there is to type.
  Restart();
  user_.Click(Centre(f_->memberlogin_button->Handle()));
  ASSERT_TRUE(IsWindowVisible(f_->LoginPanel->Handle()));
  EXPECT_EQ(WindowText(f_->username_edit->Handle()), "learner");
  EXPECT_EQ(WindowText(f_->password_edit->Handle()), "Tessivo-2026");
  EnterCodeAndLogIn();
  EXPECT_TRUE(Until([&] { return WindowText(f_->memberlogin_button->Handle()) == "已经登录"; }, 20000));
  journey::Screenshot("journey_login_restart.png");
}

}  // namespace
