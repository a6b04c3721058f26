/*
 * Counts, per thread, the bytes the global operator new is asked for while at least one Meter on
 * that thread is alive; Bytes gives the growth since construction.
 */
#include "alloc_meter.h"

#include <cstdlib>
#include <new>

namespace allocmeter {
namespace {
thread_local size_t g_bytes = 0;
thread_local int g_running = 0;
}  // namespace

Meter::Meter() : start_(g_bytes) { ++g_running; }
Meter::~Meter() { --g_running; }
size_t Meter::Bytes() const { return g_bytes - start_; }

}  // namespace allocmeter

void* operator new(size_t n) {
  if (allocmeter::g_running) allocmeter::g_bytes += n;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
