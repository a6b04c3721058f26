#include "platform/dynlib/dynlib.h"

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace dynlib {
namespace {

struct Entry {
  std::string file;
  void* handle = nullptr;
  std::string error;  // the loader's message of a failed attempt
};

struct Table {
  std::mutex m;
  std::array<Entry, size_t(Library::Count)> entries;
  Table() {
    // The names are the shared-object names of the libraries the build
    // found (see this folder's CMakeLists.txt).
    entries[size_t(Library::AvUtil)].file = TESS_SONAME_AVUTIL;
    entries[size_t(Library::AvCodec)].file = TESS_SONAME_AVCODEC;
    entries[size_t(Library::AvFormat)].file = TESS_SONAME_AVFORMAT;
    entries[size_t(Library::SwScale)].file = TESS_SONAME_SWSCALE;
    entries[size_t(Library::SwResample)].file = TESS_SONAME_SWRESAMPLE;
    entries[size_t(Library::Sdl)].file = TESS_SONAME_SDL;
  }
};

Table& T() {
  static Table t;
  return t;
}

// With the table locked.
void* HandleOf(Entry& e) {
  if (e.handle) return e.handle;
  // Local: the library's symbols do not join the program's; its functions
  // are reached through this handle only.
  e.handle = dlopen(e.file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!e.handle) {
    const char* why = dlerror();
    e.error = why ? why : ("cannot load " + e.file);
  }
  return e.handle;
}

}  // namespace

bool Load(Library lib, std::string* error) {
  Table& t = T();
  std::lock_guard<std::mutex> lock(t.m);
  Entry& e = t.entries[size_t(lib)];
  if (HandleOf(e)) return true;
  if (error) *error = e.error;
  return false;
}

bool Loaded(Library lib) {
  Table& t = T();
  std::lock_guard<std::mutex> lock(t.m);
  return t.entries[size_t(lib)].handle != nullptr;
}

std::string FileName(Library lib) {
  Table& t = T();
  std::lock_guard<std::mutex> lock(t.m);
  return t.entries[size_t(lib)].file;
}

void* Symbol(Library lib, const char* name) {
  Table& t = T();
  std::lock_guard<std::mutex> lock(t.m);
  Entry& e = t.entries[size_t(lib)];
  void* handle = HandleOf(e);
  void* fn = handle ? dlsym(handle, name) : nullptr;
  if (!fn) {
    // Nothing sensible can be returned in place of the function.
    const char* why = handle ? dlerror() : e.error.c_str();
    std::fprintf(stderr, "%s: %s\n", name, why ? why : "not found");
    std::abort();
  }
  return fn;
}

void SetFileNameForTesting(Library lib, const std::string& file) {
  Table& t = T();
  std::lock_guard<std::mutex> lock(t.m);
  Entry& e = t.entries[size_t(lib)];
  if (!e.handle) {
    e.file = file;
    e.error.clear();
  }
}

}  // namespace dynlib
