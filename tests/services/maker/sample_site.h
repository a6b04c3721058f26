// A maker's server on a loopback port over a store seeded from the shipped
// sample catalogue, and an HTTP client for it.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "services/common/http_service.h"
#include "services/maker/maker_site.h"
#include "services/maker/maker_store.h"
#include "services/maker/seed.h"

namespace testview {

inline constexpr const char* kToday = "2026-03-01";

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/maker-test-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct RunningSite {
  explicit RunningSite(const std::function<void(maker::MakerStore&)>& fill) {
    store = std::make_unique<maker::MakerStore>(dir.path() + "/maker.db");
    fill(*store);
    site = std::make_unique<maker::MakerSite>(*store, maker::SiteOptions{"", [] { return std::string(kToday); }});
    http = std::make_unique<services::HttpService>("maker-test");
    http->SetLog(&log);
    site->Register(*http);
    port = http->Start("127.0.0.1", 0);
    base = "http://127.0.0.1:" + std::to_string(port);
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    // Addresses go out exactly as written, as the browser sends them.
    client->set_url_encode(false);
  }
  ~RunningSite() {
    client.reset();
    http.reset();
  }

  // GET of a path or of an absolute address on this server.
  httplib::Result Get(const std::string& pathOrUrl) {
    std::string path = pathOrUrl;
    if (path.rfind(base, 0) == 0) path = path.substr(base.size());
    return client->Get(path.c_str());
  }
  std::string Body(const std::string& pathOrUrl) {
    auto r = Get(pathOrUrl);
    if (!r) return "<no answer>";
    auto b = r->body.find("<body>");
    auto e = r->body.rfind("</body>");
    if (b == std::string::npos || e == std::string::npos) return "<no body>";
    return r->body.substr(b + 6, e - b - 6);
  }

  TempDir dir;
  std::unique_ptr<maker::MakerStore> store;
  std::unique_ptr<maker::MakerSite> site;
  std::unique_ptr<services::HttpService> http;
  std::unique_ptr<httplib::Client> client;
  std::ostringstream log;
  int port = 0;
  std::string base;
};

inline void SeedSample(maker::MakerStore& store) { maker::SeedFromFolder(store, TESS_SAMPLE_DIR, kToday); }

// A test suite against the sample site, which runs for all of the suite's
// tests.
class SampleSiteSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { site_ = new RunningSite(SeedSample); }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }
  static inline RunningSite* site_ = nullptr;
};

}  // namespace testview
