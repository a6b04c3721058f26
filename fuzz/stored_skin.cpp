// Stored skin data: the pictures, the numbered pictures and the skin ini of
// a stored skin, given unpacked (the target packs it as the store does).
#include "classlib/Classes.h"
#include "fuzz_common.h"
#include "skin2/SkinData.h"
#include "skin2/skzlibcompress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TComponent owner(nullptr);
  auto* skin = new TskSkinData(&owner);
  auto* stored = new TskCompressedStoredSkin(&owner);
  TStringStream raw{std::string(fuzz::Bytes(data, size))};
  CompressStream(&raw, stored->CompressedData());
  stored->CompressedData()->SetPosition(0);
  FUZZ_READER(skin->LoadFromCompressedStoredSkin(stored));
  return 0;
}
