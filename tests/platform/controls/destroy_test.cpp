// Parents that destroy a control from inside one of its notifications: the
// control's procedure is still on the stack and finishes its message on the
// way out. Run under the address sanitizer this shows any read of the freed
// state of the control.
#include "ctltest.h"
#include "platform/controls/commctrl.h"

namespace ctltest {
namespace {

class DestroyTest;
using Step = void (*)(DestroyTest&, HWND);

struct DestroyCase {
  const char* name;
  const char16_t* cls;
  DWORD style;
  UINT msg;    // WM_COMMAND, WM_NOTIFY or WM_HSCROLL as the parent sees it
  UINT code;   // the notification code (the request of WM_HSCROLL)
  Step prepare;  // runs before the parent is armed
  Step act;      // what the user does
};

class DestroyTest : public ControlsTest, public ::testing::WithParamInterface<DestroyCase> {
 public:
  using ControlsTest::Click;
  using ControlsTest::Down;
  using ControlsTest::MoveTo;
  using ControlsTest::Pump;
  using ControlsTest::Up;
  // The focus target sits at 300,300, away from every control the cases create at 10,10, so
  // clicking it always takes the focus from the control under test.
  HWND other = nullptr;  // something else to click, so the control loses the focus
  HWND control = nullptr;
  // Cleared by the handler before it destroys, so only the first matching notification destroys
  // the control.
  bool armed = false;
  // The test expects exactly 1. A second destroy would mean a matching notification arrived while
  // the control was being torn down with armed still set.
  int destroyedAt = 0;  // how many times the parent destroyed the control

  // Adds the same five strings in order, so index 1 is "bravo" and index 2 is "charlie". The
  // message is LB_ADDSTRING or CB_ADDSTRING, depending on the control.
  void Fill(HWND c, UINT msg) {
    for (auto s : {u"alpha", u"bravo", u"charlie", u"delta", u"echo"}) SendMessageW(c, msg, 0, LPARAM(s));
  }
  // Injects a click with button 1, not the button 0 that Down and Up use, at the screen point of
  // client point (x, y), then dispatches it.
  void RightClick(HWND hwnd, int x, int y) {
    support::InjectClick(support::ScreenPoint(hwnd, x, y), 1);
    Pump();
  }
  void Focus(HWND hwnd) {
    SetFocus(hwnd);
    Pump();
  }
  void Press(UINT vk) {
    Key(vk);
    Pump();
  }
  // Invalidating with erase and then calling UpdateWindow paints the control at once. Custom-draw
  // notifications come from that painting.
  void Repaint(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    Pump();
  }
  // cbSize must be set before GetComboBoxInfo fills the rest. The result gives the drop button's
  // rectangle and the list window.
  COMBOBOXINFO ComboInfo(HWND c) {
    COMBOBOXINFO info;
    info.cbSize = sizeof(info);
    GetComboBoxInfo(c, &info);
    return info;
  }
  void OpenCombo(HWND c) {
    COMBOBOXINFO info = ComboInfo(c);
    // Clicks 3 pixels inside the top-left corner of the drop button, which opens the list.
    Click(c, info.rcButton.left + 3, info.rcButton.top + 3);
  }
  RECT TreeItemRect(HWND t, int index) {
    auto item = HTREEITEM(SendMessageW(t, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    // Steps only through root-level siblings, so index counts root items and skips their collapsed
    // children.
    for (int i = 0; i < index && item; ++i) item = HTREEITEM(SendMessageW(t, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(item)));
    RECT rc{};
    std::memcpy(&rc, &item, sizeof(item));  // the item goes in, its rectangle comes out
    // TRUE asks for the rectangle of the item's text only.
    SendMessageW(t, TVM_GETITEMRECT, TRUE, LPARAM(&rc));
    return rc;
  }
  void ClickTreeItem(HWND t, int index) {
    RECT rc = TreeItemRect(t, index);
    // Clicks 3 pixels into the text, at its vertical middle, so the click hits the label rather
    // than the button or the lines.
    Click(t, rc.left + 3, (rc.top + rc.bottom) / 2);
  }
  RECT Thumb(HWND tb) {
    RECT rc{};
    SendMessageW(tb, TBM_GETTHUMBRECT, 0, LPARAM(&rc));
    return rc;
  }
  RECT TabRect(HWND tab, int i) {
    RECT rc{};
    SendMessageW(tab, TCM_GETITEMRECT, WPARAM(i), LPARAM(&rc));
    return rc;
  }

 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // Id 99 keeps it apart from the control's id 21, so its own notifications never match a case.
    other = Child(u"Button", u"other", BS_PUSHBUTTON | WS_TABSTOP, 300, 300, 80, 24, 99);
    // Runs before HostProc logs anything. It returns true only for the one notification named by
    // the current case: the control's handle must match, along with the code. For WM_COMMAND the
    // code is HIWORD(wParam), for WM_HSCROLL it is LOWORD(wParam), and for WM_NOTIFY it is
    // NMHDR::code.
    log.handler = [this](HWND, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
      const DestroyCase& c = GetParam();
      if (!armed || !control || m != c.msg) return false;
      bool hit = false;
      if (m == WM_COMMAND) hit = HWND(l) == control && HIWORD(w) == c.code;
      if (m == WM_HSCROLL) hit = HWND(l) == control && LOWORD(w) == c.code;
      if (m == WM_NOTIFY) {
        auto* h = reinterpret_cast<NMHDR*>(l);
        hit = h->hwndFrom == control && h->code == c.code;
      }
      if (!hit) return false;
      // Disarming before DestroyWindow matters because destruction sends further notifications,
      // such as kill-focus. Without it, a kill-focus case would destroy the control again from
      // inside its own destruction.
      armed = false;
      ++destroyedAt;
      DestroyWindow(control);
      *r = 0;
      return true;
    };
  }
};

void Nothing(DestroyTest&, HWND) {}

// List box.
void ListClick(DestroyTest& t, HWND l) { t.Click(l, 20, 16 + 8); }
// Two clicks on the same point of row 0, with the fixture's manual clock never advanced, so the
// second click counts as a double click.
void ListDoubleClick(DestroyTest& t, HWND l) {
  t.Click(l, 20, 8);
  t.Click(l, 20, 8);
}
void EditClick(DestroyTest& t, HWND e) { t.Click(e, 20, 8); }
void ClickOther(DestroyTest& t, HWND) { t.Click(t.other, 10, 10); }
void FocusIt(DestroyTest& t, HWND c) { t.Focus(c); }
void PressDown(DestroyTest& t, HWND) { t.Press(VK_DOWN); }
void PressRight(DestroyTest& t, HWND) { t.Press(VK_RIGHT); }
void PressEnd(DestroyTest& t, HWND) { t.Press(VK_END); }
// In a list box, "c" jumps to "charlie". In an edit or a drop-down combo, it inserts text.
void TypeC(DestroyTest& t, HWND) {
  win::InjectText(u"c");
  t.Pump();
}
void SetText(DestroyTest& t, HWND c) {
  SetWindowTextW(c, u"new text");
  t.Pump();
}
// The limit of 5 equals the length of the initial text "hello". The typed "c" in the act step
// therefore overflows and raises EN_MAXTEXT.
void FocusFullEdit(DestroyTest& t, HWND e) {
  SendMessageW(e, EM_SETLIMITTEXT, 5, 0);
  t.Focus(e);
}
void PressDelete(DestroyTest& t, HWND) { t.Press(VK_DELETE); }

// Combo box.
void ClickCombo(DestroyTest& t, HWND c) { t.OpenCombo(c); }
// y = 16 * 2 + 8 = 40 is the middle of list row 2, "charlie". Moving there before the press lets
// the list track the hover before the button goes down and up.
void ChooseInList(DestroyTest& t, HWND c) {
  t.OpenCombo(c);
  HWND list = t.ComboInfo(c).hwndList;
  POINT p = support::ScreenPoint(list, 20, 16 * 2 + 8);
  t.MoveTo(p);
  t.Down(p);
  t.Up(p);
  t.Pump();
}
// Escape closes the open list without a choice. That yields both the cancel notification and the
// close-up.
void CancelList(DestroyTest& t, HWND c) {
  t.OpenCombo(c);
  t.Press(VK_ESCAPE);
}
// A CBS_SIMPLE combo shows its list all the time, so its list window is clicked directly. The
// first click on row 0 also changes the selection, which lets ComboSimpleSelChange reuse this
// step.
void ComboSimpleDoubleClick(DestroyTest& t, HWND c) {
  HWND list = t.ComboInfo(c).hwndList;
  t.Click(list, 20, 8);
  t.Click(list, 20, 8);
}

// Tree view.
void FillTree(DestroyTest& t, HWND tv) {
  // The same insert struct is reused. Each root item gets one "child" under it, and the children
  // stay collapsed.
  TVINSERTSTRUCTW ins{};
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT;
  for (const char16_t* s : {u"alpha", u"bravo", u"charlie"}) {
    ins.item.pszText = const_cast<LPWSTR>(s);
    auto it = HTREEITEM(SendMessageW(tv, TVM_INSERTITEMW, 0, LPARAM(&ins)));
    TVINSERTSTRUCTW child = ins;
    child.hParent = it;
    child.item.pszText = const_cast<LPWSTR>(u"child");
    SendMessageW(tv, TVM_INSERTITEMW, 0, LPARAM(&child));
  }
  t.Pump();
}
void FillFocusTree(DestroyTest& t, HWND tv) {
  FillTree(t, tv);
  t.Focus(tv);
}
// Puts the caret on the first root item, which has a child, so the VK_RIGHT act expands it.
void FillFocusSelectTree(DestroyTest& t, HWND tv) {
  FillFocusTree(t, tv);
  SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, SendMessageW(tv, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  t.Pump();
}
// Index 1 is "bravo", the second root item. A click on it moves the selection, which makes the
// tree send its selection notifications.
void ClickSecondItem(DestroyTest& t, HWND tv) { t.ClickTreeItem(tv, 1); }
void DoubleClickSecondItem(DestroyTest& t, HWND tv) {
  t.ClickTreeItem(tv, 1);
  t.ClickTreeItem(tv, 1);
}
void RightClickSecondItem(DestroyTest& t, HWND tv) {
  RECT rc = t.TreeItemRect(tv, 1);
  t.RightClick(tv, rc.left + 3, (rc.top + rc.bottom) / 2);
}
void PressReturn(DestroyTest& t, HWND) { t.Press(VK_RETURN); }
void RepaintIt(DestroyTest& t, HWND c) { t.Repaint(c); }

// Track bar.
void RangeFocus(DestroyTest& t, HWND tb) {
  // Sets a range of 0 to 10 and redraws, so the thumb and the channel beside it have defined
  // places.
  SendMessageW(tb, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
  t.Focus(tb);
}
void ClickChannelRight(DestroyTest& t, HWND tb) {
  RECT th = t.Thumb(tb);
  // 40 pixels right of the thumb lands in the channel, which pages the position up and reports
  // TB_PAGEDOWN.
  t.Click(tb, th.right + 40, (th.top + th.bottom) / 2);
}
// Presses at the thumb's centre and drags 60 pixels right, pumping between steps. The move reports
// TB_THUMBTRACK, and the release reports TB_THUMBPOSITION and TB_ENDTRACK.
void DragThumb(DestroyTest& t, HWND tb) {
  RECT th = t.Thumb(tb);
  POINT a = support::ScreenPoint(tb, (th.left + th.right) / 2, (th.top + th.bottom) / 2);
  t.Down(a);
  t.Pump();
  t.MoveTo(POINT{a.x + 60, a.y});
  t.Pump();
  t.Up(POINT{a.x + 60, a.y});
  t.Pump();
}

// Tab control.
void AddTabs(DestroyTest& t, HWND tab) {
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  for (const char16_t* s : {u"one", u"two", u"three"}) {
    item.pszText = const_cast<LPWSTR>(s);
    // Index 99 is past the count, so each tab is appended. That gives the order one, two, three,
    // and tab 1 is "two".
    SendMessageW(tab, TCM_INSERTITEMW, 99, LPARAM(&item));
  }
  t.Pump();
}
void AddTabsFocus(DestroyTest& t, HWND tab) {
  AddTabs(t, tab);
  t.Focus(tab);
}
void ClickSecondTab(DestroyTest& t, HWND tab) {
  RECT rc = t.TabRect(tab, 1);
  t.Click(tab, rc.left + 5, (rc.top + rc.bottom) / 2);
}
void RightClickSecondTab(DestroyTest& t, HWND tab) {
  RECT rc = t.TabRect(tab, 1);
  t.RightClick(tab, rc.left + 5, (rc.top + rc.bottom) / 2);
}

void FillList(DestroyTest& t, HWND l) { t.Fill(l, LB_ADDSTRING); }
void FillFocusList(DestroyTest& t, HWND l) {
  FillList(t, l);
  t.Focus(l);
}
void FillCombo(DestroyTest& t, HWND c) { t.Fill(c, CB_ADDSTRING); }
void FillFocusCombo(DestroyTest& t, HWND c) {
  FillCombo(t, c);
  t.Focus(c);
}

// LBS_NOINTEGRALHEIGHT keeps the list at the exact 16 * 5 pixels set in the test, so the row
// arithmetic in the act steps holds.
constexpr DWORD kList = LBS_NOTIFY | WS_VSCROLL | LBS_NOINTEGRALHEIGHT;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_TABSTOP;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kDropDown = CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kTree = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_TABSTOP;
constexpr DWORD kTrack = TBS_HORZ | WS_TABSTOP;

// Each row names the control class and style, the notification whose handler destroys it, a
// prepare step and a user action. Prepare runs while disarmed, so its own notifications, such as
// set-focus from focusing the control, never trigger the destroy.
const DestroyCase kCases[] = {
    {"ListSetFocus", u"ListBox", kList, WM_COMMAND, LBN_SETFOCUS, FillList, ListClick},
    {"ListSelChangeByClick", u"ListBox", kList, WM_COMMAND, LBN_SELCHANGE, FillList, ListClick},
    {"ListDoubleClick", u"ListBox", kList, WM_COMMAND, LBN_DBLCLK, FillList, ListDoubleClick},
    {"ListKillFocus", u"ListBox", kList, WM_COMMAND, LBN_KILLFOCUS, FillFocusList, ClickOther},
    {"ListSelChangeByKey", u"ListBox", kList, WM_COMMAND, LBN_SELCHANGE, FillFocusList, PressEnd},
    {"ListSelChangeByLetter", u"ListBox", kList, WM_COMMAND, LBN_SELCHANGE, FillFocusList, TypeC},
    {"ListSelChangeExtendedByKey", u"ListBox", kList | LBS_EXTENDEDSEL, WM_COMMAND, LBN_SELCHANGE, FillFocusList,
     PressDown},

    {"EditSetFocus", u"Edit", kEdit, WM_COMMAND, EN_SETFOCUS, Nothing, EditClick},
    {"EditKillFocus", u"Edit", kEdit, WM_COMMAND, EN_KILLFOCUS, FocusIt, ClickOther},
    {"EditUpdateByTyping", u"Edit", kEdit, WM_COMMAND, EN_UPDATE, FocusIt, TypeC},
    {"EditChangeByTyping", u"Edit", kEdit, WM_COMMAND, EN_CHANGE, FocusIt, TypeC},
    {"EditChangeByDelete", u"Edit", kEdit, WM_COMMAND, EN_CHANGE, FocusIt, PressDelete},
    {"EditChangeBySetText", u"Edit", kEdit, WM_COMMAND, EN_CHANGE, Nothing, SetText},
    {"EditMaxText", u"Edit", kEdit, WM_COMMAND, EN_MAXTEXT, FocusFullEdit, TypeC},
    {"MultiLineEditChangeByReturn", u"Edit", kEdit | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, WM_COMMAND, EN_CHANGE, FocusIt,
     PressReturn},

    {"ComboSetFocus", u"ComboBox", kDropList, WM_COMMAND, CBN_SETFOCUS, FillCombo, ClickCombo},
    {"ComboDropDown", u"ComboBox", kDropList, WM_COMMAND, CBN_DROPDOWN, FillCombo, ClickCombo},
    {"ComboSelEndOk", u"ComboBox", kDropList, WM_COMMAND, CBN_SELENDOK, FillCombo, ChooseInList},
    {"ComboCloseUp", u"ComboBox", kDropList, WM_COMMAND, CBN_CLOSEUP, FillCombo, ChooseInList},
    {"ComboSelChangeByList", u"ComboBox", kDropList, WM_COMMAND, CBN_SELCHANGE, FillCombo, ChooseInList},
    {"ComboSelEndCancel", u"ComboBox", kDropList, WM_COMMAND, CBN_SELENDCANCEL, FillCombo, CancelList},
    {"ComboCloseUpOnCancel", u"ComboBox", kDropList, WM_COMMAND, CBN_CLOSEUP, FillCombo, CancelList},
    {"ComboSelChangeByKey", u"ComboBox", kDropList, WM_COMMAND, CBN_SELCHANGE, FillFocusCombo, PressDown},
    {"ComboKillFocus", u"ComboBox", kDropList, WM_COMMAND, CBN_KILLFOCUS, FillFocusCombo, ClickOther},
    {"ComboEditUpdate", u"ComboBox", kDropDown, WM_COMMAND, CBN_EDITUPDATE, FillFocusCombo, TypeC},
    {"ComboEditChange", u"ComboBox", kDropDown, WM_COMMAND, CBN_EDITCHANGE, FillFocusCombo, TypeC},
    {"ComboEditKillFocus", u"ComboBox", kDropDown, WM_COMMAND, CBN_KILLFOCUS, FillFocusCombo, ClickOther},
    {"ComboSimpleDoubleClick", u"ComboBox", CBS_SIMPLE | WS_TABSTOP, WM_COMMAND, CBN_DBLCLK, FillCombo,
     ComboSimpleDoubleClick},
    {"ComboSimpleSelChange", u"ComboBox", CBS_SIMPLE | WS_TABSTOP, WM_COMMAND, CBN_SELCHANGE, FillCombo,
     ComboSimpleDoubleClick},

    {"TreeSetFocus", WC_TREEVIEWW, kTree, WM_NOTIFY, UINT(NM_SETFOCUS), FillTree, ClickSecondItem},
    {"TreeClick", WC_TREEVIEWW, kTree, WM_NOTIFY, UINT(NM_CLICK), FillFocusTree, ClickSecondItem},
    {"TreeSelChanging", WC_TREEVIEWW, kTree, WM_NOTIFY, UINT(TVN_SELCHANGINGW), FillFocusTree, ClickSecondItem},
    {"TreeSelChanged", WC_TREEVIEWW, kTree, WM_NOTIFY, UINT(TVN_SELCHANGEDW), FillFocusTree, ClickSecondItem},
    {"TreeDoubleClick", WC_TREEVIEWW, kTree, WM_NOTIFY, UINT(NM_DBLCLK), FillFocusTree, DoubleClickSecondItem},
    {"TreeRightClick", WC_TREEVIEWW, kTree, WM_NOTIFY, UINT(NM_RCLICK), FillFocusTree, RightClickSecondItem},
    {"TreeKillFocus", WC_TREEVIEWW, kTree, WM_NOTIFY, UINT(NM_KILLFOCUS), FillFocusTree, ClickOther},
    {"TreeKeyDown", WC_TREEVIEWW, kTree, WM_NOTIFY, UINT(TVN_KEYDOWN), FillFocusTree, PressDown},
    {"TreeSelChangedByKey", WC_TREEVIEWW, kTree, WM_NOTIFY, UINT(TVN_SELCHANGEDW), FillFocusTree, PressDown},
    {"TreeExpanding", WC_TREEVIEWW, kTree, WM_NOTIFY, UINT(TVN_ITEMEXPANDINGW), FillFocusSelectTree, PressRight},
    {"TreeExpanded", WC_TREEVIEWW, kTree, WM_NOTIFY, UINT(TVN_ITEMEXPANDEDW), FillFocusSelectTree, PressRight},
    {"TreeReturn", WC_TREEVIEWW, kTree, WM_NOTIFY, UINT(NM_RETURN), FillFocusTree, PressReturn},
    {"TreeCustomDraw", WC_TREEVIEWW, kTree, WM_NOTIFY, UINT(NM_CUSTOMDRAW), FillTree, RepaintIt},

    {"TrackLineDown", TRACKBAR_CLASSW, kTrack, WM_HSCROLL, TB_LINEDOWN, RangeFocus, PressRight},
    {"TrackEndTrackAfterKey", TRACKBAR_CLASSW, kTrack, WM_HSCROLL, TB_ENDTRACK, RangeFocus, PressRight},
    {"TrackPageDown", TRACKBAR_CLASSW, kTrack, WM_HSCROLL, TB_PAGEDOWN, RangeFocus, ClickChannelRight},
    {"TrackThumbTrack", TRACKBAR_CLASSW, kTrack, WM_HSCROLL, TB_THUMBTRACK, RangeFocus, DragThumb},
    {"TrackThumbPosition", TRACKBAR_CLASSW, kTrack, WM_HSCROLL, TB_THUMBPOSITION, RangeFocus, DragThumb},
    {"TrackEndTrackAfterDrag", TRACKBAR_CLASSW, kTrack, WM_HSCROLL, TB_ENDTRACK, RangeFocus, DragThumb},
    {"TrackCustomDraw", TRACKBAR_CLASSW, kTrack, WM_NOTIFY, UINT(NM_CUSTOMDRAW), RangeFocus, RepaintIt},

    {"TabSelChanging", WC_TABCONTROLW, WS_TABSTOP, WM_NOTIFY, UINT(TCN_SELCHANGING), AddTabs, ClickSecondTab},
    {"TabSelChange", WC_TABCONTROLW, WS_TABSTOP, WM_NOTIFY, UINT(TCN_SELCHANGE), AddTabs, ClickSecondTab},
    {"TabClick", WC_TABCONTROLW, WS_TABSTOP, WM_NOTIFY, UINT(NM_CLICK), AddTabs, ClickSecondTab},
    {"TabRightClick", WC_TABCONTROLW, WS_TABSTOP, WM_NOTIFY, UINT(NM_RCLICK), AddTabs, RightClickSecondTab},
    {"TabKeyDown", WC_TABCONTROLW, WS_TABSTOP, WM_NOTIFY, UINT(TCN_KEYDOWN), AddTabsFocus, PressRight},
    {"TabSelChangeByKey", WC_TABCONTROLW, WS_TABSTOP, WM_NOTIFY, UINT(TCN_SELCHANGE), AddTabsFocus, PressRight},
};

TEST_P(DestroyTest, TheControlFinishesItsMessageAndIsGone) {
  const DestroyCase& c = GetParam();
  // Heights per class: a list box gets 80 pixels for five 16-pixel rows, an edit 24, a tab control
  // 100 and a track bar 30. Combo boxes and tree views get 150, enough for a shown list or three
  // items.
  int h = c.cls == std::u16string_view(u"ListBox") ? 16 * 5 : c.cls == std::u16string_view(u"Edit") ? 24 : 150;
  if (c.cls == std::u16string_view(WC_TABCONTROLW)) h = 100;
  if (c.cls == std::u16string_view(TRACKBAR_CLASSW)) h = 30;
  control = Child(c.cls, u"hello", c.style, 10, 10, 220, h, 21);
  ASSERT_NE(control, nullptr);
  Pump();
  // Prepare gets the control while armed is still false.
  c.prepare(*this, control);
  ASSERT_TRUE(IsWindow(control)) << "destroyed before the parent was armed";
  armed = true;
  c.act(*this, control);
  Pump();
  // The count stays 0 if the act never produced the notification, and reaches 2 if destruction
  // itself re-triggered the handler.
  EXPECT_EQ(destroyedAt, 1) << "the notification never came";
  EXPECT_FALSE(IsWindow(control));
  // The window system goes on: the parent still takes input.
  Click(other, 10, 10);
  // A click on the other button moving the focus there shows that input still reaches the host's
  // children after the destroy.
  EXPECT_EQ(GetFocus(), other);
}

// Each case is named after its name field, so a failure reports which notification it came from.
INSTANTIATE_TEST_SUITE_P(FromEachNotification, DestroyTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DestroyCase>& info) { return info.param.name; });

// A tree view being destroyed tells its parent of every item, children
// before their parent.
TEST_F(ControlsTest, ADestroyedTreeTellsOfEveryItemChildrenFirst) {
  HWND tv = Child(WC_TREEVIEWW, u"", WS_TABSTOP, 10, 10, 200, 150, 21);
  TVINSERTSTRUCTW ins{};
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM;
  // Reuses one insert struct. Each call sets the parent and lParam id and returns the new handle,
  // so the ids form the tree 1(11(111), 12), 2.
  auto add = [&](HTREEITEM parent, LPARAM id) {
    ins.hParent = parent;
    ins.item.pszText = const_cast<LPWSTR>(u"item");
    ins.item.lParam = id;
    return HTREEITEM(SendMessageW(tv, TVM_INSERTITEMW, 0, LPARAM(&ins)));
  };
  HTREEITEM one = add(TVI_ROOT, 1);
  HTREEITEM child = add(one, 11);
  add(child, 111);
  add(one, 12);
  add(TVI_ROOT, 2);
  std::vector<LPARAM> deleted;
  // Records the lParam of each deleted item, in order, while DestroyWindow runs synchronously
  // below.
  log.handler = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    auto* h = reinterpret_cast<NMHDR*>(l);
    if (m == WM_NOTIFY && h->code == UINT(TVN_DELETEITEMW))
      deleted.push_back(reinterpret_cast<NMTREEVIEWW*>(l)->itemOld.lParam);
    return false;
  };
  DestroyWindow(tv);
  // The handler captures the local vector, so it is cleared before the test body returns.
  log.handler = nullptr;
  // Children come before their parent and siblings go in order: 111 before 11, then 11 and 12
  // before 1, and root 2 last.
  EXPECT_EQ(deleted, (std::vector<LPARAM>{111, 11, 12, 1, 2}));
}

}  // namespace
}  // namespace ctltest
