// The menu model: handles, items and the functions that read and change
// them in both text forms; menu bars attached to windows and the per-window
// copy of the system menu.
#include "platform/controls/menu.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/controls/ctlcommon.h"
#include "platform/controls/menu_internal.h"

namespace ctl {

namespace {
// Keeps every menu in a table keyed by its handle value, each Menu owning a vector of MenuItem
// records. M turns a handle back into its Menu, so a destroyed handle simply stops resolving.
// Items are found either by position in one menu or by command across the whole submenu tree
// (FindItem), and most changes end in MenuChanged, which drops the cached layout and repaints the
// bar of the window the menu is attached to. A menu bar lives in a window's GWLP_ID slot and
// points back through Menu::window, while each window's system menu copy is kept in a separate
// map, built on first request and refreshed on later ones.
std::unordered_map<uintptr_t, std::unique_ptr<Menu>>& Menus() {
  static std::unordered_map<uintptr_t, std::unique_ptr<Menu>> m;
  return m;
}
// Next handle value to give out. NewMenu steps it by 4 and never lowers it, so a destroyed menu's
// handle is not handed out again.
uintptr_t gNextMenu = 0x30010;

// Maps a window to the private system menu built for it by GetSystemMenu.
struct SystemMenus {
  std::unordered_map<HWND, HMENU> copies;
};
// Created on first use and never freed. The reset handler empties only the map; the menus it named
// stay in the Menus table.
SystemMenus& SysMenus() {
  static SystemMenus* s = [] {
    auto* p = new SystemMenus();
    AddResetHandler([p] { p->copies.clear(); });
    return p;
  }();
  return *s;
}
}  // namespace

// Returns nullptr for any handle not in the table, including null, and sets no error. Callers that
// must report the failure use MErr instead.
Menu* M(HMENU h) {
  auto it = Menus().find(reinterpret_cast<uintptr_t>(h));
  return it == Menus().end() ? nullptr : it->second.get();
}

// Same lookup as M, but a miss also sets ERROR_INVALID_MENU_HANDLE for GetLastError.
Menu* MErr(HMENU h) {
  Menu* m = M(h);
  if (!m) SetLastError(ERROR_INVALID_MENU_HANDLE);
  return m;
}

// The handle is the table key itself, so M finds the menu by reading the handle back as an
// integer.
HMENU NewMenu(bool popup) {
  auto m = std::make_unique<Menu>();
  m->popup = popup;
  uintptr_t id = gNextMenu;
  gNextMenu += 4;
  m->handle = reinterpret_cast<HMENU>(id);
  HMENU h = m->handle;
  Menus()[id] = std::move(m);
  return h;
}

// Finds an item by command (searching submenus too) or by position.
bool FindItem(HMENU menu, UINT item, bool byPosition, HMENU* owner, int* index) {
  Menu* m = M(menu);
  if (!m) return false;
  if (byPosition) {
    // Position lookup stays in this menu: an index past the end fails and no submenu is searched.
    if (item >= m->items.size()) return false;
    *owner = menu;
    *index = int(item);
    return true;
  }
  // Three passes in this order: command items of this menu, then a depth-first search of its
  // submenus, then submenu items whose own id matches. So if command 5 is both a top-level item
  // and inside a submenu, the top-level one wins. Separators never match.
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if (!it.sub && it.id == item && !(it.type & MFT_SEPARATOR)) {
      *owner = menu;
      *index = int(i);
      return true;
    }
  }
  // A hit inside a submenu reports that submenu as the owner, so callers edit the submenu's vector
  // and not this one.
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if (it.sub && FindItem(it.sub, item, false, owner, index)) return true;
  }
  // A submenu item whose own identifier (by default its handle) is the command.
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (m->items[i].sub && m->items[i].id == item) {
      *owner = menu;
      *index = int(i);
      return true;
    }
  }
  return false;
}

// The pointer aims into the owner's vector and is invalidated by any insertion or removal in that
// menu.
MenuItem* ItemOf(HMENU menu, UINT item, bool byPosition) {
  HMENU owner;
  int index;
  if (!FindItem(menu, item, byPosition, &owner, &index)) return nullptr;
  return &M(owner)->items[size_t(index)];
}

// Repaints only when the menu is the bar of a window that still exists; popups just lose their
// cached layout.
void MenuChanged(HMENU menu) {
  Menu* m = M(menu);
  if (!m) return;
  m->layoutValid = false;
  if (m->window && IsWindow(m->window)) DrawMenuBar(m->window);
}

namespace {

// Gives the item's text in wide form, converting narrow text with AnsiToWide. A null pointer
// yields empty text.
std::u16string TextArg(UINT flags, const void* item, bool wide) {
  if ((flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR)) && !(flags & MF_OWNERDRAW)) return u"";
  if (!item) return u"";
  if (flags & MF_OWNERDRAW) {
    // Owner-drawn items carry data in place of the text.
    return u"";
  }
  return wide ? std::u16string(static_cast<LPCWSTR>(item)) : rtl::AnsiToWide(static_cast<LPCSTR>(item));
}

// The one pointer argument of AppendMenu, InsertMenu and ModifyMenu is read according to the
// flags: as item data for owner-draw, as a bitmap for MF_BITMAP, otherwise as text. With MF_POPUP,
// idOrPopup is a submenu handle.
MenuItem FromFlags(UINT flags, UINT_PTR idOrPopup, const void* item, bool wide) {
  MenuItem it;
  it.type = flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY |
                     MFT_RADIOCHECK);
  // The default item is chosen by SetMenuDefaultItem or MIIM_STATE only: the
  // same bit means MF_REMOVE here.
  it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE);
  // A submenu item's identifier is its submenu's handle until it is set.
  it.id = UINT(idOrPopup);
  if (flags & MF_POPUP) it.sub = reinterpret_cast<HMENU>(idOrPopup);
  if (flags & MF_OWNERDRAW) it.data = reinterpret_cast<ULONG_PTR>(item);
  else if (flags & MF_BITMAP) it.bitmap = reinterpret_cast<HBITMAP>(const_cast<void*>(item));
  else if (!(flags & MF_SEPARATOR)) it.text = TextArg(flags, item, wide);
  return it;
}

// Position -1 appends. MF_BYPOSITION clamps, so position 10 in a 3-item menu appends. By command,
// the new item goes before the found item, even when that item is inside a submenu; an unknown
// command appends to this menu. A submenu handle must name a live menu.
BOOL InsertAt(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, const void* item, bool wide) {
  Menu* m = MErr(menu);
  if (!m) return FALSE;
  MenuItem it = FromFlags(flags, idOrPopup, item, wide);
  if (it.sub && !M(it.sub)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (position == UINT(-1)) {
    m->items.push_back(it);
  } else if (flags & MF_BYPOSITION) {
    m->items.insert(m->items.begin() + std::min<size_t>(position, m->items.size()), it);
  } else {
    HMENU owner;
    int index;
    if (!FindItem(menu, position, false, &owner, &index)) {
      m->items.push_back(it);
    } else {
      Menu* om = M(owner);
      om->items.insert(om->items.begin() + index, it);
      MenuChanged(owner);
    }
  }
  MenuChanged(menu);
  return TRUE;
}

// The new item replaces every field of the old one except its check-mark bitmaps. A submenu stays
// alive when the new item is also a submenu or a separator.
BOOL Modify(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, const void* item, bool wide) {
  MenuItem* it = ItemOf(menu, position, (flags & MF_BYPOSITION) != 0);
  if (!it) return FALSE;
  MenuItem n = FromFlags(flags, idOrPopup, item, wide);
  if (!(flags & MF_POPUP) && it->sub && !(flags & MF_SEPARATOR)) {
    // A submenu replaced by a command: the old submenu is destroyed.
    DestroyMenu(it->sub);
  }
  n.checked = it->checked;
  n.unchecked = it->unchecked;
  *it = n;
  MenuChanged(menu);
  return TRUE;
}

// Copies only the fields fMask names. MIIM_TYPE sets the type and then either the bitmap or the
// text, while MIIM_FTYPE keeps the item's existing MFT_BITMAP bit. False comes only from an
// unknown submenu handle, and fields earlier in this order have already been written by then.
template <class Info>
bool ApplyInfo(MenuItem* it, const Info* info, bool wide) {
  UINT mask = info->fMask;
  if (mask & MIIM_TYPE) {
    it->type = info->fType;
    if (info->fType & (MFT_BITMAP)) {
      it->bitmap = reinterpret_cast<HBITMAP>(info->dwTypeData);
      it->text.clear();
    } else if (!(info->fType & (MFT_SEPARATOR | MFT_OWNERDRAW))) {
      it->text = info->dwTypeData ? (wide ? std::u16string(reinterpret_cast<LPCWSTR>(info->dwTypeData))
                                          : rtl::AnsiToWide(reinterpret_cast<LPCSTR>(info->dwTypeData)))
                                  : std::u16string();
    }
  }
  if (mask & MIIM_FTYPE) it->type = (it->type & MFT_BITMAP) | (info->fType & ~MFT_BITMAP);
  if (mask & MIIM_STRING) {
    it->text = info->dwTypeData ? (wide ? std::u16string(reinterpret_cast<LPCWSTR>(info->dwTypeData))
                                        : rtl::AnsiToWide(reinterpret_cast<LPCSTR>(info->dwTypeData)))
                                : std::u16string();
  }
  // hbmpItem is read only from the full-size structure; the shorter accepted size ends before that
  // field.
  if ((mask & MIIM_BITMAP) && info->cbSize == sizeof(Info)) it->bitmap = info->hbmpItem;
  if (mask & MIIM_STATE) it->state = info->fState;
  if (mask & MIIM_ID) it->id = info->wID;
  if (mask & MIIM_SUBMENU) {
    if (info->hSubMenu && !M(info->hSubMenu)) return false;
    it->sub = info->hSubMenu;
  }
  if (mask & MIIM_CHECKMARKS) {
    it->checked = info->hbmpChecked;
    it->unchecked = info->hbmpUnchecked;
  }
  if (mask & MIIM_DATA) it->data = info->dwItemData;
  return true;
}

// The sizes a caller may give in cbSize (the later form adds hbmpItem), and
// MIIM_TYPE, which stands for MIIM_FTYPE, MIIM_STRING and MIIM_BITMAP
// together, never with them.
template <class Info>
bool ValidInfo(const Info* info) {
  // For example, a cbSize equal to the offset of hbmpItem is accepted, but any other short size is
  // refused.
  bool sized = info && (info->cbSize == sizeof(Info) || info->cbSize == offsetof(Info, hbmpItem));
  if (!sized || ((info->fMask & MIIM_TYPE) && (info->fMask & (MIIM_STRING | MIIM_FTYPE | MIIM_BITMAP)))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// How many bytes of a fit in room bytes without splitting a double-byte
// character.
size_t WholeCharBytes(const std::string& a, size_t room) {
  // For example, with room 2 and the bytes [x, lead, trail], x fits (k=1), but the pair would need
  // 3 bytes, so the result is 1. A lead byte in the last position counts as one byte.
  size_t k = 0;
  while (k < a.size()) {
    size_t step = (rtl::IsDBCSLeadByte(static_cast<unsigned char>(a[k])) && k + 1 < a.size()) ? 2 : 1;
    if (k + step > room) break;
    k += step;
  }
  return k;
}

// Copies an item's text as GetMenuItemInfo does: with no buffer or cch 0
// only the length is told; otherwise at most cch - 1 characters and the end
// mark, cch telling how many were copied.
template <class Char, class Info>
void CopyItemText(const std::u16string& text, Info* info) {
  std::basic_string<Char> s;
  if constexpr (sizeof(Char) == 2) {
    s = text;
  } else {
    s = rtl::WideToAnsi(text);
  }
  if (!info->dwTypeData || info->cch == 0) {
    info->cch = UINT(s.size());
    return;
  }
  // cch counts characters of the target form: UTF-16 units for the W structure, bytes after
  // conversion for the A structure. For example, cch 4 and text "Open" copies "Ope" and sets cch
  // to 3.
  size_t n = std::min<size_t>(s.size(), info->cch - 1);
  if constexpr (sizeof(Char) == 1) n = WholeCharBytes(s, n);
  std::memcpy(info->dwTypeData, s.data(), n * sizeof(Char));
  info->dwTypeData[n] = 0;
  info->cch = UINT(n);
}

// Writes only the fields fMask asks for. The MIIM_TYPE block runs last, so it overwrites the fType
// that MIIM_FTYPE wrote.
template <class Info, class Char>
void FillInfo(const MenuItem& it, Info* info) {
  UINT mask = info->fMask;
  if (mask & MIIM_FTYPE) info->fType = it.type;
  if (mask & MIIM_STATE) info->fState = it.state;
  if (mask & MIIM_ID) info->wID = it.id;
  if (mask & MIIM_SUBMENU) info->hSubMenu = it.sub;
  if (mask & MIIM_CHECKMARKS) {
    info->hbmpChecked = it.checked;
    info->hbmpUnchecked = it.unchecked;
  }
  if (mask & MIIM_DATA) info->dwItemData = it.data;
  // Only the full-size structure has room for hbmpItem.
  bool full = info->cbSize == sizeof(Info);
  if ((mask & MIIM_BITMAP) && full) info->hbmpItem = it.bitmap;
  if (mask & MIIM_STRING) CopyItemText<Char>(it.text, info);
  if (mask & MIIM_TYPE) {
    // The older view: an item with a picture is a bitmap item whose handle
    // stands in dwTypeData; separators and owner-drawn items carry no text.
    info->fType = it.type | (it.bitmap ? MFT_BITMAP : 0);
    if (full) info->hbmpItem = it.bitmap;
    if (info->fType & MFT_BITMAP) {
      info->dwTypeData = reinterpret_cast<decltype(info->dwTypeData)>(it.bitmap);
      info->cch = 0;
    } else if (info->fType & (MFT_SEPARATOR | MFT_OWNERDRAW)) {
      info->cch = 0;
    } else {
      CopyItemText<Char>(it.text, info);
    }
  }
}

// Each menu is taken out of the table before its submenus are visited, so a submenu reached a
// second time is found missing and skipped. The Menu is freed when m goes out of scope.
void DestroyRecursive(HMENU h) {
  auto it = Menus().find(reinterpret_cast<uintptr_t>(h));
  if (it == Menus().end()) return;
  std::unique_ptr<Menu> m = std::move(it->second);
  Menus().erase(it);
  for (auto& item : m->items)
    if (item.sub) DestroyRecursive(item.sub);
}

}  // namespace

std::u16string SystemMenuText(WPARAM cmd);

}  // namespace ctl

using namespace ctl;

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

// If the menu is the current bar of a live window, that window's GWLP_ID slot is cleared so
// GetMenu stops returning it. Every submenu is destroyed too.
BOOL DestroyMenu(HMENU menu) {
  Menu* m = MErr(menu);
  if (!m) return FALSE;
  if (m->window && IsWindow(m->window) && GetMenu(m->window) == menu) SetWindowLongPtrW(m->window, GWLP_ID, 0);
  DestroyRecursive(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return M(menu) ? TRUE : FALSE; }

// Position -1 always appends, whatever the caller's flags.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR item) {
  return InsertAt(menu, UINT(-1), flags | MF_BYPOSITION, id, item, true);
}
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR item) {
  return InsertAt(menu, UINT(-1), flags | MF_BYPOSITION, id, item, false);
}
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR item) {
  return InsertAt(menu, position, flags, id, item, true);
}
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR item) {
  return InsertAt(menu, position, flags, id, item, false);
}
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR item) {
  return Modify(menu, position, flags, id, item, true);
}
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR item) {
  return Modify(menu, position, flags, id, item, false);
}

namespace {
template <class Info>
BOOL InsertItem(HMENU menu, UINT item, BOOL byPosition, const Info* info, bool wide) {
  // Unlike InsertAt, a by-command miss, or a match in a submenu, uses the owner FindItem reports,
  // and a position past the end is clamped to append. If ApplyInfo fails, nothing is inserted.
  Menu* m = MErr(menu);
  if (!m || !ValidInfo(info)) return FALSE;
  MenuItem it;
  if (!ApplyInfo(&it, info, wide)) return FALSE;
  HMENU owner = menu;
  int index = int(m->items.size());
  if (byPosition) {
    index = int(std::min<size_t>(item, m->items.size()));
  } else if (!FindItem(menu, item, false, &owner, &index)) {
    owner = menu;
    index = int(m->items.size());
  }
  Menu* om = M(owner);
  om->items.insert(om->items.begin() + index, it);
  MenuChanged(owner);
  return TRUE;
}
}  // namespace

BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
  return InsertItem(menu, item, byPosition, info, true);
}
BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info) {
  return InsertItem(menu, item, byPosition, info, false);
}

namespace {
// DeleteMenu destroys the removed item's submenu; RemoveMenu leaves it alive for the caller. A
// default mark is cleared only when the removed index was the default.
BOOL RemoveItem(HMENU menu, UINT position, UINT flags, bool destroySub) {
  HMENU owner;
  int index;
  if (!FindItem(menu, position, (flags & MF_BYPOSITION) != 0, &owner, &index)) return FALSE;
  Menu* om = M(owner);
  HMENU sub = om->items[size_t(index)].sub;
  om->items.erase(om->items.begin() + index);
  if (destroySub && sub) DestroyMenu(sub);
  if (om->defaultItem == index) om->defaultItem = -1;
  MenuChanged(owner);
  return TRUE;
}
}  // namespace

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return RemoveItem(menu, position, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return RemoveItem(menu, position, flags, false); }

int GetMenuItemCount(HMENU menu) {
  Menu* m = MErr(menu);
  return m ? int(m->items.size()) : -1;
}

// Submenu items and bad positions both give -1.
UINT GetMenuItemID(HMENU menu, int position) {
  Menu* m = M(menu);
  if (!m || position < 0 || position >= int(m->items.size())) return UINT(-1);
  const MenuItem& it = m->items[size_t(position)];
  return it.sub ? UINT(-1) : it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  Menu* m = M(menu);
  if (!m || position < 0 || position >= int(m->items.size())) return nullptr;
  return m->items[size_t(position)].sub;
}

namespace {
// The item an item-info call is about, or nullptr with the error set.
template <class Info>
MenuItem* InfoItem(HMENU menu, UINT item, BOOL byPosition, const Info* info) {
  // An invalid handle or structure keeps the error MErr or ValidInfo set. Only a missing item sets
  // ERROR_MENU_ITEM_NOT_FOUND.
  if (!MErr(menu) || !ValidInfo(info)) return nullptr;
  MenuItem* it = ItemOf(menu, item, byPosition);
  if (!it) SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
  return it;
}
template <class Info, class Char>
BOOL GetItemInfo(HMENU menu, UINT item, BOOL byPosition, Info* info) {
  MenuItem* it = InfoItem(menu, item, byPosition, info);
  if (!it) return FALSE;
  FillInfo<Info, Char>(*it, info);
  return TRUE;
}
template <class Info>
BOOL SetItemInfo(HMENU menu, UINT item, BOOL byPosition, const Info* info, bool wide) {
  MenuItem* it = InfoItem(menu, item, byPosition, info);
  if (!it || !ApplyInfo(it, info, wide)) return FALSE;
  MenuChanged(menu);
  return TRUE;
}
}  // namespace

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info) {
  return GetItemInfo<MENUITEMINFOW, char16_t>(menu, item, byPosition, info);
}
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info) {
  return GetItemInfo<MENUITEMINFOA, char>(menu, item, byPosition, info);
}
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
  return SetItemInfo(menu, item, byPosition, info, true);
}
BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info) {
  return SetItemInfo(menu, item, byPosition, info, false);
}

// Returns the number of characters copied, not counting the end mark. With no buffer, it returns
// the full length. For example, size 4 and text "Save As" copies "Sav" and returns 3.
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int size, UINT flags) {
  MenuItem* it = ItemOf(menu, item, (flags & MF_BYPOSITION) != 0);
  if (!it) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  if (!buffer || size <= 0) return int(it->text.size());
  int n = std::min<int>(int(it->text.size()), size - 1);
  std::copy(it->text.begin(), it->text.begin() + n, buffer);
  buffer[n] = 0;
  return n;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
  MenuItem* it = ItemOf(menu, item, (flags & MF_BYPOSITION) != 0);
  if (!it) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  std::string a = rtl::WideToAnsi(it->text);
  if (!buffer || size <= 0) return int(a.size());
  // The narrow form counts bytes of the converted text and stops before a double-byte character
  // that would not fit whole.
  size_t k = WholeCharBytes(a, size_t(size - 1));
  std::memcpy(buffer, a.data(), k);
  buffer[k] = 0;
  return int(k);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuItem* it = ItemOf(menu, item, (flags & MF_BYPOSITION) != 0);
  if (!it) return UINT(-1);
  // Normal items give the low word of type and state. A submenu item keeps the low byte of those
  // flags, adds MF_POPUP and puts its item count, capped at 255, in bits 8 to 15. A checked
  // submenu item with 3 items gives 0x300 | MF_POPUP | MF_CHECKED.
  UINT r = (it->type | it->state) & 0xFFFF;
  if (it->sub) {
    Menu* sm = M(it->sub);
    r = (r & 0xFF) | MF_POPUP | (UINT(sm ? std::min<size_t>(sm->items.size(), 255) : 0) << 8);
  }
  return r;
}

// Returns the previous MF_CHECKED bit, or -1 when the item is missing.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  MenuItem* it = ItemOf(menu, item, (check & MF_BYPOSITION) != 0);
  if (!it) return DWORD(-1);
  DWORD old = it->state & MF_CHECKED;
  it->state = (it->state & ~MF_CHECKED) | (check & MF_CHECKED);
  MenuChanged(menu);
  return old;
}

// Both ends must resolve into the same menu, and the range is inclusive in either order. By
// position, check is compared to the index; otherwise to each item's id. Checks in the range are
// cleared even when nothing matches and FALSE is returned. Only the matched item gains
// MFT_RADIOCHECK.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  bool byPos = (flags & MF_BYPOSITION) != 0;
  HMENU owner;
  int a, b;
  if (!FindItem(menu, first, byPos, &owner, &a)) return FALSE;
  HMENU owner2;
  if (!FindItem(menu, last, byPos, &owner2, &b) || owner2 != owner) return FALSE;
  Menu* m = M(owner);
  bool found = false;
  for (int i = std::min(a, b); i <= std::max(a, b); ++i) {
    MenuItem& it = m->items[size_t(i)];
    bool on = byPos ? UINT(i) == check : it.id == check;
    if (on) {
      it.state |= MF_CHECKED;
      it.type |= MFT_RADIOCHECK;
      found = true;
    } else {
      it.state &= ~MF_CHECKED;
    }
  }
  MenuChanged(owner);
  return found ? TRUE : FALSE;
}

// Returns the previous gray and disabled bits, or -1 when the item is missing.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  MenuItem* it = ItemOf(menu, item, (enable & MF_BYPOSITION) != 0);
  if (!it) return BOOL(-1);
  UINT old = it->state & (MF_GRAYED | MF_DISABLED);
  it->state = (it->state & ~UINT(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  MenuChanged(menu);
  return BOOL(old);
}

// Only the highlight bit changes. The window is repainted only when the menu is its bar.
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite) {
  if (!hwnd || !IsWindow(hwnd)) return FALSE;
  if (!MErr(menu)) return FALSE;
  MenuItem* it = ItemOf(menu, item, (hilite & MF_BYPOSITION) != 0);
  if (!it) return FALSE;
  it->state = (it->state & ~MF_HILITE) | (hilite & MF_HILITE);
  if (GetMenu(hwnd) == menu) DrawMenuBar(hwnd);
  return TRUE;
}

// Every default mark is cleared first, so a failed lookup leaves the menu with no default. Passing
// -1 just clears.
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
  Menu* m = MErr(menu);
  if (!m) return FALSE;
  for (auto& it : m->items) it.state &= ~MF_DEFAULT;
  m->defaultItem = -1;
  MenuChanged(menu);
  if (item == UINT(-1)) return TRUE;
  // Only this menu's own items, submenu items by their identifier too.
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (byPosition ? i == item : m->items[i].id == item) {
      m->items[i].state |= MF_DEFAULT;
      m->defaultItem = int(i);
      return TRUE;
    }
  }
  return FALSE;
}

// Looks at the first item marked default. If it is disabled, the result is -1 unless
// GMDI_USEDISABLED is given. With GMDI_GOINTOPOPUPS, a submenu's own usable default is preferred,
// falling back to the submenu item itself.
UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags) {
  Menu* m = MErr(menu);
  if (!m) return UINT(-1);
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if (!(it.state & MF_DEFAULT)) continue;
    if (IsDisabled(it) && !(flags & GMDI_USEDISABLED)) return UINT(-1);
    if (it.sub && (flags & GMDI_GOINTOPOPUPS)) {
      UINT inner = GetMenuDefaultItem(it.sub, byPosition, flags);
      if (inner != UINT(-1)) return inner;
    }
    return byPosition ? UINT(i) : it.id;
  }
  return UINT(-1);
}

BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked) {
  MenuItem* it = ItemOf(menu, position, (flags & MF_BYPOSITION) != 0);
  if (!it) return FALSE;
  it->unchecked = unchecked;
  it->checked = checked;
  return TRUE;
}

// Packs the check-mark width in the low word and the height in the high word.
LONG GetMenuCheckMarkDimensions() {
  return LONG(MAKELONG(WORD(GetSystemMetrics(SM_CXMENUCHECK)), WORD(GetSystemMetrics(SM_CYMENUCHECK))));
}

// Child windows have no menu bar, since their GWLP_ID slot holds a control id. A stored value that
// is not a live menu gives null.
HMENU GetMenu(HWND hwnd) {
  if (!IsWindow(hwnd) || (StyleOf(hwnd) & WS_CHILD)) return nullptr;
  HMENU h = reinterpret_cast<HMENU>(GetWindowLongPtrW(hwnd, GWLP_ID));
  return M(h) ? h : nullptr;
}

// Unlinks the old bar and links the new one. A null menu removes the bar. SWP_FRAMECHANGED makes
// the non-client area, including the bar's height, be worked out again.
BOOL SetMenu(HWND hwnd, HMENU menu) {
  if (!IsWindow(hwnd) || (StyleOf(hwnd) & WS_CHILD)) return FALSE;
  if (menu && !M(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  HMENU old = GetMenu(hwnd);
  if (Menu* om = M(old)) om->window = nullptr;
  SetWindowLongPtrW(hwnd, GWLP_ID, LONG_PTR(menu));
  if (Menu* m = M(menu)) {
    m->window = hwnd;
    m->layoutValid = false;
  }
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

// With no bar, this reports only whether the window exists. Otherwise it invalidates the layout
// and paints the bar at once through the window DC.
BOOL DrawMenuBar(HWND hwnd) {
  HMENU menu = GetMenu(hwnd);
  if (!menu) return IsWindow(hwnd);
  M(menu)->layoutValid = false;
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return FALSE;
  PaintMenuBar(hwnd, dc);
  ReleaseDC(hwnd, dc);
  return TRUE;
}

namespace ctl {

// Labels for the standard system menu commands; any other command gets empty text.
std::u16string SystemMenuText(WPARAM cmd) {
  switch (cmd) {
    case SC_RESTORE: return u"还原(&R)";
    case SC_MOVE: return u"移动(&M)";
    case SC_SIZE: return u"大小(&S)";
    case SC_MINIMIZE: return u"最小化(&N)";
    case SC_MAXIMIZE: return u"最大化(&X)";
    case SC_CLOSE: return u"关闭(&C)\tAlt+F4";
    default: return u"";
  }
}

// Whether each standard command of a window's system menu can be chosen
// in the window's present state.
std::vector<std::pair<WPARAM, bool>> SystemMenuStates(HWND hwnd) {
  DWORD style = StyleOf(hwnd);
  bool iconic = IsIconic(hwnd), zoomed = IsZoomed(hwnd);
  // For example, a maximised sizable window with both boxes can restore and minimise, but not
  // move, size or maximise.
  return {{SC_RESTORE, iconic || zoomed},
          {SC_MOVE, !zoomed},
          {SC_SIZE, (style & WS_THICKFRAME) && !zoomed && !iconic},
          {SC_MINIMIZE, (style & WS_MINIMIZEBOX) && !iconic},
          {SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) && !zoomed}};
}

// The five state commands come first, then a separator, then Close. A document window
// (WS_EX_MDICHILD) instead gets Close with Ctrl+F4, a separator and SC_NEXTWINDOW. Close is made
// the default by command.
HMENU BuildSystemMenu(HWND hwnd) {
  HMENU m = CreatePopupMenu();
  for (auto [cmd, enabled] : SystemMenuStates(hwnd))
    AppendMenuW(m, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), cmd, SystemMenuText(cmd).c_str());
  AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
  if (ExStyleOf(hwnd) & WS_EX_MDICHILD) {
    // A document window closes with Ctrl+F4 and hands over to the next
    // document with Ctrl+F6.
    AppendMenuW(m, MF_STRING, SC_CLOSE, u"关闭(&C)\tCtrl+F4");
    AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(m, MF_STRING, SC_NEXTWINDOW, u"下一个(&T)\tCtrl+F6");
  } else {
    AppendMenuW(m, MF_STRING, SC_CLOSE, SystemMenuText(SC_CLOSE).c_str());
  }
  SetMenuDefaultItem(m, SC_CLOSE, FALSE);
  M(m)->system = true;
  return m;
}

// The window's copy follows the window: restored, minimised or maximised
// since the copy was made (items the program removed stay removed).
void RefreshSystemMenu(HWND hwnd, HMENU m) {
  // Works by command, so an item the program removed makes EnableMenuItem fail quietly and stays
  // removed.
  for (auto [cmd, enabled] : SystemMenuStates(hwnd))
    EnableMenuItem(m, UINT(cmd), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

// The system menu copy goes first, then the non-client scroll bars. The menu bar is destroyed only
// for a live, non-child window that is still recorded as the bar's owner.
void ForgetWindowMenus(HWND hwnd) {
  auto& copies = SysMenus().copies;
  auto it = copies.find(hwnd);
  if (it != copies.end()) {
    DestroyMenu(it->second);
    copies.erase(it);
  }
  ForgetNcScrollBars(hwnd);
  if (!IsWindow(hwnd) || (StyleOf(hwnd) & WS_CHILD)) return;
  HMENU menu = reinterpret_cast<HMENU>(GetWindowLongPtrW(hwnd, GWLP_ID));
  // A window takes its menu bar with it.
  if (Menu* m = M(menu)) {
    if (m->window == hwnd) DestroyMenu(menu);
  }
}

}  // namespace ctl

// With revert, the window's copy is destroyed and null is returned; the next call builds a fresh
// one. A map entry whose menu the program destroyed is rebuilt instead of returned.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (!IsWindow(hwnd)) return nullptr;
  auto& copies = SysMenus().copies;
  auto it = copies.find(hwnd);
  if (revert) {
    if (it != copies.end()) {
      DestroyMenu(it->second);
      copies.erase(it);
    }
    return nullptr;
  }
  if (it != copies.end() && M(it->second)) {
    RefreshSystemMenu(hwnd, it->second);
    return it->second;
  }
  HMENU m = BuildSystemMenu(hwnd);
  copies[hwnd] = m;
  return m;
}
