// The multiple-document program driven as a user drives it: clicks on the
// documents' captions and caption buttons, on the child buttons the skinned
// menu bar shows while a document is maximized, Ctrl+F6 and the window
// menu; checked by what the screen shows. The synthetic skin paints every
// part in its own colour: captions blue (dark blue while inactive), the
// menu bar teal, and the three child buttons (minimize, restore, close) red,
// green and purple (each frame darker) with a magenta key corner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "platform/controls/mdi.h"
#include "platform/controls/menu.h"
#include "platform/display/display.h"
#include "skin/ProgramSkin.h"
#include "skin/SkinManage.h"
#include "skin/VeneerData.h"
#include "skin/VeneerForm.h"
#include "skin/bmp_file.h"
#include "skin/mdi_program.h"
#include "skin/skin_command.h"
#include "skinpack/SkinPack.h"
#include "support/ui_input.h"

namespace {

using mdi_program::TDocumentForm;
using mdi_program::TFrameForm;

constexpr COLORREF CaptionA = RGB(0, 0, 200), CaptionI = RGB(0, 0, 100);
constexpr COLORREF Bar = RGB(0, 128, 128);
constexpr COLORREF Magenta = RGB(255, 0, 255);
// The child buttons' first frames.
constexpr COLORREF MinColour = RGB(220, 0, 0), RestoreColour = RGB(0, 180, 0), CloseColour = RGB(150, 0, 150);
// The documents' own caption buttons: close, maximize, minimize.
constexpr COLORREF CloseBox = RGB(250, 200, 0), MaxBox = RGB(0, 200, 250), MinBox = RGB(250, 120, 200);
constexpr int ChildButton = 12;  // each child button is 12 x 12

// Four frames of one colour, each darker than the one before, 16 x 16.
std::string Box(COLORREF c) {
  return BmpFile(64, 16, [c](int x, int) {
    int k = x / 16;
    return RGB(GetRValue(c) * (4 - k) / 4, GetGValue(c) * (4 - k) / 4, GetBValue(c) * (4 - k) / 4);
  });
}

std::string SyntheticSkin(int captionHeight = 24) {
  std::string ini =
      "[TitlebarSkin]\r\nSkinName=Documents\r\n"
      "[Personality]\r\n"
      "Left=left.bmp\r\nLeftFrame=2\r\nRight=right.bmp\r\nRightFrame=2\r\n"
      "Top=top.bmp\r\nTopFrame=2\r\nBottom=bottom.bmp\r\nBottomFrame=2\r\n"
      "menuBar=bar.bmp\r\nTileMenu=1\r\nTextShift=30\r\n"
      "[Colours]\r\nButtonFace=240,240,240\r\nHilight=255,128,0\r\nHilightText=255,255,255\r\n"
      "MenuBarText=10,20,30\r\n"
      "[BUTTONCLOSE]\r\nAction=0\r\nAlign=1\r\nXcoord=20\r\nYcoord=4\r\nVisibility=0\r\nframe=4\r\nButtonImage=close.bmp\r\n"
      "[BUTTONMAX]\r\nAction=1\r\nAlign=1\r\nXcoord=40\r\nYcoord=4\r\nVisibility=6\r\nVisibility1=2\r\nframe=4\r\n"
      "ButtonImage=max.bmp\r\n"
      "[BUTTONMIN]\r\nAction=2\r\nAlign=1\r\nXcoord=60\r\nYcoord=4\r\nVisibility=8\r\nframe=4\r\nButtonImage=min.bmp\r\n"
      "[MDICONTROLS]\r\nImage=mdi.bmp\r\n";
  // Twelve parts of 12 x 12: four frames of each child button, a magenta
  // 3 x 3 key in each part's top-left corner.
  const COLORREF childColours[3] = {MinColour, RestoreColour, CloseColour};
  std::vector<skinpack::ArchiveEntry> e{
      {"skin.ini", ini},
      {"left.bmp", BmpFile(8, 20, [](int x, int) { return x < 4 ? RGB(200, 0, 0) : RGB(100, 0, 0); })},
      {"right.bmp", BmpFile(8, 20, [](int x, int) { return x < 4 ? RGB(0, 200, 0) : RGB(0, 100, 0); })},
      {"top.bmp", BmpFile(8, 2 * captionHeight, [=](int, int y) { return y < captionHeight ? CaptionA : CaptionI; })},
      {"bottom.bmp", BmpFile(8, 12, [](int, int y) { return y < 6 ? RGB(200, 200, 0) : RGB(100, 100, 0); })},
      {"bar.bmp", BmpFile(8, 20, [](int, int y) { return y < 10 ? Bar : RGB(0, 64, 64); })},
      {"close.bmp", Box(CloseBox)},
      {"max.bmp", Box(MaxBox)},
      {"min.bmp", Box(MinBox)},
      {"mdi.bmp", BmpFile(144, 12,
                          [&](int x, int y) {
                            int part = x / 12, px = x % 12;
                            if (px < 3 && y < 3) return Magenta;
                            COLORREF c = childColours[part / 4];
                            int k = 4 - part % 4;  // frame 1 whole, frame 4 a quarter
                            return RGB(GetRValue(c) * k / 4, GetGValue(c) * k / 4, GetBValue(c) * k / 4);
                          })},
  };
  return skinpack::PackSkinFile(skinpack::BuildArchive(70000, e, 69));
}

class MdiProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    win::ResetWindowSystem();
    InitForms();
    Application->CreateForm(frame);
    frame->SetBounds(40, 30, 700, 520);
    frame->Show();
    support::Settle();
    clientProc = WNDPROC(GetWindowLongPtrA(frame->ClientHandle(), GWLP_WNDPROC));
    if (Skinned()) SwitchSkinOn();
    for (int i = 0; i < 3; ++i) docs[i] = frame->NewDocument();
    support::Settle();
  }
  void SwitchSkinOn() {
    data = new TSkinData(frame);
    data->Options = data->Options + Options();
    skin_test::StartSkin(data, SkinBytes(), frame->Handle());
  }
  void SwitchSkinOff() {
    data->SetActive(false);
    skin_test::RunSkinCommand(data);
    support::Settle();
  }
  void TearDown() override {
    DoneForms();
    FreeSkinManager();
    win::ResetWindowSystem();
  }
  virtual bool Skinned() const { return true; }
  virtual std::string SkinBytes() { return SyntheticSkin(); }
  virtual TSkinOptions Options() const { return {}; }

  TVeneerForm* Veneer(TCustomForm* f) {
    return SkinManager() && f->HandleAllocated() ? SkinManager()->FindSkinForm(f->Handle()) : nullptr;
  }
  static RECT WindowRect(TCustomForm* f) {
    RECT r;
    GetWindowRect(f->Handle(), &r);
    return r;
  }
  // A screen point of the document's caption that no other window covers,
  // the one nearest to its right end clear of its buttons and its text.
  static POINT CaptionPoint(TCustomForm* f) {
    RECT r = WindowRect(f);
    for (int x = r.right - 5; x > r.left; --x) {
      POINT p{x, r.top + 12};
      if (WindowFromPoint(p) == f->Handle() && SendMessageA(f->Handle(), WM_NCHITTEST, 0, MAKELPARAM(x, p.y)) == HTCAPTION)
        return p;
    }
    ADD_FAILURE() << "no caption point shows";
    return POINT{r.left, r.top};
  }
  // The middle of a caption button of the document, placed from the right.
  static POINT CaptionButton(TCustomForm* f, int xcoord) {
    RECT r = WindowRect(f);
    return POINT{r.right - xcoord + 8, r.top + 4 + 8};
  }
  // The menu-bar strip of the frame (screen coordinates).
  RECT Strip() {
    RECT r = WindowRect(frame);
    int top = r.top + 24;
    return RECT{r.left + 4, top, r.right - 4, top + GetSystemMetrics(SM_CYMENU)};
  }
  // Child button i (0 minimize, 1 restore, 2 close) in the frame's menu bar:
  // (3 - i) x 16 pixels in from the right border.
  RECT ChildButtonRect(int i) {
    RECT s = Strip();
    int x = s.right - (3 - i) * (ChildButton + 4);
    int y = s.top + (s.bottom - s.top - ChildButton) / 2;
    return RECT{x, y, x + ChildButton, y + ChildButton};
  }
  static POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  static COLORREF At(POINT p) {
    support::Settle();
    return support::ScreenColor(p);
  }
  static void Click(POINT p) {
    support::InjectClick(p);
    support::Settle();
  }
  static void DoubleClick(POINT p) {
    support::InjectClick(p);
    support::InjectClick(p);
    support::Settle();
  }
  static void CtrlKey(UINT vk) {
    win::InjectKey(VK_CONTROL, true);
    support::InjectKeyStroke(vk);
    win::InjectKey(VK_CONTROL, false);
    support::Settle();
  }
  // Whether the three child buttons show in the menu bar: each one's first
  // frame in its middle, the bar through its key corner.
  bool ChildButtonsShown() {
    const COLORREF colours[3] = {MinColour, RestoreColour, CloseColour};
    for (int i = 0; i < 3; ++i) {
      RECT r = ChildButtonRect(i);
      if (At(Middle(r)) != colours[i] || At(POINT{r.left + 1, r.top + 1}) != Bar) return false;
    }
    return true;
  }
  bool StripIsBare() {
    for (int i = 0; i < 3; ++i)
      if (At(Middle(ChildButtonRect(i))) != Bar) return false;
    return true;
  }
  TCustomForm* Active() { return frame->ActiveMDIChild(); }

  // The shown top-level items of the frame's skinned menu bar.
  std::vector<std::u16string> BarItems() {
    std::vector<std::u16string> items;
    if (TVeneerForm* f = Veneer(frame); f && f->MenuBar())
      for (auto& b : f->MenuBar()->Buttons())
        if (b->Shown) items.push_back(b->Caption);
    return items;
  }
  // The middle of a top-level item of the frame's own (unskinned) menu bar.
  POINT MenuItemPoint(int index) {
    RECT r{};
    GetMenuItemRect(frame->Handle(), GetMenu(frame->Handle()), UINT(index), &r);
    return Middle(r);
  }

  TFrameForm* frame = nullptr;
  TSkinData* data = nullptr;
  TDocumentForm* docs[3] = {};
  WNDPROC clientProc = nullptr;
};

class UnskinnedMdiProgram : public MdiProgram {
 protected:
  bool Skinned() const override { return false; }
};

class MdiProgramWithSystemBorders : public MdiProgram {
 protected:
  TSkinOptions Options() const override { return {xoMDIChildBorder}; }
};

class MdiProgramWithScrollBars : public MdiProgram {
 protected:
  TSkinOptions Options() const override { return {xoMDIScrollbar}; }
};

class MdiProgramWithALowCaption : public MdiProgram {
 protected:
  std::string SkinBytes() override { return SyntheticSkin(16); }
};

class ProgramSkinnedMdi : public MdiProgram {
 protected:
  std::string SkinBytes() override { return std::string(ProgramSkinFile()); }
};

}  // namespace

TEST_F(MdiProgram, TheFrameAndEveryDocumentAreSkinned) {
  TVeneerForm* f = Veneer(frame);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->WindowKind(), 1);
  EXPECT_EQ(f->MDIClient(), frame->ClientHandle());
  EXPECT_EQ(SkinManager()->MDIClient, frame->ClientHandle());
  ASSERT_EQ(frame->MDIChildCount(), 3);
  for (TDocumentForm* d : docs) {
    TVeneerForm* v = Veneer(d);
    ASSERT_TRUE(v) << d->Caption();
    EXPECT_EQ(v->WindowKind(), 2);
    EXPECT_EQ(v->Form(), d) << "attached to the document's form";
    EXPECT_EQ(v->State(), vsRunning);
  }
  // The last document made is the active one: its caption is the active
  // blue, the others' the inactive one.
  EXPECT_EQ(Active(), docs[2]);
  EXPECT_EQ(At(CaptionPoint(docs[2])), CaptionA);
  EXPECT_EQ(At(CaptionPoint(docs[0])), CaptionI);
  EXPECT_EQ(At(CaptionPoint(docs[1])), CaptionI);
  // No child buttons while no document is maximized.
  EXPECT_TRUE(StripIsBare());
}

TEST_F(MdiProgram, AClickOnADocumentActivatesIt) {
  for (int i : {0, 1, 2, 0}) {
    Click(CaptionPoint(docs[i]));
    EXPECT_EQ(Active(), docs[i]) << i;
    EXPECT_EQ(At(CaptionPoint(docs[i])), CaptionA) << i;
    for (int k = 0; k < 3; ++k)
      if (k != i) EXPECT_EQ(At(CaptionPoint(docs[k])), CaptionI) << i << " " << k;
  }
}

TEST_F(MdiProgram, TypingGoesToTheDocumentLastClicked) {
  // The activated document is the screen's active form and its notes get
  // the focus, their text selected.
  const std::pair<int, const char16_t*> steps[] = {{0, u"first"}, {1, u"second"}, {0, u"third"}};
  for (auto [i, text] : steps) {
    Click(CaptionPoint(docs[i]));
    EXPECT_EQ(Screen->ActiveForm(), docs[i]);
    support::Type(text);
  }
  EXPECT_EQ(docs[0]->notes->Text(), "third");
  EXPECT_EQ(docs[1]->notes->Text(), "second");
  EXPECT_EQ(docs[2]->notes->Text(), "");
}

// Maximizing a document, by its caption button or by a double click on
// its caption; the child buttons show in the frame's menu bar and act on it.
struct MaximizeCase {
  const char* how;
  bool doubleClick;
  int button;  // the child button clicked afterwards: 0 minimize, 1 restore, 2 close
};

class MdiMaximize : public MdiProgram, public ::testing::WithParamInterface<MaximizeCase> {};

TEST_P(MdiMaximize, TheChildButtonsShowInTheMenuBarAndAct) {
  const MaximizeCase& c = GetParam();
  TDocumentForm* d = docs[1];
  Click(CaptionPoint(d));
  ASSERT_EQ(Active(), d);
  if (c.doubleClick)
    DoubleClick(CaptionPoint(d));
  else
    Click(CaptionButton(d, 40));
  ASSERT_TRUE(IsZoomed(d->Handle())) << c.how;
  EXPECT_TRUE(SkinManager()->MDIChildMaximized);
  // The document's client area fills the frame's client window.
  RECT client, mine;
  GetClientRect(frame->ClientHandle(), &client);
  GetClientRect(d->Handle(), &mine);
  EXPECT_EQ(mine.right - mine.left, client.right - client.left) << c.how;
  EXPECT_EQ(mine.bottom - mine.top, client.bottom - client.top) << c.how;
  EXPECT_TRUE(ChildButtonsShown()) << c.how;
  // The strip left of the buttons is the bar's.
  EXPECT_EQ(At(POINT{ChildButtonRect(0).left - 6, Middle(ChildButtonRect(0)).y}), Bar);

  // The button under the mouse shows its fourth frame (a quarter of the
  // colour).
  const COLORREF hot[3] = {RGB(55, 0, 0), RGB(0, 45, 0), RGB(37, 0, 37)};
  support::InjectMove(Middle(ChildButtonRect(c.button)));
  EXPECT_EQ(At(Middle(ChildButtonRect(c.button))), hot[c.button]) << c.how;
  int before = frame->MDIChildCount();
  Click(Middle(ChildButtonRect(c.button)));
  switch (c.button) {
    case 0:
      EXPECT_TRUE(IsIconic(d->Handle())) << c.how;
      break;
    case 1:
      EXPECT_FALSE(IsZoomed(d->Handle())) << c.how;
      EXPECT_FALSE(IsIconic(d->Handle())) << c.how;
      // The document has its skinned caption again.
      EXPECT_EQ(At(CaptionPoint(d)), CaptionA) << c.how;
      break;
    case 2:
      // The next document takes over, maximized.
      EXPECT_EQ(frame->MDIChildCount(), before - 1) << c.how;
      ASSERT_TRUE(Active()) << c.how;
      EXPECT_NE(Active(), d) << c.how;
      EXPECT_TRUE(IsZoomed(Active()->Handle())) << c.how;
      EXPECT_TRUE(SkinManager()->MDIChildMaximized) << c.how;
      EXPECT_TRUE(ChildButtonsShown()) << c.how;
      return;
  }
  EXPECT_FALSE(SkinManager()->MDIChildMaximized) << c.how;
  EXPECT_TRUE(StripIsBare()) << c.how;
}

INSTANTIATE_TEST_SUITE_P(Ways, MdiMaximize,
                         ::testing::Values(MaximizeCase{"ButtonThenMinimize", false, 0},
                                           MaximizeCase{"ButtonThenRestore", false, 1},
                                           MaximizeCase{"ButtonThenClose", false, 2},
                                           MaximizeCase{"DoubleClickThenRestore", true, 1}),
                         [](const ::testing::TestParamInfo<MaximizeCase>& info) { return std::string(info.param.how); });

TEST_F(MdiProgram, ADocumentMadeWhileOneIsMaximizedComesMaximizedAndSkinned) {
  Click(CaptionButton(docs[2], 40));
  ASSERT_TRUE(IsZoomed(docs[2]->Handle()));
  // File > New from the skinned menu bar.
  win::InjectKey(VK_MENU, true);
  support::InjectKeyStroke('F');
  win::InjectKey(VK_MENU, false);
  support::InjectKeyStroke('N');
  support::Settle();
  ASSERT_EQ(frame->MDIChildCount(), 4);
  TCustomForm* made = Active();
  ASSERT_TRUE(made);
  EXPECT_EQ(made->Caption(), "Document 4");
  EXPECT_TRUE(IsZoomed(made->Handle()));
  ASSERT_TRUE(Veneer(made));
  EXPECT_EQ(Veneer(made)->WindowKind(), 2);
  EXPECT_TRUE(ChildButtonsShown());
  // Restored, it has the skinned frame.
  Click(Middle(ChildButtonRect(1)));
  EXPECT_FALSE(IsZoomed(made->Handle()));
  EXPECT_EQ(At(CaptionPoint(made)), CaptionA);
}

TEST_F(MdiProgram, AltAndALetterInADocumentOpensTheFramesMenu) {
  ASSERT_EQ(Active(), docs[2]);
  // Alt+W opens the frame's window menu; its item 1 activates document 1.
  win::InjectKey(VK_MENU, true);
  support::InjectKeyStroke('W');
  win::InjectKey(VK_MENU, false);
  support::InjectKeyStroke('1');
  support::Settle();
  EXPECT_EQ(Active(), docs[0]);
}

TEST_F(MdiProgram, SwitchingTheSkinOffGivesTheFrameItsMenuAndTheDocumentsTheirFrames) {
  docs[0]->SetWindowState(wsMinimized);
  support::Settle();
  POINT origins[3];
  RECT clients[3];
  for (int i = 0; i < 3; ++i) {
    origins[i] = support::ScreenPoint(docs[i]->Handle(), 0, 0);
    GetClientRect(docs[i]->Handle(), &clients[i]);
  }
  ASSERT_EQ(GetMenu(frame->Handle()), nullptr);
  SwitchSkinOff();
  EXPECT_FALSE(Veneer(frame));
  EXPECT_EQ(GetMenu(frame->Handle()), frame->menu->Handle());
  EXPECT_EQ(WNDPROC(GetWindowLongPtrA(frame->ClientHandle(), GWLP_WNDPROC)), clientProc);
  for (int i = 1; i < 3; ++i) {
    EXPECT_FALSE(Veneer(docs[i]));
    // A document's client area stays where it was, under the system frame.
    POINT o = support::ScreenPoint(docs[i]->Handle(), 0, 0);
    RECT c;
    GetClientRect(docs[i]->Handle(), &c);
    EXPECT_EQ(o.x, origins[i].x) << i;
    EXPECT_EQ(o.y, origins[i].y) << i;
    EXPECT_EQ(c.right, clients[i].right) << i;
    EXPECT_EQ(c.bottom, clients[i].bottom) << i;
    COLORREF caption = At(CaptionPoint(docs[i]));
    EXPECT_NE(caption, CaptionA) << i;
    EXPECT_NE(caption, CaptionI) << i;
  }
  EXPECT_TRUE(IsIconic(docs[0]->Handle()));
}

TEST_F(UnskinnedMdiProgram, ASkinSwitchedOnWhileADocumentIsMaximizedDrawsTheChildButtonsItself) {
  docs[1]->SetWindowState(wsMaximized);
  support::Settle();
  ASSERT_EQ(GetMenuItemCount(GetMenu(frame->Handle())), 2 + 4);
  SwitchSkinOn();
  ASSERT_TRUE(Veneer(frame));
  EXPECT_EQ(GetMenu(frame->Handle()), nullptr);
  // The document's system menu and boxes the platform put into the menu
  // are no items of the skinned bar: the skin draws its own buttons.
  EXPECT_EQ(BarItems(), (std::vector<std::u16string>{u"&File", u"&Window"}));
  EXPECT_TRUE(ChildButtonsShown());
  Click(Middle(ChildButtonRect(1)));
  EXPECT_FALSE(IsZoomed(docs[1]->Handle()));
  EXPECT_TRUE(StripIsBare());
}

TEST_F(MdiProgram, ANewFrameMenuFromTheClientBecomesTheSkinnedBar) {
  HMENU other = CreateMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenuA(sub, MF_STRING, 100, "&Open");
  AppendMenuA(other, MF_POPUP, UINT_PTR(sub), "&Project");
  AppendMenuA(other, MF_STRING, 101, "&Help");
  SendMessageA(frame->ClientHandle(), WM_MDISETMENU, WPARAM(other), 0);
  support::Settle();
  EXPECT_EQ(GetMenu(frame->Handle()), nullptr);
  EXPECT_EQ(BarItems(), (std::vector<std::u16string>{u"&Project", u"&Help"}));
  // Put back before the frame goes, so that its own menu is freed with it.
  SendMessageA(frame->ClientHandle(), WM_MDISETMENU, WPARAM(frame->menu->Handle()), 0);
  support::Settle();
  EXPECT_EQ(BarItems(), (std::vector<std::u16string>{u"&File", u"&Window"}));
  DestroyMenu(other);
}

TEST_F(MdiProgram, TheRedrawMessageRepaintsTheFrameAndItsDocuments) {
  // Black over the frame's menu bar and a document's caption, then the
  // engine's redraw message to the client: the skin's pictures come back.
  POINT onBar{Strip().right - 10, Middle(Strip()).y};
  POINT onCaption = CaptionPoint(docs[2]);
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  for (HWND w : {frame->Handle(), docs[2]->Handle()}) {
    HDC dc = GetWindowDC(w);
    RECT all{0, 0, 2000, 2000};
    FillRect(dc, &all, black);
    ReleaseDC(w, dc);
  }
  DeleteObject(black);
  ASSERT_EQ(support::ScreenColor(onBar), RGB(0, 0, 0));
  ASSERT_EQ(support::ScreenColor(onCaption), RGB(0, 0, 0));
  PostMessageA(frame->ClientHandle(), SM_MDIREDRAW, WPARAM(docs[2]->Handle()), 0);
  support::Settle();
  EXPECT_EQ(At(onBar), Bar);
  EXPECT_EQ(At(onCaption), CaptionA);
}

TEST_F(MdiProgramWithALowCaption, ADocumentsCaptionIsAtLeastAsHighAsTheSystems) {
  // A 16-pixel caption and, below it, a strip of the form colour up to the
  // system's caption and frame height.
  int system = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  ASSERT_GT(system, 16);
  TDocumentForm* d = docs[2];
  RECT r = WindowRect(d);
  POINT client = support::ScreenPoint(d->Handle(), 0, 0);
  EXPECT_EQ(client.y - r.top, system);
  EXPECT_EQ(At(POINT{r.left + 150, r.top + 8}), CaptionA);
  EXPECT_EQ(At(POINT{r.left + 150, r.top + 16 + (system - 16) / 2}), RGB(240, 240, 240));
}

TEST_F(MdiProgramWithSystemBorders, DocumentsKeepTheSystemFrameInTheSkinnedFrame) {
  for (TDocumentForm* d : docs) {
    TVeneerForm* v = Veneer(d);
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->FrameSkinned());
    COLORREF caption = At(CaptionPoint(d));
    EXPECT_NE(caption, CaptionA);
    EXPECT_NE(caption, CaptionI);
  }
  // The frame still shows the child buttons for a maximized document.
  docs[2]->SetWindowState(wsMaximized);
  support::Settle();
  EXPECT_TRUE(ChildButtonsShown());
}

// A document moved past the client's right and bottom edges: the client
// shows its scroll bars only when the skin keeps them.
LONG ScrollBarsWithADocumentPastTheEdges(TCustomForm* frame, TCustomForm* document) {
  RECT client;
  GetClientRect(frame->ClientHandle(), &client);
  document->SetBounds(client.right - 50, client.bottom - 50, 300, 180);
  support::Settle();
  return GetWindowLongA(frame->ClientHandle(), GWL_STYLE) & LONG(WS_HSCROLL | WS_VSCROLL);
}

TEST_F(UnskinnedMdiProgram, TheClientShowsScrollBarsForADocumentPastItsEdges) {
  EXPECT_EQ(ScrollBarsWithADocumentPastTheEdges(frame, docs[0]), LONG(WS_HSCROLL | WS_VSCROLL));
}

TEST_F(MdiProgram, TheSkinnedClientHasNoScrollBars) {
  EXPECT_EQ(ScrollBarsWithADocumentPastTheEdges(frame, docs[0]), 0);
}

TEST_F(MdiProgramWithScrollBars, TheSkinnedClientKeepsItsScrollBarsWhenTheSkinSaysSo) {
  EXPECT_EQ(ScrollBarsWithADocumentPastTheEdges(frame, docs[0]), LONG(WS_HSCROLL | WS_VSCROLL));
}

TEST_F(UnskinnedMdiProgram, TheWindowMenuArrangesTheDocuments) {
  // Window > Tile (the frame's tile mode is horizontal): the documents are
  // stacked, each as wide as the client.
  // Two clicks on the same item come from different points, so that they
  // are not taken as a double click.
  int shift = 0;
  auto choose = [&](UINT key) {
    POINT p = MenuItemPoint(1);
    p.x += shift;
    shift += 8;
    support::InjectClick(p);
    support::InjectKeyStroke(key);
    support::Settle();
  };
  RECT client;
  GetClientRect(frame->ClientHandle(), &client);
  choose('T');
  std::vector<RECT> placed;
  for (TDocumentForm* d : docs) {
    RECT r;
    GetWindowRect(d->Handle(), &r);
    placed.push_back(r);
    EXPECT_EQ(r.right - r.left, client.right) << d->Caption();
  }
  std::vector<LONG> tops{placed[0].top, placed[1].top, placed[2].top};
  std::sort(tops.begin(), tops.end());
  EXPECT_LT(tops[0], tops[1]);
  EXPECT_LT(tops[1], tops[2]);
  for (int i = 0; i < 3; ++i)
    for (int k = i + 1; k < 3; ++k) {
      RECT both;
      EXPECT_FALSE(IntersectRect(&both, &placed[size_t(i)], &placed[size_t(k)])) << i << " " << k;
    }
  // Window > Cascade: each document one step down and right of the one
  // behind it.
  choose('C');
  std::vector<POINT> at;
  for (int i = 0; i < frame->MDIChildCount(); ++i) {
    RECT r;
    GetWindowRect(frame->MDIChildren(i)->Handle(), &r);
    at.push_back(POINT{r.left, r.top});
  }
  std::sort(at.begin(), at.end(), [](POINT a, POINT b) { return a.y < b.y; });
  EXPECT_GT(at[1].x, at[0].x);
  EXPECT_EQ(at[1].x - at[0].x, at[2].x - at[1].x);
  EXPECT_EQ(at[1].y - at[0].y, at[2].y - at[1].y);
  EXPECT_THROW(frame->MDIChildren(3), EListError);
}

TEST_F(UnskinnedMdiProgram, TheFrameTilesSideBySideArrangesIconsAndMovesItsDocumentList) {
  frame->SetTileMode(tbVertical);
  frame->Tile();
  support::Settle();
  RECT client;
  GetClientRect(frame->ClientHandle(), &client);
  std::vector<LONG> lefts;
  for (TDocumentForm* d : docs) {
    RECT r = WindowRect(d);
    POINT top{r.left, r.top};
    ScreenToClient(frame->ClientHandle(), &top);
    EXPECT_EQ(top.y, 0) << d->Caption();
    EXPECT_EQ(r.bottom - r.top, client.bottom) << d->Caption();
    lefts.push_back(top.x);
  }
  std::sort(lefts.begin(), lefts.end());
  EXPECT_EQ(lefts[0], 0);
  EXPECT_LT(lefts[1], lefts[2]);
  // Two minimized documents moved away, then put in a row along the
  // bottom of the client.
  for (int i : {0, 1}) {
    docs[i]->SetWindowState(wsMinimized);
    support::Settle();
    SetWindowPos(docs[i]->Handle(), nullptr, 100 + 40 * i, 60 * i, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  frame->ArrangeIcons();
  support::Settle();
  RECT a = WindowRect(docs[0]), b = WindowRect(docs[1]);
  POINT pa{a.left, a.bottom}, pb{b.left, b.bottom};
  ScreenToClient(frame->ClientHandle(), &pa);
  ScreenToClient(frame->ClientHandle(), &pb);
  EXPECT_EQ(pa.y, client.bottom);
  EXPECT_EQ(pb.y, client.bottom);
  EXPECT_NE(pa.x, pb.x);
  // Another window menu: the list of documents moves there.
  HMENU oldList = frame->window->Handle();
  int withList = GetMenuItemCount(oldList);
  auto* other = new TMenuItem(frame);
  other->SetCaption("&Documents");
  auto* placeholder = new TMenuItem(frame);
  placeholder->SetCaption("&Close all");
  other->Add(placeholder);
  frame->menu->Items()->Add(other);
  frame->SetWindowMenu(other);
  support::Settle();
  EXPECT_EQ(GetMenuItemCount(oldList), withList - 4) << "the separator and three documents left";
  char text[80] = {};
  GetMenuStringA(other->Handle(), UINT(GetMenuItemCount(other->Handle()) - 1), text, 80, MF_BYPOSITION);
  EXPECT_STREQ(text, "&3 Document 3");
}

TEST_F(UnskinnedMdiProgram, ADocumentWithoutACloseHandlerIsMinimizedByClosing) {
  docs[2]->OnClose = nullptr;
  ASSERT_EQ(Active(), docs[2]);
  CtrlKey(VK_F4);
  EXPECT_TRUE(IsIconic(docs[2]->Handle()));
  EXPECT_EQ(frame->MDIChildCount(), 3);
  // The next document is the active one; Next and Previous go round.
  TCustomForm* now = Active();
  ASSERT_TRUE(now);
  EXPECT_NE(now, docs[2]);
  frame->Next();
  support::Settle();
  EXPECT_NE(Active(), now);
  frame->Previous();
  support::Settle();
  EXPECT_EQ(Active(), now);
}

TEST_F(MdiProgram, SwitchingDocumentsKeepsTheMaximizedLookAndClosingAllEndsIt) {
  TDocumentForm* d = docs[2];
  Click(CaptionButton(d, 40));
  ASSERT_TRUE(IsZoomed(d->Handle()));
  ASSERT_TRUE(ChildButtonsShown());
  // Ctrl+F6: the next document takes over, maximized.
  CtrlKey(VK_F6);
  TCustomForm* next = Active();
  ASSERT_NE(next, d);
  EXPECT_TRUE(IsZoomed(next->Handle()));
  EXPECT_TRUE(ChildButtonsShown());
  // The window menu: its item "2" makes document 2 the active one.
  TVeneerForm* f = Veneer(frame);
  ASSERT_TRUE(f && f->MenuBar());
  TMenuBtn* windowItem = nullptr;
  for (auto& b : f->MenuBar()->Buttons())
    if (b->Shown && b->Caption == u"&Window") windowItem = b.get();
  ASSERT_TRUE(windowItem);
  RECT wr = WindowRect(frame);
  support::InjectClick(POINT{wr.left + (windowItem->BoundsRect.left + windowItem->BoundsRect.right) / 2,
                             wr.top + (windowItem->BoundsRect.top + windowItem->BoundsRect.bottom) / 2});
  support::InjectKeyStroke('2');
  support::Settle();
  EXPECT_EQ(Active(), docs[1]);
  EXPECT_TRUE(ChildButtonsShown());
  // While documents are open the frame's menu is not taken again on a
  // menu change; once the last one goes it is.
  EXPECT_FALSE(data->MenuUpdate);
  // Ctrl+F4 closes the documents one by one.
  for (int left = 2; left >= 0; --left) {
    CtrlKey(VK_F4);
    EXPECT_EQ(frame->MDIChildCount(), left);
  }
  EXPECT_EQ(Active(), nullptr);
  EXPECT_FALSE(SkinManager()->MDIChildMaximized);
  EXPECT_TRUE(StripIsBare());
  EXPECT_TRUE(data->MenuUpdate);
}

TEST_F(UnskinnedMdiProgram, DocumentsAreMadeSwitchedMaximizedAndClosedWithoutASkin) {
  ASSERT_EQ(frame->MDIChildCount(), 3);
  EXPECT_EQ(Active(), docs[2]);
  for (TDocumentForm* d : docs) {
    EXPECT_EQ(GetParent(d->Handle()), frame->ClientHandle());
    EXPECT_TRUE(GetWindowLongA(d->Handle(), GWL_EXSTYLE) & WS_EX_MDICHILD);
  }
  // The window menu lists the documents after its own items.
  HMENU windowMenu = frame->window->Handle();
  int n = GetMenuItemCount(windowMenu);
  ASSERT_GE(n, 3);
  char text[80] = {};
  GetMenuStringA(windowMenu, UINT(n - 1), text, 80, MF_BYPOSITION);
  EXPECT_STREQ(text, "&3 Document 3");
  // A click on document 1's caption activates it; Ctrl+F6 goes on.
  Click(CaptionPoint(docs[0]));
  EXPECT_EQ(Active(), docs[0]);
  CtrlKey(VK_F6);
  EXPECT_NE(Active(), docs[0]);
  frame->Cascade();
  support::Settle();
  // Maximizing through the form merges the document's buttons into the
  // frame's own menu bar.
  docs[0]->SetWindowState(wsMaximized);
  support::Settle();
  EXPECT_TRUE(IsZoomed(docs[0]->Handle()));
  EXPECT_EQ(Active(), docs[0]);
  EXPECT_EQ(GetMenuItemCount(GetMenu(frame->Handle())), 2 + 4);
  // Ctrl+F4 closes: the document frees itself.
  CtrlKey(VK_F4);
  EXPECT_EQ(frame->MDIChildCount(), 2);
  EXPECT_EQ(GetMenuItemCount(GetMenu(frame->Handle())), 2 + 4) << "the next document takes over maximized";
  for (int left = 1; left >= 0; --left) {
    CtrlKey(VK_F4);
    ASSERT_EQ(frame->MDIChildCount(), left);
  }
  EXPECT_EQ(GetMenuItemCount(GetMenu(frame->Handle())), 2);
}

TEST_F(ProgramSkinnedMdi, Screenshots) {
  // Three documents, then the second one maximized.
  const char* dir = std::getenv("MDI_SCREENSHOT_DIR");
  std::string base = dir && *dir ? std::string(dir) + "/" : "";
  Click(CaptionPoint(docs[0]));
  EXPECT_TRUE(display::SaveScreenshot(base + "mdi_three.png"));
  docs[1]->SetWindowState(wsMaximized);
  support::Settle();
  ASSERT_TRUE(IsZoomed(docs[1]->Handle()));
  EXPECT_TRUE(display::SaveScreenshot(base + "mdi_maximized.png"));
}
