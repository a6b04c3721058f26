// The readers of server pages: the tagged records of the catalogue, the course
// site's course and video pages, the subtitle list's order, the help pages'
// term pairs and download names. Hostile pages are built here; each must be
// read with work and output in proportion to its size.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "alloc_meter.h"
#include "app/subtitles/quel_record.h"
#include "app/subtitles/pagereaders.h"
#include "app/subtitles/records.h"
#include "platform/rtl/sysutils.h"

namespace {

using app::WideTable;

// Converts UTF-8 test text into the readers' wide strings.
WideString W(const std::string& s) { return rtl::Utf8ToWide(s); }

// Sums the characters of every cell; used as the output size in the proportion checks.
size_t Chars(const WideTable& rows) {
  size_t n = 0;
  for (const auto& r : rows)
    for (const auto& c : r) n += c.size();
  return n;
}

WideString Record(const std::vector<std::string>& fields) { return apptest::QuelRecord(fields); }

// The records as the catalogue pages define them, read the plain way: each
// field from the first occurrence of its tags in the rest of the page, the
// page cut after the close tag of the last field.
WideTable Reference(WideString text, int fields, const WideString& loopTag) {
  WideTable rows;
  // Each pass reads one row while the loop tag is still somewhere in the remaining text; a row is
  // added even when none of its fields are found.
  while (text.find(loopTag) != WideString::npos) {
    std::vector<WideString> row(fields);
    for (int k = 1; k <= fields; ++k) {
      const WideString open = app::QuelOpenTag(k), close = app::QuelCloseTag(k);
      size_t o = text.find(open);
      // A field whose open tag is missing, or whose close tag never follows it, stays empty.
      if (o == WideString::npos) continue;
      o += open.size();
      size_t c = text.find(close, o);
      if (c != WideString::npos) row[k - 1] = text.substr(o, c - o);
    }
    rows.push_back(row);
    // The text is cut after the close tag of the last field; without that tag the loop stops, so
    // such a record is always the last.
    size_t last = text.find(app::QuelCloseTag(fields));
    if (last == WideString::npos) break;
    text = text.substr(last + app::QuelCloseTag(fields).size());
  }
  return rows;
}

// ------------------------------------------------------------------ tagged records

TEST(TaggedRecords, WellFormedPagesGiveTheFieldsOfThePlainReading) {
  // Pages of whole records with text around and between them (brackets,
  // tags of other numbers, markup, Chinese), read as course pages (8 fields,
  // loop on field 1) and subtitle pages (3 fields, loop on field 3).
  std::mt19937 rng(30);
  // The fillers include near-miss tags, tags with other numbers and stray brackets, so a reader
  // that matches tags loosely gives different output.
  const std::vector<std::string> filler = {"", "<br>", "[", "]", "[que", "[quel", "[/quel", "[quel0]", "[quel9]x[/quel9]",
                                           "[quel12]", "课程 ", "[/quel]", "[quel]", " [ quel1]", "&nbsp;", "\r\n"};
  auto text = [&] {
    std::string s;
    // Each filler run has zero to two pieces.
    for (int i = int(rng() % 3); i > 0; --i) s += filler[rng() % filler.size()];
    return s;
  };
  for (int fields : {3, 8}) {
    for (int page = 0; page < 300; ++page) {
      std::string p = text();
      const int records = int(rng() % 6);
      for (int r = 0; r < records; ++r) {
        for (int k = 1; k <= fields; ++k)
          p += "[quel" + std::to_string(k) + "]" + (rng() % 5 ? text() + "f" + std::to_string(r) + "." + std::to_string(k) : "") +
               "[/quel" + std::to_string(k) + "]" + text();
        p += text();
      }
      const WideString w = W(p);
      // Each page is read twice, looping once on the first field's tag and once on the last
      // field's tag.
      for (int loop : {1, fields}) {
        const WideString tag = app::QuelOpenTag(loop);
        EXPECT_EQ(app::ReadTaggedRecords(w, fields, tag), Reference(w, fields, tag)) << fields << " fields: " << p;
      }
    }
  }
}

TEST(TaggedRecords, AFieldStaysInsideItsRecord) {
  struct Case {
    std::string name;
    WideString page;
    WideTable want;
  };
  const std::vector<Case> cases = {
      {"length missing from the first record: empty, not the next record's",
       u"[quel1]A.mp4[/quel1][quel3]u1[/quel3]" + Record({"2 B.mp4", "02:00", "u2"}),
       {{u"A.mp4", u"", u"u1"}, {u"2 B.mp4", u"02:00", u"u2"}}},
      {"a field whose close tag lies in the next record",
       u"[quel1]A[quel2]x[/quel2][quel3]u1[/quel3]" + Record({"B", "y", "u2"}),
       {{u"", u"x", u"u1"}, {u"B", u"y", u"u2"}}},
      {"a record without the close of its last field runs to the end and is the last",
       Record({"A", "x", "u1"}) + u"[quel1]B[/quel1][quel3]u2",
       {{u"A", u"x", u"u1"}, {u"B", u"", u""}}},
      {"a close tag before its open tag does not end the field", u"[/quel1][quel1]A[/quel1][quel2]x[/quel2][quel3]u[/quel3]",
       {{u"A", u"x", u"u"}}},
      {"no loop tag: no record", u"[quel1]A[/quel1][quel2]x[/quel2]", {}},
      {"a field from its first open tag to the first close tag after it",
       u"[quel1]A[quel1]B[/quel1]C[/quel1][quel2]x[/quel2][quel3]u[/quel3]", {{u"A[quel1]B", u"x", u"u"}}},
  };
  // All cases are read as three-field records that loop on field 3.
  for (const auto& c : cases) EXPECT_EQ(app::ReadTaggedRecords(c.page, 3, app::QuelOpenTag(3)), c.want) << c.name;
}

TEST(TaggedRecords, RecordsWhoseTagsDoNotCloseGiveOutputInProportionToThePage) {
  // Records whose fields 1-7 never close (their close tags stand at the very
  // end): each field may not run on to the end of the page.
  WideString page;
  // Each of the 3000 records opens fields 1 to 7 without closing them, and their only close tags
  // come at the very end of the page.
  for (int r = 0; r < 3000; ++r) {
    for (int k = 1; k < 8; ++k) page += app::QuelOpenTag(k) + W("field " + std::to_string(k));
    page += u"[quel8]n[/quel8]";
  }
  for (int k = 1; k < 8; ++k) page += app::QuelCloseTag(k);
  const WideTable rows = app::ReadTaggedRecords(page, 8, app::QuelOpenTag(1));
  ASSERT_EQ(rows.size(), 3000u);
  // Fields 1 to 7 stay empty, since their close tags lie past later records; the total output
  // stays within 8 times the page size.
  EXPECT_LE(Chars(rows), 8 * page.size());
  EXPECT_EQ(rows[0], (std::vector<WideString>{u"", u"", u"", u"", u"", u"", u"", u"n"}));
}

// ------------------------------------------------------------------ subtitle order

TEST(SubtitleOrder, RowsSortByNumberKeepingTheOrderOfEqualNumbers) {
  // The reference: neighbours swapped while one is out of order.
  std::mt19937 rng(7);
  for (int n : {0, 1, 2, 7, 50, 300}) {
    WideTable rows;
    for (int i = 0; i < n; ++i)
      rows.push_back({W("row " + std::to_string(i)), W(std::to_string(int(rng() % 9) - 1))});
    WideTable want = rows;
    // This bubble sort swaps only when the first number is strictly greater, so equal rows keep
    // their order and it serves as the stable reference.
    for (bool swapped = true; swapped;) {
      swapped = false;
      for (size_t i = 0; i + 1 < want.size(); ++i)
        if (rtl::StrToInt(want[i][1]) > rtl::StrToInt(want[i + 1][1])) {
          std::swap(want[i], want[i + 1]);
          swapped = true;
        }
    }
    app::SortRowsByNumber(rows, 1, [](const WideString& s) { return rtl::StrToInt(s); });
    EXPECT_EQ(rows, want) << n << " rows";
  }
}

TEST(SubtitleOrder, AReversedListOfTwoThousandIsSortedInNLogNSteps) {
  const int n = 2000;
  WideTable rows;
  for (int i = n; i > 0; --i) rows.push_back({W(std::to_string(i) + " video"), W(std::to_string(i))});
  size_t asked = 0;
  app::SortRowsByNumber(rows, 1, [&](const WideString& s) {
    ++asked;
    return rtl::StrToInt(s);
  });
  // log2 of 2000 is about 11, so 2 n log2 n gives 44000 key lookups.
  EXPECT_LE(asked, size_t(2 * n * 11));  // 2 n log2 n
  for (int i = 0; i < n; ++i) EXPECT_EQ(rows[size_t(i)][1], W(std::to_string(i + 1)));
}

// ------------------------------------------------------------------ course page

TEST(CoursePage, ItemsInAnyCaseWithTheirTitleAndAddress) {
  const WideString page =
      u"<ul><li class=\"toc-video-item\"><a href=\" /v/1 \" data-ga-value=\"x\"> First </a>"
      u"<span class=\"video-duration\">1m</span>"
      u"<LI CLASS=\"TOC-VIDEO-ITEM\"><a href=\"/v/2\" data-ga-value=\"y\">Second</a><span class=\"video-duration\">2m</span>"
      u"<li class=\"toc-video-item\"><a href=\"/v/3\">no title</a></ul>tail";
  // With a limit of 0 all items are read, and rest ends at the page's end; hrefs and titles are
  // trimmed, and an item without data-ga-value has an empty title.
  size_t rest = 0;
  EXPECT_EQ(app::ReadCourseItems(page, 0, &rest),
            (WideTable{{u"First", u"/v/1"}, {u"Second", u"/v/2"}, {u"", u"/v/3"}}));
  EXPECT_EQ(rest, page.size());
  // A limit of one: the first item, the rest after its duration.
  EXPECT_EQ(app::ReadCourseItems(page, 1, &rest), (WideTable{{u"First", u"/v/1"}}));
  EXPECT_EQ(page.substr(rest, 2), u"1m");
  EXPECT_EQ(app::ReadCourseItems(u"<ul></ul>", 0, &rest), WideTable{});
}

TEST(CoursePage, APageOfManyItemsIsReadWithCopiesInProportionToIt) {
  WideString page = u"<html><body><ul>";
  const int n = 5000;
  for (int i = 0; i < n; ++i)
    page += W("<li class=\"toc-video-item\"><a href=\"/v/" + std::to_string(i) + "\" data-ga-value=\"v\">Video " +
              std::to_string(i) + "</a><span class=\"video-duration\">3m</span></li>");
  page += u"</ul></body></html>";
  size_t rest = 0;
  // The meter covers only the read, so building the page is not counted.
  allocmeter::Meter meter;
  const WideTable rows = app::ReadCourseItems(page, 0, &rest);
  const size_t bytes = meter.Bytes();
  ASSERT_EQ(rows.size(), size_t(n));
  EXPECT_EQ(rows[n - 1], (std::vector<WideString>{W("Video " + std::to_string(n - 1)), W("/v/" + std::to_string(n - 1))}));
  EXPECT_LE(bytes, 8 * page.size() * sizeof(char16_t));
}

// ------------------------------------------------------------------ video page

TEST(VideoPage, TranscriptCuesInAnyCaseAndTheVideoAddress) {
  const WideString page =
      u"<div data-src=\"https://site/v.mp4?a=1&amp;b=2\"></div><div data-video-duration=\"90\">"
      u"<span data-duration=\"0\">One</span><span DATA-DURATION=\"2.5\">Two</span>"
      u"<span data-duration=\"3725.25\">Three</span></div></html>";
  // Each cue ends where the next one starts; the fourth column is empty.
  EXPECT_EQ(app::ReadTranscriptCues(app::TranscriptArea(page)),
            (WideTable{{u"00:00:00,000", u"00:00:02,500", u"One", u""},
                       {u"00:00:02,500", u"01:02:05,250", u"Two", u""},
                       {u"01:02:05,250", u"10:00:00,000", u"Three", u""}}));
  // The &amp; in the address is decoded to &.
  EXPECT_EQ(app::ReadVideoAddress(page), u"https://site/v.mp4?a=1&b=2");
  // Without "</html>" there is no transcript.
  EXPECT_EQ(app::TranscriptArea(u"<span data-duration=\"1\">x</span>"), u"");
}

TEST(VideoPage, StartTimesOutsideWhatATimeCanBeAreRefused) {
  struct Case {
    std::string seconds, want;  // want "" = refused with the conversion error
  };
  // 360000 s is 100 hours, so hours take more than two digits; "7.123456" keeps only whole
  // milliseconds; blanks around the number are accepted; negative, non-numeric, empty and
  // too-large values are refused.
  const std::vector<Case> cases = {
      {"0", "00:00:00,000"},       {"59.75", "00:00:59,750"},  {"3600", "01:00:00,000"},
      {"360000", "100:00:00,000"}, {"7.123456", "00:00:07,123"}, {" 12.5 ", "00:00:12,500"},
      {"1e300", ""},               {"-1e19", ""},              {"9.3e18", ""},
      {"-1", ""},                  {"1e999", ""},              {"abc", ""},
      {"9223372036854775808", ""},  // 2^63 whole seconds: past what 64 bits hold
      {"9223372036854774784", "2562047788015215:13:04,000"},  // the last below it
      {"", ""},
  };
  for (const auto& c : cases) {
    if (c.want.empty()) {
      EXPECT_THROW(app::CueTimeText(W(c.seconds)), rtl::EConvertError) << c.seconds;
      // The same refused value inside a page makes the whole transcript read throw.
      const WideString page = W("<p data-video-duration=\"1\"><span data-duration=\"" + c.seconds + "\">x</span></html>");
      EXPECT_THROW(app::ReadTranscriptCues(app::TranscriptArea(page)), rtl::EConvertError) << c.seconds;
    } else {
      EXPECT_EQ(app::CueTimeText(W(c.seconds)), W(c.want)) << c.seconds;
    }
  }
}

// ------------------------------------------------------------------ term pairs, download names

TEST(TermPairs, PairsAndMenuPaths) {
  const WideString page = W("看“文件”(File)再“编辑&gt;复制”(Edit&gt;Copy)和“”(x)");
  // The empty pair “”(x) gives no row; in a menu path joined by &gt;, only the first part gets the
  // given third column, and the following part gets an empty one.
  EXPECT_EQ(app::ScanTermPairs(page, u"u"),
            (WideTable{{u"文件", u"File", u"u"}, {u"编辑", u"Edit", u"u"}, {u"复制", u"Copy", u""}}));
}

TEST(TermPairs, APageOfManyPairsIsReadWithCopiesInProportionToIt) {
  WideString page;
  // 20000 pairs; the reading may allocate at most 16 times the page's bytes.
  for (int i = 0; i < 20000; ++i) page += W("说明“词" + std::to_string(i) + "”(term " + std::to_string(i) + ") ");
  allocmeter::Meter meter;
  const WideTable rows = app::ScanTermPairs(page, u"u");
  const size_t bytes = meter.Bytes();
  ASSERT_EQ(rows.size(), 20000u);
  EXPECT_LE(bytes, 16 * page.size() * sizeof(char16_t));
}

TEST(DownloadName, TheLastPathPartLessItsExtension) {
  struct Case {
    std::string url, want;
  };
  // A query string is ignored, backslashes separate path parts, and a last part that is empty or
  // has no dot gives just the extension.
  const std::vector<Case> cases = {{"http://h/a/b/video.mp4", "video.srt"},
                                   {"http://h/v/x.mp4?p=/a/b", "x.srt"},
                                   {"video.mp4", "video.srt"},
                                   {"C:\\v\\a b.mp4", "a b.srt"},  // a local video
                                   {"http://h/a/", ".srt"},
                                   {"http://h/abc", ".srt"}};
  for (const auto& c : cases) EXPECT_EQ(app::FileNameFromUrl(W(c.url), u".srt"), W(c.want)) << c.url;

  std::string deep = "http://h";
  // 50000 "/d" parts before the file name; the bound of 4 times the URL's bytes fails if the
  // reader copies each part along the way.
  for (int i = 0; i < 50000; ++i) deep += "/d";
  deep += "/film.mp4";
  const WideString url = W(deep);
  allocmeter::Meter meter;
  const WideString name = app::FileNameFromUrl(url, u".srt");
  const size_t bytes = meter.Bytes();
  EXPECT_EQ(name, u"film.srt");
  EXPECT_LE(bytes, 4 * url.size() * sizeof(char16_t));
}

}  // namespace
