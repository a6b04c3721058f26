/*
 * Gives windowed controls Unicode windows while the class library keeps working with ANSI messages
 * and texts. CreateWideWindowHandle registers a wide class whose first message runs
 * InitialWideWndProc. That procedure binds the control to a TWinControlTrap and points the window
 * at the trap's main procedure. After creation, SubClassUnicodeControl has the trap hook the
 * window procedure, the control's WindowProc and its default procedure, so ANSI text requests,
 * characters above U+00FF and notify formats are translated both ways. When a window is torn down,
 * the trap saves the wide text in the control's helper and waits in WaitingTraps for the next
 * window. Wide hints are marked on their THintInfo and drawn by TUcCustomHintWindow with
 * DrawTextW.
 */
#include "unicode/UcControls.h"

#include <algorithm>

#include "classlib/Messages.h"
#include "platform/win/winapi.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "platform/gdi/gdi.h"
#include "classlib/ActnList.h"
#include "classlib/Menus.h"
#include "unicode/UcGraphics.h"
#include "unicode/UcMenus.h"
#include "unicode/UcSysUtils.h"
#include "unicode/UcWindows.h"
#include "platform/rtl/scope.h"

namespace {

// Answers to WM_NOTIFYFORMAT.
constexpr LRESULT kNotifyFormatAnsi = 1;
constexpr LRESULT kNotifyFormatUnicode = 2;

// The window fields of a windowed control that its Unicode window sets
// and clears in place of the class library's own window procedure.
struct WinControlAccess : TWinControl {
  // A pointer to a protected member formed through the derived struct can be applied to any
  // TWinControl, which gives outside code access to these fields.
  static HWND& Handle(TWinControl* c) { return c->*(&WinControlAccess::handle_); }
  // Used after WM_NCDESTROY, so the control no longer holds the dead handle or mouse state for it.
  static void ClearHandle(TWinControl* c) {
    c->*(&WinControlAccess::handle_) = nullptr;
    c->*(&WinControlAccess::mouseControl_) = nullptr;
    c->*(&WinControlAccess::trackingLeave_) = false;
  }
};

AnsiString ToAnsi(const WideString& s) { return WideToCodePage(s, DefaultCodePage()); }
WideString ToWide(const AnsiString& s) { return CodePageToWide(s, DefaultCodePage()); }

bool IsDestroying(TComponent* c) { return c->ComponentState().Contains(csDestroying); }

// Set only while CreateWindowExW runs for a control, so the class's first message and
// WM_NOTIFYFORMAT can tell which control is being created.
TWinControl* creatingControl = nullptr;
// The hint info the last CM_HINTSHOW marked as wide.
const THintInfo* markedHint = nullptr;

void ProcessWideHint(THintInfo& info);

}  // namespace

// ================================================================ helpers

TComponentList* WideControlHelpers() {
  // The list is created on first use and never deleted.
  static TComponentList* list = new TComponentList(true);
  return list;
}

TWideControlHelper* FindWideControlHelper(TControl* control) {
  return static_cast<TWideControlHelper*>(FindWideComponentHelper(WideControlHelpers(), control));
}

// Returns the control's helper, creating and registering it on first use.
static TWideControlHelper* HelperFor(TControl* control) {
  TWideControlHelper* h = FindWideControlHelper(control);
  return h ? h : CreateHelper<TWideControlHelper>(control, WideControlHelpers());
}

// ================================================================ trap

// Lives between a control and its Unicode window; see UcControls.h.
class TWinControlTrap : public TComponent {
  TESS_CLASS(TWinControlTrap, TComponent)
 public:
  explicit TWinControlTrap(TWinControl* control);
  ~TWinControlTrap() override;

  TWinControl* Control() const { return control_; }
  void SubClass(TWinControl* control);
  void UnSubClass();

  WNDPROC mainInstance_;     // the control's message handling, as a W procedure
  WNDPROC windowInstance_;   // the trap's window procedure
  WNDPROC defaultInstance_;  // the trap's default procedure

 protected:
  void Notification(TComponent* c, TOperation op) override;

 private:
  LRESULT MainWndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
  LRESULT TrapWndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
  LRESULT DefWndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
  void WindowProc(TMessage& m);
  void PassOn(TMessage& m);

  TWinControl* control_;
  // The window currently subclassed, kept so UnSubClass can restore it after the control has
  // dropped its handle.
  HWND handle_ = nullptr;
  WNDPROC prevWindowProc_ = nullptr;
  WNDPROC prevDefWindowProc_ = nullptr;
  // The control's WindowProc before the trap hooked it. It is empty when the trap was already in
  // the chain.
  TWndMethod prevWindowProcMethod_;
  // TrapWndProc stores each window message here, and WindowProc reads and clears it. A zero
  // therefore marks a message that did not come through the window, such as one sent by Perform.
  UINT lastMessage_ = 0;
  // Counts TrapWndProc calls on the stack, so the trap is not freed while a call of its own is
  // still running.
  int nesting_ = 0;
  // A character above U+00FF that the class library sees as 255 while it
  // passes the message on; the window gets it back.
  WideChar pendingChar_ = 0;
  // Set when the control is destroyed during a message, and acted on when the outermost
  // TrapWndProc returns.
  bool destroyWhenUnnested_ = false;
  // While true, an all-zero message reaching WindowProc only records that the trap is in the
  // control's WindowProc chain.
  bool probing_ = false;
  bool probeSeen_ = false;
  // True from SubClass until UnSubClass, so the destroy message and WM_DESTROY unhook the window
  // only once.
  bool subclassed_ = false;
};

namespace {

// Traps waiting for their control's next window.
// Never freed: controls that outlive the program's static data still find it.
std::vector<TWinControlTrap*>& WaitingTraps() {
  static auto* list = new std::vector<TWinControlTrap*>;
  return *list;
}

TWinControlTrap* TakeWaitingTrap(TWinControl* control) {
  auto& list = WaitingTraps();
  // The trap is removed from the list as it is taken, so it is never listed twice.
  auto it = std::find_if(list.begin(), list.end(), [control](TWinControlTrap* t) { return t->Control() == control; });
  if (it == list.end()) return nullptr;
  TWinControlTrap* t = *it;
  list.erase(it);
  return t;
}

void AddWaitingTrap(TWinControlTrap* t) {
  auto& list = WaitingTraps();
  if (std::find(list.begin(), list.end(), t) == list.end()) list.push_back(t);
}


}  // namespace

UINT UcDestroyWindowMessage() {
  // The message is registered once and kept, so each comparison uses the same message number.
  static UINT msg = RegisterWindowMessageA("UcUnicodeVcl.DestroyWindow");
  return msg;
}

TWinControlTrap::TWinControlTrap(TWinControl* control) : TComponent(nullptr), control_(control) {
  mainInstance_ = MakeObjectInstance([this](HWND h, UINT m, WPARAM w, LPARAM l) { return MainWndProc(h, m, w, l); },
                                     true);
  windowInstance_ = MakeObjectInstance(
      [this](HWND h, UINT m, WPARAM w, LPARAM l) { return TrapWndProc(h, m, w, l); }, true);
  // Called by the class library's default handling with the message as the
  // window got it (CallWindowProcA passes it unconverted to an ANSI
  // procedure), so it is marked ANSI and hands the message on as W.
  defaultInstance_ = MakeObjectInstance(
      [this](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWndProc(h, m, w, l); }, false);
  // FreeNotification makes the control call Notification when it goes away, so the trap can drop
  // its pointer.
  control_->FreeNotification(this);
}

TWinControlTrap::~TWinControlTrap() {
  auto& waiting = WaitingTraps();
  // The trap leaves the waiting list, so no later window finds a freed trap.
  waiting.erase(std::remove(waiting.begin(), waiting.end(), this), waiting.end());
  if (control_) control_->RemoveFreeNotification(this);
  FreeObjectInstance(mainInstance_);
  FreeObjectInstance(windowInstance_);
  FreeObjectInstance(defaultInstance_);
}

void TWinControlTrap::Notification(TComponent* c, TOperation op) {
  TComponent::Notification(c, op);
  if (op != opRemove || c != control_) return;
  control_ = nullptr;
  // While a call is nested, freeing is put off to TrapWndProc's exit, so the running call does not
  // run on a freed object.
  if (nesting_ > 0) destroyWhenUnnested_ = true;
  else Free();
}

// The control's own message handling, entered with UTF-16 messages.
LRESULT TWinControlTrap::MainWndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  // Once the control is gone, the window gets only default handling.
  if (!control_) return DefWindowProcW(hwnd, msg, w, l);
  TWinControl* c = control_;
  TMessage m{msg, w, l, 0};
  try {
    // Exceptions are caught here, so none can leave through the window procedure.
    if (c->WindowProc) c->WindowProc(m);
    else c->WndProc(m);
  } catch (...) {
    HandleControlException(c);
  }
  // The handle is cleared only when it is the window being destroyed, not one the control has
  // already replaced.
  if (msg == WM_NCDESTROY && c->WindowHandle() == hwnd) WinControlAccess::ClearHandle(c);
  return m.Result;
}

LRESULT TWinControlTrap::TrapWndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  // The message goes to the window procedure found at subclass time, or to the control's handling
  // before SubClass has run.
  WNDPROC next = prevWindowProc_ ? prevWindowProc_ : mainInstance_;
  ++nesting_;
  LRESULT r = 0;
  {
    rtl::ScopeExit unnest([&] { --nesting_; });
    lastMessage_ = msg;
    r = CallWindowProcW(next, hwnd, msg, w, l);
  }
  // The put-off free happens only at the outermost level, after the scope has decremented
  // nesting_.
  if (nesting_ == 0 && destroyWhenUnnested_) Free();
  return r;
}

void TWinControlTrap::PassOn(TMessage& m) {
  // Without a saved method, the control's own WndProc handles the message.
  if (prevWindowProcMethod_) prevWindowProcMethod_(m);
  else if (control_) control_->WndProc(m);
}

// The control's WindowProc while its Unicode window lives.
void TWinControlTrap::WindowProc(TMessage& m) {
  // The all-zero probe from SubClass stops here, so it never reaches the control.
  if (probing_ && m.Msg == 0 && m.WParam == 0 && m.LParam == 0) {
    probeSeen_ = true;
    return;
  }
  UINT last = lastMessage_;
  lastMessage_ = 0;
  if (!control_ || !control_->HandleAllocated()) {
    PassOn(m);
    return;
  }
  if (m.Msg == CM_HINTSHOW && UnicodePlatform && m.LParam)
    ProcessWideHint(*reinterpret_cast<THintInfo*>(m.LParam));
  HWND h = control_->WindowHandle();
  bool textMessage = m.Msg == WM_SETTEXT || m.Msg == WM_GETTEXT || m.Msg == WM_GETTEXTLENGTH;
  // A text message not seen by TrapWndProc is an ANSI request from the class library. SendMessageA
  // lets the window system convert the text for the Unicode window.
  if (textMessage && last == 0) {
    // The class library's own ANSI request (Perform): the window system
    // converts it for the Unicode window.
    m.Result = SendMessageA(h, m.Msg, m.WParam, m.LParam);
    return;
  }
  if (m.Msg == WM_CHAR && (m.WParam & 0xFFFF) > 0xFF) {
    WideChar saved = pendingChar_;
    pendingChar_ = WideChar(m.WParam & 0xFFFF);
    rtl::ScopeExit restore([&] { pendingChar_ = saved; });
    // For U+0416 the library sees 255, and pendingChar_ holds U+0416 until DefWndProc swaps it
    // back. The scope restores the previous value, so nested messages keep their own character.
    m.WParam = (m.WParam & ~WPARAM(0xFFFF)) | 0xFF;
    PassOn(m);
    return;
  }
  PassOn(m);
  // The class library's destroy-window message unhooks the trap after the control has handled it.
  if (m.Msg == UcDestroyWindowMessage() && subclassed_) UnSubClass();
}

// The control's default procedure while its Unicode window lives.
LRESULT TWinControlTrap::DefWndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  WNDPROC next = prevDefWindowProc_ ? prevDefWindowProc_ : win::ProcFromFunctionW(&DefWindowProcW);
  switch (msg) {
    case WM_NOTIFYFORMAT: {
      HWND asking = reinterpret_cast<HWND>(w);
      // Unicode is answered for a Unicode asker, and for the control whose window is being created
      // right now.
      bool unicode = UnicodePlatform && (IsWindowUnicode(asking) ||
                                         (creatingControl && creatingControl->WindowHandle() == asking));
      return unicode ? kNotifyFormatUnicode : kNotifyFormatAnsi;
    }
    case WM_CHAR:
      // A 255 that reaches default handling while a character is pending is replaced by that
      // character. The pending value is cleared, so a real 255 typed later passes through
      // unchanged.
      if ((w & 0xFFFF) == 0xFF && pendingChar_) {
        w = (w & ~WPARAM(0xFFFF)) | pendingChar_;
        pendingChar_ = 0;
      }
      break;
    case WM_IME_CHAR:
      // When PlatformIsXP is false, the IME character is re-sent as WM_CHAR to this window, so it
      // passes through the trap's character handling.
      if (!PlatformIsXP) return SendMessageW(hwnd, WM_CHAR, w, l);
      break;
    case WM_DESTROY:
      if (subclassed_) UnSubClass();
      break;
  }
  return CallWindowProcW(next, hwnd, msg, w, l);
}

void TWinControlTrap::SubClass(TWinControl* control) {
  handle_ = control->WindowHandle();
  prevWindowProc_ = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(handle_, GWLP_WNDPROC));
  // Both previous procedures are read before the new ones are set, because UnSubClass restores
  // exactly these.
  prevDefWindowProc_ = control->DefWndProc();
  SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(windowInstance_));
  control->SetDefWndProc(defaultInstance_);

  TWndMethod mine = TWndMethod::Bind<&TWinControlTrap::WindowProc>(this);
  bool inChain = false;
  // The trap may already be the control's WindowProc, for example after a window is recreated.
  // Hooking it again would make it its own previous method.
  if (control->WindowProc == mine) {
    inChain = true;
  } else if (control->WindowProc && !(control->WindowProc == TWndMethod::Bind<&TControl::WndProc>(control))) {
    // Another party hooked the control: ask its chain whether the trap is in it.
    probing_ = true;
    probeSeen_ = false;
    TMessage probe{0, 0, 0, 0};
    {
      rtl::ScopeExit done([&] { probing_ = false; });
      // The probe walks the other hook's chain. It stops at the trap if the trap is in the chain,
      // and probing_ is reset even if the chain throws.
      control->WindowProc(probe);
    }
    inChain = probeSeen_;
  }
  if (!inChain) {
    prevWindowProcMethod_ = control->WindowProc;
    control->WindowProc = mine;
  }
  subclassed_ = true;
}

void TWinControlTrap::UnSubClass() {
  subclassed_ = false;
  TWinControl* c = control_;
  // The wide text is read while the window still exists, so the next window can get it back from
  // the helper.
  if (c && !IsDestroying(c)) {
    // The text survives the window: the next window gets it back.
    WideString text = GetWideControlText(c);
    TWideControlHelper* h = HelperFor(c);
    h->WideCaption = text;
  }
  // The WindowProc is restored only while the trap is still the outermost hook. A hook added after
  // it is left in place.
  if (c && c->WindowProc == TWndMethod::Bind<&TWinControlTrap::WindowProc>(this)) {
    c->WindowProc = prevWindowProcMethod_ ? prevWindowProcMethod_ : TWndMethod::Bind<&TControl::WndProc>(c);
  }
  prevWindowProcMethod_ = nullptr;
  if (c) c->SetDefWndProc(prevDefWindowProc_);
  if (handle_ && IsWindow(handle_) && prevWindowProc_)
    SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prevWindowProc_));
  handle_ = nullptr;
  // A control that is not being destroyed gets the trap back for its next window.
  if (c && !IsDestroying(c)) AddWaitingTrap(this);
}

// ================================================================ wide texts


WideString GetWideControlText(TControl* control) {
  auto* win = dynamic_cast<TWinControl*>(control);
  // The ANSI text, converted, is used off Unicode platforms and for a window that is not Unicode.
  if (!UnicodePlatform || (win && win->HandleAllocated() && !IsWindowUnicode(win->WindowHandle())))
    return ToWide(control->Text());
  if (!win) {
    TWideControlHelper* h = FindWideControlHelper(control);
    if (!h) return ToWide(control->Text());
    return GetSyncedWideString(h->WideCaption, control->Text());
  }
  if (win->HandleAllocated()) {
    HWND hwnd = win->WindowHandle();
    int len = GetWindowTextLengthW(hwnd);
    if (len <= 0) return WideString();
    WideString buf(size_t(len) + 1, u'\0');
    int got = GetWindowTextW(hwnd, buf.data(), len + 1);
    // The length read is clamped to between 0 and the length first measured, in case the text
    // changed between the two calls.
    buf.resize(size_t(std::clamp(got, 0, len)));
    return buf;
  }
  // Between two windows: the kept wide text unless the ANSI text was
  // changed meanwhile.
  if (TWideControlHelper* h = FindWideControlHelper(control)) return GetSyncedWideString(h->WideCaption, control->Text());
  return ToWide(control->Text());
}

void SetWideControlText(TControl* control, const WideString& value) {
  auto* win = dynamic_cast<TWinControl*>(control);
  if (!UnicodePlatform || (win && win->HandleAllocated() && !IsWindowUnicode(win->WindowHandle()))) {
    control->SetText(ToAnsi(value));
    return;
  }
  if (!win) {
    TWideControlHelper* h = HelperFor(control);
    SetSyncedWideString(value, h->WideCaption, control->Text(),
                        [control](const AnsiString& a) { control->SetText(a); });
    return;
  }
  if (win->HandleAllocated()) {
    // An unchanged text is not sent again. CM_TEXTCHANGED tells the control of the change, which
    // the direct W window call does not.
    if (value == GetWideControlText(control)) return;
    WideSetWindowText(win->WindowHandle(), value.c_str());
    control->Perform(CM_TEXTCHANGED, 0, 0);
    return;
  }
  // Without a window, the wide text is kept in the helper and the ANSI text is set alongside it
  // for the next window.
  TWideControlHelper* h = HelperFor(control);
  h->WideCaption = value;
  control->SetText(ToAnsi(value));
}

WideString GetWideControlHint(TControl* control) {
  if (!UnicodePlatform) return ToWide(control->Hint());
  TWideControlHelper* h = FindWideControlHelper(control);
  if (!h) return ToWide(control->Hint());
  return GetSyncedWideString(h->WideHint, control->Hint());
}

void SetWideControlHint(TControl* control, const WideString& value) {
  if (!UnicodePlatform) {
    control->SetHint(ToAnsi(value));
    return;
  }
  TWideControlHelper* h = HelperFor(control);
  SetSyncedWideString(value, h->WideHint, control->Hint(), [control](const AnsiString& a) { control->SetHint(a); });
}

WideString FindWideHint(TControl* control) {
  // The first control up the parent chain with a non-empty wide hint supplies it. If none has one,
  // the result is empty.
  for (TControl* c = control; c; c = c->Parent()) {
    WideString hint = GetWideControlHint(c);
    if (!hint.empty()) return hint;
  }
  return WideString();
}

WideString ShortHintPart(const WideString& hint) {
  // For "Open|Opens a file" the short part is "Open" and the long part is "Opens a file". A hint
  // without a bar is both parts.
  size_t bar = hint.find(u'|');
  return bar == WideString::npos ? hint : hint.substr(0, bar);
}

WideString LongHintPart(const WideString& hint) {
  size_t bar = hint.find(u'|');
  return bar == WideString::npos ? hint : hint.substr(bar + 1);
}

// ================================================================ windows

namespace {

LRESULT InitialWideWndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  TWinControl* c = creatingControl;
  if (!c) return DefWindowProcW(hwnd, msg, w, l);
  // A trap waiting from the control's last window is reused, and it is listed as waiting until
  // SubClassUnicodeControl takes it.
  TWinControlTrap* trap = TakeWaitingTrap(c);
  if (!trap) trap = new TWinControlTrap(c);
  AddWaitingTrap(trap);
  WinControlAccess::Handle(c) = hwnd;
  // Later messages go straight to the control's handling. This first message is handed on as well
  // in the last line.
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(trap->mainInstance_));
  // A child window created with ID 0 gets its own handle as its ID.
  if ((GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) && GetWindowLongPtrW(hwnd, GWL_ID) == 0)
    SetWindowLongPtrW(hwnd, GWL_ID, reinterpret_cast<LONG_PTR>(hwnd));
  SetPropA(hwnd, MAKEINTATOMA(WindowAtom()), c);
  SetPropA(hwnd, MAKEINTATOMA(ControlAtom()), c);
  return CallWindowProcW(trap->mainInstance_, hwnd, msg, w, l);
}

WNDPROC InitialWideProc() { return win::ProcFromFunctionW(&InitialWideWndProc); }

}  // namespace

void RegisterWideWindowClass(const TCreateParams& params, WideString& wideClassName) {
  // The library's class name, cut to 63 characters, gets a suffix to make the wide class name.
  AnsiString name = params.WinClassName.substr(0, 63);
  wideClassName = ToWide(name) + u".UnicodeClass";
  HINSTANCE inst = GetModuleHandleA(nullptr);
  WNDPROC proc = InitialWideProc();
  WNDCLASSW existing{};
  // A class already registered with this procedure is reused. One registered with another
  // procedure is replaced, and a failed unregister raises the OS error.
  if (GetClassInfoW(inst, wideClassName.c_str(), &existing)) {
    if (existing.lpfnWndProc == proc) return;
    if (!UnregisterClassW(wideClassName.c_str(), inst)) RaiseLastOSError();
  }
  // The converted menu name must stay alive until RegisterClassW, so it is held in a local.
  WideString menuName = params.WindowClass.lpszMenuName ? ToWide(params.WindowClass.lpszMenuName) : WideString();
  WNDCLASSW wc{};
  wc.style = params.WindowClass.style;
  wc.lpfnWndProc = proc;
  wc.cbClsExtra = params.WindowClass.cbClsExtra;
  wc.cbWndExtra = params.WindowClass.cbWndExtra;
  wc.hInstance = inst;
  wc.hIcon = params.WindowClass.hIcon;
  wc.hCursor = params.WindowClass.hCursor;
  wc.hbrBackground = params.WindowClass.hbrBackground;
  wc.lpszMenuName = menuName.empty() ? nullptr : menuName.c_str();
  wc.lpszClassName = wideClassName.c_str();
  if (!RegisterClassW(&wc)) RaiseLastOSError();
}

void CreateWideWindowHandle(TWinControl* control, const TCreateParams& params, const WideString& systemClass) {
  if (!UnicodePlatform) {
    HWND h = CreateWindowExA(params.ExStyle, params.WinClassName.c_str(), params.Caption.c_str(), params.Style,
                             params.X, params.Y, params.Width, params.Height, params.WndParent, nullptr,
                             GetModuleHandleA(nullptr), params.Param);
    if (!h) RaiseLastOSError();
    // The handle is set only if creation has not already set it.
    if (!control->WindowHandle()) WinControlAccess::Handle(control) = h;
    return;
  }
  WNDCLASSW sys{};
  // The system class's own procedure becomes the default procedure, so the wide window keeps that
  // class's behaviour.
  if (!systemClass.empty() && GetClassInfoW(params.WindowClass.hInstance, systemClass.c_str(), &sys))
    control->SetDefWndProc(sys.lpfnWndProc);
  else
    control->SetDefWndProc(win::ProcFromFunctionW(&DefWindowProcW));
  WideString className;
  RegisterWideWindowClass(params, className);
  TWinControl* saved = creatingControl;
  // The previous value is restored after the call, so a window created while another is being
  // created does not lose the outer control.
  creatingControl = control;
  HWND h = nullptr;
  {
    rtl::ScopeExit restore([&] { creatingControl = saved; });
    h = CreateWindowExW(params.ExStyle, className.c_str(), nullptr, params.Style, params.X, params.Y, params.Width,
                        params.Height, params.WndParent, nullptr, GetModuleHandleA(nullptr), params.Param);
  }
  if (!h) RaiseLastOSError();
  WinControlAccess::Handle(control) = h;
  SubClassUnicodeControl(control, params.Caption);
}

void SubClassUnicodeControl(TWinControl* control, const AnsiString& initialCaption) {
  if (!IsWindowUnicode(control->WindowHandle()))
    throw EUcInternalError("Internal Error: SubClassUnicodeControl.Control is not Unicode.");
  TWinControlTrap* trap = TakeWaitingTrap(control);
  if (!trap) trap = new TWinControlTrap(control);
  trap->SubClass(control);
  // The kept wide text, unless the ANSI text the window is made with says
  // that it was changed while there was no window.
  TWideControlHelper* h = FindWideControlHelper(control);
  // The kept wide text is passed through GetSyncedWideString with the ANSI caption the window is
  // made with. Without a helper, the converted caption is used.
  SetWideControlText(control, h ? GetSyncedWideString(h->WideCaption, initialCaption) : ToWide(initialCaption));
}

// ================================================================ stored tests

bool IsWideCaptionStored(TControl* control) {
  // The wide caption is stored only when no action supplies the caption.
  return !control->ActionLink() || !control->ActionLink()->IsCaptionLinked();
}

bool IsWideHintStored(TControl* control) {
  return !control->ActionLink() || !control->ActionLink()->IsHintLinked();
}

// ================================================================ wide hints

namespace {

void ProcessWideHint(THintInfo& info) {
  // The default hint window class is swapped for the wide one. A class not derived from it is left
  // unmarked and shows ANSI text.
  if (!info.HintWindowClass || info.HintWindowClass == THintWindow::StaticClass())
    info.HintWindowClass = TUcCustomHintWindow::StaticClass();
  if (!info.HintWindowClass->InheritsFrom(TUcCustomHintWindow::StaticClass())) return;
  // Pointing HintData back at the info and remembering it in markedHint lets IsWideHintData
  // recognise this hint later.
  info.HintData = &info;
  markedHint = &info;
  info.HintStr = ToAnsi(ShortHintPart(FindWideHint(info.HintControl)));
  // The shortcut is appended as the class library would append it, so WideHintText can match the
  // result.
  if (Application && Application->HintShortCuts() && !info.HintStr.empty())
    if (auto* a = dynamic_cast<TCustomAction*>(info.HintControl->Action()); a && a->ShortCut())
      info.HintStr += " (" + ShortCutToText(a->ShortCut()) + ")";
}

UINT ReadingOrderFlags(TControl*) { return DT_LEFT; }

}  // namespace

void ProcessWideHintShow(TControl*, THintInfo& info) {
  if (UnicodePlatform) ProcessWideHint(info);
}

bool IsWideHintData(const void* data) {
  // Only the hint info last marked counts, and only while its HintData still points at itself.
  return data && data == markedHint && static_cast<const THintInfo*>(data)->HintData == data;
}

WideString WideHintText(const THintInfo& info) {
  WideString text = ToWide(info.HintStr);
  if (!text.empty() && info.HintControl) {
    WideString shortHint = ShortHintPart(FindWideHint(info.HintControl));
    // When HintStr is still the ANSI form of the wide short hint, the wide hint is shown.
    if (ToAnsi(shortHint) == info.HintStr) return shortHint;
    // The shortcut after the hint, both wide.
    auto* a = dynamic_cast<TCustomAction*>(info.HintControl->Action());
    // A HintStr that matches the short hint plus the ANSI shortcut is rebuilt with the wide
    // shortcut text. Any other HintStr is shown as its own converted text.
    if (Application && Application->HintShortCuts() && a && a->ShortCut() &&
        info.HintStr == ToAnsi(shortHint) + " (" + ShortCutToText(a->ShortCut()) + ")")
      return shortHint + u" (" + ShortCutToWideText(a->ShortCut()) + u")";
  }
  return text;
}

TUcCustomHintWindow::TUcCustomHintWindow(TComponent* owner) : THintWindow(owner) {}

void TUcCustomHintWindow::CreateWindowHandle(const TCreateParams& params) {
  CreateWideWindowHandle(this, params, WideString());
}

void TUcCustomHintWindow::ActivateHint(RECT rect, const AnsiString& hint) {
  // While activating_ is set, WndProc does not resize the window for the text changes that
  // activation makes.
  activating_ = true;
  rtl::ScopeExit done([&] { activating_ = false; });
  THintWindow::ActivateHint(rect, hint);
}

void TUcCustomHintWindow::ActivateHintData(RECT rect, const AnsiString& hint, void* data) {
  if (!IsWideHintData(data)) {
    ActivateHint(rect, hint);
    return;
  }
  WideString text = WideHintText(*static_cast<const THintInfo*>(data));
  // Painting is blocked until the wide text has replaced the ANSI one, and Invalidate then
  // repaints with the wide text.
  blockPaint_ = true;
  activating_ = true;
  {
    rtl::ScopeExit done([&] {
      activating_ = false;
      blockPaint_ = false;
    });
    THintWindow::ActivateHint(rect, hint);
    SetWideControlText(this, text);
  }
  Invalidate();
}

RECT TUcCustomHintWindow::CalcHintRect(int maxWidth, const AnsiString& hint, void* data) {
  if (!IsWideHintData(data)) return THintWindow::CalcHintRect(maxWidth, hint, data);
  WideString text = WideHintText(*static_cast<const THintInfo*>(data));
  RECT r{0, 0, maxWidth, 0};
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  // DT_CALCRECT only measures the wide text within maxWidth, using the window's font on the screen
  // DC.
  DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_NOPREFIX | DT_WORDBREAK | ReadingOrderFlags(this));
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // The margins added here match the 2-pixel text inset that Paint uses.
  r.right += 6;
  r.bottom += 2;
  return r;
}

void TUcCustomHintWindow::WndProc(TMessage& m) {
  THintWindow::WndProc(m);
  // Text changes made during activation are skipped, because CalcHintRect has already sized the
  // window for them.
  if (m.Msg == CM_TEXTCHANGED && !activating_) {
    // A caption set by other code: the window fits it.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    SIZE size = WideTextSize(dc, GetWideControlText(this));
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    SetBounds(Left(), Top(), size.cx + 6, size.cy + 6);
  }
}

void TUcCustomHintWindow::Paint(HDC dc) {
  // Nothing is painted while ActivateHintData swaps the texts.
  if (blockPaint_) return;
  RECT r = ClientRect();
  HBRUSH b = CreateSolidBrush(ColorToRGB(Color()));
  FillRect(dc, &r, b);
  DeleteObject(b);
  r.left += 2;
  r.top += 2;
  SetBkMode(dc, TRANSPARENT);
  // Without a Screen, the text colour falls back to clInfoText.
  SetTextColor(dc, ColorToRGB(Screen ? Screen->HintFont()->Color() : clInfoText));
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  WideString text = GetWideControlText(this);
  DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_NOPREFIX | DT_WORDBREAK | ReadingOrderFlags(this));
  SelectObject(dc, old);
}

// ================================================================ list items

bool AddWideListItem(TControl* control, const WideString& item, TObject* object) {
  // A control with the wide list interface takes the wide item. A list box or combo box gets the
  // ANSI form. Any other control returns false.
  if (auto list = Supports<IWideListControl>(control)) {
    list->AddItem(item, object);
    return true;
  }
  TStrings* items = nullptr;
  if (auto* box = dynamic_cast<TCustomListBox*>(control)) items = box->Items();
  else if (auto* combo = dynamic_cast<TCustomComboBox*>(control)) items = combo->Items();
  if (!items) return false;
  items->AddObject(ToAnsi(item), object);
  return true;
}
