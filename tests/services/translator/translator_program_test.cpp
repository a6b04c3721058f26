#include <gtest/gtest.h>
#include <httplib.h>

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
  auto r = client.Post("/translate?", "doctype=json&type=AUTO&i=Hello, world.", "application/x-www-form-urlencoded");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("\"tgt\":\"你好，世界。\"}"), std::string::npos) << r->body;
  EXPECT_EQ(server.Stop(), 0);
  EXPECT_NE(server.ErrorText().find("\"POST /translate?\" 200"), std::string::npos);
}

TEST(TranslatorProgram, RefusesToRunWithoutItsTable) {
  Program server({TRANSLATOR_SERVER_BIN, "--port", "0", "--dictionary", "/nonexistent/table.tsv"});
  std::string err = server.ErrorText();
  EXPECT_EQ(server.Stop(false), 1);
  EXPECT_NE(err.find("cannot read /nonexistent/table.tsv"), std::string::npos) << err;
}

}  // namespace
