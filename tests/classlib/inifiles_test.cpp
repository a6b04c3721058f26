/*
 * Checks the ini-file classes against a fixed sample text and against real files in a per-test
 * temporary folder. The in-memory class is filled from a string list with SetStrings or read from
 * its file at construction, answers lookups without regard to letter case, and writes to disk only
 * when UpdateFile is called. The file-backed class writes through on each call, so a second object
 * on the same path sees changes at once. GetStrings followed by SetStrings is expected to give
 * back the same lines.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "classlib/IniFiles.h"
#include "platform/rtl/files.h"

namespace {

// Copies a string list into a vector so a whole list can be compared in one EXPECT_EQ; an empty
// list gives an empty vector.
std::vector<AnsiString> Lines(const TStrings& l) {
  std::vector<AnsiString> v;
  for (int i = 0; i < l.Count(); ++i) v.push_back(l[i]);
  return v;
}

// Sample text where each odd line drives a case below: a line before any section, blanks around a
// key and a value, a hex number, a non-number, a line with no '=', a section repeated in another
// case, and a section with no keys.
const char* const kSkinIni =
    "; a comment\r\n"
    "orphan=before any section\r\n"
    "[Version]\r\n"
    "SkinName = Blue \r\n"
    "Author=me\r\n"
    "\r\n"
    "[FormInfo]\r\n"
    "ClientRect=10,20,30,40\r\n"
    "BorderWidth=$10\r\n"
    "Rolled=1\r\n"
    "Broken=abc\r\n"
    "just a line\r\n"
    "[version]\r\n"
    "Extra=merged\r\n"
    "[Empty]\r\n";

class IniFiles : public ::testing::Test {
 protected:
  // mkdtemp replaces the trailing XXXXXX in the writable array with a unique name and creates the
  // folder, so each test starts with no files.
  void SetUp() override {
    char tmpl[] = "/tmp/classlib_ini_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  // Builds a wide path inside this test's folder, since the file classes take WideString names.
  WideString File(const char* n) { return Utf8ToWide(dir_ + "/" + n); }
  std::string dir_;
};

}  // namespace

TEST_F(IniFiles, MemIniLookupsIgnoreLetterCase) {
  TStringList src;
  src.SetText(kSkinIni);
  TMemIniFile ini(u"");
  ini.SetStrings(&src);
  struct Case { const char* section; const char* key; const char* value; };
  const Case cases[] = {
      {"Version", "SkinName", "Blue"},     // blanks around key and value trimmed
      {"VERSION", "skinname", "Blue"},
      {"version", "Extra", "merged"},      // a repeated section adds to the first
      {"FormInfo", "ClientRect", "10,20,30,40"},
      {"FormInfo", "Missing", "<def>"},
      {"Nowhere", "SkinName", "<def>"},
      {"", "orphan", "<def>"},             // lines before the first section are dropped
  };
  for (const auto& c : cases) EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), c.value) << c.section << "/" << c.key;
  // '$10' is read as hexadecimal, 1*16 + 0 = 16, and the lowercase section name still matches.
  EXPECT_EQ(ini.ReadInteger("forminfo", "BorderWidth", 0), 16);
  // 'abc' is not a number, so the default -1 comes back rather than an exception.
  EXPECT_EQ(ini.ReadInteger("FormInfo", "Broken", -1), -1);
  EXPECT_TRUE(ini.ReadBool("FormInfo", "Rolled", false));
  EXPECT_TRUE(ini.ReadBool("FormInfo", "Missing", true));
  EXPECT_TRUE(ini.ValueExists("FORMINFO", "rolled"));
  // A line with no '=' is not kept as a key.
  EXPECT_FALSE(ini.ValueExists("FormInfo", "just a line"));
}

TEST_F(IniFiles, SectionsListsAndErasing) {
  TStringList src;
  src.SetText(kSkinIni);
  TMemIniFile ini(u"");
  ini.SetStrings(&src);
  TStringList out;
  ini.ReadSections(&out);
  // Sections come back in first-seen order with the spelling of their first header; the later
  // '[version]' adds no entry, and a section with no keys still counts.
  EXPECT_EQ(Lines(out), (std::vector<AnsiString>{"Version", "FormInfo", "Empty"}));
  ini.ReadSection("formInfo", &out);
  // ReadSection fills the list with key names only, replacing what the earlier call put there.
  EXPECT_EQ(Lines(out), (std::vector<AnsiString>{"ClientRect", "BorderWidth", "Rolled", "Broken"}));
  ini.ReadSectionValues("Version", &out);
  EXPECT_EQ(Lines(out), (std::vector<AnsiString>{"SkinName=Blue", "Author=me", "Extra=merged"}));
  EXPECT_EQ(out.Values("author"), "me");

  EXPECT_TRUE(ini.SectionExists("EMPTY"));
  EXPECT_FALSE(ini.SectionExists("Nope"));
  ini.EraseSection("version");
  EXPECT_FALSE(ini.SectionExists("Version"));
  EXPECT_EQ(ini.ReadString("Version", "SkinName", "gone"), "gone");
  ini.DeleteKey("FormInfo", "ROLLED");
  EXPECT_FALSE(ini.ValueExists("FormInfo", "Rolled"));
}

TEST_F(IniFiles, WritingAndToLines) {
  TMemIniFile ini(u"");
  ini.WriteString("B", "k", "1");
  ini.WriteInteger("A", "n", -5);
  ini.WriteBool("B", "flag", true);
  ini.WriteString("b", "K", "2");  // same key, other spelling: the line is replaced in place
  TStringList out;
  ini.GetStrings(&out);
  // Sections appear in creation order with a blank line between them, the replaced key takes the
  // new spelling 'K', true is written as 1 and the negative integer keeps its sign.
  EXPECT_EQ(Lines(out), (std::vector<AnsiString>{"[B]", "K=2", "flag=1", "", "[A]", "n=-5"}));
  // From lines and back again gives the same lines.
  TMemIniFile again(u"");
  again.SetStrings(&out);
  TStringList out2;
  again.GetStrings(&out2);
  EXPECT_EQ(Lines(out2), Lines(out));
}

TEST_F(IniFiles, MemIniFileReadsAtCreateAndWritesOnUpdate) {
  WideString name = File("skin.ini");
  // The file holds ANSI bytes, so section, key and value go through WideToAnsi for the lookup and
  // back through AnsiToWide for the comparison.
  rtl::WriteFileBytes(name, WideToAnsi(u"[字体]\r\n名称=宋体\r\n"));
  TMemIniFile ini(name);
  EXPECT_EQ(AnsiToWide(ini.ReadString(WideToAnsi(u"字体"), WideToAnsi(u"名称"), "")), u"宋体");
  ini.WriteString("New", "Key", "Value");
  EXPECT_EQ(rtl::ReadFileBytes(name).find("New"), std::string::npos);  // not yet
  // UpdateFile writes all sections, and the reread checks below show the original non-ASCII
  // section survives the rewrite next to the new one.
  ini.UpdateFile();
  TMemIniFile reread(name);
  EXPECT_EQ(reread.ReadString("new", "key", ""), "Value");
  EXPECT_EQ(AnsiToWide(reread.ReadString(WideToAnsi(u"字体"), WideToAnsi(u"名称"), "")), u"宋体");
  // A missing file is an empty ini.
  TMemIniFile none(File("none.ini"));
  TStringList s;
  none.ReadSections(&s);
  EXPECT_EQ(s.Count(), 0);
}

TEST_F(IniFiles, IniFileWritesThroughAndStripsQuotes) {
  WideString name = File("app.ini");
  TIniFile ini(name);
  // The stored value carries surrounding double quotes; ReadString is expected to return it
  // without them, with the inner backslash and blank untouched.
  ini.WriteString("Main", "Path", "\"C:\\a b\"");
  ini.WriteInteger("Main", "Count", 3);
  // Another object sees the change at once.
  TIniFile other(name);
  EXPECT_EQ(other.ReadString("main", "path", ""), "C:\\a b");
  EXPECT_EQ(other.ReadInteger("MAIN", "count", 0), 3);
  other.EraseSection("Main");
  // The first object sees the erase made through the other object, so it holds no stale copy of
  // the section.
  EXPECT_FALSE(ini.SectionExists("Main"));
  // A file that cannot be written.
  TIniFile bad(Utf8ToWide(dir_ + "/no/such/dir/x.ini"));
  try {
    bad.WriteString("S", "K", "V");
    FAIL();
  } catch (const EIniFileException& e) {
    // Writing through to a path whose folder does not exist throws at once, with a message
    // containing 'Unable to write to'.
    EXPECT_NE(std::string(e.what()).find("Unable to write to"), std::string::npos);
  }
}
