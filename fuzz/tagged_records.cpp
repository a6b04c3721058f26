// Catalogue and search replies: records of numbered bracket tags read as the
// course table (8 fields) and the sub-course table (3 fields). What comes out
// is at most `fields` times what went in.
#include "app/subtitles/records.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const WideString page = fuzz::Wide(data, size);
  for (int fields : {8, 3}) {
    size_t chars = 0;
    for (const auto& row : app::ReadTaggedRecords(page, fields, app::QuelOpenTag(1))) {
      if (row.size() != size_t(fields)) __builtin_trap();
      for (const auto& cell : row) chars += cell.size();
    }
    if (chars > size_t(fields) * page.size()) __builtin_trap();
  }
  return 0;
}
