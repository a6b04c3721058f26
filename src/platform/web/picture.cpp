/*
 * Decodes base64 text into bytes, and PNG bytes into 0x00RRGGBB surface pixels. DecodePng reads
 * through libpng's simplified API as BGRA and blends each pixel over white by its alpha.
 */
#include "platform/web/picture.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace web {

std::string DecodeBase64(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  // Every four characters carry three bytes.
  out.reserve(text.size() / 4 * 3);
  unsigned acc = 0;
  int bits = 0;
  for (char c : text) {
    // Padding ends the data.
    if (c == '=') break;
    int v = value(c);
    if (v < 0) continue;
    // Only the low bits of acc are ever read. Example: 'T' (19) then 'W' (22) give acc 1238 and 12
    // bits; 1238 >> 4 is 77, the byte 'M', with 4 bits left over.
    acc = (acc << 6) | unsigned(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(char((acc >> bits) & 0xFF));
    }
  }
  return out;
}

bool DecodePng(std::string_view png, gdi::Surface& out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return false;
  // Set after the header is read, so finish_read converts to BGRA.
  image.format = PNG_FORMAT_BGRA;
  // The bounds cap the buffer at 16384 × 16384 × 4 bytes.
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
    png_image_free(&image);
    return false;
  }
  std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  out.Resize(int(image.width), int(image.height));
  const uint8_t* p = buffer.data();
  for (int y = 0; y < out.height; ++y) {
    uint32_t* row = out.Row(y);
    for (int x = 0; x < out.width; ++x, p += 4) {
      unsigned a = p[3];
      // Composite over white so transparent areas look as a blank page does.
      unsigned b = (p[0] * a + 255 * (255 - a)) / 255;
      unsigned g = (p[1] * a + 255 * (255 - a)) / 255;
      unsigned r = (p[2] * a + 255 * (255 - a)) / 255;
      // Example: a = 128 and a channel of 0 give (0 + 255 × 127) / 255 = 127.
      row[x] = (r << 16) | (g << 8) | b;
    }
  }
  return true;
}

}  // namespace web
