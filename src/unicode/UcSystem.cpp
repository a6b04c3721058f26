/*
 * Detects the platform once and exposes it as global flags, picks code pages for the thread and
 * keyboard, and converts between wide text and code pages, including a UTF-7 codec of its own. It
 * also loads resource strings as wide text and rewrites line breaks. The conversion entry points
 * send CP_UTF7 to the local codec, CP_UTF8 to the runtime's UTF-8 routines and any other code page
 * to its ANSI routines. The UTF-7 encoder and decoder share tables built once on first use;
 * malformed UTF-7 raises EUcGeneralError and an overrun of the encoder's output raises
 * EUcInternalError.
 */
#include "unicode/UcSystem.h"

#include <array>
#include <mutex>

#include "platform/win/kernel.h"
#include "platform/win/winapi.h"
#include "unicode/UcWindows.h"

namespace ucmsg {
const char* const InvalidUTF7 = "Invalid UTF7";
const char* const BufferOverflow = "Buffer overflow";
}  // namespace ucmsg

namespace {

struct PlatformKind {
  bool unicode = false, xp = false, is2003 = false, vista = false;
  DWORD major = 0;
};

PlatformKind DetectPlatform() {
  PlatformKind k;
  OSVERSIONINFOW info;
  // On failure every flag stays false and major stays 0.
  if (!GetVersionExW(&info)) return k;
  k.major = info.dwMajorVersion;
  k.unicode = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
  DWORD ma = info.dwMajorVersion, mi = info.dwMinorVersion;
  // Version 5.1 or later counts as XP and 5.2 or later as 2003, so each flag also holds for every
  // later version.
  k.xp = (ma == 5 && mi >= 1) || ma >= 6;
  k.is2003 = (ma == 5 && mi >= 2) || ma >= 6;
  k.vista = ma >= 6;
  return k;
}

// A function-local static, so detection runs once, on first use, whatever order the global flags
// below are initialised in.
const PlatformKind& Platform() {
  static const PlatformKind k = DetectPlatform();
  return k;
}

}  // namespace

bool UnicodePlatform = Platform().unicode;
bool PlatformIsXP = Platform().xp;
bool PlatformIs2003 = Platform().is2003;
bool PlatformIsVista = Platform().vista;

UINT DefaultCodePage() {
  // On non-NT platforms, or NT before major version 5, the code page is read from the thread
  // locale; otherwise CP_THREAD_ACP lets the system use the thread's own ANSI code page.
  if (!UnicodePlatform || Platform().major < 5) return LocaleCodePage(GetThreadLocale());
  return CP_THREAD_ACP;
}

// ---------------------------------------------------------------- code pages

UINT LocaleCodePage(DWORD locale) {
  char16_t buf[6] = {};
  int n = GetLocaleInfoW(locale, LOCALE_IDEFAULTANSICODEPAGE, buf, 6);
  // n counts the terminating zero, so 1 or less means failure or an empty answer, and the ANSI
  // code page is used.
  if (n <= 1) return rtl::GetACP();
  int value = 0;
  // The digits exclude the terminator; text that is not a number also falls back to the ANSI code
  // page.
  if (!rtl::TryStrToInt(std::u16string_view(buf, size_t(n - 1)), value)) return rtl::GetACP();
  return UINT(value);
}

UINT KeyboardCodePage() {
  // The low word of the keyboard layout handle is its language identifier, used here as the
  // locale.
  return LocaleCodePage(DWORD(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)) & 0xFFFF));
}

WideChar KeyToWideChar(WORD key) {
  // Values of 256 and up are taken as UTF-16 characters already; a single byte is decoded in the
  // keyboard's code page, and a failed conversion gives 0.
  if (key >= 256) return WideChar(key);
  char byte = char(key);
  WideString w = rtl::AnsiToWide(std::string_view(&byte, 1), KeyboardCodePage());
  return w.empty() ? WideChar(0) : w[0];
}

WideString CodePageToWide(std::string_view s, UINT codePage) {
  if (codePage == CP_UTF7) return UTF7ToWide(s);
  if (codePage == CP_UTF8) return rtl::Utf8ToWide(s);
  return rtl::AnsiToWide(s, codePage);
}

AnsiString WideToCodePage(std::u16string_view s, UINT codePage) {
  if (codePage == CP_UTF7) return WideToUTF7(s);
  if (codePage == CP_UTF8) return rtl::WideToUtf8(s);
  return rtl::WideToAnsi(s, codePage);
}

void SwapWideByteOrder(PWideChar p) {
  if (!p) return;
  // Swaps the two bytes of each unit in place up to the terminating zero, so 0x0041 becomes
  // 0x4100; a null pointer is left alone.
  for (; *p; ++p) *p = WideChar((*p << 8) | (*p >> 8));
}

// ---------------------------------------------------------------- UTF-7

namespace {

struct Utf7Tables {
  std::array<int16_t, 128> decode{};
  std::array<bool, 128> mustEncode{};        // optional-direct characters pass
  std::array<bool, 128> mustEncodeStrict{};  // only direct and white space pass
};

const Utf7Tables& Tables() {
  static const Utf7Tables t = [] {
    Utf7Tables u;
    const char* base64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* direct = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789'(),-./:?";
    const char* optional = "!\"#$%&*;<=>@[]^_`{|}";
    const char* space = "\t\r\n ";
    // Entries outside the base64 alphabet decode to -1, which ends a run.
    u.decode.fill(-1);
    for (int i = 0; base64[i]; ++i) u.decode[uint8_t(base64[i])] = int16_t(i);
    u.mustEncode.fill(true);
    u.mustEncodeStrict.fill(true);
    for (const char* set : {direct, space}) {
      for (const char* p = set; *p; ++p) {
        u.mustEncode[uint8_t(*p)] = false;
        u.mustEncodeStrict[uint8_t(*p)] = false;
      }
    }
    // Only the lax table lets the optional-direct punctuation through; both tables let direct
    // characters and white space through.
    for (const char* p = optional; *p; ++p) u.mustEncode[uint8_t(*p)] = false;
    return u;
  }();
  return t;
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool IsBase64(char16_t c) { return c < 128 && Tables().decode[c] >= 0; }

}  // namespace

AnsiString WideToUTF7(std::u16string_view s) {
  const Utf7Tables& t = Tables();
  // Seven bytes per character are always enough; running out is an internal fault.
  AnsiString out(s.size() * 7, '\0');
  size_t o = 0;
  auto put = [&](char c) {
    if (o >= out.size()) throw EUcInternalError(ucmsg::BufferOverflow);
    out[o++] = c;
  };
  bool inRun = false;
  uint32_t bits = 0;
  int nbits = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    // Characters at or above 128, and those the lax table marks, are encoded; '+' falls to the
    // branches below.
    bool direct = c < 128 && !t.mustEncode[c];
    if (direct) {
      if (inRun) {
        // Remaining bits are padded with zeros on the right to make a last base64 digit.
        if (nbits > 0) put(kBase64[(bits << (6 - nbits)) & 0x3F]);
        bits = 0;
        nbits = 0;
        inRun = false;
        // The closing "-" is needed when the next character could be read as
        // part of the run.
        if (IsBase64(c) || c == u'-') put('-');
      }
      put(char(c));
    } else if (c == u'+' && !inRun) {
      put('+');
      put('-');
    } else {
      if (!inRun) {
        put('+');
        inRun = true;
      }
      // Example: U+00A3 starts a run with "+", its 16 bits give "A" and "K" with 4 bits (value 3)
      // left, and the end pads them to "M", writing "+AKM".
      bits = (bits << 16) | c;
      nbits += 16;
      while (nbits >= 6) {
        nbits -= 6;
        put(kBase64[(bits >> nbits) & 0x3F]);
      }
      // Only the bits not yet written are kept, fewer than 6, so bits never overflows.
      bits &= (1u << nbits) - 1;
    }
  }
  // A run at the end of the text gets no closing '-'.
  if (inRun && nbits > 0) put(kBase64[(bits << (6 - nbits)) & 0x3F]);
  out.resize(o);
  return out;
}

WideString UTF7ToWide(std::string_view s) {
  const Utf7Tables& t = Tables();
  WideString out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    uint8_t b = uint8_t(s[i]);
    // Bytes above 127 are never valid UTF-7.
    if (b > 127) throw EUcGeneralError(ucmsg::InvalidUTF7);
    if (b != '+') {
      out.push_back(char16_t(b));
      ++i;
      continue;
    }
    ++i;  // the "+"
    // "+-" stands for a literal '+'.
    if (i < s.size() && s[i] == '-') {
      out.push_back(u'+');
      ++i;
      continue;
    }
    uint32_t bits = 0;
    int nbits = 0;
    size_t produced = 0;
    while (i < s.size()) {
      uint8_t c = uint8_t(s[i]);
      if (c > 127 || t.decode[c] < 0) break;
      bits = (bits << 6) | uint32_t(t.decode[c]);
      nbits += 6;
      // Each 16 collected bits make one UTF-16 unit; leftover bits carry on to the next digit.
      if (nbits >= 16) {
        nbits -= 16;
        out.push_back(char16_t((bits >> nbits) & 0xFFFF));
        ++produced;
      }
      bits &= (1u << nbits) - 1;
      ++i;
    }
    // A run must give at least one character and leave only zero padding bits; "+AKM" decodes to
    // U+00A3 with two zero bits left.
    if (produced == 0) throw EUcGeneralError(ucmsg::InvalidUTF7);
    if (bits != 0) throw EUcGeneralError(ucmsg::InvalidUTF7);
    // The '-' that closes a run is dropped; any other ending character is read as ordinary text on
    // the next pass.
    if (i < s.size() && s[i] == '-') ++i;
  }
  return out;
}

// ---------------------------------------------------------------- resource strings

WideString WideLoadResString(const TResStringRec& rec) {
  // An identifier of 65536 or more is treated as a pointer to zero-terminated text; below that it
  // is a string resource number.
  if (rec.Identifier >= 65536) {
    std::string_view text(reinterpret_cast<const char*>(rec.Identifier));
    // A UTF-8 byte-order mark with text after it marks UTF-8 text, decoded without the mark; other
    // text uses the default code page.
    if (text.size() > 3 && text.substr(0, 3) == "\xEF\xBB\xBF") return rtl::Utf8ToWide(text.substr(3));
    return rtl::AnsiToWide(text, DefaultCodePage());
  }
  WideChar buffer[4097];
  // With no module, the running executable's resources are searched.
  HINSTANCE module = rec.Module ? rec.Module : GetModuleHandleW(nullptr);
  int n = WideLoadString(module, UINT(rec.Identifier), buffer, 4097);
  // A failed or missing resource gives an empty string.
  return WideString(buffer, size_t(n > 0 ? n : 0));
}

// ---------------------------------------------------------------- line breaks

size_t WideAdjustLineBreaksLength(std::u16string_view s, int style) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    // CR, LF and U+2028 each end a line, and a CR LF pair counts as one break.
    if (c == u'\r' || c == u'\n' || c == u'\u2028') {
      if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
      // Example: "a\r\nb\nc" gives 7 for tlbsCRLF and 5 for other styles.
      n += style == tlbsCRLF ? 2 : 1;
    } else {
      ++n;
    }
  }
  return n;
}

WideString WideAdjustLineBreaks(std::u16string_view s, int style) {
  WideString out;
  // Reserving the computed length sizes the buffer once for the whole result.
  out.reserve(WideAdjustLineBreaksLength(s, style));
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c == u'\r' || c == u'\n' || c == u'\u2028') {
      if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
      // Each break is written in the chosen style: tlbsCR gives CR alone and tlbsLF gives LF
      // alone.
      if (style == tlbsCRLF || style == tlbsCR) out.push_back(u'\r');
      if (style == tlbsCRLF || style == tlbsLF) out.push_back(u'\n');
    } else {
      out.push_back(c);
    }
  }
  return out;
}
