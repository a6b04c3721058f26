// The skin the program ships, packed at build time from data/skin, and the
// engine's built-in bitmaps.
#pragma once

#include <string_view>

// The packed skin file.
std::string_view ProgramSkinFile();
// A built-in bitmap ("ZORADUZIDE", "TRACK", "TRACKVERT") as BMP file bytes;
// empty for other names.
std::string_view BuiltInSkinBitmap(std::string_view Name);
