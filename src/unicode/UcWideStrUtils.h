// Null-terminated wide-character strings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "unicode/UcSystem.h"

// A block for n characters and a NUL; the four bytes before the returned
// address hold the block's size. Free it with WideStrDispose.
PWideChar WideStrAlloc(uint32_t n);
// The block's size in bytes (as WideStrAlloc recorded it).
uint32_t WideStrBufSize(const WideChar* p);
// A copy of s in a new block; nullptr for nullptr.
PWideChar WideStrNew(const WideChar* s);
void WideStrDispose(PWideChar p);

size_t WideStrLen(const WideChar* s);
PWideChar WideStrEnd(const WideChar* s);
// Copies n characters (overlapping blocks allowed); returns dest.
PWideChar WideStrMove(PWideChar dest, const WideChar* source, size_t n);
PWideChar WideStrCopy(PWideChar dest, const WideChar* source);
// Copies at most maxLen characters, stops at NUL, always terminates dest.
PWideChar WideStrLCopy(PWideChar dest, const WideChar* source, size_t maxLen);
// The first occurrence of c, nullptr when the NUL comes first.
PWideChar WideStrScan(const WideChar* s, WideChar c);
