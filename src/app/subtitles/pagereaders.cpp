/*
 * Pulls data out of server pages and answer texts by plain substring search, not by parsing the
 * markup. The shared helpers (bounded search, trimming, number formatting, replace and split) feed
 * readers that each walk their input once, moving a cursor forward. Course items and transcript
 * cues come back as rows of a WideTable, with cue times formatted by CueTimeText. The term-pair
 * scanner, file-name builder, login-reply reader and reply splitter work on their own, and nothing
 * is shared between calls except constants.
 */
#include "app/subtitles/pagereaders.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/rtl/sysutils.h"

namespace app {
namespace {

constexpr size_t npos = std::u16string_view::npos;

constexpr std::u16string_view kTocItem = u"<li class=\"toc-video-item";
constexpr std::u16string_view kDurationSpan = u"<span class=\"video-duration\">";
constexpr std::u16string_view kTranscriptArea = u"data-video-duration=\"";
constexpr std::u16string_view kCueStart = u"data-duration=\"";
constexpr std::u16string_view kPlayerSource = u"data-src=\"";

// Folds ASCII letters only, so FindAnyCase matches tags in any letter case while other characters
// must match exactly.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// The text after `open` (searched from `from`) up to the next `close`, both
// inside `text`; npos in `*b` when either is missing.
std::u16string_view Between(std::u16string_view text, std::u16string_view open, std::u16string_view close,
                            size_t from = 0) {
  // On a missing `open` or `close` this returns an empty view, so callers get an empty title,
  // address or video address rather than an error.
  size_t b = text.find(open, from);
  if (b == npos) return {};
  b += open.size();
  const size_t e = text.find(close, b);
  if (e == npos) return {};
  return text.substr(b, e - b);
}

WideString Trimmed(std::u16string_view s) { return rtl::Trim(WideString(s)); }

WideString Num(long long n) {
  const std::string s = std::to_string(n);
  return WideString(s.begin(), s.end());
}

// Pads to two digits only below 10, so hours past 99 keep all their digits; 7 gives "07".
WideString TwoDigits(long long n) { return n < 10 ? u"0" + Num(n) : Num(n); }

WideString ReplaceAll(std::u16string_view s, std::u16string_view from, std::u16string_view to) {
  WideString out;
  out.reserve(s.size());
  for (size_t at = 0;;) {
    const size_t hit = s.find(from, at);
    // A substr with npos takes the rest of the text, so the tail after the last hit, or the whole
    // text with no hit, is copied.
    out.append(s.substr(at, hit == npos ? npos : hit - at));
    if (hit == npos) return out;
    out.append(to);
    at = hit + from.size();
  }
}

std::vector<WideString> Split(std::u16string_view s, char16_t sep) {
  std::vector<WideString> parts;
  for (size_t start = 0;;) {
    const size_t at = s.find(sep, start);
    // Neighbouring separators give empty parts and an empty text gives one empty part; "a>>b"
    // yields "a", "", "b".
    parts.emplace_back(s.substr(start, at == npos ? npos : at - start));
    if (at == npos) return parts;
    start = at + 1;
  }
}

}  // namespace

size_t FindAnyCase(std::u16string_view text, std::u16string_view what, size_t from) {
  // An empty pattern matches at `from` itself, as std::u16string_view::find does.
  if (what.empty()) return from <= text.size() ? from : npos;
  const char16_t first = Lower(what[0]);
  // The bound keeps `at + i` inside the text, so the inner loop never reads past its end.
  for (size_t at = from; at + what.size() <= text.size(); ++at) {
    if (Lower(text[at]) != first) continue;
    size_t i = 1;
    while (i < what.size() && Lower(text[at + i]) == Lower(what[i])) ++i;
    if (i == what.size()) return at;
  }
  return npos;
}

WideTable ReadCourseItems(std::u16string_view markup, size_t limit, size_t* rest) {
  WideTable rows;
  size_t pos = 0;
  for (size_t item; (item = FindAnyCase(markup, kTocItem, pos)) != npos;) {
    // The limit is checked before a row is added, so with limit 3 the fourth item stops the loop
    // and `rest` points just after the third item's duration.
    if (limit && rows.size() >= limit) break;
    const size_t itemEnd = markup.find(kDurationSpan, item);
    const std::u16string_view text = markup.substr(item, itemEnd == npos ? npos : itemEnd - item);
    WideString title;
    // The title is searched only after `data-ga-value="`; without it the row keeps an empty title
    // but still gets its address.
    if (const size_t ga = text.find(u"data-ga-value=\""); ga != npos) title = Trimmed(Between(text, u"\">", u"</a>", ga));
    rows.push_back({title, Trimmed(Between(text, u"href=\"", u"\""))});
    // An item without its duration is the last one that can be read.
    if (itemEnd == npos) {
      pos = markup.size();
      break;
    }
    pos = itemEnd + kDurationSpan.size();
  }
  if (rest) *rest = pos;
  return rows;
}

std::u16string_view TranscriptArea(std::u16string_view markup) {
  size_t from = markup.find(kTranscriptArea);
  // A page without the marker is searched from its start.
  if (from == npos) from = 0;
  const size_t htmlEnd = markup.find(u"</html>", from);
  return htmlEnd == npos ? std::u16string_view() : markup.substr(from, htmlEnd - from);
}

WideTable ReadTranscriptCues(std::u16string_view area) {
  WideTable rows;
  // After a cue `at` is set past its `</span>`, so the next search starts after that cue's text.
  for (size_t at = FindAnyCase(area, kCueStart); at != npos; at = FindAnyCase(area, kCueStart, at)) {
    const size_t value = at + kCueStart.size();
    const size_t valueEnd = area.find(u"\">", value);
    if (valueEnd == npos) break;  // a start without its end: nothing more to read
    const size_t textStart = valueEnd + 2;
    std::vector<WideString> row(4);
    row[0] = CueTimeText(area.substr(value, valueEnd - value));
    // Each new cue's start becomes the end of the cue before it; the fourth cell stays empty.
    if (!rows.empty()) rows.back()[1] = row[0];
    const size_t close = area.find(u"</span>", textStart);
    if (close == npos) {
      rows.push_back(std::move(row));  // its text is cut off: the last cue
      break;
    }
    row[2] = WideString(area.substr(textStart, close - textStart));
    rows.push_back(std::move(row));
    at = close + 7;
  }
  // The last cue, which has no successor, gets this fixed end time.
  if (!rows.empty()) rows.back()[1] = u"10:00:00,000";
  return rows;
}

WideString ReadVideoAddress(std::u16string_view markup) {
  const WideString video = ReplaceAll(Between(markup, kPlayerSource, u"\""), u"&amp;", u"&");
  return rtl::Trim(video);
}

WideString CueTimeText(std::u16string_view seconds) {
  const WideString text = rtl::Trim(WideString(seconds));
  const double s = rtl::StrToFloat(text);  // raises the conversion error for what is no number
  // A whole number of seconds must exist for it: no time before 0, none past
  // what 64 bits hold, no NaN.
  if (!(s >= 0 && s < 9223372036854775808.0))
    throw rtl::EConvertError(rtl::FormatW(rtl::Utf8ToWide(rtl::msg::InvalidFloat), {text}));
  const long long t = static_cast<long long>(s);
  // The milliseconds are the first three decimals as written (truncated).
  WideString ms;
  // Decimals are copied as text, not rounded; "75.5" gives t 75 and ms "500", so the result is
  // "00:01:15,500".
  if (size_t point = text.find(u'.'); point != WideString::npos)
    for (size_t i = point + 1; i < text.size() && ms.size() < 3 && text[i] >= u'0' && text[i] <= u'9'; ++i)
      ms += text[i];
  while (ms.size() < 3) ms += u'0';
  return TwoDigits(t / 3600) + u":" + TwoDigits((t / 60) % 60) + u":" + TwoDigits(t % 60) + u"," + ms;
}

void SortRowsByNumber(WideTable& rows, size_t column, const std::function<int(const WideString&)>& number) {
  std::vector<std::pair<int, size_t>> order;
  order.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i)
    order.emplace_back(column < rows[i].size() ? number(rows[i][column]) : number(WideString()), i);
  // stable_sort keeps rows with equal numbers in their first order; the rows are then moved, not
  // copied, into place.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  WideTable sorted;
  sorted.reserve(rows.size());
  for (const auto& o : order) sorted.push_back(std::move(rows[o.second]));
  rows = std::move(sorted);
}

WideTable ScanTermPairs(std::u16string_view text, const WideString& url) {
  static constexpr std::u16string_view kOpen = u"“", kClose = u"”", kMark = u"”(";
  WideTable rows;
  // `start` is where the unread text begins; every search stays after it.
  for (size_t start = 0, p; (p = text.find(kMark, start)) != npos;) {
    // Only the text between `start` and the mark is searched backwards, so an opening quote from
    // an earlier pair is never reused.
    const size_t back = text.substr(start, p - start).rfind(kOpen);
    if (back == npos) break;
    const size_t open = start + back;
    // An empty Chinese part ends the scan.
    if (open + 1 == p) break;
    const size_t close = text.find(kClose, open + 1);
    const size_t paren = text.find(u'(', close);
    const size_t end = paren == npos ? npos : text.find(u')', paren);
    if (end == npos) break;  // an English part that never closes ends the page
    const WideString chinese = ReplaceAll(Trimmed(text.substr(open + 1, close - open - 1)), u"&gt;", u">");
    const WideString english = ReplaceAll(Trimmed(text.substr(paren + 1, end - paren - 1)), u"&gt;", u">");
    start = end + 1;
    if (english.find(u'>') == WideString::npos) {
      rows.push_back({chinese, english, url});
      continue;
    }
    // A menu path: one row per step.
    const std::vector<WideString> zh = Split(chinese, u'>'), en = Split(english, u'>');
    // Each step pairs the Chinese and English parts of the same index; “A>B”(X>Y) gives (A, X,
    // url) and (B, Y, ""). A missing Chinese step, or the last step when the first Chinese step is
    // blank, gets "---" and the whole Chinese text.
    const bool firstEmpty = zh.empty() || rtl::Trim(zh[0]).empty();
    for (size_t i = 0; i < en.size(); ++i) {
      WideString c = i < zh.size() ? rtl::Trim(zh[i]) : WideString();
      if (c.empty() || (firstEmpty && i + 1 == en.size())) c = u"---" + chinese;
      rows.push_back({c, rtl::Trim(en[i]), i == 0 ? url : WideString()});
    }
  }
  return rows;
}

WideString FileNameFromUrl(std::u16string_view url, std::u16string_view extension) {
  // The query goes first, so that a "/" inside it cannot pass for the
  // path's last one.
  std::u16string_view name = url.substr(0, url.find(u'?'));
  // The last segment of an address, or of a local video's path (whose
  // folders the program joins with "\").
  if (const size_t slash = name.find_last_of(u"/\\"); slash != npos) name.remove_prefix(slash + 1);
  WideString out(name.size() > 4 ? name.substr(0, name.size() - 4) : std::u16string_view());
  return out.append(extension);
}

LoginReply ReadLoginReply(std::u16string_view page) {
  LoginReply out;
  const size_t start = page.find(u"$$$");
  // Without both markers the kind stays NoService.
  if (start == npos) return out;
  const size_t end = page.find(u"***", start + 3);
  if (end == npos) return out;
  const std::u16string_view reply = page.substr(start + 3, end - start - 3);
  static constexpr std::u16string_view kRefused = u"登陆失败";
  if (reply.substr(0, kRefused.size()) == kRefused) {
    out.kind = LoginReplyKind::Refused;
    return out;
  }
  out.kind = LoginReplyKind::Member;
  // "$$$abc/def***" gives Member with data "abc"; with no "/" the whole reply is kept.
  out.data = WideString(reply.substr(0, reply.find(u'/')));
  return out;
}

std::vector<WideString> ReplyLines(std::u16string_view answer) {
  const WideString text = rtl::Trim(WideString(answer));
  std::vector<WideString> lines;
  if (text.empty()) return lines;
  for (size_t start = 0;;) {
    const size_t br = text.find_first_of(u"\r\n", start);
    lines.push_back(text.substr(start, br == WideString::npos ? WideString::npos : br - start));
    if (br == WideString::npos) break;
    // A CR directly followed by LF is skipped as one break, so "a\r\nb\rc" yields "a", "b", "c"
    // with no empty line between.
    start = br + ((text[br] == u'\r' && br + 1 < text.size() && text[br + 1] == u'\n') ? 2 : 1);
  }
  return lines;
}

}  // namespace app
