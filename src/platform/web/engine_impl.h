// Inside of the engine: the protocol connection. Only the engine's own .cpp
// files include this header (it carries the JSON library).
#pragma once

#include <atomic>
#include <sys/types.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/web/engine.h"

namespace web {

using Json = nlohmann::json;

// Receives the events of one protocol session (one page) on the
// user-interface thread.
class SessionListener {
 public:
  virtual ~SessionListener() = default;
  virtual void OnSessionEvent(const std::string& method, const Json& params) = 0;
};

// Receives browser-wide events (targets, downloads) on the user-interface thread.
class BrowserListener {
 public:
  virtual ~BrowserListener() = default;
  virtual void OnBrowserEvent(const std::string& method, const Json& params) = 0;
  // The engine process of that generation ended (crash or shutdown); its
  // pages are gone.
  virtual void OnEngineLost(uint64_t generation) {}
};

// Answers a script dialog on the reader thread (a dialog blocks the page, and
// the user-interface thread may itself be waiting on that page).
// Returns true to accept (OK), false to dismiss.
using DialogPolicy = std::function<bool(const std::string& type, const std::string& message)>;

class EngineImpl {
 public:
  EngineImpl();
  ~EngineImpl();

  void Configure(const EngineOptions& o);
  EngineOptions Options() const;
  void SetWakeCallback(std::function<void()> wake);

  void EnsureStarted();
  // As EnsureStarted, but refuses (EBrowserError) when the engine was shut
  // down since `epoch` was read: work of the old epoch does not start it again.
  void EnsureStartedFor(uint64_t epoch);
  bool Running() const { return running_.load(); }
  bool Started() const { return started_.load(); }
  uint64_t Generation() const { return generation_.load(); }
  uint64_t Epoch() const { return epoch_.load(); }
  int ProcessId() const;
  std::string ProfileFolder() const;

  // Sends a command and blocks until its reply (or the time-out). Throws
  // EBrowserError on an error reply, a time-out or a lost engine.
  Json Call(const std::string& method, const Json& params = Json::object(),
            const std::string& sessionId = std::string(), DWORD timeoutMs = 0);
  // As Call, but never starts the engine: without one it fails at once.
  // Safe on any thread.
  Json CallRunning(const std::string& method, const Json& params = Json::object(),
                   const std::string& sessionId = std::string(), DWORD timeoutMs = 0);
  // Sends the commands one after the other without waiting in between (the
  // engine carries out a session's commands in the order sent) and blocks
  // until all have answered; their results in order. Throws as CallRunning
  // for the first command that fails (the later ones' answers are dropped).
  // Never starts the engine; safe on any thread.
  using Command = std::pair<std::string, Json>;
  std::vector<Json> CallRunningAll(const std::vector<Command>& commands, const std::string& sessionId = std::string(),
                                   DWORD timeoutMs = 0);
  // Sends a command; the callback runs on the user-interface thread with the
  // result, or with an error text when the command failed.
  using Callback = std::function<void(const Json& result, const std::string& error)>;
  void CallAsync(const std::string& method, const Json& params, const std::string& sessionId,
                 Callback callback);

  void AddSessionListener(const std::string& sessionId, SessionListener* l);
  void RemoveSessionListener(const std::string& sessionId);
  void AddBrowserListener(BrowserListener* l);
  void RemoveBrowserListener(BrowserListener* l);
  void SetDialogPolicy(const std::string& sessionId, DialogPolicy policy);

  bool ProcessEvents();
  bool WaitForEvents(DWORD timeoutMs);
  bool HasPendingEvents() const;
  // Queues work for the user-interface thread (wakes it).
  void Post(std::function<void()> work);

  void Shutdown();

 private:
  struct Pending {
    bool done = false;
    bool abandoned = false;
    Json result;
    std::string error;
    Callback callback;  // asynchronous calls
  };

  // The message of a command under an id of its own, its answer filed under
  // that id.
  Json Filed(const std::string& method, const Json& params, const std::string& sessionId,
             const std::shared_ptr<Pending>& answer, int& id);
  void EnsureStartedImpl(const uint64_t* epoch);
  // Runs the fork of the engine process on the launcher thread. The engine
  // is bound to the life of the thread that made it (it is killed when that
  // thread ends), so it is made by a thread that lives as long as this
  // object, whichever thread asks for the start.
  pid_t Launch(const std::function<pid_t()>& forkEngine);
  void StartLocked();
  void ReaderLoop(int fd, uint64_t generation);
  void HandleMessage(const std::string& text, uint64_t generation);
  void OnReaderEnd(uint64_t generation);
  void Write(const Json& message);
  void StopProcess(bool polite);
  void Wake();

  EngineOptions options_;
  mutable std::mutex mutex_;  // process state, pending calls, listeners
  std::condition_variable replyCv_;
  std::mutex writeMutex_;
  std::atomic<bool> running_{false};
  std::atomic<bool> started_{false};  // the running engine has answered
  std::atomic<uint64_t> generation_{0};
  std::atomic<uint64_t> epoch_{0};  // shutdowns so far
  // One start at a time (held for the whole start, handshake included;
  // taken before mutex_).
  std::mutex startMutex_;
  std::thread launcher_;
  std::mutex launchMutex_;
  std::condition_variable launchCv_;
  std::function<pid_t()> launchWork_;
  pid_t launchResult_ = 0;
  bool launchDone_ = false;
  bool launcherStop_ = false;
  int pid_ = 0;
  int writeFd_ = -1;
  std::thread reader_;
  std::string profile_;
  int nextId_ = 1;
  std::map<int, std::shared_ptr<Pending>> pending_;
  std::map<std::string, DialogPolicy> dialogPolicies_;
  bool readerEnded_ = true;
  std::condition_variable readerEndCv_;

  // Work for the user-interface thread.
  mutable std::mutex queueMutex_;
  std::condition_variable queueCv_;
  std::deque<std::function<void()>> queue_;
  std::function<void()> wake_;

  // Listeners: touched only on the user-interface thread.
  std::map<std::string, SessionListener*> sessions_;
  std::vector<BrowserListener*> browserListeners_;
};

}  // namespace web
