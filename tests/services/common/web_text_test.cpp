#include <gtest/gtest.h>

#include "platform/rtl/codepage.h"
#include "services/common/service_options.h"
#include "services/common/web_text.h"

namespace {

using services::PercentDecode;

TEST(PercentDecode, Table) {
  struct Case {
    const char* in;
    bool plus;
    std::string out;
  } cases[] = {
      {"a%20b", true, "a b"},
      {"a+b", true, "a b"},
      {"a+b", false, "a+b"},
      {"%e4%BD%A0", true, "\xE4\xBD\xA0"},
      {"100%", true, "100%"},      // a lone "%" stays
      {"50%zz", true, "50%zz"},    // so does one without two hex digits
      {"%4", true, "%4"},
      {"%26nbsp%3B", true, "&nbsp;"},
  };
  for (const auto& c : cases) EXPECT_EQ(PercentDecode(c.in, c.plus), c.out) << c.in;
}

TEST(QueryValue, FirstFieldOfThatNameDecoded) {
  struct Case {
    const char* query;
    const char* name;
    std::string value;
  } cases[] = {
      {"upid=0", "upid", "0"},
      {"num=100&key=excel", "key", "excel"},
      {"num=100&key=excel", "num", "100"},
      {"a=1&a=2", "a", "1"},
      {"key=a+b%21", "key", "a b!"},
      {"flag&x=1", "flag", ""},
      {"x=1", "missing", "fallback"},
      {"", "x", "fallback"},
  };
  for (const auto& c : cases) EXPECT_EQ(services::QueryValue(c.query, c.name, "fallback"), c.value) << c.query;
}

TEST(FormBytes, GbkPostsAreReadInTheirCodePageAndUtf8WhenDeclaredOrOnlyValidThere) {
  const std::string utf8 = "学员";
  const std::string gbk = rtl::WideToAnsi(rtl::Utf8ToWide(utf8), 936);
  ASSERT_NE(gbk, utf8);
  EXPECT_EQ(services::FormBytesToUtf8(gbk, "", 936), utf8);
  EXPECT_EQ(services::FormBytesToUtf8(gbk, "gbk", 936), utf8);
  EXPECT_EQ(services::FormBytesToUtf8(utf8, "utf-8", 936), utf8);
  EXPECT_EQ(services::FormBytesToUtf8("plain", "", 936), "plain");
  // "€" in UTF-8 is no valid GBK sequence: it can only be UTF-8.
  EXPECT_EQ(services::FormBytesToUtf8("\xE2\x82\xAC", "", 936), "\xE2\x82\xAC");
}

TEST(CharsetOf, ContentTypeParameter) {
  EXPECT_EQ(services::CharsetOf("application/x-www-form-urlencoded; charset=GBK"), "gbk");
  EXPECT_EQ(services::CharsetOf("text/html;charset=\"UTF-8\""), "utf-8");
  EXPECT_EQ(services::CharsetOf("application/x-www-form-urlencoded"), "");
}

TEST(IsValidUtf8, Table) {
  struct Case {
    std::string s;
    bool ok;
  } cases[] = {
      {"", true}, {"abc", true}, {"\xE5\xAD\xA6", true}, {"\xF0\x9F\x98\x80", true},
      {"\xE5\xAD", false},            // cut short
      {"\xC0\xAF", false},            // over-long
      {"\xED\xA0\x80", false},        // surrogate
      {"\xD1\xA7\xD4\xB1", true},     // GBK bytes of 学员 happen to be UTF-8 too
      {"\xB7\xA8", false},
  };
  for (const auto& c : cases) EXPECT_EQ(services::IsValidUtf8(c.s), c.ok);
}

TEST(HtmlDocument, BodyHoldsExactlyTheContentAndNothingFollowsTheDocument) {
  std::string doc = services::HtmlDocument("t", "[quel]x[/quel]");
  auto b = doc.find("<body>");
  auto e = doc.find("</body>");
  ASSERT_NE(b, std::string::npos);
  EXPECT_EQ(doc.substr(b + 6, e - b - 6), "[quel]x[/quel]");
  EXPECT_EQ(doc.substr(e), "</body></html>");
  EXPECT_NE(doc.find("charset=\"utf-8\""), std::string::npos);
}

TEST(ServiceOptions, DefaultsEnvironmentAndCommandLine) {
  setenv("TESSIVO_TEST_SVC_PORT", "9123", 1);
  services::ServiceOptions o({{"host", "", "127.0.0.1", ""}, {"port", "TESSIVO_TEST_SVC_PORT", "18000", ""}});
  int port = 0;
  ASSERT_TRUE(o.GetPort("port", port));
  EXPECT_EQ(port, 9123);
  const char* argv[] = {"prog", "--port=0", "--host", "0.0.0.0"};
  std::string error;
  ASSERT_TRUE(o.Parse(4, const_cast<char**>(argv), error)) << error;
  ASSERT_TRUE(o.GetPort("port", port));
  EXPECT_EQ(port, 0);
  EXPECT_EQ(o.Get("host"), "0.0.0.0");
  unsetenv("TESSIVO_TEST_SVC_PORT");

  struct Bad {
    std::vector<const char*> args;
  } bad[] = {{{"prog", "--nope", "1"}}, {{"prog", "--port"}}, {{"prog", "stray"}}};
  for (auto& b : bad) {
    services::ServiceOptions p({{"port", "", "1", ""}});
    EXPECT_FALSE(p.Parse(int(b.args.size()), const_cast<char**>(b.args.data()), error)) << b.args.back();
  }
  services::ServiceOptions q({{"port", "", "70000", ""}});
  EXPECT_FALSE(q.GetPort("port", port));
}

}  // namespace

#include <chrono>

#include "services/common/login_throttle.h"

namespace {

// The back-off's tables hold a digest of each name, whatever its length,
// hold a bounded number of entries, and when full forget the oldest instead
// of ceasing to count: a name failing after the table filled up still waits.
TEST(LoginThrottleTables, BoundedKeysAndTheOldestForgottenFirst) {
  auto now = std::chrono::steady_clock::now();
  const size_t capacity = 50;
  services::LoginThrottle throttle([&] { return now; }, capacity);
  for (int i = 0; i < 500; ++i) {
    // Names of 3 MB among them.
    throttle.Failed(std::string(i % 25 == 0 ? 3 << 20 : 8, char('a' + i % 26)) + std::to_string(i),
                    "10.0." + std::to_string(i));
    now += std::chrono::milliseconds(10);
  }
  EXPECT_LE(throttle.Size(), 2 * capacity);
  for (int i = 0; i < services::LoginThrottle::kFreeAttemptsPerName; ++i) throttle.Failed("Target ", "10.1.0.1");
  EXPECT_FALSE(throttle.Allowed("target", "10.1.0.1"));
  // The name as normalised: spaces around it and case do not make another.
  EXPECT_FALSE(throttle.Allowed("  TARGET", "10.1.0.1"));
  // Still counted after many more names have come and gone.
  for (int i = 0; i < 30; ++i) throttle.Failed("other-" + std::to_string(i), "10.2.0.1");
  EXPECT_FALSE(throttle.Allowed("target", "10.1.0.1"));
  // The wait ends; a success clears the name.
  now += std::chrono::seconds(2);
  EXPECT_TRUE(throttle.Allowed("target", "10.1.0.1"));
  throttle.Succeeded("TARGET");
  throttle.Failed("target", "10.1.0.1");
  EXPECT_TRUE(throttle.Allowed("target", "10.1.0.1"));
  EXPECT_LE(throttle.Size(), 2 * capacity);
}

}  // namespace
