// Data access over the password-protected database engine, in the shape the
// program's code expects of ADO: a connection opened from a Jet-style
// connection string, and queries that read their whole result into a static
// snapshot when they open (exact RecordCount, free movement), with
// Append/Edit/Post for selects of one table and ExecSQL for statements.
//
// Statements are written in the Jet dialect and translated (jetsql.h).
// Values travel as wide strings. Errors of the engine raise EOleException
// with the engine's message; misuse of a data set raises EDatabaseError with
// the class library's message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/codepage.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/windef.h"

struct sqlite3;

namespace ado {

// ------------------------------------------------------------------ errors

// Misuse of a data set or field ("Field 'x' not found", "Cannot perform this
// operation on a closed dataset", ...).
class EDatabaseError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

// An error of the provider or of the database engine, with its code.
class EOleException : public rtl::Exception {
 public:
  EOleException(const WideString& message, HRESULT code, const WideString& source = u"Microsoft JET Database Engine")
      : rtl::Exception(message), ErrorCode(code), Source(source) {}
  EOleException(const char* utf8Message, HRESULT code, const WideString& source = u"Microsoft JET Database Engine")
      : rtl::Exception(utf8Message), ErrorCode(code), Source(source) {}
  HRESULT ErrorCode;
  WideString Source;
};

class TADOQuery;

// ------------------------------------------------------------------ connection

class TADOConnection {
 public:
  TADOConnection();
  ~TADOConnection();
  TADOConnection(const TADOConnection&) = delete;
  TADOConnection& operator=(const TADOConnection&) = delete;

  // "Provider=...;Data Source=<file>;Jet OLEDB:Database Password=<key>".
  // Changing it while connected raises EOleException.
  const WideString& ConnectionString() const { return connectionString_; }
  void SetConnectionString(const WideString& s);

  bool LoginPrompt = true;      // kept for the program's settings; never prompts
  bool KeepConnection = true;

  // Opens the named file read-write (never creating it) with the password as
  // the engine's key and checks that it reads as a database; any failure
  // raises EOleException with the engine's message and leaves it closed.
  void Open();
  // Closes every open query of the connection, then the file.
  void Close();
  bool Connected() const { return db_ != nullptr; }
  void SetConnected(bool on) { on ? Open() : Close(); }

  // The file in use (the "Data Source" of the last successful Open).
  const WideString& DataSource() const { return dataSource_; }

  // Runs one statement without a result set; returns the rows it changed.
  int Execute(const WideString& jetSql);

  // Transactions as the connection's BeginTrans, CommitTrans and
  // RollbackTrans: BeginTrans returns the new nesting level (1 for the
  // outermost); the outermost one holds the file's write lock until it ends.
  // Committing or rolling back without one raises EOleException.
  int BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const { return transactionLevel_ > 0; }

  sqlite3* Handle() const { return db_; }

 private:
  friend class TADOQuery;
  void Attach(TADOQuery* q);
  void Detach(TADOQuery* q);

  WideString connectionString_;
  WideString dataSource_;
  sqlite3* db_ = nullptr;
  int transactionLevel_ = 0;
  std::vector<TADOQuery*> queries_;
};

// ------------------------------------------------------------------ fields

enum class TFieldKind { Integer, Float, Text, Blob, Unknown };

// One cell value of the snapshot.
struct TCellValue {
  enum Kind : uint8_t { Null, Integer, Float, Text, Blob } kind = Null;
  int64_t i = 0;
  double f = 0;
  std::string bytes;  // UTF-8 for text, raw for blobs
};

class TField {
 public:
  const WideString& FieldName() const { return name_; }
  TFieldKind Kind() const { return kind_; }
  int Index() const { return index_; }

  bool IsNull() const;
  WideString AsWideString() const;
  AnsiString AsString() const;  // in the process ANSI code page
  // Null gives 0; a text that is not an integer raises EConvertError.
  int AsInteger() const;
  int64_t AsLargeInt() const;
  double AsFloat() const;
  bool AsBoolean() const;

  // Setting needs the data set in edit or insert mode. An empty text in a
  // number field makes it Null; a text that is not a number raises
  // EConvertError.
  void SetAsWideString(const WideString& v);
  void SetAsString(const AnsiString& v);
  void SetAsInteger(int64_t v);
  void Clear();

 private:
  friend class TADOQuery;
  TField(TADOQuery* owner, int index, WideString name, TFieldKind kind, WideString originTable,
         WideString originColumn)
      : owner_(owner), index_(index), name_(std::move(name)), kind_(kind), originTable_(std::move(originTable)),
        originColumn_(std::move(originColumn)) {}
  const TCellValue& Cell() const;
  TCellValue& WritableCell();

  TADOQuery* owner_;
  int index_;
  WideString name_;
  TFieldKind kind_;
  WideString originTable_;
  WideString originColumn_;
};

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// ------------------------------------------------------------------ query

class TADOQuery {
 public:
  TADOQuery();
  explicit TADOQuery(TADOConnection* connection);
  ~TADOQuery();
  TADOQuery(const TADOQuery&) = delete;
  TADOQuery& operator=(const TADOQuery&) = delete;

  TADOConnection* Connection() const { return connection_; }
  void SetConnection(TADOConnection* c);  // closes the query first

  // The statement text (the query's SQL.Text); setting it closes the query.
  const WideString& SQL() const { return sql_; }
  void SetSQL(const WideString& text);

  // Runs the select and reads its whole result. Connects the connection when
  // it is not connected. A statement that returns no result set raises
  // EDatabaseError "CommandText does not return a result set".
  void Open();
  // The rows of the select as the engine counts them, without opening it.
  int64_t CountRows();
  // Opens the select reading only its rows first .. first + count - 1, as
  // the engine picks them; the snapshot (RecordCount and movement) holds just
  // those rows. Only for selects that name no LIMIT of their own (CanWindow).
  void OpenWindow(int64_t first, int64_t count);
  bool CanWindow() const;
  void Close();
  bool Active() const { return state_ != dsInactive; }
  void SetActive(bool on) { on ? Open() : Close(); }
  TDataSetState State() const { return state_; }

  // Runs a statement that returns no rows; returns the rows it changed.
  int ExecSQL();
  int RowsAffected() const { return rowsAffected_; }

  // Navigation over the snapshot.
  int RecordCount() const;
  int RecNo() const;  // 1-based, 0 when empty
  bool Eof() const;
  bool Bof() const;
  bool IsEmpty() const;
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int distance);  // the distance moved

  // Fields of the result, by position or by name (case-insensitive).
  int FieldCount() const;
  TField& Fields(int index);
  TField& FieldByName(std::u16string_view name);  // blanks around the name ignored
  TField* FindField(std::u16string_view name);

  // Editing (selects of one table only; others raise EDatabaseError
  // "Cannot modify a read-only dataset"). Edit of an empty data set appends,
  // as the class library does. Moving while editing posts the changes
  // first; Close cancels them. Post writes only the fields that were set, so
  // the others keep the table's defaults (counters, default values).
  bool CanModify() const { return !updateTable_.empty(); }
  void Append();
  void Insert() { Append(); }
  void Edit();
  void Post();
  void Cancel();

 private:
  friend class TField;
  friend class TADOConnection;
  void CheckActive() const;
  WideString CheckedEngineSql();
  void OpenEngineSql(const WideString& sqlite, const WideString& window);
  void CheckBrowseMode();
  void ConnectionClosing();
  void ConnectionGone();
  void RefreshRow(size_t row, int64_t rowid);

  TADOConnection* connection_ = nullptr;
  WideString sql_;
  TDataSetState state_ = dsInactive;
  int rowsAffected_ = 0;

  std::vector<std::unique_ptr<TField>> fields_;
  std::vector<std::vector<TCellValue>> rows_;
  std::vector<int64_t> rowids_;
  size_t cur_ = 0;
  bool eof_ = true;
  bool bof_ = true;

  WideString updateTable_;          // the one table behind the result, when editable
  std::vector<TCellValue> buffer_;  // the row being edited or inserted
  std::vector<bool> modified_;
};

// Starts opening the connection string's file on a thread of its own: the
// next Open of a connection with exactly this string takes that connection
// (waiting for it if need be) instead of opening the file itself. Opening a
// file with a password derives the engine's key from it, which takes a
// noticeable time; a program starts it early and does other work meanwhile.
// A file replaced or failing in between is opened again by Open, which
// reports any failure as usual.
void PrepareConnection(const WideString& connectionString);

// The cipher settings every keyed file is read and written with, set after
// the key: the page size, key derivation and page authentication the
// program's files were made with. Set explicitly, the same files open with
// every release of the engine, not only with those whose defaults they are.
inline constexpr const char* kCipherSettings =
    "PRAGMA cipher_page_size = 1024;"
    "PRAGMA kdf_iter = 64000;"
    "PRAGMA cipher_hmac_algorithm = HMAC_SHA1;"
    "PRAGMA cipher_kdf_algorithm = PBKDF2_HMAC_SHA1;";

// Creates a new database file keyed with the password and runs the script
// (statements separated by ";") in it. The file is built under a temporary
// name beside the target and renamed into place, so a failed run leaves no
// half-made file. Raises EOleException when the file already exists or the
// engine fails.
void CreateDatabaseFile(const WideString& path, const WideString& password, const std::string& utf8Script);

}  // namespace ado

using ado::EDatabaseError;
using ado::EOleException;
using ado::TADOConnection;
using ado::TADOQuery;
using ado::TField;
