// The zlib streams of stored skins.
#include "classlib/Classes.h"
#include "fuzz_common.h"
#include "skin2/skzlibcompress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStringStream in{std::string(fuzz::Bytes(data, size))};
  TMemoryStream out;
  FUZZ_READER(DecompressStream(&out, &in));
  return 0;
}
