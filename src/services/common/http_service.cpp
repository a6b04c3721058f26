#include "services/common/http_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
// The kernel's own TCP header: its connection statistics count the bytes
// received, which the C library's copy of the structure lacks.
#include <linux/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <thread>
#include <unordered_set>

namespace services {

std::string HttpRequest::Header(const std::string& lowerName) const {
  auto it = headers.find(lowerName);
  return it == headers.end() ? std::string() : it->second;
}

void HttpResponse::SendFile(const std::string& path, uint64_t offset, uint64_t length) {
  filePath = path;
  fileOffset = offset;
  fileLength = length;
  body.clear();
}

void HttpResponse::SetNoCache() {
  headers.emplace("Cache-Control", "no-cache, no-store, must-revalidate");
  headers.emplace("Pragma", "no-cache");
  headers.emplace("Expires", "0");
}

namespace {

// Worker threads, each with its own event loop: a connection waiting for a
// slow client or idle between requests costs a socket, never a thread.
constexpr unsigned kWorkerThreads = 8;
// A connection that sends nothing for this long is closed.
constexpr unsigned kIdleSeconds = 15;
// Memory of one connection for the request line and the headers; larger
// headers are refused with 431.
constexpr size_t kConnectionMemory = 64 * 1024;
constexpr unsigned kMaxConnections = 10000;
// Descriptors kept back from connections: the log, the files being sent, the
// libraries' own.
constexpr rlim_t kReservedDescriptors = 64;
// Blocks of memory at least this large are mapped on their own and go back
// to the system as soon as they are freed, so that the bodies of closed
// connections do not stay in the process.
constexpr int kOwnMappingFrom = 128 * 1024;
// TLS 1.3, or TLS 1.2 with forward secrecy and AEAD suites only.
constexpr char kTlsPriorities[] =
    "NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2:-CIPHER-ALL:+AES-256-GCM:+AES-128-GCM:+CHACHA20-POLY1305:"
    "-MAC-ALL:+AEAD:-KX-ALL:+ECDHE-ECDSA:+ECDHE-RSA:%SERVER_PRECEDENCE";
// A body past the limit is read and dropped up to this much, so that the
// client sees the 413 instead of a reset connection; beyond it the
// connection is closed.
constexpr size_t kMaxDiscard = 64 * 1024 * 1024;
constexpr size_t kLargeRequest = 1024 * 1024;

std::string NowText() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// Keeps a log line on one line whatever the client put into its target.
std::string Printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7f) {
      static const char hex[] = "0123456789ABCDEF";
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

std::string StatusPage(int status) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + std::to_string(status) +
         "</title></head><body></body></html>";
}

// The longest accept queue the system allows.
int ListenBacklog() {
  std::ifstream in("/proc/sys/net/core/somaxconn");
  int n = 0;
  if (in >> n && n > 0) return n;
  return SOMAXCONN;
}

// One request while it arrives: the raw target (seen before the library
// decodes it), the body so far, whether it outgrew the limit, and the part of
// the service's body budget it holds (given back when it ends).
struct Pending {
  explicit Pending(std::atomic<size_t>* budget) : budget(budget) {}
  ~Pending() {
    if (charged) *budget += charged;
  }
  std::atomic<size_t>* budget;
  std::string target;
  std::string body;
  bool started = false;
  bool tooLarge = false;
  bool overBudget = false;
  size_t discarded = 0;
  size_t charged = 0;
  // Takes room for n body bytes from the budget; false when it has none.
  bool Charge(size_t n) {
    if (n <= charged) return true;
    // Room grows in steps, each at least as large as what is held.
    size_t want = std::min(std::max(n, charged * 2), kMaxPayload);
    size_t extra = want - charged;
    size_t left = budget->load();
    do {
      if (left < extra) return false;
    } while (!budget->compare_exchange_weak(left, left - extra));
    charged = want;
    body.reserve(want);
    return true;
  }
};

// cls: the service's body budget.
void* OnUri(void* cls, const char* uri, MHD_Connection*) {
  auto* p = new Pending(static_cast<std::atomic<size_t>*>(cls));
  p->target = uri ? uri : "";
  return p;
}

// Bytes the connection's socket has received so far; 0 when unknown.
uint64_t BytesReceived(int fd) {
  tcp_info info{};
  socklen_t len = sizeof info;
  if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return 0;
  if (len < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) return 0;
  return info.tcpi_bytes_received;
}

using Clock = std::chrono::steady_clock;

// One open connection as the header watch sees it. The worker threads set
// the shared fields; the watch's own fields are touched by its thread only.
struct Watched {
  int fd = -1;
  std::string address;
  // True from the end of a request (or the connection's start) until the
  // next request's header has arrived in full.
  std::atomic<bool> awaitingHeader{true};
  // Bytes received when the last request ended: more than that means the
  // next request has begun.
  std::atomic<uint64_t> receivedAtLastEnd{0};
  std::atomic<uint64_t> requestsEnded{0};
  // True from the end of a request's header until its body has arrived.
  std::atomic<bool> bodyArriving{false};
  // The watch's own.
  uint64_t seenEnded = 0;
  bool clockRunning = false;
  bool bodyClockRunning = false;
  bool cut = false;
  Clock::time_point headerBegan;
  Clock::time_point bodyBegan;
};

Watched* WatchedOf(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info ? static_cast<Watched*>(info->socket_context) : nullptr;
}

std::string AddressText(const sockaddr* sa) {
  if (!sa) return "";
  char buf[INET6_ADDRSTRLEN] = {};
  if (sa->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, buf, sizeof buf);
  else if (sa->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, buf, sizeof buf);
  return buf;
}

MHD_Result CollectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
  auto* headers = static_cast<std::multimap<std::string, std::string>*>(cls);
  headers->emplace(LowerAscii(key ? key : ""), value ? value : "");
  return MHD_YES;
}

}  // namespace

struct HttpService::Impl {
  HttpService* owner = nullptr;
  std::string tlsCertificate, tlsKey;  // PEM; empty: plain HTTP
  std::atomic<size_t> bodyBudget{kBodyMemoryBudget};
  std::map<std::string, HttpHandler> getRoutes;
  std::map<std::string, HttpHandler> postRoutes;
  std::ostream* log = &std::cerr;
  std::mutex logMutex;
  MHD_Daemon* daemon = nullptr;

  // The header watch: every open connection, and a thread that closes those
  // whose request header outlives the deadline.
  std::chrono::milliseconds headerDeadline = kHeaderDeadline;
  std::chrono::milliseconds bodyDeadline = kBodyDeadline;
  std::mutex watchMutex;
  std::unordered_set<Watched*> watched;
  std::condition_variable watchWake;
  bool watchStopping = false;
  std::thread watch;

  void ConnectionStarted(MHD_Connection* connection, void** socketContext) {
    const MHD_ConnectionInfo* fdInfo = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (!fdInfo) return;
    int yes = 1;
    setsockopt(fdInfo->connect_fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    auto* w = new Watched;
    w->fd = fdInfo->connect_fd;
    if (!tlsCertificate.empty()) {
      // The handshake counts against the first request's header deadline.
      w->clockRunning = true;
      w->headerBegan = Clock::now();
    }
    const MHD_ConnectionInfo* addr = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    w->address = AddressText(addr ? addr->client_addr : nullptr);
    *socketContext = w;
    std::lock_guard<std::mutex> lock(watchMutex);
    watched.insert(w);
  }

  // Called before the library closes the socket, so the watch never touches
  // a descriptor that may already belong to another connection.
  void ConnectionClosed(void** socketContext) {
    auto* w = static_cast<Watched*>(*socketContext);
    if (!w) return;
    {
      std::lock_guard<std::mutex> lock(watchMutex);
      watched.erase(w);
    }
    delete w;
    *socketContext = nullptr;
  }

  void RequestEnded(MHD_Connection* connection) {
    Watched* w = WatchedOf(connection);
    if (!w) return;
    w->receivedAtLastEnd = BytesReceived(w->fd);
    w->bodyArriving = false;
    w->awaitingHeader = true;
    ++w->requestsEnded;
  }

  void Cut(Watched* w, const std::string& why) {
    // Shutting the socket down wakes the library's event loop, which sees
    // the end of the stream and closes the connection itself.
    w->cut = true;
    shutdown(w->fd, SHUT_RDWR);
    Log(w->address + " " + why + ": connection closed");
  }

  void Watch() {
    const auto tick = std::clamp(std::min(headerDeadline, bodyDeadline) / 10, std::chrono::milliseconds(20),
                                 std::chrono::milliseconds(250));
    std::unique_lock<std::mutex> lock(watchMutex);
    while (!watchStopping) {
      watchWake.wait_for(lock, tick);
      if (watchStopping) break;
      const auto now = Clock::now();
      for (Watched* w : watched) {
        const uint64_t ended = w->requestsEnded;
        if (ended != w->seenEnded) {
          w->seenEnded = ended;
          w->clockRunning = false;
        }
        if (w->cut) continue;
        if (!w->awaitingHeader) {
          w->clockRunning = false;
          if (!w->bodyArriving) {
            w->bodyClockRunning = false;
          } else if (!w->bodyClockRunning) {
            w->bodyClockRunning = true;
            w->bodyBegan = now;
          } else if (now - w->bodyBegan >= bodyDeadline) {
            Cut(w, "request body not complete within " + std::to_string(bodyDeadline.count()) + " ms");
          }
          continue;
        }
        if (!w->clockRunning) {
          // The clock starts with the request's first byte; a connection
          // with nothing sent is idle, not slow.
          if (BytesReceived(w->fd) > w->receivedAtLastEnd) {
            w->clockRunning = true;
            w->headerBegan = now;
          }
          continue;
        }
        if (now - w->headerBegan < headerDeadline) continue;
        Cut(w, "request header not complete within " + std::to_string(headerDeadline.count()) + " ms");
      }
    }
  }

  void StartWatch() {
    {
      std::lock_guard<std::mutex> lock(watchMutex);
      watchStopping = false;
    }
    watch = std::thread([this] { Watch(); });
  }

  void StopWatch() {
    {
      std::lock_guard<std::mutex> lock(watchMutex);
      watchStopping = true;
    }
    watchWake.notify_all();
    if (watch.joinable()) watch.join();
  }

  void Log(const std::string& line) {
    if (!log) return;
    std::lock_guard<std::mutex> lock(logMutex);
    *log << NowText() << ' ' << owner->Name() << ' ' << line << std::endl;
  }

  MHD_Result Send(MHD_Connection* connection, const Pending& p, const std::string& method, HttpResponse out) {
    MHD_Response* response = nullptr;
    uint64_t size = out.body.size();
    if (!out.filePath.empty()) {
      // The library reads the file as the connection takes it and closes it
      // with the response.
      const int fd = open(out.filePath.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0) {
        response = MHD_create_response_from_fd_at_offset64(out.fileLength, fd, out.fileOffset);
        if (!response) close(fd);
        size = out.fileLength;
      } else {
        out.status = 404;
        out.contentType = "text/html; charset=utf-8";
        out.body = StatusPage(404);
        size = out.body.size();
        out.headers.clear();
      }
    }
    if (!response)
      response =
          MHD_create_response_from_buffer(out.body.size(), const_cast<char*>(out.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, "Content-Type", out.contentType.c_str());
    for (const auto& [k, v] : out.headers) MHD_add_response_header(response, k.c_str(), v.c_str());
    MHD_Result queued = MHD_queue_response(connection, unsigned(out.status), response);
    MHD_destroy_response(response);
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    Log(AddressText(info ? info->client_addr : nullptr) + " \"" + method + ' ' + Printable(p.target) + "\" " +
        std::to_string(out.status) + ' ' + std::to_string(size));
    return queued;
  }

  MHD_Result Refuse(MHD_Connection* connection, const Pending& p, const std::string& method, int status) {
    HttpResponse out;
    out.status = status;
    out.body = StatusPage(status);
    out.headers.emplace("Connection", "close");
    return Send(connection, p, method, out);
  }

  MHD_Result Answer(MHD_Connection* connection, const char* url, const char* methodText, const char* upload,
                    size_t* uploadSize, void** context) {
    auto* p = static_cast<Pending*>(*context);
    if (!p) *context = p = static_cast<Pending*>(OnUri(&bodyBudget, url, connection));
    const std::string method = methodText ? methodText : "";
    Watched* w = WatchedOf(connection);
    if (!p->started) {
      p->started = true;
      if (w) w->awaitingHeader = false;
      std::multimap<std::string, std::string> headers;
      MHD_get_connection_values(connection, MHD_HEADER_KIND, CollectHeader, &headers);
      if (headers.size() > kMaxHeaderCount) return Refuse(connection, *p, method, 431);
      // A CR is only ever part of a line end; one inside a header would be
      // read as a line end by some other reader on the way.
      for (const auto& [k, v] : headers)
        if (k.find_first_of("\r\n") != std::string::npos || v.find_first_of("\r\n") != std::string::npos)
          return Refuse(connection, *p, method, 400);
      // A NUL in the path would end it early for anything that reads it as
      // a C text.
      const std::string rawPath = p->target.substr(0, p->target.find('?'));
      if (rawPath.find("%00") != std::string::npos) return Refuse(connection, *p, method, 400);
      const auto lengths = headers.equal_range("content-length");
      for (auto it = lengths.first; it != lengths.second; ++it)
        if (it->second != lengths.first->second) return Refuse(connection, *p, method, 400);
      bool body = headers.count("transfer-encoding") > 0;
      if (lengths.first != lengths.second) {
        const std::string& v = lengths.first->second;
        char* end = nullptr;
        errno = 0;
        unsigned long long n = v.empty() ? 0 : std::strtoull(v.c_str(), &end, 10);
        if (v.empty() || *end || errno || v[0] == '-' || v[0] == '+') return Refuse(connection, *p, method, 400);
        if (n > kMaxDiscard) return Refuse(connection, *p, method, 413);
        p->tooLarge = n > kMaxPayload;
        // A client waiting for "100 Continue" hears the refusal instead.
        auto expect = headers.find("expect");
        if (p->tooLarge && expect != headers.end() && LowerAscii(expect->second) == "100-continue")
          return Refuse(connection, *p, method, 413);
        body = body || n > 0;
      }
      if (w && body) w->bodyArriving = true;
      return MHD_YES;
    }
    if (*uploadSize) {
      // Chunked bodies arrive here too: the limit holds however the body comes.
      if (!p->tooLarge && p->body.size() + *uploadSize > kMaxPayload) {
        p->tooLarge = true;
        p->body = std::string();
      }
      if (!p->tooLarge && !p->overBudget && !p->Charge(p->body.size() + *uploadSize)) {
        p->overBudget = true;
        p->body = std::string();
      }
      if (p->tooLarge || p->overBudget)
        p->discarded += *uploadSize;
      else
        p->body.append(upload, *uploadSize);
      *uploadSize = 0;
      if (p->discarded > kMaxDiscard) return MHD_NO;
      return MHD_YES;
    }
    if (w) w->bodyArriving = false;
    if (p->tooLarge) return Refuse(connection, *p, method, 413);
    if (p->overBudget) {
      Log("request bodies are over their memory budget: 503");
      return Refuse(connection, *p, method, 503);
    }
    return Dispatch(connection, *p, url ? url : "", method);
  }

  MHD_Result Dispatch(MHD_Connection* connection, Pending& p, const std::string& path, const std::string& method) {
    HttpRequest r;
    r.method = method;
    r.path = path;
    r.target = p.target;
    auto q = p.target.find('?');
    if (q != std::string::npos) r.rawQuery = p.target.substr(q + 1);
    r.body = std::move(p.body);
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    r.remoteAddr = AddressText(info ? info->client_addr : nullptr);
    MHD_get_connection_values(connection, MHD_HEADER_KIND, CollectHeader, &r.headers);

    HttpResponse out;
    const bool isGet = method == "GET" || method == "HEAD";
    auto* routes = isGet ? &getRoutes : method == "POST" ? &postRoutes : nullptr;
    auto it = routes ? routes->find(path) : getRoutes.end();
    if (!routes || it == routes->end()) {
      std::string allow;
      if (getRoutes.count(path)) allow = "GET, HEAD";
      if (postRoutes.count(path)) allow += allow.empty() ? "POST" : ", POST";
      out.status = allow.empty() ? 404 : 405;
      out.body = StatusPage(out.status);
      if (!allow.empty()) out.headers.emplace("Allow", allow);
    } else {
      try {
        it->second(r, out);
      } catch (const std::exception& e) {
        out = HttpResponse();
        out.status = 500;
        out.body = StatusPage(500);
        Log("error in " + Printable(p.target) + ": " + e.what());
      }
    }
    const bool large = r.body.size() + out.body.size() > kLargeRequest;
    MHD_Result sent = Send(connection, p, method, std::move(out));
    // Give the memory of a large request back to the system instead of
    // leaving it in this thread's allocator arena.
    if (large) {
      r = HttpRequest();
      malloc_trim(0);
    }
    return sent;
  }
};

namespace {

// A listening socket of our own, so that the accept queue is as long as the
// system allows and address reuse is set as the services want it.
int ListenOn(const std::string& host, int port, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  if (int rc = getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    error = gai_strerror(rc);
    return -1;
  }
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    // Address reuse after a restart, but never a port shared with a second
    // running instance (which port reuse would silently allow).
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, ListenBacklog()) != 0) {
      error = std::strerror(errno);
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}

// As many connections as the process's descriptors allow, two for each
// (its socket and a file being sent), some kept back. The soft limit is
// raised to the hard one first. When they do run out anyway, the library
// stops accepting until a connection closes instead of trying again at once.
unsigned ConnectionLimit() {
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) != 0) return 1000;
  if (r.rlim_cur < r.rlim_max) {
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_NOFILE, &r);
    getrlimit(RLIMIT_NOFILE, &r);
  }
  if (r.rlim_cur == RLIM_INFINITY) return kMaxConnections;
  const rlim_t usable = r.rlim_cur > 2 * kReservedDescriptors ? r.rlim_cur - kReservedDescriptors : r.rlim_cur / 2;
  return unsigned(std::min<rlim_t>(kMaxConnections, std::max<rlim_t>(usable / 2, 1)));
}

int BoundPort(int fd) {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return -1;
  if (ss.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
  if (ss.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
  return -1;
}

}  // namespace

HttpService::HttpService(std::string name) : impl_(std::make_unique<Impl>()), name_(std::move(name)) {
  impl_->owner = this;
}

HttpService::~HttpService() { Stop(); }

void HttpService::Get(const std::string& path, HttpHandler handler) { impl_->getRoutes[path] = std::move(handler); }
void HttpService::Post(const std::string& path, HttpHandler handler) { impl_->postRoutes[path] = std::move(handler); }
void HttpService::SetHeaderDeadline(std::chrono::milliseconds deadline) {
  impl_->headerDeadline = std::max(deadline, std::chrono::milliseconds(1));
}
void HttpService::SetBodyDeadline(std::chrono::milliseconds deadline) {
  impl_->bodyDeadline = std::max(deadline, std::chrono::milliseconds(1));
}
void HttpService::UseTls(std::string certificatePem, std::string keyPem) {
  impl_->tlsCertificate = std::move(certificatePem);
  impl_->tlsKey = std::move(keyPem);
}
void HttpService::SetLog(std::ostream* log) { impl_->log = log; }

int HttpService::Start(const std::string& host, int port) {
  if (impl_->daemon) throw std::runtime_error(name_ + ": already started");
  std::string error;
  int fd = ListenOn(host, port, error);
  if (fd < 0) throw std::runtime_error(name_ + ": cannot listen on " + host + ":" + std::to_string(port) + ": " + error);
  int bound = BoundPort(fd);
  MHD_AccessHandlerCallback onRequest = [](void* cls, MHD_Connection* connection, const char* url, const char* method,
                                           const char*, const char* upload, size_t* uploadSize, void** context) {
    return static_cast<Impl*>(cls)->Answer(connection, url, method, upload, uploadSize, context);
  };
  MHD_RequestCompletedCallback onCompleted = [](void* cls, MHD_Connection* connection, void** context,
                                                MHD_RequestTerminationCode) {
    auto* p = static_cast<Pending*>(*context);
    const bool large = p && p->charged > kLargeRequest;
    delete p;
    *context = nullptr;
    // A large body of a request that ended (or was cut off) goes back to the
    // system, not only to this thread's arena.
    if (large) malloc_trim(0);
    static_cast<Impl*>(cls)->RequestEnded(connection);
  };
  MHD_NotifyConnectionCallback onConnection = [](void* cls, MHD_Connection* connection, void** socketContext,
                                                 MHD_ConnectionNotificationCode code) {
    auto* impl = static_cast<Impl*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED)
      impl->ConnectionStarted(connection, socketContext);
    else if (code == MHD_CONNECTION_NOTIFY_CLOSED)
      impl->ConnectionClosed(socketContext);
  };
  // Large blocks are mapped on their own and given back when freed.
  mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
  const bool tls = !impl_->tlsCertificate.empty();
  MHD_OptionItem tlsOptions[] = {
      {tls ? MHD_OPTION_HTTPS_MEM_CERT : MHD_OPTION_END, 0, const_cast<char*>(impl_->tlsCertificate.c_str())},
      {MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(impl_->tlsKey.c_str())},
      {MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char*>(kTlsPriorities)},
      {MHD_OPTION_END, 0, nullptr},
  };
  impl_->daemon = MHD_start_daemon(
      MHD_USE_EPOLL_INTERNAL_THREAD | (tls ? MHD_USE_TLS : 0), 0, nullptr, nullptr, onRequest, impl_.get(),  //
      MHD_OPTION_LISTEN_SOCKET, fd,                                                 //
      MHD_OPTION_THREAD_POOL_SIZE, kWorkerThreads,                                  //
      MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds,                                  //
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,                        //
      MHD_OPTION_CONNECTION_LIMIT, ConnectionLimit(),                               //
      MHD_OPTION_URI_LOG_CALLBACK, &OnUri, &impl_->bodyBudget,                      //
      MHD_OPTION_NOTIFY_COMPLETED, onCompleted, impl_.get(),                        //
      MHD_OPTION_NOTIFY_CONNECTION, onConnection, impl_.get(),                      //
      MHD_OPTION_ARRAY, tlsOptions,                                                 //
      MHD_OPTION_END);
  if (!impl_->daemon) {
    close(fd);
    throw std::runtime_error(name_ + ": cannot serve on " + host + ":" + std::to_string(port));
  }
  impl_->StartWatch();
  host_ = host;
  port_ = bound;
  return bound;
}

void HttpService::Stop() {
  // Closes every open connection, idle or half-read, and the listening socket.
  if (!impl_->daemon) return;
  impl_->StopWatch();
  MHD_stop_daemon(impl_->daemon);
  impl_->daemon = nullptr;
  // Every connection has been reported closed; nothing should be left.
  std::lock_guard<std::mutex> lock(impl_->watchMutex);
  for (Watched* w : impl_->watched) delete w;
  impl_->watched.clear();
}

}  // namespace services
