/*
 * Draws into small DIB canvases and compares the results as character pictures. It covers pens and
 * lines, filled shapes, edges and focus rectangles, clipping, frame controls and built-in bitmaps,
 * icons, and painting through regions. Dib and Mono come from bitmaps.h; Dib supplies the dc, bm,
 * w, px and Pixels() these tests read, and Mono builds a monochrome bitmap from rows of '0' and
 * '1'. Pic reads the DC's surface through gdi::GetDCSurface and maps colours to letters. System
 * colours are looked up at run time, so the legend follows the current colour scheme.
 */
#include <gtest/gtest.h>

#include <functional>

#include "bitmaps.h"
#include "picture.h"
#include "platform/gdi/gdi.h"

using gdi_test::Dib;
using gdi_test::Mono;
using gdi_test::Rows;

namespace {

// Pixels are in 0xRRGGBB order, so drawing with RGB(255, 0, 0) is expected to read back as R.
constexpr uint32_t W = 0xFFFFFF, K = 0x000000, R = 0xFF0000, G = 0x00FF00;

std::string Pic(const Dib& d) {
  // If two system colours share a pixel value, the std::map keeps the first entry listed. Colours
  // missing from the legend print as '?'.
  const std::map<uint32_t, char> legend = {
      {W, '.'}, {K, 'k'}, {R, 'R'}, {G, 'G'}, {0x0000FF, 'B'}, {0x00FFFF, 'c'},
      {gdi::PixelFromColor(GetSysColor(COLOR_BTNFACE)), 'f'},
      {gdi::PixelFromColor(GetSysColor(COLOR_BTNSHADOW)), 's'},
      {gdi::PixelFromColor(GetSysColor(COLOR_3DDKSHADOW)), 'd'},
  };
  return gdi_test::Picture(*gdi::GetDCSurface(d.dc), legend);
}

// One drawing case: canvas size, a callback that draws on the DC, and the expected picture.
struct ShapeCase {
  const char* name;
  int w, h;
  std::function<void(HDC)> draw;
  std::string picture;
};

TEST(Shapes, Pictures) {
  const ShapeCase cases[] = {
      {"LineTo leaves out the end point", 5, 3, [](HDC dc) {
         MoveToEx(dc, 0, 0, nullptr);
         LineTo(dc, 4, 0);
         LineTo(dc, 4, 3);
         MoveToEx(dc, 0, 2, nullptr);
         LineTo(dc, 2, 0);
       }, Rows({"kkkkk", ".k..k", "k...k"})},
      {"diagonal line", 4, 4, [](HDC dc) {
         MoveToEx(dc, 0, 0, nullptr);
         LineTo(dc, 4, 4);
       }, Rows({"k...", ".k..", "..k.", "...k"})},
      {"thick pen", 5, 5, [](HDC dc) {
         HPEN p = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
         HGDIOBJ o = SelectObject(dc, p);
         MoveToEx(dc, 1, 2, nullptr);
         LineTo(dc, 4, 2);
         SelectObject(dc, o);
         DeleteObject(p);
       }, Rows({".....", "RRRRR", "RRRRR", "RRRRR", "....."})},
      {"dotted pen over a transparent background", 8, 1, [](HDC dc) {
         HPEN p = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
         HGDIOBJ o = SelectObject(dc, p);
         SetBkMode(dc, TRANSPARENT);
         MoveToEx(dc, 0, 0, nullptr);
         LineTo(dc, 8, 0);
         SelectObject(dc, o);
         DeleteObject(p);
       }, "kkk...kk"},
      {"XOR pen twice leaves nothing", 4, 1, [](HDC dc) {
         SetROP2(dc, R2_XORPEN);
         HPEN p = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
         HGDIOBJ o = SelectObject(dc, p);
         for (int i = 0; i < 2; ++i) {
           MoveToEx(dc, 0, 0, nullptr);
           LineTo(dc, 2, 0);
         }
         MoveToEx(dc, 2, 0, nullptr);
         LineTo(dc, 4, 0);
         SelectObject(dc, o);
         DeleteObject(p);
       }, "..cc"},
      {"Rectangle: pen outline inside, brush interior", 6, 4, [](HDC dc) {
         HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
         HGDIOBJ o = SelectObject(dc, b);
         Rectangle(dc, 0, 0, 5, 4);
         SelectObject(dc, o);
         DeleteObject(b);
       }, Rows({"kkkkk.", "kRRRk.", "kRRRk.", "kkkkk."})},
      {"Rectangle without a pen is one pixel smaller", 5, 4, [](HDC dc) {
         HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
         HGDIOBJ ob = SelectObject(dc, b);
         HGDIOBJ op = SelectObject(dc, GetStockObject(NULL_PEN));
         Rectangle(dc, 0, 0, 4, 3);
         SelectObject(dc, ob);
         SelectObject(dc, op);
         DeleteObject(b);
       }, Rows({"RRR..", "RRR..", ".....", "....."})},
      {"Ellipse with a hollow brush", 6, 6, [](HDC dc) {
         HGDIOBJ o = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
         Ellipse(dc, 0, 0, 6, 6);
         SelectObject(dc, o);
       }, Rows({".kkkk.", "kk..kk", "k....k", "k....k", "kk..kk", ".kkkk."})},
      {"RoundRect", 7, 5, [](HDC dc) {
         HBRUSH b = CreateSolidBrush(RGB(0, 255, 0));
         HGDIOBJ o = SelectObject(dc, b);
         RoundRect(dc, 0, 0, 7, 5, 4, 4);
         SelectObject(dc, o);
         DeleteObject(b);
       }, Rows({".kkkkk.", "kGGGGGk", "kGGGGGk", "kGGGGGk", ".kkkkk."})},
      {"Polygon filled and outlined", 5, 5, [](HDC dc) {
         POINT pts[] = {{0, 0}, {4, 0}, {4, 4}};
         HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
         HGDIOBJ o = SelectObject(dc, b);
         Polygon(dc, pts, 3);
         SelectObject(dc, o);
         DeleteObject(b);
       }, Rows({"kkkkk", ".kRRk", "..kRk", "...kk", "....k"})},
      {"FrameRect", 4, 3, [](HDC dc) {
         RECT r{0, 0, 4, 3};
         HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
         FrameRect(dc, &r, b);
         DeleteObject(b);
       }, Rows({"RRRR", "R..R", "RRRR"})},
      {"DrawEdge raised with middle", 5, 4, [](HDC dc) {
         RECT r{0, 0, 5, 4};
         DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
       }, Rows({"ffffd", "f..sd", "fsssd", "ddddd"})},
      {"DrawEdge sunken outer only, top and left", 4, 3, [](HDC dc) {
         RECT r{0, 0, 4, 3};
         DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_TOPLEFT);
       }, Rows({"ssss", "s...", "s..."})},
      {"DrawFocusRect dots", 5, 4, [](HDC dc) {
         RECT r{0, 0, 5, 4};
         DrawFocusRect(dc, &r);
       }, Rows({"k.k.k", "....." /* left/right rows 1 */, "k...k", ".k.k."})},
  };
  // Every case starts on a fresh all-white canvas of its own size.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dib d(c.w, c.h, std::vector<uint32_t>(size_t(c.w * c.h), W));
    c.draw(d.dc);
    EXPECT_EQ(Pic(d), c.picture);
  }
}

// BF_ADJUST shrinks r by the edge thickness: EDGE_SUNKEN takes two pixels from each side, so
// {0,0,10,8} becomes {2,2,8,6}. Drawing the focus rectangle a second time restores the pixels, so
// it works as a toggle.
TEST(Shapes, EdgeAdjustAndFocusToggle) {
  RECT r{0, 0, 10, 8};
  Dib d(10, 8, std::vector<uint32_t>(80, W));
  DrawEdge(d.dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  EXPECT_EQ(r, (RECT{2, 2, 8, 6}));
  std::vector<uint32_t> before = d.Pixels();
  RECT f{1, 1, 9, 7};
  DrawFocusRect(d.dc, &f);
  EXPECT_NE(d.Pixels(), before);
  DrawFocusRect(d.dc, &f);
  EXPECT_EQ(d.Pixels(), before);
}

// The clip keeps only columns 0 and 1. Outside it, both SetPixel and GetPixel return CLR_INVALID,
// and pixel 2 stays white.
TEST(Shapes, PixelsThroughTheClip) {
  Dib d(3, 1, {W, W, W});
  IntersectClipRect(d.dc, 0, 0, 2, 1);
  EXPECT_EQ(SetPixel(d.dc, 1, 0, RGB(255, 0, 0)), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(d.dc, 1, 0), RGB(255, 0, 0));
  EXPECT_EQ(SetPixel(d.dc, 2, 0, RGB(255, 0, 0)), CLR_INVALID);
  EXPECT_EQ(GetPixel(d.dc, 2, 0), CLR_INVALID);
  EXPECT_EQ(d.Pixels(), (std::vector<uint32_t>{W, R, W}));
}

TEST(FrameControls, CheckMarksAndBuiltInBitmaps) {
  // Counts pure black pixels inside the given rectangle; the cases probe the central 5x5 square.
  auto blackPixels = [](const Dib& d, RECT in) {
    int n = 0;
    for (int y = in.top; y < in.bottom; ++y)
      for (int x = in.left; x < in.right; ++x) n += (d.px[y * d.w + x] & 0xFFFFFF) == 0;
    return n;
  };
  struct Case {
    const char* name;
    UINT type, state;
    bool mark;
  } cases[] = {
      {"check box", DFC_BUTTON, DFCS_BUTTONCHECK, false},
      {"checked check box", DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED, true},
      {"radio", DFC_BUTTON, DFCS_BUTTONRADIO, false},
      {"checked radio", DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED, true},
      {"menu check", DFC_MENU, DFCS_MENUCHECK, true},
      {"scroll arrow", DFC_SCROLL, DFCS_SCROLLDOWN, true},
      {"disabled scroll arrow", DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_INACTIVE, false},
      {"caption close", DFC_CAPTION, DFCS_CAPTIONCLOSE, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dib d(13, 13, std::vector<uint32_t>(169, G));
    RECT r{0, 0, 13, 13};
    ASSERT_TRUE(DrawFrameControl(d.dc, &r, c.type, c.state));
    EXPECT_EQ(blackPixels(d, RECT{4, 4, 9, 9}) > 0, c.mark);
    // Nothing is left of the background.
    if (c.type != DFC_BUTTON || !(c.state & DFCS_BUTTONRADIO)) {
      for (uint32_t p : d.Pixels()) ASSERT_NE(p, G);
    }
  }
  // The bitmap id is passed cast to a string pointer; the test expects a 1-bit bitmap 13 pixels
  // wide.
  HBITMAP check = LoadBitmapW(nullptr, reinterpret_cast<LPCWSTR>(uintptr_t(OBM_CHECK)));
  ASSERT_NE(check, nullptr);
  BITMAP bm;
  GetObject(check, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmWidth, 13);
  // Drawn like any monochrome bitmap: the mark takes the text colour.
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, check);
  Dib d(13, 13);
  SetTextColor(d.dc, RGB(255, 0, 0));
  SetBkColor(d.dc, RGB(255, 255, 255));
  // Every destination pixel must end up red or white (13 x 13 = 169), and more than ten of them
  // red.
  BitBlt(d.dc, 0, 0, 13, 13, mem, 0, 0, SRCCOPY);
  int red = 0, white = 0;
  for (uint32_t p : d.Pixels()) {
    red += p == R;
    white += p == W;
  }
  EXPECT_EQ(red + white, 169);
  EXPECT_GT(red, 10);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(check);
  for (int id : {OBM_UPARROW, OBM_DNARROW, OBM_LFARROW, OBM_RGARROW, OBM_COMBO, OBM_MNARROW}) {
    HBITMAP b = LoadBitmapA(nullptr, reinterpret_cast<LPCSTR>(uintptr_t(id)));
    EXPECT_NE(b, nullptr) << id;
    DeleteObject(b);
  }
  // An id with no built-in bitmap yields null.
  EXPECT_EQ(LoadBitmapA(nullptr, reinterpret_cast<LPCSTR>(uintptr_t(12345))), nullptr);
}

TEST(Icons, MaskAndColourAndCopies) {
  // 2 x 2 icon: left column transparent (mask 1, colour black), right column red.
  Mono mask({"10", "10"});
  Dib colour(2, 2, {K, R, K, R});
  ICONINFO ii;
  ii.hbmMask = mask.bm;
  ii.hbmColor = colour.bm;
  HICON icon = CreateIconIndirect(&ii);
  ASSERT_NE(icon, nullptr);
  Dib d(4, 2, std::vector<uint32_t>(8, G));
  // The mask is 1 where the destination is kept. Drawn at x=1, column 1 keeps green and column 2
  // becomes red.
  ASSERT_TRUE(DrawIconEx(d.dc, 1, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(d.Pixels(), (std::vector<uint32_t>{G, G, R, G, G, G, R, G}));
  // Doubled through a copy.
  HICON big = static_cast<HICON>(CopyImage(icon, IMAGE_ICON, 4, 4, 0));
  Dib e(4, 4, std::vector<uint32_t>(16, G));
  DrawIconEx(e.dc, 0, 0, big, 0, 0, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(e.Pixels(), (std::vector<uint32_t>{G, G, R, R, G, G, R, R, G, G, R, R, G, G, R, R}));
  // A flicker-free brush paints behind the icon.
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  // With a brush, the transparent column 0 shows the brush's white instead of the green already on
  // the canvas.
  DrawIconEx(d.dc, 0, 0, icon, 0, 0, 0, white, DI_NORMAL);
  EXPECT_EQ(d.Pixels()[0], W);
  EXPECT_EQ(d.Pixels()[1], R);
  EXPECT_TRUE(DestroyIcon(big));
  // A handle that has already been destroyed is rejected the second time.
  EXPECT_FALSE(DestroyIcon(big));
  // A monochrome icon: AND mask above the XOR image; mask 1 with XOR 1 inverts.
  Mono mono({"10", "10", "01", "00"});
  ICONINFO mi;
  mi.hbmMask = mono.bm;
  // Tracing the mask over the XOR rows: (0,0) has AND 1, XOR 0 and keeps R; (1,0) has AND 0, XOR 1
  // and gives white; (1,1) has AND 0, XOR 0 and gives black.
  HICON inv = CreateIconIndirect(&mi);
  ASSERT_NE(inv, nullptr);
  Dib f(2, 2, {R, R, R, R});
  DrawIconEx(f.dc, 0, 0, inv, 0, 0, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(f.Pixels(), (std::vector<uint32_t>{R, W, R, K}));
  ICONINFO back;
  // The mask bitmap returned here is 1 bit deep and is deleted afterwards, together with the
  // colour bitmap.
  ASSERT_TRUE(GetIconInfo(icon, &back));
  BITMAP bm;
  GetObject(back.hbmMask, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  DeleteObject(back.hbmMask);
  DeleteObject(back.hbmColor);
  DestroyIcon(inv);
  DestroyIcon(icon);
}

}  // namespace

namespace {

// Each case paints the same L-shaped region on white. A 1x1 frame of a shape this thin covers
// every pixel of it. InvertRgn turns white into black. Setting the viewport origin to (1,0) moves
// the drawing one column to the right.
TEST(Shapes, RegionPainting) {
  struct Case {
    const char* name;
    std::function<void(HDC, HRGN)> draw;
    std::string picture;
  } cases[] = {
      {"FillRgn", [](HDC dc, HRGN r) {
         HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
         FillRgn(dc, r, b);
         DeleteObject(b);
       }, Rows({"......", ".RRRR.", ".RR...", ".RR...", "......"})},
      {"PaintRgn uses the selected brush", [](HDC dc, HRGN r) {
         HBRUSH b = CreateSolidBrush(RGB(0, 255, 0));
         HGDIOBJ o = SelectObject(dc, b);
         PaintRgn(dc, r);
         SelectObject(dc, o);
         DeleteObject(b);
       }, Rows({"......", ".GGGG.", ".GG...", ".GG...", "......"})},
      {"FrameRgn follows the outline", [](HDC dc, HRGN r) {
         HBRUSH b = CreateSolidBrush(RGB(0, 0, 0));
         FrameRgn(dc, r, b, 1, 1);
         DeleteObject(b);
       }, Rows({"......", ".kkkk.", ".kk...", ".kk...", "......"})},
      {"InvertRgn", [](HDC dc, HRGN r) { InvertRgn(dc, r); },
       Rows({"......", ".kkkk.", ".kk...", ".kk...", "......"})},
      {"FillRgn follows the viewport origin", [](HDC dc, HRGN r) {
         SetViewportOrgEx(dc, 1, 0, nullptr);
         HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
         FillRgn(dc, r, b);
         DeleteObject(b);
       }, Rows({"......", "..RRRR", "..RR..", "..RR..", "......"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An L shape: a bar with a leg.
    HRGN r = CreateRectRgn(1, 1, 5, 2);
    HRGN leg = CreateRectRgn(1, 2, 3, 4);
    CombineRgn(r, r, leg, RGN_OR);
    Dib d(6, 5, std::vector<uint32_t>(30, W));
    c.draw(d.dc, r);
    EXPECT_EQ(Pic(d), c.picture);
    DeleteObject(r);
    DeleteObject(leg);
  }
}

TEST(Shapes, FrameRgnOfAThickerFrame) {
  HRGN r = CreateRectRgn(0, 0, 6, 5);
  Dib d(6, 5, std::vector<uint32_t>(30, W));
  HBRUSH b = CreateSolidBrush(RGB(0, 0, 0));
  // Width 2 and height 1: the left and right borders are two columns wide, and the top and bottom
  // borders are one row high.
  FrameRgn(d.dc, r, b, 2, 1);
  EXPECT_EQ(Pic(d), Rows({"kkkkkk", "kk..kk", "kk..kk", "kk..kk", "kkkkkk"}));
  DeleteObject(b);
  DeleteObject(r);
}

}  // namespace
