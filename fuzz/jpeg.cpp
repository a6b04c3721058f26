// JPEG files through the picture class the program loads them with
// (TJPEGImage), and the decoder under it.
#include "classlib/Graphics.h"
#include "fuzz_common.h"
#include "platform/gdi/imagefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStringStream s{std::string(fuzz::Bytes(data, size))};
  TJPEGImage jpeg;
  FUZZ_READER({
    jpeg.LoadFromStream(&s);
    jpeg.Width();
    jpeg.Height();
  })
  return 0;
}
