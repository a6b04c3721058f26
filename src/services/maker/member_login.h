// Member login of the maker's server.
//
// The program posts the fields username, userpassword, rancode, softwarev
// and Submit. The answer page holds the reply between "$$$" and "***": a
// refusal starts with "登陆失败"; for a member it is the member data,
// scrambled with Enc and passed through the login's substitution code,
// then "/" and the day the membership ends.
//
// The substitution code is 16 characters, four rows of a digit, a letter
// "a".."f", a letter "A".."E" and one of "*^@!~", all different. The server
// writes every upper-case letter of a row as the row's sign and every digit
// of a row as the row's lower-case letter; the program reverses it.
#pragma once

#include <string>
#include <string_view>

#include "services/common/login_throttle.h"

namespace maker {

class MakerStore;

inline constexpr const char* kLoginRefused = "登陆失败";

bool IsValidRancode(std::string_view code);

// Forward substitution of a scrambled (upper-case hexadecimal) text.
std::string SubstituteWithRancode(std::string_view scrambled, std::string_view code);

struct LoginForm {
  std::string username;  // UTF-8
  std::string password;  // UTF-8
  std::string rancode;
  std::string softwarev;
};

// Reads the posted form: fields percent-decoded, then taken from the given
// charset of the post (the program's login page posts GBK).
LoginForm ParseLoginForm(std::string_view body, std::string_view contentType);

// Failed logins slow further attempts down, per user name and per client
// address (see LoginThrottle).
using services::LoginThrottle;

// The reply between the frame markers (without them). today is "YYYY-MM-DD";
// a membership whose end day lies before it is refused. Names and passwords
// with control characters are refused. With a throttle, an attempt that must
// still wait gets the ordinary refusal.
std::string LoginReply(MakerStore& store, const LoginForm& form, const std::string& today,
                       LoginThrottle* throttle = nullptr, const std::string& address = "");

}  // namespace maker
