// The tab control and the status bar.
#include "cctest.h"
#include "platform/controls/controls.h"
#include "platform/controls/imagelist.h"

using cctest::ControlTest;
using cctest::Event;

namespace {

class TabTest : public ControlTest {
 protected:
  HWND Tabs(DWORD style, std::initializer_list<const char16_t*> names, int w = 300, int h = 150) {
    HWND tc = Child(WC_TABCONTROLW, style, 10, 10, w, h);
    EXPECT_NE(tc, nullptr);
    int i = 0;
    for (const char16_t* n : names) {
      TCITEMW it;
      it.mask = TCIF_TEXT | TCIF_PARAM;
      it.pszText = const_cast<LPWSTR>(n);
      it.lParam = 100 + i;
      EXPECT_EQ(SendMessageW(tc, TCM_INSERTITEMW, i, LPARAM(&it)), i);
      ++i;
    }
    TakeEvents();
    return tc;
  }
  static RECT Item(HWND tc, int i) {
    RECT r{};
    EXPECT_TRUE(SendMessageW(tc, TCM_GETITEMRECT, i, LPARAM(&r)));
    return r;
  }
};

}  // namespace

TEST_F(TabTest, ItemsAndTheirRectangles) {
  HWND tc = Tabs(0, {u"一", u"Second tab", u"三"});
  EXPECT_EQ(SendMessageW(tc, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(tc, TCM_GETCURSEL, 0, 0), 0) << "the first tab added is selected";
  RECT a = Item(tc, 0), b = Item(tc, 1), c = Item(tc, 2);
  EXPECT_EQ(a.right, b.left);
  EXPECT_EQ(b.right, c.left);
  EXPECT_GT(b.right - b.left, a.right - a.left) << "a longer text makes a wider tab";
  EXPECT_EQ(a.top, b.top);
  // Items read back in both forms.
  char16_t wbuf[32];
  TCITEMW w;
  w.mask = TCIF_TEXT | TCIF_PARAM;
  w.pszText = wbuf;
  w.cchTextMax = 32;
  ASSERT_TRUE(SendMessageW(tc, TCM_GETITEMW, 2, LPARAM(&w)));
  EXPECT_EQ(std::u16string(wbuf), u"三");
  EXPECT_EQ(w.lParam, 102);
  char abuf[32];
  TCITEMA a8;
  a8.mask = TCIF_TEXT;
  a8.pszText = abuf;
  a8.cchTextMax = 32;
  ASSERT_TRUE(SendMessageW(tc, TCM_GETITEMA, 0, LPARAM(&a8)));
  EXPECT_EQ(rtl::AnsiToWide(abuf), u"一");
  // Inserting before the selection moves it along; deleting it clears it.
  TCITEMW ins;
  ins.mask = TCIF_TEXT;
  ins.pszText = const_cast<LPWSTR>(u"零");
  SendMessageW(tc, TCM_INSERTITEMW, 0, LPARAM(&ins));
  EXPECT_EQ(SendMessageW(tc, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(SendMessageW(tc, TCM_DELETEITEM, 1, 0));
  EXPECT_EQ(SendMessageW(tc, TCM_GETCURSEL, 0, 0), -1);
  EXPECT_FALSE(SendMessageW(tc, TCM_DELETEITEM, 9, 0));
  EXPECT_EQ(SendMessageW(tc, TCM_SETCURSEL, 9, 0), -1);
  EXPECT_TRUE(Codes().empty()) << "messages select without telling the parent";
}

TEST_F(TabTest, ClickAndKeysSelectUnlessTheParentRefuses) {
  HWND tc = Tabs(0, {u"A", u"B", u"C"});
  RECT b = Item(tc, 1);
  Click(tc, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
  EXPECT_EQ(SendMessageW(tc, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Codes(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE, NM_CLICK}));
  EXPECT_EQ(GetFocus(), tc);
  struct Case {
    UINT vk;
    int want;
  } keys[] = {{VK_RIGHT, 2}, {VK_RIGHT, 2}, {VK_LEFT, 1}, {VK_HOME, 0}, {VK_END, 2}};
  for (const Case& k : keys) {
    Key(k.vk);
    EXPECT_EQ(SendMessageW(tc, TCM_GETCURSEL, 0, 0), k.want) << k.vk;
  }
  TakeEvents();
  // The parent refuses to leave the current tab.
  onNotify = [](NMHDR* h, LRESULT* r) {
    if (h->code != TCN_SELCHANGING) return false;
    *r = TRUE;
    return true;
  };
  RECT a = Item(tc, 0);
  Click(tc, (a.left + a.right) / 2, (a.top + a.bottom) / 2);
  EXPECT_EQ(SendMessageW(tc, TCM_GETCURSEL, 0, 0), 2);
  Key(VK_LEFT);
  EXPECT_EQ(SendMessageW(tc, TCM_GETCURSEL, 0, 0), 2);
  std::vector<UINT> codes = Codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), TCN_SELCHANGE), 0);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), TCN_SELCHANGING), 2);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), TCN_KEYDOWN), 1);
}

TEST_F(TabTest, PlacementByStyleAndTheDisplayArea) {
  struct Case {
    DWORD style;
    const char* name;
  } cases[] = {{0, "top"}, {TCS_BOTTOM, "bottom"}, {TCS_VERTICAL, "left"}, {TCS_VERTICAL | TCS_RIGHT, "right"},
               {TCS_BUTTONS, "buttons"}, {TCS_BUTTONS | TCS_FLATBUTTONS, "flat"}};
  for (const Case& c : cases) {
    HWND tc = Tabs(c.style, {u"One", u"Two"}, 300, 200);
    RECT r = Item(tc, 0);
    RECT display{0, 0, 300, 200};
    SendMessageW(tc, TCM_ADJUSTRECT, FALSE, LPARAM(&display));
    // The display area lies beside the tabs, on the side opposite them.
    if (c.style & TCS_VERTICAL) {
      if (c.style & TCS_RIGHT)
        EXPECT_LE(display.right, r.left) << c.name;
      else
        EXPECT_GE(display.left, r.right) << c.name;
    } else if (c.style & TCS_BOTTOM) {
      EXPECT_LE(display.bottom, r.top) << c.name;
      EXPECT_GT(r.top, 100) << c.name;
    } else {
      EXPECT_GE(display.top, r.bottom) << c.name;
    }
    // TCM_ADJUSTRECT with TRUE undoes FALSE.
    RECT back = display;
    SendMessageW(tc, TCM_ADJUSTRECT, TRUE, LPARAM(&back));
    EXPECT_EQ(back, (RECT{0, 0, 300, 200})) << c.name;
    // Painting keeps to the window and draws the tab text.
    cctest::Canvas canvas(300, 200, RGB(255, 0, 255));
    SendMessageW(tc, WM_PAINT, WPARAM(canvas.dc()), 0);
    EXPECT_NE(canvas.At(150, 100), RGB(255, 0, 255)) << c.name;
    EXPECT_GT(canvas.CountOther(r, GetSysColor(COLOR_BTNFACE)), 0) << c.name;
    DestroyWindow(tc);
  }
}

TEST_F(TabTest, SeveralRowsWhenTheStyleAsks) {
  HWND tc = Tabs(TCS_MULTILINE, {u"Alpha tab", u"Beta tab", u"Gamma tab", u"Delta tab", u"Epsilon tab"}, 200, 150);
  int rows = int(SendMessageW(tc, TCM_GETROWCOUNT, 0, 0));
  EXPECT_GT(rows, 1);
  RECT display{0, 0, 200, 150};
  SendMessageW(tc, TCM_ADJUSTRECT, FALSE, LPARAM(&display));
  int lowest = 0;
  for (int i = 0; i < 5; ++i) {
    RECT r = Item(tc, i);
    EXPECT_LE(r.right, 200) << "every tab fits across";
    lowest = std::max(lowest, int(r.bottom));
  }
  EXPECT_GE(display.top, lowest) << "the display area starts below the last row";
  EXPECT_EQ(FindWindowExW(tc, nullptr, UPDOWN_CLASSW, nullptr), nullptr) << "rows need no scroller";
}

TEST_F(TabTest, ASingleLineThatOverflowsScrollsWithAnUpDown) {
  HWND tc = Tabs(0, {u"Alpha tab", u"Beta tab", u"Gamma tab", u"Delta tab", u"Epsilon tab", u"Zeta tab"}, 200, 100);
  HWND ud = FindWindowExW(tc, nullptr, UPDOWN_CLASSW, nullptr);
  ASSERT_NE(ud, nullptr);
  EXPECT_TRUE(IsWindowVisible(ud));
  RECT first = Item(tc, 0);
  // Scrolling by one moves the second tab where the first was.
  RECT second = Item(tc, 1);
  RECT u;
  GetClientRect(ud, &u);
  Click(ud, u.right - 3, u.bottom / 2);  // the right arrow
  RECT moved = Item(tc, 1);
  EXPECT_EQ(moved.left, first.left);
  EXPECT_LT(moved.left, second.left);
  // A wide enough control needs no scroller.
  HWND wide = Tabs(0, {u"A", u"B"}, 300, 100);
  HWND none = FindWindowExW(wide, nullptr, UPDOWN_CLASSW, nullptr);
  EXPECT_TRUE(none == nullptr || !IsWindowVisible(none));
}

// Tab widths and heights: fixed-width tabs are one logical inch wide until
// TCM_SETITEMSIZE says otherwise (0 included), and never narrower than their
// image; other tabs are as wide as their text, image and padding, but not
// narrower than the minimum (TCM_SETMINTABWIDTH, -1 the default, which
// shrinks with the padding); TCM_SETITEMSIZE sets their height only.
TEST_F(TabTest, TabSizesFollowTheStyleTheSetSizeTheMinimumAndTheImages) {
  HIMAGELIST images = ImageList_Create(21, 21, ILC_COLOR, 3, 4);
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  const int kDefaultMin = 54;
  struct Size {
    DWORD style;
    int minWidth;                // TCM_SETMINTABWIDTH, before anything else
    bool withImages;             // the image list is set
    int padX;                    // TCM_SETPADDING, -1: left alone
    int setCx, setCy;            // TCM_SETITEMSIZE, -1: not sent
    int expectCx, expectCy;      // -1: the text width / not checked
    int textPad;                 // with expectCx -1: times the padding beside the text
  };
  const Size cases[] = {
      // Fixed width.
      {TCS_FIXEDWIDTH, -1, false, -1, -1, -1, dpi, -1, 0},
      {TCS_FIXEDWIDTH, -1, false, -1, 50, 20, 50, 20, 0},
      {TCS_FIXEDWIDTH, -1, false, -1, 0, 1, 0, 1, 0},
      {TCS_FIXEDWIDTH, 94, false, -1, 0, 1, 0, 1, 0},
      {TCS_FIXEDWIDTH, -1, true, -1, 50, 30, 50, 30, 0},
      {TCS_FIXEDWIDTH, -1, true, -1, 20, 20, 25, 20, 0},
      {TCS_FIXEDWIDTH, -1, true, -1, 0, 1, 25, 1, 0},
      {TCS_FIXEDWIDTH | TCS_BUTTONS, -1, false, -1, -1, -1, dpi, -1, 0},
      {TCS_FIXEDWIDTH | TCS_BUTTONS, -1, false, -1, 10, 50, 10, 50, 0},
      {TCS_FIXEDWIDTH | TCS_BUTTONS, -1, true, 4, 0, 1, 25, 1, 0},
      {TCS_FIXEDWIDTH | TCS_BOTTOM, -1, true, 4, 20, 20, 25, 20, 0},
      // Text width: the set width does not count, the set height does.
      {0, -1, false, -1, -1, -1, -1, -1, 2},
      {0, -1, false, -1, 50, 20, -1, 20, 2},
      {0, 24, false, -1, 0, 1, -1, 1, 2},
      {0, 94, false, -1, -1, -1, 94, -1, 0},
      {0, -3, false, -1, -1, -1, -1, -1, 2},
      {0, -1, false, 2, -1, -1, kDefaultMin - 4 * 2, -1, 0},
      {0, -1, true, 2, 50, 30, -1, 30, 3},
      {0, -1, true, 0, -1, -1, -1, -1, 3},
      {0, 200, true, 0, -1, -1, 200, -1, 0},
  };
  for (const Size& c : cases) {
    HWND tc = Tabs(c.style, {u"Tab 1"}, 300, 150);
    SCOPED_TRACE(testing::Message() << "style " << c.style << " min " << c.minWidth << " images " << c.withImages
                                    << " pad " << c.padX << " set " << c.setCx << "x" << c.setCy);
    SendMessageW(tc, TCM_SETMINTABWIDTH, 0, c.minWidth);
    if (c.withImages) SendMessageW(tc, TCM_SETIMAGELIST, 0, LPARAM(images));
    if (c.padX >= 0) SendMessageW(tc, TCM_SETPADDING, 0, MAKELPARAM(c.padX, c.padX));
    if (c.setCx >= 0) SendMessageW(tc, TCM_SETITEMSIZE, 0, MAKELPARAM(c.setCx, c.setCy));
    int expectCx = c.expectCx;
    if (expectCx < 0) {
      HDC dc = GetDC(tc);
      HGDIOBJ font = HGDIOBJ(SendMessageW(tc, WM_GETFONT, 0, 0));
      HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
      SIZE text{};
      GetTextExtentPoint32W(dc, u"Tab 1", 5, &text);
      SelectObject(dc, old);
      ReleaseDC(tc, dc);
      int pad = c.padX >= 0 ? c.padX : 6;
      int least = c.minWidth >= 0 ? c.minWidth : kDefaultMin - (6 - pad) * (c.withImages ? 3 : 2);
      expectCx = std::max(int(text.cx) + (c.withImages ? 21 : 0) + c.textPad * pad, least);
    }
    RECT r = Item(tc, 0);
    EXPECT_EQ(r.right - r.left, expectCx);
    if (c.expectCy >= 0) EXPECT_EQ(r.bottom - r.top, c.expectCy);
    DestroyWindow(tc);
  }
  ImageList_Destroy(images);
}

// What the size messages answer: TCM_SETITEMSIZE the width and height in
// force before, TCM_SETMINTABWIDTH the minimum set before (-1 at first).
TEST_F(TabTest, SizeMessagesAnswerThePreviousValues) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  HWND tc = Tabs(TCS_FIXEDWIDTH, {u"Tab 1"});
  int height = Item(tc, 0).bottom - Item(tc, 0).top;
  EXPECT_EQ(SendMessageW(tc, TCM_SETITEMSIZE, 0, MAKELPARAM(40, 22)), MAKELRESULT(dpi, height));
  EXPECT_EQ(SendMessageW(tc, TCM_SETITEMSIZE, 0, MAKELPARAM(70, 0)), MAKELRESULT(40, 22));
  EXPECT_EQ(Item(tc, 0).bottom - Item(tc, 0).top, height) << "height 0 goes back to the font's";
  EXPECT_EQ(SendMessageW(tc, TCM_SETMINTABWIDTH, 0, 30), -1);
  EXPECT_EQ(SendMessageW(tc, TCM_SETMINTABWIDTH, 0, -1), 30);
  EXPECT_EQ(SendMessageW(tc, TCM_SETMINTABWIDTH, 0, 10), -1);
  // Tabs that are not fixed-width keep the width they had.
  HWND free = Tabs(0, {u"Tab 1"});
  SendMessageW(free, TCM_SETITEMSIZE, 0, MAKELPARAM(40, 22));
  EXPECT_EQ(SendMessageW(free, TCM_SETITEMSIZE, 0, MAKELPARAM(50, 22)), MAKELRESULT(dpi, 22));
}

// The height from the font: two pixels over the font's, plus the vertical
// padding once for tabs and twice for buttons; a tab without text is as
// wide as the minimum, which shrinks with the padding three times as fast
// when there are images.
TEST_F(TabTest, DefaultHeightAndTheWidthOfATabWithoutText) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  HWND tabs = Tabs(0, {u"Tab 1"});
  HWND buttons = Tabs(TCS_BUTTONS, {u"Tab 1"});
  EXPECT_EQ(Item(tabs, 0).bottom - Item(tabs, 0).top, tm.tmHeight + 2 + 3);
  EXPECT_EQ(Item(buttons, 0).bottom - Item(buttons, 0).top, tm.tmHeight + 2 + 2 * 3);
  HIMAGELIST images = ImageList_Create(21, 21, ILC_COLOR, 3, 4);
  struct Case {
    bool withImages;
    int padX, width;
  } cases[] = {{false, 6, 54}, {false, 2, 46}, {true, 6, 54}, {true, 2, 42}};
  for (const Case& c : cases) {
    HWND tc = Child(WC_TABCONTROLW, 0, 10, 10, 300, 150);
    TCITEMW it;
    it.mask = TCIF_IMAGE;
    it.iImage = 0;
    SendMessageW(tc, TCM_INSERTITEMW, 0, LPARAM(&it));
    if (c.withImages) SendMessageW(tc, TCM_SETIMAGELIST, 0, LPARAM(images));
    SendMessageW(tc, TCM_SETPADDING, 0, MAKELPARAM(c.padX, 3));
    EXPECT_EQ(Item(tc, 0).right - Item(tc, 0).left, c.width) << c.withImages << " " << c.padX;
    DestroyWindow(tc);
  }
  ImageList_Destroy(images);
}

namespace {
class StatusTest : public ControlTest {};
}  // namespace

TEST_F(StatusTest, PartsRectanglesFollowTheRightEdges) {
  HWND sb = Child(STATUSCLASSNAMEW, SBARS_SIZEGRIP, 0, 0, 0, 0);
  ASSERT_NE(sb, nullptr);
  RECT wr, pc;
  GetWindowRect(sb, &wr);
  GetClientRect(parent, &pc);
  EXPECT_EQ(wr.right - wr.left, pc.right) << "the bar spans the parent";
  POINT bottom{0, wr.bottom};
  ScreenToClient(parent, &bottom);
  EXPECT_EQ(bottom.y, pc.bottom) << "and sits at its bottom";
  int edges[] = {100, 250, -1};
  ASSERT_TRUE(SendMessageW(sb, SB_SETPARTS, 3, LPARAM(edges)));
  int borders[3];
  SendMessageW(sb, SB_GETBORDERS, 0, LPARAM(borders));
  RECT client;
  GetClientRect(sb, &client);
  RECT want[] = {{borders[0], borders[1], 100, client.bottom},
                 {100 + borders[2], borders[1], 250, client.bottom},
                 {250 + borders[2], borders[1], client.right - borders[0], client.bottom}};
  for (int i = 0; i < 3; ++i) {
    RECT r{};
    ASSERT_TRUE(SendMessageW(sb, SB_GETRECT, i, LPARAM(&r)));
    EXPECT_EQ(r, want[i]) << "part " << i;
  }
  RECT r;
  EXPECT_FALSE(SendMessageW(sb, SB_GETRECT, 3, LPARAM(&r)));
  int back[4] = {};
  EXPECT_EQ(SendMessageW(sb, SB_GETPARTS, 4, LPARAM(back)), 3);
  EXPECT_EQ(back[1], 250);
  EXPECT_EQ(back[2], -1);
  EXPECT_FALSE(SendMessageW(sb, SB_SETPARTS, 0, LPARAM(edges)));
  // The parent grows: the last part follows the bar's new width.
  SetWindowPos(parent, nullptr, 0, 0, 600, 300, SWP_NOMOVE | SWP_NOZORDER);
  SendMessageW(sb, WM_SIZE, 0, 0);
  GetClientRect(sb, &client);
  EXPECT_EQ(client.right, 600);
  ASSERT_TRUE(SendMessageW(sb, SB_GETRECT, 2, LPARAM(&r)));
  EXPECT_EQ(r.right, 600);
  // The size grip answers the hit test at the corner.
  GetWindowRect(sb, &wr);
  EXPECT_EQ(SendMessageW(sb, WM_NCHITTEST, 0, MAKELPARAM(WORD(wr.right - 2), WORD(wr.bottom - 2))), HTBOTTOMRIGHT);
}

TEST_F(StatusTest, TextsOfPartsAndTheSimpleMode) {
  HWND sb = Child(STATUSCLASSNAMEW, 0, 0, 0, 0, 0);
  int edges[] = {120, -1};
  SendMessageW(sb, SB_SETPARTS, 2, LPARAM(edges));
  struct Case {
    WPARAM index;
    const char16_t* text;
  } cases[] = {{0, u"就绪"}, {1 | SBT_POPOUT, u"left\tcentre\tright"}, {SB_SIMPLEID, u"简单"}};
  for (const Case& c : cases) EXPECT_TRUE(SendMessageW(sb, SB_SETTEXTW, c.index, LPARAM(c.text)));
  EXPECT_FALSE(SendMessageW(sb, SB_SETTEXTW, 7, LPARAM(u"x")));
  char16_t buf[64];
  LRESULT r = SendMessageW(sb, SB_GETTEXTW, 1, LPARAM(buf));
  EXPECT_EQ(std::u16string(buf), u"left\tcentre\tright");
  EXPECT_EQ(LOWORD(r), 17);
  EXPECT_EQ(HIWORD(r), SBT_POPOUT);
  char abuf[64];
  r = SendMessageW(sb, SB_GETTEXTA, 0, LPARAM(abuf));
  EXPECT_EQ(rtl::AnsiToWide(abuf), u"就绪");
  EXPECT_EQ(LOWORD(r), 4) << "two double-byte characters";
  EXPECT_EQ(LOWORD(SendMessageW(sb, SB_GETTEXTLENGTHW, 0, 0)), 2);
  // Simple mode: one part over the whole bar, its own text, and a notification.
  SendMessageW(sb, SB_SIMPLE, TRUE, 0);
  EXPECT_TRUE(SendMessageW(sb, SB_ISSIMPLE, 0, 0));
  auto ev = TakeEvents();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].notify, SBN_SIMPLEMODECHANGE);
  RECT client, whole;
  GetClientRect(sb, &client);
  ASSERT_TRUE(SendMessageW(sb, SB_GETRECT, 0, LPARAM(&whole)));
  EXPECT_EQ(whole.right, client.right);
  SendMessageW(sb, SB_SIMPLE, FALSE, 0);
  SendMessageW(sb, SB_GETTEXTW, 0, LPARAM(buf));
  EXPECT_EQ(std::u16string(buf), u"就绪") << "the parts keep their texts";
  // Painting shows the texts: each part has more than its background.
  cctest::Canvas canvas(client.right, client.bottom, RGB(255, 0, 255));
  SendMessageW(sb, WM_PAINT, WPARAM(canvas.dc()), 0);
  for (int i = 0; i < 2; ++i) {
    RECT p;
    SendMessageW(sb, SB_GETRECT, i, LPARAM(&p));
    InflateRect(&p, -3, -3);
    EXPECT_GT(canvas.CountOther(p, GetSysColor(COLOR_BTNFACE)), 0) << "part " << i;
  }
}

// An owner-drawn part is drawn by the parent through WM_DRAWITEM, told the
// part's index, rectangle and the value SB_SETTEXT brought (which SB_GETTEXT
// answers); the bar reads that value as no text.
TEST_F(StatusTest, OwnerDrawnPartsAreDrawnByTheParent) {
  std::vector<DRAWITEMSTRUCT> drawn;
  wintest::gHandlers[parent] = [&, old = wintest::gHandlers[parent]](HWND h, UINT m, WPARAM w, LPARAM l,
                                                                     LRESULT* r) {
    if (m == WM_DRAWITEM) {
      drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
      *r = TRUE;
      return true;
    }
    return old(h, m, w, l, r);
  };
  HWND sb = Child(STATUSCLASSNAMEW, 0, 0, 0, 0, 0, 7);
  int edges[] = {120, -1};
  SendMessageW(sb, SB_SETPARTS, 2, LPARAM(edges));
  const LPARAM value = 0x5A5A;  // no pointer: the bar must not read it as a text
  EXPECT_TRUE(SendMessageW(sb, SB_SETTEXTW, 1 | SBT_OWNERDRAW, value));
  EXPECT_EQ(SendMessageW(sb, SB_GETTEXTW, 1, 0), value);
  EXPECT_EQ(SendMessageW(sb, SB_GETTEXTLENGTHW, 1, 0), MAKELRESULT(0, SBT_OWNERDRAW));
  RECT client;
  GetClientRect(sb, &client);
  cctest::Canvas canvas(client.right, client.bottom, RGB(255, 0, 255));
  SendMessageW(sb, WM_PRINTCLIENT, WPARAM(canvas.dc()), PRF_CLIENT);
  ASSERT_EQ(drawn.size(), 1u);
  RECT part;
  SendMessageW(sb, SB_GETRECT, 1, LPARAM(&part));
  EXPECT_EQ(drawn[0].CtlID, 7u);
  EXPECT_EQ(drawn[0].itemID, 1u);
  EXPECT_EQ(drawn[0].hwndItem, sb);
  EXPECT_EQ(drawn[0].hDC, canvas.dc());
  EXPECT_EQ(drawn[0].rcItem, part);
  EXPECT_EQ(drawn[0].itemData, ULONG_PTR(value));
}

// Control characters of a part's text, the tab excepted, are kept as spaces.
TEST_F(StatusTest, ControlCharactersBecomeSpaces) {
  HWND sb = Child(STATUSCLASSNAMEW, 0, 0, 0, 0, 0);
  for (char ch = 1; ch < 0x7F; ++ch) {
    char text[] = {'a', ch, 'b', 0};
    ASSERT_TRUE(SendMessageA(sb, SB_SETTEXTA, 0, LPARAM(text)));
    char back[8] = {};
    SendMessageA(sb, SB_GETTEXTA, 0, LPARAM(back));
    char want[] = {'a', ch < 0x20 && ch != '\t' ? ' ' : ch, 'b', 0};
    EXPECT_STREQ(back, want) << int(ch);
  }
  char16_t wtext[] = {u'x', 0x1B, u'\r', u'\n', u'y', 0};
  SendMessageW(sb, SB_SETTEXTW, 0, LPARAM(wtext));
  char16_t wback[8] = {};
  SendMessageW(sb, SB_GETTEXTW, 0, LPARAM(wback));
  EXPECT_EQ(std::u16string(wback), u"x   y");
}

