// The course site's secure front: accepts TLS connections on the public
// address and passes the decrypted bytes, both ways, to the site's plain HTTP
// host on a loopback port. The HTTP host knows nothing of TLS.
#pragma once

#include <memory>
#include <string>

namespace course {

class TlsFront {
 public:
  // Reads the certificate chain and its private key (PEM files); throws
  // std::runtime_error when they cannot be used.
  TlsFront(const std::string& certificateFile, const std::string& keyFile);
  ~TlsFront();
  TlsFront(const TlsFront&) = delete;
  TlsFront& operator=(const TlsFront&) = delete;

  // Listens on host:port (0 = any free port) and serves each connection on a
  // thread of its own, relaying to 127.0.0.1:backendPort. Returns the bound
  // port; throws std::runtime_error when the address cannot be bound.
  int Start(const std::string& host, int port, int backendPort);
  // Stops accepting, ends every open connection and waits for them.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace course
