// The course site as an attacker tries it, on loopback: trickled TLS
// handshakes, PIN guessing, cross-site forms, long-lived sessions, a forged
// Host header, old TLS suites, many ranges of a large video, and running out
// of descriptors.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "running_course_site.h"
#include "services/common/program_runner.h"

namespace {

using coursetest::Client;
using coursetest::FieldValue;
using coursetest::FirstClassOf;
using coursetest::Reply;
using coursetest::RunningCourseSite;
using Clock = std::chrono::steady_clock;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// True when the server closes the socket within ms.
bool ClosedWithin(int fd, int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  char buf[4096];
  while (Clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) > 0 && recv(fd, buf, sizeof buf, MSG_DONTWAIT) == 0) return true;
  }
  return false;
}

// A real TLS client's first flight (its ClientHello), to be sent by hand.
std::string ClientHello() {
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  SSL* ssl = SSL_new(ctx);
  BIO* in = BIO_new(BIO_s_mem());
  BIO* out = BIO_new(BIO_s_mem());
  SSL_set_bio(ssl, in, out);
  SSL_set_tlsext_host_name(ssl, "localhost");
  SSL_connect(ssl);  // wants the server's answer; the hello is written
  char* data = nullptr;
  long n = BIO_get_mem_data(out, &data);
  std::string hello(data, size_t(n));
  SSL_free(ssl);
  SSL_CTX_free(ctx);
  return hello;
}

// A client that trickles its TLS handshake a byte every 100 ms, and one that
// connects and says nothing, are both cut off at the header deadline counted
// from the accept; meanwhile other clients are answered.
TEST(CourseSiteAttack, TrickledHandshakesAreCutOffAtTheDeadline) {
  RunningCourseSite site(course::LoadSiteData(TESS_COURSE_DATA_DIR), TESS_COURSE_MEDIA_DIR,
                         std::chrono::milliseconds(1000));
  const std::string hello = ClientHello();
  ASSERT_GT(hello.size(), 40u);
  const int trickler = Connect(site.port), silent = Connect(site.port);
  ASSERT_GE(trickler, 0);
  ASSERT_GE(silent, 0);
  const auto began = Clock::now();
  Client other(site.base);
  bool cut = false;
  for (size_t i = 0; i < hello.size() && !cut; ++i) {
    if (send(trickler, hello.data() + i, 1, MSG_NOSIGNAL) != 1) cut = true;
    if (ClosedWithin(trickler, 100)) cut = true;
    if (i % 5 == 0) EXPECT_EQ(other.Get("/signin?sso=off").status, 200) << other.lastError;
  }
  EXPECT_TRUE(cut) << "a handshake trickled over " << hello.size() / 10 << " s was still being read";
  EXPECT_LT(Clock::now() - began, std::chrono::milliseconds(2500));
  EXPECT_TRUE(ClosedWithin(silent, 500));
  close(trickler);
  close(silent);
  EXPECT_TRUE(Has(site.log.str(), "request header not complete within 1000 ms")) << site.log.str();
}

// A brute-force loop over the card's PINs, bounded in time and count, with
// the right PIN early in its order: it never wins a session, and the
// attempts after the first few are not even checked.
TEST(CourseSiteAttack, GuessingPinsIsSlowedDownPerCardAndAddress) {
  RunningCourseSite site;
  const course::SiteData& data = site.site.Data();
  const course::Card& card = data.cards[0];
  Client c(site.base);
  const std::string page = c.Get("/signin/sip?org=" + data.organisationId).body;
  const std::string form = "org=" + data.organisationId + "&form_token=" + FieldValue(page, "form_token") +
                           "&card=" + card.number + "&pin=";
  const int right = std::stoi(card.pin);
  int tried = 0, won = 0;
  const auto until = Clock::now() + std::chrono::seconds(3);
  for (int k = 0; k < 10000 && Clock::now() < until; ++k, ++tried) {
    char pin[8];
    snprintf(pin, sizeof pin, "%04d", (right + 10000 - 30 + k) % 10000);
    Reply r = c.Post("/signin/sip", form + pin);
    ASSERT_NE(r.status, 0) << c.lastError;
    if (r.status == 303) ++won;
  }
  EXPECT_GT(tried, 30) << "the loop did not reach the right PIN";
  EXPECT_EQ(won, 0) << "the PIN was found in " << tried << " tries";
}

class CourseSiteSessions : public ::testing::Test {
 protected:
  void SignIn(Client& c) {
    const course::SiteData& data = site.site.Data();
    ASSERT_EQ(c.Post("/signin/organization", "org=" + data.organisationId).status, 303);
    const std::string page = c.Get("/signin/sip?org=" + data.organisationId).body;
    Reply r = c.Post("/signin/sip", "org=" + data.organisationId + "&form_token=" + FieldValue(page, "form_token") +
                                        "&card=" + data.cards[0].number + "&pin=" + data.cards[0].pin);
    ASSERT_EQ(r.status, 303) << r.body;
  }
  bool Member(Client& c) { return FirstClassOf(c.Get("/learning").body) == "member"; }
  RunningCourseSite site;
};

TEST_F(CourseSiteSessions, SessionsEndAfterAnIdleSpellAndAfterTheirLifetime) {
  Client idle(site.base), busy(site.base);
  SignIn(idle);
  SignIn(busy);
  ASSERT_TRUE(Member(idle));
  // Requests keep a session alive; a quiet spell ends it.
  site.now += course::kSessionIdleSeconds - 60;
  EXPECT_TRUE(Member(busy));
  site.now += 120;
  EXPECT_FALSE(Member(idle));
  EXPECT_TRUE(Member(busy));
  // However busy, a session ends at its lifetime.
  while (site.now + course::kSessionIdleSeconds / 2 < 1800000000 + course::kSessionLifetimeSeconds - 60) {
    site.now += course::kSessionIdleSeconds / 2;
    ASSERT_TRUE(Member(busy)) << site.now - 1800000000;
  }
  site.now = 1800000000 + course::kSessionLifetimeSeconds - 60;
  EXPECT_TRUE(Member(busy));
  site.now += 120;
  EXPECT_FALSE(Member(busy));
}

TEST_F(CourseSiteSessions, FormsPostedFromElsewhereAreRefused) {
  const course::SiteData& data = site.site.Data();
  // The card form without its token (as another site would post it), or with
  // the token of another browser's form: no session, whatever the PIN.
  Client victim(site.base), attacker(site.base);
  const std::string theirs = FieldValue(attacker.Get("/signin/sip?org=" + data.organisationId).body, "form_token");
  victim.Get("/signin/sip?org=" + data.organisationId);
  for (const std::string& token : {std::string(), theirs}) {
    Reply r = victim.Post("/signin/sip", "org=" + data.organisationId + "&form_token=" + token +
                                             "&card=" + data.cards[0].number + "&pin=" + data.cards[0].pin);
    EXPECT_EQ(r.status, 403) << token;
    EXPECT_FALSE(Has(r.Header("set-cookie"), course::kSessionCookie)) << token;
  }
  EXPECT_FALSE(Member(victim));

  // Signing out: a link (GET) does nothing, a post without the page's token
  // does nothing, the page's own form does.
  Client member(site.base);
  SignIn(member);
  EXPECT_EQ(member.Get("/signout").status, 405);
  EXPECT_EQ(member.Post("/signout", "token=").status, 403);
  EXPECT_TRUE(Member(member));
  const std::string token = FieldValue(member.Get("/learning").body, "token");
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(member.Post("/signout", "token=" + token).status, 303);
  EXPECT_FALSE(Member(member));
}

// Addresses in the pages are the site's own whatever Host a request names.
TEST_F(CourseSiteSessions, AddressesIgnoreTheHostHeader) {
  Client c(site.base);
  c.AddHeader("Host: attacker.example:443");
  SignIn(c);
  const course::Course& course = site.site.Data().courses[0];
  const std::string list = c.Get("/learning").body;
  const std::string video = c.Get("/learning/" + course.slug + "/" + course.videos[0].slug).body;
  EXPECT_FALSE(Has(list + video, "attacker.example"));
  EXPECT_TRUE(Has(list, "href=\"" + site.base + "/learning/" + course.slug + "\""));
  EXPECT_TRUE(Has(video, "data-src=\"" + site.base + "/media/"));
}

// TLS 1.2 with a CBC suite is refused; with an AEAD suite, and TLS 1.3, it is
// served.
TEST_F(CourseSiteSessions, OnlyAeadSuitesAreOffered) {
  struct Case {
    const char* suite;
    long version;
    bool served;
  } cases[] = {
      {"ECDHE-ECDSA-AES128-SHA", CURL_SSLVERSION_TLSv1_2 | CURL_SSLVERSION_MAX_TLSv1_2, false},
      {"ECDHE-ECDSA-AES256-SHA384", CURL_SSLVERSION_TLSv1_2 | CURL_SSLVERSION_MAX_TLSv1_2, false},
      {"ECDHE-ECDSA-AES128-GCM-SHA256", CURL_SSLVERSION_TLSv1_2 | CURL_SSLVERSION_MAX_TLSv1_2, true},
      {"ECDHE-ECDSA-CHACHA20-POLY1305", CURL_SSLVERSION_TLSv1_2 | CURL_SSLVERSION_MAX_TLSv1_2, true},
      {nullptr, CURL_SSLVERSION_TLSv1_3, true},
  };
  for (const auto& k : cases) {
    Client c(site.base);
    c.Set(CURLOPT_SSLVERSION, k.version);
    if (k.suite) c.Set(CURLOPT_SSL_CIPHER_LIST, k.suite);
    EXPECT_EQ(c.Get("/signin?sso=off").status == 200, k.served) << (k.suite ? k.suite : "TLS 1.3") << c.lastError;
  }
}

long PeakMemoryKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Byte ranges of a large video, many at once, cost a small buffer each: the
// file is read from the disk as it is sent.
TEST(CourseSiteAttack, RangesOfALargeVideoAreReadFromTheDisk) {
  char tmpl[] = "/tmp/tess-course-media-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string folder = tmpl;
  course::SiteData data = course::LoadSiteData(TESS_COURSE_DATA_DIR);
  const course::Video& v = data.courses[0].videos[0];
  const uint64_t size = 96ull << 20;
  std::filesystem::resize_file(
      (std::ofstream(folder + "/" + v.file), std::filesystem::path(folder + "/" + v.file)), size);
  {
    RunningCourseSite site(data, folder);
    const std::string address = site.base + site.site.SignedMediaPath(v.file, site.now + 60);
    const long before = PeakMemoryKb();
    std::vector<std::future<Reply>> replies;
    for (int i = 0; i < 4; ++i)
      replies.push_back(std::async(std::launch::async, [&, i] {
        Client c(site.base);
        return c.Get(address, std::to_string(i * 1000) + "-" + std::to_string(i * 1000));
      }));
    for (auto& f : replies) {
      Reply r = f.get();
      EXPECT_EQ(r.status, 206);
      EXPECT_EQ(r.body, std::string(1, '\0'));
    }
    Client tail(site.base);
    Reply last = tail.Get(address, "-5");
    EXPECT_EQ(last.Header("content-range"), "bytes " + std::to_string(size - 5) + "-" + std::to_string(size - 1) + "/" +
                                                std::to_string(size));
    EXPECT_LT(PeakMemoryKb() - before, 32 * 1024) << "kB more at the peak";
  }
  std::filesystem::remove_all(folder);
}

// With its descriptors nearly used up, the program stops accepting instead
// of spinning on the failing accept, and serves again once they are free.
TEST(CourseSiteAttack, RunningOutOfDescriptorsDoesNotSpin) {
  testview::Program site({"/usr/bin/prlimit", "--nofile=48:48", COURSE_SITE_BIN, "--port", "0"});
  const std::string line = site.FirstLine();
  const int port = std::atoi(line.c_str() + line.rfind(':') + 1);
  ASSERT_GT(port, 0) << line << site.ErrorText(1000);
  std::vector<int> held;
  for (int i = 0; i < 80; ++i) held.push_back(Connect(port));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The CPU time the program takes over two seconds of full descriptors.
  auto cpuTicks = [&] {
    std::ifstream in("/proc/" + std::to_string(site.Pid()) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string f;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i)
      if (i == 14 || i == 15) ticks += std::atol(f.c_str());
    return ticks;
  };
  const long before = cpuTicks();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long used = cpuTicks() - before;
  EXPECT_LT(used, sysconf(_SC_CLK_TCK) / 2) << "ticks of CPU in 2 s";
  for (int fd : held)
    if (fd >= 0) close(fd);
  Client c("https://localhost:" + std::to_string(port));
  Reply r;
  for (int i = 0; i < 20 && r.status != 200; ++i) {
    r = c.Get("/signin?sso=off");
    if (r.status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(r.status, 200) << c.lastError;
}

}  // namespace
