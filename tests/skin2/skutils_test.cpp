// Ini value forms of the stored skins.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "skin2/SKUtils.h"

using namespace skutils;

namespace {

// Compares all four fields, because the tests need equality for RECT values; on failure the
// messages print the rectangle through RectToStr instead.
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// One parse case: the ini text passed to StrToRect and the rectangle it must give back.
struct RectCase {
  const char* text;
  RECT want;
};

class RectText : public ::testing::TestWithParam<RectCase> {};

// On a mismatch, the message shows the input text next to the parsed rectangle as RectToStr writes
// it.
TEST_P(RectText, Parses) {
  RECT r = StrToRect(GetParam().text);
  EXPECT_TRUE(Same(r, GetParam().want)) << GetParam().text << " -> " << RectToStr(r);
}

// The cases show how tolerant the parser is. Blanks around numbers are skipped, and fields after
// the fourth are ignored, so "1,2,3,4,5,6" gives 1,2,3,4. Non-digits inside a field are dropped:
// "x1y" reads as 1 and "2-0" as 20. A minus only counts before the digits, so "5-" reads as 5. The
// last case shows both ends of the 32-bit int range are accepted.
INSTANTIATE_TEST_SUITE_P(
    Forms, RectText,
    ::testing::Values(RectCase{"1,2,3,4", {1, 2, 3, 4}}, RectCase{"10, 20 ,30,40", {10, 20, 30, 40}},
                      RectCase{"0,0,0,0", {0, 0, 0, 0}}, RectCase{"1,2,3,4,5,6", {1, 2, 3, 4}},
                      RectCase{"x1y,2px,3,4", {1, 2, 3, 4}},
                      // Negative coordinates keep their sign (they come back as written).
                      RectCase{"-5,10,-20,30", {-5, 10, -20, 30}}, RectCase{"5-,10,2-0,30", {5, 10, 20, 30}},
                      RectCase{"2147483647,0,0,-2147483648", {2147483647, 0, 0, int(-2147483648LL)}}));

// Each bad text raises: too few fields, empty text, an empty field, letters only, a lone minus, or
// a value too large for an int. StrToPoint needs two fields, so "7" alone also raises.
TEST(RectTextErrors, FieldsWithoutDigitsRaiseConvertError) {
  for (const char* bad : {"1,2", "", "1,,3,4", "a,b,c,d", "-,1,2,3", "1,2,3,99999999999"})
    EXPECT_THROW(StrToRect(bad), EConvertError) << bad;
  EXPECT_THROW(StrToPoint("7"), EConvertError);
}

// As with rectangles, blanks are skipped, a leading minus keeps its sign, and a third field is
// ignored.
TEST(PointText, ParsesAndSkipsBlanks) {
  POINT p = StrToPoint(" 3 , 7 ");
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 7);
  p = StrToPoint("-5,10");
  EXPECT_EQ(p.x, -5);
  EXPECT_EQ(p.y, 10);
  p = StrToPoint("1,2,3");
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, 2);
}

// A rectangle is expected to be null when its width or height is zero or negative. {9,0,5,4} has
// right below left, and {0,0,1,0} is null though not all zero. {-3,-3,-2,-2} is 1x1, so it is not
// null. A point is null when either coordinate is zero, so {-1,1} is not.
TEST(NullTests, RectanglesAndPoints) {
  struct {
    RECT r;
    bool null;
  } rects[] = {{{0, 0, 0, 0}, true}, {{0, 0, 1, 1}, false}, {{5, 5, 5, 9}, true},  {{5, 5, 9, 5}, true},
               {{9, 0, 5, 4}, true},  {{0, 0, 1, 0}, true},  {{-3, -3, -2, -2}, false}};
  for (auto& c : rects) EXPECT_EQ(IsNullRect(c.r), c.null) << RectToStr(c.r);
  struct {
    POINT p;
    bool null;
  } points[] = {{{0, 7}, true}, {{3, 0}, true}, {{3, 7}, false}, {{0, 0}, true}, {{-1, 1}, false}};
  for (auto& c : points) EXPECT_EQ(IsNullPoint(c.p), c.null) << PointToStr(c.p);
}

// In-memory ini with no file name. Set replaces its whole contents with the given text, split into
// lines by TStringList.
class IniValues : public ::testing::Test {
 protected:
  // Starts empty, so each key a test reads is absent until Set or a Write call adds it.
  TMemIniFile ini{u""};
  void Set(const char* text) {
    TStringList l;
    l.SetTextStr(text);
    ini.SetStrings(&l);
  }
};

// Absent keys give the null rectangle, the point (0,0), false, an empty style set and taCenter.
TEST_F(IniValues, AbsentKeysGiveDefaults) {
  EXPECT_TRUE(Same(ReadRect(&ini, "S", "r"), NullRect()));
  EXPECT_TRUE(IsNullRect(ReadRect(&ini, "S", "r")));
  POINT p = ReadPoint(&ini, "S", "p");
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  EXPECT_FALSE(ReadBoolean(&ini, "S", "b"));
  EXPECT_TRUE(ReadFontStyles(&ini, "S", "f").Empty());
  EXPECT_EQ(ReadAlignment(&ini, "S", "a"), taCenter);
}

// Only the exact text "1" reads as true; "2", "0", "yes" and "-1" all read as false. Writes store
// "1" or "0", so a written flag reads back as it was.
TEST_F(IniValues, BooleanIsTrueOnlyForOne) {
  Set("[S]\r\na=1\r\nb=2\r\nc=0\r\nd=yes\r\ne=-1\r\n");
  EXPECT_TRUE(ReadBoolean(&ini, "S", "a"));
  for (const char* k : {"b", "c", "d", "e"}) EXPECT_FALSE(ReadBoolean(&ini, "S", k)) << k;
  WriteBoolean(&ini, "S", "w", true);
  EXPECT_EQ(ini.ReadString("S", "w", ""), "1");
  WriteBoolean(&ini, "S", "w", false);
  EXPECT_EQ(ini.ReadString("S", "w", ""), "0");
}

// Lowercase style names are found as substrings anywhere in the text, in any order and with any
// separators. "FSBOLD" in capitals matches nothing. Writing lists styles in the fixed order bold,
// italic, underline, strikeout, joined by commas; an empty set writes an empty string.
TEST_F(IniValues, FontStylesReadAnywhereWriteInOrder) {
  struct {
    const char* text;
    TFontStyles styles;
    const char* written;
  } cases[] = {
      {"fsitalic,fsbold", {fsBold, fsItalic}, "fsbold,fsitalic"},
      {"", {}, ""},
      {"xxfsstrikeoutyy fsunderline", {fsUnderline, fsStrikeOut}, "fsunderline,fsstrikeout"},
      {"FSBOLD", {}, ""},
      {"fsbold,fsitalic,fsunderline,fsstrikeout", {fsBold, fsItalic, fsUnderline, fsStrikeOut},
       "fsbold,fsitalic,fsunderline,fsstrikeout"},
  };
  for (auto& c : cases) {
    ini.WriteString("S", "f", c.text);
    TFontStyles got = ReadFontStyles(&ini, "S", "f");
    EXPECT_EQ(got.Bits(), c.styles.Bits()) << c.text;
    WriteFontStyles(&ini, "S", "g", got);
    EXPECT_EQ(ini.ReadString("S", "g", "?"), c.written) << c.text;
  }
}

// Only the three exact lowercase words are recognised. Any other text, even "TACENTER", reads as
// taRightJustify, not the absent-key default taCenter. The second loop checks that each value
// survives a write and read.
TEST_F(IniValues, AlignmentWordsAreExact) {
  struct {
    const char* word;
    TAlignment a;
  } cases[] = {{"tacenter", taCenter},
               {"taleftjustify", taLeftJustify},
               {"tarightjustify", taRightJustify},
               {"TACENTER", taRightJustify},
               {"centre", taRightJustify}};
  for (auto& c : cases) {
    ini.WriteString("S", "a", c.word);
    EXPECT_EQ(ReadAlignment(&ini, "S", "a"), c.a) << c.word;
  }
  for (TAlignment a : {taLeftJustify, taRightJustify, taCenter}) {
    WriteAlignment(&ini, "S", "a", a);
    EXPECT_EQ(ReadAlignment(&ini, "S", "a"), a);
  }
}

// Values are stored as comma-joined signed decimals with no blanks, e.g. {-4,5,600,-7} as
// "-4,5,600,-7", and read back unchanged.
TEST_F(IniValues, RectAndPointRoundTrip) {
  WriteRect(&ini, "S", "r", RECT{-4, 5, 600, -7});
  EXPECT_EQ(ini.ReadString("S", "r", ""), "-4,5,600,-7");
  EXPECT_TRUE(Same(ReadRect(&ini, "S", "r"), RECT{-4, 5, 600, -7}));
  WritePoint(&ini, "S", "p", POINT{12, -3});
  EXPECT_EQ(ini.ReadString("S", "p", ""), "12,-3");
  POINT p = ReadPoint(&ini, "S", "p");
  EXPECT_EQ(p.x, 12);
  EXPECT_EQ(p.y, -3);
}

// Keys are built from the prefix: "<prefix>linecount" holds the count and "<prefix>lineN" holds
// each line, with N from 0. An empty line still gets its key, and "=" inside a value is kept.
TEST_F(IniValues, TextLinesUseLinecountAndLineKeys) {
  TStringList lines;
  lines.Add("0123");
  lines.Add("");
  lines.Add("abc=d");
  WriteStrings(&ini, "S", "symbols", &lines);
  EXPECT_EQ(ini.ReadString("S", "symbolslinecount", ""), "3");
  EXPECT_EQ(ini.ReadString("S", "symbolsline0", ""), "0123");
  EXPECT_TRUE(ini.ValueExists("S", "symbolsline1"));
  EXPECT_EQ(ini.ReadString("S", "symbolsline2", ""), "abc=d");

  // Reading appends to the items already in the list, so "kept" stays first and the stored lines
  // follow it.
  TStringList back;
  back.Add("kept");
  ReadStrings(&ini, "S", "symbols", &back);
  ASSERT_EQ(back.Count(), 4);  // appended, not replaced
  EXPECT_EQ(back[0], "kept");
  EXPECT_EQ(back[1], "0123");
  EXPECT_EQ(back[3], "abc=d");
}

// ReadList takes its count from "<name>count" but reads values from the bare digit keys "0", "1"
// and so on. It stops at the count, so "c.bmp" past a count of 2 is left out. A name with no count
// key gives no items.
TEST_F(IniValues, NumberedListReadsCountAndDigitKeys) {
  Set("[PICTURES]\r\nactivepicturescount=2\r\n0=a.bmp\r\n1=b.bmp\r\n2=c.bmp\r\n");
  TStringList l;
  ReadList(&ini, "PICTURES", "activepictures", &l);
  ASSERT_EQ(l.Count(), 2);
  EXPECT_EQ(l[0], "a.bmp");
  EXPECT_EQ(l[1], "b.bmp");
  TStringList none;
  ReadList(&ini, "PICTURES", "other", &none);
  EXPECT_EQ(none.Count(), 0);
}


// An ini that refuses to be asked for more values than a reader bounded by
// the file could need.
class CountedIni : public TMemIniFile {
 public:
  CountedIni() : TMemIniFile(u"") {}
  // Counts each lookup and throws after 1000, so a reader that loops up to a stored count rather
  // than the keys present fails the case instead of running for billions of reads.
  AnsiString ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def) override {
    if (++asked > 1000) throw std::runtime_error("read past what the section holds");
    return TMemIniFile::ReadString(section, ident, def);
  }
  // Number of ReadString calls made on this ini so far.
  int asked = 0;
};

// Expected results: a huge count still yields one item per key present plus one empty item. A
// missing index within the count gives an empty line, and key names match whatever their case
// ("SYMBOLSLINE2"). "symbolsline00", "symbolsline-1" and keys past the count are not lines. Of two
// equal keys the first wins, and a negative count gives nothing.
TEST(IniCounts, CountsAreBoundedByTheKeysTheSectionHolds) {
  struct Case {
    const char* name;
    const char* ini;
    bool lines;  // ReadStrings of "symbols", else ReadList of "activepictures"
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"huge line count", "[S]\r\nsymbolslinecount=2000000000\r\nsymbolsline0=a\r\nsymbolsline1=b\r\n", true,
       {"a", "b", ""}},
      {"huge picture count", "[PICTURES]\r\nactivepicturescount=2000000000\r\n0=a.bmp\r\n", false, {"a.bmp", ""}},
      {"a gap is an empty line", "[S]\r\nsymbolslinecount=3\r\nsymbolsline0=a\r\nSYMBOLSLINE2=c\r\n", true,
       {"a", "", "c"}},
      {"keys past the count and odd numbers are not lines",
       "[S]\r\nsymbolslinecount=2\r\nsymbolsline00=x\r\nsymbolsline1=b\r\nsymbolsline2=y\r\nsymbolsline-1=z\r\n", true,
       {"", "b"}},
      {"the first of two equal keys", "[PICTURES]\r\nactivepicturescount=1\r\n0=a\r\n0=b\r\n", false, {"a"}},
      {"negative count", "[PICTURES]\r\nactivepicturescount=-5\r\n0=a\r\n", false, {}},
  };
  // Each case builds a fresh ini, so the read counter starts at zero.
  for (const auto& c : cases) {
    CountedIni ini;
    TStringList text;
    text.SetTextStr(c.ini);
    ini.SetStrings(&text);
    TStringList got;
    if (c.lines) ReadStrings(&ini, c.lines ? "S" : "PICTURES", "symbols", &got);
    else ReadList(&ini, "PICTURES", "activepictures", &got);
    std::vector<std::string> have;
    // Copied into a std::vector so EXPECT_EQ can compare it with want and print both on failure.
    for (int i = 0; i < got.Count(); ++i) have.push_back(got[i]);
    EXPECT_EQ(have, c.want) << c.name;
  }
}

}  // namespace
