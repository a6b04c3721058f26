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

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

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
// address: after a few failures each attempt must wait twice as long as the
// last (up to a quarter of an hour); a success clears the name's count.
class LoginThrottle {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit LoginThrottle(Clock clock = [] { return std::chrono::steady_clock::now(); });
  // False while the name or the address must still wait.
  bool Allowed(const std::string& username, const std::string& address);
  void Failed(const std::string& username, const std::string& address);
  void Succeeded(const std::string& username);

  // Failures allowed before the waits begin: a name is guessed at from many
  // places, while one address may serve many members.
  static constexpr int kFreeAttemptsPerName = 5;
  static constexpr int kFreeAttemptsPerAddress = 20;

 private:
  struct Record {
    int failures = 0;
    std::chrono::steady_clock::time_point until{};
  };
  void Note(std::map<std::string, Record>& records, const std::string& key, int freeAttempts);
  bool Waiting(const std::map<std::string, Record>& records, const std::string& key) const;
  Clock clock_;
  std::mutex mutex_;
  std::map<std::string, Record> byName_;
  std::map<std::string, Record> byAddress_;
};

// The reply between the frame markers (without them). today is "YYYY-MM-DD";
// a membership whose end day lies before it is refused. Names and passwords
// with control characters are refused. With a throttle, an attempt that must
// still wait gets the ordinary refusal.
std::string LoginReply(MakerStore& store, const LoginForm& form, const std::string& today,
                       LoginThrottle* throttle = nullptr, const std::string& address = "");

}  // namespace maker
