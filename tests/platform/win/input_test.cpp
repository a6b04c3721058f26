// Injected input: hit testing, client and non-client messages, mouse
// activation, double clicks, mouse leave tracking, keys and characters, and
// the keyboard layout.
#include "wintest.h"

#include "platform/win/kernel.h"

using namespace wintest;
using Log = std::vector<std::string>;

namespace {

// A frame at (100,100) 400x300 with two children in its client area: one
// whose class takes double clicks and one whose class does not.
class Input : public WinTest {
 protected:
  // The three windows are made in SetUp, and client holds the screen position of the frame's
  // client origin.
  HWND top = nullptr, dbl = nullptr, plain = nullptr;
  RECT client{};
  void SetUp() override {
    WinTest::SetUp();
    top = Make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
    // dbl uses class "Rec" and plain uses "RecNoDbl". WS_EX_NOPARENTNOTIFY keeps WM_PARENTNOTIFY
    // from these children out of the frame's messages.
    dbl = Make("dbl", WS_CHILD | WS_VISIBLE, 10, 10, 100, 30, top, u"Rec", WS_EX_NOPARENTNOTIFY, 1);
    plain = Make("plain", WS_CHILD | WS_VISIBLE, 10, 50, 100, 30, top, u"RecNoDbl", WS_EX_NOPARENTNOTIFY, 2);
    ASSERT_TRUE(top && dbl && plain);
    // Non-client button presses must not start the frame's modal loops here.
    gHandlers[top] = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
      // Answering true with *r set to 0 handles the message, so the default procedure never sees a
      // non-client press that could start a move or size loop.
      if (m == WM_NCLBUTTONDOWN || m == WM_NCLBUTTONDBLCLK) {
        *r = 0;
        return true;
      }
      return false;
    };
    // Only left and top of client are used, as the origin the click points are offset from; right
    // and bottom are just one past them.
    POINT o{0, 0};
    ClientToScreen(top, &o);
    client = RECT{o.x, o.y, o.x + 1, o.y + 1};
    // Creation and activation messages are pumped and then thrown away, so each test's log starts
    // empty.
    Pump();
    rec.Take();
  }
  void Click(int x, int y) {
    // The move, press and release are only queued here; nothing is delivered until the next Pump.
    win::InjectMouseMove(x, y);
    win::InjectMouseButton(0, true);
    win::InjectMouseButton(0, false);
  }
  // Pumps, takes the whole log and keeps only entries containing "BUTTON", client and non-client
  // alike, dropping moves, hit tests and activation messages.
  Log Buttons() {
    Pump();
    Log out;
    for (auto& s : rec.Take())
      if (s.find("BUTTON") != std::string::npos) out.push_back(s);
    return out;
  }
};

}  // namespace

TEST_F(Input, ClicksReachTheWindowUnderThePointWithItsHitCode) {
  RECT wr;
  GetWindowRect(top, &wr);
  struct Case {
    const char* name;
    POINT pt;
    std::string expected;
  };
  // The number in parentheses is the hit-test code the log records for a non-client press, for
  // example 2 for the caption and 20 for the close button.
  const Case cases[] = {
      {"child", {client.left + 20, client.top + 20}, "dbl:WM_LBUTTONDOWN"},
      {"second child", {client.left + 20, client.top + 60}, "plain:WM_LBUTTONDOWN"},
      {"client of the frame", {client.left + 200, client.top + 200}, "top:WM_LBUTTONDOWN"},
      {"caption", {wr.left + 100, wr.top + 10}, "top:WM_NCLBUTTONDOWN(2)"},
      {"close button", {wr.right - 12, wr.top + 12}, "top:WM_NCLBUTTONDOWN(20)"},
      {"maximise button", {wr.right - 30, wr.top + 12}, "top:WM_NCLBUTTONDOWN(9)"},
      {"left border", {wr.left + 1, wr.top + 150}, "top:WM_NCLBUTTONDOWN(10)"},
      {"bottom border", {wr.left + 200, wr.bottom - 2}, "top:WM_NCLBUTTONDOWN(15)"},
      {"bottom-right corner", {wr.right - 2, wr.bottom - 2}, "top:WM_NCLBUTTONDOWN(17)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Moving the clock 1000 ms puts each click well outside the double-click time, so no case
    // pairs with the one before it.
    clock.Advance(1000);  // no double clicks between cases
    Click(c.pt.x, c.pt.y);
    Log got = Buttons();
    // ASSERT rather than EXPECT, so front() is never called on an empty log.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), c.expected);
  }
  // The client coordinates of a click are relative to the child.
  clock.Advance(1000);
  LPARAM where = 0;
  gHandlers[dbl] = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m == WM_LBUTTONDOWN) where = l;
    return false;
  };
  // dbl sits at (10,10) in the frame's client area, so a click at client + (13,17) arrives at (13
  // - 10, 17 - 10) = (3,7) in dbl.
  Click(client.left + 13, client.top + 17);
  Pump();
  EXPECT_EQ(GET_X_LPARAM(where), 3);
  EXPECT_EQ(GET_Y_LPARAM(where), 7);
}

TEST_F(Input, DoubleClicksFollowTheClassStyleTimeAndPlace) {
  RECT wr;
  GetWindowRect(top, &wr);
  struct Case {
    const char* name;
    POINT first, second;
    uint64_t gapMs;
    Log expected;
  };
  // inDbl at (20,20) lies inside dbl (10..110 by 10..40), and inPlain at (20,60) lies inside plain
  // (10..110 by 50..80).
  POINT inDbl{client.left + 20, client.top + 20}, inPlain{client.left + 20, client.top + 60};
  POINT caption{wr.left + 100, wr.top + 10};
  // A 100 ms gap pairs two clicks into a double click and 600 ms does not. Moving the second click
  // 20 px also breaks the pair, and a class without CS_DBLCLKS gets two plain presses.
  const Case cases[] = {
      {"class with CS_DBLCLKS", inDbl, inDbl, 100,
       {"dbl:WM_LBUTTONDOWN", "dbl:WM_LBUTTONUP", "dbl:WM_LBUTTONDBLCLK", "dbl:WM_LBUTTONUP"}},
      {"class without CS_DBLCLKS", inPlain, inPlain, 100,
       {"plain:WM_LBUTTONDOWN", "plain:WM_LBUTTONUP", "plain:WM_LBUTTONDOWN", "plain:WM_LBUTTONUP"}},
      {"too slow", inDbl, inDbl, 600,
       {"dbl:WM_LBUTTONDOWN", "dbl:WM_LBUTTONUP", "dbl:WM_LBUTTONDOWN", "dbl:WM_LBUTTONUP"}},
      {"moved away", inDbl, POINT{inDbl.x + 20, inDbl.y}, 100,
       {"dbl:WM_LBUTTONDOWN", "dbl:WM_LBUTTONUP", "dbl:WM_LBUTTONDOWN", "dbl:WM_LBUTTONUP"}},
      {"caption always", caption, caption, 100,
       {"top:WM_NCLBUTTONDOWN(2)", "top:WM_NCLBUTTONUP(2)", "top:WM_NCLBUTTONDBLCLK(2)", "top:WM_NCLBUTTONUP(2)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 1000 ms first, so the first click cannot pair with the previous case's clicks.
    clock.Advance(1000);
    Click(c.first.x, c.first.y);
    // The first click is delivered before the clock is moved on by the case's gap.
    Pump();
    clock.Advance(c.gapMs);
    Click(c.second.x, c.second.y);
    EXPECT_EQ(Buttons(), c.expected);
  }
  // A third quick click after a double click is a plain click again.
  clock.Advance(1000);
  // The clock is not moved between the three clicks: the second makes the double click and the
  // third starts over as a plain press.
  Click(inDbl.x, inDbl.y);
  Click(inDbl.x, inDbl.y);
  Click(inDbl.x, inDbl.y);
  EXPECT_EQ(Buttons(), (Log{"dbl:WM_LBUTTONDOWN", "dbl:WM_LBUTTONUP", "dbl:WM_LBUTTONDBLCLK", "dbl:WM_LBUTTONUP",
                            "dbl:WM_LBUTTONDOWN", "dbl:WM_LBUTTONUP"}));
}

TEST_F(Input, ClickingAnInactiveWindowActivatesItAsAClick) {
  // Making a visible overlapped window activates it, so top is inactive before the click.
  HWND other = Make("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 100, 300, 200);
  ASSERT_EQ(GetActiveWindow(), other);
  Pump();
  rec.Take();
  Click(client.left + 200, client.top + 200);
  Pump();
  Log log = rec.Take();
  auto has = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) != log.end(); };
  EXPECT_TRUE(has("top:WM_MOUSEACTIVATE"));
  EXPECT_TRUE(has("top:WM_ACTIVATE(2)"));  // WA_CLICKACTIVE
  EXPECT_TRUE(has("other:WM_ACTIVATE(0)"));
  EXPECT_EQ(GetActiveWindow(), top);
  // A window answering MA_NOACTIVATEANDEAT keeps the activation away and eats the click.
  gHandlers[other] = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m == WM_MOUSEACTIVATE) {
      *r = MA_NOACTIVATEANDEAT;
      return true;
    }
    return false;
  };
  clock.Advance(1000);
  // (700,200) lies inside other, which spans 600..900 by 100..300.
  Click(700, 200);
  Log got = Buttons();
  // The press is eaten, but the release still reaches other.
  EXPECT_EQ(got, (Log{"other:WM_LBUTTONUP"}));
  EXPECT_EQ(GetActiveWindow(), top);
}

TEST_F(Input, RightClickMakesAContextMenuAndTheWheelGoesToTheFocus) {
  SetFocus(dbl);
  std::vector<HWND> menuFor;
  // This replaces the fixture's handler; non-client presses are still answered as handled.
  gHandlers[top] = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT* r) {
    if (m == WM_CONTEXTMENU) menuFor.push_back(HWND(w));
    if (m == WM_NCLBUTTONDOWN) return true;
    return false;
  };
  win::InjectMouseMove(client.left + 20, client.top + 20);
  win::InjectMouseButton(1, true);
  win::InjectMouseButton(1, false);
  // -120 is one wheel notch toward the user.
  win::InjectMouseWheel(-120);
  Pump();
  Log log = rec.Take();
  // The child's default procedure hands the context menu and the wheel to its parent.
  EXPECT_EQ(menuFor, (std::vector<HWND>{dbl}));
  EXPECT_NE(std::find(log.begin(), log.end(), "dbl:WM_MOUSEWHEEL"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "top:WM_MOUSEWHEEL"), log.end());
}

TEST_F(Input, MouseLeaveIsReportedOnceAfterTracking) {
  // The pointer is put inside dbl first, so tracking starts with the pointer over the tracked
  // window.
  win::InjectMouseMove(client.left + 20, client.top + 20);
  Pump();
  TRACKMOUSEEVENT tme;
  tme.dwFlags = TME_LEAVE;
  tme.hwndTrack = dbl;
  ASSERT_TRUE(TrackMouseEvent(&tme));
  // The pointer leaves dbl, comes back and leaves again, but a single WM_MOUSELEAVE ends the
  // tracking and nothing re-arms it, so exactly one is expected.
  win::InjectMouseMove(client.left + 25, client.top + 22);
  win::InjectMouseMove(client.left + 200, client.top + 200);
  win::InjectMouseMove(client.left + 20, client.top + 20);
  win::InjectMouseMove(client.left + 200, client.top + 200);
  Pump();
  Log log = rec.Take();
  EXPECT_EQ(std::count(log.begin(), log.end(), "dbl:WM_MOUSELEAVE"), 1);
  // Tracking the non-client part of the frame.
  RECT wr;
  GetWindowRect(top, &wr);
  // The pointer goes over the caption, the frame's non-client part.
  win::InjectMouseMove(wr.left + 100, wr.top + 10);
  Pump();
  tme.dwFlags = TME_LEAVE | TME_NONCLIENT;
  tme.hwndTrack = top;
  ASSERT_TRUE(TrackMouseEvent(&tme));
  // Moving into the client area leaves the non-client part even though the pointer is still over
  // top, which is enough for WM_NCMOUSELEAVE.
  win::InjectMouseMove(client.left + 200, client.top + 200);
  Pump();
  log = rec.Take();
  EXPECT_EQ(std::count(log.begin(), log.end(), "top:WM_NCMOUSELEAVE"), 1);
}

TEST_F(Input, CaptureTakesEveryMouseMessageAndIsReleasedWithNotice) {
  SetCapture(plain);
  // The point is over dbl, but the capture sends both messages to plain.
  Click(client.left + 20, client.top + 20);  // over the other child
  EXPECT_EQ(Buttons(), (Log{"plain:WM_LBUTTONDOWN", "plain:WM_LBUTTONUP"}));
  SetCapture(dbl);
  // Handing the capture to another window notifies the window that held it.
  EXPECT_EQ(rec.Take(), (Log{"plain:WM_CAPTURECHANGED"}));
  ReleaseCapture();
  EXPECT_EQ(rec.Take(), (Log{"dbl:WM_CAPTURECHANGED"}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Input, KeysBecomeKeyAndCharMessagesOfTheFocusWindow) {
  SetFocus(dbl);
  rec.Take();
  std::vector<std::pair<UINT, WPARAM>> chars;
  gHandlers[dbl] = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    // Alt combinations arrive as WM_SYSCHAR rather than WM_CHAR.
    if (m == WM_CHAR || m == WM_SYSCHAR) chars.emplace_back(m, w);
    return false;
  };
  auto tap = [](UINT vk) {
    win::InjectKey(vk, true);
    win::InjectKey(vk, false);
  };
  tap('A');
  win::InjectKey(VK_SHIFT, true);
  tap('1');
  win::InjectKey(VK_SHIFT, false);
  win::InjectKey(VK_CONTROL, true);
  tap('C');
  win::InjectKey(VK_CONTROL, false);
  tap(VK_RETURN);
  win::InjectKey(VK_MENU, true);
  tap('F');
  win::InjectKey(VK_MENU, false);
  win::InjectText(u"\u4E2D");
  Pump();
  // 'A' without Shift gives 'a', Shift+1 gives '!', Ctrl+C gives 3, Enter gives 13, Alt+F gives
  // WM_SYSCHAR 'f', and injected text arrives as one WM_CHAR per UTF-16 code unit.
  EXPECT_EQ(chars, (std::vector<std::pair<UINT, WPARAM>>{
                       {WM_CHAR, 'a'}, {WM_CHAR, '!'}, {WM_CHAR, 3}, {WM_CHAR, 13}, {WM_SYSCHAR, 'f'}, {WM_CHAR, 0x4E2D}}));
  Log log = rec.Take();
  // One WM_SYSKEYDOWN is for Alt itself and one for F while Alt is held.
  EXPECT_EQ(std::count(log.begin(), log.end(), "dbl:WM_SYSKEYDOWN"), 2);  // Alt and Alt+F
  // The high bit of GetKeyState is clear once Shift has been released.
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
  // With text coming separately, printable keys make no characters.
  win::SetKeysMakeText(false);
  chars.clear();
  tap('B');
  tap(VK_BACK);
  Pump();
  // 'B' makes no character, but Backspace still gives 8.
  EXPECT_EQ(chars, (std::vector<std::pair<UINT, WPARAM>>{{WM_CHAR, 8}}));
}

TEST(KeyboardLayout, UsLayoutTables) {
  struct Case {
    UINT vk;
    UINT scan;
    const char16_t* name;
    WCHAR plain;
  };
  const Case cases[] = {
      {'A', 30, u"A", 'A'}, {'1', 2, u"1", '1'}, {VK_RETURN, 28, u"Enter", 13}, {VK_ESCAPE, 1, u"Esc", 0x1B},
      {VK_SPACE, 57, u"Space", ' '}, {VK_OEM_COMMA, 51, u",", ','}, {VK_F1, 59, u"F1", 0}, {VK_CONTROL, 29, u"Ctrl", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vk);
    EXPECT_EQ(MapVirtualKeyW(c.vk, MAPVK_VK_TO_VSC), c.scan);
    EXPECT_EQ(MapVirtualKeyW(c.scan, MAPVK_VSC_TO_VK), c.vk);
    EXPECT_EQ(MapVirtualKeyW(c.vk, MAPVK_VK_TO_CHAR), UINT(c.plain));
    char16_t buf[32];
    // GetKeyNameTextW takes the scan code in bits 16 to 23 of its argument.
    GetKeyNameTextW(LONG(c.scan << 16), buf, 32);
    EXPECT_EQ(std::u16string(buf), c.name);
  }
  // The low byte is the virtual key and 0x100 in the high byte means Shift is needed; -1 means no
  // key on the layout types the character.
  EXPECT_EQ(VkKeyScanW('a'), SHORT('A'));
  EXPECT_EQ(VkKeyScanW('A'), SHORT('A' | 0x100));
  EXPECT_EQ(VkKeyScanW('?'), SHORT(VK_OEM_2 | 0x100));
  EXPECT_EQ(VkKeyScanW(u'\u4E2D'), -1);
  char16_t name[32];
  // Bit 24 marks scan code 75 as the extended key, whose name is "Left".
  GetKeyNameTextW(LONG((75u << 16) | (1u << 24)), name, 32);
  EXPECT_EQ(std::u16string(name), u"Left");
}

// The French layout, loaded and activated: keys keep their codes, their
// places and characters are the layout's; the US layout comes back.
TEST(KeyboardLayout, FrenchLayoutTablesAndBackToUs) {
  EXPECT_EQ(LoadKeyboardLayoutW(u"00000407", KLF_ACTIVATE), nullptr);
  // Loaded without KLF_ACTIVATE, so the layout in force does not change yet.
  HKL fr = LoadKeyboardLayoutW(u"0000040c", 0);
  ASSERT_NE(fr, nullptr);
  HKL before = GetKeyboardLayout(0);
  EXPECT_NE(before, fr);  // loaded, not yet in force
  // ActivateKeyboardLayout answers the layout it replaces.
  EXPECT_EQ(ActivateKeyboardLayout(fr, 0), before);
  EXPECT_EQ(GetKeyboardLayout(0), fr);
  struct Case {
    UINT vk;
    UINT scan;
    const char16_t* name;
    WCHAR plain;
  };
  // 'A' and 'Q' have scan codes 16 and 30 here, where the US table has 30 for 'A'. The '1' key
  // types '&', and the '2' key types é while its name is upper-case É.
  const Case cases[] = {
      {'A', 16, u"A", 'A'},          {'Q', 30, u"Q", 'Q'},          {'1', 2, u"&", '&'},
      {'2', 3, u"\u00C9", u'\u00E9'}, {VK_OEM_1, 27, u"$", '$'},     {VK_OEM_2, 52, u":", ':'},
      {VK_F5, 63, u"F5", 0},         {VK_RETURN, 28, u"Enter", 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vk);
    EXPECT_EQ(MapVirtualKeyW(c.vk, MAPVK_VK_TO_VSC), c.scan);
    EXPECT_EQ(MapVirtualKeyW(c.scan, MAPVK_VSC_TO_VK), c.vk);
    EXPECT_EQ(MapVirtualKeyW(c.vk, MAPVK_VK_TO_CHAR), UINT(c.plain));
    char16_t buf[32];
    GetKeyNameTextW(LONG(c.scan << 16), buf, 32);
    EXPECT_EQ(std::u16string(buf), c.name);
  }
  // On this layout a digit needs Shift, '&' is the unshifted '1' key, and ';' comes from
  // VK_OEM_PERIOD.
  EXPECT_EQ(VkKeyScanW('1'), SHORT('1' | 0x100));  // a digit is shifted
  EXPECT_EQ(VkKeyScanW('&'), SHORT('1'));
  EXPECT_EQ(VkKeyScanW(';'), SHORT(VK_OEM_PERIOD));
  // Loading with KLF_ACTIVATE puts the layout in force at once, and the '1' key types '1' again.
  HKL us = LoadKeyboardLayoutW(u"00000409", KLF_ACTIVATE);
  EXPECT_EQ(GetKeyboardLayout(0), us);
  EXPECT_EQ(MapVirtualKeyW('1', MAPVK_VK_TO_CHAR), UINT('1'));
  EXPECT_EQ(VkKeyScanW('1'), SHORT('1'));
}

TEST_F(Input, KeysTypeTheActiveLayoutsCharacters) {
  HKL us = GetKeyboardLayout(0);
  ASSERT_NE(LoadKeyboardLayoutW(u"0000040C", KLF_ACTIVATE), nullptr);
  SetFocus(dbl);
  std::vector<WPARAM> chars;
  gHandlers[dbl] = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_CHAR) chars.push_back(w);
    return false;
  };
  // Unshifted, these keys give '&', é (0xE9), ù (0xF9) and 'a'; Shift+1 after the loop gives '1'.
  for (UINT vk : {UINT('1'), UINT('2'), UINT(VK_OEM_3), UINT('A')}) {
    win::InjectKey(vk, true);
    win::InjectKey(vk, false);
  }
  win::InjectKey(VK_SHIFT, true);
  win::InjectKey('1', true);
  win::InjectKey('1', false);
  win::InjectKey(VK_SHIFT, false);
  Pump();
  // The layout from the start of the test is put back before the check, so later tests run with
  // it.
  ActivateKeyboardLayout(us, 0);
  EXPECT_EQ(chars, (std::vector<WPARAM>{'&', 0xE9, 0xF9, 'a', '1'}));
}

TEST_F(Input, AltAloneOpensTheMenuBandAltWithAKeyDoesNot) {
  SetFocus(dbl);
  std::vector<std::pair<WPARAM, LPARAM>> commands;
  gHandlers[top] = [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
    // The low four bits of a WM_SYSCOMMAND wParam are masked off before comparing with SC_KEYMENU.
    if (m == WM_SYSCOMMAND && (w & 0xFFF0) == SC_KEYMENU) {
      commands.emplace_back(w & 0xFFF0, l);
      *r = 0;
      return true;
    }
    return false;
  };
  win::InjectKey(VK_MENU, true);
  win::InjectKey(VK_MENU, false);
  Pump();
  // Alt pressed and released alone gives SC_KEYMENU with lParam 0.
  EXPECT_EQ(commands, (std::vector<std::pair<WPARAM, LPARAM>>{{SC_KEYMENU, 0}}));
  commands.clear();
  win::InjectKey(VK_MENU, true);
  win::InjectKey('F', true);
  win::InjectKey('F', false);
  win::InjectKey(VK_MENU, false);
  Pump();
  // With a key pressed during Alt, lParam carries the character, 'f', instead of 0.
  EXPECT_EQ(commands, (std::vector<std::pair<WPARAM, LPARAM>>{{SC_KEYMENU, 'f'}}));
}
