// SRT conversion path: a local SRT file read into markup (with the sentence
// merge) and the markup read into the cue table, against ffmpeg reading the
// same file (demuxing every cue, writing nothing). Sizes in cues on the command line (default 10000
// 100000 1000000 and one cue of 200 000 lines); "--giant" alone measures only
// the long cue.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/subtitles/subtitles.h"
#include "bench.h"
#include "platform/rtl/codepage.h"

namespace {

std::string Time(long ms) {
  char b[32];
  std::snprintf(b, sizeof b, "%02ld:%02ld:%02ld,%03ld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
  return b;
}

// Cues of two lines; every third one ends a sentence, so the merge joins runs
// of cues.
void WriteSrt(const std::string& path, long cues) {
  std::ofstream f(path, std::ios::binary);
  std::string buf;
  for (long k = 0; k < cues; ++k) {
    long t = k * 2000;
    buf += std::to_string(k + 1) + "\r\n" + Time(t) + " --> " + Time(t + 1500) + "\r\n";
    buf += "In part " + std::to_string(k) + " of the talk we look\r\nat the next idea";
    buf += (k % 3 == 2) ? ".\r\n\r\n" : ",\r\n\r\n";
    if (buf.size() > (1 << 20)) {
      f << buf;
      buf.clear();
    }
  }
  f << buf;
}

void WriteGiantCue(const std::string& path, long lines) {
  std::ofstream f(path, std::ios::binary);
  f << "1\r\n00:00:01,000 --> 00:00:09,000\r\n";
  for (long k = 0; k < lines; ++k) f << "line " << k << " of one very long cue\r\n";
  f << "\r\n";
}

int ConvertChild(const std::string& path) {
  WideTable cues;
  app::filtersubtitle_translateit(app::loadlocalsrt_formatQuel(rtl::AnsiToWide(path), false), cues);
  return cues.empty() ? 1 : 0;
}

void Measure(const std::string& label, const std::string& path, int rounds) {
  const double wideBytes = 2.0 * double(std::filesystem::file_size(path));
  auto pair = bench::Paired(
      rounds, [&] { return bench::RunSelf({"--run", path}); },
      [&] {
        return bench::RunProcess(
            {"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0", "-c", "copy", "-f", "null", "-"});
      });
  if (pair.project.status || pair.reference.status)
    std::printf("%s: a run failed (project %d, ffmpeg %d)\n", label.c_str(), pair.project.status, pair.reference.status);
  bench::Report(label + " time", pair.project.wall, "ffmpeg", pair.reference.wall, "s");
  bench::Report(label + " peak memory", pair.project.maxRssKb / 1024.0, "ffmpeg", pair.reference.maxRssKb / 1024.0,
                "MB");
  // The goal: the conversion takes no more than twice the file's text as
  // wide characters. What it takes is its peak less what the process held
  // when it began and less the code pages it touched; the whole process's
  // peak is shown beside it.
  std::printf("%-34s conversion %8.1f MB = %5.2f x the file's wide text (%.1f MB; goal <= 2); "
              "whole process %.1f MB = %.2f x\n",
              (label + " memory").c_str(), pair.project.workRssKb / 1024.0,
              pair.project.workRssKb * 1024.0 / wideBytes, wideBytes / 1048576.0, pair.project.maxRssKb / 1024.0,
              pair.project.maxRssKb * 1024.0 / wideBytes);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes;
  bool giant = false;
  int rounds = 3;
  for (int i = 1; i < argc; ++i) {
    // "--write n file" writes the measured file of n cues (0: the long cue);
    // "--run file" converts one file in this process (each measured run is
    // one such process; alone, it serves a profiler).
    if (!std::strcmp(argv[i], "--write") && i + 2 < argc) {
      long n = std::atol(argv[i + 1]);
      if (n > 0) WriteSrt(argv[i + 2], n);
      else WriteGiantCue(argv[i + 2], 200000);
      return 0;
    }
    if (!std::strcmp(argv[i], "--run") && i + 1 < argc) {
      const std::string path = argv[i + 1];
      return bench::MeasureWork([&] { return ConvertChild(path); });
    }
    if (!std::strcmp(argv[i], "--giant")) giant = true;
    else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::atoi(argv[++i]);
    else sizes.push_back(std::atol(argv[i]));
  }
  if (sizes.empty() && !giant) {
    sizes = {10000, 100000, 1000000};
    giant = true;
  }
  if (!bench::HaveProgram("ffmpeg")) {
    std::fprintf(stderr, "bench_srt: ffmpeg is needed as the reference\n");
    return 2;
  }
  const std::string dir = bench::ScratchDir("srt");
  for (long n : sizes) {
    std::string path = dir + "/cues" + std::to_string(n) + ".srt";
    WriteSrt(path, n);
    Measure("srt " + std::to_string(n) + " cues", path, rounds);
  }
  if (giant) {
    std::string path = dir + "/giant.srt";
    WriteGiantCue(path, 200000);
    Measure("srt one cue of 200000 lines", path, rounds);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
