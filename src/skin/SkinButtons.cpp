// Push-button painters: plain buttons, glyph buttons and speed buttons, all
// drawn from the skin's "Buttons" strip (1 normal, 2 pressed, 3 disabled,
// 4 hot, 5 focused or default).
#include <algorithm>

#include "classlib/Buttons.h"
#include "platform/controls/controls.h"
#include "platform/rtl/scope.h"
#include "platform/rtl/sysutils.h"
#include "skin/VeneerForm.h"
#include "skin/VeneerSubClass.h"

namespace {

// Each pair of bars becomes a line break (CR LF), scanning left to right, and a lone bar stays as
// it is. For example "Save||All" becomes "Save", CR LF, "All", and "a|||b" becomes "a", CR LF,
// "|b", because the first two bars are used up as a pair.
WideString ReplaceBars(const WideString& text) {
  WideString out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'|' && i + 1 < text.size() && text[i + 1] == u'|') {
      out += u"\r\n";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The comparison ignores case, so property text "True" counts. Empty or any other text reads as
// false.
bool IsTrue(const AnsiString& s) { return rtl::LowerCase(s) == "true"; }

}  // namespace

// ---------------------------------------------------------------- TSkinButton

TSkinButton::TSkinButton(TComponent* AOwner) : TSkinControl(AOwner), bitmap_(new TBitmap) {
  // bitmap_ is the scratch surface for transparent plain buttons and for every glyph-button paint,
  // composed at 24 bits. The button owns it and the destructor deletes it.
  bitmap_->SetPixelFormat(pf24bit);
}

TSkinButton::~TSkinButton() { delete bitmap_; }

void TSkinButton::InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) {
  // The base InitControl may leave the button unattached, so attached_ is tested again before
  // control_ is used.
  if (attached_) return;
  TSkinControl::InitControl(Form, SkinData, SetColour, FormValue);
  if (!attached_) return;
  AnsiString cls = rtl::LowerCase(control_->ClassName());
  // rfind with position 0 is a prefix test on the lowered class name. Names starting with "trz" or
  // "tel" get mode 1, and BeforeProc then does not forward mouse-down to the control's
  // OnMouseDown.
  mode_ = (cls.rfind("trz", 0) == 0 || cls.rfind("tel", 0) == 0) ? 1 : 0;
  // Tag 5555 or the skin's xoTransparent option makes the button paint over its parent's
  // background. Paint then composes the picture every time instead of keeping it.
  transparent_ = control_->Tag() == 5555 || (SkinData && SkinData->Options.Contains(xoTransparent));
}

void TSkinButton::InitHwnd(HWND Window, TSkinData* SkinData, TSkinPainterList* Form, int FormValue) {
  TSkinControl::InitHwnd(Window, SkinData, Form, FormValue);
  // A bare window has no control Tag, so only the skin option decides transparency here.
  transparent_ = SkinData && SkinData->Options.Contains(xoTransparent);
}

void TSkinButton::ForwardMouseDown(TMessage& M) {
  if (!control_) return;
  // The coordinates are sign-extended from the 16-bit words. When the control is wider or taller
  // than 32768, those words cannot hold the position, so the cursor is read and converted to
  // client coordinates instead.
  int x = short(LOWORD(M.LParam)), y = short(HIWORD(M.LParam));
  if (control_->Width() > 32768 || control_->Height() > 32768) {
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(window_, &p);
    x = p.x;
    y = p.y;
  }
  if (control_->OnMouseDown) control_->OnMouseDown(control_, mbLeft, MouseShiftState(M.WParam), x, y);
}

bool TSkinButton::BeforeProc(TMessage& M) {
  switch (M.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Focus is taken before painting so that ButtonState sees the focus. The pressed look is
      // painted at once. A double click is forwarded as a left mouse-down too.
      if (GetFocus() != window_) SetFocus(window_);
      mouseState_ |= msPressed;
      PaintControl(nullptr);
      if (mode_ != 1 && control_) ForwardMouseDown(M);
      return false;
    case WM_TIMER:
      // Only timer 1 is killed and kept from further handling; any other timer id passes on.
      if (M.WParam == 1) {
        KillTimer(window_, 1);
        return false;
      }
      return true;
    case WM_PAINT:
      PaintWindowArea(M);
      return false;
    case WM_ERASEBKGND:
      // A result of 1 reports the background as erased. Paint covers the whole button itself.
      M.Result = 1;
      return false;
    default:
      return TSkinControl::BeforeProc(M);
  }
}

// A control is clicked through its own Click. A bare window gets a BN_CLICKED notice posted to its
// parent, with id 0 for windows of class "tbutton" and the dialog control id otherwise.
void TSkinButton::Click() {
  if (control_) {
    TControl* c = control_;
    AsControl([c] { c->Click(); });
    return;
  }
  HWND parent = GetParent(window_);
  WPARAM id = LowerClassName(window_) == "tbutton" ? 0 : WPARAM(GetDlgCtrlID(window_));
  PostMessageA(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(window_));
}

void TSkinButton::AfterProc(TMessage& M) {
  switch (M.Msg) {
    case WM_MOUSEMOVE:
      // The hot look is set once per entry, but leave tracking is requested on every move, so
      // WM_MOUSELEAVE arrives to clear it.
      if (IsWindowEnabled(window_) && !(mouseState_ & msHot)) {
        mouseState_ |= msHot;
        Redraw();
      }
      {
        TRACKMOUSEEVENT t;
        t.dwFlags = TME_LEAVE;
        t.hwndTrack = window_;
        TrackMouseEvent(&t);
      }
      break;
    case WM_MOUSELEAVE:
      // Clearing pressed as well means a press dragged off the button shows normal, and the later
      // WM_LBUTTONUP finds no press and does not click.
      mouseState_ &= uint8_t(~(msHot | msPressed));
      Redraw();
      break;
    case WM_LBUTTONUP:
      if (mouseState_ & msPressed) {
        mouseState_ &= uint8_t(~msPressed);
        Redraw();
        // A release outside the button ends the press without a click.
        POINT p{short(LOWORD(M.LParam)), short(HIWORD(M.LParam))};
        RECT c;
        GetClientRect(window_, &c);
        if (PtInRect(&c, p)) Click();
        return;  // the painter may be gone after the click
      }
      break;
    case WM_KEYDOWN:
      // Space only shows and clears the pressed look here; it issues no click.
      if (M.WParam == VK_SPACE) {
        mouseState_ |= msPressed;
        Redraw();
      }
      break;
    case WM_KEYUP:
      if (M.WParam == VK_SPACE) {
        mouseState_ &= uint8_t(~msPressed);
        Redraw();
      }
      break;
    case CM_DIALOGKEY:
    case CM_FOCUSCHANGED:
      Redraw();
      break;
    case WM_SETTEXT:
      PaintControl(nullptr);
      break;
    default:
      TSkinControl::AfterProc(M);
  }
}

// Precedence, lowest to highest: normal 1, then focused or Default 5, then hot 4 or pressed 2,
// then disabled 3. For example, focused and hot gives 4, and pressed while disabled gives 3.
int TSkinButton::ButtonState() {
  bool focused = GetFocus() == window_;
  bool enabled = !(GetWindowLongPtrW(window_, GWL_STYLE) & WS_DISABLED);
  bool isDefault = IsTrue(GetPropText(control_, "Default"));
  int state = 1;
  if (focused || isDefault) state = 5;
  if (mouseState_ & msPressed) state = 2;
  else if (mouseState_ & msHot) state = 4;
  if (!enabled) state = 3;
  return state;
}

// The owner's Caption property wins even when it is empty, as long as the property exists. Window
// text is read only when there is no such property.
WideString TSkinButton::CaptionText() {
  if (OwnerControl()) {
    WideString w = GetWideStrPropByName(OwnerControl(), "Caption");
    if (!w.empty() || HasProp(OwnerControl(), "Caption")) return w;
  }
  return ReadWindowText(window_);
}

void TSkinButton::FillBackground(HDC DC, const RECT& R) {
  if (transparent_ && OwnerControl()) PaintParentBackground(OwnerControl(), DC);
  else FillFace(DC, R);
}

// The colour starts from the skin's button text colour, then takes the optional normal, hot and
// pressed overrides. Disabled is always clBtnShadow. With NormalOnlyInState1, the normal override
// applies only in state 1, so a menu button's hot, pressed or focused look keeps the base colour
// unless another override applies.
TColor TSkinButton::TextColour(int State, bool NormalOnlyInState1) {
  TDataSkinButton* b = skinData_->Buttons();
  TColor c = TColor(skinData_->Colour(scButtonText));
  if (b->NormalColour2Given && (!NormalOnlyInState1 || State == 1)) c = TColor(b->NormalColour2);
  if (State == 4 && b->MouseOverColour2Given) c = TColor(b->MouseOverColour2);
  if (State == 2 && b->PressedColour2Given) c = TColor(b->PressedColour2);
  if (State == 3) c = clBtnShadow;
  return c;
}

// The text is measured inside a rect inset by 2 pixels and centred vertically, 1 pixel high. For
// example, an inner height of 20 and a text height of 13 give top + (20 - 13) / 2 - 1 = top + 2.
// It is centred horizontally only when DT_CENTER is asked for.
void TSkinButton::DrawButtonCaption(TCanvas* Canvas, RECT Rect, UINT Alignment, const WideString& Text,
                                    bool Focused) {
  WideString text = ReplaceBars(Text);
  InflateRect(&Rect, -2, -2);
  HDC dc = Canvas->Handle();
  SetBkMode(dc, TRANSPARENT);
  RECT box = Rect;
  SkinDrawText(dc, text, box, DT_CALCRECT | DT_NOCLIP | Alignment | DT_WORDBREAK | DT_EXPANDTABS);
  int h = box.bottom - box.top, w = box.right - box.left;
  int top = Rect.top + ((Rect.bottom - Rect.top) - h) / 2 - 1;
  RECT place{Rect.left, top, Rect.right, top + h};
  if (Alignment & DT_CENTER) {
    place.left = Rect.left + ((Rect.right - Rect.left) - w) / 2;
    place.right = place.left + w;
  }
  UINT flags = Alignment | DT_WORDBREAK | DT_EXPANDTABS | DT_NOCLIP;
  if (RightToLeft()) flags |= DT_RTLREADING;
  SkinDrawText(dc, text, place, flags);
  SetBkMode(dc, OPAQUE);
  // The focus rectangle hugs the measured text, 2 pixels out, and is skipped for empty captions.
  if (Focused && !text.empty() && !skinData_->Options.Contains(xoNoFocusRect)) {
    InflateRect(&place, 2, 2);
    DrawFocusRect(dc, &place);
  }
}

void TSkinButton::Paint(HDC DC, RECT Rect) {
  TDataSkinButton* b = skinData_ ? skinData_->Buttons() : nullptr;
  if (!HasImage(b)) return;
  int w = Rect.right - Rect.left, h = Rect.bottom - Rect.top;
  if (w <= 0 || h <= 0) return;
  int state = ButtonState();
  const bool focused = GetFocus() == window_;
  const WideString caption = CaptionText();
  const TColor colour = TextColour(state);
  const HFONT font = ControlFont(control_, window_);
  // Over the face the picture is known whole and kept between paints; over
  // the parent's background it is composed each time.
  TPictureKey key;
  if (!transparent_) {
    // The key covers everything the picture depends on: which skin data and its generation, size,
    // state, focus, caption, colour and font. A change in any of them makes Holds fail, and the
    // picture is composed again.
    key.Add(reinterpret_cast<intptr_t>(skinData_)).Add(skinData_->Generation()).Add(w).Add(h).Add(state);
    key.Add(focused).Add(caption).Add(ColorToRGB(colour));
    key.AddFont(font);
    if (picture_.Holds(key)) {
      BitBlt(DC, Rect.left, Rect.top, w, h, picture_.Bitmap()->Canvas()->Handle(), 0, 0, SRCCOPY);
      return;
    }
  }
  TBitmap* bm = transparent_ ? bitmap_ : picture_.Start(w, h);
  bm->SetSize(w, h);
  TCanvas* cv = bm->Canvas();
  HDC mdc = cv->Handle();
  RECT r{0, 0, w, h};
  FillBackground(mdc, r);
  DrawSkinFrame(mdc, r, FramesOf(b), state, b);
  {
    TSelectedFont withFont(mdc, font);
    SetTextColor(mdc, ColorToRGB(colour));
    DrawButtonCaption(cv, r, DT_CENTER, caption, focused);
  }
  BitBlt(DC, Rect.left, Rect.top, w, h, mdc, 0, 0, SRCCOPY);
  // Keep is called only after a complete composition, so a picture is never marked as made from a
  // key it was not drawn for.
  if (!transparent_) picture_.Keep(key);
}

// ---------------------------------------------------------------- glyph buttons

void TSkinBitButton::Paint(HDC DC, RECT Rect) {
  TDataSkinButton* b = skinData_ ? skinData_->Buttons() : nullptr;
  if (!HasImage(b)) return;
  // A graphic control whose Visible property reads "false" is not painted at all.
  if (graphic_ && rtl::LowerCase(GetPropText(graphic_, "Visible")) == "false") return;
  DrawGlyphButton(DC, Rect, ButtonState(), GlyphProperty.empty(), GetFocus() == window_, true);
}

// Unlike TSkinButton::Paint, this path keeps nothing and composes into bitmap_ on every call.
void TSkinBitButton::DrawGlyphButton(HDC DC, RECT Rect, int State, bool UseImages, bool Focused, bool DrawFrame) {
  TDataSkinButton* b = skinData_->Buttons();
  int w = Rect.right - Rect.left, h = Rect.bottom - Rect.top;
  if (w <= 0 || h <= 0) return;
  TControl* c = OwnerControl();
  bitmap_->SetSize(w, h);
  TCanvas* cv = bitmap_->Canvas();
  HDC mdc = cv->Handle();
  RECT r{0, 0, w, h};
  FillBackground(mdc, r);
  if (DrawFrame) DrawSkinFrame(mdc, r, FramesOf(b), State, b);

  // The glyph: a bitmap strip, another graphic property, or an image list.
  TBitmap* glyph = nullptr;
  int numGlyphs = 1;
  TCustomImageList* images = nullptr;
  int imageIndex = -1;
  if (!GlyphProperty.empty()) {
    glyph = dynamic_cast<TBitmap*>(GetObjectPropByName(c, GlyphProperty.c_str()));
  } else {
    glyph = dynamic_cast<TBitmap*>(GetObjectPropByName(c, "Glyph"));
  }
  // An empty glyph counts as none, so the image list may be used instead.
  if (glyph && glyph->Empty()) glyph = nullptr;
  if (glyph) {
    numGlyphs = int(GetOrdPropByName(c, "NumGlyphs"));
    // NumGlyphs below 1 is treated as 1, which also keeps the cell-width division below from
    // dividing by zero.
    if (numGlyphs < 1) numGlyphs = 1;
  } else if (UseImages) {
    images = dynamic_cast<TCustomImageList*>(GetObjectPropByName(c, "Images"));
    imageIndex = int(GetOrdPropByName(c, "ImageIndex"));
    if (State == 3 && GetOrdPropByName(c, "DisabledIndex") >= 0) imageIndex = int(GetOrdPropByName(c, "DisabledIndex"));
    // An image list without a valid index is dropped, and no glyph is drawn.
    if (!images || imageIndex < 0 || imageIndex >= images->Count()) images = nullptr;
  }
  // Pressed takes image 3, disabled image 2, anything else image 1, and Down takes image 4. A
  // strip of 2 images asked for image 3 shows image 1.
  int glyphIndex = State == 2 ? 3 : (State == 3 ? 2 : 1);
  if (c && HasProp(c, "Down") && IsTrue(GetPropText(c, "Down"))) glyphIndex = 4;
  if (glyphIndex > numGlyphs) glyphIndex = 1;  // a strip without that image shows its first
  SIZE gs{0, 0};
  // Each cell is the strip width divided by the image count; a 64-pixel strip of 4 gives 16-pixel
  // cells.
  if (glyph) gs = SIZE{glyph->Width() / numGlyphs, glyph->Height()};
  else if (images) gs = SIZE{images->Width(), images->Height()};

  // Font and caption size.
  if (c) cv->SetFont(c->Font());
  mdc = cv->Handle();
  WideString caption = ReplaceBars(CaptionText());
  RECT area = r;
  InflateRect(&area, -2, -2);
  RECT tr{0, 0, area.right - area.left, 0};
  SIZE ts{0, 0};
  if (!caption.empty()) {
    // The caption is measured word-wrapped to the inner width, so ts is the wrapped block's size.
    SkinDrawText(mdc, caption, tr, DT_CALCRECT | DT_WORDBREAK);
    ts = SIZE{tr.right - tr.left, tr.bottom - tr.top};
  }
  AnsiString layout = GetPropText(c, "Layout");
  int margin = HasProp(c, "Margin") ? int(GetOrdPropByName(c, "Margin")) : -1;
  int spacing = HasProp(c, "Spacing") ? int(GetOrdPropByName(c, "Spacing")) : 4;
  bool vertical = layout == "blGlyphTop" || layout == "blGlyphBottom";
  bool glyphAfter = layout == "blGlyphRight" || layout == "blGlyphBottom";
  int avail = vertical ? area.bottom - area.top : area.right - area.left;
  int gLen = vertical ? gs.cy : gs.cx, tLen = vertical ? ts.cy : ts.cx;
  // With no glyph or no text there is nothing to separate, so the gap is 0.
  if (gLen == 0 || tLen == 0) spacing = 0;
  // Margin -1 (no Margin property) centres the group, and spacing -1 spreads the room. For
  // example, with avail 100, glyph 16 and text 40: both -1 gives (100 - 56) / 3 = 14 for each;
  // margin -1 with spacing 4 gives (100 - 60 + 1) / 2 = 20.
  if (margin == -1 && spacing == -1) {
    int total = gLen + tLen;
    int space = (avail - total) / 3;
    margin = spacing = std::max(0, space);
  } else if (margin == -1) {
    margin = std::max(0, (avail - (gLen + spacing + tLen) + 1) / 2);
  } else if (spacing == -1) {
    spacing = std::max(0, (avail - margin - gLen - tLen) / 2);
  }
  // Positions along the layout axis, from the start or (glyph after) the end.
  int gStart, tStart;
  if (!glyphAfter) {
    gStart = margin;
    tStart = margin + gLen + spacing;
  } else {
    // With the glyph after the text, positions count back from the far end, and the text sits
    // spacing before the glyph.
    gStart = avail - margin - gLen;
    tStart = gStart - spacing - tLen;
  }
  int crossAvail = vertical ? area.right - area.left : area.bottom - area.top;
  // Across the axis, both items are centred, with odd leftovers rounded up: a 16-pixel glyph in 20
  // pixels starts at (4 + 1) / 2 = 2.
  int gCross = ((crossAvail - (vertical ? gs.cx : gs.cy)) + 1) / 2;
  int tCross = ((crossAvail - (vertical ? ts.cx : ts.cy)) + 1) / 2;
  POINT gp = vertical ? POINT{area.left + gCross, area.top + gStart} : POINT{area.left + gStart, area.top + gCross};
  RECT textRect = vertical ? RECT{area.left + tCross, area.top + tStart, area.left + tCross + ts.cx,
                                  area.top + tStart + ts.cy}
                           : RECT{area.left + tStart, area.top + tCross, area.left + tStart + ts.cx,
                                  area.top + tCross + ts.cy};
  if (glyph) {
    TBitmap cell;
    cell.SetPixelFormat(pf24bit);
    cell.SetSize(gs.cx, gs.cy);
    RECT src{(glyphIndex - 1) * gs.cx, 0, glyphIndex * gs.cx, gs.cy};
    cell.Canvas()->CopyRect(RECT{0, 0, gs.cx, gs.cy}, glyph->Canvas(), src);
    // Only a single-image strip is embossed when disabled; a strip with a disabled image already
    // selected image 2.
    if (State == 3 && numGlyphs == 1) {
      // The embossed look of a disabled glyph: its dark shape in highlight
      // one pixel down and right, then in shadow.
      TColor key = glyph->TransparentColor();
      auto emboss = [&](int dx, int dy, TColor colour) {
        for (int y = 0; y < gs.cy; ++y)
          for (int x = 0; x < gs.cx; ++x) {
            TColor p = cell.Canvas()->Pixel(x, y);
            if (ColorToRGB(p) == ColorToRGB(key)) continue;
            COLORREF rgb = ColorToRGB(p);
            // Pixels of the strip's transparent colour, and light pixels (channel sum above 3 *
            // 192), are skipped. The shadow pass then lands over the highlight, one pixel up and
            // left.
            if (GetRValue(rgb) + GetGValue(rgb) + GetBValue(rgb) > 3 * 192) continue;
            cv->SetPixel(gp.x + x + dx, gp.y + y + dy, colour);
          }
      };
      emboss(1, 1, clBtnHighlight);
      emboss(0, 0, clBtnShadow);
    } else {
      cell.SetTransparentColor(glyph->TransparentColor());
      cell.SetTransparent(true);
      cv->Draw(gp.x, gp.y, &cell);
    }
  } else if (images) {
    // The last argument draws the list image in its disabled form when the state is 3.
    images->Draw(cv, gp.x, gp.y, imageIndex, State != 3);
  }
  mdc = cv->Handle();
  // Menu buttons restrict the normal text override to state 1.
  TColor colour = TextColour(State, Is<TSkinMenuButton>());
  SetTextColor(mdc, ColorToRGB(colour));
  SetBkMode(mdc, TRANSPARENT);
  if (!caption.empty()) {
    UINT flags = DT_CENTER | DT_WORDBREAK | DT_NOCLIP;
    if (RightToLeft()) flags |= DT_RTLREADING;
    SkinDrawText(mdc, caption, textRect, flags);
    if (Focused && !skinData_->Options.Contains(xoNoFocusRect)) {
      RECT f = textRect;
      InflateRect(&f, 2, 2);
      DrawFocusRect(mdc, &f);
    }
  }
  SetBkMode(mdc, OPAQUE);
  BitBlt(DC, Rect.left, Rect.top, w, h, mdc, 0, 0, SRCCOPY);
}

// Unlike ButtonState, focus gives the hot image 4, and there is no Default look. The glyph comes
// only from the Glyph property, never an image list.
void TSkinMenuButton::Paint(HDC DC, RECT Rect) {
  TDataSkinButton* b = skinData_ ? skinData_->Buttons() : nullptr;
  if (!HasImage(b)) return;
  bool focused = GetFocus() == window_;
  bool enabled = !(GetWindowLongPtrW(window_, GWL_STYLE) & WS_DISABLED);
  int state = focused ? 4 : 1;
  if (mouseState_ & msPressed) state = 2;
  else if (mouseState_ & msHot) state = 4;
  if (!enabled) state = 3;
  DrawGlyphButton(DC, Rect, state, false, focused, true);
}

// ---------------------------------------------------------------- speed buttons

void TSkinSpeedButton::InitGraphicControl(TSkinPainterList* Form, TSkinData* SkinData, int FormValue) {
  // A graphic control has no window of its own, so window_ is its parent's handle. The hook and
  // the painter list are set up before the first invalidate repaints it skinned.
  if (attached_) return;
  graphic_ = dynamic_cast<TControl*>(Owner());
  if (!graphic_) return;
  skinData_ = SkinData;
  form_ = Form;
  formValue_ = FormValue;
  if (graphic_->Parent()) window_ = graphic_->Parent()->Handle();
  HookWindowProc(graphic_);
  if (form_) form_->Add(this);
  transparent_ = graphic_->Tag() == 5555 || (SkinData && SkinData->Options.Contains(xoTransparent));
  attached_ = true;
  state_ = stAttached;
  graphic_->Invalidate();
}

bool TSkinSpeedButton::BeforeProc(TMessage& M) {
  switch (M.Msg) {
    case WM_PAINT: {
      // WParam carries the paint DC; without one nothing is drawn, but the message still counts as
      // done.
      HDC dc = reinterpret_cast<HDC>(M.WParam);
      if (dc) DrawSpeedButton(dc);
      M.Result = 1;
      return false;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The default handling runs first, then the pressed look is shown. Everything but the cases
      // here passes on unchanged.
      CallDefault(M);
      mouseState_ |= msPressed;
      PaintControl(nullptr);
      return false;
    case WM_LBUTTONUP:
      return true;
    case WM_NCDESTROY:
    case SM_ISSKINNED:
      return TSkinControl::BeforeProc(M);
    default:
      return true;
  }
}

void TSkinSpeedButton::AfterProc(TMessage& M) {
  switch (M.Msg) {
    case CM_MOUSEENTER:
      mouseState_ |= msHot;
      PaintControl(nullptr);
      break;
    case CM_MOUSELEAVE:
      mouseState_ &= uint8_t(~(msHot | msPressed));
      // A hidden button is not repainted on leave.
      if (graphic_->Visible()) PaintControl(nullptr);
      break;
    case WM_LBUTTONUP:
      mouseState_ &= uint8_t(~msPressed);
      PaintControl(nullptr);
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (M.WParam == VK_SPACE) {
        if (M.Msg == WM_KEYDOWN) mouseState_ |= msPressed;
        else mouseState_ &= uint8_t(~msPressed);
        PaintControl(nullptr);
      }
      break;
    default:
      break;
  }
}

void TSkinSpeedButton::PaintControl(HDC) {
  // Drawn through the parent's next paint, so that what lies under the
  // button is painted first.
  if (graphic_) {
    graphic_->Invalidate();
    // UpdateWindow makes the parent paint now, so the state change shows without waiting.
    if (graphic_->Parent() && graphic_->Parent()->HandleAllocated()) UpdateWindow(graphic_->Parent()->Handle());
  }
}

void TSkinSpeedButton::DrawSpeedButton(HDC DC) {
  TDataSkinButton* b = skinData_ ? skinData_->Buttons() : nullptr;
  // painting_ turns away nested calls while a draw is under way. The ScopeExit clears it on every
  // way out of the method.
  if (painting_ || !HasImage(b) || !graphic_) return;
  painting_ = true;
  int state = 1;
  if (mouseState_ & msPressed) state = 2;
  else if (mouseState_ & msHot) state = 4;
  if (!IsTrue(GetPropText(graphic_, "Enabled"))) state = 3;
  // Down is tested after Enabled, so a down button reads as pressed even when disabled.
  if (IsTrue(GetPropText(graphic_, "Down"))) state = 2;
  bool flat = IsTrue(GetPropText(graphic_, "Flat"));
  RECT r{0, 0, graphic_->Width(), graphic_->Height()};
  rtl::ScopeExit done([&] { painting_ = false; });
  // A flat speed button shows its frame only when pressed or hot, and never draws a focus
  // rectangle.
  DrawGlyphButton(DC, r, state, false, false, !flat || state == 2 || state == 4);
}
