// Regions: band arithmetic and the region functions.
#include "platform/gdi/region.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/gdi/gdiobj.h"

namespace gdi {

namespace {

// Combines two span lists with a boolean operation.
void CombineSpans(const std::vector<int>& a, const std::vector<int>& b, Region::Op op, std::vector<int>* out) {
  // Each list holds sorted x values that alternately open and close spans; the sweep toggles
  // membership at every x and writes an x only where the combined result changes. For And, a =
  // {0,10} and b = {5,15} give {5,10}. The default case is the difference, a without b.
  out->clear();
  size_t i = 0, j = 0;
  bool inA = false, inB = false, inR = false;
  while (i < a.size() || j < b.size()) {
    int x;
    if (j >= b.size() || (i < a.size() && a[i] <= b[j])) x = a[i]; else x = b[j];
    // When a list repeats an x, its membership toggles twice at that x and ends unchanged.
    while (i < a.size() && a[i] == x) { inA = !inA; ++i; }
    while (j < b.size() && b[j] == x) { inB = !inB; ++j; }
    bool r;
    switch (op) {
      case Region::And: r = inA && inB; break;
      case Region::Or: r = inA || inB; break;
      case Region::Xor: r = inA != inB; break;
      default: r = inA && !inB; break;
    }
    if (r != inR) { out->push_back(x); inR = r; }
  }
}

// Merges unsorted, possibly overlapping spans into canonical form.
void NormalizeSpans(std::vector<std::pair<int, int>>& spans, std::vector<int>* out) {
  out->clear();
  // Spans are sorted by their start; empty or inverted spans are skipped, and a span that starts
  // at or before the current end extends it, so [0,5) and [5,8) merge into {0,8}.
  std::sort(spans.begin(), spans.end());
  for (auto& s : spans) {
    if (s.first >= s.second) continue;
    if (!out->empty() && s.first <= out->back()) {
      if (s.second > out->back()) out->back() = s.second;
    } else {
      out->push_back(s.first);
      out->push_back(s.second);
    }
  }
}

}  // namespace

Region::Region(const RECT& rc) {
  // An empty or inverted rectangle leaves the region with no bands at all.
  if (rc.left < rc.right && rc.top < rc.bottom) bands_.push_back(Band{rc.top, rc.bottom, {rc.left, rc.right}});
}

void Region::Append(int top, int bottom, std::vector<int>&& xs) {
  if (xs.empty() || top >= bottom) return;
  // Bands are appended in top order; a band that starts right where the previous one ends and has
  // the same spans is merged into it, so rows 0..1 and 1..2 that both hold {0,4} become one band
  // 0..2. A band below a gap is never merged.
  if (!bands_.empty() && bands_.back().bottom == top && bands_.back().xs == xs) {
    bands_.back().bottom = bottom;
    return;
  }
  bands_.push_back(Band{top, bottom, std::move(xs)});
}

Region Region::FromRects(const RECT* rects, size_t count) {
  std::vector<RECT> rs;
  rs.reserve(count);
  std::vector<int> ys;
  for (size_t i = 0; i < count; ++i) {
    const RECT& r = rects[i];
    // Empty rectangles are dropped before any y edge is collected.
    if (r.left >= r.right || r.top >= r.bottom) continue;
    rs.push_back(r);
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  Region out;
  if (rs.empty()) return out;
  // Sorting by top lets the next index admit rectangles in order as the sweep moves down.
  std::sort(rs.begin(), rs.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<const RECT*> active;
  size_t next = 0;
  std::vector<std::pair<int, int>> spans;
  // Every top and bottom is a slab edge, so a rectangle enters exactly at its own top and leaves
  // at its bottom: {0,0,4,4} and {2,2,6,6} give slabs 0..2 {0,4}, 2..4 {0,6} and 4..6 {2,6}.
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    int y0 = ys[k], y1 = ys[k + 1];
    // Rectangles that end at or above the slab's top no longer cover it.
    active.erase(std::remove_if(active.begin(), active.end(), [&](const RECT* r) { return r->bottom <= y0; }),
                 active.end());
    while (next < rs.size() && rs[next].top <= y0) active.push_back(&rs[next++]);
    spans.clear();
    for (const RECT* r : active) spans.emplace_back(r->left, r->right);
    std::vector<int> xs;
    NormalizeSpans(spans, &xs);
    out.Append(y0, y1, std::move(xs));
  }
  return out;
}

// Row i covers y = top + i; an empty row leaves a gap, and identical rows next to each other are
// merged by Append.
Region Region::FromRows(int top, const std::vector<std::vector<int>>& rows) {
  Region out;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::vector<int> xs = rows[i];
    out.Append(top + int(i), top + int(i) + 1, std::move(xs));
  }
  return out;
}

Region Region::Combine(const Region& a, const Region& b, Op op) {
  Region out;
  // The empty cases return at once: And gives nothing, Diff gives a (which is empty when a is),
  // and Or or Xor gives the other operand.
  if (op == And && (a.Empty() || b.Empty())) return out;
  if ((op == Diff) && (a.Empty() || b.Empty())) return a;
  if ((op == Or || op == Xor) && a.Empty()) return b;
  if ((op == Or || op == Xor) && b.Empty()) return a;
  std::vector<int> ys;
  ys.reserve((a.bands_.size() + b.bands_.size()) * 2);
  for (const Band& band : a.bands_) { ys.push_back(band.top); ys.push_back(band.bottom); }
  for (const Band& band : b.bands_) { ys.push_back(band.top); ys.push_back(band.bottom); }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  static const std::vector<int> kNone;
  size_t ia = 0, ib = 0;
  std::vector<int> xs;
  // The slab edges come from the bands of both regions, so within a slab each operand's spans do
  // not change.
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    int y0 = ys[k], y1 = ys[k + 1];
    while (ia < a.bands_.size() && a.bands_[ia].bottom <= y0) ++ia;
    while (ib < b.bands_.size() && b.bands_[ib].bottom <= y0) ++ib;
    const std::vector<int>& sa = (ia < a.bands_.size() && a.bands_[ia].top <= y0) ? a.bands_[ia].xs : kNone;
    const std::vector<int>& sb = (ib < b.bands_.size() && b.bands_[ib].top <= y0) ? b.bands_[ib].xs : kNone;
    CombineSpans(sa, sb, op, &xs);
    // xs is a scratch buffer reused on every pass, so a copy is handed to Append.
    out.Append(y0, y1, std::vector<int>(xs));
  }
  return out;
}

RECT Region::Box() const {
  RECT rc{};
  // An empty region yields an all-zero rectangle; otherwise top and bottom come from the first and
  // last bands, which relies on the bands being kept in top order.
  if (bands_.empty()) return rc;
  rc.top = bands_.front().top;
  rc.bottom = bands_.back().bottom;
  rc.left = INT_MAX;
  rc.right = INT_MIN;
  for (const Band& b : bands_) {
    rc.left = std::min(rc.left, b.xs.front());
    rc.right = std::max(rc.right, b.xs.back());
  }
  return rc;
}

int Region::Complexity() const {
  if (bands_.empty()) return NULLREGION;
  // A single band holding a single span is one rectangle.
  if (bands_.size() == 1 && bands_[0].xs.size() == 2) return SIMPLEREGION;
  return COMPLEXREGION;
}

void Region::Offset(int dx, int dy) {
  for (Band& b : bands_) {
    b.top += dy;
    b.bottom += dy;
    for (int& x : b.xs) x += dx;
  }
}

bool Region::Contains(int x, int y) const {
  for (const Band& b : bands_) {
    // Bands are in top order, so the search stops at the first band that starts below y; the band
    // holding y decides by its half-open spans.
    if (y < b.top) return false;
    if (y >= b.bottom) continue;
    for (size_t i = 0; i + 1 < b.xs.size(); i += 2)
      if (x >= b.xs[i] && x < b.xs[i + 1]) return true;
    return false;
  }
  return false;
}

bool Region::Intersects(const RECT& rc) const {
  bool hit = false;
  if (rc.left >= rc.right || rc.top >= rc.bottom) return false;
  // hit becomes true if ForEachIn reports at least one rectangle for rc.
  ForEachIn(rc, [&](const RECT&) { hit = true; });
  return hit;
}

std::vector<RECT> Region::Rects() const {
  std::vector<RECT> out;
  out.reserve(RectCount());
  for (const Band& b : bands_)
    for (size_t i = 0; i + 1 < b.xs.size(); i += 2) out.push_back(RECT{b.xs[i], b.top, b.xs[i + 1], b.bottom});
  return out;
}

size_t Region::RectCount() const {
  size_t n = 0;
  for (const Band& b : bands_) n += b.xs.size() / 2;
  return n;
}

void EllipseSpans(int l, int t, int r, int b, std::vector<std::pair<int, int>>* rows) {
  rows->clear();
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  if (r - l <= 0 || b - t <= 0) return;
  // Each row from t to b - 1 is sampled at its pixel centre y + 0.5, and a pixel is in the span
  // when its centre lies inside the ellipse; the 1e-9 admits centres that sit on the boundary. For
  // 0,0,4,4 the row y = 0 gives dx of about 1.32 and the span [1,3), and the row y = 1 gives
  // [0,4).
  double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
  double ra = (r - l) / 2.0, rb = (b - t) / 2.0;
  for (int y = t; y < b; ++y) {
    double dy = (y + 0.5 - cy) / rb;
    double q = 1.0 - dy * dy;
    // An empty row keeps the row indexes aligned with y.
    if (q < 0) { rows->emplace_back(0, 0); continue; }
    double dx = ra * std::sqrt(q);
    int left = int(std::ceil(cx - dx - 0.5 - 1e-9));
    int right = int(std::floor(cx + dx - 0.5 + 1e-9)) + 1;
    if (right < left) right = left;
    rows->emplace_back(left, right);
  }
}

void RoundRectSpans(int l, int t, int r, int b, int w, int h, std::vector<std::pair<int, int>>* rows) {
  rows->clear();
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  if (r <= l || b <= t) return;
  w = std::abs(w);
  h = std::abs(h);
  // The corner size is clamped to the rectangle, and corners under 2 pixels in either direction
  // give plain full-width rows.
  if (w > r - l) w = r - l;
  if (h > b - t) h = b - t;
  if (w < 2 || h < 2) {
    for (int y = t; y < b; ++y) rows->emplace_back(l, r);
    return;
  }
  std::vector<std::pair<int, int>> top, bottom, topR, bottomR;
  EllipseSpans(l, t, l + w, t + h, &top);
  EllipseSpans(r - w, t, r, t + h, &topR);
  EllipseSpans(l, b - h, l + w, b, &bottom);
  EllipseSpans(r - w, b - h, r, b, &bottomR);
  // The first h / 2 rows take their left end from the top-left corner ellipse and their right end
  // from the top-right one; the last h / 2 rows use the bottom ellipses at row k = y - (b - h).
  // For h = 5, rows t and t + 1 come from the top ellipses, rows b - 2 and b - 1 use k = 3 and 4,
  // and the rows between span the full width.
  int half = h / 2;
  for (int y = t; y < b; ++y) {
    if (y < t + half) {
      rows->emplace_back(top[y - t].first, topR[y - t].second);
    } else if (y >= b - half) {
      int k = y - (b - h);
      rows->emplace_back(bottom[k].first, bottomR[k].second);
    } else {
      rows->emplace_back(l, r);
    }
    // In a narrow rectangle the left corner's end can pass the right corner's, and the row is
    // clamped to empty.
    if (rows->back().second < rows->back().first) rows->back().second = rows->back().first;
  }
}

Region PolygonRegion(const POINT* pts, int count, int fillMode) {
  Region out;
  // Fewer than three points give an empty region.
  if (!pts || count < 3) return out;
  int minY = INT_MAX, maxY = INT_MIN;
  for (int i = 0; i < count; ++i) {
    minY = std::min<int>(minY, pts[i].y);
    maxY = std::max<int>(maxY, pts[i].y);
  }
  std::vector<std::vector<int>> rows;
  rows.reserve(size_t(maxY - minY));
  std::vector<std::pair<double, int>> hits;
  // Rows are sampled at y + 0.5, so the row at maxY, whose centre lies below every vertex, is
  // never produced.
  for (int y = minY; y < maxY; ++y) {
    double yc = y + 0.5;
    hits.clear();
    for (int i = 0; i < count; ++i) {
      const POINT& p0 = pts[i];
      const POINT& p1 = pts[(i + 1) % count];
      if (p0.y == p1.y) continue;
      double ylo = std::min(p0.y, p1.y), yhi = std::max(p0.y, p1.y);
      // Edges are half-open in y, so a vertex shared by two edges is crossed once, and horizontal
      // edges are skipped; each crossing carries +1 for an edge that runs down and -1 for one that
      // runs up.
      if (yc < ylo || yc >= yhi) continue;
      double x = p0.x + (yc - p0.y) * double(p1.x - p0.x) / double(p1.y - p0.y);
      hits.emplace_back(x, p1.y > p0.y ? 1 : -1);
    }
    std::sort(hits.begin(), hits.end());
    std::vector<std::pair<int, int>> spans;
    // In winding mode a span runs from the crossing where the count leaves zero to the one where
    // it returns to zero; otherwise crossings are paired in order. ceil(x - 0.5) picks the first
    // pixel whose centre is at or right of the crossing: 2.5 gives 2 and 2.6 gives 3.
    if (fillMode == WINDING) {
      int wind = 0;
      double start = 0;
      for (auto& h : hits) {
        int before = wind;
        wind += h.second;
        if (before == 0 && wind != 0) start = h.first;
        else if (before != 0 && wind == 0)
          spans.emplace_back(int(std::ceil(start - 0.5)), int(std::ceil(h.first - 0.5)));
      }
    } else {
      for (size_t i = 0; i + 1 < hits.size(); i += 2)
        spans.emplace_back(int(std::ceil(hits[i].first - 0.5)), int(std::ceil(hits[i + 1].first - 0.5)));
    }
    std::vector<int> xs;
    std::sort(spans.begin(), spans.end());
    // Sorted spans that overlap or touch are merged, so each row's x list stays in canonical form.
    for (auto& s : spans) {
      if (s.first >= s.second) continue;
      if (!xs.empty() && s.first <= xs.back()) xs.back() = std::max(xs.back(), s.second);
      else { xs.push_back(s.first); xs.push_back(s.second); }
    }
    rows.push_back(std::move(xs));
  }
  return Region::FromRows(minY, rows);
}

namespace {

HRGN NewRegion(Region&& r) {
  // The new region object is registered in the handle table, and its pointer serves as the handle.
  auto* obj = new RegionObj;
  obj->rgn = std::move(r);
  RegisterObject(obj);
  return reinterpret_cast<HRGN>(obj);
}

Region FromRowSpans(int top, const std::vector<std::pair<int, int>>& rows) {
  std::vector<std::vector<int>> rs(rows.size());
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].first < rows[i].second) rs[i] = {rows[i].first, rows[i].second};
  return Region::FromRows(top, rs);
}

}  // namespace

HRGN CreateRegionFromRects(const RECT* rects, size_t count) {
  return NewRegion(Region::FromRects(rects, count));
}

std::vector<RECT> GetRegionRects(HRGN rgn) {
  RegionObj* r = RgnFrom(rgn);
  return r ? r->rgn.Rects() : std::vector<RECT>{};
}

}  // namespace gdi

using namespace gdi;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  // Swapped corners are put in order first; a zero-width or zero-height rectangle still yields a
  // valid handle to an empty region.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  return NewRegion(Region(RECT{left, top, right, bottom}));
}

HRGN CreateRectRgnIndirect(const RECT* rc) {
  if (!rc) return nullptr;
  return CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  std::vector<std::pair<int, int>> rows;
  RoundRectSpans(left, top, right, bottom, w, h, &rows);
  return NewRegion(FromRowSpans(top, rows));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  std::vector<std::pair<int, int>> rows;
  EllipseSpans(left, top, right, bottom, &rows);
  return NewRegion(FromRowSpans(top, rows));
}

HRGN CreateEllipticRgnIndirect(const RECT* rc) {
  if (!rc) return nullptr;
  return CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom);
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode) {
  // A negative count fails, while a count of 0 to 2 still returns a handle to an empty region.
  if (!pts || count < 0) return nullptr;
  return NewRegion(PolygonRegion(pts, count, fillMode));
}

HRGN ExtCreateRegion(const XFORM* xform, DWORD size, const RGNDATA* data) {
  if (!data || size < sizeof(RGNDATAHEADER)) return nullptr;
  const RGNDATAHEADER& h = data->rdh;
  if (h.dwSize < sizeof(RGNDATAHEADER) || h.iType != RDH_RECTANGLES) return nullptr;
  // The rectangles start dwSize bytes into the data, and the size needed is computed in 64 bits so
  // that a huge count cannot wrap past the size check.
  uint64_t need = uint64_t(h.dwSize) + uint64_t(h.nCount) * sizeof(RECT);
  if (need > size) return nullptr;
  const auto* base = reinterpret_cast<const unsigned char*>(data) + h.dwSize;
  std::vector<RECT> rects(h.nCount);
  if (h.nCount) std::memcpy(rects.data(), base, size_t(h.nCount) * sizeof(RECT));
  if (xform) {
    // Only scaling and translation are accepted; any rotation or shear term fails. With eM11 = 2
    // and eDx = 10, a left edge of 3 becomes 16, and a negative scale's flipped edges are swapped
    // back into order.
    if (xform->eM12 != 0 || xform->eM21 != 0) return nullptr;
    for (RECT& r : rects) {
      auto tx = [&](double v) { return int(std::lround(v * xform->eM11 + xform->eDx)); };
      auto ty = [&](double v) { return int(std::lround(v * xform->eM22 + xform->eDy)); };
      RECT t{tx(r.left), ty(r.top), tx(r.right), ty(r.bottom)};
      if (t.left > t.right) std::swap(t.left, t.right);
      if (t.top > t.bottom) std::swap(t.top, t.bottom);
      r = t;
    }
  } else {
    for (RECT& r : rects) {
      if (r.left > r.right) std::swap(r.left, r.right);
      if (r.top > r.bottom) std::swap(r.top, r.bottom);
    }
  }
  return NewRegion(Region::FromRects(rects.data(), rects.size()));
}

int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
  RegionObj* d = RgnFrom(dst);
  RegionObj* a = RgnFrom(src1);
  if (!d || !a) return ERROR;
  // RGN_COPY ignores src2 completely.
  if (mode == RGN_COPY) {
    d->rgn = a->rgn;
    return d->rgn.Complexity();
  }
  RegionObj* b = RgnFrom(src2);
  if (!b || mode < RGN_AND || mode > RGN_DIFF) return ERROR;
  // mode is cast straight into Region::Op once it lies in RGN_AND..RGN_DIFF. dst may be one of the
  // sources, because the result is built in full before it is assigned.
  d->rgn = Region::Combine(a->rgn, b->rgn, Region::Op(mode));
  return d->rgn.Complexity();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  RegionObj* r = RgnFrom(rgn);
  if (!r) return ERROR;
  r->rgn.Offset(dx, dy);
  return r->rgn.Complexity();
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  RegionObj* r = RgnFrom(rgn);
  return r && r->rgn.Contains(x, y);
}

BOOL RectInRegion(HRGN rgn, const RECT* rc) {
  RegionObj* r = RgnFrom(rgn);
  if (!r || !rc) return FALSE;
  RECT n = *rc;
  if (n.left > n.right) std::swap(n.left, n.right);
  if (n.top > n.bottom) std::swap(n.top, n.bottom);
  return r->rgn.Intersects(n);
}

int GetRgnBox(HRGN rgn, RECT* rc) {
  RegionObj* r = RgnFrom(rgn);
  if (!r || !rc) return ERROR;
  *rc = r->rgn.Box();
  // An empty region reports an all-zero rectangle.
  return r->rgn.Complexity();
}

DWORD GetRegionData(HRGN rgn, DWORD size, RGNDATA* data) {
  RegionObj* r = RgnFrom(rgn);
  if (!r) return 0;
  std::vector<RECT> rects = r->rgn.Rects();
  DWORD need = DWORD(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  // With no buffer or one too small, only the byte count needed is returned and nothing is
  // written: the header plus one RECT per rectangle.
  if (!data || size < need) return need;
  RGNDATAHEADER h;
  h.dwSize = sizeof(RGNDATAHEADER);
  h.iType = RDH_RECTANGLES;
  h.nCount = DWORD(rects.size());
  h.nRgnSize = DWORD(rects.size() * sizeof(RECT));
  h.rcBound = r->rgn.Box();
  std::memcpy(&data->rdh, &h, sizeof h);
  if (!rects.empty())
    std::memcpy(reinterpret_cast<unsigned char*>(data) + sizeof(RGNDATAHEADER), rects.data(),
                rects.size() * sizeof(RECT));
  return need;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  RegionObj* ra = RgnFrom(a);
  RegionObj* rb = RgnFrom(b);
  // An invalid handle gives ERROR, not FALSE.
  if (!ra || !rb) return ERROR;
  return ra->rgn == rb->rgn;
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  RegionObj* r = RgnFrom(rgn);
  if (!r) return FALSE;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // Swapped edges are put in order first, so any two corners give the same rectangle and a
  // zero-area one empties the region.
  r->rgn = Region(RECT{left, top, right, bottom});
  return TRUE;
}
