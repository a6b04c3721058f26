/*
 * Provides connection, query and field classes over the SQLite engine, used through sqlcipher.
 * TADOConnection parses its connection string and opens the keyed file, possibly taking a handle a
 * background thread opened ahead through PrepareConnection. It runs statements after
 * TranslateJetSql and maps nested transactions to savepoints. TADOQuery reads a select's whole
 * result, or a LIMIT/OFFSET window of it, into memory, with each row's rowid when the select
 * covers one table. TField reads and writes cells of the current row, and edits stay in a buffer
 * until Post writes them as an UPDATE or INSERT by rowid and reads the stored row back.
 * CreateDatabaseFile builds a new file under a temporary name and links it into place.
 */
#include "platform/ado/adodb.h"

#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ado/connstr.h"
#include "platform/ado/jetsql.h"
#include "platform/rtl/files.h"
#include "platform/rtl/scope.h"

namespace ado {
namespace {

// Messages of the class library's data sets and of the provider.
constexpr char kFieldNotFound[] = "Field '%s' not found";
constexpr char kClosedDataset[] = "Cannot perform this operation on a closed dataset";
constexpr char kNotEditing[] = "Dataset not in edit or insert mode";
constexpr char kReadOnly[] = "Cannot modify a read-only dataset";
constexpr char kNoResultSet[] = "CommandText does not return a result set";
constexpr char kMissingConnection[] = "Missing Connection or ConnectionString";
constexpr char kNoCommandText[] = "Command text was not set for the command object.";
constexpr char kTrailingText[] = "Characters found after end of SQL statement.";
constexpr char kNoDataSource[] = "No database file is named in the connection string.";
constexpr char kNoProvider[] = "Provider cannot be found. It may not be properly installed.";
constexpr char kOpenObject[] = "Operation is not allowed when the object is open.";
constexpr char kFileExists[] = "Database already exists.";
constexpr char kNoTransaction[] =
    "You tried to commit or rollback a transaction without first beginning a transaction.";
// How long a read or write waits for another program's lock on the file.
constexpr int kBusyWaitMs = 5000;
constexpr HRESULT kProviderNotFound = HRESULT(0x800A0E7A);
constexpr HRESULT kObjectOpen = HRESULT(0x800A0E79);

// Name of the extra rowid column that WithRowidColumn adds in front of a one-table select, so that
// Post can find each row again.
constexpr char16_t kRowidColumn[] = u"tess$rowid";

// Takes the message from the handle when there is one, and from the result code alone otherwise.
// The low byte of rc is the primary code, so extended busy and locked codes are caught too.
[[noreturn]] void EngineError(sqlite3* db, int rc) {
  const char* m = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  std::string text = m ? m : "database error";
  // Another program holding the file past the wait is named as such.
  if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
    text = "The database file is in use by another program and stayed locked (" + text + ")";
  throw EOleException(Utf8ToWide(text), E_FAIL);
}

// A prepared statement, finalized on every path.
class Statement {
 public:
  // Prepares only the first statement of the text, and a text holding no statement leaves st_ null
  // and raises kNoCommandText. Only blanks and semicolons may follow that statement, so "SELECT 1;
  // SELECT 2" is refused after the prepared statement is finalized.
  Statement(sqlite3* db, const WideString& sqliteSql) : db_(db) {
    std::string sql = WideToUtf8(sqliteSql);
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &st_, &tail);
    if (rc != SQLITE_OK) EngineError(db, rc);
    if (!st_) throw EOleException(kNoCommandText, E_FAIL);
    // Jet runs one statement per command; anything after it is refused.
    for (; tail && *tail; ++tail) {
      char c = *tail;
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ';') {
        sqlite3_finalize(st_);
        st_ = nullptr;
        throw EOleException(kTrailingText, E_FAIL);
      }
    }
  }
  ~Statement() {
    if (st_) sqlite3_finalize(st_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return st_; }
  // SQLITE_ROW or SQLITE_DONE; errors raise.
  int Step() {
    int rc = sqlite3_step(st_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) EngineError(db_, rc);
    return rc;
  }
  // SQLITE_TRANSIENT makes the engine copy the bytes, so v need not outlive the statement.
  void Bind(int index, const TCellValue& v) {
    int rc = SQLITE_OK;
    switch (v.kind) {
      case TCellValue::Null: rc = sqlite3_bind_null(st_, index); break;
      case TCellValue::Integer: rc = sqlite3_bind_int64(st_, index, v.i); break;
      case TCellValue::Float: rc = sqlite3_bind_double(st_, index, v.f); break;
      case TCellValue::Text:
        rc = sqlite3_bind_text(st_, index, v.bytes.data(), int(v.bytes.size()), SQLITE_TRANSIENT);
        break;
      case TCellValue::Blob:
        rc = sqlite3_bind_blob(st_, index, v.bytes.data(), int(v.bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    if (rc != SQLITE_OK) EngineError(db_, rc);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
};

// Copies one column of the current row into a cell the caller owns, with text kept as its UTF-8
// bytes. A zero-length blob yields a null pointer and keeps empty bytes. An SQL NULL, or any other
// type, leaves the cell as default-constructed.
TCellValue ReadCell(sqlite3_stmt* st, int col) {
  TCellValue v;
  switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER:
      v.kind = TCellValue::Integer;
      v.i = sqlite3_column_int64(st, col);
      break;
    case SQLITE_FLOAT:
      v.kind = TCellValue::Float;
      v.f = sqlite3_column_double(st, col);
      break;
    case SQLITE_TEXT: {
      v.kind = TCellValue::Text;
      const unsigned char* p = sqlite3_column_text(st, col);
      v.bytes.assign(reinterpret_cast<const char*>(p), size_t(sqlite3_column_bytes(st, col)));
      break;
    }
    case SQLITE_BLOB: {
      v.kind = TCellValue::Blob;
      const void* p = sqlite3_column_blob(st, col);
      if (p) v.bytes.assign(static_cast<const char*>(p), size_t(sqlite3_column_bytes(st, col)));
      break;
    }
    default:
      break;
  }
  return v;
}

// Maps a declared column type to a field kind by substring, in the order given. For example,
// "BIGINT" is Integer, "VARCHAR(40)" is Text, "" is Blob and "NUMERIC" is Unknown. A column
// without a declared type, such as an expression, passes null and is Unknown.
TFieldKind KindOfDeclaredType(const char* decl) {
  if (!decl) return TFieldKind::Unknown;
  AnsiString d = rtl::UpperCase(std::string_view(decl));
  // The engine's own affinity rules, in its order.
  if (d.find("INT") != AnsiString::npos) return TFieldKind::Integer;
  if (d.find("CHAR") != AnsiString::npos || d.find("CLOB") != AnsiString::npos ||
      d.find("TEXT") != AnsiString::npos)
    return TFieldKind::Text;
  if (d.find("BLOB") != AnsiString::npos || d.empty()) return TFieldKind::Blob;
  if (d.find("REAL") != AnsiString::npos || d.find("FLOA") != AnsiString::npos ||
      d.find("DOUB") != AnsiString::npos)
    return TFieldKind::Float;
  return TFieldKind::Unknown;
}

// Quotes an identifier and doubles any inner double quote, so a"b becomes "a""b"; QuoteLiteral
// below does the same with single quotes.
WideString QuoteName(std::u16string_view name) {
  WideString q = u"\"";
  for (char16_t c : name) {
    if (c == u'"') q += u'"';
    q += c;
  }
  return q + u"\"";
}

std::string QuoteLiteral(std::string_view s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += '\'';
    q += c;
  }
  return q + "'";
}

// An empty password leaves the file unkeyed. Otherwise the key and the cipher settings run as one
// script before any read.
void ApplyKey(sqlite3* db, const WideString& password) {
  if (password.empty()) return;
  std::string sql = "PRAGMA key = " + QuoteLiteral(WideToUtf8(password)) + ";" + ado::kCipherSettings;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) EngineError(db, rc);
}

// Cell returns this for an empty result, so a field read there gives null.
const TCellValue kNullCell{};

}  // namespace

// ============================================================ TADOConnection

TADOConnection::TADOConnection() = default;

// Close may raise, and a destructor must not, so the error is swallowed. Attached queries are then
// told the connection is gone, so none keeps a dangling pointer.
TADOConnection::~TADOConnection() {
  try {
    Close();
  } catch (...) {
  }
  for (TADOQuery* q : queries_) q->ConnectionGone();
}

// While the connection is open, only the string already in use is accepted.
void TADOConnection::SetConnectionString(const WideString& s) {
  if (db_ && s != connectionString_) throw EOleException(kOpenObject, kObjectOpen, u"ADODB.Connection");
  connectionString_ = s;
}

namespace {

// The file's data source, checked as Open checks it.
WideString DataSourceOf(const TConnectionParams& p) {
  // The provider key is optional, but when it is given it must match kJetProvider
  // case-insensitively.
  if (p.Has(kProviderKey) && !rtl::SameText(p.Value(kProviderKey), kJetProvider))
    throw EOleException(kNoProvider, kProviderNotFound, u"ADODB.Connection");
  WideString path = p.Value(kDataSourceKey);
  if (path.empty()) throw EOleException(kNoDataSource, E_FAIL);
  return path;
}

// An engine connection closed when its owner goes.
struct EngineFileClose {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using EngineFile = std::unique_ptr<sqlite3, EngineFileClose>;

// Opens the file read-write with the key and reads it once; raises the
// engine's error.
sqlite3* OpenEngineFile(const std::string& native, const WideString& password) {
  // Opens without the create flag, so a missing file fails instead of being made empty. EngineFile
  // closes the handle on every failure, a failed open included, and release hands the handle over
  // only on success.
  sqlite3* handle = nullptr;
  int rc = sqlite3_open_v2(native.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr);
  EngineFile db(handle);
  if (rc != SQLITE_OK) EngineError(db.get(), rc);
  // The wait for another program's write holds from the first read on.
  sqlite3_busy_timeout(db.get(), kBusyWaitMs);
  ApplyKey(db.get(), password);
  // The key is only tried on the first read: a wrong password or a file
  // that is no database fails here, not on the first query.
  rc = sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) EngineError(db.get(), rc);
  return db.release();
}

// The file a path names, told apart from a file put in its place later.
struct FileIdentity {
  // Identifies the file by device and inode number from stat; Read fails when the path cannot be
  // stat-ed.
  dev_t dev = 0;
  ino_t ino = 0;
  bool Read(const std::string& native) {
    struct stat st{};
    if (stat(native.c_str(), &st) != 0) return false;
    dev = st.st_dev;
    ino = st.st_ino;
    return true;
  }
  bool operator==(const FileIdentity&) const = default;
};

// Connections opened ahead of their Open, on a thread each.
struct PreparedConnection {
  WideString connectionString;
  std::string native;
  std::thread worker;
  sqlite3* db = nullptr;  // written by the worker: the open connection, or none on failure
  FileIdentity file;
};

struct PreparedConnections {
  std::mutex m;
  std::vector<std::unique_ptr<PreparedConnection>> list;
  // Joins each worker before closing its handle, so no thread is still writing db when it is
  // closed.
  ~PreparedConnections() {
    for (auto& p : list) {
      if (p->worker.joinable()) p->worker.join();
      if (p->db) sqlite3_close_v2(p->db);
    }
  }
};

PreparedConnections& Prepared() {
  static PreparedConnections prepared;
  return prepared;
}

// The connection prepared for exactly this connection string and still on
// the same file, waited for; nullptr when there is none or it failed (the
// caller then opens the file itself and reports what fails).
sqlite3* TakePrepared(const WideString& connectionString, const std::string& native) {
  // The entry is taken out of the list under the lock, so each prepared connection is used at most
  // once. The worker is joined after the lock is released, so other callers are not held up by the
  // wait. The handle is kept only for the same native path and the same device and inode as when
  // it was opened; otherwise it is closed.
  std::unique_ptr<PreparedConnection> p;
  {
    PreparedConnections& all = Prepared();
    std::lock_guard<std::mutex> lock(all.m);
    auto it = std::find_if(all.list.begin(), all.list.end(),
                           [&](const auto& e) { return e->connectionString == connectionString; });
    if (it == all.list.end()) return nullptr;
    p = std::move(*it);
    all.list.erase(it);
  }
  if (p->worker.joinable()) p->worker.join();
  FileIdentity now;
  if (p->db && p->native == native && now.Read(native) && now == p->file) return p->db;
  if (p->db) sqlite3_close_v2(p->db);
  return nullptr;
}

}  // namespace

// Parses the string the way Open will, so a string Open would refuse starts nothing. An entry
// already listed for the same string is kept, and the new one is dropped before any thread starts.
// The worker writes only raw->db and raw->file, and TakePrepared reads them after joining, which
// orders those writes.
void PrepareConnection(const WideString& connectionString) {
  std::string native;
  WideString password;
  try {
    TConnectionParams params = TConnectionParams::Parse(connectionString);
    native = rtl::NativePath(DataSourceOf(params));
    password = params.Value(kPasswordKey);
  } catch (const EOleException&) {
    return;  // Open reports it
  }
  auto p = std::make_unique<PreparedConnection>();
  p->connectionString = connectionString;
  p->native = native;
  PreparedConnection* raw = p.get();
  PreparedConnections& all = Prepared();
  std::lock_guard<std::mutex> lock(all.m);
  // One at a time for a connection string.
  for (const auto& e : all.list)
    if (e->connectionString == connectionString) return;
  // The list owns the entry until TakePrepared or the destructor run at exit joins the thread.
  raw->worker = std::thread([raw, password] {
    FileIdentity before;
    // A missing file starts nothing. The identity read before and after the open must agree, so a
    // file replaced during the open is not used.
    if (!before.Read(raw->native)) return;
    try {
      sqlite3* db = OpenEngineFile(raw->native, password);
      FileIdentity after;
      if (after.Read(raw->native) && after == before) {
        raw->file = after;
        raw->db = db;
      } else {
        sqlite3_close_v2(db);
      }
    } catch (const EOleException&) {
      // Open tries again and raises the error where it is expected.
    }
  });
  all.list.push_back(std::move(p));
}

// A second Open on an open connection does nothing. A prepared handle is used when one matches;
// otherwise the file is opened here and its errors raise.
void TADOConnection::Open() {
  if (db_) return;
  TConnectionParams p = TConnectionParams::Parse(connectionString_);
  WideString path = DataSourceOf(p);
  std::string native = rtl::NativePath(path);
  sqlite3* db = TakePrepared(connectionString_, native);
  if (!db) db = OpenEngineFile(native, p.Value(kPasswordKey));
  db_ = db;
  dataSource_ = path;
}

// Every attached query is closed first, so none keeps browsing state past the handle. The queries
// stay attached and reopen the connection on their next open.
void TADOConnection::Close() {
  if (!db_) return;
  std::vector<TADOQuery*> open = queries_;
  for (TADOQuery* q : open) q->ConnectionClosing();
  // An open transaction ends unfinished: the engine rolls it back.
  sqlite3_close_v2(db_);
  db_ = nullptr;
  transactionLevel_ = 0;
}

// Opens on demand and steps the statement to its end, discarding any rows. The result is
// sqlite3_changes for the handle.
int TADOConnection::Execute(const WideString& jetSql) {
  if (!db_) Open();
  Statement st(db_, TranslateJetSql(jetSql));
  while (st.Step() == SQLITE_ROW) {
  }
  return sqlite3_changes(db_);
}

// Each call adds a level: from 0 it runs BEGIN IMMEDIATE and returns 1, and from 1 it runs
// SAVEPOINT level2 and returns 2.
int TADOConnection::BeginTrans() {
  if (!db_) Open();
  // The outermost transaction takes the write lock at once, so that two
  // programs adding rows queue up at the start instead of failing halfway.
  const std::string sql = transactionLevel_ == 0 ? std::string("BEGIN IMMEDIATE")
                                                  : "SAVEPOINT level" + std::to_string(transactionLevel_ + 1);
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) EngineError(db_, rc);
  return ++transactionLevel_;
}

// Ends one level: at level 1 COMMIT ends the transaction, and at level 3 RELEASE level3 folds that
// savepoint into level 2.
void TADOConnection::CommitTrans() {
  if (!db_ || transactionLevel_ == 0) throw EOleException(kNoTransaction, E_FAIL);
  const std::string sql =
      transactionLevel_ == 1 ? std::string("COMMIT") : "RELEASE level" + std::to_string(transactionLevel_);
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) EngineError(db_, rc);
  --transactionLevel_;
}

// At a deeper level the savepoint is rolled back to and then released, because ROLLBACK TO leaves
// it on the stack. The level is lowered before the result is checked, so it drops even when the
// statement fails.
void TADOConnection::RollbackTrans() {
  if (!db_ || transactionLevel_ == 0) throw EOleException(kNoTransaction, E_FAIL);
  const std::string level = "level" + std::to_string(transactionLevel_);
  const std::string sql =
      transactionLevel_ == 1 ? std::string("ROLLBACK") : "ROLLBACK TO " + level + "; RELEASE " + level;
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  --transactionLevel_;
  if (rc != SQLITE_OK) EngineError(db_, rc);
}

// A query is listed once, however often it attaches.
void TADOConnection::Attach(TADOQuery* q) {
  if (std::find(queries_.begin(), queries_.end(), q) == queries_.end()) queries_.push_back(q);
}

void TADOConnection::Detach(TADOQuery* q) { queries_.erase(std::remove(queries_.begin(), queries_.end(), q), queries_.end()); }

// ============================================================ TField

const TCellValue& TField::Cell() const {
  owner_->CheckActive();
  if (owner_->state_ == dsEdit || owner_->state_ == dsInsert) return owner_->buffer_[size_t(index_)];
  if (owner_->rows_.empty()) return kNullCell;
  return owner_->rows_[owner_->cur_][size_t(index_)];
}

// Marks the column so that Post writes only changed columns; outside edit or insert mode it raises
// kNotEditing.
TCellValue& TField::WritableCell() {
  owner_->CheckActive();
  if (owner_->state_ != dsEdit && owner_->state_ != dsInsert) throw EDatabaseError(kNotEditing);
  owner_->modified_[size_t(index_)] = true;
  return owner_->buffer_[size_t(index_)];
}

bool TField::IsNull() const { return Cell().kind == TCellValue::Null; }

WideString TField::AsWideString() const {
  const TCellValue& c = Cell();
  switch (c.kind) {
    case TCellValue::Null: return {};
    case TCellValue::Integer: return rtl::IntToStrW(c.i);
    case TCellValue::Float: return AnsiToWide(rtl::FloatToStr(c.f));
    case TCellValue::Text: return Utf8ToWide(c.bytes);
    // A block of bytes that is UTF-8 text is read as such; other bytes are
    // text of the ANSI code page.
    case TCellValue::Blob: return rtl::IsValidUtf8(c.bytes) ? Utf8ToWide(c.bytes) : AnsiToWide(c.bytes);
  }
  return {};
}

AnsiString TField::AsString() const { return WideToAnsi(AsWideString()); }

// Floats round to the nearest integer with halves away from zero, so 2.5 gives 3 and -2.5 gives
// -3. Text and blobs go through StrToInt64 of their text.
int64_t TField::AsLargeInt() const {
  const TCellValue& c = Cell();
  switch (c.kind) {
    case TCellValue::Null: return 0;
    case TCellValue::Integer: return c.i;
    case TCellValue::Float: return int64_t(std::llround(c.f));
    default: return rtl::StrToInt64(AsWideString());
  }
}

// A numeric cell outside the 32-bit range raises EConvertError instead of being cut; text goes
// through StrToInt.
int TField::AsInteger() const {
  const TCellValue& c = Cell();
  if (c.kind == TCellValue::Integer || c.kind == TCellValue::Float) {
    int64_t v = AsLargeInt();
    if (v < INT32_MIN || v > INT32_MAX)
      throw EConvertError(rtl::FormatW(Utf8ToWide(rtl::msg::InvalidInteger), {rtl::IntToStrW(v)}));
    return int(v);
  }
  if (c.kind == TCellValue::Null) return 0;
  return rtl::StrToInt(AsWideString());
}

double TField::AsFloat() const {
  const TCellValue& c = Cell();
  switch (c.kind) {
    case TCellValue::Null: return 0;
    case TCellValue::Integer: return double(c.i);
    case TCellValue::Float: return c.f;
    default: return rtl::StrToFloat(AsWideString());
  }
}

// Trimmed text "true"/"yes" or "false"/"no", in any case, decides directly. Any other text or
// number is true when AsFloat is not 0.
bool TField::AsBoolean() const {
  const TCellValue& c = Cell();
  if (c.kind == TCellValue::Null) return false;
  if (c.kind == TCellValue::Text) {
    WideString t = rtl::Trim(AsWideString());
    if (rtl::SameText(t, u"true") || rtl::SameText(t, u"yes")) return true;
    if (rtl::SameText(t, u"false") || rtl::SameText(t, u"no")) return false;
  }
  return AsFloat() != 0;
}

// The field's declared kind decides what is stored. For an Integer field, "  12 " stores the
// number 12 and blank text stores null, and Float works the same way. Any other kind stores the
// text as UTF-8, blank text included.
void TField::SetAsWideString(const WideString& v) {
  TCellValue& c = WritableCell();
  TCellValue n;
  if (kind_ == TFieldKind::Integer) {
    WideString t = rtl::Trim(v);
    if (!t.empty()) {
      n.kind = TCellValue::Integer;
      n.i = rtl::StrToInt64(t);
    }
  } else if (kind_ == TFieldKind::Float) {
    WideString t = rtl::Trim(v);
    if (!t.empty()) {
      n.kind = TCellValue::Float;
      n.f = rtl::StrToFloat(t);
    }
  } else {
    n.kind = TCellValue::Text;
    n.bytes = WideToUtf8(v);
  }
  c = std::move(n);
}

void TField::SetAsString(const AnsiString& v) { SetAsWideString(AnsiToWide(v)); }

// A Text field stores the decimal digits; every other kind, Float included, stores an integer.
void TField::SetAsInteger(int64_t v) {
  TCellValue& c = WritableCell();
  c = TCellValue{};
  if (kind_ == TFieldKind::Text) {
    c.kind = TCellValue::Text;
    c.bytes = std::to_string(v);
  } else {
    c.kind = TCellValue::Integer;
    c.i = v;
  }
}

void TField::Clear() { WritableCell() = TCellValue{}; }

// ============================================================ TADOQuery

TADOQuery::TADOQuery() = default;

TADOQuery::TADOQuery(TADOConnection* connection) { SetConnection(connection); }

TADOQuery::~TADOQuery() {
  if (connection_) connection_->Detach(this);
}

// Closing first means no result read through the old connection outlives the switch.
void TADOQuery::SetConnection(TADOConnection* c) {
  if (c == connection_) return;
  Close();
  if (connection_) connection_->Detach(this);
  connection_ = c;
  if (connection_) connection_->Attach(this);
}

// Setting the SQL always closes the query, even when the text is the same.
void TADOQuery::SetSQL(const WideString& text) {
  Close();
  sql_ = text;
}

void TADOQuery::ConnectionClosing() { Close(); }

// Called by a connection being destroyed: the query closes and forgets it, so its own destructor
// does not detach from it.
void TADOQuery::ConnectionGone() {
  Close();
  connection_ = nullptr;
}

void TADOQuery::CheckActive() const {
  if (state_ == dsInactive) throw EDatabaseError(kClosedDataset);
}

// Moving or appending posts a pending edit first, so an edit is written as soon as the cursor
// leaves the row.
void TADOQuery::CheckBrowseMode() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) Post();
}

namespace {

// The statement without the blanks and ";" that may end it.
WideString WithoutEnd(const WideString& sql) {
  // Strips trailing control characters, blanks and semicolons so that a window can follow the
  // statement: "SELECT x FROM t; " becomes "SELECT x FROM t".
  size_t e = sql.size();
  while (e > 0 && (sql[e - 1] <= u' ' || sql[e - 1] == u';')) --e;
  return sql.substr(0, e);
}

// Whether the engine's statement names a LIMIT anywhere (a window of its
// own); such a select is not given another one.
bool HasLimit(std::u16string_view sql) {
  // Searches case-insensitively for the five letters anywhere in the text, so a name such as
  // speedlimit counts as well.
  for (size_t i = 0; i + 5 <= sql.size(); ++i)
    if (rtl::SameText(WideString(sql.substr(i, 5)), u"limit")) return true;
  return false;
}

}  // namespace

// Opens the connection on demand, and raises when there is no connection or the SQL is blank.
WideString TADOQuery::CheckedEngineSql() {
  if (!connection_) throw EDatabaseError(kMissingConnection);
  if (!connection_->Connected()) connection_->Open();
  if (rtl::Trim(sql_).empty()) throw EOleException(kNoCommandText, E_FAIL, u"ADODB.Command");
  return WithoutEnd(TranslateJetSql(sql_));
}

// False without a connection; the search runs over the translated statement.
bool TADOQuery::CanWindow() const { return connection_ && !HasLimit(TranslateJetSql(sql_)); }

// Counts by wrapping the statement in a subquery, and leaves the query's own state untouched.
int64_t TADOQuery::CountRows() {
  WideString sqlite = CheckedEngineSql();
  Statement st(connection_->Handle(), u"SELECT count(*) FROM (" + sqlite + u")");
  if (st.Step() != SQLITE_ROW) return 0;
  return sqlite3_column_int64(st.get(), 0);
}

// An already open query is left as it is, and negative arguments count as 0. First 40 and count 20
// append LIMIT 20 OFFSET 40, on a new line so that a trailing line comment cannot take it in.
void TADOQuery::OpenWindow(int64_t first, int64_t count) {
  if (state_ != dsInactive) return;
  OpenEngineSql(CheckedEngineSql(), u"\n LIMIT " + rtl::IntToStrW(std::max<int64_t>(count, 0)) + u" OFFSET " +
                                        rtl::IntToStrW(std::max<int64_t>(first, 0)));
}

void TADOQuery::Open() {
  if (state_ != dsInactive) return;
  OpenEngineSql(CheckedEngineSql(), {});
}

// Prepares the statement with its window and reads every row into memory. The query's state
// changes only after all of that succeeded, so an exception leaves it closed. A statement that
// returns no columns is not a select and raises kNoResultSet.
void TADOQuery::OpenEngineSql(const WideString& sqlite, const WideString& window) {
  sqlite3* db = connection_->Handle();
  auto st = std::make_unique<Statement>(db, sqlite + window);
  int n = sqlite3_column_count(st->get());
  if (n == 0) throw EDatabaseError(kNoResultSet);

  // Editable when every column comes from one table of a plain select; the
  // select then also reads each row's key.
  WideString table;
  bool oneTable = true;
  // Every column must report a source table, and all of them the same table case-insensitively, so
  // an expression column makes the result read-only.
  for (int c = 0; c < n && oneTable; ++c) {
    const char* t = sqlite3_column_table_name(st->get(), c);
    if (!t) oneTable = false;
    else if (c == 0) table = Utf8ToWide(t);
    else if (!rtl::SameText(table, Utf8ToWide(t))) oneTable = false;
  }
  TStatementShape shape = AnalyseStatement(sqlite);
  int offset = 0;
  WideString updateTable;
  // The keyed form is used only when it prepares and adds exactly one column, the rowid in front;
  // offset then shifts every column read by one.
  if (oneTable && shape.simpleSelect) {
    WideString withKey = WithRowidColumn(sqlite, kRowidColumn);
    if (!withKey.empty()) {
      try {
        auto keyed = std::make_unique<Statement>(db, withKey + window);
        if (sqlite3_column_count(keyed->get()) == n + 1) {
          st = std::move(keyed);
          offset = 1;
          updateTable = table;
        }
      } catch (const EOleException&) {
        // Not keyable (a view, an ambiguous rowid): read-only.
      }
    }
  }

  // Fields; names that occur more than once are given their table:
  // "term.id", "termcattoterm.id".
  std::vector<std::unique_ptr<TField>> fields;
  std::vector<WideString> names, tables, columns;
  for (int c = 0; c < n; ++c) {
    int sc = c + offset;
    const char* nm = sqlite3_column_name(st->get(), sc);
    const char* tb = sqlite3_column_table_name(st->get(), sc);
    const char* oc = sqlite3_column_origin_name(st->get(), sc);
    names.push_back(Utf8ToWide(nm ? nm : ""));
    tables.push_back(tb ? Utf8ToWide(tb) : WideString());
    columns.push_back(oc ? Utf8ToWide(oc) : WideString());
  }
  std::vector<WideString> shown = names;
  for (int c = 0; c < n; ++c) {
    int same = 0;
    for (int d = 0; d < n; ++d)
      if (rtl::SameText(names[size_t(c)], names[size_t(d)])) ++same;
    // Only names that occur more than once and come from a table are qualified, and an alias from
    // the statement replaces the table name when one is listed.
    if (same < 2 || tables[size_t(c)].empty()) continue;
    WideString qualifier = tables[size_t(c)];
    for (const auto& [tbl, alias] : shape.aliases)
      if (rtl::SameText(tbl, qualifier)) {
        qualifier = alias;
        break;
      }
    shown[size_t(c)] = qualifier + u"." + names[size_t(c)];
  }
  for (int c = 0; c < n; ++c) {
    // Declared types are read at the shifted column, so the rowid column never becomes a field.
    TFieldKind kind = KindOfDeclaredType(sqlite3_column_decltype(st->get(), c + offset));
    fields.push_back(std::unique_ptr<TField>(
        new TField(this, c, shown[size_t(c)], kind, tables[size_t(c)], columns[size_t(c)])));
  }

  std::vector<std::vector<TCellValue>> rows;
  std::vector<int64_t> rowids;
  while (st->Step() == SQLITE_ROW) {
    std::vector<TCellValue> row;
    row.reserve(size_t(n));
    for (int c = 0; c < n; ++c) row.push_back(ReadCell(st->get(), c + offset));
    rows.push_back(std::move(row));
    // Without the keyed form the rowids are 0 and updateTable stays empty.
    rowids.push_back(offset ? sqlite3_column_int64(st->get(), 0) : 0);
  }

  fields_ = std::move(fields);
  rows_ = std::move(rows);
  rowids_ = std::move(rowids);
  updateTable_ = updateTable;
  state_ = dsBrowse;
  cur_ = 0;
  bof_ = true;
  eof_ = rows_.empty();
}

// Drops the fields, the rows and any unposted edit; a closed query does nothing.
void TADOQuery::Close() {
  if (state_ == dsInactive) return;
  state_ = dsInactive;
  fields_.clear();
  rows_.clear();
  rowids_.clear();
  buffer_.clear();
  modified_.clear();
  updateTable_.clear();
  cur_ = 0;
  eof_ = bof_ = true;
}

// Runs the statement without reading a result, and keeps sqlite3_changes as the rows affected.
int TADOQuery::ExecSQL() {
  if (!connection_) throw EDatabaseError(kMissingConnection);
  if (!connection_->Connected()) connection_->Open();
  if (rtl::Trim(sql_).empty()) throw EOleException(kNoCommandText, E_FAIL, u"ADODB.Command");
  Statement st(connection_->Handle(), TranslateJetSql(sql_));
  while (st.Step() == SQLITE_ROW) {
  }
  rowsAffected_ = sqlite3_changes(connection_->Handle());
  return rowsAffected_;
}

// Counts the rows held in memory, so a windowed query gives only the page's rows.
int TADOQuery::RecordCount() const {
  CheckActive();
  return int(rows_.size());
}

// Counts from 1; in insert mode the number is one past the last row.
int TADOQuery::RecNo() const {
  CheckActive();
  if (state_ == dsInsert) return int(rows_.size()) + 1;
  return rows_.empty() ? 0 : int(cur_) + 1;
}

bool TADOQuery::Eof() const {
  CheckActive();
  return eof_;
}

bool TADOQuery::Bof() const {
  CheckActive();
  return bof_;
}

// A query in insert mode is not empty even when it holds no rows.
bool TADOQuery::IsEmpty() const {
  CheckActive();
  return rows_.empty() && state_ != dsInsert;
}

void TADOQuery::First() {
  CheckBrowseMode();
  cur_ = 0;
  bof_ = true;
  eof_ = rows_.empty();
}

void TADOQuery::Last() {
  CheckBrowseMode();
  cur_ = rows_.empty() ? 0 : rows_.size() - 1;
  eof_ = true;
  bof_ = rows_.empty();
}

void TADOQuery::Next() { MoveBy(1); }
void TADOQuery::Prior() { MoveBy(-1); }

// Returns the distance actually moved and sets Eof or Bof when the move runs into an end. At row 0
// of 3, MoveBy(5) moves 2 and sets Eof, so a loop of Next ends one call after the last row.
int TADOQuery::MoveBy(int distance) {
  CheckBrowseMode();
  // A zero move keeps Eof and Bof as they are.
  if (distance == 0) return 0;
  bof_ = eof_ = false;
  if (rows_.empty()) {
    bof_ = eof_ = true;
    return 0;
  }
  int moved = 0;
  if (distance > 0) {
    while (moved < distance) {
      if (cur_ + 1 >= rows_.size()) {
        eof_ = true;
        break;
      }
      ++cur_;
      ++moved;
    }
  } else {
    while (moved > distance) {
      if (cur_ == 0) {
        bof_ = true;
        break;
      }
      --cur_;
      --moved;
    }
  }
  return moved;
}

int TADOQuery::FieldCount() const { return int(fields_.size()); }

TField& TADOQuery::Fields(int index) {
  CheckActive();
  if (index < 0 || size_t(index) >= fields_.size())
    throw rtl::EListError(rtl::FormatW(Utf8ToWide(rtl::msg::ListIndexError), {index}));
  return *fields_[size_t(index)];
}

// Trims the name, compares case-insensitively and returns the first match. Duplicated names carry
// their qualified form, so a bare duplicated name matches no field.
TField* TADOQuery::FindField(std::u16string_view name) {
  WideString wanted = rtl::Trim(name);
  for (auto& f : fields_)
    if (rtl::SameText(f->FieldName(), wanted)) return f.get();
  return nullptr;
}

TField& TADOQuery::FieldByName(std::u16string_view name) {
  CheckActive();
  TField* f = FindField(name);
  if (!f) throw EDatabaseError(rtl::FormatW(Utf8ToWide(kFieldNotFound), {WideString(name)}));
  return *f;
}

// Posts any pending edit, then starts an insert buffer with every cell null and none marked.
// Raises kReadOnly when the query cannot modify.
void TADOQuery::Append() {
  CheckBrowseMode();
  if (!CanModify()) throw EDatabaseError(kReadOnly);
  buffer_.assign(fields_.size(), TCellValue{});
  modified_.assign(fields_.size(), false);
  state_ = dsInsert;
}

// While already editing or inserting, nothing happens; on an empty result the edit becomes an
// append.
void TADOQuery::Edit() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (!CanModify()) throw EDatabaseError(kReadOnly);
  if (rows_.empty()) {
    Append();
    return;
  }
  buffer_ = rows_[cur_];
  modified_.assign(fields_.size(), false);
  state_ = dsEdit;
}

void TADOQuery::Cancel() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  buffer_.clear();
  modified_.clear();
  state_ = dsBrowse;
}

// Writes only the columns marked in modified_.
void TADOQuery::Post() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) throw EDatabaseError(kNotEditing);
  sqlite3* db = connection_ ? connection_->Handle() : nullptr;
  if (!db) throw EDatabaseError(kClosedDataset);

  std::vector<size_t> changed;
  for (size_t i = 0; i < modified_.size(); ++i)
    if (modified_[i]) changed.push_back(i);

  if (state_ == dsInsert) {
    WideString sql = u"INSERT INTO " + QuoteName(updateTable_);
    // With no column set, the row gets only its defaults.
    if (changed.empty()) {
      sql += u" DEFAULT VALUES";
    } else {
      WideString cols, marks;
      for (size_t k = 0; k < changed.size(); ++k) {
        if (k) {
          cols += u",";
          marks += u",";
        }
        cols += QuoteName(fields_[changed[k]]->originColumn_);
        marks += u"?";
      }
      sql += u" (" + cols + u") VALUES (" + marks + u")";
    }
    Statement st(db, sql);
    for (size_t k = 0; k < changed.size(); ++k) st.Bind(int(k) + 1, buffer_[changed[k]]);
    st.Step();
    // The new row takes its key from the insert and is read back, so defaults and counters show as
    // stored.
    int64_t rowid = sqlite3_last_insert_rowid(db);
    rows_.push_back(buffer_);
    rowids_.push_back(rowid);
    cur_ = rows_.size() - 1;
    state_ = dsBrowse;
    buffer_.clear();
    modified_.clear();
    bof_ = eof_ = false;
    RefreshRow(cur_, rowid);
    return;
  }

  // Edit.
  int64_t rowid = rowids_[cur_];
  // With no changed column no UPDATE runs, but the row is still read back.
  if (!changed.empty()) {
    WideString sql = u"UPDATE " + QuoteName(updateTable_) + u" SET ";
    for (size_t k = 0; k < changed.size(); ++k) {
      if (k) sql += u",";
      sql += QuoteName(fields_[changed[k]]->originColumn_) + u"=?";
    }
    sql += u" WHERE rowid=?";
    Statement st(db, sql);
    for (size_t k = 0; k < changed.size(); ++k) st.Bind(int(k) + 1, buffer_[changed[k]]);
    st.Bind(int(changed.size()) + 1, TCellValue{TCellValue::Integer, rowid, 0, {}});
    st.Step();
  }
  rows_[cur_] = buffer_;
  state_ = dsBrowse;
  buffer_.clear();
  modified_.clear();
  RefreshRow(cur_, rowid);
}

// Reads the stored row back, so counters and defaults show as stored.
void TADOQuery::RefreshRow(size_t row, int64_t rowid) {
  WideString cols;
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (i) cols += u",";
    cols += QuoteName(fields_[i]->originColumn_);
  }
  Statement st(connection_->Handle(), u"SELECT " + cols + u" FROM " + QuoteName(updateTable_) + u" WHERE rowid=?");
  st.Bind(1, TCellValue{TCellValue::Integer, rowid, 0, {}});
  if (st.Step() != SQLITE_ROW) return;
  for (size_t i = 0; i < fields_.size(); ++i) rows_[row][i] = ReadCell(st.get(), int(i));
}

// ============================================================ creation

void CreateDatabaseFile(const WideString& path, const WideString& password, const std::string& utf8Script) {
  if (rtl::FileExists(path)) throw EOleException(kFileExists, E_FAIL);
  std::string target = rtl::NativePath(path);
  std::string temp = target + ".new" + std::to_string(::getpid());
  ::unlink(temp.c_str());
  // The file is made under a name of its own and linked in place whole: the
  // temporary name goes however this ends.
  rtl::ScopeExit removeTemp([&] { ::unlink(temp.c_str()); });
  sqlite3* handle = nullptr;
  int rc = sqlite3_open_v2(temp.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  EngineFile db(handle);
  if (rc != SQLITE_OK) EngineError(db.get(), rc);
  ApplyKey(db.get(), password);
  // The script runs in one transaction, and the ";" on its own line ends a last statement that
  // lacks one.
  std::string script = "BEGIN;\n" + utf8Script + "\n;COMMIT;";
  rc = sqlite3_exec(db.get(), script.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) EngineError(db.get(), rc);
  // sqlite3_close, unlike the _v2 form, reports a failure to close, which here counts as a failed
  // creation.
  rc = sqlite3_close(db.release());
  if (rc != SQLITE_OK) throw EOleException(Utf8ToWide(sqlite3_errstr(rc)), E_FAIL);
  // link() refuses an existing target: a file that appeared meanwhile stays.
  if (::link(temp.c_str(), target.c_str()) != 0) throw EOleException(kFileExists, E_FAIL);
}

}  // namespace ado
