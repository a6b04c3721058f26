// bench_search [nodes] [--rounds n]: a keyword search over the maker's
// catalogue of the given size (default 20000 nodes, a fifth of them folders,
// nested a few deep), through the store as the server runs it. Reference:
// the same depth-first walk done as before, scanning every node for the
// children of each folder, over the same nodes in memory (no store reads, so
// the ratio flatters the reference).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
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

// The former walk: for every folder, a scan of all nodes for its children.
size_t QuadraticWalk(const std::vector<maker::Node>& all) {
  std::vector<const maker::Node*> ordered;
  std::set<int64_t> visited;
  std::function<void(int64_t)> walk = [&](int64_t parent) {
    for (const auto& n : all)
      if (n.catalogue == maker::kFreeCatalogue && n.parent == parent) {
        if (n.isFolder) {
          if (visited.insert(n.id).second) walk(n.id);
        } else {
          ordered.push_back(&n);
        }
      }
  };
  walk(0);
  return ordered.size();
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
  std::vector<double> project, reference;
  size_t found = 0, walked = 0;
  for (int r = 0; r < rounds; ++r) {
    project.push_back(Seconds([&] { found = store.SearchCourses({"python"}, 1000000).size(); }));
    reference.push_back(Seconds([&] { walked = QuadraticWalk(nodes); }));
  }
  std::printf("%d nodes, %zu courses found (reference walked %zu)\n", count, found, walked);
  bench::Report("search of " + std::to_string(count) + " nodes", bench::Median(project) * 1000,
                "walk scanning all nodes per folder", bench::Median(reference) * 1000, "ms");
  std::filesystem::remove_all(dir);
  return found == walked ? 0 : 1;
}
