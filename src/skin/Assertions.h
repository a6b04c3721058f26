// The failure of a call that breaks a routine's stated precondition.
#pragma once

#include "platform/rtl/sysutils.h"

class EAssertionFailed : public Exception {
 public:
  using Exception::Exception;
};
