#include <gtest/gtest.h>

#include "platform/web/webbrowser.h"

namespace {

struct AddressCase {
  const char16_t* given;
  const char16_t* expected;
};

// Each AddressCase value given to INSTANTIATE_TEST_SUITE_P runs as its own test.
class NormalizeAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(NormalizeAddressTest, GivesTheAddressTheEngineLoads) {
  EXPECT_EQ(web::NormalizeAddress(GetParam().given), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, NormalizeAddressTest,
    ::testing::Values(
        AddressCase{u"http://example.org/a", u"http://example.org/a"},
        AddressCase{u"https://example.org/", u"https://example.org/"},
        AddressCase{u"about:blank", u"about:blank"},
        AddressCase{u"www.example.org/x?y=1", u"http://www.example.org/x?y=1"},
        AddressCase{u"127.0.0.1:8080/page.asp", u"http://127.0.0.1:8080/page.asp"},
        AddressCase{u"localhost:8080", u"http://localhost:8080"},
        AddressCase{u"localhost:8080/x", u"http://localhost:8080/x"},
        AddressCase{u"  http://example.org/  ", u"http://example.org/"},
        AddressCase{u"", u"about:blank"},
        AddressCase{u"/tmp/pages/a b.html", u"file:///tmp/pages/a%20b.html"},
        AddressCase{u"/tmp/\u4e2d.html", u"file:///tmp/%E4%B8%AD.html"},
        AddressCase{u"\\tmp\\pages\\x.html", u"file:///tmp/pages/x.html"},
        AddressCase{u"file:///tmp/x.html", u"file:///tmp/x.html"}));

}  // namespace
