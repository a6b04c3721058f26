// Code-page conversions, UTF-7, line breaks and null-terminated wide strings.
#include <gtest/gtest.h>

#include "platform/win/winapi.h"
#include "unicode/UcSystem.h"
#include "unicode/UcSysUtils.h"
#include "unicode/UcWideStrUtils.h"
#include "unicode/iconv_ref.h"
#include "support/acp_guard.h"

namespace {

using support::AcpGuard;

// ---------------------------------------------------------------- UTF-7

struct Utf7Case {
  const char* name;
  std::u16string wide;
  std::string utf7;
};

class Utf7Encode : public ::testing::TestWithParam<Utf7Case> {};

// Each case is checked three ways: our encoder must give exactly the expected bytes, our decoder
// must give back the text, and iconv must decode the expected bytes to the same text, so the table
// cannot drift from UTF-7 as the C library reads it.
TEST_P(Utf7Encode, EncodesAndDecodesBack) {
  const Utf7Case& c = GetParam();
  EXPECT_EQ(WideToUTF7(c.wide), c.utf7);
  EXPECT_EQ(UTF7ToWide(c.utf7), c.wide);
  // The C library reads what we write.
  EXPECT_EQ(uctest::IconvFromUtf7(c.utf7), c.wide);
}

// The last argument turns each case's name into the test name. A plus outside a run is written as
// plus-minus. A run is closed with a minus only when the next character is a base64 letter or a
// minus itself. Backslash and tilde go into base64, while ! and # pass directly. A character
// beyond U+FFFF goes in as its two surrogate units within one run.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf7Encode,
    ::testing::Values(
        Utf7Case{"PlusBetweenLetters", u"a+b", "a+-b"},
        Utf7Case{"SmileBeforeHyphen", u" \u263A-", " +Jjo--"},
        Utf7Case{"SmileAtEnd", u"Hi \u263A", "Hi +Jjo"},
        Utf7Case{"RunBeforeBase64Letter", u"\u263Aa", "+Jjo-a"},
        Utf7Case{"RunBeforeSpaceNeedsNoMinus", u"\u263A x", "+Jjo x"},
        Utf7Case{"TwoChineseCharacters", u"\u4E2D\u6587.", "+Ti1lhw."},
        Utf7Case{"OptionalDirectPassThrough", u"a!b#c", "a!b#c"},
        Utf7Case{"BackslashAndTildeEncoded", u"\\~", "+AFwAfg"},
        Utf7Case{"SurrogatePair", u"\U0001F600", "+2D3eAA"},
        Utf7Case{"Empty", u"", ""},
        Utf7Case{"WhiteSpace", u"a\tb\r\nc", "a\tb\r\nc"}),
    [](const auto& info) { return info.param.name; });

TEST(Utf7, AgreesWithTheCLibraryBothWays) {
  const std::u16string texts[] = {
      u"Hello, World!",
      u"\u4E2D\u6587\u5B57\u5E55 subtitles",
      u"1 + 1 = 2",
      u"~/path\\with\\backslashes",
      u"\u00C0 la carte \u2014 caf\u00E9",
      u"\U0001F600 and \u263A",
      u"+++---",
  };
  // Each text makes the round trip both ways between the two converters. The texts mix plus signs,
  // runs of minus signs, backslashes, tildes, accented letters and a surrogate pair. SCOPED_TRACE
  // prints the failing text as UTF-8.
  for (const auto& t : texts) {
    SCOPED_TRACE(rtl::WideToUtf8(t));
    EXPECT_EQ(uctest::IconvFromUtf7(WideToUTF7(t)), t);
    EXPECT_EQ(UTF7ToWide(uctest::IconvToUtf7(t)), t);
  }
}

struct BadUtf7 {
  const char* name;
  std::string text;
};
class Utf7Invalid : public ::testing::TestWithParam<BadUtf7> {};

TEST_P(Utf7Invalid, RaisesInvalidUtf7) {
  // Every bad input must raise EUcGeneralError with exactly this message. Returning normally
  // reaches FAIL, and an exception of another type escapes the catch, which also fails the test.
  try {
    UTF7ToWide(GetParam().text);
    FAIL() << "no error";
  } catch (const EUcGeneralError& e) {
    EXPECT_STREQ(e.what(), "Invalid UTF7");
  }
}

// Each case breaks one rule: a plus followed by a character that is neither base64 nor minus, a
// byte above 127 outside a run, a run of one letter (6 bits, too few for a 16-bit unit), a plus
// with nothing after it, and a run of three letters (18 bits) whose two bits left after the one
// unit are not zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf7Invalid,
    ::testing::Values(BadUtf7{"PlusBeforeNonBase64", "a+!b"},
                      BadUtf7{"HighByteOutsideRun", "caf\xC3\xA9"},
                      BadUtf7{"RunWithoutCharacter", "+A-"},
                      BadUtf7{"PlusAtEnd", "abc+"},
                      BadUtf7{"NonZeroPendingBits", "+Jjp-"}),
    [](const auto& info) { return info.param.name; });

TEST(Utf7, PlusMinusGivesPlusAndRunEndsAtHighByteWithoutError) {
  // A plus followed straight by a minus is a literal plus, not an empty run, so it raises no
  // error.
  EXPECT_EQ(UTF7ToWide("+-"), u"+");
  EXPECT_EQ(UTF7ToWide("1+-1"), u"1+1");
  // A run ends at a byte above 127; that byte, outside a run, is an error.
  EXPECT_THROW(UTF7ToWide("+Jjo\x80"), EUcGeneralError);
}

// ---------------------------------------------------------------- code pages

TEST(CodePages, UtfCodePagesUseTheirOwnConversionsOthersTheRunTimeLibrary) {
  AcpGuard acp(936);
  const std::u16string text = u"\u4E2D\u6587 a+b";
  // CP_UTF7 must give exactly what WideToUTF7 gives, in both directions, rather than a second
  // encoder's choices.
  EXPECT_EQ(WideToCodePage(text, CP_UTF7), WideToUTF7(text));
  EXPECT_EQ(CodePageToWide(WideToUTF7(text), CP_UTF7), text);
  EXPECT_EQ(WideToCodePage(text, CP_UTF8), "\xE4\xB8\xAD\xE6\x96\x87 a+b");
  EXPECT_EQ(CodePageToWide("\xE4\xB8\xAD\xE6\x96\x87 a+b", CP_UTF8), text);
  // The expected bytes are the two characters in code page 936. The ASCII tail comes out unchanged
  // in every code page tested.
  EXPECT_EQ(WideToCodePage(text, 936), "\xD6\xD0\xCE\xC4 a+b");
  EXPECT_EQ(CodePageToWide("\xD6\xD0\xCE\xC4 a+b", 936), text);
  EXPECT_EQ(CodePageToWide("\xC4", 1252), u"\u00C4");
  // Characters the code page cannot hold come back as the replacement.
  EXPECT_EQ(WideToCodePage(u"\u4E2D", 1252), "?");
}

TEST(CodePages, LocaleAndKeyboardCodePages) {
  EXPECT_EQ(LocaleCodePage(0x0804), 936u);
  EXPECT_EQ(LocaleCodePage(0x0409), 1252u);
  EXPECT_EQ(LocaleCodePage(0x0411), 932u);
  {
    AcpGuard acp(1252);
    EXPECT_EQ(LocaleCodePage(0x7777), 1252u);  // no such locale: the ANSI code page
    EXPECT_EQ(KeyboardCodePage(), 1252u);
    // With 1252 as the keyboard's code page, a key code above 127 is read as a byte of that code
    // page, and ASCII passes unchanged.
    EXPECT_EQ(KeyToWideChar(0xC4), u'\u00C4');
    EXPECT_EQ(KeyToWideChar('a'), u'a');
  }
  AcpGuard acp(936);
  // KeyboardCodePage follows the process ANSI code page, so switching the guard to 936 changes it.
  EXPECT_EQ(KeyboardCodePage(), 936u);
  EXPECT_EQ(KeyToWideChar(0x4E2D), u'\u4E2D');  // already UTF-16
}

TEST(CodePages, DefaultCodePageFollowsThePlatformKind) {
  EXPECT_TRUE(UnicodePlatform);
  // On the Unicode platform the default is the CP_THREAD_ACP marker, not a number. The override
  // below switches to the ANSI platform kind, which returns the process ANSI code page itself.
  EXPECT_EQ(DefaultCodePage(), CP_THREAD_ACP);
  AcpGuard acp(1252);
  TUcPlatformOverride ansi(false);
  EXPECT_EQ(DefaultCodePage(), 1252u);
}

TEST(CodePages, SwapWideByteOrderStopsAtTheNul) {
  char16_t text[] = {0x4E2D, 0x0041, 0, 0x1234};
  // Each unit before the terminator has its two bytes exchanged, so 0x4E2D becomes 0x2D4E. The
  // unit after the NUL keeps its value, which shows the swap stops at the first zero.
  SwapWideByteOrder(text);
  EXPECT_EQ(text[0], 0x2D4E);
  EXPECT_EQ(text[1], 0x4100);
  EXPECT_EQ(text[3], 0x1234);
}

TEST(CodePages, ResourceTextsByAddressHonourTheUtf8Mark) {
  AcpGuard acp(936);
  static const char utf8[] = "\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87";
  static const char ansi[] = "\xD6\xD0\xCE\xC4";
  static const char onlyMark[] = "\xEF\xBB\xBF";  // three bytes: not longer than the mark
  // A record with no module and an address as its identifier reads the text at that address. A
  // leading UTF-8 mark makes the rest decode as UTF-8. Without the mark, the bytes are read in the
  // ANSI code page 936. A text no longer than the mark is read as ANSI, mark bytes included.
  EXPECT_EQ(WideLoadResString({nullptr, reinterpret_cast<uintptr_t>(utf8)}), u"\u4E2D\u6587");
  EXPECT_EQ(WideLoadResString({nullptr, reinterpret_cast<uintptr_t>(ansi)}), u"\u4E2D\u6587");
  EXPECT_EQ(WideLoadResString({nullptr, reinterpret_cast<uintptr_t>(onlyMark)}), rtl::AnsiToWide(onlyMark));
}

// ---------------------------------------------------------------- line breaks

struct BreakCase {
  const char* name;
  std::u16string in;
  int style;
  std::u16string out;
};
class LineBreaks : public ::testing::TestWithParam<BreakCase> {};

TEST_P(LineBreaks, RewritesEveryBreakToOneStyle) {
  const BreakCase& c = GetParam();
  // Style 0 writes LF, style 1 writes CR LF and style 2 writes CR. A CR LF pair, a lone CR, a lone
  // LF and U+2028 each count as one break, so LF followed by CR is two breaks. The length function
  // must predict the result: a\rb\nc\r\nd has eight units and becomes ten in the CR LF style.
  EXPECT_EQ(WideAdjustLineBreaks(c.in, c.style), c.out);
  EXPECT_EQ(WideAdjustLineBreaksLength(c.in, c.style), c.out.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineBreaks,
    ::testing::Values(BreakCase{"MixedToCRLF", u"a\rb\nc\r\nd", 1, u"a\r\nb\r\nc\r\nd"},
                      BreakCase{"MixedToLF", u"a\rb\nc\r\nd", 0, u"a\nb\nc\nd"},
                      BreakCase{"MixedToCR", u"a\rb\nc\r\nd", 2, u"a\rb\rc\rd"},
                      BreakCase{"LineSeparator", u"x\u2028y", 1, u"x\r\ny"},
                      BreakCase{"LFCRIsTwoBreaks", u"\n\r", 1, u"\r\n\r\n"},
                      BreakCase{"TrailingCR", u"end\r", 0, u"end\n"},
                      BreakCase{"NoBreaks", u"\u4E2D\u6587", 1, u"\u4E2D\u6587"}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- wide C strings

TEST(WideStrUtils, AllocRecordsTheBlockSizeAndNewCopies) {
  PWideChar p = WideStrAlloc(10);
  // The recorded size counts two bytes per unit plus four, so 10 units give 24. WideStrNew of five
  // characters allocates six units, the terminator included, which gives 16.
  EXPECT_EQ(WideStrBufSize(p), 24u);
  EXPECT_EQ(WideStrLen(p), 0u);
  WideStrDispose(p);

  PWideChar copy = WideStrNew(u"\u4E2D\u6587abc");
  EXPECT_EQ(std::u16string(copy), u"\u4E2D\u6587abc");
  EXPECT_EQ(WideStrEnd(copy), copy + 5);
  EXPECT_EQ(WideStrBufSize(copy), 6u * 2 + 4);
  WideStrDispose(copy);
  // A null source gives a null pointer, not an empty string.
  EXPECT_EQ(WideStrNew(nullptr), nullptr);
}

TEST(WideStrUtils, LCopyLimitsAndAlwaysTerminates) {
  char16_t buf[8];
  std::fill(std::begin(buf), std::end(buf), u'#');
  // A limit of 0 still writes the terminator and nothing else. The # left in buf[1] shows that no
  // other unit is touched.
  WideStrLCopy(buf, u"abcdef", 0);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[1], u'#');
  // The limit counts characters, not buffer units. Three are copied and a NUL follows them, so the
  // buffer needs one unit more than the limit.
  WideStrLCopy(buf, u"abcdef", 3);
  EXPECT_EQ(std::u16string(buf), u"abc");
  WideStrLCopy(buf, u"ab", 6);
  EXPECT_EQ(std::u16string(buf), u"ab");
}

TEST(WideStrUtils, ScanMoveAndCopy) {
  const char16_t* s = u"key=value";
  // The result points at the first match. It is null when the character is absent, and also for a
  // search for 0.
  EXPECT_EQ(WideStrScan(s, u'='), s + 3);
  EXPECT_EQ(WideStrScan(s, u'#'), nullptr);
  EXPECT_EQ(WideStrScan(s, 0), nullptr);  // the NUL comes first
  char16_t buf[16] = u"abcdef";
  // Source and destination overlap by two units, so the copy must behave like memmove: abc lands
  // at positions 1 to 3, and the e and f after them stay, giving aabcef.
  WideStrMove(buf + 1, buf, 3);  // overlapping
  EXPECT_EQ(std::u16string(buf), u"aabcef");
  EXPECT_EQ(WideStrCopy(buf, u"xy"), buf);
  EXPECT_EQ(std::u16string(buf), u"xy");
}

// ---------------------------------------------------------------- comparison and exceptions

TEST(WideText, ComparesLettersBeyondAsciiWithoutCase) {
  // WideCompareText ignores case for accented Latin and Greek letters as well as ASCII. When one
  // text is a prefix of the other, the longer one is greater.
  EXPECT_EQ(WideCompareText(u"\u00C9COLE", u"\u00E9cole"), 0);
  EXPECT_EQ(WideCompareText(u"\u0394\u0395\u039B\u03A4\u0391", u"\u03B4\u03B5\u03BB\u03C4\u03B1"), 0);
  EXPECT_LT(WideCompareText(u"apple", u"Banana"), 0);
  EXPECT_GT(WideCompareText(u"abc", u"AB"), 0);
  // WideCompareStr keeps case and compares code units, so B (0x42) sorts before a (0x61).
  EXPECT_NE(WideCompareStr(u"\u00C9", u"\u00E9"), 0);
  EXPECT_LT(WideCompareStr(u"B", u"a"), 0);
}

TEST(WideText, WideExceptionFormatsItsWideMessage) {
  AcpGuard acp(936);
  // The wide message keeps the Chinese argument intact. Message gives the narrow form in code page
  // 936, set just above.
  WideException e(u"%s: %d", {WideString(u"\u6587\u4EF6"), 7});
  EXPECT_EQ(e.WideMessage(), u"\u6587\u4EF6: 7");
  EXPECT_EQ(e.Message(), "\xCE\xC4\xBC\xFE: 7");
}

}  // namespace
