// State changed for the length of a call comes back however the call ends.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/rtl/scope.h"

namespace {

int Nested(int& depth, bool fail) {
  ++depth;
  rtl::ScopeExit unnest([&] { --depth; });
  if (fail) throw std::runtime_error("failed");
  return depth;
}

TEST(ScopeExit, RunsOnceOnEveryWayOut) {
  int depth = 0;
  EXPECT_EQ(Nested(depth, false), 1);  // the value is taken before the clean-up
  EXPECT_EQ(depth, 0);
  EXPECT_THROW(Nested(depth, true), std::runtime_error);
  EXPECT_EQ(depth, 0);
  int runs = 0;
  {
    rtl::ScopeExit a([&] { runs = runs * 10 + 1; });
    rtl::ScopeExit b([&] { runs = runs * 10 + 2; });
  }
  EXPECT_EQ(runs, 21);  // the later one first
}

}  // namespace
