// Combo boxes: the drop-down list opened and chosen with the mouse and keys.
#include "ctltest.h"

namespace ctltest {
namespace {

class ComboBoxTest : public ControlsTest {
 protected:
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
  EXPECT_LT(wr.bottom - wr.top, 40) << "the window is as tall as the selection field";

  Click(c, info.rcButton.left + 3, info.rcButton.top + 3);
  EXPECT_TRUE(IsWindowVisible(info.hwndList));
  EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  EXPECT_EQ(log.Codes(WM_COMMAND, 21), (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN}));
  COMBOBOXINFO open;
  GetComboBoxInfo(c, &open);
  EXPECT_EQ(open.stateButton, STATE_SYSTEM_PRESSED);
  RECT lr;
  GetWindowRect(info.hwndList, &lr);
  EXPECT_EQ(lr.top, wr.bottom) << "the list opens below the combo box";

  log.notes.clear();
  // The third item (blue), 16 pixels per item in the test font.
  POINT p = ScreenOf(info.hwndList, 20, 16 * 2 + 8);
  MoveTo(p);
  Down(p);
  Up(p);
  Pump();
  EXPECT_FALSE(IsWindowVisible(info.hwndList));
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(TextW(c), u"blue");
  EXPECT_EQ(log.Codes(WM_COMMAND, 21), (std::vector<WORD>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
}

TEST_F(ComboBoxTest, ClickOutsideTheOpenListCancels) {
  HWND c = Combo(CBS_DROPDOWNLIST);
  SendMessageW(c, CB_SETCURSEL, 1, 0);
  SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
  COMBOBOXINFO info;
  GetComboBoxInfo(c, &info);
  ASSERT_TRUE(IsWindowVisible(info.hwndList));
  log.notes.clear();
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
  Key(VK_DOWN);
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(log.Codes(WM_COMMAND, 21), (std::vector<WORD>{CBN_SELCHANGE, CBN_SELCHANGE}));
  Key(VK_F4);
  Pump();
  EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  Key(VK_DOWN);
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 2);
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
  Click(c, 4, 4);
  EXPECT_EQ(GetFocus(), info.hwndItem);
  win::InjectText(u"紫");
  Pump();
  EXPECT_EQ(TextW(c), u"紫");
  EXPECT_EQ(log.Codes(WM_COMMAND, 21), (std::vector<WORD>{CBN_SETFOCUS, CBN_EDITUPDATE, CBN_EDITCHANGE}));
  SendMessageW(c, CB_SETCURSEL, 3, 0);
  EXPECT_EQ(TextW(info.hwndItem), u"black");
  EXPECT_EQ(SendMessageW(c, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"GREEN")), 1);
  char a[16] = {};
  EXPECT_EQ(SendMessageA(c, CB_GETLBTEXT, 0, LPARAM(a)), 2);
  EXPECT_STREQ(a, "\xBA\xEC");
  EXPECT_EQ(SendMessageA(c, CB_GETLBTEXTLEN, 0, 0), 2);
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
  Click(info.hwndList, 10, 16 + 8);
  EXPECT_EQ(TextW(c), u"two");
  EXPECT_EQ(log.Codes(WM_COMMAND, 22).back(), CBN_SELCHANGE);
}

}  // namespace
}  // namespace ctltest
