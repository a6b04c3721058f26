#include "classlib/Menus.h"

#include <algorithm>
#include <cctype>

#include "classlib/Forms.h"
#include "platform/controls/controls.h"
#include "platform/controls/menu.h"

TPopupList* PopupList = nullptr;

namespace {

// Command numbers are handed out once per item, never twice in a process.
UINT NextCommand() {
  static UINT next = 0;
  next = next >= 0x7FFF ? 1 : next + 1;
  return next;
}

struct KeyName {
  WORD key;
  const char* name;
};
constexpr KeyName kKeyNames[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"},   {VK_ESCAPE, "Esc"},   {VK_RETURN, "Enter"}, {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"},     {VK_HOME, "Home"},    {VK_LEFT, "Left"},
    {VK_UP, "Up"},     {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},  {VK_INSERT, "Ins"},   {VK_DELETE, "Del"},
};

AnsiString KeyText(WORD key) {
  for (const KeyName& k : kKeyNames)
    if (k.key == key) return k.name;
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return AnsiString(1, char(key));
  if (key >= VK_F1 && key <= VK_F1 + 23) return "F" + std::to_string(key - VK_F1 + 1);
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return "Num " + std::to_string(key - VK_NUMPAD0);
  UINT scan = MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
  if (!scan) return AnsiString();
  char buf[64] = {};
  int n = GetKeyNameTextA(LONG(scan << 16), buf, sizeof buf);
  return AnsiString(buf, size_t(std::max(0, n)));
}

bool SameText(const AnsiString& a, const AnsiString& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(uint8_t(a[i])) != std::toupper(uint8_t(b[i]))) return false;
  return true;
}

bool PopupHandlerInstalled = false;

void InstallPopupHandler() {
  if (PopupHandlerInstalled) return;
  PopupHandlerInstalled = true;
  SetPopupMenuHandler([](TComponent* menu, TControl* control, POINT pt) {
    if (!menu || !menu->Is<TPopupMenu>()) return false;
    auto* pm = static_cast<TPopupMenu*>(menu);
    if (!pm->AutoPopup()) return false;
    pm->SetPopupComponent(control);
    pm->Popup(pt.x, pt.y);
    return true;
  });
}

}  // namespace

TShortCut ShortCut(WORD key, TShiftState shift) {
  if (key & 0xFF00) return 0;
  TShortCut s = key;
  if (shift.Contains(ssShift)) s |= scShift;
  if (shift.Contains(ssCtrl)) s |= scCtrl;
  if (shift.Contains(ssAlt)) s |= scAlt;
  return s;
}

AnsiString ShortCutToText(TShortCut shortCut) {
  AnsiString name = KeyText(WORD(shortCut & 0xFF));
  if (name.empty()) return AnsiString();
  AnsiString prefix;
  if (shortCut & scShift) prefix += "Shift+";
  if (shortCut & scCtrl) prefix += "Ctrl+";
  if (shortCut & scAlt) prefix += "Alt+";
  return prefix + name;
}

TShortCut TextToShortCut(const AnsiString& text) {
  AnsiString rest = text;
  TShortCut mods = 0;
  for (;;) {
    if (rest.size() > 6 && SameText(rest.substr(0, 6), "Shift+")) { mods |= scShift; rest = rest.substr(6); }
    else if (rest.size() > 5 && SameText(rest.substr(0, 5), "Ctrl+")) { mods |= scCtrl; rest = rest.substr(5); }
    else if (rest.size() > 4 && SameText(rest.substr(0, 4), "Alt+")) { mods |= scAlt; rest = rest.substr(4); }
    else break;
  }
  if (rest.empty()) return 0;
  for (WORD key = 8; key < 255; ++key)
    if (SameText(KeyText(key), rest)) return TShortCut(key | mods);
  return 0;
}

AnsiString StripHotkey(const AnsiString& text) {
  AnsiString out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    else if (text[i] == '&') continue;
    out += text[i];
  }
  return out;
}

// ---------------------------------------------------------------- TMenuItem

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), command_(NextCommand()) {}

TMenuItem::~TMenuItem() {
  SetState(csDestroying, true);
  delete actionLink_;
  actionLink_ = nullptr;
  // Children not owned by anyone go with their parent item.
  while (!items_.empty()) {
    TMenuItem* c = items_.back();
    items_.pop_back();
    c->parent_ = nullptr;
    if (!c->Owner()) delete c;
  }
  if (parent_) parent_->Remove(this);
  if (handle_) DestroyMenu(handle_);
}

TComponent* TMenuItem::GetParentComponent() const {
  if (parent_ && parent_->menu_) return parent_->menu_;
  return parent_;
}

void TMenuItem::SetParentComponent(TComponent* parent) {
  if (parent_) return;  // read again into an item that is in place
  if (auto* m = dynamic_cast<TMenu*>(parent)) m->Items()->Add(this);
  else if (auto* i = dynamic_cast<TMenuItem*>(parent)) i->Add(this);
}

void TMenuItem::GetChildren(const TGetChildProc& proc, TComponent* root) {
  for (TMenuItem* i : items_)
    if (i->Owner() == root) proc(i);
}

void TMenu::GetChildren(const TGetChildProc& proc, TComponent* root) { items_->GetChildren(proc, root); }

void TMenuItem::DeclareProperties(TPropertyList& p) {
  p.Prop("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
  p.Prop("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(0);
  p.Prop("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(1);
  p.Prop("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(1);
  p.Prop("Default", &TMenuItem::Default, &TMenuItem::SetDefault).Default(0);
  p.Prop("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1);
  p.Prop("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(0);
  p.Prop("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
  p.Prop("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(0);
  p.Prop("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0);
  p.Prop("Action", &TMenuItem::Action, &TMenuItem::SetAction);
  p.Event("OnClick", &TMenuItem::OnClick);
}

void TMenuItem::SetCaption(const AnsiString& v) {
  if (v == caption_) return;
  caption_ = v;
  MenuChanged(true);
}
void TMenuItem::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  // Checking a radio item clears the others of its group.
  if (v && radioItem_ && parent_)
    for (TMenuItem* s : parent_->items_)
      if (s != this && s->radioItem_ && s->groupIndex_ == groupIndex_) s->checked_ = false;
  MenuChanged(true);
}
void TMenuItem::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  MenuChanged(true);
}
void TMenuItem::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  MenuChanged(true);
}
void TMenuItem::SetDefault(bool v) {
  if (v == default_) return;
  if (v && parent_)
    for (TMenuItem* s : parent_->items_) s->default_ = false;
  default_ = v;
  MenuChanged(true);
}
void TMenuItem::SetRadioItem(bool v) {
  radioItem_ = v;
  MenuChanged(true);
}
void TMenuItem::SetImageIndex(int v) {
  imageIndex_ = v;
  MenuChanged(true);
}
void TMenuItem::SetShortCut(TShortCut v) {
  if (v == shortCut_) return;
  shortCut_ = v;
  MenuChanged(true);
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= int(items_.size()))
    throw EMenuError("Menu index out of range");
  return items_[size_t(index)];
}

int TMenuItem::IndexOf(TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : int(it - items_.begin());
}

int TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(const_cast<TMenuItem*>(this)) : -1; }

void TMenuItem::Add(TMenuItem* item) { Insert(int(items_.size()), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item) return;
  if (item->parent_) throw EMenuError("Menu inserted twice");
  index = std::clamp(index, 0, int(items_.size()));
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  MenuChanged(true);
}

void TMenuItem::Remove(TMenuItem* item) {
  int i = IndexOf(item);
  if (i < 0) return;
  items_.erase(items_.begin() + i);
  item->parent_ = nullptr;
  if (!ComponentState().Contains(csDestroying)) MenuChanged(true);
}

void TMenuItem::Delete(int index) { Remove(Items(index)); }

void TMenuItem::Clear() {
  while (!items_.empty()) {
    TMenuItem* c = items_.back();
    Remove(c);
    c->Free();
  }
}

TMenuItem* TMenuItem::Find(const AnsiString& caption) const {
  AnsiString want = StripHotkey(caption);
  for (TMenuItem* i : items_)
    if (SameText(StripHotkey(i->caption_), want)) return i;
  return nullptr;
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* i = this;
  while (i->parent_) i = i->parent_;
  return i->menu_;
}

HMENU TMenuItem::Handle() {
  if (!handle_) {
    handle_ = CreatePopupMenu();
    RebuildHandle();
  }
  return handle_;
}

void TMenuItem::RebuildHandle() {
  if (!handle_) return;
  while (GetMenuItemCount(handle_) > 0) RemoveMenu(handle_, 0, MF_BYPOSITION);
  TMenu* menu = GetParentMenu();
  bool top = menu && menu->TopLevelItems() && !parent_;
  for (TMenuItem* c : items_)
    if (c->visible_) c->AppendTo(handle_, top);
}

void TMenuItem::AppendTo(HMENU menu, bool topLevel) {
  UINT flags = 0;
  TMenu* m = GetParentMenu();
  if (IsLine()) flags |= MF_SEPARATOR;
  else if (m && m->OwnerDraw()) flags |= MF_OWNERDRAW;
  if (checked_) flags |= MF_CHECKED;
  if (!enabled_) flags |= MF_GRAYED;
  AnsiString text = caption_;
  if (shortCut_ && items_.empty() && !topLevel) text += "\t" + ShortCutToText(shortCut_);
  UINT_PTR id = command_;
  if (!items_.empty()) {
    flags |= MF_POPUP;
    if (handle_) RebuildHandle();
    id = reinterpret_cast<UINT_PTR>(Handle());
  }
  if (flags & MF_OWNERDRAW) AppendMenuA(menu, flags, id, reinterpret_cast<LPCSTR>(this));
  else AppendMenuA(menu, flags, id, text.c_str());
  if (default_) SetMenuDefaultItem(menu, UINT(GetMenuItemCount(menu) - 1), TRUE);
}

void TMenuItem::MenuChanged(bool rebuild) {
  if (ComponentState().Contains(csDestroying)) return;
  if (parent_) parent_->RebuildHandle();
  else RebuildHandle();
  if (TMenu* m = GetParentMenu()) m->MenuChanged(this, rebuild);
}

TMenuItem* TMenu::FindItem(UINT value, bool byHandle) const {
  std::vector<TMenuItem*> stack{items_};
  while (!stack.empty()) {
    TMenuItem* i = stack.back();
    stack.pop_back();
    if (byHandle ? (i->handle_ && reinterpret_cast<UINT_PTR>(i->handle_) == value) : i->command_ == value) return i;
    for (TMenuItem* c : i->items_) stack.push_back(c);
  }
  return nullptr;
}

void TMenuItem::SetAction(TBasicAction* a) {
  if (!a) {
    delete actionLink_;
    actionLink_ = nullptr;
    return;
  }
  if (!actionLink_) actionLink_ = NewActionLink();
  actionLink_->SetAction(a);
  actionLink_->SetOnChange(TNotifyEvent::Func([this](TObject* s) { ActionChange(static_cast<TBasicAction*>(s), false); }));
  a->FreeNotification(this);
  ActionChange(a, true);
}

TMenuActionLink* TMenuItem::NewActionLink() { return new TMenuActionLink(this); }

TMenuActionLink::TMenuActionLink(TMenuItem* item) : TActionLink(item) {}

TMenuItem* TMenuActionLink::Item() const { return static_cast<TMenuItem*>(client_); }

bool TMenuActionLink::IsCaptionLinked() const {
  // Captions differing only in accelerator marks or case are the same.
  return TActionLink::IsCaptionLinked() &&
         SameText(StripHotkey(Item()->Caption()), StripHotkey(static_cast<TCustomAction*>(action_)->Caption()));
}

bool TMenuActionLink::IsHintLinked() const {
  return TActionLink::IsHintLinked() && Item()->Hint() == static_cast<TCustomAction*>(action_)->Hint();
}

void TMenuItem::ActionChange(TBasicAction* sender, bool checkDefaults) {
  if (!sender || !sender->Is<TCustomAction>()) return;
  auto* a = static_cast<TCustomAction*>(sender);
  if (!checkDefaults || caption_.empty()) SetCaption(a->Caption());
  if (!checkDefaults || enabled_) SetEnabled(a->Enabled());
  if (!checkDefaults || !checked_) SetChecked(a->Checked());
  if (!checkDefaults || visible_) SetVisible(a->Visible());
  if (!checkDefaults || hint_.empty()) SetHint(a->Hint());
  if (!checkDefaults || shortCut_ == 0) SetShortCut(a->ShortCut());
}

void TMenuItem::Notification(TComponent* c, TOperation op) {
  TComponent::Notification(c, op);
  if (op == opRemove && actionLink_ && c == actionLink_->Action()) {
    delete actionLink_;
    actionLink_ = nullptr;
  }
}

void TMenuItem::InitiateAction() {
  if (actionLink_) actionLink_->Update();
  for (TMenuItem* c : std::vector<TMenuItem*>(items_)) c->InitiateAction();
}

void TMenuItem::Click() {
  if (!enabled_) return;
  if (actionLink_ && actionLink_->Action() && !OnClick) {
    actionLink_->Execute(this);
    return;
  }
  if (OnClick) OnClick(this);
}

void TMenuItem::DrawItem(HDC dc, RECT rect, bool selected) {
  if (OnDrawItem) {
    OnDrawItem(this, dc, rect, selected);
    return;
  }
  FillRect(dc, &rect, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  if (IsLine()) {
    RECT line{rect.left, (rect.top + rect.bottom) / 2, rect.right, (rect.top + rect.bottom) / 2 + 2};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(!enabled_ ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  RECT t{rect.left + 18, rect.top, rect.right - 10, rect.bottom};
  DrawTextA(dc, caption_.c_str(), int(caption_.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS);
  if (shortCut_) {
    AnsiString s = ShortCutToText(shortCut_);
    DrawTextA(dc, s.c_str(), int(s.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  }
}

void TMenuItem::MeasureItem(HDC dc, int& width, int& height) {
  if (IsLine()) {
    height = 8;
  } else {
    RECT r{0, 0, 0, 0};
    AnsiString text = caption_ + (shortCut_ ? "    " + ShortCutToText(shortCut_) : AnsiString());
    DrawTextA(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    width = r.right + 28;
    height = std::max<int>(r.bottom + 4, GetSystemMetrics(SM_CYMENU));
  }
  if (OnMeasureItem) OnMeasureItem(this, dc, width, height);
}

// ---------------------------------------------------------------- TMenu

TMenu::TMenu(TComponent* owner) : TComponent(owner) {
  items_ = new TMenuItem(nullptr);
  items_->menu_ = this;
}

TMenu::~TMenu() {
  TMenuItem* root = items_;
  items_ = nullptr;
  root->menu_ = nullptr;
  // The root's submenu handle is this menu's handle.
  if (root->handle_ == handle_) root->handle_ = nullptr;
  delete root;
  if (handle_) DestroyMenu(handle_);
}

HMENU TMenu::CreateMenuHandle() { return CreatePopupMenu(); }

HMENU TMenu::Handle() {
  if (!handle_) {
    handle_ = CreateMenuHandle();
    items_->handle_ = handle_;
    items_->RebuildHandle();
  }
  return handle_;
}

void TMenu::SetOwnerDraw(bool v) {
  if (v == ownerDraw_) return;
  ownerDraw_ = v;
  items_->RebuildHandle();
}

bool TMenu::DispatchCommand(UINT command) {
  TMenuItem* i = FindItem(command, false);
  if (!i || !i->items_.empty()) return false;
  i->Click();
  return true;
}

bool TMenu::IsShortCut(WORD key, TShiftState shift) {
  TShortCut sc = ::ShortCut(key, shift);
  if (!sc) return false;
  std::vector<TMenuItem*> stack{items_};
  while (!stack.empty()) {
    TMenuItem* i = stack.back();
    stack.pop_back();
    if (i != items_ && i->shortCut_ == sc && i->enabled_ && i->visible_ && i->items_.empty()) {
      i->InitiateAction();
      i->Click();
      return true;
    }
    for (TMenuItem* c : i->items_) stack.push_back(c);
  }
  return false;
}

void TMenu::MenuChanged(TMenuItem*, bool) {
  if (OnChange) OnChange(this);
}

HMENU TMainMenu::CreateMenuHandle() { return CreateMenu(); }

void TMainMenu::MenuChanged(TMenuItem* source, bool rebuild) {
  TMenu::MenuChanged(source, rebuild);
  if (window_ && IsWindow(window_)) DrawMenuBar(window_);
}

// ---------------------------------------------------------------- TPopupMenu

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {
  InstallPopupHandler();
  if (!PopupList) PopupList = new TPopupList();
  PopupList->Add(this);
}

TPopupMenu::~TPopupMenu() {
  if (PopupList) PopupList->Remove(this);
}

HMENU TPopupMenu::CreateMenuHandle() { return CreatePopupMenu(); }

void TPopupMenu::Popup(int x, int y) {
  popupPoint_ = POINT{x, y};
  if (OnPopup) OnPopup(this);
  items_->InitiateAction();
  UINT align = alignment_ == paRight ? TPM_RIGHTALIGN : alignment_ == paCenter ? TPM_CENTERALIGN : TPM_LEFTALIGN;
  if (!PopupList) PopupList = new TPopupList();
  TrackPopupMenu(Handle(), align | TPM_RIGHTBUTTON, x, y, 0, PopupList->Window(), nullptr);
}

// ---------------------------------------------------------------- TPopupList

TPopupList::TPopupList() {
  instance_ = MakeObjectInstance([this](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    TMessage m{msg, w, l, 0};
    try {
      WndProc(m);
    } catch (...) {
      HandleControlException(this);
    }
    if (msg == WM_NCDESTROY && h == window_) window_ = nullptr;
    return m.Result;
  });
}

TPopupList::~TPopupList() {
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
  FreeObjectInstance(instance_);
  if (PopupList == this) PopupList = nullptr;
}

HWND TPopupList::Window() {
  if (window_ && IsWindow(window_)) return window_;
  HINSTANCE inst = GetModuleHandleA(nullptr);
  WNDCLASSA wc;
  if (!GetClassInfoA(inst, "TPopupList", &wc)) {
    wc = WNDCLASSA();
    wc.lpfnWndProc = win::ProcFromFunctionA(&DefWindowProcA);
    wc.hInstance = inst;
    wc.lpszClassName = "TPopupList";
    RegisterClassA(&wc);
  }
  window_ = CreateWindowExA(0, "TPopupList", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, inst, nullptr);
  SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(instance_));
  return window_;
}

void TPopupList::Add(TPopupMenu* m) {
  if (std::find(menus_.begin(), menus_.end(), m) == menus_.end()) menus_.push_back(m);
}

void TPopupList::Remove(TPopupMenu* m) { std::erase(menus_, m); }

void TPopupList::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_COMMAND:
      for (TPopupMenu* p : std::vector<TPopupMenu*>(menus_))
        if (p->DispatchCommand(LOWORD(m.WParam))) return;
      break;
    case WM_INITMENUPOPUP:
      for (TPopupMenu* p : menus_)
        if (TMenuItem* i = p->FindItem(UINT(reinterpret_cast<UINT_PTR>(reinterpret_cast<HMENU>(m.WParam))), true)) {
          i->InitiateAction();
          return;
        }
      break;
    case WM_MENUSELECT: {
      UINT id = LOWORD(m.WParam), flags = HIWORD(m.WParam);
      HMENU menu = reinterpret_cast<HMENU>(m.LParam);
      TMenuItem* found = nullptr;
      for (TPopupMenu* p : menus_) {
        if (flags & MF_POPUP) {
          HMENU sub = menu ? GetSubMenu(menu, int(id)) : nullptr;
          if (sub) found = p->FindItem(UINT(reinterpret_cast<UINT_PTR>(sub)), true);
        } else {
          found = p->FindItem(id, false);
        }
        if (found) break;
      }
      if (Application) Application->SetHint(found ? GetLongHint(found->Hint()) : AnsiString());
      if (found) return;
      break;
    }
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
      if (d && d->CtlType == ODT_MENU) {
        auto* item = reinterpret_cast<TMenuItem*>(d->itemData);
        for (TPopupMenu* p : menus_)
          if (p->FindItem(item ? item->Command() : 0, false) == item && item) {
            item->DrawItem(d->hDC, d->rcItem, d->itemState & ODS_SELECTED);
            m.Result = 1;
            return;
          }
      }
      break;
    }
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
      if (mi && mi->CtlType == ODT_MENU) {
        auto* item = reinterpret_cast<TMenuItem*>(mi->itemData);
        for (TPopupMenu* p : menus_)
          if (item && p->FindItem(item->Command(), false) == item) {
            HDC dc = GetDC(window_);
            HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
            int w = int(mi->itemWidth), h = int(mi->itemHeight);
            item->MeasureItem(dc, w, h);
            SelectObject(dc, old);
            ReleaseDC(window_, dc);
            mi->itemWidth = UINT(w);
            mi->itemHeight = UINT(h);
            m.Result = 1;
            return;
          }
      }
      break;
    }
    default:
      break;
  }
  m.Result = DefWindowProcA(window_, m.Msg, m.WParam, m.LParam);
}
