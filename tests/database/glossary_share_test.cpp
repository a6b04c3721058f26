// Two programs adding glossary terms to one database file at once, each in a
// process of its own: every term ends up linked exactly once, to the category
// its program chose.
#include <map>

#include "db_fixture.h"
#include "app/tablerows.h"
#include "platform/rtl/files.h"

namespace {

using dbtest::DatabaseFile;
using dbtest::ShellQuote;

class SharedGlossary : public DatabaseFile {};

TEST_F(SharedGlossary, ProgramsAddingTermsAtOnceEachLinkTheirOwnTermsOnce) {
  const char* const prefixes[] = {"a", "b", "c"};
  for (const char* p : prefixes) Exec(u"INSERT INTO termcat (termcatname) VALUES ('" + Utf8ToWide(p) + u"')");
  const auto ids = Rows(u"SELECT id FROM termcat WHERE termcatname IN ('a', 'b', 'c') ORDER BY termcatname");
  ASSERT_EQ(ids.size(), 3u);
  sql_.reset();  // the file is the workers' now
  const int kTerms = 60;
  // Three programs at once; the shell reports each one's exit status.
  std::string command = "(";
  for (size_t i = 0; i < 3; ++i)
    command += ShellQuote(TESS_GLOSSARY_WORKER) + " " + ShellQuote(WideToUtf8(path_)) + " " + WideToUtf8(ids[i]) +
               " " + std::to_string(kTerms) + " " + prefixes[i] + " & ";
  command += "wait %1; a=$?; wait %2; b=$?; wait %3; c=$?; echo exit $a $b $c)";
  std::string out;
  ASSERT_EQ(dbtest::RunCommand(command, &out), 0) << out;
  EXPECT_NE(out.find("exit 0 0 0"), std::string::npos) << out;

  sql_ = std::make_unique<TSqlCommandClass>();
  sql_->databasePath = path_;
  sql_->Connect(u"");
  // term -> the categories it is linked to.
  std::map<std::string, std::vector<std::string>> links;
  for (const WideString& row : Rows(u"SELECT t.termE, l.catid FROM term t LEFT JOIN termcattoterm l ON l.termid = t.id")) {
    const std::string line = WideToUtf8(row);
    const size_t bar = line.find('|');
    links[line.substr(0, bar)].push_back(line.substr(bar + 1));
  }
  EXPECT_EQ(links.size(), size_t(3 * kTerms));
  for (const auto& [term, categories] : links) {
    const std::string expected = WideToUtf8(ids[size_t(term[0] - 'a')]);
    EXPECT_EQ(categories, std::vector<std::string>{expected}) << term;
  }
  EXPECT_EQ(Rows(u"SELECT count(*) FROM termcattoterm WHERE termid NOT IN (SELECT id FROM term)"),
            std::vector<WideString>{u"0"});
}

}  // namespace

namespace {

// A row another program adds right after this one's term (a trigger stands in
// for it, so that it lands every time): the link still names this term.
TEST_F(SharedGlossary, AnAddedTermIsLinkedByItsOwnKeyNotTheNewestRow) {
  Exec(u"INSERT INTO termcat (termcatname) VALUES ('mine')");
  const WideString category = Rows(u"SELECT id FROM termcat WHERE termcatname = 'mine'").at(0);
  Exec(u"CREATE TRIGGER intruder AFTER INSERT ON term WHEN NEW.termE NOT LIKE 'other%' BEGIN "
       u"INSERT INTO term (termE, termC) VALUES ('other' || NEW.id, 'x'); END");
  const WideString id = app::AddLinkedTerm(Sql(), std::stoi(WideToUtf8(category)), u"mine", u"c");
  EXPECT_EQ(Rows(u"SELECT id FROM term WHERE termE = 'mine'"), std::vector<WideString>{id});
  EXPECT_EQ(Rows(u"SELECT t.termE FROM termcattoterm l JOIN term t ON t.id = l.termid"),
            std::vector<WideString>{u"mine"});
  // The same English text again adds nothing.
  EXPECT_EQ(app::AddLinkedTerm(Sql(), std::stoi(WideToUtf8(category)), u"mine", u"d"), u"");
  EXPECT_EQ(Rows(u"SELECT count(*) FROM termcattoterm"), std::vector<WideString>{u"1"});
}

}  // namespace
