// Painting: backing stores of top-level windows, visible regions and window
// device contexts, update regions and WM_PAINT, erasing, printing, window
// regions and the composition of the screen.
#include <algorithm>
#include <map>

#include "platform/gdi/gdi.h"
#include "platform/win/internal.h"
#include "platform/win/nonclient.h"
#include "platform/win/screen.h"

namespace win::detail {

// Draws the non-client frame of w into dc. The WM_NCPAINT, WM_NCACTIVATE and WM_PRINT handling
// below uses it.
void PaintFrame(Window* w, HDC dc);  // frame.cpp

namespace {

// Bookkeeping for each DC this file hands out, keyed by handle in Dcs(). It lets FreeDC tell held
// DCs from passing ones, and lets SurfaceForResize and ForgetPainting re-aim or delete the DCs of
// a window.
struct DcInfo {
  // The window the DC was made for. It becomes nullptr when a class DC outlives the window it last
  // served.
  HWND hwnd;
  // Also decides whether a re-aimed DC takes its origin and clip from rcWindow or from rcClient.
  bool window;        // whole-window DC
  bool held = false;  // the window's (or its class's) own DC: kept across ReleaseDC and EndPaint
};
// The map is created on first use and never destroyed.
std::map<HDC, DcInfo>& Dcs() {
  static auto* m = new std::map<HDC, DcInfo>();
  return *m;
}
// The composed image of the whole screen. ComposeScreen resizes and fills it, and gScreenDC draws
// on it.
gdi::Surface& ScreenSurface() {
  static auto* s = new gdi::Surface();
  return *s;
}
// One DC shared by every GetDC(nullptr) caller. ReleaseDC leaves it alive.
HDC gScreenDC = nullptr;

// Owns a region handle.
struct Rgn {
  // Owned handle, deleted by the destructor. It is non-null unless Release has taken it.
  HRGN h;
  // A null argument yields a fresh empty region, so every Rgn has a region to combine into. A
  // non-null handle passes into the Rgn's ownership.
  explicit Rgn(HRGN r = nullptr) : h(r ? r : CreateRectRgn(0, 0, 0, 0)) {}
  explicit Rgn(const RECT& r) : h(CreateRectRgn(r.left, r.top, r.right, r.bottom)) {}
  ~Rgn() { DeleteObject(h); }
  Rgn(const Rgn&) = delete;
  Rgn& operator=(const Rgn&) = delete;
  void And(HRGN o) { CombineRgn(h, h, o, RGN_AND); }
  void Or(HRGN o) { CombineRgn(h, h, o, RGN_OR); }
  void Diff(HRGN o) { CombineRgn(h, h, o, RGN_DIFF); }
  // The temporary region for r is deleted when t goes out of scope.
  void AndRect(const RECT& r) { Rgn t(r); And(t.h); }
  void DiffRect(const RECT& r) { Rgn t(r); Diff(t.h); }
  // Only the return kind of GetRgnBox matters here; the box is ignored.
  bool Empty() const {
    RECT b;
    return GetRgnBox(h, &b) == NULLREGION;
  }
  RECT Box() const {
    RECT b;
    GetRgnBox(h, &b);
    return b;
  }
  // Gives the handle to the caller, so the destructor no longer frees it.
  HRGN Release() {
    HRGN r = h;
    h = nullptr;
    return r;
  }
};

// The window's own shape in screen coordinates.
void ShapeOf(const Window* w, Rgn& out) {
  // Starts from the window rectangle. A window region is kept relative to the window's top-left
  // corner, so it is copied and shifted into screen coordinates before the intersection. For
  // example, rcWindow at (100,50) with a window region of (0,0)-(20,20) gives (100,50)-(120,70).
  SetRectRgn(out.h, w->rcWindow.left, w->rcWindow.top, w->rcWindow.right, w->rcWindow.bottom);
  if (w->windowRgn) {
    Rgn shaped;
    // The copy keeps w->windowRgn itself from being moved by the offset.
    CombineRgn(shaped.h, w->windowRgn, nullptr, RGN_COPY);
    OffsetRgn(shaped.h, w->rcWindow.left, w->rcWindow.top);
    out.And(shaped.h);
  }
}

// True only when w and each ancestor below the desktop have WS_VISIBLE set and are not dead. The
// desktop itself is never tested.
bool Shown(const Window* w) {
  for (const Window* x = w; x && x != S().desktop; x = x->parent)
    if (!(x->style & WS_VISIBLE) || x->dead) return false;
  return true;
}

// The part of w a DC may draw on, in screen coordinates.
void VisibleRegion(Window* w, bool client, bool clipChildren, bool clipSiblings, Rgn& out) {
  // A hidden window, or one with no top level, gets an empty region, so a DC made for it draws
  // nothing.
  if (!Shown(w) || !TopLevelOf(w)) {
    SetRectRgn(out.h, 0, 0, 0, 0);
    return;
  }
  const RECT& base = client ? w->rcClient : w->rcWindow;
  SetRectRgn(out.h, base.left, base.top, base.right, base.bottom);
  {
    Rgn shape;
    ShapeOf(w, shape);
    out.And(shape.h);
  }
  // Ancestors clip to their client areas and shapes; siblings above a window
  // with WS_CLIPSIBLINGS are cut out.
  Window* x = w;
  // Only the starting window's sibling clipping follows the caller's flag. Higher up, each
  // ancestor's own WS_CLIPSIBLINGS style decides.
  bool siblings = clipSiblings;
  while (x && !IsTopLevel(x)) {
    Window* p = x->parent;
    if (siblings) {
      // Visible siblings listed before x in the parent's children are cut out. The scan stops at
      // x, so siblings after it never clip it.
      for (auto* s : p->children) {
        if (s == x) break;
        if (!(s->style & WS_VISIBLE)) continue;
        Rgn sh;
        ShapeOf(s, sh);
        out.Diff(sh.h);
      }
    }
    // Each ancestor's client rectangle and shape also clip the result, so a child cannot draw over
    // its parent's frame or outside its parent's shape.
    out.AndRect(p->rcClient);
    Rgn shape;
    ShapeOf(p, shape);
    out.And(shape.h);
    x = p;
    siblings = (x->style & WS_CLIPSIBLINGS) != 0;
  }
  // Only direct children are cut out. Their own shapes already contain their descendants' drawing,
  // which is clipped to them.
  if (clipChildren) {
    for (auto* c : w->children) {
      if (!(c->style & WS_VISIBLE)) continue;
      Rgn sh;
      ShapeOf(c, sh);
      out.Diff(sh.h);
    }
  }
}

// Returns the top level's backing store, creating it on first use. A size change of rcWindow goes
// through SurfaceForResize before the surface is handed out. A negative width or height clamps to
// 0.
gdi::Surface* SurfaceOf(Window* w) {
  Window* t = TopLevelOf(w);
  if (!t) return nullptr;
  if (!t->surface) t->surface = std::make_unique<gdi::Surface>();
  int cw = std::max<int>(0, t->rcWindow.right - t->rcWindow.left);
  int ch = std::max<int>(0, t->rcWindow.bottom - t->rcWindow.top);
  if (t->surface->width != cw || t->surface->height != ch) SurfaceForResize(t);
  return t->surface.get();
}

// The slot of the DC a window keeps for its client area (its own, or its
// class's), or nullptr for a window that takes DCs from the cache.
HDC* HeldSlot(Window* w) {
  if (w->cls->style & CS_OWNDC) return &w->ownDC;
  if (w->cls->style & CS_CLASSDC) return &w->cls->classDC;
  return nullptr;
}

// A DC on w's top-level surface with its origin at w's client (or window)
// corner, clipped to the visible region intersected with extra (screen
// coordinates, may be nullptr). A window with a DC of its own gets that DC
// back each time, aimed anew and with its drawing state kept.
HDC MakeDC(Window* w, bool window, bool clipChildren, bool clipSiblings, HRGN extraScreen, bool exclude,
           bool cache = false) {
  gdi::Surface* surf = SurfaceOf(w);
  if (!surf) return nullptr;
  Window* t = TopLevelOf(w);
  Rgn vis;
  // !window asks for the client area, so a client DC never reaches the frame.
  VisibleRegion(w, !window, clipChildren, clipSiblings, vis);
  // extraScreen is combined while still in screen coordinates, before the shift into DC
  // coordinates below.
  if (extraScreen) CombineRgn(vis.h, vis.h, extraScreen, exclude ? RGN_DIFF : RGN_AND);
  const RECT& o = window ? w->rcWindow : w->rcClient;
  // Moves the clip into DC coordinates, whose origin is w's client (or window) corner.
  OffsetRgn(vis.h, -o.left, -o.top);
  // ox and oy place that corner on the top-level surface. For example, a top level at (100,100)
  // and a child client corner at (130,160) give a DC origin of (30,60) on the surface.
  int ox = o.left - t->rcWindow.left, oy = o.top - t->rcWindow.top;
  // Window DCs and DCX_CACHE requests never use the held DC.
  HDC* slot = window || cache ? nullptr : HeldSlot(w);
  // A held DC is re-aimed in place, keeping its drawing state. If SetSurfaceDC fails, a fresh DC
  // is made below and stored in the slot.
  if (slot && *slot && gdi::SetSurfaceDC(*slot, surf, ox, oy, vis.h)) {
    // The entry is rewritten because a class DC may last have served another window, or none.
    Dcs()[*slot] = DcInfo{w->hwnd, false, true};
    return *slot;
  }
  HDC dc = gdi::CreateSurfaceDC(surf, ox, oy, vis.h);
  if (!dc) return nullptr;
  // A DC stored into a slot is marked held, so FreeDC will keep it.
  Dcs()[dc] = DcInfo{w->hwnd, window, slot != nullptr};
  if (slot) {
    *slot = dc;
    gdi::HoldSurfaceDC(dc, true);
  }
  return dc;
}

// Gives back a DC from ReleaseDC or EndPaint: a held one stays.
void FreeDC(HDC dc) {
  // Unknown DCs and held DCs are left as they are. Any other DC leaves the map and is deleted.
  auto it = Dcs().find(dc);
  if (it == Dcs().end() || it->second.held) return;
  Dcs().erase(it);
  DeleteDC(dc);
}

// Frees a held DC for good.
void DropHeldDC(HDC dc) {
  // Unlike FreeDC, this also deletes a held DC. A null handle is ignored, so windows without a DC
  // of their own can pass theirs unchecked.
  if (!dc) return;
  Dcs().erase(dc);
  gdi::HoldSurfaceDC(dc, false);
  DeleteDC(dc);
}

bool ClipChildrenOf(const Window* w) { return (w->style & WS_CLIPCHILDREN) != 0; }
bool ClipSiblingsOf(const Window* w) { return (w->style & WS_CLIPSIBLINGS) != 0; }

// Clips the screen-coordinate region to the window (frame) or client rectangle. If any of it lies
// outside the client rectangle, the frame is marked for WM_NCPAINT. The rest is stored in window
// coordinates and added by union. For example, rcWindow (100,100)-(300,300), rcClient
// (104,124)-(296,296) and a frame invalidation of (90,90)-(150,150): the part clips to
// (100,100)-(150,150), its top-left lies outside the client, so ncPaint is set, and it is stored
// as (0,0)-(50,50).
void AddUpdate(Window* w, HRGN screenRgn, bool erase, bool frame) {
  Rgn part;
  CombineRgn(part.h, screenRgn, nullptr, RGN_COPY);
  part.AndRect(frame ? w->rcWindow : w->rcClient);
  if (part.Empty()) return;
  RECT box = part.Box();
  if (box.left < w->rcClient.left || box.top < w->rcClient.top || box.right > w->rcClient.right ||
      box.bottom > w->rcClient.bottom)
    w->ncPaint = true;
  OffsetRgn(part.h, -w->rcWindow.left, -w->rcWindow.top);
  if (!w->update) w->update = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(w->update, w->update, part.h, RGN_OR);
  if (erase) w->erase = true;
}

// Mode 0 recurses only when w lacks WS_CLIPCHILDREN. Children are always invalidated with frame
// true, so their borders are included too. Hidden children and their subtrees are skipped.
void InvalidateRgnTree(Window* w, HRGN screenRgn, bool erase, int childMode /*0 auto,1 all,2 none*/, bool frame) {
  if (!w || w == S().desktop) return;
  AddUpdate(w, screenRgn, erase, frame);
  bool children = childMode == 1 || (childMode == 0 && !ClipChildrenOf(w));
  if (!children) return;
  for (auto* c : w->children) {
    if (!(c->style & WS_VISIBLE)) continue;
    InvalidateRgnTree(c, screenRgn, erase, childMode, true);
  }
}

// Subtracts the region, or clears everything when screenRgn is nullptr. An update region left
// empty is deleted, so w->update is either null or non-empty.
void ValidateRgnTree(Window* w, HRGN screenRgn /* nullptr: all */, bool children) {
  if (w->update) {
    if (!screenRgn) {
      DeleteObject(w->update);
      w->update = nullptr;
    } else {
      Rgn part;
      CombineRgn(part.h, screenRgn, nullptr, RGN_COPY);
      // Shifted into window coordinates to match how w->update is stored.
      OffsetRgn(part.h, -w->rcWindow.left, -w->rcWindow.top);
      CombineRgn(w->update, w->update, part.h, RGN_DIFF);
      RECT b;
      if (GetRgnBox(w->update, &b) == NULLREGION) {
        DeleteObject(w->update);
        w->update = nullptr;
      }
    }
  }
  // The erase and frame flags are dropped whenever no update region remains, including for a
  // window that had none to begin with.
  if (!w->update) {
    w->erase = false;
    w->ncPaint = false;
  }
  // The recursion ignores child visibility, unlike InvalidateRgnTree.
  if (children)
    for (auto* c : w->children) ValidateRgnTree(c, screenRgn, true);
}

// internalPaint asks for WM_PAINT even with an empty update region.
bool NeedsPaint(const Window* w) { return w->update || w->internalPaint; }

// Sends WM_NCPAINT and WM_ERASEBKGND now where they are due.
void EraseNow(Window* w, bool children) {
  // The handle is kept so that, after each Send, W(hwnd) can re-resolve the window. A handler that
  // destroys it ends the walk.
  HWND hwnd = w->hwnd;
  if (Shown(w)) {
    if (w->ncPaint) {
      w->ncPaint = false;
      // The flag is cleared before sending, so a nested paint call does not send WM_NCPAINT twice.
      Send(hwnd, WM_NCPAINT, 1, 0, true);
      if (!(w = W(hwnd))) return;
    }
    if (w->erase && w->update) {
      Rgn upd;
      // The update region is shifted to screen coordinates and passed as the extra clip, so the
      // erase stays within the update area.
      CombineRgn(upd.h, w->update, nullptr, RGN_COPY);
      OffsetRgn(upd.h, w->rcWindow.left, w->rcWindow.top);
      HDC dc = MakeDC(w, false, ClipChildrenOf(w), ClipSiblingsOf(w), upd.h, false);
      LRESULT erased = dc ? Send(hwnd, WM_ERASEBKGND, WPARAM(dc), 0, true) : 0;
      if (dc) FreeDC(dc);
      if (!(w = W(hwnd))) return;
      // Only a nonzero WM_ERASEBKGND result clears the flag. Otherwise the erase stays pending,
      // and BeginPaint reports it through fErase.
      if (erased) w->erase = false;
    }
  }
  if (!children) return;
  // Children are taken from Snapshot and looked up again, so one destroyed by an earlier send is
  // skipped.
  for (HWND c : Snapshot(w->children)) {
    Window* cw = W(c);
    if (cw && (cw->style & WS_VISIBLE)) EraseNow(cw, true);
  }
}

}  // namespace

// A counter read through ScreenGeneration. Each change to what the screen shows increments it, so
// a reader can tell that something changed since its last read.
void BumpScreen() { ++S().screenGeneration; }

// pt is in screen coordinates. Without a window region, every point counts as inside; the window
// rectangle is not tested here.
bool InWindowShape(const Window* w, POINT pt) {
  if (!w->windowRgn) return true;
  return PtInRegion(w->windowRgn, pt.x - w->rcWindow.left, pt.y - w->rcWindow.top) != FALSE;
}

// Only top levels own surfaces. Overlapping pixels are kept from the top-left corner, and new area
// is filled with COLOR_3DFACE. For example, going from 200x100 to 300x80 copies 80 rows of 200
// pixels.
void SurfaceForResize(Window* w) {
  if (!IsTopLevel(w)) return;
  int cw = std::max<int>(0, w->rcWindow.right - w->rcWindow.left);
  int ch = std::max<int>(0, w->rcWindow.bottom - w->rcWindow.top);
  if (!w->surface) w->surface = std::make_unique<gdi::Surface>();
  gdi::Surface& s = *w->surface;
  if (s.width == cw && s.height == ch) return;
  gdi::Surface fresh(cw, ch, gdi::PixelFromColor(GetSysColor(COLOR_3DFACE)));
  for (int y = 0; y < std::min(ch, s.height); ++y)
    std::copy(s.Row(y), s.Row(y) + std::min(cw, s.width), fresh.Row(y));
  s = std::move(fresh);
  // Live DCs of the window's tree follow the new pixels.
  for (auto& [dc, info] : Dcs()) {
    Window* dw = W(info.hwnd);
    if (!dw || TopLevelOf(dw) != w) continue;
    Rgn vis;
    VisibleRegion(dw, !info.window, ClipChildrenOf(dw), ClipSiblingsOf(dw), vis);
    const RECT& o = info.window ? dw->rcWindow : dw->rcClient;
    OffsetRgn(vis.h, -o.left, -o.top);
    gdi::SetSurfaceDC(dc, &s, o.left - w->rcWindow.left, o.top - w->rcWindow.top, vis.h);
  }
  // Counts as a screen change even when no pixel value changed.
  BumpScreen();
}

// A null rectangle means the whole window rectangle. The children flag maps to all or none, never
// to the style-based automatic mode.
void InvalidateTree(Window* w, const RECT* screenRect, bool erase, bool children, bool frame) {
  if (!w || w == S().desktop) return;
  Rgn r(screenRect ? *screenRect : w->rcWindow);
  InvalidateRgnTree(w, r.h, erase, children ? 1 : 2, frame);
}

// Only the frame and background are done at once. WM_PAINT itself is left for the queue to
// generate.
void PaintOnShow(Window* w) { EraseNow(w, true); }

// A depth-first search from root, or from every top level when root is null, taking windows in
// children-list order with a parent before its children. Dead or hidden windows, and those of
// other threads, prune their whole subtree. The filter is not consulted here.
Window* FindPaintWindow(Window* root, HWND filter) {
  DWORD me = GetCurrentThreadId();
  std::vector<Window*> stack;
  if (root) {
    stack.push_back(root);
  } else {
    W(nullptr);
    auto& v = S().desktop->children;
    // Pushed in reverse, so the first child in the list is popped and checked first.
    for (auto it = v.rbegin(); it != v.rend(); ++it) stack.push_back(*it);
  }
  while (!stack.empty()) {
    Window* w = stack.back();
    stack.pop_back();
    if (w->dead || !(w->style & WS_VISIBLE) || w->threadId != me) continue;
    if (NeedsPaint(w) && Shown(w)) return w;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

// Tears down a window's painting state. Its update region, window region and own DC are freed. A
// held class DC is kept but detached, every other DC made for the window is deleted, and the
// surface goes last.
void ForgetPainting(Window* w) {
  if (w->update) DeleteObject(w->update);
  w->update = nullptr;
  if (w->windowRgn) DeleteObject(w->windowRgn);
  w->windowRgn = nullptr;
  HDC own = w->ownDC;
  w->ownDC = nullptr;
  DropHeldDC(own);
  for (auto it = Dcs().begin(); it != Dcs().end();) {
    if (it->second.hwnd == w->hwnd && it->second.held) {
      // The class's DC outlives the window: it waits for the next GetDC,
      // aimed at nothing meanwhile (the window's pixels go with it).
      it->second.hwnd = nullptr;
      Rgn none;
      // The detached class DC is left aimed at no surface with an empty clip.
      gdi::SetSurfaceDC(it->first, nullptr, 0, 0, none.h);
      ++it;
    } else if (it->second.hwnd == w->hwnd) {
      DeleteDC(it->first);
      it = Dcs().erase(it);
    } else {
      ++it;
    }
  }
  w->surface.reset();
}

// Clears the slot before dropping the DC, so the class never points at a deleted handle.
void ForgetClassDC(Class* c) {
  HDC dc = c->classDC;
  c->classDC = nullptr;
  DropHeldDC(dc);
}

// WM_NCPAINT is sent here only when no WM_PAINT follows, since BeginPaint sends it in that case.
void PaintWindowNow(Window* w, bool children) {
  HWND hwnd = w->hwnd;
  if (Shown(w)) {
    if (!NeedsPaint(w) && w->ncPaint) {
      w->ncPaint = false;
      Send(hwnd, WM_NCPAINT, 1, 0, true);
      if (!(w = W(hwnd))) return;
    }
    if (NeedsPaint(w)) {
      Send(hwnd, WM_PAINT, 0, 0, true);
      if (!(w = W(hwnd))) return;
      // Cleared after WM_PAINT even when the handler skipped BeginPaint, so an internal paint
      // request is delivered once. An update region the handler left in place stays pending.
      w->internalPaint = false;
    }
  }
  if (!children) return;
  for (HWND c : Snapshot(w->children)) {
    Window* cw = W(c);
    if (cw && (cw->style & WS_VISIBLE)) PaintWindowNow(cw, true);
  }
}

// Default handling of the painting messages.
LRESULT DefPaintMessage(Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  // Preset for the cases below. The default case sets it back to false.
  handled = true;
  HWND hwnd = w->hwnd;
  switch (msg) {
    case WM_PAINT: {
      if (wParam) return 0;  // the caller paints into its own DC
      PAINTSTRUCT ps;
      // BeginPaint validates the update region, so Fetch stops producing WM_PAINT for this window.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH br = w->cls->background;
      // Without a class brush or a DC, 0 is returned and the erase stays pending.
      if (!br || !wParam) return 0;
      RECT rc;
      // The whole clip box is filled. The DC's clip region still limits what is drawn.
      GetClipBox(HDC(wParam), &rc);
      FillRect(HDC(wParam), &rc, br);
      return 1;
    }
    case WM_NCPAINT: {
      // Unlike a client DC, this one never clips children, so the frame is drawn across the whole
      // window area.
      HDC dc = MakeDC(w, true, false, ClipSiblingsOf(w), nullptr, false);
      if (!dc) return 0;
      PaintFrame(w, dc);
      FreeDC(dc);
      BumpScreen();
      return 0;
    }
    case WM_NCACTIVATE: {
      // An lParam of -1 updates the active state without drawing the caption.
      w->ncActive = wParam != 0;
      if (lParam != -1 && Shown(w)) {
        // The caption is drawn again at once, without a WM_NCPAINT.
        if (HDC dc = MakeDC(w, true, false, ClipSiblingsOf(w), nullptr, false)) {
          PaintFrame(w, dc);
          FreeDC(dc);
          BumpScreen();
        }
      }
      return TRUE;
    }
    case WM_PRINT: {
      HDC dc = HDC(wParam);
      if (!dc) return 0;
      if ((lParam & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd)) return 0;
      // The frame is drawn at the DC's current origin, which is the window's top-left corner.
      if (lParam & PRF_NONCLIENT) PaintFrame(w, dc);
      if (!(w = W(hwnd))) return 0;
      POINT org;
      // The viewport is moved to the client corner for erasing and client printing, then restored
      // from org at the end.
      int dx = w->rcClient.left - w->rcWindow.left, dy = w->rcClient.top - w->rcWindow.top;
      OffsetViewportOrgEx(dc, dx, dy, &org);
      if (lParam & PRF_ERASEBKGND) Send(hwnd, WM_ERASEBKGND, wParam, 0, true);
      if ((lParam & PRF_CLIENT) && W(hwnd)) Send(hwnd, WM_PRINTCLIENT, wParam, lParam, true);
      if ((lParam & PRF_CHILDREN) && (w = W(hwnd))) {
        auto kids = Snapshot(w->children);
        // Children are printed from the end of the list to the front, so those listed first land
        // on top. Each child always gets PRF_NONCLIENT and PRF_CLIENT. For example, a parent
        // client at (110,130) and a child window at (150,170) shift the viewport by (40,40).
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
          Window* c = W(*it);
          if (!c || !(c->style & WS_VISIBLE)) continue;
          POINT o2;
          OffsetViewportOrgEx(dc, c->rcWindow.left - w->rcClient.left, c->rcWindow.top - w->rcClient.top, &o2);
          Send(c->hwnd, WM_PRINT, wParam, lParam | PRF_NONCLIENT | PRF_CLIENT, true);
          SetViewportOrgEx(dc, o2.x, o2.y, nullptr);
          if (!(w = W(hwnd))) return 0;
        }
      }
      SetViewportOrgEx(dc, org.x, org.y, nullptr);
      return 0;
    }
    case WM_PRINTCLIENT:
      return 0;
    // Turning redraw off clears WS_VISIBLE, so Shown, VisibleRegion and composition skip the
    // window. hiddenByRedraw records that it was visible, so turning redraw on restores visibility
    // only to windows this code hid.
    case WM_SETREDRAW: {
      if (wParam) {
        if (w->hiddenByRedraw) w->style |= WS_VISIBLE;
        w->hiddenByRedraw = false;
        w->redraw = true;
      } else {
        if (w->style & WS_VISIBLE) {
          w->style &= ~WS_VISIBLE;
          w->hiddenByRedraw = true;
        }
        w->redraw = false;
      }
      return 0;
    }
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC: {
      HDC dc = HDC(wParam);
      if (msg == WM_CTLCOLORSCROLLBAR) {
        if (dc) {
          SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
          SetBkColor(dc, GetSysColor(COLOR_3DHILIGHT));
        }
        return LRESULT(GetSysColorBrush(COLOR_SCROLLBAR));
      }
      // Edits and list boxes use the window colour. Every other control type uses the 3D face
      // colour.
      bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
      if (dc) {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_3DFACE));
      }
      return LRESULT(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_3DFACE));
    }
    default:
      handled = false;
      return 0;
  }
}

}  // namespace win::detail

using namespace win::detail;

// ---------------------------------------------------------------------------
// Device contexts of windows
// ---------------------------------------------------------------------------
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
  // A null hwnd gives the shared screen DC. It is created once and not recorded in Dcs().
  if (!hwnd) {
    gdi::Surface& s = ScreenSurface();
    if (!gScreenDC) gScreenDC = gdi::CreateSurfaceDC(&s, 0, 0, nullptr);
    // The screen is composed when the DC is first drawn on or read, not for
    // a DC that only measures text.
    gdi::DeferSurfaceDC(gScreenDC, [] { win::ComposeScreen(); });
    return gScreenDC;
  }
  Window* w = WErr(hwnd);
  if (!w) return nullptr;
  // The desktop window shares the screen DC.
  if (w == S().desktop) return GetDCEx(nullptr, clip, flags);
  bool window = (flags & DCX_WINDOW) != 0;
  // A flag can add child or sibling clipping but cannot remove what the window's style asks for.
  bool clipChildren = (flags & DCX_CLIPCHILDREN) || ClipChildrenOf(w);
  bool clipSiblings = (flags & DCX_CLIPSIBLINGS) || ClipSiblingsOf(w);
  HRGN extra = nullptr;
  bool exclude = false;
  // A clip of HRGN 1 is treated as no clip region.
  if ((flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN)) && clip && clip != HRGN(intptr_t(1))) {
    extra = clip;
    exclude = (flags & DCX_EXCLUDERGN) != 0;
  }
  HDC dc = MakeDC(w, window, clipChildren, clipSiblings, extra, exclude, (flags & DCX_CACHE) != 0);
  // Once a DC is made, the clip region passed with an intersect or exclude flag is deleted here,
  // so the caller must not use it again.
  if (dc && clip && clip != HRGN(intptr_t(1)) && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) DeleteObject(clip);
  return dc;
}

HDC GetDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, 0); }
HDC GetWindowDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, DCX_WINDOW); }

int ReleaseDC(HWND hwnd, HDC dc) {
  // The shared screen DC always reports success and is never freed. hwnd is not checked.
  if (dc && dc == gScreenDC) return 1;
  auto it = Dcs().find(dc);
  // A DC this file did not make returns 0. A held DC returns 1 but stays alive.
  if (it == Dcs().end()) return 0;
  FreeDC(dc);
  BumpScreen();
  return 1;
}

HWND WindowFromDC(HDC dc) {
  auto it = Dcs().find(dc);
  // The screen DC maps to the desktop. A DC whose window is gone, such as a detached class DC,
  // gives nullptr.
  if (it == Dcs().end()) return dc && dc == gScreenDC ? GetDesktopWindow() : nullptr;
  return W(it->second.hwnd) ? it->second.hwnd : nullptr;
}

// ---------------------------------------------------------------------------
// BeginPaint / EndPaint
// ---------------------------------------------------------------------------
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  Window* w = WErr(hwnd);
  if (!w || !ps) return nullptr;
  // A pending frame is painted before the client, and the window is looked up again in case the
  // handler destroyed it.
  if (w->ncPaint) {
    w->ncPaint = false;
    Send(hwnd, WM_NCPAINT, 1, 0, true);
    if (!(w = W(hwnd))) return nullptr;
  }
  Rgn upd;
  // The update region is copied before ValidateRgnTree deletes it, then clipped to the client
  // area.
  if (w->update) {
    CombineRgn(upd.h, w->update, nullptr, RGN_COPY);
    OffsetRgn(upd.h, w->rcWindow.left, w->rcWindow.top);
  }
  upd.AndRect(w->rcClient);
  bool erase = w->erase;
  // Validates only w, not its children, and clears the erase flag already saved in erase.
  ValidateRgnTree(w, nullptr, false);
  w->internalPaint = false;
  // The DC is clipped to the update area, so drawing outside it is discarded. With only an
  // internal paint pending, upd is empty and the DC draws nothing.
  HDC dc = MakeDC(w, false, ClipChildrenOf(w), ClipSiblingsOf(w), upd.h, false);
  ps->hdc = dc;
  RECT box = upd.Box();
  // rcPaint is in client coordinates. For example, rcClient at (104,124) and an update box of
  // (110,130)-(150,160) give (6,6)-(46,36).
  ps->rcPaint = RectEmpty(box) ? RECT{} : RectOffset(box, -w->rcClient.left, -w->rcClient.top);
  ps->fErase = FALSE;
  ps->fRestore = FALSE;
  ps->fIncUpdate = FALSE;
  if (erase && dc) {
    // fErase is TRUE when the background was due but WM_ERASEBKGND returned 0.
    ps->fErase = Send(hwnd, WM_ERASEBKGND, WPARAM(dc), 0, true) ? FALSE : TRUE;
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  // FreeDC keeps a held DC, so an own or class DC survives EndPaint.
  if (ps->hdc) FreeDC(ps->hdc);
  // hwnd is not checked. The counter moves on every call.
  BumpScreen();
  return TRUE;
}

// ---------------------------------------------------------------------------
// Update regions
// ---------------------------------------------------------------------------
namespace {
// Region in client coordinates of w, converted to screen coordinates.
HRGN ScreenRgnFromClient(Window* w, const RECT* rc, HRGN rgn, bool frame) {
  // rgn takes precedence over rc. With neither, the whole window or client rectangle is used. The
  // caller owns the returned region.
  HRGN r;
  if (rgn) {
    r = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(r, rgn, nullptr, RGN_COPY);
    OffsetRgn(r, w->rcClient.left, w->rcClient.top);
  } else if (rc) {
    r = CreateRectRgn(rc->left + w->rcClient.left, rc->top + w->rcClient.top, rc->right + w->rcClient.left,
                      rc->bottom + w->rcClient.top);
  } else {
    const RECT& b = frame ? w->rcWindow : w->rcClient;
    r = CreateRectRgn(b.left, b.top, b.right, b.bottom);
  }
  return r;
}
}  // namespace

BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN rgn, UINT flags) {
  // A null hwnd applies the same flags to each top-level window, with the whole area.
  if (!hwnd) {
    W(nullptr);
    for (HWND h : Snapshot(S().desktop->children)) RedrawWindow(h, nullptr, nullptr, flags);
    return TRUE;
  }
  Window* w = WErr(hwnd);
  if (!w) return FALSE;
  bool frame = (flags & RDW_FRAME) != 0;
  int childMode = (flags & RDW_ALLCHILDREN) ? 1 : (flags & RDW_NOCHILDREN) ? 2 : 0;
  // Whole-window coverage applies only when RDW_FRAME comes with neither a rectangle nor a region.
  // area then owns and deletes the region.
  Rgn area(ScreenRgnFromClient(w, rc, rgn, frame && !rc && !rgn));
  // The steps run in a fixed order: invalidate, set internal paint, validate, clear internal
  // paint, then paint or erase now. So RDW_INVALIDATE with RDW_VALIDATE ends validated.
  if (flags & RDW_INVALIDATE) {
    InvalidateRgnTree(w, area.h, (flags & RDW_ERASE) != 0, childMode, frame);
    // RDW_FRAME marks the frame even when the area lies inside the client rectangle.
    if (frame) w->ncPaint = true;
  }
  if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
  if (flags & RDW_VALIDATE) {
    // Children are chosen by the same rule InvalidateRgnTree uses.
    bool children = childMode == 1 || (childMode == 0 && !ClipChildrenOf(w));
    ValidateRgnTree(w, (rc || rgn) ? area.h : nullptr, children);
    if (flags & RDW_NOFRAME) w->ncPaint = false;
    if (flags & RDW_NOERASE) w->erase = false;
  }
  if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
  if (flags & RDW_UPDATENOW) {
    // RDW_UPDATENOW takes precedence over RDW_ERASENOW. It also erases, since WM_PAINT goes
    // through BeginPaint.
    PaintWindowNow(w, childMode != 2);
  } else if (flags & RDW_ERASENOW) {
    EraseNow(w, childMode != 2);
  }
  BumpScreen();
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase) {
  return RedrawWindow(hwnd, rc, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  return RedrawWindow(hwnd, nullptr, rgn, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}
// The validating wrappers never touch children.
BOOL ValidateRect(HWND hwnd, const RECT* rc) {
  return RedrawWindow(hwnd, rc, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}
BOOL ValidateRgn(HWND hwnd, HRGN rgn) { return RedrawWindow(hwnd, nullptr, rgn, RDW_VALIDATE | RDW_NOCHILDREN); }

BOOL UpdateWindow(HWND hwnd) {
  Window* w = WErr(hwnd);
  if (!w) return FALSE;
  // Paints w and its visible descendants synchronously, without the queue.
  PaintWindowNow(w, true);
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rc, BOOL erase) {
  Window* w = WErr(hwnd);
  if (!w) return FALSE;
  Rgn upd;
  if (w->update) {
    CombineRgn(upd.h, w->update, nullptr, RGN_COPY);
    // Shifts the window-relative update into client coordinates and clips it to the client size.
    // For example, with the client at (4,24) in the window, (0,0)-(50,50) becomes (-4,-24)-(46,26)
    // and is clipped to (0,0)-(46,26).
    OffsetRgn(upd.h, w->rcWindow.left - w->rcClient.left, w->rcWindow.top - w->rcClient.top);
    RECT cr{0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
    upd.AndRect(cr);
  }
  RECT box = upd.Box();
  if (rc) *rc = RectEmpty(box) ? RECT{} : box;
  // With erase set and an erase pending, the background and frame are handled before returning.
  if (erase && w->erase && !RectEmpty(box)) EraseNow(w, false);
  return RectEmpty(box) ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  Window* w = WErr(hwnd);
  if (!w || !rgn) return ERROR;
  if (!w->update) {
    SetRectRgn(rgn, 0, 0, 0, 0);
    return NULLREGION;
  }
  CombineRgn(rgn, w->update, nullptr, RGN_COPY);
  OffsetRgn(rgn, w->rcWindow.left - w->rcClient.left, w->rcWindow.top - w->rcClient.top);
  Rgn cr(RECT{0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top});
  // Returns the region kind CombineRgn reports for the clipped result.
  int kind = CombineRgn(rgn, rgn, cr.h, RGN_AND);
  if (erase && w->erase) EraseNow(w, false);
  return kind;
}

// Always reports success and has no effect on painting.
BOOL LockWindowUpdate(HWND) { return TRUE; }

// ---------------------------------------------------------------------------
// Window regions
// ---------------------------------------------------------------------------
int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
  Window* w = WErr(hwnd);
  if (!w) return 0;
  if (w->windowRgn) DeleteObject(w->windowRgn);
  // The window takes ownership of rgn, kept in window coordinates. A null rgn removes the shape.
  w->windowRgn = rgn;
  if (redraw && IsVisibleNow(w)) {
    // For a child, the parent's area under the window rectangle is invalidated so its uncovered
    // parts are redrawn.
    if (!IsTopLevel(w)) InvalidateTree(w->parent, &w->rcWindow, true, true, false);
    InvalidateTree(w, nullptr, true, true, true);
  }
  BumpScreen();
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN rgn) {
  Window* w = WErr(hwnd);
  // A window without a region gives ERROR. Otherwise the region is copied in window coordinates.
  if (!w || !w->windowRgn || !rgn) return ERROR;
  return CombineRgn(rgn, w->windowRgn, nullptr, RGN_COPY);
}

// ---------------------------------------------------------------------------
// The screen
// ---------------------------------------------------------------------------
namespace win {

void ComposeScreenInto(gdi::Surface& scr) {
  State& s = S();
  W(nullptr);
  // The image follows S().screen, so a size change made by SetScreenSize takes effect here.
  if (scr.width != s.screen.cx || scr.height != s.screen.cy) scr.Resize(s.screen.cx, s.screen.cy);
  const RECT screenRect{0, 0, scr.width, scr.height};
  // Each window's parts on the screen, bottom window first; the desktop
  // colour is filled only where no window lies.
  struct Part {
    const gdi::Surface* src;
    POINT at;  // the window's top left on the screen
    RECT r;    // in the window's surface
  };
  std::vector<Part> parts;
  HRGN desktop = CreateRectRgnIndirect(&screenRect);
  auto& v = s.desktop->children;
  // Top levels are taken from the end of the list to the front, so later parts are copied over
  // earlier ones.
  for (auto it = v.rbegin(); it != v.rend(); ++it) {
    Window* t = *it;
    if (!(t->style & WS_VISIBLE) || t->dead) continue;
    gdi::Surface* src = SurfaceOf(t);
    if (!src) continue;
    std::vector<RECT> rects;
    if (t->windowRgn) {
      rects = gdi::GetRegionRects(t->windowRgn);
    } else {
      rects.push_back(RECT{0, 0, src->width, src->height});
    }
    const POINT at{t->rcWindow.left, t->rcWindow.top};
    for (const RECT& p : rects) {
      // Each rectangle of the shape is clipped to the surface and then to the screen. Part.r stays
      // in surface coordinates. For example, a 100x50 window at (-10,20) on an 800x600 screen
      // gives onScreen (0,20)-(90,70) and r (10,0)-(100,50).
      RECT r = RectAnd(p, RECT{0, 0, src->width, src->height});
      RECT onScreen = RectAnd(RECT{r.left + at.x, r.top + at.y, r.right + at.x, r.bottom + at.y}, screenRect);
      if (RectEmpty(onScreen)) continue;
      parts.push_back(Part{src, at, RECT{onScreen.left - at.x, onScreen.top - at.y, onScreen.right - at.x,
                                         onScreen.bottom - at.y}});
      HRGN covered = CreateRectRgnIndirect(&onScreen);
      // What remains of desktop after all windows is the area no window covers, and only that area
      // is filled with the desktop colour.
      CombineRgn(desktop, desktop, covered, RGN_DIFF);
      DeleteObject(covered);
    }
  }
  const uint32_t back = gdi::PixelFromColor(GetSysColor(COLOR_DESKTOP));
  for (const RECT& r : gdi::GetRegionRects(desktop))
    for (int y = r.top; y < r.bottom; ++y) std::fill(scr.Row(y) + r.left, scr.Row(y) + r.right, back);
  DeleteObject(desktop);
  for (const Part& p : parts)
    for (int y = p.r.top; y < p.r.bottom; ++y)
      std::copy(p.src->Row(y) + p.r.left, p.src->Row(y) + p.r.right, scr.Row(p.at.y + y) + p.at.x + p.r.left);
}

const gdi::Surface& ComposeScreen() {
  gdi::Surface& scr = ScreenSurface();
  const int w = scr.width, h = scr.height;
  ComposeScreenInto(scr);
  // After a resize, the screen DC is pointed at the resized surface again.
  if ((scr.width != w || scr.height != h) && gScreenDC) gdi::SetSurfaceDC(gScreenDC, &scr, 0, 0, nullptr);
  return scr;
}

SIZE GetScreenSize() { return S().screen; }

void SetScreenSize(int w, int h) {
  State& s = S();
  // Non-positive sizes are ignored.
  if (w <= 0 || h <= 0) return;
  s.screen = SIZE{w, h};
  W(nullptr);
  // The desktop's window and client rectangles both match the new screen.
  s.desktop->rcWindow = s.desktop->rcClient = RECT{0, 0, w, h};
  BumpScreen();
}

// See BumpScreen for when this changes.
uint64_t ScreenGeneration() { return S().screenGeneration; }

}  // namespace win
