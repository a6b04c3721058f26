/*
 * Implements the shared behaviour of an abstract list of wide lines, each with an object.
 * Descendants supply storage through Get, GetCount, Insert, Delete and Clear, and the other
 * operations here are built from those virtual calls, so Put, Exchange and Move become sequences
 * of Delete and Insert. Bulk operations run between BeginUpdate and EndUpdate, so a descendant's
 * SetUpdateState hook sees one change. The text form puts CR LF after each line and is the format
 * of files and streams, while form streams store a list of wide strings.
 */
#include "unicode/UcWideStrings.h"

#include <algorithm>
#include <memory>

#include "unicode/UcClasses.h"
#include "unicode/UcSysUtils.h"
#include "unicode/UcWideStrUtils.h"

// The message comes from a UTF-8 format string with the offending index as its one argument.
void TWideStrings::Error(const char* fmt, int64_t index) {
  throw rtl::EStringListError(rtl::FormatW(rtl::Utf8ToWide(fmt), {index}));
}

void TWideStrings::Error(const char* text) { throw rtl::EStringListError(text); }

// ---------------------------------------------------------------- adapter

TWideStrings::~TWideStrings() { SetStringsAdapter(nullptr); }

// Setting the current adapter again does nothing; otherwise the old adapter is released before the
// new one is referenced, and the destructor passes nullptr to detach.
void TWideStrings::SetStringsAdapter(IWideStringsAdapter* value) {
  if (adapter_.Get() == value) return;
  if (adapter_) adapter_->ReleaseStrings();
  adapter_ = value;
  if (adapter_) adapter_->ReferenceStrings(this);
}

// ---------------------------------------------------------------- separators

WideChar TWideStrings::Delimiter() const {
  defined_ |= sdDelimiter;
  return delimiter_;
}
void TWideStrings::SetDelimiter(WideChar c) {
  defined_ |= sdDelimiter;
  delimiter_ = c;
}
WideChar TWideStrings::QuoteChar() const {
  defined_ |= sdQuoteChar;
  return quoteChar_;
}
void TWideStrings::SetQuoteChar(WideChar c) {
  defined_ |= sdQuoteChar;
  quoteChar_ = c;
}
WideChar TWideStrings::NameValueSeparator() const {
  defined_ |= sdNameValueSeparator;
  return nameValueSeparator_;
}
void TWideStrings::SetNameValueSeparator(WideChar c) {
  defined_ |= sdNameValueSeparator;
  nameValueSeparator_ = c;
}

// ---------------------------------------------------------------- updates

void TWideStrings::BeginUpdate() {
  // Only the step from zero to one nested call reaches SetUpdateState, so nested brackets notify
  // once.
  if (updateCount_++ == 0) SetUpdateState(true);
}

void TWideStrings::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate leaves the count at zero and notifies nothing.
  if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

namespace {

// BeginUpdate/EndUpdate around a bulk operation, also when it raises.
class UpdateBracket {
 public:
  explicit UpdateBracket(TWideStrings* s) : s_(s) { s_->BeginUpdate(); }
  ~UpdateBracket() { s_->EndUpdate(); }

 private:
  TWideStrings* s_;
};

class AnsiUpdateBracket {
 public:
  // The same bracket for a class-library TStrings, used when this list writes into one.
  explicit AnsiUpdateBracket(TStrings* s) : s_(s) { s_->BeginUpdate(); }
  ~AnsiUpdateBracket() { s_->EndUpdate(); }

 private:
  TStrings* s_;
};

}  // namespace

// ---------------------------------------------------------------- text

WideString TWideStrings::GetTextStr() const {
  // Every line, the last included, is followed by CR LF: lines "a" and "b" give "a\r\nb\r\n", an
  // empty list an empty string, and SetTextStr reads this back as the same lines.
  WideString out;
  int n = GetCount();
  for (int i = 0; i < n; ++i) {
    out += Get(i);
    out += u"\r\n";
  }
  return out;
}

void TWideStrings::SetTextStr(const WideString& text) {
  UpdateBracket update(this);
  Clear();
  size_t i = 0, n = text.size();
  while (i < n) {
    size_t start = i;
    while (i < n && text[i] != u'\r' && text[i] != u'\n' && text[i] != u'\u2028') ++i;
    Add(text.substr(start, i - start));
    if (i < n && text[i] == u'\r') ++i;
    if (i < n && text[i] == u'\n') ++i;
    if (i < n && text[i] == u'\u2028') ++i;
  }
}

// A null pointer clears the list.
void TWideStrings::SetText(const WideChar* text) { SetTextStr(text ? WideString(text) : WideString()); }

PWideChar TWideStrings::GetText() const {
  WideString t = GetTextStr();
  return WideStrNew(t.c_str());
}

// ---------------------------------------------------------------- lines

int TWideStrings::CompareStrings(const WideString& a, const WideString& b) const { return WideCompareText(a, b); }

int TWideStrings::Add(const WideString& s) {
  int i = GetCount();
  Insert(i, s);
  return i;
}

int TWideStrings::AddObject(const WideString& s, TObject* obj) {
  int i = Add(s);
  PutObject(i, obj);
  return i;
}

void TWideStrings::InsertObject(int index, const WideString& s, TObject* obj) {
  Insert(index, s);
  PutObject(index, obj);
}

void TWideStrings::Put(int index, const WideString& s) {
  // The object is read first and reinserted with the new text, so a replaced line keeps its
  // object.
  TObject* obj = GetObject(index);
  Delete(index);
  InsertObject(index, s, obj);
}

void TWideStrings::AddStrings(TStrings* strings) {
  UpdateBracket update(this);
  // Lines are converted with the run-time library's ANSI conversion; the same object pointers are
  // attached.
  for (int i = 0; i < strings->GetCount(); ++i) AddObject(rtl::AnsiToWide(strings->Get(i)), strings->GetObject(i));
}

void TWideStrings::AddStrings(TWideStrings* strings) {
  UpdateBracket update(this);
  for (int i = 0; i < strings->GetCount(); ++i) AddObject(strings->Get(i), strings->GetObject(i));
}

void TWideStrings::Exchange(int a, int b) {
  // textA and objA are saved first because Put(a, ...) replaces line a; each Put keeps the old
  // object at its place, so the objects are set again afterwards.
  UpdateBracket update(this);
  WideString textA = Get(a);
  TObject* objA = GetObject(a);
  Put(a, Get(b));
  PutObject(a, GetObject(b));
  Put(b, textA);
  PutObject(b, objA);
}

void TWideStrings::Move(int from, int to) {
  // Moving a line onto itself returns before any update bracket or index check.
  if (from == to) return;
  UpdateBracket update(this);
  WideString s = Get(from);
  TObject* obj = GetObject(from);
  // A move that cannot insert the line leaves the list as it was: the new
  // place is checked before the line is taken out, and a list that refuses
  // the insert gets the line back where it was.
  if (to < 0 || to >= GetCount()) Error(rtl::msg::ListIndexError, to);
  Delete(from);
  try {
    InsertObject(to, s, obj);
  } catch (...) {
    // A failed restore is swallowed so that the insert's exception, not the restore's, reaches the
    // caller.
    try {
      InsertObject(from, s, obj);
    } catch (...) {
    }
    throw;
  }
}

int TWideStrings::IndexOf(const WideString& s) const {
  for (int i = 0; i < GetCount(); ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

int TWideStrings::IndexOfName(const WideString& name) const {
  WideChar sep = NameValueSeparator();
  for (int i = 0; i < GetCount(); ++i) {
    WideString line = Get(i);
    // Only the first separator splits: with "=" the line "a=b=c" has the name "a"; a line without
    // a separator never matches.
    size_t p = line.find(sep);
    if (p != WideString::npos && CompareStrings(line.substr(0, p), name) == 0) return i;
  }
  return -1;
}

int TWideStrings::IndexOfObject(TObject* obj) const {
  // Compares pointers, so nullptr finds the first line whose object is nullptr.
  for (int i = 0; i < GetCount(); ++i)
    if (GetObject(i) == obj) return i;
  return -1;
}

bool TWideStrings::Equals(const TWideStrings* other) const {
  // Only the texts are compared, in order and exactly; objects and separators are ignored.
  if (!other || other->GetCount() != GetCount()) return false;
  for (int i = 0; i < GetCount(); ++i)
    if (Get(i) != other->Get(i)) return false;
  return true;
}

// ---------------------------------------------------------------- assignment

void TWideStrings::Assign(TPersistent* source) {
  if (auto* wide = dynamic_cast<TWideStrings*>(source)) {
    UpdateBracket update(this);
    Clear();
    // The fields are read directly rather than through the getters, so the source's flags stay
    // unchanged, and a separator never set there stays unset here and still reads as its default.
    defined_ = wide->defined_;
    delimiter_ = wide->delimiter_;
    quoteChar_ = wide->quoteChar_;
    nameValueSeparator_ = wide->nameValueSeparator_;
    AddStrings(wide);
    return;
  }
  if (auto* ansi = dynamic_cast<TStrings*>(source)) {
    UpdateBracket update(this);
    Clear();
    // The copied separators count as set, so that they are not read back
    // as the defaults.
    SetDelimiter(WideChar(uint8_t(ansi->Delimiter())));
    SetQuoteChar(WideChar(uint8_t(ansi->QuoteChar())));
    SetNameValueSeparator(WideChar(uint8_t(ansi->NameValueSeparator())));
    AddStrings(ansi);
    return;
  }
  TPersistent::Assign(source);
}

void TWideStrings::AssignTo(TPersistent* dest) {
  if (auto* ansi = dynamic_cast<TStrings*>(dest)) {
    AnsiUpdateBracket update(ansi);
    ansi->Clear();
    // Narrowing keeps only the low byte of each separator, and reading them through the getters
    // marks all three as defined on this list.
    ansi->SetDelimiter(char(Delimiter()));
    ansi->SetQuoteChar(char(QuoteChar()));
    ansi->SetNameValueSeparator(char(NameValueSeparator()));
    for (int i = 0; i < GetCount(); ++i) ansi->AddObject(rtl::WideToAnsi(Get(i)), GetObject(i));
    return;
  }
  TPersistent::AssignTo(dest);
}

// ---------------------------------------------------------------- files

void TWideStrings::LoadFromFile(const WideString& fileName) {
  TUcFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TWideStrings::LoadFromStream(TStream* stream) {
  UpdateBracket update(this);
  int64_t remaining = stream->Size() - stream->Position();
  // Reads from the current position to the end; a position past the end gives an empty text, which
  // clears the list.
  std::string bytes(size_t(std::max<int64_t>(remaining, 0)), '\0');
  if (!bytes.empty()) stream->ReadBuffer(bytes.data(), int64_t(bytes.size()));
  WideString text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = char16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
  // A last byte without its partner is not read.
  SetTextStr(text);
}

void TWideStrings::SaveToFile(const WideString& fileName) {
  TUcFileStream stream(fileName, fmCreate);
  SaveToStream(&stream);
}

void TWideStrings::SaveToStream(TStream* stream) {
  WideString text = GetTextStr();
  // Two bytes per character of GetTextStr, so a list with lines ends with CR LF.
  stream->WriteBuffer(text.data(), int64_t(text.size()) * 2);
}

// ---------------------------------------------------------------- form streams

void TWideStrings::DefineProperties(TFiler& filer) {
  bool hasData;
  // Against an ancestor the list is written only when its lines differ; without one, only when it
  // has lines.
  if (auto* ancestor = dynamic_cast<TWideStrings*>(filer.Ancestor())) hasData = !Equals(ancestor);
  else hasData = GetCount() > 0;
  filer.DefineProperty("Strings", [this](TReader& r) { ReadData(r); }, [this](TWriter& w) { WriteData(w); },
                       hasData);
}

void TWideStrings::ReadData(TReader& reader) {
  TValueType v = reader.NextValue();
  // A single string value, ANSI or wide, is the whole text and is split into lines by SetTextStr;
  // any other value must be a list.
  if (v == vaString || v == vaLString || v == vaWString || v == vaUTF8String) {
    SetTextStr(reader.ReadWideString());
    return;
  }
  reader.ReadListBegin();
  {
    // The bracket closes before ReadListEnd, so SetUpdateState(false) runs after all items are
    // added but before the end marker is consumed.
    UpdateBracket update(this);
    Clear();
    while (!reader.EndOfList()) Add(reader.ReadWideString());
  }
  reader.ReadListEnd();
}

void TWideStrings::WriteData(TWriter& writer) {
  // Always writes a list, one wide string per line, which the list branch of ReadData reads back.
  writer.WriteListBegin();
  for (int i = 0; i < GetCount(); ++i) writer.WriteWideString(Get(i));
  writer.WriteListEnd();
}
