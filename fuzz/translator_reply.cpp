// The web translator's answer text, cut into the lines that go back to the
// subtitle rows.
#include "app/subtitles/pagereaders.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const WideString text = fuzz::Wide(data, size);
  size_t chars = 0;
  for (const WideString& line : app::ReplyLines(text)) chars += line.size();
  if (chars > text.size()) __builtin_trap();
  return 0;
}
