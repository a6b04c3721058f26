// The pages of the maker's web server.
//
//   /vedorir/program/updateit.asp         update number (above 1: a newer program exists)
//   /vedorir/program/terms.asp            glossary pairs, both texts scrambled
//   /vedorir/program/sponser.asp, update.asp   pages shown as they are
//   /vedorir/program/info.asp             member notice between "[quel]" and "[/quel]"
//   /vedorir/program/cat1.asp?upid=N      free catalogue: children of folder N (0 = top)
//   /vedorir/program/lyndacat.asp?upid=N  the course-site catalogue, likewise
//   /vedorir/program/searchcourse.asp?num=&key=   courses whose names hold the key
//   /vedorir/program/course.asp?id=N      the subtitle entries of a course
//   /vedorir/program/subtitle.asp?id=N    scrambled address of the entry's subtitle text
//   /vedorir/program/subtitletext.asp?id=N  scrambled cue markup of the entry
//   /linkedlogin/ckunlogin.asp            member login (form post)
//
// The program reads every page as its body's innerHTML, so each body holds
// exactly the framed text and the texts carry none of "&", "<", ">" or
// no-break spaces, which the browser would turn into entities.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace services {
class HttpService;
}

namespace maker {

class MakerStore;

struct SiteOptions {
  // Base of the absolute addresses in the pages ("http://host:port"); empty =
  // taken from the request's Host header, else the listening address.
  std::string publicUrl;
  // Today's date as "YYYY-MM-DD" (local time by default).
  std::function<std::string()> today;
  // The course site's root ("https://host:port"), which stands for the
  // "{course-site}" at the start of a course's address in the data.
  std::string courseSiteUrl = "https://localhost:18732";
};

// The site's pages over a store. Keep the site alive as long as the service
// it is registered with serves (declare it before the service).
class MakerSite {
 public:
  MakerSite(MakerStore& store, SiteOptions options);
  ~MakerSite();
  MakerSite(const MakerSite&) = delete;
  MakerSite& operator=(const MakerSite&) = delete;
  // Adds every page to the service; call before the service starts.
  void Register(services::HttpService& http);

 private:
  class Site;
  std::unique_ptr<Site> site_;
};

// A text made fit for a page body: "&", "<", ">" become their full-width
// forms, no-break spaces and line breaks become blanks, and bracket tags of
// the record markup lose their meaning.
std::string PageText(const std::string& utf8);

// Milliseconds as "hh:mm:ss,zzz".
std::string TimeText(long long ms);

// Today's local date as "YYYY-MM-DD".
std::string LocalToday();

}  // namespace maker
