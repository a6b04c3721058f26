#include "database/keyedPages.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <atomic>
#include <string>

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

// The words of the statement at its top level (or at every depth); false
// when the text ends inside a quote, a bracket or a parenthesis, or holds a
// comment.
bool TopLevelWords(std::u16string_view s, std::vector<Word>& words, bool everyDepth = false) {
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
      if (depth == 0 || everyDepth) words.push_back({i, j, Lower(s.substr(i, j - i))});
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


namespace {

// "[table.]column" in lower case, or nothing (brackets, quotes, anything
// more than a name).
struct ColumnRef {
  WideString qualifier, column;
};
std::optional<ColumnRef> PlainColumn(std::u16string_view text) {
  const WideString s = Trimmed(text);
  if (s.empty() || s.find(u'[') != WideString::npos || ColumnName(s) != s.size()) return std::nullopt;
  const size_t dot = s.find(u'.');
  if (dot == WideString::npos) return ColumnRef{WideString(), Lower(s)};
  return ColumnRef{Lower(std::u16string_view(s).substr(0, dot)), Lower(std::u16string_view(s).substr(dot + 1))};
}

bool NamesWord(std::u16string_view s, std::u16string_view lower) {
  std::vector<Word> w;
  if (!TopLevelWords(s, w, true)) return true;  // unreadable: taken as naming anything
  return FindWord(w, lower) >= 0;
}

// The parts of a condition joined by "and" at its top level, outer
// parentheses taken off. A condition holding "between" or "case" stays whole.
void Conjuncts(std::u16string_view text, std::vector<WideString>& out) {
  WideString s = Trimmed(text);
  while (s.size() >= 2 && s.front() == u'(' && s.back() == u')') {
    std::vector<Word> inner;
    if (!TopLevelWords(std::u16string_view(s).substr(1, s.size() - 2), inner)) break;
    s = Trimmed(std::u16string_view(s).substr(1, s.size() - 2));
  }
  std::vector<Word> w;
  if (!TopLevelWords(s, w) || FindWord(w, u"between") >= 0 || FindWord(w, u"case") >= 0 || FindWord(w, u"and") < 0) {
    out.push_back(s);
    return;
  }
  size_t from = 0;
  for (const Word& x : w) {
    if (x.lower != u"and") continue;
    Conjuncts(std::u16string_view(s).substr(from, x.begin - from), out);
    from = x.end;
  }
  Conjuncts(std::u16string_view(s).substr(from), out);
}

// "a = b" (or "==") between two plain column names.
std::optional<std::pair<ColumnRef, ColumnRef>> Equality(std::u16string_view s) {
  const size_t n = ColumnName(s);
  if (n == 0) return std::nullopt;
  std::optional<ColumnRef> left = PlainColumn(s.substr(0, n));
  std::u16string_view rest = s.substr(n);
  while (!rest.empty() && rest.front() <= u' ') rest.remove_prefix(1);
  if (rest.substr(0, 2) == u"==") rest.remove_prefix(2);
  else if (rest.substr(0, 1) == u"=") rest.remove_prefix(1);
  else return std::nullopt;
  std::optional<ColumnRef> right = PlainColumn(rest);
  if (!left || !right) return std::nullopt;
  return std::make_pair(*left, *right);
}

// "table [[as] alias] {[left [outer] | inner] join table [[as] alias] on
// condition}": the tables in lower case with their aliases and conditions;
// nothing for any other from clause.
struct FromItem {
  WideString table, alias, on;
  bool left = false;  // joined by a left join
};
std::optional<std::vector<FromItem>> FromItems(std::u16string_view from) {
  std::vector<Word> w;
  if (!TopLevelWords(from, w) || w.empty()) return std::nullopt;
  auto blank = [&](size_t b, size_t e) {
    for (size_t i = b; i < e; ++i)
      if (from[i] > u' ') return false;
    return true;
  };
  auto keyword = [](const WideString& x) {
    for (const char16_t* k : {u"left", u"outer", u"inner", u"cross", u"natural", u"join", u"on", u"using", u"as"})
      if (x == k) return true;
    return false;
  };
  auto introducer = [](const WideString& x) {
    return x == u"left" || x == u"outer" || x == u"inner" || x == u"cross" || x == u"natural";
  };
  std::vector<FromItem> items;
  size_t i = 0, done = 0;  // done: the text before it has been read
  bool left = false;       // the join before the next table is a left join
  // One word at i, nothing but blanks before it.
  auto take = [&](bool allowKeyword) -> const Word* {
    if (i >= w.size() || !blank(done, w[i].begin) || (!allowKeyword && keyword(w[i].lower))) return nullptr;
    done = w[i].end;
    return &w[i++];
  };
  for (;;) {
    const Word* table = take(false);
    if (!table) return std::nullopt;
    FromItem item{table->lower, table->lower, WideString(), left};
    if (i < w.size() && w[i].lower == u"as") {
      take(true);
      const Word* alias = take(false);
      if (!alias) return std::nullopt;
      item.alias = alias->lower;
    } else if (i < w.size() && !keyword(w[i].lower)) {
      const Word* alias = take(false);  // nothing when a comma or more stands between
      if (!alias) return std::nullopt;
      item.alias = alias->lower;
    }
    if (!items.empty()) {
      if (i >= w.size() || w[i].lower != u"on" || !take(true)) return std::nullopt;
      size_t k = i;
      while (k < w.size() && w[k].lower != u"join") ++k;
      size_t end = from.size();
      if (k < w.size()) {
        while (k > i && introducer(w[k - 1].lower)) --k;
        end = w[k].begin;
      }
      item.on = Trimmed(from.substr(done, end - done));
      if (item.on.empty()) return std::nullopt;
      done = end;
      i = k;
    }
    items.push_back(item);
    if (i >= w.size()) return blank(done, from.size()) ? std::optional(items) : std::nullopt;
    left = w[i].lower == u"left";
    if (left) {
      take(true);
      if (i < w.size() && w[i].lower == u"outer") take(true);
    } else if (w[i].lower == u"inner") {
      take(true);
    }
    if (i >= w.size() || w[i].lower != u"join" || !take(true)) return std::nullopt;
  }
}

}  // namespace

namespace {

// The tables of a from clause each with the column holding the select's key
// (the key itself for the first), and the rest of its join condition.
struct LinkedItem {
  FromItem item;
  WideString column;
  std::vector<WideString> rest;
};
std::optional<std::vector<LinkedItem>> LinkedItems(const TStatementPlan& plan) {
  if (NamesWord(plan.where, u"select")) return std::nullopt;
  const std::optional<std::vector<FromItem>> items = FromItems(plan.from);
  const std::optional<ColumnRef> key = PlainColumn(plan.key);
  if (!items || !key) return std::nullopt;
  const FromItem& base = items->front();
  if (key->qualifier.empty() ? items->size() > 1 : key->qualifier != base.alias) return std::nullopt;
  std::vector<LinkedItem> linked{{base, key->column, {}}};
  for (size_t j = 1; j < items->size(); ++j) {
    const FromItem& item = (*items)[j];
    if (NamesWord(item.on, u"select")) return std::nullopt;
    std::vector<WideString> parts;
    Conjuncts(item.on, parts);
    // "alias.column = key" (either way round): the column.
    auto linking = [&](const WideString& part) -> std::optional<WideString> {
      const auto eq = Equality(part);
      if (!eq) return std::nullopt;
      for (const auto& [mine, other] : {*eq, std::make_pair(eq->second, eq->first)})
        if (mine.qualifier == item.alias && other.qualifier == key->qualifier && other.column == key->column)
          return mine.column;
      return std::nullopt;
    };
    std::optional<LinkedItem> link;
    for (const WideString& part : parts)
      if (std::optional<WideString> column = linking(part); column && !link) link = LinkedItem{item, *column, {}};
    if (!link) return std::nullopt;
    for (const WideString& part : parts)
      if (linking(part) != link->column) link->rest.push_back(part);
    linked.push_back(*link);
  }
  return linked;
}

}  // namespace

std::optional<std::vector<TFollowedColumn>> FollowedColumnsOf(const TStatementPlan& plan) {
  const std::optional<std::vector<LinkedItem>> items = LinkedItems(plan);
  if (!items) return std::nullopt;
  std::vector<TFollowedColumn> columns;
  for (const LinkedItem& l : *items) {
    const TFollowedColumn c{l.item.table, l.column};
    if (std::find(columns.begin(), columns.end(), c) == columns.end()) columns.push_back(c);
  }
  return columns;
}

namespace {

std::atomic<int> instanceCount{0};

std::string Utf8(const WideString& s) { return WideToUtf8(s); }

std::string QuotedName(const WideString& name) {
  std::string out = "\"";
  for (char c : Utf8(name)) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

bool RunRaw(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The first column of every row of a statement of the engine's own dialect;
// nothing when it cannot run.
std::optional<std::vector<std::string>> RawColumn(sqlite3* db, const std::string& sql, int column = 0) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &st, nullptr) != SQLITE_OK || !st) {
    sqlite3_finalize(st);
    return std::nullopt;
  }
  std::vector<std::string> rows;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(st, column);
    rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return std::nullopt;
  return rows;
}

// Keys reported for one list before its count is made anew instead.
constexpr size_t kMostChanged = 4096;
// Spans of runs read again for one page before the whole count is cheaper.
constexpr size_t kMostSpans = 64;

}  // namespace

// The function the triggers call with each key they report.
struct Reporter {
  using Listener = std::shared_ptr<TKeyedPages::Listener>;
  static void Call(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* listener = static_cast<Listener*>(sqlite3_user_data(context));
    if (argc != 2 || !listener || !*listener || !(*listener)->owner) return;
    std::optional<TKeyedPages::Key> key;
    switch (sqlite3_value_type(argv[1])) {
      case SQLITE_INTEGER: key = TKeyedPages::Key{sqlite3_value_int64(argv[1]), false}; break;
      case SQLITE_NULL: key = TKeyedPages::Key{0, true}; break;
      default: break;  // no whole number: the list cannot be followed
    }
    (*listener)->owner->Report(sqlite3_context_db_handle(context), sqlite3_value_int(argv[0]), key);
  }
  static void Release(void* listener) { delete static_cast<Listener*>(listener); }
};

TKeyedPages::TKeyedPages()
    : listener_(std::make_shared<Listener>(Listener{this})), instance_(++instanceCount) {}

// The connection may outlive this object: its function then reports to no one.
TKeyedPages::~TKeyedPages() { listener_->owner = nullptr; }

void TKeyedPages::Clear() {
  entries_.clear();
  links_.clear();
}

void TKeyedPages::Report(const void* handle, int column, std::optional<Key> key) {
  for (Entry& e : entries_) {
    if (e.stamp.handle != handle || e.changedUnknown) continue;
    if (std::find(e.followed.begin(), e.followed.end(), column) == e.followed.end()) continue;
    if (!key || e.changed.size() >= kMostChanged + size_t(e.count / PageStride)) {
      e.changedUnknown = true;
      std::vector<Key>().swap(e.changed);
      continue;
    }
    e.changed.push_back(*key);
  }
}

std::optional<int64_t> TKeyedPages::ReadMark(TADOConnection& connection) const {
  const auto rows =
      RawColumn(connection.Handle(), "select token from temp.keyed_pages_" + std::to_string(instance_));
  if (!rows || rows->size() != 1) return std::nullopt;
  return std::stoll(rows->front());
}

// A new mark, written inside the connection's transaction: a rollback to
// before it takes it back, which tells what was read after it is undone.
int64_t TKeyedPages::WriteMark(TADOConnection& connection, Link& link) {
  const int64_t token = ++tokens_;
  if (!RunRaw(connection.Handle(), "update temp.keyed_pages_" + std::to_string(instance_) +
                                       " set token = " + std::to_string(token)))
    return 0;
  ++link.markWrites;
  link.written = token;
  return token;
}

TKeyedPages::Link& TKeyedPages::LinkOf(TADOConnection& connection) {
  sqlite3* db = connection.Handle();
  for (Link& l : links_) {
    if (l.handle != db) continue;
    if (!l.usable) return l;
    if (std::optional<int64_t> mark = ReadMark(connection)) {
      // Marks are written in rising order and each overwrites the last: one
      // below the last written means every mark above it was rolled back.
      if (*mark < l.written)
        for (Entry& e : entries_)
          if (e.stamp.handle == db && e.token > *mark) e.rolledBack = true;
      l.written = *mark;
      return l;
    }
    break;
  }
  // A connection new to this object (or opened again under the same handle):
  // nothing kept for the handle holds.
  entries_.remove_if([&](const Entry& e) { return e.stamp.handle == db; });
  std::erase_if(links_, [&](const Link& l) { return l.handle == db; });
  Link link;
  link.handle = db;
  const std::string name = "keyed_pages_" + std::to_string(instance_);
  auto* listener = new Reporter::Listener(listener_);
  if (sqlite3_create_function_v2(db, name.c_str(), 2, SQLITE_UTF8, listener, &Reporter::Call, nullptr, nullptr,
                                 &Reporter::Release) == SQLITE_OK) {
    RunRaw(db, "drop table if exists temp." + name);
    link.usable = RunRaw(db, "create temp table " + name + " as select 0 as token");
  }
  links_.push_back(link);
  return links_.back();
}

// Triggers of this connection reporting the keys of each column's rows
// added, deleted or changed, and of a row an insert or update replaces.
bool TKeyedPages::Follow(TADOConnection& connection, Link& link, const std::vector<TFollowedColumn>& columns,
                         std::vector<int>& ids) {
  if (!link.usable) return false;
  sqlite3* db = connection.Handle();
  const std::string report = "keyed_pages_" + std::to_string(instance_);
  for (const TFollowedColumn& c : columns) {
    auto at = std::find(columns_.begin(), columns_.end(), c);
    if (at == columns_.end()) at = columns_.insert(columns_.end(), c);
    const int id = int(at - columns_.begin());
    const std::string table = QuotedName(c.table), column = QuotedName(c.column);
    const std::string literal = "'" + Utf8(c.table) + "'";  // names hold no quote: they are plain words
    // A plain table of the file, not hidden by a temporary one, whose rows
    // only a replace by rowid can take away.
    const auto kind = RawColumn(db, "select lower(type) || ' ' || lower(sql) from main.sqlite_master where lower(name) = " +
                                        literal);
    if (!kind || kind->size() != 1 || kind->front().rfind("table ", 0) != 0 ||
        kind->front().find("virtual") != std::string::npos || kind->front().find("without") != std::string::npos)
      return false;
    const auto shadow = RawColumn(db, "select name from sqlite_temp_master where type in ('table', 'view') and "
                                      "lower(name) = " + literal);
    const auto unique = RawColumn(db, "pragma main.index_list(" + table + ")", 2);
    if (!shadow || !shadow->empty() || !unique) return false;
    for (const std::string& u : *unique)
      if (u != "0") return false;
    const std::string name = "keyed_pages_" + std::to_string(instance_) + "_" + std::to_string(id) + "_";
    const std::string call = report + "(" + std::to_string(id) + ", ";
    const std::string triggers[] = {
        "after insert on " + table + " begin select " + call + "new." + column + "); end",
        "after delete on " + table + " begin select " + call + "old." + column + "); end",
        "after update on " + table + " begin select " + call + "old." + column + "), " + call + "new." + column +
            "); end",
        "before insert on " + table + " begin select " + call + column + ") from " + table +
            " where rowid = new.rowid; end",
        "before update on " + table + " begin select " + call + column + ") from " + table +
            " where rowid = new.rowid and new.rowid <> old.rowid; end",
    };
    for (size_t t = 0; t < std::size(triggers); ++t)
      if (!RunRaw(db, "create temp trigger if not exists " + name + std::to_string(t) + " " + triggers[t]))
        return false;
    ids.push_back(id);
  }
  return true;
}

TKeyedPages::Stamp TKeyedPages::StampOf(TADOConnection& connection, const Link& link) {
  sqlite3* db = connection.Handle();
  Stamp s;
  s.handle = db;
  s.changes = sqlite3_total_changes(db) - link.markWrites;
  s.dataVersion = PragmaValue(db, "PRAGMA data_version");
  s.schemaVersion = PragmaValue(db, "PRAGMA schema_version");
  // A temporary table may hide a table of the file from the statement.
  s.tempSchemaVersion = PragmaValue(db, "PRAGMA temp.schema_version");
  return s;
}

bool TKeyedPages::ListBefore(const Entry& e, const Key& a, const Key& b) {
  const Key& x = e.plan.descending ? b : a;
  const Key& y = e.plan.descending ? a : b;
  return x.null ? !y.null : !y.null && x.value < y.value;
}

// The rows from the key on, in the list's order.
WideString TKeyedPages::Onward(const Entry& e, const Key& m, bool nulls) {
  const WideString& k = e.plan.key;
  const WideString v = rtl::IntToStrW(m.value);
  if (!e.plan.descending) return m.null ? WideString() : k + u" >= " + v;
  if (m.null) return k + u" is null";
  return nulls ? u"(" + k + u" <= " + v + u" or " + k + u" is null)" : k + u" <= " + v;
}

// The rows before the key, in the list's order.
WideString TKeyedPages::Before(const Entry& e, const Key& m, bool nulls) {
  const WideString& k = e.plan.key;
  const WideString v = rtl::IntToStrW(m.value);
  if (e.plan.descending) return m.null ? k + u" is not null" : k + u" > " + v;
  if (m.null) return u"0";
  return nulls ? u"(" + k + u" < " + v + u" or " + k + u" is null)" : k + u" < " + v;
}

// Reads the keys of the rows meeting the conditions into runs; false when a
// key is no whole number (the runs are then left empty, the count complete).
bool TKeyedPages::ReadRuns(TADOConnection& connection, const Entry& e, const std::vector<WideString>& conditions,
                           std::vector<Run>& runs, int64_t& count, int64_t& nulls) {
  WideString where = e.plan.where.empty() ? WideString() : u"(" + e.plan.where + u")";
  for (const WideString& c : conditions)
    if (!c.empty()) where += (where.empty() ? u"" : u" and ") + c;
  Statement scan(connection.Handle(), u"select " + e.plan.key + u" from " + e.plan.from +
                                          (where.empty() ? WideString() : u" where " + where) + u" order by " +
                                          e.plan.key + (e.plan.descending ? u" desc" : u""));
  bool numeric = true;
  Key last;
  runs.clear();
  count = nulls = 0;
  while (scan.Row()) {
    ++count;
    if (!numeric) continue;
    Key k;
    if (!KeyOf(scan.get(), k)) {
      numeric = false;
      continue;
    }
    if (k.null) ++nulls;
    Append(runs, k, count > 1 && k == last);
    last = k;
  }
  if (!numeric) runs.clear();
  return numeric;
}

// The key of the statement's row; false when it is no whole number.
bool TKeyedPages::KeyOf(sqlite3_stmt* row, Key& k) {
  switch (sqlite3_column_type(row, 0)) {
    case SQLITE_NULL: k = Key{0, true}; return true;
    case SQLITE_INTEGER: k = Key{sqlite3_column_int64(row, 0), false}; return true;
    default: return false;
  }
}

// One more row of the key (`same`: the same key as the row before).
void TKeyedPages::Append(std::vector<Run>& runs, const Key& k, bool same) {
  // A run ends after PageStride rows, never between rows of one key.
  if (runs.empty() || (runs.back().count >= PageStride && !same)) runs.push_back(Run{k, 0, false, 0});
  else if (same) runs.back().repeats = true;
  ++runs.back().count;
  if (k.null) ++runs.back().nulls;
}

// The keys of a list of one table left-joined to others on its key, with no
// condition on the whole, read without a look-up per row: the first table's
// keys in order, each as many times as the rows each other table holds for
// it (once when none), from one ordered pass over each table. False when
// the list is not of that kind or a key is no whole number.
bool TKeyedPages::MergedRuns(TADOConnection& connection, Entry& e) {
  if (!e.plan.where.empty()) return false;
  const std::optional<std::vector<LinkedItem>> items = LinkedItems(e.plan);
  if (!items || items->size() < 2) return false;
  for (size_t j = 1; j < items->size(); ++j)
    if (!(*items)[j].item.left) return false;
  const WideString order = e.plan.descending ? u" desc" : u"";
  auto read = [&](const WideString& jetSql, std::vector<Key>& keys) {
    Statement scan(connection.Handle(), jetSql);
    Key k;
    while (scan.Row()) {
      if (!KeyOf(scan.get(), k)) return false;
      keys.push_back(k);
    }
    return true;
  };
  const FromItem& base = items->front().item;
  std::vector<Key> keys;
  if (!read(u"select " + e.plan.key + u" from " + base.table + u" as " + base.alias + u" order by " + e.plan.key + order,
            keys))
    return false;
  // The keys each other table holds, its own part of the join's condition
  // met (a condition naming another table cannot be read so: no list).
  std::vector<std::vector<Key>> joined(items->size() - 1);
  for (size_t j = 1; j < items->size(); ++j) {
    const LinkedItem& l = (*items)[j];
    const WideString column = l.item.alias + u"." + l.column;
    WideString where;
    for (const WideString& part : l.rest) where += (where.empty() ? u" where (" : u" and (") + part + u")";
    if (!read(u"select " + column + u" from " + l.item.table + u" as " + l.item.alias + where + u" order by " + column +
                  order,
              joined[j - 1]))
      return false;
  }
  std::vector<Run> runs;
  std::vector<size_t> at(joined.size(), 0);
  std::vector<int64_t> matches(joined.size(), 0);
  int64_t count = 0, nulls = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    const Key& k = keys[i];
    const bool same = i > 0 && k == keys[i - 1];
    int64_t times = 1;
    for (size_t j = 0; j < joined.size(); ++j) {
      // A Null key meets nothing; a key like the one before meets what it met.
      if (!same) {
        const std::vector<Key>& v = joined[j];
        size_t& p = at[j];
        while (p < v.size() && ListBefore(e, v[p], k)) ++p;
        matches[j] = 0;
        while (p < v.size() && v[p] == k) ++p, ++matches[j];
      }
      times *= std::max<int64_t>(1, k.null ? 0 : matches[j]);
    }
    for (int64_t t = 0; t < times; ++t) Append(runs, k, count++ > 0 && (t > 0 || same));
    if (k.null) nulls += times;
  }
  e.runs = std::move(runs);
  e.count = count;
  e.nulls = nulls;
  e.numeric = true;
  return true;
}

TKeyedPages::Entry* TKeyedPages::Find(TADOConnection& connection, const WideString& jetSql) {
  if (!connection.Connected()) connection.Open();
  Link& link = LinkOf(connection);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->jetSql != jetSql) continue;
    if (Current(connection, link, *it)) {
      entries_.splice(entries_.begin(), entries_, it);
      return &entries_.front();
    }
    entries_.erase(it);
    break;
  }
  return Make(connection, link, jetSql);
}

TKeyedPages::Entry* TKeyedPages::Make(TADOConnection& connection, Link& link, const WideString& jetSql) {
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
  e.plan = *plan;
  // Followed from before the count, so that no change falls between.
  std::vector<int> followed;
  if (std::optional<std::vector<TFollowedColumn>> columns = FollowedColumnsOf(*plan);
      columns && Follow(connection, link, *columns, followed))
    e.followed = followed;
  // One pass over the keys: the count and the runs. Rows with the same key
  // (two Nulls too) come in an order of the engine's choosing, which may
  // differ between the whole statement and one starting at a key: such a
  // statement is read by position.
  bool merged = false;
  try {
    merged = MergedRuns(connection, e);
  } catch (const EOleException&) {
    merged = false;  // a part of the condition the table alone cannot read: the join itself below
  }
  try {
    if (!merged) e.numeric = ReadRuns(connection, e, {}, e.runs, e.count, e.nulls);
  } catch (const EOleException&) {
    return nullptr;  // a rewritten join the engine reads differently (an ambiguous name): by position
  }
  if (!e.numeric) e.followed.clear();
  for (const Run& r : e.runs) e.repeating += r.repeats;
  if (!sqlite3_get_autocommit(db)) {
    e.madeUnsettled = true;
    e.token = WriteMark(connection, link);
    if (!e.token) {  // no mark: made again next time
      e.token = INT64_MAX;
      e.rolledBack = true;
    }
  }
  e.stamp = StampOf(connection, link);
  how_ = TLastCount::Made;
  entries_.push_front(std::move(e));
  if (entries_.size() > kKeptStatements) entries_.pop_back();
  return &entries_.front();
}

// Whether the kept count still holds, brought up to date with the changes
// this connection reported.
bool TKeyedPages::Current(TADOConnection& connection, Link& link, Entry& e) {
  const bool inTransaction = !sqlite3_get_autocommit(connection.Handle());
  if (e.token) {
    if (e.rolledBack) {
      // A rollback took back what was read inside the transaction.
      if (e.madeUnsettled || e.followed.empty()) return false;
      e.changed.insert(e.changed.end(), e.unsettled.begin(), e.unsettled.end());
      e.unsettled.clear();
      e.token = 0;
      e.rolledBack = false;
    } else if (!inTransaction) {
      e.token = 0;  // committed
      e.unsettled.clear();
      e.madeUnsettled = false;
    }
  }
  const Stamp now = StampOf(connection, link);
  if (now.handle != e.stamp.handle || now.dataVersion != e.stamp.dataVersion ||
      now.schemaVersion != e.stamp.schemaVersion || now.tempSchemaVersion != e.stamp.tempSchemaVersion)
    return false;
  if (e.followed.empty()) {
    how_ = TLastCount::Kept;
    return now.changes == e.stamp.changes;
  }
  if (e.changedUnknown) return false;
  if (e.changed.empty()) {
    e.stamp = now;
    how_ = TLastCount::Kept;
    return true;
  }
  std::vector<Key> keys;
  keys.swap(e.changed);
  if (!Reread(connection, e, keys)) return false;
  if (inTransaction) {
    if (e.unsettled.size() + keys.size() > kMostChanged) {
      e.madeUnsettled = true;
      e.unsettled.clear();
    } else {
      e.unsettled.insert(e.unsettled.end(), keys.begin(), keys.end());
    }
    e.token = WriteMark(connection, link);
    if (!e.token) return false;
  }
  e.stamp = StampOf(connection, link);
  how_ = TLastCount::Followed;
  return true;
}

// Reads again the runs holding the keys, each span of neighbouring runs in
// one statement bounded by the noted keys around it.
bool TKeyedPages::Reread(TADOConnection& connection, Entry& e, std::vector<Key> keys) {
  if (!e.numeric) return false;
  auto before = [&](const Key& a, const Key& b) { return ListBefore(e, a, b); };
  std::sort(keys.begin(), keys.end(), before);
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  const bool nulls = e.nulls > 0 || (!keys.empty() && (keys.front().null || keys.back().null));
  // Spans [first, last] of runs; a key belongs to the last run noted at or
  // before it (the first run when none is).
  std::vector<std::pair<size_t, size_t>> spans;
  for (const Key& k : keys) {
    size_t at = size_t(std::upper_bound(e.runs.begin(), e.runs.end(), k,
                                        [&](const Key& key, const Run& r) { return before(key, r.mark); }) -
                       e.runs.begin());
    at = at > 0 ? at - 1 : 0;
    if (!spans.empty() && at <= spans.back().second + 1) spans.back().second = std::max(spans.back().second, at);
    else spans.emplace_back(at, at);
  }
  if (spans.size() > kMostSpans + e.runs.size() / 16) return false;
  // From the last span to the first, so that the runs before a span keep
  // their places; a span read into as many runs as it had is written over
  // in place. (On a failure the whole entry is dropped.)
  size_t firstChanged = e.runs.size();
  try {
    for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
      const size_t first = span->first, old = e.runs.empty() ? 0 : span->second - first + 1;
      std::vector<WideString> bounds;
      if (first > 0) bounds.push_back(Onward(e, e.runs[first].mark, nulls));
      if (first + old < e.runs.size()) bounds.push_back(Before(e, e.runs[first + old].mark, nulls));
      std::vector<Run> fresh;
      int64_t count = 0, freshNulls = 0;
      if (!ReadRuns(connection, e, bounds, fresh, count, freshNulls)) return false;
      for (size_t i = first; i < first + old; ++i) {
        e.count -= e.runs[i].count;
        e.nulls -= e.runs[i].nulls;
        e.repeating -= e.runs[i].repeats;
      }
      for (const Run& r : fresh) e.repeating += r.repeats;
      e.count += count;
      e.nulls += freshNulls;
      const auto at = e.runs.begin() + std::ptrdiff_t(first);
      if (fresh.size() == old) {
        std::copy(fresh.begin(), fresh.end(), at);
      } else {
        e.runs.insert(e.runs.erase(at, at + std::ptrdiff_t(old)), fresh.begin(), fresh.end());
      }
      firstChanged = first;
    }
  } catch (const EOleException&) {
    return false;
  }
  // The starts of the runs before the first one read again still hold.
  e.starts.resize(std::min(e.starts.size(), firstChanged));
  return true;
}

int64_t TKeyedPages::Count(TADOConnection& connection, const WideString& jetSql) {
  how_ = TLastCount::None;
  const Entry* e = Find(connection, jetSql);
  lastCount_ = e ? how_ : TLastCount::None;
  return e ? e->count : -1;
}

std::optional<TPageStart> TKeyedPages::PageAt(TADOConnection& connection, const WideString& jetSql, int64_t first) {
  Entry* e = Find(connection, jetSql);
  if (!e || !e->numeric || e->repeating > 0 || e->runs.empty() || first < 0 || first >= e->count)
    return std::nullopt;
  // The starts not yet known, from the last one known.
  for (size_t i = e->starts.size(); i < e->runs.size(); ++i)
    e->starts.push_back(i == 0 ? 0 : e->starts[i - 1] + e->runs[i - 1].count);
  const size_t at = size_t(std::upper_bound(e->starts.begin(), e->starts.end(), first) - e->starts.begin()) - 1;
  const TStatementPlan& p = e->plan;
  // The first run needs no condition: it starts the list.
  const WideString condition = at == 0 ? WideString() : Onward(*e, e->runs[at].mark, e->nulls > 0);
  const WideString where =
      p.where.empty() ? condition : condition.empty() ? p.where : u"(" + p.where + u") and " + condition;
  TPageStart start;
  start.jetSql = u"select * from " + p.from + (where.empty() ? WideString() : u" where " + where) + u" order by " + p.key +
                 (p.descending ? u" desc" : u"");
  start.offset = first - e->starts[at];
  return start;
}

}  // namespace keyedPages
