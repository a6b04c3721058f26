// The course site: its data, the sign-in through organisation and library
// card, the course and video pages, and the signed videos with byte ranges,
// all over HTTPS with the build's certificate.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "running_course_site.h"
#include "services/common/program_runner.h"
#include "services/maker/client_view.h"
#include "support/files.h"

namespace {

using coursetest::Client;
using coursetest::FirstClassOf;
using coursetest::Reply;
using coursetest::RunningCourseSite;
using coursetest::FieldValue;
using coursetest::TitleOf;

using support::FileBytes;

// The decoded address of the page's player ("" when it has none).
std::string VideoAddress(const std::string& html) {
  std::smatch m;
  if (!std::regex_search(html, m, std::regex("data-src=\"([^\"]*)\""))) return std::string();
  // Only the first data-src attribute in the page counts. The page writes each "&" of the player
  // address as "&amp;", so this turns them back before the address is fetched. For example,
  // "?expires=5&amp;sig=ab" becomes "?expires=5&sig=ab".
  return std::regex_replace(m[1].str(), std::regex("&amp;"), "&");
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The later tests index cards[0], cards[1], courses[0] and videos[1] directly, so this test checks
// that at least two courses and two cards exist. It also checks that every video has a transcript
// and a non-empty media file on disk.
TEST(CourseSiteData, TheShippedDataHoldsTogether) {
  course::SiteData d = course::LoadSiteData(TESS_COURSE_DATA_DIR);
  EXPECT_FALSE(d.organisationId.empty());
  ASSERT_GE(d.courses.size(), 2u);
  ASSERT_GE(d.cards.size(), 2u);
  EXPECT_TRUE(d.FindCard(d.cards[1].number, d.cards[1].pin));
  // This passes only while the first two cards have different PINs, so a card must be refused with
  // another card's PIN.
  EXPECT_FALSE(d.FindCard(d.cards[1].number, d.cards[0].pin));
  for (const auto& c : d.courses)
    for (const auto& v : c.videos) {
      EXPECT_FALSE(v.transcript.empty()) << v.file;
      EXPECT_FALSE(FileBytes(std::string(TESS_COURSE_MEDIA_DIR) + "/" + v.file).empty()) << "no video " << v.file;
    }
}

TEST(CourseSiteData, DamagedDataIsRefusedWithTheItemNamed) {
  // The helpers site, video and course build the JSON from pieces, so that each case changes a
  // single item in data that is otherwise well formed.
  auto site = [](const std::string& courses) {
    return R"({"site_name":"S","organisation":{"id":"o.example","name":"O"},)"
           R"("cards":[{"number":"1","pin":"2","holder":"H"}],"courses":[)" + courses + "]}";
  };
  auto video = [](const std::string& slug, const std::string& file, const std::string& transcript) {
    return R"({"slug":")" + slug + R"(","title":"T","file":")" + file + R"(","seconds":10,"transcript":[)" +
           transcript + "]}";
  };
  auto course = [](const std::string& slug, const std::string& videos) {
    return R"({"slug":")" + slug + R"(","title":"C","description":"D","videos":[)" + videos + "]}";
  };
  // ParseSiteData must refuse each document with a runtime_error whose text contains the given
  // message. The cases cover a repeated video slug within a course and a repeated course slug
  // (both "used twice"), a path in the file name, and a start containing a comma. They also cover
  // starts that fall (3 then 2), a start of 12 in a 10-second video, and a cue without text.
  struct Case {
    std::string json, message;
  } cases[] = {
      {"{", "site.json"},
      {R"({"site_name":"S","organisation":{"id":"o"},"cards":[]})", "organisation"},
      {R"({"site_name":"S","organisation":{"id":"o","name":"O"},"cards":[]})", "no library cards"},
      {site(course("Bad Slug", video("v", "a.mp4", ""))), "Bad Slug"},
      {site(course("c", video("v", "a.mp4", "") + "," + video("v", "b.mp4", ""))), "used twice"},
      {site(course("c", video("v", "a.mp4", "")) + "," + course("c", video("w", "b.mp4", ""))), "used twice"},
      {site(course("c", video("v", "../a.mp4", ""))), "plain name"},
      {site(course("c", video("v", "a.mp4", R"(["1,5","x"])"))), "1,5"},
      {site(course("c", video("v", "a.mp4", R"(["3","x"],["2","y"])"))), "\"2\""},
      {site(course("c", video("v", "a.mp4", R"(["12","x"])"))), "\"12\""},
      {site(course("c", video("v", "a.mp4", R"(["1"])"))), "[start, text]"},
      {site(course("c", "")), "no videos"},
  };
  // A case passes only when parsing throws. If parsing returns normally, the test reports the
  // accepted text.
  for (const auto& c : cases) {
    try {
      course::ParseSiteData(c.json);
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const std::runtime_error& e) {
      EXPECT_TRUE(Has(e.what(), c.message)) << e.what() << " / " << c.json;
    }
  }
  // The control case has starts "0" and "7.0001", which rise and stay below the video's 10
  // seconds. It must parse without error, so a start with a fraction is accepted.
  EXPECT_NO_THROW(course::ParseSiteData(site(course("c", video("v", "a.mp4", R"(["0","x"],["7.0001","y"])")))));
}

// For each header and body size, ResolveByteRange must return a status. 200 means the whole body:
// no header, or one that is ignored (reversed, several ranges, another unit, not a number). 206
// comes with inclusive first and last bytes. 416 means nothing can be served. On 100 bytes,
// "bytes=-10" gives 90-99, "bytes=90-500" clips to 99, and "bytes=-500" starts at 0.
TEST(CourseSiteRanges, OneRangeIsResolvedAgainstTheBodySize) {
  struct Case {
    const char* header;
    uint64_t size;
    int status;
    uint64_t first, last;
  } cases[] = {
      {"", 100, 200, 0, 0},
      {"bytes=0-", 100, 206, 0, 99},
      {"bytes=10-19", 100, 206, 10, 19},
      {"bytes=90-500", 100, 206, 90, 99},
      {"bytes=-10", 100, 206, 90, 99},
      {"bytes=-500", 100, 206, 0, 99},
      {"bytes=100-", 100, 416, 0, 0},
      {"bytes=-0", 100, 416, 0, 0},
      {"bytes=0-", 0, 416, 0, 0},
      {"bytes=5-2", 100, 200, 0, 0},
      {"bytes=0-1,5-6", 100, 200, 0, 0},
      {"items=0-1", 100, 200, 0, 0},
      {"bytes=x-", 100, 200, 0, 0},
  };
  for (const auto& c : cases) {
    uint64_t first = 0, last = 0;
    EXPECT_EQ(course::ResolveByteRange(c.header, c.size, first, last), c.status) << c.header;
    // First and last are compared only for 206, so their values after the other statuses go
    // unchecked.
    if (c.status == 206) {
      EXPECT_EQ(first, c.first) << c.header;
      EXPECT_EQ(last, c.last) << c.header;
    }
  }
}

// One site is started for the whole suite and shared by its tests. Each test therefore creates its
// own Clients to get separate cookie jars.
class CourseSiteServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { site_ = new RunningCourseSite(); }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }
  const course::SiteData& Data() { return site_->site.Data(); }
  // A client through the whole sign-in with the first card.
  void SignIn(Client& c) {
    // A 303 here means the organisation was accepted and the client may go on to the card step.
    ASSERT_EQ(c.Post("/signin/organization", "org=" + Data().organisationId).status, 303);
    Reply r = c.Post("/signin/sip", CardForm(c, Data().cards[0].number, Data().cards[0].pin));
    ASSERT_EQ(r.status, 303) << r.body;
  }
  // The card form as the site's own page posts it: its token, the card, the PIN.
  std::string CardForm(Client& c, const std::string& card, const std::string& pin) {
    // The card page is fetched again for every form, so each post carries the form_token from the
    // latest card page this client received.
    const std::string page = c.Get("/signin/sip?org=" + Data().organisationId).body;
    return "org=" + Data().organisationId + "&form_token=" + FieldValue(page, "form_token") + "&card=" + card +
           "&pin=" + pin;
  }
  // Signs out through the page's own sign-out form.
  Reply SignOut(Client& c) {
    // The sign-out token is read from this client's own /learning page, so signing out depends on
    // that page carrying a "token" field.
    return c.Post("/signout", "token=" + FieldValue(c.Get("/learning").body, "token"));
  }
  static RunningCourseSite* site_;
};

RunningCourseSite* CourseSiteServer::site_ = nullptr;

TEST_F(CourseSiteServer, SignInGoesThroughOrganisationAndLibraryCard) {
  Client c(site_->base);
  // Every sign-in start in these tests passes "sso=off". The first page shows the Sign In title
  // and a "no member" first class, and it has no organisation input yet.
  Reply start = c.Get("/signin?sso=off");
  ASSERT_EQ(start.status, 200) << c.lastError;
  EXPECT_EQ(TitleOf(start.body), "Sign In");
  EXPECT_EQ(FirstClassOf(start.body), "no member");
  EXPECT_FALSE(Has(start.body, "id=\"org-input\""));

  Reply org = c.Get("/signin/organization");
  EXPECT_EQ(TitleOf(org.body), "Sign In");
  EXPECT_TRUE(Has(org.body, "id=\"org-input\"") && Has(org.body, "id=\"org-submit\""));

  // An organisation the site does not know gets the same step again.
  Reply wrong = c.Post("/signin/organization", "org=elsewhere.example.org");
  // An unknown organisation gets 200 with the same form and a message, not a redirect.
  EXPECT_EQ(wrong.status, 200);
  EXPECT_EQ(TitleOf(wrong.body), "Sign In");
  EXPECT_TRUE(Has(wrong.body, "id=\"org-input\"") && Has(wrong.body, "could not find"));

  Reply right = c.Post("/signin/organization", "org=" + Data().organisationId);
  ASSERT_EQ(right.status, 303);
  // The card step's address is taken from the redirect's Location header rather than built here.
  const std::string sip = right.Header("location");
  Reply card = c.Get(sip);
  EXPECT_EQ(TitleOf(card.body), "SIP Login");
  EXPECT_EQ(FirstClassOf(card.body), "no member");
  EXPECT_TRUE(Has(card.body, "id=\"card-number\"") && Has(card.body, "id=\"card-pin\""));
  // The card step of an unknown organisation leads back to the organisation step.
  EXPECT_EQ(c.Get("/signin/sip?org=elsewhere.example.org").Header("location"), "/signin/organization");

  // A wrong PIN, a card of nobody: the card page again, no session.
  for (const auto& [card, pin] : std::vector<std::pair<std::string, std::string>>{
           {Data().cards[0].number, "0000"}, {"999", "4321"}, {Data().cards[0].number, Data().cards[1].pin}}) {
    // The label names the failing pair in the messages. The pairs are a wrong PIN, an unknown
    // card, and the first card with the second card's PIN.
    const std::string form = card + "/" + pin;
    Reply bad = c.Post("/signin/sip", CardForm(c, card, pin));
    EXPECT_EQ(bad.status, 200) << form;
    EXPECT_EQ(TitleOf(bad.body), "SIP Login") << form;
    EXPECT_EQ(FirstClassOf(bad.body), "no member") << form;
    EXPECT_TRUE(Has(bad.body, "not valid")) << form;
  }
  // After the three refusals, the jar must hold no session cookie and /learning must still treat
  // the client as a guest.
  EXPECT_FALSE(Has(c.Cookies(), course::kSessionCookie));
  EXPECT_EQ(FirstClassOf(c.Get("/learning").body), "no member");

  Reply ok = c.Post("/signin/sip", CardForm(c, Data().cards[1].number, Data().cards[1].pin));
  ASSERT_EQ(ok.status, 303);
  EXPECT_EQ(ok.Header("location"), "/learning");
  // The session cookie must be marked both Secure and HttpOnly.
  EXPECT_TRUE(Has(ok.Header("set-cookie"), "Secure") && Has(ok.Header("set-cookie"), "HttpOnly"));
  Reply home = c.Get("/learning");
  EXPECT_EQ(FirstClassOf(home.body), "member");
  EXPECT_TRUE(Has(home.body, Data().cards[1].holder));
  // The course links are absolute, built from the site's base address.
  for (const auto& course : Data().courses)
    EXPECT_TRUE(Has(home.body, "href=\"" + site_->base + "/learning/" + course.slug + "\"")) << course.slug;
  // Signed in, the sign-in start goes straight to the courses.
  EXPECT_EQ(c.Get("/signin?sso=off").Header("location"), "/learning");

  // A second browser is not signed in by the first one's sign-in.
  Client other(site_->base);
  // Each Client has its own curl handle and cookie jar, so a session must not carry over to
  // another jar.
  EXPECT_EQ(FirstClassOf(other.Get("/learning").body), "no member");

  EXPECT_EQ(SignOut(c).status, 303);
  EXPECT_EQ(FirstClassOf(c.Get("/learning").body), "no member");
}

TEST_F(CourseSiteServer, CoursePagesListTheirVideosAndVideoPagesCarryPlayerAndTranscript) {
  const course::Course& course = Data().courses[0];
  Client guest(site_->base);
  Reply page = guest.Get("/learning/" + course.slug);
  ASSERT_EQ(page.status, 200) << guest.lastError;
  // Every video is an item with its address, title and duration.
  std::regex item("<li class=\"toc-video-item( locked)?\"><a href=\"([^\"]*)\" data-ga-value=\"[^\"]*\">([^<]*)</a>"
                  "<span class=\"video-duration\">");
  // Capture 1 is the " locked" marker, capture 2 the link and capture 3 the title. Matches come in
  // page order and are paired by index with the course's videos.
  auto items = std::sregex_iterator(page.body.begin(), page.body.end(), item);
  std::vector<std::smatch> found(items, std::sregex_iterator());
  ASSERT_EQ(found.size(), course.videos.size());
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i][2].str(), site_->base + "/learning/" + course.slug + "/" + course.videos[i].slug);
    EXPECT_EQ(found[i][3].str(), course.videos[i].title);
    EXPECT_EQ(found[i][1].matched, i > 0) << "only the first video is open without a sign-in";
  }

  // The first video is open to everyone; the others only after a sign-in.
  Reply first = guest.Get(found[0][2].str());
  // The first video's page must carry a player address even for a guest.
  EXPECT_FALSE(VideoAddress(first.body).empty());
  Reply locked = guest.Get(found[1][2].str());
  EXPECT_EQ(locked.status, 200);
  EXPECT_EQ(FirstClassOf(locked.body), "no member");
  EXPECT_EQ(VideoAddress(locked.body), "");
  // A locked page shows neither a player address nor any transcript cue.
  EXPECT_FALSE(Has(locked.body, "data-duration=\""));

  Client member(site_->base);
  SignIn(member);
  Reply second = member.Get(found[1][2].str());
  EXPECT_EQ(FirstClassOf(second.body), "member");
  const course::Video& v = course.videos[1];
  // The transcript follows the player: one line per cue, start first.
  const size_t area = second.body.find("data-video-duration=\"" + std::to_string(v.seconds) + "\"");
  ASSERT_NE(area, std::string::npos);
  size_t at = area;
  for (const auto& line : v.transcript) {
    at = second.body.find("data-duration=\"" + line.start + "\">" + line.text + "</span>", at);
    EXPECT_NE(at, std::string::npos) << line.text;
  }
  // The player's address is written with "&amp;" in the page.
  EXPECT_TRUE(Has(second.body, "&amp;sig="));
  // rfind with position 0 is a prefix test. The address must start with base + "/media/" + file +
  // "?expires=".
  EXPECT_TRUE(VideoAddress(second.body).rfind(site_->base + "/media/" + v.file + "?expires=", 0) == 0);

  EXPECT_EQ(guest.Get("/learning/no-such-course").status, 404);
}

TEST_F(CourseSiteServer, VideosNeedTheirSignedAddressAndServeByteRanges) {
  const course::Video& v = Data().courses[0].videos[0];
  const std::string bytes = FileBytes(std::string(TESS_COURSE_MEDIA_DIR) + "/" + v.file);
  // The file must be over 1000 bytes, so the 100-199 range and the 16-byte tail lie inside it.
  ASSERT_GT(bytes.size(), 1000u);
  Client c(site_->base);
  // The first video is open to guests, so this client gets a signed address without signing in.
  const std::string address = VideoAddress(c.Get("/learning/" + Data().courses[0].slug + "/" + v.slug).body);

  Reply whole = c.Get(address);
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.Header("content-type"), "video/mp4");
  EXPECT_EQ(whole.Header("accept-ranges"), "bytes");
  // The whole body is compared byte for byte with the file on disk.
  EXPECT_TRUE(whole.body == bytes);

  // Ranges are passed in curl's form without "bytes=". "100-199" must return exactly the 100 bytes
  // at offset 100.
  Reply part = c.Get(address, "100-199");
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.Header("content-range"), "bytes 100-199/" + std::to_string(bytes.size()));
  EXPECT_TRUE(part.body == bytes.substr(100, 100));
  Reply tail = c.Get(address, "-16");
  EXPECT_EQ(tail.status, 206);
  EXPECT_TRUE(tail.body == bytes.substr(bytes.size() - 16));
  Reply beyond = c.Get(address, std::to_string(bytes.size()) + "-");
  EXPECT_EQ(beyond.status, 416);
  EXPECT_EQ(beyond.Header("content-range"), "bytes */" + std::to_string(bytes.size()));

  // A changed signature, another file's signature, no signature, an old address.
  const std::string path = "/media/" + v.file;
  const std::string other = Data().courses[0].videos[1].file;
  // The site reads its clock from site_->now. Addresses signed for now + 60 are therefore still
  // valid, and one signed for now - 1 has already expired.
  const int64_t later = site_->now + 60;
  std::string forged = site_->site.SignedMediaPath(v.file, later);
  // The last character is set to '1' if it was '0' and to '0' otherwise, so it always changes.
  forged.back() = forged.back() == '0' ? '1' : '0';
  std::string swapped = site_->site.SignedMediaPath(other, later);
  // This keeps the other file's query and signature but puts this file's path in front, so a
  // signature must be bound to its file.
  swapped.replace(0, swapped.find('?'), path);
  for (const std::string& bad : {forged, swapped, path, path + "?expires=" + std::to_string(later),
                                 site_->site.SignedMediaPath(v.file, site_->now - 1)})
    EXPECT_EQ(c.Get(bad).status, 403) << bad;
  // In the control case, a fresh signature for the same file and time is accepted. The 403s above
  // are therefore caused by the changes alone.
  EXPECT_EQ(c.Get(site_->site.SignedMediaPath(v.file, later)).status, 200);
}

TEST(CourseSiteProgram, ServesHttpsFromTheCommandLineAndRefusesBadSettings) {
  testview::Program site({COURSE_SITE_BIN, "--port", "0"});
  std::string line = site.FirstLine();
  // The first output line must start with the listening address, and the port is the number after
  // its last ':'. Any other line gives 0, and the assertion then prints the line and the error
  // text.
  int port = line.rfind("course-site listening on https://", 0) == 0 ? std::atoi(line.c_str() + line.rfind(':') + 1) : 0;
  ASSERT_GT(port, 0) << line << site.ErrorText();
  Client c("https://localhost:" + std::to_string(port));
  Reply r = c.Get("/signin?sso=off");
  EXPECT_EQ(TitleOf(r.body), "Sign In") << c.lastError;
  EXPECT_EQ(site.Stop(), 0);
  // A clean stop returns 0, and the error output logs each request line with its status.
  EXPECT_TRUE(Has(site.ErrorText(), "\"GET /signin?sso=off\" 200"));

  // Each case gives an argument list, the exit code it must produce and text its error output must
  // contain. A port that is not a number exits with 2. Missing data, a missing key and a
  // certificate that does not fit the key exit with 1.
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    int exitCode;
    const char* message;
  } cases[] = {
      {"bad port", {COURSE_SITE_BIN, "--port", "https"}, 2, "bad port"},
      {"no data", {COURSE_SITE_BIN, "--port", "0", "--data", "/nonexistent"}, 1, "site.json"},
      {"no key", {COURSE_SITE_BIN, "--port", "0", "--key", "/nonexistent.key"}, 1, "/nonexistent.key"},
      {"key of another certificate", {COURSE_SITE_BIN, "--port", "0", "--cert", TESS_OTHER_CERT}, 1, "cannot use the key"},
  };
  for (const auto& c : cases) {
    testview::Program p(c.argv);
    std::string err = p.ErrorText();
    EXPECT_EQ(p.Stop(false), c.exitCode) << c.what;
    EXPECT_TRUE(Has(err, c.message)) << c.what << ": " << err;
  }
}

}  // namespace
