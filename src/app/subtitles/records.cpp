#include "app/subtitles/records.h"

#include <string>

#include "app/subtitles/pagereaders.h"
#include "platform/rtl/sysutils.h"

namespace app {
namespace {

WideString Num(int n) {
  std::string s = std::to_string(n);
  return WideString(s.begin(), s.end());
}

// A numbered bracket tag at `at` ("[quelk]" or "[/quelk]" with 1 <= k <=
// fields): its number (0 when there is none), whether it closes, its length.
struct Tag {
  int k = 0;
  bool close = false;
  size_t size = 0;
};

Tag TagAt(std::u16string_view text, size_t at, int fields) {
  Tag tag;
  size_t p = at + 1;
  if (p < text.size() && text[p] == u'/') {
    tag.close = true;
    ++p;
  }
  static constexpr std::u16string_view kWord = u"quel";
  if (text.compare(p, kWord.size(), kWord) != 0) return Tag();
  p += kWord.size();
  if (p >= text.size() || text[p] < u'1' || text[p] > u'9') return Tag();
  long long k = 0;
  for (; p < text.size() && text[p] >= u'0' && text[p] <= u'9'; ++p) {
    k = k * 10 + (text[p] - u'0');
    if (k > fields) return Tag();
  }
  if (p >= text.size() || text[p] != u']') return Tag();
  tag.k = static_cast<int>(k);
  tag.size = p + 1 - at;
  return tag;
}

}  // namespace

WideString QuelOpenTag(int k) { return u"[quel" + Num(k) + u"]"; }
WideString QuelCloseTag(int k) { return u"[/quel" + Num(k) + u"]"; }

WideTable ReadTaggedRecords(std::u16string_view text, int fields, std::u16string_view loopTag) {
  WideTable rows;
  if (fields <= 0) return rows;
  const size_t lastLoop = text.rfind(loopTag);
  const size_t npos = std::u16string_view::npos;
  std::vector<size_t> open(static_cast<size_t>(fields) + 1), close(open.size());
  size_t pos = 0;
  while (lastLoop != npos && lastLoop >= pos) {
    // One record: from the reading point to the first close tag of its last
    // field. Its fields lie inside it, so no field reaches into the records
    // after it and the rows together hold at most `fields` times the page.
    std::fill(open.begin(), open.end(), npos);
    std::fill(close.begin(), close.end(), npos);
    size_t end = npos, after = npos;
    for (size_t at = text.find(u'[', pos); at != npos; at = text.find(u'[', at + 1)) {
      const Tag tag = TagAt(text, at, fields);
      if (!tag.k) continue;
      const size_t k = static_cast<size_t>(tag.k);
      if (!tag.close) {
        if (open[k] == npos) open[k] = at + tag.size;
        at += tag.size - 1;
        continue;
      }
      if (open[k] != npos && close[k] == npos) close[k] = at;
      if (tag.k == fields) {
        end = at;
        after = at + tag.size;
        break;
      }
      at += tag.size - 1;
    }
    std::vector<WideString> row(static_cast<size_t>(fields));
    for (size_t k = 1; k <= static_cast<size_t>(fields); ++k)
      if (open[k] != npos && close[k] != npos) row[k - 1] = WideString(text.substr(open[k], close[k] - open[k]));
    rows.push_back(std::move(row));
    // A record without the close tag of its last field is the last one.
    if (end == npos) break;
    pos = after;
  }
  return rows;
}

WideTable ReadSubtitleEntries(std::u16string_view text) {
  WideTable rows;
  for (std::vector<WideString>& r : ReadTaggedRecords(text, 3, QuelOpenTag(3))) {
    const size_t blank = r[0].find(u' ');
    WideString number = blank == WideString::npos ? WideString() : rtl::Trim(r[0].substr(0, blank));
    if (number.empty()) number = u"-1";
    rows.push_back({std::move(r[0]), std::move(r[1]), std::move(r[2]), u"online", u"", std::move(number)});
  }
  SortRowsByNumber(rows, 5, [](const WideString& n) { return rtl::StrToIntDef(rtl::Trim(n), -1); });
  return rows;
}

}  // namespace app
