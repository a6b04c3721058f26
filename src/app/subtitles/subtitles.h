// The subtitle cue table and the texts it is filled from.
//
// Cue rows as the markup reader leaves them (5 cells):
//   0 start time "hh:mm:ss,zzz", 1 end time, 2 English text,
//   3 the program's own translation, 4 the maker's Chinese text.
// While SRT text is parsed the rows have 6 cells: 0 start, 1 end, 2 the cue's
// lines joined by two CR LF pairs, 3 the same lines joined by one blank, 4 and
// 5 empty.
//
// Bracket markup, one record per cue with nothing in between:
//   [quel1]start[/quel1][quel2]end[/quel2][quel3]text[/quel3][quel4]text[/quel4]
// The [quel3] text may carry "<<<quel>>>": English before it, the maker's
// Chinese after it. [quel4] holds the program-made translation.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/subtitles/tables.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/sysutils.h"

namespace app {

enum CueCell {
  cueStart = 0,
  cueEnd = 1,
  cueEnglish = 2,
  cueTranslation = 3,
  cueMakerChinese = 4,
};
constexpr size_t kCueCells = 5;
constexpr size_t kSrtCueCells = 6;

// SRT lines to 6-cell rows. The table is emptied first. A time line holds
// "-->" between two times (read by gettimenumber, written back as
// hh:mm:ss,zzz); a line with "-->" that is not one is text. Cue numbers and
// any line before the first time line are ignored; an empty line or one
// holding only blanks ends a cue.
void parseAsrttoapr(const std::vector<WideString>& lines, WideTable& cueTable);

// One sentence-merging pass: a cue whose text does not end with ">", ".", "?"
// or "!" takes in the cue after it (its end time and its texts). Each cue
// takes in at most one follower per pass.
void mergesubtitle(WideTable& cueTable);

// SRT text (any line breaks) to bracket markup: parse, two merging passes,
// one record per remaining cue with the lines joined by blanks and an empty
// translation. The working rows are left in cueTable.
WideString formatQuel_fromsrttext(std::u16string_view srt, WideTable& cueTable);
WideString formatQuel_fromsrttext(std::u16string_view srt);

// Bracket markup to 5-cell rows; the table is emptied first. A record whose
// closing tags are missing gives a row with empty cells for what is missing;
// reading never repeats a record and always ends.
void filtersubtitle_translateit(std::u16string_view markup, WideTable& cueTable);

// A text file whose encoding cannot be told (see rtl::TryDecodeUserText); the
// message names the file, for the user.
class ETextFileRefused : public rtl::EReadError {
 public:
  using rtl::EReadError::EReadError;
};

// The text of a subtitle, note or list file a user brings, read the same way
// wherever the program loads one (rtl::TryDecodeUserText). Raises
// ETextFileRefused for bytes that are no text, EFOpenError for a file that
// cannot be read.
WideString ReadUserTextFile(std::u16string_view path);

// Writes an SRT file the way players read it: UTF-8 with a byte-order mark.
void WriteSrtFile(std::u16string_view path, std::u16string_view text);

// A text file's whole text (lines joined by CR LF), trimmed; empty when the
// file does not exist. Read by ReadUserTextFile. With unscramble the trimmed
// text is passed through Dec, which raises EConvertError for text that is not
// scrambled.
WideString loadtexfile(std::u16string_view path, bool unscramble);

// A local SRT (or scrambled SRT) file as bracket markup; empty for a missing
// or empty file.
WideString loadlocalsrt_formatQuel(std::u16string_view path, bool unscramble, WideTable& cueTable);
WideString loadlocalsrt_formatQuel(std::u16string_view path, bool unscramble);

// The path less its last n characters, followed by ext ("a.mp4", 4, ".srt" ->
// "a.srt").
WideString get_relatedFile(std::u16string_view path, int n, std::u16string_view ext);

// The one reader of subtitle times: "[h:]m:s" followed by "," or "." and the
// fraction of a second ("0:0:1,5" and "00:00:01.500" are 1500 ms;
// "00:00:01" is 1000 ms). A part that is not a decimal number raises
// EConvertError naming it.
int64_t gettimenumber(std::u16string_view text);
// As gettimenumber, without raising: false for any unreadable time text.
bool TryGetTimeNumber(std::u16string_view text, int64_t& ms);
// Milliseconds to "hh:mm:ss,zzz" (hours of more than two digits in full).
// Negative values count as 0.
WideString gettimefromnumber(int64_t ms);
// The time of day in UTC+8 as "h:m:s,zzz", the hour, minutes and seconds
// without padding (the hour runs up to 31).
WideString getCurrentTimeString();

}  // namespace app
