// The window tree: handles, creation and destruction in the platform's order,
// window data, text, and navigation among parents, owners and siblings.
#include <algorithm>
#include <cstring>

#include "platform/rtl/codepage.h"
#include "platform/win/internal.h"

namespace win::detail {

namespace {
// Guards ThreadMap, the one table in this code that is read under a lock, so that a thread posting
// to a window can find the window's thread through ThreadOfWindow.
std::mutex gThreadMapMutex;
std::unordered_map<uintptr_t, DWORD>& ThreadMap() {  // handle -> owning thread, for posting threads
  // Allocated with new and never deleted, so the map stays usable even while static objects are
  // being destroyed.
  static auto* m = new std::unordered_map<uintptr_t, DWORD>();
  return *m;
}

// A root window covers the whole screen, with its client area equal to its window rectangle; it
// gets no class and no handle here.
Window* MakeRoot() {
  auto* w = new Window();
  w->rcWindow = w->rcClient = RECT{0, 0, S().screen.cx, S().screen.cy};
  w->style = WS_VISIBLE | WS_CLIPCHILDREN;
  return w;
}

// Both roots are built lazily on the first W call. Neither is put in s.windows, so W recognises
// the desktop by comparing handles, and the message root is reached only through s.messageRoot.
void EnsureDesktop() {
  State& s = S();
  if (s.desktop) return;
  s.desktop = MakeRoot();
  s.desktop->hwnd = reinterpret_cast<HWND>(uintptr_t(0x10000));
  s.messageRoot = MakeRoot();
  // The message root has no WS_VISIBLE, so nothing beneath it counts as shown.
  s.messageRoot->style = 0;
  s.messageRoot->hwnd = reinterpret_cast<HWND>(uintptr_t(0x10004));
}
}  // namespace

// Resolves a handle to its Window, or nullptr when the handle is unknown or marked dead. Callers
// run it again after every Send, because a procedure may destroy the window during the call.
// W(nullptr) serves only to make sure the roots exist.
Window* W(HWND hwnd) {
  State& s = S();
  EnsureDesktop();
  if (hwnd == s.desktop->hwnd) return s.desktop;
  auto it = s.windows.find(reinterpret_cast<uintptr_t>(hwnd));
  if (it == s.windows.end() || it->second->dead) return nullptr;
  return it->second;
}

// Does the same as W, but also sets ERROR_INVALID_WINDOW_HANDLE on failure; public entry points
// use it where the platform reports a bad handle.
Window* WErr(HWND hwnd) {
  Window* w = W(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

// Returns 0 for a handle that was never registered or has been buried.
DWORD ThreadOfWindow(HWND hwnd) {
  std::lock_guard<std::mutex> lock(gThreadMapMutex);
  auto it = ThreadMap().find(reinterpret_cast<uintptr_t>(hwnd));
  return it == ThreadMap().end() ? 0 : it->second;
}

// Takes the handle out of the thread map and out of s.windows, so W stops finding it. The object
// moves to the graveyard instead of being freed, so a Window* still held by a frame further up the
// stack stays readable until CollectGraveyard runs.
void Bury(Window* w) {
  State& s = S();
  {
    std::lock_guard<std::mutex> lock(gThreadMapMutex);
    ThreadMap().erase(reinterpret_cast<uintptr_t>(w->hwnd));
  }
  auto it = s.windows.find(reinterpret_cast<uintptr_t>(w->hwnd));
  if (it != s.windows.end()) {
    s.graveyard.emplace_back(it->second);
    s.windows.erase(it);
  }
}

// The graveyard is emptied only when no send or dispatch is in progress on this thread's queue,
// because any such frame might still hold a buried Window*.
void CollectGraveyard() {
  State& s = S();
  Queue& q = CurrentQueue();
  if (q.sendDepth == 0 && q.dispatchDepth == 0) s.graveyard.clear();
}

// A window is top-level when it is a direct child of the desktop or of the message root; nullptr
// gives false.
bool IsTopLevel(const Window* w) { return w && (w->parent == S().desktop || w->parent == S().messageRoot); }

// Climbs parents until it reaches a top-level window. It returns nullptr for the desktop itself
// and for a chain that never reaches a root.
Window* TopLevelOf(Window* w) {
  while (w && w->parent && !IsTopLevel(w)) w = w->parent;
  return IsTopLevel(w) ? w : nullptr;
}

// A window is visible only when every window on its path up to the desktop has WS_VISIBLE. A path
// through the message root, or one that stops before the desktop, is never visible. For the
// desktop the loop does not run, and the result is true.
bool IsVisibleNow(const Window* w) {
  for (; w && w != S().desktop; w = w->parent) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (w->parent == S().messageRoot) return false;
  }
  return w == S().desktop;
}

// Callers iterate over copied handles because callbacks may create or destroy windows and change
// the child vector during the loop; each handle is checked again with W before it is used.
std::vector<HWND> Snapshot(const std::vector<Window*>& v) {
  std::vector<HWND> out;
  out.reserve(v.size());
  for (auto* w : v) out.push_back(w->hwnd);
  return out;
}

// Removes w from its parent's list but leaves w->parent set; a window that is not in the list is
// not an error.
void Unlink(Window* w) {
  if (!w->parent) return;
  auto& v = w->parent->children;
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
}

// Inserts w among parent's children. Top-level windows keep the topmost band
// above the others.
void LinkAt(Window* parent, Window* w, HWND insertAfter) {
  // The window is removed first so that moving a window that is already linked does not leave a
  // duplicate behind. Positions are counted after that removal.
  w->parent = parent;
  auto& v = parent->children;
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
  // The topmost band exists only among the desktop's children; under any other parent the whole
  // list is one range.
  bool top = parent == S().desktop;
  // The first index w may take: 0 for a topmost window, otherwise just past the run of topmost
  // windows at the front of the list.
  auto bandStart = [&]() -> size_t {
    if (!top || (w->exStyle & WS_EX_TOPMOST)) return 0;
    size_t i = 0;
    while (i < v.size() && (v[i]->exStyle & WS_EX_TOPMOST)) ++i;
    return i;
  };
  // The index just past the last place w may take: the end of the topmost run for a topmost
  // window, otherwise the end of the list.
  auto bandEnd = [&]() -> size_t {
    if (!top || !(w->exStyle & WS_EX_TOPMOST)) return v.size();
    size_t i = 0;
    while (i < v.size() && (v[i]->exStyle & WS_EX_TOPMOST)) ++i;
    return i;
  };
  size_t pos;
  // All three of these put w at the head of its own band. The WS_EX_TOPMOST bit is not changed
  // here, so HWND_TOPMOST and HWND_NOTOPMOST do not move a window between bands.
  if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
    pos = bandStart();
  } else if (insertAfter == HWND_BOTTOM) {
    pos = bandEnd();
  } else {
    // A named sibling puts w just below it, and a handle that is not a sibling puts w at the top
    // of its band. The result is clamped into the band. Example: the children are [T1, T2 (both
    // topmost), A, B] and a non-topmost w goes after T1: pos is 1, clamped to [2, 4], so pos
    // becomes 2 and w sits above A.
    Window* a = W(insertAfter);
    auto it = a ? std::find(v.begin(), v.end(), a) : v.end();
    pos = it == v.end() ? bandStart() : size_t(it - v.begin()) + 1;
    pos = std::clamp(pos, bandStart(), bandEnd());
  }
  v.insert(v.begin() + long(pos), w);
}

// Owned windows stay above their owner: every owned window that sits below
// its owner moves right above it (keeping the order among them).
void FixOwnedOrder(Window* top) {
  // Index 0 is the top of the stacking order. Each pass moves one owned window that lies below its
  // owner to the owner's index, which pushes the owner down by one. Example: [O, X] with X owned
  // by O gives [X, O]. There are at most 8 passes, so a single call moves at most 8 windows.
  Window* d = S().desktop;
  for (int pass = 0; pass < 8; ++pass) {
    bool moved = false;
    auto& v = d->children;
    for (size_t i = 0; i < v.size(); ++i) {
      Window* o = v[i]->owner;
      // Only owners that are themselves children of the desktop take part.
      if (!o || o->parent != d) continue;
      auto io = std::find(v.begin(), v.end(), o);
      if (io == v.end() || size_t(io - v.begin()) > i) continue;
      // A topmost window owned by a non-topmost owner is left where it is.
      if ((v[i]->exStyle & WS_EX_TOPMOST) && !(o->exStyle & WS_EX_TOPMOST)) continue;
      // v[i] is above o already when i < index(o); here i > index(o): move it.
      Window* x = v[i];
      size_t oi = size_t(io - v.begin());
      v.erase(v.begin() + long(i));
      v.insert(v.begin() + long(oi), x);
      moved = true;
      break;
    }
    if (!moved) break;
  }
  (void)top;
}

// Rectangles are stored in screen coordinates, so moving a window shifts its whole subtree by the
// same delta; a zero delta returns at once.
void MoveTree(Window* w, int dx, int dy) {
  if (!dx && !dy) return;
  w->rcWindow = RectOffset(w->rcWindow, dx, dy);
  w->rcClient = RectOffset(w->rcClient, dx, dy);
  for (auto* c : w->children) MoveTree(c, dx, dy);
}

// Converts a screen rectangle to coordinates relative to the parent's client origin; a window
// without a parent gets it back unchanged.
RECT ToParentClient(const Window* w, RECT r) {
  const Window* p = w->parent;
  if (!p) return r;
  return RectOffset(r, -p->rcClient.left, -p->rcClient.top);
}

}  // namespace win::detail

using namespace win::detail;

// ---------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------
namespace {

// Steps the default cascade. k runs from 1 to 8, so the first overlapped CW_USEDEFAULT window
// lands at (26,26), the eighth at (208,208), and the ninth at (26,26) again.
int gStagger = 0;

// Holds the hooks stored by SetMdiChildCreation; both hooks stay empty until then.
win::MdiChildCreation& MdiCreation() {
  static auto* hooks = new win::MdiChildCreation();
  return *hooks;
}

// Sends WM_PARENTNOTIFY up the chain. Every level receives the same wParam (the event in the low
// word, the original child's identifier in the high word) and the original handle in lParam. The
// walk stops at a root, at a parent that died during its message, or at a parent that is not
// itself a child or that carries WS_EX_NOPARENTNOTIFY.
void NotifyParents(Window* w, UINT event) {
  if (!(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY)) return;
  HWND self = w->hwnd;
  LONG_PTR id = w->id;
  Window* p = w->parent;
  Window* c = w;
  while (p && p != S().desktop && p != S().messageRoot) {
    HWND ph = p->hwnd;
    Send(ph, WM_PARENTNOTIFY, MAKEWPARAM(WORD(event), WORD(id)), LPARAM(self), true);
    Window* again = W(ph);
    if (!again) break;
    c = again;
    if (!(c->style & WS_CHILD) || (c->exStyle & WS_EX_NOPARENTNOTIFY)) break;
    p = c->parent;
  }
}

// The request is carried in both text forms; unicode chooses which structure WM_NCCREATE and
// WM_CREATE receive.
struct CreateArgs {
  DWORD exStyle;
  Class* cls;
  DWORD style;
  int x, y, cx, cy;
  HWND parent;
  HMENU menu;
  HINSTANCE inst;
  LPVOID param;
  bool unicode;
  CREATESTRUCTW* csW;
  CREATESTRUCTA* csA;
};

// Undoes a window that was registered but never received WM_NCCREATE: no messages are sent, the
// class count is given back and the object is buried. It may run before LinkAt, when Unlink has
// nothing to remove.
void FreeUnborn(Window* w) {
  Unlink(w);
  w->cls->windows--;
  w->dead = true;
  Bury(w);
}

HWND CreateCommon(CreateArgs& a) {
  State& s = S();
  W(nullptr);  // makes sure the desktop exists
  Class* cls = a.cls;
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  const DWORD styleAsked = a.style;
  const win::MdiChildCreation& mdi = MdiCreation();
  // The prepare hook can rewrite the style, place, size and menu identifier through its reference
  // parameters. When it accepts, the new identifier is copied into both structures.
  const bool mdiChild = (a.exStyle & WS_EX_MDICHILD) && a.parent && a.parent != HWND_MESSAGE && mdi.prepare &&
                        mdi.prepare(a.parent, a.style, a.x, a.y, a.cx, a.cy, a.menu);
  if (mdiChild) a.csW->hMenu = a.csA->hMenu = a.menu;
  Window* parent = nullptr;
  Window* owner = nullptr;
  // HWND_MESSAGE places the window under the message root whether or not it is a child.
  bool messageOnly = a.parent == HWND_MESSAGE;
  if (a.style & WS_CHILD) {
    // A child needs a parent; the desktop may be one.
    if (!a.parent) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    parent = messageOnly ? s.messageRoot : WErr(a.parent);
    if (!parent) return nullptr;
  } else {
    // A window that is not a child always lives under a root. The handle it passes becomes its
    // owner, raised to that window's top-level ancestor, so a control's handle gives the control's
    // top-level window as owner.
    parent = messageOnly ? s.messageRoot : s.desktop;
    if (a.parent && !messageOnly) {
      Window* o = WErr(a.parent);
      if (!o) return nullptr;
      owner = TopLevelOf(o);
    }
  }

  // Default position and size.
  int x = a.x, y = a.y, cx = a.cx, cy = a.cy;
  bool overlapped = !(a.style & (WS_CHILD | WS_POPUP));
  // Only overlapped windows cascade. Popups and children with CW_USEDEFAULT start at (0,0) in
  // their parent's client area.
  if (x == CW_USEDEFAULT) {
    if (overlapped) {
      int k = (gStagger++ % 8) + 1;
      x = 26 * k;
      y = 26 * k;
    } else {
      x = 0;
      y = 0;
    }
  }
  // When cx is CW_USEDEFAULT, cy is replaced too, whatever it asked for. On a 1024x768 screen an
  // overlapped window gets 768x576, while a popup or child gets 0x0.
  if (cx == CW_USEDEFAULT) {
    if (overlapped) {
      cx = s.screen.cx * 3 / 4;
      cy = s.screen.cy * 3 / 4;
    } else {
      cx = cy = 0;
    }
  }
  if (cx < 0) cx = 0;
  if (cy < 0) cy = 0;

  auto owned = std::make_unique<Window>();
  Window* w = owned.get();
  // Handles are handed out in steps of 4 and are never reused within a run.
  w->hwnd = reinterpret_cast<HWND>(s.nextHandle);
  s.nextHandle += 4;
  w->cls = cls;
  w->proc = cls->proc;
  // WS_VISIBLE is held back until the ShowWindow at the end, so the window is hidden while it
  // handles WM_NCCREATE and WM_CREATE.
  w->style = a.style & ~WS_VISIBLE;
  w->exStyle = a.exStyle;
  // Overlapped windows always get WS_CLIPSIBLINGS and WS_CAPTION, whatever the caller asked for.
  if ((w->style & (WS_CHILD | WS_POPUP)) == 0) w->style |= WS_CLIPSIBLINGS | WS_CAPTION;
  if ((w->style & WS_CHILD) && ((w->style & WS_CAPTION) == WS_CAPTION)) w->exStyle |= WS_EX_WINDOWEDGE;
  if (w->exStyle & WS_EX_DLGMODALFRAME) w->exStyle |= WS_EX_WINDOWEDGE;
  // A child's menu argument is its control identifier; for any other window it is the menu handle.
  if (a.style & WS_CHILD)
    w->id = LONG_PTR(a.menu);
  else
    w->menu = a.menu;
  w->inst = a.inst;
  // The extra bytes the class asks for start out zeroed; WindowLong reads and writes them.
  w->extra.assign(size_t(cls->wndExtra), 0);
  w->parent = parent;
  w->owner = owner;
  w->threadId = GetCurrentThreadId();
  // The first thread to create a window becomes the input thread.
  if (!s.inputThread) s.inputThread = w->threadId;
  RECT r{x, y, x + cx, y + cy};
  // The requested place is relative to the parent's client area and is stored in screen
  // coordinates; the client area equals the window rectangle until NcCalc runs.
  r = RectOffset(r, parent->rcClient.left, parent->rcClient.top);
  w->rcWindow = w->rcClient = r;
  w->normalRect = RECT{x, y, x + cx, y + cy};
  // The window is registered before any hook or message runs, so W finds it from inside them;
  // s.windows owns it from here on.
  s.windows[reinterpret_cast<uintptr_t>(w->hwnd)] = owned.release();
  {
    std::lock_guard<std::mutex> lock(gThreadMapMutex);
    ThreadMap()[reinterpret_cast<uintptr_t>(w->hwnd)] = w->threadId;
  }
  cls->windows++;
  HWND hwnd = w->hwnd;
  CurrentQueue();

  // The computer-based-training hook may refuse the window or change its place.
  if (HasHooks(WH_CBT)) {
    CREATESTRUCTW csW = *a.csW;
    CREATESTRUCTA csA = *a.csA;
    csW.x = csA.x = x;
    csW.y = csA.y = y;
    csW.cx = csA.cx = cx;
    csW.cy = csA.cy = cy;
    CBT_CREATEWNDW cbtW{&csW, (a.style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP};
    CBT_CREATEWNDA cbtA{&csA, cbtW.hwndInsertAfter};
    LRESULT refuse = CallHooks(WH_CBT, HCBT_CREATEWND, WPARAM(hwnd), LPARAM(&cbtW), LPARAM(&cbtA), true);
    w = W(hwnd);
    // A nonzero hook result, or a window destroyed inside the hook, makes creation fail.
    if (refuse || !w) {
      if (w) FreeUnborn(w);
      return nullptr;
    }
    auto pick = [](int orig, int vw, int va) { return vw != orig ? vw : va; };
    int nx = pick(x, csW.x, csA.x), ny = pick(y, csW.y, csA.y);
    int ncx = pick(cx, csW.cx, csA.cx), ncy = pick(cy, csW.cy, csA.cy);
    if (nx != x || ny != y || ncx != cx || ncy != cy) {
      x = nx; y = ny; cx = std::max(0, ncx); cy = std::max(0, ncy);
      r = RectOffset(RECT{x, y, x + cx, y + cy}, parent->rcClient.left, parent->rcClient.top);
      w->rcWindow = w->rcClient = r;
      w->normalRect = RECT{x, y, x + cx, y + cy};
    }
  }
  // Children start at the bottom of their siblings and other windows at the top; owned order is
  // fixed at once for top-level windows.
  LinkAt(parent, w, (a.style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP);
  if (IsTopLevel(w)) FixOwnedOrder(w);

  // Only resizable or overlapped windows are checked against WM_GETMINMAXINFO.
  if ((w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD))) {
    MINMAXINFO mmi;
    GetMinMax(w, mmi);
    w = W(hwnd);
    if (!w) return nullptr;
    // Creation keeps a size below the minimum tracking size (as the platform
    // does) but not one above the maximum.
    cx = std::min<int>(cx, std::max<int>(mmi.ptMaxTrackSize.x, 0));
    cy = std::min<int>(cy, std::max<int>(mmi.ptMaxTrackSize.y, 0));
    w->rcWindow.right = w->rcWindow.left + cx;
    w->rcWindow.bottom = w->rcWindow.top + cy;
    w->rcClient = w->rcWindow;
    w->normalRect = ToParentClient(w, w->rcWindow);
  }
  // The final place and the style, including WS_VISIBLE, are written back into both structures, so
  // WM_NCCREATE and WM_CREATE see what the window will really get.
  a.csW->x = a.csA->x = x;
  a.csW->y = a.csA->y = y;
  a.csW->cx = a.csA->cx = cx;
  a.csW->cy = a.csA->cy = cy;
  a.csW->style = a.csA->style = LONG(a.style);
  LPARAM cs = a.unicode ? LPARAM(a.csW) : LPARAM(a.csA);

  // When WM_NCCREATE returns zero, the window gets WM_NCDESTROY but no WM_DESTROY. It is then
  // discarded by hand and creation returns nullptr.
  if (!Send(hwnd, WM_NCCREATE, 0, cs, a.unicode)) {
    if ((w = W(hwnd))) {
      w->destroying = true;
      Send(hwnd, WM_NCDESTROY, 0, 0, true);
      if ((w = W(hwnd))) {
        Unlink(w);
        w->cls->windows--;
        w->props.clear();
        w->dead = true;
        Bury(w);
      }
    }
    return nullptr;
  }
  if (!(w = W(hwnd))) return nullptr;
  // The client area is computed from the window rectangle only after WM_NCCREATE has succeeded.
  RECT client = w->rcWindow;
  NcCalc(w, client, false);
  if (!(w = W(hwnd))) return nullptr;
  w->rcClient = client;

  // A WM_CREATE result of -1 takes the full DestroyWindow path, since the window has already
  // received WM_NCCREATE.
  if (Send(hwnd, WM_CREATE, 0, cs, a.unicode) == -1) {
    if (W(hwnd)) DestroyWindow(hwnd);
    return nullptr;
  }
  if (!(w = W(hwnd))) return nullptr;
  w->created = true;
  RECT rc = ToParentClient(w, w->rcClient);
  // Both messages report the client area relative to the parent's client area, each value cut to
  // 16 bits by WORD.
  Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(rc.right - rc.left), WORD(rc.bottom - rc.top)), true);
  if (!(w = W(hwnd))) return nullptr;
  Send(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(rc.left), WORD(rc.top)), true);
  if (!(w = W(hwnd))) return nullptr;
  NotifyParents(w, WM_CREATE);
  if (!(w = W(hwnd))) return nullptr;
  // An MDI child is shown by the client's adopt hook instead of ShowWindow. Otherwise WS_MAXIMIZE
  // takes precedence over WS_MINIMIZE when choosing the show command.
  if (mdiChild) {
    if (mdi.adopt) mdi.adopt(a.parent, hwnd, styleAsked);
  } else if (a.style & WS_VISIBLE) {
    int cmd = (a.style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (a.style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW;
    ShowWindow(hwnd, cmd);
  }
  return W(hwnd) ? hwnd : nullptr;
}

}  // namespace

// An atom class name is looked up by atom with an empty name; any other name is looked up as text.
// The converted ANSI strings live in locals, so the pointers in csA stay valid only until
// CreateCommon returns.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  if (!className) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  Class* cls = IS_INTRESOURCE(className) ? FindClass(u"", className) : FindClass(FromW(className), nullptr);
  CREATESTRUCTW csW;
  csW.lpCreateParams = param; csW.hInstance = inst; csW.hMenu = menu; csW.hwndParent = parent;
  csW.cx = width; csW.cy = height; csW.x = x; csW.y = y; csW.style = LONG(style);
  csW.lpszName = windowName; csW.lpszClass = className; csW.dwExStyle = exStyle;
  std::string nameA = windowName && !IS_INTRESOURCE(windowName) ? rtl::WideToAnsi(windowName) : "";
  std::string classA = !IS_INTRESOURCE(className) ? rtl::WideToAnsi(className) : "";
  CREATESTRUCTA csA;
  // All fields are copied as they stand, then only the two string pointers are replaced with their
  // ANSI forms; integer resources pass through unchanged.
  std::memcpy(static_cast<void*>(&csA), &csW, sizeof csW);
  csA.lpszName = !windowName ? nullptr : IS_INTRESOURCE(windowName) ? reinterpret_cast<LPCSTR>(windowName) : nameA.c_str();
  csA.lpszClass = IS_INTRESOURCE(className) ? reinterpret_cast<LPCSTR>(className) : classA.c_str();
  CreateArgs a{exStyle, cls, style, x, y, width, height, parent, menu, inst, param, true, &csW, &csA};
  return CreateCommon(a);
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  if (!className) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  // The ANSI mirror of CreateWindowExW: the wide strings in nameW and classW stay alive only until
  // creation ends.
  Class* cls = IS_INTRESOURCE(className) ? FindClass(u"", reinterpret_cast<LPCWSTR>(className))
                                         : FindClass(FromA(className), nullptr);
  CREATESTRUCTA csA;
  csA.lpCreateParams = param; csA.hInstance = inst; csA.hMenu = menu; csA.hwndParent = parent;
  csA.cx = width; csA.cy = height; csA.x = x; csA.y = y; csA.style = LONG(style);
  csA.lpszName = windowName; csA.lpszClass = className; csA.dwExStyle = exStyle;
  std::u16string nameW = windowName && !IS_INTRESOURCE(windowName) ? FromA(windowName) : u"";
  std::u16string classW = !IS_INTRESOURCE(className) ? FromA(className) : u"";
  CREATESTRUCTW csW;
  std::memcpy(static_cast<void*>(&csW), &csA, sizeof csA);
  csW.lpszName = !windowName ? nullptr : IS_INTRESOURCE(windowName) ? reinterpret_cast<LPCWSTR>(windowName) : nameW.c_str();
  csW.lpszClass = IS_INTRESOURCE(className) ? reinterpret_cast<LPCWSTR>(className) : classW.c_str();
  CreateArgs a{exStyle, cls, style, x, y, width, height, parent, menu, inst, param, false, &csW, &csA};
  return CreateCommon(a);
}

// ---------------------------------------------------------------------------
// Destruction
// ---------------------------------------------------------------------------
namespace {

// WM_DESTROY goes to a parent before its children. Each child is marked as destroying before its
// turn, so a DestroyWindow call on it from a procedure returns TRUE without starting over.
// Children are listed after the parent's message has been handled.
void SendDestroy(HWND hwnd) {
  Send(hwnd, WM_DESTROY, 0, 0, true);
  Window* w = W(hwnd);
  if (!w) return;
  for (HWND c : Snapshot(w->children)) {
    Window* cw = W(c);
    if (cw) {
      cw->destroying = true;
      SendDestroy(c);
    }
  }
}

// WM_NCDESTROY goes to children before their parent. Only after the message and the non-client
// hook are the window's props, its focus, capture, mouse and active references, its painting state
// and other windows' owner links to it cleared. Then it is unlinked and buried.
void SendNcDestroy(HWND hwnd) {
  Window* w = W(hwnd);
  if (!w) return;
  for (HWND c : Snapshot(w->children)) SendNcDestroy(c);
  w = W(hwnd);
  if (!w) return;
  KillWindowTimers(hwnd);
  Send(hwnd, WM_NCDESTROY, 0, 0, true);
  if (const auto& parts = win::GetNonClientParts(); parts.destroyed) parts.destroyed(hwnd);
  w = W(hwnd);
  if (!w) return;
  w->props.clear();
  State& s = S();
  if (s.focus == hwnd) s.focus = nullptr;
  if (s.capture == hwnd) s.capture = nullptr;
  if (s.mouseWindow == hwnd) s.mouseWindow = nullptr;
  if (s.active == hwnd) s.active = nullptr;
  ForgetPainting(w);
  // Orphaned owned windows lose their owner.
  for (auto& kv : s.windows)
    if (kv.second->owner == w) kv.second->owner = nullptr;
  Unlink(w);
  // Children still listed at this point are cut loose, so none of them points at the buried
  // parent.
  for (auto* c : w->children) c->parent = nullptr;
  w->children.clear();
  w->cls->windows--;
  w->dead = true;
  Bury(w);
}

// True when h is root itself or lies beneath it; an invalid h gives false.
bool InTree(Window* root, HWND h) {
  Window* x = W(h);
  for (; x; x = x->parent)
    if (x == root) return true;
  return false;
}

}  // namespace

void win::SetMdiChildCreation(MdiChildCreation hooks) { MdiCreation() = std::move(hooks); }

// Only the creating thread may destroy a window, and the desktop cannot be destroyed. Once
// destruction has started, any later vanishing of the window still counts as success.
BOOL DestroyWindow(HWND hwnd) {
  Window* w = WErr(hwnd);
  if (!w || w == S().desktop) return FALSE;
  if (w->threadId != GetCurrentThreadId()) {
    SetLastError(5);
    return FALSE;
  }
  // A second call during destruction (for example from WM_DESTROY) returns TRUE and does nothing.
  if (w->destroying) return TRUE;
  // A nonzero result from the computer-based-training hook cancels destruction.
  if (HasHooks(WH_CBT) && CallHooks(WH_CBT, HCBT_DESTROYWND, WPARAM(hwnd), 0)) return FALSE;
  if (!(w = W(hwnd))) return TRUE;
  w->destroying = true;
  NotifyParents(w, WM_DESTROY);

  // Owned windows go first.
  if (IsTopLevel(w)) {
    std::vector<HWND> owned;
    for (auto* t : S().desktop->children)
      if (t->owner == w) owned.push_back(t->hwnd);
    for (HWND o : owned)
      if (W(o)) DestroyWindow(o);
  }
  if (!(w = W(hwnd))) return TRUE;
  // The window is hidden without activating anything before any destroy message is sent.
  if (w->style & WS_VISIBLE) {
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (!(w = W(hwnd))) return TRUE;
  State& s = S();
  if (s.capture && InTree(w, s.capture)) ReleaseCapture();
  if (!(w = W(hwnd))) return TRUE;
  if (s.active == hwnd) ActivateNextAfter(w);
  if (!(w = W(hwnd))) return TRUE;
  // Focus inside the tree is dropped with a WM_KILLFOCUS only; no other window receives
  // WM_SETFOCUS here.
  if (s.focus && InTree(w, s.focus)) {
    HWND f = s.focus;
    s.focus = nullptr;
    Send(f, WM_KILLFOCUS, 0, 0, true);
  }
  SendDestroy(hwnd);
  SendNcDestroy(hwnd);
  BumpScreen();
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return W(hwnd) != nullptr; }

// Climbs only while the current window is a child, so a popup or overlapped window anywhere on the
// path ends the search with FALSE.
BOOL IsChild(HWND parent, HWND hwnd) {
  Window* p = W(parent);
  Window* w = W(hwnd);
  if (!p || !w) return FALSE;
  while (w && (w->style & WS_CHILD)) {
    w = w->parent;
    if (w == p) return TRUE;
  }
  return FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  Window* w = W(hwnd);
  return w && IsVisibleNow(w);
}
BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = W(hwnd);
  return w && !(w->style & WS_DISABLED);
}

// Returns the previous disabled state, not success. Nothing is sent when the state does not
// change.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = WErr(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    Send(hwnd, WM_ENABLE, TRUE, 0, true);
  } else if (!enable && !wasDisabled) {
    // WM_CANCELMODE goes out while the window is still enabled. Focus and capture inside the tree
    // are removed before WM_ENABLE FALSE.
    Send(hwnd, WM_CANCELMODE, 0, 0, true);
    if (!(w = W(hwnd))) return wasDisabled;
    w->style |= WS_DISABLED;
    State& s = S();
    if (s.focus && InTree(w, s.focus)) SetFocus(nullptr);
    if (s.capture && InTree(w, s.capture)) ReleaseCapture();
    if (W(hwnd)) Send(hwnd, WM_ENABLE, FALSE, 0, true);
  }
  return wasDisabled;
}

BOOL IsIconic(HWND hwnd) {
  Window* w = W(hwnd);
  return w && (w->style & WS_MINIMIZE);
}
BOOL IsZoomed(HWND hwnd) {
  Window* w = W(hwnd);
  return w && (w->style & WS_MAXIMIZE);
}

// ---------------------------------------------------------------------------
// Window data
// ---------------------------------------------------------------------------
namespace {

// A non-negative index addresses the extra bytes at a width of 8 for the pointer forms or 4 for
// the 32-bit forms; 32-bit reads are sign-extended. Example: with 8 extra bytes, index 4 at width
// 8 needs 12 bytes and fails with ERROR_INVALID_INDEX. The desktop always yields 0.
LONG_PTR WindowLong(HWND hwnd, int index, bool set, LONG_PTR value, size_t width) {
  Window* w = WErr(hwnd);
  if (!w || w == S().desktop) return 0;
  if (index >= 0) {
    if (size_t(index) + width > w->extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    LONG_PTR old = 0;
    if (width == sizeof(LONG_PTR)) {
      std::memcpy(&old, w->extra.data() + index, width);
      if (set) std::memcpy(w->extra.data() + index, &value, width);
    } else {
      int32_t o32;
      std::memcpy(&o32, w->extra.data() + index, 4);
      old = o32;
      int32_t v32 = int32_t(value);
      if (set) std::memcpy(w->extra.data() + index, &v32, 4);
    }
    return old;
  }
  switch (index) {
    case GWLP_WNDPROC: {
      LONG_PTR old = LONG_PTR(w->proc);
      if (set) {
        // A null procedure is refused and the old one is kept.
        if (!value) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return 0;
        }
        w->proc = reinterpret_cast<WNDPROC>(value);
      }
      return old;
    }
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      DWORD& field = index == GWL_STYLE ? w->style : w->exStyle;
      LONG_PTR old = LONG_PTR(field);
      // The procedure may change ss.styleNew during WM_STYLECHANGING. styleOld is then reread,
      // since the field may have changed during the send, and the new value is stored. Nothing
      // else is recomputed here.
      if (set) {
        STYLESTRUCT ss{field, DWORD(value)};
        Send(hwnd, WM_STYLECHANGING, WPARAM(index), LPARAM(&ss), true);
        if (!(w = W(hwnd))) return old;
        DWORD& f2 = index == GWL_STYLE ? w->style : w->exStyle;
        ss.styleOld = f2;
        f2 = ss.styleNew;
        Send(hwnd, WM_STYLECHANGED, WPARAM(index), LPARAM(&ss), true);
      }
      return old;
    }
    case GWLP_ID: {
      // For a window that is not a child, the identifier slot is its menu handle.
      LONG_PTR old = (w->style & WS_CHILD) ? w->id : LONG_PTR(w->menu);
      if (set) {
        if (w->style & WS_CHILD)
          w->id = value;
        else
          w->menu = reinterpret_cast<HMENU>(value);
      }
      return old;
    }
    case GWLP_USERDATA: {
      LONG_PTR old = w->userData;
      if (set) w->userData = value;
      return old;
    }
    case GWLP_HINSTANCE: {
      LONG_PTR old = LONG_PTR(w->inst);
      if (set) w->inst = reinterpret_cast<HINSTANCE>(value);
      return old;
    }
    case GWLP_HWNDPARENT: {
      // The parent of a window inside another; the owner of a window of the
      // desktop (whatever its style says).
      if (!IsTopLevel(w)) {
        LONG_PTR old = LONG_PTR(w->parent ? w->parent->hwnd : nullptr);
        if (set) SetParent(hwnd, reinterpret_cast<HWND>(value));
        return old;
      }
      LONG_PTR old = LONG_PTR(w->owner ? w->owner->hwnd : nullptr);
      // An unknown handle clears the owner. Otherwise the owner is raised to the top-level
      // ancestor, and a window named as its own owner ends up with none. Stacking is fixed
      // straight away.
      if (set) {
        Window* o = W(reinterpret_cast<HWND>(value));
        w->owner = o ? TopLevelOf(o) : nullptr;
        if (w->owner == w) w->owner = nullptr;
        FixOwnedOrder(w);
      }
      return old;
    }
    default:
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

}  // namespace

// The wide and ANSI forms behave the same here; only the width differs between the pointer and
// 32-bit forms.
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) { return WindowLong(hwnd, index, false, 0, sizeof(LONG_PTR)); }
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) { return WindowLong(hwnd, index, false, 0, sizeof(LONG_PTR)); }
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR v) { return WindowLong(hwnd, index, true, v, sizeof(LONG_PTR)); }
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR v) { return WindowLong(hwnd, index, true, v, sizeof(LONG_PTR)); }
LONG_PTR GetWindowLongW(HWND hwnd, int index) { return WindowLong(hwnd, index, false, 0, 4); }
LONG_PTR GetWindowLongA(HWND hwnd, int index) { return WindowLong(hwnd, index, false, 0, 4); }
LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR v) { return WindowLong(hwnd, index, true, v, 4); }
LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR v) { return WindowLong(hwnd, index, true, v, 4); }

// Windows that are not children have no identifier and report 0.
int GetDlgCtrlID(HWND hwnd) {
  Window* w = WErr(hwnd);
  if (!w || !(w->style & WS_CHILD)) return 0;
  return int(w->id);
}

// Searches direct children only and returns the first match in stacking order; identifiers are
// compared after truncation to int.
HWND GetDlgItem(HWND dialog, int id) {
  Window* d = WErr(dialog);
  if (!d) return nullptr;
  for (auto* c : d->children)
    if (int(c->id) == id) return c->hwnd;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  // Text goes through WM_SETTEXT, so the window's procedure decides what is stored; the last
  // argument marks which text form the caller uses.
  if (!WErr(hwnd)) return FALSE;
  return Send(hwnd, WM_SETTEXT, 0, LPARAM(text), true) ? TRUE : FALSE;
}
BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!WErr(hwnd)) return FALSE;
  return Send(hwnd, WM_SETTEXT, 0, LPARAM(text), false) ? TRUE : FALSE;
}
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size) {
  if (!WErr(hwnd) || !buffer || size <= 0) return 0;
  // The buffer is emptied first, so a procedure that writes nothing leaves an empty string; the
  // length returned is whatever the procedure returns.
  buffer[0] = 0;
  return int(Send(hwnd, WM_GETTEXT, WPARAM(size), LPARAM(buffer), true));
}
int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  if (!WErr(hwnd) || !buffer || size <= 0) return 0;
  buffer[0] = 0;
  return int(Send(hwnd, WM_GETTEXT, WPARAM(size), LPARAM(buffer), false));
}
int GetWindowTextLengthW(HWND hwnd) {
  if (!WErr(hwnd)) return 0;
  return int(Send(hwnd, WM_GETTEXTLENGTH, 0, 0, true));
}
int GetWindowTextLengthA(HWND hwnd) {
  if (!WErr(hwnd)) return 0;
  return int(Send(hwnd, WM_GETTEXTLENGTH, 0, 0, false));
}

// ---------------------------------------------------------------------------
// Navigation
// ---------------------------------------------------------------------------
HWND GetDesktopWindow() { return (W(nullptr), S().desktop->hwnd); }

// A popup reports its owner and a child its parent, with WS_POPUP checked first. An overlapped
// window reports nullptr even when it has an owner.
HWND GetParent(HWND hwnd) {
  Window* w = WErr(hwnd);
  if (!w || w == S().desktop) return nullptr;
  if (w->style & WS_POPUP) return w->owner ? w->owner->hwnd : nullptr;
  if (w->style & WS_CHILD) return w->parent ? w->parent->hwnd : nullptr;
  return nullptr;
}

// A null parent means the desktop. Moving a window beneath itself or any of its descendants is
// refused. The style bits are left as they are.
HWND SetParent(HWND hwnd, HWND parent) {
  Window* w = WErr(hwnd);
  if (!w || w == S().desktop) return nullptr;
  Window* np = parent ? WErr(parent) : S().desktop;
  if (!np) return nullptr;
  for (Window* x = np; x; x = x->parent)
    if (x == w) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  Window* old = w->parent;
  HWND oldH = old ? old->hwnd : nullptr;
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  if (wasVisible) ShowWindow(hwnd, SW_HIDE);
  if (!(w = W(hwnd))) return oldH;
  RECT rel = ToParentClient(w, w->rcWindow);
  Unlink(w);
  LinkAt(np, w, HWND_TOP);
  // Keeps the place relative to the parent's client area. Example: the old client origin is
  // (100,100) and the window is at (110,120), so rel is (10,20); with a new origin of (300,50) the
  // delta is (200,-50) and the window lands at (310,70).
  MoveTree(w, np->rcClient.left + rel.left - w->rcWindow.left, np->rcClient.top + rel.top - w->rcWindow.top);
  // Moving to the desktop drops the owner. A window that was visible is shown again without
  // activation.
  if (np == S().desktop) w->owner = nullptr;
  SurfaceForResize(w);
  if (wasVisible) ShowWindow(hwnd, SW_SHOWNA);
  return oldH;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  Window* w = WErr(hwnd);
  if (!w || w == S().desktop) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent ? w->parent->hwnd : nullptr;
    case GA_ROOT: {
      Window* t = TopLevelOf(w);
      return t ? t->hwnd : nullptr;
    }
    // Ends at the first window for which GetParent gives nullptr, which may be hwnd itself.
    case GA_ROOTOWNER: {
      // Up the chain GetParent gives: parents of children, owners of popups.
      HWND h = hwnd;
      while (HWND up = GetParent(h)) h = up;
      return h;
    }
    default: return nullptr;
  }
}

// Siblings are in stacking order, so GW_HWNDFIRST is the topmost and GW_HWNDNEXT goes down.
HWND GetWindow(HWND hwnd, UINT cmd) {
  Window* w = WErr(hwnd);
  if (!w) return nullptr;
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front()->hwnd;
  if (cmd == GW_OWNER) return w->owner ? w->owner->hwnd : nullptr;
  // Scans top-level windows from the top. Only the candidate's own WS_VISIBLE and WS_DISABLED bits
  // are checked.
  if (cmd == GW_ENABLEDPOPUP) {
    for (auto* t : S().desktop->children)
      if (t->owner == w && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED)) return t->hwnd;
    return nullptr;
  }
  if (!w->parent) return nullptr;
  auto& v = w->parent->children;
  auto it = std::find(v.begin(), v.end(), w);
  if (it == v.end()) return nullptr;
  switch (cmd) {
    case GW_HWNDFIRST: return v.front()->hwnd;
    case GW_HWNDLAST: return v.back()->hwnd;
    case GW_HWNDNEXT: return (it + 1) == v.end() ? nullptr : (*(it + 1))->hwnd;
    case GW_HWNDPREV: return it == v.begin() ? nullptr : (*(it - 1))->hwnd;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

// A null handle means the desktop, and the result is its topmost child.
HWND GetTopWindow(HWND hwnd) {
  Window* w = hwnd ? WErr(hwnd) : (W(nullptr), S().desktop);
  if (!w || w->children.empty()) return nullptr;
  return w->children.front()->hwnd;
}
HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

namespace {
// Only ASCII letters are folded: "Abc" matches "aBC", but other letters must match exactly.
bool SameCI(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
    if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
    if (x != y) return false;
  }
  return true;
}
// Scans only the direct children of the parent: the desktop for null, the message root for
// HWND_MESSAGE. The scan starts just after `after`, and an `after` that is not a child finds
// nothing. The stored text is compared directly, without WM_GETTEXT. A null name matches any text,
// while an empty name matches only empty text.
HWND FindCommon(HWND parent, HWND after, Class* cls, bool anyClass, const std::u16string* name) {
  W(nullptr);
  Window* p = !parent ? S().desktop : parent == HWND_MESSAGE ? S().messageRoot : WErr(parent);
  if (!p) return nullptr;
  auto& v = p->children;
  size_t i = 0;
  if (after) {
    Window* a = W(after);
    auto it = a ? std::find(v.begin(), v.end(), a) : v.end();
    if (it == v.end()) return nullptr;
    i = size_t(it - v.begin()) + 1;
  }
  for (; i < v.size(); ++i) {
    Window* c = v[i];
    if (!anyClass && c->cls != cls) continue;
    if (name && !SameCI(c->text, *name)) continue;
    return c->hwnd;
  }
  return nullptr;
}
}  // namespace

// A class name that matches no class ends the search before any window is examined.
HWND FindWindowExW(HWND parent, HWND after, LPCWSTR className, LPCWSTR windowName) {
  Class* cls = nullptr;
  if (className) {
    cls = IS_INTRESOURCE(className) ? FindClass(u"", className) : FindClass(FromW(className), nullptr);
    if (!cls) return nullptr;
  }
  std::u16string name = FromW(windowName);
  return FindCommon(parent, after, cls, !className, windowName ? &name : nullptr);
}
HWND FindWindowExA(HWND parent, HWND after, LPCSTR className, LPCSTR windowName) {
  Class* cls = nullptr;
  if (className) {
    cls = IS_INTRESOURCE(className) ? FindClass(u"", reinterpret_cast<LPCWSTR>(className))
                                    : FindClass(FromA(className), nullptr);
    if (!cls) return nullptr;
  }
  std::u16string name = FromA(windowName);
  return FindCommon(parent, after, cls, !className, windowName ? &name : nullptr);
}
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) { return FindWindowExW(nullptr, nullptr, className, windowName); }
HWND FindWindowA(LPCSTR className, LPCSTR windowName) { return FindWindowExA(nullptr, nullptr, className, windowName); }

// Visits only the desktop's direct children, so message-only windows are skipped. Windows
// destroyed during the enumeration are passed over, and FALSE means the callback stopped it.
BOOL EnumWindows(WNDENUMPROC fn, LPARAM param) {
  if (!fn) return FALSE;
  W(nullptr);
  for (HWND h : Snapshot(S().desktop->children))
    if (W(h) && !fn(h, param)) return FALSE;
  return TRUE;
}

namespace {
// Goes depth first: each child is reported, then its descendants, and the child is checked again
// after its own callback in case the callback destroyed it.
bool EnumChildren(Window* p, WNDENUMPROC fn, LPARAM param) {
  for (HWND h : Snapshot(p->children)) {
    Window* c = W(h);
    if (!c) continue;
    if (!fn(h, param)) return false;
    if ((c = W(h)) && !EnumChildren(c, fn, param)) return false;
  }
  return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM param) {
  if (!fn) return FALSE;
  Window* p = parent ? WErr(parent) : (W(nullptr), S().desktop);
  if (!p) return FALSE;
  return EnumChildren(p, fn, param) ? TRUE : FALSE;
}

// Only top-level windows whose creating thread matches are visited.
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC fn, LPARAM param) {
  if (!fn) return FALSE;
  W(nullptr);
  for (HWND h : Snapshot(S().desktop->children)) {
    Window* w = W(h);
    if (w && w->threadId == threadId && !fn(h, param)) return FALSE;
  }
  return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  Window* w = WErr(hwnd);
  // The process identifier is 1 for any valid window and 0 otherwise.
  if (processId) *processId = w ? 1 : 0;
  return w ? w->threadId : 0;
}
