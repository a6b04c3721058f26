/*
 * Checks the translator's parts against a small hand-made table and against the shipped one. It
 * covers TranslateLine's phrase matching, punctuation and pass-through rules, IsPlaceholderWord,
 * the splitting of text into non-blank lines, and Dictionary::LoadFile with its counts, empty
 * entries and error reports.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "services/translator/translation.h"

namespace {

using translator::Dictionary;
using translator::TranslateLine;

// Overlapping phrases ("formula", "bar" and "formula bar"; "the", "of" and "the top of") make the
// longest-match rule visible. "the" maps to an empty string, so it is left out of a translation.
// "ddd" has an entry, so a placeholder translated in part would change the result.
Dictionary SmallTable() {
  Dictionary d;
  for (auto [en, zh] : std::initializer_list<std::pair<const char*, const char*>>{
           {"the", ""}, {"formula", "公式"}, {"formula bar", "编辑栏"}, {"bar", "栏"}, {"open", "打开"},
           {"file", "文件"}, {"now", "现在"}, {"hello", "你好"}, {"world", "世界"}, {"say", "说"},
           {"shutter speed", "快门速度"}, {"user", "用户"}, {"in", "在"}, {"of", "的"},
           {"the top of", "顶部"}, {"ddd", "滴"}}) d.Add(en, zh);
  return d;
}

// Worked case: in "the formula bar" the two-word "formula bar" beats "formula" followed by "bar",
// and "the" translates to nothing, which leaves only 编辑栏.
TEST(TranslateLine, Table) {
  Dictionary d = SmallTable();
  struct Case {
    const char* what;
    const char* in;
    std::string out;
  } cases[] = {
      {"longest phrase wins", "the formula bar", "编辑栏"},
      {"single word when no phrase", "formula", "公式"},
      {"case does not matter", "FORMULA Bar", "编辑栏"},
      {"phrase of three words", "in the top of", "在顶部"},
      {"unknown words stay", "Open zorblax now", "打开 zorblax 现在"},
      {"unknown words keep their blanks", "Tom Jerry", "Tom Jerry"},
      {"placeholder passes untouched", "open dddAB1234CDddd now", "打开 dddAB1234CDddd 现在"},
      {"placeholder in lower case", "open dddab1234cdddd", "打开 dddab1234cdddd"},
      {"placeholder in upper case", "DDDAB1234CDDDD.", "DDDAB1234CDDDD。"},
      {"placeholder beside a comma", "dddxy0000zzddd, now", "dddxy0000zzddd，现在"},
      {"not a placeholder: too short", "dddab123cdddd", "dddab123cdddd"},
      {"ampersand", "Tom & Jerry", "Tom 和 Jerry"},
      {"sentence punctuation", "Hello, world.", "你好，世界。"},
      {"question and exclamation", "hello? world!", "你好？世界！"},
      {"quotes become Chinese quotes", "say \"hello\"", "说“你好”"},
      {"inflected words by their stem", "opened files", "打开文件"},
      {"possessive", "user's file", "用户的文件"},
      {"file names stay whole", "open hello.py", "打开 hello.py"},
      {"numbers stay", "open 3.5 file", "打开 3.5 文件"},
      {"Chinese text passes", "你好 world", "你好世界"},
      {"a line of left-out words keeps its text", "The", "The"},
      {"typographic apostrophe", "user’s file", "用户的文件"},
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateLine(d, c.in), c.out) << c.what;
}

// As these cases fix it, a placeholder is fourteen characters in any mix of case: ddd, two
// letters, four digits, two letters, ddd. It is refused if it is one character short, has a digit
// where a letter belongs, has a wrong first or last letter, or is empty.
TEST(Placeholder, Words) {
  struct Case {
    const char* w;
    bool is;
  } cases[] = {{"DDDAB1234CDDDD", true}, {"dddab1234cdddd", true}, {"DddAb0000cDdDd", true},
               {"DDDAB1234CDDD", false}, {"DDDA11234CDDDD", false}, {"EDDAB1234CDDDD", false},
               {"DDDAB1234CDDDE", false}, {"DDDAB12X4CDDDD", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(translator::IsPlaceholderWord(c.w), c.is) << c.w;
}

// Lines may end in \r\n, \n or \r alike. Blanks around a line are cut, so "  b " gives "b". Lines
// holding only blanks are dropped, so all-blank input gives no lines at all.
TEST(NonBlankLines, AnyLineBreakAndNoBlankLines) {
  EXPECT_EQ(translator::NonBlankLines("a\r\n\r\n  b \n\rc\r \t\r\n"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(translator::NonBlankLines(" \r\n\t").empty());
}

TEST(DictionaryFile, LoadsAndRefusesMalformedLines) {
  std::string path = ::testing::TempDir() + "dict-test.tsv";
  // Comment lines, blank lines and \r\n endings are accepted. "~" as a translation loads as an
  // empty one. maxWords is the longest phrase counted in words, here 2 for "formula bar".
  std::ofstream(path) << "# comment\n\nformula bar\t编辑栏\r\nthe\t~\n";
  Dictionary d;
  std::string error;
  ASSERT_TRUE(d.LoadFile(path, error)) << error;
  EXPECT_EQ(d.size(), 2u);
  EXPECT_EQ(d.maxWords(), 2);
  ASSERT_NE(d.Find("the"), nullptr);
  EXPECT_EQ(*d.Find("the"), "");
  // A line without a tab makes the load fail, and the error names that line as ":2:". A missing
  // file fails too.
  std::ofstream(path) << "ok\t好\nno tab here\n";
  Dictionary bad;
  EXPECT_FALSE(bad.LoadFile(path, error));
  EXPECT_NE(error.find(":2:"), std::string::npos) << error;
  EXPECT_FALSE(bad.LoadFile(path + ".missing", error));
}

TEST(DictionaryFile, TheShippedTableTranslatesSampleSubtitles) {
  Dictionary d;
  std::string error;
  ASSERT_TRUE(d.LoadFile(TESS_DICTIONARY, error)) << error;
  EXPECT_GT(d.size(), 300u);
  EXPECT_EQ(TranslateLine(d, "Click a cell, type a value, and press Enter."), "单击一个单元格，输入一个值，然后按回车键。");
  EXPECT_EQ(TranslateLine(d, "The aperture controls how much light comes in."), "光圈控制多少光线进入。");
  EXPECT_EQ(TranslateLine(d, "At the start of each week, write down your most important goals."),
            "在每周开始时，写下你的最重要的目标。");
}

}  // namespace
