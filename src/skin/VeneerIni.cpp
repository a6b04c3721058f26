/*
 * Parses ini text into memory once and answers lookups from those copies. LoadFromStream reads the
 * rest of a stream and hands it to LoadFromText, which keeps every trimmed, non-blank, non-comment
 * line in lines_. It also records each "[...]" header in sections_, with the header's line index
 * stored as the entry's object. ReadString finds the header and scans the lines after it up to the
 * next header. ReadInteger and ReadSections build on these two lists.
 */
#include "skin/VeneerIni.h"

namespace {

// The int is kept in the object slot of a TStringList entry; ObjectAsIndex reverses the cast.
TObject* IndexAsObject(int index) { return reinterpret_cast<TObject*>(intptr_t(index)); }
int ObjectAsIndex(TObject* obj) { return int(reinterpret_cast<intptr_t>(obj)); }

}  // namespace

TQuickIni::TQuickIni() : lines_(new TStringList), sections_(new TStringList) { flag_ = 0; }

TQuickIni::~TQuickIni() {
  delete lines_;
  delete sections_;
}

bool TQuickIni::IsSectionLine(const AnsiString& line) {
  return !line.empty() && line.front() == '[' && line.back() == ']';
}

void TQuickIni::LoadFromStream(TStream* Stream) {
  if (!Stream) return;
  int64_t left = Stream->Size() - Stream->Position();
  AnsiString text;
  if (left > 0) {
    text.resize(size_t(left));
    int64_t got = Stream->Read(text.data(), left);
    // A short or failed read shrinks the text to what was actually read, so no unread bytes are
    // parsed.
    text.resize(size_t(got > 0 ? got : 0));
  }
  LoadFromText(text);
}

void TQuickIni::LoadFromText(const AnsiString& Text) {
  lines_->BeginUpdate();
  sections_->BeginUpdate();
  lines_->Clear();
  sections_->Clear();

  // Everything after the first NUL is ignored.
  size_t end = Text.find('\0');
  if (end == AnsiString::npos) end = Text.size();
  size_t start = 0;
  // The condition is <= so that empty text, or text ending in a line break, still runs one pass
  // over a final empty line, which is then dropped.
  while (start <= end) {
    size_t stop = start;
    while (stop < end && Text[stop] != '\r' && Text[stop] != '\n') ++stop;
    AnsiString line = rtl::Trim(std::string_view(Text).substr(start, stop - start));
    if (!line.empty() && line[0] != ';') {
      int index = lines_->Add(line);
      if (IsSectionLine(line)) sections_->AddObject(line, IndexAsObject(index));
    }
    if (stop >= end) break;
    // A CR LF pair ends one line.
    if (Text[stop] == '\r' && stop + 1 < end && Text[stop + 1] == '\n') ++stop;
    start = stop + 1;
  }

  sections_->EndUpdate();
  lines_->EndUpdate();
}

AnsiString TQuickIni::ReadString(const AnsiString& Section, const AnsiString& Ident,
                                 const AnsiString& Default) const {
  AnsiString result = Default;
  AnsiString ident = rtl::LowerCase(Ident);
  if (lines_->Count() == 0) return result;
  int s = sections_->IndexOf("[" + Section + "]");
  if (s < 0) return result;
  for (int i = ObjectAsIndex(sections_->Objects(s)) + 1; i < lines_->Count(); ++i) {
    AnsiString line = lines_->Get(i);
    if (IsSectionLine(line)) break;
    size_t eq = line.find('=');
    // A line without '=' gets an empty name, which only an empty Ident matches.
    AnsiString name = eq == AnsiString::npos ? AnsiString() : rtl::LowerCase(rtl::Trim(line.substr(0, eq)));
    if (name != ident) continue;
    AnsiString value = eq == AnsiString::npos ? AnsiString() : rtl::Trim(line.substr(eq + 1));
    // The first matching key ends the search even when its value is empty, so a later duplicate is
    // never seen.
    if (!value.empty()) result = value;
    break;
  }
  return result;
}

int TQuickIni::ReadInteger(const AnsiString& Section, const AnsiString& Ident, int Default) const {
  AnsiString value = ReadString(Section, Ident, "");
  // "0x1F" becomes "$1F" for StrToIntDef; "0x" alone is left unchanged.
  if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) value = "$" + value.substr(2);
  return rtl::StrToIntDef(value, Default);
}

void TQuickIni::ReadSections(TStrings* Strings) const {
  if (!Strings) throw EAssertionFailed("The parameter Strings is unassigned!");
  Strings->BeginUpdate();
  Strings->Clear();
  for (int i = 0; i < sections_->Count(); ++i) {
    AnsiString header = sections_->Get(i);
    // Drops the brackets and trims, so "[ Main ]" yields "Main".
    Strings->Add(rtl::Trim(header.substr(1, header.size() - 2)));
  }
  Strings->EndUpdate();
}
