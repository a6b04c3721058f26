// bench_glossary [--rounds n] [terms ...]: a 20-row page (first, middle,
// last) of the glossary editor's list of every term with the marks of one
// category (default 100 000 and 1 000 000 terms, a tenth of them in the
// category) read through the data layer's paged select, pages of one
// category one after the other; then the first and the middle page right
// after a change: a term added or deleted as the editor does (through the
// program's own connection), and a term added by another program; and the
// editor's add and delete themselves. Reference: the sqlcipher command line
// running the statements the paged select ran before (a count of the whole
// select, then the page by LIMIT/OFFSET), or the same writes, on the same
// file, its own ".timer" figures, the key already derived. Medians of paired
// rounds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>

#include "bench.h"
#include "database/sqlStatements.h"
#include "database/sqlUnit.h"
#include "platform/ado/adodb.h"

namespace {

constexpr int kPageSize = 20;
// The glossary editor's list of every term with the marks of one category.
const WideString kSelect = sqlStatements::SelectAllTermsForCategory(1);

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

double Seconds(const std::chrono::steady_clock::time_point& t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One page through the data layer; the page must be full.
double ProjectPage(TSqlCommandClass& sql, int page) {
  RSqlSearchParameterControl& r = sql.SqlSearchParameterNeedNav_input;
  sql.InitParameterSet(u"SqlSearchParameterNeedNav_input");
  TSqlCommandClass::SplitToArray(r.columns, u"term.id,termE,termC,catid");
  r.sql = kSelect;
  r.pageSize = kPageSize;
  r.pageIndex = page;
  auto t0 = std::chrono::steady_clock::now();
  sql.SelectPage(r, true);
  const double t = Seconds(t0);
  if (sql.resultGrid.size() != size_t(kPageSize)) {
    std::fprintf(stderr, "bench_glossary: page %d held %zu rows\n", page, sql.resultGrid.size());
    std::exit(1);
  }
  return t;
}

// Adds one term to the category, as the editor does (the term, then its link).
void AddTerm(TSqlCommandClass& sql, int n) {
  sql.SqlSearchParameterNeedNav_input.query.reset();
  sql.mainConnection.Execute(u"insert into term (termE, termC) values (\"added " + rtl::IntToStrW(n) + u"\", \"x\")");
  sql.mainConnection.Execute(u"insert into termcattoterm (catid, termid) select 1, max(id) from term");
}

// Deletes a term of the category and its links, as the editor does.
void DeleteTerm(TSqlCommandClass& sql, int64_t id) {
  sql.SqlSearchParameterNeedNav_input.query.reset();
  sql.mainConnection.Execute(sqlStatements::DeleteTerm(id));
  sql.mainConnection.Execute(sqlStatements::DeleteLinksOfTerm(id));
}

// The sqlcipher shell's "Run Time: real" figures for the count and the page,
// summed per round; the key is derived by a first statement before the timer
// starts.
std::vector<double> ReferencePages(const std::string& db, int page, int rounds) {
  std::string script = "PRAGMA key='~7K902&!q&&';\nselect count(*) from sqlite_master;\n.timer on\n";
  const std::string select = WideToUtf8(kSelect);
  for (int i = 0; i < rounds; ++i) {
    script += "select count(*) from (" + select + ");\n";
    script += select + " limit " + std::to_string(kPageSize) + " offset " + std::to_string(page * kPageSize) + ";\n";
  }
  const std::vector<double> times = bench::ShellTimes(db, script);
  std::vector<double> runs;
  for (size_t i = 0; i + 1 < times.size(); i += 2) runs.push_back(times[i] + times[i + 1]);
  if (runs.empty()) {
    std::fprintf(stderr, "bench_glossary: no timings from sqlcipher\n");
    std::exit(1);
  }
  return runs;
}

void Measure(int terms, int rounds) {
  const std::string dir = bench::ScratchDir("glossary");
  const std::string db = dir + "/Doc.dll";
  std::string script = ReadFile(TESS_SOURCE_DIR "/data/schema.sql");
  script += ";\nINSERT INTO term (termE, termC) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
            std::to_string(terms) + ") SELECT 'term ' || ((x * 7919) % " + std::to_string(terms) +
            "), 'ci ' || x FROM c;\nINSERT INTO termcattoterm (termid, catid) SELECT id, 1 FROM term WHERE id % 10 = 0";
  ado::CreateDatabaseFile(Utf8ToWide(db), TSqlCommandClass::DatabasePassword, script);

  TSqlCommandClass sql;
  sql.Connect(Utf8ToWide(db));
  const int lastPage = terms / kPageSize - 1;
  const std::string size = std::to_string(terms);
  for (auto [label, page] : {std::pair<const char*, int>{"first", 0}, {"middle", lastPage / 2}, {"last", lastPage}}) {
    std::vector<double> project;
    ProjectPage(sql, page);  // the category's first page: its count is made here
    for (int i = 0; i < rounds; ++i) project.push_back(ProjectPage(sql, page));
    const std::vector<double> reference = ReferencePages(db, page, rounds);
    bench::Report(std::string("glossary ") + size + ", " + label + " page", bench::Median(project) * 1000,
                  "sqlcipher shell: count + LIMIT/OFFSET", bench::Median(reference) * 1000, "ms");
  }
  // A change, then one page: the page pays for whatever the change costs it.
  TSqlCommandClass other;
  other.Connect(Utf8ToWide(db));
  int added = 0;
  const std::pair<const char*, std::function<void(int)>> changes[] = {
      {"an add", [&](int) { AddTerm(sql, added++); }},
      {"a delete", [&](int i) { DeleteTerm(sql, int64_t(terms) / 2 + 10 * (i + 1)); }},
      {"another program's add", [&](int) { AddTerm(other, added++); }},
  };
  int round = 0;
  std::vector<double> writes[2];  // the editor's own add and delete themselves
  for (size_t c = 0; c < std::size(changes); ++c) {
    const auto& [change, apply] = changes[c];
    for (auto [label, page] : {std::pair<const char*, int>{"first", 0}, {"middle", lastPage / 2}}) {
      std::vector<double> afterChange;
      for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        apply(round++);
        if (c < 2) writes[c].push_back(Seconds(t0));
        afterChange.push_back(ProjectPage(sql, page));
      }
      const std::vector<double> reference = ReferencePages(db, page, rounds);
      bench::Report("glossary " + size + ", " + label + " page after " + change, bench::Median(afterChange) * 1000,
                    "sqlcipher shell: count + LIMIT/OFFSET", bench::Median(reference) * 1000, "ms");
    }
  }
  // The writes themselves (the program's lists follow them through triggers
  // of its connection), against the shell running the same statements.
  const std::string add = "insert into term (termE, termC) values ('shell', 'x');\n"
                          "insert into termcattoterm (catid, termid) select 1, max(id) from term;\n";
  std::string addScript = "PRAGMA key='~7K902&!q&&';\nselect count(*) from sqlite_master;\n.timer on\n";
  std::string deleteScript = addScript;
  for (int i = 0; i < rounds; ++i) {
    const std::string id = std::to_string(int64_t(terms) / 2 - 10 * (i + 1));
    addScript += add;
    deleteScript += "delete from term where id=" + id + ";\ndelete from termcattoterm where termid=" + id + ";\n";
  }
  for (auto [label, script, project] : {std::tuple<const char*, const std::string&, std::vector<double>&>{
                                            "adding a term and its link", addScript, writes[0]},
                                        {"deleting a term and its links", deleteScript, writes[1]}}) {
    const std::vector<double> times = bench::ShellTimes(db, script);
    std::vector<double> reference;
    for (size_t i = 0; i + 1 < times.size(); i += 2) reference.push_back(times[i] + times[i + 1]);
    bench::Report("glossary " + size + ", " + label, bench::Median(project) * 1000,
                  "sqlcipher shell: the same two statements", bench::Median(reference) * 1000, "ms");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 9;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::atoi(argv[++i]);
    else sizes.push_back(std::atoi(argv[i]));
  }
  if (sizes.empty()) sizes = {100000, 1000000};
  if (!bench::HaveProgram("sqlcipher")) {
    std::fprintf(stderr, "bench_glossary: the sqlcipher command line is needed as the reference\n");
    return 2;
  }
  for (int terms : sizes) Measure(terms, rounds);
  return 0;
}
