// TRegistry: the registry through one current key. Relative key names are
// taken from the current key, names beginning with "\" from the root key.
#pragma once

#include "classlib/Classes.h"
#include "platform/win/registry.h"

namespace rtl {
class ERegistryException : public Exception { public: using Exception::Exception; };
}  // namespace rtl
using rtl::ERegistryException;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegKeyInfo {
  int NumSubKeys = 0;
  int MaxSubKeyLen = 0;
  int NumValues = 0;
  int MaxValueLen = 0;
  int MaxDataLen = 0;
};

class TRegistry : public TObject {
  TESS_CLASS(TRegistry, TObject)
 public:
  explicit TRegistry(REGSAM access = KEY_ALL_ACCESS) : access_(access) {}
  ~TRegistry() override;

  void SetRootKey(HKEY key);
  HKEY CurrentKey() const { return currentKey_; }
  const AnsiString& CurrentPath() const { return currentPath_; }
  REGSAM Access() const { return access_; }
  bool LazyWrite = true;

  // False when the key cannot be opened (missing, or no rights for Access).
  bool OpenKey(const AnsiString& key, bool canCreate);
  bool OpenKeyReadOnly(const AnsiString& key);
  // Raises ERegistryException "Failed to create key %s" on failure.
  bool CreateKey(const AnsiString& key);
  // Deletes the key with all its subkeys.
  bool DeleteKey(const AnsiString& key);
  bool KeyExists(const AnsiString& key);
  void CloseKey();
  bool HasSubKeys();
  bool GetKeyInfo(TRegKeyInfo& info);
  void GetKeyNames(TStrings* list);
  void GetValueNames(TStrings* list);

  bool ValueExists(const AnsiString& name);
  bool DeleteValue(const AnsiString& name);
  TRegDataType GetDataType(const AnsiString& name);
  int GetDataSize(const AnsiString& name);  // -1 when the value is missing

  // Read errors raise ERegistryException "Failed to get data for '%s'" or,
  // for a value of another type, "Invalid data type for '%s'"; a missing
  // string reads as empty. Write errors raise "Failed to set data for '%s'".
  AnsiString ReadString(const AnsiString& name);
  void WriteString(const AnsiString& name, const AnsiString& value);
  int ReadInteger(const AnsiString& name);
  void WriteInteger(const AnsiString& name, int value);
  bool ReadBool(const AnsiString& name) { return ReadInteger(name) != 0; }
  void WriteBool(const AnsiString& name, bool value) { WriteInteger(name, value ? 1 : 0); }

 private:
  HKEY BaseKey(bool relative) const;
  AnsiString RelativeName(const AnsiString& key, bool& relative) const;
  void ChangeKey(HKEY key, const AnsiString& path, bool relative);
  void PutData(const AnsiString& name, const void* buffer, int size, DWORD type);
  HKEY rootKey_ = HKEY_CURRENT_USER;
  HKEY currentKey_ = nullptr;
  AnsiString currentPath_;
  REGSAM access_;
};
