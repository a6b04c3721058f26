// Text helpers of the services: form and query decoding as the clients send
// them, character-set guessing for posted bytes, and HTML page framing.
#pragma once

#include <string>
#include <string_view>
#include <vector>
#include <utility>

namespace services {

// %XX sequences become bytes; with plusAsSpace "+" becomes a blank. A "%" not
// followed by two hexadecimal digits stays as it is.
std::string PercentDecode(std::string_view s, bool plusAsSpace);

// Splits "a=1&b=2" into undecoded name/value pairs, in order.
std::vector<std::pair<std::string, std::string>> SplitQuery(std::string_view query);
// The decoded value of the first field of that name, or fallback.
std::string QueryValue(std::string_view query, std::string_view name, const std::string& fallback = "");

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view s);

// Posted form bytes to UTF-8: taken as UTF-8 when charset says so, otherwise
// in the given code page (936 for the program's GBK pages); bytes that are
// valid UTF-8 but not valid in the code page are taken as UTF-8.
std::string FormBytesToUtf8(std::string_view bytes, std::string_view charset, unsigned codePage);

// The charset parameter of a Content-Type value, lower-cased ("" when none).
std::string CharsetOf(std::string_view contentType);

// A whole HTML document whose body is exactly bodyHtml: no character stands
// between the body tags and the content, and nothing follows "</html>", so a
// browser's body.innerHTML gives back bodyHtml unchanged.
std::string HtmlDocument(std::string_view title, std::string_view bodyHtml);

// ASCII lower-casing (other bytes unchanged).
std::string AsciiLower(std::string_view s);

// Leading and trailing characters of code 32 and below removed.
std::string TrimAscii(std::string_view s);

// True for a Host header value fit to build addresses from: letters, digits,
// ".", "-", ":" and brackets only, at most 255 characters.
bool SaneHost(std::string_view host);

}  // namespace services
