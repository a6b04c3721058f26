// Raster operations: one engine for BitBlt, PatBlt, StretchBlt, MaskBlt,
// TransparentBlt and the DIB-to-device calls.
#include <algorithm>
#include <optional>

#include "platform/gdi/gdiobj.h"
#include "platform/gdi/raster.h"

namespace gdi {

// Evaluates a ROP3 code as a truth table: bit i, with i = pattern * 4 + source * 2 + destination,
// is the result for that input, and the minterms of the set bits are ORed bit by bit. For 0xCC the
// set bits 2, 3, 6 and 7 all have the source bit, so the result is s.
uint32_t Rop3Generic(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i)
    if ((code >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r & 0xFFFFFF;
}

// The same for binary raster codes: code 1..16 becomes table 0..15, with bit i = pen * 2 +
// destination. R2_COPYPEN, 13, gives table 12, bits 2 and 3, so the pen colour; codes outside
// 1..16 wrap modulo 16.
uint32_t Rop2(int rop2, uint32_t p, uint32_t d) {
  unsigned table = unsigned(rop2 - 1) & 0xF;
  uint32_t r = 0;
  for (int i = 0; i < 4; ++i)
    if ((table >> i) & 1) r |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
  return r & 0xFFFFFF;
}

namespace {

// A code uses an input when its table differs between entries where that input is 1 and their
// partners where it is 0; the shift lines each entry up with its partner. PATCOPY 0xF0 gives 0x30
// on both sides, so no source; 0xCC gives 0x33 against 0x00.
bool UsesSource(uint8_t code) { return ((code >> 2) & 0x33) != (code & 0x33); }
bool UsesPattern(uint8_t code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }

// One side of a blit: a range of pixels, possibly mirrored.
struct Axis {
  int start = 0;   // first pixel in logical units
  int count = 0;   // pixels
  bool flip = false;
};

// A negative extent mirrors the range so it ends at pos: pos 10 with extent -4 covers 7..10,
// flipped.
Axis MakeAxis(int pos, int ext) {
  Axis a;
  if (ext < 0) {
    a.start = pos + ext + 1;
    a.count = -ext;
    a.flip = true;
  } else {
    a.start = pos;
    a.count = ext;
  }
  return a;
}

// Rows of source pixels, top row first: a surface's, or a 32-bit DIB's
// read where they lie.
struct PixelRows {
  const uint32_t* first = nullptr;  // the top row
  // Negative for bottom-up DIBs read in place, whose top row is last in memory.
  ptrdiff_t step = 0;               // pixels from one row to the one below
  int width = 0, height = 0;
  PixelRows() = default;
  explicit PixelRows(const Surface& s) : first(s.pixels.data()), step(s.width), width(s.width), height(s.height) {}
  const uint32_t* Row(int y) const { return first + y * step; }
};

struct BlitSource {
  const Surface* surf = nullptr;
  PixelRows dib;  // the source when there is no surf
  // Added to logical source coordinates to reach surface pixels.
  int offX = 0, offY = 0;  // logical -> surface
  // A monochrome device-dependent source, whose pixels RunBlit maps to the destination's text and
  // background colours.
  bool monoDDB = false;
  uint32_t bkPixel = 0xFFFFFF;  // the source DC's background colour
};

struct BlitJob {
  DCObj* dst = nullptr;
  Axis dx, dy;         // destination in logical units
  const BlitSource* src = nullptr;
  Axis sx, sy;         // source in logical units
  // ROP3 codes: fore where the mask is set, or everywhere without a mask; back where it is clear.
  uint8_t fore = 0xCC, back = 0xCC;
  const Surface* mask = nullptr;
  int maskX = 0, maskY = 0;
  // Source pixels of this colour leave the destination pixel as it is.
  std::optional<uint32_t> key;  // transparent colour of the source
};

// Runs the job on the destination surface within its clip; true also when there is nothing to
// draw, false when a needed source or the target cannot be had.
bool RunBlit(const BlitJob& job) {
  DCObj* dc = job.dst;
  if (job.dx.count <= 0 || job.dy.count <= 0) return true;
  bool needSrc = UsesSource(job.fore) || UsesSource(job.back) || job.key.has_value();
  bool needPat = UsesPattern(job.fore) || UsesPattern(job.back);
  // A colour key needs the source too, whatever the codes.
  if (needSrc && (!job.src || (!job.src->surf && !job.src->dib.first))) return false;
  if (needSrc && (job.sx.count <= 0 || job.sy.count <= 0)) return true;
  DrawTarget t(dc);
  if (!t.ok()) return false;
  // Monochrome conversion applies only to device-dependent monochrome destinations.
  bool dstMono = dc->IsMono() && !dc->TargetBitmap()->isDib;
  const BrushObj* brush = dc->st.brush.get();
  uint32_t textPx = PixelFromColor(dc->st.textColor), bkPx = PixelFromColor(dc->st.bkColor);

  // A source on the destination surface is read from a snapshot.
  Surface snapshot;
  PixelRows src;
  const PixelRows* ss = &src;
  if (needSrc) {
    // Without the copy, overlapping copies would read pixels already overwritten.
    if (job.src->surf == t.surf) {
      snapshot = *t.surf;
      src = PixelRows(snapshot);
    } else {
      src = job.src->surf ? PixelRows(*job.src->surf) : job.src->dib;
    }
  }
  bool stretch = needSrc && (job.sx.count != job.dx.count || job.sy.count != job.dy.count);
  int sxs = needSrc ? job.sx.count : 0, sys = needSrc ? job.sy.count : 0;

  // Only the start is mapped through SX and SY; the counts are used as surface pixels.
  RECT area{dc->SX(job.dx.start), dc->SY(job.dy.start), dc->SX(job.dx.start) + job.dx.count,
            dc->SY(job.dy.start) + job.dy.count};
  int ox = area.left, oy = area.top;
  // Plain copies between colour surfaces go row by row.
  if (job.fore == 0xCC && job.back == 0xCC && !job.key && !stretch && !job.sx.flip && !job.dx.flip &&
      !job.sy.flip && !job.dy.flip && !dstMono && !job.src->monoDDB) {
    // Adding sx0 and sy0 turns a destination surface pixel into its source pixel.
    int sx0 = job.sx.start + job.src->offX - ox, sy0 = job.sy.start + job.src->offY - oy;
    // Destination pixels whose source lies inside the source surface.
    RECT srcArea{std::max<LONG>(area.left, -sx0), std::max<LONG>(area.top, -sy0),
                 std::min<LONG>(area.right, ss->width - sx0), std::min<LONG>(area.bottom, ss->height - sy0)};
    if (srcArea.left >= srcArea.right || srcArea.top >= srcArea.bottom) return true;
    t.clip.ForEachIn(srcArea, [&](const RECT& r) {
      for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* from = ss->Row(y + sy0) + (r.left + sx0);
        uint32_t* to = t.surf->Row(y) + r.left;
        for (int x = 0; x < r.right - r.left; ++x) to[x] = from[x] & 0xFFFFFF;
      }
    });
    return true;
  }
  t.clip.ForEachIn(area, [&](const RECT& r) {
    for (int y = r.top; y < r.bottom; ++y) {
      int iy = y - oy;  // 0 .. dy.count-1, top to bottom of the destination
      int jy = 0, srcY = 0;
      if (needSrc) {
        // Nearest-neighbour scaling: 4 destination rows from 2 source rows read source rows 0, 0,
        // 1, 1.
        jy = stretch ? int(int64_t(iy) * sys / job.dy.count) : iy;
        // Mirroring on only one side reverses the order of reading.
        if (job.sy.flip != job.dy.flip) jy = sys - 1 - jy;
        srcY = job.sy.start + jy + job.src->offY;
        // Rows and pixels whose source lies outside it leave the destination untouched.
        if (srcY < 0 || srcY >= ss->height) continue;
      }
      uint32_t* row = t.surf->Row(y);
      const uint32_t* srow = needSrc ? ss->Row(srcY) : nullptr;
      const uint32_t* mrow = nullptr;
      if (job.mask) {
        int my = job.maskY + iy;
        // The mask is indexed by the offset into the destination, neither mirrored nor scaled.
        if (my >= 0 && my < job.mask->height) mrow = job.mask->Row(my);
      }
      for (int x = r.left; x < r.right; ++x) {
        int ix = x - ox;
        uint32_t s = 0;
        if (needSrc) {
          int jx = stretch ? int(int64_t(ix) * sxs / job.dx.count) : ix;
          if (job.sx.flip != job.dx.flip) jx = sxs - 1 - jx;
          int srcX = job.sx.start + jx + job.src->offX;
          if (srcX < 0 || srcX >= ss->width) continue;
          s = srow[srcX] & 0xFFFFFF;
          if (job.key && s == *job.key) continue;
          if (dstMono) {
            // Colour to monochrome: the source's background colour becomes white, every other
            // colour black.
            if (!job.src->monoDDB) s = s == job.src->bkPixel ? 0xFFFFFF : 0;
          } else if (job.src->monoDDB) {
            // Monochrome to colour: white takes the destination's background colour, black its
            // text colour.
            s = s ? bkPx : textPx;
          }
        }
        uint32_t p = 0;
        if (needPat && brush) {
          // Where BrushPixel yields nothing, the pattern takes the destination pixel.
          if (!BrushPixel(dc, brush, x, y, &p)) p = row[x] & 0xFFFFFF;
          if (dstMono) p = MonoPixel(p);
        }
        uint8_t code = job.fore;
        if (job.mask) {
          int mx = job.maskX + ix;
          bool bit = mrow && mx >= 0 && mx < job.mask->width && (mrow[mx] & 0xFFFFFF) != 0;
          // A clear mask pixel, or one outside the mask, selects the back code.
          if (!bit) code = job.back;
        }
        uint32_t d = row[x] & 0xFFFFFF;
        uint32_t v;
        // Common codes are computed directly, each giving what Rop3Generic would.
        switch (code) {
          case 0xCC: v = s; break;
          case 0xF0: v = p; break;
          case 0x88: v = s & d; break;
          case 0xEE: v = s | d; break;
          case 0x66: v = s ^ d; break;
          case 0xC0: v = p & s; break;
          case 0xAA: v = d; break;
          case 0x00: v = 0; break;
          case 0xFF: v = 0xFFFFFF; break;
          default: v = Rop3Generic(code, p, s, d); break;
        }
        row[x] = v;
      }
    }
  });
  return true;
}

// Resolves a source DC into its surface and offsets; holder keeps that DrawTarget alive until the
// caller's blit ends.
bool MakeSource(HDC h, BlitSource* out, std::optional<DrawTarget>* holder) {
  DCObj* s = DCFrom(h);
  if (!s) return false;
  holder->emplace(s, false);
  if (!(*holder)->ok()) return false;
  out->surf = (*holder)->surf;
  // Logical-to-surface offset: the DC's origin plus its viewport origin minus its window origin.
  out->offX = s->origin.x + s->st.viewportOrg.x - s->st.windowOrg.x;
  out->offY = s->origin.y + s->st.viewportOrg.y - s->st.windowOrg.y;
  out->monoDDB = s->IsMono() && !s->TargetBitmap()->isDib;
  out->bkPixel = PixelFromColor(s->st.bkColor);
  return true;
}

// The ROP3 code sits in bits 16..23: SRCCOPY, 0x00CC0020, gives 0xCC.
uint8_t Code(DWORD rop) { return uint8_t((rop >> 16) & 0xFF); }

}  // namespace

// Blits from a surface the caller owns, with one code everywhere and no mask or key.
bool BlitFromSurface(DCObj* dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, int sw, int sh,
                     DWORD rop) {
  BlitSource bs;
  bs.surf = &src;
  BlitJob job;
  job.dst = dst;
  job.dx = MakeAxis(x, w);
  job.dy = MakeAxis(y, h);
  job.src = &bs;
  job.sx = MakeAxis(sx, sw);
  job.sy = MakeAxis(sy, sh);
  job.fore = job.back = Code(rop);
  return RunBlit(job);
}

}  // namespace gdi

using namespace gdi;

BOOL PatBlt(HDC h, int x, int y, int w, int hgt, DWORD rop) {
  DCObj* dc = DCFrom(h);
  if (!dc) return FALSE;
  uint8_t code = Code(rop);
  // Codes that read a source are refused, since there is none here.
  if (UsesSource(code)) return FALSE;
  BlitJob job;
  job.dst = dc;
  job.dx = MakeAxis(x, w);
  job.dy = MakeAxis(y, hgt);
  // A negative extent here only means the other direction.
  job.dx.flip = job.dy.flip = false;
  // x 10 with width -4 fills 6..9, one pixel left of the mirrored range MakeAxis gives.
  if (w < 0) job.dx.start = x + w;
  if (hgt < 0) job.dy.start = y + hgt;
  job.fore = job.back = code;
  return RunBlit(job);
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  DCObj* dc = DCFrom(dst);
  if (!dc) return FALSE;
  uint8_t code = Code(rop);
  BlitSource bs;
  std::optional<DrawTarget> holder;
  // The source is resolved only when the code reads it; otherwise the empty source is never
  // touched.
  if (UsesSource(code) && !MakeSource(src, &bs, &holder)) return FALSE;
  BlitJob job;
  job.dst = dc;
  job.dx = MakeAxis(x, w);
  job.dy = MakeAxis(y, h);
  job.src = &bs;
  job.sx = MakeAxis(sx, sw);
  job.sy = MakeAxis(sy, sh);
  job.fore = job.back = code;
  return RunBlit(job);
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  // Equal extents mean no stretch, so a plain copy takes RunBlit's row-by-row path.
  return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

BOOL MaskBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, HBITMAP mask, int mx, int my,
             DWORD rop4) {
  DCObj* dc = DCFrom(dst);
  if (!dc) return FALSE;
  BlitJob job;
  job.fore = Code(rop4);
  // The top byte of rop4 is the code for pixels where the mask is clear.
  job.back = uint8_t((rop4 >> 24) & 0xFF);
  BitmapObj* m = nullptr;
  if (mask) {
    m = BitmapFrom(mask);
    // The mask must be monochrome; a DIB mask's store is read into its surface first.
    if (!m || !m->IsMono()) return FALSE;
    if (m->isDib && !m->bitsAreSurface) SyncBitsToSurface(m);
    job.mask = &m->surf;
    job.maskX = mx;
    job.maskY = my;
  } else {
    // Without a mask the fore code applies everywhere.
    job.back = job.fore;
  }
  BlitSource bs;
  std::optional<DrawTarget> holder;
  if ((UsesSource(job.fore) || UsesSource(job.back)) && !MakeSource(src, &bs, &holder)) return FALSE;
  job.dst = dc;
  job.dx = MakeAxis(x, w);
  job.dy = MakeAxis(y, h);
  job.src = &bs;
  // The source extents are the destination's.
  job.sx = MakeAxis(sx, w);
  job.sy = MakeAxis(sy, h);
  return RunBlit(job);
}

BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, UINT key) {
  DCObj* dc = DCFrom(dst);
  // Negative extents are refused, so nothing is mirrored here.
  if (!dc || w < 0 || h < 0 || sw < 0 || sh < 0) return FALSE;
  BlitSource bs;
  std::optional<DrawTarget> holder;
  if (!MakeSource(src, &bs, &holder)) return FALSE;
  BlitJob job;
  job.dst = dc;
  job.dx = MakeAxis(x, w);
  job.dy = MakeAxis(y, h);
  job.src = &bs;
  job.sx = MakeAxis(sx, sw);
  job.sy = MakeAxis(sy, sh);
  job.fore = job.back = 0xCC;
  // The key is compared with source pixels after PixelFromColor, with its top byte cleared.
  job.key = PixelFromColor(key & 0xFFFFFF);
  return RunBlit(job);
}

BOOL GdiTransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, UINT key) {
  return TransparentBlt(dst, x, y, w, h, src, sx, sy, sw, sh, key);
}

// Unpacks the whole DIB, then blits it; returns the magnitude of sh.
int StretchDIBits(HDC h, int x, int y, int w, int hgt, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* bmi, UINT usage, DWORD rop) {
  DCObj* dc = DCFrom(h);
  Surface img;
  if (!dc || !DibToSurface(bmi, bits, usage, &img)) return 0;
  // Source coordinates of DIB calls count rows from the bottom for bottom-up DIBs.
  int top = bmi->bmiHeader.biHeight > 0 ? img.height - sy - (sh < 0 ? -sh : sh) : sy;
  if (!BlitFromSurface(dc, x, y, w, hgt, img, sx, top, sw, sh, rop)) return 0;
  return sh < 0 ? -sh : sh;
}

int SetDIBitsToDevice(HDC h, int x, int y, DWORD w, DWORD hgt, int sx, int sy, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* bmi, UINT usage) {
  DCObj* dc = DCFrom(h);
  DibFormat f;
  if (!dc || !bits || !ParseDibInfo(bmi, usage, &f)) return 0;
  if (start >= UINT(f.height)) return 0;
  // The same flip, using hgt as the height of the range.
  int top = bmi->bmiHeader.biHeight > 0 ? f.height - sy - int(hgt) : sy;
  if (f.bpp == 32) {
    // 32-bit pixels are already the surfaces' own: the rows are copied
    // from where they lie, with no unpacked copy of the picture first.
    BlitSource bs;
    const auto* p = static_cast<const uint32_t*>(bits);
    bs.dib.width = f.width;
    bs.dib.height = f.height;
    // Bottom-up rows start at the last row in memory and step backwards.
    bs.dib.step = f.topDown ? f.width : -ptrdiff_t(f.width);
    bs.dib.first = f.topDown ? p : p + size_t(f.height - 1) * size_t(f.width);
    BlitJob job;
    job.dst = dc;
    job.dx = MakeAxis(x, int(w));
    job.dy = MakeAxis(y, int(hgt));
    job.src = &bs;
    job.sx = MakeAxis(sx, int(w));
    job.sy = MakeAxis(top, int(hgt));
    // The job keeps its default 0xCC codes, a plain copy.
    if (!RunBlit(job)) return 0;
    // Returns the caller's line count as given.
    return int(lines);
  }
  Surface img;
  // Other depths are unpacked into a whole surface first.
  if (!DibToSurface(bmi, bits, usage, &img)) return 0;
  if (!BlitFromSurface(dc, x, y, int(w), int(hgt), img, sx, top, int(w), int(hgt), SRCCOPY)) return 0;
  return int(lines);
}
