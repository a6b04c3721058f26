// Bitmap and colour routines, checked pixel by pixel on a 3 x 2 bitmap whose
// six pixels all differ, and colour by colour on ramps and gradients.
#include <gtest/gtest.h>

#include "skin/ImgUtil.h"

namespace {

// Row-major, top row first:  A B C
//                            D E F
const COLORREF A = RGB(10, 20, 30), B = RGB(40, 50, 60), C = RGB(70, 80, 90);
// All six colours differ, so any misplaced pixel shows up in the comparison.
const COLORREF D = RGB(100, 110, 120), E = RGB(130, 140, 150), F = RGB(160, 170, 180);

// The format is set before the size, then px is written row by row, so pixel (x, y) comes from
// index y * w + x.
std::unique_ptr<TBitmap> Make(int w, int h, const std::vector<COLORREF>& px, TPixelFormat pf = pf24bit) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf);
  b->SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->Canvas()->SetPixel(x, y, TColor(px[size_t(y * w + x)]));
  return b;
}

// Only the low 24 bits of each value are kept, so results compare as plain RGB.
std::vector<COLORREF> Pixels(TBitmap* b) {
  std::vector<COLORREF> px;
  for (int y = 0; y < b->Height(); ++y)
    for (int x = 0; x < b->Width(); ++x) px.push_back(COLORREF(b->Canvas()->Pixel(x, y)) & 0xFFFFFF);
  return px;
}

// The pixels straight from the 24-bit rows (blue, green, red).
std::vector<COLORREF> Rows24(TBitmap* b) {
  std::vector<COLORREF> px;
  for (int y = 0; y < b->Height(); ++y) {
    auto* row = static_cast<uint8_t*>(b->ScanLine(y));
    // Each pixel takes three bytes, blue first, so row[3 * x + 2] holds red.
    for (int x = 0; x < b->Width(); ++x) px.push_back(RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
  }
  return px;
}

}  // namespace

TEST(ImgUtil, MirrorsAndTurnsOfA3x2Bitmap) {
  struct Case {
    const char* what;
    void (*op)(TBitmap*);
    int w, h;
    std::vector<COLORREF> expected;
  };
  const Case cases[] = {
      {"mirror left-right", MirrorHorizontal, 3, 2, {C, B, A, F, E, D}},
      {"mirror top-bottom", MirrorVertical, 3, 2, {D, E, F, A, B, C}},
      // Counter-clockwise: the old right column becomes the top row.
      {"turn left", RotateLeft, 2, 3, {C, F, B, E, A, D}},
      // Clockwise: the old left column, read upwards, becomes the top row.
      {"turn right", RotateRight, 2, 3, {D, A, E, B, F, C}},
  };
  // Every operation must keep the pixel format, for 24-bit and 32-bit bitmaps alike.
  for (TPixelFormat pf : {pf24bit, pf32bit}) {
    for (const Case& c : cases) {
      auto b = Make(3, 2, {A, B, C, D, E, F}, pf);
      c.op(b.get());
      EXPECT_EQ(b->Width(), c.w) << c.what;
      EXPECT_EQ(b->Height(), c.h) << c.what;
      EXPECT_EQ(b->PixelFormat(), pf) << c.what;
      EXPECT_EQ(Pixels(b.get()), c.expected) << c.what;
    }
  }
}

TEST(ImgUtil, TurningFourTimesOrMirroringTwiceGivesTheBitmapBack) {
  auto b = Make(3, 2, {A, B, C, D, E, F});
  // Four left turns restore the original; so does one left turn followed by one right turn, and so
  // do two vertical mirrors.
  for (int i = 0; i < 4; ++i) RotateLeft(b.get());
  EXPECT_EQ(Pixels(b.get()), (std::vector<COLORREF>{A, B, C, D, E, F}));
  RotateLeft(b.get());
  RotateRight(b.get());
  MirrorVertical(b.get());
  MirrorVertical(b.get());
  EXPECT_EQ(Pixels(b.get()), (std::vector<COLORREF>{A, B, C, D, E, F}));
}

TEST(ImgUtil, EmptyBitmapsAreLeftAlone) {
  TBitmap b;
  MirrorHorizontal(&b);
  MirrorVertical(&b);
  RotateLeft(&b);
  RotateRight(&b);
  ReplaceKeyColor(&b, clRed);
  EXPECT_TRUE(b.Empty());
  // A null bitmap must be accepted as well, without a crash.
  MirrorHorizontal(nullptr);
  ReplaceKeyColor(nullptr, clRed);
}

TEST(ImgUtil, ReplaceKeyColorTouchesOnlyExactMagenta) {
  const COLORREF magenta = RGB(255, 0, 255);
  // Each near colour misses magenta by one in a single channel, so only exact matches may change.
  const COLORREF nearly = RGB(254, 0, 255), nearly2 = RGB(255, 1, 255), nearly3 = RGB(255, 0, 254);
  auto b = Make(3, 2, {magenta, nearly, nearly3, nearly2, magenta, B}, pf32bit);
  ReplaceKeyColor(b.get(), TColor(RGB(1, 2, 3)));
  // A 32-bit bitmap comes back as 24-bit, which is why the result is read through Rows24.
  EXPECT_EQ(b->PixelFormat(), pf24bit);
  const COLORREF k = RGB(1, 2, 3);
  EXPECT_EQ(Rows24(b.get()), (std::vector<COLORREF>{k, nearly, nearly3, nearly2, k, B}));

  // A system colour is what the colour scheme says it is.
  auto s = Make(1, 1, {magenta});
  ReplaceKeyColor(s.get(), clBtnFace);
  // clBtnFace is resolved through GetSysColor, so the expected value follows the current colour
  // scheme.
  EXPECT_EQ(Rows24(s.get())[0], GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
}

TEST(ImgUtil, MixColors) {
  struct Case {
    TColor c1, c2;
    int weight;
    COLORREF expected;
  };
  // Weights below 100 are percent of c1, and from 100 on they are per mille, with halves rounded
  // up. For example, 255 at 50 % is 127.5 and gives 128, 255 at 15 % is 38.25 and gives 38, and at
  // 999 red keeps 254.745 of 255, which rounds to 255.
  const Case cases[] = {
      {clWhite, clBlack, 50, RGB(128, 128, 128)},   // the half rounds up
      {clWhite, clBlack, 30, RGB(77, 77, 77)},      // 30 % of the first
      {clWhite, clBlack, 100, RGB(26, 26, 26)},     // per mille from 100 on: 10 %
      {clWhite, clBlack, 150, RGB(38, 38, 38)},     // 15 %
      {clBlack, clWhite, 150, RGB(217, 217, 217)},
      {TColor(RGB(200, 100, 0)), TColor(RGB(0, 100, 200)), 25, RGB(50, 100, 150)},
      {TColor(RGB(255, 0, 0)), TColor(RGB(0, 0, 255)), 0, RGB(0, 0, 255)},
      {TColor(RGB(255, 0, 0)), TColor(RGB(0, 0, 255)), 999, RGB(255, 0, 0)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(COLORREF(MixColors(c.c1, c.c2, c.weight)), c.expected) << c.c1 << " " << c.c2 << " " << c.weight;
  // System colours are resolved before mixing.
  COLORREF face = GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
  EXPECT_EQ(COLORREF(MixColors(clBtnFace, clBtnFace, 50)), face);
}

TEST(ImgUtil, RampEntries) {
  // The ramp cache is shared state, so each test that reads slot numbers clears it first.
  ClearRampCache();
  struct Case {
    int n;
    TColor c1, c2;
    std::vector<TColor> expected;
  };
  // Worked case, five entries from black to (100, 10, 3): entry i adds i/4 of the span. Entry 1 is
  // therefore 25 for red, 2.5 rounded up to 3 for green, and 0.75 rounded to 1 for blue.
  const Case cases[] = {
      {1, TColor(RGB(0, 100, 9)), TColor(RGB(255, 0, 0)), {TColor(RGB(127, 50, 5))}},  // the midpoint, toward the start
      {2, clBlack, clWhite, {clBlack, clWhite}},
      {5, TColor(RGB(0, 0, 0)), TColor(RGB(100, 10, 3)),
       {TColor(RGB(0, 0, 0)), TColor(RGB(25, 3, 1)), TColor(RGB(50, 5, 2)), TColor(RGB(75, 8, 2)),
        TColor(RGB(100, 10, 3))}},
      // Falling channels round toward the start as well.
      {3, TColor(RGB(255, 0, 0)), TColor(RGB(0, 0, 0)), {TColor(RGB(255, 0, 0)), TColor(RGB(128, 0, 0)), TColor(RGB(1, 0, 0))}},
  };
  for (const Case& c : cases) {
    // BuildRamp returns the slot it filled, and RampColors reads that slot's entries.
    int slot = BuildRamp(c.n, c.c1, c.c2);
    EXPECT_EQ(RampColors(slot), c.expected) << c.n;
  }
}

TEST(ImgUtil, RampCacheFindsReusesAndReplacesInTurn) {
  ClearRampCache();
  // FindRamp only searches: it returns -1 unless some slot holds this length with this colour pair
  // in this order. GetRamp searches first and builds only on a miss.
  EXPECT_EQ(FindRamp(4, clBlack, clWhite), -1);
  int first = GetRamp(4, clBlack, clWhite);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(GetRamp(4, clBlack, clWhite), 0);  // found, not built again
  EXPECT_EQ(FindRamp(5, clBlack, clWhite), -1);
  EXPECT_EQ(FindRamp(4, clWhite, clBlack), -1);
  // The same ramp in two slots: the search runs from the last slot down.
  EXPECT_EQ(BuildRamp(4, clBlack, clWhite), 1);
  EXPECT_EQ(FindRamp(4, clBlack, clWhite), 1);
  // Sixteen more ramps go round the slots and replace the first two.
  for (int i = 0; i < 16; ++i) BuildRamp(10 + i, clBlack, clWhite);
  EXPECT_EQ(FindRamp(4, clBlack, clWhite), -1);
  EXPECT_EQ(FindRamp(25, clBlack, clWhite), 1);
  EXPECT_EQ(FindRamp(12, clBlack, clWhite), 4);
}

TEST(ImgUtil, RampLengthBelowOneIsRefused) {
  // Every entry point refuses a length below one by failing an assertion.
  EXPECT_THROW(BuildRamp(0, clBlack, clWhite), EAssertionFailed);
  EXPECT_THROW(FindRamp(-1, clBlack, clWhite), EAssertionFailed);
  EXPECT_THROW(GetRamp(0, clBlack, clWhite), EAssertionFailed);
}

namespace {

// A 24-bit bitmap of w x h filled with marker, with a memory DC on it.
struct Target {
  // Selects the bitmap into a memory DC so that GDI drawing lands in it, then paints it all with
  // kMarker so untouched pixels can be told apart.
  Target(int w, int h) {
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(w, h);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap.Handle());
    RECT all{0, 0, w, h};
    HBRUSH b = CreateSolidBrush(kMarker);
    FillRect(dc, &all, b);
    DeleteObject(b);
  }
  ~Target() {
    // The old object goes back first, so the bitmap is no longer selected into a DC when the DC is
    // deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) {
    auto* row = static_cast<uint8_t*>(bitmap.ScanLine(y));
    return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
  }
  static constexpr COLORREF kMarker = RGB(1, 2, 3);
  TBitmap bitmap;
  HDC dc = nullptr;
  HGDIOBJ old = nullptr;
};

}  // namespace

TEST(ImgUtil, GradientFillDrawsOneBandPerRowOrColumn) {
  ClearRampCache();
  const TColor top = TColor(RGB(0, 0, 0)), bottom = TColor(RGB(100, 50, 250));
  Target t(5, 6);
  // Right and bottom edges are exclusive, so this covers x 1 to 3 and y 1 to 5. A vertical fill
  // builds one ramp entry per row, five here, and row y takes entry y - 1.
  RECT r{1, 1, 4, 6};  // 3 wide, 5 high
  GradientFill(t.dc, r, top, true, bottom);
  const std::vector<TColor> ramp = RampColors(FindRamp(5, top, bottom));
  ASSERT_EQ(ramp.size(), 5u);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 5; ++x) {
      bool inside = x >= 1 && x < 4 && y >= 1;
      EXPECT_EQ(t.At(x, y), inside ? COLORREF(ramp[size_t(y - 1)]) : Target::kMarker) << x << "," << y;
    }

  Target h(4, 2);
  // Horizontally, four columns from black to (3, 3, 3) rise by one per column, so column x is (x,
  // x, x).
  GradientFill(h.dc, RECT{0, 0, 4, 2}, clBlack, false, TColor(RGB(3, 3, 3)));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(h.At(x, 1), RGB(x, x, x));
}

TEST(ImgUtil, OneRowGradientTakesTheMidpoint) {
  Target t(3, 1);
  GradientFill(t.dc, RECT{0, 0, 3, 1}, clBlack, true, TColor(RGB(200, 100, 50)));
  // The single row takes half of each channel of (200, 100, 50).
  EXPECT_EQ(t.At(1, 0), RGB(100, 50, 25));
}

TEST(ImgUtil, ClippedGradientDrawsOnlyTheVisibleRowsInTheirFullRampColours) {
  ClearRampCache();
  Target t(2, 8);
  // The ramp still spans all eight rows at 70 / 7 = 10 per step. Visible row y is therefore 10 *
  // y, not a colour from a four-row ramp of the clipped part.
  IntersectClipRect(t.dc, 0, 4, 2, 8);  // the lower half
  GradientFill(t.dc, RECT{0, 0, 2, 8}, clBlack, true, TColor(RGB(70, 70, 70)));
  for (int y = 0; y < 8; ++y) EXPECT_EQ(t.At(0, y), y < 4 ? Target::kMarker : RGB(10 * y, 10 * y, 10 * y)) << y;
}

TEST(ImgUtil, GradientOfNothingDrawsNothing) {
  ClearRampCache();
  Target t(4, 4);
  // None of these three calls may draw anything or build a ramp, as the check that every slot
  // stays empty confirms.
  GradientFill(t.dc, RECT{2, 2, 2, 4}, clBlack, false, clWhite);  // no width
  GradientFill(t.dc, RECT{3, 3, 1, 1}, clBlack, true, clWhite);   // inverted
  IntersectClipRect(t.dc, 0, 0, 1, 1);
  GradientFill(t.dc, RECT{2, 2, 4, 4}, clBlack, true, clWhite);   // outside the clip
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(t.At(x, y), Target::kMarker);
  for (int s = 0; s < RampSlots; ++s) EXPECT_TRUE(RampColors(s).empty());
}

TEST(ImgUtil, ColorSaturation) {
  struct Case {
    COLORREF c;
    int expected;
  };
  // Grey scores 0, and a pure primary or yellow scores 255. Dark colours such as (100, 100, 100)
  // and (159, 0, 0) score a fixed 200 whatever their hue.
  const Case cases[] = {
      {RGB(100, 100, 100), 200},  // dark: fixed value
      {RGB(159, 0, 0), 200},
      {RGB(255, 0, 0), 255},
      {RGB(200, 200, 200), 0},
      {RGB(200, 100, 100), 128},
      {RGB(160, 120, 80), 128},
      {RGB(255, 255, 0), 255},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorSaturation(TColor(c.c)), c.expected) << std::hex << c.c;
}
