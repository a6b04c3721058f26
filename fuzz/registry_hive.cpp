// A registry hive file as the program finds it in its configuration folder:
// every key opened, every value enumerated and queried through the registry
// calls the program makes.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "platform/rtl/files.h"
#include "platform/win/registry.h"

namespace {
std::string g_hive;
struct Folder {
  Folder() {
    char dir[] = "/tmp/tessivo-fuzz-registry-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    setenv("TESSIVO_CONFIG_DIR", dir, 1);
    g_hive = std::string(dir) + "/HKEY_CURRENT_USER.reg";
  }
} folder;

void Walk(HKEY key, int depth) {
  for (DWORD i = 0; i < 16; ++i) {
    char16_t name[256];
    DWORD length = 256;
    DWORD type = 0;
    BYTE value[512];
    DWORD bytes = sizeof value;
    if (RegEnumValueW(key, i, reinterpret_cast<LPWSTR>(name), &length, nullptr, &type, value, &bytes) != 0) break;
    DWORD need = 0;
    RegQueryValueExW(key, reinterpret_cast<LPCWSTR>(name), nullptr, &type, nullptr, &need);
  }
  if (depth > 2) return;
  for (DWORD i = 0; i < 16; ++i) {
    char16_t name[256];
    DWORD length = 256;
    if (RegEnumKeyExW(key, i, reinterpret_cast<LPWSTR>(name), &length, nullptr, nullptr, nullptr, nullptr) != 0) break;
    HKEY sub = nullptr;
    if (RegOpenKeyExW(key, reinterpret_cast<LPCWSTR>(name), 0, KEY_READ, &sub) == 0) {
      Walk(sub, depth + 1);
      RegCloseKey(sub);
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Written in place: the hive file as another copy of the program left it.
  FILE* f = std::fopen(g_hive.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  HKEY root = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(u""), 0, KEY_READ, &root) == 0) {
    Walk(root, 0);
    RegCloseKey(root);
  }
  return 0;
}
