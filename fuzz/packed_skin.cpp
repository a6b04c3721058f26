// Packed skin files: the archive reader and the skin component reading
// every section, image and colour of it.
#include "fuzz_common.h"
#include "platform/controls/dialogs.h"
#include "skin/SkinReader.h"
#include "skin/VeneerData.h"

namespace {
// An unknown version shows a message box: it is answered at once.
struct Quiet {
  Quiet() {
    ctl::SetDialogAnswerHook([](const ctl::ModalDialog&) { return std::optional<INT_PTR>(IDOK); });
  }
} quiet;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One skin component for every input, as the program keeps one and loads
  // skin after skin into it: what it sets up once is not the input's work.
  static TSkinData* skin = new TSkinData(nullptr);
  FUZZ_READER({
    skin->SkinStream()->Clear();
    skin->SkinStream()->WriteBuffer(data, int64_t(size));
    skin->LoadSkinFromStream();
  })
  return 0;
}
