#include "app/toolkit/messagepump.h"

#include "platform/web/engine.h"
#include "platform/win/winapi.h"

namespace app {

WindowMessagePump::WindowMessagePump(std::function<void()> handleMessages, std::function<void()> handleError)
    : thread_(GetCurrentThreadId()), handleMessages_(std::move(handleMessages)), handleError_(std::move(handleError)) {
  DWORD thread = thread_;
  // A null message only wakes the loop; the engine's work is picked up by
  // ProcessMessages.
  web::Engine::Instance().SetWakeCallback([thread] { PostThreadMessageW(thread, WM_NULL, 0, 0); });
}

WindowMessagePump::~WindowMessagePump() { web::Engine::Instance().SetWakeCallback(nullptr); }

void WindowMessagePump::ProcessMessages() {
  if (handleMessages_) {
    handleMessages_();
  } else {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Leave the quit for the main loop.
        PostQuitMessage(int(msg.wParam));
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // Each event is taken off the queue before its handler runs: after an
  // error the rest are still there to deliver.
  for (;;) {
    try {
      web::Engine::Instance().ProcessEvents();
      return;
    } catch (const win::ELoopStalled&) {
      throw;  // a test's stalled loop is no error of a handler
    } catch (...) {
      if (!handleError_) throw;
      handleError_();
    }
  }
}

void WindowMessagePump::WaitForMessage(DWORD timeoutMs) {
  if (web::Engine::Instance().HasPendingEvents()) return;
  MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs, QS_ALLINPUT);
}

}  // namespace app
