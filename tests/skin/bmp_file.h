// Picture files made in the tests: a 24-bit BMP from a function of (x, y).
#pragma once
#include <string>

#include "classlib/Classes.h"
#include "classlib/Graphics.h"

template <class Pixel>
std::string BmpFile(int w, int h, Pixel pixel) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.Canvas()->SetPixel(x, y, TColor(pixel(x, y)));
  TMemoryStream s;
  b.SaveToStream(&s);
  return s.Bytes();
}
