// Lines, shapes, pixels, edges, frame controls, built-in bitmaps and icons.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gdi/gdiobj.h"
#include "platform/gdi/raster.h"

namespace gdi {



namespace {

// Pixels of the pen: colour, raster operation and dash pattern.
struct PenInk {
  DCObj* dc;
  DrawTarget* t;
  uint32_t color;
  uint32_t bk;
  int width;
  int style;
  int step = 0;  // position along a styled line

  // Reads the DC's selected pen at construction; a pen flagged dcPen takes the DC's own pen colour
  // instead of its stored one, and a width of 0 or less draws as 1 pixel.
  PenInk(DCObj* d, DrawTarget* tt) : dc(d), t(tt) {
    PenObj* p = d->st.pen.get();
    color = PixelFromColor(p->dcPen ? d->st.dcPenColor : p->color);
    bk = PixelFromColor(d->st.bkColor);
    width = p->width < 1 ? 1 : p->width;
    style = p->style;
    if (d->IsMono() && !d->TargetBitmap()->isDib) color = MonoPixel(color);
  }
  bool Null() const { return style == PS_NULL; }
  void Plot(int x, int y, uint32_t c) {
    // Points outside the surface or the clip region are dropped one by one, so a line may run
    // partly off the target.
    if (!t->surf->Contains(x, y) || !t->clip.Contains(x, y)) return;
    uint32_t& d = t->surf->Row(y)[x];
    d = Rop2(dc->st.rop2, c, d & 0xFFFFFF);
  }
  void Stamp(int x, int y, uint32_t c) {
    if (width == 1) { Plot(x, y, c); return; }
    // A wide pen stamps a width x width square starting width/2 above and left of the point: for
    // width 4 it covers x-2 to x+1, so even widths sit one pixel towards the upper left.
    int h = width / 2;
    for (int yy = y - h; yy < y - h + width; ++yy)
      for (int xx = x - h; xx < x - h + width; ++xx) Plot(xx, yy, c);
  }
  // One pixel of a line in surface coordinates, honouring the dash pattern.
  void LinePixel(int x, int y) {
    bool on = true;
    // Dash patterns apply only to one-pixel pens; a wider pen of a dashed style draws solid.
    if (width == 1 && style >= PS_DASH && style <= PS_DASHDOTDOT) {
      static const int dash[] = {18, 6}, dot[] = {3, 3}, dashdot[] = {9, 6, 3, 6}, dashdotdot[] = {9, 3, 3, 3, 3, 3};
      const int* pat;
      int n;
      switch (style) {
        case PS_DASH: pat = dash; n = 2; break;
        case PS_DOT: pat = dot; n = 2; break;
        case PS_DASHDOT: pat = dashdot; n = 4; break;
        default: pat = dashdotdot; n = 6; break;
      }
      int total = 0;
      for (int i = 0; i < n; ++i) total += pat[i];
      // The position in the pattern is found by walking the runs: for PS_DASHDOT the total is 24,
      // and at step 13 the first run of 9 leaves 4, which falls in the off run of 6.
      int pos = step % total;
      for (int i = 0; i < n; ++i) {
        if (pos < pat[i]) { on = (i % 2) == 0; break; }
        pos -= pat[i];
      }
    }
    // step advances for every pixel, on or off, and Polyline and Polygon reuse one PenInk across
    // segments, so the pattern runs on past vertices.
    ++step;
    // Off pixels take the background colour only in OPAQUE mode; in other modes they are left as
    // they are.
    if (on) Stamp(x, y, color);
    else if (dc->st.bkMode == OPAQUE) Stamp(x, y, bk);
  }
};

// Bresenham from (x0, y0) to (x1, y1) in surface coordinates, without the last point.
void DrawLine(PenInk& ink, int x0, int y0, int x1, int y1, bool includeLast = false) {
  // Bresenham for all octants: dy is kept negative so one error term decides both the x and the y
  // step.
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (true) {
    // The endpoint is skipped unless includeLast is set, so joined segments do not plot their
    // shared vertex twice; a zero-length line then draws nothing.
    bool last = x0 == x1 && y0 == y1;
    if (last && !includeLast) break;
    ink.LinePixel(x0, y0);
    if (last) break;
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
  }
}

// Fills rows of spans (surface coordinates) with the brush.
void FillRows(DCObj* dc, DrawTarget& t, int top, const std::vector<std::pair<int, int>>& rows, const BrushObj* b) {
  // Row i lies at y = top + i; rows with first not less than second are empty and skipped, and
  // every other row is filled as a one-pixel-high rectangle.
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].first < rows[i].second)
      FillWithBrush(dc, t, RECT{rows[i].first, top + int(i), rows[i].second, top + int(i) + 1}, b);
}

// Plots a region (surface coordinates) with the pen colour.
void PlotRegion(PenInk& ink, const Region& r) {
  for (const RECT& rc : r.Rects())
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) ink.Plot(x, y, ink.color);
}

Region RowsRegion(int top, const std::vector<std::pair<int, int>>& rows) {
  // Empty rows stay as empty span lists so that row i still maps to y = top + i in FromRows.
  std::vector<std::vector<int>> rs(rows.size());
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].first < rows[i].second) rs[i] = {rows[i].first, rows[i].second};
  return Region::FromRows(top, rs);
}

// A closed shape given by its row spans: outline of the pen width along the
// inside, interior with the brush.
template <class SpansFn>
BOOL DrawClosedShape(HDC h, int l, int t, int r, int b, SpansFn spans) {
  DCObj* dc = DCFrom(h);
  if (!dc) return FALSE;
  // Reversed corners are swapped before mapping, so (10, 10, 0, 0) draws the same shape as (0, 0,
  // 10, 10).
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  DrawTarget target(dc);
  if (!target.ok()) return FALSE;
  int L = dc->SX(l), T = dc->SY(t), R = dc->SX(r), B = dc->SY(b);
  PenInk ink(dc, &target);
  std::vector<std::pair<int, int>> rows;
  if (ink.Null()) {
    // Without an outline the shape is one pixel smaller on the right and bottom.
    spans(L, T, R - 1, B - 1, 0, &rows);
    FillRows(dc, target, T, rows, dc->st.brush.get());
    return TRUE;
  }
  spans(L, T, R, B, 0, &rows);
  Region outer = RowsRegion(T, rows);
  int w = ink.width;
  std::vector<std::pair<int, int>> innerRows;
  Region inner;
  // An interior exists only when the shape is more than two pen widths wide and tall; for a width
  // of 10 and a pen of 5 the test 10 > 10 fails, inner stays empty and the whole shape takes the
  // pen colour.
  if (R - L > 2 * w && B - T > 2 * w) {
    // The inset w lets RoundRect shrink its corner ellipses to match the smaller box.
    spans(L + w, T + w, R - w, B - w, w, &innerRows);
    inner = RowsRegion(T + w, innerRows);
    FillRows(dc, target, T + w, innerRows, dc->st.brush.get());
  }
  // The outline is outer minus inner, so pen and brush pixels never overlap.
  PlotRegion(ink, Region::Combine(outer, inner, Region::Diff));
  return TRUE;
}

void RectSpans(int l, int t, int r, int b, int, std::vector<std::pair<int, int>>* rows) {
  rows->clear();
  for (int y = t; y < b; ++y) rows->emplace_back(l, r);
}

}  // namespace

}  // namespace gdi

using namespace gdi;

BOOL MoveToEx(HDC h, int x, int y, POINT* old) {
  DCObj* dc = DCFrom(h);
  if (!dc) return FALSE;
  if (old) *old = dc->st.curPos;
  dc->st.curPos = POINT{x, y};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC h, POINT* pos) {
  DCObj* dc = DCFrom(h);
  if (!dc || !pos) return FALSE;
  *pos = dc->st.curPos;
  return TRUE;
}

BOOL LineTo(HDC h, int x, int y) {
  DCObj* dc = DCFrom(h);
  if (!dc) return FALSE;
  {
    DrawTarget t(dc);
    if (!t.ok()) return FALSE;
    PenInk ink(dc, &t);
    // The segment ends one pixel short of (x, y); with a null pen nothing is drawn, yet the
    // current position still moves.
    if (!ink.Null()) DrawLine(ink, dc->SX(dc->st.curPos.x), dc->SY(dc->st.curPos.y), dc->SX(x), dc->SY(y));
  }
  dc->st.curPos = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC h, const POINT* pts, int count) {
  DCObj* dc = DCFrom(h);
  if (!dc || !pts || count < 2) return FALSE;
  DrawTarget t(dc);
  if (!t.ok()) return FALSE;
  PenInk ink(dc, &t);
  if (ink.Null()) return TRUE;
  for (int i = 0; i + 1 < count; ++i)
    DrawLine(ink, dc->SX(pts[i].x), dc->SY(pts[i].y), dc->SX(pts[i + 1].x), dc->SY(pts[i + 1].y));
  return TRUE;
}

BOOL Polygon(HDC h, const POINT* pts, int count) {
  DCObj* dc = DCFrom(h);
  if (!dc || !pts || count < 2) return FALSE;
  DrawTarget t(dc);
  if (!t.ok()) return FALSE;
  std::vector<POINT> sp(pts, pts + count);
  for (POINT& p : sp) p = POINT{dc->SX(p.x), dc->SY(p.y)};
  Region fill = PolygonRegion(sp.data(), count, dc->st.polyFillMode);
  // The brush fills first and the pen draws over it; with no brush selected the fill is skipped.
  if (BrushObj* b = dc->st.brush.get())
    for (const RECT& rc : fill.Rects()) FillWithBrush(dc, t, rc, b);
  PenInk ink(dc, &t);
  if (!ink.Null())
    for (int i = 0; i < count; ++i) {
      const POINT& a = sp[size_t(i)];
      const POINT& b = sp[size_t((i + 1) % count)];
      DrawLine(ink, a.x, a.y, b.x, b.y);
    }
  return TRUE;
}

BOOL Rectangle(HDC h, int l, int t, int r, int b) { return DrawClosedShape(h, l, t, r, b, RectSpans); }

BOOL Ellipse(HDC h, int l, int t, int r, int b) {
  return DrawClosedShape(h, l, t, r, b, [](int L, int T, int R, int B, int, std::vector<std::pair<int, int>>* rows) {
    EllipseSpans(L, T, R, B, rows);
  });
}

BOOL RoundRect(HDC h, int l, int t, int r, int b, int w, int hh) {
  // The inner edge of the outline follows corners smaller by the pen on each side.
  return DrawClosedShape(h, l, t, r, b, [w, hh](int L, int T, int R, int B, int inset,
                                                std::vector<std::pair<int, int>>* rows) {
    // With a pen of width 2 and a corner width of 20, the inner corners are 16 wide, so the band
    // between the two curves stays about two pixels thick.
    RoundRectSpans(L, T, R, B, w - 2 * inset, hh - 2 * inset, rows);
  });
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF color) {
  DCObj* dc = DCFrom(h);
  if (!dc) return CLR_INVALID;
  DrawTarget t(dc);
  if (!t.ok()) return CLR_INVALID;
  int sx = dc->SX(x), sy = dc->SY(y);
  if (!t.clip.Contains(sx, sy)) return CLR_INVALID;
  // The COLORREF's top byte is dropped, and the pixel is replaced outright, without the raster
  // operation.
  uint32_t p = PixelFromColor(color & 0xFFFFFF);
  if (dc->IsMono() && !dc->TargetBitmap()->isDib) p = MonoPixel(p);
  t.surf->Row(sy)[sx] = p;
  // The returned colour is the one stored, which on a mono target may differ from the request.
  return ColorFromPixel(p);
}

BOOL SetPixelV(HDC h, int x, int y, COLORREF color) { return SetPixel(h, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC h, int x, int y) {
  DCObj* dc = DCFrom(h);
  if (!dc) return CLR_INVALID;
  DrawTarget t(dc, false);
  if (!t.ok()) return CLR_INVALID;
  int sx = dc->SX(x), sy = dc->SY(y);
  if (!t.clip.Contains(sx, sy)) return CLR_INVALID;
  return ColorFromPixel(t.surf->Row(sy)[sx] & 0xFFFFFF);
}

// --- edges ---------------------------------------------------------------------

namespace {

void Line(HDC h, int x0, int y0, int x1, int y1, COLORREF c) {
  // Fills [x0, x1) x [y0, y1) in logical coordinates with a temporary solid brush that is deleted
  // right after.
  RECT r{x0, y0, x1, y1};
  HBRUSH b = CreateSolidBrush(c);
  FillRect(h, &r, b);
  DeleteObject(b);
}

// One ring of an edge: light on the left and top, dark on the right and bottom.
void EdgeRing(HDC h, RECT& rc, COLORREF topLeft, COLORREF bottomRight, UINT flags) {
  if (rc.right <= rc.left || rc.bottom <= rc.top) return;
  // Top and left lines stop one pixel short when the opposite side is drawn, so those corner
  // pixels take the bottom-right colour.
  int topEnd = (flags & BF_RIGHT) ? rc.right - 1 : rc.right;
  int leftEnd = (flags & BF_BOTTOM) ? rc.bottom - 1 : rc.bottom;
  if (flags & BF_TOP) Line(h, rc.left, rc.top, topEnd, rc.top + 1, topLeft);
  if (flags & BF_LEFT) Line(h, rc.left, rc.top, rc.left + 1, leftEnd, topLeft);
  if (flags & BF_BOTTOM) Line(h, rc.left, rc.bottom - 1, rc.right, rc.bottom, bottomRight);
  if (flags & BF_RIGHT) Line(h, rc.right - 1, rc.top, rc.right, rc.bottom, bottomRight);
  // rc shrinks by one pixel on each drawn side, so the next ring lands inside this one.
  if (flags & BF_LEFT) ++rc.left;
  if (flags & BF_TOP) ++rc.top;
  if (flags & BF_RIGHT) --rc.right;
  if (flags & BF_BOTTOM) --rc.bottom;
}

}  // namespace

BOOL DrawEdge(HDC h, RECT* rcIn, UINT edge, UINT flags) {
  if (!DCFrom(h) || !rcIn) return FALSE;
  RECT rc = *rcIn;
  // The outer ring is drawn first, then the inner one inside it, each one pixel wide.
  UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  auto c = [](int i) { return GetSysColor(i); };
  if (outer) {
    COLORREF tl, br;
    // BF_MONO wins over BF_FLAT; otherwise a raised outer edge is light top-left and dark
    // bottom-right, and a sunken one the reverse.
    if (flags & BF_MONO) tl = br = c(COLOR_WINDOWFRAME);
    else if (flags & BF_FLAT) tl = br = c(COLOR_BTNSHADOW);
    else if (outer & BDR_RAISEDOUTER) { tl = c(COLOR_3DLIGHT); br = c(COLOR_3DDKSHADOW); }
    else { tl = c(COLOR_BTNSHADOW); br = c(COLOR_BTNHIGHLIGHT); }
    EdgeRing(h, rc, tl, br, flags);
  }
  if (inner) {
    COLORREF tl, br;
    if (flags & BF_MONO) tl = br = c(COLOR_WINDOW);
    else if (flags & BF_FLAT) tl = br = c(COLOR_BTNFACE);
    else if (inner & BDR_RAISEDINNER) { tl = c(COLOR_BTNHIGHLIGHT); br = c(COLOR_BTNSHADOW); }
    else { tl = c(COLOR_3DDKSHADOW); br = c(COLOR_3DLIGHT); }
    EdgeRing(h, rc, tl, br, flags);
  }
  if (flags & BF_MIDDLE) {
    HBRUSH b = GetSysColorBrush((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
    FillRect(h, &rc, b);
  }
  if (flags & BF_ADJUST) *rcIn = rc;
  return TRUE;
}

BOOL DrawFocusRect(HDC h, const RECT* rc) {
  DCObj* dc = DCFrom(h);
  if (!dc || !rc || rc->right <= rc->left || rc->bottom <= rc->top) return FALSE;
  DrawTarget t(dc);
  if (!t.ok()) return FALSE;
  // R and B are the last pixels inside, since RECT right and bottom are exclusive.
  int L = dc->SX(rc->left), T = dc->SY(rc->top), R = dc->SX(rc->right) - 1, B = dc->SY(rc->bottom) - 1;
  auto inv = [&](int x, int y) {
    // XOR with 0xFFFFFF inverts the colour, so drawing the same focus rectangle twice restores the
    // pixels.
    if (t.clip.Contains(x, y)) t.surf->Row(y)[x] ^= 0xFFFFFF;
  };
  // Dots on every other pixel of the outline, counted from the top-left corner.
  auto dot = [&](int x, int y) {
    // With L = 10 and T = 20, pixel (11, 20) is skipped and (12, 20) inverted.
    if (((x - L) + (y - T)) % 2 == 0) inv(x, y);
  };
  for (int x = L; x <= R; ++x) {
    dot(x, T);
    // A one-pixel-high rectangle draws its row once, so the XOR does not cancel itself.
    if (B != T) dot(x, B);
  }
  for (int y = T + 1; y < B; ++y) {
    dot(L, y);
    if (R != L) dot(R, y);
  }
  return TRUE;
}
