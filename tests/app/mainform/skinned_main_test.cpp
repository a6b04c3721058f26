// The main window as the program's skin draws it, page by page: no key
// colour reaches the screen, the combo box's frame is closed, the tree has
// the skin's border, the member panel's check box shows its tick and the
// verification digits stand whole (pictures skinned_page_<n>.png and
// skinned_member_panel.png).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <string>
#include <thread>

#include "app/frmMain.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/dialogs.h"
#include "platform/display/display.h"
#include "platform/gdi/imagefile.h"
#include "platform/gdi/surface.h"
#include "platform/rtl/files.h"
#include "platform/win/winapi.h"
#include "platform/web/web_fixture.h"
#include "platform/win/screen.h"
#include "skin/SkinManage.h"
#include "skin/VeneerData.h"
#include "skin/VeneerForm.h"
#include "skin/VeneerSubClass.h"
#include "skinpack/DrawSkin.h"
#include "skinpack/SkinPack.h"
#include "program_units.h"
#include "start_pages_test.h"
#include "support/journey.h"

namespace {

constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr COLORREF kAccent = RGB(47, 111, 222);

class SkinnedMainWindow : public mainformtest::StartPagesTest {
 protected:
  void SetUp() override {
    StartPagesTest::SetUp();
    Application->CreateForm(Mainform);
    f = Mainform;
    f->SetProgramFolder(rtl::IncludeTrailingPathDelimiter(rtl::Utf8ToWide(config_.string())));
    f->Show();
    ASSERT_TRUE(webtest::PumpUntil([&] {
      Application->ProcessMessages();
      TVeneerForm* v = SkinManager() ? SkinManager()->FindSkinForm(f->Handle()) : nullptr;
      return v && v->State() == vsRunning && GetActiveWindow() == f->Handle();
    })) << "the main window was not skinned";
    user.Wait(300);
  }
  // Pixels of colour C inside the window (frame included).
  int CountInWindow(HWND h, COLORREF c) {
    RECT r;
    GetWindowRect(h, &r);
    const gdi::Surface& s = win::ComposeScreen();
    int n = 0;
    for (int y = std::max<int>(0, r.top); y < std::min<int>(s.height, r.bottom); ++y)
      for (int x = std::max<int>(0, r.left); x < std::min<int>(s.width, r.right); ++x) n += support::ColorOf(s, x, y) == c;
    return n;
  }

  TMainform* f = nullptr;
  journey::User user{[this](DWORD ms) { mainformtest::RunFor(f, ms); }};
};

}  // namespace

// Every page shown by a click on its tab, and the member panel: no pixel of
// the skin's key colour anywhere in the window.
TEST_F(SkinnedMainWindow, NoPageShowsTheKeyColour) {
  HWND tabs = f->MainPageControl->Handle();
  int count = int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  ASSERT_GE(count, 4);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    RECT t;
    ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&t)));
    user.Click(journey::ScreenPoint(tabs, (t.left + t.right) / 2, (t.top + t.bottom) / 2));
    user.Wait(400);
    EXPECT_EQ(i, int(SendMessageW(tabs, TCM_GETCURSEL, 0, 0))) << "the click chose the page";
    EXPECT_EQ(0, CountInWindow(f->Handle(), kKey));
    journey::Screenshot("skinned_page_" + std::to_string(i + 1) + ".png");
  }
  user.Click(journey::Centre(f->memberlogin_button->Handle()));
  user.Wait(600);
  ASSERT_TRUE(f->Velmorapanel->Visible());
  EXPECT_EQ(0, CountInWindow(f->Handle(), kKey));
  journey::Screenshot("skinned_member_panel.png");
}

// The first page's controls drawn from the skin: the count combo box's
// frame closed on every side, the catalogue tree in the skin's border.
TEST_F(SkinnedMainWindow, TheComboFrameIsClosedAndTheTreeHasTheSkinsBorder) {
  HWND combo = f->searchNumcombo->Handle();
  RECT r;
  GetWindowRect(combo, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  const COLORREF ring = support::WindowColor(combo, 10, 0);
  EXPECT_NE(ring, support::WindowColor(combo, 10, h / 2)) << "an edge line, not the face";
  // The edge's corners are rounded: the sides are checked between them.
  for (int x = 3; x < w - 3; ++x) {
    EXPECT_EQ(ring, support::WindowColor(combo, x, 0)) << "top at " << x;
    EXPECT_EQ(ring, support::WindowColor(combo, x, h - 1)) << "bottom at " << x;
  }
  for (int y = 3; y < h - 3; ++y) EXPECT_EQ(ring, support::WindowColor(combo, w - 1, y)) << "right at " << y;

  HWND tree = f->courseTreeview->Handle();
  TSkinData* skin = f->SkinData1;
  const COLORREF shadow = skin->Colour(scButtonShadow), face = skin->Colour(scButtonFace);
  GetWindowRect(tree, &r);
  w = r.right - r.left;
  h = r.bottom - r.top;
  for (POINT p : {POINT{0, h / 2}, POINT{w / 2, 0}, POINT{w - 1, h / 2}, POINT{w / 2, h - 1}})
    EXPECT_EQ(shadow, support::WindowColor(tree, p.x, p.y)) << p.x << "," << p.y;
  for (POINT p : {POINT{1, h / 2}, POINT{w / 2, 1}, POINT{w - 2, h / 2}, POINT{w / 2, h - 2}})
    EXPECT_EQ(face, support::WindowColor(tree, p.x, p.y)) << p.x << "," << p.y;
}

// The member panel: "保存账号" shows its tick only while checked, and a
// click changes both; the verification digits never reach the picture's
// lower edge.
TEST_F(SkinnedMainWindow, TheMemberPanelsCheckBoxAndVerificationDigits) {
  user.Click(journey::Centre(f->memberlogin_button->Handle()));
  user.Wait(600);
  ASSERT_TRUE(f->Velmorapanel->Visible());
  TCheckBox* box = f->saveAccount;
  HWND h = box->Handle();
  RECT c;
  GetClientRect(h, &c);
  auto accent = [&] {
    f->Update();
    int n = 0;
    for (int y = 0; y < c.bottom; ++y)
      for (int x = 0; x < 14; ++x) n += support::WindowColor(h, x, y) == kAccent;
    return n;
  };
  auto click = [&] {
    user.Click(journey::ScreenPoint(h, 6, c.bottom / 2));
    user.Wait(200);
  };
  if (box->Checked()) click();
  ASSERT_FALSE(box->Checked());
  EXPECT_EQ(0, accent()) << "unchecked: no tick";
  click();
  ASSERT_TRUE(box->Checked());
  EXPECT_GT(accent(), 40) << "checked: the accent box with its tick";
  click();
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(0, accent());

  TImage* picture = f->verifyimage;
  for (int round = 0; round < 60; ++round) {
    f->createRandomNumberImage(picture);
    TCanvas* canvas = picture->Canvas();
    const TColor back = canvas->Brush()->Color();
    int low = 0;
    for (int x = 0; x < picture->Width(); ++x) low += canvas->Pixel(x, picture->Height() - 1) != back;
    ASSERT_EQ(0, low) << "a digit reaches the picture's lower edge in round " << round << " (" << rtl::WideToUtf8(verifyText) << ")";
  }
}

namespace {

constexpr COLORREF kFace2 = RGB(230, 220, 200), kShadow2 = RGB(120, 90, 60);
constexpr COLORREF kTab2 = RGB(60, 150, 90), kButton2 = RGB(150, 60, 120);

// A picture file of one colour, as large as the given one.
std::string Solid(const std::string& like, COLORREF c) {
  auto le = [&](size_t at) { return int32_t(uint8_t(like[at]) | uint8_t(like[at + 1]) << 8 | uint8_t(like[at + 2]) << 16 | uint8_t(like[at + 3]) << 24); };
  int w = le(18), h = std::abs(le(22));
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  b.Canvas()->Brush()->SetColor(TColor(c));
  b.Canvas()->FillRect(RECT{0, 0, w, h});
  TMemoryStream m;
  b.SaveToStream(&m);
  return m.Bytes();
}

// The program's skin with other face and shadow colours and tabs and push
// buttons of one colour each, written to a file.
std::string SecondSkinFile(const std::filesystem::path& dir) {
  std::ifstream in(TESS_SKIN_INI, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string ini;
  std::istringstream lines(text.str());
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("ButtonFace=", 0) == 0) line = "ButtonFace=230,220,200";
    if (line.rfind("ButtonShadow=", 0) == 0) line = "ButtonShadow=120,90,60";
    ini += line + "\r\n";
  }
  std::vector<skinpack::ArchiveEntry> entries{{"tessivo.ini", ini}};
  for (auto& [name, bytes] : skinpack::DrawProgramSkin()) {
    if (name == "tabs.bmp") entries.push_back({name, Solid(bytes, kTab2)});
    else if (name == "button.bmp") entries.push_back({name, Solid(bytes, kButton2)});
    else entries.push_back({name, bytes});
  }
  std::string packed = skinpack::PackSkinFile(skinpack::BuildArchive(70000, entries, 69));
  std::filesystem::path path = dir / "second.skn";
  std::ofstream(path, std::ios::binary) << packed;
  return path.string();
}

}  // namespace

// Skinning switched off, on again, and then a second skin while the main
// window shows: each time the controls are drawn from the skin in force,
// and no painter is left on a window that is gone.
TEST_F(SkinnedMainWindow, SwitchedOffOnAndToASecondSkinTheControlsFollow) {
  TSkinData* skin = f->SkinData1;
  HWND tree = f->courseTreeview->Handle();
  RECT r;
  GetWindowRect(tree, &r);
  const int th = r.bottom - r.top;
  auto veneer = [&] { return SkinManager() ? SkinManager()->FindSkinForm(f->Handle()) : nullptr; };
  auto settle = [&](const std::function<bool()>& done) {
    const DWORD start = rtl::GetTickCount();
    bool ok = false;
    while (!(ok = done()) && rtl::GetTickCount() - start < 15000) user.Wait(20);
    user.Wait(400);
    f->Update();
    return ok;
  };
  auto deadPainters = [&] {
    int n = 0;
    if (TVeneerForm* v = veneer())
      for (TComponent* c : v->Painters())
        if (auto* p = dynamic_cast<TSkinControl*>(c); p && p->Window() && !IsWindow(p->Window())) ++n;
    return n;
  };
  const COLORREF shadow1 = skin->Colour(scButtonShadow);
  ASSERT_EQ(shadow1, support::WindowColor(tree, 0, th / 2));

  skin->SetActive(false);
  ASSERT_TRUE(settle([&] { return veneer() == nullptr; })) << "switched off";
  EXPECT_NE(shadow1, support::WindowColor(tree, 0, th / 2)) << "the tree's own edge again";

  skin->SetActive(true);
  SetForegroundWindow(f->Handle());
  ASSERT_TRUE(settle([&] { return veneer() && veneer()->State() == vsRunning; })) << "switched on";
  EXPECT_EQ(shadow1, support::WindowColor(tree, 0, th / 2)) << "the skin's border again";
  EXPECT_EQ(0, deadPainters());

  skin->SetSkinFile(SecondSkinFile(config_));
  ASSERT_TRUE(settle([&] { return skin->Colour(scButtonFace) == kFace2 && SkinManager()->PendingCommand() == 0; }));
  ASSERT_TRUE(veneer());
  RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  user.Wait(200);
  EXPECT_EQ(kShadow2, support::WindowColor(tree, 0, th / 2)) << "the tree's border from the second skin";
  EXPECT_EQ(kFace2, support::WindowColor(tree, 1, th / 2));
  EXPECT_EQ(kFace2, ColorToRGB(f->Color()));
  EXPECT_EQ(kFace2, ColorToRGB(f->bottompanel->Color())) << "the panel's painter took the new face";
  EXPECT_EQ(kFace2, support::WindowColor(f->bottompanel->Handle(), 2, 2));
  HWND tabs = f->MainPageControl->Handle();
  RECT t;
  ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&t)));
  RECT tw;
  GetWindowRect(tabs, &tw);
  POINT tp = journey::ScreenPoint(tabs, t.left + 5, t.top + 5);
  // The page control's tabs are flat buttons: they take the button pictures.
  EXPECT_EQ(kButton2, support::WindowColor(tabs, tp.x - tw.left, tp.y - tw.top)) << "a tab from the second skin's pictures";
  HWND button = f->memberlogin_button->Handle();
  RECT bc;
  GetClientRect(button, &bc);
  EXPECT_EQ(kButton2, support::WindowColor(button, 6, bc.bottom / 2)) << "a button from the second skin's pictures";
  EXPECT_EQ(0, deadPainters());
  journey::Screenshot("skinned_second_skin.png");
}

// The frame's bottom-right corner, where the right border meets the bottom
// one, shows the skin's own border pictures pixel for pixel: the right
// border's lower end unscaled, the bottom border's rows up to it, as the
// window is first shown, after the user drags the corner, maximised and
// restored by the caption button, and while another window is active.
TEST_F(SkinnedMainWindow, TheBottomRightCornerIsTheSkinsBorderPictures) {
  TSkinData* skin = f->SkinData1;
  TVeneerForm* v = SkinManager()->FindSkinForm(f->Handle());
  ASSERT_TRUE(v);
  TDataSkinBorder* right = skin->Right();
  TDataSkinBorder* bottom = skin->Bottom();
  const int rw = v->RightWidth(), bh = v->BottomHeight();
  ASSERT_GT(rw, 0);
  ASSERT_GT(bh, 0);
  auto check = [&](bool active) {
    user.Wait(300);
    f->Update();
    RECT wr;
    GetWindowRect(f->Handle(), &wr);
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    const int frame = active ? 1 : 2;
    // The right border's frame and its lower margin, drawn unscaled.
    const int rfw = right->Map->Width() / std::max(1, right->Frame), rfh = right->Map->Height();
    TCanvas* rc = right->Map->Canvas();
    // The bottom border's frames are stacked; its middle column stands for
    // every column between its end margins.
    const int bfh = bottom->Map->Height() / std::max(1, bottom->Frame), bmid = bottom->Map->Width() / 2;
    TCanvas* bc = bottom->Map->Canvas();
    int wrong = 0;
    for (int y = h - std::max(bh, right->BottomHeight); y < h; ++y) {
      for (int x = w - rw; x < w; ++x) {
        const POINT p{wr.left + x, wr.top + y};
        if (p.x >= 1280 || p.y >= 800) continue;  // past the screen when maximised
        const COLORREF want = ColorToRGB(rc->Pixel((frame - 1) * rfw + x - (w - rw), rfh - (h - y)));
        if (support::ScreenColor(p) != want && ++wrong < 5) ADD_FAILURE() << "right border at " << x << "," << y;
      }
      if (y < h - bh) continue;
      for (int x = w - rw - 24; x < w - rw; ++x) {
        const POINT p{wr.left + x, wr.top + y};
        if (p.x >= 1280 || p.y >= 800) continue;
        const COLORREF want = ColorToRGB(bc->Pixel(bmid, (frame - 1) * bfh + y - (h - bh)));
        if (support::ScreenColor(p) != want && ++wrong < 5) ADD_FAILURE() << "bottom border at " << x << "," << y;
      }
    }
    EXPECT_EQ(0, wrong);
  };
  // A click on the caption button that maximises or restores.
  auto maximiseOrRestore = [&] {
    RECT at;
    GetWindowRect(f->Handle(), &at);
    for (const auto& b : v->CaptionButtons())
      if (b->Shown && b->Skin()->Action == 1)
        user.Click(POINT{at.left + (b->BoundsRect.left + b->BoundsRect.right) / 2,
                         at.top + (b->BoundsRect.top + b->BoundsRect.bottom) / 2});
    user.Wait(300);
  };
  {
    SCOPED_TRACE("as shown");
    check(true);
  }
  RECT wr;
  GetWindowRect(f->Handle(), &wr);
  {
    SCOPED_TRACE("after the corner is dragged");
    // The mouse is moved as a hand moves it, while the sizing runs in a
    // loop of its own.
    std::thread hand([wr] {
      win::InjectMouseMove(wr.right - 2, wr.bottom - 2);
      win::InjectMouseButton(0, true);
      for (int i = 1; i <= 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        win::InjectMouseMove(wr.right - 2 + 6 * i, wr.bottom - 2 + i);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      win::InjectMouseButton(0, false);
    });
    const DWORD start = rtl::GetTickCount();
    while (rtl::GetTickCount() - start < 1500) {
      MSG m;
      if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    hand.join();
    RECT now;
    GetWindowRect(f->Handle(), &now);
    ASSERT_EQ(wr.right + 60, now.right) << "the drag resized the window";
    ASSERT_EQ(wr.bottom + 10, now.bottom);
    check(true);
  }
  {
    SCOPED_TRACE("maximised");
    maximiseOrRestore();
    ASSERT_TRUE(IsZoomed(f->Handle()));
    check(true);
  }
  {
    SCOPED_TRACE("restored");
    maximiseOrRestore();
    ASSERT_FALSE(IsZoomed(f->Handle()));
    check(true);
    journey::Screenshot("skinned_corner_restored.png");
  }
  {
    SCOPED_TRACE("inactive");
    TForm* other = nullptr;
    Application->CreateForm(other);
    other->SetBounds(10, 10, 100, 60);
    other->Show();
    SetForegroundWindow(other->Handle());
    check(false);
  }
}
