// What a pumping wait needs of the message loop: handle everything that is
// pending, and sleep until something new arrives or a time passes.
#pragma once

#include <functional>

#include "platform/rtl/windef.h"

namespace app {

class MessagePump {
 public:
  virtual ~MessagePump() = default;
  // Handles every pending message and browser-engine event; returns at once
  // when there is nothing to do.
  virtual void ProcessMessages() = 0;
  // Blocks until a message or engine event is waiting or timeoutMs passed.
  virtual void WaitForMessage(DWORD timeoutMs) = 0;
};

// The user-interface thread's pump over the window system's queue. Engine
// events wake it (the engine posts the thread a message) and are delivered
// inside ProcessMessages.
class WindowMessagePump : public MessagePump {
 public:
  // Hooks the browser engine to the calling thread's queue; call it on the
  // user-interface thread. `handleMessages` handles every queued message the
  // way the program's own loop does (the application's message handling,
  // its dialog keys among it), so that a wait answers the keyboard as the
  // idle program does; without it the messages are only translated and
  // dispatched.
  // `handleError` is called inside the catch of an error that a browser
  // event's handler raised (it reports it, as the application does for a
  // window or timer message); the events after it are then delivered and
  // the wait goes on. Without it the error leaves the wait.
  explicit WindowMessagePump(std::function<void()> handleMessages = nullptr,
                             std::function<void()> handleError = nullptr);
  ~WindowMessagePump() override;
  void ProcessMessages() override;
  void WaitForMessage(DWORD timeoutMs) override;

 private:
  DWORD thread_;
  std::function<void()> handleMessages_;
  std::function<void()> handleError_;
};

}  // namespace app
