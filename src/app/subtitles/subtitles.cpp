#include "app/subtitles/subtitles.h"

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

bool IsTimeLine(std::u16string_view line) { return line.find(kTimeArrow) != std::u16string_view::npos; }

// One part of a time text as a decimal integer (no "$" or "0x" hex forms).
bool TryDecimalPart(std::u16string_view part, int& value) {
  for (char16_t c : part)
    if (c == u'$' || c == u'x' || c == u'X') return false;
  return rtl::TryStrToInt(part, value);
}

struct TimeParts {
  std::u16string_view h, m, s, z;
};

// Splits "h:m:s,z": hours before the first ":", minutes before the second,
// seconds before the ",", milliseconds after it. A missing separator leaves
// the parts from there on empty.
TimeParts SplitTime(std::u16string_view t) {
  TimeParts p;
  size_t a = t.find(u':');
  if (a == std::u16string_view::npos) return p;
  p.h = t.substr(0, a);
  std::u16string_view rest = t.substr(a + 1);
  size_t b = rest.find(u':');
  if (b == std::u16string_view::npos) return p;
  p.m = rest.substr(0, b);
  rest = rest.substr(b + 1);
  size_t c = rest.find(u',');
  if (c == std::u16string_view::npos) return p;
  p.s = rest.substr(0, c);
  p.z = rest.substr(c + 1);
  return p;
}

WideString Padded(int64_t v, size_t width) {
  WideString s = rtl::IntToStrW(v);
  if (s.size() < width) s.insert(0, width - s.size(), u'0');
  return s;
}

WideString Unscramble(std::u16string_view scrambled) {
  return AnsiToWide(Dec(WideToAnsi(scrambled)));
}

}  // namespace

void parseAsrttoapr(const std::vector<WideString>& lines, WideTable& cueTable) {
  cueTable.clear();
  bool inCue = false;
  size_t counter = 2;
  for (const WideString& line : lines) {
    if (IsTimeLine(line)) {
      size_t arrow = line.find(kTimeArrow);
      std::vector<WideString> row(kSrtCueCells);
      row[cueStart] = rtl::Trim(std::u16string_view(line).substr(0, arrow));
      row[cueEnd] = rtl::Trim(std::u16string_view(line).substr(arrow + kTimeArrow.size()));
      cueTable.push_back(std::move(row));
      counter = 2;
      inCue = true;
      continue;
    }
    if (cueTable.empty()) continue;
    WideString text = rtl::Trim(std::u16string_view(line));
    // A line of blanks separates cues just as an empty one does; otherwise
    // the next cue's number would be glued to this cue's text.
    if (text.empty()) {
      inCue = false;
      continue;
    }
    if (!inCue) continue;  // a cue number
    if (counter < 3) counter = 3;
    auto& row = cueTable.back();
    WideString& joined = CellOf(row, cueEnglish);
    joined = rtl::Trim(std::u16string_view(joined + WideString(kCrLf) + WideString(kCrLf) + text));
    WideString& flat = CellOf(row, counter);
    flat = rtl::Trim(std::u16string_view(flat + u" " + text));
  }
}

void mergesubtitle(WideTable& cueTable) {
  for (size_t i = 0; i + 1 < cueTable.size(); ++i) {
    auto& row = cueTable[i];
    WideString text = rtl::Trim(std::u16string_view(CellOf(row, cueEnglish)));
    if (text.empty()) continue;
    char16_t last = text.back();
    if (last == u'>' || last == u'.' || last == u'?' || last == u'!') continue;
    auto& next = cueTable[i + 1];
    CellOf(row, cueEnd) = CellOf(next, cueEnd);
    CellOf(row, 2) += u" " + CellOf(next, 2);
    CellOf(row, 3) += u" " + CellOf(next, 3);
    cueTable.erase(cueTable.begin() + std::ptrdiff_t(i + 1));
  }
}

WideString formatQuel_fromsrttext(std::u16string_view srt, WideTable& cueTable) {
  parseAsrttoapr(rtl::SplitLines(srt), cueTable);
  mergesubtitle(cueTable);
  mergesubtitle(cueTable);
  WideString out;
  for (auto& row : cueTable) {
    out += u"[quel1]" + CellOf(row, 0) + u"[/quel1][quel2]" + CellOf(row, 1) + u"[/quel2][quel3]" +
           CellOf(row, 3) + u"[/quel3][quel4]" + CellOf(row, 4) + u"[/quel4]";
  }
  return out;
}

WideString formatQuel_fromsrttext(std::u16string_view srt) {
  WideTable work;
  return formatQuel_fromsrttext(srt, work);
}

void filtersubtitle_translateit(std::u16string_view markup, WideTable& cueTable) {
  constexpr std::u16string_view kOpen = u"[quel1]";
  constexpr std::u16string_view kClose = u"[/quel4]";
  constexpr auto npos = std::u16string_view::npos;
  cueTable.clear();
  size_t pos = 0;
  while (pos < markup.size()) {
    size_t open = markup.find(kOpen, pos);
    if (open == npos) break;
    // The record runs to its "[/quel4]"; a record cut short ends where the
    // next one opens, or with the text. Either way reading moves past it.
    size_t body = open + kOpen.size();
    size_t close = markup.find(kClose, body);
    size_t nextOpen = markup.find(kOpen, body);
    size_t end;
    if (close != npos && (nextOpen == npos || close < nextOpen)) end = close + kClose.size();
    else if (nextOpen != npos) end = nextOpen;
    else end = markup.size();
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

WideString loadtexfile(std::u16string_view path, bool unscramble) {
  if (!rtl::FileExists(path)) return {};
  WideString decoded = rtl::DecodeText(rtl::ReadFileBytes(path));
  WideString text = rtl::Trim(std::u16string_view(rtl::JoinLines(rtl::SplitLines(std::u16string_view(decoded)))));
  if (unscramble) text = Unscramble(text);
  return text;
}

WideString loadlocalsrt_formatQuel(std::u16string_view path, bool unscramble, WideTable& cueTable) {
  WideString text = rtl::Trim(std::u16string_view(loadtexfile(path, false)));
  if (text.empty()) return {};
  if (unscramble) text = Unscramble(text);
  return formatQuel_fromsrttext(text, cueTable);
}

WideString loadlocalsrt_formatQuel(std::u16string_view path, bool unscramble) {
  WideTable work;
  return loadlocalsrt_formatQuel(path, unscramble, work);
}

WideString get_relatedFile(std::u16string_view path, int n, std::u16string_view ext) {
  return rtl::Copy(path, 1, int64_t(path.size()) - n) + WideString(ext);
}

bool TryGetTimeNumber(std::u16string_view text, int64_t& ms) {
  TimeParts p = SplitTime(text);
  int h, m, s, z;
  if (!TryDecimalPart(p.h, h) || !TryDecimalPart(p.m, m) || !TryDecimalPart(p.s, s) || !TryDecimalPart(p.z, z))
    return false;
  ms = int64_t(h) * 3600000 + int64_t(m) * 60000 + int64_t(s) * 1000 + z;
  return true;
}

int64_t gettimenumber(std::u16string_view text) {
  TimeParts p = SplitTime(text);
  int64_t total = 0;
  const std::pair<std::u16string_view, int64_t> parts[] = {{p.h, 3600000}, {p.m, 60000}, {p.s, 1000}, {p.z, 1}};
  for (const auto& [part, scale] : parts) {
    int v;
    if (!TryDecimalPart(part, v))
      throw EConvertError(rtl::FormatW(Utf8ToWide(rtl::msg::InvalidInteger), {WideString(part)}));
    total += int64_t(v) * scale;
  }
  return total;
}

WideString gettimefromnumber(int64_t ms) {
  if (ms < 0) ms = 0;
  return Padded(ms / 3600000, 2) + u":" + Padded(ms % 3600000 / 60000, 2) + u":" + Padded(ms % 60000 / 1000, 2) +
         u"," + Padded(ms % 1000, 3);
}

WideString getCurrentTimeString() {
  rtl::SYSTEMTIME st;
  rtl::GetSystemTime(&st);
  return rtl::IntToStrW(st.wHour + 8) + u":" + rtl::IntToStrW(st.wMinute) + u":" + rtl::IntToStrW(st.wSecond) + u"," +
         rtl::IntToStrW(st.wMilliseconds);
}

}  // namespace app
