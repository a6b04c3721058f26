/*
 * Implements the form layer of the class library: scrolling containers, top-level and MDI forms,
 * the screen object, and the application object with its message loop. TScrollingWinControl shifts
 * unaligned children by a scroll offset and keeps the window's scroll bars in step with their
 * extent. TCustomForm builds on it with border styles, menus, activation, closing, modal loops and
 * MDI frames whose client window holds document forms. TScreen keeps the list of live forms, which
 * each form joins on construction and leaves on destruction, and tracks the active form.
 * TApplication owns a hidden window, runs the message loop, drives hints and idle action updates,
 * and routes exceptions. The globals Application and Screen are created by InitForms and freed by
 * DoneForms, and most code here checks them for null before use.
 */
#include "classlib/Forms.h"

#include <functional>

#include <algorithm>

#include "classlib/ActnList.h"
#include "classlib/Menus.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/mdi.h"
#include "platform/controls/menu.h"
#include "platform/rtl/files.h"
#include "platform/rtl/scope.h"

// Global singletons set by InitForms and cleared by DoneForms; code throughout this unit tolerates
// either being null.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {
// Declared ahead of its definition because the TApplication constructor installs it as the action
// dispatcher.
bool OfferAction(TBasicAction* action, UINT msg);
}  // namespace

namespace {

// Default message-box implementation, a thin pass-through to the ANSI platform call.
int PlatformMessageBox(HWND owner, const AnsiString& text, const AnsiString& caption, UINT flags) {
  return MessageBoxA(owner, text.c_str(), caption.c_str(), flags);
}

// The hook lives in a function-local static, so it exists on first use. SetMessageBoxFunction
// replaces it, and TApplication::MessageBox always calls through it.
TApplication::TMessageBoxFunction& MessageBoxFunction() {
  static TApplication::TMessageBoxFunction f = &PlatformMessageBox;
  return f;
}

}  // namespace


// Climbs Parent links to the topmost control and returns it only if that control is a form. For
// example, button, then panel, then form returns the form, while a control under a parentless
// panel returns null.
TCustomForm* GetParentForm(TControl* control) {
  while (control && control->Parent()) control = control->Parent();
  return control && control->Is<TCustomForm>() ? static_cast<TCustomForm*>(control) : nullptr;
}

// ---------------------------------------------------------------- TScrollingWinControl

void TScrollingWinControl::DeclareProperties(TPropertyList& p) {
  // Registers AutoScroll for streaming with a default of 0 (false).
  p.Prop("AutoScroll", &TScrollingWinControl::AutoScroll, &TScrollingWinControl::SetAutoScroll).Default(0);
}

// Turning auto-scroll off scrolls back to the origin first, so children return to their unscrolled
// positions before the bars are reset.
void TScrollingWinControl::SetAutoScroll(bool v) {
  if (v == autoScroll_) return;
  autoScroll_ = v;
  if (!v) ScrollTo(0, 0);
  UpdateScrollBars();
}

// Without a window there are no bars to set. The updatingBars_ flag blocks re-entry, since
// changing a bar can resize the client area and the WM_SIZE handler calls back here.
void TScrollingWinControl::UpdateScrollBars() {
  if (!handle_ || updatingBars_) return;
  updatingBars_ = true;
  // The content reaches as far as the furthest child, in unscrolled terms.
  int right = 0, bottom = 0;
  // Only visible, unaligned children count. Adding the scroll offset converts their shifted
  // positions back to content coordinates: a child at Left 50, width 100, with scrollPos_.x 30
  // gives right = 180.
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible() || c->Align() != alNone) continue;
    right = std::max(right, c->Left() + c->Width() + scrollPos_.x);
    bottom = std::max(bottom, c->Top() + c->Height() + scrollPos_.y);
  }
  for (int pass = 0; pass < 2; ++pass) {  // one bar may take room from the other
    // The client rectangle is re-read on each pass because a bar shown in the first pass shrinks
    // the client area, which can make the other bar necessary in the second.
    RECT client;
    GetClientRect(handle_, &client);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // A zero range leaves the bar with nothing to scroll. Otherwise nMax is the last content pixel
    // and nPage the visible width: content to 500 in a 300-wide client gives nMax 499 and page
    // 300.
    si.nMax = autoScroll_ && right > client.right ? right - 1 : 0;
    si.nPage = UINT(client.right);
    si.nPos = scrollPos_.x;
    SetScrollInfo(handle_, SB_HORZ, &si, TRUE);
    si.nMax = autoScroll_ && bottom > client.bottom ? bottom - 1 : 0;
    si.nPage = UINT(client.bottom);
    si.nPos = scrollPos_.y;
    SetScrollInfo(handle_, SB_VERT, &si, TRUE);
  }
  // Content that now fits needs no offset.
  RECT client;
  GetClientRect(handle_, &client);
  // The furthest offset that still shows content. With right 500 and a client width of 300, maxX
  // is 200; when the content fits, it is 0.
  int maxX = std::max(0, int(right - client.right)), maxY = std::max(0, int(bottom - client.bottom));
  // The flag is cleared before ScrollTo, so any recalculation the child moves set off can run with
  // the new offset.
  updatingBars_ = false;
  // After a resize or a change of content, an offset past the new limit is pulled back, so no
  // empty space is left at the right or bottom.
  if (scrollPos_.x > maxX || scrollPos_.y > maxY) ScrollTo(std::min<int>(scrollPos_.x, maxX), std::min<int>(scrollPos_.y, maxY));
}

// The base class lays out aligned controls first. The ranges are then recomputed, because child
// positions may have changed.
void TScrollingWinControl::AlignControls(TControl* control, RECT& rect) {
  TWinControl::AlignControls(control, rect);
  if (autoScroll_) UpdateScrollBars();
}

// Negative targets clamp to 0; the upper bound is left to callers. dx is old minus new, so
// scrolling right by 20 moves each unaligned child left by 20.
void TScrollingWinControl::ScrollTo(int x, int y) {
  x = std::max(0, x);
  y = std::max(0, y);
  int dx = scrollPos_.x - x, dy = scrollPos_.y - y;
  if (!dx && !dy) return;
  scrollPos_ = POINT{x, y};
  // The child moves are bracketed as one batch between DisableAlign and EnableAlign.
  DisableAlign();
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    // Aligned children keep their places, because alignment decides their position, not the scroll
    // offset.
    if (c->Align() == alNone) c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
  }
  EnableAlign();
  // Without a window, only the offset and the child positions change.
  if (handle_) {
    SetScrollPos(handle_, SB_HORZ, x, TRUE);
    SetScrollPos(handle_, SB_VERT, y, TRUE);
    Invalidate();
  }
}

// Computes the smallest scroll that brings the child fully into view. Child coordinates are
// already shifted, so a negative Left means the child is hidden to the left. Example: Left 350,
// width 100, client width 400, offset 0 gives x = 50.
void TScrollingWinControl::ScrollInView(TControl* c) {
  if (!c || !ContainsControl(c) || !handle_) return;
  RECT client;
  GetClientRect(handle_, &client);
  int x = scrollPos_.x, y = scrollPos_.y;
  if (c->Left() < 0) x += c->Left();
  else if (c->Left() + c->Width() > client.right) x += c->Left() + c->Width() - client.right;
  if (c->Top() < 0) y += c->Top();
  else if (c->Top() + c->Height() > client.bottom) y += c->Top() + c->Height() - client.bottom;
  ScrollTo(x, y);
}

void TScrollingWinControl::WndProc(TMessage& m) {
  // Only messages from the window's own bars (LParam 0, not a scroll-bar control) are handled
  // here, and only while auto-scroll is on.
  if ((m.Msg == WM_HSCROLL || m.Msg == WM_VSCROLL) && m.LParam == 0 && autoScroll_) {
    int bar = m.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT;
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(handle_, bar, &si);
    // nPage is floored at 1, so paging always moves.
    int pos = si.nPos, page = int(std::max<UINT>(1, si.nPage));
    switch (LOWORD(m.WParam)) {
      // A line step is a fixed 16 pixels.
      case SB_LINEUP: pos -= 16; break;
      case SB_LINEDOWN: pos += 16; break;
      case 2: pos -= page; break;  // page up
      case 3: pos += page; break;  // page down
      case SB_THUMBPOSITION: case 5: pos = si.nTrackPos; break;
      case 6: pos = si.nMin; break;
      case 7: pos = si.nMax; break;
      default: break;
    }
    // The upper limit nMax - page + 1 puts the last content pixel at the far edge. With nMax 499
    // and page 300 this is 200, the same limit UpdateScrollBars computes.
    pos = std::clamp(pos, 0, std::max(0, si.nMax - page + 1));
    if (bar == SB_HORZ) ScrollTo(pos, scrollPos_.y);
    else ScrollTo(scrollPos_.x, pos);
    m.Result = 0;
    return;
  }
  TWinControl::WndProc(m);
  // After the base class handles a resize, the ranges are recomputed for the new client size.
  if (m.Msg == WM_SIZE) UpdateScrollBars();
}

// Scroll-box defaults: auto-scroll on, button-face colour, and it accepts child controls.
TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner) {
  width_ = 185;
  height_ = 41;
  autoScroll_ = true;
  color_ = clBtnFace;
  controlStyle_.Include(csAcceptsControls);
}

void TScrollBox::CreateParams(TCreateParams& p) {
  TScrollingWinControl::CreateParams(p);
  // Adds the sunken client edge on top of the inherited extended styles.
  p.ExStyle |= WS_EX_CLIENTEDGE;
}

// ---------------------------------------------------------------- TCustomForm

TCustomForm::TCustomForm(TComponent* owner) : TScrollingWinControl(owner) {
  // Forms start hidden. Registering with the screen makes them visible to ShowModal, SetIcon,
  // Documents and DoActionIdle, which all iterate Screen's form list.
  visible_ = false;
  color_ = clBtnFace;
  width_ = 320;
  height_ = 240;
  left_ = 0;
  top_ = 0;
  controlStyle_.Include(csAcceptsControls);
  if (Screen) Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
  // OnDestroy runs first, and any exception from it is swallowed, because an exception must not
  // escape a destructor.
  if (OnDestroy) {
    try {
      OnDestroy(this);
    } catch (...) {
    }
  }
  // A document leaves its client while it is still a form, so that the
  // client hands the activation on.
  if (formStyle_ == fsMDIChild && handle_) DestroyHandle();
  // Unregistering also clears the screen's active form, and the application drops this form as its
  // main form, so neither keeps a dangling pointer.
  if (Screen) Screen->RemoveForm(this);
  if (Application && Application->mainForm_ == this) Application->mainForm_ = nullptr;
}

void TCustomForm::DeclareProperties(TPropertyList& p) {
  p.Prop("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable);
  p.Prop("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned);
  p.Prop("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
  p.Prop("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
  p.Prop("WindowMenu", &TCustomForm::WindowMenu, &TCustomForm::SetWindowMenu);
  p.Event("OnCreate", &TCustomForm::OnCreate);
  p.Event("OnDestroy", &TCustomForm::OnDestroy);
  p.Event("OnShow", &TCustomForm::OnShow);
  p.Event("OnHide", &TCustomForm::OnHide);
  p.Event("OnActivate", &TCustomForm::OnActivate);
  p.Event("OnDeactivate", &TCustomForm::OnDeactivate);
  p.Event("OnClose", &TCustomForm::OnClose);
  p.Event("OnCloseQuery", &TCustomForm::OnCloseQuery);
}

void TCustomForm::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // Owned components that have no parent are reported here. Parented controls come through the
  // base class's enumeration.
  for (int i = 0; i < ComponentCount(); ++i)
    if (!Components(i)->HasParent()) proc(Components(i));
  TScrollingWinControl::GetChildren(proc, root);
}

// The border style is turned into window styles only by CreateParams, so the window must be
// recreated.
void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
  if (v == borderStyle_) return;
  borderStyle_ = v;
  RecreateWnd();
}

void TCustomForm::SetMenu(TComponent* menu) {
  // The old menu is detached from the window and its free notification dropped, so its later
  // destruction no longer reaches this form.
  if (menu_) {
    menu_->RemoveFreeNotification(this);
    if (menu_->Is<TMainMenu>()) static_cast<TMainMenu*>(menu_)->SetWindowHandle(nullptr);
  }
  // Only a TMainMenu is kept; any other component, or null, clears the menu.
  menu_ = menu && menu->Is<TMainMenu>() ? menu : nullptr;
  if (menu_) menu_->FreeNotification(this);
  // With a window, the menu bar changes at once. Without one, CreateWnd installs it later.
  if (handle_) {
    ::SetMenu(handle_, menu_ ? static_cast<TMainMenu*>(menu_)->Handle() : nullptr);
    if (menu_) static_cast<TMainMenu*>(menu_)->SetWindowHandle(handle_);
  }
}

// Drops references to the menu, window menu and active control when they are destroyed. This
// relies on the FreeNotification calls made in their setters.
void TCustomForm::Notification(TComponent* c, TOperation op) {
  TScrollingWinControl::Notification(c, op);
  if (op != opRemove) return;
  if (c == menu_) menu_ = nullptr;
  if (c == windowMenu_) windowMenu_ = nullptr;
  if (c == activeControl_) activeControl_ = nullptr;
}

// ---------------------------------------------------------------- multiple documents

void TCustomForm::SetFormStyle(TFormStyle v) {
  if (v == formStyle_) return;
  formStyle_ = v;
  // CreateParams and CreateWnd read formStyle_, so an existing window is recreated. Without a
  // window, the new style simply applies at creation.
  if (handle_) RecreateWnd();
}

void TCustomForm::SetWindowMenu(TMenuItem* item) {
  if (windowMenu_) windowMenu_->RemoveFreeNotification(this);
  windowMenu_ = item;
  if (item) item->FreeNotification(this);
  // WM_MDISETMENU tells the client window to use the main menu and to list documents under this
  // item. It needs the client, a main menu and an item.
  if (clientHandle_ && menu_ && item)
    SendMessageA(clientHandle_, WM_MDISETMENU, WPARAM(static_cast<TMainMenu*>(menu_)->Handle()), LPARAM(item->Handle()));
}

// A frame exists only as the application's main form, and only when that form's style is
// fsMDIForm.
TCustomForm* TCustomForm::MDIFrame() {
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  return main && main->formStyle_ == fsMDIForm ? main : nullptr;
}

// Scans every screen form for MDI children whose window is parented by this frame's client. The
// order follows Screen's form list, and the result is empty when this form has no client window.
std::vector<TCustomForm*> TCustomForm::Documents() const {
  std::vector<TCustomForm*> list;
  if (!clientHandle_ || !Screen) return list;
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (f->formStyle_ == fsMDIChild && f->handle_ && GetParent(f->handle_) == clientHandle_) list.push_back(f);
  }
  return list;
}

// Rebuilds the document list on each call.
int TCustomForm::MDIChildCount() const { return int(Documents().size()); }

TCustomForm* TCustomForm::MDIChildren(int index) const {
  std::vector<TCustomForm*> list = Documents();
  // Throws EListError for any index outside the current document list.
  if (index < 0 || index >= int(list.size())) throw EListError("List index out of bounds");
  return list[size_t(index)];
}

// Asks the client for its active child window and maps it back to a form. It returns null if that
// window is not one of the documents.
TCustomForm* TCustomForm::ActiveMDIChild() const {
  if (!clientHandle_) return nullptr;
  HWND active = HWND(SendMessageA(clientHandle_, WM_MDIGETACTIVE, 0, 0));
  for (TCustomForm* f : Documents())
    if (f->handle_ == active) return f;
  return nullptr;
}

// This and the following arrangement commands forward to the client window and do nothing without
// one.
void TCustomForm::Cascade() {
  if (clientHandle_) SendMessageA(clientHandle_, WM_MDICASCADE, 0, 0);
}

void TCustomForm::Tile() {
  if (clientHandle_)
    SendMessageA(clientHandle_, WM_MDITILE, tileMode_ == tbHorizontal ? MDITILE_HORIZONTAL : MDITILE_VERTICAL, 0);
}

void TCustomForm::ArrangeIcons() {
  if (clientHandle_) SendMessageA(clientHandle_, WM_MDIICONARRANGE, 0, 0);
}

void TCustomForm::Next() {
  if (clientHandle_) SendMessageA(clientHandle_, WM_MDINEXT, 0, 0);
}

void TCustomForm::Previous() {
  // A nonzero lParam makes WM_MDINEXT step to the previous document instead of the next.
  if (clientHandle_) SendMessageA(clientHandle_, WM_MDINEXT, 0, 1);
}

void TCustomForm::CreateWindowHandle(const TCreateParams& p) {
  // Non-documents are created normally. A document is created by sending WM_MDICREATE to the
  // client window, which CreateParams put in p.WndParent.
  if (formStyle_ != fsMDIChild) {
    TScrollingWinControl::CreateWindowHandle(p);
    return;
  }
  // A document is made by its frame's client window.
  MDICREATESTRUCTA m;
  m.szClass = p.WinClassName.c_str();
  m.szTitle = p.Caption.c_str();
  m.hOwner = GetModuleHandleA(nullptr);
  m.x = p.X;
  m.y = p.Y;
  m.cx = p.Width;
  m.cy = p.Height;
  // Default position or size choices become CW_USEDEFAULT, so the client window picks them.
  if (position_ == poDefault || position_ == poDefaultPosOnly) m.x = m.y = CW_USEDEFAULT;
  if (position_ == poDefault || position_ == poDefaultSizeOnly) m.cx = m.cy = CW_USEDEFAULT;
  m.style = p.Style;
  m.lParam = LPARAM(p.Param);
  HWND h = HWND(SendMessageA(p.WndParent, WM_MDICREATE, 0, LPARAM(&m)));
  // If the client refuses, handle_ is left unchanged, and no exception is raised here.
  if (h) handle_ = h;
}

void TCustomForm::DestroyWindowHandle() {
  // A document's window is destroyed through WM_MDIDESTROY on its parent, with csDestroyingHandle
  // set during the send. If the window survives that, it is destroyed directly.
  if (formStyle_ == fsMDIChild && handle_ && IsWindow(handle_)) {
    // The client lets the next document take over.
    controlState_.Include(csDestroyingHandle);
    SendMessageA(GetParent(handle_), WM_MDIDESTROY, WPARAM(handle_), 0);
    controlState_.Exclude(csDestroyingHandle);
    if (handle_ && IsWindow(handle_)) DestroyWindow(handle_);
    handle_ = nullptr;
    return;
  }
  // Other forms forget the client handle before the base class destroys the window; the client is
  // a child window and is destroyed with its parent.
  clientHandle_ = nullptr;
  TScrollingWinControl::DestroyWindowHandle();
}

void TCustomForm::AlignControls(TControl* control, RECT& rect) {
  TScrollingWinControl::AlignControls(control, rect);
  // The client window takes what the aligned controls leave.
  if (clientHandle_)
    SetWindowPos(clientHandle_, nullptr, rect.left, rect.top, std::max<int>(0, rect.right - rect.left),
                 std::max<int>(0, rect.bottom - rect.top), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TCustomForm::DefaultHandler(TMessage& m) {
  // Frames pass unhandled messages to DefFrameProc with their client handle, and documents pass
  // them to DefMDIChildProc, as the platform's MDI handling requires. A frame without a client yet
  // uses the base handler.
  if (handle_ && formStyle_ == fsMDIForm && clientHandle_) {
    m.Result = DefFrameProcA(handle_, clientHandle_, m.Msg, m.WParam, m.LParam);
    return;
  }
  if (handle_ && formStyle_ == fsMDIChild) {
    m.Result = DefMDIChildProcA(handle_, m.Msg, m.WParam, m.LParam);
    return;
  }
  TScrollingWinControl::DefaultHandler(m);
}

void TCustomForm::SetActiveControl(TWinControl* c) {
  if (c == activeControl_) return;
  // Rejects controls outside this form. Focus moves at once only if the form is active; otherwise
  // the WM_ACTIVATE and WM_SETFOCUS handlers focus the control later.
  if (c && !ContainsControl(c)) throw EInvalidOperation("Invalid active control");
  activeControl_ = c;
  if (c) c->FreeNotification(this);
  if (c && active_ && c->CanFocus()) ::SetFocus(c->Handle());
}

TWindowState TCustomForm::WindowState() const {
  // With a window, the state is read live, so a user's minimize or maximize is reported. Without a
  // window, it returns the stored request.
  if (handle_) {
    if (IsIconic(handle_)) return wsMinimized;
    if (IsZoomed(handle_)) return wsMaximized;
    return wsNormal;
  }
  return windowState_;
}

void TCustomForm::SetWindowState(TWindowState v) {
  // The stored state is also what CM_VISIBLECHANGED uses when the form is shown, so setting it on
  // a hidden form takes effect at the next show.
  windowState_ = v;
  if (handle_ && formStyle_ == fsMDIChild) {
    // Through the document's system commands, so that its frame follows.
    SendMessageA(handle_, WM_SYSCOMMAND, v == wsMinimized ? SC_MINIMIZE : v == wsMaximized ? SC_MAXIMIZE : SC_RESTORE, 0);
    return;
  }
  if (handle_ && visible_)
    ShowWindow(handle_, v == wsMinimized ? SW_MINIMIZE : v == wsMaximized ? SW_MAXIMIZE : SW_RESTORE);
}

void TCustomForm::CreateParams(TCreateParams& p) {
  TScrollingWinControl::CreateParams(p);
  // Forms are top-level windows, so the child, visible and tab-stop bits are removed, and the
  // inherited extended styles are dropped before the border style adds its own.
  p.Style &= ~DWORD(WS_CHILD | WS_VISIBLE | WS_TABSTOP);
  p.Style |= WS_CLIPCHILDREN;
  p.ExStyle = 0;
  switch (borderStyle_) {
    case bsNone: p.Style |= WS_POPUP; break;
    case bsSingle: p.Style |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_BORDER; break;
    case bsSizeable: p.Style |= WS_OVERLAPPEDWINDOW; break;
    case bsDialog:
      p.Style |= WS_POPUP | WS_CAPTION | WS_SYSMENU;
      p.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
    case bsToolWindow:
      p.Style |= WS_CAPTION | WS_SYSMENU;
      p.ExStyle |= WS_EX_TOOLWINDOW;
      break;
    case bsSizeToolWin:
      p.Style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
      p.ExStyle |= WS_EX_TOOLWINDOW;
      break;
  }
  // Top-level forms are owned by the application window.
  p.WndParent = Application ? Application->Handle() : nullptr;
  p.WindowClass.hbrBackground = nullptr;
  if (formStyle_ == fsMDIChild) {
    // A document lives in its frame's client window.
    TCustomForm* frame = MDIFrame();
    if (!frame) throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
    // The frame's window, and with it its client window, must exist before the document can take
    // the client as its parent.
    frame->HandleNeeded();
    p.Style = (p.Style & ~DWORD(WS_POPUP)) | WS_CHILD | WS_CLIPSIBLINGS;
    p.ExStyle |= WS_EX_MDICHILD;
    p.WndParent = frame->clientHandle_;
  }
}

void TCustomForm::CreateWnd() {
  TScrollingWinControl::CreateWnd();
  if (Application) Application->ApplyIcon(handle_);
  // After the window exists, the application icon is applied. A frame then creates its MDI client
  // over the whole client area; AlignControls later resizes it.
  if (formStyle_ == fsMDIForm) {
    // The client window that holds the documents; the window menu lists them.
    CLIENTCREATESTRUCT ccs;
    ccs.hWindowMenu = windowMenu_ ? windowMenu_->Handle() : nullptr;
    // idFirstChild is the command ID the client gives to the first document's entry in the window
    // menu.
    ccs.idFirstChild = 0xFF00;
    RECT r;
    GetClientRect(handle_, &r);
    clientHandle_ = CreateWindowExA(WS_EX_CLIENTEDGE, "MDIClient", nullptr,
                                    WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_HSCROLL | WS_VSCROLL, 0,
                                    0, r.right, r.bottom,
                                    handle_, nullptr, GetModuleHandleA(nullptr), &ccs);
    // Failure to create the client window throws instead of leaving a frame without one.
    if (!clientHandle_) throw EOutOfResources("Error creating the MDI client window");
  }
  // Documents get no menu bar of their own.
  if (menu_ && formStyle_ != fsMDIChild) {
    auto* mm = static_cast<TMainMenu*>(menu_);
    ::SetMenu(handle_, mm->Handle());
    mm->SetWindowHandle(handle_);
  }
}

// A form counts as showing only if the flag is set, a window exists and the platform reports it
// visible.
bool TCustomForm::Showing() const { return visible_ && handle_ && IsWindowVisible(handle_); }

// Converts a wanted client size to a window size, using the styles CreateParams would produce and
// counting a menu bar when a menu is set. The form keeps its current left and top.
void TCustomForm::SetClientSize(int width, int height) {
  TCreateParams p;
  const_cast<TCustomForm*>(this)->CreateParams(p);
  RECT r{0, 0, width, height};
  AdjustWindowRectEx(&r, p.Style, menu_ != nullptr, p.ExStyle);
  SetBounds(left_, top_, r.right - r.left, r.bottom - r.top);
}

void TCustomForm::PlaceAtShow() {
  // Placement happens once per form, on first show, because nothing here resets placed_.
  if (placed_) return;
  placed_ = true;
  switch (position_) {
    case poScreenCenter:
    case poDesktopCenter: {
      RECT d = Screen ? Screen->DesktopRect() : RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      // Centres on the desktop. For example, a 1920-wide desktop and a 320-wide form give a left
      // edge of (1920 - 320) / 2 = 800.
      SetBounds(d.left + (d.right - d.left - width_) / 2, d.top + (d.bottom - d.top - height_) / 2, width_, height_);
      break;
    }
    case poMainFormCenter:
    case poOwnerFormCenter: {
      TCustomForm* m = Application ? Application->MainForm() : nullptr;
      // Both owner and main-form centring centre over the main form. Nothing moves when this form
      // is the main form or there is no main form.
      if (m && m != this) {
        SetBounds(m->Left() + (m->Width() - width_) / 2, m->Top() + (m->Height() - height_) / 2, width_, height_);
      }
      break;
    }
    default:
      break;
  }
}

void TCustomForm::Show() {
  // BringToFront does nothing while the form is hidden or has no window, so visibility is set
  // first.
  SetVisible(true);
  BringToFront();
}

void TCustomForm::BringToFront() {
  if (!handle_ || !visible_) return;
  if (formStyle_ == fsMDIChild)
    SendMessageA(GetParent(handle_), WM_MDIACTIVATE, WPARAM(handle_), 0);
  else
    SetForegroundWindow(handle_);
}

void TCustomForm::WndProc(TMessage& m) {
  switch (m.Msg) {
    // On show, placement is settled before the window is created, OnShow runs before the window
    // appears, and the window is shown in the stored state. On hide, OnHide runs before the window
    // is hidden.
    case CM_VISIBLECHANGED:
      if (visible_) {
        PlaceAtShow();
        HandleNeeded();
        if (OnShow) OnShow(this);
        ShowWindow(handle_, windowState_ == wsMinimized   ? SW_SHOWMINIMIZED
                            : windowState_ == wsMaximized ? SW_SHOWMAXIMIZED
                                                          : SW_SHOW);
      } else {
        if (OnHide) OnHide(this);
        if (handle_) ShowWindow(handle_, SW_HIDE);
      }
      return;
    case WM_ACTIVATE:
      // Default processing runs first. The remembered active control then gets the focus back
      // before OnActivate fires.
      DefaultHandler(m);
      if (LOWORD(m.WParam) != WA_INACTIVE) {
        if (activeControl_ && activeControl_->CanFocus()) ::SetFocus(activeControl_->Handle());
        Activate();
      } else {
        Deactivate();
      }
      return;
    case WM_MDIACTIVATE:
      // A document gains or loses the frame's activation.
      if (formStyle_ == fsMDIChild) {
        DefaultHandler(m);
        // In WM_MDIACTIVATE, lParam is the window gaining activation and wParam the one losing it.
        // Each document checks which side it is on.
        if (HWND(m.LParam) == handle_) {
          Activate();
        } else if (HWND(m.WParam) == handle_) {
          Deactivate();
        }
        return;
      }
      break;
    case WM_SETFOCUS:
      // A document that gets the focus becomes the active one first.
      if (formStyle_ == fsMDIChild) DefaultHandler(m);
      // The focus is passed on to the remembered control. Otherwise documents stop here, since
      // default processing already ran, and other forms fall through to the base class.
      if (activeControl_ && activeControl_->CanFocus() && activeControl_->HandleAllocated()) {
        ::SetFocus(activeControl_->WindowHandle());
        return;
      }
      if (formStyle_ == fsMDIChild) return;
      break;
    case WM_CLOSE:
      // WM_CLOSE goes through Close, so OnCloseQuery and OnClose decide, instead of default
      // processing destroying the window.
      Close();
      m.Result = 0;
      return;
    case CM_RELEASE:
      // Freeing in response to a posted message lets the handler that called Release return before
      // the form is destroyed.
      Free();
      return;
    case CM_MENUCHANGED:
      // The main menu changed: the menu bar shows it again.
      if (handle_ && menu_) {
        auto* mm = static_cast<TMainMenu*>(menu_);
        if (::GetMenu(handle_) != mm->Handle()) ::SetMenu(handle_, mm->Handle());
        DrawMenuBar(handle_);
      }
      return;
    case WM_DRAWITEM:
      // Owner-drawn items of the menu bar and its drop-downs.
      if (m.WParam == 0 && m.LParam && menu_ &&
          static_cast<TMenu*>(menu_)->DispatchDrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam))) {
        m.Result = 1;
        return;
      }
      break;
    case WM_MEASUREITEM:
      if (m.WParam == 0 && m.LParam && menu_ &&
          static_cast<TMenu*>(menu_)->DispatchMeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam), handle_)) {
        m.Result = 1;
        return;
      }
      break;
    case WM_COMMAND:
      // Menu-bar commands: no control window in lParam.
      if (m.LParam == 0 && HIWORD(m.WParam) == 0 && menu_ &&
          static_cast<TMainMenu*>(menu_)->DispatchCommand(LOWORD(m.WParam)))
        return;
      break;
    default:
      break;
  }
  TScrollingWinControl::WndProc(m);
}

void TCustomForm::Activate() {
  // For a frame, the screen's active form becomes the active document when there is one, so
  // ActiveControl and MessageBox follow the document.
  active_ = true;
  // A frame's active document is the screen's active form.
  TCustomForm* document = formStyle_ == fsMDIForm ? ActiveMDIChild() : nullptr;
  if (Screen) Screen->activeForm_ = document ? document : this;
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  active_ = false;
  if (OnDeactivate) OnDeactivate(this);
}

bool TCustomForm::CloseQuery() {
  // Closing is allowed unless OnCloseQuery clears the flag.
  bool can = true;
  if (OnCloseQuery) OnCloseQuery(this, can);
  return can;
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TCustomForm::Close() {
  // For a modal form, Close only sets mrCancel. ShowModal's loop then runs CloseQuery and OnClose
  // itself.
  if (modal_) {
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  // A document cannot hide: it is minimized when it can be, else it stays.
  TCloseAction action = caHide;
  if (formStyle_ == fsMDIChild)
    action = handle_ && (GetWindowLongA(handle_, GWL_STYLE) & WS_MINIMIZEBOX) ? caMinimize : caNone;
  DoClose(action);
  switch (action) {
    case caNone:
      return;
    case caHide:
      Hide();
      break;
    case caMinimize:
      SetWindowState(wsMinimized);
      break;
    case caFree:
      Release();
      break;
  }
  // Closing the main form ends the program unless it was only minimized; caNone has already
  // returned above.
  if (Application && Application->MainForm() == this && action != caMinimize) Application->Terminate();
}

void TCustomForm::Release() {
  // With a window, freeing is deferred through a posted CM_RELEASE. Without one, the form is freed
  // at once.
  if (handle_) PostMessageA(handle_, CM_RELEASE, 0, 0);
  else Free();
}

TModalResult TCustomForm::ShowModal() {
  // Throws for a form that is already visible or already modal.
  if (visible_ || modal_) throw EInvalidOperation("Cannot make a visible window modal");
  HWND previous = GetActiveWindow();
  // Every other enabled, visible form of the program waits for this one.
  std::vector<HWND> disabled;
  // Only forms that are visible and enabled are disabled, and only those are recorded, so forms
  // that were already disabled stay disabled afterwards.
  if (Screen) {
    for (int i = 0; i < Screen->FormCount(); ++i) {
      TCustomForm* f = Screen->Forms(i);
      if (f != this && f->HandleAllocated() && IsWindowVisible(f->WindowHandle()) &&
          IsWindowEnabled(f->WindowHandle())) {
        EnableWindow(f->WindowHandle(), FALSE);
        disabled.push_back(f->WindowHandle());
      }
    }
  }
  modal_ = true;
  modalResult_ = mrNone;
  {
    // Runs on every exit from the block, including an exception from the loop. It re-enables only
    // the recorded windows that still exist and reactivates the previously active window.
    rtl::ScopeExit restore([&] {
      modal_ = false;
      for (HWND h : disabled)
        if (IsWindow(h)) EnableWindow(h, TRUE);
      if (previous && IsWindow(previous)) SetActiveWindow(previous);
    });
    Show();
    // Each HandleMessage call handles one message or idles, so a button or Close that sets
    // modalResult_ ends the wait. Application termination ends it with mrCancel.
    while (modalResult_ == mrNone) {
      Application->HandleMessage();
      if (Application->Terminated()) {
        modalResult_ = mrCancel;
        break;
      }
      if (modalResult_ != mrNone) {
        // Closing a modal form asks first like any close.
        if (!CloseQuery()) {
          modalResult_ = mrNone;
          continue;
        }
        TCloseAction action = caHide;
        DoClose(action);
        if (action == caNone) modalResult_ = mrNone;
      }
    }
    Hide();
  }
  return modalResult_;
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TCustomForm::UpdateActions() {
  // Components are snapshotted first, so handlers that add or remove components do not disturb the
  // iteration.
  std::vector<TComponent*> all;
  for (int i = 0; i < ComponentCount(); ++i) all.push_back(Components(i));
  for (TComponent* c : all) {
    if (c->Is<TActionList>()) static_cast<TActionList*>(c)->UpdateActions();
  }
  // Controls the form parents without owning them (made at run time by
  // other owners) take part as well.
  std::vector<TControl*> controls;
  for (TComponent* c : all)
    if (c->Is<TControl>()) controls.push_back(static_cast<TControl*>(c));
  // Recursively collects controls parented under this form but owned elsewhere. Owned ones are
  // already in the list, so each control is visited once.
  std::function<void(TWinControl*)> walk = [&](TWinControl* parent) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
      TControl* child = parent->Controls(i);
      if (child->Owner() != this) controls.push_back(child);
      if (auto* w = dynamic_cast<TWinControl*>(child)) walk(w);
    }
  };
  walk(this);
  for (TControl* ctl : controls) {
    TBasicAction* a = ctl->Action();
    // Actions of a list were updated with the list.
    if (a && !(a->Is<TContainedAction>() && static_cast<TContainedAction*>(a)->ActionList()))
      ctl->InitiateAction();
  }
}

// ---------------------------------------------------------------- TScreen

namespace tess {
// Defined in the font-list code; returns the installed family names, already converted to the ANSI
// code page.
std::vector<std::string> SystemFontFamilies();
}

namespace {
// An empty face name or a zero height leaves those fields unchanged. A weight at or above FW_BOLD
// counts as bold, and the whole style set is replaced.
void FontFromLog(TFont* f, const LOGFONTA& lf) {
  if (lf.lfFaceName[0]) f->SetName(lf.lfFaceName);
  if (lf.lfHeight) f->SetHeight(lf.lfHeight);
  TFontStyles st;
  if (lf.lfWeight >= FW_BOLD) st.Include(fsBold);
  if (lf.lfItalic) st.Include(fsItalic);
  if (lf.lfUnderline) st.Include(fsUnderline);
  if (lf.lfStrikeOut) st.Include(fsStrikeOut);
  f->SetStyle(st);
  f->SetCharset(lf.lfCharSet);
}
}  // namespace

TScreen::TScreen(TComponent* owner)
    : TComponent(owner), menuFont_(new TFont()), hintFont_(new TFont()), iconFont_(new TFont()) {
  NONCLIENTMETRICSA m;
  // If the metrics query fails, the three fonts keep their TFont defaults. The hint colour is set
  // either way.
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0)) {
    FontFromLog(menuFont_, m.lfMenuFont);
    FontFromLog(hintFont_, m.lfStatusFont);
    FontFromLog(iconFont_, m.lfMessageFont);
  }
  hintFont_->SetColor(clInfoText);
}

TScreen::~TScreen() {
  // The screen-wide cursor goes with the screen.
  SetScreenCursor(crDefault);
  delete fonts_;
  delete menuFont_;
  delete hintFont_;
  delete iconFont_;
}

void TScreen::SetCursors(TCursor index, HCURSOR handle) {
  // crDefault keeps the arrow: a missing handle must not leave it empty.
  if (index == crDefault && !handle) return;
  SetCursorHandle(index, handle);
}

TStrings* TScreen::Fonts() {
  // Built once, on first use: sorted, case-insensitive and ignoring duplicates, so a family that
  // several fonts report, or "Arial" next to "arial", appears once. ResetFonts frees the list so
  // the next call queries again.
  if (!fonts_) {
    fonts_ = new TStringList();
    fonts_->SetDuplicates(dupIgnore);
    fonts_->SetCaseSensitive(false);
    fonts_->SetSorted(true);
    fonts_->BeginUpdate();
    for (const std::string& name : tess::SystemFontFamilies()) fonts_->Add(name);
    fonts_->EndUpdate();
  }
  return fonts_;
}

void TScreen::ResetFonts() { FreeAndNil(fonts_); }

TCustomForm* TScreen::Forms(int index) const {
  if (index < 0 || index >= int(forms_.size()))
    throw EListError(tess::Fmt("List index out of bounds (%d)", {index}));
  return forms_[size_t(index)];
}

void TScreen::RemoveForm(TCustomForm* f) {
  // Removes every occurrence of the form and clears the active form if it was this one.
  std::erase(forms_, f);
  if (activeForm_ == f) activeForm_ = nullptr;
}

TWinControl* TScreen::ActiveControl() const {
  return activeForm_ ? activeForm_->ActiveControl() : nullptr;
}

// The primary screen's size from system metrics, with its origin at 0,0.
RECT TScreen::DesktopRect() const {
  return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

RECT TScreen::WorkAreaRect() const {
  RECT r = DesktopRect();
  // If the work-area query fails, the desktop rectangle is returned unchanged.
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

// ---------------------------------------------------------------- TApplication

TApplication::TApplication(TComponent* owner) : TComponent(owner), icon_(new TIcon) {
  // Wraps a lambda as the window procedure of the application window. Exceptions from WndProc go
  // to HandleException, so they do not unwind through the platform's dispatcher. WM_NCDESTROY
  // clears handle_, so Handle() creates a fresh window next time.
  objectInstance_ = MakeObjectInstance([this](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    TMessage m{msg, w, l, 0};
    try {
      WndProc(m);
    } catch (...) {
      HandleException(this);
    }
    if (msg == WM_NCDESTROY && h == handle_) handle_ = nullptr;
    return m.Result;
  });
  // Controls report exceptions, and actions are dispatched, through this application. The
  // destructor removes both handlers.
  SetControlsExceptionHandler([this](TObject* sender) { HandleException(sender); });
  SetActionDispatcher([](TBasicAction* a, UINT msg) { return OfferAction(a, msg); });
  AnsiString exe = ExeName();
  size_t slash = exe.find_last_of('/');
  // The default title is the executable name after its last '/', or the whole name when it has
  // none.
  title_ = slash == AnsiString::npos ? exe : exe.substr(slash + 1);
}

TApplication::~TApplication() {
  // Handlers are removed first, so nothing calls into an application that is being destroyed.
  SetControlsExceptionHandler(nullptr);
  SetActionDispatcher(nullptr);
  if (hintControl_) hintControl_->RemoveFreeNotification(this);
  hintControl_ = nullptr;
  // Forms go before the application window they are owned by.
  DestroyComponents();
  if (handle_) DestroyWindow(handle_);
  handle_ = nullptr;
  // The object instance is freed only after the window whose procedure it is has been destroyed.
  FreeObjectInstance(objectInstance_);
  delete icon_;
}

void TApplication::ApplyIcon(HWND Wnd) const {
  // Does nothing without a window or with an empty icon. Otherwise both the big and the small icon
  // are set.
  if (!Wnd || icon_->Empty()) return;
  SendMessageA(Wnd, WM_SETICON, ICON_BIG, LPARAM(icon_->Handle()));
  SendMessageA(Wnd, WM_SETICON, ICON_SMALL, LPARAM(icon_->Handle()));
}

void TApplication::SetIcon(TIcon* v) {
  if (v == icon_) return;
  // The application keeps its own TIcon: v is assigned into it, and null clears its handle. The
  // resulting handle, even null, is pushed to the application window and to every form that has a
  // window.
  if (v)
    icon_->Assign(v);
  else
    icon_->SetHandle(nullptr);
  HICON h = icon_->Handle();
  auto give = [h](HWND w) {
    if (!w) return;
    SendMessageA(w, WM_SETICON, ICON_BIG, LPARAM(h));
    SendMessageA(w, WM_SETICON, ICON_SMALL, LPARAM(h));
  };
  give(handle_);
  if (Screen)
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (Screen->Forms(i)->HandleAllocated()) give(Screen->Forms(i)->Handle());
}

void TApplication::SetMessageBoxFunction(TMessageBoxFunction f) {
  // Passing an empty function restores the platform message box.
  MessageBoxFunction() = f ? std::move(f) : TMessageBoxFunction(&PlatformMessageBox);
}

// Initialize only forces creation of the application window.
void TApplication::Initialize() { Handle(); }

namespace {
// The application whose window is being made: its first messages
// (WM_NCCREATE, WM_CREATE, ...) already go to the application and its hooks.
TApplication* creatingApplication = nullptr;

// Class window procedure for the first message sent during CreateWindowEx. It takes the pending
// application, clears the pointer so only that first message attaches, and hands over. With
// nothing pending, it acts as the default procedure.
LRESULT InitialAppWndProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  TApplication* app = creatingApplication;
  if (!app) return DefWindowProcA(h, msg, w, l);
  creatingApplication = nullptr;
  return app->AttachWindow(h, msg, w, l);
}
}  // namespace

// Records the handle, subclasses the window to the object instance, and forwards the current
// message, so even the first message reaches WndProc and its hooks.
LRESULT TApplication::AttachWindow(HWND h, UINT msg, WPARAM w, LPARAM l) {
  handle_ = h;
  SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(objectInstance_));
  return CallWindowProcA(objectInstance_, h, msg, w, l);
}

// Lazily creates the hidden application window. The class is registered only if the module does
// not have it yet. The window is a zero-sized popup at the screen centre.
HWND TApplication::Handle() {
  if (handle_) return handle_;
  HINSTANCE inst = GetModuleHandleA(nullptr);
  WNDCLASSA wc;
  if (!GetClassInfoA(inst, "TApplication", &wc)) {
    wc = WNDCLASSA();
    wc.lpfnWndProc = win::ProcFromFunctionA(&InitialAppWndProc);
    wc.hInstance = inst;
    wc.lpszClassName = "TApplication";
    RegisterClassA(&wc);
  }
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  creatingApplication = this;
  HWND h = CreateWindowExA(0, "TApplication", title_.c_str(),
                           WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, cx / 2, cy / 2, 0, 0,
                           nullptr, nullptr, inst, nullptr);
  // The pending pointer is cleared even if creation failed, so a later window of this class does
  // not attach to this application.
  creatingApplication = nullptr;
  if (!h) {
    handle_ = nullptr;
    throw EOutOfResources("Error creating the application window");
  }
  // AttachWindow already stored the handle during creation; it is set again from the returned
  // value.
  handle_ = h;
  ApplyIcon(handle_);
  return handle_;
}

AnsiString TApplication::Title() const {
  // Without a window, returns the stored title. Otherwise the window text is read live into a
  // buffer of length + 1 for the terminator and trimmed to the count actually copied.
  if (!handle_) return title_;
  int n = GetWindowTextLengthA(handle_);
  std::string buf(size_t(n) + 1, '\0');
  int got = GetWindowTextA(handle_, buf.data(), n + 1);
  buf.resize(size_t(std::max(0, got)));
  return buf;
}

void TApplication::SetTitle(const AnsiString& t) {
  title_ = t;
  if (handle_) SetWindowTextA(handle_, t.c_str());
}

void TApplication::SetHint(const AnsiString& h) {
  // An unchanged hint does nothing. OnHint, when set, takes precedence over the hint action.
  if (h == hint_) return;
  hint_ = h;
  if (OnHint) {
    OnHint(this);
    return;
  }
  // Without OnHint the hint travels as a hint action (a status bar shows it).
  THintAction a(nullptr);
  a.SetHint(h);
  a.Execute();
}

namespace {
bool OfferAction(TBasicAction* action, UINT msg) {
  // The application window is asked first, but only if it already exists, so offering an action
  // never creates it. A nonzero result means handled.
  if (!Application) return false;
  if (Application->HandleAllocated() &&
      SendMessageA(Application->Handle(), msg, 0, reinterpret_cast<LPARAM>(action)) != 0)
    return true;
  // Next the active form is asked, or the main form when no form is active. The application's own
  // WndProc answers 0 to these messages, so only a hook can claim them at that stage.
  TCustomForm* f = Screen && Screen->ActiveForm() ? Screen->ActiveForm() : Application->MainForm();
  return f && f->Perform(msg, 0, reinterpret_cast<LPARAM>(action)) != 0;
}
}  // namespace

bool TApplication::ExecuteAction(TBasicAction* action) { return OfferAction(action, CM_ACTIONEXECUTE); }
bool TApplication::UpdateAction(TBasicAction* action) { return OfferAction(action, CM_ACTIONUPDATE); }

AnsiString TApplication::ExeName() const { return WideToAnsi(rtl::ExeFileName()); }

int TApplication::HookMainWindow(TWindowHook hook) {
  // New hooks are inserted at the front, so the newest hook sees messages first. Ids count up from
  // 1 and are not reused.
  int id = ++lastHookId_;
  hooks_.insert(hooks_.begin(), Hook{id, std::move(hook)});
  return id;
}

void TApplication::UnhookMainWindow() {
  // Removes the most recently added hook that remains.
  if (!hooks_.empty()) hooks_.erase(hooks_.begin());
}

void TApplication::UnhookMainWindow(int hookId) {
  // Removes only the first hook with a matching id; an unknown id does nothing.
  for (auto it = hooks_.begin(); it != hooks_.end(); ++it)
    if (it->id == hookId) {
      hooks_.erase(it);
      return;
    }
}

namespace {
// Timer ids on the application window: one delays showing a hint, the other hides it.
constexpr UINT_PTR kHintShowTimer = 1;
constexpr UINT_PTR kHintHideTimer = 2;

// The first non-empty hint from the control up its parents.
AnsiString HintOf(TControl* c) {
  for (; c; c = c->Parent())
    if (!c->Hint().empty()) return c->Hint();
  return AnsiString();
}
}  // namespace

void TApplication::SetShowHint(bool v) {
  showHint_ = v;
  // Turning hints off also cancels any pending or visible hint.
  if (!v) CancelHint();
}

void TApplication::Notification(TComponent* c, TOperation op) {
  TComponent::Notification(c, op);
  if (op != opRemove) return;
  // When the hint control is destroyed, both timers stop and the hint window is hidden. When the
  // hint window itself is freed, only the pointer is cleared.
  if (c == hintControl_) {
    hintControl_ = nullptr;
    if (handle_) {
      KillTimer(handle_, kHintShowTimer);
      KillTimer(handle_, kHintHideTimer);
    }
    if (hintWindow_) hintWindow_->ReleaseHandle();
  }
  if (c == hintWindow_) hintWindow_ = nullptr;
}

void TApplication::HintMouseMessage(const MSG& msg) {
  TControl* c = FindDragTarget(msg.pt, false);
  // Moving within the same control does nothing, so the show timer is not restarted on every move.
  if (c == hintControl_) return;
  CancelHint();
  hintControl_ = c;
  if (c) c->FreeNotification(this);
  // The long hint is published even when empty, which clears whatever showed the previous one.
  SetHint(GetLongHint(HintOf(c)));
  // The show timer starts only if hints are on globally and for the control, and a hint exists up
  // its parent chain. The pause is floored at 1 ms.
  if (c && showHint_ && c->ShowHint() && !HintOf(c).empty())
    SetTimer(Handle(), kHintShowTimer, UINT(std::max(1, hintPause_)), nullptr);
}

void TApplication::CancelHint() {
  // Stops both timers, hides the hint window and stops watching the hint control.
  if (handle_) {
    KillTimer(handle_, kHintShowTimer);
    KillTimer(handle_, kHintHideTimer);
  }
  if (hintWindow_) hintWindow_->ReleaseHandle();
  if (hintControl_) hintControl_->RemoveFreeNotification(this);
  hintControl_ = nullptr;
}

void TApplication::ActivateHint(POINT cursorPos) {
  TControl* c = hintControl_;
  if (!c || !showHint_) return;
  THintInfo info;
  info.HintControl = c;
  info.HintWindowClass = hintWindowClass_;
  info.CursorPos = c->ScreenToClient(cursorPos);
  // The hint appears 20 pixels below the cursor and may be as wide as the screen. The cursor
  // position is also given in the control's own coordinates.
  info.HintPos = POINT{cursorPos.x, cursorPos.y + 20};
  info.HintMaxWidth = GetSystemMetrics(SM_CXSCREEN);
  info.HintColor = hintColor_;
  info.CursorRect = c->ClientRect();
  info.HideTimeout = hintHidePause_;
  info.HintStr = GetShortHint(HintOf(c));
  // With HintShortCuts on, a non-empty hint gets the action's shortcut text appended in
  // parentheses.
  if (hintShortCuts_ && !info.HintStr.empty())
    if (auto* a = dynamic_cast<TCustomAction*>(c->Action()); a && a->ShortCut())
      info.HintStr += " (" + ShortCutToText(a->ShortCut()) + ")";
  // The control may change or refuse its hint.
  if (c->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) != 0 || info.HintStr.empty()) return;
  // A window class that does not derive from THintWindow falls back to THintWindow. An existing
  // hint window of a different class is freed and recreated.
  TClass cls = info.HintWindowClass && info.HintWindowClass->InheritsFrom(THintWindow::StaticClass())
                   ? info.HintWindowClass
                   : THintWindow::StaticClass();
  if (hintWindow_ && hintWindow_->ClassType() != cls) FreeAndNil(hintWindow_);
  if (!hintWindow_) {
    hintWindow_ = static_cast<THintWindow*>(cls->Create(this));
    if (!hintWindow_) return;
    if (Screen) hintWindow_->SetFont(Screen->HintFont());
  }
  hintWindow_->SetColor(info.HintColor);
  RECT r = hintWindow_->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
  OffsetRect(&r, info.HintPos.x, info.HintPos.y);
  hintWindow_->ActivateHintData(r, info.HintStr, info.HintData);
  // The hide timer starts only for a positive timeout.
  if (info.HideTimeout > 0) SetTimer(Handle(), kHintHideTimer, UINT(info.HideTimeout), nullptr);
}

void TApplication::WndProc(TMessage& m) {
  // Hooks run on a copy of the list, so a hook can unhook itself during dispatch. The first hook
  // that returns true consumes the message.
  for (auto& hook : std::vector<Hook>(hooks_))
    if (hook.fn && hook.fn(m)) return;
  switch (m.Msg) {
    case WM_TIMER:
      if (m.WParam == kHintShowTimer) {
        KillTimer(handle_, kHintShowTimer);
        POINT p;
        GetCursorPos(&p);
        ActivateHint(p);
        return;
      }
      if (m.WParam == kHintHideTimer) {
        KillTimer(handle_, kHintHideTimer);
        if (hintWindow_) hintWindow_->ReleaseHandle();
        return;
      }
      break;
    case WM_CLOSE:
      // Closing the application window closes the main form instead, which goes through the form's
      // close logic.
      if (mainForm_) mainForm_->Close();
      return;
    case CM_ACTIONEXECUTE:
    case CM_ACTIONUPDATE:
      // A result of 0 tells OfferAction the window did not handle the action.
      m.Result = 0;
      return;
    default:
      m.Result = DefWindowProcA(handle_, m.Msg, m.WParam, m.LParam);
  }
}

bool TApplication::IsMDIMsg(MSG& msg) {
  // Only key-down messages are checked. The active window must be an MDI frame with a client, and
  // the platform's MDI accelerators get first use of the key.
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  auto* frame = dynamic_cast<TCustomForm*>(FindControl(GetActiveWindow()));
  if (!frame || frame->FormStyle() != fsMDIForm || !frame->ClientHandle()) return false;
  return TranslateMDISysAccel(frame->ClientHandle(), &msg) != FALSE;
}

bool TApplication::IsKeyMsg(MSG& msg) {
  // Flags from WM_GETDLGCODE that report which keys the focused control keeps for itself.
  constexpr LRESULT kWantArrows = 0x0001, kWantTab = 0x0002, kWantAllKeys = 0x0004;
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSCHAR) return false;
  TWinControl* c = FindControl(msg.hwnd);
  if (!c) {
    // The edit part of a combo box belongs to the combo box's control.
    c = FindControl(GetParent(msg.hwnd));
    if (!c) return false;
  }
  TCustomForm* f = GetParentForm(c);
  if (!f) return false;
  if (msg.message == WM_SYSCHAR) {
    // Alt and a letter: the control whose caption has that accelerator.
    return f->Perform(CM_DIALOGCHAR, msg.wParam, msg.lParam) != 0;
  }
  // Menu shortcuts take priority over dialog navigation.
  if (f->Menu() && static_cast<TMenu*>(f->Menu())->IsShortCut(WORD(msg.wParam), KeyboardShiftState())) return true;
  LRESULT code = SendMessageA(msg.hwnd, WM_GETDLGCODE, msg.wParam, 0);
  switch (msg.wParam) {
    case VK_TAB:
      // Only a control that wants tabs keeps Tab (a memo's "all keys" are
      // Enter and Escape).
      if (code & kWantTab) return false;
      // Tab moves forward unless Shift is down (GetKeyState is negative while it is pressed). When
      // the form itself has the focus, the search starts without a current control.
      f->SelectNext(c == f ? nullptr : c, GetKeyState(int(VK_SHIFT)) >= 0, true);
      return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      // A control without arrow keys of its own (a button, a check box, a
      // radio button) passes the focus to its next or previous sibling.
      if (code & (kWantArrows | kWantAllKeys)) return false;
      if (f->Perform(CM_DIALOGKEY, msg.wParam, msg.lParam) != 0) return true;
      if (c == f || !c->Parent()) return false;
      // Right and Down move forward, Left and Up move back, among the siblings of the same parent.
      c->Parent()->SelectNext(c, msg.wParam == VK_RIGHT || msg.wParam == VK_DOWN, false);
      return true;
    case VK_RETURN:
    case VK_ESCAPE:
      if (code & kWantAllKeys) return false;
      return f->Perform(CM_DIALOGKEY, msg.wParam, msg.lParam) != 0;
    default:
      return false;
  }
}

bool TApplication::ProcessMessage(MSG& msg) {
  // Returns false only when the queue is empty. WM_QUIT sets terminated_ and is not dispatched.
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  switch (msg.message) {
    // Mouse moves drive hint tracking, while clicks and key presses cancel any hint.
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
      HintMouseMessage(msg);
      break;
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN: case WM_KEYDOWN: case WM_SYSKEYDOWN:
      CancelHint();
      break;
  }
  bool handled = false;
  // An exception in OnMessage is reported and the message counts as handled, so it is not
  // dispatched.
  if (OnMessage) {
    try {
      OnMessage(msg, handled);
    } catch (...) {
      HandleException(this);
      handled = true;
    }
  }
  // Unhandled messages pass, in order, through MDI accelerators, key navigation and the modeless
  // dialog handle. Only if none claims the message is it translated and dispatched.
  if (!handled && !IsMDIMsg(msg) && !IsKeyMsg(msg) && !(dialogHandle_ && IsDialogMessageA(dialogHandle_, &msg))) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return true;
}

void TApplication::ProcessMessages() {
  MSG msg;
  // Drains the queue without idling or waiting.
  while (ProcessMessage(msg)) {
  }
}

void TApplication::HandleMessage() {
  MSG msg;
  // Idles only when the queue is empty, then blocks until the next message unless the program is
  // terminating.
  if (!ProcessMessage(msg)) {
    Idle(msg);
    if (!terminated_) WaitMessage();
  }
}

void TApplication::Idle(const MSG&) {
  bool done = true;
  try {
    // OnIdle may clear done to skip this round of action updates. Exceptions from either step are
    // reported, not propagated.
    if (OnIdle) OnIdle(this, done);
    if (done) DoActionIdle();
  } catch (...) {
    HandleException(this);
  }
}

void TApplication::DoActionIdle() {
  if (!Screen) return;
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    // Each visible form updates its actions on every idle pass.
    if (f->Visible()) f->UpdateActions();
  }
}

void TApplication::Run() {
  // The main form is shown only if ShowMainForm allows it. The loop ends once WM_QUIT has been
  // retrieved.
  if (mainForm_ && showMainForm_) mainForm_->Show();
  while (!terminated_) HandleMessage();
}

void TApplication::Terminate() {
  // Only posts WM_QUIT. terminated_ becomes true when ProcessMessage retrieves it.
  PostQuitMessage(0);
}

void TApplication::HandleException(TObject* sender) {
  // Meant to be called inside a catch block; with no current exception it returns.
  std::exception_ptr p = std::current_exception();
  if (!p) return;
  try {
    std::rethrow_exception(p);
  } catch (win::ELoopStalled&) {
    throw;  // a test's stalled loop is not an error of the program
  } catch (Exception& e) {
    if (OnException) OnException(sender, &e);
    else ShowException(e);
  } catch (std::exception& e) {
    Exception wrapped(e.what());
    if (OnException) OnException(sender, &wrapped);
    else ShowException(wrapped);
  } catch (...) {
    Exception wrapped("Unknown error");
    if (OnException) OnException(sender, &wrapped);
    else ShowException(wrapped);
  }
}

void TApplication::ShowException(const Exception& e) {
  AnsiString text = e.Message();
  // A period is added when the last character sorts above '.'. For example, "Disk full" becomes
  // "Disk full.", while text ending in '.' or ',' is left as is.
  if (!text.empty() && text.back() > '.') text += '.';
  MessageBox(text, Title(), MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags) {
  // The active form's window owns the box when it exists. Otherwise the application window does,
  // and asking for it creates it if needed.
  HWND owner = Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated()
                   ? Screen->ActiveForm()->WindowHandle()
                   : Handle();
  return MessageBoxFunction()(owner, text, caption, flags);
}

void TApplication::Minimize() {
  // The event fires even when there is no main form window to act on.
  if (mainForm_ && mainForm_->HandleAllocated()) ShowWindow(mainForm_->WindowHandle(), SW_MINIMIZE);
  if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
  if (mainForm_ && mainForm_->HandleAllocated()) ShowWindow(mainForm_->WindowHandle(), SW_RESTORE);
  if (OnRestore) OnRestore(this);
}

void TApplication::BringToFront() {
  // The active form is preferred, then the main form, and only one that has a window is brought
  // forward.
  TCustomForm* f = Screen && Screen->ActiveForm() ? Screen->ActiveForm() : mainForm_;
  if (f && f->HandleAllocated()) SetForegroundWindow(f->WindowHandle());
}

// ---------------------------------------------------------------- unit start and end

void InitForms() {
  // Later calls do nothing, so the globals are created only once.
  if (Application) return;
  Application = new TApplication(nullptr);
  Screen = new TScreen(nullptr);
}

// The application, and the forms it owns, go first, with the global still pointing at it while it
// is freed. The screen goes last, so the destructors of the departing forms can still unregister
// from it.
void DoneForms() {
  TApplication* a = Application;
  Application = nullptr;
  if (a) {
    TApplication* keep = a;
    Application = keep;  // forms still look at it while they go
    keep->Free();
    Application = nullptr;
  }
  TScreen* s = Screen;
  Screen = nullptr;
  if (s) s->Free();
}
