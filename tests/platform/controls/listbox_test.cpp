// List boxes driven by clicks, keys and messages.
#include "ctltest.h"

namespace ctltest {
namespace {

class ListBoxTest : public ControlsTest {
 protected:
  // Test font: items are 16 pixels high.
  HWND List(DWORD style, int h = 16 * 5, int id = 11, int x = 10) {
    // LBS_NOINTEGRALHEIGHT is always added so the list keeps exactly the height asked rather than
    // one rounded to whole items; a height of 16 * n then shows exactly n items, which the
    // scrolling and hit-test numbers below rely on.
    HWND l = Child(u"ListBox", u"", style | LBS_NOINTEGRALHEIGHT, x, 10, 150, h, id);
    return l;
  }
  void Add(HWND l, std::initializer_list<const char16_t*> items) {
    for (auto s : items) SendMessageW(l, LB_ADDSTRING, 0, LPARAM(s));
  }
  std::u16string Item(HWND l, int i) {
    char16_t buf[128] = {};
    // LB_GETTEXT answers the length in characters, or LB_ERR, which is negative; that negative
    // case gives a marker string so a comparison fails visibly rather than building a string from
    // a bad length.
    LRESULT n = SendMessageW(l, LB_GETTEXT, WPARAM(i), LPARAM(buf));
    return n < 0 ? u"<err>" : std::u16string(buf, size_t(n));
  }
};

TEST_F(ListBoxTest, ClickKeyboardAndMessageSelection) {
  HWND l = List(LBS_NOTIFY | WS_TABSTOP);
  Add(l, {u"zero", u"one", u"two", u"three"});
  // Items are 16 pixels high, so y = 16 + 8 is the middle of the second item, index 1.
  Click(l, 20, 16 + 8);
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(GetFocus(), l);
  Key(VK_DOWN);
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 3);
  Key(VK_HOME);
  Pump();
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 0);
  // The click first gives the list focus (LBN_SETFOCUS), then the click and each of the three keys
  // change the selection once, giving four LBN_SELCHANGE.
  EXPECT_EQ(log.Codes(WM_COMMAND, 11),
            (std::vector<WORD>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}));
  log.notes.clear();
  EXPECT_EQ(SendMessageW(l, LB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 2);
  EXPECT_TRUE(log.notes.empty()) << "LB_SETCURSEL does not notify";
  // Index -1 clears the selection and is still answered with LB_ERR.
  EXPECT_EQ(SendMessageW(l, LB_SETCURSEL, WPARAM(-1), 0), LB_ERR);
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), LB_ERR);
  Click(l, 20, 8);
  Click(l, 20, 8);  // a second click at once is a double click
  // The first click moves the selection from 2 to 0 and notifies; the second, paired with it as a
  // double click, only adds LBN_DBLCLK because the selection does not change.
  EXPECT_EQ(log.Codes(WM_COMMAND, 11), (std::vector<WORD>{LBN_SELCHANGE, LBN_DBLCLK}));
}

TEST_F(ListBoxTest, SortedStringsDataAndSearches) {
  HWND l = List(LBS_SORT);
  Add(l, {u"pear", u"Apple", u"banana", u"apple pie", u"香蕉"});
  std::vector<std::u16string> got;
  for (int i = 0; i < SendMessageW(l, LB_GETCOUNT, 0, 0); ++i) got.push_back(Item(l, i));
  // The sort ignores case: "Apple" comes before "apple pie", and the ideograph item sorts last.
  EXPECT_EQ(got, (std::vector<std::u16string>{u"Apple", u"apple pie", u"banana", u"pear", u"香蕉"}));
  struct Find {
    UINT msg;
    const char16_t* key;
    int after;
    LRESULT result;
  };
  // After -1 a search starts at item 0. A search that starts after an index runs to the end and
  // wraps around, so exact "apple" after 0 comes back to item 0 itself. Matching ignores case, and
  // LB_FINDSTRING matches prefixes: "app" after 0 finds "apple pie" at 1, and "PEA" after 3 wraps
  // round to item 3.
  const Find finds[] = {
      {LB_FINDSTRINGEXACT, u"APPLE", -1, 0},   {LB_FINDSTRINGEXACT, u"apple", 0, 0},  // wraps around to itself
      {LB_FINDSTRINGEXACT, u"appl", -1, LB_ERR}, {LB_FINDSTRING, u"APP", -1, 0},
      {LB_FINDSTRING, u"app", 0, 1},           {LB_FINDSTRING, u"PEA", 3, 3},
      {LB_FINDSTRING, u"香", -1, 4},           {LB_FINDSTRING, u"kiwi", -1, LB_ERR},
  };
  for (const Find& f : finds) {
    // Only the key's first UTF-16 unit, narrowed to a char, goes into the trace.
    SCOPED_TRACE(std::string(f.key, f.key + 1));
    EXPECT_EQ(SendMessageW(l, f.msg, WPARAM(f.after), LPARAM(f.key)), f.result);
  }
  EXPECT_EQ(SendMessageW(l, LB_SETITEMDATA, 2, 0xBEEF), TRUE);
  EXPECT_EQ(SendMessageW(l, LB_GETITEMDATA, 2, 0), 0xBEEF);
  // Item 4 is two UTF-16 units long.
  EXPECT_EQ(SendMessageW(l, LB_GETTEXTLEN, 4, 0), 2);
  // Deleting answers the count that remains, and every later item moves up one, so "banana" with
  // its data is now at index 1.
  EXPECT_EQ(SendMessageW(l, LB_DELETESTRING, 0, 0), 4);
  EXPECT_EQ(SendMessageW(l, LB_GETITEMDATA, 1, 0), 0xBEEF) << "data moves with its item";
  EXPECT_EQ(SendMessageW(l, LB_GETTEXT, 9, LPARAM(nullptr)), LB_ERR);
  // The A side gets the text in the ANSI code page.
  char a[32] = {};
  // The A side answers a byte count in the ANSI code page, 4 here for text that is 2 characters on
  // the W side.
  EXPECT_EQ(SendMessageA(l, LB_GETTEXT, 3, LPARAM(a)), 4);
  EXPECT_STREQ(a, "\xCF\xE3\xBD\xB6");
}

TEST_F(ListBoxTest, ExtendedAndMultipleSelection) {
  HWND ext = List(LBS_EXTENDEDSEL | LBS_NOTIFY, 16 * 6, 12);
  Add(ext, {u"a", u"b", u"c", u"d", u"e"});
  // A plain click selects "a" and sets the anchor there; a Shift click then selects from the
  // anchor to "c"; a Ctrl click adds "e" and keeps the rest.
  Click(ext, 10, 8);           // a
  win::InjectKey(VK_SHIFT, true);
  Click(ext, 10, 16 * 2 + 8);  // shift: a..c
  win::InjectKey(VK_SHIFT, false);
  win::InjectKey(VK_CONTROL, true);
  Click(ext, 10, 16 * 4 + 8);  // ctrl: adds e
  win::InjectKey(VK_CONTROL, false);
  Pump();
  int sel[8] = {};
  // LB_GETSELITEMS fills at most 8 indices in ascending order and answers how many it wrote.
  LRESULT n = SendMessageW(ext, LB_GETSELITEMS, 8, LPARAM(sel));
  EXPECT_EQ(std::vector<int>(sel, sel + n), (std::vector<int>{0, 1, 2, 4}));
  EXPECT_EQ(SendMessageW(ext, LB_GETSELCOUNT, 0, 0), 4);

  // x = 200 keeps this list clear of the first one, which spans x 10 to 160.
  HWND multi = List(LBS_MULTIPLESEL, 16 * 6, 13, 200);
  Add(multi, {u"a", u"b", u"c"});
  Click(multi, 10, 8);
  Click(multi, 10, 16 + 8);
  // Three items end at y = 48, so y = 208 hits no item and the selection stays the same.
  Click(multi, 10, 8 + 200);  // below the items: nothing
  Pump();
  EXPECT_EQ(SendMessageW(multi, LB_GETSELCOUNT, 0, 0), 2);
  // Advancing the test clock keeps this click from pairing with the last one as a double click.
  clock.Advance(1000);  // not a double click
  Click(multi, 10, 8);  // toggles a off
  EXPECT_EQ(SendMessageW(multi, LB_GETSEL, 0, 0), 0);
  EXPECT_EQ(SendMessageW(multi, LB_GETSEL, 1, 0), 1);
  // A multiple-selection list refuses LB_SETCURSEL.
  EXPECT_EQ(SendMessageW(multi, LB_SETCURSEL, 1, 0), LB_ERR);
  // Index -1 selects every item.
  EXPECT_EQ(SendMessageW(multi, LB_SETSEL, TRUE, -1), 0);
  EXPECT_EQ(SendMessageW(multi, LB_GETSELCOUNT, 0, 0), 3);
}

TEST_F(ListBoxTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheParent) {
  // Item heights come out as 20 + 10 * itemID: 20, 30 and 40 pixels, so item 2 spans y 50 to 90.
  log.handler = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      mis->itemHeight = 20 + 10 * mis->itemID;
    }
    return false;
  };
  HWND l = List(LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, 200, 14);
  Add(l, {u"first", u"second", u"third"});
  SendMessageW(l, LB_SETITEMDATA, 1, 77);
  // A variable owner-drawn list asks the parent for a height once for each item added.
  ASSERT_EQ(log.measures.size(), 3u);
  EXPECT_EQ(log.measures[1].CtlType, ODT_LISTBOX);
  EXPECT_EQ(log.measures[1].CtlID, 14u);
  RECT r;
  SendMessageW(l, LB_GETITEMRECT, 2, LPARAM(&r));
  EXPECT_EQ(r.top, 20 + 30);
  EXPECT_EQ(r.bottom, 20 + 30 + 40);
  EXPECT_EQ(SendMessageW(l, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 55)), MAKELRESULT(2, 0));
  // y = 150 lies below the last item's bottom at 90, so the high word flags a point outside the
  // items.
  EXPECT_EQ(HIWORD(SendMessageW(l, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 150))), 1) << "below the items";
  SendMessageW(l, LB_SETCURSEL, 1, 0);
  log.draws.clear();
  InvalidateRect(l, nullptr, TRUE);
  UpdateWindow(l);
  // One WM_DRAWITEM for each of the three items. Item 1 carries the data 77 set above and the
  // selected state from LB_SETCURSEL, and its rectangle spans y 20 to 50.
  ASSERT_EQ(log.draws.size(), 3u);
  const DRAWITEMSTRUCT& d = log.draws[1];
  EXPECT_EQ(d.CtlType, ODT_LISTBOX);
  EXPECT_EQ(d.itemID, 1u);
  EXPECT_EQ(d.itemData, 77u);
  EXPECT_EQ(d.hwndItem, l);
  EXPECT_EQ(d.itemAction, ODA_DRAWENTIRE);
  EXPECT_TRUE(d.itemState & ODS_SELECTED);
  EXPECT_FALSE(log.draws[0].itemState & ODS_SELECTED);
  EXPECT_EQ(d.rcItem.top, 20);
  EXPECT_EQ(d.rcItem.bottom, 50);
  char16_t buf[16] = {};
  SendMessageW(l, LB_GETTEXT, 1, LPARAM(buf));
  EXPECT_EQ(std::u16string(buf), u"second") << "owner-drawn items with strings keep them";
}

TEST_F(ListBoxTest, NoDataListsKeepACountOnly) {
  HWND l = List(LBS_OWNERDRAWFIXED | LBS_NODATA, 16 * 4, 15);
  // A no-data list answers the new index but stores no string.
  EXPECT_EQ(SendMessageW(l, LB_ADDSTRING, 0, LPARAM(u"x")), 0) << "counted, nothing kept";
  EXPECT_EQ(SendMessageW(l, LB_SETCOUNT, 1000, 0), 0);
  EXPECT_EQ(SendMessageW(l, LB_GETCOUNT, 0, 0), 1000);
  log.draws.clear();
  // With item 500 on top, the first item drawn on the next update is 500.
  SendMessageW(l, LB_SETTOPINDEX, 500, 0);
  UpdateWindow(l);
  ASSERT_FALSE(log.draws.empty());
  EXPECT_EQ(log.draws.front().itemID, 500u);
}

TEST_F(ListBoxTest, TopIndexAndTheScrollBarFollowTheList) {
  HWND l = List(WS_VSCROLL | LBS_NOTIFY, 16 * 4, 16);
  Add(l, {u"1", u"2", u"3"});
  // Three items of 16 pixels fit in a height of 64, so the scroll bar stays hidden.
  EXPECT_FALSE(GetWindowLongPtrW(l, GWL_STYLE) & WS_VSCROLL) << "hidden while everything fits";
  Add(l, {u"4", u"5", u"6", u"7", u"8", u"9", u"10"});
  EXPECT_TRUE(GetWindowLongPtrW(l, GWL_STYLE) & WS_VSCROLL) << "shown once the items overflow";
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(l, SB_VERT, &si));
  // nMax is the last index, 9, and nPage is the 4 items that fit.
  EXPECT_EQ(si.nMax, 9);
  EXPECT_EQ(si.nPage, 4u);
  SendMessageW(l, LB_SETCURSEL, 8, 0);
  // Item 8 is scrolled in as the bottom row: top = 8 - 4 + 1 = 5.
  EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 5) << "the selection scrolled into view";
  si.fMask = SIF_POS;
  GetScrollInfo(l, SB_VERT, &si);
  EXPECT_EQ(si.nPos, 5);
  SendMessageW(l, LB_SETTOPINDEX, 0, 0);
  RECT r;
  SendMessageW(l, LB_GETITEMRECT, 8, LPARAM(&r));
  // Item rectangles are relative to the top index, so with top 0 item 8 lies at 16 * 8, below the
  // client area.
  EXPECT_EQ(r.top, 16 * 8);
  SendMessageW(l, WM_VSCROLL, SB_PAGEDOWN, 0);
  // A page moves by the 4 visible items, from top 0 to top 4.
  EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 4);
  SendMessageW(l, WM_VSCROLL, SB_BOTTOM, 0);
  // The bottom is the last full page: 10 items - 4 visible = top 6.
  EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 6) << "never past the last full page";
}

// A no-data list counts items and keeps nothing; the style holds only for a
// fixed owner-drawn list without strings or sorting.
TEST_F(ListBoxTest, NoDataListsAnswerAsTheOriginal) {
  HWND l = List(LBS_OWNERDRAWFIXED | LBS_NODATA, 16 * 4, 17);
  // WPARAM -1 appends, and the answer is the new item's index.
  EXPECT_EQ(SendMessageW(l, LB_INSERTSTRING, WPARAM(-1), 0), 0);
  EXPECT_EQ(SendMessageW(l, LB_INSERTSTRING, WPARAM(-1), 0), 1);
  EXPECT_EQ(SendMessageW(l, LB_GETCOUNT, 0, 0), 2);
  // The selection follows items inserted at or above it.
  EXPECT_EQ(SendMessageW(l, LB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(SendMessageW(l, LB_INSERTSTRING, 1, 0), 1);
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 2);
  // Inserting at 3, below the selected item at 2, leaves the selection where it is.
  EXPECT_EQ(SendMessageW(l, LB_INSERTSTRING, 3, 0), 3);
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 2);
  // Each deletion answers the count left. Deleting index 2 removes the selected item.
  EXPECT_EQ(SendMessageW(l, LB_DELETESTRING, 3, 0), 3);
  EXPECT_EQ(SendMessageW(l, LB_DELETESTRING, 2, 0), 2);
  EXPECT_EQ(SendMessageW(l, LB_GETCOUNT, 0, 0), 2);
  ULONG_PTR data = 0;
  struct Case {
    const char* what;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT expect;
  } cases[] = {
      {"set data", LB_SETITEMDATA, 1, 42, TRUE},
      {"get data", LB_GETITEMDATA, 1, 0, 0},
      {"text length", LB_GETTEXTLEN, 0, 0, LRESULT(sizeof(ULONG_PTR))},
      {"text", LB_GETTEXT, 0, LPARAM(&data), LRESULT(sizeof(ULONG_PTR))},
      {"set data below", LB_SETITEMDATA, WPARAM(-2), 42, LB_ERR},
      {"set data past", LB_SETITEMDATA, 2, 42, LB_ERR},
      {"get data past", LB_GETITEMDATA, 2, 0, LB_ERR},
      {"text length past", LB_GETTEXTLEN, 2, 0, LB_ERR},
      {"find", LB_FINDSTRING, 1, 42, LB_ERR},
      {"find exact", LB_FINDSTRINGEXACT, 1, 0, LB_ERR},
      {"select string", LB_SELECTSTRING, 1, 42, LB_ERR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SendMessageW(l, c.msg, c.wParam, c.lParam), c.expect);
  }
  // Filling with all one bits shows that LB_GETTEXT really writes the zero.
  data = ~ULONG_PTR(0);
  SendMessageW(l, LB_GETTEXT, 1, LPARAM(&data));
  EXPECT_EQ(data, 0u) << "the text of a no-data item is empty data";

  int id = 18;
  // Each list breaks the rule: no owner draw at all, variable owner draw, or fixed owner draw with
  // LBS_SORT or LBS_HASSTRINGS. On creation LBS_NODATA is dropped from the style.
  for (DWORD extra : {DWORD(0), DWORD(LBS_OWNERDRAWVARIABLE), DWORD(LBS_SORT), DWORD(LBS_HASSTRINGS)}) {
    SCOPED_TRACE(extra);
    DWORD ownerDraw = extra == LBS_OWNERDRAWVARIABLE ? 0 : LBS_OWNERDRAWFIXED;
    if (extra == 0) ownerDraw = 0;
    HWND bad = List(LBS_NODATA | ownerDraw | extra, 16 * 4, id++);
    EXPECT_FALSE(GetWindowLongPtrW(bad, GWL_STYLE) & LBS_NODATA);
  }
}

// The anchor of a new list is LB_ERR; LB_SETANCHORINDEX takes -1 up to the
// last item.
TEST_F(ListBoxTest, AnchorStartsAtErrAndIsChecked) {
  HWND l = List(LBS_EXTENDEDSEL, 16 * 4, 19);
  EXPECT_EQ(SendMessageW(l, LB_GETANCHORINDEX, 0, 0), LB_ERR);
  Add(l, {u"a", u"b", u"c"});
  EXPECT_EQ(SendMessageW(l, LB_GETANCHORINDEX, 0, 0), LB_ERR) << "adding items sets no anchor";
  struct Case {
    WPARAM set;
    LRESULT answer;
    LRESULT anchor;
  } cases[] = {{2, 0, 2}, {3, LB_ERR, 2}, {WPARAM(-2), LB_ERR, 2}, {WPARAM(-1), 0, LB_ERR}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.set));
    EXPECT_EQ(SendMessageW(l, LB_SETANCHORINDEX, c.set, 0), c.answer);
    EXPECT_EQ(SendMessageW(l, LB_GETANCHORINDEX, 0, 0), c.anchor);
  }
  // Emptying the list clears the anchor as well.
  SendMessageW(l, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageW(l, LB_GETANCHORINDEX, 0, 0), LB_ERR);
}

// Items inserted or deleted around the selection leave the same item
// selected: its index follows.
TEST_F(ListBoxTest, TheSelectedItemStaysSelectedWhenOthersComeAndGo) {
  struct Case {
    const char* what;
    DWORD style;
    bool insert;
    int at;
    int selected;          // index of "d" after the change, LB_ERR when none
  } cases[] = {
      {"delete above", 0, false, 1, 2},
      {"delete first", 0, false, 0, 2},
      {"delete below", 0, false, 4, 3},
      {"delete the selected", 0, false, 3, LB_ERR},
      {"insert above", 0, true, 0, 4},
      {"insert just above", 0, true, 3, 4},
      {"insert below", 0, true, 4, 3},
      {"multiple: delete above", LBS_MULTIPLESEL, false, 1, 2},
      {"multiple: insert above", LBS_MULTIPLESEL, true, 1, 4},
  };
  int id = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets its own id, and the list is destroyed at the end of the case, so each case
    // starts from a fresh list.
    HWND l = List(c.style | LBS_NOTIFY, 16 * 6, id++);
    Add(l, {u"a", u"b", u"c", u"d", u"e"});
    // y = 16 * 3 + 8 is the middle of the fourth item, "d" at index 3.
    Click(l, 20, 16 * 3 + 8);  // "d"
    if (c.insert) SendMessageW(l, LB_INSERTSTRING, WPARAM(c.at), LPARAM(u"new"));
    else SendMessageW(l, LB_DELETESTRING, WPARAM(c.at), 0);
    // In a multiple-selection list exactly one item, "d", must still be selected; its index is
    // read through LB_GETSELITEMS.
    if (c.style & LBS_MULTIPLESEL) {
      int sel[8] = {};
      LRESULT n = SendMessageW(l, LB_GETSELITEMS, 8, LPARAM(sel));
      ASSERT_EQ(n, 1);
      EXPECT_EQ(sel[0], c.selected);
      EXPECT_EQ(Item(l, sel[0]), u"d");
    } else {
      LRESULT sel = SendMessageW(l, LB_GETCURSEL, 0, 0);
      EXPECT_EQ(sel, c.selected);
      // After "d" itself is deleted the answer is LB_ERR, and there is no item text to check.
      if (sel >= 0) {
        EXPECT_EQ(Item(l, int(sel)), u"d");
      }
    }
    DestroyWindow(l);
  }
}

}  // namespace
}  // namespace ctltest
