// Readers of the pages the program is handed by servers: the course site's
// course and video pages, the subtitle list's order, the term pairs of saved
// help pages and the file name a download address gives. Each reads its text
// in one pass; what it returns is at most proportional to what it reads.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "app/subtitles/tables.h"

namespace app {

// The first place of `what` at or after `from`, ASCII letters in any case.
size_t FindAnyCase(std::u16string_view text, std::u16string_view what, size_t from = 0);

// The table of contents of a course page: one row (title, page address), both
// trimmed, for each item from `<li class="toc-video-item` (any case) to the
// `<span class="video-duration">` after it; the title follows the first `">`
// after `data-ga-value="` up to `</a>`, the address follows `href="` up to the
// next quotation mark. `limit` rows at most (0: no limit). `rest` gets the
// place after the last item's duration (the text's end when an item has
// none).
WideTable ReadCourseItems(std::u16string_view markup, size_t limit, size_t* rest);

// The transcript area of a video page: from the first
// `data-video-duration="` (or the start) up to the first `</html>` after it;
// empty without `</html>`.
std::u16string_view TranscriptArea(std::u16string_view markup);

// The cues of a transcript area: each `data-duration="` (any case) gives a
// start (CueTimeText of the value up to `">`) and the text after it up to
// `</span>`. Rows of four: start, end (the next cue's start, "10:00:00,000"
// for the last), text, "". Raises the conversion error of CueTimeText.
WideTable ReadTranscriptCues(std::u16string_view area);

// The video address of a video page: after the first `data-src="` up to the
// next quotation mark, "&amp;" as "&", trimmed.
WideString ReadVideoAddress(std::u16string_view markup);

// Seconds written as a decimal number to "hh:mm:ss,zzz" (hours with all their
// digits, the milliseconds the first three decimals as written). What is no
// number, or no time from 0 to 2^63 seconds, raises EConvertError.
WideString CueTimeText(std::u16string_view seconds);

// Rows ordered by `number` of their cell `column`, ascending; rows with equal
// numbers keep their order. `number` is asked once a row.
void SortRowsByNumber(WideTable& rows, size_t column, const std::function<int(const WideString&)>& number);

// The term pairs of a saved help page: “Chinese”(English), a menu path
// (“A>B”(X>Y)) giving one row a step. Rows of three: Chinese, English, and
// `url` (in the first row of a pair only).
WideTable ScanTermPairs(std::u16string_view pageText, const WideString& url);

// The last path part of an address (its query left out) less its last four
// characters, with `extension` appended.
WideString FileNameFromUrl(std::u16string_view url, std::u16string_view extension);

// The member-login answer: the reply stands between the first "$$$" and the
// first "***" after it (none: the service was not reached); a reply that
// starts with "登陆失败" is a refusal; otherwise the member data is the reply
// up to its first "/".
enum class LoginReplyKind { NoService, Refused, Member };
struct LoginReply {
  LoginReplyKind kind = LoginReplyKind::NoService;
  WideString data;
};
LoginReply ReadLoginReply(std::u16string_view page);

// The lines of the translator's answer text, trimmed as a whole, split at
// CR LF, CR or LF; no lines for an empty answer.
std::vector<WideString> ReplyLines(std::u16string_view text);

}  // namespace app
