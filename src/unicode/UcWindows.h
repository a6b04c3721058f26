// Wide wrappers of the system functions. With UnicodePlatform set each one
// calls the W function unchanged; otherwise it converts its texts to the
// ANSI code page (DefaultCodePage), calls the A function and converts text
// results back. They return what the platform returns and raise nothing.
#pragma once

#include "platform/rtl/windef.h"
#include "unicode/UcSystem.h"


BOOL WideSetWindowText(HWND hwnd, const WideChar* text);
HANDLE WideCreateFile(const WideChar* fileName, DWORD access, DWORD shareMode, void* security,
                      DWORD disposition, DWORD flags, HANDLE templateFile);
int WideDrawText(HDC dc, const WideChar* text, int count, RECT* rc, UINT format);
DWORD WideGetFullPathName(const WideChar* fileName, DWORD bufferLength, PWideChar buffer, PWideChar* filePart);
int WideLoadString(HINSTANCE module, UINT id, PWideChar buffer, int bufferMax);

// Copies a result of the ANSI path back into a caller's buffer of n
// characters: when n is greater than the result's length L the text and a
// NUL are copied and L is returned; otherwise L + 1 is returned and a buffer
// of at least one character receives an empty string.
DWORD WideCopyResultBack(std::u16string_view result, PWideChar buffer, DWORD n);
