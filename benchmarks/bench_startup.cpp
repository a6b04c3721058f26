// Start-up: the time from launching the program (the maker's server and the
// web translator running on loopback) until the first screen on which the
// catalogue tree is drawn with its folders, and stays so, has gone to the
// headless display: what a user waits for. The program loads the catalogue
// on a one-shot timer 1000 ms after its first activation; the goal is the
// tree on screen within 100 ms of that timer's due time (a timer that fires
// late counts against it). Also the first frame showing the main window
// painted (the tree still empty then).
// Reference: the browser engine alone starting and loading a blank page (the
// program's own engine command line, driven over its DevTools pipe: started,
// a page target created, attached and navigated to about:blank, until its
// load event).
//
//   bench_startup [rounds] [--program PATH] [--settle MS] [--courses N]
//
// --program measures another build of the program; --settle is how long each
// run of the program goes on after its first frame before it ends by itself
// (the tree must stay drawn meanwhile; default 3000 ms); --courses gives the
// maker's catalogue N courses at its top level (the sample's settings,
// members and pages kept) instead of the sample catalogue. The program tells
// the moments on its error output under TESSIVO_FIRST_FRAME=1: its first
// frame, its first activation (as the window's activation handler starts),
// the catalogue timer's firing and each time the screen shown starts or
// stops showing the drawn tree.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench.h"
#include "platform/web/engine.h"

namespace {

using Json = nlohmann::json;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

// Reads one line from fd within the time left (false at end, error or time-out).
bool ReadLine(int fd, std::string& buffer, std::string& line, double deadline) {
  for (;;) {
    size_t nl = buffer.find('\n');
    if (nl != std::string::npos) {
      line = buffer.substr(0, nl);
      buffer.erase(0, nl + 1);
      return true;
    }
    int left = int((deadline - Now()) * 1000);
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) return false;
    char chunk[4096];
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer.append(chunk, size_t(n));
  }
}

// ------------------------------------------------------------------ services

struct Service {
  pid_t pid = -1;
  int port = 0;
};

bool StartService(Service& s, const std::string& program, const std::vector<std::string>& options = {}) {
  int out[2];
  if (pipe(out) != 0) return false;
  std::fflush(nullptr);
  s.pid = fork();
  if (s.pid == 0) {
    dup2(out[1], 1);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 2);  // a log line a request: not wanted here
    close(out[0]);
    std::vector<std::string> args = {program, "--host", "127.0.0.1", "--port", "0"};
    args.insert(args.end(), options.begin(), options.end());
    auto argv = Argv(args);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string buffer, line;
  bool ok = ReadLine(out[0], buffer, line, Now() + 15);
  close(out[0]);
  size_t colon = ok ? line.rfind(':') : std::string::npos;
  if (colon == std::string::npos) return false;
  s.port = std::atoi(line.c_str() + colon + 1);
  return s.port > 0;
}

void StopService(Service& s) {
  if (s.pid <= 0) return;
  kill(s.pid, SIGTERM);
  waitpid(s.pid, nullptr, 0);
  s.pid = -1;
}

// A store of the sample data whose free catalogue is `courses` courses at
// its top level; its path ("" when it could not be made).
std::string LargeCatalogueStore(const std::string& dir, const std::string& bin, int courses) {
  const std::string sample = std::string(TESS_SOURCE_DIR) + "/data/sample";
  std::ifstream in(sample + "/catalogue.json");
  Json root = Json::parse(in, nullptr, false);
  if (!root.is_object()) return std::string();
  Json free = Json::array();
  for (int i = 1; i <= courses; ++i)
    free.push_back({{"name", "Course " + std::to_string(i)}, {"note", "note " + std::to_string(i)},
                    {"info", "what course " + std::to_string(i) + " teaches"}});
  root["catalogues"]["free"] = free;
  const std::string data = dir + "/catalogue-data";
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  std::ofstream(data + "/catalogue.json") << root.dump();
  const Json pages = root.value("pages", Json::object());
  for (const auto& [key, page] : pages.items())
    std::filesystem::copy_file(sample + "/" + page.get<std::string>(), data + "/" + page.get<std::string>(),
                               std::filesystem::copy_options::overwrite_existing, ec);
  const std::string db = dir + "/maker.db";
  if (bench::RunProcess({bin + "/maker-seed", "--data", data, "--db", db}).status != 0) return std::string();
  return db;
}

// ------------------------------------------------------------------ the program

struct ProgramRun {
  double firstFrame = -1;  // seconds from launch; -1: never seen
  double catalogue = -1;   // the tree drawn from then on; -1: never, or gone again
  double activated = -1;   // the program's own figures, from its start
  double timerOwn = -1;
  double catalogueOwn = -1;
  int status = 0;
};

// "tessivo: <what> after <n> ms": n in seconds, or -1 when the line is another.
double Moment(const std::string& line, const std::string& what) {
  const std::string head = "tessivo: " + what + " after ";
  const size_t at = line.find(head);
  return at == std::string::npos ? -1 : std::atof(line.c_str() + at + head.size()) / 1000;
}

ProgramRun RunProgram(const std::string& program, const Service& maker, const Service& translator,
                      const std::string& script) {
  ProgramRun r;
  const std::string config = bench::ScratchDir("startup-config");
  int err[2];
  if (pipe(err) != 0) return r;
  std::fflush(nullptr);
  const double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    setenv("TESSIVO_DISPLAY", "headless", 1);
    setenv("TESSIVO_CONFIG_DIR", config.c_str(), 1);
    setenv("TESSIVO_MAKER_URL", ("http://127.0.0.1:" + std::to_string(maker.port)).c_str(), 1);
    setenv("TESSIVO_TRANSLATOR_URL", ("http://127.0.0.1:" + std::to_string(translator.port) + "/").c_str(), 1);
    setenv("TESSIVO_FIRST_FRAME", "1", 1);
    setenv("TESSIVO_SCRIPT", script.c_str(), 1);
    unsetenv("TESSIVO_SCREENSHOT");
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err[1], 2);
    close(err[0]);
    std::vector<std::string> args = {program};
    auto argv = Argv(args);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(err[1]);
  std::string buffer, line;
  const double deadline = start + 60;
  while (ReadLine(err[0], buffer, line, deadline)) {
    if (r.firstFrame < 0 && line.find("tessivo: first frame") != std::string::npos) r.firstFrame = Now() - start;
    if (double t = Moment(line, "activated"); t >= 0 && r.activated < 0) r.activated = t;
    if (double t = Moment(line, "catalogue timer"); t >= 0 && r.timerOwn < 0) r.timerOwn = t;
    if (double t = Moment(line, "catalogue shown"); t >= 0) {
      r.catalogue = Now() - start;
      r.catalogueOwn = t;
    }
    if (Moment(line, "catalogue gone") >= 0) r.catalogue = r.catalogueOwn = -1;
  }
  close(err[0]);
  int status = 0;
  if (Now() >= deadline) kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::error_code ec;
  std::filesystem::remove_all(config, ec);
  return r;
}

// ------------------------------------------------------------------ the engine alone

// Starts the engine, makes a page, navigates it to about:blank and returns
// the seconds until its load event (-1 on failure).
double RunEngineAlone() {
  const std::string profile = bench::ScratchDir("startup-engine");
  std::vector<std::string> args = web::EngineCommandLine(web::DefaultEngineExecutable(), profile, {});
  int toEngine[2], fromEngine[2];
  if (pipe(toEngine) != 0 || pipe(fromEngine) != 0) return -1;
  std::fflush(nullptr);
  const double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    int in = fcntl(toEngine[0], F_DUPFD, 10);
    int out = fcntl(fromEngine[1], F_DUPFD, 10);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    dup2(in, 3);
    dup2(out, 4);
    for (int fd = 5; fd < 1024; ++fd) close(fd);
    auto argv = Argv(args);
    execv(argv[0], argv.data());
    _exit(127);
  }
  setpgid(pid, pid);
  close(toEngine[0]);
  close(fromEngine[1]);
  const int wfd = toEngine[1], rfd = fromEngine[0];
  std::string buffer;
  int nextId = 1;
  auto send = [&](const std::string& method, const Json& params, const std::string& session) {
    Json m = {{"id", nextId}, {"method", method}, {"params", params}};
    if (!session.empty()) m["sessionId"] = session;
    std::string text = m.dump();
    text.push_back('\0');
    if (write(wfd, text.data(), text.size()) != ssize_t(text.size())) return -1;
    return nextId++;
  };
  // The next message that matches (a reply by id, or an event by name).
  auto next = [&](int id, const std::string& event, Json& out) {
    const double deadline = Now() + 30;
    for (;;) {
      size_t end = buffer.find('\0');
      while (end != std::string::npos) {
        Json m = Json::parse(buffer.substr(0, end), nullptr, false);
        buffer.erase(0, end + 1);
        if (m.is_object() && ((id > 0 && m.value("id", 0) == id) ||
                              (!event.empty() && m.value("method", std::string()) == event))) {
          out = m;
          return !m.contains("error");
        }
        end = buffer.find('\0');
      }
      int left = int((deadline - Now()) * 1000);
      if (left <= 0) return false;
      pollfd p{rfd, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) return false;
      char chunk[65536];
      ssize_t n = read(rfd, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer.append(chunk, size_t(n));
    }
  };
  double loaded = -1;
  Json m;
  if (next(send("Browser.getVersion", Json::object(), ""), "", m) &&
      next(send("Target.createTarget", {{"url", "about:blank"}}, ""), "", m)) {
    std::string target = m["result"].value("targetId", std::string());
    if (next(send("Target.attachToTarget", {{"targetId", target}, {"flatten", true}}, ""), "", m)) {
      std::string session = m["result"].value("sessionId", std::string());
      if (next(send("Page.enable", Json::object(), session), "", m)) {
        send("Page.navigate", {{"url", "about:blank"}}, session);
        if (next(0, "Page.loadEventFired", m)) loaded = Now() - start;
      }
    }
  }
  send("Browser.close", Json::object(), "");
  bool exited = false;
  for (int i = 0; i < 150 && !exited; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) exited = true;
    else usleep(20000);
  }
  kill(-pid, SIGKILL);
  if (!exited) waitpid(pid, nullptr, 0);
  close(wfd);
  close(rfd);
  std::error_code ec;
  std::filesystem::remove_all(profile, ec);
  return loaded;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 7;
  int settleMs = 3000;
  int courses = 0;
  std::string program = bench::Beside("../bin/tessivo");
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--program" && i + 1 < argc) program = argv[++i];
    else if (a == "--settle" && i + 1 < argc) settleMs = std::atoi(argv[++i]);
    else if (a == "--courses" && i + 1 < argc) courses = std::max(0, std::atoi(argv[++i]));
    else rounds = std::max(1, std::atoi(a.c_str()));
  }
  const std::string bin = bench::Beside("../bin");
  if (access(program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "bench_startup: no program at %s\n", program.c_str());
    return 2;
  }
  const std::string dir = bench::ScratchDir("startup");
  std::vector<std::string> makerOptions;
  if (courses > 0) {
    const std::string db = LargeCatalogueStore(dir, bin, courses);
    if (db.empty()) {
      std::fprintf(stderr, "bench_startup: the catalogue of %d courses could not be made\n", courses);
      return 2;
    }
    makerOptions = {"--db", db};
  }
  Service maker, translator;
  if (!StartService(maker, bin + "/maker-server", makerOptions) ||
      !StartService(translator, bin + "/translator-server")) {
    std::fprintf(stderr, "bench_startup: the services did not start (%s)\n", bin.c_str());
    StopService(maker);
    StopService(translator);
    return 2;
  }
  const std::string script = dir + "/settle.txt";
  std::ofstream(script) << "wait " << settleMs << "\nquit\n";

  int failures = 0;
  std::vector<double> firstFrames, afterTimer, timerLate, afterFiring;
  bench::Pair pair = bench::Paired(
      rounds,
      [&] {
        ProgramRun p = RunProgram(program, maker, translator, script);
        bench::Run r;
        r.wall = p.catalogue;
        r.status = p.catalogue < 0 || p.firstFrame < 0 || p.activated < 0 ? 1 : p.status;
        if (r.status) ++failures;
        firstFrames.push_back(p.firstFrame);
        if (p.activated >= 0 && p.catalogueOwn >= 0) afterTimer.push_back(p.catalogueOwn - p.activated - 1.0);
        if (p.activated >= 0 && p.timerOwn >= 0) timerLate.push_back(p.timerOwn - p.activated - 1.0);
        if (p.timerOwn >= 0 && p.catalogueOwn >= 0) afterFiring.push_back(p.catalogueOwn - p.timerOwn);
        return r;
      },
      [&] {
        bench::Run r;
        r.wall = RunEngineAlone();
        if (r.wall < 0) {
          r.status = 1;
          ++failures;
        }
        return r;
      });
  StopService(maker);
  StopService(translator);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::printf("start-up, %d paired runs (medians); the program's services on loopback, headless display; %s\n",
              rounds, courses > 0 ? ("a catalogue of " + std::to_string(courses) + " courses").c_str()
                                  : "the sample catalogue");
  const char* reference = "browser engine alone: started as the program starts it, one blank page loaded";
  bench::Report("launch to catalogue tree on screen", pair.project.wall, reference, pair.reference.wall, "s");
  bench::Report("launch to first main-window frame", bench::Median(firstFrames), reference, pair.reference.wall, "s");
  std::printf("the reference starts the program's browser engine with the program's own command line, makes a "
              "page, navigates it to about:blank and stops at its load event: the part of the start no program "
              "with this engine can skip\n");
  const double late = bench::Median(afterTimer);
  std::printf("catalogue tree on screen %.0f ms after the one-shot catalogue timer's due time (1000 ms from the "
              "first activation; the timer fired %.0f ms late, the tree was shown %.0f ms after it fired); goal: "
              "at most 100 ms: %s\n",
              late * 1000, bench::Median(timerLate) * 1000, bench::Median(afterFiring) * 1000,
              !afterTimer.empty() && late <= 0.1 ? "met" : "not met");
  std::string each;
  for (double t : afterTimer) each += (each.empty() ? "" : ", ") + std::to_string(int(t * 1000 + 0.5));
  std::printf("each run, ms after the timer's due time: %s\n", each.c_str());
  if (failures) std::fprintf(stderr, "bench_startup: %d runs failed or ended with an error\n", failures);
  return failures ? 1 : 0;
}
