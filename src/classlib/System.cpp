/*
 * Implements the runtime side of class references. Inheritance checks, property lookup and
 * published-method lookup all walk a class's Parent chain and compare names without case.
 * Instances are made through the stored constructor. Each class's property and method tables are
 * built lazily, once, by its declare function. Also maps enumeration ordinals to names and back,
 * and converts GUIDs to and from their braced text form.
 */
#include "classlib/System.h"

#include <cstdio>

// TObject's info has a null parent, so every walk up a Parent chain stops here.
TClass TObject::StaticClass() {
  static const TClassInfo info("TObject", nullptr, nullptr, nullptr);
  return &info;
}

void TObject::ThrowInvalidCast() { throw EInvalidCast("Invalid class typecast"); }

bool TClassInfo::ClassNameIs(std::string_view name) const { return rtl::SameText(std::string_view(Name), name); }

bool TClassInfo::InheritsFrom(TClass other) const {
  for (TClass c = this; c; c = c->Parent)
    if (c == other) return true;
  return false;
}

TObject* TClassInfo::Create(TComponent* owner, TCollection* collection) const {
  if (!construct_)
    throw EComponentError(tess::Fmt("Cannot create an instance of abstract class %s", {AnsiString(Name)}));
  return construct_(owner, collection);
}

const std::vector<TPropInfo>& TClassInfo::Own() const {
  // call_once runs declare_ at most once, even when several threads ask first. A class without a
  // declare function keeps empty tables.
  std::call_once(once_, [this] {
    if (declare_) {
      TPropertyList list;
      declare_(list);
      own_ = std::move(list.Items());
      methods_ = std::move(list.Methods());
    }
  });
  return own_;
}

const std::vector<TMethodInfo>& TClassInfo::OwnMethods() const {
  // Called only to fill methods_, which the same one-time declare run fills alongside own_.
  Own();
  return methods_;
}

const TMethodInfo* TClassInfo::MethodAddress(std::string_view name) const {
  // The walk starts at this class, so a method found here hides an ancestor's method of the same
  // name.
  for (TClass c = this; c; c = c->Parent)
    for (const TMethodInfo& m : c->OwnMethods())
      if (rtl::SameText(std::string_view(m.Name), name)) return &m;
  return nullptr;
}

std::string TClassInfo::MethodName(void* code) const {
  if (!code) return std::string();
  for (TClass c = this; c; c = c->Parent)
    for (const TMethodInfo& m : c->OwnMethods())
      if (m.Code == code) return m.Name;
  return std::string();
}

std::vector<const TPropInfo*> TClassInfo::Properties() const {
  std::vector<TClass> chain;
  for (TClass c = this; c; c = c->Parent) chain.push_back(c);
  std::vector<const TPropInfo*> out;
  // Root first, so inherited properties keep their earlier places. Example: parent declares Tag
  // then Name and the child redeclares Tag; the result is the child's Tag, then Name.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const TPropInfo& p : (*it)->Own()) {
      // A class may redeclare an inherited property (new default, new
      // stored rule): the redeclaration takes the inherited one's place.
      bool replaced = false;
      for (auto& q : out)
        if (rtl::SameText(std::string_view(q->Name), std::string_view(p.Name))) {
          q = &p;
          replaced = true;
        }
      if (!replaced) out.push_back(&p);
    }
  }
  return out;
}

const TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
  for (TClass c = this; c; c = c->Parent)
    for (const TPropInfo& p : c->Own())
      if (rtl::SameText(std::string_view(p.Name), name)) return &p;
  return nullptr;
}

std::string GetEnumName(const TEnumTypeInfo* type, int64_t value) {
  // A negative or past-the-end ordinal gives an empty name.
  if (!type || value < 0 || value >= int64_t(type->Names.size())) return std::string();
  return type->Names[size_t(value)];
}

int GetEnumValue(const TEnumTypeInfo* type, std::string_view name) {
  if (!type) return -1;
  for (size_t i = 0; i < type->Names.size(); ++i)
    if (rtl::SameText(std::string_view(type->Names[i]), name)) return int(i);
  return -1;
}

std::string GUIDToString(const TGUID& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.D1, g.D2, g.D3, g.D4[0],
                g.D4[1], g.D4[2], g.D4[3], g.D4[4], g.D4[5], g.D4[6], g.D4[7]);
  return buf;
}

TGUID StringToGUID(std::string_view s) {
  auto bad = [&]() -> TGUID {
    throw EConvertError(tess::Fmt("'%s' is not a valid GUID value", {AnsiString(s)}));
  };
  // 38 characters are two braces, 32 hex digits and four dashes at 9, 14, 19 and 24.
  if (s.size() != 38 || s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-')
    return bad();
  auto hex = [&](size_t pos, int digits) -> uint64_t {
    uint64_t v = 0;
    for (int i = 0; i < digits; ++i) {
      char c = s[pos + size_t(i)];
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      // bad() always throws, so its result is not needed here.
      if (d < 0) bad();
      v = v * 16 + uint64_t(d);
    }
    return v;
  };
  TGUID g;
  g.D1 = uint32_t(hex(1, 8));
  g.D2 = uint16_t(hex(10, 4));
  g.D3 = uint16_t(hex(15, 4));
  g.D4[0] = uint8_t(hex(20, 2));
  g.D4[1] = uint8_t(hex(22, 2));
  // The last six bytes follow the dash at 24, two digits each, starting at 25, 27, 29, 31, 33 and
  // 35.
  for (int i = 0; i < 6; ++i) g.D4[2 + i] = uint8_t(hex(25 + size_t(i) * 2, 2));
  return g;
}
