/*
 * Starts a headless browser engine as a child process and talks to it over two pipes carrying
 * NUL-terminated JSON messages. EngineImpl forks the process on a long-lived launcher thread, then
 * a reader thread per process splits incoming bytes into messages: replies carrying an id complete
 * a Pending entry in pending_ and either wake a blocked caller or post its callback, while events
 * are queued and run on whichever thread calls ProcessEvents. Every call is registered through
 * Filed before Write sends it, so even an immediate reply finds its entry. mutex_ guards process
 * state and pending_, writeMutex_ alone owns the write descriptor, queueMutex_ the event queue,
 * and generation_ and epoch_ let late threads tell an old process or a shutdown from the current
 * state; Engine is a single instance forwarding each call to EngineImpl.
 */
#include "platform/web/engine.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/rtl/files.h"
#include "platform/web/engine_impl.h"

namespace web {

namespace {

// Switches that keep the engine quiet and local: no background traffic, no
// updates, no sync, no first-run pages, no crash reports.
const char* const kEngineSwitches[] = {
    "--headless",
    "--remote-debugging-pipe",
    "--disable-gpu",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-quic",
    "--disable-default-apps",
    "--disable-extensions",
    "--disable-domain-reliability",
    "--disable-client-side-phishing-detection",
    "--disable-breakpad",
    "--disable-crash-reporter",
    "--no-pings",
    "--safebrowsing-disable-auto-update",
    "--disable-features=Translate,OptimizationHints,MediaRouter,DialMediaRouteProvider,"
    "AutofillServerCommunication,CertificateTransparencyComponentUpdater,InterestFeedContentSuggestions,"
    "PrivacySandboxSettings4,OptimizationGuideModelDownloading",
    "--metrics-recording-only",
    "--password-store=basic",
    "--use-mock-keychain",
    "--mute-audio",
    "--hide-scrollbars",
    "--force-color-profile=srgb",
    "--disable-dev-shm-usage",
    "--disable-renderer-backgrounding",
    "--disable-background-timer-throttling",
    "--disable-backgrounding-occluded-windows",
    "--disable-ipc-flooding-protection",
};

// Loops until every byte is written, since a pipe write may take only part; EINTR retries, and any
// other error returns false with some bytes possibly already sent. Because the constructor ignores
// SIGPIPE, writing to a pipe whose reader has gone returns EPIPE here instead of ending the
// program.
bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= size_t(w);
  }
  return true;
}

// Profile folders of engines that ended without a clean shutdown (the
// program was killed): their lock names a process that no longer exists.
void RemoveAbandonedProfiles(const std::string& base) {
  std::error_code ec;
  // The error_code overload leaves the loop empty when base does not exist; rfind with position 0
  // is a prefix test, so only folders named "profile-…" are looked at.
  for (auto& entry : std::filesystem::directory_iterator(base, ec)) {
    if (!entry.is_directory(ec) || entry.path().filename().string().rfind("profile-", 0) != 0) continue;
    std::filesystem::path lock = entry.path() / "SingletonLock";
    std::error_code lec;
    // The lock is a symlink whose target text ends in "-<pid>", e.g. "host-1234" gives pid 1234.
    std::filesystem::path target = std::filesystem::read_symlink(lock, lec);
    if (lec) continue;  // no lock: starting up or not an engine's folder
    std::string t = target.string();  // "host-pid"
    size_t dash = t.rfind('-');
    if (dash == std::string::npos) continue;
    int pid = atoi(t.c_str() + dash + 1);
    // kill with signal 0 only probes: ESRCH means no such process, so the folder goes, while
    // EPERM, a live process of another user, keeps it; a target atoi cannot read gives 0 and is
    // removed too.
    if (pid <= 0 || (kill(pid, 0) != 0 && errno == ESRCH)) std::filesystem::remove_all(entry.path(), ec);
  }
}

}  // namespace

// A non-empty TESS_CHROMIUM wins; the /usr/bin path is returned without any check, so a missing
// engine shows up later as a failed exec.
std::string DefaultEngineExecutable() {
  if (const char* e = getenv("TESS_CHROMIUM"); e && *e) return e;
  // The package's launcher script only adds flags of its own; the binary
  // behind it is started directly when it is there.
  if (access("/usr/lib/chromium/chromium", X_OK) == 0) return "/usr/lib/chromium/chromium";
  return "/usr/bin/chromium";
}

// The executable comes first as argv[0], then the fixed switches; --no-sandbox is added only when
// the effective user is root, and about:blank is always last.
std::vector<std::string> EngineCommandLine(const std::string& executable, const std::string& profileFolder,
                                           const std::vector<std::string>& trustedPublicKeys) {
  std::vector<std::string> args = {executable};
  for (const char* s : kEngineSwitches) args.push_back(s);
  if (geteuid() == 0) args.push_back("--no-sandbox");
  args.push_back("--user-data-dir=" + profileFolder);
  args.push_back("--window-size=1024,768");
  if (!trustedPublicKeys.empty()) {
    std::string keys;
    // Keys are joined with commas and no trailing one: {"A", "B"} gives "A,B".
    for (const auto& k : trustedPublicKeys) keys += (keys.empty() ? "" : ",") + k;
    args.push_back("--ignore-certificate-errors-spki-list=" + keys);
  }
  args.push_back("about:blank");
  return args;
}

// ------------------------------------------------------------------ EngineImpl

EngineImpl::EngineImpl() { signal(SIGPIPE, SIG_IGN); }

// Shutdown runs first so the process and reader are gone before the launcher thread is told to
// stop; launcherStop_ is set under launchMutex_ so the thread's wait predicate cannot miss it.
EngineImpl::~EngineImpl() {
  Shutdown();
  {
    std::lock_guard<std::mutex> lock(launchMutex_);
    launcherStop_ = true;
  }
  launchCv_.notify_all();
  if (launcher_.joinable()) launcher_.join();
}

// Runs forkEngine on the launcher thread, created on the first call, and blocks until it returns.
// A parent-death signal set with PR_SET_PDEATHSIG fires when the thread that forked the child
// ends, so forking from this long-lived thread keeps the engine alive when a short-lived caller
// thread exits.
pid_t EngineImpl::Launch(const std::function<pid_t()>& forkEngine) {
  std::unique_lock<std::mutex> lock(launchMutex_);
  if (!launcher_.joinable()) {
    launcher_ = std::thread([this] {
      std::unique_lock<std::mutex> l(launchMutex_);
      for (;;) {
        launchCv_.wait(l, [&] { return launcherStop_ || launchWork_; });
        if (launcherStop_) return;
        // The work runs with launchMutex_ held; it may capture the caller's locals by reference
        // because the caller stays blocked until launchDone_ is set.
        launchResult_ = launchWork_();
        launchWork_ = nullptr;
        launchDone_ = true;
        launchCv_.notify_all();
      }
    });
  }
  // Cleared before the work is handed over, so the wait below cannot return on the previous call's
  // flag.
  launchDone_ = false;
  launchWork_ = forkEngine;
  launchCv_.notify_all();
  launchCv_.wait(lock, [&] { return launchDone_; });
  return launchResult_;
}

void EngineImpl::Configure(const EngineOptions& o) {
  std::lock_guard<std::mutex> lock(mutex_);
  options_ = o;
}

EngineOptions EngineImpl::Options() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return options_;
}

void EngineImpl::SetWakeCallback(std::function<void()> wake) {
  std::lock_guard<std::mutex> lock(queueMutex_);
  wake_ = std::move(wake);
}

// Reports 0 once the process is no longer running, even while pid_ still holds a value waiting to
// be reaped.
int EngineImpl::ProcessId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_ ? pid_ : 0;
}

std::string EngineImpl::ProfileFolder() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return profile_;
}

void EngineImpl::EnsureStarted() { EnsureStartedImpl(nullptr); }

void EngineImpl::EnsureStartedFor(uint64_t epoch) { EnsureStartedImpl(&epoch); }

// The first test reads running_ without a lock as a fast path. With an epoch, a caller whose epoch
// is older than the current one gets an exception, because a Shutdown has happened since it read
// its epoch; locks are always taken startMutex_ then mutex_.
void EngineImpl::EnsureStartedImpl(const uint64_t* epoch) {
  if (running_ && (!epoch || *epoch == epoch_)) return;
  // One start at a time: a second caller waits for the first one's answer.
  std::lock_guard<std::mutex> start(startMutex_);
  std::unique_lock<std::mutex> lock(mutex_);
  if (epoch && *epoch != epoch_) throw EBrowserError("the browser engine has been shut down");
  if (running_) return;
  // A previous process that died: collect its reader and remains first.
  if (reader_.joinable()) {
    lock.unlock();
    reader_.join();
    lock.lock();
    if (running_) return;
  }
  // The negative pid signals the whole process group the child made with setpgid, and waitpid
  // reaps it so no zombie stays.
  if (pid_ > 0) {
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  {
    std::lock_guard<std::mutex> w(writeMutex_);
    if (writeFd_ >= 0) {
      close(writeFd_);
      writeFd_ = -1;
    }
  }
  // The old process's profile is removed before StartLocked creates a fresh one.
  if (!profile_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(profile_, ec);
    profile_.clear();
  }
  StartLocked();
}

// Called with mutex_ and startMutex_ held; it releases mutex_ around the handshake and takes it
// back before returning or throwing, so the caller's unique_lock still owns it afterwards.
void EngineImpl::StartLocked() {
  std::string exe = options_.executable.empty() ? DefaultEngineExecutable() : options_.executable;
  std::string base = options_.dataFolder;
  if (base.empty()) base = rtl::NativePath(rtl::ConfigDir()) + "/browser";
  std::error_code ec;
  std::filesystem::create_directories(base, ec);
  RemoveAbandonedProfiles(base);
  // mkdtemp overwrites the trailing XXXXXX in place, so it needs the writable NUL-terminated copy
  // in buf.
  std::string templ = base + "/profile-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) throw EBrowserError("cannot create the browser profile folder under " + base);
  profile_ = buf.data();

  // toEngine: we write, the engine reads on descriptor 3.
  // fromEngine: the engine writes on descriptor 4, we read.
  int toEngine[2], fromEngine[2];
  // O_CLOEXEC keeps these ends out of any other process started meanwhile; the child's dup2 copies
  // onto 3 and 4 do not carry the flag and so survive exec.
  if (pipe2(toEngine, O_CLOEXEC) != 0) throw EBrowserError("cannot create the browser pipe");
  if (pipe2(fromEngine, O_CLOEXEC) != 0) {
    close(toEngine[0]);
    close(toEngine[1]);
    throw EBrowserError("cannot create the browser pipe");
  }

  std::vector<std::string> args = EngineCommandLine(exe, profile_, options_.trustedPublicKeys);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string logPath = profile_ + "/engine.log";

  pid_t parent = getpid();
  // argv and logPath are built before the fork because the child only makes calls permitted
  // between fork and exec.
  pid_t pid = Launch([&]() -> pid_t {
    pid_t child = fork();
    if (child != 0) return child;
    // Child: only async-signal-safe calls until exec.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    // Moving both ends to 10 or above keeps the dup2 calls from clobbering each other: were
    // fromEngine[1] descriptor 3, dup2(in, 3) would close it before it reached 4.
    int in = fcntl(toEngine[0], F_DUPFD, 10);
    int out = fcntl(fromEngine[1], F_DUPFD, 10);
    if (in < 0 || out < 0) _exit(127);
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
    }
    if (dup2(in, 3) < 0 || dup2(out, 4) < 0) _exit(127);
    // Every other inherited descriptor goes, the copies at 10 and above included; stdin, stdout,
    // stderr, 3 and 4 remain.
    for (int fd = 5; fd < 1024; ++fd) close(fd);
    execv(argv[0], argv.data());
    _exit(127);
  });
  if (pid < 0) {
    close(toEngine[0]); close(toEngine[1]); close(fromEngine[0]); close(fromEngine[1]);
    throw EBrowserError("cannot start the browser engine");
  }
  // The parent sets the group too, so a kill(-pid) made before the child ran its own setpgid still
  // reaches it.
  setpgid(pid, pid);
  // The parent closes the child's ends so the reader sees end of file once the engine exits.
  close(toEngine[0]);
  close(fromEngine[1]);
  pid_ = pid;
  {
    std::lock_guard<std::mutex> w(writeMutex_);
    writeFd_ = toEngine[1];
  }
  readerEnded_ = false;
  // Each start gets a new generation; the reader carries it so an old reader ending later cannot
  // mark this process as stopped.
  uint64_t gen = ++generation_;
  running_ = true;
  int readFd = fromEngine[0];
  reader_ = std::thread([this, readFd, gen] { ReaderLoop(readFd, gen); });

  // The engine answers once it is up; a version query is the handshake.
  // It runs without the lock held (the reader needs it, and a shutdown may
  // come meanwhile).
  mutex_.unlock();
  bool answered = true;
  try {
    // Up to 30000 ms for the engine to answer; CallRunning takes mutex_ itself, which is why it is
    // released around this call.
    CallRunning("Browser.getVersion", Json::object(), std::string(), 30000);
  } catch (...) {
    answered = false;
  }
  mutex_.lock();
  // Fails if there was no answer, a newer start replaced this process, or the process ended
  // meanwhile; the process is stopped only if it is still this start's.
  if (!answered || generation_ != gen || !running_) {
    if (generation_ == gen) StopProcess(false);
    throw EBrowserError("the browser engine did not start (" + exe + ")");
  }
  // Set only after the handshake; StopProcess sends Browser.close only to a started engine.
  started_ = true;
}

// Messages end with a NUL; an incomplete tail stays in buffer for the next read, e.g. a chunk
// "{a}\0{b" handles "{a}" and keeps "{b". A read of 0 bytes, end of file, ends the loop.
void EngineImpl::ReaderLoop(int fd, uint64_t generation) {
  std::string buffer;
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    buffer.append(chunk, size_t(n));
    size_t start = 0;
    for (;;) {
      size_t end = buffer.find('\0', start);
      if (end == std::string::npos) break;
      HandleMessage(buffer.substr(start, end - start), generation);
      start = end + 1;
    }
    buffer.erase(0, start);
  }
  close(fd);
  OnReaderEnd(generation);
}

void EngineImpl::HandleMessage(const std::string& text, uint64_t generation) {
  // Parsing without exceptions: text that is not valid JSON, or not an object, is dropped.
  Json msg = Json::parse(text, nullptr, false);
  if (msg.is_discarded() || !msg.is_object()) return;
  if (msg.contains("id")) {
    int id = msg.value("id", 0);
    std::shared_ptr<Pending> p;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = pending_.find(id);
      // Replies whose id is no longer pending, forgotten after a timeout or sent by the dialog
      // handling below, are ignored.
      if (it == pending_.end()) return;
      p = it->second;
      pending_.erase(it);
      if (msg.contains("error")) {
        p->error = msg["error"].value("message", std::string("error"));
        // An empty message is replaced so that a non-empty error always marks a failed call for
        // CallRunningAll.
        if (p->error.empty()) p->error = "error";
      } else {
        p->result = msg.value("result", Json::object());
      }
      p->done = true;
    }
    // Callbacks run later on the event thread through Post; blocked callers are woken after mutex_
    // is released.
    if (p->callback) {
      Post([p] { p->callback(p->result, p->error); });
    } else {
      replyCv_.notify_all();
    }
    return;
  }
  std::string method = msg.value("method", std::string());
  std::string session = msg.value("sessionId", std::string());
  Json params = msg.value("params", Json::object());
  // Answered on the reader thread: with no policy registered for the session, the dialog is
  // dismissed with accept false. The reply to this command is dropped, since its id is never put
  // in pending_, and a write failure is ignored.
  if (method == "Page.javascriptDialogOpening") {
    // Answered here: the page is blocked until it is, and the user-interface
    // thread may be waiting for that very page.
    DialogPolicy policy;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = dialogPolicies_.find(session);
      if (it != dialogPolicies_.end()) policy = it->second;
    }
    std::string type = params.value("type", std::string());
    bool accept = policy ? policy(type, params.value("message", std::string())) : false;
    Json m = {{"id", 0}, {"method", "Page.handleJavaScriptDialog"},
              {"params", {{"accept", accept}}}, {"sessionId", session}};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      m["id"] = nextId_++;
    }
    try {
      Write(m);
    } catch (const EBrowserError&) {
    }
  }
  // Every event, the dialog one included, is queued for ProcessEvents. Listeners are copied and
  // each is checked again before the call, so a listener removed by an earlier one is skipped and
  // the loop stays valid.
  Post([this, method = std::move(method), session = std::move(session), params = std::move(params)] {
    if (session.empty()) {
      auto listeners = browserListeners_;
      for (BrowserListener* l : listeners) {
        if (std::find(browserListeners_.begin(), browserListeners_.end(), l) != browserListeners_.end())
          l->OnBrowserEvent(method, params);
      }
      return;
    }
    auto it = sessions_.find(session);
    if (it != sessions_.end()) it->second->OnSessionEvent(method, params);
  });
  (void)generation;
}

// running_ and started_ are cleared only if the ending reader belongs to the current generation;
// every pending call fails with "has ended", waking blocked callers and posting callbacks, before
// listeners are told the engine was lost.
void EngineImpl::OnReaderEnd(uint64_t generation) {
  std::vector<std::shared_ptr<Pending>> failed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (generation_ == generation) {
      running_ = false;
      started_ = false;
    }
    for (auto& [id, p] : pending_) {
      p->error = "the browser engine has ended";
      p->done = true;
      failed.push_back(p);
    }
    pending_.clear();
    readerEnded_ = true;
  }
  replyCv_.notify_all();
  readerEndCv_.notify_all();
  for (auto& p : failed) {
    if (p->callback) Post([p] { p->callback(p->result, p->error); });
  }
  Post([this, generation] {
    auto listeners = browserListeners_;
    for (BrowserListener* l : listeners) {
      if (std::find(browserListeners_.begin(), browserListeners_.end(), l) != browserListeners_.end())
        l->OnEngineLost(generation);
    }
  });
}

void EngineImpl::Write(const Json& message) {
  // The replace handler substitutes invalid UTF-8 in strings instead of throwing; the NUL is the
  // message terminator the engine expects.
  std::string text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  text.push_back('\0');
  // The descriptor belongs to writeMutex_ alone (taken after mutex_ where
  // both are needed), so a writer never waits for mutex_.
  std::lock_guard<std::mutex> lock(writeMutex_);
  if (writeFd_ < 0 || !WriteAll(writeFd_, text.data(), text.size()))
    throw EBrowserError("the browser engine is not running");
}

Json EngineImpl::Call(const std::string& method, const Json& params, const std::string& sessionId,
                      DWORD timeoutMs) {
  // The first call starts the engine on demand.
  if (!running_) EnsureStarted();
  return CallRunning(method, params, sessionId, timeoutMs);
}

// The answer is entered in pending_ before the message is built and sent, so a reply arriving at
// once always finds it.
Json EngineImpl::Filed(const std::string& method, const Json& params, const std::string& sessionId,
                       const std::shared_ptr<Pending>& answer, int& id) {
  Json m = {{"method", method}, {"params", params}};
  if (!sessionId.empty()) m["sessionId"] = sessionId;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = nextId_++;
    pending_[id] = answer;
  }
  m["id"] = id;
  return m;
}

Json EngineImpl::CallRunning(const std::string& method, const Json& params, const std::string& sessionId,
                             DWORD timeoutMs) {
  return CallRunningAll({{method, params}}, sessionId, timeoutMs).front();
}

// All commands are written first, then answers are awaited in order against one shared deadline; a
// timeout of 0 takes callTimeoutMs from the options. With three commands and 5000 ms, all three
// must answer within those 5 s together.
std::vector<Json> EngineImpl::CallRunningAll(const std::vector<Command>& commands, const std::string& sessionId,
                                             DWORD timeoutMs) {
  if (timeoutMs == 0) timeoutMs = Options().callTimeoutMs;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::vector<std::pair<int, std::shared_ptr<Pending>>> sent;
  // Answers still to come are not waited for any more.
  auto forgetFrom = [&](size_t first) {
    // Must run with mutex_ held, as pending_ is guarded by it.
    for (size_t i = first; i < sent.size(); ++i) pending_.erase(sent[i].first);
  };
  for (const auto& [method, params] : commands) {
    auto p = std::make_shared<Pending>();
    int id;
    Json m = Filed(method, params, sessionId, p, id);
    sent.emplace_back(id, p);
    try {
      Write(m);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      forgetFrom(0);
      throw;
    }
  }
  std::vector<Json> results;
  std::unique_lock<std::mutex> lock(mutex_);
  for (size_t i = 0; i < sent.size(); ++i) {
    const std::shared_ptr<Pending>& p = sent[i].second;
    const std::string& method = commands[i].first;
    if (!replyCv_.wait_until(lock, deadline, [&] { return p->done; })) {
      // On a timeout, this answer and all later ones are forgotten; on an error, HandleMessage has
      // already removed this one, so only later ones are.
      forgetFrom(i);
      throw EBrowserError("the browser engine did not answer " + method + " in time", HRESULT(0x800705B4));
    }
    if (!p->error.empty()) {
      forgetFrom(i + 1);
      throw EBrowserError(method + ": " + p->error);
    }
    results.push_back(p->result);
  }
  return results;
}

void EngineImpl::CallAsync(const std::string& method, const Json& params, const std::string& sessionId,
                           Callback callback) {
  if (!running_) EnsureStarted();
  auto p = std::make_shared<Pending>();
  // A callback is always set, so HandleMessage and OnReaderEnd can invoke it without a check.
  p->callback = callback ? std::move(callback) : Callback([](const Json&, const std::string&) {});
  int id;
  Json m = Filed(method, params, sessionId, p, id);
  try {
    // A write failure is reported through the posted callback rather than thrown, so callers see
    // one path for every outcome.
    Write(m);
  } catch (const EBrowserError& e) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pending_.erase(id);
    }
    p->error = e.what();
    Post([p] { p->callback(p->result, p->error); });
  }
}

void EngineImpl::AddSessionListener(const std::string& sessionId, SessionListener* l) { sessions_[sessionId] = l; }

void EngineImpl::RemoveSessionListener(const std::string& sessionId) {
  sessions_.erase(sessionId);
  std::lock_guard<std::mutex> lock(mutex_);
  dialogPolicies_.erase(sessionId);
}

void EngineImpl::AddBrowserListener(BrowserListener* l) { browserListeners_.push_back(l); }

void EngineImpl::RemoveBrowserListener(BrowserListener* l) {
  browserListeners_.erase(std::remove(browserListeners_.begin(), browserListeners_.end(), l),
                          browserListeners_.end());
}

void EngineImpl::SetDialogPolicy(const std::string& sessionId, DialogPolicy policy) {
  std::lock_guard<std::mutex> lock(mutex_);
  dialogPolicies_[sessionId] = std::move(policy);
}

// wake_ is copied under queueMutex_ and called after it is released, so a wake callback that posts
// or takes the lock does not deadlock.
void EngineImpl::Wake() {
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    wake = wake_;
  }
  if (wake) wake();
}

// Both kinds of waiter are woken: threads blocked in WaitForEvents, and whatever loop wake_
// notifies.
void EngineImpl::Post(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(work));
  }
  queueCv_.notify_all();
  Wake();
}

// Items are popped one at a time with the lock released while each runs, so work may Post more,
// and that is run in the same call; returns whether anything ran.
bool EngineImpl::ProcessEvents() {
  bool any = false;
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard<std::mutex> lock(queueMutex_);
      if (queue_.empty()) break;
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    any = true;
    work();
  }
  return any;
}

// Only waits: true as soon as the queue is non-empty, false after timeoutMs with nothing queued;
// running the items is ProcessEvents' job.
bool EngineImpl::WaitForEvents(DWORD timeoutMs) {
  std::unique_lock<std::mutex> lock(queueMutex_);
  return queueCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !queue_.empty(); });
}

bool EngineImpl::HasPendingEvents() const {
  std::lock_guard<std::mutex> lock(queueMutex_);
  return !queue_.empty();
}

// The polite path sends Browser.close and waits up to shutdownTimeoutMs for the reader to end;
// adopt_lock and release borrow the caller's hold on mutex_ without unlocking it on exit.
void EngineImpl::StopProcess(bool polite) {
  // Called with mutex_ held.
  if (pid_ <= 0) return;
  int pid = pid_;
  // An engine that has not answered yet does not read its pipe either.
  polite = polite && started_;
  if (polite && running_) {
    // Ask the engine to close; it then ends its end of the pipe.
    int id = nextId_++;
    Json m = {{"id", id}, {"method", "Browser.close"}, {"params", Json::object()}};
    std::string text = m.dump();
    text.push_back('\0');
    {
      std::lock_guard<std::mutex> w(writeMutex_);
      if (writeFd_ >= 0) WriteAll(writeFd_, text.data(), text.size());
    }
    std::unique_lock<std::mutex> lock(mutex_, std::adopt_lock);
    readerEndCv_.wait_for(lock, std::chrono::milliseconds(options_.shutdownTimeoutMs), [&] { return readerEnded_; });
    lock.release();
  }
  // Give the process a moment to leave after its pipe closed; then make sure.
  bool exited = false;
  // Up to 50 checks 20 ms apart, about one second, with mutex_ released while sleeping.
  for (int i = 0; i < 50 && polite; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      exited = true;
      break;
    }
    mutex_.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    mutex_.lock();
  }
  // The group is killed either way, so helper processes left behind after the main process exits
  // go too; waitpid blocks only if the process was not reaped above.
  kill(-pid, SIGKILL);
  if (!exited) waitpid(pid, nullptr, 0);
  pid_ = 0;
  {
    std::lock_guard<std::mutex> w(writeMutex_);
    if (writeFd_ >= 0) {
      close(writeFd_);
      writeFd_ = -1;
    }
  }
  running_ = false;
  started_ = false;
}

// epoch_ is raised before stopping, so any EnsureStartedFor holding an older epoch throws instead
// of starting a new engine.
void EngineImpl::Shutdown() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Work begun before this point (a start on a page's thread, pages being
  // opened) no longer starts the engine.
  ++epoch_;
  StopProcess(true);
  lock.unlock();
  // A start under way fails once its process is gone.
  std::lock_guard<std::mutex> start(startMutex_);
  // Joined under startMutex_, so no start can create a new reader or profile while this one is
  // cleaned up.
  if (reader_.joinable()) reader_.join();
  lock.lock();
  if (!profile_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(profile_, ec);
    profile_.clear();
  }
}

// ------------------------------------------------------------------ Engine

Engine& Engine::Instance() {
  // A function-local static is constructed once, on first use, even when several threads call this
  // together.
  static Engine engine;
  return engine;
}

Engine::Engine() : impl_(std::make_unique<EngineImpl>()) {}
Engine::~Engine() = default;

void Engine::Configure(const EngineOptions& options) { impl_->Configure(options); }
EngineOptions Engine::Options() const { return impl_->Options(); }
void Engine::SetWakeCallback(std::function<void()> wake) { impl_->SetWakeCallback(std::move(wake)); }
void Engine::EnsureStarted() { impl_->EnsureStarted(); }
bool Engine::Running() const { return impl_->Running(); }
bool Engine::Started() const { return impl_->Started(); }
uint64_t Engine::Epoch() const { return impl_->Epoch(); }
uint64_t Engine::Generation() const { return impl_->Generation(); }
int Engine::ProcessId() const { return impl_->ProcessId(); }
std::string Engine::ProfileFolder() const { return impl_->ProfileFolder(); }
bool Engine::ProcessEvents() { return impl_->ProcessEvents(); }
bool Engine::WaitForEvents(DWORD timeoutMs) { return impl_->WaitForEvents(timeoutMs); }
bool Engine::HasPendingEvents() const { return impl_->HasPendingEvents(); }
void Engine::Shutdown() { impl_->Shutdown(); }

}  // namespace web
