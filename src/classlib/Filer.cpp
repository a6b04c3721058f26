// The form-stream filer: the writer that streams a component tree with its
// published properties, and the reader that builds it again (signature,
// values, properties, nested components, references fixed up at the end).
#include <algorithm>
#include <cstring>
#include <map>

#include "classlib/Classes.h"
#include "classlib/TypInfo.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/scope.h"

namespace {
// The shared message for any malformed or unexpected value in the stream.
const char* const kInvalidPropertyValue = "Invalid property value";
}  // namespace

// ================================================================ the writer

const char kFormStreamSignature[4] = {'T', 'S', 'F', '1'};

// Every value in the stream begins with one tag byte that gives its kind.
void TWriter::WriteValue(TValueType v) {
  uint8_t b = uint8_t(v);
  Write(&b, 1);
}

// Writes a length byte followed by the bytes. A string longer than 255 is cut to its first 255
// bytes, so any string that may be longer is written through WriteString.
void TWriter::WriteStr(const AnsiString& s) {
  uint8_t n = uint8_t(std::min<size_t>(s.size(), 255));
  Write(&n, 1);
  Write(s.data(), n);
}

// Picks the narrowest form that holds the value, in the host's byte order. For example, -100 is
// written as vaInt8 plus 1 byte and 200 as vaInt16 plus 2 bytes, while ReadInteger accepts any of
// the four forms.
void TWriter::WriteInteger(int64_t v) {
  if (v >= INT8_MIN && v <= INT8_MAX) {
    WriteValue(vaInt8);
    int8_t x = int8_t(v);
    Write(&x, 1);
  } else if (v >= INT16_MIN && v <= INT16_MAX) {
    WriteValue(vaInt16);
    int16_t x = int16_t(v);
    Write(&x, 2);
  } else if (v >= INT32_MIN && v <= INT32_MAX) {
    WriteValue(vaInt32);
    int32_t x = int32_t(v);
    Write(&x, 4);
  } else {
    WriteValue(vaInt64);
    Write(&v, 8);
  }
}

void TWriter::WriteBoolean(bool v) { WriteValue(v ? vaTrue : vaFalse); }

// A char is stored as a one-character string, which ReadChar accepts in any string form.
void TWriter::WriteChar(char c) { WriteString(AnsiString(1, c)); }

void TWriter::WriteWideChar(char16_t c) { WriteWideString(WideString(1, c)); }

void TWriter::WriteString(const AnsiString& s) {
  // Strings of up to 255 bytes use the short form; longer ones get a 32-bit length.
  if (s.size() <= 255) {
    WriteValue(vaString);
    WriteStr(s);
  } else {
    WriteValue(vaLString);
    int32_t n = int32_t(s.size());
    Write(&n, 4);
    Write(s.data(), n);
  }
}

// Writes the count of UTF-16 units, then two bytes for each unit, low byte first. The bytes are
// built one by one so the output does not depend on the host's byte order; for example, u'A'
// becomes 0x41 0x00.
void TWriter::WriteWideString(const WideString& s) {
  WriteValue(vaWString);
  int32_t n = int32_t(s.size());
  Write(&n, 4);
  // UTF-16 little-endian.
  std::string bytes;
  bytes.reserve(s.size() * 2);
  for (char16_t c : s) {
    bytes += char(c & 0xFF);
    bytes += char(c >> 8);
  }
  Write(bytes.data(), int64_t(bytes.size()));
}

void TWriter::WriteUTF8Str(const std::string& s) {
  WriteValue(vaUTF8String);
  int32_t n = int32_t(s.size());
  Write(&n, 4);
  Write(s.data(), n);
}

void TWriter::WriteFloat(double v) {
  WriteValue(vaDouble);
  Write(&v, 8);
}

void TWriter::WriteIdent(const AnsiString& ident) {
  // False, True and nil get tags of their own in any letter case, so ReadIdent gives them back as
  // "False", "True" and "nil".
  if (rtl::SameText(std::string_view(ident), "False")) WriteValue(vaFalse);
  else if (rtl::SameText(std::string_view(ident), "True")) WriteValue(vaTrue);
  else if (rtl::SameText(std::string_view(ident), "nil")) WriteValue(vaNil);
  else {
    WriteValue(vaIdent);
    WriteStr(ident);
  }
}

// Writes the name of each set bit, then an empty name to end the set. For example, bits 0b101 over
// the names {a, b, c} give "a", "c", "". Bits beyond the names or past bit 63 are not written.
void TWriter::WriteSet(const TEnumTypeInfo* type, uint64_t bits) {
  WriteValue(vaSet);
  for (size_t i = 0; type && i < type->Names.size() && i < 64; ++i)
    if (bits & (uint64_t(1) << i)) WriteStr(type->Names[i]);
  WriteStr(AnsiString());
}

void TWriter::WriteCollection(TCollection* collection) {
  WriteValue(vaCollection);
  TPersistent* savedAnc = ancestor_;
  std::string savedPath = propPath_;
  // Items are compared with no ancestor and named from the item itself, so every stored item
  // property that differs from its default is written. Both values come back afterwards, even on a
  // throw.
  ancestor_ = nullptr;
  propPath_.clear();
  {
    rtl::ScopeExit done([&] {
      ancestor_ = savedAnc;
      propPath_ = savedPath;
    });
    for (int i = 0; collection && i < collection->Count(); ++i) {
      WriteListBegin();
      WriteProperties(collection->Items(i));
      WriteListEnd();
    }
  }
  // Closes the collection; each item above has its own list begin and end.
  WriteListEnd();
}

void TWriter::WriteSignature() { Write(kFormStreamSignature, 4); }

// The path prefix gives nested names such as "Font.Size", which ReadProperty follows back through
// the dots.
void TWriter::WritePropName(const AnsiString& name) { WriteStr(propPath_ + name); }

void TWriter::DefineProperty(const AnsiString& name, TReaderProc, TWriterProc writeData, bool hasData) {
  if (hasData && writeData) {
    WritePropName(name);
    writeData(*this);
  }
}

// The data is collected first so that its length can be written before it. If writeData throws,
// nothing of this property reaches the stream.
void TWriter::DefineBinaryProperty(const AnsiString& name, TStreamProc, TStreamProc writeData, bool hasData) {
  if (!hasData || !writeData) return;
  TMemoryStream data;
  writeData(data);
  WritePropName(name);
  WriteValue(vaBinary);
  int32_t n = int32_t(data.Size());
  Write(&n, 4);
  if (n) Write(data.Memory(), n);
}


// Sets both roots to the component, so references are named relative to it, and writes only the
// values that differ from ancestor. A null ancestor compares against defaults instead.
void TWriter::WriteDescendent(TComponent* root, TComponent* ancestor) {
  root_ = root;
  lookupRoot_ = root;
  rootAncestor_ = ancestor;
  WriteSignature();
  WriteComponent(root);
}

void TWriter::WriteComponent(TComponent* component) {
  bool wasWriting = component->state_.Contains(csWriting);
  component->SetState(csWriting, true);
  TPersistent* savedAnc = ancestor_;
  // Each component is compared with the ancestor's component of the same name. Without an exact
  // class match it is written in full.
  if (rootAncestor_) {
    if (component == root_) ancestor_ = rootAncestor_;
    else ancestor_ = rootAncestor_->FindComponent(component->Name());
    if (ancestor_ && ancestor_->ClassType() != component->ClassType()) ancestor_ = nullptr;
  } else {
    ancestor_ = nullptr;
  }
  rtl::ScopeExit done([&] {
    ancestor_ = savedAnc;
    // Clears csWriting only if this call set it, so a nested call does not clear an outer one's
    // state.
    if (!wasWriting) component->SetState(csWriting, false);
  });
  component->WriteState(*this);
}

// The layout is the class name, the name, the properties, an end mark, the children and another
// end mark, which is the same layout ReadComponent and ReadData consume.
void TWriter::WriteData(TComponent* instance) {
  WriteStr(instance->ClassName());
  WriteStr(instance->Name());
  WriteProperties(instance);
  WriteListEnd();
  if (!IgnoreChildren) {
    TPersistent* savedAnc = ancestor_;
    instance->GetChildren([this](TComponent* child) { WriteComponent(child); }, root_);
    ancestor_ = savedAnc;
  }
  WriteListEnd();
}

void TWriter::WriteProperties(TPersistent* instance) {
  for (const TPropInfo* p : instance->ClassType()->Properties())
    if (p->IsStored(instance)) WriteProperty(instance, p);
  // Published properties come first, then the custom ones the instance declares through
  // DefineProperty.
  instance->DefineProperties(*this);
}

// For example, the root gives "Owner", a component owned by the root gives "Button1", and one
// owned by another named component gives "DataModule1.Table1". FixupReferences resolves these same
// three forms.
AnsiString TWriter::ReferenceName(TComponent* c, TComponent* lookupRoot) {
  if (c == lookupRoot) return "Owner";
  if (lookupRoot && c->Owner() == lookupRoot) return c->Name();
  if (c->Owner() && !c->Owner()->Name().empty() && !c->Name().empty()) return c->Owner()->Name() + "." + c->Name();
  return c->Name();
}

void TWriter::WriteProperty(TPersistent* instance, const TPropInfo* p) {
  // The ancestor's value counts only when it has the same property.
  TPersistent* anc = ancestor_;
  // The ancestor's value is used only when its class has this very property record.
  if (anc && anc->ClassType()->FindProperty(p->Name) != p) anc = nullptr;
  switch (p->Kind) {
    case tkInteger: case tkInt64: case tkChar: case tkWChar: case tkEnumeration: case tkSet: {
      // Read-only ordinals are left out, because ReadPropValue would reject them as read-only.
      if (!p->SetOrd) return;
      int64_t v = p->GetOrd(instance);
      // With no ancestor and no declared default, every value is written.
      if (anc ? v == p->GetOrd(anc) : (p->HasDefault && v == p->DefaultValue)) return;
      WritePropName(p->Name);
      if (p->Kind == tkInteger || p->Kind == tkInt64) WriteInteger(v);
      else if (p->Kind == tkChar) WriteChar(char(v));
      else if (p->Kind == tkWChar) WriteWideChar(char16_t(v));
      else if (p->Kind == tkSet) WriteSet(p->EnumType, uint64_t(v));
      else if (p->EnumType == EnumTypeInfoOf<bool>::Get()) WriteBoolean(v != 0);
      else WriteIdent(GetEnumName(p->EnumType, v));
      return;
    }
    case tkFloat: {
      if (!p->SetFloat) return;
      double v = p->GetFloat(instance);
      // Without an ancestor, a float is treated as defaulting to 0.0.
      if (anc ? v == p->GetFloat(anc) : v == 0.0) return;
      WritePropName(p->Name);
      WriteFloat(v);
      return;
    }
    case tkLString: case tkString: {
      if (!p->SetStr) return;
      AnsiString v = p->GetStr(instance);
      if (anc ? v == p->GetStr(anc) : v.empty()) return;
      WritePropName(p->Name);
      WriteString(v);
      return;
    }
    case tkWString: {
      if (!p->SetWStr) return;
      WideString v = p->GetWStr(instance);
      if (anc ? v == p->GetWStr(anc) : v.empty()) return;
      WritePropName(p->Name);
      WriteWideString(v);
      return;
    }
    case tkClass: {
      TObject* v = p->GetObj(instance);
      TObject* av = anc ? p->GetObj(anc) : nullptr;
      auto* comp = dynamic_cast<TComponent*>(v);
      // A component that is not a subcomponent, or a null value in a component-typed property, is
      // a reference to a component elsewhere and is written as a name. Any other object is written
      // inline.
      bool reference = (comp && !comp->ComponentStyle().Contains(csSubComponent)) ||
                       (!v && p->PropClass->InheritsFrom(TComponent::StaticClass()));
      if (reference) {
        if (!p->SetObj) return;
        auto* acomp = dynamic_cast<TComponent*>(av);
        if (anc) {
          // Each side's references are named from its own root.
          if ((comp ? ReferenceName(comp, lookupRoot_) : "") == (acomp ? ReferenceName(acomp, rootAncestor_) : ""))
            return;
        } else if (!comp) {
          // With no ancestor, a null reference is the default and is left out.
          return;
        }
        WritePropName(p->Name);
        if (comp) WriteIdent(ReferenceName(comp, lookupRoot_));
        else WriteValue(vaNil);
        return;
      }
      if (auto* coll = dynamic_cast<TCollection*>(v)) {
        auto* acoll = dynamic_cast<TCollection*>(av);
        // An empty collection is written only when the ancestor's collection has items, because
        // ReadCollection clears the collection before reading.
        if (coll->Count() == 0 && (!acoll || acoll->Count() == 0)) return;
        WritePropName(p->Name);
        WriteCollection(coll);
        return;
      }
      if (auto* sub = dynamic_cast<TPersistent*>(v)) {
        std::string savedPath = propPath_;
        TPersistent* savedAnc = ancestor_;
        // Nested properties are written with a dotted path and compared with the ancestor's
        // matching subobject.
        propPath_ += p->Name + ".";
        ancestor_ = dynamic_cast<TPersistent*>(av);
        rtl::ScopeExit done([&] {
          propPath_ = savedPath;
          ancestor_ = savedAnc;
        });
        WriteProperties(sub);
      }
      return;
    }
    case tkMethod: {
      if (!p->SetMethod) return;
      // A handler is written as the name of a published method of the root
      // it belongs to; others (bound to other objects or not published)
      // cannot be named and are left out.
      auto nameOf = [](const TMethod& m, TComponent* root) -> AnsiString {
        if (!m.Code || !root || m.Data != static_cast<TObject*>(root)) return AnsiString();
        return root->ClassType()->MethodName(m.Code);
      };
      AnsiString v = nameOf(p->GetMethod(instance), lookupRoot_);
      if (anc) {
        if (v == nameOf(p->GetMethod(anc), rootAncestor_)) return;
      } else if (v.empty()) {
        return;
      }
      WritePropName(p->Name);
      // vaNil here means the ancestor had a handler that this instance dropped.
      if (v.empty()) WriteValue(vaNil);
      else WriteIdent(v);
      return;
    }
    default: return;
  }
}

// ================================================================ the reader

TReader::~TReader() = default;

TValueType TReader::ReadValue() {
  uint8_t b;
  Read(&b, 1);
  // Tag bytes above vaDouble are rejected before they are cast to TValueType.
  if (b > vaDouble) throw EReadError(kInvalidPropertyValue);
  return TValueType(b);
}

TValueType TReader::NextValue() {
  TValueType v = ReadValue();
  // Peeks at the tag: it is read and then stepped back over.
  stream_->Seek(-1, soCurrent);
  return v;
}

// The byte is read raw because ReadValue would throw on a name length above vaDouble. Only the
// end-of-list mark is compared.
bool TReader::EndOfList() {
  // What follows may be a property name, whose length byte is no value type:
  // only the end-of-list mark is looked for.
  uint8_t b;
  Read(&b, 1);
  stream_->Seek(-1, soCurrent);
  return b == vaNull;
}

void TReader::CheckValue(TValueType v) {
  if (ReadValue() != v) throw EReadError(kInvalidPropertyValue);
}

AnsiString TReader::ReadStr() {
  uint8_t n;
  Read(&n, 1);
  // A zero length gives an empty string without reading further.
  AnsiString s(n, '\0');
  if (n) Read(s.data(), n);
  return s;
}

void TReader::ReadSignature() {
  char sig[4];
  Read(sig, 4);
  if (std::memcmp(sig, kFormStreamSignature, 4) != 0) throw EReadError("Invalid stream format");
}

int64_t TReader::ReadInteger() {
  switch (ReadValue()) {
    // Each width is sign-extended to int64_t.
    case vaInt8: { int8_t v; Read(&v, 1); return v; }
    case vaInt16: { int16_t v; Read(&v, 2); return v; }
    case vaInt32: { int32_t v; Read(&v, 4); return v; }
    case vaInt64: { int64_t v; Read(&v, 8); return v; }
    default: throw EReadError(kInvalidPropertyValue);
  }
}

bool TReader::ReadBoolean() {
  TValueType v = ReadValue();
  if (v == vaTrue) return true;
  if (v == vaFalse) return false;
  throw EReadError(kInvalidPropertyValue);
}

char TReader::ReadChar() {
  AnsiString s = ReadString();
  if (s.size() > 1) throw EReadError(kInvalidPropertyValue);
  // An empty string reads as '\0'.
  return s.empty() ? '\0' : s[0];
}

char16_t TReader::ReadWideChar() {
  WideString s = ReadWideString();
  if (s.size() > 1) throw EReadError(kInvalidPropertyValue);
  return s.empty() ? u'\0' : s[0];
}

namespace {
// The 32-bit length is checked against the bytes left in the stream before anything is allocated.
// For example, with Size 100 and Position 60, n = 50 is rejected.
int32_t ReadLength(TReader& r, TStream* stream) {
  int32_t n;
  r.Read(&n, 4);
  if (n < 0 || n > stream->Size() - stream->Position()) throw EReadError(rtl::msg::ReadError);
  return n;
}
}  // namespace

WideString TReader::ReadWideString() {
  TValueType v = ReadValue();
  switch (v) {
    // Narrow forms step back over their tag and are read and converted through ReadString.
    case vaString: case vaIdent: { stream_->Seek(-1, soCurrent); return AnsiToWide(ReadString()); }
    case vaLString: { stream_->Seek(-1, soCurrent); return AnsiToWide(ReadString()); }
    case vaUTF8String: {
      int32_t n = ReadLength(*this, stream_);
      std::string s(size_t(n), '\0');
      if (n) Read(s.data(), n);
      return Utf8ToWide(s);
    }
    case vaWString: {
      int32_t n = ReadLength(*this, stream_);
      // ReadLength checked only n, and this checks the 2n bytes. For example, with 10 bytes left,
      // n = 8 passes the first check and fails here.
      if (int64_t(n) * 2 > stream_->Size() - stream_->Position()) throw EReadError(rtl::msg::ReadError);
      std::string bytes(size_t(n) * 2, '\0');
      if (n) Read(bytes.data(), int64_t(n) * 2);
      WideString w(size_t(n), u'\0');
      for (int32_t i = 0; i < n; ++i)
        w[size_t(i)] = char16_t(uint8_t(bytes[size_t(i) * 2]) | (uint8_t(bytes[size_t(i) * 2 + 1]) << 8));
      return w;
    }
    default: throw EReadError(kInvalidPropertyValue);
  }
}

AnsiString TReader::ReadString() {
  TValueType v = ReadValue();
  switch (v) {
    case vaString: return ReadStr();
    case vaLString: {
      int32_t n = ReadLength(*this, stream_);
      AnsiString s(size_t(n), '\0');
      if (n) Read(s.data(), n);
      return s;
    }
    case vaWString: case vaUTF8String:
      // Steps back so that ReadWideString sees the tag and picks the wide or UTF-8 form.
      stream_->Seek(-1, soCurrent);
      return WideToAnsi(ReadWideString());
    default: throw EReadError(kInvalidPropertyValue);
  }
}

double TReader::ReadFloat() {
  TValueType v = NextValue();
  // Integer forms are also accepted; for example, vaInt8 3 reads as 3.0.
  if (v == vaDouble) {
    ReadValue();
    double d;
    Read(&d, 8);
    return d;
  }
  return double(ReadInteger());
}

AnsiString TReader::ReadIdent() {
  switch (ReadValue()) {
    case vaIdent: return ReadStr();
    case vaFalse: return "False";
    case vaTrue: return "True";
    case vaNil: return "nil";
    // An end-of-list mark reads as an empty identifier.
    case vaNull: return AnsiString();
    default: throw EReadError(kInvalidPropertyValue);
  }
}

uint64_t TReader::ReadSet(const TEnumTypeInfo* type) {
  CheckValue(vaSet);
  uint64_t bits = 0;
  for (;;) {
    AnsiString name = ReadStr();
    if (name.empty()) break;
    int e = GetEnumValue(type, name);
    // An unknown name, for which GetEnumValue gives a negative value, or an index that no 64-bit
    // set can hold, is an error.
    if (e < 0 || e >= 64) throw EReadError(kInvalidPropertyValue);
    bits |= uint64_t(1) << unsigned(e);
  }
  return bits;
}

// Deeper than any form a designer makes, far shallower than the stack allows.
constexpr int kMaxReadNesting = 256;

// Counts the nesting of recursive reads and throws past kMaxReadNesting. It checks before
// incrementing because a constructor that throws runs no destructor, so the count stays balanced.
struct TReader::Nesting {
  explicit Nesting(TReader& r) : reader(r) {
    if (reader.depth_ >= kMaxReadNesting) throw EReadError(rtl::msg::ReadError);
    ++reader.depth_;
  }
  ~Nesting() { --reader.depth_; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;
  TReader& reader;
};

void TReader::SkipValue() {
  Nesting nesting(*this);
  auto skip = [this](int64_t n) {
    // Checks the byte count against the bytes left before seeking.
    if (n < 0 || n > stream_->Size() - stream_->Position()) throw EReadError(rtl::msg::ReadError);
    stream_->Seek(n, soCurrent);
  };
  switch (ReadValue()) {
    case vaNull: case vaFalse: case vaTrue: case vaNil: return;
    case vaList:
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      return;
    case vaInt8: skip(1); return;
    case vaInt16: skip(2); return;
    case vaInt32: case vaSingle: skip(4); return;
    case vaInt64: case vaDouble: case vaCurrency: case vaDate: skip(8); return;
    case vaExtended: skip(10); return;
    // ReadStr consumes the length byte and the text.
    case vaString: case vaIdent: ReadStr(); return;
    case vaLString: case vaUTF8String: case vaBinary: skip(ReadLength(*this, stream_)); return;
    // The stored count is in UTF-16 units, so the bytes to skip are twice that.
    case vaWString: skip(int64_t(ReadLength(*this, stream_)) * 2); return;
    case vaSet:
      while (!ReadStr().empty()) {}
      return;
    case vaCollection:
      // Each item has an optional integer prefix, then a list of name and value pairs.
      while (!EndOfList()) {
        TValueType n = NextValue();
        if (n == vaInt8 || n == vaInt16 || n == vaInt32) ReadInteger();
        CheckValue(vaList);
        while (!EndOfList()) {
          ReadStr();
          SkipValue();
        }
        ReadListEnd();
      }
      ReadListEnd();
      return;
  }
}

void TReader::ReadCollection(TCollection* collection) {
  Nesting nesting(*this);
  CheckValue(vaCollection);
  // EndUpdate runs even when an item fails to read. Existing items are cleared, so the stream
  // replaces them rather than adding to them.
  collection->BeginUpdate();
  rtl::ScopeExit done([&] { collection->EndUpdate(); });
  collection->Clear();
  while (!EndOfList()) {
    TValueType n = NextValue();
    // An integer before an item is read and ignored.
    if (n == vaInt8 || n == vaInt16 || n == vaInt32) ReadInteger();
    TCollectionItem* item = collection->Add();
    ReadListBegin();
    while (!EndOfList()) ReadProperty(item);
    ReadListEnd();
  }
  ReadListEnd();
}

void TReader::DefineProperty(const AnsiString& name, TReaderProc readData, TWriterProc, bool) {
  // Matches the name set by ReadProperty without regard to case; propFound_ lets only the first
  // matching declaration read the value.
  if (propFound_ || !readData || !rtl::SameText(std::string_view(name), std::string_view(propName_))) return;
  propFound_ = true;
  readData(*this);
}

// The data is length-checked, copied into a memory stream and rewound before readData sees it.
void TReader::DefineBinaryProperty(const AnsiString& name, TStreamProc readData, TStreamProc, bool) {
  if (propFound_ || !readData || !rtl::SameText(std::string_view(name), std::string_view(propName_))) return;
  propFound_ = true;
  CheckValue(vaBinary);
  int32_t n = ReadLength(*this, stream_);
  TMemoryStream data;
  data.SetSize(n);
  if (n) Read(data.Memory(), n);
  data.SetPosition(0);
  readData(data);
}

// Throws unless OnError sets handled. When handled, the value is skipped so that reading goes on
// at the next property.
void TReader::PropertyError(const AnsiString& name) {
  WideString message = tess::Fmt("Property %s does not exist", {name});
  bool handled = false;
  if (OnError) OnError(this, WideToAnsi(message), handled);
  if (!handled) throw EReadError(message);
  SkipValue();
}

// Follows a dotted name through class-typed properties; for example, "Font.Size" reads Size on the
// object in Font. A name with no published property is then offered to the object's
// DefineProperties.
void TReader::ReadProperty(TPersistent* instance) {
  AnsiString full = ReadStr();
  TPersistent* obj = instance;
  size_t start = 0;
  for (;;) {
    size_t dot = full.find('.', start);
    if (dot == AnsiString::npos) break;
    AnsiString seg = full.substr(start, dot - start);
    const TPropInfo* p = obj->ClassType()->FindProperty(seg);
    TPersistent* next = nullptr;
    if (p && p->Kind == tkClass) next = dynamic_cast<TPersistent*>(p->GetObj(obj));
    if (!next) {
      PropertyError(full);
      return;
    }
    obj = next;
    start = dot + 1;
  }
  AnsiString last = full.substr(start);
  if (const TPropInfo* p = obj->ClassType()->FindProperty(last)) {
    ReadPropValue(obj, p);
    return;
  }
  // DefineProperty and DefineBinaryProperty compare against these fields, which are reset
  // afterwards, so later definitions do not match a stale name.
  propName_ = last;
  propFound_ = false;
  obj->DefineProperties(*this);
  bool found = propFound_;
  propFound_ = false;
  propName_.clear();
  if (!found) PropertyError(full);
}

void TReader::ReadPropValue(TPersistent* obj, const TPropInfo* p) {
  // Each setter is checked before the value is read, so a read-only property throws.
  auto writable = [&](bool ok) {
    if (!ok) throw EReadError(tess::Fmt("Property %s is read-only", {AnsiString(p->Name)}));
  };
  switch (p->Kind) {
    case tkInteger: case tkInt64: writable(bool(p->SetOrd)); p->SetOrd(obj, ReadInteger()); return;
    // Stored as an unsigned byte, so a char of 0xE9 becomes 233 rather than a negative value.
    case tkChar: writable(bool(p->SetOrd)); p->SetOrd(obj, uint8_t(ReadChar())); return;
    case tkWChar: writable(bool(p->SetOrd)); p->SetOrd(obj, ReadWideChar()); return;
    case tkEnumeration: {
      writable(bool(p->SetOrd));
      AnsiString ident = ReadIdent();
      int v = GetEnumValue(p->EnumType, ident);
      if (v < 0) throw EReadError(kInvalidPropertyValue);
      p->SetOrd(obj, v);
      return;
    }
    case tkSet: writable(bool(p->SetOrd)); p->SetOrd(obj, int64_t(ReadSet(p->EnumType))); return;
    case tkFloat: writable(bool(p->SetFloat)); p->SetFloat(obj, ReadFloat()); return;
    case tkLString: case tkString: writable(bool(p->SetStr)); p->SetStr(obj, ReadString()); return;
    case tkWString: writable(bool(p->SetWStr)); p->SetWStr(obj, ReadWideString()); return;
    case tkClass: {
      TValueType v = NextValue();
      // nil is applied at once. A name is kept in fixups_ because its target may appear later in
      // the stream.
      if (v == vaNil) {
        ReadValue();
        writable(bool(p->SetObj));
        p->SetObj(obj, nullptr);
      } else if (v == vaIdent) {
        writable(bool(p->SetObj));
        // Resolved when the whole stream has been read.
        fixups_.push_back({obj, p, ReadIdent()});
      } else if (v == vaCollection) {
        // Collection items are read into the collection the property already holds.
        auto* coll = dynamic_cast<TCollection*>(p->GetObj(obj));
        if (!coll) throw EReadError(kInvalidPropertyValue);
        ReadCollection(coll);
      } else {
        throw EReadError(kInvalidPropertyValue);
      }
      return;
    }
    case tkMethod: {
      writable(bool(p->SetMethod));
      if (NextValue() == vaNil) {
        ReadValue();
        p->SetMethod(obj, TMethod{});
        return;
      }
      AnsiString name = ReadIdent();
      // The handler is the root's published method of that name.
      const TMethodInfo* m = root_ ? root_->ClassType()->MethodAddress(name) : nullptr;
      if (!m || m->Signature != p->MethodSignature) {
        WideString message = tess::Fmt(m ? "Method %s does not fit the event" : "Method %s not found", {name});
        bool handled = false;
        if (OnError) OnError(this, WideToAnsi(message), handled);
        if (!handled) throw EReadError(message);
        // When the error is handled, the property keeps its current value.
        return;
      }
      // Has the same shape the writer's nameOf recognises: the root's own method with the root as
      // data.
      p->SetMethod(obj, TMethod{m->Code, static_cast<TObject*>(root_)});
      return;
    }
    default: throw EReadError(kInvalidPropertyValue);
  }
}

void TReader::FixupReferences() {
  std::vector<Fixup> fixups;
  // Swapped out, so fixups_ is empty afterwards even if a setter throws.
  fixups.swap(fixups_);
  for (const Fixup& f : fixups) {
    TComponent* target = nullptr;
    const AnsiString& n = f.name;
    if (rtl::SameText(std::string_view(n), "Owner")) {
      target = root_;
    } else if (size_t dot = n.find('.'); dot != AnsiString::npos) {
      // For example, "Form1.Button1" with a root named Form1 looks up Button1. Any other head
      // leaves the reference unresolved and the property unchanged.
      AnsiString head = n.substr(0, dot), tail = n.substr(dot + 1);
      if (root_ && rtl::SameText(std::string_view(head), std::string_view(root_->Name())))
        target = root_->FindComponent(tail);
    } else if (root_) {
      target = root_->FindComponent(n);
      if (!target && rtl::SameText(std::string_view(n), std::string_view(root_->Name()))) target = root_;
    }
    // A target of the wrong class is ignored.
    if (target && target->InheritsFrom(f.prop->PropClass)) f.prop->SetObj(f.instance, target);
  }
}

// Reads the properties up to their end mark, then the children up to theirs. The children are
// owned by GetChildOwner, or by the root when that is null, and parented to GetChildParent; both
// values are restored afterwards.
void TReader::ReadData(TComponent* instance) {
  while (!EndOfList()) ReadProperty(instance);
  ReadListEnd();
  TComponent* savedOwner = owner_;
  TComponent* savedParent = parent_;
  TComponent* childOwner = instance->GetChildOwner();
  owner_ = childOwner ? childOwner : root_;
  parent_ = instance->GetChildParent();
  rtl::ScopeExit done([&] {
    owner_ = savedOwner;
    parent_ = savedParent;
  });
  while (!EndOfList()) ReadComponent(nullptr);
  ReadListEnd();
}

TComponent* TReader::ReadComponent(TComponent* component) {
  Nesting nesting(*this);
  AnsiString className = ReadStr();
  AnsiString name = ReadStr();
  bool created = false;
  TComponent* c = component;
  if (!c && owner_) {
    // A component the owner already has, with this name and class, is read into instead of a new
    // one being created.
    c = owner_->FindComponent(name);
    if (c && !c->ClassNameIs(className)) c = nullptr;
  }
  if (!c) {
    TClass cls = GetClass(className);
    // The handler may supply or replace the class.
    if (OnFindComponentClass) OnFindComponentClass(this, className, cls);
    if (!cls || !cls->InheritsFrom(TComponent::StaticClass())) {
      WideString message = tess::Fmt("Class %s not found", {className});
      bool handled = false;
      if (OnError) OnError(this, WideToAnsi(message), handled);
      if (!handled) throw EClassNotFound(message);
      // Skip the whole component: its properties and its children.
      while (!EndOfList()) {
        ReadStr();
        SkipValue();
      }
      ReadListEnd();
      while (!EndOfList()) ReadComponent(nullptr);
      ReadListEnd();
      return nullptr;
    }
    c = static_cast<TComponent*>(cls->Create(owner_));
    created = true;
  }
  try {
    c->SetState(csReading, true);
    c->SetState(csLoading, true);
    // Only new components are named; existing ones keep their names.
    if (created) c->SetName(name);
    c->SetParentComponent(parent_);
    // Recorded before reading, so that Loaded runs for the component later and its states can be
    // cleared if the read fails.
    loaded_.push_back(c);
    c->ReadState(*this);
  } catch (...) {
    // Forget c and, when it goes, every component read so far that it owns
    // (they go with it), so that no one touches them afterwards.
    auto ownedByC = [c](TComponent* x) {
      for (TComponent* o = x; o; o = o->Owner())
        if (o == c) return true;
      return false;
    };
    // A component this call created is freed with everything it owns, so those entries are dropped
    // too. A component that already existed is only unmarked.
    if (created)
      loaded_.erase(std::remove_if(loaded_.begin(), loaded_.end(), ownedByC), loaded_.end());
    else
      loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), c), loaded_.end());
    if (created) c->Free();
    else {
      c->SetState(csReading, false);
      c->SetState(csLoading, false);
    }
    throw;
  }
  return c;
}

// Reads the signature, class name and name, creating the root through FindClass when none is
// given. The whole tree is read, references are fixed up, and only after that does each loaded
// component get Loaded.
TComponent* TReader::ReadRootComponent(TComponent* root) {
  ReadSignature();
  AnsiString className = ReadStr();
  AnsiString name = ReadStr();
  bool created = false;
  if (!root) {
    TClass cls = FindClass(className);
    root = static_cast<TComponent*>(cls->Create(nullptr));
    created = true;
  }
  root_ = root;
  lookupRoot_ = root;
  loaded_.clear();
  try {
    if (root->Name().empty() && !name.empty()) {
      // A second instance read under the same owner gets a name of its own.
      AnsiString unique = name;
      // For example, "Form1" under an owner that already holds Form1 and Form1_1 becomes Form1_2.
      for (int n = 1; root->Owner() && root->Owner()->FindComponent(unique); ++n)
        unique = name + "_" + std::to_string(n);
      root->SetName(unique);
    }
    root->SetState(csLoading, true);
    root->SetState(csReading, true);
    loaded_.push_back(root);
    root->ReadState(*this);
    // Runs after the whole tree is read, so every name a reference uses can be found.
    FixupReferences();
  } catch (...) {
    // On failure, pending references are dropped and every component read so far loses csReading
    // and csLoading. A root this call created is freed.
    fixups_.clear();
    for (TComponent* c : loaded_) {
      c->SetState(csReading, false);
      c->SetState(csLoading, false);
    }
    loaded_.clear();
    if (created) root->Free();
    throw;
  }
  std::vector<TComponent*> loaded;
  // loaded_ is swapped out before the loops, so a nested read from inside Loaded starts with an
  // empty list.
  loaded.swap(loaded_);
  // csReading is cleared on every component before any Loaded runs.
  for (TComponent* c : loaded) c->SetState(csReading, false);
  for (TComponent* c : loaded) c->Loaded();
  return root;
}
