/*
 * Reads and writes wide text files, choosing the character set by byte order mark when loading and
 * always saving UTF-16 little-endian. Loading finds the character set, decodes the bytes and hands
 * the text to SetTextStr inside an update bracket. TUcStringList keeps lines and objects in a
 * vector with its own capacity count, wraps each change in Changing/Changed and can keep itself
 * sorted by binary search and quicksort. Form-file companions of wide properties are always read,
 * but they replace values only in legacy mode outside design time. Component helpers live in a
 * list sorted by address and free themselves with their component.
 */
#include "unicode/UcClasses.h"

#include <algorithm>

#include "classlib/TypInfo.h"
#include "platform/win/kernel.h"
#include "platform/win/winapi.h"
#include "unicode/UcSysUtils.h"

// Read by LegacyOn and by TUcStrings::DefineProperties. When false, companion values are parsed
// and then discarded.
bool UcLegacyWideCompanions = false;

namespace {

// Pairs BeginUpdate with EndUpdate, so EndUpdate still runs when reading or decoding throws.
class UpdateBracket {
 public:
  explicit UpdateBracket(TWideStrings* s) : s_(s) { s_->BeginUpdate(); }
  ~UpdateBracket() { s_->EndUpdate(); }

 private:
  TWideStrings* s_;
};

// The message text is formatted with the index as its only argument; neither overload returns.
[[noreturn]] void ListError(const char* fmt, int64_t index) {
  throw rtl::EStringListError(rtl::FormatW(rtl::Utf8ToWide(fmt), {index}));
}
[[noreturn]] void ListError(const char* text) { throw rtl::EStringListError(text); }

}  // namespace

// ================================================================ TUcFileStream

TUcFileStream::TUcFileStream(const WideString& fileName, uint16_t mode) : THandleStream(-1) {
  // Only the exact value fmCreate creates the file; any other mode value goes to WideFileOpen.
  file_ = mode == fmCreate ? WideFileCreate(fileName) : WideFileOpen(fileName, mode);
  if (file_ == INVALID_HANDLE_VALUE) {
    // The error code is taken before the path expansion and message lookup, which make further
    // system calls.
    DWORD error = GetLastError();
    WideString full = WideExpandFileName(fileName);
    WideString why = WideSysErrorMessage(error);
    if (mode == fmCreate) throw EWideFCreateError(u"Cannot create file \"%s\". %s", {full, why});
    throw EWideFOpenError(u"Cannot open file \"%s\". %s", {full, why});
  }
  // THandleStream works on handle_, while file_ is kept for CloseHandle in the destructor.
  handle_ = win::FileDescriptor(file_);
}

TUcFileStream::~TUcFileStream() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

// ================================================================ character sets

TUcStreamCharSet AutoDetectCharacterSet(TStream* stream) {
  // Measured from the current position, so a marked text that starts in the middle of a stream is
  // still recognised.
  int64_t start = stream->Position();
  int64_t remaining = stream->Size() - start;
  // The two-byte marks are tried first, and a miss rewinds to start. EF BB BF fails this test as
  // EF BB, rewinds, and then matches below.
  if (remaining >= 2) {
    uint8_t mark[2];
    stream->ReadBuffer(mark, 2);
    if (mark[0] == 0xFF && mark[1] == 0xFE) return csUnicode;
    if (mark[0] == 0xFE && mark[1] == 0xFF) return csUnicodeSwapped;
    stream->SetPosition(start);
  }
  // A stream with exactly two bytes left and no UTF-16 mark skips this test and counts as ANSI.
  if (remaining >= 3) {
    uint8_t mark[3];
    stream->ReadBuffer(mark, 3);
    if (mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) return csUtf8;
    stream->SetPosition(start);
  }
  return csAnsi;
}

// ================================================================ ANSI adapter

UINT TAnsiStringsForWideStringsAdapter::AdapterCodePage() const {
  // 0 means DefaultCodePage is looked up on every call rather than fixed at construction.
  return codePage_ == 0 ? DefaultCodePage() : codePage_;
}

AnsiString TAnsiStringsForWideStringsAdapter::Get(int index) const {
  return WideToCodePage(wide_->Get(index), AdapterCodePage());
}

void TAnsiStringsForWideStringsAdapter::Put(int index, const AnsiString& s) {
  wide_->Put(index, CodePageToWide(s, AdapterCodePage()));
}

void TAnsiStringsForWideStringsAdapter::Insert(int index, const AnsiString& s) {
  wide_->Insert(index, CodePageToWide(s, AdapterCodePage()));
}

void TAnsiStringsForWideStringsAdapter::SetUpdateState(bool updating) {
  if (updating) wide_->BeginUpdate();
  else wide_->EndUpdate();
}

// Reads every byte from the current position to the end, with no mark check, and decodes all of it
// in codePage. The max keeps a position past the end from giving a negative size.
void TAnsiStringsForWideStringsAdapter::LoadFromStreamEx(TStream* stream, UINT codePage) {
  int64_t remaining = stream->Size() - stream->Position();
  std::string bytes(size_t(std::max<int64_t>(remaining, 0)), '\0');
  if (!bytes.empty()) stream->ReadBuffer(bytes.data(), int64_t(bytes.size()));
  UpdateBracket update(wide_);
  wide_->SetTextStr(CodePageToWide(bytes, codePage));
}

void TAnsiStringsForWideStringsAdapter::SaveToStreamEx(TStream* stream, UINT codePage) {
  // No byte order mark is written, only the text in codePage.
  AnsiString text = WideToCodePage(wide_->GetTextStr(), codePage);
  stream->WriteBuffer(text.data(), int64_t(text.size()));
}

// ================================================================ TUcStrings

TUcStrings::TUcStrings() : ansiStrings_(new TAnsiStringsForWideStringsAdapter(this, 0)) {}

TUcStrings::~TUcStrings() { delete ansiStrings_; }

void TUcStrings::DeclareProperties(TPropertyList& p) {
  // The ANSI view is never written to a form stream; the lines are filed through the wide list's
  // own properties.
  p.Prop("AnsiStrings", &TUcStrings::AnsiStrings, &TUcStrings::SetAnsiStrings).Stored(false);
}

void TUcStrings::SetAnsiStrings(TAnsiStrings* value) { ansiStrings_->Assign(value); }

void TUcStrings::LoadFromFile(const WideString& fileName) {
  TUcFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  // The character set is noted here, then the stream is rewound to 0 because LoadFromStream
  // detects the mark again and needs to read it.
  lastFileCharSet_ = AutoDetectCharacterSet(&stream);
  stream.SetPosition(0);
  LoadFromStream(&stream);
}

void TUcStrings::LoadFromStream(TStream* stream) { LoadFromStreamWithBOM(stream, true); }

void TUcStrings::LoadFromStreamWithBOM(TStream* stream, bool withBOM) {
  UpdateBracket update(this);
  // Without a mark there is no detection, and bytes from the current position are taken as UTF-16
  // little-endian; for example, 41 00 gives 'A'.
  TUcStreamCharSet charSet = withBOM ? AutoDetectCharacterSet(stream) : csUnicode;
  // Counts only the bytes after any mark already consumed, and never less than 0.
  int64_t n = std::max<int64_t>(stream->Size() - stream->Position(), 0);
  WideString text;
  switch (charSet) {
    case csUnicode:
    case csUnicodeSwapped: {
      std::string bytes(size_t(n), '\0');
      if (n) stream->ReadBuffer(bytes.data(), n);
      text.resize(size_t(n / 2));
      for (size_t i = 0; i < text.size(); ++i) {
        uint8_t lo = uint8_t(bytes[2 * i]), hi = uint8_t(bytes[2 * i + 1]);
        // In the swapped case the first byte is the high one: after FE FF, the bytes 00 41 give
        // 0x0041 'A'.
        text[i] = charSet == csUnicode ? char16_t(lo | (hi << 8)) : char16_t(hi | (lo << 8));
      }
      // A last byte without its partner is not read.
      break;
    }
    case csUtf8: {
      std::string bytes(size_t(n), '\0');
      if (n) stream->ReadBuffer(bytes.data(), n);
      text = rtl::Utf8ToWide(bytes);
      break;
    }
    case csAnsi: {
      std::string bytes(size_t(n), '\0');
      if (n) stream->ReadBuffer(bytes.data(), n);
      text = rtl::AnsiToWide(bytes);
      break;
    }
  }
  SetTextStr(text);
}

void TUcStrings::SaveToFile(const WideString& fileName) {
  // fmCreate creates the file or truncates an existing one before the text is written.
  TUcFileStream stream(fileName, fmCreate);
  SaveToStream(&stream);
}

void TUcStrings::SaveToStream(TStream* stream) { SaveToStreamWithBOM(stream, true); }

void TUcStrings::SaveToStreamWithBOM(TStream* stream, bool withBOM) {
  std::string bytes;
  // FF FE is the mark that AutoDetectCharacterSet maps to csUnicode, so a saved file loads back
  // the same way.
  if (withBOM) bytes = "\xFF\xFE";
  WideString text = GetTextStr();
  bytes.reserve(bytes.size() + text.size() * 2);
  for (char16_t c : text) {
    // Low byte first: 'A' (0x0041) is written as 41 00.
    bytes.push_back(char(c & 0xFF));
    bytes.push_back(char(c >> 8));
  }
  stream->WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

void TUcStrings::DefineProperties(TFiler& filer) {
  TWideStrings::DefineProperties(filer);
  auto* reader = dynamic_cast<TReader*>(&filer);
  // Legacy applies only while reading (the filer is a TReader), with an owner that is not being
  // designed. A writer always gives false.
  bool legacy = UcLegacyWideCompanions && reader && reader->Owner() &&
                !reader->Owner()->ComponentState().Contains(csDesigning);
  // The old "WideStrings" data is read through ReadData and never written, since hasData is false.
  filer.DefineProperty("WideStrings", [this](TReader& r) { ReadData(r); }, nullptr, false);
  filer.DefineProperty(
      "WideStringsW",
      [this, legacy](TReader& r) {
        std::vector<WideString> lines;
        r.ReadListBegin();
        while (!r.EndOfList()) lines.push_back(rtl::Utf8ToWide(r.ReadString()));
        r.ReadListEnd();
        // UTF-8 lines replace the list in legacy mode, or whenever the list is still empty, so
        // they only fill a list that nothing else loaded.
        if (legacy || GetCount() == 0) {
          UpdateBracket update(this);
          Clear();
          for (const auto& l : lines) Add(l);
        }
      },
      nullptr, false);
  filer.DefineProperty(
      "WideStrings_UTF7",
      [this, legacy](TReader& r) {
        std::vector<WideString> lines;
        r.ReadListBegin();
        while (!r.EndOfList()) lines.push_back(UTF7ToWide(r.ReadString()));
        r.ReadListEnd();
        // UTF-7 lines are applied only in legacy mode. Otherwise they are still read, which keeps
        // the reader past the value.
        if (legacy) {
          UpdateBracket update(this);
          Clear();
          for (const auto& l : lines) Add(l);
        }
      },
      nullptr, false);
}

// ================================================================ TUcStringList

TUcStringList::~TUcStringList() {
  // The handlers are cleared first so that no change event fires while the object is being torn
  // down.
  OnChange = nullptr;
  OnChanging = nullptr;
  items_.clear();
}

void TUcStringList::CheckIndex(int index) const {
  // Valid indexes are 0..Count-1; an empty list rejects every index.
  if (index < 0 || index >= int(items_.size())) ListError(rtl::msg::ListIndexError, index);
}

void TUcStringList::Changing() {
  if (!updating_ && OnChanging) OnChanging(this);
}

void TUcStringList::Changed() {
  if (!updating_ && OnChange) OnChange(this);
}

// Because updating_ is set before the call, BeginUpdate's Changing fires nothing. Clearing
// updating_ first lets EndUpdate's Changed fire OnChange once for the whole batch.
void TUcStringList::SetUpdateState(bool updating) {
  updating_ = updating;
  if (updating) Changing();
  else Changed();
}

WideString TUcStringList::Get(int index) const {
  CheckIndex(index);
  return items_[size_t(index)].text;
}

TObject* TUcStringList::GetObject(int index) const {
  CheckIndex(index);
  return items_[size_t(index)].object;
}

void TUcStringList::Put(int index, const WideString& s) {
  // Replacing a text could break the sort order, so a sorted list refuses Put before checking the
  // index.
  if (sorted_) ListError(rtl::msg::SortedListError);
  CheckIndex(index);
  Changing();
  items_[size_t(index)].text = s;
  Changed();
}

void TUcStringList::PutObject(int index, TObject* obj) {
  CheckIndex(index);
  Changing();
  items_[size_t(index)].object = obj;
  Changed();
}

void TUcStringList::SetCapacity(int n) {
  // Capacity never drops below the count: with 10 items, SetCapacity(3) gives 10.
  if (n < int(items_.size())) n = int(items_.size());
  capacity_ = n;
  items_.reserve(size_t(n));
}

void TUcStringList::Grow() {
  // Above 64 it grows by a quarter (100 becomes 125), from 9 to 64 by 16, and at 8 or less by 4 (0
  // becomes 4).
  int delta = capacity_ > 64 ? capacity_ / 4 : capacity_ > 8 ? 16 : 4;
  SetCapacity(capacity_ + delta);
}

int TUcStringList::CompareStrings(const WideString& a, const WideString& b) const {
  return caseSensitive_ ? WideCompareStr(a, b) : WideCompareText(a, b);
}

int TUcStringList::Add(const WideString& s) { return AddObject(s, nullptr); }

int TUcStringList::AddObject(const WideString& s, TObject* obj) {
  int index;
  if (!sorted_) {
    index = int(items_.size());
  } else if (Find(s, index)) {
    switch (duplicates_) {
      case dupIgnore: return index;
      // ListError throws, so control never falls through to dupAccept.
      case dupError: ListError(rtl::msg::DuplicateString);
      // With dupAccept, Find's index is the first equal line, so s goes in before the lines equal
      // to it.
      case dupAccept: break;
    }
  }
  InsertItem(index, s, obj);
  return index;
}

void TUcStringList::InsertItem(int index, const WideString& s, TObject* obj) {
  if (index < 0 || index > int(items_.size())) ListError(rtl::msg::ListIndexError, index);
  Changing();
  // capacity_ is counted apart from the vector's own capacity and drives Grow.
  if (int(items_.size()) == capacity_) Grow();
  items_.insert(items_.begin() + index, Item{s, obj});
  Changed();
}

void TUcStringList::Insert(int index, const WideString& s) { InsertObject(index, s, nullptr); }

void TUcStringList::InsertObject(int index, const WideString& s, TObject* obj) {
  if (sorted_) ListError(rtl::msg::SortedListError);
  InsertItem(index, s, obj);
}

void TUcStringList::Move(int from, int to) {
  // A move onto its own index is allowed even when the list is sorted.
  if (sorted_ && from != to) ListError(rtl::msg::SortedListError);
  TWideStrings::Move(from, to);
}

void TUcStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  items_.erase(items_.begin() + index);
  Changed();
}

void TUcStringList::Clear() {
  // Clearing an empty list changes nothing and fires no events.
  if (items_.empty()) return;
  Changing();
  items_.clear();
  // The memory is released and capacity_ reset to 0, so the next insert grows from 4.
  items_.shrink_to_fit();
  capacity_ = 0;
  Changed();
}

// Performs no index check and fires no events; Exchange checks both indexes first, and QuickSort
// passes only indexes inside its range.
void TUcStringList::ExchangeItems(int a, int b) { std::swap(items_[size_t(a)], items_[size_t(b)]); }

void TUcStringList::Exchange(int a, int b) {
  CheckIndex(a);
  CheckIndex(b);
  Changing();
  ExchangeItems(a, b);
  Changed();
}

bool TUcStringList::Find(const WideString& s, int& index) const {
  bool found = false;
  // For [a,b,b,c] searching b with dupIgnore: i = 1 matches, hi = 0 and lo = 1, so the loop ends
  // with index 1. Searching d ends with lo = 4, the end of the list.
  int lo = 0, hi = int(items_.size()) - 1;
  while (lo <= hi) {
    int i = (lo + hi) >> 1;
    int c = CompareStrings(items_[size_t(i)].text, s);
    if (c < 0) {
      lo = i + 1;
    } else {
      hi = i - 1;
      if (c == 0) {
        found = true;
        // Without dupAccept, lo = i > hi ends the search at the first match met. dupAccept keeps
        // narrowing left to the first equal line.
        if (duplicates_ != dupAccept) lo = i;
      }
    }
  }
  index = lo;
  return found;
}

int TUcStringList::IndexOf(const WideString& s) const {
  if (!sorted_) return TWideStrings::IndexOf(s);
  int index;
  return Find(s, index) ? index : -1;
}

int TUcStringList::IndexOfName(const WideString& name) const {
  if (!sorted_) return TWideStrings::IndexOfName(name);
  // The key is the name plus the separator; with '=', "Size" becomes "Size=", which matches
  // "Size=10" but not "SizeX=1".
  WideString key = name + WideString(1, NameValueSeparator());
  int index;
  Find(key, index);
  // Find's index is the first line not below key, so only that line's prefix of key's length needs
  // comparing.
  if (index < int(items_.size()) && CompareStrings(items_[size_t(index)].text.substr(0, key.size()), key) == 0)
    return index;
  return -1;
}

void TUcStringList::SetSorted(bool v) {
  if (sorted_ == v) return;
  // The sort runs while sorted_ is still false, because CustomSort returns at once on a sorted
  // list.
  if (v) Sort();
  sorted_ = v;
}

void TUcStringList::SetCaseSensitive(bool v) {
  if (caseSensitive_ == v) return;
  caseSensitive_ = v;
  if (sorted_) {
    // The order depends on the comparison: sort again under the new one.
    sorted_ = false;
    Sort();
    sorted_ = true;
  }
}

void TUcStringList::Sort() {
  // The comparer works by index into items_, so QuickSort sees lines as they move after each
  // exchange.
  CustomSort([](TUcStringList* list, int a, int b) {
    return list->CompareStrings(list->items_[size_t(a)].text, list->items_[size_t(b)].text);
  });
}

void TUcStringList::CustomSort(TUcStringListSortCompare compare) {
  // A sorted list or one with fewer than two lines returns without events.
  if (sorted_ || items_.size() < 2) return;
  Changing();
  QuickSort(0, int(items_.size()) - 1, compare);
  Changed();
}

void TUcStringList::QuickSort(int lo, int hi, const TUcStringListSortCompare& compare) {
  int i;
  // The outer loop continues with the right part instead of recursing, recursing only on the left
  // part.
  do {
    i = lo;
    int j = hi, p = (lo + hi) >> 1;
    do {
      while (compare(this, i, p) < 0) ++i;
      while (compare(this, j, p) > 0) --j;
      if (i <= j) {
        if (i != j) ExchangeItems(i, j);
        // The pivot moves with the exchange.
        if (p == i) p = j;
        else if (p == j) p = i;
        ++i;
        --j;
      }
    } while (i <= j);
    // After partitioning, lo..j holds lines not above the pivot and i..hi lines not below it.
    if (lo < j) QuickSort(lo, j, compare);
    lo = i;
  } while (i < hi);
}

// ================================================================ companions

namespace {

bool LegacyOn(TFiler& filer) {
  auto* reader = dynamic_cast<TReader*>(&filer);
  return UcLegacyWideCompanions && reader && reader->Owner() &&
         !reader->Owner()->ComponentState().Contains(csDesigning);
}

// Defines the companions of one published property (the property filers).
void DefineWideStringCompanions(TFiler& filer, TPersistent* instance, const TPropInfo* prop, bool legacy) {
  // For a property "Caption" this defines "CaptionW" (UTF-8) and "Caption_UTF7". Both are
  // read-only, since they have no writer and hasData is false.
  filer.DefineProperty(
      AnsiString(prop->Name) + "W",
      [instance, prop, legacy](TReader& r) {
        WideString value = rtl::Utf8ToWide(r.ReadString());
        // The value is applied only in legacy mode and when a setter exists; otherwise it is read
        // and dropped.
        if (legacy && prop->SetWStr) prop->SetWStr(instance, value);
      },
      nullptr, false);
  filer.DefineProperty(
      AnsiString(prop->Name) + "_UTF7",
      [instance, prop, legacy](TReader& r) {
        WideString value = UTF7ToWide(r.ReadString());
        if (legacy && prop->SetWStr) prop->SetWStr(instance, value);
      },
      nullptr, false);
}

bool WideCharAtDefault(TFiler& filer, TPersistent* instance, const TPropInfo* prop) {
  int64_t value = prop->GetOrd(instance);
  TPersistent* ancestor = filer.Ancestor();
  // When the ancestor's class has this very property, the value is compared with the ancestor's;
  // otherwise it is compared with the declared default.
  if (ancestor && ancestor->ClassType()->FindProperty(prop->Name) == prop) return value == prop->GetOrd(ancestor);
  return prop->HasDefault && value == prop->DefaultValue;
}

void DefineWideCharCompanions(TFiler& filer, TPersistent* instance, const TPropInfo* prop) {
  // The writer writes NameW only when the property is stored and differs from its default or its
  // ancestor's value.
  bool hasData = prop->IsStored(instance) && !WideCharAtDefault(filer, instance, prop);
  filer.DefineProperty(
      AnsiString(prop->Name) + "W",
      [instance, prop](TReader& r) {
        WideString value = r.ReadWideString();
        // More than one UTF-16 unit is rejected; an empty value sets character 0.
        if (value.size() > 1) throw rtl::EReadError("Invalid property value");
        if (prop->SetOrd) prop->SetOrd(instance, value.empty() ? 0 : value[0]);
      },
      [instance, prop](TWriter& w) {
        // vaWString, the count and the UTF-16 character.
        w.WriteWideString(WideString(1, char16_t(prop->GetOrd(instance))));
      },
      hasData);
  filer.DefineProperty(
      AnsiString(prop->Name) + "_UTF7",
      [instance, prop](TReader& r) {
        WideString value = UTF7ToWide(r.ReadString());
        if (prop->SetOrd) prop->SetOrd(instance, value.empty() ? 0 : value[0]);
      },
      nullptr, false);
}

}  // namespace

void DefineWidePropertyCompanions(TFiler& filer, TPersistent* instance) {
  bool legacy = LegacyOn(filer);
  // Only tkWString and tkWChar properties get companions; properties of every other kind are
  // skipped.
  for (const TPropInfo* prop : instance->ClassType()->Properties()) {
    if (prop->Kind == tkWString) DefineWideStringCompanions(filer, instance, prop, legacy);
    else if (prop->Kind == tkWChar) DefineWideCharCompanions(filer, instance, prop);
  }
}

// ================================================================ component helpers

namespace {

// Halving search by the served component's address.
bool FindHelperIndex(TComponentList* list, TComponent* component, int& index) {
  // The list is kept in ascending order of each helper's component address, because every insert
  // goes to the index found here.
  int lo = 0, hi = list->Count() - 1;
  auto key = reinterpret_cast<uintptr_t>(component);
  while (lo <= hi) {
    int i = (lo + hi) >> 1;
    auto* h = static_cast<TWideComponentHelper*>(list->Items(i));
    auto at = reinterpret_cast<uintptr_t>(h->Component());
    if (at < key) lo = i + 1;
    else if (at > key) hi = i - 1;
    else {
      index = i;
      return true;
    }
  }
  // When the address is not found, lo is the position that keeps the list sorted.
  index = lo;
  return false;
}

}  // namespace

TWideComponentHelper::TWideComponentHelper(TComponent* owner) : TComponent(owner) {
  throw EUcInternalError("UC Internal Error: TWideComponentHelper.Create should never be encountered.");
}

TWideComponentHelper::TWideComponentHelper(TComponent* component, TComponentList* list)
    : TComponent(nullptr), component_(component), list_(list) {
  component_->FreeNotification(this);
  int index;
  // The found flag is ignored, so a second helper for the same component is inserted beside the
  // first.
  FindHelperIndex(list_, component_, index);
  list_->Insert(index, this);
}

TWideComponentHelper::~TWideComponentHelper() {
  if (component_) component_->RemoveFreeNotification(this);
}

void TWideComponentHelper::Notification(TComponent* c, TOperation op) {
  TComponent::Notification(c, op);
  // component_ is nulled before Free, so the destructor does not call RemoveFreeNotification on a
  // component that is being freed.
  if (op == opRemove && c == component_) {
    component_ = nullptr;
    Free();
  }
}

TWideComponentHelper* FindWideComponentHelper(TComponentList* list, TComponent* component) {
  int index;
  // A null list, or a component without a helper, gives nullptr.
  if (!list || !FindHelperIndex(list, component, index)) return nullptr;
  return static_cast<TWideComponentHelper*>(list->Items(index));
}

// ================================================================ synced texts

WideString GetSyncedWideString(WideString& wideValue, const AnsiString& ansiValue) {
  // The wide text is kept as long as its ANSI form still equals the control's ANSI text. If other
  // code changed the ANSI text, the converted ANSI text replaces it.
  if (rtl::WideToAnsi(wideValue) != ansiValue) wideValue = rtl::AnsiToWide(ansiValue);
  return wideValue;
}

void SetSyncedWideString(const WideString& value, WideString& wideValue, const AnsiString& ansiValue,
                         const std::function<void(const AnsiString&)>& setAnsiText) {
  // A value equal to the current wide text returns without calling setAnsiText.
  if (value == GetSyncedWideString(wideValue, ansiValue)) return;
  AnsiString ansi = rtl::WideToAnsi(value);
  // A wide value that does not convert to ANSI without loss, but whose ANSI form equals the
  // current ANSI text, would otherwise reach the control as no change.
  if (rtl::AnsiToWide(ansi) != value && ansi == ansiValue) {
    // The control would see no change: clear its text first.
    setAnsiText(AnsiString());
  }
  // wideValue is stored before setAnsiText, so code run by the ANSI change that calls
  // GetSyncedWideString with the new ANSI text gets this value back.
  wideValue = value;
  setAnsiText(ansi);
}
