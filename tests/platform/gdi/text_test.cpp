/*
 * Checks the gdi text layer against a built-in test font with fixed cell sizes, so measurements,
 * glyph placement and DrawText layouts can be compared with exact pixel counts and rows. It then
 * checks installed fonts, where only ranges and relations hold whatever the glyph shapes are.
 * TextCanvas selects the test font into a white Dib and undoes the selection in reverse order when
 * destroyed. Ink and Row read the drawn pixels back for the assertions.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "bitmaps.h"
#include "picture.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/codepage.h"

using gdi_test::Dib;
using gdi_test::Rows;

namespace {

constexpr uint32_t W = 0xFFFFFF, K = 0x000000;

// Fills only height, weight, italic, underline and face before creating the font, and copies at
// most LF_FACESIZE - 1 characters of the face.
HFONT Font(const char* face, int height, int weight = FW_NORMAL, bool italic = false, bool underline = false) {
  LOGFONTA lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

// A white canvas with the 8-pixel test font selected: cell 8 high, ascent 6,
// narrow characters 4 wide (3 of ink), wide ones 8.
struct TextCanvas : Dib {
  HFONT font;
  HGDIOBJ oldFont;
  // Every pixel starts white, so anything Ink or Row sees as non-white was drawn. The transparent
  // mode keeps text from painting its cell, and tests that want the cell painted switch to OPAQUE.
  TextCanvas(int w, int h, int height = -8) : Dib(w, h, std::vector<uint32_t>(size_t(w * h), W)) {
    font = Font(gdi::kTestFontFace, height);
    oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
  }
  // The font that was in the DC before is selected again before ours is deleted, so the font is
  // never deleted while still selected.
  ~TextCanvas() {
    SelectObject(dc, oldFont);
    DeleteObject(font);
  }
  // Bounding box of the non-white pixels.
  RECT Ink() const {
    // The rectangle starts inverted (left = w, right = 0), so a canvas with no ink returns {w, h,
    // 0, 0}. The loop widens it to one past the last inked column and row.
    RECT r{w, h, 0, 0};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if ((px[y * w + x] & 0xFFFFFF) != W) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }
  std::string Row(int y) const {
    std::string s;
    // Each column becomes '.' for white and '#' for anything else, so a 12-wide canvas gives a
    // 12-character string.
    for (int x = 0; x < w; ++x) s += (px[y * w + x] & 0xFFFFFF) == W ? '.' : '#';
    return s;
  }
};

TEST(TestFont, MetricsAndExtents) {
  TextCanvas c(1, 1);
  TEXTMETRICW tm;
  ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
  EXPECT_EQ(tm.tmHeight, 8);
  EXPECT_EQ(tm.tmAscent, 6);
  EXPECT_EQ(tm.tmDescent, 2);
  EXPECT_EQ(tm.tmAveCharWidth, 4);
  SIZE sz;
  // Narrow a and b take 4 each and U+4E2D takes 8: 4 + 4 + 8 = 16 wide, one 8-high cell.
  ASSERT_TRUE(GetTextExtentPoint32W(c.dc, u"ab\u4E2D", 3, &sz));
  EXPECT_EQ(sz, (SIZE{16, 8}));
  int fit = 0, dx[3];
  // With 9 pixels allowed, the running widths are 4, 8 and 16, so two characters fit. dx still
  // receives all three running widths, the last being 16.
  GetTextExtentExPointW(c.dc, u"ab\u4E2D", 3, 9, &fit, dx, &sz);
  EXPECT_EQ(fit, 2);
  EXPECT_EQ(dx[2], 16);

  char16_t face[40];
  // The result is compared with strlen, so the count excludes the terminating NUL.
  EXPECT_EQ(GetTextFaceW(c.dc, 40, face), int(std::strlen(gdi::kTestFontFace)));
}

TEST(TestFont, TextOutPlacesCellsAndBackground) {
  TextCanvas c(12, 9);
  SetTextColor(c.dc, RGB(0, 0, 0));
  // Drawn top-aligned at x = 1: 'a' inks columns 1-3, the space covers 5-8 without ink, and 'b'
  // inks 9-11. Ink occupies rows 1 to 5 of the 8-row cell.
  TextOutW(c.dc, 1, 0, u"a b", 3);
  EXPECT_EQ(c.Row(0), "............");
  EXPECT_EQ(c.Row(1), ".###.....###");
  EXPECT_EQ(c.Row(5), ".###.....###");
  EXPECT_EQ(c.Row(6), "............");
  // Baseline alignment and an opaque background.
  TextCanvas d(6, 9);
  SetBkMode(d.dc, OPAQUE);
  SetBkColor(d.dc, RGB(0, 0, 255));
  SetTextAlign(d.dc, TA_BASELINE);
  // With TA_BASELINE, y = 7 is the baseline, so the cell top is 7 - 6 = 1 and the cell covers rows
  // 1 to 8. The opaque background fills the 4-wide cell (B), and the 3-wide ink (k) sits in rows 2
  // to 6.
  TextOutW(d.dc, 0, 7, u"x", 1);
  EXPECT_EQ(gdi_test::Picture(*gdi::GetDCSurface(d.dc), {{W, '.'}, {K, 'k'}, {0x0000FF, 'B'}}),
            Rows({"......", "BBBB..", "kkkB..", "kkkB..", "kkkB..", "kkkB..", "kkkB..", "BBBB..", "BBBB.."}));
  // TA_UPDATECP moves the current position.
  SetTextAlign(d.dc, TA_UPDATECP);
  MoveToEx(d.dc, 0, 0, nullptr);
  // Under TA_UPDATECP the 99, 99 is ignored: text starts at the current position (0, 0) and moves
  // it right by the 8 pixels of "ab".
  TextOutW(d.dc, 99, 99, u"ab", 2);
  POINT cp;
  GetCurrentPositionEx(d.dc, &cp);
  EXPECT_EQ(cp, (POINT{8, 0}));
}

TEST(TestFont, DrawTextMeasures) {
  struct Case {
    const char* name;
    std::u16string text;
    int width;
    UINT format;
    RECT want;
  } cases[] = {
      {"single line", u"abc", 100, DT_SINGLELINE, {0, 0, 12, 8}},
      {"lines by CR LF", u"ab\r\ncd e", 100, 0, {0, 0, 16, 16}},
      {"lone LF and CR also break", u"a\nb\rc", 100, 0, {0, 0, 4, 24}},
      {"a trailing line break opens no line", u"ab\n", 100, 0, {0, 0, 8, 8}},
      {"single line ignores breaks", u"ab\ncd", 100, DT_SINGLELINE, {0, 0, 20, 8}},
      {"word break at spaces", u"aaa bbb ccc", 30, DT_WORDBREAK, {0, 0, 28, 16}},
      {"a long word is broken", u"aaaaaaaaaa", 16, DT_WORDBREAK, {0, 0, 16, 24}},
      {"Chinese breaks between characters", u"\u4E2D\u6587\u5B57\u5E55", 20, DT_WORDBREAK, {0, 0, 16, 16}},
      {"mixed text breaks before Chinese", u"ab\u4E2D\u6587", 20, DT_WORDBREAK, {0, 0, 16, 16}},
      {"prefix takes no room", u"&Open", 100, DT_SINGLELINE, {0, 0, 16, 8}},
      {"doubled ampersand shows one", u"a&&b", 100, DT_SINGLELINE, {0, 0, 12, 8}},
      {"no prefix keeps ampersands", u"a&&b", 100, DT_SINGLELINE | DT_NOPREFIX, {0, 0, 16, 8}},
      {"tabs every 8 average widths", u"a\tb", 100, DT_SINGLELINE | DT_EXPANDTABS, {0, 0, 36, 8}},
      {"end ellipsis", u"abcdefgh", 20, DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 20, 8}},
      {"ellipsis not needed", u"abc", 20, DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 12, 8}},
      {"empty text", u"", 100, 0, {0, 0, 0, 0}},
  };
  TextCanvas c(1, 1);
  // In the single-line case "ab\ncd" is 20 wide, five cells of 4, so the line feed is measured as
  // a character. The tab case gives 36 because the tab runs to 8 × 4 = 32 and 'b' adds 4.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    RECT r{0, 0, k.width, 0};
    // DT_CALCRECT only measures: it sets right and bottom to the text's size and returns the
    // height. For example, "aaa bbb ccc" at width 30 breaks after "aaa bbb" (28 pixels), giving 2
    // lines, 28 by 16.
    int h = DrawTextW(c.dc, k.text.c_str(), int(k.text.size()), &r, k.format | DT_CALCRECT);
    EXPECT_EQ(r, k.want);
    EXPECT_EQ(h, k.want.bottom);
  }
}

TEST(TestFont, DrawTextPlacesLines) {
  struct Case {
    const char* name;
    std::u16string text;
    UINT format;
    RECT ink;
    int result;
  } cases[] = {
      {"top left", u"ab", DT_SINGLELINE, {0, 1, 7, 6}, 8},
      {"centred both ways", u"ab", DT_SINGLELINE | DT_CENTER | DT_VCENTER, {6, 3, 13, 8}, 10},
      {"right and bottom", u"ab", DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, {12, 5, 19, 10}, 12},
      {"right-to-left reading accepted", u"ab", DT_SINGLELINE | DT_RTLREADING, {0, 1, 7, 6}, 8},
      {"second line, cut at the rectangle's bottom", u"a\r\nbb", DT_CENTER, {6, 1, 13, 12}, 16},
      {"nothing beyond the rectangle", u"abcdefgh", DT_SINGLELINE, {0, 1, 19, 6}, 8},
      {"unless DT_NOCLIP", u"abcdefgh", DT_SINGLELINE | DT_NOCLIP, {0, 1, 23, 6}, 8},
      {"tab stops of 2 (the count sits where other flags would)", u"a\tb",
       DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (2 << 8), {0, 1, 11, 6}, 8},
      {"ellipsis", u"abcdefgh", DT_SINGLELINE | DT_END_ELLIPSIS, {0, 1, 19, 6}, 8},
      {"word wrap, centred lines", u"aa bbbb", DT_WORDBREAK | DT_CENTER, {2, 1, 17, 12}, 16},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    TextCanvas c(24, 16);
    RECT r{0, 0, 20, 12};
    // Length -1 means NUL-terminated. The result is the height drawn from the rectangle's top: 8
    // for a top line, 10 when vertically centred (offset 2 + 8), and 12 at the bottom (offset 4 +
    // 8).
    EXPECT_EQ(DrawTextW(c.dc, k.text.c_str(), -1, &r, k.format), k.result);
    // Ink is clipped to the 20 by 12 rectangle. "abcdefgh" is 32 wide, so ink stops at column 19,
    // and the second line of "a\r\nbb" (rows 9 to 13) is cut at row 12. With DT_NOCLIP the sixth
    // character's ink reaches column 22, so Ink ends at 23.
    EXPECT_EQ(c.Ink(), k.ink);
  }
}

TEST(TestFont, PrefixUnderlines) {
  struct Case {
    const char* name;
    UINT format;
    std::string underlineRow;
  } cases[] = {
      {"underlined", DT_SINGLELINE, "....####...."},
      {"hidden prefix", DT_SINGLELINE | DT_HIDEPREFIX, "............"},
      {"prefix only draws just the line", DT_SINGLELINE | DT_PREFIXONLY, "....####...."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    TextCanvas c(12, 9);
    RECT r{0, 0, 12, 9};
    // The ampersand is consumed and marks 'b', which sits at columns 4 to 7. Row 7 lies in the
    // descent, below ink rows 1 to 5, so it holds only the underline.
    DrawTextW(c.dc, u"a&bc", -1, &r, k.format);
    EXPECT_EQ(c.Row(7), k.underlineRow);
    // Row 3 crosses the ink of a, b and c. With DT_PREFIXONLY no glyphs are drawn, only the
    // underline.
    EXPECT_EQ(c.Row(3), (k.format & DT_PREFIXONLY) ? "............" : "###.###.###.");
  }
}

TEST(TestFont, AnsiTextInTheProcessCodePage) {
  TextCanvas c(1, 1);
  std::string gbk = rtl::WideToAnsi(u"\u4E2D\u6587a");
  // In the process code page each Chinese character becomes two bytes and 'a' one.
  ASSERT_EQ(gbk.size(), 5u);
  SIZE a, w;
  GetTextExtentPoint32A(c.dc, gbk.c_str(), int(gbk.size()), &a);
  GetTextExtentPoint32W(c.dc, u"\u4E2D\u6587a", 3, &w);
  EXPECT_EQ(a, w);
  // 8 + 8 + 4: the ANSI bytes measure the same as the wide text.
  EXPECT_EQ(a.cx, 20);
  RECT r{0, 0, 100, 0};
  DrawTextA(c.dc, gbk.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r.right, 20);
}

// Real fonts: what must hold whatever the installed glyph shapes are.
TEST(SystemFonts, HeightConventionWeightAndChinese) {
  Dib probe(1, 1);
  auto metrics = [&](HFONT f) {
    HGDIOBJ o = SelectObject(probe.dc, f);
    TEXTMETRICW tm;
    GetTextMetricsW(probe.dc, &tm);
    SelectObject(probe.dc, o);
    return tm;
  };
  HFONT em16 = Font("Tahoma", -16), cell20 = Font("Tahoma", 20);
  TEXTMETRICW a = metrics(em16), b = metrics(cell20);
  EXPECT_EQ(a.tmHeight - a.tmInternalLeading, 16) << "negative: character height";
  EXPECT_NEAR(b.tmHeight, 20, 1) << "positive: cell height";
  EXPECT_EQ(a.tmAscent + a.tmDescent, a.tmHeight);
  auto width = [&](HFONT f, const char16_t* s) {
    HGDIOBJ o = SelectObject(probe.dc, f);
    SIZE sz;
    GetTextExtentPoint32W(probe.dc, s, int(std::char_traits<char16_t>::length(s)), &sz);
    SelectObject(probe.dc, o);
    return sz.cx;
  };
  HFONT bold = Font("Tahoma", -16, FW_BOLD);
  EXPECT_GT(width(bold, u"WWWWWWWW"), width(em16, u"WWWWWWWW"));
  // Chinese shows in every face, Latin or Chinese, through font fallback.
  for (const char* face : {"Tahoma", "\xCB\xCE\xCC\xE5" /* 宋体 in GBK */, "No Such Face"}) {
    SCOPED_TRACE(face);
    HFONT f = Font(face, -16);
    int cjk = width(f, u"\u4E2D\u6587\u5B57\u5E55");
    // At a 16-pixel character height each Chinese character must be 13 to 19 pixels wide, so 52 to
    // 76 for four.
    EXPECT_GE(cjk, 4 * 13);
    EXPECT_LE(cjk, 4 * 19);
    Dib d(80, 24, std::vector<uint32_t>(80 * 24, W));
    HGDIOBJ o = SelectObject(d.dc, f);
    SetBkMode(d.dc, TRANSPARENT);
    TextOutW(d.dc, 2, 2, u"\u4E2D\u6587\u5B57\u5E55", 4);
    int dark = 0;
    // Counts pixels whose green channel is below half. The canvas starts white, so only drawn
    // glyphs count.
    for (uint32_t p : d.Pixels()) dark += ((p >> 8) & 0xFF) < 0x80;
    EXPECT_GT(dark, 60) << "glyphs were drawn";
    SelectObject(d.dc, o);
    DeleteObject(f);
  }
  // An underlined font inks the row below the baseline.
  HFONT ul = Font("Tahoma", -16, FW_NORMAL, false, true);
  Dib d(40, 24, std::vector<uint32_t>(40 * 24, W));
  HGDIOBJ o = SelectObject(d.dc, ul);
  TEXTMETRICW tm;
  GetTextMetricsW(d.dc, &tm);
  SetBkMode(d.dc, TRANSPARENT);
  // Spaces have no ink of their own, so dark pixels between the ascent and the cell bottom come
  // from the underline; the count tests the low byte.
  TextOutW(d.dc, 0, 0, u"    ", 4);
  int inked = 0;
  for (int y = tm.tmAscent; y < tm.tmHeight; ++y)
    for (int x = 0; x < 40; ++x) inked += (d.px[y * 40 + x] & 0xFF) < 0x80;
  EXPECT_GT(inked, 10);
  SelectObject(d.dc, o);
  for (HFONT f : {em16, cell20, bold, ul}) DeleteObject(f);
}

}  // namespace
