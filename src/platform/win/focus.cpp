// Activation, keyboard focus and mouse capture.
#include <algorithm>

#include "platform/win/internal.h"

namespace win::detail {

namespace {
// True for windows with WS_EX_NOACTIVATE or whose class name equals either of the two names
// tested; CanActivate refuses all of them.
bool NeverActivates(const Window* w) {
  // Popup menus and tooltips show without taking activation.
  const std::u16string& n = w->cls->name;
  return (w->exStyle & WS_EX_NOACTIVATE) || n == u"#32768" || n == u"tooltips_class32";
}
}  // namespace

// Counts as a child only when WS_CHILD is set and WS_POPUP is not, so a style carrying both bits
// is treated as a popup and may still be activated.
bool IsChildStyle(const Window* w) { return (w->style & (WS_CHILD | WS_POPUP)) == WS_CHILD; }

bool CanActivate(const Window* w) {
  // Activation needs a non-null, live, enabled top-level window whose parent is the desktop,
  // without child style and not excluded by NeverActivates.
  return w && IsTopLevel(w) && w->parent == S().desktop && !IsChildStyle(w) && !(w->style & WS_DISABLED) &&
         !NeverActivates(w) && !w->dead;
}

// Runs a CBT hook check, raises w in its topmost band, deactivates the previous window (killing
// focus inside it), then activates w; returns true only if hwnd is still active at the end, false
// on a hook veto, on destruction, or when a handler activated another window meanwhile.
bool Activate(Window* w, WORD how, bool mouse) {
  State& s = S();
  HWND hwnd = w->hwnd;
  HWND old = s.active;
  // Activating the window that is already active sends no messages at all.
  if (old == hwnd) return true;
  if (HasHooks(WH_CBT)) {
    CBTACTIVATESTRUCT cbt{mouse ? TRUE : FALSE, old};
    if (CallHooks(WH_CBT, HCBT_ACTIVATE, WPARAM(hwnd), LPARAM(&cbt))) return false;
    // The hook can destroy the window or change activation, so w is fetched again from hwnd and
    // old is refreshed to whatever is active now.
    if (!(w = W(hwnd))) return false;
    if (s.active != old) old = s.active;
  }
  // The window comes to the top of its band first.
  if ((w->style & WS_VISIBLE)) {
    auto& v = s.desktop->children;
    bool onTop = false;
    // Desktop children are scanned front to back in w's topmost band, skipping hidden windows and
    // windows w owns; w is already on top when it is the first one left.
    for (auto* x : v) {
      if ((x->exStyle & WS_EX_TOPMOST) != (w->exStyle & WS_EX_TOPMOST)) continue;
      if (x->owner == w || !(x->style & WS_VISIBLE)) continue;
      onTop = x == w;
      break;
    }
    // SWP_NOACTIVATE is passed because activation is being carried out here, not by the move.
    if (!onTop) PosInternal(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!(w = W(hwnd))) return false;
  }
  // active is set before any message goes out, so deactivation handlers already see hwnd as the
  // active window.
  s.active = hwnd;
  if (old && W(old)) {
    Window* o = W(old);
    // The losing window gets WM_NCACTIVATE and then WM_ACTIVATE with WA_INACTIVE, its minimised
    // flag in the high word and the new window in lParam; each send may destroy it, hence the
    // recheck between them.
    Send(old, WM_NCACTIVATE, FALSE, LPARAM(hwnd), true);
    if ((o = W(old))) Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (o->style & WS_MINIMIZE) ? 1 : 0), LPARAM(hwnd), true);
    // The focus leaves the window that lost activation.
    if (s.focus) {
      Window* f = W(s.focus);
      // Only a focus inside the old top-level window is killed; focus is cleared before
      // WM_KILLFOCUS so the handler already sees no focus.
      if (f && TopLevelOf(f) && TopLevelOf(f)->hwnd == old) {
        HWND fh = s.focus;
        s.focus = nullptr;
        Send(fh, WM_KILLFOCUS, 0, 0, true);
      }
    }
  } else if (!old) {
    Send(hwnd, WM_ACTIVATEAPP, TRUE, 0, true);
  }
  // A handler may have activated another window or destroyed this one; the return value then just
  // reports whether hwnd is still active.
  if (s.active != hwnd || !(w = W(hwnd))) return s.active == hwnd;
  Send(hwnd, WM_NCACTIVATE, TRUE, LPARAM(old), true);
  if (!(w = W(hwnd)) || s.active != hwnd) return false;
  Send(hwnd, WM_ACTIVATE, MAKEWPARAM(how, (w->style & WS_MINIMIZE) ? 1 : 0), LPARAM(old), true);
  BumpScreen();
  return true;
}

// The active window is going away (hidden, minimised, destroyed): its owner
// takes over when it can, otherwise the highest window that can.
void ActivateNextAfter(Window* gone) {
  State& s = S();
  Window* next = nullptr;
  // The owner is taken only when it is visible, activatable and not minimised.
  if (gone->owner && (gone->owner->style & WS_VISIBLE) && CanActivate(gone->owner) &&
      !(gone->owner->style & WS_MINIMIZE))
    next = gone->owner;
  if (!next) {
    // The first desktop child passing the same tests, other than gone and not being destroyed, is
    // the highest eligible window.
    for (auto* t : s.desktop->children) {
      if (t == gone || !(t->style & WS_VISIBLE) || !CanActivate(t) || (t->style & WS_MINIMIZE)) continue;
      if (t->destroying) continue;
      next = t;
      break;
    }
  }
  if (next && Activate(next, WA_ACTIVE, false)) return;
  // When a handler already made some other window active, nothing more is done here.
  if (s.active != gone->hwnd) return;
  // Nothing else can be active.
  HWND old = gone->hwnd;
  // No window takes over: active is cleared first, the deactivation messages carry a null lParam,
  // focus is dropped entirely, and WM_ACTIVATEAPP FALSE goes out last if the window still exists.
  s.active = nullptr;
  Send(old, WM_NCACTIVATE, FALSE, 0, true);
  if (W(old)) Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0, true);
  if (s.focus) {
    HWND f = s.focus;
    s.focus = nullptr;
    Send(f, WM_KILLFOCUS, 0, 0, true);
  }
  if (W(old)) Send(old, WM_ACTIVATEAPP, FALSE, 0, true);
}

// Walks from the focus window up its parent chain; if w is that window or one of its ancestors,
// the focus moves or is dropped. The capture is released the same way when its holder is w or lies
// inside w.
void FocusLostWithin(Window* w) {
  State& s = S();
  if (s.focus) {
    Window* f = W(s.focus);
    for (Window* x = f; x; x = x->parent)
      if (x == w) {
        // The focus goes to the window's parent when the parent can hold it.
        if (!IsTopLevel(w) && w->parent && IsVisibleNow(w->parent)) {
          SetFocus(w->parent->hwnd);
        } else if (!IsTopLevel(w) || S().active != w->hwnd) {
          HWND fh = s.focus;
          s.focus = nullptr;
          Send(fh, WM_KILLFOCUS, 0, 0, true);
        }
        break;
      }
  }
  if (s.capture) {
    Window* c = W(s.capture);
    for (Window* x = c; x; x = x->parent)
      if (x == w) {
        ReleaseCapture();
        break;
      }
  }
}

}  // namespace win::detail

using namespace win::detail;

// The stored handle is returned only when W gives non-null for it, otherwise null; GetFocus and
// GetCapture use the same test.
HWND GetActiveWindow() { return W(S().active) ? S().active : nullptr; }

HWND SetActiveWindow(HWND hwnd) {
  HWND old = GetActiveWindow();
  // With null, the current active window gives way as if it were leaving, and its handle is
  // returned.
  if (!hwnd) {
    if (old) ActivateNextAfter(W(old));
    return old;
  }
  Window* w = WErr(hwnd);
  if (!w) return nullptr;
  // A child is never activated: the answer is the active window, kept.
  if (IsChildStyle(w)) return old;
  // Other windows are replaced by their top-level window; null is returned if that cannot be
  // activated or Activate fails, otherwise the previous active handle.
  w = TopLevelOf(w);
  if (!CanActivate(w)) return nullptr;
  if (!Activate(w, WA_ACTIVE, false)) return nullptr;
  return old;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }
// Unlike SetActiveWindow, a child-style window here activates its top-level window.
BOOL SetForegroundWindow(HWND hwnd) {
  Window* w = WErr(hwnd);
  if (!w) return FALSE;
  w = TopLevelOf(w);
  if (!CanActivate(w)) return FALSE;
  return Activate(w, WA_ACTIVE, false) ? TRUE : FALSE;
}

HWND GetFocus() { return W(S().focus) ? S().focus : nullptr; }

HWND SetFocus(HWND hwnd) {
  State& s = S();
  HWND old = GetFocus();
  // Null clears the focus, unless a CBT hook vetoes, and returns the old focus window.
  if (!hwnd) {
    if (old) {
      if (HasHooks(WH_CBT) && CallHooks(WH_CBT, HCBT_SETFOCUS, 0, LPARAM(old))) return nullptr;
      s.focus = nullptr;
      Send(old, WM_KILLFOCUS, 0, 0, true);
    }
    return old;
  }
  Window* w = WErr(hwnd);
  if (!w || w == s.desktop) return nullptr;
  if (old == hwnd) return old;
  // A disabled window, or one inside a disabled or minimised window, cannot
  // take the focus (nor a child whose parent is the desktop: it is never
  // activated, below).
  for (Window* x = w; x && x != s.desktop; x = x->parent) {
    if (x->style & WS_DISABLED) return nullptr;
    // x != w lets a minimised top-level window take focus itself; only windows inside it are
    // refused.
    if (IsTopLevel(x) && (x->style & WS_MINIMIZE) && x != w) return nullptr;
  }
  if (HasHooks(WH_CBT) && CallHooks(WH_CBT, HCBT_SETFOCUS, WPARAM(hwnd), LPARAM(old))) return nullptr;
  if (!(w = W(hwnd))) return nullptr;
  Window* top = TopLevelOf(w);
  // The top-level window is activated first when needed, and activation may itself move the focus.
  if (top && s.active != top->hwnd) {
    if (!CanActivate(top)) return nullptr;
    if (!Activate(top, WA_ACTIVE, false)) return nullptr;
    if (!(w = W(hwnd))) return nullptr;
    // A handler may have called SetFocus, so old is read again, and the call ends early if hwnd
    // already holds the focus.
    old = GetFocus();
    if (old == hwnd) return old;
  }
  // focus is set before WM_KILLFOCUS, whose wParam names the new window; WM_SETFOCUS follows only
  // if no handler moved the focus in between.
  s.focus = hwnd;
  if (old) Send(old, WM_KILLFOCUS, WPARAM(hwnd), 0, true);
  if (s.focus == hwnd && W(hwnd)) Send(hwnd, WM_SETFOCUS, WPARAM(old), 0, true);
  return old;
}

HWND GetCapture() { return W(S().capture) ? S().capture : nullptr; }

// Any window WErr accepts may take the capture; the previous holder gets WM_CAPTURECHANGED with
// the new window in lParam, but none is sent when the same window captures again.
HWND SetCapture(HWND hwnd) {
  State& s = S();
  HWND old = GetCapture();
  Window* w = WErr(hwnd);
  if (!w) return nullptr;
  s.capture = hwnd;
  if (old && old != hwnd) Send(old, WM_CAPTURECHANGED, 0, LPARAM(hwnd), true);
  return old;
}

// Always succeeds; the capture is cleared before the old holder is told, with a null lParam.
BOOL ReleaseCapture() {
  State& s = S();
  HWND old = GetCapture();
  s.capture = nullptr;
  if (old) Send(old, WM_CAPTURECHANGED, 0, 0, true);
  return TRUE;
}
