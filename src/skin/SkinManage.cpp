// The skin manager and its window hook.
#include "skin/SkinManage.h"

#include <algorithm>
#include <cctype>

#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "platform/controls/menu.h"
#include "platform/controls/controls.h"
#include "skin/VeneerChildren.h"
#include "skin/VeneerData.h"
#include "skin/VeneerForm.h"
#include "skin/VeneerMenu.h"

namespace {

// The one manager the hook reports to. EnsureSkinManager sets it, and FreeSkinManager or the
// destructor clears it.
TSkinManage* manager = nullptr;
HHOOK hook = nullptr;
// Set last during destruction so that hook calls still arriving are ignored. EnsureSkinManager
// clears it again for a new manager.
bool managerGone = false;

// Reads at most 100 characters of the class name. The zero-filled buffer yields an empty string if
// the call fails.
AnsiString ClassOf(HWND w) {
  char name[101] = {};
  GetClassNameA(w, name, 100);
  return AnsiString(name);
}

AnsiString Lower(AnsiString s) {
  // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// On creation the hook attaches size grips, popup-menu windows and MDI children. On destruction it
// drops a popup-menu object. On activation it marks the manager running and tries to skin the
// window. The chain always continues.
LRESULT SkinCBTProc(int code, WPARAM wParam, LPARAM lParam) {
  if (!managerGone && manager) {
    HWND wnd = HWND(wParam);
    if (code == HCBT_CREATEWND) {
      auto* cs = reinterpret_cast<CBT_CREATEWNDA*>(lParam);
      // Missing create data gives style 0 and extended style 0, which skips every branch below.
      LONG style = cs && cs->lpcs ? cs->lpcs->style : 0;
      DWORD ex = cs && cs->lpcs ? cs->lpcs->dwExStyle : 0;
      // A size grip made inside a skinned window gets its painter at once.
      if ((style & SBS_SIZEGRIP) && ClassOf(wnd) == "ScrollBar" && cs && cs->lpcs)
        if (TVeneerForm* parent = manager->FindSkinForm(cs->lpcs->hwndParent)) SkinChildWindow(parent, wnd);
      // Only top-level windows of class "#32768" are treated as popup menus.
      if (!(style & WS_CHILD) && ClassOf(wnd) == "#32768") manager->SkinPopupMenu(wnd);
      if (ex & WS_EX_MDICHILD) manager->SkinWindow(wnd);
    } else if (code == HCBT_DESTROYWND) {
      // Runs for every destroyed window. UnskinPopupMenu simply returns false for windows that are
      // not tracked menus.
      manager->UnskinPopupMenu(wnd);
    } else if (code == HCBT_ACTIVATE) {
      // The first activation moves State from 0 to 1. From then on SetCommand queues codes 1 and 2
      // instead of only setting Active.
      if (manager->State == 0) manager->State = 1;
      manager->SkinWindow(wnd);
    }
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

TSkinManage* SkinManager() { return manager; }

TSkinManage* EnsureSkinManager() {
  if (!manager) {
    managerGone = false;
    manager = new TSkinManage();
  }
  return manager;
}

void FreeSkinManager() {
  delete manager;
  manager = nullptr;
}

// The timer starts disabled. SetCommand enables it and OnTimer disables it first, so each queued
// command runs once.
TSkinManage::TSkinManage() : CodePage(rtl::GetACP()), timer_(new TTimer(nullptr)) {
  timer_->SetEnabled(false);
  timer_->SetInterval(100);
  timer_->OnTimer = TNotifyEvent::Bind<&TSkinManage::OnTimer>(this);
}

TSkinManage::~TSkinManage() {
  // State 4 makes UnregisterSkinData, PurgeForms and RemoveSkinForm return at once while teardown
  // runs.
  State = 4;
  Active = false;
  delete timer_;
  timer_ = nullptr;
  std::vector<TVeneerPopMenu*> popups;
  // The lists are swapped out before the deletes, so code run during them sees empty lists rather
  // than entries being freed.
  popups.swap(popups_);
  for (TVeneerPopMenu* p : popups) delete p;  // each gives its window procedure back
  std::vector<TVeneerForm*> forms;
  forms.swap(forms_);
  for (TVeneerForm* f : forms) {
    f->Restore();
    if (f->Owner()) f->Owner()->RemoveComponent(f);
    delete f;
  }
  // The hook goes after the objects. managerGone then stops any later hook call from using this
  // object.
  if (hook) UnhookWindowsHookEx(hook);
  hook = nullptr;
  managerGone = true;
  if (manager == this) manager = nullptr;
}

void TSkinManage::InstallSkinHook() {
  if (hook) return;
  // No module and the current thread id make this a thread hook: only this thread's windows are
  // seen.
  hook = SetWindowsHookExA(WH_CBT, SkinCBTProc, nullptr, GetCurrentThreadId());
}

void TSkinManage::RegisterSkinData(TSkinData* Data) {
  // Duplicates are ignored. The first registered sfMainform data becomes MainData.
  if (std::find(data_.begin(), data_.end(), Data) != data_.end()) return;
  data_.push_back(Data);
  if (!MainData && Data->SkinFormtype == sfMainform) MainData = Data;
}

void TSkinManage::UnregisterSkinData(TSkinData* Data) {
  data_.erase(std::remove(data_.begin(), data_.end(), Data), data_.end());
  // A pending command for this data is cancelled, so OnTimer never reaches it.
  if (CommandData == Data) {
    CommandData = nullptr;
    command_ = 0;
    timer_->SetEnabled(false);
  }
  if (MainData == Data) {
    // MainData passes to the first remaining sfMainform data in list order, or stays null.
    MainData = nullptr;
    for (TSkinData* d : data_)
      if (d->SkinFormtype == sfMainform) {
        MainData = d;
        break;
      }
  }
  // Windows skinned with this component go back to their own look.
  if (State == 4) return;
  // Walking backwards keeps the lower indexes valid after erasing index i.
  for (size_t i = forms_.size(); i-- > 0;) {
    TVeneerForm* f = forms_[i];
    if (f->SkinData() != Data) continue;
    forms_.erase(forms_.begin() + long(i));
    // The handle is read before the object is freed. The window is then repainted in its own look
    // if it still exists.
    HWND w = f->Handle();
    f->Unskin();
    if (f->Owner()) f->Owner()->RemoveComponent(f);
    delete f;
    if (IsWindow(w)) {
      InvalidateRect(w, nullptr, TRUE);
      UpdateWindow(w);
    }
  }
}

void TSkinManage::SetCommand(int Code, int Interval) {
  // Before the first activation, codes 1 and 2 only change Active. Other codes are still queued.
  if (State == 0) {
    if (Code == 1) Active = true;
    if (Code == 2) Active = false;
    if (Code == 1 || Code == 2) return;
  }
  command_ = Code;
  // Intervals below 1 become 1 ms, e.g. 0 or -5. A new call replaces a command still pending.
  timer_->SetInterval(unsigned(std::max(Interval, 1)));
  timer_->SetEnabled(true);
}

void TSkinManage::OnTimer(TObject*) {
  timer_->SetEnabled(false);
  if (!command_ || !CommandData) return;
  TSkinData* d = CommandData;
  int code = command_;
  // With sfOnlyThisForm the command touches only the form owning the data; otherwise it touches
  // every screen form.
  bool onlyThis = d->SkinFormtype == sfOnlyThisForm;
  auto ownerForm = [&]() -> TCustomForm* {
    for (int i = Screen->FormCount() - 1; i >= 0; --i)
      if (Screen->Forms(i) == d->Owner()) return Screen->Forms(i);
    return nullptr;
  };
  auto dropForm = [&](TVeneerForm* f) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), f), forms_.end());
    HWND w = f->Handle();
    f->Unskin();
    if (f->Owner()) f->Owner()->RemoveComponent(f);
    delete f;
    if (IsWindow(w)) {
      InvalidateRect(w, nullptr, TRUE);
      UpdateWindow(w);
    }
  };
  if (code == 1) {
    Active = true;
    if (onlyThis) {
      if (TCustomForm* f = ownerForm()) SkinForm(f);
    } else {
      PurgeForms();
      for (int i = Screen->FormCount() - 1; i >= 0; --i) SkinForm(Screen->Forms(i));
    }
  } else if (code == 2) {
    Active = false;
    PurgeForms();
    if (onlyThis) {
      for (size_t i = forms_.size(); i-- > 0;)
        if (forms_[i]->SkinData() == d) {
          // In only-this mode only the last matching form in the list is dropped.
          dropForm(forms_[i]);
          break;
        }
    } else {
      while (!forms_.empty()) dropForm(forms_.front());
    }
  } else if (code == 3) {
    PurgeForms();
    std::vector<TVeneerForm*> using_;
    for (TVeneerForm* f : forms_)
      if (f->SkinData() == d) {
        using_.push_back(f);
        if (onlyThis) break;
      }
    // Every chosen form gets ApplySkin before any gets Reapply. In only-this mode at most the
    // first match is chosen.
    for (TVeneerForm* f : using_) f->ApplySkin();
    for (TVeneerForm* f : using_) f->Reapply();
  }
  // The notification fires for every code, even when no form matched. After it the command is
  // cleared.
  if (d->OnSkinChanged) d->OnSkinChanged(d);
  command_ = 0;
  CommandData = nullptr;
}

// Screen forms are matched by handle first; any other window goes to the class-library lookup.
TControl* TSkinManage::FindControl(HWND Wnd) const {
  if (Screen)
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (Screen->Forms(i)->HandleAllocated() && Screen->Forms(i)->Handle() == Wnd) return Screen->Forms(i);
  return ::FindControl(Wnd);
}

TVeneerForm* TSkinManage::FindSkinForm(HWND Wnd) const {
  for (TVeneerForm* f : forms_)
    if (f->Handle() == Wnd) return f;
  return nullptr;
}

// Priority order: a sfOnlyThisForm data owned by this window, then sfDialog data for message forms
// and "#32770" dialogs, then sfMainform data, then the first registered. Within a level the last
// match wins, e.g. of two sfDialog entries the second.
TSkinData* TSkinManage::FindSkinData(HWND Wnd) const {
  TSkinData* found = nullptr;
  for (TSkinData* d : data_)
    if (d->SkinFormtype == sfOnlyThisForm) {
      auto* owner = dynamic_cast<TWinControl*>(d->Owner());
      if (owner && owner->HandleAllocated() && owner->Handle() == Wnd) found = d;
    }
  if (found) return found;
  AnsiString cls = Lower(ClassOf(Wnd));
  if (cls == "tmessageform" || cls == "#32770")
    for (TSkinData* d : data_)
      if (d->SkinFormtype == sfDialog) found = d;
  if (found) return found;
  for (TSkinData* d : data_)
    if (d->SkinFormtype == sfMainform) found = d;
  if (found) return found;
  return data_.empty() ? nullptr : data_.front();
}

bool TSkinManage::CanSkinWindow(HWND Wnd, const AnsiString& ClassName) const {
  // With no main data every window may be skinned.
  if (!MainData) return true;
  bool ok = true;
  AnsiString lower = Lower(ClassName);
  // Class names containing "preview" in any case are refused unless the main data has xoPreview.
  if (!MainData->Options.Contains(xoPreview) && lower.find("preview") != AnsiString::npos) ok = false;
  if (ClassName == "#32770" && (GetWindowLongA(Wnd, GWL_STYLE) & 0x200)) ok = false;
  if (lower == "tpopupdbtreeview") ok = false;
  if (!ok) return false;
  // Windows passing these checks are decided by the main data's own class filter.
  return MainData->FormSkinAllowed(ClassName);
}

void TSkinManage::PurgeForms() {
  if (State == 4) return;
  for (size_t i = forms_.size(); i-- > 0;) {
    TVeneerForm* f = forms_[i];
    // Only objects in state vsFinished are removed and freed; the others stay.
    if (f->State() != vsFinished) continue;
    forms_.erase(forms_.begin() + long(i));
    if (f->Owner()) f->Owner()->RemoveComponent(f);
    delete f;
  }
}

void TSkinManage::RemoveSkinForm(HWND Wnd) {
  if (State == 4) return;
  for (size_t i = 0; i < forms_.size(); ++i)
    if (forms_[i]->Handle() == Wnd) {
      // The object is neither unskinned nor freed here, only forgotten.
      forms_.erase(forms_.begin() + long(i));
      return;
    }
}

bool TSkinManage::SkinWindow(HWND Wnd) {
  // The skip rules run in order, and the first failing one returns false with nothing attached.
  if (!Active) return false;
  PurgeForms();
  if (SendMessageA(Wnd, SM_ISSKINNED, 0, 0) == 1) return false;
  if (FindSkinForm(Wnd)) return false;
  TControl* control = FindControl(Wnd);
  LONG style = GetWindowLongA(Wnd, GWL_STYLE);
  LONG ex = GetWindowLongA(Wnd, GWL_EXSTYLE);
  AnsiString cls = ClassOf(Wnd);
  // A child window qualifies only as an MDI child: WS_EX_MDICHILD, or a parent whose class is
  // "mdiclient" in any case.
  if ((style & WS_CHILD) && !(ex & WS_EX_MDICHILD) && Lower(ClassOf(GetParent(Wnd))) != "mdiclient") return false;
  // Read once. Windows unknown to the class library must come from the executable's module, unless
  // they are "#32770" dialogs.
  static HINSTANCE module = GetModuleHandleA(nullptr);
  if (!control && HINSTANCE(GetWindowLongPtrA(Wnd, GWLP_HINSTANCE)) != module && cls != "#32770") return false;
  RECT r;
  GetWindowRect(Wnd, &r);
  // A window with zero width or zero height is skipped unless it is an MDI child.
  if ((r.right == r.left || r.bottom == r.top) && !(ex & WS_EX_MDICHILD)) return false;
  // 99 always keeps a window unskinned; so does the skin component's own
  // DisableTag.
  if (control) {
    TSkinData* owner = FindSkinData(Wnd);
    if (control->Tag() == 99 || (owner && control->Tag() == owner->DisableTag)) return false;
  }
  if (cls.find("TcxPopupEditPopupWindow") != AnsiString::npos || cls.find("TTERenderWindow") != AnsiString::npos ||
      cls == "TApplication")
    return false;
  if (!CanSkinWindow(Wnd, cls)) return false;
  TSkinData* data = FindSkinData(Wnd);
  if (!data || data->Empty()) return false;
  auto* form = dynamic_cast<TCustomForm*>(control);
  // Class-library forms attach through the form. Other windows attach by handle to an object with
  // a null owner.
  auto* veneer = new TVeneerForm(form);
  if (form)
    veneer->AttachForm(data, form);
  else
    veneer->AttachWindow(data, Wnd);
  forms_.push_back(veneer);
  // Posting SM_STARTSKIN lets the skin start from the message loop, after the hook or caller has
  // returned.
  PostMessageA(Wnd, SM_STARTSKIN, 0, 1000);
  return true;
}

void TSkinManage::SkinForm(TCustomForm* Form) {
  if (!Form || !Form->Visible() || !Form->HandleAllocated()) return;
  // Child forms, MDI children among them, are left to the hook path.
  if (GetWindowLongA(Form->Handle(), GWL_STYLE) & WS_CHILD) return;
  SkinWindow(Form->Handle());
}

bool TSkinManage::SkinPopupMenu(HWND Wnd) {
  if (!Active || State == 4) return false;
  if (SendMessageA(Wnd, SM_ISSKINNED, 0, 0) == 1) return false;
  for (TVeneerPopMenu* p : popups_)
    if (p->Handle() == Wnd) return false;
  TSkinData* data = FindSkinData(Wnd);
  if (!data || data->Empty()) return false;
  const TSkinControls& c = data->SkinControls;
  // Context menus need xcPopupMenu, menu-bar drop-downs need xcMainMenu or xcMenuItem, and system
  // menus need xcSystemMenu. Any other MenuKind is refused.
  bool allowed = MenuKind == mkContext    ? c.Contains(xcPopupMenu)
                 : MenuKind == mkMenuBar  ? c.Contains(xcMainMenu) || c.Contains(xcMenuItem)
                 : MenuKind == mkSystemMenu ? c.Contains(xcSystemMenu)
                                          : false;
  if (!allowed) return false;
  auto* p = new TVeneerPopMenu();
  p->Hook(Wnd, data);
  popups_.push_back(p);
  if (MenuBarPopup) p->OwnerDrawn = true;
  return false;
}

bool TSkinManage::UnskinPopupMenu(HWND Wnd) {
  for (size_t i = 0; i < popups_.size(); ++i) {
    TVeneerPopMenu* p = popups_[i];
    if (p->Handle() != Wnd) continue;
    popups_.erase(popups_.begin() + long(i));
    p->Unhook();
    delete p;
    // When the last tracked menu closes, the kind and the flag reset, so the next menu counts as a
    // context menu unless set otherwise.
    if (popups_.empty()) {
      MenuKind = mkContext;
      MenuBarPopup = false;
    }
    return true;
  }
  return false;
}

void TSkinManage::SetMDIChildMaximized(bool Value) {
  // A repeated value does nothing. With xoMDIChildBorder in the main data the children keep their
  // skinned frames.
  if (Value == MDIChildMaximized) return;
  MDIChildMaximized = Value;
  if (MainData && MainData->Options.Contains(xoMDIChildBorder)) return;
  // The loop walks a copy, so changes to forms_ during the calls do not disturb it.
  for (TVeneerForm* f : std::vector<TVeneerForm*>(forms_))
    if (f->WindowKind() == 2) f->MDIFrameShown(!Value);
}

void TSkinManage::MarkPopupsOwnerDrawn() {
  for (TVeneerPopMenu* p : popups_) p->OwnerDrawn = true;
}

void TSkinManage::SetPopupMenuHandle(HMENU Menu) {
  // A null menu is ignored, and so is one already bound. Otherwise the newest popup without a menu
  // takes it.
  if (!Menu) return;
  for (TVeneerPopMenu* p : popups_)
    if (p->MenuHandle == Menu) return;
  for (size_t i = popups_.size(); i-- > 0;)
    if (!popups_[i]->MenuHandle) {
      popups_[i]->MenuHandle = Menu;
      return;
    }
}

TBitmap* TSkinManage::FindPopupBitmap(HMENU Menu) const {
  if (!Menu) return nullptr;
  for (TVeneerPopMenu* p : popups_)
    if (p->MenuHandle == Menu) return p->Background();
  // Menus drawn through class-library item events never name their window:
  // the menu window says which menu it shows.
  for (TVeneerPopMenu* p : popups_) {
    // Unbound popups are asked which menu they show. The answer is stored, so later lookups match
    // in the first loop.
    if (p->MenuHandle || !IsWindow(p->Handle())) continue;
    HMENU shown = HMENU(SendMessageA(p->Handle(), MN_GETHMENU, 0, 0));
    if (!shown) continue;
    p->MenuHandle = shown;
    if (shown == Menu) return p->Background();
  }
  return nullptr;
}
