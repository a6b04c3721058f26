/*
 * Checks that the sqlStatements builders give exact SQL texts, then runs those statements through
 * the fixture's Sql() command object against a real database file. The Tables helpers work by
 * filling one of the parameter records that Sql() holds, calling one of its entry points, and
 * reading back recordCount, query or resultGrid. Because these records are shared, each helper
 * overwrites sql (and columns where needed) before its call. Tests that use Glossary() rely on its
 * rows getting ids 1, 2 and 3 in insertion order.
 */
#include <gtest/gtest.h>

#include "database/sqlStatements.h"
#include "db_fixture.h"
#include "platform/rtl/sysutils.h"

using dbtest::DatabaseFile;
namespace st = sqlStatements;

namespace {

// Texts are compared character for character, so spacing inside them counts, such as the two
// spaces before "order by" after a where clause.
TEST(Statements, TextsOfTheTableShapes) {
  struct Case {
    WideString built;
    const char16_t* expected;
  };
  // QuoteText doubles every double quote inside the value and wraps the result in quotes: a"b
  // becomes "a""b". The last case shows that a value full of quotes and an or clause still ends up
  // as one quoted literal.
  const Case cases[] = {
      {st::SelectTable(u"termcat"), u"select * from termcat"},
      {st::SelectCategoryTerms(3),
       u"select * from term left join termcattoterm on termcattoterm.termid=term.id where catid=3  order by term.id desc"},
      {st::SelectAllTermsForCategory(3),
       u"select * from term left join (select * from termcattoterm where catid=3) as termcattoterm on "
       u"termcattoterm.termid=term.id order by term.id desc"},
      {st::SelectGlossaryTerms(0),
       u"select * from term left join termcattoterm on termcattoterm.termid=term.id order by termc desc"},
      {st::SelectGlossaryTerms(4),
       u"select * from term left join termcattoterm on termcattoterm.termid=term.id where catid=4  order by termc desc"},
      {st::SelectDocuments(), u"select * from doccat order by id desc"},
      {st::FindTerm(u"9767"), u"select * from term where termE=\"9767\""},
      {st::SelectNewest(u"term", u"", u"id"), u"select * from term order by id desc"},
      {st::SelectNewest(u"termcattoterm", st::LinkCondition(2, 9), u"termid"),
       u"select * from termcattoterm where catid=2 and termid=9 order by termid desc"},
      {st::FindDocument(u"http://a/b.html"), u"select * from doccat where url=\"http://a/b.html\""},
      {st::FindWebTerm(u"Layer"), u"select * from webterm where termE=\"Layer\""},
      {st::FindWebLink(u"http://a/"), u"select * from weblinks where weblink=\"http://a/\""},
      {st::SelectUnfinishedLinks(), u"select * from weblinks where finished=0"},
      {st::FindMayaTerm(u"Render"), u"select * from MAYA where termE=\"Render\""},
      {st::SelectFirstById(u"termcat", 5), u"select top 1 * from termcat where id=5"},
      {st::SelectFirstByKey(u"lyndaitem", u"id", 8), u"select top 1 * from lyndaitem where id=8"},
      {st::SelectWebLinkForUpdate(u"http://a/"), u"select top 1 * from weblinks where weblink=\"http://a/\""},
      {st::SelectRowsByKey(u"term1", u"id", 6), u"select * from term1 where id=6"},
      {st::DeleteCategory(5), u"delete from termcat where id=5"},
      {st::DeleteTermsOfCategory(5), u"delete from term where id in (select termid from termcattoterm where catid=5)"},
      {st::DeleteLinksOfCategory(5), u"delete from termcattoterm where catid=5"},
      {st::DeleteTerm(7), u"delete from term where id=7"},
      {st::DeleteLinksOfTerm(7), u"delete from termcattoterm where termid=7"},
      {st::DeleteDocument(2), u"delete from doccat where id=2"},
      // Every text value is quoted the same way.
      {st::QuoteText(u"a\"b"), u"\"a\"\"b\""},
      {st::QuoteText(u""), u"\"\""},
      {st::FindWebLink(u"x\" or \"1\"=\"1"), u"select * from weblinks where weblink=\"x\"\" or \"\"1\"\"=\"\"1\""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.built, c.expected);
}

// The program's statements run against the real tables.
class Tables : public DatabaseFile {
 protected:
  // The column list and the whole-table select tell InsertRows where the rows go. The rows are
  // moved into Sql().insertGrid, so the argument is consumed.
  void Insert(const char16_t* table, const char16_t* columns, TDArray rows) {
    RSqlSearchParameterControl& r = Sql().singleResultNoPage;
    TSqlCommandClass::SplitToArray(r.columns, columns);
    r.sql = st::SelectTable(table);
    Sql().insertGrid = std::move(rows);
    Sql().InsertRows(r);
  }
  void Execute(const WideString& statement) {
    Sql().singleResultNoPage.sql = statement;
    Sql().ExecSql(Sql().singleResultNoPage);
  }
  // Clears callerFlag before each call so that a value left by an earlier use of this shared
  // record does not carry over. The result is copied out of Sql().resultGrid so that the returned
  // rows stay the same after later calls.
  TDArray List(const WideString& sql, const char16_t* columns) {
    RSqlSearchParameterControl& r = Sql().SqlSearchParameterNoNav_noLimit;
    TSqlCommandClass::SplitToArray(r.columns, columns);
    r.sql = sql;
    r.callerFlag = 0;
    Sql().SelectPage(r, true);
    TDArray copy;
    TSqlCommandClass::CopyGrid(Sql().resultGrid, copy, 0);
    return copy;
  }
  // Reads only the record count; columns keep whatever the last user of this record set.
  int Count(const WideString& sql) {
    RSqlSearchParameterControl& r = Sql().exposed_SqlSearchParameterNoNeedNav;
    r.sql = sql;
    Sql().SelectPage(r, false);
    return r.recordCount;
  }
  // SelectNewest orders descending by the column, so the query's current row holds the largest
  // value. With Glossary's terms, Newest(term, "", id) gives "3", and it gives an empty string
  // when nothing matches.
  WideString Newest(const char16_t* table, const WideString& condition, const char16_t* column) {
    RSqlSearchParameterControl& r = Sql().exposed_SqlSearchParameterNoNeedNav;
    TSqlCommandClass::SplitToArray(r.columns, column);
    r.sql = st::SelectNewest(table, condition, column);
    Sql().SelectPage(r, false);
    return r.recordCount > 0 ? r.query->FieldByName(column).AsWideString() : WideString();
  }
  // Two categories; term 1 in both, term 2 in category 1, term 3 in none.
  void Glossary() {
    // Categories get ids 1 and 2, terms get 1 to 3, and the links are (1,1), (1,2) and (2,1).
    Insert(u"termcat", st::NewCategoryColumns, {{u"Maya"}, {u"Office"}});
    Insert(u"term", st::NewTermColumns, {{u"render", u"渲染"}, {u"layer", u"图层"}, {u"mesh", u"网格"}});
    Insert(u"termcattoterm", st::NewLinkColumns, {{u"1", u"1"}, {u"1", u"2"}, {u"2", u"1"}});
  }
};

TEST_F(Tables, GlossaryListsNameTheTermIdOfTheJoin) {
  Glossary();
  EXPECT_EQ(List(st::SelectTable(u"termcat"), st::CategoryColumns),
            (TDArray{{u"1", u"Maya", u"2"}, {u"2", u"Office", u"1"}}));
  // Ordered by term.id descending, so layer (2) comes before render (1).
  EXPECT_EQ(List(st::SelectCategoryTerms(1), st::CategoryTermColumns),
            (TDArray{{u"layer", u"图层", u"2", u"1", u"2"}, {u"render", u"渲染", u"1", u"1", u"1"}}));
  // The left join against category 2's links keeps every term; catid is empty where a term has no
  // link in category 2.
  EXPECT_EQ(List(st::SelectAllTermsForCategory(2), st::AllTermColumns),
            (TDArray{{u"mesh", u"网格", u"3", u"", u"3"},
                     {u"layer", u"图层", u"2", u"", u"2"},
                     {u"render", u"渲染", u"1", u"2", u"1"}}));
  // Placeholder terms: descending by the Chinese text; a term in two
  // categories comes twice from the unfiltered select.
  TDArray all = List(st::SelectGlossaryTerms(0), st::AllTermColumns);
  // Without a category filter the join gives term 1 once per link: 2 + 1 + 1 = 4 rows.
  ASSERT_EQ(all.size(), 4u);
  // Each row's Chinese text must be no smaller than the next row's, which is the descending order
  // by termc.
  for (size_t i = 1; i < all.size(); ++i) EXPECT_GE(all[i - 1][1], all[i][1]) << i;
  EXPECT_EQ(List(st::SelectGlossaryTerms(2), st::AllTermColumns), (TDArray{{u"render", u"渲染", u"1", u"2", u"1"}}));
}

// DeleteTermsOfCategory finds its terms through the link table, so it must run before
// DeleteLinksOfCategory; in the other order the subquery finds no links and no terms are deleted.
TEST_F(Tables, DeletingACategoryTakesItsTermsFromEveryCategory) {
  Glossary();
  Execute(st::DeleteCategory(1));
  Execute(st::DeleteTermsOfCategory(1));
  Execute(st::DeleteLinksOfCategory(1));
  EXPECT_EQ(Rows(u"select id, termcatname from termcat"), std::vector<WideString>{u"2|Office"});
  EXPECT_EQ(Rows(u"select id from term"), std::vector<WideString>{u"3"});
  // The other category's link to the deleted term remains.
  EXPECT_EQ(Rows(u"select catid, termid from termcattoterm"), std::vector<WideString>{u"2|1"});
  // Term 1 is gone, so the remaining link (2,1) joins to no term and the list is empty.
  EXPECT_TRUE(List(st::SelectCategoryTerms(2), st::CategoryTermColumns).empty());
}

TEST_F(Tables, TakingATermOutRemovesEveryLinkOfIt) {
  Glossary();
  // Only links are removed: (1,1) and (2,1) go, and all three terms stay.
  Execute(st::DeleteLinksOfTerm(1));
  EXPECT_EQ(Rows(u"select catid, termid from termcattoterm"), std::vector<WideString>{u"1|2"});
  EXPECT_EQ(Rows(u"select count(*) from term"), std::vector<WideString>{u"3"});
  Execute(st::DeleteTerm(2));
  Execute(st::DeleteLinksOfTerm(2));
  EXPECT_EQ(Rows(u"select count(*) from termcattoterm"), std::vector<WideString>{u"0"});
}

TEST_F(Tables, LookUpsOfNewRowsAndExistingTerms) {
  Glossary();
  EXPECT_EQ(Newest(u"term", u"", u"id"), u"3");
  EXPECT_EQ(Newest(u"termcattoterm", st::LinkCondition(1, 2), u"termid"), u"2");
  // There is no link from category 2 to term 2, so Newest gives an empty string.
  EXPECT_EQ(Newest(u"termcattoterm", st::LinkCondition(2, 2), u"termid"), u"");
  // After the newest term is deleted the next one gets a fresh id.
  Execute(st::DeleteTerm(3));
  Insert(u"term", st::NewTermColumns, {{u"uv", u"UV"}});
  // The test expects id 3 not to be used again after it was deleted.
  EXPECT_EQ(Newest(u"term", u"", u"id"), u"4");
  // Stored term texts are compared exactly as stored, letter case aside.
  EXPECT_EQ(Count(st::FindTerm(u"layer")), 1);
  EXPECT_EQ(Count(st::FindTerm(u"LAYER")), 1);
  // A leading space is not trimmed, so it does not match.
  EXPECT_EQ(Count(st::FindTerm(u" layer")), 0);
}

TEST_F(Tables, CrawlLinksWaitUntilFinished) {
  const WideString quoted = u"http://site/a?\"x\"";
  Insert(u"weblinks", st::NewWebLinkColumns, {{quoted}, {u"http://site/b"}});
  // FindWebLink doubles the quote inside the address, so the quoted literal equals the stored
  // text.
  EXPECT_EQ(Count(st::FindWebLink(quoted)), 1) << "a link holding a double quote is found again";
  EXPECT_EQ(Count(st::SelectUnfinishedLinks()), 2) << "finished starts at 0";

  RSqlSearchParameterControl& r = Sql().singleResultNoPage;
  r.sql = st::SelectWebLinkForUpdate(quoted);
  Sql().updatePairs = {{u"finished", u"1"}};
  // UpdateFields returns true when the select found a row to write finished=1 into.
  EXPECT_TRUE(Sql().UpdateFields(r));
  RSqlSearchParameterControl& next = Sql().exposed_SqlSearchParameterNoNeedNav;
  next.sql = st::SelectUnfinishedLinks();
  Sql().SelectPage(next, false);
  ASSERT_EQ(next.recordCount, 1);
  EXPECT_EQ(next.query->FieldByName(u"weblink").AsWideString(), u"http://site/b");

  // An address nobody stored updates nothing.
  r.sql = st::SelectWebLinkForUpdate(u"http://site/none");
  // The select matches no row, so UpdateFields returns false and no row is added; the count stays
  // 2.
  EXPECT_FALSE(Sql().UpdateFields(r));
  EXPECT_EQ(Rows(u"select count(*) from weblinks"), std::vector<WideString>{u"2"});
}

TEST_F(Tables, SavedDocumentsAndCollectedTerms) {
  Insert(u"doccat", st::NewDocumentColumns,
         {{u"页面 \"一\"", u"http://d/p.html", u"0", u"/bin/Doc/ABCDEF.htm"}, {u"two", u"http://d/q.html", u"0", u"/x"}});
  TDArray docs = List(st::SelectDocuments(), st::DocumentColumns);
  // SelectDocuments orders by id descending, so document 2 comes first.
  EXPECT_EQ(docs, (TDArray{{u"2", u"two", u"http://d/q.html", u"/x", u"2"},
                           {u"1", u"页面 \"一\"", u"http://d/p.html", u"/bin/Doc/ABCDEF.htm", u"1"}}));
  RSqlSearchParameterControl& r = Sql().exposed_SqlSearchParameterNoNeedNav;
  r.sql = st::FindDocument(u"http://d/p.html");
  Sql().SelectPage(r, false);
  EXPECT_EQ(r.query->FieldByName(u"localaddress").AsWideString(), u"/bin/Doc/ABCDEF.htm");
  Execute(st::DeleteDocument(1));
  EXPECT_EQ(Count(st::FindDocument(u"http://d/p.html")), 0);

  Insert(u"webterm", st::NewWebTermColumns, {{u"Node Editor"}});
  // The lower-case search finds the term stored as "Node Editor".
  EXPECT_EQ(Count(st::FindWebTerm(u"node editor")), 1);
  Insert(u"MAYA", st::NewMayaColumns, {{u"Outliner", u"大纲视图", u"file:///help/a.htm"}});
  EXPECT_EQ(Count(st::FindMayaTerm(u"Outliner")), 1);
  EXPECT_EQ(Count(st::FindMayaTerm(u"say \"x\"")), 0);
}

TEST_F(Tables, TableToolsTranslateAndRewriteRows) {
  Exec(u"insert into lyndacat (catname) values (\"Animation\")");
  Exec(u"insert into lyndacat (catname) values (\"Design\")");
  TDArray rows = List(st::SelectTable(u"lyndacat"), u"id,catname");
  ASSERT_EQ(rows.size(), 2u);
  // Trim of an empty translation stays empty, and UpdateFields still writes it and returns true.
  const WideString chinese[] = {u"动画", u""};  // an empty translation is written too
  for (size_t i = 0; i < rows.size(); ++i) {
    Sql().updatePairs = {{u"catname_ch", rtl::Trim(chinese[i])}};
    Sql().singleResultNoPage.sql = st::SelectFirstByKey(u"lyndacat", u"id", rtl::StrToInt64(rows[i][0]));
    EXPECT_TRUE(Sql().UpdateFields(Sql().singleResultNoPage));
  }
  EXPECT_EQ(Rows(u"select id, catname, catname_ch from lyndacat order by id"),
            (std::vector<WideString>{u"1|Animation|动画", u"2|Design|"}));

  // Rewriting every row of a table while reading it through the look-up set.
  Exec(u"insert into term1 (termE, termC) values (\"a\", \"b\")");
  Exec(u"insert into term1 (termE, termC) values (\"c\", \"d\")");
  RSqlSearchParameterControl& r = Sql().exposed_SqlSearchParameterNoNeedNav;
  r.sql = st::SelectTable(u"term1");
  Sql().SelectPage(r, false);
  // The loop walks the query of exposed_SqlSearchParameterNoNeedNav while each update uses
  // singleResultNoPage. Because these are two separate records, an update does not replace the
  // query being iterated.
  for (TADOQuery& q = *r.query; !q.Eof(); q.Next()) {
    Sql().updatePairs = {{u"termE", u"<" + q.FieldByName(u"termE").AsWideString() + u">"},
                         {u"termC", u"<" + q.FieldByName(u"termC").AsWideString() + u">"}};
    Sql().singleResultNoPage.sql = st::SelectRowsByKey(u"term1", u"id", q.FieldByName(u"id").AsInteger());
    EXPECT_TRUE(Sql().UpdateFields(Sql().singleResultNoPage));
  }
  // Each field is wrapped in angle brackets exactly once, so both rows were rewritten, and only
  // once each.
  EXPECT_EQ(Rows(u"select termE, termC from term1 order by id"), (std::vector<WideString>{u"<a>|<b>", u"<c>|<d>"}));
}

}  // namespace
