// Scroll bars of windows and the scroll-bar control, tracked with the mouse.
#include "ctltest.h"

namespace ctltest {
namespace {

class ScrollBarTest : public ControlsTest {
 protected:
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
  POINT o = ScreenOf(w, 0, 0);
  EXPECT_EQ(sbi.rcScrollBar.left, o.x + c.right);
  EXPECT_EQ(sbi.rcScrollBar.top, o.y);
  EXPECT_EQ(sbi.rcScrollBar.bottom, o.y + c.bottom);
  EXPECT_EQ(sbi.dxyLineButton, GetSystemMetrics(SM_CYVSCROLL));
  int len = sbi.rcScrollBar.bottom - sbi.rcScrollBar.top;
  int track = len - 2 * sbi.dxyLineButton;
  EXPECT_EQ(sbi.xyThumbTop, sbi.dxyLineButton);
  EXPECT_EQ(sbi.xyThumbBottom - sbi.xyThumbTop, track * 10 / 100);
  EXPECT_EQ(sbi.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE), 0u);
  int midX = (sbi.rcScrollBar.left + sbi.rcScrollBar.right) / 2;
  // The thumb is a raised button face; the track around it is the scroll-bar colour.
  EXPECT_EQ(ScreenPixel(midX, sbi.rcScrollBar.top + (sbi.xyThumbTop + sbi.xyThumbBottom) / 2),
            GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ScreenPixel(midX, sbi.rcScrollBar.top + sbi.xyThumbBottom + 20), GetSysColor(COLOR_SCROLLBAR));
  SetScrollPos(w, SB_VERT, 90, TRUE);
  GetScrollBarInfo(w, OBJID_VSCROLL, &sbi);
  EXPECT_EQ(sbi.xyThumbBottom, len - sbi.dxyLineButton) << "at the end the thumb touches the lower arrow";
  EXPECT_EQ(ScreenPixel(midX, sbi.rcScrollBar.top + sbi.xyThumbTop + 3), GetSysColor(COLOR_BTNFACE));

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
  Down(POINT{x, y});
  MoveTo(POINT{x, y + dy / 2});
  MoveTo(POINT{x, y + dy});
  Up(POINT{x, y + dy});
  Pump();
  std::vector<WORD> codes = Codes(WM_VSCROLL);
  ASSERT_GE(codes.size(), 3u) << testing::PrintToString(codes);
  EXPECT_EQ(codes[codes.size() - 2], SB_THUMBPOSITION);
  EXPECT_EQ(codes.back(), SB_ENDSCROLL);
  for (size_t i = 0; i + 2 < codes.size(); ++i) EXPECT_EQ(codes[i], SB_THUMBTRACK);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), SB_THUMBPOSITION), 1);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), SB_ENDSCROLL), 1);
  auto pos = std::find_if(log.notes.begin(), log.notes.end(),
                          [](const Note& n) { return n.msg == WM_VSCROLL && n.code == SB_THUMBPOSITION; });
  EXPECT_EQ(short(HIWORD(pos->wParam)), 45);
  EXPECT_EQ(seen, 45);
  EXPECT_EQ(pos->from, nullptr) << "a window's own bar sends lParam 0";
}

TEST_F(ScrollBarTest, ArrowsAndTrackSendLineAndPage) {
  HWND w = Scrolled();
  SetScrollPos(w, SB_VERT, 40, TRUE);
  SCROLLBARINFO sbi;
  GetScrollBarInfo(w, OBJID_VSCROLL, &sbi);
  int x = (sbi.rcScrollBar.left + sbi.rcScrollBar.right) / 2;
  struct Case {
    int y;
    WORD code;
  };
  const Case cases[] = {
      {sbi.rcScrollBar.top + 2, SB_LINEUP},
      {sbi.rcScrollBar.bottom - 2, SB_LINEDOWN},
      {sbi.rcScrollBar.top + sbi.xyThumbTop - 2, SB_PAGEUP},
      {sbi.rcScrollBar.top + sbi.xyThumbBottom + 2, SB_PAGEDOWN},
  };
  for (const Case& c : cases) {
    log.notes.clear();
    clock.Advance(1000);
    Down(POINT{x, c.y});
    Up(POINT{x, c.y});
    Pump();
    EXPECT_EQ(Codes(WM_VSCROLL), (std::vector<WORD>{c.code, SB_ENDSCROLL})) << c.code;
  }
}

TEST_F(ScrollBarTest, ScrollBarControlNotifiesItsParent) {
  HWND sb = Child(u"ScrollBar", u"", SBS_HORZ, 10, 300, 200, 16, 41);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_POS;
  si.nMax = 10;
  si.nPos = 5;
  SetScrollInfo(sb, SB_CTL, &si, TRUE);
  EXPECT_EQ(SendMessageW(sb, SBM_GETPOS, 0, 0), 5);
  Click(sb, 195, 8);
  std::vector<WORD> codes = Codes(WM_HSCROLL);
  EXPECT_EQ(codes, (std::vector<WORD>{SB_LINERIGHT, SB_ENDSCROLL}));
  EXPECT_EQ(log.notes.front().from, sb);
  SCROLLBARINFO sbi;
  ASSERT_TRUE(GetScrollBarInfo(sb, OBJID_CLIENT, &sbi));
  EXPECT_EQ(sbi.rcScrollBar.right - sbi.rcScrollBar.left, 200);
}

}  // namespace
}  // namespace ctltest
