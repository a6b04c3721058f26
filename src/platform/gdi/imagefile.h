// Image files: BMP read and written here, JPEG through libjpeg, PNG through
// libpng. Decoded pixels are 0x00RRGGBB, top row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/surface.h"

namespace gdi {

struct Image {
  Surface pixels;
  int bitsPerPixel = 32;           // as the file stored them (1, 4, 8, 16, 24, 32)
  std::vector<uint32_t> palette;   // the file's colour table (up to 8 bits)
};

// Reads the BMP that starts at data (file header included). On success
// *consumed is the number of bytes that image occupies, so that a stream holding
// more data after it can continue right behind it. Truncated, inconsistent or
// absurd files (sizes, bit counts, colour tables, compressed data running
// past its end) are rejected.
bool ReadBmp(const uint8_t* data, size_t size, Image* out, size_t* consumed);
// Writes a BMP file (bottom-up, 40-byte header) at 1, 4, 8, 16 (5-5-5), 24 or
// 32 bits. Up to 8 bits the palette is used (nearest colour), or a default one.
std::vector<uint8_t> WriteBmp(const Surface& pixels, int bitsPerPixel, const std::vector<uint32_t>* palette = nullptr);

bool ReadJpeg(const uint8_t* data, size_t size, Surface* out);
// quality 1..100.
std::vector<uint8_t> WriteJpeg(const Surface& pixels, int quality = 90);

bool ReadPng(const uint8_t* data, size_t size, Surface* out);
std::vector<uint8_t> WritePng(const Surface& pixels);
bool SavePngFile(const Surface& pixels, const std::string& path);

// A DIB section holding the image in its own format (colour table included).
HBITMAP CreateBitmapFromImage(const Image& image);
// The bitmap's pixels at the bitmap's own depth (palette for DIB sections up to 8 bits).
bool ImageFromBitmap(HBITMAP bitmap, Image* out);

}  // namespace gdi
