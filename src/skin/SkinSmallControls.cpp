// Painters of the small standard controls: check boxes, radio buttons,
// track bars, up-downs, progress bars, edits and combo boxes.
#include <algorithm>

#include "classlib/StdCtrls.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/rtl/sysutils.h"
#include "platform/win/kernel.h"
#include "skin/ImgUtil.h"
#include "skin/VeneerForm.h"
#include "skin/VeneerSubClass.h"

namespace {

DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrW(h, GWL_STYLE)); }

// Draws frame Frame of an image strip (frames side by side) stretched to R, keyed.
void DrawStripFrame(HDC dc, const RECT& r, TBitmap* strip, int frames, int frame) {
  if (!strip || strip->Empty()) return;
  DrawSkinFrameStretched(dc, r, strip, true, std::max(1, frames), std::clamp(frame, 1, std::max(1, frames)));
}

}  // namespace

// ---------------------------------------------------------------- check boxes and radio buttons

void TSkinCheckBox::InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) {
  // After the base init, the method stops if nothing was attached. Tag 5555 or the xoTransparent
  // option makes the box transparent. A non-empty strip sets mode 1, in which this painter draws
  // the box and caption itself; mode 0 leaves painting to the control.
  if (attached_) return;
  TSkinControl::InitControl(Form, SkinData, SetColour, FormValue);
  if (!attached_) return;
  transparent_ = control_->Tag() == 5555 || SkinData->Options.Contains(xoTransparent);
  mode_ = Strip() && !Strip()->Empty() ? 1 : 0;
  Redraw();
}

// Bare-window variant: with no control object, only the xoTransparent option sets transparency,
// and no initial Redraw is issued.
void TSkinCheckBox::InitHwnd(HWND Window, TSkinData* SkinData, TSkinPainterList* Form, int FormValue) {
  if (attached_) return;
  TSkinControl::InitHwnd(Window, SkinData, Form, FormValue);
  transparent_ = SkinData->Options.Contains(xoTransparent);
  mode_ = Strip() && !Strip()->Empty() ? 1 : 0;
}

TBitmap* TSkinCheckBox::Strip() const { return skinData_ ? skinData_->Buttons()->CheckMap : nullptr; }
// The frame count comes from the skin's Buttons data and is at least 1; radio buttons use RadioMap
// and RadioFrame instead.
int TSkinCheckBox::StripFrames() const { return std::max(1, int(skinData_->Buttons()->CheckFrame)); }
TBitmap* TSkinRadioButton::Strip() const { return skinData_ ? skinData_->Buttons()->RadioMap : nullptr; }
int TSkinRadioButton::StripFrames() const { return std::max(1, int(skinData_->Buttons()->RadioFrame)); }

bool TSkinCheckBox::BeforeProc(TMessage& M) {
  if (!TSkinControl::BeforeProc(M)) return false;
  switch (M.Msg) {
    case WM_ERASEBKGND:
      if (transparent_) {
        HDC dc = reinterpret_cast<HDC>(M.WParam);
        RECT r;
        GetClientRect(window_, &r);
        if (control_) PaintParentBackground(control_, dc);
        else FillParentColour(dc, r);
        M.Result = 1;
        return false;
      }
      if (mode_ == 1) {
        M.Result = 1;
        return false;
      }
      return true;
    case WM_PAINT:
    case WM_PRINT:
    case WM_PRINTCLIENT:
      if (mode_ != 1) return true;
      PaintClientArea(M);
      return false;
    default:
      return true;
  }
}

void TSkinCheckBox::AfterProc(TMessage& M) {
  switch (M.Msg) {
    case BM_SETCHECK:
      // Records the check state as WParam + 1: unchecked becomes 1, checked 2, indeterminate 3.
      // GlyphFrame reads this for data-bound controls.
      checkState_ = int(M.WParam) + 1;
      Redraw();
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case CM_EXIT:
    // Clicks, CM_EXIT and message 0xB0D0 all trigger a redraw.
    case 0xB0D0:
      Redraw();
      break;
    default:
      TSkinControl::AfterProc(M);
  }
}

// State codes are 1 unchecked, 2 checked, 3 disabled unchecked and 4 disabled checked or
// grayed/indeterminate. A State property is tested for "uncheck" before "check", because
// "cbUnchecked" also contains "check". Data-bound controls use checkState_ instead, mapping 3 to 4
// and 0 to 1.
int TSkinCheckBox::GlyphFrame() {
  LRESULT bs = SendMessageW(window_, BM_GETSTATE, 0, 0);
  int state = (bs & BST_CHECKED) ? 2 : 1;
  if (control_) {
    if (HasProp(control_, "State")) {
      AnsiString s = rtl::LowerCase(GetPropText(control_, "State"));
      if (s.find("uncheck") != AnsiString::npos) state = 1;
      else if (s.find("check") != AnsiString::npos) state = 2;
      else if (s.find("gray") != AnsiString::npos) state = 4;
    } else if (HasProp(control_, "Checked")) {
      state = rtl::LowerCase(GetPropText(control_, "Checked")) == "true" ? 2 : 1;
    }
    if (HasProp(control_, "DataField")) state = checkState_ == 3 ? 4 : std::max(1, checkState_);
    if (HasProp(control_, "DataBinding")) state = 1;
  }
  bool disabled = StyleOf(window_) & WS_DISABLED;
  bool indeterminate = bs & BST_INDETERMINATE;
  // Disabled adds 2, so 1 becomes 3 and 2 becomes 4. Indeterminate always forces 4.
  if (disabled && state < 3) state += 2;
  if (indeterminate) state = 4;
  int frames = StripFrames();
  // Strips of 12 or more frames put indeterminate at 9, or 12 when disabled. From 8 frames up,
  // checked maps to 5, disabled unchecked to 4 and disabled checked to 8. Smaller strips use the
  // state itself, clamped: a 4-frame strip shows disabled checked as frame 4.
  if (frames >= 12) {
    if (indeterminate) return disabled ? 12 : 9;
    if (state == 2) return 5;
    if (state == 3) return 4;
    if (state == 4) return 8;
  } else if (frames >= 8) {
    // Unchecked normal, hot, pressed, disabled, then the checked four: the
    // radio buttons' layout.
    if (state == 2) return 5;
    if (state == 3) return 4;
    if (state == 4) return 8;
  }
  return std::clamp(state, 1, frames);
}

// Same mapping without the State and data-bound cases. An 8-frame strip shows checked as frame 5;
// a 4-frame strip shows disabled unchecked as frame 3.
int TSkinRadioButton::GlyphFrame() {
  LRESULT bs = SendMessageW(window_, BM_GETSTATE, 0, 0);
  int state = (bs & BST_CHECKED) ? 2 : 1;
  if (control_ && HasProp(control_, "Checked"))
    state = rtl::LowerCase(GetPropText(control_, "Checked")) == "true" ? 2 : 1;
  bool disabled = StyleOf(window_) & WS_DISABLED;
  if (disabled) state += 2;
  int frames = StripFrames();
  if (frames >= 8) {
    if (state == 2) return 5;
    if (state == 3) return 4;
    if (state == 4) return 8;
  }
  return std::clamp(state, 1, frames);
}

void TSkinCheckBox::Paint(HDC DC, RECT Rect) {
  TBitmap* strip = Strip();
  if (!strip || strip->Empty()) return;
  int frames = StripFrames();
  // Each frame is the strip width divided by the frame count. The box is centred vertically, so a
  // 17-pixel client with a 13-pixel frame gives top 2. With BS_RIGHTBUTTON the box sits at the
  // right and the text area ends 2 pixels before it.
  int fw = strip->Width() / frames, fh = strip->Height();
  RECT client;
  GetClientRect(window_, &client);
  int w = client.right, h = client.bottom;
  if (w <= 0 || h <= 0) return;
  DWORD style = StyleOf(window_);
  bool rightButton = style & BS_RIGHTBUTTON;
  bool rtl = RightToLeft();
  int top = (h - fh) / 2;
  RECT box = rightButton ? RECT{w - fw, top, w, top + fh} : RECT{0, top, fw, top + fh};
  RECT textArea = rightButton ? RECT{0, 0, w - fw - 2, h} : RECT{fw + 2, 0, w, h};
  // Everything is composed in a 24-bit bitmap the size of the client area, then copied to DC in
  // one BitBlt at the end.
  TBitmap bm;
  bm.SetPixelFormat(pf24bit);
  bm.SetSize(w, h);
  TCanvas* cv = bm.Canvas();
  HDC mdc = cv->Handle();
  // Mode 1 without transparency fills the face colour. Otherwise the parent's background is
  // painted in, or the parent colour when there is no control object.
  if (mode_ == 1 && !transparent_) FillFace(mdc, client);
  else if (control_) PaintParentBackground(control_, mdc);
  else FillParentColour(mdc, client);
  DrawStripFrame(mdc, box, strip, frames, GlyphFrame());
  if (mode_ == 1) {
    // The caption comes from the window text, or from the Caption property when that is empty. The
    // font is the window's WM_GETFONT font, else the control's font and its colour. Disabled
    // windows draw the text in clBtnShadow.
    WideString caption = ReadWindowText(window_);
    if (caption.empty() && control_) caption = GetWideStrPropByName(control_, "Caption");
    HFONT f = reinterpret_cast<HFONT>(SendMessageW(window_, WM_GETFONT, 0, 0));
    TColor colour = clBtnText;
    if (f) {
      SelectObject(mdc, f);
    } else if (control_) {
      cv->SetFont(control_->Font());
      mdc = cv->Handle();
      colour = control_->Font()->Color();
    }
    if (control_ && (StyleOf(window_) & WS_DISABLED)) colour = clBtnShadow;
    else if (StyleOf(window_) & WS_DISABLED) colour = clBtnShadow;
    SetTextColor(mdc, ColorToRGB(colour));
    SetBkColor(mdc, ColorToRGB(Face()));
    SetBkMode(mdc, TRANSPARENT);
    UINT flags = DT_WORDBREAK | DT_EXPANDTABS;
    if (rightButton && rtl) flags |= DT_RIGHT;
    if (rtl) flags |= DT_RTLREADING;
    RECT measure = textArea;
    // Measures the caption with DT_CALCRECT, then centres it vertically: a 20-pixel client with
    // 13-pixel text puts the top at 3.
    SkinDrawText(mdc, caption, measure, flags | DT_CALCRECT);
    int th = measure.bottom - measure.top;
    RECT place = textArea;
    place.top = (h - th) / 2;
    place.bottom = place.top + th;
    SkinDrawText(mdc, caption, place, flags);
    text_ = caption;
    // A focus mark is drawn only when this window has focus, the caption is not empty and the low
    // byte of GetVersion is not 6.
    if (GetFocus() == window_ && !caption.empty() && (GetVersion() & 0xFF) != 6)
      DrawFocusAround(mdc, flags, place);
  }
  BitBlt(DC, 0, 0, w, h, mdc, 0, 0, SRCCOPY);
}

// ---------------------------------------------------------------- track bars

bool TSkinTrackBar::BeforeProc(TMessage& M) {
  // CN_NOTIFY shares its number with the engine's skinned-window notice,
  // which carries the marker instead of a notification.
  if ((M.Msg == WM_NOTIFY || M.Msg == CN_NOTIFY) && M.LParam && M.LParam != SkinMarker) {
    // Only NM_CUSTOMDRAW notices sent from this track bar's own window are answered here.
    auto* hdr = reinterpret_cast<NMHDR*>(M.LParam);
    if (hdr->code == UINT(NM_CUSTOMDRAW) && hdr->hwndFrom == window_) {
      M.Result = CustomDraw(reinterpret_cast<NMCUSTOMDRAW*>(M.LParam));
      return false;
    }
  }
  return TSkinControl::BeforeProc(M);
}

// The prepaint stage asks for per-item notices. Tics are left to the control. The thumb draws
// frame 2 of 5, from the vertical image falling back to the horizontal one, or else a rectangle in
// the shadow colour. The channel uses a three-slice image.
LRESULT TSkinTrackBar::CustomDraw(NMCUSTOMDRAW* d) {
  if (d->dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (d->dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  bool vertical = StyleOf(window_) & TBS_VERT;
  HDC dc = d->hdc;
  switch (d->dwItemSpec) {
    case TBCD_TICS:
      return CDRF_DODEFAULT;
    case TBCD_THUMB: {
      RECT r;
      SendMessageW(window_, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&r));
      TDataSkinObject* img = skinData_->Object(vertical ? "Trackbar.ThumbVert" : "Trackbar.ThumbHorz");
      if (!HasImage(img)) img = skinData_->Object("Trackbar.ThumbHorz");
      if (HasImage(img)) {
        DrawSkinFrameStretched(dc, r, img->Map, true, 5, 2);
      } else {
        HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(TColor(skinData_->Colour(scButtonShadow))));
        HGDIOBJ old = SelectObject(dc, pen);
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        SelectObject(dc, old);
        DeleteObject(pen);
      }
      return CDRF_SKIPDEFAULT;
    }
    case TBCD_CHANNEL: {
      RECT ch;
      SendMessageW(window_, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&ch));
      TDataSkinObject* img = skinData_->Object(vertical ? "TRACKVERT" : "Track");
      if (!HasImage(img)) return CDRF_DODEFAULT;
      TBitmap* m = img->Map;
      // Three pieces along the channel, the skin's key colour left out
      // when the image is transparent.
      bool keyed = img->Trans == 1;
      if (vertical) {
        RECT t{ch.top, ch.left, ch.bottom, ch.right};  // reported transposed
        int cw = t.right - t.left;
        // An image narrower than the channel is centred: a 10-pixel channel with a 4-pixel image
        // starts 3 pixels in.
        int x = m->Width() < cw ? t.left + (cw - m->Width()) / 2 : t.left;
        int iw = std::min(m->Width(), cw);
        DrawSkinImage(dc, RECT{x, t.top, x + iw, t.bottom}, m, false, false, keyed, 1, 1,
                      RECT{0, img->TopHeight, 0, img->BottomHeight});
      } else {
        int chh = ch.bottom - ch.top;
        int y = m->Height() < chh ? ch.top + chh / 2 : ch.top;
        int ih = std::min(m->Height(), chh > 0 ? std::max(chh, m->Height()) : m->Height());
        DrawSkinImage(dc, RECT{ch.left, y, ch.right, y + ih}, m, false, false, keyed, 1, 1,
                      RECT{img->LeftWidth, 0, img->RightWidth, 0});
      }
      return CDRF_SKIPDEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

// Moves focus to the track bar and back to whatever held it. When nothing held focus, focus stays
// on the track bar.
void TSkinTrackBar::Refresh() {
  HWND had = GetFocus();
  SetFocus(window_);
  if (had) SetFocus(had);
}

// ---------------------------------------------------------------- up-downs

bool TSkinUpDown::BeforeProc(TMessage& M) {
  switch (M.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The pressed state is painted before the default handler runs and again after it.
      mouseState_ |= msPressed;
      PaintControl(nullptr);
      CallDefault(M);
      // The control's own tracking may have run to the release already.
      if (!(GetKeyState(VK_LBUTTON) & 0x8000)) mouseState_ &= uint8_t(~msPressed);
      PaintControl(nullptr);
      return false;
    case WM_LBUTTONUP:
      mouseState_ &= uint8_t(~msPressed);
      CallDefault(M);
      PaintControl(nullptr);
      return false;
    case WM_MOUSEMOVE: {
      CallDefault(M);
      // The first move marks the control hot and asks for WM_MOUSELEAVE, which later clears both
      // hot and pressed.
      if (!(mouseState_ & msHot)) {
        mouseState_ |= msHot;
        TRACKMOUSEEVENT t;
        t.dwFlags = TME_LEAVE;
        t.hwndTrack = window_;
        TrackMouseEvent(&t);
      }
      PaintControl(nullptr);
      return false;
    }
    case WM_MOUSELEAVE:
      mouseState_ &= uint8_t(~(msHot | msPressed));
      CallDefault(M);
      PaintControl(nullptr);
      return false;
    case WM_PAINT:
      PaintClientArea(M);
      return false;
    case WM_ERASEBKGND:
      M.Result = 1;
      return false;
    default:
      return TSkinControl::BeforeProc(M);
  }
}

// Returns 3 when disabled, 1 when the cursor is outside this half, otherwise 2 when pressed, 4
// when hot and 1 when neither. Half 0 is the top or left half: a 20-pixel-high client gives half 0
// rows 0 to 10.
int TSkinUpDown::HalfState(int Half) {
  if (StyleOf(window_) & WS_DISABLED) return 3;
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(window_, &p);
  RECT c;
  GetClientRect(window_, &c);
  bool horz = StyleOf(window_) & UDS_HORZ;
  RECT half = c;
  if (horz) (Half == 0 ? half.right : half.left) = c.right / 2;
  else (Half == 0 ? half.bottom : half.top) = c.bottom / 2;
  if (!PtInRect(&half, p)) return 1;
  if (mouseState_ & msPressed) return 2;
  if (mouseState_ & msHot) return 4;
  return 1;
}

void TSkinUpDown::Paint(HDC DC, RECT Rect) {
  RECT c;
  GetClientRect(window_, &c);
  int w = c.right, h = c.bottom;
  if (w <= 0 || h <= 0) return;
  RECT draw = c;
  // Inside an edit the background is white, and the drawing rectangle is pulled in so it keeps 3
  // pixels from the parent's window edges. An up-down starting 1 pixel below the parent's top gets
  // draw.top raised by 2.
  if (InEdit) {
    FillColour(DC, c, TColor(0xFFFFFF));
    HWND parent = GetParent(window_);
    RECT pr, ur;
    GetWindowRect(parent, &pr);
    GetWindowRect(window_, &ur);
    if (ur.top - pr.top < 3) draw.top += 3 - (ur.top - pr.top);
    if (pr.bottom - ur.bottom < 3) draw.bottom -= 3 - (pr.bottom - ur.bottom);
    if (pr.right - ur.right < 3) draw.right -= 3 - (pr.right - ur.right);
  }
  TBitmap bm;
  bm.SetPixelFormat(pf24bit);
  bm.SetSize(w, h);
  TCanvas* cv = bm.Canvas();
  HDC mdc = cv->Handle();
  FillFace(mdc, c);
  if (InEdit) FillColour(mdc, c, TColor(0xFFFFFF));
  bool horz = StyleOf(window_) & UDS_HORZ;
  TDataSkinObject* img = skinData_->Object(horz ? "UpDown.Horz" : "UpDown.Vert");
  for (int half = 0; half < 2; ++half) {
    RECT r = draw;
    if (horz) (half == 0 ? r.right : r.left) = draw.left + (draw.right - draw.left) / 2;
    else (half == 0 ? r.bottom : r.top) = draw.top + (draw.bottom - draw.top) / 2;
    // dir is 0 and 1 for the top and bottom halves, or 2 and 3 for the left and right halves.
    // frame = (dir % 2) × 4 + state, so a pressed bottom half draws frame 6 and a hot right half
    // draws frame 8 of the 8-frame image.
    int dir = horz ? (half == 0 ? 2 : 3) : half;
    int state = HalfState(half);
    int frame = (dir % 2) * 4 + state;
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    if (HasImage(img)) {
      DrawSkinFrame(mdc, r, 8, frame, img);
      auto* b = dynamic_cast<TDataSkinBorder*>(img);
      if (b && !b->Map2->Empty()) {
        DrawSkinFrameCentred(mdc, r, b->Map2, true, 8, frame);
      } else {
        // A button image without its glyph image still shows the arrow.
        mdc = cv->Handle();
        cv->Pen()->SetColor(clBtnText);
        DrawArrowGlyph(cv, cx, dir < 2 ? cy - 2 + 2 : cy, dir);
      }
    } else {
      // Without an image, the half is filled with the shadow colour when pressed or hot, otherwise
      // with the face colour. It is outlined in dark shadow and gets an arrow.
      TColor fill = (state == 2 || state == 4) ? TColor(skinData_->Colour(scButtonShadow)) : Face();
      cv->Brush()->SetColor(fill);
      cv->Pen()->SetColor(TColor(skinData_->Colour(scButtonDkShadow)));
      cv->Rectangle(r);
      cv->Pen()->SetColor(clBtnText);
      DrawArrowGlyph(cv, cx, dir < 2 ? cy - 2 + 2 : cy, dir);
    }
    mdc = cv->Handle();
  }
  BitBlt(DC, 0, 0, w, h, cv->Handle(), 0, 0, SRCCOPY);
}

// ---------------------------------------------------------------- progress bars

bool TSkinProgress::BeforeProc(TMessage& M) {
  // WM_PAINT is taken over only when the skin has a Progress image; erasing is always suppressed.
  TDataSkinObject* p = skinData_ ? skinData_->Object("Progress") : nullptr;
  if (M.Msg == WM_PAINT && HasImage(p)) {
    PaintClientArea(M);
    return false;
  }
  if (M.Msg == WM_ERASEBKGND) {
    M.Result = 1;
    return false;
  }
  return TSkinControl::BeforeProc(M);
}

void TSkinProgress::Paint(HDC DC, RECT Rect) {
  TDataSkinObject* p = skinData_->Object("Progress");
  if (!HasImage(p)) return;
  RECT c;
  GetClientRect(window_, &c);
  bool vertical = StyleOf(window_) & PBS_VERTICAL;
  // A vertical bar is composed lying on its side (width and height swapped) and turned with
  // RotateLeft before the copy.
  int w = vertical ? c.bottom : c.right, h = vertical ? c.right : c.bottom;
  if (w <= 0 || h <= 0) return;
  int pos = int(SendMessageW(window_, PBM_GETPOS, 0, 0));
  int high = int(SendMessageW(window_, PBM_GETRANGE, 0, 0));
  int low = int(SendMessageW(window_, PBM_GETRANGE, 1, 0));
  TBitmap bm;
  bm.SetPixelFormat(pf24bit);
  bm.SetSize(w, h);
  HDC mdc = bm.Canvas()->Handle();
  RECT all{0, 0, w, h};
  // Frame 1 of 2 is the empty track. Frame 2 is stretched over the whole bar in a second bitmap,
  // and its left part is copied in. With a width of 200, range 0 to 100 and position 25, the fill
  // is 50 pixels. When high is not above low, nothing is filled.
  if (p->Style != 1) {
    DrawSkinFrame(mdc, all, 2, 1, p);
    if (high > low) {
      int filled = std::clamp(MulDiv(w, pos - low, high - low), 0, w);
      if (filled > 0) {
        // The full frame sliced to the whole bar, shown over the filled part.
        TBitmap full;
        full.SetPixelFormat(pf24bit);
        full.SetSize(w, h);
        DrawSkinFrame(full.Canvas()->Handle(), all, 2, 2, p);
        BitBlt(mdc, 0, 0, filled, h, full.Canvas()->Handle(), 0, 0, SRCCOPY);
      }
    }
  } else {
    // Style 1 fills in chunks. The fill is w × pos / high, so low is ignored here. Untiled chunks
    // are three-sliced into a 2-pixel inset.
    FillFace(mdc, all);
    DrawSkinFrameKeyed(mdc, all, 1, 1, p);
    TDataSkinObject* chunk = skinData_->Object("Progress.Chunk");
    if (high >= 1 && pos >= 1 && HasImage(chunk)) {
      int filled = std::clamp(MulDiv(w, pos, high), 0, w);
      if (chunk->Tile != 1) {
        RECT r{2, 2, 2 + std::max(0, filled - 4), h - 2};
        RECT margins{chunk->LeftWidth, 0, chunk->RightWidth, 0};
        DrawSkinFrameThreeSlice(mdc, r, chunk->Map, false, FramesOf(chunk), 1, margins);
      } else {
        int cw = chunk->Map->Width() / FramesOf(chunk), ch = chunk->Map->Height();
        int y = (h - ch) / 2;
        // Tiled chunks are whole frames placed only where they fit: with an 8-pixel chunk,
        // LeftWidth 0 and a 30-pixel fill, chunks land at x = 2, 10 and 18.
        for (int x = chunk->LeftWidth + 2; cw > 0 && x + cw <= filled; x += cw)
          DrawSkinFrameStretched(mdc, RECT{x, y, x + cw, y + ch}, chunk->Map, chunk->Trans == 1, FramesOf(chunk), 1);
      }
    }
  }
  if (vertical) RotateLeft(&bm);
  BitBlt(DC, 0, 0, bm.Width(), bm.Height(), bm.Canvas()->Handle(), 0, 0, SRCCOPY);
}

// ---------------------------------------------------------------- edits

bool TSkinEdit::BeforeProc(TMessage& M) {
  // When WParam carries a DC, the control's default WM_PAINT runs into it. The reply is SkinMarker
  // as the result.
  if (M.Msg == SM_PAINTEDIT && M.LParam == SkinMarker) {
    if (M.WParam) {
      TMessage paint{WM_PAINT, M.WParam, 0, 0};
      CallDefault(paint);
    }
    M.Result = SkinMarker;
    return false;
  }
  return TSkinControl::BeforeProc(M);
}

void TSkinEdit::AfterProc(TMessage& M) {
  switch (M.Msg) {
    case WM_PAINT:
      // The border is redrawn after the control's own painting; WParam is passed as the DC, and
      // WM_NCPAINT passes null.
      PaintControl(reinterpret_cast<HDC>(M.WParam));
      break;
    case WM_PRINT:
    case WM_PRINTCLIENT:
      // Into the DC the window is printed into, else on the window.
      PaintControl(reinterpret_cast<HDC>(M.WParam));
      break;
    case WM_NCPAINT:
      PaintControl(nullptr);
      break;
    default:
      TSkinControl::AfterProc(M);
  }
}

void TSkinEdit::Paint(HDC DC, RECT Rect) {
  // On the first paint with the spin gate on, a child whose class is msctls_updown32 or contains
  // "spin" or "updown" gets an embedded up-down painter. upDown_ keeps this from happening twice.
  if (skinData_->SkinControls.Contains(xcSpin) && !upDown_) {
    for (HWND c = GetWindow(window_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      AnsiString cls = LowerClassName(c);
      if (cls == "msctls_updown32" || cls.find("spin") != AnsiString::npos || cls.find("updown") != AnsiString::npos) {
        upDown_ = new TSkinUpDown(this);
        upDown_->InEdit = true;
        upDown_->InitHwnd(c, skinData_, form_, formValue_);
        break;
      }
    }
  }
  RECT wr, cr;
  GetWindowRect(window_, &wr);
  GetClientRect(window_, &cr);
  int ww = wr.right - wr.left, wh = wr.bottom - wr.top;
  // Draws nothing when the client area matches the window in either dimension. Otherwise it draws
  // one shadow line with two white lines inside it; a 100×21 window with a 96×17 client gets the
  // border.
  if (cr.right == ww || cr.bottom == wh) return;  // no border
  // The border lives in the window's frame: DC is a window DC (or one the
  // window is printed into), origin at the window's top-left corner.
  HDC dc = DC;
  RECT r{0, 0, ww, wh};
  HBRUSH shadow = CreateSolidBrush(ColorToRGB(TColor(skinData_->Colour(scButtonShadow))));
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FrameRect(dc, &r, shadow);
  InflateRect(&r, -1, -1);
  FrameRect(dc, &r, white);
  InflateRect(&r, -1, -1);
  FrameRect(dc, &r, white);
  DeleteObject(shadow);
  DeleteObject(white);
}

// ---------------------------------------------------------------- combo boxes

TSkinComBox::~TSkinComBox() { ReleaseEdit(); }

// Both init paths finish in Setup, which runs once (setUp_) and only when a window is present.
void TSkinComBox::InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) {
  if (attached_) return;
  TSkinControl::InitControl(Form, SkinData, SetColour, FormValue);
  Setup();
}

void TSkinComBox::InitHwnd(HWND Window, TSkinData* SkinData, TSkinPainterList* Form, int FormValue) {
  if (attached_) return;
  TSkinControl::InitHwnd(Window, SkinData, Form, FormValue);
  Setup();
}

// A simple combo only gets a scroll-bar painter on its list, when that list is a non-popup child.
// A drop-down list gets the combo list painter. When unicode_ is false, the edit child is
// subclassed through an object instance, and the previous procedure is kept in editOldProc_.
void TSkinComBox::Setup() {
  if (setUp_ || !window_) return;
  setUp_ = true;
  style_ = StyleOf(window_);
  COMBOBOXINFO info;
  bool haveInfo = GetComboBoxInfo(window_, &info);
  if ((style_ & 3) == CBS_SIMPLE) {
    if (haveInfo && info.hwndList && !IsPopupWindow(info.hwndList) && (StyleOf(info.hwndList) & WS_CHILD)) {
      auto* p = new TSkinScrollbarH(this);
      p->InitHwnd(info.hwndList, skinData_, nullptr, formValue_);
      listPainter_ = p;
    }
    return;
  }
  if ((style_ & 3) == CBS_DROPDOWNLIST && haveInfo && info.hwndList) {
    auto* p = new TComboxScrollBar(this);
    p->InitHwnd(info.hwndList, skinData_, nullptr, formValue_);
    listPainter_ = p;
  }
  if (!unicode_) {
    HWND edit = haveInfo ? info.hwndItem : GetTopWindow(window_);
    if (edit && edit != window_ && IsWindow(edit) && LowerClassName(edit) == "edit") {
      edit_ = edit;
      editInstance_ = MakeObjectInstance([this](HWND h, UINT m, WPARAM w, LPARAM l) { return EditProc(h, m, w, l); },
                                         false);
      editOldProc_ = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editInstance_)));
    }
  }
}

// The original procedure always runs first. On WM_NCDESTROY the subclass is removed right after
// it. Painting repaints the combo, and clicks update the pressed flag.
LRESULT TSkinComBox::EditProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  WNDPROC old = editOldProc_;
  if (msg == WM_NCDESTROY) {
    LRESULT r = CallWindowProcA(old, h, msg, w, l);
    ReleaseEdit();
    return r;
  }
  LRESULT r = CallWindowProcA(old, h, msg, w, l);
  switch (msg) {
    case WM_PAINT:
      PaintControl(nullptr);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      mouseState_ |= msPressed;
      Redraw();
      break;
    case WM_LBUTTONUP:
      mouseState_ &= uint8_t(~msPressed);
      Redraw();
      break;
    default:
      break;
  }
  return r;
}

// The old procedure is restored, and the instance freed, only if the instance is still the edit's
// procedure. If another procedure has replaced it, that one is left in place. The fields are
// cleared either way.
void TSkinComBox::ReleaseEdit() {
  if (!editInstance_) return;
  if (IsWindow(edit_) && reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit_, GWLP_WNDPROC)) == editInstance_) {
    SetWindowLongPtrA(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editOldProc_));
    FreeObjectInstance(editInstance_);
  }
  editInstance_ = nullptr;
  edit_ = nullptr;
}

// listPainter_ is cleared before the painter is deleted, so no call sees a freed pointer.
void TSkinComBox::Unskin() {
  ReleaseEdit();
  if (listPainter_) {
    TSkinControl* p = listPainter_;
    listPainter_ = nullptr;
    delete p;
  }
  TSkinControl::Unskin();
}

void TSkinComBox::AfterProc(TMessage& M) {
  switch (M.Msg) {
    case WM_LBUTTONUP:
      mouseState_ &= uint8_t(~msPressed);
      Redraw();
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      mouseState_ |= msPressed;
      Redraw();
      break;
    case CM_MOUSELEAVE:
    case WM_MOUSELEAVE:
      mouseState_ &= uint8_t(~(msHot | msPressed));
      Redraw();
      break;
    case WM_NCPAINT:
      Redraw();
      break;
    // The drop-down notice marks the list as open. The close-up notice clears it together with the
    // pressed flag.
    case CN_COMMAND:
      if (HIWORD(M.WParam) == CBN_DROPDOWN) droppedDown_ = true;
      if (HIWORD(M.WParam) == CBN_CLOSEUP) {
        droppedDown_ = false;
        mouseState_ &= uint8_t(~msPressed);
        Redraw();
      }
      break;
    // The hot flag follows the cursor over the button rectangle of an enabled combo. Leave
    // tracking is requested while the cursor is inside.
    case WM_MOUSEMOVE: {
      COMBOBOXINFO info;
      if (!GetComboBoxInfo(window_, &info)) break;
      POINT p{short(LOWORD(M.LParam)), short(HIWORD(M.LParam))};
      bool in = PtInRect(&info.rcButton, p) && IsWindowEnabled(window_);
      bool hot = mouseState_ & msHot;
      if (in != hot) {
        if (in) mouseState_ |= msHot;
        else mouseState_ &= uint8_t(~msHot);
        Redraw();
      }
      if (in) {
        TRACKMOUSEEVENT t;
        t.dwFlags = TME_LEAVE;
        t.hwndTrack = window_;
        TrackMouseEvent(&t);
      }
      break;
    }
    default:
      TSkinControl::AfterProc(M);
  }
}

// The state is 1 normally, 4 when the combo or a child has focus or the mouse is hot, and 2 when
// pressed or dropped down. Disabled gives 3, which overrides all the others.
int TSkinComBox::ButtonStateNow() {
  int state = 1;
  HWND f = GetFocus();
  if (f == window_ || (f && IsChild(window_, f))) state = 4;
  if (mouseState_ & msPressed || droppedDown_) state = 2;
  else if (mouseState_ & msHot) state = 4;
  if (StyleOf(window_) & WS_DISABLED) state = 3;
  return state;
}

void TSkinComBox::Paint(HDC DC, RECT Rect) {
  TDataSkinObject* button = skinData_->Object("ComboButton");
  if (!HasImage(button)) return;
  COMBOBOXINFO info;
  if (GetComboBoxInfo(window_, &info) && (info.stateButton & STATE_SYSTEM_INVISIBLE)) return;
  int state = ButtonStateNow();
  // b is the system's vertical scroll-bar width. For a 120×21 combo with b = 17, the edit area is
  // clipped out at {2, 2, 99, 19} and the button occupies {99, 2, 118, 19}.
  int b = GetSystemMetrics(SM_CXVSCROLL);
  int w = Rect.right - Rect.left, h = Rect.bottom - Rect.top;
  if (w <= 0 || h <= 0) return;
  bool left = GetWindowLongPtrW(window_, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR;
  // The client area of the combo box sits at the window's origin (no
  // frame); Rect is the window rectangle moved to (0, 0).
  int saved = SaveDC(DC);
  // The edit area is excluded from clipping, so only the edge and the button are painted.
  if (!Extended) {
    RECT editArea = left ? RECT{b + 4, 2, w - 2, h - 2} : RECT{2, 2, w - b - 4, h - 2};
    ExcludeClipRect(DC, editArea.left, editArea.top, editArea.right, editArea.bottom);
    // Edge and button always leave the key colour out, whatever the skin's
    // Trans says: the composed strip (which both take when the skin has
    // both) is laid on magenta, and a picture's own key pixels would show
    // as magenta on screen.
    TDataSkinObject* sunk = skinData_->Object("SunkEdge");
    if (HasImage(sunk)) DrawKeptSkinFrame(DC, Rect, FramesOf(sunk), state, sunk, true, edge_, skinData_);
    RECT br = left ? RECT{2, 2, 2 + b + 2, h - 2} : RECT{w - 2 - (b + 2), 2, w - 2, h - 2};
    if (button->Style == 2) {
      // The composed strip carries edge and button together: its own margins.
      DrawKeptSkinFrame(DC, Rect, FramesOf(button), state, button, true, button_, skinData_);
    } else {
      DrawKeptSkinFrame(DC, br, FramesOf(button), state, button, true, button_, skinData_);
      TDataSkinObject* arrow = skinData_->Object("ExtraImages");
      if (HasImage(arrow)) DrawSkinFrameCentred(DC, br, arrow->Map, true, FramesOf(arrow), state);
    }
  } else {
    // The extended combo gets one shadow line and one white line. Its button rectangle is b pixels
    // wide, filled with the face colour, with the ComboxArrow image centred on it.
    HBRUSH shadow = CreateSolidBrush(ColorToRGB(TColor(skinData_->Colour(scButtonShadow))));
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    RECT r = Rect;
    FrameRect(DC, &r, shadow);
    InflateRect(&r, -1, -1);
    FrameRect(DC, &r, white);
    DeleteObject(shadow);
    DeleteObject(white);
    RECT br = left ? RECT{2, 2, 2 + b, h - 2} : RECT{w - 2 - b, 2, w - 2, h - 2};
    FillFace(DC, br);
    TDataSkinObject* arrow = skinData_->Object("ComboxArrow");
    if (HasImage(arrow)) DrawSkinFrameCentred(DC, br, arrow->Map, true, FramesOf(arrow), state);
  }
  RestoreDC(DC, saved);
}
