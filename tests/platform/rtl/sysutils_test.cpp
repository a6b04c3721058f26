#include <gtest/gtest.h>

#include "platform/rtl/sysutils.h"

using namespace rtl;

TEST(StrToInt, AcceptsDecimalAndDollarHexOnly) {
  struct Case { const char* text; bool ok; int value; };
  const Case cases[] = {
      {"42", true, 42}, {"-7", true, -7}, {"$1F", true, 31}, {"$ff", true, 255},
      {" 12", true, 12}, {"0x10", true, 16}, {"2147483647", true, 2147483647},
      {"1.5", false, 0}, {"abc", false, 0}, {"", false, 0}, {"12 ", false, 0},
      {"2147483648", false, 0}, {"$", false, 0}, {"-", false, 0},
  };
  for (const auto& c : cases) {
    int v = -1;
    EXPECT_EQ(TryStrToInt(std::string_view(c.text), v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
      EXPECT_EQ(StrToInt(std::string_view(c.text)), c.value);
    } else {
      EXPECT_THROW(StrToInt(std::string_view(c.text)), EConvertError) << c.text;
    }
  }
}

TEST(StrToInt, ErrorNamesTheText) {
  try {
    StrToInt(std::u16string_view(u"1.5"));
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'1.5' is not a valid integer value");
  }
}

TEST(Strings, OneBasedRoutines) {
  EXPECT_EQ(Pos(std::u16string_view(u"lo"), std::u16string_view(u"hello")), 4u);
  EXPECT_EQ(Pos(std::u16string_view(u"x"), std::u16string_view(u"hello")), 0u);
  EXPECT_EQ(Pos(std::u16string_view(u""), std::u16string_view(u"hello")), 0u);
  EXPECT_EQ(Copy(std::u16string_view(u"hello"), 2, 3), u"ell");
  EXPECT_EQ(Copy(std::u16string_view(u"hello"), 0, 2), u"he");
  EXPECT_EQ(Copy(std::u16string_view(u"hello"), 4, 100), u"lo");
  EXPECT_EQ(Copy(std::u16string_view(u"hello"), 9, 1), u"");
  EXPECT_EQ(Copy(std::u16string_view(u"hello"), 2, -1), u"");
  WideString s = u"hello";
  Delete(s, 2, 2);
  EXPECT_EQ(s, u"hlo");
  Insert(std::u16string_view(u"EL"), s, 2);
  EXPECT_EQ(s, u"hELlo");
  EXPECT_EQ(Trim(std::u16string_view(u"\t a b \r\n")), u"a b");
  EXPECT_EQ(UpperCase(std::u16string_view(u"abc中")), u"ABC中");
  EXPECT_EQ(StringReplace(std::u16string_view(u"aXbxc"), u"x", u"-", rfReplaceAll | rfIgnoreCase), u"a-b-c");
  EXPECT_EQ(StringReplace(std::u16string_view(u"axbxc"), u"x", u"-", rfNone), u"a-bxc");
}

TEST(Format, SpecifiersTheProgramUses) {
  EXPECT_EQ(Format("%s=%d", {"a", 5}), "a=5");
  EXPECT_EQ(Format("%.4d", {7}), "0007");
  EXPECT_EQ(Format("%.8X", {0xABCu}), "00000ABC");
  EXPECT_EQ(Format("%x", {-1}), "FFFFFFFF");
  EXPECT_EQ(Format("ControlOfs%.8X%.8X", {0x400000u, 0x1234u}), "ControlOfs0040000000001234");
  EXPECT_EQ(FormatW(u"%s!", {WideString(u"中文")}), u"中文!");
  EXPECT_THROW(Format("%d", {"x"}), EConvertError);
  EXPECT_THROW(Format("%d %d", {1}), EConvertError);
}

TEST(Lines, EveryBreakKindSplits) {
  auto l = SplitLines(std::u16string_view(u"a\r\nb\rc\nd\r\n"));
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0], u"a");
  EXPECT_EQ(l[1], u"b");
  EXPECT_EQ(l[2], u"c");
  EXPECT_EQ(l[3], u"d");
  EXPECT_EQ(SplitLines(std::u16string_view(u"a\n\nb")).size(), 3u);
}
