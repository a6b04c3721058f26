// Wide file streams, text files by byte order mark, the wide string lists
// that the Unicode controls keep their lines in, the ANSI view of a wide
// list, the form-stream companions of wide properties and the helpers in
// which components keep wide texts beside their ANSI ones.
#pragma once

#include <functional>

#include "classlib/Classes.h"
#include "classlib/Contnrs.h"
#include "unicode/UcSystem.h"
#include "unicode/UcWideStrings.h"

// ---------------------------------------------------------------- file streams

class EWideFileStreamError : public WideException {
 public:
  using WideException::WideException;
};
class EWideFCreateError : public EWideFileStreamError {
 public:
  using EWideFileStreamError::EWideFileStreamError;
};
class EWideFOpenError : public EWideFileStreamError {
 public:
  using EWideFileStreamError::EWideFileStreamError;
};

// A file stream opened by a wide file name. Mode fmCreate creates (or
// truncates) the file; any other mode opens an existing file with the
// access in bits 0-1 and the sharing in bits 4-7. Failures raise
// EWideFCreateError 'Cannot create file "%s". %s' or EWideFOpenError
// 'Cannot open file "%s". %s' with the full path and the system's text.
class TUcFileStream : public THandleStream {
  TESS_CLASS(TUcFileStream, THandleStream)
 public:
  TUcFileStream(const WideString& fileName, uint16_t mode);
  ~TUcFileStream() override;

 private:
  HANDLE file_;
};

// ---------------------------------------------------------------- character sets

enum TUcStreamCharSet { csAnsi = 0, csUnicode = 1, csUnicodeSwapped = 2, csUtf8 = 3 };

// The character set of a text by its byte order mark (FF FE, FE FF,
// EF BB BF; else ANSI). The stream is left after the mark it found, or
// where it was.
TUcStreamCharSet AutoDetectCharacterSet(TStream* stream);

// ---------------------------------------------------------------- ANSI views

// ANSI lines with loading and saving in a given code page.
class TAnsiStrings : public TStrings {
  TESS_CLASS(TAnsiStrings, TStrings)
 public:
  virtual void LoadFromStreamEx(TStream* stream, UINT codePage) = 0;
  virtual void SaveToStreamEx(TStream* stream, UINT codePage) = 0;
  void LoadFromStream(TStream* stream) override { LoadFromStreamEx(stream, CP_ACP); }
  void SaveToStream(TStream* stream) const override {
    const_cast<TAnsiStrings*>(this)->SaveToStreamEx(stream, CP_ACP);
  }
};

// A wide list seen as ANSI lines in a code page (0: DefaultCodePage).
class TAnsiStringsForWideStringsAdapter : public TAnsiStrings {
  TESS_CLASS(TAnsiStringsForWideStringsAdapter, TAnsiStrings)
 public:
  TAnsiStringsForWideStringsAdapter(TWideStrings* wideStrings, UINT adapterCodePage = 0)
      : wide_(wideStrings), codePage_(adapterCodePage) {}

  AnsiString Get(int index) const override;
  int GetCount() const override { return wide_->GetCount(); }
  TObject* GetObject(int index) const override { return wide_->GetObject(index); }
  void Put(int index, const AnsiString& s) override;
  void PutObject(int index, TObject* obj) override { wide_->PutObject(index, obj); }
  void Insert(int index, const AnsiString& s) override;
  void Delete(int index) override { wide_->Delete(index); }
  void Clear() override { wide_->Clear(); }
  void LoadFromStreamEx(TStream* stream, UINT codePage) override;
  void SaveToStreamEx(TStream* stream, UINT codePage) override;
  UINT AdapterCodePage() const;

 protected:
  void SetUpdateState(bool updating) override;

 private:
  TWideStrings* wide_;
  UINT codePage_;
};

// ---------------------------------------------------------------- TUcStrings

// A wide list with text files read by byte order mark and always written as
// UTF-16 little-endian with FF FE; its ANSI view is AnsiStrings.
class TUcStrings : public TWideStrings {
  TESS_CLASS(TUcStrings, TWideStrings)
 public:
  TUcStrings();
  ~TUcStrings() override;
  static void DeclareProperties(TPropertyList& p);

  void LoadFromFile(const WideString& fileName) override;
  void LoadFromStream(TStream* stream) override;
  void SaveToFile(const WideString& fileName) override;
  void SaveToStream(TStream* stream) override;
  // With the mark: the character set by AutoDetectCharacterSet; without it
  // the text is UTF-16 little-endian. The last byte of a UTF-16 text of an
  // odd number of bytes is not read.
  virtual void LoadFromStreamWithBOM(TStream* stream, bool withBOM);
  virtual void SaveToStreamWithBOM(TStream* stream, bool withBOM);

  // The character set of the last file loaded.
  TUcStreamCharSet LastFileCharSet() const { return lastFileCharSet_; }
  TAnsiStrings* AnsiStrings() const { return ansiStrings_; }
  // Replaces the lines with those of value, converted from ANSI.
  void SetAnsiStrings(TAnsiStrings* value);

  // "Strings", and the older names "WideStrings", "WideStringsW" (UTF-8)
  // and "WideStrings_UTF7" that form files may still hold.
  void DefineProperties(TFiler& filer) override;

 private:
  TUcStreamCharSet lastFileCharSet_ = csUnicode;
  TAnsiStringsForWideStringsAdapter* ansiStrings_;
};

// ---------------------------------------------------------------- TUcStringList

class TUcStringList;
using TUcStringListSortCompare = std::function<int(TUcStringList* list, int a, int b)>;

class TUcStringList : public TUcStrings {
  TESS_CLASS(TUcStringList, TUcStrings)
 public:
  TUcStringList() = default;
  ~TUcStringList() override;

  WideString Get(int index) const override;
  int GetCapacity() const override { return capacity_; }
  int GetCount() const override { return int(items_.size()); }
  TObject* GetObject(int index) const override;
  void Put(int index, const WideString& s) override;
  void PutObject(int index, TObject* obj) override;
  void SetCapacity(int n) override;
  int CompareStrings(const WideString& a, const WideString& b) const override;
  int Add(const WideString& s) override;
  int AddObject(const WideString& s, TObject* obj) override;
  void Clear() override;
  void Delete(int index) override;
  void Exchange(int a, int b) override;
  int IndexOf(const WideString& s) const override;
  int IndexOfName(const WideString& name) const override;
  void Insert(int index, const WideString& s) override;
  void InsertObject(int index, const WideString& s, TObject* obj) override;
  // Refused on a sorted list before anything changes.
  void Move(int from, int to) override;

  // Halving search of a sorted list. Found: with dupAccept index is the
  // first of equal lines. Not found: index is where s belongs.
  virtual bool Find(const WideString& s, int& index) const;
  virtual void Sort();
  // Quicksort of an unsorted list of at least two lines.
  virtual void CustomSort(TUcStringListSortCompare compare);

  bool Sorted() const { return sorted_; }
  void SetSorted(bool v);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates d) { duplicates_ = d; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool v);

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  virtual void Changed();
  virtual void Changing();
  virtual void InsertItem(int index, const WideString& s, TObject* obj);
  void SetUpdateState(bool updating) override;

 private:
  struct Item {
    WideString text;
    TObject* object = nullptr;
  };
  void CheckIndex(int index) const;
  void Grow();
  void QuickSort(int lo, int hi, const TUcStringListSortCompare& compare);
  void ExchangeItems(int a, int b);
  std::vector<Item> items_;
  int capacity_ = 0;
  bool sorted_ = false;
  TDuplicates duplicates_ = dupIgnore;
  bool caseSensitive_ = false;
  bool updating_ = false;
};

// ---------------------------------------------------------------- form-stream companions

// When set, the older UTF-8 ("W") and UTF-7 ("_UTF7") companions of wide
// properties found in a form file replace the property's value; otherwise
// they are read and dropped. Off unless a program turns it on.
extern bool UcLegacyWideCompanions;

// Defines the companions of the instance's published wide-string and
// wide-char properties; Unicode controls call it from DefineProperties
// after the inherited one.
void DefineWidePropertyCompanions(TFiler& filer, TPersistent* instance);

// ---------------------------------------------------------------- component helpers

// Keeps wide texts for one component; lives in a helper list sorted by the
// component's address and frees itself when the component is freed.
class TWideComponentHelper : public TComponent {
  TESS_CLASS(TWideComponentHelper, TComponent)
 public:
  // Not for use: helpers are made with CreateHelper.
  explicit TWideComponentHelper(TComponent* owner);
  // Serves component and enters itself into list.
  TWideComponentHelper(TComponent* component, TComponentList* list);
  ~TWideComponentHelper() override;
  TComponent* Component() const { return component_; }

 protected:
  void Notification(TComponent* c, TOperation op) override;

 private:
  TComponent* component_ = nullptr;
  TComponentList* list_ = nullptr;
};

template <class Helper>
Helper* CreateHelper(TComponent* component, TComponentList* list) {
  return new Helper(component, list);
}
TWideComponentHelper* FindWideComponentHelper(TComponentList* list, TComponent* component);

// The wide text while its ANSI form is still the control's ANSI text;
// otherwise the ANSI text (changed by other code), converted, replaces it.
WideString GetSyncedWideString(WideString& wideValue, const AnsiString& ansiValue);
// Keeps value as the wide text and sets its ANSI form through setAnsiText.
void SetSyncedWideString(const WideString& value, WideString& wideValue, const AnsiString& ansiValue,
                         const std::function<void(const AnsiString&)>& setAnsiText);
