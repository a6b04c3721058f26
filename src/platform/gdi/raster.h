// Internal: raster-operation helpers shared by blits and shapes.
#pragma once

#include <cstdint>

#include "platform/gdi/gdiobj.h"

namespace gdi {

// f(p, s, d) of a ternary operation code (bits 16..23 of a ROP3).
uint32_t Rop3Generic(uint8_t code, uint32_t p, uint32_t s, uint32_t d);
// A binary raster operation (R2_*) of pen and destination.
uint32_t Rop2(int rop2, uint32_t p, uint32_t d);
// Blits from a plain surface (not behind a DC) with a ROP3.
bool BlitFromSurface(DCObj* dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, int sw, int sh,
                     DWORD rop);

}  // namespace gdi
