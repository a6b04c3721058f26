// Thread objects: a class whose Execute runs on a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "classlib/System.h"

class TThread : public TObject {
  TESS_CLASS(TThread, TObject)
 public:
  // A thread is made suspended; a class that wants its thread running at
  // once calls Start at the end of its own constructor (Execute is virtual
  // and must not run before the object is whole).
  TThread();
  // Asks the thread to end and waits for it. A class whose thread may still
  // be running when it is freed waits for it in its own destructor (WaitFor),
  // so that Execute never outlives the object's own part.
  ~TThread() override;

  void Start();
  void Terminate() { terminated_ = true; }
  // Waits until Execute has returned; gives ReturnValue.
  int WaitFor();
  bool Started() const { return thread_.joinable() || finished_; }
  bool Finished() const { return finished_; }
  bool Terminated() const { return terminated_; }

 protected:
  virtual void Execute() = 0;
  int ReturnValue = 0;

 private:
  void Run();
  std::thread thread_;
  std::thread::id id_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
};
