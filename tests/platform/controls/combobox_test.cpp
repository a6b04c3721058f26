// Combo boxes: the drop-down list opened and chosen with the mouse and keys.
#include "ctltest.h"

namespace ctltest {
namespace {

class ComboBoxTest : public ControlsTest {
 protected:
  // Requests 200 pixels of height so drop-down kinds have room for a list, and adds the four items
  // without CBS_SORT, so they keep this order and index 2 is blue; the Pump and the log clear
  // leave each test seeing only what it causes.
  HWND Combo(DWORD style, int id = 21) {
    HWND c = Child(u"ComboBox", u"", style | WS_TABSTOP | WS_VSCROLL, 10, 10, 160, 200, id);
    for (auto s : {u"红", u"green", u"blue", u"black"}) SendMessageW(c, CB_ADDSTRING, 0, LPARAM(s));
    Pump();
    log.notes.clear();
    return c;
  }
};

TEST_F(ComboBoxTest, DropDownListOpensOnClickAndChoosesWithTheMouse) {
  HWND c = Combo(CBS_DROPDOWNLIST);
  COMBOBOXINFO info;
  ASSERT_TRUE(GetComboBoxInfo(c, &info));
  EXPECT_EQ(info.hwndCombo, c);
  EXPECT_EQ(info.hwndItem, c) << "a drop-down list has no edit";
  ASSERT_NE(info.hwndList, nullptr);
  char16_t cls[32] = {};
  GetClassNameW(info.hwndList, cls, 32);
  EXPECT_EQ(std::u16string(cls), u"ComboLBox");
  EXPECT_FALSE(IsWindowVisible(info.hwndList));
  RECT wr;
  GetWindowRect(c, &wr);
  // Though 200 was requested at creation, the window must be only as tall as its field.
  EXPECT_LT(wr.bottom - wr.top, 40) << "the window is as tall as the selection field";

  // rcButton is in the combo box's client coordinates, so adding 3 lands just inside the drop
  // button's corner.
  Click(c, info.rcButton.left + 3, info.rcButton.top + 3);
  EXPECT_TRUE(IsWindowVisible(info.hwndList));
  EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  EXPECT_EQ(log.Codes(WM_COMMAND, 21), (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN}));
  COMBOBOXINFO open;
  GetComboBoxInfo(c, &open);
  EXPECT_EQ(open.stateButton, STATE_SYSTEM_PRESSED);
  RECT lr;
  GetWindowRect(info.hwndList, &lr);
  // wr still holds the closed combo box's rectangle, so its bottom is where the list must begin.
  EXPECT_EQ(lr.top, wr.bottom) << "the list opens below the combo box";

  log.notes.clear();
  // The third item (blue), 16 pixels per item in the test font.
  POINT p = support::ScreenPoint(info.hwndList, 20, 16 * 2 + 8);
  MoveTo(p);
  Down(p);
  Up(p);
  Pump();
  EXPECT_FALSE(IsWindowVisible(info.hwndList));
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(TextW(c), u"blue");
  // A mouse choice ends with CBN_SELCHANGE after the close-up, unlike arrow keys in the closed
  // field, which send only CBN_SELCHANGE.
  EXPECT_EQ(log.Codes(WM_COMMAND, 21), (std::vector<WORD>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
}

TEST_F(ComboBoxTest, ClickOutsideTheOpenListCancels) {
  HWND c = Combo(CBS_DROPDOWNLIST);
  SendMessageW(c, CB_SETCURSEL, 1, 0);
  // Opened by message, not by a click, so the log holds no focus or drop-down codes from opening.
  SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
  COMBOBOXINFO info;
  GetComboBoxInfo(c, &info);
  ASSERT_TRUE(IsWindowVisible(info.hwndList));
  log.notes.clear();
  // (400, 300) in host's client area lies outside both the combo box and its list.
  Click(host, 400, 300);
  EXPECT_FALSE(IsWindowVisible(info.hwndList));
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(log.Codes(WM_COMMAND, 21), (std::vector<WORD>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

TEST_F(ComboBoxTest, KeyboardSelectsAndOpens) {
  HWND c = Combo(CBS_DROPDOWNLIST);
  SetFocus(c);
  Pump();
  log.notes.clear();
  // With no selection yet, the first Down selects index 0 and the second index 1, each sending
  // CBN_SELCHANGE.
  Key(VK_DOWN);
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(log.Codes(WM_COMMAND, 21), (std::vector<WORD>{CBN_SELCHANGE, CBN_SELCHANGE}));
  Key(VK_F4);
  Pump();
  EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  // In the open list Down moves to index 2 and Return commits it and closes the list.
  Key(VK_DOWN);
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 2);
  // Among the four items only green starts with g, so typing it selects green.
  win::InjectText(u"g");
  Pump();
  EXPECT_EQ(TextW(c), u"green");
}

TEST_F(ComboBoxTest, DropDownHasAnEditChildWhoseChangesNotify) {
  HWND c = Combo(CBS_DROPDOWN);
  COMBOBOXINFO info;
  GetComboBoxInfo(c, &info);
  ASSERT_NE(info.hwndItem, c);
  char16_t cls[32] = {};
  GetClassNameW(info.hwndItem, cls, 32);
  EXPECT_EQ(std::u16string(cls), u"Edit");
  // (4, 4) lies in the field, where the edit child takes the click and the focus.
  Click(c, 4, 4);
  EXPECT_EQ(GetFocus(), info.hwndItem);
  win::InjectText(u"紫");
  Pump();
  EXPECT_EQ(TextW(c), u"紫");
  EXPECT_EQ(log.Codes(WM_COMMAND, 21), (std::vector<WORD>{CBN_SETFOCUS, CBN_EDITUPDATE, CBN_EDITCHANGE}));
  // Setting the selection copies item 3's text into the edit.
  SendMessageW(c, CB_SETCURSEL, 3, 0);
  EXPECT_EQ(TextW(info.hwndItem), u"black");
  // CB_FINDSTRINGEXACT ignores case, and a start index of -1 searches the whole list, so GREEN
  // finds index 1.
  EXPECT_EQ(SendMessageW(c, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"GREEN")), 1);
  char a[16] = {};
  // Through the A side the result counts bytes, so item 0's single character reports 2.
  EXPECT_EQ(SendMessageA(c, CB_GETLBTEXT, 0, LPARAM(a)), 2);
  EXPECT_STREQ(a, "\xBA\xEC");
  EXPECT_EQ(SendMessageA(c, CB_GETLBTEXTLEN, 0, 0), 2);
  // The unsorted combo box appends the new item at index 4, and the W search finds it there, so
  // the A string was converted on its way in.
  EXPECT_EQ(SendMessageA(c, CB_ADDSTRING, 0, LPARAM("\xC2\xCC")), 4);  // 绿 from the A side
  EXPECT_EQ(SendMessageW(c, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"绿")), 4);
}

TEST_F(ComboBoxTest, SimpleComboShowsItsListAlways) {
  HWND c = Child(u"ComboBox", u"", CBS_SIMPLE, 10, 10, 160, 120, 22);
  for (auto s : {u"one", u"two"}) SendMessageW(c, CB_ADDSTRING, 0, LPARAM(s));
  COMBOBOXINFO info;
  GetComboBoxInfo(c, &info);
  EXPECT_TRUE(IsWindowVisible(info.hwndList));
  EXPECT_EQ(info.stateButton, STATE_SYSTEM_INVISIBLE);
  EXPECT_EQ(GetParent(info.hwndList), c);
  // Rows are 16 pixels high, so y 24 is the middle of row 1, two.
  Click(info.hwndList, 10, 16 + 8);
  EXPECT_EQ(TextW(c), u"two");
  // Only the last code is checked; the click may send others before CBN_SELCHANGE.
  EXPECT_EQ(log.Codes(WM_COMMAND, 22).back(), CBN_SELCHANGE);
}

// A drop-down that is cancelled, by Escape or by a click outside it, keeps
// the selection it had when it dropped, whatever row the mouse went over.
TEST_F(ComboBoxTest, CancelledDropDownKeepsTheSelectionItHadWhenItDropped) {
  struct Case {
    const char* what;
    DWORD kind;
    int hovered;     // row the mouse goes over while the list is open
    bool byEscape;   // else a click outside
  } cases[] = {
      {"list, Escape over another row", CBS_DROPDOWNLIST, 3, true},
      {"list, click outside after another row", CBS_DROPDOWNLIST, 0, false},
      {"drop-down, Escape over another row", CBS_DROPDOWN, 2, true},
      {"drop-down, click outside after another row", CBS_DROPDOWN, 3, false},
  };
  int id = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Post-incremented, so the combo boxes get IDs 40 to 43, and id - 1 names the current one when
    // its codes are read.
    HWND cb = Combo(c.kind, id++);
    SendMessageW(cb, CB_SETCURSEL, 1, 0);
    std::u16string before = TextW(cb);
    COMBOBOXINFO info;
    GetComboBoxInfo(cb, &info);
    Click(cb, info.rcButton.left + 3, info.rcButton.top + 3);
    ASSERT_TRUE(IsWindowVisible(info.hwndList));
    log.notes.clear();
    // The middle of a row lies at 16 * row + 8, so hovered row 3 is y 56.
    MoveTo(support::ScreenPoint(info.hwndList, 20, 16 * c.hovered + 8));
    Pump();
    // Hovering moves the list's own selection, so the cancel must undo it to bring the combo box
    // back to index 1.
    ASSERT_EQ(SendMessageW(info.hwndList, LB_GETCURSEL, 0, 0), c.hovered) << "the hovered row is lit";
    if (c.byEscape) {
      Key(VK_ESCAPE);
      Pump();
    } else {
      Click(host, 400, 300);
    }
    EXPECT_FALSE(IsWindowVisible(info.hwndList));
    EXPECT_EQ(SendMessageW(cb, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(TextW(cb), before);
    EXPECT_EQ(log.Codes(WM_COMMAND, WORD(id - 1)), (std::vector<WORD>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
    DestroyWindow(cb);
  }
}

// The parent hears CBN_SELCHANGE while the edit still shows the old text,
// and a selection set by the program is no edit change.
TEST_F(ComboBoxTest, SelectionChangeIsHeardBeforeTheEditShowsIt) {
  HWND cb = Combo(CBS_DROPDOWN, 50);
  COMBOBOXINFO info;
  GetComboBoxInfo(cb, &info);
  // The edit already shows the new text, yet the parent is told nothing.
  SendMessageW(cb, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(TextW(info.hwndItem), u"green");
  EXPECT_TRUE(log.Codes(WM_COMMAND, 50).empty()) << "CB_SETCURSEL notifies nothing";
  std::vector<std::u16string> seen;
  // Records the edit's text at each CBN_SELCHANGE and returns false so the handler never answers
  // the message.
  log.handler = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_COMMAND && LOWORD(w) == 50 && HIWORD(w) == CBN_SELCHANGE) seen.push_back(TextW(info.hwndItem));
    return false;
  };
  SetFocus(info.hwndItem);
  // From index 1, Down in the focused edit selects blue while green is still shown.
  Key(VK_DOWN);  // by key: blue
  Pump();
  Click(cb, info.rcButton.left + 3, info.rcButton.top + 3);
  POINT p = support::ScreenPoint(info.hwndList, 20, 16 * 3 + 8);  // by mouse: black
  MoveTo(p);
  Down(p);
  Up(p);
  Pump();
  log.handler = nullptr;
  // Each entry is the text before its change, so picking black by mouse records blue.
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"green", u"blue"}));
  EXPECT_EQ(TextW(info.hwndItem), u"black");
  std::vector<WORD> codes = log.Codes(WM_COMMAND, 50);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), WORD(CBN_EDITCHANGE)), 0) << "the edit was set, not typed in";
}

// A drop-down kind is as tall as its field: sizing it taller sets the
// height of the list; CB_SETITEMHEIGHT(-1) sets the field.
TEST_F(ComboBoxTest, TheFieldKeepsItsHeightAndSizingSetsTheList) {
  for (DWORD kind : {DWORD(CBS_DROPDOWN), DWORD(CBS_DROPDOWNLIST)}) {
    SCOPED_TRACE(kind);
    HWND cb = Combo(kind, 60);
    RECT wr;
    GetWindowRect(cb, &wr);
    int field = wr.bottom - wr.top;
    // 24 pixels: the test font's 16 plus 8 for the field's frame.
    EXPECT_EQ(field, 16 + 8) << "the font height and the frame of the field";
    // Index -1 asks for the field's height, 18, six less than the 24-pixel window.
    EXPECT_EQ(SendMessageW(cb, CB_GETITEMHEIGHT, WPARAM(-1), 0), 16 + 2);
    // The window stays field-high, and the 150 requested goes to the dropped rectangle.
    SetWindowPos(cb, nullptr, 0, 0, 160, 150, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(cb, &wr);
    EXPECT_EQ(wr.bottom - wr.top, field) << "the field keeps its height";
    RECT dropped{};
    SendMessageW(cb, CB_GETDROPPEDCONTROLRECT, 0, LPARAM(&dropped));
    EXPECT_EQ(dropped.bottom - dropped.top, 150) << "the list takes the rest";
    // MoveWindow must do the same as SetWindowPos, now with 100.
    MoveWindow(cb, 20, 20, 160, 100, TRUE);
    GetWindowRect(cb, &wr);
    EXPECT_EQ(wr.bottom - wr.top, field);
    SendMessageW(cb, CB_GETDROPPEDCONTROLRECT, 0, LPARAM(&dropped));
    EXPECT_EQ(dropped.bottom - dropped.top, 100);
    // The client height follows each new field height plus 6, e.g. 21 gives 27, and reading back
    // returns the value set.
    for (int h : {10, 21, 30}) {
      SCOPED_TRACE(h);
      EXPECT_NE(SendMessageW(cb, CB_SETITEMHEIGHT, WPARAM(-1), h), CB_ERR);
      RECT cr;
      GetClientRect(cb, &cr);
      EXPECT_EQ(cr.bottom, h + 6);
      EXPECT_EQ(SendMessageW(cb, CB_GETITEMHEIGHT, WPARAM(-1), 0), h);
    }
    DestroyWindow(cb);
  }
}

}  // namespace
}  // namespace ctltest
