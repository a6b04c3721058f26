/*
 * Tests the maker's storage layer: salted password hashes, member records and catalogue reads on
 * the store file. Two MakerStore objects share one file, standing for the server and another
 * program. Further tests cover parsing of cue time text and seeding from a folder's
 * catalogue.json. The SeedData fixture writes a JSON text into a temporary folder and seeds a
 * fresh store object from it. It turns the exception SeedFromFolder throws into its message, which
 * is empty when seeding succeeds.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "sample_site.h"
#include "services/maker/maker_store.h"
#include "services/maker/password.h"
#include "services/maker/seed.h"

namespace {

// Two hashes of the same password differ, and neither holds the password itself. Both verify the
// password, while near misses do not. Malformed hashes are all refused: empty, plain text,
// truncated, a second field of 0 or a non-number, or an unknown scheme name.
TEST(Password, SaltedHashesVerifyOnlyTheirPassword) {
  std::string a = maker::HashPassword("Tessivo-2026");
  std::string b = maker::HashPassword("Tessivo-2026");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find("Tessivo-2026"), std::string::npos);
  EXPECT_TRUE(maker::VerifyPassword("Tessivo-2026", a));
  EXPECT_TRUE(maker::VerifyPassword("Tessivo-2026", b));
  for (const char* wrong : {"", "tessivo-2026", "Tessivo-2026 ", "Tessivo-202"})
    EXPECT_FALSE(maker::VerifyPassword(wrong, a)) << wrong;
  for (std::string broken : {std::string(""), std::string("Tessivo-2026"), a.substr(0, a.size() - 1),
                             std::string("pbkdf2-sha256$0$00$00"), std::string("pbkdf2-sha256$x$00$00"),
                             std::string("md5$1$00$00")})
    EXPECT_FALSE(maker::VerifyPassword("Tessivo-2026", broken)) << broken;
}

TEST(Store, MembersAreKeptWithoutTheirPassword) {
  testview::TempDir dir;
  {
    // The inner scope closes the store before the file's bytes are read.
    maker::MakerStore store(dir.path() + "/m.db");
    store.AddMember("learner", "Tessivo-2026", 1, "2099-12-31");
    auto m = store.FindMember("learner");
    ASSERT_TRUE(m);
    EXPECT_TRUE(maker::VerifyPassword("Tessivo-2026", m->passwordHash));
    // Member lookup is case-sensitive.
    EXPECT_FALSE(store.FindMember("Learner"));
  }
  std::ifstream in(dir.path() + "/m.db", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find("learner"), std::string::npos);
  EXPECT_EQ(bytes.find("Tessivo-2026"), std::string::npos);
}

// The catalogue is served from memory: what is changed afterwards, through
// the same store or by another program on the file (a second store stands
// for it), is what the next read sees.
TEST(Store, CatalogueReadsSeeEveryChangeToTheFile) {
  testview::TempDir dir;
  const std::string file = dir.path() + "/m.db";
  maker::MakerStore server(file);
  maker::MakerStore other(file);
  // Lists the names of a parent's children in the free catalogue, always read through the server's
  // store.
  auto names = [&](int64_t parent) {
    std::vector<std::string> out;
    for (const auto& n : server.Children(maker::kFreeCatalogue, parent)) out.push_back(n.name);
    return out;
  };
  maker::Node folder;
  folder.isFolder = true;
  folder.name = "Office";
  folder.sort = 2;
  const int64_t office = server.AddNode(folder);
  EXPECT_EQ(names(0), std::vector<std::string>{"Office"});

  maker::Node course;
  course.parent = office;
  course.name = "Excel Basics";
  course.added = "2026-03-01";
  course.sort = 1;
  other.AddNode(course);  // another connection
  folder.name = "Design";
  folder.sort = 1;
  const int64_t design = server.AddNode(folder);  // this one
  // "Design" (sort 1) comes before "Office" (sort 2): children are ordered by the sort field, not
  // by when they were added.
  EXPECT_EQ(names(0), (std::vector<std::string>{"Design", "Office"}));
  EXPECT_EQ(names(office), std::vector<std::string>{"Excel Basics"});
  // The count and the search both include the course added through the other connection, and the
  // search matches "EXCEL" without regard to case.
  EXPECT_EQ(server.CountCoursesAddedOn("2026-03-01"), 1);
  ASSERT_EQ(server.SearchCourses({"EXCEL"}, 10).size(), 1u);

  // Emptied and filled again by the other program, in one transaction.
  other.Begin();
  other.Clear();
  course.parent = 0;
  course.name = "Python";
  const int64_t python = other.AddNode(course);
  other.Commit();
  EXPECT_EQ(names(0), std::vector<std::string>{"Python"});
  EXPECT_FALSE(server.GetNode(design));
  ASSERT_TRUE(server.GetNode(python));
  EXPECT_EQ(server.GetNode(python)->name, "Python");
  EXPECT_TRUE(server.SearchCourses({"excel"}, 10).empty());
}

// Parse rules shown by the table: hours have no upper bound (100 h gives 360000000 ms), minutes
// must be below 60, and the fraction takes a comma or a dot with at most three digits. The
// fraction is read as a decimal, so "0:0:1,5" gives 1000 + 500 = 1500 ms. "01:02:03,004" gives
// 3600000 + 120000 + 3000 + 4 = 3723004 ms.
TEST(TimeText, ParseTable) {
  struct Case {
    const char* text;
    bool ok;
    int64_t ms;
  } cases[] = {
      {"00:00:01,000", true, 1000},  {"01:02:03,004", true, 3723004}, {"0:0:1,5", true, 1500},
      {"00:00:01.250", true, 1250},  {"100:00:00,000", true, 360000000},
      {"00:60:00,000", false, 0},    {"00:00:01", false, 0},          {"00:00:01,0000", false, 0},
      {"aa:00:01,000", false, 0},    {"", false, 0},                  {"00::01,000", false, 0},
  };
  for (const auto& c : cases) {
    int64_t ms = -1;
    EXPECT_EQ(maker::ParseTimeText(c.text, ms), c.ok) << c.text;
    // ms is compared only when parsing succeeds; on failure its value is not checked.
    if (c.ok) EXPECT_EQ(ms, c.ms) << c.text;
  }
}

class SeedData : public ::testing::Test {
 protected:
  void Write(const std::string& json) {
    // Each call replaces catalogue.json.
    std::ofstream(dir.path() + "/catalogue.json") << json;
  }
  std::string SeedError() {
    // Each call opens a new store object on the same file in the fixture's folder.
    maker::MakerStore store(dir.path() + "/m.db");
    try {
      maker::SeedFromFolder(store, dir.path(), "2026-03-01");
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  testview::TempDir dir;
};

// Each refusal names what is wrong. That can be the entry's name, the cue's number counted from 1,
// the missing password, the glossary pair lacking one of its texts, or the data file itself for
// JSON that does not parse.
TEST_F(SeedData, DataThatDoesNotHoldTogetherIsRefusedByName) {
  struct Case {
    std::string json, expected;
  } cases[] = {
      {R"({"catalogues":{"free":[{"name":"C","entries":[{"name":"Welcome.mp4"}]}]}})", "Welcome.mp4"},
      {R"({"catalogues":{"free":[{"name":"C","entries":[{"name":"1 A.mp4","cues":[["00:00:02,000","00:00:01,000","x"]]}]}]}})",
       "1 A.mp4: cue 1 has bad times"},
      {R"({"catalogues":{"free":[{"name":"C","entries":[{"name":"1 A.mp4","cues":[["0:1","00:00:01,000","x"]]}]}]}})",
       "bad times"},
      {R"({"members":[{"username":"x"}]})", "password"},
      {R"({"glossary":[{"english":"x"}]})", "both texts"},
      {R"({"catalogues":)", "catalogue.json"},
  };
  for (const auto& c : cases) {
    Write(c.json);
    EXPECT_NE(SeedError().find(c.expected), std::string::npos) << c.json << " -> " << SeedError();
  }
}

TEST_F(SeedData, TheSampleCatalogueSeedsCompletely) {
  maker::MakerStore store(dir.path() + "/m.db");
  auto s = maker::SeedFromFolder(store, TESS_SAMPLE_DIR, "2026-03-01");
  // Lower bounds on what the sample yields, not exact counts.
  EXPECT_GE(s.folders, 3);
  EXPECT_GE(s.courses, 5);
  EXPECT_GE(s.members, 1);
  // Every seeded course counts as added on the day passed to SeedFromFolder.
  EXPECT_EQ(store.CountCoursesAddedOn("2026-03-01"), s.courses);
  // Seeding again replaces, never doubles.
  auto again = maker::SeedFromFolder(store, TESS_SAMPLE_DIR, "2026-03-01");
  EXPECT_EQ(store.SearchCourses({}, 1000).size(), size_t(again.courses));
  // Every entry of every course has cues in time order; the courses of the
  // course site have their videos there.
  for (const auto& course : store.SearchCourses({}, 1000)) {
    auto entries = store.Entries(course.id);
    // Courses stored with the "{course-site}" prefix, which the server expands to its
    // --course-site address, have no entries and are skipped.
    if (course.url.rfind("{course-site}/learning/", 0) == 0) {
      EXPECT_TRUE(entries.empty()) << course.name;
      continue;
    }
    EXPECT_FALSE(entries.empty()) << course.name;
    for (const auto& e : entries) {
      auto cues = store.Cues(e.id);
      EXPECT_GE(cues.size(), 3u) << e.name;
      // Within each entry, every cue starts at or after the end of the one before it.
      for (size_t i = 1; i < cues.size(); ++i) EXPECT_GE(cues[i].startMs, cues[i - 1].endMs) << e.name;
    }
  }
}

}  // namespace
