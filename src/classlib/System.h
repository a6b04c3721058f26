// The object model of the class library.
//
//   TObject        root of every class-library object: ClassName, ClassType,
//                  InheritsFrom, interfaces by GUID, Free.
//   TClass         class reference (a pointer to the class's TClassInfo): name,
//                  parent, a virtual constructor, published-property metadata.
//   TSet<E>        "set of" an enumeration (up to 64 members).
//   TEvent<Sig>    method pointer: an object and one of its member functions,
//                  comparable (same object and same method compare equal).
//   IInterface     reference-counted interface queried by GUID.
//
// Every class of the library starts its body with TESS_CLASS(Class, Parent).
// A class that publishes properties declares
//     static void DeclareProperties(TPropertyList& p) { p.Prop("Tag", &C::Tag, &C::SetTag); ... }
// and the properties of its ancestors are inherited.
//
// Memory model: objects are created with new (or through a class reference)
// and freed with Free() or delete; a TComponent frees the components it owns
// when it is freed. Nothing here is reference counted except objects that are
// held only through interfaces (TInterfacedObject).
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/rtl/sysutils.h"

class TObject;
class TComponent;
class TCollection;
struct TClassInfo;
struct TPropInfo;
class TPropertyList;
using TClass = const TClassInfo*;

namespace rtl {
class EInvalidCast : public Exception { public: using Exception::Exception; };
class EPropertyError : public Exception { public: using Exception::Exception; };
class EPropertyConvertError : public Exception { public: using Exception::Exception; };
class EComponentError : public Exception { public: using Exception::Exception; };
class EClassNotFound : public EFilerError { public: using EFilerError::EFilerError; };
}  // namespace rtl
using rtl::EInvalidCast;
using rtl::EPropertyError;
using rtl::EPropertyConvertError;
using rtl::EComponentError;
using rtl::EClassNotFound;
using rtl::EListError;

namespace tess {
// Message text from an ASCII format, for exceptions.
inline WideString Fmt(const char* fmt, std::initializer_list<rtl::FormatArg> args) {
  return rtl::FormatW(rtl::AsciiToWide(fmt), args);
}
}  // namespace tess

// ---------------------------------------------------------------- sets

template <class E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> members) {
    for (E e : members) bits_ |= Bit(e);
  }
  static constexpr TSet FromBits(uint64_t bits) { TSet s; s.bits_ = bits; return s; }
  constexpr uint64_t Bits() const { return bits_; }
  constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr TSet& Include(E e) { bits_ |= Bit(e); return *this; }
  constexpr TSet& Exclude(E e) { bits_ &= ~Bit(e); return *this; }
  friend constexpr TSet operator+(TSet a, TSet b) { return FromBits(a.bits_ | b.bits_); }
  friend constexpr TSet operator-(TSet a, TSet b) { return FromBits(a.bits_ & ~b.bits_); }
  friend constexpr TSet operator*(TSet a, TSet b) { return FromBits(a.bits_ & b.bits_); }
  friend constexpr bool operator==(TSet a, TSet b) { return a.bits_ == b.bits_; }
  TSet& operator+=(TSet o) { bits_ |= o.bits_; return *this; }
  TSet& operator-=(TSet o) { bits_ &= ~o.bits_; return *this; }

 private:
  static constexpr uint64_t Bit(E e) { return uint64_t(1) << unsigned(e); }
  uint64_t bits_ = 0;
};

// ---------------------------------------------------------------- enumeration names

// The identifiers of an enumeration type, for published properties of that
// type and for sets of it. Declared once per type with TESS_ENUM_NAMES.
struct TEnumTypeInfo {
  const char* TypeName;
  std::vector<std::string> Names;
};

template <class E>
struct EnumTypeInfoOf;  // specialised by TESS_ENUM_NAMES

#define TESS_ENUM_NAMES(E, ...)                                   \
  template <>                                                     \
  struct EnumTypeInfoOf<E> {                                      \
    static const TEnumTypeInfo* Get() {                           \
      static const TEnumTypeInfo info{#E, {__VA_ARGS__}};          \
      return &info;                                               \
    }                                                             \
  }

template <>
struct EnumTypeInfoOf<bool> {
  static const TEnumTypeInfo* Get() {
    static const TEnumTypeInfo info{"Boolean", {"False", "True"}};
    return &info;
  }
};

// Identifier of an ordinal value, "" when out of range.
std::string GetEnumName(const TEnumTypeInfo* type, int64_t value);
// Ordinal of an identifier (case-insensitive), -1 when unknown.
int GetEnumValue(const TEnumTypeInfo* type, std::string_view name);

// ---------------------------------------------------------------- interfaces

struct TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0, D3 = 0;
  uint8_t D4[8] = {};
  friend constexpr bool operator==(const TGUID& a, const TGUID& b) {
    if (a.D1 != b.D1 || a.D2 != b.D2 || a.D3 != b.D3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.D4[i] != b.D4[i]) return false;
    return true;
  }
};
// The names IUnknown, IID and REFIID belong to the media layer's component
// object model, which the playback units use beside the class library; the
// class library's own root interface is IInterface, queried by TGUID.

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; StringToGUID raises EConvertError
// "'%s' is not a valid GUID value" on a malformed text.
std::string GUIDToString(const TGUID& g);
TGUID StringToGUID(std::string_view s);

class IInterface {
 public:
  static constexpr TGUID IID{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HRESULT QueryInterface(const TGUID& iid, void** obj) = 0;
  virtual ULONG _AddRef() = 0;
  virtual ULONG _Release() = 0;

 protected:
  ~IInterface() = default;
};

// Owning interface pointer: adds a reference when it takes one, releases it
// when it lets go.
template <class I>
class IPtr {
 public:
  IPtr() = default;
  IPtr(std::nullptr_t) {}
  IPtr(I* p) : p_(p) { if (p_) p_->_AddRef(); }
  IPtr(const IPtr& o) : IPtr(o.p_) {}
  IPtr(IPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  ~IPtr() { Reset(); }
  IPtr& operator=(const IPtr& o) { IPtr t(o); std::swap(p_, t.p_); return *this; }
  IPtr& operator=(IPtr&& o) noexcept { std::swap(p_, o.p_); return *this; }
  IPtr& operator=(std::nullptr_t) { Reset(); return *this; }
  void Reset() { if (p_) { I* p = p_; p_ = nullptr; p->_Release(); } }
  // Takes over a reference that was already added (QueryInterface results).
  static IPtr Attach(I* p) { IPtr r; r.p_ = p; return r; }
  I* Get() const { return p_; }
  I* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  friend bool operator==(const IPtr& a, const IPtr& b) { return a.p_ == b.p_; }

 private:
  I* p_ = nullptr;
};

namespace tess {
template <class I, class = void>
struct InterfaceBase { using type = void; };
template <class I>
struct InterfaceBase<I, std::void_t<typename I::Base>> { using type = typename I::Base; };

template <class I, class Cur, class Self>
bool MatchAs(Self* self, const TGUID& iid, void** obj) {
  if (iid == Cur::IID) {
    *obj = static_cast<Cur*>(static_cast<I*>(self));
    return true;
  }
  using B = typename InterfaceBase<Cur>::type;
  if constexpr (!std::is_void_v<B>) return MatchAs<I, B>(self, iid, obj);
  return false;
}
template <class I, class Self>
bool MatchInterface(Self* self, const TGUID& iid, void** obj) {
  return MatchAs<I, I>(self, iid, obj);
}

template <class First, class... Rest, class Self>
bool FindInterface(Self* self, const TGUID& iid, void** obj) {
  if (iid == IInterface::IID) {
    *obj = static_cast<IInterface*>(static_cast<First*>(self));
    return true;
  }
  if (MatchInterface<First>(self, iid, obj)) return true;
  return (false || ... || MatchInterface<Rest>(self, iid, obj));
}
}  // namespace tess

// Inside a class body: the interfaces this class implements (beyond its parent's).
#define TESS_INTERFACES(...)                                             \
 public:                                                                 \
  bool GetInterface(const TGUID& iid, void** obj) override {             \
    if (tess::FindInterface<__VA_ARGS__>(this, iid, obj)) {              \
      static_cast<IInterface*>(*obj)->_AddRef();                         \
      return true;                                                       \
    }                                                                    \
    return inherited::GetInterface(iid, obj);                            \
  }                                                                      \
                                                                         \
 private:

// ---------------------------------------------------------------- method pointers

// The raw form of a method pointer: code and data (the object).
struct TMethod {
  void* Code = nullptr;
  void* Data = nullptr;
  friend bool operator==(const TMethod& a, const TMethod& b) { return a.Code == b.Code && a.Data == b.Data; }
};

namespace tess {
template <class M>
struct MemberClass;
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...)> { using type = C; };
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...) const> { using type = C; };
}  // namespace tess

template <class Sig>
class TEvent;

// An event handler: a member function bound to an object. Two handlers are
// equal when they name the same method of the same object (or are the same
// copy of one callable).
template <class R, class... A>
class TEvent<R(A...)> {
 public:
  TEvent() = default;
  TEvent(std::nullptr_t) {}

  template <auto M>
  static TEvent Bind(typename tess::MemberClass<decltype(M)>::type* obj) {
    TEvent e;
    e.thunk_ = &Thunk<typename tess::MemberClass<decltype(M)>::type, M>;
    e.data_ = obj;
    return e;
  }
  // Any callable; copies of the result compare equal to each other only.
  template <class F>
  static TEvent Func(F f) {
    TEvent e;
    auto holder = std::make_shared<F>(std::move(f));
    e.data_ = holder.get();
    e.hold_ = holder;
    e.thunk_ = [](void* d, A... a) -> R { return (*static_cast<F*>(d))(std::forward<A>(a)...); };
    return e;
  }

  explicit operator bool() const { return thunk_ != nullptr; }
  R operator()(A... a) const { return thunk_(data_, std::forward<A>(a)...); }
  TMethod Method() const { return TMethod{reinterpret_cast<void*>(thunk_), data_}; }
  // The code part of Bind<M>: what a class's method table records for M.
  template <auto M>
  static void* CodeOf() {
    return reinterpret_cast<void*>(&Thunk<typename tess::MemberClass<decltype(M)>::type, M>);
  }
  // A handler from a raw method whose code came from CodeOf of an event of
  // this same signature (see Signature).
  static TEvent FromMethod(const TMethod& m) {
    TEvent e;
    e.thunk_ = reinterpret_cast<R (*)(void*, A...)>(m.Code);
    e.data_ = m.Data;
    return e;
  }
  // One address per event signature, to tell whether a method fits an event.
  static const void* Signature() {
    static const char tag = 0;
    return &tag;
  }
  void* Data() const { return data_; }
  friend bool operator==(const TEvent& x, const TEvent& y) { return x.thunk_ == y.thunk_ && x.data_ == y.data_; }
  friend bool operator==(const TEvent& x, std::nullptr_t) { return !x.thunk_; }

 private:
  template <class C, auto M>
  static R Thunk(void* d, A... a) {
    return (static_cast<C*>(d)->*M)(std::forward<A>(a)...);
  }
  R (*thunk_)(void*, A...) = nullptr;
  void* data_ = nullptr;
  std::shared_ptr<void> hold_;
};

using TNotifyEvent = TEvent<void(TObject* sender)>;

// ---------------------------------------------------------------- published properties

enum TTypeKind {
  tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod,
  tkWChar, tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface, tkInt64, tkDynArray
};

// One published property: its name, kind and accessors. Ordinal kinds
// (integer, char, wide char, enumeration, set) go through GetOrd/SetOrd.
struct TPropInfo {
  std::string Name;
  TTypeKind Kind = tkUnknown;
  const TEnumTypeInfo* EnumType = nullptr;  // enumeration, or the element type of a set
  TClass PropClass = nullptr;               // class properties
  std::function<int64_t(const TObject*)> GetOrd;
  std::function<void(TObject*, int64_t)> SetOrd;
  std::function<double(const TObject*)> GetFloat;
  std::function<void(TObject*, double)> SetFloat;
  std::function<AnsiString(const TObject*)> GetStr;
  std::function<void(TObject*, const AnsiString&)> SetStr;
  std::function<WideString(const TObject*)> GetWStr;
  std::function<void(TObject*, const WideString&)> SetWStr;
  std::function<TObject*(const TObject*)> GetObj;
  std::function<void(TObject*, TObject*)> SetObj;
  // Events (tkMethod): the handler as a raw method, and its signature.
  std::function<TMethod(const TObject*)> GetMethod;
  std::function<void(TObject*, const TMethod&)> SetMethod;
  const void* MethodSignature = nullptr;
  std::function<bool(const TObject*)> StoredFn;  // empty: always stored
  bool StoredFlag = true;
  bool HasDefault = false;
  int64_t DefaultValue = 0;

  bool IsStored(const TObject* o) const { return StoredFlag && (!StoredFn || StoredFn(o)); }
  // The "default" directive of ordinal properties.
  TPropInfo& Default(int64_t v) { HasDefault = true; DefaultValue = v; return *this; }
  template <class E>
  TPropInfo& Default(TSet<E> v) { return Default(int64_t(v.Bits())); }
  TPropInfo& Stored(bool s) { StoredFlag = s; return *this; }
  template <class C>
  TPropInfo& Stored(bool (C::*pred)() const) {
    StoredFn = [pred](const TObject* o) { return (static_cast<const C*>(o)->*pred)(); };
    return *this;
  }
};

// A published method: one a form stream may name as an event handler.
struct TMethodInfo {
  std::string Name;
  void* Code = nullptr;
  const void* Signature = nullptr;
};

namespace tess {
template <class M>
struct EventOf;
template <class C, class R, class... A>
struct EventOf<R (C::*)(A...)> { using type = TEvent<R(A...)>; };
template <class T>
struct IsTSet : std::false_type {};
template <class E>
struct IsTSet<TSet<E>> : std::true_type { using Elem = E; };
}  // namespace tess

// Collects the properties one class publishes; the value kind follows from
// the getter's result type.
class TPropertyList {
 public:
  template <class C, class R, class V>
  TPropInfo& Prop(const char* name, R (C::*get)() const, void (C::*set)(V)) {
    TPropInfo& p = Make<C, R>(name, get);
    Setter<C, std::decay_t<R>>(p, set);
    return p;
  }
  template <class C, class R>
  TPropInfo& Prop(const char* name, R (C::*get)() const) {
    return Make<C, R>(name, get);
  }
  // An event: a TEvent field, streamed as the name of a published method of
  // the form (or other root) that handles it.
  template <class C, class E>
  TPropInfo& Event(const char* name, E C::*field) {
    items_.emplace_back();
    TPropInfo& p = items_.back();
    p.Name = name;
    p.Kind = tkMethod;
    p.MethodSignature = E::Signature();
    p.GetMethod = [field](const TObject* o) { return (static_cast<const C*>(o)->*field).Method(); };
    p.SetMethod = [field](TObject* o, const TMethod& m) {
      static_cast<C*>(o)->*field = m.Code ? E::FromMethod(m) : E();
    };
    return p;
  }
  // Publishes member function M under a name (the class's method table).
  template <auto M>
  void Method(const char* name) {
    using E = typename tess::EventOf<decltype(M)>::type;
    methods_.push_back(TMethodInfo{name, E::template CodeOf<M>(), E::Signature()});
  }
  std::vector<TPropInfo>& Items() { return items_; }
  std::vector<TMethodInfo>& Methods() { return methods_; }

 private:
  template <class C, class R>
  TPropInfo& Make(const char* name, R (C::*get)() const) {
    using T = std::decay_t<R>;
    items_.emplace_back();
    TPropInfo& p = items_.back();
    p.Name = name;
    if constexpr (std::is_same_v<T, bool>) {
      p.Kind = tkEnumeration;
      p.EnumType = EnumTypeInfoOf<bool>::Get();
      p.GetOrd = [get](const TObject* o) { return int64_t((static_cast<const C*>(o)->*get)()); };
    } else if constexpr (std::is_same_v<T, char>) {
      p.Kind = tkChar;
      p.GetOrd = [get](const TObject* o) { return int64_t(uint8_t((static_cast<const C*>(o)->*get)())); };
    } else if constexpr (std::is_same_v<T, char16_t>) {
      p.Kind = tkWChar;
      p.GetOrd = [get](const TObject* o) { return int64_t((static_cast<const C*>(o)->*get)()); };
    } else if constexpr (std::is_enum_v<T>) {
      p.Kind = tkEnumeration;
      p.EnumType = EnumTypeInfoOf<T>::Get();
      p.GetOrd = [get](const TObject* o) { return int64_t((static_cast<const C*>(o)->*get)()); };
    } else if constexpr (tess::IsTSet<T>::value) {
      p.Kind = tkSet;
      p.EnumType = EnumTypeInfoOf<typename tess::IsTSet<T>::Elem>::Get();
      p.GetOrd = [get](const TObject* o) { return int64_t((static_cast<const C*>(o)->*get)().Bits()); };
    } else if constexpr (std::is_integral_v<T>) {
      p.Kind = sizeof(T) > 4 ? tkInt64 : tkInteger;
      p.GetOrd = [get](const TObject* o) { return int64_t((static_cast<const C*>(o)->*get)()); };
    } else if constexpr (std::is_floating_point_v<T>) {
      p.Kind = tkFloat;
      p.GetFloat = [get](const TObject* o) { return double((static_cast<const C*>(o)->*get)()); };
    } else if constexpr (std::is_same_v<T, AnsiString>) {
      p.Kind = tkLString;
      p.GetStr = [get](const TObject* o) { return AnsiString((static_cast<const C*>(o)->*get)()); };
    } else if constexpr (std::is_same_v<T, WideString>) {
      p.Kind = tkWString;
      p.GetWStr = [get](const TObject* o) { return WideString((static_cast<const C*>(o)->*get)()); };
    } else if constexpr (std::is_pointer_v<T>) {
      using O = std::remove_cv_t<std::remove_pointer_t<T>>;
      p.Kind = tkClass;
      p.PropClass = O::StaticClass();
      p.GetObj = [get](const TObject* o) -> TObject* {
        return const_cast<O*>((static_cast<const C*>(o)->*get)());
      };
    } else {
      static_assert(sizeof(T) == 0, "unsupported published property type");
    }
    return p;
  }

  template <class C, class T, class V>
  static void Setter(TPropInfo& p, void (C::*set)(V)) {
    if constexpr (std::is_same_v<T, AnsiString>) {
      p.SetStr = [set](TObject* o, const AnsiString& v) { (static_cast<C*>(o)->*set)(v); };
    } else if constexpr (std::is_same_v<T, WideString>) {
      p.SetWStr = [set](TObject* o, const WideString& v) { (static_cast<C*>(o)->*set)(v); };
    } else if constexpr (std::is_floating_point_v<T>) {
      p.SetFloat = [set](TObject* o, double v) { (static_cast<C*>(o)->*set)(T(v)); };
    } else if constexpr (tess::IsTSet<T>::value) {
      p.SetOrd = [set](TObject* o, int64_t v) { (static_cast<C*>(o)->*set)(T::FromBits(uint64_t(v))); };
    } else if constexpr (std::is_pointer_v<T>) {
      using O = std::remove_cv_t<std::remove_pointer_t<T>>;
      p.SetObj = [set](TObject* o, TObject* v) { (static_cast<C*>(o)->*set)(static_cast<O*>(v)); };
    } else if constexpr (std::is_same_v<T, bool>) {
      p.SetOrd = [set](TObject* o, int64_t v) { (static_cast<C*>(o)->*set)(v != 0); };
    } else {
      p.SetOrd = [set](TObject* o, int64_t v) { (static_cast<C*>(o)->*set)(T(v)); };
    }
  }

  std::vector<TPropInfo> items_;
  std::vector<TMethodInfo> methods_;
};

// ---------------------------------------------------------------- class references

using TConstructFn = TObject* (*)(TComponent* owner, TCollection* collection);
using TDeclareFn = void (*)(TPropertyList&);

struct TClassInfo {
  TClassInfo(const char* name, TClass parent, TConstructFn construct, TDeclareFn declare)
      : Name(name), Parent(parent), construct_(construct), declare_(declare) {}

  const char* Name;
  TClass Parent;

  AnsiString ClassName() const { return Name; }
  bool ClassNameIs(std::string_view name) const;
  bool InheritsFrom(TClass other) const;
  bool IsAbstract() const { return construct_ == nullptr; }
  // The virtual constructor: a new instance of exactly this class. Components
  // get the owner, collection items the collection; raises EComponentError
  // "Cannot create an instance of abstract class %s" for abstract classes.
  TObject* Create(TComponent* owner = nullptr, TCollection* collection = nullptr) const;

  // Published properties, ancestors' first.
  std::vector<const TPropInfo*> Properties() const;
  // Property by name (case-insensitive), nullptr when not published.
  const TPropInfo* FindProperty(std::string_view name) const;
  // The published method of this class or an ancestor by name
  // (case-insensitive), nullptr when none.
  const TMethodInfo* MethodAddress(std::string_view name) const;
  // The name a published method's code is published under, empty when none.
  std::string MethodName(void* code) const;

 private:
  const std::vector<TPropInfo>& Own() const;
  const std::vector<TMethodInfo>& OwnMethods() const;
  TConstructFn construct_;
  TDeclareFn declare_;
  mutable std::once_flag once_;
  mutable std::vector<TPropInfo> own_;
  mutable std::vector<TMethodInfo> methods_;
};

namespace tess {
template <class T>
TObject* Construct(TComponent* owner, TCollection* collection) {
  if constexpr (std::is_constructible_v<T, TComponent*>) return new T(owner);
  else if constexpr (std::is_constructible_v<T, TCollection*>) return new T(collection);
  else if constexpr (std::is_default_constructible_v<T>) return new T();
  else return nullptr;
}
template <class T>
constexpr TConstructFn ConstructorOf() {
  if constexpr (std::is_abstract_v<T>) return nullptr;
  else if constexpr (std::is_constructible_v<T, TComponent*> || std::is_constructible_v<T, TCollection*> ||
                     std::is_default_constructible_v<T>)
    return &Construct<T>;
  else return nullptr;
}
template <class T, class P>
TDeclareFn DeclarerOf() {
  TDeclareFn mine = &T::DeclareProperties;
  TDeclareFn parents = &P::DeclareProperties;
  return mine == parents ? nullptr : mine;
}
}  // namespace tess

#define TESS_CLASS(Cls, ParentCls)                                                             \
 public:                                                                                       \
  using inherited = ParentCls;                                                                 \
  static TClass StaticClass() {                                                                \
    static const TClassInfo info_(#Cls, ParentCls::StaticClass(), tess::ConstructorOf<Cls>(),  \
                                  tess::DeclarerOf<Cls, ParentCls>());                         \
    return &info_;                                                                             \
  }                                                                                            \
  TClass ClassType() const override { return Cls::StaticClass(); }                             \
                                                                                               \
 private:

// ---------------------------------------------------------------- TObject

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }
  static void DeclareProperties(TPropertyList&) {}

  AnsiString ClassName() const { return ClassType()->Name; }
  bool ClassNameIs(std::string_view name) const { return ClassType()->ClassNameIs(name); }
  bool InheritsFrom(TClass c) const { return ClassType()->InheritsFrom(c); }
  template <class T>
  bool Is() const { return InheritsFrom(T::StaticClass()); }
  // Checked cast: nullptr stays nullptr, any other mismatch raises
  // EInvalidCast "Invalid class typecast".
  template <class T>
  T* As() {
    if (!Is<T>()) ThrowInvalidCast();
    return static_cast<T*>(this);
  }

  // Interface of this object by GUID; adds a reference to it.
  virtual bool GetInterface(const TGUID& iid, void** obj) { *obj = nullptr; return false; }

  // Runs BeforeDestruction, then deletes the object. Free on nullptr is allowed.
  void Free() {
    BeforeDestruction();
    delete this;
  }
  virtual void BeforeDestruction() {}

 protected:
  [[noreturn]] static void ThrowInvalidCast();
};

// Frees obj (which may be nullptr) and clears the pointer first.
template <class T>
void FreeAndNil(T*& obj) {
  T* o = obj;
  obj = nullptr;
  if (o) o->Free();
}

// Supports: the interface of an object (or of another interface), or nullptr.
template <class I, class T>
IPtr<I> Supports(T* p) {
  void* out = nullptr;
  if (!p) return nullptr;
  if constexpr (std::is_base_of_v<TObject, T>) {
    if (static_cast<TObject*>(p)->GetInterface(I::IID, &out)) return IPtr<I>::Attach(static_cast<I*>(out));
  } else {
    if (p->QueryInterface(I::IID, &out) == S_OK) return IPtr<I>::Attach(static_cast<I*>(out));
  }
  return nullptr;
}

// An object that lives as long as interfaces refer to it.
class TInterfacedObject : public TObject, public IInterface {
  TESS_CLASS(TInterfacedObject, TObject)
  TESS_INTERFACES(IInterface)
 public:
  HRESULT QueryInterface(const TGUID& iid, void** obj) override {
    return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
  }
  ULONG _AddRef() override { return ++refCount_; }
  ULONG _Release() override {
    ULONG r = --refCount_;
    if (r == 0) Free();
    return r;
  }
  ULONG RefCount() const { return refCount_; }

 private:
  ULONG refCount_ = 0;
};
