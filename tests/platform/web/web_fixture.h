// Shared pieces of the browser tests: one engine per test program (with a
// temporary profile folder), a page server on a loopback port, and pumping
// of the engine's events the way the user-interface thread does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rtl/windef.h"
#include "platform/web/engine.h"

namespace webtest {

// A test HTTP server on 127.0.0.1 and a port the system chose.
class PageServer {
 public:
  struct Request {
    std::string method, path, body, contentType;
  };
  PageServer();
  ~PageServer();
  // Serves content for the path (text/html unless another type is given).
  void Page(const std::string& path, const std::string& body, const std::string& type = "text/html; charset=utf-8",
            const std::string& disposition = std::string());
  std::string Url(const std::string& path) const;
  int Port() const { return port_; }
  std::vector<Request> Requests() const;
  bool WasRequested(const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

// A loopback port that nothing listens on.
int ClosedPort();

// Delivers engine events until the predicate holds or the time-out passes;
// blocks between events (no spinning). Returns the predicate's last value.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 15000);
// Delivers events for the given time (blocking between them).
void PumpFor(DWORD ms);
// Delivers what is queued now.
void PumpPending();
// While it lives, the engine is started through a script that waits three
// seconds before it runs the real one (a start that is surely still under
// way); the engine's options are put back at its end.
class SlowEngineStart {
 public:
  SlowEngineStart();
  ~SlowEngineStart();

 private:
  web::EngineOptions saved_;
};

// Waits (up to ten seconds) until the engine has a process; its id, 0 if
// none came.
int WaitForEngineProcess();

// Installs the engine for the test program: profile under a temporary folder,
// shut down at the end.
class EngineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
  static std::string TempFolder();
};

}  // namespace webtest
