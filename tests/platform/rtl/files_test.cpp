/*
 * Tests the rtl file layer against a real temporary folder. It covers FindFirst, FindNext and
 * FindClose listings with their sorting, pattern and attribute filters, folder creation and
 * existence checks, path splitting, and text reading and writing. Text is encoded through the
 * process code page, or chosen by byte-order mark and UTF-8 validity. The TempFolder fixture makes
 * a fresh mkdtemp folder with a Chinese-named subfolder, so every path goes through the
 * wide-to-native conversion. List runs a search to its end before closing it. CodePageScope pins
 * the process page for one case, since ANSI conversions follow it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"

using namespace rtl;

namespace {

class CodePageScope {
 public:
  // SetACP returns the page it replaces; the destructor restores that page.
  explicit CodePageScope(UINT cp) : old_(SetACP(cp)) {}
  ~CodePageScope() { SetACP(old_); }
 private:
  UINT old_;
};

// A fresh folder with a Chinese name under /tmp, removed afterwards.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array. dir_ ends
    // with a separator, so names can be appended directly.
    char tmpl[] = "/tmp/tess-rtl-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    dir_ = FromNativePath(root_) + u"/文件夹/";
    ASSERT_TRUE(ForceDirectories(dir_));
  }
  // Removes the native root and everything under it, including folders made by ForceDirectories
  // and CreateDir.
  void TearDown() override { std::filesystem::remove_all(root_); }
  void Touch(std::u16string_view name, const std::string& bytes = "x") {
    WriteFileBytes(dir_ + std::u16string(name), bytes);
  }
  struct Entry {
    std::u16string name;
    int attr;
    int64_t size;
  };
  // firstResult receives FindFirst's code even when nothing matched. Records are collected and the
  // search closed only when that code is 0. One extra FindNext after the end must again return 18.
  std::vector<Entry> List(std::u16string_view pattern, int attr, int* firstResult = nullptr) {
    std::vector<Entry> out;
    TSearchRec sr;
    int r = FindFirst(pattern, attr, sr);
    if (firstResult) *firstResult = r;
    if (r == 0) {
      do out.push_back({sr.Name, sr.Attr, sr.Size});
      while (FindNext(sr) == 0);
      EXPECT_EQ(FindNext(sr), 18) << "the end stays the end";
      FindClose(sr);
    }
    return out;
  }
  static std::vector<std::u16string> Names(const std::vector<Entry>& e) {
    std::vector<std::u16string> n;
    for (auto& x : e) n.push_back(x.name);
    return n;
  }
  std::string root_;
  std::u16string dir_;
};

TEST_F(TempFolder, ListingIsSortedCaseInsensitivelyWithFolderFlags) {
  for (auto n : {u"b.txt", u"B.txt", u"A.txt", u"a2.TXT", u"Ab.txt", u"_x.txt", u"中文.mp4", u"1 Intro.mp4", u".hidden", u"-dash.txt"})
    Touch(n);
  Touch(u"big.bin", std::string(1234, 'z'));
  ASSERT_TRUE(CreateDir(dir_ + u"子目录"));
  ASSERT_TRUE(CreateDir(dir_ + u"Zeta"));

  struct Case {
    std::u16string pattern;
    int attr;
    int result;
    std::vector<std::u16string> names;
  };
  // With faArchive, ".", "..", folders and .hidden are left out, and * alone also matches dotted
  // names. ? matches exactly one character, and patterns ignore case (*.MP4). The result is 2 when
  // nothing matches, including a folder name searched with faArchive.
  const std::vector<Case> cases = {
      {u"*.*", faAnyFile, 0,
       {u".", u"..", u"-dash.txt", u".hidden", u"1 Intro.mp4", u"A.txt", u"a2.TXT", u"Ab.txt", u"B.txt", u"b.txt", u"big.bin", u"Zeta",
        u"_x.txt", u"中文.mp4", u"子目录"}},
      {u"*", faArchive, 0,
       {u"-dash.txt", u"1 Intro.mp4", u"A.txt", u"a2.TXT", u"Ab.txt", u"B.txt", u"b.txt", u"big.bin", u"_x.txt", u"中文.mp4"}},
      {u"*.txt", faAnyFile, 0, {u"-dash.txt", u"A.txt", u"a2.TXT", u"Ab.txt", u"B.txt", u"b.txt", u"_x.txt"}},
      {u"?.txt", faAnyFile, 0, {u"A.txt", u"B.txt", u"b.txt"}},
      {u"*.MP4", faAnyFile, 0, {u"1 Intro.mp4", u"中文.mp4"}},
      {u"中*", faAnyFile, 0, {u"中文.mp4"}},
      {u"子目录", faArchive, 2, {}},
      {u"子目录", faDirectory, 0, {u"子目录"}},
      {u"*.avi", faAnyFile, 2, {}},
  };
  for (const auto& c : cases) {
    int r = -1;
    auto got = List(dir_ + c.pattern, c.attr, &r);
    EXPECT_EQ(r, c.result) << WideToUtf8(c.pattern);
    EXPECT_EQ(Names(got), c.names) << WideToUtf8(c.pattern);
  }

  // Attributes and sizes of the full listing.
  for (const auto& e : List(dir_ + u"*.*", faAnyFile)) {
    // Folders carry faDirectory but not faArchive and report size 0. Only the dot-named file
    // carries faHidden.
    const bool folder = e.name == u"." || e.name == u".." || e.name == u"子目录" || e.name == u"Zeta";
    EXPECT_EQ((e.attr & faDirectory) != 0, folder) << WideToUtf8(e.name);
    EXPECT_EQ((e.attr & faArchive) != 0, !folder) << WideToUtf8(e.name);
    EXPECT_EQ((e.attr & faHidden) != 0, e.name == u".hidden") << WideToUtf8(e.name);
    if (e.name == u"big.bin") {
      EXPECT_EQ(e.size, 1234);
    }
    if (folder) {
      EXPECT_EQ(e.size, 0);
    }
  }

  // Backslashes separate folders as well.
  std::u16string back = dir_;
  // The same folder is spelled with backslashes to show that either separator splits the path.
  for (auto& ch : back) if (ch == u'/') ch = u'\\';
  EXPECT_EQ(Names(List(back + u"*.mp4", faAnyFile)), (std::vector<std::u16string>{u"1 Intro.mp4", u"中文.mp4"}));

  int r = -1;
  // A missing folder in the pattern gives 3, which is distinct from the 2 for a folder with no
  // match.
  EXPECT_TRUE(List(dir_ + u"没有/*.*", faAnyFile, &r).empty());
  EXPECT_EQ(r, 3);
}

TEST_F(TempFolder, ReadOnlyFilesAndCopiedSearchRecords) {
  Touch(u"ro.txt");
  Touch(u"rw.txt");
  // chmod needs the narrow native form of the wide path.
  ASSERT_EQ(::chmod(NativePath(dir_ + u"ro.txt").c_str(), 0444), 0);
  auto e = List(dir_ + u"*.txt", faAnyFile);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_TRUE(e[0].attr & faReadOnly);
  EXPECT_FALSE(e[1].attr & faReadOnly);

  // A copied record walks on by itself; closing both frees the listing once.
  TSearchRec a;
  ASSERT_EQ(FindFirst(dir_ + u"*.txt", faAnyFile, a), 0);
  // A copied record advances independently of the original. b sits on the last entry after its
  // FindNext, so it reports the end whether or not a is closed. A second FindClose on b must be
  // tolerated.
  TSearchRec b = a;
  EXPECT_EQ(FindNext(a), 0);
  EXPECT_EQ(a.Name, u"rw.txt");
  EXPECT_EQ(b.Name, u"ro.txt");
  EXPECT_EQ(FindNext(b), 0);
  EXPECT_EQ(b.Name, u"rw.txt");
  FindClose(a);
  EXPECT_EQ(FindNext(b), 18);
  FindClose(b);
  FindClose(b);
}

TEST_F(TempFolder, CreateFindAndDelete) {
  const std::u16string deep = dir_ + u"一/二\\三";
  EXPECT_FALSE(DirectoryExists(deep));
  EXPECT_FALSE(CreateDir(deep)) << "CreateDir makes one level only";
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(DirectoryExists(deep));
  EXPECT_TRUE(ForceDirectories(deep + u"/")) << "an existing folder is fine";
  const std::u16string file = deep + u"/笔记.txt";
  EXPECT_FALSE(FileExists(file));
  WriteFileBytes(file, "abc");
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(deep)) << "a folder is not a file";
  EXPECT_FALSE(DirectoryExists(file));
  EXPECT_EQ(FileSize(file), 3);
  EXPECT_EQ(ReadFileBytes(file), "abc");
  // DeleteFile returns false for a folder and for a file already gone. A missing file gives size
  // -1 and makes ReadFileBytes throw EFOpenError, while TryReadFileBytes returns false instead.
  EXPECT_FALSE(DeleteFile(deep)) << "DeleteFile leaves folders alone";
  EXPECT_TRUE(DeleteFile(file));
  EXPECT_FALSE(DeleteFile(file));
  EXPECT_FALSE(FileExists(file));
  EXPECT_EQ(FileSize(file), -1);
  EXPECT_THROW(ReadFileBytes(file), EFOpenError);
  std::string bytes = "kept";
  EXPECT_FALSE(TryReadFileBytes(file, bytes));
  // WriteFileBytes does not create missing parent folders; it throws EFCreateError.
  EXPECT_THROW(WriteFileBytes(dir_ + u"没有/x.txt", "x"), EFCreateError);
}

TEST(Paths, PartsOfAPath) {
  struct Case {
    std::u16string path, filePath, fileName, fileExt, changed;
  };
  // ExtractFilePath keeps the trailing separator. The extension is taken from the last dot within
  // the name only, so /v.d/readme has none. For .bashrc the whole name counts as the extension, so
  // ChangeFileExt leaves just .srt.
  const Case cases[] = {
      {u"/v/课程/第一课.mp4", u"/v/课程/", u"第一课.mp4", u".mp4", u"/v/课程/第一课.srt"},
      {u"C:\\v\\a.b.txt", u"C:\\v\\", u"a.b.txt", u".txt", u"C:\\v\\a.b.srt"},
      {u"/v.d/readme", u"/v.d/", u"readme", u"", u"/v.d/readme.srt"},
      {u"noext", u"", u"noext", u"", u"noext.srt"},
      {u"/v/", u"/v/", u"", u"", u"/v/.srt"},
      {u".bashrc", u"", u".bashrc", u".bashrc", u".srt"},
  };
  for (const auto& c : cases) {
    const std::string label = WideToUtf8(c.path);
    EXPECT_EQ(ExtractFilePath(c.path), c.filePath) << label;
    EXPECT_EQ(ExtractFileName(c.path), c.fileName) << label;
    EXPECT_EQ(ExtractFileExt(c.path), c.fileExt) << label;
    EXPECT_EQ(ChangeFileExt(c.path, u".srt"), c.changed) << label;
  }
  struct Delim { std::u16string in, with, without; };
  const Delim delims[] = {
      {u"/a/b", u"/a/b/", u"/a/b"}, {u"/a/b/", u"/a/b/", u"/a/b"}, {u"C:\\a\\", u"C:\\a\\", u"C:\\a"},
      {u"", u"/", u""},             {u"/", u"/", u"/"},
  };
  for (const auto& d : delims) {
    EXPECT_EQ(IncludeTrailingPathDelimiter(d.in), d.with) << WideToUtf8(d.in);
    EXPECT_EQ(ExcludeTrailingPathDelimiter(d.in), d.without) << WideToUtf8(d.in);
  }
  EXPECT_EQ(ExpandFileName(u"/a/b/../c/./d"), u"/a/c/d");
}

TEST(Paths, ExecutableFolder) {
  // The running test binary must be named rtl_tests. ExeDir ends in PathDelim, so the file name
  // joins it directly.
  const std::u16string exe = ExeFileName();
  EXPECT_TRUE(FileExists(exe));
  EXPECT_EQ(ExtractFileName(exe), u"rtl_tests");
  const std::u16string dir = ExeDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), PathDelim);
  EXPECT_TRUE(DirectoryExists(dir));
  EXPECT_EQ(dir + u"rtl_tests", exe);
}

TEST_F(TempFolder, AnsiTextFilesUseTheCodePageAndCrLf) {
  struct Case { UINT cp; std::vector<std::u16string> lines; std::string bytes; };
  // Every line, the last included, is written in the current page followed by CR LF, and an empty
  // list writes nothing. Page 1252 cannot hold 中, so it becomes '?', and want is built through the
  // same round trip.
  const Case cases[] = {
      {936, {u"中文", u"", u"abc"}, "\xD6\xD0\xCE\xC4\r\n\r\nabc\r\n"},
      {1252, {u"café", u"中"}, "caf\xE9\r\n?\r\n"},
      {936, {}, ""},
  };
  for (const auto& c : cases) {
    CodePageScope cp(c.cp);
    const std::u16string path = dir_ + u"文本.txt";
    SaveAnsiLines(path, c.lines);
    EXPECT_EQ(ReadFileBytes(path), c.bytes) << c.cp;
    std::vector<std::u16string> back = LoadAnsiLines(path);
    std::vector<std::u16string> want = c.lines;
    for (auto& l : want) l = AnsiToWide(WideToAnsi(l));  // what the page can hold
    EXPECT_EQ(back, want) << c.cp;
  }
  CodePageScope cp(936);
  // Lone CR, lone LF and CR LF each end a line, and a final line with no terminator is still
  // returned.
  Touch(u"mixed.txt", "a\rb\nc\r\n\xD6\xD0");
  EXPECT_EQ(LoadAnsiLines(dir_ + u"mixed.txt"), (std::vector<std::u16string>{u"a", u"b", u"c", u"中"}));
  EXPECT_THROW(LoadAnsiLines(dir_ + u"没有.txt"), EFOpenError);
}

TEST_F(TempFolder, ByteOrderMarksDecideTheEncoding) {
  CodePageScope cp(936);
  struct Case { std::string name; std::string bytes; TextEncoding enc; size_t bom; std::u16string text; };
  // bom receives the mark's length. A trailing odd byte after UTF-16 units is dropped. Two bytes
  // of a UTF-8 mark are not a mark, so in page 936 they decode as one double-byte character.
  const Case cases[] = {
      {"ANSI", "\xD6\xD0\xCE\xC4", TextEncoding::Ansi, 0, u"中文"},
      {"UTF-8", "\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87", TextEncoding::Utf8, 3, u"中文"},
      {"UTF-16LE", std::string("\xFF\xFE\x2D\x4E\x87\x65", 6), TextEncoding::Utf16LE, 2, u"中文"},
      {"UTF-16BE", std::string("\xFE\xFF\x4E\x2D\x65\x87", 6), TextEncoding::Utf16BE, 2, u"中文"},
      {"UTF-16LE odd byte", std::string("\xFF\xFE" "a\x00" "b", 5), TextEncoding::Utf16LE, 2, u"a"},
      {"UTF-16LE surrogates", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), TextEncoding::Utf16LE, 2, u"\U0001F600"},
      {"mark only", "\xEF\xBB\xBF", TextEncoding::Utf8, 3, u""},
      {"half a mark is GBK text", "\xEF\xBB", TextEncoding::Ansi, 0, u"\u9518"},
      {"empty", "", TextEncoding::Ansi, 0, u""},
  };
  for (const auto& c : cases) {
    // The value 99 shows that DetectTextEncoding writes bom even when there is no mark.
    size_t bom = 99;
    EXPECT_EQ(DetectTextEncoding(c.bytes, &bom), c.enc) << c.name;
    EXPECT_EQ(bom, c.bom) << c.name;
    EXPECT_EQ(DecodeText(c.bytes), c.text) << c.name;
  }
  // UTF-16LE text with CR LF in 16-bit units splits into lines, and the trailing CR LF adds no
  // empty line.
  Touch(u"bom.txt", std::string("\xFF\xFE" "a\x00\r\x00\n\x00" "b\x00\r\x00", 12));
  EXPECT_EQ(LoadTextLines(dir_ + u"bom.txt"), (std::vector<std::u16string>{u"a", u"b"}));
}

// Only well-formed UTF-8 is taken for UTF-8: a GBK file whose bytes would
// pass for an overlong or out-of-range sequence stays GBK.
TEST(UserText, WellFormedUtf8IsToldFromOtherBytes) {
  struct Case { std::string name; std::string bytes; bool valid; };
  // Only the ASCII and well-formed cases pass. Overlong forms, encoded surrogates, values above
  // U+10FFFF, cut-short sequences, stray continuation bytes and GBK bytes are all refused.
  const Case cases[] = {
      {"ASCII", "plain 00:00:01,000", true},
      {"Chinese", "\xE4\xBD\xA0\xE5\xA5\xBD", true},
      {"emoji", "\xF0\x9F\x98\x80", true},
      {"last character", "\xF4\x8F\xBF\xBF", true},
      {"two-byte overlong", "\xC1\xBF", false},
      {"three-byte overlong below U+0800", "\xE0\x9F\xBF", false},
      {"three-byte overlong of ASCII", "\xE0\x80\xAF", false},
      {"four-byte overlong", "\xF0\x8F\xBF\xBF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"cut short", "\xE4\xBD", false},
      {"lone continuation", "a\x80", false},
      {"GBK", "\xC4\xE3\xBA\xC3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.name;
}

TEST(UserText, EachEncodingIsToldAndDecoded) {
  CodePageScope cp(936);
  struct Case { std::string name; std::string bytes; UserTextEncoding enc; std::u16string text; };
  // Without a mark, UTF-16 and UTF-32 are still recognised from the content alone. UTF-8 reports
  // Utf8 or Utf8Bom depending on the mark, and GBK falls to Ansi under page 936.
  const Case cases[] = {
      {"GBK", "\xC4\xE3\xBA\xC3", UserTextEncoding::Ansi, u"你好"},
      {"UTF-8", "\xE4\xBD\xA0\xE5\xA5\xBD", UserTextEncoding::Utf8, u"你好"},
      {"UTF-8 mark", "\xEF\xBB\xBF\xE4\xBD\xA0", UserTextEncoding::Utf8Bom, u"你"},
      {"UTF-16 LE", std::string("1\0\n\0`O", 6), UserTextEncoding::Utf16LE, u"1\n你"},
      {"UTF-16 BE", std::string("\0" "1\0\nO`", 6), UserTextEncoding::Utf16BE, u"1\n你"},
      {"UTF-32 LE mark", std::string("\xFF\xFE\0\0\x00\xF6\x01\0", 8), UserTextEncoding::Utf32LE, u"\U0001F600"},
      {"UTF-32 BE mark", std::string("\0\0\xFE\xFF\0\x01\xF6\x00", 8), UserTextEncoding::Utf32BE, u"\U0001F600"},
      {"UTF-32 LE", std::string("1\0\0\0`O\0\0", 8), UserTextEncoding::Utf32LE, u"1你"},
  };
  for (const auto& c : cases) {
    std::u16string text;
    UserTextEncoding enc{};
    ASSERT_TRUE(TryDecodeUserText(c.bytes, text, nullptr, &enc)) << c.name;
    EXPECT_EQ(enc, c.enc) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
}

}  // namespace
