/*
 * Measures UTF-16 text in pixels on a device context, or on a canvas after its handle and font are
 * made valid; the width and height helpers each read one field of that size.
 */
#include "unicode/UcGraphics.h"

#include "platform/gdi/gdi.h"

namespace {
struct CanvasAccess : TCanvas {
  // Reaches the canvas's protected state request through a member pointer taken in a derived
  // struct.
  static void MakeFontValid(TCanvas* c) { (c->*(&CanvasAccess::RequiredState))({csHandleValid, csFontValid}); }
};
}  // namespace

SIZE WideTextSize(HDC dc, const WideString& text) {
  SIZE size{0, 0};
  if (!GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size)) size = SIZE{0, 0};
  return size;
}

SIZE CanvasWideTextSize(TCanvas* canvas, const WideString& text) {
  CanvasAccess::MakeFontValid(canvas);
  return WideTextSize(canvas->Handle(), text);
}

int CanvasWideTextWidth(TCanvas* canvas, const WideString& text) { return CanvasWideTextSize(canvas, text).cx; }

int CanvasWideTextHeight(TCanvas* canvas, const WideString& text) { return CanvasWideTextSize(canvas, text).cy; }
