// A small HTTP host for the project's services: routes by method and exact
// path, serves on one address from a few event-driven worker threads and
// writes one log line per request. The HTTP library stays inside
// http_service.cpp.
//
// What every service gets from it: a body limit however the body arrives
// (413, chunked bodies included, at once when the declared length is over it),
// a deadline for the whole body and a memory budget for all bodies together
// (503), header count and size limits (431), 400 for a malformed or repeated
// Content-Length, a CR inside a header or a NUL in the path, 405 with Allow for a method a path does not
// take (HEAD is taken wherever GET is), Range ignored (pages are dynamic),
// TCP_NODELAY, an accept queue as long as the system allows, idle and slow
// connections that hold no worker, a deadline for each request's header
// (a client that trickles it is cut off however steadily it sends), as many
// connections as the process's descriptors allow (and no busy loop when they
// run out), files sent from the disk by ranges, HTTPS when asked for, and
// Stop closing every open connection.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace services {

struct HttpRequest {
  std::string method;
  std::string path;      // decoded path without the query
  std::string target;    // path and query exactly as they arrived
  std::string rawQuery;  // the part of target after the first "?", undecoded
  std::string body;
  std::string remoteAddr;
  std::multimap<std::string, std::string> headers;  // names lower-cased
  std::string Header(const std::string& lowerName) const;
};

// A handler may answer a Range request itself with 206 (and its
// Content-Range) or 416: its body then goes out unchanged.
struct HttpResponse {
  int status = 200;
  std::string contentType = "text/html; charset=utf-8";
  std::string body;
  std::multimap<std::string, std::string> headers;
  void SetNoCache();
  // Sends fileLength bytes of a file from fileOffset instead of the body,
  // read from the disk as the connection takes them (a small buffer per
  // connection, whatever the file's size). A file that cannot be opened is
  // answered 404.
  void SendFile(const std::string& path, uint64_t offset, uint64_t length);
  std::string filePath;
  uint64_t fileOffset = 0;
  uint64_t fileLength = 0;
};

// Larger request bodies are refused (413).
inline constexpr size_t kMaxPayload = 4 * 1024 * 1024;
// More request headers than this are refused (431); so is a request line
// with headers that outgrow the connection's 64 KiB.
inline constexpr size_t kMaxHeaderCount = 100;

// A request's header (request line and header fields) must have arrived in
// full this long after its first byte, or the connection is closed. Idle
// connections are not held to it: they close after a quiet spell of their
// own. Over TLS the first request's clock starts when the connection is
// accepted, so that the handshake is inside the deadline too.
inline constexpr std::chrono::milliseconds kHeaderDeadline{10000};
// A request's body must have arrived in full this long after its header.
inline constexpr std::chrono::milliseconds kBodyDeadline{30000};
// The bodies being received on all connections together may hold this much
// memory; a body that would pass it is refused with 503.
inline constexpr size_t kBodyMemoryBudget = 64 * 1024 * 1024;

using HttpHandler = std::function<void(const HttpRequest&, HttpResponse&)>;

class HttpService {
 public:
  // name appears in the log lines ("maker-server").
  explicit HttpService(std::string name);
  ~HttpService();
  HttpService(const HttpService&) = delete;
  HttpService& operator=(const HttpService&) = delete;

  // Routes must be added before Start. A path matches exactly.
  void Get(const std::string& path, HttpHandler handler);
  void Post(const std::string& path, HttpHandler handler);

  // The header deadline (default kHeaderDeadline); set before Start.
  void SetHeaderDeadline(std::chrono::milliseconds deadline);
  // The body deadline (default kBodyDeadline); set before Start.
  void SetBodyDeadline(std::chrono::milliseconds deadline);

  // Serves HTTPS with this certificate chain and its private key (PEM
  // texts): TLS 1.2 with AEAD suites and forward secrecy only, or TLS 1.3.
  // Set before Start.
  void UseTls(std::string certificatePem, std::string keyPem);

  // Where the log lines go (default std::cerr); nullptr silences them.
  void SetLog(std::ostream* log);

  // Binds host:port (port 0 = any free port) and serves on a thread of its
  // own. Returns the bound port; throws std::runtime_error when the address
  // cannot be bound.
  int Start(const std::string& host, int port);
  void Stop();
  int Port() const { return port_; }
  const std::string& Host() const { return host_; }
  const std::string& Name() const { return name_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string name_;
  std::string host_;
  int port_ = 0;
};

}  // namespace services
