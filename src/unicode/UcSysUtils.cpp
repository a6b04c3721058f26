/*
 * Wraps the wide file-system calls, turns system error codes into wide text, raises EOSError from
 * the last error and compares wide strings by Unicode code point. The file and path helpers pass
 * names straight to the wide system calls. WideSysErrorMessage feeds RaiseLastOSError, which
 * WideCheckWin32 calls on a zero result. Comparison decodes surrogate pairs and, for the
 * case-insensitive forms, lowers each character in a locale built once and kept for the process.
 */
#include "unicode/UcSysUtils.h"

#include <locale.h>
#include <wctype.h>

#include "platform/win/kernel.h"
#include "platform/win/winapi.h"
#include "unicode/UcWindows.h"

WideString WideExpandFileName(const WideString& fileName) {
  WideChar buffer[260];
  PWideChar filePart = nullptr;
  DWORD n = WideGetFullPathName(fileName.c_str(), 260, buffer, &filePart);
  // Zero is the system's failure result, and the empty string stands for it.
  if (n == 0) return WideString();
  if (n >= 260) {
    // A longer path than the buffer: ask again with room for it.
    WideString big(n, u'\0');
    // The first call returned the needed size including the terminator, so n is enough room; on
    // success the second call returns the length without it.
    DWORD m = WideGetFullPathName(fileName.c_str(), n, big.data(), &filePart);
    // A result of n or more, or zero on failure, gives an empty string; otherwise the string is
    // cut to the characters written.
    big.resize(m < n ? m : 0);
    return big;
  }
  return WideString(buffer, n);
}

HANDLE WideFileCreate(const WideString& fileName) {
  return WideCreateFile(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE WideFileOpen(const WideString& fileName, uint16_t mode) {
  static const DWORD kAccess[3] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
  static const DWORD kShare[5] = {0, 0, FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE};
  // Example: mode 0x22 gives access 2 (read and write) and sharing 2 (others may read).
  unsigned access = mode & 3, share = (mode >> 4) & 0xF;
  // An access of 3 or a sharing value past 4 names no mode: refuse it
  // rather than read outside the tables.
  if (access > 2 || share > 4) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return WideCreateFile(fileName.c_str(), kAccess[access], kShare[share], nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
}

WideString WideSysErrorMessage(DWORD errorCode, HINSTANCE module) {
  DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_IGNORE_INSERTS;
  if (module) flags |= FORMAT_MESSAGE_FROM_HMODULE;
  WideString text;
  if (UnicodePlatform) {
    WideChar buffer[256];
    DWORD n = FormatMessageW(flags, module, errorCode, 0, buffer, 256, nullptr);
    text.assign(buffer, n);
  } else {
    char buffer[256];
    DWORD n = FormatMessageA(flags, module, errorCode, 0, buffer, 256, nullptr);
    // On non-Unicode platforms the ANSI text is converted with the default code page.
    text = CodePageToWide(std::string_view(buffer, n), DefaultCodePage());
  }
  // The system's texts end with a line break, which callers do not want.
  text = rtl::Trim(text);
  if (text.empty()) {
    WideString moduleName = u"system";
    text = rtl::FormatW(u"Unspecified error (%d) from %s.", {int64_t(errorCode), moduleName});
  }
  return text;
}

void RaiseLastOSError() {
  DWORD code = GetLastError();
  // A zero code means no error was recorded, so a general message is raised instead.
  if (code != 0)
    throw rtl::EOSError(rtl::FormatW(u"System Error.  Code: %d.\r\n%s", {int64_t(code), WideSysErrorMessage(code)}));
  throw rtl::EOSError("A call to an OS function failed");
}

DWORD WideCheckWin32(DWORD value) {
  if (value == 0) RaiseLastOSError();
  return value;
}

// ---------------------------------------------------------------- comparison

namespace {

locale_t UnicodeLocale() {
  // Built on first use and kept for the process; if the UTF-8 locale cannot be made, the plain C
  // locale is used.
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", locale_t(0));
  }();
  return loc;
}

// Reads one character (a surrogate pair counts as one) at i.
char32_t NextChar(std::u16string_view s, size_t& i) {
  char32_t c = s[i++];
  // A high surrogate followed by a low one combines into one code point, so D83D DE00 gives
  // 0x1F600; a lone surrogate is returned as itself.
  if (c >= 0xD800 && c <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF)
    c = 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00);
  return c;
}

int Compare(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    char32_t x = NextChar(a, i), y = NextChar(b, j);
    if (ignoreCase) {
      x = char32_t(towlower_l(wint_t(x), UnicodeLocale()));
      y = char32_t(towlower_l(wint_t(y), UnicodeLocale()));
    }
    // Code points order the strings, so characters past U+FFFF sort above all characters of the
    // basic plane, unlike a comparison of raw UTF-16 units.
    if (x != y) return x < y ? -1 : 1;
  }
  // When one string is a prefix of the other, the longer one sorts after it: "ab" against "abc"
  // gives -1.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

int WideCompareText(std::u16string_view a, std::u16string_view b) { return Compare(a, b, true); }
int WideCompareStr(std::u16string_view a, std::u16string_view b) { return Compare(a, b, false); }
bool WideSameText(std::u16string_view a, std::u16string_view b) { return Compare(a, b, true) == 0; }
