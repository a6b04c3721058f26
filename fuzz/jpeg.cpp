// JPEG files.
#include "fuzz_common.h"
#include "platform/gdi/imagefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gdi::Surface s;
  gdi::ReadJpeg(data, size, &s);
  return 0;
}
