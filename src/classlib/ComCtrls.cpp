#include "classlib/ComCtrls.h"

#include <algorithm>

#include "platform/controls/commctrl.h"


namespace {
void EnsureCommonControls(DWORD classes) {
  INITCOMMONCONTROLSEX icc;
  icc.dwICC = classes;
  InitCommonControlsEx(&icc);
}
}  // namespace

// ---------------------------------------------------------------- TTrackBar

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner) {
  width_ = 150;
  height_ = 45;
  tabStop_ = true;
  controlStyle_.Exclude(csClickEvents);
  controlStyle_.Exclude(csSetCaption);
}

void TTrackBar::DeclareProperties(TPropertyList& p) {
  p.Prop("Min", &TTrackBar::Min, &TTrackBar::SetMin).Default(0);
  p.Prop("Max", &TTrackBar::Max, &TTrackBar::SetMax).Default(10);
  p.Prop("Position", &TTrackBar::Position, &TTrackBar::SetPosition).Default(0);
  p.Prop("PageSize", &TTrackBar::PageSize, &TTrackBar::SetPageSize).Default(2);
  p.Prop("LineSize", &TTrackBar::LineSize, &TTrackBar::SetLineSize).Default(1);
  p.Prop("Orientation", &TTrackBar::Orientation, &TTrackBar::SetOrientation).Default(trHorizontal);
  p.Prop("TickStyle", &TTrackBar::TickStyle, &TTrackBar::SetTickStyle).Default(tsAuto);
  p.Prop("TickMarks", &TTrackBar::TickMarks, &TTrackBar::SetTickMarks).Default(tmBottomRight);
}

void TTrackBar::CreateParams(TCreateParams& p) {
  EnsureCommonControls(ICC_BAR_CLASSES);
  TWinControl::CreateParams(p);
  CreateSubClass(p, TRACKBAR_CLASSA);
  p.Style &= ~DWORD(TBS_VERT | TBS_BOTH | TBS_LEFT | TBS_NOTICKS | TBS_AUTOTICKS);
  p.Style |= orientation_ == trVertical ? TBS_VERT : TBS_HORZ;
  if (tickStyle_ == tsNone) p.Style |= TBS_NOTICKS;
  else if (tickStyle_ == tsAuto) p.Style |= TBS_AUTOTICKS;
  if (tickMarks_ == tmBoth) p.Style |= TBS_BOTH;
  else if (tickMarks_ == tmTopLeft) p.Style |= TBS_TOP;
}

void TTrackBar::CreateWnd() {
  TWinControl::CreateWnd();
  SendMessageA(handle_, TBM_SETRANGEMIN, FALSE, min_);
  SendMessageA(handle_, TBM_SETRANGEMAX, FALSE, max_);
  SendMessageA(handle_, TBM_SETPAGESIZE, 0, pageSize_);
  SendMessageA(handle_, TBM_SETLINESIZE, 0, lineSize_);
  SendMessageA(handle_, TBM_SETPOS, TRUE, pos_);
}

void TTrackBar::DestroyWnd() {
  pos_ = Position();
  TWinControl::DestroyWnd();
}

int TTrackBar::Position() const {
  return handle_ ? int(SendMessageA(handle_, TBM_GETPOS, 0, 0)) : pos_;
}

void TTrackBar::SetParams(int pos, int min, int max) {
  if (max < min) max = min;
  pos = std::clamp(pos, min, max);
  bool changed = pos != Position();
  min_ = min;
  max_ = max;
  pos_ = pos;
  if (handle_) {
    SendMessageA(handle_, TBM_SETRANGEMIN, FALSE, min_);
    SendMessageA(handle_, TBM_SETRANGEMAX, TRUE, max_);
    SendMessageA(handle_, TBM_SETPOS, TRUE, pos_);
  }
  if (changed) Changed();
}

void TTrackBar::SetPageSize(int v) {
  pageSize_ = v;
  if (handle_) SendMessageA(handle_, TBM_SETPAGESIZE, 0, v);
}

void TTrackBar::SetLineSize(int v) {
  lineSize_ = v;
  if (handle_) SendMessageA(handle_, TBM_SETLINESIZE, 0, v);
}

void TTrackBar::SetOrientation(TTrackBarOrientation v) {
  if (v == orientation_) return;
  orientation_ = v;
  SetBounds(left_, top_, height_, width_);
  RecreateWnd();
}

void TTrackBar::SetTickStyle(TTickStyle v) {
  if (v == tickStyle_) return;
  tickStyle_ = v;
  RecreateWnd();
}

void TTrackBar::SetTickMarks(TTickMark v) {
  if (v == tickMarks_) return;
  tickMarks_ = v;
  RecreateWnd();
}

void TTrackBar::Changed() {
  if (OnChange) OnChange(this);
}

void TTrackBar::WndProc(TMessage& m) {
  if (m.Msg == CN_HSCROLL || m.Msg == CN_VSCROLL) {
    int pos = Position();
    if (pos != pos_) {
      pos_ = pos;
      Changed();
    }
    m.Result = 0;
    return;
  }
  TWinControl::WndProc(m);
}

// ---------------------------------------------------------------- TProgressBar

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {
  width_ = 150;
  height_ = 16;
  controlStyle_.Exclude(csSetCaption);
}

void TProgressBar::DeclareProperties(TPropertyList& p) {
  p.Prop("Min", &TProgressBar::Min, &TProgressBar::SetMin).Default(0);
  p.Prop("Max", &TProgressBar::Max, &TProgressBar::SetMax).Default(100);
  p.Prop("Position", &TProgressBar::Position, &TProgressBar::SetPosition).Default(0);
  p.Prop("Step", &TProgressBar::Step, &TProgressBar::SetStep).Default(10);
  p.Prop("Orientation", &TProgressBar::Orientation, &TProgressBar::SetOrientation).Default(pbHorizontal);
  p.Prop("Smooth", &TProgressBar::Smooth, &TProgressBar::SetSmooth).Default(0);
}

void TProgressBar::CreateParams(TCreateParams& p) {
  EnsureCommonControls(ICC_PROGRESS_CLASS);
  TWinControl::CreateParams(p);
  CreateSubClass(p, PROGRESS_CLASSA);
  if (orientation_ == pbVertical) p.Style |= PBS_VERTICAL;
  if (smooth_) p.Style |= PBS_SMOOTH;
}

void TProgressBar::CreateWnd() {
  TWinControl::CreateWnd();
  SendMessageA(handle_, PBM_SETRANGE32, WPARAM(min_), LPARAM(max_));
  SendMessageA(handle_, PBM_SETSTEP, WPARAM(step_), 0);
  SendMessageA(handle_, PBM_SETPOS, WPARAM(pos_), 0);
}

void TProgressBar::DestroyWnd() {
  pos_ = Position();
  TWinControl::DestroyWnd();
}

int TProgressBar::Position() const {
  return handle_ ? int(SendMessageA(handle_, PBM_GETPOS, 0, 0)) : pos_;
}

void TProgressBar::SetPosition(int v) {
  pos_ = std::clamp(v, min_, max_);
  if (handle_) SendMessageA(handle_, PBM_SETPOS, WPARAM(pos_), 0);
}

void TProgressBar::SetParams(int min, int max) {
  if (max < min) max = min;
  min_ = min;
  max_ = max;
  pos_ = std::clamp(Position(), min_, max_);
  if (handle_) {
    SendMessageA(handle_, PBM_SETRANGE32, WPARAM(min_), LPARAM(max_));
    SendMessageA(handle_, PBM_SETPOS, WPARAM(pos_), 0);
  }
}

void TProgressBar::SetStep(int v) {
  step_ = v;
  if (handle_) SendMessageA(handle_, PBM_SETSTEP, WPARAM(v), 0);
}

void TProgressBar::StepIt() { StepBy(step_); }

void TProgressBar::StepBy(int delta) {
  // Stepping past the end starts again from the beginning, as the window does.
  int pos = Position() + delta;
  if (pos > max_) pos = min_ + (pos - max_);
  SetPosition(pos);
}

void TProgressBar::SetOrientation(TProgressBarOrientation v) {
  if (v == orientation_) return;
  orientation_ = v;
  SetBounds(left_, top_, height_, width_);
  RecreateWnd();
}

void TProgressBar::SetSmooth(bool v) {
  if (v == smooth_) return;
  smooth_ = v;
  RecreateWnd();
}

// ---------------------------------------------------------------- TUpDown

TUpDown::TUpDown(TComponent* owner) : TWinControl(owner) {
  width_ = 17;
  height_ = 25;
  controlStyle_.Exclude(csClickEvents);
  controlStyle_.Exclude(csSetCaption);
}

void TUpDown::DeclareProperties(TPropertyList& p) {
  p.Prop("Min", &TUpDown::Min, &TUpDown::SetMin).Default(0);
  p.Prop("Max", &TUpDown::Max, &TUpDown::SetMax).Default(100);
  p.Prop("Position", &TUpDown::Position, &TUpDown::SetPosition).Default(0);
  p.Prop("Increment", &TUpDown::Increment, &TUpDown::SetIncrement).Default(1);
  p.Prop("Wrap", &TUpDown::Wrap, &TUpDown::SetWrap).Default(0);
  p.Prop("Orientation", &TUpDown::Orientation, &TUpDown::SetOrientation).Default(udVertical);
}

void TUpDown::CreateParams(TCreateParams& p) {
  EnsureCommonControls(ICC_UPDOWN_CLASS);
  TWinControl::CreateParams(p);
  CreateSubClass(p, UPDOWN_CLASSA);
  p.Style |= UDS_SETBUDDYINT | UDS_ARROWKEYS;
  if (wrap_) p.Style |= UDS_WRAP;
  if (orientation_ == udHorizontal) p.Style |= UDS_HORZ;
}

void TUpDown::CreateWnd() {
  TWinControl::CreateWnd();
  SendMessageA(handle_, UDM_SETRANGE32, WPARAM(min_), LPARAM(max_));
  SendMessageA(handle_, UDM_SETPOS32, 0, LPARAM(pos_));
  UDACCEL accel;
  accel.nInc = UINT(increment_);
  SendMessageA(handle_, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
  if (associate_) SendMessageA(handle_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(associate_->Handle()), 0);
}

void TUpDown::DestroyWnd() {
  pos_ = Position();
  TWinControl::DestroyWnd();
}

int TUpDown::Position() const {
  return handle_ ? int(SendMessageA(handle_, UDM_GETPOS32, 0, 0)) : pos_;
}

void TUpDown::SetPosition(int v) {
  pos_ = std::clamp(v, min_, max_);
  if (handle_) SendMessageA(handle_, UDM_SETPOS32, 0, LPARAM(pos_));
}

void TUpDown::SetMin(int v) {
  min_ = v;
  if (handle_) SendMessageA(handle_, UDM_SETRANGE32, WPARAM(min_), LPARAM(max_));
}

void TUpDown::SetMax(int v) {
  max_ = v;
  if (handle_) SendMessageA(handle_, UDM_SETRANGE32, WPARAM(min_), LPARAM(max_));
}

void TUpDown::SetIncrement(int v) {
  increment_ = v;
  if (handle_) {
    UDACCEL accel;
    accel.nInc = UINT(v);
    SendMessageA(handle_, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
  }
}

void TUpDown::SetWrap(bool v) {
  if (v == wrap_) return;
  wrap_ = v;
  RecreateWnd();
}

void TUpDown::SetOrientation(TUDOrientation v) {
  if (v == orientation_) return;
  orientation_ = v;
  RecreateWnd();
}

void TUpDown::SetAssociate(TWinControl* c) {
  if (associate_) associate_->RemoveFreeNotification(this);
  associate_ = c;
  if (c) c->FreeNotification(this);
  if (handle_) SendMessageA(handle_, UDM_SETBUDDY, c ? reinterpret_cast<WPARAM>(c->Handle()) : 0, 0);
}

void TUpDown::Notification(TComponent* c, TOperation op) {
  TWinControl::Notification(c, op);
  if (op == opRemove && c == associate_) {
    associate_ = nullptr;
    if (handle_) SendMessageA(handle_, UDM_SETBUDDY, 0, 0);
  }
}

void TUpDown::WndProc(TMessage& m) {
  if (m.Msg == CN_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
    if (hdr && hdr->code == UDN_DELTAPOS) {
      bool allow = true;
      if (OnChanging) OnChanging(this, allow);
      m.Result = allow ? 0 : 1;
      return;
    }
  }
  if (m.Msg == CN_HSCROLL || m.Msg == CN_VSCROLL) {
    int pos = Position();
    if (LOWORD(m.WParam) == TB_ENDTRACK || pos == pos_) {  // end of a press
      m.Result = 0;
      return;
    }
    TUDBtnType button = pos > pos_ ? btNext : btPrev;
    pos_ = pos;
    if (OnClick) OnClick(this, button);
    m.Result = 0;
    return;
  }
  TWinControl::WndProc(m);
}
