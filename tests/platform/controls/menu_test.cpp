// Menus: the model, popup tracking with keyboard and mouse, hooks, the
// system menu and the menu bar.
#include <map>

#include "ctltest.h"
#include "platform/controls/menu.h"

namespace ctltest {
namespace {

// Test class for the menu tests. On top of ControlsTest it records the menu-loop notifications the
// host receives. On each menu idle it runs the next queued step, so a test can move, click or end
// the menu while TrackPopupMenu is still inside its loop.
class MenuTest : public ControlsTest {
 protected:
  std::vector<UINT> order;  // menu-loop messages reaching the host, in order
  std::vector<std::function<void()>> script;  // one step per WM_ENTERIDLE
  // The submenu of the menu Popup built last. Each call to Popup replaces it, and deleting its
  // parent item destroys it.
  HMENU sub = nullptr;

  void SetUp() override {
    ControlsTest::SetUp();
    // Assigned after the base SetUp, so this handler replaces the one set there. Tests that need
    // more wrap this one as "old" and call it last, which keeps the recording and the script
    // running.
    log.handler = [this](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT*) {
      // Only the host counts. A test whose menu is owned by another window runs its script from
      // its own handler.
      if (h != host) return false;
      switch (m) {
        case WM_ENTERMENULOOP:
        case WM_EXITMENULOOP:
        case WM_INITMENU:
        case WM_INITMENUPOPUP:
        case WM_MENUSELECT:
          order.push_back(m);
          break;
        case WM_ENTERIDLE:
          // MSGF_MENU marks idles of a menu loop; idles of other modal loops are ignored. With the
          // script empty nothing happens, and the menu waits for real input.
          if (w == MSGF_MENU && !script.empty()) {
            // The step is copied and popped before it runs. If it causes another WM_ENTERIDLE
            // while running, that idle takes the next step rather than the same one, and erasing
            // the element cannot destroy the function being called.
            auto step = script.front();
            script.erase(script.begin());
            step();
          }
          break;
        default:
          break;
      }
      (void)l;
      // Returning false claims nothing. Handlers further down set *r and return true when they
      // take a message for themselves.
      return false;
    };
  }

  // Builds a five-item popup: 101 with a mnemonic and a text after the tab, greyed 102, a
  // separator, the "More" submenu (201, 202) at position 3, and 103 with mnemonic L. Tests rely on
  // these positions and identifiers.
  HMENU Popup() {
    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING, 101, u"打开(&O)\tCtrl+O");
    AppendMenuW(m, MF_STRING | MF_GRAYED, 102, u"Disabled");
    AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 201, u"Inner one");
    AppendMenuW(sub, MF_STRING, 202, u"Inner two");
    // With MF_POPUP the identifier argument carries the submenu handle.
    AppendMenuW(m, MF_POPUP, UINT_PTR(sub), u"More");
    AppendMenuW(m, MF_STRING, 103, u"&Last");
    return m;
  }
  // Empties the thread's queue. Each message of the given kind posted to the host is collected by
  // its wParam and not dispatched; everything else is translated and dispatched. Commands chosen
  // in the menu wait in the queue after TrackPopupMenu returns, so this is called afterwards.
  std::vector<WPARAM> PostedCommands(UINT msg = WM_COMMAND) {
    std::vector<WPARAM> v;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == msg && m.hwnd == host) v.push_back(m.wParam);
      else {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
    }
    return v;
  }
  // Gives the screen centre of an item's rect. For example, (100,200)-(180,220) gives (140,210).
  // The rect exists only while the menu is shown, so tests call this from a script step.
  POINT ItemCentre(HMENU m, int pos) {
    RECT r;
    EXPECT_TRUE(GetMenuItemRect(host, m, UINT(pos), &r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
};

TEST_F(MenuTest, ModelItemsStatesAndTextsInBothForms) {
  HMENU m = Popup();
  // The separator counts as one of the five items.
  EXPECT_EQ(GetMenuItemCount(m), 5);
  EXPECT_EQ(GetMenuItemID(m, 0), 101u);
  EXPECT_EQ(GetMenuItemID(m, 3), UINT(-1)) << "a submenu has no command";
  EXPECT_EQ(GetSubMenu(m, 3), sub);
  EXPECT_EQ(GetMenuState(m, 102, MF_BYCOMMAND), MF_GRAYED);
  // For a submenu item the high byte holds the submenu's item count: two items give 2 << 8.
  EXPECT_EQ(GetMenuState(m, 3, MF_BYPOSITION), MF_POPUP | (2u << 8));
  EXPECT_EQ(GetMenuState(m, 202, MF_BYCOMMAND), 0u) << "found in the submenu";
  // CheckMenuItem and EnableMenuItem return the state before the change, here unchecked and
  // greyed. Without MF_BYPOSITION the item is found by command.
  EXPECT_EQ(CheckMenuItem(m, 101, MF_CHECKED), DWORD(MF_UNCHECKED));
  EXPECT_EQ(GetMenuState(m, 101, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(EnableMenuItem(m, 102, MF_ENABLED), BOOL(MF_GRAYED));
  char16_t w[64] = {};
  // Thirteen characters: two ideographs, "(&O)", the tab and "Ctrl+O". The ampersand and the tab
  // are kept as given.
  EXPECT_EQ(GetMenuStringW(m, 101, w, 64, MF_BYCOMMAND), 13);
  EXPECT_EQ(std::u16string(w), u"打开(&O)\tCtrl+O");
  char a[64] = {};
  GetMenuStringA(m, 0, a, 64, MF_BYPOSITION);
  EXPECT_EQ(std::string(a), rtl::WideToAnsi(u"打开(&O)\tCtrl+O"));
  char small[4] = {};
  // The buffer takes three bytes plus the terminator. The first character's two bytes fit; the
  // second would need two more. So the copy stops at 2 bytes rather than leave half a character.
  EXPECT_EQ(GetMenuStringA(m, 0, small, 4, MF_BYPOSITION), 2) << "a double-byte character is never split";

  MENUITEMINFOW info;
  info.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE;
  info.dwTypeData = nullptr;
  ASSERT_TRUE(GetMenuItemInfoW(m, 4, TRUE, &info));
  // "&Last" has five characters, the ampersand included.
  EXPECT_EQ(info.cch, 5u) << "without a buffer cch gets the length";
  EXPECT_EQ(info.wID, 103u);
  // Owner-drawn items keep their text.
  MENUITEMINFOW od;
  // Only the type and the item data change; the string is not in the mask, yet it survives.
  od.fMask = MIIM_FTYPE | MIIM_DATA;
  od.fType = MFT_OWNERDRAW;
  od.dwItemData = 0x1234;
  ASSERT_TRUE(SetMenuItemInfoW(m, 4, TRUE, &od));
  EXPECT_EQ(GetMenuStringW(m, 103, w, 64, MF_BYCOMMAND), 5);
  EXPECT_EQ(GetMenuState(m, 103, MF_BYCOMMAND) & MF_OWNERDRAW, MF_OWNERDRAW);

  // Position 3 is "More". Deleting it also destroys sub, as IsMenu shows next.
  EXPECT_TRUE(DeleteMenu(m, 3, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub)) << "deleting destroys the submenu";
  EXPECT_EQ(GetMenuItemCount(m), 4);
  HMENU keep = CreatePopupMenu();
  // Inserted at position 0, so the RemoveMenu below takes this item and not 101.
  InsertMenuW(m, 0, MF_BYPOSITION | MF_POPUP, UINT_PTR(keep), u"Kept");
  EXPECT_TRUE(RemoveMenu(m, 0, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(keep)) << "removing leaves it alive";
  EXPECT_TRUE(DestroyMenu(m));
  EXPECT_FALSE(IsMenu(m));
  // A destroyed handle answers -1 rather than zero.
  EXPECT_EQ(GetMenuItemCount(m), -1);
}

TEST_F(MenuTest, ChosenByKeyboardPostsTheCommand) {
  HMENU m = Popup();
  // The keys wait in the queue until TrackPopupMenu starts its loop, which then reads them one by
  // one.
  Key(VK_DOWN);    // 打开
  Key(VK_DOWN);    // the disabled item: it can be selected, not chosen
  Key(VK_DOWN);    // the separator is skipped: More
  Key(VK_RIGHT);   // opens it, first inner item
  Key(VK_DOWN);    // Inner two
  Key(VK_RETURN);
  // Without TPM_RETURNCMD the call returns nonzero when an item was chosen, and the command is
  // posted to the owner.
  EXPECT_TRUE(TrackPopupMenu(m, TPM_LEFTALIGN, 200, 200, 0, host, nullptr));
  EXPECT_EQ(PostedCommands(), std::vector<WPARAM>{202});
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(order[0], WM_ENTERMENULOOP);
  EXPECT_EQ(order[1], WM_INITMENU);
  EXPECT_EQ(order[2], WM_INITMENUPOPUP);
  EXPECT_EQ(order.back(), WM_EXITMENULOOP);
  // One WM_INITMENUPOPUP comes for the top popup, and one when VK_RIGHT opens "More".
  EXPECT_EQ(std::count(order.begin(), order.end(), WM_INITMENUPOPUP), 2) << "the submenu too";
}

TEST_F(MenuTest, MnemonicReturnCmdAndNoNotify) {
  HMENU m = Popup();
  // "l" is the mnemonic of "&Last", so the menu closes at once with 103 and needs no Enter.
  win::InjectText(u"l");
  UINT cmd = UINT(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, host, nullptr));
  EXPECT_EQ(cmd, 103u);
  EXPECT_TRUE(PostedCommands().empty()) << "TPM_RETURNCMD posts nothing";
  // Drops the first tracking's notifications so the check below sees only the second tracking.
  order.clear();
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_TRUE(TrackPopupMenu(m, TPM_NONOTIFY, 100, 100, 0, host, nullptr));
  EXPECT_EQ(PostedCommands(), std::vector<WPARAM>{101});
  // TPM_NONOTIFY stops WM_INITMENU, WM_INITMENUPOPUP and WM_MENUSELECT, but the enter and exit
  // loop messages still reach the host.
  EXPECT_EQ(order, (std::vector<UINT>{WM_ENTERMENULOOP, WM_EXITMENULOOP})) << "no notifications";
  Key(VK_ESCAPE);
  // Escape cancels, and a cancelled menu with TPM_RETURNCMD returns 0.
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, host, nullptr), 0);
}

TEST_F(MenuTest, ChosenByMouseThroughTheRealInputPath) {
  HMENU m = Popup();
  HWND shown = nullptr;
  // Each step runs on its own idle. The hover opens the submenu, whose items have a rect only once
  // it is shown, so the click on "Inner one" waits for the next idle.
  script.push_back([&] {
    MoveTo(ItemCentre(m, 3));  // over "More": the submenu opens
  });
  script.push_back([&] {
    POINT p = ItemCentre(sub, 0);
    Down(p);
    Up(p);
  });
  (void)shown;
  EXPECT_TRUE(TrackPopupMenu(m, TPM_LEFTALIGN, 150, 150, 0, host, nullptr));
  EXPECT_EQ(PostedCommands(), std::vector<WPARAM>{201});
}

TEST_F(MenuTest, HooksSeeTheMenuWindowAndMenuSelect) {
  static std::vector<std::u16string> created;
  static std::vector<std::pair<UINT, WPARAM>> filtered;
  created.clear();
  filtered.clear();
  // Hook procedures are plain function pointers, so these lambdas cannot capture. They write to
  // the static vectors, which are cleared first so a repeated run starts empty.
  HHOOK cbt = SetWindowsHookExW(WH_CBT, [](int code, WPARAM w, LPARAM l) -> LRESULT {
    if (code == HCBT_CREATEWND) {
      char16_t cls[32] = {};
      // For HCBT_CREATEWND the wParam is the window being created.
      GetClassNameW(reinterpret_cast<HWND>(w), cls, 32);
      created.push_back(cls);
    }
    return CallNextHookEx(nullptr, code, w, l);
  }, nullptr, GetCurrentThreadId());
  HHOOK filter = SetWindowsHookExW(WH_MSGFILTER, [](int code, WPARAM w, LPARAM l) -> LRESULT {
    auto* m = reinterpret_cast<MSG*>(l);
    // Only WM_MENUSELECT messages the filter sees are kept, with their wParam.
    if (code == MSGF_MENU && m->message == WM_MENUSELECT) filtered.emplace_back(m->message, m->wParam);
    return CallNextHookEx(nullptr, code, w, l);
  }, nullptr, GetCurrentThreadId());
  HMENU m = Popup();
  Key(VK_DOWN);
  Key(VK_ESCAPE);
  EXPECT_FALSE(TrackPopupMenu(m, 0, 100, 100, 0, host, nullptr));
  UnhookWindowsHookEx(cbt);
  UnhookWindowsHookEx(filter);
  // No submenu is entered, so exactly one window of the menu class is created.
  EXPECT_EQ(std::count(created.begin(), created.end(), u"#32768"), 1);
  ASSERT_EQ(filtered.size(), 2u);
  // Down highlights 101. The low word holds the item; the high word holds MF_HILITE | MF_STRING.
  EXPECT_EQ(filtered[0].second, MAKEWPARAM(101, MF_HILITE | MF_STRING));
  // As the menu closes, the select carries item 0 and flags 0xFFFF.
  EXPECT_EQ(filtered[1].second, MAKEWPARAM(0, 0xFFFF)) << "the closing select";
}

TEST_F(MenuTest, FilterMayDropQueuedMessages) {
  static int dropped = 0;
  dropped = 0;
  // A nonzero return from a WH_MSGFILTER hook makes the menu loop skip the message.
  HHOOK filter = SetWindowsHookExW(WH_MSGFILTER, [](int code, WPARAM w, LPARAM l) -> LRESULT {
    auto* m = reinterpret_cast<MSG*>(l);
    if (code == MSGF_MENU && m->message == WM_KEYDOWN && m->wParam == VK_RETURN) {
      ++dropped;
      return 1;  // eaten: Enter never reaches the menu
    }
    return CallNextHookEx(nullptr, code, w, l);
  }, nullptr, GetCurrentThreadId());
  HMENU m = Popup();
  Key(VK_DOWN);
  Key(VK_RETURN);
  Key(VK_ESCAPE);
  // With Enter eaten, the selected 101 is never chosen, and Escape ends the menu with 0.
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, host, nullptr), 0);
  UnhookWindowsHookEx(filter);
  EXPECT_EQ(dropped, 1);
}

// Inside the loop the menu owns the mouse: wherever a move lands (the
// owner's caption or client area, a menu item), a filter sees a client move
// of a menu window carrying the screen point. A click posted to the owner's
// frame closes the menu and is handled after the loop.
TEST_F(MenuTest, FiltersSeeEveryMoveAsAMenuMoveWithTheScreenPoint) {
  // One mouse message seen by the filter: its message, whether its window has the menu window
  // class, and the point from lParam.
  struct Seen {
    UINT msg;
    bool menuWindow;
    POINT pt;
  };
  static std::vector<Seen> seen;
  seen.clear();
  HWND frame = CreateWindowExW(0, u"Host", u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300, nullptr,
                               nullptr, nullptr, nullptr);
  // Records every client or non-client mouse message of the menu loop and tests its window's class
  // name against the menu class.
  HHOOK filter = SetWindowsHookExW(WH_MSGFILTER, [](int code, WPARAM w, LPARAM l) -> LRESULT {
    auto* m = reinterpret_cast<MSG*>(l);
    bool mouse = (m->message >= WM_MOUSEMOVE && m->message <= WM_MBUTTONDBLCLK) ||
                 (m->message >= WM_NCMOUSEMOVE && m->message <= WM_NCMBUTTONDBLCLK);
    if (code == MSGF_MENU && mouse) {
      char16_t cls[16] = {};
      GetClassNameW(m->hwnd, cls, 16);
      seen.push_back({m->message, std::u16string(cls) == u"#32768",
                      POINT{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)}});
    }
    return CallNextHookEx(nullptr, code, w, l);
  }, nullptr, GetCurrentThreadId());
  HMENU m = Popup();
  RECT fr;
  GetWindowRect(frame, &fr);
  struct Move {
    const char* where;
    POINT pt;
  };
  // Three points outside the menu, all on the frame: its caption, a client point converted to the
  // screen, and its left border.
  const Move moves[] = {
      {"owner's caption", POINT{fr.left + 60, fr.top + 8}},
      {"owner's client area", support::ScreenPoint(frame, 20, 40)},
      {"owner's left border", POINT{fr.left + 1, fr.top + 150}},
  };
  POINT item{};
  // mv is captured by copy, so each step holds its own point.
  for (const Move& mv : moves) script.push_back([&, mv] { MoveTo(mv.pt); });
  // The item's rect is known only once the menu is shown. Its centre is therefore taken inside the
  // step and kept in item for the checks after the loop.
  script.push_back([&] {
    item = ItemCentre(m, 0);
    MoveTo(item);
  });
  bool clickSeen = false;
  // The last step posts a caption click to the frame. The menu loop finds it in the queue and
  // closes.
  script.push_back([&] {
    PostMessageW(frame, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(fr.left + 60, fr.top + 8));
  });
  // The menu here is owned by frame, so the host-only runner in SetUp never fires. This handler
  // runs the steps on the frame's menu idles, takes the frame's caption click and notes it, and
  // passes every message on to the previous handler.
  log.handler = [&, old = log.handler](HWND h, UINT msg, WPARAM w, LPARAM l, LRESULT* r) {
    if (h == frame && msg == WM_NCLBUTTONDOWN) {
      clickSeen = true;
      *r = 0;
      return true;
    }
    if (h == frame && msg == WM_ENTERIDLE && w == MSGF_MENU && !script.empty()) {
      auto step = script.front();
      script.erase(script.begin());
      step();
    }
    return old(h, msg, w, l, r);
  };
  // The owner is made active before its menu is tracked.
  SetActiveWindow(frame);
  EXPECT_FALSE(TrackPopupMenu(m, 0, 260, 200, 0, frame, nullptr)) << "the posted click closed it";
  // The loop closed on the click but left it queued, so the frame has not received it yet.
  EXPECT_FALSE(clickSeen) << "not yet: the click waits in the queue";
  UnhookWindowsHookEx(filter);
  // Dispatching the queue now delivers the click to the handler above.
  Pump();
  EXPECT_TRUE(clickSeen) << "handled after the loop";
  ASSERT_EQ(seen.size(), 4u);
  for (size_t i = 0; i < seen.size(); ++i) {
    // The first three entries match the moves in order; the fourth matches the hover over item 0.
    const char* where = i < 3 ? moves[i].where : "menu item";
    POINT want = i < 3 ? moves[i].pt : item;
    EXPECT_EQ(seen[i].msg, UINT(WM_MOUSEMOVE)) << where;
    EXPECT_TRUE(seen[i].menuWindow) << where;
    EXPECT_EQ(seen[i].pt.x, want.x) << where;
    EXPECT_EQ(seen[i].pt.y, want.y) << where;
  }
  DestroyWindow(frame);
}

TEST_F(MenuTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
  HMENU m = CreatePopupMenu();
  // For MF_OWNERDRAW the last argument is not a string. It is the item data reported back in the
  // measure and draw structures.
  AppendMenuW(m, MF_OWNERDRAW, 301, reinterpret_cast<LPCWSTR>(uintptr_t(0xABC)));
  AppendMenuW(m, MF_STRING, 302, u"plain");
  // Answers every WM_MEASUREITEM with 120 by 33. The height is checked against the drawn rect
  // below.
  log.handler = [&, old = log.handler](HWND h, UINT msg, WPARAM w, LPARAM l, LRESULT* r) {
    if (msg == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      mis->itemWidth = 120;
      mis->itemHeight = 33;
    }
    return old(h, msg, w, l, r);
  };
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, host, nullptr), 301);
  // Only the owner-drawn item is measured; the string item is sized by the menu.
  ASSERT_EQ(log.measures.size(), 1u);
  EXPECT_EQ(log.measures[0].CtlType, ODT_MENU);
  EXPECT_EQ(log.measures[0].itemID, 301u);
  EXPECT_EQ(log.measures[0].itemData, 0xABCu);
  ASSERT_FALSE(log.draws.empty());
  const DRAWITEMSTRUCT& d = log.draws.back();
  EXPECT_EQ(d.CtlType, ODT_MENU);
  EXPECT_EQ(d.itemID, 301u);
  EXPECT_EQ(d.itemData, 0xABCu);
  // For a menu, the hwndItem field carries the menu handle.
  EXPECT_EQ(reinterpret_cast<HMENU>(d.hwndItem), m);
  EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, 33);
  bool sawSelected = false;
  // At least one draw comes while VK_DOWN has 301 selected.
  for (auto& x : log.draws) sawSelected |= (x.itemState & ODS_SELECTED) != 0;
  EXPECT_TRUE(sawSelected);
}

// The state bits each owner-drawn item is drawn with, item by item, the
// last time it was drawn with (or without) the selection.
struct DrawnState {
  UINT plain = 0, selected = 0;
  bool sawPlain = false, sawSelected = false;
};

// Groups the draws by item data; a later draw of the same kind overwrites an earlier one. For
// example, draws of item 2 with states 0, ODS_SELECTED, then 0 give plain 0 and selected
// ODS_SELECTED, with both flags set.
std::map<ULONG_PTR, DrawnState> StatesOf(const std::vector<DRAWITEMSTRUCT>& draws) {
  std::map<ULONG_PTR, DrawnState> m;
  for (const DRAWITEMSTRUCT& d : draws) {
    // operator[] makes a zeroed entry for an item seen for the first time.
    DrawnState& s = m[d.itemData];
    if (d.itemState & ODS_SELECTED) {
      s.selected = d.itemState;
      s.sawSelected = true;
    } else {
      s.plain = d.itemState;
      s.sawPlain = true;
    }
  }
  return m;
}

struct OwnerDrawStateCase {
  const char* name;
  UINT flags;     // of the item
  bool isDefault; // made the menu's default item
  UINT expected;  // the ODS_* bits besides ODS_SELECTED
};

// One case per item state; each runs as its own test, named after name.
const OwnerDrawStateCase kOwnerDrawStates[] = {
    {"Plain", 0, false, 0},
    {"Grayed", MF_GRAYED, false, ODS_GRAYED},
    {"Disabled", MF_DISABLED, false, ODS_DISABLED},
    {"Checked", MF_CHECKED, false, ODS_CHECKED},
    {"Default", 0, true, ODS_DEFAULT},
    {"CheckedDefault", MF_CHECKED, true, ODS_CHECKED | ODS_DEFAULT},
};

class OwnerDrawStates : public MenuTest, public ::testing::WithParamInterface<OwnerDrawStateCase> {};

TEST_P(OwnerDrawStates, ReachTheOwnerWithTheItemsStateAndTheSelection) {
  const OwnerDrawStateCase& c = GetParam();
  HMENU m = CreatePopupMenu();
  // A plain owner-drawn neighbour with data 1. The item under test has data 2.
  AppendMenuW(m, MF_OWNERDRAW, 301, reinterpret_cast<LPCWSTR>(uintptr_t(1)));
  AppendMenuW(m, MF_OWNERDRAW | c.flags, 302, reinterpret_cast<LPCWSTR>(uintptr_t(2)));
  // Found by command, since the last argument is FALSE.
  if (c.isDefault) SetMenuDefaultItem(m, 302, FALSE);
  Key(VK_DOWN);
  Key(VK_DOWN);  // the item under test, selected (disabled items can be)
  Key(VK_ESCAPE);
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, host, nullptr), 0);
  auto states = StatesOf(log.draws);
  ASSERT_TRUE(states[2].sawPlain && states[2].sawSelected);
  EXPECT_EQ(states[2].plain, c.expected);
  // The selection only adds ODS_SELECTED. For CheckedDefault: ODS_CHECKED | ODS_DEFAULT when
  // plain, and the same plus ODS_SELECTED when selected.
  EXPECT_EQ(states[2].selected, c.expected | ODS_SELECTED);
  EXPECT_EQ(states[1].plain, 0u) << "the other item keeps its own state";
}

INSTANTIATE_TEST_SUITE_P(Menu, OwnerDrawStates, ::testing::ValuesIn(kOwnerDrawStates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, UnderlinesHideUntilTheKeyboardIsUsedWhenCuesAreOff) {
  BOOL cues = FALSE;
  // The steps below assume cues start on. They are turned off midway and set back at the end.
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues, 0));
  EXPECT_TRUE(cues) << "shown by default";
  HMENU m = CreatePopupMenu();
  AppendMenuW(m, MF_OWNERDRAW, 301, reinterpret_cast<LPCWSTR>(uintptr_t(1)));
  AppendMenuW(m, MF_STRING, 302, u"&Plain");
  // Cues on: never hidden, by mouse or keyboard.
  script.push_back([&] {
    POINT p = ItemCentre(m, 0);
    Down(p);
    Up(p);
  });
  // Cues on: clicking chooses 301, and no draw carried ODS_NOACCEL.
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, host, nullptr), 301);
  for (auto& d : log.draws) EXPECT_EQ(d.itemState & ODS_NOACCEL, 0u);
  // Cues off: a menu worked by the mouse hides them on every item.
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<LPVOID>(FALSE), 0));
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues, 0));
  EXPECT_FALSE(cues);
  log.draws.clear();
  // A hover, then a click: this menu is worked only by the mouse.
  script.push_back([&] { MoveTo(ItemCentre(m, 1)); });
  script.push_back([&] {
    POINT p = ItemCentre(m, 0);
    Down(p);
    Up(p);
  });
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, host, nullptr), 301);
  ASSERT_FALSE(log.draws.empty());
  for (auto& d : log.draws) EXPECT_EQ(d.itemState & ODS_NOACCEL, ODS_NOACCEL);
  // The first key shows them: the items are drawn again without the bit.
  log.draws.clear();
  // Runs once the menu is drawn by the mouse. It checks those draws still hide the underlines,
  // clears the log and presses a key; the next step checks the redraw that key caused.
  script.push_back([&] {
    EXPECT_FALSE(log.draws.empty());
    for (auto& d : log.draws) EXPECT_EQ(d.itemState & ODS_NOACCEL, ODS_NOACCEL);
    log.draws.clear();
    Key(VK_DOWN);
  });
  script.push_back([&] {
    ASSERT_FALSE(log.draws.empty());
    for (auto& d : log.draws) EXPECT_EQ(d.itemState & ODS_NOACCEL, 0u);
    Key(VK_ESCAPE);
  });
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, host, nullptr), 0);
  // Both steps ran, so their checks inside the loop were made.
  EXPECT_TRUE(script.empty());
  // Puts the setting back so later tests see cues on.
  SystemParametersInfoW(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<LPVOID>(TRUE), 0);
}

TEST_F(MenuTest, OwnerDrawnBarItemsGetTheirStateToo) {
  HWND frame = CreateWindowExW(0, u"Host", u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300, nullptr,
                               nullptr, nullptr, nullptr);
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, 501, u"One");
  // A bar item, drawn by the owner with data 7, that opens file. The next item, data 8, is a
  // command drawn greyed and checked.
  AppendMenuW(bar, MF_POPUP | MF_OWNERDRAW, UINT_PTR(file), reinterpret_cast<LPCWSTR>(uintptr_t(7)));
  AppendMenuW(bar, MF_OWNERDRAW | MF_GRAYED | MF_CHECKED, 503, reinterpret_cast<LPCWSTR>(uintptr_t(8)));
  // Gives every measured item width 60, checked against the bar item's rect. Closes any drop-down
  // of the frame with Escape on each of its idles.
  log.handler = [&, old = log.handler](HWND h, UINT msg, WPARAM w, LPARAM l, LRESULT* r) {
    if (msg == WM_MEASUREITEM) reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemWidth = 60;
    if (h == frame && msg == WM_ENTERIDLE) Key(VK_ESCAPE);
    return old(h, msg, w, l, r);
  };
  ASSERT_TRUE(SetMenu(frame, bar));
  log.draws.clear();
  // Drawing the bar, with no menu open, produces the draws collected below.
  DrawMenuBar(frame);
  Pump();
  auto states = StatesOf(log.draws);
  EXPECT_TRUE(states[7].sawPlain);
  EXPECT_EQ(states[7].plain, 0u);
  // The greyed and checked states reach the owner as ODS_GRAYED and ODS_CHECKED.
  EXPECT_EQ(states[8].plain, UINT(ODS_GRAYED | ODS_CHECKED));
  // Opened by a click: the item is drawn selected while its drop-down shows.
  RECT item;
  ASSERT_TRUE(GetMenuItemRect(frame, bar, 0, &item));
  EXPECT_EQ(item.right - item.left, 60);
  POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  // The click opens item 7's drop-down. The handler closes it on its idle, and Pump dispatches
  // what remains.
  Down(p);
  Up(p);
  Pump();
  states = StatesOf(log.draws);
  EXPECT_TRUE(states[7].sawSelected);
  EXPECT_EQ(states[7].selected, UINT(ODS_SELECTED));
  DestroyWindow(frame);
}

// An owner-drawn separator is measured and drawn by the owner as well; the
// keyboard still passes over it, and an owner-drawn item keeps a text given
// to it (so its name and accelerator letter stay with it).
TEST_F(MenuTest, OwnerDrawnSeparatorsAndTextsOfOwnerDrawnItems) {
  HMENU m = CreatePopupMenu();
  AppendMenuW(m, MF_OWNERDRAW, 401, reinterpret_cast<LPCWSTR>(uintptr_t(1)));
  // A separator drawn by the owner still gets WM_MEASUREITEM with its data, 2.
  AppendMenuW(m, MF_OWNERDRAW | MF_SEPARATOR, 0, reinterpret_cast<LPCWSTR>(uintptr_t(2)));
  AppendMenuW(m, MF_OWNERDRAW, 402, reinterpret_cast<LPCWSTR>(uintptr_t(3)));
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING;
  char16_t text[] = u"&Second";
  info.dwTypeData = reinterpret_cast<LPWSTR>(text);
  // The item at position 2 keeps MF_OWNERDRAW and takes the string as well.
  ASSERT_TRUE(SetMenuItemInfoW(m, 2, TRUE, &info));
  char16_t buf[32] = {};
  // Seven characters in "&Second", the ampersand included.
  EXPECT_EQ(GetMenuStringW(m, 402, reinterpret_cast<LPWSTR>(buf), 32, MF_BYCOMMAND), 7);
  EXPECT_EQ(std::u16string(buf), u"&Second");
  EXPECT_EQ(GetMenuState(m, 402, MF_BYCOMMAND) & MF_OWNERDRAW, MF_OWNERDRAW);
  log.handler = [&, old = log.handler](HWND h, UINT msg, WPARAM w, LPARAM l, LRESULT* r) {
    if (msg == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      mis->itemWidth = 100;
      // The separator asks for height 5, so its drawn rect can be told from the 20-pixel items.
      mis->itemHeight = mis->itemData == 2 ? 5 : 20;
    }
    return old(h, msg, w, l, r);
  };
  Key(VK_DOWN);
  // The first Down selects 401; the second passes over the separator to 402.
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, host, nullptr), 402) << "the separator is skipped";
  // All three items are measured, the separator second.
  ASSERT_EQ(log.measures.size(), 3u);
  EXPECT_EQ(log.measures[1].itemData, 2u);
  bool separatorDrawn = false;
  for (auto& d : log.draws)
    if (d.itemData == 2) separatorDrawn = d.rcItem.bottom - d.rcItem.top == 5;
  EXPECT_TRUE(separatorDrawn);
  // The letter of the kept text chooses the item.
  Key('S');
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, host, nullptr), 402);
}

TEST_F(MenuTest, ClickOutsideEndsTheMenuAndStaysQueued) {
  HWND other = Child(u"Host", u"", 0, 300, 250, 100, 80, 77);
  HMENU m = Popup();
  std::vector<UINT> got;
  script.push_back([&] {
    // The click is aimed at other's client point (10,10), which the test expects to lie outside
    // the menu.
    POINT p = support::ScreenPoint(other, 10, 10);
    Down(p);
    Up(p);
  });
  // A click outside cancels, so without TPM_RETURNCMD the result is FALSE.
  EXPECT_FALSE(TrackPopupMenu(m, 0, 100, 100, 0, host, nullptr));
  auto old = log.handler;
  // Installed only after the menu has closed, so it sees only what the Pump below delivers: the
  // click that ended the menu, left queued for its window.
  log.handler = [&](HWND h, UINT msg, WPARAM w, LPARAM l, LRESULT* r) {
    if (h == other && (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP)) got.push_back(msg);
    return old(h, msg, w, l, r);
  };
  Pump();
  EXPECT_EQ(got, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(MenuTest, EndMenuAndCancelModeCloseIt) {
  HMENU m = Popup();
  HWND menuWnd = nullptr;
  script.push_back([&] {
    // Found by its class while the menu is open, so after the call it can be checked as destroyed.
    menuWnd = FindWindowW(u"#32768", nullptr);
    EXPECT_TRUE(EndMenu());
  });
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, host, nullptr), 0);
  EXPECT_NE(menuWnd, nullptr);
  EXPECT_FALSE(IsWindow(menuWnd)) << "the menu window is gone";
  // Here the menu window itself is sent WM_CANCELMODE, and the closed menu returns 0.
  script.push_back([&] { SendMessageW(FindWindowW(u"#32768", nullptr), WM_CANCELMODE, 0, 0); });
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, host, nullptr), 0);
  EXPECT_FALSE(EndMenu()) << "no menu is open";
}

TEST_F(MenuTest, MenuWindowHasAThreePixelFrameAndPrints) {
  HMENU m = Popup();
  RECT wr{}, cr{};
  HMENU shown = nullptr;
  COLORREF printed = 0;
  // Runs while the menu window exists. It reads the window's size and its menu through
  // MN_GETHMENU, then prints frame and client into a memory bitmap the size of the window.
  script.push_back([&] {
    HWND w = FindWindowW(u"#32768", nullptr);
    GetWindowRect(w, &wr);
    GetClientRect(w, &cr);
    shown = reinterpret_cast<HMENU>(SendMessageW(w, MN_GETHMENU, 0, 0));
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, wr.right - wr.left, wr.bottom - wr.top);
    HGDIOBJ old = SelectObject(mem, bm);
    SendMessageW(w, WM_PRINT, WPARAM(mem), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
    printed = GetPixel(mem, 1, 1);
    // The bitmap is selected out before it is deleted, and the DCs are freed afterwards.
    SelectObject(mem, old);
    DeleteObject(bm);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    Key(VK_ESCAPE);
  });
  TrackPopupMenu(m, 0, 100, 100, 0, host, nullptr);
  // Window minus client is 6 on each axis: three pixels of frame on each side.
  EXPECT_EQ((wr.right - wr.left) - cr.right, 6);
  EXPECT_EQ((wr.bottom - wr.top) - cr.bottom, 6);
  EXPECT_EQ(shown, m);
  // Pixel (1,1) lies in the frame, one pixel in from its corner.
  EXPECT_EQ(printed, GetSysColor(COLOR_3DHIGHLIGHT)) << "the raised frame, printed";
}

TEST_F(MenuTest, SystemMenuIsAChineseCopyPerWindow) {
  HMENU a = GetSystemMenu(host, FALSE);
  ASSERT_NE(a, nullptr);
  // Asking again with FALSE returns the same copy.
  EXPECT_EQ(GetSystemMenu(host, FALSE), a);
  char16_t text[64] = {};
  GetMenuStringW(a, SC_CLOSE, text, 64, MF_BYCOMMAND);
  EXPECT_EQ(std::u16string(text), u"关闭(&C)\tAlt+F4");
  GetMenuStringW(a, SC_MINIMIZE, text, 64, MF_BYCOMMAND);
  EXPECT_EQ(std::u16string(text), u"最小化(&N)");
  HWND other = CreateWindowExW(0, u"Host", u"x", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HMENU b = GetSystemMenu(other, FALSE);
  // Each window gets a copy of its own.
  EXPECT_NE(a, b);
  DeleteMenu(a, SC_CLOSE, MF_BYCOMMAND);
  // GetMenuState gives UINT(-1) for a missing item, and -1 masked with MF_GRAYED is nonzero. This
  // zero therefore proves b still has SC_CLOSE, enabled.
  EXPECT_EQ(GetMenuState(b, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u) << "the other copy is untouched";
  // Reverting with TRUE returns nullptr and destroys the window's copy.
  EXPECT_EQ(GetSystemMenu(host, TRUE), nullptr);
  EXPECT_FALSE(IsMenu(a)) << "reverting drops the copy";
  // Alt+Space opens it; the chosen command comes back as WM_SYSCOMMAND.
  Key(VK_UP);      // from nothing selected: the last item, close
  Key(VK_RETURN);
  // SC_KEYMENU with a space opens the window's system menu, whose loop reads the queued Up and
  // Enter.
  SendMessageW(host, WM_SYSCOMMAND, SC_KEYMENU, ' ');
  EXPECT_EQ(PostedCommands(WM_SYSCOMMAND), std::vector<WPARAM>{SC_CLOSE});
}

// The system menu's copy follows the window each time it is asked for.
TEST_F(MenuTest, SystemMenuStatesFollowTheWindow) {
  HWND w = CreateWindowExW(0, u"Host", u"w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
  // A show command, and for each system command whether the copy has it enabled after that show.
  struct Case {
    int show;
    bool restore, move, size, minimize, maximize;
  };
  const Case cases[] = {{SW_SHOWNORMAL, false, true, true, true, true},
                        {SW_MAXIMIZE, true, false, false, true, false},
                        {SW_RESTORE, false, true, true, true, true},
                        {SW_MINIMIZE, true, true, false, false, true},
                        {SW_RESTORE, false, true, true, true, true}};
  HMENU first = GetSystemMenu(w, FALSE);
  for (const Case& c : cases) {
    // The show command labels a failing step.
    SCOPED_TRACE(c.show);
    ShowWindow(w, c.show);
    HMENU m = GetSystemMenu(w, FALSE);
    EXPECT_EQ(m, first) << "the same copy";
    // Enabled means not greyed.
    auto enabled = [&](UINT cmd) { return (GetMenuState(m, cmd, MF_BYCOMMAND) & MF_GRAYED) == 0; };
    EXPECT_EQ(enabled(SC_RESTORE), c.restore);
    EXPECT_EQ(enabled(SC_MOVE), c.move);
    EXPECT_EQ(enabled(SC_SIZE), c.size);
    EXPECT_EQ(enabled(SC_MINIMIZE), c.minimize);
    EXPECT_EQ(enabled(SC_MAXIMIZE), c.maximize);
    EXPECT_TRUE(enabled(SC_CLOSE));
  }
  // An item the program removed stays removed.
  DeleteMenu(first, SC_SIZE, MF_BYCOMMAND);
  ShowWindow(w, SW_MAXIMIZE);
  // UINT(-1): the item stays gone even when the copy is updated for the maximised state.
  EXPECT_EQ(GetMenuState(GetSystemMenu(w, FALSE), SC_SIZE, MF_BYCOMMAND), UINT(-1));
  // Maximised, the maximise box shows the restore picture: other pixels.
  auto boxPixels = [&] {
    // Pump first, so the caption repainted after ShowWindow is what gets sampled.
    Pump();
    RECT r;
    GetWindowRect(w, &r);
    const int y = r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    int left = r.right, right = r.left;
    for (int x = r.left; x < r.right; ++x)
      if (SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTMAXBUTTON) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    const gdi::Surface& screen = win::ComposeScreen();
    std::vector<uint32_t> px;
    for (int yy = y - 5; yy <= y + 5; ++yy)
      for (int x = left + 2; x < right - 1; ++x) px.push_back(screen.Row(yy)[x]);
    return px;
  };
  const std::vector<uint32_t> maximised = boxPixels();
  ShowWindow(w, SW_RESTORE);
  const std::vector<uint32_t> normal = boxPixels();
  ASSERT_FALSE(normal.empty());
  // Different pixels show the box changed its picture between the two states.
  EXPECT_NE(maximised, normal);
  DestroyWindow(w);
}

TEST_F(MenuTest, MenuBarIsDrawnAndOpensItsDropDowns) {
  HWND frame = CreateWindowExW(0, u"Host", u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300, nullptr,
                               nullptr, nullptr, nullptr);
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, 501, u"新建(&N)");
  AppendMenuW(file, MF_STRING, 502, u"退出(&X)");
  AppendMenuW(bar, MF_POPUP, UINT_PTR(file), u"文件(&F)");
  AppendMenuW(bar, MF_STRING, 503, u"Help");
  RECT before;
  GetClientRect(frame, &before);
  // SetMenu takes the bar made by CreateMenu, and the client area shrinks by one bar height.
  ASSERT_TRUE(SetMenu(frame, bar));
  EXPECT_EQ(GetMenu(frame), bar);
  RECT after;
  GetClientRect(frame, &after);
  EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU)) << "the band comes out of the client area";
  DrawMenuBar(frame);
  RECT item;
  ASSERT_TRUE(GetMenuItemRect(frame, bar, 0, &item));
  POINT o{0, 0};
  ClientToScreen(frame, &o);
  // In screen coordinates, the bar item's rect ends one pixel above the client area's origin.
  EXPECT_EQ(item.bottom, o.y - 1);
  // Click the first item, then the second drop-down item.
  POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  // The drop-down's items have rects only while it shows, so its second item is clicked from the
  // frame's idle. The handler stays in place for the rest of the test.
  log.handler = [&, old = log.handler](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
    if (h == frame && m == WM_ENTERIDLE) {
      POINT q = ItemCentre(file, 1);
      Down(q);
      Up(q);
    }
    return old(h, m, w, l, r);
  };
  // The click on the bar item starts the menu loop. The loop below then collects the frame's
  // commands and, unlike PostedCommands, dispatches them too.
  Down(p);
  Up(p);
  std::vector<WPARAM> cmds;
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_COMMAND && m.hwnd == frame) cmds.push_back(m.wParam);
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  EXPECT_EQ(cmds, std::vector<WPARAM>{502});
  DestroyWindow(frame);
  // Destroying the frame destroys the bar set on it.
  EXPECT_FALSE(IsMenu(bar)) << "a window takes its menu bar with it";
}


// --- crashes and hangs --------------------------------------------------------

// A popup asked for while one is open (here from WM_ENTERMENULOOP, before the
// first menu window shows) fails at once with ERROR_POPUP_ALREADY_ACTIVE.
TEST_F(MenuTest, TrackingWhileAMenuIsOpenFailsWithPopupAlreadyActive) {
  HMENU m = Popup();
  HMENU other = CreatePopupMenu();
  AppendMenuW(other, MF_STRING, 901, u"other");
  // When to nest, and what the nested TrackPopupMenu returned; -1 marks a call not yet made.
  struct Nested {
    UINT when;
    BOOL result = -1;
    DWORD error = 0;
  };
  // Nesting is tried before the first menu window shows, while the popup is being initialised, and
  // once the menu idles.
  std::vector<Nested> cases{{WM_ENTERMENULOOP}, {WM_INITMENUPOPUP}, {WM_ENTERIDLE}};
  for (Nested& c : cases) {
    SCOPED_TRACE(testing::Message() << "nested at message 0x" << std::hex << c.when);
    int depth = 0, deepest = 0;
    // depth is 1 only during the outer call, and c.result guards a second try, so each case nests
    // once. Each WM_ENTERIDLE ends the menu, so no case waits for input.
    log.handler = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT*) {
      if (h != host) return false;
      if (msg == c.when && depth == 1 && c.result == -1) {
        ++depth;
        deepest = std::max(deepest, depth);
        // Cleared first, so the error read after comes from the nested call.
        SetLastError(0);
        c.result = TrackPopupMenu(other, TPM_RETURNCMD, 10, 10, 0, host, nullptr);
        c.error = GetLastError();
        --depth;
      }
      if (msg == WM_ENTERIDLE) EndMenu();
      return false;
    };
    ++depth;
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, host, nullptr), 0);
    --depth;
    EXPECT_EQ(c.result, FALSE);
    EXPECT_EQ(c.error, DWORD(ERROR_POPUP_ALREADY_ACTIVE));
    // After a refused nested call, no menu window is left behind.
    EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr) << "every menu window is gone";
  }
  // Once the menu is closed a new one may open.
  Key(VK_ESCAPE);
  // The last case's handler is still installed. With depth back at 0 it no longer nests; it only
  // ends a menu on idle.
  EXPECT_EQ(TrackPopupMenu(other, TPM_RETURNCMD, 10, 10, 0, host, nullptr), 0);
  DestroyMenu(other);
}

// An item with a picture given by MIIM_BITMAP answers MIIM_TYPE as a bitmap
// item: MFT_BITMAP, the handle in dwTypeData, nothing written to the caller's
// buffer; text items honour cch (0 asks for the length, a short buffer is
// filled and ended within cch).
TEST_F(MenuTest, ItemInfoOfTypeReportsABitmapAndHonoursTheBufferLength) {
  // Two items share one text. Item 2 is given a bitmap; item 1 stays a text item for the buffer
  // cases.
  HMENU m = CreatePopupMenu();
  AppendMenuW(m, MF_STRING, 1, u"Open file");
  AppendMenuW(m, MF_STRING, 2, u"Open file");
  HBITMAP bmp = CreateBitmap(8, 8, 1, 32, nullptr);
  MENUITEMINFOW set;
  set.fMask = MIIM_BITMAP;
  set.hbmpItem = bmp;
  ASSERT_TRUE(SetMenuItemInfoW(m, 2, FALSE, &set));
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "W" : "A");
    // The caller expects a bitmap: its "buffer" is one character.
    auto* tiny = new char16_t[1]{u'#'};
    UINT type = 0, cch = 0;
    LPARAM data = 0;
    if (wide) {
      MENUITEMINFOW info;
      info.fMask = MIIM_TYPE;
      info.dwTypeData = tiny;
      info.cch = 64;
      ASSERT_TRUE(GetMenuItemInfoW(m, 2, FALSE, &info));
      // Both forms report into the same locals, so the checks after are shared.
      type = info.fType, cch = info.cch, data = LPARAM(info.dwTypeData);
    } else {
      MENUITEMINFOA info;
      info.fMask = MIIM_TYPE;
      info.dwTypeData = reinterpret_cast<LPSTR>(tiny);
      info.cch = 64;
      ASSERT_TRUE(GetMenuItemInfoA(m, 2, FALSE, &info));
      type = info.fType, cch = info.cch, data = LPARAM(info.dwTypeData);
    }
    EXPECT_EQ(type & MFT_BITMAP, MFT_BITMAP);
    EXPECT_EQ(data, LPARAM(bmp));
    EXPECT_EQ(cch, 0u);
    EXPECT_EQ(tiny[0], u'#') << "nothing written";
    delete[] tiny;
  }
  struct Case {
    UINT cch;
    bool buffer;
    const char* text;  // what the buffer holds after
    UINT cchAfter;
  };
  // Each case gives cch, whether a buffer is passed, the buffer's text after the call and the cch
  // read back. For example, cch 5 holds four of the nine characters of "Open file" plus the
  // terminator: "Open" and 4.
  const Case cases[] = {
      {0, true, "xxxxxxxxxxxx", 9},    // 0 asks for the length, the buffer is left alone
      {64, false, "xxxxxxxxxxxx", 9},  // no buffer: the length
      {5, true, "Open", 4},            // short: filled and ended within cch
      {1, true, "", 0},
      {10, true, "Open file", 9},      // exactly enough
      {64, true, "Open file", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cch " << c.cch << (c.buffer ? "" : " no buffer"));
    char16_t w[13];
    char a[13];
    // Twelve x's and a terminator, so a buffer left alone reads "xxxxxxxxxxxx" and any write
    // shows.
    std::fill(w, w + 12, u'x');
    std::fill(a, a + 12, 'x');
    w[12] = 0;
    a[12] = 0;
    MENUITEMINFOW iw;
    iw.fMask = MIIM_TYPE;
    iw.dwTypeData = c.buffer ? w : nullptr;
    iw.cch = c.cch;
    ASSERT_TRUE(GetMenuItemInfoW(m, 1, FALSE, &iw));
    EXPECT_EQ(iw.fType, MFT_STRING);
    EXPECT_EQ(iw.cch, c.cchAfter);
    // The wide buffer is converted, so one expected text serves both forms.
    EXPECT_EQ(rtl::WideToAnsi(w), c.text);
    MENUITEMINFOA ia;
    ia.fMask = MIIM_TYPE;
    ia.dwTypeData = c.buffer ? a : nullptr;
    ia.cch = c.cch;
    ASSERT_TRUE(GetMenuItemInfoA(m, 1, FALSE, &ia));
    EXPECT_EQ(ia.cch, c.cchAfter);
    EXPECT_EQ(std::string(a), c.text);
  }
  DestroyMenu(m);
  DeleteObject(bmp);
}

// WM_CANCELMODE reaching the owner of an open menu, sent or posted, closes
// the menu. A timer bounds the test: if the menu stays open it ends it and
// the test fails instead of waiting for ever.
TEST_F(MenuTest, CancelModeToTheOwnerClosesTheMenu) {
  HMENU m = Popup();
  for (bool posted : {false, true}) {
    SCOPED_TRACE(posted ? "posted" : "sent");
    bool deadline = false;
    int idles = 0;
    // A fresh handler for each pass. Timer 77 is the deadline, and the first menu idle sends or
    // posts the cancel.
    log.handler = [&](HWND h, UINT msg, WPARAM w, LPARAM, LRESULT* r) {
      if (h != host) return false;
      if (msg == WM_TIMER && w == 77) {
        deadline = true;
        KillTimer(host, 77);
        EndMenu();
        *r = 0;
        return true;
      }
      // idles++ == 0 holds only on the first idle, so the cancel goes out once.
      if (msg == WM_ENTERIDLE && w == MSGF_MENU && idles++ == 0) {
        if (posted) PostMessageW(host, WM_CANCELMODE, 0, 0);
        else SendMessageW(host, WM_CANCELMODE, 0, 0);
      }
      return false;
    };
    // Five seconds until the deadline handler ends the menu.
    SetTimer(host, 77, 5000, nullptr);
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, host, nullptr), 0);
    // Killed here as well, since on success the deadline never fired.
    KillTimer(host, 77);
    EXPECT_FALSE(deadline) << "the menu stayed open until the deadline";
    EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr);
    EXPECT_FALSE(EndMenu()) << "no menu is open";
  }
}


// --- answers as the platform gives them -----------------------------------------

// MF_DEFAULT is the bit of MF_REMOVE: Append, Insert and ModifyMenu do not
// make a default item with it (MF_HILITE they take); the default comes from
// SetMenuDefaultItem or MIIM_STATE.
TEST_F(MenuTest, DefaultItemComesOnlyFromTheDefaultCalls) {
  HMENU m = CreatePopupMenu();
  AppendMenuW(m, MF_STRING, 100, u"zero");
  struct Case {
    const char* how;
    std::function<BOOL()> call;
    UINT pos;
  };
  const Case cases[] = {
      {"AppendMenu", [&] { return AppendMenuW(m, MF_STRING | MF_HILITE | MF_DEFAULT, 101, u"one"); }, 1},
      {"InsertMenu", [&] { return InsertMenuW(m, 0, MF_BYPOSITION | MF_STRING | MF_HILITE | MF_DEFAULT, 102, u"two"); }, 0},
      {"ModifyMenu", [&] { return ModifyMenuW(m, 100, MF_BYCOMMAND | MF_STRING | MF_HILITE | MF_DEFAULT, 100, u"Z"); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_TRUE(c.call());
    UINT state = GetMenuState(m, c.pos, MF_BYPOSITION);
    EXPECT_EQ(state & MF_HILITE, MF_HILITE);
    // MF_DEFAULT shares its bit with MF_REMOVE. These calls drop it while keeping MF_HILITE.
    EXPECT_EQ(state & MF_DEFAULT, 0u);
    EXPECT_EQ(GetMenuDefaultItem(m, FALSE, 0), UINT(-1));
  }
  MENUITEMINFOW info;
  info.fMask = MIIM_STATE;
  info.fState = MFS_DEFAULT;
  ASSERT_TRUE(SetMenuItemInfoW(m, 101, FALSE, &info));
  EXPECT_EQ(GetMenuDefaultItem(m, FALSE, 0), 101u);
  // By position 2, since the order is now "two", "Z", "one".
  EXPECT_EQ(GetMenuDefaultItem(m, TRUE, 0), 2u);
  DestroyMenu(m);
}

// GetMenuDefaultItem skips a disabled default unless GMDI_USEDISABLED, and
// with GMDI_GOINTOPOPUPS follows a default submenu to its own default.
TEST_F(MenuTest, DefaultItemLookUpFlags) {
  HMENU m = CreatePopupMenu();
  HMENU inner = CreatePopupMenu();
  AppendMenuW(inner, MF_STRING, 301, u"a");
  AppendMenuW(inner, MF_STRING, 302, u"b");
  AppendMenuW(m, MF_STRING, 201, u"x");
  AppendMenuW(m, MF_POPUP, UINT_PTR(inner), u"sub");
  // A submenu item's identifier is its handle cut to UINT.
  const UINT innerId = UINT(reinterpret_cast<uintptr_t>(inner));
  ASSERT_TRUE(SetMenuDefaultItem(m, innerId, FALSE)) << "a submenu item is found by its identifier";
  EXPECT_EQ(GetMenuDefaultItem(m, FALSE, 0), innerId);
  // With no default inside the submenu, GMDI_GOINTOPOPUPS stops at the submenu item.
  EXPECT_EQ(GetMenuDefaultItem(m, FALSE, GMDI_GOINTOPOPUPS), innerId) << "no default inside: the submenu item";
  // Position 1 of inner is 302.
  SetMenuDefaultItem(inner, 1, TRUE);
  EXPECT_EQ(GetMenuDefaultItem(m, FALSE, GMDI_GOINTOPOPUPS), 302u);
  EXPECT_EQ(GetMenuDefaultItem(m, TRUE, GMDI_GOINTOPOPUPS), 1u) << "position within the submenu";
  ASSERT_TRUE(SetMenuDefaultItem(m, 201, FALSE));
  EnableMenuItem(m, 201, MF_BYCOMMAND | MF_GRAYED);
  // 201 replaced the submenu as default. Once greyed, it is not found by a look-up without
  // GMDI_USEDISABLED.
  EXPECT_EQ(GetMenuDefaultItem(m, FALSE, 0), UINT(-1)) << "a greyed default is skipped";
  EXPECT_EQ(GetMenuDefaultItem(m, FALSE, GMDI_USEDISABLED), 201u);
  EXPECT_FALSE(SetMenuDefaultItem(m, 7, TRUE)) << "no such position";
  // Position 7 does not exist, yet the call cleared the old default, so even GMDI_USEDISABLED
  // finds none.
  EXPECT_EQ(GetMenuDefaultItem(m, FALSE, GMDI_USEDISABLED), UINT(-1)) << "a failed call still cleared it";
  DestroyMenu(m);
}

// A submenu item has an identifier of its own: its submenu's handle until
// MIIM_ID sets another, which GetMenuItemInfo reports and look-ups by
// command find.
TEST_F(MenuTest, SubmenuItemsKeepTheIdentifierGivenToThem) {
  HMENU m = Popup();
  const UINT handleId = UINT(reinterpret_cast<uintptr_t>(sub));
  MENUITEMINFOW info;
  info.fMask = MIIM_ID | MIIM_SUBMENU;
  ASSERT_TRUE(GetMenuItemInfoW(m, 3, TRUE, &info));
  EXPECT_EQ(info.wID, handleId);
  EXPECT_EQ(info.hSubMenu, sub);
  MENUITEMINFOW set;
  set.fMask = MIIM_ID;
  set.wID = 777;
  ASSERT_TRUE(SetMenuItemInfoW(m, 3, TRUE, &set));
  // Reset, so the next read shows what the item holds now.
  info.wID = 0;
  ASSERT_TRUE(GetMenuItemInfoW(m, 3, TRUE, &info));
  EXPECT_EQ(info.wID, 777u);
  EXPECT_EQ(info.hSubMenu, sub) << "still the same submenu";
  EXPECT_EQ(GetMenuItemID(m, 3), UINT(-1)) << "a submenu item has no command";
  EXPECT_EQ(GetMenuState(m, 777, MF_BYCOMMAND) & MF_POPUP, MF_POPUP) << "found by its new identifier";
  EXPECT_EQ(GetMenuState(m, handleId, MF_BYCOMMAND), UINT(-1)) << "the handle is no longer its identifier";
  EXPECT_EQ(GetMenuState(m, 201, MF_BYCOMMAND), 0u) << "its items are still found";
}

TEST_F(MenuTest, HiliteMenuItemCases) {
  HMENU m = Popup();
  struct Case {
    const char* what;
    HWND hwnd;
    HMENU menu;
    UINT item, flags;
    BOOL result;
    DWORD error;  // 0: left as it was
    int pos;      // the item whose hilite is checked (-1: none)
    bool hilited;
  };
  // Each case gives the arguments, the result and the last error (0 means left at the marker), and
  // which position's hilite is then checked.
  const Case cases[] = {
      {"no window", nullptr, m, 0, MF_BYPOSITION | MF_HILITE, FALSE, 0, 0, false},
      {"no menu", host, HMENU(intptr_t(0x7777)), 0, MF_BYPOSITION | MF_HILITE, FALSE, ERROR_INVALID_MENU_HANDLE, -1,
       false},
      {"no such position", host, m, 9, MF_BYPOSITION | MF_HILITE, FALSE, 0, -1, false},
      {"no such command", host, m, 999, MF_BYCOMMAND | MF_HILITE, FALSE, 0, -1, false},
      {"by position", host, m, 1, MF_BYPOSITION | MF_HILITE, TRUE, 0, 1, true},
      {"by command", host, m, 103, MF_BYCOMMAND | MF_HILITE, TRUE, 0, 4, true},
      {"unhilite", host, m, 1, MF_BYPOSITION | MF_UNHILITE, TRUE, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A marker value, so a call that sets no error is seen to leave it alone.
    SetLastError(0xBEEF);
    EXPECT_EQ(HiliteMenuItem(c.hwnd, c.menu, c.item, c.flags), c.result);
    EXPECT_EQ(GetLastError(), c.error ? c.error : 0xBEEFu);
    // pos -1 skips the check. The no-window case checks that position 0 stayed unlit.
    if (c.pos >= 0) EXPECT_EQ((GetMenuState(m, UINT(c.pos), MF_BYPOSITION) & MF_HILITE) != 0, c.hilited);
  }
}

// Item-info calls check their structure: its size, and MIIM_TYPE never with
// the masks that replace it (ERROR_INVALID_PARAMETER); an item that is not
// there is ERROR_MENU_ITEM_NOT_FOUND.
TEST_F(MenuTest, ItemInfoCallsRefuseWhatThePlatformRefuses) {
  HMENU m = Popup();
  struct Case {
    const char* what;
    UINT cbSize, mask, item;
    DWORD error;
  };
  // full is the whole structure. early ends just before hbmpItem, so a call with that size must
  // not touch that field.
  const UINT full = sizeof(MENUITEMINFOW);
  const UINT early = UINT(offsetof(MENUITEMINFOW, hbmpItem));
  const Case cases[] = {
      {"size 0", 0, MIIM_ID, 0, ERROR_INVALID_PARAMETER},
      {"size too big", full + 4, MIIM_ID, 0, ERROR_INVALID_PARAMETER},
      {"type and string", full, MIIM_TYPE | MIIM_STRING, 0, ERROR_INVALID_PARAMETER},
      {"type and ftype", full, MIIM_TYPE | MIIM_FTYPE, 0, ERROR_INVALID_PARAMETER},
      {"type and bitmap", full, MIIM_TYPE | MIIM_BITMAP, 0, ERROR_INVALID_PARAMETER},
      {"no such item", full, MIIM_ID, 40, ERROR_MENU_ITEM_NOT_FOUND},
      {"the earlier size", early, MIIM_ID, 0, 0},
      {"full", full, MIIM_ID, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MENUITEMINFOW info;
    info.cbSize = c.cbSize;
    info.fMask = c.mask;
    // Every item inserted by a successful case gets identifier 101.
    info.wID = 101;
    SetLastError(0);
    EXPECT_EQ(GetMenuItemInfoW(m, c.item, TRUE, &info), c.error ? FALSE : TRUE);
    EXPECT_EQ(GetLastError(), c.error);
    SetLastError(0);
    EXPECT_EQ(SetMenuItemInfoW(m, c.item, TRUE, &info), c.error ? FALSE : TRUE);
    EXPECT_EQ(GetLastError(), c.error);
    // Insertion at position 0 needs no existing item, so the not-found case does not apply to it.
    if (c.error != ERROR_MENU_ITEM_NOT_FOUND) {
      int before = GetMenuItemCount(m);
      SetLastError(0);
      EXPECT_EQ(InsertMenuItemW(m, 0, TRUE, &info), c.error ? FALSE : TRUE);
      EXPECT_EQ(GetLastError(), c.error);
      // A success adds one item; a refusal adds none.
      EXPECT_EQ(GetMenuItemCount(m), before + (c.error ? 0 : 1));
    }
  }
  // The earlier size has no hbmpItem: it is neither read nor written.
  HBITMAP bmp = CreateBitmap(4, 4, 1, 32, nullptr);
  MENUITEMINFOW set;
  set.fMask = MIIM_BITMAP;
  set.hbmpItem = bmp;
  ASSERT_TRUE(SetMenuItemInfoW(m, 0, TRUE, &set));
  MENUITEMINFOW get;
  get.cbSize = early;
  get.fMask = MIIM_BITMAP | MIIM_ID;
  // A marker in hbmpItem that must survive a read made with the earlier size.
  get.hbmpItem = HBITMAP(intptr_t(0x55));
  ASSERT_TRUE(GetMenuItemInfoW(m, 0, TRUE, &get));
  EXPECT_EQ(get.hbmpItem, HBITMAP(intptr_t(0x55)));
  DeleteObject(bmp);
}

}  // namespace
}  // namespace ctltest
