// The course site from the main window, against the course-site service in
// the real browser: the sign-in through organisation, library card and PIN as
// a user makes it, a refused PIN and an unknown organisation, a course page
// read into the subtitle list (also as a preview), a video page read into cues
// and played; and the page readers on their own.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/frmMain.h"
#include "app/subtitles/subtitles.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"
#include "platform/web/engine.h"
#include "services/course/running_course_site.h"
#include "services/maker/maker_site.h"
#include "services/maker/maker_store.h"
#include "services/maker/seed.h"
#include "services/maker/sample_site.h"
#include "services/translator/translation.h"
#include "services/translator/translator_site.h"
#include "support/journey.h"
#include "program_units.h"

namespace {

using journey::ListRows;
using journey::WindowText;

// ANSI to UTF-8 by way of wide text, so window texts compare with UTF-8 literals.
std::string U(const AnsiString& a) { return rtl::WideToUtf8(rtl::AnsiToWide(a)); }
std::string U(const WideString& w) { return rtl::WideToUtf8(w); }
WideString W(const std::string& s) { return rtl::Utf8ToWide(s); }
// Checks the size first, so compare is never given a start past the string's beginning when s is
// the shorter one.
bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The engine of this program accepts the course site's certificate.
class CourseSiteEngine : public ::testing::Environment {
 public:
  // Runs once before every test: the course site's key hash comes from the first line of the file
  // named by TESS_COURSE_SPKI, and an empty line stops the run.
  void SetUp() override {
    std::ifstream in(TESS_COURSE_SPKI);
    std::string hash;
    std::getline(in, hash);
    ASSERT_FALSE(hash.empty()) << TESS_COURSE_SPKI;
    ::setenv("TESSIVO_COURSE_SITE_SPKI", hash.c_str(), 1);
    web::EngineOptions o;
    // The engine keeps its data in a folder under the system temp directory.
    o.dataFolder = (std::filesystem::temp_directory_path() / "tess-web-engines").string();
    web::Engine::Instance().Configure(o);
    TrustCourseSiteKey();
    web::Engine::Instance().EnsureStarted();
  }
  // The one shared engine is shut down after the last test.
  void TearDown() override { web::Engine::Instance().Shutdown(); }
};

::testing::Environment* const g_engine = ::testing::AddGlobalTestEnvironment(new CourseSiteEngine);

// The maker's server over the sample catalogue, its course-site courses
// pointing into the given course site, and the web translator.
struct Services {
  // Builds the maker's server and the translator for one test; the course site's base goes into
  // the site options, so the maker's course-site courses point into that site.
  explicit Services(const std::string& courseSite) {
    store = std::make_unique<maker::MakerStore>(dir.path() + "/maker.db");
    // Seeded from the sample folder with the fixed test day, which the site also reports as today.
    maker::SeedFromFolder(*store, TESS_SAMPLE_DIR, testview::kToday);
    site = std::make_unique<maker::MakerSite>(
        *store, maker::SiteOptions{"", [] { return std::string(testview::kToday); }, courseSite});
    maker.SetLog(&makerLog);
    site->Register(maker);
    // Port 0 lets the system pick a free port; Start returns it, and the base address is built
    // from it.
    makerBase = "http://127.0.0.1:" + std::to_string(maker.Start("127.0.0.1", 0));
    std::string error;
    // A dictionary that fails to load marks the test failed, with the error text, but construction
    // goes on.
    EXPECT_TRUE(dictionary.LoadFile(TESS_TRANSLATOR_DICTIONARY, error)) << error;
    translator.SetLog(nullptr);
    translator::RegisterTranslatorSite(translator, dictionary);
    translatorPage = "http://127.0.0.1:" + std::to_string(translator.Start("127.0.0.1", 0)) + "/";
  }
  // Members are destroyed in reverse order: maker goes before site and store, whose routes it
  // serves, and dir, holding maker.db, goes last.
  testview::TempDir dir;
  std::unique_ptr<maker::MakerStore> store;
  std::unique_ptr<maker::MakerSite> site;
  services::HttpService maker{"maker-test"};
  std::ostringstream makerLog;
  translator::Dictionary dictionary;
  services::HttpService translator{"translator-test"};
  std::string makerBase, translatorPage;
};

// A test calls Start itself, so one test can change the site data before anything runs.
class CourseSite : public ::testing::Test {
 protected:
  // Every test gets its own site: the browser's cookies of one test are no
  // session of the next one's site.
  void Start(course::SiteData data = course::LoadSiteData(TESS_COURSE_DATA_DIR)) {
    // The course site starts first, since Services needs its base address.
    course_ = std::make_unique<coursetest::RunningCourseSite>(std::move(data));
    services_ = std::make_unique<Services>(course_->base);
    ::setenv("TESSIVO_COURSE_SITE_URL", course_->base.c_str(), 1);
    units_ = std::make_unique<mainformtest::ProgramUnits>(services_->makerBase, services_->translatorPage,
                                                          config_.path());
    Application->CreateForm(Mainform);
    f_ = Mainform;
    f_->SetProgramFolder(rtl::IncludeTrailingPathDelimiter(W(config_.path())));
    f_->Show();
    // A short wait so the shown window gets its first messages before the test acts.
    user_.Wait(50);
  }
  // The form's globals live across tests, so the sign-in and preview flags and the step are reset
  // here, as well as the units and the address variable.
  void TearDown() override {
    units_.reset();
    ::unsetenv("TESSIVO_COURSE_SITE_URL");
    courseSiteSignedIn = signInRequested = false;
    signInStep = 0;
    coursePageExpected = previewMode = false;
  }
  // Runs the form's message loop until done() holds, 20 s by default.
  bool Until(const std::function<bool()>& done, DWORD ms = 20000) { return mainformtest::LoopUntil(f_, done, ms); }
  // Counts occurrences in the course site's request log; the search resumes one character on, so
  // overlaps count too: "aa" is found twice in "aaa".
  size_t Count(const std::string& what) const {
    const std::string log = course_->log.str();
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  }
  // A real mouse click at the centre of the control's window, made by user_.
  void ClickOn(TWinControl* c) { user_.Click(journey::Centre(c->Handle())); }
  // The sign-in group lies on a page the window does not show by itself.
  void ShowSignInGroup() {
    f_->coursepage->SetVisible(true);
    f_->coursepage->BringToFront();
    f_->coursepage->SetActivePageIndex(0);
    user_.Wait(50);
  }
  // The status memo's lines, in UTF-8, in order.
  std::vector<std::string> MemoLines() {
    std::vector<std::string> out;
    for (int i = 0; i < f_->loginStatusMemo->Lines()->Count(); ++i)
      out.push_back(U(f_->loginStatusMemo->Lines()->Strings(i)));
    return out;
  }
  // Matches a whole line only, not part of one.
  bool MemoHas(const std::string& line) {
    auto lines = MemoLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // Searches the catalogue by keyword and clicks the found course (the
  // course site's course names come translated: the item ends with the name).
  void OpenCourseFromSearch(const std::u16string& key, const std::string& name) {
    // The first catalogue has come before the user searches.
    ASSERT_TRUE(Until([&] { return f_->courseTreeview->Items()->Count() > 1 && !f_->messagepanel->Visible(); }));
    // The keyword is typed into the search box and the button clicked as a user would.
    ClickOn(f_->searchCourse_edit);
    user_.Type(key);
    ClickOn(f_->searchCourse_button);
    HWND tree = f_->courseTreeview->Handle();
    std::string item;
    // Polls for a level-1 item ending with the name, the last match winning, and also waits until
    // that item has a point on screen, so the click cannot miss it.
    ASSERT_TRUE(Until([&] {
      for (const auto& i : journey::TreeItems(tree))
        if (i.level == 1 && EndsWith(i.text, name)) item = i.text;
      return !item.empty() && journey::TreeItemPoint(tree, item).has_value();
    }, 30000)) << ::testing::PrintToString(journey::TreeLines(tree));
    // Clicks the point found, which the poll above has proved exists.
    user_.Click(*journey::TreeItemPoint(tree, item));
  }
  const course::SiteData& Data() { return course_->site.Data(); }

  testview::TempDir config_;
  std::unique_ptr<coursetest::RunningCourseSite> course_;
  std::unique_ptr<Services> services_;
  std::unique_ptr<mainformtest::ProgramUnits> units_;
  TMainform* f_ = nullptr;
  // Waits run the form's message loop; the lambda reads f_ when called, so it serves only once
  // Start has made the form.
  journey::User user_{[this](DWORD ms) { f_->Wait(ms); }};
};

// Seconds become "hh:mm:ss,mmm": 3725.25 is 1 h, 2 min, 5 s and 250 ms, so "01:02:05,250".
// Fractions are cut to milliseconds, not rounded (7.123456 gives 123, 7.0001 gives 000); hours can
// pass two digits, so 360000 gives "100:00:00,000"; surrounding blanks are allowed.
TEST_F(CourseSite, TimeTextsFromSeconds) {
  struct Case {
    const char16_t* seconds;
    const char* text;
  } cases[] = {
      {u"0", "00:00:00,000"},        {u"59.75", "00:00:59,750"},     {u"3600", "01:00:00,000"},
      {u"3725.25", "01:02:05,250"},  {u"12.5", "00:00:12,500"},      {u"7.123456", "00:00:07,123"},
      {u"7.0001", "00:00:07,000"},   {u"360000", "100:00:00,000"},   {u" 8.9 ", "00:00:08,900"},
  };
  for (const auto& c : cases) EXPECT_EQ(U(TMainform::transtime(c.seconds)), c.text) << U(WideString(c.seconds));
  // A comma as the decimal mark is no number to the converter and throws EConvertError.
  EXPECT_THROW(TMainform::transtime(u"1,5"), rtl::EConvertError);
}

TEST_F(CourseSite, ReadersEndOnDamagedMarkup) {
  Start();
  // The transcript reader: the cues it makes of a page, and the video address.
  const WideString page =
      u"<html><body><div data-video-duration=\"12\" data-src=\"https://h/v.mp4?a=1&amp;b=&quot;2&amp;c=3\"></div>"
      u"<span data-duration=\"0.6\">One.</span> <span data-duration=\"4.3\">Two.</span>"
      u"<span data-duration=\"8.75\">Three.</span></body></html>";
  // Each span's duration is the start of a cue; a cue ends where the next one starts, and the last
  // ends at "10:00:00,000".
  cueTable.clear();
  // "&amp;" in the address becomes "&", while "&quot;" is left as it stands.
  EXPECT_EQ(U(f_->filtercode_get_VideoandSrt(page)), "https://h/v.mp4?a=1&b=&quot;2&c=3");
  ASSERT_EQ(cueTable.size(), 3u);
  const char* times[][2] = {{"00:00:00,600", "00:00:04,300"}, {"00:00:04,300", "00:00:08,750"},
                            {"00:00:08,750", "10:00:00,000"}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(U(cueTable[i][app::cueStart]), times[i][0]) << i;
    EXPECT_EQ(U(cueTable[i][app::cueEnd]), times[i][1]) << i;
  }
  EXPECT_EQ(U(cueTable[2][app::cueEnglish]), "Three.");

  struct Case {
    const char* what;
    std::u16string markup;
    size_t cues;      // rows the cue table then holds (3: left as it was)
    const char* video;
  } cases[] = {
      {"no </html>", u"<p data-duration=\"1\">A.</span>data-src=\"x\"", 3, ""},
      {"no cues", u"data-video-duration=\"1\" data-src=\"x\"></html>", 3, "x"},
      {"a start without \">\"", u"data-video-duration=\"1\"><span data-duration=\"1.5</span></html>", 3, ""},
      {"a text without </span>", u"data-video-duration=\"1\"><span data-duration=\"1.5\">A. <span data-duration=\"2\">B.</html>", 1, ""},
      {"an address without its end", u"data-src=\"https://h/v.mp4</html>", 3, ""},
      // The cue start is found in any case (its value's end and the text's are not).
      {"upper-case attributes", u"<SPAN DATA-DURATION=\"1\">A.</span></html>", 1, ""},
  };
  // The good page is read first each time, so the table holds 3 rows; markup that ends the reading
  // leaves those 3, and markup that does get read replaces them, with 1 row in two of the cases.
  for (const auto& c : cases) {
    f_->filtercode_get_VideoandSrt(page);
    EXPECT_EQ(U(f_->filtercode_get_VideoandSrt(c.markup)), c.video) << c.what;
    EXPECT_EQ(cueTable.size(), c.cues) << c.what;
  }

  // The table-of-contents reader.
  struct Toc {
    const char* what;
    std::u16string markup;
    std::vector<std::vector<std::string>> rows;  // title, address
  } tocs[] = {
      {"two items",
       u"<li class=\"toc-video-item\"><a href=\" https://h/c/a \" data-ga-value=\"a\"> First </a>"
       u"<span class=\"video-duration\">1s</span></li><li class=\"toc-video-item locked\"><a href=\"https://h/c/b\" "
       u"data-ga-value=\"b\">Second</a><span class=\"video-duration\">2s</span></li>",
       {{"First", "https://h/c/a"}, {"Second", "https://h/c/b"}}},
      {"no items", u"<p>nothing</p>", {}},
      {"an item without its duration",
       u"<li class=\"toc-video-item\"><a href=\"https://h/c/a\" data-ga-value=\"a\">First</a></li>", {{"First", "https://h/c/a"}}},
      {"an item without href or title", u"<li class=\"toc-video-item\"><a>x</a><span class=\"video-duration\">1s</span>",
       {{"", ""}}},
      {"an address without its end", u"<li class=\"toc-video-item\"><a href=\"https://h", {{"", ""}}},
      {"upper-case item", u"<LI CLASS=\"TOC-Video-Item\"><a href=\"u\" data-ga-value=\"a\">A</a>", {{"A", "u"}}},
  };
  for (const auto& t : tocs) {
    // previewMode changes what the reader lists, so it is reset for each case.
    previewMode = false;
    f_->ReadCoursePage(t.markup);
    ASSERT_EQ(subtitleList.size(), t.rows.size()) << t.what;
    for (size_t i = 0; i < t.rows.size(); ++i) {
      EXPECT_EQ(U(subtitleList[i][0]), t.rows[i][0]) << t.what;
      EXPECT_EQ(U(subtitleList[i][1]), t.rows[i][1]) << t.what;
      EXPECT_EQ(U(subtitleList[i][3]), "lynda") << t.what;
      EXPECT_EQ(U(f_->srt_Listbox->Items()->Strings(int(i))), " [" + std::to_string(i + 1) + "]   " + t.rows[i][0]);
    }
    EXPECT_EQ(U(f_->videoGroupbox->Caption()), "视频列表 [" + std::to_string(t.rows.size()) + "个]") << t.what;
  }
  // A preview lists the first video only.
  previewMode = true;
  // In preview only the first item is read, with "[试看] " put before its title.
  f_->ReadCoursePage(tocs[0].markup);
  ASSERT_EQ(subtitleList.size(), 1u);
  EXPECT_EQ(U(subtitleList[0][0]), "[试看] First");
  EXPECT_EQ(U(f_->srt_Listbox->Items()->Strings(0)), " [1]   [试看] First");
}

TEST_F(CourseSite, SignInThenACourseAndAVideo) {
  Start();
  ShowSignInGroup();
  const course::Card& card = Data().cards[0];
  // The card number and PIN are typed into the fields with real input, not set through the
  // controls.
  ClickOn(f_->lyndaname);
  user_.Type(W(card.number));
  ClickOn(f_->lyndapassword);
  user_.Type(W(card.pin));
  EXPECT_EQ(U(f_->lyndaname->Text()), card.number);
  ClickOn(f_->Lyndalogin_button);
  // The attempt is over once the sign-in timer stops; 40 s covers several pages on a slow machine.
  ASSERT_TRUE(Until([&] { return !f_->lyndalogintimer->Enabled(); }, 40000))
      << ::testing::PrintToString(MemoLines()) << course_->log.str();
  EXPECT_TRUE(courseSiteSignedIn);
  EXPECT_FALSE(signInRequested);
  EXPECT_TRUE(MemoHas("----成功登录Linkedin")) << ::testing::PrintToString(MemoLines());
  EXPECT_TRUE(MemoHas("----登录Lindedin成功")) << ::testing::PrintToString(MemoLines());
  // After a sign-in that worked, both fields are emptied and the sign-in group and panel are
  // hidden.
  EXPECT_EQ(U(f_->lyndaname->Text()), "");
  EXPECT_EQ(U(f_->lyndapassword->Text()), "");
  EXPECT_FALSE(f_->lyndaloginGroupbox->Visible());
  EXPECT_FALSE(f_->lyndapanel->Visible());
  // The organisation went once, the card once.
  EXPECT_EQ(Count("\"POST /signin/organization\" 303"), 1u) << course_->log.str();
  EXPECT_EQ(Count("\"POST /signin/sip\" 303"), 1u) << course_->log.str();
  f_->coursepage->SetVisible(false);

  // A course of the course site, found by the search, lists its videos.
  OpenCourseFromSearch(u"learning git", "Learning Git");
  HWND list = f_->srt_Listbox->Handle();
  ASSERT_TRUE(Until([&] { return ListRows(list).size() == 2; }, 40000)) << ::testing::PrintToString(ListRows(list));
  const auto rows = ListRows(list);
  // The names come translated: " [i]   [<Chinese>]  <title>".
  EXPECT_EQ(rows[0].rfind(" [1]   [", 0), 0u) << rows[0];
  EXPECT_TRUE(EndsWith(rows[0], "]  What is Git?")) << rows[0];
  EXPECT_TRUE(EndsWith(rows[1], "]  Your first commit")) << rows[1];
  EXPECT_EQ(WindowText(f_->videoGroupbox->Handle()), "视频列表 [2个]");
  ASSERT_EQ(subtitleList.size(), 2u);
  // Column 1 holds the full address of each video's page on the course site.
  EXPECT_EQ(U(subtitleList[1][1]), course_->base + "/learning/learning-git/first-commit");
  user_.Wait(500);  // painted
  EXPECT_FALSE(f_->messagepanel->Visible());
  journey::Screenshot("coursesite_courselist.png");

  // The second video needs the sign-in: its page brings cues and the video.
  cueTable.clear();
  // A real click on the second row of the list.
  user_.Click(*journey::ListRowPoint(list, 1));
  ASSERT_TRUE(Until([&] { return cueTable.size() == 3 && !currentVideoPath.empty(); }))
      << course_->log.str();
  // Opening a video switches to page 1, and cues are chained: each end is the next start.
  EXPECT_EQ(f_->MainPageControl->ActivePageIndex(), 1);
  EXPECT_EQ(U(cueTable[0][app::cueStart]), "00:00:00,600");
  for (size_t i = 0; i + 1 < cueTable.size(); ++i) EXPECT_EQ(cueTable[i][app::cueEnd], cueTable[i + 1][app::cueStart]);
  EXPECT_EQ(U(cueTable[2][app::cueEnd]), "10:00:00,000");
  EXPECT_EQ(U(cueTable[1][app::cueEnglish]), "Then commit them with a short message.");
  const std::string video = U(currentVideoPath);
  // The player's address is the media file with an expiry query, with "&amp;" already turned into
  // "&".
  EXPECT_EQ(video.rfind(course_->base + "/media/git-first-commit.mp4?expires=", 0), 0u) << video;
  EXPECT_EQ(video.find("&amp;"), std::string::npos) << video;
  // The player fetches the video from the site and plays it.
  ASSERT_TRUE(Until([&] { return Count("GET /media/git-first-commit.mp4") > 0; })) << course_->log.str();
  // A 403 anywhere in the site's log would mean the site turned down the address.
  EXPECT_EQ(Count("\" 403 "), 0u) << "the player's address was refused";
  EXPECT_TRUE(graphLoaded);
  // The trackbar moving past 0 shows the video actually plays.
  EXPECT_TRUE(Until([&] { return f_->VideoTrackbar->Position() > 0; }, 8000));
  user_.Wait(500);
  journey::Screenshot("coursesite_player.png");
}

TEST_F(CourseSite, AWrongPinEndsTheAttemptWithTheFailureReport) {
  Start();
  ShowSignInGroup();
  // The fields are set directly: the test is about the answer to a wrong PIN, not about typing.
  f_->lyndaname->SetText(rtl::WideToAnsi(W(Data().cards[0].number)));
  f_->lyndapassword->SetText("0000");
  const DWORD start = rtl::GetTickCount();
  ClickOn(f_->Lyndalogin_button);
  ASSERT_TRUE(Until([&] { return !f_->lyndalogintimer->Enabled(); }, 40000)) << course_->log.str();
  // A refused PIN ends the attempt before the time bound runs out.
  EXPECT_LT(rtl::GetTickCount() - start, f_->signInLimitMs);
  EXPECT_FALSE(courseSiteSignedIn);
  EXPECT_EQ(U(f_->lyndalogininfolabel->Caption()), "登录失败，请检查!");
  EXPECT_TRUE(MemoHas("----登录Lindedin失败")) << ::testing::PrintToString(MemoLines());
  // The refused card is not sent again.
  user_.Wait(2500);
  // 200 here is the refusal page coming back; after 2.5 s there is still only that one card post.
  EXPECT_EQ(Count("\"POST /signin/sip\" 200"), 1u) << course_->log.str();
  // No session appears anywhere in the site's log.
  EXPECT_EQ(Count("skillway_session"), 0u);
}

TEST_F(CourseSite, AnUnknownOrganisationEndsAtTheTimeBound) {
  course::SiteData data = course::LoadSiteData(TESS_COURSE_DATA_DIR);
  // An organisation the card does not belong to, so the organisation step never leads on to the
  // card.
  data.organisationId = "otherlibrary.example.org";
  Start(std::move(data));
  ShowSignInGroup();
  // A bound long enough for the organisation step to be tried again even when
  // each page takes seconds on a busy machine.
  f_->signInLimitMs = 20000;
  f_->lyndaname->SetText(rtl::WideToAnsi(W(Data().cards[0].number)));
  f_->lyndapassword->SetText(rtl::WideToAnsi(W(Data().cards[0].pin)));
  const DWORD start = rtl::GetTickCount();
  ClickOn(f_->Lyndalogin_button);
  ASSERT_TRUE(Until([&] { return !f_->lyndalogintimer->Enabled(); }, 40000)) << course_->log.str();
  const DWORD took = rtl::GetTickCount() - start;
  // The attempt lasts the whole 20 s bound and ends within 6 s of it.
  EXPECT_GE(took, 20000u);
  EXPECT_LT(took, 26000u);
  EXPECT_FALSE(courseSiteSignedIn);
  EXPECT_FALSE(signInRequested);
  EXPECT_EQ(U(f_->lyndalogininfolabel->Caption()), "登录失败，请检查!");
  EXPECT_TRUE(MemoHas("----登录Lindedin失败"));
  // The organisation form was sent at least twice, each time answered with 200, and the card form
  // never.
  EXPECT_GE(Count("\"POST /signin/organization\" 200"), 2u) << course_->log.str();
  EXPECT_EQ(Count("/signin/sip"), 0u);
}

TEST_F(CourseSite, APreviewListsTheFirstVideoWithoutSignIn) {
  Start();
  OpenCourseFromSearch(u"learning git", "Learning Git");
  // Without a sign-in a course of the course site shows the switch group.
  ASSERT_TRUE(Until([&] { return f_->linkedin_switch_group->Visible(); }));
  ClickOn(f_->try_linkedin_button);
  HWND list = f_->srt_Listbox->Handle();
  ASSERT_TRUE(Until([&] { return ListRows(list).size() == 1; })) << course_->log.str();
  // The preview lists one row, its title starting "[试看] ", and hides the group.
  EXPECT_EQ(ListRows(list)[0], " [1]   [试看] What is Git?");
  EXPECT_EQ(WindowText(f_->videoGroupbox->Handle()), "视频列表 [1个]");
  EXPECT_FALSE(f_->linkedin_switch_group->Visible());
  EXPECT_FALSE(courseSiteSignedIn);

  // The first video is open to everyone.
  cueTable.clear();
  user_.Click(*journey::ListRowPoint(list, 0));
  // The first video's page gives 2 cues and the media address with no sign-in.
  ASSERT_TRUE(Until([&] { return cueTable.size() == 2 && !currentVideoPath.empty(); })) << course_->log.str();
  EXPECT_EQ(U(cueTable[1][app::cueEnd]), "10:00:00,000");
  EXPECT_EQ(U(currentVideoPath).rfind(course_->base + "/media/git-what.mp4?", 0), 0u);
}

TEST_F(CourseSite, OnlyACourseSitePageWithItsClassCountsAsSignedIn) {
  Start();
  // The sign-in browser shows no page of the course site here.
  f_->Lyndaweb->Navigate(u"about:blank");
  ASSERT_TRUE(Until([&] { return f_->Lyndaweb->ReadyState() == web::READYSTATE_COMPLETE; }));
  // An error page, a page of another class and even a "member" page all count as not signed in
  // while the browser shows no course site page.
  for (const char16_t* page : {u"<html><head><title>Error</title></head><body>502</body></html>",
                               u"<html class=\"no member\"><head><title>Learning</title></head></html>",
                               u"<html class=\"member\"><head><title>Learning</title></head></html>"}) {
    EXPECT_FALSE(f_->lyndalogin(page, u"1", u"2")) << U(WideString(page));
    EXPECT_FALSE(courseSiteSignedIn) << U(WideString(page));
  }
  EXPECT_FALSE(f_->lyndalogin(u"", u"1", u"2"));
  // Signed in already: the panel goes and the step timer stops.
  courseSiteSignedIn = true;
  f_->lyndatimer->SetEnabled(true);
  EXPECT_TRUE(f_->lyndalogin(u"<html></html>", u"1", u"2"));
  EXPECT_FALSE(f_->lyndatimer->Enabled());
  EXPECT_FALSE(f_->lyndapanel->Visible());
}

}  // namespace
