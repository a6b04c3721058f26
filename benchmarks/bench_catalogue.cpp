// Catalogue pages: a page of course records (eight tagged fields each, as the
// maker's catalogue writes them) read into the course table, against one
// plain forward pass over the same page that looks for each record's tags in
// order and copies every field out. Time per record and the memory the table
// takes per record staying flat as the page grows shows the reader is linear
// in both. Sizes in records on the command line (default 1000 100000
// 1000000); --rounds N paired runs (default 5).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <malloc.h>

#include <algorithm>
#include <new>

#include "app/subtitles/records.h"
#include "bench.h"

// The heap bytes in use, and their peak since the last reset: what a read
// keeps and takes at most, counted the same way on every run.
namespace {
size_t g_live = 0, g_peak = 0;
}  // namespace
void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  g_live += malloc_usable_size(p);
  g_peak = std::max(g_peak, g_live);
  return p;
}
void operator delete(void* p) noexcept {
  if (p) g_live -= malloc_usable_size(p);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

constexpr int kFields = 8;

WideString Wide(const std::string& s) { return WideString(s.begin(), s.end()); }

WideString Page(long records) {
  WideString page = u"<html><body>";
  for (long r = 0; r < records; ++r) {
    const std::string id = std::to_string(r + 1);
    const std::string fields[kFields] = {"Course " + id, "/vedorir/program/course.asp?id=" + id, id,
                                         std::to_string(r / 50), "1", "", "", r == 0 ? "12" : ""};
    for (int k = 1; k <= kFields; ++k)
      page += app::QuelOpenTag(k) + Wide(fields[k - 1]) + app::QuelCloseTag(k);
    page += u"<br>";
  }
  return page + u"</body></html>";
}

// The reference: one pass, each record's tags looked for in order from where
// the last one ended.
WideTable PlainPass(std::u16string_view page) {
  std::vector<WideString> open, close;
  for (int k = 1; k <= kFields; ++k) {
    open.push_back(app::QuelOpenTag(k));
    close.push_back(app::QuelCloseTag(k));
  }
  WideTable rows;
  size_t pos = 0;
  for (;;) {
    std::vector<WideString> row(kFields);
    for (int k = 0; k < kFields; ++k) {
      size_t o = page.find(open[k], pos);
      if (o == std::u16string_view::npos) return rows;
      o += open[k].size();
      size_t c = page.find(close[k], o);
      if (c == std::u16string_view::npos) return rows;
      row[k] = WideString(page.substr(o, c - o));
      pos = c + close[k].size();
    }
    rows.push_back(std::move(row));
  }
}

template <class Fn>
double Seconds(Fn&& fn) {
  auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes;
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::atoi(argv[++i]);
    else sizes.push_back(std::atol(argv[i]));
  }
  if (sizes.empty()) sizes = {1000, 100000, 1000000};
  std::printf("reference: one plain pass over the same page, each record's tags looked for in order, every field "
              "copied out into the same table\n");
  double firstPerRecord = 0, firstRefPerRecord = 0, firstKbPerRecord = 0;
  for (long n : sizes) {
    const WideString page = Page(n);
    std::vector<double> project, reference;
    size_t got = 0, want = 0;
    for (int r = 0; r < rounds; ++r) {
      project.push_back(Seconds([&] { got = app::ReadTaggedRecords(page, kFields, app::QuelOpenTag(1)).size(); }));
      reference.push_back(Seconds([&] { want = PlainPass(page).size(); }));
    }
    if (got != size_t(n) || want != size_t(n))
      std::printf("catalogue page of %ld records: read %zu records, the plain pass %zu\n", n, got, want);
    const double p = bench::Median(project), ref = bench::Median(reference);
    bench::Report("catalogue page of " + std::to_string(n) + " records", p * 1000, "one plain pass", ref * 1000, "ms");
    const double perRecord = p / double(n) * 1e6;
    if (firstPerRecord == 0) firstPerRecord = perRecord;
    const double refPerRecord = ref / double(n) * 1e6;
    if (firstRefPerRecord == 0) firstRefPerRecord = refPerRecord;
    std::printf("%-34s project %10.3f us per record (%.2f x the first size's), plain pass %.3f us (%.2f x)\n", "",
                perRecord, perRecord / firstPerRecord, refPerRecord, refPerRecord / firstRefPerRecord);
    // Memory: the peak of the heap while the page is read, less what was in
    // use before (the page itself).
    auto peakOf = [&](auto&& read) {
      const size_t before = g_live;
      g_peak = before;
      read();
      return double(g_peak - before);
    };
    const double mine = peakOf([&] { app::ReadTaggedRecords(page, kFields, app::QuelOpenTag(1)); });
    const double plain = peakOf([&] { PlainPass(page); });
    const double kbPerRecord = mine / 1024 / double(n);
    if (firstKbPerRecord == 0) firstKbPerRecord = kbPerRecord;
    bench::Report("  heap taken for " + std::to_string(n) + " records", mine / (1 << 20), "one plain pass",
                  plain / (1 << 20), "MB");
    std::printf("%-34s project %10.3f KB per record (%.2f x the first size's; page %.1f MB)\n", "", kbPerRecord,
                kbPerRecord / firstKbPerRecord, double(page.size() * sizeof(char16_t)) / (1 << 20));
  }
  return 0;
}
