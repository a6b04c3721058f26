// The process code page set for the length of a scope, put back after.
#pragma once

#include "platform/rtl/codepage.h"

namespace support {

class AcpGuard {
 public:
  explicit AcpGuard(UINT cp) : old_(rtl::SetACP(cp)) {}
  ~AcpGuard() { rtl::SetACP(old_); }
  AcpGuard(const AcpGuard&) = delete;
  AcpGuard& operator=(const AcpGuard&) = delete;

 private:
  UINT old_;
};

}  // namespace support
