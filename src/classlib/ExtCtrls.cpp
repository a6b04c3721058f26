/*
 * Implements three controls and a timer component: a bevelled panel, an image view, a radio group
 * and a timer. Each exposes its streamable properties through a static DeclareProperties, and the
 * controls draw themselves in Paint. The image routes picture changes through PictureChanged and
 * uses drawing_ to ignore changes raised while it draws. The timer creates a hidden window on
 * demand, and that window's procedure calls OnTimer. The radio group owns a string list whose
 * changes rebuild its child buttons, and updating_ mutes the clicks caused by its own SetChecked
 * calls.
 */
#include "classlib/ExtCtrls.h"

#include <algorithm>

#include "classlib/StdCtrls.h"
#include "platform/rtl/scope.h"


// ---------------------------------------------------------------- TCustomPanel

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  width_ = 185;
  height_ = 41;
  color_ = clBtnFace;
  parentColor_ = false;
  // Paint fills the whole client area, so the control can be marked opaque.
  controlStyle_.Include(csOpaque);
}

void TCustomPanel::DeclareProperties(TPropertyList& p) {
  p.Prop("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter).Default(bvRaised);
  p.Prop("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner).Default(bvNone);
  p.Prop("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).Default(1);
  p.Prop("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth).Default(0);
  p.Prop("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment).Default(taCenter);
}

// Draws, in order, the outer bevel, a border of BorderWidth in the panel's own colour and the
// inner bevel, then fills what is left and draws the caption on one line. The same r is handed to
// every Frame3D call and to the fill, so any change a call makes to it carries into the next step.
void TCustomPanel::Paint(HDC dc) {
  RECT r = ClientRect();
  auto bevel = [&](TBevelCut cut) {
    if (cut == bvNone) return;
    // Lowered uses shadow on top and highlight below, and raised uses the reverse. For example,
    // the default bvRaised outer bevel gets clBtnHighlight on top and clBtnShadow at the bottom.
    TColor top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
    TColor bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
    // A space bevel takes up BevelWidth but is drawn in the panel's colour, so it shows as blank
    // space.
    if (cut == bvSpace) top = bottom = color_;
    Frame3D(canvas_, r, top, bottom, bevelWidth_);
  };
  bevel(bevelOuter_);
  Frame3D(canvas_, r, color_, color_, borderWidth_);
  bevel(bevelInner_);
  HBRUSH b = CreateSolidBrush(ColorToRGB(color_));
  FillRect(dc, &r, b);
  DeleteObject(b);
  AnsiString text = Caption();
  if (text.empty()) return;
  SetBkMode(dc, TRANSPARENT);
  // A disabled panel draws its caption in the shadow colour instead of the font colour.
  SetTextColor(dc, ColorToRGB(enabled_ ? font_->Color() : clBtnShadow));
  HGDIOBJ old = SelectObject(dc, font_->Handle());
  UINT align = alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT;
  // DT_VCENTER only takes effect together with DT_SINGLELINE, so the caption is always one line,
  // centred vertically in r.
  DrawTextA(dc, text.c_str(), int(text.size()), &r, DT_EXPANDTABS | DT_VCENTER | DT_SINGLELINE | align);
  SelectObject(dc, old);
}

// ---------------------------------------------------------------- TImage

void TImage::DeclareProperties(TPropertyList& p) {
  p.Prop("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize).Default(0);
  p.Prop("Center", &TImage::Center, &TImage::SetCenter).Default(0);
  p.Prop("Picture", &TImage::Picture, &TImage::SetPicture);
  p.Prop("Proportional", &TImage::Proportional, &TImage::SetProportional).Default(0);
  p.Prop("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(0);
  p.Prop("Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(0);
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(new TPicture()) {
  width_ = 105;
  height_ = 105;
  controlStyle_.Include(csReplicatable);
  // Any change to the picture, whether it is assigned, loaded or drawn on, reaches PictureChanged.
  picture_->OnChange = TNotifyEvent::Bind<&TImage::PictureChanged>(this);
}

TImage::~TImage() {
  // Unhooked first, so a change notification raised while the picture is destroyed does not reach
  // this image.
  picture_->OnChange = nullptr;
  delete picture_;
}

// With no graphic, or an empty one, a bitmap of the control's size (105x105 by default) is set up
// and its canvas returned. A non-empty graphic of any other kind throws instead of being replaced.
TCanvas* TImage::Canvas() {
  TGraphic* g = picture_->Graphic();
  if (!g || g->Empty()) {
    TBitmap* b = picture_->Bitmap();
    b->SetSize(width_, height_);
  } else if (!g->Is<TBitmap>()) {
    throw EInvalidOperation("Can only modify an image if it contains a bitmap");
  }
  return picture_->Bitmap()->Canvas();
}

void TImage::SetTransparent(bool v) {
  transparent_ = v;
  if (picture_->Graphic()) picture_->Graphic()->SetTransparent(v);
  Invalidate();
}

void TImage::SetAutoSize(bool v) {
  autoSize_ = v;
  // Runs the change path at once, so turning AutoSize on resizes to the current picture straight
  // away.
  PictureChanged(nullptr);
}

void TImage::PictureChanged(TObject*) {
  // Paint sets drawing_, so changes the graphic raises while drawing itself cause no resize or
  // invalidation.
  if (drawing_) return;
  // Resizes only when both picture dimensions are positive; an empty picture leaves the bounds as
  // they are.
  if (autoSize_ && picture_->Width() > 0 && picture_->Height() > 0)
    SetBounds(left_, top_, picture_->Width(), picture_->Height());
  if (TGraphic* g = picture_->Graphic()) {
    // Keeps the graphic's transparency in step with the control when a new graphic arrives.
    if (transparent_ != g->Transparent()) g->SetTransparent(transparent_);
  }
  Invalidate();
}

// Without Stretch or Proportional the picture keeps its own size. With Proportional it is shrunk
// only when it is larger than the control; with Stretch it is also enlarged. For example, a
// 200x100 picture with Proportional in a 105x105 control: 105*100 is not greater than 105*200, so
// h = 105*100/200 = 52 and w = 105. With Center the rectangle is then offset by (0, 26).
RECT TImage::DestRect() const {
  int w = picture_->Width(), h = picture_->Height();
  int cw = width_, ch = height_;
  if (stretch_ || (proportional_ && (w > cw || h > ch))) {
    if (proportional_ && w > 0 && h > 0) {
      // The largest size of the picture's shape that fits.
      if (int64_t(cw) * h > int64_t(ch) * w) {
        w = int(int64_t(ch) * w / h);
        h = ch;
      } else {
        h = int(int64_t(cw) * h / w);
        w = cw;
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  RECT r{0, 0, w, h};
  if (center_) OffsetRect(&r, (cw - w) / 2, (ch - h) / 2);
  return r;
}

void TImage::Paint(HDC dc) {
  TGraphic* g = picture_->Graphic();
  if (!g || g->Empty()) return;
  drawing_ = true;
  // Clears drawing_ even when Draw throws.
  rtl::ScopeExit done([&] { drawing_ = false; });
  RECT r = DestRect();
  g->Draw(canvas_, r);
}

// ---------------------------------------------------------------- TTimer

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  // This procedure is installed on the hidden timer window in UpdateTimer and handles only
  // WM_TIMER. Every other message goes to DefWindowProcA.
  instance_ = MakeObjectInstance([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_TIMER) {
      try {
        // A tick that arrives after Enabled was turned off does nothing.
        if (enabled_ && OnTimer) OnTimer(this);
      } catch (...) {
        // The exception is handled here instead of escaping through the window procedure into the
        // message loop.
        HandleControlException(this);
      }
      return 0;
    }
    return DefWindowProcA(h, m, w, l);
  });
}

TTimer::~TTimer() {
  if (window_) {
    // Timer id 1 is the only timer this class sets.
    KillTimer(window_, 1);
    DestroyWindow(window_);
  }
  // Freed only after the window that uses it as its procedure is destroyed.
  FreeObjectInstance(instance_);
}

void TTimer::DeclareProperties(TPropertyList& p) {
  p.Prop("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(1);
  p.Prop("Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000);
  p.Event("OnTimer", &TTimer::OnTimer);
}

void TTimer::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned v) {
  if (v == interval_) return;
  interval_ = v;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent e) {
  OnTimer = std::move(e);
  UpdateTimer();
}

// Any existing timer is killed first, so every change restarts the interval. No timer runs while
// the timer is disabled, while Interval is 0 or while OnTimer is empty.
void TTimer::UpdateTimer() {
  if (window_) KillTimer(window_, 1);
  if (!enabled_ || interval_ == 0 || !OnTimer) return;
  // The window is created on the first need and is then reused.
  if (!window_ || !IsWindow(window_)) {
    HINSTANCE inst = GetModuleHandleA(nullptr);
    WNDCLASSA wc;
    // The class is registered at most once per module. Its procedure is only DefWindowProcA until
    // each window is given the object instance below.
    if (!GetClassInfoA(inst, "TTimerWindow", &wc)) {
      wc = WNDCLASSA();
      wc.lpfnWndProc = win::ProcFromFunctionA(&DefWindowProcA);
      wc.hInstance = inst;
      wc.lpszClassName = "TTimerWindow";
      RegisterClassA(&wc);
    }
    window_ = CreateWindowExA(0, "TTimerWindow", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, inst, nullptr);
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(instance_));
  }
  // Setting the same id again on this window replaces the earlier timer.
  if (!SetTimer(window_, 1, interval_, nullptr)) throw EOutOfResources("Not enough timers available");
}

// ---------------------------------------------------------------- TCustomRadioGroup

namespace {
// Items whose every change rebuilds the group's buttons.
class TGroupButtonStrings : public TStringList {
 public:
  // changed is called once the list has changed, outside any update batch.
  explicit TGroupButtonStrings(std::function<void()> changed) : changed_(std::move(changed)) {}
  void Changed() override {
    TStringList::Changed();
    // Changes made while UpdateCount() is not zero do not rebuild the buttons; the rebuild happens
    // on the change that arrives with the count at zero.
    if (UpdateCount() == 0 && changed_) changed_();
  }

 private:
  std::function<void()> changed_;
};
}  // namespace

void TCustomRadioGroup::DeclareProperties(TPropertyList& p) {
  p.Prop("Columns", &TCustomRadioGroup::Columns, &TCustomRadioGroup::SetColumns).Default(1);
  p.Prop("Items", &TCustomRadioGroup::Items, &TCustomRadioGroup::SetItems);
  p.Prop("ItemIndex", &TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex).Default(-1);
}

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner) : TCustomControl(owner) {
  width_ = 185;
  height_ = 105;
  color_ = clBtnFace;
  // The group owns this list, and every edit to it rebuilds the buttons through UpdateButtons.
  items_ = new TGroupButtonStrings([this] { UpdateButtons(); });
}

TCustomRadioGroup::~TCustomRadioGroup() {
  for (TRadioButton* b : buttons_) b->Free();
  buttons_.clear();
  delete items_;
}

TRadioButton* TCustomRadioGroup::Buttons(int index) const {
  if (index < 0 || index >= int(buttons_.size()))
    throw EListError(tess::Fmt("List index out of bounds (%d)", {index}));
  return buttons_[size_t(index)];
}

void TCustomRadioGroup::UpdateButtons() {
  // Guards ButtonClick against the clicks that SetChecked below may raise.
  updating_ = true;
  // Surplus buttons are freed from the end, so buttons_[i] always matches item i.
  while (int(buttons_.size()) > items_->Count()) {
    buttons_.back()->Free();
    buttons_.pop_back();
  }
  while (int(buttons_.size()) < items_->Count()) {
    // Created with no owner and parented to the group; the group frees each one itself, here or in
    // its destructor.
    auto* b = new TRadioButton(nullptr);
    b->SetParent(this);
    b->OnClick = TNotifyEvent::Func([this](TObject* s) { ButtonClick(s); });
    buttons_.push_back(b);
  }
  for (size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->SetCaption(items_->Get(int(i)));
    buttons_[i]->SetChecked(int(i) == itemIndex_);
  }
  // An index past the new item count means nothing is checked.
  if (itemIndex_ >= int(buttons_.size())) itemIndex_ = -1;
  updating_ = false;
  ArrangeButtons();
}

// Buttons fill the columns top to bottom, column by column. For example, 5 buttons in 2 columns on
// a 185x105 group give rows = 3, w = (185-16)/2 = 84 and h = (105-16-6)/3 = 27. Button 3 is then
// at column 1, row 0, so it goes to left 92, top 16, with size 80x20, since the height is capped
// at 20.
void TCustomRadioGroup::ArrangeButtons() {
  if (buttons_.empty()) return;
  int cols = std::max(1, columns_);
  int rows = (int(buttons_.size()) + cols - 1) / cols;
  int top = 16, w = (width_ - 16) / cols;
  int h = std::max(1, (height_ - top - 6) / rows);
  for (size_t i = 0; i < buttons_.size(); ++i) {
    int col = int(i) / rows, row = int(i) % rows;
    buttons_[i]->SetBounds(8 + col * w, top + row * h, w - 4, std::min(h, 20));
  }
}

void TCustomRadioGroup::SetColumns(int v) {
  // Values outside 1..16 are clamped, so the column count never divides by zero.
  columns_ = std::clamp(v, 1, 16);
  ArrangeButtons();
}

void TCustomRadioGroup::SetItemIndex(int v) {
  // Out-of-range values become -1. For example, SetItemIndex(5) with 3 buttons clears the
  // selection.
  if (v < -1 || v >= int(buttons_.size())) v = -1;
  if (v == itemIndex_) return;
  itemIndex_ = v;
  updating_ = true;
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->SetChecked(int(i) == v);
  updating_ = false;
  // Click fires only when the index actually changed.
  Click();
}

void TCustomRadioGroup::ButtonClick(TObject* sender) {
  if (updating_) return;
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i] == sender && buttons_[i]->Checked() && itemIndex_ != int(i)) {
      itemIndex_ = int(i);
      Click();
    }
}

void TCustomRadioGroup::WndProc(TMessage& m) {
  if (m.Msg == WM_SIZE) {
    // The base handler processes the resize first, and the buttons are then laid out again for the
    // new size.
    TCustomControl::WndProc(m);
    ArrangeButtons();
    return;
  }
  TCustomControl::WndProc(m);
}

void TCustomRadioGroup::Paint(HDC dc) {
  RECT r = ClientRect();
  HBRUSH b = CreateSolidBrush(ColorToRGB(color_));
  FillRect(dc, &r, b);
  DeleteObject(b);
  // The frame starts 7 pixels down, so its etched top line runs behind the caption.
  RECT frame{r.left, r.top + 7, r.right, r.bottom};
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  AnsiString text = Caption();
  if (text.empty()) return;
  HGDIOBJ old = SelectObject(dc, font_->Handle());
  RECT t{8, 0, 0, 0};
  // DT_CALCRECT only measures the text, extending t from (8,0) to fit it, and draws nothing.
  DrawTextA(dc, text.c_str(), int(text.size()), &t, DT_CALCRECT | DT_SINGLELINE);
  t.right += 2;
  // Opaque drawing in the group's colour blanks the frame line behind the caption, and the 2 extra
  // pixels add a gap after it.
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, ColorToRGB(color_));
  SetTextColor(dc, ColorToRGB(font_->Color()));
  DrawTextA(dc, text.c_str(), int(text.size()), &t, DT_SINGLELINE);
  SelectObject(dc, old);
}
