// The toolkit's desktop actions through the window system: a click at screen
// pixels, Ctrl+V into the focused window, and bringing the application forward.
#include <gtest/gtest.h>

#include "app/toolkit/toolkit.h"
#include "platform/win/wintest.h"

namespace {

using wintest::WinTest;

// The base fixture supplies Make, Pump, rec and gHandlers; kit is built from pump, which is
// declared before it.
class DesktopTest : public WinTest {
 protected:
  app::WindowMessagePump pump;
  app::BrowserToolkit kit{pump};
};

// The window's client area starts at screen (100,100), so a click at (150,140) must arrive at
// client (50,40) on both press and release.
TEST_F(DesktopTest, MouseClickMovesTheCursorAndClicksTheWindowThere) {
  HWND w = Make("w", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150);
  ASSERT_NE(w, nullptr);
  std::vector<LPARAM> at;
  wintest::gHandlers[w] = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP) at.push_back(l);
    return false;
  };
  Pump();
  // Messages recorded so far are taken and dropped, so only the click's button messages are
  // compared.
  rec.Take();
  kit.mouseclick(150, 140);
  Pump();
  POINT p{};
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 150);
  EXPECT_EQ(p.y, 140);
  std::vector<std::string> buttons;
  for (auto& s : rec.Take())
    if (s.find("BUTTON") != std::string::npos) buttons.push_back(s);
  EXPECT_EQ(buttons, (std::vector<std::string>{"w:WM_LBUTTONDOWN", "w:WM_LBUTTONUP"}));
  // Client coordinates of the screen point.
  EXPECT_EQ(at, (std::vector<LPARAM>{MAKELPARAM(50, 40), MAKELPARAM(50, 40)}));
}

// "other" is a second visible window, so the keys must go to the focused window w rather than to
// any window.
TEST_F(DesktopTest, SendPasteTypesControlVIntoTheFocusAndHandlesItAtOnce) {
  HWND w = Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND other = Make("other", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
  ASSERT_NE(other, nullptr);
  SetFocus(w);
  std::vector<std::pair<UINT, WPARAM>> keys;
  wintest::gHandlers[w] = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    if (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_CHAR) keys.push_back({m, wp});
    return false;
  };
  Pump();
  kit.sendpaste();  // no pumping of our own: sendpaste handles the messages
  // 0x16 is the character that Ctrl+V translates to; it must arrive between the key downs and key
  // ups, in this exact order.
  EXPECT_EQ(keys, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, VK_CONTROL},
                                                         {WM_KEYDOWN, 'V'},
                                                         {WM_CHAR, 0x16},
                                                         {WM_KEYUP, 'V'},
                                                         {WM_KEYUP, VK_CONTROL}}));
}

// "later" is created after "app", and app is minimized, so app starts neither restored nor on top.
TEST_F(DesktopTest, SetAppFrontRestoresAndRaisesWithoutStayingTopmost) {
  HWND app = Make("app", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
  HWND later = Make("later", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200);
  ShowWindow(app, SW_MINIMIZE);
  Pump();
  ASSERT_TRUE(IsIconic(app));
  ASSERT_NE(GetTopWindow(nullptr), app);
  kit.SetApplicationWindow(app);
  kit.setAppFront();
  Pump();
  EXPECT_FALSE(IsIconic(app));
  EXPECT_EQ(GetTopWindow(nullptr), app);
  EXPECT_EQ(GetWindowLongPtrW(app, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  // Not topmost: another window can come above it again.
  SetWindowPos(later, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetTopWindow(nullptr), later);
}

}  // namespace
