// The skinned window's owner-drawn menu items: WM_MEASUREITEM and
// WM_DRAWITEM for the menus it owns, and the draw and measure events that
// class-library menu items get, all drawn over the skinned popup background.
#include <algorithm>

#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "platform/controls/menu.h"
#include "platform/rtl/scope.h"
#include "skin/SkinManage.h"
#include "skin/VeneerData.h"
#include "skin/VeneerForm.h"
#include "skin/VeneerMenu.h"
#include "skin/VeneerSubClass.h"

namespace {

// Sizes and paints owner-drawn menu items with the skin in two ways. MeasureMenuItem and
// DrawMenuItem answer the raw WM_MEASUREITEM and WM_DRAWITEM messages. MenuItemMeasure and
// MenuItemDraw are the class-library item events that HookMenuItems binds over a whole menu tree.
// SkinMenuComponent records each hooked menu in skinnedMenus_ and asks for a free notification, so
// Notification can drop the menu when it is removed. UnskinMenus unbinds only the handlers this
// object bound. DropDownText reads the drop-down that the window procedure recorded on
// WM_INITMENUPOPUP, so it depends on that message coming before the items are measured.
TDataSkinObject* MenuItemObject(TSkinData* d) {
  TDataSkinObject* o = d ? d->Object("MenuItem") : nullptr;
  return HasImage(o) ? o : nullptr;
}

// Returns the left width of the skin's "MenuItem" object, or 0 when there is no skin data or the
// object has no image.
int ItemMargin(TSkinData* d) {
  TDataSkinObject* o = MenuItemObject(d);
  return o ? o->LeftWidth : 0;
}

TCustomImageList* ImagesOf(TMenuItem* Item) {
  TMenu* m = Item->GetParentMenu();
  return m ? m->Images() : nullptr;
}

// The text of the item with command Id in the drop-down last opened, empty
// when it has none.
AnsiString DropDownText(UINT Id) {
  TSkinManage* m = SkinManager();
  HMENU menu = m ? m->DropDownMenu : nullptr;
  // The buffer is zeroed and the copy is limited to 80 characters, so the text stays terminated
  // and comes back empty when there is no drop-down or no such item.
  char text[81] = {};
  if (menu) GetMenuStringA(menu, Id, text, 80, MF_BYCOMMAND);
  return text;
}

}  // namespace

// Any of three menus counts: the skinned menu bar, a platform menu on the window, or a
// class-library menu on the form.
bool TVeneerForm::HasMenu() const { return menuBar_ || GetMenu(hwnd_) || (form_ && form_->Menu()); }

bool TVeneerForm::MeasureMenuItem(MEASUREITEMSTRUCT* Item) {
  // A false result makes the window procedure pass the message on to the old procedure.
  if (!Item || Item->CtlType != ODT_MENU || !HasMenu() || !data_) return false;
  TSkinManage* m = SkinManager();
  UINT id = Item->itemID;
  // Measured by the skin's text rule in the window's DC.
  auto measureByText = [&] {
    HDC dc = GetWindowDC(hwnd_);
    // The platform's item height goes in as the starting height, and the measured size replaces
    // both fields.
    SIZE s = MeasureSkinMenuText(data_, dc, DropDownText(id), int(Item->itemHeight));
    ReleaseDC(hwnd_, dc);
    Item->itemWidth = UINT(s.cx);
    Item->itemHeight = UINT(s.cy);
    return true;
  };
  if (form_) {
    // Runs before any measuring so that the manager already treats the popups as owner-drawn.
    if (m) m->MarkPopupsOwnerDrawn();
    auto* menu = dynamic_cast<TMenu*>(form_->Menu());
    if (TMenuItem* item = menu ? menu->FindItem(id, false) : nullptr) {
      // The item's own measuring in the menu font, its event off meanwhile.
      HDC dc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(dc, SkinMenuFont()->Handle());
      // A MenuItemMeasure hooked by HookMenuItems would add the skin margin on top of the one
      // added below, so the item's handler is cleared and then put back.
      TMenuMeasureItemEvent own = item->OnMeasureItem;
      item->OnMeasureItem = nullptr;
      int w = int(Item->itemWidth), h = int(Item->itemHeight);
      {
        // The handler, the DC's old font and the DC are restored even if MeasureItem throws.
        rtl::ScopeExit restore([&] {
          item->OnMeasureItem = own;
          SelectObject(dc, old);
          DeleteDC(dc);
        });
        item->MeasureItem(dc, w, h);
      }
      // Example: a 100-pixel item with a 4-pixel margin comes to 104 + 35 = 139 without an image
      // list, or 104 + 10 = 114 with one.
      w += ItemMargin(data_) + (ImagesOf(item) ? 10 : 35);
      Item->itemWidth = UINT(std::max(0, w));
      Item->itemHeight = UINT(std::max(0, h));
      return true;
    }
    // Ids 1 to 4095 that the form's menu lacks are left to the old procedure; id 0 and ids of 4096
    // or more are measured by the text rule.
    if (id != 0 && id < 4096) return false;
    return measureByText();
  }
  // A bare window: only its menu-bar drop-downs are owner-drawn, every item
  // by the text rule.
  return measureByText();
}

bool TVeneerForm::DrawMenuItem(DRAWITEMSTRUCT* Item) {
  if (!Item || Item->CtlType != ODT_MENU || !HasMenu() || !data_) return false;
  TSkinManage* m = SkinManager();
  // For owner-drawn menu items, DRAWITEMSTRUCT carries the menu handle in hwndItem.
  HMENU menu = reinterpret_cast<HMENU>(Item->hwndItem);
  UINT id = Item->itemID;
  bool selected = (Item->itemState & ODS_SELECTED) != 0;
  TMenu* barMenu = form_ ? dynamic_cast<TMenu*>(form_->Menu()) : nullptr;
  if (form_) {
    TMenuItem* item = barMenu ? barMenu->FindItem(id, false) : nullptr;
    // The split matches MeasureMenuItem, so an item left to the old procedure is both measured and
    // drawn by it.
    if (!item && id != 0 && id < 4096) return false;
    if (m) {
      m->SetPopupMenuHandle(menu);
      m->MarkPopupsOwnerDrawn();
    }
    if (item) {
      // ParentMenu is set to the popup actually being drawn, in place of whatever SkinMenuItemOf
      // filled in.
      TSkinMenuItem it = SkinMenuItemOf(item, barMenu);
      it.ParentMenu = menu;
      DrawSkinMenuItem(data_, it, Item->hDC, Item->rcItem, selected, mdEvent);
    } else {
      DrawSkinMenuItem(data_, SkinMenuItemFromPlatform(menu, id, barMenu), Item->hDC, Item->rcItem, selected,
                       mdTemporary);
    }
    return true;
  }
  if (m) m->SetPopupMenuHandle(menu);
  DrawSkinMenuItem(data_, SkinMenuItemFromPlatform(menu, id, nullptr), Item->hDC, Item->rcItem, selected,
                   mdTemporary);
  return true;
}

void TVeneerForm::MenuItemDraw(TObject* Sender, HDC DC, RECT Rect, bool Selected) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  // An empty skin draws nothing, and the item is left unpainted by this handler.
  if (!item || !data_ || data_->Empty()) return;
  if (TSkinManage* m = SkinManager()) m->MarkPopupsOwnerDrawn();
  TMenu* barMenu = form_ ? dynamic_cast<TMenu*>(form_->Menu()) : nullptr;
  DrawSkinMenuItem(data_, SkinMenuItemOf(item, barMenu), DC, Rect, Selected, mdEvent);
}

void TVeneerForm::MenuItemMeasure(TObject* Sender, HDC, int& Width, int&) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item || !data_) return;
  // Only the width grows. Example: a margin of 4 on an item with an image list adds 16, and one
  // without adds 39.
  Width += ItemMargin(data_) + (ImagesOf(item) ? 12 : 35);
}

void TVeneerForm::HookMenuItems(TMenuItem* Item) {
  if (!Item) return;
  // The draw handler is replaced on every item. A measure handler that is already set is kept, and
  // the children are hooked depth-first.
  Item->OnDrawItem = TMenuDrawItemEvent::Bind<&TVeneerForm::MenuItemDraw>(this);
  if (!Item->OnMeasureItem) Item->OnMeasureItem = TMenuMeasureItemEvent::Bind<&TVeneerForm::MenuItemMeasure>(this);
  for (int i = 0; i < Item->Count(); ++i) HookMenuItems(Item->Items(i));
}

void TVeneerForm::SkinMenuComponent(TComponent* Menu) {
  auto* menu = dynamic_cast<TMenu*>(Menu);
  if (!menu) return;
  // A menu skinned twice is recorded and notified only once, but its items are hooked again each
  // time.
  if (std::find(skinnedMenus_.begin(), skinnedMenus_.end(), menu) == skinnedMenus_.end()) {
    skinnedMenus_.push_back(menu);
    menu->FreeNotification(this);
  }
  HookMenuItems(menu->Items());
  menu->SetOwnerDraw(true);
}

void TVeneerForm::UnskinMenus() {
  // The bound delegates are compared with each item's handlers, so handlers set by anyone else
  // stay untouched.
  auto draw = TMenuDrawItemEvent::Bind<&TVeneerForm::MenuItemDraw>(this);
  auto measure = TMenuMeasureItemEvent::Bind<&TVeneerForm::MenuItemMeasure>(this);
  std::vector<TMenu*> menus;
  // Swapping leaves skinnedMenus_ empty before the walk starts, so the whole list is released.
  menus.swap(skinnedMenus_);
  for (TMenu* menu : menus) {
    menu->RemoveFreeNotification(this);
    // The tree is walked with an explicit stack rather than by recursion.
    std::vector<TMenuItem*> stack{menu->Items()};
    while (!stack.empty()) {
      TMenuItem* i = stack.back();
      stack.pop_back();
      if (i->OnDrawItem == draw) i->OnDrawItem = nullptr;
      if (i->OnMeasureItem == measure) i->OnMeasureItem = nullptr;
      for (int k = 0; k < i->Count(); ++k) stack.push_back(i->Items(k));
    }
    // A menu that is being destroyed is not switched back from owner draw.
    if (!menu->ComponentState().Contains(csDestroying)) menu->SetOwnerDraw(false);
  }
}

void TVeneerForm::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Only removals matter: a removed menu leaves the list so that UnskinMenus never touches it.
  if (Operation == opRemove)
    skinnedMenus_.erase(std::remove(skinnedMenus_.begin(), skinnedMenus_.end(), AComponent), skinnedMenus_.end());
}
