// The program's one way into its local data: the database file "Doc.dll"
// beside the program, reached through the data-access layer. The object
// knows no table of the program; callers hand it statements and column lists
// through named query-parameter sets and read the results as grids of wide
// strings.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "database/keyedPages.h"
#include "platform/ado/adodb.h"
#include "platform/rtl/codepage.h"

// A column list.
typedef std::vector<WideString> ODArray;
// A grid: rows of cells.
typedef std::vector<ODArray> TDArray;

// One query-parameter set.
struct RSqlSearchParameterControl {
  uint8_t unusedByte = 0;
  bool useMainConnection = false;        // False: the second connection, which is never opened
  std::shared_ptr<TADOQuery> query;      // made by the first select; kept between selects
  bool freeAfterSelect = false;          // the select frees the query at its end
  bool alwaysSetSql = false;             // hand the SQL to the query even when unchanged
  bool reopenWhenActive = false;         // False: an open query only moves to its first row
  WideString lastSql;                    // the SQL last handed to the query
  WideString sql;                        // the statement to run
  ODArray columns;                       // column names to read or write, in order
  int32_t reserved0 = 0;                 // 0 after a reset
  int32_t lastRowIndex = 0;              // written by a select: record count - rows to skip - 1
  int32_t recordCount = 0;               // written by a select
  int32_t pageSize = 0;                  // -1 all rows, 0 one row, n > 0 pages of n rows
  int32_t pageIndex = 0;                 // the page wanted, from 0; clipped by the select
  int32_t lastPage = 0;                  // written by a select
  int32_t rowsToSkip = 0;                // rows skipped after the page start
  int32_t reserved1 = 0;
  int32_t reserved2 = 0;                 // -1 after a reset of the training set
  int32_t reserved3 = 0;                 // -1 after a reset
  int32_t reserved4 = 0;                 // -1 after a reset
  int32_t callerFlag = 0;                // 0 after a reset; some callers zero it before a select
  int32_t reserved5 = 0;
  WideString reservedText;               // emptied by a reset
  ODArray reservedList;
  WideString reservedText2;
};

// Which caller keeps its copy of results in which spare grid.
enum TSpareGrid {
  sgCategories = 0,     // glossary editor: categories
  sgTerms = 1,          // glossary editor: terms of the selected category
  sgAllTerms = 2,       // glossary editor: all terms
  sgDocuments = 3,      // saved documents
  sgTranslation = 4,    // translation worker: glossary terms
};

class TSqlCommandClass {
 public:
  // The program's database file and its password.
  static constexpr char16_t DatabaseFileName[] = u"Doc.dll";
  static constexpr char16_t DatabasePassword[] = u"~7K902&!q&&";
  static constexpr int ParameterSetCount = 21;

  TSqlCommandClass();
  ~TSqlCommandClass();
  TSqlCommandClass(const TSqlCommandClass&) = delete;
  TSqlCommandClass& operator=(const TSqlCommandClass&) = delete;

  // Opens the main connection on the file (empty: the database path). A file
  // that does not exist leaves the connection as it is and reports nothing;
  // a file that cannot be opened (wrong password, no database) raises the
  // engine's error. The file opened becomes the database path. The indexes
  // the program's lists need are added when missing (a file that cannot be
  // written is used without them).
  void Connect(const WideString& path = WideString());
  // Starts opening the file (empty: the default database file beside the
  // program) in the background, so that a Connect soon after finds it open.
  static void PrepareConnect(const WideString& path = WideString());
  // True when the file named by the database path exists.
  bool DatabaseExists() const;

  // Splits comma-separated names: "a,,b," gives "a", "", "b".
  static void SplitToArray(ODArray& list, const WideString& text);
  // Mode 0: the target becomes a copy of the source; other modes append the
  // source rows. Rows get as many cells as the source's first row.
  static void CopyGrid(const TDArray& source, TDArray& target, int mode);

  // Runs the set's select; with fill, reads its page into the result grid,
  // each row one cell per column plus the row-number cell. A paged set's
  // count is kept until the file changes, and its pages start at a key
  // where the statement allows (see keyedPages.h).
  void SelectPage(RSqlSearchParameterControl& r, bool fill);
  // Appends the rows of the insert grid to the table of the set's select.
  void InsertRows(RSqlSearchParameterControl r);
  // Writes the update pairs into the first row of the set's select. False
  // when the select finds no row (nothing is written).
  bool UpdateFields(RSqlSearchParameterControl r);
  // Runs the set's statement.
  void ExecSql(RSqlSearchParameterControl r);
  // Gives the named set its reset values.
  void InitParameterSet(const WideString& name);
  // The set of that name (nullptr when there is none).
  RSqlSearchParameterControl* ParameterSet(std::u16string_view name);

  // Column scrambling (switched off by the constructor).
  WideString ScrambleText(const WideString& text) const;
  WideString UnscrambleText(const WideString& text) const;
  int ScrambledColumnIndex(std::u16string_view column) const;

  // ---- state
  WideString databasePath;
  WideString userName;
  TADOConnection mainConnection;
  TADOConnection secondConnection;
  TADOConnection thirdConnection;

  TDArray insertGrid;
  TDArray updatePairs;
  TDArray resultGrid;
  std::array<TDArray, 5> spareGrids;

  bool passThrough = false;
  bool alternateKey = false;
  bool scrambleOnWrite = false;
  std::array<uint8_t, 8> key{};
  std::vector<std::pair<WideString, WideString>> scrambledTables;  // table, column list
  ODArray scrambledColumns;

  std::array<WideString, ParameterSetCount> setNames;

  RSqlSearchParameterControl singleResultNoPage;
  RSqlSearchParameterControl singleCourseProgressResultNoPage;
  RSqlSearchParameterControl singleLargestIdResultNoPage;
  RSqlSearchParameterControl SqlSearchParameterNoNav_noLimit;
  RSqlSearchParameterControl SqlSearchParameterNoNeedNav_autoFetch;
  RSqlSearchParameterControl SqlSearchParameterNeedNav_input;
  RSqlSearchParameterControl SqlSearchParameterNeedNav_input_sort;
  RSqlSearchParameterControl SqlSearchParameterNeedNav_input_sortforselect;
  RSqlSearchParameterControl SqlSearchParameterNeedNav_input_extra;
  RSqlSearchParameterControl SqlSearchParameterNeedNav_input_extraforselect;
  RSqlSearchParameterControl SqlSearchParameterNeedNav_input_extraforcourseWhereExtraIn;
  RSqlSearchParameterControl SqlSearchParameterNeedNav_input_relationforselect;
  RSqlSearchParameterControl SqlSearchParameterNeedNav_plan;
  RSqlSearchParameterControl SqlSearchParameterNeedNav_planUp;
  RSqlSearchParameterControl SqlSearchParameterNeedNav_planDown;
  RSqlSearchParameterControl SqlSearchParameterNeedNav_training;
  RSqlSearchParameterControl SqlSearchParameterNoNeedNav_dataExport;
  RSqlSearchParameterControl SqlSearchParameterNoNeedNav_dataExport1;
  RSqlSearchParameterControl SqlSearchParameterNoNeedNav_dataSort;
  RSqlSearchParameterControl exposed_SqlSearchParameterNoNeedNav;
  RSqlSearchParameterControl exposed_SqlSearchParameterNoNeedNav1;

  // The paged sets' kept counts.
  const keyedPages::TKeyedPages& Pages() const { return pages_; }

 private:
  TADOConnection& ConnectionOf(const RSqlSearchParameterControl& r);
  // Opens the page of a paged set; false when the statement is read by
  // position instead.
  bool OpenPageByKey(RSqlSearchParameterControl& r, TADOQuery& q, int64_t first);
  keyedPages::TKeyedPages pages_;
  bool ScrambledColumn(std::u16string_view column) const;
};
