/*
 * Emulates a subset of the Win32 registry API on top of two text files in the config directory,
 * one for the current-user hive and one for the machine hive. Most operations take the global
 * mutex, reload the whole hive file into a map of keys indexed by upper-cased path, work on that
 * copy, and write the whole file back when they change something. A handle is a number in a table
 * that maps it to a hive, an upper-cased path and an access mask, so a key deleted after opening
 * shows up as ERROR_KEY_DELETED on later calls. The A and W entry points convert names to UTF-16
 * and share one implementation. String data is stored as UTF-16LE and converted to the ANSI code
 * page on A reads. Writes are refused when the hive is switched read-only, is named in an
 * environment variable, or, for the machine hive, when the file or its directory is not writable.
 */
#include "platform/win/registry.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rtl/codepage.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"

namespace {

// ---------------------------------------------------------------- the hive model

struct Value {
  WideString name;  // spelling as written; "" is the key's default value
  DWORD type = REG_NONE;
  std::string data;  // raw bytes; strings as UTF-16LE with the zero
};

// A key keeps its original spelling for enumeration, while lookup goes by the upper-cased map key,
// so "Software" and "SOFTWARE" name the same key.
struct Key {
  WideString path;  // spelling as created, components joined by "\"
  std::vector<Value> values;
};

// A hive: keys by their upper-cased path. The hive's root is the key "".
struct Hive {
  // std::map orders the upper-cased paths, which gives Children and Save a stable order and puts a
  // parent before its children, since a prefix sorts first.
  std::map<WideString, Key> keys;
};

// Indexes the three name tables and gReadOnlySwitch; hkCount is their size.
enum HiveId { hkCurrentUser = 0, hkLocalMachine = 1, hkCount = 2 };

const char* const kHiveFile[hkCount] = {"HKEY_CURRENT_USER.reg", "HKEY_LOCAL_MACHINE.reg"};
const char* const kHiveShort[hkCount] = {"HKCU", "HKLM"};
const char* const kHiveLong[hkCount] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};

// Guards gHandles, gNextHandle and gReadOnlySwitch, and serializes each load-modify-save of a hive
// file so two writers cannot interleave and lose a change.
std::mutex gMutex;
// Set by RegSetHiveWritable; true makes HiveWritable refuse the hive whatever the file
// permissions.
bool gReadOnlySwitch[hkCount] = {false, false};

struct Handle {
  HiveId hive;
  WideString path;  // upper-cased
  REGSAM access;
};
// Entries are added by NewHandle and removed only by RegCloseKey.
std::map<uintptr_t, Handle> gHandles;
// Handles are issued as 0x1000, 0x1004, 0x1008 and so on, and are not reused within the process.
uintptr_t gNextHandle = 0x1000;

// Folds only ASCII a-z: u"Software\\Foo" becomes u"SOFTWARE\\FOO", while non-ASCII letters keep
// their case and must match exactly.
WideString Upper(std::u16string_view s) {
  WideString r(s);
  for (auto& c : r)
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  return r;
}

std::string HivePath(HiveId h) {
  return rtl::NativePath(rtl::ConfigDir()) + kHiveFile[h];
}

// ---- file format: a header line, then per key "[path]" and value lines
//      "name"=dword:0000000a | "name"=sz:text | "name"=expand:text | "name"=hex:0a,ff
//      with \\, \", \n and \r escaped in names and texts (UTF-8).

std::string Escape(const WideString& w) {
  // Escaping works on UTF-8 bytes; multi-byte sequences contain no ASCII bytes, so only the listed
  // characters change. ']' is escaped so a key path cannot end its "[path]" line early.
  std::string u = WideToUtf8(w), out;
  for (char c : u) {
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == ']') out += "\\]";
    else out += c;
  }
  return out;
}

// Reads an escaped text from s at i up to the unescaped terminator.
WideString Unescape(const std::string& s, size_t& i, char terminator) {
  std::string u;
  // A backslash yields the next character, so \\, \" and \] come back as themselves and only n and
  // r are translated. i stops on the terminator, or at the end if there is none, which Load uses
  // to find the '=' after a name.
  while (i < s.size() && s[i] != terminator) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[i + 1];
      u += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
      i += 2;
    } else {
      u += s[i++];
    }
  }
  return Utf8ToWide(u);
}

// Pairs are read low byte first; an odd last byte is dropped and trailing zero units are removed,
// so 'H',0,'i',0,0,0 gives u"Hi".
WideString StringFromData(const std::string& data) {
  WideString w(data.size() / 2, u'\0');
  for (size_t i = 0; i < w.size(); ++i)
    w[i] = char16_t(uint8_t(data[i * 2]) | (uint8_t(data[i * 2 + 1]) << 8));
  while (!w.empty() && w.back() == u'\0') w.pop_back();
  return w;
}

// Each unit is written low byte first, then one zero unit, so u"Hi" becomes the six bytes
// 'H',0,'i',0,0,0.
std::string DataFromString(const WideString& w) {
  std::string d;
  for (char16_t c : w) {
    d += char(c & 0xFF);
    d += char(c >> 8);
  }
  d += std::string(2, '\0');
  return d;
}

Hive Load(HiveId h) {
  Hive hive;
  // The root key is inserted before reading, so it exists even when the file is missing or
  // unreadable.
  hive.keys[WideString()] = Key{};
  std::string bytes;
  if (!rtl::TryReadFileBytes(rtl::FromNativePath(HivePath(h)), bytes)) return hive;
  // Value lines before any "[path]" line belong to the root key.
  Key* cur = &hive.keys[WideString()];
  for (const std::string& line : rtl::SplitLines(std::string_view(bytes))) {
    // Lines that start with neither '[' nor '"', such as the header, fall through both branches
    // and are ignored.
    if (line.empty()) continue;
    if (line[0] == '[') {
      size_t i = 1;
      WideString path = Unescape(line, i, ']');
      // A path listed twice merges its values into one key, and the later spelling wins.
      Key& k = hive.keys[Upper(path)];
      k.path = path;
      cur = &k;
    } else if (line[0] == '"') {
      size_t i = 1;
      Value v;
      v.name = Unescape(line, i, '"');
      // i points at the name's closing quote; '=' must follow it directly, otherwise the line is
      // dropped.
      if (i + 1 >= line.size() || line[i + 1] != '=') continue;
      std::string rest = line.substr(i + 2);
      if (rest.rfind("dword:", 0) == 0) {
        v.type = REG_DWORD;
        // "dword:0000000a" parses as hex 10 and is stored as 4 bytes in the machine's byte order;
        // bad digits give 0.
        uint32_t d = uint32_t(std::strtoul(rest.c_str() + 6, nullptr, 16));
        v.data.assign(reinterpret_cast<const char*>(&d), 4);
      } else if (rest.rfind("sz:", 0) == 0 || rest.rfind("expand:", 0) == 0) {
        bool expand = rest[0] == 'e';
        size_t j = expand ? 7 : 3;
        v.type = expand ? REG_EXPAND_SZ : REG_SZ;
        // A '\0' terminator makes Unescape read to the end of the line.
        v.data = DataFromString(Unescape(rest, j, '\0'));
      } else if (rest.rfind("hex(", 0) == 0 || rest.rfind("hex:", 0) == 0) {
        size_t colon = rest.find(':');
        // "hex(7):..." takes the type from the decimal number in parentheses; plain "hex:" means
        // REG_BINARY.
        v.type = rest[3] == '(' ? DWORD(std::strtoul(rest.c_str() + 4, nullptr, 10)) : REG_BINARY;
        // Each byte is two hex digits plus a comma, so bytes start every 3 characters after the
        // colon: "hex:0a,ff" yields 0x0a and 0xff.
        for (size_t j = colon + 1; j + 1 < rest.size() + 1; j += 3) {
          if (j + 2 > rest.size()) break;
          v.data += char(std::strtoul(rest.substr(j, 2).c_str(), nullptr, 16));
        }
      } else {
        continue;
      }
      // Duplicate names are kept as separate entries; FindValue sees the first.
      cur->values.push_back(std::move(v));
    }
  }
  return hive;
}

bool Save(HiveId h, const Hive& hive) {
  std::string out = "TESSIVO REGISTRY 1\r\n";
  for (const auto& [upper, k] : hive.keys) {
    // The root is written only when it has values, since Load recreates it anyway.
    if (upper.empty() && k.values.empty()) continue;
    out += "[" + Escape(k.path) + "]\r\n";
    for (const Value& v : k.values) {
      out += "\"" + Escape(v.name) + "\"=";
      char buf[16];
      // A REG_DWORD whose data is not exactly 4 bytes falls through to the hex(n) form and reloads
      // as raw bytes with its numeric type.
      if (v.type == REG_DWORD && v.data.size() == 4) {
        uint32_t d;
        std::memcpy(&d, v.data.data(), 4);
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        out += buf;
      } else if (v.type == REG_SZ || v.type == REG_EXPAND_SZ) {
        // StringFromData drops the stored zero, and DataFromString restores it on load.
        out += (v.type == REG_SZ ? "sz:" : "expand:") + Escape(StringFromData(v.data));
      } else {
        if (v.type == REG_BINARY) out += "hex:";
        else out += "hex(" + std::to_string(v.type) + "):";
        for (size_t i = 0; i < v.data.size(); ++i) {
          // A comma goes before every byte but the first, which matches the 3-character stride
          // Load expects.
          std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", unsigned(uint8_t(v.data[i])));
          out += buf;
        }
      }
      out += "\r\n";
    }
  }
  // The file is rewritten whole; a write failure returns false, which callers report as
  // ERROR_ACCESS_DENIED.
  try {
    rtl::WriteFileBytes(rtl::FromNativePath(HivePath(h)), out);
  } catch (const rtl::Exception&) {
    return false;
  }
  return true;
}

bool HiveWritable(HiveId h) {
  if (gReadOnlySwitch[h]) return false;
  // The variable is matched by substring after upper-casing, so "hkcu" or "HKEY_CURRENT_USER,x"
  // makes the current-user hive read-only.
  if (const char* env = std::getenv("TESSIVO_REGISTRY_READONLY")) {
    std::string e = rtl::UpperCase(std::string_view(env));
    if (e.find(kHiveShort[h]) != std::string::npos || e.find(kHiveLong[h]) != std::string::npos) return false;
  }
  // An existing machine file must be writable; otherwise the config directory must be, so the file
  // can be created. The current-user hive gets no file check.
  if (h == hkLocalMachine) {
    std::string path = HivePath(h);
    if (::access(path.c_str(), F_OK) == 0) return ::access(path.c_str(), W_OK) == 0;
    return ::access(rtl::NativePath(rtl::ConfigDir()).c_str(), W_OK) == 0;
  }
  return true;
}

bool WantsWrite(REGSAM sam) { return (sam & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK)) != 0; }

// Resolves a key handle to its hive and path.
bool Resolve(HKEY key, Handle& out) {
  uintptr_t v = reinterpret_cast<uintptr_t>(key);
  // These two values stand for the hive roots, with full access and the empty path, and need no
  // gHandles entry.
  if (v == 0x80000001) { out = Handle{hkCurrentUser, WideString(), KEY_ALL_ACCESS}; return true; }
  if (v == 0x80000002) { out = Handle{hkLocalMachine, WideString(), KEY_ALL_ACCESS}; return true; }
  auto it = gHandles.find(v);
  if (it == gHandles.end()) return false;
  out = it->second;
  return true;
}

// Joins a parent path and a relative subkey, dropping empty components.
bool JoinPath(const WideString& parentSpelling, std::u16string_view sub, WideString& spelling) {
  // Starts from the parent's stored spelling, so existing components keep their case. Parent
  // "Software" with sub "\\Foo\\\\Bar\\" gives "Software\\Foo\\Bar", and an empty sub gives the
  // parent itself.
  spelling = parentSpelling;
  size_t i = 0;
  while (i <= sub.size()) {
    size_t j = sub.find(u'\\', i);
    if (j == std::u16string_view::npos) j = sub.size();
    std::u16string_view part = sub.substr(i, j - i);
    if (!part.empty()) {
      // A component longer than 255 UTF-16 units fails, and callers return
      // ERROR_INVALID_PARAMETER.
      if (part.size() > 255) return false;
      if (!spelling.empty()) spelling += u'\\';
      spelling += part;
    }
    // When j equals sub.size(), i passes the end and the loop stops; the <= test lets a last
    // component without a trailing backslash be processed.
    i = j + 1;
  }
  return true;
}

HKEY NewHandle(HiveId hive, const WideString& upperPath, REGSAM sam) {
  uintptr_t v = gNextHandle;
  gNextHandle += 4;
  // The path is stored instead of a Key pointer because each call reloads the hive; later lookups
  // detect a deleted key.
  gHandles[v] = Handle{hive, upperPath, sam};
  return reinterpret_cast<HKEY>(v);
}

WideString Spelling(const Hive& hive, const WideString& upper) {
  auto it = hive.keys.find(upper);
  return it == hive.keys.end() ? WideString() : it->second.path;
}

// Returns direct children only. For "SOFTWARE" the prefix is "SOFTWARE\\", so "SOFTWARE\\FOO" is
// kept and "SOFTWARE\\FOO\\BAR" is skipped by the backslash test; for the root, it returns each
// key without a backslash except "" itself.
std::vector<const Key*> Children(const Hive& hive, const WideString& upper) {
  std::vector<const Key*> out;
  WideString prefix = upper.empty() ? WideString() : upper + u"\\";
  for (const auto& [p, k] : hive.keys) {
    if (p.empty() || p.size() <= prefix.size() || p.compare(0, prefix.size(), prefix) != 0) continue;
    if (p.find(u'\\', prefix.size()) != WideString::npos) continue;
    out.push_back(&k);
  }
  return out;  // the map keeps them in upper-cased name order
}

WideString LastComponent(const WideString& path) {
  size_t p = path.rfind(u'\\');
  return p == WideString::npos ? path : path.substr(p + 1);
}

// Names compare case-insensitively, and the first match wins.
Value* FindValue(Key& k, std::u16string_view name) {
  for (Value& v : k.values)
    if (rtl::SameText(std::u16string_view(v.name), name)) return &v;
  return nullptr;
}

// A null name becomes empty: for value calls that is the default value, and for key calls it means
// the handle's own key.
WideString W(LPCSTR s) { return s ? AnsiToWide(s) : WideString(); }
WideString W(LPCWSTR s) { return s ? WideString(s) : WideString(); }

// ---------------------------------------------------------------- operations

LONG OpenKey(HKEY key, const WideString& sub, REGSAM sam, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::lock_guard<std::mutex> lock(gMutex);
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  Hive hive = Load(h.hive);
  WideString spelling;
  if (!JoinPath(Spelling(hive, h.path), sub, spelling)) return ERROR_INVALID_PARAMETER;
  WideString upper = Upper(spelling);
  // Existence is checked before access, so a missing key reports ERROR_FILE_NOT_FOUND even on a
  // read-only hive.
  if (!hive.keys.count(upper)) return ERROR_FILE_NOT_FOUND;
  if (WantsWrite(sam) && !HiveWritable(h.hive)) return ERROR_ACCESS_DENIED;
  *result = NewHandle(h.hive, upper, sam);
  return ERROR_SUCCESS;
}

LONG CreateKey(HKEY key, const WideString& sub, REGSAM sam, PHKEY result, DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::lock_guard<std::mutex> lock(gMutex);
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  Hive hive = Load(h.hive);
  WideString spelling;
  if (!JoinPath(Spelling(hive, h.path), sub, spelling)) return ERROR_INVALID_PARAMETER;
  WideString upper = Upper(spelling);
  bool exists = hive.keys.count(upper) != 0;
  // Opening an existing key for reading needs no checks; creating a key or asking for write rights
  // needs a writable hive.
  if (!exists || WantsWrite(sam)) {
    if (!HiveWritable(h.hive)) return ERROR_ACCESS_DENIED;
    // Creating through a parent handle without KEY_CREATE_SUB_KEY is refused unless that handle
    // has KEY_ALL_ACCESS.
    if (h.access != KEY_ALL_ACCESS && !(h.access & KEY_CREATE_SUB_KEY) && !exists) return ERROR_ACCESS_DENIED;
  }
  if (!exists) {
    // Every missing key on the way is created too.
    WideString partial;
    size_t i = 0;
    // For "A\\B\\C" the loop visits "A", "A\\B" and "A\\B\\C" and adds the missing ones with their
    // requested spelling.
    while (i <= spelling.size()) {
      size_t j = spelling.find(u'\\', i);
      if (j == WideString::npos) j = spelling.size();
      partial = spelling.substr(0, j);
      WideString pu = Upper(partial);
      if (!hive.keys.count(pu)) hive.keys[pu] = Key{partial, {}};
      i = j + 1;
    }
    // The file is written only when keys were added.
    if (!Save(h.hive, hive)) return ERROR_ACCESS_DENIED;
  }
  if (disposition) *disposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *result = NewHandle(h.hive, upper, sam);
  return ERROR_SUCCESS;
}

LONG QueryValue(HKEY key, const WideString& name, DWORD* type, BYTE* data, DWORD* cbData, bool ansi) {
  std::lock_guard<std::mutex> lock(gMutex);
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  Hive hive = Load(h.hive);
  auto it = hive.keys.find(h.path);
  if (it == hive.keys.end()) return ERROR_KEY_DELETED;
  Value* v = FindValue(it->second, name);
  if (!v) return ERROR_FILE_NOT_FOUND;
  std::string bytes = v->data;
  // A calls get the text in the ANSI code page plus one zero byte, so the size differs from the
  // stored UTF-16 size.
  if (ansi && (v->type == REG_SZ || v->type == REG_EXPAND_SZ)) bytes = WideToAnsi(StringFromData(v->data)) + '\0';
  if (type) *type = v->type;
  // Without a size pointer the call reports only the type; a buffer without a size is rejected.
  if (!cbData) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  DWORD need = DWORD(bytes.size());
  // A null buffer is a size query. A buffer that is too small gets nothing, and *cbData receives
  // the needed size, e.g. 3 for ANSI "ab".
  if (data) {
    if (*cbData < need) {
      *cbData = need;
      return ERROR_MORE_DATA;
    }
    std::memcpy(data, bytes.data(), need);
  }
  *cbData = need;
  return ERROR_SUCCESS;
}

LONG SetValue(HKEY key, const WideString& name, DWORD type, const BYTE* data, DWORD cb, bool ansi) {
  std::lock_guard<std::mutex> lock(gMutex);
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  // Root handles pass the KEY_SET_VALUE test because they carry KEY_ALL_ACCESS.
  if (!(h.access & KEY_SET_VALUE) || !HiveWritable(h.hive)) return ERROR_ACCESS_DENIED;
  // Exactly 4 bytes are required so that Save can write the value as dword text.
  if (type == REG_DWORD && cb != 4) return ERROR_INVALID_PARAMETER;
  if (cb && !data) return ERROR_INVALID_PARAMETER;
  Hive hive = Load(h.hive);
  auto it = hive.keys.find(h.path);
  if (it == hive.keys.end()) return ERROR_KEY_DELETED;
  Value nv;
  nv.name = name;
  nv.type = type;
  std::string bytes(reinterpret_cast<const char*>(data), cb);
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    // Stored as UTF-16 with exactly one zero at the end.
    if (ansi) {
      std::string a = bytes;
      while (!a.empty() && a.back() == '\0') a.pop_back();
      nv.data = DataFromString(AnsiToWide(a));
    } else {
      nv.data = DataFromString(StringFromData(bytes));
    }
  } else {
    nv.data = bytes;
  }
  // An existing value keeps its first spelling; only its type and data change.
  if (Value* v = FindValue(it->second, name)) {
    v->type = nv.type;
    v->data = nv.data;
  } else {
    it->second.values.push_back(nv);
  }
  return Save(h.hive, hive) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG DeleteValue(HKEY key, const WideString& name) {
  std::lock_guard<std::mutex> lock(gMutex);
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  if (!(h.access & KEY_SET_VALUE) || !HiveWritable(h.hive)) return ERROR_ACCESS_DENIED;
  Hive hive = Load(h.hive);
  auto it = hive.keys.find(h.path);
  if (it == hive.keys.end()) return ERROR_KEY_DELETED;
  auto& vals = it->second.values;
  // Only the first case-insensitive match is removed.
  for (auto v = vals.begin(); v != vals.end(); ++v)
    if (rtl::SameText(std::u16string_view(v->name), std::u16string_view(name))) {
      vals.erase(v);
      return Save(h.hive, hive) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    }
  return ERROR_FILE_NOT_FOUND;
}

LONG DeleteKey(HKEY key, const WideString& sub) {
  std::lock_guard<std::mutex> lock(gMutex);
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  Hive hive = Load(h.hive);
  WideString spelling;
  if (!JoinPath(Spelling(hive, h.path), sub, spelling)) return ERROR_INVALID_PARAMETER;
  WideString upper = Upper(spelling);
  // The hive root cannot be deleted.
  if (upper.empty()) return ERROR_ACCESS_DENIED;
  if (!hive.keys.count(upper)) return ERROR_FILE_NOT_FOUND;
  if (!HiveWritable(h.hive)) return ERROR_ACCESS_DENIED;
  // A key with subkeys is refused; a key's values are removed with it.
  if (!Children(hive, upper).empty()) return ERROR_ACCESS_DENIED;
  hive.keys.erase(upper);
  return Save(h.hive, hive) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

template <class C>
LONG CopyName(const WideString& name, C* out, DWORD* length) {
  if (!length) return ERROR_INVALID_PARAMETER;
  std::basic_string<C> s;
  // For char, names are converted to the ANSI code page, so lengths count its bytes.
  if constexpr (std::is_same_v<C, char>) s = WideToAnsi(name);
  else s = name;
  if (!out || *length < s.size() + 1) {
    *length = DWORD(s.size());
    return ERROR_MORE_DATA;
  }
  std::memcpy(out, s.c_str(), (s.size() + 1) * sizeof(C));
  *length = DWORD(s.size());
  return ERROR_SUCCESS;
}

template <class C>
LONG EnumKey(HKEY key, DWORD index, C* name, DWORD* length) {
  std::lock_guard<std::mutex> lock(gMutex);
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  Hive hive = Load(h.hive);
  if (!hive.keys.count(h.path)) return ERROR_KEY_DELETED;
  auto kids = Children(hive, h.path);
  if (index >= kids.size()) return ERROR_NO_MORE_ITEMS;
  // Indexes follow upper-cased name order; the name keeps its stored spelling.
  return CopyName(LastComponent(kids[index]->path), name, length);
}

template <class C>
LONG EnumValue(HKEY key, DWORD index, C* name, DWORD* length, DWORD* type, BYTE* data, DWORD* cbData) {
  WideString valueName;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    Handle h;
    if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
    Hive hive = Load(h.hive);
    auto it = hive.keys.find(h.path);
    if (it == hive.keys.end()) return ERROR_KEY_DELETED;
    // Values are numbered in file order, with new values at the end.
    if (index >= it->second.values.size()) return ERROR_NO_MORE_ITEMS;
    valueName = it->second.values[index].name;
  }
  LONG r = CopyName(valueName, name, length);
  if (r != ERROR_SUCCESS) return r;
  if (type || data || cbData) {
    // For char, string data is converted to ANSI, as in RegQueryValueExA.
    LONG q = QueryValue(key, valueName, type, data, cbData, std::is_same_v<C, char>);
    if (q != ERROR_SUCCESS) return q;
  }
  return ERROR_SUCCESS;
}

}  // namespace

// The reserved argument is ignored.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM sam, PHKEY result) {
  return OpenKey(key, W(subKey), sam, result);
}
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM sam, PHKEY result) {
  return OpenKey(key, W(subKey), sam, result);
}
// Class, options and security arguments are ignored.
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM sam, void*, PHKEY result,
                     DWORD* disposition) {
  return CreateKey(key, W(subKey), sam, result, disposition);
}
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM sam, void*, PHKEY result,
                     DWORD* disposition) {
  return CreateKey(key, W(subKey), sam, result, disposition);
}
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* cbData) {
  return QueryValue(key, W(valueName), type, data, cbData, false);
}
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* cbData) {
  return QueryValue(key, W(valueName), type, data, cbData, true);
}
LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD cbData) {
  return SetValue(key, W(valueName), type, data, cbData, false);
}
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD cbData) {
  return SetValue(key, W(valueName), type, data, cbData, true);
}
LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) { return DeleteValue(key, W(valueName)); }
LONG RegDeleteValueA(HKEY key, LPCSTR valueName) { return DeleteValue(key, W(valueName)); }
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) { return DeleteKey(key, W(subKey)); }
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) { return DeleteKey(key, W(subKey)); }

LONG RegCloseKey(HKEY key) {
  std::lock_guard<std::mutex> lock(gMutex);
  uintptr_t v = reinterpret_cast<uintptr_t>(key);
  // Values from 0x80000000 to 0x80000003 close without touching gHandles, so the root values that
  // Resolve accepts stay usable.
  if (v >= 0x80000000 && v <= 0x80000003) return ERROR_SUCCESS;
  return gHandles.erase(v) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Each write already saved the hive, so flushing only checks that the handle resolves.
LONG RegFlushKey(HKEY key) {
  std::lock_guard<std::mutex> lock(gMutex);
  Handle h;
  return Resolve(key, h) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD*, LPWSTR, DWORD*, void*) {
  return EnumKey(key, index, name, nameLength);
}
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, DWORD* nameLength, DWORD*, LPSTR, DWORD*, void*) {
  return EnumKey(key, index, name, nameLength);
}
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD*, DWORD* type, BYTE* data,
                   DWORD* cbData) {
  return EnumValue(key, index, name, nameLength, type, data, cbData);
}
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, DWORD* nameLength, DWORD*, DWORD* type, BYTE* data,
                   DWORD* cbData) {
  return EnumValue(key, index, name, nameLength, type, data, cbData);
}

LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, DWORD* classLength, DWORD*, DWORD* subKeys, DWORD* maxSubKeyLen,
                      DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen, DWORD* maxValueLen,
                      DWORD* securityDescriptor, void*) {
  std::lock_guard<std::mutex> lock(gMutex);
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  Hive hive = Load(h.hive);
  auto it = hive.keys.find(h.path);
  if (it == hive.keys.end()) return ERROR_KEY_DELETED;
  auto kids = Children(hive, h.path);
  // Keys have no class, so the class comes back empty with length 0.
  if (keyClass && classLength && *classLength) keyClass[0] = u'\0';
  if (classLength) *classLength = 0;
  if (subKeys) *subKeys = DWORD(kids.size());
  if (maxSubKeyLen) {
    *maxSubKeyLen = 0;
    // Lengths are in UTF-16 units, without a terminator.
    for (auto* k : kids) *maxSubKeyLen = std::max<DWORD>(*maxSubKeyLen, DWORD(LastComponent(k->path).size()));
  }
  if (maxClassLen) *maxClassLen = 0;
  if (values) *values = DWORD(it->second.values.size());
  if (maxValueNameLen || maxValueLen) {
    DWORD n = 0, d = 0;
    for (const Value& v : it->second.values) {
      n = std::max<DWORD>(n, DWORD(v.name.size()));
      // Stored byte sizes are used, which for strings means the UTF-16 size including the zero.
      d = std::max<DWORD>(d, DWORD(v.data.size()));
    }
    if (maxValueNameLen) *maxValueNameLen = n;
    if (maxValueLen) *maxValueLen = d;
  }
  if (securityDescriptor) *securityDescriptor = 0;
  return ERROR_SUCCESS;
}

// Other handle values are ignored. Passing true only clears the switch; the environment variable
// and file checks still apply.
void RegSetHiveWritable(HKEY hive, bool writable) {
  std::lock_guard<std::mutex> lock(gMutex);
  uintptr_t v = reinterpret_cast<uintptr_t>(hive);
  if (v == 0x80000001) gReadOnlySwitch[hkCurrentUser] = !writable;
  if (v == 0x80000002) gReadOnlySwitch[hkLocalMachine] = !writable;
}
