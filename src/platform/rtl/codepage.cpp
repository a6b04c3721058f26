/*
 * Converts text between UTF-16 and byte code pages, with UTF-8 done by hand and the rest through
 * iconv. The aliases for the process code page resolve to one global, 936 unless SetACP changed
 * it. Each thread keeps its own iconv converters and its own answer to whether a code page leaves
 * ASCII unchanged, and an unchanged ASCII run is copied byte by byte. Other text goes to iconv one
 * character at a time, so a character it cannot map turns into "?" on its own and the converter is
 * reset for the next one. Code pages without an iconv name keep ASCII and turn everything else
 * into "?".
 */
#include "platform/rtl/codepage.h"

#include <iconv.h>
#include <cerrno>
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace rtl {
namespace {

// Shared by all threads; read and swapped atomically.
std::atomic<UINT> g_acp{936};

UINT Resolve(UINT cp) {
  // The three aliases all follow the current global code page.
  if (cp == CP_ACP || cp == CP_THREAD_ACP || cp == CP_OEMCP) return g_acp.load();
  return cp;
}

// Code pages not listed here, 949 among them, take the ASCII-only path in the converters.
const char* IconvName(UINT cp) {
  switch (cp) {
    case 936: return "CP936";
    case 1252: return "CP1252";
    case 65001: return "UTF-8";
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 950: return "CP950";
    case 932: return "CP932";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 437: return "CP437";
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    case 54936: return "GB18030";
    default: return nullptr;
  }
}

// One converter per direction and code page, per thread (iconv_t is not
// thread-safe and costly to open).
struct Converter {
  // Closed when the thread's cache is destroyed at thread exit.
  iconv_t cd = (iconv_t)-1;
  ~Converter() { if (cd != (iconv_t)-1) iconv_close(cd); }
};

iconv_t GetConverter(const char* to, const char* from) {
  // Keyed by the pair of iconv names, so each direction gets its own converter.
  thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<Converter>> cache;
  auto key = std::make_pair(std::string(to), std::string(from));
  auto it = cache.find(key);
  if (it == cache.end()) {
    auto c = std::make_unique<Converter>();
    c->cd = iconv_open(to, from);
    it = cache.emplace(key, std::move(c)).first;
  }
  // A cached converter may hold shift state from an earlier call, so every caller gets it back in
  // its initial state.
  iconv(it->second->cd, nullptr, nullptr, nullptr, nullptr);  // reset state
  return it->second->cd;
}

// Whether a code page maps the bytes 0-127 to the same code points both ways,
// so that ASCII runs can be copied without the converter. Asked of the
// converter once per code page and thread.
bool AsciiIsIdentity(UINT cp, const char* name) {
  thread_local std::map<UINT, bool> known;
  auto it = known.find(cp);
  if (it != known.end()) return it->second;
  char bytes[128];
  for (int i = 0; i < 128; ++i) bytes[i] = char(i);
  // 128 units take 256 bytes, which is also the byte count used for the way back below.
  char16_t units[256];
  bool same = false;
  iconv_t cd = GetConverter("UTF-16LE", name);
  char* in = bytes;
  size_t inLeft = sizeof bytes;
  char* o = reinterpret_cast<char*>(units);
  size_t outLeft = sizeof units;
  // The forward check needs all 128 bytes consumed, exactly 128 units produced and each unit equal
  // to its byte value.
  if (iconv(cd, &in, &inLeft, &o, &outLeft) == 0 && inLeft == 0 &&
      reinterpret_cast<char16_t*>(o) - units == 128) {
    same = true;
    for (int i = 0; i < 128; ++i) same = same && units[i] == char16_t(i);
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (same) {
    iconv_t back = GetConverter(name, "UTF-16LE");
    in = reinterpret_cast<char*>(units);
    inLeft = 256;
    char out[256];
    o = out;
    outLeft = sizeof out;
    // The way back must give exactly the 128 original bytes, so only a code page that keeps ASCII
    // in both directions takes the fast path.
    same = iconv(back, &in, &inLeft, &o, &outLeft) == 0 && o - out == 128 && std::equal(out, out + 128, bytes);
    iconv(back, nullptr, nullptr, nullptr, nullptr);
  }
  // A false answer is cached too, so the check runs once per code page and thread.
  known.emplace(cp, same);
  return same;
}

}  // namespace

// A byte that can follow a lead byte. A lead byte before anything else
// stands alone (and becomes "?"), so that it never swallows a line break.
static bool IsTrailByte(unsigned char b, UINT cp) {
  switch (cp) {
    // For example, in "\x81\x0A" the 0x0A is no trail byte, so 0x81 is converted alone and the
    // line break survives.
    case 936: case 950: case 949: return b >= 0x40 && b != 0x7F && b != 0xFF;
    case 932: return b >= 0x40 && b != 0x7F && b <= 0xFC;
    default: return false;
  }
}

UINT GetACP() { return g_acp.load(); }
UINT SetACP(UINT codePage) {
  // The aliases name no page of their own: they bring back the default.
  if (codePage == CP_ACP || codePage == CP_THREAD_ACP || codePage == CP_OEMCP) codePage = 936;
  return g_acp.exchange(codePage);
}

bool IsDBCSCodePage(UINT codePage) {
  UINT cp = Resolve(codePage);
  return cp == 936 || cp == 950 || cp == 932 || cp == 949;
}

bool IsDBCSLeadByte(unsigned char b, UINT codePage) {
  UINT cp = Resolve(codePage);
  switch (cp) {
    case 936: case 950: case 949: return b >= 0x81 && b <= 0xFE;
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    default: return false;
  }
}

// Each UTF-16 unit needs at most a few bytes, so twice the length is reserved up front.
AnsiString WideToAnsi(std::u16string_view s, UINT codePage) {
  UINT cp = Resolve(codePage);
  if (s.empty()) return {};
  if (cp == CP_UTF8) return WideToUtf8(s);
  const char* name = IconvName(cp);
  AnsiString out;
  out.reserve(s.size() * 2);
  if (!name) {  // unknown code page: ASCII only
    for (char16_t c : s) out.push_back(c < 0x80 ? char(c) : '?');
    return out;
  }
  const bool ascii = AsciiIsIdentity(cp, name);
  iconv_t cd = GetConverter(name, "UTF-16LE");
  // Convert unit by unit groups so that an unmappable character becomes "?".
  size_t i = 0;
  char buf[16];
  while (i < s.size()) {
    if (ascii && s[i] < 0x80) {
      out.push_back(char(s[i++]));
      continue;
    }
    size_t n = 1;
    // A high surrogate followed by a low one is converted as a pair; a lone surrogate goes alone.
    if (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) n = 2;
    char16_t units[2] = {s[i], n == 2 ? s[i + 1] : u'\0'};
    char* in = reinterpret_cast<char*>(units);
    size_t inLeft = n * 2;
    char* o = buf;
    size_t outLeft = sizeof buf;
    size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    if (r == (size_t)-1 || r > 0) {
      // r > 0 counts irreversible (approximated) conversions: treat as unmappable.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      out.push_back('?');
    } else {
      // Several bytes may come from one character in a double-byte code page.
      out.append(buf, o - buf);
    }
    i += n;
  }
  return out;
}

WideString AnsiToWide(std::string_view s, UINT codePage) {
  UINT cp = Resolve(codePage);
  if (s.empty()) return {};
  if (cp == CP_UTF8) return Utf8ToWide(s);
  const char* name = IconvName(cp);
  WideString out;
  out.reserve(s.size());
  if (!name) {
    for (unsigned char c : s) out.push_back(c < 0x80 ? char16_t(c) : u'?');
    return out;
  }
  const bool ascii = AsciiIsIdentity(cp, name);
  iconv_t cd = GetConverter("UTF-16LE", name);
  size_t i = 0;
  while (i < s.size()) {
    if (ascii && static_cast<unsigned char>(s[i]) < 0x80) {
      out.push_back(char16_t(static_cast<unsigned char>(s[i++])));
      continue;
    }
    // A lead byte is only paired when a valid trail byte follows; in code page 936, "A\xB0\xA1"
    // copies "A" directly and hands 0xB0 0xA1 to iconv together.
    size_t n = (IsDBCSLeadByte(static_cast<unsigned char>(s[i]), cp) && i + 1 < s.size() &&
                IsTrailByte(static_cast<unsigned char>(s[i + 1]), cp))
                   ? 2
                   : 1;
    char in_buf[2] = {s[i], n == 2 ? s[i + 1] : '\0'};
    char* in = in_buf;
    size_t inLeft = n;
    char16_t units[4];
    char* o = reinterpret_cast<char*>(units);
    // Room for four units, more than one or two input bytes yield.
    size_t outLeft = sizeof units;
    size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    if (r == (size_t)-1) {
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // The reset clears what the failed call left, and the whole group becomes one "?".
      out.push_back(u'?');
    } else {
      out.append(units, (reinterpret_cast<char16_t*>(o) - units));
    }
    i += n;
  }
  return out;
}

UTF8String WideToUtf8(std::u16string_view s) {
  UTF8String out;
  out.reserve(s.size() * 3);
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // D83D DE00 combines to 0x1F600 and is written as F0 9F 98 80.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A lone surrogate becomes U+FFFD, written as EF BF BD.
      c = 0xFFFD;  // lone surrogate
    }
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      // For example U+00E9 becomes C3 A9.
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (c >> 18)));
      out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

WideString Utf8ToWide(std::string_view s) {
  WideString out;
  out.reserve(s.size());
  size_t i = 0;
  // cont is false past the end, so a sequence cut off at the end counts as invalid.
  auto cont = [&](size_t k) { return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    uint32_t c;
    size_t n;
    if (b < 0x80) { c = b; n = 1; }
    else if ((b & 0xE0) == 0xC0 && cont(i + 1)) { c = ((b & 0x1F) << 6) | (s[i + 1] & 0x3F); n = 2; if (c < 0x80) c = 0xFFFD; }
    else if ((b & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
      c = ((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F); n = 3;
      // Overlong forms and encoded surrogates become U+FFFD but still consume their whole
      // sequence, so "\xC0\x80" gives one U+FFFD.
      if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    } else if ((b & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      c = ((b & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F); n = 4;
      if (c < 0x10000 || c > 0x10FFFF) c = 0xFFFD;
    } else { c = 0xFFFD; n = 1; }
    // Code points above U+FFFF are split into a surrogate pair.
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(char16_t(0xD800 + (c >> 10)));
      out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(char16_t(c));
    }
    i += n;
  }
  return out;
}

AnsiString AnsiToAnsi(std::string_view s, UINT fromCodePage, UINT toCodePage) {
  // Goes through UTF-16, so a character that either code page cannot hold comes out as "?".
  return WideToAnsi(AnsiToWide(s, fromCodePage), toCodePage);
}

}  // namespace rtl
