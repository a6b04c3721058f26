// Ini files in memory: sections, keys and values of any text.
#include "classlib/IniFiles.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStringList lines;
  FUZZ_READER({
    lines.SetText(AnsiString(fuzz::Bytes(data, size)));
    TMemIniFile ini(u"");
    ini.SetStrings(&lines);
    TStringList sections;
    ini.ReadSections(&sections);
    for (int i = 0; i < sections.Count() && i < 64; ++i) {
      TStringList values;
      ini.ReadSectionValues(sections.Get(i), &values);
      ini.ReadInteger(sections.Get(i), "count", 0);
    }
  })
  return 0;
}
