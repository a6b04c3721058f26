// Painters of controls that come from other libraries: headers and list
// views, date-time pickers, media players, and check boxes or page controls
// that take skin images instead of being painted.
#include <algorithm>

#include "classlib/TypInfo.h"
#include "platform/controls/controls.h"
#include "platform/controls/imagelist.h"
#include "platform/rtl/sysutils.h"
#include "skin/VeneerForm.h"
#include "skin/VeneerSubClass.h"

// ---------------------------------------------------------------- headers

void TSkinHeader::InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) {
  // hot_ = -1 means no item is under the mouse; both ways of attaching reset it.
  TSkinControl::InitControl(Form, SkinData, SetColour, FormValue);
  hot_ = -1;
}

void TSkinHeader::InitHwnd(HWND Window, TSkinData* SkinData, TSkinPainterList* Form, int FormValue) {
  TSkinControl::InitHwnd(Window, SkinData, Form, FormValue);
  hot_ = -1;
}

bool TSkinHeader::BeforeProc(TMessage& M) {
  // Paint and erase are taken over only while the skin has a Headerbar image.
  TDataSkinObject* bar = skinData_ ? skinData_->Object("Headerbar") : nullptr;
  if (M.Msg == WM_PAINT && HasImage(bar)) {
    PaintClientArea(M);
    return false;
  }
  if (M.Msg == WM_ERASEBKGND && HasImage(bar)) {
    M.Result = 1;
    return false;
  }
  return TSkinControl::BeforeProc(M);
}

// Each move finds the item under the mouse in items_, the inset text rectangles from the last
// Paint, and the last match wins. A redraw happens only when the hot item changes.
void TSkinHeader::AfterProc(TMessage& M) {
  if (M.Msg == WM_MOUSEMOVE) {
    POINT p{short(LOWORD(M.LParam)), short(HIWORD(M.LParam))};
    int hot = -1;
    for (size_t i = 0; i < items_.size(); ++i)
      if (PtInRect(&items_[i], p)) hot = int(i);
    if (hot != hot_) {
      hot_ = hot;
      Redraw();
    }
    // Leave tracking is armed again on each move, so WM_MOUSELEAVE clears hot_ once the mouse
    // leaves.
    TRACKMOUSEEVENT t;
    t.dwFlags = TME_LEAVE;
    t.hwndTrack = window_;
    TrackMouseEvent(&t);
    return;
  }
  if (M.Msg == WM_MOUSELEAVE) {
    hot_ = -1;
    Redraw();
    return;
  }
  TSkinControl::AfterProc(M);
}

// Each item gets a bar frame (2 when hot, 1 otherwise), its icon at the left of the inset
// rectangle, and single-line text cut with an ellipsis. Space right of the last item gets a normal
// frame.
void TSkinHeader::Paint(HDC DC, RECT Rect) {
  TDataSkinObject* bar = skinData_->Object("Headerbar");
  if (!HasImage(bar)) return;
  int w = Rect.right - Rect.left, h = Rect.bottom - Rect.top;
  if (w <= 0 || h <= 0) return;
  TBitmap bm;
  bm.SetPixelFormat(pf24bit);
  bm.SetSize(w, h);
  TCanvas* cv = bm.Canvas();
  HDC mdc = cv->Handle();
  if (HFONT f = reinterpret_cast<HFONT>(SendMessageW(window_, WM_GETFONT, 0, 0))) SelectObject(mdc, f);
  SetBkMode(mdc, TRANSPARENT);
  int count = std::max(0, int(SendMessageW(window_, HDM_GETITEMCOUNT, 0, 0)));
  HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageW(window_, HDM_GETIMAGELIST, 0, 0));
  items_.assign(size_t(count), RECT{});
  int right = 0;
  for (int i = 0; i < count; ++i) {
    RECT r;
    if (!SendMessageW(window_, HDM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r))) continue;
    DrawSkinFrame(mdc, r, FramesOf(bar), i == hot_ ? 2 : 1, bar);
    // Header captions are read into a 200-character buffer; longer ones are cut.
    char16_t buf[201] = {};
    HDITEMW item;
    item.mask = HDI_TEXT | HDI_FORMAT | HDI_IMAGE;
    item.pszText = buf;
    item.cchTextMax = 200;
    SendMessageW(window_, HDM_GETITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
    RECT tr = r;
    InflateRect(&tr, -3, 0);
    // The inset rectangle, taken before any icon shift, is what AfterProc hit-tests against.
    items_[size_t(i)] = tr;
    int iw = 0, ih = 0;
    if (images && item.iImage >= 0 && ImageList_GetIconSize(images, &iw, &ih)) {
      ImageList_Draw(images, item.iImage, mdc, tr.left, (r.top + r.bottom - ih) / 2, ILD_TRANSPARENT);
      tr.left += iw + 3;
    }
    SetTextColor(mdc, ColorToRGB(bar->NormalColour2Given ? TColor(bar->NormalColour2) : clBtnText));
    SkinDrawText(mdc, WideString(buf), tr, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    right = std::max(right, int(r.right));
  }
  if (right < w) DrawSkinFrame(mdc, RECT{right, 0, w, h}, FramesOf(bar), 1, bar);
  BitBlt(DC, Rect.left, Rect.top, w, h, mdc, 0, 0, SRCCOPY);
}

// After the base attach, the list view's header window, if it has one, gets its own TSkinHeader
// owned by this painter.
void TSkinListView::InitScrollControl(TWinControl* Control, TSkinData* SkinData, TSkinPainterList* Form,
                                      int FormValue) {
  if (attached_) return;
  TSkinScrollbar::InitScrollControl(Control, SkinData, Form, FormValue);
  HWND header = reinterpret_cast<HWND>(SendMessageW(window_, LVM_GETHEADER, 0, 0));
  if (header && IsWindow(header)) {
    header_ = new TSkinHeader(this);
    header_->InitHwnd(header, SkinData, Form, FormValue);
  }
}

// ---------------------------------------------------------------- date-time pickers

TArrowButton::TArrowButton(TComponent* AOwner) : TCustomControl(AOwner) {
  // The button is as wide as a vertical scroll bar and takes no tab stop.
  width_ = GetSystemMetrics(SM_CXVSCROLL);
  SetTabStop(false);
}

void TArrowButton::Bind(TSkinDateTime* Painter, TWinControl* Picker) {
  painter_ = Painter;
  picker_ = Picker;
  // Parenting to the picker makes the button's coordinates the picker's client coordinates.
  SetParent(Picker);
}

// Leaving clears Hot and repaints. Erase is swallowed, since Paint fills the whole button.
void TArrowButton::WndProc(TMessage& M) {
  if (M.Msg == WM_MOUSELEAVE || M.Msg == CM_MOUSELEAVE) {
    if (Hot) {
      Hot = false;
      Invalidate();
    }
  }
  if (M.Msg == WM_ERASEBKGND) {
    M.Result = 1;
    return;
  }
  TCustomControl::WndProc(M);
}

// Hot is set once per entry, and only for an enabled picker. Leave tracking is armed so WndProc
// can clear it.
void TArrowButton::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (!Hot && picker_ && picker_->Enabled()) {
    Hot = true;
    Invalidate();
    TRACKMOUSEEVENT t;
    t.dwFlags = TME_LEAVE;
    t.hwndTrack = Handle();
    TrackMouseEvent(&t);
  }
}

void TArrowButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (!picker_) return;
  // The picker sees the press at the same point of its own.
  POINT p{Left() + X, Top() + Y};
  PostMessageA(picker_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  PostMessageA(picker_->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

void TArrowButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  // Focus goes to the picker on release, since the button itself takes no tab stop.
  if (picker_ && picker_->CanFocus()) picker_->SetFocus();
}

void TArrowButton::Paint(HDC DC) {
  RECT r{0, 0, Width(), Height()};
  // Face colour comes from the painter, or button face when there is none. The ComboxArrow image
  // is drawn centred, with frame 4 when hot and 1 otherwise.
  HBRUSH face = CreateSolidBrush(painter_ ? ColorToRGB(painter_->Face()) : ColorToRGB(clBtnFace));
  FillRect(DC, &r, face);
  DeleteObject(face);
  TDataSkinObject* arrow = painter_ && painter_->SkinData() ? painter_->SkinData()->Object("ComboxArrow") : nullptr;
  if (HasImage(arrow)) DrawSkinFrameCentred(DC, r, arrow->Map, true, FramesOf(arrow), Hot ? 4 : 1);
}

void TSkinDateTime::InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) {
  if (attached_) return;
  TSkinControl::InitControl(Form, SkinData, SetColour, FormValue);
  if (!attached_) return;
  arrow_ = new TArrowButton(this);
  arrow_->Bind(this, control_);
  // WS_CLIPCHILDREN keeps the picker's own painting off the arrow button.
  SetWindowLongPtrW(window_, GWL_STYLE, GetWindowLongPtrW(window_, GWL_STYLE) | WS_CLIPCHILDREN);
  PlaceArrow();
}

// The arrow is a scroll-bar width wide and 4 pixels shorter than the picker. It sits at x = 2 with
// WS_EX_LEFTSCROLLBAR; otherwise it sits 4 pixels from the client's right. For example, client
// width 120 and w = 17 give x = 99.
void TSkinDateTime::PlaceArrow() {
  if (!arrow_ || !control_) return;
  int w = GetSystemMetrics(SM_CXVSCROLL);
  bool left = GetWindowLongPtrW(window_, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR;
  int x = left ? 2 : control_->ClientWidth() - w - 4;
  arrow_->SetBounds(x, 0, w, std::max(0, control_->Height() - 4));
}

void TSkinDateTime::AfterProc(TMessage& M) {
  if (M.Msg == WM_SIZE) PlaceArrow();
  TSkinControl::AfterProc(M);
}

void TSkinDateTime::Paint(HDC DC, RECT Rect) {
  PlaceArrow();
  RECT wr, cr;
  GetWindowRect(window_, &wr);
  GetClientRect(window_, &cr);
  // A window as large as its client has no border, so nothing is drawn. Otherwise a
  // shadow-coloured outer ring and a white inner ring go round Rect.
  if (wr.right - wr.left == cr.right && wr.bottom - wr.top == cr.bottom) return;
  HBRUSH shadow = CreateSolidBrush(skinData_->Colour(scButtonShadow));
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  RECT r = Rect;
  FrameRect(DC, &r, shadow);
  InflateRect(&r, -1, -1);
  FrameRect(DC, &r, white);
  DeleteObject(shadow);
  DeleteObject(white);
}

// ---------------------------------------------------------------- glyph hand-over

void TSkinObjImage::InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) {
  // Attaches without the base InitControl: the fields are set directly, the handle is taken only
  // if already allocated, and the glyphs are handed over at once.
  if (attached_) return;
  auto* c = dynamic_cast<TWinControl*>(Owner());
  if (!c) return;
  skinData_ = SkinData;
  form_ = Form;
  formValue_ = FormValue;
  control_ = c;
  window_ = c->HandleAllocated() ? c->WindowHandle() : nullptr;
  if (form_) form_->Add(this);
  HandOver();
  attached_ = true;
  state_ = stAttached;
}

void TSkinObjImage::HandOver() {
  TDataSkinButton* b = skinData_->Buttons();
  // Kind 3 gets the check strip as Properties.Glyph. Kind 2 uses the check strip and its frame
  // count, any other kind the radio strip; the count is at least 1.
  if (Kind == 3) {
    TObject* props = GetObjectPropByName(control_, "Properties");
    if (auto* glyph = dynamic_cast<TBitmap*>(GetObjectPropByName(props, "Glyph"))) glyph->Assign(b->CheckMap);
    return;
  }
  TBitmap* strip = Kind == 2 ? b->CheckMap : b->RadioMap;
  int frames = std::max(1, Kind == 2 ? int(b->CheckFrame) : int(b->RadioFrame));
  auto* target = dynamic_cast<TBitmap*>(GetObjectPropByName(control_, "CustomGlyphs"));
  if (!target || strip->Empty()) return;
  // The frames one after the other, in a bitmap of their own.
  int fw = strip->Width() / frames, fh = strip->Height();
  TBitmap copy;
  copy.SetPixelFormat(pf24bit);
  copy.SetSize(fw * frames, fh);
  for (int k = 0; k < frames; ++k)
    copy.Canvas()->CopyRect(RECT{k * fw, 0, (k + 1) * fw, fh}, strip->Canvas(), RECT{k * fw, 0, (k + 1) * fw, fh});
  target->Assign(&copy);
  // UseCustomGlyphs is set false and then true, so it changes value even when it was already true.
  SetPropByName(control_, "TransparentColor", rtl::IntToStr(int(clSkinKey)));
  SetPropByName(control_, "UseCustomGlyphs", "False");
  SetPropByName(control_, "UseCustomGlyphs", "True");
}

void TSkinObjImage::Refresh() { HandOver(); }

void TSkinObjImage::Unskin() {
  // HandOver is undone unless the control is destroyed: Glyph is cleared for kind 3, and
  // UseCustomGlyphs is turned off otherwise.
  if (state_ != stDestroyed && control_) {
    if (Kind == 3) {
      TObject* props = GetObjectPropByName(control_, "Properties");
      if (auto* glyph = dynamic_cast<TBitmap*>(GetObjectPropByName(props, "Glyph"))) glyph->Assign(nullptr);
    } else {
      SetPropByName(control_, "UseCustomGlyphs", "False");
    }
  }
  active_ = false;
}

// ---------------------------------------------------------------- page controls with tab pictures

void TSkinAdvPage::InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) {
  if (attached_) return;
  TSkinControl::InitControl(Form, SkinData, SetColour, FormValue);
  // Only PageKind 4 receives tab pictures, here and in Refresh and Unskin.
  if (attached_ && PageKind == 4) HandOver(false);
}

// For each of the two bitmap properties, frame k + 1 of Tabs (1 for normal, 2 for active) is
// sliced into a 100x21 bitmap. Empty, or a skin without the image, clears both.
void TSkinAdvPage::HandOver(bool Empty) {
  TDataSkinObject* tabs = skinData_->Object("Tabs");
  const char* names[2] = {"TabBackGround", "TabBackGroundActive"};
  for (int k = 0; k < 2; ++k) {
    auto* target = dynamic_cast<TBitmap*>(GetObjectPropByName(control_, names[k]));
    if (!target) continue;
    if (Empty || !HasImage(tabs)) {
      target->Assign(nullptr);
      continue;
    }
    RECT margins{tabs->LeftWidth, tabs->TopHeight, tabs->RightWidth, tabs->BottomHeight};
    std::unique_ptr<TBitmap> b =
        SliceSkinImage(RECT{0, 0, 100, 21}, tabs->Map, margins, false, tabs->Tile == 1, FramesOf(tabs), k + 1);
    if (b) target->Assign(b.get());
  }
}

void TSkinAdvPage::Unskin() {
  if (state_ != stDestroyed && control_ && PageKind == 4) HandOver(true);
  TSkinControl::Unskin();
}

void TSkinAdvPage::Refresh() {
  if (PageKind == 4) HandOver(false);
  TSkinControl::Refresh();
}

// Draws nothing. Its only work is giving the first up-down child a TSkinUpDown, once, since
// upDown_ then stays set.
void TSkinAdvPage::Paint(HDC, RECT) {
  if (upDown_) return;
  for (HWND c = GetWindow(window_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (LowerClassName(c) != "msctls_updown32") continue;
    upDown_ = new TSkinUpDown(this);
    upDown_->InitHwnd(c, skinData_, form_, formValue_);
    return;
  }
}

// ---------------------------------------------------------------- media players

namespace {

// Index to set-member name. InSet uses it to test VisibleButtons, EnabledButtons and
// ColoredButtons, and its order is the order buttons are laid out.
const char* const kPlayerButtons[TWMediaPlayer::ButtonCount] = {"btPlay", "btPause", "btStop", "btNext", "btPrev",
                                                                "btStep", "btBack", "btRecord", "btEject"};

// A small glyph per button, drawn in colour c centred at (x, y).
void DrawPlayerGlyph(HDC dc, int button, int x, int y, COLORREF c) {
  HBRUSH brush = CreateSolidBrush(c);
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ ob = SelectObject(dc, brush), op = SelectObject(dc, pen);
  // The triangle is 8 high and 6 wide, centred at x + ox, and points right for dir 1 and left for
  // -1.
  auto tri = [&](int dir, int ox) {  // dir 1 right, -1 left
    POINT p[3] = {{x + ox - 3 * dir, y - 4}, {x + ox - 3 * dir, y + 4}, {x + ox + 3 * dir, y}};
    Polygon(dc, p, 3);
  };
  // The bar is 2 wide and 9 high, at x + ox.
  auto bar = [&](int ox) { Rectangle(dc, x + ox - 1, y - 4, x + ox + 1, y + 5); };
  switch (button) {
    case 0: tri(1, 0); break;                         // play
    case 1: bar(-2); bar(2); break;                   // pause
    case 2: Rectangle(dc, x - 4, y - 4, x + 4, y + 4); break;  // stop
    case 3: tri(1, -2); bar(4); break;                // next
    case 4: bar(-4); tri(-1, 2); break;               // previous
    case 5: tri(1, -3); tri(1, 3); break;             // step
    case 6: tri(-1, -3); tri(-1, 3); break;           // back
    case 7: Ellipse(dc, x - 4, y - 4, x + 4, y + 4); break;  // record
    default: {                                        // eject
      POINT p[3] = {{x - 4, y + 1}, {x + 4, y + 1}, {x, y - 4}};
      Polygon(dc, p, 3);
      Rectangle(dc, x - 4, y + 3, x + 4, y + 5);
    }
  }
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(brush);
  DeleteObject(pen);
}

}  // namespace

// The bar goes on the player's parent with the player's bounds and visibility, and is brought to
// the top so that it covers the player.
void TWMediaPlayer::Bind(TSkinData* Data, TWinControl* Player, TSkinMP* Painter) {
  data_ = Data;
  player_ = Player;
  painter_ = Painter;
  if (Player->Parent()) SetParent(Player->Parent());
  SetBounds(Player->Left(), Player->Top(), Player->Width(), Player->Height());
  SetVisible(Player->Visible());
  if (HandleAllocated()) BringWindowToTop(Handle());
}

bool TWMediaPlayer::InSet(const char* Property, int Button) const {
  // A player without the property counts every button as in the set.
  if (!HasProp(player_, Property)) return true;
  AnsiString set = GetPropText(player_, Property);
  AnsiString name = kPlayerButtons[Button];
  // Identifiers joined by commas, maybe within brackets.
  size_t at = 0;
  while ((at = set.find(name, at)) != AnsiString::npos) {
    size_t end = at + name.size();
    // A match must start at the beginning or after ',', '[' or ' ', and end at the end or before
    // ',' or ']'. For example, in "[btPlay,btPause]" btPlay matches at 1, after '[' and before
    // ','.
    bool startOk = at == 0 || set[at - 1] == ',' || set[at - 1] == '[' || set[at - 1] == ' ';
    bool endOk = end == set.size() || set[end] == ',' || set[end] == ']';
    if (startOk && endOk) return true;
    at = end;
  }
  return false;
}

std::vector<int> TWMediaPlayer::VisibleButtons() const {
  std::vector<int> v;
  for (int b = 0; b < ButtonCount; ++b)
    if (InSet("VisibleButtons", b)) v.push_back(b);
  return v;
}

int TWMediaPlayer::ButtonWidth() const {
  size_t n = VisibleButtons().size();
  // Each visible button gets an equal share of the width. With none the result is 0, and ButtonAt
  // then returns -1.
  return n ? Width() / int(n) : 0;
}

int TWMediaPlayer::ButtonAt(int X) const {
  std::vector<int> v = VisibleButtons();
  int bw = ButtonWidth();
  if (bw <= 0 || X < 0) return -1;
  // For example, width 90 with 3 visible buttons gives bw = 30, and X = 65 falls in slot 2, the
  // third visible button.
  size_t i = size_t(X / bw);
  return i < v.size() ? v[i] : -1;
}

void TWMediaPlayer::Paint(HDC DC) {
  int w = Width(), h = Height();
  if (w <= 0 || h <= 0 || !data_) return;
  TBitmap bm;
  bm.SetPixelFormat(pf24bit);
  bm.SetSize(w, h);
  HDC mdc = bm.Canvas()->Handle();
  RECT all{0, 0, w, h};
  HBRUSH face = CreateSolidBrush(data_->Colour(scButtonFace));
  FillRect(mdc, &all, face);
  DeleteObject(face);
  std::vector<int> v = VisibleButtons();
  int bw = ButtonWidth();
  TDataSkinButton* skin = data_->Buttons();
  for (size_t i = 0; i < v.size(); ++i) {
    int b = v[i];
    RECT r{int(i) * bw, 0, int(i + 1) * bw, h};
    bool enabled = InSet("EnabledButtons", b);
    bool down = Pressed && PressedButton == b;
    // Frame 2 shows the pressed button, 1 an enabled one and 3 a disabled one. A pressed glyph
    // moves one pixel right and down.
    int frame = down ? 2 : (enabled ? 1 : 3);
    if (HasImage(skin)) DrawSkinFrame(mdc, r, FramesOf(skin), frame, skin);
    // Disabled glyphs take the shadow colour. Enabled ones are green when in ColoredButtons and
    // black otherwise.
    COLORREF glyph = !enabled ? ColorToRGB(clBtnShadow) : (InSet("ColoredButtons", b) ? RGB(0, 128, 0) : RGB(0, 0, 0));
    int off = down ? 1 : 0;
    DrawPlayerGlyph(mdc, b, (r.left + r.right) / 2 + off, h / 2 + off, glyph);
  }
  BitBlt(DC, 0, 0, w, h, mdc, 0, 0, SRCCOPY);
}

void TWMediaPlayer::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  Pressed = true;
  // The press reaches the player at the same point, capture is given up, and the button under X is
  // remembered.
  if (player_) player_->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(X, Y));
  ReleaseCapture();
  PressedButton = ButtonAt(X);
  Invalidate();
}

void TWMediaPlayer::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  Pressed = false;
  // The release reaches the player only when it lands on the same button as the press.
  if (player_ && ButtonAt(X) == PressedButton) player_->Perform(WM_LBUTTONUP, 0, MAKELPARAM(X, Y));
  Invalidate();
}

TSkinMP::~TSkinMP() { delete bar_; }

void TSkinMP::InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) {
  if (attached_) return;
  TSkinControl::InitControl(Form, SkinData, SetColour, FormValue);
  if (!attached_) return;
  // The bar has no owner; the destructor or Unskin deletes it.
  bar_ = new TWMediaPlayer(nullptr);
  bar_->Bind(SkinData, control_, this);
}

void TSkinMP::AfterProc(TMessage& M) {
  // The bar follows the player's position, size and visibility. These two messages don't reach the
  // base handler.
  if (M.Msg == WM_WINDOWPOSCHANGED && bar_) {
    bar_->SetBounds(control_->Left(), control_->Top(), control_->Width(), control_->Height());
    return;
  }
  if (M.Msg == CM_VISIBLECHANGED && bar_) {
    bar_->SetVisible(control_->Visible());
    return;
  }
  TSkinControl::AfterProc(M);
}

void TSkinMP::Unskin() {
  // The state is read before the base Unskin. The bar is deleted there only when the control
  // wasn't destroyed; otherwise the destructor deletes it.
  bool gone = state_ == stDestroyed;
  TSkinControl::Unskin();
  if (!gone) {
    delete bar_;
    bar_ = nullptr;
  }
}
