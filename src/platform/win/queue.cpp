// The message queue of each thread: posted messages, input, paint and timer
// messages in priority order, waiting without spinning, hooks and timers.
#include <algorithm>
#include <chrono>
#include <map>

#include "platform/rtl/codepage.h"
#include "platform/rtl/datetime.h"
#include "platform/win/internal.h"

namespace win::detail {

namespace {
// Guards only the map of queues, not the contents of each queue.
std::mutex gQueuesMutex;
// Queues are created on demand, shared by pointer and never destroyed.
std::map<DWORD, std::shared_ptr<Queue>>& Queues() {
  static auto* m = new std::map<DWORD, std::shared_ptr<Queue>>();
  return *m;
}
// Cached after the first lookup, so later calls on the thread skip the lock. The map keeps the
// queue alive.
thread_local Queue* tQueue = nullptr;
}  // namespace

Queue& CurrentQueue() {
  if (tQueue) return *tQueue;
  DWORD id = GetCurrentThreadId();
  std::lock_guard<std::mutex> lock(gQueuesMutex);
  // operator[] makes the entry, and the queue is created on the thread's first call.
  auto& q = Queues()[id];
  if (!q) {
    q = std::make_shared<Queue>();
    q->threadId = id;
  }
  tQueue = q.get();
  return *tQueue;
}

// Gives nullptr for a thread that never called CurrentQueue. PostThreadMessage therefore calls it
// first when posting to its own thread.
Queue* QueueOf(DWORD threadId) {
  std::lock_guard<std::mutex> lock(gQueuesMutex);
  auto it = Queues().find(threadId);
  return it == Queues().end() ? nullptr : it->second.get();
}

// Monotonic milliseconds from the rtl clock. That clock may be a ManualClock, which WaitForInput
// moves forward itself.
uint64_t NowMs() { return rtl::CurrentClock().MonotonicMs(); }

// ---------------------------------------------------------------------------
// Hooks
// ---------------------------------------------------------------------------
bool HasHooks(int type) {
  Queue& q = CurrentQueue();
  for (auto& h : q.hooks)
    if (h->alive && h->type == type) return true;
  return false;
}

namespace {
// Per-thread state of the hook chain being run, so CallNextHookEx can continue it. CallHooks saves
// and restores it, so nested chains do not disturb each other.
thread_local std::vector<std::shared_ptr<Hook>>* tChain = nullptr;  // chain being called
// The two forms of lParam for the message being hooked: tMainParam for hooks set with the W call,
// tAltParam for the others.
thread_local LPARAM tAltParam = 0;
thread_local LPARAM tMainParam = 0;
thread_local size_t tPos = 0;  // index of the hook being called in *tChain
thread_local bool tHasAlt = false;

// Calls the first live hook at or after from and returns its result. Later hooks run only through
// CallNextHookEx. When two forms exist and lParam is either of them, each hook gets its own side's
// form. Back restores tPos even if the hook throws.
LRESULT CallFrom(const std::vector<std::shared_ptr<Hook>>& chain, size_t from, int code, WPARAM wParam, LPARAM lParam) {
  for (size_t i = from; i < chain.size(); ++i) {
    auto h = chain[i];
    if (!h->alive) continue;
    LPARAM lp = lParam;
    if (tHasAlt && (lParam == tAltParam || lParam == tMainParam)) lp = h->unicode ? tMainParam : tAltParam;
    size_t saved = tPos;
    tPos = i;
    struct Back {
      size_t s;
      ~Back() { tPos = s; }
    } back{saved};
    return h->fn(code, wParam, lp);
  }
  return 0;
}
}  // namespace

// Runs on a copy of the live hooks of the type, so hooks added during the call do not join it. A
// removed hook stays allocated but is skipped through its alive flag. With no hooks the result is
// 0.
LRESULT CallHooks(int type, int code, WPARAM wParam, LPARAM lParam, LPARAM lParamA, bool hasA) {
  Queue& q = CurrentQueue();
  std::vector<std::shared_ptr<Hook>> chain;
  for (auto& h : q.hooks)
    if (h->alive && h->type == type) chain.push_back(h);
  if (chain.empty()) return 0;
  auto* savedChain = tChain;
  LPARAM savedAlt = tAltParam;
  LPARAM savedMain = tMainParam;
  bool savedHas = tHasAlt;
  tChain = &chain;
  tMainParam = lParam;
  tAltParam = lParamA;
  tHasAlt = hasA;
  struct Restore {
    std::vector<std::shared_ptr<Hook>>* c;
    LPARAM a;
    LPARAM mp;
    bool h;
    ~Restore() {
      tChain = c;
      tAltParam = a;
      tMainParam = mp;
      tHasAlt = h;
    }
  } restore{savedChain, savedAlt, savedMain, savedHas};
  return CallFrom(chain, 0, code, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Timers
// ---------------------------------------------------------------------------
void KillWindowTimers(HWND hwnd) {
  // Removes every timer of hwnd, but only from the calling thread's queue.
  Queue& q = CurrentQueue();
  q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(), [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
                 q.timers.end());
}

}  // namespace win::detail

using namespace win::detail;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (hwnd && !WErr(hwnd)) return 0;
  Queue& q = CurrentQueue();
  // The interval is clamped to 10..0x7FFFFFFF milliseconds.
  if (elapse < 10) elapse = 10;
  if (elapse > 0x7FFFFFFF) elapse = 0x7FFFFFFF;
  if (!hwnd) {
    // Thread timers get an identifier of their own unless they replace one.
    bool replace = false;
    // A thread timer keeps its identifier only when a thread timer with that identifier already
    // exists. Otherwise it gets a new one.
    if (id) {
      for (auto& t : q.timers)
        if (!t.hwnd && t.id == id) replace = true;
    }
    if (!replace) {
      // The counter is shared by all threads and cycles through 0x8000..0xFFFF, skipping
      // identifiers in use on this queue. The first call gives 0x8000, and the one after 0xFFFF
      // gives 0x8000 again.
      static UINT_PTR next = 0x7FFF;
      do {
        ++next;
        if (next > 0xFFFF) next = 0x8000;
      } while (std::any_of(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == next; }));
      id = next;
    }
  }
  // A timer with the same window and identifier is updated and restarted from now instead of being
  // added twice.
  for (auto& t : q.timers)
    if (t.hwnd == hwnd && t.id == id) {
      t.interval = elapse;
      t.due = NowMs() + elapse;
      t.proc = proc;
      // A window timer with identifier 0 is reported as 1.
      return hwnd ? (id ? id : 1) : id;
    }
  q.timers.push_back(Timer{hwnd, id, elapse, NowMs() + elapse, proc});
  // Wakes threads waiting on the queue's condition variable.
  q.cv.notify_all();
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  Queue& q = CurrentQueue();
  // Only the calling thread's timers are searched.
  auto it = std::find_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == q.timers.end()) {
    SetLastError(1402);  // no such timer
    return FALSE;
  }
  q.timers.erase(it);
  // A WM_TIMER already taken by PeekMessage(PM_NOREMOVE) is not in the queue:
  // nothing else to remove.
  return TRUE;
}

// ---------------------------------------------------------------------------
// Hooks
// ---------------------------------------------------------------------------
namespace {
// Hook handles start at 0x20000, step by 4 and are never reused.
uintptr_t gNextHook = 0x20000;

HHOOK AddHook(int idHook, std::function<LRESULT(int, WPARAM, LPARAM)> fn, bool unicode, DWORD threadId) {
  // Only these hook types are accepted.
  switch (idHook) {
    case WH_MSGFILTER: case WH_GETMESSAGE: case WH_CALLWNDPROC: case WH_CBT: case WH_CALLWNDPROCRET:
      break;
    default:
      SetLastError(1426);  // invalid hook type
      return nullptr;
  }
  if (!fn) {
    SetLastError(ERROR_INVALID_FILTER_PROC);
    return nullptr;
  }
  // Hooks can be set only for the calling thread, given as 0 or its own identifier.
  if (threadId && threadId != GetCurrentThreadId()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Queue& q = CurrentQueue();
  auto h = std::make_shared<Hook>();
  h->type = idHook;
  h->fn = std::move(fn);
  h->unicode = unicode;
  h->threadId = GetCurrentThreadId();
  h->handle = reinterpret_cast<HHOOK>(gNextHook);
  gNextHook += 4;
  // Inserted at the front, so the newest hook is called first.
  q.hooks.insert(q.hooks.begin(), h);
  return h->handle;
}
}  // namespace

HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  if (!proc) {
    SetLastError(ERROR_INVALID_FILTER_PROC);
    return nullptr;
  }
  // The unicode flag decides which lParam form the hook receives when a message has two.
  return AddHook(idHook, proc, true, threadId);
}
HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  if (!proc) {
    SetLastError(ERROR_INVALID_FILTER_PROC);
    return nullptr;
  }
  return AddHook(idHook, proc, false, threadId);
}
namespace win {
HHOOK SetHook(int idHook, std::function<LRESULT(int, WPARAM, LPARAM)> proc, bool unicode) {
  // Always sets the hook for the calling thread.
  return AddHook(idHook, std::move(proc), unicode, 0);
}
}  // namespace win

BOOL UnhookWindowsHookEx(HHOOK hook) {
  Queue& q = CurrentQueue();
  for (size_t i = 0; i < q.hooks.size(); ++i)
    if (q.hooks[i]->handle == hook) {
      // Only the calling thread's hooks are searched.
      q.hooks[i]->alive = false;  // a chain being called skips it from now on
      q.hooks.erase(q.hooks.begin() + long(i));
      return TRUE;
    }
  SetLastError(ERROR_INVALID_HOOK_HANDLE);
  return FALSE;
}

// The next hook after the one being called gets the message (the handle
// passed in does not matter, as on the platform).
LRESULT CallNextHookEx(HHOOK, int code, WPARAM wParam, LPARAM lParam) {
  // Outside a hook call there is no chain, and 0 is returned.
  if (!tChain) return 0;
  return CallFrom(*tChain, tPos + 1, code, wParam, lParam);
}

namespace {
BOOL MsgFilter(MSG* msg, int code) {
  if (!msg) return FALSE;
  // TRUE when the first hook called (or the chain it continues) returns nonzero.
  if (HasHooks(WH_MSGFILTER) && CallHooks(WH_MSGFILTER, code, 0, LPARAM(msg))) return TRUE;
  return FALSE;
}
}  // namespace
BOOL CallMsgFilterW(MSG* msg, int code) { return MsgFilter(msg, code); }
BOOL CallMsgFilterA(MSG* msg, int code) { return MsgFilter(msg, code); }

// ---------------------------------------------------------------------------
// Posting
// ---------------------------------------------------------------------------
namespace {

// Fetched messages carry the cursor position at fetch time, not at post time.
POINT CursorNow() { return S().cursor; }

BOOL PostTo(Queue* q, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool ansiChar) {
  if (!q) {
    SetLastError(1444);  // invalid thread identifier
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(q->m);
    // Appended under the queue's lock. wakeCount changes with each post, so a waiter's predicate
    // sees the event.
    QueuedMsg m;
    m.msg.hwnd = hwnd;
    m.msg.message = msg;
    m.msg.wParam = wParam;
    m.msg.lParam = lParam;
    m.msg.time = rtl::GetTickCount();
    m.ansiChar = ansiChar;
    q->posted.push_back(m);
    ++q->wakeCount;
  }
  q->cv.notify_all();
  return TRUE;
}

BOOL Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool ansi) {
  // A null window posts a thread message to the calling thread.
  if (!hwnd) return PostThreadMessageW(GetCurrentThreadId(), msg, wParam, lParam);
  if (hwnd == HWND_BROADCAST) {
    // A broadcast goes to each top-level window separately, and always reports success.
    for (HWND h : Snapshot(S().desktop->children)) Post(h, msg, wParam, lParam, ansi);
    return TRUE;
  }
  DWORD tid = ThreadOfWindow(hwnd);
  if (!tid) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Only character messages from an ANSI poster are marked as ANSI bytes.
  bool isChar = msg == WM_CHAR || msg == WM_SYSCHAR || msg == WM_DEADCHAR || msg == WM_SYSDEADCHAR;
  return PostTo(QueueOf(tid), hwnd, msg, wParam, lParam, ansi && isChar);
}

}  // namespace

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return Post(hwnd, msg, wParam, lParam, false); }
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return Post(hwnd, msg, wParam, lParam, true); }
BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (threadId == GetCurrentThreadId()) CurrentQueue();
  return PostTo(QueueOf(threadId), nullptr, msg, wParam, lParam, false);
}
BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (threadId == GetCurrentThreadId()) CurrentQueue();
  // Like the W variant, the message is not marked as ANSI.
  return PostTo(QueueOf(threadId), nullptr, msg, wParam, lParam, false);
}

void PostQuitMessage(int exitCode) {
  // Quit is a flag, not a queued message. Fetch reports it only once no matching posted message
  // remains, and a later call overwrites the exit code.
  Queue& q = CurrentQueue();
  {
    std::lock_guard<std::mutex> lock(q.m);
    q.quit = true;
    q.quitCode = exitCode;
    ++q.wakeCount;
  }
  q.cv.notify_all();
}

// ---------------------------------------------------------------------------
// Retrieval
// ---------------------------------------------------------------------------
namespace {

bool InRange(UINT msg, UINT lo, UINT hi) {
  // 0 and 0 match every message. With lo above hi the range wraps: for lo 0x200 and hi 0x100,
  // 0x300 matches but 0x150 does not.
  if (lo == 0 && hi == 0) return true;
  if (lo <= hi) return msg >= lo && msg <= hi;
  return msg >= lo || msg <= hi;  // wrapped range
}

bool WindowMatches(HWND msgWnd, HWND filter) {
  if (!filter) return true;
  // A filter of -1 matches only thread messages, those with no window.
  if (filter == HWND(intptr_t(-1))) return msgWnd == nullptr;
  if (msgWnd == filter) return true;
  // Messages for descendants of the filter window also match.
  return IsChild(filter, msgWnd) != FALSE;
}

bool IsKeyboardMessage(UINT msg) {
  return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP ||
         msg == WM_SYSCHAR || msg == WM_DEADCHAR || msg == WM_SYSDEADCHAR;
}

// The next message by priority, or false. Timers and paint messages are made
// when nothing else is there.
bool Fetch(Queue& q, MSG* out, HWND filter, UINT lo, UINT hi, UINT flags, bool& quitOut) {
  // Messages are tried in a fixed order: pending ANSI trail bytes, posted messages, quit, input,
  // paint, then timers. The first match wins.
  bool remove = (flags & PM_REMOVE) != 0;
  quitOut = false;
  // Trail bytes of a double-byte character already given to an ANSI reader.
  if (!q.ansiTail.empty()) {
    MSG m = q.ansiTail.front();
    if (WindowMatches(m.hwnd, filter) && InRange(m.message, lo, hi)) {
      if (remove) q.ansiTail.pop_front();
      *out = m;
      // Trail bytes are marked, so ToAnsiReader passes them on as bytes and does not convert them
      // again.
      out->wParam |= WPARAM(0x80000000u);  // already a byte for the ANSI side
      return true;
    }
  }
  {
    std::lock_guard<std::mutex> lock(q.m);
    // Posted messages are scanned under the lock, oldest first. Without PM_REMOVE, the same
    // message is returned again next time.
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
      if (!WindowMatches(it->msg.hwnd, filter) || !InRange(it->msg.message, lo, hi)) continue;
      *out = it->msg;
      out->pt = CursorNow();
      if (it->ansiChar) out->wParam |= WPARAM(0x80000000u);  // marks a byte posted by an ANSI caller
      if (remove) q.posted.erase(it);
      return true;
    }
    if (q.quit && (!filter || true) && InRange(WM_QUIT, lo, hi)) {
      out->hwnd = nullptr;
      out->message = WM_QUIT;
      out->wParam = WPARAM(q.quitCode);
      out->lParam = 0;
      out->time = rtl::GetTickCount();
      out->pt = CursorNow();
      if (remove) q.quit = false;
      quitOut = true;
      return true;
    }
  }
  CookRawInput(q);
  for (auto it = q.input.begin(); it != q.input.end(); ++it) {
    // Keyboard input goes to the window that has the focus when it is read:
    // a click queued before it may have moved the focus.
    if (IsKeyboardMessage(it->message)) {
      HWND now = GetFocus();
      if (now && now != it->hwnd && W(now)) it->hwnd = now;
    }
    // Input for windows that are gone is skipped here and purged after the loop.
    if (!WindowMatches(it->hwnd, filter) || !InRange(it->message, lo, hi)) continue;
    if (it->hwnd && !W(it->hwnd)) continue;
    *out = *it;
    if (remove) {
      q.input.erase(it);
      // Input state is applied only when the message is removed, so peeking leaves it untouched.
      ApplyInputState(*out);
    }
    return true;
  }
  // Drop input for windows that are gone.
  q.input.erase(std::remove_if(q.input.begin(), q.input.end(), [](const MSG& m) { return m.hwnd && !W(m.hwnd); }),
                q.input.end());
  if (InRange(WM_PAINT, lo, hi)) {
    // A filter of -1 never yields WM_PAINT. A filter that names a window limits the search to its
    // subtree.
    Window* root = filter && filter != HWND(intptr_t(-1)) ? W(filter) : nullptr;
    if (!filter || root) {
      Window* pw = FindPaintWindow(root, filter);
      if (pw) {
        out->hwnd = pw->hwnd;
        out->message = WM_PAINT;
        out->wParam = 0;
        out->lParam = 0;
        out->time = rtl::GetTickCount();
        out->pt = CursorNow();
        return true;  // stays until the window is validated
      }
    }
  }
  if (InRange(WM_TIMER, lo, hi)) {
    uint64_t now = NowMs();
    for (auto& t : q.timers) {
      // Only due timers are reported. Removing one schedules it an interval from now, so a late
      // timer fires once rather than catching up. For example, an interval of 100, due at 1000 and
      // taken at 1350, is next due at 1450.
      if (t.due > now || !WindowMatches(t.hwnd, filter)) continue;
      out->hwnd = t.hwnd;
      out->message = WM_TIMER;
      out->wParam = t.id;
      // lParam carries the timer procedure, which DispatchMessage calls.
      out->lParam = reinterpret_cast<LPARAM>(t.proc);
      out->time = rtl::GetTickCount();
      out->pt = CursorNow();
      if (remove) t.due = now + t.interval;
      return true;
    }
  }
  return false;
}

// Converts a message for an ANSI reader: a double-byte WM_CHAR becomes its
// lead byte now and its trail byte next.
bool IsCharMessage(UINT msg);

void ToAnsiReader(Queue& q, MSG* m, bool remove) {
  if (!IsCharMessage(m->message)) return;
  // A byte already marked as ANSI is passed on as its low byte.
  if (m->wParam & WPARAM(0x80000000u)) {
    m->wParam &= 0xFF;
    return;
  }
  std::string a = rtl::WideToAnsi(std::u16string(1, char16_t(m->wParam)));
  // A character with no ANSI form becomes "?".
  if (a.empty()) a = "?";
  if (a.size() >= 2) {
    MSG tail = *m;
    tail.wParam = static_cast<unsigned char>(a[1]);
    // The trail byte is queued only when the message is removed, so a peek does not queue it
    // twice.
    if (remove) q.ansiTail.push_back(tail);
  }
  m->wParam = static_cast<unsigned char>(a[0]);
}

bool IsCharMessage(UINT msg) {
  return msg == WM_CHAR || msg == WM_SYSCHAR || msg == WM_DEADCHAR || msg == WM_SYSDEADCHAR;
}

// Only character messages are converted: other messages' wParam (a wheel's
// negative delta, a posted value with the top bit set) is passed as it is.
void ToUnicodeReader(Queue& q, MSG* m, bool remove) {
  // An unmarked character is already UTF-16 and is left unchanged. An ANSI byte with no UTF-16
  // form becomes "?".
  if (!IsCharMessage(m->message) || !(m->wParam & WPARAM(0x80000000u))) return;
  unsigned char b = static_cast<unsigned char>(m->wParam & 0xFF);
  std::string bytes(1, char(b));
  std::u16string w = rtl::AnsiToWide(bytes);
  m->wParam = w.empty() ? WPARAM('?') : WPARAM(w[0]);
}

bool SameMsg(const MSG& a, const MSG& b) {
  // Time and cursor position are ignored, so only a change a hook made to these four fields
  // counts.
  return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

// Hands a fetched message to the WH_GETMESSAGE hooks and then to the reader.
// A character message reaches each hook on the hook's own side (UTF-16 for
// hooks set with the W call, the first ANSI byte for the others); what a
// hook changes is what the reader gets. Only a message that is still a
// character after the hooks is split into ANSI bytes for an ANSI reader.
void Deliver(Queue& q, MSG* msg, UINT removeFlag, bool unicode) {
  bool remove = removeFlag != 0;
  if (HasHooks(WH_GETMESSAGE)) {
    if (IsCharMessage(msg->message)) {
      // w is the UTF-16 form and a is the first ANSI byte. The hooks get w as the main form and a
      // as the alternate one, so each hook sees its own side.
      MSG w = *msg;
      ToUnicodeReader(q, &w, false);
      MSG a = *msg;
      if (a.wParam & WPARAM(0x80000000u)) {
        a.wParam &= 0xFF;
      } else {
        std::string bytes = rtl::WideToAnsi(std::u16string(1, char16_t(a.wParam)));
        a.wParam = bytes.empty() ? WPARAM('?') : WPARAM(static_cast<unsigned char>(bytes[0]));
      }
      const MSG w0 = w, a0 = a;
      CallHooks(WH_GETMESSAGE, HC_ACTION, removeFlag, LPARAM(&w), LPARAM(&a), true);
      // An ANSI-side change wins over a UTF-16 change. A character result is marked again as an
      // ANSI byte, so the reader's conversion treats it as one.
      if (!SameMsg(a, a0)) {
        *msg = a;
        if (IsCharMessage(msg->message)) msg->wParam = (msg->wParam & 0xFF) | WPARAM(0x80000000u);
      } else if (!SameMsg(w, w0)) {
        *msg = w;
      }
    } else {
      CallHooks(WH_GETMESSAGE, HC_ACTION, removeFlag, LPARAM(msg));
    }
  }
  if (unicode) ToUnicodeReader(q, msg, remove);
  else ToAnsiReader(q, msg, remove);
}

// True when the rtl clock is a ManualClock, which changes how WaitForInput waits.
bool ManualClockRunning() { return dynamic_cast<rtl::ManualClock*>(&rtl::CurrentClock()) != nullptr; }

// Blocks until something may have arrived or the deadline passes. Returns
// false when the deadline passed.
bool WaitForInput(Queue& q, uint64_t deadline /* 0 = none */) {
  // The wait ends at the earlier of the deadline and the earliest timer, so due timers are noticed
  // without a post.
  uint64_t nextTimer = 0;
  for (auto& t : q.timers)
    if (!nextTimer || t.due < nextTimer) nextTimer = t.due;
  uint64_t until = deadline;
  if (nextTimer && (!until || nextTimer < until)) until = nextTimer;
  if (ManualClockRunning()) {
    // A manual clock moves only when told: waiting for a time means moving it there.
    std::unique_lock<std::mutex> lock(q.m);
    // With a manual clock, pending posts, raw input or quit return at once, without moving the
    // clock.
    if (!q.posted.empty() || !q.raw.empty() || q.quit) return true;
    if (until) {
      auto* mc = dynamic_cast<rtl::ManualClock*>(&rtl::CurrentClock());
      uint64_t now = mc->MonotonicMs();
      if (until > now) mc->Advance(until - now);
      // Returns false only when the deadline was the target and no timer is due by then. For
      // example, with a deadline of 500, a timer at 300 moves the clock to 300 and returns true. A
      // timer at 800 moves it to 500 and returns false.
      return !(deadline && until == deadline && (!nextTimer || nextTimer > deadline));
    }
    // With no deadline and no timer, a manual clock cannot move. In fail-fast mode ELoopStalled is
    // thrown instead of waiting.
    if (S().failFast) throw win::ELoopStalled();
    q.cv.wait(lock, [&] { return !q.posted.empty() || !q.raw.empty() || q.quit; });
    return true;
  }
  std::unique_lock<std::mutex> lock(q.m);
  // The wake count is taken under the lock, so a post made after this point ends the wait.
  uint64_t seen = q.wakeCount;
  auto ready = [&] { return q.wakeCount != seen || !q.posted.empty() || !q.raw.empty() || q.quit; };
  if (ready()) return true;
  if (!until) {
    if (S().failFast) throw win::ELoopStalled();
    q.cv.wait(lock, ready);
    return true;
  }
  uint64_t now = NowMs();
  if (until > now) q.cv.wait_for(lock, std::chrono::milliseconds(until - now), ready);
  // False only when the deadline has passed with nothing new.
  if (deadline && NowMs() >= deadline && !ready()) return false;
  return true;
}

BOOL GetCommon(MSG* msg, HWND hwnd, UINT lo, UINT hi, bool unicode) {
  // -1 is returned for a null MSG or an invalid window filter. A filter of -1 is allowed.
  if (!msg) return -1;
  if (hwnd && hwnd != HWND(intptr_t(-1)) && !WErr(hwnd)) return -1;
  Queue& q = CurrentQueue();
  CollectGraveyard();
  for (;;) {
    bool quit = false;
    if (Fetch(q, msg, hwnd, lo, hi, PM_REMOVE, quit)) {
      Deliver(q, msg, PM_REMOVE, unicode);
      // Recorded for GetMessageTime and GetMessagePos.
      q.lastMsg = *msg;
      // WM_QUIT gives FALSE, and every other message gives TRUE.
      return msg->message == WM_QUIT ? FALSE : TRUE;
    }
    // Blocks with no deadline apart from timers. The loop then fetches again.
    WaitForInput(q, 0);
  }
}

BOOL PeekCommon(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT flags, bool unicode) {
  if (!msg) return FALSE;
  if (hwnd && hwnd != HWND(intptr_t(-1)) && !WErr(hwnd)) return FALSE;
  Queue& q = CurrentQueue();
  CollectGraveyard();
  bool quit = false;
  // Never waits. Without PM_REMOVE, the message stays in place for the next call.
  if (!Fetch(q, msg, hwnd, lo, hi, flags, quit)) return FALSE;
  Deliver(q, msg, flags & PM_REMOVE, unicode);
  if (flags & PM_REMOVE) q.lastMsg = *msg;
  return TRUE;
}

}  // namespace

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT lo, UINT hi) { return GetCommon(msg, hwnd, lo, hi, true); }
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT lo, UINT hi) { return GetCommon(msg, hwnd, lo, hi, false); }
BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT flags) { return PeekCommon(msg, hwnd, lo, hi, flags, true); }
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT flags) { return PeekCommon(msg, hwnd, lo, hi, flags, false); }

BOOL WaitMessage() {
  Queue& q = CurrentQueue();
  MSG m;
  bool quit = false;
  // Returns at once when anything could be fetched, including a paint or a due timer.
  if (Fetch(q, &m, nullptr, 0, 0, PM_NOREMOVE, quit)) return TRUE;
  WaitForInput(q, 0);
  return TRUE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE*, BOOL, DWORD ms, DWORD) {
  // Only a count of zero is supported, and the handles are ignored.
  if (count != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  Queue& q = CurrentQueue();
  // INFINITE maps to no deadline. A zero timeout checks once and returns.
  uint64_t deadline = ms == INFINITE ? 0 : NowMs() + ms;
  for (;;) {
    MSG m;
    bool quit = false;
    if (Fetch(q, &m, nullptr, 0, 0, PM_NOREMOVE, quit)) return WAIT_OBJECT_0;
    if (ms == 0) return WAIT_TIMEOUT;
    if (deadline && NowMs() >= deadline) return WAIT_TIMEOUT;
    if (!WaitForInput(q, deadline)) {
      // After the deadline passes, the queue is checked one last time.
      if (Fetch(q, &m, nullptr, 0, 0, PM_NOREMOVE, quit)) return WAIT_OBJECT_0;
      return WAIT_TIMEOUT;
    }
  }
}

DWORD GetQueueStatus(UINT flags) {
  Queue& q = CurrentQueue();
  DWORD status = 0;
  {
    std::lock_guard<std::mutex> lock(q.m);
    if (!q.posted.empty()) status |= QS_POSTMESSAGE;
    if (!q.raw.empty()) status |= QS_INPUT;
  }
  if (!q.input.empty()) status |= QS_INPUT;
  uint64_t now = NowMs();
  for (auto& t : q.timers)
    if (t.due <= now) status |= QS_TIMER;
  // Paint is reported when any window of the calling thread needs painting.
  if (FindPaintWindow(nullptr, nullptr)) status |= QS_PAINT;
  status &= flags;
  // The same masked status fills both the high and the low word.
  return MAKELONG(WORD(status), WORD(status));
}

LRESULT DispatchCommon(const MSG* msg, bool unicode) {
  if (!msg) return 0;
  Queue& q = CurrentQueue();
  // A timer procedure is called only while a timer with the same window, identifier and procedure
  // still exists. Otherwise the message is dropped.
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only procedures of live timers are called.
    for (auto& t : q.timers)
      if (t.hwnd == msg->hwnd && t.id == msg->wParam && reinterpret_cast<LPARAM>(t.proc) == msg->lParam) {
        TIMERPROC proc = t.proc;
        proc(msg->hwnd, WM_TIMER, msg->wParam, rtl::GetTickCount());
        return 0;
      }
    return 0;
  }
  if (!msg->hwnd) return 0;
  Window* w = WErr(msg->hwnd);
  if (!w) return 0;
  // The depth counts dispatches in progress. Leave takes it back down even if Send throws.
  ++q.dispatchDepth;
  struct Leave {
    Queue& q;
    ~Leave() { --q.dispatchDepth; }
  } leave{q};
  return Send(msg->hwnd, msg->message, msg->wParam, msg->lParam, unicode);
}

LRESULT DispatchMessageW(const MSG* msg) { return DispatchCommon(msg, true); }
LRESULT DispatchMessageA(const MSG* msg) { return DispatchCommon(msg, false); }

DWORD GetMessageTime() { return CurrentQueue().lastMsg.time; }
DWORD GetMessagePos() {
  POINT p = CurrentQueue().lastMsg.pt;
  // Each coordinate is cut to a signed 16-bit value, so negative positions survive packing.
  return MAKELONG(WORD(SHORT(p.x)), WORD(SHORT(p.y)));
}
// Always FALSE.
BOOL InSendMessage() { return FALSE; }

namespace win {
// When on, WaitForInput throws ELoopStalled instead of waiting with no deadline and no timer.
void SetFailFastWhenIdle(bool on) { S().failFast = on; }
}  // namespace win
