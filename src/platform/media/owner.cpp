// How the graph's worker threads reach the thread that owns the graph.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "platform/media/dshow.h"
#include "platform/media/filters.h"

namespace media {
namespace {

// Routes messages from the graph's worker threads to the thread that owns the graph, and keeps the
// hooks that a window-system layer can install. PostToOwner sends through the installed
// OwnerChannel, or through BuiltInQueue when none is installed or the target belongs to that
// queue. RegisterMessageTarget makes a target through the installed window creator when there is
// one and otherwise registers a callable with BuiltInQueue under a made-up handle. Messages for
// such targets wait until the owning thread calls PumpOwnerMessages, which runs their callables on
// that thread. The factory, painter and target hooks sit behind one mutex and are handed out as
// copies.
struct Posted {
  HWND target;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// The fallback channel: callables live in a map under made-up handles, and posted messages wait in
// one queue shared by all targets.
class BuiltInQueue final : public OwnerChannel {
 public:
  bool Has(HWND target) {
    std::lock_guard<std::mutex> lock(m_);
    return targets_.count(target) != 0;
  }
  bool Post(HWND target, UINT msg, WPARAM wParam, LPARAM lParam) override {
    std::lock_guard<std::mutex> lock(m_);
    // An unknown or unregistered target makes the post fail without queueing anything.
    if (!targets_.count(target)) return false;
    queue_.push_back({target, msg, wParam, lParam});
    cv_.notify_all();
    return true;
  }
  HWND Register(MessageTargetProc proc) {
    std::lock_guard<std::mutex> lock(m_);
    uintptr_t id = next_++;
    // Never a multiple of four, so never the handle of a real window.
    HWND h = reinterpret_cast<HWND>((id << 4) | 2);
    targets_[h] = std::move(proc);
    return h;
  }
  void Unregister(HWND h) {
    std::lock_guard<std::mutex> lock(m_);
    targets_.erase(h);
    // Queued messages for the target are dropped too, so none reaches it after unregistering.
    for (auto it = queue_.begin(); it != queue_.end();)
      it = it->target == h ? queue_.erase(it) : it + 1;
  }
  int Pump(DWORD msTimeout) {
    std::unique_lock<std::mutex> lock(m_);
    // A zero timeout never waits; INFINITE waits until something is queued; any other value waits
    // at most that many milliseconds, then delivers what is there.
    if (queue_.empty() && msTimeout != 0) {
      auto ready = [&] { return !queue_.empty(); };
      if (msTimeout == INFINITE)
        cv_.wait(lock, ready);
      else
        cv_.wait_for(lock, std::chrono::milliseconds(msTimeout), ready);
    }
    int n = 0;
    while (!queue_.empty()) {
      Posted p = queue_.front();
      queue_.pop_front();
      auto it = targets_.find(p.target);
      // Messages whose target was unregistered after they were posted are dropped and not counted.
      if (it == targets_.end()) continue;
      MessageTargetProc proc = it->second;
      // The lock is released while the callable runs, so it may post or unregister; what it posts
      // is delivered in this same call, as the loop checks the queue again.
      lock.unlock();
      proc(p.msg, p.wParam, p.lParam);
      ++n;
      lock.lock();
    }
    return n;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<Posted> queue_;
  std::map<HWND, MessageTargetProc> targets_;
  uintptr_t next_ = 0x1001;
};

BuiltInQueue& Queue() {
  // Never deleted, so it stays usable from other objects' destructors at exit.
  static BuiltInQueue* q = new BuiltInQueue();
  return *q;
}

std::mutex g_channelMutex;
OwnerChannel* g_channel = nullptr;

}  // namespace

OwnerChannel* SetOwnerChannel(OwnerChannel* channel) {
  std::lock_guard<std::mutex> lock(g_channelMutex);
  OwnerChannel* old = g_channel;
  g_channel = channel;
  return old;
}

bool PostToOwner(HWND target, UINT msg, WPARAM wParam, LPARAM lParam) {
  OwnerChannel* c;
  {
    std::lock_guard<std::mutex> lock(g_channelMutex);
    c = g_channel;
  }
  // Targets of the built-in queue keep receiving through it.
  if (!c || Queue().Has(target)) c = &Queue();
  return c->Post(target, msg, wParam, lParam);
}

namespace {
std::mutex g_windowMutex;
VideoWindowFactory g_windowFactory;
VideoDcPainter g_dcPainter;
}  // namespace

void SetVideoWindowFactory(VideoWindowFactory factory) {
  std::lock_guard<std::mutex> lock(g_windowMutex);
  g_windowFactory = std::move(factory);
}
VideoWindowFactory CurrentVideoWindowFactory() {
  std::lock_guard<std::mutex> lock(g_windowMutex);
  return g_windowFactory;
}
void SetVideoDcPainter(VideoDcPainter painter) {
  std::lock_guard<std::mutex> lock(g_windowMutex);
  g_dcPainter = std::move(painter);
}
VideoDcPainter CurrentVideoDcPainter() {
  std::lock_guard<std::mutex> lock(g_windowMutex);
  return g_dcPainter;
}

namespace {
MessageTargetWindows g_targetWindows;
}  // namespace

void SetMessageTargetWindows(MessageTargetWindows windows) {
  std::lock_guard<std::mutex> lock(g_windowMutex);
  g_targetWindows = std::move(windows);
}

HWND RegisterMessageTarget(MessageTargetProc proc) {
  std::function<HWND(MessageTargetProc)> create;
  {
    std::lock_guard<std::mutex> lock(g_windowMutex);
    create = g_targetWindows.create;
  }
  if (create) {
    // A window-system target is preferred; when no creator is installed or it returns null, the
    // built-in queue takes the callable.
    if (HWND h = create(proc)) return h;
  }
  return Queue().Register(std::move(proc));
}

void UnregisterMessageTarget(HWND target) {
  if (!target) return;
  // Built-in targets are checked first, since the destroy hook only knows windows; a null handle
  // was already ignored above.
  if (Queue().Has(target)) {
    Queue().Unregister(target);
    return;
  }
  std::function<void(HWND)> destroy;
  {
    std::lock_guard<std::mutex> lock(g_windowMutex);
    destroy = g_targetWindows.destroy;
  }
  if (destroy) destroy(target);
}
// Returns how many messages reached a callable.
int PumpOwnerMessages(DWORD msTimeout) { return Queue().Pump(msTimeout); }

}  // namespace media
