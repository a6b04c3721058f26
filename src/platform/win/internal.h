// Internal state of the window system shared by its parts. Not for use above
// the platform.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/surface.h"
#include "platform/win/winapi.h"

struct WndProcToken {
  win::WndProcFunction fn;
  WNDPROCFN plain = nullptr;
  bool unicode = true;
  bool freed = false;
};

namespace win::detail {

// --- small rectangle helpers (screen arithmetic of the window system) ---
inline bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline RECT RectAnd(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (RectEmpty(r)) r = RECT{};
  return r;
}
inline RECT RectOffset(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
inline bool RectHas(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

struct Class {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0, wndExtra = 0;
  HINSTANCE inst = nullptr;
  HICON icon = nullptr, iconSm = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::u16string menuName;
  bool system = false;
  std::vector<uint8_t> extra;
  int windows = 0;
  HDC classDC = nullptr;  // CS_CLASSDC: the one DC its windows share
};

struct Window {
  HWND hwnd = nullptr;
  Class* cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0, exStyle = 0;
  LONG_PTR id = 0;
  HINSTANCE inst = nullptr;
  LONG_PTR userData = 0;
  std::vector<uint8_t> extra;
  std::u16string text;
  Window* parent = nullptr;  // the desktop for top-level windows
  Window* owner = nullptr;
  std::vector<Window*> children;  // front = top of the z-order
  RECT rcWindow, rcClient;  // screen coordinates
  RECT normalRect;          // restored rectangle, parent client coordinates
  POINT minPos{-1, -1}, maxPos{-1, -1};
  bool restoreToMaximized = false;
  std::vector<std::pair<ATOM, HANDLE>> props;
  HMENU menu = nullptr;
  HICON iconBig = nullptr, iconSmall = nullptr;  // WM_SETICON
  DWORD threadId = 0;
  bool destroying = false;   // DestroyWindow under way
  bool dead = false;         // WM_NCDESTROY sent, handle gone
  bool created = false;      // WM_CREATE returned
  // Painting.
  HRGN update = nullptr;     // window coordinates (relative to rcWindow)
  bool internalPaint = false;
  bool erase = false;
  bool ncPaint = false;
  bool redraw = true;        // WM_SETREDRAW
  bool inPaint = false;
  bool ncActive = false;     // caption drawn active (WM_NCACTIVATE)
  bool hiddenByRedraw = false;  // WS_VISIBLE taken away by WM_SETREDRAW(FALSE)
  std::unique_ptr<gdi::Surface> surface;  // backing store of a top-level window
  HRGN windowRgn = nullptr;  // window coordinates
  HDC ownDC = nullptr;       // CS_OWNDC: the window's own client DC
  // Mouse tracking.
  DWORD trackFlags = 0;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT interval = 0;
  uint64_t due = 0;
  TIMERPROC proc = nullptr;
};

struct Hook {
  int type = 0;
  std::function<LRESULT(int, WPARAM, LPARAM)> fn;
  bool unicode = true;
  bool alive = true;
  DWORD threadId = 0;
  HHOOK handle = nullptr;
};

enum class RawKind { Move, Button, Wheel, Key, Char };
struct RawInput {
  RawKind kind = RawKind::Move;
  int x = 0, y = 0;
  int button = 0;
  bool down = false;
  int delta = 0;
  UINT vk = 0;
  WCHAR ch = 0;
  uint64_t time = 0;
};

struct QueuedMsg {
  MSG msg;
  bool ansiChar = false;  // WM_CHAR posted through an A entry point (one byte)
};

// One per thread that uses windows or messages.
struct Queue {
  DWORD threadId = 0;
  std::mutex m;
  std::condition_variable cv;
  // Guarded by m (other threads add to these).
  std::deque<QueuedMsg> posted;
  std::deque<RawInput> raw;
  bool quit = false;
  int quitCode = 0;
  uint64_t wakeCount = 0;
  // Owned by the queue's thread.
  std::deque<MSG> input;  // input messages ready for retrieval
  std::vector<Timer> timers;
  std::vector<std::shared_ptr<Hook>> hooks;  // newest first
  MSG lastMsg;
  int sendDepth = 0;
  int dispatchDepth = 0;
  int pendingLead = -1;     // an A-side lead byte waiting for its trail byte
  std::deque<MSG> ansiTail; // trail bytes of double-byte WM_CHAR for GetMessageA
};

struct State {
  std::unordered_map<uintptr_t, Window*> windows;
  uintptr_t nextHandle = 0x10010;
  Window* desktop = nullptr;
  Window* messageRoot = nullptr;  // parent of message-only windows
  std::vector<std::unique_ptr<Window>> graveyard;
  std::vector<std::unique_ptr<Class>> classes;
  std::vector<std::function<void()>> registrars;
  bool systemClassesDone = false;
  // Activation and input.
  HWND active = nullptr;
  HWND focus = nullptr;
  HWND capture = nullptr;
  bool everActive = false;
  POINT cursor{0, 0};    // where the cursor is (moves as input is injected)
  POINT mousePos{0, 0};  // where the mouse was at the last input taken from the queue
  BYTE keys[256] = {};       // GetKeyState: bit 0x80 down, bit 0x01 toggled
  BYTE asyncKeys[256] = {};
  BYTE cookKeys[256] = {};   // key state as input is turned into messages
  HWND mouseWindow = nullptr;  // window under the mouse at the last move
  LRESULT mouseHit = HTNOWHERE;
  // Double clicks.
  HWND lastClickWnd = nullptr;
  int lastClickButton = -1;
  LRESULT lastClickHit = 0;
  uint64_t lastClickTime = 0;
  POINT lastClickPt;
  bool lastWasDouble = false;
  UINT doubleClickTime = 500;
  bool keysMakeText = true;
  // Accelerator underlines shown at all times (else only once the keyboard
  // is used in a menu or the menu was opened by the keyboard).
  bool keyboardCues = true;
  bool altAlone = false;  // Alt went down and no other key since
  DWORD inputThread = 0;  // the thread whose queue receives hardware input
  // Painting.
  uint64_t screenGeneration = 1;
  SIZE screen{1280, 800};
  bool failFast = false;
  HCURSOR cursorHandle = nullptr;
  int cursorCount = 0;
};

State& S();
Window* W(HWND hwnd);           // nullptr when the handle is not a live window
Window* WErr(HWND hwnd);        // as W, setting ERROR_INVALID_WINDOW_HANDLE
DWORD ThreadOfWindow(HWND hwnd);  // thread-safe; 0 for no window
Queue& CurrentQueue();
Queue* QueueOf(DWORD threadId);  // thread-safe
void Bury(Window* w);            // removes a destroyed window
void CollectGraveyard();

// Window procedures and text conversion.
LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool callerUnicode);
LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode = true);
inline LRESULT Send(Window* w, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
  return Send(w->hwnd, msg, wParam, lParam, true);
}
LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode);
ATOM AtomFor(std::u16string_view name, bool add);  // case-insensitive, no reference counting
std::u16string AtomName(ATOM atom);
std::u16string FromA(LPCSTR s);
std::u16string FromW(LPCWSTR s);
// Class lookups.
Class* FindClass(std::u16string_view nameOrAtom, LPCWSTR raw);
void EnsureSystemClasses();

// Hooks.
bool HasHooks(int type);
// lParamA, when given, is what ANSI hooks receive instead of lParam.
LRESULT CallHooks(int type, int code, WPARAM wParam, LPARAM lParam, LPARAM lParamA = 0, bool hasA = false);

// Tree.
bool IsTopLevel(const Window* w);
Window* TopLevelOf(Window* w);
bool IsVisibleNow(const Window* w);  // visible itself and every ancestor
std::vector<HWND> Snapshot(const std::vector<Window*>& v);
void Unlink(Window* w);
void LinkAt(Window* parent, Window* w, HWND insertAfter);
void FixOwnedOrder(Window* top);
void MoveTree(Window* w, int dx, int dy);
RECT ToParentClient(const Window* w, RECT screenRect);

// Positions and non-client geometry.
void NcCalc(Window* w, RECT& client, bool sendTrue);
void GetMinMax(Window* w, MINMAXINFO& mmi);
bool PosInternal(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
LRESULT DefNcHitTest(Window* w, POINT screenPt);
void NcMetrics(const Window* w, RECT& frame /* border widths as left/top/right/bottom */, int& caption, int& menu);

// Activation and focus.
bool IsChildStyle(const Window* w);  // WS_CHILD without WS_POPUP
bool CanActivate(const Window* w);
bool Activate(Window* w, WORD how, bool mouse);
void ActivateNextAfter(Window* gone);
void FocusLostWithin(Window* w);  // focus or capture inside a window that hides or dies

// Input.
void CookRawInput(Queue& q);
// GetKeyState follows the input messages as they are taken from the queue.
void ApplyInputState(const MSG& m);
SHORT KeyStateOf(int vk);
WCHAR CharFromKey(UINT vk, bool shift, bool caps, bool ctrl);

// Painting.
bool InWindowShape(const Window* w, POINT screenPt);  // inside the window region, if any
void PaintOnShow(Window* w);
// Adds to the update regions of w (and, when children, of its visible
// descendants) the part of screenRect (nullptr: all) over w's client area, or
// over the whole window when frame.
void InvalidateTree(Window* w, const RECT* screenRect, bool erase, bool children, bool frame);
Window* FindPaintWindow(Window* root, HWND filter);
void ForgetPainting(Window* w);
void ForgetClassDC(Class* c);  // the class goes away with the DC its windows shared
void SurfaceForResize(Window* w);
void BumpScreen();
void PaintWindowNow(Window* w, bool children);

// Timers of a window being destroyed.
void KillWindowTimers(HWND hwnd);

}  // namespace win::detail
