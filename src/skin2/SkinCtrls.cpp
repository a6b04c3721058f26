/*
 * Implements a label that acts as a hyperlink: it draws its caption underlined, switches to an
 * active color while the mouse is over it, and opens URL through the shell on click. Font and
 * colors come from a standard-label element of the attached skin data, found by SkinDataName, or
 * else from an owned default font or the label's own font. GetSkinData refreshes ctrlIndex_ and
 * the copied sk fields before every draw. The free-notification pair clears skinData_ when that
 * component goes away.
 */
#include "skin2/SkinCtrls.h"

// ---------------------------------------------------------------- TskSkinLinkLabel

TskSkinLinkLabel::TskSkinLinkLabel(TComponent* owner) : TCustomLabel(owner), defaultFont_(new TFont()) {
  defaultFont_->SetName(skDefaultFontName());
  defaultFont_->SetHeight(14);
  defaultFont_->SetStyle({fsUnderline});
  transparent_ = true;
  SetCursor(crHandPoint);
  Font()->Assign(defaultFont_);
  // The handler is attached after the setup calls above, so setting up defaultFont_ does not fire
  // it.
  defaultFont_->OnChange = TNotifyEvent::Bind<&TskSkinLinkLabel::DefaultFontChanged>(this);
}

TskSkinLinkLabel::~TskSkinLinkLabel() { delete defaultFont_; }

void TskSkinLinkLabel::DeclareProperties(TPropertyList& p) {
  p.Prop("UseSkinFont", &TskSkinLinkLabel::UseSkinFont, &TskSkinLinkLabel::SetUseSkinFont).Default(1);
  p.Prop("DefaultActiveFontColor", &TskSkinLinkLabel::DefaultActiveFontColor,
         &TskSkinLinkLabel::SetDefaultActiveFontColor)
      .Default(clBlue);
  p.Prop("URL", &TskSkinLinkLabel::URL, &TskSkinLinkLabel::SetURL);
  p.Prop("DefaultFont", &TskSkinLinkLabel::DefaultFont, &TskSkinLinkLabel::SetDefaultFont);
  p.Prop("SkinData", &TskSkinLinkLabel::SkinData, &TskSkinLinkLabel::SetSkinData);
  p.Prop("SkinDataName", &TskSkinLinkLabel::SkinDataName, &TskSkinLinkLabel::SetSkinDataName);
}

void TskSkinLinkLabel::SetSkinData(TskSkinData* v) {
  // Drops the old free notification only when the data actually changes; setting null skips the
  // refresh and repaint.
  if (skinData_ && skinData_ != v) skinData_->RemoveFreeNotification(this);
  skinData_ = v;
  if (!v) return;
  v->FreeNotification(this);
  GetSkinData();
  Invalidate();
}

void TskSkinLinkLabel::Notification(TComponent* c, TOperation op) {
  TCustomLabel::Notification(c, op);
  if (op == opRemove && c == skinData_) {
    skinData_ = nullptr;
    // With ctrlIndex_ at -1, drawing falls back to the default or own font instead of the stale
    // skin fields.
    ctrlIndex_ = -1;
  }
}

void TskSkinLinkLabel::GetSkinData() {
  // Reset first so that every early return leaves the label unskinned.
  ctrlIndex_ = -1;
  if (!skinData_ || skinData_->Empty) return;
  int i = skinData_->GetControlIndex(skinDataName_);
  if (i < 0) return;
  // Only a standard-label element carries a link's font; any other kind of
  // element leaves the label unskinned.
  auto* e = dynamic_cast<TskDataSkinStdLabelControl*>(skinData_->CtrlList[size_t(i)].get());
  if (!e) return;
  ctrlIndex_ = i;
  skFontName_ = e->FontName;
  skFontStyle_ = e->FontStyle;
  skFontHeight_ = e->FontHeight;
  skFontColor_ = e->FontColor;
  skActiveFontColor_ = e->ActiveFontColor;
}

void TskSkinLinkLabel::Click() {
  TCustomLabel::Click();
  if (!url_.empty()) ShellOpen("open", url_);
}

void TskSkinLinkLabel::WndProc(TMessage& m) {
  TCustomLabel::WndProc(m);
  if ((m.Msg == CM_MOUSEENTER || m.Msg == CM_MOUSELEAVE) && !ComponentState().Contains(csDesigning)) {
    // Hover tracking is skipped at design time, so the designer shows the resting color.
    mouseIn_ = m.Msg == CM_MOUSEENTER;
    Invalidate();
  }
}

void TskSkinLinkLabel::DoDrawText(HDC dc, RECT& rect, UINT flags) {
  GetSkinData();
  AnsiString text = Caption();
  // When measuring, an empty caption or a lone "&" prefix would measure as nothing, so a space
  // gives the rectangle one character's extent.
  if ((flags & DT_CALCRECT) && (text.empty() || (showAccelChar_ && text == "&"))) text += ' ';
  if (!showAccelChar_) flags |= DT_NOPREFIX;

  uint8_t charset = skinData_ && skinData_->ResourceStrData() ? skinData_->ResourceStrData()->CharSet()
                                                               : defaultFont_->Charset();
  TFont f;
  TColor color;
  if (ctrlIndex_ < 0) {
    // Unskinned: UseSkinFont picks defaultFont_, otherwise the label's Font is used. The resting
    // color is that font's own color, and underline is always added.
    f.Assign(useSkinFont_ ? defaultFont_ : Font());
    f.SetCharset(charset);
    color = mouseIn_ ? defaultActiveFontColor_ : f.Color();
    f.SetStyle(f.Style() + TFontStyles{fsUnderline});
  } else {
    // Skinned: the element supplies name, style and height only when UseSkinFont is set, but its
    // two colors are used either way.
    if (useSkinFont_) {
      f.Assign(Font());
      f.SetName(skFontName_);
      f.SetStyle(skFontStyle_ + TFontStyles{fsUnderline});
      f.SetHeight(skFontHeight_);
    } else {
      f.Assign(Font());
    }
    f.SetCharset(charset);
    color = mouseIn_ ? skActiveFontColor_ : skFontColor_;
  }

  HGDIOBJ old = SelectObject(dc, f.Handle());
  SetBkMode(dc, TRANSPARENT);
  // Measuring always takes the plain path, so the disabled emboss offset never alters the computed
  // rect.
  if (enabled_ || (flags & DT_CALCRECT)) {
    SetTextColor(dc, ColorToRGB(color));
    DrawTextA(dc, text.c_str(), int(text.size()), &rect, flags);
  } else {
    // Disabled text is embossed: highlight one pixel down and right, then shadow at the original
    // position, with rect restored afterwards.
    OffsetRect(&rect, 1, 1);
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawTextA(dc, text.c_str(), int(text.size()), &rect, flags);
    OffsetRect(&rect, -1, -1);
    SetTextColor(dc, ColorToRGB(clBtnShadow));
    DrawTextA(dc, text.c_str(), int(text.size()), &rect, flags);
  }
  // Restores the previous font before the temporary f goes out of scope.
  SelectObject(dc, old);
}
