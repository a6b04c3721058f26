/*
 * Fills a MakerStore from a folder holding catalogue.json and the page files it names. Seeder::Run
 * clears the store and opens a transaction. It then stores settings, pages, members and glossary
 * pairs and walks the free and linked catalogues depth first through Nodes and Entry. Finally it
 * commits and returns the counts in a SeedSummary. Malformed input throws std::runtime_error
 * naming the item at fault.
 */
#include "services/maker/seed.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "services/maker/maker_store.h"

namespace maker {

namespace {

using nlohmann::json;

// Reads the whole file as raw bytes.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A missing or null key gives fallback; a value of any other non-text type throws.
std::string Str(const json& j, const char* key, const std::string& fallback = "") {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  if (!it->is_string()) throw std::runtime_error(std::string("\"") + key + "\" must be a text");
  return it->get<std::string>();
}

class Seeder {
 public:
  Seeder(MakerStore& store, std::string folder, std::string today)
      : store_(store), folder_(std::move(folder)), today_(std::move(today)) {}

  SeedSummary Run() {
    json root;
    try {
      // Parse errors are rethrown as runtime_error so callers catch one type; parsing happens
      // before Clear, so a broken file leaves the store as it was.
      root = json::parse(ReadFile(folder_ + "/catalogue.json"));
    } catch (const json::parse_error& e) {
      throw std::runtime_error(std::string("catalogue.json: ") + e.what());
    }
    store_.Clear();
    store_.Begin();
    if (auto s = root.find("settings"); s != root.end())
      for (auto& [k, v] : s->items()) store_.SetSetting(k, v.is_string() ? v.get<std::string>() : v.dump());
    if (auto p = root.find("pages"); p != root.end())
      for (auto& [k, v] : p->items()) store_.SetSetting(k, ReadFile(folder_ + "/" + v.get<std::string>()));
    for (const auto& m : root.value("members", json::array())) {
      std::string user = Str(m, "username");
      if (user.empty() || Str(m, "password").empty()) throw std::runtime_error("a member needs a username and a password");
      // level defaults to 1 when absent.
      store_.AddMember(user, Str(m, "password"), m.value("level", 1), Str(m, "expires"));
      ++summary_.members;
    }
    for (const auto& g : root.value("glossary", json::array())) {
      GlossaryPair p{Str(g, "english"), Str(g, "chinese")};
      if (p.english.empty() || p.chinese.empty()) throw std::runtime_error("a glossary pair needs both texts");
      store_.AddGlossaryPair(p);
      ++summary_.glossaryPairs;
    }
    if (auto c = root.find("catalogues"); c != root.end()) {
      // Free first, then linked, each from the top level, parent 0.
      for (const char* name : {kFreeCatalogue, kLinkedCatalogue})
        if (auto list = c->find(name); list != c->end()) Nodes(*list, name, 0);
    }
    store_.Commit();
    return summary_;
  }

 private:
  void Nodes(const json& list, const std::string& catalogue, int64_t parent) {
    // Each node's sort is its position in its list (0, 1, 2, ...), so listing order follows the
    // file.
    int sort = 0;
    for (const auto& j : list) {
      Node n;
      n.catalogue = catalogue;
      n.parent = parent;
      n.name = Str(j, "name");
      if (n.name.empty()) throw std::runtime_error("a catalogue node without a name");
      n.note = Str(j, "note");
      n.info = Str(j, "info");
      n.url = Str(j, "url");
      // added defaults to the seeding day.
      n.added = Str(j, "added", today_);
      n.sort = sort++;
      // Any node with a children key is a folder, even when the list is empty; its entries, if
      // any, are not read.
      n.isFolder = j.contains("children");
      // The new id becomes the parent of the children that the recursive call adds.
      int64_t id = store_.AddNode(n);
      if (n.isFolder) {
        ++summary_.folders;
        Nodes(j["children"], catalogue, id);
      } else {
        ++summary_.courses;
        for (const auto& e : j.value("entries", json::array())) Entry(e, id, n.name);
      }
    }
  }

  void Entry(const json& j, int64_t course, const std::string& courseName) {
    maker::Entry e;
    e.course = course;
    e.name = Str(j, "name");
    e.detail = Str(j, "detail");
    size_t blank = e.name.find(' ');
    // For example, "12 Intro" passes, while "Intro", " 12" and "1a 2" throw, since the first
    // non-digit must be the first blank and not at position 0.
    if (blank == std::string::npos || blank == 0 || e.name.find_first_not_of("0123456789") != blank)
      throw std::runtime_error(courseName + ": entry \"" + e.name + "\" must begin with its number and a blank");
    int64_t id = store_.AddEntry(e);
    ++summary_.entries;
    int seq = 0;
    for (const auto& c : j.value("cues", json::array())) {
      // A cue array holds start, end and English text, plus an optional Chinese text.
      if (!c.is_array() || c.size() < 3) throw std::runtime_error(e.name + ": a cue is [start, end, english, chinese]");
      Cue cue;
      // The end must be strictly after the start, so a zero-length cue is refused.
      if (!ParseTimeText(c[0].get<std::string>(), cue.startMs) || !ParseTimeText(c[1].get<std::string>(), cue.endMs) ||
          cue.endMs <= cue.startMs)
        throw std::runtime_error(e.name + ": cue " + std::to_string(seq + 1) + " has bad times");
      cue.english = c[2].get<std::string>();
      if (c.size() > 3) cue.chinese = c[3].get<std::string>();
      // seq counts from 0 in file order; error messages show it from 1.
      store_.AddCue(id, seq++, cue);
      ++summary_.cues;
    }
  }

  MakerStore& store_;
  std::string folder_;
  std::string today_;
  SeedSummary summary_;
};

}  // namespace

// Reads "h:m:s" followed by ',' or '.' and one to three fraction digits into milliseconds. For
// example, "01:02:03.045" gives 3600000 + 120000 + 3000 + 45 = 3723045, and "00:00:02,5" gives
// 2500.
bool ParseTimeText(const std::string& text, int64_t& ms) {
  int64_t parts[4] = {0, 0, 0, 0};
  int idx = 0;
  bool digit = false;
  int msDigits = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (idx == 3) {
        if (++msDigits > 3) return false;
      } else if (parts[idx] > 100000) {
        return false;
      }
      parts[idx] = parts[idx] * 10 + (c - '0');
      digit = true;
    } else if ((c == ':' && idx < 2) || ((c == ',' || c == '.') && idx == 2)) {
      if (!digit) return false;
      ++idx;
      digit = false;
    } else {
      return false;
    }
  }
  // Needs exactly two colons and one comma or dot, each part with at least one digit; minutes and
  // seconds may not exceed 59.
  if (idx != 3 || !digit || parts[1] > 59 || parts[2] > 59) return false;
  // Scales the fraction to milliseconds: "5" becomes 500 and "05" becomes 50.
  for (; msDigits < 3; ++msDigits) parts[3] *= 10;
  ms = parts[0] * 3600000 + parts[1] * 60000 + parts[2] * 1000 + parts[3];
  return true;
}

SeedSummary SeedFromFolder(MakerStore& store, const std::string& folder, const std::string& today) {
  return Seeder(store, folder, today).Run();
}

}  // namespace maker
