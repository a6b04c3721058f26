/*
 * Reads and writes the one-line account file named by TfileClass::FileName, and turns every stdio
 * or write failure into an EInOutError that names the file. Reading uses a stdio handle held by a
 * unique_ptr, whose deleter closes it on any exit path. Writes go through rtl::WriteFileBytes with
 * owner-only mode.
 */
#include "app/fileUnit.h"

#include <cstdio>
#include <memory>

#include "classlib/Classes.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void IoError(const char* what, const AnsiString& name) {
  throw EInOutError(rtl::AnsiToWide(AnsiString(what) + " \"" + name + "\""));
}

FilePtr Open(const AnsiString& name, const char* mode) {
  FilePtr f(std::fopen(rtl::NativePath(rtl::AnsiToWide(name)).c_str(), mode));
  if (!f) IoError("Cannot open file", name);
  return f;
}

// The handle is released before fclose, so the deleter cannot close it a second time; a failed
// close raises.
void Close(FilePtr f, const AnsiString& name) {
  if (std::fclose(f.release()) != 0) IoError("Cannot close file", name);
}

}  // namespace

TfileClass::TfileClass() { Start(); }

namespace {

// The account file is the member's alone; it is replaced whole, never cut
// short (see rtl::WriteFileBytes).
constexpr int kAccountFileMode = 0600;

void WriteWhole(const AnsiString& name, const std::string& bytes) {
  try {
    rtl::WriteFileBytes(rtl::AnsiToWide(name), bytes, kAccountFileMode);
  } catch (const Exception&) {
    IoError("Cannot write file", name);
  }
}

}  // namespace

void TfileClass::ClearFile() { WriteWhole(FileName, std::string()); }

AnsiString TfileClass::ReadFirstLine() {
  FilePtr f = Open(FileName, "rb");
  AnsiString line;
  for (int c; (c = std::fgetc(f.get())) != EOF;) {
    if (c == '\n') break;
    if (c == '\r') {
      // CR LF, or a lone CR, ends the line.
      int next = std::fgetc(f.get());
      if (next != '\n' && next != EOF) std::ungetc(next, f.get());
      break;
    }
    line.push_back(char(c));
  }
  // A read error, unlike plain end of file, raises instead of returning a short line.
  if (std::ferror(f.get())) IoError("Cannot read file", FileName);
  Close(std::move(f), FileName);
  return line;
}

void TfileClass::WriteLine(const AnsiString& line) { WriteWhole(FileName, line + "\r\n"); }
