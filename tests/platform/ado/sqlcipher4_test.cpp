// The program's keyed files and SQLCipher 4: a file the program makes opens
// in a SQLCipher 4 client given the program's cipher settings, and a file
// that client makes with them opens in the program.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "platform/ado/adodb.h"
#include "platform/rtl/files.h"

namespace {

const WideString kPassword = u"~7K902&!q&&";

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the SQLCipher 4 client; its output, and whether it succeeded.
bool Run4(const std::string& file, const std::string& settings, const std::string& sql, std::string& out) {
  const std::string command = std::string(TESS_SQLCIPHER4_TOOL) + " run " + Quote(file) + " " +
                              Quote(rtl::WideToUtf8(kPassword)) + " " + Quote(settings) + " " + Quote(sql) + " 2>&1";
  out.clear();
  FILE* p = popen(command.c_str(), "r");
  if (!p) return false;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  const int status = pclose(p);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class SqlCipher4 : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tess_sqlcipher4_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  std::string dir_;
};

TEST_F(SqlCipher4, TheProgramsFilesOpenThereAndItsFilesOpenHere) {
  // A file of the program (SQLCipher 3) read by SQLCipher 4.
  const std::string ours = dir_ + "/Doc.dll";
  ado::CreateDatabaseFile(rtl::Utf8ToWide(ours), kPassword,
                          "CREATE TABLE term (id INTEGER PRIMARY KEY, en TEXT, zh TEXT);"
                          "INSERT INTO term (en, zh) VALUES ('glossary', '词汇表');");
  std::string out;
  ASSERT_TRUE(Run4(ours, ado::kCipherSettings, "SELECT zh FROM term;", out)) << out;
  EXPECT_NE(out.find("词汇表\n"), std::string::npos) << out;
  EXPECT_NE(out.find("cipher 3."), std::string::npos) << "the client is SQLite 3 with SQLCipher 4: " << out;

  // A file written by SQLCipher 4 with the same settings, read by the program.
  const std::string theirs = dir_ + "/made4.dll";
  ASSERT_TRUE(Run4(theirs, ado::kCipherSettings,
                   "CREATE TABLE term (id INTEGER PRIMARY KEY, en TEXT, zh TEXT);"
                   "INSERT INTO term (en, zh) VALUES ('subtitle', '字幕'); PRAGMA cipher_version;",
                   out))
      << out;
  EXPECT_EQ(out.rfind("4.", 0), 0u) << "made by SQLCipher 4: " << out;
  TADOConnection conn;
  conn.SetConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + rtl::Utf8ToWide(theirs) +
                           u";Jet OLEDB:database password=" + kPassword);
  conn.Open();
  TADOQuery q(&conn);
  q.SetSQL(u"select zh from term");
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.Fields(0).AsWideString(), u"字幕");

  // With SQLCipher 4's own settings the program's file does not open there:
  // the settings are what makes the two agree.
  EXPECT_FALSE(Run4(ours, "", "SELECT zh FROM term;", out)) << out;
}

}  // namespace
