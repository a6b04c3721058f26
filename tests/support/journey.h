// What a user does and sees in the journeys through the program's windows:
// the mouse and the keyboard through the window system's input
// (SetCursorPos, mouse_event, keybd_event), and what is on the screen read
// from the windows themselves (tree items, list rows, window texts, menus),
// whatever control class wraps them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/controls/menu.h"
#include "platform/gdi/imagefile.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/codepage.h"
#include "platform/win/screen.h"
#include "platform/win/winapi.h"
#include "support/win_input.h"

namespace journey {

inline std::string Utf8(const std::u16string& s) { return rtl::WideToUtf8(s); }

inline std::string WindowText(HWND h) {
  std::u16string buf(size_t(GetWindowTextLengthW(h)) + 1, u'\0');
  int n = GetWindowTextW(h, buf.data(), int(buf.size()));
  buf.resize(size_t(std::max(n, 0)));
  return Utf8(buf);
}

using support::Centre;
using support::ScreenPoint;

// A user at the keyboard and the mouse. `pump` runs the program's loop for
// the given time.
class User {
 public:
  explicit User(std::function<void(DWORD)> pump) : pump_(std::move(pump)) {}

  void MoveTo(POINT p) {
    SetCursorPos(p.x, p.y);
    pump_(10);
  }
  void Click(POINT p) { Press(p, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP); }
  void RightClick(POINT p) { Press(p, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP); }
  void DoubleClick(POINT p) {
    Press(p, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    SetCursorPos(p.x, p.y);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    lastClickAt_ = rtl::GetTickCount();
    pump_(50);
  }
  // Keys by virtual-key code, held together (modifiers first), then let go
  // in the reverse order.
  void Keys(std::initializer_list<BYTE> keys) {
    for (BYTE k : keys) keybd_event(k, 0, 0, 0);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) keybd_event(*it, 0, KEYEVENTF_KEYUP, 0);
    pump_(30);
  }
  void Key(BYTE vk) { Keys({vk}); }
  // Typed text: letters, digits and punctuation of the US layout as keys,
  // anything else as text from the input method.
  void Type(const std::u16string& text) {
    for (char16_t c : text) {
      SHORT vk = c < 0x80 ? VkKeyScanW(c) : SHORT(-1);
      if (vk == -1) {
        win::InjectText(std::u16string_view(&c, 1));
        continue;
      }
      if (vk & 0x100) keybd_event(VK_SHIFT, 0, 0, 0);
      keybd_event(BYTE(vk & 0xFF), 0, 0, 0);
      keybd_event(BYTE(vk & 0xFF), 0, KEYEVENTF_KEYUP, 0);
      if (vk & 0x100) keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
    }
    pump_(50);
  }
  void Wait(DWORD ms) { pump_(ms); }
  // Presses the left button at one point, moves with it held to another and
  // lets go there.
  void Drag(POINT from, POINT to) {
    SetCursorPos(from.x, from.y);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    pump_(30);
    SetCursorPos((from.x + to.x) / 2, (from.y + to.y) / 2);
    pump_(30);
    SetCursorPos(to.x, to.y);
    pump_(30);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    lastClick_ = POINT{-1, -1};
    pump_(50);
  }

 private:
  void Press(POINT p, DWORD down, DWORD up) {
    // Two clicks at one place within the double-click time would be a
    // double click: a user who means two clicks pauses.
    const DWORD since = rtl::GetTickCount() - lastClickAt_;
    if (lastClick_.x == p.x && lastClick_.y == p.y && since <= GetDoubleClickTime())
      pump_(GetDoubleClickTime() - since + 50);
    SetCursorPos(p.x, p.y);
    mouse_event(down, 0, 0, 0, 0);
    mouse_event(up, 0, 0, 0, 0);
    lastClick_ = p;
    lastClickAt_ = rtl::GetTickCount();
    pump_(30);
  }
  std::function<void(DWORD)> pump_;
  POINT lastClick_{-1, -1};
  DWORD lastClickAt_ = 0;
};

// ---------------------------------------------------------------- tree views

struct TreeItem {
  std::string text;
  int level = 0;
  HTREEITEM item = nullptr;
};

inline std::string TreeItemText(HWND tree, HTREEITEM item) {
  char16_t buf[512] = {};
  TVITEMW it{};
  it.mask = TVIF_TEXT | TVIF_HANDLE;
  it.hItem = item;
  it.pszText = reinterpret_cast<LPWSTR>(buf);
  it.cchTextMax = 511;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  return Utf8(std::u16string(buf));
}

inline HTREEITEM TreeNext(HWND tree, HTREEITEM item, WPARAM how) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

// Every item in tree order (open or not), with its depth.
inline std::vector<TreeItem> TreeItems(HWND tree) {
  std::vector<TreeItem> out;
  std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM first, int level) {
    for (HTREEITEM i = first; i; i = TreeNext(tree, i, TVGN_NEXT)) {
      out.push_back({TreeItemText(tree, i), level, i});
      walk(TreeNext(tree, i, TVGN_CHILD), level + 1);
    }
  };
  walk(TreeNext(tree, nullptr, TVGN_ROOT), 0);
  return out;
}

inline std::vector<std::string> TreeLines(HWND tree) {
  std::vector<std::string> out;
  for (const TreeItem& i : TreeItems(tree)) out.push_back(std::to_string(i.level) + " " + i.text);
  return out;
}

inline std::optional<TreeItem> FindTreeItem(HWND tree, const std::string& text) {
  for (const TreeItem& i : TreeItems(tree))
    if (i.text == text) return i;
  return std::nullopt;
}

inline bool TreeItemExpanded(HWND tree, HTREEITEM item) {
  return (SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

inline std::string TreeSelection(HWND tree) {
  HTREEITEM s = TreeNext(tree, nullptr, TVGN_CARET);
  return s ? TreeItemText(tree, s) : std::string();
}

// The middle of an item's label on the screen; nothing when it is not shown.
inline std::optional<POINT> TreeItemPoint(HWND tree, const std::string& text) {
  auto i = FindTreeItem(tree, text);
  if (!i) return std::nullopt;
  RECT r{};
  const HTREEITEM item = i->item;
  std::memcpy(static_cast<void*>(&r), &item, sizeof item);  // the item goes in, its rectangle comes out
  if (!SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) return std::nullopt;
  RECT client;
  GetClientRect(tree, &client);
  if (r.top < 0 || r.bottom > client.bottom) return std::nullopt;
  return ScreenPoint(tree, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// ---------------------------------------------------------------- list and combo boxes

inline std::vector<std::string> ListRows(HWND list) {
  std::vector<std::string> out;
  const int n = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    std::u16string buf(size_t(SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0)) + 1, u'\0');
    SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf.data()));
    buf.resize(buf.find(u'\0'));
    out.push_back(Utf8(buf));
  }
  return out;
}

inline std::optional<POINT> ListRowPoint(HWND list, int row) {
  RECT r{};
  if (SendMessageW(list, LB_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r)) == LB_ERR) return std::nullopt;
  RECT client;
  GetClientRect(list, &client);
  if (r.top < 0 || r.bottom > client.bottom) return std::nullopt;
  return ScreenPoint(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

inline int ListSelection(HWND list) { return int(SendMessageW(list, LB_GETCURSEL, 0, 0)); }

// The drop-down list of a combo box while it is open.
inline HWND ComboDropList(HWND combo) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  if (!GetComboBoxInfo(combo, &info) || !IsWindowVisible(info.hwndList)) return nullptr;
  return info.hwndList;
}

inline POINT ComboArrow(HWND combo) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  GetComboBoxInfo(combo, &info);
  return ScreenPoint(combo, (info.rcButton.left + info.rcButton.right) / 2,
                     (info.rcButton.top + info.rcButton.bottom) / 2);
}

// ---------------------------------------------------------------- popup menus

// A popup menu or a dialog runs its own loop: what the user does there is
// done from inside it, once its window is on the screen.
class WhenShown {
 public:
  static void Arm(std::function<HWND()> find, std::function<void(HWND)> act) {
    S().find = std::move(find);
    S().act = std::move(act);
    S().armed = true;
    SetTimer(nullptr, 0, 50, &WhenShown::Tick);
  }
  static bool Done() { return !S().armed; }

 private:
  struct State {
    std::function<HWND()> find;
    std::function<void(HWND)> act;
    bool armed = false;
  };
  static State& S() {
    static State s;
    return s;
  }
  static void Tick(HWND, UINT, UINT_PTR id, DWORD) {
    if (!S().armed) {
      KillTimer(nullptr, id);
      return;
    }
    HWND h = S().find();
    if (!h) return;
    S().armed = false;
    KillTimer(nullptr, id);
    S().act(h);
  }
};

inline void ClickAt(POINT p) {
  SetCursorPos(p.x, p.y);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

// The item of the popup menu on the screen with this caption is clicked.
inline void ChooseMenuItem(const std::u16string& caption) {
  WhenShown::Arm(
      [caption]() -> HWND {
        HWND w = FindWindowExW(nullptr, nullptr, u"#32768", nullptr);
        if (!w || !IsWindowVisible(w)) return nullptr;
        auto menu = reinterpret_cast<HMENU>(SendMessageW(w, MN_GETHMENU, 0, 0));
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
          char16_t buf[128] = {};
          GetMenuStringW(menu, UINT(i), reinterpret_cast<LPWSTR>(buf), 127, MF_BYPOSITION);
          if (std::u16string(buf) == caption) return w;
        }
        return nullptr;
      },
      [caption](HWND w) {
        auto menu = reinterpret_cast<HMENU>(SendMessageW(w, MN_GETHMENU, 0, 0));
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
          char16_t buf[128] = {};
          GetMenuStringW(menu, UINT(i), reinterpret_cast<LPWSTR>(buf), 127, MF_BYPOSITION);
          RECT r;
          if (std::u16string(buf) == caption && GetMenuItemRect(w, menu, UINT(i), &r))
            ClickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        }
      });
}

// The same, as a choice waited for.
struct MenuChoice {
  static void When(const std::u16string& caption) { ChooseMenuItem(caption); }
  static bool Done() { return WhenShown::Done(); }
};

// The screen as it is now, kept as a PNG beside the test program.
inline void Screenshot(const std::string& file) {
  // What is still to be painted is painted first.
  MSG m;
  while (PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&m);
  EXPECT_TRUE(gdi::SavePngFile(win::ComposeScreen(), file)) << file;
}

}  // namespace journey
