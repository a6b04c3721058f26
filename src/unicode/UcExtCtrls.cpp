/*
 * Gives the wide panel its form-file properties, its Unicode window and its own painting. Caption
 * and Hint are declared over the wide text getters and setters, with stored tests that drop them
 * while an action link supplies them, and DefineProperties adds the wide companions after the
 * inherited properties. On the Unicode platform Paint draws bevels, border, background and the
 * wide caption with the W text functions; elsewhere the panel's ANSI painting runs. ActionChange
 * updates the wide texts before the inherited action change.
 */
#include "unicode/UcExtCtrls.h"

#include "platform/gdi/gdi.h"
#include "unicode/UcActnList.h"

void TUcCustomPanel::DeclareProperties(TPropertyList& p) {
  p.Prop("Caption", &TUcCustomPanel::Caption, &TUcCustomPanel::SetCaption).Stored(&TUcCustomPanel::IsCaptionStored);
  p.Prop("Hint", &TUcCustomPanel::Hint, &TUcCustomPanel::SetHint).Stored(&TUcCustomPanel::IsHintStored);
}

// An empty system class makes DefWindowProcW the default procedure.
void TUcCustomPanel::CreateWindowHandle(const TCreateParams& p) { CreateWideWindowHandle(this, p, WideString()); }

void TUcCustomPanel::Paint(HDC dc) {
  if (!UnicodePlatform) {
    TCustomPanel::Paint(dc);
    return;
  }
  RECT r = ClientRect();
  auto bevel = [&](TBevelCut cut) {
    if (cut == bvNone) return;
    // A lowered bevel passes shadow as the top colour and highlight as the bottom one; any other
    // cut swaps them.
    TColor top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
    TColor bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
    Frame3D(canvas_, r, top, bottom, bevelWidth_);
  };
  bevel(bevelOuter_);
  Frame3D(canvas_, r, color_, color_, borderWidth_);
  bevel(bevelInner_);
  HBRUSH b = CreateSolidBrush(ColorToRGB(color_));
  FillRect(dc, &r, b);
  DeleteObject(b);
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old = SelectObject(dc, font_->Handle());
  // A disabled panel draws its caption in clBtnShadow, not the font colour.
  SetTextColor(dc, ColorToRGB(enabled_ ? font_->Color() : clBtnShadow));
  // One line of the font's height, centred vertically.
  SIZE w{};
  GetTextExtentPoint32W(dc, u"W", 1, &w);
  int h = w.cy;
  // The band is one "W" high and centred: for r.top 0, r.bottom 100 and h 16, top is 42 and bottom
  // 58.
  r.top = (r.top + r.bottom - h) / 2;
  r.bottom = r.top + h;
  WideString text = Caption();
  UINT align = alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT;
  // A length of -1 lets DrawTextW measure the caption up to its terminator.
  DrawTextW(dc, text.c_str(), -1, &r, DT_EXPANDTABS | DT_VCENTER | align);
  SelectObject(dc, old);
}

void TUcCustomPanel::ActionChange(TBasicAction* sender, bool checkDefaults) {
  // The wide texts take the action's values before the inherited change runs.
  WideControlActionChange(this, sender, checkDefaults);
  TCustomPanel::ActionChange(sender, checkDefaults);
}

void TUcCustomPanel::DefineProperties(TFiler& filer) {
  TCustomPanel::DefineProperties(filer);
  DefineWidePropertyCompanions(filer, this);
}
