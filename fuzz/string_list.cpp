// String lists read from streams (byte-order marks, ANSI and wide text).
#include "classlib/Classes.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStringStream s{std::string(fuzz::Bytes(data, size))};
  TStringList list;
  FUZZ_READER(list.LoadFromStream(&s));
  FUZZ_READER(list.SetCommaText(list.Text()));
  return 0;
}
