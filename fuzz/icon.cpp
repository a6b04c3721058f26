// Icon files read by the class library's icon graphic.
#include "classlib/Graphics.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStringStream s{std::string(fuzz::Bytes(data, size))};
  TIcon icon;
  FUZZ_READER(icon.LoadFromStream(&s));
  return 0;
}
