// Creates the program's database file with its password and tables when the
// file is missing. An existing file is never touched.
//
//   tess_makedb <schema.sql> <Doc.dll>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "database/sqlUnit.h"
#include "platform/rtl/files.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <schema.sql> <database file>\n", argv[0]);
    return 2;
  }
  const WideString target = Utf8ToWide(argv[2]);
  if (rtl::FileExists(target)) {
    std::printf("%s: kept as it is\n", argv[2]);
    return 0;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read the table script\n", argv[1]);
    return 1;
  }
  std::stringstream script;
  script << in.rdbuf();
  try {
    ado::CreateDatabaseFile(target, TSqlCommandClass::DatabasePassword, script.str());
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[2], e.what());
    return 1;
  }
  std::printf("%s: created\n", argv[2]);
  return 0;
}
