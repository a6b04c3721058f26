// Connection strings of the data-access layer: "key=value" pairs separated
// by ";". Keys are compared without regard to case and blanks around them;
// when a key occurs more than once the last occurrence wins. A value may be
// put between single or double quotes (the quote doubled inside) to hold a
// ";"; an unquoted value loses its surrounding blanks.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/codepage.h"

namespace ado {

class TConnectionParams {
 public:
  // Parses the text; malformed parts (no "=") are ignored.
  static TConnectionParams Parse(std::u16string_view text);

  bool Has(std::u16string_view key) const;
  // The value of the key's last occurrence, empty when absent.
  WideString Value(std::u16string_view key) const;

 private:
  std::vector<std::pair<WideString, WideString>> pairs_;  // key (as written, trimmed), value
};

// Key names the layer reads.
inline constexpr char16_t kProviderKey[] = u"Provider";
inline constexpr char16_t kDataSourceKey[] = u"Data Source";
inline constexpr char16_t kPasswordKey[] = u"Jet OLEDB:Database Password";
inline constexpr char16_t kJetProvider[] = u"Microsoft.Jet.OLEDB.4.0";

}  // namespace ado
