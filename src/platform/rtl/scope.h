// Clean-up that runs when a scope ends, however it ends (the end of the
// block, a return or an exception): state changed for the length of a call
// is put back in one place instead of once for each way out.
#pragma once

#include <utility>

namespace rtl {

template <class F>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ~ScopeExit() { f_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F f_;
};

}  // namespace rtl
