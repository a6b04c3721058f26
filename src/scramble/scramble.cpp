/*
 * Turns byte strings into upper-case hexadecimal text and back, XORing each byte with the key byte
 * at its position modulo 8. Dec reads pairs through the runtime's integer parser, so a bad pair
 * throws. TryDec checks the digits itself and returns false instead.
 */
#include "scramble/scramble.h"

#include "platform/rtl/sysutils.h"

namespace scramble {
namespace {

constexpr unsigned char kKey[8] = {0x3c, 0xa1, 0x57, 0xe2, 0x0d, 0x94, 0x6b, 0xf8};
constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

AnsiString Enc(std::string_view plain) {
  AnsiString out;
  out.reserve(plain.size() * 2);
  for (size_t i = 0; i < plain.size(); ++i) {
    // Byte i uses key byte i % 8, so i = 8 reuses the first one; x stays within 0..255, and its
    // two nibbles index the digit table.
    unsigned x = static_cast<unsigned char>(plain[i]) ^ kKey[i % 8];
    out.push_back(kHexDigits[x >> 4]);
    out.push_back(kHexDigits[x & 0x0F]);
  }
  return out;
}

AnsiString Dec(std::string_view scrambled) {
  const size_t n = scrambled.size() / 2;
  AnsiString out;
  out.reserve(n);
  for (size_t k = 0; k < n; ++k) {
    // The pair is read as the integer "$XY", so a bad pair reports exactly
    // that text in the conversion error.
    AnsiString text = "$";
    text.append(scrambled.substr(2 * k, 2));
    int v = rtl::StrToInt(std::string_view(text));
    // This is the same key position Enc used for the byte at index k, which undoes the XOR.
    out.push_back(char((v & 0xFF) ^ kKey[k % 8]));
  }
  return out;
}

bool TryDec(std::string_view scrambled, AnsiString& plain) {
  const size_t n = scrambled.size() / 2;
  AnsiString out;
  out.reserve(n);
  for (size_t k = 0; k < n; ++k) {
    int hi = HexValue(scrambled[2 * k]);
    int lo = HexValue(scrambled[2 * k + 1]);
    if (hi < 0 || lo < 0) {
      // Bytes decoded before the bad pair are dropped, so the caller never sees part of a text.
      plain.clear();
      return false;
    }
    out.push_back(char(((hi << 4) | lo) ^ kKey[k % 8]));
  }
  plain = std::move(out);
  return true;
}

}  // namespace scramble
