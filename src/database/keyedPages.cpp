#include "database/keyedPages.h"

#include <sqlcipher/sqlite3.h>

#include "platform/ado/jetsql.h"

namespace keyedPages {
namespace {

constexpr size_t kKeptStatements = 8;

bool IsNameChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u'$' || c >= 0x80;
}

WideString Lower(std::u16string_view s) {
  WideString out(s);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return out;
}

WideString Trimmed(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && (s[e - 1] <= u' ' || s[e - 1] == u';')) --e;
  return WideString(s.substr(b, e - b));
}

// A word outside quotes, brackets and parentheses.
struct Word {
  size_t begin, end;
  WideString lower;
};

// The words of the statement at its top level; false when the text ends
// inside a quote, a bracket or a parenthesis, or holds a comment.
bool TopLevelWords(std::u16string_view s, std::vector<Word>& words) {
  int depth = 0;
  size_t i = 0;
  while (i < s.size()) {
    const char16_t c = s[i];
    if (c == u'"' || c == u'\'') {
      size_t j = i + 1;
      for (;; ++j) {
        if (j >= s.size()) return false;
        if (s[j] != c) continue;
        if (j + 1 < s.size() && s[j + 1] == c) {
          ++j;
          continue;
        }
        break;
      }
      i = j + 1;
    } else if (c == u'[') {
      const size_t j = s.find(u']', i);
      if (j == std::u16string_view::npos) return false;
      i = j + 1;
    } else if ((c == u'-' || c == u'/') && i + 1 < s.size() && s[i + 1] == (c == u'-' ? u'-' : u'*')) {
      return false;
    } else if (c == u'(') {
      ++depth;
      ++i;
    } else if (c == u')') {
      if (--depth < 0) return false;
      ++i;
    } else if (IsNameChar(c)) {
      size_t j = i;
      while (j < s.size() && IsNameChar(s[j])) ++j;
      if (depth == 0) words.push_back({i, j, Lower(s.substr(i, j - i))});
      i = j;
    } else {
      ++i;
    }
  }
  return depth == 0;
}

int FindWord(const std::vector<Word>& w, std::u16string_view lower, size_t from = 0) {
  for (size_t i = from; i < w.size(); ++i)
    if (w[i].lower == lower) return int(i);
  return -1;
}

// "name" or "[name]", optionally "table." before it; the length taken, 0
// when the text does not start with one.
size_t ColumnName(std::u16string_view s) {
  auto part = [&](size_t at) -> size_t {
    if (at < s.size() && s[at] == u'[') {
      const size_t e = s.find(u']', at);
      return e == std::u16string_view::npos ? 0 : e + 1 - at;
    }
    size_t e = at;
    while (e < s.size() && IsNameChar(s[e])) ++e;
    return e - at;
  };
  size_t n = part(0);
  if (n == 0 || (s[0] >= u'0' && s[0] <= u'9')) return 0;  // "order by 1" is a position
  if (n < s.size() && s[n] == u'.') {
    const size_t m = part(n + 1);
    if (m == 0) return 0;
    n += 1 + m;
  }
  return n;
}

// The subquery "select * from <table> where <condition>": table and condition.
bool FilteredTable(std::u16string_view sub, WideString& table, WideString& condition) {
  std::vector<Word> w;
  if (!TopLevelWords(sub, w) || w.size() < 4) return false;
  if (w[0].lower != u"select" || w[1].lower != u"from" || w[3].lower != u"where") return false;
  if (Trimmed(sub.substr(w[0].end, w[1].begin - w[0].end)) != u"*") return false;
  if (Trimmed(sub.substr(w[1].end, w[3].begin - w[1].end)) != WideString(sub.substr(w[2].begin, w[2].end - w[2].begin)))
    return false;
  for (size_t i = 4; i < w.size(); ++i)
    for (const char16_t* refused : {u"where", u"order", u"group", u"having", u"limit", u"top", u"union", u"intersect",
                                    u"except", u"join", u"select", u"from"})
      if (w[i].lower == refused) return false;
  table = WideString(sub.substr(w[2].begin, w[2].end - w[2].begin));
  condition = Trimmed(sub.substr(w[3].end));
  return !condition.empty();
}

// The from clause with its last join, when that is a left join of a filtered
// subquery, written as a join of the table; the clause unchanged otherwise.
WideString FlattenedFrom(std::u16string_view from) {
  std::vector<Word> w;
  if (!TopLevelWords(from, w)) return WideString(from);
  const int join = [&] {
    for (int i = int(w.size()) - 1; i >= 0; --i)
      if (w[size_t(i)].lower == u"join") return i;
    return -1;
  }();
  if (join < 1) return WideString(from);
  int left = join - 1;
  if (w[size_t(left)].lower == u"outer") --left;
  if (left < 0 || w[size_t(left)].lower != u"left") return WideString(from);
  // "( subquery ) [as] alias on condition"
  size_t open = w[size_t(join)].end;
  while (open < from.size() && from[open] <= u' ') ++open;
  if (open >= from.size() || from[open] != u'(') return WideString(from);
  int depth = 0;
  size_t close = open;
  for (; close < from.size(); ++close) {
    // Quotes inside were checked by TopLevelWords; parentheses in quotes
    // would miscount, so a subquery holding quotes is left alone.
    if (from[close] == u'"' || from[close] == u'\'' || from[close] == u'[') return WideString(from);
    if (from[close] == u'(') ++depth;
    if (from[close] == u')' && --depth == 0) break;
  }
  if (close >= from.size()) return WideString(from);
  size_t k = size_t(join) + 1;
  while (k < w.size() && w[k].begin < close) ++k;
  if (k < w.size() && w[k].lower == u"as") ++k;
  if (k + 1 >= w.size() || w[k + 1].lower != u"on") return WideString(from);
  const size_t aliasAt = k;
  // The alias follows the parenthesis with blanks (and "as") only.
  for (size_t i = close + 1; i < w[aliasAt].begin; ++i)
    if (from[i] > u' ' && !(w[aliasAt - 1].lower == u"as" && i >= w[aliasAt - 1].begin)) return WideString(from);
  if (from.find(u',', w[k + 1].end) != std::u16string_view::npos) return WideString(from);
  WideString table, condition;
  if (!FilteredTable(from.substr(open + 1, close - open - 1), table, condition)) return WideString(from);
  const WideString alias(from.substr(w[aliasAt].begin, w[aliasAt].end - w[aliasAt].begin));
  const WideString on = Trimmed(from.substr(w[k + 1].end));
  return WideString(from.substr(0, w[size_t(left)].begin)) + u"left join " + table + u" as " + alias + u" on (" + on +
         u") and (" + condition + u")";
}

// A prepared statement of the engine, finalized on every path.
class Statement {
 public:
  Statement(sqlite3* db, const WideString& jetSql) : db_(db) {
    const std::string sql = WideToUtf8(ado::TranslateJetSql(jetSql));
    if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &st_, nullptr) != SQLITE_OK) Fail();
    if (!st_) Fail();
  }
  ~Statement() { sqlite3_finalize(st_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool Row() {
    const int rc = sqlite3_step(st_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail();
    return rc == SQLITE_ROW;
  }
  sqlite3_stmt* get() const { return st_; }

 private:
  [[noreturn]] void Fail() {
    throw EOleException(Utf8ToWide(sqlite3_errmsg(db_)), E_FAIL);
  }
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
};

int64_t PragmaValue(sqlite3* db, const char* pragma) {
  sqlite3_stmt* st = nullptr;
  int64_t v = 0;
  if (sqlite3_prepare_v2(db, pragma, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    v = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return v;
}

}  // namespace

std::optional<TStatementPlan> PlanOf(std::u16string_view sql) {
  std::vector<Word> w;
  if (!TopLevelWords(sql, w) || w.size() < 5 || w[0].lower != u"select") return std::nullopt;
  for (const Word& x : w)
    for (const char16_t* refused : {u"distinct", u"all", u"top", u"group", u"having", u"union", u"intersect", u"except",
                                    u"limit", u"offset"})
      if (x.lower == refused) return std::nullopt;
  const int from = FindWord(w, u"from");
  if (from < 1 || Trimmed(sql.substr(w[0].end, w[size_t(from)].begin - w[0].end)) != u"*") return std::nullopt;
  int order = -1;
  for (int i = from + 1; i + 1 < int(w.size()); ++i)
    if (w[size_t(i)].lower == u"order" && w[size_t(i) + 1].lower == u"by") order = i;
  if (order < 0 || FindWord(w, u"order", size_t(order) + 1) >= 0) return std::nullopt;
  const int where = FindWord(w, u"where", size_t(from) + 1);
  if (where >= 0 && (where > order || FindWord(w, u"where", size_t(where) + 1) >= 0)) return std::nullopt;

  TStatementPlan plan;
  // The order: one column, then "asc" or "desc" at most.
  std::u16string_view tail = sql.substr(w[size_t(order) + 1].end);
  while (!tail.empty() && tail.front() <= u' ') tail.remove_prefix(1);
  const size_t keyLength = ColumnName(tail);
  if (keyLength == 0) return std::nullopt;
  plan.key = WideString(tail.substr(0, keyLength));
  const WideString direction = Lower(Trimmed(tail.substr(keyLength)));
  if (!direction.empty() && direction != u"asc" && direction != u"desc") return std::nullopt;
  plan.descending = direction == u"desc";

  const size_t fromEnd = w[size_t(where >= 0 ? where : order)].begin;
  plan.from = FlattenedFrom(Trimmed(sql.substr(w[size_t(from)].end, fromEnd - w[size_t(from)].end)));
  if (where >= 0) plan.where = Trimmed(sql.substr(w[size_t(where)].end, w[size_t(order)].begin - w[size_t(where)].end));
  return plan;
}

TKeyedPages::Stamp TKeyedPages::StampOf(TADOConnection& connection) {
  sqlite3* db = connection.Handle();
  Stamp s;
  s.handle = db;
  s.changes = sqlite3_total_changes(db);
  s.dataVersion = PragmaValue(db, "PRAGMA data_version");
  s.schemaVersion = PragmaValue(db, "PRAGMA schema_version");
  return s;
}

TKeyedPages::Entry* TKeyedPages::Find(TADOConnection& connection, const WideString& jetSql) {
  if (!connection.Connected()) connection.Open();
  const Stamp stamp = StampOf(connection);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->jetSql != jetSql) continue;
    if (it->stamp == stamp) {
      entries_.splice(entries_.begin(), entries_, it);
      return &entries_.front();
    }
    entries_.erase(it);
    break;
  }
  std::optional<TStatementPlan> plan = PlanOf(jetSql);
  if (!plan) return nullptr;
  sqlite3* db = connection.Handle();
  // The statement as written must stand on its own: its faults are reported
  // by the ordinary path, never hidden by the rewritten one.
  try {
    Statement check(db, jetSql);
  } catch (const EOleException&) {
    return nullptr;
  }
  Entry e;
  e.jetSql = jetSql;
  e.stamp = stamp;
  e.plan = *plan;
  const WideString tail = (plan->where.empty() ? WideString() : u" where " + plan->where) + u" order by " + plan->key +
                          (plan->descending ? u" desc" : u"");
  std::unique_ptr<Statement> scan;
  try {
    scan = std::make_unique<Statement>(db, u"select " + plan->key + u" from " + plan->from + tail);
  } catch (const EOleException&) {
    return nullptr;  // a rewritten join the engine reads differently (an ambiguous name): by position
  }
  // One pass over the keys: the count and every stride-th key. Rows with
  // the same key (two Nulls too) come in an order of the engine's choosing,
  // which may differ between the whole statement and one starting at a key:
  // such a statement is read by position.
  e.keyed = true;
  Mark last;
  while (scan->Row()) {
    const int type = sqlite3_column_type(scan->get(), 0);
    Mark m;
    if (type == SQLITE_NULL) {
      m.null = true;
      e.anyNull = true;
    } else if (type == SQLITE_INTEGER) {
      m.key = sqlite3_column_int64(scan->get(), 0);
    } else {
      e.keyed = false;
    }
    if (e.keyed && e.count > 0 && m.null == last.null && (m.null || m.key == last.key)) e.keyed = false;
    if (e.keyed && e.count % PageStride == 0) e.marks.push_back(m);
    last = m;
    ++e.count;
  }
  if (!e.keyed) e.marks.clear();
  entries_.push_front(std::move(e));
  if (entries_.size() > kKeptStatements) entries_.pop_back();
  return &entries_.front();
}

int64_t TKeyedPages::Count(TADOConnection& connection, const WideString& jetSql) {
  const Entry* e = Find(connection, jetSql);
  return e ? e->count : -1;
}

std::optional<TPageStart> TKeyedPages::PageAt(TADOConnection& connection, const WideString& jetSql, int64_t first) {
  const Entry* e = Find(connection, jetSql);
  if (!e || !e->keyed || first < 0 || first >= e->count) return std::nullopt;
  const size_t at = size_t(first / PageStride);
  if (at >= e->marks.size()) return std::nullopt;
  const Mark& m = e->marks[at];
  const TStatementPlan& p = e->plan;
  // Descending: the noted key and every smaller one, Null last; ascending:
  // Null first, so a page starting among Nulls needs no condition at all.
  WideString condition;
  const WideString key = rtl::IntToStrW(m.key);
  if (p.descending) {
    if (m.null) condition = p.key + u" is null";
    else if (e->anyNull) condition = u"(" + p.key + u" <= " + key + u" or " + p.key + u" is null)";
    else condition = p.key + u" <= " + key;
  } else if (!m.null) {
    condition = p.key + u" >= " + key;
  }
  WideString where = p.where.empty() ? condition : condition.empty() ? p.where : u"(" + p.where + u") and " + condition;
  TPageStart start;
  start.jetSql = u"select * from " + p.from + (where.empty() ? WideString() : u" where " + where) + u" order by " + p.key +
                 (p.descending ? u" desc" : u"");
  start.offset = first - int64_t(at) * PageStride;
  return start;
}

}  // namespace keyedPages
