// Buttons and statics driven by injected mouse and keyboard input.
#include "ctltest.h"

namespace ctltest {
namespace {

// ButtonTest adds nothing to ControlsTest; the button and static tests below rely on its Child,
// Click, Down, Up, MoveTo, Pump and log helpers.
class ButtonTest : public ControlsTest {};

// Each case creates a fresh button, clicks it a set number of times and expects one BN_CLICKED per
// click, the check state that style leaves, and focus on the button; for example BS_AUTO3STATE
// clicked three times goes checked, indeterminate, unchecked, so it ends BST_UNCHECKED.
TEST_F(ButtonTest, MouseClickSendsClickedAndChecksByStyle) {
  struct Case {
    DWORD style;
    int clicks;
    LRESULT check;  // BM_GETCHECK afterwards
  };
  const Case cases[] = {
      {BS_PUSHBUTTON, 1, BST_UNCHECKED},    {BS_DEFPUSHBUTTON, 1, BST_UNCHECKED},
      {BS_CHECKBOX, 1, BST_UNCHECKED},      // a manual check box leaves the state to its parent
      {BS_AUTOCHECKBOX, 1, BST_CHECKED},    {BS_AUTOCHECKBOX, 2, BST_UNCHECKED},
      {BS_AUTO3STATE, 1, BST_CHECKED},      {BS_AUTO3STATE, 2, BST_INDETERMINATE},
      {BS_AUTO3STATE, 3, BST_UNCHECKED},    {BS_AUTORADIOBUTTON, 1, BST_CHECKED},
      {BS_OWNERDRAW, 1, BST_UNCHECKED},
  };
  // Pre-incremented in the Child call, so the first case gets ID 101 and every button a distinct
  // ID, the same value log.Codes filters by.
  int id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " clicks " << c.clicks);
    HWND b = Child(u"Button", u"OK", c.style | WS_TABSTOP, 10, 10, 120, 30, ++id);
    ASSERT_NE(b, nullptr);
    // Cleared after creation so only the notifications caused by the clicks are compared.
    log.notes.clear();
    for (int i = 0; i < c.clicks; ++i) Click(b, 20, 15);
    EXPECT_EQ(log.Codes(WM_COMMAND, WORD(id)), std::vector<WORD>(size_t(c.clicks), BN_CLICKED));
    // Every logged notification must name this button as its sender, not merely carry its ID.
    for (auto& n : log.notes) EXPECT_EQ(n.from, b);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), c.check);
    EXPECT_EQ(GetFocus(), b);
    // Destroyed each round because the next case's button sits at the same coordinates and must be
    // the one the clicks reach.
    DestroyWindow(b);
  }
}

// A press held inside, dragged out and released outside must draw the button up and send nothing;
// a disabled button must not react even to a whole click.
TEST_F(ButtonTest, ReleaseOutsideIsNoClickAndDisabledButtonsIgnoreTheMouse) {
  HWND b = Child(u"Button", u"Go", BS_PUSHBUTTON, 10, 10, 100, 30, 7);
  // Down, MoveTo and Up are injected separately instead of Click so the pushed state can be read
  // between steps; each Pump delivers the queued input before the check.
  Down(support::ScreenPoint(b, 10, 10));
  Pump();
  EXPECT_TRUE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  MoveTo(support::ScreenPoint(b, 300, 200));
  Pump();
  EXPECT_FALSE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED) << "dragged out, drawn up";
  Up(support::ScreenPoint(b, 300, 200));
  Pump();
  EXPECT_TRUE(log.Codes(WM_COMMAND, 7).empty());

  // The same ID 7 is filtered again, so the empty result covers both the drag-out and the disabled
  // click.
  EnableWindow(b, FALSE);
  Click(b, 10, 10);
  EXPECT_TRUE(log.Codes(WM_COMMAND, 7).empty());
}

// Space is injected as a separate press and release so the pressed drawing and the BN_CLICKED that
// follows the release can be told apart.
TEST_F(ButtonTest, SpaceBarClicksTheFocusedButton) {
  HWND b = Child(u"Button", u"Check", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 10, 100, 30, 9);
  // Injected keys go to the focused window, so the check box must hold focus first.
  SetFocus(b);
  win::InjectKey(VK_SPACE, true);
  Pump();
  EXPECT_TRUE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED) << "drawn pressed while held";
  EXPECT_TRUE(log.Codes(WM_COMMAND, 9).empty()) << "the click comes with the release";
  win::InjectKey(VK_SPACE, false);
  Pump();
  EXPECT_EQ(log.Codes(WM_COMMAND, 9), std::vector<WORD>{BN_CLICKED});
  EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
}

// a carries WS_GROUP and b, c follow without it, so a to c form one group; other starts a second
// group.
TEST_F(ButtonTest, AutoRadioButtonsUncheckTheRestOfTheirGroup) {
  HWND a = Child(u"Button", u"A", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 100, 24, 21);
  HWND b = Child(u"Button", u"B", BS_AUTORADIOBUTTON, 10, 40, 100, 24, 22);
  HWND c = Child(u"Button", u"C", BS_AUTORADIOBUTTON, 10, 70, 100, 24, 23);
  HWND other = Child(u"Button", u"D", BS_AUTORADIOBUTTON | WS_GROUP, 10, 100, 100, 24, 24);
  // Checking other first gives the last check meaning: a click leaking across groups would clear
  // it.
  SendMessageW(other, BM_SETCHECK, BST_CHECKED, 0);
  Click(a, 5, 12);
  Click(c, 5, 12);
  EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(c, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(other, BM_GETCHECK, 0, 0), BST_CHECKED) << "another group is left alone";
  EXPECT_TRUE(GetWindowLongPtrW(c, GWL_STYLE) & WS_TABSTOP) << "the checked radio button is the tab stop";
}

// log.draws holds the DRAWITEMSTRUCTs the parent received, so the last one shows how the button
// asked to be drawn while held.
TEST_F(ButtonTest, OwnerDrawnButtonIsDrawnByItsParentWithItsState) {
  HWND b = Child(u"Button", u"", BS_OWNERDRAW, 10, 10, 80, 30, 31);
  // The first paint happens before the log is cleared, so the draw inspected is the one the press
  // caused.
  UpdateWindow(b);
  log.draws.clear();
  Down(support::ScreenPoint(b, 5, 5));
  Pump();
  // The press only invalidates; UpdateWindow makes the repaint happen now, before log.draws is
  // read.
  UpdateWindow(b);
  ASSERT_FALSE(log.draws.empty());
  const DRAWITEMSTRUCT& d = log.draws.back();
  EXPECT_EQ(d.CtlType, ODT_BUTTON);
  EXPECT_EQ(d.CtlID, 31u);
  EXPECT_EQ(d.hwndItem, b);
  EXPECT_TRUE(d.itemState & ODS_SELECTED);
  // rcItem is in the button's client coordinates, so right and bottom equal the 80 by 30 size
  // given at creation.
  EXPECT_EQ(d.rcItem.right, 80);
  EXPECT_EQ(d.rcItem.bottom, 30);
  // Releases the press so nothing is left held into the next test.
  Up(support::ScreenPoint(b, 5, 5));
  Pump();
}

// The check box asks its parent for a brush through WM_CTLCOLORSTATIC; the handler answers with
// green and a screen pixel inside the button is expected to show it.
TEST_F(ButtonTest, ParentBrushFromCtlColorPaintsTheCheckBox) {
  HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
  // Returning true with *r set answers the message with the brush; every other message returns
  // false.
  log.handler = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m == WM_CTLCOLORSTATIC) {
      *r = LRESULT(green);
      return true;
    }
    return false;
  };
  HWND b = Child(u"Button", u"", BS_AUTOCHECKBOX, 10, 10, 120, 30, 41);
  UpdateWindow(b);
  // (100, 25) lies inside the 120 by 30 button, right of where a check box draws its box, with an
  // empty caption, so only background is sampled.
  POINT p = support::ScreenPoint(b, 100, 25);
  EXPECT_EQ(support::ScreenColor(p.x, p.y), RGB(0, 200, 0));
  // Cleared before the brush is deleted because the lambda holds green by reference.
  log.handler = nullptr;
  DestroyWindow(b);
  DeleteObject(green);
}

// A memory DC filled black is passed in wParam; finding COLOR_BTNFACE at the centre (20, 10) of
// the 40 by 20 bitmap shows the button drew into that DC.
TEST_F(ButtonTest, WmPaintWithADcPaintsIntoThatDc) {
  HWND b = Child(u"Button", u"", BS_PUSHBUTTON, 10, 10, 40, 20, 51);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, 40, 20);
  HGDIOBJ old = SelectObject(mem, bm);
  RECT all{0, 0, 40, 20};
  FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SendMessageW(b, WM_PAINT, WPARAM(mem), 0);
  EXPECT_EQ(GetPixel(mem, 20, 10), GetSysColor(COLOR_BTNFACE)) << "the face was painted into the given DC";
  // The old bitmap goes back into mem before bm is deleted, since a bitmap still selected into a
  // DC is not to be deleted.
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

// Both statics receive the same click, but only the one with SS_NOTIFY may send STN_CLICKED.
TEST_F(ButtonTest, StaticNotifiesOnlyWithSsNotify) {
  HWND quiet = Child(u"Static", u"text", SS_LEFT, 10, 10, 100, 20, 61);
  HWND loud = Child(u"Static", u"text", SS_LEFT | SS_NOTIFY, 10, 40, 100, 20, 62);
  Click(quiet, 5, 5);
  Click(loud, 5, 5);
  EXPECT_TRUE(log.Codes(WM_COMMAND, 61).empty());
  EXPECT_EQ(log.Codes(WM_COMMAND, 62), std::vector<WORD>{STN_CLICKED});
  EXPECT_EQ(TextW(loud), u"text");
}

// Every standard control notifies the window given as its parent at
// creation, also after SetParent moved it under another window.
TEST_F(ButtonTest, StandardControlsNotifyTheParentGivenAtCreation) {
  // Each case lists, in order, the codes one click at (5, 5) must produce, so a list box reports
  // its focus before its selection and a combo box its focus before dropping.
  struct Case {
    const char16_t* cls;
    DWORD style;
    std::vector<WORD> codes;  // what a click sends
  } cases[] = {
      {u"Button", BS_PUSHBUTTON, {BN_CLICKED}},
      {u"Static", SS_NOTIFY, {STN_CLICKED}},
      {u"ListBox", LBS_NOTIFY, {LBN_SETFOCUS, LBN_SELCHANGE}},
      {u"Edit", ES_AUTOHSCROLL, {EN_SETFOCUS}},
      {u"ComboBox", CBS_DROPDOWNLIST, {CBN_SETFOCUS, CBN_DROPDOWN}},
  };
  // A window that keeps what it is told to itself (the host class records).
  HWND other = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 300, 300, 200, 100, host, nullptr,
                               nullptr, nullptr);
  int id = 60;
  for (const Case& c : cases) {
    // The class name is widened char by char into std::string only for the trace text; every name
    // listed is ASCII.
    SCOPED_TRACE(testing::Message() << std::string(c.cls, c.cls + std::char_traits<char16_t>::length(c.cls)));
    HWND w = Child(c.cls, u"text", c.style, 10, 10, 120, 60, id);
    // Both add messages go to every class so the list box and the combo box each hold one item a
    // click can select.
    SendMessageW(w, LB_ADDSTRING, 0, LPARAM(u"item"));
    SendMessageW(w, CB_ADDSTRING, 0, LPARAM(u"item"));
    // The control now sits under other, yet the click's WM_COMMAND is still expected at host.
    SetParent(w, other);
    // The combo box is sized 24 high, the other classes 60.
    MoveWindow(w, 10, 10, 120, c.cls == std::u16string_view(u"ComboBox") ? 24 : 60, TRUE);
    Pump();
    log.notes.clear();
    Click(w, 5, 5);
    EXPECT_EQ(log.Codes(WM_COMMAND, WORD(id)), c.codes) << "heard by the host";
    // Closes a list the combo box's click dropped before the control is destroyed; the other
    // classes receive it too.
    SendMessageW(w, CB_SHOWDROPDOWN, FALSE, 0);
    DestroyWindow(w);
    // Incremented after use, so the five classes get IDs 60 to 64.
    ++id;
  }
  DestroyWindow(other);
}

}  // namespace
}  // namespace ctltest
