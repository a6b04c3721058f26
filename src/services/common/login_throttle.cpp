/*
 * Counts failed sign-ins in two tables, one keyed by account and one by address, each key being a
 * 16-byte SHA-256 prefix of a kind label and the normalised text. Failed adds a failure to both
 * tables. Allowed checks the address's wait, then the account's. Succeeded clears only the
 * account. One mutex guards both tables, and each table's list orders keys from least to most
 * recently touched, so eviction always takes the front.
 */
#include "services/common/login_throttle.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

#include "services/common/web_text.h"

namespace services {

namespace {
constexpr auto kLongestWait = std::chrono::minutes(15);
// Entries not touched for this long are forgotten.
constexpr auto kForgetAfter = std::chrono::hours(1);
}  // namespace

// The key is already a digest prefix, so its first bytes serve as the hash directly.
size_t LoginThrottle::KeyHash::operator()(const Key& k) const {
  size_t h;
  std::memcpy(&h, k.data(), sizeof h);
  return h;
}

// A capacity of 0 is raised to 1, so Touch always has room for the key it inserts.
LoginThrottle::LoginThrottle(Clock clock, size_t capacity) : clock_(std::move(clock)), capacity_(std::max<size_t>(capacity, 1)) {}

// The kind label and newline keep an account and an address with the same text apart; only the
// first 16 of the 32 digest bytes are kept.
LoginThrottle::Key LoginThrottle::Digest(std::string_view kind, std::string_view text) {
  std::string normal = AsciiLower(TrimAscii(std::string(text)));
  unsigned char full[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  EVP_DigestUpdate(ctx, kind.data(), kind.size());
  EVP_DigestUpdate(ctx, "\n", 1);
  EVP_DigestUpdate(ctx, normal.data(), normal.size());
  EVP_DigestFinal_ex(ctx, full, &len);
  EVP_MD_CTX_free(ctx);
  Key k{};
  std::memcpy(k.data(), full, k.size());
  return k;
}

const LoginThrottle::Record* LoginThrottle::Table::Find(const Key& k) const {
  auto it = records.find(k);
  return it == records.end() ? nullptr : &it->second;
}

LoginThrottle::Record& LoginThrottle::Table::Touch(const Key& k, TimePoint now, size_t capacity) {
  // The oldest entries go first: those untouched for long, then as many as
  // the bound needs.
  while (!order.empty()) {
    auto oldest = records.find(order.front());
    // Stopping at the key being touched keeps it from being evicted. The front is dropped only
    // when it is stale or the table is full, so after the insert the size stays within capacity.
    if (oldest->first == k) break;
    if (now - oldest->second.touched < kForgetAfter && records.size() < capacity) break;
    records.erase(oldest);
    order.pop_front();
  }
  auto [it, added] = records.try_emplace(k);
  Record& r = it->second;
  if (added) {
    r.order = order.insert(order.end(), k);
  } else {
    order.splice(order.end(), order, r.order);
    // A stale record behind a fresher front key was not evicted, so its count is reset here
    // instead.
    if (now - r.touched >= kForgetAfter) r.failures = 0;
  }
  r.touched = now;
  return r;
}

void LoginThrottle::Table::Erase(const Key& k) {
  auto it = records.find(k);
  if (it == records.end()) return;
  order.erase(it->second.order);
  records.erase(it);
}

bool LoginThrottle::Waiting(const Table& table, const Key& key) const {
  const Record* r = table.Find(key);
  return r && clock_() < r->until;
}

bool LoginThrottle::Allowed(std::string_view account, std::string_view address) {
  const Key name = Digest("account", account), from = Digest("address", address);
  std::lock_guard<std::mutex> lock(mutex_);
  if (Waiting(byAddress_, from)) return false;
  if (!Waiting(byName_, name)) return true;
  // The account waits; an address that has hardly failed is still heard.
  const Record* r = byAddress_.Find(from);
  // An address is heard despite the account's wait if it has no record, fewer than
  // kTrustedAddressFailures failures, or none for an hour.
  return !r || r->failures < kTrustedAddressFailures || clock_() - r->touched >= kForgetAfter;
}

void LoginThrottle::Note(Table& table, const Key& key, int freeAttempts) {
  const auto now = clock_();
  Record& r = table.Touch(key, now, capacity_);
  ++r.failures;
  if (r.failures >= freeAttempts) {
    // Waits double from 1 s. With 5 free attempts, the 5th failure waits 1 s, the 6th 2 s and the
    // 14th 512 s. From the 15th the 1024 s is cut to 15 minutes, and capping the shift at 10 keeps
    // it from overflowing.
    auto wait = std::chrono::seconds(1) * (int64_t(1) << std::min(r.failures - freeAttempts, 10));
    r.until = now + std::min<std::chrono::steady_clock::duration>(wait, kLongestWait);
  } else {
    r.until = now;
  }
}

void LoginThrottle::Failed(std::string_view account, std::string_view address) {
  const Key name = Digest("account", account), from = Digest("address", address);
  std::lock_guard<std::mutex> lock(mutex_);
  Note(byName_, name, kFreeAttemptsPerName);
  Note(byAddress_, from, kFreeAttemptsPerAddress);
}

void LoginThrottle::Succeeded(std::string_view account) {
  const Key name = Digest("account", account);
  std::lock_guard<std::mutex> lock(mutex_);
  byName_.Erase(name);
}

size_t LoginThrottle::Size() {
  std::lock_guard<std::mutex> lock(mutex_);
  return byName_.records.size() + byAddress_.records.size();
}

}  // namespace services
