#include <gtest/gtest.h>
#include <httplib.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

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

// A raw client: what the HTTP client libraries would not send.
class RawClient {
 public:
  explicit RawClient(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~RawClient() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // false once the server has closed or reset the connection.
  bool Send(const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
      ssize_t n = send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += size_t(n);
    }
    return true;
  }
  // Everything the server sends until it closes or is quiet for timeoutMs.
  std::string Read(int timeoutMs) {
    std::string out;
    char buf[65536];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) break;
      ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      out.append(buf, size_t(n));
      if (!out.empty() && timeoutMs > 200) timeoutMs = 200;
    }
    return out;
  }
  // True when the server closes the connection within timeoutMs.
  bool ClosedWithin(int timeoutMs) {
    char buf[4096];
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) > 0) {
        ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) return true;
      }
    }
    return false;
  }

 private:
  int fd_ = -1;
};

int StatusOf(const std::string& reply) {
  if (reply.compare(0, 9, "HTTP/1.1 ") != 0 && reply.compare(0, 9, "HTTP/1.0 ") != 0) return 0;
  return std::atoi(reply.c_str() + 9);
}

class HttpServiceLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    http.SetLog(nullptr);
    http.Get("/page", [](const HttpRequest&, HttpResponse& r) { r.body = std::string(1000, 'p'); });
    http.Post("/echo", [](const HttpRequest& q, HttpResponse& r) { r.body = std::to_string(q.body.size()); });
    http.Get("/both", [](const HttpRequest&, HttpResponse& r) { r.body = "g"; });
    http.Post("/both", [](const HttpRequest&, HttpResponse& r) { r.body = "p"; });
    port = http.Start("127.0.0.1", 0);
  }
  HttpService http{"limits"};
  int port = 0;
};

TEST_F(HttpServiceLimits, RefusesOversizedAndMalformedRequests) {
  std::string manyHeaders;
  for (size_t i = 0; i <= services::kMaxHeaderCount; ++i) manyHeaders += "X-H" + std::to_string(i) + ": v\r\n";
  struct Case {
    const char* what;
    std::string request;
    int status;
  } cases[] = {
      {"header count", "GET /page HTTP/1.1\r\nHost: a\r\n" + manyHeaders + "\r\n", 431},
      {"header size", "GET /page HTTP/1.1\r\nHost: a\r\nX-Big: " + std::string(200000, 'b') + "\r\n\r\n", 431},
      {"declared length", "POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 1099511627776\r\n\r\n", 413},
      {"malformed length", "POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 12abc\r\n\r\n", 400},
      {"negative length", "POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: -5\r\n\r\n", 400},
      {"length -1", "POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: -1\r\n\r\n", 400},
      {"two different lengths", "POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\nContent-Length: 5\r\n\r\nabcde",
       400},
      {"bare CR inside a header", "GET /page HTTP/1.1\r\nHost: a\r\nX-A: one\rX-B: two\r\n\r\n", 400},
      {"NUL in the path", "GET /page%00.txt HTTP/1.1\r\nHost: a\r\n\r\n", 400},
      {"wrong method", "POST /page HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\n\r\n", 405},
      {"unknown method", "DELETE /both HTTP/1.1\r\nHost: a\r\n\r\n", 405},
  };
  for (const auto& c : cases) {
    RawClient client(port);
    ASSERT_TRUE(client.ok());
    client.Send(c.request);
    std::string reply = client.Read(3000);
    EXPECT_EQ(StatusOf(reply), c.status) << c.what << ": " << reply.substr(0, 200);
    // One answer, whole: a single status line. (A malformed Content-Length
    // is answered by the HTTP library itself, which repeats its header.)
    if (std::string(c.what).find("length") == std::string::npos || c.status != 400)
      EXPECT_EQ(reply.find("HTTP/1.", 1), std::string::npos) << c.what << ": " << reply.substr(0, 400);
  }
  // The same length twice is one length.
  RawClient same(port);
  same.Send("POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nabc");
  EXPECT_EQ(StatusOf(same.Read(3000)), 200);
  // A client that asks before sending an over-limit body hears the refusal
  // at once, never "100 Continue".
  RawClient asking(port);
  asking.Send("POST /echo HTTP/1.1\r\nHost: a\r\nExpect: 100-continue\r\nContent-Length: " +
              std::to_string(services::kMaxPayload + 1) + "\r\n\r\n");
  const std::string answer = asking.Read(3000);
  EXPECT_EQ(StatusOf(answer), 413) << answer.substr(0, 200);
  EXPECT_EQ(answer.find("100 Continue"), std::string::npos);
  // 405 says which methods the path takes.
  RawClient a(port);
  a.Send("POST /page HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\n\r\n");
  EXPECT_NE(a.Read(3000).find("Allow: GET, HEAD\r\n"), std::string::npos);
  RawClient b(port);
  b.Send("PUT /both HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\n\r\n");
  EXPECT_NE(b.Read(3000).find("Allow: GET, HEAD, POST\r\n"), std::string::npos);
}

TEST_F(HttpServiceLimits, ABodyExactlyAtTheLimitIsTakenAndOneByteMoreIsRefused) {
  for (const auto& [size, status] : std::vector<std::pair<size_t, int>>{{services::kMaxPayload, 200},
                                                                      {services::kMaxPayload + 1, 413}}) {
    RawClient c(port);
    c.Send("POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n" +
           std::string(size, 'b'));
    const std::string reply = c.Read(5000);
    EXPECT_EQ(StatusOf(reply), status) << size;
    if (status == 200) EXPECT_EQ(reply.substr(reply.find("\r\n\r\n") + 4), std::to_string(size));
  }
}

// Bodies held open on many connections at once share one memory budget:
// those past it are refused with 503 when they end, the others are taken.
TEST_F(HttpServiceLimits, BodiesOnManyConnectionsShareOneMemoryBudget) {
  const size_t each = 3 * 1024 * 1024;
  const size_t count = services::kBodyMemoryBudget / each + 6;
  std::vector<std::unique_ptr<RawClient>> clients;
  for (size_t i = 0; i < count; ++i) {
    clients.push_back(std::make_unique<RawClient>(port));
    ASSERT_TRUE(clients.back()->Send("POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: " + std::to_string(each) +
                                     "\r\n\r\n" + std::string(each - 1, 'm')));
  }
  int taken = 0, refused = 0;
  for (auto& c : clients) {
    c->Send("m");
    const int status = StatusOf(c->Read(5000));
    if (status == 200) ++taken;
    else if (status == 503) ++refused;
  }
  EXPECT_GE(refused, 1) << taken << " taken";
  EXPECT_GE(taken, int(services::kBodyMemoryBudget / each) / 2) << refused << " refused";
  EXPECT_EQ(taken + refused, int(count));
  // Once they have ended the budget is whole again.
  clients.clear();
  RawClient after(port);
  after.Send("POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: " + std::to_string(each) + "\r\n\r\n" +
             std::string(each, 'm'));
  EXPECT_EQ(StatusOf(after.Read(5000)), 200);
}

TEST_F(HttpServiceLimits, ChunkedBodiesKeepTheLimit) {
  // Just under the limit in chunks is taken whole.
  auto chunked = [](size_t total) {
    std::string out;
    const size_t chunk = 64 * 1024;
    for (size_t sent = 0; sent < total; sent += chunk) {
      size_t n = std::min(chunk, total - sent);
      char head[32];
      snprintf(head, sizeof head, "%zx\r\n", n);
      out += head + std::string(n, 'c') + "\r\n";
    }
    return out + "0\r\n\r\n";
  };
  const std::string head = "POST /echo HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n";
  {
    RawClient c(port);
    c.Send(head + chunked(services::kMaxPayload));
    std::string reply = c.Read(5000);
    EXPECT_EQ(StatusOf(reply), 200);
    EXPECT_NE(reply.find("\r\n\r\n" + std::to_string(services::kMaxPayload)), std::string::npos);
  }
  {
    RawClient c(port);
    c.Send(head + chunked(5 * 1024 * 1024));  // the server may close before all of it is sent
    EXPECT_EQ(StatusOf(c.Read(5000)), 413);
  }
}

TEST_F(HttpServiceLimits, RangeIsIgnoredAndHeadIsTakenWhereGetIs) {
  std::string ranges = "bytes=0-0";
  for (int i = 1; i < 1500; ++i) ranges += "," + std::to_string(i) + "-" + std::to_string(i);
  RawClient c(port);
  c.Send("GET /page HTTP/1.1\r\nHost: a\r\nRange: " + ranges + "\r\n\r\n");
  std::string reply = c.Read(3000);
  EXPECT_EQ(StatusOf(reply), 200);
  EXPECT_EQ(reply.substr(reply.find("\r\n\r\n") + 4), std::string(1000, 'p'));
  RawClient h(port);
  h.Send("HEAD /page HTTP/1.1\r\nHost: a\r\n\r\n");
  std::string headReply = h.Read(1000);
  EXPECT_EQ(StatusOf(headReply), 200);
  EXPECT_EQ(headReply.substr(headReply.find("\r\n\r\n") + 4), "");
}

TEST_F(HttpServiceLimits, SlowAndIdleClientsDoNotShutOutOthers) {
  // More idle connections and half-sent requests than there are workers.
  std::vector<std::unique_ptr<RawClient>> idle, slow;
  for (int i = 0; i < 300; ++i) idle.push_back(std::make_unique<RawClient>(port));
  for (int i = 0; i < 16; ++i) {
    slow.push_back(std::make_unique<RawClient>(port));
    slow.back()->Send("GET /page HTTP/1.1\r\nHo");
  }
  httplib::Client c("127.0.0.1", port);
  c.set_connection_timeout(2);
  c.set_read_timeout(2);
  for (int i = 0; i < 20; ++i) {
    auto r = c.Get("/page");
    ASSERT_TRUE(r) << "request " << i;
    EXPECT_EQ(r->status, 200);
  }
  // Stop closes every one of them at once.
  std::thread stopper([&] { http.Stop(); });
  EXPECT_TRUE(idle.front()->ClosedWithin(1000));
  EXPECT_TRUE(slow.front()->ClosedWithin(1000));
  stopper.join();
}

// Real clients on loopback against a deadline of one second: one that
// trickles its header a byte every 100 ms (never quiet long enough for the
// idle timeout) is cut off, on its first request and on a later one of a
// kept-alive connection; a header that arrives slowly but in time is
// answered; connections that send nothing are idle, not slow, and stay.
TEST(HttpService, AHeaderTrickledPastTheDeadlineIsCutOff) {
  HttpService http("deadline");
  std::ostringstream log;
  http.SetLog(&log);
  http.SetHeaderDeadline(std::chrono::milliseconds(1000));
  http.Get("/page", [](const HttpRequest&, HttpResponse& r) { r.body = "answer"; });
  const int port = http.Start("127.0.0.1", 0);
  using Clock = std::chrono::steady_clock;
  const std::string request = "GET /page HTTP/1.1\r\nHost: a\r\n\r\n";

  // Sends the endless header a byte every 100 ms; the time from its first
  // byte until the server closed the connection, or nothing after 6 s.
  auto trickle = [](RawClient& c) -> std::optional<double> {
    const std::string head = "GET /page HTTP/1.1\r\nHost: a\r\nX-Slow: ";
    const auto start = Clock::now();
    for (size_t i = 0; Clock::now() - start < std::chrono::seconds(6); ++i) {
      if (!c.Send(std::string(1, i < head.size() ? head[i] : 'x')) || c.ClosedWithin(100))
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    return std::nullopt;
  };

  RawClient idle(port), idleAfterRequest(port), fresh(port), kept(port), inTime(port);
  ASSERT_TRUE(idle.ok() && idleAfterRequest.ok() && fresh.ok() && kept.ok() && inTime.ok());
  ASSERT_TRUE(idleAfterRequest.Send(request));
  ASSERT_EQ(StatusOf(idleAfterRequest.Read(2000)), 200);

  auto cut = trickle(fresh);
  ASSERT_TRUE(cut) << "a trickled header was never cut off";
  EXPECT_GE(*cut, 0.9);
  EXPECT_LT(*cut, 3.0);

  // A kept-alive connection: the first request answered, the second trickled.
  ASSERT_TRUE(kept.Send(request));
  ASSERT_EQ(StatusOf(kept.Read(2000)), 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // idle between requests: not held against it
  cut = trickle(kept);
  ASSERT_TRUE(cut) << "a trickled second request was never cut off";
  EXPECT_GE(*cut, 0.9);
  EXPECT_LT(*cut, 3.0);

  // Slow but within the deadline: a byte every 10 ms, about half a second.
  for (char ch : request) {
    ASSERT_TRUE(inTime.Send(std::string(1, ch)));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(StatusOf(inTime.Read(2000)), 200);

  // The connections that sent nothing for seconds are still open and answered.
  for (RawClient* c : {&idle, &idleAfterRequest}) {
    ASSERT_TRUE(c->Send(request));
    EXPECT_EQ(StatusOf(c->Read(2000)), 200);
  }
  http.Stop();
  EXPECT_NE(log.str().find("request header not complete within 1000 ms"), std::string::npos) << log.str();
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

namespace {

// A body trickled a byte every 100 ms after a complete header is cut off at
// the body deadline, while other clients are answered meanwhile.
TEST(HttpService, ABodyTrickledPastTheDeadlineIsCutOff) {
  HttpService http("body-deadline");
  http.SetLog(nullptr);
  http.SetBodyDeadline(std::chrono::milliseconds(1000));
  http.Post("/echo", [](const HttpRequest& q, HttpResponse& r) { r.body = std::to_string(q.body.size()); });
  http.Get("/page", [](const HttpRequest&, HttpResponse& r) { r.body = "p"; });
  const int port = http.Start("127.0.0.1", 0);
  RawClient slow(port);
  ASSERT_TRUE(slow.Send("POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 1000\r\n\r\n"));
  const auto began = std::chrono::steady_clock::now();
  bool cut = false;
  httplib::Client other("127.0.0.1", port);
  for (int i = 0; i < 40 && !cut; ++i) {
    if (!slow.Send("x")) cut = true;
    if (slow.ClosedWithin(100)) cut = true;
    auto r = other.Get("/page");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
  }
  EXPECT_TRUE(cut) << "a body trickled for 4 s was still being read";
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(3000));
  // A body that arrives in time is taken.
  RawClient steady(port);
  steady.Send("POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 4\r\n\r\nab");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  steady.Send("cd");
  EXPECT_EQ(StatusOf(steady.Read(2000)), 200);
}

}  // namespace
