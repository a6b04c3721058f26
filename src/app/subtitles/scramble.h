// The program's names for the scrambler (a library of its own, shared with
// the maker's server).
#pragma once

#include "scramble/scramble.h"

namespace app {
using scramble::Dec;
using scramble::Enc;
using scramble::TryDec;
}  // namespace app
