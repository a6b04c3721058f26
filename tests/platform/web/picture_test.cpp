/*
 * Checks the web layer's base64 and PNG decoders. PNG input is made with libpng's simplified write
 * interface, so the expected pixels are known exactly.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "platform/web/picture.h"

namespace {

struct Base64Case {
  const char* text;
  std::string bytes;
};

TEST(Base64Test, DecodesWithAndWithoutPadding) {
  const Base64Case cases[] = {
      {"", ""},
      {"TQ==", "M"},
      {"TWE=", "Ma"},
      {"TWFu", "Man"},
      {"TWFu\nTWFu", "ManMan"},
      {"AP8A", std::string("\x00\xff\x00", 3)},
  };
  // Padding, a line break inside the text, and zero bytes in the result are all handled.
  for (const auto& c : cases) EXPECT_EQ(web::DecodeBase64(c.text), c.bytes) << c.text;
}

// The first write_to_memory call, given a null buffer, only reports the size needed. The second
// call fills the buffer. A row stride of 0 means packed rows.
std::string EncodePng(int w, int h, const std::vector<uint8_t>& rgba) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
  out.resize(size);
  return out;
}

// Pixels come back as 0xRRGGBB with alpha blended over white, so the fully transparent pixel reads
// as white.
TEST(DecodePngTest, GivesRgbPixelsRowsTopDown) {
  // 2 x 2: red, green / blue, transparent black (drawn over white).
  std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 0};
  gdi::Surface s;
  ASSERT_TRUE(web::DecodePng(EncodePng(2, 2, rgba), s));
  ASSERT_EQ(s.width, 2);
  ASSERT_EQ(s.height, 2);
  EXPECT_EQ(s.Row(0)[0], 0xFF0000u);
  EXPECT_EQ(s.Row(0)[1], 0x00FF00u);
  EXPECT_EQ(s.Row(1)[0], 0x0000FFu);
  EXPECT_EQ(s.Row(1)[1], 0xFFFFFFu);
}

// Empty data, a PNG signature followed by junk, and the first half of a valid file are all
// rejected with false.
TEST(DecodePngTest, RejectsDataThatIsNoPicture) {
  gdi::Surface s;
  EXPECT_FALSE(web::DecodePng("", s));
  EXPECT_FALSE(web::DecodePng("\x89PNG\r\n\x1a\n garbage", s));
  std::string png = EncodePng(1, 1, {1, 2, 3, 255});
  EXPECT_FALSE(web::DecodePng(png.substr(0, png.size() / 2), s));
}

}  // namespace
