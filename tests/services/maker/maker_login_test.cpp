#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <climits>
#include <memory>
#include <random>
#include <string>

#include "scramble/scramble.h"
#include "client_view.h"
#include "platform/rtl/codepage.h"
#include "sample_site.h"
#include "services/maker/maker_store.h"
#include "services/maker/member_login.h"

namespace {

using testview::RunningSite;

// Percent-encodes the bytes of a text in GBK, as the program's login page
// posts its form.
std::string GbkField(const std::string& utf8) {
  std::string bytes = rtl::WideToAnsi(rtl::Utf8ToWide(utf8), 936);
  std::string out;
  static const char hex[] = "0123456789ABCDEF";
  for (unsigned char c : bytes) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string PostLogin(RunningSite& s, const std::string& user, const std::string& password, const std::string& code) {
  std::string body = "username=" + GbkField(user) + "&userpassword=" + GbkField(password) + "&rancode=" +
                     GbkField(code) + "&softwarev=brim&Submit=" + GbkField("提交");
  auto r = s.client->Post("/linkedlogin/ckunlogin.asp", body, "application/x-www-form-urlencoded");
  if (!r) return "<no answer>";
  return testview::BodyOf(r->body);
}

// A substitution code drawn as the program draws it.
std::string DrawCode(std::mt19937& rng) {
  std::string sources[4] = {"0123456789", "abcdef", "ABCDE", "*^@!~"};
  std::string code;
  for (int row = 0; row < 4; ++row) {
    char picked[4];
    for (int col = 0; col < 4; ++col) {
      std::string& src = sources[col];
      size_t n = src.size() > 1 ? src.size() - 1 : 1;
      picked[col] = src[std::uniform_int_distribution<size_t>(0, n - 1)(rng)];
      code += picked[col];
    }
    for (int col = 0; col < 4; ++col) sources[col].erase(sources[col].find(picked[col]), 1);
  }
  return code;
}

// What the program does with the answer: the reply between the markers, the
// member data before "/", replace-back, Dec.
bool ReadMemberData(const std::string& page, const std::string& code, std::string& data) {
  auto b = page.find("$$$");
  if (b == std::string::npos) return false;
  auto e = page.find("***", b + 3);
  if (e == std::string::npos) return false;
  std::string reply = page.substr(b + 3, e - b - 3);
  if (reply.rfind("登陆失败", 0) == 0) return false;
  std::string member = reply.substr(0, reply.find('/'));
  std::string plain;
  if (!scramble::TryDec(testview::ReplaceBack(member, code), plain)) return false;
  data = rtl::WideToUtf8(rtl::AnsiToWide(plain, 936));
  return true;
}

class Login : public testview::SampleSiteSuite {};

TEST_F(Login, Table) {
  const std::string good = "3aB*7cD^1eA@5bC!";
  struct Case {
    const char* what;
    std::string user, password, code;
    bool accepted;
  } cases[] = {
      {"member", "learner", "Tessivo-2026", good, true},
      {"member with a Chinese name posted in GBK", "学员", "xueyuan-2026", good, true},
      {"unknown user", "nobody", "Tessivo-2026", good, false},
      {"wrong password", "learner", "tessivo-2026", good, false},
      {"empty password", "learner", "", good, false},
      {"membership ended", "lapsed", "lapsed-2020", good, false},
      {"code too short", "learner", "Tessivo-2026", good.substr(0, 15), false},
      {"code too long", "learner", "Tessivo-2026", good + "0", false},
      {"code repeats a digit", "learner", "Tessivo-2026", "3aB*3cD^1eA@5bC!", false},
      {"code has a letter out of its set", "learner", "Tessivo-2026", "3gB*7cD^1eA@5bC!", false},
      {"code has a column out of order", "learner", "Tessivo-2026", "a3B*7cD^1eA@5bC!", false},
      {"no code", "learner", "Tessivo-2026", "", false},
  };
  for (const auto& c : cases) {
    std::string page = PostLogin(*site_, c.user, c.password, c.code);
    ASSERT_EQ(page.rfind("$$$", 0), 0u) << c.what << ": " << page;
    ASSERT_EQ(page.size() - page.rfind("***"), 3u) << c.what;
    std::string data;
    bool accepted = ReadMemberData(page, c.code, data);
    EXPECT_EQ(accepted, c.accepted) << c.what << ": " << page;
    if (c.accepted) {
      EXPECT_NE(data.find("member:" + c.user + ";"), std::string::npos) << c.what << ": " << data;
    } else {
      EXPECT_EQ(page.substr(3, std::string("登陆失败").size()), "登陆失败") << c.what << ": " << page;
    }
  }
}

TEST_F(Login, AGetWithoutTheFormIsRefused) {
  auto r = site_->client->Get("/linkedlogin/ckunlogin.asp");
  ASSERT_TRUE(r);
  EXPECT_EQ(testview::BodyOf(r->body).rfind("$$$登陆失败", 0), 0u);
}

// Whatever code a login draws, the substituted member data never holds the
// end marker, and the program's reversal gives the data back.
TEST_F(Login, EveryDrawnCodeRestoresTheMemberData) {
  std::mt19937 rng(20260301);
  for (int i = 0; i < 40; ++i) {
    std::string code = DrawCode(rng);
    ASSERT_TRUE(maker::IsValidRancode(code)) << code;
    std::string data;
    ASSERT_TRUE(ReadMemberData(PostLogin(*site_, "learner", "Tessivo-2026", code), code, data)) << code;
    EXPECT_NE(data.find("member:learner;level:1;expires:2099-12-31"), std::string::npos) << data;
  }
}

// A member whose scrambled data holds three equal letters: with the code that
// turns that letter into "*", a plain substitution would hold the end marker.
TEST(LoginReply, MemberDataNeverHoldsTheEndMarker) {
  std::string name;
  char letter = 0;
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int i = 0; i < 60000 && !letter; ++i) {
    std::string candidate = "u";
    for (int v = i; v > 0; v /= 36) candidate += alphabet[v % 36];
    std::string hex = scramble::Enc("member:" + candidate + ";level:1;expires:2099-12-31");
    for (char c : std::string("ABCDE"))
      if (hex.find(std::string(3, c)) != std::string::npos) {
        name = candidate;
        letter = c;
        break;
      }
  }
  ASSERT_NE(letter, 0);
  // Row 0 maps the letter to "*".
  std::string others;
  for (char c : std::string("ABCDE"))
    if (c != letter) others += c;
  std::string code = std::string("0a") + letter + "*" + "1b" + others[0] + "^" + "2c" + others[1] + "@" + "3d" +
                     others[2] + "!";
  ASSERT_TRUE(maker::IsValidRancode(code)) << code;

  testview::TempDir dir;
  maker::MakerStore store(dir.path() + "/m.db");
  store.AddMember(name, "pw", 1, "2099-12-31");
  std::string reply = maker::LoginReply(store, {name, "pw", code, "brim"}, testview::kToday);
  std::string data;
  ASSERT_TRUE(ReadMemberData("$$$" + reply + "***", code, data)) << reply;
  EXPECT_NE(data.find("member:" + name + ";level:1;expires:2099-12-31"), std::string::npos) << data;
}

class LoginHardening : public ::testing::Test {
 protected:
  void SetUp() override {
    store = std::make_unique<maker::MakerStore>(dir.path() + "/m.db");
    store->AddMember("learner", "Tessivo-2026", 1, "2099-12-31");
  }
  bool Accepted(const std::string& user, const std::string& password, maker::LoginThrottle* throttle = nullptr,
                const std::string& address = "10.0.0.1") {
    std::string reply =
        maker::LoginReply(*store, {user, password, kCode, "brim"}, testview::kToday, throttle, address);
    return reply.rfind(maker::kLoginRefused, 0) != 0;
  }
  const std::string kCode = "3aB*7cD^1eA@5bC!";
  testview::TempDir dir;
  std::unique_ptr<maker::MakerStore> store;
};

TEST_F(LoginHardening, ControlCharactersAreRefusedInNamesAndPasswords) {
  ASSERT_TRUE(Accepted("learner", "Tessivo-2026"));
  struct Case {
    const char* what;
    std::string user, password;
  } cases[] = {
      {"trailing NUL bytes", "learner", std::string("Tessivo-2026\0\0", 14)},
      {"one trailing NUL", "learner", std::string("Tessivo-2026\0", 13)},
      {"control character in the name", "learn\x01er", "Tessivo-2026"},
      {"DEL in the password", "learner", "Tessivo-2026\x7f"},
      {"line break in the password", "learner", "Tessivo-2026\n"},
  };
  for (const auto& c : cases) EXPECT_FALSE(Accepted(c.user, c.password)) << c.what;
}

TEST_F(LoginHardening, FailuresSlowDownFurtherAttemptsOfTheNameAndTheAddress) {
  auto now = std::chrono::steady_clock::now();
  maker::LoginThrottle throttle([&] { return now; });
  for (int i = 0; i < maker::LoginThrottle::kFreeAttemptsPerName; ++i)
    EXPECT_FALSE(Accepted("learner", "guess" + std::to_string(i), &throttle, "10.0.0.1"));
  // Now even the right password gets the ordinary refusal from the guessing
  // address, while the member's own address (which has not failed) is heard.
  EXPECT_FALSE(Accepted("learner", "Tessivo-2026", &throttle, "10.0.0.1"));
  EXPECT_FALSE(Accepted("learner", "guess-9", &throttle, "10.0.0.4"));
  // An address heard that way counts its failures: after a few it waits for
  // the name's wait like the first one.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Accepted("learner", "guess" + std::to_string(i), &throttle, "10.0.0.5"));
  EXPECT_FALSE(Accepted("learner", "Tessivo-2026", &throttle, "10.0.0.5"));
  EXPECT_TRUE(Accepted("learner", "Tessivo-2026", &throttle, "10.0.0.2"));
  // A success clears the name's count.
  EXPECT_FALSE(Accepted("learner", "wrong", &throttle, "10.0.0.2"));
  EXPECT_TRUE(Accepted("learner", "Tessivo-2026", &throttle, "10.0.0.2"));

  // One address guessing at many names waits too; other addresses do not.
  for (int i = 0; i < maker::LoginThrottle::kFreeAttemptsPerAddress; ++i)
    EXPECT_FALSE(Accepted("name" + std::to_string(i), "x", &throttle, "10.0.0.9"));
  EXPECT_FALSE(Accepted("learner", "Tessivo-2026", &throttle, "10.0.0.9"));
  EXPECT_TRUE(Accepted("learner", "Tessivo-2026", &throttle, "10.0.0.3"));
  // Each failure while waiting doubles the wait.
  now += std::chrono::milliseconds(1100);
  EXPECT_FALSE(Accepted("name-x", "x", &throttle, "10.0.0.9"));
  now += std::chrono::milliseconds(1100);
  EXPECT_FALSE(Accepted("learner", "Tessivo-2026", &throttle, "10.0.0.9"));
  now += std::chrono::milliseconds(1000);
  EXPECT_TRUE(Accepted("learner", "Tessivo-2026", &throttle, "10.0.0.9"));
}

// An unknown name costs as much work to refuse as a known name with a wrong
// password: the answer's time does not tell which names exist. The work is
// the processor time of the answering thread (what a busy machine cannot
// stretch), the least of several interleaved tries of each.
TEST_F(LoginHardening, UnknownAndKnownNamesTakeTheSameTime) {
  auto cpuNow = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
  };
  auto fastest = [&](int64_t& best, auto&& fn) {
    const int64_t start = cpuNow();
    fn();
    best = std::min(best, cpuNow() - start);
  };
  int64_t known = INT64_MAX, unknown = INT64_MAX;
  for (int i = 0; i < 15; ++i) {
    fastest(known, [&] { Accepted("learner", "wrong-password"); });
    fastest(unknown, [&] { Accepted("nobody-here", "wrong-password"); });
  }
  double ratio = double(unknown) / double(known);
  EXPECT_GT(ratio, 0.8) << "unknown " << unknown << " known " << known;
  EXPECT_LT(ratio, 1.25) << "unknown " << unknown << " known " << known;
}

TEST(LoginSubstitution, UpperLettersBecomeSignsAndDigitsBecomeLetters) {
  const std::string code = "3aB*7cD^1eA@5bC!";
  EXPECT_EQ(maker::SubstituteWithRancode("3B7D1A5C09EF", code), "a*c^e@b!09EF");
  EXPECT_EQ(testview::ReplaceBack("a*c^e@b!09EF", code), "3B7D1A5C09EF");
  // All 256 byte values survive Enc, the substitution and the way back.
  std::string bytes;
  for (int c = 0; c < 256; ++c) bytes += char(c);
  std::string back = testview::ReplaceBack(maker::SubstituteWithRancode(scramble::Enc(bytes), code), code);
  EXPECT_EQ(scramble::Dec(back), bytes);
}

}  // namespace

namespace {

// A membership ends after its last day: on that day the member still logs in.
TEST_F(LoginHardening, AMembershipHoldsThroughItsLastDay) {
  struct Case {
    const char* ends;
    bool accepted;
  } cases[] = {{"2026-03-02", true}, {"2026-03-01", true}, {"2026-02-28", false}};
  for (const auto& c : cases) {
    const std::string name = std::string("until-") + c.ends;
    store->AddMember(name, "pw-" + name, 1, c.ends);
    EXPECT_EQ(Accepted(name, "pw-" + name), c.accepted) << "today " << testview::kToday << ", ends " << c.ends;
  }
}

// Someone guessing at the member's name from address after address, two
// wrong passwords a second, while the member logs in from their own address
// every ten seconds: every one of the member's logins gets in, and the
// guessing addresses wait.
TEST_F(LoginHardening, AnAttackerRotatingAddressesDoesNotLockTheMemberOut) {
  auto now = std::chrono::steady_clock::now();
  maker::LoginThrottle throttle([&] { return now; });
  int memberIn = 0, guesses = 0;
  for (int second = 0; second < 300; ++second) {
    for (int k = 0; k < 2; ++k, ++guesses) {
      const std::string address = "10.9." + std::to_string(guesses / 250) + "." + std::to_string(guesses % 250);
      EXPECT_FALSE(Accepted("learner", "guess-" + std::to_string(guesses), &throttle, address));
    }
    if (second % 10 == 9 && Accepted("learner", "Tessivo-2026", &throttle, "10.0.0.2")) ++memberIn;
    now += std::chrono::seconds(1);
  }
  EXPECT_EQ(memberIn, 30);
  // An address that has guessed enough times is no longer heard while the
  // name waits.
  for (int i = 0; i < maker::LoginThrottle::kFreeAttemptsPerName; ++i)
    EXPECT_FALSE(Accepted("learner", "again-" + std::to_string(i), &throttle, "10.8.0.1"));
  EXPECT_FALSE(Accepted("learner", "Tessivo-2026", &throttle, "10.8.0.1"));
}

}  // namespace
