// Back-off for sign-ins that name an account (a member name, a library card)
// and come from an address: failed attempts slow further ones down, per
// account and per address, without letting a stranger lock the real holder
// out.
//
// After a few failures each attempt on the account or from the address must
// wait twice as long as the last (up to a quarter of an hour); attempts that
// must wait get the ordinary refusal and are not checked. While an account
// waits, an address that has failed fewer than kTrustedAddressFailures times
// is still heard, so the holder signing in from their own address is not
// shut out by someone guessing from elsewhere; each of its failures counts
// like any other. A success clears the account's count.
//
// The tables keep a fixed-size digest of each account (as normalised:
// trimmed, ASCII lower-cased) and address, whatever their length, hold at
// most a set number of entries and forget the oldest first (each step O(1)),
// and forget entries untouched for an hour.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace services {

class LoginThrottle {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Clock = std::function<TimePoint()>;
  explicit LoginThrottle(Clock clock = [] { return std::chrono::steady_clock::now(); },
                         size_t capacity = kDefaultCapacity);
  // False while this attempt must still wait.
  bool Allowed(std::string_view account, std::string_view address);
  void Failed(std::string_view account, std::string_view address);
  void Succeeded(std::string_view account);

  // Failures allowed before the waits begin: an account is guessed at from
  // many places, while one address may serve many people.
  static constexpr int kFreeAttemptsPerName = 5;
  static constexpr int kFreeAttemptsPerAddress = 20;
  static constexpr int kTrustedAddressFailures = 3;
  static constexpr size_t kDefaultCapacity = 100000;

  // Entries held (accounts and addresses); for the tests of the bounds.
  size_t Size();

 private:
  using Key = std::array<uint8_t, 16>;
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  struct Record {
    int failures = 0;
    TimePoint until{};
    TimePoint touched{};
    std::list<Key>::iterator order;
  };
  // One table: records by key, and the keys from the least recently touched.
  struct Table {
    std::unordered_map<Key, Record, KeyHash> records;
    std::list<Key> order;
    const Record* Find(const Key& k) const;
    Record& Touch(const Key& k, TimePoint now, size_t capacity);
    void Erase(const Key& k);
  };
  static Key Digest(std::string_view kind, std::string_view text);
  void Note(Table& table, const Key& key, int freeAttempts);
  bool Waiting(const Table& table, const Key& key) const;
  Clock clock_;
  size_t capacity_;
  std::mutex mutex_;
  Table byName_;
  Table byAddress_;
};

}  // namespace services
