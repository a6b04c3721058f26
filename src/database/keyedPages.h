// Pages of long selects found by key. A select ordered by one column is read
// once, that column only, to count its rows and to note the key at every
// PageStride-th row; a page then starts at the noted key before it ("key <=
// k" when the order is descending) and steps over at most a stride of rows,
// instead of over every row before the page. The count and the notes of a
// statement are kept until the file changes (a write through this connection
// or any other), so the pages of one list cost only their own rows.
//
// Only keys that are whole numbers (or one Null) and that differ from row to
// row are noted: rows of equal keys come in an order of the engine's
// choosing, and a text key would need the column's collation to tell equal
// keys apart. For any other select the count is still kept and the page is
// read by position.
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <vector>

#include "platform/ado/adodb.h"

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

class TKeyedPages {
 public:
  // The number of rows of the statement, made or kept; -1 when the statement
  // is not a select this class can take apart.
  int64_t Count(TADOConnection& connection, const WideString& jetSql);
  // The start of the page whose first row is row `first` (from 0) of the
  // statement last counted; nothing when its keys were not noted.
  std::optional<TPageStart> PageAt(TADOConnection& connection, const WideString& jetSql, int64_t first);
  // Forgets every count (a new file).
  void Clear() { entries_.clear(); }

 private:
  struct Mark {
    int64_t key = 0;
    bool null = false;
  };
  struct Stamp {
    const void* handle = nullptr;
    int64_t dataVersion = 0, changes = 0, schemaVersion = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct Entry {
    WideString jetSql;
    Stamp stamp;
    TStatementPlan plan;
    int64_t count = 0;
    bool keyed = false;  // every key a whole number or Null, no two the same: marks hold
    bool anyNull = false;
    std::vector<Mark> marks;
  };
  static Stamp StampOf(TADOConnection& connection);
  Entry* Find(TADOConnection& connection, const WideString& jetSql);

  std::list<Entry> entries_;  // most recently used first
};

}  // namespace keyedPages
