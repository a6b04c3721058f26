// Text files of the wide lists on real temporary files: loading by byte order
// mark, truncated and odd-length inputs, saving as UTF-16 with a mark, and
// the errors of the wide file stream.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/rtl/files.h"
#include "unicode/UcClasses.h"
#include "unicode/UcSysUtils.h"
#include "unicode/iconv_ref.h"

namespace {

using Lines = std::vector<WideString>;

// Copies the list's lines in index order into a vector, so EXPECT_EQ can compare a whole list
// against an expected Lines value and print both on failure.
Lines LinesOf(const TWideStrings& s) {
  Lines out;
  for (int i = 0; i < s.Count(); ++i) out.push_back(s.Get(i));
  return out;
}

std::string Le(const std::u16string& s) { return uctest::Utf16Bytes(s); }
// Makes big-endian UTF-16 by swapping each byte pair of the little-endian form. For example, "a"
// is "a\0" in little-endian and becomes "\0a". A surrogate pair is swapped one code unit at a
// time, and the i + 1 bound leaves an odd last byte in place.
std::string Be(const std::u16string& s) {
  std::string b = Le(s);
  for (size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
  return b;
}

// Sets the process code page to 936 for each test and gives it a fresh directory under the
// temporary path. TearDown removes the directory and then restores the previous code page, so no
// test sees another's files or code page.
class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    oldAcp_ = rtl::SetACP(936);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterized suite and test names contain '/' (as in "Cases/LoadByMark"), which would
    // otherwise split the name into nested directories.
    std::replace(name.begin(), name.end(), '/', '_');
    // The process id keeps two concurrent runs of the same test out of one directory.
    dir_ = std::filesystem::temp_directory_path() / ("ucfiles_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    rtl::SetACP(oldAcp_);
  }
  // The name is appended after a '/' unchanged, so it may hold segments such as "sub/..", which
  // the error tests rely on.
  WideString Path(const WideString& name) const { return rtl::FromNativePath(dir_.string()) + u"/" + name; }
  WideString Write(const WideString& name, const std::string& bytes) const {
    WideString p = Path(name);
    rtl::WriteFileBytes(p, bytes);
    return p;
  }

  // The code page in force before SetUp, put back by TearDown.
  UINT oldAcp_ = 0;
  std::filesystem::path dir_;
};

// ---------------------------------------------------------------- loading

struct LoadCase {
  const char* name;
  std::string bytes;
  TUcStreamCharSet charSet;
  Lines lines;
};

class LoadByMark : public TempDir, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadByMark, DetectsTheCharacterSetAndReadsTheLines) {
  const LoadCase& c = GetParam();
  // A Chinese file name makes every load pass a name that needs code page 936 through the wide
  // file functions.
  WideString file = Write(u"\u5B57\u5E55.txt", c.bytes);
  TUcStringList list;
  // No expected line contains "previous", so each case also checks that loading replaces the
  // list's lines instead of appending to them.
  list.Add(u"previous");
  list.LoadFromFile(file);
  EXPECT_EQ(list.LastFileCharSet(), c.charSet);
  EXPECT_EQ(LinesOf(list), c.lines);
}

// The emoji lies outside the BMP, so it is a surrogate pair, and the big-endian case checks that
// swapping is done per code unit. The trailing CRLF yields no empty last line.
const std::u16string kText = u"\u4E2D\u6587\u5B57\u5E55\r\nline two \U0001F600\r\n";

// AnsiFromItsFirstByte shows that two bytes of the UTF-8 mark are read as ANSI text from byte
// zero. After a two-byte UTF-16 mark, a single remaining byte is less than one code unit and gives
// no line, and an odd last byte is dropped. The truncated UTF-8 case expects whatever the same
// converter makes of the bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadByMark,
    ::testing::Values(
        LoadCase{"Utf16LittleEndian", "\xFF\xFE" + Le(kText), csUnicode,
                 {u"\u4E2D\u6587\u5B57\u5E55", u"line two \U0001F600"}},
        LoadCase{"Utf16BigEndian", "\xFE\xFF" + Be(kText), csUnicodeSwapped,
                 {u"\u4E2D\u6587\u5B57\u5E55", u"line two \U0001F600"}},
        LoadCase{"Utf8WithoutTheMarkInTheFirstLine", "\xEF\xBB\xBF" + rtl::WideToUtf8(kText), csUtf8,
                 {u"\u4E2D\u6587\u5B57\u5E55", u"line two \U0001F600"}},
        LoadCase{"AnsiGbk", "\xD6\xD0\xCE\xC4\r\nabc", csAnsi, {u"\u4E2D\u6587", u"abc"}},
        LoadCase{"AnsiFromItsFirstByte", "\xEF\xBBx", csAnsi, {rtl::AnsiToWide("\xEF\xBBx")}},
        LoadCase{"OneByteIsAnsi", "A", csAnsi, {u"A"}},
        LoadCase{"EmptyFile", "", csAnsi, {}},
        LoadCase{"OnlyTheMark", "\xFF\xFE", csUnicode, {}},
        LoadCase{"MarkAndOneByteReadsNothing", "\xFF\xFE" "A", csUnicode, {}},
        LoadCase{"OddLastByteIsNotRead", "\xFF\xFE" + Le(u"ab") + "\x2D", csUnicode, {u"ab"}},
        LoadCase{"OddLastByteBigEndian", "\xFE\xFF" + Be(u"ab") + "\x4E", csUnicodeSwapped, {u"ab"}},
        LoadCase{"TruncatedUtf8", "\xEF\xBB\xBF" "ab\xE4\xB8", csUtf8, {rtl::Utf8ToWide("ab\xE4\xB8")}}),
    [](const auto& info) { return info.param.name; });

// "ab" is followed by the first two of the three bytes of a UTF-8 character, so the end of the
// file cuts that character.
TEST_F(TempDir, TruncatedUtf8LosesNoWholeCharacter) {
  WideString file = Write(u"t.txt", "\xEF\xBB\xBF" "ab\xE4\xB8");
  TUcStringList list;
  list.LoadFromFile(file);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0].substr(0, 2), u"ab");
  EXPECT_GT(list[0].size(), 2u);  // the cut character leaves a replacement, not nothing
}

// Without mark detection the stream is read as little-endian UTF-16, so FF FE becomes U+FEFF at
// the start of the first line. The stream is then left at its end.
TEST_F(TempDir, StreamsWithoutMarkDetectionReadLittleEndian) {
  TMemoryStream stream;
  std::string bytes = "\xFF\xFE" + Le(u"x\r\ny");
  stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  stream.SetPosition(0);
  TUcStringList list;
  list.LoadFromStreamWithBOM(&stream, false);
  EXPECT_EQ(LinesOf(list), (Lines{u"\uFEFFx", u"y"}));
  EXPECT_EQ(stream.Position(), stream.Size());
}

// ---------------------------------------------------------------- the mark detector

struct DetectCase {
  const char* name;
  std::string bytes;
  // Where the stream is placed before detection; after is where it must be afterwards.
  int64_t start;
  TUcStreamCharSet charSet;
  int64_t after;
};
class DetectMark : public ::testing::TestWithParam<DetectCase> {};

// Detection reads from the current position, not from zero. On a mark it stays just past the mark;
// otherwise it returns to where it started. In MarkFurtherIn it starts at 2 and the three-byte
// mark ends at 5.
TEST_P(DetectMark, LeavesTheStreamAfterTheMarkOrWhereItWas) {
  const DetectCase& c = GetParam();
  TStringStream stream(c.bytes);
  stream.SetPosition(c.start);
  EXPECT_EQ(AutoDetectCharacterSet(&stream), c.charSet);
  EXPECT_EQ(stream.Position(), c.after);
}

// A partial UTF-8 mark, a lone FF and an empty stream all give csAnsi and leave the position
// unmoved.
INSTANTIATE_TEST_SUITE_P(Cases, DetectMark,
                         ::testing::Values(DetectCase{"LittleEndian", "\xFF\xFEzz", 0, csUnicode, 2},
                                           DetectCase{"BigEndian", "\xFE\xFF", 0, csUnicodeSwapped, 2},
                                           DetectCase{"Utf8", "\xEF\xBB\xBF", 0, csUtf8, 3},
                                           DetectCase{"MarkFurtherIn", "ab\xEF\xBB\xBFx", 2, csUtf8, 5},
                                           DetectCase{"TwoBytesOfUtf8Mark", "\xEF\xBB", 0, csAnsi, 0},
                                           DetectCase{"Plain", "abcdef", 1, csAnsi, 1},
                                           DetectCase{"OneByte", "\xFF", 0, csAnsi, 0},
                                           DetectCase{"Nothing", "", 0, csAnsi, 0}),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- saving

TEST_F(TempDir, BigEndianFileIsSavedAsLittleEndianWithMark) {
  // The file is loaded as big-endian but saved as little-endian with an FF FE mark. Every line is
  // saved with a CRLF after it, so "b" gains one that the input lacked.
  WideString file = Write(u"be.txt", "\xFE\xFF" + Be(u"\u4E2D\r\nb"));
  TUcStringList list;
  list.LoadFromFile(file);
  EXPECT_EQ(list.LastFileCharSet(), csUnicodeSwapped);
  list.SaveToFile(file);
  EXPECT_EQ(rtl::ReadFileBytes(file), "\xFF\xFE" + Le(u"\u4E2D\r\nb\r\n"));
}

// The lines cover an empty line, a tab, a Latin accent and a surrogate pair, under a Chinese file
// name.
TEST_F(TempDir, EveryCharacterSetSurvivesARoundTrip) {
  const Lines lines = {u"\u4E2D\u6587", u"", u"caf\u00E9 \U0001F600", u"tab\there"};
  TUcStringList list;
  for (const auto& l : lines) list.Add(l);
  WideString file = Path(u"\u5706\u6ED1.txt");
  list.SaveToFile(file);
  std::string bytes = rtl::ReadFileBytes(file);
  // ASSERT stops here if the mark is missing, so the substr(2) below always skips a real mark.
  ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  // The C library reads what we wrote.
  EXPECT_EQ(uctest::FromUtf16Bytes(bytes.substr(2)), list.Text());
  TUcStringList back;
  back.LoadFromFile(file);
  EXPECT_EQ(LinesOf(back), lines);
  // An UTF-8 file written by the C library loads the same.
  WideString utf8File = Write(u"u8.txt", "\xEF\xBB\xBF" + uctest::IconvConvert(uctest::Utf16Bytes(list.Text()),
                                                                              "UTF-8", "UTF-16LE"));
  // Reloading into the same list must give the lines once; a second set of lines would show the
  // load appending.
  back.LoadFromFile(utf8File);
  EXPECT_EQ(LinesOf(back), lines);
}

// SaveToStreamWithBOM(false) writes only the UTF-16 text, while SaveToStream writes the FF FE mark
// first.
TEST_F(TempDir, SavingWithoutMarkWritesOnlyTheText) {
  TUcStringList list;
  list.Add(u"a");
  TMemoryStream stream;
  list.SaveToStreamWithBOM(&stream, false);
  EXPECT_EQ(stream.Bytes(), Le(u"a\r\n"));
  TMemoryStream marked;
  list.SaveToStream(&marked);
  EXPECT_EQ(marked.Bytes(), "\xFF\xFE" + Le(u"a\r\n"));
}

// ---------------------------------------------------------------- stream errors

TEST_F(TempDir, MissingFileNamesItsFullPathAndTheSystemText) {
  // "sub" does not exist, yet the message names the path with "sub/.." removed, as the full path
  // of the file.
  WideString file = Path(u"sub/../\u7F3A.txt");
  TUcStringList list;
  try {
    list.LoadFromFile(file);
    FAIL() << "no error";
  } catch (const EWideFOpenError& e) {
    EXPECT_EQ(e.WideMessage(), u"Cannot open file \"" + Path(u"\u7F3A.txt") +
                                   u"\". The system cannot find the file specified.");
  }
}

// A missing folder gives the create error, with the system's "path" text rather than its "file"
// text.
TEST_F(TempDir, CreatingInAMissingFolderRaisesCreateError) {
  TUcStringList list;
  list.Add(u"x");
  try {
    list.SaveToFile(Path(u"no/such/file.txt"));
    FAIL() << "no error";
  } catch (const EWideFCreateError& e) {
    EXPECT_EQ(e.WideMessage(), u"Cannot create file \"" + Path(u"no/such/file.txt") +
                                   u"\". The system cannot find the path specified.");
  }
}

// While a writer holds the file open from fmCreate, loading it raises the open error. After that
// scope closes the file, a reader opened with fmShareDenyWrite still lets LoadFromFile read it but
// refuses a second stream that asks to write.
TEST_F(TempDir, AFileBeingWrittenCannotBeLoaded) {
  WideString file = Path(u"busy.txt");
  {
    TUcFileStream writer(file, fmCreate);
    TUcStringList list;
    EXPECT_THROW(list.LoadFromFile(file), EWideFOpenError);
  }
  // Closed again: loading works, and two readers may share it.
  TUcFileStream reader(file, fmOpenRead | fmShareDenyWrite);
  TUcStringList list;
  EXPECT_NO_THROW(list.LoadFromFile(file));
  EXPECT_THROW(TUcFileStream(file, fmOpenWrite | fmShareDenyNone), EWideFOpenError);
}

TEST_F(TempDir, FileStreamReadsAndWritesThroughItsHandle) {
  WideString file = Path(u"\u6D41.bin");
  {
    TUcFileStream out(file, fmCreate);
    out.WriteBuffer("hello", 5);
    // Size counts what was written before the stream is closed.
    EXPECT_EQ(out.Size(), 5);
  }
  TUcFileStream in(file, fmOpenRead);
  char buf[5];
  in.ReadBuffer(buf, 5);
  EXPECT_EQ(std::string(buf, 5), "hello");
  // At end of file Read returns 0 bytes, where ReadBuffer reads exactly the count it is given.
  EXPECT_EQ(in.Read(buf, 5), 0);
}

// ---------------------------------------------------------------- the base list's streams

// The wide list without byte order marks: its streams are plain UTF-16.
class TPlainWideList : public TWideStrings {
  TESS_CLASS(TPlainWideList, TWideStrings)
 public:
  // at() throws std::out_of_range for an index outside the lines.
  WideString Get(int index) const override { return lines_.at(size_t(index)); }
  int GetCount() const override { return int(lines_.size()); }
  void Clear() override { lines_.clear(); }
  void Delete(int index) override { lines_.erase(lines_.begin() + index); }
  void Insert(int index, const WideString& s) override { lines_.insert(lines_.begin() + index, s); }

 private:
  std::vector<WideString> lines_;
};

// The base list saves little-endian UTF-16 with no mark. It splits loaded text on a lone LF as
// well as on CRLF and ignores an odd trailing byte.
TEST_F(TempDir, BaseListFilesAreUtf16WithoutMark) {
  TPlainWideList list;
  list.SetTextStr(u"\u4E2D\r\nb");
  WideString file = Path(u"plain.txt");
  list.SaveToFile(file);
  EXPECT_EQ(rtl::ReadFileBytes(file), Le(u"\u4E2D\r\nb\r\n"));
  rtl::WriteFileBytes(file, Le(u"x\ny") + "!");  // an odd byte at the end is not read
  list.LoadFromFile(file);
  EXPECT_EQ(LinesOf(list), (Lines{u"x", u"y"}));
}

}  // namespace

namespace {

// The lists' files through the ANSI platform: the name goes through the
// process code page, so a Chinese name survives in GBK and not in Latin.
TEST_F(TempDir, FilesThroughTheAnsiPlatform) {
  // For its scope, file names go through the ANSI platform and so through the process code page,
  // which SetUp set to 936.
  TUcPlatformOverride ansiPlatform(false);
  WideString file = Path(u"\u5B57\u5E55.txt");
  TUcStringList list;
  list.Add(u"\u4E2D\u6587");
  list.SaveToFile(file);  // code page 936
  EXPECT_TRUE(rtl::FileExists(file));
  TUcStringList back;
  back.LoadFromFile(file);
  EXPECT_EQ(back.Text(), u"\u4E2D\u6587\r\n");

  rtl::SetACP(1252);
  try {
    back.LoadFromFile(file);
    FAIL() << "no error";
  } catch (const EWideFOpenError& e) {
    // The full path is the one the system was asked for.
    EXPECT_EQ(e.WideMessage(), u"Cannot open file \"" + Path(u"??.txt") +
                                   u"\". The system cannot find the file specified.");
  }
}

}  // namespace
