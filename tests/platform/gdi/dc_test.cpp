/*
 * Tests device context state: surface DCs with an origin and a visible region, system colour
 * brushes, how clip regions combine and are queried, GetObject buffer sizes, SaveDC and RestoreDC,
 * deletion of selected objects, memory DC bitmap formats and brush origins. Drawing tests wrap a
 * white gdi::Surface in a Canvas, fill with a brush and compare the surface with a character
 * picture drawn by Picture through kLegend. Query tests compare returned rectangles and region
 * complexity codes instead. Clip rectangles are given in logical coordinates at the time of the
 * call and kept in device coordinates, which several cases depend on.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/gdi.h"
#include "picture.h"

using gdi_test::Picture;
using gdi_test::Rows;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
// Maps 0xRRGGBB surface pixels to picture characters; kRed is the COLORREF 0x0000FF but shows on
// the surface as 0xFF0000, hence 'R'.
const std::map<uint32_t, char> kLegend = {{0xFFFFFF, '.'}, {0xFF0000, 'R'}, {0x000000, 'k'}, {0x0000FF, 'B'}};

// A white surface with a DC over it.
struct Canvas {
  gdi::Surface s;
  HDC dc;
  // ox and oy place the DC on the surface and vis limits drawing to that region of the device.
  Canvas(int w, int h, int ox = 0, int oy = 0, HRGN vis = nullptr) : s(w, h, 0xFFFFFF) {
    dc = gdi::CreateSurfaceDC(&s, ox, oy, vis);
  }
  // The DC is deleted in the body, before the surface member is destroyed, so it never refers to a
  // freed surface.
  ~Canvas() { DeleteDC(dc); }
  std::string Pic() const { return Picture(s, kLegend); }
};

struct Brush {
  HBRUSH h;
  explicit Brush(COLORREF c) : h(CreateSolidBrush(c)) {}
  ~Brush() { DeleteObject(h); }
};

TEST(SurfaceDC, OriginAndVisibleRegionPlaceDrawing) {
  // Logical (0,0) at (2,1) of the surface; only device (0,0)-(3,2) visible.
  HRGN vis = CreateRectRgn(0, 0, 3, 2);
  Canvas c(6, 4, 2, 1, vis);
  DeleteObject(vis);  // the DC keeps its own copy
  Brush red(kRed);
  RECT all{-10, -10, 10, 10};
  // The fill reaches far past the surface, so the red area is exactly the visible region: surface
  // columns 2..4, rows 1..2.
  FillRect(c.dc, &all, red.h);
  EXPECT_EQ(c.Pic(), Rows({"......", "..RRR.", "..RRR.", "......"}));
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{0, 0, 3, 2}));
}

TEST(SurfaceDC, FillRectTakesSystemColourIndexes) {
  Canvas c(2, 1);
  RECT r{0, 0, 1, 1};
  // COLOR_WINDOWTEXT + 1 passed as a brush handle selects a system colour, which paints black
  // here.
  FillRect(c.dc, &r, reinterpret_cast<HBRUSH>(intptr_t(COLOR_WINDOWTEXT + 1)));
  EXPECT_EQ(c.Pic(), "k.");
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
  LOGBRUSH lb;
  // GetObject on a system colour brush fills a LOGBRUSH whose colour must equal that system
  // colour.
  ASSERT_EQ(GetObject(GetSysColorBrush(COLOR_HIGHLIGHT), sizeof lb, &lb), int(sizeof lb));
  EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_HIGHLIGHT));
}

TEST(Clipping, Composition) {
  // Each case starts from a fresh 6 x 4 canvas and fills everything red.
  struct Case {
    const char* name;
    // Runs on the DC before the fill; any region it creates it deletes itself once selected, since
    // the DC keeps its own copy.
    void (*setup)(HDC);
    std::string picture;
    // Expected GetClipBox result: NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int complexity;
  } cases[] = {
      {"intersect", [](HDC dc) { IntersectClipRect(dc, 1, 1, 4, 3); },
       Rows({"......", ".RRR..", ".RRR..", "......"}), SIMPLEREGION},
      {"exclude without a clip region", [](HDC dc) { ExcludeClipRect(dc, 1, 1, 5, 3); },
       Rows({"RRRRRR", "R....R", "R....R", "RRRRRR"}), COMPLEXREGION},
      {"intersect then exclude", [](HDC dc) {
         // Columns 0..4 minus the square 1..3 leaves a one-pixel ring in the left four columns.
         IntersectClipRect(dc, 0, 0, 4, 4);
         ExcludeClipRect(dc, 1, 1, 3, 3);
       }, Rows({"RRRR..", "R..R..", "R..R..", "RRRR.."}), COMPLEXREGION},
      {"viewport origin moves clip rectangles", [](HDC dc) {
         // The clip is set while the origin is (2,1), so logical 0..2 becomes device 2..4 and
         // stays there after the origin is reset.
         SetViewportOrgEx(dc, 2, 1, nullptr);
         IntersectClipRect(dc, 0, 0, 2, 2);
         SetViewportOrgEx(dc, 0, 0, nullptr);
       }, Rows({"......", "..RR..", "..RR..", "......"}), SIMPLEREGION},
      {"selected region is in device units", [](HDC dc) {
         // SelectClipRgn takes device coordinates, so the origin set here does not move the
         // region.
         SetViewportOrgEx(dc, 3, 3, nullptr);
         HRGN r = CreateRectRgn(0, 0, 2, 1);
         SelectClipRgn(dc, r);
         DeleteObject(r);
         SetViewportOrgEx(dc, 0, 0, nullptr);
       }, Rows({"RR....", "......", "......", "......"}), SIMPLEREGION},
      {"ExtSelectClipRgn OR adds", [](HDC dc) {
         // OR with the existing clip of pixel (0,0) adds the far corner, making a two-piece
         // region.
         IntersectClipRect(dc, 0, 0, 1, 1);
         HRGN r = CreateRectRgn(5, 3, 6, 4);
         ExtSelectClipRgn(dc, r, RGN_OR);
         DeleteObject(r);
       }, Rows({"R.....", "......", "......", ".....R"}), COMPLEXREGION},
      {"ExtSelectClipRgn DIFF", [](HDC dc) {
         // With no earlier clip the difference starts from the whole 6 x 4 device, leaving column
         // 5.
         HRGN r = CreateRectRgn(0, 0, 5, 4);
         ExtSelectClipRgn(dc, r, RGN_DIFF);
         DeleteObject(r);
       }, Rows({".....R", ".....R", ".....R", ".....R"}), SIMPLEREGION},
      {"SelectClipRgn(nullptr) removes it", [](HDC dc) {
         // Dropping the clip region undoes the intersect, so the whole canvas fills.
         IntersectClipRect(dc, 0, 0, 1, 1);
         SelectClipRgn(dc, nullptr);
       }, Rows({"RRRRRR", "RRRRRR", "RRRRRR", "RRRRRR"}), SIMPLEREGION},
      {"empty intersection", [](HDC dc) {
         // Disjoint rectangles intersect to nothing: nothing is drawn and GetClipBox reports
         // NULLREGION.
         IntersectClipRect(dc, 0, 0, 2, 2);
         IntersectClipRect(dc, 3, 3, 5, 5);
       }, Rows({"......", "......", "......", "......"}), NULLREGION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas cv(6, 4);
    c.setup(cv.dc);
    Brush red(kRed);
    RECT all{0, 0, 6, 4};
    FillRect(cv.dc, &all, red.h);
    EXPECT_EQ(cv.Pic(), c.picture);
    RECT box;
    EXPECT_EQ(GetClipBox(cv.dc, &box), c.complexity);
  }
}

TEST(Clipping, VisibilityQueriesAndClipRegionCopy) {
  Canvas c(10, 10);
  HRGN out = CreateRectRgn(0, 0, 0, 0);
  // No clip region yet, so the answer is 0.
  EXPECT_EQ(GetClipRgn(c.dc, out), 0);
  IntersectClipRect(c.dc, 2, 2, 5, 5);
  // Moving the origin after setting the clip shows both spaces: the region stays at device 2..5,
  // while the clip box reads 1..4 in logical units.
  SetViewportOrgEx(c.dc, 1, 1, nullptr);
  EXPECT_EQ(GetClipRgn(c.dc, out), 1);
  RECT box;
  GetRgnBox(out, &box);
  EXPECT_EQ(box, (RECT{2, 2, 5, 5})) << "device coordinates";
  GetClipBox(c.dc, &box);
  EXPECT_EQ(box, (RECT{1, 1, 4, 4})) << "logical coordinates";
  // Points are logical: (4,4) is device (5,5), on the clip's exclusive right edge, and (0,1) is
  // device (1,2), left of the clip.
  struct { int x, y; BOOL vis; } pts[] = {{1, 1, TRUE}, {3, 3, TRUE}, {4, 4, FALSE}, {0, 1, FALSE}};
  for (auto& p : pts) EXPECT_EQ(PtVisible(c.dc, p.x, p.y), p.vis) << p.x << "," << p.y;
  // in overlaps the clip at logical (3,3); outside starts at logical x 4, the clip's exclusive
  // right edge.
  RECT in{3, 3, 8, 8}, outside{4, 0, 9, 9};
  EXPECT_TRUE(RectVisible(c.dc, &in));
  EXPECT_FALSE(RectVisible(c.dc, &outside));
  DeleteObject(out);
}

// A DC without a clip region starts a combination from the device itself:
// a memory DC's bitmap, a window DC's visible part. The region asked back
// is bounded by it.
TEST(Clipping, CombiningWithoutAClipStartsFromTheDevice) {
  struct Case {
    const char* name;
    int mode;
    RECT rgn;
    RECT box;  // of the clip region afterwards
    int complexity;
  };
  // On the 10 x 8 bitmap, AND keeps 2..5, OR and XOR start from the whole device, and DIFF of a
  // strip covering x < 4 leaves x 4..10.
  const Case cases[] = {
      {"AND", RGN_AND, {2, 2, 5, 5}, {2, 2, 5, 5}, SIMPLEREGION},
      {"OR", RGN_OR, {2, 2, 5, 5}, {0, 0, 10, 8}, SIMPLEREGION},
      {"OR beyond the device", RGN_OR, {8, 6, 14, 12}, {0, 0, 14, 12}, SIMPLEREGION},
      {"XOR", RGN_XOR, {2, 2, 5, 5}, {0, 0, 10, 8}, COMPLEXREGION},
      {"DIFF", RGN_DIFF, {2, 2, 5, 5}, {0, 0, 10, 8}, COMPLEXREGION},
      {"DIFF of the left part", RGN_DIFF, {-3, -3, 4, 20}, {4, 0, 10, 8}, SIMPLEREGION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDC mem = CreateCompatibleDC(nullptr);
    // A 10 x 8 bitmap, so the device bounds differ from the combined rectangles.
    HBITMAP bm = CreateBitmap(10, 8, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(mem, bm);
    HRGN r = CreateRectRgnIndirect(&c.rgn);
    EXPECT_EQ(ExtSelectClipRgn(mem, r, c.mode), c.complexity);
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetClipRgn(mem, out), 1);
    RECT box;
    GetRgnBox(out, &box);
    EXPECT_EQ(box, c.box);
    DeleteObject(out);
    DeleteObject(r);
    // The original bitmap goes back before the bitmap and DC are deleted, so neither is in use
    // when deleted.
    SelectObject(mem, old);
    DeleteObject(bm);
    DeleteDC(mem);
  }
  // A window-like DC: only device (0,0)-(3,2) of it is visible.
  HRGN vis = CreateRectRgn(0, 0, 3, 2);
  Canvas cv(6, 4, 2, 1, vis);
  DeleteObject(vis);
  HRGN corner = CreateRectRgn(0, 0, 1, 1);
  // Taking a corner out of the visible 3 x 2 area leaves an L shape, hence COMPLEXREGION, whose
  // box is still the visible area.
  EXPECT_EQ(ExtSelectClipRgn(cv.dc, corner, RGN_DIFF), COMPLEXREGION);
  HRGN out = CreateRectRgn(0, 0, 0, 0);
  ASSERT_EQ(GetClipRgn(cv.dc, out), 1);
  RECT box;
  GetRgnBox(out, &box);
  EXPECT_EQ(box, (RECT{0, 0, 3, 2}));
  ExcludeClipRect(cv.dc, 0, 0, 1, 1);
  // Dropping the clip region discards the earlier exclusion, so the next ExcludeClipRect starts
  // again from the visible area: 0..3 minus column 2 leaves 0..2 x 0..2.
  SelectClipRgn(cv.dc, nullptr);
  EXPECT_EQ(ExcludeClipRect(cv.dc, 2, 0, 3, 2), SIMPLEREGION);
  GetClipRgn(cv.dc, out);
  GetRgnBox(out, &box);
  EXPECT_EQ(box, (RECT{0, 0, 2, 2})) << "ExcludeClipRect starts from the device too";
  DeleteObject(out);
  DeleteObject(corner);
}

// GetClipRgn: 0 without a clip region whatever region handle it is given,
// -1 for a DC or a region that is not there.
TEST(Clipping, ClipRegionQueryAnswers) {
  Canvas c(10, 10);
  // out starts as a 1 x 1 region at (1,1), so the test can see it is left alone while there is no
  // clip.
  HRGN out = CreateRectRgn(1, 1, 2, 2);
  EXPECT_EQ(GetClipRgn(c.dc, out), 0);
  EXPECT_EQ(GetClipRgn(c.dc, nullptr), 0);
  EXPECT_EQ(GetClipRgn(c.dc, HRGN(intptr_t(0x4321))), 0);
  RECT box;
  GetRgnBox(out, &box);
  EXPECT_EQ(box, (RECT{1, 1, 2, 2})) << "left as it was";
  EXPECT_EQ(GetClipRgn(HDC(intptr_t(0x1234)), out), -1);
  IntersectClipRect(c.dc, 0, 0, 3, 3);
  EXPECT_EQ(GetClipRgn(c.dc, nullptr), -1);
  EXPECT_EQ(GetClipRgn(c.dc, out), 1);
  DeleteObject(out);
}

// GetObject with a buffer too short for the object's structure answers 0
// and writes nothing (pens and bitmaps); without a buffer it tells the size.
TEST(Objects, GetObjectWithAShortBuffer) {
  HPEN pen = CreatePen(PS_SOLID, 3, kRed);
  HBITMAP ddb = CreateBitmap(4, 4, 1, 32, nullptr);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 4;
  bi.bmiHeader.biHeight = 4;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  struct Case {
    const char* what;
    HGDIOBJ obj;
    int size;
    int result;
  };
  // A DIB section given a buffer too small for a DIBSECTION but large enough for a BITMAP gets the
  // BITMAP part; only below a BITMAP does the call fail.
  const Case cases[] = {
      {"pen, no buffer", pen, -1, int(sizeof(LOGPEN))},
      {"pen, one byte short", pen, int(sizeof(LOGPEN)) - 1, 0},
      {"pen, style only", pen, int(sizeof(UINT)), 0},
      {"pen, whole", pen, int(sizeof(LOGPEN)), int(sizeof(LOGPEN))},
      {"pen, more room", pen, int(sizeof(LOGPEN)) + 8, int(sizeof(LOGPEN))},
      {"bitmap, no buffer", ddb, -1, int(sizeof(BITMAP))},
      {"bitmap, one byte short", ddb, int(sizeof(BITMAP)) - 1, 0},
      {"bitmap, whole", ddb, int(sizeof(BITMAP)), int(sizeof(BITMAP))},
      {"DIB section, short of a DIBSECTION", dib, int(sizeof(DIBSECTION)) - 1, int(sizeof(BITMAP))},
      {"DIB section, short of a BITMAP", dib, int(sizeof(BITMAP)) - 1, 0},
      {"DIB section, whole", dib, int(sizeof(DIBSECTION)), int(sizeof(DIBSECTION))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The buffer is filled with a marker byte so any write shows: a failed call must leave byte 0
    // alone, and no call may write at or beyond index size.
    unsigned char buf[sizeof(DIBSECTION) + 16];
    std::memset(buf, 0xB0, sizeof buf);
    // A negative size marks the query-only call with a null buffer, which returns the structure
    // size.
    int n = c.size < 0 ? GetObjectW(c.obj, 0, nullptr) : GetObjectW(c.obj, c.size, buf);
    EXPECT_EQ(n, c.result);
    if (c.size >= 0 && c.result == 0) EXPECT_EQ(buf[0], 0xB0) << "nothing written";
    if (c.size >= 0) EXPECT_EQ(buf[c.size], 0xB0) << "nothing written past the size";
  }
  DeleteObject(pen);
  DeleteObject(ddb);
  DeleteObject(dib);
}

TEST(SaveRestore, StatesComeBackInOrder) {
  Canvas c(4, 1);
  Brush red(kRed), blue(RGB(0, 0, 255));
  SelectObject(c.dc, red.h);
  SetTextColor(c.dc, RGB(1, 2, 3));
  // SaveDC returns the new level: 1 for the first save, 2 for the second.
  int l1 = SaveDC(c.dc);
  IntersectClipRect(c.dc, 0, 0, 1, 1);
  SelectObject(c.dc, blue.h);
  SetViewportOrgEx(c.dc, 5, 5, nullptr);
  int l2 = SaveDC(c.dc);
  SetTextColor(c.dc, RGB(9, 9, 9));
  EXPECT_EQ(l1, 1);
  EXPECT_EQ(l2, 2);
  // -1 restores the latest save, level 2, which had origin (5,5) and the first text colour.
  EXPECT_TRUE(RestoreDC(c.dc, -1));
  EXPECT_EQ(GetTextColor(c.dc), RGB(1, 2, 3));
  POINT org;
  GetViewportOrgEx(c.dc, &org);
  EXPECT_EQ(org, (POINT{5, 5}));
  // Restoring level 1 drops level 2 as well and returns to the state before the clip, the blue
  // brush and the origin.
  EXPECT_TRUE(RestoreDC(c.dc, 1));
  GetViewportOrgEx(c.dc, &org);
  EXPECT_EQ(org, (POINT{0, 0}));
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), static_cast<HGDIOBJ>(red.h));
  RECT all{0, 0, 4, 1};
  FillRect(c.dc, &all, static_cast<HBRUSH>(GetCurrentObject(c.dc, OBJ_BRUSH)));
  EXPECT_EQ(c.Pic(), "RRRR") << "clip region restored";
  EXPECT_FALSE(RestoreDC(c.dc, 1)) << "level already gone";
}

TEST(Objects, DeletingASelectedBrushWaitsForDeselection) {
  Canvas c(2, 1);
  HBRUSH b = CreateSolidBrush(kRed);
  HGDIOBJ old = SelectObject(c.dc, b);
  EXPECT_EQ(old, GetStockObject(WHITE_BRUSH));
  // Deleting a selected brush reports success, yet the brush keeps painting until it is
  // deselected.
  EXPECT_TRUE(DeleteObject(b));
  RECT all{0, 0, 2, 1};
  FillRect(c.dc, &all, static_cast<HBRUSH>(GetCurrentObject(c.dc, OBJ_BRUSH)));
  EXPECT_EQ(c.Pic(), "RR");
  // Deselecting completes the deletion, after which the handle no longer names an object.
  SelectObject(c.dc, old);
  EXPECT_EQ(GetObjectType(b), 0u);
  // Stock objects survive DeleteObject.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), OBJ_BRUSH);
}

TEST(MemoryDC, CompatibleBitmapsFollowTheSelectedFormat) {
  HDC mem = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetObjectType(mem), OBJ_MEMDC);
  BITMAP bm;
  // A new memory DC holds a 1 x 1 monochrome bitmap.
  HGDIOBJ initial = GetCurrentObject(mem, OBJ_BITMAP);
  ASSERT_EQ(GetObject(initial, sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // Compatible with a memory DC that still holds its initial bitmap: monochrome.
  HBITMAP mono = CreateCompatibleBitmap(mem, 8, 2);
  GetObject(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  Canvas screen(1, 1);
  // A bitmap compatible with a surface DC gets 32 bits per pixel.
  HBITMAP colour = CreateCompatibleBitmap(screen.dc, 8, 2);
  GetObject(colour, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(bm.bmWidth, 8);
  EXPECT_EQ(bm.bmHeight, 2);
  // Selecting returns the bitmap it replaces, here the initial one.
  EXPECT_EQ(SelectObject(mem, colour), initial);
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, colour), nullptr) << "a bitmap lives in one DC at a time";
  Brush red(kRed);
  RECT r{2, 0, 4, 2};
  FillRect(mem, &r, red.h);
  // Every pixel outside r is expected black, so the compatible bitmap starts zeroed.
  EXPECT_EQ(Picture(*gdi::GetDCSurface(mem), kLegend), Rows({"kkRRkkkk", "kkRRkkkk"}));
  // Colours drawn into a monochrome bitmap become black or white.
  SelectObject(mem, mono);
  // Red becomes black in the monochrome bitmap; only the white brush gives '.'.
  FillRect(mem, &r, red.h);
  RECT w{5, 0, 6, 2};
  FillRect(mem, &w, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(Picture(*gdi::GetDCSurface(mem), kLegend), Rows({"kkkkk.kk", "kkkkk.kk"}));
  // The DCs go first, so mono, still selected in mem, is no longer selected when its DeleteObject
  // runs.
  DeleteDC(other);
  DeleteDC(mem);
  DeleteObject(mono);
  DeleteObject(colour);
}

TEST(Brushes, HatchAndPatternFollowTheBrushOrigin) {
  Canvas c(8, 8);
  HBRUSH h = CreateHatchBrush(HS_CROSS, kRed);
  RECT all{0, 0, 8, 8};
  // Transparent background mode leaves the gaps between hatch lines unpainted, so they stay white.
  SetBkMode(c.dc, TRANSPARENT);
  // With the brush origin at (4,4) the expected picture puts the cross's lines on row 3 and column
  // 3.
  SetBrushOrgEx(c.dc, 4, 4, nullptr);
  FillRect(c.dc, &all, h);
  EXPECT_EQ(c.Pic(), Rows({"...R....", "...R....", "...R....", "RRRRRRRR", "...R....", "...R....", "...R....",
                           "...R...."}));
  DeleteObject(h);
  // A monochrome pattern takes the DC's text (0 bits) and background (1 bits) colours.
  uint8_t raw[4] = {0x40, 0x00, 0x80, 0x00};  // rows "01", "10", each padded to 16 bits
  HBITMAP pat = CreateBitmap(2, 2, 1, 1, raw);
  HBRUSH pb = CreatePatternBrush(pat);
  Canvas d(4, 2);
  SetTextColor(d.dc, kRed);
  SetBkColor(d.dc, RGB(0, 0, 255));
  RECT r{0, 0, 4, 2};
  // Row 0 bits 01 give text then background colour, R B repeated across four columns; row 1 is the
  // reverse.
  FillRect(d.dc, &r, pb);
  EXPECT_EQ(d.Pic(), Rows({"RBRB", "BRBR"}));
  DeleteObject(pb);
  DeleteObject(pat);
}

}  // namespace
