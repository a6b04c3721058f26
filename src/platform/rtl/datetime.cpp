/*
 * Supplies the process clock and everything built on it: tick counts, Sleep, wall-clock SYSTEMTIME
 * and TDateTime values, date encoding and decoding, pattern formatting, and a shared random
 * generator. Every time reading goes through the Clock held in g_clock, so installing a
 * ManualClock with SetClock makes ticks, Sleep, Now and Randomize's seed follow it. EncodeDate and
 * DecodeDate convert through a count of days since 0001-01-01. FormatDateTime decodes the value
 * once into DateParts, then Emit walks the pattern. The random functions share one generator
 * behind g_randMutex.
 */
#include "platform/rtl/datetime.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>
#include <random>
#include <thread>

#include "platform/rtl/sysutils.h"

namespace rtl {

uint64_t SystemClock::MonotonicMs() {
  using namespace std::chrono;
  return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int64_t SystemClock::UnixMs() {
  using namespace std::chrono;
  return int64_t(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

namespace {
SystemClock g_systemClock;
// Starts at the static system clock, so CurrentClock never yields null; SetClock maps nullptr back
// to it, and the exchange returns the clock installed before.
std::atomic<Clock*> g_clock{&g_systemClock};
}  // namespace

Clock& CurrentClock() { return *g_clock.load(); }
Clock* SetClock(Clock* clock) { return g_clock.exchange(clock ? clock : &g_systemClock); }

uint64_t GetTickCount64() { return CurrentClock().MonotonicMs(); }
// Keeps the low 32 bits, so the value wraps to 0 after 4294967295 ms.
DWORD GetTickCount() { return DWORD(GetTickCount64() & 0xFFFFFFFFu); }

void Sleep(DWORD ms) {
  Clock* c = g_clock.load();
  // With a ManualClock installed nothing blocks: both of its scales jump ahead by ms, so code
  // waiting in a Sleep loop sees its deadline pass at once.
  if (auto* m = dynamic_cast<ManualClock*>(c)) {
    m->Advance(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

namespace {
// Splits a Unix millisecond count into calendar fields, local or UTC. The milliseconds come from
// the remainder, because the tm fields carry only whole seconds.
void FillSystemTime(int64_t ms, bool local, SYSTEMTIME* st) {
  time_t secs = time_t(ms / 1000);
  struct tm tmv;
  if (local) localtime_r(&secs, &tmv);
  else gmtime_r(&secs, &tmv);
  st->wYear = WORD(tmv.tm_year + 1900);
  st->wMonth = WORD(tmv.tm_mon + 1);
  st->wDayOfWeek = WORD(tmv.tm_wday);
  st->wDay = WORD(tmv.tm_mday);
  st->wHour = WORD(tmv.tm_hour);
  st->wMinute = WORD(tmv.tm_min);
  st->wSecond = WORD(tmv.tm_sec);
  st->wMilliseconds = WORD(ms % 1000);
}

constexpr double kUnixEpochDays = 25569.0;  // 1970-01-01 as TDateTime
}  // namespace

void GetSystemTime(SYSTEMTIME* st) { FillSystemTime(CurrentClock().UnixMs(), false, st); }
void GetLocalTime(SYSTEMTIME* st) { FillSystemTime(CurrentClock().UnixMs(), true, st); }

TDateTime UnixToDateTime(double unixSeconds, bool toLocal) {
  if (toLocal) {
    time_t s = time_t(unixSeconds);
    struct tm tmv;
    localtime_r(&s, &tmv);
    // tm_gmtoff is the local offset from UTC in seconds at that moment, so adding it before the
    // division moves the value to local wall time; an offset of 28800 adds a third of a day.
    unixSeconds += double(tmv.tm_gmtoff);
  }
  // 25569 days separate 1899-12-30 from 1970-01-01, so unixSeconds 0 gives 25569.0 and 43200 gives
  // 25569.5.
  return kUnixEpochDays + unixSeconds / 86400.0;
}

TDateTime Now() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return EncodeDate(st.wYear, st.wMonth, st.wDay) + EncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
}

TDateTime NowUTC() {
  SYSTEMTIME st;
  GetSystemTime(&st);
  return EncodeDate(st.wYear, st.wMonth, st.wDay) + EncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
}

// Flooring drops the time of day, leaving midnight of the current local day.
TDateTime Date() { return std::floor(Now()); }

namespace {
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
const int kDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                          {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
}  // namespace

TDateTime EncodeDate(int year, int month, int day) {
  // The day is checked against the month's length in that year, so 29 February passes only in leap
  // years.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > kDays[IsLeap(year)][month - 1])
    throw EConvertError("Invalid argument to date encode");
  // Turns day into the day of the year by adding the lengths of the months before it.
  for (int m = 1; m < month; ++m) day += kDays[IsLeap(year)][m - 1];
  int y = year - 1;
  // Counts days from 0001-01-01 under the Gregorian leap rule, then shifts so that 1899-12-30 is
  // 0. For 1899-12-30 the count is 1898*365+474-18+4+364 = 693594, giving 0; 1900-01-01 gives 2.
  return double(y * 365 + y / 4 - y / 100 + y / 400 + day - 693594);
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
    throw EConvertError("Invalid argument to time encode");
  // Divides by the milliseconds in a day, so 12:00:00.000 gives 0.5.
  return (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / 86400000.0;
}

void DecodeDate(TDateTime d, int& year, int& month, int& day) {
  // For d = 0 this is 693593, which the steps below split into 4 full 400-year cycles, 2
  // centuries, 24 four-year groups and 2 years, leaving day 363 of 1899: December 30.
  int64_t t = int64_t(std::floor(d)) + 693593;  // days since 0001-01-01 (day 0)
  if (t < 0) { year = month = day = 0; return; }
  int y = 1;
  const int d400 = 146097, d100 = 36524, d4 = 1461;
  y += int(t / d400) * 400; t %= d400;
  // The century index, and the year index below, reach 4 only on the last day of a 400-year or
  // 4-year span. That day is 31 December of the leap year before, so the index is clamped to 3.
  int c = int(t / d100); if (c == 4) c = 3; y += c * 100; t -= int64_t(c) * d100;
  y += int(t / d4) * 4; t %= d4;
  int a = int(t / 365); if (a == 4) a = 3; y += a; t -= int64_t(a) * 365;
  int m = 0;
  // Walks the months of year y, subtracting their lengths, so t ends as the zero-based day of the
  // month.
  while (t >= kDays[IsLeap(y)][m]) { t -= kDays[IsLeap(y)][m]; ++m; }
  year = y; month = m + 1; day = int(t) + 1;
}

void DecodeTime(TDateTime d, int& hour, int& min, int& sec, int& msec) {
  double frac = d - std::floor(d);
  // Rounds to whole milliseconds. A fraction rounding up to 86400000 is clamped to 23:59:59.999
  // rather than wrapping into the next day.
  int64_t ms = int64_t(std::llround(frac * 86400000.0));
  if (ms >= 86400000) ms = 86399999;
  hour = int(ms / 3600000); min = int(ms / 60000 % 60); sec = int(ms / 1000 % 60); msec = int(ms % 1000);
}

namespace {

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// The formats that the single-letter specifiers stand for.
constexpr std::u16string_view kShortDate = u"yyyy-mm-dd";
constexpr std::u16string_view kLongDate = u"yyyy'\u5e74'm'\u6708'd'\u65e5'";
constexpr std::u16string_view kShortTime = u"hh:nn";
constexpr std::u16string_view kLongTime = u"hh:nn:ss";

// Lowers only ASCII letters, so specifier matching ignores case only for Latin letters.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool StartsNoCase(std::u16string_view s, size_t i, std::u16string_view what) {
  if (i + what.size() > s.size()) return false;
  for (size_t k = 0; k < what.size(); ++k)
    if (Lower(s[i + k]) != what[k]) return false;
  return true;
}

// True when the pattern (outside quoted text) asks for a 12-hour clock.
bool HasAmPm(std::u16string_view p) {
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] == u'"' || p[i] == u'\'') {
      // An unclosed quote hides the rest of the pattern from the search.
      size_t j = p.find(p[i], i + 1);
      if (j == std::u16string_view::npos) return false;
      i = j;
      continue;
    }
    if (StartsNoCase(p, i, u"am/pm") || StartsNoCase(p, i, u"a/p") || StartsNoCase(p, i, u"ampm")) return true;
  }
  return false;
}

struct DateParts {
  int y, mo, d, h, mi, s, ms, dow;
};

// Appends the pattern's expansion of t to out. The c, t, ddddd and dddddd specifiers expand
// through named formats, but sub runs a format only below depth 2, so at depth 2 they emit
// nothing. lastWasHour survives literal characters, quoted text and am/pm, so the mm in hh:mm
// means minutes; every other specifier clears it.
void Emit(std::u16string_view p, const DateParts& t, WideString& out, int depth) {
  const bool twelve = HasAmPm(p);
  bool lastWasHour = false;
  // Zero-pads v to at least w digits and never cuts a wider value, so 123 with w 2 stays 123.
  auto num = [&](int v, size_t w) {
    std::string digits = std::to_string(v);
    if (digits.size() < w) digits = std::string(w - digits.size(), '0') + digits;
    out += AsciiToWide(digits);
  };
  auto sub = [&](std::u16string_view format) {
    if (depth < 2) Emit(format, t, out, depth + 1);
  };
  size_t i = 0;
  // Counts the letters from i that equal c, ignoring case; the switch cases then advance i by this
  // count.
  auto run = [&](char16_t c) {
    size_t n = 0;
    while (i + n < p.size() && Lower(p[i + n]) == c) ++n;
    return n;
  };
  while (i < p.size()) {
    char16_t c = p[i];
    char16_t lc = Lower(c);
    if (c == u'"' || c == u'\'') {
      size_t j = p.find(c, i + 1);
      // An unclosed quote copies everything after it.
      if (j == std::u16string_view::npos) j = p.size();
      out += p.substr(i + 1, j - i - 1);
      i = j + 1;
      continue;
    }
    if (lc == u'a') {
      // am/pm, a/p and ampm keep the letter case the pattern gives them.
      bool pm = t.h >= 12;
      if (StartsNoCase(p, i, u"am/pm")) {
        // Copies the two letters of the matching half of am/pm from the pattern, so AM/PM gives PM
        // and am/pm gives pm.
        out += p.substr(pm ? i + 3 : i, 2);
        i += 5;
        continue;
      }
      if (StartsNoCase(p, i, u"a/p")) {
        out.push_back(p[pm ? i + 2 : i]);
        i += 3;
        continue;
      }
      if (StartsNoCase(p, i, u"ampm")) {
        out += pm ? u"PM" : u"AM";
        i += 4;
        continue;
      }
    }
    size_t n;
    switch (lc) {
      case u'y':
        n = run(u'y');
        // One or two y letters give the last two digits and three or more give four: 2026 prints
        // as 26 or 2026, and year 5 as 05 or 0005.
        if (n <= 2) num(t.y % 100, 2);
        else num(t.y, 4);
        lastWasHour = false;
        break;
      case u'm':
        n = run(u'm');
        // An m right after an hour is minutes: at 9:05, h:m prints 9:5 and hh:mm prints 09:05.
        if (lastWasHour && n <= 2) num(t.mi, n);
        else if (n <= 2) num(t.mo, n);
        else if (n == 3) out += AsciiToWide(std::string(kMonthNames[t.mo - 1]).substr(0, 3));
        else out += AsciiToWide(kMonthNames[t.mo - 1]);
        lastWasHour = false;
        break;
      case u'd':
        n = run(u'd');
        if (n <= 2) num(t.d, n);
        else if (n == 3) out += AsciiToWide(std::string(kDayNames[t.dow]).substr(0, 3));
        else if (n == 4) out += AsciiToWide(kDayNames[t.dow]);
        else if (n == 5) sub(kShortDate);
        else sub(kLongDate);
        lastWasHour = false;
        break;
      case u'h': {
        n = run(u'h');
        int h = t.h;
        if (twelve) {
          h %= 12;
          // On a 12-hour clock 0 and 12 both print as 12, and 13 prints as 1.
          if (h == 0) h = 12;
        }
        num(h, n >= 2 ? 2 : 1);
        lastWasHour = true;
        break;
      }
      case u'n':
        n = run(u'n');
        num(t.mi, n >= 2 ? 2 : 1);
        lastWasHour = false;
        break;
      case u's':
        n = run(u's');
        num(t.s, n >= 2 ? 2 : 1);
        lastWasHour = false;
        break;
      case u'z':
        n = run(u'z');
        // Only three or more z letters pad to three digits; z and zz print 7 ms as 7.
        num(t.ms, n >= 3 ? 3 : 1);
        lastWasHour = false;
        break;
      case u'c':
        n = 1;
        sub(kShortDate);
        // The time is added only when some part of it is nonzero, so a value at midnight prints as
        // the date alone.
        if (t.h || t.mi || t.s || t.ms) {
          out.push_back(u' ');
          sub(kLongTime);
        }
        lastWasHour = false;
        break;
      case u't':
        n = run(u't');
        sub(n >= 2 ? kLongTime : kShortTime);
        lastWasHour = false;
        break;
      default:
        n = 1;
        out.push_back(c);
        break;
    }
    i += n;
  }
}

}  // namespace

WideString FormatDateTime(std::u16string_view p, TDateTime dt) {
  DateParts t;
  DecodeDate(dt, t.y, t.mo, t.d);
  DecodeTime(dt, t.h, t.mi, t.s, t.ms);
  // 1899-12-30 (day 0) was a Saturday.
  int64_t day = int64_t(std::floor(dt));
  // Shifts day 0 to index 6, Saturday in kDayNames. The double modulo keeps days before 1899-12-30
  // in 0..6; day -1 gives 5, Friday.
  t.dow = int(((day + 6) % 7 + 7) % 7);
  // A negative date decodes to month 0; the clamp keeps the month-name lookups inside kMonthNames.
  if (t.mo < 1 || t.mo > 12) t.mo = 1;
  WideString out;
  Emit(p, t, out, 0);
  return out;
}

AnsiString FormatDateTime(std::string_view pattern, TDateTime dt) {
  // The pattern is read in the process code page and the result is converted back to it.
  return WideToAnsi(FormatDateTime(std::u16string_view(AnsiToWide(pattern)), dt));
}

namespace {
std::mutex g_randMutex;
std::mt19937& Gen() {
  // With a fixed seed, every process draws the same sequence until Randomize or SetRandSeed runs.
  static std::mt19937 gen(0x5eed1234u);
  return gen;
}
bool g_seeded = false;
}  // namespace

void Randomize() {
  std::lock_guard<std::mutex> l(g_randMutex);
  // Only the first call reseeds. An earlier SetRandSeed also sets g_seeded, so a later Randomize
  // leaves that seed in place.
  if (g_seeded) return;  // one generator, seeded once
  Gen().seed(std::random_device{}() ^ uint32_t(CurrentClock().UnixMs()));
  g_seeded = true;
}

void SetRandSeed(uint32_t seed) {
  std::lock_guard<std::mutex> l(g_randMutex);
  Gen().seed(seed);
  g_seeded = true;
}

int Random(int range) {
  // Returns before taking the lock, so a zero or negative range never draws from the generator.
  if (range <= 0) return 0;
  std::lock_guard<std::mutex> l(g_randMutex);
  return int(std::uniform_int_distribution<int>(0, range - 1)(Gen()));
}

double Random() {
  std::lock_guard<std::mutex> l(g_randMutex);
  return std::uniform_real_distribution<double>(0.0, 1.0)(Gen());
}

}  // namespace rtl
