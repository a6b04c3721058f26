// Adds glossary terms the way the glossary editor does, from a process of its
// own: glossary_add_worker <database file> <category id> <count> <prefix>.
// Exits 0 when every term was added, 1 otherwise (the error on stderr).
#include <cstdlib>
#include <exception>
#include <iostream>

#include "app/tablerows.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/sysutils.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  try {
    TSqlCommandClass sql;
    sql.databasePath = Utf8ToWide(argv[1]);
    sql.Connect(u"");
    const int category = std::atoi(argv[2]);
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i)
      if (app::AddLinkedTerm(sql, category, Utf8ToWide(argv[4]) + rtl::IntToStrW(i), u"c").empty()) return 1;
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
