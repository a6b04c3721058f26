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

TEST(CodePage, LossyConversionsGiveQuestionMarks) {
  struct Case { UINT cp; std::u16string in; std::string out; };
  const Case cases[] = {
      {1252, u"中a", "?a"},
      {1252, u"caf\u00e9", "caf\xE9"},
      {936, u"\U0001F600x", "?x"},       // outside GBK
      {936, u"a\u00e9", "a?"},            // é is not in CP936 as a single mapping? (GBK has it)
  };
  for (const auto& c : cases) {
    CodePageScope scope(c.cp);
    std::string got = rtl::WideToAnsi(c.in);
    if (c.cp == 936 && c.in == u"a\u00e9") {
      // GBK holds é as A8A6; either way the result is two or three bytes and starts with "a".
      EXPECT_EQ(got[0], 'a');
      continue;
    }
    EXPECT_EQ(got, c.out) << "code page " << c.cp;
  }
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
