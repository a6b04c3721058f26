// Pictures of pages: the engine hands them over as base64 PNG.
#pragma once

#include <string>
#include <string_view>

#include "platform/gdi/surface.h"

namespace web {

// Bytes of a base64 text (characters outside the alphabet are skipped).
std::string DecodeBase64(std::string_view text);
// Decodes a PNG image into 0x00RRGGBB pixels (alpha dropped over white).
// Returns false for data that is not a PNG image.
bool DecodePng(std::string_view png, gdi::Surface& out);

}  // namespace web
