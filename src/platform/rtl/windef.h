// Basic types of the platform: integer widths, handles, geometry, colours and
// result codes. Every layer of the platform and everything above it uses these.
#pragma once

#include <cstdint>
#include <cstddef>

// Fixed-width aliases, opaque handle types, point, size and rectangle structs, colour and
// word-packing helpers, and result and error code constants, shared by all the code above. The
// integer aliases take their widths from <cstdint>, so DWORD and UINT are 32 bits everywhere while
// the pointer-sized aliases, and WPARAM, LPARAM and LRESULT built on them, follow the target. The
// packing helpers are constexpr and mask every field explicitly, so bits above the field never
// leak into a result.
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
// WCHAR is char16_t, so LPCWSTR and LPWSTR point at the same 16-bit units that WideString and
// std::u16string_view hold.
typedef char16_t WCHAR;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef int32_t HRESULT;
typedef DWORD COLORREF;
typedef WORD ATOM;
typedef void* LPVOID;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef const char16_t* LPCWSTR;
typedef char16_t* LPWSTR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Opaque handles: distinct pointer types so that they cannot be mixed up.
#define TESS_DECLARE_HANDLE(name) struct name##__; typedef name##__* name
TESS_DECLARE_HANDLE(HWND);
TESS_DECLARE_HANDLE(HMENU);
TESS_DECLARE_HANDLE(HDC);
TESS_DECLARE_HANDLE(HBITMAP);
TESS_DECLARE_HANDLE(HFONT);
TESS_DECLARE_HANDLE(HBRUSH);
TESS_DECLARE_HANDLE(HPEN);
TESS_DECLARE_HANDLE(HRGN);
TESS_DECLARE_HANDLE(HPALETTE);
TESS_DECLARE_HANDLE(HICON);
TESS_DECLARE_HANDLE(HHOOK);
TESS_DECLARE_HANDLE(HINSTANCE);
TESS_DECLARE_HANDLE(HKEY);
TESS_DECLARE_HANDLE(HMONITOR);
TESS_DECLARE_HANDLE(HGLOBAL_);
// These are aliases, not new handle types: an HCURSOR mixes freely with HICON, and HMODULE with
// HINSTANCE, while the void* ones accept any object pointer, every handle above included.
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef void* HGDIOBJ;
typedef void* HANDLE;
typedef void* HGLOBAL;

struct POINT { LONG x = 0, y = 0; };
struct SIZE { LONG cx = 0, cy = 0; };
// Width and Height subtract without normalising, so a rectangle with right < left gives a negative
// width, e.g. left 10, right 4 gives -6.
struct RECT {
  LONG left = 0, top = 0, right = 0, bottom = 0;
  LONG Width() const { return right - left; }
  LONG Height() const { return bottom - top; }
};
inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
typedef RECT* LPRECT;
typedef POINT* LPPOINT;

// Red goes in the low byte and blue in bits 16-23, leaving the top byte zero: RGB(0x12, 0x34,
// 0x56) is 0x00563412, and GetRValue of that returns 0x12; CLR_INVALID has its top byte set, so no
// RGB result ever equals it.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// The argument is pointer-sized, but HIWORD reads only bits 16-31, so on a 64-bit target anything
// above bit 31 is dropped.
constexpr WORD LOWORD(DWORD_PTR v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD_PTR v) { return WORD((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR v) { return BYTE(v & 0xFF); }
constexpr BYTE HIBYTE(DWORD_PTR v) { return BYTE((v >> 8) & 0xFF); }
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return DWORD(lo) | (DWORD(hi) << 16); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return WPARAM(MAKELONG(lo, hi)); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return LPARAM(MAKELONG(lo, hi)); }
constexpr LRESULT MAKELRESULT(WORD lo, WORD hi) { return LRESULT(MAKELONG(lo, hi)); }
// Signed coordinates packed in an LPARAM (mouse messages).
constexpr int GET_X_LPARAM(LPARAM lp) { return int(SHORT(LOWORD(DWORD_PTR(lp)))); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return int(SHORT(HIWORD(DWORD_PTR(lp)))); }

// Result codes with the platform's values.
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002);
constexpr HRESULT E_POINTER = HRESULT(0x80004003);
constexpr HRESULT E_ABORT = HRESULT(0x80004004);
constexpr HRESULT E_FAIL = HRESULT(0x80004005);
constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = HRESULT(0x80070005);
constexpr HRESULT E_HANDLE = HRESULT(0x80070006);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000E);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);
// Any non-negative code counts as success, S_FALSE included; the E_ constants are negative because
// converting their top-bit-set values to int32_t makes them so.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_UTF7 = 65000;
constexpr UINT CP_UTF8 = 65001;

// System error codes (GetLastError values and registry results), defined
// once here for every layer.
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_PATH_NOT_FOUND = 3;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr LONG ERROR_INVALID_DATA = 13;
constexpr LONG ERROR_SHARING_VIOLATION = 32;
constexpr LONG ERROR_FILE_EXISTS = 80;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;
constexpr LONG ERROR_BAD_PATHNAME = 161;
constexpr LONG ERROR_ALREADY_EXISTS = 183;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_CANTWRITE = 1013;
constexpr LONG ERROR_KEY_DELETED = 1018;
constexpr LONG ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr LONG ERROR_INVALID_MENU_HANDLE = 1401;
constexpr LONG ERROR_TLW_WITH_WSCHILD = 1406;
constexpr LONG ERROR_INVALID_HOOK_HANDLE = 1404;
constexpr LONG ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr LONG ERROR_WINDOW_OF_OTHER_THREAD = 1408;
constexpr LONG ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr LONG ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr LONG ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr LONG ERROR_INVALID_INDEX = 1413;
constexpr LONG ERROR_INVALID_FILTER_PROC = 1427;
constexpr LONG ERROR_POPUP_ALREADY_ACTIVE = 1446;
constexpr LONG ERROR_MENU_ITEM_NOT_FOUND = 1456;
constexpr LONG ERROR_TIMEOUT = 1460;
