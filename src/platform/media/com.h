// The component object model of the process: GUIDs, reference-counted
// interfaces with QueryInterface, a class registry that creates objects by
// class identifier, and a running-object table for this process.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/codepage.h"
#include "platform/rtl/windef.h"

struct GUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};
typedef GUID IID;
typedef GUID CLSID;
typedef GUID TGUID;
typedef const GUID& REFGUID;
typedef const GUID& REFIID;
typedef const GUID& REFCLSID;

constexpr bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
constexpr bool IsEqualGUID(const GUID& a, const GUID& b) { return a == b; }

inline constexpr GUID GUID_NULL{};

namespace com {
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
std::string GuidToString(const GUID& g);
// Parses the same form (braces optional, any case). False on malformed text.
bool StringToGuid(std::string_view text, GUID& out);
}  // namespace com

constexpr HRESULT CLASS_E_NOAGGREGATION = HRESULT(0x80040110);
constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154);
constexpr HRESULT MK_E_UNAVAILABLE = HRESULT(0x800401E3);
constexpr HRESULT MK_E_NOOBJECT = HRESULT(0x800401E5);
constexpr HRESULT STG_E_INVALIDPARAMETER = HRESULT(0x80030057);
constexpr HRESULT HRESULT_FROM_WIN32(DWORD code) {
  return code == 0 ? S_OK : HRESULT((code & 0xFFFF) | 0x80070000u);
}
constexpr DWORD CLSCTX_INPROC_SERVER = 1;

inline constexpr GUID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};
typedef IUnknown IInterface;

// Each interface names its identifier: IID_OF(T) gives it.
template <class T> struct InterfaceId;
#define TESS_INTERFACE_ID(T, iid)                                  \
  template <> struct InterfaceId<T> {                              \
    static constexpr const GUID& value = iid;                      \
  }
TESS_INTERFACE_ID(IUnknown, IID_IUnknown);
#define IID_OF(T) (::InterfaceId<T>::value)

namespace com {

// A counted reference to an interface.
template <class T>
class Ptr {
 public:
  Ptr() = default;
  Ptr(std::nullptr_t) {}
  Ptr(T* p) : p_(p) { if (p_) p_->AddRef(); }
  Ptr(const Ptr& o) : p_(o.p_) { if (p_) p_->AddRef(); }
  Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ptr(const Ptr<U>& o) : p_(o.get()) { if (p_) p_->AddRef(); }
  ~Ptr() { if (p_) p_->Release(); }
  Ptr& operator=(const Ptr& o) { Ptr(o).swap(*this); return *this; }
  Ptr& operator=(Ptr&& o) noexcept { Ptr(std::move(o)).swap(*this); return *this; }
  Ptr& operator=(std::nullptr_t) { Reset(); return *this; }
  void swap(Ptr& o) noexcept { std::swap(p_, o.p_); }
  void Reset() { if (T* p = std::exchange(p_, nullptr)) p->Release(); }
  // Takes over a reference the caller already holds.
  static Ptr Attach(T* p) { Ptr r; r.p_ = p; return r; }
  T* Detach() { return std::exchange(p_, nullptr); }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For out-parameters: releases what is held and gives the slot.
  T** Put() { Reset(); return &p_; }
  void** PutVoid() { Reset(); return reinterpret_cast<void**>(&p_); }
  bool operator==(const Ptr& o) const { return p_ == o.p_; }

  // QueryInterface into another interface type; empty when not supported.
  template <class U>
  Ptr<U> As() const {
    Ptr<U> r;
    if (p_) p_->QueryInterface(IID_OF(U), r.PutVoid());
    return r;
  }

 private:
  T* p_ = nullptr;
};

// Object identity: the IUnknown of an interface pointer.
Ptr<IUnknown> Identity(IUnknown* p);
bool SameObject(IUnknown* a, IUnknown* b);

// Base of objects implementing interfaces: thread-safe reference count, the
// object deletes itself on the last Release. Derived classes answer
// QueryInterface through QueryInterfaceImpl.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

 protected:
  virtual ~Object() = default;
  ULONG DoAddRef() { return ++refs_; }
  ULONG DoRelease() {
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  ULONG RefCount() const { return refs_; }

 private:
  std::atomic<ULONG> refs_{0};
};

#define TESS_IUNKNOWN_METHODS                                                     \
  HRESULT QueryInterface(REFIID riid, void** ppv) override {                      \
    if (!ppv) return E_POINTER;                                                   \
    *ppv = nullptr;                                                               \
    IUnknown* r = FindInterface(riid);                                            \
    if (!r) return E_NOINTERFACE;                                                 \
    r->AddRef();                                                                  \
    *ppv = r;                                                                     \
    return S_OK;                                                                  \
  }                                                                               \
  ULONG AddRef() override { return DoAddRef(); }                                  \
  ULONG Release() override { return DoRelease(); }

}  // namespace com

// ---------------------------------------------------------------- class registry

// Creates an object of the class as the requested interface.
typedef std::function<HRESULT(REFIID riid, void** ppv)> ClassFactoryFn;

// Registers a class (replacing an earlier registration). Returns the previous factory.
ClassFactoryFn CoRegisterClass(REFCLSID clsid, ClassFactoryFn factory);
void CoUnregisterClass(REFCLSID clsid);
// REGDB_E_CLASSNOTREG for unknown classes, CLASS_E_NOAGGREGATION with an outer object.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv);

// ---------------------------------------------------------------- monikers and the ROT

inline constexpr GUID IID_IMoniker{0x0000000F, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IRunningObjectTable{0x00000010, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IPropertyBag{0x55272A00, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};

// A property value (the few kinds the system reads from property bags).
struct Variant {
  enum Kind { Empty, Int, Text } kind = Empty;
  int64_t intValue = 0;
  WideString text;
};

struct IPropertyBag : IUnknown {
  virtual HRESULT Read(LPCWSTR name, Variant* value) = 0;
  virtual HRESULT Write(LPCWSTR name, const Variant& value) = 0;
};
TESS_INTERFACE_ID(IPropertyBag, IID_IPropertyBag);

struct IMoniker : IUnknown {
  virtual HRESULT GetDisplayName(WideString* name) = 0;
  virtual HRESULT IsEqual(IMoniker* other) = 0;  // S_OK or S_FALSE
  // Binds the moniker's storage (property bag) when it has one.
  virtual HRESULT BindToStorage(REFIID riid, void** ppv) = 0;
};
TESS_INTERFACE_ID(IMoniker, IID_IMoniker);

struct IRunningObjectTable : IUnknown {
  virtual HRESULT Register(DWORD flags, IUnknown* object, IMoniker* name, DWORD* cookie) = 0;
  virtual HRESULT Revoke(DWORD cookie) = 0;
  virtual HRESULT IsRunning(IMoniker* name) = 0;  // S_OK or S_FALSE
  virtual HRESULT GetObject(IMoniker* name, IUnknown** object) = 0;
  // Display names of the registered objects, in registration order.
  virtual HRESULT EnumRunning(std::vector<WideString>* names) = 0;
};
TESS_INTERFACE_ID(IRunningObjectTable, IID_IRunningObjectTable);

HRESULT GetRunningObjectTable(DWORD reserved, IRunningObjectTable** table);
// An item moniker: display name is delimiter + item.
HRESULT CreateItemMoniker(LPCWSTR delimiter, LPCWSTR item, IMoniker** moniker);
// A moniker whose storage is a property bag holding the given values
// (used by the graph builder to describe filters it is about to create).
HRESULT CreatePropertyBagMoniker(LPCWSTR displayName,
                                 const std::vector<std::pair<WideString, Variant>>& values,
                                 IMoniker** moniker);

DWORD GetCurrentProcessId();
