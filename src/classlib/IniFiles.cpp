/*
 * Reads and writes ini text as sections of trimmed "key=value" lines. TIniContent turns raw lines
 * into sections and back again. Comments, blank lines and lines before the first header are
 * dropped, so a save never writes them back. TMemIniFile keeps one TIniContent, filled by the
 * constructor or by SetStrings and written only by UpdateFile. TIniFile loads a fresh TIniContent
 * from the file for every call and saves it after each change. The typed reads and writes of
 * TCustomIniFile all go through the virtual ReadString and WriteString, so both kinds treat them
 * the same way.
 */
#include "classlib/IniFiles.h"

#include "platform/rtl/files.h"

namespace {

// Case-insensitive comparison used for every section and key lookup in this file.
bool Same(const AnsiString& a, const AnsiString& b) { return rtl::SameText(std::string_view(a), std::string_view(b)); }

std::vector<AnsiString> ReadLines(const WideString& fileName) {
  std::string bytes;
  // An empty name or an unreadable file gives no lines, so loading yields empty content instead of
  // an error.
  if (fileName.empty() || !rtl::TryReadFileBytes(fileName, bytes)) return {};
  return rtl::SplitLines(std::string_view(bytes));
}

void WriteLines(const WideString& fileName, const std::vector<AnsiString>& lines) {
  // Any exception from writing is left to the caller; TIniFile::WriteString turns one into
  // EIniFileException.
  rtl::WriteFileBytes(fileName, rtl::JoinLines(lines));
}

}  // namespace

// ================================================================ TCustomIniFile

int TCustomIniFile::ReadInteger(const AnsiString& section, const AnsiString& ident, int def) {
  // Reading with an empty default means a missing key and unparsable text both end in def: "42"
  // gives 42, while "" or "abc" gives def.
  AnsiString s = ReadString(section, ident, AnsiString());
  int v;
  return rtl::TryStrToInt(std::string_view(s), v) ? v : def;
}

void TCustomIniFile::WriteInteger(const AnsiString& section, const AnsiString& ident, int value) {
  WriteString(section, ident, rtl::IntToStr(value));
}

bool TCustomIniFile::ReadBool(const AnsiString& section, const AnsiString& ident, bool def) {
  // The default passes through as 1 or 0, so a missing or non-numeric value returns def unchanged,
  // while "2" or "-1" read as true.
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const AnsiString& section, const AnsiString& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const AnsiString& section, const AnsiString& ident, double def) {
  AnsiString s = ReadString(section, ident, AnsiString());
  double v;
  return rtl::TryStrToFloat(std::string_view(s), v) ? v : def;
}

void TCustomIniFile::WriteFloat(const AnsiString& section, const AnsiString& ident, double value) {
  WriteString(section, ident, rtl::FloatToStr(value));
}

bool TCustomIniFile::SectionExists(const AnsiString& section) {
  TStringList sections;
  // Goes through the virtual ReadSections, so for TIniFile this reads the whole file once per
  // call.
  ReadSections(&sections);
  for (int i = 0; i < sections.Count(); ++i)
    if (Same(sections[i], section)) return true;
  return false;
}

bool TCustomIniFile::ValueExists(const AnsiString& section, const AnsiString& ident) {
  TStringList keys;
  ReadSection(section, &keys);
  // A key counts even when its value is empty, since ReadSection lists every line that has an "=".
  return keys.IndexOf(ident) >= 0;
}

// ================================================================ TIniContent

AnsiString TIniContent::KeyOf(const AnsiString& line) {
  // The key is the text before the first "=": "a=b=c" has key "a" and value "b=c"; a line without
  // "=" gives an empty key and value.
  size_t p = line.find('=');
  return p == AnsiString::npos ? AnsiString() : line.substr(0, p);
}

AnsiString TIniContent::ValueOf(const AnsiString& line) {
  size_t p = line.find('=');
  return p == AnsiString::npos ? AnsiString() : line.substr(p + 1);
}

int TIniContent::IndexOfKey(const Section& s, const AnsiString& key) {
  // Lines without "=" are skipped so a bare word never matches a key; with duplicate keys the
  // first line wins.
  for (size_t i = 0; i < s.lines.size(); ++i)
    if (s.lines[i].find('=') != AnsiString::npos && Same(KeyOf(s.lines[i]), key)) return int(i);
  return -1;
}

void TIniContent::Parse(const std::vector<AnsiString>& lines) {
  // Parsing replaces the content, so a second call does not merge with earlier sections.
  sections.clear();
  Section* cur = nullptr;
  for (const AnsiString& raw : lines) {
    AnsiString s = rtl::Trim(std::string_view(raw));
    // Lines are trimmed first, so an indented ";" line is a comment too and is not kept.
    if (s.empty() || s[0] == ';') continue;
    if (s[0] == '[' && s.back() == ']') {
      // Header names are trimmed inside the brackets: "[ Main ]" gives "Main"; "[abc" without a
      // closing bracket is an ordinary line.
      AnsiString name = rtl::Trim(std::string_view(s).substr(1, s.size() - 2));
      // A repeated header, in any letter case, continues the earlier section, so duplicates merge
      // into one.
      cur = Find(name);
      if (!cur) cur = &Add(name);
      continue;
    }
    // Lines before the first header belong to no section and are dropped.
    if (!cur) continue;
    size_t p = s.find('=');
    // Key and value are trimmed around the first "=": "  a = b " is stored as "a=b".
    if (p != AnsiString::npos)
      cur->lines.push_back(rtl::Trim(std::string_view(s).substr(0, p)) + "=" +
                           rtl::Trim(std::string_view(s).substr(p + 1)));
    else
      cur->lines.push_back(s);
  }
}

std::vector<AnsiString> TIniContent::Lines() const {
  std::vector<AnsiString> out;
  for (size_t i = 0; i < sections.size(); ++i) {
    // An empty line goes between sections but not before the first; a section with no lines still
    // writes its header.
    if (i > 0) out.emplace_back();
    out.push_back("[" + sections[i].name + "]");
    for (const AnsiString& l : sections[i].lines) out.push_back(l);
  }
  return out;
}

TIniContent::Section* TIniContent::Find(const AnsiString& name) {
  // The pointer points into the vector, so a later Add may invalidate it.
  for (Section& s : sections)
    if (Same(s.name, name)) return &s;
  return nullptr;
}

TIniContent::Section& TIniContent::Add(const AnsiString& name) {
  // No duplicate check; callers use Find first.
  sections.push_back(Section{name, {}});
  return sections.back();
}

void TIniContent::Erase(const AnsiString& name) {
  for (auto it = sections.begin(); it != sections.end(); ++it)
    if (Same(it->name, name)) {
      sections.erase(it);
      return;
    }
}

// ================================================================ TMemIniFile

TMemIniFile::TMemIniFile(const WideString& fileName) : TCustomIniFile(fileName) { LoadValues(); }

void TMemIniFile::LoadValues() { content_.Parse(ReadLines(FileName())); }

// Unlike TIniFile, quotes around a value are kept.
AnsiString TMemIniFile::ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def) {
  TIniContent::Section* s = content_.Find(section);
  if (!s) return def;
  int i = TIniContent::IndexOfKey(*s, ident);
  return i < 0 ? def : TIniContent::ValueOf(s->lines[size_t(i)]);
}

void TMemIniFile::WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) {
  TIniContent::Section* s = content_.Find(section);
  if (!s) s = &content_.Add(section);
  int i = TIniContent::IndexOfKey(*s, ident);
  // The identifier is not trimmed here, unlike keys read by Parse. An existing key is replaced in
  // place so line order stays; a new one goes at the end. Changes stay in memory until UpdateFile.
  AnsiString line = ident + "=" + value;
  if (i < 0) s->lines.push_back(line);
  else s->lines[size_t(i)] = line;
}

void TMemIniFile::ReadSection(const AnsiString& section, TStrings* keys) {
  keys->BeginUpdate();
  // The list is cleared even when the section is missing, so it ends up empty.
  keys->Clear();
  if (TIniContent::Section* s = content_.Find(section))
    for (const AnsiString& l : s->lines)
      if (l.find('=') != AnsiString::npos) keys->Add(TIniContent::KeyOf(l));
  keys->EndUpdate();
}

void TMemIniFile::ReadSections(TStrings* sections) {
  sections->BeginUpdate();
  sections->Clear();
  for (const auto& s : content_.sections) sections->Add(s.name);
  sections->EndUpdate();
}

void TMemIniFile::ReadSectionValues(const AnsiString& section, TStrings* values) {
  values->BeginUpdate();
  values->Clear();
  if (TIniContent::Section* s = content_.Find(section))
    for (const AnsiString& l : s->lines) values->Add(l);
  values->EndUpdate();
}

void TMemIniFile::EraseSection(const AnsiString& section) { content_.Erase(section); }

void TMemIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident) {
  if (TIniContent::Section* s = content_.Find(section)) {
    int i = TIniContent::IndexOfKey(*s, ident);
    // Only the first matching key line is removed.
    if (i >= 0) s->lines.erase(s->lines.begin() + i);
  }
}

void TMemIniFile::UpdateFile() { WriteLines(FileName(), content_.Lines()); }

void TMemIniFile::GetStrings(TStrings* list) const {
  list->BeginUpdate();
  list->Clear();
  for (const AnsiString& l : content_.Lines()) list->Add(l);
  list->EndUpdate();
}

void TMemIniFile::SetStrings(TStrings* list) {
  std::vector<AnsiString> lines;
  for (int i = 0; i < list->Count(); ++i) lines.push_back(list->Get(i));
  // The list goes through Parse, so comments and lines before the first header are dropped.
  content_.Parse(lines);
}

// ================================================================ TIniFile

TIniContent TIniFile::Load() const {
  // Each call reads the file afresh, so nothing is cached between calls.
  TIniContent c;
  c.Parse(ReadLines(FileName()));
  return c;
}

void TIniFile::Save(const TIniContent& c) { WriteLines(FileName(), c.Lines()); }

AnsiString TIniFile::ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def) {
  TIniContent c = Load();
  TIniContent::Section* s = c.Find(section);
  if (!s) return def;
  int i = TIniContent::IndexOfKey(*s, ident);
  if (i < 0) return def;
  AnsiString v = TIniContent::ValueOf(s->lines[size_t(i)]);
  // A value of two or more characters that starts and ends with the same quote sign loses both:
  // "\"a b\"" reads as a b, while "'x" stays as it is.
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
  return v;
}

void TIniFile::WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) {
  // Every write reloads the whole file, changes one line and saves everything back.
  TIniContent c = Load();
  TIniContent::Section* s = c.Find(section);
  if (!s) s = &c.Add(section);
  int i = TIniContent::IndexOfKey(*s, ident);
  AnsiString line = ident + "=" + value;
  if (i < 0) s->lines.push_back(line);
  else s->lines[size_t(i)] = line;
  try {
    Save(c);
  } catch (const Exception&) {
    // Only exceptions derived from Exception are caught, and their message is replaced by one
    // naming the file.
    throw EIniFileException(tess::Fmt("Unable to write to %s", {WideToAnsi(FileName())}));
  }
}

void TIniFile::ReadSection(const AnsiString& section, TStrings* keys) {
  TIniContent c = Load();
  keys->BeginUpdate();
  keys->Clear();
  if (TIniContent::Section* s = c.Find(section))
    for (const AnsiString& l : s->lines)
      if (l.find('=') != AnsiString::npos) keys->Add(TIniContent::KeyOf(l));
  keys->EndUpdate();
}

void TIniFile::ReadSections(TStrings* sections) {
  TIniContent c = Load();
  sections->BeginUpdate();
  sections->Clear();
  for (const auto& s : c.sections) sections->Add(s.name);
  sections->EndUpdate();
}

void TIniFile::ReadSectionValues(const AnsiString& section, TStrings* values) {
  TIniContent c = Load();
  values->BeginUpdate();
  values->Clear();
  if (TIniContent::Section* s = c.Find(section))
    for (const AnsiString& l : s->lines) values->Add(l);
  values->EndUpdate();
}

void TIniFile::EraseSection(const AnsiString& section) {
  TIniContent c = Load();
  // A missing section leaves the file untouched, with no write at all.
  if (!c.Find(section)) return;
  c.Erase(section);
  Save(c);
}

void TIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident) {
  TIniContent c = Load();
  TIniContent::Section* s = c.Find(section);
  // The file is written only when a key line was actually removed.
  if (!s) return;
  int i = TIniContent::IndexOfKey(*s, ident);
  if (i < 0) return;
  s->lines.erase(s->lines.begin() + i);
  Save(c);
}
