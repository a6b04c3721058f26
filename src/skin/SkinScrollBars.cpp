// Scroll-bar painters: drawn bars laid over the system scroll bars of
// scrolling controls (presses go on to the system bar underneath, so the
// control's own scrolling runs unchanged), the bar of a drop-down list drawn
// over its non-client area, and scroll-bar controls.
#include <algorithm>

#include "classlib/TypInfo.h"
#include "platform/controls/controls.h"
#include "platform/rtl/sysutils.h"
#include "platform/win/kernel.h"
#include "skin/VeneerForm.h"
#include "skin/VeneerSubClass.h"

namespace {

// Frames of the "Scrollbar" strip: arrows (normal, pressed, hot) and grips.
struct ArrowFrames {
  // One-based frame indexes into the 23-frame strip; frames 3, 7, 11 and 15 are not used here.
  int normal, pressed, hot;
};
constexpr ArrowFrames kLeft{1, 2, 4}, kRight{5, 6, 8}, kUp{9, 10, 12}, kDown{13, 14, 16};
constexpr ArrowFrames kHorzGrip{17, 18, 19}, kVertGrip{20, 21, 22};
constexpr int kScrollbarFrames = 23;

bool ReadInfo(HWND target, int kind, SCROLLBARINFO* info) {
  // Kind 0 reads the window's horizontal bar and kind 1 its vertical bar; kind 2 reads a
  // scroll-bar control, whose client area is itself the bar. A null or destroyed window gives
  // false.
  LONG object = kind == 0 ? OBJID_HSCROLL : (kind == 1 ? OBJID_VSCROLL : OBJID_CLIENT);
  return target && IsWindow(target) && GetScrollBarInfo(target, object, info);
}

}  // namespace

// Draws into an offscreen 24-bit bitmap the size of Rect and copies it out with one BitBlt, so the
// screen only ever receives the finished picture. Hover and press use the scroll codes as part
// ids: SB_LINEUP for the first arrow, SB_LINEDOWN for the second and SB_THUMBTRACK for the thumb.
void PaintSkinScrollBar(HDC DC, const RECT& Rect, TSkinData* SkinData, bool Vertical, int BarLength,
                        int ButtonSize, int ThumbStart, int ThumbEnd, bool Disabled, int HoverPart, bool Pressed) {
  TDataSkinObject* strip = SkinData->Object("Scrollbar");
  if (!HasImage(strip)) return;
  int w = Rect.right - Rect.left, h = Rect.bottom - Rect.top;
  if (w <= 0 || h <= 0) return;
  TBitmap bm;
  bm.SetPixelFormat(pf24bit);
  bm.SetSize(w, h);
  HDC mdc = bm.Canvas()->Handle();
  RECT all{0, 0, w, h};
  HBRUSH face = CreateSolidBrush(SkinData->Colour(scButtonFace));
  FillRect(mdc, &all, face);
  DeleteObject(face);
  int L = Vertical ? h : w;
  int b = ButtonSize;
  // Short bars share their length between the two arrows: for L = 30 and ButtonSize 17, each arrow
  // gets 15 pixels and the track vanishes.
  if (2 * b > L) b = L / 2;
  // Maps a span along the bar to a rectangle across its whole thickness, so the drawing code below
  // serves both orientations.
  auto along = [&](int from, int to) {
    return Vertical ? RECT{0, from, w, to} : RECT{from, 0, to, h};
  };
  TDataSkinObject* track = SkinData->Object(Vertical ? "VertScroll" : "HorzScroll");
  // The track uses frame 3 of 4 when disabled and frame 1 otherwise.
  if (HasImage(track)) DrawSkinFrame(mdc, along(b, L - b), 4, Disabled ? 3 : 1, track);
  auto arrowFrame = [&](const ArrowFrames& f, int part) {
    if (HoverPart == part) return Pressed ? f.pressed : f.hot;
    return f.normal;
  };
  RECT first = along(0, b), second = along(L - b, L);
  DrawSkinFrameStretched(mdc, first, strip->Map, true, kScrollbarFrames,
                         arrowFrame(Vertical ? kUp : kLeft, SB_LINEUP));
  DrawSkinFrameStretched(mdc, second, strip->Map, true, kScrollbarFrames,
                         arrowFrame(Vertical ? kDown : kRight, SB_LINEDOWN));
  // The thumb is drawn only on an enabled bar when it is non-empty and lies wholly between the
  // arrows; ReadGeometry zeroes it for an empty range.
  if (!Disabled && ThumbEnd > ThumbStart && ThumbStart >= b && ThumbEnd <= L - b) {
    TDataSkinObject* thumb = SkinData->Object(Vertical ? "VertScrollThumb" : "HorzScrollThumb");
    // Thumb frames: 1 normal, 2 pressed, 3 hot; the choice is capped at the thumb image's own
    // frame count.
    int frame = HoverPart == SB_THUMBTRACK ? (Pressed ? 2 : 3) : 1;
    RECT tr = along(ThumbStart, ThumbEnd);
    if (HasImage(thumb)) DrawSkinFrame(mdc, tr, FramesOf(thumb), std::min(frame, FramesOf(thumb)), thumb);
    const ArrowFrames& g = Vertical ? kVertGrip : kHorzGrip;
    int gripFrame = frame == 2 ? g.pressed : (frame == 3 ? g.hot : g.normal);
    int gripLen = strip->Map->Height();
    // The grip needs two pixels to spare: a strip 8 pixels high gives a grip only on a thumb at
    // least 10 pixels long.
    if (ThumbEnd - ThumbStart >= gripLen + 2)
      DrawSkinFrameCentred(mdc, tr, strip->Map, true, kScrollbarFrames, gripFrame);
  }
  BitBlt(DC, Rect.left, Rect.top, w, h, mdc, 0, 0, SRCCOPY);
}

// ---------------------------------------------------------------- TWScrollbar

TWScrollbar::~TWScrollbar() {
  if (auto* p = dynamic_cast<TSkinControl*>(Owner())) p->BarGone(this);
}

// Hidden until Place finds a visible system bar to cover.
TWScrollbar::TWScrollbar(TComponent* AOwner) : TCustomControl(AOwner) {
  ButtonSize = GetSystemMetrics(SM_CXVSCROLL);
  SetTabStop(false);
  SetVisible(false);
}

void TWScrollbar::CreateParams(TCreateParams& P) {
  TCustomControl::CreateParams(P);
  // A tool window without a tab stop stays out of the tab order and never takes focus by keyboard.
  P.ExStyle |= WS_EX_TOOLWINDOW;
  P.Style &= ~DWORD(WS_TABSTOP);
}

// Must run before Place or Paint, as it sets TargetWindow and Kind. For kind 2 the orientation
// comes from the control's published Kind property: "sbHorizontal" gives 0 and any other value 1.
// Parenting to the target's parent makes the bar a sibling that Place can lay over the target.
void TWScrollbar::Attach(TSkinControl* Painter, TWinControl* Target, int Kind_) {
  painter_ = Painter;
  targetControl_ = Target;
  TargetWindow = Target->Handle();
  Kind = Kind_;
  if (Kind == 2) Orientation = GetPropText(Target, "Kind") == "sbHorizontal" ? 0 : 1;
  else Orientation = Kind;
  if (Target->Parent()) SetParent(Target->Parent());
  SetColor(Painter ? Painter->GetParentColor() : clBtnFace);
  Place();
}

void TWScrollbar::AttachWindow(TSkinControl* Painter, HWND Target, int Kind_) {
  painter_ = Painter;
  TargetWindow = Target;
  Kind = Kind_;
  // For a plain scroll-bar window the SBS_VERT style bit gives the orientation.
  Orientation = Kind == 2 ? ((GetWindowLongPtrW(Target, GWL_STYLE) & SBS_VERT) ? 1 : 0) : Kind;
  // With no known control for the parent window, the bar has no parent and Place returns without
  // placing it.
  if (TWinControl* p = FindControl(GetParent(Target))) SetParent(p);
  Place();
}

bool TWScrollbar::ReadGeometry() {
  SCROLLBARINFO info;
  if (!ReadInfo(TargetWindow, Kind, &info)) return false;
  RECT r = info.rcScrollBar;
  BarLength = Orientation ? r.bottom - r.top : r.right - r.left;
  ButtonSize = GetSystemMetrics(SM_CXVSCROLL);
  Disabled = (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) != 0 || !IsWindowEnabled(TargetWindow);
  int b = std::min(ButtonSize, BarLength / 2);
  // While this bar drags its thumb, the thumb follows the cursor from where the press started.
  // Example: dragThumb_ 40 and a 25-pixel move give 65, clamped between b and BarLength - b - len
  // (200 - 17 - 30 = 153 for a 200-pixel bar).
  if (Pressed && HoverPart == SB_THUMBTRACK && Kind != 2) {
    POINT p;
    GetCursorPos(&p);
    int len = info.xyThumbBottom - info.xyThumbTop;
    int delta = Orientation ? p.y - dragCursor_.y : p.x - dragCursor_.x;
    ThumbStart = std::clamp(dragThumb_ + delta, b, std::max(b, BarLength - b - len));
    ThumbEnd = ThumbStart + len;
  } else {
    ThumbStart = info.xyThumbTop;
    ThumbEnd = info.xyThumbBottom;
  }
  // An empty range has no thumb.
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  int bar = Kind == 0 ? SB_HORZ : (Kind == 1 ? SB_VERT : SB_CTL);
  // A range with nMax no higher than nMin zeroes the thumb, so PaintSkinScrollBar's ThumbEnd >
  // ThumbStart test skips it.
  if (GetScrollInfo(TargetWindow, bar, &si) && si.nMax <= si.nMin) ThumbStart = ThumbEnd = 0;
  // False for an invisible system bar, which makes Paint skip drawing.
  return (info.rgstate[0] & STATE_SYSTEM_INVISIBLE) == 0;
}

void TWScrollbar::Place() {
  // Does nothing before Attach or AttachWindow has set a live target and a parent.
  if (!TargetWindow || !IsWindow(TargetWindow) || !Parent()) return;
  SCROLLBARINFO info;
  if (!ReadInfo(TargetWindow, Kind, &info)) return;
  // A hidden target, an invisible bar or an empty bar rectangle hides the drawn bar as well.
  if (!IsWindowVisible(TargetWindow) || (info.rgstate[0] & STATE_SYSTEM_INVISIBLE) ||
      info.rcScrollBar.right <= info.rcScrollBar.left || info.rcScrollBar.bottom <= info.rcScrollBar.top) {
    Conceal();
    return;
  }
  RECT r = info.rcScrollBar;
  RECT inTarget = r;
  MapWindowPoints(nullptr, TargetWindow, reinterpret_cast<POINT*>(&inTarget), 2);
  // barRect_ keeps the bar relative to the target window, while the bar's own position is relative
  // to its parent's client area.
  barRect_ = inTarget;
  BarLength = Orientation ? r.bottom - r.top : r.right - r.left;
  POINT tl{r.left, r.top};
  ::ScreenToClient(Parent()->Handle(), &tl);
  HWND h = Handle();
  // GW_HWNDPREV is the window just above the target; inserting after it puts the drawn bar
  // directly over the target, or at the top when none is above.
  HWND before = GetWindow(TargetWindow, GW_HWNDPREV);
  SetWindowPos(h, before ? before : HWND_TOP, tl.x, tl.y, r.right - r.left, r.bottom - r.top,
               SWP_NOACTIVATE | SWP_NOREDRAW);
  SetBounds(tl.x, tl.y, r.right - r.left, r.bottom - r.top);
  MoveWindow(h, tl.x, tl.y, r.right - r.left, r.bottom - r.top, TRUE);
  // Directly above the target, whatever the bounds change did to the order.
  SetWindowPos(h, before ? before : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetVisible(true);
  ShowWindow(h, SW_SHOWNA);
  IsVisible = true;
  Invalidate();
}

void TWScrollbar::Conceal() {
  // Hides the window only when a handle already exists, so hiding never forces one to be created.
  if (HandleAllocated()) ShowWindow(WindowHandle(), SW_HIDE);
  SetVisible(false);
  IsVisible = false;
}

// Example with BarLength 200, ButtonSize 17 and the thumb at 60..90: 10 is SB_LINEUP, 40
// SB_PAGEUP, 70 SB_THUMBTRACK, 150 SB_PAGEDOWN and 190 SB_LINEDOWN.
int TWScrollbar::HitTest(POINT P) {
  int at = Orientation ? P.y : P.x;
  int b = std::min(ButtonSize, BarLength / 2);
  if (at < b) return SB_LINEUP;
  if (at < ThumbStart) return SB_PAGEUP;
  if (at < ThumbEnd) return SB_THUMBTRACK;
  if (at < BarLength - b) return SB_PAGEDOWN;
  return SB_LINEDOWN;
}

POINT TWScrollbar::ToTarget(int X, int Y) {
  // Screen coordinates: what the system bar's hit testing expects.
  POINT p{X, Y};
  ::ClientToScreen(Handle(), &p);
  return p;
}

void TWScrollbar::Paint(HDC DC) {
  // Without a painter or skin data nothing is drawn, and WM_ERASEBKGND is suppressed, so the area
  // keeps its old pixels.
  if (!painter_ || !painter_->SkinData()) return;
  if (!ReadGeometry()) return;
  RECT r;
  GetClientRect(Handle(), &r);
  PaintSkinScrollBar(DC, r, painter_->SkinData(), Orientation == 1, BarLength, ButtonSize, ThumbStart, ThumbEnd,
                     Disabled, HoverPart, Pressed);
}

void TWScrollbar::WndProc(TMessage& M) {
  if (M.Msg == WM_MOUSELEAVE) {
    // Clearing tracking_ lets the next mouse move request a new leave notice; a pressed part stays
    // lit until the press ends.
    tracking_ = false;
    if (!Pressed) {
      HoverPart = -1;
      Invalidate();
    }
  }
  if (M.Msg == WM_ERASEBKGND) {
    // Paint covers the whole client area, so skipping the erase avoids a flash of background.
    M.Result = 1;
    return;
  }
  TCustomControl::WndProc(M);
}

void TWScrollbar::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  // Geometry is read again first, because the system bar may have moved its thumb since the last
  // paint.
  ReadGeometry();
  int part = HitTest(POINT{X, Y});
  if (part != HoverPart) {
    HoverPart = part;
    Invalidate();
  }
  if (!tracking_) {
    TRACKMOUSEEVENT t;
    // TME_LEAVE asks for a single WM_MOUSELEAVE; tracking_ stops the request from being repeated
    // on every move.
    t.dwFlags = TME_LEAVE;
    t.hwndTrack = Handle();
    TrackMouseEvent(&t);
    tracking_ = true;
  }
}

void TWScrollbar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !TargetWindow) return;
  ReadGeometry();
  // The cursor and thumb start recorded here are what ReadGeometry measures the drag from.
  GetCursorPos(&dragCursor_);
  dragThumb_ = ThumbStart;
  HoverPart = HitTest(POINT{X, Y});
  Pressed = true;
  Invalidate();
  // Update paints the pressed state now, before the blocking call below.
  Update();
  // Releasing capture lets the system bar underneath take the mouse for its own tracking.
  ReleaseCapture();
  POINT screen = ToTarget(X, Y);
  HWND target = TargetWindow;
  // The system bar runs its own tracking inside this call, until release.
  if (Kind == 2) {
    POINT c = screen;
    ::ScreenToClient(target, &c);
    // A scroll-bar control gets a client press in its own client coordinates; a window's built-in
    // bar gets a non-client press with its hit code and screen coordinates.
    SendMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
  } else {
    SendMessageA(target, WM_NCLBUTTONDOWN, Kind == 1 ? HTVSCROLL : HTHSCROLL, MAKELPARAM(screen.x, screen.y));
  }
  // The system tracking has ended once SendMessageA returns, so the pressed state is dropped here.
  Pressed = false;
  ReleaseCapture();
  Invalidate();
}

void TWScrollbar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  // Runs only while a press is still marked; the matching release is posted to the target in the
  // same coordinate form MouseDown used.
  if (!TargetWindow || !Pressed) return;
  Pressed = false;
  ReleaseCapture();
  POINT screen = ToTarget(X, Y);
  if (Kind == 2) {
    POINT c = screen;
    ::ScreenToClient(TargetWindow, &c);
    PostMessageA(TargetWindow, WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
  } else {
    PostMessageA(TargetWindow, WM_NCLBUTTONUP, Kind == 1 ? HTVSCROLL : HTHSCROLL, MAKELPARAM(screen.x, screen.y));
  }
  Invalidate();
}

// ---------------------------------------------------------------- TSkinScrollbar

TSkinScrollbar::~TSkinScrollbar() { FreeBars(); }

void TSkinScrollbar::InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) {
  auto* c = dynamic_cast<TWinControl*>(Owner());
  // Works only when the owner is a TWinControl; the rest of the set-up happens in
  // InitScrollControl.
  if (c) InitScrollControl(c, SkinData, Form, FormValue);
}

void TSkinScrollbar::InitScrollControl(TWinControl* Control, TSkinData* SkinData, TSkinPainterList* Form,
                                       int FormValue) {
  // Runs once per painter; later calls are ignored while attached_ is set.
  if (attached_) return;
  skinData_ = SkinData;
  form_ = Form;
  formValue_ = FormValue;
  control_ = Control;
  window_ = Control->Handle();
  unicode_ = IsWindowUnicode(window_) != 0;
  if (form_) form_->Add(this);
  // A control that publishes no border style (a tree view) is bordered
  // when its window has a frame line or a sunken client edge.
  bool bordered;
  if (HasProp(Control, "BorderStyle")) {
    AnsiString bs = GetPropText(Control, "BorderStyle");
    // Any BorderStyle other than "bsNone" or empty counts as bordered, for example "bsSingle".
    bordered = bs != "bsNone" && !bs.empty();
  } else {
    bordered = (GetWindowLongPtrW(window_, GWL_STYLE) & WS_BORDER) || (GetWindowLongPtrW(window_, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  }
  // TImageScrollBox and mode 1 never get the drawn border.
  border_ = bordered && Control->ClassName() != AnsiString("TImageScrollBox") && mode_ != 1;
  // Only an integer-typed FixedColor is swapped for the skin face colour; the saved value is what
  // Unskin restores.
  if (HasProp(Control, "FixedColor") && PropType(Control, "FixedColor") == tkInteger) {
    savedFixedColor_ = GetOrdPropByName(Control, "FixedColor");
    SetPropByName(Control, "FixedColor", rtl::IntToStr(int(Face())));
    setColour_ = true;
  }
  // Without the skin's scroll-bar strip there is nothing to lay over the system bars.
  if (HasImage(SkinData->Object("Scrollbar"))) {
    hbar_ = new TWScrollbar(this);
    vbar_ = new TWScrollbar(this);
    hbar_->Attach(this, Control, 0);
    vbar_->Attach(this, Control, 1);
    hbar_->SetEnabled(Control->Enabled());
    vbar_->SetEnabled(Control->Enabled());
    // The bars of a hidden control start hidden and reappear when CM_VISIBLECHANGED reports it
    // shown.
    if (!Control->Visible()) {
      hbar_->Conceal();
      vbar_->Conceal();
    }
  }
  HookWindowProc(Control);
  attached_ = true;
  state_ = stAttached;
}

void TSkinScrollbar::PlaceBars() {
  if (hbar_) hbar_->Place();
  if (vbar_) vbar_->Place();
}

void TSkinScrollbar::FreeBars() {
  delete hbar_;
  delete vbar_;
  hbar_ = vbar_ = nullptr;
}

void TSkinScrollbar::DrawBorder(HDC DC) {
  RECT r;
  // Window-relative at 0,0, because the DC from GetWindowDC covers the whole window.
  GetWindowRect(window_, &r);
  OffsetRect(&r, -r.left, -r.top);
  HBRUSH shadow = CreateSolidBrush(skinData_->Colour(scButtonShadow));
  HBRUSH face = CreateSolidBrush(skinData_->Colour(scButtonFace));
  // Two one-pixel rings: the outer one in the shadow colour, the inner one in the face colour.
  FrameRect(DC, &r, shadow);
  InflateRect(&r, -1, -1);
  FrameRect(DC, &r, face);
  DeleteObject(shadow);
  DeleteObject(face);
}

bool TSkinScrollbar::BeforeProc(TMessage& M) {
  if (M.Msg == WM_NCPAINT && border_) {
    // The default non-client painting runs first, and the border is drawn over its result.
    CallDefault(M);
    HDC dc = GetWindowDC(window_);
    DrawBorder(dc);
    ReleaseDC(window_, dc);
    return false;
  }
  // For the marker request the border goes into the passed DC, if any, and the reply is SkinMarker
  // itself.
  if (M.Msg == SM_PAINTSCROLL && M.LParam == SkinMarker) {
    if (M.WParam) DrawBorder(reinterpret_cast<HDC>(M.WParam));
    M.Result = SkinMarker;
    return false;
  }
  return TSkinControl::BeforeProc(M);
}

void TSkinScrollbar::AfterProc(TMessage& M) {
  switch (M.Msg) {
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
      // Wheel and key scrolling move the thumb without any press on the drawn bars, so both bars
      // are repainted.
      if (hbar_) hbar_->Invalidate();
      if (vbar_) vbar_->Invalidate();
      break;
    case WM_HSCROLL:
      if (hbar_) {
        // The scroll code becomes the hover part, so for example SB_LINEUP lights the first arrow.
        hbar_->HoverPart = LOWORD(M.WParam);
        hbar_->Invalidate();
      }
      break;
    case WM_VSCROLL:
      if (vbar_) {
        vbar_->HoverPart = LOWORD(M.WParam);
        vbar_->Invalidate();
      }
      break;
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
      PlaceBars();
      break;
    case CM_VISIBLECHANGED:
      if (M.WParam) PlaceBars();
      else {
        if (hbar_) hbar_->Conceal();
        if (vbar_) vbar_->Conceal();
      }
      break;
    case CM_ENABLEDCHANGED:
      if (hbar_) hbar_->SetEnabled(control_->Enabled());
      if (vbar_) vbar_->SetEnabled(control_->Enabled());
      TSkinControl::AfterProc(M);
      break;
    case CM_RECREATEWND:
      // The form is sent the old handle so that a painter can be made for the recreated window;
      // the message is posted, so it is handled after the recreation.
      if (form_ && form_->Window) PostMessageA(form_->Window, SM_NEWSCROLLPAINTER, reinterpret_cast<WPARAM>(window_), 0);
      break;
    case WM_PAINT:
      PaintControl(nullptr);
      break;
    default:
      TSkinControl::AfterProc(M);
  }
}

void TSkinScrollbar::Paint(HDC DC, RECT Rect) {
  // Visible bars are placed again, and so are hidden ones whose system bar the style bits now
  // show.
  for (TWScrollbar* bar : {hbar_, vbar_}) {
    if (!bar) continue;
    DWORD style = DWORD(GetWindowLongPtrW(window_, GWL_STYLE));
    DWORD bit = bar == hbar_ ? WS_HSCROLL : WS_VSCROLL;
    if (bar->IsVisible) {
      // The system bar may have gone or moved with the content.
      bar->Place();
    } else if (style & bit) {
      bar->Place();
    }
  }
  // The square where both bars meet takes the face colour.
  SCROLLBARINFO h, v;
  if (hbar_ && vbar_ && hbar_->IsVisible && vbar_->IsVisible && GetScrollBarInfo(window_, OBJID_HSCROLL, &h) &&
      GetScrollBarInfo(window_, OBJID_VSCROLL, &v)) {
    RECT wr;
    GetWindowRect(window_, &wr);
    // The corner takes the vertical bar's horizontal span and the horizontal bar's vertical span,
    // shifted to window coordinates.
    RECT corner{v.rcScrollBar.left, h.rcScrollBar.top, v.rcScrollBar.right, h.rcScrollBar.bottom};
    OffsetRect(&corner, -wr.left, -wr.top);
    // Without a DC, a window DC is borrowed and released again here.
    HDC dc = DC ? DC : GetWindowDC(window_);
    FillFace(dc, corner);
    if (!DC) ReleaseDC(window_, dc);
  }
}

void TSkinScrollbar::Unskin() {
  // FixedColor is restored only while the control still exists.
  if (savedFixedColor_ != -1 && control_ && state_ != stDestroyed)
    SetPropByName(control_, "FixedColor", rtl::IntToStr(int(savedFixedColor_)));
  // The state is read before the base Unskin runs, and the bars are freed only when the control
  // was not destroyed.
  bool gone = state_ == stDestroyed;
  TSkinControl::Unskin();
  if (!gone) FreeBars();
}

void TSkinScrollbar::Refresh() {
  // The face colour is applied again, so a changed skin reaches FixedColor too.
  if (savedFixedColor_ != -1 && control_) SetPropByName(control_, "FixedColor", rtl::IntToStr(int(Face())));
  Redraw();
}

// ---------------------------------------------------------------- plain windows

TSkinScrollbarH::~TSkinScrollbarH() { FreeBars(); }

// The plain-window counterpart of InitScrollControl: the window is subclassed instead of a
// control's window procedure being hooked, and no border or colour is touched.
void TSkinScrollbarH::InitHwnd(HWND Window, TSkinData* SkinData, TSkinPainterList* Form, int FormValue) {
  if (attached_) return;
  skinData_ = SkinData;
  form_ = Form;
  formValue_ = FormValue;
  window_ = Window;
  if (form_) form_->Add(this);
  if (HasImage(SkinData->Object("Scrollbar"))) {
    hbar_ = new TWScrollbar(this);
    vbar_ = new TWScrollbar(this);
    hbar_->AttachWindow(this, Window, 0);
    vbar_->AttachWindow(this, Window, 1);
  }
  SubclassWindow(Window);
  attached_ = true;
  state_ = stAttached;
}

void TSkinScrollbarH::FreeBars() {
  delete hbar_;
  delete vbar_;
  hbar_ = vbar_ = nullptr;
}

void TSkinScrollbarH::AfterProc(TMessage& M) {
  // On every message the vertical bar is hidden while the window itself is hidden.
  if (!IsWindowVisible(window_) && vbar_) vbar_->Conceal();
  switch (M.Msg) {
    case WM_SIZE:
    case WM_NCPAINT:
      if (hbar_) hbar_->Place();
      if (vbar_) vbar_->Place();
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
      if (hbar_ && hbar_->IsVisible) hbar_->Invalidate();
      if (vbar_ && vbar_->IsVisible) vbar_->Invalidate();
      break;
    default:
      TSkinControl::AfterProc(M);
  }
}

// Painting here only places the bars; each bar draws itself in its own Paint.
void TSkinScrollbarH::Paint(HDC, RECT) {
  if (hbar_) hbar_->Place();
  if (vbar_) vbar_->Place();
}

void TSkinScrollbarH::Unskin() {
  bool gone = state_ == stDestroyed;
  TSkinControl::Unskin();
  if (!gone) FreeBars();
}

// ---------------------------------------------------------------- scroll-bar controls

TSkinScControl::~TSkinScControl() { delete bar_; }

void TSkinScControl::InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) {
  // BindOwner gives the owning control, or null, in which case nothing is attached.
  TWinControl* c = BindOwner(Form, SkinData, FormValue);
  if (!c) return;
  if (form_) form_->Add(this);
  if (HasImage(SkinData->Object("Scrollbar"))) {
    bar_ = new TWScrollbar(this);
    // The drawn bar covers the control and takes its mouse input, so it carries the control's
    // hint.
    bar_->SetHint(c->Hint());
    bar_->SetShowHint(c->ShowHint());
    bar_->Attach(this, c, 2);
    if (!c->Visible()) bar_->Conceal();
  }
  HookWindowProc(c);
  attached_ = true;
  state_ = stAttached;
}

void TSkinScControl::AfterProc(TMessage& M) {
  switch (M.Msg) {
    case SBM_SETSCROLLINFO:
    case SBM_SETPOS:
    case CN_VSCROLL:
    case CN_HSCROLL:
      // A new position or range moves the thumb, so the bar is repainted.
      if (bar_) bar_->Invalidate();
      break;
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
      if (bar_) bar_->Place();
      break;
    case CM_VISIBLECHANGED:
      if (bar_) {
        if (M.WParam) bar_->Place();
        else bar_->Conceal();
      }
      break;
    default:
      TSkinControl::AfterProc(M);
  }
}

void TSkinScControl::Paint(HDC, RECT) {
  if (bar_ && bar_->IsVisible) bar_->Invalidate();
}

void TSkinScControl::Unskin() {
  bool gone = state_ == stDestroyed;
  TSkinControl::Unskin();
  if (!gone) {
    delete bar_;
    bar_ = nullptr;
  }
}

// ---------------------------------------------------------------- drop-down lists

bool TComboxScrollBar::BeforeProc(TMessage& M) {
  // Non-client mouse moves over either bar are swallowed; a press on the vertical thumb is dragged
  // by DragThumb, and other presses on the bar go on to the default handling.
  if (M.Msg == WM_NCMOUSEMOVE && (M.WParam == HTHSCROLL || M.WParam == HTVSCROLL)) return false;
  if (M.Msg == WM_NCLBUTTONDOWN && M.WParam == HTVSCROLL) {
    SCROLLBARINFO info;
    if (GetScrollBarInfo(window_, OBJID_VSCROLL, &info)) {
      // The coordinates are signed 16-bit screen values; the thumb bounds in SCROLLBARINFO are
      // relative to the top of the bar.
      POINT p{short(LOWORD(M.LParam)), short(HIWORD(M.LParam))};
      int at = p.y - info.rcScrollBar.top;
      if (at >= info.xyThumbTop && at < info.xyThumbBottom) {
        DragThumb(p);
        M.Result = 0;
        return false;
      }
    }
  }
  if ((M.Msg == WM_LBUTTONDOWN || M.Msg == WM_LBUTTONDBLCLK) && GetCapture() == window_) {
    // An open list holds the mouse: a press on its bar arrives as a client
    // press outside the client area. It is the bar's, not a close request.
    SCROLLBARINFO info;
    POINT p{short(LOWORD(M.LParam)), short(HIWORD(M.LParam))};
    ::ClientToScreen(window_, &p);
    if (GetScrollBarInfo(window_, OBJID_VSCROLL, &info) && !(info.rgstate[0] & STATE_SYSTEM_INVISIBLE) &&
        PtInRect(&info.rcScrollBar, p)) {
      int at = p.y - info.rcScrollBar.top;
      HWND list = window_;
      if (at >= info.xyThumbTop && at < info.xyThumbBottom) {
        DragThumb(p);
      } else {
        if (unicode_) DefWindowProcW(list, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(p.x, p.y));
        else DefWindowProcA(list, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(p.x, p.y));
        // The default tracking takes the mouse for itself; capture goes back to the list while it
        // is still shown, and the list is repainted afterwards.
        if (IsWindow(list) && IsWindowVisible(list)) SetCapture(list);
        if (IsWindow(list)) PaintControl(nullptr);
      }
      M.Result = 0;
      return false;
    }
  }
  return TSkinControl::BeforeProc(M);
}

// Runs a modal message loop until release, cancel or loss of capture, turning cursor moves into
// SB_THUMBTRACK positions. grab is where the press fell inside the thumb, so the thumb keeps that
// point under the cursor.
void TComboxScrollBar::DragThumb(POINT ScreenPt) {
  SCROLLBARINFO info;
  if (!GetScrollBarInfo(window_, OBJID_VSCROLL, &info)) return;
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
  if (!GetScrollInfo(window_, SB_VERT, &si)) return;
  int b = info.dxyLineButton;
  int L = info.rcScrollBar.bottom - info.rcScrollBar.top;
  int track = L - 2 * b;
  int thumbLen = info.xyThumbBottom - info.xyThumbTop;
  int grab = ScreenPt.y - info.rcScrollBar.top - info.xyThumbTop;
  int lastPos = si.nPos;
  // The highest position with a page: nMax 99 and nPage 10 give 90.
  int maxPos = si.nPage ? si.nMax - int(si.nPage) + 1 : si.nMax;
  HWND list = window_;
  // An open drop-down list holds the mouse already and keeps it afterwards.
  bool hadCapture = GetCapture() == list;
  SetCapture(list);
  while (true) {
    MSG msg;
    // PM_REMOVE takes each message off the queue, so every one is either handled here or
    // dispatched below.
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Nothing queued: wait for the next message rather than spin.
      if (GetCapture() != list) break;
      WaitMessage();
      continue;
    }
    if (msg.message == WM_QUIT) {
      // WM_QUIT is posted again, so the outer message loop still receives it.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
      POINT p;
      GetCursorPos(&p);
      int offset = p.y - info.rcScrollBar.top - b - grab;
      int pos;
      // Example: nMin 0, nMax 99, nPage 10, a 160-pixel track and a 40-pixel thumb give 90
      // positions over 120 pixels, so an offset of 60 gives position 45.
      if (si.nPage) pos = si.nMin + MulDiv(offset, si.nMax - si.nMin - int(si.nPage) + 1, std::max(1, track - thumbLen));
      else pos = si.nMin + MulDiv(offset, si.nMax - si.nMin, std::max(1, track));
      pos = std::clamp(pos, si.nMin, std::max(si.nMin, maxPos));
      // Only a changed position is sent, so small moves within one step cause no scrolling or
      // repainting.
      if (pos != lastPos) {
        lastPos = pos;
        SendMessageA(list, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, pos), 0);
        PaintControl(nullptr);
      }
      continue;
    }
    if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) {
      // The final position is sent and the end of scrolling posted, matching what a system bar
      // reports on release.
      SendMessageA(list, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, lastPos), 0);
      PostMessageA(list, WM_VSCROLL, SB_ENDSCROLL, 0);
      break;
    }
    // Cancel or Escape ends the drag without sending a final position.
    if (msg.message == WM_CANCELMODE || (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    // The loop also ends when a dispatched message destroyed the list or took its capture.
    if (!IsWindow(list) || GetCapture() != list) break;
  }
  // Capture is kept when the list held it before the drag and is still shown, so an open drop-down
  // stays open.
  if (IsWindow(list) && GetCapture() == list && !(hadCapture && IsWindowVisible(list))) ReleaseCapture();
  if (IsWindow(list)) PaintControl(nullptr);
}

void TComboxScrollBar::AfterProc(TMessage& M) {
  switch (M.Msg) {
    case WM_NCPAINT:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
      // Each of these can repaint or move the system bar, so the drawn bar is painted over it
      // again.
      PaintControl(nullptr);
      break;
    default:
      TSkinControl::AfterProc(M);
  }
}

void TComboxScrollBar::Paint(HDC DC, RECT) {
  SCROLLBARINFO info;
  if (!GetScrollBarInfo(window_, OBJID_VSCROLL, &info)) return;
  if (info.rgstate[0] & STATE_SYSTEM_INVISIBLE) return;
  RECT wr;
  GetWindowRect(window_, &wr);
  RECT r = info.rcScrollBar;
  // The bar is moved into window coordinates, and it is always drawn vertical, without hover or
  // press.
  OffsetRect(&r, -wr.left, -wr.top);
  int L = r.bottom - r.top;
  PaintSkinScrollBar(DC, r, skinData_, true, L, info.dxyLineButton, info.xyThumbTop, info.xyThumbBottom,
                     (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) != 0, -1, false);
}
