// Track bar geometry and state without a window.
#include <gtest/gtest.h>

#include "platform/controls/trackbar.h"

using commctrl::TrackBarModel;

namespace {

// Builds a model in the given orientation. along is the bar's length and across its thickness, so
// a vertical bar receives them as height and width.
TrackBarModel Make(bool vertical, int along, int across, LONG min, LONG max) {
  TrackBarModel m;
  TrackBarModel::Layout l;
  l.vertical = vertical;
  m.SetLayout(l);
  if (vertical)
    m.SetClientSize(across, along);
  else
    m.SetClientSize(along, across);
  m.SetRange(min, max);
  return m;
}

// Returns the thumb's centre on the axis the bar runs along: the x centre for a horizontal bar,
// the y centre for a vertical one.
int Centre(const RECT& r, bool vertical) { return vertical ? (r.top + r.bottom) / 2 : (r.left + r.right) / 2; }

}  // namespace

TEST(TrackBarModel, RangeAndPositionAreKeptInOrder) {
  struct Case {
    LONG min, max, pos;
    LONG wantMin, wantMax, wantPos;
  } cases[] = {
      {0, 100, 50, 0, 100, 50},
      {0, 100, 150, 0, 100, 100},
      {0, 100, -5, 0, 100, 0},
      {100, 0, 30, 100, 0, 0},      // a reversed range stays as given; up to the minimum, then down to the maximum
      {-50, -10, 0, -50, -10, -10}, // negative range
      {7, 7, 3, 7, 7, 7},           // empty range
  };
  // The position is clamped first up to the minimum and then down to the maximum. For the reversed
  // range 100..0, a position of 30 becomes 100 and then 0; for 7..7, a position of 3 becomes 7.
  for (const Case& c : cases) {
    TrackBarModel m;
    m.SetRange(c.min, c.max);
    LONG got = m.SetPos(c.pos);
    EXPECT_EQ(m.Min(), c.wantMin);
    EXPECT_EQ(m.Max(), c.wantMax);
    EXPECT_EQ(got, c.wantPos) << c.min << ".." << c.max << " pos " << c.pos;
    EXPECT_EQ(m.Pos(), c.wantPos);
  }
  TrackBarModel m;
  m.SetPos(80);
  // Lowering the maximum to 40 pulls the position down to 40. Raising the minimum to 60 afterwards
  // clamps the position up to 60 and then back down to the maximum, 40.
  m.SetRangeMax(40);
  EXPECT_EQ(m.Pos(), 40) << "shrinking the range clamps the position";
  m.SetRangeMin(60);
  EXPECT_EQ(m.Min(), 60);
  EXPECT_EQ(m.Max(), 40) << "a minimum above the maximum leaves the maximum alone";
  EXPECT_EQ(m.Pos(), 40);
}

TEST(TrackBarModel, ThumbFollowsThePositionAlongTheChannel) {
  for (bool vertical : {false, true}) {
    TrackBarModel m = Make(vertical, 220, 40, 0, 100);
    RECT ch = m.ChannelRect();
    int first = vertical ? ch.top : ch.left;
    // The channel's right or bottom edge is exclusive, so the last pixel the thumb's centre
    // reaches is one less.
    int last = (vertical ? ch.bottom : ch.right) - 1;
    m.SetPos(0);
    EXPECT_EQ(Centre(m.ThumbRect(), vertical), first) << "vertical " << vertical;
    m.SetPos(100);
    EXPECT_EQ(Centre(m.ThumbRect(), vertical), last) << "vertical " << vertical;
    m.SetPos(50);
    EXPECT_NEAR(Centre(m.ThumbRect(), vertical), (first + last) / 2, 1);
    // The thumb straddles the channel across the bar.
    RECT th = m.ThumbRect();
    if (vertical) {
      EXPECT_LT(th.left, ch.left);
      EXPECT_GT(th.right, ch.right);
    } else {
      EXPECT_LT(th.top, ch.top);
      EXPECT_GT(th.bottom, ch.bottom);
    }
    // Every position maps to a pixel and back to itself when pixels are finer.
    for (LONG p = 0; p <= 100; ++p) EXPECT_EQ(m.PosOfPixel(m.PixelOfPos(p)), p) << p;
    // Pixels beyond either end give the ends.
    EXPECT_EQ(m.PosOfPixel(-100), 0);
    EXPECT_EQ(m.PosOfPixel(10000), 100);
  }
}

TEST(TrackBarModel, VerticalChannelFrameIsTheTransposedClientRect) {
  TrackBarModel h = Make(false, 200, 40, 0, 10);
  TrackBarModel v = Make(true, 200, 40, 0, 10);
  RECT hf = h.ChannelFrameRect(), vf = v.ChannelFrameRect();
  // The same bar turned: the frame rectangles agree.
  EXPECT_EQ(hf, vf);
  RECT vc = v.ChannelRect();
  EXPECT_EQ(vc.left, vf.top);
  EXPECT_EQ(vc.top, vf.left);
  EXPECT_EQ(vc.right, vf.bottom);
  EXPECT_EQ(vc.bottom, vf.right);
  // The client rectangle of a vertical channel is tall and narrow.
  EXPECT_GT(vc.bottom - vc.top, vc.right - vc.left);
  EXPECT_EQ(h.ChannelRect(), hf);
}

TEST(TrackBarModel, TicsFromFrequencyAndSingleMarks) {
  TrackBarModel m;
  m.SetRange(0, 10);
  // With no tics set, the count is just the two ends of the range.
  EXPECT_EQ(m.NumTics(), 2) << "only the ends";
  EXPECT_TRUE(m.AddTic(4));
  // Adding 4 a second time still succeeds, but 4 is stored once. The tic at the end 0 is accepted
  // and counted by NumTics, yet InnerTics leaves it out: 2 ends plus 4 and 0 make 4.
  EXPECT_TRUE(m.AddTic(4));
  EXPECT_TRUE(m.AddTic(0)) << "the ends take tics too";
  EXPECT_FALSE(m.AddTic(11));
  EXPECT_EQ(m.InnerTics(), (std::vector<LONG>{4}));
  EXPECT_EQ(m.NumTics(), 4);
  m.ClearTics();
  EXPECT_TRUE(m.AddTic(4));
  m.SetAutoTicks(true);
  // A frequency of 3 counted from the minimum 0 gives 3, 6 and 9. The single 4 added earlier is
  // dropped, and the count is 3 plus the 2 ends, 5.
  m.SetTicFreq(3);
  EXPECT_EQ(m.InnerTics(), (std::vector<LONG>{3, 6, 9})) << "automatic tics take the place of single ones";
  EXPECT_EQ(m.NumTics(), 5);
  EXPECT_TRUE(m.AddTic(4));
  EXPECT_EQ(m.InnerTics(), (std::vector<LONG>{3, 4, 6, 9}));
  // ClearTics removes only single tics; the automatic ones come from the frequency and remain.
  m.ClearTics();
  EXPECT_EQ(m.InnerTics(), (std::vector<LONG>{3, 6, 9}));
  m.SetTicFreq(0);  // a frequency of 0 counts as 1 rather than looping forever
  // A frequency of 1 over 0..10 gives the inner tics 1 through 9.
  EXPECT_EQ(m.InnerTics().size(), 9u);
}

TEST(TrackBarModel, TicMarksSitOnTheChosenSidesOfTheThumb) {
  struct Case {
    bool vertical, before, after;
  } cases[] = {{false, false, true}, {false, true, false}, {false, true, true},
               {true, false, true},  {true, true, false},  {true, true, true}};
  for (const Case& c : cases) {
    TrackBarModel m;
    TrackBarModel::Layout l;
    l.vertical = c.vertical;
    l.ticsBefore = c.before;
    l.ticsAfter = c.after;
    m.SetLayout(l);
    m.SetClientSize(c.vertical ? 40 : 200, c.vertical ? 200 : 40);
    m.SetRange(0, 4);
    // Range 0..4 with automatic tics puts a tic at each of the 5 positions, ends included.
    m.SetAutoTicks(true);  // a tic at every position: 5 per side
    RECT th = m.ThumbRect();
    int before = 0, after = 0;
    for (const RECT& r : m.TicRects()) {
      // Across the bar means y for a horizontal bar and x for a vertical one; each tic must lie
      // wholly on one side of the thumb.
      int lo = c.vertical ? r.left : r.top, hi = c.vertical ? r.right : r.bottom;
      int tlo = c.vertical ? th.left : th.top, thi = c.vertical ? th.right : th.bottom;
      if (hi <= tlo) ++before;
      else if (lo >= thi) ++after;
      else ADD_FAILURE() << "a tic overlaps the thumb";
    }
    EXPECT_EQ(before, c.before ? 5 : 0);
    EXPECT_EQ(after, c.after ? 5 : 0);
  }
}
