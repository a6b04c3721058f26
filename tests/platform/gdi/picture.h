// Test helpers: small surfaces shown as text, one character per pixel.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"

namespace gdi_test {

// Rows joined by '\n'; pixels missing from the legend show as '?'.
inline std::string Picture(const gdi::Surface& s, const std::map<uint32_t, char>& legend) {
  std::string out;
  for (int y = 0; y < s.height; ++y) {
    if (y) out += '\n';
    for (int x = 0; x < s.width; ++x) {
      auto it = legend.find(s.Row(y)[x] & 0xFFFFFF);
      out += it == legend.end() ? '?' : it->second;
    }
  }
  return out;
}

inline std::string Rows(std::initializer_list<const char*> rows) {
  std::string out;
  for (const char* r : rows) {
    if (!out.empty()) out += '\n';
    out += r;
  }
  return out;
}

// A region drawn as '#' on '.' over the rectangle (0, 0, w, h).
inline std::string RegionPicture(HRGN rgn, int w, int h) {
  std::string out;
  for (int y = 0; y < h; ++y) {
    if (y) out += '\n';
    for (int x = 0; x < w; ++x) out += PtInRegion(rgn, x, y) ? '#' : '.';
  }
  return out;
}

inline std::vector<RECT> RectsOf(HRGN rgn) { return gdi::GetRegionRects(rgn); }

}  // namespace gdi_test

inline std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
