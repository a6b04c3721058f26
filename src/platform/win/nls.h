// Comparison of strings by the user's language (collation by ICU) and by
// code units.
#pragma once

#include "platform/win/winuser.h"

constexpr DWORD NORM_IGNORECASE = 0x00000001;
constexpr DWORD NORM_IGNORENONSPACE = 0x00000002;
constexpr DWORD NORM_IGNORESYMBOLS = 0x00000004;
constexpr DWORD SORT_STRINGSORT = 0x00001000;
constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;
constexpr DWORD LOCALE_USER_DEFAULT_ID = 0x0400;

// Linguistic comparison for the user's locale (the environment's LC_ALL,
// LC_COLLATE or LANG); -1 lengths mean NUL-terminated. 0 on failure.
int CompareStringW(DWORD locale, DWORD flags, LPCWSTR a, int lenA, LPCWSTR b, int lenB);
// Comparison by UTF-16 code units (upper-cased first when ignoreCase).
int CompareStringOrdinal(LPCWSTR a, int lenA, LPCWSTR b, int lenB, BOOL ignoreCase);
// CompareStringW for the user's locale as -1, 0 or 1.
int lstrcmpW(LPCWSTR a, LPCWSTR b);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
