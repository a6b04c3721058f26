// Form streams: components, properties, lists and collections.
#include "classlib/Classes.h"
#include "fuzz_common.h"

namespace {
struct Registered {
  Registered() { RegisterClasses({TComponent::StaticClass(), TDataModule::StaticClass()}); }
} registered;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStringStream s{std::string(fuzz::Bytes(data, size))};
  TReader reader(&s);
  // Half the inputs read with an error handler that skips what it can.
  if (size && (data[size - 1] & 1))
    reader.OnError = decltype(reader.OnError)::Func([](TReader*, const AnsiString&, bool& handled) { handled = true; });
  TComponent* root = nullptr;
  FUZZ_READER(root = reader.ReadRootComponent(nullptr));
  if (root) root->Free();
  return 0;
}
