#include "app/subtitles/subtitles.h"

#include <optional>

#include "app/subtitles/scramble.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"

namespace app {
namespace {

constexpr std::u16string_view kTimeArrow = u"-->";
constexpr std::u16string_view kMakerSeparator = u"<<<quel>>>";
constexpr std::u16string_view kCrLf = u"\r\n";

WideString& CellOf(std::vector<WideString>& row, size_t i) {
  if (row.size() <= i) row.resize(std::max(i + 1, kSrtCueCells));
  return row[i];
}

// The text between the first `open` tag of a record and the first `close`
// tag after it; empty when either is missing.
WideString Between(std::u16string_view record, std::u16string_view open, std::u16string_view close) {
  size_t o = record.find(open);
  if (o == std::u16string_view::npos) return {};
  size_t start = o + open.size();
  size_t c = record.find(close, start);
  if (c == std::u16string_view::npos) return {};
  return WideString(record.substr(start, c - start));
}

// One run of decimal digits (at most nine, so that no part overflows).
bool DigitsValue(std::u16string_view part, int64_t& value) {
  if (part.empty() || part.size() > 9) return false;
  value = 0;
  for (char16_t c : part) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  return true;
}

// "[h:]m:s[,f]" or with "." before the fraction; the fraction is of a second
// (",5" is 500 ms, ",05" 50 ms; digits past the third are dropped) and may be
// missing. `bad` receives the part that is not a number.
bool ReadTime(std::u16string_view t, int64_t& ms, std::u16string_view* bad) {
  std::u16string_view parts[3];
  size_t count = 0;
  for (size_t from = 0;;) {
    size_t colon = t.find(u':', from);
    if (count == 3) {
      if (bad) *bad = t;
      return false;
    }
    parts[count++] = t.substr(from, colon == std::u16string_view::npos ? std::u16string_view::npos : colon - from);
    if (colon == std::u16string_view::npos) break;
    from = colon + 1;
  }
  if (count < 2) {
    if (bad) *bad = t;
    return false;
  }
  std::u16string_view last = parts[count - 1], fraction;
  bool hasFraction = false;
  if (size_t dot = last.find_first_of(u",."); dot != std::u16string_view::npos) {
    fraction = last.substr(dot + 1);
    last = last.substr(0, dot);
    hasFraction = true;
  }
  parts[count - 1] = last;
  int64_t v[3] = {0, 0, 0};
  for (size_t i = 0; i < count; ++i)
    if (!DigitsValue(parts[i], v[3 - count + i])) {
      if (bad) *bad = parts[i];
      return false;
    }
  int64_t z = 0;
  if (hasFraction) {
    for (size_t i = 0; i < fraction.size(); ++i) {
      const char16_t c = fraction[i];
      if (c < u'0' || c > u'9') {
        if (bad) *bad = fraction;
        return false;
      }
      if (i < 3) z += (c - u'0') * (i == 0 ? 100 : i == 1 ? 10 : 1);
    }
  }
  ms = v[0] * 3600000 + v[1] * 60000 + v[2] * 1000 + z;
  return true;
}

// A time line: "start --> end", each a time text; what follows the end time
// after a blank (players' position hints) is not part of it. A line with the
// arrow but without two times is no time line.
bool ReadTimeLine(std::u16string_view line, int64_t& start, int64_t& end);

WideString Padded(int64_t v, size_t width) {
  WideString s = rtl::IntToStrW(v);
  if (s.size() < width) s.insert(0, width - s.size(), u'0');
  return s;
}

WideString Unscramble(std::u16string_view scrambled) {
  return AnsiToWide(Dec(WideToAnsi(scrambled)));
}


// The lines of a text as SplitLines cuts them (CR LF, CR or LF end a line;
// a last line without a break counts), handed over as views.
template <class Fn>
void ForEachLine(std::u16string_view t, Fn&& fn) {
  size_t i = 0, start = 0;
  while (i < t.size()) {
    char16_t c = t[i];
    if (c == u'\r' || c == u'\n') {
      fn(t.substr(start, i - start));
      if (c == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  if (start < t.size()) fn(t.substr(start));
}

std::u16string_view TrimView(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return s.substr(b, e - b);
}

bool ReadTimeLine(std::u16string_view line, int64_t& start, int64_t& end) {
  const size_t arrow = line.find(kTimeArrow);
  if (arrow == std::u16string_view::npos) return false;
  std::u16string_view after = TrimView(line.substr(arrow + kTimeArrow.size()));
  after = after.substr(0, std::min(after.size(), after.find_first_of(u" \t")));
  return ReadTime(TrimView(line.substr(0, arrow)), start, nullptr) && ReadTime(after, end, nullptr);
}

bool IsTimeLine(std::u16string_view line) {
  int64_t a, b;
  return ReadTimeLine(line, a, b);
}

// Every line break made CR LF and the text trimmed, in place: the text as
// joining its lines with CR LF and trimming leaves it.
void CrLfBreaksTrimmed(WideString& t) {
  size_t lone = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') ++i;
    else if (t[i] == u'\r' || t[i] == u'\n') ++lone;
  }
  if (lone) {
    WideString out;
    out.reserve(t.size() + lone);
    ForEachLine(t, [&out](std::u16string_view line) { (out += line) += u"\r\n"; });
    t.swap(out);
  }
  size_t e = t.size();
  while (e > 0 && t[e - 1] <= u' ') --e;
  t.resize(e);
  size_t b = 0;
  while (b < t.size() && t[b] <= u' ') ++b;
  t.erase(0, b);
}

// Whether a cue whose text ends with `last` (0: an empty text) takes in the
// cue after it: not when it is empty or ends a sentence or a tag.
bool TakesInNext(char16_t last) {
  return last && !(last == u'>' || last == u'.' || last == u'?' || last == u'!');
}

bool TakesInNext(std::u16string_view text) {
  text = TrimView(text);
  return TakesInNext(text.empty() ? char16_t(0) : text.back());
}

constexpr std::u16string_view kRecordTags[] = {u"[quel1]", u"[/quel1][quel2]", u"[/quel2][quel3]", u"[/quel3][quel4]",
                                                u"[/quel4]"};

// A cue, or a run of cues merged into one, on its way from the SRT text to
// the markup. Its text is not copied out: [bodyFrom, bodyTo) is the stretch
// of the SRT text from the first cue's first text line to the last cue's
// last one, and the text is made from it as the record is written.
struct StreamCue {
  WideString start, end;
  size_t bodyFrom = 0, bodyTo = 0;
  char16_t last = 0;  // the last character of the text; 0 while it is empty
};

// The text of a run of cues, from its stretch of the SRT text: the text lines
// of each cue joined by blanks, and the cues' texts joined by blanks.
void AppendRunText(std::u16string_view body, WideString& out) {
  bool inCue = true, hasText = false;
  ForEachLine(body, [&](std::u16string_view line) {
    if (IsTimeLine(line)) {
      out += u' ';
      inCue = true;
      hasText = false;
      return;
    }
    std::u16string_view text = TrimView(line);
    if (text.empty()) {
      inCue = false;
      return;
    }
    if (!inCue) return;
    if (hasText) out += u' ';
    out += text;
    hasText = true;
  });
}

// Appends markup records.
struct MarkupWriter {
  WideString out;
  static size_t TagsSize() {
    size_t n = 0;
    for (auto t : kRecordTags) n += t.size();
    return n;
  }
  void Add(std::u16string_view start, std::u16string_view end, std::u16string_view text,
           std::u16string_view translation) {
    const std::u16string_view cells[] = {start, end, text, translation};
    for (size_t k = 0; k < 4; ++k) (out += kRecordTags[k]) += cells[k];
    out += kRecordTags[4];
  }
  // A record of a run of cues of srt, with an empty translation.
  void Add(std::u16string_view srt, const StreamCue& cue) {
    (((out += kRecordTags[0]) += cue.start) += kRecordTags[1]) += cue.end;
    out += kRecordTags[2];
    AppendRunText(srt.substr(cue.bodyFrom, cue.bodyTo - cue.bodyFrom), out);
    (out += kRecordTags[3]) += kRecordTags[4];
  }
};

struct StreamWriter {
  std::u16string_view srt;
  MarkupWriter& w;
  void operator()(const StreamCue& cue) { w.Add(srt, cue); }
  void Finish() {}
};

// One merging pass (as mergesubtitle) over a stream of cues: it holds back at
// most one cue, the one that may still take in the next.
template <class Next>
struct MergePass {
  Next& next;
  std::optional<StreamCue> held;
  void operator()(const StreamCue& cue) {
    if (!held) {
      held = cue;
    } else if (TakesInNext(held->last)) {
      held->end = cue.end;
      held->bodyTo = cue.bodyTo;
      if (cue.last) held->last = cue.last;
      next(*held);
      held.reset();
    } else {
      next(*held);
      held = cue;
    }
  }
  void Finish() {
    if (held) next(*held);
    held.reset();
    next.Finish();
  }
};

// The cues of an SRT text as parseAsrttoapr reads them, handed on one by one.
template <class Next>
void StreamSrtCues(std::u16string_view srt, Next& next) {
  std::optional<StreamCue> cue;
  bool inCue = false;
  ForEachLine(srt, [&](std::u16string_view line) {
    const size_t lineEnd = size_t(line.data() - srt.data()) + line.size();
    int64_t startMs, endMs;
    if (ReadTimeLine(line, startMs, endMs)) {
      if (cue) next(*cue);
      // The cue's text starts on the next line.
      size_t from = lineEnd;
      if (from < srt.size()) from += (srt[from] == u'\r' && from + 1 < srt.size() && srt[from + 1] == u'\n') ? 2 : 1;
      cue = StreamCue{gettimefromnumber(startMs), gettimefromnumber(endMs), from, from, 0};
      inCue = true;
      return;
    }
    if (!cue) return;
    std::u16string_view text = TrimView(line);
    if (text.empty()) {
      inCue = false;
      return;
    }
    if (!inCue) return;
    cue->bodyTo = lineEnd;
    cue->last = text.back();
  });
  if (cue) next(*cue);
  next.Finish();
}

}  // namespace

void parseAsrttoapr(const std::vector<WideString>& lines, WideTable& cueTable) {
  cueTable.clear();
  bool inCue = false;
  for (const WideString& line : lines) {
    int64_t startMs, endMs;
    if (ReadTimeLine(line, startMs, endMs)) {
      std::vector<WideString> row(kSrtCueCells);
      row[cueStart] = gettimefromnumber(startMs);
      row[cueEnd] = gettimefromnumber(endMs);
      cueTable.push_back(std::move(row));
      inCue = true;
      continue;
    }
    if (cueTable.empty()) continue;
    std::u16string_view text = TrimView(line);
    // A line of blanks separates cues just as an empty one does; otherwise
    // the next cue's number would be glued to this cue's text.
    if (text.empty()) {
      inCue = false;
      continue;
    }
    if (!inCue) continue;  // a cue number
    // Both texts are kept trimmed, so a text line is appended in place.
    auto& row = cueTable.back();
    WideString& joined = CellOf(row, cueEnglish);
    if (!joined.empty()) joined += u"\r\n\r\n";
    joined += text;
    WideString& flat = CellOf(row, cueTranslation);
    if (!flat.empty()) flat += u' ';
    flat += text;
  }
}

void mergesubtitle(WideTable& cueTable) {
  size_t w = 0;
  for (size_t r = 0; r < cueTable.size(); ++w) {
    size_t i = r++;
    if (r < cueTable.size() && TakesInNext(CellOf(cueTable[i], cueEnglish))) {
      auto& row = cueTable[i];
      auto& next = cueTable[r++];
      CellOf(row, cueEnd) = std::move(CellOf(next, cueEnd));
      (CellOf(row, 2) += u' ') += CellOf(next, 2);
      (CellOf(row, 3) += u' ') += CellOf(next, 3);
    }
    if (w != i) cueTable[w] = std::move(cueTable[i]);
  }
  cueTable.resize(w);
}

WideString formatQuel_fromsrttext(std::u16string_view srt, WideTable& cueTable) {
  parseAsrttoapr(rtl::SplitLines(srt), cueTable);
  mergesubtitle(cueTable);
  mergesubtitle(cueTable);
  MarkupWriter w;
  for (auto& row : cueTable) w.Add(CellOf(row, 0), CellOf(row, 1), CellOf(row, 3), CellOf(row, 4));
  return std::move(w.out);
}

WideString formatQuel_fromsrttext(std::u16string_view srt) {
  // The markup is never longer than the SRT text with a record's tags for
  // each time line; pages of the reserve that are never written cost nothing.
  size_t timeLines = 0;
  for (size_t at = srt.find(kTimeArrow); at != std::u16string_view::npos; at = srt.find(kTimeArrow, at)) {
    ++timeLines;
    at = srt.find_first_of(u"\r\n", at);
  }
  MarkupWriter w;
  w.out.reserve(srt.size() + timeLines * MarkupWriter::TagsSize());
  StreamWriter write{srt, w};
  MergePass<StreamWriter> second{write, {}};
  MergePass<MergePass<StreamWriter>> first{second, {}};
  StreamSrtCues(srt, first);
  return std::move(w.out);
}

void filtersubtitle_translateit(std::u16string_view markup, WideTable& cueTable) {
  constexpr std::u16string_view kOpen = u"[quel1]";
  constexpr std::u16string_view kClose = u"[/quel4]";
  constexpr auto npos = std::u16string_view::npos;
  cueTable.clear();
  size_t records = 0;
  for (size_t at = markup.find(kOpen); at != npos; at = markup.find(kOpen, at + kOpen.size())) ++records;
  cueTable.reserve(records);
  size_t pos = 0;
  while (pos < markup.size()) {
    size_t open = markup.find(kOpen, pos);
    if (open == npos) break;
    // The record runs to its "[/quel4]"; a record cut short ends where the
    // next one opens, or with the text. Either way reading moves past it.
    size_t body = open + kOpen.size();
    size_t nextOpen = markup.find(kOpen, body);
    size_t limit = nextOpen == npos ? markup.size() : nextOpen;
    size_t close = markup.substr(0, limit).find(kClose, body);
    size_t end = close != npos ? close + kClose.size() : limit;
    std::u16string_view record = markup.substr(open, end - open);

    std::vector<WideString> row(kCueCells);
    row[cueStart] = Between(record, u"[quel1]", u"[/quel1]");
    row[cueEnd] = Between(record, u"[quel2]", u"[/quel2]");
    WideString text = Between(record, u"[quel3]", u"[/quel3]");
    size_t sep = text.find(kMakerSeparator);
    if (sep != WideString::npos) {
      row[cueEnglish] = text.substr(0, sep);
      row[cueMakerChinese] = text.substr(sep + kMakerSeparator.size());
    } else {
      row[cueEnglish] = std::move(text);
    }
    row[cueTranslation] = Between(record, u"[quel4]", u"[/quel4]");
    cueTable.push_back(std::move(row));
    pos = end;
  }
}

WideString ReadUserTextFile(std::u16string_view path) {
  WideString text, why;
  if (!rtl::TryDecodeUserText(rtl::ReadFileBytes(path), text, &why))
    throw ETextFileRefused(u"无法识别文件的文字编码（" + why + u"）: " + WideString(path));
  return text;
}

void WriteSrtFile(std::u16string_view path, std::u16string_view text) {
  rtl::WriteFileBytes(path, "\xEF\xBB\xBF" + rtl::WideToUtf8(text));
}

WideString loadtexfile(std::u16string_view path, bool unscramble) {
  if (!rtl::FileExists(path)) return {};
  WideString text = ReadUserTextFile(path);
  CrLfBreaksTrimmed(text);
  if (unscramble) text = Unscramble(text);
  return text;
}

namespace {
// A subtitle file's text for the markup writer; empty for a missing or empty file.
WideString SrtFileText(std::u16string_view path, bool unscramble) {
  WideString text = loadtexfile(path, false);
  if (!text.empty() && unscramble) text = Unscramble(text);
  return text;
}
}  // namespace

WideString loadlocalsrt_formatQuel(std::u16string_view path, bool unscramble, WideTable& cueTable) {
  WideString text = SrtFileText(path, unscramble);
  return text.empty() ? WideString() : formatQuel_fromsrttext(text, cueTable);
}

WideString loadlocalsrt_formatQuel(std::u16string_view path, bool unscramble) {
  WideString text = SrtFileText(path, unscramble);
  return text.empty() ? WideString() : formatQuel_fromsrttext(text);
}

WideString get_relatedFile(std::u16string_view path, int n, std::u16string_view ext) {
  return rtl::Copy(path, 1, int64_t(path.size()) - n) + WideString(ext);
}

bool TryGetTimeNumber(std::u16string_view text, int64_t& ms) {
  int64_t v;
  if (!ReadTime(text, v, nullptr)) return false;
  ms = v;
  return true;
}

int64_t gettimenumber(std::u16string_view text) {
  int64_t ms = 0;
  std::u16string_view bad;
  if (!ReadTime(text, ms, &bad))
    throw EConvertError(rtl::FormatW(Utf8ToWide(rtl::msg::InvalidInteger), {WideString(bad)}));
  return ms;
}

WideString gettimefromnumber(int64_t ms) {
  if (ms < 0) ms = 0;
  return Padded(ms / 3600000, 2) + u":" + Padded(ms % 3600000 / 60000, 2) + u":" + Padded(ms % 60000 / 1000, 2) +
         u"," + Padded(ms % 1000, 3);
}

WideString getCurrentTimeString() {
  rtl::SYSTEMTIME st;
  rtl::GetSystemTime(&st);
  // The milliseconds keep three digits: they are the fraction of the second.
  return rtl::IntToStrW(st.wHour + 8) + u":" + rtl::IntToStrW(st.wMinute) + u":" + rtl::IntToStrW(st.wSecond) + u"," +
         Padded(st.wMilliseconds, 3);
}

}  // namespace app
