// The LZH decoder of packed skins: the first two bytes give the unpacked
// size (up to 64 KiB), the rest is the packed stream.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz_common.h"
#include "skin/LZH.h"

namespace {
struct Input {
  const uint8_t* data;
  size_t size, at;
};
void Read(void* context, void* buffer, uint32_t count, uint32_t& actual) {
  auto* in = static_cast<Input*>(context);
  size_t n = std::min<size_t>(count, in->size - in->at);
  std::memcpy(buffer, in->data + in->at, n);
  in->at += n;
  actual = uint32_t(n);
}
void Write(void* context, const void* buffer, uint32_t count, uint32_t& actual) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + count);
  actual = count;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint32_t unpacked = uint32_t(data[0]) | uint32_t(data[1]) << 8;
  Input in{data + 2, size - 2, 0};
  std::vector<uint8_t> out;
  LZHUnpack(unpacked, Write, &out, Read, &in);
  if (out.size() > unpacked) __builtin_trap();
  return 0;
}
