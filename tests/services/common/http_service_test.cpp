#include <gtest/gtest.h>
#include <httplib.h>

#include <sstream>
#include <stdexcept>

#include "services/common/http_service.h"

namespace {

using services::HttpRequest;
using services::HttpResponse;
using services::HttpService;

TEST(HttpService, RoutesByMethodAndExactPathAndKeepsTheRawTarget) {
  HttpService http("test");
  std::ostringstream log;
  http.SetLog(&log);
  HttpRequest seen;
  http.Get("/a.asp", [&](const HttpRequest& q, HttpResponse& r) {
    seen = q;
    r.body = "get";
  });
  http.Post("/a.asp", [&](const HttpRequest& q, HttpResponse& r) {
    r.contentType = "text/plain";
    r.body = "post:" + q.body;
  });
  http.Get("/boom", [](const HttpRequest&, HttpResponse&) { throw std::runtime_error("broken handler"); });
  int port = http.Start("127.0.0.1", 0);
  httplib::Client c("127.0.0.1", port);
  c.set_url_encode(false);

  auto r = c.Get("/a.asp?key=a&nbsp;b&x=%41");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "get");
  EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(seen.path, "/a.asp");
  EXPECT_EQ(seen.rawQuery, "key=a&nbsp;b&x=%41");
  EXPECT_EQ(seen.target, "/a.asp?key=a&nbsp;b&x=%41");
  EXPECT_EQ(seen.remoteAddr, "127.0.0.1");

  r = c.Post("/a.asp", "x=1&y", "application/x-www-form-urlencoded");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "post:x=1&y");
  EXPECT_EQ(r->get_header_value("Content-Type"), "text/plain");

  struct Case {
    std::string path;
    int status;
  } cases[] = {{"/a.asp/", 404}, {"/A.asp", 404}, {"/", 404}, {"/boom", 500}};
  for (const auto& k : cases) {
    auto x = c.Get(k.path.c_str());
    ASSERT_TRUE(x) << k.path;
    EXPECT_EQ(x->status, k.status) << k.path;
  }
  // A failing handler does not take the service down.
  EXPECT_EQ(c.Get("/a.asp")->body, "get");

  auto big = c.Post("/a.asp", std::string(services::kMaxPayload + 1, 'x'), "application/x-www-form-urlencoded");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);

  http.Stop();
  EXPECT_NE(log.str().find("error in /boom: broken handler"), std::string::npos) << log.str();
}

TEST(HttpService, StartAndStopAtOnceAndRefuseABusyPort) {
  HttpService first("first");
  first.SetLog(nullptr);
  int port = first.Start("127.0.0.1", 0);
  EXPECT_GT(port, 0);
  HttpService second("second");
  second.SetLog(nullptr);
  EXPECT_THROW(second.Start("127.0.0.1", port), std::runtime_error);
  first.Stop();
  first.Stop();
}

}  // namespace
