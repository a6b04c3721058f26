// Internal: the menu objects behind the handles, shared by the model and
// the tracking of popup menus and menu bars.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/controls/menu.h"

namespace ctl {

struct MenuItem {
  UINT type = 0;    // MFT_*
  UINT state = 0;   // MFS_*
  UINT id = 0;
  HMENU sub = nullptr;
  HBITMAP checked = nullptr, unchecked = nullptr, bitmap = nullptr;
  ULONG_PTR data = 0;
  std::u16string text;  // kept for owner-drawn items too
  RECT rect{};          // layout: client coordinates of the popup, or window coordinates of the bar
};

struct Menu {
  HMENU handle = nullptr;
  bool popup = false;
  bool system = false;
  int defaultItem = -1;
  std::vector<MenuItem> items;
  HWND window = nullptr;   // the window whose menu bar this is
  bool layoutValid = false;
  SIZE size{};             // popup client size after layout
};

Menu* M(HMENU h);
Menu* MErr(HMENU h);
HMENU NewMenu(bool popup);
bool FindItem(HMENU menu, UINT item, bool byPosition, HMENU* owner, int* index);
MenuItem* ItemOf(HMENU menu, UINT item, bool byPosition);
void MenuChanged(HMENU menu);
HMENU BuildSystemMenu(HWND hwnd);

inline bool IsSeparator(const MenuItem& it) { return (it.type & MFT_SEPARATOR) != 0; }
inline bool IsDisabled(const MenuItem& it) { return (it.state & (MF_GRAYED | MF_DISABLED)) != 0; }

}  // namespace ctl
