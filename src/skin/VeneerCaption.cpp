// The skinned window's caption extras: the window's icon on the system-menu
// button, the skinned system menu that mirrors the window's own, and the
// hints of the caption buttons.
#include <algorithm>

#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "platform/controls/menu.h"
#include "platform/rtl/datetime.h"
#include "skin/SkinManage.h"
#include "skin/VeneerData.h"
#include "skin/VeneerForm.h"

namespace {
bool IsSystemButton(int action) { return action == 3 || action == 11; }
}  // namespace

HICON TVeneerForm::CaptionIcon() const {
  auto fromWindow = [](HWND w) -> HICON {
    if (!w) return nullptr;
    if (auto i = HICON(SendMessageA(w, WM_GETICON, ICON_SMALL, 0))) return i;
    if (auto i = HICON(SendMessageA(w, WM_GETICON, ICON_BIG, 0))) return i;
    if (auto i = HICON(GetClassLongPtrA(w, GCLP_HICONSM))) return i;
    return HICON(GetClassLongPtrA(w, GCLP_HICON));
  };
  if (HICON i = fromWindow(hwnd_)) return i;
  return Application && Application->HandleAllocated() ? fromWindow(Application->Handle()) : nullptr;
}

void TVeneerForm::LoadCaptionIcon() {
  int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
  iconBitmap_->SetSize(0, 0);
  HICON icon = CaptionIcon();
  if (!icon) return;
  iconBitmap_->SetSize(cx, cy);
  TCanvas* c = iconBitmap_->Canvas();
  c->Brush()->SetColor(clSkinKey);
  c->FillRect(RECT{0, 0, cx, cy});
  HICON copy = HICON(CopyImage(icon, IMAGE_ICON, cx, cy, 0));
  DrawIconEx(c->Handle(), 0, 0, copy ? copy : icon, cx, cy, 0, nullptr, DI_NORMAL);
  if (copy) DestroyIcon(copy);
}

TBitmap* TVeneerForm::ButtonImage(TWinSysButton* B, int& Frames) const {
  TDataSkinSysButton* s = B->Skin();
  if (s->Map && !s->Map->Empty()) {
    Frames = std::max(1, s->Frame);
    return s->Map;
  }
  Frames = 1;
  if (IsSystemButton(s->Action) && !iconBitmap_->Empty()) return iconBitmap_;
  return nullptr;
}

// The system-menu button shows the window's icon at the small-icon size,
// 8 pixels from the left and centred on the caption text; without an icon
// its image is drawn keyed.
void TVeneerForm::DrawSystemIcon(HDC DC, TWinSysButton* B) {
  HICON icon = CaptionIcon();
  if (!icon) {
    int frames = 1;
    if (TBitmap* img = ButtonImage(B, frames)) DrawSkinFrameStretched(DC, B->BoundsRect, img, true, frames, 1);
    return;
  }
  int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
  int y = textRect_.top + (textRect_.bottom - textRect_.top - cy) / 2;
  HICON copy = HICON(CopyImage(icon, IMAGE_ICON, cx, cy, 0));
  DrawIconEx(DC, 8, y, copy ? copy : icon, cx, cy, 0, nullptr, DI_NORMAL);
  if (copy) DestroyIcon(copy);
}

AnsiString TVeneerForm::CaptionHint(int Action) {
  switch (Action) {
    case 0:
    case 9:
    case 62: return "Close";
    case 1:
    case 22: return "Maximize";
    case 2:
    case 23:
    case 7:
    case 60: return "Minimize";
    case 8:
    case 61: return "Restore";
    default: return "";
  }
}

void TVeneerForm::HoverTick(TObject*) {
  if (!HotObject || MenuTracking) return;
  POINT pt;
  GetCursorPos(&pt);
  RECT wr;
  GetWindowRect(hwnd_, &wr);
  POINT p{pt.x - wr.left, pt.y - wr.top};
  if (!PtInRect(&HotObject->BoundsRect, p)) {
    HotObject->MouseLeave();
    return;
  }
  auto* button = dynamic_cast<TWinSysButton*>(HotObject);
  if (!button || !data_ || !Application) return;
  // The hint shows after the mouse has rested twice the hint pause and
  // goes once the hide pause has passed too.
  data_->HoverTime += int(hover_ ? hover_->Interval() : 250);
  int from = 2 * Application->HintPause(), until = from + Application->HintHidePause();
  if (data_->HoverTime >= from && data_->HoverTime < until)
    data_->ShowHint(CaptionHint(button->Skin()->Action), POINT{pt.x, pt.y + 24});
  else if (data_->HoverTime >= until)
    data_->HideHint();
}

void TVeneerForm::BuildSystemMenu() {
  delete sysMenu_;
  sysMenu_ = nullptr;
  HMENU sys = GetSystemMenu(hwnd_, FALSE);
  if (!sys) return;
  sysMenu_ = new TPopupMenu(nullptr);
  sysMenu_->SetTag(33333);
  sysMenu_->SetOwnerDraw(true);
  if (data_) sysMenu_->SetImages(data_->MenuGlyphs());
  bool maxBox = buttonFlags_ & 1, minBox = buttonFlags_ & 2;
  HWND wnd = hwnd_;
  int count = GetMenuItemCount(sys);
  for (int i = 0; i < count; ++i) {
    char text[81] = {};
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE | MIIM_ID | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 80;
    if (!GetMenuItemInfoA(sys, UINT(i), TRUE, &info)) continue;
    auto* item = new TMenuItem(sysMenu_);
    item->SetCaption(text[0] ? AnsiString(text) : AnsiString("-"));
    UINT id = info.wID;
    item->SetTag(int(id));
    int image = -1;
    bool enabled = true;
    switch (id) {
      case SC_RESTORE: image = 0; enabled = placement_ != 0; break;
      case SC_MAXIMIZE: image = 1; enabled = placement_ != 1 && maxBox; break;
      case SC_MINIMIZE: image = 2; enabled = placement_ != 2 && minBox; break;
      case SC_SIZE:
      case SC_MOVE: enabled = placement_ != 1; break;
      case SC_CLOSE: image = 3; break;
      default: break;
    }
    item->SetImageIndex(image);
    item->SetEnabled(enabled);
    if ((info.fState & MFS_GRAYED) == MFS_GRAYED || (info.fState & MFS_DISABLED)) item->SetEnabled(false);
    if (info.fState & MFS_CHECKED) item->SetChecked(true);
    item->OnClick = TNotifyEvent::Func([wnd](TObject* sender) {
      auto* it = static_cast<TMenuItem*>(sender);
      PostMessageA(wnd, WM_SYSCOMMAND, WPARAM(UINT(it->Tag())), 0);
    });
    sysMenu_->Items()->Add(item);
  }
  // Drawn by the engine like every other popup of the window.
  HookMenuItems(sysMenu_->Items());
}

void TVeneerForm::ShowSystemMenu(POINT Screen) {
  DWORD now = rtl::GetTickCount();
  if (sysMenuEverShown_ && now - sysMenuShown_ <= GetDoubleClickTime()) {
    // A second request right after the first closes the window, as a
    // double click on the system-menu box does.
    if (HotObject) {
      if (hover_) hover_->SetEnabled(false);
      PostMessageA(hwnd_, WM_CLOSE, 0, 0);
    }
    return;
  }
  if (TSkinManage* m = SkinManager()) m->MenuKind = mkSystemMenu;
  sysMenuShown_ = now;
  sysMenuEverShown_ = true;
  BuildSystemMenu();
  if (sysMenu_) sysMenu_->Popup(Screen.x, Screen.y);
}
