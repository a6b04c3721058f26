// Line layout of the edit control with a measure of fixed advances.
#include <gtest/gtest.h>

#include "platform/controls/edit_layout.h"

namespace ctl {
namespace {

// Latin characters 10 pixels, ideographs 20.
int Width(const char16_t* s, int n) {
  int w = 0;
  for (int i = 0; i < n; ++i) w += s[i] >= 0x1100 ? 20 : 10;
  return w;
}

std::vector<std::u16string> Lines(const std::u16string& text, int wrap) {
  std::vector<std::u16string> out;
  for (const EditLine& l : LayoutEditLines(text, wrap, Width)) out.push_back(text.substr(size_t(l.start), size_t(l.length)));
  return out;
}

TEST(EditLayout, BreaksAtBlanksIdeographsAndLongWords) {
  struct Case {
    std::u16string text;
    int wrap;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {u"", 100, {u""}},
      {u"abc", -1, {u"abc"}},
      {u"ab\r\ncd", -1, {u"ab", u"cd"}},
      {u"ab\r\n", -1, {u"ab", u""}},
      {u"\r\n\r\n", 50, {u"", u"", u""}},
      // Words move whole to the next line; the blank stays at the line end.
      {u"hello world", 60, {u"hello ", u"world"}},
      {u"aa bb cc dd", 50, {u"aa bb ", u"cc dd"}},
      // Trailing blanks never force a break.
      {u"abcd     x", 40, {u"abcd     ", u"x"}},
      // A word wider than the line is cut where it stops fitting.
      {u"abcdefghij", 40, {u"abcd", u"efgh", u"ij"}},
      // Any ideograph is a break opportunity.
      {u"中文字幕翻译", 60, {u"中文字", u"幕翻译"}},
      {u"ab中文", 50, {u"ab中", u"文"}},
      // Hard breaks inside wrapped text.
      {u"one two\r\nthree", 40, {u"one ", u"two", u"thre", u"e"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(Lines(c.text, c.wrap), c.lines);
  }
}

TEST(EditLayout, LinesCoverTheTextAndRecordTheirBreaks) {
  std::u16string t = u"alpha beta\r\ngamma delta epsilon\r\nzeta";
  auto lines = LayoutEditLines(t, 70, Width);
  int pos = 0;
  for (const EditLine& l : lines) {
    EXPECT_EQ(l.start, pos);
    pos = l.start + l.length + l.breakLength;
    if (l.breakLength) EXPECT_EQ(t.substr(size_t(l.start + l.length), 2), u"\r\n");
  }
  EXPECT_EQ(pos, int(t.size()));
}

TEST(EditLayout, CharacterToLine) {
  std::u16string t = u"hello world\r\nx";
  auto lines = LayoutEditLines(t, 60, Width);  // "hello ", "world", "x"
  ASSERT_EQ(lines.size(), 3u);
  struct Case {
    int pos, line;
  };
  const Case cases[] = {{0, 0}, {5, 0}, {6, 1}, {11, 1}, {12, 1}, {13, 2}, {14, 2}};
  for (const Case& c : cases) EXPECT_EQ(EditLineFromChar(lines, c.pos), c.line) << c.pos;
}

}  // namespace
}  // namespace ctl
