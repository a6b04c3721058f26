/*
 * Tests the registry layer that keeps each root hive in its own file inside a configuration folder
 * chosen through an environment variable. The fixture points that variable at a fresh temporary
 * folder for each test, and TearDown makes both hives writable again and clears the read-only
 * variable so one test's restrictions do not reach the next. The tests cover the TRegistry class
 * with its current key, case-insensitive names, typed values and error messages, and the
 * lower-level Reg calls with their result codes, dispositions, buffer sizes and handle checks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "classlib/Registry.h"
#include "platform/rtl/files.h"

namespace {

// Same list-to-vector helper as in the other class tests, so a name list compares in one
// expectation.
std::vector<AnsiString> Lines(const TStrings& l) {
  std::vector<AnsiString> v;
  for (int i = 0; i < l.Count(); ++i) v.push_back(l[i]);
  return v;
}

// Each test gets its own configuration folder, so its own hive files.
class Registry : public ::testing::Test {
 protected:
  // The folder variable is set with overwrite 1 so the hive files land in this test's fresh
  // folder, and the read-only variable is cleared so a value left in the environment does not
  // apply.
  void SetUp() override {
    char tmpl[] = "/tmp/classlib_reg_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    ::setenv("TESSIVO_CONFIG_DIR", dir_.c_str(), 1);
    ::unsetenv("TESSIVO_REGISTRY_READONLY");
  }
  void TearDown() override {
    // Writability is reset per hive because a test may make HKEY_LOCAL_MACHINE read-only through
    // RegSetHiveWritable.
    RegSetHiveWritable(HKEY_LOCAL_MACHINE, true);
    RegSetHiveWritable(HKEY_CURRENT_USER, true);
    ::unsetenv("TESSIVO_REGISTRY_READONLY");
    ::unsetenv("TESSIVO_CONFIG_DIR");
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string dir_;
};

// A deep path whose levels do not exist in a fresh hive, so opening it with create makes every
// missing level.
const char* const kEmulation = "SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION";

}  // namespace

TEST_F(Registry, ValuesPersistInTheHiveFile) {
  {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // The default access is full, and the second argument true creates the missing levels along
    // the path.
    ASSERT_TRUE(reg.OpenKey(kEmulation, true));
    EXPECT_FALSE(reg.ValueExists("tessivo"));
    reg.WriteInteger("tessivo", 10000);
    reg.WriteString("Text", WideToAnsi(u"中文值"));
    reg.WriteBool("Flag", true);
    reg.CloseKey();
  }
  // The hive is a file of its own in the configuration folder.
  EXPECT_TRUE(rtl::FileExists(Utf8ToWide(dir_ + "/HKEY_LOCAL_MACHINE.reg")));
  EXPECT_FALSE(rtl::FileExists(Utf8ToWide(dir_ + "/HKEY_CURRENT_USER.reg")));
  {
    // KEY_READ is enough here, and each value must come back with the type it was written with.
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // Key names match without regard to case.
    ASSERT_TRUE(reg.OpenKey("software\\microsoft\\INTERNET EXPLORER\\Main\\FeatureControl\\feature_browser_emulation", false));
    EXPECT_EQ(reg.ReadInteger("TESSIVO"), 10000);
    EXPECT_EQ(AnsiToWide(reg.ReadString("text")), u"中文值");
    EXPECT_TRUE(reg.ReadBool("Flag"));
    EXPECT_EQ(reg.GetDataType("tessivo"), rdInteger);
    EXPECT_EQ(reg.GetDataType("Text"), rdString);
    TStringList names;
    reg.GetValueNames(&names);
    // Value names keep the spelling they were written with and come back in write order.
    EXPECT_EQ(Lines(names), (std::vector<AnsiString>{"tessivo", "Text", "Flag"}));
    // The other hive does not have it.
    TRegistry user;
    // A TRegistry with no SetRootKey works in the current-user hive, where this key was never
    // made.
    EXPECT_FALSE(user.KeyExists(kEmulation));
  }
}

TEST_F(Registry, ReadErrorsAndMissingValues) {
  TRegistry reg;
  // No root key is set, so this opens under the current user's hive.
  ASSERT_TRUE(reg.OpenKey("Software\\Tessivo", true));
  reg.WriteString("Name", "x");
  // ReadString on a missing value returns empty and GetDataSize returns -1, while ReadInteger
  // throws.
  EXPECT_EQ(reg.ReadString("Missing"), "");
  EXPECT_EQ(reg.GetDataSize("Missing"), -1);
  struct Case { const char* value; const char* text; };
  // The two failures are told apart by message: a missing value and a value of the wrong type.
  const Case cases[] = {{"Missing", "Failed to get data for 'Missing'"}, {"Name", "Invalid data type for 'Name'"}};
  for (const auto& c : cases) {
    try {
      reg.ReadInteger(c.value);
      ADD_FAILURE() << c.value;
    } catch (const ERegistryException& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
  }
  reg.WriteInteger("Num", 1);
  // Types are checked both ways: an integer cannot be read as a string.
  EXPECT_THROW(reg.ReadString("Num"), ERegistryException);
  EXPECT_TRUE(reg.DeleteValue("name"));
  // Value names match in any case, and a second delete returns false rather than throwing.
  EXPECT_FALSE(reg.DeleteValue("name"));
}

TEST_F(Registry, LocalMachineWithoutRightsCannotBeOpenedForWriting) {
  {
    TRegistry setup;
    setup.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(setup.OpenKey("SOFTWARE\\Existing", true));
    setup.WriteInteger("v", 1);
  }
  // The value was written in the block above; from here the machine hive refuses writes.
  RegSetHiveWritable(HKEY_LOCAL_MACHINE, false);
  TRegistry reg;  // KEY_ALL_ACCESS, as the program opens it
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  // Both the create and the plain open fail because TRegistry asks for KEY_ALL_ACCESS, and after a
  // failed open there is no current key.
  EXPECT_FALSE(reg.OpenKey(kEmulation, true));
  EXPECT_FALSE(reg.OpenKey("SOFTWARE\\Existing", false));
  EXPECT_EQ(reg.CurrentKey(), nullptr);
  // Reading is still allowed.
  ASSERT_TRUE(reg.OpenKeyReadOnly("SOFTWARE\\Existing"));
  EXPECT_EQ(reg.ReadInteger("v"), 1);
  try {
    reg.WriteInteger("v", 2);
    FAIL();
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'v'");
  }
  try {
    TRegistry creator;
    creator.SetRootKey(HKEY_LOCAL_MACHINE);
    // CreateKey throws rather than returning false, and its message names the full path.
    creator.CreateKey("SOFTWARE\\New");
    FAIL();
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to create key SOFTWARE\\New");
  }
  // The current user's hive is not affected.
  TRegistry user;
  EXPECT_TRUE(user.OpenKey("Software\\Tessivo", true));

  // The same through the environment.
  RegSetHiveWritable(HKEY_LOCAL_MACHINE, true);
  ::setenv("TESSIVO_REGISTRY_READONLY", "hklm", 1);
  HKEY k = nullptr;
  // With the environment variable naming 'hklm', the raw create call gets ERROR_ACCESS_DENIED
  // while a read-only open still succeeds.
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Existing", 0, KEY_READ, &k), ERROR_SUCCESS);
  RegCloseKey(k);
}

TEST_F(Registry, PlatformCallsAndTheirResults) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Tessivo\\Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  // The first create reports a new key; the second, spelled in another case, reports the existing
  // one.
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  HKEY again = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\TESSIVO\\SUB", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &again, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(again);

  const char16_t text[] = u"hello";
  // sizeof text counts six UTF-16 units including the terminator, so 12 bytes are stored.
  ASSERT_EQ(RegSetValueExW(key, u"Greeting", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  // A null data buffer only asks for the type and the size in bytes.
  EXPECT_EQ(RegQueryValueExW(key, u"greeting", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, sizeof text);
  BYTE small[4];
  size = sizeof small;
  // A 4-byte buffer is too small, so the call returns ERROR_MORE_DATA and sets size to the 12
  // bytes needed.
  EXPECT_EQ(RegQueryValueExW(key, u"Greeting", nullptr, &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof text);
  char ansi[16];
  size = sizeof ansi;
  // The ANSI read converts the stored UTF-16 text, so the size becomes 6 bytes: five letters plus
  // the terminator.
  EXPECT_EQ(RegQueryValueExA(key, "Greeting", nullptr, &type, reinterpret_cast<BYTE*>(ansi), &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  EXPECT_STREQ(ansi, "hello");
  EXPECT_EQ(RegQueryValueExW(key, u"Nope", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  DWORD bad = 1;
  // A REG_DWORD must be given 4 bytes; 2 is refused as an invalid parameter.
  EXPECT_EQ(RegSetValueExW(key, u"Bad", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&bad), 2), ERROR_INVALID_PARAMETER);

  // Subkeys come in name order.
  HKEY parent = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tessivo", 0, KEY_ALL_ACCESS, &parent), ERROR_SUCCESS);
  for (const char* n : {"zeta", "Alpha", "mid"}) {
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(parent, n, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    RegCloseKey(k);
  }
  std::vector<std::string> names;
  char name[64];
  DWORD len;
  for (DWORD i = 0;; ++i) {
    len = sizeof name;
    LONG r = RegEnumKeyExA(parent, i, name, &len, nullptr, nullptr, nullptr, nullptr);
    if (r == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(r, ERROR_SUCCESS);
    names.emplace_back(name, len);
  }
  // Enumeration sorts without regard to case, so 'Alpha', 'mid', 'Sub', 'zeta' come out in that
  // order although uppercase letters sort first by byte value.
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "mid", "Sub", "zeta"}));
  len = 3;
  // A 3-byte buffer cannot hold 'Alpha' and its terminator, so ERROR_MORE_DATA is returned.
  EXPECT_EQ(RegEnumKeyExA(parent, 0, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

  // A key with subkeys is not deleted; an empty one is.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Tessivo"), ERROR_ACCESS_DENIED);
  // Deleting the parent with subkeys was refused just above; the empty 'mid' is removed, and a
  // second delete finds nothing.
  EXPECT_EQ(RegDeleteKeyA(parent, "mid"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(parent, "mid"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);
  // Closing twice or using a closed handle gives ERROR_INVALID_HANDLE.
  EXPECT_EQ(RegCloseKey(parent), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExA(parent, "x", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);

  // A handle opened for reading only cannot write.
  HKEY ro = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tessivo\\Sub", 0, KEY_READ, &ro), ERROR_SUCCESS);
  // Access is checked on the handle: a KEY_READ handle refuses even a well-formed 4-byte DWORD
  // write.
  EXPECT_EQ(RegSetValueExA(ro, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&bad), 4), ERROR_ACCESS_DENIED);
  RegCloseKey(ro);
  RegCloseKey(key);
}

TEST_F(Registry, DeleteKeyTakesSubkeysAlong) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Tree\\A\\B", true));
  reg.WriteString("leaf", "1");
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKey("Software\\Tree\\C", true));
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKey("Software", false));
  // Software holds only the Tree subtree here, and DeleteKey removes it with all its levels and
  // the leaf value.
  EXPECT_TRUE(reg.HasSubKeys());
  TStringList keys;
  reg.GetKeyNames(&keys);
  EXPECT_EQ(Lines(keys), std::vector<AnsiString>{"Tree"});
  EXPECT_TRUE(reg.DeleteKey("Tree"));
  EXPECT_FALSE(reg.KeyExists("Tree"));
  EXPECT_FALSE(reg.HasSubKeys());
  // Relative names go from the current key, "\" names from the root.
  EXPECT_TRUE(reg.OpenKey("Rel", true));
  // CurrentPath is kept relative to the root with no leading backslash, and a name starting with a
  // backslash resets it to the root.
  EXPECT_EQ(reg.CurrentPath(), "Software\\Rel");
  EXPECT_TRUE(reg.OpenKey("\\Top", true));
  EXPECT_EQ(reg.CurrentPath(), "Top");
  EXPECT_TRUE(reg.KeyExists("\\Software\\Rel"));
}
