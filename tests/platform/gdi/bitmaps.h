// Test helpers: memory DCs over small DIB sections.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"

namespace gdi_test {

// A 32-bit top-down DIB section selected into its own memory DC.
struct Dib {
  HDC dc = nullptr;
  HBITMAP bm = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* px = nullptr;
  int w = 0, h = 0;
  Dib(int width, int height, std::vector<uint32_t> init = {}) : w(width), h(height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    px = static_cast<uint32_t*>(bits);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bm);
    // Copies at most w * h values from init; extra entries are ignored, and a shorter list leaves
    // the remaining pixels as the section was created.
    for (size_t i = 0; i < init.size() && i < size_t(w * h); ++i) px[i] = init[i];
  }
  // Puts the original bitmap back before deleting the DC and then the section, so the section is
  // no longer selected when it is deleted.
  ~Dib() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
  }
  std::vector<uint32_t> Pixels() const {
    // Masks off the top byte so only 0xRRGGBB remains, letting tests compare against plain colour
    // constants whatever the fourth byte holds.
    std::vector<uint32_t> v(px, px + w * h);
    for (auto& p : v) p &= 0xFFFFFF;
    return v;
  }
};

// A monochrome device-dependent bitmap in its own memory DC, from rows of
// '0'/'1' characters.
struct Mono {
  HDC dc = nullptr;
  HBITMAP bm = nullptr;
  HGDIOBJ old = nullptr;
  int w = 0, h = 0;
  // Width comes from the first row, so rows must be non-empty and every row at least as long as
  // the first.
  explicit Mono(std::vector<std::string> rows) : w(int(rows[0].size())), h(int(rows.size())) {
    // Monochrome device-dependent rows are padded to whole 16-bit words: width 4 gives ((4 + 15) /
    // 16) * 2 = 2 bytes per row.
    int stride = ((w + 15) / 16) * 2;
    std::vector<uint8_t> bits(size_t(stride * h), 0);
    // Bit x of a row sits in byte x / 8, most significant bit first: x = 1 sets 0x40 in byte 0.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (rows[size_t(y)][size_t(x)] == '1') bits[size_t(y * stride + x / 8)] |= uint8_t(0x80 >> (x % 8));
    bm = CreateBitmap(w, h, 1, 1, bits.data());
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bm);
  }
  ~Mono() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
  }
  // Reads the bits back through the DC's surface, where any non-zero pixel counts as '1'; rows are
  // joined by newlines, with none after the last.
  std::string Rows() const {
    std::string out;
    const gdi::Surface* s = gdi::GetDCSurface(dc);
    for (int y = 0; y < h; ++y) {
      if (y) out += '\n';
      for (int x = 0; x < w; ++x) out += s->Row(y)[x] ? '1' : '0';
    }
    return out;
  }
};

}  // namespace gdi_test
