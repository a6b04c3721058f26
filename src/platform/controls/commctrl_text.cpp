// Text measuring and drawing in a control's font.
#include "platform/controls/commctrl_internal.h"

namespace commctrl {

// Measures the text in the control's font. When dc is null it borrows a memory DC compatible with
// the screen and deletes it before returning. For empty text the height is taken from the font's
// metrics (tmHeight), so the result is a full line height.
SIZE TextExtent(HDC dc, HFONT font, const std::u16string& text) {
  SIZE sz;
  HDC mdc = dc ? dc : CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mdc, ControlFont(font));
  GetTextExtentPoint32W(mdc, text.c_str(), int(text.size()), &sz);
  if (text.empty()) {
    TEXTMETRICW tm;
    GetTextMetricsW(mdc, &tm);
    sz.cy = tm.tmHeight;
  }
  SelectObject(mdc, old);
  if (!dc) DeleteDC(mdc);
  return sz;
}

// Measures the empty string on a borrowed DC, so the result is the font's tmHeight. This works
// with no window or DC at hand.
int FontHeight(HFONT font) { return int(TextExtent(nullptr, font, u"").cy); }

// Draws with a transparent background, then restores the text colour, background mode and font in
// reverse order. rc is taken by value, so a DT_CALCRECT result stays with this call.
void DrawTextIn(HDC dc, HFONT font, const std::u16string& text, RECT rc, UINT format, COLORREF color) {
  HGDIOBJ old = SelectObject(dc, ControlFont(font));
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColor = SetTextColor(dc, color);
  DrawTextW(dc, text.c_str(), int(text.size()), &rc, format);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  SelectObject(dc, old);
}

}  // namespace commctrl
