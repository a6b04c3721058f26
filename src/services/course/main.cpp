// course-site: the outside course site on this machine, over HTTPS.
#include <pthread.h>
#include <signal.h>

#include <iostream>

#include "platform/rtl/codepage.h"
#include "platform/rtl/files.h"
#include "services/common/http_service.h"
#include "services/common/service_options.h"
#include "services/course/course_site.h"
#include "services/course/tls_front.h"

int main(int argc, char** argv) {
  const std::string dir = rtl::WideToUtf8(rtl::ExeDir());
  services::ServiceOptions options({
      {"host", "TESSIVO_COURSE_HOST", "127.0.0.1", "address to listen on"},
      {"port", "TESSIVO_COURSE_PORT", "18732", "port to listen on (0 = any free port)"},
      {"public-url", "TESSIVO_COURSE_PUBLIC_URL", "",
       "base of the addresses in the pages (default: https:// and each request's Host header)"},
      {"data", "TESSIVO_COURSE_DATA", dir + "/course-site-data", "folder of site.json (organisation, cards, courses)"},
      {"media", "TESSIVO_COURSE_MEDIA", dir + "/course-media", "folder of the video files"},
      {"cert", "TESSIVO_COURSE_CERT", dir + "/course-site.crt", "the server's certificate (PEM)"},
      {"key", "TESSIVO_COURSE_KEY", dir + "/course-site.key", "the certificate's private key (PEM)"},
  });
  std::string error;
  if (!options.Parse(argc, argv, error)) {
    std::cerr << "course-site: " << error << "\n" << options.Usage("course-site");
    return 2;
  }
  if (options.helpRequested) {
    std::cout << options.Usage("course-site");
    return 0;
  }
  int port = 0;
  if (!options.GetPort("port", port)) {
    std::cerr << "course-site: bad port " << options.Get("port") << "\n";
    return 2;
  }
  // Block the stop signals in every thread; this thread waits for them.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);
  try {
    course::CourseSite site(course::LoadSiteData(options.Get("data")),
                            course::SiteOptions{options.Get("public-url"), options.Get("media"), nullptr});
    course::TlsFront front(options.Get("cert"), options.Get("key"));
    services::HttpService http("course-site");
    site.Register(http);
    const int backend = http.Start("127.0.0.1", 0);
    const int bound = front.Start(options.Get("host"), port, backend);
    std::cout << "course-site listening on https://" << options.Get("host") << ":" << bound << "/" << std::endl;
    int sig = 0;
    sigwait(&set, &sig);
    std::cerr << "course-site stopping (signal " << sig << ")" << std::endl;
    front.Stop();
    http.Stop();
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "course-site: " << e.what() << "\n";
    return 1;
  }
}
