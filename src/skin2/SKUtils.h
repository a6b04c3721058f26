// Values of a skin ini as text: rectangles, points, booleans, font styles,
// alignments and lists of lines, read from and written to an ini object
// under a section and an ident.
#pragma once

#include <map>

#include "classlib/Classes.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Graphics.h"
#include "classlib/IniFiles.h"
#include "platform/rtl/windef.h"

namespace skutils {

RECT NullRect();
// True when the width is below 1 or the height is not above 0.
bool IsNullRect(const RECT& r);
// True when either coordinate is 0.
bool IsNullPoint(const POINT& p);

// Comma-separated decimal fields; blanks and other characters are skipped, a
// minus sign right before a field's first digit makes the field negative.
// A missing or digit-less field raises EConvertError.
RECT StrToRect(const AnsiString& text);
POINT StrToPoint(const AnsiString& text);
AnsiString RectToStr(const RECT& r);
AnsiString PointToStr(const POINT& p);

// The numbered keys of a section: "<prefix><i>" for every whole number i
// from 0 below `count` that the section holds (first value of a key wins),
// and how many keys the section holds in all. Counts read from a file are
// bounded by `keys`: a list never grows past what the section really has.
struct IndexedKeys {
  int keys = 0;
  std::map<int, AnsiString> values;
  AnsiString Value(int i) const {
    auto it = values.find(i);
    return it == values.end() ? AnsiString() : it->second;
  }
};
IndexedKeys ReadIndexedKeys(TCustomIniFile* ini, const AnsiString& section, const AnsiString& prefix, int count);

RECT ReadRect(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident);
POINT ReadPoint(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident);
// True only when the stored integer is 1.
bool ReadBoolean(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident);
TFontStyles ReadFontStyles(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident);
TAlignment ReadAlignment(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident);
// Appends the lines stored under ident + "linecount" / ident + "line" + i.
void ReadStrings(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident, TStrings* list);
// Appends the items stored under ident + "count" / "0", "1", ...
void ReadList(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident, TStrings* list);

void WriteRect(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident, const RECT& r);
void WritePoint(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident, const POINT& p);
void WriteBoolean(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident, bool value);
void WriteFontStyles(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident, TFontStyles styles);
void WriteAlignment(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident, TAlignment a);
void WriteStrings(TCustomIniFile* ini, const AnsiString& section, const AnsiString& ident, TStrings* list);

AnsiString FontStylesToStr(TFontStyles styles);
TFontStyles StrToFontStyles(const AnsiString& text);
AnsiString AlignmentToStr(TAlignment a);
TAlignment StrToAlignment(const AnsiString& text);

}  // namespace skutils
