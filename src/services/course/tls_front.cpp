/*
 * Runs a TLS front end that decrypts client connections and relays the plain bytes both ways to an
 * HTTP server on a loopback port. The constructor loads the certificate and key into one SSL_CTX.
 * Start binds the listener and a wake pipe, then starts the accept thread. The accept thread gives
 * each connection a detached thread that handshakes, connects to the backend and runs Relay. Every
 * thread shares the wake pipe, the client socket set and the connection count, which is guarded by
 * the mutex. Stop uses the wake pipe and the socket set to end all threads before it closes the
 * descriptors.
 */
#include "services/course/tls_front.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <set>
#include <thread>

namespace course {

namespace {

// A connection that says nothing for this long is closed.
constexpr int kIdleMs = 60000;
// Reads and writes inside one TLS record or handshake give up after this.
constexpr int kStallSeconds = 15;

// Takes only the oldest entry from this thread's OpenSSL error queue; any later entries stay
// queued.
std::string OpenSslError() {
  unsigned long e = ERR_get_error();
  if (!e) return "unknown error";
  char buf[256];
  ERR_error_string_n(e, buf, sizeof buf);
  return buf;
}

// send may accept fewer bytes than asked, so the loop advances past each partial write.
// MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE. Any error other
// than EINTR, including the send timeout set by SetStallTimeouts, returns false.
bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= size_t(w);
  }
  return true;
}

// A blocking recv or send on this socket fails after kStallSeconds (15 s) instead of hanging; idle
// time between requests is handled separately by the poll timeout in Relay.
void SetStallTimeouts(int fd) {
  timeval tv{kStallSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

int ConnectBackend(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  SetStallTimeouts(fd);
  return fd;
}

}  // namespace

struct TlsFront::Impl {
  SSL_CTX* ctx = nullptr;
  int listenFd = -1;
  int wake[2] = {-1, -1};  // written once by Stop; every loop polls its read end
  int backendPort = 0;
  std::thread acceptor;
  std::mutex mutex;
  std::condition_variable idle;
  // Counts serving threads, not sockets; it reaches zero only after each thread has finished its
  // cleanup, and Stop waits for that on `idle`.
  int connections = 0;
  std::set<int> clients;  // open client sockets, shut down by Stop
  bool started = false;

  ~Impl() {
    if (ctx) SSL_CTX_free(ctx);
  }

  void AcceptLoop() {
    for (;;) {
      pollfd p[2] = {{listenFd, POLLIN, 0}, {wake[0], POLLIN, 0}};
      if (::poll(p, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (p[1].revents) return;
      if (!(p[0].revents & POLLIN)) continue;
      // A failed accept, for example when no descriptor is free, is skipped and the loop polls
      // again.
      int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      {
        // The socket is counted and recorded before its thread starts, so Stop can never see a
        // count of zero while a thread is still starting.
        std::lock_guard<std::mutex> lock(mutex);
        ++connections;
        clients.insert(fd);
      }
      // The thread removes and closes its own socket while holding the mutex, so Stop's shutdown
      // pass never reaches a descriptor number that has already been closed and reused.
      std::thread([this, fd] {
        Serve(fd);
        std::lock_guard<std::mutex> lock(mutex);
        clients.erase(fd);
        ::close(fd);
        if (--connections == 0) idle.notify_all();
      }).detach();
    }
  }

  void Serve(int client) {
    SetStallTimeouts(client);
    int one = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // SSL_shutdown runs only after a successful handshake, but SSL_free and closing the backend
    // run on every path.
    SSL* ssl = SSL_new(ctx);
    int backend = -1;
    if (ssl && SSL_set_fd(ssl, client) == 1 && SSL_accept(ssl) == 1) {
      // A record that is not application data (a key update, an alert)
      // returns to the loop instead of blocking for the next one.
      SSL_clear_mode(ssl, SSL_MODE_AUTO_RETRY);
      backend = ConnectBackend(backendPort);
      if (backend >= 0) Relay(ssl, client, backend);
      SSL_shutdown(ssl);
    }
    if (ssl) SSL_free(ssl);
    if (backend >= 0) ::close(backend);
    // Empties this thread's OpenSSL error queue from any failed handshake or read before the
    // thread ends.
    ERR_clear_error();
  }

  void Relay(SSL* ssl, int client, int backend) {
    char buf[16384];
    for (;;) {
      pollfd p[3] = {{client, POLLIN, 0}, {backend, POLLIN, 0}, {wake[0], POLLIN, 0}};
      // Bytes that OpenSSL has already decrypted and buffered do not show up as readable on the
      // socket, so poll is skipped; ready becomes 1 with every revents still 0, and only the
      // SSL_read branch runs.
      const int ready = SSL_pending(ssl) > 0 ? 1 : ::poll(p, 3, kIdleMs);
      if (ready < 0 && errno == EINTR) continue;
      // Zero means neither side sent anything for kIdleMs (60 s).
      if (ready <= 0) return;  // idle too long, or poll failed
      if (p[2].revents) return;
      // A hang-up or error on the client is also passed to SSL_read, so the read reports the close
      // and the loop ends.
      if (SSL_pending(ssl) > 0 || (p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        int n = SSL_read(ssl, buf, sizeof buf);
        if (n > 0) {
          if (!WriteAll(backend, buf, size_t(n))) return;
        } else {
          int e = SSL_get_error(ssl, n);
          // WANT_READ or WANT_WRITE (for example after a record that is not application data) goes
          // back to poll; a clean close or any other error ends the relay.
          if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return;
        }
      }
      if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
        ssize_t n = ::recv(backend, buf, sizeof buf, 0);
        // Zero (the backend closed) or an error ends the relay, and Serve then closes both sides.
        if (n <= 0) return;
        size_t done = 0;
        while (done < size_t(n)) {
          // Loops until the whole chunk is sent, because SSL_write may report a partial write.
          int w = SSL_write(ssl, buf + done, int(size_t(n) - done));
          if (w <= 0) return;
          done += size_t(w);
        }
      }
    }
  }
};

// Any throw happens before Start, so no thread exists yet when construction fails.
TlsFront::TlsFront(const std::string& certificateFile, const std::string& keyFile) : impl_(std::make_unique<Impl>()) {
  // A client that goes away while a reply is being written must end its
  // connection, not the process.
  signal(SIGPIPE, SIG_IGN);
  impl_->ctx = SSL_CTX_new(TLS_server_method());
  if (!impl_->ctx) throw std::runtime_error("TLS: " + OpenSslError());
  // Refuses protocol versions older than TLS 1.2.
  SSL_CTX_set_min_proto_version(impl_->ctx, TLS1_2_VERSION);
  // Loads the whole chain file, so intermediate certificates are sent with the server certificate.
  if (SSL_CTX_use_certificate_chain_file(impl_->ctx, certificateFile.c_str()) != 1)
    throw std::runtime_error("cannot use the certificate " + certificateFile + ": " + OpenSslError());
  if (SSL_CTX_use_PrivateKey_file(impl_->ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
    throw std::runtime_error("cannot use the key " + keyFile + ": " + OpenSslError());
  if (SSL_CTX_check_private_key(impl_->ctx) != 1)
    throw std::runtime_error("the key " + keyFile + " does not belong to " + certificateFile);
}

// Stop must finish before impl_ is freed, because the detached threads still use it.
TlsFront::~TlsFront() { Stop(); }

int TlsFront::Start(const std::string& host, int port, int backendPort) {
  if (impl_->started) throw std::runtime_error("TLS front: already started");
  addrinfo hints{}, *res = nullptr;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  const std::string service = std::to_string(port);
  // AI_PASSIVE with an empty-like host gives wildcard addresses; each address returned is tried in
  // order until one binds and listens.
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0 || !res)
    throw std::runtime_error("cannot listen on " + host + ": unknown address");
  int fd = -1;
  for (addrinfo* a = res; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int yes = 1;
    // Lets a restarted front bind again while old connections on the port are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 64) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(res);
  if (fd < 0) throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  // Reads back the port actually bound, which matters when port 0 asked for any free port.
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
  const int boundPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                                     : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  // If the pipe cannot be made, the bound socket is closed so the failed Start leaks nothing.
  if (pipe2(impl_->wake, O_CLOEXEC) != 0) {
    ::close(fd);
    throw std::runtime_error("TLS front: no pipe");
  }
  impl_->listenFd = fd;
  impl_->backendPort = backendPort;
  impl_->started = true;
  // Started last, after every field the loop reads has been set.
  impl_->acceptor = std::thread([this] { impl_->AcceptLoop(); });
  return boundPort;
}

void TlsFront::Stop() {
  // Makes Stop idempotent; the destructor calls it again after an explicit Stop.
  if (!impl_->started) return;
  impl_->started = false;
  char c = 1;
  (void)!::write(impl_->wake[1], &c, 1);
  // The acceptor is joined first so no new socket can join `clients` after the shutdown pass
  // below.
  if (impl_->acceptor.joinable()) impl_->acceptor.join();
  {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    // A connection blocked in its handshake or a record wakes up at once.
    for (int fd : impl_->clients) ::shutdown(fd, SHUT_RDWR);
    // wait releases the mutex, so the exiting threads can erase themselves and decrement the
    // count.
    impl_->idle.wait(lock, [this] { return impl_->connections == 0; });
  }
  ::close(impl_->listenFd);
  ::close(impl_->wake[0]);
  ::close(impl_->wake[1]);
  impl_->listenFd = impl_->wake[0] = impl_->wake[1] = -1;
}

}  // namespace course
