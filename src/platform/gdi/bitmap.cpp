// Bitmaps: device-dependent bitmaps, DIB sections and their pixel formats.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdiobj.h"

namespace gdi {

int GetFontObject(const FontObj* f, int size, void* out, bool wide);

namespace {

uint32_t NearestIndex(const std::vector<uint32_t>& pal, uint32_t p) {
  int best = 0;
  long bestD = -1;
  int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  for (size_t i = 0; i < pal.size(); ++i) {
    uint32_t q = pal[i];
    if (q == p) return uint32_t(i);
    int dr = r - int((q >> 16) & 0xFF), dg = g - int((q >> 8) & 0xFF), db = b - int(q & 0xFF);
    long d = long(dr) * dr + long(dg) * dg + long(db) * db;
    if (bestD < 0 || d < bestD) { bestD = d; best = int(i); }
  }
  return uint32_t(best);
}

}  // namespace

int DibStride(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }

// Reads one row of packed DIB pixels into 0x00RRGGBB.
void UnpackRow(const uint8_t* src, int width, int bpp, const std::vector<uint32_t>& pal, uint32_t* out) {
  auto palette = [&](uint32_t i) { return i < pal.size() ? pal[i] : 0u; };
  switch (bpp) {
    case 1:
      for (int x = 0; x < width; ++x) out[x] = palette((src[x >> 3] >> (7 - (x & 7))) & 1);
      break;
    case 4:
      for (int x = 0; x < width; ++x) out[x] = palette((src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
      break;
    case 8:
      for (int x = 0; x < width; ++x) out[x] = palette(src[x]);
      break;
    case 16:
      for (int x = 0; x < width; ++x) {
        unsigned v = unsigned(src[2 * x]) | (unsigned(src[2 * x + 1]) << 8);
        unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        out[x] = (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
      }
      break;
    case 24:
      for (int x = 0; x < width; ++x)
        out[x] = uint32_t(src[3 * x]) | (uint32_t(src[3 * x + 1]) << 8) | (uint32_t(src[3 * x + 2]) << 16);
      break;
    default:
      for (int x = 0; x < width; ++x)
        out[x] = uint32_t(src[4 * x]) | (uint32_t(src[4 * x + 1]) << 8) | (uint32_t(src[4 * x + 2]) << 16) |
                 (uint32_t(src[4 * x + 3]) << 24);
      break;
  }
}

// Writes one row of 0x00RRGGBB pixels in a packed DIB format.
void PackRow(const uint32_t* in, int width, int bpp, const std::vector<uint32_t>& pal, uint8_t* dst) {
  switch (bpp) {
    case 1:
      std::memset(dst, 0, size_t((width + 7) / 8));
      for (int x = 0; x < width; ++x)
        if (NearestIndex(pal, in[x] & 0xFFFFFF) & 1) dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
      break;
    case 4:
      std::memset(dst, 0, size_t((width + 1) / 2));
      for (int x = 0; x < width; ++x)
        dst[x >> 1] |= uint8_t((NearestIndex(pal, in[x] & 0xFFFFFF) & 0xF) << ((x & 1) ? 0 : 4));
      break;
    case 8:
      for (int x = 0; x < width; ++x) dst[x] = uint8_t(NearestIndex(pal, in[x] & 0xFFFFFF));
      break;
    case 16:
      for (int x = 0; x < width; ++x) {
        uint32_t p = in[x];
        unsigned v = (((p >> 19) & 31) << 10) | (((p >> 11) & 31) << 5) | ((p >> 3) & 31);
        dst[2 * x] = uint8_t(v);
        dst[2 * x + 1] = uint8_t(v >> 8);
      }
      break;
    case 24:
      for (int x = 0; x < width; ++x) {
        dst[3 * x] = uint8_t(in[x]);
        dst[3 * x + 1] = uint8_t(in[x] >> 8);
        dst[3 * x + 2] = uint8_t(in[x] >> 16);
      }
      break;
    default:
      std::memcpy(dst, in, size_t(width) * 4);
      break;
  }
}

void SyncBitsToSurface(BitmapObj* bm) {
  if (!bm->isDib || bm->bitsAreSurface || !bm->bits) return;
  for (int y = 0; y < bm->surf.height; ++y) {
    int row = bm->topDown ? y : bm->surf.height - 1 - y;
    UnpackRow(bm->bits + size_t(row) * size_t(bm->stride), bm->surf.width, bm->bitsPixel, bm->palette,
              bm->surf.Row(y));
  }
}

void SyncSurfaceToBits(BitmapObj* bm) {
  if (!bm->isDib || bm->bitsAreSurface || !bm->bits) return;
  for (int y = 0; y < bm->surf.height; ++y) {
    int row = bm->topDown ? y : bm->surf.height - 1 - y;
    PackRow(bm->surf.Row(y), bm->surf.width, bm->bitsPixel, bm->palette,
            bm->bits + size_t(row) * size_t(bm->stride));
  }
}

// The largest bitmap accepted anywhere (pixels), so that hostile sizes fail
// cleanly instead of exhausting memory.
constexpr int64_t kMaxPixels = int64_t(1) << 28;

bool SaneSize(int64_t w, int64_t h) { return w > 0 && h > 0 && w <= 65535 && h <= 65535 && w * h <= kMaxPixels; }

BitmapObj* NewBitmap(int w, int h, int bpp) {
  if (!SaneSize(w, h)) return nullptr;
  auto* bm = new BitmapObj;
  bm->bitsPixel = bpp;
  bm->surf.Resize(w, h, 0);
  RegisterObject(bm);
  return bm;
}

}  // namespace gdi

using namespace gdi;

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
  if (planes != 1 || (bpp != 1 && bpp != 32 && bpp != 24 && bpp != 8 && bpp != 16 && bpp != 4)) return nullptr;
  // Device-dependent bitmaps are either monochrome or in the display format.
  int kept = bpp == 1 ? 1 : 32;
  BitmapObj* bm = NewBitmap(width, height, kept);
  if (!bm) return nullptr;
  if (bits) {
    int stride = ((width * int(bpp) + 15) / 16) * 2;
    static const std::vector<uint32_t> mono = {0x000000, 0xFFFFFF};
    const auto* src = static_cast<const uint8_t*>(bits);
    for (int y = 0; y < height; ++y)
      UnpackRow(src + size_t(y) * size_t(stride), width, int(bpp), mono, bm->surf.Row(y));
    if (bpp != 32)
      for (uint32_t& p : bm->surf.pixels) p &= 0xFFFFFF;
  }
  return reinterpret_cast<HBITMAP>(static_cast<GdiObject*>(bm));
}

HBITMAP CreateCompatibleBitmap(HDC h, int width, int height) {
  DCObj* dc = DCFrom(h);
  if (!dc) return nullptr;
  if (width == 0 || height == 0) {
    width = height = 1;
    return reinterpret_cast<HBITMAP>(static_cast<GdiObject*>(NewBitmap(1, 1, 1)));
  }
  BitmapObj* bm = NewBitmap(width, height, dc->IsMono() ? 1 : 32);
  return reinterpret_cast<HBITMAP>(static_cast<GdiObject*>(bm));
}

BOOL GetBitmapDimensionEx(HBITMAP bitmap, SIZE* size) {
  BitmapObj* bm = BitmapFrom(bitmap);
  if (!bm || !size) return FALSE;
  *size = SIZE{};
  return TRUE;
}

namespace gdi {
int GetBitmapObject(BitmapObj* bm, int size, void* out);
}

namespace {

int GetObjectImpl(HGDIOBJ obj, int size, void* out, bool wide) {
  GdiObject* o = LookupObject(obj);
  if (!o || size < 0) return 0;
  auto copy = [&](const void* src, int n) {
    if (!out) return n;
    n = std::min(n, size);
    std::memcpy(out, src, size_t(n));
    return n;
  };
  switch (o->kind) {
    case ObjKind::Bitmap:
      return GetBitmapObject(static_cast<BitmapObj*>(o), size, out);
    case ObjKind::Pen: {
      auto* p = static_cast<PenObj*>(o);
      LOGPEN lp;
      lp.lopnStyle = UINT(p->style);
      lp.lopnWidth = POINT{p->width, 0};
      lp.lopnColor = p->color;
      return copy(&lp, int(sizeof lp));
    }
    case ObjKind::Brush: {
      auto* b = static_cast<BrushObj*>(o);
      LOGBRUSH lb;
      lb.lbStyle = b->style;
      lb.lbColor = b->color;
      lb.lbHatch = ULONG_PTR(b->hatch);
      return copy(&lb, int(sizeof lb));
    }
    case ObjKind::Font:
      return GetFontObject(static_cast<FontObj*>(o), size, out, wide);
    default:
      return 0;
  }
}

}  // namespace

int GetObjectA(HGDIOBJ obj, int size, void* out) { return GetObjectImpl(obj, size, out, false); }
int GetObjectW(HGDIOBJ obj, int size, void* out) { return GetObjectImpl(obj, size, out, true); }

int gdi::GetBitmapObject(BitmapObj* bm, int size, void* out) {
  BITMAP b;
  b.bmWidth = bm->surf.width;
  b.bmHeight = bm->surf.height;
  b.bmBitsPixel = WORD(bm->bitsPixel);
  b.bmPlanes = 1;
  b.bmWidthBytes = bm->isDib ? bm->stride : ((bm->surf.width * bm->bitsPixel + 15) / 16) * 2;
  b.bmBits = bm->isDib ? bm->bits : nullptr;
  int n = int(sizeof b);
  if (!out) return n;
  n = std::min(n, size);
  std::memcpy(out, &b, size_t(n));
  return n;
}
