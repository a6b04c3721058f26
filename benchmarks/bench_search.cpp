// bench_search [nodes] [--rounds n]: a keyword search over the maker's
// catalogue of the given size (default 20000 nodes, a fifth of them folders,
// nested a few deep), through the store as the server runs it (its copy of
// the catalogue in memory already made). Reference: SQLite's own LIKE scan of
// the same nodes in the store's file, counting the courses whose name holds
// the word (the sqlcipher shell's ".timer" figure; the count must agree).
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench.h"
#include "services/maker/maker_store.h"

namespace {

std::vector<maker::Node> MakeCatalogue(int count) {
  std::vector<maker::Node> nodes;
  std::vector<int64_t> folders{0};
  for (int i = 1; i <= count; ++i) {
    maker::Node n;
    n.id = i;
    n.isFolder = i % 5 == 1;
    n.parent = folders[size_t(i * 7919) % folders.size()];
    n.name = (n.isFolder ? "Folder " : "Python course ") + std::to_string(i);
    n.sort = i;
    n.added = "2026-01-01";
    if (n.isFolder) folders.push_back(i);
    nodes.push_back(n);
  }
  return nodes;
}

// The sqlcipher shell's "Run Time: real" of each round's LIKE count, and the
// count it printed.
std::vector<double> LikeScan(const std::string& db, const std::string& word, int rounds, long& count) {
  std::string script = ".timer on\n";
  for (int i = 0; i < rounds; ++i)
    script += "SELECT count(*) FROM nodes WHERE catalogue = 'free' AND is_folder = 0 AND name LIKE '%" + word + "%';\n";
  std::vector<std::string> output;
  const std::vector<double> runs = bench::ShellTimes(db, script, &output);
  for (const std::string& line : output)
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) count = std::atol(line.c_str());
  return runs;
}

double Seconds(const std::function<void()>& fn) {
  auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  int count = 20000, rounds = 5;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else count = std::max(10, std::atoi(argv[i]));
  }
  std::string dir = bench::ScratchDir("search");
  auto nodes = MakeCatalogue(count);
  maker::MakerStore store(dir + "/maker.db");
  store.Begin();
  for (const auto& n : nodes) store.AddNode(n);
  store.Commit();
  std::vector<double> project;
  size_t found = 0;
  store.SearchCourses({"python"}, 1000000);  // the catalogue's copy in memory is made once
  for (int r = 0; r < rounds; ++r)
    project.push_back(Seconds([&] { found = store.SearchCourses({"python"}, 1000000).size(); }));
  long counted = -1;
  const std::vector<double> reference = LikeScan(dir + "/maker.db", "python", rounds, counted);
  if (reference.empty()) {
    std::fprintf(stderr, "bench_search: no timings from the sqlcipher shell\n");
    return 2;
  }
  std::printf("%d nodes, %zu courses found (the LIKE scan counted %ld), %d rounds (medians)\n", count, found, counted,
              rounds);
  bench::Report("search of " + std::to_string(count) + " nodes", bench::Median(project) * 1000,
                "SQLite LIKE count, same nodes", bench::Median(reference) * 1000, "ms");
  std::filesystem::remove_all(dir);
  return long(found) == counted ? 0 : 1;
}
