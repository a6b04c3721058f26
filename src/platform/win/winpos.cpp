// Window positions: SetWindowPos and its messages, showing, minimising and
// maximising, placement, z-order, coordinate mapping and finding the window
// under a point.
#include <algorithm>

#include "platform/win/internal.h"

using namespace win::detail;

namespace {

// Brings w's owned windows right above it, keeping their order.
void RaiseOwned(Window* w) {
  // Only a window whose parent is the desktop has its owned windows moved, and they are looked for
  // among the desktop's children alone.
  Window* d = S().desktop;
  if (w->parent != d) return;
  std::vector<Window*> owned;
  for (auto* t : d->children)
    if (t->owner == w) owned.push_back(t);
  if (owned.empty()) return;
  // Every owned window is taken out first, so the index of w found next is its place in the list
  // without them.
  for (auto* o : owned) {
    auto& v = d->children;
    v.erase(std::remove(v.begin(), v.end(), o), v.end());
  }
  auto& v = d->children;
  auto it = std::find(v.begin(), v.end(), w);
  size_t pos = size_t(it - v.begin());
  for (auto rit = owned.rbegin(); rit != owned.rend(); ++rit) {
    Window* o = *rit;
    size_t p = pos;
    // Lower indexes are nearer the top, as topmost windows go to index 0. An owned topmost window
    // of a non-topmost owner goes to the front rather than beside its owner, so it stays in the
    // topmost band.
    if ((o->exStyle & WS_EX_TOPMOST) && !(w->exStyle & WS_EX_TOPMOST)) p = 0;
    v.insert(v.begin() + long(p), o);
    if (p <= pos) ++pos;
    // Each owned window is inserted at w's current index, which puts it directly ahead of w, so
    // w's index is looked up again before the next insert.
    pos = size_t(std::find(v.begin(), v.end(), w) - v.begin());
  }
  // Recursing raises the windows owned by each owned window in the same way, so a chain of
  // ownership comes up together.
  for (auto* o : owned) RaiseOwned(o);
}

}  // namespace

namespace win::detail {

// Positions are taken and stored relative to the parent's client area, while rcWindow and rcClient
// hold screen coordinates. A request matching the current rectangle is turned into SWP_NOMOVE or
// SWP_NOSIZE before WM_WINDOWPOSCHANGING. Any message sent can destroy the window, so it is looked
// up again after each one.
bool PosInternal(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = WErr(hwnd);
  if (!w || w == S().desktop) return false;
  // With SWP_NOSIZE the current size stands in for cx and cy, so the comparison below finds no
  // change.
  if (flags & SWP_NOSIZE) { cx = w->rcWindow.right - w->rcWindow.left; cy = w->rcWindow.bottom - w->rcWindow.top; }
  if (flags & SWP_NOMOVE) {
    RECT rel = ToParentClient(w, w->rcWindow);
    x = rel.left;
    y = rel.top;
  }
  if (cx < 0) cx = 0;
  if (cy < 0) cy = 0;
  {
    // For example, a window at (10,20) sized 100x50 asked to go to (10,20) with 100x50 gets both
    // SWP_NOMOVE and SWP_NOSIZE, and handlers see the request as a pure z-order or show change.
    RECT rel = ToParentClient(w, w->rcWindow);
    if (cx == rel.right - rel.left && cy == rel.bottom - rel.top) flags |= SWP_NOSIZE;
    if (x == rel.left && y == rel.top) flags |= SWP_NOMOVE;
  }
  bool visible = (w->style & WS_VISIBLE) != 0;
  // Showing a visible window or hiding a hidden one is dropped; if both remain set, showing wins.
  if (visible) flags &= ~SWP_SHOWWINDOW;
  if (!visible) flags &= ~SWP_HIDEWINDOW;
  if ((flags & SWP_SHOWWINDOW) && (flags & SWP_HIDEWINDOW)) flags &= ~SWP_HIDEWINDOW;
  if (insertAfter == hwnd) flags |= SWP_NOZORDER;
  if (w->style & WS_CHILD) {
    // Child windows have no topmost band, so both topmost requests become HWND_TOP.
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) insertAfter = HWND_TOP;
  }

  WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
  if (!(flags & SWP_NOSENDCHANGING)) {
    // The handler may rewrite wp, including its flags, which is why the flags are read back from
    // wp below.
    Send(hwnd, WM_WINDOWPOSCHANGING, 0, LPARAM(&wp), true);
    if (!(w = W(hwnd))) return false;
  }
  flags = wp.flags;
  RECT oldWindow = w->rcWindow, oldClient = w->rcClient;
  RECT oldRel = ToParentClient(w, oldWindow);
  int nx = (flags & SWP_NOMOVE) ? oldRel.left : wp.x;
  int ny = (flags & SWP_NOMOVE) ? oldRel.top : wp.y;
  // A handler that writes a negative size gets it clamped to zero.
  int ncx = (flags & SWP_NOSIZE) ? oldRel.right - oldRel.left : std::max(0, wp.cx);
  int ncy = (flags & SWP_NOSIZE) ? oldRel.bottom - oldRel.top : std::max(0, wp.cy);
  RECT newRel{nx, ny, nx + ncx, ny + ncy};
  bool moved = newRel.left != oldRel.left || newRel.top != oldRel.top;
  bool sized = (newRel.right - newRel.left) != (oldRel.right - oldRel.left) ||
               (newRel.bottom - newRel.top) != (oldRel.bottom - oldRel.top);

  RECT newWindow = RectOffset(newRel, w->parent->rcClient.left, w->parent->rcClient.top);
  RECT newClient;
  // WM_NCCALCSIZE gets the new, old and old client rectangles in parent-client coordinates and
  // returns the client rectangle in rgrc[0]. An inverted result is clamped to an empty rectangle
  // at its top-left.
  if (sized || (flags & SWP_FRAMECHANGED)) {
    newClient = newWindow;
    NCCALCSIZE_PARAMS p;
    p.rgrc[0] = newRel;
    p.rgrc[1] = oldRel;
    p.rgrc[2] = ToParentClient(w, oldClient);
    p.lppos = &wp;
    Send(hwnd, WM_NCCALCSIZE, TRUE, LPARAM(&p), true);
    if (!(w = W(hwnd))) return false;
    newClient = RectOffset(p.rgrc[0], w->parent->rcClient.left, w->parent->rcClient.top);
    if (newClient.right < newClient.left) newClient.right = newClient.left;
    if (newClient.bottom < newClient.top) newClient.bottom = newClient.top;
  } else {
    // Without a size or frame change the client area keeps its size and shifts by the same delta
    // as the window.
    newClient = RectOffset(oldClient, newWindow.left - oldWindow.left, newWindow.top - oldWindow.top);
  }

  // Apply the new rectangles; children move with the client area.
  int cdx = newClient.left - oldClient.left, cdy = newClient.top - oldClient.top;
  // Children hold screen rectangles, so they shift by the client delta, not the window delta.
  for (auto* c : w->children) MoveTree(c, cdx, cdy);
  w->rcWindow = newWindow;
  w->rcClient = newClient;
  // The normal rectangle is recorded only outside the minimised and maximised states, so restoring
  // in ShowWindow returns to it.
  if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = newRel;

  bool zchanged = false;
  if (!(flags & SWP_NOZORDER)) {
    HWND after = wp.hwndInsertAfter;
    if (IsTopLevel(w)) {
      if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
      if (after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    }
    // Comparing snapshots tells whether the stacking really changed; asking for the place a window
    // already has counts as no change.
    auto before = Snapshot(w->parent->children);
    LinkAt(w->parent, w, after);
    if (IsTopLevel(w)) {
      if (!(flags & SWP_NOOWNERZORDER)) RaiseOwned(w);
      FixOwnedOrder(w);
    }
    zchanged = before != Snapshot(w->parent->children);
  }
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  // When nothing visible changed, no area is invalidated and BumpScreen is not called.
  if (!(sized || (flags & SWP_FRAMECHANGED)) && !moved && !zchanged && !(flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))) {
    // nothing visible changed
  } else {
    if (IsTopLevel(w)) SurfaceForResize(w);
    bool nowVisible = IsVisibleNow(w);
    Window* parent = w->parent;
    // wasShown uses the visibility from before the call, so a window being hidden still uncovers
    // its old area in the parent.
    bool wasShown = visible && IsVisibleNow(parent);
    // What the window uncovered in its parent (children paint into the parent's top-level).
    if (!IsTopLevel(w) && wasShown && (moved || sized || (flags & SWP_HIDEWINDOW)) && !(flags & SWP_NOREDRAW))
      InvalidateTree(parent, &oldWindow, true, true, false);
    if (nowVisible && !(flags & SWP_NOREDRAW)) {
      // A top-level window that only moves is not invalidated; a child that moves or restacks is
      // repainted whole because it draws into its parent's surface.
      bool whole = (flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED)) || sized || (!IsTopLevel(w) && (moved || zchanged));
      if (whole) InvalidateTree(w, nullptr, true, true, true);
    }
    BumpScreen();
  }

  // Hiding the active window or one holding the focus hands them on.
  if (flags & SWP_HIDEWINDOW) {
    // A window hidden while active or holding the focus passes them on; the positioning has
    // already happened, so a window destroyed here still gives TRUE.
    FocusLostWithin(w);
    if (!(w = W(hwnd))) return true;
    if (S().active == hwnd) ActivateNextAfter(w);
    if (!(w = W(hwnd))) return true;
  }
  // Showing or raising a top-level window activates it.
  if (!(flags & SWP_NOACTIVATE) && IsTopLevel(w) && (w->style & WS_VISIBLE) &&
      ((flags & SWP_SHOWWINDOW) || !(flags & SWP_NOZORDER)) && CanActivate(w)) {
    Activate(w, WA_ACTIVE, false);
    if (!(w = W(hwnd))) return true;
  }
  // A child placed without SWP_NOACTIVATE hears of it (a document window
  // takes it as being activated).
  if (!(flags & SWP_NOACTIVATE) && IsChildStyle(w) && (w->style & WS_VISIBLE)) {
    Send(hwnd, WM_CHILDACTIVATE, 0, 0, true);
    if (!(w = W(hwnd))) return true;
  }
  if ((flags & SWP_SHOWWINDOW) && IsVisibleNow(w)) {
    PaintOnShow(w);
    if (!(w = W(hwnd))) return true;
  }

  // SWP_NOCLIENTMOVE and SWP_NOCLIENTSIZE are set when the client rectangle kept its place or its
  // size, and the client-move flag is cleared again whenever the client origin shifted.
  if (!moved && !(newClient.left != oldClient.left || newClient.top != oldClient.top)) flags |= SWP_NOCLIENTMOVE;
  if (!sized && (newClient.right - newClient.left) == (oldClient.right - oldClient.left) &&
      (newClient.bottom - newClient.top) == (oldClient.bottom - oldClient.top))
    flags |= SWP_NOCLIENTSIZE;
  if (newClient.left != oldClient.left || newClient.top != oldClient.top) flags &= ~SWP_NOCLIENTMOVE;
  // In the WM_WINDOWPOSCHANGED record, SWP_NOMOVE and SWP_NOSIZE tell what actually changed,
  // whatever the request said.
  WINDOWPOS done{hwnd, wp.hwndInsertAfter, newRel.left, newRel.top, ncx, ncy, flags};
  if (moved) done.flags &= ~SWP_NOMOVE; else done.flags |= SWP_NOMOVE;
  if (sized) done.flags &= ~SWP_NOSIZE; else done.flags |= SWP_NOSIZE;
  Send(hwnd, WM_WINDOWPOSCHANGED, 0, LPARAM(&done), true);
  return true;
}

}  // namespace win::detail

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  return PosInternal(hwnd, insertAfter, x, y, cx, cy, flags) ? TRUE : FALSE;
}

// Moving never changes z-order or activation; repaint FALSE adds SWP_NOREDRAW, so neither the old
// nor the new area is invalidated.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Position and size are kept and only the z-order is changed; activation follows as in
// PosInternal.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

namespace {

// For example, ptMaxPosition (-8,-8) with ptMaxSize (1296,1040) gives {-8,-8,1288,1032} in
// parent-client coordinates.
RECT MaximizedRect(Window* w, MINMAXINFO& mmi) {
  RECT r{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
         mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
  return r;
}

RECT MinimizedRect(Window* w) {
  // A minPos of (-1,-1) means no minimised position was set; any other value places the icon-sized
  // rectangle there.
  if (w->minPos.x != -1 || w->minPos.y != -1)
    return RECT{w->minPos.x, w->minPos.y, w->minPos.x + GetSystemMetrics(SM_CXMINIMIZED),
                w->minPos.y + GetSystemMetrics(SM_CYMINIMIZED)};
  // The default sits at the bottom-left of the parent's client area; with a client height of 600
  // and a minimised height of 30 it spans y 570 to 600.
  int ph = w->parent->rcClient.bottom - w->parent->rcClient.top;
  return RECT{0, ph - GetSystemMetrics(SM_CYMINIMIZED), GetSystemMetrics(SM_CXMINIMIZED), ph};
}

}  // namespace

// The result is whether the window was visible before the call, not whether the command succeeded.
// A state change drops SWP_NOMOVE and SWP_NOSIZE and sends a target rectangle; other commands only
// show or hide.
BOOL ShowWindow(HWND hwnd, int cmd) {
  Window* w = WErr(hwnd);
  if (!w || w == S().desktop) return FALSE;
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  UINT swp = SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
  bool show = true;
  int state = 0;  // 0 keep, 1 restore, 2 maximise, 3 minimise
  switch (cmd) {
    case SW_HIDE: show = false; swp |= SWP_NOACTIVATE; break;
    case SW_SHOWNORMAL: case SW_RESTORE: case SW_SHOWDEFAULT: state = 1; swp &= ~SWP_NOZORDER; break;
    case SW_SHOWNOACTIVATE: state = 1; swp |= SWP_NOACTIVATE; break;
    case SW_SHOWMAXIMIZED: state = 2; swp &= ~SWP_NOZORDER; break;
    case SW_MINIMIZE: case SW_SHOWMINNOACTIVE: case SW_FORCEMINIMIZE: state = 3; swp |= SWP_NOACTIVATE; break;
    case SW_SHOWMINIMIZED: state = 3; break;
    case SW_SHOW: swp &= ~SWP_NOZORDER; break;
    case SW_SHOWNA: swp |= SWP_NOACTIVATE; break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  if (!show) {
    // Hiding a hidden window sends nothing and returns FALSE.
    if (!wasVisible) return FALSE;
    Send(hwnd, WM_SHOWWINDOW, FALSE, 0, true);
    if (!W(hwnd)) return TRUE;
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, swp | SWP_HIDEWINDOW);
    return TRUE;
  }
  bool isMin = (w->style & WS_MINIMIZE) != 0, isMax = (w->style & WS_MAXIMIZE) != 0;
  // A state the window is already in is dropped, so showing an already maximised window with
  // SW_SHOWMAXIMIZED only shows it.
  if (state == 1 && !isMin && !isMax) state = 0;
  if (state == 2 && isMax) state = 0;
  if (state == 3 && isMin) state = 0;
  // A WH_CBT hook returning nonzero vetoes the minimise, maximise or restore, and nothing is
  // shown.
  if (state != 0 && HasHooks(WH_CBT) && CallHooks(WH_CBT, HCBT_MINMAX, WPARAM(hwnd), LPARAM(cmd)))
    return wasVisible;
  if (!(w = W(hwnd))) return wasVisible;
  if (!wasVisible) {
    Send(hwnd, WM_SHOWWINDOW, TRUE, 0, true);
    if (!(w = W(hwnd))) return wasVisible;
  }
  RECT target{};
  if (state != 0) {
    swp &= ~(SWP_NOMOVE | SWP_NOSIZE);
    swp |= SWP_FRAMECHANGED | SWP_STATECHANGED;
    if (state == 1) {
      // Restoring a window minimised from maximised goes back to maximised instead of to the
      // normal rectangle.
      if (isMin && w->restoreToMaximized) {
        state = 2;
      } else {
        w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        target = w->normalRect;
      }
    }
    if (state == 2) {
      MINMAXINFO mmi;
      GetMinMax(w, mmi);
      if (!(w = W(hwnd))) return wasVisible;
      if (isMin) w->restoreToMaximized = false;
      w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
      target = MaximizedRect(w, mmi);
    }
    if (state == 3) {
      // Minimising remembers whether the window was maximised, for the restore above and for
      // GetWindowPlacement.
      w->restoreToMaximized = isMax;
      w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
      target = MinimizedRect(w);
      // Focus is moved out before the window shrinks to its icon.
      if (S().active == hwnd || (S().focus && IsChild(hwnd, S().focus))) FocusLostWithin(w);
    }
  }
  if (!wasVisible) swp |= SWP_SHOWWINDOW;
  // Children keep their place; a document window shown by a command that
  // activates is activated in its client window (WM_CHILDACTIVATE).
  if (w->style & WS_CHILD) swp |= SWP_NOZORDER | ((w->exStyle & WS_EX_MDICHILD) ? 0 : SWP_NOACTIVATE);
  // With no state change target stays empty, but SWP_NOMOVE and SWP_NOSIZE are still set, so the
  // zeros are ignored.
  SetWindowPos(hwnd, HWND_TOP, target.left, target.top, target.right - target.left, target.bottom - target.top, swp);
  if (state == 3 && (w = W(hwnd)) && S().active == hwnd) ActivateNextAfter(w);
  return wasVisible ? TRUE : FALSE;
}

// A window that was hidden makes ShowWindow return FALSE, so the result is TRUE whenever the
// window still exists.
BOOL OpenIcon(HWND hwnd) { return ShowWindow(hwnd, SW_SHOWNORMAL) || IsWindow(hwnd); }
BOOL CloseWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  ShowWindow(hwnd, SW_MINIMIZE);
  return TRUE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
  Window* w = WErr(hwnd);
  if (!w || !wp) return FALSE;
  wp->length = sizeof(WINDOWPLACEMENT);
  // rcNormalPosition is in parent-client coordinates, the same form PosInternal stores in
  // normalRect.
  wp->flags = w->restoreToMaximized ? WPF_RESTORETOMAXIMIZED : 0;
  wp->showCmd = (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  wp->ptMinPosition = w->minPos;
  wp->ptMaxPosition = w->maxPos;
  wp->rcNormalPosition = w->normalRect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp) {
  Window* w = WErr(hwnd);
  if (!w || !wp) return FALSE;
  w->normalRect = wp->rcNormalPosition;
  if (wp->flags & WPF_SETMINPOSITION) w->minPos = wp->ptMinPosition;
  w->restoreToMaximized = (wp->flags & WPF_RESTORETOMAXIMIZED) != 0;
  // A minimised or maximised window only has its stored normal rectangle updated, for a later
  // restore; a normal one is moved now.
  if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
    const RECT& r = wp->rcNormalPosition;
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // showCmd then applies the state; an invalid value leaves the placement already set and still
  // returns TRUE.
  ShowWindow(hwnd, int(wp->showCmd));
  return TRUE;
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------
BOOL GetWindowRect(HWND hwnd, RECT* rc) {
  Window* w = WErr(hwnd);
  if (!w || !rc) return FALSE;
  *rc = w->rcWindow;
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rc) {
  Window* w = WErr(hwnd);
  if (!w || !rc) return FALSE;
  *rc = RECT{0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  Window* w = WErr(hwnd);
  if (!w || !pt) return FALSE;
  // rcClient is held in screen coordinates, so mapping is a single offset by its origin.
  pt->x += w->rcClient.left;
  pt->y += w->rcClient.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  Window* w = WErr(hwnd);
  if (!w || !pt) return FALSE;
  pt->x -= w->rcClient.left;
  pt->y -= w->rcClient.top;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count) {
  W(nullptr);
  Window* a = from ? WErr(from) : S().desktop;
  Window* b = to ? WErr(to) : S().desktop;
  if (!a || !b) return 0;
  // A null handle stands for the desktop. For example, from a client origin at (100,50) to one at
  // (30,20) gives dx 70 and dy 30, and the result is MAKELONG(70,30).
  int dx = a->rcClient.left - b->rcClient.left, dy = a->rcClient.top - b->rcClient.top;
  for (UINT i = 0; pts && i < count; ++i) {
    pts[i].x += dx;
    pts[i].y += dy;
  }
  SetLastError(0);
  // The offsets are truncated to 16 bits each, dx in the low word and dy in the high word.
  return int(MAKELONG(WORD(SHORT(dx)), WORD(SHORT(dy))));
}

namespace {

// The point is in screen coordinates. Only direct children are tested, in list order, so the first
// match nearest the top wins; a point outside the parent's client area matches no child.
Window* ChildAt(Window* p, POINT pt, UINT skip) {
  if (!RectHas(p->rcClient, pt)) return nullptr;
  for (auto* c : p->children) {
    if ((skip & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
    if ((skip & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
    if ((skip & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
    if (RectHas(c->rcWindow, pt) && InWindowShape(c, pt)) return c;
  }
  return nullptr;
}

}  // namespace

HWND WindowFromPoint(POINT pt) {
  W(nullptr);
  Window* hit = nullptr;
  // The first visible top-level window containing the point is the one nearest the top.
  for (auto* t : S().desktop->children) {
    if ((t->style & WS_VISIBLE) && RectHas(t->rcWindow, pt) && InWindowShape(t, pt)) {
      hit = t;
      break;
    }
  }
  if (!hit) return nullptr;
  // The search descends one level at a time; invisible and disabled children are passed over, and
  // a sibling below them can still be found.
  for (;;) {
    Window* c = ChildAt(hit, pt, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
    if (!c) break;
    hit = c;
  }
  return hit->hwnd;
}

HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags) {
  Window* p = WErr(parent);
  if (!p) return nullptr;
  // The point comes in the parent's client coordinates and is turned into screen coordinates for
  // the tests.
  POINT s{pt.x + p->rcClient.left, pt.y + p->rcClient.top};
  if (!RectHas(p->rcWindow, s)) return nullptr;
  Window* c = ChildAt(p, s, flags);
  // A point inside the parent but on no matching child returns the parent itself; a point outside
  // the parent's window returns null.
  return c ? c->hwnd : parent;
}
HWND ChildWindowFromPoint(HWND parent, POINT pt) { return ChildWindowFromPointEx(parent, pt, CWP_ALL); }
