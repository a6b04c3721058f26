/*
 * Wraps the platform registry calls around one open key and the path it was reached by. Each key
 * operation first splits the given name with RelativeName, then picks a starting handle with
 * BaseKey: the current key for a relative name once one is open, else the root key. OpenKey and
 * OpenKeyReadOnly hand the new handle to ChangeKey, which closes the old one and extends the
 * stored path, while CreateKey, KeyExists and DeleteKey hold their handles only for the call.
 * Value calls act on the current key, or on the root key while none is open.
 */
#include "classlib/Registry.h"

#include <cstring>

namespace {
// REG_MULTI_SZ, REG_QWORD and every other platform type fall to rdUnknown.
TRegDataType DataTypeOf(DWORD t) {
  switch (t) {
    case REG_SZ: return rdString;
    case REG_EXPAND_SZ: return rdExpandString;
    case REG_DWORD: return rdInteger;
    case REG_BINARY: return rdBinary;
    default: return rdUnknown;
  }
}
}  // namespace

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKEY key) {
  // The same root keeps the open key; a different root closes it, since the current key was opened
  // under the old root.
  if (key == rootKey_) return;
  CloseKey();
  rootKey_ = key;
}

void TRegistry::CloseKey() {
  // With no key open this only clears the path, so repeated calls do nothing more.
  if (currentKey_) RegCloseKey(currentKey_);
  currentKey_ = nullptr;
  currentPath_.clear();
}

AnsiString TRegistry::RelativeName(const AnsiString& key, bool& relative) const {
  // A name is relative unless it starts with a backslash; the leading one is dropped and all
  // trailing ones trimmed, so "\Software\App\\" gives "Software\App" with relative false, and an
  // empty name stays empty and relative.
  relative = key.empty() || key[0] != '\\';
  AnsiString k = relative ? key : key.substr(1);
  while (!k.empty() && k.back() == '\\') k.pop_back();
  return k;
}

HKEY TRegistry::BaseKey(bool relative) const {
  return (relative && currentKey_) ? currentKey_ : rootKey_;
}

void TRegistry::ChangeKey(HKEY key, const AnsiString& path, bool relative) {
  // Built before CloseKey because CloseKey clears currentPath_; with current path "Software",
  // "App" gives "Software\App" and an empty name keeps "Software".
  AnsiString newPath = (relative && currentKey_ && !currentPath_.empty())
                           ? (path.empty() ? currentPath_ : currentPath_ + "\\" + path)
                           : path;
  CloseKey();
  currentKey_ = key;
  currentPath_ = newPath;
}

bool TRegistry::OpenKey(const AnsiString& key, bool canCreate) {
  bool relative;
  AnsiString k = RelativeName(key, relative);
  HKEY result = nullptr;
  LONG r;
  // An empty name reopens the base key instead of creating one; RegCreateKeyExA also opens a key
  // that already exists.
  if (canCreate && !k.empty())
    r = RegCreateKeyExA(BaseKey(relative), k.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access_, nullptr, &result,
                        nullptr);
  else
    r = RegOpenKeyExA(BaseKey(relative), k.c_str(), 0, access_, &result);
  if (r != ERROR_SUCCESS) return false;
  ChangeKey(result, k, relative);
  return true;
}

bool TRegistry::OpenKeyReadOnly(const AnsiString& key) {
  bool relative;
  AnsiString k = RelativeName(key, relative);
  HKEY result = nullptr;
  if (RegOpenKeyExA(BaseKey(relative), k.c_str(), 0, KEY_READ, &result) != ERROR_SUCCESS) return false;
  // The object keeps KEY_READ, so later OpenKey and CreateKey calls use it too.
  access_ = KEY_READ;
  ChangeKey(result, k, relative);
  return true;
}

bool TRegistry::CreateKey(const AnsiString& key) {
  bool relative;
  AnsiString k = RelativeName(key, relative);
  HKEY result = nullptr;
  LONG r = RegCreateKeyExA(BaseKey(relative), k.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access_, nullptr,
                           &result, nullptr);
  // The message shows the name as passed, before trimming.
  if (r != ERROR_SUCCESS) throw ERegistryException(tess::Fmt("Failed to create key %s", {key}));
  // The new key is closed at once; the current key and path stay as they were.
  RegCloseKey(result);
  return true;
}

bool TRegistry::KeyExists(const AnsiString& key) {
  bool relative;
  AnsiString k = RelativeName(key, relative);
  HKEY result = nullptr;
  // Opened with KEY_READ whatever access_ is, since only success matters.
  if (RegOpenKeyExA(BaseKey(relative), k.c_str(), 0, KEY_READ, &result) != ERROR_SUCCESS) return false;
  RegCloseKey(result);
  return true;
}

bool TRegistry::DeleteKey(const AnsiString& key) {
  bool relative;
  AnsiString k = RelativeName(key, relative);
  HKEY base = BaseKey(relative);
  HKEY target = nullptr;
  // When the key cannot be opened the subkey pass is skipped and the result of RegDeleteKeyA alone
  // is returned.
  if (RegOpenKeyExA(base, k.c_str(), 0, KEY_READ, &target) == ERROR_SUCCESS) {
    // Subkeys first: the platform deletes only keys without subkeys.
    std::vector<AnsiString> names;
    char name[512];
    for (DWORD i = 0;; ++i) {
      DWORD len = sizeof name;
      if (RegEnumKeyExA(target, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name, len);
    }
    // All names are collected and the handle closed before any deletion, so the enumeration
    // indexes never shift under removal.
    RegCloseKey(target);
    for (const AnsiString& n : names) {
      // Each subkey goes to a fresh TRegistry with the same access and root, which opens the
      // parent by absolute path and recurses; for current path "Software", k "App" and child "Old"
      // it opens "\Software\App" and deletes "Old".
      TRegistry sub(access_);
      sub.rootKey_ = rootKey_;
      if (sub.OpenKey((relative && !currentPath_.empty() ? "\\" + currentPath_ + "\\" : AnsiString("\\")) + k, false))
        sub.DeleteKey(n);
    }
  }
  return RegDeleteKeyA(base, k.c_str()) == ERROR_SUCCESS;
}

bool TRegistry::GetKeyInfo(TRegKeyInfo& info) {
  info = TRegKeyInfo();
  DWORD subKeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
  // With no key open the result is false and info stays all zeros.
  if (!currentKey_ ||
      RegQueryInfoKeyW(currentKey_, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &values, &maxName,
                       &maxData, nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  info.NumSubKeys = int(subKeys);
  info.MaxSubKeyLen = int(maxSub);
  info.NumValues = int(values);
  info.MaxValueLen = int(maxName);
  info.MaxDataLen = int(maxData);
  return true;
}

bool TRegistry::HasSubKeys() {
  TRegKeyInfo info;
  return GetKeyInfo(info) && info.NumSubKeys > 0;
}

void TRegistry::GetKeyNames(TStrings* list) {
  // Bracketing the refill lets the list react once rather than per name.
  list->BeginUpdate();
  list->Clear();
  HKEY k = currentKey_ ? currentKey_ : rootKey_;
  std::vector<char> name(1024);
  // Enumeration ends at the first index the platform refuses, normally past the last name.
  for (DWORD i = 0;; ++i) {
    DWORD len = DWORD(name.size());
    if (RegEnumKeyExA(k, i, name.data(), &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    list->Add(AnsiString(name.data(), len));
  }
  list->EndUpdate();
}

void TRegistry::GetValueNames(TStrings* list) {
  list->BeginUpdate();
  list->Clear();
  HKEY k = currentKey_ ? currentKey_ : rootKey_;
  std::vector<char> name(16384);
  for (DWORD i = 0;; ++i) {
    DWORD len = DWORD(name.size());
    if (RegEnumValueA(k, i, name.data(), &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    list->Add(AnsiString(name.data(), len));
  }
  list->EndUpdate();
}

// A value of zero bytes still exists, since only the size query has to succeed.
bool TRegistry::ValueExists(const AnsiString& name) { return GetDataSize(name) >= 0; }

bool TRegistry::DeleteValue(const AnsiString& name) {
  return RegDeleteValueA(currentKey_ ? currentKey_ : rootKey_, name.c_str()) == ERROR_SUCCESS;
}

TRegDataType TRegistry::GetDataType(const AnsiString& name) {
  DWORD type = REG_NONE;
  if (RegQueryValueExA(currentKey_ ? currentKey_ : rootKey_, name.c_str(), nullptr, &type, nullptr, nullptr) !=
      ERROR_SUCCESS)
    return rdUnknown;
  return DataTypeOf(type);
}

int TRegistry::GetDataSize(const AnsiString& name) {
  DWORD size = 0;
  if (RegQueryValueExA(currentKey_ ? currentKey_ : rootKey_, name.c_str(), nullptr, nullptr, nullptr, &size) !=
      ERROR_SUCCESS)
    return -1;
  return int(size);
}

AnsiString TRegistry::ReadString(const AnsiString& name) {
  HKEY k = currentKey_ ? currentKey_ : rootKey_;
  DWORD type = REG_NONE, size = 0;
  // A missing value reads as empty; the size reported counts the terminating NUL.
  if (RegQueryValueExA(k, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return AnsiString();
  if (type != REG_SZ && type != REG_EXPAND_SZ)
    throw ERegistryException(tess::Fmt("Invalid data type for '%s'", {name}));
  std::string buf(size, '\0');
  if (RegQueryValueExA(k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size) !=
      ERROR_SUCCESS)
    throw ERegistryException(tess::Fmt("Failed to get data for '%s'", {name}));
  // The second query may report fewer bytes than the first; trailing NULs are then trimmed, so
  // stored "abc\0" reads as "abc".
  buf.resize(size);
  while (!buf.empty() && buf.back() == '\0') buf.pop_back();
  return buf;
}

void TRegistry::PutData(const AnsiString& name, const void* buffer, int size, DWORD type) {
  if (RegSetValueExA(currentKey_ ? currentKey_ : rootKey_, name.c_str(), 0, type,
                     static_cast<const BYTE*>(buffer), DWORD(size)) != ERROR_SUCCESS)
    throw ERegistryException(tess::Fmt("Failed to set data for '%s'", {name}));
}

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value) {
  // The extra byte writes the terminating NUL: "abc" is stored as 4 bytes.
  PutData(name, value.c_str(), int(value.size() + 1), REG_SZ);
}

int TRegistry::ReadInteger(const AnsiString& name) {
  // The 4-byte buffer takes only a DWORD; unlike ReadString, a missing value raises "Failed to get
  // data".
  DWORD type = REG_NONE, size = 4;
  uint32_t v = 0;
  if (RegQueryValueExA(currentKey_ ? currentKey_ : rootKey_, name.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(&v), &size) != ERROR_SUCCESS)
    throw ERegistryException(tess::Fmt("Failed to get data for '%s'", {name}));
  if (type != REG_DWORD) throw ERegistryException(tess::Fmt("Invalid data type for '%s'", {name}));
  return int(v);
}

void TRegistry::WriteInteger(const AnsiString& name, int value) {
  // A negative value is stored as its bit pattern: -1 becomes 0xFFFFFFFF and ReadInteger casts it
  // back to -1.
  uint32_t v = uint32_t(value);
  PutData(name, &v, 4, REG_DWORD);
}
