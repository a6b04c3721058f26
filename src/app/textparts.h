// Small text helpers the main window's workflows share.
#pragma once

#include "platform/rtl/codepage.h"
#include "platform/rtl/sysutils.h"

namespace app {

// The text less its last n characters ("" when it is not longer than n).
inline WideString WithoutLast(const WideString& s, size_t n) {
  return s.size() > n ? s.substr(0, s.size() - n) : WideString();
}

// The text's last four characters (a file name's extension with its dot).
inline WideString LastFour(const WideString& s) { return s.size() >= 4 ? s.substr(s.size() - 4) : s; }

// The host of a web address ("http://host:port/path" -> "host").
inline WideString HostOf(const WideString& url) {
  size_t start = url.find(u"://");
  start = start == WideString::npos ? 0 : start + 3;
  size_t end = url.find_first_of(u":/", start);
  return url.substr(start, end == WideString::npos ? WideString::npos : end - start);
}

// Every occurrence replaced, case-sensitive.
inline WideString ReplaceAllText(const WideString& s, std::u16string_view from, std::u16string_view to) {
  return from.empty() ? s : rtl::StringReplace(s, from, to, rtl::rfReplaceAll);
}

}  // namespace app
