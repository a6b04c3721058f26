/*
 * Parse splits a connection string into an ordered list of trimmed key/value pairs, and Has and
 * Value look keys up in that list after trimming, without regard to case. Duplicate keys are all
 * kept, so Value walks the list from its end to return the last occurrence.
 */
#include "platform/ado/connstr.h"

#include "platform/rtl/sysutils.h"

namespace ado {

TConnectionParams TConnectionParams::Parse(std::u16string_view text) {
  TConnectionParams p;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    // Key: up to "=" or ";".
    size_t keyStart = i;
    while (i < n && text[i] != u'=' && text[i] != u';') ++i;
    WideString key = rtl::Trim(text.substr(keyStart, i - keyStart));
    // A part with no "=", such as "abc;", is skipped: ++i steps past its ";", or past the end,
    // which ends the loop.
    if (i >= n || text[i] == u';') {  // a part without "="
      ++i;
      continue;
    }
    ++i;  // "="
    // Value: quoted or up to the next ";".
    size_t j = i;
    while (j < n && (text[j] == u' ' || text[j] == u'\t')) ++j;
    WideString value;
    if (j < n && (text[j] == u'\'' || text[j] == u'"')) {
      char16_t q = text[j++];
      while (j < n) {
        if (text[j] == q) {
          if (j + 1 < n && text[j + 1] == q) {
            value += q;
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        value += text[j++];
      }
      while (j < n && text[j] != u';') ++j;  // anything after the closing quote
      i = j < n ? j + 1 : n;
    } else {
      while (j < n && text[j] != u';') ++j;
      value = rtl::Trim(text.substr(i, j - i));
      i = j < n ? j + 1 : n;
    }
    // "=v;" yields an empty key, which is not stored, so its value is lost.
    if (!key.empty()) p.pairs_.emplace_back(std::move(key), std::move(value));
  }
  return p;
}

bool TConnectionParams::Has(std::u16string_view key) const {
  WideString k = rtl::Trim(key);
  for (const auto& [name, value] : pairs_)
    if (rtl::SameText(name, k)) return true;
  return false;
}

WideString TConnectionParams::Value(std::u16string_view key) const {
  WideString k = rtl::Trim(key);
  // Walks backwards so the last occurrence wins: for "A=1;a=2", Value("A") returns "2".
  for (auto it = pairs_.rbegin(); it != pairs_.rend(); ++it)
    if (rtl::SameText(it->first, k)) return it->second;
  return {};
}

}  // namespace ado
