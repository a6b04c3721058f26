// Window positions: SetWindowPos messages and the three rectangles of
// WM_NCCALCSIZE, minimise/maximise/restore with placement, tracking limits,
// coordinate mapping, and the frame's move loop and caption buttons.
#include "wintest.h"

using namespace wintest;
using Log = std::vector<std::string>;

TEST_F(WinTest, SetWindowPosReportsMovesSizesAndTheNcCalcRectangles) {
  HWND h = Make("w", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200);
  RECT before, client;
  GetWindowRect(h, &before);
  GetClientRect(h, &client);
  NCCALCSIZE_PARAMS seen{};
  bool sawTrue = false;
  // Only WM_NCCALCSIZE with wParam TRUE is copied. Returning false leaves the default handling in
  // place.
  gHandlers[h] = [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT*) {
    if (m == WM_NCCALCSIZE && w) {
      seen = *reinterpret_cast<NCCALCSIZE_PARAMS*>(l);
      sawTrue = true;
    }
    return false;
  };
  rec.Take();
  // A resize sends these messages in this order, and WM_GETMINMAXINFO and WM_NCCALCSIZE appear
  // only because the size changes.
  ASSERT_TRUE(SetWindowPos(h, nullptr, 30, 40, 320, 210, SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_EQ(rec.Take(), (Log{"w:WM_WINDOWPOSCHANGING", "w:WM_GETMINMAXINFO", "w:WM_NCCALCSIZE",
                             "w:WM_WINDOWPOSCHANGED", "w:WM_MOVE", "w:WM_SIZE"}));
  ASSERT_TRUE(sawTrue);
  // rgrc[1] holds the window rectangle before the move and rgrc[2] the client rectangle before it.
  // The check compares the width of rgrc[2] with the old client width.
  EXPECT_EQ(seen.rgrc[1], before);  // old window rectangle
  EXPECT_EQ(seen.rgrc[2].right - seen.rgrc[2].left, client.right);  // old client rectangle
  RECT after;
  GetWindowRect(h, &after);
  // Origin (30,40) plus 320x210 gives right 350 and bottom 250.
  EXPECT_EQ(after, (RECT{30, 40, 350, 250}));
  // A pure move keeps the client size: no WM_NCCALCSIZE, no WM_SIZE.
  sawTrue = false;
  MoveWindow(h, 50, 60, 320, 210, TRUE);
  EXPECT_FALSE(sawTrue);
  EXPECT_EQ(rec.Take(), (Log{"w:WM_WINDOWPOSCHANGING", "w:WM_WINDOWPOSCHANGED", "w:WM_MOVE"}));
  // A frame change recalculates the client area without moving.
  SetWindowLongPtrW(h, GWL_STYLE, (GetWindowLongPtrW(h, GWL_STYLE) & ~LONG_PTR(WS_CAPTION)) | WS_BORDER);
  SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  EXPECT_TRUE(sawTrue);
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  // Thick frame (4) and the border it keeps: no caption any more.
  EXPECT_EQ(origin.y - 60, GetSystemMetrics(SM_CYFRAME));
}

TEST_F(WinTest, MinimiseMaximiseRestoreKeepTheNormalPlacement) {
  HWND h = Make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
  std::vector<WPARAM> sizes;
  gHandlers[h] = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_SIZE) sizes.push_back(w);
    return false;
  };
  struct Step {
    int cmd;
    WPARAM sizeType;
    UINT showCmd;
    bool iconic, zoomed;
  };
  // The first SW_RESTORE after minimising goes back to maximised, because the window was maximised
  // before it was minimised. The second SW_RESTORE reaches the normal size.
  const Step steps[] = {
      {SW_MAXIMIZE, SIZE_MAXIMIZED, SW_SHOWMAXIMIZED, false, true},
      {SW_MINIMIZE, SIZE_MINIMIZED, SW_SHOWMINIMIZED, true, false},
      {SW_RESTORE, SIZE_MAXIMIZED, SW_SHOWMAXIMIZED, false, true},  // back to maximised
      {SW_RESTORE, SIZE_RESTORED, SW_SHOWNORMAL, false, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.cmd);
    sizes.clear();
    ShowWindow(h, s.cmd);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back(), s.sizeType);
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(GetWindowPlacement(h, &wp));
    EXPECT_EQ(wp.showCmd, s.showCmd);
    // The normal position (100,100)-(500,400) survives every step.
    EXPECT_EQ(wp.rcNormalPosition, (RECT{100, 100, 500, 400}));
    EXPECT_EQ(bool(IsIconic(h)), s.iconic);
    EXPECT_EQ(bool(IsZoomed(h)), s.zoomed);
  }
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r, (RECT{100, 100, 500, 400}));
  ShowWindow(h, SW_MAXIMIZE);
  GetWindowRect(h, &r);
  int f = GetSystemMetrics(SM_CXFRAME);
  // Maximised on the 1280x800 screen, the window's frame of width f on each side is pushed off the
  // screen.
  EXPECT_EQ(r, (RECT{-f, -f, 1280 + f, 800 + f}));
}

TEST_F(WinTest, MinMaxInfoLimitsSizing) {
  HWND h = Make("w", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300);
  // Every sizing asks WM_GETMINMAXINFO, and SetWindowPos clamps the size to the limits set here.
  gHandlers[h] = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m == WM_GETMINMAXINFO) {
      auto* mmi = reinterpret_cast<MINMAXINFO*>(l);
      mmi->ptMinTrackSize = POINT{200, 150};
      mmi->ptMaxTrackSize = POINT{500, 400};
    }
    return false;
  };
  struct Case {
    int cx, cy;
    LONG w, h;
  };
  // A 100x100 request is raised to 200x150, 900x900 is lowered to 500x400, and 320x240 lies within
  // the limits and passes unchanged.
  for (const Case& c : {Case{100, 100, 200, 150}, Case{900, 900, 500, 400}, Case{320, 240, 320, 240}}) {
    SetWindowPos(h, nullptr, 0, 0, c.cx, c.cy, SWP_NOMOVE | SWP_NOZORDER);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, c.w);
    EXPECT_EQ(r.bottom - r.top, c.h);
  }
}

TEST_F(WinTest, CoordinatesMapBetweenWindows) {
  HWND top = Make("top", WS_POPUP | WS_BORDER, 100, 50, 300, 200);
  HWND child = Make("child", WS_CHILD, 10, 20, 50, 50, top);
  POINT p{5, 6};
  ClientToScreen(child, &p);
  // 100 for the window, 1 for the border, 10 for the child's offset and 5 for the point give 116.
  // The y value is built the same way: 50+1+20+6 = 77.
  EXPECT_EQ(p.x, 100 + 1 + 10 + 5);
  EXPECT_EQ(p.y, 50 + 1 + 20 + 6);
  // 116-100-1 = 15 and 77-50-1 = 26: mapping back undoes the window and border offsets but keeps
  // the child's.
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 15);
  EXPECT_EQ(p.y, 26);
  POINT q{0, 0};
  // MapWindowPoints answers with the horizontal shift in the low word and the vertical shift in
  // the high word: 10 and 20.
  EXPECT_EQ(MapWindowPoints(child, top, &q, 1), LONG(MAKELONG(10, 20)));
  EXPECT_EQ(q.x, 10);
  RECT adj{0, 0, 100, 100};
  AdjustWindowRectEx(&adj, WS_OVERLAPPEDWINDOW, FALSE, 0);
  // The frame adds 4 on each side and the caption adds 19 more above the top frame.
  EXPECT_EQ(adj, (RECT{-4, -4 - 19, 104, 104}));
}

TEST_F(WinTest, DraggingTheCaptionMovesTheWindowInAModalLoop) {
  HWND h = Make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  Pump();
  std::vector<int> filterCodes;
  // A WH_MSGFILTER hook runs for messages of a modal loop, so recorded codes show that the move
  // ran its own loop.
  HHOOK f = win::SetHook(WH_MSGFILTER, [&](int code, WPARAM w, LPARAM l) -> LRESULT {
    filterCodes.push_back(code);
    return CallNextHookEx(nullptr, code, w, l);
  });
  rec.Take();
  // Pressing at (200,110) and releasing at (260,170) moves the mouse by (60,60), so the window
  // goes from (100,100) to (160,160) and keeps its 300x200 size.
  win::InjectMouseMove(200, 110);  // on the caption
  win::InjectMouseButton(0, true);
  win::InjectMouseMove(230, 150);
  win::InjectMouseMove(260, 170);
  win::InjectMouseButton(0, false);
  Pump();
  UnhookWindowsHookEx(f);
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r, (RECT{160, 160, 460, 360}));
  Log log = rec.Take();
  // at gives the index of the first matching entry, or log.size() if there is none. The third
  // check therefore proves that WM_EXITSIZEMOVE was logged.
  auto at = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
  EXPECT_LT(at("w:WM_ENTERSIZEMOVE"), at("w:WM_MOVING"));
  EXPECT_LT(at("w:WM_MOVING"), at("w:WM_EXITSIZEMOVE"));
  EXPECT_LT(at("w:WM_EXITSIZEMOVE"), long(log.size()));
  EXPECT_FALSE(filterCodes.empty());
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WinTest, TheMoveLoopShowsTheScreenAsTheWindowMoves) {
  HWND h = Make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  Pump();
  // Each time the loop has caught up and shows the screen, the hand makes its
  // next step: two moves, then the release.
  std::vector<LONG> seenLeft;  // where the window stood each time the screen was shown
  const POINT steps[] = {{230, 150}, {260, 170}};
  size_t step = 0;
  // The callback runs each time the loop shows the screen. It records the window's left edge and
  // then injects the next step. The move to (230,150) puts the left edge at 130, and the move to
  // (260,170) puts it at 160.
  win::SetModalFrameCallback([&] {
    RECT r;
    GetWindowRect(h, &r);
    seenLeft.push_back(r.left);
    if (step < std::size(steps)) {
      win::InjectMouseMove(steps[step].x, steps[step].y);
      ++step;
    } else {
      win::InjectMouseButton(0, false);
    }
  });
  // Should the screen never be shown, a late release still ends the loop.
  UINT_PTR guard = SetTimer(nullptr, 0, 3000, [](HWND, UINT, UINT_PTR, DWORD) { win::InjectMouseButton(0, false); });
  win::InjectMouseMove(200, 110);
  win::InjectMouseButton(0, true);
  Pump();
  // The timer and the callback are removed so they cannot act in later tests.
  KillTimer(nullptr, guard);
  win::SetModalFrameCallback(nullptr);
  EXPECT_NE(std::find(seenLeft.begin(), seenLeft.end(), 130), seenLeft.end()) << "the first move was shown";
  EXPECT_NE(std::find(seenLeft.begin(), seenLeft.end(), 160), seenLeft.end()) << "the second move was shown";
}

TEST_F(WinTest, CaptionButtonsActOnRelease) {
  HWND h = Make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  Pump();
  RECT r;
  GetWindowRect(h, &r);
  // Pressed on maximise, released elsewhere: nothing happens.
  win::InjectMouseMove(r.right - 30, r.top + 12);
  win::InjectMouseButton(0, true);
  win::InjectMouseMove(r.right - 150, r.top + 100);
  win::InjectMouseButton(0, false);
  Pump();
  EXPECT_FALSE(IsZoomed(h));
  // The test clock moves on one second so the second press comes well after the first.
  clock.Advance(1000);
  rec.Take();
  // A point 12 pixels in from the right edge is expected to hit the close button. Its release
  // sends WM_SYSCOMMAND, then WM_CLOSE, and the default handling destroys the window.
  win::InjectMouseMove(r.right - 12, r.top + 12);
  win::InjectMouseButton(0, true);
  win::InjectMouseButton(0, false);
  Pump();
  Log log = rec.Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "w:WM_SYSCOMMAND"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "w:WM_CLOSE"), log.end());
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(WinTest, NonClientPartsOfOtherLayersArePaintedPressedAndForgotten) {
  std::vector<std::string> calls;
  win::NonClientParts parts;
  // The paint callback records whether it was given a DC, so the check below proves the frame was
  // drawn with one.
  parts.paint = [&](HWND, HDC dc) { calls.push_back(dc ? "paint" : "paint without dc"); };
  parts.press = [&](HWND, LRESULT hit, POINT) {
    calls.push_back("press " + std::to_string(hit));
    return true;
  };
  parts.sysCommand = [&](HWND, WPARAM cmd, LPARAM) {
    calls.push_back("command " + std::to_string(cmd & 0xFFF0));
    return true;
  };
  parts.destroyed = [&](HWND) { calls.push_back("destroyed"); };
  win::SetNonClientParts(parts);
  HWND h = Make("w", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 100, 100, 300, 200);
  Pump();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "paint"), calls.end());
  calls.clear();
  POINT c{0, 0};
  ClientToScreen(h, &c);
  RECT cr;
  GetClientRect(h, &cr);
  // The vertical bar sits right of the client area.
  EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(WORD(c.x + cr.right + 5), WORD(c.y + 50))), HTVSCROLL);
  win::InjectMouseMove(c.x + cr.right + 5, c.y + 50);
  win::InjectMouseButton(0, true);
  win::InjectMouseButton(0, false);
  Pump();
  SendMessageW(h, WM_SYSCOMMAND, SC_KEYMENU, 'f');
  DestroyWindow(h);
  // 7 is HTVSCROLL and 61696 is SC_KEYMENU with its low four bits masked off. "destroyed" arrives
  // when the window is destroyed.
  EXPECT_EQ(calls, (std::vector<std::string>{"press 7", "command 61696", "destroyed"}));
  // Setting the parts back to empty keeps later windows from calling these callbacks.
  win::SetNonClientParts({});
}

TEST_F(WinTest, HitTestAnswersNowhereForFramePointsOnNoPart) {
  // A frame that keeps 40 pixels above the client area: the rows between the
  // default caption and the client belong to no part of the frame.
  HWND h = Make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  gHandlers[h] = [](HWND, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
    if (m != WM_NCCALCSIZE) return false;
    // With wParam TRUE, the proposed rectangle is rgrc[0] of NCCALCSIZE_PARAMS, otherwise it is a
    // plain RECT. Both are shrunk by 4 on three sides and by 40 at the top.
    RECT* rc = w ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(l)->rgrc[0] : reinterpret_cast<RECT*>(l);
    rc->left += 4, rc->right -= 4, rc->bottom -= 4, rc->top += 40;
    *r = 0;
    return true;
  };
  SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  Pump();
  struct Case {
    int y;
    LRESULT want;
  };
  // The window's top is at 100, so the client area starts at 140. y 110 lies in the default
  // caption, 136 lies between the caption and the client, and 150 lies in the client.
  const Case cases[] = {{110, HTCAPTION}, {136, HTNOWHERE}, {150, HTCLIENT}};
  for (const Case& c : cases) EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(250, c.y)), c.want) << c.y;
}

TEST_F(WinTest, RightToLeftScriptsAreEnabledByTheSystemCodePage) {
  struct Case {
    UINT codePage;
    int midEast;
  };
  // 1255 and 1256 enable right-to-left scripts, while 936 and 1252 leave them off.
  const Case cases[] = {{936, 0}, {1252, 0}, {1255, 1}, {1256, 1}};
  for (const Case& c : cases) {
    UINT old = rtl::SetACP(c.codePage);
    EXPECT_EQ(GetSystemMetrics(SM_MIDEASTENABLED), c.midEast) << "code page " << c.codePage;
    // Each case restores the previous code page so the next one starts from it.
    rtl::SetACP(old);
  }
  // Texts of the right-to-left pages convert both ways.
  UINT old = rtl::SetACP(1256);
  // One byte of code page 1256 and its UTF-16 counterpart must map onto each other in both
  // directions.
  EXPECT_EQ(rtl::AnsiToWide("\xC7"), u"\u0627");
  EXPECT_EQ(rtl::WideToAnsi(u"\u0627"), "\xC7");
  rtl::SetACP(old);
}
