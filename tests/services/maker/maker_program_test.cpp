/*
 * Runs the seeding and serving programs as child processes, the way they are started from a shell.
 * The first test seeds a store from the sample folder, starts the server on that store, reads the
 * real port from the server's first output line, queries two catalogue pages over HTTP and finds
 * the request in the server's error-stream log. The second test starts each program with missing
 * or bad arguments and checks its exit code and message. It also checks that a failed seeding
 * leaves no store file and no ".new" file behind.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>

#include "client_view.h"
#include "sample_site.h"
#include "services/common/program_runner.h"

namespace {

using testview::Program;

TEST(MakerPrograms, SeedThenServeFromTheCommandLine) {
  testview::TempDir dir;
  const std::string db = dir.path() + "/maker.db";
  Program seed({MAKER_SEED_BIN, "--data", TESS_SAMPLE_DIR, "--db", db});
  std::string summary = seed.FirstLine();
  // The summary line is read before the exit code is checked, so a failed seeding still shows what
  // it printed.
  ASSERT_EQ(seed.Stop(false), 0) << summary;
  EXPECT_NE(summary.find("8 courses"), std::string::npos) << summary;

  // Port 0 lets the system choose a free port, so the real port is known only from the listening
  // line, which must be read before any request.
  Program server({MAKER_SERVER_BIN, "--port", "0", "--db", db, "--course-site", "https://localhost:4431/"});
  std::string line = server.FirstLine();
  int port = testview::PortOfListeningLine(line);
  ASSERT_GT(port, 0) << line;
  EXPECT_EQ(line.rfind("maker-server listening on http://127.0.0.1:", 0), 0u) << line;
  httplib::Client client("127.0.0.1", port);
  auto r = client.Get("/vedorir/program/cat1.asp?upid=0");
  ASSERT_TRUE(r);
  // The top level of the seeded free catalogue holds three eight-field records.
  EXPECT_EQ(testview::Records(testview::BodyOf(r->body), 8).size(), 3u);
  // The course site's courses point into the course site it was given.
  r = client.Get("/vedorir/program/searchcourse.asp?num=100&key=learning&nbsp;git");
  ASSERT_TRUE(r);
  auto found = testview::Records(testview::BodyOf(r->body), 8);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0][1], "https://localhost:4431/learning/learning-git");
  EXPECT_EQ(server.Stop(), 0);
  std::string log = server.ErrorText();
  EXPECT_NE(log.find("\"GET /vedorir/program/cat1.asp?upid=0\" 200"), std::string::npos) << log;
}

TEST(MakerPrograms, RefuseToRunWithoutWhatTheyNeed) {
  testview::TempDir dir;
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    int exitCode;
    const char* message;
  } cases[] = {
      {"server without a store", {MAKER_SERVER_BIN, "--port", "0", "--db", dir.path() + "/none.db"}, 1, "no store at"},
      {"server with a bad port", {MAKER_SERVER_BIN, "--port", "http"}, 2, "bad port"},
      {"server with an unknown option", {MAKER_SERVER_BIN, "--colour", "red"}, 2, "unknown option"},
      {"seeding from a folder without data", {MAKER_SEED_BIN, "--data", dir.path(), "--db", dir.path() + "/m.db"}, 1,
       "catalogue.json"},
  };
  // Exit code 1 stands for inputs that are missing (store, data file) and 2 for misuse of the
  // command line (bad port, unknown option).
  for (const auto& c : cases) {
    Program p(c.argv);
    std::string err = p.ErrorText();
    EXPECT_EQ(p.Stop(false), c.exitCode) << c.what;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
  }
  // A failed seeding leaves no store behind for the server to pick up.
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/m.db"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/m.db.new"));
}

}  // namespace
