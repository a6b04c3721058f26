/*
 * Exercises the region API: combining, keeping a canonical form, point and rectangle hit tests,
 * offsetting, shapes from ellipses and polygons, the RGNDATA round trip, and rejection of bad data
 * and deleted handles. Results are read back as rectangle lists through gdi::GetRegionRects or as
 * '#'/'.' pictures through RegionPicture. The rectangle-list expectations spell out a banded
 * order: bands from top to bottom, and rectangles within a band from left to right.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"
#include "picture.h"

using gdi_test::RegionPicture;
using gdi_test::Rows;

namespace {

// Owns one region handle and deletes it when it goes out of scope. It converts implicitly, so it
// can be passed wherever an HRGN is taken.
struct Rgn {
  HRGN h;
  explicit Rgn(HRGN r) : h(r) {}
  ~Rgn() { DeleteObject(h); }
  operator HRGN() const { return h; }
};

// The OR and XOR cases show the banding: edges of A and B fall at y=2 and y=4, so the results
// split into three bands.
TEST(Regions, CombineModes) {
  // Two overlapping squares:  A = (0,0)-(4,4), B = (2,2)-(6,6).
  struct Case {
    int mode;
    int complexity;
    std::vector<RECT> rects;
  } cases[] = {
      {RGN_AND, SIMPLEREGION, {{2, 2, 4, 4}}},
      {RGN_OR, COMPLEXREGION, {{0, 0, 4, 2}, {0, 2, 6, 4}, {2, 4, 6, 6}}},
      {RGN_XOR, COMPLEXREGION, {{0, 0, 4, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {2, 4, 6, 6}}},
      {RGN_DIFF, COMPLEXREGION, {{0, 0, 4, 2}, {0, 2, 2, 4}}},
      {RGN_COPY, SIMPLEREGION, {{0, 0, 4, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Every pass builds fresh sources and an empty destination, so no mode sees the result of an
    // earlier one.
    Rgn a(CreateRectRgn(0, 0, 4, 4)), b(CreateRectRgn(2, 2, 6, 6)), d(CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.complexity);
    auto got = gdi::GetRegionRects(d);
    ASSERT_EQ(got.size(), c.rects.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], c.rects[i]) << i;
  }
}

TEST(Regions, CombineIntoASource) {
  Rgn a(CreateRectRgn(0, 0, 4, 4)), b(CreateRectRgn(4, 0, 8, 4));
  // Touching rectangles join into one: the form is canonical.
  EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), SIMPLEREGION);
  RECT box;
  EXPECT_EQ(GetRgnBox(a, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{0, 0, 8, 4}));
  // XOR of a region with itself leaves nothing; GetRgnBox then reports NULLREGION and an all-zero
  // box.
  EXPECT_EQ(CombineRgn(a, a, a, RGN_XOR), NULLREGION);
  EXPECT_EQ(GetRgnBox(a, &box), NULLREGION);
  EXPECT_EQ(box, (RECT{0, 0, 0, 0}));
  // A null source and an unknown mode value both yield ERROR.
  EXPECT_EQ(CombineRgn(a, a, nullptr, RGN_OR), ERROR);
  EXPECT_EQ(CombineRgn(a, a, b, 9), ERROR);
}

// After only the top bar and the right block are joined, the lower-left block is missing, so the
// regions differ. Adding it merges all three pieces into the same single rectangle as whole.
TEST(Regions, EqualityIgnoresHowARegionWasBuilt) {
  Rgn whole(CreateRectRgn(0, 0, 6, 6));
  Rgn parts(CreateRectRgn(0, 0, 6, 2)), mid(CreateRectRgn(0, 2, 3, 6)), right(CreateRectRgn(3, 2, 6, 6));
  CombineRgn(parts, parts, right, RGN_OR);
  EXPECT_FALSE(EqualRgn(whole, parts));
  CombineRgn(parts, parts, mid, RGN_OR);
  EXPECT_TRUE(EqualRgn(whole, parts));
  EXPECT_EQ(gdi::GetRegionRects(parts).size(), 1u);
}

// r is a 4x4 square with a 2x2 hole at (1,1)-(3,3). Points on the hole's excluded far edge, such
// as (3,3) and (3,1), are therefore inside r.
TEST(Regions, PointAndRectangleTests) {
  Rgn r(CreateRectRgn(0, 0, 4, 4));
  Rgn hole(CreateRectRgn(1, 1, 3, 3));
  CombineRgn(r, r, hole, RGN_DIFF);
  struct { int x, y; BOOL in; } pts[] = {{0, 0, TRUE}, {3, 3, TRUE}, {4, 0, FALSE}, {1, 1, FALSE},
                                        {2, 2, FALSE}, {3, 1, TRUE}, {-1, 2, FALSE}, {0, 4, FALSE}};
  for (auto& p : pts) EXPECT_EQ(PtInRegion(r, p.x, p.y), p.in) << p.x << "," << p.y;
  // RectInRegion is true when any pixel overlaps. {1,1,4,3} reaches column 3 beyond the hole, and
  // {-5,-5,1,1} touches pixel (0,0). The inverted {3,3,1,1} is not reordered and counts as
  // outside.
  struct { RECT rc; BOOL in; } rcs[] = {{{1, 1, 3, 3}, FALSE}, {{1, 1, 4, 3}, TRUE}, {{4, 4, 9, 9}, FALSE},
                                       {{3, 3, 1, 1}, FALSE}, {{-5, -5, 1, 1}, TRUE}};
  for (auto& c : rcs) EXPECT_EQ(RectInRegion(r, &c.rc), c.in) << c.rc;
}

TEST(Regions, OffsetAndSetRect) {
  Rgn r(CreateRectRgn(0, 0, 2, 2));
  EXPECT_EQ(OffsetRgn(r, 3, -1), SIMPLEREGION);
  RECT box;
  GetRgnBox(r, &box);
  EXPECT_EQ(box, (RECT{3, -1, 5, 1}));
  // Swapped corners are put in order here: (5,5,1,1) gives the box {1,1,5,5}.
  SetRectRgn(r, 5, 5, 1, 1);
  GetRgnBox(r, &box);
  EXPECT_EQ(box, (RECT{1, 1, 5, 5}));
}

// Each picture pins down how a region is rasterised with right and bottom edges excluded. For
// example, the square polygon (1,1)-(4,3) covers columns 1 to 3 and rows 1 to 2.
TEST(Regions, Shapes) {
  struct Case {
    const char* name;
    // Created inside the initializer and deleted in the loop after its check.
    HRGN rgn;
    int w, h;
    std::string picture;
  } cases[] = {
      {"round rectangle", CreateRoundRectRgn(0, 0, 8, 6, 4, 4), 8, 6,
       Rows({".######.", "########", "########", "########", "########", ".######."})},
      {"ellipse", CreateEllipticRgn(0, 0, 6, 6), 6, 6,
       Rows({".####.", "######", "######", "######", "######", ".####."})},
      {"triangle", [] {
         POINT p[] = {{0, 0}, {6, 0}, {0, 6}};
         return CreatePolygonRgn(p, 3, ALTERNATE);
       }(), 6, 6,
       Rows({"#####.", "####..", "###...", "##....", "#.....", "......"})},
      {"square polygon equals its rectangle", [] {
         POINT p[] = {{1, 1}, {4, 1}, {4, 3}, {1, 3}};
         return CreatePolygonRgn(p, 4, ALTERNATE);
       }(), 5, 4,
       Rows({".....", ".###.", ".###.", "....."})},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RegionPicture(c.rgn, c.w, c.h), c.picture);
    DeleteObject(c.rgn);
  }
}

TEST(Regions, PolygonFillModes) {
  // A path that goes round the same square twice, the second time inside:
  // two nested squares with the same orientation.
  POINT p[] = {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {0, 0}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}};
  // ALTERNATE fills where a scan line has crossed an odd number of edges, so the inner square
  // becomes a hole. WINDING fills wherever the winding count is nonzero; both loops turn the same
  // way, so the inner square counts twice and stays filled.
  Rgn alt(CreatePolygonRgn(p, 10, ALTERNATE)), wind(CreatePolygonRgn(p, 10, WINDING));
  EXPECT_EQ(RegionPicture(alt, 6, 6),
            Rows({"######", "######", "##..##", "##..##", "######", "######"}));
  EXPECT_EQ(RegionPicture(wind, 6, 6),
            Rows({"######", "######", "######", "######", "######", "######"}));
}

TEST(Regions, RegionDataRoundTrip) {
  Rgn r(CreateRectRgn(0, 0, 10, 10));
  Rgn cut(CreateRectRgn(3, 3, 6, 6));
  CombineRgn(r, r, cut, RGN_DIFF);
  // A null buffer returns the size needed. Here that is the header plus four rectangles: the band
  // above the hole, the two sides of the hole, and the band below it.
  DWORD need = GetRegionData(r, 0, nullptr);
  ASSERT_EQ(need, sizeof(RGNDATAHEADER) + 4 * sizeof(RECT));
  // A buffer one byte short, prefilled with 0x55, still gets need as the return value, and its
  // bytes stay untouched.
  std::vector<char> small(need - 1, 0x55);
  EXPECT_EQ(GetRegionData(r, DWORD(small.size()), reinterpret_cast<RGNDATA*>(small.data())), need);
  EXPECT_EQ(small[0], 0x55) << "a short buffer is left alone";
  std::vector<char> buf(need);
  auto* data = reinterpret_cast<RGNDATA*>(buf.data());
  ASSERT_EQ(GetRegionData(r, need, data), need);
  EXPECT_EQ(data->rdh.nCount, 4u);
  EXPECT_EQ(data->rdh.iType, RDH_RECTANGLES);
  EXPECT_EQ(data->rdh.rcBound, (RECT{0, 0, 10, 10}));
  // The rectangles follow directly after the header, in banded order.
  const RECT* rects = reinterpret_cast<const RECT*>(buf.data() + sizeof(RGNDATAHEADER));
  EXPECT_EQ(rects[0], (RECT{0, 0, 10, 3}));
  EXPECT_EQ(rects[1], (RECT{0, 3, 3, 6}));
  EXPECT_EQ(rects[2], (RECT{6, 3, 10, 6}));
  EXPECT_EQ(rects[3], (RECT{0, 6, 10, 10}));
  Rgn back(ExtCreateRegion(nullptr, need, data));
  EXPECT_TRUE(EqualRgn(back, r));
  XFORM shift;
  shift.eDx = 5;
  shift.eDy = -2;
  // Building with the transform must match the original region offset by (5, -2).
  Rgn moved(ExtCreateRegion(&shift, need, data));
  OffsetRgn(r, 5, -2);
  EXPECT_TRUE(EqualRgn(moved, r));
}

// A hand-built header with two overlapping rectangles. Each case changes only the count, the type
// and the size passed in.
TEST(Regions, ExtCreateRegionRejectsBadData) {
  std::vector<char> buf(sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
  auto* data = reinterpret_cast<RGNDATA*>(buf.data());
  data->rdh = RGNDATAHEADER();
  data->rdh.nCount = 2;
  RECT rects[2] = {{0, 0, 2, 2}, {1, 1, 3, 3}};
  std::memcpy(buf.data() + sizeof(RGNDATAHEADER), rects, sizeof rects);
  struct Case {
    const char* name;
    DWORD size;
    DWORD count;
    DWORD type;
    bool ok;
  } cases[] = {
      {"overlapping rectangles are fine", DWORD(buf.size()), 2, RDH_RECTANGLES, true},
      {"count beyond the buffer", DWORD(buf.size()), 3, RDH_RECTANGLES, false},
      {"huge count", DWORD(buf.size()), 0xFFFFFFFF, RDH_RECTANGLES, false},
      {"unknown type", DWORD(buf.size()), 2, 7, false},
      {"size below the header", 8, 0, RDH_RECTANGLES, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    data->rdh.nCount = c.count;
    data->rdh.iType = c.type;
    HRGN r = ExtCreateRegion(nullptr, c.size, data);
    EXPECT_EQ(r != nullptr, c.ok);
    if (r) {
      // The accepted case yields the union of {0,0,2,2} and {1,1,3,3}, so overlapping input is
      // merged rather than refused.
      EXPECT_EQ(RegionPicture(r, 4, 4), Rows({"##..", "###.", ".##.", "...."}));
      DeleteObject(r);
    }
  }
}

// After DeleteObject the type reads 0, GetRgnBox fails with ERROR, and a second delete returns
// FALSE.
TEST(Regions, DeletedHandlesAreRejected) {
  HRGN r = CreateRectRgn(0, 0, 1, 1);
  EXPECT_EQ(GetObjectType(r), OBJ_REGION);
  EXPECT_TRUE(DeleteObject(r));
  EXPECT_EQ(GetObjectType(r), 0u);
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), ERROR);
  EXPECT_FALSE(DeleteObject(r));
}

}  // namespace
