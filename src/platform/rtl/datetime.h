// Time: the replaceable clock, tick counts, TDateTime and its formatting, and
// the random-number generator.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/codepage.h"
#include "platform/rtl/windef.h"

namespace rtl {

// The one clock of the process. Tests install a ManualClock.
class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a monotonic scale (arbitrary origin).
  virtual uint64_t MonotonicMs() = 0;
  // Milliseconds since 1970-01-01 UTC.
  virtual int64_t UnixMs() = 0;
};

class SystemClock : public Clock {
 public:
  uint64_t MonotonicMs() override;
  int64_t UnixMs() override;
};

// A clock that moves only when told to.
class ManualClock : public Clock {
 public:
  explicit ManualClock(uint64_t startMs = 1000, int64_t unixMs = 1767225600000 /* 2026-01-01 */)
      : mono_(startMs), unix_(unixMs) {}
  uint64_t MonotonicMs() override { return mono_; }
  int64_t UnixMs() override { return unix_; }
  void Advance(uint64_t ms) { mono_ += ms; unix_ += int64_t(ms); }
  void Set(uint64_t mono) { mono_ = mono; }

 private:
  uint64_t mono_;
  int64_t unix_;
};

Clock& CurrentClock();
// Installs a clock (nullptr restores the system clock). Returns the previous one.
Clock* SetClock(Clock* clock);

// Milliseconds, 32 bits, wrapping after about 49.7 days.
DWORD GetTickCount();
uint64_t GetTickCount64();
// Blocks the calling thread (with a manual clock: advances it instead).
void Sleep(DWORD ms);

struct SYSTEMTIME {
  WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
void GetSystemTime(SYSTEMTIME* st);  // UTC
void GetLocalTime(SYSTEMTIME* st);

// TDateTime: days since 1899-12-30, fraction = time of day.
typedef double TDateTime;
TDateTime Now();     // local time
TDateTime NowUTC();  // the same moment in UTC
TDateTime Date();
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
void DecodeDate(TDateTime d, int& year, int& month, int& day);
void DecodeTime(TDateTime d, int& hour, int& min, int& sec, int& msec);
TDateTime UnixToDateTime(double unixSeconds, bool toLocal = false);
// Patterns: yyyy yy m mm mmm mmmm d dd h hh n nn s ss z zzz am/pm; "mm" after
// an hour means minutes; text in quotes is copied; other characters copied.
WideString FormatDateTime(std::u16string_view pattern, TDateTime dt);
AnsiString FormatDateTime(std::string_view pattern, TDateTime dt);

// One generator for the process, seeded once by Randomize (or RandSeed).
void Randomize();
void SetRandSeed(uint32_t seed);
int Random(int range);   // 0 .. range-1 (0 when range <= 0)
double Random();         // [0, 1)

}  // namespace rtl
