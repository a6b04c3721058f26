// The track bar window driven by messages and by injected mouse and keys.
#include "cctest.h"

using cctest::ControlTest;
using cctest::Event;

namespace {

// Fixture for track bars made with Child. Codes drains the recorded notifications, so each call
// sees only what happened since the last TakeEvents or Codes.
class TrackBarTest : public ControlTest {
 protected:
  // Every bar starts with range 0..100 and page size 10, so tests can count pages in steps of 10.
  // Callers swap w and h for vertical bars.
  HWND Bar(DWORD style = 0, int w = 220, int h = 40) {
    HWND tb = Child(TRACKBAR_CLASSW, style, 10, 10, w, h);
    EXPECT_NE(tb, nullptr);
    SendMessageW(tb, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
    SendMessageW(tb, TBM_SETPAGESIZE, 0, 10);
    return tb;
  }
  static RECT Thumb(HWND tb) {
    RECT r;
    SendMessageW(tb, TBM_GETTHUMBRECT, 0, LPARAM(&r));
    return r;
  }
  static RECT Channel(HWND tb) {
    RECT r;
    SendMessageW(tb, TBM_GETCHANNELRECT, 0, LPARAM(&r));
    return r;
  }
  static LONG Pos(HWND tb) { return LONG(SendMessageW(tb, TBM_GETPOS, 0, 0)); }
  // Keeps only the notification codes of the given message and discards every other event drained
  // with them.
  std::vector<WORD> Codes(UINT msg) {
    std::vector<WORD> out;
    for (const Event& e : TakeEvents())
      if (e.msg == msg) out.push_back(e.code);
    return out;
  }
};

}  // namespace

TEST_F(TrackBarTest, MessagesSetAndReadTheState) {
  HWND tb = Bar(TBS_AUTOTICKS | TBS_ENABLESELRANGE);
  // Each 16-bit half of lParam is read as signed, so WORD(-20) gives a minimum of -20.
  SendMessageW(tb, TBM_SETRANGE, TRUE, MAKELPARAM(WORD(-20), 20));
  EXPECT_EQ(SendMessageW(tb, TBM_GETRANGEMIN, 0, 0), -20) << "the words of the range are signed";
  EXPECT_EQ(SendMessageW(tb, TBM_GETRANGEMAX, 0, 0), 20);
  // Positions outside -20..20 clamp to the nearer end.
  SendMessageW(tb, TBM_SETPOS, TRUE, 99);
  EXPECT_EQ(Pos(tb), 20);
  SendMessageW(tb, TBM_SETPOS, TRUE, -99);
  EXPECT_EQ(Pos(tb), -20);
  // Bar set the page size to 10, so 10 comes back; the line size starts at 1.
  EXPECT_EQ(SendMessageW(tb, TBM_SETPAGESIZE, 0, 7), 10) << "the old page size comes back";
  EXPECT_EQ(SendMessageW(tb, TBM_GETPAGESIZE, 0, 0), 7);
  EXPECT_EQ(SendMessageW(tb, TBM_SETLINESIZE, 0, 3), 1);
  EXPECT_EQ(SendMessageW(tb, TBM_GETLINESIZE, 0, 0), 3);
  // Automatic tics every 10 over -20..20 give the two ends plus -10, 0 and 10. TBM_GETTIC indexes
  // only the three inner tics, so index 0 gives -10 and index 3, past them, gives -1.
  SendMessageW(tb, TBM_SETTICFREQ, 10, 0);
  EXPECT_EQ(SendMessageW(tb, TBM_GETNUMTICS, 0, 0), 5);  // -20, -10, 0, 10, 20
  EXPECT_EQ(SendMessageW(tb, TBM_GETTIC, 0, 0), -10);
  EXPECT_EQ(SendMessageW(tb, TBM_GETTIC, 3, 0), -1);
  auto* tics = reinterpret_cast<const DWORD*>(SendMessageW(tb, TBM_GETPTICS, 0, 0));
  ASSERT_NE(tics, nullptr);
  // The tic array also holds only the inner tics, so its second entry is 0.
  EXPECT_EQ(LONG(tics[1]), 0);
  // The pixel of a tic is where the thumb's centre sits at that position.
  SendMessageW(tb, TBM_SETPOS, TRUE, 10);
  RECT th = Thumb(tb);
  // Inner tic 2 is 10, which is where the thumb now sits.
  EXPECT_EQ(SendMessageW(tb, TBM_GETTICPOS, 2, 0), (th.left + th.right) / 2);
  SendMessageW(tb, TBM_SETSEL, FALSE, MAKELPARAM(WORD(-5), 5));
  EXPECT_EQ(SendMessageW(tb, TBM_GETSELSTART, 0, 0), -5);
  EXPECT_EQ(SendMessageW(tb, TBM_GETSELEND, 0, 0), 5);
  SendMessageW(tb, TBM_CLEARSEL, FALSE, 0);
  EXPECT_EQ(SendMessageW(tb, TBM_GETSELEND, 0, 0), 0);
  // No message above notifies the parent.
  EXPECT_TRUE(TakeEvents().empty());
  // Unlike TBM_SETPOS, this message sends the parent one TB_THUMBPOSITION.
  SendMessageW(tb, TBM_SETPOSNOTIFY, 0, 0);
  auto ev = TakeEvents();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].code, TB_THUMBPOSITION);
}

// What the range, selection, page, tic and tip-side messages keep and
// answer, message by message, on a bar whose range runs 5..10.
TEST_F(TrackBarTest, MessagesAnswerAsThePlatformDoes) {
  // Each enumerator indexes readMsg, the message that reads that value back after a step.
  enum Read { kMin, kMax, kPos, kSelStart, kSelEnd, kPage, kNumTics };
  const UINT readMsg[] = {TBM_GETRANGEMIN, TBM_GETRANGEMAX, TBM_GETPOS, TBM_GETSELSTART,
                          TBM_GETSELEND,   TBM_GETPAGESIZE, TBM_GETNUMTICS};
  struct Step {
    const char* what;
    DWORD style;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT answer;  // of the message itself
    Read read;
    LRESULT value;   // read back afterwards
  };
  const LPARAM none = 0;
  // Worked answers for a 5..10 bar at 7. The default page size tracks a fifth of the span: 5/5 = 1
  // here and 100/5 = 20 after range 0..100. TBM_SETTICFREQ 3 counts from 5, so its only inner tic
  // is 8; that replaces the 7 and gives 2 ends plus 1 = 3.
  const Step steps[] = {
      {"range in the order given", 0, TBM_SETRANGE, TRUE, MAKELPARAM(10, 0), 0, kMin, 10},
      {"range in the order given", 0, TBM_SETRANGE, TRUE, MAKELPARAM(10, 0), 0, kMax, 0},
      {"reversed range: up to the minimum, down to the maximum", 0, TBM_SETRANGE, TRUE, MAKELPARAM(10, 0), 0,
       kPos, 0},
      {"range max below the min is kept", 0, TBM_SETRANGEMAX, TRUE, 2, 0, kMax, 2},
      {"range min above the max is kept", 0, TBM_SETRANGEMIN, TRUE, 20, 0, kMin, 20},
      {"range min", 0, TBM_SETRANGEMIN, TRUE, -10, 0, kMin, -10},
      {"selection start below the range", TBS_ENABLESELRANGE, TBM_SETSEL, TRUE, MAKELPARAM(0, 10), 0, kSelStart, 5},
      {"selection end in the range", TBS_ENABLESELRANGE, TBM_SETSEL, TRUE, MAKELPARAM(0, 10), 0, kSelEnd, 10},
      {"selection end past the range", TBS_ENABLESELRANGE, TBM_SETSEL, TRUE, MAKELPARAM(5, 20), 0, kSelEnd, 10},
      {"selection end past the range", TBS_ENABLESELRANGE, TBM_SETSELEND, TRUE, 20, 0, kSelEnd, 10},
      {"selection end before its start", TBS_ENABLESELRANGE, TBM_SETSELEND, FALSE, 2, 0, kSelEnd, 2},
      {"selection start below the range", TBS_ENABLESELRANGE, TBM_SETSELSTART, TRUE, 0, 0, kSelStart, 5},
      {"selection start past the range", TBS_ENABLESELRANGE, TBM_SETSELSTART, TRUE, 20, 0, kSelStart, 20},
      {"no selection without TBS_ENABLESELRANGE", 0, TBM_SETSEL, TRUE, MAKELPARAM(6, 8), 0, kSelStart, 0},
      {"no selection without TBS_ENABLESELRANGE", 0, TBM_SETSEL, TRUE, MAKELPARAM(6, 8), 0, kSelEnd, 0},
      {"no selection without TBS_ENABLESELRANGE", 0, TBM_SETSELEND, TRUE, 8, 0, kSelEnd, 0},
      {"no selection without TBS_ENABLESELRANGE", 0, TBM_SETSELSTART, TRUE, 6, 0, kSelStart, 0},
      {"page size answers the old one", 0, TBM_SETPAGESIZE, 0, 3, 1, kPage, 3},
      {"page size -1 is the default again", 0, TBM_SETPAGESIZE, 0, -1, 1, kPage, 1},
      {"page size 0 is kept", 0, TBM_SETPAGESIZE, 0, 0, 1, kPage, 0},
      {"page size below -1 is kept", 0, TBM_SETPAGESIZE, 0, -2, 1, kPage, -2},
      {"the default page follows the range", 0, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100), 0, kPage, 20},
      {"tic on the minimum", 0, TBM_SETTIC, 0, 5, TRUE, kNumTics, 3},
      {"tic on the maximum", 0, TBM_SETTIC, 0, 10, TRUE, kNumTics, 3},
      {"tic inside", 0, TBM_SETTIC, 0, 7, TRUE, kNumTics, 3},
      {"tic below the range", 0, TBM_SETTIC, 0, 4, FALSE, kNumTics, 2},
      {"tic past the range", 0, TBM_SETTIC, 0, 11, FALSE, kNumTics, 2},
      {"automatic tics replace single ones", TBS_AUTOTICKS, TBM_SETTICFREQ, 3, none, 0, kNumTics, 3},
  };
  // Each step runs on a new bar with range 5..10 and position 7, so no step carries state into the
  // next.
  for (const Step& s : steps) {
    HWND tb = Child(TRACKBAR_CLASSW, s.style, 10, 10, 220, 40);
    SendMessageW(tb, TBM_SETRANGE, FALSE, MAKELPARAM(5, 10));
    SendMessageW(tb, TBM_SETPOS, FALSE, 7);
    // A single tic at 7 is set first so the frequency step can show it being replaced.
    if (s.msg == TBM_SETTICFREQ) SendMessageW(tb, TBM_SETTIC, 0, 7);
    EXPECT_EQ(SendMessageW(tb, s.msg, s.wParam, s.lParam), s.answer) << s.what;
    EXPECT_EQ(SendMessageW(tb, readMsg[s.read], 0, 0), s.value) << s.what;
    DestroyWindow(tb);
  }
  // -1 brings back the page size that follows the range.
  HWND tb = Bar();
  // The old size 10 comes back. The restored default is 100/5 = 20, and after the range changes it
  // becomes 50/5 = 10.
  EXPECT_EQ(SendMessageW(tb, TBM_SETPAGESIZE, 0, -1), 10);
  EXPECT_EQ(SendMessageW(tb, TBM_GETPAGESIZE, 0, 0), 20);
  SendMessageW(tb, TBM_SETRANGE, TRUE, MAKELPARAM(0, 50));
  EXPECT_EQ(SendMessageW(tb, TBM_GETPAGESIZE, 0, 0), 10);
  // A page size set explicitly no longer follows later range changes.
  SendMessageW(tb, TBM_SETPAGESIZE, 0, 7);
  SendMessageW(tb, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
  EXPECT_EQ(SendMessageW(tb, TBM_GETPAGESIZE, 0, 0), 7) << "a page size set stays";
  // The tip side answers the side before.
  EXPECT_EQ(SendMessageW(tb, TBM_SETTIPSIDE, TBTS_TOP, 0), LRESULT(TBTS_TOP));
  EXPECT_EQ(SendMessageW(tb, TBM_SETTIPSIDE, TBTS_LEFT, 0), LRESULT(TBTS_TOP));
  EXPECT_EQ(SendMessageW(tb, TBM_SETTIPSIDE, TBTS_BOTTOM, 0), LRESULT(TBTS_LEFT));
  EXPECT_EQ(SendMessageW(tb, TBM_SETTIPSIDE, TBTS_RIGHT, 0), LRESULT(TBTS_BOTTOM));
}

TEST_F(TrackBarTest, DraggingTheThumbMovesItAndTellsTheParent) {
  struct Case {
    DWORD style;
    UINT msg;
  } cases[] = {{TBS_HORZ, WM_HSCROLL}, {TBS_VERT, WM_VSCROLL}};
  for (const Case& c : cases) {
    bool vertical = c.style & TBS_VERT;
    // A vertical bar is given the 40 by 220 size so that its channel runs along y.
    HWND tb = vertical ? Bar(c.style, 40, 220) : Bar(c.style);
    SendMessageW(tb, TBM_SETPOS, TRUE, 20);
    // Drops anything recorded so far, so the event checks see only the drag.
    TakeEvents();
    RECT th = Thumb(tb);
    int cx = (th.left + th.right) / 2, cy = (th.top + th.bottom) / 2;
    Press(tb, cx, cy);
    EXPECT_EQ(GetCapture(), tb);
    EXPECT_EQ(Pos(tb), 20) << "pressing the thumb does not move it";
    // Drag 80 pixels along the bar in two moves.
    MoveTo(tb, vertical ? cx : cx + 40, vertical ? cy + 40 : cy);
    MoveTo(tb, vertical ? cx : cx + 80, vertical ? cy + 80 : cy);
    LONG during = Pos(tb);
    EXPECT_GT(during, 20);
    RECT now = Thumb(tb);
    EXPECT_NEAR(vertical ? (now.top + now.bottom) / 2 : (now.left + now.right) / 2, (vertical ? cy : cx) + 80, 1)
        << "the thumb follows the cursor";
    Release();
    EXPECT_EQ(GetCapture(), nullptr);
    // Releasing the button keeps the position reached during the drag.
    EXPECT_EQ(Pos(tb), during);
    auto ev = TakeEvents();
    // Track notifications arrive while moving. The last three are a final TB_THUMBTRACK and a
    // TB_THUMBPOSITION, both carrying the end position, followed by TB_ENDTRACK.
    ASSERT_GE(ev.size(), 4u);
    for (const Event& e : ev) {
      EXPECT_EQ(e.msg, c.msg);
      EXPECT_EQ(e.from, tb);
    }
    EXPECT_EQ(ev[0].code, TB_THUMBTRACK);
    EXPECT_EQ(ev[ev.size() - 3].code, TB_THUMBTRACK);
    EXPECT_EQ(ev[ev.size() - 3].pos, during);
    EXPECT_EQ(ev[ev.size() - 2].code, TB_THUMBPOSITION);
    EXPECT_EQ(ev[ev.size() - 2].pos, during);
    EXPECT_EQ(ev.back().code, TB_ENDTRACK);
    DestroyWindow(tb);
  }
}

TEST_F(TrackBarTest, ClickingTheChannelPagesTowardTheCursorAndRepeats) {
  HWND tb = Bar();
  SendMessageW(tb, TBM_SETPOS, TRUE, 50);
  RECT th = Thumb(tb);
  int y = (th.top + th.bottom) / 2;
  // A click on the left pages down in value by one page.
  Click(tb, th.left - 30, y);
  EXPECT_EQ(Pos(tb), 40);
  EXPECT_EQ(Codes(WM_HSCROLL), (std::vector<WORD>{TB_PAGEUP, TB_ENDTRACK}));
  // Holding the button near the right end repeats until the thumb is under it.
  RECT ch = Channel(tb);
  // A press two pixels inside the channel's right end pages toward the maximum at once. It pages
  // again each time the repeat fires, until the thumb lies under the cursor.
  Press(tb, ch.right - 2, y);
  EXPECT_EQ(Pos(tb), 50) << "the press itself pages once";
  // Twenty steps of 400 ms give the repeat enough time to page from 50 up to 100.
  for (int i = 0; i < 20; ++i) {
    clock.Advance(400);
    Pump();
  }
  EXPECT_EQ(Pos(tb), 100);
  Release();
  std::vector<WORD> codes = Codes(WM_HSCROLL);
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes.back(), TB_ENDTRACK);
  codes.pop_back();
  for (WORD c : codes) EXPECT_EQ(c, TB_PAGEDOWN);
  // The press's own page plus five repeats take 40 to 50, 60, 70, 80, 90 and 100: six TB_PAGEDOWN
  // codes before TB_ENDTRACK.
  EXPECT_EQ(codes.size(), 6u) << "40 to 100 in pages of 10";
  // A disabled bar ignores the mouse.
  EnableWindow(tb, FALSE);
  Click(tb, th.left - 30, y);
  EXPECT_EQ(Pos(tb), 100);
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(TrackBarTest, KeysStepThePosition) {
  HWND tb = Bar();
  // Line size 2 and page size 10 give the steps in the table below. Moves past either end clamp,
  // so 99 plus 2 gives 100 and 3 minus 10 gives 0.
  SendMessageW(tb, TBM_SETLINESIZE, 0, 2);
  struct Case {
    UINT vk;
    LONG from, want;
    WORD code;
  } cases[] = {
      {VK_RIGHT, 50, 52, TB_LINEDOWN}, {VK_DOWN, 50, 52, TB_LINEDOWN}, {VK_LEFT, 50, 48, TB_LINEUP},
      {VK_UP, 50, 48, TB_LINEUP},      {VK_NEXT, 50, 60, TB_PAGEDOWN}, {VK_PRIOR, 50, 40, TB_PAGEUP},
      {VK_HOME, 50, 0, TB_TOP},        {VK_END, 50, 100, TB_BOTTOM},   {VK_RIGHT, 99, 100, TB_LINEDOWN},
      {VK_PRIOR, 3, 0, TB_PAGEUP},
  };
  SetFocus(tb);
  for (const Case& c : cases) {
    // The position is reset and the events drained before each key, so the codes seen belong to
    // that key alone.
    SendMessageW(tb, TBM_SETPOS, TRUE, c.from);
    TakeEvents();
    Key(c.vk);
    EXPECT_EQ(Pos(tb), c.want) << "key " << c.vk;
    EXPECT_EQ(Codes(WM_HSCROLL), (std::vector<WORD>{c.code, TB_ENDTRACK})) << "key " << c.vk;
  }
  // Bit 1 of the dialog code is DLGC_WANTARROWS.
  EXPECT_EQ(SendMessageW(tb, WM_GETDLGCODE, 0, 0) & 1, 1) << "the bar wants the arrow keys";
}

TEST_F(TrackBarTest, ChannelRectOfAVerticalBarIsTransposed) {
  // The vertical bar has the same size with width and height swapped.
  HWND h = Bar(TBS_HORZ, 220, 40);
  HWND v = Bar(TBS_VERT, 40, 220);
  RECT hc = Channel(h), vc = Channel(v);
  // Both report the channel as lying along x.
  EXPECT_GT(hc.right - hc.left, hc.bottom - hc.top);
  EXPECT_GT(vc.right - vc.left, vc.bottom - vc.top);
  EXPECT_EQ(hc, vc) << "a bar turned upright reports the same frame";
  // The vertical thumb lies across the transposed channel: the channel's
  // "top..bottom" are x coordinates inside the thumb.
  RECT vt = Thumb(v);
  EXPECT_LT(vt.left, vc.top);
  EXPECT_GT(vt.right, vc.bottom);
  EXPECT_GT(vt.bottom - vt.top, 0);
  RECT ht = Thumb(h);
  EXPECT_LT(ht.top, hc.top);
  EXPECT_GT(ht.bottom, hc.bottom);
}

namespace {
// Holds one custom-draw notification as received: its draw stage, item spec and rectangle, logged
// in arrival order.
struct DrawLog {
  DWORD stage;
  DWORD_PTR item;
  RECT rc;
};
}  // namespace

TEST_F(TrackBarTest, CustomDrawSkipsDefaultDrawingPerItem) {
  const COLORREF bg = RGB(10, 200, 30);
  // The pixel checks below count pixels that differ from this background colour bg.
  ctlColor = CreateSolidBrush(bg);
  HWND tb = Bar(TBS_AUTOTICKS);
  SendMessageW(tb, TBM_SETTICFREQ, 10, 0);
  SendMessageW(tb, TBM_SETPOS, TRUE, 30);
  // Taken before painting; each item notification's rectangle must match these.
  RECT th = Thumb(tb), ch = Channel(tb);
  struct Case {
    LRESULT pre;              // answer to the pre-paint stage
    DWORD_PTR skip;           // item answered with CDRF_SKIPDEFAULT (0 none)
    bool thumbDrawn;          // default thumb pixels expected
    // Counts the item pre-paint notifications expected: none unless pre-paint answers
    // CDRF_NOTIFYITEMDRAW, and three when it does.
    size_t itemNotifications;
  } cases[] = {
      {CDRF_DODEFAULT, 0, true, 0},
      {CDRF_NOTIFYITEMDRAW, 0, true, 3},
      {CDRF_NOTIFYITEMDRAW, TBCD_THUMB, false, 3},
      {CDRF_NOTIFYITEMDRAW, TBCD_CHANNEL, true, 3},
  };
  for (const Case& c : cases) {
    std::vector<DrawLog> log;
    onNotify = [&](NMHDR* h, LRESULT* r) {
      if (h->code != NM_CUSTOMDRAW) return false;
      auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(h);
      log.push_back({cd->dwDrawStage, cd->dwItemSpec, cd->rc});
      if (cd->dwDrawStage == CDDS_PREPAINT) *r = c.pre;
      // Only the item whose spec equals skip is answered with CDRF_SKIPDEFAULT; with skip 0, every
      // item gets CDRF_DODEFAULT.
      if (cd->dwDrawStage == CDDS_ITEMPREPAINT) *r = cd->dwItemSpec == c.skip ? CDRF_SKIPDEFAULT : CDRF_DODEFAULT;
      return true;
    };
    // The canvas is filled with magenta so the pixels the bar painted stand out; WM_PAINT receives
    // the canvas's DC in wParam.
    cctest::Canvas canvas(220, 40, RGB(255, 0, 255));
    SendMessageW(tb, WM_PAINT, WPARAM(canvas.dc()), 0);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].stage, CDDS_PREPAINT);
    size_t items = 0;
    for (const DrawLog& l : log) {
      if (l.stage != CDDS_ITEMPREPAINT) continue;
      ++items;
      if (l.item == TBCD_THUMB) EXPECT_EQ(l.rc, th);
      if (l.item == TBCD_CHANNEL) EXPECT_EQ(l.rc, ch);
    }
    EXPECT_EQ(items, c.itemNotifications);
    // Outside the channel, the thumb's rectangle shows either the default
    // thumb or only the parent's background.
    int other = canvas.CountOther(th, bg, &ch);
    if (c.thumbDrawn)
      EXPECT_GT(other, 0) << "skip " << c.skip;
    else
      EXPECT_EQ(other, 0) << "no default thumb pixels may remain";
    // With the channel skipped, the part of it left of the thumb shows only the background colour.
    if (c.skip == TBCD_CHANNEL) {
      RECT left = ch;
      left.right = th.left;  // the channel left of the thumb
      EXPECT_EQ(canvas.CountOther(left, bg), 0) << "the channel was skipped";
    }
  }
  // Skipping everything at pre-paint leaves the DC untouched.
  onNotify = [](NMHDR* h, LRESULT* r) {
    if (h->code != NM_CUSTOMDRAW) return false;
    *r = CDRF_SKIPDEFAULT;
    return true;
  };
  cctest::Canvas canvas(220, 40, RGB(255, 0, 255));
  SendMessageW(tb, WM_PAINT, WPARAM(canvas.dc()), 0);
  RECT all{0, 0, 220, 40};
  // Every pixel still has the canvas's magenta, so nothing was painted.
  EXPECT_EQ(canvas.CountOther(all, RGB(255, 0, 255)), 0);
}

TEST_F(TrackBarTest, StateBelongsToEachWindowAndSuperclassesWork) {
  WNDCLASSW base;
  ASSERT_TRUE(GetClassInfoW(nullptr, TRACKBAR_CLASSW, &base));
  // The superclass copies the track bar's class, renames it and drops CS_GLOBALCLASS before
  // registering it.
  WNDCLASSW sup = base;
  sup.lpszClassName = u"MyTrackBar";
  sup.style &= ~CS_GLOBALCLASS;
  ASSERT_NE(RegisterClassW(&sup), 0);
  // The last argument gives each child its own id, 1 and 2.
  HWND a = Child(u"MyTrackBar", 0, 10, 10, 200, 40, 1);
  HWND b = Child(TRACKBAR_CLASSW, 0, 10, 60, 200, 40, 2);
  SendMessageW(a, TBM_SETPOS, TRUE, 70);
  SendMessageW(b, TBM_SETPOS, TRUE, 5);
  EXPECT_EQ(Pos(a), 70);
  EXPECT_EQ(Pos(b), 5);
  // Destroying one window must leave the other's position untouched, which shows that state is
  // held per window.
  DestroyWindow(a);
  EXPECT_EQ(Pos(b), 5);
}
