// service-load: loads the two services on this machine's loopback and prints
// what a user who leaves them running relies on.
//
//   service-load [--bin build/bin] [--seconds S]
//
// Starts maker-server and translator-server from the build's bin folder on
// free loopback ports, then for each: requests/s and p50/p99 latency with 1,
// 50 and 200 keep-alive clients; the same at 50 clients while 8 slow clients
// (one byte a second) and 300 idle connections are open (and how many
// answers took longer than 100 ms); the service's resident memory idle,
// after a 4 MiB body and after a flood of large headers. Every phase runs S
// seconds (default 2); the whole run is bounded (about 20 S a service).
#include <arpa/inet.h>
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

// Reads one response (headers and a Content-Length body); false on a closed
// connection or after timeoutMs.
bool ReadResponse(int fd, std::string& buffer, int timeoutMs, int* status = nullptr) {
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
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) return false;
    char buf[65536];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    buffer.append(buf, size_t(n));
  }
}

struct Service {
  std::string name;
  pid_t pid = -1;
  int port = 0;
  std::string request;  // one keep-alive request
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
      int fd = Connect(s.port);
      std::string buffer;
      while (!stop) {
        if (fd < 0 && (fd = Connect(s.port)) < 0) {
          ++failed;
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
          continue;
        }
        auto t0 = Clock::now();
        int status = 0;
        if (!SendAll(fd, s.request) || !ReadResponse(fd, buffer, 30000, &status) || status != 200) {
          ++failed;
          close(fd);
          fd = -1;
          buffer.clear();
          continue;
        }
        latencies[size_t(i)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      }
      if (fd >= 0) close(fd);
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

void Run(Service& s, double seconds, const std::string& bigPath) {
  std::printf("%s (port %d)\n", s.name.c_str(), s.port);
  for (int clients : {1, 50, 200})
    Print((std::to_string(clients) + " keep-alive client" + (clients > 1 ? "s" : "")).c_str(), Load(s, clients, seconds));

  // Slow and idle neighbours.
  std::vector<int> idle;
  for (int i = 0; i < 300; ++i)
    if (int fd = Connect(s.port); fd >= 0) idle.push_back(fd);
  std::atomic<bool> stop{false};
  std::vector<std::thread> slow;
  for (int i = 0; i < 8; ++i)
    slow.emplace_back([&] {
      int fd = Connect(s.port);
      const std::string head = "GET / HTTP/1.1\r\nHost: slow\r\nX-Slow: ";
      size_t at = 0;
      while (!stop && fd >= 0) {
        if (send(fd, head.data() + (at % head.size()), 1, MSG_NOSIGNAL) != 1) {
          close(fd);
          fd = Connect(s.port);
        }
        ++at;
        for (int k = 0; k < 10 && !stop; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      if (fd >= 0) close(fd);
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Print("50 clients, 8 slow and 300 idle open", Load(s, 50, seconds));
  stop = true;
  for (auto& t : slow) t.join();
  for (int fd : idle) close(fd);

  // Memory: idle, after a 4 MiB body, after a flood of headers.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  long idleRss = RssKb(s.pid);
  {
    std::string text(4 * 1024 * 1024 - 64, 'x');
    for (size_t i = 0; i + 1 < text.size(); i += 16) std::memcpy(&text[i], "Open the file.\r\n", 16);
    std::string body = "doctype=json&type=AUTO&i=" + text;
    body.resize(4 * 1024 * 1024);
    int fd = Connect(s.port);
    std::string buffer;
    int status = 0;
    SendAll(fd, "POST " + bigPath + " HTTP/1.1\r\nHost: load\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    ReadResponse(fd, buffer, 60000, &status);
    close(fd);
    std::printf("  4 MiB body to %s: status %d\n", bigPath.c_str(), status);
  }
  long afterBody = RssKb(s.pid);
  {
    std::vector<int> flood;
    std::string headers = "GET / HTTP/1.1\r\nHost: flood\r\n";
    for (int i = 0; headers.size() < 60 * 1024; ++i) headers += "X-Flood-" + std::to_string(i) + ": " + std::string(500, 'f') + "\r\n";
    for (int i = 0; i < 200; ++i)
      if (int fd = Connect(s.port); fd >= 0) {
        SendAll(fd, headers);
        flood.push_back(fd);
      }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int fd : flood) close(fd);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  long afterFlood = RssKb(s.pid);
  std::printf("  resident memory: idle %ld MB, after the 4 MiB body %ld MB, after 200 x 60 KB of headers %ld MB"
              " (%+ld MB against idle)\n",
              idleRss / 1024, afterBody / 1024, afterFlood / 1024, (afterFlood - idleRss) / 1024);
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
  std::printf("goals: at least 10 000 req/s at 50 clients, p99 under 50 ms; with slow and idle neighbours every"
              " answer within 100 ms; memory back within 50 MB of idle\n");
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
  for (Service* s : {&maker, &translator})
    if (s->pid > 0) {
      kill(s->pid, SIGTERM);
      waitpid(s->pid, nullptr, 0);
    }
  return status;
}
