/*
 * Turns the text of site.json into a SiteData and checks every field on the way, throwing
 * std::runtime_error on the first problem, with a prefix that names the item ("card", "course
 * intro video basics"). LoadSiteData reads the whole file and passes its text to ParseSiteData.
 * The returned data is plain vectors, so FindCourse and FindCard scan them in order and return the
 * first match. Course slugs must be unique across the site, and video slugs unique within their
 * course. Video file names must be unique across all courses.
 */
#include "services/course/course_data.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

namespace course {

namespace {

using nlohmann::json;

// Rejects a missing key, a value that is not a string, and an empty string alike, so every field
// read through it is a text of at least one character.
std::string Str(const json& j, const char* key, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string() || it->get<std::string>().empty())
    throw std::runtime_error(where + ": \"" + key + "\" must be a text that is not empty");
  return it->get<std::string>();
}

// A slug goes into addresses as it is: lower-case letters, digits and "-".
std::string Slug(const json& j, const std::string& where) {
  std::string s = Str(j, "slug", where);
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
      throw std::runtime_error(where + ": the slug \"" + s + "\" may hold only a-z, 0-9 and -");
  return s;
}

// "12", "0.6", "8.75": digits with at most one decimal point.
bool DecimalText(const std::string& s, double& value) {
  // A leading or trailing point is refused, so "8." and ".5" fail, and "1.2.3" fails on the count.
  // std::stod is only reached once every character is a digit or the single point, so "8.75" gives
  // 8.75.
  if (s.empty() || s.front() == '.' || s.back() == '.') return false;
  int points = 0;
  for (char c : s) {
    if (c == '.') ++points;
    else if (c < '0' || c > '9') return false;
  }
  if (points > 1) return false;
  value = std::stod(s);
  return true;
}

}  // namespace

const Course* SiteData::FindCourse(const std::string& slug) const {
  for (const auto& c : courses)
    if (c.slug == slug) return &c;
  return nullptr;
}

// Both the number and the PIN must match exactly; no case folding or trimming is done here.
const Card* SiteData::FindCard(const std::string& number, const std::string& pin) const {
  for (const auto& c : cards)
    if (c.number == number && c.pin == pin) return &c;
  return nullptr;
}

SiteData ParseSiteData(const std::string& jsonText) {
  json root;
  try {
    root = json::parse(jsonText);
  } catch (const json::parse_error& e) {
    throw std::runtime_error(std::string("site.json: ") + e.what());
  }
  SiteData d;
  d.siteName = Str(root, "site_name", "site.json");
  // A missing "organisation" becomes an empty object, so the error names the missing "id" instead
  // of failing on the lookup.
  const json& org = root.value("organisation", json::object());
  d.organisationId = Str(org, "id", "organisation");
  d.organisationName = Str(org, "name", "organisation");
  for (const auto& c : root.value("cards", json::array()))
    d.cards.push_back(Card{Str(c, "number", "card"), Str(c, "pin", "card"), Str(c, "holder", "card")});
  if (d.cards.empty()) throw std::runtime_error("site.json: no library cards");
  // Collects file names over all courses, because each file gets one site-wide /media/ route. The
  // video slug set below is per course.
  std::set<std::string> files;
  for (const auto& c : root.value("courses", json::array())) {
    Course course;
    course.slug = Slug(c, "course");
    const std::string where = "course " + course.slug;
    // Only courses already pushed are searched, so a second course with the same slug is the one
    // that fails.
    if (d.FindCourse(course.slug)) throw std::runtime_error(where + ": the slug is used twice");
    course.title = Str(c, "title", where);
    course.description = Str(c, "description", where);
    std::set<std::string> slugs;
    for (const auto& v : c.value("videos", json::array())) {
      Video video;
      video.slug = Slug(v, where + " video");
      const std::string vwhere = where + " video " + video.slug;
      if (!slugs.insert(video.slug).second) throw std::runtime_error(vwhere + ": the slug is used twice");
      video.title = Str(v, "title", vwhere);
      video.file = Str(v, "file", vwhere);
      // A file name becomes part of a disk path and a route, so any slash, backslash or leading
      // dot is refused. Indexing [0] is sound because Str never returns an empty text.
      if (video.file.find_first_of("/\\") != std::string::npos || video.file[0] == '.')
        throw std::runtime_error(vwhere + ": the file must be a plain name");
      if (!files.insert(video.file).second) throw std::runtime_error(vwhere + ": the file is used twice");
      // A missing "seconds" defaults to 0, so it fails the check below like an explicit 0.
      video.seconds = v.value("seconds", 0);
      if (video.seconds <= 0) throw std::runtime_error(vwhere + ": \"seconds\" must be above 0");
      // Starting at -1 lets the first line begin at 0. In a 10-second video, starts "0", "4.5",
      // "9" pass. A repeated "4.5" fails as not increasing, and "10" fails as not within the
      // video.
      double last = -1;
      for (const auto& line : v.value("transcript", json::array())) {
        if (!line.is_array() || line.size() != 2 || !line[0].is_string() || !line[1].is_string())
          throw std::runtime_error(vwhere + ": a transcript line is [start, text]");
        TranscriptLine t{line[0].get<std::string>(), line[1].get<std::string>()};
        double start = 0;
        if (!DecimalText(t.start, start) || start <= last || start >= video.seconds)
          throw std::runtime_error(vwhere + ": the start \"" + t.start +
                                   "\" is no decimal number of seconds after the one before and within the video");
        last = start;
        video.transcript.push_back(std::move(t));
      }
      course.videos.push_back(std::move(video));
    }
    if (course.videos.empty()) throw std::runtime_error(where + ": no videos");
    d.courses.push_back(std::move(course));
  }
  return d;
}

SiteData LoadSiteData(const std::string& folder) {
  // Read as binary, so the JSON parser gets the bytes exactly as stored.
  std::ifstream in(folder + "/site.json", std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + folder + "/site.json");
  std::ostringstream s;
  s << in.rdbuf();
  return ParseSiteData(s.str());
}

}  // namespace course
