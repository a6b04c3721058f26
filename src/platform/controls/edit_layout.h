// Line layout of the edit control: hard lines end with CR LF, and with a
// wrap width the lines are broken into visual lines at word boundaries (after
// blanks, before or after any ideograph, or inside a word that alone is wider
// than the line). Pure text arithmetic, measured through a callback.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ctl {

struct EditLine {
  int start = 0;        // first character
  int length = 0;       // characters shown (the line break not counted)
  int breakLength = 0;  // 2 for CR LF, 0 for a wrapped or the last line
};

using TextWidth = std::function<int(const char16_t* s, int n)>;

// wrapWidth < 0: no wrapping. Always returns at least one line.
std::vector<EditLine> LayoutEditLines(const std::u16string& text, int wrapWidth, const TextWidth& width);
// The visual line that holds character pos (a position at the end of a
// wrapped line belongs to the next line).
int EditLineFromChar(const std::vector<EditLine>& lines, int pos);

}  // namespace ctl
