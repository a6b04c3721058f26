// Menus: the menu model (menu bars and popup menus with string, bitmap,
// separator and owner-drawn items), the menu bar of a window, the per-window
// system menu, and popup-menu tracking in "#32768" windows.
#pragma once

#include "platform/rtl/windef.h"
#include "platform/win/winapi.h"

// The zero-valued flags (MF_INSERT, MF_BYCOMMAND, MF_ENABLED, MF_UNCHECKED, MF_STRING,
// MF_UNHILITE) can't be found by a bit test; they mean the nonzero partner is absent, so code
// tests only that partner, as IsDisabled and the MF_CHECKED tests do.
constexpr UINT MF_INSERT = 0x00000000;
// Some values serve two meanings: MF_CHANGE and MF_HILITE are both 0x80, MF_APPEND and
// MF_OWNERDRAW 0x100, MF_DELETE, MF_USECHECKBITMAPS and MFT_RADIOCHECK 0x200, so which meaning
// applies depends on the function the flags go to.
constexpr UINT MF_CHANGE = 0x00000080;
constexpr UINT MF_APPEND = 0x00000100;
constexpr UINT MF_DELETE = 0x00000200;
// MF_REMOVE shares its bit with MF_DEFAULT, MF_SYSMENU with MFT_RIGHTORDER, and MF_HELP with
// MF_RIGHTJUSTIFY; LayoutBar tests that last bit through MFT_RIGHTJUSTIFY.
constexpr UINT MF_REMOVE = 0x00001000;
constexpr UINT MF_BYCOMMAND = 0x00000000;
constexpr UINT MF_BYPOSITION = 0x00000400;
constexpr UINT MF_SEPARATOR = 0x00000800;
constexpr UINT MF_ENABLED = 0x00000000;
constexpr UINT MF_GRAYED = 0x00000001;
constexpr UINT MF_DISABLED = 0x00000002;
constexpr UINT MF_UNCHECKED = 0x00000000;
constexpr UINT MF_CHECKED = 0x00000008;
constexpr UINT MF_USECHECKBITMAPS = 0x00000200;
constexpr UINT MF_STRING = 0x00000000;
constexpr UINT MF_BITMAP = 0x00000004;
constexpr UINT MF_OWNERDRAW = 0x00000100;
constexpr UINT MF_POPUP = 0x00000010;
constexpr UINT MF_MENUBARBREAK = 0x00000020;
constexpr UINT MF_MENUBREAK = 0x00000040;
constexpr UINT MF_UNHILITE = 0x00000000;
constexpr UINT MF_HILITE = 0x00000080;
constexpr UINT MF_DEFAULT = 0x00001000;
constexpr UINT MF_SYSMENU = 0x00002000;
constexpr UINT MF_HELP = 0x00004000;
constexpr UINT MF_RIGHTJUSTIFY = 0x00004000;
constexpr UINT MF_MOUSESELECT = 0x00008000;

constexpr UINT MFT_STRING = MF_STRING;
constexpr UINT MFT_BITMAP = MF_BITMAP;
constexpr UINT MFT_MENUBARBREAK = MF_MENUBARBREAK;
constexpr UINT MFT_MENUBREAK = MF_MENUBREAK;
constexpr UINT MFT_OWNERDRAW = MF_OWNERDRAW;
constexpr UINT MFT_RADIOCHECK = 0x00000200;
constexpr UINT MFT_SEPARATOR = MF_SEPARATOR;
constexpr UINT MFT_RIGHTORDER = 0x00002000;
constexpr UINT MFT_RIGHTJUSTIFY = MF_RIGHTJUSTIFY;
// MFS_GRAYED carries both the MF_GRAYED and MF_DISABLED bits, so MFS_DISABLED is the same value; a
// state given either way holds both bits, and IsDisabled reacts to either one.
constexpr UINT MFS_GRAYED = 0x00000003;
constexpr UINT MFS_DISABLED = MFS_GRAYED;
constexpr UINT MFS_CHECKED = MF_CHECKED;
constexpr UINT MFS_HILITE = MF_HILITE;
constexpr UINT MFS_ENABLED = MF_ENABLED;
constexpr UINT MFS_UNCHECKED = MF_UNCHECKED;
constexpr UINT MFS_UNHILITE = MF_UNHILITE;
constexpr UINT MFS_DEFAULT = MF_DEFAULT;

// These bits go in fMask of the item-info structures and name which of their fields a get or set
// call reads or fills.
constexpr UINT MIIM_STATE = 0x00000001;
constexpr UINT MIIM_ID = 0x00000002;
constexpr UINT MIIM_SUBMENU = 0x00000004;
constexpr UINT MIIM_CHECKMARKS = 0x00000008;
constexpr UINT MIIM_TYPE = 0x00000010;
constexpr UINT MIIM_DATA = 0x00000020;
constexpr UINT MIIM_STRING = 0x00000040;
constexpr UINT MIIM_BITMAP = 0x00000080;
constexpr UINT MIIM_FTYPE = 0x00000100;

struct MENUITEMINFOW {
  // cbSize starts as the structure's own size, so a default-constructed value already has it set.
  UINT cbSize = sizeof(MENUITEMINFOW);
  UINT fMask = 0;
  UINT fType = 0;
  UINT fState = 0;
  UINT wID = 0;
  HMENU hSubMenu = nullptr;
  HBITMAP hbmpChecked = nullptr;
  HBITMAP hbmpUnchecked = nullptr;
  ULONG_PTR dwItemData = 0;
  LPWSTR dwTypeData = nullptr;
  UINT cch = 0;
  HBITMAP hbmpItem = nullptr;
};
struct MENUITEMINFOA {
  UINT cbSize = sizeof(MENUITEMINFOA);
  UINT fMask = 0;
  UINT fType = 0;
  UINT fState = 0;
  UINT wID = 0;
  HMENU hSubMenu = nullptr;
  HBITMAP hbmpChecked = nullptr;
  HBITMAP hbmpUnchecked = nullptr;
  ULONG_PTR dwItemData = 0;
  LPSTR dwTypeData = nullptr;
  UINT cch = 0;
  HBITMAP hbmpItem = nullptr;
};

// Bitmap items the menu draws itself: a maximised document window's
// system-menu icon (the window is the item's data) and its minimise,
// restore and close boxes in the frame's menu bar.
inline HBITMAP const HBMMENU_CALLBACK = reinterpret_cast<HBITMAP>(intptr_t(-1));
// These are small integers compared by value, not GDI objects: BarBitmapWidth and DrawBarBitmap
// check for each of them before treating an item's bitmap as a real bitmap.
inline HBITMAP const HBMMENU_SYSTEM = reinterpret_cast<HBITMAP>(intptr_t(1));
inline HBITMAP const HBMMENU_MBAR_RESTORE = reinterpret_cast<HBITMAP>(intptr_t(2));
inline HBITMAP const HBMMENU_MBAR_MINIMIZE = reinterpret_cast<HBITMAP>(intptr_t(3));
inline HBITMAP const HBMMENU_MBAR_CLOSE = reinterpret_cast<HBITMAP>(intptr_t(5));
inline HBITMAP const HBMMENU_MBAR_CLOSE_D = reinterpret_cast<HBITMAP>(intptr_t(6));
inline HBITMAP const HBMMENU_MBAR_MINIMIZE_D = reinterpret_cast<HBITMAP>(intptr_t(7));

// TrackPopupMenu(Ex).
constexpr UINT TPM_LEFTBUTTON = 0x0000;
// RunLoop chooses an item on a right-button release only when this flag is set; a left-button
// release always chooses.
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
// The zero-valued alignments are the defaults; TrackCommon passes only the center, right,
// vertical-center and bottom bits on, and OpenLevel shifts the first level by them.
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_HORIZONTAL = 0x0000;
constexpr UINT TPM_VERTICAL = 0x0040;
// Notifies() tests this flag; with it set the owner gets no WM_INITMENU, WM_INITMENUPOPUP,
// WM_UNINITMENUPOPUP, WM_MENUSELECT, WM_MENUCHAR or WM_ENTERIDLE, while WM_ENTERMENULOOP,
// WM_EXITMENULOOP and the MSGF_MENU filter still run.
constexpr UINT TPM_NONOTIFY = 0x0080;
// With this flag TrackPopupMenuEx returns the chosen command instead of posting it to the owner.
constexpr UINT TPM_RETURNCMD = 0x0100;
// Lets a popup start while another menu mode is counted; without it TrackCommon fails with
// ERROR_POPUP_ALREADY_ACTIVE.
constexpr UINT TPM_RECURSE = 0x0001;
constexpr UINT TPM_NOANIMATION = 0x4000;
constexpr UINT TPM_LAYOUTRTL = 0x8000;
struct TPMPARAMS {
  UINT cbSize = sizeof(TPMPARAMS);
  RECT rcExclude;
};

// WM_MENUCHAR results (high word).
constexpr WORD MNC_IGNORE = 0;
// HandleChar reads this high word of the owner's WM_MENUCHAR reply: close cancels the menu,
// execute chooses the item whose position is in the low word, select only highlights it, and
// ignore changes nothing.
constexpr WORD MNC_CLOSE = 1;
constexpr WORD MNC_EXECUTE = 2;
constexpr WORD MNC_SELECT = 3;

// GetMenuDefaultItem.
constexpr UINT GMDI_USEDISABLED = 0x0001;
constexpr UINT GMDI_GOINTOPOPUPS = 0x0002;

// CloseLevelsAbove sends this for each popup level it closes, with the menu in wParam and
// MF_SYSMENU in lParam's high word for a system menu.
constexpr UINT WM_UNINITMENUPOPUP = 0x0125;
constexpr UINT WM_MENURBUTTONUP = 0x0122;
// The "#32768" window procedure answers with the menu that window shows.
constexpr UINT MN_GETHMENU = 0x01E1;

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR item);
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR item);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR item);
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR item);
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR item);
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR item);
BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info);
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info);
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info);
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int size, UINT flags);
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags);
BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked);
LONG GetMenuCheckMarkDimensions();

// PaintMenuBar draws nothing for a window whose menu is null.
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
// SetBarHot calls this every time the pressed bar item changes.
BOOL DrawMenuBar(HWND hwnd);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// item is a position. For the window's own bar the rectangle comes from a fresh bar layout; for a
// popup it comes from a "#32768" window now showing that menu, and the result is FALSE when none
// does.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, RECT* rc);
// The point is in screen coordinates; the first position whose GetMenuItemRect rectangle holds it
// is returned, or -1.
int MenuItemFromPoint(HWND hwnd, HMENU menu, POINT screenPt);

// The reserved value and the last rectangle are dropped; the call is TrackPopupMenuEx without
// parameters.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rcIgnored);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params);
// Cancels only the innermost menu being tracked; FALSE when none is.
BOOL EndMenu();

namespace ctl {
// The default frame's part of menus: drawing the menu bar, a press on it
// (or on the system-menu box) and the keyboard menu. Called from
// DefWindowProc; each returns false when it did nothing.
void PaintMenuBar(HWND hwnd, HDC windowDC);
// hit is a WM_NCHITTEST code: HTSYSMENU opens the system menu, HTMENU opens the bar item under the
// screen point, and a press on the bar between items still returns true without opening anything.
bool TrackMenuBar(HWND hwnd, int hit, POINT screen);
// Only SC_KEYMENU is handled. key is the typed character: a space opens the system menu, zero
// opens the first bar item, any other character opens the bar item with that mnemonic, and false
// comes back when none has it.
bool KeyMenu(HWND hwnd, WPARAM command, LPARAM key);
void ForgetWindowMenus(HWND hwnd);
// WM_CANCELMODE reaching a window: ends the menu it owns, if one is open.
bool CancelMenuOf(HWND owner);
}  // namespace ctl
