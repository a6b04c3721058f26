/*
 * Text helpers for request handling: decoding and splitting query strings, checking UTF-8, reading
 * a charset, turning form bytes into UTF-8 through a code page, wrapping HTML, and ASCII
 * lower-casing, trimming and host checks. CharsetOf returns lower case, which FormBytesToUtf8's
 * charset comparison expects.
 */
#include "services/common/web_text.h"

#include "platform/rtl/codepage.h"

namespace services {

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string PercentDecode(std::string_view s, bool plusAsSpace) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // A '%' not followed by two hex digits is kept as is. Decoded bytes are not reread, so
    // "a%2Bb+c" with plusAsSpace gives "a+b c".
    if (c == '%' && i + 2 < s.size()) {
      int h = HexValue(s[i + 1]), l = HexValue(s[i + 2]);
      if (h >= 0 && l >= 0) {
        out += char(h * 16 + l);
        i += 2;
        continue;
      }
    }
    out += (plusAsSpace && c == '+') ? ' ' : c;
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> SplitQuery(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t start = 0;
  while (start <= query.size()) {
    size_t amp = query.find('&', start);
    std::string_view part = query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    // Empty parts are skipped and only the first '=' splits, so "a=1&&b=x=y&c" gives (a,1),
    // (b,x=y) and (c, empty); names and values stay undecoded.
    if (!part.empty()) {
      size_t eq = part.find('=');
      if (eq == std::string_view::npos)
        out.emplace_back(std::string(part), std::string());
      else
        out.emplace_back(std::string(part.substr(0, eq)), std::string(part.substr(eq + 1)));
    }
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return out;
}

std::string QueryValue(std::string_view query, std::string_view name, const std::string& fallback) {
  // The first pair whose decoded name matches wins.
  for (const auto& [k, v] : SplitQuery(query))
    if (PercentDecode(k, true) == name) return PercentDecode(v, true);
  return fallback;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    int n;
    unsigned cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // All n continuation bytes must lie inside the string.
    if (i + n >= s.size()) return false;
    for (int k = 1; k <= n; ++k) {
      unsigned char d = s[i + k];
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are refused; for example, C0 80 decodes
    // to 0 and ED A0 80 to U+D800.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

std::string CharsetOf(std::string_view contentType) {
  std::string lower = AsciiLower(contentType);
  size_t p = lower.find("charset=");
  if (p == std::string::npos) return "";
  std::string v = lower.substr(p + 8);
  if (auto semi = v.find(';'); semi != std::string::npos) v = v.substr(0, semi);
  v = TrimAscii(v);
  // For text/html; Charset="UTF-8" the result is utf-8.
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return v;
}

std::string FormBytesToUtf8(std::string_view bytes, std::string_view charset, unsigned codePage) {
  bool ascii = true;
  for (unsigned char c : bytes)
    if (c >= 0x80) ascii = false;
  if (ascii) return std::string(bytes);
  // Bytes declared as UTF-8 are passed through without checking.
  if (charset == "utf-8" || charset == "utf8") return std::string(bytes);
  // In the code page, a round trip gives the same bytes back only when every
  // character was valid there.
  WideString w = rtl::AnsiToWide(bytes, codePage);
  bool roundTrips = rtl::WideToAnsi(w, codePage) == bytes;
  // Bytes that are not valid in the code page but are valid UTF-8 are taken as UTF-8; otherwise
  // the code-page reading is used.
  if (!roundTrips && IsValidUtf8(bytes)) return std::string(bytes);
  return rtl::WideToUtf8(w);
}

std::string HtmlDocument(std::string_view title, std::string_view bodyHtml) {
  std::string out =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
      "<meta http-equiv=\"Cache-Control\" content=\"no-cache\"><title>";
  // title and bodyHtml are inserted as given, with no escaping.
  out += title;
  out += "</title></head><body>";
  out += bodyHtml;
  out += "</body></html>";
  return out;
}

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

std::string TrimAscii(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return std::string(s.substr(b, e - b));
}

bool SaneHost(std::string_view h) {
  // Only the length and the character set are checked, so a host:port or a bracketed IPv6 form
  // passes.
  if (h.empty() || h.size() > 255) return false;
  for (char c : h)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
          c == ':' || c == '[' || c == ']'))
      return false;
  return true;
}

}  // namespace services
