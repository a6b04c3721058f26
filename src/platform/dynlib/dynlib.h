// Shared libraries the program needs only for some of its work (the media
// decoders, the host window's toolkit) are not linked to it: they are loaded
// the first time one of their functions is called, so starting the program
// does not pay for loading them and the hundred libraries they depend on.
//
// The program calls their functions as usual; each such function is defined
// here by a small forwarder that finds the real one on its first call.
// Callers that can report a failure check Load() first: a forwarder whose
// library cannot be loaded ends the program with the loader's message.
#pragma once

#include <string>

namespace dynlib {

enum class Library { AvUtil, AvCodec, AvFormat, SwScale, SwResample, Sdl, Count };

// Loads the library (once; later calls only report). False, with the
// loader's message in *error, when it cannot be loaded.
bool Load(Library lib, std::string* error = nullptr);
// True once the library has been loaded into the process.
bool Loaded(Library lib);
// The file the library is loaded from (its shared-object name).
std::string FileName(Library lib);

// The function of that name in the library, loading it first.
void* Symbol(Library lib, const char* name);

// Tests: the file a library not yet loaded is looked for under.
void SetFileNameForTesting(Library lib, const std::string& file);

}  // namespace dynlib
