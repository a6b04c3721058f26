// Device contexts, the handle table, stock objects, pens, brushes, clipping
// and rectangle filling.
#include <algorithm>
#include <climits>
#include <mutex>
#include <unordered_set>

#include "platform/gdi/gdiobj.h"

namespace gdi {

namespace {

// A recursive mutex lets a thread that already holds the table lock take it again without
// deadlock.
std::recursive_mutex& TableLock() {
  static std::recursive_mutex m;
  return m;
}
// Created once on first use and not destroyed at exit, so handle lookups still work during static
// destruction.
std::unordered_set<GdiObject*>& Table() {
  static auto* t = new std::unordered_set<GdiObject*>;
  return *t;
}


}  // namespace

// An object is a valid handle only while it is in this table.
void RegisterObject(GdiObject* obj) {
  std::lock_guard<std::recursive_mutex> g(TableLock());
  Table().insert(obj);
}

// A handle is the object's own address. It is returned only if the table holds it, so unknown or
// freed handles give nullptr without being dereferenced.
GdiObject* LookupObject(const void* handle) {
  if (!handle) return nullptr;
  std::lock_guard<std::recursive_mutex> g(TableLock());
  auto* o = static_cast<GdiObject*>(const_cast<void*>(handle));
  return Table().count(o) ? o : nullptr;
}

// Stock objects and objects still selected into a DC are kept. Otherwise the object leaves the
// table under the lock and is deleted after the lock is released.
void FreeIfUnused(GdiObject* obj) {
  if (!obj || obj->stock || obj->selections > 0) return;
  {
    std::lock_guard<std::recursive_mutex> g(TableLock());
    Table().erase(obj);
  }
  // A deleted bitmap no longer records the DC it was selected into.
  if (obj->kind == ObjKind::Bitmap) static_cast<BitmapObj*>(obj)->selectedInto = nullptr;
  delete obj;
}

// Starts from the whole surface and intersects it with the visible region and the clip region.
// Both are shifted by origin into surface coordinates: with origin (10,20), a clip (0,0,5,5)
// becomes (10,20,15,25).
Region DCObj::EffectiveClip() const {
  Surface* s = Target();
  if (!s) return Region();
  Region r(RECT{0, 0, s->width, s->height});
  if (vis) {
    Region v = *vis;
    v.Offset(origin.x, origin.y);
    r &= v;
  }
  if (st.clip) {
    Region c = *st.clip;
    c.Offset(origin.x, origin.y);
    r &= c;
  }
  return r;
}

DrawTarget::DrawTarget(DCObj* dc, bool writes) : writes_(writes) {
  if (!dc) return;
  // The pending callback runs first, so Target() reflects the surface it prepares.
  dc->RunPending();
  surf = dc->Target();
  if (!surf) return;
  bm_ = dc->TargetBitmap();
  // DIB bits kept apart from the surface are read in before drawing, so drawing starts from the
  // bitmap's current image.
  if (bm_ && bm_->isDib && !bm_->bitsAreSurface) SyncBitsToSurface(bm_);
  clip = dc->EffectiveClip();
}

DrawTarget::~DrawTarget() {
  // Nothing is written back for read-only use, for a failed target or when the target is not a
  // bitmap.
  if (!surf || !writes_ || !bm_) return;
  // On a monochrome device bitmap, every pixel in the clip box is passed through MonoPixel after
  // drawing.
  if (bm_->IsMono() && !bm_->isDib) {
    RECT box = clip.Box();
    for (int y = box.top; y < box.bottom; ++y) {
      uint32_t* row = surf->Row(y);
      for (int x = box.left; x < box.right; ++x) row[x] = MonoPixel(row[x]);
    }
  }
  if (bm_->isDib && !bm_->bitsAreSurface) {
    // Drawing went to the surface, so the DIB bits are updated from it.
    SyncSurfaceToBits(bm_);
    // Leave the surface showing what the bits can hold (palette colours).
    if (bm_->bitsPixel <= 16) SyncBitsToSurface(bm_);
  }
}

// Gives the colour a brush paints at surface point (x, y). It returns false when the pixel must be
// left unchanged: transparent hatch background, an empty pattern or an unhandled style.
bool BrushPixel(const DCObj* dc, const BrushObj* b, int x, int y, uint32_t* out) {
  switch (b->style) {
    case BS_SOLID:
      *out = PixelFromColor(b->dcBrush ? dc->st.dcBrushColor : b->color);
      return true;
    case BS_HATCHED: {
      // The 8x8 hatch cell is aligned to the brush origin in DC coordinates. The & 7 also wraps
      // negative values: x one left of the origin gives 7.
      int px = (x - dc->origin.x - dc->st.brushOrg.x) & 7;
      int py = (y - dc->origin.y - dc->st.brushOrg.y) & 7;
      bool on;
      switch (b->hatch) {
        case HS_HORIZONTAL: on = py == 7; break;
        case HS_VERTICAL: on = px == 7; break;
        case HS_FDIAGONAL: on = px == py; break;
        case HS_BDIAGONAL: on = px + py == 7; break;
        case HS_CROSS: on = px == 7 || py == 7; break;
        // The default branch draws both diagonals, which is HS_DIAGCROSS, the only style left by
        // CreateHatchBrush's range check.
        default: on = px == py || px + py == 7; break;
      }
      if (on) { *out = PixelFromColor(b->color); return true; }
      if (dc->st.bkMode == TRANSPARENT) return false;
      *out = PixelFromColor(dc->st.bkColor);
      return true;
    }
    case BS_PATTERN: {
      const Surface& p = b->pattern;
      if (p.width <= 0 || p.height <= 0) return false;
      // The % operator keeps the sign of a negative offset, so the next lines wrap it back into
      // the pattern.
      int px = (x - dc->origin.x - dc->st.brushOrg.x) % p.width;
      int py = (y - dc->origin.y - dc->st.brushOrg.y) % p.height;
      if (px < 0) px += p.width;
      if (py < 0) py += p.height;
      uint32_t v = p.Row(py)[px];
      // In a monochrome pattern a nonzero pixel paints the background colour and a zero pixel
      // paints the text colour.
      if (b->patternMono) v = v ? PixelFromColor(dc->st.bkColor) : PixelFromColor(dc->st.textColor);
      *out = v;
      return true;
    }
    default:
      return false;
  }
}

namespace {

// --- stock objects and system colours -------------------------------------

const COLORREF kClassicColors[31] = {
    RGB(212, 208, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(181, 181, 181),  // 25 (unused)
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(49, 106, 197),   // COLOR_MENUHILIGHT
    RGB(212, 208, 200),  // COLOR_MENUBAR
};

// Each system colour index has a colour and a stock brush, which SetSysColors keeps in step.
struct SysColors {
  COLORREF colors[31];
  BrushObj* brushes[31];
};

SysColors& Sys() {
  // Built on first use. Its brushes are stock, so DeleteObject leaves them alone and FreeIfUnused
  // never frees them.
  static SysColors* s = [] {
    auto* sc = new SysColors;
    for (int i = 0; i < 31; ++i) {
      sc->colors[i] = kClassicColors[i];
      auto* b = new BrushObj;
      b->stock = true;
      b->color = kClassicColors[i];
      RegisterObject(b);
      sc->brushes[i] = b;
    }
    return sc;
  }();
  return *s;
}

GdiObject* MakeStock(int index);

GdiObject** StockTable() {
  // Slots with no stock object stay nullptr, because MakeStock returns nullptr for them.
  static GdiObject** t = [] {
    auto** tab = new GdiObject*[20];
    for (int i = 0; i < 20; ++i) tab[i] = MakeStock(i);
    return tab;
  }();
  return t;
}

// Neither marked stock nor registered here; MakeStock does both for every object it keeps.
GdiObject* StockBrush(COLORREF c, UINT style = BS_SOLID, bool dc = false) {
  auto* b = new BrushObj;
  b->style = style;
  b->color = c;
  b->dcBrush = dc;
  return b;
}

GdiObject* StockPen(COLORREF c, int style = PS_SOLID, bool dc = false) {
  auto* p = new PenObj;
  p->style = style;
  p->color = c;
  p->dcPen = dc;
  return p;
}

}  // namespace

// Defined by the text module: the stock font objects.
FontObj* MakeStockFont(int index);

namespace {

GdiObject* MakeStock(int index) {
  GdiObject* o = nullptr;
  switch (index) {
    case WHITE_BRUSH: o = StockBrush(RGB(255, 255, 255)); break;
    case LTGRAY_BRUSH: o = StockBrush(RGB(192, 192, 192)); break;
    case GRAY_BRUSH: o = StockBrush(RGB(128, 128, 128)); break;
    case DKGRAY_BRUSH: o = StockBrush(RGB(64, 64, 64)); break;
    case BLACK_BRUSH: o = StockBrush(RGB(0, 0, 0)); break;
    case NULL_BRUSH: o = StockBrush(0, BS_NULL); break;
    case WHITE_PEN: o = StockPen(RGB(255, 255, 255)); break;
    case BLACK_PEN: o = StockPen(RGB(0, 0, 0)); break;
    case NULL_PEN: o = StockPen(0, PS_NULL); break;
    case OEM_FIXED_FONT: case ANSI_FIXED_FONT: case ANSI_VAR_FONT: case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: case SYSTEM_FIXED_FONT: case DEFAULT_GUI_FONT:
      o = MakeStockFont(index);
      break;
    // The DC brush and pen take their colour from the DC's dcBrushColor or dcPenColor when
    // painting, not from their own colour.
    case DC_BRUSH: o = StockBrush(RGB(255, 255, 255), BS_SOLID, true); break;
    case DC_PEN: o = StockPen(RGB(0, 0, 0), PS_SOLID, true); break;
    default: return nullptr;
  }
  o->stock = true;
  RegisterObject(o);
  return o;
}

BitmapObj* StockBitmap() {
  // A 1x1 one-bit bitmap that every new memory DC starts with selected.
  static BitmapObj* b = [] {
    auto* bm = new BitmapObj;
    bm->stock = true;
    bm->bitsPixel = 1;
    bm->surf.Resize(1, 1, 0);
    RegisterObject(bm);
    return bm;
  }();
  return b;
}

void DefaultState(DCState& st) {
  // Resets every state field, then selects the stock black pen, white brush and system font.
  st = DCState();
  st.pen = Sel<PenObj>(static_cast<PenObj*>(StockTable()[BLACK_PEN]));
  st.brush = Sel<BrushObj>(static_cast<BrushObj*>(StockTable()[WHITE_BRUSH]));
  st.font = Sel<FontObj>(static_cast<FontObj*>(StockTable()[SYSTEM_FONT]));
}

HDC NewDC(DCObj* dc) {
  // The DC is registered so DCFrom-style lookups accept its address as the handle.
  RegisterObject(dc);
  return reinterpret_cast<HDC>(dc);
}

}  // namespace

BrushObj* ResolveBrush(HBRUSH h) {
  auto v = reinterpret_cast<uintptr_t>(h);
  // Handle values 1 to 31 are system colour indexes plus one, so handle 6 gives the brush for
  // index 5.
  if (v >= 1 && v <= 31) return Sys().brushes[v - 1];
  return BrushFrom(h);
}

HDC CreateSurfaceDC(Surface* surface, int originX, int originY, HRGN clip) {
  auto* dc = new DCObj;
  DefaultState(dc->st);
  dc->surface = surface;
  dc->origin = POINT{originX, originY};
  // The clip region is copied into vis, so the caller may delete its region afterwards.
  if (RegionObj* r = RgnFrom(clip)) dc->vis = r->rgn;
  return NewDC(dc);
}

BOOL SetSurfaceDC(HDC h, Surface* surface, int originX, int originY, HRGN clip) {
  DCObj* dc = DCFrom(h);
  // Memory DCs draw into their bitmap, so they cannot be retargeted.
  if (!dc || dc->memory) return FALSE;
  dc->surface = surface;
  dc->origin = POINT{originX, originY};
  if (RegionObj* r = RgnFrom(clip)) dc->vis = r->rgn;
  else dc->vis.reset();
  return TRUE;
}

Surface* GetDCSurface(HDC h) {
  DCObj* dc = DCFrom(h);
  if (!dc) return nullptr;
  // The pending callback runs first, so the surface returned is the one it prepares.
  dc->RunPending();
  return dc->Target();
}

BOOL HoldSurfaceDC(HDC h, bool held) {
  DCObj* dc = DCFrom(h);
  if (!dc || dc->memory) return FALSE;
  // A held DC is refused by DeleteDC until it is released.
  dc->held = held;
  return TRUE;
}

BOOL DeferSurfaceDC(HDC h, void (*pending)()) {
  DCObj* dc = DCFrom(h);
  if (!dc || dc->memory) return FALSE;
  // The callback runs later through RunPending, before the DC's target is used.
  dc->pending = pending;
  return TRUE;
}

POINT GetDCOrigin(HDC h) {
  DCObj* dc = DCFrom(h);
  return dc ? dc->origin : POINT{};
}

}  // namespace gdi

using namespace gdi;

// --- objects ----------------------------------------------------------------

HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index >= 20) return nullptr;
  return StockTable()[index];
}

DWORD GetSysColor(int index) {
  if (index < 0 || index >= 31) return 0;
  return Sys().colors[index];
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= 31) return nullptr;
  return reinterpret_cast<HBRUSH>(Sys().brushes[index]);
}

// Out-of-range indexes are skipped without failing. Each stock brush is updated too, so handles
// already obtained from GetSysColorBrush paint the new colour.
BOOL SetSysColors(int count, const int* indexes, const COLORREF* colors) {
  if (count < 0 || (count && (!indexes || !colors))) return FALSE;
  for (int i = 0; i < count; ++i) {
    if (indexes[i] < 0 || indexes[i] >= 31) continue;
    Sys().colors[indexes[i]] = colors[i];
    Sys().brushes[indexes[i]]->color = colors[i];
  }
  return TRUE;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* b = new BrushObj;
  // The top byte is dropped, so stored colours are plain 0xBBGGRR values.
  b->color = color & 0xFFFFFF;
  RegisterObject(b);
  return reinterpret_cast<HBRUSH>(b);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto* b = new BrushObj;
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->color = color & 0xFFFFFF;
  RegisterObject(b);
  return reinterpret_cast<HBRUSH>(b);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  BitmapObj* bm = BitmapFrom(bitmap);
  if (!bm) return nullptr;
  // DIB bits are read into the surface first, so the pattern takes the bitmap's current image.
  if (bm->isDib && !bm->bitsAreSurface) SyncBitsToSurface(bm);
  auto* b = new BrushObj;
  b->style = BS_PATTERN;
  b->pattern = bm->surf;
  b->patternMono = bm->IsMono();
  RegisterObject(b);
  return reinterpret_cast<HBRUSH>(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    // A null brush is the shared stock object; no new brush is made.
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
    // For pattern brushes lbHatch carries the bitmap handle.
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    default: return nullptr;
  }
}

HPEN CreatePen(int style, int width, COLORREF color) {
  // Unknown styles become solid, and widths below 1 become 1.
  if (style < PS_SOLID || style > PS_INSIDEFRAME) style = PS_SOLID;
  auto* p = new PenObj;
  p->style = style;
  p->width = width < 1 ? 1 : width;
  p->color = color & 0xFFFFFF;
  RegisterObject(p);
  return reinterpret_cast<HPEN>(p);
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  if (!lp) return nullptr;
  // Only the x member of lopnWidth sets the width.
  return CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

DWORD GetObjectType(HGDIOBJ obj) {
  GdiObject* o = LookupObject(obj);
  if (!o) return 0;
  switch (o->kind) {
    case ObjKind::Pen: return OBJ_PEN;
    case ObjKind::Brush: return OBJ_BRUSH;
    case ObjKind::Font: return OBJ_FONT;
    case ObjKind::Bitmap: return OBJ_BITMAP;
    case ObjKind::Region: return OBJ_REGION;
    case ObjKind::Palette: return OBJ_PAL;
    case ObjKind::DC: return static_cast<DCObj*>(o)->memory ? OBJ_MEMDC : OBJ_DC;
    // Icons share the handle table but have no object type.
    case ObjKind::Icon: return 0;
  }
  return 0;
}

BOOL DeleteObject(HGDIOBJ obj) {
  GdiObject* o = LookupObject(obj);
  // DCs and icons are freed through their own functions, so they are refused here.
  if (!o || o->kind == ObjKind::DC || o->kind == ObjKind::Icon) return FALSE;
  // Stock objects report success without being freed.
  if (o->stock) return TRUE;
  if (o->selections > 0) {
    // Still selected: freed when the last DC lets go of it.
    o->deletePending = true;
    return TRUE;
  }
  FreeIfUnused(o);
  return TRUE;
}

HGDIOBJ SelectObject(HDC h, HGDIOBJ obj) {
  DCObj* dc = DCFrom(h);
  GdiObject* o = LookupObject(obj);
  // An object already waiting to be freed cannot be selected again.
  if (!dc || !o || o->deletePending) return nullptr;
  switch (o->kind) {
    case ObjKind::Pen: {
      HGDIOBJ old = dc->st.pen.get();
      dc->st.pen = Sel<PenObj>(static_cast<PenObj*>(o));
      return old;
    }
    case ObjKind::Brush: {
      HGDIOBJ old = dc->st.brush.get();
      dc->st.brush = Sel<BrushObj>(static_cast<BrushObj*>(o));
      return old;
    }
    case ObjKind::Font: {
      HGDIOBJ old = dc->st.font.get();
      dc->st.font = Sel<FontObj>(static_cast<FontObj*>(o));
      return old;
    }
    case ObjKind::Bitmap: {
      // Bitmaps go only into memory DCs. A bitmap already selected into another DC is refused,
      // while the stock bitmap may be shared by any number of DCs.
      if (!dc->memory) return nullptr;
      auto* bm = static_cast<BitmapObj*>(o);
      if (bm->selections > 0 && bm->selectedInto != h && !bm->stock) return nullptr;
      HGDIOBJ old = dc->st.bitmap.get();
      dc->st.bitmap = Sel<BitmapObj>(bm);
      bm->selectedInto = h;
      // The clip region of a memory DC does not outlive its bitmap.
      dc->st.clip.reset();
      return old;
    }
    case ObjKind::Region:
      // A region is applied as the clip region. The returned handle carries the clip complexity,
      // not an object.
      return reinterpret_cast<HGDIOBJ>(intptr_t(SelectClipRgn(h, static_cast<HRGN>(obj))));
    default:
      return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC h, UINT type) {
  DCObj* dc = DCFrom(h);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->st.pen.get();
    case OBJ_BRUSH: return dc->st.brush.get();
    case OBJ_FONT: return dc->st.font.get();
    // Window DCs report no bitmap even though they draw to a surface.
    case OBJ_BITMAP: return dc->memory ? static_cast<GdiObject*>(dc->st.bitmap.get()) : nullptr;
    default: return nullptr;
  }
}

COLORREF SetDCBrushColor(HDC h, COLORREF c) {
  DCObj* dc = DCFrom(h);
  if (!dc) return CLR_INVALID;
  // The swap leaves the previous colour in c, which is returned.
  std::swap(dc->st.dcBrushColor, c);
  return c;
}
COLORREF GetDCBrushColor(HDC h) {
  DCObj* dc = DCFrom(h);
  return dc ? dc->st.dcBrushColor : CLR_INVALID;
}
COLORREF SetDCPenColor(HDC h, COLORREF c) {
  DCObj* dc = DCFrom(h);
  if (!dc) return CLR_INVALID;
  std::swap(dc->st.dcPenColor, c);
  return c;
}
COLORREF GetDCPenColor(HDC h) {
  DCObj* dc = DCFrom(h);
  return dc ? dc->st.dcPenColor : CLR_INVALID;
}

// --- device contexts ----------------------------------------------------------

HDC CreateCompatibleDC(HDC h) {
  // A null handle is accepted; any other value must be a known DC.
  if (h && !DCFrom(h)) return nullptr;
  auto* dc = new DCObj;
  dc->memory = true;
  DefaultState(dc->st);
  dc->st.bitmap = Sel<BitmapObj>(StockBitmap());
  return NewDC(dc);
}

BOOL DeleteDC(HDC h) {
  DCObj* dc = DCFrom(h);
  // A DC its window holds stays alive (the window gives it back when it goes).
  if (!dc || dc->held) return FALSE;
  {
    std::lock_guard<std::recursive_mutex> g(TableLock());
    Table().erase(dc);
  }
  // Removing the DC from the table first makes its handle invalid before the object goes.
  delete dc;  // the selections are let go, pending deletions happen
  return TRUE;
}

int SaveDC(HDC h) {
  DCObj* dc = DCFrom(h);
  if (!dc) return 0;
  // Each save pushes a full copy of the state and returns the new depth: the first call returns 1.
  dc->saved.push_back(dc->st);
  return int(dc->saved.size());
}

BOOL RestoreDC(HDC h, int level) {
  DCObj* dc = DCFrom(h);
  if (!dc) return FALSE;
  int n = int(dc->saved.size());
  // A negative level counts back from the newest save. With three saves, -1 becomes 3.
  if (level < 0) level = n + 1 + level;
  if (level < 1 || level > n) return FALSE;
  dc->st = dc->saved[size_t(level - 1)];
  // The restored entry and every later one are discarded, so with three saves RestoreDC(h, 2)
  // leaves one.
  dc->saved.resize(size_t(level - 1));
  // The restored state may select a different bitmap, so that bitmap is marked as selected into
  // this DC again.
  if (dc->st.bitmap) dc->st.bitmap->selectedInto = h;
  return TRUE;
}

namespace {

// Shared by the origin setters through a pointer to member. The old value is reported before the
// change, and relative adds the offsets to the current point.
BOOL SetPoint(HDC h, POINT DCState::*field, int x, int y, POINT* old, bool relative) {
  DCObj* dc = DCFrom(h);
  if (!dc) return FALSE;
  POINT& p = dc->st.*field;
  if (old) *old = p;
  if (relative) { p.x += x; p.y += y; }
  else p = POINT{x, y};
  return TRUE;
}

BOOL GetPoint(HDC h, POINT DCState::*field, POINT* out) {
  DCObj* dc = DCFrom(h);
  if (!dc || !out) return FALSE;
  *out = dc->st.*field;
  return TRUE;
}

template <class T>
T SwapField(HDC h, T DCState::*field, T value, T fail) {
  DCObj* dc = DCFrom(h);
  if (!dc) return fail;
  std::swap(dc->st.*field, value);
  return value;
}

template <class T>
T GetField(HDC h, T DCState::*field, T fail) {
  DCObj* dc = DCFrom(h);
  return dc ? dc->st.*field : fail;
}

}  // namespace

BOOL SetViewportOrgEx(HDC h, int x, int y, POINT* old) { return SetPoint(h, &DCState::viewportOrg, x, y, old, false); }
BOOL GetViewportOrgEx(HDC h, POINT* org) { return GetPoint(h, &DCState::viewportOrg, org); }
BOOL OffsetViewportOrgEx(HDC h, int dx, int dy, POINT* old) { return SetPoint(h, &DCState::viewportOrg, dx, dy, old, true); }
BOOL SetWindowOrgEx(HDC h, int x, int y, POINT* old) { return SetPoint(h, &DCState::windowOrg, x, y, old, false); }
BOOL GetWindowOrgEx(HDC h, POINT* org) { return GetPoint(h, &DCState::windowOrg, org); }
BOOL OffsetWindowOrgEx(HDC h, int dx, int dy, POINT* old) { return SetPoint(h, &DCState::windowOrg, dx, dy, old, true); }
BOOL SetBrushOrgEx(HDC h, int x, int y, POINT* old) { return SetPoint(h, &DCState::brushOrg, x, y, old, false); }
BOOL GetBrushOrgEx(HDC h, POINT* org) { return GetPoint(h, &DCState::brushOrg, org); }

BOOL LPtoDP(HDC h, POINT* pts, int count) {
  DCObj* dc = DCFrom(h);
  if (!dc || (count > 0 && !pts)) return FALSE;
  // Points are converted in place.
  for (int i = 0; i < count; ++i) pts[i] = POINT{dc->DX(pts[i].x), dc->DY(pts[i].y)};
  return TRUE;
}

BOOL DPtoLP(HDC h, POINT* pts, int count) {
  DCObj* dc = DCFrom(h);
  if (!dc || (count > 0 && !pts)) return FALSE;
  for (int i = 0; i < count; ++i) {
    // Adding windowOrg minus viewportOrg reverses the logical-to-device shift. With viewport
    // origin (10,0) and window origin (0,0), device x 15 becomes logical 5.
    pts[i].x += dc->st.windowOrg.x - dc->st.viewportOrg.x;
    pts[i].y += dc->st.windowOrg.y - dc->st.viewportOrg.y;
  }
  return TRUE;
}

// Colours are masked to 24 bits. CLR_INVALID doubles as the answer for a bad handle.
COLORREF SetTextColor(HDC h, COLORREF c) { return SwapField<COLORREF>(h, &DCState::textColor, c & 0xFFFFFF, CLR_INVALID); }
COLORREF GetTextColor(HDC h) { return GetField<COLORREF>(h, &DCState::textColor, CLR_INVALID); }
COLORREF SetBkColor(HDC h, COLORREF c) { return SwapField<COLORREF>(h, &DCState::bkColor, c & 0xFFFFFF, CLR_INVALID); }
COLORREF GetBkColor(HDC h) { return GetField<COLORREF>(h, &DCState::bkColor, CLR_INVALID); }
int SetBkMode(HDC h, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return SwapField<int>(h, &DCState::bkMode, mode, 0);
}
int GetBkMode(HDC h) { return GetField<int>(h, &DCState::bkMode, 0); }
int SetStretchBltMode(HDC h, int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return SwapField<int>(h, &DCState::stretchMode, mode, 0);
}
int GetStretchBltMode(HDC h) { return GetField<int>(h, &DCState::stretchMode, 0); }
int SetROP2(HDC h, int rop2) {
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  return SwapField<int>(h, &DCState::rop2, rop2, 0);
}
int GetROP2(HDC h) { return GetField<int>(h, &DCState::rop2, 0); }
int SetPolyFillMode(HDC h, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return SwapField<int>(h, &DCState::polyFillMode, mode, 0);
}
int GetPolyFillMode(HDC h) { return GetField<int>(h, &DCState::polyFillMode, 0); }
int SetMapMode(HDC h, int mode) {
  if (mode != MM_TEXT) return 0;  // only the pixel mapping exists here
  return SwapField<int>(h, &DCState::mapMode, mode, 0);
}
int GetMapMode(HDC h) { return GetField<int>(h, &DCState::mapMode, 0); }

int GetDeviceCaps(HDC h, int index) {
  DCObj* dc = DCFrom(h);
  if (!dc) return 0;
  // Only the size queries need the target, so only they run the pending callback.
  if (index == HORZRES || index == VERTRES) dc->RunPending();
  Surface* s = dc->Target();
  switch (index) {
    case HORZRES: return s ? s->width : 0;
    case VERTRES: return s ? s->height : 0;
    // Monochrome DCs report 1 bit and all others 32, whatever the bitmap's real depth.
    case BITSPIXEL: return dc->IsMono() ? 1 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    default: return 0;
  }
}

// --- clipping -------------------------------------------------------------------

namespace {

// The clip functions return the complexity of the combined clip, not of the clip region alone.
int ClipResult(DCObj* dc) {
  return dc->EffectiveClip().Complexity();
}

// The area a clip operation starts from when the DC has no clip region yet:
// the device itself (a window DC's visible part, a memory DC's bitmap), in
// device coordinates.
Region DeviceArea(const DCObj* dc) {
  if (!dc->memory && dc->vis) return Region(dc->vis->Box());
  Surface* s = dc->Target();
  if (!s) return Region();
  // For a memory DC with origin (10,20) on a 100x50 surface this gives (-10,-20,90,30).
  return Region(RECT{-dc->origin.x, -dc->origin.y, s->width - dc->origin.x, s->height - dc->origin.y});
}

}  // namespace

int ExtSelectClipRgn(HDC h, HRGN rgn, int mode) {
  DCObj* dc = DCFrom(h);
  if (!dc) return ERROR;
  RegionObj* r = RgnFrom(rgn);
  if (!r) {
    // A null region is allowed only with RGN_COPY, which removes the clip.
    if (mode != RGN_COPY) return ERROR;
    dc->st.clip.reset();
    return ClipResult(dc);
  }
  if (mode == RGN_COPY) {
    dc->st.clip = r->rgn;
  } else if (mode >= RGN_AND && mode <= RGN_DIFF) {
    // With no clip region yet, the operation combines with the device area, so RGN_DIFF removes
    // part of the whole device.
    Region cur = dc->st.clip ? *dc->st.clip : DeviceArea(dc);
    dc->st.clip = Region::Combine(cur, r->rgn, Region::Op(mode));
  } else {
    return ERROR;
  }
  return ClipResult(dc);
}

int SelectClipRgn(HDC h, HRGN rgn) { return ExtSelectClipRgn(h, rgn, RGN_COPY); }

namespace {

RECT DeviceRect(DCObj* dc, int l, int t, int r, int b) {
  // The corners are sorted first, so a rectangle given right-to-left still covers the same area.
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return RECT{dc->DX(l), dc->DY(t), dc->DX(r), dc->DY(b)};
}

}  // namespace

int IntersectClipRect(HDC h, int l, int t, int r, int b) {
  DCObj* dc = DCFrom(h);
  if (!dc) return ERROR;
  Region rect(DeviceRect(dc, l, t, r, b));
  // With no clip region yet, the rectangle itself becomes the clip; EffectiveClip still bounds it
  // by the surface.
  dc->st.clip = dc->st.clip ? Region::Combine(*dc->st.clip, rect, Region::And) : rect;
  return ClipResult(dc);
}

int ExcludeClipRect(HDC h, int l, int t, int r, int b) {
  DCObj* dc = DCFrom(h);
  if (!dc) return ERROR;
  // Excluding starts from the device area when there is no clip, since "everything minus a
  // rectangle" needs a finite start.
  Region cur = dc->st.clip ? *dc->st.clip : DeviceArea(dc);
  dc->st.clip = Region::Combine(cur, Region(DeviceRect(dc, l, t, r, b)), Region::Diff);
  return ClipResult(dc);
}

int OffsetClipRgn(HDC h, int dx, int dy) {
  DCObj* dc = DCFrom(h);
  if (!dc) return ERROR;
  // With no clip region there is nothing to move, and the call still succeeds.
  if (dc->st.clip) dc->st.clip->Offset(dx, dy);
  return ClipResult(dc);
}

int GetClipBox(HDC h, RECT* rc) {
  DCObj* dc = DCFrom(h);
  if (!dc || !rc) return ERROR;
  Region eff = dc->EffectiveClip();
  if (eff.Empty()) {
    *rc = RECT{};
    return NULLREGION;
  }
  RECT b = eff.Box();
  // The box is in surface coordinates. Subtracting origin plus viewport minus window origins gives
  // logical coordinates: with origin (10,0), surface x 15 becomes 5.
  int ox = dc->origin.x + dc->st.viewportOrg.x - dc->st.windowOrg.x;
  int oy = dc->origin.y + dc->st.viewportOrg.y - dc->st.windowOrg.y;
  *rc = RECT{b.left - ox, b.top - oy, b.right - ox, b.bottom - oy};
  return eff.Complexity();
}

int GetClipRgn(HDC h, HRGN rgn) {
  DCObj* dc = DCFrom(h);
  if (!dc) return -1;
  if (!dc->st.clip) return 0;  // whatever the region handle
  RegionObj* r = RgnFrom(rgn);
  // A bad region handle fails only when a clip exists to copy.
  if (!r) return -1;
  r->rgn = *dc->st.clip;
  return 1;
}

BOOL RectVisible(HDC h, const RECT* rc) {
  DCObj* dc = DCFrom(h);
  if (!dc || !rc) return FALSE;
  RECT d = DeviceRect(dc, rc->left, rc->top, rc->right, rc->bottom);
  // Shifted by origin into surface coordinates, matching what EffectiveClip returns.
  OffsetRect(&d, dc->origin.x, dc->origin.y);
  return dc->EffectiveClip().Intersects(d);
}

BOOL PtVisible(HDC h, int x, int y) {
  DCObj* dc = DCFrom(h);
  if (!dc) return FALSE;
  return dc->EffectiveClip().Contains(dc->SX(x), dc->SY(y));
}

// --- filling --------------------------------------------------------------------

namespace gdi {

// Fills a surface rectangle (already in surface coordinates) with a brush,
// through the target's clip.
void FillWithBrush(DCObj* dc, DrawTarget& t, const RECT& rc, const BrushObj* b) {
  // Null brushes paint nothing.
  if (!b || b->style == BS_NULL) return;
  Surface* s = t.surf;
  if (b->style == BS_SOLID) {
    // A solid brush's pixel value does not depend on position, so it is worked out once and each
    // row is filled with std::fill.
    uint32_t px = PixelFromColor(b->dcBrush ? dc->st.dcBrushColor : b->color);
    t.clip.ForEachIn(rc, [&](const RECT& r) {
      for (int y = r.top; y < r.bottom; ++y) std::fill(s->Row(y) + r.left, s->Row(y) + r.right, px);
    });
    return;
  }
  t.clip.ForEachIn(rc, [&](const RECT& r) {
    for (int y = r.top; y < r.bottom; ++y) {
      uint32_t* row = s->Row(y);
      for (int x = r.left; x < r.right; ++x) {
        uint32_t px;
        // Other styles are worked out per pixel. Pixels for which BrushPixel returns false keep
        // their current value.
        if (BrushPixel(dc, b, x, y, &px)) row[x] = px;
      }
    }
  });
}

}  // namespace gdi

int FillRect(HDC h, const RECT* rc, HBRUSH brush) {
  DCObj* dc = DCFrom(h);
  // The brush may also be a system colour index plus one.
  BrushObj* b = ResolveBrush(brush);
  if (!dc || !rc || !b) return FALSE;
  // An empty or inverted rectangle succeeds with nothing drawn.
  if (rc->right <= rc->left || rc->bottom <= rc->top) return TRUE;
  // The target writes its changes back when t goes out of scope at the end of the call.
  DrawTarget t(dc);
  if (!t.ok()) return FALSE;
  RECT s{dc->SX(rc->left), dc->SY(rc->top), dc->SX(rc->right), dc->SY(rc->bottom)};
  FillWithBrush(dc, t, s, b);
  return TRUE;
}

int FrameRect(HDC h, const RECT* rc, HBRUSH brush) {
  if (!rc) return FALSE;
  if (rc->right <= rc->left || rc->bottom <= rc->top) return TRUE;
  // The edges are one pixel wide. The side edges skip the top and bottom rows, so corner pixels
  // are filled once.
  RECT edges[4] = {
      {rc->left, rc->top, rc->right, rc->top + 1},
      {rc->left, rc->bottom - 1, rc->right, rc->bottom},
      {rc->left, rc->top + 1, rc->left + 1, rc->bottom - 1},
      {rc->right - 1, rc->top + 1, rc->right, rc->bottom - 1},
  };
  int ok = TRUE;
  for (const RECT& e : edges)
    if (e.right > e.left && e.bottom > e.top) ok &= FillRect(h, &e, brush);
  return ok;
}

BOOL InvertRect(HDC h, const RECT* rc) {
  DCObj* dc = DCFrom(h);
  if (!dc || !rc) return FALSE;
  DrawTarget t(dc);
  if (!t.ok()) return FALSE;
  RECT s{dc->SX(rc->left), dc->SY(rc->top), dc->SX(rc->right), dc->SY(rc->bottom)};
  t.clip.ForEachIn(s, [&](const RECT& r) {
    for (int y = r.top; y < r.bottom; ++y) {
      uint32_t* row = t.surf->Row(y);
      // Every colour bit is flipped and the top byte is cleared.
      for (int x = r.left; x < r.right; ++x) row[x] = ~row[x] & 0xFFFFFF;
    }
  });
  return TRUE;
}

namespace {

BOOL FillRegionWith(HDC h, HRGN rgn, BrushObj* b) {
  DCObj* dc = DCFrom(h);
  RegionObj* r = RgnFrom(rgn);
  if (!dc || !r || !b) return FALSE;
  DrawTarget t(dc);
  if (!t.ok()) return FALSE;
  // Each region rectangle is in logical coordinates and is mapped to surface coordinates the same
  // way FillRect maps its rectangle.
  for (const RECT& rc : r->rgn.Rects()) {
    RECT s{dc->SX(rc.left), dc->SY(rc.top), dc->SX(rc.right), dc->SY(rc.bottom)};
    FillWithBrush(dc, t, s, b);
  }
  return TRUE;
}

}  // namespace

BOOL FillRgn(HDC h, HRGN rgn, HBRUSH brush) { return FillRegionWith(h, rgn, ResolveBrush(brush)); }

BOOL PaintRgn(HDC h, HRGN rgn) {
  DCObj* dc = DCFrom(h);
  if (!dc) return FALSE;
  // PaintRgn fills with the brush currently selected into the DC.
  return FillRegionWith(h, rgn, dc->st.brush.get());
}

BOOL InvertRgn(HDC h, HRGN rgn) {
  RegionObj* r = RgnFrom(rgn);
  if (!r) return FALSE;
  // The results of the InvertRect calls are ignored.
  for (const RECT& rc : r->rgn.Rects()) InvertRect(h, &rc);
  return TRUE;
}

BOOL FrameRgn(HDC h, HRGN rgn, HBRUSH brush, int w, int hgt) {
  RegionObj* r = RgnFrom(rgn);
  if (!r || w < 0 || hgt < 0) return FALSE;
  // The frame is the region minus the region shrunk by (w, hgt) on every side.
  Region inner = r->rgn;
  // A point stays in inner only if it is still inside the region when shifted w left or right and
  // hgt up or down. For a region (0,0,10,10) with w 2 and hgt 1, inner is (2,1,8,9).
  for (int dx : {-w, w}) { Region s = r->rgn; s.Offset(dx, 0); inner &= s; }
  for (int dy : {-hgt, hgt}) { Region s = r->rgn; s.Offset(0, dy); inner &= s; }
  Region frame = Region::Combine(r->rgn, inner, Region::Diff);
  // The frame is registered as a temporary region so FillRgn can look it up by handle. It is
  // deleted right after the fill.
  auto* tmp = new RegionObj;
  tmp->rgn = std::move(frame);
  RegisterObject(tmp);
  HRGN th = reinterpret_cast<HRGN>(tmp);
  BOOL ok = FillRgn(h, th, brush);
  DeleteObject(th);
  return ok;
}
