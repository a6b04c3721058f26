/*
 * Tests the database access classes TADOConnection and TADOQuery, together with
 * ado::CreateDatabaseFile and ado::PrepareConnection, on keyed SQLite files built from the schema
 * script. AdoFile builds one template file per test program and copies it to path_ for each test.
 * Its Connect opens conn_ on that copy, and Rows reads a select back as text lines. The tests
 * cover opening failures, cursor movement, field access, text and blob decoding, editing rules,
 * statement errors, how queries follow their connection, prepared connections, opening while
 * another process holds the write lock, nested transactions and identity.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sqlcipher/sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/ado/adodb.h"
#include "platform/rtl/files.h"

namespace {

const WideString kPassword = u"s3cret&!'x~";

// Reads the whole schema script from the file named by TESS_SCHEMA_FILE. If that file cannot be
// opened, the result is an empty script.
std::string ReadSchema() {
  std::ifstream in(TESS_SCHEMA_FILE);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Builds a connection text with a blank password entry before Data Source and the real key after
// it. Tests that open with kPassword expect the later entry to be the one used.
WideString ConnectionText(const WideString& path, const WideString& password) {
  return u"Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Jet OLEDB:Database Password= ; Data Source=" + path +
         u";Jet OLEDB:database password=" + password;
}

// One keyed database file made from the schema per test program; each test
// works on its own copy in its own folder.
class AdoFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/tess_ado_XXXXXX";
    // mkdtemp replaces the XXXXXX in place with a new folder name and creates that folder, so the
    // template's path is unique per run.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    suiteDir_ = new WideString(Utf8ToWide(tmpl));
    // The template is keyed with kPassword, so every per-test copy opens only with that key.
    ado::CreateDatabaseFile(*suiteDir_ + u"/template.db", kPassword, ReadSchema());
  }
  static void TearDownTestSuite() {
    // Removes the whole temporary folder, including the template and every per-test copy.
    std::system(("rm -rf " + WideToUtf8(*suiteDir_)).c_str());
    delete suiteDir_;
  }
  void SetUp() override {
    // Each test works in a folder named after itself, so files one test creates never meet another
    // test's.
    dir_ = *suiteDir_ + u"/" + rtl::AsciiToWide(::testing::UnitTest::GetInstance()->current_test_info()->name());
    rtl::ForceDirectories(dir_);
    path_ = dir_ + u"/Doc.dll";
    // Each test starts from a byte copy of the same template instead of running the schema again.
    rtl::WriteFileBytes(path_, rtl::ReadFileBytes(*suiteDir_ + u"/template.db"));
  }
  void Connect() {
    conn_.SetConnectionString(ConnectionText(path_, kPassword));
    conn_.LoginPrompt = false;
    conn_.Open();
  }
  // Rows of a select as "a|b|c" lines (Null shown as "<null>").
  std::vector<WideString> Rows(const WideString& sql) {
    TADOQuery q(&conn_);
    q.SetSQL(sql);
    q.Open();
    std::vector<WideString> out;
    for (; !q.Eof(); q.Next()) {
      WideString line;
      for (int i = 0; i < q.FieldCount(); ++i) {
        if (i) line += u"|";
        // "<null>" keeps a Null cell apart from an empty text, which prints as nothing between the
        // bars.
        line += q.Fields(i).IsNull() ? WideString(u"<null>") : q.Fields(i).AsWideString();
      }
      out.push_back(line);
    }
    return out;
  }

  static WideString* suiteDir_;
  WideString dir_, path_;
  TADOConnection conn_;
};
WideString* AdoFile::suiteDir_ = nullptr;

TEST_F(AdoFile, OpeningFailsWithTheEnginesError) {
  rtl::WriteFileBytes(dir_ + u"/notes.txt", std::string(4096, 'x'));
  // An unkeyed file. The cases open it with the key, which fails, and the end of the test opens it
  // without one, which succeeds.
  ado::CreateDatabaseFile(dir_ + u"/plain.db", u"", "CREATE TABLE t(a);");
  struct Case {
    const char* what;
    WideString connection;
    const char* message;  // part of the error text
  };
  const Case cases[] = {
      {"missing file", ConnectionText(dir_ + u"/nothere.dll", kPassword), "unable to open database file"},
      {"wrong password", ConnectionText(path_, u"wrong"), "file is encrypted or is not a database"},
      {"no password", ConnectionText(path_, u""), "file is encrypted or is not a database"},
      {"not a database", ConnectionText(dir_ + u"/notes.txt", kPassword), "file is encrypted or is not a database"},
      {"unkeyed file opened with a key", ConnectionText(dir_ + u"/plain.db", kPassword),
       "file is encrypted or is not a database"},
      {"no data source", u"Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=x", "No database file"},
      {"other provider", u"Provider=SQLOLEDB;Data Source=" + path_, "Provider cannot be found"},
  };
  for (const auto& c : cases) {
    TADOConnection conn;
    conn.SetConnectionString(c.connection);
    try {
      conn.Open();
      ADD_FAILURE() << c.what << ": opened";
    } catch (const EOleException& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
    // In every failing case Open leaves the connection closed rather than half open.
    EXPECT_FALSE(conn.Connected()) << c.what;
  }
  // Opening never creates the file.
  EXPECT_FALSE(rtl::FileExists(dir_ + u"/nothere.dll"));
  // The right password opens, and the unkeyed file opens without one.
  Connect();
  EXPECT_TRUE(conn_.Connected());
  EXPECT_EQ(conn_.DataSource(), path_);
  TADOConnection plain;
  plain.SetConnectionString(ConnectionText(dir_ + u"/plain.db", u""));
  plain.Open();
  EXPECT_TRUE(plain.Connected());
}

TEST_F(AdoFile, SnapshotCountsAndMovesAsTheClassLibraryDoes) {
  Connect();
  for (int i = 1; i <= 5; ++i) conn_.Execute(u"insert into termcat (termcatname) values (\"c" + rtl::IntToStrW(i) + u"\")");
  TADOQuery q(&conn_);
  q.SetSQL(u"select * from termcat order by id");
  q.Open();
  ASSERT_EQ(q.RecordCount(), 5);
  EXPECT_TRUE(q.Bof());
  EXPECT_FALSE(q.Eof());
  struct Step {
    int distance;
    int moved;
    const char16_t* name;
    bool eof, bof;
  };
  // MoveBy returns how far it really moved. From c5, one step forward moves 0 and sets Eof. Then
  // -4 lands on c1, one step back from c1 moves 0 and sets Bof, and 10 forward from c1 stops after
  // 4 at c5. At Eof the current row stays the last one, so its name still reads c5.
  const Step steps[] = {
      {1, 1, u"c2", false, false},  {2, 2, u"c4", false, false}, {1, 1, u"c5", false, false},
      {1, 0, u"c5", true, false},   {-4, -4, u"c1", false, false}, {-1, 0, u"c1", false, true},
      {10, 4, u"c5", true, false}, {0, 0, u"c5", true, false},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(q.MoveBy(s.distance), s.moved) << s.distance;
    EXPECT_EQ(q.FieldByName(u"termcatname").AsWideString(), s.name) << s.distance;
    EXPECT_EQ(q.Eof(), s.eof) << s.distance;
    EXPECT_EQ(q.Bof(), s.bof) << s.distance;
  }
  q.First();
  EXPECT_EQ(q.RecNo(), 1);
  int seen = 0;
  for (; !q.Eof(); q.Next()) ++seen;
  EXPECT_EQ(seen, 5);

  // Reopening reads the table again; an empty result is at its end at once.
  conn_.Execute(u"delete from termcat");
  q.Close();
  // Close and Open run the select again, so the deleted rows are gone.
  q.Open();
  EXPECT_EQ(q.RecordCount(), 0);
  EXPECT_TRUE(q.Eof());
  EXPECT_TRUE(q.IsEmpty());
  // On an empty result a field reads as Null and as empty text instead of raising.
  EXPECT_TRUE(q.FieldByName(u"termcatname").IsNull());
  EXPECT_EQ(q.FieldByName(u"termcatname").AsWideString(), u"");
}

TEST_F(AdoFile, FieldsByNameValuesAndNulls) {
  Connect();
  conn_.Execute(u"insert into doccat (doccatname, url, upid) values (\"Page\", \"http://x/\", 7)");
  TADOQuery q(&conn_);
  q.SetSQL(u"select * from doccat");
  q.Open();
  EXPECT_EQ(q.FieldByName(u"DOCCATNAME").AsWideString(), u"Page");
  // Field lookup ignores letter case and the blanks around the name. A Null reads as 0 through
  // AsInteger, while a text that is no number raises EConvertError.
  EXPECT_EQ(q.FieldByName(u" upid").AsInteger(), 7) << "blanks around the name do not count";
  EXPECT_EQ(q.FieldByName(u"upid").AsWideString(), u"7");
  EXPECT_TRUE(q.FieldByName(u"localaddress").IsNull());
  EXPECT_EQ(q.FieldByName(u"localaddress").AsInteger(), 0);
  EXPECT_FALSE(q.FieldByName(u"id").IsNull());
  EXPECT_THROW(q.FieldByName(u"doccatname").AsInteger(), EConvertError);
  try {
    q.FieldByName(u"nosuch");
    FAIL();
  } catch (const EDatabaseError& e) {
    // An unknown field raises EDatabaseError with exactly this message.
    EXPECT_STREQ(e.what(), "Field 'nosuch' not found");
  }
  q.Close();
  // A closed query has neither fields nor a record count, and both raise EDatabaseError.
  EXPECT_THROW(q.FieldByName(u"url"), EDatabaseError);
  EXPECT_THROW(q.RecordCount(), EDatabaseError);
}

TEST_F(AdoFile, AFileKeyedWithTheEnginesOwnSettingsOpens) {
  // A file as the program's earlier copies made it: keyed with nothing but
  // the key, the engine's settings left as they were. The explicit settings
  // of the program are those.
  const std::string file = WideToUtf8(dir_ + u"/older.dll");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  const std::string script = "PRAGMA key = 's3cret&!''x~'; CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('kept');";
  ASSERT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  TADOConnection older;
  older.SetConnectionString(ConnectionText(Utf8ToWide(file), kPassword));
  older.Open();
  TADOQuery q(&older);
  q.SetSQL(u"select a from t");
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.Fields(0).AsWideString(), u"kept");
}

TEST_F(AdoFile, BlobTextAndNullsAsStored) {
  Connect();
  conn_.Execute(u"create table cells (id integer primary key, b blob, t text)");
  // UTF-8 text in a block of bytes reads as UTF-8; other bytes as the ANSI
  // code page (B4CA BBE3 is the same word in GBK).
  conn_.Execute(u"insert into cells (id, b, t) values (1, cast('词汇 ok' as blob), 'x')");
  conn_.Execute(u"insert into cells (id, b, t) values (2, x'B4CABBE3', '')");
  conn_.Execute(u"insert into cells (id, b, t) values (3, null, null)");
  // An empty blob reads back as empty text, not as Null.
  conn_.Execute(u"insert into cells (id, b, t) values (4, x'', '')");
  EXPECT_EQ(Rows(u"select id, typeof(b), b, t from cells order by id"),
            (std::vector<WideString>{u"1|blob|词汇 ok|x", u"2|blob|词汇|", u"3|null|<null>|<null>", u"4|blob||"}));

  // Written through the fields: an empty text stays an empty text, a cleared
  // field is Null.
  TADOQuery q(&conn_);
  q.SetSQL(u"select * from cells where id > 100");
  q.Open();
  // Rows are appended through a query whose filter matches none. Clear after a value sets the
  // field back to Null, while SetAsWideString with an empty text stores an empty text.
  q.Append();
  q.FieldByName(u"id").SetAsInteger(101);
  q.FieldByName(u"t").SetAsWideString(u"");
  q.Post();
  q.Append();
  q.FieldByName(u"id").SetAsInteger(102);
  q.FieldByName(u"t").SetAsWideString(u"y");
  q.FieldByName(u"t").Clear();
  q.Post();
  q.Close();
  EXPECT_EQ(Rows(u"select id, t, typeof(t) from cells where id > 100 order by id"),
            (std::vector<WideString>{u"101||text", u"102|<null>|null"}));
}

TEST_F(AdoFile, TextsRoundTripAndCompareWithoutCase) {
  Connect();
  struct Case {
    const char* what;
    WideString text;
  };
  const Case cases[] = {
      {"Chinese", u"术语编辑，中文文本"},
      {"outside the basic plane", u"\U00020000\U0001F600 ok"},
      {"double quote", u"say \"hi\""},
      {"single quote", u"it's"},
      {"semicolon and brackets", u"a;b [c] %d"},
      {"blanks kept", u"  padded  "},
  };
  for (const auto& c : cases) {
    TADOQuery q(&conn_);
    q.SetSQL(u"select * from term");
    q.Open();
    q.Append();
    q.FieldByName(u"termE").SetAsWideString(c.text);
    q.FieldByName(u"termC").SetAsWideString(c.text + u"C");
    q.Post();
    // Found again through a double-quoted literal with its quotes doubled.
    WideString quoted = u"\"";
    for (char16_t ch : c.text) {
      if (ch == u'"') quoted += u'"';
      quoted += ch;
    }
    quoted += u"\"";
    TADOQuery f(&conn_);
    f.SetSQL(u"select * from term where termE=" + quoted);
    f.Open();
    ASSERT_EQ(f.RecordCount(), 1) << c.what;
    EXPECT_EQ(f.FieldByName(u"termE").AsWideString(), c.text) << c.what;
    EXPECT_EQ(f.FieldByName(u"termC").AsWideString(), c.text + u"C") << c.what;
  }
  // ANSI access goes through the process code page (936 by default).
  TADOQuery q(&conn_);
  q.SetSQL(u"select * from term where termE=\"术语编辑，中文文本\"");
  q.Open();
  // AsString converts the text to the process's ANSI code page, so it must equal rtl::WideToAnsi
  // of the same text.
  EXPECT_EQ(q.FieldByName(u"termE").AsString(), rtl::WideToAnsi(u"术语编辑，中文文本"));
  // Letter case does not matter when texts are compared or sorted.
  conn_.Execute(u"insert into webterm (termE) values (\"Render Layer\")");
  // An equality test that differs only in letter case still finds the row.
  EXPECT_EQ(Rows(u"select termE from webterm where termE=\"RENDER layer\""), std::vector<WideString>{u"Render Layer"});
  conn_.Execute(u"insert into webterm (termE) values (\"apple\")");
  conn_.Execute(u"insert into webterm (termE) values (\"Banana\")");
  // Sorting also ignores case, so "apple" comes before "Banana", and the filter < "c" keeps both.
  EXPECT_EQ(Rows(u"select termE from webterm where termE<\"c\" order by termE"),
            (std::vector<WideString>{u"apple", u"Banana"}));
}

TEST_F(AdoFile, SameNamedColumnsOfAJoinCarryTheirTable) {
  Connect();
  conn_.Execute(u"insert into term (termE, termC) values (\"a\", \"A\")");
  conn_.Execute(u"insert into term (termE, termC) values (\"b\", \"B\")");
  conn_.Execute(u"insert into termcattoterm (catid, termid) values (9, 2)");
  struct Case {
    const char16_t* sql;
    std::vector<WideString> names;
  };
  // When two tables of a join share a column name, each such field takes its table name or alias
  // as a prefix, as in term.id and l.id. Names that occur once, and all names from a single table,
  // stay plain.
  const Case cases[] = {
      {u"select * from term left join termcattoterm on termcattoterm.termid=term.id order by term.id desc",
       {u"term.id", u"termE", u"termC", u"termcattoterm.id", u"catid", u"termid"}},
      {u"select * from term left join (select * from termcattoterm where catid=9) as termcattoterm on "
       u"termcattoterm.termid=term.id order by term.id desc",
       {u"term.id", u"termE", u"termC", u"termcattoterm.id", u"catid", u"termid"}},
      {u"select * from term t left join termcattoterm l on l.termid=t.id",
       {u"t.id", u"termE", u"termC", u"l.id", u"catid", u"termid"}},
      {u"select * from term", {u"id", u"termE", u"termC"}},
  };
  for (const auto& c : cases) {
    TADOQuery q(&conn_);
    q.SetSQL(c.sql);
    q.Open();
    std::vector<WideString> names;
    for (int i = 0; i < q.FieldCount(); ++i) names.push_back(q.Fields(i).FieldName());
    EXPECT_EQ(names, c.names) << WideToUtf8(c.sql);
  }
  TADOQuery q(&conn_);
  q.SetSQL(cases[0].sql);
  q.Open();
  ASSERT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(q.FieldByName(u"term.id").AsWideString(), u"2");
  EXPECT_EQ(q.FieldByName(u"catid").AsWideString(), u"9");
  q.Next();
  EXPECT_EQ(q.FieldByName(u"term.id").AsWideString(), u"1");
  EXPECT_TRUE(q.FieldByName(u"catid").IsNull());
  // Neither column answers to the bare name "id", so the lookup raises EDatabaseError.
  EXPECT_THROW(q.FieldByName(u"id"), EDatabaseError) << "the plain name is taken by neither column";
}

TEST_F(AdoFile, AppendEditPostOnOneTable) {
  Connect();
  TADOQuery q(&conn_);
  q.SetSQL(u"select * from weblinks");
  q.Open();
  EXPECT_TRUE(q.CanModify());
  // A row given only its link takes the table's defaults.
  q.Append();
  q.FieldByName(u"weblink").SetAsWideString(u"http://site/a");
  q.Post();
  EXPECT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName(u"finished").AsWideString(), u"0");
  EXPECT_EQ(q.FieldByName(u"id").AsWideString(), u"1");
  EXPECT_EQ(Rows(u"select weblink, finished from weblinks where finished=0"), std::vector<WideString>{u"http://site/a|0"});

  // Edit changes only the fields that were set.
  q.Edit();
  q.FieldByName(u"finished").SetAsWideString(u"1");
  q.Post();
  EXPECT_EQ(Rows(u"select id, weblink, finished from weblinks"), std::vector<WideString>{u"1|http://site/a|1"});

  // Cancel drops the changes.
  q.Edit();
  q.FieldByName(u"weblink").SetAsWideString(u"changed");
  q.Cancel();
  EXPECT_EQ(q.FieldByName(u"weblink").AsWideString(), u"http://site/a");
  EXPECT_EQ(Rows(u"select weblink from weblinks"), std::vector<WideString>{u"http://site/a"});

  // Moving while editing posts first.
  q.Edit();
  q.FieldByName(u"weblink").SetAsWideString(u"http://site/b");
  // Moving the cursor while editing posts the pending change first, so the table already holds the
  // new link.
  q.First();
  EXPECT_EQ(Rows(u"select weblink from weblinks"), std::vector<WideString>{u"http://site/b"});

  // A number field refuses a text that is no number and takes an empty one as Null.
  q.Edit();
  // A text that is no number raises at once, and Cancel then leaves the edit.
  EXPECT_THROW(q.FieldByName(u"finished").SetAsWideString(u"done"), EConvertError);
  q.Cancel();

  // Ids are never given out twice, not even after the newest row is deleted.
  conn_.Execute(u"delete from weblinks");
  q.Close();
  q.Open();
  q.Append();
  q.FieldByName(u"weblink").SetAsWideString(u"http://site/c");
  q.Post();
  // After every row is deleted, the next insert still gets id 2, not 1.
  EXPECT_EQ(q.FieldByName(u"id").AsWideString(), u"2");

  // Edit of an empty result appends (the class library's rule).
  TADOQuery e(&conn_);
  e.SetSQL(u"select top 1 * from termcat where id=99");
  e.Open();
  ASSERT_TRUE(e.IsEmpty());
  e.Edit();
  // Edit on an empty result switches the query to insert mode, so the Post below adds a new row
  // with upid defaulting to 0.
  EXPECT_EQ(e.State(), ado::dsInsert);
  e.FieldByName(u"termcatname").SetAsWideString(u"new");
  e.Post();
  EXPECT_EQ(Rows(u"select termcatname, upid from termcat"), std::vector<WideString>{u"new|0"});
}

TEST_F(AdoFile, EditingNeedsOneTableAndEditMode) {
  Connect();
  conn_.Execute(u"insert into term (termE, termC) values (\"a\", \"A\")");
  // A join, an aggregate, a distinct select and a group-by cannot be edited. For each, CanModify
  // is false, and Append and Edit raise EDatabaseError.
  const char16_t* readOnly[] = {
      u"select * from term left join termcattoterm on termcattoterm.termid=term.id",
      u"select count(*) as n from term",
      u"select distinct termE from term",
      u"select termE from term group by termE",
  };
  for (auto sql : readOnly) {
    TADOQuery q(&conn_);
    q.SetSQL(sql);
    q.Open();
    EXPECT_FALSE(q.CanModify()) << WideToUtf8(sql);
    EXPECT_THROW(q.Append(), EDatabaseError) << WideToUtf8(sql);
    EXPECT_THROW(q.Edit(), EDatabaseError) << WideToUtf8(sql);
  }
  TADOQuery q(&conn_);
  q.SetSQL(u"select termE from term");
  q.Open();
  EXPECT_TRUE(q.CanModify());
  // Even on an editable query, setting a field or posting outside Append or Edit raises
  // EDatabaseError.
  EXPECT_THROW(q.FieldByName(u"termE").SetAsWideString(u"x"), EDatabaseError);
  EXPECT_THROW(q.Post(), EDatabaseError);
}

TEST_F(AdoFile, StatementsAndTheirErrors) {
  Connect();
  TADOQuery q(&conn_);
  q.SetSQL(u"insert into termcat (termcatname) values (\"x\")");
  // ExecSQL returns the number of rows the statement changed.
  EXPECT_EQ(q.ExecSQL(), 1);
  // Open needs a statement that returns rows. An insert raises EDatabaseError and, as the next
  // check shows, is not run.
  EXPECT_THROW(q.Open(), EDatabaseError) << "no result set";
  EXPECT_EQ(Rows(u"select termcatname from termcat"), std::vector<WideString>{u"x"}) << "Open ran nothing";

  struct Case {
    const char16_t* sql;
    const char* message;
  };
  const Case cases[] = {
      {u"selec * from termcat", "syntax error"},
      {u"select * from nosuch", "no such table: nosuch"},
      {u"select nosuch from termcat", "no such column: nosuch"},
      {u"delete from termcat; delete from term", "Characters found after end of SQL statement."},
      {u"   ", "Command text was not set"},
      {u"select * from termcat where termcatname=\"x", "unrecognized token"},
  };
  for (const auto& c : cases) {
    for (int exec = 0; exec < 2; ++exec) {
      TADOQuery b(&conn_);
      b.SetSQL(c.sql);
      try {
        // Each text is tried once with Open (exec 0) and once with ExecSQL (exec 1). Both raise
        // the engine's message and leave the query inactive.
        exec ? b.ExecSQL() : (b.Open(), 0);
        ADD_FAILURE() << WideToUtf8(c.sql);
      } catch (const EOleException& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << WideToUtf8(c.sql) << ": " << e.what();
      }
      EXPECT_FALSE(b.Active());
    }
  }
  EXPECT_EQ(Rows(u"select termcatname from termcat"), std::vector<WideString>{u"x"}) << "the refused statement ran nothing";

  // top N keeps the first N rows of the order.
  conn_.Execute(u"insert into termcat (termcatname) values (\"y\")");
  conn_.Execute(u"insert into termcat (termcatname) values (\"z\")");
  // top 2 keeps the first two rows of the descending order.
  EXPECT_EQ(Rows(u"select top 2 termcatname from termcat order by id desc"), (std::vector<WideString>{u"z", u"y"}));
}

TEST_F(AdoFile, QueriesFollowTheirConnection) {
  TADOQuery q;
  q.SetSQL(u"select * from term");
  // With no connection set, Open raises EDatabaseError. A connection that has no connection text
  // fails inside the engine and raises EOleException.
  EXPECT_THROW(q.Open(), EDatabaseError) << "no connection";
  TADOConnection never;
  q.SetConnection(&never);
  EXPECT_THROW(q.Open(), EOleException) << "a connection without a connection string";

  // A query opens its connection when needed, and closing the connection
  // closes the query.
  conn_.SetConnectionString(ConnectionText(path_, kPassword));
  q.SetConnection(&conn_);
  // Opening the query also opens conn_. While connected, conn_ refuses a new connection text.
  q.Open();
  EXPECT_TRUE(conn_.Connected());
  EXPECT_THROW(conn_.SetConnectionString(u"Data Source=/elsewhere"), EOleException);
  conn_.Close();
  // Closing the connection closes the query that uses it.
  EXPECT_FALSE(q.Active());
  {
    auto c = std::make_unique<TADOConnection>();
    c->SetConnectionString(ConnectionText(path_, kPassword));
    TADOQuery r(c.get());
    r.SetSQL(u"select * from term");
    r.Open();
    // Destroying the connection closes its query and clears the query's connection pointer, so r
    // no longer points at it.
    c.reset();
    EXPECT_FALSE(r.Active());
    EXPECT_EQ(r.Connection(), nullptr);
  }
  // Changing the statement closes the query.
  q.Open();
  q.SetSQL(u"select * from termcat");
  // Setting new SQL text closes an open query.
  EXPECT_FALSE(q.Active());
}

TEST_F(AdoFile, CreationNeverTouchesAnExistingFile) {
  std::string before = rtl::ReadFileBytes(path_);
  // Creating over an existing file raises EOleException, and the file's bytes stay the same.
  EXPECT_THROW(ado::CreateDatabaseFile(path_, kPassword, ReadSchema()), EOleException);
  EXPECT_EQ(rtl::ReadFileBytes(path_), before);
  // A failing script leaves no file behind.
  EXPECT_THROW(ado::CreateDatabaseFile(dir_ + u"/bad.db", kPassword, "CREATE TABLE (;"), EOleException);
  EXPECT_FALSE(rtl::FileExists(dir_ + u"/bad.db"));
  std::vector<WideString> left;
  rtl::TSearchRec sr;
  // Lists the test folder to show that the failed creation left no file at all, not even a
  // temporary one.
  if (rtl::FindFirst(dir_ + u"/*", 0, sr) == 0) {
    do left.push_back(sr.Name);
    while (rtl::FindNext(sr) == 0);
    rtl::FindClose(sr);
  }
  EXPECT_EQ(left, std::vector<WideString>{u"Doc.dll"});
}

}  // namespace

// A connection opened ahead of time is only ever the file Open would open:
// what was written meanwhile is seen, a file put in its place is opened
// afresh, and failures are raised by Open as if nothing had been prepared.
TEST_F(AdoFile, APreparedConnectionIsWhatOpenWouldOpen) {
  // Creates a keyed file holding one row whose only value is word.
  auto make = [&](const WideString& file, const char* word) {
    ado::CreateDatabaseFile(file, kPassword, std::string("CREATE TABLE t(a); INSERT INTO t VALUES('") + word + "');");
  };
  struct Case {
    const char* what;
    WideString preparedWith;  // the password the connection is prepared with
    WideString openedWith;    // the password Open is given
    std::function<void(const WideString& file)> meanwhile;
    const char* expect;  // the rows read, or part of the error Open raises
  };
  const Case cases[] = {
      {"nothing in between", kPassword, kPassword, [](const WideString&) {}, "one"},
      {"a row written in between", kPassword, kPassword,
       [&](const WideString& file) {
         TADOConnection other;
         other.SetConnectionString(ConnectionText(file, kPassword));
         other.Open();
         other.Execute(u"insert into t (a) values ('two')");
       },
       "one,two"},
      {"another file renamed into place", kPassword, kPassword,
       [&](const WideString& file) {
         make(file + u".new", "other");
         ASSERT_EQ(std::rename(WideToUtf8(file + u".new").c_str(), WideToUtf8(file).c_str()), 0);
       },
       "other"},
      {"the file deleted", kPassword, kPassword,
       [](const WideString& file) { std::remove(WideToUtf8(file).c_str()); }, "unable to open database file"},
      {"prepared with a wrong password", u"wrong", u"wrong", [](const WideString&) {},
       "file is encrypted or is not a database"},
      {"prepared with the right password, opened with a wrong one", kPassword, u"wrong", [](const WideString&) {},
       "file is encrypted or is not a database"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const WideString file = dir_ + u"/prepared" + rtl::IntToStrW(++n) + u".db";
    make(file, "one");
    // Opens a connection to the file ahead of time, using the preparedWith password.
    ado::PrepareConnection(ConnectionText(file, c.preparedWith));
    // Give the key derivation time to end first: the cases are about a
    // connection already open when the file changes.
    usleep(300 * 1000);
    c.meanwhile(file);
    TADOConnection conn;
    conn.SetConnectionString(ConnectionText(file, c.openedWith));
    std::string got;
    try {
      conn.Open();
      TADOQuery q(&conn);
      q.SetSQL(u"select a from t order by a");
      q.Open();
      for (; !q.Eof(); q.Next()) got += (got.empty() ? "" : ",") + q.Fields(0).AsString();
    } catch (const EOleException& e) {
      got = e.what();
    }
    EXPECT_NE(got.find(c.expect), std::string::npos) << c.what << ": " << got;
    // An expectation that contains a blank is an error message, since the row lists have none, so
    // in those cases Open must leave the connection closed.
    if (std::string(c.expect).find(' ') != std::string::npos) EXPECT_FALSE(conn.Connected()) << c.what;
  }
}

namespace {

// Another program holding the file's write lock, in a process of its own:
// it opens the file, takes the exclusive lock, says so through the pipe,
// holds the lock for holdMs and ends.
pid_t HoldLockInAnotherProcess(const std::string& native, const WideString& password, int holdMs) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  // Child process: it opens the file without creating it, keys it, starts an exclusive transaction
  // with a write, reports through the pipe, and commits after holdMs.
  if (pid == 0) {
    close(ready[0]);
    sqlite3* db = nullptr;
    sqlite3_open_v2(native.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    std::string key = "PRAGMA key = '";
    // Doubles every single quote in the password so the key stays one SQL literal.
    for (char c : WideToUtf8(password)) key += c == '\'' ? std::string("''") : std::string(1, c);
    key += "';";
    sqlite3_exec(db, key.c_str(), nullptr, nullptr, nullptr);
    const int rc = sqlite3_exec(db, "BEGIN EXCLUSIVE; UPDATE term SET termC = termC;", nullptr, nullptr, nullptr);
    // 'y' is sent only when the whole script ran, so the parent knows the lock is really held.
    char c = rc == SQLITE_OK ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    usleep(useconds_t(holdMs) * 1000);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // _exit ends the child without running the atexit handlers it shares with the parent test
    // program.
    _exit(0);
  }
  close(ready[1]);
  char c = 'n';
  // If fork or the lock failed, the child is killed and reaped and -1 is returned, so callers only
  // check for a positive pid.
  if (pid < 0 || read(ready[0], &c, 1) != 1 || c != 'y') {
    close(ready[0]);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    return -1;
  }
  close(ready[0]);
  return pid;
}

TEST_F(AdoFile, OpeningWaitsForAnotherProgramsWriteThenNamesTheLock) {
  const std::string native = rtl::NativePath(path_);
  // A lock that ends within the wait: the open waits for it and succeeds.
  pid_t writer = HoldLockInAnotherProcess(native, kPassword, 1500);
  ASSERT_GT(writer, 0);
  const auto began = std::chrono::steady_clock::now();
  EXPECT_NO_THROW(Connect());
  EXPECT_TRUE(conn_.Connected());
  // The lock was already held when the helper returned, so taking at least 500 ms shows that Open
  // waited for the 1500 ms hold to end.
  EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(500));
  waitpid(writer, nullptr, 0);
  conn_.Close();

  // A lock held past the wait: the open fails and says the file is in use.
  writer = HoldLockInAnotherProcess(native, kPassword, 9000);
  ASSERT_GT(writer, 0);
  TADOConnection blocked;
  blocked.SetConnectionString(ConnectionText(path_, kPassword));
  try {
    blocked.Open();
    ADD_FAILURE() << "opened a file another program holds locked";
  } catch (const EOleException& e) {
    // Open names the lock in its error text and leaves the connection closed.
    EXPECT_NE(std::string(e.what()).find("in use by another program"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(blocked.Connected());
  // The child is killed instead of waiting out its hold, then reaped so it does not linger.
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
}

TEST_F(AdoFile, TransactionsNestCommitRollBackAndIdentityIsThisConnectionsLastInsert) {
  Connect();
  // BeginTrans returns the new nesting level, 1 for the outermost transaction.
  EXPECT_EQ(conn_.BeginTrans(), 1);
  EXPECT_EQ(conn_.Execute(u"INSERT INTO termcat (termcatname) VALUES ('kept')"), 1);
  TADOQuery id(&conn_);
  id.SetSQL(u"SELECT @@IDENTITY");
  id.Open();
  const WideString kept = id.Fields(0).AsWideString();
  id.Close();
  EXPECT_EQ(Rows(u"SELECT id FROM termcat WHERE termcatname = 'kept'"), std::vector<WideString>{kept});
  // A second connection's insert does not change this one's identity.
  {
    TADOConnection other;
    other.SetConnectionString(ConnectionText(path_, kPassword));
    other.Open();
    conn_.CommitTrans();
    other.Execute(u"INSERT INTO termcat (termcatname) VALUES ('other')");
    // Rows runs on conn_, whose @@IDENTITY is still its own last insert. The other connection's
    // insert does not change it.
    EXPECT_EQ(Rows(u"SELECT @@IDENTITY"), std::vector<WideString>{kept});
    // After the commit the level is back to 0, so the next BeginTrans returns 1 again.
    EXPECT_EQ(conn_.BeginTrans(), 1);
  }
  EXPECT_EQ(conn_.BeginTrans(), 2);
  conn_.Execute(u"INSERT INTO termcat (termcatname) VALUES ('dropped')");
  // Rolling back level 2 drops only 'dropped'. The outer transaction stays open until the
  // CommitTrans that follows.
  conn_.RollbackTrans();
  EXPECT_TRUE(conn_.InTransaction());
  conn_.CommitTrans();
  EXPECT_FALSE(conn_.InTransaction());
  EXPECT_EQ(Rows(u"SELECT termcatname FROM termcat WHERE termcatname IN ('kept', 'dropped')"),
            std::vector<WideString>{u"kept"});
  // Commit and rollback with no open transaction raise EOleException.
  EXPECT_THROW(conn_.CommitTrans(), EOleException);
  EXPECT_THROW(conn_.RollbackTrans(), EOleException);
}

}  // namespace
