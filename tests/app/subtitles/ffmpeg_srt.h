// How the ffmpeg command reads a subtitle file: its cues as plain text (the
// file converted to SRT with every style dropped), read here with a parser
// of that one strict output form, independent of the program's reader.
#pragma once

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ffsrt {

struct Cue {
  long long start = 0, end = 0;  // milliseconds
  std::string text;              // the cue's lines joined by one blank
  bool operator==(const Cue& o) const { return start == o.start && end == o.end && text == o.text; }
};

inline std::ostream& operator<<(std::ostream& os, const Cue& c) {
  return os << c.start << " --> " << c.end << " \"" << c.text << "\"";
}

// The cues ffmpeg reads from the file; nothing when it cannot read it.
// `charset` names the file's character set for ffmpeg (empty: its own guess,
// UTF-8 or a byte-order mark).
inline std::optional<std::vector<Cue>> Read(const std::string& path, const std::string& charset = "") {
  std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin ";
  if (!charset.empty()) cmd += "-sub_charenc " + charset + " ";
  cmd += "-i '" + path + "' -c:s text -f srt - 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return std::nullopt;
  std::string out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  if (::pclose(p) != 0) return std::nullopt;
  std::vector<Cue> cues;
  std::istringstream in(out);
  std::string line;
  enum { Number, Time, Text } state = Number;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (state == Number) {
      if (!line.empty()) state = Time;
    } else if (state == Time) {
      int h1, m1, s1, z1, h2, m2, s2, z2;
      if (std::sscanf(line.c_str(), "%d:%d:%d,%d --> %d:%d:%d,%d", &h1, &m1, &s1, &z1, &h2, &m2, &s2, &z2) != 8)
        return std::nullopt;
      cues.push_back({((h1 * 60LL + m1) * 60 + s1) * 1000 + z1, ((h2 * 60LL + m2) * 60 + s2) * 1000 + z2, ""});
      state = Text;
    } else if (line.empty()) {
      state = Number;
    } else {
      if (!cues.back().text.empty()) cues.back().text += ' ';
      cues.back().text += line;
    }
  }
  return cues;
}

}  // namespace ffsrt
