/*
 * Blocks SIGINT and SIGTERM, starts the HTTP host, then waits in sigwait for one of them and stops
 * the host; a failed Start gives exit code 1.
 */
#include "services/common/run_service.h"

#include <pthread.h>
#include <signal.h>

#include <iostream>
#include <thread>

#include "services/common/http_service.h"

namespace services {

int RunUntilSignalled(HttpService& http, const std::string& host, int port) {
  // Block the stop signals in every thread; one watcher thread takes them.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // This is set before Start so the host's threads inherit the mask and only sigwait receives
  // these signals.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);

  int bound = 0;
  try {
    bound = http.Start(host, port);
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
  std::cout << http.Name() << " listening on http://" << host << ":" << bound << "/" << std::endl;
  int sig = 0;
  sigwait(&set, &sig);
  std::cerr << http.Name() << " stopping (signal " << sig << ")" << std::endl;
  http.Stop();
  return 0;
}

}  // namespace services
