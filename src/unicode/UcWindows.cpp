/*
 * Wraps system calls so callers pass UTF-16 on either platform kind: with UnicodePlatform set each
 * wrapper forwards to the W call; otherwise it converts its inputs to DefaultCodePage and calls
 * the A call, and WideGetFullPathName returns its text through WideCopyResultBack. WideLoadString
 * instead reads the wide string table itself.
 */
#include "unicode/UcWindows.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/win/kernel.h"
#include "platform/win/winapi.h"

namespace {

AnsiString ToAnsi(const WideChar* s) {
  // A null text becomes an empty string.
  return s ? WideToCodePage(std::u16string_view(s), DefaultCodePage()) : AnsiString();
}

}  // namespace

DWORD WideCopyResultBack(std::u16string_view result, PWideChar buffer, DWORD n) {
  DWORD len = DWORD(result.size());
  // With result "abc", n = 4 copies "abc" and a NUL and returns 3; n = 3 returns 4, the size with
  // the NUL, and only empties the buffer.
  if (n > len) {
    std::copy(result.begin(), result.end(), buffer);
    buffer[len] = 0;
    return len;
  }
  if (n > 0 && buffer) buffer[0] = 0;
  return len + 1;
}

BOOL WideSetWindowText(HWND hwnd, const WideChar* text) {
  if (UnicodePlatform) return SetWindowTextW(hwnd, text);
  // A null text stays null rather than becoming an empty string.
  if (!text) return SetWindowTextA(hwnd, nullptr);
  AnsiString a = ToAnsi(text);
  return SetWindowTextA(hwnd, a.c_str());
}

HANDLE WideCreateFile(const WideChar* fileName, DWORD access, DWORD shareMode, void* security,
                      DWORD disposition, DWORD flags, HANDLE templateFile) {
  if (UnicodePlatform)
    return CreateFileW(fileName, access, shareMode, security, disposition, flags, templateFile);
  if (!fileName) return CreateFileA(nullptr, access, shareMode, security, disposition, flags, templateFile);
  AnsiString a = ToAnsi(fileName);
  return CreateFileA(a.c_str(), access, shareMode, security, disposition, flags, templateFile);
}

int WideDrawText(HDC dc, const WideChar* text, int count, RECT* rc, UINT format) {
  if (UnicodePlatform) return DrawTextW(dc, text, count, rc, format);
  std::u16string_view w;
  if (text) w = count < 0 ? std::u16string_view(text) : std::u16string_view(text, size_t(count));
  AnsiString a = WideToCodePage(w, DefaultCodePage());
  // The converted text is passed NUL-terminated with -1, because its byte count need not equal the
  // wide count.
  return DrawTextA(dc, a.c_str(), -1, rc, format);
}

DWORD WideGetFullPathName(const WideChar* fileName, DWORD bufferLength, PWideChar buffer, PWideChar* filePart) {
  if (UnicodePlatform) return GetFullPathNameW(fileName, bufferLength, buffer, filePart);
  AnsiString a = ToAnsi(fileName);
  char ansiBuffer[520];
  char* ansiFilePart = nullptr;
  // The ANSI path is limited to this 520-byte buffer; a longer path returns the byte count the
  // ANSI call asked for, with no text.
  DWORD r = GetFullPathNameA(a.c_str(), sizeof ansiBuffer, ansiBuffer, &ansiFilePart);
  if (r == 0) return 0;
  if (r >= sizeof ansiBuffer) {
    // The path does not fit the ANSI buffer: report the size the ANSI call asked for.
    if (filePart) *filePart = nullptr;
    if (buffer && bufferLength > 0) buffer[0] = 0;
    return r;
  }
  std::string_view full(ansiBuffer, r);
  WideString wide = CodePageToWide(full, DefaultCodePage());
  DWORD result = WideCopyResultBack(wide, buffer, bufferLength);
  if (filePart) {
    *filePart = nullptr;
    if (ansiFilePart && result < bufferLength) {
      // The file part's offset is the number of wide characters the ANSI bytes before it convert
      // to; it is set only when the full path was copied.
      size_t before = CodePageToWide(full.substr(0, size_t(ansiFilePart - ansiBuffer)), DefaultCodePage()).size();
      *filePart = buffer + before;
    }
  }
  return result;
}

int WideLoadString(HINSTANCE module, UINT id, PWideChar buffer, int bufferMax) {
  if (UnicodePlatform) return LoadStringW(module, id, buffer, bufferMax);
  // The ANSI platform has no wide LoadString: read the string table block itself.
  if ((id >> 16) == 0xFFFF) id = UINT(-int32_t(id));
  // Strings sit sixteen to a block, each a 16-bit length and that many UTF-16 characters: block id
  // / 16 + 1 holds entry id % 16, so id 35 is entry 3 of block 3.
  HRSRC res = FindResourceW(module, MAKEINTRESOURCEW((id >> 4) + 1), MAKEINTRESOURCEW(RT_STRING));
  if (!res) return 0;
  HGLOBAL data = LoadResource(module, res);
  auto* p = static_cast<const uint8_t*>(LockResource(data));
  if (!p) return 0;
  const uint8_t* end = p + SizeofResource(module, res);
  auto length = [&](const uint8_t* at) -> size_t {
    if (at + 2 > end) return 0;
    uint16_t len;
    std::memcpy(&len, at, 2);
    return len;
  };
  for (UINT i = 0; i < (id & 15); ++i) {
    size_t len = length(p);
    p += 2 + len * 2;
    // A block that ends before the wanted entry gives 0.
    if (p >= end) return 0;
  }
  // An entry that runs past the end of its block is cut there.
  size_t len = std::min(length(p), size_t(std::max<ptrdiff_t>(0, (end - (p + 2)) / 2)));
  // Without a usable buffer only the length is returned.
  if (!buffer || bufferMax < 1) return int(len);
  // The copy is cut to bufferMax - 1 characters to leave room for the NUL.
  size_t n = std::min(size_t(bufferMax - 1), len);
  std::memcpy(buffer, p + 2, n * 2);
  buffer[n] = 0;
  return int(n);
}
