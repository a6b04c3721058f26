/*
 * Runs the translator server as a separate program. Given --port 0 it picks a free port and
 * reports it in its first output line. It answers a form POST and logs each request to its error
 * text. It exits with 0 on stop, even with hundreds of connections open, and with 1 when its table
 * cannot be read.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "services/common/program_runner.h"

namespace {

using testview::Program;

TEST(TranslatorProgram, ServesFromTheCommandLineAndStopsOnSignal) {
  Program server({TRANSLATOR_SERVER_BIN, "--port", "0", "--dictionary", TESS_DICTIONARY});
  std::string line = server.FirstLine();
  int port = testview::PortOfListeningLine(line);
  ASSERT_GT(port, 0) << line;
  EXPECT_EQ(line.rfind("translator-server listening on http://127.0.0.1:", 0), 0u) << line;
  httplib::Client client("127.0.0.1", port);
  // The form goes out unencoded, as the program sends it, so the comma and the blank in the text
  // stay raw.
  auto r = client.Post("/translate?", "doctype=json&type=AUTO&i=Hello, world.", "application/x-www-form-urlencoded");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("\"tgt\":\"你好，世界。\"}"), std::string::npos) << r->body;
  EXPECT_EQ(server.Stop(), 0);
  EXPECT_NE(server.ErrorText().find("\"POST /translate?\" 200"), std::string::npos);
}

// SIGTERM while 300 connections are idle and 8 hold half a request: the
// program ends and every one of them is closed at once, not when its
// client gives up.
TEST(TranslatorProgram, StopsOnSignalWithConnectionsOpen) {
  Program server({TRANSLATOR_SERVER_BIN, "--port", "0", "--dictionary", TESS_DICTIONARY});
  const int port = testview::PortOfListeningLine(server.FirstLine());
  ASSERT_GT(port, 0);
  std::vector<int> open;
  for (int i = 0; i < 308; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The last eight connections send 30 bytes, a request cut off inside a header. MSG_NOSIGNAL
    // keeps a peer that has closed from raising SIGPIPE.
    if (i >= 300) ASSERT_GT(send(fd, "POST /translate? HTTP/1.1\r\nHo", 30, MSG_NOSIGNAL), 0);
    open.push_back(fd);
  }
  // Gives the server time to accept every connection before the stop.
  usleep(200 * 1000);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(server.Stop(), 0);
  size_t closed = 0;
  for (int fd : open) {
    pollfd p{fd, POLLIN, 0};
    char c;
    // A connection counts as closed when it turns readable within 2 s and recv reports end of
    // stream or an error. Each wait may last 2 s, so the 3-second bound below holds only if the
    // server closed them all at once.
    if (poll(&p, 1, 2000) > 0 && recv(fd, &c, 1, 0) <= 0) ++closed;
    close(fd);
  }
  EXPECT_EQ(closed, open.size());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST(TranslatorProgram, RefusesToRunWithoutItsTable) {
  Program server({TRANSLATOR_SERVER_BIN, "--port", "0", "--dictionary", "/nonexistent/table.tsv"});
  std::string err = server.ErrorText();
  EXPECT_EQ(server.Stop(false), 1);
  EXPECT_NE(err.find("cannot read /nonexistent/table.tsv"), std::string::npos) << err;
}

}  // namespace
