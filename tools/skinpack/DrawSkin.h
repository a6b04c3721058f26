// The images of the program's skin and the engine's built-in bitmaps, drawn
// in code: (name, BMP file bytes) pairs.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace skinpack {

std::vector<std::pair<std::string, std::string>> DrawProgramSkin();
std::vector<std::pair<std::string, std::string>> DrawBuiltInBitmaps();

}  // namespace skinpack
