// A course's subtitle list: its three-field records and their order by sort
// number.
#include "app/subtitles/records.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const app::WideTable rows = app::ReadSubtitleEntries(fuzz::Wide(data, size));
  int last = -2147483647 - 1;
  for (const auto& row : rows) {
    if (row.size() != 6) __builtin_trap();
    const int n = rtl::StrToIntDef(rtl::Trim(row[5]), -1);
    if (n < last) __builtin_trap();
    last = n;
  }
  return 0;
}
