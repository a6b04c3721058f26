// The course site's video page: the transcript's cues (start times read as
// seconds) and the video's address.
#include "app/subtitles/pagereaders.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const WideString page = fuzz::Wide(data, size);
  FUZZ_READER(app::ReadTranscriptCues(app::TranscriptArea(page)));
  FUZZ_READER(app::CueTimeText(page));
  if (app::ReadVideoAddress(page).size() > page.size()) __builtin_trap();
  return 0;
}
