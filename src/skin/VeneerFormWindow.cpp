// The skinned window: its window procedure, frame metrics, frame painting,
// caption text and buttons, hit testing, region, and putting it all back.
#include <algorithm>
#include <map>

#include "classlib/ExtCtrls.h"
#include "platform/rtl/datetime.h"
#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "platform/controls/menu.h"
#include "skin/SkinManage.h"
#include "skin/VeneerChildren.h"
#include "skin/VeneerData.h"
#include "skin/VeneerForm.h"

namespace {

// Subclasses a class-library form or a bare window and draws its nonclient frame, caption, caption
// buttons and menu strip from skin data. AttachForm or AttachWindow leads to InitSkinWindow, which
// installs a stub window procedure, and then ApplySkin computes the border sizes and builds the
// caption buttons. Messages pass through SkinWindowProc, Stage2 and Stage3, each handing what it
// leaves to CallOld. StartSkinning, triggered by SM_STARTSKIN, then resizes the window, sets its
// region and marks it running. The state_ field controls which stages and paints run. PaintFrame
// draws cached side borders and calls ComposeCaption, which keeps the caption in captionBitmap_
// under a key. Restore and Unskin give back the window, form and MDI-client procedures, with
// SkinManager holding the MDI state shared between windows.
int W(const RECT& r) { return r.right - r.left; }
int H(const RECT& r) { return r.bottom - r.top; }
// The dialog-template style bit, tested against the window style when the border kind is chosen.
constexpr LONG DS_MODALFRAME = 0x80;

// Example: an inactive window whose border has 2 frames uses frame 2. An active window, a border
// with one frame, or no border at all uses frame 1.
int FrameFor(TDataSkinObject* o, bool active) {
  if (!o) return 1;
  return (!active && o->Frame > 1) ? 2 : 1;
}

bool ImageOk(TDataSkinObject* o) { return o && o->Map && !o->Map->Empty(); }

}  // namespace

// ---------------------------------------------------------------- caption objects

void TNCObject::MouseDown() {
  // Any other hot object is left first, even when this button is hidden.
  if (Owner->HotObject && Owner->HotObject != this) Owner->HotObject->MouseLeave();
  if (!Shown) return;
  Owner->HotObject = this;
  // ButtonState doubles as the frame index in Paint: 1 normal, 2 pressed, 3 hot.
  ButtonState = 2;
  Paint();
}

void TNCObject::MouseUp() {
  if (!Shown) return;
  ButtonState = 3;
  Paint();
}

void TNCObject::MouseEnter() {
  if (Owner->HotObject && Owner->HotObject != this) Owner->HotObject->MouseLeave();
  if (!Shown) return;
  // Resets the hover count kept in the skin data when a new object becomes hot.
  if (Owner->data_) Owner->data_->HoverTime = 0;
  Owner->HotObject = this;
  ButtonState = 3;
  Paint();
}

void TNCObject::MouseLeave() {
  if (!Shown) return;
  if (Owner->HotObject == this) Owner->HotObject = nullptr;
  ButtonState = 1;
  Paint();
  if (Owner->data_) Owner->data_->HideHint();
}

TWinSysButton::TWinSysButton(TVeneerForm* Owner, int Index, TDataSkinSysButton* Skin)
    : TNCObject(Owner), Index(Index) {
  SkinObject = Skin;
}

TDataSkinSysButton* TWinSysButton::Skin() const { return static_cast<TDataSkinSysButton*>(SkinObject); }

void TWinSysButton::Paint() {
  TDataSkinSysButton* s = Skin();
  int frames = 1;
  TBitmap* image = Owner->ButtonImage(this, frames);
  if (!Shown || !image || W(BoundsRect) <= 0) return;
  // A disabled button uses frame 4. A button with Visibility 100 also uses frame 4 while it is
  // hot. An image with fewer than 4 frames falls back to frame 1, so with 3 frames a hot button
  // shows frame 1.
  int frame = Enabled ? ButtonState : 4;
  if (s->Visibility == 100 && ButtonState == 3) frame = 4;
  if (frames < 4) frame = 1;
  HDC dc = GetWindowDC(Owner->Handle());
  if (!dc) return;
  // The actions that the hit test reports as HTSYSMENU, except 12, show the window's icon instead
  // of a skin image.
  if (s->Action == 3 || s->Action == 11)
    Owner->DrawSystemIcon(dc, this);
  else
    DrawSkinFrameStretched(dc, BoundsRect, image, true, frames, frame);
  ReleaseDC(Owner->Handle(), dc);
}

// ---------------------------------------------------------------- the object

TVeneerForm::TVeneerForm(TComponent* AOwner)
    : TComponent(AOwner),
      captionFont_(new TFont),
      canvas1_(new TCanvas),
      canvas2_(new TCanvas),
      captionBitmap_(new TBitmap),
      iconBitmap_(new TBitmap) {
  NONCLIENTMETRICSW m;
  // If the system metrics cannot be read, the caption font keeps its default.
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0)) {
    HFONT f = CreateFontIndirectW(&m.lfCaptionFont);
    if (f) {
      captionFont_->SetHandle(f);
      DeleteObject(f);
    }
  }
  captionBitmap_->SetPixelFormat(pf24bit);
  iconBitmap_->SetPixelFormat(pf24bit);
}

TVeneerForm::~TVeneerForm() {
  // A live link means the procedure was never given back, so the window is restored first.
  if (link_ && link_->self) {
    state_ = vsRestoring;
    Restore();
  }
  FreePainters();
  GiveBackWindowProc();
  GiveBackMDIClient();
  delete menuBar_;
  menuBar_ = nullptr;
  UnskinMenus();
  // The manager forgets this window before the objects it may reach are deleted.
  if (TSkinManage* m = SkinManager()) m->RemoveSkinForm(hwnd_);
  captionButtons_.clear();
  delete sysMenu_;
  delete hover_;
  delete captionFont_;
  delete canvas1_;
  delete canvas2_;
  delete captionBitmap_;
  delete iconBitmap_;
}

// The window class name handed to the skin component's form events.
static AnsiString WindowClassOf(HWND Wnd) {
  char cls[100] = {};
  GetClassNameA(Wnd, cls, sizeof cls);
  return cls;
}

void TVeneerForm::AttachForm(TSkinData* Data, TCustomForm* Form) {
  form_ = Form;
  hwnd_ = Form->Handle();
  // The handler sees the window before anything about it has changed.
  if (Data->OnBeforeSkinForm) Data->OnBeforeSkinForm(Data, hwnd_, WindowClassOf(hwnd_));
  InitSkinWindow(Data);
  // The form's WindowProc is chained only for a skinned frame, because FormWindowProc serves only
  // the menu bar and reapplying.
  if (frameSkinned_) {
    oldWindowProc_ = Form->WindowProc;
    Form->WindowProc = TWndMethod::Bind<&TVeneerForm::FormWindowProc>(this);
    formProcHooked_ = true;
  }
  // The colour is restored by Unskin.
  savedColor_ = Form->Color();
  Form->SetColor(TColor(Data->Colour(scButtonFace)));
}

void TVeneerForm::AttachWindow(TSkinData* Data, HWND Wnd) {
  hwnd_ = Wnd;
  if (Data->OnBeforeSkinForm) Data->OnBeforeSkinForm(Data, hwnd_, WindowClassOf(hwnd_));
  InitSkinWindow(Data);
}

void TVeneerForm::InitSkinWindow(TSkinData* Data) {
  if (TSkinManage* m = SkinManager()) m->State = 1;
  data_ = Data;
  // The hover timer starts disabled and is switched on only while the window is active.
  hover_ = new TTimer(nullptr);
  hover_->SetEnabled(false);
  hover_->SetInterval(250);
  hover_->OnTimer = TNotifyEvent::Bind<&TVeneerForm::HoverTick>(this);
  // Whether the frame is drawn by the skin at all comes from the xcMainMenu control flag.
  frameSkinned_ = Data->SkinControls.Contains(xcMainMenu);
  LONG style = GetWindowLongA(hwnd_, GWL_STYLE);
  LONG ex = GetWindowLongA(hwnd_, GWL_EXSTYLE);
  savedStyle_ = style;
  rtl_ = (ex & WS_EX_LEFTSCROLLBAR) != 0;
  char cls[101] = {};
  GetClassNameA(hwnd_, cls, 100);
  className_ = cls;
  isDialog_ = className_ == "#32770" || className_ == "TMessageForm";
  unicode_ = IsWindowUnicode(hwnd_);
  // Bits: 1 maximize box, 2 minimize box, 4 help, 8 system menu. A WS_SYSMENU window with both
  // boxes gives 11.
  buttonFlags_ = ((style & WS_MAXIMIZEBOX) ? 1 : 0) | ((style & WS_MINIMIZEBOX) ? 2 : 0) |
                 ((ex & WS_EX_CONTEXTHELP) ? 4 : 0) | ((style & WS_SYSMENU) ? 8 : 0);
  RefreshPlacement();
  TSkinManage* manager = SkinManager();
  // An MDI frame has an "MDIClient" child; an MDI child keeps the system
  // frame when the skin says so.
  if (HWND client = FindWindowExA(hwnd_, nullptr, "MDIClient", nullptr)) {
    // windowKind_ is 0 for an ordinary window, 1 for an MDI frame and 2 for an MDI child.
    windowKind_ = 1;
    mdiClient_ = client;
    if (manager) {
      manager->MDIClient = client;
      manager->MDIForm = form_;
    }
  }
  if (ex & WS_EX_MDICHILD) {
    windowKind_ = 2;
    if (Data->Options.Contains(xoMDIChildBorder)) frameSkinned_ = false;
  }
  // WS_CAPTION is two bits and both must be set. A sizable frame gives 0, a modal frame 3, any
  // other captioned window 1, and a window without a caption 2.
  if ((style & WS_CAPTION) == WS_CAPTION)
    borderKind_ = (style & WS_THICKFRAME) ? 0 : (style & DS_MODALFRAME) ? 3 : 1;
  else
    borderKind_ = 2;
  if ((ex & WS_EX_DLGMODALFRAME) || isDialog_) borderKind_ = 3;
  if (windowKind_ == 1) {
    // The skin's MenuUpdate is saved so MDIClientProc can restore it once the last child is gone.
    menuUpdate_ = Data->MenuUpdate;
    HookMDIClient();
  }
  // The link is made before the procedure is swapped and is given the old procedure, so the stub
  // can pass messages on even after this object lets go.
  link_ = ProcLink::Make(this, unicode_, stub_);
  // The setter matches the window's character set, so messages keep their form.
  oldProc_ = WNDPROC(unicode_ ? SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, LONG_PTR(stub_))
                              : SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, LONG_PTR(stub_)));
  link_->old = oldProc_;
  if (frameSkinned_) {
    // The menu bar is drawn by the skin: the window loses its menu.
    HMENU menu = GetMenu(hwnd_);
    // A bare window counts as having a menu; a form only if it has a menu component.
    bool formMenu = !form_ || form_->Menu();
    if (menu && formMenu && !(ex & WS_EX_MDICHILD)) {
      TMainMenu* mm = form_ && form_->Menu() && form_->Menu()->Is<TMainMenu>() ? static_cast<TMainMenu*>(form_->Menu()) : nullptr;
      menuBar_ = new TVeneerMenu(this, menu, mm);
      menuHeight_ = GetSystemMetrics(SM_CYMENU);
      menuBar_->Build();
      // Consumed once by ResizeToSkinnedFrame, which takes back the height the menu added to the
      // client area.
      menuInClient_ = true;
    }
    // state_ stays as it was until StartSkinning. Without a skinned frame the window runs at once.
    ApplySkin();
  } else {
    state_ = vsRunning;
  }
  // A maximized MDI child tells the manager at once, so that the other children hold back their
  // regions.
  if (windowKind_ == 2 && placement_ == 1 && manager) manager->SetMDIChildMaximized(true);
}

LRESULT TVeneerForm::CallOld(UINT Msg, WPARAM wParam, LPARAM lParam) {
  // With no old procedure the default ANSI procedure is used.
  if (!oldProc_) return DefWindowProcA(hwnd_, Msg, wParam, lParam);
  return unicode_ ? CallWindowProcW(oldProc_, hwnd_, Msg, wParam, lParam)
                  : CallWindowProcA(oldProc_, hwnd_, Msg, wParam, lParam);
}

void TVeneerForm::RefreshPlacement() {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof(wp);
  if (!GetWindowPlacement(hwnd_, &wp)) return;
  // placement_ is 1 when maximized, 2 when minimized and 0 otherwise. It is left unchanged if the
  // placement cannot be read.
  if (wp.showCmd == SW_SHOWMAXIMIZED)
    placement_ = 1;
  else if (wp.showCmd == SW_SHOWMINIMIZED || wp.showCmd == SW_MINIMIZE || wp.showCmd == SW_SHOWMINNOACTIVE)
    placement_ = 2;
  else
    placement_ = 0;
}

void TVeneerForm::ApplySkin() {
  if (!data_ || data_->Empty()) return;
  if (borderKind_ == 2) {
    // A window without a caption gets no skinned borders at all.
    left_ = top_ = right_ = bottom_ = menuHeight_ = 0;
  } else {
    menuHeight_ = menuBar_ ? GetSystemMetrics(SM_CYMENU) : 0;
    // At least one frame is assumed, so a Frame of 0 does not divide by zero.
    auto frames = [](TDataSkinObject* o) { return std::max(1, o->Frame); };
    TDataSkinBorder *l = data_->Left(), *r = data_->Right(), *t = data_->Top(), *b = data_->Bottom();
    // The caption is as high as one frame of the top border.
    top_ = ImageOk(t) ? t->Map->Height() / frames(t) : 0;
    // Example: a left image 8 pixels wide with Frame 2 gives a left border of 4.
    left_ = ImageOk(l) ? l->Map->Width() / frames(l) : 0;
    right_ = ImageOk(r) ? r->Map->Width() / frames(r) : 0;
    bottom_ = ImageOk(b) ? b->Map->Height() / frames(b) : 0;
    // An MDI child's caption is at least as high as the system's.
    int system = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    // Example: a system caption of 19 plus a frame of 4 against a 20-pixel top gives 3 extra
    // pixels. That value replaces any menu height set above.
    if (windowKind_ == 2 && top_ < system) menuHeight_ = system - top_;
  }
  // The old buttons are destroyed, so HotObject is cleared with them.
  captionButtons_.clear();
  HotObject = nullptr;
  int i = 0;
  for (const auto& sb : data_->SysButtons()) captionButtons_.push_back(std::make_unique<TWinSysButton>(this, i++, sb.get()));
  LoadCaptionIcon();
  // An impossible size makes the next SetRegion rebuild the region even without Force.
  regionSize_ = SIZE{-1, -1};
}

// ---------------------------------------------------------------- procedure

LRESULT TVeneerForm::SkinWindowProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_NCPAINT:
      // Until skinning starts, the platform frame is not painted.
      if (state_ == vsAttached) return 0;
      break;
    case WM_ERASEBKGND: {
      LRESULT r = CallOld(Msg, wParam, lParam);
      // Forms keep their own background. A bare window gets the skin's button face over the whole
      // client area.
      if (form_) return r;
      RECT rc;
      GetClientRect(hwnd_, &rc);
      FillRect(HDC(wParam), &rc, data_->ButtonFaceBrush());
      return 1;
    }
    case WM_NCDESTROY: {
      // The procedures are given back before the old procedure sees the message. state_ is
      // vsRestoring during that and vsFinished afterwards.
      state_ = vsRestoring;
      Restore();
      LRESULT r = CallOld(Msg, wParam, lParam);
      state_ = vsFinished;
      return r;
    }
    // Swallowed here, returning 0 without reaching the old procedure.
    case 0x00AE:
      return 0;
    case WM_INITMENUPOPUP:
      if (TSkinManage* m = SkinManager()) {
        // DropDownText later reads these fields when the items are measured.
        m->MenuKind = HMENU(wParam) == GetSystemMenu(hwnd_, FALSE) ? mkSystemMenu : mkMenuBar;
        m->DropDownMenu = HMENU(wParam);
      }
      return CallOld(Msg, wParam, lParam);
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
      LRESULT r = CallOld(Msg, wParam, lParam);
      if (form_) return r;
      SetBkMode(HDC(wParam), TRANSPARENT);
      // For bare windows both kinds of control draw text transparently. Static controls also get
      // the button-face brush, while buttons keep the old procedure's.
      return Msg == WM_CTLCOLORBTN ? r : LRESULT(data_->ButtonFaceBrush());
    }
    case WM_NCACTIVATE:
      // Before skinning starts, activation is not drawn, except for MDI children, which go on to
      // Stage2.
      if (state_ == vsAttached && windowKind_ != 2) return 0;
      break;
    case SM_STARTSKIN:
      // Any other lParam is ignored.
      if (lParam == 1000) StartSkinning();
      return 0;
    case SM_ISSKINNED:
      // The answer is posted back as SM_SKINNED as well as returned.
      PostMessageA(hwnd_, SM_SKINNED, 0, SkinMarker);
      return 1;
    case SM_ISSKINNEDFORM:
      // SkinMarker is returned only to a query carrying it; any other query gets 1.
      return lParam == SkinMarker ? SkinMarker : 1;
    case SM_PAINTSCROLL:
      if (lParam == SkinMarker && form_) {
        // The frame is painted into the caller's DC; without one nothing is painted, but the
        // marker is still returned.
        if (wParam) PaintFrame(HDC(wParam));
        return SkinMarker;
      }
      break;
    case SM_NEWSCROLLPAINTER:
      ReplaceScrollPainter(this, reinterpret_cast<HWND>(wParam));
      return 0;
    default:
      break;
  }
  // An unskinned frame gets nothing beyond the messages above.
  if (!frameSkinned_) return CallOld(Msg, wParam, lParam);
  return Stage2(Msg, wParam, lParam);
}

LRESULT TVeneerForm::Stage2(UINT Msg, WPARAM wParam, LPARAM lParam) {
  // Child windows other than MDI children keep their own handling.
  if (windowKind_ != 2 && (GetWindowLongA(hwnd_, GWL_STYLE) & WS_CHILD)) return CallOld(Msg, wParam, lParam);
  switch (Msg) {
    case WM_COMMAND: {
      UINT id = LOWORD(wParam);
      static const UINT sys[] = {SC_SIZE, SC_MOVE, SC_MINIMIZE, SC_MAXIMIZE, SC_NEXTWINDOW, SC_PREVWINDOW, SC_CLOSE, SC_RESTORE};
      // Only the listed system command ids in the range 0xF000 to 0xFEFF arriving as WM_COMMAND
      // are reposted as WM_SYSCOMMAND.
      if (id >= 0xF000 && id < 0xFF00 && std::find(std::begin(sys), std::end(sys), id) != std::end(sys)) {
        PostMessageA(hwnd_, WM_SYSCOMMAND, id, 0);
        return 0;
      }
      return CallOld(Msg, wParam, lParam);
    }
    case WM_WINDOWPOSCHANGED: {
      LRESULT r = CallOld(Msg, wParam, lParam);
      RefreshPlacement();
      return r;
    }
    case WM_ACTIVATE:
      // WA_INACTIVE is 0, so any other activation marks the window active.
      active_ = LOWORD(wParam) != 0;
      return Stage3(Msg, wParam, lParam);
    case WM_NCACTIVATE:
      active_ = wParam != 0;
      return Stage3(Msg, wParam, lParam);
    case WM_GETMINMAXINFO: {
      LRESULT r = CallOld(Msg, wParam, lParam);
      RefreshPlacement();
      return r;
    }
    case WM_SIZE: {
      LRESULT r = CallOld(Msg, wParam, lParam);
      bool wasMaximized = sizedMaximized_;
      // The previous WM_SIZE result is kept so a change of the maximized state of an MDI child can
      // be detected.
      sizedMaximized_ = wParam == SIZE_MAXIMIZED;
      placement_ = wParam == SIZE_MAXIMIZED ? 1 : wParam == SIZE_MINIMIZED ? 2 : 0;
      TSkinManage* m = SkinManager();
      // An MDI child gets no new region while any child is maximized or while it is itself not in
      // the normal state.
      bool mdiHeld = windowKind_ == 2 && ((m && m->MDIChildMaximized) || placement_ != 0);
      // The region is not forced, so SetRegion rebuilds it only when the window size changed. It
      // does nothing while resizing or before skinning starts.
      if (placement_ != 2 && !mdiHeld && (state_ == vsRunning || state_ == vsApplying)) SetRegion();
      if (windowKind_ == 2 && wasMaximized != sizedMaximized_ && state_ != vsAttached) {
        // A document that stops being maximized (minimized, or another
        // taking over) ends the maximized look unless the active one is.
        if (wasMaximized && m) {
          HWND active = HWND(SendMessageA(GetParent(hwnd_), WM_MDIGETACTIVE, 0, 0));
          m->SetMDIChildMaximized(active && IsZoomed(active));
        }
        // The frame's menu bar shows the child buttons while a child is
        // maximized.
        PostMessageA(GetParent(hwnd_), SM_MDIREDRAW, WPARAM(hwnd_), 0);
      }
      return r;
    }
    case WM_SETTEXT: {
      LRESULT r = CallOld(Msg, wParam, lParam);
      if (state_ != vsRunning || !IsWindowVisible(hwnd_)) return r;
      // A maximized child's caption shows in the frame, so the frame redraws instead of the child.
      if (windowKind_ == 2 && placement_ == 1)
        PostMessageA(GetParent(hwnd_), SM_MDIREDRAW, WPARAM(hwnd_), 0);
      else
        PaintFrame();
      return r;
    }
    case WM_SETICON: {
      LRESULT r = CallOld(Msg, wParam, lParam);
      // The serial is part of the caption key, so a new icon rebuilds the kept caption even when
      // the handle is reused.
      ++iconSerial_;
      LoadCaptionIcon();
      if (state_ == vsRunning && IsWindowVisible(hwnd_)) PaintFrame();
      return r;
    }
    case WM_SYSCOMMAND: {
      // The low four bits of a system command are masked off before it is compared.
      UINT cmd = UINT(wParam) & 0xFFF0;
      if (cmd == SC_KEYMENU && lParam == ' ' && (buttonFlags_ & 8)) {
        // Alt+Space: the skinned system menu at the client origin.
        POINT origin{0, 0};
        ClientToScreen(hwnd_, &origin);
        ShowSystemMenu(origin);
        return 0;
      }
      // Any other key goes to the skinned menu bar; returning 1 ends the platform's own menu
      // handling.
      if (cmd == SC_KEYMENU && KeyMenu(WPARAM(lParam))) return 1;
      // placement_ changes before the command runs, so painting during the change already sees the
      // new state.
      if (cmd == SC_MINIMIZE) placement_ = 2;
      if (cmd == SC_MAXIMIZE) placement_ = 1;
      if (cmd == SC_RESTORE) placement_ = 0;
      // A child maximized from its menu or by a double click gives up the
      // skinned frames as one maximized by its caption button does.
      if (windowKind_ == 2 && (cmd == SC_RESTORE || cmd == SC_MAXIMIZE))
        if (TSkinManage* m = SkinManager()) m->SetMDIChildMaximized(cmd == SC_MAXIMIZE);
      return CallOld(Msg, wParam, lParam);
    }
    case SM_OPENMENUAT:
      // Opens the bar as if it had been clicked at the position in lParam.
      if (menuBar_ && state_ != vsAttached) return NCMouse(WM_NCLBUTTONDOWN, HTMENU, lParam);
      return 0;
    case CM_MENUCHANGED:
      return MenuChanged(Msg, wParam, lParam);
    default:
      return Stage3(Msg, wParam, lParam);
  }
}

LRESULT TVeneerForm::Stage3(UINT Msg, WPARAM wParam, LPARAM lParam) {
  // A maximized MDI child shows no frame of its own: the system's lies
  // outside its client window.
  if (state_ == vsAttached || (windowKind_ == 2 && (placement_ == 1 || IsZoomed(hwnd_))))
    return CallOld(Msg, wParam, lParam);
  switch (Msg) {
    case WM_NCACTIVATE:
      active_ = wParam != 0;
      // The hover timer only runs while the window is active.
      hover_->SetEnabled(active_);
      // The platform keeps its activation state but draws nothing; the MDI
      // client learns of the frame's.
      CallOld(Msg, wParam, LPARAM(-1));
      // The frame's activation is passed on to the MDI client with the same wParam and lParam.
      if (windowKind_ == 1 && mdiClient_) SendMessageA(mdiClient_, WM_NCACTIVATE, wParam, lParam);
      PaintFrame();
      // Returning 1 lets the activation change go ahead.
      return 1;
    case WM_NCCALCSIZE: {
      // A minimized MDI child keeps the system's calculation.
      if (windowKind_ == 2 && placement_ == 2) return CallOld(Msg, wParam, lParam);
      // With TRUE the first rectangle is the new window rectangle, with
      // FALSE the only one; both become the client rectangle the skinned
      // frame leaves.
      auto* params = wParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam) : nullptr;
      RECT* rc = params ? &params->rgrc[0] : reinterpret_cast<RECT*>(lParam);
      // The incoming rectangle is copied first, because the old procedure overwrites it.
      RECT win = rc ? *rc : RECT{0, 0, 0, 0};
      LRESULT r = CallOld(Msg, wParam, lParam);
      if (borderKind_ == 2 || !rc) return r;
      // Example: a window of 0,0,400,300 with borders of 4, a top of 30 and a menu of 20 leaves a
      // client rectangle of 4,50,396,296.
      RECT client{win.left + left_, win.top + top_ + menuHeight_, win.right - right_, win.bottom - bottom_};
      // Borders larger than the window give an empty client area rather than an inverted one.
      if (client.right < client.left) client.right = client.left;
      if (client.bottom < client.top) client.bottom = client.top;
      *rc = client;
      if (params) {
        // Both the source and the destination become the client rectangle, and WVR_REDRAW asks for
        // a full redraw rather than copying old bits.
        params->rgrc[1] = client;
        params->rgrc[2] = client;
        return WVR_REDRAW;
      }
      return 0;
    }
    case WM_NCHITTEST:
      return HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
      // Set while MenuChanged runs, so the frame is not painted while the class library changes
      // the menu.
      if (framePaintOff_) return 0;
      if (borderKind_ == 2) return CallOld(Msg, wParam, lParam);
      PaintFrame();
      return 0;
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
      return NCMouse(Msg, wParam, lParam);
    case SM_REPAINTFRAME:
      PaintFrame();
      return 0;
    case WM_MEASUREITEM:
      // A true result returns 1; anything the skin does not handle goes to the old procedure.
      if (MeasureMenuItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) return 1;
      return CallOld(Msg, wParam, lParam);
    case WM_DRAWITEM:
      if (DrawMenuItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam))) return 1;
      return CallOld(Msg, wParam, lParam);
    default:
      return CallOld(Msg, wParam, lParam);
  }
}

LRESULT TVeneerForm::HitTest(POINT Screen) {
  LRESULT r = CallOld(WM_NCHITTEST, 0, MAKELPARAM(Screen.x, Screen.y));
  // The platform's answer stands unless it is one of the caption parts or nowhere, such as a
  // sizing edge or the client area.
  if (r != HTNOWHERE && r != HTCAPTION && r != HTSYSMENU && r != HTCLOSE && r != HTMAXBUTTON &&
      r != HTMINBUTTON && r != HTHELP && r != HTBORDER && r != HTMENU)
    return r;
  RECT wr;
  GetWindowRect(hwnd_, &wr);
  int y = Screen.y - wr.top;
  // The caption buttons say what they are, as the platform's own do; the
  // skinned window handles their clicks itself.
  POINT p{Screen.x - wr.left, y};
  for (auto& b : captionButtons_) {
    // BoundsRect is relative to the window rectangle, the same as p.
    if (!b->Shown || !PtInRect(&b->BoundsRect, p)) continue;
    // The child buttons lie in the menu bar.
    if (b->Skin()->Align == 100) return HTMENU;
    // The action codes map onto the platform's hit codes, and any unknown action counts as
    // caption.
    switch (b->Skin()->Action) {
      case 0: return HTCLOSE;
      case 1:
      case 22: return HTMAXBUTTON;
      case 2:
      case 23: return HTMINBUTTON;
      case 3:
      case 11:
      case 12: return HTSYSMENU;
      case 4: return HTHELP;
      default: return HTCAPTION;
    }
  }
  // The platform's own caption parts are not drawn: the skinned caption
  // takes their place.
  if (y >= 3 && y < top_) return HTCAPTION;
  // Example: with a top of 30 and a menu of 20, y 10 is caption and y 40 is the menu strip when
  // there is a menu bar.
  if (y >= top_ && y < top_ + menuHeight_ && menuBar_) return HTMENU;
  // Any other caption part the platform reported becomes caption, because the skinned caption
  // covers it.
  return r == HTNOWHERE || r == HTBORDER ? r : HTCAPTION;
}

// ---------------------------------------------------------------- start, size, region

void TVeneerForm::StartSkinning() {
  frameStarted_ = true;
  // Child controls are skinned before the frame changes size.
  SkinChildControls(this);
  if (state_ == vsAttached) {
    LONG style = GetWindowLongA(hwnd_, GWL_STYLE);
    if (windowKind_ == 2) {
      // A maximized child has the frame redraw its menu bar; a normal one
      // takes the skinned frame around its client area.
      if (placement_ == 1) {
        PostMessageA(GetParent(hwnd_), SM_MDIREDRAW, WPARAM(hwnd_), 0);
      } else if (placement_ == 0 && frameSkinned_ && borderKind_ != 2) {
        // vsResizing keeps WM_SIZE from setting the region while the size changes, and the region
        // is then forced once.
        state_ = vsResizing;
        ResizeToSkinnedFrame();
        state_ = vsRunning;
        TSkinManage* m = SkinManager();
        // While a child is maximized, no region is set.
        if (!m || !m->MDIChildMaximized) SetRegion(true);
      }
    } else if (frameSkinned_ && !(style & WS_CHILD) && borderKind_ != 2 && placement_ != 2) {
      state_ = vsResizing;
      ResizeToSkinnedFrame();
      state_ = vsRunning;
      // A maximized window only has its frame recalculated, since its size is fixed.
      if (placement_ == 0)
        SetRegion(true);
      else
        SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
  }
  state_ = vsRunning;
  // A document is active while it is its client's active one in an active
  // frame.
  if (windowKind_ == 2)
    active_ = HWND(SendMessageA(GetParent(hwnd_), WM_MDIGETACTIVE, 0, 0)) == hwnd_ &&
              GetActiveWindow() == GetParent(GetParent(hwnd_));
  else
    active_ = GetActiveWindow() == hwnd_;
  // SM_SKINNED goes to the window itself before the skin's after-skin event runs.
  SendMessageA(hwnd_, SM_SKINNED, 0, SkinMarker);
  if (data_->OnAfterSkinForm) data_->OnAfterSkinForm(data_, hwnd_, className_);
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  if (hover_) hover_->SetEnabled(active_);
}

void TVeneerForm::ResizeToSkinnedFrame() {
  RECT cr;
  GetClientRect(hwnd_, &cr);
  int cw = W(cr), ch = H(cr);
  // The client area grew by the menu bar the window lost; it keeps its
  // size under the skinned frame.
  if (menuInClient_) ch = std::max(0, ch - menuHeight_);
  menuInClient_ = false;
  // Example: a 300-pixel client width with borders of 4 gives a window 308 wide.
  int w = cw + left_ + right_;
  int h = ch + top_ + menuHeight_ + bottom_;
  if (isDialog_) {
    // A caption wider than the dialog widens it; the controls move to the
    // middle of the new width.
    char16_t text[1000] = {};
    GetWindowTextW(hwnd_, text, 1000);
    // Padded the same way ComposeCaption pads the caption text, so the widths agree.
    std::u16string s = u"  " + std::u16string(text) + u" ";
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, captionFont_->Handle());
    SIZE sz{};
    GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(s.c_str()), int(s.size()), &sz);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    TDataSkinTitle* t = data_->Title();
    // Example: a need of 360 against a width of 300 adds 60, and every child moves 30 to the
    // right.
    int need = sz.cx + t->TXTBackleft + t->TXTBackRight;
    if (need > w) {
      int grow = need - w;
      w += grow;
      for (HWND c = GetWindow(hwnd_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(c, &r);
        POINT p{r.left, r.top};
        ScreenToClient(hwnd_, &p);
        SetWindowPos(c, nullptr, p.x + grow / 2, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
    }
  }
  // A maximized window only has its frame recalculated; any other is sized to the computed width
  // and height.
  if (placement_ == 1)
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  else
    SetWindowPos(hwnd_, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TVeneerForm::SetRegion(bool Force) {
  // The region is not touched after the window finished or when the frame is not skinned.
  if (state_ == vsFinished || !frameSkinned_) return;
  RECT wr;
  GetWindowRect(hwnd_, &wr);
  int w = W(wr), h = H(wr);
  // The same size skips the work unless Force is set.
  if (!Force && regionSize_.cx == w && regionSize_.cy == h) return;
  regionSize_ = SIZE{w, h};
  if (borderKind_ == 2) {
    SetWindowRgn(hwnd_, CreateRectRgn(0, 0, w, h), TRUE);
    return;
  }
  // The region is built from the client area plus one piece for each border.
  HRGN rgn = CreateRectRgn(left_, top_, w - right_, h - bottom_);
  struct Part {
    TDataSkinBorder* o;
    RECT r;
    bool vertical;
    int thickness;
  };
  const Part parts[] = {
      {data_->Left(), {0, 0, left_, h}, false, left_},
      {data_->Right(), {w - right_, 0, w, h}, false, right_},
      {data_->Bottom(), {left_, h - bottom_, w - right_, h}, true, bottom_},
      {data_->Top(), {left_, 0, w - right_, top_}, true, top_},
  };
  for (const Part& p : parts) {
    if (W(p.r) <= 0 || H(p.r) <= 0) continue;
    HRGN piece = nullptr;
    // Only transparent border images at least 2 pixels thick are cut to shape by the clSkinKey
    // colour. Any other border, or a failed cut, adds a plain rectangle.
    if (ImageOk(p.o) && p.o->Trans && p.thickness >= 2) {
      RECT margins{p.o->LeftWidth, p.o->TopHeight, p.o->RightWidth, p.o->BottomHeight};
      auto img = SliceSkinImage({0, 0, W(p.r), H(p.r)}, p.o->Map, margins, p.vertical, p.o->Tile != 1,
                                std::max(1, p.o->Frame), 1);
      if (img) piece = BitmapToRegion(img.get(), p.r.left, p.r.top, 1, 1, 1, clSkinKey);
    }
    if (!piece) piece = CreateRectRgn(p.r.left, p.r.top, p.r.right, p.r.bottom);
    // Each piece is deleted once it is merged into the region. After SetWindowRgn succeeds, the
    // system owns the region.
    CombineRgn(rgn, rgn, piece, RGN_OR);
    DeleteObject(piece);
  }
  SetWindowRgn(hwnd_, rgn, TRUE);
}

// ---------------------------------------------------------------- painting

bool TVeneerForm::ButtonShown(TDataSkinSysButton* B) {
  bool maxBox = buttonFlags_ & 1, minBox = buttonFlags_ & 2, help = buttonFlags_ & 4, sys = buttonFlags_ & 8;
  // Each code is read for Visibility (second false) and Visibility1 (second true). Code -1 fails
  // as the first condition but passes as the second.
  auto cond = [&](int code, bool second) -> bool {
    switch (code) {
      case -1: return !second;
      case 0: return true;
      case 1: return placement_ == 1;
      case 2: return placement_ != 1;
      case 3: return active_;
      case 4: return !active_;
      case 5: return false;
      case 6:
      // As the first condition these codes also need the system menu; as the second, either box is
      // enough.
      case 8: return second ? (minBox || maxBox) : (sys && (minBox || maxBox));
      case 7: return !maxBox;
      case 9: return !minBox;
      case 10: return second ? help : (help && !minBox && !maxBox);
      case 100: return MDIChildButtonsShown();
      case 200: return borderKind_ == 3 && !isDialog_;
      default:
        if (code >= 201 && code <= 999) return true;
        // As the first condition the window is asked with SM_BUTTONSHOWN, and a positive answer
        // shows the button. As the second condition it always passes.
        if (code >= 1000 && code <= 2000)
          return second || SendMessageA(hwnd_, SM_BUTTONSHOWN, WPARAM(code), LPARAM(B->Action)) > 0;
        return false;
    }
  };
  // Both conditions must hold for the button to show.
  bool shown = cond(B->Visibility, false) && cond(B->Visibility1, true);
  // The action that the hit test reports as HTCLOSE needs a system menu.
  if (B->Action == 0 && !sys) shown = false;
  // The system-menu actions are hidden on modal-frame borders.
  if ((B->Action == 3 || B->Action == 11 || B->Action == 12) && borderKind_ == 3) shown = false;
  return shown;
}

void TVeneerForm::PlaceCaptionButtons(int Width) {
  bool maxBox = buttonFlags_ & 1, minBox = buttonFlags_ & 2, sys = buttonFlags_ & 8;
  for (auto& b : captionButtons_) {
    TDataSkinSysButton* s = b->Skin();
    int frames = 1;
    TBitmap* image = ButtonImage(b.get(), frames);
    // A button without an image never shows.
    b->Shown = ButtonShown(s) && image;
    // Enabled is only recomputed for the maximize and minimize actions, and each needs both its
    // box and the system menu.
    if (s->Action == 1 || s->Action == 22) b->Enabled = maxBox && sys;
    if (s->Action == 2 || s->Action == 23) b->Enabled = minBox && sys;
    if (!b->Shown) {
      b->BoundsRect = RECT{0, 0, 0, 0};
      continue;
    }
    // The frames lie side by side, so a 60-pixel image with 3 frames gives buttons 20 wide at the
    // image's full height.
    int bw = image->Width() / frames, bh = image->Height();
    int x = 0, y = s->Ycoord;
    switch (s->Align) {
      case 0: x = s->Xcoord; break;
      // Example: in a window 400 wide, Xcoord 30 places the button at 370.
      case 1: x = Width - s->Xcoord; break;
      case 2:
      // Aligns 2, 3, 8 and 9 rely on placedTextRect_ from the last caption text. This is why
      // ComposeCaption places the buttons again after the text is placed.
      case 8: x = placedTextRect_.left - bw - s->Xcoord; break;
      case 3:
      case 9: x = placedTextRect_.right + s->Xcoord; break;
      case 100: {
        // In the menu bar of an MDI frame, from its right end.
        if (!menuBar_) {
          b->Shown = false;
          b->BoundsRect = RECT{0, 0, 0, 0};
          continue;
        }
        RECT strip = menuBar_->StripRect();
        TDataSkinObject* bar = data_->Object("MenuBar");
        int margin = bar && bar->Map && !bar->Map->Empty() ? bar->LeftWidth : 0;
        // Example: Width 600, Xcoord 50, right border 4 and bar margin 6 put the button at 540,
        // centred in the strip.
        x = Width - s->Xcoord - right_ - margin;
        y = strip.top + (H(strip) - bh) / 2;
        break;
      }
      // Any other alignment hides the button.
      default: b->Shown = false; continue;
    }
    b->BoundsRect = RECT{x, y, x + bw, y + bh};
  }
}

void TVeneerForm::ComposeCaption(HDC Target, int Wd, int Ht) {
  bool minimized = placement_ == 2;
  // A wide window's text is read wide, any other's as ANSI in the skin
  // manager's code page.
  std::u16string windowText;
  if (unicode_) {
    char16_t buf[1000] = {};
    GetWindowTextW(hwnd_, buf, 1000);
    windowText = buf;
  } else {
    char buf[1000] = {};
    SendMessageA(hwnd_, WM_GETTEXT, 1000, LPARAM(buf));
    windowText = SkinAnsiToWide(buf);
  }
  // The caption is kept between paints while nothing it is made from
  // changed: size, state, text, font, icon, skin and the buttons shown.
  PlaceCaptionButtons(Wd);
  TPictureKey key;
  // The skin pointer and its generation are in the key, so loading or changing a skin rebuilds the
  // caption.
  key.Add(reinterpret_cast<intptr_t>(data_)).Add(data_->Generation()).Add(Wd).Add(Ht).Add(left_).Add(top_);
  key.Add(right_).Add(active_).Add(minimized).Add(rtl_).Add(borderKind_);
  key.Add(GetWindowLongA(hwnd_, GWL_STYLE) & WS_POPUP).Add(windowText).AddFont(captionFont_->Handle());
  key.Add(reinterpret_cast<intptr_t>(CaptionIcon())).Add(iconSerial_);
  for (auto& b : captionButtons_) key.Add(b->Shown).Add(b->Enabled);
  // On a hit the kept text rectangles come back before the buttons are placed, since buttons
  // beside the text depend on them.
  if (captionKept_ && captionKey_ == key) {
    placedTextRect_ = keptPlacedTextRect_;
    textRect_ = keptTextRect_;
    PlaceCaptionButtons(Wd);
    BitBlt(Target, 0, 0, captionBitmap_->Width(), captionBitmap_->Height(), captionBitmap_->Canvas()->Handle(), 0,
           0, SRCCOPY);
    // The target is left opaque whether the caption was kept or rebuilt.
    SetBkMode(Target, OPAQUE);
    return;
  }
  captionKept_ = false;
  RECT cap{0, 0, Wd, top_};
  RECT strip;
  if (!minimized) {
    captionBitmap_->SetSize(Wd, top_);
    // The strip starts as a copy of what the target already shows, so the corners outside the side
    // borders keep the borders painted just before.
    BitBlt(captionBitmap_->Canvas()->Handle(), 0, 0, Wd, top_, Target, 0, 0, SRCCOPY);
    strip = RECT{left_, 0, Wd - right_, top_};
  } else {
    // When minimized, the whole window area is filled with the button face and the caption spans
    // the full width.
    captionBitmap_->SetSize(Wd, Ht);
    TCanvas* c = captionBitmap_->Canvas();
    c->Brush()->SetColor(TColor(data_->Colour(scButtonFace)));
    c->FillRect(RECT{0, 0, Wd, Ht});
    strip = cap;
  }
  TCanvas* c = captionBitmap_->Canvas();
  HDC dc = c->Handle();
  TDataSkinBorder* t = data_->Top();
  if (ImageOk(t)) {
    RECT margins{t->LeftWidth, t->TopHeight, t->RightWidth, t->BottomHeight};
    DrawSkinImage(dc, strip, t->Map, true, t->Tile != 1, false, std::max(1, t->Frame), FrameFor(t, active_), margins);
  }
  // Caption buttons on the right reserve room for the text.
  int reserve = 0;
  // Example: right-aligned buttons at Xcoord 30 and 55 reserve 55 pixels.
  for (auto& b : captionButtons_)
    if (b->Shown && b->Skin()->Align == 1) reserve = std::max(reserve, b->Skin()->Xcoord);
  // The caption text.
  TDataSkinTitle* title = data_->Title();
  std::u16string text = u"  " + windowText + u" ";
  c->SetFont(captionFont_);
  c->Font()->SetColor(TColor(data_->Colour(active_ ? scTitleTextActive : scTitleTextNoActive)));
  HGDIOBJ oldFont = SelectObject(dc, c->Font()->Handle());
  // The colour is set on the canvas font and on the DC directly, so text drawn straight to the DC
  // gets it too.
  SetTextColor(dc, data_->Colour(active_ ? scTitleTextActive : scTitleTextNoActive));
  int oldMode = SetBkMode(dc, TRANSPARENT);
  RECT tr = strip;
  // DT_CALCRECT only measures; the drawing comes later.
  SkinDrawText(dc, text, tr, DT_CALCRECT | DT_NOCLIP | DT_NOPREFIX);
  tr.right += title->TXTBackleft + title->TXTBackRight;
  int w = W(strip), tw = W(tr);
  int dx = 0;
  int shift = title->LeftWidth, vshift = title->TopHeight, rightClip = title->RightWidth;
  if (!rtl_) {
    switch (title->TextAlignment) {
      // Example: a 392-pixel strip and a 100-pixel text give 146 for centred. Right-aligned with a
      // RightWidth of 40 gives 252.
      case 0: dx = shift; break;
      case 1: dx = (w - tw) / 2; break;
      case 2: dx = w - rightClip - tw; break;
      default: dx = 0;
    }
  } else {
    // Right to left: the text stands at the right, clear of the buttons.
    switch (title->TextAlignment) {
      case 0: dx = w - tw - reserve; break;
      case 1: dx = (w - tw - reserve) / 2; break;
      case 2: dx = shift; break;
      default: dx = 0;
    }
  }
  // Example: a 30-pixel strip, a 16-pixel text and a TopHeight of 4 give 7 + 2 = 9.
  int dy = (H(strip) - H(tr)) / 2 + vshift / 2;
  OffsetRect(&tr, dx, dy);
  if (rtl_ && dx <= 0) tr.left = shift;  // a text wider than the caption starts at the shift
  LONG style = GetWindowLongA(hwnd_, GWL_STYLE);
  // Left-to-right text is clipped at the title's right margin for non-popup windows. For popups it
  // is clipped clear of right buttons reserving at least 6 pixels.
  if (rtl_)
    OffsetRect(&tr, 10, 0);  // no right limit
  else if (!(style & WS_POPUP))
    tr.right = std::min<LONG>(tr.right, strip.right - rightClip);
  else if (reserve >= 6)
    tr.right = std::min<LONG>(tr.right, strip.right - reserve - 5);
  // Left-aligned text on a modal frame moves 16 pixels to the left.
  if (borderKind_ == 3 && title->TextAlignment == 0) tr.left -= 16;
  // placedTextRect_ includes the title's back margins, textRect_ excludes them, and the buttons
  // beside the text use the first.
  placedTextRect_ = tr;
  if (ImageOk(title)) {
    RECT back{tr.left, strip.top, tr.right, strip.bottom};
    // The title back image has two frames side by side: 1 for active and 2 for inactive.
    DrawSkinImageH(c, back, title->Map, true, true, 2, active_ ? 1 : 2, RECT{title->TXTBackleft, 0, title->TXTBackRight, 0});
  }
  tr.left += title->TXTBackleft;
  tr.right -= title->TXTBackRight;
  SkinDrawText(dc, text, tr,
               rtl_ ? DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_RIGHT | DT_RTLREADING
                    : DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  textRect_ = tr;
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
  // Buttons placed next to the text follow where it went.
  PlaceCaptionButtons(Wd);
  for (auto& b : captionButtons_) {
    if (!b->Shown) continue;
    TDataSkinSysButton* s = b->Skin();
    // These buttons are not drawn here; they appear only through their own Paint while hot.
    if (s->Visibility == 100) continue;
    if (s->Action == 3 || s->Action == 11) {
      DrawSystemIcon(dc, b.get());
      continue;
    }
    int frames = 1;
    TBitmap* image = ButtonImage(b.get(), frames);
    // Disabled buttons and inactive windows use frame 4 when the image has it.
    int frame = (!b->Enabled || !active_) ? 4 : 1;
    if (frames < 4) frame = 1;
    DrawSkinFrameStretched(dc, b->BoundsRect, image, true, frames, frame);
  }
  BitBlt(Target, 0, 0, captionBitmap_->Width(), captionBitmap_->Height(), dc, 0, 0, SRCCOPY);
  SetBkMode(Target, OPAQUE);
  // The corners under the caption come from the side borders drawn just
  // before; without their images they hold whatever the window showed.
  bool sides = minimized || (ImageOk(data_->Left()) && ImageOk(data_->Right()));
  // Without both side images the copied corners are not part of the skin, so the caption is
  // rebuilt each time.
  captionKept_ = sides;
  captionKey_ = key;
  keptPlacedTextRect_ = placedTextRect_;
  keptTextRect_ = textRect_;
}

void TVeneerForm::PaintFrame(HDC DC) {
  // The frame is painted only while running or applying, for a skinned frame with a caption and a
  // skin that is not empty.
  if ((state_ != vsRunning && state_ != vsApplying) || borderKind_ == 2 || !frameSkinned_ || !data_ || data_->Empty())
    return;
  bool own = DC == nullptr;
  if (own) DC = GetWindowDC(hwnd_);
  if (!DC) return;
  // Any exception in painting is swallowed, so a DC taken here is still released.
  try {
    RECT wr;
    GetWindowRect(hwnd_, &wr);
    int w = W(wr), h = H(wr);
    // A minimized window shows only the caption, which ComposeCaption fills over the whole window
    // area.
    if (placement_ != 2) {
      struct Part {
        TDataSkinBorder* o;
        RECT r;
        bool vertical;
      };
      // The top border is not listed, because ComposeCaption draws it under the caption.
      const Part parts[] = {
          {data_->Left(), {0, 0, left_, h}, false},
          {data_->Right(), {w - right_, 0, w, h}, false},
          {data_->Bottom(), {left_, h - bottom_, w - right_, h}, true},
      };
      for (size_t i = 0; i < std::size(parts); ++i) {
        const Part& p = parts[i];
        if (!ImageOk(p.o) || W(p.r) <= 0 || H(p.r) <= 0) continue;
        // Each side is cut from the skin once for its size and state.
        TPictureKey key;
        key.Add(reinterpret_cast<intptr_t>(data_)).Add(data_->Generation()).Add(W(p.r)).Add(H(p.r));
        key.Add(FrameFor(p.o, active_));
        // Each side keeps its own bitmap and is cut again only when its size, the skin generation
        // or the frame changes.
        TKeptPicture& kept = borders_[i];
        if (!kept.Holds(key)) {
          RECT margins{p.o->LeftWidth, p.o->TopHeight, p.o->RightWidth, p.o->BottomHeight};
          DrawSkinImage(kept.Start(W(p.r), H(p.r))->Canvas()->Handle(), RECT{0, 0, W(p.r), H(p.r)}, p.o->Map,
                        p.vertical, p.o->Tile != 1, false, std::max(1, p.o->Frame), FrameFor(p.o, active_), margins);
          kept.Keep(key);
        }
        BitBlt(DC, p.r.left, p.r.top, W(p.r), H(p.r), kept.Bitmap()->Canvas()->Handle(), 0, 0, SRCCOPY);
      }
      if (menuHeight_ > 0 && menuBar_) {
        menuBar_->PaintStrip(DC);
      } else if (menuHeight_ > 0) {
        RECT m{left_, top_, w - right_, top_ + menuHeight_};
        HBRUSH br = CreateSolidBrush(data_->Colour(scButtonFace));
        FillRect(DC, &m, br);
        DeleteObject(br);
      }
    }
    ComposeCaption(DC, w, h);
    // The caption was redrawn at normal frames, so no object counts as hot any more.
    HotObject = nullptr;
  } catch (...) {
  }
  if (own) ReleaseDC(hwnd_, DC);
}

// ---------------------------------------------------------------- mouse on the caption

LRESULT TVeneerForm::NCMouse(UINT Msg, WPARAM wParam, LPARAM lParam) {
  RECT wr;
  GetWindowRect(hwnd_, &wr);
  POINT p{GET_X_LPARAM(lParam) - wr.left, GET_Y_LPARAM(lParam) - wr.top};
  TWinSysButton* hit = nullptr;
  // When buttons overlap, the last one in the list wins.
  for (auto& b : captionButtons_)
    if (b->Shown && PtInRect(&b->BoundsRect, p)) hit = b.get();
  // The menu bar's items come after the caption buttons.
  TMenuBtn* item = !hit && menuBar_ ? menuBar_->ButtonAt(p) : nullptr;
  if (item) {
    switch (Msg) {
      case WM_NCMOUSEMOVE:
        // An inactive window shows no hover.
        if (!active_) return CallOld(Msg, wParam, lParam);
        if (HotObject != item) item->MouseEnter();
        return 0;
      case WM_NCLBUTTONDOWN: {
        if (!active_) SetForegroundWindow(hwnd_);
        item->MouseDown();
        HotObject = item;
        // OpenButton can run until the menu closes, and the window may be restored meanwhile. That
        // clears self, so it is checked before this object is used again.
        auto alive = link_;
        menuBar_->OpenButton(item);
        if (!alive->self) return 0;  // the window went while its menu was open
        // The hot frame comes back only when the item is still hot and no menu is tracking.
        if (HotObject == item && !MenuTracking) {
          item->ButtonState = 3;
          item->Paint();
        }
        return 0;
      }
      case WM_NCLBUTTONUP:
      case WM_NCLBUTTONDBLCLK:
        return 0;
      default:
        return CallOld(Msg, wParam, lParam);
    }
  }
  switch (Msg) {
    case WM_NCMOUSEMOVE:
      if (!active_) return CallOld(Msg, wParam, lParam);
      if (hit) {
        if (HotObject != hit) hit->MouseEnter();
        return 0;
      }
      if (HotObject) HotObject->MouseLeave();
      return CallOld(Msg, wParam, lParam);
    case WM_NCLBUTTONDOWN:
      if (data_) data_->HideHint();
      if (hit) {
        if (!active_) SetForegroundWindow(hwnd_);
        hit->MouseDown();
        return 0;
      }
      if (placement_ == 1 && active_ && wParam == HTCAPTION) return CallOld(Msg, HTMENU, lParam);
      return CallOld(Msg, wParam, lParam);
    case WM_NCLBUTTONUP:
      if (data_) data_->HideHint();
      // A release counts only on the button that the press made hot.
      if (hit && hit == HotObject) {
        hit->MouseUp();
        int action = hit->Skin()->Action;
        bool enabled = hit->Enabled;
        switch (action) {
          case 0: {
            // Only a window whose system menu offers closing is closed.
            HMENU sys = GetSystemMenu(hwnd_, FALSE);
            // GetMenuState returns -1 when the menu has no close item.
            if (!sys || GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND) == UINT(-1)) break;
            if (hover_) hover_->SetEnabled(false);
            PostMessageA(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
          }
          case 1:
          case 22:
            if (!enabled) break;
            // The button toggles: a maximized window is restored and any other is maximized.
            if (placement_ == 1) {
              placement_ = 0;
              PostMessageA(hwnd_, WM_SYSCOMMAND, SC_RESTORE, 0);
            } else {
              placement_ = 1;
              if (windowKind_ == 2)
                if (TSkinManage* m = SkinManager()) m->SetMDIChildMaximized(true);
              PostMessageA(hwnd_, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
              HotObject = nullptr;
            }
            break;
          case 2:
          case 23:
            if (!enabled) break;
            if (placement_ == 2) {
              PostMessageA(hwnd_, WM_SYSCOMMAND, SC_RESTORE, 0);
            } else {
              placement_ = 2;
              PostMessageA(hwnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            }
            break;
          case 3:
          case 11:
          case 12: {
            // The menu opens one pixel below and to the right of the release point.
            POINT at{GET_X_LPARAM(lParam) + 1, GET_Y_LPARAM(lParam) + 1};
            ShowSystemMenu(at);
            break;
          }
          case 4:
            PostMessageA(hwnd_, WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
            break;
          case 7:
          case 60:
            // These actions go to the active MDI child, and only in an MDI frame.
            CommandActiveChild(SC_MINIMIZE);
            break;
          case 8:
          case 61:
            CommandActiveChild(SC_RESTORE);
            break;
          case 9:
          case 62:
            CommandActiveChild(SC_CLOSE);
            break;
          default:
            // Any other action is posted to the window as SM_CAPTIONACTION with its code.
            PostMessageA(hwnd_, SM_CAPTIONACTION, WPARAM(action), 0);
        }
        return 0;
      }
      // A release over a button that was not pressed is swallowed.
      return hit ? 0 : CallOld(Msg, wParam, lParam);
    case WM_NCLBUTTONDBLCLK:
      if (hit) {
        int action = hit->Skin()->Action;
        // A double click on a button with the system-icon actions closes the window.
        if (action == 3 || action == 11) {
          if (hover_) hover_->SetEnabled(false);
          PostMessageA(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
      }
      if (wParam == HTCAPTION) {
        // A double click on the caption restores a window that is not normal, or maximizes a
        // normal one that has a maximize box.
        if (placement_ != 0) {
          PostMessageA(hwnd_, WM_SYSCOMMAND, SC_RESTORE, 0);
          return 0;
        }
        if (buttonFlags_ & 1) {
          PostMessageA(hwnd_, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
          return 0;
        }
      }
      return CallOld(Msg, wParam, lParam);
    case WM_NCRBUTTONDOWN:
      // The skinned system menu on the caption.
      if (wParam == HTCAPTION && !(GetWindowLongA(hwnd_, GWL_EXSTYLE) & WS_EX_MDICHILD)) {
        ShowSystemMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
      }
      return CallOld(Msg, wParam, lParam);
    default:
      return CallOld(Msg, wParam, lParam);
  }
}

// ---------------------------------------------------------------- putting back

void TVeneerForm::AddPainter(TComponent* Painter) {
  // A painter is recorded only once.
  if (std::find(painters_.begin(), painters_.end(), Painter) == painters_.end()) painters_.push_back(Painter);
}

void TVeneerForm::RemovePainter(TComponent* Painter) {
  painters_.erase(std::remove(painters_.begin(), painters_.end(), Painter), painters_.end());
}

void TVeneerForm::FreePainters() {
  // The member list is emptied first, so any RemovePainter during the deletes works on the empty
  // list, not on the one being walked.
  std::vector<TComponent*> list;
  list.swap(painters_);
  for (TComponent* p : list) {
    if (p->Owner()) p->Owner()->RemoveComponent(p);
    delete p;
  }
}

void TVeneerForm::GiveBackProcedure() {
  // A second call, or a call after the window was destroyed, does nothing.
  if (!link_ || !link_->self) return;
  link_->self = nullptr;
  auto current = WNDPROC(GetWindowLongPtrA(hwnd_, GWLP_WNDPROC));
  // The old procedure is put back, and the stub freed, only while this stub is still the window's
  // procedure.
  if (IsWindow(hwnd_) && current == stub_) {
    if (unicode_)
      SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, LONG_PTR(oldProc_));
    else
      SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, LONG_PTR(oldProc_));
    FreeObjectInstance(stub_);
  }
  // Otherwise someone subclassed the window after us and still calls our
  // stub: it stays and passes every message on to the procedure before us.
  stub_ = nullptr;
}

void TVeneerForm::GiveBackWindowProc() {
  if (!formProcHooked_ || !form_) return;
  formProcHooked_ = false;
  // The form's procedure is put back only if it is still this object's.
  if (form_->WindowProc == TWndMethod::Bind<&TVeneerForm::FormWindowProc>(this)) form_->WindowProc = oldWindowProc_;
}

// Unlike Unskin, Restore leaves the size, region, menu and colour alone; it only lets go of the
// window.
void TVeneerForm::Restore() {
  if (hover_) hover_->SetEnabled(false);
  GiveBackWindowProc();
  delete sysMenu_;
  sysMenu_ = nullptr;
  if (data_) data_->HideHint();
  GiveBackProcedure();
  GiveBackMDIClient();
  FreePainters();
  HotObject = nullptr;
  delete menuBar_;
  menuBar_ = nullptr;
}

void TVeneerForm::Unskin() {
  if (hover_) hover_->SetEnabled(false);
  delete sysMenu_;
  sysMenu_ = nullptr;
  if (data_) data_->HideHint();
  // The geometry is put back only for a skinned frame on a live window that is not being restored.
  bool wasFrame = frameSkinned_ && state_ != vsRestoring && IsWindow(hwnd_);
  // The client area as the skinned frame leaves it, before anything
  // changes the frame.
  RECT cr{0, 0, 0, 0};
  POINT org{0, 0};
  if (wasFrame) {
    GetClientRect(hwnd_, &cr);
    ClientToScreen(hwnd_, &org);
  }
  GiveBackWindowProc();
  GiveBackProcedure();
  GiveBackMDIClient();
  FreePainters();
  HotObject = nullptr;
  // The window has its menu again.
  bool hasMenu = false;
  if (menuBar_) {
    // The menu goes back on the window only when the window still exists and the handle is still a
    // menu.
    if (state_ != vsRestoring && IsWindow(hwnd_) && menuBar_->Menu() && IsMenu(menuBar_->Menu())) {
      SetMenu(hwnd_, menuBar_->Menu());
      hasMenu = true;
    }
    delete menuBar_;
    menuBar_ = nullptr;
    menuHeight_ = 0;
  }
  UnskinMenus();
  if (form_ && state_ != vsRestoring) form_->SetColor(savedColor_);
  HotObject = nullptr;
  if (!wasFrame) return;
  // The client area stays where it is under the system frame.
  RECT want{org.x, org.y, org.x + W(cr), org.y + H(cr)};
  // Example: a 300 by 200 client area becomes the window rectangle the system frame needs around
  // it, with room for the menu when one was set back.
  AdjustWindowRectEx(&want, DWORD(GetWindowLongA(hwnd_, GWL_STYLE)), hasMenu,
                     DWORD(GetWindowLongA(hwnd_, GWL_EXSTYLE)));
  SetWindowRgn(hwnd_, nullptr, TRUE);
  // The window is moved and sized only when it is normal. Any other window only has its frame
  // recalculated.
  if (windowKind_ == 2 && placement_ == 0) {
    // An MDI child is placed in its client's coordinates.
    POINT at{want.left, want.top};
    ScreenToClient(GetParent(hwnd_), &at);
    SetWindowPos(hwnd_, nullptr, at.x, at.y, W(want), H(want), SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  } else if (!(GetWindowLongA(hwnd_, GWL_STYLE) & WS_CHILD) && placement_ == 0)
    SetWindowPos(hwnd_, nullptr, want.left, want.top, W(want), H(want), SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  else
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  state_ = vsFinished;
}

void TVeneerForm::Reapply() {
  if (form_) {
    const TColor face = TColor(data_->Colour(scButtonFace));
    form_->SetColor(face);
    // Forms shown inside this one take the skin's colour too.
    std::function<void(TWinControl*)> embedded = [&](TWinControl* parent) {
      for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* c = dynamic_cast<TWinControl*>(parent->Controls(i));
        if (!c) continue;
        if (auto* f = dynamic_cast<TCustomForm*>(c)) f->SetColor(face);
        embedded(c);
      }
    };
    embedded(form_);
  }
  RefreshChildPainters(this);
  // vsApplying lets PaintFrame and the WM_SIZE region update run while the skin changes.
  state_ = vsApplying;
  // The form's popup menus are the engine's again.
  for (TMenu* menu : std::vector<TMenu*>(skinnedMenus_)) SkinMenuComponent(menu);
  // Only a normal window is resized to the new frame.
  if (frameSkinned_ && placement_ == 0) {
    ResizeToSkinnedFrame();
    SetRegion(true);
  }
  SendMessageA(hwnd_, SM_SKINNED, 0, SkinMarker);
  if (data_->OnAfterSkinForm) data_->OnAfterSkinForm(data_, hwnd_, className_);
  state_ = vsRunning;
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// ---------------------------------------------------------------- the menu bar's messages

bool TVeneerForm::KeyMenu(WPARAM Key) {
  // Space and '-' keep the platform's system menus, and nothing opens while a menu is tracking or
  // the mouse is captured.
  if (!menuBar_ || MenuTracking || Key == ' ' || Key == '-' || GetCapture()) return false;
  TMenuBtn* b = nullptr;
  // Key 0 opens the first shown item that has a caption.
  if (Key == 0) {
    for (auto& x : menuBar_->Buttons())
      if (x->Shown && !x->Caption.empty()) {
        b = x.get();
        break;
      }
  } else {
    b = menuBar_->FindAccelerator(WORD(Key));
  }
  if (!b) return false;
  // The opening is posted, so the menu opens after the system command returns.
  menuBar_->PostOpen(b);
  return true;
}

LRESULT TVeneerForm::MenuChanged(UINT Msg, WPARAM wParam, LPARAM lParam) {
  // The class library puts its menu back on the window: the frame is not
  // painted meanwhile, and the menu is taken away again afterwards.
  bool wasOff = framePaintOff_;
  framePaintOff_ = true;
  LRESULT r = 0;
  // Called from FormWindowProc, the message goes to the form's old WindowProc; otherwise it goes
  // to the old window procedure.
  if (inFormProc_) {
    TMessage m{Msg, wParam, lParam, 0};
    if (oldWindowProc_) oldWindowProc_(m);
    r = m.Result;
  } else {
    r = CallOld(Msg, wParam, lParam);
  }
  framePaintOff_ = wasOff;
  HMENU menu = GetMenu(hwnd_);
  // A class-library form's menu is its main menu's, whether or not its
  // handler put it on the window.
  if (!menu && form_ && form_->Menu() && form_->Menu()->Is<TMainMenu>())
    menu = static_cast<TMainMenu*>(form_->Menu())->Handle();
  if (!menu) return r;
  // The skin's menu strip takes the new menu only when MenuUpdate is set. The menu leaves the
  // window either way.
  if (data_->MenuUpdate) TakeMenu(menu);
  SetMenu(hwnd_, nullptr);
  if (state_ == vsRunning) PaintFrame();
  return r;
}

void TVeneerForm::TakeMenu(HMENU Menu) {
  if (menuBar_) {
    menuBar_->Update(Menu);
    return;
  }
  // Windows without a caption and MDI children never get a strip of their own.
  if (borderKind_ == 2 || windowKind_ == 2) return;
  // A menu that came after skinning gets its strip too.
  TMainMenu* mm = form_ && form_->Menu() && form_->Menu()->Is<TMainMenu>() ? static_cast<TMainMenu*>(form_->Menu()) : nullptr;
  menuBar_ = new TVeneerMenu(this, Menu, mm);
  menuBar_->Build();
  menuHeight_ = GetSystemMetrics(SM_CYMENU);
  // Changing the frame makes the window run WM_NCCALCSIZE again with the new menu height.
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// ---------------------------------------------------------------- multiple-document windows

void TVeneerForm::HookMDIClient() {
  if (!mdiClient_ || mdiLink_) return;
  // The frame's object stands for the client's procedure too.
  mdiLink_ = ClientLink::Make(this, false, mdiStub_);
  mdiOldProc_ = WNDPROC(SetWindowLongPtrA(mdiClient_, GWLP_WNDPROC, LONG_PTR(mdiStub_)));
  mdiLink_->old = mdiOldProc_;
}

void TVeneerForm::GiveBackMDIClient() {
  if (!mdiLink_ || !mdiLink_->self) return;
  mdiLink_->self = nullptr;
  // The old procedure comes back only while this stub is still the client's procedure.
  if (IsWindow(mdiClient_) && WNDPROC(GetWindowLongPtrA(mdiClient_, GWLP_WNDPROC)) == mdiStub_) {
    SetWindowLongPtrA(mdiClient_, GWLP_WNDPROC, LONG_PTR(mdiOldProc_));
    FreeObjectInstance(mdiStub_);
  }
  mdiStub_ = nullptr;
  // The manager forgets the MDI client only if it is still this one.
  if (TSkinManage* m = SkinManager())
    if (m->MDIClient == mdiClient_) {
      m->MDIClient = nullptr;
      m->MDIForm = nullptr;
    }
}

LRESULT TVeneerForm::MDIClientProc(UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND client = mdiClient_;
  auto old = [&] { return CallWindowProcA(mdiOldProc_, client, Msg, wParam, lParam); };
  if (Msg == WM_NCDESTROY) {
    GiveBackMDIClient();
    return old();
  }
  if (!frameSkinned_) return old();
  TSkinManage* m = SkinManager();
  // The active child is asked through the old procedure directly, bypassing this handler.
  auto activeChild = [&] { return HWND(CallWindowProcA(mdiOldProc_, client, WM_MDIGETACTIVE, 0, 0)); };
  switch (Msg) {
    case WM_NCCALCSIZE:
      // The skin's frame has no room for the client's own scroll bars.
      if (!data_->Options.Contains(xoMDIScrollbar))
        SetWindowLongA(client, GWL_STYLE, GetWindowLongA(client, GWL_STYLE) & ~LONG(WS_HSCROLL | WS_VSCROLL));
      return old();
    case WM_MDICREATE:
      // MenuUpdate is off while children are created. It comes back from menuUpdate_ once a
      // destroy leaves no active child.
      data_->MenuUpdate = false;
      return old();
    case WM_MDIDESTROY: {
      LRESULT r = old();
      HWND active = activeChild();
      // After a child is destroyed, the maximized state follows the child that is now active.
      if (m) m->SetMDIChildMaximized(active && IsZoomed(active));
      if (!active) {
        data_->MenuUpdate = menuUpdate_;
        if (menuBar_) menuBar_->Build();
      }
      if (state_ == vsRunning) PaintFrame();
      return r;
    }
    case WM_MDITILE:
    case WM_MDICASCADE:
      if (m) m->SetMDIChildMaximized(false);
      return old();
    case WM_MDISETMENU: {
      LRESULT r = old();
      // A new frame menu goes to the strip, and the window loses its platform menu either way.
      if (wParam) TakeMenu(HMENU(wParam));
      SetMenu(hwnd_, nullptr);
      if (state_ == vsRunning) PaintFrame();
      return r;
    }
    case SM_MDIREDRAW:
      // Children post this to their client, which redraws the whole frame window at once.
      RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
      return 0;
    default:
      return old();
  }
}

bool TVeneerForm::MDIChildButtonsShown() const {
  if (windowKind_ != 1 || !menuBar_ || !mdiClient_) return false;
  HWND active = HWND(SendMessageA(mdiClient_, WM_MDIGETACTIVE, 0, 0));
  // The buttons show only while the active child is maximized.
  return active && IsZoomed(active);
}

void TVeneerForm::CommandActiveChild(WPARAM Command) {
  if (windowKind_ != 1 || !mdiClient_) return;
  HWND active = HWND(SendMessageA(mdiClient_, WM_MDIGETACTIVE, 0, 0));
  if (!active) return;
  // Any hot object is dropped before the child acts on the command.
  HotObject = nullptr;
  SendMessageA(active, WM_SYSCOMMAND, Command, 0);
}

void TVeneerForm::MDIFrameShown(bool Shown) {
  if (!frameSkinned_ || !IsWindow(hwnd_) || state_ == vsFinished || state_ == vsRestoring) return;
  if (!Shown) {
    // Hiding removes the region and forgets its size, so the next SetRegion rebuilds it.
    SetWindowRgn(hwnd_, nullptr, TRUE);
    regionSize_ = SIZE{-1, -1};
    return;
  }
  if (IsIconic(hwnd_)) return;
  // A shown frame that is not minimized is treated as normal.
  placement_ = 0;
  if (state_ != vsRunning && state_ != vsApplying) return;
  SetRegion(true);
  HRGN probe = CreateRectRgn(0, 0, 0, 0);
  // GetWindowRgn returns ERROR when the window has no region, and the frame is recalculated only
  // when one was set.
  bool hasRegion = GetWindowRgn(hwnd_, probe) != ERROR;
  DeleteObject(probe);
  if (hasRegion)
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TVeneerForm::FormWindowProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_DIALOGCHAR: {
      if (oldWindowProc_) oldWindowProc_(Message);
      // A character the form already handled stops here.
      if (Message.Result) return;
      TShiftState shift = KeyboardShiftState();
      // Only Alt alone with a letter opens the skinned menu bar.
      if (menuBar_ && !MenuTracking && shift == TShiftState{ssAlt}) {
        if (TMenuBtn* b = menuBar_->FindAccelerator(WORD(Message.WParam))) {
          menuBar_->PostOpen(b);
          Message.Result = 1;
          return;
        }
      }
      // A secondary window's Alt+letter may belong to the main window's
      // menu, an MDI child's to its frame's.
      TCustomForm* main = Application ? Application->MainForm() : nullptr;
      if (windowKind_ == 2) {
        TSkinManage* m = SkinManager();
        if (m && m->MDIForm && m->MDIForm != form_)
          Message.Result = m->MDIForm->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam);
      } else if (main && main != form_) {
        Message.Result = main->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam);
      }
      return;
    }
    case CM_MENUCHANGED: {
      if (framePaintOff_) break;  // already inside the window procedure's handling
      // Tells MenuChanged to pass the message to the form's old WindowProc rather than the window
      // procedure.
      inFormProc_ = true;
      Message.Result = MenuChanged(Message.Msg, Message.WParam, Message.LParam);
      inFormProc_ = false;
      return;
    }
    case SM_REAPPLY:
      // Without a skinned frame the message goes on to the form's old procedure.
      if (frameSkinned_) {
        Reapply();
        Message.Result = 0;
        return;
      }
      break;
    default:
      break;
  }
  if (oldWindowProc_) oldWindowProc_(Message);
}
