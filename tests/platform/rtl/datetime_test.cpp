/*
 * Tests the rtl clock and date layer: tick counts read from a swappable clock, serial dates and
 * their decoding, FormatDateTime patterns, local versus UTC wall time under a fixed zone, and the
 * shared random generator. ClockScope installs a ManualClock through SetClock, so GetTickCount,
 * GetTickCount64, Sleep, Now and GetSystemTime all read the test's time, and it puts the previous
 * clock back when the scope ends. ZoneScope fixes the local zone through TZ. Each ManualClock is
 * declared before its ClockScope, so the scope restores the old clock before the manual one is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"

using namespace rtl;

namespace {

// Installs a manual clock for one test and puts the previous clock back.
class ClockScope {
 public:
  // SetClock returns the clock it replaces. Only a pointer is kept, so the installed clock must
  // outlive the scope.
  explicit ClockScope(Clock* c) : old_(SetClock(c)) {}
  ~ClockScope() { SetClock(old_); }
 private:
  Clock* old_;
};

// Sets the local time zone (a POSIX rule, so no zone database is needed).
class ZoneScope {
 public:
  // Records whether TZ existed at all, so the destructor can unset it rather than leave a value
  // that was never there. tzset rereads TZ so that later local-time conversions see the change.
  explicit ZoneScope(const char* tz) {
    if (const char* o = std::getenv("TZ")) { had_ = true; old_ = o; }
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ZoneScope() {
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
 private:
  bool had_ = false;
  std::string old_;
};

constexpr int64_t kJan2026 = 1767225600000;  // 2026-01-01 00:00:00 UTC

TEST(TickCount, WrapsAtThirtyTwoBitsAndDifferencesSurvive) {
  // tickBefore is the low 32 bits of start. For example, 0x1FFFFFF00 gives 0xFFFFFF00, and adding
  // 0x200 reaches 0x200000100, whose low bits are 0x100.
  struct Case { uint64_t start; uint64_t advance; DWORD tickBefore; DWORD tickAfter; };
  const Case cases[] = {
      {1000, 500, 1000, 1500},
      {0xFFFFFFF0ull, 0x20, 0xFFFFFFF0u, 0x10},
      {0xFFFFFFFFull, 1, 0xFFFFFFFFu, 0},
      {0x1FFFFFF00ull, 0x200, 0xFFFFFF00u, 0x100},  // second wrap
      {0x100000000ull * 5 + 7, 10, 7, 17},
  };
  for (const auto& c : cases) {
    ManualClock clock(c.start);
    ClockScope scope(&clock);
    const DWORD before = GetTickCount();
    EXPECT_EQ(before, c.tickBefore);
    clock.Advance(c.advance);
    const DWORD after = GetTickCount();
    EXPECT_EQ(after, c.tickAfter);
    // The subtraction is modulo 2^32: 0x10 - 0xFFFFFFF0 comes to 0x20, which equals the advance
    // even though the count wrapped.
    EXPECT_EQ(DWORD(after - before), DWORD(c.advance)) << "unsigned difference across the wrap";
    EXPECT_EQ(GetTickCount64(), c.start + c.advance) << "the 64-bit count never wraps";
  }
}

TEST(TickCount, SleepMovesAManualClockInsteadOfWaiting) {
  // The clock starts 256 ms below the wrap, so Sleep(300) crosses it. Both the tick difference and
  // the Unix time must move by exactly 300, which shows Sleep advanced the manual clock.
  ManualClock clock(0xFFFFFF00ull);
  ClockScope scope(&clock);
  const DWORD t0 = GetTickCount();
  const int64_t u0 = clock.UnixMs();
  Sleep(300);
  EXPECT_EQ(DWORD(GetTickCount() - t0), 300u);
  EXPECT_EQ(clock.UnixMs() - u0, 300);
}

TEST(TickCount, SystemClockIsMonotonic) {
  // No ClockScope is installed, so the real clock is read. Only ordering and a lower bound of
  // kJan2026 minus five years can be checked.
  uint64_t last = GetTickCount64();
  for (int i = 0; i < 1000; ++i) {
    uint64_t now = GetTickCount64();
    EXPECT_GE(now, last);
    last = now;
  }
  const int64_t unix = CurrentClock().UnixMs();
  EXPECT_GT(unix, kJan2026 - 86400000ll * 365 * 5);  // a plausible wall clock
}

TEST(Dates, EncodeAndDecodeAgree) {
  // The serial counts days from 1899-12-30 (serial 0), and dow indexes days[] with Sunday as 0.
  // Because 1900 has no February 29, 1900-03-01 is 2 + 31 + 28 = 61.
  struct Case { int y, m, d; double serial; int dow; };
  const Case cases[] = {
      {1899, 12, 30, 0, 6},      {1900, 1, 1, 2, 1},        {1900, 3, 1, 61, 4},
      {1999, 12, 31, 36525, 5},  {2000, 2, 29, 36585, 2},   {2026, 1, 1, 46023, 4},
      {2026, 3, 7, 46088, 6},    {9999, 12, 31, 2958465, 5}, {1, 1, 1, -693593, 1},
  };
  const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
    int y, m, d;
    DecodeDate(c.serial, y, m, d);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d);
    EXPECT_EQ(FormatDateTime(std::string_view("dddd"), c.serial), days[c.dow]) << c.serial;
  }
  struct Bad { int y, m, d; };
  // These dates must be rejected: February 29 in non-leap years (1900 included), months outside
  // 1..12, year 0, and April 31.
  const Bad bad[] = {{2026, 2, 29}, {1900, 2, 29}, {2026, 13, 1}, {2026, 0, 1}, {0, 1, 1}, {2026, 4, 31}};
  for (const auto& b : bad) EXPECT_THROW(EncodeDate(b.y, b.m, b.d), EConvertError) << b.y << "-" << b.m << "-" << b.d;
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
}

TEST(Dates, TimeOfDayFromMillisecondsIsExact) {
  // The player formats its position (ms / 86400000 days) this way.
  for (int64_t ms : {0ll, 1ll, 999ll, 1000ll, 3723004ll, 45296789ll, 86399999ll, 59999ll, 43200000ll}) {
    int h, m, s, z;
    DecodeTime(double(ms) / 86400000.0, h, m, s, z);
    EXPECT_EQ(((int64_t(h) * 60 + m) * 60 + s) * 1000 + z, ms) << ms;
  }
  EXPECT_EQ(FormatDateTime(std::string_view("hh:mm:ss:zzz"), 3723004 / 86400000.0), "01:02:03:004");
}

TEST(FormatDateTime, PatternsTheProgramUses) {
  // The expectations below pin several rules. mm directly after hh is minutes, otherwise it is the
  // month (d/m/yy gives 3). Quoted text is literal. Any am/pm form switches to 12-hour time, with
  // midnight as 12. c drops the time at exact midnight.
  const TDateTime morning = EncodeDate(2026, 3, 7) + EncodeTime(9, 5, 3, 42);
  const TDateTime evening = EncodeDate(2026, 12, 25) + EncodeTime(21, 30, 0, 0);
  const TDateTime midnight = EncodeDate(2026, 1, 1);
  const TDateTime noon = EncodeDate(2026, 1, 1) + EncodeTime(12, 0, 0, 0);
  struct Case { const char* pattern; TDateTime dt; const char* text; };
  const Case cases[] = {
      {"hh:mm:ss:zzz", morning, "09:05:03:042"},
      {"hh:nn:ss", morning, "09:05:03"},
      {"yyyy-mm-dd hh:nn:ss", morning, "2026-03-07 09:05:03"},
      {"yyyymmddhhnnss", morning, "20260307090503"},
      {"yyyy-mm-dd hh:mm", morning, "2026-03-07 09:05"},
      {"h:m:s.z", morning, "9:5:3.42"},
      {"d/m/yy", morning, "7/3/26"},
      {"y", morning, "26"},
      {"mmm mmmm", evening, "Dec December"},
      {"ddd dddd", morning, "Sat Saturday"},
      {"'hh' \"mm\" hh", morning, "hh mm 09"},
      {"h:nn am/pm", evening, "9:30 pm"},
      {"hh AM/PM", midnight, "12 AM"},
      {"h a/p", noon, "12 p"},
      {"h ampm", morning, "9 AM"},
      {"HH:NN", evening, "21:30"},
      {"c", morning, "2026-03-07 09:05:03"},
      {"c", midnight, "2026-01-01"},
      {"ddddd", morning, "2026-03-07"},
      {"t|tt", morning, "09:05|09:05:03"},
      {"zzz", midnight, "000"},
      {"[hh]", evening, "[21]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDateTime(std::string_view(c.pattern), c.dt), c.text) << c.pattern;
  }
  EXPECT_EQ(FormatDateTime(std::u16string_view(u"dddddd"), morning), u"2026年3月7日");
}

TEST(WallClock, NowIsLocalAndUtcIsUtc) {
  // In the POSIX rule CST-8 is eight hours ahead of UTC. The second case, at 17:00 UTC, therefore
  // lands on January 2 at 01:00 local time.
  ZoneScope zone("CST-8");
  struct Case { int64_t unixMs; TDateTime utc; TDateTime local; };
  const Case cases[] = {
      {kJan2026, EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 1) + EncodeTime(8, 0, 0, 0)},
      {kJan2026 + 17 * 3600000 + 123, EncodeDate(2026, 1, 1) + EncodeTime(17, 0, 0, 123),
       EncodeDate(2026, 1, 2) + EncodeTime(1, 0, 0, 123)},
  };
  for (const auto& c : cases) {
    // The second argument sets the wall time in Unix milliseconds; the first sets the tick count.
    ManualClock clock(1000, c.unixMs);
    ClockScope scope(&clock);
    EXPECT_DOUBLE_EQ(NowUTC(), c.utc);
    EXPECT_DOUBLE_EQ(Now(), c.local);
    EXPECT_DOUBLE_EQ(Date(), std::floor(c.local));
    SYSTEMTIME st;
    GetSystemTime(&st);
    int y, m, d, h, mi, s, ms;
    DecodeDate(c.utc, y, m, d);
    DecodeTime(c.utc, h, mi, s, ms);
    EXPECT_EQ(st.wYear, y);
    EXPECT_EQ(st.wMonth, m);
    EXPECT_EQ(st.wDay, d);
    EXPECT_EQ(st.wHour, h);
    EXPECT_EQ(st.wMilliseconds, ms);
    EXPECT_EQ(st.wDayOfWeek, 4);  // both are Thursdays in UTC
    GetLocalTime(&st);
    DecodeTime(c.local, h, mi, s, ms);
    EXPECT_EQ(st.wHour, h);
  }
  // The Unix epoch is serial 25569. Passing true converts to local time, which adds 8/24 of a day
  // under this zone.
  EXPECT_DOUBLE_EQ(UnixToDateTime(0), 25569.0);
  EXPECT_DOUBLE_EQ(UnixToDateTime(0, true), 25569.0 + 8.0 / 24);
}

TEST(RandomNumbers, OneGeneratorSeededOnce) {
  SetRandSeed(12345);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(Random(1000));
  SetRandSeed(12345);
  // Randomize must not reseed a generator that is already seeded, or the two runs of 20 values
  // would differ.
  Randomize();  // already seeded: keeps the sequence
  std::vector<int> again;
  for (int i = 0; i < 20; ++i) again.push_back(Random(1000));
  EXPECT_EQ(first, again);
  bool varied = false;
  for (int v : first) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 1000);
    varied = varied || v != first[0];
  }
  EXPECT_TRUE(varied);
  struct Case { int range; };
  for (const Case c : {Case{1}, Case{2}, Case{7}}) {
    for (int i = 0; i < 200; ++i) {
      int v = Random(c.range);
      EXPECT_GE(v, 0);
      EXPECT_LT(v, c.range);
    }
  }
  // A range of zero or below gives 0 instead of failing.
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
  for (int i = 0; i < 200; ++i) {
    double d = Random();
    EXPECT_GE(d, 0.0);
    EXPECT_LT(d, 1.0);
  }
}

}  // namespace
