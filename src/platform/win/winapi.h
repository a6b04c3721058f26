// The window system's interface: windows, classes, window procedures, the
// message queue, timers, hooks, positions, activation, input and painting.
// Functions carry the platform's names and live in the global namespace;
// extensions of our own live in namespace win.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/gdi/gdi.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/windef.h"
#include "platform/win/winuser.h"
#include "platform/win/nls.h"

// ---------------------------------------------------------------------------
// Process, errors, version, locale
// ---------------------------------------------------------------------------
DWORD GetLastError();
void SetLastError(DWORD code);
DWORD GetCurrentThreadId();
DWORD GetVersion();
BOOL GetVersionExW(OSVERSIONINFOW* info);
BOOL GetVersionExA(OSVERSIONINFOA* info);
DWORD GetThreadLocale();
DWORD GetUserDefaultLCID();
DWORD GetSystemDefaultLCID();
HINSTANCE GetModuleHandleW(LPCWSTR name);
HINSTANCE GetModuleHandleA(LPCSTR name);

// ---------------------------------------------------------------------------
// Atoms, registered messages, properties
// ---------------------------------------------------------------------------
inline LPCWSTR MAKEINTATOMW(ATOM a) { return reinterpret_cast<LPCWSTR>(uintptr_t(a)); }
inline LPCSTR MAKEINTATOMA(ATOM a) { return reinterpret_cast<LPCSTR>(uintptr_t(a)); }
inline bool IS_INTRESOURCE(const void* p) { return (uintptr_t(p) >> 16) == 0; }
ATOM GlobalAddAtomW(LPCWSTR name);
ATOM GlobalAddAtomA(LPCSTR name);
ATOM GlobalFindAtomW(LPCWSTR name);
ATOM GlobalFindAtomA(LPCSTR name);
ATOM GlobalDeleteAtom(ATOM atom);
UINT GlobalGetAtomNameW(ATOM atom, LPWSTR buffer, int size);
UINT GlobalGetAtomNameA(ATOM atom, LPSTR buffer, int size);
ATOM AddAtomW(LPCWSTR name);
ATOM AddAtomA(LPCSTR name);
ATOM FindAtomW(LPCWSTR name);
ATOM FindAtomA(LPCSTR name);
ATOM DeleteAtom(ATOM atom);
UINT RegisterWindowMessageW(LPCWSTR name);
UINT RegisterWindowMessageA(LPCSTR name);

BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data);
BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE GetPropW(HWND hwnd, LPCWSTR name);
HANDLE GetPropA(HWND hwnd, LPCSTR name);
HANDLE RemovePropW(HWND hwnd, LPCWSTR name);
HANDLE RemovePropA(HWND hwnd, LPCSTR name);

// ---------------------------------------------------------------------------
// System metrics and parameters
// ---------------------------------------------------------------------------
int GetSystemMetrics(int index);
BOOL SystemParametersInfoW(UINT action, UINT param, LPVOID data, UINT winIni);
BOOL SystemParametersInfoA(UINT action, UINT param, LPVOID data, UINT winIni);
struct NONCLIENTMETRICSW {
  UINT cbSize = sizeof(NONCLIENTMETRICSW);
  int iBorderWidth = 0, iScrollWidth = 0, iScrollHeight = 0, iCaptionWidth = 0, iCaptionHeight = 0;
  LOGFONTW lfCaptionFont;
  int iSmCaptionWidth = 0, iSmCaptionHeight = 0;
  LOGFONTW lfSmCaptionFont;
  int iMenuWidth = 0, iMenuHeight = 0;
  LOGFONTW lfMenuFont, lfStatusFont, lfMessageFont;
  int iPaddedBorderWidth = 0;
};
struct NONCLIENTMETRICSA {
  UINT cbSize = sizeof(NONCLIENTMETRICSA);
  int iBorderWidth = 0, iScrollWidth = 0, iScrollHeight = 0, iCaptionWidth = 0, iCaptionHeight = 0;
  LOGFONTA lfCaptionFont;
  int iSmCaptionWidth = 0, iSmCaptionHeight = 0;
  LOGFONTA lfSmCaptionFont;
  int iMenuWidth = 0, iMenuHeight = 0;
  LOGFONTA lfMenuFont, lfStatusFont, lfMessageFont;
  int iPaddedBorderWidth = 0;
};
namespace win {
// The face and size of the interface font (captions, menus, messages).
void DefaultInterfaceFont(LOGFONTW* lf);
}  // namespace win
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms);

// ---------------------------------------------------------------------------
// Window procedures
// ---------------------------------------------------------------------------
namespace win {
using WndProcFunction = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
// The token of a plain function; the same function and side give the same token.
WNDPROC ProcFromFunctionW(WNDPROCFN fn);
WNDPROC ProcFromFunctionA(WNDPROCFN fn);
// True when the token expects Unicode text.
bool IsProcUnicode(WNDPROC proc);
}  // namespace win
// A new token bound to a callable (a method bound to its object). Each call
// gives a distinct token; FreeObjectInstance unbinds it (a freed token called
// later does nothing and returns 0).
WNDPROC MakeObjectInstance(win::WndProcFunction method, bool unicode = false);
void FreeObjectInstance(WNDPROC proc);

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL IsWindowUnicode(HWND hwnd);

// ---------------------------------------------------------------------------
// Classes
// ---------------------------------------------------------------------------
ATOM RegisterClassW(const WNDCLASSW* wc);
ATOM RegisterClassA(const WNDCLASSA* wc);
ATOM RegisterClassExW(const WNDCLASSEXW* wc);
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
BOOL UnregisterClassW(LPCWSTR name, HINSTANCE inst);
BOOL UnregisterClassA(LPCSTR name, HINSTANCE inst);
BOOL GetClassInfoW(HINSTANCE inst, LPCWSTR name, WNDCLASSW* wc);
BOOL GetClassInfoA(HINSTANCE inst, LPCSTR name, WNDCLASSA* wc);
BOOL GetClassInfoExW(HINSTANCE inst, LPCWSTR name, WNDCLASSEXW* wc);
BOOL GetClassInfoExA(HINSTANCE inst, LPCSTR name, WNDCLASSEXA* wc);
int GetClassNameW(HWND hwnd, LPWSTR buffer, int size);
int GetClassNameA(HWND hwnd, LPSTR buffer, int size);
ULONG_PTR GetClassLongPtrW(HWND hwnd, int index);
ULONG_PTR GetClassLongPtrA(HWND hwnd, int index);
ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value);
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value);
DWORD GetClassLongW(HWND hwnd, int index);
DWORD GetClassLongA(HWND hwnd, int index);

namespace win {
// Parts of the non-client area drawn and run by the layer that owns them
// (scroll bars, the menu band). The default frame calls them.
struct NonClientParts {
  // After the frame is drawn (WM_NCPAINT, WM_NCACTIVATE, WM_PRINT): a DC on the
  // whole window with the client area clipped out.
  std::function<void(HWND, HDC)> paint;
  // WM_NCLBUTTONDOWN on a part the frame does not handle itself (scroll bars,
  // menu band, system menu); true when handled.
  std::function<bool(HWND, LRESULT hit, POINT screenPt)> press;
  // WM_SYSCOMMAND with SC_MOUSEMENU, SC_KEYMENU, SC_HSCROLL or SC_VSCROLL; true when handled.
  std::function<bool(HWND, WPARAM cmd, LPARAM lParam)> sysCommand;
  // After WM_NCDESTROY.
  std::function<void(HWND)> destroyed;
  // WM_CANCELMODE reached the default procedure: a menu the window owns ends.
  std::function<void(HWND)> cancelMode;
};
void SetNonClientParts(NonClientParts parts);
const NonClientParts& GetNonClientParts();
// Multiple-document children: a window made with WS_EX_MDICHILD inside a
// client window of that kind. Before the window exists the client's part
// adjusts the style, place and identifier asked for (false: the parent is no
// such client); once it is created it takes the window over (listing,
// showing and activating it) in place of the plain showing.
struct MdiChildCreation {
  std::function<bool(HWND parent, DWORD& style, int& x, int& y, int& cx, int& cy, HMENU& id)> prepare;
  std::function<void(HWND parent, HWND child, DWORD styleAsked)> adopt;
};
void SetMdiChildCreation(MdiChildCreation hooks);
// The caller's own request when a WM_MDICREATE being handled now came from
// the ANSI side and was converted (the document is then made from the ANSI
// side too, with that request as its creation parameter); else nullptr.
const MDICREATESTRUCTA* AnsiMdiRequest(const MDICREATESTRUCTW* request);
// Converts a message the window system does not convert itself between a
// caller and a procedure of different sides; returns true with *result when
// it took the message.
using TextMessageConverter = bool (*)(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                      bool callerAnsi, LRESULT* result);
void SetTextMessageConverter(TextMessageConverter converter);

// System classes ("Button", "Edit", ...) are registered by the layer that
// implements them through this hook: each registrar runs once, before the
// first class lookup, and again after ResetWindowSystem.
void AddSystemClassRegistrar(std::function<void()> registrar);
// The class's procedure token by name (nullptr when unknown).
WNDPROC GetClassProc(std::u16string_view name);
}  // namespace win

// ---------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param);
inline HWND CreateWindowW(LPCWSTR c, LPCWSTR n, DWORD s, int x, int y, int w, int h, HWND p, HMENU m,
                          HINSTANCE i, LPVOID l) {
  return CreateWindowExW(0, c, n, s, x, y, w, h, p, m, i, l);
}
inline HWND CreateWindowA(LPCSTR c, LPCSTR n, DWORD s, int x, int y, int w, int h, HWND p, HMENU m,
                          HINSTANCE i, LPVOID l) {
  return CreateWindowExA(0, c, n, s, x, y, w, h, p, m, i, l);
}
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
// The 32-bit forms; GWL_WNDPROC still exchanges whole tokens.
LONG_PTR GetWindowLongW(HWND hwnd, int index);
LONG_PTR GetWindowLongA(HWND hwnd, int index);
LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR value);
LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value);
int GetDlgCtrlID(HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size);
int GetWindowTextA(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLengthW(HWND hwnd);
int GetWindowTextLengthA(HWND hwnd);

HWND GetDesktopWindow();
HWND GetParent(HWND hwnd);
HWND SetParent(HWND hwnd, HWND parent);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND hwnd);
HWND GetNextWindow(HWND hwnd, UINT cmd);
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
HWND FindWindowExW(HWND parent, HWND after, LPCWSTR className, LPCWSTR windowName);
HWND FindWindowExA(HWND parent, HWND after, LPCSTR className, LPCSTR windowName);
BOOL EnumWindows(WNDENUMPROC fn, LPARAM param);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM param);
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC fn, LPARAM param);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

// ---------------------------------------------------------------------------
// Geometry and positions
// ---------------------------------------------------------------------------
BOOL GetWindowRect(HWND hwnd, RECT* rc);
BOOL GetClientRect(HWND hwnd, RECT* rc);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count);
HWND WindowFromPoint(POINT pt);
HWND ChildWindowFromPoint(HWND parent, POINT pt);
HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags);
BOOL AdjustWindowRect(RECT* rc, DWORD style, BOOL menu);
BOOL AdjustWindowRectEx(RECT* rc, DWORD style, BOOL menu, DWORD exStyle);

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL BringWindowToTop(HWND hwnd);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp);
BOOL OpenIcon(HWND hwnd);
BOOL CloseWindow(HWND hwnd);
// Window regions: the system owns the region after the call.
int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw);
int GetWindowRgn(HWND hwnd, HRGN rgn);

// ---------------------------------------------------------------------------
// Activation, focus, capture
// ---------------------------------------------------------------------------
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetFocus();
HWND SetFocus(HWND hwnd);
HWND GetCapture();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();

// ---------------------------------------------------------------------------
// Messages and the queue
// ---------------------------------------------------------------------------
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL WaitMessage();
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
DWORD GetMessageTime();
DWORD GetMessagePos();
BOOL InSendMessage();
constexpr DWORD QS_KEY = 0x0001;
constexpr DWORD QS_MOUSEMOVE = 0x0002;
constexpr DWORD QS_MOUSEBUTTON = 0x0004;
constexpr DWORD QS_POSTMESSAGE = 0x0008;
constexpr DWORD QS_TIMER = 0x0010;
constexpr DWORD QS_PAINT = 0x0020;
constexpr DWORD QS_SENDMESSAGE = 0x0040;
constexpr DWORD QS_HOTKEY = 0x0080;
constexpr DWORD QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
constexpr DWORD QS_INPUT = QS_MOUSE | QS_KEY;
constexpr DWORD QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
constexpr DWORD QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
// Waits until a message is queued or the time-out passes. Object handles are
// not supported (count must be 0). Returns WAIT_OBJECT_0 + count when a
// message is there, WAIT_TIMEOUT otherwise.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms, DWORD wakeMask);
DWORD GetQueueStatus(UINT flags);

// Timers.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Hooks.
HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE mod, DWORD threadId);
HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE mod, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
BOOL CallMsgFilterW(MSG* msg, int code);
BOOL CallMsgFilterA(MSG* msg, int code);
namespace win {
// A hook bound to a callable (a method bound to its object).
HHOOK SetHook(int idHook, std::function<LRESULT(int, WPARAM, LPARAM)> proc, bool unicode = true);
}  // namespace win

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------
BOOL GetCursorPos(POINT* pt);
BOOL SetCursorPos(int x, int y);
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra);
void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extra);
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);
BOOL GetKeyboardState(BYTE* state);
BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme);
BOOL DragDetect(HWND hwnd, POINT pt);
UINT MapVirtualKeyW(UINT code, UINT mapType);
UINT MapVirtualKeyA(UINT code, UINT mapType);
SHORT VkKeyScanW(WCHAR ch);
SHORT VkKeyScanA(char ch);
int GetKeyNameTextW(LONG lParam, LPWSTR buffer, int size);
int GetKeyNameTextA(LONG lParam, LPSTR buffer, int size);
int ToUnicode(UINT vk, UINT scan, const BYTE* keyState, LPWSTR buffer, int size, UINT flags);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);
BOOL MessageBeep(UINT type);

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
int ReleaseDC(HWND hwnd, HDC dc);
HWND WindowFromDC(HDC dc);
BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rc);
BOOL ValidateRgn(HWND hwnd, HRGN rgn);
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN rgn, UINT flags);
BOOL GetUpdateRect(HWND hwnd, RECT* rc, BOOL erase);
int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL LockWindowUpdate(HWND hwnd);

// ---------------------------------------------------------------------------
// Global memory and the clipboard
// ---------------------------------------------------------------------------
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
HGLOBAL GlobalFree(HGLOBAL mem);  // nullptr on success
LPVOID GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
size_t GlobalSize(HGLOBAL mem);

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_LOCALE = 16;
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The clipboard owns the memory from then on.
HANDLE SetClipboardData(UINT format, HANDLE mem);
// The memory stays the clipboard's; text is offered in both forms.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
UINT EnumClipboardFormats(UINT format);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
UINT RegisterClipboardFormatW(LPCWSTR name);
UINT RegisterClipboardFormatA(LPCSTR name);
namespace win {
// The display's own clipboard, when there is one: text put on the clipboard
// goes there as well, and text found there is what the clipboard offers.
struct ClipboardHost {
  std::function<bool(std::u16string* text)> get;  // false when the host holds no text
  std::function<void(const std::u16string& text)> set;
};
void SetClipboardHost(ClipboardHost host);
}  // namespace win

// ---------------------------------------------------------------------------
// Extensions: test support and the whole window system
// ---------------------------------------------------------------------------
namespace win {
// When on, a message loop that would block with nothing queued, no timer set
// and nothing to paint throws ELoopStalled instead of waiting forever.
void SetFailFastWhenIdle(bool on);
class ELoopStalled : public std::exception {
 public:
  const char* what() const noexcept override { return "the message loop waits for a message that can never arrive"; }
};
// Destroys every window and forgets hooks, timers, classes, queues and input
// state (tests start from a clean window system).
void ResetWindowSystem();
}  // namespace win
