// The browser engine of the process: one Chromium process, started on first
// use and driven over its DevTools protocol through a pair of pipes.
//
// Threads: a reader thread receives the engine's replies and events. Replies
// to synchronous calls wake the waiting caller directly; everything else
// (events, replies to asynchronous calls) is queued for the user-interface
// thread, and the wake callback is called so that the window system can post
// itself a message. The user-interface thread then calls ProcessEvents(),
// which delivers the queued work to the browser controls. Nothing of the
// engine touches windows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/codepage.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/windef.h"

namespace web {

// The command line the engine is started with (the executable first).
std::vector<std::string> EngineCommandLine(const std::string& executable, const std::string& profileFolder,
                                           const std::vector<std::string>& trustedPublicKeys);
// The engine's executable when none is configured.
std::string DefaultEngineExecutable();

// Raised by document operations and calls into the engine that fail (no
// document, element missing, script error, time-out, engine gone).
class EBrowserError : public rtl::Exception {
 public:
  EBrowserError(const std::string& utf8Message, HRESULT code = E_FAIL)
      : rtl::Exception(utf8Message.c_str()), ErrorCode(code) {}
  HRESULT ErrorCode;
};

struct EngineOptions {
  // The engine's executable; empty: the one from the system's package.
  std::string executable;
  // Folder under which each start of the engine gets a fresh profile folder;
  // empty: the program's configuration folder.
  std::string dataFolder;
  // How long a synchronous call waits for the engine's reply.
  DWORD callTimeoutMs = 10000;
  // How long Shutdown waits for the engine to close before killing it.
  DWORD shutdownTimeoutMs = 3000;
  // Servers whose certificate no authority vouches for but whose public key
  // is one of these (base64 of the SHA-256 of the key's DER form) are
  // accepted.
  std::vector<std::string> trustedPublicKeys;
};

class EngineImpl;

class Engine {
 public:
  // The one engine of the process (made on first use, never destroyed before
  // the end of the program; Shutdown stops its process).
  static Engine& Instance();

  // Options take effect at the next start of the engine process.
  void Configure(const EngineOptions& options);
  EngineOptions Options() const;

  // Called from the reader thread whenever work is queued for the
  // user-interface thread. May be empty (then the thread pumps on its own).
  void SetWakeCallback(std::function<void()> wake);

  // Starts the engine process if it is not running. Throws EBrowserError
  // when it cannot be started.
  void EnsureStarted();
  bool Running() const;
  // True once the running engine has answered (its start is complete).
  bool Started() const;
  // Counts the shutdowns: work begun before a shutdown does not start the
  // engine again after it.
  uint64_t Epoch() const;
  // Counts the starts of the engine process (a restart after a crash gives
  // a new generation; pages of an older generation are gone).
  uint64_t Generation() const;
  // Process id of the running engine (0 when none).
  int ProcessId() const;
  // The profile folder of the running engine.
  std::string ProfileFolder() const;

  // User-interface thread: delivers all queued events and replies. Returns
  // true when anything was delivered.
  bool ProcessEvents();
  // Blocks until work is queued or the time-out passes (does not deliver).
  // Returns true when work is waiting.
  bool WaitForEvents(DWORD timeoutMs);
  // True when work is queued.
  bool HasPendingEvents() const;

  // Closes the engine cleanly (asks it to close, waits, kills on time-out)
  // and removes its profile folder. The engine starts again on next use.
  void Shutdown();

  EngineImpl& Impl() { return *impl_; }

 private:
  Engine();
  ~Engine();
  std::unique_ptr<EngineImpl> impl_;
};

}  // namespace web
