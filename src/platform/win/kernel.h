// The kernel's file, path, message-text, locale and resource functions, in
// their W and A forms. A file handle stands for a descriptor of the process;
// win::FileDescriptor gives it to streams that work on descriptors.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/codepage.h"
#include "platform/rtl/windef.h"

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(intptr_t(-1));

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// Opens or creates a file. Sharing is honoured between the handles of this
// process: a handle that does not share reading (writing) keeps others from
// opening the file for reading (writing), and the reverse. Failure gives
// INVALID_HANDLE_VALUE with the error in GetLastError.
HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode, void* security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, void* security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
BOOL CloseHandle(HANDLE handle);

// The full path of a file name (relative names against the current folder).
// The result goes into the buffer when it fits with its NUL and its length
// is returned; otherwise the size needed (with the NUL) is returned and the
// buffer is left alone. filePart points at the name after the last folder
// delimiter, or is set to nullptr when the path ends with a delimiter.
DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart);
DWORD GetFullPathNameA(LPCSTR fileName, DWORD bufferLength, LPSTR buffer, LPSTR* filePart);

// ---------------------------------------------------------------------------
// Message texts
// ---------------------------------------------------------------------------
constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x0100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x0200;
constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x0400;
constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x0800;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x1000;
constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x2000;
constexpr LONG ERROR_MR_MID_NOT_FOUND = 317;

// The system's text for a message identifier, ending with CR LF as the
// system's texts do. Only system texts are known (FORMAT_MESSAGE_FROM_SYSTEM);
// an unknown identifier gives 0 and ERROR_MR_MID_NOT_FOUND. A text that does
// not fit gives 0 and ERROR_INSUFFICIENT_BUFFER.
DWORD FormatMessageW(DWORD flags, const void* source, DWORD messageId, DWORD languageId, LPWSTR buffer,
                     DWORD size, void* arguments);
DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD languageId, LPSTR buffer,
                     DWORD size, void* arguments);

// ---------------------------------------------------------------------------
// Locales and keyboard layouts
// ---------------------------------------------------------------------------
TESS_DECLARE_HANDLE(HKL);
constexpr DWORD LOCALE_IDEFAULTCODEPAGE = 0x000B;
constexpr DWORD LOCALE_IDEFAULTANSICODEPAGE = 0x1004;

// Locale data as text; the size counts characters including the NUL. A size
// of 0 asks for the size needed.
int GetLocaleInfoW(DWORD locale, DWORD type, LPWSTR data, int size);
int GetLocaleInfoA(DWORD locale, DWORD type, LPSTR data, int size);
// The keyboard layout of a thread: the activated layout, else the language
// of the process locale in both words (0x08040804 for Chinese (PRC),
// 0x04090409 for English (US)).
HKL GetKeyboardLayout(DWORD threadId);
// Keyboard layouts by their identifier: "00000409" (English, US) and
// "0000040C" (French, AZERTY). KLF_ACTIVATE makes the loaded layout the one
// keys are read with (for the whole process); ActivateKeyboardLayout
// returns the layout in force before.
constexpr UINT KLF_ACTIVATE = 0x00000001;
HKL LoadKeyboardLayoutW(const char16_t* id, UINT flags);
HKL ActivateKeyboardLayout(HKL layout, UINT flags);

// ---------------------------------------------------------------------------
// Resources
// ---------------------------------------------------------------------------
TESS_DECLARE_HANDLE(HRSRC);
inline LPCWSTR MAKEINTRESOURCEW(UINT id) { return reinterpret_cast<LPCWSTR>(uintptr_t(WORD(id))); }
inline LPCSTR MAKEINTRESOURCEA(UINT id) { return reinterpret_cast<LPCSTR>(uintptr_t(WORD(id))); }
constexpr UINT RT_STRING = 6;

// Resources by number. A string table is kept in blocks of 16 strings:
// block (id shr 4) + 1 holds string id at entry (id and 15), each entry a
// 16-bit length followed by that many UTF-16 characters.
HRSRC FindResourceW(HINSTANCE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
void* LockResource(HGLOBAL data);
DWORD SizeofResource(HINSTANCE module, HRSRC resource);
// The string id of the module's string table; the length without NUL is
// returned. A buffer size of 0 stores a read-only pointer to the text into
// the buffer (as a pointer) and returns its length. Missing strings give 0.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size);
int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size);

// a * b / c computed in 64 bits and rounded to the nearest integer (halves
// away from zero); -1 when c is 0 or the result does not fit in 32 bits.
int MulDiv(int a, int b, int c);

namespace win {

// The descriptor behind a file handle (-1 for an invalid handle).
int FileDescriptor(HANDLE file);

// Puts a string into a module's string table (as a resource compiler does
// when it links the program's strings). An empty text removes the entry.
void SetResourceString(HINSTANCE module, UINT id, std::u16string_view text);
// Drops every resource of a module.
void ClearResources(HINSTANCE module);

}  // namespace win
