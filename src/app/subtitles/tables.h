// Tables of wide-text cells, one vector a row, as the main window keeps its
// cue table, file lists and translation rows.
#pragma once

#include <vector>

#include "platform/rtl/codepage.h"

typedef std::vector<std::vector<WideString>> WideTable;

namespace app {
using ::WideTable;
}  // namespace app
