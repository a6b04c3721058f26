/*
 * Builds and paints button images from a strip of up to four equal-width glyph frames, one frame
 * per button state. TButtonGlyph cuts the strip into cached 32-bit cells. In each cell, the
 * strip's bottom-left colour is replaced by a key colour that TransparentBlt leaves out, and a
 * disabled image is embossed when the strip has none. CalcLayout places the glyph and caption
 * along one axis using margin and spacing, where -1 means "share the room evenly". TSpeedButton, a
 * windowless control, keeps a press state and group down-state and paints through the glyph.
 * TBitBtn is an owner-drawn push button whose standard kinds draw their own 36 x 18 two-frame
 * glyph with CreateKindGlyph.
 */
#include "classlib/Buttons.h"

#include <algorithm>
#include <cstring>

#include "classlib/ActnList.h"
#include "classlib/Forms.h"

namespace {

uint32_t* Row(TBitmap* b, int y) { return static_cast<uint32_t*>(b->ScanLine(y)); }

uint32_t Pixel(TColor c) {
  COLORREF rgb = ColorToRGB(c);
  return (uint32_t(GetRValue(rgb)) << 16) | (uint32_t(GetGValue(rgb)) << 8) | GetBValue(rgb);
}

// This is a weighted sum with weights 30/59/11 percent. White 0xFFFFFF gives 255, while pure red
// 0xFF0000 gives 255*30/100 = 76, which is under the 192 limit used for "dark".
int Brightness(uint32_t p) {
  int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
  return (r * 30 + g * 59 + b * 11) / 100;
}

// The colour a made-up image uses for "nothing here".
constexpr uint32_t kKey = 0x00FF00FF;

}  // namespace

// ---------------------------------------------------------------- TButtonGlyph

TButtonGlyph::TButtonGlyph() : glyph_(new TBitmap()) {
  // Any change to the bitmap re-derives the frame count and drops the cached cells.
  glyph_->OnChange = TNotifyEvent::Func([this](TObject*) { BitmapChanged(); });
}

TButtonGlyph::~TButtonGlyph() {
  // The cells are owned by the glyph and freed along with it.
  for (TBitmap*& c : cells_) FreeAndNil(c);
  delete glyph_;
}

void TButtonGlyph::Changed() {
  // The cached cells are freed, so the next Cell() call rebuilds them from the current bitmap and
  // frame count.
  for (TBitmap*& c : cells_) FreeAndNil(c);
  if (OnChange) OnChange(nullptr);
}

void TButtonGlyph::BitmapChanged() {
  int w = glyph_->Width(), h = glyph_->Height();
  // The frame count is taken only when the width is a whole multiple of the height, at most four
  // frames. For example, 64 x 16 gives 4 frames, while 80 x 16 (5 frames) or 50 x 16 leave
  // numGlyphs_ unchanged.
  if (!glyph_->Empty() && h > 0 && w >= h && w % h == 0 && w / h <= 4) numGlyphs_ = w / h;
  Changed();
}

void TButtonGlyph::SetGlyph(TBitmap* b) {
  if (b && !b->Empty()) {
    glyph_->Assign(b);
  } else {
    // A fresh bitmap needs its OnChange rewired, because the lambda was attached to the old
    // object.
    delete glyph_;
    glyph_ = new TBitmap();
    glyph_->OnChange = TNotifyEvent::Func([this](TObject*) { BitmapChanged(); });
  }
  BitmapChanged();
}

void TButtonGlyph::SetNumGlyphs(TNumGlyphs n) {
  // The value is clamped to 1..4 to match the number of states a cell can pick from.
  n = std::clamp(n, 1, 4);
  if (n == numGlyphs_) return;
  numGlyphs_ = n;
  Changed();
}

SIZE TButtonGlyph::GlyphSize() const {
  if (glyph_->Empty()) return SIZE{0, 0};
  return SIZE{glyph_->Width() / numGlyphs_, glyph_->Height()};
}

// The image of one state as a 32-bit bitmap whose transparent colour is kKey.
TBitmap* TButtonGlyph::Cell(TButtonState state) {
  if (glyph_->Empty()) return nullptr;
  // A cell is built once per state and reused until Changed() frees it.
  if (cells_[state]) return cells_[state];
  SIZE sz = GlyphSize();
  if (sz.cx <= 0) return nullptr;
  int index = 0;
  switch (state) {
    // This maps each state to a frame. Disabled uses frame 1, or -1 (embossed) when the strip has
    // only one frame. Down and exclusive fall back to the up frame 0 when their own frame is
    // missing.
    case bsDisabled: index = numGlyphs_ >= 2 ? 1 : -1; break;
    case bsDown: index = numGlyphs_ >= 3 ? 2 : 0; break;
    case bsExclusive: index = numGlyphs_ >= 4 ? 3 : 0; break;
    default: break;
  }
  TBitmap src;
  src.Assign(glyph_);
  src.SetPixelFormat(pf32bit);
  // The bottom-left pixel of the whole glyph is the colour left out.
  uint32_t transparent = Row(&src, src.Height() - 1)[0] & 0xFFFFFF;
  auto* cell = new TBitmap();
  cell->SetPixelFormat(pf32bit);
  cell->SetSize(sz.cx, sz.cy);
  // The cell starts fully transparent. This matters for the embossed branch, which only paints
  // shadow and highlight pixels.
  for (int y = 0; y < sz.cy; ++y) std::fill_n(Row(cell, y), sz.cx, kKey);
  if (index >= 0) {
    for (int y = 0; y < sz.cy; ++y) {
      const uint32_t* s = Row(&src, y) + index * sz.cx;
      uint32_t* d = Row(cell, y);
      for (int x = 0; x < sz.cx; ++x) {
        uint32_t p = s[x] & 0xFFFFFF;
        // Source pixels in the transparent colour become kKey. A real pixel that happens to equal
        // kKey has its low bit flipped, for example 0x00FF00FF becomes 0x00FF00FE, so it still
        // shows.
        d[x] = p == transparent ? kKey : (p == kKey ? kKey ^ 1 : p);
      }
    }
  } else {
    // Disabled without an image of its own: the dark pixels of the up image
    // embossed, a highlight one pixel down and right, the shadow on top.
    std::vector<bool> dark(size_t(sz.cx) * size_t(sz.cy));
    for (int y = 0; y < sz.cy; ++y) {
      const uint32_t* s = Row(&src, y);
      for (int x = 0; x < sz.cx; ++x) {
        uint32_t p = s[x] & 0xFFFFFF;
        dark[size_t(y) * size_t(sz.cx) + size_t(x)] = p != transparent && Brightness(p) < 192;
      }
    }
    // The highlight is drawn first and the shadow afterwards, so where they overlap the shadow
    // wins. This leaves a light edge only below and to the right of each dark run.
    uint32_t hi = Pixel(clBtnHighlight), sh = Pixel(clBtnShadow);
    for (int y = 0; y < sz.cy; ++y)
      for (int x = 0; x < sz.cx; ++x)
        if (dark[size_t(y) * size_t(sz.cx) + size_t(x)] && x + 1 < sz.cx && y + 1 < sz.cy) Row(cell, y + 1)[x + 1] = hi;
    for (int y = 0; y < sz.cy; ++y)
      for (int x = 0; x < sz.cx; ++x)
        if (dark[size_t(y) * size_t(sz.cx) + size_t(x)]) Row(cell, y)[x] = sh;
  }
  cells_[state] = cell;
  return cell;
}

void TButtonGlyph::DrawGlyph(HDC dc, int x, int y, TButtonState state) {
  TBitmap* cell = Cell(state);
  if (!cell) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, cell->Handle());
  // The colour that TransparentBlt leaves out is the same key as kKey, so only real glyph pixels
  // are copied.
  TransparentBlt(dc, x, y, cell->Width(), cell->Height(), mem, 0, 0, cell->Width(), cell->Height(),
                 RGB(255, 0, 255));
  SelectObject(mem, old);
  DeleteDC(mem);
}

void TButtonGlyph::CalcLayout(HDC dc, RECT client, POINT offset, const AnsiString& caption, TButtonLayout layout,
                              int margin, int spacing, POINT& glyphPos, RECT& textRect) {
  SIZE g = GlyphSize();
  SIZE t{0, 0};
  if (!caption.empty()) {
    RECT calc{0, 0, client.right - client.left, 0};
    // DT_CALCRECT only measures the text: calc receives its width and height without anything
    // being drawn.
    DrawTextA(dc, caption.c_str(), int(caption.size()), &calc, DT_CALCRECT | DT_SINGLELINE);
    t = SIZE{calc.right - calc.left, calc.bottom - calc.top};
  }
  int cw = client.right - client.left, ch = client.bottom - client.top;
  POINT center{client.left + cw / 2, client.top + ch / 2};
  // Start from both centred; the layout then places them along one axis.
  glyphPos = POINT{center.x - g.cx / 2, center.y - g.cy / 2};
  POINT textPos{center.x - t.cx / 2, center.y - t.cy / 2};
  bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
  int room = horizontal ? cw : ch;
  int gLen = horizontal ? g.cx : g.cy, tLen = horizontal ? t.cx : t.cy;
  // With no glyph or no text there is nothing to separate, so spacing becomes 0. A spacing of -1
  // then falls into the centring branch below.
  if (gLen == 0 || tLen == 0) spacing = 0;
  int m = margin, s = spacing;
  if (m == -1) {
    if (s == -1) {
      int total = gLen + tLen;
      // When both margin and spacing are automatic, the leftover room is split into thirds. For
      // example, room 100, glyph 16 and text 40 give m = s = (100 - 56) / 3 = 14.
      m = (room - total) / 3;
      s = m;
    } else {
      int total = gLen + s + tLen;
      // With a fixed spacing, the pair is centred. For example, room 100 with 16 + 4 + 40 gives a
      // margin of 20.
      m = (room - total) / 2;
    }
  } else if (s == -1) {
    // With a fixed margin, spacing takes half of what remains. For example, room 100, margin 2,
    // glyph 16 and text 40 give s = 21.
    s = (room - m - gLen - tLen) / 2;
  }
  if (horizontal) {
    if (layout == blGlyphLeft) {
      glyphPos.x = client.left + m;
      textPos.x = glyphPos.x + g.cx + s;
    } else {
      glyphPos.x = client.right - m - g.cx;
      textPos.x = glyphPos.x - s - t.cx;
    }
  } else {
    if (layout == blGlyphTop) {
      glyphPos.y = client.top + m;
      textPos.y = glyphPos.y + g.cy + s;
    } else {
      glyphPos.y = client.bottom - m - g.cy;
      textPos.y = glyphPos.y - s - t.cy;
    }
  }
  glyphPos.x += offset.x;
  glyphPos.y += offset.y;
  // textRect is exactly the measured text size, moved by the press offset like the glyph.
  textRect = RECT{textPos.x + offset.x, textPos.y + offset.y, textPos.x + offset.x + t.cx, textPos.y + offset.y + t.cy};
}

void TButtonGlyph::Draw(HDC dc, RECT client, POINT offset, const AnsiString& caption, TButtonLayout layout,
                        int margin, int spacing, TButtonState state, TFont* font) {
  HGDIOBJ oldFont = SelectObject(dc, font->Handle());
  POINT gp;
  RECT tr;
  CalcLayout(dc, client, offset, caption, layout, margin, spacing, gp, tr);
  DrawGlyph(dc, gp.x, gp.y, state);
  if (!caption.empty()) {
    SetBkMode(dc, TRANSPARENT);
    UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // Disabled text is embossed: a highlight copy one pixel down and right, then the
    // shadow-coloured text on top.
    if (state == bsDisabled) {
      RECT r = tr;
      OffsetRect(&r, 1, 1);
      SetTextColor(dc, ColorToRGB(clBtnHighlight));
      DrawTextA(dc, caption.c_str(), int(caption.size()), &r, flags);
      SetTextColor(dc, ColorToRGB(clBtnShadow));
    } else {
      SetTextColor(dc, ColorToRGB(font->Color()));
    }
    DrawTextA(dc, caption.c_str(), int(caption.size()), &tr, flags);
  }
  // The caller's font is restored so the DC leaves in the state it came in.
  SelectObject(dc, oldFont);
}

// ---------------------------------------------------------------- TSpeedButton

TControlActionLink* TSpeedButton::NewActionLink() { return new TSpeedButtonActionLink(this); }

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner) {
  width_ = 23;
  height_ = 22;
  color_ = clBtnFace;
  // Because csClickEvents is excluded, the base control does not click on its own. MouseUp decides
  // when Click runs.
  controlStyle_.Exclude(csClickEvents);  // clicks come from MouseUp
  controlStyle_.Include(csCaptureMouse);
  // A change of glyph reaches the button through GlyphChanged.
  glyph_.OnChange = TNotifyEvent::Bind<&TSpeedButton::GlyphChanged>(this);
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::DeclareProperties(TPropertyList& p) {
  // The group before the down state: only a grouped button stays down.
  p.Prop("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
  p.Prop("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(0);
  p.Prop("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(0);
  p.Prop("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(0);
  p.Prop("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
  p.Prop("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1);
  p.Prop("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout).Default(blGlyphLeft);
  p.Prop("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin).Default(-1);
  p.Prop("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).Default(4);
}

void TSpeedButton::SetAllowAllUp(bool v) {
  allowAllUp_ = v;
  // The buttons of a group share the setting.
  if (!parent_ || groupIndex_ == 0) return;
  for (int i = 0; i < parent_->ControlCount(); ++i)
    if (auto* b = dynamic_cast<TSpeedButton*>(parent_->Controls(i)); b && b != this && b->groupIndex_ == groupIndex_)
      b->allowAllUp_ = v;
}

void TSpeedButton::SetDown(bool v) {
  // An ungrouped button can never stay down.
  if (groupIndex_ == 0) v = false;
  if (v == down_) return;
  // Without AllowAllUp, a down button cannot be raised directly. It comes up only when another
  // button of its group goes down.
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
          // The siblings are raised by direct field writes rather than SetDown, which would refuse
          // under the last-button-down rule.
          b->state_ = b->enabled_ ? bsUp : bsDisabled;
          b->Invalidate();
        }
      }
    }
  }
  if (enabled_) state_ = v ? bsExclusive : bsUp;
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
  // A release outside the button still restores the state but does not click.
  bool inside = x >= 0 && y >= 0 && x < width_ && y < height_;
  if (groupIndex_ == 0) {
    state_ = bsUp;
    Invalidate();
  } else if (inside) {
    // If the button was up it goes down. If it was down it goes up only when AllowAllUp is set;
    // otherwise it asks to stay down.
    SetDown(!down_ || !allowAllUp_);
    state_ = down_ ? bsExclusive : bsUp;
    Invalidate();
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
      // A flat button draws its edge only while hovered, so entering or leaving needs a repaint.
      if (flat_) Invalidate();
      return;
    case CM_ENABLEDCHANGED:
      state_ = enabled_ ? (down_ ? bsExclusive : bsUp) : bsDisabled;
      Invalidate();
      return;
    case CM_DIALOGCHAR:
      // An accelerator key matching the caption clicks the button, and Result 1 tells the sender
      // it was taken.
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
  bool pressed = state_ == bsDown || state_ == bsExclusive;
  // A down button of a group shows a lighter face.
  TColor face = state_ == bsExclusive && !mouseInClient_ ? clBtnHighlight : color_;
  HBRUSH b = CreateSolidBrush(ColorToRGB(face));
  FillRect(dc, &r, b);
  DeleteObject(b);
  // A flat button draws an edge only when pressed or hovered while enabled. Other buttons always
  // draw one.
  if (!flat_ || pressed || (mouseInClient_ && enabled_)) {
    RECT e = r;
    DrawEdge(dc, &e, pressed ? (flat_ ? BDR_SUNKENOUTER : EDGE_SUNKEN) : (flat_ ? BDR_RAISEDINNER : EDGE_RAISED),
             BF_RECT);
  }
  RECT client = r;
  InflateRect(&client, -1, -1);
  // Pressed content is shifted one pixel down and right to look pushed in.
  POINT offset = pressed ? POINT{1, 1} : POINT{0, 0};
  TButtonState st = enabled_ ? state_ : bsDisabled;
  glyph_.Draw(dc, client, offset, Caption(), layout_, margin_, spacing_, st, font_);
}

// ---------------------------------------------------------------- TBitBtn

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {
  glyph_.OnChange = TNotifyEvent::Bind<&TBitBtn::GlyphChanged>(this);
}

void TBitBtn::DeclareProperties(TPropertyList& p) {
  // Whether the glyph is stored is decided by GlyphStored.
  p.Prop("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph).Stored(&TBitBtn::GlyphStored);
  p.Prop("Kind", &TBitBtn::Kind, &TBitBtn::SetKind).Default(bkCustom);
  p.Prop("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout).Default(blGlyphLeft);
  p.Prop("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin).Default(-1);
  p.Prop("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs).Default(1);
  p.Prop("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing).Default(4);
  p.Prop("Images", &TBitBtn::Images, &TBitBtn::SetImages);
  p.Prop("ImageIndex", &TBitBtn::ImageIndex, &TBitBtn::SetImageIndex).Default(-1);
  p.Prop("DisabledIndex", &TBitBtn::DisabledIndex, &TBitBtn::SetDisabledIndex).Default(-1);
}

void TBitBtn::SetImages(TCustomImageList* v) {
  // The free notification moves from the old list to the new one, so Notification can clear
  // images_ when the list is freed.
  if (images_) images_->RemoveFreeNotification(this);
  images_ = v;
  if (v) v->FreeNotification(this);
  Invalidate();
}

void TBitBtn::Notification(TComponent* c, TOperation op) {
  TButton::Notification(c, op);
  if (op == opRemove && c == images_) images_ = nullptr;
}

void TBitBtn::SetGlyph(TBitmap* b) {
  glyph_.SetGlyph(b);
  // Setting a glyph by hand turns a standard kind into a custom one.
  kind_ = bkCustom;
}

void TBitBtn::SetKind(TBitBtnKind v) {
  struct KindInfo {
    const char* caption;
    int result;
  };
  // The table is indexed by the kind value, so its rows follow the order of TBitBtnKind, beginning
  // with bkCustom.
  static const KindInfo kinds[] = {{"", mrNone},     {"OK", mrOk},         {"Cancel", mrCancel}, {"&Help", mrNone},
                                   {"&Yes", mrYes},  {"&No", mrNo},        {"&Close", mrNone},   {"Abort", mrAbort},
                                   {"&Retry", mrRetry}, {"&Ignore", mrIgnore}, {"&All", 8}};
  if (v == kind_) return;
  if (v == bkCustom) {
    // The standard glyph goes with the standard kind.
    if (kind_ != bkCustom) glyph_.SetGlyph(nullptr);
    kind_ = bkCustom;
    return;
  }
  TBitmap* g = CreateKindGlyph(v);
  glyph_.SetGlyph(g);
  // The glyph copies the bitmap through Assign, so the temporary copy is freed here.
  delete g;
  // Two frames: the up picture and its embossed disabled version.
  glyph_.SetNumGlyphs(2);
  kind_ = v;
  // While loading, caption and the rest come from the stream as they were.
  if (ComponentState().Contains(csLoading)) return;
  SetCaption(kinds[v].caption);
  SetModalResult(kinds[v].result);
  SetDefault(v == bkOK || v == bkYes);
  SetCancel(v == bkCancel || v == bkNo);
}

void TBitBtn::Click() {
  if (kind_ == bkClose) {
    // A Close button closes its form instead of running the normal click. With no parent form it
    // clicks as usual.
    if (TCustomForm* f = GetParentForm(this)) {
      f->Close();
      return;
    }
  }
  TButton::Click();
}

void TBitBtn::CreateParams(TCreateParams& p) {
  TButton::CreateParams(p);
  // The button-type bits are replaced with BS_OWNERDRAW so the window sends draw requests
  // (CN_DRAWITEM) instead of painting itself.
  p.Style = (p.Style & ~DWORD(BS_TYPEMASK)) | BS_OWNERDRAW;
}

void TBitBtn::WndProc(TMessage& m) {
  switch (m.Msg) {
    case BM_SETSTYLE:
      // The default state is drawn by DrawItem: the window stays owner-drawn.
      m.WParam = BS_OWNERDRAW;
      TButton::WndProc(m);
      Invalidate();
      return;
    case CN_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
      // SaveDC and RestoreDC keep DrawItem's font, colour and mode changes from outliving the draw
      // request.
      int saved = SaveDC(d->hDC);
      DrawItem(*d);
      RestoreDC(d->hDC, saved);
      m.Result = 1;
      return;
    }
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
      TButton::WndProc(m);
      Invalidate();
      return;
    default:
      break;
  }
  TButton::WndProc(m);
}

void TBitBtn::DrawItem(const DRAWITEMSTRUCT& d) {
  HDC dc = d.hDC;
  RECT r = d.rcItem;
  bool pressed = d.itemState & ODS_SELECTED;
  bool focused = d.itemState & ODS_FOCUS;
  bool disabled = (d.itemState & ODS_DISABLED) || !enabled_;
  HBRUSH face = CreateSolidBrush(ColorToRGB(clBtnFace));
  FillRect(dc, &r, face);
  DeleteObject(face);
  // Either a default or a focused button gets the frame, and the face shrinks by one pixel to make
  // room for it.
  if (default_ || focused) {
    // The default button carries a dark outer frame.
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  UINT state = DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0) | (disabled ? DFCS_INACTIVE : 0);
  RECT frame = r;
  DrawFrameControl(dc, &frame, DFC_BUTTON, state);
  RECT client = r;
  InflateRect(&client, -2, -2);
  POINT offset = pressed ? POINT{1, 1} : POINT{0, 0};
  glyph_.Draw(dc, client, offset, Caption(), layout_, margin_, spacing_,
              disabled ? bsDisabled : (pressed ? bsDown : bsUp), font_);
  if (focused) {
    RECT f = r;
    // The focus rectangle sits inside the edge drawn by DrawFrameControl.
    InflateRect(&f, -4, -4);
    DrawFocusRect(dc, &f);
  }
}

// ---------------------------------------------------------------- standard glyphs

namespace {

// Draws one standard picture on an 18 x 18 olive square of the canvas at x0.
void PaintKind(TCanvas* c, int x0, TBitBtnKind kind) {
  auto line = [&](TColor colour, int width, std::vector<POINT> pts) {
    // The points are shifted to the square at x0. Only the y values are absolute.
    for (POINT& p : pts) p.x += x0;
    c->Pen()->SetColor(colour);
    c->Pen()->SetWidth(width);
    c->Polyline(pts);
  };
  // The pen takes the fill colour so the disc has no outline of another colour.
  auto disc = [&](TColor fill, int l, int t, int r, int b) {
    c->Pen()->SetColor(fill);
    c->Pen()->SetWidth(1);
    c->Brush()->SetColor(fill);
    c->Ellipse(x0 + l, t, x0 + r, b);
  };
  const TColor green = TColor(0x008000), red = TColor(0x0000C0), blue = TColor(0x800000);
  switch (kind) {
    case bkOK:
    case bkYes:
      line(green, 3, {{3, 9}, {7, 13}, {15, 4}});
      break;
    case bkAll:
      line(green, 2, {{1, 9}, {4, 12}, {10, 4}});
      line(green, 2, {{7, 11}, {9, 13}, {16, 4}});
      break;
    case bkCancel:
      line(red, 3, {{4, 4}, {14, 14}});
      line(red, 3, {{14, 4}, {4, 14}});
      break;
    case bkNo:
      disc(red, 2, 2, 16, 16);
      // An olive inner disc cuts the red disc into a ring before the slash is drawn.
      disc(clOlive, 5, 5, 13, 13);
      line(red, 3, {{5, 13}, {13, 5}});
      break;
    case bkAbort:
      disc(red, 1, 1, 17, 17);
      line(clWhite, 2, {{5, 5}, {12, 12}});
      line(clWhite, 2, {{12, 5}, {5, 12}});
      break;
    case bkHelp:
      line(blue, 3, {{5, 6}, {6, 3}, {9, 2}, {12, 3}, {13, 6}, {9, 9}, {9, 12}});
      line(blue, 3, {{9, 14}, {9, 16}});
      break;
    case bkClose:
      // An open door.
      c->Pen()->SetWidth(1);
      c->Pen()->SetColor(clBlack);
      c->Brush()->SetColor(TColor(0x004080));
      c->Rectangle(x0 + 4, 1, x0 + 14, 17);
      c->Brush()->SetColor(clYellow);
      c->Rectangle(x0 + 10, 8, x0 + 12, 10);
      break;
    case bkRetry:
      line(green, 2, {{14, 9}, {13, 5}, {9, 3}, {5, 5}, {4, 9}, {5, 13}, {9, 15}, {12, 14}});
      line(green, 2, {{11, 11}, {13, 14}, {10, 16}});
      break;
    case bkIgnore:
      line(blue, 3, {{2, 9}, {15, 9}});
      line(blue, 3, {{10, 4}, {15, 9}, {10, 14}});
      break;
    default:
      break;
  }
}

}  // namespace

TBitmap* CreateKindGlyph(TBitBtnKind kind) {
  if (kind == bkCustom) return nullptr;
  auto* b = new TBitmap();
  b->SetPixelFormat(pf32bit);
  b->SetSize(36, 18);
  TCanvas* c = b->Canvas();
  // The olive fill is the background. Cell later takes the strip's bottom-left pixel as
  // transparent, and that pixel is olive unless a picture reaches it.
  c->Brush()->SetColor(clOlive);
  c->FillRect(RECT{0, 0, 36, 18});
  PaintKind(c, 0, kind);
  // The disabled image: the dark pixels of the first, embossed.
  uint32_t olive = Pixel(clOlive), hi = Pixel(clBtnHighlight), sh = Pixel(clBtnShadow);
  std::vector<bool> dark(18 * 18);
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 18; ++x) {
      uint32_t p = Row(b, y)[x] & 0xFFFFFF;
      // Dark means not background and brightness under 192. Those pixels are the ones embossed
      // into the right-hand frame.
      dark[size_t(y * 18 + x)] = p != olive && Brightness(p) < 192;
    }
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 18; ++x)
      if (dark[size_t(y * 18 + x)] && x < 17 && y < 17) Row(b, y + 1)[18 + x + 1] = hi;
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 18; ++x)
      if (dark[size_t(y * 18 + x)]) Row(b, y)[18 + x] = sh;
  return b;
}
