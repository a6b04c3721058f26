// The class library's core unit: lists, persistent objects and components,
// collections, streams, the filer (form streams), string lists and the
// stream adapter.
//
// Ownership: a component owns the components created with it as owner and
// frees them when it is freed (last inserted first). Free notification
// tells other components when one goes away, so that references to it can
// be cleared. Lists (TList, TStrings) never own their objects unless said
// so (TObjectList, TComponentList in Contnrs).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "classlib/ActiveX.h"
#include "classlib/System.h"
#include "platform/rtl/sysutils.h"

class TComponent;
class TFiler;
class TReader;
class TWriter;
class TStream;

// ---------------------------------------------------------------- TList

enum TListNotification { lnAdded, lnExtracted, lnDeleted };
using TListSortCompare = int (*)(void* a, void* b);

// A list of pointers. Index errors raise EListError "List index out of bounds (%d)".
class TList : public TObject {
  TESS_CLASS(TList, TObject)
 public:
  TList() = default;
  ~TList() override;
  int Add(void* item);
  void Insert(int index, void* item);
  void Delete(int index);
  int Remove(void* item);
  void* Extract(void* item);
  int IndexOf(void* item) const;
  void Exchange(int a, int b);
  void Move(int from, int to);
  void Clear();
  void Pack();  // drops nil entries
  void Sort(TListSortCompare compare);
  void* Get(int index) const;
  void Put(int index, void* item);
  void* operator[](int index) const { return Get(index); }
  void* First() const { return Get(0); }
  void* Last() const { return Get(Count() - 1); }
  int Count() const { return int(items_.size()); }
  void SetCount(int n);
  int Capacity() const { return int(items_.capacity()); }
  void SetCapacity(int n);
  void Assign(const TList& other);

 protected:
  virtual void Notify(void* item, TListNotification action) {}
  [[noreturn]] static void Error(const char* fmt, int64_t value);

 private:
  void Check(int index) const;
  std::vector<void*> items_;
};

// ---------------------------------------------------------------- TPersistent

class TPersistent : public TObject {
  TESS_CLASS(TPersistent, TObject)
 public:
  // Copies source into this object; the base asks the source to assign
  // itself (AssignTo) and raises EConvertError "Cannot assign a %s to a %s"
  // when neither side knows how.
  virtual void Assign(TPersistent* source);
  // Extra form-stream properties beyond the published ones.
  virtual void DefineProperties(TFiler& filer) {}
  virtual TPersistent* GetOwner() const { return nullptr; }
  virtual AnsiString GetNamePath() const;

 protected:
  virtual void AssignTo(TPersistent* dest);
  [[noreturn]] void AssignError(TPersistent* source);
  friend class TPersistentAccess;
};

// ---------------------------------------------------------------- TInterfaceList

class TInterfaceList : public TInterfacedObject {
  TESS_CLASS(TInterfaceList, TInterfacedObject)
 public:
  TInterfaceList() = default;
  ~TInterfaceList() override;
  int Add(IInterface* item);
  void Insert(int index, IInterface* item);
  void Delete(int index);
  int Remove(IInterface* item);
  int IndexOf(IInterface* item) const;
  void Exchange(int a, int b);
  void Clear();
  IInterface* Get(int index) const;
  void Put(int index, IInterface* item);
  IInterface* First() const { return Get(0); }
  IInterface* Last() const { return Get(Count() - 1); }
  int Count() const { return int(items_.size()); }

 private:
  void Check(int index) const;
  std::vector<IPtr<IInterface>> items_;
};

// ---------------------------------------------------------------- collections

class TCollectionItem;

// Items of one class, created through the item class's virtual constructor.
class TCollection : public TPersistent {
  TESS_CLASS(TCollection, TPersistent)
 public:
  explicit TCollection(TClass itemClass);
  ~TCollection() override;
  TCollectionItem* Add();
  TCollectionItem* Insert(int index);
  void Delete(int index);
  void Clear();
  int Count() const { return int(items_.size()); }
  TCollectionItem* Items(int index) const;
  TCollectionItem* FindItemID(int id) const;
  TClass ItemClass() const { return itemClass_; }
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }
  void Assign(TPersistent* source) override;
  TPersistent* GetOwner() const override { return nullptr; }

 protected:
  virtual void Update(TCollectionItem* item) {}
  void Changed();

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);
  TClass itemClass_;
  std::vector<TCollectionItem*> items_;
  int nextId_ = 0;
  int updateCount_ = 0;
};

class TOwnedCollection : public TCollection {
  TESS_CLASS(TOwnedCollection, TCollection)
 public:
  TOwnedCollection(TPersistent* owner, TClass itemClass) : TCollection(itemClass), owner_(owner) {}
  TPersistent* GetOwner() const override { return owner_; }

 private:
  TPersistent* owner_;
};

class TCollectionItem : public TPersistent {
  TESS_CLASS(TCollectionItem, TPersistent)
 public:
  explicit TCollectionItem(TCollection* collection);
  ~TCollectionItem() override;
  TCollection* Collection() const { return collection_; }
  void SetCollection(TCollection* c);
  int Index() const;
  void SetIndex(int i);
  int ID() const { return id_; }
  virtual AnsiString DisplayName() const { return ClassName(); }
  TPersistent* GetOwner() const override { return collection_; }

 protected:
  void Changed(bool allItems);

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  int id_ = 0;
};

// ---------------------------------------------------------------- streams

enum TSeekOrigin { soBeginning, soCurrent, soEnd };
constexpr int soFromBeginning = 0;
constexpr int soFromCurrent = 1;
constexpr int soFromEnd = 2;

// TFileStream modes: access in bits 0-1, sharing in bits 4-7.
constexpr uint16_t fmCreate = 0xFFFF;
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyRead = 0x0030;
constexpr uint16_t fmShareDenyNone = 0x0040;

class TStream : public TObject {
  TESS_CLASS(TStream, TObject)
 public:
  // Read/Write move as many bytes as they can and return that count.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual void SetSize(int64_t newSize);
  virtual int64_t GetSize();
  int64_t Size() { return GetSize(); }
  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t p) { Seek(p, soBeginning); }
  // Exactly count bytes or EReadError "Stream read error" / EWriteError
  // "Stream write error".
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies count bytes from source (0: the whole source from its start).
  int64_t CopyFrom(TStream* source, int64_t count);

  // Form streams of components.
  void WriteComponent(TComponent* instance);
  void WriteDescendent(TComponent* instance, TComponent* ancestor);
  TComponent* ReadComponent(TComponent* instance);

  // Little-endian helpers.
  template <class T>
  T ReadValue() { T v{}; ReadBuffer(&v, sizeof v); return v; }
  template <class T>
  void WriteValue(T v) { WriteBuffer(&v, sizeof v); }
};

// A stream over a file descriptor it does not own.
class THandleStream : public TStream {
  TESS_CLASS(THandleStream, TStream)
 public:
  explicit THandleStream(int handle) : handle_(handle) {}
  int Handle() const { return handle_; }
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;

 protected:
  int handle_ = -1;
};

// A file opened by name. fmCreate creates or truncates; the open modes open
// an existing file. Sharing is enforced between the streams of this process
// (a file opened fmShareExclusive cannot be opened again, fmShareDenyWrite
// refuses writers, fmShareDenyRead readers); other processes are not
// restricted. Failures raise EFCreateError 'Cannot create file "%s". %s' or
// EFOpenError 'Cannot open file "%s". %s' with the full path and the
// system's text for the error.
class TFileStream : public THandleStream {
  TESS_CLASS(TFileStream, THandleStream)
 public:
  TFileStream(const WideString& fileName, uint16_t mode);
  ~TFileStream() override;
  const WideString& FileName() const { return fileName_; }

 private:
  WideString fileName_;
  uint64_t shareKey_[2] = {0, 0};
  uint16_t mode_ = 0;
  bool registered_ = false;
};

class TCustomMemoryStream : public TStream {
  TESS_CLASS(TCustomMemoryStream, TStream)
 public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return size_; }
  void* Memory() const { return memory_; }
  void SaveToStream(TStream* stream);
  void SaveToFile(const WideString& fileName);

 protected:
  uint8_t* memory_ = nullptr;
  int64_t size_ = 0;
  int64_t position_ = 0;
};

class TMemoryStream : public TCustomMemoryStream {
  TESS_CLASS(TMemoryStream, TCustomMemoryStream)
 public:
  TMemoryStream() = default;
  ~TMemoryStream() override;
  int64_t Write(const void* buffer, int64_t count) override;
  void SetSize(int64_t newSize) override;
  void Clear();
  void LoadFromStream(TStream* stream);
  void LoadFromFile(const WideString& fileName);
  int64_t Capacity() const { return capacity_; }
  void SetCapacity(int64_t n);
  // The content as bytes (a copy).
  std::string Bytes() const { return std::string(reinterpret_cast<const char*>(memory_), size_t(size_)); }

 private:
  int64_t capacity_ = 0;
};

// A stream over a byte string.
class TStringStream : public TStream {
  TESS_CLASS(TStringStream, TStream)
 public:
  explicit TStringStream(const std::string& s = std::string()) : data_(s) {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  const std::string& DataString() const { return data_; }
  std::string ReadString(int64_t count);
  void WriteString(const std::string& s) { Write(s.data(), int64_t(s.size())); }

 private:
  std::string data_;
  int64_t position_ = 0;
};

// ---------------------------------------------------------------- TStrings

enum TDuplicates { dupIgnore, dupAccept, dupError };
TESS_ENUM_NAMES(TDuplicates, "dupIgnore", "dupAccept", "dupError");

// Lines of ANSI text, each with an object reference.
class TStrings : public TPersistent {
  TESS_CLASS(TStrings, TPersistent)
 public:
  // Line access; Get/Put/Delete/Insert/... are what descendants provide.
  virtual AnsiString Get(int index) const = 0;
  virtual int GetCount() const = 0;
  virtual TObject* GetObject(int index) const { return nullptr; }
  virtual void Put(int index, const AnsiString& s);
  virtual void PutObject(int index, TObject* obj) {}
  virtual int Add(const AnsiString& s);
  virtual int AddObject(const AnsiString& s, TObject* obj);
  virtual void Insert(int index, const AnsiString& s) = 0;
  virtual void InsertObject(int index, const AnsiString& s, TObject* obj);
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  virtual void Exchange(int a, int b);
  virtual void Move(int from, int to);
  virtual int IndexOf(const AnsiString& s) const;
  virtual int IndexOfName(const AnsiString& name) const;
  virtual int IndexOfObject(TObject* obj) const;
  void Append(const AnsiString& s) { Add(s); }
  virtual void AddStrings(TStrings* strings);
  void Assign(TPersistent* source) override;
  bool Equals(TStrings* other) const;

  int Count() const { return GetCount(); }
  AnsiString Strings(int i) const { return Get(i); }
  AnsiString operator[](int i) const { return Get(i); }
  TObject* Objects(int i) const { return GetObject(i); }

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // Every line followed by CR LF; setting cuts at CR LF, CR or LF.
  virtual AnsiString GetTextStr() const;
  virtual void SetTextStr(const AnsiString& text);
  AnsiString Text() const { return GetTextStr(); }
  void SetText(const AnsiString& t) { SetTextStr(t); }

  char Delimiter() const { return delimiter_; }
  void SetDelimiter(char c) { delimiter_ = c; }
  char QuoteChar() const { return quoteChar_; }
  void SetQuoteChar(char c) { quoteChar_ = c; }
  char NameValueSeparator() const { return nameValueSeparator_; }
  void SetNameValueSeparator(char c) { nameValueSeparator_ = c; }
  // Lines joined by Delimiter; lines holding blanks, control characters,
  // the delimiter or the quote are quoted (quotes doubled). Setting splits
  // at the delimiter and at blanks outside quotes.
  AnsiString DelimitedText() const;
  void SetDelimitedText(const AnsiString& text);
  AnsiString CommaText() const;
  void SetCommaText(const AnsiString& text);

  AnsiString Names(int index) const;
  AnsiString Values(const AnsiString& name) const;
  // An empty value deletes the line.
  void SetValue(const AnsiString& name, const AnsiString& value);
  AnsiString ValueFromIndex(int index) const;

  virtual void LoadFromFile(const WideString& fileName);
  virtual void LoadFromStream(TStream* stream);
  virtual void SaveToFile(const WideString& fileName) const;
  virtual void SaveToStream(TStream* stream) const;

  void DefineProperties(TFiler& filer) override;

 protected:
  virtual void SetUpdateState(bool updating) {}
  virtual int CompareStrings(const AnsiString& a, const AnsiString& b) const;
  [[noreturn]] static void Error(const char* fmt, int64_t index);
  [[noreturn]] static void Error(const char* text);

 private:
  void ReadData(TReader& reader);
  void WriteData(TWriter& writer);
  char delimiter_ = ',';
  char quoteChar_ = '"';
  char nameValueSeparator_ = '=';
  int updateCount_ = 0;
};

class TStringList;
using TStringListSortCompare = int (*)(TStringList* list, int a, int b);

class TStringList : public TStrings {
  TESS_CLASS(TStringList, TStrings)
 public:
  TStringList() = default;
  ~TStringList() override;

  AnsiString Get(int index) const override;
  int GetCount() const override { return int(items_.size()); }
  TObject* GetObject(int index) const override;
  void Put(int index, const AnsiString& s) override;
  void PutObject(int index, TObject* obj) override;
  int Add(const AnsiString& s) override;
  int AddObject(const AnsiString& s, TObject* obj) override;
  void Insert(int index, const AnsiString& s) override;
  void InsertObject(int index, const AnsiString& s, TObject* obj) override;
  void Delete(int index) override;
  void Clear() override;
  void Exchange(int a, int b) override;
  int IndexOf(const AnsiString& s) const override;
  int IndexOfName(const AnsiString& name) const override;

  // Halving search of a sorted list; on failure index is where s belongs.
  // With dupAccept the index is the first of equal lines.
  virtual bool Find(const AnsiString& s, int& index) const;
  virtual void Sort();
  virtual void CustomSort(TStringListSortCompare compare);

  bool Sorted() const { return sorted_; }
  void SetSorted(bool v);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates d) { duplicates_ = d; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool v);
  int Capacity() const { return int(items_.capacity()); }
  void SetCapacity(int n);

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

  int CompareStrings(const AnsiString& a, const AnsiString& b) const override;

 protected:
  virtual void Changed();
  virtual void Changing();
  virtual void InsertItem(int index, const AnsiString& s, TObject* obj);
  void SetUpdateState(bool updating) override;

 private:
  struct Item {
    AnsiString text;
    TObject* object = nullptr;
  };
  void QuickSort(int lo, int hi, TStringListSortCompare compare);
  void ExchangeItems(int a, int b);
  void CheckIndex(int index) const;
  std::vector<Item> items_;
  bool sorted_ = false;
  TDuplicates duplicates_ = dupIgnore;
  bool caseSensitive_ = false;
  bool updating_ = false;
};

// ---------------------------------------------------------------- the filer

// The value tags of a form stream.
enum TValueType : uint8_t {
  vaNull, vaList, vaInt8, vaInt16, vaInt32, vaExtended, vaString, vaIdent, vaFalse, vaTrue, vaBinary,
  vaSet, vaLString, vaNil, vaCollection, vaSingle, vaCurrency, vaDate, vaWString, vaInt64, vaUTF8String,
  vaDouble
};

using TReaderProc = std::function<void(TReader&)>;
using TWriterProc = std::function<void(TWriter&)>;
using TStreamProc = std::function<void(TStream&)>;

// What readers and writers share: the stream, the root component and the
// ancestor the current object is compared against.
class TFiler : public TObject {
  TESS_CLASS(TFiler, TObject)
 public:
  explicit TFiler(TStream* stream) : stream_(stream) {}
  // A property stored by the object's own code. The writer calls
  // writeData when hasData is true; the reader calls readData when the
  // stream holds the property.
  virtual void DefineProperty(const AnsiString& name, TReaderProc readData, TWriterProc writeData,
                              bool hasData) = 0;
  // A property stored as a block of bytes.
  virtual void DefineBinaryProperty(const AnsiString& name, TStreamProc readData, TStreamProc writeData,
                                    bool hasData) = 0;
  TStream* Stream() const { return stream_; }
  TComponent* Root() const { return root_; }
  // The object of the ancestor that the current object is written against;
  // nullptr without ancestor.
  TPersistent* Ancestor() const { return ancestor_; }
  void SetAncestor(TPersistent* a) { ancestor_ = a; }
  bool IgnoreChildren = false;

 protected:
  TStream* stream_;
  TComponent* root_ = nullptr;
  TComponent* lookupRoot_ = nullptr;
  TPersistent* ancestor_ = nullptr;
};

// Format signature of our component streams.
extern const char kFormStreamSignature[4];

class TWriter : public TFiler {
  TESS_CLASS(TWriter, TFiler)
 public:
  explicit TWriter(TStream* stream) : TFiler(stream) {}
  void DefineProperty(const AnsiString& name, TReaderProc readData, TWriterProc writeData,
                      bool hasData) override;
  void DefineBinaryProperty(const AnsiString& name, TStreamProc readData, TStreamProc writeData,
                            bool hasData) override;

  void WriteValue(TValueType v);
  void WriteInteger(int64_t v);  // the smallest integer tag that holds v
  void WriteBoolean(bool v);
  void WriteChar(char c);
  void WriteWideChar(char16_t c);
  void WriteString(const AnsiString& s);  // vaString up to 255 bytes, else vaLString
  void WriteWideString(const WideString& s);
  void WriteUTF8Str(const std::string& s);
  void WriteFloat(double v);
  void WriteIdent(const AnsiString& ident);  // "nil", "False", "True" get their own tags
  void WriteSet(const TEnumTypeInfo* type, uint64_t bits);
  void WriteListBegin() { WriteValue(vaList); }
  void WriteListEnd() { WriteValue(vaNull); }
  void WriteCollection(TCollection* collection);
  void WriteStr(const AnsiString& s);  // raw short string: length byte and bytes
  void Write(const void* buf, int64_t count) { stream_->WriteBuffer(buf, count); }
  void WriteSignature();

  void WriteDescendent(TComponent* root, TComponent* ancestor);
  void WriteComponent(TComponent* component);
  // The header, properties and children of one component (TComponent::WriteState).
  void WriteData(TComponent* instance);
  void WriteProperties(TPersistent* instance);

 private:
  void WriteProperty(TPersistent* instance, const TPropInfo* prop);
  void WritePropName(const AnsiString& name);
  static AnsiString ReferenceName(TComponent* c, TComponent* lookupRoot);
  std::string propPath_;
  TComponent* rootAncestor_ = nullptr;
};

class TReader : public TFiler {
  TESS_CLASS(TReader, TFiler)
 public:
  explicit TReader(TStream* stream) : TFiler(stream) {}
  ~TReader() override;
  void DefineProperty(const AnsiString& name, TReaderProc readData, TWriterProc writeData,
                      bool hasData) override;
  void DefineBinaryProperty(const AnsiString& name, TStreamProc readData, TStreamProc writeData,
                            bool hasData) override;

  TValueType ReadValue();
  TValueType NextValue();
  bool EndOfList();
  void CheckValue(TValueType v);
  int64_t ReadInteger();
  int64_t ReadInt64() { return ReadInteger(); }
  bool ReadBoolean();
  char ReadChar();
  char16_t ReadWideChar();
  AnsiString ReadString();     // any string tag, wide ones converted to ANSI
  WideString ReadWideString(); // any string tag, ANSI ones converted to wide
  double ReadFloat();
  AnsiString ReadIdent();
  uint64_t ReadSet(const TEnumTypeInfo* type);
  void ReadListBegin() { CheckValue(vaList); }
  void ReadListEnd() { CheckValue(vaNull); }
  void ReadCollection(TCollection* collection);
  AnsiString ReadStr();
  void Read(void* buf, int64_t count) { stream_->ReadBuffer(buf, count); }
  void SkipValue();
  void ReadSignature();

  // Reads a whole stream into root (created from the stream's class when
  // nullptr), creating the children with root as owner; references are
  // resolved and Loaded is called on every component read.
  TComponent* ReadRootComponent(TComponent* root);
  TComponent* ReadComponent(TComponent* component);
  void ReadProperty(TPersistent* instance);
  // The properties and children of one component (TComponent::ReadState).
  void ReadData(TComponent* instance);

  TComponent* Owner() const { return owner_; }
  void SetOwner(TComponent* o) { owner_ = o; }
  TComponent* Parent() const { return parent_; }
  void SetParent(TComponent* p) { parent_ = p; }

  // Asked about an unknown property or class; setting handled skips it.
  TEvent<void(TReader* reader, const AnsiString& message, bool& handled)> OnError;
  // Replaces the class of a component about to be created.
  TEvent<void(TReader* reader, const AnsiString& className, TClass& componentClass)> OnFindComponentClass;

 private:
  void ReadPropValue(TPersistent* instance, const TPropInfo* prop);
  void PropertyError(const AnsiString& name);
  void FixupReferences();
  struct Fixup {
    TPersistent* instance;
    const TPropInfo* prop;
    AnsiString name;
  };
  std::vector<Fixup> fixups_;
  std::vector<TComponent*> loaded_;
  TComponent* owner_ = nullptr;
  TComponent* parent_ = nullptr;
  AnsiString propName_;
  bool canHandleExcepts_ = false;
  bool propFound_ = false;
  // Components, lists and collections inside each other, counted so that a
  // stream nested deeper than any form raises the read error instead of
  // exhausting the stack.
  struct Nesting;
  int depth_ = 0;
};

// Class registration for reading form streams: the class named in a
// stream must be registered. FindClass raises EClassNotFound
// "Class %s not found"; GetClass answers nullptr.
void RegisterClass(TClass cls);
void RegisterClasses(std::initializer_list<TClass> classes);
TClass FindClass(std::string_view name);
TClass GetClass(std::string_view name);

// ---------------------------------------------------------------- TComponent

enum TComponentStateItem {
  csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating, csFixups,
  csFreeNotification, csInline, csDesignInstance
};
using TComponentState = TSet<TComponentStateItem>;
enum TComponentStyleItem { csInheritable, csCheckPropAvail, csSubComponent, csTransient };
using TComponentStyle = TSet<TComponentStyleItem>;
enum TOperation { opInsert, opRemove };
using TGetChildProc = std::function<void(TComponent*)>;

class TComponent : public TPersistent, public IInterface {
  TESS_CLASS(TComponent, TPersistent)
  TESS_INTERFACES(IInterface)
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  void BeforeDestruction() override;

  static void DeclareProperties(TPropertyList& p);

  TComponent* Owner() const { return owner_; }
  const AnsiString& Name() const { return name_; }
  // Raises EComponentError "'%s' is not a valid component name" or "A
  // component named %s already exists".
  virtual void SetName(const AnsiString& newName);
  intptr_t Tag() const { return tag_; }
  void SetTag(intptr_t t) { tag_ = t; }
  int ComponentCount() const { return int(components_.size()); }
  TComponent* Components(int index) const;
  int ComponentIndex() const;
  TComponent* FindComponent(const AnsiString& name) const;
  TComponentState ComponentState() const { return state_; }
  TComponentStyle ComponentStyle() const { return style_; }

  void InsertComponent(TComponent* c);
  void RemoveComponent(TComponent* c);
  void DestroyComponents();
  void Destroying();
  // Asks to be told (Notification opRemove) when c is freed; works both ways.
  void FreeNotification(TComponent* c);
  void RemoveFreeNotification(TComponent* c);
  void SetDesigning(bool designing, bool setChildren = true);

  // Form streams.
  virtual void ReadState(TReader& reader);
  virtual void WriteState(TWriter& writer);
  // The components written as this component's children.
  virtual void GetChildren(const TGetChildProc& proc, TComponent* root) {}
  virtual TComponent* GetChildOwner() { return nullptr; }
  virtual TComponent* GetChildParent() { return this; }
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* parent) {}
  virtual void Loaded();

  AnsiString GetNamePath() const override { return name_; }
  TPersistent* GetOwner() const override { return owner_; }

  // IInterface: components are not reference counted.
  HRESULT QueryInterface(const TGUID& iid, void** obj) override {
    return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
  }
  ULONG _AddRef() override { return ULONG(-1); }
  ULONG _Release() override { return ULONG(-1); }

 protected:
  virtual void Notification(TComponent* c, TOperation op);
  virtual void ValidateRename(TComponent* c, const AnsiString& curName, const AnsiString& newName);
  void SetState(TComponentStateItem s, bool on) { on ? state_.Include(s) : state_.Exclude(s); }
  friend class TReader;
  friend class TWriter;

 private:
  void Insert(TComponent* c);
  void Remove(TComponent* c);
  void RemoveNotification(TComponent* c);
  TComponent* owner_ = nullptr;
  AnsiString name_;
  intptr_t tag_ = 0;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
  TComponentState state_;
  TComponentStyle style_ = {csInheritable};
};

// A container of non-visual components; it writes and reads the components it
// owns as its children.
class TDataModule : public TComponent {
  TESS_CLASS(TDataModule, TComponent)
 public:
  explicit TDataModule(TComponent* owner) : TComponent(owner) {}
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  TComponent* GetChildOwner() override { return this; }
};

// ---------------------------------------------------------------- TStreamAdapter

enum TStreamOwnership { soReference, soOwned };

// A TStream presented as an IStream.
class TStreamAdapter : public TInterfacedObject, public IStream {
  TESS_CLASS(TStreamAdapter, TInterfacedObject)
  TESS_INTERFACES(IStream)
 public:
  TStreamAdapter(TStream* stream, TStreamOwnership ownership = soReference);
  ~TStreamAdapter() override;
  TStream* Stream() const { return stream_; }
  TStreamOwnership Ownership() const { return ownership_; }

  HRESULT QueryInterface(const TGUID& iid, void** obj) override { return TInterfacedObject::QueryInterface(iid, obj); }
  ULONG _AddRef() override { return TInterfacedObject::_AddRef(); }
  ULONG _Release() override { return TInterfacedObject::_Release(); }
  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override;
  HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;
  HRESULT Seek(int64_t move, DWORD origin, uint64_t* newPosition) override;
  HRESULT SetSize(uint64_t newSize) override;
  HRESULT CopyTo(IStream* target, uint64_t cb, uint64_t* cbRead, uint64_t* cbWritten) override;
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return STG_E_INVALIDFUNCTION; }
  HRESULT LockRegion(uint64_t, uint64_t, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(uint64_t, uint64_t, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT Stat(STATSTG* statstg, DWORD statFlag) override;
  HRESULT Clone(IStream** stm) override { return E_NOTIMPL; }

 private:
  TStream* stream_;
  TStreamOwnership ownership_;
};
