// Catalogue pages: a page of course records (eight tagged fields each) read
// into the course table, against one plain forward pass over the same page
// that copies every field out. Both are linear; the ratio staying flat as the
// page grows shows the reader is. Sizes in records on the command line
// (default 1000 10000 100000).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/subtitles/records.h"
#include "bench.h"

namespace {

constexpr int kFields = 8;

WideString Wide(const std::string& s) { return WideString(s.begin(), s.end()); }

WideString Page(long records) {
  WideString page = u"<html><body>";
  for (long r = 0; r < records; ++r) {
    for (int k = 1; k <= kFields; ++k)
      page += app::QuelOpenTag(k) + Wide("field " + std::to_string(k) + " of course " + std::to_string(r)) +
              app::QuelCloseTag(k);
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
  if (sizes.empty()) sizes = {1000, 10000, 100000};
  double firstPerRecord = 0;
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
    std::printf("%-34s project %10.3f us per record (%.2f x the first size's)\n", "", perRecord,
                perRecord / firstPerRecord);
  }
  return 0;
}
