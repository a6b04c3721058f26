// Control painters: one painter takes over the message stream of one child
// control of a skinned window (the class-library control's WindowProc, or a
// plain window's window procedure), lets the control's own handling run and
// then draws the control from the skin's images and colours.
//
// Every painter keeps the same life: created, attached once (InitControl or
// InitHwnd), messages through WndProc, Unskin when skinning ends or the
// window dies, then freed, which puts the previous procedure back. When
// someone subclassed the control after the painter, the painter cannot take
// its procedure back without cutting them off; it then leaves a relay in the
// chain that passes every message straight on.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "classlib/Controls.h"
#include "platform/controls/commctrl.h"
#include "skin/ImgUtil.h"
#include "skin/SkinManage.h"
#include "skin/VeneerData.h"

class TSkinControl;
class TWScrollbar;
class TSkinUpDown;

// The tab-close request a painter sends its skinned window: wParam the tab
// control, lParam the tab's index; an answer of 0 lets the page go.
constexpr UINT SkinMsgCloseTab = 0x3507;

// The painters of one skinned window. Painters join at attach time and
// leave when freed; a painter is in the list at most once.
class TSkinPainterList {
 public:
  explicit TSkinPainterList(HWND window = nullptr) : Window(window) {}
  ~TSkinPainterList();
  TSkinPainterList(const TSkinPainterList&) = delete;
  TSkinPainterList& operator=(const TSkinPainterList&) = delete;

  // The skinned window (private requests of the painters go there).
  HWND Window;
  void Add(TSkinControl* painter);
  void Remove(TSkinControl* painter);
  bool Contains(TSkinControl* painter) const;
  int Count() const { return int(items_.size()); }
  TSkinControl* Items(int i) const { return items_[size_t(i)]; }
  // The painter attached to a window or to a control, or nullptr.
  TSkinControl* FindWindow(HWND window) const;
  TSkinControl* FindControl(TControl* control) const;
  // Frees every painter (each puts its control back).
  void FreeAll();
  // Frees the painters whose window is gone.
  void PurgeFinished();
  // Every painter re-applies its colours and redraws.
  void RefreshAll();
  // Told of every painter that joins or leaves (a window object that keeps
  // a list of its own follows this one through them).
  std::function<void(TSkinControl*)> OnAdd;
  std::function<void(TSkinControl*)> OnRemove;
  // False: the list only tracks its painters; whoever owns them frees them.
  bool OwnsPainters = true;

 private:
  std::vector<TSkinControl*> items_;
};

// Paints through Paint: into the DC in wParam when there is one, otherwise
// between BeginPaint and EndPaint, which validates the window (a painter
// that answers WM_PAINT without validating would be asked again forever).
void PaintWithDC(HWND window, WPARAM wParam, const std::function<void(HDC)>& paint);

// Text through the wide text drawing of the platform.
int SkinDrawText(HDC DC, const WideString& Text, RECT& Rect, UINT Flags);

// The font a control's text is written in: a class-library control's Font,
// a plain window's WM_GETFONT font (nil when it was given none).
HFONT ControlFont(TControl* Control, HWND Window);

// Keeps Font selected into DC while it lives and then puts the earlier font
// back; a nil font leaves the DC as it is.
class TSelectedFont {
 public:
  TSelectedFont(HDC DC, HFONT Font) : dc_(DC), old_(Font ? SelectObject(DC, Font) : nullptr) {}
  ~TSelectedFont() {
    if (old_) SelectObject(dc_, old_);
  }
  TSelectedFont(const TSelectedFont&) = delete;
  TSelectedFont& operator=(const TSelectedFont&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// Published properties by name; a nil object or a missing property answers
// the default (-1, empty, nil) and a write to it does nothing.
int64_t GetOrdPropByName(const TObject* Obj, const char* Name);
AnsiString GetPropText(const TObject* Obj, const char* Name);
WideString GetWideStrPropByName(const TObject* Obj, const char* Name);
TObject* GetObjectPropByName(const TObject* Obj, const char* Name, TClass Class = nullptr);
void SetPropByName(TObject* Obj, const char* Name, const AnsiString& Text);
bool HasProp(const TObject* Obj, const char* Name);

// The window text, wide.
WideString ReadWindowText(HWND Window);
// True for a window whose parent is the desktop or that has WS_POPUP.
bool IsPopupWindow(HWND Window);
// The class name of a window, lower case.
AnsiString LowerClassName(HWND Window);

// Draws frame Frame of FrameCount of a skin image into Rect by nine-slice
// with the image's margins, keyed when the image says so.
void DrawSkinFrame(HDC DC, const RECT& Rect, int FrameCount, int Frame, TDataSkinObject* Image);
// The same with keying forced on.
void DrawSkinFrameKeyed(HDC DC, const RECT& Rect, int FrameCount, int Frame, TDataSkinObject* Image);
// DrawSkinFrame (keyed when Keyed) through a picture kept for the frame's
// size and number and the skin Data last read: cut and masked once. Each
// kept picture serves one skin object.
void DrawKeptSkinFrame(HDC DC, const RECT& Rect, int FrameCount, int Frame, TDataSkinObject* Image, bool Keyed,
                       TKeptPicture& Kept, const TSkinData* Data);
// The frame count of an image object, at least 1.
int FramesOf(const TDataSkinObject* Image);
// True when the object exists and holds a picture.
bool HasImage(const TDataSkinObject* Image);

// ---------------------------------------------------------------- the base

class TSkinControl : public TComponent {
  TESS_CLASS(TSkinControl, TComponent)
 public:
  static constexpr uint8_t msHot = 1;
  static constexpr uint8_t msPressed = 2;
  static constexpr int stAttached = 1, stUnskinned = 2, stDestroyed = 6;

  explicit TSkinControl(TComponent* AOwner);
  ~TSkinControl() override;
  // One of the painter's scroll bars is being freed (its parent control may
  // free it before the painter goes): the painter forgets it.
  virtual void BarGone(TWScrollbar*) {}

  // Attach to the class-library control that owns the painter.
  virtual void InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue);
  // Attach to a plain window.
  virtual void InitHwnd(HWND Window, TSkinData* SkinData, TSkinPainterList* Form, int FormValue);
  // Undo what attaching changed on the control.
  virtual void Unskin();
  // Before the control's own handling; false: the message is finished here.
  virtual bool BeforeProc(TMessage& M);
  // After the control's own handling.
  virtual void AfterProc(TMessage& M);
  virtual void PaintControl(HDC DC);
  virtual void Paint(HDC DC, RECT Rect) {}
  virtual void Refresh();
  virtual bool Skinnable() { return true; }

  // The message entry point.
  void WndProc(TMessage& M);
  // The control's own handling.
  void CallDefault(TMessage& M);
  void CallControl(TMessage& M);
  // Answers a paint message by painting the client area, or the whole
  // window's box from its top-left corner, with Paint.
  void PaintClientArea(TMessage& M);
  // Takes the owning control as the painted one, with its window, the skin,
  // the form's list and value; nullptr when already attached or not a
  // windowed control.
  TWinControl* BindOwner(TSkinPainterList* Form, TSkinData* SkinData, int FormValue);
  void PaintWindowArea(TMessage& M);
  static std::exception_ptr*& ControlErrorSlot();
  // Runs what belongs to the control (its own handling, its events): a
  // failure there is kept and raised again once the painter is done.
  template <class F>
  static void AsControl(F&& Action) {
    std::exception_ptr* slot = ControlErrorSlot();
    if (!slot) return Action();
    try {
      Action();
    } catch (...) {
      if (*slot) throw;
      *slot = std::current_exception();
    }
  }
  void Redraw();
  void SendMouseLeave();

  void FillColour(HDC DC, const RECT& R, TColor Colour);
  void FillFace(HDC DC, const RECT& R);
  void FillParentColour(HDC DC, const RECT& R);
  TColor GetParentColor();
  TColor Face() const;
  void DrawFocusAround(HDC DC, UINT Flags, const RECT& R);
  void SetParentBackground(bool On);

  HWND Window() const { return window_; }
  TWinControl* Control() const { return control_; }
  TControl* GraphicControl() const { return graphic_; }
  TSkinData* SkinData() const { return skinData_; }
  TSkinPainterList* Form() const { return form_; }
  bool Active() const { return active_; }
  int State() const { return state_; }
  uint8_t MouseState() const { return mouseState_; }
  uint8_t Mode() const { return mode_; }

 protected:
  // Puts the control's previous procedure back (or leaves a relay).
  void Restore();
  // Gives the control its own colour and parent background back.
  void RestoreColour();
  void HookWindowProc(TControl* Target);
  void SubclassWindow(HWND Window);
  // The class-library control of the window, when there is one.
  TControl* OwnerControl() const { return control_ ? static_cast<TControl*>(control_) : graphic_; }
  bool RightToLeft() const;

  uint8_t mouseState_ = 0;
  int formValue_ = 0;
  bool enabled_ = false;
  bool focused_ = false;
  WideString text_;
  bool active_ = true;
  bool unicode_ = false;
  TSkinData* skinData_ = nullptr;
  HWND window_ = nullptr;
  TWinControl* control_ = nullptr;
  RECT windowRect_{};
  TControl* graphic_ = nullptr;
  bool setColour_ = false;
  TColor savedColour_ = clNone;
  bool attached_ = false;
  int state_ = 0;
  TSkinPainterList* form_ = nullptr;
  uint8_t mode_ = 0;
  bool parentBackgroundWasOn_ = false;
  bool colourRestored_ = false;

 private:
  struct Relay;
  std::shared_ptr<Relay> relay_;
  friend class TSkinPainterList;
};

// ---------------------------------------------------------------- buttons

class TSkinButton : public TSkinControl {
  TESS_CLASS(TSkinButton, TSkinControl)
 public:
  explicit TSkinButton(TComponent* AOwner);
  ~TSkinButton() override;
  void InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) override;
  void InitHwnd(HWND Window, TSkinData* SkinData, TSkinPainterList* Form, int FormValue) override;
  bool BeforeProc(TMessage& M) override;
  void AfterProc(TMessage& M) override;
  void Paint(HDC DC, RECT Rect) override;
  // The button state: 1 normal, 2 pressed, 3 disabled, 4 hot, 5 focused or default.
  int ButtonState();

 protected:
  void FillBackground(HDC DC, const RECT& R);
  // The caption laid out in Rect; "||" breaks the line.
  void DrawButtonCaption(TCanvas* Canvas, RECT Rect, UINT Alignment, const WideString& Text, bool Focused);
  void ForwardMouseDown(TMessage& M);
  void Click();
  TColor TextColour(int State, bool NormalOnlyInState1 = false);
  WideString CaptionText();
  TBitmap* bitmap_;
  bool transparent_ = false;

 private:
  // A plain button's picture over the face, kept between paints.
  TKeptPicture picture_;
};

// Buttons with a glyph bitmap or an image list.
class TSkinBitButton : public TSkinButton {
  TESS_CLASS(TSkinBitButton, TSkinButton)
 public:
  explicit TSkinBitButton(TComponent* AOwner) : TSkinButton(AOwner) {}
  void Paint(HDC DC, RECT Rect) override;
  // The published property holding the glyph graphic instead of "Glyph".
  AnsiString GlyphProperty;

 protected:
  // Draws face, glyph and caption for State into the off-screen bitmap.
  void DrawGlyphButton(HDC DC, RECT Rect, int State, bool UseImages, bool Focused, bool DrawFrame);
};

// Buttons with a glyph, no image list; focus shows as hot.
class TSkinMenuButton : public TSkinBitButton {
  TESS_CLASS(TSkinMenuButton, TSkinBitButton)
 public:
  explicit TSkinMenuButton(TComponent* AOwner) : TSkinBitButton(AOwner) {}
  void Paint(HDC DC, RECT Rect) override;
};

// Windowless speed buttons, painted through their parent.
class TSkinSpeedButton : public TSkinBitButton {
  TESS_CLASS(TSkinSpeedButton, TSkinBitButton)
 public:
  explicit TSkinSpeedButton(TComponent* AOwner) : TSkinBitButton(AOwner) {}
  void InitGraphicControl(TSkinPainterList* Form, TSkinData* SkinData, int FormValue);
  bool BeforeProc(TMessage& M) override;
  void AfterProc(TMessage& M) override;
  void PaintControl(HDC DC) override;

 private:
  void DrawSpeedButton(HDC DC);
  bool painting_ = false;
};

// ---------------------------------------------------------------- containers

class TSkinStatusBar : public TSkinControl {
  TESS_CLASS(TSkinStatusBar, TSkinControl)
 public:
  explicit TSkinStatusBar(TComponent* AOwner) : TSkinControl(AOwner) {}
  bool BeforeProc(TMessage& M) override;
  void Paint(HDC DC, RECT Rect) override;
};

class TSkinGroupBox : public TSkinControl {
  TESS_CLASS(TSkinGroupBox, TSkinControl)
 public:
  explicit TSkinGroupBox(TComponent* AOwner) : TSkinControl(AOwner) {}
  void InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) override;
  bool BeforeProc(TMessage& M) override;
  void Paint(HDC DC, RECT Rect) override;

 private:
  // The frame and caption over the face, kept between paints.
  TKeptPicture picture_;
};

// Panels and other containers: they only take the skin's face colour.
class TSkinBox : public TSkinControl {
  TESS_CLASS(TSkinBox, TSkinControl)
 public:
  explicit TSkinBox(TComponent* AOwner) : TSkinControl(AOwner) {}
  void InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) override;
  void Unskin() override;
  void AfterProc(TMessage&) override {}
  bool Transparent = false;
};

class TSkinTab : public TSkinControl {
  TESS_CLASS(TSkinTab, TSkinControl)
 public:
  explicit TSkinTab(TComponent* AOwner);
  ~TSkinTab() override;
  void InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) override;
  void InitHwnd(HWND Window, TSkinData* SkinData, TSkinPainterList* Form, int FormValue) override;
  bool BeforeProc(TMessage& M) override;
  void Paint(HDC DC, RECT Rect) override;
  void Refresh() override;
  int Orientation() const { return orientation_; }

 private:
  void Prepare();
  void AttachUpDown();
  TBitmap* tabs_;
  TBitmap* pane_;
  TBitmap* bitmap_;
  std::vector<RECT> closeRects_;
  int orientation_ = 0;
  bool closeButtons_ = false;
};

// The older tab-set control.
class TSkinTab31 : public TSkinControl {
  TESS_CLASS(TSkinTab31, TSkinControl)
 public:
  explicit TSkinTab31(TComponent* AOwner);
  ~TSkinTab31() override;
  void InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) override;
  bool BeforeProc(TMessage& M) override;
  void Paint(HDC DC, RECT Rect) override;
  void Refresh() override;

 private:
  TBitmap* tabs_;
};

// Tab controls drawn as buttons.
class TSkinTabBtn : public TSkinControl {
  TESS_CLASS(TSkinTabBtn, TSkinControl)
 public:
  explicit TSkinTabBtn(TComponent* AOwner) : TSkinControl(AOwner) {}
  bool BeforeProc(TMessage& M) override;
  void Paint(HDC DC, RECT Rect) override;

 private:
  // The band of the buttons composed off the screen, kept between paints.
  TKeptPicture band_;
};

// Tab sheets: the face colour behind their controls.
class TSkinTabSheet : public TSkinControl {
  TESS_CLASS(TSkinTabSheet, TSkinControl)
 public:
  explicit TSkinTabSheet(TComponent* AOwner) : TSkinControl(AOwner) {}
  bool BeforeProc(TMessage& M) override;
  void Paint(HDC DC, RECT Rect) override;
};

// Embedded dialogs and tool bars of other modules.
class TSkinBoxH : public TSkinControl {
  TESS_CLASS(TSkinBoxH, TSkinControl)
 public:
  explicit TSkinBoxH(TComponent* AOwner) : TSkinControl(AOwner) {}
  bool BeforeProc(TMessage& M) override;
};

// Size boxes and size grips.
class TSkinSizer : public TSkinControl {
  TESS_CLASS(TSkinSizer, TSkinControl)
 public:
  explicit TSkinSizer(TComponent* AOwner) : TSkinControl(AOwner) {}
  bool BeforeProc(TMessage& M) override;
  void Paint(HDC DC, RECT Rect) override;
};

// Text helpers of the container painters.
void DrawPanelText(TCanvas* Canvas, RECT Rect, UINT Alignment, const WideString& Text, bool Enabled,
                   bool RightToLeft = false);
void DrawCenteredText(TCanvas* Canvas, RECT Rect, int Alignment, const WideString& Text, bool Enabled);
// Small line-drawn arrows: 0 up, 1 down, 2 right, 3 left.
void DrawArrowGlyph(TCanvas* Canvas, int X, int Y, int Direction);

// ---------------------------------------------------------------- small controls

class TSkinCheckBox : public TSkinControl {
  TESS_CLASS(TSkinCheckBox, TSkinControl)
 public:
  explicit TSkinCheckBox(TComponent* AOwner) : TSkinControl(AOwner) {}
  void InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) override;
  void InitHwnd(HWND Window, TSkinData* SkinData, TSkinPainterList* Form, int FormValue) override;
  bool BeforeProc(TMessage& M) override;
  void AfterProc(TMessage& M) override;
  void Paint(HDC DC, RECT Rect) override;
  // The 1-based frame of the glyph strip for the control's state now.
  virtual int GlyphFrame();

 protected:
  virtual TBitmap* Strip() const;
  virtual int StripFrames() const;
  void PaintBox(HDC DC, RECT Rect);
  int checkState_ = 0;
  bool transparent_ = false;
};

class TSkinRadioButton : public TSkinCheckBox {
  TESS_CLASS(TSkinRadioButton, TSkinCheckBox)
 public:
  explicit TSkinRadioButton(TComponent* AOwner) : TSkinCheckBox(AOwner) {}
  int GlyphFrame() override;

 protected:
  TBitmap* Strip() const override;
  int StripFrames() const override;
};

class TSkinTrackBar : public TSkinControl {
  TESS_CLASS(TSkinTrackBar, TSkinControl)
 public:
  explicit TSkinTrackBar(TComponent* AOwner) : TSkinControl(AOwner) {}
  bool BeforeProc(TMessage& M) override;
  void Refresh() override;
  // Answers one custom-draw notification of the track bar.
  LRESULT CustomDraw(NMCUSTOMDRAW* Draw);
};

class TSkinUpDown : public TSkinControl {
  TESS_CLASS(TSkinUpDown, TSkinControl)
 public:
  explicit TSkinUpDown(TComponent* AOwner) : TSkinControl(AOwner) {}
  bool BeforeProc(TMessage& M) override;
  void Paint(HDC DC, RECT Rect) override;
  bool InEdit = false;
  // The state (1 normal, 2 pressed, 3 disabled, 4 hot) of half 0 (up or left)
  // or 1 (down or right).
  int HalfState(int Half);
};

class TSkinProgress : public TSkinControl {
  TESS_CLASS(TSkinProgress, TSkinControl)
 public:
  explicit TSkinProgress(TComponent* AOwner) : TSkinControl(AOwner) {}
  bool BeforeProc(TMessage& M) override;
  void Paint(HDC DC, RECT Rect) override;
};

class TSkinEdit : public TSkinControl {
  TESS_CLASS(TSkinEdit, TSkinControl)
 public:
  explicit TSkinEdit(TComponent* AOwner) : TSkinControl(AOwner) {}
  bool BeforeProc(TMessage& M) override;
  void AfterProc(TMessage& M) override;
  void Paint(HDC DC, RECT Rect) override;

 private:
  TSkinUpDown* upDown_ = nullptr;
};

class TComboxScrollBar;
class TSkinScrollbarH;

class TSkinComBox : public TSkinControl {
  TESS_CLASS(TSkinComBox, TSkinControl)
 public:
  explicit TSkinComBox(TComponent* AOwner) : TSkinControl(AOwner) {}
  ~TSkinComBox() override;
  void InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) override;
  void InitHwnd(HWND Window, TSkinData* SkinData, TSkinPainterList* Form, int FormValue) override;
  void Unskin() override;
  void AfterProc(TMessage& M) override;
  void Paint(HDC DC, RECT Rect) override;
  // The button state: 1 normal, 2 pressed, 3 disabled, 4 hot or focused.
  int ButtonStateNow();
  bool Extended = false;
  bool DroppedDown() const { return droppedDown_; }

 private:
  void Setup();
  void ReleaseEdit();
  LRESULT EditProc(HWND h, UINT msg, WPARAM w, LPARAM l);
  DWORD style_ = 0;
  HWND list_ = nullptr;
  HWND edit_ = nullptr;
  WNDPROC editInstance_ = nullptr;
  WNDPROC editOldProc_ = nullptr;
  TSkinControl* listPainter_ = nullptr;
  bool droppedDown_ = false;
  bool setUp_ = false;
  // The edge and the button as cut from the skin, kept between paints.
  TKeptPicture edge_, button_;
};

// ---------------------------------------------------------------- scroll bars

// A drawn scroll bar laid exactly over a system scroll bar; presses go on
// to the system bar underneath.
class TWScrollbar : public TCustomControl {
  TESS_CLASS(TWScrollbar, TCustomControl)
 public:
  explicit TWScrollbar(TComponent* AOwner);
  ~TWScrollbar() override;
  // Kind 0 the target's horizontal bar, 1 its vertical bar, 2 the target
  // is itself a scroll-bar control.
  void Attach(TSkinControl* Painter, TWinControl* Target, int Kind);
  void AttachWindow(TSkinControl* Painter, HWND Target, int Kind);
  void Place();
  void Conceal();
  int HitTest(POINT P);
  // The bar's geometry from the system bar now (false when unreadable).
  bool ReadGeometry();
  void WndProc(TMessage& M) override;

  int Kind = 0;
  int Orientation = 0;  // 0 horizontal, 1 vertical
  int HoverPart = -1;
  bool Pressed = false;
  bool IsVisible = false;
  int BarLength = 0, ThumbStart = 0, ThumbEnd = 0, ButtonSize = 0;
  bool Disabled = false;
  HWND TargetWindow = nullptr;

 protected:
  void CreateParams(TCreateParams& P) override;
  void Paint(HDC DC) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;

 private:
  POINT ToTarget(int X, int Y);
  TSkinControl* painter_ = nullptr;
  TWinControl* targetControl_ = nullptr;
  RECT barRect_{};  // in the target's client coordinates
  POINT dragCursor_{};
  int dragThumb_ = 0;
  bool tracking_ = false;
};

class TSkinScrollbar : public TSkinControl {
  TESS_CLASS(TSkinScrollbar, TSkinControl)
 public:
  void BarGone(TWScrollbar* b) override {
    if (b == hbar_) hbar_ = nullptr;
    if (b == vbar_) vbar_ = nullptr;
  }
  explicit TSkinScrollbar(TComponent* AOwner) : TSkinControl(AOwner) {}
  ~TSkinScrollbar() override;
  void InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) override;
  virtual void InitScrollControl(TWinControl* Control, TSkinData* SkinData, TSkinPainterList* Form, int FormValue);
  void Unskin() override;
  bool BeforeProc(TMessage& M) override;
  void AfterProc(TMessage& M) override;
  void Paint(HDC DC, RECT Rect) override;
  void Refresh() override;
  TWScrollbar* HorzBar() const { return hbar_; }
  TWScrollbar* VertBar() const { return vbar_; }

 protected:
  void PlaceBars();
  void FreeBars();
  void DrawBorder(HDC DC);
  TWScrollbar* hbar_ = nullptr;
  TWScrollbar* vbar_ = nullptr;
  bool border_ = false;
  int64_t savedFixedColor_ = -1;
};

// Plain windows with WS_HSCROLL or WS_VSCROLL.
class TSkinScrollbarH : public TSkinControl {
  TESS_CLASS(TSkinScrollbarH, TSkinControl)
 public:
  void BarGone(TWScrollbar* b) override {
    if (b == hbar_) hbar_ = nullptr;
    if (b == vbar_) vbar_ = nullptr;
  }
  explicit TSkinScrollbarH(TComponent* AOwner) : TSkinControl(AOwner) {}
  ~TSkinScrollbarH() override;
  void InitHwnd(HWND Window, TSkinData* SkinData, TSkinPainterList* Form, int FormValue) override;
  void Unskin() override;
  void AfterProc(TMessage& M) override;
  void Paint(HDC DC, RECT Rect) override;
  TWScrollbar* VertBar() const { return vbar_; }

 private:
  void FreeBars();
  TWScrollbar* hbar_ = nullptr;
  TWScrollbar* vbar_ = nullptr;
};

// Scroll-bar controls.
class TSkinScControl : public TSkinControl {
  TESS_CLASS(TSkinScControl, TSkinControl)
 public:
  void BarGone(TWScrollbar* b) override {
    if (b == bar_) bar_ = nullptr;
  }
  explicit TSkinScControl(TComponent* AOwner) : TSkinControl(AOwner) {}
  ~TSkinScControl() override;
  void InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) override;
  void AfterProc(TMessage& M) override;
  void Paint(HDC DC, RECT Rect) override;
  void Unskin() override;
  TWScrollbar* Bar() const { return bar_; }

 private:
  TWScrollbar* bar_ = nullptr;
};

// The list of a drop-down combo box: drawn over its own non-client bar.
class TComboxScrollBar : public TSkinControl {
  TESS_CLASS(TComboxScrollBar, TSkinControl)
 public:
  explicit TComboxScrollBar(TComponent* AOwner) : TSkinControl(AOwner) {}
  bool BeforeProc(TMessage& M) override;
  void AfterProc(TMessage& M) override;
  void Paint(HDC DC, RECT Rect) override;

 private:
  void DragThumb(POINT ScreenPt);
};

// ---------------------------------------------------------------- controls of other kinds

// The messages the painters send to header, list-view and date-time
// windows of other libraries (the system has no such controls itself).
constexpr UINT HDM_GETITEMCOUNT = 0x1200;
constexpr UINT HDM_GETITEMRECT = 0x1207;
constexpr UINT HDM_GETIMAGELIST = 0x1209;
constexpr UINT HDM_GETITEMW = 0x120B;
constexpr UINT HDI_TEXT = 0x0002;
constexpr UINT HDI_FORMAT = 0x0004;
constexpr UINT HDI_IMAGE = 0x0020;
constexpr UINT LVM_GETHEADER = 0x101F;
struct HDITEMW {
  UINT mask = 0;
  int cxy = 0;
  LPWSTR pszText = nullptr;
  HBITMAP hbm = nullptr;
  int cchTextMax = 0;
  int fmt = 0;
  LPARAM lParam = 0;
  int iImage = -1;
  int iOrder = 0;
};

// Header controls: items drawn from the skin's "Headerbar" (1 normal, 2 hot).
class TSkinHeader : public TSkinControl {
  TESS_CLASS(TSkinHeader, TSkinControl)
 public:
  explicit TSkinHeader(TComponent* AOwner) : TSkinControl(AOwner) {}
  void InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) override;
  void InitHwnd(HWND Window, TSkinData* SkinData, TSkinPainterList* Form, int FormValue) override;
  bool BeforeProc(TMessage& M) override;
  void AfterProc(TMessage& M) override;
  void Paint(HDC DC, RECT Rect) override;
  int HotItem() const { return hot_; }

 private:
  std::vector<RECT> items_;
  int hot_ = -1;
};

// List views: drawn scroll bars and a painted header.
class TSkinListView : public TSkinScrollbar {
  TESS_CLASS(TSkinListView, TSkinScrollbar)
 public:
  explicit TSkinListView(TComponent* AOwner) : TSkinScrollbar(AOwner) {}
  void InitScrollControl(TWinControl* Control, TSkinData* SkinData, TSkinPainterList* Form, int FormValue) override;
  TSkinHeader* Header() const { return header_; }

 private:
  TSkinHeader* header_ = nullptr;
};

class TSkinDateTime;

// The drawn drop-down button of a date-time picker.
class TArrowButton : public TCustomControl {
  TESS_CLASS(TArrowButton, TCustomControl)
 public:
  explicit TArrowButton(TComponent* AOwner);
  void Bind(TSkinDateTime* Painter, TWinControl* Picker);
  void WndProc(TMessage& M) override;
  bool Hot = false;

 protected:
  void Paint(HDC DC) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;

 private:
  TSkinDateTime* painter_ = nullptr;
  TWinControl* picker_ = nullptr;
  int width_ = 0;
};

class TSkinDateTime : public TSkinControl {
  TESS_CLASS(TSkinDateTime, TSkinControl)
 public:
  explicit TSkinDateTime(TComponent* AOwner) : TSkinControl(AOwner) {}
  void InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) override;
  void AfterProc(TMessage& M) override;
  void Paint(HDC DC, RECT Rect) override;
  TArrowButton* Arrow() const { return arrow_; }
  void PlaceArrow();

 private:
  TArrowButton* arrow_ = nullptr;
};

// Check boxes and radio buttons of other families that draw glyphs of their
// own: the skin's strips are handed to them. Kind 1 radio strip, 2 check
// strip, 3 the "Properties" object's "Glyph".
class TSkinObjImage : public TSkinControl {
  TESS_CLASS(TSkinObjImage, TSkinControl)
 public:
  explicit TSkinObjImage(TComponent* AOwner) : TSkinControl(AOwner) {}
  void InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) override;
  void Unskin() override;
  void Refresh() override;
  int Kind = 1;

 private:
  void HandOver();
};

// Page controls with tab background properties.
class TSkinAdvPage : public TSkinControl {
  TESS_CLASS(TSkinAdvPage, TSkinControl)
 public:
  explicit TSkinAdvPage(TComponent* AOwner) : TSkinControl(AOwner) {}
  void InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) override;
  void Unskin() override;
  void Paint(HDC DC, RECT Rect) override;
  void Refresh() override;
  int PageKind = 4;

 private:
  void HandOver(bool Empty);
  TSkinUpDown* upDown_ = nullptr;
};

class TSkinMP;

// A drawn button bar laid over a media player.
class TWMediaPlayer : public TCustomControl {
  TESS_CLASS(TWMediaPlayer, TCustomControl)
 public:
  static constexpr int ButtonCount = 9;
  explicit TWMediaPlayer(TComponent* AOwner) : TCustomControl(AOwner) {}
  void Bind(TSkinData* Data, TWinControl* Player, TSkinMP* Painter);
  // The visible button (0 play .. 8 eject) under a client point, or -1.
  int ButtonAt(int X) const;
  int ButtonWidth() const;
  std::vector<int> VisibleButtons() const;
  int PressedButton = -1;
  bool Pressed = false;

 protected:
  void Paint(HDC DC) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  bool InSet(const char* Property, int Button) const;
  TSkinData* data_ = nullptr;
  TWinControl* player_ = nullptr;
  TSkinMP* painter_ = nullptr;
};

class TSkinMP : public TSkinControl {
  TESS_CLASS(TSkinMP, TSkinControl)
 public:
  explicit TSkinMP(TComponent* AOwner) : TSkinControl(AOwner) {}
  ~TSkinMP() override;
  void InitControl(TSkinPainterList* Form, TSkinData* SkinData, bool SetColour, int FormValue) override;
  void Unskin() override;
  void AfterProc(TMessage& M) override;
  TWMediaPlayer* Bar() const { return bar_; }

 private:
  TWMediaPlayer* bar_ = nullptr;
};

// ---------------------------------------------------------------- choosing painters

// Hands the child controls of one skinned window to painters by fixed
// rules: the class of a class-library control, the skin component's list of
// other vendors' classes, and the window class and style of plain child
// windows. Every rule is gated by a member of the skin's SkinControls.
class TSkinChildren {
 public:
  TSkinChildren(TSkinPainterList* Painters, TSkinData* Data, int FormValue = 0)
      : Painters(Painters), Data(Data), FormValue(FormValue) {}
  TSkinPainterList* Painters;
  TSkinData* Data;
  int FormValue;
  // The window's frame is skinned (tool buttons then keep their own look).
  bool FrameSkinned = true;
  // Makes a menu component owner-drawn by the engine; left empty, menus are left alone.
  std::function<void(TComponent* Menu)> SkinMenu;
  // The form whose controls are being skinned (told to the painter-choosing
  // event); set by SkinVclChildren.
  TWinControl* SkinnedForm = nullptr;

  // Every component and tab-order control of a class-library form.
  void SkinVclChildren(TWinControl* Form);
  // One class-library control.
  void SkinVclControls(TControl* Control, TWinControl* Parent);
  // True when a line of the skin's other-vendor list claims the class.
  bool SkinThirdPartyControl(const AnsiString& ClassName, TControl* Control);
  // Every direct child window of a bare window.
  void SkinChildWindows(HWND Window);
  // One plain child window.
  void SkinChildWindowsByClass(HWND Window);

 private:
  template <class P>
  P* AttachTo(TWinControl* Control, bool SetColour);
  template <class P>
  P* AttachHwnd(HWND Window);
  void WalkChildren(TWinControl* Control);
  void AttachImage(TWinControl* Control, int Kind);
  bool Painted(TControl* Control) const;
};

// Draws one scroll bar (kind: 0 horizontal, 1 vertical) into DC at Rect.
void PaintSkinScrollBar(HDC DC, const RECT& Rect, TSkinData* SkinData, bool Vertical, int BarLength,
                        int ButtonSize, int ThumbStart, int ThumbEnd, bool Disabled, int HoverPart, bool Pressed);
