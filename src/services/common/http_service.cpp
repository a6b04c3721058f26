#include "services/common/http_service.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <ctime>
#include <iostream>
#include <stdexcept>
#include <thread>

namespace services {

std::string HttpRequest::Header(const std::string& lowerName) const {
  auto it = headers.find(lowerName);
  return it == headers.end() ? std::string() : it->second;
}

void HttpResponse::SetNoCache() {
  headers.emplace("Cache-Control", "no-cache, no-store, must-revalidate");
  headers.emplace("Pragma", "no-cache");
  headers.emplace("Expires", "0");
}

struct HttpService::Impl {
  httplib::Server server;
  std::map<std::string, HttpHandler> getRoutes;
  std::map<std::string, HttpHandler> postRoutes;
  std::ostream* log = &std::cerr;
  std::mutex logMutex;
  std::thread thread;
};

namespace {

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

}  // namespace

HttpService::HttpService(std::string name) : impl_(std::make_unique<Impl>()), name_(std::move(name)) {
  auto dispatch = [this](std::map<std::string, HttpHandler>& routes, const httplib::Request& req,
                         httplib::Response& res) {
    HttpRequest r;
    r.method = req.method;
    r.path = req.path;
    r.target = req.target;
    auto q = req.target.find('?');
    if (q != std::string::npos) r.rawQuery = req.target.substr(q + 1);
    r.body = req.body;
    r.remoteAddr = req.remote_addr;
    for (const auto& [k, v] : req.headers) r.headers.emplace(LowerAscii(k), v);
    HttpResponse out;
    auto it = routes.find(req.path);
    if (it == routes.end()) {
      out.status = 404;
      out.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>404</title></head><body></body></html>";
    } else {
      try {
        it->second(r, out);
      } catch (const std::exception& e) {
        out = HttpResponse();
        out.status = 500;
        out.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>500</title></head><body></body></html>";
        if (impl_->log) {
          std::lock_guard<std::mutex> lock(impl_->logMutex);
          *impl_->log << NowText() << ' ' << name_ << " error in " << Printable(req.target) << ": " << e.what()
                      << std::endl;
        }
      }
    }
    res.status = out.status;
    for (const auto& [k, v] : out.headers) res.set_header(k.c_str(), v);
    res.set_content(out.body, out.contentType.c_str());
  };
  impl_->server.Get(".*", [this, dispatch](const httplib::Request& req, httplib::Response& res) {
    dispatch(impl_->getRoutes, req, res);
  });
  impl_->server.Post(".*", [this, dispatch](const httplib::Request& req, httplib::Response& res) {
    dispatch(impl_->postRoutes, req, res);
  });
  // Address reuse after a restart, but never a port shared with a second
  // running instance (which port reuse would silently allow).
  impl_->server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<void*>(&yes), sizeof(yes));
  });
  // Forms and translation batches are a few kilobytes; refuse anything huge.
  impl_->server.set_payload_max_length(kMaxPayload);
  impl_->server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    if (!impl_->log) return;
    std::lock_guard<std::mutex> lock(impl_->logMutex);
    *impl_->log << NowText() << ' ' << name_ << ' ' << req.remote_addr << " \"" << req.method << ' '
                << Printable(req.target) << "\" " << res.status << ' ' << res.body.size() << std::endl;
  });
}

HttpService::~HttpService() { Stop(); }

void HttpService::Get(const std::string& path, HttpHandler handler) { impl_->getRoutes[path] = std::move(handler); }
void HttpService::Post(const std::string& path, HttpHandler handler) { impl_->postRoutes[path] = std::move(handler); }
void HttpService::SetLog(std::ostream* log) { impl_->log = log; }

int HttpService::Start(const std::string& host, int port) {
  if (impl_->thread.joinable()) throw std::runtime_error(name_ + ": already started");
  int bound = port;
  if (port == 0) {
    bound = impl_->server.bind_to_any_port(host);
    if (bound < 0) throw std::runtime_error(name_ + ": cannot listen on " + host);
  } else if (!impl_->server.bind_to_port(host, port)) {
    throw std::runtime_error(name_ + ": cannot listen on " + host + ":" + std::to_string(port));
  }
  host_ = host;
  port_ = bound;
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  // Stop only takes effect once the accept loop runs; wait for it so that a
  // Stop right after Start never hangs.
  for (int i = 0; i < 5000 && !impl_->server.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return bound;
}

void HttpService::Stop() {
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

}  // namespace services
