// service-load: loads the three services on this machine's loopback and
// prints what a user who leaves them running relies on.
//
//   service-load [--bin build/bin] [--seconds S]
//
// Starts maker-server, translator-server and course-site (over HTTPS) from
// the build's bin folder on free loopback ports, then for each: requests/s
// and p50/p99 latency with 1, 50 and 200 keep-alive clients; the same at 50
// clients while 8 slow clients (one byte a second) and 300 idle connections
// are open, while 200 clients trickle request bodies, and (course site)
// while 1100 clients trickle their TLS handshakes (and how many answers took
// longer than 100 ms); the service's resident memory idle, after a 4 MiB
// body, after a flood of large headers and 5 s after the slow bodies ended;
// for the course site, how many PINs one address gets checked. Every phase
// runs S seconds (default 2); the whole run is bounded.
#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  int yes = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  return fd;
}

bool SendAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// A keep-alive connection, plain or TLS.
struct Link {
  int fd = -1;
  SSL* ssl = nullptr;
  bool Open(int port, SSL_CTX* tls) {
    Close();
    fd = Connect(port);
    if (fd < 0) return false;
    if (!tls) return true;
    ssl = SSL_new(tls);
    SSL_set_fd(ssl, fd);
    SSL_set_tlsext_host_name(ssl, "localhost");
    if (SSL_connect(ssl) != 1) {
      Close();
      return false;
    }
    return true;
  }
  void Close() {
    if (ssl) SSL_free(ssl);
    if (fd >= 0) close(fd);
    ssl = nullptr;
    fd = -1;
    ERR_clear_error();
  }
  bool Send(const std::string& data) {
    if (!ssl) return SendAll(fd, data);
    return data.empty() || SSL_write(ssl, data.data(), int(data.size())) == int(data.size());
  }
  // Bytes read, 0 at the end, -1 on failure or after timeoutMs.
  ssize_t Recv(char* buf, size_t n, int timeoutMs) {
    if (!ssl || SSL_pending(ssl) == 0) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) return -1;
    }
    if (!ssl) return recv(fd, buf, n, 0);
    int r = SSL_read(ssl, buf, int(n));
    return r > 0 ? r : SSL_get_error(ssl, r) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
  }
};

// Reads one response (headers and a Content-Length body); false on a closed
// connection or after timeoutMs.
bool ReadResponse(Link& link, std::string& buffer, int timeoutMs, int* status = nullptr) {
  auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  size_t need = std::string::npos;
  for (;;) {
    if (need == std::string::npos) {
      size_t end = buffer.find("\r\n\r\n");
      if (end != std::string::npos) {
        size_t length = 0;
        for (size_t p = 0; p < end;) {
          size_t eol = buffer.find("\r\n", p);
          std::string line = buffer.substr(p, eol - p);
          if (line.size() > 15 && strncasecmp(line.c_str(), "content-length:", 15) == 0)
            length = size_t(std::strtoull(line.c_str() + 15, nullptr, 10));
          p = eol + 2;
        }
        need = end + 4 + length;
      }
    }
    if (need != std::string::npos && buffer.size() >= need) {
      if (status) *status = buffer.size() > 12 ? std::atoi(buffer.c_str() + 9) : 0;
      buffer.erase(0, need);
      return true;
    }
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
    if (left <= 0) return false;
    char buf[65536];
    ssize_t n = link.Recv(buf, sizeof buf, left);
    if (n <= 0) return false;
    buffer.append(buf, size_t(n));
  }
}

struct Service {
  std::string name;
  pid_t pid = -1;
  int port = 0;
  std::string request;      // one keep-alive request
  SSL_CTX* tls = nullptr;  // set for HTTPS
};

bool Start(Service& s, const std::string& program, std::vector<std::string> args) {
  int out[2];
  if (pipe(out) != 0) return false;
  s.pid = fork();
  if (s.pid == 0) {
    dup2(out[1], 1);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 2);  // one log line a request: not wanted here
    close(out[0]);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string line;
  char c;
  pollfd p{out[0], POLLIN, 0};
  while (poll(&p, 1, 10000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  size_t colon = line.rfind(':');
  if (colon == std::string::npos) return false;
  s.port = std::atoi(line.c_str() + colon + 1);
  return s.port > 0;
}

long RssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long value = 0;
  while (in >> key) {
    if (key == "VmRSS:") {
      in >> value;
      return value;
    }
    in.ignore(4096, '\n');
  }
  return -1;
}

struct Figures {
  double perSecond = 0;
  double p50 = 0, p99 = 0, max = 0;
  size_t over100 = 0, failed = 0, answered = 0;
};

Figures Load(const Service& s, int clients, double seconds) {
  std::vector<std::vector<double>> latencies{size_t(clients)};
  std::atomic<size_t> failed{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  auto start = Clock::now();
  for (int i = 0; i < clients; ++i)
    threads.emplace_back([&, i] {
      Link link;
      std::string buffer;
      while (!stop) {
        // A new connection's time (its handshake too) counts to its first answer.
        auto t0 = Clock::now();
        if (link.fd < 0 && !link.Open(s.port, s.tls)) {
          ++failed;
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
          continue;
        }
        int status = 0;
        if (!link.Send(s.request) || !ReadResponse(link, buffer, 30000, &status) || status != 200) {
          ++failed;
          link.Close();
          buffer.clear();
          continue;
        }
        latencies[size_t(i)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      }
      link.Close();
    });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  Figures f;
  f.answered = all.size();
  f.failed = failed;
  f.perSecond = double(all.size()) / elapsed;
  if (!all.empty()) {
    f.p50 = all[all.size() / 2];
    f.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    f.max = all.back();
    f.over100 = size_t(std::count_if(all.begin(), all.end(), [](double v) { return v > 100; }));
  }
  return f;
}

void Print(const char* what, const Figures& f) {
  std::printf("  %-44s %9.0f req/s  p50 %7.2f ms  p99 %7.2f ms  max %8.1f ms  >100ms %zu/%zu  failed %zu\n", what,
              f.perSecond, f.p50, f.p99, f.max, f.over100, f.answered, f.failed);
}

// Holds connections open in the background, each sending one more byte a
// second (a request header, a body) until stopped.
class Tricklers {
 public:
  // first: what each sends at once; then one byte a second from next.
  Tricklers(const Service& s, int count, const std::string& first, const std::string& next) {
    worker_ = std::thread([this, &s, count, first, next] {
      std::vector<Link> links(static_cast<size_t>(count));
      for (auto& l : links)
        if (l.Open(s.port, s.tls)) l.Send(first);
      opened_ = true;
      for (size_t at = 0; !stop_; ++at) {
        for (auto& l : links) {
          if (l.fd < 0 && l.Open(s.port, s.tls)) l.Send(first);
          if (l.fd >= 0 && !l.Send(std::string(1, next[at % next.size()]))) l.Close();
        }
        for (int k = 0; k < 10 && !stop_; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      for (auto& l : links) l.Close();
    });
    while (!opened_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ~Tricklers() { Stop(); }
  void Stop() {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> opened_{false};
  std::thread worker_;
};

// A real TLS client's ClientHello, to be trickled by hand.
std::string ClientHello(SSL_CTX* tls) {
  SSL* ssl = SSL_new(tls);
  BIO* in = BIO_new(BIO_s_mem());
  BIO* out = BIO_new(BIO_s_mem());
  SSL_set_bio(ssl, in, out);
  SSL_set_tlsext_host_name(ssl, "localhost");
  SSL_connect(ssl);
  char* data = nullptr;
  long n = BIO_get_mem_data(out, &data);
  std::string hello(data, size_t(n));
  SSL_free(ssl);
  return hello;
}

void Run(Service& s, double seconds, const std::string& bigPath) {
  std::printf("%s (port %d%s)\n", s.name.c_str(), s.port, s.tls ? ", HTTPS" : "");
  for (int clients : {1, 50, 200})
    Print((std::to_string(clients) + " keep-alive client" + (clients > 1 ? "s" : "")).c_str(), Load(s, clients, seconds));

  // Slow and idle neighbours.
  {
    std::vector<int> idle;
    for (int i = 0; i < 300; ++i)
      if (int fd = Connect(s.port); fd >= 0) idle.push_back(fd);
    Tricklers slow(s, 8, "", "GET / HTTP/1.1\r\nHost: slow\r\nX-Slow: ");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Print("50 clients, 8 slow headers and 300 idle open", Load(s, 50, seconds));
    slow.Stop();
    for (int fd : idle) close(fd);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const long idleRss = RssKb(s.pid);

  // Bodies trickled after a complete header.
  long duringBodies = 0;
  {
    Tricklers bodies(s, 200,
                     "POST " + bigPath + " HTTP/1.1\r\nHost: slow\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                     "Content-Length: 1048576\r\n\r\n" + std::string(512 * 1024, 'b'),
                     "b");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Print("50 clients, 200 slow bodies open", Load(s, 50, seconds));
    duringBodies = RssKb(s.pid);
  }
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const long afterBodies = RssKb(s.pid);
  std::printf("  resident memory: idle %ld MB, with 200 half-sent 1 MiB bodies %ld MB, 5 s after they ended %ld MB"
              " (%+ld MB against idle)\n",
              idleRss / 1024, duringBodies / 1024, afterBodies / 1024, (afterBodies - idleRss) / 1024);

  // TLS handshakes trickled a byte a second, more than the ordinary limit of
  // open files.
  if (s.tls) {
    const std::string hello = ClientHello(s.tls);
    std::vector<int> fds;
    for (int i = 0; i < 1100; ++i)
      if (int fd = Connect(s.port); fd >= 0) fds.push_back(fd);
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
      for (size_t at = 0; !stop; ++at) {
        for (int& fd : fds)
          if (fd >= 0 && send(fd, hello.data() + (at % hello.size()), 1, MSG_NOSIGNAL) != 1) {
            close(fd);
            fd = Connect(s.port);
          }
        for (int k = 0; k < 10 && !stop; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Print("50 clients, 1100 trickled TLS handshakes", Load(s, 50, seconds));
    stop = true;
    trickle.join();
    for (int fd : fds)
      if (fd >= 0) close(fd);
  }

  // Memory: after a 4 MiB body, after a flood of headers.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  {
    std::string text(4 * 1024 * 1024 - 64, 'x');
    for (size_t i = 0; i + 1 < text.size(); i += 16) std::memcpy(&text[i], "Open the file.\r\n", 16);
    std::string body = "doctype=json&type=AUTO&i=" + text;
    body.resize(4 * 1024 * 1024);
    Link link;
    std::string buffer;
    int status = 0;
    if (link.Open(s.port, s.tls)) {
      link.Send("POST " + bigPath + " HTTP/1.1\r\nHost: load\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
      ReadResponse(link, buffer, 60000, &status);
    }
    link.Close();
    std::printf("  4 MiB body to %s: status %d\n", bigPath.c_str(), status);
  }
  long afterBody = RssKb(s.pid);
  {
    std::vector<Link> flood(200);
    std::string headers = "GET / HTTP/1.1\r\nHost: flood\r\n";
    for (int i = 0; headers.size() < 60 * 1024; ++i) headers += "X-Flood-" + std::to_string(i) + ": " + std::string(500, 'f') + "\r\n";
    for (auto& l : flood)
      if (l.Open(s.port, s.tls)) l.Send(headers);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (auto& l : flood) l.Close();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  long afterFlood = RssKb(s.pid);
  std::printf("  resident memory: idle %ld MB, after the 4 MiB body %ld MB, after 200 x 60 KB of headers %ld MB"
              " (%+ld MB against idle)\n",
              idleRss / 1024, afterBody / 1024, afterFlood / 1024, (afterFlood - idleRss) / 1024);
}

// The first card of the course site's data: its number and PIN.
bool FirstCard(const std::string& siteJson, std::string& number, std::string& pin) {
  std::ifstream in(siteJson);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto field = [&](size_t from, const char* key) {
    size_t k = text.find(std::string("\"") + key + "\"", from);
    if (k == std::string::npos) return std::string();
    size_t a = text.find('"', text.find(':', k) + 1);
    return text.substr(a + 1, text.find('"', a + 1) - a - 1);
  };
  size_t cards = text.find("\"cards\"");
  if (cards == std::string::npos) return false;
  number = field(cards, "number");
  pin = field(cards, "pin");
  return !number.empty() && !pin.empty();
}

// How far one address gets searching a card's PINs: tries the PINs in turn,
// the right one 50th, for the given time. The refusal does not say whether an
// attempt was checked, so only a won session tells.
void PinSearch(Service& s, double seconds, const std::string& siteJson, const std::string& org) {
  std::string number, pin;
  if (!FirstCard(siteJson, number, pin)) {
    std::printf("  PIN search: no card in %s\n", siteJson.c_str());
    return;
  }
  Link link;
  if (!link.Open(s.port, s.tls)) return;
  link.Send("GET /signin/sip?org=" + org + " HTTP/1.1\r\nHost: load\r\n\r\n");
  // The form's cookie and token, read from the raw answer.
  std::string raw;
  char buf[65536];
  for (ssize_t n; raw.find("</html>") == std::string::npos && (n = link.Recv(buf, sizeof buf, 5000)) > 0;)
    raw.append(buf, size_t(n));
  auto between = [&](const std::string& a, char end) {
    size_t p = raw.find(a);
    if (p == std::string::npos) return std::string();
    p += a.size();
    return raw.substr(p, raw.find(end, p) - p);
  };
  const std::string cookie = between("skillway_form=", ';'), token = between("name=\"form_token\" value=\"", '"');
  const int right = std::atoi(pin.c_str());
  std::string buffer;
  int tried = 0, unexpected = 0;
  bool won = false;
  const auto began = Clock::now();
  while (!won && tried < 10000 && std::chrono::duration<double>(Clock::now() - began).count() < seconds) {
    char guess[8];
    std::snprintf(guess, sizeof guess, "%04d", (right + 10000 - 49 + tried) % 10000);
    const std::string form = "org=" + org + "&form_token=" + token + "&card=" + number + "&pin=" + guess;
    int status = 0;
    if (!link.Send("POST /signin/sip HTTP/1.1\r\nHost: load\r\nCookie: skillway_form=" + cookie +
                   "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                   std::to_string(form.size()) + "\r\n\r\n" + form) ||
        !ReadResponse(link, buffer, 10000, &status)) {
      link.Close();
      buffer.clear();
      if (!link.Open(s.port, s.tls)) break;
      continue;
    }
    ++tried;
    if (status != 200 && status != 303) ++unexpected;
    won = status == 303;
  }
  link.Close();
  const double took = std::chrono::duration<double>(Clock::now() - began).count();
  std::printf("  PIN search from one address: %d tries in %.1f s (%d answered other than the card page), the right"
              " PIN (the 50th) %s\n",
              tried, took, unexpected, won ? "FOUND" : "not found");
  // What the back-off lets one address have checked on one card a day: a
  // few free tries, then waits of 1, 2, 4 ... s up to a quarter of an hour.
  double spent = 0;
  int checks = 5;
  for (int wait = 1; spent + wait < 86400; wait = std::min(wait * 2, 900)) {
    spent += wait;
    ++checks;
  }
  std::printf("  PIN space: at most %d checks of a card a day from one address; 10 000 PINs take %.0f days\n", checks,
              10000.0 / checks);
}

}  // namespace

int main(int argc, char** argv) {
  std::string bin = "build/bin";
  double seconds = 2;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--bin") bin = argv[i + 1];
    else if (a == "--seconds") seconds = std::max(0.5, std::min(10.0, std::atof(argv[i + 1])));
  }
  signal(SIGPIPE, SIG_IGN);
  std::printf("goals: at least 10 000 req/s at 50 clients, p99 under 50 ms; with slow, idle or trickling neighbours"
              " answers within 100 ms at p99; memory back within 50 MB of idle within 5 s; PIN space not"
              " searchable within a day\n");
  // Room for the connections of the attacks.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  Service maker{"maker-server", -1, 0,
                "GET /vedorir/program/cat1.asp?upid=0 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"};
  const std::string form = "doctype=json&type=AUTO&i=Open the file and save your work.";
  Service translator{"translator-server", -1, 0,
                     "POST /translate? HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                     "Content-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form};
  int status = 0;
  if (!Start(maker, bin + "/maker-server", {"--host", "127.0.0.1", "--port", "0"})) {
    std::fprintf(stderr, "service-load: cannot start %s/maker-server\n", bin.c_str());
    status = 1;
  } else {
    Run(maker, seconds, "/linkedlogin/ckunlogin.asp");
  }
  if (!Start(translator, bin + "/translator-server", {"--host", "127.0.0.1", "--port", "0"})) {
    std::fprintf(stderr, "service-load: cannot start %s/translator-server\n", bin.c_str());
    status = 1;
  } else {
    Run(translator, seconds, "/translate?");
  }
  // The course site, with the build's certificate (not checked: the load
  // runs against this machine's own service).
  Service course{"course-site", -1, 0, "GET /signin?sso=off HTTP/1.1\r\nHost: localhost\r\n\r\n",
                 SSL_CTX_new(TLS_client_method())};
  if (!Start(course, bin + "/course-site", {"--host", "127.0.0.1", "--port", "0"})) {
    std::fprintf(stderr, "service-load: cannot start %s/course-site\n", bin.c_str());
    status = 1;
  } else {
    Run(course, seconds, "/signin/sip");
    PinSearch(course, std::max(3.0, seconds), bin + "/course-site-data/site.json", "publiclibrary.example.org");
  }
  for (Service* s : {&maker, &translator, &course})
    if (s->pid > 0) {
      kill(s->pid, SIGTERM);
      waitpid(s->pid, nullptr, 0);
    }
  return status;
}
