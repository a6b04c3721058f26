#include "classlib/Buttons.h"

#include "classlib/Forms.h"

// ---------------------------------------------------------------- TSpeedButton

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner) {
  width_ = 23;
  height_ = 22;
  color_ = clBtnFace;
  controlStyle_.Exclude(csClickEvents);  // clicks come from MouseUp
  controlStyle_.Exclude(csCaptureMouse);
  controlStyle_.Include(csCaptureMouse);
}

void TSpeedButton::DeclareProperties(TPropertyList& p) {
  p.Prop("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(0);
  p.Prop("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
  p.Prop("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(0);
  p.Prop("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(0);
}

void TSpeedButton::SetDown(bool v) {
  if (groupIndex_ == 0) v = false;
  if (v == down_) return;
  if (down_ && !v && !allowAllUp_) return;  // the last down button of a group stays down
  down_ = v;
  if (v && parent_) {
    // The other buttons of the group come up.
    for (int i = 0; i < parent_->ControlCount(); ++i) {
      TControl* c = parent_->Controls(i);
      if (c != this && c->Is<TSpeedButton>()) {
        auto* b = static_cast<TSpeedButton*>(c);
        if (b->groupIndex_ == groupIndex_ && b->down_) {
          b->down_ = false;
          b->state_ = bsUp;
          b->Invalidate();
        }
      }
    }
  }
  state_ = v ? bsExclusive : bsUp;
  Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != mbLeft || !enabled_) return;
  if (!down_) {
    state_ = bsDown;
    Invalidate();
  }
  dragging_ = true;
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseUp(button, shift, x, y);
  if (!dragging_) return;
  dragging_ = false;
  bool inside = x >= 0 && y >= 0 && x < width_ && y < height_;
  if (groupIndex_ == 0) {
    state_ = bsUp;
    Invalidate();
  } else if (inside) {
    SetDown(!down_ || !allowAllUp_ ? true : false);
    if (down_ && !allowAllUp_) state_ = bsExclusive;
  } else {
    state_ = down_ ? bsExclusive : bsUp;
    Invalidate();
  }
  if (inside) Click();
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      TGraphicControl::WndProc(m);
      if (flat_) Invalidate();
      return;
    case CM_ENABLEDCHANGED:
      state_ = enabled_ ? (down_ ? bsExclusive : bsUp) : bsDisabled;
      Invalidate();
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(WORD(m.WParam), Caption()) && enabled_ && visible_) {
        Click();
        m.Result = 1;
      }
      return;
    default:
      break;
  }
  TGraphicControl::WndProc(m);
}

void TSpeedButton::Paint(HDC dc) {
  RECT r{0, 0, width_, height_};
  HBRUSH b = CreateSolidBrush(ColorToRGB(color_));
  FillRect(dc, &r, b);
  DeleteObject(b);
  bool pressed = state_ == bsDown || state_ == bsExclusive;
  if (!flat_ || pressed || mouseInClient_) {
    RECT e = r;
    DrawEdge(dc, &e, pressed ? EDGE_SUNKEN : (flat_ ? BDR_RAISEDINNER : EDGE_RAISED), BF_RECT);
  }
  AnsiString text = Caption();
  if (text.empty()) return;
  RECT t = r;
  if (pressed) OffsetRect(&t, 1, 1);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(enabled_ ? font_->Color() : clBtnShadow));
  HGDIOBJ old = SelectObject(dc, font_->Handle());
  DrawTextA(dc, text.c_str(), int(text.size()), &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old);
}

// ---------------------------------------------------------------- TBitBtn

void TBitBtn::DeclareProperties(TPropertyList& p) {
  p.Prop("Kind", &TBitBtn::Kind, &TBitBtn::SetKind).Default(bkCustom);
}

void TBitBtn::SetKind(TBitBtnKind v) {
  kind_ = v;
  struct KindInfo {
    const char* caption;
    int result;
  };
  static const KindInfo kinds[] = {{"", mrNone},     {"OK", mrOk},         {"Cancel", mrCancel}, {"&Help", mrNone},
                                   {"&Yes", mrYes},  {"&No", mrNo},        {"&Close", mrNone},   {"Abort", mrAbort},
                                   {"&Retry", mrRetry}, {"&Ignore", mrIgnore}, {"&All", 8}};
  if (v == bkCustom) return;
  SetCaption(kinds[v].caption);
  SetModalResult(kinds[v].result);
  SetDefault(v == bkOK || v == bkYes);
  SetCancel(v == bkCancel || v == bkNo);
}

void TBitBtn::Click() {
  if (kind_ == bkClose) {
    if (TCustomForm* f = GetParentForm(this)) {
      f->Close();
      return;
    }
  }
  TButton::Click();
}
