/*
 * Serves a desktop program's pages from a MakerStore. Each handler parses the query, looks up the
 * store and writes text records framed in numbered [quelN]...[/quelN] tags into a no-cache HTML
 * document. Text fields pass through PageText. The subtitle address, cue markup and glossary texts
 * pass through Scramble. Absolute addresses come from Base, which needs the HttpService pointer
 * set by Register. The login throttle is one shared object across all login requests.
 */
#include "services/maker/maker_site.h"

#include <cstdio>
#include <ctime>

#include "scramble/scramble.h"
#include "platform/rtl/codepage.h"
#include "services/common/http_service.h"
#include "services/common/web_text.h"
#include "services/maker/maker_store.h"
#include "services/maker/member_login.h"

namespace maker {

namespace {

constexpr const char* kProgramDir = "/vedorir/program/";

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  // Searching resumes past the inserted text, so a replacement is not scanned again, e.g. "&"
  // becomes "＆" once.
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
}

// Text of a cue inside the scrambled markup: one line, no record tags, no separator.
std::string CueText(const std::string& utf8) {
  // Unlike PageText it leaves "&", "<" and ">" as they are; the cue markup goes through Scramble
  // before it reaches a page.
  std::string s = utf8;
  for (char& c : s)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  // The separator is removed because SubtitleText uses "<<<quel>>>" to join the English and
  // Chinese text of one cue.
  ReplaceAll(s, "<<<quel>>>", " ");
  ReplaceAll(s, "[quel", "［quel");
  ReplaceAll(s, "[/quel", "［/quel");
  return services::TrimAscii(s);
}

// The UTF-8 text is converted to wide text, then to the ANSI code page passed as 936, and that
// byte string is given to scramble::Enc.
std::string Scramble(const std::string& utf8) { return scramble::Enc(rtl::WideToAnsi(rtl::Utf8ToWide(utf8), 936)); }

bool ParseId(const std::string& text, int64_t& id) {
  std::string t = services::TrimAscii(text);
  // At most 18 digits keep v below 10^18, so it cannot overflow int64_t; signs are rejected, so an
  // id is never negative, and "007" parses as 7.
  if (t.empty() || t.size() > 18) return false;
  int64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  id = v;
  return true;
}

// A course address that begins with this lies on the course site.
constexpr char kCourseSiteMark[] = "{course-site}";

}  // namespace

class MakerSite::Site {
 public:
  Site(MakerStore& store, SiteOptions options) : store_(store), options_(std::move(options)) {
    if (!options_.today) options_.today = LocalToday;
    while (!options_.publicUrl.empty() && options_.publicUrl.back() == '/') options_.publicUrl.pop_back();
    while (!options_.courseSiteUrl.empty() && options_.courseSiteUrl.back() == '/') options_.courseSiteUrl.pop_back();
  }

  std::string Base(const services::HttpRequest& req) const {
    if (!options_.publicUrl.empty()) return options_.publicUrl;
    std::string host = req.Header("host");
    if (services::SaneHost(host)) return "http://" + host;
    std::string h = http_->Host();
    if (h.empty() || h == "0.0.0.0") h = "127.0.0.1";
    return "http://" + h + ":" + std::to_string(http_->Port());
  }

  static void Page(services::HttpResponse& res, const std::string& title, const std::string& body) {
    res.SetNoCache();
    res.body = services::HtmlDocument(title, body);
  }

  static void Missing(services::HttpResponse& res) {
    res.status = 404;
    Page(res, "", "");
  }

  // Eight-field course records; field 8 of the first row carries the number
  // of courses added today.
  std::string CourseRecords(const services::HttpRequest& req, const std::vector<Node>& nodes, bool asSearch) {
    std::string out;
    const std::string base = Base(req);
    std::string addedToday;
    // The store is queried only when there is at least one row, because only row 0 carries the
    // count.
    if (!nodes.empty()) addedToday = std::to_string(store_.CountCoursesAddedOn(options_.today()));
    for (size_t i = 0; i < nodes.size(); ++i) {
      const Node& n = nodes[i];
      std::string url;
      // A folder links to its catalogue page; "{course-site}/x" becomes courseSiteUrl + "/x" (the
      // 13 marker characters are cut); any other stored URL is used as it is; an empty URL links
      // to course.asp.
      if (n.isFolder)
        url = base + kProgramDir + (n.catalogue == kLinkedCatalogue ? "lyndacat.asp" : "cat1.asp") +
              "?upid=" + std::to_string(n.id);
      else if (n.url.rfind(kCourseSiteMark, 0) == 0)
        url = options_.courseSiteUrl + n.url.substr(sizeof kCourseSiteMark - 1);
      else if (!n.url.empty())
        url = n.url;
      else
        url = base + kProgramDir + "course.asp?id=" + std::to_string(n.id);
      out += "[quel1]" + PageText(n.name) + "[/quel1]";
      out += "[quel2]" + PageText(url) + "[/quel2]";
      out += "[quel3]" + std::to_string(n.id) + "[/quel3]";
      // Search results report parent 0 instead of their real folder.
      out += "[quel4]" + (asSearch ? std::string("0") : std::to_string(n.parent)) + "[/quel4]";
      out += "[quel5]" + std::string(n.isFolder ? "0" : "1") + "[/quel5]";
      out += "[quel6]" + PageText(n.info) + "[/quel6]";
      out += "[quel7]" + PageText(n.note) + "[/quel7]";
      out += "[quel8]" + (i == 0 ? addedToday : std::string()) + "[/quel8]\n";
    }
    return out;
  }

  void Catalogue(const services::HttpRequest& req, services::HttpResponse& res, const char* catalogue) {
    int64_t upid = 0;
    // A missing or non-numeric upid gives 404; upid 0 is the top level and needs no folder check.
    if (!ParseId(services::QueryValue(req.rawQuery, "upid"), upid)) return Missing(res);
    if (upid != 0) {
      auto folder = store_.GetNode(upid);
      // A nonzero upid must name a folder of this same catalogue, so one catalogue's folders
      // cannot be listed through the other's page.
      if (!folder || !folder->isFolder || folder->catalogue != catalogue) return Missing(res);
    }
    Page(res, "", CourseRecords(req, store_.Children(catalogue, upid), false));
  }

  void Search(const services::HttpRequest& req, services::HttpResponse& res) {
    // The program writes the key's blanks as "&nbsp;" without encoding them,
    // which would split the query at each "&": read the raw query instead.
    std::string raw = req.rawQuery;
    // Matching is case-insensitive on a lowered copy; each hit becomes "%20", and since "%20"
    // holds no match, the search resumes at the same position.
    for (const std::string blank : {"&nbsp;", "&nbsp%3b"})
      for (size_t p = 0; (p = services::AsciiLower(raw).find(blank, p)) != std::string::npos;)
        raw.replace(p, blank.size(), "%20");
    std::string key = services::QueryValue(raw, "key");
    ReplaceAll(key, "&nbsp;", " ");
    ReplaceAll(key, "\xC2\xA0", " ");
    // num counts only as 1 to 5 digits, so stoi cannot overflow; e.g. "0" gives 1, "5000" gives
    // 1000, and "123456" keeps the default of 100.
    int limit = 100;
    std::string numText = services::TrimAscii(services::QueryValue(raw, "num"));
    if (!numText.empty() && numText.size() < 6 && numText.find_first_not_of("0123456789") == std::string::npos)
      limit = std::stoi(numText);
    if (limit < 1) limit = 1;
    if (limit > 1000) limit = 1000;
    std::vector<std::string> words;
    std::string word;
    // The appended blank ends the last word; any byte up to 32 separates words, while UTF-8 bytes
    // above 127 stay inside words.
    for (char c : key + " ") {
      if (static_cast<unsigned char>(c) <= 32) {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    // No result is an empty page: a page without records from this server
    // would be read as an (empty) list of subtitle entries.
    Page(res, "", CourseRecords(req, store_.SearchCourses(words, limit), true));
  }

  void Course(const services::HttpRequest& req, services::HttpResponse& res) {
    int64_t id = 0;
    // The id must name a course, not a folder; anything else gives 404.
    if (!ParseId(services::QueryValue(req.rawQuery, "id"), id)) return Missing(res);
    auto node = store_.GetNode(id);
    if (!node || node->isFolder) return Missing(res);
    std::string out;
    const std::string base = Base(req);
    for (const auto& e : store_.Entries(id)) {
      out += "[quel1]" + PageText(e.name) + "[/quel1]";
      out += "[quel2]" + PageText(e.detail) + "[/quel2]";
      // Each entry's third field is the absolute address of its subtitle.asp page.
      out += "[quel3]" + base + kProgramDir + "subtitle.asp?id=" + std::to_string(e.id) + "[/quel3]\n";
    }
    Page(res, "", out);
  }

  void SubtitleAddress(const services::HttpRequest& req, services::HttpResponse& res) {
    int64_t id = 0;
    // An unknown entry gives 404 instead of a scrambled address for an entry that does not exist.
    if (!ParseId(services::QueryValue(req.rawQuery, "id"), id) || !store_.GetEntry(id)) return Missing(res);
    Page(res, "", Scramble(Base(req) + kProgramDir + "subtitletext.asp?id=" + std::to_string(id)));
  }

  void SubtitleText(const services::HttpRequest& req, services::HttpResponse& res) {
    int64_t id = 0;
    if (!ParseId(services::QueryValue(req.rawQuery, "id"), id) || !store_.GetEntry(id)) return Missing(res);
    std::string markup;
    for (const auto& c : store_.Cues(id)) {
      std::string text = CueText(c.english);
      std::string chinese = CueText(c.chinese);
      // The Chinese part is appended only when it is not empty, after the same separator that
      // CueText removed from both texts.
      if (!chinese.empty()) text += "<<<quel>>>" + chinese;
      // Times use TimeText, and every cue ends with an empty [quel4] field.
      markup += "[quel1]" + TimeText(c.startMs) + "[/quel1][quel2]" + TimeText(c.endMs) + "[/quel2][quel3]" + text +
                "[/quel3][quel4][/quel4]";
    }
    Page(res, "", Scramble(markup));
  }

  void Terms(const services::HttpRequest&, services::HttpResponse& res) {
    std::string out;
    for (const auto& p : store_.Glossary())
      out += "[quel1]" + Scramble(p.english) + "[/quel1][quel2]" + Scramble(p.chinese) + "[/quel2]\n";
    Page(res, "", out);
  }

  void Login(const services::HttpRequest& req, services::HttpResponse& res) {
    LoginForm form;
    // A GET request uses an empty form, so LoginReply judges it with no credentials.
    if (req.method == "POST") form = ParseLoginForm(req.body, req.Header("content-type"));
    // The reply is framed between "$$$" and "***"; the shared throttle_ and the caller's address
    // are passed so failures can be limited across requests.
    Page(res, "Orsana", "$$$" + LoginReply(store_, form, options_.today(), &throttle_, req.remoteAddr) + "***");
  }

  void Register(services::HttpService& http) {
    // Must be set before any request arrives, because Base falls back to http_'s listening
    // address.
    http_ = &http;
    // Binds a member handler to a GET route under kProgramDir; `http` is captured by reference but
    // is used only during Register.
    auto route = [this, &http](const std::string& name, void (Site::*fn)(const services::HttpRequest&,
                                                                  services::HttpResponse&)) {
      http.Get(std::string(kProgramDir) + name, [this, fn](const services::HttpRequest& q, services::HttpResponse& r) {
        (this->*fn)(q, r);
      });
    };
    http.Get(std::string(kProgramDir) + "updateit.asp", [this](const services::HttpRequest&, services::HttpResponse& r) {
      Page(r, "", PageText(store_.Setting("update_number", "1")));
    });
    http.Get(std::string(kProgramDir) + "info.asp", [this](const services::HttpRequest&, services::HttpResponse& r) {
      Page(r, "", "[quel]" + PageText(store_.Setting("notice")) + "[/quel]");
    });
    http.Get(std::string(kProgramDir) + "sponser.asp", [this](const services::HttpRequest&, services::HttpResponse& r) {
      r.SetNoCache();
      // The stored page is sent as it is, or an empty document when the setting is absent.
      r.body = store_.Setting("sponsor_page", services::HtmlDocument("", ""));
    });
    http.Get(std::string(kProgramDir) + "update.asp", [this](const services::HttpRequest&, services::HttpResponse& r) {
      r.SetNoCache();
      r.body = store_.Setting("update_page", services::HtmlDocument("", ""));
    });
    http.Get(std::string(kProgramDir) + "cat1.asp", [this](const services::HttpRequest& q, services::HttpResponse& r) {
      Catalogue(q, r, kFreeCatalogue);
    });
    http.Get(std::string(kProgramDir) + "lyndacat.asp",
              [this](const services::HttpRequest& q, services::HttpResponse& r) { Catalogue(q, r, kLinkedCatalogue); });
    route("searchcourse.asp", &Site::Search);
    route("course.asp", &Site::Course);
    route("subtitle.asp", &Site::SubtitleAddress);
    route("subtitletext.asp", &Site::SubtitleText);
    route("terms.asp", &Site::Terms);
    auto login = [this](const services::HttpRequest& q, services::HttpResponse& r) { Login(q, r); };
    // Login answers both POST and GET on the same handler.
    http.Post("/linkedlogin/ckunlogin.asp", login);
    http.Get("/linkedlogin/ckunlogin.asp", login);
  }

 private:
  services::HttpService* http_ = nullptr;
  MakerStore& store_;
  SiteOptions options_;
  // Shared by every login request, so its state persists between them.
  LoginThrottle throttle_;
};

std::string PageText(const std::string& utf8) {
  std::string s = utf8;
  // Full-width replacements contain no ASCII "&", so the order of these replacements does not
  // matter.
  ReplaceAll(s, "&", "＆");
  ReplaceAll(s, "<", "＜");
  ReplaceAll(s, ">", "＞");
  ReplaceAll(s, "\xC2\xA0", " ");
  for (char& c : s)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  // A full-width bracket keeps text from opening or closing a record tag; "[/quel" does not
  // contain "[quel", so it needs its own replacement.
  ReplaceAll(s, "[quel", "［quel");
  ReplaceAll(s, "[/quel", "［/quel");
  return services::TrimAscii(s);
}

std::string TimeText(long long ms) {
  // Negative times clamp to 0; e.g. 3723004 ms gives 01:02:03,004, and hours are not wrapped at
  // 24.
  if (ms < 0) ms = 0;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld,%03lld", ms / 3600000, (ms % 3600000) / 60000,
                (ms % 60000) / 1000, ms % 1000);
  return buf;
}

std::string LocalToday() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  // Uses the reentrant localtime_r, so concurrent requests do not share a static tm.
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

MakerSite::MakerSite(MakerStore& store, SiteOptions options)
    : site_(std::make_unique<Site>(store, std::move(options))) {}
MakerSite::~MakerSite() = default;
void MakerSite::Register(services::HttpService& http) { site_->Register(http); }

}  // namespace maker
