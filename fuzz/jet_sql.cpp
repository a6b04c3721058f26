// Jet SQL texts translated for the database engine.
#include "fuzz_common.h"
#include "platform/ado/jetsql.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string sql = fuzz::Wide(data, size);
  FUZZ_READER(ado::TranslateJetSql(sql));
  FUZZ_READER(ado::AnalyseStatement(sql));
  return 0;
}
