// Scrambling of the texts the program keeps out of casual sight: ".vlm"
// subtitle files, the maker's subtitle pages, stored glossary texts, the
// remembered-account line and the member-login reply. The program and the
// maker's server both use it, so it is a library of its own.
//
// Enc turns a byte string into upper-case hexadecimal pairs, each byte XORed
// with an 8-byte key; Dec reverses it. The two are exact inverses over byte
// strings. WideString callers convert with the process code page first.
#pragma once

#include <string_view>

#include "platform/rtl/codepage.h"

namespace scramble {

// Every plain byte becomes two upper-case hexadecimal digits.
AnsiString Enc(std::string_view plain);

// Strict inverse of Enc. A trailing odd digit is ignored; lower-case digits
// are accepted; a pair that is not hexadecimal raises EConvertError naming the
// offending text ("'$XY' is not a valid integer value").
AnsiString Dec(std::string_view scrambled);

// As Dec, for data from outside the program (server pages, files, the account
// line): never throws; false (and plain emptied) when a pair is not hexadecimal.
bool TryDec(std::string_view scrambled, AnsiString& plain);

}  // namespace scramble
