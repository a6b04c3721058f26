/*
 * Tests the image file readers and writers: BMP at every depth, round trips through bitmaps,
 * several BMPs read from one stream by their consumed byte counts, headers and compressions the
 * writer never produces, rejection of truncated or inconsistent BMPs, and JPEG and PNG round trips
 * and truncation. Hand-built files come from Bmp, which lays out little-endian headers and
 * computes the offsets, so each case states only size, depth, palette and pixel bytes. Rejection
 * cases overwrite single fields of one valid file, and that file is read last to show each change
 * alone is what fails.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/imagefile.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian writers, the byte order of every BMP field.
void Put16(Bytes& v, uint16_t x) { v.push_back(uint8_t(x)); v.push_back(uint8_t(x >> 8)); }
void Put32(Bytes& v, uint32_t x) { for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i))); }

// A BMP built byte by byte: file header, a header of the given size, colour
// table entries, optional masks, pixel data. Offsets are filled in.
Bytes Bmp(uint32_t headerSize, int32_t w, int32_t h, uint16_t bpp, uint32_t compression,
          const std::vector<uint32_t>& palette, const Bytes& pixels, const std::vector<uint32_t>& masks = {}) {
  Bytes v = {'B', 'M'};
  // A 12-byte core header has 3-byte colour table entries; the larger headers use 4 bytes ending
  // in a zero.
  size_t entry = headerSize == 12 ? 3 : 4;
  // Pixel offset: 14-byte file header, info header, colour table and, only for a 40-byte header,
  // masks stored after it; a 40-byte header with two entries and no masks gives 14 + 40 + 8 = 62.
  uint32_t off = uint32_t(14 + headerSize + palette.size() * entry + (headerSize == 40 ? masks.size() * 4 : 0));
  Put32(v, uint32_t(off + pixels.size()));
  Put32(v, 0);
  Put32(v, off);
  Put32(v, headerSize);
  if (headerSize == 12) {
    Put16(v, uint16_t(w));
    Put16(v, uint16_t(h));
    Put16(v, 1);
    Put16(v, bpp);
  } else {
    Put32(v, uint32_t(w));
    Put32(v, uint32_t(h));
    Put16(v, 1);
    Put16(v, bpp);
    Put32(v, compression);
    Put32(v, uint32_t(pixels.size()));
    Put32(v, 0);
    Put32(v, 0);
    Put32(v, uint32_t(headerSize == 12 ? 0 : palette.size()));
    Put32(v, 0);
    // For 108- and 124-byte headers, the bytes past the first 40 start with the masks in the order
    // given and the rest stay zero; with a 40-byte header extra is 0 and the masks follow the
    // header.
    size_t extra = headerSize - 40;
    Bytes tail(extra, 0);
    for (size_t i = 0; i < masks.size() && 4 * i + 4 <= extra; ++i)
      for (int b = 0; b < 4; ++b) tail[4 * i + size_t(b)] = uint8_t(masks[i] >> (8 * b));
    v.insert(v.end(), tail.begin(), tail.end());
    if (headerSize == 40)
      for (uint32_t m : masks) Put32(v, m);
  }
  for (uint32_t c : palette) {
    v.push_back(uint8_t(c));
    v.push_back(uint8_t(c >> 8));
    v.push_back(uint8_t(c >> 16));
    // The fourth byte of a 4-byte colour entry is written as zero.
    if (entry == 4) v.push_back(0);
  }
  v.insert(v.end(), pixels.begin(), pixels.end());
  return v;
}

constexpr uint32_t K = 0x000000, W = 0xFFFFFF, R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, M = 0x848484;

TEST(BmpFiles, RoundTripAtEveryDepth) {
  // 5 x 3 pictures in colours each depth holds exactly.
  struct Case {
    int bpp;
    std::vector<uint32_t> palette;
    std::vector<uint32_t> colours;
  } cases[] = {
      {1, {K, W}, {K, W}},
      {4, {K, R, G, B, W, M}, {K, R, G, B, W, M}},
      {8, {}, {K, R, G, B, W}},
      {16, {}, {K, R, G, B, W, M}},
      {24, {}, {K, R, G, B, W, 0x123456}},
      {32, {}, {K, R, G, B, W, 0x654321}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bpp);
    gdi::Surface s(5, 3);
    // Each pixel picks colour (7i + i / 5) mod n, so neighbouring pixels and rows differ: with six
    // colours, i = 6 gives (42 + 1) % 6 = 1.
    for (size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = c.colours[(i * 7 + i / 5) % c.colours.size()];
    // Depths with a palette pass it in; the others pass none and leave any colour table to
    // WriteBmp.
    Bytes file = gdi::WriteBmp(s, c.bpp, c.palette.empty() ? nullptr : &c.palette);
    ASSERT_FALSE(file.empty());
    // Followed by unrelated bytes: the reader takes only its image.
    Bytes stream = file;
    stream.insert(stream.end(), {1, 2, 3});
    gdi::Image img;
    size_t used = 0;
    ASSERT_TRUE(gdi::ReadBmp(stream.data(), stream.size(), &img, &used));
    // used must count only the file's own bytes, not the three appended ones.
    EXPECT_EQ(used, file.size());
    EXPECT_EQ(img.bitsPerPixel, c.bpp);
    EXPECT_EQ(img.pixels.width, 5);
    EXPECT_EQ(img.pixels.height, 3);
    EXPECT_EQ(img.pixels.pixels, s.pixels);
    // Through a bitmap of the same depth and back.
    HBITMAP bm = gdi::CreateBitmapFromImage(img);
    ASSERT_NE(bm, nullptr);
    BITMAP info;
    GetObject(bm, sizeof info, &info);
    // The bitmap made from the image must keep the depth read from the file.
    EXPECT_EQ(info.bmBitsPixel, c.bpp);
    gdi::Image again;
    ASSERT_TRUE(gdi::ImageFromBitmap(bm, &again));
    EXPECT_EQ(again.pixels.pixels, s.pixels);
    DeleteObject(bm);
  }
}

TEST(BmpFiles, TwoImagesInOneStream) {
  gdi::Surface a(2, 2, R), b(3, 1, G);
  Bytes fa = gdi::WriteBmp(a, 24), fb = gdi::WriteBmp(b, 8);
  Bytes stream = fa;
  stream.insert(stream.end(), fb.begin(), fb.end());
  gdi::Image first, second;
  size_t used = 0, used2 = 0;
  ASSERT_TRUE(gdi::ReadBmp(stream.data(), stream.size(), &first, &used));
  // The second read starts where the first stopped, so used must land exactly on the next file;
  // the two counts must add up to the whole stream.
  ASSERT_TRUE(gdi::ReadBmp(stream.data() + used, stream.size() - used, &second, &used2));
  EXPECT_EQ(first.pixels.pixels, a.pixels);
  EXPECT_EQ(second.pixels.pixels, b.pixels);
  EXPECT_EQ(used + used2, stream.size());
}

TEST(BmpFiles, OtherHeadersAndCompressions) {
  struct Case {
    const char* name;
    // Uncompressed rows are padded to 4 bytes and stored bottom row first unless the height is
    // negative: in the core-header case {2,1,0,0} is the bottom row B G and {0,1,0,0} the top row
    // R G.
    Bytes file;
    // RLE8 codes: count then index is a run, 0 0 ends a line, 0 1 ends the image, 0 n starts n
    // literal indexes padded to even length, 0 2 dx dy moves; so {4,1, 0,0, 0,3,2,3,2,0, 0,1}
    // paints the bottom row R R R R and the top row G B G, leaving its last pixel index 0.
    int w, h;
    std::vector<uint32_t> want;  // top row first
  } cases[] = {
      {"core header, 8 bits, 3-byte colour entries",
       Bmp(12, 2, 2, 8, BI_RGB, {R, G, B}, {2, 1, 0, 0, 0, 1, 0, 0}), 2, 2, {R, G, B, G}},
      {"top-down 24 bits", Bmp(40, 1, -2, 24, BI_RGB, {}, {0, 0, 255, 0, 255, 0, 0, 0}), 1, 2, {R, B}},
      {"RLE8: run, end of line, absolute run, end",
       Bmp(40, 4, 2, 8, BI_RLE8, {K, R, G, B},
           {4, 1, 0, 0, 0, 3, 2, 3, 2, 0, 0, 1}),
       4, 2, {G, B, G, K, R, R, R, R}},
      {"RLE8 delta leaves index 0 behind", Bmp(40, 3, 2, 8, BI_RLE8, {W, R}, {0, 2, 1, 1, 2, 1, 0, 1}), 3, 2,
       {W, R, R, W, W, W}},
      {"RLE4 runs alternate two nibbles", Bmp(40, 5, 1, 4, BI_RLE4, {K, R, G}, {5, 0x12, 0, 1}), 5, 1,
       {R, G, R, G, R}},
      {"RLE4 absolute run", Bmp(40, 3, 1, 4, BI_RLE4, {K, R, G, B}, {0, 3, 0x12, 0x30, 0, 1}), 3, 1, {R, G, B}},
      {"v5 header, 16 bits 5-6-5 bit fields",
       Bmp(124, 2, 1, 16, BI_BITFIELDS, {}, {0x00, 0xF8, 0xE0, 0x07}, {0xF800, 0x07E0, 0x001F}), 2, 1, {R, G}},
      {"v3 header, 32 bits with masks after the header",
       Bmp(40, 1, 1, 32, BI_BITFIELDS, {}, {0x00, 0xFF, 0x00, 0x00}, {0x0000FF00, 0x00FF0000, 0xFF000000}), 1, 1, {R}},
      {"v4 header, 32 bits plain", Bmp(108, 1, 1, 32, BI_RGB, {}, {0xFF, 0x00, 0x00, 0x00}), 1, 1, {B}},
  };
  // In RLE4, {5, 0x12} paints five pixels alternating indexes 1 and 2; with bit fields, 16-bit
  // 0xF800 matches the red mask and 32-bit bytes FF 00 00 00 without masks read as blue.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gdi::Image img;
    size_t used = 0;
    ASSERT_TRUE(gdi::ReadBmp(c.file.data(), c.file.size(), &img, &used));
    EXPECT_EQ(used, c.file.size());
    EXPECT_EQ(img.pixels.width, c.w);
    EXPECT_EQ(img.pixels.height, c.h);
    EXPECT_EQ(img.pixels.pixels, c.want);
  }
}

TEST(BmpFiles, TruncatedAndHostileFilesAreRejected) {
  gdi::Surface s(7, 5, R);
  for (int bpp : {4, 24}) {
    Bytes good = gdi::WriteBmp(s, bpp);
    // Every prefix shorter than the whole file must fail, from length 0 upwards, for one palette
    // depth and one direct depth.
    for (size_t n = 0; n < good.size(); ++n) {
      gdi::Image img;
      size_t used = 0;
      ASSERT_FALSE(gdi::ReadBmp(good.data(), n, &img, &used)) << bpp << " bits cut at " << n;
    }
  }
  // Overwrites width bytes at offset at, little-endian, in a copy; the cases use the BMP offsets
  // 10 pixel offset, 14 header size, 18 width, 22 height, 26 planes, 28 bit count, 30 compression
  // and 46 colour count.
  auto patched = [](Bytes f, size_t at, uint32_t v, int width = 4) {
    for (int i = 0; i < width; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * i));
    return f;
  };
  // A valid 2 x 2 8-bit file with a two-entry table and rows padded to 4 bytes.
  Bytes base = Bmp(40, 2, 2, 8, BI_RGB, {R, G}, {0, 1, 0, 0, 1, 0, 0, 0});
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"not a BMP", patched(base, 0, 'X', 1)},
      {"huge width", patched(base, 18, 0x7FFFFFFF)},
      {"negative width", patched(base, 18, uint32_t(-2))},
      {"huge top-down height", patched(base, 22, 0x80000001)},
      {"width times height too large", patched(patched(base, 18, 30000), 22, 30000)},
      {"two planes", patched(base, 26, 2, 2)},
      {"3 bits per pixel", patched(base, 28, 3, 2)},
      {"unknown compression", patched(base, 30, 9)},
      {"RLE8 at 24 bits", patched(patched(base, 28, 24, 2), 30, BI_RLE8)},
      {"colour table larger than 8 bits allow", patched(base, 46, 100000)},
      {"odd header size", patched(base, 14, 41)},
      {"pixel offset past the end", patched(base, 10, 0x10000)},
      {"RLE8 run without end", Bmp(40, 2, 2, 8, BI_RLE8, {R}, {2, 0, 0, 0, 2})},
      {"RLE8 absolute run past the data", Bmp(40, 8, 1, 8, BI_RLE8, {R}, {0, 8, 0, 0})},
      {"RLE8 delta cut off", Bmp(40, 8, 1, 8, BI_RLE8, {R}, {0, 2, 1})},
      {"overlapping bit fields", Bmp(124, 1, 1, 32, BI_BITFIELDS, {}, {0, 0, 0, 0}, {0xFF00, 0xFFF0, 0xFF})},
      {"gappy bit field", Bmp(124, 1, 1, 16, BI_BITFIELDS, {}, {0, 0}, {0xF00F, 0x0F0, 0})},
      // A few bytes of runs cannot paint 8192 x 8192 pixels.
      {"RLE8 declaring far more pixels than its runs cover",
       Bmp(40, 8192, 8192, 8, BI_RLE8, {R, G}, {4, 1, 0, 0, 4, 1, 0, 1})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gdi::Image img;
    size_t used = 0;
    EXPECT_FALSE(gdi::ReadBmp(c.file.data(), c.file.size(), &img, &used));
  }
  // The unpatched base reads, so each case fails for its own reason.
  gdi::Image ok;
  size_t used = 0;
  EXPECT_TRUE(gdi::ReadBmp(base.data(), base.size(), &ok, &used));
}

// A JPEG whose data ends early is an error, even one that declares a huge
// picture in a few hundred bytes, and whether the file ends there or a marker
// follows the short scan.
TEST(ImageCodecs, TruncatedJpegsAreRejected) {
  // Appends the JPEG end-of-image marker FF D9 to a copy.
  auto WithEnd = [](Bytes b) {
    b.push_back(0xFF);
    b.push_back(0xD9);
    return b;
  };
  // A flat red picture with one green row, so the scan carries some content.
  gdi::Surface s(64, 48, R);
  for (int x = 0; x < 64; ++x) s.Row(10)[x] = G;
  Bytes good = gdi::WriteJpeg(s, 90);
  // Ensures the cut points below fall inside a real scan.
  ASSERT_GT(good.size(), 300u);
  gdi::Surface back;
  ASSERT_TRUE(gdi::ReadJpeg(good.data(), good.size(), &back));
  // The frame header's height and width, patched to 3328 x 16385.
  Bytes huge = good;
  // Searches from after the start-of-image marker for a baseline (C0) or progressive (C2) frame
  // header, whose height is at offset 5 and width at offset 7, both big-endian.
  size_t sof = 2;
  while (sof + 9 < huge.size() && !(huge[sof] == 0xFF && (huge[sof + 1] == 0xC0 || huge[sof + 1] == 0xC2))) ++sof;
  // The loop stops without a match only when sof + 9 reaches the size, which this assertion
  // rejects.
  ASSERT_LT(sof + 9, huge.size());
  huge[sof + 5] = 3328 >> 8;
  huge[sof + 6] = 3328 & 0xFF;
  huge[sof + 7] = 16385 >> 8;
  huge[sof + 8] = 16385 & 0xFF;
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"cut in the middle of the scan", Bytes(good.begin(), good.begin() + long(good.size() / 2))},
      {"cut before the end marker", Bytes(good.begin(), good.end() - 40)},
      {"huge frame of a few hundred bytes", Bytes(huge.begin(), huge.begin() + 237)},
      {"scan cut short, then the end marker", WithEnd(Bytes(good.begin(), good.end() - 40))},
      {"huge frame over a small picture's scan", huge},
  };
  for (const auto& c : cases) {
    gdi::Surface out;
    EXPECT_FALSE(gdi::ReadJpeg(c.file.data(), c.file.size(), &out)) << c.name;
  }
}

TEST(ImageCodecs, JpegAndPngRoundTrips) {
  gdi::Surface s(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) s.Row(y)[x] = x < 8 ? 0xC03020 : 0x2040E0;
  Bytes jpg = gdi::WriteJpeg(s, 95);
  ASSERT_GT(jpg.size(), 100u);
  EXPECT_EQ(jpg[0], 0xFF);
  // Every JPEG starts with the start-of-image marker FF D8.
  EXPECT_EQ(jpg[1], 0xD8);
  gdi::Surface back;
  ASSERT_TRUE(gdi::ReadJpeg(jpg.data(), jpg.size(), &back));
  ASSERT_EQ(back.width, 16);
  ASSERT_EQ(back.height, 16);
  // Lossy: far from the edge between the halves the colours come back closely.
  for (int y : {2, 13})
    for (int x : {1, 3, 12, 14}) {
      uint32_t a = s.Row(y)[x], b = back.Row(y)[x];
      // Each of the blue, green and red bytes must come back within 12 of the original.
      for (int sh : {0, 8, 16}) EXPECT_NEAR(int((a >> sh) & 0xFF), int((b >> sh) & 0xFF), 12) << x << "," << y;
    }
  Bytes cut(jpg.begin(), jpg.begin() + 20);
  EXPECT_FALSE(gdi::ReadJpeg(cut.data(), cut.size(), &back));
  // Start-of-image followed by FF 00, which is not a marker, and then stray bytes.
  Bytes junk = {0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3};
  EXPECT_FALSE(gdi::ReadJpeg(junk.data(), junk.size(), &back));

  Bytes png = gdi::WritePng(s);
  ASSERT_GT(png.size(), 8u);
  // Byte 1 of the PNG signature is 'P'.
  EXPECT_EQ(png[1], 'P');
  gdi::Surface p;
  ASSERT_TRUE(gdi::ReadPng(png.data(), png.size(), &p));
  // PNG is lossless, so pixels must match exactly, unlike the JPEG comparison.
  EXPECT_EQ(p.pixels, s.pixels);
}

}  // namespace
