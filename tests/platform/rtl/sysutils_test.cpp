/*
 * Checks the runtime library's string, number, formatting and exception helpers against tables of
 * inputs and expected results. Most tests loop over a case table and stream the input into each
 * failure message, so a failing row names itself. Several tables also run through both the 8-bit
 * and 16-bit overloads, converting with WideToUtf8, so the two overloads must agree. Throwing
 * functions are tested beside their Try counterparts: where Try returns false, the plain function
 * must raise EConvertError.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "platform/rtl/sysutils.h"

using namespace rtl;

// The table accepts decimal text with an optional sign and leading blanks, "$" hex in either case,
// and "0x" hex. It rejects trailing blanks, fractions, a lone sign or "$", and anything above
// 2147483647.
TEST(StrToInt, AcceptsDecimalAndDollarHexOnly) {
  struct Case { const char* text; bool ok; int value; };
  const Case cases[] = {
      {"42", true, 42}, {"-7", true, -7}, {"$1F", true, 31}, {"$ff", true, 255},
      {" 12", true, 12}, {"0x10", true, 16}, {"2147483647", true, 2147483647},
      {"1.5", false, 0}, {"abc", false, 0}, {"", false, 0}, {"12 ", false, 0},
      {"2147483648", false, 0}, {"$", false, 0}, {"-", false, 0},
  };
  for (const auto& c : cases) {
    // The value starts at -1, so a successful Try must actually store its result to match c.value.
    int v = -1;
    // Passing std::string_view selects the narrow overload.
    EXPECT_EQ(TryStrToInt(std::string_view(c.text), v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
      EXPECT_EQ(StrToInt(std::string_view(c.text)), c.value);
    } else {
      // Every text that Try rejects must also make the throwing form raise.
      EXPECT_THROW(StrToInt(std::string_view(c.text)), EConvertError) << c.text;
    }
  }
}

// Hex texts are bit patterns, negated as such; the extremes are no overflow.
TEST(StrToInt64, HexExtremesAreBitPatterns) {
  // "$8000000000000000" is the sign bit alone, so it reads as int64 min. Negating that wraps back
  // to min. "-$FFFFFFFFFFFFFFFF" is the negation of -1, giving 1. A seventeenth hex digit, or a
  // decimal one below min, fails.
  struct Case { const char* text; bool ok; int64_t value; };
  const Case cases[] = {
      {"$8000000000000000", true, std::numeric_limits<int64_t>::min()},
      {"-$8000000000000000", true, std::numeric_limits<int64_t>::min()},
      {"-$FFFFFFFFFFFFFFFF", true, 1},
      {"$7FFFFFFFFFFFFFFF", true, std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", true, std::numeric_limits<int64_t>::min()},
      {"$10000000000000000", false, 0},
      {"-9223372036854775809", false, 0},
  };
  for (const auto& c : cases) {
    int64_t v = -1;
    EXPECT_EQ(TryStrToInt64(std::string_view(c.text), v), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(v, c.value) << c.text;
  }
}

// The message quotes the text exactly as given, even when the input was 16-bit, and what() returns
// it narrow.
TEST(StrToInt, ErrorNamesTheText) {
  try {
    StrToInt(std::u16string_view(u"1.5"));
    // This line is reached only when nothing was thrown.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'1.5' is not a valid integer value");
  }
}

// Pos and Copy count from 1, so "lo" starts at the fourth character of "hello". A missing or empty
// needle gives 0. Copy moves an index below 1 up to 1 and cuts a count that runs past the end. A
// start past the end, or a negative count, gives an empty string.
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
  // Delete(s, 2, 2) removes "el". Insert at index 2 then puts "EL" before the second character.
  Delete(s, 2, 2);
  EXPECT_EQ(s, u"hlo");
  Insert(std::u16string_view(u"EL"), s, 2);
  EXPECT_EQ(s, u"hELlo");
  // Tab, space, CR and LF go from both ends; the inner space stays.
  EXPECT_EQ(Trim(std::u16string_view(u"\t a b \r\n")), u"a b");
  // Only ASCII letters change case.
  EXPECT_EQ(UpperCase(std::u16string_view(u"abc中")), u"ABC中");
  // With rfIgnoreCase the pattern also matches "X". With rfNone only the first match is replaced.
  EXPECT_EQ(StringReplace(std::u16string_view(u"aXbxc"), u"x", u"-", rfReplaceAll | rfIgnoreCase), u"a-b-c");
  EXPECT_EQ(StringReplace(std::u16string_view(u"axbxc"), u"x", u"-", rfNone), u"a-bxc");
}

// "%.4d" pads to four digits and "%.8X" to eight uppercase hex digits. "%x" of -1 prints the
// 32-bit pattern.
TEST(Format, SpecifiersTheProgramUses) {
  EXPECT_EQ(Format("%s=%d", {"a", 5}), "a=5");
  EXPECT_EQ(Format("%.4d", {7}), "0007");
  EXPECT_EQ(Format("%.8X", {0xABCu}), "00000ABC");
  EXPECT_EQ(Format("%x", {-1}), "FFFFFFFF");
  EXPECT_EQ(Format("ControlOfs%.8X%.8X", {0x400000u, 0x1234u}), "ControlOfs0040000000001234");
  EXPECT_EQ(FormatW(u"%s!", {WideString(u"中文")}), u"中文!");
  // A string given for %d, or fewer arguments than specifiers, raises EConvertError instead of
  // printing.
  EXPECT_THROW(Format("%d", {"x"}), EConvertError);
  EXPECT_THROW(Format("%d %d", {1}), EConvertError);
}

// CRLF, a lone CR and a lone LF each end a line. The final CRLF adds no empty fifth line, but an
// empty line between two breaks is kept, so "a\n\nb" gives 3 lines.
TEST(Lines, EveryBreakKindSplits) {
  auto l = SplitLines(std::u16string_view(u"a\r\nb\rc\nd\r\n"));
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0], u"a");
  EXPECT_EQ(l[1], u"b");
  EXPECT_EQ(l[2], u"c");
  EXPECT_EQ(l[3], u"d");
  EXPECT_EQ(SplitLines(std::u16string_view(u"a\n\nb")).size(), 3u);
}

// PosEx's offset is the 1-based position where the search starts: "l" searched from 4 is found at
// 4, and from 5 it is not found. An offset of 0 or an empty text gives 0. Positions count 16-bit
// units, so the second "中" in "a中b中" is at 4.
TEST(Strings, PositionsCopiesAndEdits) {
  struct PosCase { std::u16string sub, s; size_t offset, pos; };
  const PosCase pos[] = {
      {u"lo", u"hello", 1, 4}, {u"l", u"hello", 4, 4}, {u"l", u"hello", 5, 0}, {u"h", u"hello", 0, 0},
      {u"x", u"", 1, 0},       {u"中", u"a中b中", 3, 4},
  };
  for (const auto& c : pos) {
    EXPECT_EQ(PosEx(std::u16string_view(c.sub), std::u16string_view(c.s), c.offset), c.pos) << WideToUtf8(c.s);
  }
  // The narrow Pos counts bytes: the two-byte needle is found at byte 3 of the four-byte text.
  EXPECT_EQ(Pos(std::string_view("\xCE\xC4"), std::string_view("\xD6\xD0\xCE\xC4")), 3u);

  // Copy moves an index below 1 up to 1, so -3 copies "ab". Delete leaves the text unchanged for
  // such an index, and for a count of 0 or below. An index of 6, past "abcde", does nothing for
  // either.
  struct EditCase { int64_t index, count; std::u16string copy, deleted; };
  const EditCase edits[] = {
      {1, 2, u"ab", u"cde"}, {0, 2, u"ab", u"abcde"},  {-3, 2, u"ab", u"abcde"}, {4, 100, u"de", u"abc"},
      {5, 1, u"e", u"abcd"},  {6, 1, u"", u"abcde"},    {2, 0, u"", u"abcde"},    {2, -1, u"", u"abcde"},
  };
  for (const auto& c : edits) {
    EXPECT_EQ(Copy(std::u16string_view(u"abcde"), c.index, c.count), c.copy) << c.index << "," << c.count;
    WideString s = u"abcde";
    Delete(s, c.index, c.count);
    EXPECT_EQ(s, c.deleted) << c.index << "," << c.count;
  }
  struct InsertCase { int64_t index; std::u16string result; };
  // Insert at an index below 1 puts the text at the front. An index of length+1 (4 here) or more
  // appends it.
  const InsertCase inserts[] = {{1, u"XYabc"}, {0, u"XYabc"}, {2, u"aXYbc"}, {4, u"abcXY"}, {99, u"abcXY"}};
  for (const auto& c : inserts) {
    WideString s = u"abc";
    Insert(std::u16string_view(u"XY"), s, c.index);
    EXPECT_EQ(s, c.result) << c.index;
  }
}

// In the second row the NUL and 0x1F bytes are trimmed from their ends, so bytes below space count
// as blanks. An all-blank text trims to empty.
TEST(Strings, TrimCaseAndCompare) {
  struct TrimCase { std::string in, both, left, right; };
  const TrimCase trims[] = {
      {" \t a b \r\n", "a b", "a b \r\n", " \t a b"},
      {std::string("\0x\x1F", 3), "x", "x\x1F", std::string("\0x", 2)},
      {"\xA1\xA1x\xA1\xA1", "\xA1\xA1x\xA1\xA1", "\xA1\xA1x\xA1\xA1", "\xA1\xA1x\xA1\xA1"},  // GBK ideographic space stays
      {"   ", "", "", ""},
  };
  for (const auto& c : trims) {
    EXPECT_EQ(Trim(std::string_view(c.in)), c.both);
    EXPECT_EQ(TrimLeft(std::string_view(c.in)), c.left);
    EXPECT_EQ(TrimRight(std::string_view(c.in)), c.right);
  }
  // The 16-bit ideographic space U+3000 is not trimmed, only the trailing space.
  EXPECT_EQ(Trim(std::u16string_view(u"\u3000x ")), u"\u3000x");

  // Non-ASCII bytes and letters, and the neighbours "{" and "[", keep their case.
  EXPECT_EQ(UpperCase(std::string_view("abz\xE9{")), "ABZ\xE9{");
  EXPECT_EQ(LowerCase(std::u16string_view(u"ÀBC中Z[")), u"Àbc中z[");

  // CompareText folds only ASCII case, so "é" and "É" differ. "_" (0x5F) sorts after "z", which
  // shows that letters are compared as uppercase: "Z" is 0x5A.
  struct CmpCase { std::u16string a, b; int sign; };
  const CmpCase cmps[] = {
      {u"abc", u"ABC", 0}, {u"a", u"b", -1}, {u"B", u"a", 1},  {u"ab", u"a", 1}, {u"", u"", 0},
      {u"_", u"z", 1},     {u"é", u"É", 1}, {u"中", u"中", 0},
  };
  for (const auto& c : cmps) {
    int r = CompareText(std::u16string_view(c.a), std::u16string_view(c.b));
    // Only the sign of the result is compared, reduced to -1, 0 or 1.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << WideToUtf8(c.a) << " vs " << WideToUtf8(c.b);
    EXPECT_EQ(SameText(std::u16string_view(c.a), std::u16string_view(c.b)), c.sign == 0);
    // The narrow overload, given the UTF-8 bytes, must give the same sign.
    r = CompareText(std::string_view(WideToUtf8(c.a)), std::string_view(WideToUtf8(c.b)));
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << "narrow " << WideToUtf8(c.a);
  }
}

// Matches do not overlap, and the scan resumes after each replacement. So "aaa" with "aa" gives
// "-a", and replacing "a" with "aa" yields "aaaa" rather than matching the inserted text again. An
// empty pattern leaves the text unchanged. rfIgnoreCase alone replaces only the first match, here
// the whole string.
TEST(Strings, Replace) {
  struct Case { std::u16string s, from, to; unsigned flags; std::u16string result; };
  const Case cases[] = {
      {u"aXbxc", u"x", u"-", rfReplaceAll | rfIgnoreCase, u"a-b-c"},
      {u"aXbxc", u"x", u"-", rfReplaceAll, u"aXb-c"},
      {u"axbxc", u"x", u"-", rfNone, u"a-bxc"},
      {u"aaa", u"aa", u"-", rfReplaceAll, u"-a"},
      {u"aa", u"a", u"aa", rfReplaceAll, u"aaaa"},
      {u"abc", u"", u"-", rfReplaceAll, u"abc"},
      {u"中文中", u"中", u"英", rfReplaceAll, u"英文英"},
      {u"end.", u"END.", u"", rfIgnoreCase, u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringReplace(std::u16string_view(c.s), c.from, c.to, c.flags), c.result) << WideToUtf8(c.s);
    // The same table runs through the narrow overload on UTF-8 bytes.
    EXPECT_EQ(StringReplace(std::string_view(WideToUtf8(c.s)), WideToUtf8(c.from), WideToUtf8(c.to), c.flags),
              WideToUtf8(c.result));
  }
}

// IntToHex pads to the requested digit count but never cuts digits. A negative 32-bit value prints
// all eight digits of its pattern even when 2 are asked for, an int64 prints sixteen, and 0 with 0
// digits prints "0".
TEST(Numbers, IntToTextAndBack) {
  struct HexCase { std::string got, want; };
  const HexCase hex[] = {
      {IntToHex(255, 4), "00FF"},
      {IntToHex(-1, 2), "FFFFFFFF"},                        // a 32-bit value as 32 bits
      {IntToHex(int64_t(-1), 1), "FFFFFFFFFFFFFFFF"},
      {IntToHex(E_FAIL, 8), "80004005"},
      {IntToHex(0xABCDu, 2), "ABCD"},
      {IntToHex(0, 0), "0"},
      {IntToHex(uint64_t(0x123456789ull), 12), "000123456789"},
  };
  for (const auto& c : hex) EXPECT_EQ(c.got, c.want);
  EXPECT_EQ(IntToHexW(-2, 4), u"FFFFFFFE");
  // IntToStr takes a 64-bit value, so 32-bit min prints without overflow.
  EXPECT_EQ(IntToStr(-2147483648ll), "-2147483648");
  EXPECT_EQ(IntToStrW(9000000000ll), u"9000000000");

  struct DefCase { std::u16string text; int def, result; };
  // The default is returned for empty or invalid text. "$7fffffff" is int max, and "-$10" applies
  // the sign to the hex value, giving -16.
  const DefCase defs[] = {{u"12", 5, 12}, {u"", 5, 5}, {u"1.5", -1, -1}, {u"$7fffffff", 0, 2147483647}, {u"-$10", 0, -16}};
  for (const auto& c : defs) EXPECT_EQ(StrToIntDef(std::u16string_view(c.text), c.def), c.result) << WideToUtf8(c.text);
  int64_t big = 0;
  EXPECT_TRUE(TryStrToInt64(std::string_view("-9223372036854775808"), big));
  EXPECT_EQ(big, std::numeric_limits<int64_t>::min());
  // One past int64 max fails.
  EXPECT_FALSE(TryStrToInt64(std::string_view("9223372036854775808"), big));
  EXPECT_THROW(StrToInt64(std::u16string_view(u"x")), EConvertError);
}

// TryStrToFloat accepts surrounding blanks, a leading "+" or "-", exponents and a leading point.
// It rejects a comma decimal, the words inf and nan, a double sign, an out-of-range 1e999, hex
// text and a second point.
TEST(Numbers, FloatsUseAPointWhateverTheLocale) {
  struct Case { const char* text; bool ok; double value; };
  const Case cases[] = {
      {"1.5", true, 1.5},   {" 2.25 ", true, 2.25}, {"-3", true, -3},  {"+4.5e2", true, 450},
      {".5", true, 0.5},    {"1,5", false, 0},      {"abc", false, 0}, {"", false, 0},
      {"inf", false, 0},    {"nan", false, 0},      {"+-1", false, 0}, {"1e999", false, 0},
      {"0x10", false, 0},   {"1.5.2", false, 0},
  };
  for (const auto& c : cases) {
    double v = -7;
    EXPECT_EQ(TryStrToFloat(std::string_view(c.text), v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
      // The 16-bit overload, given text built with AsciiToWide, must give the same value.
      EXPECT_DOUBLE_EQ(StrToFloat(std::u16string_view(AsciiToWide(c.text))), c.value) << c.text;
    } else {
      EXPECT_THROW(StrToFloat(std::string_view(c.text)), EConvertError) << c.text;
    }
  }
  // No FAIL follows the call, so the check only tests the message text if an exception is thrown.
  try {
    StrToFloat(std::string_view("1,5"));
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'1,5' is not a valid floating point value");
  }
  // FloatToStr prints the shortest form: 0.1 exactly, and -250 with no point.
  EXPECT_EQ(FloatToStr(1.5), "1.5");
  EXPECT_EQ(FloatToStr(0.1), "0.1");
  EXPECT_EQ(FloatToStr(-250), "-250");
}

TEST(Format, WidthsIndexesAndKinds) {
  int local = 0;
  // "%p" prints the address as sixteen uppercase hex digits, the same as IntToHex with width 16.
  const std::string p = Format("%p", {static_cast<const void*>(&local)});
  EXPECT_EQ(p.size(), 16u);
  EXPECT_EQ(p, IntToHex(reinterpret_cast<uintptr_t>(&local), 16));
  struct Case { std::string got, want; };
  // "%.4d" on -7 puts the sign before the zeros, a "-" flag left-aligns, and "%.2s" cuts the text.
  // "%1:s" picks an argument by index, and a plain "%s" after "%0:s" takes index 1, giving "b a
  // b". "%u" and "%x" print bit patterns at the argument's width. 1.505 is stored just below
  // 1.505, so "%.2f" gives 1.50.
  const Case cases[] = {
      {Format("%.4d", {-7}), "-0007"},
      {Format("%5d|%-5d|", {42, 42}), "   42|42   |"},
      {Format("%-6s|%6s", {"ab", "cd"}), "ab    |    cd"},
      {Format("%.2s", {"abcdef"}), "ab"},
      {Format("%1:s %0:s %s", {"a", "b"}), "b a b"},
      {Format("%u", {-1}), "4294967295"},
      {Format("%x", {int64_t(-1)}), "FFFFFFFFFFFFFFFF"},
      {Format("%X", {255u}), "FF"},
      {Format("100%%", {}), "100%"},
      {Format("%.2f|%f", {1.505, 2.0}), "1.50|2.00"},
      {Format("%.3e", {1234.5}), "1.234e+03"},
      {Format("%d", {int64_t(9000000000)}), "9000000000"},
      {Format("%s", {AnsiString("\xD6\xD0")}), "\xD6\xD0"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  // An int for %s or %p, an unknown "%q", and a lone "%" all raise EConvertError.
  EXPECT_THROW(Format("%s", {5}), EConvertError);
  EXPECT_THROW(Format("%p", {5}), EConvertError);
  EXPECT_THROW(Format("%q", {5}), EConvertError);
  EXPECT_THROW(Format("%", {5}), EConvertError);
}

// Each exception's what() is UTF-8 and MessageW() is its 16-bit form, whether the message came as
// 16-bit text, a msg constant or a conversion failure.
TEST(Exceptions, MessagesAndFamilies) {
  struct Case { std::function<void()> raise; std::string message; };
  const Case cases[] = {
      {[] { throw EFOpenError(u"Cannot open file 文件"); }, "Cannot open file 文件"},
      {[] { throw EReadError(msg::ReadError); }, "Stream read error"},
      {[] { StrToInt(std::string_view("abc")); }, "'abc' is not a valid integer value"},
      {[] { throw EOutOfResources(msg::OutOfResources); }, "Out of system resources"},
  };
  for (const auto& c : cases) {
    try {
      c.raise();
      // ADD_FAILURE, unlike FAIL, lets the loop go on to the next case.
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      EXPECT_EQ(e.MessageW(), Utf8ToWide(c.message));
    }
  }
  // EReadError is an EFilerError, EWriteError and EFCreateError are EStreamErrors, and
  // EStringListError can be caught as std::exception.
  EXPECT_THROW(throw EReadError("x"), EFilerError);
  EXPECT_THROW(throw EWriteError("x"), EStreamError);
  EXPECT_THROW(throw EFCreateError("x"), EStreamError);
  EXPECT_THROW(throw EInvalidOperation("x"), Exception);
  EXPECT_THROW(throw EStringListError("x"), std::exception);
  rtl::Exception e("x");
  // After SetMessage, what() returns UTF-8 while Message() returns the WideToAnsi conversion.
  e.SetMessage(u"中文");
  EXPECT_STREQ(e.what(), "中文");
  EXPECT_EQ(e.Message(), WideToAnsi(u"中文"));
}
