#include "services/maker/maker_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "services/maker/password.h"

namespace maker {

namespace {

// Run by Exec on each open; IF NOT EXISTS leaves an existing file's tables and rows as they are.
// cues is keyed by (entry, seq), so a repeated seq for one entry fails, and a second member with
// the same username fails on the UNIQUE column.
const char* const kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS nodes (
  id INTEGER PRIMARY KEY,
  catalogue TEXT NOT NULL,
  parent INTEGER NOT NULL DEFAULT 0,
  is_folder INTEGER NOT NULL DEFAULT 0,
  name TEXT NOT NULL,
  note TEXT NOT NULL DEFAULT '',
  info TEXT NOT NULL DEFAULT '',
  url TEXT NOT NULL DEFAULT '',
  sort INTEGER NOT NULL DEFAULT 0,
  added TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS nodes_parent ON nodes(catalogue, parent);
CREATE TABLE IF NOT EXISTS entries (
  id INTEGER PRIMARY KEY,
  course INTEGER NOT NULL REFERENCES nodes(id),
  name TEXT NOT NULL,
  detail TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS entries_course ON entries(course);
CREATE TABLE IF NOT EXISTS cues (
  entry INTEGER NOT NULL REFERENCES entries(id),
  seq INTEGER NOT NULL,
  start_ms INTEGER NOT NULL,
  end_ms INTEGER NOT NULL,
  english TEXT NOT NULL,
  chinese TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (entry, seq)
);
CREATE TABLE IF NOT EXISTS glossary (
  id INTEGER PRIMARY KEY,
  english TEXT NOT NULL,
  chinese TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS members (
  id INTEGER PRIMARY KEY,
  username TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  level INTEGER NOT NULL DEFAULT 1,
  expires TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS settings (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)SQL";

// Owns one prepared statement for the length of a call; a failed prepare throws with SQLite's
// message, and the destructor finalizes even when a later Step throws.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("store: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string need not outlive the call;
  // parameter indexes start at 1.
  Statement& Bind(int i, const std::string& s) {
    sqlite3_bind_text(stmt_, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int i, int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  // True while a row is available and false once the statement is done; any other result code
  // throws, so a failed insert, such as a duplicate key, surfaces as an exception.
  bool Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("store: ") + sqlite3_errmsg(db_));
  }
  // A NULL column reads as an empty string; the length comes from column_bytes, so embedded zero
  // bytes are kept.
  std::string Text(int col) {
    const unsigned char* t = sqlite3_column_text(stmt_, col);
    return t ? std::string(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(stmt_, col))) : std::string();
  }
  int64_t Int(int col) { return sqlite3_column_int64(stmt_, col); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// The column order must match the indexes ReadNode reads, 0 to 9.
const char* const kNodeColumns = "id, catalogue, parent, is_folder, name, note, info, url, sort, added";

// Maps one row selected with kNodeColumns to a Node; any nonzero is_folder counts as a folder.
Node ReadNode(Statement& s) {
  Node n;
  n.id = s.Int(0);
  n.catalogue = s.Text(1);
  n.parent = s.Int(2);
  n.isFolder = s.Int(3) != 0;
  n.name = s.Text(4);
  n.note = s.Text(5);
  n.info = s.Text(6);
  n.url = s.Text(7);
  n.sort = int(s.Int(8));
  n.added = s.Text(9);
  return n;
}

// Only 'A' to 'Z' are lowered; every other byte, UTF-8 sequences included, is left as is, so
// matching ignores case for ASCII letters only.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

}  // namespace

// The nodes table in memory: every node in listing order (sort, then id),
// the children of each (catalogue, parent) in that order, the courses in the
// order a search lists them and the number of courses added on each day.
struct MakerStore::Catalogue {
  // Kept in the order the SELECT returned them, sort then id; every other member holds indexes
  // into this vector.
  std::vector<Node> nodes;
  std::unordered_map<int64_t, size_t> byId;
  // Each list keeps the order of nodes, so Children gets listing order without sorting.
  std::map<std::pair<std::string, int64_t>, std::vector<size_t>> children;
  std::vector<size_t> coursesInOrder;
  std::vector<std::string> lowerNames;  // of coursesInOrder, for the search
  std::map<std::string, int> coursesAddedOn;

  explicit Catalogue(std::vector<Node> listed) : nodes(std::move(listed)) {
    for (size_t i = 0; i < nodes.size(); ++i) {
      const Node& n = nodes[i];
      byId.emplace(n.id, i);
      children[{n.catalogue, n.parent}].push_back(i);
      // Every course row counts under its added text, whether or not it is reachable from the top
      // level; folders are not counted.
      if (!n.isFolder) ++coursesAddedOn[n.added];
    }
    // Courses in the order the catalogues list them: free before linked, each
    // tree depth first, every folder walked once (an explicit stack: a deep
    // tree cannot exhaust the thread's stack).
    std::set<int64_t> visited;
    // Only these two catalogue names are walked, so nodes of any other catalogue, or whose parent
    // chain never reaches 0, never appear in search results.
    for (const char* catalogue : {kFreeCatalogue, kLinkedCatalogue}) {
      // Each frame holds a child list and the next index to visit in it; std::map keeps the
      // pointed-to vectors at fixed addresses while the walk runs.
      std::vector<std::pair<const std::vector<size_t>*, size_t>> stack;
      auto top = children.find({catalogue, 0});
      if (top != children.end()) stack.push_back({&top->second, 0});
      while (!stack.empty()) {
        // The references into the stack are used only before the push_back below, which could move
        // the frames.
        auto& [list, index] = stack.back();
        if (index == list->size()) {
          stack.pop_back();
          continue;
        }
        // The index advances before any push, so returning to this frame continues with the next
        // sibling.
        const size_t at = (*list)[index++];
        const Node& n = nodes[at];
        if (!n.isFolder) {
          coursesInOrder.push_back(at);
        } else if (visited.insert(n.id).second) {
          // Children are looked up in the walk's own catalogue, so a node listed under a folder of
          // the other catalogue is not reached.
          auto kids = children.find({std::string(catalogue), n.id});
          if (kids != children.end()) stack.push_back({&kids->second, 0});
        }
      }
    }
    // lowerNames[k] belongs to coursesInOrder[k]; SearchCourses relies on both having the same
    // length and order.
    lowerNames.reserve(coursesInOrder.size());
    for (size_t at : coursesInOrder) lowerNames.push_back(LowerAscii(nodes[at].name));
  }
};

// Holds the connection and the catalogue cache; its fields are touched only with
// MakerStore::mutex_ held.
struct MakerStore::Impl {
  sqlite3* db = nullptr;
  // The copy of the catalogue, the file's data version it was made at, and
  // whether this store has changed the file since.
  std::shared_ptr<const Catalogue> catalogue;
  // Together with changed starting true, this makes the first CurrentCatalogue call build the
  // copy.
  int64_t catalogueVersion = -1;
  // AddEntry, AddCue, AddGlossaryPair, AddMember and SetSetting leave it alone, since the copy
  // holds nodes only.
  bool changed = true;
  // Prepared on first use and reused; it is finalized in ~MakerStore before the connection closes.
  sqlite3_stmt* dataVersion = nullptr;

  // Changes by other connections to the file (other programs included)
  // change this number; changes through this connection do not.
  int64_t DataVersion() {
    if (!dataVersion && sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &dataVersion, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("store: ") + sqlite3_errmsg(db));
    int64_t v = -1;
    if (sqlite3_step(dataVersion) == SQLITE_ROW) v = sqlite3_column_int64(dataVersion, 0);
    // Resetting lets the cached statement be stepped again on the next call.
    sqlite3_reset(dataVersion);
    return v;
  }
  // sqlite3_exec runs each statement of sql in turn and stops at the first error, whose message is
  // freed before the throw.
  void Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string m = err ? err : "unknown error";
      sqlite3_free(err);
      throw std::runtime_error("store: " + m);
    }
  }
};

// FULLMUTEX opens the connection in serialized mode, and CREATE makes a missing file.
MakerStore::MakerStore(const std::string& path) : impl_(std::make_unique<Impl>()) {
  int rc = sqlite3_open_v2(path.c_str(), &impl_->db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  // The handle can be set even when opening failed, so it is closed here; a null handle means
  // SQLite could not allocate one.
  if (rc != SQLITE_OK) {
    std::string m = impl_->db ? sqlite3_errmsg(impl_->db) : "out of memory";
    sqlite3_close(impl_->db);
    impl_->db = nullptr;
    throw std::runtime_error("store: cannot open " + path + ": " + m);
  }
  // A statement waits up to 5000 ms for another connection's lock before it fails as busy.
  sqlite3_busy_timeout(impl_->db, 5000);
  // The destructor does not run when a constructor throws, so a failed schema run closes the
  // connection itself before rethrowing.
  try {
    impl_->Exec(kSchema);
  } catch (...) {
    sqlite3_close(impl_->db);
    impl_->db = nullptr;
    throw;
  }
}

MakerStore::~MakerStore() {
  if (impl_ && impl_->dataVersion) sqlite3_finalize(impl_->dataVersion);
  if (impl_ && impl_->db) sqlite3_close(impl_->db);
}

std::shared_ptr<const MakerStore::Catalogue> MakerStore::CurrentCatalogue() {
  std::lock_guard<std::mutex> lock(mutex_);
  const int64_t version = impl_->DataVersion();
  if (!impl_->catalogue || impl_->changed || version != impl_->catalogueVersion) {
    Statement s(impl_->db, (std::string("SELECT ") + kNodeColumns + " FROM nodes ORDER BY sort, id").c_str());
    std::vector<Node> all;
    while (s.Step()) all.push_back(ReadNode(s));
    // Replacing the pointer leaves earlier copies alive for callers still holding them.
    impl_->catalogue = std::make_shared<const Catalogue>(std::move(all));
    // The version was read before the SELECT, so a change made elsewhere during the read still
    // causes a rebuild on a later call.
    impl_->catalogueVersion = version;
    impl_->changed = false;
  }
  return impl_->catalogue;
}

// Cues go before entries and entries before nodes, each table before the one it references; the
// tables themselves remain.
void MakerStore::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  impl_->changed = true;
  impl_->Exec("DELETE FROM cues; DELETE FROM entries; DELETE FROM nodes; DELETE FROM glossary;"
              " DELETE FROM members; DELETE FROM settings;");
}

// Begin and Commit mark the copy stale, since rows written through this connection do not change
// data_version.
void MakerStore::Begin() {
  std::lock_guard<std::mutex> lock(mutex_);
  impl_->changed = true;
  impl_->Exec("BEGIN");
}

void MakerStore::Commit() {
  std::lock_guard<std::mutex> lock(mutex_);
  impl_->changed = true;
  impl_->Exec("COMMIT");
}

// An id above 0 is inserted as the row's id, and a taken id makes Step throw; otherwise SQLite
// picks one. Either way the returned rowid is the node's id, which the seeder uses as the parent
// of its children.
int64_t MakerStore::AddNode(const Node& n) {
  std::lock_guard<std::mutex> lock(mutex_);
  impl_->changed = true;
  Statement s(impl_->db,
              n.id > 0 ? "INSERT INTO nodes (catalogue, parent, is_folder, name, note, info, url, sort, added, id)"
                         " VALUES (?,?,?,?,?,?,?,?,?,?)"
                       : "INSERT INTO nodes (catalogue, parent, is_folder, name, note, info, url, sort, added)"
                         " VALUES (?,?,?,?,?,?,?,?,?)");
  // isFolder is stored as 1 or 0, and sort goes through the int64_t overload.
  s.Bind(1, n.catalogue).Bind(2, n.parent).Bind(3, int64_t(n.isFolder ? 1 : 0)).Bind(4, n.name).Bind(5, n.note);
  s.Bind(6, n.info).Bind(7, n.url).Bind(8, int64_t(n.sort)).Bind(9, n.added);
  if (n.id > 0) s.Bind(10, n.id);
  s.Step();
  // Read under the same lock as the insert, so no other thread's insert on this connection comes
  // in between.
  return sqlite3_last_insert_rowid(impl_->db);
}

int64_t MakerStore::AddEntry(const Entry& e) {
  std::lock_guard<std::mutex> lock(mutex_);
  Statement s(impl_->db, "INSERT INTO entries (course, name, detail) VALUES (?,?,?)");
  s.Bind(1, e.course).Bind(2, e.name).Bind(3, e.detail);
  s.Step();
  return sqlite3_last_insert_rowid(impl_->db);
}

void MakerStore::AddCue(int64_t entryId, int seq, const Cue& c) {
  std::lock_guard<std::mutex> lock(mutex_);
  Statement s(impl_->db, "INSERT INTO cues (entry, seq, start_ms, end_ms, english, chinese) VALUES (?,?,?,?,?,?)");
  s.Bind(1, entryId).Bind(2, int64_t(seq)).Bind(3, c.startMs).Bind(4, c.endMs).Bind(5, c.english).Bind(6, c.chinese);
  s.Step();
}

void MakerStore::AddGlossaryPair(const GlossaryPair& p) {
  std::lock_guard<std::mutex> lock(mutex_);
  Statement s(impl_->db, "INSERT INTO glossary (english, chinese) VALUES (?,?)");
  s.Bind(1, p.english).Bind(2, p.chinese);
  s.Step();
}

// Hashing runs before the lock is taken, so the slow key stretching does not hold up other calls.
int64_t MakerStore::AddMember(const std::string& username, const std::string& password, int level,
                              const std::string& expires) {
  std::string hash = HashPassword(password);
  std::lock_guard<std::mutex> lock(mutex_);
  Statement s(impl_->db, "INSERT INTO members (username, password_hash, level, expires) VALUES (?,?,?,?)");
  s.Bind(1, username).Bind(2, hash).Bind(3, int64_t(level)).Bind(4, expires);
  s.Step();
  return sqlite3_last_insert_rowid(impl_->db);
}

void MakerStore::SetSetting(const std::string& name, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  // INSERT OR REPLACE lets a later value for a name overwrite the earlier one.
  Statement s(impl_->db, "INSERT OR REPLACE INTO settings (name, value) VALUES (?,?)");
  s.Bind(1, name).Bind(2, value);
  s.Step();
}

// Reads the snapshot without holding mutex_ after CurrentCatalogue returns; the result is a copy
// of the Node.
std::optional<Node> MakerStore::GetNode(int64_t id) {
  auto c = CurrentCatalogue();
  auto it = c->byId.find(id);
  if (it == c->byId.end()) return std::nullopt;
  return c->nodes[it->second];
}

// An unknown (catalogue, parent) pair gives an empty list.
std::vector<Node> MakerStore::Children(const std::string& catalogue, int64_t parent) {
  auto c = CurrentCatalogue();
  std::vector<Node> out;
  auto it = c->children.find({catalogue, parent});
  if (it == c->children.end()) return out;
  out.reserve(it->second.size());
  for (size_t at : it->second) out.push_back(c->nodes[at]);
  return out;
}

// Query words are lowered like the names, and a course matches when each word is a substring of
// its name. For example, the words "Ab" and "c" match a course named "xABc", whose lowered name
// "xabc" holds both. The scan stops once limit results are found, so a limit of 0 or less returns
// nothing.
std::vector<Node> MakerStore::SearchCourses(const std::vector<std::string>& words, int limit) {
  auto c = CurrentCatalogue();
  std::vector<std::string> lowerWords;
  for (const auto& w : words) lowerWords.push_back(LowerAscii(w));
  std::vector<Node> out;
  for (size_t k = 0; k < c->coursesInOrder.size() && int(out.size()) < limit; ++k) {
    const std::string& name = c->lowerNames[k];
    if (std::all_of(lowerWords.begin(), lowerWords.end(),
                    [&](const std::string& w) { return name.find(w) != std::string::npos; }))
      out.push_back(c->nodes[c->coursesInOrder[k]]);
  }
  return out;
}

// day must equal the added text exactly; a day with no courses gives 0.
int MakerStore::CountCoursesAddedOn(const std::string& day) {
  auto c = CurrentCatalogue();
  auto it = c->coursesAddedOn.find(day);
  return it == c->coursesAddedOn.end() ? 0 : it->second;
}

// Entries come in id order.
std::vector<Entry> MakerStore::Entries(int64_t courseId) {
  std::lock_guard<std::mutex> lock(mutex_);
  Statement s(impl_->db, "SELECT id, course, name, detail FROM entries WHERE course = ? ORDER BY id");
  s.Bind(1, courseId);
  std::vector<Entry> out;
  while (s.Step()) out.push_back(Entry{s.Int(0), s.Int(1), s.Text(2), s.Text(3)});
  return out;
}

std::optional<Entry> MakerStore::GetEntry(int64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  Statement s(impl_->db, "SELECT id, course, name, detail FROM entries WHERE id = ?");
  s.Bind(1, id);
  if (!s.Step()) return std::nullopt;
  return Entry{s.Int(0), s.Int(1), s.Text(2), s.Text(3)};
}

// Cues come in seq order; an entry without cues gives an empty list.
std::vector<Cue> MakerStore::Cues(int64_t entryId) {
  std::lock_guard<std::mutex> lock(mutex_);
  Statement s(impl_->db, "SELECT start_ms, end_ms, english, chinese FROM cues WHERE entry = ? ORDER BY seq");
  s.Bind(1, entryId);
  std::vector<Cue> out;
  while (s.Step()) out.push_back(Cue{s.Int(0), s.Int(1), s.Text(2), s.Text(3)});
  return out;
}

std::vector<GlossaryPair> MakerStore::Glossary() {
  std::lock_guard<std::mutex> lock(mutex_);
  Statement s(impl_->db, "SELECT english, chinese FROM glossary ORDER BY id");
  std::vector<GlossaryPair> out;
  while (s.Step()) out.push_back(GlossaryPair{s.Text(0), s.Text(1)});
  return out;
}

// The username must match exactly, case included; the UNIQUE column allows at most one row.
std::optional<Member> MakerStore::FindMember(const std::string& username) {
  std::lock_guard<std::mutex> lock(mutex_);
  Statement s(impl_->db, "SELECT id, username, password_hash, level, expires FROM members WHERE username = ?");
  s.Bind(1, username);
  if (!s.Step()) return std::nullopt;
  Member m;
  m.id = s.Int(0);
  m.username = s.Text(1);
  m.passwordHash = s.Text(2);
  m.level = int(s.Int(3));
  m.expires = s.Text(4);
  return m;
}

// A missing name gives fallback; a stored empty value comes back empty, not as fallback.
std::string MakerStore::Setting(const std::string& name, const std::string& fallback) {
  std::lock_guard<std::mutex> lock(mutex_);
  Statement s(impl_->db, "SELECT value FROM settings WHERE name = ?");
  s.Bind(1, name);
  if (!s.Step()) return fallback;
  return s.Text(0);
}

}  // namespace maker
