// Member passwords are kept as salted, stretched hashes:
//   "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
#pragma once

#include <string>

namespace maker {

// A new random salt every call, so two hashes of one password differ.
std::string HashPassword(const std::string& password);
// True when password matches a stored hash; false for any malformed hash.
bool VerifyPassword(const std::string& password, const std::string& stored);

}  // namespace maker
