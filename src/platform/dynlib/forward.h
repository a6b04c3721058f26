// Defines a function of a library loaded on first use: the definition
// matches the library header's declaration (the compiler checks it) and
// calls the real function, found once.
#pragma once

#include "platform/dynlib/dynlib.h"

#define TESS_FORWARD(lib, ret, name, params, args)                                                      \
  extern "C" ret name params {                                                                          \
    static const auto real = reinterpret_cast<decltype(&name)>(dynlib::Symbol(dynlib::Library::lib, #name)); \
    return real args;                                                                                    \
  }
