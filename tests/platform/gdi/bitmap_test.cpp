#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bitmaps.h"
#include "platform/gdi/gdi.h"

using gdi_test::Dib;

namespace {

constexpr uint32_t W = 0xFFFFFF, K = 0x000000, R = 0xFF0000, G = 0x00FF00, B = 0x0000FF;

// BITMAPINFO with room for a full colour table.
struct Info {
  BITMAPINFOHEADER h;
  RGBQUAD colors[256];
  BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

Info MakeInfo(int w, int h, int bpp, std::vector<uint32_t> pal = {}) {
  Info i{};
  i.h = BITMAPINFOHEADER();
  i.h.biWidth = w;
  i.h.biHeight = h;
  i.h.biBitCount = WORD(bpp);
  i.h.biClrUsed = DWORD(pal.size());
  for (size_t k = 0; k < pal.size(); ++k) {
    i.colors[k].rgbRed = BYTE(pal[k] >> 16);
    i.colors[k].rgbGreen = BYTE(pal[k] >> 8);
    i.colors[k].rgbBlue = BYTE(pal[k]);
  }
  return i;
}

TEST(DibSections, DrawingAndBitsSeeEachOther) {
  // A 3 x 2 DIB section; FillRect paints the top row red; the bytes of that row
  // must be where the row order puts them, and bytes written directly must
  // show when the bitmap is used as a blit source and under later drawing.
  // The bits are reached through the pointer given at creation, or through
  // GetObject only (as the class library's scan lines reach them).
  struct Case {
    int bpp;
    int height;  // sign: row order
    std::vector<uint32_t> pal;
    std::vector<uint8_t> redTopRow;  // the first bytes of the top row after the fill
  } cases[] = {
      {1, 2, {K, R}, {0xE0}},
      {1, -2, {K, R}, {0xE0}},
      {8, 2, {K, G, R}, {2, 2, 2}},
      {24, 2, {}, {0, 0, 255, 0, 0, 255, 0, 0, 255}},
      {24, -2, {}, {0, 0, 255, 0, 0, 255, 0, 0, 255}},
      {32, 2, {}, {0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0}},
      {32, -2, {}, {0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0}},
  };
  for (bool pointerAtCreation : {true, false})
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.bpp << " bits, height " << c.height
                                      << (pointerAtCreation ? ", pointer at creation" : ", pointer from GetObject"));
      Info info = MakeInfo(3, c.height, c.bpp, c.pal);
      void* created = nullptr;
      HBITMAP bm = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, pointerAtCreation ? &created : nullptr,
                                    nullptr, 0);
      ASSERT_NE(bm, nullptr);
      int stride = ((3 * c.bpp + 31) / 32) * 4;
      DIBSECTION ds;
      ASSERT_EQ(GetObject(bm, sizeof(BITMAP), &ds.dsBm), int(sizeof(BITMAP)));
      void* bits = ds.dsBm.bmBits;
      ASSERT_NE(bits, nullptr);
      if (pointerAtCreation) EXPECT_EQ(bits, created);
      EXPECT_EQ(ds.dsBm.bmWidthBytes, stride);
      EXPECT_EQ(ds.dsBm.bmBitsPixel, c.bpp);
      // With room for it, the whole description, row order included.
      DIBSECTION full;
      ASSERT_EQ(GetObject(bm, sizeof full, &full), int(sizeof full));
      EXPECT_EQ(full.dsBm.bmBits, bits);
      EXPECT_EQ(full.dsBmih.biHeight, c.height);
      EXPECT_EQ(full.dsBmih.biBitCount, c.bpp);
      EXPECT_EQ(full.dsBmih.biSizeImage, DWORD(stride * 2));
      HDC dc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(dc, bm);
      HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
      RECT top{0, 0, 3, 1};
      FillRect(dc, &top, red);
      if (!pointerAtCreation) GetObject(bm, sizeof(BITMAP), &ds.dsBm);
      auto* bytes = static_cast<uint8_t*>(bits);
      uint8_t* topRow = bytes + (c.height > 0 ? stride : 0);
      for (size_t i = 0; i < c.redTopRow.size(); ++i) EXPECT_EQ(topRow[i], c.redTopRow[i]) << "byte " << i;
      // Write the bottom row's pixels directly as the top row's bytes say red.
      uint8_t* bottomRow = bytes + (c.height > 0 ? 0 : stride);
      std::memcpy(bottomRow, topRow, size_t(stride));
      Dib out(3, 2);
      BitBlt(out.dc, 0, 0, 3, 2, dc, 0, 0, SRCCOPY);
      EXPECT_EQ(out.Pixels(), (std::vector<uint32_t>{R, R, R, R, R, R}));
      // Drawing over part of the written row keeps the rest of it.
      if (c.bpp != 1) {  // green is no colour of the two-colour table
        HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
        RECT corner{2, 1, 3, 2};
        FillRect(dc, &corner, green);
        DeleteObject(green);
        Dib again(3, 2);
        BitBlt(again.dc, 0, 0, 3, 2, dc, 0, 0, SRCCOPY);
        EXPECT_EQ(again.Pixels(), (std::vector<uint32_t>{R, R, R, R, R, G}));
      }
      SelectObject(dc, old);
      DeleteDC(dc);
      DeleteObject(red);
      DeleteObject(bm);
    }
}

TEST(DibSections, RejectsBadDescriptions) {
  struct Case {
    const char* name;
    int w, h, bpp;
    DWORD compression;
  } cases[] = {
      {"zero width", 0, 2, 32, BI_RGB},
      {"zero height", 2, 0, 32, BI_RGB},
      {"3 bits", 2, 2, 3, BI_RGB},
      {"huge", 70000, 70000, 32, BI_RGB},
      {"more pixels than any bitmap may have", 16384, 16384, 32, BI_RGB},
      {"compressed", 2, 2, 8, BI_RLE8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Info info = MakeInfo(c.w, c.h, c.bpp);
    info.h.biCompression = c.compression;
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
  }
}

TEST(DibBits, GetAndSetInBothRowOrders) {
  // Bitmap rows: top R G, bottom B W.
  Dib src(2, 2, {R, G, B, W});
  struct Case {
    const char* name;
    int height;
    UINT start, lines;
    std::vector<uint32_t> want;  // pixels in the order of the returned rows
    int copied;
  } cases[] = {
      {"bottom-up", 2, 0, 2, {B, W, R, G}, 2},
      {"top-down", -2, 0, 2, {R, G, B, W}, 2},
      {"bottom-up, scan line 1 only (the top row)", 2, 1, 1, {R, G}, 1},
      {"top-down, scan line 1 only (the bottom row)", -2, 1, 1, {B, W}, 1},
      {"lines beyond the bitmap are cut", 2, 1, 5, {R, G}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Info info = MakeInfo(2, c.height, 32);
    std::vector<uint32_t> got(4, 0xDEAD);
    EXPECT_EQ(GetDIBits(src.dc, src.bm, c.start, c.lines, got.data(), info.get(), DIB_RGB_COLORS), c.copied);
    got.resize(c.want.size());
    for (auto& p : got) p &= 0xFFFFFF;
    EXPECT_EQ(got, c.want);
    // Writing the same rows back into a black bitmap puts them where they came from.
    Dib dst(2, 2, {K, K, K, K});
    EXPECT_EQ(SetDIBits(dst.dc, dst.bm, c.start, UINT(c.copied), got.data(), info.get(), DIB_RGB_COLORS), c.copied);
    std::vector<uint32_t> back = dst.Pixels();
    std::vector<uint32_t> orig = src.Pixels();
    int changed = 0;
    for (size_t i = 0; i < 4; ++i)
      if (back[i] != K) {
        EXPECT_EQ(back[i], orig[i]) << i;
        ++changed;
      }
    EXPECT_EQ(changed, 2 * c.copied);
  }
}

TEST(DibBits, HeaderQueryAndMonochromeResults) {
  HBITMAP mono = CreateBitmap(9, 3, 1, 1, nullptr);
  Info info{};
  info.h = BITMAPINFOHEADER();
  EXPECT_EQ(GetDIBits(nullptr, mono, 0, 0, nullptr, info.get(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(info.h.biWidth, 9);
  EXPECT_EQ(info.h.biHeight, 3);
  EXPECT_EQ(info.h.biBitCount, 1);
  EXPECT_EQ(info.h.biSizeImage, 12u) << "rows padded to 32 bits";
  DeleteObject(mono);
  // A colour bitmap read at 1 bit: colours go to the nearer of black and white.
  Dib src(4, 1, {R, W, K, 0xC0C0C0});
  Info one = MakeInfo(4, 1, 1);
  uint32_t row = 0;
  ASSERT_EQ(GetDIBits(src.dc, src.bm, 0, 1, &row, one.get(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(one.colors[1].rgbRed, 255);
  EXPECT_EQ(row & 0xFF, 0x50u);
}

TEST(Regions, FromTheNonKeyPixelsOfABitmap) {
  // The way drawing code shapes windows: scan a bitmap, collect the runs of
  // non-key pixels in a fixed-size rectangle buffer, and flush the buffer into
  // the region whenever it fills. A checkerboard has far more runs than the
  // buffer holds.
  const int w = 40, h = 30;
  const uint32_t key = 0xFF00FF;
  std::vector<uint32_t> px(size_t(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[size_t(y * w + x)] = ((x / 3 + y) % 2) ? key : 0x123456;
  Dib bmp(w, h, px);
  const DWORD kBuffer = 50;
  std::vector<char> buf(sizeof(RGNDATAHEADER) + kBuffer * sizeof(RECT));
  auto* data = reinterpret_cast<RGNDATA*>(buf.data());
  RECT* rects = reinterpret_cast<RECT*>(buf.data() + sizeof(RGNDATAHEADER));
  HRGN result = CreateRectRgn(0, 0, 0, 0);
  int flushes = 0;
  DWORD n = 0;
  auto flush = [&] {
    data->rdh = RGNDATAHEADER();
    data->rdh.nCount = n;
    HRGN part = ExtCreateRegion(nullptr, DWORD(buf.size()), data);
    ASSERT_NE(part, nullptr);
    CombineRgn(result, result, part, RGN_OR);
    DeleteObject(part);
    ++flushes;
    n = 0;
  };
  int runs = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w;) {
      if ((bmp.px[y * w + x] & 0xFFFFFF) == key) { ++x; continue; }
      int x0 = x;
      while (x < w && (bmp.px[y * w + x] & 0xFFFFFF) != key) ++x;
      rects[n++] = RECT{x0, y, x, y + 1};
      ++runs;
      if (n == kBuffer) flush();
    }
  }
  if (n) flush();
  EXPECT_GT(runs, int(kBuffer) * 3);
  EXPECT_GT(flushes, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(PtInRegion(result, x, y) != 0, (px[size_t(y * w + x)] != key)) << x << "," << y;
  DeleteObject(result);
}

}  // namespace

namespace {

TEST(DibBits, DrawnStraightToADevice) {
  // Pixel rows of the image, top first: R G / B W; packed for each row order.
  const uint32_t topDown[4] = {R, G, B, W};
  const uint32_t bottomUp[4] = {B, W, R, G};
  for (int height : {2, -2}) {
    SCOPED_TRACE(height);
    Info info = MakeInfo(2, height, 32);
    const uint32_t* bits = height < 0 ? topDown : bottomUp;
    Dib d(4, 3, std::vector<uint32_t>(12, K));
    EXPECT_EQ(SetDIBitsToDevice(d.dc, 1, 1, 2, 2, 0, 0, 0, 2, bits, info.get(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(d.Pixels(), (std::vector<uint32_t>{K, K, K, K, K, R, G, K, K, B, W, K}));
    Dib s(4, 4, std::vector<uint32_t>(16, K));
    EXPECT_EQ(StretchDIBits(s.dc, 0, 0, 4, 4, 0, 0, 2, 2, bits, info.get(), DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(s.Pixels(), (std::vector<uint32_t>{R, R, G, G, R, R, G, G, B, B, W, W, B, B, W, W}));
    // Part of the image: source y counts from the top of a top-down DIB and
    // from the bottom of a bottom-up one.
    Dib part(1, 1, {K});
    StretchDIBits(part.dc, 0, 0, 1, 1, 1, 1, 1, 1, bits, info.get(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(part.Pixels()[0], height < 0 ? W : G);
    // The same through SetDIBitsToDevice, with the alpha bytes set and the
    // picture hanging over the device's edge.
    uint32_t opaque[4];
    for (int k = 0; k < 4; ++k) opaque[k] = bits[k] | 0xFF000000u;
    Dib one(1, 1, {K});
    SetDIBitsToDevice(one.dc, 0, 0, 1, 1, 1, 1, 0, 2, opaque, info.get(), DIB_RGB_COLORS);
    EXPECT_EQ(one.Pixels()[0], height < 0 ? W : G);
    Dib edge(3, 2, std::vector<uint32_t>(6, K));
    SetDIBitsToDevice(edge.dc, 2, -1, 2, 2, 0, 0, 0, 2, opaque, info.get(), DIB_RGB_COLORS);
    EXPECT_EQ(edge.Pixels(), (std::vector<uint32_t>{K, K, B, K, K, K}));
  }
}

TEST(DibBits, CopyImageOfBitmaps) {
  Dib src(2, 1, {R, W});
  struct Case {
    const char* name;
    int cx, cy;
    UINT flags;
    int bpp;
    std::vector<uint32_t> want;
  } cases[] = {
      {"same size", 0, 0, 0, 32, {R, W}},
      {"doubled", 4, 1, 0, 32, {R, R, W, W}},
      {"DIB section", 0, 0, LR_CREATEDIBSECTION, 32, {R, W}},
      {"monochrome", 0, 0, LR_MONOCHROME, 1, {K, W}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HBITMAP copy = static_cast<HBITMAP>(CopyImage(src.bm, IMAGE_BITMAP, c.cx, c.cy, c.flags));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, src.bm);
    BITMAP bm;
    GetObject(copy, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, c.bpp);
    EXPECT_EQ(bm.bmWidth, LONG(c.want.size()));
    Info info = MakeInfo(bm.bmWidth, -1, 32);
    std::vector<uint32_t> px(c.want.size());
    ASSERT_EQ(GetDIBits(src.dc, copy, 0, 1, px.data(), info.get(), DIB_RGB_COLORS), 1);
    for (auto& p : px) p &= 0xFFFFFF;
    EXPECT_EQ(px, c.want);
    EXPECT_EQ(bm.bmBits != nullptr, (c.flags & LR_CREATEDIBSECTION) != 0);
    DeleteObject(copy);
  }
}

}  // namespace
