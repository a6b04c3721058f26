/*
 * Checks the database tool from outside. A file it makes lists every expected table in the
 * engine's command-line shell when opened with the program's key, reads nothing without a key or
 * with a wrong one, and opens with the program's own connection object. An existing file, even an
 * empty one or one that is no database, is left byte for byte as it was, and a target folder that
 * does not exist makes the tool fail. Each test works in a temporary folder of its own, removed on
 * tear down.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "database/sqlUnit.h"
#include "db_fixture.h"
#include "platform/rtl/files.h"

using dbtest::RunCommand;
using dbtest::ShellQuote;

namespace {

// These names are looked for as substrings of the shell's table listing.
const char* const kTables[] = {"termcat", "term", "termcattoterm", "webterm", "weblinks",
                               "doccat", "MAYA", "lyndacat", "lyndaitem", "term1"};

// Runs the engine's own command-line shell on a file with a key and a script.
int Shell(const std::string& file, const std::string& password, const std::string& commands, std::string* out,
          const std::string& scratch) {
  std::ofstream in(scratch, std::ios::binary | std::ios::trunc);
  // With an empty password no key line is written, so the shell opens the file without a key.
  if (!password.empty()) {
    std::string q;
    // A single quote is doubled inside the SQL literal, so o'k is written as 'o''k'.
    for (char c : password) q += c == '\'' ? std::string("''") : std::string(1, c);
    in << "PRAGMA key = '" << q << "';\n";
  }
  in << commands;
  in.close();
  // The script file is fed to the shell on standard input.
  return RunCommand("sqlcipher -batch " + ShellQuote(file) + " < " + ShellQuote(scratch), out);
}

class MakeDb : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tess_makedb_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { RunCommand("rm -rf " + ShellQuote(dir_)); }
  int Tool(const std::string& target, std::string* out) {
    return RunCommand(ShellQuote(TESS_MAKEDB) + " " + ShellQuote(TESS_SCHEMA_FILE) + " " + ShellQuote(target), out);
  }
  std::string dir_;
};

TEST_F(MakeDb, TheFileOpensInTheEnginesShellWithTheProgramsPassword) {
  const std::string password = WideToUtf8(TSqlCommandClass::DatabasePassword);
  const std::string fresh = dir_ + "/Doc.dll";
  std::string out;
  ASSERT_EQ(Tool(fresh, &out), 0) << out;
  // The file the build put beside the program, and a fresh one.
  for (const std::string& file : {std::string(TESS_BIN_DIR) + "/Doc.dll", fresh}) {
    ASSERT_TRUE(rtl::FileExists(Utf8ToWide(file))) << file;
    ASSERT_EQ(Shell(file, password, ".tables\n", &out, dir_ + "/cmd.sql"), 0) << out;
    for (const char* t : kTables) EXPECT_NE(out.find(t), std::string::npos) << file << ": " << t << "\n" << out;
    // Without the key, or with another, the shell reads nothing.
    EXPECT_NE(Shell(file, "", "SELECT count(*) FROM sqlite_master;\n", &out, dir_ + "/cmd.sql"), 0) << out;
    EXPECT_NE(out.find("file is encrypted or is not a database"), std::string::npos) << out;
    // The exit code is not checked for a wrong key; only the error text is.
    Shell(file, "wrong", "SELECT count(*) FROM sqlite_master;\n", &out, dir_ + "/cmd.sql");
    EXPECT_NE(out.find("file is encrypted or is not a database"), std::string::npos) << out;
  }
  // The program's own object opens the fresh file.
  TSqlCommandClass sql;
  sql.databasePath = Utf8ToWide(fresh);
  sql.Connect();
  EXPECT_TRUE(sql.mainConnection.Connected());
}

TEST_F(MakeDb, AnExistingFileIsNeverTouched) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Even a zero-length file counts as existing, and stays empty.
  const Case cases[] = {
      {"a text file", "not a database"},
      {"an empty file", ""},
  };
  for (const auto& c : cases) {
    const std::string file = dir_ + "/Doc.dll";
    rtl::WriteFileBytes(Utf8ToWide(file), c.bytes);
    std::string out;
    EXPECT_EQ(Tool(file, &out), 0) << c.what << ": " << out;
    EXPECT_EQ(rtl::ReadFileBytes(Utf8ToWide(file)), c.bytes) << c.what;
  }
  // Running it twice on a fresh file keeps what the program stored.
  const std::string file = dir_ + "/again.dll";
  std::string out;
  ASSERT_EQ(Tool(file, &out), 0) << out;
  {
    TSqlCommandClass sql;
    sql.Connect(Utf8ToWide(file));
    sql.mainConnection.Execute(u"insert into termcat (termcatname) values (\"kept\")");
  }
  // A second run on a file that exists must keep the row stored above, so "kept" is still found.
  ASSERT_EQ(Tool(file, &out), 0) << out;
  ASSERT_EQ(Shell(file, WideToUtf8(TSqlCommandClass::DatabasePassword), "SELECT termcatname FROM termcat;\n", &out,
                  dir_ + "/cmd.sql"),
            0)
      << out;
  EXPECT_NE(out.find("kept"), std::string::npos) << out;
  // A folder that does not exist is an error, reported as one.
  EXPECT_NE(Tool(dir_ + "/no/such/folder/Doc.dll", &out), 0);
}

}  // namespace
