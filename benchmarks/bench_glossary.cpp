// Glossary paging: a 20-row page of a 100 000-term table read through the
// data layer's paged select (count, then the page), first, middle and last
// page, against the sqlcipher command line running the same two statements
// on the same file (its own ".timer" figures, the key already derived).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench.h"
#include "database/sqlStatements.h"
#include "database/sqlUnit.h"
#include "platform/ado/adodb.h"

namespace {

constexpr int kTerms = 100000;
constexpr int kPageSize = 20;
// The glossary editor's list of every term with the marks of one category.
const WideString kSelect = sqlStatements::SelectAllTermsForCategory(1);

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

double ProjectPage(TSqlCommandClass& sql, int page, int rounds) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    RSqlSearchParameterControl& r = sql.SqlSearchParameterNeedNav_input;
    sql.InitParameterSet(u"SqlSearchParameterNeedNav_input");
    TSqlCommandClass::SplitToArray(r.columns, u"term.id,termE,termC,catid");
    r.sql = kSelect;
    r.pageSize = kPageSize;
    r.pageIndex = page;
    auto t0 = std::chrono::steady_clock::now();
    sql.SelectPage(r, true);
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    if (sql.resultGrid.size() != size_t(kPageSize)) {
      std::fprintf(stderr, "bench_glossary: page %d held %zu rows\n", page, sql.resultGrid.size());
      std::exit(1);
    }
  }
  return bench::Median(times);
}

// The sqlcipher shell's "Run Time: real" figures for the count and the page,
// summed; the key is derived by a first statement before the timer starts.
double ReferencePage(const std::string& db, int page, int rounds) {
  std::string script = "PRAGMA key='~7K902&!q&&';\nselect count(*) from sqlite_master;\n.timer on\n";
  const std::string select = WideToUtf8(kSelect);
  for (int i = 0; i < rounds; ++i) {
    script += "select count(*) from (" + select + ");\n";
    script += select + " limit " + std::to_string(kPageSize) + " offset " + std::to_string(page * kPageSize) + ";\n";
  }
  const std::string in = db + ".sql", out = db + ".out";
  std::ofstream(in) << script;
  bench::RunProcess({"sh", "-c", "sqlcipher '" + db + "' < '" + in + "' > '" + out + "' 2>&1"});
  std::ifstream f(out);
  std::string line;
  std::vector<double> runs;
  double pending = -1;
  while (std::getline(f, line)) {
    auto at = line.find("Run Time: real ");
    if (at == std::string::npos) continue;
    double t = std::atof(line.c_str() + at + 15);
    if (pending < 0) {
      pending = t;
    } else {
      runs.push_back(pending + t);
      pending = -1;
    }
  }
  if (runs.empty()) {
    std::fprintf(stderr, "bench_glossary: no timings from sqlcipher\n");
    std::exit(1);
  }
  return bench::Median(runs);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
  if (!bench::HaveProgram("sqlcipher")) {
    std::fprintf(stderr, "bench_glossary: the sqlcipher command line is needed as the reference\n");
    return 2;
  }
  const std::string dir = bench::ScratchDir("glossary");
  const std::string db = dir + "/Doc.dll";
  std::string script = ReadFile(TESS_SOURCE_DIR "/data/schema.sql");
  script += ";\nINSERT INTO term (termE, termC) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
            std::to_string(kTerms) + ") SELECT 'term ' || ((x * 7919) % " + std::to_string(kTerms) +
            "), 'ci ' || x FROM c;\nINSERT INTO termcattoterm (termid, catid) SELECT id, 1 FROM term WHERE id % 10 = 0";
  ado::CreateDatabaseFile(Utf8ToWide(db), TSqlCommandClass::DatabasePassword, script);

  TSqlCommandClass sql;
  sql.Connect(Utf8ToWide(db));
  const int lastPage = kTerms / kPageSize - 1;
  for (auto [label, page] : {std::pair<const char*, int>{"first", 0}, {"middle", lastPage / 2}, {"last", lastPage}}) {
    double project = ProjectPage(sql, page, rounds);
    double reference = ReferencePage(db, page, rounds);
    bench::Report(std::string("glossary ") + label + " page of 20", project * 1000, "sqlcipher shell",
                  reference * 1000, "ms");
  }
  std::filesystem::remove_all(dir);
  return 0;
}
