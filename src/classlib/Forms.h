// Forms, the screen and the application object.
//
// TApplication owns a hidden top-level window (class "TApplication") that
// stands for the program; it runs the message loop (OnMessage sees every
// message first), does idle work (action updates) when the queue is empty,
// and catches exceptions that escape event handlers: they are shown in the
// error box and the loop goes on.
#pragma once

#include <functional>
#include <vector>

#include "classlib/Controls.h"

class TCustomForm;
class TMenuItem;

enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
                 poMainFormCenter, poOwnerFormCenter };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
// A multiple-document frame holds its documents (MDI children) in a client
// window that fills what its aligned controls leave of its client area.
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TTileMode { tbHorizontal, tbVertical };
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

using TCloseEvent = TEvent<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = TEvent<void(TObject* sender, bool& canClose)>;

// ---------------------------------------------------------------- forms

// A control whose children may reach beyond its client area; with
// AutoScroll its scroll bars appear when they do and scroll them.
class TScrollingWinControl : public TWinControl {
  TESS_CLASS(TScrollingWinControl, TWinControl)
 public:
  explicit TScrollingWinControl(TComponent* owner) : TWinControl(owner) {}
  static void DeclareProperties(TPropertyList& p);
  bool AutoScroll() const { return autoScroll_; }
  void SetAutoScroll(bool v);
  POINT ScrollPos() const { return scrollPos_; }
  // Scrolls the children so that this point of the content is at the top left.
  void ScrollTo(int x, int y);
  // Scrolls so that the control is in view.
  void ScrollInView(TControl* c);
  void UpdateScrollBars();
  void WndProc(TMessage& m) override;

 protected:
  void AlignControls(TControl* control, RECT& rect) override;
  bool autoScroll_ = false;
  POINT scrollPos_{0, 0};
  bool updatingBars_ = false;
};

class TScrollBox : public TScrollingWinControl {
  TESS_CLASS(TScrollBox, TScrollingWinControl)
 public:
  explicit TScrollBox(TComponent* owner);

 protected:
  void CreateParams(TCreateParams& p) override;
};

class TCustomForm : public TScrollingWinControl {
  TESS_CLASS(TCustomForm, TScrollingWinControl)
 public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;
  static void DeclareProperties(TPropertyList& p);

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle v);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition v) { position_ = v; }
  TWindowState WindowState() const;
  void SetWindowState(TWindowState v);
  // The menu bar (a main-menu component of the menus unit).
  TComponent* Menu() const { return menu_; }
  void SetMenu(TComponent* menu);

  // Multiple documents. Set before the window is made (a change afterwards
  // makes it again).
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle v);
  // A frame's client window (nullptr for other forms).
  HWND ClientHandle() const { return clientHandle_; }
  // The frame's menu item whose drop-down lists the documents.
  TMenuItem* WindowMenu() const { return windowMenu_; }
  void SetWindowMenu(TMenuItem* item);
  TCustomForm* ActiveMDIChild() const;
  int MDIChildCount() const;
  TCustomForm* MDIChildren(int index) const;
  TTileMode TileMode() const { return tileMode_; }
  void SetTileMode(TTileMode v) { tileMode_ = v; }
  void Cascade();
  void Tile();
  void ArrangeIcons();
  void Next();
  void Previous();

  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* c);
  bool Active() const { return active_; }
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult r) { modalResult_ = r; }
  bool Modal() const { return modal_; }

  void SetClientSize(int width, int height) override;
  bool Showing() const override;

  void Show();
  void Hide() { SetVisible(false); }
  void Close();
  virtual bool CloseQuery();
  // Shows the form modally: the application's other windows are disabled
  // until ModalResult is set or the form closes; returns ModalResult.
  virtual TModalResult ShowModal();
  void Release();
  // Runs OnCreate (called once the form and its components exist).
  virtual void DoCreate();
  void BringToFront();
  // Idle-time update of the actions of the form's components.
  void UpdateActions();

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  void WndProc(TMessage& m) override;
  void DefaultHandler(TMessage& m) override;
  // A form streams the components it owns: first those without a parent
  // (menus, action lists, timers), then its controls with theirs inside.
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  bool HasParent() const override { return false; }

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateWnd() override;
  void CreateWindowHandle(const TCreateParams& p) override;
  void DestroyWindowHandle() override;
  void AlignControls(TControl* control, RECT& rect) override;
  virtual void Activate();
  virtual void Deactivate();
  virtual void DoClose(TCloseAction& action);
  void Notification(TComponent* c, TOperation op) override;
  void PlaceAtShow();

  TFormBorderStyle borderStyle_ = bsSizeable;
  TPosition position_ = poDesigned;
  TComponent* menu_ = nullptr;
  TWinControl* activeControl_ = nullptr;
  bool active_ = false;
  bool modal_ = false;
  bool placed_ = false;
  TModalResult modalResult_ = mrNone;
  TWindowState windowState_ = wsNormal;
  TFormStyle formStyle_ = fsNormal;
  HWND clientHandle_ = nullptr;
  TMenuItem* windowMenu_ = nullptr;
  TTileMode tileMode_ = tbHorizontal;

 private:
  // The frame of an MDI child (the application's main form when it is one).
  static TCustomForm* MDIFrame();
  // The frame's list of documents, in the order of the screen's forms.
  std::vector<TCustomForm*> Documents() const;
};

class TForm : public TCustomForm {
  TESS_CLASS(TForm, TCustomForm)
 public:
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// The form that holds a control (nullptr when it is on none).
TCustomForm* GetParentForm(TControl* control);

// ---------------------------------------------------------------- screen

class TScreen : public TComponent {
  TESS_CLASS(TScreen, TComponent)
 public:
  explicit TScreen(TComponent* owner);
  ~TScreen() override;
  int FormCount() const { return int(forms_.size()); }
  TCustomForm* Forms(int index) const;
  TCustomForm* ActiveForm() const { return activeForm_; }
  TWinControl* ActiveControl() const;
  int Width() const { return GetSystemMetrics(SM_CXSCREEN); }
  int Height() const { return GetSystemMetrics(SM_CYSCREEN); }
  RECT DesktopRect() const;
  RECT WorkAreaRect() const;
  // The cursor over every window of the program while not crDefault (an
  // hourglass during long work, for instance).
  TCursor Cursor() const { return ScreenCursor(); }
  void SetCursor(TCursor c) { SetScreenCursor(c); }
  // The platform cursor of a number; numbers without one give crDefault's.
  HCURSOR Cursors(TCursor index) const { return CursorHandle(index); }
  void SetCursors(TCursor index, HCURSOR handle);
  // The names of the installed font families, sorted without regard to case.
  // Read once; ResetFonts reads them again.
  TStrings* Fonts();
  void ResetFonts();
  // The fonts of menus and hints, as the system's settings give them.
  TFont* MenuFont() const { return menuFont_; }
  void SetMenuFont(TFont* f) { menuFont_->Assign(f); }
  TFont* HintFont() const { return hintFont_; }
  void SetHintFont(TFont* f) { hintFont_->Assign(f); }
  TFont* IconFont() const { return iconFont_; }

 private:
  friend class TCustomForm;
  void AddForm(TCustomForm* f) { forms_.push_back(f); }
  void RemoveForm(TCustomForm* f);
  std::vector<TCustomForm*> forms_;
  TCustomForm* activeForm_ = nullptr;
  TStringList* fonts_ = nullptr;
  TFont* menuFont_;
  TFont* hintFont_;
  TFont* iconFont_;
};

// ---------------------------------------------------------------- application

using TMessageEvent = TEvent<void(MSG& msg, bool& handled)>;
using TIdleEvent = TEvent<void(TObject* sender, bool& done)>;
using TExceptionEvent = TEvent<void(TObject* sender, Exception* e)>;
// A hook on the application window's messages: true = handled.
using TWindowHook = std::function<bool(TMessage& m)>;

class TApplication : public TComponent {
  TESS_CLASS(TApplication, TComponent)
 public:
  explicit TApplication(TComponent* owner);
  ~TApplication() override;

  void Initialize();
  HWND Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  AnsiString Title() const;
  void SetTitle(const AnsiString& t);
  AnsiString Hint() const { return hint_; }
  void SetHint(const AnsiString& h);
  // The full path of the running program.
  AnsiString ExeName() const;
  TCustomForm* MainForm() const { return mainForm_; }
  bool Terminated() const { return terminated_; }
  bool ShowMainForm() const { return showMainForm_; }
  void SetShowMainForm(bool v) { showMainForm_ = v; }
  // The program's icon: every form and the application window show it
  // (WM_SETICON, big and small) unless it is empty.
  TIcon* Icon() const { return icon_; }
  void SetIcon(TIcon* v);
  // Gives Wnd the program's icon; nothing while the icon is empty.
  void ApplyIcon(HWND Wnd) const;

  // Creates a form owned by the application; the first becomes the main form.
  template <class F>
  void CreateForm(F*& reference) {
    F* f = new F(this);
    reference = f;
    if (!mainForm_) mainForm_ = f;
    f->DoCreate();
  }
  void Run();
  void Terminate();
  // Handles one queued message; false when the queue was empty.
  bool ProcessMessage(MSG& msg);
  void ProcessMessages();
  // One step of the loop: a message, or idle work and a wait for the next one.
  void HandleMessage();
  void Idle(const MSG& msg);
  // Shows the exception being handled (or gives it to OnException).
  void HandleException(TObject* sender);
  void ShowException(const Exception& e);
  int MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags);
  void Minimize();
  void Restore();
  void BringToFront();
  // Hooks see every message of the application window, its creation
  // messages among them; the newest hook first. HookMainWindow returns the
  // number UnhookMainWindow(id) removes the hook by; UnhookMainWindow()
  // removes the newest.
  int HookMainWindow(TWindowHook hook);
  void UnhookMainWindow();
  void UnhookMainWindow(int hookId);
  // Takes over a new application window (its first message).
  LRESULT AttachWindow(HWND h, UINT msg, WPARAM w, LPARAM l);
  // How the error box and message boxes appear; replaceable for tests and
  // for programs without a desktop. The default shows a platform message box.
  using TMessageBoxFunction = std::function<int(HWND owner, const AnsiString& text, const AnsiString& caption, UINT flags)>;
  static void SetMessageBoxFunction(TMessageBoxFunction f);

  // Hints: after the mouse rests HintPause ms on a control with ShowHint,
  // the control is asked (CM_HINTSHOW) and the short part of its hint shows
  // in a window of HintWindowClass; the long part becomes Application.Hint.
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v);
  // With HintShortCuts a control whose action has a shortcut shows it after
  // its hint: "Save (Ctrl+S)".
  bool HintShortCuts() const { return hintShortCuts_; }
  void SetHintShortCuts(bool v) { hintShortCuts_ = v; }
  // A modeless dialog window of other code: the message loop gives it
  // the dialog keys (Tab, arrows, Enter, Escape) of its controls.
  HWND DialogHandle() const { return dialogHandle_; }
  void SetDialogHandle(HWND h) { dialogHandle_ = h; }
  int HintPause() const { return hintPause_; }
  void SetHintPause(int v) { hintPause_ = v; }
  int HintHidePause() const { return hintHidePause_; }
  void SetHintHidePause(int v) { hintHidePause_ = v; }
  TColor HintColor() const { return hintColor_; }
  void SetHintColor(TColor c) { hintColor_ = c; }
  TClass HintWindowClass() const { return hintWindowClass_; }
  void SetHintWindowClass(TClass c) { hintWindowClass_ = c; }
  THintWindow* HintWindow() const { return hintWindow_; }
  TControl* HintControl() const { return hintControl_; }
  void ActivateHint(POINT cursorPos);
  // Offers an action without a handler to the application window's hooks,
  // then to the active form and its controls; true when one took it.
  bool ExecuteAction(TBasicAction* action);
  bool UpdateAction(TBasicAction* action);
  void CancelHint();

  TMessageEvent OnMessage;
  TIdleEvent OnIdle;
  TExceptionEvent OnException;
  TNotifyEvent OnHint;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;

 private:
  void WndProc(TMessage& m);
  bool IsKeyMsg(MSG& msg);
  // Ctrl+F4 and Ctrl+F6 of a multiple-document frame.
  bool IsMDIMsg(MSG& msg);
  void HintMouseMessage(const MSG& msg);
  void Notification(TComponent* c, TOperation op) override;
  bool showHint_ = true;
  int hintPause_ = 500, hintHidePause_ = 2500;
  bool hintShortCuts_ = false;
  HWND dialogHandle_ = nullptr;
  TColor hintColor_ = clInfoBk;
  TClass hintWindowClass_ = THintWindow::StaticClass();
  THintWindow* hintWindow_ = nullptr;
  TControl* hintControl_ = nullptr;
  void DoActionIdle();
  HWND handle_ = nullptr;
  WNDPROC objectInstance_ = nullptr;
  TIcon* icon_;
  AnsiString title_;
  AnsiString hint_;
  TCustomForm* mainForm_ = nullptr;
  bool terminated_ = false;
  bool showMainForm_ = true;
  bool handleCreated_ = false;
  struct Hook {
    int id;
    TWindowHook fn;
  };
  std::vector<Hook> hooks_;
  int lastHookId_ = 0;
  friend class TCustomForm;
};

extern TApplication* Application;
extern TScreen* Screen;

// Unit start and end: creates and frees the application and screen objects.
void InitForms();
void DoneForms();

TESS_ENUM_NAMES(TFormStyle, "fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop");
TESS_ENUM_NAMES(TTileMode, "tbHorizontal", "tbVertical");
TESS_ENUM_NAMES(TPosition, "poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter");
