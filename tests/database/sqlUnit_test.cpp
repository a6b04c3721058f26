/*
 * Checks the SQL command object the program uses for its glossary database. The DatabaseFile
 * fixture gives each TEST_F a database file at path_ in folder dir_, with Sql(), Exec and Rows to
 * drive it, while the plain TESTs build their own TSqlCommandClass. A typical call takes a named
 * parameter set, resets it with InitParameterSet, fills its column list with SplitToArray and its
 * sql text, then runs SelectPage, InsertRows, UpdateFields or ExecSql and reads the outcome from
 * resultGrid or from the set's own query and counters. Other tests cover the list and grid
 * helpers, column scrambling, and how Connect treats missing, empty and unreadable files.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "database/sqlUnit.h"
#include "db_fixture.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"

using dbtest::DatabaseFile;

namespace {

// Turns an int into the wide decimal text that the expected grid cells and the SQL strings in
// these tests are built from.
WideString W(int v) { return rtl::IntToStrW(v); }

// ---------------------------------------------------------------- connect

class ConnectFile : public DatabaseFile {};

TEST_F(ConnectFile, AnEmptyFileIsNoGlossaryAndKeepsTheOpenOne) {
  // The test's own file is open; an empty file beside it is refused at once,
  // not at its first query, and the open file stays as it was.
  const WideString empty = dir_ + u"/empty.dll";
  // Writes a zero-byte file, which the last check reads back to show that Connect did not write
  // into it.
  rtl::WriteFileBytes(empty, "");
  try {
    Sql().Connect(empty);
    FAIL() << "an empty file was taken for a glossary";
  } catch (const EOleException& e) {
    EXPECT_NE(std::string(e.what()).find("is not a glossary database"), std::string::npos) << e.what();
  }
  // The refused Connect leaves the earlier connection and databasePath as they were, so the object
  // keeps working on the test's own file.
  EXPECT_TRUE(Sql().mainConnection.Connected());
  EXPECT_EQ(Sql().databasePath, path_);
  EXPECT_EQ(rtl::FileSize(empty), 0) << "the empty file stays as it was";
}

// ---------------------------------------------------------------- parameter sets

TEST(ParameterSets, ResetGivesEachNamedSetItsValues) {
  TSqlCommandClass sql;
  struct Case {
    const char16_t* name;
    int pageSize;
    bool alwaysSetSql, reopenWhenActive;
    bool singleRow;  // paging fields and reserved fields left alone
    int reserved2;   // after the reset (77: untouched)
  };
  // Each row names one parameter set and the values InitParameterSet must give it. 77 is the value
  // scribbled over the fields below, so an expected 77 means the reset left that field alone.
  // singleRow marks the three single* sets, whose reset skips the paging counters, reserved3,
  // reserved4 and reservedText.
  const Case cases[] = {
      {u"singleResultNoPage", 0, false, true, true, 77},
      {u"singleCourseProgressResultNoPage", 0, false, true, true, 77},
      {u"singleLargestIdResultNoPage", 0, false, true, true, 77},
      {u"SqlSearchParameterNoNav_noLimit", -1, true, true, false, 77},
      {u"SqlSearchParameterNoNeedNav_autoFetch", -1, true, true, false, 77},
      {u"SqlSearchParameterNeedNav_input", 20, false, true, false, 77},
      {u"SqlSearchParameterNeedNav_input_sort", 20, false, true, false, 77},
      {u"SqlSearchParameterNeedNav_input_sortforselect", 20, false, true, false, 77},
      {u"SqlSearchParameterNeedNav_input_extra", 20, false, true, false, 77},
      {u"SqlSearchParameterNeedNav_input_extraforselect", 20, false, true, false, 77},
      {u"SqlSearchParameterNeedNav_input_extraforcourseWhereExtraIn", 20, false, true, false, 77},
      {u"SqlSearchParameterNeedNav_input_relationforselect", 20, false, true, false, 77},
      {u"SqlSearchParameterNeedNav_plan", 20, false, true, false, 77},
      {u"SqlSearchParameterNeedNav_planUp", 20, false, true, false, 77},
      {u"SqlSearchParameterNeedNav_planDown", 20, false, true, false, 77},
      {u"SqlSearchParameterNeedNav_training", 0, false, false, false, -1},
      {u"SqlSearchParameterNoNeedNav_dataExport", -1, false, false, false, 77},
      {u"SqlSearchParameterNoNeedNav_dataSort", -1, false, false, false, 77},
      {u"exposed_SqlSearchParameterNoNeedNav", -1, true, true, false, 77},
      {u"exposed_SqlSearchParameterNoNeedNav1", -1, true, true, false, 77},
  };
  for (const auto& c : cases) {
    const std::string what = WideToUtf8(c.name);
    RSqlSearchParameterControl* r = sql.ParameterSet(c.name);
    ASSERT_NE(r, nullptr) << what;
    // The constructor has reset it already.
    EXPECT_EQ(r->pageSize, c.pageSize) << what;
    EXPECT_TRUE(r->useMainConnection) << what;
    // Scribble over every field, then reset.
    r->useMainConnection = false;
    r->sql = u"x";
    r->lastSql = u"last";
    // Every numeric field gets 77, so after the reset a 0 or -1 shows the field was reset and a 77
    // shows it was skipped.
    r->reserved0 = r->lastRowIndex = r->recordCount = r->pageSize = r->pageIndex = r->lastPage = r->rowsToSkip = 77;
    r->reserved1 = r->reserved2 = r->reserved3 = r->reserved4 = r->callerFlag = r->reserved5 = 77;
    r->reservedText = u"t";
    // The two flags are set to the opposite of their expected values, so an unchanged flag would
    // fail the checks below.
    r->alwaysSetSql = !c.alwaysSetSql;
    r->reopenWhenActive = !c.reopenWhenActive;
    r->freeAfterSelect = true;
    sql.InitParameterSet(c.name);
    EXPECT_TRUE(r->useMainConnection) << what;
    EXPECT_EQ(r->sql, u"") << what;
    // In every named set the reset clears sql but keeps lastSql, and it leaves lastPage,
    // reserved1, reserved5 and freeAfterSelect as scribbled.
    EXPECT_EQ(r->lastSql, u"last") << what;
    EXPECT_EQ(r->reserved0, 0) << what;
    EXPECT_EQ(r->pageSize, c.pageSize) << what;
    EXPECT_EQ(r->alwaysSetSql, c.alwaysSetSql) << what;
    EXPECT_EQ(r->reopenWhenActive, c.reopenWhenActive) << what;
    EXPECT_TRUE(r->freeAfterSelect) << what;
    EXPECT_EQ(r->lastPage, 77) << what;
    EXPECT_EQ(r->reserved1, 77) << what;
    EXPECT_EQ(r->reserved5, 77) << what;
    // For the single* sets these fields keep 77. Every other set, SqlSearchParameterNeedNav_input
    // for example, gets 0 for the counters and -1 for reserved3 and reserved4.
    const int zero = c.singleRow ? 77 : 0;
    const int minus = c.singleRow ? 77 : -1;
    EXPECT_EQ(r->lastRowIndex, zero) << what;
    EXPECT_EQ(r->recordCount, zero) << what;
    EXPECT_EQ(r->pageIndex, zero) << what;
    EXPECT_EQ(r->rowsToSkip, zero) << what;
    EXPECT_EQ(r->callerFlag, zero) << what;
    // Only the training set changes reserved2, setting it to -1. Every other row of the table
    // expects the scribbled 77.
    EXPECT_EQ(r->reserved2, c.reserved2) << what;
    EXPECT_EQ(r->reserved3, minus) << what;
    EXPECT_EQ(r->reserved4, minus) << what;
    EXPECT_EQ(r->reservedText, c.singleRow ? u"t" : u"") << what;
  }
  // The one name without a rule keeps its set as it is: all zero, so it
  // would run on the second connection.
  RSqlSearchParameterControl* e1 = sql.ParameterSet(u"SqlSearchParameterNoNeedNav_dataExport1");
  ASSERT_NE(e1, nullptr);
  EXPECT_FALSE(e1->useMainConnection);
  // A page size set by hand survives InitParameterSet, which shows the reset does nothing for this
  // name.
  e1->pageSize = 5;
  sql.InitParameterSet(u"SqlSearchParameterNoNeedNav_dataExport1");
  EXPECT_EQ(e1->pageSize, 5);
  // An unknown name gives nullptr instead of raising.
  EXPECT_EQ(sql.ParameterSet(u"nosuch"), nullptr);
  // Names are kept in the order the object resets them.
  EXPECT_EQ(sql.setNames[3], u"SqlSearchParameterNoNav_noLimit");
  // The case table lists the sets in a different order from setNames, so these three indexes pin
  // the object's own order, with the set that has no rule at index 16.
  EXPECT_EQ(sql.setNames[16], u"SqlSearchParameterNoNeedNav_dataExport1");
  EXPECT_EQ(sql.setNames[18], u"SqlSearchParameterNoNeedNav_autoFetch");
}

TEST(ParameterSets, TheObjectStartsAsTheProgramExpects) {
  TSqlCommandClass sql;
  // The default file is Doc.dll in the executable's folder. The constructor does not connect, so
  // mainConnection stays closed until Connect is called.
  EXPECT_EQ(sql.databasePath, rtl::ExeDir() + u"Doc.dll");
  EXPECT_EQ(sql.userName, u"Admin");
  EXPECT_TRUE(sql.passThrough);
  EXPECT_FALSE(sql.alternateKey);
  EXPECT_FALSE(sql.scrambleOnWrite);
  EXPECT_EQ(sql.key, (std::array<uint8_t, 8>{214, 37, 151, 202, 118, 63, 240, 190}));
  EXPECT_FALSE(sql.mainConnection.Connected());
  EXPECT_TRUE(sql.mainConnection.KeepConnection);
  // The list holds twelve scrambled tables. ScrambledColumnIndex gives an index of 0 or more for
  // CONTENT and -1 for a column outside the list, termE here.
  EXPECT_EQ(sql.scrambledTables.size(), 12u);
  EXPECT_GE(sql.ScrambledColumnIndex(u"CONTENT"), 0);
  EXPECT_EQ(sql.ScrambledColumnIndex(u"termE"), -1);
}

// ---------------------------------------------------------------- split and copy

TEST(SplitToArray, CutsAtEveryComma) {
  struct Case {
    const char16_t* text;
    std::vector<WideString> items;
  };
  // Text is cut at every comma and never trimmed. A single trailing empty item is dropped, so "a,"
  // gives one item and "," gives one empty item. Leading and inner empty items are kept, and empty
  // text gives an empty list.
  const Case cases[] = {
      {u"id,termcatname", {u"id", u"termcatname"}},
      {u"termE,termC,term.id,catid", {u"termE", u"termC", u"term.id", u"catid"}},
      {u"a,,b", {u"a", u"", u"b"}},
      {u"a,", {u"a"}},
      {u",a", {u"", u"a"}},
      {u",", {u""}},
      {u"", {}},
      {u"one", {u"one"}},
      {u" a , b ", {u" a ", u" b "}},
  };
  for (const auto& c : cases) {
    // Starting from a non-empty list shows that SplitToArray replaces the list rather than
    // appending to it.
    ODArray list = {u"stale"};
    TSqlCommandClass::SplitToArray(list, c.text);
    EXPECT_EQ(list, c.items) << WideToUtf8(c.text);
  }
}

TEST(CopyGrid, ReplacesOrAppends) {
  const TDArray two = {{u"1", u"a"}, {u"2", u"b"}};
  const TDArray old = {{u"x", u"y", u"z"}};
  struct Case {
    const char* what;
    TDArray source, target;
    int mode;
    TDArray result;
  };
  // Mode 0 replaces the target, and any other mode (7 here) appends. With mode 0 an empty source
  // empties the target, while appending it leaves the target as it was. Each copied row is cut or
  // padded with empty cells to the width of the first source row: two cells here, so {"2"} gains
  // "" and the third row loses "extra".
  const Case cases[] = {
      {"mode 0 replaces", two, old, 0, two},
      {"mode 1 appends", two, old, 1, {{u"x", u"y", u"z"}, {u"1", u"a"}, {u"2", u"b"}}},
      {"another mode appends too", two, {}, 7, two},
      {"empty source, mode 0 empties the target", {}, old, 0, {}},
      {"empty source, mode 1 leaves the target", {}, old, 1, old},
      {"rows get the width of the first row", {{u"1", u"a"}, {u"2"}, {u"3", u"c", u"extra"}}, {}, 0,
       {{u"1", u"a"}, {u"2", u""}, {u"3", u"c"}}},
  };
  for (const auto& c : cases) {
    TDArray target = c.target;
    TSqlCommandClass::CopyGrid(c.source, target, c.mode);
    EXPECT_EQ(target, c.result) << c.what;
  }
  // A grid appended to itself doubles.
  TDArray self = two;
  // Source and target are the same grid. The result has four rows, with the last one equal to the
  // original second row, so only the rows present before the call are copied.
  TSqlCommandClass::CopyGrid(self, self, 1);
  EXPECT_EQ(self.size(), 4u);
  EXPECT_EQ(self[3], two[1]);
}

// ---------------------------------------------------------------- scrambling

TEST(ColumnScrambling, SwitchedOffUnlessThePassThroughIsCleared) {
  TSqlCommandClass sql;
  // passThrough starts true, so both directions hand back their input unchanged, even a text that
  // looks scrambled.
  EXPECT_EQ(sql.ScrambleText(u"AB"), u"AB");
  EXPECT_EQ(sql.UnscrambleText(u"9767"), u"9767");
  sql.passThrough = false;
  struct Case {
    const char16_t* plain;
    const char16_t* scrambled;
  };
  // 'A' ^ 214 = 0x97, 'B' ^ 37 = 0x67, ... key byte i mod 8.
  const Case cases[] = {
      {u"AB", u"9767"},
      {u"", u""},
      {u"AAAAAAAAA", u"9764D68B377EB1FF97"},
  };
  // For these ASCII texts each character becomes two hex digits, so "AB" gives four digits and
  // nine characters give eighteen. Unscrambling turns each pair back into one character.
  for (const auto& c : cases) {
    EXPECT_EQ(sql.ScrambleText(c.plain), c.scrambled) << WideToUtf8(c.plain);
    EXPECT_EQ(sql.UnscrambleText(c.scrambled), c.plain) << WideToUtf8(c.plain);
  }
  EXPECT_EQ(sql.UnscrambleText(u"97675"), u"AB") << "a trailing odd digit is ignored";
  // Characters outside ASCII also survive a scramble and unscramble unchanged.
  EXPECT_EQ(sql.UnscrambleText(sql.ScrambleText(u"术语 term")), u"术语 term");
  // A pair that is not a hex number raises EConvertError instead of producing a character.
  EXPECT_THROW(sql.UnscrambleText(u"ZZ"), EConvertError);
}

// ---------------------------------------------------------------- selects

class Select : public DatabaseFile {
 protected:
  // Replaces termcat's rows with ids 1..n named c1..cn, so in a select ordered by id, row k has id
  // k and name ck.
  void FillCategories(int n) {
    // Emptying the table first means a smaller n after a larger one leaves no old rows behind.
    Exec(u"delete from termcat");
    for (int i = 1; i <= n; ++i)
      Exec(u"insert into termcat (id, termcatname) values (" + W(i) + u", \"c" + W(i) + u"\")");
  }
};

TEST_F(Select, PagesRowsToSkipAndRowNumbers) {
  struct Case {
    int rows, pageSize, pageIndex, skip;
    int pageAfter, lastPage, lastRowIndex;
    int firstId, count;   // ids read: firstId .. firstId + count - 1
    int firstNumber;      // row-number cell of the first row; counts down by one
  };
  // Pages come from recordCount. 45 rows at size 20 make pages 0..2, so lastPage is 2 and page 5
  // is clipped to 2 (ids 41..45). rowsToSkip shifts the first row read (page 1 with skip 5 reads
  // ids 26..45), and lastRowIndex is recordCount - 1 - skip (44 - 5 = 39), while lastPage ignores
  // the skip. The row number starts at recordCount - pageIndex * pageSize (45 - 20 = 25) whatever
  // the skip. Page size -1 reads every row and 0 reads one row; both leave lastPage at 77.
  const Case cases[] = {
      {45, 20, 0, 0, 0, 2, 44, 1, 20, 45},
      {45, 20, 1, 0, 1, 2, 44, 21, 20, 25},
      {45, 20, 2, 0, 2, 2, 44, 41, 5, 5},
      {45, 20, 5, 0, 2, 2, 44, 41, 5, 5},     // clipped to the last page
      {40, 20, 5, 0, 1, 1, 39, 21, 20, 20},   // 40 rows make pages 0 and 1 only
      {40, 20, 1, 0, 1, 1, 39, 21, 20, 20},
      {40, 20, 0, 0, 0, 1, 39, 1, 20, 40},
      {45, -1, 0, 0, 0, 77, 44, 1, 45, 45},   // no paging: every row
      {45, 0, 0, 0, 0, 77, 44, 1, 1, 45},     // page size 0: one row
      {45, 0, 0, 3, 0, 77, 41, 4, 1, 45},     // one row, after the skipped ones
      {45, 20, 1, 5, 1, 2, 39, 26, 20, 25},
      {45, -1, 0, 40, 0, 77, 4, 41, 5, 45},
      {45, 20, 2, 10, 2, 2, 34, 0, 0, 0},     // skipped past the end: nothing read
      {45, 20, -3, 0, 0, 2, 44, 1, 20, 45},   // a page before the first is the first
      {1, 20, 0, 0, 0, 0, 0, 1, 1, 1},
  };
  int filled = -1;
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.rows) + " rows, size " + std::to_string(c.pageSize) + ", page " +
                             std::to_string(c.pageIndex) + ", skip " + std::to_string(c.skip);
    // The table is refilled only when the row count changes, so consecutive cases with the same
    // count share one fill.
    if (filled != c.rows) {
      FillCategories(c.rows);
      filled = c.rows;
    }
    RSqlSearchParameterControl& r = Sql().SqlSearchParameterNeedNav_input;
    // The set is reset and refilled each round so that counters left by the previous case cannot
    // leak into this one.
    Sql().InitParameterSet(u"SqlSearchParameterNeedNav_input");
    TSqlCommandClass::SplitToArray(r.columns, u"id,termcatname");
    r.sql = u"select * from termcat order by id";
    r.pageSize = c.pageSize;
    r.pageIndex = c.pageIndex;
    r.rowsToSkip = c.skip;
    // 77 marks lastPage as not computed, which lets the no-paging cases show that SelectPage left
    // it alone.
    r.lastPage = 77;
    // Dropping the query forces a fresh open in every case, because the table may have been
    // refilled since the last one.
    r.query.reset();
    Sql().SelectPage(r, true);
    EXPECT_EQ(r.recordCount, c.rows) << what;
    EXPECT_EQ(r.pageIndex, c.pageAfter) << what;
    EXPECT_EQ(r.lastPage, c.lastPage) << what;
    EXPECT_EQ(r.lastRowIndex, c.lastRowIndex) << what;
    const TDArray& g = Sql().resultGrid;
    ASSERT_EQ(int(g.size()), c.count) << what;
    for (int k = 0; k < c.count; ++k) {
      // Each grid row has three cells: the two listed columns plus the row number that SelectPage
      // appends, which counts down by one per row.
      ASSERT_EQ(g[size_t(k)].size(), 3u) << what;
      EXPECT_EQ(g[size_t(k)][0], W(c.firstId + k)) << what << " row " << k;
      EXPECT_EQ(g[size_t(k)][1], u"c" + W(c.firstId + k)) << what << " row " << k;
      EXPECT_EQ(g[size_t(k)][2], W(c.firstNumber - k)) << what << " row " << k;
    }
  }
}

// A page of a paged set holds exactly the rows of that page of the whole
// result, whatever the statement (ordered, filtered, with TOP, distinct).
TEST_F(Select, APageIsThatSliceOfTheWholeResult) {
  FillCategories(45);
  // id % 4 gives upid repeated values, which the filtered, sorted and distinct statements below
  // rely on to produce ties and duplicates.
  Exec(u"update termcat set upid = id % 4");
  const std::u16string statements[] = {
      u"select * from termcat order by id desc",
      u"select * from termcat where id > 7 order by upid, termcatname",
      u"select top 30 * from termcat order by id desc",
      u"select distinct upid as id, \"u\" as termcatname from termcat order by upid",
      u"select * from termcat where id > 1000",
  };
  const std::vector<Paging> pagings = {{20, 0, 0}, {20, 1, 0}, {20, 2, 0}, {20, 9, 0},  {20, -1, 0},
                                       {7, 3, 2},  {20, 1, 5}, {3, 0, 0},  {1, 44, 0}, {20, 2, 30}};
  for (const auto& sql : statements) ExpectPagesAreSlices(sql, u"id,termcatname", pagings);
}

TEST_F(Select, NoRowsNullCellsAndUnknownColumns) {
  RSqlSearchParameterControl& r = Sql().SqlSearchParameterNoNav_noLimit;
  // The stale grid and lastRowIndex show what an empty result changes: the grid is emptied,
  // recordCount becomes 0 and lastRowIndex is left at 9.
  Sql().resultGrid = {{u"stale"}};
  r.lastRowIndex = 9;
  TSqlCommandClass::SplitToArray(r.columns, u"id,termcatname,upid");
  r.sql = u"select * from termcat";
  Sql().SelectPage(r, true);
  EXPECT_TRUE(Sql().resultGrid.empty());
  EXPECT_EQ(r.recordCount, 0);
  EXPECT_EQ(r.lastRowIndex, 9) << "untouched when there are no rows";

  // The table fills in id as 1. The two Null cells read back as empty text, and the fourth cell is
  // the row number.
  Exec(u"insert into termcat (termcatname, upid) values (null, null)");
  Sql().SelectPage(r, true);
  ASSERT_EQ(Sql().resultGrid.size(), 1u);
  EXPECT_EQ(Sql().resultGrid[0], (ODArray{u"1", u"", u"", u"1"}));

  // An unknown column raises; a set that frees its query frees it also then.
  TSqlCommandClass::SplitToArray(r.columns, u"id,nosuch");
  r.freeAfterSelect = true;
  // The unknown column raises EDatabaseError from the field lookup. With freeAfterSelect set, the
  // query is freed even on this failure.
  EXPECT_THROW(Sql().SelectPage(r, true), EDatabaseError);
  EXPECT_EQ(r.query, nullptr);
  // Blanks around a column name do not matter.
  TSqlCommandClass::SplitToArray(r.columns, u" termcatname , id");
  Sql().SelectPage(r, true);
  // Cells follow the order of the column list, not the table's, and the row number still comes
  // last.
  EXPECT_EQ(Sql().resultGrid[0], (ODArray{u"", u"1", u"1"}));
  // Bad SQL passes the engine's error and still frees the query.
  r.sql = u"select * from nosuch";
  EXPECT_THROW(Sql().SelectPage(r, true), EOleException);
  EXPECT_EQ(r.query, nullptr);
}

TEST_F(Select, LookUpsReadTheOpenQuery) {
  Exec(u"insert into doccat (doccatname, url, localaddress) values (\"T\", \"http://a/\", \"/x/AAAAAA.htm\")");
  RSqlSearchParameterControl& r = Sql().exposed_SqlSearchParameterNoNeedNav;
  r.sql = u"select * from doccat where url=\"http://a/\"";
  Sql().resultGrid = {{u"kept?"}};
  // With false, SelectPage fills no grid and keeps the query open on its first row, so the caller
  // reads fields straight from r.query.
  Sql().SelectPage(r, false);
  EXPECT_TRUE(Sql().resultGrid.empty()) << "every select empties the result grid";
  EXPECT_EQ(r.recordCount, 1);
  ASSERT_TRUE(r.query && r.query->Active());
  EXPECT_EQ(r.query->FieldByName(u"localaddress").AsWideString(), u"/x/AAAAAA.htm");

  r.sql = u"select * from doccat where url=\"http://b/\"";
  // A select with no rows still leaves an active query, positioned at its end, so callers test Eof
  // rather than a null query.
  Sql().SelectPage(r, false);
  EXPECT_EQ(r.recordCount, 0);
  ASSERT_TRUE(r.query && r.query->Active());
  EXPECT_TRUE(r.query->Eof());
}

TEST_F(Select, ASetThatDoesNotReopenKeepsItsSnapshot) {
  Exec(u"insert into termcat (termcatname) values (\"a\")");
  RSqlSearchParameterControl& r = Sql().SqlSearchParameterNeedNav_training;  // page size 0, no reopen
  TSqlCommandClass::SplitToArray(r.columns, u"termcatname");
  r.sql = u"select * from termcat order by id desc";
  Sql().SelectPage(r, true);
  EXPECT_EQ(r.recordCount, 1);
  Exec(u"insert into termcat (termcatname) values (\"b\")");
  // The sql is the same and reopenWhenActive is false, so the open query is reused and the row
  // inserted in between is not counted.
  Sql().SelectPage(r, true);
  EXPECT_EQ(r.recordCount, 1) << "the open query only went back to its first row";
  EXPECT_EQ(Sql().resultGrid[0][0], u"a");
  // A changed statement is handed over, which closes the query: it opens afresh.
  r.sql = u"select * from termcat order by id desc ";
  Sql().SelectPage(r, true);
  EXPECT_EQ(r.recordCount, 2);
  EXPECT_EQ(Sql().resultGrid[0][0], u"b");
  // The reopening sets read afresh every time.
  RSqlSearchParameterControl& n = Sql().SqlSearchParameterNoNav_noLimit;
  TSqlCommandClass::SplitToArray(n.columns, u"termcatname");
  n.sql = u"select * from termcat";
  Sql().SelectPage(n, true);
  Exec(u"insert into termcat (termcatname) values (\"c\")");
  // noLimit reopens on every call, so it sees the third row.
  Sql().SelectPage(n, true);
  EXPECT_EQ(n.recordCount, 3);
}

TEST_F(Select, ScrambledColumnsAreWrittenScrambledAndReadPlain) {
  // Scrambling on write needs passThrough off and scrambleOnWrite on, and only termC is named as a
  // scrambled column.
  Sql().passThrough = false;
  Sql().scrambleOnWrite = true;
  Sql().scrambledColumns.push_back(u"termC");
  Sql().insertGrid = {{u"plain", u"术语"}};
  RSqlSearchParameterControl& ins = Sql().singleResultNoPage;
  TSqlCommandClass::SplitToArray(ins.columns, u"termE,termC");
  ins.sql = u"select * from term";
  Sql().InsertRows(ins);
  // termE, which is not in scrambledColumns, is stored plain, while termC is stored in its
  // scrambled form.
  EXPECT_EQ(Rows(u"select termE, termC from term"),
            std::vector<WideString>{u"plain|" + Sql().ScrambleText(u"术语")});
  EXPECT_NE(Sql().ScrambleText(u"术语"), u"术语");
  RSqlSearchParameterControl& r = Sql().SqlSearchParameterNoNav_noLimit;
  TSqlCommandClass::SplitToArray(r.columns, u"termE,termC");
  r.sql = u"select * from term";
  // Reading unscrambles termC, so the grid holds the plain text again, followed by the row number
  // 1.
  Sql().SelectPage(r, true);
  EXPECT_EQ(Sql().resultGrid[0], (ODArray{u"plain", u"术语", u"1"}));
}

TEST_F(Select, ASetThatFreesItsQueryRunsTheSameStatementAgain) {
  Exec(u"insert into termcat (termcatname) values (\"a\")");
  for (const char16_t* name : {u"SqlSearchParameterNeedNav_input", u"SqlSearchParameterNoNav_noLimit"}) {
    RSqlSearchParameterControl& r = *Sql().ParameterSet(name);
    r.freeAfterSelect = true;
    TSqlCommandClass::SplitToArray(r.columns, u"termcatname");
    r.sql = u"select * from termcat";
    // Two rounds per set. Because the query is freed after each select, the second round must open
    // a new query on the same sql and give the same row.
    for (int round = 0; round < 2; ++round) {
      Sql().SelectPage(r, true);
      EXPECT_EQ(r.recordCount, 1) << WideToUtf8(name) << " round " << round;
      EXPECT_EQ(Sql().resultGrid, (TDArray{{u"a", u"1"}})) << WideToUtf8(name) << " round " << round;
      EXPECT_EQ(r.query, nullptr);
    }
  }
}

TEST_F(Select, TheSetWithoutAResetRunsOnTheUnopenedSecondConnection) {
  RSqlSearchParameterControl& r = Sql().SqlSearchParameterNoNeedNav_dataExport1;
  r.sql = u"select * from termcat";
  // This set was never reset, so useMainConnection stays false and it runs on secondConnection,
  // which nothing has opened. The engine's error passes through and the second connection stays
  // closed.
  EXPECT_THROW(Sql().SelectPage(r, true), EOleException);
  EXPECT_FALSE(Sql().secondConnection.Connected());
}

TEST_F(Select, WideTextsComeBackAsStored) {
  // The texts include characters outside the basic plane, embedded double quotes, an empty text
  // and surrounding blanks. Each row also stores the same text plus "!" in termC.
  const ODArray texts = {u"字幕翻译", u"\U00020BB7\U0001F4D6 book", u"quote \"in\" it", u"", u"  blanks  "};
  RSqlSearchParameterControl& ins = Sql().singleResultNoPage;
  TSqlCommandClass::SplitToArray(ins.columns, u"termE,termC");
  ins.sql = u"select * from term";
  Sql().insertGrid.clear();
  for (const WideString& t : texts) Sql().insertGrid.push_back({t, t + u"!"});
  Sql().InsertRows(ins);
  RSqlSearchParameterControl& r = Sql().SqlSearchParameterNoNav_noLimit;
  TSqlCommandClass::SplitToArray(r.columns, u"termE,termC");
  r.sql = u"select * from term order by id";
  Sql().SelectPage(r, true);
  ASSERT_EQ(Sql().resultGrid.size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(Sql().resultGrid[i][0], texts[i]) << i;
    EXPECT_EQ(Sql().resultGrid[i][1], texts[i] + u"!") << i;
  }
}

// ---------------------------------------------------------------- writing

TEST_F(DatabaseFile, InsertRowsAppendsEveryRowOfTheInsertGrid) {
  RSqlSearchParameterControl& r = Sql().singleResultNoPage;
  TSqlCommandClass::SplitToArray(r.columns, u"doccatname,url,upid,localaddress");
  r.sql = u"select * from doccat";
  // Cells go to the listed columns by position. The double quotes in the url and the Chinese title
  // are stored exactly as given, and an empty cell stays an empty text.
  Sql().insertGrid = {{u"标题", u"http://a/\"q\"", u"0", u"/p/A.htm"}, {u"two", u"http://b/", u"0", u""}};
  Sql().InsertRows(r);
  EXPECT_EQ(Rows(u"select id, doccatname, url, upid, localaddress from doccat order by id"),
            (std::vector<WideString>{u"1|标题|http://a/\"q\"|0|/p/A.htm", u"2|two|http://b/|0|"}));

  // No columns: nothing is written.
  r.columns.clear();
  Sql().InsertRows(r);
  EXPECT_EQ(Rows(u"select count(*) from doccat"), std::vector<WideString>{u"2"});

  // A row short of cells is refused before anything is written.
  TSqlCommandClass::SplitToArray(r.columns, u"doccatname,url");
  // The short second row is found before anything is written, so after EListError the table still
  // has only its two rows.
  Sql().insertGrid = {{u"ok", u"http://c/"}, {u"short"}};
  EXPECT_THROW(Sql().InsertRows(r), rtl::EListError);
  EXPECT_EQ(Rows(u"select count(*) from doccat"), std::vector<WideString>{u"2"});

  // An unknown column or table is the engine's business.
  TSqlCommandClass::SplitToArray(r.columns, u"nosuch");
  Sql().insertGrid = {{u"x"}};
  EXPECT_THROW(Sql().InsertRows(r), EDatabaseError);
  // A missing table fails at the select itself and raises EOleException, not the EDatabaseError of
  // an unknown column.
  r.sql = u"select * from nosuch";
  EXPECT_THROW(Sql().InsertRows(r), EOleException);
}

TEST_F(DatabaseFile, UpdateFieldsWritesTheFirstRowOrNothing) {
  Exec(u"insert into termcat (termcatname) values (\"old\")");
  Exec(u"insert into termcat (termcatname) values (\"other\")");
  RSqlSearchParameterControl& r = Sql().singleResultNoPage;
  struct Case {
    const char* what;
    WideString sql;
    TDArray pairs;
    bool result;
    std::vector<WideString> table;
  };
  // Each pair is {field, value}. UpdateFields writes only to the first row of r.sql, which under
  // "order by id desc" is id 2, so id 1 keeps upid 0. It returns false when the select has no row
  // and true otherwise, even with no pairs.
  const Case cases[] = {
      {"no pairs: nothing, True", u"select top 1 * from termcat where id=1", {}, true, {u"1|old|0", u"2|other|0"}},
      {"the row is changed", u"select top 1 * from termcat where id=1", {{u"termcatname", u"new"}}, true,
       {u"1|new|0", u"2|other|0"}},
      {"two fields", u"select top 1 * from termcat where id=2", {{u"termcatname", u"名"}, {u"upid", u"5"}}, true,
       {u"1|new|0", u"2|名|5"}},
      {"no such row: nothing, False", u"select top 1 * from termcat where id=99", {{u"termcatname", u"ghost"}},
       false, {u"1|new|0", u"2|名|5"}},
      {"only the first row of the select", u"select * from termcat order by id desc", {{u"upid", u"7"}}, true,
       {u"1|new|0", u"2|名|7"}},
  };
  for (const auto& c : cases) {
    r.sql = c.sql;
    Sql().updatePairs = c.pairs;
    EXPECT_EQ(Sql().UpdateFields(r), c.result) << c.what;
    EXPECT_EQ(Rows(u"select id, termcatname, upid from termcat order by id"), c.table) << c.what;
  }
  r.sql = u"select top 1 * from termcat where id=1";
  // A one-cell pair raises EListError, an unknown field EDatabaseError, and a non-number for upid
  // EConvertError. The table check at the end shows that none of them changed a row.
  Sql().updatePairs = {{u"termcatname"}};
  EXPECT_THROW(Sql().UpdateFields(r), rtl::EListError);
  Sql().updatePairs = {{u"nosuch", u"x"}};
  EXPECT_THROW(Sql().UpdateFields(r), EDatabaseError);
  Sql().updatePairs = {{u"upid", u"not a number"}};
  EXPECT_THROW(Sql().UpdateFields(r), EConvertError);
  EXPECT_EQ(Rows(u"select id, termcatname, upid from termcat order by id"),
            (std::vector<WideString>{u"1|new|0", u"2|名|7"}));
}

TEST_F(DatabaseFile, ExecSqlRunsOneStatement) {
  Exec(u"insert into termcat (termcatname) values (\"a\")");
  Exec(u"insert into termcat (termcatname) values (\"b\")");
  RSqlSearchParameterControl& r = Sql().singleResultNoPage;
  r.sql = u"delete from termcat where id=1";
  Sql().ExecSql(r);
  EXPECT_EQ(Rows(u"select termcatname from termcat"), std::vector<WideString>{u"b"});
  r.sql = u"delete from nosuch";
  EXPECT_THROW(Sql().ExecSql(r), EOleException);
  r.sql = u"delete from termcat; delete from term";
  // Two statements in one text are refused before either runs, so 'b' is still in the table.
  EXPECT_THROW(Sql().ExecSql(r), EOleException);
  EXPECT_EQ(Rows(u"select termcatname from termcat"), std::vector<WideString>{u"b"});
}

// ---------------------------------------------------------------- the file

TEST_F(DatabaseFile, WithoutTheFileSelectsFindNothingAndWritesFail) {
  Exec(u"insert into termcat (termcatname) values (\"a\")");
  RSqlSearchParameterControl& r = Sql().SqlSearchParameterNoNav_noLimit;
  TSqlCommandClass::SplitToArray(r.columns, u"termcatname");
  r.sql = u"select * from termcat";
  Sql().SelectPage(r, true);
  ASSERT_EQ(r.recordCount, 1);

  // The object of a program whose file is missing.
  TSqlCommandClass missing;
  missing.databasePath = dir_ + u"/gone/Doc.dll";
  // With an empty name and a databasePath whose folder does not exist, Connect neither connects
  // nor creates the file.
  missing.Connect(u"");
  EXPECT_FALSE(missing.DatabaseExists());
  EXPECT_FALSE(missing.mainConnection.Connected());
  EXPECT_FALSE(rtl::FileExists(missing.databasePath)) << "never created";
  RSqlSearchParameterControl& m = missing.SqlSearchParameterNoNav_noLimit;
  m.sql = u"select * from termcat";
  m.recordCount = 5;
  missing.resultGrid = {{u"stale", u"1"}};
  // Without a database a select raises nothing: it empties the grid and sets recordCount to 0. The
  // three writes below raise EOleException instead.
  missing.SelectPage(m, true);
  EXPECT_TRUE(missing.resultGrid.empty());
  EXPECT_EQ(m.recordCount, 0);
  missing.insertGrid = {{u"x"}};
  TSqlCommandClass::SplitToArray(missing.singleResultNoPage.columns, u"termcatname");
  missing.singleResultNoPage.sql = u"select * from termcat";
  EXPECT_THROW(missing.InsertRows(missing.singleResultNoPage), EOleException);
  missing.updatePairs = {{u"termcatname", u"x"}};
  missing.singleResultNoPage.sql = u"select top 1 * from termcat where id=1";
  EXPECT_THROW(missing.UpdateFields(missing.singleResultNoPage), EOleException);
  missing.singleResultNoPage.sql = u"delete from termcat";
  EXPECT_THROW(missing.ExecSql(missing.singleResultNoPage), EOleException);

  // The file disappearing under a connected object.
  Sql().mainConnection.Close();
  ASSERT_TRUE(rtl::DeleteFile(path_));
  Sql().SelectPage(r, true);
  EXPECT_TRUE(Sql().resultGrid.empty());
  EXPECT_EQ(r.recordCount, 0);
}

TEST_F(DatabaseFile, ConnectTestsTheFileItOpens) {
  const WideString other = dir_ + u"/other.dll";
  // A byte copy of the test's file, so it has the same key and the same tables.
  rtl::WriteFileBytes(other, rtl::ReadFileBytes(path_));
  TSqlCommandClass sql;
  sql.databasePath = dir_ + u"/absent.dll";
  // A named file that exists is opened although the default one is missing,
  // and becomes the file the object works on.
  sql.Connect(other);
  EXPECT_TRUE(sql.mainConnection.Connected());
  EXPECT_EQ(sql.databasePath, other);
  EXPECT_TRUE(sql.DatabaseExists());
  // A named file that is missing changes nothing.
  sql.Connect(dir_ + u"/absent.dll");
  EXPECT_TRUE(sql.mainConnection.Connected());
  EXPECT_EQ(sql.mainConnection.DataSource(), other);
  EXPECT_FALSE(rtl::FileExists(dir_ + u"/absent.dll"));
  // A path holding ";" stays one path.
  rtl::ForceDirectories(dir_ + u"/a;b");
  rtl::WriteFileBytes(dir_ + u"/a;b/Doc.dll", rtl::ReadFileBytes(path_));
  // The whole path must reach the engine as the data source. A ";" cut out of it would split the
  // connection text into two settings.
  sql.Connect(dir_ + u"/a;b/Doc.dll");
  EXPECT_EQ(sql.mainConnection.DataSource(), dir_ + u"/a;b/Doc.dll");
}

TEST_F(DatabaseFile, AFileThatCannotBeOpenedRaisesTheEnginesError) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string plain;
  {
    // A database made by the ado layer under a different password, so the object's own key cannot
    // open it.
    ado::CreateDatabaseFile(dir_ + u"/plain.db", u"other password", "CREATE TABLE t(a);");
    plain = rtl::ReadFileBytes(dir_ + u"/plain.db");
  }
  const Case cases[] = {
      {"another password", plain},
      {"not a database", std::string(8192, 'z')},
  };
  for (const auto& c : cases) {
    const WideString file = dir_ + u"/bad.dll";
    rtl::WriteFileBytes(file, c.bytes);
    TSqlCommandClass sql;
    try {
      sql.Connect(file);
      ADD_FAILURE() << c.what;
    } catch (const EOleException& e) {
      // The engine's message passes through unchanged, and it is the same for a wrong key and for
      // bytes that are no database.
      EXPECT_STREQ(e.what(), "file is encrypted or is not a database") << c.what;
    }
    EXPECT_FALSE(sql.mainConnection.Connected()) << c.what;
  }
}

}  // namespace
