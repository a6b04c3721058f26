/*
 * Runs benchmark work in child processes and collects wall time, CPU time and resident memory for
 * each run, then reduces paired rounds to medians and prints one report line per measure.
 * RunProcess and RunForked fork, note the start time and hand the child to Wait, which reaps it
 * and reads its rusage. The memory the work itself took comes from two /proc/self/status snapshots
 * taken in the child around the work. RunForked passes them back through a shared anonymous
 * mapping, and RunSelf and MeasureWork pass them through a file named in an environment variable;
 * SetWork turns the pair into startRssKb and workRssKb.
 */
#include "bench.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace bench {
namespace {

// Steady-clock seconds from an arbitrary epoch; only differences between two calls mean anything.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Run Wait(pid_t pid, double start) {
  Run r;
  int status = 0;
  rusage ru{};
  // Blocks until the child exits and fills ru with the child's own user and system time and peak
  // resident set.
  wait4(pid, &status, 0, &ru);
  r.wall = Now() - start;
  r.cpu = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
  r.maxRssKb = ru.ru_maxrss;
  // A child killed by a signal reports 128 plus the signal number, as shells do; SIGKILL gives
  // 137.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

}  // namespace

Run RunProcess(const std::vector<std::string>& argv, bool keepOutput) {
  std::fflush(nullptr);  // nothing buffered may be written twice
  double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    if (!keepOutput) {
      dup2(null, 1);
      dup2(null, 2);
    }
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails; _exit skips the atexit handlers and stdio buffers copied
    // from the parent.
    _exit(127);
  }
  return Wait(pid, start);
}

namespace {
// Figures of this process from /proc/self/status, in kB.
struct Resident {
  long rss = 0, peak = 0, file = 0;
};
Resident ReadResident() {
  Resident r;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      // Every line is tried against all three patterns; a field changes only on the line whose
      // prefix matches, and a missing line leaves it 0.
      std::sscanf(line, "VmRSS: %ld", &r.rss);
      std::sscanf(line, "VmHWM: %ld", &r.peak);
      std::sscanf(line, "RssFile: %ld", &r.file);
    }
    std::fclose(f);
  }
  return r;
}

// The work's memory from the figures before and after it (see Run).
void SetWork(Run& r, const Resident& before, const Resident& after) {
  // Example: rss before 4000, peak after 10000, ru_maxrss 9000, file pages 1500 to 2500 gives
  // 10000 - 4000 - 1000 = 5000 kB.
  r.startRssKb = before.rss;
  // Pages of the program and its libraries that the work faults in (shared
  // with every other process that maps them) are not memory the work takes.
  r.workRssKb = std::max(after.peak, r.maxRssKb) - before.rss - std::max(0L, after.file - before.file);
}

constexpr const char* kFiguresVariable = "TESS_BENCH_FIGURES";

}  // namespace

Run RunForked(const std::function<int()>& fn) {
  std::fflush(nullptr);
  // The child's figures before and after fn, handed back through a shared page.
  auto* shared = static_cast<Resident*>(
      mmap(nullptr, 2 * sizeof(Resident), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    // If mmap failed, fn still runs, but startRssKb and workRssKb stay 0.
    if (shared != MAP_FAILED) shared[0] = ReadResident();
    int rc = fn();
    // _exit does not flush stdio, so the child's output is flushed here.
    std::fflush(nullptr);
    if (shared != MAP_FAILED) shared[1] = ReadResident();
    _exit(rc);
  }
  Run r = Wait(pid, start);
  if (shared != MAP_FAILED) {
    SetWork(r, shared[0], shared[1]);
    munmap(shared, 2 * sizeof(Resident));
  }
  return r;
}

Run RunSelf(const std::vector<std::string>& args) {
  const std::string figures = ScratchDir("figures") + "/work";
  // Set before the fork so the child inherits it, and unset after the run so later children do not
  // write figures.
  setenv(kFiguresVariable, figures.c_str(), 1);
  std::vector<std::string> argv{"/proc/self/exe"};
  argv.insert(argv.end(), args.begin(), args.end());
  Run r = RunProcess(argv);
  unsetenv(kFiguresVariable);
  Resident rec[2];
  if (FILE* f = std::fopen(figures.c_str(), "rb")) {
    // Only a complete pair of snapshots is used; otherwise the memory fields stay 0.
    if (std::fread(rec, sizeof rec, 1, f) == 1) SetWork(r, rec[0], rec[1]);
    std::fclose(f);
  }
  // Removes the whole fresh folder made by ScratchDir, not only the figures file.
  std::filesystem::remove_all(std::filesystem::path(figures).parent_path());
  return r;
}

int MeasureWork(const std::function<int()>& fn) {
  const char* figures = std::getenv(kFiguresVariable);
  Resident rec[2];
  rec[0] = ReadResident();
  int rc = fn();
  rec[1] = ReadResident();
  // Outside a RunSelf child, fn still runs and the snapshots are dropped.
  if (figures) {
    if (FILE* f = std::fopen(figures, "wb")) {
      std::fwrite(rec, sizeof rec, 1, f);
      std::fclose(f);
    }
  }
  return rc;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  // An even count averages the two middle values, so {1, 3, 5, 9} gives 4.
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Pair Paired(int rounds, const std::function<Run()>& project, const std::function<Run()>& reference) {
  std::vector<Run> p, r;
  // Alternating project and reference each round spreads any drift in the machine over both.
  for (int i = 0; i < rounds; ++i) {
    p.push_back(project());
    r.push_back(reference());
  }
  auto med = [](const std::vector<Run>& runs) {
    Run m;
    std::vector<double> wall, cpu, rss, startRss, workRss;
    for (auto& x : runs) {
      wall.push_back(x.wall);
      cpu.push_back(x.cpu);
      rss.push_back(double(x.maxRssKb));
      startRss.push_back(double(x.startRssKb));
      workRss.push_back(double(x.workRssKb));
      // A failing round's status survives the medians; if several rounds fail, the last one's
      // status is kept.
      if (x.status) m.status = x.status;
    }
    m.wall = Median(wall);
    m.cpu = Median(cpu);
    m.maxRssKb = long(Median(rss));
    m.startRssKb = long(Median(startRss));
    m.workRssKb = long(Median(workRss));
    return m;
  };
  return {med(p), med(r)};
}

void Report(const std::string& measure, double project, const std::string& reference, double ref,
            const std::string& unit) {
  std::printf("%-34s project %10.4f %s   reference (%s) %10.4f %s   ratio %.3g\n", measure.c_str(), project,
              unit.c_str(), reference.c_str(), ref, unit.c_str(), ref > 0 ? project / ref : 0.0);
  std::fflush(stdout);
}

std::vector<double> ShellTimes(const std::string& db, const std::string& script, std::vector<std::string>* output) {
  const std::string in = db + ".sql", out = db + ".out";
  std::ofstream(in) << script;
  RunProcess({"sh", "-c", "sqlcipher '" + db + "' < '" + in + "' > '" + out + "' 2>&1"});
  std::ifstream f(out);
  std::string line;
  std::vector<double> times;
  while (std::getline(f, line)) {
    const auto at = line.find("Run Time: real ");
    // 15 is the length of "Run Time: real ", so atof reads the number that follows it.
    if (at != std::string::npos) times.push_back(std::atof(line.c_str() + at + 15));
    else if (output) output->push_back(line);
  }
  return times;
}

std::string Beside(const std::string& name) {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

std::string ScratchDir(const std::string& tag) {
  std::string t = (std::filesystem::temp_directory_path() / ("tess-bench-" + tag + "-XXXXXX")).string();
  // mkdtemp rewrites the XXXXXX in place, which is why t.data() is passed; on failure the program
  // exits.
  if (!mkdtemp(t.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return t;
}

bool HaveProgram(const std::string& name) {
  // The shell's command -v exits 0 only when it finds the name; its output is discarded.
  return RunProcess({"sh", "-c", "command -v " + name}).status == 0;
}

}  // namespace bench
