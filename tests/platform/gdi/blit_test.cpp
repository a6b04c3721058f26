/*
 * Checks GDI blits against expected pixels: BitBlt for every raster operation code the program
 * uses, PatBlt with brushes, conversions between monochrome and colour bitmaps, StretchBlt
 * sampling and mirroring, MaskBlt and TransparentBlt, and clipping to the source and to the clip
 * region. Each test builds tiny bitmaps with the Dib and Mono helpers, runs one or more blits into
 * a destination, and compares the destination's 24-bit pixels with a hand-written or computed
 * expectation. Table-driven cases use SCOPED_TRACE so a failure names its case.
 */
#include <gtest/gtest.h>

#include <functional>

#include "bitmaps.h"
#include "platform/gdi/gdi.h"

using gdi_test::Dib;
using gdi_test::Mono;

namespace {

// Colours in the 0xRRGGBB form that Dib::Pixels returns; W and K are all-ones and all-zero
// channels, the two values the truth-table pixels are built from.
constexpr uint32_t W = 0xFFFFFF, K = 0x000000, R = 0xFF0000, G = 0x00FF00, B = 0x0000FF;

// Eight pixels cover every (pattern, source, destination) combination of
// black and white, pixel i having P = bit 2, S = bit 1, D = bit 0 of i; so
// the result row spells out the operation's truth table. A ninth pixel mixes
// the bits inside each channel.
struct RopCase {
  const char* name;
  DWORD rop;
  // Reference formula applied bit by bit to 0xRRGGBB values; the caller masks its result to 24
  // bits before comparing.
  std::function<uint32_t(uint32_t, uint32_t, uint32_t)> f;  // (p, s, d)
};

TEST(RasterOps, EveryOperationTheProgramUses) {
  // Each case pairs a raster operation code with a bitwise formula over pattern, source and
  // destination, applied to the same nine pixels the blit sees.
  const RopCase cases[] = {
      {"SRCCOPY", SRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return s; }},
      {"SRCAND", SRCAND, [](uint32_t, uint32_t s, uint32_t d) { return s & d; }},
      {"SRCINVERT", SRCINVERT, [](uint32_t, uint32_t s, uint32_t d) { return s ^ d; }},
      {"SRCPAINT", SRCPAINT, [](uint32_t, uint32_t s, uint32_t d) { return s | d; }},
      {"MERGECOPY", MERGECOPY, [](uint32_t p, uint32_t s, uint32_t) { return p & s; }},
      {"0xAA0029 leaves the destination", 0x00AA0029, [](uint32_t, uint32_t, uint32_t d) { return d; }},
      {"0xE20746 takes the pattern where the source is set",
       0x00E20746, [](uint32_t p, uint32_t s, uint32_t d) { return (s & p) | (~s & d & 0xFFFFFF); }},
      {"PATCOPY", PATCOPY, [](uint32_t p, uint32_t, uint32_t) { return p; }},
      {"PATINVERT", PATINVERT, [](uint32_t p, uint32_t, uint32_t d) { return p ^ d; }},
      {"NOTSRCCOPY", NOTSRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return ~s & 0xFFFFFF; }},
      {"DSTINVERT", DSTINVERT, [](uint32_t, uint32_t, uint32_t d) { return ~d & 0xFFFFFF; }},
      {"MERGEPAINT", MERGEPAINT, [](uint32_t, uint32_t s, uint32_t d) { return (~s & 0xFFFFFF) | d; }},
      {"SRCERASE", SRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return s & ~d & 0xFFFFFF; }},
      {"BLACKNESS", BLACKNESS, [](uint32_t, uint32_t, uint32_t) { return 0u; }},
      {"WHITENESS", WHITENESS, [](uint32_t, uint32_t, uint32_t) { return 0xFFFFFFu; }},
  };
  // Ninth pixel: channels with mixed bits, so a formula that is right only for all-zero or all-one
  // channels still fails; for SRCAND, 0xF0F00F & 0xCC33AA = 0xC0300A.
  const uint32_t mixP = 0xFF0F00, mixS = 0xF0F00F, mixD = 0xCC33AA;
  std::vector<uint32_t> p, s, d;
  // For example i = 5, binary 101, gives a white pattern, black source and white destination
  // pixel.
  for (int i = 0; i < 8; ++i) {
    p.push_back(i & 4 ? W : K);
    s.push_back(i & 2 ? W : K);
    d.push_back(i & 1 ? W : K);
  }
  p.push_back(mixP);
  s.push_back(mixS);
  d.push_back(mixD);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh bitmaps for every case, since each blit overwrites dst; the 9 x 1 pattern bitmap
    // becomes the brush, and the test expects pattern pixel i to fall on destination pixel i.
    Dib pat(9, 1, p), src(9, 1, s), dst(9, 1, d);
    HBRUSH brush = CreatePatternBrush(pat.bm);
    SelectObject(dst.dc, brush);
    // ASSERT ends the test if a blit fails, because the pixel checks below would only repeat that
    // failure.
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 9, 1, src.dc, 0, 0, c.rop));
    std::vector<uint32_t> want;
    for (int i = 0; i < 9; ++i) want.push_back(c.f(p[size_t(i)], s[size_t(i)], d[size_t(i)]) & 0xFFFFFF);
    // Two checks per case: against the formula, and below against the code's own truth-table byte;
    // for 0x00AA0029 that byte is 0xAA, binary 10101010, so pixel i is white exactly when bit 0 of
    // i, the destination, is set.
    EXPECT_EQ(dst.Pixels(), want);
    // The truth table is bits 16..23 of the code.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(dst.Pixels()[size_t(i)], ((c.rop >> (16 + i)) & 1) ? W : K) << i;
    // A stock brush goes back in first so the pattern brush is no longer selected in dst's DC when
    // it is deleted.
    SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
  }
}

TEST(RasterOps, PatBltWithSolidAndHatchBrushes) {
  Dib dst(4, 2, {R, R, R, R, G, G, G, G});
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  SelectObject(dst.dc, blue);
  // From (3,2), width -2 and height -1 cover x 1..2 on row 1, so that row becomes G B B G.
  EXPECT_TRUE(PatBlt(dst.dc, 3, 2, -2, -1, PATCOPY)) << "negative extents only turn the rectangle round";
  EXPECT_EQ(dst.Pixels(), (std::vector<uint32_t>{R, R, R, R, G, B, B, G}));
  // PATINVERT XORs the blue brush into row 0: R ^ B = 0xFF00FF.
  EXPECT_TRUE(PatBlt(dst.dc, 0, 0, 4, 1, PATINVERT));
  EXPECT_EQ(dst.Pixels(), (std::vector<uint32_t>{R ^ B, R ^ B, R ^ B, R ^ B, G, B, B, G}));
  // SRCCOPY reads a source, which PatBlt does not take, so the call must fail.
  EXPECT_FALSE(PatBlt(dst.dc, 0, 0, 1, 1, SRCCOPY)) << "PatBlt has no source";
  SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(blue);
}

TEST(RasterOps, MonochromeAndColourConversions) {
  struct Case {
    const char* name;
    // Each case owns its bitmaps inside run, so they are destroyed before the next case starts.
    std::function<std::vector<uint32_t>()> run;
    std::vector<uint32_t> want;
  } cases[] = {
      {"mono to colour: 0 bits in text colour, 1 bits in background colour",
       [] {
         // With text red and background blue on the destination DC, bits 0110 give R B B R.
         Mono m({"0110"});
         Dib d(4, 1);
         SetTextColor(d.dc, RGB(255, 0, 0));
         SetBkColor(d.dc, RGB(0, 0, 255));
         BitBlt(d.dc, 0, 0, 4, 1, m.dc, 0, 0, SRCCOPY);
         return d.Pixels();
       },
       {R, B, B, R}},
      {"colour to mono: the source background colour becomes 1",
       [] {
         Dib s(4, 1, {G, R, G, W});
         // The source DC's background colour is green, so the green pixels at 0 and 2 become 1 and
         // the red and white ones become 0, giving 1010.
         SetBkColor(s.dc, RGB(0, 255, 0));
         Mono m({"1010"});
         BitBlt(m.dc, 0, 0, 4, 1, s.dc, 0, 0, SRCCOPY);
         std::vector<uint32_t> out;
         for (char c : m.Rows()) out.push_back(c == '1' ? W : K);
         return out;
       },
       {W, K, W, K}},
      {"mono to mono copies bits whatever the colours",
       [] {
         // 0011 XOR 0101 = 0110; the red and green text and background colours set on b must not
         // change the bits.
         Mono a({"0011"}), b({"0101"});
         SetTextColor(b.dc, RGB(255, 0, 0));
         SetBkColor(b.dc, RGB(0, 255, 0));
         BitBlt(b.dc, 0, 0, 4, 1, a.dc, 0, 0, SRCINVERT);
         std::vector<uint32_t> out;
         for (char c : b.Rows()) out.push_back(c == '1' ? W : K);
         return out;
       },
       {K, W, W, K}},
      {"mask idiom: SRCAND with a mono mask then SRCPAINT of the image",
       [] {
         Mono mask({"1001"});  // 1 = transparent
         Dib img(4, 1, {K, R, G, K});
         Dib d(4, 1, {B, B, B, B});
         // Through SRCAND the mask's 1 bits take the white background colour and keep B, its 0
         // bits take the black text colour and clear to K; SRCPAINT then ORs in the image: B | K,
         // K | R, K | G, B | K.
         SetTextColor(d.dc, RGB(0, 0, 0));
         SetBkColor(d.dc, RGB(255, 255, 255));
         BitBlt(d.dc, 0, 0, 4, 1, mask.dc, 0, 0, SRCAND);
         BitBlt(d.dc, 0, 0, 4, 1, img.dc, 0, 0, SRCPAINT);
         return d.Pixels();
       },
       {B, R, G, B}},
      {"1-bit DIB section draws with its colour table",
       [] {
         // A header followed by room for two colour table entries: entry 0 red, entry 1 green;
         // with a single row the row order does not matter.
         struct { BITMAPINFOHEADER h; RGBQUAD c[2]; } bi{};
         bi.h.biWidth = 4;
         bi.h.biHeight = 1;
         bi.h.biBitCount = 1;
         bi.c[0].rgbRed = 255;
         bi.c[1].rgbGreen = 255;
         void* bits = nullptr;
         HBITMAP bm = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
         // The top nibble 0101 selects entries 0, 1, 0, 1, giving R G R G; the blue text colour
         // set on d must not be used, since the section carries its own colours.
         static_cast<uint8_t*>(bits)[0] = 0x50;  // 0101
         HDC mdc = CreateCompatibleDC(nullptr);
         HGDIOBJ old = SelectObject(mdc, bm);
         Dib d(4, 1);
         SetTextColor(d.dc, RGB(0, 0, 255));
         BitBlt(d.dc, 0, 0, 4, 1, mdc, 0, 0, SRCCOPY);
         // The original bitmap goes back before the DC and then the section are deleted, so the
         // section is not selected when DeleteObject runs.
         SelectObject(mdc, old);
         DeleteDC(mdc);
         DeleteObject(bm);
         return d.Pixels();
       },
       {R, G, R, G}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.run(), c.want);
  }
}

TEST(RasterOps, StretchBltSamplesNearestAndMirrors) {
  // Small distinct values stand for colours, so each expected row shows which source pixel every
  // destination pixel sampled.
  const uint32_t A = 0x000001, Bq = 0x000002, C = 0x000003, D = 0x000004;
  struct Case {
    const char* name;
    // Destination rectangle x, y, w, h and source rectangle sx, sy, sw, sh as passed to
    // StretchBlt; dw and dh size the destination bitmap.
    int x, y, w, h, sx, sy, sw, sh;
    int dw, dh;
    std::vector<uint32_t> want;
  } cases[] = {
      {"double", 0, 0, 4, 1, 0, 0, 2, 1, 4, 1, {A, A, Bq, Bq}},
      {"halve", 0, 0, 2, 1, 0, 0, 4, 1, 2, 1, {A, C}},
      {"mirror by destination width", 3, 0, -4, 1, 0, 0, 4, 1, 4, 1, {D, C, Bq, A}},
      {"mirror by source width", 0, 0, 4, 1, 3, 0, -4, 1, 4, 1, {D, C, Bq, A}},
      {"both negative is no mirror", 3, 0, -4, 1, 3, 0, -4, 1, 4, 1, {A, Bq, C, D}},
      {"mirror and double", 3, 0, -4, 1, 0, 0, 2, 1, 4, 1, {Bq, Bq, A, A}},
      {"vertical flip", 0, 1, 1, -2, 0, 0, 1, 2, 1, 2, {A, Bq}},
  };
  // Halving four pixels into two samples source 0 and 2, giving A C; a negative width runs
  // leftwards from x, so x = 3, w = -4 puts A, B, C, D on pixels 3, 2, 1, 0; two negative widths
  // cancel.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Source: 4 x 1 (A B C D) for horizontal cases; 1 x 2 (B over A) for the vertical one.
    bool vertical = c.dw == 1;
    // With y = 1 and h = -2 the vertical case runs upwards, so the bottom source pixel A lands on
    // row 0.
    Dib src(vertical ? 1 : 4, vertical ? 2 : 1, vertical ? std::vector<uint32_t>{Bq, A} : std::vector<uint32_t>{A, Bq, C, D});
    Dib dst(c.dw, c.dh);
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(dst.dc, c.x, c.y, c.w, c.h, src.dc, c.sx, c.sy, c.sw, c.sh, SRCCOPY));
    EXPECT_EQ(dst.Pixels(), c.want);
  }
}

TEST(RasterOps, MaskBltAndTransparentBltKeepTheDestination) {
  {
    SCOPED_TRACE("MaskBlt with a key-colour mask keeps the destination under the key colour");
    const uint32_t key = 0xFF00FF;
    Dib src(4, 1, {key, R, key, G});
    // The mask: 1 where the source has the key colour (its DC's background colour).
    Mono mask({"0000"});
    SetBkColor(src.dc, RGB(255, 0, 255));
    BitBlt(mask.dc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY);
    ASSERT_EQ(mask.Rows(), "1010");
    Dib viaMask(4, 1, {B, B, B, B});
    // MAKEROP4 pairs a foreground code, used where the mask bit is 1, with a background code, used
    // where it is 0: 0x00AA0029 keeps the destination under the key pixels, and SRCCOPY copies R
    // and G.
    ASSERT_TRUE(MaskBlt(viaMask.dc, 0, 0, 4, 1, src.dc, 0, 0, mask.bm, 0, 0, MAKEROP4(0x00AA0029, SRCCOPY)));
    EXPECT_EQ(viaMask.Pixels(), (std::vector<uint32_t>{B, R, B, G}));
    // The same picture the three-blit way: invert in, cut with the mask, invert out.
    Dib viaBlits(4, 1, {B, B, B, B});
    // White background and black text colours turn the mask's 1 bits into all-ones and its 0 bits
    // into zero when it is ANDed in below.
    SetBkColor(viaBlits.dc, RGB(255, 255, 255));
    SetTextColor(viaBlits.dc, RGB(0, 0, 0));
    BitBlt(viaBlits.dc, 0, 0, 4, 1, src.dc, 0, 0, SRCINVERT);
    // Under 1 bits the three steps give D ^ S ^ S = D; under 0 bits the AND clears to 0 and the
    // second XOR leaves S.
    BitBlt(viaBlits.dc, 0, 0, 4, 1, mask.dc, 0, 0, SRCAND);
    BitBlt(viaBlits.dc, 0, 0, 4, 1, src.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(viaBlits.Pixels(), viaMask.Pixels());
  }
  {
    SCOPED_TRACE("MaskBlt with the mask offset: foreground on 1 bits, background on 0 bits");
    Dib src(3, 1, {R, G, B}), dst(3, 1, {W, W, W});
    Mono mask({"0011"});
    // The mask is read from x = 1, so bits 0, 1, 1 apply: pixel 0 takes the BLACKNESS background
    // code, and pixels 1 and 2 copy G and B.
    ASSERT_TRUE(MaskBlt(dst.dc, 0, 0, 3, 1, src.dc, 0, 0, mask.bm, 1, 0, MAKEROP4(SRCCOPY, BLACKNESS)));
    EXPECT_EQ(dst.Pixels(), (std::vector<uint32_t>{K, G, B}));
  }
  {
    SCOPED_TRACE("MaskBlt without a mask uses the foreground everywhere");
    Dib src(2, 1, {R, G}), dst(2, 1, {W, W});
    // With a null mask only the foreground code applies, so BLACKNESS is never used.
    ASSERT_TRUE(MaskBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, nullptr, 0, 0, MAKEROP4(SRCCOPY, BLACKNESS)));
    EXPECT_EQ(dst.Pixels(), (std::vector<uint32_t>{R, G}));
  }
  {
    SCOPED_TRACE("TransparentBlt skips the key colour, also when stretching");
    Dib src(2, 1, {0xFF00FF, R}), dst(4, 1, {G, G, G, G});
    // Stretched from 2 to 4, each source pixel covers two destination pixels; the two under the
    // key pixel keep G.
    ASSERT_TRUE(TransparentBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, 2, 1, RGB(255, 0, 255)));
    EXPECT_EQ(dst.Pixels(), (std::vector<uint32_t>{G, G, R, R}));
  }
}

TEST(RasterOps, BlitsStopAtTheSourceAndHandleOverlap) {
  Dib src(2, 1, {R, G}), dst(4, 1, {W, W, W, W});
  // The destination is 4 wide but the source only 2, so pixels 2 and 3 must stay white instead of
  // taking anything from beyond the source.
  BitBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.Pixels(), (std::vector<uint32_t>{R, G, W, W})) << "nothing outside the source bitmap";
  Dib scroll(5, 1, {1, 2, 3, 4, 5});
  // Copying a DC onto itself one pixel to the right must act as if the source were read first;
  // copying front to back in place would give 1 1 1 1 1.
  BitBlt(scroll.dc, 1, 0, 4, 1, scroll.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(scroll.Pixels(), (std::vector<uint32_t>{1, 1, 2, 3, 4})) << "overlapping copy onto itself";
  Dib clipped(4, 1, {W, W, W, W});
  // The clip is set while the origin is 0, so it covers device pixels 2..3; with the origin then
  // at 1, source pixel 0 lands on device 1 (clipped) and pixel 1 on device 2, the only change.
  IntersectClipRect(clipped.dc, 2, 0, 4, 1);
  SetViewportOrgEx(clipped.dc, 1, 0, nullptr);
  BitBlt(clipped.dc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(clipped.Pixels(), (std::vector<uint32_t>{W, W, G, W}));
}

}  // namespace
