// The C library's converter as the reference for our own conversions.
#pragma once

#include <iconv.h>

#include <stdexcept>
#include <string>

namespace uctest {

inline std::string IconvConvert(const std::string& bytes, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == (iconv_t)-1) throw std::runtime_error("iconv_open");
  // The buffer is sized once, at eight bytes per input byte plus sixteen, and iconv is called
  // once. Output that does not fit makes iconv fail, and the function throws.
  std::string out(bytes.size() * 8 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* o = out.data();
  size_t outLeft = out.size();
  size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  if (r != (size_t)-1) r = iconv(cd, nullptr, nullptr, &o, &outLeft);  // flush a shift state
  iconv_close(cd);
  if (r == (size_t)-1) throw std::runtime_error("iconv");
  // outLeft is the unused tail, so the written length is the buffer size minus it.
  out.resize(out.size() - outLeft);
  return out;
}

inline std::string Utf16Bytes(const std::u16string& s) {
  return std::string(reinterpret_cast<const char*>(s.data()), s.size() * 2);
}
inline std::u16string FromUtf16Bytes(const std::string& b) {
  // Units are built low byte first, as UTF-16LE. An odd trailing byte is dropped by the halving.
  std::u16string s(b.size() / 2, u'\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = char16_t(uint8_t(b[2 * i]) | (uint8_t(b[2 * i + 1]) << 8));
  return s;
}

// UTF-7 by the C library.
inline std::string IconvToUtf7(const std::u16string& s) { return IconvConvert(Utf16Bytes(s), "UTF-7", "UTF-16LE"); }
inline std::u16string IconvFromUtf7(const std::string& s) {
  return FromUtf16Bytes(IconvConvert(s, "UTF-16LE", "UTF-7"));
}

}  // namespace uctest
