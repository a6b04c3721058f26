// Wide file names, system error texts and wide text comparison.
#pragma once

#include "platform/rtl/sysutils.h"
#include "unicode/UcSystem.h"

// The full path of a file name.
WideString WideExpandFileName(const WideString& fileName);
// Creates (or truncates) a file for reading and writing, not shared.
HANDLE WideFileCreate(const WideString& fileName);
// Opens an existing file: access in bits 0-1 (0 read, 1 write, 2 both),
// sharing in bits 4-7 (0 and 1 none, 2 others may read, 3 others may
// write, 4 both). Other sharing values give an invalid handle with
// ERROR_INVALID_PARAMETER.
HANDLE WideFileOpen(const WideString& fileName, uint16_t mode);

// The system's text for an error code; "Unspecified error (%d) from %s."
// with the code and the module name when the system has none.
WideString WideSysErrorMessage(DWORD errorCode, HINSTANCE module = nullptr);
// Raises EOSError for the last system error when value is 0.
DWORD WideCheckWin32(DWORD value);
[[noreturn]] void RaiseLastOSError();

// Wide comparison by Unicode letters: case-insensitive and case-sensitive.
int WideCompareText(std::u16string_view a, std::u16string_view b);
int WideCompareStr(std::u16string_view a, std::u16string_view b);
bool WideSameText(std::u16string_view a, std::u16string_view b);
