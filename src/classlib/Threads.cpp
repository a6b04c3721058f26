#include "classlib/Threads.h"

TThread::TThread() = default;

TThread::~TThread() {
  Terminate();
  if (thread_.joinable()) {
    // A thread object freed from its own thread cannot wait for itself.
    if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();
    else thread_.join();
  }
}

void TThread::Start() {
  if (thread_.joinable() || finished_) return;
  thread_ = std::thread([this] { Run(); });
  id_ = thread_.get_id();
}

void TThread::Run() {
  try {
    Execute();
  } catch (...) {
    // An exception ends the thread; it is not carried to another thread.
  }
  finished_ = true;
}

int TThread::WaitFor() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  return ReturnValue;
}
