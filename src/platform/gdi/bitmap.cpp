// Bitmaps: device-dependent bitmaps, DIB sections and their pixel formats.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdiobj.h"

namespace gdi {

// GetObjectImpl passes font objects here, with wide true for GetObjectW and false for GetObjectA.
int GetFontObject(const FontObj* f, int size, void* out, bool wide);

namespace {

// Returns the index of the palette entry closest to p (0x00RRGGBB) by squared distance over red,
// green and blue; an exact match returns at once, ties keep the lower index because only a
// strictly smaller distance replaces the best, and an empty palette gives 0.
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

// Bytes per DIB row, padded to a multiple of four: width 5 at 24 bpp is 15 bytes of pixels and
// (120 + 31) / 32 * 4 = 16 bytes in all; width 10 at 1 bpp takes 4.
int DibStride(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }

// Reads one row of packed DIB pixels into 0x00RRGGBB.
void UnpackRow(const uint8_t* src, int width, int bpp, const std::vector<uint32_t>& pal, uint32_t* out) {
  // Indexes past the end of the colour table read as black instead of reading beyond the table.
  auto palette = [&](uint32_t i) { return i < pal.size() ? pal[i] : 0u; };
  switch (bpp) {
    case 1:
      // 1-bit rows hold the leftmost pixel in the top bit of each byte.
      for (int x = 0; x < width; ++x) out[x] = palette((src[x >> 3] >> (7 - (x & 7))) & 1);
      break;
    case 4:
      // 4-bit rows hold the left pixel of each pair in the high nibble.
      for (int x = 0; x < width; ++x) out[x] = palette((src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
      break;
    case 8:
      for (int x = 0; x < width; ++x) out[x] = palette(src[x]);
      break;
    case 16:
      // 16-bit pixels are little-endian 5-5-5 with the top bit ignored; each channel is widened to
      // 8 bits by repeating its top bits, so 31 becomes 255 and 16 becomes 132.
      for (int x = 0; x < width; ++x) {
        unsigned v = unsigned(src[2 * x]) | (unsigned(src[2 * x + 1]) << 8);
        unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        out[x] = (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
      }
      break;
    case 24:
      // 24-bit pixels are stored blue, green, red.
      for (int x = 0; x < width; ++x)
        out[x] = uint32_t(src[3 * x]) | (uint32_t(src[3 * x + 1]) << 8) | (uint32_t(src[3 * x + 2]) << 16);
      break;
    // Every other depth is read as 32 bits: blue, green, red, and a fourth byte that lands in the
    // top byte of the result, which callers clear where they need 0x00RRGGBB.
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
      // Bits are ORed in below, so the bytes covering the row are zeroed first; padding bytes
      // after them keep whatever they held.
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
        // Keeps the top five bits of each channel in 5-5-5 order: 0xFF8000 gives red 31, green 16,
        // blue 0, that is 0x7E00.
        unsigned v = (((p >> 19) & 31) << 10) | (((p >> 11) & 31) << 5) | ((p >> 3) & 31);
        dst[2 * x] = uint8_t(v);
        dst[2 * x + 1] = uint8_t(v >> 8);
      }
      break;
    case 24:
      for (int x = 0; x < width; ++x) {
        // Stored blue, green, red, the order UnpackRow reads.
        dst[3 * x] = uint8_t(in[x]);
        dst[3 * x + 1] = uint8_t(in[x] >> 8);
        dst[3 * x + 2] = uint8_t(in[x] >> 16);
      }
      break;
    default:
      // 32-bit rows copy the words unchanged, top byte included.
      std::memcpy(dst, in, size_t(width) * 4);
      break;
  }
}

// Refreshes the surface from a DIB's separate bit store; DIBs whose bits are the surface's own
// memory, and bitmaps without bits, need nothing.
void SyncBitsToSurface(BitmapObj* bm) {
  if (!bm->isDib || bm->bitsAreSurface || !bm->bits) return;
  if (bm->ConvertsLate()) {
    // Only bits the program could have written since are read back.
    if (!bm->bitsOut) return;
    // Clearing the flag makes each hand-out of the bits cost one read-back.
    bm->bitsOut = false;
  }
  for (int y = 0; y < bm->surf.height; ++y) {
    // Bottom-up DIBs keep the bottom surface row first in memory.
    int row = bm->topDown ? y : bm->surf.height - 1 - y;
    UnpackRow(bm->bits + size_t(row) * size_t(bm->stride), bm->surf.width, bm->bitsPixel, bm->palette,
              bm->surf.Row(y));
  }
}

namespace {
// Writes every surface row into the bit store, with the same row flip as SyncBitsToSurface.
void PackAll(BitmapObj* bm) {
  for (int y = 0; y < bm->surf.height; ++y) {
    int row = bm->topDown ? y : bm->surf.height - 1 - y;
    PackRow(bm->surf.Row(y), bm->surf.width, bm->bitsPixel, bm->palette,
            bm->bits + size_t(row) * size_t(bm->stride));
  }
}
}  // namespace

// Pushes drawing on the surface into the bit store; late-converting bitmaps only mark the store
// stale, and HandOutBits packs it when the bits are next given out.
void SyncSurfaceToBits(BitmapObj* bm) {
  if (!bm->isDib || bm->bitsAreSurface || !bm->bits) return;
  if (bm->ConvertsLate()) {
    bm->bitsBehind = true;
    return;
  }
  PackAll(bm);
}

// Called before the bit pointer reaches the program: a stale store is packed first, then the bits
// are marked as out so the next SyncBitsToSurface reads back whatever the program writes there.
// Other bitmaps return at once.
void HandOutBits(BitmapObj* bm) {
  if (!bm->ConvertsLate() || !bm->bits) return;
  if (bm->bitsBehind) PackAll(bm);
  bm->bitsBehind = false;
  bm->bitsOut = true;
}

// The largest bitmap accepted anywhere (pixels), so that hostile sizes fail
// cleanly instead of exhausting memory.
constexpr int64_t kMaxPixels = int64_t(1) << 26;

// Each side must be 1..65535 and the area at most 2^26 pixels, so 8192 x 8192 passes and 8193 x
// 8192 fails; the 64-bit arguments keep w * h from overflowing.
bool SaneSize(int64_t w, int64_t h) { return w > 0 && h > 0 && w <= 65535 && h <= 65535 && w * h <= kMaxPixels; }

// Returns null for a size SaneSize rejects; otherwise a zero-filled (black) surface at the given
// depth, registered before it is returned.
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

// Only one plane and the depths 1, 4, 8, 16, 24 and 32 are accepted; anything else returns null.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
  if (planes != 1 || (bpp != 1 && bpp != 32 && bpp != 24 && bpp != 8 && bpp != 16 && bpp != 4)) return nullptr;
  // Device-dependent bitmaps are either monochrome or in the display format.
  int kept = bpp == 1 ? 1 : 32;
  BitmapObj* bm = NewBitmap(width, height, kept);
  if (!bm) return nullptr;
  if (bits) {
    // Source rows are padded to 16 bits, not 32 as in DIBs: width 10 at 1 bpp takes (10 + 15) / 16
    // * 2 = 2 bytes.
    int stride = ((width * int(bpp) + 15) / 16) * 2;
    // Maps 1-bit data: clear bits are black, set bits white.
    static const std::vector<uint32_t> mono = {0x000000, 0xFFFFFF};
    const auto* src = static_cast<const uint8_t*>(bits);
    for (int y = 0; y < height; ++y)
      UnpackRow(src + size_t(y) * size_t(stride), width, int(bpp), mono, bm->surf.Row(y));
    // Only 32-bit input keeps its fourth byte in the top byte of each pixel.
    if (bpp != 32)
      for (uint32_t& p : bm->surf.pixels) p &= 0xFFFFFF;
  }
  return reinterpret_cast<HBITMAP>(static_cast<GdiObject*>(bm));
}

// An unknown DC gives null; a zero width or height gives a 1 x 1 monochrome bitmap whatever the
// DC; other sizes take the DC's depth, 1 or 32 bits, and sizes SaneSize rejects give null.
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

// Reports 0 x 0 for every valid bitmap, since no dimension is stored.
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

// Returns the bytes written, or with null out the bytes needed; 0 for an unknown handle, a
// negative size or an object kind it cannot describe.
int GetObjectImpl(HGDIOBJ obj, int size, void* out, bool wide) {
  GdiObject* o = LookupObject(obj);
  if (!o || size < 0) return 0;
  auto copy = [&](const void* src, int n) {
    if (!out) return n;
    // Results are cut to the caller's size; only brushes reach this shortened, since short
    // requests for pens are refused first.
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
      if (out && size < int(sizeof lp)) return 0;  // a pen is told whole or not at all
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

// Describes a bitmap as a BITMAP, or a DIB section as a DIBSECTION when size leaves room.
// Device-dependent rows are counted in 16-bit units, as CreateBitmap reads them; DIB rows use the
// stored 32-bit-aligned stride.
int gdi::GetBitmapObject(BitmapObj* bm, int size, void* out) {
  BITMAP b;
  b.bmWidth = bm->surf.width;
  b.bmHeight = bm->surf.height;
  b.bmBitsPixel = WORD(bm->bitsPixel);
  b.bmPlanes = 1;
  b.bmWidthBytes = bm->isDib ? bm->stride : ((bm->surf.width * bm->bitsPixel + 15) / 16) * 2;
  // The bit pointer leaves here, so a late-converting DIB's store is brought up to date and its
  // next read-back is scheduled.
  if (bm->isDib) HandOutBits(bm);
  b.bmBits = bm->isDib ? bm->bits : nullptr;
  if (bm->isDib && size >= int(sizeof(DIBSECTION))) {
    // DIB sections describe themselves fully when asked with room for it.
    DIBSECTION ds;
    ds.dsBm = b;
    ds.dsBmih.biWidth = bm->surf.width;
    ds.dsBmih.biHeight = bm->topDown ? -bm->surf.height : bm->surf.height;
    ds.dsBmih.biBitCount = WORD(bm->bitsPixel);
    ds.dsBmih.biSizeImage = DWORD(bm->stride * bm->surf.height);
    ds.dsBmih.biClrUsed = bm->bitsPixel <= 8 ? DWORD(bm->palette.size()) : 0;
    // A null out with enough size still reports the DIBSECTION size.
    if (!out) return int(sizeof ds);
    std::memcpy(out, &ds, sizeof ds);
    return int(sizeof ds);
  }
  // With null out the BITMAP size is reported, including for a DIB section asked with too small a
  // size.
  int n = int(sizeof b);
  if (!out) return n;
  if (size < n) return 0;  // too short for a BITMAP: nothing
  std::memcpy(out, &b, size_t(n));
  return n;
}

// --- DIB formats ------------------------------------------------------------------

namespace gdi {

namespace {

// Convert between RGBQUAD and 0x00RRGGBB field by field; PixelToQuad ignores the top byte.
uint32_t QuadToPixel(const RGBQUAD& q) { return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue; }
RGBQUAD PixelToQuad(uint32_t p) {
  RGBQUAD q;
  q.rgbRed = BYTE(p >> 16);
  q.rgbGreen = BYTE(p >> 8);
  q.rgbBlue = BYTE(p);
  return q;
}

}  // namespace

// Default colour tables for results of GetDIBits at 1, 4 and 8 bits.
std::vector<uint32_t> DefaultPalette(int bpp) {
  if (bpp == 1) return {0x000000, 0xFFFFFF};
  // The 16 colours of the 4-bit table are also the first 16 of the 8-bit one.
  static const uint32_t vga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                   0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                   0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  std::vector<uint32_t> pal(vga, vga + 16);
  if (bpp == 4) return pal;
  // 8 bits: the 16 colours, a 6 x 6 x 6 cube, then greys.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) pal.push_back(uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 | uint32_t(b * 51));
  // After 16 + 216 = 232 entries (cube levels 0, 51, ..., 255), 24 greys fill the table to 256: 8,
  // 14, ..., 146, in steps of 6. Any depth other than 1 or 4 gets this 256-entry table.
  for (int i = 0; pal.size() < 256; ++i) {
    uint32_t v = uint32_t(8 + i * 6) & 0xFF;
    pal.push_back(v << 16 | v << 8 | v);
  }
  return pal;
}

// Fills *f from a BITMAPINFO; false for usage other than DIB_RGB_COLORS, a short header, planes
// other than 1, an unlisted depth, compression other than BI_RGB or the standard masks, or a size
// SaneSize rejects.
bool ParseDibInfo(const BITMAPINFO* bmi, UINT usage, DibFormat* f) {
  if (!bmi || usage != DIB_RGB_COLORS) return false;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1) return false;
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  if (h.biCompression == BI_BITFIELDS) {
    // The three masks follow the header, biSize bytes in.
    const auto* masks = reinterpret_cast<const DWORD*>(reinterpret_cast<const uint8_t*>(bmi) + h.biSize);
    // Only the masks plain BI_RGB implies are accepted, so bit-field DIBs are afterwards read
    // exactly like BI_RGB ones.
    bool std16 = bpp == 16 && masks[0] == 0x7C00 && masks[1] == 0x3E0 && masks[2] == 0x1F;
    bool std32 = bpp == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
    if (!std16 && !std32) return false;
  } else if (h.biCompression != BI_RGB) {
    return false;
  }
  // A negative height marks a top-down DIB; its magnitude is taken in 64 bits so the most negative
  // int does not overflow.
  int64_t w = h.biWidth, ht = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
  if (!SaneSize(w, ht)) return false;
  f->width = int(w);
  f->height = int(ht);
  f->topDown = h.biHeight < 0;
  f->bpp = bpp;
  f->stride = DibStride(f->width, bpp);
  f->palette.clear();
  if (bpp <= 8) {
    // biClrUsed 0 means a full table; larger counts are capped, so 8 bpp with 300 reads 256
    // entries and with 20 reads 20.
    uint32_t n = h.biClrUsed ? std::min<uint32_t>(h.biClrUsed, 1u << bpp) : (1u << bpp);
    // The colour table also starts right after the header.
    const auto* colors = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(bmi) + h.biSize);
    for (uint32_t i = 0; i < n; ++i) f->palette.push_back(QuadToPixel(colors[i]));
  }
  return true;
}

// Unpacks a whole DIB into out, top row first, with every pixel's top byte cleared; false when
// bits is null or the format is rejected, before out is touched.
bool DibToSurface(const BITMAPINFO* bmi, const void* bits, UINT usage, Surface* out) {
  DibFormat f;
  if (!bits || !ParseDibInfo(bmi, usage, &f)) return false;
  out->Resize(f.width, f.height);
  const auto* src = static_cast<const uint8_t*>(bits);
  for (int y = 0; y < f.height; ++y) {
    int row = f.topDown ? y : f.height - 1 - y;
    UnpackRow(src + size_t(row) * size_t(f.stride), f.width, f.bpp, f.palette, out->Row(y));
    for (int x = 0; x < f.width; ++x) out->Row(y)[x] &= 0xFFFFFF;
  }
  return true;
}

}  // namespace gdi

// A non-null section or a rejected format returns null; *bits is null after any failure.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section, DWORD offset) {
  if (bits) *bits = nullptr;
  DibFormat f;
  if (section || !ParseDibInfo(bmi, usage, &f)) return nullptr;
  auto* bm = new BitmapObj;
  bm->isDib = true;
  bm->bitsPixel = f.bpp;
  bm->topDown = f.topDown;
  bm->stride = f.stride;
  bm->palette = f.palette;
  if (f.bpp <= 8 && bm->palette.empty()) bm->palette = DefaultPalette(f.bpp);
  bm->surf.Resize(f.width, f.height, 0);
  // Top-down 32-bit rows have the surface's own layout, so the program's bit pointer is the
  // surface memory and no syncing is needed.
  if (f.bpp == 32 && f.topDown) {
    bm->bitsAreSurface = true;
    bm->bits = reinterpret_cast<uint8_t*>(bm->surf.pixels.data());
  } else {
    bm->bitsStore.assign(size_t(f.stride) * size_t(f.height), 0);
    bm->bits = bm->bitsStore.data();
    bm->bitsAlwaysOut = bits != nullptr;
    // Set so the first SyncBitsToSurface reads the zeroed store even when the bitmap converts
    // late.
    bm->bitsOut = true;
    SyncBitsToSurface(bm);
  }
  RegisterObject(bm);
  if (bits) *bits = bm->bits;
  return reinterpret_cast<HBITMAP>(static_cast<GdiObject*>(bm));
}

// Returns the scan lines written; with biBitCount 0 it fills the header instead and returns 1;
// with null bits it fills the image size and colour table and returns the height; 0 on bad input.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* bmi, UINT usage) {
  BitmapObj* bm = BitmapFrom(bitmap);
  if (!bm || !bmi || usage != DIB_RGB_COLORS) return 0;
  BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  // Anything the program wrote into the bits reaches the surface before the surface is read.
  if (bm->isDib && !bm->bitsAreSurface) SyncBitsToSurface(bm);
  int w = bm->surf.width, ht = bm->surf.height;
  if (h.biBitCount == 0) {
    // With biBitCount 0 only the header may be asked for, not pixels.
    if (bits) return 0;
    h.biWidth = w;
    h.biHeight = bm->isDib && bm->topDown ? -ht : ht;
    h.biPlanes = 1;
    h.biBitCount = WORD(bm->bitsPixel);
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(DibStride(w, bm->bitsPixel) * ht);
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    return 1;
  }
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return 0;
  std::vector<uint32_t> pal;
  if (bpp <= 8) {
    // Same-depth DIB sections report their own table, everything else the default one; it is
    // padded with black to 2^bpp entries and all of them are written to bmiColors, so the caller's
    // BITMAPINFO must have room for that many.
    pal = (bm->isDib && bm->bitsPixel == bpp && !bm->palette.empty()) ? bm->palette : DefaultPalette(bpp);
    pal.resize(size_t(1) << bpp, 0);
    for (size_t i = 0; i < pal.size(); ++i) bmi->bmiColors[i] = PixelToQuad(pal[i]);
  } else if (h.biCompression == BI_BITFIELDS) {
    auto* masks = reinterpret_cast<DWORD*>(bmi->bmiColors);
    // Bit-field requests get the standard masks at 16 and 32 bits and are refused at 24.
    if (bpp == 16) { masks[0] = 0x7C00; masks[1] = 0x3E0; masks[2] = 0x1F; }
    else if (bpp == 32) { masks[0] = 0xFF0000; masks[1] = 0xFF00; masks[2] = 0xFF; }
    else return 0;
  }
  int stride = DibStride(w, bpp);
  h.biSizeImage = DWORD(stride * ht);
  if (!bits) return int(ht);
  // A negative biHeight in the caller's header asks for top-down rows; otherwise scan 0 is the
  // bottom surface row.
  bool topDown = h.biHeight < 0;
  if (start >= UINT(ht)) return 0;
  lines = std::min<UINT>(lines, UINT(ht) - start);
  auto* dst = static_cast<uint8_t*>(bits);
  for (UINT i = 0; i < lines; ++i) {
    int scan = int(start + i);
    int row = topDown ? scan : ht - 1 - scan;
    // Output rows follow one another from bits, the first being scan start.
    PackRow(bm->surf.Row(row), w, bpp, pal, dst + size_t(i) * size_t(stride));
  }
  return int(lines);
}

// Writes a DIB's rows into an existing bitmap and returns how many landed inside it.
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage) {
  BitmapObj* bm = BitmapFrom(bitmap);
  DibFormat f;
  if (!bm || !bits || !ParseDibInfo(bmi, usage, &f)) return 0;
  if (bm->isDib && !bm->bitsAreSurface) SyncBitsToSurface(bm);
  // Columns beyond the narrower of the two widths are ignored.
  int w = std::min(f.width, bm->surf.width);
  int ht = bm->surf.height;
  if (start >= UINT(f.height)) return 0;
  // Start and lines are clipped against the DIB's height; row i of bits holds scan start + i.
  lines = std::min<UINT>(lines, UINT(f.height) - start);
  std::vector<uint32_t> row(size_t(f.width));
  const auto* src = static_cast<const uint8_t*>(bits);
  UINT done = 0;
  for (UINT i = 0; i < lines; ++i) {
    int scan = int(start + i);
    int y = f.topDown ? scan : f.height - 1 - scan;
    // Rows falling outside the bitmap are skipped and not counted.
    if (y < 0 || y >= ht) continue;
    UnpackRow(src + size_t(i) * size_t(f.stride), f.width, f.bpp, f.palette, row.data());
    uint32_t* out = bm->surf.Row(y);
    // Monochrome device-dependent bitmaps take MonoPixel's value; all others keep only the colour
    // bits.
    for (int x = 0; x < w; ++x) out[x] = bm->IsMono() && !bm->isDib ? MonoPixel(row[size_t(x)]) : (row[size_t(x)] & 0xFFFFFF);
    ++done;
  }
  // Only DIBs with a separate store take this step; packing must come first, or the read-back
  // would replace the new pixels with the old bits.
  if (bm->isDib && !bm->bitsAreSurface) {
    SyncSurfaceToBits(bm);
    SyncBitsToSurface(bm);  // back to the colours the bits can hold
  }
  return int(done);
}
