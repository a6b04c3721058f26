// translator-coverage: how many English words the translator leaves English.
//
//   translator-coverage [--cues catalogue.json] [--sentences file] dictionary.tsv...
//
// For each word table, and for each text set (the English lines of the
// sample catalogue's cues, a list of course sentences one a line, "#"
// comments), prints the lines that keep English words, the English words of
// the input, those left in the output and their share, then the words left.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "services/translator/translation.h"

namespace {

// A word is a run of ASCII letters. An apostrophe or hyphen counts as part of it only when a
// letter follows, so "don't stop-" gives "don't" and "stop". Any byte outside ASCII letters, such
// as a UTF-8 byte, ends a word.
std::vector<std::string> LatinWords(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  while (i < text.size()) {
    if (!letter(text[i])) {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < text.size() && (letter(text[j]) || ((text[j] == '\'' || text[j] == '-') && j + 1 < text.size() && letter(text[j + 1]))))
      ++j;
    out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

// Looks for "cues" arrays at any depth. From each cue that is an array of three or more items with
// a string third item, it takes that string. Every other key is searched further, but the "cues"
// array itself is not searched again.
void CollectCues(const nlohmann::json& node, std::vector<std::string>& lines) {
  if (node.is_object()) {
    if (auto it = node.find("cues"); it != node.end() && it->is_array())
      for (const auto& cue : *it)
        if (cue.is_array() && cue.size() > 2 && cue[2].is_string()) lines.push_back(cue[2].get<std::string>());
    for (const auto& [k, v] : node.items())
      if (k != "cues") CollectCues(v, lines);
  } else if (node.is_array()) {
    for (const auto& v : node) CollectCues(v, lines);
  }
}

struct TextSet {
  std::string name;
  std::vector<std::string> lines;
};

// Every English word is counted, repeats included, both before and after TranslateLine. A line
// counts as keeping English if any word survives, and the share is reported as 0 when the set has
// no English words.
void Report(const translator::Dictionary& dict, const TextSet& set) {
  size_t words = 0, left = 0, linesLeft = 0;
  std::map<std::string, int> leftWords;
  for (const auto& line : set.lines) {
    words += LatinWords(line).size();
    auto kept = LatinWords(translator::TranslateLine(dict, line));
    left += kept.size();
    if (!kept.empty()) ++linesLeft;
    for (const auto& w : kept) ++leftWords[w];
  }
  std::printf("  %-22s %3zu lines, %3zu keep English; %4zu English words, %3zu left English: %.1f %%\n",
              set.name.c_str(), set.lines.size(), linesLeft, words, left, words ? 100.0 * double(left) / double(words) : 0.0);
  std::string list;
  // Surviving words come out in map order, that is alphabetically, with a count added when a word
  // survives more than once, as in "the(3)".
  for (const auto& [w, n] : leftWords) list += " " + w + (n > 1 ? "(" + std::to_string(n) + ")" : "");
  if (!list.empty()) std::printf("    left:%s\n", list.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> dictionaries;
  std::vector<TextSet> sets;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option given as the last argument has no path, so it falls through to the "--" branch and
    // prints the usage message.
    if ((a == "--cues" || a == "--sentences") && i + 1 < argc) {
      std::string path = argv[++i];
      std::ifstream in(path, std::ios::binary);
      if (!in) {
        std::cerr << "translator-coverage: cannot read " << path << "\n";
        return 1;
      }
      TextSet set;
      // The name is whatever follows the last '/'. With no '/', npos + 1 wraps to 0 and the whole
      // path is used.
      set.name = path.substr(path.find_last_of('/') + 1);
      if (a == "--cues") {
        // Parses without exceptions, so bad JSON comes back as a discarded value that is checked
        // just below.
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded()) {
          std::cerr << "translator-coverage: " << path << " is not JSON\n";
          return 1;
        }
        CollectCues(j, set.lines);
        set.name = "sample cues";
      } else {
        std::string line;
        while (std::getline(in, line)) {
          // Strips the CR of CRLF files. Blank lines and lines starting with '#' are skipped.
          if (!line.empty() && line.back() == '\r') line.pop_back();
          if (!line.empty() && line[0] != '#') set.lines.push_back(line);
        }
      }
      sets.push_back(std::move(set));
    } else if (a.rfind("--", 0) == 0) {
      std::cerr << "usage: translator-coverage [--cues catalogue.json] [--sentences file] dictionary.tsv...\n";
      return 2;
    } else {
      dictionaries.push_back(a);
    }
  }
  // At least one dictionary and at least one text set are needed.
  if (dictionaries.empty() || sets.empty()) {
    std::cerr << "usage: translator-coverage [--cues catalogue.json] [--sentences file] dictionary.tsv...\n";
    return 2;
  }
  // Each dictionary is checked against every text set. The first dictionary that fails to load
  // stops the run with exit code 1.
  for (const auto& path : dictionaries) {
    translator::Dictionary dict;
    std::string error;
    if (!dict.LoadFile(path, error)) {
      std::cerr << "translator-coverage: " << error << "\n";
      return 1;
    }
    std::printf("%s (%zu entries)\n", path.c_str(), dict.size());
    for (const auto& set : sets) Report(dict, set);
  }
  return 0;
}
