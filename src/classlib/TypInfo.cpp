/*
 * Reads and writes an object's published properties, either by name or through a TPropInfo
 * descriptor, by switching on the property's TTypeKind and calling the descriptor's getter and
 * setter callbacks. Each name-based overload resolves its descriptor through Need and then
 * forwards to the descriptor overload. Ordinal, enum and set values move as int64_t. A set is a
 * bitmask whose bit i stands for the enum's i-th name, and SetToString and StringToSet convert it
 * to and from comma-separated text. GetPropValueText and SetPropValueText give a single text form
 * across the supported kinds.
 */
#include "classlib/TypInfo.h"

namespace {

// Unlike GetPropInfo, a null object or an unknown name throws EPropertyError instead of returning
// null, so callers can dereference the result without checking it.
const TPropInfo* Need(const TObject* obj, std::string_view name) {
  const TPropInfo* p = obj ? obj->ClassType()->FindProperty(name) : nullptr;
  if (!p) throw EPropertyError(tess::Fmt("Unknown property: '%s'", {AnsiString(name)}));
  return p;
}

// This always throws, and callers call it just before using a setter they found missing, so the
// null setter is never invoked.
void ReadOnly(const TPropInfo* p) {
  throw EPropertyError(tess::Fmt("Property %s is read-only", {AnsiString(p->Name)}));
}

// These are the kinds read and written through GetOrd/SetOrd as int64_t; tkSet is included because
// a set is stored as a bitmask.
bool IsOrdinal(TTypeKind k) {
  return k == tkInteger || k == tkInt64 || k == tkChar || k == tkWChar || k == tkEnumeration || k == tkSet;
}

}  // namespace

// These lookup variants return null for a null object, a null class or an unknown name, and never
// throw.
const TPropInfo* GetPropInfo(const TObject* obj, std::string_view name) {
  return obj ? obj->ClassType()->FindProperty(name) : nullptr;
}
const TPropInfo* GetPropInfo(TClass cls, std::string_view name) { return cls ? cls->FindProperty(name) : nullptr; }
std::vector<const TPropInfo*> GetPropList(const TObject* obj) {
  return obj ? obj->ClassType()->Properties() : std::vector<const TPropInfo*>();
}
bool IsPublishedProp(const TObject* obj, std::string_view name) { return GetPropInfo(obj, name) != nullptr; }
TTypeKind PropType(const TObject* obj, std::string_view name) { return Need(obj, name)->Kind; }
// A null descriptor counts as not stored.
bool IsStoredProp(const TObject* obj, const TPropInfo* prop) { return prop && prop->IsStored(obj); }

// Strings, objects and floats count as default when they are empty, null or exactly 0.0. An
// ordinal is default only if it declares a default and its current value equals it, so an ordinal
// without HasDefault is never default. Any other kind gives false.
bool IsDefaultPropValue(const TObject* obj, const TPropInfo* p) {
  switch (p->Kind) {
    case tkLString: case tkString: return p->GetStr(obj).empty();
    case tkWString: return p->GetWStr(obj).empty();
    case tkClass: return p->GetObj(obj) == nullptr;
    case tkFloat: return p->GetFloat(obj) == 0.0;
    default:
      if (IsOrdinal(p->Kind)) return p->HasDefault && p->GetOrd(obj) == p->DefaultValue;
      return false;
  }
}

// Only the presence of a GetOrd callback is checked; a property without one throws EPropertyError.
int64_t GetOrdProp(const TObject* obj, const TPropInfo* p) {
  if (!p->GetOrd) throw EPropertyError(tess::Fmt("Invalid property type: %s", {AnsiString(p->Name)}));
  return p->GetOrd(obj);
}
int64_t GetOrdProp(const TObject* obj, std::string_view name) { return GetOrdProp(obj, Need(obj, name)); }
// The kind is checked before the setter, so a non-ordinal property reports an invalid type rather
// than read-only.
void SetOrdProp(TObject* obj, const TPropInfo* p, int64_t value) {
  if (!IsOrdinal(p->Kind)) throw EPropertyError(tess::Fmt("Invalid property type: %s", {AnsiString(p->Name)}));
  if (!p->SetOrd) ReadOnly(p);
  p->SetOrd(obj, value);
}
void SetOrdProp(TObject* obj, std::string_view name, int64_t value) { SetOrdProp(obj, Need(obj, name), value); }

std::string GetEnumProp(const TObject* obj, std::string_view name) {
  const TPropInfo* p = Need(obj, name);
  return GetEnumName(p->EnumType, GetOrdProp(obj, p));
}
void SetEnumProp(TObject* obj, std::string_view name, std::string_view value) {
  const TPropInfo* p = Need(obj, name);
  // GetEnumValue gives a negative number for an unknown name, and that becomes
  // EPropertyConvertError before anything is written.
  int v = GetEnumValue(p->EnumType, value);
  if (v < 0) throw EPropertyConvertError(tess::Fmt("Invalid property element: %s", {AnsiString(value)}));
  SetOrdProp(obj, p, v);
}

// Names whose bit is set are listed in enum order, joined by commas with no spaces; bits past the
// end of Names or past bit 63 are ignored. For Names {a,b,c} and bits 5 (binary 101) the result is
// "[a,c]" with brackets or "a,c" without. A null type gives "" or "[]".
std::string SetToString(const TEnumTypeInfo* type, uint64_t bits, bool brackets) {
  std::string out;
  for (size_t i = 0; type && i < type->Names.size() && i < 64; ++i)
    if (bits & (uint64_t(1) << i)) {
      if (!out.empty()) out += ',';
      out += type->Names[i];
    }
  return brackets ? "[" + out + "]" : out;
}

// Outer whitespace and control bytes are trimmed, then one optional bracket at each end is
// dropped. Items are split on commas, each is trimmed, and empty items are skipped, so "[ a , ,c
// ]" with Names {a,b,c} gives 5. An unknown item throws EPropertyConvertError.
uint64_t StringToSet(const TEnumTypeInfo* type, std::string_view value) {
  std::string_view v = value;
  while (!v.empty() && uint8_t(v.front()) <= ' ') v.remove_prefix(1);
  while (!v.empty() && uint8_t(v.back()) <= ' ') v.remove_suffix(1);
  if (!v.empty() && v.front() == '[') v.remove_prefix(1);
  if (!v.empty() && v.back() == ']') v.remove_suffix(1);
  uint64_t bits = 0;
  size_t start = 0;
  // The test is <= so that a trailing comma still yields a final empty item, which is skipped; the
  // loop actually ends at the break once no comma remains.
  while (start <= v.size()) {
    size_t comma = v.find(',', start);
    std::string item = rtl::Trim(v.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (!item.empty()) {
      int e = GetEnumValue(type, item);
      if (e < 0) throw EPropertyConvertError(tess::Fmt("Invalid property element: %s", {item}));
      bits |= uint64_t(1) << unsigned(e);
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return bits;
}

std::string GetSetProp(const TObject* obj, std::string_view name, bool brackets) {
  const TPropInfo* p = Need(obj, name);
  return SetToString(p->EnumType, uint64_t(GetOrdProp(obj, p)), brackets);
}
void SetSetProp(TObject* obj, std::string_view name, std::string_view value) {
  const TPropInfo* p = Need(obj, name);
  SetOrdProp(obj, p, int64_t(StringToSet(p->EnumType, value)));
}

// Char kinds return a one-character string built from the ordinal, and wide kinds are narrowed
// with WideToAnsi; any other kind throws.
AnsiString GetStrProp(const TObject* obj, const TPropInfo* p) {
  switch (p->Kind) {
    case tkLString: case tkString: return p->GetStr(obj);
    case tkWString: return WideToAnsi(p->GetWStr(obj));
    case tkChar: return AnsiString(1, char(p->GetOrd(obj)));
    case tkWChar: return WideToAnsi(WideString(1, char16_t(p->GetOrd(obj))));
    default: throw EPropertyError(tess::Fmt("Invalid property type: %s", {AnsiString(p->Name)}));
  }
}
AnsiString GetStrProp(const TObject* obj, std::string_view name) { return GetStrProp(obj, Need(obj, name)); }

// Only string kinds are accepted here; char properties are written through SetOrdProp instead.
void SetStrProp(TObject* obj, const TPropInfo* p, const AnsiString& value) {
  switch (p->Kind) {
    case tkLString: case tkString: if (!p->SetStr) ReadOnly(p); p->SetStr(obj, value); return;
    case tkWString: if (!p->SetWStr) ReadOnly(p); p->SetWStr(obj, AnsiToWide(value)); return;
    default: throw EPropertyError(tess::Fmt("Invalid property type: %s", {AnsiString(p->Name)}));
  }
}
void SetStrProp(TObject* obj, std::string_view name, const AnsiString& value) { SetStrProp(obj, Need(obj, name), value); }

// Wide and wide-char kinds are read directly. Every other kind is read through GetStrProp and
// widened, so non-string kinds still throw from there.
WideString GetWideStrProp(const TObject* obj, const TPropInfo* p) {
  switch (p->Kind) {
    case tkWString: return p->GetWStr(obj);
    case tkWChar: return WideString(1, char16_t(p->GetOrd(obj)));
    default: return AnsiToWide(GetStrProp(obj, p));
  }
}
WideString GetWideStrProp(const TObject* obj, std::string_view name) { return GetWideStrProp(obj, Need(obj, name)); }

void SetWideStrProp(TObject* obj, const TPropInfo* p, const WideString& value) {
  switch (p->Kind) {
    case tkWString: if (!p->SetWStr) ReadOnly(p); p->SetWStr(obj, value); return;
    case tkLString: case tkString: if (!p->SetStr) ReadOnly(p); p->SetStr(obj, WideToAnsi(value)); return;
    default: throw EPropertyError(tess::Fmt("Invalid property type: %s", {AnsiString(p->Name)}));
  }
}
void SetWideStrProp(TObject* obj, std::string_view name, const WideString& value) {
  SetWideStrProp(obj, Need(obj, name), value);
}


// A value whose class does not descend from minClass comes back as null instead of raising an
// error; a null minClass turns this check off.
TObject* GetObjectProp(const TObject* obj, const TPropInfo* p, TClass minClass) {
  if (p->Kind != tkClass) throw EPropertyError(tess::Fmt("Invalid property type: %s", {AnsiString(p->Name)}));
  TObject* v = p->GetObj(obj);
  if (v && minClass && !v->InheritsFrom(minClass)) return nullptr;
  return v;
}
TObject* GetObjectProp(const TObject* obj, std::string_view name, TClass minClass) {
  return GetObjectProp(obj, Need(obj, name), minClass);
}
// Null may always be assigned. A non-null value must inherit PropClass or EInvalidCast is thrown,
// and this check runs after the read-only check.
void SetObjectProp(TObject* obj, const TPropInfo* p, TObject* value) {
  if (p->Kind != tkClass) throw EPropertyError(tess::Fmt("Invalid property type: %s", {AnsiString(p->Name)}));
  if (!p->SetObj) ReadOnly(p);
  if (value && !value->InheritsFrom(p->PropClass)) throw EInvalidCast("Invalid class typecast");
  p->SetObj(obj, value);
}
void SetObjectProp(TObject* obj, std::string_view name, TObject* value) { SetObjectProp(obj, Need(obj, name), value); }

// Integers are shown in decimal, floats through FloatToStr, enums by name, sets in brackets, and
// objects by class name or "(nil)"; unlisted kinds give an empty string.
WideString GetPropValueText(const TObject* obj, std::string_view name) {
  const TPropInfo* p = Need(obj, name);
  switch (p->Kind) {
    case tkEnumeration: return AnsiToWide(GetEnumName(p->EnumType, p->GetOrd(obj)));
    case tkSet: return AnsiToWide(SetToString(p->EnumType, uint64_t(p->GetOrd(obj)), true));
    case tkInteger: case tkInt64: return rtl::IntToStrW(p->GetOrd(obj));
    case tkFloat: return AnsiToWide(rtl::FloatToStr(p->GetFloat(obj)));
    case tkChar: case tkWChar: case tkLString: case tkString: case tkWString: return GetWideStrProp(obj, p);
    case tkClass: {
      TObject* o = p->GetObj(obj);
      return o ? AnsiToWide(o->ClassName()) : WideString(u"(nil)");
    }
    default: return WideString();
  }
}

// This reverses GetPropValueText for the text-writable kinds; tkClass and unlisted kinds return
// without writing anything.
void SetPropValueText(TObject* obj, std::string_view name, const WideString& text) {
  const TPropInfo* p = Need(obj, name);
  switch (p->Kind) {
    case tkEnumeration: SetEnumProp(obj, name, WideToAnsi(text)); return;
    case tkSet: SetOrdProp(obj, p, int64_t(StringToSet(p->EnumType, WideToAnsi(text)))); return;
    case tkInteger: SetOrdProp(obj, p, rtl::StrToInt(std::u16string_view(text))); return;
    case tkInt64: SetOrdProp(obj, p, rtl::StrToInt64(std::u16string_view(text))); return;
    case tkChar: {
      AnsiString a = WideToAnsi(text);
      // Only the first narrowed byte is used and empty text writes 0; the uint8_t cast keeps bytes
      // above 127 non-negative.
      SetOrdProp(obj, p, a.empty() ? 0 : uint8_t(a[0]));
      return;
    }
    // The first UTF-16 unit is stored as is, and empty text stores 0.
    case tkWChar: SetOrdProp(obj, p, text.empty() ? 0 : text[0]); return;
    case tkLString: case tkString: case tkWString: SetWideStrProp(obj, p, text); return;
    default: return;
  }
}
