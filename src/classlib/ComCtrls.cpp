/*
 * Wraps the common-controls trackbar, progress bar, up-down, tab, status bar and tree view windows
 * as components that keep their settings in fields and push them to the window whenever one
 * exists. Most of these classes follow one cycle: CreateParams turns fields into window styles,
 * CreateWnd sends the stored values to the new window, setters update both field and window, and
 * DestroyWnd copies live state (positions, tabs, selection, expansion) back into fields so that
 * RecreateWnd, used when a creation style changes, loses nothing. Notifications reflected back as
 * CN_ messages become the components' events. Tab sheets register with a page control that keeps
 * them in order and shows one at a time. Tree nodes are owned by a node collection, outlive
 * windows and are re-inserted into each new tree window, which fetches their text through
 * callbacks.
 */
#include "classlib/ComCtrls.h"

#include <algorithm>
#include <functional>

#include "classlib/ActnList.h"
#include "platform/controls/commctrl.h"
#include "platform/rtl/scope.h"


namespace {
// Asks the common-controls library to register the window classes named by the ICC_ flags; each
// CreateParams calls it before naming its class so the class exists when the window is made.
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
  // Click events and caption setting are excluded; movement is reported through OnChange instead.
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
  // The orientation, tick and side bits are cleared first so nothing left by the base parameters
  // conflicts, then one choice of each is set.
  p.Style &= ~DWORD(TBS_VERT | TBS_BOTH | TBS_LEFT | TBS_NOTICKS | TBS_AUTOTICKS);
  p.Style |= orientation_ == trVertical ? TBS_VERT : TBS_HORZ;
  // tsNone hides ticks and tsAuto has the window put one at each increment of the range; any other
  // style sets neither bit.
  if (tickStyle_ == tsNone) p.Style |= TBS_NOTICKS;
  else if (tickStyle_ == tsAuto) p.Style |= TBS_AUTOTICKS;
  // tmBoth draws ticks on both sides and tmTopLeft on the top or left; tmBottomRight sets no bit
  // because that is the window's default side.
  if (tickMarks_ == tmBoth) p.Style |= TBS_BOTH;
  else if (tickMarks_ == tmTopLeft) p.Style |= TBS_TOP;
}

void TTrackBar::CreateWnd() {
  TWinControl::CreateWnd();
  // The range goes in before the position so TBM_SETPOS is checked against the stored range and
  // not the window's initial one; the FALSE flags skip redraws until the final position message
  // redraws once.
  SendMessageA(handle_, TBM_SETRANGEMIN, FALSE, min_);
  SendMessageA(handle_, TBM_SETRANGEMAX, FALSE, max_);
  SendMessageA(handle_, TBM_SETPAGESIZE, 0, pageSize_);
  SendMessageA(handle_, TBM_SETLINESIZE, 0, lineSize_);
  SendMessageA(handle_, TBM_SETPOS, TRUE, pos_);
}

void TTrackBar::DestroyWnd() {
  // The live position is read back before the window goes, so a rebuild after an orientation or
  // tick change restores it in CreateWnd.
  pos_ = Position();
  TWinControl::DestroyWnd();
}

int TTrackBar::Position() const {
  // While a window exists it decides, because the user may have dragged the thumb since pos_ was
  // last stored.
  return handle_ ? int(SendMessageA(handle_, TBM_GETPOS, 0, 0)) : pos_;
}

// Sets position and range together so one call cannot leave the position outside the range. A
// reversed range collapses to min: SetParams(5, 10, 3) makes max 10 and clamps the position to 10.
// OnChange fires only when the clamped position differs from the one before the call.
void TTrackBar::SetParams(int pos, int min, int max) {
  if (max < min) max = min;
  pos = std::clamp(pos, min, max);
  bool changed = pos != Position();
  min_ = min;
  max_ = max;
  pos_ = pos;
  if (handle_) {
    SendMessageA(handle_, TBM_SETRANGEMIN, FALSE, min_);
    // Only the second range message asks for a redraw, so the bar repaints once for the new range.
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
  // Width and height are swapped so a horizontal bar turns into a vertical one of the same size;
  // the window is then rebuilt because orientation is a creation style.
  SetBounds(left_, top_, height_, width_);
  RecreateWnd();
}

void TTrackBar::SetTickStyle(TTickStyle v) {
  // Tick style and tick marks are creation styles, so a change needs a new window; equal values
  // return early to avoid a needless rebuild.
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
  // The parent reflects the trackbar's scroll messages back as CN_HSCROLL or CN_VSCROLL. Comparing
  // with pos_ makes OnChange fire once per real move and not for each scroll code, such as the end
  // of a drag.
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
  // Orientation and smoothness are creation styles; their setters rebuild the window.
  if (orientation_ == pbVertical) p.Style |= PBS_VERTICAL;
  if (smooth_) p.Style |= PBS_SMOOTH;
}

void TProgressBar::CreateWnd() {
  TWinControl::CreateWnd();
  // The 32-bit range message carries both bounds in wParam and lParam; step and then position
  // follow, so the position is taken within the new range.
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
  // Clamped against the stored range, so pos_ always lies within min_ and max_.
  pos_ = std::clamp(v, min_, max_);
  if (handle_) SendMessageA(handle_, PBM_SETPOS, WPARAM(pos_), 0);
}

// A reversed range collapses to min, as in the trackbar. The current position is clamped into the
// new range: with position 80, SetParams(0, 50) leaves 50. Unlike the trackbar version, no event
// is raised.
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
  // With range 0 to 100, position 95 and a step of 10, pos is 105, which becomes 0 + 5 = 5.
  if (pos > max_) pos = min_ + (pos - max_);
  SetPosition(pos);
}

void TProgressBar::SetOrientation(TProgressBarOrientation v) {
  if (v == orientation_) return;
  orientation_ = v;
  // Width and height are swapped so the bar keeps its size when turned, then the window is rebuilt
  // for the new creation style.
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
  // UDS_SETBUDDYINT makes the control write its position as text into the buddy window, and
  // UDS_ARROWKEYS lets the up and down arrow keys step it.
  p.Style |= UDS_SETBUDDYINT | UDS_ARROWKEYS;
  if (wrap_) p.Style |= UDS_WRAP;
  if (orientation_ == udHorizontal) p.Style |= UDS_HORZ;
}

void TUpDown::CreateWnd() {
  TWinControl::CreateWnd();
  // The 32-bit range and position messages keep values beyond 16 bits intact.
  SendMessageA(handle_, UDM_SETRANGE32, WPARAM(min_), LPARAM(max_));
  SendMessageA(handle_, UDM_SETPOS32, 0, LPARAM(pos_));
  // One accelerator entry is sent, whose nInc is increment_, the amount each press moves the
  // position.
  UDACCEL accel;
  accel.nInc = UINT(increment_);
  SendMessageA(handle_, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
  // The buddy can only be attached once the new window exists; SetAssociate covers an associate
  // set while a window is already up.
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
  // Min and max go together because the range message always carries both bounds.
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

// Moves the free notification from the old associate to the new one so Notification can drop the
// pointer if the associate is destroyed first. A null control detaches the buddy from the window.
void TUpDown::SetAssociate(TWinControl* c) {
  if (associate_) associate_->RemoveFreeNotification(this);
  associate_ = c;
  if (c) c->FreeNotification(this);
  if (handle_) SendMessageA(handle_, UDM_SETBUDDY, c ? reinterpret_cast<WPARAM>(c->Handle()) : 0, 0);
}

void TUpDown::Notification(TComponent* c, TOperation op) {
  TWinControl::Notification(c, op);
  // When the associate is being freed, both associate_ and the window's buddy are cleared so
  // neither keeps a freed control.
  if (op == opRemove && c == associate_) {
    associate_ = nullptr;
    if (handle_) SendMessageA(handle_, UDM_SETBUDDY, 0, 0);
  }
}

void TUpDown::WndProc(TMessage& m) {
  if (m.Msg == CN_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
    // UDN_DELTAPOS arrives before the position changes; returning 1 makes the window discard the
    // change, so OnChanging can veto a press by setting allow to false.
    if (hdr && hdr->code == UDN_DELTAPOS) {
      bool allow = true;
      if (OnChanging) OnChanging(this, allow);
      m.Result = allow ? 0 : 1;
      return;
    }
  }
  // Scroll messages arrive after the position has changed. Comparing it with pos_ tells which
  // arrow was pressed: 4 to 5 reports btNext, 5 to 4 btPrev; a message with no change is ignored.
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

// ---------------------------------------------------------------- tab strings

HWND TTabStrings::Wnd() const { return owner_->Handle(); }

// The tab window holds the only copy of the list, so each call goes to the owner's window.
int TTabStrings::GetCount() const { return int(SendMessageA(Wnd(), TCM_GETITEMCOUNT, 0, 0)); }

AnsiString TTabStrings::Get(int index) const {
  // Text longer than the buffer is cut to fit; the zeroed buffer makes an empty tab read as an
  // empty string.
  char buf[4096] = {};
  TCITEMA item;
  item.mask = TCIF_TEXT;
  item.pszText = buf;
  item.cchTextMax = sizeof buf;
  // TCM_GETITEM returns zero for an index outside the list, which becomes EListError.
  if (!SendMessageA(Wnd(), TCM_GETITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&item)))
    throw EListError(tess::Fmt("List index out of bounds (%d)", {index}));
  return item.pszText ? AnsiString(item.pszText) : AnsiString();
}

TObject* TTabStrings::GetObject(int index) const {
  TCITEMA item;
  item.mask = TCIF_PARAM;
  if (!SendMessageA(Wnd(), TCM_GETITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&item)))
    throw EListError(tess::Fmt("List index out of bounds (%d)", {index}));
  // The item's lParam carries the pointer stored by PutObject; page controls keep each tab's sheet
  // there.
  return reinterpret_cast<TObject*>(item.lParam);
}

void TTabStrings::PutObject(int index, TObject* obj) {
  TCITEMA item;
  item.mask = TCIF_PARAM;
  // The pointer is stored in the item's lParam; the tab does not own the object.
  item.lParam = reinterpret_cast<LPARAM>(obj);
  if (!SendMessageA(Wnd(), TCM_SETITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&item)))
    throw EListError(tess::Fmt("List index out of bounds (%d)", {index}));
}

void TTabStrings::Put(int index, const AnsiString& s) {
  TCITEMA item;
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>(s.c_str());
  if (!SendMessageA(Wnd(), TCM_SETITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&item)))
    throw EListError(tess::Fmt("List index out of bounds (%d)", {index}));
  // Text and tab count changes can change the tab area's size, so the owner realigns its children
  // to the new display area.
  owner_->Realign();
}

void TTabStrings::Insert(int index, const AnsiString& s) {
  TCITEMA item;
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>(s.c_str());
  // TCM_INSERTITEM returns the new index or -1 on failure.
  if (SendMessageA(Wnd(), TCM_INSERTITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&item)) < 0)
    throw EOutOfResources(tess::Fmt("Failed to add tab %s", {s}));
  owner_->Realign();
}

void TTabStrings::Delete(int index) {
  if (!SendMessageA(Wnd(), TCM_DELETEITEM, WPARAM(index), 0))
    throw EListError(tess::Fmt("List index out of bounds (%d)", {index}));
  owner_->Realign();
}

void TTabStrings::Clear() {
  // Removes every tab at once; there is no index to check, so this never throws.
  SendMessageA(Wnd(), TCM_DELETEALLITEMS, 0, 0);
  owner_->Realign();
}

// ---------------------------------------------------------------- TCustomTabControl

TCustomTabControl::TCustomTabControl(TComponent* owner)
    : TWinControl(owner), tabs_(std::make_unique<TTabStrings>(this)) {
  width_ = 289;
  height_ = 193;
  tabStop_ = true;
  color_ = clBtnFace;
  // Accepts child controls so pages and other controls can sit in the tab area.
  controlStyle_.Include(csAcceptsControls);
  controlStyle_.Exclude(csClickEvents);
  controlStyle_.Exclude(csSetCaption);
}

TCustomTabControl::~TCustomTabControl() = default;

void TCustomTabControl::CreateParams(TCreateParams& p) {
  EnsureCommonControls(ICC_TAB_CLASSES);
  TWinControl::CreateParams(p);
  CreateSubClass(p, WC_TABCONTROLA);
  // WS_CLIPCHILDREN keeps the tab window from painting over the children in its display area.
  p.Style |= WS_CLIPCHILDREN;
  // tsButtons and tsFlatButtons both show buttons; only tsFlatButtons adds the flat look.
  if (style_ != tsTabs) p.Style |= TCS_BUTTONS;
  if (style_ == tsFlatButtons) p.Style |= TCS_FLATBUTTONS;
  if (tabPosition_ == tpBottom || tabPosition_ == tpRight) p.Style |= TCS_BOTTOM;
  // tpRight sets both TCS_BOTTOM and TCS_VERTICAL, giving vertical tabs on the right, while tpLeft
  // sets only TCS_VERTICAL; vertical tabs also get TCS_MULTILINE.
  if (tabPosition_ == tpLeft || tabPosition_ == tpRight) p.Style |= TCS_VERTICAL | TCS_MULTILINE;
}

void TCustomTabControl::CreateWnd() {
  TWinControl::CreateWnd();
  // Tabs parked by DestroyWnd go back with their objects and the old selection. parked_ is cleared
  // first so TabIndexValue reads from the window from here on.
  if (parked_) {
    parked_ = false;
    for (size_t i = 0; i < parkedTabs_.size(); ++i) {
      tabs_->Insert(int(i), parkedTabs_[i].first);
      tabs_->PutObject(int(i), parkedTabs_[i].second);
    }
    parkedTabs_.clear();
    SendMessageA(handle_, TCM_SETCURSEL, WPARAM(parkedIndex_), 0);
  }
}

void TCustomTabControl::DestroyWnd() {
  // The tab items die with the window, so text, objects and the selected index are copied out;
  // TabIndexValue answers from parkedIndex_ until the next window exists.
  parkedTabs_.clear();
  for (int i = 0; i < tabs_->Count(); ++i) parkedTabs_.emplace_back(tabs_->Get(i), tabs_->Objects(i));
  parkedIndex_ = TabIndexValue();
  parked_ = true;
  TWinControl::DestroyWnd();
}

void TCustomTabControl::SetStyle(TTabStyle v) {
  if (v == style_) return;
  style_ = v;
  RecreateWnd();
}

void TCustomTabControl::SetTabPosition(TTabPosition v) {
  if (v == tabPosition_) return;
  tabPosition_ = v;
  RecreateWnd();
}

RECT TCustomTabControl::DisplayRect() {
  RECT r{0, 0, width_, height_};
  // Without a window the whole control counts as the display area. With one, TCM_ADJUSTRECT with
  // FALSE shrinks the client rect to the part not covered by the tabs.
  if (!handle_) return r;
  GetClientRect(handle_, &r);
  SendMessageA(handle_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  return r;
}

int TCustomTabControl::TabIndexValue() const {
  // -1 means no tab is selected, both from the window and when nothing was parked.
  if (!handle_) return parked_ ? parkedIndex_ : -1;
  return int(SendMessageA(handle_, TCM_GETCURSEL, 0, 0));
}

void TCustomTabControl::SetTabIndexValue(int v) { SendMessageA(Handle(), TCM_SETCURSEL, WPARAM(v), 0); }

void TCustomTabControl::AlignControls(TControl* control, RECT& rect) {
  // Children are aligned within the display area instead of the whole control, so they do not
  // cover the tabs.
  rect = DisplayRect();
  TWinControl::AlignControls(control, rect);
}

bool TCustomTabControl::CanChange() {
  bool allow = true;
  // OnChanging may set allow to false to keep the current tab.
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TCustomTabControl::Change() {
  if (OnChange) OnChange(this);
}

void TCustomTabControl::WndProc(TMessage& m) {
  if (m.Msg == CN_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
    // TCN_SELCHANGING comes before the selection moves, and returning 1 keeps the old tab;
    // TCN_SELCHANGE comes after the new tab is selected.
    if (hdr && hdr->code == TCN_SELCHANGING) {
      m.Result = CanChange() ? 0 : 1;
      return;
    }
    if (hdr && hdr->code == TCN_SELCHANGE) {
      Change();
      m.Result = 0;
      return;
    }
  }
  TWinControl::WndProc(m);
}

// ---------------------------------------------------------------- TTabSheet

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  // Sheets start hidden and fill their parent's client area; the page control shows only the
  // active one.
  visible_ = false;
  color_ = clBtnFace;
  controlStyle_.Include(csAcceptsControls);
  align_ = alClient;
}

TTabSheet::~TTabSheet() {
  // Unregisters from the page control so its page list never holds a freed sheet.
  if (pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::DeclareProperties(TPropertyList& p) {
  p.Prop("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible).Default(1);
}

void TTabSheet::SetParentComponent(TComponent* parent) {
  // When a stream names a page control as parent, the sheet joins it as a page rather than only as
  // a child control.
  if (auto* pc = dynamic_cast<TPageControl*>(parent)) SetPageControl(pc);
  else TWinControl::SetParentComponent(parent);
}

// Leaving the old control removes the sheet from its list and may pick a new active page there;
// InsertPage then appends it to the new control and sets pageControl_. A null control only
// detaches.
void TTabSheet::SetPageControl(TPageControl* p) {
  if (p == pageControl_) return;
  if (pageControl_) pageControl_->RemovePage(this);
  SetParent(p);
  if (p) p->InsertPage(this);
}

void TTabSheet::SetTabVisible(bool v) {
  if (v == tabVisible_) return;
  tabVisible_ = v;
  // The tabs are rebuilt so this sheet's tab appears or disappears. Hiding the active sheet's tab
  // moves the selection to the next sheet with a visible tab, or to none if no other remains.
  if (pageControl_) {
    pageControl_->UpdateTabs();
    if (!v && pageControl_->activePage_ == this) pageControl_->SetActivePage(pageControl_->FindNextPage(this, true, true));
  }
}

int TTabSheet::PageIndex() const {
  // Counts every sheet, visible tab or not; a sheet outside any page control gives -1.
  if (!pageControl_) return -1;
  auto& l = pageControl_->pages_;
  return int(std::find(l.begin(), l.end(), this) - l.begin());
}

int TTabSheet::TabIndex() const {
  // Counts only sheets with visible tabs before this one: with pages A (visible), B (hidden), C
  // (visible), C has page index 2 and tab index 1. A sheet with a hidden tab has no tab and gives
  // -1.
  if (!pageControl_ || !tabVisible_) return -1;
  int n = 0;
  for (TTabSheet* p : pageControl_->pages_) {
    if (p == this) return n;
    if (p->tabVisible_) ++n;
  }
  return -1;
}

void TTabSheet::WndProc(TMessage& m) {
  // A caption change is copied to the sheet's tab when it has one and the page control has a
  // window; otherwise the next UpdateTabs picks the caption up.
  if (m.Msg == CM_TEXTCHANGED && pageControl_) {
    int t = TabIndex();
    if (t >= 0 && pageControl_->HandleAllocated()) pageControl_->tabs_->Put(t, Caption());
  }
  TWinControl::WndProc(m);
}

// ---------------------------------------------------------------- TPageControl

TPageControl::TPageControl(TComponent* owner) : TCustomTabControl(owner) {}

void TPageControl::DeclareProperties(TPropertyList& p) {
  // A reference: set once every page has been read.
  p.Prop("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
}

void TCustomTabControl::DeclareProperties(TPropertyList& p) {
  p.Prop("Style", &TCustomTabControl::Style, &TCustomTabControl::SetStyle).Default(tsTabs);
  p.Prop("TabPosition", &TCustomTabControl::TabPosition, &TCustomTabControl::SetTabPosition).Default(tpTop);
  p.Event("OnChange", &TCustomTabControl::OnChange);
  p.Event("OnChanging", &TCustomTabControl::OnChanging);
}

void TTabControl::DeclareProperties(TPropertyList& p) {
  p.Prop("Tabs", &TTabControl::Tabs, &TTabControl::SetTabs);
  // -1 stands for no selected tab, matching TabIndexValue.
  p.Prop("TabIndex", &TTabControl::TabIndex, &TTabControl::SetTabIndex).Default(-1);
}

void TStatusPanel::DeclareProperties(TPropertyList& p) {
  p.Prop("Text", &TStatusPanel::Text, &TStatusPanel::SetText);
  p.Prop("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth).Default(50);
}

void TStatusBar::DeclareProperties(TPropertyList& p) {
  // The panels collection has no setter; it is edited in place.
  p.Prop("Panels", &TStatusBar::Panels);
  p.Prop("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel).Default(0);
  p.Prop("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
  p.Prop("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip).Default(1);
  p.Prop("AutoHint", &TStatusBar::AutoHint, &TStatusBar::SetAutoHint).Default(0);
}

TPageControl::~TPageControl() {
  // Sheets may outlive the control; clearing their back pointers keeps their destructors from
  // calling RemovePage on a freed control.
  for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
}

TTabSheet* TPageControl::Pages(int index) const {
  if (index < 0 || index >= int(pages_.size()))
    throw EListError(tess::Fmt("List index out of bounds (%d)", {index}));
  return pages_[size_t(index)];
}

// New sheets are appended, so page order is the order of insertion. The first added sheet with a
// visible tab becomes active while none is.
void TPageControl::InsertPage(TTabSheet* p) {
  pages_.push_back(p);
  p->pageControl_ = this;
  UpdateTabs();
  if (!activePage_ && p->tabVisible_) SetActivePage(p);
}

// The successor is chosen before the sheet leaves the list, since FindNextPage needs its index;
// when the sheet itself is the only candidate, none is chosen. Removing a sheet that is not active
// keeps the active page. During the control's own destruction the tabs and selection are left
// alone.
void TPageControl::RemovePage(TTabSheet* p) {
  auto it = std::find(pages_.begin(), pages_.end(), p);
  if (it == pages_.end()) return;
  TTabSheet* next = activePage_ == p ? FindNextPage(p, true, true) : activePage_;
  if (next == p) next = nullptr;
  pages_.erase(it);
  p->pageControl_ = nullptr;
  if (!ComponentState().Contains(csDestroying)) {
    UpdateTabs();
    activePage_ = nullptr;
    SetActivePage(next);
  }
}

// Rebuilds every tab from scratch: one per sheet with a visible tab, in page order, each carrying
// its sheet in the tab's object slot so Change can map a tab back to its sheet. The selection
// becomes -1 when there is no active page or its tab is hidden.
void TPageControl::UpdateTabs() {
  if (!handle_ || ComponentState().Contains(csDestroying)) return;
  SendMessageA(handle_, TCM_DELETEALLITEMS, 0, 0);
  int n = 0;
  for (TTabSheet* p : pages_) {
    if (!p->tabVisible_) continue;
    tabs_->Insert(n, p->Caption());
    tabs_->PutObject(n, p);
    ++n;
  }
  int t = activePage_ ? activePage_->TabIndex() : -1;
  SendMessageA(handle_, TCM_SETCURSEL, WPARAM(t), 0);
  Realign();
}

void TPageControl::CreateWnd() {
  parked_ = false;  // the tabs come from the pages
  TCustomTabControl::CreateWnd();
  // The new window is filled from pages_, not from parked tabs.
  UpdateTabs();
}

void TPageControl::AlignControls(TControl* control, RECT& rect) {
  rect = DisplayRect();
  // Every sheet gets the full display rect, whether shown or not, so switching pages needs no
  // resize.
  for (TTabSheet* p : pages_) p->SetBounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  TCustomTabControl::AlignControls(control, rect);
}

int TPageControl::ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int v) {
  // An index outside the page list selects no page rather than throwing.
  SetActivePage(v >= 0 && v < int(pages_.size()) ? pages_[size_t(v)] : nullptr);
}

void TPageControl::SetActivePage(TTabSheet* page) {
  // A sheet that belongs to another page control, or to none, is ignored. Null is allowed: it
  // clears the selection and hides every sheet.
  if (page && page->pageControl_ != this) return;
  activePage_ = page;
  if (handle_) SendMessageA(handle_, TCM_SETCURSEL, WPARAM(page ? page->TabIndex() : -1), 0);
  ShowActive();
}

void TPageControl::ShowActive() {
  // The active page is shown; every other page is hidden.
  if (activePage_) activePage_->SetVisible(true);
  for (TTabSheet* p : pages_)
    if (p != activePage_) p->SetVisible(false);
  // BringToFront puts the active sheet above other children sharing the display area.
  if (activePage_) activePage_->BringToFront();
}

// Walks the page list in a circle from cur, at most once round, and returns the first sheet that
// passes the visibility check; cur itself is reached last. With four pages and cur at index 2,
// going forward checks 3, 0, 1, then 2. With no cur, forward begins at index 0 and backward at the
// last page. Returns null for an empty list or when no tab is visible.
TTabSheet* TPageControl::FindNextPage(TTabSheet* cur, bool goForward, bool checkTabVisible) const {
  int n = int(pages_.size());
  if (n == 0) return nullptr;
  int start = cur ? cur->PageIndex() : (goForward ? n - 1 : 0);
  int i = start;
  for (int step = 0; step < n; ++step) {
    i = goForward ? (i + 1) % n : (i - 1 + n) % n;
    TTabSheet* p = pages_[size_t(i)];
    if (!checkTabVisible || p->tabVisible_) return p;
  }
  return nullptr;
}

void TPageControl::SelectNextPage(bool goForward) {
  TTabSheet* next = FindNextPage(activePage_, goForward, true);
  // OnChanging may veto; OnChange fires only when a different page was actually chosen.
  if (next && next != activePage_ && CanChange()) {
    SetActivePage(next);
    TCustomTabControl::Change();
  }
}

void TPageControl::Change() {
  // The window's selection decides the page: the tab's object slot holds the sheet that UpdateTabs
  // stored. An index outside the tab list leaves no active page.
  int t = TabIndexValue();
  TTabSheet* page = nullptr;
  if (t >= 0 && t < tabs_->Count()) page = static_cast<TTabSheet*>(tabs_->Objects(t));
  activePage_ = page;
  ShowActive();
  TCustomTabControl::Change();
}

// ---------------------------------------------------------------- TStatusBar

void TStatusPanels::Update(TCollectionItem*) {
  // Any change to a panel or to the collection refreshes the whole bar; with no bar nothing is
  // refreshed.
  if (bar_) bar_->UpdatePanels();
}

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner), panels_(std::make_unique<TStatusPanels>(this)) {
  height_ = 19;
  width_ = 200;
  align_ = alBottom;
  color_ = clBtnFace;
  controlStyle_.Exclude(csSetCaption);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::CreateParams(TCreateParams& p) {
  EnsureCommonControls(ICC_BAR_CLASSES);
  TWinControl::CreateParams(p);
  CreateSubClass(p, STATUSCLASSNAMEA);
  // These styles keep the window from placing and sizing itself, leaving position and size to the
  // control's bounds and align_, which defaults to alBottom.
  p.Style |= CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NOMOVEY;
  if (sizeGrip_) p.Style |= SBARS_SIZEGRIP;
}

void TStatusBar::CreateWnd() {
  TWinControl::CreateWnd();
  UpdatePanels();
}

void TStatusBar::UpdatePanels() {
  if (!handle_) return;
  // SB_SIMPLE switches between the one-text simple mode and panel mode; in simple mode only the
  // simple text is sent and the panels are left as they are.
  SendMessageA(handle_, SB_SIMPLE, simplePanel_, 0);
  if (simplePanel_) {
    SendMessageA(handle_, SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>(simpleText_.c_str()));
    return;
  }
  // SB_SETPARTS takes each part's right edge: running totals of the panel widths, with -1 for the
  // last part so it reaches the bar's right end. Widths 50, 80 and 30 give {50, 130, -1}. With no
  // panels one part, {-1}, fills the bar.
  int n = std::max(1, panels_->Count());
  std::vector<int> rights(size_t(n), -1);
  int x = 0;
  for (int i = 0; i < panels_->Count(); ++i) {
    x += panels_->Items(i)->Width();
    rights[size_t(i)] = i == panels_->Count() - 1 ? -1 : x;
  }
  SendMessageA(handle_, SB_SETPARTS, WPARAM(n), reinterpret_cast<LPARAM>(rights.data()));
  for (int i = 0; i < panels_->Count(); ++i)
    SendMessageA(handle_, SB_SETTEXTA, WPARAM(i), reinterpret_cast<LPARAM>(panels_->Items(i)->Text().c_str()));
}

void TStatusBar::WndProc(TMessage& m) {
  // With AutoHint on, a hint action's text goes to the simple panel, switching simple mode on when
  // there are no panels, or else to the first panel; Result 1 marks the hint as handled here.
  if (m.Msg == CM_ACTIONEXECUTE && autoHint_) {
    auto* a = reinterpret_cast<TBasicAction*>(m.LParam);
    if (a && a->Is<THintAction>()) {
      AnsiString h = static_cast<THintAction*>(a)->Hint();
      if (simplePanel_ || panels_->Count() == 0) {
        if (!simplePanel_) SetSimplePanel(true);
        SetSimpleText(h);
      } else {
        panels_->Items(0)->SetText(h);
      }
      m.Result = 1;
      return;
    }
  }
  TWinControl::WndProc(m);
}

void TStatusBar::SetSimplePanel(bool v) {
  // There is no early return: every call resends the parts or the simple text.
  simplePanel_ = v;
  UpdatePanels();
}

void TStatusBar::SetSimpleText(const AnsiString& v) {
  simpleText_ = v;
  // In panel mode the text is only stored; UpdatePanels sends it once simple mode is switched on.
  if (handle_ && simplePanel_) SendMessageA(handle_, SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>(v.c_str()));
}

void TStatusBar::SetSizeGrip(bool v) {
  if (v == sizeGrip_) return;
  sizeGrip_ = v;
  RecreateWnd();
}

// ---------------------------------------------------------------- TTreeNode

TTreeNode::~TTreeNode() {
  // A node owns its children, so deleting one frees its whole subtree. Window items are not
  // touched here; TTreeNodes::Delete and Clear remove them first.
  for (TTreeNode* c : children_) delete c;
}

// The tree view is reached through the owning collection; a node without one has no tree view.
TCustomTreeView* TTreeNode::TreeView() const { return owner_ ? owner_->Owner() : nullptr; }

namespace {
// Null when the node has no tree view or the tree view has no window, so callers only update
// cached fields.
HWND TreeWnd(const TTreeNode* n) {
  TCustomTreeView* tv = n->TreeView();
  return tv && tv->HandleAllocated() ? tv->WindowHandle() : nullptr;
}
}  // namespace

// The text lives in text_; the item is pointed at the text callback and repainted, so the window
// fetches the new text through TVN_GETDISPINFO, which AnswerDispInfo answers.
void TTreeNode::SetText(const AnsiString& v) {
  text_ = v;
  if (HWND h = TreeWnd(this); h && item_) {
    // The window asks for the new text.
    TVITEMA it;
    it.mask = TVIF_TEXT;
    it.hItem = item_;
    it.pszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(h, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
    InvalidateRect(h, nullptr, TRUE);
  }
}

TTreeNode* TTreeNode::Item(int index) const {
  if (index < 0 || index >= int(children_.size()))
    throw EListError(tess::Fmt("List index out of bounds (%d)", {index}));
  return children_[size_t(index)];
}

// Position among the siblings: the parent's children, or the collection's roots for a top-level
// node, found by linear search.
int TTreeNode::Index() const {
  const auto& l = parent_ ? parent_->children_ : owner_->roots_;
  return int(std::find(l.begin(), l.end(), this) - l.begin());
}

// Depth: 0 for a root, 1 for its child, and so on.
int TTreeNode::Level() const {
  int n = 0;
  for (TTreeNode* p = parent_; p; p = p->parent_) ++n;
  return n;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& l = parent_ ? parent_->children_ : owner_->roots_;
  size_t i = size_t(Index()) + 1;
  // Null after the last sibling.
  return i < l.size() ? l[i] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const auto& l = parent_ ? parent_->children_ : owner_->roots_;
  int i = Index();
  return i > 0 ? l[size_t(i - 1)] : nullptr;
}

// A pre-order step: the first child if any, otherwise the next sibling of the nearest node, this
// one or an ancestor, that has one. For roots A (children A1, A2) and B the walk is A, A1, A2, B,
// then null.
TTreeNode* TTreeNode::GetNext() const {
  if (!children_.empty()) return children_.front();
  for (const TTreeNode* n = this; n; n = n->parent_)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

bool TTreeNode::Expanded() const {
  HWND h = TreeWnd(this);
  // The window is asked when the node has an item, since the user may have toggled it; otherwise
  // the cached flag is returned.
  if (!h || !item_) return expanded_;
  return (SendMessageA(h, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item_), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

void TTreeNode::SetExpanded(bool v) {
  // The flag is cached either way, so a node expanded before any window exists is expanded when
  // InsertIntoWindow adds it.
  expanded_ = v;
  if (HWND h = TreeWnd(this); h && item_)
    SendMessageA(h, TVM_EXPAND, v ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(item_));
}

// With recurse the flag is set on every descendant, including those without children.
void TTreeNode::Expand(bool recurse) {
  SetExpanded(true);
  if (recurse)
    for (TTreeNode* c : children_) c->Expand(true);
}

void TTreeNode::Collapse(bool recurse) {
  SetExpanded(false);
  if (recurse)
    for (TTreeNode* c : children_) c->Collapse(true);
}

bool TTreeNode::Selected() const {
  TCustomTreeView* tv = TreeView();
  return tv && tv->Selected() == this;
}

void TTreeNode::SetSelected(bool v) {
  // False selects no node in the tree, whichever node was selected.
  if (TCustomTreeView* tv = TreeView()) tv->SetSelected(v ? this : nullptr);
}

void TTreeNode::EditText() {
  // Starts label editing in the window; the window then sends TVN_BEGINLABELEDIT, which CanEdit
  // may refuse.
  if (HWND h = TreeWnd(this); h && item_) SendMessageA(h, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(item_));
}

// The node is freed by this call and must not be used afterwards.
void TTreeNode::Delete() { owner_->Delete(this); }

// ---------------------------------------------------------------- TTreeNodes

TTreeNodes::~TTreeNodes() {
  // Deleting each root frees all nodes through the node destructor.
  for (TTreeNode* n : roots_) delete n;
}

void TTreeNodes::DefineProperties(TFiler& filer) {
  // The node tree is stored as one binary Data property, written only when there is at least one
  // root.
  filer.DefineBinaryProperty(
      "Data", [this](TStream& s) { ReadNodes(s); }, [this](TStream& s) { WriteNodes(s); }, !roots_.empty());
}

namespace {
// Each node is written as image index and selected index (int32 each), an expanded byte, an int32
// text length and the text bytes without terminator, then an int32 child count followed by the
// children in order. A node with empty text and no children takes 4 + 4 + 1 + 4 + 4 = 17 bytes,
// the smallest a node can be.
void WriteNode(TStream& s, const TTreeNode* n) {
  s.WriteValue<int32_t>(n->ImageIndex());
  s.WriteValue<int32_t>(n->SelectedIndex());
  // Expanded() reads the window when there is one, so the stored state is what the user last saw.
  s.WriteValue<uint8_t>(n->Expanded() ? 1 : 0);
  AnsiString text = n->Text();
  s.WriteValue<int32_t>(int32_t(text.size()));
  s.WriteBuffer(text.data(), int64_t(text.size()));
  s.WriteValue<int32_t>(n->Count());
  for (int i = 0; i < n->Count(); ++i) WriteNode(s, n->Item(i));
}
}  // namespace

void TTreeNodes::WriteNodes(TStream& s) const {
  // The stream starts with the root count.
  s.WriteValue<int32_t>(int32_t(roots_.size()));
  for (const TTreeNode* n : roots_) WriteNode(s, n);
}

void TTreeNodes::ReadNodes(TStream& s) {
  std::vector<TTreeNode*> expand;
  // Counts and lengths are checked against what the block can still hold.
  auto count = [&s](int64_t perItem) {
    int32_t n = s.ReadValue<int32_t>();
    // perItem is the least room each counted item needs: 1 byte per text character, 17 bytes per
    // node. A count of 3 nodes with 40 bytes left fails, since 3 * 17 = 51; the 64-bit product
    // cannot overflow for a 32-bit count.
    if (n < 0 || int64_t(n) * perItem > s.Size() - s.Position()) throw EReadError("Invalid property value");
    return n;
  };
  std::function<void(TTreeNode*)> readNode = [&](TTreeNode* parent) {
    int32_t image = s.ReadValue<int32_t>();
    int32_t selected = s.ReadValue<int32_t>();
    bool expanded = s.ReadValue<uint8_t>() != 0;
    AnsiString text(size_t(count(1)), '\0');
    if (!text.empty()) s.ReadBuffer(text.data(), int64_t(text.size()));
    // AddChild appends under parent, or as a root for null, and puts the node into the window at
    // once if there is one.
    TTreeNode* node = AddChild(parent, text);
    node->SetImageIndex(image);
    node->SetSelectedIndex(selected);
    // Expansion waits until every node is read and the update has ended, so each node already has
    // its children when expanded.
    if (expanded) expand.push_back(node);
    int32_t children = count(17);
    for (int32_t i = 0; i < children; ++i) readNode(node);
  };
  {
    // Redrawing is held for the whole read, and ScopeExit calls EndUpdate even when a read throws,
    // keeping the update count balanced. Clear drops the existing nodes first, so reading replaces
    // rather than merges.
    BeginUpdate();
    rtl::ScopeExit done([&] { EndUpdate(); });
    Clear();
    int32_t roots = count(17);
    for (int32_t i = 0; i < roots; ++i) readNode(nullptr);
  }
  for (TTreeNode* n : expand) n->SetExpanded(true);
}

TTreeNode* TTreeNodes::InternalAdd(TTreeNode* parent, int index, const AnsiString& s, void* data) {
  // The node class comes from the tree view, so OnCreateNodeClass can substitute a subclass.
  TTreeNode* node = owner_->CreateNode();
  node->owner_ = this;
  node->parent_ = parent;
  node->text_ = s;
  node->data_ = data;
  auto& list = SiblingsOf(parent);
  // An index outside the sibling list is clamped: -5 inserts first and a large value appends.
  index = std::clamp(index, 0, int(list.size()));
  list.insert(list.begin() + index, node);
  InsertIntoWindow(node);
  return node;
}

// Does nothing without a window; CreateWnd later inserts every root. The item goes after the
// previous sibling's item, or first when there is none with an item. Text comes by callback and
// lParam holds the node so NodeFromItem can map back. Children follow their parent so their
// hParent exists, and expansion is sent last so the children are present.
void TTreeNodes::InsertIntoWindow(TTreeNode* node) {
  if (!owner_->HandleAllocated()) return;
  HWND h = owner_->WindowHandle();
  TVINSERTSTRUCTA ins;
  ins.hParent = node->parent_ ? node->parent_->item_ : TVI_ROOT;
  TTreeNode* prev = node->GetPrevSibling();
  ins.hInsertAfter = prev && prev->item_ ? prev->item_ : TVI_FIRST;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  ins.item.pszText = LPSTR_TEXTCALLBACKA;
  ins.item.lParam = reinterpret_cast<LPARAM>(node);
  ins.item.iImage = node->imageIndex_;
  ins.item.iSelectedImage = node->selectedIndex_;
  node->item_ = reinterpret_cast<HTREEITEM>(SendMessageA(h, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
  if (!node->item_) throw EOutOfResources("Failed to insert a tree node");
  for (TTreeNode* c : node->children_) InsertIntoWindow(c);
  if (node->expanded_) SendMessageA(h, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(node->item_));
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const AnsiString& s) { return AddChildObject(parent, s, nullptr); }

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const AnsiString& s, void* data) {
  return InternalAdd(parent, int(SiblingsOf(parent).size()), s, data);
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const AnsiString& s) { return AddObject(sibling, s, nullptr); }

// Appends at the end of sibling's level, not right after it: with roots A, B, C, Add(A, "D") gives
// A, B, C, D. A null sibling appends a root.
TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const AnsiString& s, void* data) {
  TTreeNode* parent = sibling ? sibling->parent_ : nullptr;
  return InternalAdd(parent, int(SiblingsOf(parent).size()), s, data);
}

// Puts the new node just before sibling, at its index; a null sibling inserts at the front of the
// roots.
TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const AnsiString& s) {
  TTreeNode* parent = sibling ? sibling->parent_ : nullptr;
  return InternalAdd(parent, sibling ? sibling->Index() : 0, s, nullptr);
}

void TTreeNodes::Delete(TTreeNode* node) {
  // Null is ignored. The parked selection is dropped so the next CreateWnd cannot select a freed
  // node. TVM_DELETEITEM removes the item and its children from the window before the node is
  // unlinked and freed with its subtree.
  if (!node) return;
  if (owner_->parkedSelection_ == node) owner_->parkedSelection_ = nullptr;
  if (owner_->HandleAllocated() && node->item_)
    SendMessageA(owner_->WindowHandle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(node->item_));
  std::erase(SiblingsOf(node->parent_), node);
  delete node;
}

void TTreeNodes::Clear() {
  // TVI_ROOT removes every item from the window at once.
  if (owner_->HandleAllocated()) SendMessageA(owner_->WindowHandle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  for (TTreeNode* n : roots_) delete n;
  roots_.clear();
  owner_->parkedSelection_ = nullptr;
}

// Walks the whole tree in pre-order, so it counts nodes at every level and takes time proportional
// to the tree's size.
int TTreeNodes::Count() const {
  int n = 0;
  for (TTreeNode* p = GetFirstNode(); p; p = p->GetNext()) ++n;
  return n;
}

// Uses the same pre-order numbering: with roots A (child A1) and B, Item(1) is A1 and Item(2) is
// B. A negative or too large index throws.
TTreeNode* TTreeNodes::Item(int index) const {
  int i = 0;
  for (TTreeNode* p = GetFirstNode(); p; p = p->GetNext(), ++i)
    if (i == index) return p;
  throw EListError(tess::Fmt("List index out of bounds (%d)", {index}));
}

TTreeNode* TTreeNodes::GetNode(HTREEITEM item) const { return owner_->NodeFromItem(item); }

void TTreeNodes::BeginUpdate() {
  // Nested calls are counted; only the outermost pair turns redrawing off and on, and the last
  // EndUpdate also invalidates so the changes are painted. Without a window only the count moves.
  if (updateCount_++ == 0 && owner_->HandleAllocated()) SendMessageA(owner_->WindowHandle(), WM_SETREDRAW, FALSE, 0);
}

void TTreeNodes::EndUpdate() {
  if (--updateCount_ == 0 && owner_->HandleAllocated()) {
    SendMessageA(owner_->WindowHandle(), WM_SETREDRAW, TRUE, 0);
    owner_->Invalidate();
  }
}

// ---------------------------------------------------------------- TCustomTreeView

void TCustomTreeView::DeclareProperties(TPropertyList& p) {
  p.Prop("ReadOnly", &TCustomTreeView::ReadOnly, &TCustomTreeView::SetReadOnly).Default(0);
  p.Prop("ShowLines", &TCustomTreeView::ShowLines, &TCustomTreeView::SetShowLines).Default(1);
  p.Prop("ShowButtons", &TCustomTreeView::ShowButtons, &TCustomTreeView::SetShowButtons).Default(1);
  p.Prop("ShowRoot", &TCustomTreeView::ShowRoot, &TCustomTreeView::SetShowRoot).Default(1);
  p.Prop("SortType", &TCustomTreeView::SortType, &TCustomTreeView::SetSortType).Default(stNone);
  p.Prop("Items", &TCustomTreeView::Items);
  p.Event("OnChange", &TCustomTreeView::OnChange);
  p.Event("OnEditing", &TCustomTreeView::OnEditing);
  p.Event("OnEdited", &TCustomTreeView::OnEdited);
  p.Event("OnExpanded", &TCustomTreeView::OnExpanded);
  p.Event("OnCollapsed", &TCustomTreeView::OnCollapsed);
  p.Event("OnCompare", &TCustomTreeView::OnCompare);
}

// The node collection is made with the control and lives as long as it does.
TCustomTreeView::TCustomTreeView(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TTreeNodes>(this)) {
  width_ = 121;
  height_ = 97;
  tabStop_ = true;
  color_ = clWindow;
  controlStyle_.Exclude(csClickEvents);
  controlStyle_.Exclude(csSetCaption);
}

TCustomTreeView::~TCustomTreeView() {
  // Nodes go before the window so no notification finds a freed node.
  if (handle_) {
    SendMessageA(handle_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  }
}

void TCustomTreeView::CreateParams(TCreateParams& p) {
  EnsureCommonControls(ICC_TREEVIEW_CLASSES);
  TWinControl::CreateParams(p);
  CreateSubClass(p, WC_TREEVIEWA);
  // TVS_SHOWSELALWAYS keeps the selection visible when the tree loses focus. Labels are editable
  // unless the view is read-only, and CanEdit is still asked for each edit.
  p.Style |= TVS_SHOWSELALWAYS;
  if (showLines_) p.Style |= TVS_HASLINES;
  if (showButtons_) p.Style |= TVS_HASBUTTONS;
  if (showRoot_) p.Style |= TVS_LINESATROOT;
  if (!readOnly_) p.Style |= TVS_EDITLABELS;
  p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomTreeView::CreateWnd() {
  TWinControl::CreateWnd();
  // The nodes outlive the window: they are put into each new one.
  for (TTreeNode* n : items_->roots_) items_->InsertIntoWindow(n);
  // The parked selection is restored with the item handles just assigned, and sorting is applied
  // again to the new window.
  if (parkedSelection_) {
    SendMessageA(handle_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(parkedSelection_->item_));
    parkedSelection_ = nullptr;
  }
  if (sortType_ == stText || sortType_ == stBoth) AlphaSort(true);
}

void TCustomTreeView::DestroyWnd() {
  // Selection and each node's expanded state are read while the window still exists. item_ handles
  // die with the window, so they are cleared until CreateWnd assigns new ones.
  parkedSelection_ = Selected();
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNext()) {
    n->expanded_ = n->Expanded();
    n->item_ = nullptr;
  }
  TWinControl::DestroyWnd();
}

// OnCreateNodeClass may replace the class; a null class, one not derived from TTreeNode, or one
// that fails to create throws EInvalidOperation.
TTreeNode* TCustomTreeView::CreateNode() {
  TClass cls = TTreeNode::StaticClass();
  if (OnCreateNodeClass) OnCreateNodeClass(this, cls);
  if (!cls || !cls->InheritsFrom(TTreeNode::StaticClass()))
    throw EInvalidOperation("The node class must inherit from TTreeNode");
  TObject* o = cls->Create();
  if (!o) throw EInvalidOperation("The node class cannot be created");
  return static_cast<TTreeNode*>(o);
}

// The node comes from the item's lParam, where InsertIntoWindow stored it; a null item or no
// window gives null.
TTreeNode* TCustomTreeView::NodeFromItem(HTREEITEM item) const {
  if (!item || !handle_) return nullptr;
  TVITEMA it;
  it.mask = TVIF_PARAM | TVIF_HANDLE;
  it.hItem = item;
  if (!SendMessageA(handle_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it))) return nullptr;
  return reinterpret_cast<TTreeNode*>(it.lParam);
}

TTreeNode* TCustomTreeView::Selected() const {
  // Without a window the selection saved by DestroyWnd is reported.
  if (!handle_) return parkedSelection_;
  auto item = reinterpret_cast<HTREEITEM>(SendMessageA(handle_, TVM_GETNEXTITEM, TVGN_CARET, 0));
  return NodeFromItem(item);
}

void TCustomTreeView::SetSelected(TTreeNode* node) {
  SendMessageA(Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node ? node->item_ : nullptr));
}

// x and y are client coordinates. Only hits on the item itself count; points on the indent, the
// button or beside the label give null.
TTreeNode* TCustomTreeView::GetNodeAt(int x, int y) const {
  TVHITTESTINFO hit;
  hit.pt = POINT{x, y};
  auto item = reinterpret_cast<HTREEITEM>(
      SendMessageA(const_cast<TCustomTreeView*>(this)->Handle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  if (!item || !(hit.flags & TVHT_ONITEM)) return nullptr;
  return NodeFromItem(item);
}

void TCustomTreeView::SetReadOnly(bool v) {
  if (v == readOnly_) return;
  readOnly_ = v;
  RecreateWnd();
}
void TCustomTreeView::SetShowLines(bool v) {
  if (v == showLines_) return;
  showLines_ = v;
  RecreateWnd();
}
void TCustomTreeView::SetShowButtons(bool v) {
  if (v == showButtons_) return;
  showButtons_ = v;
  RecreateWnd();
}
void TCustomTreeView::SetShowRoot(bool v) {
  if (v == showRoot_) return;
  showRoot_ = v;
  RecreateWnd();
}
void TCustomTreeView::SetSortType(TSortType v) {
  // No early return and no rebuild here: stText and stBoth sort at once.
  sortType_ = v;
  if (v == stText || v == stBoth) AlphaSort(true);
}

// When OnCompare is set its result alone decides, with 0 passed as the data argument; otherwise
// the texts compare as strings, giving -1, 0 or 1.
int TCustomTreeView::CompareNodes(TTreeNode* a, TTreeNode* b) {
  int r = 0;
  if (OnCompare) {
    OnCompare(this, a, b, 0, r);
    return r;
  }
  return a->text_ < b->text_ ? -1 : a->text_ > b->text_ ? 1 : 0;
}

// The tree view takes ownership of nodes and frees the previous collection with all its nodes.
void TCustomTreeView::ReplaceNodes(TTreeNodes* nodes) { items_.reset(nodes); }

// Answers the window's request for text it has no copy of. The node comes from lParam when the
// request carries it, else from the item handle. The copy is capped at the buffer size minus one
// for the terminator: "Hello world" into a buffer of 6 gives "Hello". The wide form converts first
// and caps in UTF-16 units.
void TCustomTreeView::AnswerDispInfo(NMHDR* hdr) {
  if (hdr->code == TVN_GETDISPINFOA) {
    auto* di = reinterpret_cast<NMTVDISPINFOA*>(hdr);
    TTreeNode* n = (di->item.mask & TVIF_PARAM) ? reinterpret_cast<TTreeNode*>(di->item.lParam)
                                                 : NodeFromItem(di->item.hItem);
    if (!n || !(di->item.mask & TVIF_TEXT) || !di->item.pszText || di->item.cchTextMax <= 0) return;
    size_t len = std::min(n->text_.size(), size_t(di->item.cchTextMax - 1));
    std::copy_n(n->text_.data(), len, di->item.pszText);
    di->item.pszText[len] = 0;
    return;
  }
  auto* di = reinterpret_cast<NMTVDISPINFOW*>(hdr);
  TTreeNode* n = (di->item.mask & TVIF_PARAM) ? reinterpret_cast<TTreeNode*>(di->item.lParam)
                                               : NodeFromItem(di->item.hItem);
  if (!n || !(di->item.mask & TVIF_TEXT) || !di->item.pszText || di->item.cchTextMax <= 0) return;
  std::u16string w = AnsiToWide(n->text_);
  size_t len = std::min(w.size(), size_t(di->item.cchTextMax - 1));
  std::copy_n(w.data(), len, di->item.pszText);
  di->item.pszText[len] = 0;
}

void TCustomTreeView::SortSiblings(std::vector<TTreeNode*>& list, bool recurse) {
  // stable_sort keeps equal nodes in their current order; with recurse every level below is sorted
  // too.
  std::stable_sort(list.begin(), list.end(), [this](TTreeNode* a, TTreeNode* b) { return CompareNodes(a, b) < 0; });
  if (recurse)
    for (TTreeNode* n : list) SortSiblings(n->children_, true);
}

namespace {
// Orders window items by their node's position among its siblings, which SortSiblings has already
// set.
int CALLBACK_SortByOrder(LPARAM a, LPARAM b, LPARAM) {
  auto* na = reinterpret_cast<TTreeNode*>(a);
  auto* nb = reinterpret_cast<TTreeNode*>(b);
  return na->Index() - nb->Index();
}
}  // namespace

// The node vectors are sorted first and the window then follows them: the root and every node with
// children and an item is re-sorted. Levels whose vectors were not sorted keep their order, since
// the callback follows the vectors.
void TCustomTreeView::AlphaSort(bool recurse) {
  SortSiblings(items_->roots_, recurse);
  if (!handle_) return;
  // The window takes the order the nodes now have.
  std::vector<HTREEITEM> parents{TVI_ROOT};
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNext())
    if (!n->children_.empty() && n->item_) parents.push_back(n->item_);
  for (HTREEITEM p : parents) {
    TVSORTCB sort;
    sort.hParent = p;
    sort.lpfnCompare = &CALLBACK_SortByOrder;
    SendMessageA(handle_, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
  }
}

void TCustomTreeView::FullCollapse() {
  // Collapses every node at every level.
  for (TTreeNode* n : items_->roots_) n->Collapse(true);
}

bool TCustomTreeView::IsEditing() const {
  // True while a label edit box exists.
  return handle_ && SendMessageA(handle_, TVM_GETEDITCONTROL, 0, 0) != 0;
}

bool TCustomTreeView::CanEdit(TTreeNode* node) {
  // A read-only view refuses by default, and OnEditing may change the answer either way.
  bool allow = !readOnly_;
  if (OnEditing) OnEditing(this, node, allow);
  return allow;
}

void TCustomTreeView::WndProc(TMessage& m) {
  if (m.Msg != CN_NOTIFY) {
    TWinControl::WndProc(m);
    return;
  }
  auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
  // Notifications default to result 0; non-notify messages went straight to the base class above.
  m.Result = 0;
  switch (hdr->code) {
    case NM_CLICK:
      // The window tells of a left click once the button is up, after the
      // press has selected the item under it.
      Click();
      return;
    case NM_DBLCLK:
      // Left to the window: a double click also opens or closes the item.
      DblClick();
      return;
    case TVN_GETDISPINFOA:
    case TVN_GETDISPINFOW:
      AnswerDispInfo(hdr);
      return;
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW: {
      // Both forms carry the new item's handle at the same place.
      auto* nm = reinterpret_cast<NMTREEVIEWA*>(m.LParam);
      if (OnChange) OnChange(this, NodeFromItem(nm->itemNew.hItem));
      return;
    }
    case TVN_ITEMEXPANDEDA:
    case TVN_ITEMEXPANDEDW: {
      auto* nm = reinterpret_cast<NMTREEVIEWA*>(m.LParam);
      TTreeNode* n = NodeFromItem(nm->itemNew.hItem);
      if (!n) return;
      // The TVE_EXPAND bit in action decides the new state, which is cached before OnExpanded or
      // OnCollapsed fires.
      n->expanded_ = nm->action & TVE_EXPAND;
      if (n->expanded_ && OnExpanded) OnExpanded(this, n);
      if (!n->expanded_ && OnCollapsed) OnCollapsed(this, n);
      return;
    }
    case TVN_BEGINLABELEDITA:
    case TVN_BEGINLABELEDITW: {
      auto* nm = reinterpret_cast<NMTVDISPINFOA*>(m.LParam);
      // Result 1 cancels the edit before the edit box opens.
      m.Result = CanEdit(NodeFromItem(nm->item.hItem)) ? 0 : 1;
      return;
    }
    case TVN_ENDLABELEDITA: {
      auto* nm = reinterpret_cast<NMTVDISPINFOA*>(m.LParam);
      TTreeNode* n = NodeFromItem(nm->item.hItem);
      // OnEdited gets the text by reference and may change it; whatever it leaves becomes the
      // node's text through SetText, and the window then fetches it by callback.
      if (!n || !nm->item.pszText) return;  // editing cancelled
      AnsiString s = nm->item.pszText;
      if (OnEdited) OnEdited(this, n, s);
      n->SetText(s);
      m.Result = 0;
      return;
    }
    case TVN_ENDLABELEDITW: {
      auto* nm = reinterpret_cast<NMTVDISPINFOW*>(m.LParam);
      TTreeNode* n = NodeFromItem(nm->item.hItem);
      if (!n || !nm->item.pszText) return;
      // The wide text is converted to ANSI, then handled as in the ANSI case.
      AnsiString s = WideToAnsi(std::u16string(reinterpret_cast<const char16_t*>(nm->item.pszText)));
      if (OnEdited) OnEdited(this, n, s);
      n->SetText(s);
      m.Result = 0;
      return;
    }
    default:
      break;
  }
  // Notification codes not handled above go to the base class.
  TWinControl::WndProc(m);
}
