// Drawing from skin images. A skin image holds FrameCount equal frames side
// by side (stacked when Vertical); frames are numbered from 1 and a frame
// number outside 1..FrameCount is taken as the nearest end. Each frame is cut
// into nine pieces by four margins (a RECT read as the widths left, top,
// right, bottom). Keyed drawing leaves the pixels of the key colour magenta
// untouched. Every element is composed off-screen and reaches the target in
// one blit.
#pragma once

#include <memory>
#include <vector>

#include "classlib/Classes.h"
#include "classlib/Controls.h"
#include "classlib/Graphics.h"
#include "platform/controls/controls.h"
#include "skin/ImgUtil.h"
#include "skin/SkinProcLink.h"

class TControl;

// The frame rectangle of frame Frame (clamped) inside Image; empty when
// FrameCount < 1 or the image is empty.
RECT SkinFrameRect(TBitmap* Image, bool Vertical, int FrameCount, int Frame);

// A new bitmap of the target's size holding the frame fitted by nine-slice:
// corners unscaled, edges stretched along their length, the centre
// stretched or, with Tile, repeated. Margins that do not fit the target (or
// the frame) on one axis are dropped for that axis, so the frame is
// stretched whole along it. Nullptr for an inverted target, no frames or an
// empty image.
std::unique_ptr<TBitmap> SliceSkinImage(const RECT& Target, TBitmap* Image, const RECT& Margins, bool Vertical,
                                        bool Tile, int FrameCount, int Frame);

// SliceSkinImage copied to Rect of DC, opaque or keyed.
void DrawSkinImage(HDC DC, const RECT& Rect, TBitmap* Image, bool Vertical, bool Tile, bool Keyed, int FrameCount,
                   int Frame, const RECT& Margins);

// Three pieces along the width: the left margin piece, the middle piece
// repeated, the right margin piece; each stretched to the height of Rect.
void DrawSkinImageH(TCanvas* Canvas, const RECT& Rect, TBitmap* Image, bool Vertical, bool Keyed, int FrameCount,
                    int Frame, const RECT& Margins);

// The frame stretched to Rect.
void DrawSkinFrameStretched(HDC DC, const RECT& Rect, TBitmap* Image, bool Keyed, int FrameCount, int Frame);

// The frame unscaled and centred in Rect (it may stick out on every side).
void DrawSkinFrameCentred(HDC DC, const RECT& Rect, TBitmap* Image, bool Keyed, int FrameCount, int Frame);

// Left margin piece, stretched middle, right margin piece, each stretched to
// the height of Rect; a frame wider than Rect is stretched whole instead.
void DrawSkinFrameThreeSlice(HDC DC, const RECT& Rect, TBitmap* Image, bool Vertical, int FrameCount, int Frame,
                             const RECT& Margins);

// The whole bitmap at Rect's top-left corner, pixels of Key left out.
void DrawTransparent(HDC DC, const RECT& Rect, TBitmap* Bitmap, TColor Key);
// The same with the mask given (1 where the destination stays).
void DrawMasked(HDC DC, const RECT& Rect, TBitmap* Bitmap, TBitmap* Mask);
// A kept picture at Rect's top-left corner, opaque or keyed (its mask made
// once and kept with it).
void DrawKeptPicture(HDC DC, const RECT& Rect, TKeptPicture& Picture, bool Keyed);

// The region of every pixel whose colour lies outside Key .. Key + tolerance
// on some channel, moved by (X, Y). The caller deletes it.
HRGN BitmapToRegion(TBitmap* Bitmap, int X, int Y, int RedTol, int GreenTol, int BlueTol, TColor Key);

// The parent of Control paints its background and content into DC, placed
// so that Control's own top-left corner is DC's origin.
void PaintParentBackground(TControl* Control, HDC DC);

// The Source piece SrcRect repeated from Target's top-left corner to the
// right and down; the last row and column may run past Target.
void TileBitmap(TCanvas* Canvas, const RECT& Target, TBitmap* Source, const RECT& SrcRect);

// The one scratch bitmap the skin engine composes into (COLORONCOLOR
// stretching on its canvas), and a scratch string list.
TBitmap* SkinScratchBitmap();
TStringList* SkinScratchList();

// ---------------------------------------------------------------------------
// The skinned window: one object per top-level window, message box or
// dialog that the skin manager skins. It replaces the window procedure, draws
// the border, caption, caption buttons and menu bar from the skin, shapes the
// window with a region and hands the child controls to control painters.
// ---------------------------------------------------------------------------

class TSkinData;
class TDataSkinSysButton;
class TDataSkinObject;
class TCustomForm;
class TVeneerMenu;
class TVeneerForm;
class TMenu;
class TMenuItem;

// A hot rectangle of the non-client area (window coordinates).
class TNCObject : public TObject {
  TESS_CLASS(TNCObject, TObject)
 public:
  explicit TNCObject(TVeneerForm* Owner) : Owner(Owner) {}
  virtual void MouseDown();
  virtual void MouseUp();
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void Paint() {}

  TVeneerForm* Owner;
  RECT BoundsRect{0, 0, 0, 0};
  bool Shown = false;
  int ButtonState = 1;  // 1 normal, 2 pressed, 3 hot
  TDataSkinObject* SkinObject = nullptr;
};

// A caption button drawn from its skin object.
class TWinSysButton : public TNCObject {
  TESS_CLASS(TWinSysButton, TNCObject)
 public:
  TWinSysButton(TVeneerForm* Owner, int Index, TDataSkinSysButton* Skin);
  void Paint() override;
  TDataSkinSysButton* Skin() const;
  int Index;
  bool Enabled = true;
};

class TMainMenu;
class TMenuItem;
class TVeneerMenu;

// A top-level item of the skinned menu bar; its rectangle lies in the
// menu-bar strip (window coordinates). SkinObject is the skin's menu-bar
// object.
class TMenuBtn : public TNCObject {
  TESS_CLASS(TMenuBtn, TNCObject)
 public:
  TMenuBtn(TVeneerForm* Owner, TVeneerMenu* Bar, int Index) : TNCObject(Owner), Bar(Bar), Index(Index) {}
  void Paint() override;
  TVeneerMenu* Bar;
  int Index;
  WideString Caption;  // at most 80 characters
  bool Enabled = true;
  HMENU SubMenu = nullptr;  // nothing opens when 0
  UINT Command = 0;
  TMenuItem* Item = nullptr;  // the class-library item, when there is one
};

// The skinned menu bar: takes the window's menu away from the window and
// draws its top-level items in a strip of the skinned frame; clicking one,
// Alt with its accelerator or the keyboard menu command opens its
// drop-down, and while it is open the arrow keys and the mouse move to the
// neighbouring items.
class TVeneerMenu : public TComponent {
  TESS_CLASS(TVeneerMenu, TComponent)
 public:
  TVeneerMenu(TVeneerForm* Owner, HMENU Menu, TMainMenu* MainMenu);
  ~TVeneerMenu() override;
  // The buttons made again from the menu; then the window loses its menu.
  void Build();
  // A new menu handle (the form's menu changed) and a rebuild.
  void Update(HMENU Menu);
  // The buttons placed in the strip.
  void Layout();
  // The first shown button with a caption under a window point.
  TMenuBtn* ButtonAt(POINT WindowPoint) const;
  // Tracks the button's drop-down; false when it has none (its command is
  // posted instead when it is enabled).
  bool OpenButton(TMenuBtn* Button);
  // The first enabled, shown button whose caption has Char as accelerator.
  TMenuBtn* FindAccelerator(WORD Char) const;
  // Opens the button by a click posted at it (it runs from the queue).
  void PostOpen(TMenuBtn* Button) const;
  // The strip composed and copied to DC (the frame painting's part).
  void PaintStrip(HDC DC);
  // The strip (window coordinates).
  RECT StripRect() const;
  HMENU Menu() const { return menu_; }
  TMainMenu* MainMenu() const { return mainMenu_; }
  const std::vector<std::unique_ptr<TMenuBtn>>& Buttons() const { return buttons_; }
  TBitmap* BarBitmap() const { return barBitmap_; }
  HFONT Font() const { return font_; }
  // The colours of a button's caption and of a hot button's ground.
  COLORREF TextColour(const TMenuBtn* Button) const;
  COLORREF HotColour() const;
  COLORREF HotTextColour() const;

 private:
  std::vector<std::unique_ptr<TMenuBtn>> buttons_;
  TMainMenu* mainMenu_;
  TSkinData* data_;
  TVeneerForm* form_;
  TBitmap* barBitmap_;
  int count_ = 0;
  HMENU menu_;
  HFONT font_ = nullptr;
};

// The message filter that runs while a drop-down of a skinned menu bar is
// tracked.
LRESULT MenuBarMsgFilterHook(int Code, WPARAM wParam, LPARAM lParam);

enum TVeneerState { vsAttached = 0, vsRunning = 1, vsApplying = 3, vsRestoring = 4, vsResizing = 5, vsFinished = 6 };

class TVeneerForm : public TComponent {
  TESS_CLASS(TVeneerForm, TComponent)
 public:
  explicit TVeneerForm(TComponent* AOwner);
  ~TVeneerForm() override;

  // Attaching: to a class-library form (whose WindowProc is hooked too) or
  // to a bare window of other code. Both replace the window procedure.
  void AttachForm(TSkinData* Data, TCustomForm* Form);
  void AttachWindow(TSkinData* Data, HWND Wnd);
  // Skinning switched off: everything given back, the frame as before.
  void Unskin();
  // The window is being destroyed: the window procedure and the hooks given
  // back.
  void Restore();
  // Skin changed: the frame metrics and caption buttons rebuilt...
  void ApplySkin();
  // ... and the window resized and repainted with them.
  void Reapply();

  // The control painters attached to the window's children; the list owns
  // them and frees them when the window is restored or unskinned.
  void AddPainter(TComponent* Painter);
  void RemovePainter(TComponent* Painter);
  const std::vector<TComponent*>& Painters() const { return painters_; }

  HWND Handle() const { return hwnd_; }
  TCustomForm* Form() const { return form_; }
  TSkinData* SkinData() const { return data_; }
  const AnsiString& ClassName() const { return className_; }
  TVeneerState State() const { return state_; }
  bool FrameSkinned() const { return frameSkinned_; }
  bool Active() const { return active_; }
  // A canvas painters may draw into (its handle set by them).
  TCanvas* PaintCanvas() const { return canvas2_; }

  // Frame metrics from the skin.
  int LeftWidth() const { return left_; }
  int CaptionHeight() const { return top_; }
  int RightWidth() const { return right_; }
  int BottomHeight() const { return bottom_; }
  int MenuBarHeight() const { return menuHeight_; }
  TVeneerMenu* MenuBar() const { return menuBar_; }
  const std::vector<std::unique_ptr<TWinSysButton>>& CaptionButtons() const { return captionButtons_; }
  // The caption-text rectangle last drawn (window coordinates).
  const RECT& CaptionTextRect() const { return textRect_; }
  // Paints the skinned frame into DC (the window DC when DC is null).
  void PaintFrame(HDC DC = nullptr);
  // Whether the caption button is shown by its visibility codes now.
  bool ButtonShown(TDataSkinSysButton* Button);
  // Non-client hit test of a screen point.
  LRESULT HitTest(POINT Screen);
  TNCObject* HotObject = nullptr;
  // A drop-down of the skinned menu bar is open.
  bool MenuTracking = false;
  // Whether the window is laid out right to left.
  bool RightToLeft() const { return rtl_; }
  // 0 an ordinary window, 1 an MDI frame (it has an "MDIClient" child),
  // 2 an MDI child.
  int WindowKind() const { return windowKind_; }
  // The MDI client of a frame (nullptr for other windows).
  HWND MDIClient() const { return mdiClient_; }
  // Whether the child buttons show in the menu bar: a frame with a menu
  // bar whose active child is maximized.
  bool MDIChildButtonsShown() const;
  // An MDI child gives up its skinned frame while a child is maximized and
  // takes it again afterwards.
  void MDIFrameShown(bool Shown);
  // 0 normal, 1 maximized, 2 minimized.
  int Placement() const { return placement_; }

  // Owner-drawn menu items of the window's menus: true when handled (an
  // item that is not the engine's goes to the window's own procedure).
  bool MeasureMenuItem(MEASUREITEMSTRUCT* Item);
  bool DrawMenuItem(DRAWITEMSTRUCT* Item);
  // The engine's draw and measure events on a class-library item and all
  // items below it.
  void HookMenuItems(TMenuItem* Item);
  // A class-library menu becomes owner-drawn with the engine's events on
  // every item (given back when skinning ends).
  void SkinMenuComponent(TComponent* Menu);
  // The events installed on class-library items.
  void MenuItemDraw(TObject* Sender, HDC DC, RECT Rect, bool Selected);
  void MenuItemMeasure(TObject* Sender, HDC DC, int& Width, int& Height);

  // The icon the caption shows on the system-menu button: the window's
  // small icon, its big one, its class's, then the application's; nullptr
  // without any.
  HICON CaptionIcon() const;
  // The skinned system menu at a screen point (a second request within the
  // double-click time closes the window instead), and the popup last shown.
  void ShowSystemMenu(POINT Screen);
  class TPopupMenu* SystemMenuPopup() const { return sysMenu_; }
  // The caption-button hint texts by action ("" for none).
  static AnsiString CaptionHint(int Action);

 private:
  friend class TWinSysButton;
  friend class TNCObject;
  friend class TVeneerMenu;
  friend class TMenuBtn;
  void FormWindowProc(TMessage& Message);
  LRESULT MenuChanged(UINT Msg, WPARAM wParam, LPARAM lParam);
  bool KeyMenu(WPARAM Key);
  void InitSkinWindow(TSkinData* Data);
  LRESULT SkinWindowProc(UINT Msg, WPARAM wParam, LPARAM lParam);
  using ProcLink = TSkinProcLink<TVeneerForm, &TVeneerForm::SkinWindowProc>;
  LRESULT Stage2(UINT Msg, WPARAM wParam, LPARAM lParam);
  LRESULT Stage3(UINT Msg, WPARAM wParam, LPARAM lParam);
  LRESULT CallOld(UINT Msg, WPARAM wParam, LPARAM lParam);
  // The MDI client's procedure while its frame is skinned.
  LRESULT MDIClientProc(UINT Msg, WPARAM wParam, LPARAM lParam);
  using ClientLink = TSkinProcLink<TVeneerForm, &TVeneerForm::MDIClientProc>;
  void HookMDIClient();
  void GiveBackMDIClient();
  // The menu bar takes Menu (made when the window has none yet).
  void TakeMenu(HMENU Menu);
  // Sends a system command to the frame's active child.
  void CommandActiveChild(WPARAM Command);
  void StartSkinning();
  void ResizeToSkinnedFrame();
  void SetRegion(bool Force = false);
  void ComposeCaption(HDC Target, int W, int H);
  void PlaceCaptionButtons(int W);
  void RefreshPlacement();
  LRESULT NCMouse(UINT Msg, WPARAM wParam, LPARAM lParam);
  void HoverTick(TObject*);
  void LoadCaptionIcon();
  // The image a caption button shows and its frame count: the skin's, or
  // the window's icon bitmap for a system-menu button without one.
  TBitmap* ButtonImage(TWinSysButton* B, int& Frames) const;
  void DrawSystemIcon(HDC DC, TWinSysButton* B);
  void BuildSystemMenu();
  void FreePainters();
  void GiveBackProcedure();
  void GiveBackWindowProc();
  bool HasMenu() const;
  // The class-library menus made owner-drawn, given back.
  void UnskinMenus();
  void Notification(TComponent* AComponent, TOperation Operation) override;
  std::vector<TMenu*> skinnedMenus_;

  TCustomForm* form_ = nullptr;
  HWND hwnd_ = nullptr;
  TSkinData* data_ = nullptr;
  AnsiString className_;
  WNDPROC oldProc_ = nullptr;
  WNDPROC stub_ = nullptr;
  std::shared_ptr<ProcLink> link_;
  bool frameStarted_ = false;
  bool frameSkinned_ = false;
  bool unicode_ = false;
  bool isDialog_ = false;
  bool rtl_ = false;
  bool active_ = true;
  int borderKind_ = 0;  // 0 sizeable, 1 single, 2 none, 3 dialog
  int buttonFlags_ = 0;
  int placement_ = 0;   // 0 normal, 1 maximized, 2 minimized
  TVeneerState state_ = vsAttached;
  int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0, menuHeight_ = 0;
  SIZE regionSize_{-1, -1};
  RECT placedTextRect_{0, 0, 0, 0};
  RECT textRect_{0, 0, 0, 0};
  TColor savedColor_ = 0;
  LONG savedStyle_ = 0;
  TFont* captionFont_;
  TCanvas* canvas1_;
  TCanvas* canvas2_;
  TBitmap* captionBitmap_;
  TBitmap* iconBitmap_;
  // The composed caption is kept with its key and where its text went;
  // the side borders are kept as they were cut from the skin.
  TPictureKey captionKey_;
  bool captionKept_ = false;
  RECT keptPlacedTextRect_{0, 0, 0, 0};
  RECT keptTextRect_{0, 0, 0, 0};
  unsigned iconSerial_ = 0;
  TKeptPicture borders_[3];
  class TTimer* hover_ = nullptr;
  TVeneerMenu* menuBar_ = nullptr;
  TWndMethod oldWindowProc_;
  bool formProcHooked_ = false;
  bool framePaintOff_ = false;
  bool menuInClient_ = false;
  bool inFormProc_ = false;
  std::vector<std::unique_ptr<TWinSysButton>> captionButtons_;
  std::vector<TComponent*> painters_;
  class TPopupMenu* sysMenu_ = nullptr;
  DWORD sysMenuShown_ = 0;
  bool sysMenuEverShown_ = false;
  int windowKind_ = 0;
  HWND mdiClient_ = nullptr;
  WNDPROC mdiOldProc_ = nullptr;
  WNDPROC mdiStub_ = nullptr;
  std::shared_ptr<ClientLink> mdiLink_;
  bool menuUpdate_ = true;
  bool sizedMaximized_ = false;  // the last WM_SIZE was SIZE_MAXIMIZED
};
