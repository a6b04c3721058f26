// Bytes the current thread asks the heap for while a meter is running: the
// copies a reader makes, counted the same on every run.
#pragma once

#include <cstddef>

namespace allocmeter {

class Meter {
 public:
  Meter();
  ~Meter();
  size_t Bytes() const;

 private:
  size_t start_;
};

}  // namespace allocmeter
