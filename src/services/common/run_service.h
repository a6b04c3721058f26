// Runs a service program's HTTP host in the foreground until SIGINT or
// SIGTERM, printing "<name> listening on http://host:port/" once it listens.
#pragma once

#include <string>

namespace services {

class HttpService;

// Returns the program's exit code.
int RunUntilSignalled(HttpService& http, const std::string& host, int port);

}  // namespace services
