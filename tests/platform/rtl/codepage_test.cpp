#include <gtest/gtest.h>

#include "platform/rtl/codepage.h"

namespace {

// Switches the process code page for one test and puts it back.
class CodePageScope {
 public:
  explicit CodePageScope(UINT cp) : old_(rtl::SetACP(cp)) {}
  ~CodePageScope() { rtl::SetACP(old_); }
 private:
  UINT old_;
};

TEST(CodePage, GbkRoundTrip) {
  CodePageScope cp(936);
  EXPECT_EQ(rtl::WideToAnsi(u"中文"), std::string("\xD6\xD0\xCE\xC4"));
  EXPECT_EQ(rtl::AnsiToWide("\xD6\xD0\xCE\xC4"), u"中文");
  EXPECT_EQ(rtl::AnsiToWide("ab\xD6\xD0" "c"), u"ab中c");
}

TEST(CodePage, ConversionsBothWaysPerPage) {
  struct Case { UINT cp; std::u16string wide; std::string bytes; };
  const Case cases[] = {
      {936, u"中文", "\xD6\xD0\xCE\xC4"},
      {936, u"a\u00e9", "a\xA8\xA6"},  // GBK holds e-acute as a double-byte character
      {936, u"\u20ac", "\x80"},
      {936, u"\u3000", "\xA1\xA1"},    // ideographic space
      {1252, u"caf\u00e9 \u20ac", "caf\xE9 \x80"},
      {65001, u"中文", "\xE4\xB8\xAD\xE6\x96\x87"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rtl::WideToAnsi(c.wide, c.cp), c.bytes) << c.cp;
    EXPECT_EQ(rtl::AnsiToWide(c.bytes, c.cp), c.wide) << c.cp;
    CodePageScope scope(c.cp);  // the same through the process page and its aliases
    for (UINT alias : {CP_ACP, CP_THREAD_ACP, CP_OEMCP}) {
      EXPECT_EQ(rtl::WideToAnsi(c.wide, alias), c.bytes) << c.cp << " alias " << alias;
      EXPECT_EQ(rtl::AnsiToWide(c.bytes, alias), c.wide) << c.cp << " alias " << alias;
    }
  }
}

TEST(CodePage, LossyConversionsGiveQuestionMarks) {
  struct Case { UINT cp; std::u16string in; std::string out; };
  const Case cases[] = {
      {1252, u"中a", "?a"},
      {1252, u"\u0100\u4e2d\u0411", "???"},
      {936, u"\U0001F600x", "?x"},  // outside GBK, one "?" for the surrogate pair
      {936, u"\u0e01", "?"},        // Thai is not in GBK
      {65001, u"\xD800x", "\xEF\xBF\xBDx"},  // a lone surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(rtl::WideToAnsi(c.in, c.cp), c.out) << "code page " << c.cp;

  struct Back { UINT cp; std::string in; std::u16string out; };
  const Back back[] = {
      {1252, "\x81\x8D", u"??"},            // bytes 1252 leaves undefined
      {936, "ab\xD6", u"ab?"},               // lead byte at the end
      {936, "\x81\r\n", u"?\r\n"},          // a lead byte never swallows a line break
      {936, "\xD6" "a\xD0", u"\u8b05?"},     // "a" (0x61) is a valid trail byte
      {936, "\xFF" "A", u"?A"},
  };
  for (const auto& c : back) EXPECT_EQ(rtl::AnsiToWide(c.in, c.cp), c.out) << "code page " << c.cp;
}

TEST(CodePage, SwitchingThePage) {
  const UINT start = rtl::GetACP();
  EXPECT_EQ(start, 936u) << "the process starts in GBK";
  EXPECT_EQ(rtl::SetACP(1252), 936u);
  EXPECT_EQ(rtl::GetACP(), 1252u);
  EXPECT_FALSE(rtl::IsDBCSCodePage());
  EXPECT_EQ(rtl::WideToAnsi(u"\u00e9"), "\xE9");
  EXPECT_EQ(rtl::SetACP(CP_ACP), 1252u);  // an alias brings back the default
  EXPECT_EQ(rtl::GetACP(), 936u);
  EXPECT_TRUE(rtl::IsDBCSCodePage());
  EXPECT_TRUE(rtl::IsDBCSLeadByte(0xD6));
  EXPECT_FALSE(rtl::IsDBCSLeadByte(0x80));
  EXPECT_EQ(rtl::WideToAnsi(u"中"), "\xD6\xD0");
}

TEST(CodePage, Utf8HandlesSurrogatesAndBadBytes) {
  EXPECT_EQ(rtl::WideToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(rtl::Utf8ToWide("\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(rtl::Utf8ToWide("a\xFF" "b"), u"a\uFFFD" u"b");
  EXPECT_EQ(rtl::Utf8ToWide("\xC0\x80"), u"\uFFFD");  // overlong
}

TEST(CodePage, TruncatedLeadByteDoesNotSwallowText) {
  CodePageScope cp(936);
  EXPECT_EQ(rtl::AnsiToWide("ab\xD6"), u"ab?");
}

}  // namespace
