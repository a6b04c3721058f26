// What the services make of a request on top of the HTTP library: the query
// and form fields, the charset of a posted form and its bytes as UTF-8, the
// host a page's addresses are built from. The input is the raw query, the
// Content-Type, the Host and the body, one a line.
#include <string>

#include "fuzz_common.h"
#include "services/common/http_service.h"
#include "services/common/web_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in = fuzz::Bytes(data, size);
  std::string_view part[4];
  for (int i = 0; i < 3; ++i) {
    const size_t nl = in.find('\n');
    part[i] = in.substr(0, nl);
    in = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
  }
  part[3] = in;
  services::HttpRequest req;
  req.rawQuery = std::string(part[0]);
  req.headers.emplace("content-type", std::string(part[1]));
  req.headers.emplace("host", std::string(part[2]));
  req.body = std::string(part[3]);

  for (const auto& [k, v] : services::SplitQuery(req.rawQuery)) {
    services::PercentDecode(k, true);
    services::PercentDecode(v, false);
  }
  services::QueryValue(req.rawQuery, "key");
  services::QueryValue(req.rawQuery, "num", "100");
  const std::string charset = services::CharsetOf(req.Header("content-type"));
  const std::string form = services::FormBytesToUtf8(req.body, charset, 936);
  services::IsValidUtf8(form);
  for (const auto& [k, v] : services::SplitQuery(form)) services::PercentDecode(v, true);
  services::SaneHost(req.Header("host"));
  services::TrimAscii(services::AsciiLower(req.Header("host")));
  return 0;
}
