// Cue markup ("[quel1]" records) read into the cue table.
#include "app/subtitles/subtitles.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WideString markup = fuzz::Wide(data, size);
  FUZZ_READER({
    app::WideTable table;
    app::filtersubtitle_translateit(markup, table);
  })
  return 0;
}
