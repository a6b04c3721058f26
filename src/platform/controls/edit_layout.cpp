// Line layout of the edit control.
#include "platform/controls/edit_layout.h"

#include <algorithm>

namespace ctl {
namespace {

bool IsIdeograph(char16_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Breaks one hard line [from, to) into visual lines.
void WrapLine(const std::u16string& t, int from, int to, int wrap, const TextWidth& width,
              std::vector<EditLine>& out) {
  int start = from;
  while (true) {
    if (start >= to) {
      out.push_back(EditLine{start, 0, 0});
      return;
    }
    // Longest prefix that fits.
    int fit = start;
    int i = start;
    while (i < to) {
      int next = i + 1;
      if (t[size_t(i)] >= 0xD800 && t[size_t(i)] < 0xDC00 && next < to) ++next;
      // Trailing blanks never force a break.
      if (!IsBlank(t[size_t(i)]) && width(t.data() + start, next - start) > wrap) break;
      fit = next;
      i = next;
    }
    if (fit >= to) {
      out.push_back(EditLine{start, to - start, 0});
      return;
    }
    // Find a break opportunity at or before fit.
    int brk = -1;
    for (int k = fit; k > start; --k) {
      char16_t prev = t[size_t(k - 1)], cur = t[size_t(k)];
      if (IsBlank(prev) && !IsBlank(cur)) { brk = k; break; }
      if (IsIdeograph(cur) || IsIdeograph(prev)) {
        if (!IsBlank(cur)) { brk = k; break; }
      }
    }
    if (brk <= start) brk = std::max(fit, start + 1);  // a word wider than the line
    out.push_back(EditLine{start, brk - start, 0});
    start = brk;
  }
}

}  // namespace

std::vector<EditLine> LayoutEditLines(const std::u16string& text, int wrapWidth, const TextWidth& width) {
  std::vector<EditLine> lines;
  int n = int(text.size());
  int start = 0;
  while (true) {
    int end = start;
    while (end < n && !(text[size_t(end)] == u'\r' && end + 1 < n && text[size_t(end + 1)] == u'\n')) ++end;
    size_t before = lines.size();
    if (wrapWidth >= 0) {
      WrapLine(text, start, end, std::max(1, wrapWidth), width, lines);
    } else {
      lines.push_back(EditLine{start, end - start, 0});
    }
    if (end >= n) break;
    lines.back().breakLength = 2;
    (void)before;
    start = end + 2;
  }
  return lines;
}

int EditLineFromChar(const std::vector<EditLine>& lines, int pos) {
  if (lines.empty()) return 0;
  // The last line whose start is at or before pos.
  auto it = std::upper_bound(lines.begin(), lines.end(), pos,
                             [](int p, const EditLine& l) { return p < l.start; });
  if (it == lines.begin()) return 0;
  int idx = int(it - lines.begin()) - 1;
  // A position right after a CR LF line break's CR belongs to its line.
  return idx;
}

}  // namespace ctl
