// The pumping wait against a manual clock: it handles messages at least once,
// sleeps between them without spinning, and survives the 32-bit tick wrap.
#include <gtest/gtest.h>

#include <vector>

#include "app/toolkit/toolkit.h"
#include "platform/rtl/datetime.h"

namespace {

// A message queue in manual time: messages arrive at given clock values; a
// wait moves the clock to the next arrival or by the whole time-out.
class ClockPump : public app::MessagePump {
 public:
  ClockPump(rtl::ManualClock& clock, std::vector<uint64_t> arrivals) : clock_(clock), arrivals_(std::move(arrivals)) {}
  void ProcessMessages() override {
    ++processed;
    while (!arrivals_.empty() && arrivals_.front() <= clock_.MonotonicMs()) {
      ++handled;
      arrivals_.erase(arrivals_.begin());
    }
  }
  void WaitForMessage(DWORD timeoutMs) override {
    waits.push_back(timeoutMs);
    uint64_t now = clock_.MonotonicMs();
    if (!arrivals_.empty() && arrivals_.front() - now < timeoutMs) clock_.Set(arrivals_.front());
    else clock_.Advance(timeoutMs);
  }
  int processed = 0;
  int handled = 0;
  std::vector<DWORD> waits;

 private:
  rtl::ManualClock& clock_;
  std::vector<uint64_t> arrivals_;
};

struct WaitCase {
  const char* name;
  uint64_t start;                 // clock at entry
  DWORD ms;                       // the wait
  std::vector<uint64_t> arrivals; // message arrival times (absolute)
  int processed;                  // ProcessMessages calls
  std::vector<DWORD> waits;       // the sleeps asked of the pump
};

class WaitTest : public ::testing::TestWithParam<WaitCase> {
 protected:
  void TearDown() override { rtl::SetClock(nullptr); }
};

TEST_P(WaitTest, PumpsUntilTheTimeHasPassed) {
  const WaitCase& c = GetParam();
  rtl::ManualClock clock(c.start);
  rtl::SetClock(&clock);
  ClockPump pump(clock, c.arrivals);
  app::BrowserToolkit kit(pump);
  kit.Wait(c.ms);
  EXPECT_EQ(pump.processed, c.processed);
  EXPECT_EQ(pump.waits, c.waits);
  EXPECT_EQ(clock.MonotonicMs() - c.start, c.ms);
  EXPECT_EQ(pump.handled, int(c.arrivals.size()));
}

const uint64_t kWrap = 0x100000000ull;  // GetTickCount goes back to 0 here

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitTest,
    ::testing::Values(
        WaitCase{"zero_processes_once", 5000, 0, {}, 1, {}},
        WaitCase{"zero_takes_pending_messages", 5000, 0, {4000, 5000}, 1, {}},
        WaitCase{"quiet_queue_sleeps_once", 5000, 100, {}, 2, {100}},
        WaitCase{"messages_wake_it_early", 5000, 100, {5030, 5060}, 4, {100, 70, 40}},
        WaitCase{"wrap_during_the_wait", kWrap - 16, 64, {}, 2, {64}},
        WaitCase{"wrap_between_messages", kWrap - 50, 100, {kWrap - 10, kWrap + 20}, 4, {100, 60, 30}},
        WaitCase{"starts_right_at_the_wrap", kWrap, 100, {kWrap + 99}, 3, {100, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// A pump that wakes up early without any message (a spurious wake) must not
// end the wait early either.
class EarlyWakePump : public app::MessagePump {
 public:
  explicit EarlyWakePump(rtl::ManualClock& c) : clock(c) {}
  void ProcessMessages() override { ++processed; }
  void WaitForMessage(DWORD timeoutMs) override { clock.Advance(timeoutMs > 10 ? 10 : timeoutMs); }
  rtl::ManualClock& clock;
  int processed = 0;
};

TEST(WaitSpuriousWakeTest, WaitsTheWholeTime) {
  rtl::ManualClock clock(kWrap - 25);
  rtl::SetClock(&clock);
  EarlyWakePump pump(clock);
  app::BrowserToolkit kit(pump);
  kit.Wait(50);
  rtl::SetClock(nullptr);
  EXPECT_EQ(clock.MonotonicMs(), kWrap + 25);
  EXPECT_EQ(pump.processed, 6);
}

}  // namespace
