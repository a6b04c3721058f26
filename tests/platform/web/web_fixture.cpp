/*
 * Implements the shared browser-test helpers. PageServer runs an httplib server on a loopback port
 * in its own thread. A single handler for GET and POST logs each request and serves the page
 * registered for that exact path, or a 404. One mutex guards both the log and the page map,
 * because the server thread and the test thread both use them. The pump helpers drive the engine's
 * events on the calling thread. SlowEngineStart and EngineEnvironment reconfigure the single
 * engine instance.
 */
#include "platform/web/web_fixture.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace webtest {

// Keeping httplib inside Impl means the header does not need to include it.
struct PageServer::Impl {
  httplib::Server server;
  std::thread thread;
  mutable std::mutex mutex;
  std::vector<Request> requests;
  struct Content {
    std::string body, type, disposition;
  };
  std::map<std::string, Content> pages;
};

PageServer::PageServer() : impl_(std::make_unique<Impl>()) {
  // The handler runs on server threads. It copies the page under the lock and builds the response
  // after releasing it.
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    Impl::Content c;
    bool found = false;
    {
      std::lock_guard<std::mutex> lock(impl_->mutex);
      // Requests are logged before the lookup, so unserved paths are recorded too.
      impl_->requests.push_back({req.method, req.path, req.body, req.get_header_value("Content-Type")});
      auto it = impl_->pages.find(req.path);
      if (it != impl_->pages.end()) {
        c = it->second;
        found = true;
      }
    }
    if (!found) {
      res.status = 404;
      res.set_content("<html><body>not found</body></html>", "text/html");
      return;
    }
    if (!c.disposition.empty()) res.set_header("Content-Disposition", c.disposition);
    res.set_content(c.body, c.type);
  };
  // Idle connections of the engine are dropped after a second, so that the
  // server stops soon at the end of a test.
  impl_->server.set_keep_alive_timeout(1);
  // The ".*" pattern routes every path to the handler.
  impl_->server.Get(".*", handler);
  impl_->server.Post(".*", handler);
  // The port is known from binding, before listening starts, so Url works as soon as the
  // constructor returns.
  port_ = impl_->server.bind_to_any_port("127.0.0.1");
  // listen_after_bind blocks until stop(), so it needs its own thread.
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// stop() makes listen_after_bind return; without it the join would wait forever.
PageServer::~PageServer() {
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

void PageServer::Page(const std::string& path, const std::string& body, const std::string& type,
                      const std::string& disposition) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // Registering a path again replaces its content.
  impl_->pages[path] = {body, type, disposition};
}

std::string PageServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<PageServer::Request> PageServer::Requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->requests;
}

bool PageServer::WasRequested(const std::string& path) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  for (auto& r : impl_->requests)
    if (r.path == path) return true;
  return false;
}

// Binding to port 0 makes the system pick a free loopback port. The socket is closed without ever
// listening, and the port number is returned.
int ClosedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// Events are processed before each check, so queued events count even with a timeout of 0. The
// wait is limited to the time left, so the call returns false only once the deadline has passed.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  auto& engine = web::Engine::Instance();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    engine.ProcessEvents();
    if (done()) return true;
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    engine.WaitForEvents(DWORD(left));
  }
}

// The predicate is never true, so this always runs for the full time.
void PumpFor(DWORD ms) { PumpUntil([] { return false; }, ms); }

void PumpPending() { web::Engine::Instance().ProcessEvents(); }

// The current options are saved first, so the destructor can put them back.
SlowEngineStart::SlowEngineStart() : saved_(web::Engine::Instance().Options()) {
  const std::string slow = EngineEnvironment::TempFolder() + "/slow-engine.sh";
  // The script sleeps for 3 seconds, then execs the real engine with the same arguments.
  std::ofstream(slow) << "#!/bin/sh\nsleep 3\nexec '" << web::DefaultEngineExecutable() << "' \"$@\"\n";
  // owner_all makes the script executable by its owner.
  std::filesystem::permissions(slow, std::filesystem::perms::owner_all);
  web::EngineOptions options = saved_;
  options.executable = slow;
  web::Engine::Instance().Configure(options);
}

SlowEngineStart::~SlowEngineStart() { web::Engine::Instance().Configure(saved_); }

int WaitForEngineProcess() {
  auto& engine = web::Engine::Instance();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls every 2 ms until there is a process id or ten seconds pass.
  while (engine.ProcessId() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return engine.ProcessId();
}

std::string EngineEnvironment::TempFolder() {
  // The static initializer runs once, so every call returns the same folder. mkdtemp needs a
  // writable, NUL-ended buffer.
  static std::string folder = [] {
    std::string t = (std::filesystem::temp_directory_path() / "tess-web-XXXXXX").string();
    std::vector<char> b(t.begin(), t.end());
    b.push_back(0);
    return std::string(mkdtemp(b.data()));
  }();
  return folder;
}

void EngineEnvironment::SetUp() {
  web::EngineOptions o;
  // One folder for the engines of every test program: each start takes a
  // fresh profile there and clears those that programs killed midway left.
  o.dataFolder = (std::filesystem::temp_directory_path() / "tess-web-engines").string();
  // The engine is configured before EnsureStarted, so it starts with this data folder.
  web::Engine::Instance().Configure(o);
  web::Engine::Instance().EnsureStarted();
}

void EngineEnvironment::TearDown() {
  web::Engine::Instance().Shutdown();
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing during teardown.
  std::filesystem::remove_all(TempFolder(), ec);
}

}  // namespace webtest
