// The workflows' one-row uses of the database object: insert a row, run a
// statement, ask whether a select finds anything.
#pragma once

#include "database/sqlStatements.h"
#include "database/sqlUnit.h"

namespace app {

// Appends one row to the table through the single-result set.
inline void InsertRow(TSqlCommandClass& sql, std::u16string_view table, std::u16string_view columns, ODArray row) {
  RSqlSearchParameterControl& r = sql.singleResultNoPage;
  TSqlCommandClass::SplitToArray(r.columns, WideString(columns));
  r.sql = sqlStatements::SelectTable(table);
  sql.insertGrid = {std::move(row)};
  sql.InsertRows(r);
}

// Runs one statement through the single-result set.
inline void ExecStatement(TSqlCommandClass& sql, const WideString& statement) {
  RSqlSearchParameterControl& r = sql.singleResultNoPage;
  r.sql = statement;
  sql.ExecSql(r);
}

// True when the select finds a row (read without filling the result grid).
inline bool Found(TSqlCommandClass& sql, const WideString& statement) {
  RSqlSearchParameterControl& r = sql.exposed_SqlSearchParameterNoNeedNav;
  r.sql = statement;
  sql.SelectPage(r, false);
  return r.recordCount > 0;
}

// Adds a glossary term and its link to the category as one transaction on
// the main connection: the link takes the key of the term row this
// connection has just inserted, never the table's newest (which another
// program sharing the file may have added meanwhile). Returns the new term's
// key, or "" when a term with that English text is already there. The terms
// are passed as they are stored.
inline WideString AddLinkedTerm(TSqlCommandClass& sql, int category, const WideString& english,
                                const WideString& chinese) {
  TADOConnection& connection = sql.mainConnection;
  connection.BeginTrans();
  try {
    WideString id;
    if (!Found(sql, sqlStatements::FindTerm(english))) {
      InsertRow(sql, u"term", sqlStatements::NewTermColumns, {english, chinese});
      TADOQuery q(&connection);
      q.SetSQL(u"SELECT @@IDENTITY");
      q.Open();
      id = q.Fields(0).AsWideString();
      q.Close();
      InsertRow(sql, u"termcattoterm", sqlStatements::NewLinkColumns, {rtl::IntToStrW(category), id});
    }
    connection.CommitTrans();
    return id;
  } catch (...) {
    if (connection.InTransaction()) connection.RollbackTrans();
    throw;
  }
}

}  // namespace app
