// TWideStrings: the abstract list of wide (UTF-16) lines, each with an
// object, the wide counterpart of the class library's TStrings.
#pragma once

#include "classlib/Classes.h"
#include "unicode/UcSystem.h"

class TWideStrings;

// An outside view kept in step with a wide list: told when it is attached to
// a list and when it must let go of it.
class IWideStringsAdapter : public IInterface {
 public:
  using Base = IInterface;
  static constexpr TGUID IID{0x25FE0E3B, 0x66CB, 0x48AA, {0x94, 0x3A, 0x41, 0x6D, 0x37, 0x0B, 0x58, 0xC1}};
  virtual void ReferenceStrings(TWideStrings* strings) = 0;
  virtual void ReleaseStrings() = 0;

 protected:
  ~IWideStringsAdapter() = default;
};

class TWideStrings : public TPersistent {
  TESS_CLASS(TWideStrings, TPersistent)
 public:
  TWideStrings() = default;
  // Lets go of the strings adapter (which is told to release the list).
  ~TWideStrings() override;

  // The adapter: the old one is told to release the list, the new one to
  // reference it.
  void SetStringsAdapter(IWideStringsAdapter* value);

  // ---- line access (what descendants provide)
  virtual WideString Get(int index) const = 0;
  virtual int GetCapacity() const { return GetCount(); }
  virtual int GetCount() const = 0;
  virtual TObject* GetObject(int index) const { return nullptr; }
  virtual WideString GetTextStr() const;
  virtual void Put(int index, const WideString& s);
  virtual void PutObject(int index, TObject* obj) {}
  virtual void SetCapacity(int n) {}
  // Clears, then cuts the text at CR, LF and U+2028: after a line one CR,
  // then one LF, then one U+2028 are skipped. A final break makes no empty
  // last line.
  virtual void SetTextStr(const WideString& text);
  virtual int CompareStrings(const WideString& a, const WideString& b) const;
  virtual int Add(const WideString& s);
  virtual int AddObject(const WideString& s, TObject* obj);
  virtual void AddStrings(TStrings* strings);
  virtual void AddStrings(TWideStrings* strings);
  virtual void Clear() = 0;
  virtual void Delete(int index) = 0;
  virtual void Exchange(int a, int b);
  // A new null-terminated copy of the text; free it with WideStrDispose.
  virtual PWideChar GetText() const;
  virtual int IndexOf(const WideString& s) const;
  virtual int IndexOfName(const WideString& name) const;
  virtual int IndexOfObject(TObject* obj) const;
  virtual void Insert(int index, const WideString& s) = 0;
  virtual void InsertObject(int index, const WideString& s, TObject* obj);
  virtual void LoadFromFile(const WideString& fileName);
  // The remaining bytes as UTF-16 little-endian text.
  virtual void LoadFromStream(TStream* stream);
  virtual void Move(int from, int to);
  virtual void SaveToFile(const WideString& fileName);
  // The text as UTF-16 little-endian, without a byte order mark.
  virtual void SaveToStream(TStream* stream);
  virtual void SetText(const WideChar* text);

  // From another wide list (separators and their defined flags too) or a
  // class-library TStrings (separators, lines converted from ANSI).
  void Assign(TPersistent* source) override;
  // "Strings": a list of wide strings; reads ANSI values too.
  void DefineProperties(TFiler& filer) override;

  // ---- convenience
  int Count() const { return GetCount(); }
  WideString Strings(int i) const { return Get(i); }
  WideString operator[](int i) const { return Get(i); }
  TObject* Objects(int i) const { return GetObject(i); }
  WideString Text() const { return GetTextStr(); }
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }
  // True when both hold the same lines.
  bool Equals(const TWideStrings* other) const;

  // Separator characters: each reads as its default ("," '"' "=") until set;
  // reading one that was never set records the default as set.
  WideChar Delimiter() const;
  void SetDelimiter(WideChar c);
  WideChar QuoteChar() const;
  void SetQuoteChar(WideChar c);
  WideChar NameValueSeparator() const;
  void SetNameValueSeparator(WideChar c);
  enum TDefined : unsigned { sdDelimiter = 1, sdQuoteChar = 2, sdNameValueSeparator = 4 };
  unsigned Defined() const { return defined_; }

 protected:
  void AssignTo(TPersistent* dest) override;
  virtual void SetUpdateState(bool updating) {}
  [[noreturn]] static void Error(const char* fmt, int64_t index);
  [[noreturn]] static void Error(const char* text);
  // Reads the "Strings" value: one ANSI or wide string as the text, or a list.
  void ReadData(TReader& reader);
  void WriteData(TWriter& writer);

 private:
  mutable unsigned defined_ = 0;
  mutable WideChar delimiter_ = u',';
  mutable WideChar quoteChar_ = u'"';
  mutable WideChar nameValueSeparator_ = u'=';
  int updateCount_ = 0;
  IPtr<IWideStringsAdapter> adapter_;
};
