// BMP files (every header size, bit count and compression).
#include "fuzz_common.h"
#include "platform/gdi/imagefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gdi::Image img;
  size_t used = 0;
  if (gdi::ReadBmp(data, size, &img, &used) && used > size) __builtin_trap();
  return 0;
}
