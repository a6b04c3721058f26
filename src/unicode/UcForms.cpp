/*
 * Keeps a wide title and hint for the application and sends typed characters that the ANSI code
 * page cannot carry straight to Unicode windows. UcFormsInitialize makes the single TUcApplication
 * and, on the Unicode platform, a WH_GETMESSAGE hook for the current thread. Each message removed
 * from the queue then passes through ProcessQueuedMessage, which also makes the idle control once
 * a main form exists. That control's action runs IdleStep to copy the hint control's wide long
 * hint into the application hint, while the main-window hook sets a kept title on WM_CREATE and
 * replaces plain hint actions with wide ones.
 */
#include "unicode/UcForms.h"

#include <memory>
#include <algorithm>

#include "classlib/Messages.h"
#include "platform/controls/dialogs.h"
#include "platform/win/winapi.h"
#include "unicode/UcActnList.h"
#include "unicode/UcControls.h"
#include "unicode/UcMenus.h"
#include "unicode/UcSysUtils.h"

TUcApplication* UcApplication = nullptr;

namespace {

AnsiString ToAnsi(const WideString& s) { return WideToCodePage(s, DefaultCodePage()); }
WideString ToWide(const AnsiString& s) { return CodePageToWide(s, DefaultCodePage()); }

HHOOK messageHook = nullptr;
// The number of UcFormsInitialize calls not yet matched by UcFormsFinalize.
int initCount = 0;

LRESULT CALLBACK_GetMessageHook(int code, WPARAM w, LPARAM l) {
  // Only messages being removed from the queue are handled, so a peek without removal does not
  // dispatch a character twice; negative codes go straight on.
  if (code >= 0 && w == PM_REMOVE && l && UcApplication) UcApplication->ProcessQueuedMessage(*reinterpret_cast<MSG*>(l));
  return CallNextHookEx(messageHook, code, w, l);
}

bool AppWindowExists() { return Application && Application->HandleAllocated(); }

}  // namespace

// ================================================================ application

TUcApplication::TUcApplication(TComponent* owner) : TComponent(owner) {
  if (Application) hookId_ = Application->HookMainWindow([this](TMessage& m) { return MainWindowHook(m); });
}

TUcApplication::~TUcApplication() {
  delete idleControl_;
  if (Application && hookId_) Application->UnhookMainWindow(hookId_);
}

WideString TUcApplication::Title() {
  if (UnicodePlatform && AppWindowExists()) {
    HWND h = Application->Handle();
    int len = int(DefWindowProcW(h, WM_GETTEXTLENGTH, 0, 0));
    // One more unit than the length leaves room for the terminator.
    WideString buf(size_t(std::max(len, 0)) + 1, u'\0');
    int got = int(DefWindowProcW(h, WM_GETTEXT, WPARAM(len + 1), reinterpret_cast<LPARAM>(buf.data())));
    // The text is as long as the window says it copied.
    buf.resize(size_t(std::clamp(got, 0, len)));
    return buf;
  }
  return GetSyncedWideString(title_, Application ? Application->Title() : AnsiString());
}

void TUcApplication::SetTitle(const WideString& value) {
  if (UnicodePlatform && AppWindowExists()) {
    // It also writes when a title was kept, and clears it so that later reads come from the window
    // text.
    if (Title() != value || !title_.empty()) {
      DefWindowProcW(Application->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
      title_.clear();
    }
    return;
  }
  if (!Application) {
    title_ = value;
    return;
  }
  SetSyncedWideString(value, title_, Application->Title(), [](const AnsiString& a) { Application->SetTitle(a); });
}

WideString TUcApplication::Hint() {
  if (!Application) return hint_;
  WideString fromControl = LongHintPart(FindWideHint(Application->HintControl()));
  // The wide long hint becomes the kept hint only while its ANSI form still equals the ANSI
  // application hint.
  if (ToAnsi(fromControl) == Application->Hint()) hint_ = fromControl;
  return GetSyncedWideString(hint_, Application->Hint());
}

void TUcApplication::SetHint(const WideString& value) {
  if (!Application) {
    hint_ = value;
    return;
  }
  SetSyncedWideString(value, hint_, Application->Hint(), [](const AnsiString& a) { Application->SetHint(a); });
}

bool TUcApplication::MainWindowHook(TMessage& m) {
  if (m.Msg == WM_CREATE && !title_.empty()) {
    // The new window gets the wide title kept so far; its text is set once
    // the creation is over.
    WideString title = title_;
    HWND h = nullptr;
    if (Application) h = Application->HandleAllocated() ? Application->Handle() : nullptr;
    // With no window handle yet, the kept title stays for a later WM_CREATE.
    if (h) {
      DefWindowProcW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title.c_str()));
      title_.clear();
    }
    // False lets the class library handle WM_CREATE too.
    return false;
  }
  if (m.Msg == CM_ACTIONEXECUTE && m.LParam) {
    auto* action = reinterpret_cast<TBasicAction*>(m.LParam);
    // Only the exact THintAction class, and only when its hint is the ANSI form of the wide hint.
    if (action->ClassType() == THintAction::StaticClass() &&
        static_cast<THintAction*>(action)->Hint() == ToAnsi(Hint())) {
      m.Result = 1;
      // A temporary wide hint action carries the wide hint and is freed on return.
      std::unique_ptr<TUcHintAction> wide(new TUcHintAction(nullptr));
      wide->SetHint(Hint());
      wide->Execute();
      return true;
    }
  }
  return false;
}

void TUcApplication::IdleStep() {
  if (!Application) return;
  WideString hint = LongHintPart(FindWideHint(Application->HintControl()));
  if (ToAnsi(hint) == Application->Hint()) SetHint(hint);
}

void TUcApplication::ProcessQueuedMessage(MSG& msg) {
  // The flag keeps the idle control from being made again, even after it has been freed.
  if (!idleControlMade_ && Application && Application->MainForm()) {
    idleControlMade_ = true;
    idleControl_ = new TUcAppIdleEventControl(nullptr);
  }
  if (msg.message != WM_CHAR || !msg.hwnd || !IsWindowUnicode(msg.hwnd)) return;
  // A modeless dialog of ANSI windows takes its characters through the
  // class library's loop.
  HWND dialog = Application ? Application->DialogHandle() : nullptr;
  if (dialog && !IsWindowUnicode(dialog)) return;
  WideChar c = WideChar(msg.wParam & 0xFFFF);
  // Characters above U+00FF, and those below it that the ANSI code page
  // cannot hold (the class library's loop would make them "?").
  if (c < 256 && (c < 0x80 || ToWide(ToAnsi(WideString(1, c))) == WideString(1, c))) return;
  bool handled = false;
  if (Application) {
    if (Application->OnMessage) Application->OnMessage(msg, handled);
    Application->CancelHint();
  }
  // A message claimed by OnMessage or by the modeless dialog is not dispatched again.
  if (!handled && !IsWideDialogMessage(msg)) DispatchMessageW(&msg);
  // The class library's loop, which would take it through ANSI, skips it.
  msg.message = WM_NULL;
}

// ================================================================ idle control

TUcAppIdleEventControl::TUcAppIdleEventControl(TComponent* owner) : TControl(owner) {
  SetParentFont(false);
  SetBounds(0, 0, 0, 0);
  if (Application && Application->MainForm()) SetParent(Application->MainForm());
  SetVisible(true);
  auto* action = new TUcAction(this);
  auto step = TNotifyEvent::Func([](TObject*) {
    if (UcApplication) UcApplication->IdleStep();
  });
  action->OnExecute = step;
  action->OnUpdate = step;
  SetAction(action);
}

TUcAppIdleEventControl::~TUcAppIdleEventControl() {
  // Clearing the back pointer keeps the application's destructor from deleting this control a
  // second time.
  if (UcApplication && UcApplication->idleControl_ == this) UcApplication->idleControl_ = nullptr;
}

// ================================================================ unit

void UcFormsInitialize() {
  // Nested calls only raise the count.
  if (initCount++ > 0) return;
  UcApplication = new TUcApplication(nullptr);
  if (UnicodePlatform) {
    messageHook = SetWindowsHookExW(WH_GETMESSAGE, &CALLBACK_GetMessageHook, nullptr, GetCurrentThreadId());
    if (!messageHook) {
      delete UcApplication;
      UcApplication = nullptr;
      // Resetting the count lets a later call try again.
      initCount = 0;
      RaiseLastOSError();
    }
  }
}

void UcFormsFinalize() {
  // A finalisation with no matching initialisation does nothing.
  if (initCount == 0 || --initCount > 0) return;
  if (messageHook) UnhookWindowsHookEx(messageHook);
  messageHook = nullptr;
  delete UcApplication;
  UcApplication = nullptr;
}

bool MatchesWideAccelerator(WORD charCode, const WideString& caption) {
  WideString accel = WideAcceleratorChar(caption);
  // A caption without an accelerator never matches.
  if (accel.empty()) return false;
  WideChar typed = KeyToWideChar(charCode);
  return WideSameText(accel, std::u16string_view(&typed, 1));
}

bool IsWideDialogMessage(MSG& msg) {
  HWND dialog = Application ? Application->DialogHandle() : nullptr;
  if (!dialog) return false;
  // The dialog's own character set chooses between IsDialogMessageW and IsDialogMessageA.
  return IsWindowUnicode(dialog) ? IsDialogMessageW(dialog, &msg) != FALSE : IsDialogMessageA(dialog, &msg) != FALSE;
}
