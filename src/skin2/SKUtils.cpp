/*
 * Converts skin values between their ini text form and RECT, POINT, bool, TFontStyles, TAlignment
 * and string lists, and reads or writes them through a TCustomIniFile. Each Read function fetches
 * a string or integer with a default and hands it to the matching StrTo parser. Each Write
 * function formats with the matching ToStr counterpart, so a value written here reads back as the
 * same value. Line lists go through ReadIndexedKeys, which scans a section once and collects its
 * numbered keys rather than looking up each index.
 */
#include "skin2/SKUtils.h"

#include <algorithm>
#include <string>
#include <vector>

namespace skutils {

namespace {

// Splits at commas; keeps the digits of each field and a minus sign that
// comes before the field's first digit.
std::vector<std::string> NumberFields(const AnsiString& text, size_t wanted) {
  // Starts with one empty field, so text with no commas yields one field and n commas yield n+1.
  // Example: "-x-3, 1-2" gives "-3" (a minus, an ignored x, a second minus that keeps "-", then 3)
  // and "12" (a minus after a digit is dropped).
  std::vector<std::string> fields(1);
  for (char c : text) {
    if (c == ',') {
      fields.emplace_back();
      continue;
    }
    std::string& f = fields.back();
    if (c >= '0' && c <= '9') {
      f += c;
    } else if (c == '-' && (f.empty() || f == "-")) {
      f = "-";
    }
  }
  // Pads with empty fields up to `wanted` but never trims, so callers read only the first fields
  // and ignore any extras.
  fields.resize(std::max(fields.size(), wanted));
  return fields;
}

int FieldValue(const std::string& f) { return rtl::StrToInt(f); }

}  // namespace

RECT NullRect() { return RECT{0, 0, 0, 0}; }

// Example: {5,5,5,10} has width 0 and counts as null.
bool IsNullRect(const RECT& r) { return r.right - r.left < 1 || r.bottom - r.top <= 0; }

bool IsNullPoint(const POINT& p) { return p.x == 0 || p.y == 0; }

RECT StrToRect(const AnsiString& text) {
  auto f = NumberFields(text, 4);
  return RECT{FieldValue(f[0]), FieldValue(f[1]), FieldValue(f[2]), FieldValue(f[3])};
}

POINT StrToPoint(const AnsiString& text) {
  auto f = NumberFields(text, 2);
  return POINT{FieldValue(f[0]), FieldValue(f[1])};
}

AnsiString RectToStr(const RECT& r) {
  return rtl::IntToStr(r.left) + "," + rtl::IntToStr(r.top) + "," + rtl::IntToStr(r.right) + "," +
         rtl::IntToStr(r.bottom);
}

AnsiString PointToStr(const POINT& p) { return rtl::IntToStr(p.x) + "," + rtl::IntToStr(p.y); }

RECT ReadRect(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident) {
  // A missing key falls back to "0,0,0,0", which parses to the same rectangle as NullRect.
  return StrToRect(ini->ReadString(section, ident, "0,0,0,0"));
}

POINT ReadPoint(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident) {
  return StrToPoint(ini->ReadString(section, ident, "0,0"));
}

bool ReadBoolean(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident) {
  return ini->ReadInteger(section, ident, 0) == 1;
}

namespace {
struct StyleWord {
  TFontStyle style;
  const char* word;
};
constexpr StyleWord kStyleWords[] = {
    {fsBold, "fsbold"}, {fsItalic, "fsitalic"}, {fsUnderline, "fsunderline"}, {fsStrikeOut, "fsstrikeout"}};
}  // namespace

// Each lowercase word is matched anywhere in the text, so separators and order don't matter:
// "fsbold,fsitalic" and "fsitalic fsbold" give the same set. Text with none of the words gives an
// empty set.
TFontStyles StrToFontStyles(const AnsiString& text) {
  TFontStyles s;
  for (const auto& w : kStyleWords)
    if (text.find(w.word) != AnsiString::npos) s.Include(w.style);
  return s;
}

// Emits the words in table order joined by commas, the form StrToFontStyles reads back; an empty
// set gives an empty string.
AnsiString FontStylesToStr(TFontStyles styles) {
  AnsiString out;
  for (const auto& w : kStyleWords) {
    if (!styles.Contains(w.style)) continue;
    if (!out.empty()) out += ",";
    out += w.word;
  }
  return out;
}

TAlignment StrToAlignment(const AnsiString& text) {
  if (text == "tacenter") return taCenter;
  if (text == "taleftjustify") return taLeftJustify;
  // Any other text, including an empty one, falls through to right-justify.
  return taRightJustify;
}

AnsiString AlignmentToStr(TAlignment a) {
  switch (a) {
    case taLeftJustify: return "taleftjustify";
    case taRightJustify: return "tarightjustify";
    // Alignments other than left and right are written as "tacenter".
    default: return "tacenter";
  }
}

TFontStyles ReadFontStyles(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident) {
  return StrToFontStyles(ini->ReadString(section, ident, ""));
}

TAlignment ReadAlignment(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident) {
  // Only a missing key yields the "tacenter" default; a key stored with an empty value falls to
  // right-justify in StrToAlignment.
  return StrToAlignment(ini->ReadString(section, ident, "tacenter"));
}

IndexedKeys ReadIndexedKeys(TCustomIniFile* ini, const AnsiString& section, const AnsiString& prefix, int count) {
  IndexedKeys out;
  TStringList lines;
  // Reads the whole section once as name=value lines instead of making one lookup per index.
  ini->ReadSectionValues(section, &lines);
  const AnsiString lowPrefix = rtl::LowerCase(prefix);
  for (int l = 0; l < lines.Count(); ++l) {
    const AnsiString& line = lines[l];
    const size_t eq = line.find('=');
    if (eq == AnsiString::npos) continue;
    // Counts every line with an '=', whatever its key, so `keys` bounds how many indices a list
    // can claim.
    ++out.keys;
    // The key is the prefix (any case) and a decimal number as IntToStr
    // writes it.
    const AnsiString key = rtl::LowerCase(line.substr(0, eq));
    // The key must be strictly longer than the prefix so that at least one digit remains after it.
    if (key.size() <= lowPrefix.size() || key.compare(0, lowPrefix.size(), lowPrefix) != 0) continue;
    const std::string_view digits = std::string_view(key).substr(lowPrefix.size());
    // Ten digits at most fit in a long long without overflow. A leading zero is allowed only for
    // "0" itself, so "line01" never aliases "line1".
    if (digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) continue;
    long long i = 0;
    bool number = true;
    for (char c : digits) {
      // A non-digit only clears the flag; the value accumulated so far is then ignored.
      if (c < '0' || c > '9') number = false;
      i = i * 10 + (c - '0');
    }
    // A zero or negative count admits no index, and emplace keeps the first value when a key
    // repeats. Example: with prefix "line" and count 3, the key "Line2" fills values[2], while
    // "line3" is dropped.
    if (number && i < count) out.values.emplace(int(i), line.substr(eq + 1));
  }
  return out;
}

void ReadStrings(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident, TStrings* list) {
  const int count = ini->ReadInteger(section, ident + "linecount", 0);
  const IndexedKeys lines = ReadIndexedKeys(ini, section, ident + "line", count);
  // Indices with no stored key add an empty line via Value. Example: linecount=1000 in a section
  // of 4 keys appends at most 4 lines.
  for (int i = 0; i < std::min(count, lines.keys); ++i) list->Add(lines.Value(i));
}

void ReadList(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident, TStrings* list) {
  const int count = ini->ReadInteger(section, ident + "count", 0);
  // The empty prefix makes the bare numeric keys "0", "1", ... the items, independent of ident.
  const IndexedKeys items = ReadIndexedKeys(ini, section, "", count);
  for (int i = 0; i < std::min(count, items.keys); ++i) list->Add(items.Value(i));
}

void WriteRect(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident, const RECT& r) {
  ini->WriteString(section, ident, RectToStr(r));
}

void WritePoint(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident, const POINT& p) {
  ini->WriteString(section, ident, PointToStr(p));
}

void WriteBoolean(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident, bool value) {
  ini->WriteInteger(section, ident, value ? 1 : 0);
}

void WriteFontStyles(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident, TFontStyles styles) {
  ini->WriteString(section, ident, FontStylesToStr(styles));
}

void WriteAlignment(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident, TAlignment a) {
  ini->WriteString(section, ident, AlignmentToStr(a));
}

void WriteStrings(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident, TStrings* list) {
  // The count is written first. Lines above a new, smaller count stay in the file, but ReadStrings
  // stops at the count.
  ini->WriteInteger(section, ident + "linecount", list->Count());
  for (int i = 0; i < list->Count(); ++i) ini->WriteString(section, ident + "line" + rtl::IntToStr(i), list->Get(i));
}

}  // namespace skutils
