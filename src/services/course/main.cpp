// course-site: the outside course site on this machine, over HTTPS.
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <pthread.h>
#include <signal.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "platform/rtl/codepage.h"
#include "platform/rtl/files.h"
#include "services/common/http_service.h"
#include "services/common/service_options.h"
#include "services/course/course_site.h"

namespace {

// A PEM file's text; throws std::runtime_error naming the file.
std::string ReadPem(const std::string& path, const std::string& what) {
  // Reads the whole file in binary; a file that cannot be opened, or that holds no "-----BEGIN "
  // marker, is rejected before OpenSSL parses it.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || text.str().find("-----BEGIN ") == std::string::npos)
    throw std::runtime_error("cannot use the " + what + " " + path + ": no PEM text");
  return text.str();
}

// Throws std::runtime_error when the key is not the certificate's.
void CheckKeyPair(const std::string& certificatePem, const std::string& keyPem, const std::string& keyFile,
                  const std::string& certificateFile) {
  // Both PEM texts are parsed from memory buffers, not from the files again.
  BIO* cb = BIO_new_mem_buf(certificatePem.data(), int(certificatePem.size()));
  BIO* kb = BIO_new_mem_buf(keyPem.data(), int(keyPem.size()));
  X509* certificate = cb ? PEM_read_bio_X509(cb, nullptr, nullptr, nullptr) : nullptr;
  EVP_PKEY* key = kb ? PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr) : nullptr;
  // True only when both parse and the key matches the certificate's public key.
  const bool ok = certificate && key && X509_check_private_key(certificate, key) == 1;
  // Everything is freed before any throw; the OpenSSL free functions accept null, so a failed
  // parse leaves nothing behind.
  EVP_PKEY_free(key);
  X509_free(certificate);
  BIO_free(kb);
  BIO_free(cb);
  if (!ok) throw std::runtime_error("cannot use the key " + keyFile + " with the certificate " + certificateFile);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = rtl::WideToUtf8(rtl::ExeDir());
  services::ServiceOptions options({
      {"host", "TESSIVO_COURSE_HOST", "127.0.0.1", "address to listen on"},
      {"port", "TESSIVO_COURSE_PORT", "18732", "port to listen on (0 = any free port)"},
      {"public-url", "TESSIVO_COURSE_PUBLIC_URL", "",
       "base of the addresses in the pages (default: https://localhost:<port>)"},
      {"data", "TESSIVO_COURSE_DATA", dir + "/course-site-data", "folder of site.json (organisation, cards, courses)"},
      {"media", "TESSIVO_COURSE_MEDIA", dir + "/course-media", "folder of the video files"},
      {"cert", "TESSIVO_COURSE_CERT", dir + "/course-site.crt", "the server's certificate (PEM)"},
      {"key", "TESSIVO_COURSE_KEY", dir + "/course-site.key", "the certificate's private key (PEM)"},
  });
  std::string error;
  // Command-line and environment errors exit with status 2, and the usage text goes to stderr.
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
  // A write to a client that has gone away then returns an error instead of killing the process.
  signal(SIGPIPE, SIG_IGN);
  try {
    // The site is declared before the service, so it is destroyed after it and outlives every
    // request.
    course::CourseSite site(course::LoadSiteData(options.Get("data")),
                            course::SiteOptions{options.Get("public-url"), options.Get("media"), nullptr});
    services::HttpService http("course-site");
    const std::string certificate = ReadPem(options.Get("cert"), "certificate"), key = ReadPem(options.Get("key"), "key");
    // Checked here so a mismatch is reported with both file names before the service is given the
    // pair.
    CheckKeyPair(certificate, key, options.Get("key"), options.Get("cert"));
    http.UseTls(certificate, key);
    site.Register(http);
    const int bound = http.Start(options.Get("host"), port);
    // Prints the bound port, which differs from the option when it is 0.
    std::cout << "course-site listening on https://" << options.Get("host") << ":" << bound << "/" << std::endl;
    int sig = 0;
    // Blocks until SIGINT or SIGTERM arrives; the signal number is only logged.
    sigwait(&set, &sig);
    std::cerr << "course-site stopping (signal " << sig << ")" << std::endl;
    http.Stop();
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "course-site: " << e.what() << "\n";
    // Any failure in loading the data, reading the PEM files or binding exits with status 1.
    return 1;
  }
}
