// SRT subtitle text read into cue markup and the cue table.
#include "app/subtitles/subtitles.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WideString srt = fuzz::Wide(data, size);
  FUZZ_READER({
    app::WideTable table;
    app::formatQuel_fromsrttext(srt, table);
  })
  return 0;
}
