// Number conversion: decimal, "$" and "0x" hexadecimal, signs, floats.
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = fuzz::Bytes(data, size);
  int i = 0;
  int64_t l = 0;
  double d = 0;
  rtl::TryStrToInt(text, i);
  rtl::TryStrToInt64(text, l);
  rtl::TryStrToFloat(text, d);
  // The same bytes again as UTF-16, so the wide 64-bit reader also sees what the converter makes
  // of malformed UTF-8.
  std::u16string wide = fuzz::Wide(data, size);
  rtl::TryStrToInt64(std::u16string_view(wide), l);
  return 0;
}
