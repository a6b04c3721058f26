// The progress bar and the up-down control.
#include "cctest.h"

using cctest::ControlTest;
using cctest::Event;

namespace {
class ProgressTest : public ControlTest {};
// Spin creates a fresh buddy window and an up-down with ID 5 beside it, but does not attach them.
// Tests send UDM_SETBUDDY themselves, and each call replaces the buddy member.
class UpDownTest : public ControlTest {
 protected:
  HWND buddy = nullptr;
  HWND Spin(DWORD style, int lower, int upper) {
    buddy = Make("buddy", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, parent);
    HWND ud = Child(UPDOWN_CLASSW, style, 90, 10, 16, 20, 5);
    EXPECT_NE(ud, nullptr);
    SendMessageW(ud, UDM_SETRANGE32, WPARAM(lower), LPARAM(upper));
    return ud;
  }
  std::u16string BuddyText() {
    char16_t buf[64] = {};
    GetWindowTextW(buddy, buf, 64);
    return buf;
  }
};
}  // namespace

TEST_F(ProgressTest, RangePositionAndSteps) {
  HWND pb = Child(PROGRESS_CLASSW, 0, 10, 10, 200, 20);
  // With wParam 0, PBM_GETRANGE answers the high end.
  EXPECT_EQ(SendMessageW(pb, PBM_GETRANGE, 0, 0), 100) << "default range 0..100";
  // PBM_SETRANGE32 answers the old range packed into one result, low end in the low word and high
  // end in the high word.
  EXPECT_EQ(SendMessageW(pb, PBM_SETRANGE32, 10, 60), MAKELRESULT(0, 100)) << "the old range comes back";
  PBRANGE r;
  EXPECT_EQ(SendMessageW(pb, PBM_GETRANGE, 1, LPARAM(&r)), 10) << "wParam 1 asks for the low end";
  EXPECT_EQ(r.iLow, 10);
  EXPECT_EQ(r.iHigh, 60);
  // The old position 0 lies below the new range 10..60, so it is clamped up to 10.
  EXPECT_EQ(SendMessageW(pb, PBM_GETPOS, 0, 0), 10) << "the position is kept inside the range";
  // Each row is traced from the previous one. SETPOS 99 clamps to 60. DELTAPOS -80 from 60 gives
  // -20, clamped to 10. SETSTEP answers the old step of 10 and leaves the position alone. STEPIT
  // goes 10, 30, 50, then 70, which wraps to (70 - 10) % 50 + 10 = 20.
  struct Case {
    UINT msg;
    WPARAM w;
    LRESULT wantReturn;
    LRESULT wantPos;
  } cases[] = {
      {PBM_SETPOS, 30, 10, 30},   {PBM_DELTAPOS, 5, 30, 35},   {PBM_SETPOS, 99, 35, 60},
      {PBM_DELTAPOS, WPARAM(-80), 60, 10}, {PBM_SETSTEP, 20, 10, 10}, {PBM_STEPIT, 0, 10, 30},
      {PBM_STEPIT, 0, 30, 50},    {PBM_STEPIT, 0, 50, 20},  // past the end it starts over
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SendMessageW(pb, c.msg, c.w, 0), c.wantReturn) << std::hex << c.msg;
    EXPECT_EQ(SendMessageW(pb, PBM_GETPOS, 0, 0), c.wantPos) << std::hex << c.msg;
  }
  SendMessageW(pb, PBM_SETRANGE, 0, MAKELPARAM(0, 200));
  EXPECT_EQ(SendMessageW(pb, PBM_GETRANGE, FALSE, 0), 200);
}

// PBM_STEPIT goes round the range from either end as often as the step
// reaches; an empty range does not move.
TEST_F(ProgressTest, SteppingWrapsRoundTheRange) {
  struct Case {
    int low, high, step;
  } cases[] = {{3, 15, 5}, {3, 15, -5}, {3, 15, 50}, {-15, 15, 5}, {-15, 15, -5}, {-15, 15, 50}, {4, 4, 3}};
  for (const Case& c : cases) {
    HWND pb = Child(PROGRESS_CLASSW, 0, 10, 10, 200, 20);
    SendMessageW(pb, PBM_SETRANGE32, c.low, c.high);
    SendMessageW(pb, PBM_SETSTEP, WPARAM(c.step), 0);
    // Position 0 is clamped to the low end whenever 0 lies outside the range, so 3..15 starts at
    // 3.
    SendMessageW(pb, PBM_SETPOS, 0, 0);
    for (int i = 0; i < 10; ++i) {
      int old = int(SendMessageW(pb, PBM_GETPOS, 0, 0));
      int want = old;
      // When low equals high the range is empty, and stepping leaves the position unchanged.
      if (c.low != c.high) {
        want = old + c.step;
        // For 3..15 by 5, the position 13 steps to 18, which wraps to (18 - 3) % 12 + 3 = 6. By
        // -5, the position 3 steps to -2, which becomes (-5) % 12 + 15 = 10, since C++ keeps the
        // sign of the dividend. By 50, 3 becomes 53, which wraps to 50 % 12 + 3 = 5.
        if (want > c.high) want = (want - c.low) % (c.high - c.low) + c.low;
        if (want < c.low) want = (want - c.low) % (c.high - c.low) + c.high;
      }
      // PBM_STEPIT answers the position it had before the step.
      EXPECT_EQ(SendMessageW(pb, PBM_STEPIT, 0, 0), old) << c.low << ".." << c.high << " by " << c.step;
      EXPECT_EQ(SendMessageW(pb, PBM_GETPOS, 0, 0), want) << c.low << ".." << c.high << " by " << c.step;
    }
    DestroyWindow(pb);
  }
}

// A program busy in a loop reads no messages: the bar is painted at once by
// every message that moves it, and nothing waits to be painted afterwards.
TEST_F(ProgressTest, MovingThePositionPaintsAtOnce) {
  struct Case {
    UINT msg;
    WPARAM w;
  } cases[] = {{PBM_SETPOS, 40}, {PBM_DELTAPOS, 15}, {PBM_STEPIT, 0}};
  for (const Case& c : cases) {
    HWND pb = Child(PROGRESS_CLASSW, PBS_SMOOTH, 10, 10, 200, 20);
    // Pumping handles the creation paint first, so the assertion can start from an empty update
    // region.
    Pump();
    RECT dirty;
    ASSERT_FALSE(GetUpdateRect(pb, &dirty, FALSE));
    SendMessageW(pb, c.msg, c.w, 0);
    // If the message only invalidated the bar instead of painting it, an update region would be
    // left here.
    EXPECT_FALSE(GetUpdateRect(pb, &dirty, FALSE)) << std::hex << c.msg;
    DestroyWindow(pb);
  }
}

// PBM_SETSTATE answers the state before; a state that is none of the three
// is refused with 0 and changes nothing.
TEST_F(ProgressTest, StatesAreChecked) {
  HWND pb = Child(PROGRESS_CLASSW, 0, 10, 10, 200, 20);
  struct Case {
    WPARAM set;
    LRESULT answer, after;
  } cases[] = {{PBST_ERROR, PBST_NORMAL, PBST_ERROR}, {0, 0, PBST_ERROR},      {4, 0, PBST_ERROR},
               {PBST_PAUSED, PBST_ERROR, PBST_PAUSED}, {PBST_NORMAL, PBST_PAUSED, PBST_NORMAL}};
  for (const Case& c : cases) {
    // Values 0 and 4 are refused with 0 and leave PBST_ERROR in place. A valid state answers the
    // state it replaces.
    EXPECT_EQ(SendMessageW(pb, PBM_SETSTATE, c.set, 0), c.answer) << c.set;
    EXPECT_EQ(SendMessageW(pb, PBM_GETSTATE, 0, 0), c.after) << c.set;
  }
}

TEST_F(ProgressTest, FilledPartGrowsFromTheStartSide) {
  const COLORREF bar = RGB(200, 0, 0), bk = RGB(0, 0, 200);
  struct Case {
    DWORD style;
    int w, h;
  } cases[] = {{PBS_SMOOTH, 200, 20}, {PBS_SMOOTH | PBS_VERTICAL, 20, 200}};
  for (const Case& c : cases) {
    HWND pb = Child(PROGRESS_CLASSW, c.style, 0, 0, c.w, c.h);
    SendMessageW(pb, PBM_SETBARCOLOR, 0, bar);
    SendMessageW(pb, PBM_SETBKCOLOR, 0, bk);
    // 50 within the default range 0..100 fills half the bar.
    SendMessageW(pb, PBM_SETPOS, 50, 0);
    cctest::Canvas canvas(c.w, c.h, RGB(255, 255, 255));
    SendMessageW(pb, WM_PAINT, WPARAM(canvas.dc()), 0);
    bool vertical = c.style & PBS_VERTICAL;
    // A quarter of the way in from the start is filled, three quarters is not.
    int mx = c.w / 2, my = c.h / 2;
    // The vertical bar fills from the bottom, so its filled sample sits at three quarters of the
    // height. The horizontal bar fills from the left, so its filled sample sits at a quarter of
    // the width.
    POINT filled = vertical ? POINT{mx, c.h * 3 / 4} : POINT{c.w / 4, my};
    POINT empty = vertical ? POINT{mx, c.h / 4} : POINT{c.w * 3 / 4, my};
    EXPECT_EQ(canvas.At(filled.x, filled.y), bar) << "vertical " << vertical;
    EXPECT_EQ(canvas.At(empty.x, empty.y), bk) << "vertical " << vertical;
    SendMessageW(pb, PBM_SETPOS, 100, 0);
    SendMessageW(pb, WM_PAINT, WPARAM(canvas.dc()), 0);
    EXPECT_EQ(canvas.At(empty.x, empty.y), bar) << "full at the maximum";
    DestroyWindow(pb);
  }
}

TEST_F(UpDownTest, ClickingTheArrowsStepsAndNotifies) {
  // UDS_SETBUDDYINT makes the control write each new position into the buddy's text.
  HWND ud = Spin(UDS_SETBUDDYINT, 0, 2000);
  SendMessageW(ud, UDM_SETBUDDY, WPARAM(buddy), 0);
  SendMessageW(ud, UDM_SETPOS32, 0, 1233);
  EXPECT_EQ(BuddyText(), u"1,233") << "thousands are grouped";
  TakeEvents();
  // In the 16 by 20 control, y 3 hits the up arrow and y 17 hits the down arrow.
  Click(ud, 8, 3);  // upper half
  EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 1234);
  EXPECT_EQ(BuddyText(), u"1,234");
  auto ev = TakeEvents();
  // The parent sees UDN_DELTAPOS first, then WM_VSCROLL carrying the new position on the press,
  // then SB_ENDSCROLL on release. The codes are written as 4 and 8 numerically.
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0].notify, UDN_DELTAPOS);
  EXPECT_EQ(ev[1].msg, UINT(WM_VSCROLL));
  EXPECT_EQ(ev[1].code, 4) << "SB_THUMBPOSITION";
  EXPECT_EQ(ev[1].pos, 1234);
  EXPECT_EQ(ev[2].code, 8) << "SB_ENDSCROLL on release";
  Click(ud, 8, 17);  // lower half
  EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 1233);
  // The parent may refuse a step, or change it.
  onNotify = [](NMHDR* h, LRESULT* r) {
    if (h->code != UDN_DELTAPOS) return false;
    auto* nm = reinterpret_cast<NMUPDOWN*>(h);
    *r = nm->iDelta < 0;  // refuse going down
    // Multiplying the delta by 10 turns an up step into +10, which is why 1233 becomes 1243. A
    // nonzero result refuses the step, so going down leaves 1233.
    nm->iDelta *= 10;
    return true;
  };
  Click(ud, 8, 17);
  EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 1233);
  Click(ud, 8, 3);
  EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 1243);
  // A number typed into the buddy is read back; text that is no number is an error.
  SetWindowTextW(buddy, u"77");
  // UDM_GETPOS puts the position in the low word; a high word of 0 means no error.
  EXPECT_EQ(SendMessageW(ud, UDM_GETPOS, 0, 0), MAKELRESULT(77, 0));
  SetWindowTextW(buddy, u"x");
  BOOL err = FALSE;
  SendMessageW(ud, UDM_GETPOS32, 0, LPARAM(&err));
  EXPECT_TRUE(err);
}

// UDM_GETPOS carries the error flag in its high word (UDM_GETPOS32 through
// lParam) whenever the position does not come from a buddy's number.
TEST_F(UpDownTest, GetPosFlagsAnErrorWithoutABuddyNumber) {
  struct Case {
    const char* what;
    DWORD style;
    bool withBuddy;
    const char16_t* text;
    LRESULT pos;
    BOOL error;
  } cases[] = {
      {"no buddy", 0, false, nullptr, 50, TRUE},
      {"a buddy but no UDS_SETBUDDYINT", 0, true, u"7", 50, TRUE},
      {"UDS_SETBUDDYINT without a buddy", UDS_SETBUDDYINT, false, nullptr, 50, TRUE},
      {"a buddy's number", UDS_SETBUDDYINT, true, u"7", 7, FALSE},
      {"a buddy's number with thousands", UDS_SETBUDDYINT, true, u"1,000", 100, TRUE},
      {"a buddy's text that is no number", UDS_SETBUDDYINT, true, u"x", 50, TRUE},
  };
  for (const Case& c : cases) {
    HWND ud = Child(UPDOWN_CLASSW, c.style, 90, 10, 16, 20, 5);
    SendMessageW(ud, UDM_SETRANGE32, 0, 100);
    SendMessageW(ud, UDM_SETPOS32, 0, 50);
    HWND b = nullptr;
    if (c.withBuddy) {
      b = Make("buddy", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, parent);
      SendMessageW(ud, UDM_SETBUDDY, WPARAM(b), 0);
      SetWindowTextW(b, c.text);
    }
    // The range is 0..100 and the position is 50. In the error cases the control's own position
    // (50 here) is answered, and the "1,000" case is expected to answer 100, the upper end, with
    // the error flag set.
    LRESULT r = SendMessageW(ud, UDM_GETPOS, 0, 0);
    EXPECT_EQ(LOWORD(r), c.pos) << c.what;
    EXPECT_EQ(HIWORD(r) != 0, bool(c.error)) << c.what;
    // err starts as the opposite of the expected flag, so the check also proves UDM_GETPOS32 wrote
    // it.
    BOOL err = !c.error;
    EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, LPARAM(&err)), c.pos) << c.what;
    EXPECT_EQ(err, c.error) << c.what;
    DestroyWindow(ud);
    if (b) DestroyWindow(b);
  }
}

TEST_F(UpDownTest, RangeEndsClampOrWrap) {
  struct Case {
    DWORD style;
    int lower, upper, start;
    bool up;
    int want;
  } cases[] = {
      {0, 0, 10, 10, true, 10},        {UDS_WRAP, 0, 10, 10, true, 0},   {0, 0, 10, 0, false, 0},
      {UDS_WRAP, 0, 10, 0, false, 10}, {0, 10, 0, 5, true, 4},           // a reversed range: up goes down
      {0, -5, 5, -5, true, -4},
  };
  for (const Case& c : cases) {
    HWND ud = Spin(c.style, c.lower, c.upper);
    SendMessageW(ud, UDM_SETPOS32, 0, c.start);
    Click(ud, 8, c.up ? 3 : 17);
    EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), c.want) << c.style << " " << c.lower << ".." << c.upper;
    DestroyWindow(ud);
    // Spin made a new buddy for this case, so it is destroyed along with the control.
    DestroyWindow(buddy);
  }
}

TEST_F(UpDownTest, HoldingAnArrowRepeatsFasterOverTime) {
  HWND ud = Spin(0, 0, 1000);
  Press(ud, 8, 3);
  EXPECT_EQ(GetCapture(), ud);
  // Pressing steps once at once, before any repeat timer fires.
  EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 1);
  // The test advances its clock instead of waiting in real time. The first repeat comes after 500
  // ms.
  clock.Advance(500);  // first repeat after the initial delay
  Pump();
  EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 2);
  // The clock ends at 500 + 14 * 100 = 1900 ms held. That is one step at the press, one at 500 ms
  // and 14 repeats, giving 16.
  for (int i = 0; i < 14; ++i) {  // up to 1.9 s held
    clock.Advance(100);
    Pump();
  }
  EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 16) << "one per repeat for the first two seconds";
  // The clock is now at 2900 ms held, past the two seconds after which each repeat adds 5.
  clock.Advance(1000);  // past two seconds held: steps of 5
  Pump();
  LONG before = LONG(SendMessageW(ud, UDM_GETPOS32, 0, 0));
  clock.Advance(100);
  Pump();
  EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), before + 5);
  // Leaving the arrow pauses the repeat; releasing ends it.
  MoveTo(ud, 200, 200);
  LONG away = LONG(SendMessageW(ud, UDM_GETPOS32, 0, 0));
  clock.Advance(300);
  Pump();
  EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), away);
  Release();
  EXPECT_EQ(GetCapture(), nullptr);
  clock.Advance(1000);
  Pump();
  EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), away);
  // Custom acceleration.
  UDACCEL acc[] = {{0, 3}};
  EXPECT_TRUE(SendMessageW(ud, UDM_SETACCEL, 1, LPARAM(acc)));
  SendMessageW(ud, UDM_SETPOS32, 0, 0);
  Click(ud, 8, 3);
  EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 3);
}

TEST_F(UpDownTest, AlignsToItsBuddyAndTakesItsArrowKeys) {
  buddy = Make("buddy", WS_CHILD | WS_VISIBLE, 10, 10, 100, 24, parent);
  // The size and place given at creation do not last. UDS_AUTOBUDDY takes the previous window as
  // buddy, and UDS_ALIGNRIGHT moves and resizes the control onto the buddy's right edge.
  HWND ud = CreateWindowExW(0, UPDOWN_CLASSW, u"",
                            WS_CHILD | WS_VISIBLE | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_SETBUDDYINT,
                            0, 0, 16, 10, parent, HMENU(intptr_t(5)), nullptr, nullptr);
  ASSERT_NE(ud, nullptr);
  EXPECT_EQ(HWND(SendMessageW(ud, UDM_GETBUDDY, 0, 0)), buddy) << "the window before it became the buddy";
  RECT b, u;
  GetWindowRect(buddy, &b);
  GetWindowRect(ud, &u);
  EXPECT_EQ(b.right, u.left) << "the spin sits at the buddy's right edge";
  // The buddy shrinks to 84 pixels and the 16-pixel spin fills the rest: 84 + 16 = 100.
  EXPECT_EQ(u.right - b.left, 100) << "together they take the buddy's old width";
  EXPECT_EQ(u.bottom - u.top, 24);
  SendMessageW(ud, UDM_SETRANGE32, 0, 10);
  SendMessageW(ud, UDM_SETPOS32, 0, 4);
  SetFocus(buddy);
  // UDS_ARROWKEYS lets arrow keys typed into the focused buddy step the position: 4 up to 5, then
  // down twice to 3.
  Key(VK_UP);
  EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 5);
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 3);
  EXPECT_EQ(BuddyText(), u"3");
  SendMessageW(ud, UDM_SETBASE, 16, 0);
  // With base 16, the buddy text is shown as hexadecimal with a 0x prefix and four digits.
  EXPECT_EQ(BuddyText(), u"0x0003");
}
