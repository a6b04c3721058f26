// MulDiv: the product in 64 bits, rounded to the nearest, -1 on failure.
#include <gtest/gtest.h>

#include <climits>

#include "platform/win/kernel.h"

TEST(MulDiv, RoundsToNearestAndFailsAsMinusOne) {
  struct Case {
    int a, b, c, want;
  };
  const Case cases[] = {
      {10, 3, 4, 8},                      // 7.5 rounds up
      {-10, 3, 4, -8},                    // halves round away from zero
      {10, -3, -4, 8},                    // both signs negative
      {7, 1, 3, 2},                       // 2.33 rounds down
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // the product does not fit 32 bits, the result does
      {INT_MAX, 2, 1, -1},                // the result does not fit
      {5, 5, 0, -1},                      // no divisor
      {0, 123, 7, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, MulDiv(c.a, c.b, c.c)) << c.a << " * " << c.b << " / " << c.c;
}
