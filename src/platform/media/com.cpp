/*
 * Provides the process-local object model: GUID text conversion, object identity, a class
 * registry, monikers and a running-object table. GuidToString and StringToGuid convert between
 * GUIDs and their braced hex text. Identity compares objects through their IUnknown pointers.
 * CoCreateInstance first makes sure the media classes are registered, then looks up a factory
 * under the registry mutex. Monikers carry a display name and, optionally, a property bag. The
 * single running-object table is created on first request and never deleted; it keeps a counted
 * reference to each registered object until its cookie is revoked.
 */
#include "platform/media/com.h"

#include "platform/media/dshow.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace com {

std::string GuidToString(const GUID& g) {
  char buf[40];
  // Each Data4 byte prints as two hex digits. The 40-byte buffer fits the 38 characters plus the
  // terminator; for example, IID_IMoniker prints as {0000000F-0000-0000-C000-000000000046}.
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.Data1),
                unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StringToGuid(std::string_view t, GUID& out) {
  // Braces are stripped only when both are present and the length is 38. The remaining text must
  // be 36 characters with dashes at offsets 8, 13, 18 and 23.
  if (t.size() == 38 && t.front() == '{' && t.back() == '}') t = t.substr(1, 36);
  if (t.size() != 36 || t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-') return false;
  uint8_t bytes[16];
  size_t k = 0;
  // Dashes are skipped, and each other pair of hex digits becomes one byte in text order. The loop
  // must produce exactly 16 bytes, or the text is rejected.
  for (size_t i = 0; i < t.size();) {
    if (t[i] == '-') { ++i; continue; }
    int hi = HexDigit(t[i]), lo = i + 1 < t.size() ? HexDigit(t[i + 1]) : -1;
    if (hi < 0 || lo < 0 || k >= 16) return false;
    bytes[k++] = uint8_t(hi * 16 + lo);
    i += 2;
  }
  if (k != 16) return false;
  GUID g;
  // The first three fields are read big-endian in text order, so "0000000F" gives the bytes 00 00
  // 00 0F and Data1 = 0x0F.
  g.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
  g.Data2 = uint16_t((bytes[4] << 8) | bytes[5]);
  g.Data3 = uint16_t((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
  // out is written only on success; on every failure path it is left unchanged.
  out = g;
  return true;
}

// Different interface pointers of one object can differ, so identity is the pointer returned for
// IID_IUnknown. The result is empty when p is null or the query fails.
Ptr<IUnknown> Identity(IUnknown* p) {
  Ptr<IUnknown> r;
  if (p) p->QueryInterface(IID_IUnknown, r.PutVoid());
  return r;
}

bool SameObject(IUnknown* a, IUnknown* b) {
  // Two nulls count as the same object; a null and a non-null pointer do not.
  if (!a || !b) return a == b;
  return Identity(a).get() == Identity(b).get();
}

}  // namespace com

// ---------------------------------------------------------------- class registry

namespace {
// Orders GUIDs by their 16 raw bytes. This is a consistent strict ordering for the map, not the
// same as text order.
struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const {
    return std::memcmp(&a, &b, sizeof(GUID)) < 0;
  }
};
// Function-local statics are built on first use, so the registry exists whenever CoRegisterClass
// is first called.
std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
std::map<GUID, ClassFactoryFn, GuidLess>& Registry() {
  static std::map<GUID, ClassFactoryFn, GuidLess> r;
  return r;
}
}  // namespace

// Returns an empty function when the class had no earlier registration.
ClassFactoryFn CoRegisterClass(REFCLSID clsid, ClassFactoryFn factory) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  ClassFactoryFn old;
  auto it = Registry().find(clsid);
  if (it != Registry().end()) old = it->second;
  Registry()[clsid] = std::move(factory);
  return old;
}

void CoUnregisterClass(REFCLSID clsid) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  Registry().erase(clsid);
}

// context is accepted but not consulted.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  // Called on every creation before the lookup, so the media classes are in the registry whenever
  // a clsid is looked up.
  media::RegisterMediaClasses();
  ClassFactoryFn f;
  {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto it = Registry().find(clsid);
    // A registration holding an empty function is treated as not registered.
    if (it == Registry().end() || !it->second) return REGDB_E_CLASSNOTREG;
    // The factory is copied and called after the lock is released, so it may call back into the
    // registry without deadlocking on the non-recursive mutex.
    f = it->second;
  }
  return f(riid, ppv);
}

// ---------------------------------------------------------------- monikers

namespace {

class PropertyBag final : public com::Object, public IPropertyBag {
 public:
  explicit PropertyBag(const std::vector<std::pair<WideString, Variant>>& v) : values_(v.begin(), v.end()) {}
  TESS_IUNKNOWN_METHODS
  HRESULT Read(LPCWSTR name, Variant* value) override {
    if (!name || !value) return E_POINTER;
    std::lock_guard<std::mutex> lock(m_);
    auto it = values_.find(name);
    // Unknown names leave *value untouched.
    if (it == values_.end()) return E_INVALIDARG;
    *value = it->second;
    return S_OK;
  }
  HRESULT Write(LPCWSTR name, const Variant& value) override {
    if (!name) return E_POINTER;
    std::lock_guard<std::mutex> lock(m_);
    values_[name] = value;
    return S_OK;
  }

 private:
  IUnknown* FindInterface(REFIID riid) {
    // Both identifiers return the same pointer, so Identity gives a stable answer for this object.
    if (riid == IID_IUnknown || riid == IID_IPropertyBag) return static_cast<IPropertyBag*>(this);
    return nullptr;
  }
  std::mutex m_;
  std::map<WideString, Variant> values_;
};

class Moniker final : public com::Object, public IMoniker {
 public:
  Moniker(WideString name, com::Ptr<IPropertyBag> bag) : name_(std::move(name)), bag_(std::move(bag)) {}
  TESS_IUNKNOWN_METHODS
  HRESULT GetDisplayName(WideString* name) override {
    if (!name) return E_POINTER;
    *name = name_;
    return S_OK;
  }
  // Equality compares display names only, so two monikers with different bags but the same name
  // are equal.
  HRESULT IsEqual(IMoniker* other) override {
    if (!other) return S_FALSE;
    WideString n;
    if (FAILED(other->GetDisplayName(&n))) return S_FALSE;
    return n == name_ ? S_OK : S_FALSE;
  }
  HRESULT BindToStorage(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Item monikers are made without a bag, so they cannot bind storage.
    if (!bag_) return E_NOINTERFACE;
    return bag_->QueryInterface(riid, ppv);
  }

 private:
  IUnknown* FindInterface(REFIID riid) {
    if (riid == IID_IUnknown || riid == IID_IMoniker) return static_cast<IMoniker*>(this);
    return nullptr;
  }
  WideString name_;
  com::Ptr<IPropertyBag> bag_;
};

// One table for the process; registered objects are held until revoked.
class RunningObjectTable final : public IRunningObjectTable {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IRunningObjectTable) {
      *ppv = static_cast<IRunningObjectTable*>(this);
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  // The counts are fixed and neither method deletes, so callers may AddRef and Release freely.
  ULONG AddRef() override { return 2; }   // lives as long as the process
  ULONG Release() override { return 1; }

  HRESULT Register(DWORD flags, IUnknown* object, IMoniker* name, DWORD* cookie) override {
    if (!object || !name || !cookie) return E_INVALIDARG;
    WideString display;
    HRESULT hr = name->GetDisplayName(&display);
    if (FAILED(hr)) return hr;
    std::lock_guard<std::mutex> lock(m_);
    // Cookies start at 1, and 0 is skipped when the counter wraps around.
    DWORD c = next_++;
    if (next_ == 0) next_ = 1;
    entries_.push_back({c, display, com::Ptr<IUnknown>(object)});
    *cookie = c;
    return S_OK;
  }
  HRESULT Revoke(DWORD cookie) override {
    // The lock guard is destroyed before this pointer, so the object's Release runs outside the
    // lock and may call back into the table.
    com::Ptr<IUnknown> released;  // released outside the lock
    {
      std::lock_guard<std::mutex> lock(m_);
      for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->cookie == cookie) {
          released = std::move(it->object);
          entries_.erase(it);
          return S_OK;
        }
      }
    }
    return E_INVALIDARG;
  }
  HRESULT IsRunning(IMoniker* name) override {
    if (!name) return E_INVALIDARG;
    WideString display;
    name->GetDisplayName(&display);
    std::lock_guard<std::mutex> lock(m_);
    // When several entries share a display name, the earliest registration answers.
    for (auto& e : entries_)
      if (e.name == display) return S_OK;
    return S_FALSE;
  }
  HRESULT GetObject(IMoniker* name, IUnknown** object) override {
    if (!name || !object) return E_INVALIDARG;
    *object = nullptr;
    WideString display;
    name->GetDisplayName(&display);
    std::lock_guard<std::mutex> lock(m_);
    for (auto& e : entries_) {
      if (e.name == display) {
        *object = e.object.get();
        (*object)->AddRef();
        return S_OK;
      }
    }
    return MK_E_UNAVAILABLE;
  }
  HRESULT EnumRunning(std::vector<WideString>* names) override {
    if (!names) return E_POINTER;
    std::lock_guard<std::mutex> lock(m_);
    names->clear();
    for (auto& e : entries_) names->push_back(e.name);
    return S_OK;
  }

 private:
  struct Entry {
    DWORD cookie;
    WideString name;
    com::Ptr<IUnknown> object;
  };
  std::mutex m_;
  DWORD next_ = 1;
  std::vector<Entry> entries_;
};

}  // namespace

HRESULT GetRunningObjectTable(DWORD reserved, IRunningObjectTable** table) {
  if (!table) return E_POINTER;
  *table = nullptr;
  if (reserved != 0) return E_INVALIDARG;
  // The table is constructed once, thread-safely, on the first call. Its fixed counts mean the
  // caller needs no AddRef here.
  static RunningObjectTable* rot = new RunningObjectTable();
  *table = rot;
  return S_OK;
}

HRESULT CreateItemMoniker(LPCWSTR delimiter, LPCWSTR item, IMoniker** moniker) {
  if (!moniker) return E_POINTER;
  *moniker = nullptr;
  if (!item) return E_INVALIDARG;
  // A null delimiter yields the item alone; the delimiter "!" and the item "Cam" give "!Cam".
  WideString name = delimiter ? WideString(delimiter) : WideString();
  name += item;
  *moniker = new Moniker(std::move(name), nullptr);
  (*moniker)->AddRef();
  return S_OK;
}

HRESULT CreatePropertyBagMoniker(LPCWSTR displayName, const std::vector<std::pair<WideString, Variant>>& values,
                                 IMoniker** moniker) {
  if (!moniker) return E_POINTER;
  // The moniker keeps its own reference to the bag, so the bag outlives this local pointer.
  com::Ptr<IPropertyBag> bag(new PropertyBag(values));
  *moniker = new Moniker(displayName ? WideString(displayName) : WideString(), bag);
  (*moniker)->AddRef();
  return S_OK;
}

DWORD GetCurrentProcessId() { return DWORD(::getpid()); }
