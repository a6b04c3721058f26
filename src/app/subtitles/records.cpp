#include "app/subtitles/records.h"

#include <string>

namespace app {
namespace {

// The first place of a tag at or after a point, for points that only move
// forward: a place found stays the answer until the point passes it, so the
// page is searched once per tag however many records it holds.
class ForwardFind {
 public:
  ForwardFind(std::u16string_view text, WideString tag) : text_(text), tag_(std::move(tag)) {}
  size_t From(size_t start) {
    if (!known_ || (at_ != WideString::npos && at_ < start)) {
      at_ = text_.find(tag_, start);
      known_ = true;
    }
    return at_;
  }
  size_t Size() const { return tag_.size(); }

 private:
  std::u16string_view text_;
  WideString tag_;
  size_t at_ = WideString::npos;
  bool known_ = false;
};

WideString Num(int n) {
  std::string s = std::to_string(n);
  return WideString(s.begin(), s.end());
}

}  // namespace

WideString QuelOpenTag(int k) { return u"[quel" + Num(k) + u"]"; }
WideString QuelCloseTag(int k) { return u"[/quel" + Num(k) + u"]"; }

WideTable ReadTaggedRecords(std::u16string_view text, int fields, std::u16string_view loopTag) {
  WideTable rows;
  ForwardFind loop(text, WideString(loopTag)), recordEnd(text, QuelCloseTag(fields));
  std::vector<ForwardFind> opens, closes;
  for (int k = 1; k <= fields; ++k) {
    opens.emplace_back(text, QuelOpenTag(k));
    closes.emplace_back(text, QuelCloseTag(k));
  }
  size_t pos = 0;
  while (loop.From(pos) != WideString::npos) {
    std::vector<WideString> row(static_cast<size_t>(fields));
    for (int k = 0; k < fields; ++k) {
      size_t open = opens[k].From(pos);
      if (open == WideString::npos) continue;
      open += opens[k].Size();
      size_t close = closes[k].From(open);
      if (close != WideString::npos) row[k] = WideString(text.substr(open, close - open));
    }
    rows.push_back(std::move(row));
    size_t last = recordEnd.From(pos);
    if (last == WideString::npos) break;
    pos = last + recordEnd.Size();
  }
  return rows;
}

}  // namespace app
