#include "classlib/ExtCtrls.h"

#include <algorithm>


void Frame3DRect(HDC dc, RECT& rect, TColor topColor, TColor bottomColor, int width) {
  HBRUSH top = CreateSolidBrush(ColorToRGB(topColor));
  HBRUSH bottom = CreateSolidBrush(ColorToRGB(bottomColor));
  for (int i = 0; i < width; ++i) {
    RECT r = rect;
    RECT t{r.left, r.top, r.right - 1, r.top + 1}, l{r.left, r.top, r.left + 1, r.bottom - 1};
    RECT b{r.left, r.bottom - 1, r.right, r.bottom}, rt{r.right - 1, r.top, r.right, r.bottom};
    FillRect(dc, &t, top);
    FillRect(dc, &l, top);
    FillRect(dc, &b, bottom);
    FillRect(dc, &rt, bottom);
    rect.left++;
    rect.top++;
    rect.right--;
    rect.bottom--;
  }
  DeleteObject(top);
  DeleteObject(bottom);
}

// ---------------------------------------------------------------- TCustomPanel

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  width_ = 185;
  height_ = 41;
  color_ = clBtnFace;
  parentColor_ = false;
  controlStyle_.Include(csOpaque);
}

void TCustomPanel::DeclareProperties(TPropertyList& p) {
  p.Prop("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter).Default(bvRaised);
  p.Prop("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner).Default(bvNone);
  p.Prop("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).Default(1);
  p.Prop("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth).Default(0);
  p.Prop("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment).Default(taCenter);
}

void TCustomPanel::Paint(HDC dc) {
  RECT r = ClientRect();
  auto bevel = [&](TBevelCut cut) {
    if (cut == bvNone) return;
    TColor top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
    TColor bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
    if (cut == bvSpace) top = bottom = color_;
    Frame3DRect(dc, r, top, bottom, bevelWidth_);
  };
  bevel(bevelOuter_);
  Frame3DRect(dc, r, color_, color_, borderWidth_);
  bevel(bevelInner_);
  HBRUSH b = CreateSolidBrush(ColorToRGB(color_));
  FillRect(dc, &r, b);
  DeleteObject(b);
  AnsiString text = Caption();
  if (text.empty()) return;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(enabled_ ? clBtnText : clBtnShadow));
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  UINT align = alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT;
  DrawTextA(dc, text.c_str(), int(text.size()), &r, DT_EXPANDTABS | DT_VCENTER | DT_SINGLELINE | align);
  SelectObject(dc, old);
}

// ---------------------------------------------------------------- TTimer

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  instance_ = MakeObjectInstance([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_TIMER) {
      try {
        if (enabled_ && OnTimer) OnTimer(this);
      } catch (...) {
        HandleControlException(this);
      }
      return 0;
    }
    return DefWindowProcA(h, m, w, l);
  });
}

TTimer::~TTimer() {
  if (window_) {
    KillTimer(window_, 1);
    DestroyWindow(window_);
  }
  FreeObjectInstance(instance_);
}

void TTimer::DeclareProperties(TPropertyList& p) {
  p.Prop("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(1);
  p.Prop("Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000);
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

void TTimer::UpdateTimer() {
  if (window_) KillTimer(window_, 1);
  if (!enabled_ || interval_ == 0 || !OnTimer) return;
  if (!window_ || !IsWindow(window_)) {
    HINSTANCE inst = GetModuleHandleA(nullptr);
    WNDCLASSA wc;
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
  if (!SetTimer(window_, 1, interval_, nullptr)) throw EOutOfResources("Not enough timers available");
}
