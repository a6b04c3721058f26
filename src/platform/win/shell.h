// Opening a document or address with the desktop's own program for it (the
// "open" verb of the shell). The handler is replaceable (tests hand over a
// recorder); the default one starts the desktop's opener, xdg-open, with the
// target as its one argument and no shell in between.
#pragma once

#include <functional>

#include "platform/rtl/codepage.h"

namespace win {

using ShellOpenHandler = std::function<void(const AnsiString& verb, const AnsiString& target)>;
// Installs a handler (an empty one restores the default) and returns the previous one.
ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler);
// Hands the target (text in the process code page) to the handler; an empty
// target opens nothing.
void ShellOpen(const AnsiString& verb, const AnsiString& target);

}  // namespace win
