// A catalogue record as the maker's server writes it: each field between its
// numbered bracket tags ("[quel1]...[/quel1][quel2]...").
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/codepage.h"

namespace apptest {

inline WideString QuelRecord(const std::vector<std::string>& utf8Fields) {
  std::string out;
  for (size_t k = 0; k < utf8Fields.size(); ++k)
    out += "[quel" + std::to_string(k + 1) + "]" + utf8Fields[k] + "[/quel" + std::to_string(k + 1) + "]";
  return rtl::Utf8ToWide(out);
}

}  // namespace apptest
