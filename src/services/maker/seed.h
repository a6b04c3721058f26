// Fills a maker store from a data folder: "catalogue.json" (settings,
// members, glossary pairs and both catalogues with their courses, subtitle
// entries and cues) and the HTML pages it names.
#pragma once

#include <cstdint>
#include <string>

namespace maker {

class MakerStore;

struct SeedSummary {
  int folders = 0;
  int courses = 0;
  int entries = 0;
  int cues = 0;
  int glossaryPairs = 0;
  int members = 0;
};

// Empties the store and fills it. today ("YYYY-MM-DD") is the day given to
// courses whose data names no day. Throws std::runtime_error naming the
// offending item for data that does not hold together.
SeedSummary SeedFromFolder(MakerStore& store, const std::string& folder, const std::string& today);

// "hh:mm:ss,zzz" (also "h:m:s,z" and "." for ",") to milliseconds; false
// when the text is not a time.
bool ParseTimeText(const std::string& text, int64_t& ms);

}  // namespace maker
