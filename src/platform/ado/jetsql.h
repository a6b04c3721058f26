// The Jet dialect of the program's statements, turned into the engine's SQL
// before a statement is prepared:
//   - text literals in double quotes ("a""b") become single-quoted literals
//     ('a"b', a single quote inside doubled);
//   - "select [distinct] top N ..." becomes "select ... limit N" (at the end of
//     that select, also inside parentheses);
//   - bracketed names [a b] become quoted names ("a b").
// Single-quoted literals pass unchanged.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/codepage.h"

namespace ado {

WideString TranslateJetSql(std::u16string_view jet);

// Facts about a translated statement that the data sets need.
struct TStatementShape {
  bool isSelect = false;     // the first word is SELECT
  bool simpleSelect = false; // no top-level DISTINCT, GROUP BY, UNION, INTERSECT, EXCEPT
  // For "table [as] alias" sources of the top-level FROM clause (and
  // "(select ... from table ...) as alias"): pairs of (table, alias).
  std::vector<std::pair<WideString, WideString>> aliases;
};
TStatementShape AnalyseStatement(std::u16string_view sql);

// The statement with "rowid AS <name>," put in front of the first select's
// column list; empty when the statement is not a simple select.
WideString WithRowidColumn(std::u16string_view sql, std::u16string_view name);

}  // namespace ado
