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

}  // namespace app
