// A pixel buffer that device contexts draw into: memory bitmaps, the backing
// store of a top-level window and the composed screen are all surfaces.
// Pixels are 32-bit 0x00RRGGBB (the layout of a 32-bit DIB), rows top-down.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/windef.h"

namespace gdi {

struct Surface {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // width * height, row-major, top row first

  Surface() = default;
  Surface(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
  uint32_t* Row(int y) { return pixels.data() + size_t(y) * size_t(width); }
  const uint32_t* Row(int y) const { return pixels.data() + size_t(y) * size_t(width); }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  void Resize(int w, int h, uint32_t fill = 0) {
    width = w; height = h;
    pixels.assign(size_t(w) * size_t(h), fill);
  }
};

// 0x00RRGGBB pixel <-> COLORREF (0x00BBGGRR).
constexpr uint32_t PixelFromColor(COLORREF c) {
  return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
constexpr COLORREF ColorFromPixel(uint32_t p) {
  return RGB(BYTE((p >> 16) & 0xFF), BYTE((p >> 8) & 0xFF), BYTE(p & 0xFF));
}

}  // namespace gdi
