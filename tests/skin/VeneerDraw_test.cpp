// Drawing from skin images, checked pixel by pixel. Pictures are written as
// rows of letters, one letter a colour: the nine pieces of a frame are
// a b c / d 1 2 e / d 3 4 e / f g h, 'k' is the key colour magenta and 'x'
// the destination's colour before drawing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "skin/VeneerForm.h"

namespace {

using Rows = std::vector<std::string>;

// Built once as a function-local static. 'k' is the key colour, while 'm' and 'n' lie 1 and 2
// above it in green, for the region tolerance cases.
const std::map<char, COLORREF>& Palette() {
  static const std::map<char, COLORREF> p = {
      {'a', RGB(200, 0, 0)},   {'b', RGB(0, 200, 0)},   {'c', RGB(0, 0, 200)},   {'d', RGB(200, 200, 0)},
      {'e', RGB(0, 200, 200)}, {'f', RGB(100, 0, 0)},   {'g', RGB(0, 100, 0)},   {'h', RGB(0, 0, 100)},
      {'1', RGB(10, 10, 10)},  {'2', RGB(60, 60, 60)},  {'3', RGB(110, 110, 110)}, {'4', RGB(160, 160, 160)},
      {'z', RGB(90, 40, 140)}, {'p', RGB(250, 120, 0)}, {'q', RGB(0, 120, 250)}, {'x', RGB(30, 90, 30)},
      {'k', RGB(255, 0, 255)}, {'m', RGB(255, 1, 255)}, {'n', RGB(255, 2, 255)},
  };
  return p;
}

// The width comes from the first row and the height from the row count. Palette().at throws on a
// letter outside the palette, so every letter used must be in it.
std::unique_ptr<TBitmap> Picture(const Rows& rows) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(int(rows[0].size()), int(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) b->Canvas()->SetPixel(int(x), int(y), TColor(Palette().at(rows[y][x])));
  return b;
}

// Each pixel's colour, masked to its low 24 bits, is matched against every palette entry. A colour
// with no entry reads as '?', which makes an unexpected pixel visible in the failure message.
Rows Read(TBitmap* b) {
  Rows rows;
  for (int y = 0; y < b->Height(); ++y) {
    std::string row;
    for (int x = 0; x < b->Width(); ++x) {
      COLORREF c = COLORREF(b->Canvas()->Pixel(x, y)) & 0xFFFFFF;
      char letter = '?';
      for (const auto& [l, colour] : Palette())
        if (colour == c) letter = l;
      row += letter;
    }
    rows.push_back(row);
  }
  return rows;
}

Rows Filled(int w, int h, char c) { return Rows(size_t(h), std::string(size_t(w), c)); }

// Two frames side by side: the nine-piece frame and a plain one.
const Rows TwoFrames = {"abbczzzz", "d12ezzzz", "d34ezzzz", "fgghzzzz"};
// The same two frames as TwoFrames, one above the other, for vertical frame layout.
const Rows TwoFramesStacked = {"abbc", "d12e", "d34e", "fggh", "zzzz", "zzzz", "zzzz", "zzzz"};
// One pixel each for the left, top, right and bottom margins.
const RECT OnePixelMargins{1, 1, 1, 1};

}  // namespace

TEST(SkinImage, NineSliceFitsTheFrameToTheTarget) {
  struct Case {
    const char* what;
    int w, h;
    bool tile;
    int frame;
    Rows want;
  };
  // First case traced: width 7 leaves a centre of 5 between the one-pixel margins, so the 2-wide
  // piece "12" repeats as 1,2,1,2,1. The height of 6 leaves 4 rows, which hold two whole repeats
  // of the 2-high piece.
  const Case cases[] = {
      {"tiled centre: the last tiles run past it and the right and bottom edges cover them",
       7, 6, true, 1,
       {"abbbbbc", "d12121e", "d34343e", "d12121e", "d34343e", "fgggggh"}},
      {"stretched centre", 6, 6, false, 1, {"abbbbc", "d1122e", "d1122e", "d3344e", "d3344e", "fggggh"}},
      {"the frame's own size", 4, 4, true, 1, {"abbc", "d12e", "d34e", "fggh"}},
      {"a centre smaller than its piece", 3, 3, true, 1, {"abc", "d1e", "fgh"}},
      {"frame 2", 3, 3, true, 2, Filled(3, 3, 'z')},
      {"a frame past the last is the last", 3, 3, true, 9, Filled(3, 3, 'z')},
      {"frame 0 is the first", 3, 3, true, 0, {"abc", "d1e", "fgh"}},
  };
  auto image = Picture(TwoFrames);
  auto stacked = Picture(TwoFramesStacked);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SliceSkinImage takes the target rectangle, the image, the margins, whether frames are
    // stacked vertically, tile or stretch, the frame count and the frame index. The cases show
    // index 0 and 1 both give the first frame, and an index past the count gives the last.
    auto b = SliceSkinImage({0, 0, c.w, c.h}, image.get(), OnePixelMargins, false, c.tile, 2, c.frame);
    ASSERT_TRUE(b);
    EXPECT_EQ(Read(b.get()), c.want);
    // The stacked image at an offset target must give the same pixels, so the returned bitmap is
    // only the target's size and does not depend on the rectangle's origin.
    auto v = SliceSkinImage({5, 5, 5 + c.w, 5 + c.h}, stacked.get(), OnePixelMargins, true, c.tile, 2, c.frame);
    ASSERT_TRUE(v);
    EXPECT_EQ(Read(v.get()), c.want) << "frames stacked";
  }
}

// Worked cases: in the first, margins of 2+2 exceed the target width of 2, so the horizontal
// margins are dropped and the whole 4-wide image is stretched into 2 columns, giving "pq". In the
// last, margins of 3+3 exceed the frame width of 4, so the frame is stretched whole into 8
// columns.
TEST(SkinImage, MarginsThatDoNotFitAreDroppedForTheirAxis) {
  struct Case {
    const char* what;
    Rows image;
    RECT margins;
    int w, h;
    Rows want;
  };
  const Case cases[] = {
      // Kept, the right corner would be drawn over the left one: "qq".
      {"left and right margins wider than the target", {"ppqq", "ppqq"}, {2, 0, 2, 0}, 2, 2, {"pq", "pq"}},
      {"top and bottom margins higher than the target", {"pp", "pp", "qq", "qq"}, {0, 2, 0, 2}, 2, 2, {"pp", "qq"}},
      // Kept, the corners would overlap the frame's middle: "ppq..pqq".
      {"margins wider than the frame", {"ppqq", "ppqq"}, {3, 0, 3, 0}, 8, 2, {"ppppqqqq", "ppppqqqq"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto image = Picture(c.image);
    // One frame, index 1, stretched rather than tiled.
    auto b = SliceSkinImage({0, 0, c.w, c.h}, image.get(), c.margins, false, false, 1, 1);
    ASSERT_TRUE(b);
    EXPECT_EQ(Read(b.get()), c.want);
  }
}

// An inverted rectangle, zero frames or an empty bitmap give no result at all. A zero-wide but
// otherwise valid rectangle gives a bitmap of width 0.
TEST(SkinImage, TargetsAndFrameCountsThatGiveNothing) {
  auto image = Picture(TwoFrames);
  EXPECT_FALSE(SliceSkinImage({4, 4, 2, 6}, image.get(), OnePixelMargins, false, true, 2, 1)) << "inverted target";
  EXPECT_FALSE(SliceSkinImage({0, 0, 4, 4}, image.get(), OnePixelMargins, false, true, 0, 1)) << "no frames";
  TBitmap empty;
  EXPECT_FALSE(SliceSkinImage({0, 0, 4, 4}, &empty, OnePixelMargins, false, true, 1, 1)) << "empty image";
  auto zero = SliceSkinImage({3, 3, 3, 7}, image.get(), OnePixelMargins, false, true, 2, 1);
  ASSERT_TRUE(zero) << "zero-wide target";
  EXPECT_EQ(zero->Width(), 0);

  auto dest = Picture(Filled(4, 4, 'x'));
  // Opaque drawing with a frame count of 0, then below an inverted rectangle: neither may touch
  // the destination, which stays all 'x'.
  DrawSkinImage(dest->Canvas()->Handle(), {0, 0, 4, 4}, image.get(), false, true, false, 0, 1, OnePixelMargins);
  DrawSkinImage(dest->Canvas()->Handle(), {4, 0, 0, 4}, image.get(), false, true, false, 2, 1, OnePixelMargins);
  EXPECT_EQ(Read(dest.get()), Filled(4, 4, 'x'));
}

// The 4x2 source is drawn into a rectangle of its own size, so stretching and centring change
// nothing. Only the keyed flag decides whether the 'k' pixels leave the destination's 'x' showing
// or are copied as magenta.
TEST(SkinImage, KeyedDrawingShowsTheSourceExceptAtKeyPixels) {
  auto source = Picture({"k1k2", "2kk1"});
  struct Case {
    const char* what;
    bool keyed;
    std::function<void(TBitmap* dest)> draw;
    Rows want;
  };
  // Columns 1 to 4 of the 6-wide destination, so columns 0 and 5 stay 'x' in every expected
  // picture.
  const RECT at{1, 0, 5, 2};
  const RECT none{0, 0, 0, 0};
  const Case cases[] = {
      {"DrawTransparent", true, [&](TBitmap* d) { DrawTransparent(d->Canvas()->Handle(), at, source.get(), clSkinKey); },
       {"xx1x2x", "x2xx1x"}},
      {"DrawSkinImage keyed", true,
       [&](TBitmap* d) { DrawSkinImage(d->Canvas()->Handle(), at, source.get(), false, false, true, 1, 1, none); },
       {"xx1x2x", "x2xx1x"}},
      {"DrawSkinImage opaque", false,
       [&](TBitmap* d) { DrawSkinImage(d->Canvas()->Handle(), at, source.get(), false, false, false, 1, 1, none); },
       {"xk1k2x", "x2kk1x"}},
      {"DrawSkinFrameStretched keyed", true,
       [&](TBitmap* d) { DrawSkinFrameStretched(d->Canvas()->Handle(), at, source.get(), true, 1, 1); },
       {"xx1x2x", "x2xx1x"}},
      {"DrawSkinFrameCentred keyed", true,
       [&](TBitmap* d) { DrawSkinFrameCentred(d->Canvas()->Handle(), at, source.get(), true, 1, 1); },
       {"xx1x2x", "x2xx1x"}},
      {"DrawSkinImageH keyed", true,
       [&](TBitmap* d) { DrawSkinImageH(d->Canvas(), at, source.get(), false, true, 1, 1, none); },
       {"xx1x2x", "x2xx1x"}},
      {"DrawSkinImageH opaque", false,
       [&](TBitmap* d) { DrawSkinImageH(d->Canvas(), at, source.get(), false, false, 1, 1, none); },
       {"xk1k2x", "x2kk1x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto dest = Picture(Filled(6, 2, 'x'));
    c.draw(dest.get());
    EXPECT_EQ(Read(dest.get()), c.want);
  }
}

// In the smaller-rectangle case the 4x4 picture starts at (1,1), one pixel up and left of the 1x1
// rectangle, and sticks out on every side. Three-slice "a12b" with one-pixel margins at width 6:
// the 2-wide middle "12" is stretched into 4 columns as "1122", and the 1-high image is stretched
// over 2 rows.
TEST(SkinImage, CentredThreeSliceAndHorizontalDrawing) {
  struct Case {
    const char* what;
    Rows image;
    int w, h;
    std::function<void(HDC dc, TCanvas* canvas, TBitmap* image)> draw;
    Rows want;
  };
  const Case cases[] = {
      {"centred in a larger rectangle", {"ab", "cd"}, 4, 4,
       [](HDC dc, TCanvas*, TBitmap* im) { DrawSkinFrameCentred(dc, {0, 0, 4, 4}, im, false, 1, 1); },
       {"xxxx", "xabx", "xcdx", "xxxx"}},
      {"centred in a smaller rectangle sticks out on every side", {"abbc", "d12e", "d34e", "fggh"}, 5, 5,
       [](HDC dc, TCanvas*, TBitmap* im) { DrawSkinFrameCentred(dc, {2, 2, 3, 3}, im, false, 1, 1); },
       {"xxxxx", "xabbc", "xd12e", "xd34e", "xfggh"}},
      {"three slices, the middle stretched", {"a12b"}, 6, 2,
       [](HDC dc, TCanvas*, TBitmap* im) { DrawSkinFrameThreeSlice(dc, {0, 0, 6, 2}, im, false, 1, 1, {1, 0, 1, 0}); },
       {"a1122b", "a1122b"}},
      {"three slices of a frame wider than the rectangle: stretched whole", {"ppqq"}, 2, 1,
       [](HDC dc, TCanvas*, TBitmap* im) { DrawSkinFrameThreeSlice(dc, {0, 0, 2, 1}, im, false, 1, 1, {1, 0, 1, 0}); },
       {"pq"}},
      {"horizontal: the middle repeated, the right piece over its overrun", {"a12b"}, 7, 2,
       [](HDC, TCanvas* c, TBitmap* im) { DrawSkinImageH(c, {0, 0, 7, 2}, im, false, false, 1, 1, {1, 0, 1, 0}); },
       {"a12121b", "a12121b"}},
      {"horizontal, the second of two stacked frames", {"a12b", "pqqp"}, 5, 1,
       [](HDC, TCanvas* c, TBitmap* im) { DrawSkinImageH(c, {0, 0, 5, 1}, im, true, false, 2, 2, {1, 0, 1, 0}); },
       {"pqqqp"}},
      {"tiles repeat from the target's corner", {"12", "34"}, 5, 3,
       [](HDC, TCanvas* c, TBitmap* im) { TileBitmap(c, {0, 0, 3, 3}, im, {0, 0, 2, 2}); },
       {"1212x", "3434x", "1212x"}},
  };
  // Each destination starts filled with 'x', so any pixel the draw leaves alone reads back as 'x'.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto image = Picture(c.image);
    auto dest = Picture(Filled(c.w, c.h, 'x'));
    c.draw(dest->Canvas()->Handle(), dest->Canvas(), image.get());
    EXPECT_EQ(Read(dest.get()), c.want);
  }
}

// Margins of 2+2 equal the image width of 4, so the middle piece is empty. The call has to return,
// and only the two ends are checked. Columns 2 and 3 are left unchecked.
TEST(SkinImage, HorizontalDrawingWithAnEmptyMiddleEnds) {
  auto image = Picture({"a12b"});
  auto dest = Picture(Filled(6, 1, 'x'));
  DrawSkinImageH(dest->Canvas(), {0, 0, 6, 1}, image.get(), false, false, 1, 1, {2, 0, 2, 0});
  Rows got = Read(dest.get());
  EXPECT_EQ(got[0].substr(0, 2), "a1");
  EXPECT_EQ(got[0].substr(4), "2b");
}

// Tolerance applies per channel around the key. 'm' is the key plus 1 in green and 'n' the key
// plus 2. So at tolerance 1, 'k' and 'm' fall out of the region and 'n' stays in; at tolerance 0,
// only 'k' falls out.
TEST(SkinImage, RegionOfTheNonKeyPixels) {
  struct Case {
    const char* what;
    Rows image;
    int tol;
    Rows inside;  // '#' inside the region
  };
  const Case cases[] = {
      {"tolerance 1 takes key + 1 as key, not key + 2", {"km1nk", "1kkm2", "kkkkk"}, 1, {"..##.", "#...#", "....."}},
      {"no tolerance", {"km1nk", "1kkm2", "kkkkk"}, 0, {".###.", "#..##", "....."}},
      {"all key", Filled(4, 3, 'k'), 1, Filled(4, 3, '.')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto image = Picture(c.image);
    // The region is built with its origin at (10, 20), so image pixel (x, y) is tested at (10+x,
    // 20+y).
    HRGN rgn = BitmapToRegion(image.get(), 10, 20, c.tol, c.tol, c.tol, clSkinKey);
    ASSERT_TRUE(rgn);
    Rows got;
    // Sampling runs one pixel past every side of the image. This is why the expected rows are
    // wrapped in a border of '.'.
    for (int y = 19; y < 20 + image->Height() + 1; ++y) {
      std::string row;
      for (int x = 9; x < 10 + image->Width() + 1; ++x) row += PtInRegion(rgn, x, y) ? '#' : '.';
      got.push_back(row);
    }
    Rows want;
    want.push_back(std::string(c.inside[0].size() + 2, '.'));
    for (const std::string& r : c.inside) want.push_back("." + r + ".");
    want.push_back(want[0]);
    EXPECT_EQ(got, want);
    RECT box;
    // An image that is all key still yields a region handle, but one that is empty.
    if (c.inside == Filled(4, 3, '.')) EXPECT_EQ(GetRgnBox(rgn, &box), NULLREGION);
    DeleteObject(rgn);
  }
}

// Every pixel of the 120x50 board is checked, and a 'p' must be inside the region and a 'k'
// outside it.
TEST(SkinImage, RegionOfManyRunsIsWhole) {
  // A chequer board gives one run per non-key pixel: more than one batch.
  const int w = 120, h = 50;
  Rows rows;
  for (int y = 0; y < h; ++y) {
    std::string r;
    // Pixels where x+y is even are 'p' and the others key, so no two 'p' pixels touch in a row.
    for (int x = 0; x < w; ++x) r += ((x + y) % 2) ? 'k' : 'p';
    rows.push_back(r);
  }
  auto image = Picture(rows);
  HRGN rgn = BitmapToRegion(image.get(), 0, 0, 1, 1, 1, clSkinKey);
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (bool(PtInRegion(rgn, x, y)) != (rows[size_t(y)][size_t(x)] == 'p')) ++wrong;
  EXPECT_EQ(wrong, 0);
  DeleteObject(rgn);
}
