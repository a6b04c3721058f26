// Pages of the glossary's long lists: every page holds the rows and row
// numbers of that slice of the whole list, also after terms and links are
// added or deleted (through this connection or another program's), however
// the page is found.
#include <gtest/gtest.h>

#include "database/sqlStatements.h"
#include "database/sqlUnit.h"
#include "db_fixture.h"
#include "platform/rtl/sysutils.h"

using dbtest::DatabaseFile;

namespace {


class Pages : public DatabaseFile {
 protected:
  // 700 terms, ids with gaps; category 1 holds every third term, a few of
  // them twice; category 2 every seventh; some links point at no term and
  // some have no term at all.
  void SetUp() override {
    DatabaseFile::SetUp();
    Exec(u"insert into termcat (id, termcatname) values (1, \"one\")");
    Exec(u"insert into termcat (id, termcatname) values (2, \"two\")");
    Exec(u"insert into term (termE, termC) with recursive c(x) as (select 1 union all select x + 1 from c where x < 700) "
         u"select 'term ' || x, 'ci ' || (x % 13) from c");
    Exec(u"delete from term where id % 11 = 5");
    Exec(u"insert into termcattoterm (catid, termid) select 1, id from term where id % 3 = 0");
    Exec(u"insert into termcattoterm (catid, termid) select 1, id from term where id % 40 = 0");
    Exec(u"insert into termcattoterm (catid, termid) select 2, id from term where id % 7 = 0");
    Exec(u"insert into termcattoterm (catid, termid) values (1, 99999)");
    Exec(u"insert into termcattoterm (catid, termid) values (1, null)");
    Exec(u"insert into termcattoterm (catid, termid) values (2, null)");
  }

  // First, middle and last pages (indexes past the end are clipped), pages
  // of other sizes, pages with rows skipped.
  const std::vector<Paging> pagings_ = {{20, 0, 0}, {20, 3, 0},  {20, 12, 0}, {20, 999, 0}, {20, 3, 7},
                                        {7, 20, 0},  {16, 2, 0}, {1, 200, 0}, {50, 2, 45},  {1, 999, 0}};
  void ExpectPagesAreSlices(const WideString& statement, const WideString& columns, const std::string& when) {
    DatabaseFile::ExpectPagesAreSlices(statement, columns, pagings_, when);
  }

  void ExpectEveryListPaged(const std::string& when) {
    const std::pair<WideString, WideString> lists[] = {
        {sqlStatements::SelectAllTermsForCategory(1), sqlStatements::AllTermColumns},
        {sqlStatements::SelectAllTermsForCategory(2), sqlStatements::AllTermColumns},
        {sqlStatements::SelectCategoryTerms(1), sqlStatements::CategoryTermColumns},
        {u"select * from term left join termcattoterm on termcattoterm.termid=term.id order by term.id",
         sqlStatements::AllTermColumns},
        {sqlStatements::SelectCategoryTerms(2), sqlStatements::CategoryTermColumns},
        // A Null key: last when descending, first when ascending.
        {u"select * from termcattoterm where catid=2 order by termid desc", u"termid,catid"},
        {u"select * from termcattoterm where catid=2 order by termid", u"termid,catid"},
        // Equal keys, Nulls among them.
        {u"select * from termcattoterm order by termid desc", u"termid,catid"},
        // Subqueries that must not be read as a join of their table.
        {u"select * from term left join (select * from termcattoterm where catid=1 order by id desc limit 5) as "
         u"termcattoterm on termcattoterm.termid=term.id order by term.id desc",
         sqlStatements::AllTermColumns},
        {u"select * from term left join (select * from termcattoterm where catid=1 or catid=2) as l on l.termid=term.id "
         u"order by term.id desc",
         u"term.id,catid"},
        {u"select * from term left join (select * from termcattoterm where catid=2 limit 5) as termcattoterm on "
         u"termcattoterm.termid=term.id order by term.id desc",
         sqlStatements::AllTermColumns},
        // A text key: read by position.
        {u"select * from term order by termC desc", u"termC"},
    };
    for (const auto& [statement, columns] : lists) ExpectPagesAreSlices(statement, columns, when);
  }
};

TEST_F(Pages, EveryPageIsThatSliceOfTheWholeListAlsoAfterChanges) {
  ExpectEveryListPaged("as made");
  // Terms added and linked, one twice, through the program's own connection.
  Exec(u"insert into term (termE, termC) values (\"new one\", \"x\")");
  Exec(u"insert into termcattoterm (catid, termid) select 1, max(id) from term");
  Exec(u"insert into termcattoterm (catid, termid) select 1, max(id) from term");
  Exec(u"insert into termcattoterm (catid, termid) select 2, id from term where id % 5 = 1");
  ExpectEveryListPaged("after adds");
  Exec(sqlStatements::DeleteTerm(300));
  Exec(sqlStatements::DeleteLinksOfTerm(300));
  Exec(sqlStatements::DeleteLinksOfCategory(2));
  Exec(u"delete from term where id < 40");
  ExpectEveryListPaged("after deletes");
}

// Which lists are paged by key: those ordered by a whole-number key that no
// two rows share. (Their pages are checked above; here that the key is used.)
TEST_F(Pages, ListsOrderedByAUniqueNumberArePagedByKey) {
  const std::pair<WideString, bool> cases[] = {
      {sqlStatements::SelectAllTermsForCategory(2), true},
      {sqlStatements::SelectCategoryTerms(2), true},
      {u"select * from termcattoterm where catid=2 order by termid desc", true},
      {u"select * from termcat order by id", true},
      {sqlStatements::SelectAllTermsForCategory(1), false},  // a term linked twice
      {u"select * from term order by termC desc", false},    // text
      {u"select * from termcattoterm order by termid", false},  // Nulls and equal keys
      {u"select * from termcat order by upid", false},
      {u"select id, termcatname from termcat order by id", false},
      {u"select * from termcat where id > 0 group by upid order by id", false},
      {u"select * from termcat order by id, termcatname", false},
      {u"select * from termcat order by 1", false},
  };
  for (const auto& [statement, keyed] : cases) {
    keyedPages::TKeyedPages pages;
    EXPECT_GT(pages.Count(Sql().mainConnection, statement), keyed ? 0 : -2) << WideToUtf8(statement);
    EXPECT_EQ(pages.PageAt(Sql().mainConnection, statement, 1).has_value(), keyed) << WideToUtf8(statement);
  }
}

// A list paged by key whose keys stop being unique (a term linked twice) is
// read by position from then on, through the same query.
TEST_F(Pages, AListWhoseKeysBecomeEqualIsReadByPositionThen) {
  const WideString statement = sqlStatements::SelectAllTermsForCategory(2);
  ExpectPagesAreSlices(statement, sqlStatements::AllTermColumns, "unique keys");
  Exec(u"insert into termcattoterm (catid, termid) values (2, 350)");
  ExpectPagesAreSlices(statement, sqlStatements::AllTermColumns, "a term linked twice");
}

TEST_F(Pages, AChangeByAnotherProgramIsSeenOnTheNextPage) {
  const WideString statement = sqlStatements::SelectAllTermsForCategory(1);
  ExpectPagesAreSlices(statement, sqlStatements::AllTermColumns, "before");
  TSqlCommandClass other;
  other.Connect(path_);
  other.mainConnection.Execute(u"delete from term where id > 600");
  other.mainConnection.Execute(u"insert into termcattoterm (catid, termid) values (1, 31)");
  ExpectPagesAreSlices(statement, sqlStatements::AllTermColumns, "after the other program's change");
}

// Opening a file adds the index the glossary's lists look terms up by; a file
// where it cannot be made (here: without the table) is opened all the same.
TEST_F(DatabaseFile, OpeningAFileAddsTheIndexOfTheGlossaryLinks) {
  const WideString index = u"select name from sqlite_master where name=\"termcattoterm_catid_termid\"";
  Exec(u"drop index termcattoterm_catid_termid");
  ASSERT_TRUE(Rows(index).empty());
  Sql().Connect(path_);
  EXPECT_EQ(Rows(index), std::vector<WideString>{u"termcattoterm_catid_termid"});
  // The category first: a category's links are one range of it.
  EXPECT_EQ(Rows(u"pragma index_info(termcattoterm_catid_termid)"),
            (std::vector<WideString>{u"0|1|catid", u"1|2|termid"}));

  Exec(u"drop table termcattoterm");
  EXPECT_NO_THROW(Sql().Connect(path_));
  EXPECT_TRUE(Sql().mainConnection.Connected());
  EXPECT_TRUE(Rows(index).empty());
}

}  // namespace
