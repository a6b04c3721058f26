// Scroll bars of windows and the scroll-bar control, tracked with the mouse.
#include "ctltest.h"

namespace ctltest {
namespace {

class ScrollBarTest : public ControlsTest {
 protected:
  // Makes a child window with both bars, each set to range 0 to 99, page 10 and position 0. The
  // highest position a program can reach is nMax - nPage + 1 = 90, which the tests below rely on.
  HWND Scrolled(int id = 31) {
    HWND w = Child(u"Host", u"", WS_VSCROLL | WS_HSCROLL, 20, 20, 216, 216, id);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 10;
    si.nPos = 0;
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    SetScrollInfo(w, SB_HORZ, &si, TRUE);
    return w;
  }
  // Returns the code of each logged note with message msg, in the order the notes were logged, so
  // a test can compare whole notification sequences.
  std::vector<WORD> Codes(UINT msg) {
    std::vector<WORD> v;
    for (auto& n : log.notes)
      if (n.msg == msg) v.push_back(n.code);
    return v;
  }
};

TEST_F(ScrollBarTest, InfoRoundTripsAndClampsThePosition) {
  HWND w = Scrolled();
  struct Case {
    int pos;
    int expect;
  };
  // With page 10 the position is clamped to 0..90: 95 becomes 90 and -3 becomes 0, while 50 and 90
  // are kept.
  const Case cases[] = {{50, 50}, {95, 90}, {-3, 0}, {90, 90}};
  for (const Case& c : cases) {
    SetScrollPos(w, SB_VERT, c.pos, TRUE);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), c.expect) << c.pos;
  }
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &si));
  EXPECT_EQ(si.nMax, 99);
  EXPECT_EQ(si.nPage, 10u);
  // No drag is in progress, so the track position reports the last position set, which is 90.
  EXPECT_EQ(si.nTrackPos, 90);
  int lo = -1, hi = -1;
  GetScrollRange(w, SB_VERT, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 99);
}

TEST_F(ScrollBarTest, BarInfoAgreesWithWhatIsDrawn) {
  HWND w = Scrolled();
  UpdateWindow(w);
  SCROLLBARINFO sbi;
  ASSERT_TRUE(GetScrollBarInfo(w, OBJID_VSCROLL, &sbi));
  RECT c;
  GetClientRect(w, &c);
  POINT o = support::ScreenPoint(w, 0, 0);
  // The vertical bar lies just right of the client area and spans its full height, in screen
  // coordinates.
  EXPECT_EQ(sbi.rcScrollBar.left, o.x + c.right);
  EXPECT_EQ(sbi.rcScrollBar.top, o.y);
  EXPECT_EQ(sbi.rcScrollBar.bottom, o.y + c.bottom);
  EXPECT_EQ(sbi.dxyLineButton, GetSystemMetrics(SM_CYVSCROLL));
  int len = sbi.rcScrollBar.bottom - sbi.rcScrollBar.top;
  // The track is the bar's length minus the up and down arrows, each dxyLineButton long.
  int track = len - 2 * sbi.dxyLineButton;
  EXPECT_EQ(sbi.xyThumbTop, sbi.dxyLineButton);
  // The thumb's share of the track is page / (nMax - nMin + 1) = 10/100, using integer division.
  // For example, a 150-pixel track gives a 15-pixel thumb.
  EXPECT_EQ(sbi.xyThumbBottom - sbi.xyThumbTop, track * 10 / 100);
  EXPECT_EQ(sbi.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE), 0u);
  int midX = (sbi.rcScrollBar.left + sbi.rcScrollBar.right) / 2;
  // The thumb is a raised button face; the track around it is the scroll-bar colour.
  EXPECT_EQ(support::ScreenColor(midX, sbi.rcScrollBar.top + (sbi.xyThumbTop + sbi.xyThumbBottom) / 2),
            GetSysColor(COLOR_BTNFACE));
  // At position 0 the thumb sits against the upper arrow, so 20 pixels below its end is plain
  // track.
  EXPECT_EQ(support::ScreenColor(midX, sbi.rcScrollBar.top + sbi.xyThumbBottom + 20), GetSysColor(COLOR_SCROLLBAR));
  SetScrollPos(w, SB_VERT, 90, TRUE);
  GetScrollBarInfo(w, OBJID_VSCROLL, &sbi);
  // At position 90, the top of the range's last page, the thumb ends exactly where the lower arrow
  // begins.
  EXPECT_EQ(sbi.xyThumbBottom, len - sbi.dxyLineButton) << "at the end the thumb touches the lower arrow";
  // Probes 3 pixels inside the moved thumb, showing that the thumb was redrawn at its new place.
  EXPECT_EQ(support::ScreenColor(midX, sbi.rcScrollBar.top + sbi.xyThumbTop + 3), GetSysColor(COLOR_BTNFACE));

  // Hiding one bar and disabling the other are each reported only through the state of that bar.
  ShowScrollBar(w, SB_VERT, FALSE);
  GetScrollBarInfo(w, OBJID_VSCROLL, &sbi);
  EXPECT_TRUE(sbi.rgstate[0] & STATE_SYSTEM_INVISIBLE);
  EnableScrollBar(w, SB_HORZ, ESB_DISABLE_BOTH);
  GetScrollBarInfo(w, OBJID_HSCROLL, &sbi);
  EXPECT_TRUE(sbi.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksThenPositionsOnceAndEndsOnce) {
  HWND w = Scrolled();
  UpdateWindow(w);
  SCROLLBARINFO sbi;
  GetScrollBarInfo(w, OBJID_VSCROLL, &sbi);
  int x = (sbi.rcScrollBar.left + sbi.rcScrollBar.right) / 2;
  int y = sbi.rcScrollBar.top + (sbi.xyThumbTop + sbi.xyThumbBottom) / 2;
  int track = (sbi.rcScrollBar.bottom - sbi.rcScrollBar.top) - 2 * sbi.dxyLineButton;
  int thumb = sbi.xyThumbBottom - sbi.xyThumbTop;
  // Move by half of the free track: position 45.
  int dy = (track - thumb) / 2;
  int seen = -1;
  // Runs while the drag is in progress, on every tracking notification. It returns false for each
  // message. seen keeps the last track position observed.
  log.handler = [&](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    if (h == w && m == WM_VSCROLL && LOWORD(wp) == SB_THUMBTRACK) {
      SCROLLINFO si;
      si.fMask = SIF_TRACKPOS | SIF_POS;
      GetScrollInfo(w, SB_VERT, &si);
      seen = si.nTrackPos;
      EXPECT_EQ(si.nTrackPos, short(HIWORD(wp))) << "SIF_TRACKPOS follows the drag";
      EXPECT_EQ(si.nPos, 0) << "the position itself waits for the program";
    }
    return false;
  };
  // Press on the middle of the thumb, move in two steps, and release at the final point, so at
  // least one tracking notification comes before the release.
  Down(POINT{x, y});
  MoveTo(POINT{x, y + dy / 2});
  MoveTo(POINT{x, y + dy});
  Up(POINT{x, y + dy});
  Pump();
  std::vector<WORD> codes = Codes(WM_VSCROLL);
  // At least one track, then exactly one position and one end notification.
  ASSERT_GE(codes.size(), 3u) << testing::PrintToString(codes);
  EXPECT_EQ(codes[codes.size() - 2], SB_THUMBPOSITION);
  EXPECT_EQ(codes.back(), SB_ENDSCROLL);
  // Every code before the last two must be a tracking notification.
  for (size_t i = 0; i + 2 < codes.size(); ++i) EXPECT_EQ(codes[i], SB_THUMBTRACK);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), SB_THUMBPOSITION), 1);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), SB_ENDSCROLL), 1);
  auto pos = std::find_if(log.notes.begin(), log.notes.end(),
                          [](const Note& n) { return n.msg == WM_VSCROLL && n.code == SB_THUMBPOSITION; });
  // The position travels in the high word as a signed 16-bit value.
  EXPECT_EQ(short(HIWORD(pos->wParam)), 45);
  EXPECT_EQ(seen, 45);
  EXPECT_EQ(pos->from, nullptr) << "a window's own bar sends lParam 0";
}

TEST_F(ScrollBarTest, ArrowsAndTrackSendLineAndPage) {
  HWND w = Scrolled();
  // Position 40 leaves track space both above and below the thumb, so both page cases have
  // somewhere to click.
  SetScrollPos(w, SB_VERT, 40, TRUE);
  SCROLLBARINFO sbi;
  GetScrollBarInfo(w, OBJID_VSCROLL, &sbi);
  int x = (sbi.rcScrollBar.left + sbi.rcScrollBar.right) / 2;
  struct Case {
    int y;
    WORD code;
  };
  // Points 2 pixels inside each arrow and 2 pixels beyond each end of the thumb.
  const Case cases[] = {
      {sbi.rcScrollBar.top + 2, SB_LINEUP},
      {sbi.rcScrollBar.bottom - 2, SB_LINEDOWN},
      {sbi.rcScrollBar.top + sbi.xyThumbTop - 2, SB_PAGEUP},
      {sbi.rcScrollBar.top + sbi.xyThumbBottom + 2, SB_PAGEDOWN},
  };
  for (const Case& c : cases) {
    // Each case checks only its own notifications, so the log is emptied first.
    log.notes.clear();
    // Moves the test clock 1000 units forward before each press, keeping consecutive clicks well
    // apart in time.
    clock.Advance(1000);
    Down(POINT{x, c.y});
    Up(POINT{x, c.y});
    Pump();
    EXPECT_EQ(Codes(WM_VSCROLL), (std::vector<WORD>{c.code, SB_ENDSCROLL})) << c.code;
  }
}

TEST_F(ScrollBarTest, ScrollBarControlNotifiesItsParent) {
  // A standalone horizontal scroll bar control, 200 by 16, whose notifications go to its parent as
  // WM_HSCROLL.
  HWND sb = Child(u"ScrollBar", u"", SBS_HORZ, 10, 300, 200, 16, 41);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_POS;
  si.nMax = 10;
  si.nPos = 5;
  SetScrollInfo(sb, SB_CTL, &si, TRUE);
  EXPECT_EQ(SendMessageW(sb, SBM_GETPOS, 0, 0), 5);
  // x 195 is 5 pixels from the control's right end, where a line-right click is expected.
  Click(sb, 195, 8);
  std::vector<WORD> codes = Codes(WM_HSCROLL);
  EXPECT_EQ(codes, (std::vector<WORD>{SB_LINERIGHT, SB_ENDSCROLL}));
  // A control's notification carries its own handle, unlike a window's bar, which sends a null
  // handle.
  EXPECT_EQ(log.notes.front().from, sb);
  SCROLLBARINFO sbi;
  ASSERT_TRUE(GetScrollBarInfo(sb, OBJID_CLIENT, &sbi));
  // For the control, the client object is the whole window, 200 pixels wide.
  EXPECT_EQ(sbi.rcScrollBar.right - sbi.rcScrollBar.left, 200);
}

// A window has scroll information once it has a bar style or a scroll
// function gave it some: before, the range is empty and GetScrollInfo fails;
// after SetScrollRange both bars answer and the bar's style is set.
TEST_F(ScrollBarTest, WindowsWithoutBarStylesHaveNoScrollInfoUntilOneIsSet) {
  struct Case {
    DWORD style;
    int defaultMax;   // of both bars before any call
    bool infoBefore;  // GetScrollInfo succeeds before any call
    bool vertical;    // WS_VSCROLL after SetScrollRange(SB_VERT, 0, 100)
  } cases[] = {
      {0, 0, false, true},
      {WS_VSCROLL, 100, true, true},
      // The vertical range was 0 to 100 already: nothing changed, nothing shown.
      {WS_HSCROLL, 100, true, false},
      {WS_VSCROLL | WS_HSCROLL, 100, true, true},
  };
  // Each case gets a new child id starting at 50, so no two windows share an id.
  int id = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    HWND w = Child(u"Host", u"", c.style, 20, 20, 100, 100, id++);
    for (int bar : {SB_HORZ, SB_VERT}) {
      int lo = -1, hi = -1;
      EXPECT_TRUE(GetScrollRange(w, bar, &lo, &hi));
      EXPECT_EQ(lo, 0);
      EXPECT_EQ(hi, c.defaultMax);
      SCROLLINFO si;
      si.fMask = SIF_ALL;
      // Without a bar style the range query still answers 0..0, but the full query fails.
      EXPECT_EQ(GetScrollInfo(w, bar, &si), c.infoBefore ? TRUE : FALSE);
    }
    // Setting the vertical range gives the window information for both bars at once.
    EXPECT_TRUE(SetScrollRange(w, SB_VERT, 0, 100, FALSE));
    int lo = -1, hi = -1;
    EXPECT_TRUE(GetScrollRange(w, SB_HORZ, &lo, &hi));
    EXPECT_EQ(hi, 100) << "both bars have their information now";
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    EXPECT_TRUE(GetScrollInfo(w, SB_HORZ, &si));
    EXPECT_TRUE(GetScrollInfo(w, SB_VERT, &si));
    // Only a real change of range shows the bar. In the WS_HSCROLL case the vertical range was
    // already 0..100.
    EXPECT_EQ((GetWindowLongPtrW(w, GWL_STYLE) & WS_VSCROLL) != 0, c.vertical) << "a new range shows the bar";
    // Destroyed so the next case starts from a fresh window.
    DestroyWindow(w);
  }
}

// SetScrollInfo answers the position it leaves; a wrong size is refused and
// an inverted range is an empty one. SIF_DISABLENOSCROLL keeps a bar that
// cannot scroll, disabled.
TEST_F(ScrollBarTest, SetScrollInfoAnswersAndDisablesAsTheOriginal) {
  HWND w = Child(u"Host", u"", WS_VSCROLL, 20, 20, 100, 100, 60);
  // The cases run in order on one window, each starting from the state the previous case left. For
  // example, page 11 on range 0..50 caps the position at 50 - 11 + 1 = 40, and a range change
  // alone keeps that 40.
  struct Case {
    const char* what;
    UINT cbSize;
    UINT mask;
    int min, max;
    UINT page;
    int pos;
    int answer;
    int expectMin, expectMax;
  } cases[] = {
      {"position in range", sizeof(SCROLLINFO), SIF_RANGE | SIF_POS, 0, 50, 0, 20, 20, 0, 50},
      {"position past the end", sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 80, 50, 0, 50},
      {"page limits the position", sizeof(SCROLLINFO), SIF_PAGE, 0, 0, 11, 0, 40, 0, 50},
      {"range alone keeps the position", sizeof(SCROLLINFO), SIF_RANGE, 10, 200, 0, 0, 40, 10, 200},
      {"inverted range", sizeof(SCROLLINFO), SIF_RANGE, 30, 5, 0, 0, 0, 0, 0},
      {"single-value range", sizeof(SCROLLINFO), SIF_RANGE, 5, 5, 0, 0, 5, 5, 5},
      {"short size without the track position", UINT(sizeof(SCROLLINFO) - sizeof(int)), SIF_RANGE | SIF_POS, 0, 9,
       0, 3, 3, 0, 9},
      {"wrong size", 12, SIF_RANGE | SIF_POS, 0, 70, 0, 7, 0, 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SCROLLINFO si;
    si.cbSize = c.cbSize;
    si.fMask = c.mask;
    si.nMin = c.min;
    si.nMax = c.max;
    si.nPage = c.page;
    si.nPos = c.pos;
    // The answer is the position after the call. The refused 12-byte size answers 0 and leaves the
    // 0..9 range of the case before it.
    EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, FALSE), c.answer);
    int lo = -1, hi = -1;
    GetScrollRange(w, SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, c.expectMin);
    EXPECT_EQ(hi, c.expectMax);
  }

  // Without scrolling to do: hidden, or kept and disabled when asked.
  SCROLLINFO si;
  // A page of 10 covers the whole range 0..9, so there is nothing to scroll and the bar is hidden.
  si.fMask = SIF_RANGE | SIF_PAGE;
  si.nMin = 0;
  si.nMax = 9;
  si.nPage = 10;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_FALSE(GetWindowLongPtrW(w, GWL_STYLE) & WS_VSCROLL);
  // With range 0..99 there is room to scroll again, so the bar is shown.
  si.nMax = 99;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLongPtrW(w, GWL_STYLE) & WS_VSCROLL);
  // Range 0..5 under page 10 cannot scroll. SIF_DISABLENOSCROLL keeps the bar but disables it
  // instead of hiding it.
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
  si.nMax = 5;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLongPtrW(w, GWL_STYLE) & WS_VSCROLL) << "kept";
  SCROLLBARINFO sbi;
  ASSERT_TRUE(GetScrollBarInfo(w, OBJID_VSCROLL, &sbi));
  EXPECT_TRUE(sbi.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) << "disabled";
  // Disabling both arrows when both are already disabled changes nothing, so the call answers
  // FALSE.
  EXPECT_FALSE(EnableScrollBar(w, SB_VERT, ESB_DISABLE_BOTH)) << "already disabled";
  si.nMax = 50;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  ASSERT_TRUE(GetScrollBarInfo(w, OBJID_VSCROLL, &sbi));
  EXPECT_FALSE(sbi.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) << "enabled again once it can scroll";
}

// EnableScrollBar: a window's bar answers whether anything changed; the
// scroll bar control always answers TRUE and enables or disables its window
// with both arrows.
TEST_F(ScrollBarTest, EnableScrollBarAnswersAndEnablesTheControlWindow) {
  HWND w = Child(u"Host", u"", WS_VSCROLL | WS_HSCROLL, 20, 20, 100, 100, 70);
  HWND sb = Child(u"ScrollBar", u"", SBS_HORZ, 10, 300, 200, 16, 71);
  SetScrollRange(sb, SB_CTL, 0, 10, FALSE);
  // The cases run in order and build on each other. SB_BOTH answers TRUE when either bar changes.
  // Disabling one arrow of a fully disabled bar is a change, so the following SB_BOTH changes the
  // vertical bar again. The control answers TRUE even when nothing changes.
  struct Case {
    const char* what;
    HWND hwnd;
    UINT bar;
    UINT arrows;
    BOOL answer;
    BOOL controlEnabled;
  } cases[] = {
      {"vertical off", w, SB_VERT, ESB_DISABLE_BOTH, TRUE, TRUE},
      {"vertical off again", w, SB_VERT, ESB_DISABLE_BOTH, FALSE, TRUE},
      {"both off: horizontal changes", w, SB_BOTH, ESB_DISABLE_BOTH, TRUE, TRUE},
      {"both off again", w, SB_BOTH, ESB_DISABLE_BOTH, FALSE, TRUE},
      {"vertical one arrow", w, SB_VERT, ESB_DISABLE_LTUP, TRUE, TRUE},
      {"both: vertical changes", w, SB_BOTH, ESB_DISABLE_BOTH, TRUE, TRUE},
      {"control off", sb, SB_CTL, ESB_DISABLE_BOTH, TRUE, FALSE},
      {"control off again", sb, SB_CTL, ESB_DISABLE_BOTH, TRUE, FALSE},
      {"control one arrow", sb, SB_CTL, ESB_DISABLE_RTDN, TRUE, FALSE},
      {"control on", sb, SB_CTL, ESB_ENABLE_BOTH, TRUE, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EnableScrollBar(c.hwnd, c.bar, c.arrows), c.answer);
    // Disabling any arrow of the control disables its window; only ESB_ENABLE_BOTH enables it
    // again.
    EXPECT_EQ(IsWindowEnabled(sb), c.controlEnabled);
  }
  // Disabling the control's window disables its arrows.
  EnableWindow(sb, FALSE);
  SCROLLBARINFO sbi;
  ASSERT_TRUE(GetScrollBarInfo(sb, OBJID_CLIENT, &sbi));
  // The control's arrows report as unavailable through its client object once its window is
  // disabled.
  EXPECT_TRUE(sbi.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
  // SBM_SETRANGE answers the position it moved from, else 0.
  EnableWindow(sb, TRUE);
  SendMessageW(sb, SBM_SETPOS, 8, FALSE);
  // Range 0..20 still contains position 8, so nothing moves and the answer is 0.
  EXPECT_EQ(SendMessageW(sb, SBM_SETRANGE, 0, 20), 0) << "the position stays";
  // Range 0..5 clamps the position from 8 to 5, and the answer is the old position.
  EXPECT_EQ(SendMessageW(sb, SBM_SETRANGE, 0, 5), 8) << "moved from 8 to 5";
  EXPECT_EQ(SendMessageW(sb, SBM_GETPOS, 0, 0), 5);
}

}  // namespace
}  // namespace ctltest
