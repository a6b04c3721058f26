// The skinned menu bar: the window's top-level menu items drawn as buttons
// in a strip of the skinned frame, their drop-downs tracked by the platform,
// and a message filter that lets the arrow keys and the mouse move from one
// drop-down to the next while one is open.
#include <algorithm>

#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "classlib/StdCtrls.h"
#include "platform/controls/menu.h"
#include "skin/SkinManage.h"
#include "skin/VeneerData.h"
#include "skin/VeneerForm.h"
#include "skin/VeneerSubClass.h"

namespace {

// Widths and heights of rectangles; the button and strip rectangles handled here are in
// coordinates relative to the window's top-left corner.
int W(const RECT& r) { return r.right - r.left; }
int H(const RECT& r) { return r.bottom - r.top; }

// What the filter knows while a drop-down is tracked.
struct Tracking {
  // Message-filter hook installed by OpenButton just before TrackPopupMenu and removed right after
  // it returns, so it exists only while a drop-down is tracked.
  HHOOK hook = nullptr;
  TVeneerForm* form = nullptr;
  // Index of the button whose drop-down is being tracked, or -1 when none is; neighbour below uses
  // it as its starting position in the button list.
  int open = -1;                   // index of the open button
  TMenuItem* selected = nullptr;   // the class-library item last selected
  // When true, VK_RIGHT is left to the platform so that it opens the highlighted item's submenu,
  // rather than moving to the next bar button.
  bool selectedOpensMenu = false;  // the item last selected has a submenu
  // Last cursor position seen by the filter, first taken from GetCursorPos when tracking starts; a
  // mouse move to the same point is ignored.
  POINT last{0, 0};
  // Set when the filter has posted the opening of another button; while set, the platform's
  // menu-closed notification does not clear the form's MenuTracking.
  bool switching = false;
  // Makes the filter's first call post VK_DOWN to the menu window.
  bool first = false;
};
// One record for the whole process, so only one drop-down is tracked at a time, whichever form it
// belongs to.
Tracking gTrack;

// The skin's "MenuBar" object only when it has a non-empty image map; with null Data or no usable
// map it returns null, and callers fall back to the skin's plain colours.
TDataSkinObject* BarObject(TSkinData* Data) {
  TDataSkinObject* o = Data ? Data->Object("MenuBar") : nullptr;
  return o && o->Map && !o->Map->Empty() ? o : nullptr;
}

// Counts visible popup-menu windows on the desktop; the filter reads more than one as an open
// submenu, where VK_LEFT should close that submenu instead of moving along the bar.
int CountMenuWindows() {
  int n = 0;
  for (HWND w = FindWindowExW(nullptr, nullptr, u"#32768", nullptr); w; w = FindWindowExW(nullptr, w, u"#32768", nullptr))
    if (IsWindowVisible(w)) ++n;
  return n;
}

// A null item, a menu without a BiDiMode property, or an empty mode all count as left-to-right;
// any other mode text than "bdLeftToRight" counts as right-to-left.
bool IsRightToLeftMenu(TMenuItem* Item) {
  TMenu* m = Item ? Item->GetParentMenu() : nullptr;
  if (!m || !HasProp(m, "BiDiMode")) return false;
  AnsiString mode = GetPropText(m, "BiDiMode");
  return !mode.empty() && mode != "bdLeftToRight";
}

// Captions are capped at 80 characters, the same limit as the text buffer that Build reads
// platform items into.
WideString Truncated(const WideString& s) { return s.size() > 80 ? s.substr(0, 80) : s; }

}  // namespace

// ---------------------------------------------------------------- the bar

TVeneerMenu::TVeneerMenu(TVeneerForm* Owner, HMENU Menu, TMainMenu* MainMenu)
    : TComponent(nullptr), mainMenu_(MainMenu), data_(Owner->SkinData()), form_(Owner), barBitmap_(new TBitmap),
      menu_(Menu) {
  // The menu font is taken with its weight forced to normal; if it can't be created, the stock GUI
  // font is used, and the destructor must not delete that one.
  barBitmap_->SetPixelFormat(pf24bit);
  NONCLIENTMETRICSW m;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0)) {
    m.lfMenuFont.lfWeight = FW_NORMAL;
    font_ = CreateFontIndirectW(&m.lfMenuFont);
  }
  if (!font_) font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

TVeneerMenu::~TVeneerMenu() {
  // Clearing the record's form makes OpenButton's alive test fail when the bar is destroyed during
  // tracking, so it won't write to the freed form.
  if (gTrack.form == form_) gTrack.form = nullptr;
  delete barBitmap_;
  buttons_.clear();
  count_ = 0;
  if (font_ && font_ != GetStockObject(DEFAULT_GUI_FONT)) DeleteObject(font_);
}

// Each top-level item becomes one button whose Index is the item's position in the platform menu.
// The platform bar is then removed from the window, so only the skinned strip shows it. A form
// whose class-library Menu is empty is left with no buttons and no menu.
void TVeneerMenu::Build() {
  HWND hwnd = form_->Handle();
  // After the first build GetMenu returns null, because of the SetMenu below, so menu_ keeps the
  // handle from the previous build.
  if (HMENU now = GetMenu(hwnd)) menu_ = now;
  buttons_.clear();
  count_ = 0;
  if (form_->Form() && !form_->Form()->Menu()) {
    menu_ = nullptr;
    return;
  }
  if (!menu_ || !IsMenu(menu_)) return;
  TDataSkinObject* object = BarObject(data_);
  int n = GetMenuItemCount(menu_);
  for (int i = 0; i < n; ++i) {
    // 81 bytes hold 80 characters plus the terminator; cch is set to 80 to match.
    char text[81] = {};
    MENUITEMINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_TYPE;
    info.dwTypeData = text;
    info.cch = 80;
    // An item whose information can't be read gets no button.
    if (!GetMenuItemInfoA(menu_, UINT(i), TRUE, &info)) continue;
    auto b = std::make_unique<TMenuBtn>(form_, this, i);
    b->SkinObject = object;
    b->Caption = Truncated(rtl::AnsiToWide(text));
    b->Enabled = !(info.fState & (MFS_GRAYED | MFS_DISABLED));
    b->SubMenu = info.hSubMenu;
    b->Command = info.wID;
    // Picture items (a maximized MDI child's system menu and buttons, which
    // the platform puts into a frame's menu) are drawn by the skin itself.
    b->Shown = !(info.fType & MFT_BITMAP);
    // For drop-downs the class-library item is looked up by its submenu handle, and for commands
    // by its id. InitiateAction runs first so that the item's enabled state reflects its action
    // before it is copied.
    if (mainMenu_) {
      TMenuItem* item = info.hSubMenu ? mainMenu_->FindItem(UINT(reinterpret_cast<UINT_PTR>(info.hSubMenu)), true)
                                      : mainMenu_->FindItem(info.wID, false);
      if (item) {
        item->InitiateAction();
        b->Item = item;
        b->Caption = Truncated(GetWideStrPropByName(item, "Caption"));
        b->Enabled = item->Enabled();
        // A class-library item with no children gets no submenu, so OpenButton treats it as a
        // command.
        b->SubMenu = item->Count() > 0 ? item->Handle() : nullptr;
      }
    }
    buttons_.push_back(std::move(b));
  }
  count_ = int(buttons_.size());
  SetMenu(hwnd, nullptr);
  Layout();
}

void TVeneerMenu::Update(HMENU Menu) {
  menu_ = Menu;
  Build();
}

// Window coordinates of the bar strip: below the caption, between the frame's left and right
// widths. Example: a 400-wide window with side widths of 4, a caption of 30 and a bar height of 20
// gives {4,30,396,50}.
RECT TVeneerMenu::StripRect() const {
  RECT wr;
  GetWindowRect(form_->Handle(), &wr);
  int top = form_->CaptionHeight();
  return RECT{form_->LeftWidth(), top, W(wr) - form_->RightWidth(), top + form_->MenuBarHeight()};
}

// Buttons are laid out from the strip's leading edge, each as wide as its text plus 10. Example: a
// skin LeftWidth of 6 gives start 10, and a caption 22 wide then spans strip.left+10 to +42, where
// the next button starts.
void TVeneerMenu::Layout() {
  RECT strip = StripRect();
  int width = W(strip);
  TDataSkinObject* object = BarObject(data_);
  bool rtl = form_->RightToLeft();
  int start = object ? (rtl ? object->RightWidth + 8 : object->LeftWidth + 4) : 6;
  // A leading offset wider than the whole strip is replaced with 12.
  if (start > width) start = 12;
  HDC dc = GetDC(form_->Handle());
  HGDIOBJ old = SelectObject(dc, font_);
  int x = rtl ? strip.right - start : strip.left + start;
  for (auto& b : buttons_) {
    // Hidden buttons get an empty rectangle, so hit testing and painting skip them.
    if (!b->Shown) {
      b->BoundsRect = RECT{0, 0, 0, 0};
      continue;
    }
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, b->Caption.c_str(), int(b->Caption.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    int w = W(r) + 10;
    if (rtl) {
      b->BoundsRect = RECT{x - w, strip.top, x, strip.bottom - 1};
      x -= w;
    } else {
      b->BoundsRect = RECT{x, strip.top, x + w, strip.bottom - 1};
      x += w;
    }
  }
  SelectObject(dc, old);
  ReleaseDC(form_->Handle(), dc);
}

// P is in window coordinates; buttons with empty captions are never hit.
TMenuBtn* TVeneerMenu::ButtonAt(POINT P) const {
  for (auto& b : buttons_)
    if (b->Shown && !b->Caption.empty() && PtInRect(&b->BoundsRect, P)) return b.get();
  return nullptr;
}

// Returns the first enabled, shown button whose caption has Char as its accelerator, in bar order.
TMenuBtn* TVeneerMenu::FindAccelerator(WORD Char) const {
  for (auto& b : buttons_) {
    if (!b->Enabled || !b->Shown) continue;
    if (IsAccel(Char, rtl::WideToAnsi(b->Caption))) return b.get();
  }
  return nullptr;
}

// The click is posted in screen coordinates, one pixel inside the button's top-left corner; the
// SHORT-then-WORD casts keep negative coordinates intact in the packed parameter.
void TVeneerMenu::PostOpen(TMenuBtn* Button) const {
  if (!Button) return;
  RECT wr;
  GetWindowRect(form_->Handle(), &wr);
  PostMessageA(form_->Handle(), WM_NCLBUTTONDOWN, HTMENU,
               MAKELPARAM(WORD(SHORT(wr.left + Button->BoundsRect.left + 1)),
                          WORD(SHORT(wr.top + Button->BoundsRect.top + 1))));
}

// A disabled button always uses the shadow colour; otherwise a skin colour of 0 or more wins over
// the menu-bar text colour.
COLORREF TVeneerMenu::TextColour(const TMenuBtn* Button) const {
  TDataSkinObject* o = BarObject(data_);
  if (!Button->Enabled) return data_->Colour(scButtonShadow);
  if (o && o->NormalColour >= 0) return COLORREF(o->NormalColour);
  return data_->Colour(scMenuBarText);
}

COLORREF TVeneerMenu::HotColour() const {
  TDataSkinObject* o = BarObject(data_);
  if (o && o->MouseOverColour >= 0) return COLORREF(o->MouseOverColour);
  return data_->Colour(scHilight);
}

COLORREF TVeneerMenu::HotTextColour() const {
  TDataSkinObject* o = BarObject(data_);
  if (o && o->PressedColour >= 0) return COLORREF(o->PressedColour);
  return data_->Colour(scHilightText);
}

// Draws a button's caption (and its hot ground) on DC at the button's
// rectangle moved by (dx, dy).
static void DrawButton(TVeneerMenu* Bar, TMenuBtn* B, HDC DC, int dx, int dy) {
  RECT r = B->BoundsRect;
  OffsetRect(&r, dx, dy);
  // A button is open while its form tracks a menu from this record's index. It is hot when open,
  // or when ButtonState is 2 or 3 and it is the form's HotObject; only enabled buttons get the hot
  // ground and text colour.
  bool open = B->Owner->MenuTracking && gTrack.form == B->Owner && gTrack.open == B->Index;
  bool hot = open || ((B->ButtonState == 2 || B->ButtonState == 3) && B->Owner->HotObject == B);
  if (hot && B->Enabled) {
    HBRUSH br = CreateSolidBrush(Bar->HotColour());
    FillRect(DC, &r, br);
    DeleteObject(br);
  }
  HGDIOBJ old = SelectObject(DC, Bar->Font());
  int mode = SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, hot && B->Enabled ? Bar->HotTextColour() : Bar->TextColour(B));
  DrawTextW(DC, B->Caption.c_str(), int(B->Caption.size()), &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  SetBkMode(DC, mode);
  SelectObject(DC, old);
}

// Layout runs first so the button rectangles match the current window width. The strip is composed
// in the shared scratch bitmap using frame 1 when the form is active and 2 otherwise, then copied
// to DC in a single blit.
void TVeneerMenu::PaintStrip(HDC DC) {
  Layout();
  RECT strip = StripRect();
  int w = W(strip), h = H(strip);
  // For an empty strip nothing is drawn and barBitmap_ keeps its previous contents.
  if (w <= 0 || h <= 0) return;
  TBitmap* scratch = SkinScratchBitmap();
  scratch->SetSize(w, h);
  HDC sdc = scratch->Canvas()->Handle();
  RECT all{0, 0, w, h};
  if (TDataSkinObject* o = BarObject(data_)) {
    int frame = form_->Active() ? 1 : 2;
    RECT margins{o->LeftWidth, o->TopHeight, o->RightWidth, o->BottomHeight};
    if (o->Tile == 1)
      DrawSkinImage(sdc, all, o->Map, true, false, false, 2, frame, margins);
    else
      DrawSkinImageH(scratch->Canvas(), all, o->Map, true, false, 2, frame, margins);
  } else {
    HBRUSH br = CreateSolidBrush(data_->Colour(scButtonFace));
    FillRect(sdc, &all, br);
    DeleteObject(br);
  }
  // The ground without the captions is what a button repaints itself over.
  barBitmap_->SetSize(w, h);
  // barBitmap_ is strip-relative, which is why TMenuBtn::Paint offsets by the strip origin when
  // reading from it.
  BitBlt(barBitmap_->Canvas()->Handle(), 0, 0, w, h, sdc, 0, 0, SRCCOPY);
  for (auto& b : buttons_)
    if (b->Shown && W(b->BoundsRect) > 0) DrawButton(this, b.get(), sdc, -strip.left, -strip.top);
  // An MDI frame whose active child is maximized shows the child's
  // minimize, restore and close buttons at the right end.
  RECT wr;
  GetWindowRect(form_->Handle(), &wr);
  form_->PlaceCaptionButtons(W(wr));
  for (auto& b : form_->CaptionButtons()) {
    // Only caption buttons whose skin visibility is exactly 100 are drawn in the strip.
    if (!b->Shown || b->Skin()->Visibility != 100) continue;
    int frames = 1;
    TBitmap* image = form_->ButtonImage(b.get(), frames);
    RECT r = b->BoundsRect;
    OffsetRect(&r, -strip.left, -strip.top);
    if (image) DrawSkinFrameStretched(sdc, r, image, true, frames, 1);
  }
  BitBlt(DC, strip.left, strip.top, w, h, sdc, 0, 0, SRCCOPY);
}

// Repaints one button straight on the window DC, without recomposing the strip: its slice of the
// saved ground, then the caption, then one blit.
void TMenuBtn::Paint() {
  if (!Shown || W(BoundsRect) <= 0) return;
  HWND hwnd = Owner->Handle();
  RECT strip = Bar->StripRect();
  TBitmap* ground = Bar->BarBitmap();
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  int w = W(BoundsRect), h = H(BoundsRect);
  TBitmap work;
  work.SetPixelFormat(pf24bit);
  work.SetSize(w, h);
  HDC wdc = work.Canvas()->Handle();
  if (!ground->Empty())
    BitBlt(wdc, 0, 0, w, h, ground->Canvas()->Handle(), BoundsRect.left - strip.left, BoundsRect.top - strip.top,
           SRCCOPY);
  DrawButton(Bar, this, wdc, -BoundsRect.left, -BoundsRect.top);
  BitBlt(dc, BoundsRect.left, BoundsRect.top, w, h, wdc, 0, 0, SRCCOPY);
  ReleaseDC(hwnd, dc);
}

// Returns false for a command button, posting WM_COMMAND only if it is enabled. Otherwise it
// returns true after tracking, even when a disabled button showed no drop-down. TrackPopupMenu
// does not return until the drop-down closes, so the cleanup after it runs once the menu is gone.
bool TVeneerMenu::OpenButton(TMenuBtn* Button) {
  if (!Button) return false;
  HWND hwnd = form_->Handle();
  // An enabled item without a drop-down is a command.
  if (!Button->SubMenu) {
    if (Button->Enabled) PostMessageA(hwnd, WM_COMMAND, Button->Command, 0);
    return false;
  }
  gTrack.open = Button->Index;
  gTrack.form = form_;
  // The drop-down's items are drawn by the skin.
  int n = GetMenuItemCount(Button->SubMenu);
  for (int i = 0; i < n; ++i) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE;
    // Items that are already owner-drawn are left as they are.
    if (!GetMenuItemInfoW(Button->SubMenu, UINT(i), TRUE, &info) || (info.fType & MFT_OWNERDRAW)) continue;
    info.fType |= MFT_OWNERDRAW;
    SetMenuItemInfoW(Button->SubMenu, UINT(i), TRUE, &info);
  }
  form_->MenuTracking = true;
  if (TSkinManage* m = SkinManager()) {
    m->MenuKind = mkMenuBar;
    m->MenuBarPopup = true;
    m->DropDownMenu = Button->SubMenu;
  }
  RECT wr;
  GetWindowRect(hwnd, &wr);
  UINT flags = TPM_RIGHTBUTTON | TPM_NONOTIFY;
  // The drop-down opens at the button's bottom-left corner in screen coordinates, or at its
  // bottom-right with TPM_RIGHTALIGN for right-to-left forms.
  POINT at{wr.left + Button->BoundsRect.left, wr.top + Button->BoundsRect.bottom};
  if (form_->RightToLeft()) {
    at.x = wr.left + Button->BoundsRect.right;
    flags |= TPM_RIGHTALIGN;
  }
  gTrack.hook = SetWindowsHookExA(WH_MSGFILTER, &MenuBarMsgFilterHook, nullptr, GetCurrentThreadId());
  GetCursorPos(&gTrack.last);
  gTrack.switching = false;
  gTrack.first = true;
  gTrack.selected = nullptr;
  gTrack.selectedOpensMenu = false;
  if (Button->Enabled) {
    // A message for the filter's first look as soon as the loop runs.
    PostMessageA(hwnd, WM_NULL, 0, 0);
    TrackPopupMenu(Button->SubMenu, flags, at.x, at.y, 0, hwnd, nullptr);
  }
  // The window (and this bar) may have gone while the menu was open.
  bool alive = gTrack.form == form_;
  if (gTrack.hook) UnhookWindowsHookEx(gTrack.hook);
  gTrack.hook = nullptr;
  gTrack.open = -1;
  gTrack.selected = nullptr;
  gTrack.form = nullptr;
  if (alive) form_->MenuTracking = false;
  return true;
}

// ---------------------------------------------------------------- the filter

LRESULT MenuBarMsgFilterHook(int Code, WPARAM wParam, LPARAM lParam) {
  auto* msg = reinterpret_cast<MSG*>(lParam);
  if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && IsRightToLeftMenu(gTrack.selected)) {
    if (msg->wParam == VK_LEFT)
      msg->wParam = VK_RIGHT;
    else if (msg->wParam == VK_RIGHT)
      msg->wParam = VK_LEFT;
  }
  LRESULT r = CallNextHookEx(gTrack.hook, Code, wParam, lParam);
  if (r || Code != MSGF_MENU || !msg) return r;
  TVeneerForm* form = gTrack.form;
  TVeneerMenu* bar = form ? form->MenuBar() : nullptr;
  if (!bar) return r;
  if (gTrack.first) {
    gTrack.first = false;
    if (HWND menu = FindWindowW(u"#32768", nullptr)) PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
  }
  // Only items with a drop-down are moved to: moving over a command item
  // must not run its command.
  auto opens = [](const TMenuBtn* b) { return b && b->Shown && !b->Caption.empty() && b->SubMenu && b->Enabled; };
  const auto& buttons = bar->Buttons();
  // Walks the buttons cyclically from the open index in direction dir and returns the first one
  // that opens a drop-down. Example: with n=4, open=0 and dir=-1, k=1 gives ((0-1)%4+4)%4 = 3.
  auto neighbour = [&](int dir) -> TMenuBtn* {
    int n = int(buttons.size());
    if (n == 0 || gTrack.open < 0) return nullptr;
    for (int k = 1; k <= n; ++k) {
      TMenuBtn* b = buttons[size_t(((gTrack.open + dir * k) % n + n) % n)].get();
      if (opens(b)) return b;
    }
    return nullptr;
  };
  TMenuBtn* target = nullptr;
  switch (msg->message) {
    case WM_KEYDOWN:
      if (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)
        gTrack.switching = false;
      else if (msg->wParam == VK_RIGHT && !gTrack.selectedOpensMenu)
        target = neighbour(1);
      else if (msg->wParam == VK_LEFT && CountMenuWindows() <= 1)
        target = neighbour(-1);
      break;
    case WM_SYSKEYDOWN:
      if (msg->wParam == VK_MENU) form->MenuTracking = false;
      break;
    case WM_MENUSELECT: {
      WORD flags = HIWORD(msg->wParam);
      auto menu = reinterpret_cast<HMENU>(msg->lParam);
      // A flags value of 0xFFFF with a null menu means the menu has closed; tracking ends unless a
      // switch to another button is pending.
      if (flags == 0xFFFF && !menu) {
        if (!gTrack.switching) form->MenuTracking = false;
        break;
      }
      gTrack.switching = false;
      gTrack.selectedOpensMenu = (flags & MF_POPUP) != 0;
      gTrack.selected = nullptr;
      // The class-library item is recorded so that the right-to-left test on the next key can use
      // its menu's BiDiMode.
      if (TMainMenu* mm = bar->MainMenu()) {
        if (flags & MF_POPUP) {
          if (HMENU sub = GetSubMenu(menu, LOWORD(msg->wParam)))
            gTrack.selected = mm->FindItem(UINT(reinterpret_cast<UINT_PTR>(sub)), true);
        } else {
          gTrack.selected = mm->FindItem(LOWORD(msg->wParam), false);
        }
      }
      break;
    }
    case WM_MOUSEMOVE: {
      POINT pt{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
      if (pt.x == gTrack.last.x && pt.y == gTrack.last.y) break;
      gTrack.last = pt;
      RECT wr;
      GetWindowRect(form->Handle(), &wr);
      // The point is treated as screen coordinates and moved into window coordinates for ButtonAt.
      target = bar->ButtonAt(POINT{pt.x - wr.left, pt.y - wr.top});
      if (!opens(target)) target = nullptr;
      break;
    }
    default:
      break;
  }
  // Only a different button is opened; switching stops the close notification that may follow from
  // ending MenuTracking.
  if (target && target->Index != gTrack.open) {
    gTrack.switching = true;
    bar->PostOpen(target);
  }
  return r;
}
