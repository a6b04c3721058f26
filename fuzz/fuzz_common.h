// Shared by the fuzz targets: the input as the texts and streams the readers
// take. A reader may refuse its input with the project's own exceptions; any
// other exception, a crash or a sanitizer report is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/codepage.h"
#include "platform/rtl/sysutils.h"

namespace fuzz {

inline std::string_view Bytes(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// The bytes as UTF-8 text (malformed sequences become what the converter makes of them).
inline std::u16string Wide(const uint8_t* data, size_t size) { return rtl::Utf8ToWide(Bytes(data, size)); }

}  // namespace fuzz

// Runs a reader; its own refusals are expected.
#define FUZZ_READER(statement) \
  try {                        \
    statement;                 \
  } catch (const rtl::Exception&) { \
  }
