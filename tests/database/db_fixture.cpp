/*
 * Builds one database file per test suite with the build's database tool in a new temporary
 * folder, then gives each test a copy of it in a subfolder named after the test, with a connected
 * TSqlCommandClass pointed at that copy. SetUpTestSuite must run before any SetUp, because SetUp
 * and TemplateFile both read the shared static suiteDir_, and TearDownTestSuite deletes the whole
 * folder. The helpers run shell commands, turn query results into text lines, and compare paged
 * selects with one read of the whole result.
 */
#include "db_fixture.h"

#include <stdio.h>
#include <algorithm>
#include <stdlib.h>
#include <sys/wait.h>

#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"

namespace dbtest {

WideString* DatabaseFile::suiteDir_ = nullptr;

// Each embedded quote is closed, escaped and reopened, so it's becomes 'it'\''s' and the shell
// reads the string back literally.
std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

int RunCommand(const std::string& command, std::string* out) {
  // Stderr is merged into the pipe, so out holds both streams.
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  int status = ::pclose(p);
  if (out) *out = text;
  // The exit code on a normal exit; -1 if the process ended another way or could not be started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string DatabaseFile::TemplateFile() { return WideToUtf8(*suiteDir_) + "/template/Doc.dll"; }

void DatabaseFile::SetUpTestSuite() {
  // mkdtemp replaces the Xs in place, giving a folder name of its own.
  char tmpl[] = "/tmp/tess_db_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  suiteDir_ = new WideString(Utf8ToWide(tmpl));
  rtl::ForceDirectories(*suiteDir_ + u"/template");
  std::string out;
  // A nonzero exit from the tool fails suite setup and shows the tool's output.
  int rc = RunCommand(ShellQuote(TESS_MAKEDB) + " " + ShellQuote(TESS_SCHEMA_FILE) + " " + ShellQuote(TemplateFile()), &out);
  ASSERT_EQ(rc, 0) << out;
}

void DatabaseFile::TearDownTestSuite() {
  RunCommand("rm -rf " + ShellQuote(WideToUtf8(*suiteDir_)));
  delete suiteDir_;
  suiteDir_ = nullptr;
}

void DatabaseFile::SetUp() {
  // A subfolder per test name keeps each test's copy apart from the others.
  dir_ = *suiteDir_ + u"/" + rtl::AsciiToWide(::testing::UnitTest::GetInstance()->current_test_info()->name());
  rtl::ForceDirectories(dir_);
  path_ = dir_ + u"/Doc.dll";
  // Copying the template's bytes makes every test start from the same fresh file.
  rtl::WriteFileBytes(path_, rtl::ReadFileBytes(Utf8ToWide(TemplateFile())));
  sql_ = std::make_unique<TSqlCommandClass>();
  sql_->databasePath = path_;
  sql_->Connect(u"");
  ASSERT_TRUE(sql_->mainConnection.Connected());
}

void DatabaseFile::TearDown() { sql_.reset(); }

void DatabaseFile::Exec(const WideString& sql) { sql_->mainConnection.Execute(sql); }

// Each row becomes its columns joined by |, so a row of 1 and Null reads "1|<null>".
std::vector<WideString> DatabaseFile::Rows(const WideString& sql) {
  TADOQuery q(&sql_->mainConnection);
  q.SetSQL(sql);
  q.Open();
  std::vector<WideString> out;
  for (; !q.Eof(); q.Next()) {
    WideString line;
    for (int i = 0; i < q.FieldCount(); ++i) {
      if (i) line += u"|";
      line += q.Fields(i).IsNull() ? WideString(u"<null>") : q.Fields(i).AsWideString();
    }
    out.push_back(line);
  }
  return out;
}

void DatabaseFile::ExpectPagesAreSlices(const WideString& statement, const WideString& columns,
                                        const std::vector<Paging>& pagings, const std::string& when) {
  // The whole result, read once with no limit, is the reference for every page and gives the total
  // row count.
  RSqlSearchParameterControl& all = Sql().SqlSearchParameterNoNav_noLimit;
  TSqlCommandClass::SplitToArray(all.columns, columns);
  all.sql = statement;
  Sql().SelectPage(all, true);
  const TDArray whole = Sql().resultGrid;
  const int total = all.recordCount;
  ASSERT_EQ(int(whole.size()), total);
  for (const Paging& p : pagings) {
    const std::string what = when + ": " + WideToUtf8(statement) + " / size " + std::to_string(p.pageSize) +
                             ", page " + std::to_string(p.pageIndex) + ", skip " + std::to_string(p.skip);
    RSqlSearchParameterControl& r = Sql().SqlSearchParameterNeedNav_input;
    Sql().InitParameterSet(u"SqlSearchParameterNeedNav_input");
    TSqlCommandClass::SplitToArray(r.columns, columns);
    r.sql = statement;
    r.pageSize = p.pageSize;
    r.pageIndex = p.pageIndex;
    r.rowsToSkip = p.skip;
    Sql().SelectPage(r, true);
    ASSERT_EQ(r.recordCount, total) << what;
    if (total == 0) {
      EXPECT_TRUE(Sql().resultGrid.empty()) << what;
      continue;
    }
    // Index of the last page: 25 rows of 10 give 2 - 0 = 2, while 20 rows give 2 - 1 = 1.
    const int lastPage = total / p.pageSize - (total % p.pageSize == 0 ? 1 : 0);
    // The requested index is clipped into 0..lastPage, so 5 becomes 2 and -1 becomes 0 when
    // lastPage is 2.
    const int page = std::max(0, std::min(p.pageIndex, lastPage));
    EXPECT_EQ(r.pageIndex, page) << what;
    EXPECT_EQ(r.lastPage, lastPage) << what;
    // The page starts at size times page plus the skip, and holds at most one page of what
    // remains, none when the skip runs past the end.
    const int start = p.pageSize * page + p.skip;
    const int count = std::max(0, std::min(p.pageSize, total - start));
    ASSERT_EQ(int(Sql().resultGrid.size()), count) << what;
    for (int k = 0; k < count; ++k) {
      ODArray want = whole[size_t(start + k)];
      // The last column counts down from the page's start without subtracting the skip: 25 rows,
      // size 10, page 1 give 15, 14, 13 and so on.
      want.back() = rtl::IntToStrW(total - p.pageSize * page - k);
      EXPECT_EQ(Sql().resultGrid[size_t(k)], want) << what << " row " << k;
    }
  }
}

}  // namespace dbtest
