/*
 * Implements the control classes: TControl for controls without a window of their own, TWinControl
 * for controls that own a native window, TGraphicControl and TCustomControl that paint on a
 * canvas, and THintWindow. Messages reach a control through Perform or, for a native window,
 * through the object-instance thunk into MainWndProc; both call the replaceable WindowProc, which
 * by default is WndProc, ending in DefaultHandler. A windowless control keeps its text in text_
 * and is painted and fed mouse messages by its windowed parent, with coordinates shifted to its
 * own origin. Windowed parents pass child notifications back to the child control as CN_BASE +
 * message. Module statics hold the cursor table, the control being created, the mouse-capturing
 * graphic control and the exception and popup handlers.
 */
#include "classlib/Controls.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "classlib/ActnList.h"
#include "platform/controls/controls.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/scope.h"

// ---------------------------------------------------------------- helpers

TShiftState MouseShiftState(WPARAM keys) {
  // Alt is not among the mouse key flags in WPARAM, so it is read from the keyboard state;
  // GetKeyState returns a negative value while the key is down.
  TShiftState s;
  if (keys & MK_SHIFT) s.Include(ssShift);
  if (keys & MK_CONTROL) s.Include(ssCtrl);
  if (keys & MK_LBUTTON) s.Include(ssLeft);
  if (keys & MK_RBUTTON) s.Include(ssRight);
  if (keys & MK_MBUTTON) s.Include(ssMiddle);
  if (GetKeyState(int(VK_MENU)) < 0) s.Include(ssAlt);
  return s;
}

// Same state as MouseShiftState but with no mouse buttons, read entirely from the keyboard state
// at the time of the call.
TShiftState KeyboardShiftState() {
  TShiftState s;
  if (GetKeyState(int(VK_SHIFT)) < 0) s.Include(ssShift);
  if (GetKeyState(int(VK_CONTROL)) < 0) s.Include(ssCtrl);
  if (GetKeyState(int(VK_MENU)) < 0) s.Include(ssAlt);
  return s;
}

// The part before the first '|': "Open|Opens a file" gives "Open"; a hint with no bar is returned
// whole.
AnsiString GetShortHint(const AnsiString& hint) {
  size_t bar = hint.find('|');
  return bar == AnsiString::npos ? hint : hint.substr(0, bar);
}

// The part after the first bar only, so "a|b|c" gives "b|c"; a hint with no bar is returned whole,
// so the short and long hints are then the same.
AnsiString GetLongHint(const AnsiString& hint) {
  size_t bar = hint.find('|');
  return bar == AnsiString::npos ? hint : hint.substr(bar + 1);
}

namespace {

// Function-local static, empty until SetControlsExceptionHandler assigns it;
// HandleControlException tests it before every use.
TExceptionHandler& ExceptionHandler() {
  static TExceptionHandler handler;
  return handler;
}

// The control whose window is being created: its first message finds it here.
TWinControl* creatingControl = nullptr;

// Looks the atom up first and adds it only when missing, so repeated calls with one name return
// the same atom.
ATOM EnsureAtom(const AnsiString& name) {
  ATOM a = GlobalFindAtomA(name.c_str());
  return a ? a : GlobalAddAtomA(name.c_str());
}

// The system default window procedure in the form stored in window classes; comparing defWndProc_
// with it tells a plain window from one built on an existing system class.
WNDPROC DefProcToken() { return win::ProcFromFunctionA(&DefWindowProcA); }

constexpr UINT kCompareItemMsg = 0x0039;  // WM_COMPAREITEM

// Coordinates are cut to signed 16 bits before packing, so a negative value survives: x = -5 is
// stored as 0xFFFB and reads back as -5 through short(LOWORD(...)).
LPARAM PointParam(int x, int y) { return MAKELPARAM(WORD(short(x)), WORD(short(y))); }

}  // namespace

// ---------------------------------------------------------------- cursors

namespace {

// Cursor ids paired with handles in a plain list searched from the front; several ids can share
// one system cursor (crDrag and crArrow both use the arrow). screen is the cursor forced on the
// whole application, crDefault when none is.
struct CursorTable {
  std::vector<std::pair<TCursor, HCURSOR>> entries;
  TCursor screen = crDefault;
  CursorTable() {
    const std::pair<TCursor, WORD> standard[] = {
        {crDefault, IDC_ARROW},   {crArrow, IDC_ARROW},     {crCross, IDC_CROSS},     {crIBeam, IDC_IBEAM},
        {crSizeAll, IDC_SIZEALL}, {crSizeNESW, IDC_SIZENESW}, {crSizeNS, IDC_SIZENS}, {crSizeNWSE, IDC_SIZENWSE},
        {crSizeWE, IDC_SIZEWE},   {crUpArrow, IDC_UPARROW}, {crHourGlass, IDC_WAIT},  {crDrag, IDC_ARROW},
        {crNoDrop, IDC_NO},       {crHSplit, IDC_SIZEWE},   {crVSplit, IDC_SIZENS},   {crMultiDrag, IDC_ARROW},
        {crSQLWait, IDC_WAIT},    {crNo, IDC_NO},           {crAppStart, IDC_APPSTARTING}, {crHelp, IDC_HELP},
        {crHandPoint, IDC_HAND}};
    // A null instance loads the shared system cursors, which need not be freed.
    for (auto [c, id] : standard) entries.emplace_back(c, LoadCursorA(nullptr, id));
    // A null handle: passing it to SetCursor leaves the mouse with no cursor shown.
    entries.emplace_back(crNone, nullptr);  // no cursor shown
  }
};

CursorTable& Cursors() {
  static CursorTable t;
  return t;
}

// Asks the window under the mouse to set its cursor again.
void RefreshCursor() {
  // The hit-test code is fetched first because WM_SETCURSOR carries it in its low word; windows
  // handling WM_SETCURSOR here test it for HTCLIENT before choosing a cursor.
  POINT p;
  if (!GetCursorPos(&p)) return;
  HWND w = WindowFromPoint(p);
  if (!w) return;
  LRESULT hit = SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(WORD(short(p.x)), WORD(short(p.y))));
  SendMessageA(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), MAKELPARAM(WORD(short(hit)), WM_MOUSEMOVE));
}

}  // namespace

// An id with no entry falls back to the crDefault entry, which the table constructor always adds;
// entries are only added or overwritten in this file, never removed.
HCURSOR CursorHandle(TCursor cursor) {
  auto& t = Cursors().entries;
  for (auto& [c, h] : t)
    if (c == cursor) return h;
  for (auto& [c, h] : t)
    if (c == crDefault) return h;
  return nullptr;
}

// Overwrites the entry for cursor when there is one, otherwise appends, so the table keeps at most
// one entry per id and CursorHandle's first-match search finds it.
void SetCursorHandle(TCursor cursor, HCURSOR handle) {
  auto& t = Cursors().entries;
  for (auto& e : t)
    if (e.first == cursor) {
      e.second = handle;
      return;
    }
  t.emplace_back(cursor, handle);
}

TCursor ScreenCursor() { return Cursors().screen; }

void SetScreenCursor(TCursor cursor) {
  // Setting the same screen cursor again is a no-op. Going back to crDefault lets the window under
  // the mouse pick its cursor again through WM_SETCURSOR; any other value is shown at once.
  if (cursor == Cursors().screen) return;
  Cursors().screen = cursor;
  if (cursor != crDefault) SetCursor(CursorHandle(cursor));
  else RefreshCursor();
}

void TControl::SetCursor(TCursor c) {
  // Only a real change refreshes the cursor; the new value is read in TWinControl's WM_SETCURSOR
  // handling.
  if (c == cursor_) return;
  cursor_ = c;
  RefreshCursor();
}

namespace {
// Function-local static, empty until SetPopupMenuHandler; the WM_CONTEXTMENU handling calls it
// only when it is assigned.
TPopupMenuHandler& PopupHandler() {
  static TPopupMenuHandler handler;
  return handler;
}
}  // namespace

void SetPopupMenuHandler(TPopupMenuHandler handler) { PopupHandler() = std::move(handler); }

void SetControlsExceptionHandler(TExceptionHandler handler) { ExceptionHandler() = std::move(handler); }

void HandleControlException(TObject* sender) {
  // With a handler set the exception is passed to it and goes no further. Otherwise the bare throw
  // rethrows the exception being handled, so this must only be called inside a catch block, as
  // MainWndProc does.
  if (ExceptionHandler()) {
    ExceptionHandler()(sender);
    return;
  }
  throw;
}

AnsiString ControlAtomString() {
  // The name joins the module handle (cut to 32 bits) and the current thread id as eight hex
  // digits each, so each module and thread gets its own property atom; FindControl therefore finds
  // only windows bound on the calling thread.
  uint32_t inst = uint32_t(reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr)));
  return "ControlOfs" + rtl::IntToHex(inst, 8) + rtl::IntToHex(unsigned(GetCurrentThreadId()), 8);
}

ATOM ControlAtom() { return EnsureAtom(ControlAtomString()); }

ATOM WindowAtom() {
  // One window atom per process id, set alongside the control atom on every window bound in
  // InitWndProc.
  return EnsureAtom("TessWindow" + rtl::IntToHex(unsigned(getpid()), 8));
}

TWinControl* FindControl(HWND hwnd) {
  // Uses GlobalFindAtomA instead of EnsureAtom so a lookup never adds the atom; without it, or on
  // a window with no such property, the result is nullptr.
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  ATOM a = GlobalFindAtomA(ControlAtomString().c_str());
  if (!a) return nullptr;
  return static_cast<TWinControl*>(GetPropA(hwnd, MAKEINTATOMA(a)));
}

TControl* FindDragTarget(POINT screenPos, bool allowDisabled) {
  // Returns the topmost graphic child of the window's control at that point when there is one,
  // else the windowed control itself; nullptr when the window under the point has no control.
  HWND h = WindowFromPoint(screenPos);
  TWinControl* w = FindControl(h);
  if (!w) return nullptr;
  POINT pt = w->ScreenToClient(screenPos);
  TControl* c = w->ControlAtPos(pt, allowDisabled);
  return c ? c : w;
}

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* owner) : TComponent(owner), font_(new TFont()) {
  // Perform and MainWndProc call through WindowProc, so replacing it hooks every message before
  // WndProc sees it.
  WindowProc = TWndMethod::Bind<&TControl::WndProc>(this);
  font_->OnChange = TNotifyEvent::Bind<&TControl::OnFontChange>(this);
}

void TControl::OnFontChange(TObject*) {
  // Copying the parent's font also raises OnChange; takingParentFont_ tells that copy apart from a
  // change made to this control's own font, which alone turns ParentFont off.
  if (!takingParentFont_) parentFont_ = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::FontChanged() { Invalidate(); }

void TControl::SetParentFont(bool v) {
  // The flag is held around Assign so the OnFontChange this Assign raises does not clear
  // parentFont_ again.
  parentFont_ = v;
  if (v && parent_) {
    takingParentFont_ = true;
    font_->Assign(parent_->Font());
    takingParentFont_ = false;
  }
}

TControl::~TControl() {
  // The action link is deleted before leaving the parent, and the font last, after RemoveControl
  // may still have invalidated the control.
  if (actionLink_) {
    delete actionLink_;
    actionLink_ = nullptr;
  }
  if (parent_) parent_->RemoveControl(this);
  delete font_;
  font_ = nullptr;
}

void TControl::DeclareProperties(TPropertyList& p) {
  // Props with Default or Stored predicates are the ones that can be left out of a form stream
  // when they hold their default value or the predicate says so.
  p.Prop("Left", &TControl::Left, &TControl::SetLeft);
  p.Prop("Top", &TControl::Top, &TControl::SetTop);
  p.Prop("Width", &TControl::Width, &TControl::SetWidth);
  p.Prop("Height", &TControl::Height, &TControl::SetHeight);
  p.Prop("Visible", &TControl::Visible, &TControl::SetVisible).Default(1);
  p.Prop("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(1);
  p.Prop("Color", &TControl::Color, &TControl::SetColor).Stored(&TControl::IsColorStored);
  p.Prop("ParentColor", &TControl::ParentColor, &TControl::SetParentColor);
  p.Prop("Caption", &TControl::Caption, &TControl::SetCaption).Stored(&TControl::IsCaptionStored);
  p.Prop("Hint", &TControl::Hint, &TControl::SetHint);
  p.Prop("Cursor", &TControl::Cursor, &TControl::SetCursor).Default(crDefault);
  p.Prop("ShowHint", &TControl::ShowHint, &TControl::SetShowHint);
  p.Prop("BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode).Default(bdLeftToRight);
  p.Prop("Align", &TControl::Align, &TControl::SetAlign).Default(0);
  p.Prop("Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
  p.Prop("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(1);
  p.Prop("Tag", &TControl::Tag, &TControl::SetTag).Default(0);
  // References: set once the whole form has been read.
  p.Prop("Action", &TControl::Action, &TControl::SetAction);
  p.Prop("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
  p.Event("OnClick", &TControl::OnClick);
  p.Event("OnDblClick", &TControl::OnDblClick);
  p.Event("OnMouseDown", &TControl::OnMouseDown);
  p.Event("OnMouseUp", &TControl::OnMouseUp);
  p.Event("OnMouseMove", &TControl::OnMouseMove);
  p.Event("OnMouseEnter", &TControl::OnMouseEnter);
  p.Event("OnMouseLeave", &TControl::OnMouseLeave);
  p.Event("OnResize", &TControl::OnResize);
}

void TControl::Loaded() {
  // Properties read from a stream may arrive before the parent is known, so the parent's color and
  // font are copied again once loading ends.
  TComponent::Loaded();
  if (parent_) {
    if (parentColor_) SetParentColor(true);
    if (parentFont_) SetParentFont(true);
  }
}


void TControl::SetParent(TWinControl* parent) {
  // Leaves the old parent before joining the new one; the parent's color is copied straight into
  // color_ with no CM_COLORCHANGED, while the font goes through SetParentFont.
  if (parent == parent_) return;
  if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (parent_) parent_->RemoveControl(this);
  if (parent) {
    parent->InsertControl(this);
    if (parentColor_) color_ = parent->Color();
    if (parentFont_) SetParentFont(true);
  }
}

TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(TComponent* parent) {
  // A parent component that is not a TWinControl is ignored and leaves the parent unchanged.
  if (parent && parent->Is<TWinControl>()) SetParent(static_cast<TWinControl*>(parent));
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // Invalidates once at the old bounds and once at the new, so both areas get repainted. OnResize
  // fires only when width or height changed: a move by 10 pixels realigns the parent but does not
  // resize.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  Invalidate();
  bool resized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Invalidate();
  RequestAlign();
  if (resized) Resize();
}

RECT TControl::ClientRect() const { return RECT{0, 0, width_, height_}; }

void TControl::SetClientSize(int width, int height) {
  // Adds the frame size, the difference between the bounds and the client rect, to the asked size.
  // For TControl the two match; a window 100 wide with a 96-wide client asked for 200 gets width
  // 204.
  RECT r = ClientRect();
  SetBounds(left_, top_, width_ - (r.right - r.left) + width, height_ - (r.bottom - r.top) + height);
}

POINT TControl::ClientOrigin() const {
  // A control with a window asks the system; any other adds its left and top to its parent's
  // client origin, and the chain ends at the first ancestor with a window or at a control with no
  // parent.
  if (Is<TWinControl>()) {
    HWND h = static_cast<const TWinControl*>(this)->WindowHandle();
    if (h) {
      POINT p{0, 0};
      ::ClientToScreen(h, &p);
      return p;
    }
  }
  if (!parent_) return POINT{left_, top_};
  POINT p = parent_->ClientOrigin();
  return POINT{p.x + left_, p.y + top_};
}

POINT TControl::ClientToScreen(POINT p) const {
  POINT o = ClientOrigin();
  return POINT{p.x + o.x, p.y + o.y};
}

POINT TControl::ScreenToClient(POINT p) const {
  POINT o = ClientOrigin();
  return POINT{p.x - o.x, p.y - o.y};
}

void TControl::SetAlign(TAlign a) {
  if (a == align_) return;
  align_ = a;
  RequestAlign();
}

void TControl::RequestAlign() {
  // Alignment is the parent's job, so a change to the control asks the parent to lay out all its
  // children again.
  if (parent_) parent_->Realign();
}

void TControl::SetVisible(bool v) {
  // VisibleChanging runs while the old value is still in place; the CM_VISIBLECHANGED handler then
  // sees the new one.
  if (v == visible_) return;
  VisibleChanging();
  visible_ = v;
  Perform(CM_VISIBLECHANGED, WPARAM(v), 0);
  RequestAlign();
}

bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor c) {
  // Setting the color, even to the value already held, turns ParentColor off, so an explicit color
  // stops following the parent.
  if (c == color_) {
    parentColor_ = false;
    return;
  }
  color_ = c;
  parentColor_ = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool v) {
  // parentColor_ is set again after the message because a CM_COLORCHANGED handler that calls
  // SetColor would clear it.
  if (v == parentColor_) return;
  parentColor_ = v;
  if (v && parent_) {
    color_ = parent_->Color();
    Perform(CM_COLORCHANGED, 0, 0);
    parentColor_ = true;
  }
}

void TControl::ColorChanged() { Invalidate(); }

AnsiString TControl::GetText() const {
  // Goes through Perform, so a windowed control reads its window's text and a windowless one reads
  // text_ through DefaultHandler. The count returned by WM_GETTEXT is clamped to 0..len before
  // trimming the buffer, so a short or failed copy never leaves stray bytes.
  TControl* self = const_cast<TControl*>(this);
  int len = int(self->Perform(WM_GETTEXTLENGTH, 0, 0));
  if (len <= 0) return AnsiString();
  std::string buf(size_t(len) + 1, '\0');
  int got = int(self->Perform(WM_GETTEXT, WPARAM(len + 1), reinterpret_cast<LPARAM>(buf.data())));
  buf.resize(size_t(std::clamp(got, 0, len)));
  return buf;
}

void TControl::SetTextValue(const AnsiString& text) {
  // Only a real change sends WM_SETTEXT and CM_TEXTCHANGED, so setting the same text repaints
  // nothing.
  if (GetText() == text) return;
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TComponent* menu) {
  // The free notification lets Notification clear popupMenu_ when the menu is freed; the old
  // menu's registration is dropped first.
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = menu;
  if (menu) menu->FreeNotification(this);
}

TBasicAction* TControl::Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }

void TControl::SetAction(TBasicAction* action) {
  // nullptr drops the link entirely. Otherwise one link is reused; its change callback calls
  // ActionChange with checkDefaults false, so later changes to the action overwrite every linked
  // property, while the first call below passes true.
  if (!action) {
    delete actionLink_;
    actionLink_ = nullptr;
    return;
  }
  if (!actionLink_) actionLink_ = NewActionLink();
  actionLink_->SetAction(action);
  actionLink_->SetOnChange(TNotifyEvent::Func([this](TObject* s) {
    ActionChange(static_cast<TBasicAction*>(s), false);
  }));
  ActionChange(action, true);
  action->FreeNotification(this);
}

TControlActionLink* TControl::NewActionLink() { return new TControlActionLink(this); }

TControlActionLink* TWinControl::NewActionLink() { return new TWinControlActionLink(this); }

void TControl::ActionChange(TBasicAction* sender, bool checkDefaults) {
  // With checkDefaults true, a property is taken from the action only when the control still holds
  // its default: an empty caption or one equal to Name, Enabled true, an empty hint, Visible true,
  // no OnClick. A control disabled in the form thus stays disabled when linked to an enabled
  // action.
  if (!sender || !sender->Is<TCustomAction>()) return;
  auto* a = static_cast<TCustomAction*>(sender);
  if (!checkDefaults || Caption().empty() || Caption() == Name()) SetCaption(a->Caption());
  if (!checkDefaults || enabled_) SetEnabled(a->Enabled());
  if (!checkDefaults || hint_.empty()) SetHint(a->Hint());
  if (!checkDefaults || visible_) SetVisible(a->Visible());
  if (!checkDefaults || !OnClick) OnClick = a->OnExecute;
}

void TControl::InitiateAction() {
  if (actionLink_) actionLink_->Update();
}

void TControl::Notification(TComponent* c, TOperation op) {
  // Clears the references to a component being freed so they never dangle; the action link goes
  // with its action.
  TComponent::Notification(c, op);
  if (op != opRemove) return;
  if (c == popupMenu_) popupMenu_ = nullptr;
  if (actionLink_ && c == actionLink_->Action()) {
    delete actionLink_;
    actionLink_ = nullptr;
  }
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Result starts at 0 and stays 0 when WindowProc is unassigned.
  TMessage m{msg, wParam, lParam, 0};
  if (WindowProc) WindowProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& m) {
  // The CM_ messages and mouse messages end here; anything not handled, and a context menu the
  // handler declined, goes on to DefaultHandler.
  switch (m.Msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
    case WM_MOUSEMOVE:
      HandleMouseMessage(m);
      return;
    case CM_MOUSEENTER:
      mouseInClient_ = true;
      if (OnMouseEnter) OnMouseEnter(this);
      return;
    case CM_MOUSELEAVE:
      mouseInClient_ = false;
      if (OnMouseLeave) OnMouseLeave(this);
      return;
    case CM_VISIBLECHANGED:
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
      Invalidate();
      return;
    case CM_COLORCHANGED:
      ColorChanged();
      return;
    case CM_FONTCHANGED:
      FontChanged();
      return;
    case CM_PARENTFONTCHANGED:
      if (parentFont_) SetParentFont(true);
      return;
    case CM_PARENTCOLORCHANGED:
      if (parentColor_ && parent_) {
        color_ = parent_->Color();
        Perform(CM_COLORCHANGED, 0, 0);
        parentColor_ = true;
      }
      return;
    case CM_HITTEST:
      m.Result = HTCLIENT;
      return;
    case WM_CONTEXTMENU:
      if (popupMenu_ && PopupHandler()) {
        POINT pt{short(LOWORD(m.LParam)), short(HIWORD(m.LParam))};
        // An LParam of -1 marks a context menu asked for from the keyboard, with no mouse point;
        // the menu then opens at the control's center in screen coordinates.
        if (m.LParam == -1) pt = ClientToScreen(POINT{width_ / 2, height_ / 2});
        if (PopupHandler()(popupMenu_, this, pt)) {
          m.Result = 1;
          return;
        }
      }
      break;
    default:
      break;
  }
  DefaultHandler(m);
}

void TControl::DefaultHandler(TMessage& m) {
  // Gives a windowless control the text messages a window would answer. WM_GETTEXT copies at most
  // size - 1 bytes and a terminator: text "Hello" with size 4 yields "Hel" and a result of 3; a
  // null buffer or zero size yields 0.
  switch (m.Msg) {
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<char*>(m.LParam);
      size_t size = size_t(m.WParam);
      if (!buf || size == 0) { m.Result = 0; return; }
      size_t n = std::min(text_.size(), size - 1);
      std::memcpy(buf, text_.data(), n);
      buf[n] = '\0';
      m.Result = LRESULT(n);
      return;
    }
    case WM_GETTEXTLENGTH:
      m.Result = LRESULT(text_.size());
      return;
    case WM_SETTEXT:
      text_ = m.LParam ? AnsiString(reinterpret_cast<const char*>(m.LParam)) : AnsiString();
      m.Result = 1;
      return;
    default:
      break;
  }
}

void TControl::HandleMouseMessage(TMessage& m) {
  // Coordinates go through short so positions left of or above the control stay negative.
  int x = short(LOWORD(m.LParam)), y = short(HIWORD(m.LParam));
  TShiftState shift = MouseShiftState(m.WParam);
  bool events = !controlStyle_.Contains(csNoStdEvents);
  // The button state is known before the window's own handling (an edit
  // that takes the focus from a press knows it came from the mouse); the
  // events come after it, so they see the control's new state (a pressed
  // button has clicked, a list has its new selection).
  if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) controlState_.Include(csLButtonDown);
  if (m.Msg == WM_LBUTTONUP) controlState_.Exclude(csLButtonDown);
  DefaultHandler(m);
  switch (m.Msg) {
    case WM_MOUSEMOVE:
      if (events) MouseMove(shift, x, y);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (m.Msg == WM_LBUTTONDBLCLK) {
        // A double click is one click (its first press) and then OnDblClick:
        // its second release clicks no more.
        shift.Include(ssDouble);
        if (controlStyle_.Contains(csClickEvents)) DblClick();
      } else if (controlStyle_.Contains(csClickEvents)) {
        controlState_.Include(csClicked);
      }
      if (events) MouseDown(mbLeft, shift, x, y);
      break;
    case WM_LBUTTONUP: {
      bool clicked = controlState_.Contains(csClicked);
      controlState_.Exclude(csClicked);
      // A press counts as a click only if released inside the control: in a control 80 wide,
      // releasing at x = 85 clicks nothing but still raises OnMouseUp.
      if (clicked && x >= 0 && y >= 0 && x < width_ && y < height_) Click();
      if (events) MouseUp(mbLeft, shift, x, y);
      break;
    }
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
      if (events) MouseDown(mbRight, shift, x, y);
      break;
    case WM_RBUTTONUP:
      if (events) MouseUp(mbRight, shift, x, y);
      break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK:
      if (events) MouseDown(mbMiddle, shift, x, y);
      break;
    case WM_MBUTTONUP:
      if (events) MouseUp(mbMiddle, shift, x, y);
      break;
  }
}

void TControl::MouseDown(TMouseButton b, TShiftState s, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, b, s, x, y);
}
void TControl::MouseUp(TMouseButton b, TShiftState s, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, b, s, x, y);
}
void TControl::MouseMove(TShiftState s, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, s, x, y);
}
void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::Click() {
  // An action whose OnExecute is the control's OnClick is run through the
  // action, so its own bookkeeping happens; otherwise OnClick runs.
  if (actionLink_ && actionLink_->Action() && OnClick == actionLink_->Action()->OnExecute) {
    // Third case: with no OnClick at all, a linked action still runs.
    actionLink_->Execute(this);
  } else if (OnClick) {
    OnClick(this);
  } else if (actionLink_) {
    actionLink_->Execute(this);
  }
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::Invalidate() {
  // A windowless control is drawn in its parent's window, so its bounds are invalidated there; the
  // background is erased unless the control is csOpaque.
  if (parent_ && parent_->HandleAllocated() && visible_) {
    RECT r = BoundsRect();
    InvalidateRect(parent_->WindowHandle(), &r, !controlStyle_.Contains(csOpaque));
  }
}

void TControl::Update() {
  if (parent_) parent_->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::BringToFront() {
  // Moves the control to the end of its parent's controls_ list, which is painted last and
  // hit-tested first. A windowed control is not in that list, so for it only the window's z-order
  // changes.
  if (!parent_) return;
  auto& list = parent_->controls_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it != list.end()) {
    list.erase(it);
    list.push_back(this);
    Invalidate();
  }
  // A windowed control goes to the top of its siblings' windows too.
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
    SetWindowPos(w->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------- TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {
  // A thunk that routes the window's messages to this object's MainWndProc; InitWndProc installs
  // it as the window procedure and the destructor frees it.
  objectInstance_ = MakeObjectInstance(
      [this](HWND h, UINT m, WPARAM w, LPARAM l) { return MainWndProc(h, m, w, l); }, false);
}

TWinControl::~TWinControl() {
  // csDestroying is set first so each child's removal below skips destroying its window and
  // realigning. Every child's Free takes it out of its list through RemoveControl, so the loop
  // ends; windowed children go first, last to first.
  SetState(csDestroying, true);
  // Child controls go with their parent.
  while (!controls_.empty() || !winControls_.empty()) {
    TControl* c = !winControls_.empty() ? static_cast<TControl*>(winControls_.back()) : controls_.back();
    c->Free();
  }
  if (handle_) {
    HWND h = handle_;
    DestroyWindow(h);
    handle_ = nullptr;
  }
  if (parent_) parent_->RemoveControl(this);
  FreeObjectInstance(objectInstance_);
  if (brush_) DeleteObject(brush_);
}

void TWinControl::DeclareProperties(TPropertyList& p) {
  p.Prop("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop);
  p.Prop("ParentBackground", &TWinControl::ParentBackground, &TWinControl::SetParentBackground);
  p.Event("OnEnter", &TWinControl::OnEnter);
  p.Event("OnExit", &TWinControl::OnExit);
  p.Event("OnKeyDown", &TWinControl::OnKeyDown);
  p.Event("OnKeyUp", &TWinControl::OnKeyUp);
  p.Event("OnKeyPress", &TWinControl::OnKeyPress);
}

TControl* TWinControl::Controls(int index) const {
  // Windowless children come first, then windowed ones: with 2 graphic and 3 windowed children,
  // index 3 is winControls_[1]; anything outside 0..ControlCount()-1 throws EListError.
  int n = int(controls_.size());
  if (index < 0 || index >= ControlCount())
    throw EListError(tess::Fmt("List index out of bounds (%d)", {index}));
  return index < n ? controls_[size_t(index)] : winControls_[size_t(index - n)];
}

void TWinControl::InsertControl(TControl* c) {
  // A windowed child joins the end of the tab order and gets its window at once if this control
  // already has one; either kind realigns the parent only when it is aligned.
  c->parent_ = this;
  if (c->Is<TWinControl>()) {
    auto* w = static_cast<TWinControl*>(c);
    winControls_.push_back(w);
    tabList_.push_back(w);
    if (handle_) w->CreateHandle();
  } else {
    controls_.push_back(c);
    c->Invalidate();
  }
  if (c->align_ != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* c) {
  // Ignores controls that are not children. The mouse-over pointer is cleared so it never outlives
  // the child, and the child's window is destroyed unless the parent itself is being destroyed.
  if (c->parent_ != this) return;
  if (mouseControl_ == c) mouseControl_ = nullptr;
  if (c->Is<TWinControl>()) {
    auto* w = static_cast<TWinControl*>(c);
    if (w->handle_ && !ComponentState().Contains(csDestroying)) w->DestroyHandle();
    std::erase(winControls_, w);
    std::erase(tabList_, w);
  } else {
    c->Invalidate();
    std::erase(controls_, c);
  }
  c->parent_ = nullptr;
  if (c->align_ != alNone && !ComponentState().Contains(csDestroying)) Realign();
}

bool TWinControl::ContainsControl(TControl* c) const {
  // Walks up from c through its parents, so a control contains itself.
  for (TControl* p = c; p; p = p->parent_)
    if (p == this) return true;
  return false;
}

TControl* TWinControl::ControlAtPos(POINT pt, bool allowDisabled, bool allowWinControls) const {
  // pt is in this control's client coordinates and right and bottom edges are exclusive. Windowed
  // children are checked first, each list from the end, so the topmost child wins.
  auto hit = [&](TControl* c) {
    return c->visible_ && (allowDisabled || c->enabled_) && pt.x >= c->left_ && pt.y >= c->top_ &&
           pt.x < c->left_ + c->width_ && pt.y < c->top_ + c->height_;
  };
  if (allowWinControls)
    for (auto it = winControls_.rbegin(); it != winControls_.rend(); ++it)
      if (hit(*it)) return *it;
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if (hit(*it)) return *it;
  return nullptr;
}

int TWinControl::TabOrder() const {
  // Position in the parent's tab list, -1 with no parent or when not listed.
  if (!parent_) return -1;
  auto& l = parent_->tabList_;
  auto it = std::find(l.begin(), l.end(), this);
  return it == l.end() ? -1 : int(it - l.begin());
}

void TWinControl::SetTabOrder(int order) {
  if (!parent_) return;
  auto& l = parent_->tabList_;
  // The order is clamped after removing this control: with 3 others, order 10 puts it last at 3
  // and -1 puts it first.
  std::erase(l, this);
  order = std::clamp(order, 0, int(l.size()));
  l.insert(l.begin() + order, this);
}

void TWinControl::SetTabStop(bool v) {
  tabStop_ = v;
  if (handle_) {
    LONG_PTR s = GetWindowLongPtrA(handle_, GWL_STYLE);
    SetWindowLongPtrA(handle_, GWL_STYLE, v ? (s | WS_TABSTOP) : (s & ~LONG_PTR(WS_TABSTOP)));
  }
}

void TWinControl::GetTabOrderList(TList* list) const {
  // Depth first: each windowed child is followed by its own tab-order list.
  for (TWinControl* c : tabList_) {
    list->Add(c);
    c->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* cur, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
  TList list;
  GetTabOrderList(&list);
  int n = list.Count();
  if (n == 0) return nullptr;
  // A cur not in the list starts forward search at n - 1 and backward at 0, so the first step
  // lands on the first or last entry. The search wraps and stops on reaching cur: with n = 4 and
  // cur at 2, forward checks 3, 0, 1, then returns nullptr.
  int start = cur ? list.IndexOf(cur) : -1;
  if (start < 0) start = goForward ? n - 1 : 0;
  int i = start;
  for (int step = 0; step < n; ++step) {
    i = goForward ? (i + 1) % n : (i - 1 + n) % n;
    auto* c = static_cast<TWinControl*>(list[i]);
    if (c == cur) break;
    if (c->CanFocus() && (!checkTabStop || c->tabStop_) && (!checkParent || c->parent_ == this)) return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* cur, bool goForward, bool checkTabStop) {
  // Without the tab stops (the arrow keys) the focus stays among cur's siblings.
  if (TWinControl* next = FindNextControl(cur, goForward, checkTabStop, !checkTabStop)) next->SetFocus();
}

bool TWinControl::Focused() const { return handle_ && GetFocus() == handle_; }

bool TWinControl::CanFocus() const {
  // A control can take the focus only if it and every ancestor are visible and enabled.
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_ || !c->enabled_) return false;
  return true;
}

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  ::SetFocus(Handle());
}

void TWinControl::SetParentBackground(bool v) {
  // Only the style flag changes; the new background shows at the next paint.
  if (v) controlStyle_.Include(csParentBackground);
  else controlStyle_.Exclude(csParentBackground);
  Invalidate();
}

bool TWinControl::Showing() const {
  // A control without a parent is showing when its own window is visible.
  if (!visible_) return false;
  return parent_ ? parent_->Showing() : (handle_ && IsWindowVisible(handle_));
}

void TWinControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  // When detached from every parent the window goes before the parent link, while the old parent's
  // handle still exists.
  if (parent_ && handle_ && !parent) DestroyHandle();
  TControl::SetParent(parent);
}

void TWinControl::Loaded() {
  TControl::Loaded();
  Realign();
}

void TWinControl::GetChildren(const TGetChildProc& proc, TComponent* root) {
  for (TControl* c : controls_)
    if (c->Owner() == root) proc(c);
  for (TWinControl* c : winControls_)
    if (c->Owner() == root) proc(c);
}

// ---- window creation

HWND TWinControl::Handle() {
  // Creates the window on demand, so reading Handle may create windows for this control and its
  // ancestors.
  HandleNeeded();
  return handle_;
}

void TWinControl::HandleNeeded() {
  if (handle_) return;
  // The parent's window is made first because CreateParams needs it, and the parent's CreateHandle
  // creates its children's windows too, so handle_ may already be set when that returns.
  if (parent_) parent_->HandleNeeded();
  if (!handle_) CreateHandle();
}

void TWinControl::CreateParams(TCreateParams& p) {
  // Caption comes from text_, which DestroyWnd refreshes, so a re-created window gets the text
  // back. The default window procedure here becomes defWndProc_ in CreateWnd and the class is
  // registered with InitProc; each control class gets a window class named after it.
  p.Caption = text_;
  p.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (controlStyle_.Contains(csAcceptsControls)) p.Style |= WS_CLIPCHILDREN;
  if (!enabled_) p.Style |= WS_DISABLED;
  if (visible_) p.Style |= WS_VISIBLE;
  if (tabStop_) p.Style |= WS_TABSTOP;
  p.X = left_;
  p.Y = top_;
  p.Width = width_;
  p.Height = height_;
  p.WndParent = parent_ ? parent_->Handle() : nullptr;
  p.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  p.WindowClass.lpfnWndProc = DefProcToken();
  p.WindowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  p.WindowClass.hbrBackground = nullptr;
  p.WinClassName = ClassName();
}

void TWinControl::CreateSubClass(TCreateParams& p, const char* className) {
  // Builds the window on an existing system class: its procedure becomes the default handler, and
  // the DC-sharing and global flags are dropped from the copied style. An unregistered class
  // throws EOutOfResources.
  WNDCLASSA wc;
  if (!GetClassInfoA(nullptr, className, &wc))
    throw EOutOfResources(tess::Fmt("Window class %s is not registered", {AnsiString(className)}));
  p.WindowClass.lpfnWndProc = wc.lpfnWndProc;
  p.WindowClass.style = wc.style & ~UINT(CS_OWNDC | CS_CLASSDC | CS_PARENTDC | CS_GLOBALCLASS);
  p.WindowClass.hCursor = wc.hCursor;
  p.WindowClass.hbrBackground = wc.hbrBackground;
  p.WindowClass.cbWndExtra = wc.cbWndExtra;
}

WNDPROC TWinControl::InitProc() { return win::ProcFromFunctionA(&TWinControl::InitWndProc); }

void TWinControl::CreateWnd() {
  TCreateParams p;
  CreateParams(p);
  // A child style with no parent window cannot be created, so it throws.
  if (!p.WndParent && (p.Style & WS_CHILD))
    throw EInvalidOperation(tess::Fmt("Control '%s' has no parent window", {Name()}));
  defWndProc_ = p.WindowClass.lpfnWndProc;
  HINSTANCE inst = GetModuleHandleA(nullptr);
  WNDCLASSA existing;
  bool registered = GetClassInfoA(inst, p.WinClassName.c_str(), &existing) != 0;
  // A class of that name registered with another procedure is unregistered and registered again,
  // so every window of the class starts in InitWndProc.
  if (!registered || existing.lpfnWndProc != InitProc()) {
    if (registered) UnregisterClassA(p.WinClassName.c_str(), inst);
    WNDCLASSA wc = p.WindowClass;
    wc.lpfnWndProc = InitProc();
    wc.hInstance = inst;
    wc.lpszClassName = p.WinClassName.c_str();
    if (!RegisterClassA(&wc)) throw EOutOfResources("Error creating window class");
  }
  // InitWndProc takes this control from creatingControl on the window's first message; the
  // ScopeExit clears it even if creation throws.
  creatingControl = this;
  {
    rtl::ScopeExit done([&] { creatingControl = nullptr; });
    CreateWindowHandle(p);
  }
  if (!handle_) throw EOutOfResources(tess::Fmt("Error creating window for control '%s'", {Name()}));
  // The control's font is given to the new window without redrawing.
  SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_->Handle()), FALSE);
  // Child windows the system placed elsewhere (for example in the parent's
  // scrolled client) keep the bounds the control asked for.
}

void TWinControl::CreateWindowHandle(const TCreateParams& p) {
  // handle_ is normally already set by InitWndProc during creation; a failed creation leaves it
  // null for CreateWnd to report.
  HWND h = CreateWindowExA(p.ExStyle, p.WinClassName.c_str(), p.Caption.c_str(), p.Style, p.X, p.Y, p.Width,
                           p.Height, p.WndParent, nullptr, GetModuleHandleA(nullptr), p.Param);
  if (h) handle_ = h;
}

// The first message of a new window: the window becomes the control's.
LRESULT TWinControl::InitWndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  // A window not created through CreateWnd gets default handling. creatingControl is cleared at
  // once so a window created while handling this message is not bound to the same control.
  TWinControl* c = creatingControl;
  if (!c) return DefWindowProcA(hwnd, msg, w, l);
  creatingControl = nullptr;
  c->handle_ = hwnd;
  SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(c->objectInstance_));
  // A child window with id 0 gets its own handle as id, so ReflectToChild can find it by the id
  // that owner-draw messages carry.
  if ((GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD) && GetWindowLongPtrA(hwnd, GWL_ID) == 0)
    SetWindowLongPtrA(hwnd, GWL_ID, reinterpret_cast<LONG_PTR>(hwnd));
  SetPropA(hwnd, MAKEINTATOMA(WindowAtom()), c);
  SetPropA(hwnd, MAKEINTATOMA(ControlAtom()), c);
  // The first message is then handled like every later one, through the control's thunk.
  return CallWindowProcA(c->objectInstance_, hwnd, msg, w, l);
}

void TWinControl::CreateHandle() {
  if (handle_) return;
  // Child windows are made after this one so they have a parent window; the list is copied since
  // creating a child's window can run code that changes winControls_.
  controlState_.Include(csCreating);
  {
    rtl::ScopeExit done([&] { controlState_.Exclude(csCreating); });
    CreateWnd();
  }
  for (TWinControl* c : std::vector<TWinControl*>(winControls_)) c->CreateHandle();
  Realign();
}

void TWinControl::DestroyWindowHandle() {
  // csDestroyingHandle is set only while the system destroys the window, so handlers of the
  // destroy messages can tell this case apart.
  controlState_.Include(csDestroyingHandle);
  HWND h = handle_;
  if (h) DestroyWindow(h);
  handle_ = nullptr;
  controlState_.Exclude(csDestroyingHandle);
}

void TWinControl::DestroyWnd() {
  // The text is saved first so a re-created window gets it back from CreateParams.
  text_ = GetText();
  DestroyWindowHandle();
}

void TWinControl::DestroyHandle() {
  // Children's windows are destroyed before this one, from a copy of the list.
  if (!handle_) return;
  for (TWinControl* c : std::vector<TWinControl*>(winControls_)) c->DestroyHandle();
  DestroyWnd();
}

void TWinControl::RecreateWnd() {
  // Goes through CM_RECREATEWND so a derived WndProc can act on it; nothing happens without a
  // window.
  if (handle_) Perform(CM_RECREATEWND, 0, 0);
}

void TWinControl::ClearHandle() {
  // Forgets the window and the mouse tracking state tied to it, with no call to the system.
  handle_ = nullptr;
  mouseControl_ = nullptr;
  trackingLeave_ = false;
}

LRESULT TWinControl::MainWndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  // Exceptions never leave a window procedure: they go to HandleControlException. WM_NCDESTROY is
  // the last message a window gets, so the handle is cleared only after it is processed, and only
  // if it is still this window's handle.
  TMessage m{msg, w, l, 0};
  try {
    if (WindowProc) WindowProc(m);
    else WndProc(m);
  } catch (...) {
    HandleControlException(this);
  }
  if (msg == WM_NCDESTROY && handle_ == hwnd) ClearHandle();
  return m.Result;
}

void TWinControl::DefaultHandler(TMessage& m) {
  // Without a window the text messages fall back to TControl's emulation; with one, the class's
  // own procedure (or the system default) answers.
  if (!handle_) {
    TControl::DefaultHandler(m);
    return;
  }
  m.Result = CallWindowProcA(defWndProc_ ? defWndProc_ : DefProcToken(), handle_, m.Msg, m.WParam, m.LParam);
}

AnsiString TWinControl::GetText() const { return TControl::GetText(); }

void TWinControl::SetTextValue(const AnsiString& text) { TControl::SetTextValue(text); }

// ---- geometry

void TWinControl::SetBounds(int left, int top, int width, int height) {
  // With a window, SetWindowPos raises WM_WINDOWPOSCHANGED and WM_SIZE, whose handlers realign and
  // resize; without one, both run directly when the size changed.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  bool resized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (handle_) {
    SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (resized) {
    Realign();
    Resize();
  }
  RequestAlign();
}

RECT TWinControl::ClientRect() const {
  // The bounds size until a window exists, then the window's real client area.
  RECT r{0, 0, width_, height_};
  if (handle_) GetClientRect(handle_, &r);
  return r;
}

void TWinControl::Invalidate() {
  if (handle_) InvalidateRect(handle_, nullptr, !controlStyle_.Contains(csOpaque));
}

void TWinControl::Update() {
  if (handle_) UpdateWindow(handle_);
}

void TWinControl::EnableAlign() {
  // Realign runs when the count drops back to zero.
  if (--alignLevel_ == 0) Realign();
}

void TWinControl::Realign() {
  // alignLevel_ is raised during AlignControls, so each child's SetBounds, which asks this parent
  // to realign, returns at once instead of recursing.
  if (alignLevel_ > 0 || ComponentState().Contains(csDestroying)) return;
  RECT r = ClientRect();
  ++alignLevel_;
  AlignControls(nullptr, r);
  --alignLevel_;
}

void TWinControl::AlignControls(TControl*, RECT& rect) {
  // Aligns in the order top, bottom, left, right, client, each taking its strip from what is left.
  // In a 200x100 client with a top child 20 high and a left child 50 wide: top gets (0,0,200,20),
  // left gets (0,20,50,80), client gets (50,20,150,80). Several alClient children all get the same
  // rect.
  std::vector<TControl*> all(controls_.begin(), controls_.end());
  all.insert(all.end(), winControls_.begin(), winControls_.end());
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* c : all) {
      if (c->align_ != a || !c->visible_) continue;
      int w = rect.right - rect.left, h = rect.bottom - rect.top;
      switch (a) {
        case alTop:
          c->SetBounds(rect.left, rect.top, w, c->height_);
          rect.top += c->height_;
          break;
        case alBottom:
          c->SetBounds(rect.left, rect.bottom - c->height_, w, c->height_);
          rect.bottom -= c->height_;
          break;
        case alLeft:
          c->SetBounds(rect.left, rect.top, c->width_, h);
          rect.left += c->width_;
          break;
        case alRight:
          c->SetBounds(rect.right - c->width_, rect.top, c->width_, h);
          rect.right -= c->width_;
          break;
        case alClient:
          c->SetBounds(rect.left, rect.top, std::max(0, w), std::max(0, h));
          break;
        default:
          break;
      }
    }
  }
}

// ---- painting

HBRUSH TWinControl::BackgroundBrush() {
  // One cached brush, rebuilt only when the color changed since it was made; the destructor
  // deletes it.
  if (!brush_ || brushColor_ != color_) {
    if (brush_) DeleteObject(brush_);
    brush_ = CreateSolidBrush(ColorToRGB(color_));
    brushColor_ = color_;
  }
  return brush_;
}

void TWinControl::ColorChanged() {
  // Children that follow the parent's color hear of the change; the lists are copied because a
  // child's handler may change them.
  Invalidate();
  for (TControl* c : std::vector<TControl*>(controls_)) c->Perform(CM_PARENTCOLORCHANGED, 0, 0);
  for (TWinControl* c : std::vector<TWinControl*>(winControls_)) c->Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TWinControl::FontChanged() {
  // The new font goes to the window with a redraw, then to every child as CM_PARENTFONTCHANGED.
  if (handle_) {
    SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_->Handle()), TRUE);
    Invalidate();
  }
  for (TControl* c : std::vector<TControl*>(controls_)) c->Perform(CM_PARENTFONTCHANGED, 0, 0);
  for (TWinControl* c : std::vector<TWinControl*>(winControls_)) c->Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TWinControl::PaintWindow(HDC dc) {
  // Only a window built on an existing system class paints itself, through its own procedure with
  // the given DC; a plain window paints nothing here.
  if (defWndProc_ && defWndProc_ != DefProcToken()) {
    TMessage m{WM_PAINT, reinterpret_cast<WPARAM>(dc), 0, 0};
    DefaultHandler(m);
  }
}

void TWinControl::PaintHandler(TMessage& m) {
  PAINTSTRUCT ps;
  HDC dc = reinterpret_cast<HDC>(m.WParam);
  // A WM_PAINT that carries a DC in WParam is drawn into it with no BeginPaint and EndPaint;
  // otherwise the window's own paint DC is used.
  bool own = dc == nullptr;
  if (own) dc = BeginPaint(handle_, &ps);
  PaintWindow(dc);
  PaintControls(dc, nullptr);
  if (own) EndPaint(handle_, &ps);
  m.Result = 0;
}

void TWinControl::PaintControls(HDC dc, TControl* first) {
  // Each visible graphic child that meets the paint area is drawn clipped to its bounds with the
  // origin moved to its top-left, so it paints in its own coordinates; SaveDC and RestoreDC undo
  // both. first lets painting start at a given child; one not found starts at the beginning.
  auto it = controls_.begin();
  if (first) {
    auto f = std::find(controls_.begin(), controls_.end(), first);
    if (f != controls_.end()) it = f;
  }
  for (; it != controls_.end(); ++it) {
    TControl* c = *it;
    if (!c->visible_) continue;
    RECT r = c->BoundsRect();
    if (!RectVisible(dc, &r)) continue;
    int saved = SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    POINT org;
    GetViewportOrgEx(dc, &org);
    SetViewportOrgEx(dc, org.x + c->left_, org.y + c->top_, nullptr);
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    RestoreDC(dc, saved);
  }
}

// ---- messages

bool TWinControl::ReflectToChild(TMessage& m) {
  // Returns false when the message does not name a child window, names this window, or names a
  // window with no control; otherwise the child's CN_ result becomes this message's result.
  HWND child = nullptr;
  switch (m.Msg) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
      child = reinterpret_cast<HWND>(m.LParam);
      break;
    case WM_NOTIFY:
      if (m.LParam) child = reinterpret_cast<NMHDR*>(m.LParam)->hwndFrom;
      break;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case kCompareItemMsg:
      // Menu items are drawn by the popup list; control items by their control.
      if (m.WParam == 0) return false;
      if (handle_) child = GetDlgItem(handle_, int(m.WParam));
      break;
    default:
      return false;
  }
  if (!child || child == handle_) return false;
  TWinControl* c = FindControl(child);
  if (!c) return false;
  m.Result = c->Perform(CN_BASE + m.Msg, m.WParam, m.LParam);
  return true;
}

void TWinControl::TrackMouseOver(POINT pt) {
  // TrackMouseEvent asks for a single WM_MOUSELEAVE; trackingLeave_ stays set until that message
  // arrives, so it is asked once per entry. Graphic children get their own enter and leave as the
  // mouse moves between them.
  if (!mouseInClient_) {
    Perform(CM_MOUSEENTER, 0, 0);
  }
  if (!trackingLeave_ && handle_) {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = handle_;
    trackingLeave_ = TrackMouseEvent(&tme) != 0;
  }
  TControl* over = ControlAtPos(pt, false);
  if (over != mouseControl_) {
    TControl* old = mouseControl_;
    mouseControl_ = over;
    if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
    if (over) over->Perform(CM_MOUSEENTER, 0, 0);
  }
}

namespace {
// The graphic control that holds the mouse while its button is down.
TControl* captureControl = nullptr;
}  // namespace

bool TWinControl::DoKeyDown(WORD& key, TShiftState shift) {
  // An OnKeyDown handler that sets key to 0 consumes the key; a changed nonzero key is passed on
  // in its place.
  if (OnKeyDown) OnKeyDown(this, key, shift);
  return key == 0;
}
bool TWinControl::DoKeyUp(WORD& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
  return key == 0;
}
bool TWinControl::DoKeyPress(char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
  return key == 0;
}
void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::UpdateShowing() {
  // Becoming visible under a parent with a window creates this control's window if needed; the
  // window is then shown or hidden without moving it or changing z-order.
  if (visible_ && parent_ && parent_->HandleAllocated() && !handle_) CreateHandle();
  if (!handle_) return;
  SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                   (visible_ ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_PAINT:
      PaintHandler(m);
      return;
    case WM_ERASEBKGND:
      // Plain windows get their background filled with the control's color; classes with their own
      // procedure erase themselves.
      if (!defWndProc_ || defWndProc_ == DefProcToken()) {
        RECT r;
        GetClientRect(handle_, &r);
        FillRect(reinterpret_cast<HDC>(m.WParam), &r, BackgroundBrush());
        m.Result = 1;
        return;
      }
      break;
    case WM_SETFOCUS: {
      DoEnter();
      // The top-level control (the form) hears where the focus went and
      // passes the news down to every control on it.
      TControl* top = this;
      while (top->Parent()) top = top->Parent();
      top->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(this));
      break;
    }
    case CM_FOCUSCHANGED:
      for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(m.Msg, m.WParam, m.LParam);
      break;
    case WM_KILLFOCUS:
      DoExit();
      Perform(CM_EXIT, 0, 0);
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      WORD key = WORD(m.WParam);
      if (DoKeyDown(key, KeyboardShiftState())) return;
      m.WParam = key;
      break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      WORD key = WORD(m.WParam);
      if (DoKeyUp(key, KeyboardShiftState())) return;
      m.WParam = key;
      break;
    }
    case WM_CHAR: {
      char key = char(m.WParam & 0xFF);
      // Only single-byte characters go to OnKeyPress; larger values pass through unchanged.
      if (m.WParam <= 0xFF) {
        if (DoKeyPress(key)) return;
        m.WParam = WPARAM(uint8_t(key));
      }
      break;
    }
    case WM_COMMAND: case WM_NOTIFY: case WM_HSCROLL: case WM_VSCROLL:
    case WM_DRAWITEM: case WM_MEASUREITEM: case WM_DELETEITEM: case kCompareItemMsg:
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
      if (ReflectToChild(m)) return;
      break;
    case CN_CTLCOLORMSGBOX: case CN_CTLCOLOREDIT: case CN_CTLCOLORLISTBOX: case CN_CTLCOLORBTN:
    case CN_CTLCOLORDLG: case CN_CTLCOLORSCROLLBAR: case CN_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(m.WParam);
      SetBkColor(dc, ColorToRGB(color_));
      m.Result = reinterpret_cast<LRESULT>(BackgroundBrush());
      return;
    }
    case WM_WINDOWPOSCHANGED: {
      // The window's rect is mapped into the parent's client coordinates for a child window. A
      // minimized top-level window keeps its last bounds, so restoring it has them.
      RECT r;
      GetWindowRect(handle_, &r);
      HWND parentWnd = (GetWindowLongPtrA(handle_, GWL_STYLE) & WS_CHILD) ? GetParent(handle_) : nullptr;
      if (parentWnd) MapWindowPoints(nullptr, parentWnd, reinterpret_cast<POINT*>(&r), 2);
      if (!IsIconic(handle_)) {
        left_ = r.left;
        top_ = r.top;
        width_ = r.right - r.left;
        height_ = r.bottom - r.top;
      }
      break;
    }
    case WM_SIZE:
      DefaultHandler(m);
      // The default handler runs first, then children are laid out in the new client area and
      // OnResize fires.
      Realign();
      Resize();
      return;
    case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK: {
      POINT pt{short(LOWORD(m.LParam)), short(HIWORD(m.LParam))};
      if (m.Msg == WM_MOUSEMOVE) TrackMouseOver(pt);
      TControl* target = nullptr;
      // A graphic child that captured the mouse gets every mouse message until the left button is
      // released; otherwise the topmost enabled child under the point does. Coordinates are
      // shifted to the child: with the child at (10,5), a click at (30,20) reaches it as (20,15).
      if (captureControl && captureControl->parent_ == this) target = captureControl;
      else target = ControlAtPos(pt, false);
      if (target) {
        if (m.Msg == WM_LBUTTONDOWN && target->controlStyle_.Contains(csCaptureMouse)) {
          captureControl = target;
          SetCapture(handle_);
        }
        m.Result = target->Perform(m.Msg, m.WParam, PointParam(pt.x - target->left_, pt.y - target->top_));
        if (m.Msg == WM_LBUTTONUP && captureControl == target) {
          captureControl = nullptr;
          if (GetCapture() == handle_) ReleaseCapture();
        }
        return;
      }
      break;
    }
    case WM_SETCURSOR:
      // The screen's cursor overrides all; else the control under the mouse
      // (a graphic child first) shows its own unless it leaves it to the class.
      if (SHORT(LOWORD(m.LParam)) == HTCLIENT) {
        TCursor c = ScreenCursor();
        if (c == crDefault && reinterpret_cast<HWND>(m.WParam) == handle_) {
          POINT p;
          GetCursorPos(&p);
          TControl* child = ControlAtPos(ScreenToClient(p), false);
          c = child && child->cursor_ != crDefault ? child->cursor_ : cursor_;
        }
        if (c != crDefault) {
          ::SetCursor(CursorHandle(c));
          m.Result = 1;
          return;
        }
      }
      break;
    case WM_MOUSELEAVE:
      trackingLeave_ = false;
      if (mouseControl_) {
        TControl* old = mouseControl_;
        mouseControl_ = nullptr;
        old->Perform(CM_MOUSELEAVE, 0, 0);
      }
      Perform(CM_MOUSELEAVE, 0, 0);
      break;
    case WM_CONTEXTMENU:
      // Only menus asked for on this window itself; a context menu from a child window is left to
      // default handling.
      if (reinterpret_cast<HWND>(m.WParam) != handle_) break;
      if (popupMenu_) break;  // the base pops the menu up
      // A graphic child with a menu of its own gets it.
      if (m.LParam != -1) {
        POINT pt = ScreenToClient(POINT{short(LOWORD(m.LParam)), short(HIWORD(m.LParam))});
        if (TControl* c = ControlAtPos(pt, false); c && c->popupMenu_) {
          m.Result = c->Perform(WM_CONTEXTMENU, m.WParam, m.LParam);
          return;
        }
      }
      break;
    case CM_RECREATEWND:
      // Destroys and rebuilds the window only when it exists, and makes the new one only if the
      // parent has a window or there is no parent; the focus comes back if the old window had it.
      if (handle_) {
        bool focused = Focused();
        DestroyHandle();
        if (parent_ ? parent_->HandleAllocated() : true) HandleNeeded();
        if (focused && CanFocus()) ::SetFocus(handle_);
      }
      return;
    case CM_ENABLEDCHANGED:
      if (handle_) EnableWindow(handle_, enabled_);
      return;
    case CM_VISIBLECHANGED:
      UpdateShowing();
      return;
    case CM_DIALOGCHAR:
    case CM_DIALOGKEY:
    case CM_ACTIONEXECUTE:
    case CM_ACTIONUPDATE:
      // Offered to the children until one takes it.
      for (TControl* c : std::vector<TControl*>(controls_))
        if (c->visible_ && c->enabled_ && (m.Result = c->Perform(m.Msg, m.WParam, m.LParam)) != 0) return;
      for (TWinControl* c : std::vector<TWinControl*>(winControls_))
        if (c->visible_ && c->enabled_ && (m.Result = c->Perform(m.Msg, m.WParam, m.LParam)) != 0) return;
      return;
    default:
      break;
  }
  TControl::WndProc(m);
}

// ---------------------------------------------------------------- TGraphicControl

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), canvas_(new TCanvas()) {}

TGraphicControl::~TGraphicControl() { delete canvas_; }

void TGraphicControl::WndProc(TMessage& m) {
  // Painting happens only when the parent passes a DC in WParam, as PaintControls does. The canvas
  // is bound to that DC for this call only, and the ScopeExit unbinds it even if Paint throws.
  if (m.Msg == WM_PAINT) {
    if (m.WParam) {
      HDC dc = reinterpret_cast<HDC>(m.WParam);
      canvas_->Lock();
      canvas_->SetHandle(dc);
      canvas_->SetFont(font_);
      rtl::ScopeExit release([&] {
        canvas_->SetHandle(nullptr);
        canvas_->Unlock();
      });
      Paint(dc);
    }
    m.Result = 0;
    return;
  }
  TControl::WndProc(m);
}

// ---------------------------------------------------------------- TCustomControl

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), canvas_(new TCanvas()) {
  // Unlike other windowed controls, a custom control accepts child controls, which also gives its
  // window WS_CLIPCHILDREN.
  controlStyle_.Include(csAcceptsControls);
}

TCustomControl::~TCustomControl() { delete canvas_; }

void TCustomControl::PaintWindow(HDC dc) {
  // SaveDC and RestoreDC keep Paint's changes to the DC from reaching the graphic children painted
  // after it.
  int saved = SaveDC(dc);
  canvas_->Lock();
  canvas_->SetHandle(dc);
  canvas_->SetFont(font_);
  rtl::ScopeExit release([&] {
    canvas_->SetHandle(nullptr);
    canvas_->Unlock();
    RestoreDC(dc, saved);
  });
  Paint(dc);
}

// ---------------------------------------------------------------- THintWindow

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  // Hidden until ActivateHint shows it; it takes no child controls.
  color_ = clInfoBk;
  visible_ = false;
  controlStyle_.Exclude(csAcceptsControls);
}

void THintWindow::CreateParams(TCreateParams& p) {
  // A top-most popup with no parent window and no taskbar entry, so it can float over any window.
  TCustomControl::CreateParams(p);
  p.Style = WS_POPUP | WS_BORDER;
  p.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  p.WndParent = nullptr;
  p.WindowClass.style |= CS_SAVEBITS;
}

RECT THintWindow::CalcHintRect(int maxWidth, const AnsiString& hint, void*) {
  // Measures the hint wrapped at maxWidth, then adds 6 to the width and 2 to the height; Paint
  // offsets the text by 2 from the left and top.
  RECT r{0, 0, maxWidth, 0};
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font_->Handle());
  DrawTextA(dc, hint.c_str(), int(hint.size()), &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  r.right += 6;
  r.bottom += 2;
  return r;
}

void THintWindow::ActivateHint(RECT rect, const AnsiString& hint) {
  text_ = hint;
  if (handle_) SetWindowTextA(handle_, hint.c_str());
  // The hint stays on the screen.
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  int w = rect.right - rect.left, h = rect.bottom - rect.top;
  // A hint past the screen's right or bottom edge is moved back by its own size, not before 0: on
  // a 1024-wide screen, a 100-wide hint at 1000 moves to 924.
  if (rect.right > sw) { rect.left = std::max(0, sw - w); rect.right = rect.left + w; }
  if (rect.bottom > sh) { rect.top = std::max(0, sh - h); rect.bottom = rect.top + h; }
  left_ = rect.left;
  top_ = rect.top;
  width_ = w;
  height_ = h;
  HandleNeeded();
  SetWindowPos(handle_, HWND_TOPMOST, rect.left, rect.top, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  visible_ = true;
  active_ = true;
  Invalidate();
}

void THintWindow::ReleaseHandle() {
  // Marks the hint inactive and hidden and destroys its window; ActivateHint makes it again.
  active_ = false;
  visible_ = false;
  if (handle_) DestroyHandle();
}

void THintWindow::Paint(HDC dc) {
  RECT r = ClientRect();
  // The brush is made and deleted on every paint.
  HBRUSH b = CreateSolidBrush(ColorToRGB(color_));
  FillRect(dc, &r, b);
  DeleteObject(b);
  r.left += 2;
  r.top += 2;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(clInfoText));
  HGDIOBJ old = SelectObject(dc, font_->Handle());
  AnsiString t = text_;
  DrawTextA(dc, t.c_str(), int(t.size()), &r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
  SelectObject(dc, old);
}
