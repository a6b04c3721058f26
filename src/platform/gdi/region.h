// Internal: exact regions kept as sorted horizontal bands of spans.
//   Bands are sorted top to bottom and never overlap; inside a band, spans are
//   sorted, disjoint and not touching; two touching bands never carry the same
//   spans (they are merged). The form is therefore canonical: equal regions
//   have equal bands.
#pragma once

#include <vector>

#include "platform/rtl/windef.h"

namespace gdi {

struct Band {
  int top = 0, bottom = 0;
  std::vector<int> xs;  // x0, x1, x2, x3, ...: spans [x0, x1), [x2, x3), ...
  bool operator==(const Band& o) const { return top == o.top && bottom == o.bottom && xs == o.xs; }
};

class Region {
 public:
  enum Op { And = 1, Or = 2, Xor = 3, Diff = 4 };

  Region() = default;
  explicit Region(const RECT& rc);
  static Region FromRects(const RECT* rects, size_t count);
  // Rows of spans, one row per y from top; spans are x pairs.
  static Region FromRows(int top, const std::vector<std::vector<int>>& rows);

  static Region Combine(const Region& a, const Region& b, Op op);
  Region& operator&=(const Region& o) { *this = Combine(*this, o, And); return *this; }
  Region& operator|=(const Region& o) { *this = Combine(*this, o, Or); return *this; }
  Region& operator-=(const Region& o) { *this = Combine(*this, o, Diff); return *this; }

  bool Empty() const { return bands_.empty(); }
  RECT Box() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Complexity() const;
  void Offset(int dx, int dy);
  bool Contains(int x, int y) const;
  bool Intersects(const RECT& rc) const;
  std::vector<RECT> Rects() const;
  size_t RectCount() const;
  // Calls f(RECT) for every rectangle of the region clipped to rc.
  template <class F>
  void ForEachIn(const RECT& rc, F&& f) const {
    for (const Band& b : bands_) {
      if (b.bottom <= rc.top) continue;
      if (b.top >= rc.bottom) break;
      int t = b.top > rc.top ? b.top : rc.top;
      int bt = b.bottom < rc.bottom ? b.bottom : rc.bottom;
      for (size_t i = 0; i + 1 < b.xs.size(); i += 2) {
        int l = b.xs[i] > rc.left ? b.xs[i] : rc.left;
        int r = b.xs[i + 1] < rc.right ? b.xs[i + 1] : rc.right;
        if (l < r) f(RECT{l, t, r, bt});
      }
    }
  }
  const std::vector<Band>& Bands() const { return bands_; }
  bool operator==(const Region& o) const { return bands_ == o.bands_; }

 private:
  void Append(int top, int bottom, std::vector<int>&& xs);
  std::vector<Band> bands_;
};

// Spans of an ellipse inscribed in (l, t, r, b): for each row y in [t, b),
// the [left, right) pixel range whose centres lie inside (may be empty).
void EllipseSpans(int l, int t, int r, int b, std::vector<std::pair<int, int>>* rows);
// Rows of a rounded rectangle with corner ellipses of w x h.
void RoundRectSpans(int l, int t, int r, int b, int w, int h, std::vector<std::pair<int, int>>* rows);
// Rows of spans of a polygon (pixel centres inside), from the polygon's top.
Region PolygonRegion(const POINT* pts, int count, int fillMode);

}  // namespace gdi
