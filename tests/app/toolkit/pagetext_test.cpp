// The page-text helpers of the toolkit and savetoDoc.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/toolkit/toolkit.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/files.h"

namespace {

using app::BrowserToolkit;

WideString W(const char* utf8) { return rtl::Utf8ToWide(utf8); }
std::string U(const WideString& s) { return rtl::WideToUtf8(s); }

struct CutCase {
  const char* html;
  const char* expected;
};

TEST(PageTextTest, TitleIsTheTextBetweenTheTags) {
  const CutCase cases[] = {
      {"<html><head><title>Course list</title></head></html>", "Course list"},
      {"<title></title>", ""},
      {"<title>first</title><title>second</title>", "first"},
      {"<title>中文 标题</title>", "中文 标题"},
      // The tags are matched in any case; without the opening one the cut
      // starts at the seventh character.
      {"<TITLE>upper</TITLE>", "upper"},
      {"<Title>Mixed 中文</tITLE>", "Mixed 中文"},
      {"abcdefghij</title>", "ghij"},
      // No closing tag: nothing.
      {"<title>open ended", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(U(BrowserToolkit::gettitle(W(c.html))), c.expected) << c.html;
}

TEST(PageTextTest, ClassIsTheTextAfterClassUpToQuoteAndBracket) {
  const CutCase cases[] = {
      {"<div class=\"course-title\">x</div>", "course-title"},
      {"<a href=\"x\" class=\"a b\" id=\"k\">t</a><p class=\"z\">", "a b\" id=\"k"},
      {"<p class=\"one\"><p class=\"two\">", "one"},
      {"<p class='single'>", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(U(BrowserToolkit::getlyndaclass(W(c.html))), c.expected) << c.html;
}

TEST(PageTextTest, FinishedOnlyWithLowerCaseClosingTag) {
  const struct {
    const char* html;
    bool finished;
  } cases[] = {
      {"<html><body>x</body></html>", true},
      {"<html><body>x</body></HTML>", false},
      {"<html><body>x</body>", false},
      {"</html> and more", true},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(BrowserToolkit::testHtmlFinished(W(c.html)), c.finished) << c.html;
}

TEST(PageTextTest, TextRunsBetweenTagsAreTrimmedAndJoined) {
  const CutCase cases[] = {
      {"<p> Hello </p><b>world</b>", "Helloworld"},
      {"<html><body>\r\n  One\r\n<br>Two  <i> three </i></body></html>", "OneTwothree"},
      // Text before the first tag and after the last one is not taken.
      {"lead<p>inside</p>trail", "inside"},
      {"", ""},
      {"no tags at all", ""},
      {"<p>中文</p><p> 字幕 </p>", "中文字幕"},
      // A "<" that no ">" follows ends the text (it used to loop for ever).
      {"<p>kept<unclosed", "kept"},
      {"<p>a<b>b<", "ab"},
      {">x<y", "x"},
      // A ">" in the text is text: the run is kept once.
      {"<p>a>b<c>d<e>", "a>bd"},
  };
  for (const auto& c : cases) EXPECT_EQ(U(BrowserToolkit::gettextFromWebcode(W(c.html))), c.expected) << c.html;
}

// A large page of many tags is read in one pass (it took seconds when every
// tag shifted the rest of the page).
TEST(PageTextTest, ManyTagsKeepEveryRunInOrder) {
  WideString html = u"<html>";
  std::string expected;
  for (int i = 0; i < 400000; ++i) {
    html += u"<b>" + rtl::Utf8ToWide(std::to_string(i % 10)) + u"</b>";
    expected += std::to_string(i % 10);
  }
  EXPECT_EQ(U(BrowserToolkit::gettextFromWebcode(html)), expected);
}

TEST(PageTextTest, SaveToDocWritesOneAnsiLineAndReturnsThePath) {
  auto dir = std::filesystem::temp_directory_path() / ("tess-savetodoc-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  WideString path = rtl::FromNativePath((dir / "doc.html").string());
  rtl::WriteFileBytes(path, "old content that is longer than the new one");
  EXPECT_EQ(BrowserToolkit::savetoDoc(path, W("<p>中文</p>")), path);
  EXPECT_EQ(rtl::ReadFileBytes(path), rtl::Utf8ToAnsi("<p>中文</p>") + "\r\n");
  EXPECT_EQ(rtl::ReadFileBytes(path).size(), 13u);  // 936: two bytes a character
  std::filesystem::remove_all(dir);
}

}  // namespace
