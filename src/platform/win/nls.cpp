/*
 * Two string comparisons sit over ICU and a plain code-unit loop. CompareStringW sorts by the
 * user's language: it takes a per-thread collator for the wanted strength and hands the measured
 * strings to ucol_strcoll. CompareStringOrdinal compares UTF-16 code units one by one. The lstrcmp
 * pair turns the 1/2/3 results into -1/0/1 and treats null as an empty string.
 */
#include "platform/win/nls.h"

#include "platform/win/winapi.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

namespace {

// A negative len means the string is NUL-terminated and is measured by scanning; any other value
// is taken as it is.
size_t Length(LPCWSTR s, int len) {
  if (len >= 0) return size_t(len);
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// The collation locale of the user: the first of LC_ALL, LC_COLLATE and
// LANG that is set ("de_DE.UTF-8" -> "de_DE"); the root order otherwise.
std::string UserLocale() {
  // The first variable that is set and non-empty decides; later ones are not read even if it is
  // "C". The cut at '.' or '@' turns "de_DE.UTF-8" into "de_DE", and "C" or "POSIX" select the
  // root order through "".
  for (const char* var : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string s = v;
    size_t cut = s.find_first_of(".@");
    if (cut != std::string::npos) s.resize(cut);
    if (s == "C" || s == "POSIX") return "";
    return s;
  }
  return "";
}

struct CollatorClose {
  void operator()(UCollator* c) const { ucol_close(c); }
};

// One collator per strength, made on first use (per thread: collators are
// not shared between threads).
UCollator* Collator(bool ignoreCase) {
  // When ucol_open fails the slot stays empty, so the next call on that thread tries again.
  // Secondary strength ignores case but keeps accent differences; tertiary also orders by case.
  thread_local std::unique_ptr<UCollator, CollatorClose> exact, caseless;
  auto& slot = ignoreCase ? caseless : exact;
  if (!slot) {
    UErrorCode err = U_ZERO_ERROR;
    UCollator* c = ucol_open(UserLocale().c_str(), &err);
    if (U_FAILURE(err) || !c) return nullptr;
    ucol_setStrength(c, ignoreCase ? UCOL_SECONDARY : UCOL_TERTIARY);
    slot.reset(c);
  }
  return slot.get();
}

// Only ASCII a-z is folded: "é" and other non-ASCII letters keep their case.
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

}  // namespace

int CompareStringW(DWORD, DWORD flags, LPCWSTR a, int lenA, LPCWSTR b, int lenB) {
  if (!a || !b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UCollator* c = Collator(flags & NORM_IGNORECASE);
  // A collator that could not be opened gives 0 without setting a last error.
  if (!c) return 0;
  UCollationResult r = ucol_strcoll(c, reinterpret_cast<const UChar*>(a), int32_t(Length(a, lenA)),
                                    reinterpret_cast<const UChar*>(b), int32_t(Length(b, lenB)));
  return r == UCOL_LESS ? CSTR_LESS_THAN : r == UCOL_EQUAL ? CSTR_EQUAL : CSTR_GREATER_THAN;
}

int CompareStringOrdinal(LPCWSTR a, int lenA, LPCWSTR b, int lenB, BOOL ignoreCase) {
  if (!a || !b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t na = Length(a, lenA), nb = Length(b, lenB);
  for (size_t i = 0; i < na && i < nb; ++i) {
    char16_t x = ignoreCase ? Upper(a[i]) : a[i], y = ignoreCase ? Upper(b[i]) : b[i];
    if (x != y) return x < y ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
  }
  // When one string is a prefix of the other, the shorter sorts first: "ab" against "abc" gives
  // CSTR_LESS_THAN.
  return na == nb ? CSTR_EQUAL : na < nb ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
}

int lstrcmpW(LPCWSTR a, LPCWSTR b) {
  // Subtracting 2 maps CSTR_LESS_THAN, CSTR_EQUAL and CSTR_GREATER_THAN (1, 2, 3) to -1, 0 and 1.
  return CompareStringW(LOCALE_USER_DEFAULT_ID, 0, a ? a : u"", -1, b ? b : u"", -1) - 2;
}

int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  return CompareStringW(LOCALE_USER_DEFAULT_ID, NORM_IGNORECASE, a ? a : u"", -1, b ? b : u"", -1) - 2;
}
