// Comparing wide strings: by language (a, B, été, f) or by code units.
#include <gtest/gtest.h>

#include "platform/win/nls.h"

namespace {

// Each row checks one pair through both comparisons. lenA cuts the first string, and -1 means up
// to its terminator. The second string is always passed with -1. linguistic and ordinal hold the
// CSTR_ result expected from each comparison.
struct CompareCase {
  const char* name;
  std::u16string a, b;
  int lenA;
  DWORD flags;
  int linguistic;  // CompareStringW
  int ordinal;     // CompareStringOrdinal, same case rule
};

const CompareCase kCompare[] = {
    {"LowerBeforeUpperLetterAfterIt", u"a", u"B", -1, 0, CSTR_LESS_THAN, CSTR_GREATER_THAN},
    {"AccentedBeforeTheNextLetter", u"\u00E9t\u00E9", u"f", -1, 0, CSTR_LESS_THAN, CSTR_GREATER_THAN},
    {"ChineseAfterLatin", u"\u4E2D", u"z", -1, 0, CSTR_GREATER_THAN, CSTR_GREATER_THAN},
    {"CaseCountsWithoutTheFlag", u"abc", u"ABC", -1, 0, CSTR_LESS_THAN, CSTR_GREATER_THAN},
    {"CaseIgnoredWithTheFlag", u"abc", u"ABC", -1, NORM_IGNORECASE, CSTR_EQUAL, CSTR_EQUAL},
    {"AccentCountsEvenIgnoringCase", u"\u00E9", u"E", -1, NORM_IGNORECASE, CSTR_GREATER_THAN, CSTR_GREATER_THAN},
    {"LengthCutsTheFirst", u"abX", u"ab", 2, 0, CSTR_EQUAL, CSTR_EQUAL},
    {"ShorterFirst", u"ab", u"abc", -1, 0, CSTR_LESS_THAN, CSTR_LESS_THAN},
};

class Compare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(Compare, ByLanguageAndByCodeUnits) {
  const CompareCase& c = GetParam();
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT_ID, c.flags, c.a.c_str(), c.lenA, c.b.c_str(), -1), c.linguistic);
  // CompareStringOrdinal takes a true/false case switch rather than flags, so only NORM_IGNORECASE
  // is carried over from the row.
  EXPECT_EQ(CompareStringOrdinal(c.a.c_str(), c.lenA, c.b.c_str(), -1, (c.flags & NORM_IGNORECASE) != 0), c.ordinal);
  if (c.lenA < 0) {
    // The CSTR_ results 1, 2 and 3 minus 2 give -1, 0 and 1, the form lstrcmpW and lstrcmpiW must
    // return. Those take whole strings only, so rows that cut the first string skip them.
    int expected = c.linguistic - 2;
    if (c.flags & NORM_IGNORECASE) EXPECT_EQ(lstrcmpiW(c.a.c_str(), c.b.c_str()), expected);
    else EXPECT_EQ(lstrcmpW(c.a.c_str(), c.b.c_str()), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Nls, Compare, ::testing::ValuesIn(kCompare),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NlsCompare, MissingStringsFail) {
  // A null string makes both comparisons return 0, which is none of the CSTR_ results.
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT_ID, 0, nullptr, -1, u"a", -1), 0);
  EXPECT_EQ(CompareStringOrdinal(u"a", -1, nullptr, -1, FALSE), 0);
  // lstrcmpW takes a missing string as an empty one.
  EXPECT_EQ(lstrcmpW(nullptr, u"a"), -1);
  EXPECT_EQ(lstrcmpW(nullptr, nullptr), 0);
}

}  // namespace
