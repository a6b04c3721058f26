// The application object made Unicode-aware: a wide Title and a wide Hint
// beside the class library's ANSI ones, a hook on the application window,
// and a message hook that hands characters above U+00FF typed into Unicode
// windows to those windows as UTF-16 (the class library's own message loop
// is ANSI and would turn them into question marks); so are characters below
// U+0100 that the ANSI code page cannot hold.
#pragma once

#include "classlib/Forms.h"
#include "unicode/UcSystem.h"

class TUcAppIdleEventControl;

class TUcApplication : public TComponent {
  TESS_CLASS(TUcApplication, TComponent)
 public:
  explicit TUcApplication(TComponent* owner);
  ~TUcApplication() override;

  WideString Title();
  void SetTitle(const WideString& value);
  WideString Hint();
  void SetHint(const WideString& value);

  // The message hook's work on one message taken from the queue.
  void ProcessQueuedMessage(MSG& msg);

 private:
  friend class TUcAppIdleEventControl;
  bool MainWindowHook(TMessage& m);
  void IdleStep();
  bool idleControlMade_ = false;
  WideString hint_;
  TUcAppIdleEventControl* idleControl_ = nullptr;
  WideString title_;
  int hookId_ = 0;
};

// An invisible control on the main form: its action's update runs at idle
// time and keeps the wide application hint in step.
class TUcAppIdleEventControl : public TControl {
  TESS_CLASS(TUcAppIdleEventControl, TControl)
 public:
  explicit TUcAppIdleEventControl(TComponent* owner);
  ~TUcAppIdleEventControl() override;
};

// The process-wide wide application object (nullptr outside
// UcFormsInitialize / UcFormsFinalize).
extern TUcApplication* UcApplication;

// Makes the wide application object and, on the Unicode platform, installs
// the thread's message hook (a failure raises the last OS error). Counted:
// only the first call makes them, only the last finalisation frees them.
void UcFormsInitialize();
void UcFormsFinalize();

// True when the character of a key message (converted with KeyToWideChar)
// is the accelerator of the wide caption, ignoring case.
bool MatchesWideAccelerator(WORD charCode, const WideString& caption);
// The application's modeless dialog window (DialogHandle) takes the
// message as a dialog message, with the W function when the dialog is a
// Unicode window; false when there is no such window or it left the message.
bool IsWideDialogMessage(MSG& msg);
