// Subtitle files as users have them, read through the reader the player and
// the conversion use (file text, SRT to markup, markup to cues), and checked
// against the ffmpeg command's reading of the same file where ffmpeg reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/subtitles/ffmpeg_srt.h"
#include "app/subtitles/subtitles.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"

namespace {

// The byte forms the encoding tests write a subtitle file in; the NoMark forms leave out the
// leading byte order mark, so the reader has no mark to go by.
enum class Enc { Utf8, Utf8Bom, Utf16LE, Utf16BE, Utf16LENoMark, Utf16BENoMark, Utf32LE, Utf32BE, Gbk };

// Builds the file bytes for one encoding from UTF-8 test text by going through UTF-16 code units
// first; each wide form writes its mark, then every unit or code point in the chosen byte order.
std::string Encode(const std::string& utf8, Enc e) {
  // Every form other than UTF-8 and GBK is built from these units; characters beyond the BMP, like
  // the last one in kSrt, arrive here as surrogate pairs.
  const std::u16string w = rtl::Utf8ToWide(utf8);
  auto wide = [&](bool le, const std::string& mark) {
    std::string out = mark;
    for (char16_t c : w) {
      // Splits each unit into its low byte a and high byte b; little endian writes a then b, so
      // '1' (0x0031) becomes 31 00, and big endian gives 00 31.
      const char a = char(c & 0xFF), b = char(c >> 8);
      out += le ? std::string{a, b} : std::string{b, a};
    }
    return out;
  };
  auto wide32 = [&](bool le, const std::string& mark) {
    std::string out = mark;
    for (size_t i = 0; i < w.size(); ++i) {
      uint32_t u = w[i];
      // A high surrogate with a unit after it is joined with that unit into one code point: D83D
      // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      if (u >= 0xD800 && u < 0xDC00 && i + 1 < w.size()) u = 0x10000 + ((u - 0xD800) << 10) + (w[++i] - 0xDC00);
      // Four bytes per code point; k picks the shift, so little endian writes the lowest byte
      // first and big endian the highest.
      for (int k = 0; k < 4; ++k) out += char((u >> (8 * (le ? k : 3 - k))) & 0xFF);
    }
    return out;
  };
  switch (e) {
    case Enc::Utf8: return utf8;
    case Enc::Utf8Bom: return "\xEF\xBB\xBF" + utf8;
    case Enc::Utf16LE: return wide(true, "\xFF\xFE");
    case Enc::Utf16BE: return wide(false, "\xFE\xFF");
    case Enc::Utf16LENoMark: return wide(true, "");
    case Enc::Utf16BENoMark: return wide(false, "");
    // The UTF-32 marks hold zero bytes, so they are built with an explicit length of 4; a plain
    // literal would end at the first zero byte.
    case Enc::Utf32LE: return wide32(true, std::string("\xFF\xFE\0\0", 4));
    case Enc::Utf32BE: return wide32(false, std::string("\0\0\xFE\xFF", 4));
    // GBK bytes come from converting the wide text through code page 936, the same page the
    // fixture sets as the ANSI one.
    case Enc::Gbk: return rtl::WideToAnsi(w, 936);
  }
  return {};
}

// "\n" in a test text made the line break under test.
std::string Breaks(const std::string& text, const std::string& brk) {
  std::string out;
  // Each "\n" becomes the whole of brk, so with "\r\n" one character turns into two; every other
  // character is copied unchanged.
  for (char c : text) out += c == '\n' ? brk : std::string(1, c);
  return out;
}

// Two cues mixing Chinese, accented Latin letters, symbols and a character beyond the BMP, so each
// encoding form must carry multi-byte characters and surrogate pairs.
const std::string kSrt =
    "1\n00:00:01,000 --> 00:00:02,500\n你好.\nSecond line.\n\n"
    "2\n00:00:03,000 --> 00:00:04,000\nàéÈÉçñßäöÜœ ♪ © 😀.\n\n";
// What kSrt must read as: times in milliseconds, and the two text lines of cue 1 joined by one
// space.
const std::vector<ffsrt::Cue> kCues = {{1000, 2500, "你好. Second line."}, {3000, 4000, "àéÈÉçñßäöÜœ ♪ © 😀."}};

class SrtFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Files without a mark fall back to the ANSI code page, so it is set to 936 for each test;
    // SetACP returns the previous page, which TearDown puts back.
    oldCodePage_ = rtl::SetACP(936);
    // The process id keeps this folder apart from other test runs that share the temp directory.
    dir_ = std::filesystem::temp_directory_path() / ("tess-srtfiles-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    rtl::SetACP(oldCodePage_);
    std::filesystem::remove_all(dir_);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    // The platform file calls take wide paths, so the UTF-8 path is converted; this keeps
    // non-ASCII names, like the one in the refusal test, intact.
    rtl::WriteFileBytes(rtl::Utf8ToWide(path), bytes);
    return path;
  }
  // The cues as the player and the conversion read the file.
  static std::vector<ffsrt::Cue> ProgramCues(const std::string& path) {
    app::WideTable cues;
    // The full chain the player uses: load the file as markup (false reads it as plain,
    // unscrambled text), then split the markup into rows.
    app::filtersubtitle_translateit(app::loadlocalsrt_formatQuel(rtl::Utf8ToWide(path), false), cues);
    std::vector<ffsrt::Cue> out;
    // Converts each row's start and end time text back to milliseconds, so the cues compare
    // directly with ffmpeg's numeric ones.
    for (const auto& c : cues)
      out.push_back({app::gettimenumber(c[app::cueStart]), app::gettimenumber(c[app::cueEnd]),
                     rtl::WideToUtf8(c[app::cueEnglish])});
    return out;
  }
  UINT oldCodePage_ = 0;
  std::filesystem::path dir_;
};

TEST_F(SrtFiles, EveryEncodingLineEndAndTimeFormReadsTheSameCues) {
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<ffsrt::Cue> cues;
    // How ffmpeg is told the character set; "-" where ffmpeg does not read
    // the file the way players do (said in the case's name).
    std::string ffmpeg;
  };
  const std::vector<Case> cases = {
      {"UTF-8 without mark, CR LF", Encode(Breaks(kSrt, "\r\n"), Enc::Utf8), kCues, ""},
      {"UTF-8 without mark, LF", Encode(kSrt, Enc::Utf8), kCues, ""},
      {"UTF-8 without mark, CR", Encode(Breaks(kSrt, "\r"), Enc::Utf8), kCues, ""},
      {"UTF-8 with mark", Encode(Breaks(kSrt, "\r\n"), Enc::Utf8Bom), kCues, ""},
      {"UTF-16 LE with mark", Encode(Breaks(kSrt, "\r\n"), Enc::Utf16LE), kCues, ""},
      {"UTF-16 BE with mark", Encode(Breaks(kSrt, "\r\n"), Enc::Utf16BE), kCues, ""},
      {"UTF-16 BE with mark, LF (ffmpeg fails on its text)", Encode(kSrt, Enc::Utf16BE), kCues, "-"},
      {"UTF-16 LE without mark (ffmpeg refuses it)", Encode(Breaks(kSrt, "\r\n"), Enc::Utf16LENoMark), kCues, "-"},
      {"UTF-16 BE without mark (ffmpeg refuses it)", Encode(kSrt, Enc::Utf16BENoMark), kCues, "-"},
      {"UTF-32 LE with mark (ffmpeg refuses it)", Encode(Breaks(kSrt, "\r\n"), Enc::Utf32LE), kCues, "-"},
      {"UTF-32 BE with mark (ffmpeg refuses it)", Encode(kSrt, Enc::Utf32BE), kCues, "-"},
      {"GBK in the ANSI code page",
       Encode("1\r\n00:00:01,000 --> 00:00:02,000\r\n中文字幕，你好.\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\n第二行.\r\n",
              Enc::Gbk),
       {{1000, 2000, "中文字幕，你好."}, {3000, 4000, "第二行."}}, "CP936"},
      {"UTF-8 Chinese that is also valid GBK bytes",
       Encode("1\n00:00:01,000 --> 00:00:02,000\n浣犲ソ 你好.\n", Enc::Utf8), {{1000, 2000, "浣犲ソ 你好."}}, ""},
      {"point before the milliseconds",
       "1\n00:00:01.000 --> 00:00:02.500\nDot one.\n\n2\n00:00:03.250 --> 00:00:04.000\nDot two.\n",
       {{1000, 2500, "Dot one."}, {3250, 4000, "Dot two."}}, ""},
      {"no milliseconds (ffmpeg takes the line for text)",
       "1\n00:00:01 --> 00:00:02\nNo milliseconds.\n\n2\n00:00:03 --> 00:00:04,500\nMixed.\n",
       {{1000, 2000, "No milliseconds."}, {3000, 4500, "Mixed."}}, "-"},
      {"one and two digits of milliseconds (ffmpeg counts 0:0:1,5 as 1005 ms)",
       "1\n0:0:1,5 --> 0:0:2,25\nShort.\n\n2\n0:0:3,05 --> 0:0:4,125\nLonger.\n",
       {{1500, 2250, "Short."}, {3050, 4125, "Longer."}}, "-"},
      {"an arrow in the text",
       "1\n00:00:01,000 --> 00:00:02,000\nA --> B.\n\n2\n00:00:03,000 --> 00:00:04,000\nx-->y and -->.\n",
       {{1000, 2000, "A --> B."}, {3000, 4000, "x-->y and -->."}}, ""},
      {"position after the end time",
       "1\n00:00:01,000 --> 00:00:02,000 X1:10 X2:20 Y1:5 Y2:9\nPlaced.\n",
       {{1000, 2000, "Placed."}}, ""},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE adds the case name to every failure reported inside this loop body.
    SCOPED_TRACE(c.name);
    // Each case overwrites case.srt, so each reading sees only that case's bytes.
    const std::string path = Write("case.srt", c.bytes);
    const std::vector<ffsrt::Cue> ours = ProgramCues(path);
    EXPECT_EQ(ours, c.cues);
    // "-" skips the ffmpeg comparison, leaving only the program's own reading checked.
    if (c.ffmpeg == "-") continue;
    const auto theirs = ffsrt::Read(path, c.ffmpeg);
    // ASSERT ends the whole test at the first case ffmpeg cannot read, before the empty optional
    // is dereferenced.
    ASSERT_TRUE(theirs.has_value()) << "ffmpeg could not read it";
    EXPECT_EQ(ours, *theirs);
  }
}

// Bytes that are no text in any encoding the reader knows are refused with a
// message naming the file, never read as an empty subtitle.
TEST_F(SrtFiles, UnreadableBytesAreRefusedWithAMessage) {
  struct Case {
    std::string name;
    std::string bytes;
  };
  const Case cases[] = {
      {"zero bytes out of any pattern", std::string("1\n00:00:01,000 --> 00:00:02,000\nA\0\0\0B.\n", 41)},
      {"UTF-32 beyond the last character", std::string("\xFF\xFE\0\0\x00\x00\x11\x00", 8)},
      {"UTF-32 of an odd length", std::string("\xFF\xFE\0\0a\0\0", 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file name holds Chinese and a non-ASCII Latin letter, so the message check also covers a
    // path that is not ASCII.
    const std::string path = Write("坏 ß.srt", c.bytes);
    try {
      // Only loading is called, so the refusal has to come as app::ETextFileRefused before any
      // parsing starts.
      app::loadlocalsrt_formatQuel(rtl::Utf8ToWide(path), false);
      ADD_FAILURE() << "read without a word";
    } catch (const app::ETextFileRefused& e) {
      // The message must contain both the fixed Chinese wording and the full path.
      EXPECT_NE(std::string(e.what()).find("无法识别文件的文字编码"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
}

// What the program writes as SRT is UTF-8 with a mark; ffmpeg reads every
// character back, cue for cue.
TEST_F(SrtFiles, WrittenFilesAreUtf8WithAMarkThatFfmpegReads) {
  const std::u16string text = u"1\r\n00:00:01,000 --> 00:00:02,000\r\nàéÈÉçñßäöÜœ ♪ © 😀 你好.\r\n\r\n";
  const std::string path = (dir_ / "out.srt").string();
  app::WriteSrtFile(rtl::Utf8ToWide(path), text);
  const std::string bytes = rtl::ReadFileBytes(rtl::Utf8ToWide(path));
  // The file must be exactly the UTF-8 byte order mark followed by the text's UTF-8, with nothing
  // added or changed.
  EXPECT_EQ(bytes, "\xEF\xBB\xBF" + rtl::WideToUtf8(text));
  // No character set is passed here, so ffmpeg has only the file's own bytes to go by.
  const auto theirs = ffsrt::Read(path);
  ASSERT_TRUE(theirs);
  EXPECT_EQ(*theirs, (std::vector<ffsrt::Cue>{{1000, 2000, "àéÈÉçñßäöÜœ ♪ © 😀 你好."}}));
  // Reading the written file through the program's chain gives the same cues as ffmpeg.
  EXPECT_EQ(ProgramCues(path), *theirs);
}

}  // namespace
