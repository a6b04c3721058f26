// The packed skin's ini text.
#include "fuzz_common.h"
#include "skin/VeneerIni.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TQuickIni ini;
  // Loads the fuzz bytes as ini text, then reads one string key and one integer key from it.
  FUZZ_READER({
    ini.LoadFromText(AnsiString(fuzz::Bytes(data, size)));
    ini.ReadString("Personality", "Left", "");
    ini.ReadInteger("Buttons", "count", 0);
  })
  return 0;
}
