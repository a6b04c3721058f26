/*
 * Implements the class library's string, number, formatting and line helpers on both byte strings
 * and UTF-16 strings, with its 1-based positions. Each public overload forwards to one template in
 * the anonymous namespace, so both string kinds behave the same. Parsers come as Try functions
 * that return false and leave the output untouched, plus throwing wrappers that raise
 * EConvertError with a msg text filled in by FormatW. Case folding and trimming look only at
 * ASCII: letters A–Z and code units up to 32.
 */
#include "platform/rtl/sysutils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace rtl {

// ---------------------------------------------------------------- exceptions

Exception::Exception(const WideString& message) { SetMessage(message); }
// A null message becomes an empty one. The UTF-8 copy is made here, next to the wide text.
Exception::Exception(const char* utf8Message) { SetMessage(Utf8ToWide(utf8Message ? utf8Message : "")); }
// Sets both message_ and utf8_, so any change to the message must go through here or the two forms
// drift apart.
void Exception::SetMessage(const WideString& m) {
  message_ = m;
  utf8_ = WideToUtf8(m);
}

namespace msg {
// These are FormatW templates; the single argument is the rejected input text or the failing
// value.
const char* const InvalidInteger = "'%s' is not a valid integer value";
const char* const InvalidFloat = "'%s' is not a valid floating point value";
const char* const ListIndexError = "List index out of bounds (%d)";
const char* const DuplicateString = "String list does not allow duplicates";
const char* const SortedListError = "Operation not allowed on sorted list";
const char* const FCreateError = "Cannot create file %s";
const char* const FOpenError = "Cannot open file %s";
const char* const ReadError = "Stream read error";
const char* const WriteError = "Stream write error";
const char* const FWriteFailed = "Cannot write file %s";
const char* const OutOfResources = "Out of system resources";
const char* const InvalidDate = "'%s' is not a valid date";
}  // namespace msg

// ---------------------------------------------------------------- strings

namespace {

// Returns the 1-based position of sub at or after the 1-based offset, and 0 when there is no
// match, sub is empty or offset is outside 1..size. Example: sub "b", s "abcb", offset 3 searches
// from index 2, finds index 3 and returns 4.
template <class C>
size_t PosT(std::basic_string_view<C> sub, std::basic_string_view<C> s, size_t offset) {
  if (sub.empty() || offset < 1 || offset > s.size()) return 0;
  size_t p = s.find(sub, offset - 1);
  return p == std::basic_string_view<C>::npos ? 0 : p + 1;
}

// An index below 1 is treated as 1, and count is clipped to what remains. Example: Copy("hello",
// 4, 10) gives start 3, n = min(10, 2) = 2, so "lo". An index past the end or a count of 0 or less
// gives "".
template <class C>
std::basic_string<C> CopyT(std::basic_string_view<C> s, int64_t index, int64_t count) {
  if (index < 1) index = 1;
  if (count <= 0 || index > int64_t(s.size())) return {};
  size_t start = size_t(index - 1);
  size_t n = std::min<uint64_t>(uint64_t(count), s.size() - start);
  return std::basic_string<C>(s.substr(start, n));
}

// Unlike Copy, an index out of range does nothing instead of being clamped, and count is clipped
// to the tail.
template <class C>
void DeleteT(std::basic_string<C>& s, int64_t index, int64_t count) {
  if (index < 1 || index > int64_t(s.size()) || count <= 0) return;
  size_t start = size_t(index - 1);
  s.erase(start, std::min<uint64_t>(uint64_t(count), s.size() - start));
}

// Clamps index into 1..size+1, so 0 or a negative index prepends and a large index appends.
template <class C>
void InsertT(std::basic_string_view<C> sub, std::basic_string<C>& s, int64_t index) {
  if (index < 1) index = 1;
  if (index > int64_t(s.size()) + 1) index = int64_t(s.size()) + 1;
  s.insert(size_t(index - 1), sub);
}

// Every code unit up to 32 (space and the control characters) counts as blank. The unsigned cast
// keeps bytes from 0x80 up from reading as negative and being trimmed.
template <class C>
std::basic_string<C> TrimT(std::basic_string_view<C> s, bool left, bool right) {
  size_t b = 0, e = s.size();
  if (left) while (b < e && static_cast<uint32_t>(static_cast<std::make_unsigned_t<C>>(s[b])) <= 32) ++b;
  if (right) while (e > b && static_cast<uint32_t>(static_cast<std::make_unsigned_t<C>>(s[e - 1])) <= 32) --e;
  return std::basic_string<C>(s.substr(b, e - b));
}

// Maps only ASCII letters; all other characters pass through unchanged, so every case-insensitive
// routine here ignores case only for A–Z.
template <class C> C Up(C c) { return (c >= 'a' && c <= 'z') ? C(c - 32) : c; }
template <class C> C Lo(C c) { return (c >= 'A' && c <= 'Z') ? C(c + 32) : c; }

// Compares the upper-cased units as unsigned numbers, and a string that is a prefix of the other
// sorts first. Example: "abc" against "ABD" compares 'C' with 'D' and returns -1. Because letters
// are upper-cased, "_x" (0x5F) sorts after "Ax" (0x41).
template <class C>
int CompareTextT(std::basic_string_view<C> a, std::basic_string_view<C> b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    uint32_t x = static_cast<std::make_unsigned_t<C>>(Up(a[i]));
    uint32_t y = static_cast<std::make_unsigned_t<C>>(Up(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Ordinal and case-sensitive, by unsigned code unit, with the same prefix rule as CompareTextT.
template <class C>
int CompareStrT(std::basic_string_view<C> a, std::basic_string_view<C> b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    uint32_t x = static_cast<std::make_unsigned_t<C>>(a[i]);
    uint32_t y = static_cast<std::make_unsigned_t<C>>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// With rfIgnoreCase the search runs on upper-cased copies, but the output copies from the original
// s. Unmatched text keeps its case, and positions agree because Up maps one unit to one. Example:
// "aXbx" with "x" replaced by "-" under rfReplaceAll|rfIgnoreCase gives "a-b-".
template <class C>
std::basic_string<C> ReplaceT(std::basic_string_view<C> s, std::basic_string_view<C> oldP,
                              std::basic_string_view<C> newP, unsigned flags) {
  std::basic_string<C> out;
  // An empty pattern would match everywhere, so s comes back unchanged.
  if (oldP.empty()) return std::basic_string<C>(s);
  std::basic_string<C> hay(s), pat(oldP);
  if (flags & rfIgnoreCase) {
    for (auto& c : hay) c = Up(c);
    for (auto& c : pat) c = Up(c);
  }
  size_t i = 0;
  while (i <= s.size()) {
    size_t p = hay.find(pat, i);
    if (p == std::basic_string<C>::npos) break;
    out.append(s.substr(i, p - i));
    out.append(newP);
    i = p + oldP.size();
    // Without rfReplaceAll only the first match is replaced, and the rest is appended below.
    if (!(flags & rfReplaceAll)) break;
  }
  if (i < s.size()) out.append(s.substr(i));
  return out;
}

// Accepts leading spaces and tabs, an optional sign, then "$" or "0x" for hex. Trailing blanks or
// any other character make it fail. The sign with no digits, or an empty string, fails too.
template <class C>
bool TryStrToInt64T(std::basic_string_view<C> s, int64_t& value, int64_t lo, int64_t hi) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) { neg = s[i] == '-'; ++i; }
  int base = 10;
  if (i < s.size() && s[i] == '$') { base = 16; ++i; }
  else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) { base = 16; i += 2; }
  if (i >= s.size()) return false;
  uint64_t acc = 0;
  // A decimal limit of 2^63 lets "-9223372036854775808" accumulate, and the positive case is
  // checked again later. Hex may use the full 64 bits.
  const uint64_t limit = base == 16 ? std::numeric_limits<uint64_t>::max() : uint64_t(std::numeric_limits<int64_t>::max()) + 1;
  for (; i < s.size(); ++i) {
    uint32_t c = static_cast<std::make_unsigned_t<C>>(s[i]);
    int d;
    if (c >= '0' && c <= '9') d = int(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') d = int(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') d = int(c - 'A' + 10);
    else return false;
    // Tests acc*base + d <= limit without overflowing. Example: decimal acc 922337203685477580
    // with d 9 gives (2^63 - 9) / 10 = 922337203685477579, which is below acc, so it is rejected.
    if (acc > (limit - d) / base) return false;
    acc = acc * base + d;
  }
  int64_t v;
  if (base == 16) {
    // Hex texts name bit patterns: "$FFFFFFFF" is -1 for a 32-bit integer.
    if (hi == std::numeric_limits<int32_t>::max()) {
      if (acc > 0xFFFFFFFFull) return false;
      v = int64_t(int32_t(uint32_t(acc)));
    } else {
      v = int64_t(acc);
    }
    // Negated as a bit pattern too: "-$8000000000000000" stays the smallest value.
    if (neg) v = int64_t(uint64_t(0) - uint64_t(v));
  } else {
    if (neg) {
      if (acc > uint64_t(std::numeric_limits<int64_t>::max()) + 1) return false;
      // 2^63 gets its own branch because -int64_t(acc) would overflow.
      v = acc == uint64_t(std::numeric_limits<int64_t>::max()) + 1 ? std::numeric_limits<int64_t>::min() : -int64_t(acc);
    } else {
      if (acc > uint64_t(std::numeric_limits<int64_t>::max())) return false;
      v = int64_t(acc);
    }
  }
  // The range check runs after the hex reinterpretation, so a 32-bit pattern always fits.
  if (v < lo || v > hi) return false;
  value = v;
  return true;
}

// Rejects any non-ASCII unit, trims, and then allows only digits, '.', signs and e/E. This refuses
// "inf", "nan", hex floats and separators such as ",".
template <class C>
bool TryStrToFloatT(std::basic_string_view<C> s, double& value) {
  std::string a;
  for (auto c : s) {
    uint32_t u = static_cast<std::make_unsigned_t<C>>(c);
    if (u > 127) return false;
    a.push_back(char(u));
  }
  std::string t = Trim(std::string_view(a));
  if (t.empty()) return false;
  for (char c : t)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return false;
  // from_chars reads "." whatever locale a library may have switched to.
  std::string_view v(t);
  // from_chars takes no leading '+', so it is stripped here. "+-1", "++1" and a lone "+" are
  // refused.
  if (v[0] == '+') {
    v.remove_prefix(1);
    if (v.empty() || v[0] == '-' || v[0] == '+') return false;
  }
  double d = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
  // The whole text must be read. "1e" and "1.5-" parse only a prefix and so fail.
  if (ec != std::errc() || end != v.data() + v.size()) return false;
  value = d;
  return true;
}

}  // namespace

// The public Pos overloads search from position 1; PosEx passes the caller's offset through.
size_t Pos(std::string_view sub, std::string_view s) { return PosT(sub, s, 1); }
size_t Pos(std::u16string_view sub, std::u16string_view s) { return PosT(sub, s, 1); }
size_t PosEx(std::string_view sub, std::string_view s, size_t offset) { return PosT(sub, s, offset); }
size_t PosEx(std::u16string_view sub, std::u16string_view s, size_t offset) { return PosT(sub, s, offset); }
AnsiString Copy(std::string_view s, int64_t index, int64_t count) { return CopyT(s, index, count); }
WideString Copy(std::u16string_view s, int64_t index, int64_t count) { return CopyT(s, index, count); }
void Delete(AnsiString& s, int64_t index, int64_t count) { DeleteT(s, index, count); }
void Delete(WideString& s, int64_t index, int64_t count) { DeleteT(s, index, count); }
void Insert(std::string_view sub, AnsiString& s, int64_t index) { InsertT(sub, s, index); }
void Insert(std::u16string_view sub, WideString& s, int64_t index) { InsertT(sub, s, index); }
AnsiString Trim(std::string_view s) { return TrimT(s, true, true); }
WideString Trim(std::u16string_view s) { return TrimT(s, true, true); }
AnsiString TrimLeft(std::string_view s) { return TrimT(s, true, false); }
WideString TrimLeft(std::u16string_view s) { return TrimT(s, true, false); }
AnsiString TrimRight(std::string_view s) { return TrimT(s, false, true); }
WideString TrimRight(std::u16string_view s) { return TrimT(s, false, true); }

AnsiString UpperCase(std::string_view s) { AnsiString r(s); for (auto& c : r) c = Up(c); return r; }
WideString UpperCase(std::u16string_view s) { WideString r(s); for (auto& c : r) c = Up(c); return r; }
AnsiString LowerCase(std::string_view s) { AnsiString r(s); for (auto& c : r) c = Lo(c); return r; }
WideString LowerCase(std::u16string_view s) { WideString r(s); for (auto& c : r) c = Lo(c); return r; }
int CompareText(std::string_view a, std::string_view b) { return CompareTextT(a, b); }
int CompareText(std::u16string_view a, std::u16string_view b) { return CompareTextT(a, b); }
bool SameText(std::string_view a, std::string_view b) { return CompareTextT(a, b) == 0; }
bool SameText(std::u16string_view a, std::u16string_view b) { return CompareTextT(a, b) == 0; }
int CompareStr(std::string_view a, std::string_view b) { return CompareStrT(a, b); }
int CompareStr(std::u16string_view a, std::u16string_view b) { return CompareStrT(a, b); }

AnsiString StringReplace(std::string_view s, std::string_view o, std::string_view n, unsigned f) {
  return ReplaceT(s, o, n, f);
}
WideString StringReplace(std::u16string_view s, std::u16string_view o, std::u16string_view n, unsigned f) {
  return ReplaceT(s, o, n, f);
}

bool StartsText(std::u16string_view sub, std::u16string_view s) {
  return sub.size() <= s.size() && CompareTextT(sub, s.substr(0, sub.size())) == 0;
}
bool EndsText(std::u16string_view sub, std::u16string_view s) {
  return sub.size() <= s.size() && CompareTextT(sub, s.substr(s.size() - sub.size())) == 0;
}
// substr clips to s, so a sub longer than s compares unequal without a size check.
bool StartsStr(std::u16string_view sub, std::u16string_view s) { return s.substr(0, sub.size()) == sub; }
bool EndsStr(std::u16string_view sub, std::u16string_view s) {
  return sub.size() <= s.size() && s.substr(s.size() - sub.size()) == sub;
}

// Widens each byte to one code unit unchanged. This suits ASCII text; it does no code-page
// conversion.
WideString AsciiToWide(std::string_view s) {
  WideString r;
  r.reserve(s.size());
  for (unsigned char c : s) r.push_back(char16_t(c));
  return r;
}

// ---------------------------------------------------------------- numbers

AnsiString IntToStr(int64_t v) { return std::to_string(v); }
WideString IntToStrW(int64_t v) { return AsciiToWide(std::to_string(v)); }
namespace {
// Pads with zeros to digits, clamped to 0..16, and prints more digits when the value needs them.
// Example: IntToHex(255, 4) gives "00FF".
AnsiString HexDigits(uint64_t v, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*llX", std::clamp(digits, 0, 16), static_cast<unsigned long long>(v));
  return buf;
}
}  // namespace
// A signed int goes through uint32, so IntToHex(-1, 0) gives "FFFFFFFF", not sixteen F's. Signed
// long and long long use all 64 bits.
AnsiString IntToHex(int v, int digits) { return HexDigits(uint32_t(v), digits); }
AnsiString IntToHex(unsigned v, int digits) { return HexDigits(v, digits); }
AnsiString IntToHex(long v, int digits) { return HexDigits(uint64_t(v), digits); }
AnsiString IntToHex(unsigned long v, int digits) { return HexDigits(v, digits); }
AnsiString IntToHex(long long v, int digits) { return HexDigits(uint64_t(v), digits); }
AnsiString IntToHex(unsigned long long v, int digits) { return HexDigits(v, digits); }

// Passing the int32 range also switches hex parsing to 32-bit patterns, so "$FFFFFFFF" yields -1.
bool TryStrToInt(std::string_view s, int& value) {
  int64_t v;
  if (!TryStrToInt64T(s, v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())) return false;
  value = int(v);
  return true;
}
bool TryStrToInt(std::u16string_view s, int& value) {
  int64_t v;
  if (!TryStrToInt64T(s, v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())) return false;
  value = int(v);
  return true;
}
bool TryStrToInt64(std::string_view s, int64_t& value) {
  return TryStrToInt64T(s, value, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}
bool TryStrToInt64(std::u16string_view s, int64_t& value) {
  return TryStrToInt64T(s, value, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

int StrToInt(std::string_view s) {
  int v;
  // Narrow input is widened with AnsiToWide so the message shows it in the ANSI code page.
  if (!TryStrToInt(s, v)) throw EConvertError(FormatW(Utf8ToWide(msg::InvalidInteger), {AnsiToWide(s)}));
  return v;
}
int StrToInt(std::u16string_view s) {
  int v;
  if (!TryStrToInt(s, v)) throw EConvertError(FormatW(Utf8ToWide(msg::InvalidInteger), {WideString(s)}));
  return v;
}
int64_t StrToInt64(std::string_view s) {
  int64_t v;
  if (!TryStrToInt64(s, v)) throw EConvertError(FormatW(Utf8ToWide(msg::InvalidInteger), {AnsiToWide(s)}));
  return v;
}
int64_t StrToInt64(std::u16string_view s) {
  int64_t v;
  if (!TryStrToInt64(s, v)) throw EConvertError(FormatW(Utf8ToWide(msg::InvalidInteger), {WideString(s)}));
  return v;
}
// def is returned on any failure, including overflow and trailing characters.
int StrToIntDef(std::string_view s, int def) { int v; return TryStrToInt(s, v) ? v : def; }
int StrToIntDef(std::u16string_view s, int def) { int v; return TryStrToInt(s, v) ? v : def; }

bool TryStrToFloat(std::string_view s, double& value) { return TryStrToFloatT(s, value); }
bool TryStrToFloat(std::u16string_view s, double& value) { return TryStrToFloatT(s, value); }
double StrToFloat(std::string_view s) {
  double v;
  if (!TryStrToFloat(s, v)) throw EConvertError(FormatW(Utf8ToWide(msg::InvalidFloat), {AnsiToWide(s)}));
  return v;
}
double StrToFloat(std::u16string_view s) {
  double v;
  if (!TryStrToFloat(s, v)) throw EConvertError(FormatW(Utf8ToWide(msg::InvalidFloat), {WideString(s)}));
  return v;
}
// Prints at most 15 significant digits in general form, with a "." whatever the locale. Example:
// 0.1 gives "0.1" and 1e20 gives "1e+20".
AnsiString FloatToStr(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  return std::string(buf, r.ptr);
}

// ---------------------------------------------------------------- Format

WideString FormatW(std::u16string_view fmt, std::initializer_list<FormatArg> args) {
  // Reads each directive as [index:][-][width][.prec]type and takes arguments in order. A missing
  // or wrong-kind argument, an unknown type or a directive cut short throws EConvertError quoting
  // the whole format.
  WideString out;
  // Pointers into the initializer_list stay valid for this call only.
  std::vector<const FormatArg*> list;
  for (auto& a : args) list.push_back(&a);
  size_t next = 0;
  size_t i = 0;
  auto bad = [&]() -> EConvertError {
    return EConvertError(u"Format '" + WideString(fmt) + u"' invalid or incompatible with argument");
  };
  while (i < fmt.size()) {
    char16_t c = fmt[i];
    if (c != u'%') { out.push_back(c); ++i; continue; }
    ++i;
    if (i < fmt.size() && fmt[i] == u'%') { out.push_back(u'%'); ++i; continue; }
    // [index:] [-] [width] [.prec] type
    size_t start = i;
    int number = -1;
    while (i < fmt.size() && fmt[i] >= u'0' && fmt[i] <= u'9') ++i;
    // Digits are an argument index only when ':' follows them. Otherwise i rewinds so the same
    // digits are read as width, so "%1:s" picks argument 1 while "%5d" pads to 5.
    if (i < fmt.size() && fmt[i] == u':' && i > start) {
      number = 0;
      for (size_t k = start; k < i; ++k) number = number * 10 + (fmt[k] - u'0');
      ++i;
    } else {
      i = start;
    }
    bool left = false;
    if (i < fmt.size() && fmt[i] == u'-') { left = true; ++i; }
    int width = -1, prec = -1;
    if (i < fmt.size() && fmt[i] >= u'0' && fmt[i] <= u'9') {
      width = 0;
      while (i < fmt.size() && fmt[i] >= u'0' && fmt[i] <= u'9') width = width * 10 + (fmt[i++] - u'0');
    }
    if (i < fmt.size() && fmt[i] == u'.') {
      ++i;
      prec = 0;
      while (i < fmt.size() && fmt[i] >= u'0' && fmt[i] <= u'9') prec = prec * 10 + (fmt[i++] - u'0');
    }
    if (i >= fmt.size()) throw bad();
    char16_t type = fmt[i++];
    // An explicit index moves the cursor, and the directives after it continue from there.
    // Example: "%1:s %s" uses arguments 1 then 2.
    if (number >= 0) next = size_t(number);
    if (next >= list.size()) throw bad();
    const FormatArg& arg = *list[next++];
    const auto& v = arg.value();
    WideString piece;
    // Accepts both the signed and the unsigned variant, reporting which one it held. A double,
    // text or pointer returns false, and the caller then throws.
    auto asInt = [&](int64_t& iv, uint64_t& uv, bool& isSigned) {
      if (auto p = std::get_if<int64_t>(&v)) { iv = *p; uv = uint64_t(*p); isSigned = true; return true; }
      if (auto p = std::get_if<uint64_t>(&v)) { uv = *p; iv = int64_t(*p); isSigned = false; return true; }
      return false;
    };
    switch (type) {
      case u'd': case u'D': case u'u': case u'U': {
        int64_t iv; uint64_t uv; bool sg;
        if (!asInt(iv, uv, sg)) throw bad();
        std::string digits;
        bool neg = false;
        // For the int64 minimum, uv already holds 2^63, so it is used directly instead of
        // negating. Zeros from the precision go in before the minus sign: "%.4d" with -7 gives
        // "-0007".
        if ((type == u'd' || type == u'D') && sg && iv < 0) { neg = true; digits = std::to_string(uv == (1ull << 63) ? uv : uint64_t(-iv)); }
        else if (type == u'u' || type == u'U') digits = std::to_string(sg && !arg.Is64() ? uint64_t(uint32_t(iv)) : uv);
        else digits = sg ? std::to_string(iv) : std::to_string(uv);
        if (prec > 0 && int(digits.size()) < prec) digits.insert(0, size_t(prec) - digits.size(), '0');
        if (neg) digits = "-" + digits;
        piece = AsciiToWide(digits);
        break;
      }
      case u'x': case u'X': {
        int64_t iv; uint64_t uv; bool sg;
        if (!asInt(iv, uv, sg)) throw bad();
        // 32-bit values print as 32-bit patterns, as the class library's Format.
        if (sg && !arg.Is64()) uv = uint32_t(int32_t(iv));
        char buf[32];
        std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(uv));
        std::string digits = buf;
        if (prec > 0 && int(digits.size()) < prec) digits.insert(0, size_t(prec) - digits.size(), '0');
        // The class library writes hex in upper case for both %x and %X.
        piece = AsciiToWide(digits);
        break;
      }
      case u'p': case u'P': {
        uint64_t pv;
        if (auto p = std::get_if<FormatArg::Pointer>(&v)) pv = p->value;
        else throw bad();
        char buf[32];
        // Pointers always print as 16 upper-case hex digits; a precision is not applied to them.
        std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(pv));
        piece = AsciiToWide(buf);
        break;
      }
      case u's': case u'S': {
        if (auto p = std::get_if<FormatArg::Text>(&v)) piece = p->text;
        else throw bad();
        // For strings, the precision truncates: "%.3s" of "abcdef" gives "abc".
        if (prec >= 0 && int(piece.size()) > prec) piece.resize(size_t(prec));
        break;
      }
      // n and N print as fixed with no thousands separators. A signed integer is converted, but an
      // unsigned one throws.
      case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'n': case u'N': {
        double dv;
        if (auto p = std::get_if<double>(&v)) dv = *p;
        else if (auto p = std::get_if<int64_t>(&v)) dv = double(*p);
        else throw bad();
        char buf[400];
        char t = char(type == u'n' || type == u'N' ? 'f' : std::tolower(char(type)));
        auto fmt = t == 'f' ? std::chars_format::fixed : t == 'e' ? std::chars_format::scientific : std::chars_format::general;
        // The default precision is 2, or 15 for g, and it is capped at 60. Fixed form of about
        // 1e308 then needs some 370 characters, which fits the 400-byte buffer. A failed
        // conversion prints "?".
        int p = std::min(prec >= 0 ? prec : (t == 'g' ? 15 : 2), 60);
        // to_chars writes "." whatever the locale.
        auto r = std::to_chars(buf, buf + sizeof buf, dv, fmt, p);
        piece = r.ec == std::errc() ? AsciiToWide(std::string_view(buf, size_t(r.ptr - buf))) : AsciiToWide("?");
        // to_chars writes lower case, so E and G upper-case the whole piece, including "e", "inf"
        // and "nan".
        if (type == u'E' || type == u'G')
          for (auto& ch : piece) ch = Up(ch);
        break;
      }
      default:
        throw bad();
    }
    // Width only pads with spaces and never truncates; '-' puts the padding on the right.
    if (width > 0 && int(piece.size()) < width) {
      WideString pad(size_t(width) - piece.size(), u' ');
      piece = left ? piece + pad : pad + piece;
    }
    out += piece;
  }
  return out;
}

AnsiString Format(std::string_view fmt, std::initializer_list<FormatArg> args) {
  // The narrow Format converts the format from the ANSI code page and the result back to it, so
  // text arguments pass through the same conversion.
  return WideToAnsi(FormatW(AnsiToWide(fmt), args));
}

// ---------------------------------------------------------------- lines

namespace {
// CR LF, a lone CR and a lone LF each end a line, and a final terminator adds no empty line.
// Example: "a\r\n\nb\r" gives "a", "", "b". Empty text gives no lines.
template <class C>
std::vector<std::basic_string<C>> SplitLinesT(std::basic_string_view<C> t) {
  std::vector<std::basic_string<C>> lines;
  size_t i = 0, start = 0;
  while (i < t.size()) {
    if (t[i] == '\r' || t[i] == '\n') {
      lines.emplace_back(t.substr(start, i - start));
      if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
      ++i;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < t.size()) lines.emplace_back(t.substr(start));
  return lines;
}
// Every line gets CR LF, the last one too. SplitLines of the result gives back the same lines as
// long as none holds CR or LF. An empty list joins to "".
template <class C>
std::basic_string<C> JoinLinesT(const std::vector<std::basic_string<C>>& lines) {
  std::basic_string<C> r;
  for (auto& l : lines) {
    r += l;
    r.push_back(C('\r'));
    r.push_back(C('\n'));
  }
  return r;
}
}  // namespace

std::vector<WideString> SplitLines(std::u16string_view text) { return SplitLinesT(text); }
std::vector<AnsiString> SplitLines(std::string_view text) { return SplitLinesT(text); }
WideString JoinLines(const std::vector<WideString>& lines) { return JoinLinesT(lines); }
AnsiString JoinLines(const std::vector<AnsiString>& lines) { return JoinLinesT(lines); }

}  // namespace rtl
