// BMP files through the picture class the program loads them with
// (TBitmap), every header size, bit count and compression; the decoder's own
// bounds are checked as well.
#include "classlib/Graphics.h"
#include "fuzz_common.h"
#include "platform/gdi/imagefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gdi::Image img;
  size_t used = 0;
  if (gdi::ReadBmp(data, size, &img, &used) && used > size) __builtin_trap();
  TStringStream s{std::string(fuzz::Bytes(data, size))};
  TBitmap bitmap;
  FUZZ_READER({
    bitmap.LoadFromStream(&s);
    bitmap.Width();
    bitmap.Height();
  })
  return 0;
}
