// BMP files.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gdi/gdiobj.h"
#include "platform/gdi/imagefile.h"

namespace gdi {

namespace {

// Files larger than this many pixels are refused.
constexpr int64_t kMaxFilePixels = int64_t(1) << 26;
// A run-length picture may leave this many pixels to its background whatever
// its size; beyond it the runs must be able to cover the picture.
constexpr int64_t kMaxRlePixelsWithoutData = int64_t(1) << 20;

// Reads a 16-bit little-endian value, the byte order used by every BMP field; callers must check
// that the bytes lie inside the buffer first.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
// Reinterprets the unsigned read as signed, so a stored height of 0xFFFFFF9C comes back as -100,
// which ReadBmp takes as a top-down picture.
int32_t I32(const uint8_t* p) { return int32_t(U32(p)); }

// Appends values low byte first, matching the byte order the readers above expect.
void Put16(std::vector<uint8_t>& v, uint16_t x) { v.push_back(uint8_t(x)); v.push_back(uint8_t(x >> 8)); }
void Put32(std::vector<uint8_t>& v, uint32_t x) { for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i))); }

// Turns one bit-field mask into a channel extractor. The shift is the position of the lowest set
// bit and bits is the field width: for mask 0x7C00, shift is 10 and bits is 5.
struct Channel {
  uint32_t mask = 0;
  int shift = 0, bits = 0;
  explicit Channel(uint32_t m = 0) : mask(m) {
    if (m) {
      shift = std::countr_zero(m);
      bits = std::popcount(m);
    }
  }
  // Scales a field to 0..255. Fields of 8 bits or more keep their top 8 bits. Narrower ones are
  // scaled with rounding: with 5 bits, max is 31, so 31 gives 255 and 16 gives (4080 + 15) / 31 =
  // 132.
  uint32_t Get(uint32_t v) const {
    // A zero mask means the channel is absent, and it reads as 0.
    if (!mask) return 0;
    uint32_t x = (v & mask) >> shift;
    if (bits >= 8) return x >> (bits - 8);
    uint32_t max = (1u << bits) - 1;
    return (x * 255 + max / 2) / max;
  }
};

// Bit-field masks must be contiguous runs that do not overlap.
bool GoodMask(uint32_t m, int bpp) {
  if (!m) return true;
  // A 16-bit pixel has no bits above bit 15, so a mask reaching past them is refused.
  if (bpp == 16 && (m >> 16)) return false;
  // Once the trailing zeros are shifted out, a contiguous run is 2^k-1, and adding 1 clears every
  // bit. For 0x7C00 this gives 0x1F & 0x20 = 0 and passes. For 0x5 it gives 0x5 & 0x6 = 4 and
  // fails.
  uint32_t shifted = m >> std::countr_zero(m);
  return (shifted & (shifted + 1)) == 0;
}

// Expands a BI_RLE8 or BI_RLE4 stream into one palette index per pixel, with row 0 at the bottom.
// It returns false when the stream ends before an end-of-bitmap escape, or when a run's data would
// read past n. It returns true on that escape or once y passes the last row.
bool DecodeRle(const uint8_t* p, size_t n, int width, int height, bool rle4, std::vector<uint8_t>* idx) {
  // Zero-filling means pixels skipped by a delta or by an early end of line keep index 0.
  idx->assign(size_t(width) * size_t(height), 0);
  int x = 0, y = 0;  // y counts from the bottom row
  size_t i = 0;
  // Pixels past the right edge or the top are dropped, but x still advances, so an overlong run is
  // clipped instead of wrapping onto the next row.
  auto put = [&](uint8_t v) {
    if (x < width && y < height) (*idx)[size_t(y) * size_t(width) + size_t(x)] = v;
    ++x;
  };
  while (true) {
    if (i + 2 > n) return false;
    uint8_t count = p[i], value = p[i + 1];
    i += 2;
    if (count) {
      // An encoded run repeats its value. In RLE4 it alternates the high and low nibble: count 5
      // with value 0x12 gives 1,2,1,2,1.
      for (int k = 0; k < count; ++k) put(rle4 ? uint8_t((k & 1) ? (value & 0xF) : (value >> 4)) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // delta
      if (i + 2 > n) return false;
      // Delta offsets are unsigned bytes, so a delta can only move right and up.
      x += p[i];
      y += p[i + 1];
      i += 2;
    } else {  // absolute run
      // An absolute run of value pixels is stored literally and padded to an even byte count. In
      // RLE4, 5 pixels take 3 bytes, padded to 4.
      size_t bytes = rle4 ? (size_t(value) + 1) / 2 : value;
      size_t padded = (bytes + 1) & ~size_t(1);
      if (i + padded > n) return false;
      for (int k = 0; k < value; ++k)
        put(rle4 ? uint8_t((k & 1) ? (p[i + size_t(k / 2)] & 0xF) : (p[i + size_t(k / 2)] >> 4)) : p[i + size_t(k)]);
      i += padded;
    }
    // This is tested after every command, so a stream with no end-of-bitmap escape is still
    // accepted once it has filled the top row.
    if (y >= height) return true;  // ran off the top: the rest is ignored
  }
}

}  // namespace

bool ReadBmp(const uint8_t* data, size_t size, Image* out, size_t* consumed) {
  // The smallest valid input is a 14-byte file header plus the 12-byte core info header.
  if (!data || size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return false;
  uint32_t fileSize = U32(data + 2);
  uint32_t offBits = U32(data + 10);
  const uint8_t* h = data + 14;
  uint32_t hs = U32(h);
  // Size 12 is the core header, which has 16-bit size fields and 3-byte palette entries. The other
  // sizes share the 40-byte layout at the start.
  if (hs != 12 && hs != 40 && hs != 52 && hs != 56 && hs != 108 && hs != 124) return false;
  if (14 + size_t(hs) > size) return false;
  int64_t width, height;
  int planes, bpp;
  uint32_t compression = BI_RGB, clrUsed = 0, sizeImage = 0;
  bool topDown = false;
  size_t palEntry = 4;
  if (hs == 12) {
    width = U16(h + 4);
    height = U16(h + 6);
    planes = U16(h + 8);
    bpp = U16(h + 10);
    palEntry = 3;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) return false;
  } else {
    width = I32(h + 4);
    height = I32(h + 8);
    planes = U16(h + 12);
    bpp = U16(h + 14);
    compression = U32(h + 16);
    sizeImage = U32(h + 20);
    clrUsed = U32(h + 32);
    if (height < 0) {
      topDown = true;
      height = -height;
    }
  }
  if (planes != 1) return false;
  // The bounds are checked in int64_t, so the width-times-height product cannot overflow before it
  // is compared with kMaxFilePixels.
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || width * height > kMaxFilePixels) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  size_t pos = 14 + size_t(hs);
  uint32_t masks[3] = {0, 0, 0};
  switch (compression) {
    case BI_RGB:
      // Uncompressed 16- and 32-bit pixels get the default 5-5-5 and 8-8-8 masks, so they go
      // through the same Channel path as bit-field files.
      if (bpp == 16) { masks[0] = 0x7C00; masks[1] = 0x3E0; masks[2] = 0x1F; }
      if (bpp == 32) { masks[0] = 0xFF0000; masks[1] = 0xFF00; masks[2] = 0xFF; }
      break;
    case BI_RLE8:
      // Run-length data is decoded bottom-up only, so a negative height is refused for it.
      if (bpp != 8 || topDown) return false;
      break;
    case BI_RLE4:
      if (bpp != 4 || topDown) return false;
      break;
    case BI_BITFIELDS: {
      if (bpp != 16 && bpp != 32) return false;
      // Headers of 52 bytes or more hold the masks at offset 40. A 40-byte header is followed by
      // them, and pos then skips those 12 bytes, so the palette search starts after them.
      const uint8_t* m = hs >= 52 ? h + 40 : data + pos;
      if (hs == 40) {
        if (pos + 12 > size) return false;
        pos += 12;
      }
      for (int i = 0; i < 3; ++i) {
        masks[i] = U32(m + 4 * i);
        if (!GoodMask(masks[i], bpp)) return false;
      }
      // Overlapping masks are refused, since one bit would then feed two channels.
      if ((masks[0] & masks[1]) || (masks[0] & masks[2]) || (masks[1] & masks[2])) return false;
      break;
    }
    default:
      return false;
  }
  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    // For example, an 8-bit file with clrUsed 0 and offBits 64 bytes past pos has 4-byte entries,
    // so it gets 16 entries instead of 256.
    uint32_t n = clrUsed ? clrUsed : (1u << bpp);
    if (n > (1u << bpp)) return false;
    // Without a count, a table shorter than the full one ends where the pixels begin.
    if (!clrUsed && offBits > pos && offBits - pos < size_t(n) * palEntry) n = uint32_t((offBits - pos) / palEntry);
    if (pos + size_t(n) * palEntry > size) return false;
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* q = data + pos + size_t(i) * palEntry;
      // Palette entries are stored blue, green, red; they are packed here as 0xRRGGBB.
      palette.push_back((uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0]);
    }
    pos += size_t(n) * palEntry;
  } else if (clrUsed > 256) {
    return false;
  }
  if (offBits == 0) offBits = uint32_t(pos);  // some writers leave it out
  // Pixel data may not start inside the headers or past the end of the buffer. This also makes the
  // later size - offBits subtraction non-negative.
  if (offBits < 14 + hs || offBits > size) return false;
  int w = int(width), ht = int(height);
  size_t stride = size_t(DibStride(w, bpp));
  size_t imageBytes;
  if (compression == BI_RLE8 || compression == BI_RLE4) {
    // The length of a run-length stream is known only from sizeImage, so a zero value is refused.
    if (sizeImage == 0) return false;
    imageBytes = sizeImage;
    // Each two bytes of runs paint at most 255 pixels: a few bytes declaring
    // a huge picture are refused before anything that size is made.
    if (width * height > std::max<int64_t>(kMaxRlePixelsWithoutData, int64_t(std::min<size_t>(imageBytes, size - offBits)) * 255))
      return false;
  } else {
    imageBytes = stride * size_t(ht);
  }
  if (imageBytes > size - offBits) return false;
  const uint8_t* pix = data + offBits;
  Image img;
  img.bitsPerPixel = bpp;
  img.palette = palette;
  img.pixels.Resize(w, ht);
  if (compression == BI_RLE8 || compression == BI_RLE4) {
    std::vector<uint8_t> idx;
    if (!DecodeRle(pix, imageBytes, w, ht, compression == BI_RLE4, &idx)) return false;
    for (int y = 0; y < ht; ++y) {
      // Decoded index rows count from the bottom, so row y lands in image row ht-1-y. An index
      // past the palette paints 0.
      uint32_t* row = img.pixels.Row(ht - 1 - y);
      for (int x = 0; x < w; ++x) {
        uint8_t v = idx[size_t(y) * size_t(w) + size_t(x)];
        row[x] = v < palette.size() ? palette[v] : 0;
      }
    }
  } else if (bpp <= 8 || bpp == 24) {
    for (int y = 0; y < ht; ++y) {
      int row = topDown ? y : ht - 1 - y;
      UnpackRow(pix + size_t(y) * stride, w, bpp, palette, img.pixels.Row(row));
    }
  } else {
    Channel r(masks[0]), g(masks[1]), b(masks[2]);
    for (int y = 0; y < ht; ++y) {
      const uint8_t* src = pix + size_t(y) * stride;
      uint32_t* row = img.pixels.Row(topDown ? y : ht - 1 - y);
      for (int x = 0; x < w; ++x) {
        // Each channel is scaled to 8 bits and packed as 0xRRGGBB.
        uint32_t v = bpp == 16 ? U16(src + 2 * x) : U32(src + 4 * x);
        row[x] = (r.Get(v) << 16) | (g.Get(v) << 8) | b.Get(v);
      }
    }
  }
  size_t needed = size_t(offBits) + imageBytes;
  // The declared file size is reported only when it covers the pixel data and fits in the buffer.
  // Otherwise the end of the pixel data is reported.
  size_t used = (fileSize >= needed && fileSize <= size) ? fileSize : needed;
  if (consumed) *consumed = used;
  // The image is stored only on success, and out may be null when only validation and the consumed
  // size are wanted.
  if (out) *out = std::move(img);
  return true;
}

// Writes an uncompressed bottom-up file with a 40-byte info header. An empty surface or an
// unsupported depth gives an empty vector.
std::vector<uint8_t> WriteBmp(const Surface& s, int bpp, const std::vector<uint32_t>* palette) {
  std::vector<uint8_t> v;
  if (s.width <= 0 || s.height <= 0) return v;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return v;
  std::vector<uint32_t> pal;
  if (bpp <= 8) {
    // A missing or empty palette falls back to DefaultPalette, and a longer one is cut to 2^bpp
    // entries.
    pal = palette && !palette->empty() ? *palette : DefaultPalette(bpp);
    if (pal.size() > (size_t(1) << bpp)) pal.resize(size_t(1) << bpp);
  }
  size_t stride = size_t(DibStride(s.width, bpp));
  // For 8 bits with 256 entries, pixels start at 14 + 40 + 1024 = 1078.
  uint32_t off = uint32_t(14 + 40 + pal.size() * 4);
  uint32_t imageBytes = uint32_t(stride * size_t(s.height));
  v.reserve(off + imageBytes);
  v.push_back('B');
  v.push_back('M');
  Put32(v, off + imageBytes);
  Put32(v, 0);
  Put32(v, off);
  Put32(v, 40);
  Put32(v, uint32_t(s.width));
  Put32(v, uint32_t(s.height));
  Put16(v, 1);
  Put16(v, uint16_t(bpp));
  Put32(v, BI_RGB);
  Put32(v, imageBytes);
  Put32(v, 3780);  // 96 dpi
  Put32(v, 3780);
  // The colours-used field equals the entry count written. The important-colours field that
  // follows is 0.
  Put32(v, uint32_t(pal.size()));
  Put32(v, 0);
  // Masking to 24 bits and writing little-endian gives the blue, green, red, zero order of a
  // palette entry.
  for (uint32_t c : pal) Put32(v, c & 0xFFFFFF);
  size_t start = v.size();
  v.resize(start + imageBytes, 0);
  // The height is written positive, so the first stored row is the surface's bottom row.
  for (int y = 0; y < s.height; ++y)
    PackRow(s.Row(s.height - 1 - y), s.width, bpp, pal, v.data() + start + size_t(y) * stride);
  return v;
}

HBITMAP CreateBitmapFromImage(const Image& img) {
  const Surface& s = img.pixels;
  int bpp = img.bitsPerPixel;
  // An unknown depth is treated as 32 bits.
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) bpp = 32;
  // The buffer has room for a full 256-entry colour table after the header.
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
  auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
  bmi->bmiHeader = BITMAPINFOHEADER();
  bmi->bmiHeader.biWidth = s.width;
  // A negative height asks for a top-down DIB, so its rows run in the same order as the surface's.
  bmi->bmiHeader.biHeight = -s.height;
  bmi->bmiHeader.biBitCount = WORD(bpp);
  std::vector<uint32_t> pal;
  if (bpp <= 8) {
    pal = img.palette.empty() ? DefaultPalette(bpp) : img.palette;
    if (pal.size() > (size_t(1) << bpp)) pal.resize(size_t(1) << bpp);
    bmi->bmiHeader.biClrUsed = DWORD(pal.size());
    for (size_t i = 0; i < pal.size(); ++i) {
      bmi->bmiColors[i].rgbRed = BYTE(pal[i] >> 16);
      bmi->bmiColors[i].rgbGreen = BYTE(pal[i] >> 8);
      bmi->bmiColors[i].rgbBlue = BYTE(pal[i]);
    }
  }
  // No bits pointer is taken: the bitmap's owner reaches the bits through
  // GetObject, which keeps them up to date.
  HBITMAP h = CreateDIBSection(nullptr, bmi, DIB_RGB_COLORS, nullptr, nullptr, 0);
  BitmapObj* bm = BitmapFrom(h);
  if (!bm) return nullptr;
  // When the bits are separate, they are updated from the copied pixels and then read back, so the
  // surface shows only the colours the bitmap's depth can hold.
  bm->surf.pixels = s.pixels;
  if (!bm->bitsAreSurface) {
    SyncSurfaceToBits(bm);
    SyncBitsToSurface(bm);
  }
  return h;
}

bool ImageFromBitmap(HBITMAP bitmap, Image* out) {
  BitmapObj* bm = BitmapFrom(bitmap);
  if (!bm || !out) return false;
  // DIB bits may be newer than the surface, so they are read into it before copying.
  if (bm->isDib && !bm->bitsAreSurface) SyncBitsToSurface(bm);
  out->pixels = bm->surf;
  // The top byte is cleared, so the image holds only 0xRRGGBB.
  for (uint32_t& p : out->pixels.pixels) p &= 0xFFFFFF;
  out->bitsPerPixel = bm->bitsPixel;
  // DIBs give their own palette, non-DIB monochrome bitmaps give the 1-bit default, and other
  // bitmaps give none.
  out->palette = bm->isDib ? bm->palette : (bm->IsMono() ? DefaultPalette(1) : std::vector<uint32_t>{});
  return true;
}

}  // namespace gdi
