// The ground of the Unicode controls: what the platform offers (wide system
// calls or only the ANSI ones), the default code page, the wide exception
// classes and the code-page conversions, UTF-7 among them.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/codepage.h"
#include "platform/rtl/sysutils.h"

typedef char16_t WideChar;
typedef char16_t* PWideChar;

// True when the platform has the wide ("W") system calls (the NT family).
// Every wrapper of this layer calls the W function while it is set and the
// ANSI ("A") function with converted text otherwise. Set once at start;
// tests switch it off to walk the ANSI path.
extern bool UnicodePlatform;
extern bool PlatformIsXP;
extern bool PlatformIs2003;
extern bool PlatformIsVista;

// The code page of the wide-to-ANSI conversions: CP_THREAD_ACP on NT 5 and
// later; the ANSI code page of the thread locale on the ANSI platform.
UINT DefaultCodePage();

// Scoped switch of the platform kind (tests of the ANSI path).
class TUcPlatformOverride {
 public:
  explicit TUcPlatformOverride(bool unicode) : saved_(UnicodePlatform) { UnicodePlatform = unicode; }
  ~TUcPlatformOverride() { UnicodePlatform = saved_; }
  TUcPlatformOverride(const TUcPlatformOverride&) = delete;
  TUcPlatformOverride& operator=(const TUcPlatformOverride&) = delete;

 private:
  bool saved_;
};

// ---------------------------------------------------------------- exceptions

// An exception with a wide message; Message() is that text in the ANSI
// code page.
class WideException : public rtl::Exception {
 public:
  explicit WideException(const WideString& message) : rtl::Exception(message) {}
  WideException(std::u16string_view format, std::initializer_list<rtl::FormatArg> args)
      : rtl::Exception(rtl::FormatW(format, args)) {}
  const WideString& WideMessage() const { return MessageW(); }
};

class EUcGeneralError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};
class EUcInternalError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

namespace ucmsg {
extern const char* const InvalidUTF7;     // "Invalid UTF7"
extern const char* const BufferOverflow;  // "Buffer overflow"
}  // namespace ucmsg

// ---------------------------------------------------------------- conversions

// Code page 65000 is UTF-7, 65001 UTF-8; any other goes through the
// run-time library's code-page conversion.
WideString CodePageToWide(std::string_view s, UINT codePage);
AnsiString WideToCodePage(std::u16string_view s, UINT codePage);

// UTF-7 (RFC 2152). UTF7ToWide raises EUcGeneralError "Invalid UTF7" on
// malformed input.
AnsiString WideToUTF7(std::u16string_view s);
WideString UTF7ToWide(std::string_view s);

// The default ANSI code page of a locale (GetACP when the locale has none).
UINT LocaleCodePage(DWORD locale);
// The code page of the current keyboard layout's language.
UINT KeyboardCodePage();
// A character code from a key message: codes below 256 are bytes in the
// keyboard's code page; others are already UTF-16.
WideChar KeyToWideChar(WORD key);

// Swaps the two bytes of every character up to the terminating NUL.
void SwapWideByteOrder(PWideChar p);

// A resource string: a text (an address, 65536 or more) or a number in the
// module's string table.
struct TResStringRec {
  HINSTANCE Module = nullptr;  // nullptr: the program's own module
  uintptr_t Identifier = 0;
};
WideString WideLoadResString(const TResStringRec& rec);

// ---------------------------------------------------------------- line breaks

// Line-break styles: every break written as LF (0), CR LF (1) or CR (2).
// CR LF, a lone CR, a lone LF and U+2028 are breaks.
enum TTextLineBreakStyle { tlbsLF = 0, tlbsCRLF = 1, tlbsCR = 2 };
size_t WideAdjustLineBreaksLength(std::u16string_view s, int style = tlbsCRLF);
WideString WideAdjustLineBreaks(std::u16string_view s, int style = tlbsCRLF);
