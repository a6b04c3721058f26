// Measures of wide text on a device context or a canvas.
#pragma once

#include "classlib/Graphics.h"
#include "unicode/UcSystem.h"

// The extent of text in the font selected into dc ({0, 0} when it fails).
SIZE WideTextSize(HDC dc, const WideString& text);
// The same on a canvas, with its handle and font made valid first.
SIZE CanvasWideTextSize(TCanvas* canvas, const WideString& text);
int CanvasWideTextWidth(TCanvas* canvas, const WideString& text);
int CanvasWideTextHeight(TCanvas* canvas, const WideString& text);
