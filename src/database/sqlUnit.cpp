/*
 * Keeps the program's named query-parameter sets and runs their statements on the main connection.
 * Connect opens the database file and adds list indexes. SelectPage reads a set's select into
 * resultGrid, InsertRows and UpdateFields write insertGrid and updatePairs back, and ExecSql runs
 * anything else. Each set carries its SQL, column list, paging fields and a query kept between
 * selects, and SelectPage updates the set's counters in place. Paged sets fetch only their page
 * from the engine, using the counts and key starts held in pages_, which Connect empties. Text
 * columns listed in kScrambledTables can be scrambled on write and unscrambled on read, but the
 * constructor leaves that switched off.
 */
#include "database/sqlUnit.h"

#include <algorithm>

#include "database/sqlStatements.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"

namespace {

// The scrambling keys: eight decimal byte values, each followed by "\".
constexpr char16_t kFirstKey[] = u"214\\37\\151\\202\\118\\63\\240\\190\\";
constexpr char16_t kSecondKey[] = u"121\\54\\87\\13\\76\\48\\205\\62\\";

// Reads up to eight numbers, each ended by a backslash, into key bytes: "1\\2\\" gives 1, 2 and
// six zeros. Text after the last backslash is ignored, and a number above 255 keeps only its low
// byte through the uint8_t cast.
std::array<uint8_t, 8> ParseKey(std::u16string_view text) {
  std::array<uint8_t, 8> key{};
  size_t k = 0, start = 0;
  for (size_t i = 0; i < text.size() && k < key.size(); ++i) {
    if (text[i] != u'\\') continue;
    key[k++] = uint8_t(rtl::StrToInt(text.substr(start, i - start)));
    start = i + 1;
  }
  return key;
}

// Tables whose text columns are scrambled when scrambling is switched on.
// None of them is used by this program.
const std::pair<const char16_t*, const char16_t*> kScrambledTables[] = {
    {u"courseTable", u"coursename,intro"},
    {u"courseDetail", u"detailname,content"},
    {u"courseDetailContent", u"content"},
    {u"courseDetailContentAnswer", u"answer"},
    {u"courseReviewClass", u"classname"},
    {u"contentRelation", u"relation"},
    {u"filterLayer", u"layername"},
    {u"filterRule", u"rulename"},
    {u"filterRuledetail", u"ruletext"},
    {u"filterRuledetail_cut", u"cuttext"},
    {u"filterRuledetail_replace", u"findtext,replacetext"},
    {u"filterWebsite", u"website"},
};

// Reset values of the named sets, in the order in which the names are kept.
struct ResetRule {
  const char16_t* name;
  // Pointer to the member set this rule resets; ParameterSet and InitParameterSet reach the set
  // through it.
  RSqlSearchParameterControl TSqlCommandClass::*set;
  bool reset;  // False: the name has no rule; its set stays as it is
  int32_t pageSize;
  bool alwaysSetSql;
  bool reopenWhenActive;
  // True keeps the set's paging and counter fields through a reset, so only the connection choice,
  // SQL, reserved0, page size and the two SQL flags are set.
  bool singleRow;
  // True also sets reserved2 to -1 on reset.
  bool training;
};

// Turns a member name into the pair u"name", &TSqlCommandClass::name, so each rule's name is
// spelled exactly like its member; the lookups compare against that name.
#define SET(n) u## #n, &TSqlCommandClass::n
// One rule per set, ParameterSetCount in all, and the array order fixes the order of setNames. The
// values after the member are reset, pageSize, alwaysSetSql, reopenWhenActive, singleRow and
// training.
const ResetRule kResetRules[TSqlCommandClass::ParameterSetCount] = {
    {SET(singleResultNoPage), true, 0, false, true, true, false},
    {SET(singleCourseProgressResultNoPage), true, 0, false, true, true, false},
    {SET(singleLargestIdResultNoPage), true, 0, false, true, true, false},
    {SET(SqlSearchParameterNoNav_noLimit), true, -1, true, true, false, false},
    {SET(SqlSearchParameterNeedNav_input), true, 20, false, true, false, false},
    {SET(SqlSearchParameterNeedNav_input_sort), true, 20, false, true, false, false},
    {SET(SqlSearchParameterNeedNav_input_sortforselect), true, 20, false, true, false, false},
    {SET(SqlSearchParameterNeedNav_input_extra), true, 20, false, true, false, false},
    {SET(SqlSearchParameterNeedNav_input_extraforselect), true, 20, false, true, false, false},
    {SET(SqlSearchParameterNeedNav_input_extraforcourseWhereExtraIn), true, 20, false, true, false, false},
    {SET(SqlSearchParameterNeedNav_input_relationforselect), true, 20, false, true, false, false},
    {SET(SqlSearchParameterNeedNav_plan), true, 20, false, true, false, false},
    {SET(SqlSearchParameterNeedNav_planUp), true, 20, false, true, false, false},
    {SET(SqlSearchParameterNeedNav_planDown), true, 20, false, true, false, false},
    {SET(SqlSearchParameterNeedNav_training), true, 0, false, false, false, true},
    {SET(SqlSearchParameterNoNeedNav_dataExport), true, -1, false, false, false, false},
    {SET(SqlSearchParameterNoNeedNav_dataExport1), false, 0, false, false, false, false},
    {SET(SqlSearchParameterNoNeedNav_dataSort), true, -1, false, false, false, false},
    {SET(SqlSearchParameterNoNeedNav_autoFetch), true, -1, true, true, false, false},
    {SET(exposed_SqlSearchParameterNoNeedNav), true, -1, true, true, false, false},
    {SET(exposed_SqlSearchParameterNoNeedNav1), true, -1, true, true, false, false},
};
#undef SET

// Builds the connection string for a file and appends the password from DatabasePassword. A path
// without special characters goes in as it is. For example, C:\a;b.mdb becomes "C:\a;b.mdb", and
// a"b;c becomes "a""b;c" because an inner quote is doubled.
WideString ConnectionText(const WideString& path) {
  // A path holding ";" or a quote is put between quotes, so that it stays
  // one value of the connection string.
  WideString source = path;
  if (source.find_first_of(u";\"'") != WideString::npos) {
    source = u"\"";
    for (char16_t c : path) {
      if (c == u'"') source += u'"';
      source += c;
    }
    source += u"\"";
  }
  return u"Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Jet OLEDB:Database Password= ; Data Source=" + source +
         u";Jet OLEDB:database password=" + TSqlCommandClass::DatabasePassword;
}

}  // namespace

// Order matters here: the key is parsed from the alternateKey flag just set, and setNames must be
// filled before InitParameterSet runs, because each set is reset by its name. scrambledColumns
// gathers the columns of all listed tables into one flat list, so a column counts as scrambled
// whatever table it comes from.
TSqlCommandClass::TSqlCommandClass() {
  passThrough = true;
  alternateKey = false;
  scrambleOnWrite = false;
  key = ParseKey(alternateKey ? kSecondKey : kFirstKey);

  for (int i = 0; i < ParameterSetCount; ++i) setNames[size_t(i)] = kResetRules[i].name;
  mainConnection.KeepConnection = true;
  secondConnection.KeepConnection = true;
  thirdConnection.KeepConnection = true;
  userName = u"Admin";
  // This is the default path; Connect replaces it with the file it opens.
  databasePath = rtl::ExeDir() + DatabaseFileName;

  for (const WideString& name : setNames) InitParameterSet(name);

  for (const auto& [table, columns] : kScrambledTables) {
    scrambledTables.emplace_back(table, columns);
    ODArray list;
    SplitToArray(list, columns);
    scrambledColumns.insert(scrambledColumns.end(), list.begin(), list.end());
  }
}

TSqlCommandClass::~TSqlCommandClass() = default;

// Only an existing file is handed to the background opener. It gets the same connection text
// Connect builds, so the prepared entry matches the later Open string exactly.
void TSqlCommandClass::PrepareConnect(const WideString& path) {
  WideString file = path.empty() ? rtl::ExeDir() + DatabaseFileName : path;
  if (rtl::FileExists(file)) ado::PrepareConnection(ConnectionText(file));
}

bool TSqlCommandClass::DatabaseExists() const { return rtl::FileExists(databasePath); }

// A missing file returns before the current connection is touched.
void TSqlCommandClass::Connect(const WideString& path) {
  WideString file = path.empty() ? databasePath : path;
  if (!rtl::FileExists(file)) return;
  // An empty file is no glossary: the engine would take it for a new, empty
  // database and fail only at the first query.
  if (rtl::FileSize(file) == 0) throw EOleException(u"\"" + file + u"\" is not a glossary database", E_FAIL);
  // The connection string may only change while the connection is closed, so an open connection is
  // closed first, and its queries are closed with it.
  if (mainConnection.Connected()) mainConnection.Close();
  mainConnection.SetConnectionString(ConnectionText(file));
  mainConnection.LoginPrompt = false;
  mainConnection.Open();
  databasePath = file;
  // The kept page data describes the file opened before, so it is dropped.
  pages_.Clear();
  // Each index statement runs on its own, and one that fails does not stop the others.
  for (const char16_t* index : sqlStatements::ListIndexes) {
    try {
      mainConnection.Execute(index);
    } catch (const EOleException&) {
      // A file that cannot be written (or lacks the table) is read without it.
    }
  }
}

// Cuts the text at each comma in turn and drops only a final empty piece, so an empty text gives
// an empty list.
void TSqlCommandClass::SplitToArray(ODArray& list, const WideString& text) {
  list.clear();
  WideString rest = text;
  size_t p;
  while ((p = rest.find(u',')) != WideString::npos) {
    list.push_back(rest.substr(0, p));
    rest.erase(0, p + 1);
  }
  if (!rest.empty()) list.push_back(rest);
}

// Every copied row is cut or padded to the width of the first source row. With a 3-cell first row,
// a 5-cell row keeps 3 cells and a 1-cell row gets 2 empty ones.
void TSqlCommandClass::CopyGrid(const TDArray& source, TDArray& target, int mode) {
  if (source.empty()) {
    // An empty result leaves no stale rows behind in a replaced grid.
    if (mode == 0) target.clear();
    return;
  }
  const size_t width = source.front().size();
  auto copyRow = [width](const ODArray& row) {
    ODArray out(width);
    for (size_t i = 0; i < width && i < row.size(); ++i) out[i] = row[i];
    return out;
  };
  if (mode == 0) {
    TDArray copy;
    copy.reserve(source.size());
    for (const ODArray& row : source) copy.push_back(copyRow(row));
    target = std::move(copy);
  } else {
    TDArray rows;  // copied first: source and target may be the same grid
    rows.reserve(source.size());
    for (const ODArray& row : source) rows.push_back(copyRow(row));
    for (ODArray& row : rows) target.push_back(std::move(row));
  }
}

// A set that does not ask for the main connection gets the second one.
TADOConnection& TSqlCommandClass::ConnectionOf(const RSqlSearchParameterControl& r) {
  return r.useMainConnection ? mainConnection : secondConnection;
}

// Fills resultGrid and the set's recordCount, lastRowIndex and lastPage, and clips pageIndex. The
// query is made once and reused, and its SQL is handed over only when the query is new, the SQL
// changed or alwaysSetSql is set. A paged set whose statement allows a window is read by the
// engine one page at a time. Otherwise an open query without reopenWhenActive is rewound, any
// other query is reopened, and the cursor is moved to the page start.
void TSqlCommandClass::SelectPage(RSqlSearchParameterControl& r, bool fill) {
  if (!DatabaseExists()) {
    // The file is gone: nothing of an earlier select may pass for a result.
    resultGrid.clear();
    r.recordCount = 0;
    return;
  }
  resultGrid.clear();

  // Runs on every exit, returns and exceptions alike, so freeAfterSelect drops the query however
  // the select ends.
  struct FreeAtEnd {
    RSqlSearchParameterControl& r;
    ~FreeAtEnd() {
      if (r.freeAfterSelect) r.query.reset();
    }
  } freeAtEnd{r};

  // A new query has no statement yet: it is always handed the SQL, also when
  // the set's last SQL is the same (the query before it was freed).
  const bool newQuery = !r.query;
  if (newQuery) r.query = std::make_shared<TADOQuery>();
  TADOQuery& q = *r.query;
  TADOConnection& connection = ConnectionOf(r);
  // SetConnection closes the query before switching, so a query never keeps a result from another
  // connection.
  if (q.Connection() != &connection) q.SetConnection(&connection);

  if (newQuery || r.sql != r.lastSql || r.alwaysSetSql) {
    q.SetSQL(r.sql);
    r.lastSql = r.sql;
  }
  // A page of a paged set is fetched by the engine: it counts the rows, then
  // hands over the page's rows only. Other selects read their whole result.
  const bool enginePage = r.pageSize > 0 && !(q.Active() && !r.reopenWhenActive) && q.CanWindow();
  if (enginePage) {
    // OpenWindow does nothing on an open query, so the query is closed first.
    q.Close();
    if (q.SQL() != r.sql) q.SetSQL(r.sql);  // the last page by key left its own statement
    // A negative result means no count is kept, and the rows are then counted by the engine.
    const int64_t kept = pages_.Count(connection, r.sql);
    r.recordCount = int(kept >= 0 ? kept : q.CountRows());
    if (r.recordCount == 0) {
      // An empty window leaves the query active with its fields while no row is read.
      q.OpenWindow(0, 0);
      return;
    }
  } else if (q.Active() && !r.reopenWhenActive) {
    q.First();
  } else {
    q.Close();
    q.Open();
  }
  if (!enginePage) {
    if (q.IsEmpty()) {
      r.recordCount = 0;
      return;
    }
    r.recordCount = q.RecordCount();
  }

  // For example, 45 rows and 5 rows to skip give 39.
  r.lastRowIndex = r.recordCount - r.rowsToSkip - 1;
  if (r.pageSize > 0) {
    // The last page counts from 0: 45 rows in pages of 20 give 2, and 40 rows give 1 because the
    // remainder is 0. The requested page is then clipped into 0..lastPage.
    r.lastPage = r.recordCount / r.pageSize - (r.recordCount % r.pageSize == 0 ? 1 : 0);
    if (r.lastPage < r.pageIndex) r.pageIndex = r.lastPage;
    if (r.pageIndex < 0) r.pageIndex = 0;
  }
  // A negative skip counts as none here, while lastRowIndex above used it as given.
  const int64_t skip = std::max(r.rowsToSkip, 0);
  if (enginePage) {
    // For example, page 2 in pages of 20 with 3 rows skipped starts at row 43. A start at or past
    // the count gives an empty window.
    const int64_t first = int64_t(r.pageSize) * r.pageIndex + skip;
    if (first >= r.recordCount) q.OpenWindow(0, 0);
    else if (!OpenPageByKey(r, q, first)) q.OpenWindow(first, r.pageSize);
  } else {
    // Without an engine page the whole result is in memory, so the cursor is moved to the page
    // start and then past the skipped rows.
    if (r.pageSize > 0) q.MoveBy(r.pageSize * r.pageIndex);
    if (skip > 0) q.MoveBy(int(skip));
  }

  if (!fill) return;
  const int pageStart = r.pageSize > 0 ? r.pageSize * r.pageIndex : 0;
  const bool unscramble = scrambleOnWrite || alternateKey;
  int n = 0;
  while (!q.Eof()) {
    ++n;
    ODArray row(r.columns.size() + 1);
    // Row numbers count down from the end of the result. With 45 rows and page 1 of 20 (pageStart
    // 20), the first row gets 25 and the next 24; skipped rows are not subtracted.
    row.back() = rtl::IntToStrW(r.recordCount - pageStart - n + 1);
    for (size_t i = 0; i < r.columns.size(); ++i) {
      TField& f = q.FieldByName(rtl::Trim(r.columns[i]));
      // A null cell stays an empty string.
      if (f.IsNull()) continue;
      row[i] = f.AsWideString();
      if (unscramble && ScrambledColumn(r.columns[i])) row[i] = UnscrambleText(row[i]);
    }
    resultGrid.push_back(std::move(row));
    // A page size of 0 stops after one row, a positive size stops after that many rows, and -1
    // reads until Eof.
    if ((r.pageSize > 0 && n >= r.pageSize) || r.pageSize == 0) break;
    q.Next();
  }
}

// When pages_ knows a key start for that row, the query gets the statement PageAt returns and
// opens a window at its offset. SelectPage restores the set's own SQL before the next engine page.
bool TSqlCommandClass::OpenPageByKey(RSqlSearchParameterControl& r, TADOQuery& q, int64_t first) {
  std::optional<keyedPages::TPageStart> start = pages_.PageAt(ConnectionOf(r), r.sql, first);
  if (!start) return false;
  q.SetSQL(start->jetSql);
  q.OpenWindow(start->offset, r.pageSize);
  return true;
}

// The set is taken by copy, so its fields stay as they were. The select is opened to get its
// fields and the table Append writes to, and its result rows are read into memory.
void TSqlCommandClass::InsertRows(RSqlSearchParameterControl r) {
  TADOQuery q(&ConnectionOf(r));
  q.SetSQL(r.sql);
  q.Close();
  q.Open();
  if (r.columns.empty()) return;
  // Every row must hold a cell per column before anything is written.
  for (size_t row = 0; row < insertGrid.size(); ++row)
    if (insertGrid[row].size() < r.columns.size())
      throw rtl::EListError(rtl::FormatW(Utf8ToWide(rtl::msg::ListIndexError), {int(insertGrid[row].size())}));
  // Each row is posted as its own INSERT, so rows before a failing one stay written. Scrambled
  // text replaces the cell in insertGrid itself.
  for (ODArray& row : insertGrid) {
    q.Append();
    for (size_t i = 0; i < r.columns.size(); ++i) {
      if (scrambleOnWrite && ScrambledColumn(r.columns[i])) row[i] = ScrambleText(row[i]);
      q.FieldByName(rtl::Trim(r.columns[i])).SetAsWideString(row[i]);
    }
    q.Post();
  }
}

bool TSqlCommandClass::UpdateFields(RSqlSearchParameterControl r) {
  // An empty list writes nothing and counts as success, without running the select.
  if (updatePairs.empty()) return true;
  for (const ODArray& pair : updatePairs)
    if (pair.size() < 2) throw rtl::EListError(rtl::FormatW(Utf8ToWide(rtl::msg::ListIndexError), {int(pair.size())}));
  TADOQuery q(&ConnectionOf(r));
  q.SetSQL(r.sql);
  q.Close();
  q.Open();
  // No row to change: nothing is written (editing an empty result would add
  // a row holding only these fields).
  if (q.IsEmpty()) return false;
  // Only the current row after Open, the first of the result, is changed. Post writes just the
  // fields set below, found by the row's rowid.
  q.Edit();
  for (ODArray& pair : updatePairs) {
    // pair[0] is the column name and pair[1] its new text.
    if (scrambleOnWrite && ScrambledColumn(pair[0])) pair[1] = ScrambleText(pair[1]);
    q.FieldByName(rtl::Trim(pair[0])).SetAsWideString(pair[1]);
  }
  q.Post();
  return true;
}

// Runs through a temporary query on the set's connection; the count of changed rows is not passed
// back.
void TSqlCommandClass::ExecSql(RSqlSearchParameterControl r) {
  TADOQuery q(&ConnectionOf(r));
  q.SetSQL(r.sql);
  q.Close();
  q.ExecSQL();
}

// Looks the name up among the rules with an exact, case-sensitive match and reaches the member
// through the rule's pointer.
RSqlSearchParameterControl* TSqlCommandClass::ParameterSet(std::u16string_view name) {
  for (const ResetRule& rule : kResetRules)
    if (name == rule.name) return &(this->*rule.set);
  return nullptr;
}

// An unknown name, or one whose rule has reset set to false, leaves everything unchanged.
void TSqlCommandClass::InitParameterSet(const WideString& name) {
  for (const ResetRule& rule : kResetRules) {
    if (name != rule.name) continue;
    if (!rule.reset) return;
    RSqlSearchParameterControl& r = this->*rule.set;
    r.useMainConnection = true;
    r.sql.clear();
    r.reserved0 = 0;
    r.pageSize = rule.pageSize;
    r.alwaysSetSql = rule.alwaysSetSql;
    r.reopenWhenActive = rule.reopenWhenActive;
    if (!rule.singleRow) {
      r.lastRowIndex = 0;
      r.recordCount = 0;
      r.pageIndex = 0;
      r.rowsToSkip = 0;
      if (rule.training) r.reserved2 = -1;
      r.reserved3 = -1;
      r.reserved4 = -1;
      r.callerFlag = 0;
      r.reservedText.clear();
    }
    return;
  }
}

// ---- column scrambling

WideString TSqlCommandClass::ScrambleText(const WideString& text) const {
  // While passThrough is set, which the constructor does, the text passes unchanged.
  if (passThrough) return text;
  // Each byte of the ANSI form is XORed with the key byte at its position modulo 8 and written as
  // two upper-case hex digits, so three bytes give six characters.
  AnsiString bytes = WideToAnsi(text);
  static const char kHex[] = "0123456789ABCDEF";
  WideString out;
  out.reserve(bytes.size() * 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t b = uint8_t(bytes[i]) ^ key[i % 8];
    out += char16_t(kHex[b >> 4]);
    out += char16_t(kHex[b & 15]);
  }
  return out;
}

WideString TSqlCommandClass::UnscrambleText(const WideString& text) const {
  if (passThrough) return text;
  AnsiString bytes;
  // Reads two characters at a time, and an odd last character is left out. Each pair, prefixed
  // with "$" for StrToInt, gives one byte, which is XORed with the key byte ScrambleText used at
  // that position.
  for (size_t k = 0; 2 * k + 1 < text.size(); ++k) {
    int v = rtl::StrToInt(u"$" + text.substr(2 * k, 2));
    bytes += char(uint8_t(v) ^ key[k % 8]);
  }
  return AnsiToWide(bytes);
}

// Compares case-insensitively against every listed column and returns the index of the last match,
// or -1 when none matches.
int TSqlCommandClass::ScrambledColumnIndex(std::u16string_view column) const {
  int found = -1;
  for (size_t i = 0; i < scrambledColumns.size(); ++i)
    if (rtl::SameText(scrambledColumns[i], column)) found = int(i);
  return found;
}

bool TSqlCommandClass::ScrambledColumn(std::u16string_view column) const { return ScrambledColumnIndex(column) >= 0; }
