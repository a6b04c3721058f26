// The skin manager and skinned windows on a fresh window system, with a
// synthetic skin whose every part has its own colour: left border red,
// right green, caption blue, bottom yellow (darker when inactive), the
// left border's top-left pixel the key colour; caption buttons close,
// maximise and restore with one colour per frame.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "classlib/Forms.h"
#include "classlib/ComCtrls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Menus.h"
#include "classlib/StdCtrls.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/menu.h"
#include "platform/controls/controls.h"
#include "platform/gdi/surface.h"
#include "platform/win/screen.h"
#include "skin/SkinManage.h"
#include "skin/VeneerData.h"
#include "skin/VeneerForm.h"
#include "skin/VeneerSubClass.h"
#include "skin/ProgramSkin.h"
#include "skinpack/SkinPack.h"
#include "skin/bmp_file.h"
#include "skin/skin_command.h"
#include "support/ui_input.h"

namespace {

constexpr COLORREF LeftA = RGB(200, 0, 0), LeftI = RGB(100, 0, 0);
constexpr COLORREF RightA = RGB(0, 200, 0), RightI = RGB(0, 100, 0);
constexpr COLORREF TopA = RGB(0, 0, 200), TopI = RGB(0, 0, 100);
constexpr COLORREF BottomA = RGB(200, 200, 0), BottomI = RGB(100, 100, 0);
constexpr COLORREF Magenta = RGB(255, 0, 255);
constexpr int Caption = 24, Side = 4, Bottom = 6;
// Close: Xcoord 30; maximise and restore: Xcoord 50; 16 x 16, four frames.
const COLORREF CloseFrames[4] = {RGB(10, 10, 10), RGB(20, 20, 20), RGB(30, 30, 30), RGB(40, 40, 40)};
const COLORREF MaxFrames[4] = {RGB(50, 50, 50), RGB(60, 60, 60), RGB(70, 70, 70), RGB(80, 80, 80)};
const COLORREF RestoreFrames[4] = {RGB(90, 90, 90), RGB(100, 100, 100), RGB(110, 110, 110), RGB(120, 120, 120)};

// Tint, when given, changes every colour of the frame's pictures but the
// key colour (a skin of the same sizes in other colours).
std::string SyntheticSkin(const std::string& extraIni = "", std::vector<skinpack::ArchiveEntry> extra = {},
                          int caption = Caption, const std::string& face = "240,240,240",
                          COLORREF (*tint)(COLORREF) = nullptr) {
  std::string ini = std::string(
      "[TitlebarSkin]\r\nSkinName=Test\r\n"
      "[Personality]\r\n"
      "Left=left.bmp\r\nLeftTopHeight=8\r\nLeftBotHeight=4\r\nLeftFrame=2\r\nLeftTrans=1\r\n"
      "Right=right.bmp\r\nRightTopHeight=8\r\nRightBotHeight=4\r\nRightFrame=2\r\nRightTrans=0\r\n"
      "Top=top.bmp\r\nTopTopHeight=2\r\nTopBotHeight=2\r\nTopFrame=2\r\nTopTrans=0\r\n"
      "Bottom=bottom.bmp\r\nBottomTopHeight=2\r\nBottomBotHeight=2\r\nBottomFrame=2\r\nBottomTrans=0\r\n"
      "TextShift=10\r\nTextRightClip=4\r\n"
      "[Colours]\r\nButtonFace=" + face + "\r\nTitleTextActive=255,255,255\r\nTitleTextNoActive=0,0,0\r\n"
      "[BUTTONCLOSE]\r\nAction=0\r\nAlign=1\r\nXcoord=30\r\nYcoord=4\r\nframe=4\r\nButtonImage=close.bmp\r\n"
      "[BUTTONMAX]\r\nAction=1\r\nAlign=1\r\nXcoord=50\r\nYcoord=4\r\nVisibility=2\r\nframe=4\r\nButtonImage=max.bmp\r\n"
      "[BUTTONRESTORE]\r\nAction=1\r\nAlign=1\r\nXcoord=50\r\nYcoord=4\r\nVisibility=1\r\nframe=4\r\nButtonImage=restore.bmp\r\n") + extraIni;
  auto tinted = [tint](auto pixel) {
    return [tint, pixel](int x, int y) {
      COLORREF c = pixel(x, y);
      return tint && c != Magenta ? tint(c) : c;
    };
  };
  auto frames = [&](const COLORREF* c) { return tinted([c](int x, int) { return c[x / 16]; }); };
  std::vector<skinpack::ArchiveEntry> e{
      {"skin.ini", ini},
      {"left.bmp", BmpFile(2 * Side, 20, tinted([](int x, int y) { return x % Side == 0 && y == 0 ? Magenta : x < Side ? LeftA : LeftI; }))},
      {"right.bmp", BmpFile(2 * Side, 20, tinted([](int x, int) { return x < Side ? RightA : RightI; }))},
      {"top.bmp", BmpFile(8, 2 * caption, tinted([caption](int, int y) { return y < caption ? TopA : TopI; }))},
      {"bottom.bmp", BmpFile(8, 2 * Bottom, tinted([](int, int y) { return y < Bottom ? BottomA : BottomI; }))},
      {"close.bmp", BmpFile(64, 16, frames(CloseFrames))},
      {"max.bmp", BmpFile(64, 16, frames(MaxFrames))},
      {"restore.bmp", BmpFile(64, 16, frames(RestoreFrames))},
  };
  for (auto& x : extra) e.push_back(std::move(x));
  return skinpack::PackSkinFile(skinpack::BuildArchive(70000, e, 69));
}

// The skin component told to use a skin file with these bytes (the file
// goes again once it was read).
void ApplySkinFile(TSkinData* data, const std::string& bytes, const char* name) {
  std::string path = ::testing::TempDir() + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  data->SetSkinFile(path);
  std::remove(path.c_str());
}

class SkinnedWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    win::ResetWindowSystem();
    InitForms();
    Application->CreateForm(form);
    form->SetCaption("Skinned");
    form->SetBounds(100, 100, 400, 300);
    form->Show();
    support::Settle();
    GetClientRect(form->Handle(), &clientBefore);
    GetWindowRect(form->Handle(), &windowBefore);
    procBefore = WNDPROC(GetWindowLongPtrA(form->Handle(), GWLP_WNDPROC));
    data = new TSkinData(form);
    std::string skin = Skin();
    data->SkinStream()->WriteBuffer(skin.data(), int64_t(skin.size()));
    ASSERT_TRUE(data->LoadSkinFromStream());
    data->SetActive(true);
    data->Loaded();
    RunCommand();
  }
  void TearDown() override {
    DoneForms();
    FreeSkinManager();
    win::ResetWindowSystem();
  }
  virtual std::string Skin() { return SyntheticSkin(); }
  // Runs the queued manager command (its timer's work) and what it posts.
  void RunCommand() {
    skin_test::RunSkinCommand(data);
    support::Settle();
  }
  TVeneerForm* Veneer() { return SkinManager() ? SkinManager()->FindSkinForm(form->Handle()) : nullptr; }
  RECT WindowRect() {
    RECT r;
    GetWindowRect(form->Handle(), &r);
    return r;
  }
  // A screen pixel at window coordinates (x, y); negative counts from the
  // right or bottom edge.
  COLORREF At(int x, int y) {
    support::Settle();
    form->Update();
    RECT r = WindowRect();
    return support::ScreenColor(x >= 0 ? r.left + x : r.right + x, y >= 0 ? r.top + y : r.bottom + y);
  }
  void MouseAt(int wx, int wy) {
    RECT r = WindowRect();
    SetCursorPos(r.left + wx, r.top + wy);
    support::Settle();
  }
  void Click(int wx, int wy) {
    MouseAt(wx, wy);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    support::Settle();
  }
  LRESULT HitAt(int wx, int wy) {
    RECT r = WindowRect();
    return SendMessageA(form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(r.left + wx, r.top + wy));
  }

  TForm* form = nullptr;
  TSkinData* data = nullptr;
  RECT clientBefore{}, windowBefore{};
  WNDPROC procBefore = nullptr;
};

}  // namespace

TEST_F(SkinnedWindow, FrameKeepsTheClientAreaAndPaintsEachBorderActiveAndInactive) {
  ASSERT_TRUE(Veneer());
  EXPECT_EQ(Veneer()->State(), vsRunning);
  RECT cr, wr = WindowRect();
  GetClientRect(form->Handle(), &cr);
  EXPECT_EQ(cr.right, clientBefore.right);
  EXPECT_EQ(cr.bottom, clientBefore.bottom);
  EXPECT_EQ(wr.right - wr.left, clientBefore.right + 2 * Side);
  EXPECT_EQ(wr.bottom - wr.top, clientBefore.bottom + Caption + Bottom);
  POINT origin{0, 0};
  ClientToScreen(form->Handle(), &origin);
  EXPECT_EQ(origin.x - wr.left, Side);
  EXPECT_EQ(origin.y - wr.top, Caption);

  struct Case {
    const char* where;
    int x, y;
    COLORREF active, inactive;
  };
  const Case cases[] = {
      {"left border", 1, 100, LeftA, LeftI},
      {"right border", -2, 100, RightA, RightI},
      {"bottom border", 150, -2, BottomA, BottomI},
      {"caption strip", 150, 20, TopA, TopI},
  };
  SetForegroundWindow(form->Handle());
  for (const Case& c : cases) EXPECT_EQ(At(c.x, c.y), c.active) << c.where << " active";
  // Another window takes the activation.
  support::ActivateAnotherForm();
  EXPECT_FALSE(Veneer()->Active());
  for (const Case& c : cases) EXPECT_EQ(At(c.x, c.y), c.inactive) << c.where << " inactive";
}

TEST_F(SkinnedWindow, NonClientSizeIsTheWindowLessTheSkinnedBorders) {
  ASSERT_TRUE(Veneer());
  for (bool full : {true, false}) {
    SCOPED_TRACE(full ? "TRUE" : "FALSE");
    NCCALCSIZE_PARAMS p{};
    p.rgrc[0] = RECT{10, 20, 310, 220};
    WINDOWPOS pos{};
    p.lppos = &pos;
    LRESULT r = full ? SendMessageA(form->Handle(), WM_NCCALCSIZE, TRUE, LPARAM(&p))
                     : SendMessageA(form->Handle(), WM_NCCALCSIZE, FALSE, LPARAM(&p.rgrc[0]));
    EXPECT_EQ(p.rgrc[0].left, 10 + Side);
    EXPECT_EQ(p.rgrc[0].top, 20 + Caption);
    EXPECT_EQ(p.rgrc[0].right, 310 - Side);
    EXPECT_EQ(p.rgrc[0].bottom, 220 - Bottom);
    EXPECT_EQ(r, full ? LRESULT(WVR_REDRAW) : 0);
  }
}

TEST_F(SkinnedWindow, HitTestsAndDraggingByTheLowerCaption) {
  ASSERT_TRUE(Veneer());
  RECT wr = WindowRect();
  int w = wr.right - wr.left;
  struct Case {
    const char* where;
    int x, y;
    LRESULT want;
  };
  const Case cases[] = {
      {"caption, middle", w / 2, 10, HTCAPTION},
      {"caption, lowest row", w / 2, Caption - 1, HTCAPTION},
      {"close button", w - 30 + 8, 12, HTCLOSE},
      {"maximise button", w - 50 + 8, 12, HTMAXBUTTON},
      {"client", w / 2, Caption + 40, HTCLIENT},
      {"left edge", 0, 100, HTLEFT},
      {"bottom-right corner", w - 1, wr.bottom - wr.top - 1, HTBOTTOMRIGHT},
  };
  for (const Case& c : cases) EXPECT_EQ(HitAt(c.x, c.y), c.want) << c.where;

  // A press on the lowest caption row and a move drag the window (the input
  // is queued whole: the move runs in a modal loop).
  RECT start = WindowRect();
  SetCursorPos(start.left + w / 2, start.top + Caption - 2);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  SetCursorPos(start.left + w / 2 + 20, start.top + Caption - 2 + 10);
  SetCursorPos(start.left + w / 2 + 40, start.top + Caption - 2 + 30);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  support::Settle();
  RECT moved = WindowRect();
  EXPECT_EQ(moved.left - start.left, 40);
  EXPECT_EQ(moved.top - start.top, 30);
}

TEST_F(SkinnedWindow, CaptionTextAndButtonsArePlacedFromTheSkin) {
  ASSERT_TRUE(Veneer());
  SetForegroundWindow(form->Handle());
  support::Settle();
  At(0, 0);
  RECT wr = WindowRect();
  int w = wr.right - wr.left;
  // The text starts TextShift right of the left border.
  EXPECT_EQ(Veneer()->CaptionTextRect().left, Side + 10);
  EXPECT_LE(Veneer()->CaptionTextRect().right, w - Side - 4);
  // Some caption pixel differs from the caption colour: the text is drawn.
  bool text = false;
  for (int x = Veneer()->CaptionTextRect().left; x < Veneer()->CaptionTextRect().left + 40; ++x)
    for (int y = 4; y < Caption - 4; ++y)
      if (At(x, y) == RGB(255, 255, 255)) text = true;
  EXPECT_TRUE(text);
  // Close at window width - 30, maximise at - 50; restore hidden.
  EXPECT_EQ(At(w - 30 + 8, 4 + 8), CloseFrames[0]);
  EXPECT_EQ(At(w - 50 + 8, 4 + 8), MaxFrames[0]);
  for (const auto& b : Veneer()->CaptionButtons())
    if (b->Skin()->Visibility == 1) EXPECT_FALSE(b->Shown) << "restore while normal";

  // The mouse over the close button lights it; leaving puts it back.
  MouseAt(w - 30 + 8, 12);
  SendMessageA(form->Handle(), WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(wr.left + w - 22, wr.top + 12));
  EXPECT_EQ(At(w - 30 + 8, 12), CloseFrames[2]);
}

TEST_F(SkinnedWindow, MaximiseAndRestoreThroughTheCaptionButtons) {
  ASSERT_TRUE(Veneer());
  SetForegroundWindow(form->Handle());
  support::Settle();
  int w = WindowRect().right - WindowRect().left;
  Click(w - 50 + 8, 12);
  EXPECT_TRUE(IsZoomed(form->Handle()));
  int wm = WindowRect().right - WindowRect().left;
  EXPECT_EQ(At(wm - 50 + 8, 12), RestoreFrames[0]) << "the restore button takes the maximise button's place";
  Click(wm - 50 + 8, 12);
  EXPECT_FALSE(IsZoomed(form->Handle()));
  EXPECT_EQ(At(w - 50 + 8, 12), MaxFrames[0]);
}

TEST_F(SkinnedWindow, CloseButtonClosesTheWindow) {
  ASSERT_TRUE(Veneer());
  SetForegroundWindow(form->Handle());
  support::Settle();
  int w = WindowRect().right - WindowRect().left;
  Click(w - 30 + 8, 12);
  EXPECT_FALSE(form->Visible());
}

// A window whose system menu has lost its close item is not closed by the
// skin's close button.
TEST_F(SkinnedWindow, CloseButtonLeavesAWindowWithoutACloseItem) {
  ASSERT_TRUE(Veneer());
  ASSERT_TRUE(DeleteMenu(GetSystemMenu(form->Handle(), FALSE), SC_CLOSE, MF_BYCOMMAND));
  SetForegroundWindow(form->Handle());
  support::Settle();
  int w = WindowRect().right - WindowRect().left;
  Click(w - 30 + 8, 12);
  EXPECT_TRUE(form->Visible());
}

TEST_F(SkinnedWindow, RegionLeavesOutTheKeyColourCorner) {
  ASSERT_TRUE(Veneer());
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(form->Handle(), rgn), ERROR);
  RECT wr = WindowRect();
  EXPECT_FALSE(PtInRegion(rgn, 0, 0)) << "the key-colour pixel of the left border";
  EXPECT_TRUE(PtInRegion(rgn, 1, 0));
  EXPECT_TRUE(PtInRegion(rgn, 0, 1));
  EXPECT_TRUE(PtInRegion(rgn, wr.right - wr.left - 1, 0)) << "the right border is opaque";
  EXPECT_TRUE(PtInRegion(rgn, 100, 100));
  DeleteObject(rgn);
}

TEST_F(SkinnedWindow, SwitchingOffPutsEverythingBackAndOnSkinsAgain) {
  ASSERT_TRUE(Veneer());
  data->SetActive(false);
  EXPECT_EQ(SkinManager()->PendingCommand(), 2);
  SkinManager()->OnTimer(nullptr);
  support::Settle();
  EXPECT_TRUE(SkinManager()->Forms().empty());
  EXPECT_EQ(WNDPROC(GetWindowLongPtrA(form->Handle(), GWLP_WNDPROC)), procBefore);
  RECT cr, wr = WindowRect();
  GetClientRect(form->Handle(), &cr);
  EXPECT_EQ(cr.right, clientBefore.right);
  EXPECT_EQ(cr.bottom, clientBefore.bottom);
  EXPECT_EQ(wr.right - wr.left, windowBefore.right - windowBefore.left);
  EXPECT_EQ(wr.bottom - wr.top, windowBefore.bottom - windowBefore.top);
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(form->Handle(), rgn), ERROR) << "no region left";
  DeleteObject(rgn);
  EXPECT_NE(At(1, 100), LeftA);

  // Skinning again is announced before the window procedure is taken over
  // and after the skinned frame is in place.
  struct Seen {
    std::string what;
    HWND wnd;
    AnsiString cls;
    bool subclassed;
  };
  std::vector<Seen> seen;
  auto note = [&](const char* what) {
    return TSkinFormEvent::Func([&seen, what, this](TObject* sender, HWND wnd, const AnsiString& cls) {
      EXPECT_EQ(sender, data);
      seen.push_back({what, wnd, cls, WNDPROC(GetWindowLongPtrA(wnd, GWLP_WNDPROC)) != procBefore});
    });
  };
  data->OnBeforeSkinForm = note("before");
  data->OnAfterSkinForm = note("after");
  data->SetActive(true);
  EXPECT_EQ(SkinManager()->PendingCommand(), 1);
  SkinManager()->OnTimer(nullptr);
  support::Settle();
  ASSERT_TRUE(Veneer());
  EXPECT_EQ(SendMessageA(form->Handle(), SM_ISSKINNED, 0, 0), 1);
  char cls[100] = {};
  GetClassNameA(form->Handle(), cls, sizeof cls);
  ASSERT_EQ(seen.size(), 2u);
  for (const Seen& e : seen) {
    SCOPED_TRACE(e.what);
    EXPECT_EQ(e.wnd, form->Handle());
    EXPECT_EQ(e.cls, AnsiString(cls));
    EXPECT_EQ(e.subclassed, e.what == "after");
  }
  EXPECT_EQ(seen[0].what, "before");
}

TEST_F(SkinnedWindow, ManagerSkipRules) {
  TSkinManage* m = SkinManager();
  ASSERT_TRUE(m);
  // A bare window class for windows of this module and of another one.
  WNDCLASSA c{};
  c.lpfnWndProc = win::ProcFromFunctionA(DefWindowProcA);
  c.lpszClassName = "SkinProbe";
  ASSERT_NE(RegisterClassA(&c), 0);
  c.lpszClassName = "Some preview pane";
  ASSERT_NE(RegisterClassA(&c), 0);
  auto bare = [](const char* cls, LONG style, int w, HINSTANCE inst) {
    return CreateWindowExA(0, cls, "x", style, 10, 10, w, 50, nullptr, nullptr, inst, nullptr);
  };
  HINSTANCE self = GetModuleHandleA(nullptr), foreign = HINSTANCE(intptr_t(0x5150));
  TForm* tagged = nullptr;
  Application->CreateForm(tagged);
  tagged->SetTag(99);
  tagged->Show();
  data->DisableTag = 5;
  struct Case {
    const char* what;
    std::function<HWND()> make;
    bool skinned;
  };
  const Case cases[] = {
      {"a popup window of this module", [&] { return bare("SkinProbe", WS_POPUP | WS_CAPTION, 80, self); }, true},
      {"the same of another module", [&] { return bare("SkinProbe", WS_POPUP | WS_CAPTION, 80, foreign); }, false},
      {"a standard dialog of another module", [&] { return bare("#32770", WS_POPUP | WS_CAPTION, 80, foreign); }, true},
      {"a zero-wide window", [&] { return bare("SkinProbe", WS_POPUP | WS_CAPTION, 0, self); }, false},
      {"a child window", [&] { return CreateWindowExA(0, "SkinProbe", "x", WS_CHILD, 0, 0, 20, 20, form->Handle(), nullptr, self, nullptr); }, false},
      {"a class with \"preview\" without xoPreview",
       [&] {
         data->Options.Exclude(xoPreview);
         return bare("Some preview pane", WS_POPUP | WS_CAPTION, 80, self);
       },
       false},
      {"the same with xoPreview",
       [&] {
         data->Options.Include(xoPreview);
         return bare("Some preview pane", WS_POPUP | WS_CAPTION, 80, self);
       },
       true},
      {"a form with Tag 99 whatever DisableTag says", [&] { return tagged->Handle(); }, false},
      {"a form whose Tag is the skin component's DisableTag",
       [&] {
         TForm* own = nullptr;
         Application->CreateForm(own);
         own->SetTag(5);
         own->Show();
         return own->Handle();
       },
       false},

      {"a window skinned already", [&] { return form->Handle(); }, false},
  };
  for (const Case& c : cases) {
    HWND h = c.make();
    ASSERT_TRUE(h) << c.what;
    EXPECT_EQ(m->SkinWindow(h), c.skinned) << c.what;
    EXPECT_EQ(m->FindSkinForm(h) != nullptr, c.skinned || h == form->Handle()) << c.what;
  }
  // A vetoing OnFormSkin has the last word.
  data->OnFormSkin = TFormSkinEvent::Func([](TObject*, const AnsiString& name, bool& doSkin) { doSkin = name != "SkinProbe"; });
  EXPECT_FALSE(m->SkinWindow(bare("SkinProbe", WS_POPUP | WS_CAPTION, 80, self)));
  // While not active nothing is skinned.
  m->Active = false;
  EXPECT_FALSE(m->SkinWindow(bare("#32770", WS_POPUP | WS_CAPTION, 80, self)));
}

TEST_F(SkinnedWindow, SkinDataIsFoundByTheWindowsRole) {
  TSkinManage* m = SkinManager();
  auto* dialogs = new TSkinData(form);
  dialogs->SkinFormtype = sfDialog;
  TForm* own = nullptr;
  Application->CreateForm(own);
  own->Show();
  auto* onlyOwn = new TSkinData(own);
  onlyOwn->SkinFormtype = sfOnlyThisForm;
  m->RegisterSkinData(dialogs);
  m->RegisterSkinData(onlyOwn);
  WNDCLASSA c{};
  c.lpfnWndProc = win::ProcFromFunctionA(DefWindowProcA);
  c.lpszClassName = "TMessageForm";
  RegisterClassA(&c);
  HWND message = CreateWindowExA(0, "TMessageForm", "m", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND dialog = CreateWindowExA(0, "#32770", "d", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(m->FindSkinData(message), dialogs);
  EXPECT_EQ(m->FindSkinData(dialog), dialogs);
  EXPECT_EQ(m->FindSkinData(own->Handle()), onlyOwn);
  EXPECT_EQ(m->FindSkinData(form->Handle()), data);
  EXPECT_EQ(m->MainData, data);
}

TEST(SkinManager, CommandsBeforeTheManagerRunsOnlySetItsSwitch) {
  TSkinManage m;
  m.SetCommand(1, 250);
  EXPECT_TRUE(m.Active);
  EXPECT_EQ(m.PendingCommand(), 0);
  m.SetCommand(2, 250);
  EXPECT_FALSE(m.Active);
  EXPECT_EQ(m.PendingCommand(), 0);
  m.State = 1;
  m.SetCommand(2, 250);
  EXPECT_EQ(m.PendingCommand(), 2);
}

TEST(SkinManager, AWindowIsSkinnedWhenItIsActivated) {
  win::ResetWindowSystem();
  InitForms();
  TForm* main = nullptr;
  Application->CreateForm(main);
  main->SetBounds(50, 50, 300, 200);
  auto* data = new TSkinData(main);
  std::string skin = SyntheticSkin();
  data->SkinStream()->WriteBuffer(skin.data(), int64_t(skin.size()));
  ASSERT_TRUE(data->LoadSkinFromStream());
  data->SetActive(true);
  data->Loaded();
  // Shown and activated: the hook sees the activation.
  main->Show();
  SetForegroundWindow(main->Handle());
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  ASSERT_TRUE(SkinManager());
  TVeneerForm* v = SkinManager()->FindSkinForm(main->Handle());
  ASSERT_TRUE(v);
  EXPECT_EQ(v->State(), vsRunning);
  EXPECT_EQ(SendMessageA(main->Handle(), SM_ISSKINNED, 0, 0), 1);
  DoneForms();
  FreeSkinManager();
  win::ResetWindowSystem();
}

TEST(ProgramSkin, AFormWithPaintedControlsIsSkinnedAndFreedWhole) {
  // The program's own skin: every part loads, and a form whose memo gets
  // scroll bars from it is skinned and then freed with its painters.
  win::ResetWindowSystem();
  InitForms();
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->SetBounds(50, 50, 400, 300);
  auto* memo = new TMemo(form);
  memo->SetParent(form);
  memo->SetBounds(10, 10, 200, 150);
  auto* data = new TSkinData(form);
  std::string_view skin = ProgramSkinFile();
  data->SkinStream()->WriteBuffer(skin.data(), int64_t(skin.size()));
  ASSERT_TRUE(data->LoadSkinFromStream());
  EXPECT_EQ(data->SkinName(), "Tessivo Light");
  for (const char* name : {"Progress", "Track", "TRACKVERT", "Scrollbar", "MenuItem", "Tab.Pane", "ComboButton"})
    EXPECT_TRUE(data->Object(name)) << name;
  data->SetActive(true);
  data->Loaded();
  form->Show();
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  TVeneerForm* v = SkinManager()->FindSkinForm(form->Handle());
  ASSERT_TRUE(v);
  EXPECT_EQ(v->CaptionHeight(), 32);
  EXPECT_FALSE(v->Painters().empty());
  delete form;
  EXPECT_TRUE(SkinManager()->Forms().empty());
  DoneForms();
  FreeSkinManager();
  win::ResetWindowSystem();
}

namespace {

constexpr COLORREF SysButton = RGB(0, 128, 128), IconInk = RGB(250, 120, 0);

// The same skin with a system-menu button at (4, 4) on the caption.
class SkinnedWindowWithSystemButton : public SkinnedWindow {
 protected:
  std::string Skin() override {
    return SyntheticSkin("[BUTTONSYS]\r\nAction=3\r\nAlign=0\r\nXcoord=4\r\nYcoord=4\r\nframe=1\r\nButtonImage=sys.bmp\r\n",
                         {{"sys.bmp", BmpFile(16, 16, [](int, int) { return SysButton; })}});
  }
  void TearDown() override {
    Application->SetIcon(nullptr);
    SkinnedWindow::TearDown();
  }
  // Input queued whole and then played (menu loops run inside it).
  static void Key(BYTE vk, bool up) { keybd_event(vk, 0, up ? KEYEVENTF_KEYUP : 0, 0); }
  static void Press(BYTE vk) {
    Key(vk, false);
    Key(vk, true);
  }
  // The skinned system menu's entries: enabled or not, by command.
  std::map<UINT, bool> Entries() {
    std::map<UINT, bool> e;
    TPopupMenu* p = Veneer()->SystemMenuPopup();
    if (!p) return e;
    for (int i = 0; i < p->Items()->Count(); ++i) {
      TMenuItem* it = p->Items()->Items(i);
      if (!it->IsLine()) e[UINT(it->Tag())] = it->Enabled();
    }
    return e;
  }
  // Past the double-click time since the system menu was last shown.
  void AfterDoubleClickTime() { std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50)); }
};

// A 16 x 16 icon of one colour (the caller destroys it).
HICON SolidIconHandle(COLORREF c) {
  TBitmap colour;
  colour.SetPixelFormat(pf24bit);
  colour.SetSize(16, 16);
  colour.Canvas()->Brush()->SetColor(TColor(c));
  colour.Canvas()->FillRect(RECT{0, 0, 16, 16});
  TBitmap mask;
  mask.SetMonochrome(true);
  mask.SetSize(16, 16);
  mask.Canvas()->Brush()->SetColor(clBlack);
  mask.Canvas()->FillRect(RECT{0, 0, 16, 16});
  ICONINFO info{};
  info.hbmColor = colour.Handle();
  info.hbmMask = mask.Handle();
  return CreateIconIndirect(&info);
}

void SolidIcon(TIcon& icon, COLORREF c) { icon.SetHandle(SolidIconHandle(c)); }

}  // namespace

TEST_F(SkinnedWindowWithSystemButton, SystemMenuButtonShowsTheWindowsIcon) {
  ASSERT_TRUE(Veneer());
  SetForegroundWindow(form->Handle());
  support::Settle();
  // No icon anywhere: the button's own image.
  EXPECT_EQ(At(4 + 8, 4 + 8), SysButton);
  // The program's icon reaches the form and the caption shows it at x = 8,
  // centred on the caption text.
  TIcon icon;
  SolidIcon(icon, IconInk);
  Application->SetIcon(&icon);
  support::Settle();
  EXPECT_EQ(HICON(SendMessageA(form->Handle(), WM_GETICON, ICON_BIG, 0)), Application->Icon()->Handle());
  EXPECT_EQ(HICON(SendMessageA(form->Handle(), WM_GETICON, ICON_SMALL, 0)), Application->Icon()->Handle());
  At(0, 0);
  const RECT& t = Veneer()->CaptionTextRect();
  int top = t.top + (t.bottom - t.top - 16) / 2;
  EXPECT_EQ(At(8, top), IconInk);
  EXPECT_EQ(At(8 + 15, top + 15), IconInk);
  EXPECT_NE(At(7, top + 8), IconInk);
  EXPECT_NE(At(8 + 16, top + 8), IconInk);
}

TEST_F(SkinnedWindowWithSystemButton, SystemMenuMirrorsTheWindowAfterMaximiseAndRestore) {
  ASSERT_TRUE(Veneer());
  SetForegroundWindow(form->Handle());
  support::Settle();
  int w = WindowRect().right - WindowRect().left;
  // A right click on the caption opens it; Escape closes it again.
  MouseAt(w / 2, 10);
  mouse_event(MOUSEEVENTF_RIGHTDOWN, 0, 0, 0, 0);
  Press(VK_ESCAPE);
  mouse_event(MOUSEEVENTF_RIGHTUP, 0, 0, 0, 0);
  support::Settle();
  ASSERT_TRUE(Veneer()->SystemMenuPopup());
  EXPECT_EQ(Veneer()->SystemMenuPopup()->Tag(), 33333);
  // Its items are drawn by the engine, with the skin's menu glyphs.
  EXPECT_EQ(Veneer()->SystemMenuPopup()->Images(), data->MenuGlyphs());
  for (int i = 0; i < Veneer()->SystemMenuPopup()->Items()->Count(); ++i) {
    EXPECT_TRUE(Veneer()->SystemMenuPopup()->Items()->Items(i)->OnDrawItem) << i;
    EXPECT_TRUE(Veneer()->SystemMenuPopup()->Items()->Items(i)->OnMeasureItem) << i;
  }
  const std::map<UINT, bool> normal{{SC_RESTORE, false}, {SC_MOVE, true}, {SC_SIZE, true}, {SC_MINIMIZE, true},
                                    {SC_MAXIMIZE, true}, {SC_CLOSE, true}};
  EXPECT_EQ(Entries(), normal);
  EXPECT_TRUE(form->Visible());

  // Maximised by its caption button, opened with Alt+Space: Restore is the
  // one way back, and choosing it restores the window.
  Click(w - 50 + 8, 12);
  ASSERT_TRUE(IsZoomed(form->Handle()));
  AfterDoubleClickTime();
  Key(VK_MENU, false);
  Press(VK_SPACE);
  Key(VK_MENU, true);
  Press(VK_HOME);
  Press(VK_RETURN);
  support::Settle();
  const std::map<UINT, bool> maximised{{SC_RESTORE, true}, {SC_MOVE, false}, {SC_SIZE, false}, {SC_MINIMIZE, true},
                                       {SC_MAXIMIZE, false}, {SC_CLOSE, true}};
  EXPECT_EQ(Entries(), maximised);
  EXPECT_FALSE(IsZoomed(form->Handle())) << "the chosen entry ran its system command";

  // The system-menu button opens it too, mirroring the restored window.
  AfterDoubleClickTime();
  mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
  MouseAt(4 + 8, 4 + 8);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  Press(VK_ESCAPE);
  support::Settle();
  EXPECT_EQ(Entries(), normal);
  EXPECT_TRUE(form->Visible());
}

TEST_F(SkinnedWindow, CaptionButtonHintShowsAfterTheMouseRests) {
  ASSERT_TRUE(Veneer());
  SetForegroundWindow(form->Handle());
  support::Settle();
  Application->SetHintPause(40);
  Application->SetHintHidePause(5000);
  int w = WindowRect().right - WindowRect().left;
  RECT wr = WindowRect();
  MouseAt(w - 30 + 8, 12);
  mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
  support::Settle();
  SendMessageA(form->Handle(), WM_NCMOUSEMOVE, HTCLOSE, MAKELPARAM(wr.left + w - 22, wr.top + 12));
  ASSERT_EQ(Veneer()->HotObject, Veneer()->CaptionButtons()[0].get());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!data->HintShown() && std::chrono::steady_clock::now() < deadline) {
    support::Settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(data->HintShown());
  THintWindow* hint = data->HintWindow();
  ASSERT_TRUE(hint->HandleAllocated());
  EXPECT_TRUE(IsWindowVisible(hint->Handle()));
  char text[40] = {};
  GetWindowTextA(hint->Handle(), text, sizeof text);
  EXPECT_STREQ(text, "Close");
  RECT hr;
  GetWindowRect(hint->Handle(), &hr);
  POINT cursor;
  GetCursorPos(&cursor);
  EXPECT_EQ(hr.top, cursor.y + 24) << "24 pixels below the cursor";
  // Leaving the button hides it.
  MouseAt(w / 2, Caption + 60);
  mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (data->HintShown() && std::chrono::steady_clock::now() < deadline) {
    support::Settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(data->HintShown());
  EXPECT_FALSE(IsWindowVisible(hint->Handle()));
}

TEST_F(SkinnedWindow, AFailedReloadKeepsTheSkinAndTheSkinnedWindows) {
  ASSERT_TRUE(Veneer());
  COLORREF face = data->Colour(scButtonFace);
  std::string before = data->SkinStream()->Bytes();
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file at all
  };
  const Case cases[] = {
      {"a file that is no skin", "not a packed skin at all"},
      {"a packed skin cut short", before.substr(0, before.size() / 3)},
      {"a file that is missing", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = ::testing::TempDir() + "skinform-bad.skn";
    std::remove(path.c_str());
    if (!c.bytes.empty()) {
      FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_TRUE(f);
      std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
      std::fclose(f);
    }
    data->SetSkinFile(path);
    EXPECT_FALSE(data->Empty());
    EXPECT_EQ(data->SkinName(), "Test");
    EXPECT_EQ(data->Colour(scButtonFace), face);
    EXPECT_EQ(data->SkinStream()->Bytes(), before);
    EXPECT_EQ(SkinManager()->PendingCommand(), 0);
    ASSERT_TRUE(Veneer());
    SetForegroundWindow(form->Handle());
    EXPECT_EQ(At(1, 100), LeftA);
    // A window made now is still skinned.
    TForm* later = nullptr;
    Application->CreateForm(later);
    later->SetBounds(500, 400, 200, 150);
    later->Show();
    SetForegroundWindow(later->Handle());
    support::Settle();
    EXPECT_TRUE(SkinManager()->FindSkinForm(later->Handle()));
    delete later;
    std::remove(path.c_str());
  }
}

TEST_F(SkinnedWindow, ASizeGripMadeLaterGetsItsPainterWhenCreated) {
  ASSERT_TRUE(Veneer());
  size_t before = Veneer()->Painters().size();
  // A plain scroll bar is left to the window's own start of skinning; a
  // size grip is taken as it is made.
  HWND bar = CreateWindowExA(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 0, 80, 16, form->Handle(),
                             nullptr, nullptr, nullptr);
  ASSERT_TRUE(bar);
  EXPECT_EQ(Veneer()->Painters().size(), before);
  HWND grip = CreateWindowExA(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP, 100, 100, 16, 16,
                              form->Handle(), nullptr, nullptr, nullptr);
  ASSERT_TRUE(grip);
  ASSERT_EQ(Veneer()->Painters().size(), before + 1);
  DestroyWindow(grip);
  DestroyWindow(bar);
}

TEST_F(SkinnedWindow, ANewSkinFileIsAppliedToTheSkinnedWindow) {
  ASSERT_TRUE(Veneer());
  int changed = 0;
  data->OnSkinChanged = TNotifyEvent::Func([&](TObject* sender) {
    EXPECT_EQ(sender, data);
    ++changed;
  });
  // The same skin with a caption 10 pixels higher, from a file.
  std::string skin = SyntheticSkin("", {}, Caption + 10);
  ApplySkinFile(data, skin, "skinform-taller.skn");
  EXPECT_EQ(SkinManager()->PendingCommand(), 3);
  EXPECT_EQ(Veneer()->CaptionHeight(), Caption) << "nothing changes before the command runs";
  SkinManager()->OnTimer(nullptr);
  support::Settle();
  EXPECT_EQ(changed, 1);
  ASSERT_TRUE(Veneer());
  EXPECT_EQ(Veneer()->CaptionHeight(), Caption + 10);
  // The client area keeps its size; the window grows by the caption.
  RECT cr, wr = WindowRect();
  GetClientRect(form->Handle(), &cr);
  EXPECT_EQ(cr.right, clientBefore.right);
  EXPECT_EQ(cr.bottom, clientBefore.bottom);
  EXPECT_EQ(wr.bottom - wr.top, clientBefore.bottom + Caption + 10 + Bottom);
  SetForegroundWindow(form->Handle());
  EXPECT_EQ(At(150, Caption + 5), TopA) << "the taller caption is painted";
}

namespace {

constexpr COLORREF TabA = RGB(30, 140, 60), TabB = RGB(150, 40, 160);

// The synthetic skin with tabs in one colour (both frames) and a face.
std::string TabbedSkin(COLORREF tab, const char* face) {
  return SyntheticSkin("[Tabs]\r\nImage=tabs.bmp\r\nFrame=2\r\n",
                       {{"tabs.bmp", BmpFile(40, 20, [tab](int, int) { return tab; })}}, Caption, face);
}

// A form with a page control, a panel, a memo with scroll bars and a form
// shown inside it, skinned with the tabbed skin.
class SkinnedWindowWithControls : public SkinnedWindow {
 protected:
  std::string Skin() override { return TabbedSkin(TabA, "200,210,220"); }
  void SetUp() override {
    SkinnedWindow::SetUp();
    pages = new TPageControl(form);
    pages->SetParent(form);
    pages->SetBounds(10, 10, 180, 100);
    auto* sheet = new TTabSheet(form);
    sheet->SetCaption("One");
    sheet->SetPageControl(pages);
    panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(200, 10, 150, 60);
    memo = new TMemo(form);
    memo->SetParent(form);
    memo->SetBounds(10, 120, 180, 100);
    memo->SetScrollBars(ssVertical);
    for (int i = 0; i < 40; ++i) memo->Lines()->Add("line");
    inner = new TForm(form);
    inner->SetParent(panel);
    inner->SetBorderStyle(bsNone);
    inner->SetBounds(0, 0, 60, 40);
    inner->Show();
    // Off and on again: the new controls get their painters.
    data->SetActive(false);
    RunCommand();
    data->SetActive(true);
    RunCommand();
    SetForegroundWindow(form->Handle());
    support::Settle();
  }
  COLORREF TabPixel() {
    RECT t;
    SendMessageA(pages->Handle(), TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&t));
    POINT p = pages->ClientToScreen(POINT{(t.left + t.right) / 2, t.top + 3});
    RECT w = WindowRect();
    return At(p.x - w.left, p.y - w.top);
  }
  // No painter of the window is left on a window that is gone.
  int DeadPainters() {
    int n = 0;
    for (TComponent* c : Veneer()->Painters())
      if (auto* p = dynamic_cast<TSkinControl*>(c); p && p->Window() && !IsWindow(p->Window())) ++n;
    return n;
  }
  TPageControl* pages = nullptr;
  TPanel* panel = nullptr;
  TMemo* memo = nullptr;
  TForm* inner = nullptr;
};

}  // namespace

// Switched off, on, and to a second skin: the tab pictures, the panels and
// the embedded form all follow the skin in force.
TEST_F(SkinnedWindowWithControls, ASkinChangeReachesEveryPainterAndTheEmbeddedForms) {
  ASSERT_TRUE(Veneer());
  ASSERT_TRUE(SkinManager()->FindSkinForm(form->Handle()));
  EXPECT_EQ(TabA, TabPixel());
  EXPECT_EQ(RGB(200, 210, 220), ColorToRGB(panel->Color()));
  std::string skin = TabbedSkin(TabB, "90,100,110");
  ApplySkinFile(data, skin, "skinform-second.skn");
  RunCommand();
  ASSERT_TRUE(Veneer());
  EXPECT_EQ(TabB, TabPixel()) << "the tab painter drew the old skin's tabs";
  EXPECT_EQ(RGB(90, 100, 110), ColorToRGB(panel->Color())) << "the panel's painter kept the old face";
  EXPECT_EQ(RGB(90, 100, 110), ColorToRGB(inner->Color())) << "the embedded form kept the old face";
  EXPECT_EQ(0, DeadPainters());
}

// The re-apply message reaches the form's window procedure.
TEST_F(SkinnedWindowWithControls, TheReapplyMessageReappliesTheSkin) {
  ASSERT_TRUE(Veneer());
  panel->SetColor(clRed);
  form->SetColor(clRed);
  form->Perform(SM_REAPPLY, 0, 0);
  support::Settle();
  EXPECT_EQ(RGB(200, 210, 220), ColorToRGB(form->Color()));
  EXPECT_EQ(RGB(200, 210, 220), ColorToRGB(panel->Color()));
}

// A control that makes its window again keeps a painter, on its new window.
TEST_F(SkinnedWindowWithControls, AControlThatRemakesItsWindowGetsAFreshPainter) {
  ASSERT_TRUE(Veneer());
  TVeneerForm* v = Veneer();
  auto painterOn = [&](HWND h) -> TSkinControl* {
    for (TComponent* c : v->Painters())
      if (auto* p = dynamic_cast<TSkinControl*>(c); p && p->Window() == h) return p;
    return nullptr;
  };
  HWND old = memo->Handle();
  ASSERT_TRUE(painterOn(old));
  memo->RecreateWnd();
  memo->HandleNeeded();
  support::Settle();
  ASSERT_NE(old, memo->Handle());
  EXPECT_EQ(0, DeadPainters()) << "a painter stayed on the dead window";
  TSkinControl* fresh = painterOn(memo->Handle());
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(fresh->Is<TSkinScrollbar>());
  // A notice naming a window that still lives changes nothing.
  fresh->SetTag(4242);
  PostMessageA(form->Handle(), SM_NEWSCROLLPAINTER, reinterpret_cast<WPARAM>(memo->Handle()), 0);
  support::Settle();
  ASSERT_TRUE(painterOn(memo->Handle()));
  EXPECT_EQ(4242, painterOn(memo->Handle())->Tag()) << "the painter was replaced";
}

// A right-to-left window's caption: the text at the right, before the
// caption buttons' reserve and 10 pixels past it, with no right limit; a
// text wider than the caption starts at the text shift.
TEST_F(SkinnedWindow, ARightToLeftCaptionStandsAtTheRight) {
  ASSERT_TRUE(Veneer());
  SetWindowLongA(form->Handle(), GWL_EXSTYLE, GetWindowLongA(form->Handle(), GWL_EXSTYLE) | WS_EX_LEFTSCROLLBAR);
  data->SetActive(false);
  RunCommand();
  data->SetActive(true);
  RunCommand();
  SetForegroundWindow(form->Handle());
  form->SetCaption("RTL");
  support::Settle();
  ASSERT_TRUE(Veneer());
  ASSERT_TRUE(Veneer()->RightToLeft());
  int w = WindowRect().right - WindowRect().left;
  // The widest right-aligned button's Xcoord is 50; the title strip ends
  // at the right border.
  const RECT t = Veneer()->CaptionTextRect();
  EXPECT_EQ(w - Side - 50 + 10, t.right);
  const COLORREF white = RGB(255, 255, 255);
  At(0, 0);
  const gdi::Surface& s = win::ComposeScreen();
  RECT wr = WindowRect();
  int left = w, right = -1;
  for (int y = 2; y < Caption - 2; ++y)
    for (int x = 0; x < w - 50; ++x)
      if (gdi::ColorFromPixel(s.pixels[size_t(wr.top + y) * size_t(s.width) + size_t(wr.left + x)]) == white) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(right, 0) << "the caption text is drawn";
  EXPECT_GT(left, w / 2) << "the text stands at the right";
  EXPECT_GE(right, t.right - 12) << "right-aligned in its rectangle";
  // Centred (TextAlignment 1): in the middle of the room the buttons leave.
  data->Title()->TextAlignment = 1;
  form->SetCaption("RTL centred");
  support::Settle();
  At(0, 0);
  const RECT c = Veneer()->CaptionTextRect();
  EXPECT_NEAR((c.left + c.right) / 2, Side + (w - 2 * Side - 50) / 2 + 10, 1);
  data->Title()->TextAlignment = 0;
  // Wider than the caption: from the text shift on.
  form->SetCaption(AnsiString(120, 'W'));
  support::Settle();
  At(0, 0);
  EXPECT_EQ(10 + 10, Veneer()->CaptionTextRect().left) << "the text shift, then the 10-pixel move";
}

// A dialog whose caption is wider than it grows by just the difference (the
// text and its margins), its controls moved by half of it.
TEST_F(SkinnedWindow, ADialogGrowsToItsCaptionAndNoMore) {
  TSkinManage* m = SkinManager();
  ASSERT_TRUE(m);
  const char* caption = "A dialog caption far wider than the dialog";
  HWND dialog = CreateWindowExA(0, "#32770", caption, WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 20, 80, 120, nullptr,
                                nullptr, nullptr, nullptr);
  HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, dialog, nullptr, nullptr, nullptr);
  if (!m->FindSkinForm(dialog)) m->SkinWindow(dialog);
  support::Settle();
  ASSERT_TRUE(m->FindSkinForm(dialog));
  // The caption as the frame measures it: two spaces, the text, one space.
  NONCLIENTMETRICSW nc;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(nc), &nc, 0));
  HFONT font = CreateFontIndirectW(&nc.lfCaptionFont);
  HDC dc = GetDC(dialog);
  HGDIOBJ old = SelectObject(dc, font);
  std::u16string text = u"  " + rtl::Utf8ToWide(caption) + u" ";
  SIZE sz{};
  GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.c_str()), int(text.size()), &sz);
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  DeleteObject(font);
  RECT r;
  GetWindowRect(dialog, &r);
  EXPECT_EQ(sz.cx, r.right - r.left);
  RECT cr;
  GetWindowRect(child, &cr);
  POINT p{cr.left, cr.top};
  ScreenToClient(dialog, &p);
  EXPECT_NEAR(10 + (sz.cx - 80) / 2, p.x, 6) << "moved by half the growth";
  DestroyWindow(dialog);
}

namespace {

const COLORREF MinFrames[4] = {RGB(130, 130, 130), RGB(140, 140, 140), RGB(150, 150, 150), RGB(160, 160, 160)};

// The synthetic skin with a minimise button at Xcoord 70.
class SkinnedWindowWithMinimise : public SkinnedWindow {
 protected:
  std::string Skin() override {
    return SyntheticSkin("[BUTTONMIN]\r\nAction=2\r\nAlign=1\r\nXcoord=70\r\nYcoord=4\r\nframe=4\r\nButtonImage=min.bmp\r\n",
                         {{"min.bmp", BmpFile(64, 16, [](int x, int) { return MinFrames[x / 16]; })}});
  }
};

}  // namespace

// Each caption button hits as itself over its whole square (the minimise
// button too), the caption beside it as the caption; a click on minimise
// minimises the window.
TEST_F(SkinnedWindowWithMinimise, CaptionButtonsHitAsThemselvesAndMinimiseMinimises) {
  ASSERT_TRUE(Veneer());
  SetForegroundWindow(form->Handle());
  support::Settle();
  int w = WindowRect().right - WindowRect().left;
  struct Case {
    const char* what;
    int x, y;
    LRESULT hit;
  };
  const Case cases[] = {
      {"minimise, top left", w - 70, 4, HTMINBUTTON},      {"minimise, bottom right", w - 70 + 15, 19, HTMINBUTTON},
      {"left of minimise", w - 71, 12, HTCAPTION},         {"below minimise", w - 62, 20, HTCAPTION},
      {"maximise", w - 50 + 8, 12, HTMAXBUTTON},           {"close", w - 30 + 8, 12, HTCLOSE},
      {"caption", 120, 12, HTCAPTION},
  };
  for (const Case& c : cases) EXPECT_EQ(c.hit, HitAt(c.x, c.y)) << c.what;
  Click(w - 70 + 8, 12);
  support::Settle();
  EXPECT_TRUE(IsIconic(form->Handle())) << "the click on minimise minimises";
}

namespace {

const COLORREF AppFrames[4] = {RGB(170, 60, 60), RGB(180, 60, 60), RGB(190, 60, 60), RGB(200, 60, 60)};

// The synthetic skin with a caption button at Xcoord 70 that the program
// shows or hides (visibility 1000: the window is asked each time).
std::string AppButtonSkin(COLORREF (*tint)(COLORREF) = nullptr) {
  return SyntheticSkin("[BUTTONAPP]\r\nAction=50\r\nAlign=1\r\nXcoord=70\r\nYcoord=4\r\nVisibility=1000\r\nframe=4\r\n"
                       "ButtonImage=app.bmp\r\n",
                       {{"app.bmp", BmpFile(64, 16, [](int x, int) { return AppFrames[x / 16]; })}}, Caption,
                       "240,240,240", tint);
}

class SkinnedWindowWithAppButton : public SkinnedWindow {
 protected:
  std::string Skin() override { return AppButtonSkin(); }
  void SetUp() override {
    SkinnedWindow::SetUp();
    // The window answers whether the program's button shows; skinned again
    // so that the skin's hook lies over the answer.
    data->SetActive(false);
    RunCommand();
    TWndMethod old = form->WindowProc;
    form->WindowProc = TWndMethod::Func([this, old](TMessage& m) {
      if (m.Msg == SM_BUTTONSHOWN) {
        m.Result = appButtonShown ? 1 : 0;
        return;
      }
      old(m);
    });
    data->SetActive(true);
    RunCommand();
  }
  bool appButtonShown = true;
};

}  // namespace

// The frame keeps its sides and its caption between paints. Whatever they
// are made from changes (the caption's text, the window's size, maximising
// and restoring by the caption button, the activation, a caption button the
// program hides, a skin of the same sizes in other colours), the frame
// shows what the window skinned afresh shows.
TEST_F(SkinnedWindowWithAppButton, TheKeptFrameFollowsEveryChangeOfWhatItShows) {
  ASSERT_TRUE(Veneer());
  TForm* other = nullptr;
  Application->CreateForm(other);
  other->SetBounds(700, 600, 100, 80);
  other->Show();
  auto activate = [&](bool active) {
    SetForegroundWindow(active ? form->Handle() : other->Handle());
    support::Settle();
  };
  auto frame = [&] {
    support::Settle();
    form->Update();
    RECT r = WindowRect();
    const gdi::Surface& s = win::ComposeScreen();
    std::vector<uint32_t> out;
    // (A maximised window's borders lie past the screen's edges.)
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, s.height); ++y)
      for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, s.width); ++x)
        out.push_back(s.pixels[size_t(y) * size_t(s.width) + size_t(x)]);
    return out;
  };
  auto width = [&] { return WindowRect().right - WindowRect().left; };
  bool active = true;
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"the caption's text", [&] { form->SetCaption("A caption of quite another length"); }},
      {"the window's size", [&] { form->SetBounds(80, 60, 470, 330); }},
      {"maximised by its caption button", [&] { Click(width() - 50 + 8, 12); }},
      {"restored by its caption button", [&] { Click(width() - 50 + 8, 12); }},
      {"another window active", [&] { activate(active = false); }},
      {"active again", [&] { activate(active = true); }},
      {"the program's button hidden",
       [&] {
         appButtonShown = false;
         RedrawWindow(form->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
       }},
      {"a skin read anew in other colours",
       [&] {
         ApplySkinFile(data, AppButtonSkin([](COLORREF c) { return RGB(GetBValue(c), GetRValue(c), GetGValue(c)); }),
                       "skinform-tinted.skn");
         RunCommand();
       }},
  };
  activate(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint32_t> before = frame();
    c.change();
    const std::vector<uint32_t> shown = frame();
    EXPECT_NE(before, shown) << "the change shows on the screen";
    // Skinned afresh: nothing kept from before.
    data->SetActive(false);
    RunCommand();
    data->SetActive(true);
    RunCommand();
    ASSERT_TRUE(Veneer());
    activate(active);
    EXPECT_EQ(frame(), shown) << "the window skinned afresh shows another frame";
  }
}


// A program destroys the window's icon, makes another (which may get the
// freed handle's value) and gives it to the window: the caption shows the
// new one.
TEST_F(SkinnedWindowWithSystemButton, ANewIconShowsWhateverItsHandle) {
  ASSERT_TRUE(Veneer());
  SetForegroundWindow(form->Handle());
  support::Settle();
  HICON shown = nullptr;
  for (COLORREF ink : {IconInk, RGB(20, 160, 60), RGB(200, 120, 10)}) {
    SCOPED_TRACE(ink);
    if (shown) DestroyIcon(shown);
    shown = SolidIconHandle(ink);
    SendMessageA(form->Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(shown));
    const RECT& t = Veneer()->CaptionTextRect();
    EXPECT_EQ(At(8 + 8, t.top + (t.bottom - t.top) / 2), ink);
  }
  SendMessageA(form->Handle(), WM_SETICON, ICON_SMALL, 0);
  DestroyIcon(shown);
}
