// Pages of the glossary's long lists: every page holds the rows and row
// numbers of that slice of the whole list, also after terms and links are
// added or deleted (through this connection or another program's), however
// the page is found.
#include <gtest/gtest.h>

#include <functional>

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
        // Links with their terms: Null keys, keys repeated by the first table.
        {u"select * from termcattoterm left join term on term.id=termcattoterm.termid order by termcattoterm.termid",
         u"termid,catid,termE"},
        {u"select * from termcattoterm as l left join term as t on l.termid=t.id and t.termC<>'ci 3' order by l.termid "
         u"desc",
         u"termid,catid,termE"},
        {u"select * from termcattoterm as a left join termcattoterm as b on b.termid=a.termid order by a.termid",
         u"a.termid"},
        {u"select * from term inner join termcattoterm on termcattoterm.termid=term.id order by term.id desc",
         sqlStatements::AllTermColumns},
        // A join condition naming the first table.
        {u"select * from term left join termcattoterm on termcattoterm.termid=term.id and term.termC<>'ci 3' order by "
         u"term.id desc",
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

// ---- Pages right after a change, the count kept and only the changed keys read again

// The lists whose counts follow this program's own changes: joins on the
// key, Null keys first and last, keys that repeat.
const std::pair<WideString, WideString> kFollowedLists[] = {
    {sqlStatements::SelectAllTermsForCategory(1), sqlStatements::AllTermColumns},
    {sqlStatements::SelectAllTermsForCategory(2), sqlStatements::AllTermColumns},
    {sqlStatements::SelectCategoryTerms(1), sqlStatements::CategoryTermColumns},
    {sqlStatements::SelectCategoryTerms(2), sqlStatements::CategoryTermColumns},
    {u"select * from term left join termcattoterm on termcattoterm.termid=term.id order by term.id",
     sqlStatements::AllTermColumns},
    {u"select * from termcattoterm where catid=2 order by termid desc", u"termid,catid"},
    {u"select * from termcattoterm where catid=2 order by termid", u"termid,catid"},
    {u"select * from termcattoterm order by termid desc", u"termid,catid"},
};

class PagesAfterAChange;
struct ChangeCase {
  const char* name;
  std::function<void(PagesAfterAChange&)> apply;
};

class PagesAfterAChange : public Pages, public ::testing::WithParamInterface<ChangeCase> {
 public:
  using Pages::Exec;
  using Pages::Rows;
  using Pages::Sql;
  using Pages::path_;
  using Pages::ExpectPagesAreSlices;
  // Every page of every list is that slice of the whole list; with
  // `followed`, the first page of each list after the change was had with
  // its count kept, not made again from every row.
  void Check(const std::string& when, bool followed) {
    for (const auto& [statement, columns] : kFollowedLists) {
      if (followed) {
        RSqlSearchParameterControl& r = Sql().SqlSearchParameterNeedNav_input;
        Sql().InitParameterSet(u"SqlSearchParameterNeedNav_input");
        TSqlCommandClass::SplitToArray(r.columns, columns);
        r.sql = statement;
        r.pageIndex = 1;
        Sql().SelectPage(r, true);
        EXPECT_NE(Sql().Pages().LastCount(), keyedPages::TKeyedPages::TLastCount::Made)
            << when << ": " << WideToUtf8(statement);
      }
      ExpectPagesAreSlices(statement, columns, when);
    }
  }
  std::vector<int64_t> Ids(const WideString& sql) {
    std::vector<int64_t> ids;
    for (const WideString& row : Rows(sql)) ids.push_back(rtl::StrToInt64(row));
    return ids;
  }
  // The key noted first in run `run` of the lists of every term, and of the
  // lists of category 2's links, as the counts were made.
  int64_t NotedTerm(size_t run) { return Ids(u"select id from term order by id desc").at(run * keyedPages::PageStride); }
  int64_t NotedLink(size_t run) {
    return Ids(u"select termid from termcattoterm where catid=2 and termid is not null order by termid desc")
        .at(run * keyedPages::PageStride);
  }
  // A noted term whose neighbouring id (+1 or -1) is free.
  int64_t NotedTermBeside(int step) {
    for (size_t run = 1;; ++run) {
      const int64_t id = NotedTerm(run);
      if (Rows(u"select id from term where id=" + rtl::IntToStrW(id + step)).empty()) return id;
    }
  }
  void AddTerm(int64_t id, std::initializer_list<int> categories) {
    Exec(u"insert into term (id, termE, termC) values (" + rtl::IntToStrW(id) + u", \"added\", \"x\")");
    for (int c : categories)
      Exec(u"insert into termcattoterm (catid, termid) values (" + rtl::IntToStrW(c) + u", " + rtl::IntToStrW(id) + u")");
  }
  void DeleteTerm(int64_t id) {
    Exec(sqlStatements::DeleteTerm(id));
    Exec(sqlStatements::DeleteLinksOfTerm(id));
  }
  void Other(const WideString& sql) {
    TSqlCommandClass other;
    other.Connect(path_);
    other.mainConnection.Execute(sql);
  }
  WideString N(int64_t n) { return rtl::IntToStrW(n); }
};

const ChangeCase kChanges[] = {
    {"TermsAddedJustBeforeAndAfterNotedKeys",
     [](PagesAfterAChange& t) {
       t.AddTerm(t.NotedTermBeside(+1) + 1, {2});
       t.AddTerm(t.NotedTermBeside(-1) - 1, {1});
       t.Check("terms added beside noted keys", true);
     }},
    {"LinksAddedAtNotedKeys",
     [](PagesAfterAChange& t) {
       t.Exec(u"insert into termcattoterm (catid, termid) values (2, " + t.N(t.NotedLink(2)) + u")");
       t.Exec(u"insert into termcattoterm (catid, termid) values (1, " + t.N(t.NotedTerm(3)) + u")");
       t.Check("links added at noted keys", true);
     }},
    {"KeysAddedAtBothEndsAndASecondNull",
     [](PagesAfterAChange& t) {
       t.AddTerm(5000, {2});
       t.AddTerm(-3, {1, 2});
       t.Exec(u"insert into termcattoterm (catid, termid) values (2, null)");
       t.Check("keys added at both ends", true);
     }},
    {"NotedKeysDeleted",
     [](PagesAfterAChange& t) {
       const int64_t link = t.NotedLink(1);
       t.DeleteTerm(t.NotedTerm(2));
       t.Exec(u"delete from termcattoterm where catid=2 and termid=" + t.N(link));
       t.Check("noted keys deleted", true);
     }},
    {"WholeRunsDeleted",
     [](PagesAfterAChange& t) {
       const int64_t from = t.NotedLink(4), to = t.NotedLink(2);
       t.Exec(u"delete from term where id between " + t.N(t.NotedTerm(5)) + u" and " + t.N(t.NotedTerm(3)));
       t.Exec(u"delete from termcattoterm where catid=2 and termid between " + t.N(from) + u" and " + t.N(to));
       t.Check("whole runs deleted", true);
     }},
    {"FirstAndLastRunsDeleted",
     [](PagesAfterAChange& t) {
       t.Exec(u"delete from term where id > " + t.N(t.NotedTerm(1)) + u" or id < 30");
       t.Exec(u"delete from termcattoterm where termid is null");
       t.Check("the first and last runs deleted", true);
     }},
    {"KeysEdited",
     [](PagesAfterAChange& t) {
       const int64_t from = t.NotedLink(1), to = t.NotedLink(3) + 1;
       t.Exec(u"update term set id=6000 where id=" + t.N(t.NotedTerm(2)));
       t.Exec(u"update term set id=-7 where id=" + t.N(t.NotedTerm(6)));
       t.Exec(u"update termcattoterm set termid=" + t.N(to) + u" where catid=2 and termid=" + t.N(from));
       t.Check("keys edited", true);
     }},
    {"LinksMovedBetweenCategories",
     [](PagesAfterAChange& t) {
       t.Exec(u"update termcattoterm set catid=2 where catid=1 and termid between 300 and 360");
       t.Exec(u"update termcattoterm set catid=1 where catid=2 and termid between 100 and 130");
       t.Check("links moved between categories", true);
     }},
    {"RowsReplaced",
     [](PagesAfterAChange& t) {
       // A replace takes away the row of the same id, whose key is another.
       const int64_t link = t.Ids(u"select id from termcattoterm where catid=2 and termid=" + t.N(t.NotedLink(1))).at(0);
       t.Exec(u"insert or replace into termcattoterm (id, catid, termid) values (" + t.N(link) + u", 1, 1)");
       const int64_t other = t.Ids(u"select id from termcattoterm where catid=2 and termid=" + t.N(t.NotedLink(3))).at(0);
       const int64_t gone = t.Ids(u"select id from termcattoterm where catid=2 and termid=" + t.N(t.NotedLink(4))).at(0);
       t.Exec(u"update or replace termcattoterm set id=" + t.N(gone) + u", catid=1 where id=" + t.N(other));
       t.Exec(u"insert or replace into term (id, termE, termC) values (" + t.N(t.NotedTerm(2)) + u", \"new\", \"x\")");
       t.Check("rows replaced", true);
     }},
    {"ATransactionRolledBackAfterPagesReadInsideIt",
     [](PagesAfterAChange& t) {
       t.Sql().mainConnection.BeginTrans();
       t.AddTerm(5000, {2});
       t.DeleteTerm(t.NotedTerm(2));
       t.Check("inside the transaction", true);
       t.Sql().mainConnection.RollbackTrans();
       t.Check("after the rollback", true);
     }},
    {"ASavepointRolledBackTheTransactionCommitted",
     [](PagesAfterAChange& t) {
       t.Sql().mainConnection.BeginTrans();
       t.AddTerm(5001, {2});
       t.Check("inside the transaction", true);
       t.Sql().mainConnection.BeginTrans();
       t.DeleteTerm(t.NotedTerm(3));
       t.Exec(u"update termcattoterm set catid=2 where termid between 200 and 260");
       t.Check("inside the savepoint", true);
       t.Sql().mainConnection.RollbackTrans();
       t.Check("after the savepoint's rollback", true);
       t.Sql().mainConnection.CommitTrans();
       t.Check("after the commit", true);
       t.AddTerm(5002, {1});
       t.Check("after a change since", true);
     }},
    {"ListsCountedInsideATransactionThatIsRolledBack",
     [](PagesAfterAChange& t) {
       t.Sql().Connect(t.path_);  // nothing kept but the first list's count
       t.ExpectPagesAreSlices(kFollowedLists[0].first, kFollowedLists[0].second, "before the transaction");
       t.Sql().mainConnection.BeginTrans();
       t.AddTerm(5000, {1, 2});
       t.DeleteTerm(t.NotedTerm(1));
       t.Check("counted inside the transaction", false);
       t.Sql().mainConnection.RollbackTrans();
       t.Check("after the rollback", false);
       t.AddTerm(5001, {2});
       t.Check("after a change since", true);
     }},
    {"AnotherProgramsChangeBetweenThisProgramsOwn",
     [](PagesAfterAChange& t) {
       t.AddTerm(5000, {2});
       t.Other(u"delete from term where id between 100 and 200");
       t.DeleteTerm(t.NotedTerm(2));
       t.Check("the other program's change among", false);
       t.AddTerm(5001, {2});
       t.Check("this program's change after", true);
       t.Other(u"insert into termcattoterm (catid, termid) values (2, 31)");
       t.Check("the other program's change after", false);
     }},
    {"KeysThatAreNoWholeNumbers",
     [](PagesAfterAChange& t) {
       t.Exec(u"insert into termcattoterm (catid, termid) values (2, \"abc\")");
       t.Exec(u"insert into termcattoterm (catid, termid) values (2, 2.5)");
       t.Check("keys that are no whole numbers", false);
       t.Exec(u"delete from termcattoterm where termid=\"abc\" or termid=2.5");
       t.Check("those keys gone again", false);
     }},
    {"EveryLinkDeletedThenAddedAgain",
     [](PagesAfterAChange& t) {
       t.Exec(u"delete from termcattoterm");
       t.Check("every link deleted", false);
       t.Exec(u"insert into termcattoterm (catid, termid) select 2, id from term where id % 5 = 0");
       t.Check("links added again", false);
     }},
};

TEST_P(PagesAfterAChange, EveryPageIsThatSliceOfTheWholeList) {
  Check("as made", false);
  GetParam().apply(*this);
}

INSTANTIATE_TEST_SUITE_P(Changes, PagesAfterAChange, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// Lists whose rows hang on more than the rows of their own key, or whose
// from clause is not a chain of joins on it: every change makes their count
// again (a followed count would miss these).
TEST_F(Pages, ListsThatCannotBeFollowedAreCountedAgainAfterAChange) {
  const std::pair<WideString, WideString> lists[] = {
      {u"select * from term, termcattoterm where termcattoterm.termid=term.id and catid=2 order by term.id desc",
       u"term.id,termE"},
      {u"select * from term where id in (select termid from termcattoterm where catid=2) order by id desc", u"id,termE"},
      {u"select * from termcattoterm inner join term on term.id=termcattoterm.termid where catid=2 order by "
       u"termcattoterm.id desc",
       u"termcattoterm.id,termE"},
      {u"select * from term left join termcattoterm on termcattoterm.termid=term.id and termcattoterm.catid=2 left "
       u"join termcat on termcat.id=termcattoterm.catid order by term.id desc",
       u"term.id,termcatname"},
  };
  for (const auto& [statement, columns] : lists) ExpectPagesAreSlices(statement, columns, "as made");
  Exec(u"delete from termcattoterm where catid=2 and termid between 100 and 300");
  Exec(u"delete from term where id between 400 and 500");
  Exec(u"delete from termcat where id=2");
  for (const auto& [statement, columns] : lists) ExpectPagesAreSlices(statement, columns, "after deletes");
}

// A temporary table of the same name hides the file's table from the list:
// the list reads it from then on, changes and all.
TEST_F(Pages, AListReadsATemporaryTableThatHidesItsTable) {
  const WideString statement = u"select * from termcattoterm where catid=2 order by termid desc";
  ExpectPagesAreSlices(statement, u"termid,catid", "as made");
  Exec(u"create temp table termcattoterm as select * from main.termcattoterm where termid % 2 = 0");
  ExpectPagesAreSlices(statement, u"termid,catid", "hidden by a temporary table");
  Exec(u"delete from termcattoterm where termid < 300");
  ExpectPagesAreSlices(statement, u"termid,catid", "after a delete from the temporary table");
}

// A table with a column no two rows may share: a row added with the same
// value replaces the old row, whose key no trigger reports.
TEST_F(Pages, ListsOfATableWithAnotherUniqueColumnAreCountedAgainAfterAChange) {
  Exec(u"create table tag (id integer primary key, name text unique, termid integer)");
  Exec(u"insert into tag (name, termid) select 'tag ' || id, id from term");
  const WideString statement = u"select * from tag order by termid desc";
  ExpectPagesAreSlices(statement, u"termid,name", "as made");
  Exec(u"insert or replace into tag (name, termid) values ('tag 300', 5000)");
  ExpectPagesAreSlices(statement, u"termid,name", "after a row replaced by name");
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
