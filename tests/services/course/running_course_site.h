// The course site on a loopback port over HTTPS, from the shipped data (or
// given data), and a client that checks the site's certificate against the
// build's, keeps cookies and sends ranges.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "services/common/http_service.h"
#include "services/course/course_data.h"
#include "services/course/course_site.h"
#include "support/files.h"

namespace coursetest {

struct Reply {
  // This stays 0 when Send fails, so a test can tell no reply from an HTTP status.
  long status = 0;  // 0: no answer
  std::string body;
  // Header looks up a lower-cased name and returns "" when it is absent. For a repeated name, only
  // one of its values is returned.
  std::multimap<std::string, std::string> headers;  // names lower-cased
  std::string Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

class RunningCourseSite {
 public:
  // The site's clock is a lambda that reads now, so a test changes the site's time by storing into
  // now. now is declared before site, so it already exists when site is built.
  explicit RunningCourseSite(course::SiteData data = course::LoadSiteData(TESS_COURSE_DATA_DIR),
                             const std::string& mediaFolder = TESS_COURSE_MEDIA_DIR,
                             std::chrono::milliseconds headerDeadline = services::kHeaderDeadline)
      : site(std::move(data), course::SiteOptions{"", mediaFolder, [this] { return now.load(); }}),
        http("course-test") {
    http.SetLog(&log);
    http.SetHeaderDeadline(headerDeadline);
    // The server uses the build's certificate and key. Client trusts the same certificate through
    // CURLOPT_CAINFO.
    http.UseTls(FileText(TESS_COURSE_CERT), FileText(TESS_COURSE_KEY));
    site.Register(http);
    // Port 0 lets the system choose a free loopback port. Start returns the chosen port, and base
    // is built from it.
    port = http.Start("127.0.0.1", 0);
    base = "https://localhost:" + std::to_string(port);
  }
  // The server is stopped before the members it was given (site and log) are destroyed.
  ~RunningCourseSite() { http.Stop(); }
  static std::string FileText(const char* path) { return support::FileBytes(path); }

  // This is the site's current time in the units the signing uses. Tests read it back to sign
  // addresses that are still valid or already expired.
  std::atomic<int64_t> now{1800000000};
  course::CourseSite site;
  services::HttpService http;
  std::ostringstream log;
  int port = 0;
  std::string base;
};

// One browser-like client: its own cookie jar, no redirects followed.
class Client {
 public:
  explicit Client(std::string base) : base_(std::move(base)), curl_(curl_easy_init()) {
    // An empty COOKIEFILE turns on curl's in-memory cookie engine without reading a file. CAINFO
    // limits trust to the build's certificate, and each transfer may take at most 20 seconds.
    curl_easy_setopt(curl_, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(curl_, CURLOPT_CAINFO, TESS_COURSE_CERT);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 20L);
  }
  ~Client() {
    curl_easy_cleanup(curl_);
    curl_slist_free_all(headers_);
  }
  // A header sent with every request ("Host: elsewhere").
  void AddHeader(const std::string& line) { headers_ = curl_slist_append(headers_, line.c_str()); }
  // Any other option of the transfer (TLS versions and suites).
  template <typename T>
  void Set(CURLoption option, T value) {
    curl_easy_setopt(curl_, option, value);
  }
  // Copies are forbidden because two copies would free the same handle and header list.
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  Reply Get(const std::string& pathOrUrl, const std::string& range = std::string()) {
    return Send(pathOrUrl, nullptr, range);
  }
  Reply Post(const std::string& path, const std::string& form) { return Send(path, &form, std::string()); }
  // The cookies the client holds, one "name=value" per cookie.
  std::string Cookies() {
    curl_slist* list = nullptr;
    // CURLINFO_COOKIELIST gives one Netscape-format line per cookie, with name and value as the
    // last two tab-separated fields. For example, "...\tsid\tabc" becomes "sid=abc;".
    curl_easy_getinfo(curl_, CURLINFO_COOKIELIST, &list);
    std::string out;
    for (curl_slist* p = list; p; p = p->next) {
      std::string line = p->data;  // tab-separated, name and value last
      auto v = line.rfind('\t');
      auto n = line.rfind('\t', v - 1);
      out += line.substr(n + 1, v - n - 1) + "=" + line.substr(v + 1) + ";";
    }
    curl_slist_free_all(list);
    return out;
  }
  std::string lastError;

 private:
  // curl hands over s*n bytes each time. Returning that count tells curl all of them were taken,
  // and any other count aborts the transfer.
  static size_t OnBody(char* p, size_t s, size_t n, void* r) {
    static_cast<Reply*>(r)->body.append(p, s * n);
    return s * n;
  }
  static size_t OnHeader(char* p, size_t s, size_t n, void* r) {
    // Lines without a colon, such as the status line and the blank line after the headers, are
    // skipped. Names are lower-cased, leading spaces are removed from values, and the trailing
    // CR/LF is dropped.
    std::string line(p, s * n);
    auto colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
      std::string value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
      while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
      static_cast<Reply*>(r)->headers.emplace(name, value);
    }
    return s * n;
  }
  Reply Send(const std::string& pathOrUrl, const std::string* form, const std::string& range) {
    Reply r;
    // An absolute https address is used as it is, and any other address gets base_ in front.
    const std::string url = pathOrUrl.rfind("https://", 0) == 0 ? pathOrUrl : base_ + pathOrUrl;
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Client::OnBody);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &r);
    curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &Client::OnHeader);
    curl_easy_setopt(curl_, CURLOPT_HEADERDATA, &r);
    // The handle is reused between requests, so the range is set on every call. nullptr clears a
    // range left from the last request.
    curl_easy_setopt(curl_, CURLOPT_RANGE, range.empty() ? nullptr : range.c_str());
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    // POSTFIELDS sends a form POST. HTTPGET switches the reused handle back to GET after an
    // earlier POST.
    if (form) {
      curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, form->c_str());
    } else {
      curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
    }
    CURLcode rc = curl_easy_perform(curl_);
    // On a transport failure, lastError takes curl's message and an empty Reply with status 0 is
    // returned, dropping any partial body.
    if (rc != CURLE_OK) {
      lastError = curl_easy_strerror(rc);
      return Reply();
    }
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &r.status);
    return r;
  }
  std::string base_;
  CURL* curl_;
  curl_slist* headers_ = nullptr;
};

// The value of the first hidden field of that name ("" when there is none).
inline std::string FieldValue(const std::string& html, const std::string& name) {
  // This expects name before value with exactly one space between. For example, name="token"
  // value="abc" gives "abc".
  const std::string start = "name=\"" + name + "\" value=\"";
  auto b = html.find(start);
  if (b == std::string::npos) return std::string();
  b += start.size();
  return html.substr(b, html.find('"', b) - b);
}

// The text between the first "<title>" and "</title>".
inline std::string TitleOf(const std::string& html) {
  auto b = html.find("<title>");
  auto e = html.find("</title>");
  // 7 is the length of "<title>".
  return b == std::string::npos || e == std::string::npos ? std::string() : html.substr(b + 7, e - b - 7);
}

// The first class attribute's value.
inline std::string FirstClassOf(const std::string& html) {
  auto b = html.find("class=\"");
  if (b == std::string::npos) return std::string();
  // 7 is the length of `class="`, so b now points at the value.
  b += 7;
  return html.substr(b, html.find('"', b) - b);
}

}  // namespace coursetest
