// What the course site serves: its organisation, the library cards it
// accepts and its courses with their videos and transcripts, read from
// "site.json" of a data folder.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace course {

struct Card {
  std::string number, pin, holder;
};

struct TranscriptLine {
  std::string start;  // seconds as a decimal text, as the page shows it ("8.75")
  std::string text;
};

struct Video {
  std::string slug, title;
  std::string file;  // the video file's name in the media folder
  int seconds = 0;
  std::vector<TranscriptLine> transcript;
};

struct Course {
  std::string slug, title, description;
  std::vector<Video> videos;
};

struct SiteData {
  std::string siteName;
  std::string organisationId, organisationName;
  std::vector<Card> cards;
  std::vector<Course> courses;

  const Course* FindCourse(const std::string& slug) const;
  // The card with that number and PIN, or nullptr.
  const Card* FindCard(const std::string& number, const std::string& pin) const;
};

// Throws std::runtime_error naming the item that does not hold together
// (a missing field, a slug used twice, a start that is no decimal number,
// starts that do not increase).
SiteData ParseSiteData(const std::string& jsonText);
SiteData LoadSiteData(const std::string& folder);

}  // namespace course
