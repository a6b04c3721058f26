// A subtitle file's bytes read as the program reads a user's file (byte-order
// mark, UTF-8, UTF-16/32 without a mark, the ANSI code page), then as SRT into
// cue markup and the cue table. The streaming reader and the one that keeps
// its working rows must write the same markup.
#include <cstdlib>

#include "app/subtitles/subtitles.h"
#include "fuzz_common.h"
#include "platform/rtl/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WideString srt;
  if (!rtl::TryDecodeUserText(fuzz::Bytes(data, size), srt)) return 0;
  FUZZ_READER({
    app::WideTable table;
    if (app::formatQuel_fromsrttext(srt, table) != app::formatQuel_fromsrttext(srt)) std::abort();
  })
  return 0;
}
