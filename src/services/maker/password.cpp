/*
 * Hashes member passwords with OpenSSL's PBKDF2-HMAC-SHA256 and checks them later. HashPassword
 * draws a random salt, derives the key and writes the iteration count, salt and hash into one
 * "$"-separated text. VerifyPassword parses that text back, derives again with the stored salt and
 * count, and compares.
 */
#include "services/maker/password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace maker {

namespace {

// Used for new hashes only; a stored hash carries its own count, so changing this does not break
// older hashes.
constexpr int kIterations = 20000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// Lower-case hex, two characters per byte: 16 salt bytes give 32 characters and 32 hash bytes give
// 64.
std::string ToHex(const unsigned char* p, size_t n) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += hex[p[i] >> 4];
    out += hex[p[i] & 15];
  }
  return out;
}

// Accepts only what ToHex writes: an even length and the characters 0-9 and a-f, so upper-case
// letters fail. An empty text gives an empty vector and true.
bool FromHex(const std::string& s, std::vector<unsigned char>& out) {
  if (s.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    int v = 0;
    for (int k = 0; k < 2; ++k) {
      char c = s[i + k];
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + d;
    }
    out.push_back(static_cast<unsigned char>(v));
  }
  return true;
}

// The output size follows length, so a stored hash of any size is recomputed at that size; an
// OpenSSL failure throws.
std::vector<unsigned char> Derive(const std::string& password, const std::vector<unsigned char>& salt, int iterations,
                                  size_t length) {
  std::vector<unsigned char> out(length);
  if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt.data(), int(salt.size()), iterations,
                        EVP_sha256(), int(length), out.data()) != 1)
    throw std::runtime_error("password hashing failed");
  return out;
}

}  // namespace

std::string HashPassword(const std::string& password) {
  std::vector<unsigned char> salt(kSaltBytes);
  if (RAND_bytes(salt.data(), kSaltBytes) != 1) throw std::runtime_error("no random bytes for a password salt");
  auto hash = Derive(password, salt, kIterations, kHashBytes);
  return "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + ToHex(salt.data(), salt.size()) + "$" +
         ToHex(hash.data(), hash.size());
}

bool VerifyPassword(const std::string& password, const std::string& stored) {
  const std::string prefix = "pbkdf2-sha256$";
  if (stored.rfind(prefix, 0) != 0) return false;
  std::string rest = stored.substr(prefix.size());
  size_t a = rest.find('$');
  if (a == std::string::npos) return false;
  size_t b = rest.find('$', a + 1);
  if (b == std::string::npos) return false;
  std::string iterText = rest.substr(0, a);
  // At most 7 digits keeps the count below 10,000,000, so the int cannot overflow.
  if (iterText.empty() || iterText.size() > 7) return false;
  int iterations = 0;
  for (char c : iterText) {
    if (c < '0' || c > '9') return false;
    iterations = iterations * 10 + (c - '0');
  }
  if (iterations < 1) return false;
  std::vector<unsigned char> salt, expected;
  // An empty stored hash is refused, since a zero-length comparison would match any password.
  if (!FromHex(rest.substr(a + 1, b - a - 1), salt) || !FromHex(rest.substr(b + 1), expected) || expected.empty())
    return false;
  auto actual = Derive(password, salt, iterations, expected.size());
  // CRYPTO_memcmp takes the same time wherever the bytes differ.
  return CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0;
}

}  // namespace maker
