// Text types and code-page conversion.
//   WideString: UTF-16 text.  AnsiString: bytes in a code page, by default the
//   process ANSI code page (936, GBK, unless changed with SetACP).
#pragma once

#include <string>
#include <string_view>
#include "platform/rtl/windef.h"

typedef std::u16string WideString;
typedef std::string AnsiString;
typedef std::string UTF8String;

namespace rtl {

// The process ANSI code page (CP_ACP, CP_THREAD_ACP and CP_OEMCP all mean it).
UINT GetACP();
// Switches the process ANSI code page (tests use 1252); an alias (CP_ACP...)
// brings back the default, 936. Returns the old one.
UINT SetACP(UINT codePage);
// True when the code page has lead bytes (936).
bool IsDBCSCodePage(UINT codePage = CP_ACP);
// True when b starts a double-byte character in the given code page.
bool IsDBCSLeadByte(unsigned char b, UINT codePage = CP_ACP);

// Conversions; characters that the target cannot hold become "?".
AnsiString WideToAnsi(std::u16string_view s, UINT codePage = CP_ACP);
WideString AnsiToWide(std::string_view s, UINT codePage = CP_ACP);
UTF8String WideToUtf8(std::u16string_view s);
WideString Utf8ToWide(std::string_view s);
// ANSI text of one code page to another (through UTF-16).
AnsiString AnsiToAnsi(std::string_view s, UINT fromCodePage, UINT toCodePage);
// Convenience for literals in code: u8 text to the process code page.
inline AnsiString Utf8ToAnsi(std::string_view s) { return WideToAnsi(Utf8ToWide(s)); }
inline UTF8String AnsiToUtf8(std::string_view s) { return WideToUtf8(AnsiToWide(s)); }

}  // namespace rtl

// Short forms used throughout the code.
using rtl::AnsiToWide;
using rtl::WideToAnsi;
using rtl::Utf8ToWide;
using rtl::WideToUtf8;
