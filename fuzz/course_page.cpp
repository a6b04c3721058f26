// The course site's course page: the items of its table of contents, all of
// them and the one of a preview.
#include "app/subtitles/pagereaders.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const WideString page = fuzz::Wide(data, size);
  for (size_t limit : {size_t(0), size_t(1)}) {
    size_t rest = 0;
    const app::WideTable rows = app::ReadCourseItems(page, limit, &rest);
    if (rest > page.size() || (limit && rows.size() > limit)) __builtin_trap();
    size_t chars = 0;
    for (const auto& row : rows) chars += row[0].size() + row[1].size();
    // A title and an address may share the text of their item.
    if (chars > 2 * page.size()) __builtin_trap();
  }
  return 0;
}
