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
  long startRssKb = 0; // resident set when the measured work began (forked runs)
  long workRssKb = 0;  // what the work took: peak resident set less startRssKb and
                       // less the code pages faulted in (forked runs)
  int status = 0;      // exit status (0 = fine)
};

// Runs argv (argv[0] looked up in PATH) with stdin from /dev/null and stdout
// and stderr thrown away unless keepOutput; waits for it.
Run RunProcess(const std::vector<std::string>& argv, bool keepOutput = false);

// Runs fn in a forked child (so that its memory and time are its own). The
// child's resident set before fn runs is kept in startRssKb; workRssKb is
// the memory fn itself took at its peak (see Run).
Run RunForked(const std::function<int()>& fn);

// Runs this benchmark program again, in a fresh process, with args; the
// program measures its work with MeasureWork, which fills in startRssKb and
// workRssKb.
Run RunSelf(const std::vector<std::string>& args);
// Runs fn and, in a program started by RunSelf, hands the resident figures
// before and after it back to RunSelf. Returns fn's result.
int MeasureWork(const std::function<int()>& fn);

double Median(std::vector<double> v);

// Paired runs: project then reference, `rounds` times; medians of each.
struct Pair {
  Run project, reference;
};
Pair Paired(int rounds, const std::function<Run()>& project, const std::function<Run()>& reference);

// Prints "<measure>: project <p> <unit>, reference (<what>) <r> <unit>, ratio <p/r>".
void Report(const std::string& measure, double project, const std::string& reference, double ref,
            const std::string& unit);

// Runs the script in the sqlcipher shell on the database file (".timer on"
// in the script starts the timer); returns the "Run Time: real" seconds of
// each statement in order, and the shell's other lines in `output`.
std::vector<double> ShellTimes(const std::string& db, const std::string& script,
                               std::vector<std::string>* output = nullptr);

// The path of a file beside the running benchmark program.
std::string Beside(const std::string& name);
// A fresh scratch folder (removed by the caller when wanted).
std::string ScratchDir(const std::string& tag);
// Whether a program can be found in PATH.
bool HaveProgram(const std::string& name);

}  // namespace bench
