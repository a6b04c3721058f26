/*
 * Table-driven checks of the rectangle helpers from the GDI layer, with RECT values printed
 * through the operator<< in picture.h when a check fails. Each case pairs two rectangles with
 * their expected intersection, union and difference. A second test moves one rectangle through
 * point tests, inflation, offset, emptiness and copying.
 */
#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "picture.h"

namespace {

// Rectangles are half-open: right and bottom are not covered. An all-zero RECT is the expected
// result when nothing overlaps or nothing is left.
struct RectCase {
  const char* name;
  RECT a, b;
  BOOL intersects;
  RECT intersection, unionRect, difference;
};

// SubtractRect changes a only when b covers one whole side strip of a. In "b cuts the bottom", b
// spans a's full width from y=6 down, which leaves {0,0,10,6}. A b strictly inside a leaves a
// unchanged.
TEST(RectHelpers, IntersectUnionSubtract) {
  const RectCase cases[] = {
      {"overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, TRUE, {5, 5, 10, 10}, {0, 0, 15, 15}, {0, 0, 10, 10}},
      {"disjoint", {0, 0, 4, 4}, {6, 6, 8, 8}, FALSE, {}, {0, 0, 8, 8}, {0, 0, 4, 4}},
      {"touching edge is no overlap", {0, 0, 4, 4}, {4, 0, 8, 4}, FALSE, {}, {0, 0, 8, 4}, {0, 0, 4, 4}},
      {"b cuts the bottom", {0, 0, 10, 10}, {-2, 6, 12, 20}, TRUE, {0, 6, 10, 10}, {-2, 0, 12, 20}, {0, 0, 10, 6}},
      {"b cuts the left", {0, 0, 10, 10}, {-5, -1, 3, 11}, TRUE, {0, 0, 3, 10}, {-5, -1, 10, 11}, {3, 0, 10, 10}},
      {"b inside leaves a", {0, 0, 10, 10}, {2, 2, 4, 4}, TRUE, {2, 2, 4, 4}, {0, 0, 10, 10}, {0, 0, 10, 10}},
      {"b covers a", {2, 2, 4, 4}, {0, 0, 10, 10}, TRUE, {2, 2, 4, 4}, {0, 0, 10, 10}, {}},
      {"empty b", {0, 0, 4, 4}, {3, 3, 3, 9}, FALSE, {}, {0, 0, 4, 4}, {0, 0, 4, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RECT r;
    EXPECT_EQ(IntersectRect(&r, &c.a, &c.b), c.intersects);
    // r is compared even when IntersectRect returns FALSE, so those cases expect it to be zeroed.
    EXPECT_EQ(r, c.intersection);
    UnionRect(&r, &c.a, &c.b);
    EXPECT_EQ(r, c.unionRect);
    SubtractRect(&r, &c.a, &c.b);
    EXPECT_EQ(r, c.difference);
  }
}

// With r = {1,2,5,6}, (4,5) is inside, but (5,5) and (4,6) sit on the excluded right and bottom
// edges.
TEST(RectHelpers, PointsAndEmptiness) {
  RECT r;
  SetRect(&r, 1, 2, 5, 6);
  struct { POINT p; BOOL in; } pts[] = {
      {{1, 2}, TRUE}, {{4, 5}, TRUE}, {{5, 5}, FALSE}, {{4, 6}, FALSE}, {{0, 3}, FALSE}};
  for (auto& c : pts) EXPECT_EQ(PtInRect(&r, c.p), c.in) << c.p.x << "," << c.p.y;
  // (1, -1) widens by one on each side and shrinks by one vertically: {1,2,5,6} becomes {0,3,6,5}.
  InflateRect(&r, 1, -1);
  EXPECT_EQ(r, (RECT{0, 3, 6, 5}));
  OffsetRect(&r, -1, 2);
  EXPECT_EQ(r, (RECT{-1, 5, 5, 7}));
  // A rectangle counts as empty both when its width is zero and when right is less than left.
  RECT e{3, 3, 3, 10}, neg{5, 5, 4, 6};
  EXPECT_TRUE(IsRectEmpty(&e));
  EXPECT_TRUE(IsRectEmpty(&neg));
  EXPECT_FALSE(IsRectEmpty(&r));
  RECT c;
  CopyRect(&c, &r);
  EXPECT_TRUE(EqualRect(&c, &r));
}

}  // namespace
