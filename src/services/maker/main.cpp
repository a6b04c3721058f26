// maker-server: the maker's web server over a seeded store.
#include <cstdlib>
#include <iostream>

#include "platform/rtl/codepage.h"
#include "platform/rtl/files.h"
#include "services/common/http_service.h"
#include "services/common/run_service.h"
#include "services/common/service_options.h"
#include "services/maker/maker_site.h"
#include "services/maker/maker_store.h"

namespace {

// The course-site service on this machine (its port from TESSIVO_COURSE_PORT).
std::string CourseSiteDefault() {
  // Unset or empty falls back to 18732, which is the course site's own default port.
  const char* port = std::getenv("TESSIVO_COURSE_PORT");
  return std::string("https://localhost:") + (port && *port ? port : "18732");
}

}  // namespace

int main(int argc, char** argv) {
  services::ServiceOptions options({
      {"host", "TESSIVO_MAKER_HOST", "127.0.0.1", "address to listen on"},
      {"port", "TESSIVO_MAKER_PORT", "18730", "port to listen on (0 = any free port)"},
      {"db", "TESSIVO_MAKER_DB", rtl::WideToUtf8(rtl::ExeDir()) + "/maker.db", "the store made by maker-seed"},
      {"public-url", "TESSIVO_MAKER_PUBLIC_URL", "",
       "base of the addresses in the pages (default: from each request's Host header)"},
      {"course-site", "TESSIVO_COURSE_SITE_URL", CourseSiteDefault(),
       "the course site's root, which the course-site catalogue's courses point into"},
  });
  std::string error;
  // Option errors exit with 2, a missing store or a startup exception exits with 1.
  if (!options.Parse(argc, argv, error)) {
    std::cerr << "maker-server: " << error << "\n" << options.Usage("maker-server");
    return 2;
  }
  if (options.helpRequested) {
    std::cout << options.Usage("maker-server");
    return 0;
  }
  int port = 0;
  if (!options.GetPort("port", port)) {
    std::cerr << "maker-server: bad port " << options.Get("port") << "\n";
    return 2;
  }
  std::string db = options.Get("db");
  // Checked before opening so a missing file gets a message pointing to maker-seed.
  if (!rtl::FileExists(rtl::Utf8ToWide(db))) {
    std::cerr << "maker-server: no store at " << db << " (make one with maker-seed)\n";
    return 1;
  }
  try {
    maker::MakerStore store(db);
    // Declared before `http`, so the site is destroyed after the service stops using it.
    maker::MakerSite site(store, maker::SiteOptions{options.Get("public-url"), nullptr, options.Get("course-site")});
    services::HttpService http("maker-server");
    site.Register(http);
    // Serves until a stop signal arrives and returns the exit status.
    return services::RunUntilSignalled(http, options.Get("host"), port);
  } catch (const std::exception& e) {
    std::cerr << "maker-server: " << e.what() << "\n";
    return 1;
  }
}
