/*
 * Keeps menus as trees of TMenuItem objects and mirrors each tree into platform menu handles.
 * Every TMenu owns a root item that shares the menu's handle. An item's submenu handle is made
 * lazily by Handle and rebuilt from its visible children whenever a setter calls MenuChanged,
 * which then tells the TMenu. Each item carries a command number from NextCommand, and owner-drawn
 * items carry a pointer to themselves, so platform messages are matched back by FindItem and
 * HoldsItem. Popup menus register in the global PopupList, whose hidden window owns each
 * TrackPopupMenu call and passes command, select, draw and measure messages to the registered
 * menus in turn.
 */
#include "classlib/Menus.h"

#include <algorithm>
#include <cctype>

#include "classlib/Forms.h"
#include "platform/controls/controls.h"
#include "platform/controls/menu.h"

// Created by the first TPopupMenu constructed or by Popup, and reset to null by the list's own
// destructor.
TPopupList* PopupList = nullptr;

namespace {

// Command numbers are handed out once per item, never twice in a process.
UINT NextCommand() {
  static UINT next = 0;
  // Numbers run from 1 to 0x7FFF and then start again at 1, so they are never 0 and fit the low
  // word that WM_COMMAND delivers.
  next = next >= 0x7FFF ? 1 : next + 1;
  return next;
}

struct KeyName {
  WORD key;
  const char* name;
};
// Fixed names for keys, checked before every other rule in KeyText.
constexpr KeyName kKeyNames[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"},   {VK_ESCAPE, "Esc"},   {VK_RETURN, "Enter"}, {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"},     {VK_HOME, "Home"},    {VK_LEFT, "Left"},
    {VK_UP, "Up"},     {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},  {VK_INSERT, "Ins"},   {VK_DELETE, "Del"},
};

AnsiString KeyText(WORD key) {
  for (const KeyName& k : kKeyNames)
    if (k.key == key) return k.name;
  // Digits and capital letters name themselves: 'A' gives "A".
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return AnsiString(1, char(key));
  // Function keys by offset from F1: VK_F1 + 3 gives "F4", up to F24.
  if (key >= VK_F1 && key <= VK_F1 + 23) return "F" + std::to_string(key - VK_F1 + 1);
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return "Num " + std::to_string(key - VK_NUMPAD0);
  // Any other key is named by the platform through its scan code, shifted into the high word as
  // GetKeyNameTextA expects. A key without a scan code gets an empty name, and ShortCutToText then
  // gives no text at all.
  UINT scan = MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
  if (!scan) return AnsiString();
  char buf[64] = {};
  int n = GetKeyNameTextA(LONG(scan << 16), buf, sizeof buf);
  return AnsiString(buf, size_t(std::max(0, n)));
}

// Compares byte by byte without letter case; each byte goes through uint8_t because toupper is
// undefined for negative char values.
bool SameText(const AnsiString& a, const AnsiString& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(uint8_t(a[i])) != std::toupper(uint8_t(b[i]))) return false;
  return true;
}

bool PopupHandlerInstalled = false;

void InstallPopupHandler() {
  // The handler is installed once per process; it returns false for anything that is not a
  // TPopupMenu with AutoPopup on.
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
  // Only the low byte holds the key, so a code above 0xFF gives 0, meaning no shortcut; modifiers
  // are ORed above it: 'S' with Ctrl gives 'S' | scCtrl.
  if (key & 0xFF00) return 0;
  TShortCut s = key;
  if (shift.Contains(ssShift)) s |= scShift;
  if (shift.Contains(ssCtrl)) s |= scCtrl;
  if (shift.Contains(ssAlt)) s |= scAlt;
  return s;
}

AnsiString ShortCutToText(TShortCut shortCut) {
  // Only the low byte names the key; if it has no name the whole text is empty, even with
  // modifiers set.
  AnsiString name = KeyText(WORD(shortCut & 0xFF));
  if (name.empty()) return AnsiString();
  AnsiString prefix;
  // Modifiers are always written in the order Shift, Ctrl, Alt, as in "Shift+Ctrl+S".
  if (shortCut & scShift) prefix += "Shift+";
  if (shortCut & scCtrl) prefix += "Ctrl+";
  if (shortCut & scAlt) prefix += "Alt+";
  return prefix + name;
}

TShortCut TextToShortCut(const AnsiString& text) {
  AnsiString rest = text;
  TShortCut mods = 0;
  for (;;) {
    // Prefixes may come in any order and letter case. The strict size test leaves a bare "Ctrl+"
    // unconsumed, so it falls through to the key search and gives 0.
    if (rest.size() > 6 && SameText(rest.substr(0, 6), "Shift+")) { mods |= scShift; rest = rest.substr(6); }
    else if (rest.size() > 5 && SameText(rest.substr(0, 5), "Ctrl+")) { mods |= scCtrl; rest = rest.substr(5); }
    else if (rest.size() > 4 && SameText(rest.substr(0, 4), "Alt+")) { mods |= scAlt; rest = rest.substr(4); }
    else break;
  }
  if (rest.empty()) return 0;
  // Finds the key by naming each code from 8 to 254 with KeyText and comparing, so "ctrl+s" gives
  // 'S' | scCtrl. The lowest matching code wins, and each call may ask the platform for a name.
  for (WORD key = 8; key < 255; ++key)
    if (SameText(KeyText(key), rest)) return TShortCut(key | mods);
  return 0;
}

AnsiString StripHotkey(const AnsiString& text) {
  AnsiString out;
  for (size_t i = 0; i < text.size(); ++i) {
    // "&F" keeps only "F", "&&" keeps one "&", and a trailing "&" is dropped: "A&&B" gives "A&B",
    // and "&File" gives "File".
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    else if (text[i] == '&') continue;
    out += text[i];
  }
  return out;
}

// ---------------------------------------------------------------- TMenuItem

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), command_(NextCommand()) {}

TMenuItem::~TMenuItem() {
  // Marking the item as destroying first makes Remove and MenuChanged skip rebuilds while children
  // and the parent link are torn down.
  SetState(csDestroying, true);
  delete actionLink_;
  actionLink_ = nullptr;
  // Children not owned by anyone go with their parent item.
  while (!items_.empty()) {
    TMenuItem* c = items_.back();
    items_.pop_back();
    // Clearing the child's parent first keeps its destructor from calling Remove on this item
    // again; children with an owner are only detached.
    c->parent_ = nullptr;
    if (!c->Owner()) delete c;
  }
  if (parent_) parent_->Remove(this);
  if (handle_) DestroyMenu(handle_);
}

TComponent* TMenuItem::GetParentComponent() const {
  // Items directly under a menu's root report the TMenu as their parent, deeper items their parent
  // item.
  if (parent_ && parent_->menu_) return parent_->menu_;
  return parent_;
}

void TMenuItem::SetParentComponent(TComponent* parent) {
  if (parent_) return;  // read again into an item that is in place
  // A TMenu takes the item into its root item; any other parent type leaves it unattached.
  if (auto* m = dynamic_cast<TMenu*>(parent)) m->Items()->Add(this);
  else if (auto* i = dynamic_cast<TMenuItem*>(parent)) i->Add(this);
}

void TMenuItem::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // Only children owned by root are handed to proc.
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
  // Each setter like this returns early on an unchanged value so no rebuild happens; otherwise
  // MenuChanged refreshes the platform menu.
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
  // Siblings cleared above are not rebuilt one by one; MenuChanged rebuilds the parent's handle,
  // which reads their new flags.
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
  // Every sibling, this item included, loses its default mark first, so this setter leaves at most
  // one default among siblings.
  if (v && parent_)
    for (TMenuItem* s : parent_->items_) s->default_ = false;
  default_ = v;
  MenuChanged(true);
}
void TMenuItem::SetRadioItem(bool v) {
  // RadioItem and ImageIndex rebuild even when the value did not change.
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
  // Out-of-range indexes throw EMenuError rather than returning null.
  if (index < 0 || index >= int(items_.size()))
    throw EMenuError("Menu index out of range");
  return items_[size_t(index)];
}

int TMenuItem::IndexOf(TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : int(it - items_.begin());
}

void TMenuItem::Add(TMenuItem* item) { Insert(int(items_.size()), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item) return;
  // An item may sit under one parent only; Remove it before inserting it elsewhere.
  if (item->parent_) throw EMenuError("Menu inserted twice");
  // The index is clamped: -5 inserts at the front, and 100 with three children appends at the end.
  index = std::clamp(index, 0, int(items_.size()));
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  MenuChanged(true);
}

void TMenuItem::Remove(TMenuItem* item) {
  int i = IndexOf(item);
  // Removing an item that is not a child does nothing.
  if (i < 0) return;
  items_.erase(items_.begin() + i);
  item->parent_ = nullptr;
  // No rebuild while this item itself is being destroyed.
  if (!ComponentState().Contains(csDestroying)) MenuChanged(true);
}

void TMenuItem::Delete(int index) { Remove(Items(index)); }

void TMenuItem::Clear() {
  while (!items_.empty()) {
    TMenuItem* c = items_.back();
    Remove(c);
    // Free is called on every child here, whatever its owner.
    c->Free();
  }
}

TMenuItem* TMenuItem::Find(const AnsiString& caption) const {
  // Matches direct children only, ignoring accelerator marks and letter case: "&File" finds an
  // item captioned "file".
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
  // The handle is made on first use and filled at once from the children.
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
  // Only the root of a menu with top-level items counts as the bar, where shortcut text is left
  // off.
  bool top = menu && menu->TopLevelItems() && !parent_;
  for (TMenuItem* c : items_)
    if (c->visible_) c->AppendTo(handle_, top);
}

void TMenuItem::AppendTo(HMENU menu, bool topLevel) {
  UINT flags = 0;
  TMenu* m = GetParentMenu();
  if (IsLine()) flags |= MF_SEPARATOR;
  // An owner-drawn menu draws its separators too.
  if (m && (m->OwnerDraw() || (m->Images() && !IsLine()))) flags |= MF_OWNERDRAW;
  if (checked_) flags |= MF_CHECKED;
  if (!enabled_) flags |= MF_GRAYED;
  AnsiString text = caption_;
  // Shortcut text follows a tab only on leaf items inside a popup.
  if (shortCut_ && items_.empty() && !topLevel) text += "\t" + ShortCutToText(shortCut_);
  UINT_PTR id = command_;
  // An item with children becomes a submenu whose identifier is its own handle. An existing handle
  // is rebuilt first so its content is current; a missing one is built by Handle.
  if (!items_.empty()) {
    flags |= MF_POPUP;
    if (handle_) RebuildHandle();
    id = reinterpret_cast<UINT_PTR>(Handle());
  }
  if (flags & MF_OWNERDRAW) {
    // The item data is this pointer; HoldsItem checks it before any draw or measure message uses
    // it.
    AppendMenuA(menu, flags, id, reinterpret_cast<LPCSTR>(this));
    // The platform keeps the text of an owner-drawn item too: its accelerator
    // letter still works and the item can be found by its name.
    if (!IsLine()) {
      MENUITEMINFOA info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_STRING;
      info.dwTypeData = text.data();
      // The item just appended is the last one, at position count - 1.
      SetMenuItemInfoA(menu, UINT(GetMenuItemCount(menu) - 1), TRUE, &info);
    }
  } else {
    AppendMenuA(menu, flags, id, text.c_str());
  }
  // The same position rule marks the default item.
  if (default_) SetMenuDefaultItem(menu, UINT(GetMenuItemCount(menu) - 1), TRUE);
}

void TMenuItem::MenuChanged(bool rebuild) {
  // Setters on an item being destroyed do not touch handles.
  if (ComponentState().Contains(csDestroying)) return;
  // The item's flags live in its parent's handle, so the parent is rebuilt; the root has no parent
  // and rebuilds itself.
  if (parent_) parent_->RebuildHandle();
  else RebuildHandle();
  if (TMenu* m = GetParentMenu()) m->MenuChanged(this, rebuild);
}

TMenuItem* TMenu::FindItem(UINT value, bool byHandle) const {
  // Searches the whole tree depth-first with an explicit stack; byHandle compares submenu handles,
  // otherwise command numbers.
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
  // A null action drops the link.
  if (!a) {
    delete actionLink_;
    actionLink_ = nullptr;
    return;
  }
  if (!actionLink_) actionLink_ = NewActionLink();
  actionLink_->SetAction(a);
  // Later changes of the action are applied with checkDefaults false, so they overwrite every
  // property. FreeNotification makes Notification drop the link when the action is freed.
  actionLink_->SetOnChange(TNotifyEvent::Func([this](TObject* s) { ActionChange(static_cast<TBasicAction*>(s), false); }));
  a->FreeNotification(this);
  // The first apply uses checkDefaults true, keeping values already set on the item.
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
  // A hint counts as linked only while it equals the action's hint exactly, letter case included.
  return TActionLink::IsHintLinked() && Item()->Hint() == static_cast<TCustomAction*>(action_)->Hint();
}

void TMenuItem::ActionChange(TBasicAction* sender, bool checkDefaults) {
  if (!sender || !sender->Is<TCustomAction>()) return;
  auto* a = static_cast<TCustomAction*>(sender);
  // With checkDefaults, a property is taken from the action only while it still has its
  // default-like value: empty caption, enabled, unchecked, visible, empty hint, no shortcut. An
  // item already captioned "Open" keeps it; an empty one takes the action's caption.
  if (!checkDefaults || caption_.empty()) SetCaption(a->Caption());
  if (!checkDefaults || enabled_) SetEnabled(a->Enabled());
  if (!checkDefaults || !checked_) SetChecked(a->Checked());
  if (!checkDefaults || visible_) SetVisible(a->Visible());
  if (!checkDefaults || hint_.empty()) SetHint(a->Hint());
  if (!checkDefaults || shortCut_ == 0) SetShortCut(a->ShortCut());
}

void TMenuItem::Notification(TComponent* c, TOperation op) {
  TComponent::Notification(c, op);
  // When the linked action is freed, the link goes too, so it never refers to a freed action.
  if (op == opRemove && actionLink_ && c == actionLink_->Action()) {
    delete actionLink_;
    actionLink_ = nullptr;
  }
}

void TMenuItem::InitiateAction() {
  if (actionLink_) actionLink_->Update();
  // Walks a copy of the children, so an update that adds or removes items does not break the loop.
  for (TMenuItem* c : std::vector<TMenuItem*>(items_)) c->InitiateAction();
}

void TMenuItem::Click() {
  // A disabled item ignores clicks. An OnClick handler runs instead of the action; the action runs
  // only when there is none.
  if (!enabled_) return;
  if (actionLink_ && actionLink_->Action() && !OnClick) {
    actionLink_->Execute(this);
    return;
  }
  if (OnClick) OnClick(this);
}

TOwnerDrawState OwnerDrawStateFromBits(UINT itemState) { return TOwnerDrawState::FromBits(itemState & 0x1FFF); }

bool TMenuItem::IsTopLevel() const {
  TMenu* m = GetParentMenu();
  // Only direct children of the root of a menu with top-level items are on the bar.
  return m && m->TopLevelItems() && parent_ && !parent_->parent_;
}

TOwnerDrawState TMenuItem::OwnState(bool selected) const {
  TOwnerDrawState s;
  if (selected) s.Include(odSelected);
  // A disabled item gets both odGrayed and odDisabled.
  if (!enabled_) s.Include(odGrayed).Include(odDisabled);
  if (checked_) s.Include(odChecked);
  if (default_) s.Include(odDefault);
  return s;
}

int TMenuItem::GlyphWidth() const {
  TMenu* m = GetParentMenu();
  // Without images the glyph column is 16 pixels wide.
  return m && m->Images() ? m->Images()->Width() : 16;
}

namespace {
// The glyph column sits kGlyphLeft pixels in; the text follows kGlyphGap
// pixels after it and stops kTextRight pixels before the right edge.
constexpr int kGlyphLeft = 2;
constexpr int kGlyphGap = 6;
constexpr int kTextRight = 10;
constexpr int kBarPadding = 6;
constexpr int kShortCutGap = 16;
}  // namespace

UINT PopupAlignmentFlags(TMenu* m) {
  // Only popup menus align their text; every other menu draws it left-aligned.
  if (!m || !m->Is<TPopupMenu>()) return DT_LEFT;
  switch (static_cast<TPopupMenu*>(m)->Alignment()) {
    case paRight: return DT_RIGHT;
    case paCenter: return DT_CENTER;
    default: return DT_LEFT;
  }
}

RECT TMenuItem::TextRect(RECT r, bool topLevel) const {
  // Without images and with an item rect from 0 to 200, popup text spans 24 to 190 (2 + 16 + 6 in,
  // 10 off the right edge); on the bar it spans 6 to 194.
  if (topLevel) return RECT{r.left + kBarPadding, r.top, r.right - kBarPadding, r.bottom};
  return RECT{r.left + kGlyphLeft + GlyphWidth() + kGlyphGap, r.top, r.right - kTextRight, r.bottom};
}

void TMenuItem::DrawItem(HDC dc, RECT rect, bool selected) {
  if (OnDrawItem) {
    OnDrawItem(this, dc, rect, selected);
    return;
  }
  // The canvas only borrows the caller's device context and is detached from it before it goes out
  // of scope.
  TCanvas canvas;
  canvas.SetHandle(dc);
  if (Screen) canvas.SetFont(Screen->MenuFont());
  AdvancedDrawItem(&canvas, rect, OwnState(selected), IsTopLevel());
  canvas.SetHandle(nullptr);
}

void TMenuItem::DispatchDrawItem(HDC dc, RECT rect, UINT itemState) {
  TCanvas canvas;
  canvas.SetHandle(dc);
  if (Screen) canvas.SetFont(Screen->MenuFont());
  // Uses the state bits sent by the platform rather than the item's own flags.
  AdvancedDrawItem(&canvas, rect, OwnerDrawStateFromBits(itemState), IsTopLevel());
  canvas.SetHandle(nullptr);
}

void TMenuItem::DispatchMeasureItem(HDC dc, int& width, int& height) {
  HGDIOBJ old = nullptr;
  // The menu font is selected for measuring, and the previous object is restored afterwards.
  if (Screen) old = SelectObject(dc, Screen->MenuFont()->Handle());
  MeasureItem(dc, width, height);
  if (old) SelectObject(dc, old);
}

void TMenuItem::AdvancedDrawItem(TCanvas* canvas, RECT rect, TOwnerDrawState state, bool topLevel) {
  // Drawing hooks take priority in this order: OnAdvancedDrawItem, then OnDrawItem, then the
  // default drawing below.
  if (OnAdvancedDrawItem) {
    OnAdvancedDrawItem(this, canvas, rect, state);
    return;
  }
  if (OnDrawItem) {
    OnDrawItem(this, canvas->Handle(), rect, state.Contains(odSelected));
    return;
  }
  bool selected = state.Contains(odSelected);
  bool disabled = state.Contains(odDisabled) || state.Contains(odGrayed);
  TBrush* brush = canvas->Brush();
  brush->SetStyle(bsSolid);
  brush->SetColor(selected ? clHighlight : clMenu);
  canvas->FillRect(rect);
  if (IsLine()) {
    // A separator is an etched line across the middle of the row.
    RECT line{rect.left, (rect.top + rect.bottom) / 2 - 1, rect.right, (rect.top + rect.bottom) / 2 + 1};
    DrawEdge(canvas->Handle(), &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  TMenu* menu = GetParentMenu();
  TCustomImageList* images = menu ? menu->Images() : nullptr;
  // An image is drawn only when its index falls inside the image list.
  bool hasImage = images && imageIndex_ >= 0 && imageIndex_ < images->Count();
  if (!topLevel) {
    // The glyph column: the image (pushed in when checked) or a check mark.
    RECT glyph{rect.left + kGlyphLeft, rect.top, rect.left + kGlyphLeft + GlyphWidth(), rect.bottom};
    if (hasImage) {
      // Images are centred vertically: a 20-pixel row with 16-pixel images gives y = top + 2.
      int y = glyph.top + (glyph.bottom - glyph.top - images->Height()) / 2;
      if (state.Contains(odChecked)) {
        RECT frame{glyph.left - 1, y - 1, glyph.left + images->Width() + 1, y + images->Height() + 1};
        DrawEdge(canvas->Handle(), &frame, BDR_SUNKENOUTER, BF_RECT);
      }
      images->Draw(canvas, glyph.left, y, imageIndex_, !disabled);
    } else if (state.Contains(odChecked)) {
      // The check box is at most 13 pixels, smaller in shorter rows, and centred in the glyph
      // column; radio items get a bullet instead of a tick.
      int s = std::min<int>(13, int(rect.bottom - rect.top));
      RECT box{glyph.left + (glyph.right - glyph.left - s) / 2, glyph.top + (glyph.bottom - glyph.top - s) / 2, 0, 0};
      box.right = box.left + s;
      box.bottom = box.top + s;
      DrawFrameControl(canvas->Handle(), &box, DFC_MENU, radioItem_ ? DFCS_MENUBULLET : DFCS_MENUCHECK);
    }
  } else if (hasImage) {
    images->Draw(canvas, rect.left + kBarPadding, rect.top + (rect.bottom - rect.top - images->Height()) / 2,
                 imageIndex_, !disabled);
  }
  // The caption and the shortcut text, in the colours of the state.
  TFont* font = canvas->Font();
  TFontStyles styles = font->Style();
  if (state.Contains(odDefault)) styles.Include(fsBold);
  font->SetStyle(styles);
  font->SetColor(disabled ? clGrayText : selected ? clHighlightText : clMenuText);
  brush->SetStyle(bsClear);
  RECT text = TextRect(rect, topLevel);
  // The extra shift matches the width MeasureItem adds for a bar image.
  if (topLevel && hasImage) text.left += images->Width() + 2;
  UINT flags = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS | (topLevel ? DT_CENTER : PopupAlignmentFlags(menu));
  // odNoAccel hides the accelerator underline.
  if (state.Contains(odNoAccel)) flags |= DT_HIDEPREFIX;
  HDC dc = canvas->Handle();
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(font->Color()));
  if (!caption_.empty()) DrawTextA(dc, caption_.c_str(), int(caption_.size()), &text, flags);
  if (shortCut_ && !topLevel) {
    AnsiString s = ShortCutToText(shortCut_);
    // The shortcut text is drawn right-aligned in the same rectangle as the caption.
    DrawTextA(dc, s.c_str(), int(s.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  }
}

void TMenuItem::MeasureItem(HDC dc, int& width, int& height) {
  if (IsLine()) {
    // Separators set only the height; the width stays as passed in.
    height = 8;
  } else {
    bool topLevel = IsTopLevel();
    UINT flags = DT_CALCRECT | DT_NOCLIP | DT_EXPANDTABS | DT_SINGLELINE | (topLevel ? DT_LEFT : PopupAlignmentFlags(GetParentMenu()));
    RECT r{0, 0, 0, 0};
    // An empty caption is measured as a space so the row still gets a text height.
    AnsiString text = caption_.empty() ? AnsiString(" ") : caption_;
    DrawTextA(dc, text.c_str(), int(text.size()), &r, flags);
    int textHeight = r.bottom - r.top;
    TMenu* menu = GetParentMenu();
    TCustomImageList* images = menu ? menu->Images() : nullptr;
    if (topLevel) {
      width = (r.right - r.left) + 2 * kBarPadding;
      if (images && imageIndex_ >= 0) width += images->Width() + 2;
    } else {
      // A 16-pixel glyph and a 50-pixel caption give 2 + 16 + 6 + 50 + 10 = 84; a 30-pixel
      // shortcut adds 16 + 30, for 130.
      width = kGlyphLeft + GlyphWidth() + kGlyphGap + (r.right - r.left) + kTextRight;
      if (shortCut_) {
        AnsiString s = ShortCutToText(shortCut_);
        RECT sr{0, 0, 0, 0};
        DrawTextA(dc, s.c_str(), int(s.size()), &sr, flags);
        width += kShortCutGap + (sr.right - sr.left);
      }
      // Popup rows are at least the system menu height and at least four pixels taller than the
      // text and the images; bar items keep the height passed in.
      height = std::max<int>(textHeight + 4, GetSystemMetrics(SM_CYMENU));
      if (images) height = std::max(height, images->Height() + 4);
    }
  }
  // OnMeasureItem gets the computed size last and may change it.
  if (OnMeasureItem) OnMeasureItem(this, dc, width, height);
}

// ---------------------------------------------------------------- TMenu

TMenu::TMenu(TComponent* owner) : TComponent(owner) {
  // The root item has no owner; the menu deletes it in its destructor.
  items_ = new TMenuItem(nullptr);
  items_->menu_ = this;
}

TMenu::~TMenu() {
  TMenuItem* root = items_;
  items_ = nullptr;
  root->menu_ = nullptr;
  // The root's submenu handle is this menu's handle.
  if (root->handle_ == handle_) root->handle_ = nullptr;
  // Deleting the root also deletes its children that have no owner.
  delete root;
  // Clearing the root's copy of the handle above keeps this handle from being destroyed twice.
  if (handle_) DestroyMenu(handle_);
}

// Popup-style handle by default; TMainMenu makes a bar instead.
HMENU TMenu::CreateMenuHandle() { return CreatePopupMenu(); }

HMENU TMenu::Handle() {
  if (!handle_) {
    handle_ = CreateMenuHandle();
    // The root shares the handle so its children fill the menu itself.
    items_->handle_ = handle_;
    items_->RebuildHandle();
  }
  return handle_;
}

void TMenu::DeclareProperties(TPropertyList& p) {
  p.Prop("OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw).Default(0);
  p.Prop("Images", &TMenu::Images, &TMenu::SetImages);
}

void TMenu::SetImages(TCustomImageList* images) {
  if (images == images_) return;
  // Free notification moves from the old list to the new one, so Notification can clear the
  // pointer when the list is freed.
  if (images_) images_->RemoveFreeNotification(this);
  images_ = images;
  if (images_) images_->FreeNotification(this);
  // Items are owner-drawn while the menu has images.
  items_->RebuildHandle();
  MenuChanged(nullptr, true);
}

void TMenu::Notification(TComponent* c, TOperation op) {
  TComponent::Notification(c, op);
  if (op == opRemove && c == images_) {
    // Losing the image list turns image items back into ordinary ones on rebuild, unless OwnerDraw
    // is set.
    images_ = nullptr;
    if (items_) items_->RebuildHandle();
  }
}

bool TMenu::HoldsItem(const TMenuItem* item) const {
  std::vector<TMenuItem*> stack{items_};
  while (!stack.empty()) {
    TMenuItem* i = stack.back();
    stack.pop_back();
    // The root is excluded, so only real items count.
    if (i == item && i != items_) return true;
    for (TMenuItem* c : i->items_) stack.push_back(c);
  }
  return false;
}

bool TMenu::DispatchDrawItem(const DRAWITEMSTRUCT& d) {
  // Only menu draw messages with item data are handled; the rest report false.
  if (d.CtlType != ODT_MENU || !d.itemData) return false;
  auto* item = reinterpret_cast<TMenuItem*>(d.itemData);
  // The data is only trusted when it is an item of this menu.
  if (!HoldsItem(item)) return false;
  item->DispatchDrawItem(d.hDC, d.rcItem, d.itemState);
  return true;
}

bool TMenu::DispatchMeasureItem(MEASUREITEMSTRUCT& m, HWND window) {
  if (m.CtlType != ODT_MENU || !m.itemData) return false;
  auto* item = reinterpret_cast<TMenuItem*>(m.itemData);
  if (!HoldsItem(item)) return false;
  HDC dc = GetDC(window);
  // Width and height start from the values the platform sent; negative results are stored as 0.
  int w = int(m.itemWidth), h = int(m.itemHeight);
  item->DispatchMeasureItem(dc, w, h);
  ReleaseDC(window, dc);
  m.itemWidth = UINT(std::max(w, 0));
  m.itemHeight = UINT(std::max(h, 0));
  return true;
}

bool TMenu::IsRightToLeft() const { return GetSystemMetrics(SM_MIDEASTENABLED) != 0 && biDiMode_ != bdLeftToRight; }

void TMenu::SetOwnerDraw(bool v) {
  // Only rebuilds the handle; OnChange is not fired.
  if (v == ownerDraw_) return;
  ownerDraw_ = v;
  items_->RebuildHandle();
}

bool TMenu::DispatchCommand(UINT command) {
  TMenuItem* i = FindItem(command, false);
  // Items with children open submenus, so commands for them are ignored.
  if (!i || !i->items_.empty()) return false;
  i->Click();
  return true;
}

bool TMenu::IsShortCut(WORD key, TShiftState shift) {
  TShortCut sc = ::ShortCut(key, shift);
  // Keys that make no shortcut match nothing.
  if (!sc) return false;
  std::vector<TMenuItem*> stack{items_};
  while (!stack.empty()) {
    TMenuItem* i = stack.back();
    stack.pop_back();
    // Only enabled, visible leaf items count. Children are pushed in order and popped from the
    // back, so among equal shortcuts the later sibling wins.
    if (i != items_ && i->shortCut_ == sc && i->enabled_ && i->visible_ && i->items_.empty()) {
      // Actions are updated before the click, so Click sees the current enabled state.
      i->InitiateAction();
      i->Click();
      return true;
    }
    for (TMenuItem* c : i->items_) stack.push_back(c);
  }
  return false;
}

void TMenu::MenuChanged(TMenuItem*, bool) {
  // The base only fires OnChange; source and rebuild are unused here.
  if (OnChange) OnChange(this);
}

HMENU TMainMenu::CreateMenuHandle() { return CreateMenu(); }

void TMainMenu::MenuChanged(TMenuItem* source, bool rebuild) {
  TMenu::MenuChanged(source, rebuild);
  // OnChange still fires while loading or destroying; only the redraw is skipped.
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  // The form that shows the menu (else the form that owns it) redraws its
  // menu bar.
  TWinControl* form = window_ && IsWindow(window_) ? FindControl(window_) : nullptr;
  // The form showing the menu is preferred, then a form that owns it. CM_MENUCHANGED lets that
  // form redraw; otherwise the bar of window_ is redrawn directly.
  if (!form || !form->Is<TCustomForm>()) form = Owner() && Owner()->Is<TCustomForm>() ? static_cast<TCustomForm*>(Owner()) : nullptr;
  if (form) form->Perform(CM_MENUCHANGED, 0, 0);
  else if (window_ && IsWindow(window_)) DrawMenuBar(window_);
}

// ---------------------------------------------------------------- TPopupMenu

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {
  // Every popup menu registers in the shared list so the list window's messages reach it.
  InstallPopupHandler();
  if (!PopupList) PopupList = new TPopupList();
  PopupList->Add(this);
}

TPopupMenu::~TPopupMenu() {
  if (PopupList) PopupList->Remove(this);
}

HMENU TPopupMenu::CreateMenuHandle() { return CreatePopupMenu(); }

void TPopupMenu::Popup(int x, int y) {
  // Order: store the point, let OnPopup adjust items, update actions, then show.
  popupPoint_ = POINT{x, y};
  if (OnPopup) OnPopup(this);
  items_->InitiateAction();
  UINT align = alignment_ == paRight ? TPM_RIGHTALIGN : alignment_ == paCenter ? TPM_CENTERALIGN : TPM_LEFTALIGN;
  if (!PopupList) PopupList = new TPopupList();
  // The list's hidden window owns the popup, so its commands and draw messages arrive in
  // TPopupList::WndProc.
  TrackPopupMenu(Handle(), align | TPM_RIGHTBUTTON, x, y, 0, PopupList->Window(), nullptr);
}

// ---------------------------------------------------------------- TPopupList

TPopupList::TPopupList() {
  instance_ = MakeObjectInstance([this](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    TMessage m{msg, w, l, 0};
    // Exceptions are handled here so none crosses the platform's window callback.
    try {
      WndProc(m);
    } catch (...) {
      HandleControlException(this);
    }
    // Once the window is gone, Window makes a new one on the next call.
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
  // The class is registered once with DefWindowProcA; the window is then pointed at instance_, so
  // messages during creation go to the default procedure.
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
  // A menu is listed only once.
  if (std::find(menus_.begin(), menus_.end(), m) == menus_.end()) menus_.push_back(m);
}

void TPopupList::Remove(TPopupMenu* m) { std::erase(menus_, m); }

void TPopupList::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_COMMAND:
      // A copy is walked because a click handler may create or destroy popup menus, which changes
      // the list.
      for (TPopupMenu* p : std::vector<TPopupMenu*>(menus_))
        if (p->DispatchCommand(LOWORD(m.WParam))) return;
      break;
    case WM_INITMENUPOPUP:
      // wParam holds the submenu about to open; its item and every item below it update their
      // actions.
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
        // For a submenu entry, id is its position, so the item is found through the handle
        // GetSubMenu returns; otherwise id is the command number.
        if (flags & MF_POPUP) {
          HMENU sub = menu ? GetSubMenu(menu, int(id)) : nullptr;
          if (sub) found = p->FindItem(UINT(reinterpret_cast<UINT_PTR>(sub)), true);
        } else {
          found = p->FindItem(id, false);
        }
        if (found) break;
      }
      // The hint follows the selection and is cleared when no item of these menus is selected.
      if (Application) Application->SetHint(found ? GetLongHint(found->Hint()) : AnsiString());
      if (found) return;
      break;
    }
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
      if (d)
        for (TPopupMenu* p : menus_)
          if (p->DispatchDrawItem(*d)) {
            // Result 1 tells the platform the item was drawn.
            m.Result = 1;
            return;
          }
      break;
    }
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
      if (mi)
        for (TPopupMenu* p : menus_)
          if (p->DispatchMeasureItem(*mi, Window())) {
            m.Result = 1;
            return;
          }
      break;
    }
    default:
      break;
  }
  // Unhandled messages, including WM_COMMAND or WM_MENUSELECT for items not found, go to the
  // default procedure.
  m.Result = DefWindowProcA(window_, m.Msg, m.WParam, m.LParam);
}
