/*
 * Reads a running sample maker site the way the client program does. The pages it checks are
 * catalogue pages of eight-field records, course pages of subtitle entries, scrambled subtitle
 * addresses and markup, glossary pairs and notices. Records splits a body into fixed-size records,
 * and scramble::Dec with a GBK conversion undoes what the server applies to texts. The subtitle
 * markup is then parsed by the program's own filtersubtitle_translateit into cue rows. Most tests
 * share the seeded site of SampleSiteSuite. The MakerPages tests build their own RunningSite to
 * seed awkward texts, send a different Host header or count log lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "scramble/scramble.h"
#include "app/subtitles/subtitles.h"
#include "client_view.h"
#include "platform/rtl/codepage.h"
#include "sample_site.h"

namespace {

using testview::Records;
using testview::RunningSite;

// Scrambled texts decode to GBK bytes (code page 936), so they are widened and then turned into
// UTF-8 before being compared with stored UTF-8 text.
std::string FromGbk(const std::string& bytes) { return rtl::WideToUtf8(rtl::AnsiToWide(bytes, 936)); }

// True only for a nonempty, even-length run of 0-9 and A-F. "0A1F" passes, while "0A1", "0a1f" and
// "" fail.
bool IsUpperHex(const std::string& s) {
  return !s.empty() && s.size() % 2 == 0 &&
         std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

class SampleServer : public testview::SampleSiteSuite {};

// Every course record of a catalogue page, checked for what the program's
// tree relies on, keyed by name.
void ExpectCourseRecordsSound(const RunningSite& s, const std::vector<std::vector<std::string>>& rows,
                              const std::string& parent) {
  // Fields as checked here: 0 is the name, 1 an absolute address, 2 the record's id, 3 its
  // parent's id, and 4 a flag that is "0" for a folder and "1" for a course.
  for (const auto& r : rows) {
    ASSERT_EQ(r.size(), 8u);
    EXPECT_FALSE(r[0].empty());
    // The maker's own pages, or a course on the course site.
    EXPECT_TRUE(r[1].rfind(s.base + "/", 0) == 0 || (r[4] == "1" && r[1].rfind("https://localhost:18732/learning/", 0) == 0))
        << "address not absolute: " << r[1];
    EXPECT_FALSE(r[2].empty());
    EXPECT_EQ(r[3], parent) << r[0];
    EXPECT_TRUE(r[4] == "0" || r[4] == "1") << r[0];
    // Following a folder's address must list that folder's children, so the address carries the
    // folder's own id as upid.
    if (r[4] == "0") EXPECT_NE(r[1].find("upid=" + r[2]), std::string::npos) << "folder page must list this folder";
  }
}

TEST_F(SampleServer, CatalogueChainLeadsToSubtitleCuesTheProgramCanRead) {
  RunningSite& s = *site_;
  std::string top = s.Body("/vedorir/program/cat1.asp?upid=0");
  ASSERT_NE(top.find("[quel4]"), std::string::npos);
  auto rows = Records(top, 8);
  ASSERT_FALSE(rows.empty());
  ExpectCourseRecordsSound(s, rows, "0");
  // Every sample course was added on the seeding day.
  EXPECT_EQ(rows[0][7], "8");
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i][7], "");

  // Down through folders to the first course.
  std::vector<std::string> course;
  auto level = rows;
  // Walks down at most five levels. Below the top, the first course record at a level ends the
  // walk; otherwise the level's first folder is opened. Courses at the top level are passed over
  // because depth is 0 there.
  for (int depth = 0; depth < 5 && course.empty(); ++depth) {
    auto folder = std::find_if(level.begin(), level.end(), [](const auto& r) { return r[4] == "0"; });
    auto found = std::find_if(level.begin(), level.end(), [](const auto& r) { return r[4] != "0"; });
    if (depth > 0 && found != level.end()) {
      course = *found;
      break;
    }
    ASSERT_NE(folder, level.end());
    std::string page = s.Body((*folder)[1]);
    auto children = Records(page, 8);
    ASSERT_FALSE(children.empty()) << (*folder)[0];
    // Every child's parent field must equal the id of the folder that was opened.
    ExpectCourseRecordsSound(s, children, (*folder)[2]);
    level = children;
  }
  ASSERT_FALSE(course.empty());
  EXPECT_EQ(course[0], "Excel Basics");

  // The course page: subtitle entries, never a fourth field.
  std::string entriesPage = s.Body(course[1]);
  EXPECT_EQ(entriesPage.find("[quel4]"), std::string::npos);
  // Entry records have three fields: field 0 is the video's name and field 2 is the address of its
  // subtitle page.
  auto entries = Records(entriesPage, 3, 3);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0][0], "0 Welcome.mp4");
  EXPECT_EQ(entries[2][0], "2 Simple Formulas.mp4");
  for (const auto& e : entries) EXPECT_EQ(e[2].rfind(s.base + "/", 0), 0u) << e[2];

  // The subtitle page holds the scrambled address of the subtitle text.
  std::string scrambledAddress = s.Body(entries[0][2]);
  ASSERT_TRUE(IsUpperHex(scrambledAddress)) << scrambledAddress;
  // The decoded address must point back into this same site before it is fetched.
  std::string address = scramble::Dec(scrambledAddress);
  ASSERT_EQ(address.rfind(s.base + "/", 0), 0u) << address;

  std::string scrambledMarkup = s.Body(address);
  ASSERT_TRUE(IsUpperHex(scrambledMarkup));
  WideTable cues;
  // The markup is decoded, read as GBK and parsed into four cue rows, each with kCueCells cells.
  app::filtersubtitle_translateit(rtl::AnsiToWide(scramble::Dec(scrambledMarkup), 936), cues);
  ASSERT_EQ(cues.size(), 4u);
  int64_t previousEnd = -1;
  for (const auto& c : cues) {
    ASSERT_EQ(c.size(), app::kCueCells);
    int64_t start = 0, end = 0;
    ASSERT_TRUE(app::TryGetTimeNumber(c[app::cueStart], start)) << rtl::WideToUtf8(c[app::cueStart]);
    ASSERT_TRUE(app::TryGetTimeNumber(c[app::cueEnd], end));
    EXPECT_LT(start, end);
    // Cues must not overlap: each starts at or after the previous end. previousEnd starts at -1 so
    // that a first cue starting at 0 passes.
    EXPECT_GE(start, previousEnd);
    previousEnd = end;
    EXPECT_FALSE(c[app::cueEnglish].empty());
    EXPECT_FALSE(c[app::cueMakerChinese].empty());
    // The server fills the English and maker's Chinese cells and leaves the translation cell
    // empty.
    EXPECT_TRUE(c[app::cueTranslation].empty());
  }
  // Times keep the hh:mm:ss,mmm form; 00:00:00,800 is 800 ms.
  EXPECT_EQ(rtl::WideToUtf8(cues[0][app::cueStart]), "00:00:00,800");
  EXPECT_EQ(rtl::WideToUtf8(cues[0][app::cueEnglish]), "Hi, and welcome to Excel Basics.");
  EXPECT_EQ(rtl::WideToUtf8(cues[0][app::cueMakerChinese]), "你好，欢迎学习Excel入门课程。");
}

// The course-site catalogue has its own page and ids. It has two top folders: the first holds one
// course, the second two. Their addresses lead to the course site, not to the maker's pages.
TEST_F(SampleServer, TheCourseSiteCatalogueHasItsOwnPages) {
  RunningSite& s = *site_;
  auto top = Records(s.Body("/vedorir/program/lyndacat.asp?upid=0"), 8);
  ASSERT_EQ(top.size(), 2u);
  ExpectCourseRecordsSound(s, top, "0");
  EXPECT_NE(top[0][1].find("/vedorir/program/lyndacat.asp?upid="), std::string::npos);
  auto inside = Records(s.Body(top[0][1]), 8);
  ASSERT_EQ(inside.size(), 1u);
  ExpectCourseRecordsSound(s, inside, top[0][2]);
  EXPECT_EQ(inside[0][0], "Time Management Fundamentals");
  // Its courses are pages of the course site.
  EXPECT_EQ(inside[0][1], "https://localhost:18732/learning/time-management-fundamentals");
  auto second = Records(s.Body(top[1][1]), 8);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[1][1], "https://localhost:18732/learning/learning-git");
  // A folder of one catalogue is no page of the other.
  EXPECT_EQ(s.Body("/vedorir/program/cat1.asp?upid=" + top[0][2]), "");
}

// The key is read from the raw query because "&nbsp;" between words would otherwise split it into
// separate parameters. Words match without regard to case and in any order, and all of them must
// match, so "excel word" finds nothing. num caps the count, and an empty key matches every course,
// here cut to the first two.
TEST_F(SampleServer, SearchReadsTheKeyFromTheRawQuery) {
  RunningSite& s = *site_;
  struct Case {
    std::string query;
    std::vector<std::string> names;
  } cases[] = {
      {"num=100&key=python", {"Python for Beginners"}},
      {"num=100&key=PYTHON&nbsp;for&nbsp;beginners", {"Python for Beginners"}},
      {"num=100&key=beginners&nbsp;python", {"Python for Beginners"}},
      {"num=100&key=basics", {"Excel Basics", "Photography Basics"}},
      {"num=1&key=basics", {"Excel Basics"}},
      {"num=100&key=management", {"Time Management Fundamentals"}},
      {"num=100&key=excel&nbsp;word", {}},
      {"num=100&key=zzz", {}},
      {"num=2&key=", {"Excel Basics", "Word Document Essentials"}},
  };
  for (const auto& c : cases) {
    // The query is appended as it stands, with no encoding, so the server sees the "&nbsp;"
    // separators unchanged.
    std::string body = s.Body("/vedorir/program/searchcourse.asp?" + c.query);
    auto rows = Records(body, 8);
    std::vector<std::string> names;
    for (const auto& r : rows) names.push_back(r[0]);
    EXPECT_EQ(names, c.names) << c.query;
    // Search results report "0" as their parent, whatever folder they sit in.
    ExpectCourseRecordsSound(s, rows, "0");
    // No result is an empty page, never a text the program would read as
    // an empty subtitle list.
    if (c.names.empty()) EXPECT_EQ(body, "") << c.query;
  }
}

TEST_F(SampleServer, GlossaryPairsUnscrambleToTheStoredPairs) {
  RunningSite& s = *site_;
  std::string body = s.Body("/vedorir/program/terms.asp");
  auto stored = s.store->Glossary();
  ASSERT_FALSE(stored.empty());
  std::vector<std::pair<std::string, std::string>> read;
  // As the glossary editor reads them: "[quel1]" English, the next "[quel2]" Chinese.
  std::string rest = body;
  // Each pass cuts rest just after a closing tag; 8 is the length of both "[/quel1]" and
  // "[/quel2]". The loop ends when no opening "[quel1]" is left.
  while (rest.find("[quel1]") != std::string::npos) {
    std::string en = testview::Between(rest, "[quel1]", "[/quel1]");
    rest = rest.substr(rest.find("[/quel1]") + 8);
    std::string zh = testview::Between(rest, "[quel2]", "[/quel2]");
    rest = rest.substr(rest.find("[/quel2]") + 8);
    ASSERT_TRUE(IsUpperHex(en) && IsUpperHex(zh));
    read.emplace_back(FromGbk(scramble::Dec(en)), FromGbk(scramble::Dec(zh)));
  }
  // Pairs must come in the same number and the same order as Glossary() returns them.
  ASSERT_EQ(read.size(), stored.size());
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].first, stored[i].english);
    EXPECT_EQ(read[i].second, stored[i].chinese);
  }
}

TEST_F(SampleServer, NoticeAndUpdatePagesAndTheirHeaders) {
  RunningSite& s = *site_;
  // The update check page answers with the bare text "1".
  EXPECT_EQ(s.Body("/vedorir/program/updateit.asp"), "1");
  std::string info = s.Body("/vedorir/program/info.asp");
  EXPECT_EQ(info.rfind("[quel]", 0), 0u);
  EXPECT_NE(testview::Between(info, "[quel]", "[/quel]").find("欢迎使用"), std::string::npos);
  EXPECT_NE(s.Get("/vedorir/program/sponser.asp")->body.find("字幕订购"), std::string::npos);
  EXPECT_NE(s.Get("/vedorir/program/update.asp")->body.find("更新信息"), std::string::npos);
  // Every page the program reads answers 200, labelled as UTF-8 HTML and marked no-cache.
  for (const char* path : {"/vedorir/program/updateit.asp", "/vedorir/program/terms.asp", "/vedorir/program/sponser.asp",
                           "/vedorir/program/update.asp", "/vedorir/program/info.asp",
                           "/vedorir/program/cat1.asp?upid=0", "/vedorir/program/course.asp?id=2",
                           "/vedorir/program/subtitle.asp?id=1"}) {
    auto r = s.Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 200) << path;
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=utf-8") << path;
    EXPECT_NE(r->get_header_value("Cache-Control").find("no-cache"), std::string::npos) << path;
  }
}

// Every lookup that finds nothing answers 404 with an empty body. This covers a non-numeric upid,
// no upid at all, a course id asked for as a folder, a folder id asked for as a course, unknown
// ids and an unknown page.
TEST_F(SampleServer, PagesForThingsThatDoNotExistHoldNothing) {
  RunningSite& s = *site_;
  for (const char* path :
       {"/vedorir/program/cat1.asp?upid=abc", "/vedorir/program/cat1.asp?upid=99999", "/vedorir/program/cat1.asp",
        "/vedorir/program/cat1.asp?upid=2" /* a course, not a folder */, "/vedorir/program/course.asp?id=1" /* a folder */,
        "/vedorir/program/course.asp?id=99999", "/vedorir/program/subtitle.asp?id=99999",
        "/vedorir/program/subtitletext.asp?id=-1", "/vedorir/program/nothing.asp"}) {
    auto r = s.Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 404) << path;
    EXPECT_EQ(testview::BodyOf(r->body), "") << path;
  }
}

// Seeds texts holding &, <, >, a UTF-8 no-break space (bytes C2 A0), a line break and the record
// marker, then checks that no page carries any of them.
TEST(MakerPages, TextsCarryNothingTheBrowserWouldTurnIntoEntities) {
  int64_t course = 0, entry = 0;
  // The callback seeds the store before serving. It keeps the course and entry ids so the test can
  // ask for their pages.
  RunningSite s([&](maker::MakerStore& store) {
    maker::Node folder;
    folder.isFolder = true;
    folder.name = "Tips & <Tricks>";
    int64_t fid = store.AddNode(folder);
    maker::Node c;
    c.parent = fid;
    c.name = "Save\xC2\xA0time [quel4]now";
    c.note = "a\nb";
    c.info = "x > y & z < w";
    course = store.AddNode(c);
    entry = store.AddEntry({0, course, "0 A & B <1>.mp4", "01:00 [quel4]"});
    store.AddCue(entry, 0, {1000, 2000, "Rock & roll [/quel3] <<<quel>>> tag", "摇滚\n乐"});
    store.SetSetting("notice", "News & <b>notes</b>");
  });
  std::string all = s.Body("/vedorir/program/cat1.asp?upid=0") + s.Body("/vedorir/program/cat1.asp?upid=1") +
                    s.Body("/vedorir/program/course.asp?id=" + std::to_string(course)) +
                    s.Body("/vedorir/program/info.asp") +
                    s.Body("/vedorir/program/searchcourse.asp?num=10&key=save");
  // The combined body of all five pages must hold none of the four byte strings.
  for (const char* bad : {"&", "<", ">", "\xC2\xA0"}) EXPECT_EQ(all.find(bad), std::string::npos) << bad << " in " << all;
  // A record marker inside a course or entry name must not reach the course page, where it would
  // start a false record.
  EXPECT_EQ(s.Body("/vedorir/program/course.asp?id=" + std::to_string(course)).find("[quel4]"), std::string::npos);

  auto rows = Records(s.Body("/vedorir/program/cat1.asp?upid=1"), 8);
  ASSERT_EQ(rows.size(), 1u);
  // The note "a\nb" is served as "a b": a line break becomes a space.
  EXPECT_EQ(rows[0][6], "a b");

  // Inside the scrambled markup the cue's own text cannot end the record.
  std::string markup = FromGbk(scramble::Dec(s.Body("/vedorir/program/subtitletext.asp?id=" + std::to_string(entry))));
  WideTable cues;
  app::filtersubtitle_translateit(rtl::Utf8ToWide(markup), cues);
  ASSERT_EQ(cues.size(), 1u);
  std::string english = rtl::WideToUtf8(cues[0][app::cueEnglish]);
  EXPECT_NE(english.find("Rock & roll"), std::string::npos);
  EXPECT_NE(english.find("tag"), std::string::npos);
  EXPECT_EQ(rtl::WideToUtf8(cues[0][app::cueMakerChinese]), "摇滚 乐");
}

// Record addresses are built from the Host header of the request, not from the address the server
// listens on.
TEST(MakerPages, AddressesFollowTheHostTheProgramAsked) {
  RunningSite s(testview::SeedSample);
  httplib::Headers h = {{"Host", "maker.example:8080"}};
  auto r = s.client->Get("/vedorir/program/cat1.asp?upid=0", h);
  ASSERT_TRUE(r);
  auto rows = Records(testview::BodyOf(r->body), 8);
  ASSERT_FALSE(rows.empty());
  for (const auto& row : rows) EXPECT_EQ(row[1].rfind("http://maker.example:8080/vedorir/program/", 0), 0u) << row[1];
}

// Three requests, one of them a 404, must give exactly three newline-ended log lines. The server
// is stopped first so that every line is written. The raw query with its "&nbsp;" is logged as it
// was sent.
TEST(MakerPages, OneLogLinePerRequest) {
  RunningSite s(testview::SeedSample);
  s.Get("/vedorir/program/updateit.asp");
  s.Get("/vedorir/program/searchcourse.asp?num=100&key=a&nbsp;b");
  s.Get("/missing");
  s.http->Stop();
  std::string log = s.log.str();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
  EXPECT_NE(log.find("\"GET /vedorir/program/updateit.asp\" 200"), std::string::npos) << log;
  EXPECT_NE(log.find("\"GET /vedorir/program/searchcourse.asp?num=100&key=a&nbsp;b\" 200"), std::string::npos) << log;
  EXPECT_NE(log.find("\"GET /missing\" 404"), std::string::npos) << log;
}

}  // namespace
