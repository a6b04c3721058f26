/*
 * Tests the subtitle code beneath file loading: the SRT parser that turns lines into six-cell cue
 * rows, the pass that joins unfinished sentences, the markup writer and reader built on [quelN]
 * records, time text in both directions, related file names, and loading text files that are in
 * several encodings or scrambled. The writer parses, merges twice and writes one record per merged
 * row; the reader splits records back into five-cell rows, and one test runs a text through both.
 * The file tests each make a fresh temp folder with a Chinese subfolder and set the ANSI code page
 * to 936 where bytes without a mark must read as GBK.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/subtitles/scramble.h"
#include "app/subtitles/subtitles.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"

namespace {

using app::WideTable;

struct Cue {
  // Expected cells of one parsed row: start and end time text, the text with its lines kept
  // (joined by an empty CR LF line), and the flat text with the lines joined by single spaces.
  std::u16string start, end, lines, flat;
};

// Replaces "\n" in a test text by the given line break.
std::u16string WithBreaks(std::u16string text, std::u16string_view brk) {
  std::u16string out;
  for (char16_t c : text) {
    if (c == u'\n') out += brk;
    else out.push_back(c);
  }
  return out;
}

WideTable Parse(std::u16string_view srt) {
  WideTable t;
  // The parser takes lines, so the text is split first; the cases expect the same cues for CR LF,
  // LF and CR, so SplitLines has to treat all three as line ends.
  app::parseAsrttoapr(rtl::SplitLines(srt), t);
  return t;
}

void ExpectCues(const WideTable& t, const std::vector<Cue>& want, const std::string& label) {
  // ASSERT on the row count stops the check before rows past the table's end are indexed.
  ASSERT_EQ(t.size(), want.size()) << label;
  for (size_t i = 0; i < want.size(); ++i) {
    // Every parsed row has six cells, and the last two must stay empty.
    ASSERT_EQ(t[i].size(), 6u) << label << " row " << i;
    EXPECT_EQ(t[i][0], want[i].start) << label << " row " << i;
    EXPECT_EQ(t[i][1], want[i].end) << label << " row " << i;
    EXPECT_EQ(t[i][2], want[i].lines) << label << " row " << i;
    EXPECT_EQ(t[i][3], want[i].flat) << label << " row " << i;
    EXPECT_EQ(t[i][4], u"") << label << " row " << i;
    EXPECT_EQ(t[i][5], u"") << label << " row " << i;
  }
}

// ------------------------------------------------------------------ SRT parser

TEST(SrtParser, CuesFromEveryKindOfSrtText) {
  struct Case {
    std::string name;
    std::u16string srt;  // "\n" stands for the line break under test
    std::vector<Cue> cues;
  };
  const std::vector<Case> cases = {
      {"multi-line cue",
       u"1\n00:00:01,000 --> 00:00:02,500\nHello\n  there  \n\n2\n00:00:03,000 --> 00:00:04,000\nBye.\n",
       {{u"00:00:01,000", u"00:00:02,500", u"Hello\r\n\r\nthere", u"Hello there"},
        {u"00:00:03,000", u"00:00:04,000", u"Bye.", u"Bye."}}},
      {"cue numbers and leading lines ignored",
       u"WEBVTT-ish header\n17\n00:00:01,000-->00:00:02,000\nOne\n\n\n18\n00:00:05,000   -->   00:00:06,000\nTwo\n",
       {{u"00:00:01,000", u"00:00:02,000", u"One", u"One"}, {u"00:00:05,000", u"00:00:06,000", u"Two", u"Two"}}},
      {"blank-with-spaces separator ends the cue",
       u"1\n00:00:01,000 --> 00:00:02,000\nFirst\n   \n2\n00:00:03,000 --> 00:00:04,000\nSecond\n\t \n3\n"
       u"00:00:05,000 --> 00:00:06,000\nThird",
       {{u"00:00:01,000", u"00:00:02,000", u"First", u"First"},
        {u"00:00:03,000", u"00:00:04,000", u"Second", u"Second"},
        {u"00:00:05,000", u"00:00:06,000", u"Third", u"Third"}}},
      {"cue without text",
       u"1\n00:00:01,000 --> 00:00:02,000\n\n2\n00:00:03,000 --> 00:00:04,000\nText\n",
       {{u"00:00:01,000", u"00:00:02,000", u"", u""}, {u"00:00:03,000", u"00:00:04,000", u"Text", u"Text"}}},
      {"chinese text", u"1\n00:00:01,000 --> 00:00:02,000\n你好\n世界\n",
       {{u"00:00:01,000", u"00:00:02,000", u"你好\r\n\r\n世界", u"你好 世界"}}},
      {"no time line at all", u"just\nsome\ntext\n", {}},
      {"empty", u"", {}},
  };
  // Each case runs under each break, so one table covers CR LF, LF and CR.
  const std::pair<std::string, std::u16string> breaks[] = {{"CR LF", u"\r\n"}, {"LF", u"\n"}, {"CR", u"\r"}};
  for (const auto& c : cases) {
    for (const auto& [bname, brk] : breaks) {
      ExpectCues(Parse(WithBreaks(c.srt, brk)), c.cues, c.name + " / " + bname);
    }
  }
}

TEST(SrtParser, EmptiesTheTableFirst) {
  // A stale two-cell row is put in first, so the test shows the parser clears the table rather
  // than appending to it.
  WideTable t = {{u"old", u"row"}};
  app::parseAsrttoapr({u"1", u"00:00:01,000 --> 00:00:02,000", u"x"}, t);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0][3], u"x");
  // An empty list of lines leaves the table empty.
  app::parseAsrttoapr({}, t);
  EXPECT_TRUE(t.empty());
}

// ------------------------------------------------------------------ merging

// A 6-cell table of cues numbered from 1 whose texts are given; cue k runs
// from k seconds to k seconds + 500 ms.
WideTable CueRows(const std::vector<std::u16string>& texts) {
  WideTable t;
  for (size_t i = 0; i < texts.size(); ++i) {
    // For i = 0 this gives "00:00:01,000" as the start and "00:00:01,500" as the end.
    std::u16string s = app::gettimefromnumber(int64_t(i + 1) * 1000);
    std::u16string e = app::gettimefromnumber(int64_t(i + 1) * 1000 + 500);
    t.push_back({s, e, texts[i], texts[i], u"", u""});
  }
  return t;
}

// In these cases one pass joins a cue with at most the cue after it and moves past both, so a, b,
// c, d, e. gives "a b", "c d", "e." after one pass and "a b c d", "e." after two.
TEST(MergeSubtitle, JoinsUnfinishedSentences) {
  struct Case {
    std::string name;
    std::vector<std::u16string> texts;
    int passes;
    // expected: start second, end second (+500 ms), text
    std::vector<std::tuple<int, int, std::u16string>> want;
  };
  const std::vector<Case> cases = {
      {"comma then full stop", {u"Hello,", u"world."}, 1, {{1, 2, u"Hello, world."}}},
      {"one cue stays", {u"alone"}, 2, {{1, 1, u"alone"}}},
      {"three cues, one pass", {u"a,", u"b,", u"c."}, 1, {{1, 2, u"a, b,"}, {3, 3, u"c."}}},
      {"three cues, two passes", {u"a,", u"b,", u"c."}, 2, {{1, 3, u"a, b, c."}}},
      {"five cues, two passes", {u"a", u"b", u"c", u"d", u"e."}, 2, {{1, 4, u"a b c d"}, {5, 5, u"e."}}},
      {"sentence ends are kept apart", {u"Why?", u"Go!", u"Done.", u"x"}, 2,
       {{1, 1, u"Why?"}, {2, 2, u"Go!"}, {3, 3, u"Done."}, {4, 4, u"x"}}},
      {"a cue ending in a tag is never merged", {u"<i>Hi</i>", u"there", u"<b>x</b>"}, 2,
       {{1, 1, u"<i>Hi</i>"}, {2, 3, u"there <b>x</b>"}}},
      {"an empty cue is not merged", {u"", u"next."}, 2, {{1, 1, u""}, {2, 2, u"next."}}},
      {"trailing blanks do not hide the end", {u"Stop.  ", u"go"}, 2, {{1, 1, u"Stop.  "}, {2, 2, u"go"}}},
      {"no cues", {}, 2, {}},
  };
  for (const auto& c : cases) {
    WideTable t = CueRows(c.texts);
    for (int p = 0; p < c.passes; ++p) app::mergesubtitle(t);
    ASSERT_EQ(t.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < t.size(); ++i) {
      const auto& [s, e, text] = c.want[i];
      // The expected times are rebuilt with the same helper, so the check follows its format and
      // compares seconds only.
      EXPECT_EQ(t[i][0], app::gettimefromnumber(int64_t(s) * 1000)) << c.name << " row " << i;
      EXPECT_EQ(t[i][1], app::gettimefromnumber(int64_t(e) * 1000 + 500)) << c.name << " row " << i;
      EXPECT_EQ(t[i][2], text) << c.name << " row " << i;
      // The kept-lines cell and the flat cell must both hold the joined text.
      EXPECT_EQ(t[i][3], text) << c.name << " row " << i;
    }
  }
}

// ------------------------------------------------------------------ markup

TEST(MarkupWriter, SrtBecomesOneRecordPerMergedCue) {
  // Cues 1 and 2 are one sentence across a comma, cue 3 is wrapped in a tag, and cue 4 uses LF
  // breaks inside a text that otherwise uses CR LF.
  const std::u16string srt =
      u"1\r\n00:00:01,000 --> 00:00:02,000\r\nThis is\r\na long line,\r\n\r\n"
      u"2\r\n00:00:02,000 --> 00:00:03,000\r\nstill going.\r\n\r\n"
      u"3\r\n00:00:04,000 --> 00:00:05,000\r\n<i>Music</i>\r\n\r\n"
      u"4\n00:00:06,000 --> 00:00:07,000\n你好。\n";
  WideTable work;
  const std::u16string markup = app::formatQuel_fromsrttext(srt, work);
  // Each record is four tagged cells: start, end, flat text, and an empty fourth cell; the first
  // record spans cues 1 and 2, from 1 s to 3 s.
  EXPECT_EQ(markup,
            u"[quel1]00:00:01,000[/quel1][quel2]00:00:03,000[/quel2][quel3]This is a long line, still going.[/quel3]"
            u"[quel4][/quel4]"
            u"[quel1]00:00:04,000[/quel1][quel2]00:00:05,000[/quel2][quel3]<i>Music</i>[/quel3][quel4][/quel4]"
            u"[quel1]00:00:06,000[/quel1][quel2]00:00:07,000[/quel2][quel3]你好。[/quel3][quel4][/quel4]");
  // The working table is left holding the merged rows, three here.
  EXPECT_EQ(work.size(), 3u);
  // Without a table the writer must give the same markup, and an empty text gives empty markup.
  EXPECT_EQ(app::formatQuel_fromsrttext(srt), markup);
  EXPECT_EQ(app::formatQuel_fromsrttext(u""), u"");
}

// The markup writer has two ways to the same markup: through the working
// cue table (parse, two merging passes) and straight from the text.
TEST(MarkupWriter, WithAndWithoutTheWorkingTableAlike) {
  // Each case aims at a spot where writing straight from the text could part from parsing and
  // merging: stray lines, blank lines, empty cues, tags, and mixed or reversed breaks.
  const std::vector<std::pair<std::string, std::u16string>> cases = {
      {"runs of unfinished cues", u"1\n00:00:01,000 --> 00:00:02,000\na\n\n2\n00:00:02,000 --> 00:00:03,000\nb\n\n"
                                  u"3\n00:00:03,000 --> 00:00:04,000\nc\n\n4\n00:00:04,000 --> 00:00:05,000\nd\n\n"
                                  u"5\n00:00:05,000 --> 00:00:06,000\ne\n\n6\n00:00:06,000 --> 00:00:07,000\nf.\n"},
      {"empty cues among unfinished ones",
       u"1\n00:00:01,000 --> 00:00:02,000\nx,\n\n2\n00:00:02,000 --> 00:00:03,000\n\n3\n00:00:03,000 --> 00:00:04,000\n"
       u"\n4\n00:00:04,000 --> 00:00:05,000\ny\n\n5\n00:00:05,000 --> 00:00:06,000\n\n"},
      {"tag and sentence ends", u"1\n00:00:01,000 --> 00:00:02,000\n<i>a</i>\n\n2\n00:00:02,000 --> 00:00:03,000\nb?\n\n"
                                u"3\n00:00:03,000 --> 00:00:04,000\nc!\n\n4\n00:00:04,000 --> 00:00:05,000\nd\n"},
      {"blank lines and spaces", u"junk\r\n  \r\n1\r\n 00:00:01,000  -->  00:00:02,000 \r\n  one  \r\n\ttwo\r\n \r\n"
                                 u"2\r00:00:02,000-->00:00:03,000\rthree\r\r3\n00:00:03,000 --> 00:00:04,000 --> x\nfour.\n"},
      {"text after a cue number is skipped", u"1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\nstray line\n"
                                             u"00:00:02,000 --> 00:00:03,000\nB\n"},
      {"lines after a blank line inside merged cues",
       u"1\n00:00:01,000 --> 00:00:02,000\na\n\nstray\n \n2\n00:00:02,000 --> 00:00:03,000\n\nlost\n"
       u"3\n00:00:03,000 --> 00:00:04,000\n b \nc\n\t\nd\n4\n00:00:04,000 --> 00:00:05,000\ne"},
      {"mixed and reversed line breaks", u"00:00:01,000 --> 00:00:02,000\n\rx\n\r00:00:02,000 --> 00:00:03,000\r"
                                         u"y,\r\n\r\n00:00:03,000 --> 00:00:04,000\r\nz\n\r\n00:00:04,000 --> x\r"},
      {"a time line only", u"00:00:01,000 --> 00:00:02,000"},
      {"no cues", u"hello\nworld"},
      {"empty", u""},
  };
  for (const auto& [name, srt] : cases) {
    WideTable work;
    EXPECT_EQ(app::formatQuel_fromsrttext(srt), app::formatQuel_fromsrttext(srt, work)) << name;
  }
  // A long run: every cue but each fifth is unfinished.
  std::u16string srt;
  // Cue k runs from k s to k s + 900 ms; each fifth cue ends with a full stop, some others are
  // single lines followed by an extra blank line, and the rest end with a comma and a second line
  // "more".
  for (int k = 0; k < 2000; ++k) {
    srt += app::gettimefromnumber(k * 1000) + u" --> " + app::gettimefromnumber(k * 1000 + 900) + u"\r\nline " +
           rtl::IntToStrW(k) + (k % 5 == 4 ? u".\r\n\r\n" : k % 7 == 3 ? u"\r\n\r\n\r\n" : u",\r\nmore\r\n\r\n");
  }
  WideTable work;
  // With 2000 cues, the runs of unfinished cues are longer than two passes can join into one, so
  // the two paths are compared over many partial joins.
  EXPECT_EQ(app::formatQuel_fromsrttext(srt), app::formatQuel_fromsrttext(srt, work));
}

// Each [quel1]..[quel4] record becomes a five-cell row: times, the quel3 text before the first
// "<<<quel>>>", quel4, and whatever follows that separator.
TEST(MarkupReader, RecordsToFiveCellRows) {
  using Row = std::vector<std::u16string>;
  struct Case {
    std::string name;
    std::u16string markup;
    std::vector<Row> rows;
  };
  const std::vector<Case> cases = {
      {"plain record",
       u"[quel1]00:00:01,000[/quel1][quel2]00:00:02,000[/quel2][quel3]Hello[/quel3][quel4]你好[/quel4]",
       {{u"00:00:01,000", u"00:00:02,000", u"Hello", u"你好", u""}}},
      {"maker's Chinese after the separator",
       u"[quel1]1[/quel1][quel2]2[/quel2][quel3]Hello<<<quel>>>你好<<<quel>>>again[/quel3][quel4][/quel4]"
       u"[quel1]3[/quel1][quel2]4[/quel2][quel3]<<<quel>>>[/quel3][quel4]t[/quel4]",
       {{u"1", u"2", u"Hello", u"", u"你好<<<quel>>>again"}, {u"3", u"4", u"", u"t", u""}}},
      {"text around and between records is skipped",
       u"<html>junk[quel1]a[/quel1][quel2]b[/quel2][quel3]c[/quel3][quel4]d[/quel4]\r\n"
       u"[quel1]e[/quel1][quel2]f[/quel2][quel3]g[/quel3][quel4]h[/quel4]</html>",
       {{u"a", u"b", u"c", u"d", u""}, {u"e", u"f", u"g", u"h", u""}}},
      {"tags are case-sensitive", u"[QUEL1]a[/QUEL1][quel2]b[/quel2][quel3]c[/quel3][quel4]d[/quel4]", {}},
      {"truncated inside the text",
       u"[quel1]00:00:01,000[/quel1][quel2]00:00:02,000[/quel2][quel3]Hel",
       {{u"00:00:01,000", u"00:00:02,000", u"", u"", u""}}},
      {"truncated after the opening tag", u"long leading text before it all [quel1]", {{u"", u"", u"", u"", u""}}},
      {"record without its end followed by a whole one",
       u"[quel1]1[/quel1][quel2]2[/quel2][quel3]cut"
       u"[quel1]3[/quel1][quel2]4[/quel2][quel3]whole[/quel3][quel4]w[/quel4]",
       {{u"1", u"2", u"", u"", u""}, {u"3", u"4", u"whole", u"w", u""}}},
      {"missing middle tag stays inside its record",
       u"[quel1]1[/quel1][quel3]x[/quel3][quel4]y[/quel4][quel1]3[/quel1][quel2]4[/quel2][quel3]z[/quel3][quel4][/quel4]",
       {{u"1", u"", u"x", u"y", u""}, {u"3", u"4", u"z", u"", u""}}},
      {"no records", u"nothing here", {}},
      {"empty", u"", {}},
  };
  for (const auto& c : cases) {
    // The stale row is there to show the reader clears the table before filling it.
    WideTable t = {{u"stale"}};
    app::filtersubtitle_translateit(c.markup, t);
    ASSERT_EQ(t.size(), c.rows.size()) << c.name;
    for (size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i], c.rows[i]) << c.name << " row " << i;
  }
}

TEST(MarkupReader, ReadsWhatTheWriterWrites) {
  // Cue 1 ends with a comma, so the writer joins both cues; the reader gets one row with cue 1's
  // start, cue 2's end and an empty fourth cell.
  const std::u16string srt = u"1\n00:00:01,000 --> 00:00:02,000\nIt was\nlate,\n\n2\n00:00:02,100 --> 00:00:03,000\nso we left.\n";
  WideTable t;
  app::filtersubtitle_translateit(app::formatQuel_fromsrttext(srt), t);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0], (std::vector<std::u16string>{u"00:00:01,000", u"00:00:03,000", u"It was late, so we left.", u"", u""}));
}

// ------------------------------------------------------------------ times

TEST(TimeText, BothWays) {
  // Hours take at least two digits and grow past 99: 360000000 ms is 100 hours, written
  // "100:00:00,000".
  struct Case { int64_t ms; std::u16string text; };
  const Case cases[] = {
      {0, u"00:00:00,000"},
      {3723004, u"01:02:03,004"},
      {59999, u"00:00:59,999"},
      {36000000 - 1, u"09:59:59,999"},
      {359999999, u"99:59:59,999"},
      {360000000, u"100:00:00,000"},
      {int64_t(1234) * 3600000 + 5 * 60000 + 6 * 1000 + 78, u"1234:05:06,078"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::gettimefromnumber(c.ms), c.text) << c.ms;
    EXPECT_EQ(app::gettimenumber(c.text), c.ms) << c.ms;
    int64_t got = -1;
    EXPECT_TRUE(app::TryGetTimeNumber(c.text, got));
    EXPECT_EQ(got, c.ms);
  }
  // A negative time is written as zero.
  EXPECT_EQ(app::gettimefromnumber(-5), u"00:00:00,000");
}

// One reading of a time for every caller: what common players accept, the
// digits after the comma or point a fraction of a second.
TEST(TimeText, EveryFormPlayersAcceptIsRead) {
  // Digits after the separator are a decimal fraction: ",7" is 700 ms, ",05" is 50 ms and ",005"
  // is 5 ms.
  struct Case { std::u16string text; int64_t ms; };
  const Case cases[] = {
      {u"8:5:3,7", 8 * 3600000 + 5 * 60000 + 3700},
      {u"31:0:0,0", int64_t(31) * 3600000},
      {u"0:0:1,5", 1500},
      {u"0:0:1,05", 1050},
      {u"0:0:1,005", 1005},
      {u"00:00:01.000", 1000},
      {u"00:00:01.5", 1500},
      {u"00:00:01", 1000},
      {u"00:00:01,", 1000},
      {u"00:00:00,1239", 123},  // past the third digit nothing counts
      {u"02:03,400", 2 * 60000 + 3400},  // no hours
      {u"00:01:00,5", 60500},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::gettimenumber(c.text), c.ms) << rtl::WideToUtf8(c.text);
    int64_t got = -1;
    EXPECT_TRUE(app::TryGetTimeNumber(c.text, got)) << rtl::WideToUtf8(c.text);
    EXPECT_EQ(got, c.ms) << rtl::WideToUtf8(c.text);
  }
}

// gettimenumber raises EConvertError naming the field it could not read; TryGetTimeNumber returns
// false and leaves its output as it was, which the 42 checks.
TEST(TimeText, UnreadableTextRaisesOrIsRefused) {
  struct Case { std::u16string text; std::string message; };
  const Case cases[] = {
      {u"aa:00:00,000", "'aa' is not a valid integer value"},
      {u"00", "'00' is not a valid integer value"},
      {u"", "'' is not a valid integer value"},
      {u"$1F:00:00,000", "'$1F' is not a valid integer value"},
      {u"00:0x1:00,000", "'0x1' is not a valid integer value"},
      {u"00:00:00,000 ", "'000 ' is not a valid integer value"},
      {u"00:00:00,1,5", "'1,5' is not a valid integer value"},
      {u"-1:00:00,000", "'-1' is not a valid integer value"},
      {u"1:2:3:4,000", "'1:2:3:4,000' is not a valid integer value"},
      {u"00::01,000", "'' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    try {
      app::gettimenumber(c.text);
      ADD_FAILURE() << "no error for " << rtl::WideToUtf8(c.text);
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // Set to 42 so the test can see that a refused text leaves the output untouched.
    int64_t got = 42;
    EXPECT_FALSE(app::TryGetTimeNumber(c.text, got)) << rtl::WideToUtf8(c.text);
    EXPECT_EQ(got, 42);
  }
}

// Hours, minutes and seconds unpadded; the milliseconds in three digits, so
// that the time reader (a fraction of a second) reads the same time back.
TEST(TimeText, CurrentTimeIsUtcPlusEightUnpadded) {
  struct Case { int64_t msOfDay; std::u16string text; };
  const Case cases[] = {
      {0, u"8:0:0,000"},
      {int64_t(17) * 3600000 + 5 * 60000 + 9042, u"25:5:9,042"},
      {int64_t(86400000) - 1, u"31:59:59,999"},
  };
  for (const auto& c : cases) {
    // The clock sits at a UTC day start plus msOfDay, so the string depends only on the time of
    // day.
    rtl::ManualClock clock(1000, 1767225600000 /* 2026-01-01 00:00 UTC */ + c.msOfDay);
    rtl::Clock* old = rtl::SetClock(&clock);
    std::u16string got = app::getCurrentTimeString();
    // The old clock is put back before the checks, so the other tests run on the clock they had.
    rtl::SetClock(old);
    EXPECT_EQ(got, c.text);
    // Eight hours are added without wrapping past midnight: 23:59:59.999 UTC gives 31:59:59,999,
    // and reading that back gives msOfDay + 28800000.
    EXPECT_EQ(app::gettimenumber(got), c.msOfDay + 8 * 3600000);
  }
}

TEST(RelatedFile, ReplacesTheLastCharacters) {
  struct Case { std::u16string path; int n; std::u16string ext; std::u16string want; };
  const Case cases[] = {
      {u"/v/课程/第一课.mp4", 4, u".srt", u"/v/课程/第一课.srt"},
      {u"/v/a.mp4", 4, u".vlm", u"/v/a.vlm"},
      {u"/v/a.webm", 4, u".srt", u"/v/a..srt"},  // always the last four, whatever the extension
      {u"abc", 4, u".srt", u".srt"},
      {u"", 4, u".srt", u".srt"},
  };
  // The last n characters are dropped, whatever they are, and ext is appended; a path shorter than
  // n gives ext alone.
  for (const auto& c : cases) EXPECT_EQ(app::get_relatedFile(c.path, c.n, c.ext), c.want);
}

// ------------------------------------------------------------------ files

class SubtitleFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tess-subtitles-XXXXXX";
    // mkdtemp replaces the X's with a unique name and creates the folder, or returns null, which
    // ends the test.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // dir_ ends with a slash, so file names can be appended to it directly.
    dir_ = rtl::FromNativePath(root_) + u"/字幕/";
    ASSERT_TRUE(rtl::ForceDirectories(dir_));
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::u16string Write(std::u16string_view name, const std::string& bytes) {
    std::u16string p = dir_ + std::u16string(name);
    rtl::WriteFileBytes(p, bytes);
    return p;
  }
  std::string root_;
  std::u16string dir_;
};

TEST_F(SubtitleFiles, TextFilesInEveryEncoding) {
  // Files without a mark are read in the ANSI code page, set to 936 here and put back at the end.
  UINT old = rtl::SetACP(936);
  struct Case { std::string name; std::string bytes; std::u16string text; };
  const Case cases[] = {
      {"GBK without mark", "\r\n  \xD6\xD0\xCE\xC4\r\nline 2\n\n", u"中文\r\nline 2"},
      {"UTF-8 mark", "\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87\rx\r", u"中文\r\nx"},
      {"UTF-16LE mark", std::string("\xFF\xFE\x2D\x4E\x87\x65\n\x00y\x00", 10), u"中文\r\ny"},
      {"UTF-16BE mark", std::string("\xFE\xFF\x4E\x2D\x65\x87\x00\n\x00y", 10), u"中文\r\ny"},
      {"empty", "", u""},
      {"blanks only", " \r\n\t\r\n", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::loadtexfile(Write(u"t.srt", c.bytes), false), c.text) << c.name;
  }
  rtl::SetACP(old);
}

TEST_F(SubtitleFiles, MissingFilesGiveEmptyText) {
  // A missing file gives empty text in both modes rather than an error.
  EXPECT_EQ(app::loadtexfile(dir_ + u"没有.srt", false), u"");
  EXPECT_EQ(app::loadtexfile(dir_ + u"没有.vlm", true), u"");
  WideTable t = {{u"kept"}};
  // The table overload gives empty markup both for a missing file and for one holding only blank
  // lines.
  EXPECT_EQ(app::loadlocalsrt_formatQuel(dir_ + u"没有.srt", false, t), u"");
  EXPECT_EQ(app::loadlocalsrt_formatQuel(Write(u"空.srt", "\r\n \r\n"), false, t), u"");
  // A folder path reads as empty text.
  EXPECT_EQ(app::loadtexfile(dir_, false), u"");  // a folder is not a text file
}

TEST_F(SubtitleFiles, ScrambledFilesAreUnscrambled) {
  UINT old = rtl::SetACP(936);
  const std::string markup = "[quel1]00:00:01,000[/quel1][quel2]00:00:02,000[/quel2][quel3]Hi<<<quel>>>\xC4\xE3\xBA\xC3"
                             "[/quel3][quel4][/quel4]";
  // The scrambled markup is wrapped in blank lines, which loading passes over.
  const std::u16string vlm = Write(u"课.vlm", "\r\n" + app::Enc(markup) + "\r\n");
  // With true the file is unscrambled before decoding, and the GBK bytes after the separator come
  // back as the Chinese shown.
  EXPECT_EQ(app::loadtexfile(vlm, true), u"[quel1]00:00:01,000[/quel1][quel2]00:00:02,000[/quel2][quel3]Hi<<<quel>>>你好"
                                         u"[/quel3][quel4][/quel4]");
  // With false the scrambled bytes are only decoded through the ANSI code page.
  EXPECT_EQ(app::loadtexfile(vlm, false), rtl::AnsiToWide(app::Enc(markup)));

  const std::string srt = "1\r\n00:00:01,000 --> 00:00:02,000\r\n\xC4\xE3\xBA\xC3,\r\n\r\n2\r\n"
                          "00:00:03,000 --> 00:00:04,000\r\nworld.\r\n";
  const std::u16string want = u"[quel1]00:00:01,000[/quel1][quel2]00:00:04,000[/quel2][quel3]你好, world.[/quel3][quel4][/quel4]";
  EXPECT_EQ(app::loadlocalsrt_formatQuel(Write(u"a.srt", srt), false), want);
  // A plain .srt read with false and its scrambled copy read with true give the same merged
  // markup.
  EXPECT_EQ(app::loadlocalsrt_formatQuel(Write(u"b.vlm", app::Enc(srt)), true), want);

  const std::u16string plain = Write(u"plain.srt", srt);
  // Asking either loader to unscramble a plain file throws EConvertError.
  EXPECT_THROW(app::loadtexfile(plain, true), EConvertError);
  EXPECT_THROW(app::loadlocalsrt_formatQuel(plain, true), EConvertError);
  rtl::SetACP(old);
}

}  // namespace
