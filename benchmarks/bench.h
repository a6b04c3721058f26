// Shared pieces of the benchmark programs: running a child process and
// measuring it, medians, and the one-line report of a measure.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Run {
  double wall = 0;     // seconds from start to exit
  double cpu = 0;      // user + system seconds of the process
  long maxRssKb = 0;   // peak resident set
  int status = 0;      // exit status (0 = fine)
};

// Runs argv (argv[0] looked up in PATH) with stdin from /dev/null and stdout
// and stderr thrown away unless keepOutput; waits for it.
Run RunProcess(const std::vector<std::string>& argv, bool keepOutput = false);

// Runs fn in a forked child (so that its memory and time are its own).
Run RunForked(const std::function<int()>& fn);

double Median(std::vector<double> v);

// Paired runs: project then reference, `rounds` times; medians of each.
struct Pair {
  Run project, reference;
};
Pair Paired(int rounds, const std::function<Run()>& project, const std::function<Run()>& reference);

// Prints "<measure>: project <p> <unit>, reference (<what>) <r> <unit>, ratio <p/r>".
void Report(const std::string& measure, double project, const std::string& reference, double ref,
            const std::string& unit);

// The path of a file beside the running benchmark program.
std::string Beside(const std::string& name);
// A fresh scratch folder (removed by the caller when wanted).
std::string ScratchDir(const std::string& tag);
// Whether a program can be found in PATH.
bool HaveProgram(const std::string& name);

}  // namespace bench
