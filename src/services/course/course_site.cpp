/*
 * Serves a course site on an HttpService: a course list, course and video pages, and a sign-in
 * with a library card, following /signin, then the organisation form, then /signin/sip?org=, then
 * the card POST. The inner Site keeps the parsed data, the options, a random secret made at
 * construction, and an in-memory session map guarded by a mutex. Register binds fixed routes and
 * one route per course, video and media file. The secret keys every HMAC, for form and sign-out
 * tokens and for the expiring signatures on media addresses, so none of them outlive the Site that
 * made them. Media checks that signature before sending the file, whole or as a single byte range
 * chosen by ResolveByteRange.
 */
#include "services/course/course_site.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>

#include "services/common/http_service.h"
#include "services/common/login_throttle.h"
#include "services/common/web_text.h"

namespace course {

namespace {

// Replaces only these four characters. A single quote passes through, so escaped text is placed
// only in element content or double-quoted attributes.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Two lower-case digits per byte, high half first: the byte 0xA7 gives "a7".
std::string Hex(const unsigned char* p, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

// Gives 2 × bytes characters, so RandomHex(16) yields the 32-character form cookie that CardPage
// expects. It throws rather than return weak randomness.
std::string RandomHex(size_t bytes) {
  std::string raw(bytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), int(bytes)) != 1)
    throw std::runtime_error("no random bytes for the course site");
  return Hex(reinterpret_cast<const unsigned char*>(raw.data()), bytes);
}

// The value of one cookie of a Cookie header ("" when it is not there).
std::string CookieValue(const std::string& header, const std::string& name) {
  // Parts are split on ';' and trimmed, and the name must be followed at once by '='. With the
  // header "a=1; sid=xyz", the name "sid" gives "xyz", while "si" matches nothing. The first
  // matching part wins.
  std::istringstream in(header);
  std::string part;
  while (std::getline(in, part, ';')) {
    part = services::TrimAscii(part);
    if (part.size() > name.size() && part.compare(0, name.size(), name) == 0 && part[name.size()] == '=')
      return part.substr(name.size() + 1);
  }
  return std::string();
}

// 125 gives "2m 5s", 60 gives "1m 0s" and 59 gives "59s".
std::string Duration(int seconds) {
  return seconds >= 60 ? std::to_string(seconds / 60) + "m " + std::to_string(seconds % 60) + "s"
                       : std::to_string(seconds) + "s";
}

const char kStyle[] =
    "<style>body{font-family:sans-serif;margin:0;background:#f3f2ef;color:#1d2226}"
    "header{background:#0a66c2;color:#fff;padding:12px 24px;font-size:20px}header a{color:#fff}"
    "main{padding:16px 24px}.card{background:#fff;border-radius:8px;padding:16px;margin:0 0 12px;max-width:720px}"
    ".error{color:#b24020}.course-title{margin:0 0 8px}.toc-video-item{padding:4px 0}"
    ".video-duration{color:#666;margin-left:8px}.transcript-line{display:inline}"
    "input{font-size:16px;padding:6px;width:300px}label{display:block;margin:8px 0 4px}</style>";

}  // namespace

class CourseSite::Site {
 public:
  Site(SiteData data, SiteOptions options) : data_(std::move(data)), options_(std::move(options)) {
    if (!options_.now) options_.now = [] {
      return int64_t(std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count());
    };
    while (!options_.publicUrl.empty() && options_.publicUrl.back() == '/') options_.publicUrl.pop_back();
    secret_ = RandomHex(32);
  }

  const SiteData& Data() const { return data_; }

  void Register(services::HttpService& http) {
    using services::HttpRequest;
    using services::HttpResponse;
    // Wraps a member function in a handler that captures this, so the Site must outlive the
    // handlers the service keeps.
    auto bind = [this](void (Site::*m)(const HttpRequest&, HttpResponse&)) {
      return [this, m](const HttpRequest& q, HttpResponse& r) { (this->*m)(q, r); };
    };
    http.Get("/", bind(&Site::CourseList));
    http.Get("/learning", bind(&Site::CourseList));
    http.Get("/signin", bind(&Site::SignInStart));
    http.Get("/signin/organization", bind(&Site::OrganisationForm));
    http.Post("/signin/organization", bind(&Site::OrganisationCheck));
    http.Get("/signin/sip", bind(&Site::CardForm));
    http.Post("/signin/sip", bind(&Site::CardCheck));
    http.Post("/signout", bind(&Site::SignOut));
    // Kept only so Base can read the port when a request arrives.
    http_ = &http;
    // The handlers capture references into data_.courses and their videos. Those stay valid only
    // while the vectors are not resized or replaced.
    for (const Course& c : data_.courses) {
      http.Get("/learning/" + c.slug, [this, &c](const HttpRequest& q, HttpResponse& r) { CoursePage(q, r, c); });
      for (size_t i = 0; i < c.videos.size(); ++i) {
        const Video& v = c.videos[i];
        http.Get("/learning/" + c.slug + "/" + v.slug,
                 [this, &c, i](const HttpRequest& q, HttpResponse& r) { VideoPage(q, r, c, i); });
        http.Get("/media/" + v.file, [this, &v](const HttpRequest& q, HttpResponse& r) { Media(q, r, v); });
      }
    }
  }

  // With file "a.mp4" and expires 1000, this gives "/media/a.mp4?expires=1000&sig=" followed by 64
  // hex digits, since SHA-256 has 32 bytes.
  std::string SignedMediaPath(const std::string& file, int64_t expires) const {
    return "/media/" + file + "?expires=" + std::to_string(expires) + "&sig=" + Signature(file, expires);
  }

 private:
  // The message is the file name, a newline and the decimal expiry, the same text Media rebuilds
  // from the query to check the signature.
  std::string Signature(const std::string& file, int64_t expires) const {
    return Mac(file + "\n" + std::to_string(expires));
  }

  std::string Mac(const std::string& message) const {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), secret_.data(), int(secret_.size()), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), mac, &len);
    return Hex(mac, len);
  }

  // A proof tied to the site's secret: the form token of a form cookie, the
  // sign-out token of a session.
  std::string Proof(const std::string& purpose, const std::string& value) const {
    // The purpose is part of the MAC input, so a card-form token made from some value never equals
    // the sign-out token for that same value.
    return Mac("proof\n" + purpose + "\n" + value);
  }

  bool SameText(const std::string& a, const std::string& b) const {
    // Lengths are compared first. CRYPTO_memcmp then looks at every byte instead of stopping at
    // the first difference.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
  }

  // The base of the absolute addresses: the public address given, else this
  // machine's name and the site's port (never the request's Host header).
  std::string Base(const services::HttpRequest&) const {
    if (!options_.publicUrl.empty()) return options_.publicUrl;
    // Before Register has run, http_ is null and the port shown is 0.
    return "https://localhost:" + std::to_string(http_ ? http_->Port() : 0);
  }

  // The request's session token when it names a live session ("" when it
  // does not); a session ends after an idle spell or a lifetime, whichever
  // comes first.
  std::string SessionToken(const services::HttpRequest& req, std::string* holder = nullptr) const {
    // An expired session is erased when it is looked up. A live one has lastSeen moved to now, so
    // each request renews the idle window but never the total lifetime. The method is const but
    // changes the mutable map under mutex_.
    std::string token = CookieValue(req.Header("cookie"), kSessionCookie);
    if (token.empty()) return std::string();
    const int64_t now = options_.now();
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = sessions_.find(token);
    if (it == sessions_.end()) return std::string();
    Session& s = it->second;
    // Both limits use >=, so a session last seen at t ends for a request at exactly t +
    // kSessionIdleSeconds.
    if (now - s.lastSeen >= kSessionIdleSeconds || now - s.created >= kSessionLifetimeSeconds) {
      sessions_.erase(it);
      return std::string();
    }
    s.lastSeen = now;
    if (holder) *holder = s.holder;
    return token;
  }

  // The card holder of the request's session ("" when it is not signed in).
  std::string Holder(const services::HttpRequest& req) const {
    std::string holder;
    SessionToken(req, &holder);
    return holder;
  }

  // Pages that differ per visitor are marked no-cache. For a member, the sign-out form carries
  // Proof("signout", session), which SignOut checks against the same session token.
  void Page(services::HttpResponse& res, const std::string& title, bool member, const std::string& main,
            const std::string& holder = std::string(), const std::string& session = std::string()) const {
    res.SetNoCache();
    std::string top = "<header><a href=\"/learning\">" + Escape(data_.siteName) + "</a>";
    // Signing out is a form of the page itself: another site can neither
    // link nor post it.
    if (member)
      top += " &middot; " + Escape(holder) +
             " &middot; <form method=\"post\" action=\"/signout\" style=\"display:inline\"><input type=\"hidden\" "
             "name=\"token\" value=\"" + Proof("signout", session) +
             "\"><button id=\"signout\" type=\"submit\">Sign out</button></form>";
    else top += " &middot; <a href=\"/signin?sso=off\">Sign in</a>";
    top += "</header>";
    res.body = "<!DOCTYPE html><html lang=\"en\" class=\"" + std::string(member ? "member" : "no member") +
               "\"><head><meta charset=\"utf-8\"><title>" + Escape(title) + "</title>" + kStyle + "</head><body>" +
               top + "<main>" + main + "</main></body></html>";
  }

  // A 303 makes the browser follow with a GET, so after a POST the target page is fetched rather
  // than the form posted again.
  static void Redirect(services::HttpResponse& res, const std::string& location) {
    res.status = 303;
    res.SetNoCache();
    res.headers.emplace("Location", location);
    res.body.clear();
  }

  static void Missing(services::HttpResponse& res) {
    res.status = 404;
    res.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Not found</title></head><body></body></html>";
  }

  // Every visitor sees the full list; only the heading block and the page header differ once
  // signed in.
  void CourseList(const services::HttpRequest& req, services::HttpResponse& res) {
    std::string holder;
    const std::string session = SessionToken(req, &holder);
    std::string main = holder.empty()
                           ? "<div class=\"card\"><h1>Welcome</h1><p>Sign in with your library card to watch every "
                             "course.</p><p><a href=\"/signin?sso=off\">Sign in</a></p></div>"
                           : "<h1>My learning</h1>";
    main += "<ul class=\"course-list\">";
    for (const Course& c : data_.courses)
      main += "<li class=\"card course-card\"><a href=\"" + Base(req) + "/learning/" + c.slug + "\">" +
              Escape(c.title) + "</a><p>" + Escape(c.description) + "</p><span>" +
              std::to_string(c.videos.size()) + " videos</span></li>";
    main += "</ul>";
    Page(res, data_.siteName, !holder.empty(), main, holder, session);
  }

  void SignInStart(const services::HttpRequest& req, services::HttpResponse& res) {
    const std::string holder = Holder(req);
    if (!holder.empty()) return Redirect(res, "/learning");
    Page(res, "Sign In", false,
         "<div class=\"card\"><h1>Sign in</h1><p>Members of a library or a school sign in through their "
         "organization.</p><p><a id=\"org-link\" href=\"/signin/organization\">Sign in with your "
         "organization</a></p></div>");
  }

  void OrganisationPage(services::HttpResponse& res, const std::string& error) const {
    std::string main = "<div class=\"card\"><h1>Sign in with your organization</h1>";
    if (!error.empty()) main += "<p class=\"error\">" + Escape(error) + "</p>";
    main +=
        "<form method=\"post\" action=\"/signin/organization\"><label for=\"org-input\">Organization "
        "domain</label><input id=\"org-input\" name=\"org\" autocomplete=\"off\"> <button id=\"org-submit\" "
        "type=\"submit\">Continue</button></form></div>";
    Page(res, "Sign In", false, main);
  }

  void OrganisationForm(const services::HttpRequest&, services::HttpResponse& res) { OrganisationPage(res, ""); }

  void OrganisationCheck(const services::HttpRequest& req, services::HttpResponse& res) {
    // The form body is decoded by QueryValue. After trimming, the comparison ignores ASCII case,
    // so " ABC " matches the id "abc".
    std::string org = services::TrimAscii(services::QueryValue(req.body, "org"));
    if (services::AsciiLower(org) != services::AsciiLower(data_.organisationId))
      return OrganisationPage(res, "We could not find that organization. Check its domain and try again.");
    Redirect(res, "/signin/sip?org=" + data_.organisationId);
  }

  // The card form. The submit button is large and stands where a page of
  // 800 pixels' width has its middle-left area, so that a click there sends
  // the form.
  // The card form carries a token bound to a cookie of its own, which a
  // browser sends only with the site's own pages: a form posted from another
  // site lacks one of the two.
  void CardPage(const services::HttpRequest& req, services::HttpResponse& res, const std::string& error) const {
    // A cookie that is not exactly 32 lower-case hex digits is replaced by a new one. Path=/signin
    // sends it to both the GET and the POST of /signin/sip. The form token is a Proof over the
    // cookie, so CardCheck can rebuild it without keeping any state.
    std::string formCookie = CookieValue(req.Header("cookie"), kFormCookie);
    if (formCookie.size() != 32 || formCookie.find_first_not_of("0123456789abcdef") != std::string::npos) {
      formCookie = RandomHex(16);
      res.headers.emplace("Set-Cookie", std::string(kFormCookie) + "=" + formCookie +
                                            "; Path=/signin; Secure; HttpOnly; SameSite=Strict");
    }
    std::string main = "<div class=\"card\" style=\"position:relative;height:640px\"><h1>" +
                       Escape(data_.organisationName) + "</h1><p>Sign in with your library card.</p>";
    if (!error.empty()) main += "<p class=\"error\">" + Escape(error) + "</p>";
    main +=
        "<form method=\"post\" action=\"/signin/sip\"><input type=\"hidden\" name=\"org\" value=\"" +
        Escape(data_.organisationId) + "\"><input type=\"hidden\" name=\"form_token\" value=\"" +
        Proof("card-form", formCookie) +
        "\"><label for=\"card-number\">Library card number</label><input id=\"card-number\" name=\"card\" "
        "autocomplete=\"off\"><label for=\"card-pin\">PIN</label><input id=\"card-pin\" name=\"pin\" "
        "type=\"password\" autocomplete=\"off\"><button id=\"card-submit\" type=\"submit\" "
        "style=\"position:absolute;left:40px;top:400px;width:520px;height:220px;font-size:28px\">Sign "
        "in</button></form></div>";
    Page(res, "SIP Login", false, main);
  }

  void CardForm(const services::HttpRequest& req, services::HttpResponse& res) {
    // The card form only opens when its org query names the organisation; any other value returns
    // to the organisation form.
    if (services::AsciiLower(services::QueryValue(req.rawQuery, "org")) != services::AsciiLower(data_.organisationId))
      return Redirect(res, "/signin/organization");
    CardPage(req, res, "");
  }

  // Checks run in this order: form token, then throttle, then card lookup. A token mismatch
  // answers 403 with a fresh form page, which also sets a new cookie when none was sent, so a
  // second submit can succeed.
  void CardCheck(const services::HttpRequest& req, services::HttpResponse& res) {
    const std::string formCookie = CookieValue(req.Header("cookie"), kFormCookie);
    if (formCookie.empty() ||
        !SameText(services::QueryValue(req.body, "form_token"), Proof("card-form", formCookie))) {
      CardPage(req, res, "This form has expired. Please enter your card again.");
      res.status = 403;
      return;
    }
    // The card number is trimmed but the PIN is taken exactly as sent.
    const std::string number = services::TrimAscii(services::QueryValue(req.body, "card"));
    const std::string pin = services::QueryValue(req.body, "pin");
    const std::string refused = "The card number or PIN is not valid.";
    // A card or an address that has failed too often must wait; the
    // attempt then gets the ordinary refusal unchecked.
    if (!throttle_.Allowed(number, req.remoteAddr)) return CardPage(req, res, refused);
    const Card* card = data_.FindCard(number, pin);
    if (!card) {
      throttle_.Failed(number, req.remoteAddr);
      return CardPage(req, res, refused);
    }
    throttle_.Succeeded(number);
    // The session token is 24 random bytes, so the cookie holds 48 hex digits.
    const std::string token = RandomHex(24);
    const int64_t now = options_.now();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // At the cap, every session past its idle time or lifetime is swept out first. If the map is
      // still full, the entry with the smallest token in map order is dropped, which need not be
      // the oldest.
      if (sessions_.size() >= kMaxSessions)
        for (auto it = sessions_.begin(); it != sessions_.end();)
          it = now - it->second.lastSeen >= kSessionIdleSeconds || now - it->second.created >= kSessionLifetimeSeconds
                   ? sessions_.erase(it)
                   : std::next(it);
      if (sessions_.size() >= kMaxSessions) sessions_.erase(sessions_.begin());
      sessions_[token] = Session{card->holder, now, now};
    }
    Redirect(res, "/learning");
    // SameSite=Lax still sends the session cookie when a link from another site is followed, so
    // the course pages a link opens show the signed-in state.
    res.headers.emplace("Set-Cookie",
                        std::string(kSessionCookie) + "=" + token + "; Path=/; Secure; HttpOnly; SameSite=Lax");
  }

  // Without a live session, the cookie is simply cleared. With one, the posted token must match
  // the session's sign-out proof, or the answer is 403 and the session stays.
  void SignOut(const services::HttpRequest& req, services::HttpResponse& res) {
    const std::string token = SessionToken(req);
    if (!token.empty()) {
      // Only the site's own sign-out form ends the session.
      if (!SameText(services::QueryValue(req.body, "token"), Proof("signout", token))) {
        res.status = 403;
        res.contentType = "text/plain; charset=utf-8";
        res.body = "This sign-out did not come from the site's own page.\n";
        return;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      sessions_.erase(token);
    }
    Redirect(res, "/learning");
    // Max-Age=0 makes the browser delete the cookie at once.
    res.headers.emplace("Set-Cookie", std::string(kSessionCookie) + "=; Path=/; Secure; HttpOnly; Max-Age=0");
  }

  // The first video is always listed as open; the others are marked "locked" for visitors who are
  // not signed in.
  void CoursePage(const services::HttpRequest& req, services::HttpResponse& res, const Course& c) {
    std::string holder;
    const std::string session = SessionToken(req, &holder);
    const std::string base = Base(req);
    std::string main = "<div class=\"card\"><h1 class=\"course-title\">" + Escape(c.title) + "</h1><p>" +
                       Escape(c.description) + "</p><ul class=\"course-toc\">";
    for (size_t i = 0; i < c.videos.size(); ++i) {
      const Video& v = c.videos[i];
      const bool open = i == 0 || !holder.empty();
      main += "<li class=\"toc-video-item" + std::string(open ? "" : " locked") + "\"><a href=\"" + base +
              "/learning/" + c.slug + "/" + v.slug + "\" data-ga-value=\"" + c.slug + "-" + v.slug + "\">" +
              Escape(v.title) + "</a><span class=\"video-duration\">" + Duration(v.seconds) + "</span></li>";
    }
    main += "</ul></div>";
    Page(res, c.title + " | " + data_.siteName, !holder.empty(), main, holder, session);
  }

  // Video 0 can be watched without signing in; any other index needs a session holder. The media
  // address expires kMediaLifetimeSeconds after the page is built. It is escaped because it goes
  // into two attributes.
  void VideoPage(const services::HttpRequest& req, services::HttpResponse& res, const Course& c, size_t index) {
    std::string holder;
    const std::string session = SessionToken(req, &holder);
    const Video& v = c.videos[index];
    std::string main = "<div class=\"card\"><p><a href=\"" + Base(req) + "/learning/" + c.slug + "\">" +
                       Escape(c.title) + "</a></p><h1>" + Escape(v.title) + "</h1>";
    if (index != 0 && holder.empty()) {
      main += "<p>Sign in with your library card to watch this video.</p><p><a href=\"/signin?sso=off\">Sign "
              "in</a></p></div>";
      return Page(res, v.title + " | " + data_.siteName, false, main);
    }
    const std::string src = Escape(Base(req) + SignedMediaPath(v.file, options_.now() + kMediaLifetimeSeconds));
    main += "<div class=\"video-player\" data-video-duration=\"" + std::to_string(v.seconds) + "\" data-src=\"" + src +
            "\"><video controls preload=\"none\" width=\"640\" height=\"360\" src=\"" + src +
            "\"></video></div></div><div class=\"card transcript\"><h2>Transcript</h2><p>";
    for (const TranscriptLine& t : v.transcript)
      main += "<span class=\"transcript-line\" data-duration=\"" + t.start + "\">" + Escape(t.text) + "</span> ";
    main += "</p></div>";
    Page(res, v.title + " | " + data_.siteName, !holder.empty(), main, holder, session);
  }

  void Media(const services::HttpRequest& req, services::HttpResponse& res, const Video& v) {
    // The expiry must be 1 to 18 digits, which keeps std::stoll within range. The signature is
    // compared in constant time. An address stays valid through the second it names, because it is
    // refused only when expires < now.
    const std::string expiresText = services::QueryValue(req.rawQuery, "expires");
    const std::string sig = services::QueryValue(req.rawQuery, "sig");
    int64_t expires = 0;
    bool valid = !expiresText.empty() && expiresText.size() < 19 &&
                 expiresText.find_first_not_of("0123456789") == std::string::npos;
    if (valid) expires = std::stoll(expiresText);
    const std::string expected = valid ? Signature(v.file, expires) : std::string();
    if (!valid || sig.size() != expected.size() || CRYPTO_memcmp(sig.data(), expected.data(), sig.size()) != 0 ||
        expires < options_.now()) {
      res.status = 403;
      res.contentType = "text/plain; charset=utf-8";
      res.body = "This video address is not valid or has expired.\n";
      return;
    }
    // The file is sent from the disk as the connection takes it.
    const std::string path = options_.mediaFolder + "/" + v.file;
    struct stat st {};
    // Anything but a regular file, a missing one included, gets 404.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Missing(res);
    const uint64_t size = uint64_t(st.st_size);
    res.contentType = "video/mp4";
    res.headers.emplace("Accept-Ranges", "bytes");
    uint64_t first = 0, last = 0;
    // A result of 200 means the header is ignored and the whole file is sent.
    const int status = ResolveByteRange(req.Header("range"), size, first, last);
    if (status == 416) {
      res.status = 416;
      res.headers.emplace("Content-Range", "bytes */" + std::to_string(size));
      res.contentType = "text/plain; charset=utf-8";
      res.body.clear();
      return;
    }
    if (status == 206) {
      res.status = 206;
      res.headers.emplace("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                                               std::to_string(size));
      // The range is inclusive, so first 0 and last 499 send 500 bytes.
      return res.SendFile(path, first, last - first + 1);
    }
    res.SendFile(path, 0, size);
  }

  SiteData data_;
  SiteOptions options_;
  std::string secret_;
  struct Session {
    std::string holder;
    int64_t created = 0, lastSeen = 0;  // seconds of options_.now
  };
  services::HttpService* http_ = nullptr;
  services::LoginThrottle throttle_;  // by card number and address
  mutable std::mutex mutex_;
  mutable std::map<std::string, Session> sessions_;  // by token
};

// Returns 200 to send everything, 206 with an inclusive first and last, or 416 for a range that
// cannot be met. For a file of 1000 bytes: "bytes=0-499" gives 0–499, "bytes=900-" gives 900–999,
// "bytes=500-2000" gives 500–999, "bytes=1000-" gives 416 and "bytes=5-3" gives 200.
int ResolveByteRange(const std::string& header, uint64_t size, uint64_t& first, uint64_t& last) {
  std::string h = services::TrimAscii(header);
  if (h.rfind("bytes=", 0) != 0) return 200;
  std::string spec = services::TrimAscii(h.substr(6));
  // Several ranges are answered with the whole body.
  if (spec.empty() || spec.find(',') != std::string::npos) return 200;
  size_t dash = spec.find('-');
  if (dash == std::string::npos) return 200;
  const std::string a = services::TrimAscii(spec.substr(0, dash)), b = services::TrimAscii(spec.substr(dash + 1));
  auto number = [](const std::string& s, uint64_t& n) {
    // At most 18 digits, so std::stoull cannot overflow.
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    n = std::stoull(s);
    return true;
  };
  uint64_t x = 0, y = 0;
  if (a.empty()) {
    // The last y bytes.
    if (!number(b, y)) return 200;
    if (y == 0 || size == 0) return 416;
    // A suffix longer than the file gives the whole file: "bytes=-5000" on 1000 bytes gives 0–999.
    // "bytes=-0" or an empty file gives 416 above.
    first = y >= size ? 0 : size - y;
    last = size - 1;
    return 206;
  }
  if (!number(a, x)) return 200;
  if (!b.empty() && (!number(b, y) || y < x)) return 200;
  if (x >= size) return 416;
  first = x;
  last = b.empty() || y >= size ? size - 1 : y;
  return 206;
}

// CourseSite forwards to Site. The destructor is defined here, where Site is a complete type, as
// std::unique_ptr requires.
CourseSite::CourseSite(SiteData data, SiteOptions options)
    : site_(std::make_unique<Site>(std::move(data), std::move(options))) {}
CourseSite::~CourseSite() = default;
void CourseSite::Register(services::HttpService& http) { site_->Register(http); }
const SiteData& CourseSite::Data() const { return site_->Data(); }
std::string CourseSite::SignedMediaPath(const std::string& file, int64_t expires) const {
  return site_->SignedMediaPath(file, expires);
}

}  // namespace course
