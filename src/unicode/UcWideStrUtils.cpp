/*
 * Manages NUL-terminated UTF-16 strings in heap blocks that carry their own size: WideStrAlloc
 * writes the size into a four-byte prefix and returns the address just after it, and
 * WideStrBufSize and WideStrDispose step back over that prefix, so they apply only to pointers
 * from WideStrAlloc or WideStrNew. The remaining functions work on any buffer; WideStrLen,
 * WideStrLCopy and WideStrScan accept a null string.
 */
#include "unicode/UcWideStrUtils.h"

#include <cstdlib>
#include <cstring>

PWideChar WideStrAlloc(uint32_t n) {
  // The recorded size counts the four-byte prefix: n = 3 records 10 and allocates 12, leaving six
  // bytes for three characters and a NUL.
  uint32_t size = n * 2 + 4;
  auto* block = static_cast<uint8_t*>(std::malloc(size + 2));  // room for a NUL even at n = 0
  if (!block) throw rtl::EOutOfResources(rtl::msg::OutOfResources);
  std::memcpy(block, &size, 4);
  auto* p = reinterpret_cast<PWideChar>(block + 4);
  p[0] = 0;
  return p;
}

uint32_t WideStrBufSize(const WideChar* p) {
  if (!p) return 0;
  uint32_t size;
  std::memcpy(&size, reinterpret_cast<const uint8_t*>(p) - 4, 4);
  return size;
}

PWideChar WideStrNew(const WideChar* s) {
  if (!s) return nullptr;
  size_t n = WideStrLen(s);
  PWideChar p = WideStrAlloc(uint32_t(n + 1));
  WideStrMove(p, s, n + 1);
  return p;
}

void WideStrDispose(PWideChar p) {
  if (p) std::free(reinterpret_cast<uint8_t*>(p) - 4);
}

size_t WideStrLen(const WideChar* s) {
  size_t n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}

PWideChar WideStrEnd(const WideChar* s) { return const_cast<PWideChar>(s + WideStrLen(s)); }

PWideChar WideStrMove(PWideChar dest, const WideChar* source, size_t n) {
  if (n) std::memmove(dest, source, n * sizeof(WideChar));
  return dest;
}

PWideChar WideStrCopy(PWideChar dest, const WideChar* source) {
  return WideStrMove(dest, source, WideStrLen(source) + 1);
}

PWideChar WideStrLCopy(PWideChar dest, const WideChar* source, size_t maxLen) {
  size_t i = 0;
  if (source)
    for (; i < maxLen && source[i]; ++i) dest[i] = source[i];
  dest[i] = 0;
  return dest;
}

PWideChar WideStrScan(const WideChar* s, WideChar c) {
  if (!s) return nullptr;
  for (; *s; ++s)
    if (*s == c) return const_cast<PWideChar>(s);
  return nullptr;
}
