// The visual class library's control base: TControl (any control, with or
// without a window), TWinControl (a control with a window of its own),
// TGraphicControl (drawn on its parent's window) and TCustomControl (a
// windowed control that paints itself).
//
// Messages reach a control through its WindowProc, a replaceable method
// pointer that starts as the control's own WndProc; anyone may put another
// method there (subclassing) and must put the previous one back when done.
// A windowed control's window is an ANSI window of a class registered under
// the control's class name; the window carries the control as the window
// property named by ControlAtomString(), so FindControl can get from a window
// handle back to its control.
#pragma once

#include <functional>
#include <vector>

#include "classlib/Classes.h"
#include "classlib/Graphics.h"
#include "classlib/Messages.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winapi.h"

class TWinControl;
class TPopupMenu;
class TBasicAction;
class TControlActionLink;

// ---------------------------------------------------------------- enumerations

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;
enum TControlStateItem { csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing,
                         csCreating, csPaintCopy, csCustomPaint, csDestroyingHandle, csDocking };
using TControlState = TSet<TControlStateItem>;
enum TControlStyleItem { csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed,
                         csSetCaption, csOpaque, csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible,
                         csReplicatable, csNoStdEvents, csDisplayDragImage, csReflector, csActionClient,
                         csMenuEvents, csNeedsBorderPaint, csParentBackground };
using TControlStyle = TSet<TControlStyleItem>;

// The border of a form, and of a control that has one (bsNone or bsSingle).
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;
// Reading order and alignment of a control's text. The platform draws left
// to right; the value is kept for whoever asks.
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

// Cursors by number: the standard ones are negative, a program adds its own
// with positive numbers (TScreen::SetCursors).
using TCursor = int;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSize = -22,
                  crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10,
                  crHourGlass = -11, crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15,
                  crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20,
                  crHandPoint = -21, crSizeAll = -22;
// The platform cursor of a number (TScreen's table; crDefault: the arrow).
HCURSOR CursorHandle(TCursor cursor);
void SetCursorHandle(TCursor cursor, HCURSOR handle);
// The cursor that overrides every control's while it is not crDefault.
TCursor ScreenCursor();
void SetScreenCursor(TCursor cursor);

using TMouseEvent = TEvent<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = TEvent<void(TObject* sender, TShiftState shift, int x, int y)>;
using TKeyEvent = TEvent<void(TObject* sender, WORD& key, TShiftState shift)>;
using TKeyPressEvent = TEvent<void(TObject* sender, char& key)>;
// The method a control's messages go through.
using TWndMethod = TEvent<void(TMessage& message)>;

// Shift state from the key-state bits of a mouse message, or from the keyboard now.
TShiftState MouseShiftState(WPARAM keys);
TShiftState KeyboardShiftState();

// The hint a control is about to show (CM_HINTSHOW carries a pointer to one).
struct THintInfo {
  class TControl* HintControl = nullptr;
  TClass HintWindowClass = nullptr;
  POINT HintPos{};
  int HintMaxWidth = 0;
  TColor HintColor = clInfoBk;
  RECT CursorRect{};
  POINT CursorPos{};
  int ReshowTimeout = 0;
  int HideTimeout = 0;
  AnsiString HintStr;
  void* HintData = nullptr;
};

// The part of a hint before the first "|" and the part after it; without a
// bar both are the whole hint.
AnsiString GetShortHint(const AnsiString& hint);
AnsiString GetLongHint(const AnsiString& hint);

// ---------------------------------------------------------------- TControl

class TControl : public TComponent {
  TESS_CLASS(TControl, TComponent)
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;
  static void DeclareProperties(TPropertyList& p);

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  // Bounds in the parent's client coordinates.
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  RECT BoundsRect() const { return RECT{left_, top_, left_ + width_, top_ + height_}; }
  virtual void SetBounds(int left, int top, int width, int height);
  virtual RECT ClientRect() const;
  int ClientWidth() const { RECT r = ClientRect(); return r.right - r.left; }
  int ClientHeight() const { RECT r = ClientRect(); return r.bottom - r.top; }
  virtual void SetClientSize(int width, int height);
  POINT ClientOrigin() const;
  POINT ClientToScreen(POINT p) const;
  POINT ScreenToClient(POINT p) const;

  TAlign Align() const { return align_; }
  void SetAlign(TAlign a);

  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible and every parent visible (a form: its window shown).
  virtual bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool v);

  TColor Color() const { return color_; }
  void SetColor(TColor c);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool v);
  // The control's font; with ParentFont it follows the parent's font.
  TFont* Font() const { return font_; }
  void SetFont(TFont* f) { font_->Assign(f); }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool v);

  // Caption and Text are the same value: the window text of a windowed
  // control, read and written through WM_GETTEXT/WM_SETTEXT.
  AnsiString Text() const { return GetText(); }
  void SetText(const AnsiString& t) { SetTextValue(t); }
  AnsiString Caption() const { return GetText(); }
  void SetCaption(const AnsiString& t) { SetTextValue(t); }

  AnsiString Hint() const { return hint_; }
  void SetHint(const AnsiString& h) { hint_ = h; }
  // The cursor shown over the control (crDefault: its window class's).
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor c);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v) { showHint_ = v; }
  TBiDiMode BiDiMode() const { return biDiMode_; }
  void SetBiDiMode(TBiDiMode v) { biDiMode_ = v; }

  // The popup menu shown on a right click (a component of the menus unit).
  TComponent* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TComponent* menu);

  // The action this control is linked to (nullptr when none).
  TBasicAction* Action() const;
  void SetAction(TBasicAction* action);
  TControlActionLink* ActionLink() const { return actionLink_; }
  // The link a control makes when it is given an action.
  virtual TControlActionLink* NewActionLink();
  // Called by the action link when the linked action changed.
  virtual void ActionChange(TBasicAction* sender, bool checkDefaults);
  // Asks the linked action to update itself (idle time).
  virtual void InitiateAction();

  TWndMethod WindowProc;
  LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);
  // The control's own message handling (the first WindowProc).
  virtual void WndProc(TMessage& message);
  // Messages nothing else took.
  virtual void DefaultHandler(TMessage& message);

  virtual void Invalidate();
  virtual void Update();
  void Repaint();
  void Refresh() { Repaint(); }
  void BringToFront();

  TControlState ControlState() const { return controlState_; }
  bool MouseInClient() const { return mouseInClient_; }

  virtual void Click();
  virtual void DblClick();

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnResize;

  // What a form stream holds of the control: the caption only when the
  // control shows it as a caption, the font and colour only when they are
  // not the parent's.
  bool IsCaptionStored() const { return controlStyle_.Contains(csSetCaption); }
  bool IsFontStored() const { return !parentFont_; }
  bool IsColorStored() const { return !parentColor_; }
  // After reading: the parent's font and colour are taken again where the
  // control follows them.
  void Loaded() override;

  // Form-stream parent.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;

 protected:
  virtual AnsiString GetText() const;
  virtual void SetTextValue(const AnsiString& text);
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void Resize();
  virtual void VisibleChanging() {}
  virtual void Notification(TComponent* c, TOperation op) override;
  // The message handlers of the base.
  void HandleMouseMessage(TMessage& m);
  virtual void ColorChanged();
  virtual void FontChanged();
  void RequestAlign();
  void OnFontChange(TObject*);

  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAlign align_ = alNone;
  bool visible_ = true;
  bool enabled_ = true;
  TColor color_ = clWindow;
  bool parentColor_ = false;
  TFont* font_ = nullptr;
  bool parentFont_ = true;
  bool takingParentFont_ = false;
  AnsiString text_;
  AnsiString hint_;
  bool showHint_ = false;
  TCursor cursor_ = crDefault;
  TBiDiMode biDiMode_ = bdLeftToRight;
  TComponent* popupMenu_ = nullptr;
  TControlActionLink* actionLink_ = nullptr;
  TControlState controlState_;
  TControlStyle controlStyle_ = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  bool mouseInClient_ = false;
  friend class TWinControl;
};

// ---------------------------------------------------------------- creation parameters

struct TCreateParams {
  AnsiString Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
  void* Param = nullptr;
  WNDCLASSA WindowClass;
  AnsiString WinClassName;
};

// ---------------------------------------------------------------- TWinControl

class TWinControl : public TControl {
  TESS_CLASS(TWinControl, TControl)
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;
  static void DeclareProperties(TPropertyList& p);
  TControlActionLink* NewActionLink() override;

  // The window, created on first use (with its parents').
  HWND Handle();
  HWND WindowHandle() const { return handle_; }
  bool HandleAllocated() const { return handle_ != nullptr; }
  void HandleNeeded();
  // Destroys the window and makes a new one from CreateParams, keeping the
  // control's text (and whatever the control parks in DestroyWnd).
  void RecreateWnd();
  // The procedure messages go to when the control does not handle them:
  // the system class's procedure for wrapped system controls.
  WNDPROC DefWndProc() const { return defWndProc_; }
  void SetDefWndProc(WNDPROC p) { defWndProc_ = p; }

  int ControlCount() const { return int(controls_.size() + winControls_.size()); }
  TControl* Controls(int index) const;
  void InsertControl(TControl* c);
  void RemoveControl(TControl* c);
  bool ContainsControl(TControl* c) const;
  // The child control (graphic or windowed) at a client point, or nullptr.
  TControl* ControlAtPos(POINT pt, bool allowDisabled, bool allowWinControls = false) const;

  int TabOrder() const;
  void SetTabOrder(int order);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v);
  // Every windowed control below this one in tab order (depth first).
  void GetTabOrderList(TList* list) const;
  TWinControl* FindNextControl(TWinControl* cur, bool goForward, bool checkTabStop, bool checkParent) const;
  void SelectNext(TWinControl* cur, bool goForward, bool checkTabStop);

  bool Focused() const;
  virtual bool CanFocus() const;
  virtual void SetFocus();

  bool ParentBackground() const { return controlStyle_.Contains(csParentBackground); }
  void SetParentBackground(bool v);

  bool Showing() const override;
  void SetBounds(int left, int top, int width, int height) override;
  RECT ClientRect() const override;
  void Invalidate() override;
  void Update() override;
  void WndProc(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;

  // Lays the aligned children out in the client area.
  void Realign();
  void DisableAlign() { ++alignLevel_; }
  void EnableAlign();

  // Paints the graphic children into dc (client coordinates of this control),
  // starting with first (all when nullptr).
  void PaintControls(HDC dc, TControl* first);

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  void SetParent(TWinControl* parent) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  void Loaded() override;

 protected:
  virtual void CreateParams(TCreateParams& params);
  virtual void CreateWindowHandle(const TCreateParams& params);
  virtual void CreateWnd();
  virtual void DestroyWindowHandle();
  virtual void DestroyWnd();
  virtual void CreateHandle();
  void DestroyHandle();
  // Makes this control a wrapper of a system window class: the class's
  // procedure becomes the default procedure, its style the class style.
  void CreateSubClass(TCreateParams& params, const char* className);
  virtual void PaintWindow(HDC dc);
  virtual void PaintHandler(TMessage& m);
  virtual bool DoKeyDown(WORD& key, TShiftState shift);
  virtual bool DoKeyPress(char& key);
  virtual bool DoKeyUp(WORD& key, TShiftState shift);
  virtual void AlignControls(TControl* control, RECT& rect);
  virtual void DoEnter();
  virtual void DoExit();
  AnsiString GetText() const override;
  void SetTextValue(const AnsiString& text) override;
  void ColorChanged() override;
  void FontChanged() override;
  void UpdateShowing();
  // Sends WM_COMMAND/WM_NOTIFY/... of a child window back to the child's
  // control as CN_*; true when a control took it.
  bool ReflectToChild(TMessage& m);
  void TrackMouseOver(POINT pt);
  virtual HBRUSH BackgroundBrush();

  HWND handle_ = nullptr;
  WNDPROC defWndProc_ = nullptr;
  WNDPROC objectInstance_ = nullptr;
  std::vector<TControl*> controls_;      // graphic children, in z-order
  std::vector<TWinControl*> winControls_;  // windowed children, in z-order
  std::vector<TWinControl*> tabList_;
  bool tabStop_ = false;
  int alignLevel_ = 0;
  TControl* mouseControl_ = nullptr;  // graphic child the mouse is over
  bool trackingLeave_ = false;
  HBRUSH brush_ = nullptr;
  TColor brushColor_ = clNone;

 private:
  static LRESULT InitWndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
  static WNDPROC InitProc();
  LRESULT MainWndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
  void ClearHandle();
  friend class TControl;
};

// ---------------------------------------------------------------- painted controls

// A control without a window, drawn on its parent's window.
class TGraphicControl : public TControl {
  TESS_CLASS(TGraphicControl, TControl)
 public:
  explicit TGraphicControl(TComponent* owner);
  ~TGraphicControl() override;
  // The canvas paints go through; its handle is the parent's DC while the
  // control paints (locked meanwhile).
  TCanvas* Canvas() const { return canvas_; }
  void WndProc(TMessage& message) override;

 protected:
  // Draws the control into dc, whose origin is the control's top left.
  virtual void Paint(HDC dc) {}
  TCanvas* canvas_;
};

// A windowed control that paints itself.
class TCustomControl : public TWinControl {
  TESS_CLASS(TCustomControl, TWinControl)
 public:
  explicit TCustomControl(TComponent* owner);
  ~TCustomControl() override;
  TCanvas* Canvas() const { return canvas_; }

 protected:
  TCanvas* canvas_;
  void PaintWindow(HDC dc) override;
  virtual void Paint(HDC dc) {}
};

// ---------------------------------------------------------------- hint window

// The small pop-up window that shows a control's hint.
class THintWindow : public TCustomControl {
  TESS_CLASS(THintWindow, TCustomControl)
 public:
  explicit THintWindow(TComponent* owner);
  // Shows the window with this text over rect (screen coordinates).
  virtual void ActivateHint(RECT rect, const AnsiString& hint);
  virtual void ActivateHintData(RECT rect, const AnsiString& hint, void* data) { ActivateHint(rect, hint); }
  // The size the hint needs, as a rectangle at (0, 0).
  virtual RECT CalcHintRect(int maxWidth, const AnsiString& hint, void* data);
  void ReleaseHandle();
  bool Active() const { return active_; }

 protected:
  void CreateParams(TCreateParams& p) override;
  void Paint(HDC dc) override;
  bool active_ = false;
};

// ---------------------------------------------------------------- lookup

// "ControlOfs%.8X%.8X" of the module instance and the thread: the name of the
// window property that holds a window's control.
AnsiString ControlAtomString();
ATOM ControlAtom();
ATOM WindowAtom();
// The class-library control of a window, nullptr for windows of others.
TWinControl* FindControl(HWND hwnd);
// The control (graphic controls included) under a screen point.
TControl* FindDragTarget(POINT screenPos, bool allowDisabled);

// The handler of exceptions that escape a window procedure or an event
// handler: set by the application object (shows the error box).
using TExceptionHandler = std::function<void(TObject* sender)>;
void SetControlsExceptionHandler(TExceptionHandler handler);
// How a control's popup menu is shown at a screen point (installed by the
// menus unit); answers true when the menu was shown.
using TPopupMenuHandler = std::function<bool(TComponent* menu, TControl* control, POINT screenPos)>;
void SetPopupMenuHandler(TPopupMenuHandler handler);
void HandleControlException(TObject* sender);

TESS_ENUM_NAMES(TFormBorderStyle, "bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin");
TESS_ENUM_NAMES(TBiDiMode, "bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly");
TESS_ENUM_NAMES(TAlign, "alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient");
