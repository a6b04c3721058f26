// Database files for the tests: one file made by the program's database tool
// per test program, copied into a folder of its own for every test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/sqlUnit.h"

namespace dbtest {

// Runs a command line; returns its exit status and puts its output (stdout
// and stderr) into out.
int RunCommand(const std::string& command, std::string* out = nullptr);
std::string ShellQuote(const std::string& s);

class DatabaseFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The object, pointed at this test's copy and connected.
  TSqlCommandClass& Sql() { return *sql_; }
  // Runs a statement on the test's file.
  void Exec(const WideString& sql);
  // Rows of a select as "a|b" lines, Null shown as "<null>".
  std::vector<WideString> Rows(const WideString& sql);

  struct Paging {
    int pageSize, pageIndex, skip;
  };
  // Each page of the statement read through a paged set holds that slice of
  // the whole result read at once: the same cells, the row numbers counting
  // down from the page's start (skipped rows not counted), the page index
  // clipped to the last page.
  void ExpectPagesAreSlices(const WideString& statement, const WideString& columns,
                            const std::vector<Paging>& pagings, const std::string& when = "");

  static std::string TemplateFile();
  static WideString* suiteDir_;
  WideString dir_;
  WideString path_;
  std::unique_ptr<TSqlCommandClass> sql_;
};

}  // namespace dbtest
