// Internal: the drawing objects behind the handles and the handle table.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/region.h"

namespace gdi {

enum class ObjKind { Pen, Brush, Font, Bitmap, Region, DC, Palette, Icon };

struct GdiObject {
  explicit GdiObject(ObjKind k) : kind(k) {}
  virtual ~GdiObject() = default;
  ObjKind kind;
  bool stock = false;
  int selections = 0;       // how many DC states hold it
  bool deletePending = false;
};

struct RegionObj : GdiObject {
  RegionObj() : GdiObject(ObjKind::Region) {}
  Region rgn;
};

struct PenObj : GdiObject {
  PenObj() : GdiObject(ObjKind::Pen) {}
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
  bool dcPen = false;  // the DC_PEN stock pen: colour comes from the DC
};

struct BitmapObj;

struct BrushObj : GdiObject {
  BrushObj() : GdiObject(ObjKind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  bool dcBrush = false;  // the DC_BRUSH stock brush
  // Pattern brushes keep their own copy of the pattern.
  Surface pattern;
  bool patternMono = false;
};

// Hook for the bitmap module: DIB sections whose bits are not the surface's
// own pixels are converted in and out around drawing operations. For 24-bit
// sections (the colours of the surface exactly) the conversions wait until
// they are needed: the surface goes into the bits when the bits are handed
// out (GetObject), and the bits come back into the surface before the next
// drawing operation only if they were handed out meanwhile. Sections whose
// bits pointer was given at creation convert around every operation.
struct BitmapObj : GdiObject {
  BitmapObj() : GdiObject(ObjKind::Bitmap) {}
  Surface surf;
  int bitsPixel = 32;       // 1, 4, 8, 16, 24 or 32
  bool isDib = false;
  bool topDown = false;     // DIB sections only
  std::vector<uint32_t> palette;  // 0x00RRGGBB entries (DIB sections up to 8 bits)
  uint8_t* bits = nullptr;  // DIB section bits (app-visible)
  std::vector<uint8_t> bitsStore;  // owns bits unless they are surf.pixels
  int stride = 0;           // bytes per DIB row
  bool bitsAreSurface = false;
  bool bitsAlwaysOut = false;  // the bits pointer was given at creation
  bool bitsOut = false;        // handed out since the surface last read them
  bool bitsBehind = false;     // drawing on the surface not yet in the bits
  HDC selectedInto = nullptr;
  bool IsMono() const { return bitsPixel == 1; }
  bool ConvertsLate() const { return isDib && !bitsAreSurface && bitsPixel == 24 && !bitsAlwaysOut; }
};
// Defined by the bitmap module.
void SyncBitsToSurface(BitmapObj* bm);
void SyncSurfaceToBits(BitmapObj* bm);
// Brings the bits up to date before they are handed out.
void HandOutBits(BitmapObj* bm);
int DibStride(int width, int bpp);
void UnpackRow(const uint8_t* src, int width, int bpp, const std::vector<uint32_t>& pal, uint32_t* out);
void PackRow(const uint32_t* in, int width, int bpp, const std::vector<uint32_t>& pal, uint8_t* dst);
std::vector<uint32_t> DefaultPalette(int bpp);
bool SaneSize(int64_t w, int64_t h);
struct DibFormat {
  int width = 0, height = 0, bpp = 0, stride = 0;
  bool topDown = false;
  std::vector<uint32_t> palette;
};
bool ParseDibInfo(const BITMAPINFO* bmi, UINT usage, DibFormat* f);
// A packed DIB as a top-down surface.
bool DibToSurface(const BITMAPINFO* bmi, const void* bits, UINT usage, Surface* out);

// A logical font; the text module realises it.
struct FontObj : GdiObject {
  FontObj() : GdiObject(ObjKind::Font) {}
  int height = 0, width = 0, escapement = 0, orientation = 0, weight = 400;
  bool italic = false, underline = false, strikeOut = false;
  int charSet = 1, quality = 0, pitchAndFamily = 0;
  std::u16string face;
  void* realized = nullptr;  // owned by the text module
  ~FontObj() override;
};

// A counted reference that keeps selected objects alive.
template <class T>
class Sel {
 public:
  Sel() = default;
  explicit Sel(T* p) : p_(p) { if (p_) ++p_->selections; }
  Sel(const Sel& o) : Sel(o.p_) {}
  Sel& operator=(const Sel& o) { Sel t(o); std::swap(p_, t.p_); return *this; }
  ~Sel() { Release(); }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
 private:
  void Release();
  T* p_ = nullptr;
};

struct DCState {
  POINT viewportOrg;
  POINT windowOrg;
  POINT brushOrg;
  POINT curPos;
  std::optional<Region> clip;  // application clip, device coordinates
  Sel<PenObj> pen;
  Sel<BrushObj> brush;
  Sel<FontObj> font;
  Sel<BitmapObj> bitmap;  // memory DCs
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  COLORREF dcBrushColor = RGB(255, 255, 255);
  COLORREF dcPenColor = RGB(0, 0, 0);
  int bkMode = OPAQUE;
  int stretchMode = BLACKONWHITE;
  int rop2 = R2_COPYPEN;
  int polyFillMode = ALTERNATE;
  int mapMode = MM_TEXT;
  UINT textAlign = 0;
  int textCharExtra = 0;
};

struct DCObj : GdiObject {
  DCObj() : GdiObject(ObjKind::DC) {}
  bool memory = false;
  Surface* surface = nullptr;        // surface DCs
  POINT origin;                      // device (0,0) on the surface
  std::optional<Region> vis;         // surface DCs: visible part, device coordinates
  void (*pending)() = nullptr;       // surface DCs: run before the surface is next used
  bool held = false;                 // surface DCs: a window's own DC, not for DeleteDC
  DCState st;
  std::vector<DCState> saved;

  Surface* Target() const { return memory ? (st.bitmap ? &st.bitmap->surf : nullptr) : surface; }
  // Runs the pending work of a surface DC (once) before its pixels are used.
  void RunPending() {
    if (auto run = pending) {
      pending = nullptr;
      run();
    }
  }
  BitmapObj* TargetBitmap() const { return memory ? st.bitmap.get() : nullptr; }
  bool IsMono() const { return memory && st.bitmap && st.bitmap->IsMono(); }
  // Logical point -> surface pixel coordinates.
  int SX(int x) const { return x - st.windowOrg.x + st.viewportOrg.x + origin.x; }
  int SY(int y) const { return y - st.windowOrg.y + st.viewportOrg.y + origin.y; }
  // Logical -> device (relative to origin).
  int DX(int x) const { return x - st.windowOrg.x + st.viewportOrg.x; }
  int DY(int y) const { return y - st.windowOrg.y + st.viewportOrg.y; }
  // Everything drawing may touch, in surface coordinates.
  Region EffectiveClip() const;
};

// Handle table.
void RegisterObject(GdiObject* obj);
GdiObject* LookupObject(const void* handle);
template <class T>
T* Lookup(const void* handle, ObjKind kind) {
  GdiObject* o = LookupObject(handle);
  return (o && o->kind == kind) ? static_cast<T*>(o) : nullptr;
}
inline DCObj* DCFrom(HDC h) { return Lookup<DCObj>(h, ObjKind::DC); }
inline RegionObj* RgnFrom(HRGN h) { return Lookup<RegionObj>(h, ObjKind::Region); }
inline BrushObj* BrushFrom(HBRUSH h) { return Lookup<BrushObj>(h, ObjKind::Brush); }
inline PenObj* PenFrom(HPEN h) { return Lookup<PenObj>(h, ObjKind::Pen); }
inline BitmapObj* BitmapFrom(HBITMAP h) { return Lookup<BitmapObj>(h, ObjKind::Bitmap); }
// Frees an object that is neither stock nor selected anywhere.
void FreeIfUnused(GdiObject* obj);

template <class T>
void Sel<T>::Release() {
  if (p_) {
    --p_->selections;
    GdiObject* o = p_;
    p_ = nullptr;
    if (o->deletePending && o->selections == 0) FreeIfUnused(o);
  }
}

// Brush resolution: a brush handle, or a system colour index + 1.
BrushObj* ResolveBrush(HBRUSH h);

// While alive, the DC's target surface is valid to draw into; DIB bits are
// brought in first and written back afterwards.
class DrawTarget {
 public:
  explicit DrawTarget(DCObj* dc, bool writes = true);
  ~DrawTarget();
  Surface* surf = nullptr;
  Region clip;  // surface coordinates
  bool ok() const { return surf != nullptr; }
 private:
  BitmapObj* bm_ = nullptr;
  bool writes_;
};

// Pixel of a brush at surface position (x, y) for the DC (brush origin,
// hatch colours, DC brush colour). Returns false where a hatch brush leaves the
// background alone (transparent background mode).
bool BrushPixel(const DCObj* dc, const BrushObj* brush, int x, int y, uint32_t* out);

// Fills a rectangle in surface coordinates with a brush, through the clip.
void FillWithBrush(DCObj* dc, DrawTarget& t, const RECT& rc, const BrushObj* b);

// Quantises pixels of a monochrome target to black or white.
inline uint32_t MonoPixel(uint32_t p) {
  unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return (r + g + b) >= 384 ? 0xFFFFFF : 0x000000;
}

}  // namespace gdi
