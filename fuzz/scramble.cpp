// Scrambled text: unscrambling whatever arrives.
#include "scramble/scramble.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AnsiString plain;
  if (scramble::TryDec(fuzz::Bytes(data, size), plain)) {
    // Text that unscrambles must scramble back to something, and empty to empty; the bytes
    // themselves are not compared.
    if (scramble::Enc(plain).empty() != plain.empty()) __builtin_trap();
  }
  return 0;
}
