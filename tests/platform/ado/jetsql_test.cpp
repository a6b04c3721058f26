/*
 * Checks TranslateJetSql and AnalyseStatement. Translation turns double-quoted literals into
 * single-quoted ones, moves top N to a trailing LIMIT N of its own select, and turns bracketed
 * names into double-quoted identifiers. Single-quoted literals and all other text are left
 * unchanged. AnalyseStatement reports whether a statement is a select, the table-alias pairs of
 * its from clause, and whether the select is simple.
 */
#include <gtest/gtest.h>

#include "platform/ado/jetsql.h"

using ado::TranslateJetSql;

TEST(JetSql, TranslatesLiteralsTopAndBracketedNames) {
  struct Case {
    const char16_t* jet;
    const char16_t* sqlite;
  };
  // Quotes are re-escaped on the way: a doubled double quote inside a double-quoted literal
  // becomes one double quote, and a lone apostrophe becomes two. LIMIT goes to the end of the
  // select that held top, so in the subselect case it lands before the closing parenthesis. A
  // semicolon inside a literal is not taken for the statement's end.
  const Case cases[] = {
      // Double-quoted texts become single-quoted, quotes inside handled.
      {u"select * from term where termE=\"abc\"", u"select * from term where termE='abc'"},
      {u"select * from t where a=\"say \"\"hi\"\"\"", u"select * from t where a='say \"hi\"'"},
      {u"select * from t where a=\"it's\"", u"select * from t where a='it''s'"},
      {u"select * from t where a=\"\"", u"select * from t where a=''"},
      {u"select * from t where a=\"中文\"", u"select * from t where a='中文'"},
      // Single-quoted texts stay as they are, whatever they hold.
      {u"select * from t where a='x \"y\" [z] top 1'", u"select * from t where a='x \"y\" [z] top 1'"},
      // top N becomes limit N at the end of its select.
      {u"select top 1 * from termcat where id=5", u"select * from termcat where id=5 LIMIT 1"},
      {u"SELECT TOP 10 a FROM t ORDER BY a DESC;", u"SELECT a FROM t ORDER BY a DESC LIMIT 10;"},
      {u"select distinct top 3 a from t", u"select distinct a from t LIMIT 3"},
      {u"select * from t where id in (select top 2 id from u order by id) order by id",
       u"select * from t where id in (select id from u order by id LIMIT 2) order by id"},
      {u"select top 1 * from weblinks where weblink=\"http://a/b?c=1;d\"",
       u"select * from weblinks where weblink='http://a/b?c=1;d' LIMIT 1"},
      // A column named top is no clause.
      {u"select top from t", u"select top from t"},
      // Bracketed names become quoted names.
      {u"select [my col] from [my table]", u"select \"my col\" from \"my table\""},
      {u"select [a\"b] from t", u"select \"a\"\"b\" from t"},
      // Nothing else changes.
      {u"delete from term where id in (select termid from termcattoterm where catid=3)",
       u"delete from term where id in (select termid from termcattoterm where catid=3)"},
      // An unterminated text is left for the engine to reject.
      {u"select * from t where a=\"abc", u"select * from t where a=\"abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateJetSql(c.jet), c.sqlite) << WideToUtf8(c.jet);
}

TEST(JetSql, FindsTheAliasesOfTheFromClause) {
  struct Case {
    const char16_t* sql;
    std::vector<std::pair<WideString, WideString>> aliases;
    bool simple;
  };
  // A derived table pairs its inner table with the outer alias, as termcattoterm with x. A table
  // named without an alias adds no pair, and distinct, group by or union each make the select not
  // simple.
  const Case cases[] = {
      {u"select * from term", {}, true},
      {u"select * from term t left join termcattoterm as l on l.termid=t.id", {{u"term", u"t"}, {u"termcattoterm", u"l"}}, true},
      {u"select * from term left join (select * from termcattoterm where catid=1) as x on x.termid=term.id",
       {{u"termcattoterm", u"x"}}, true},
      {u"select * from term where id=1 order by id", {}, true},
      {u"select distinct termE from term", {}, false},
      {u"select termE from term group by termE", {}, false},
      {u"select a from t union select a from u", {}, false},
  };
  for (const auto& c : cases) {
    ado::TStatementShape s = ado::AnalyseStatement(c.sql);
    EXPECT_TRUE(s.isSelect) << WideToUtf8(c.sql);
    EXPECT_EQ(s.aliases, c.aliases) << WideToUtf8(c.sql);
    EXPECT_EQ(s.simpleSelect, c.simple) << WideToUtf8(c.sql);
  }
  EXPECT_FALSE(ado::AnalyseStatement(u"delete from term").isSelect);
}
