// Pages of long selects found by key. A select ordered by one column is read
// once, that column only, to count its rows and to cut them into runs of
// about PageStride rows, each noted by its first key; a page then starts at
// the noted key of its run ("key <= k" when the order is descending) and
// steps over fewer rows than a run holds, instead of over every row before
// the page.
//
// The count and the runs are kept while the file stays as it is. A change of
// this connection is followed where the select allows it: its tables report
// every row they gain, lose or change (through triggers of this connection
// only), the rows of a key can only change with the rows reported under that
// key, so only the runs holding reported keys are read again. A change of
// another connection, of the tables' layout, or one that cannot be followed
// makes the whole count again. A transaction rolled back after a page was
// read inside it is noticed and what was read inside it read again.
//
// Only keys that are whole numbers (or one Null) and that differ from row to
// row are used to start pages: rows of equal keys come in an order of the
// engine's choosing, and a text key would need the column's collation to
// tell keys apart. For any other select the count is still kept and the page
// is read by position.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ado/adodb.h"

struct sqlite3_stmt;

namespace keyedPages {

inline constexpr int PageStride = 16;

// A select taken apart at its top level: "select * from <from> [where
// <where>] order by <key> [asc|desc]". A left join of a filtered subquery of
// one table ("left join (select * from t where c) as a on j") is written as
// the join of the table itself ("left join t as a on (j) and (c)"), which
// gives the same rows and lets the engine look each row up by an index
// instead of building the subquery for every statement.
struct TStatementPlan {
  WideString from;   // the sources, the join written as above
  WideString where;  // without the word; empty when there is none
  WideString key;
  bool descending = false;
};
std::optional<TStatementPlan> PlanOf(std::u16string_view jetSql);

// Where a page starts: a statement that begins at a noted key, and the rows
// to step over in it.
struct TPageStart {
  WideString jetSql;
  int64_t offset = 0;
};

// A change of this connection reaches a select's keys when every table of
// its from clause is a plain table joined on "<table>.<column> = <key>" and
// nothing in it reads another table; then the rows of one key change only
// with rows of those columns holding that key. The tables and columns whose
// changes are followed, or nothing.
struct TFollowedColumn {
  WideString table, column;  // lower case
  bool operator==(const TFollowedColumn&) const = default;
};
std::optional<std::vector<TFollowedColumn>> FollowedColumnsOf(const TStatementPlan& plan);

class TKeyedPages {
 public:
  TKeyedPages();
  ~TKeyedPages();
  TKeyedPages(const TKeyedPages&) = delete;
  TKeyedPages& operator=(const TKeyedPages&) = delete;

  // The number of rows of the statement, made or kept; -1 when the statement
  // is not a select this class can take apart.
  int64_t Count(TADOConnection& connection, const WideString& jetSql);
  // The start of the page whose first row is row `first` (from 0) of the
  // statement last counted; nothing when its keys were not noted.
  std::optional<TPageStart> PageAt(TADOConnection& connection, const WideString& jetSql, int64_t first);
  // Forgets every count (a new file).
  void Clear();

  // How the last count was had: made by reading every key, or kept with
  // only the runs of changed keys read again (for the tests).
  enum class TLastCount { Kept, Followed, Made, None };
  TLastCount LastCount() const { return lastCount_; }

 private:
  friend struct Reporter;
  // A key; Null comes before every number.
  struct Key {
    int64_t value = 0;
    bool null = false;
    bool operator==(const Key&) const = default;
  };
  // A run of rows of the list, from its noted key up to the next run's key.
  struct Run {
    Key mark;
    int64_t count = 0;
    bool repeats = false;  // two of its rows share a key
    int64_t nulls = 0;
  };
  struct Stamp {
    const void* handle = nullptr;
    int64_t dataVersion = 0, changes = 0, schemaVersion = 0, tempSchemaVersion = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct Entry {
    WideString jetSql;
    Stamp stamp;
    TStatementPlan plan;
    int64_t count = 0;
    bool numeric = false;  // every key a whole number or Null: the runs hold
    std::vector<Run> runs;
    int64_t repeating = 0;        // runs with repeated keys
    int64_t nulls = 0;            // rows with a Null key
    std::vector<int64_t> starts;  // the first row of each run, as far as known
    // This connection's changes.
    std::vector<int> followed;  // the columns it follows; none: any change makes the count again
    std::vector<Key> changed;   // keys reported since the count
    bool changedUnknown = false;
    // What was read inside a transaction that may still be rolled back.
    int64_t token = 0;  // the connection's mark written when it was read (0: nothing)
    bool rolledBack = false;  // that mark was taken back
    bool madeUnsettled = false;
    std::vector<Key> unsettled;
  };
  // This object's part of a connection: its report function, its triggers
  // and its mark.
  struct Link {
    const void* handle = nullptr;
    bool usable = false;
    int64_t written = 0;     // the mark last written (or read)
    int64_t markWrites = 0;  // changes of the mark, not counted as the file's
  };
  struct Listener {
    TKeyedPages* owner;
  };

  Stamp StampOf(TADOConnection& connection, const Link& link);
  Entry* Find(TADOConnection& connection, const WideString& jetSql);
  Entry* Make(TADOConnection& connection, Link& link, const WideString& jetSql);
  bool Current(TADOConnection& connection, Link& link, Entry& e);
  bool Reread(TADOConnection& connection, Entry& e, std::vector<Key> keys);
  static bool ListBefore(const Entry& e, const Key& a, const Key& b);
  static WideString Onward(const Entry& e, const Key& m, bool nulls);
  static WideString Before(const Entry& e, const Key& m, bool nulls);
  static bool ReadRuns(TADOConnection& connection, const Entry& e, const std::vector<WideString>& conditions,
                       std::vector<Run>& runs, int64_t& count, int64_t& nulls);
  static bool KeyOf(sqlite3_stmt* row, Key& k);
  static void Append(std::vector<Run>& runs, const Key& k, bool same);
  static bool MergedRuns(TADOConnection& connection, Entry& e);
  Link& LinkOf(TADOConnection& connection);
  bool Follow(TADOConnection& connection, Link& link, const std::vector<TFollowedColumn>& columns,
              std::vector<int>& ids);
  std::optional<int64_t> ReadMark(TADOConnection& connection) const;
  int64_t WriteMark(TADOConnection& connection, Link& link);
  void Report(const void* handle, int column, std::optional<Key> key);

  std::list<Entry> entries_;  // most recently used first
  std::vector<TFollowedColumn> columns_;
  std::vector<Link> links_;
  std::shared_ptr<Listener> listener_;
  int instance_;
  int64_t tokens_ = 0;
  TLastCount how_ = TLastCount::None, lastCount_ = TLastCount::None;
};

}  // namespace keyedPages
