// Focus and activation as the platform answers them: SetFocus on windows
// that cannot take it, the focus leaving windows that are disabled or
// hidden, activation handed back to an owner, parent and owner links, and
// moves reported as moves.
#include <algorithm>

#include "wintest.h"

using namespace wintest;
using Log = std::vector<std::string>;

namespace {

class Focus : public WinTest {
 protected:
  HWND top = nullptr, edit = nullptr, off = nullptr, box = nullptr, inBox = nullptr, hidden = nullptr;
  std::vector<std::pair<HWND, WPARAM>> keys;  // WM_KEYDOWN: window, key

  void SetUp() override {
    WinTest::SetUp();
    top = Make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300);
    edit = Make("edit", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, top, u"Rec", 0, 1);
    off = Make("off", WS_CHILD | WS_VISIBLE | WS_DISABLED, 10, 40, 100, 20, top, u"Rec", 0, 2);
    box = Make("box", WS_CHILD | WS_VISIBLE | WS_DISABLED, 10, 70, 200, 100, top, u"Rec", 0, 3);
    inBox = Make("inBox", WS_CHILD | WS_VISIBLE, 5, 5, 100, 20, box, u"Rec", 0, 4);
    hidden = Make("hidden", WS_CHILD, 10, 180, 100, 20, top, u"Rec", 0, 5);
    for (HWND h : {top, edit, off, box, inBox, hidden})
      gHandlers[h] = [this](HWND w, UINT m, WPARAM wp, LPARAM, LRESULT*) {
        if (m == WM_KEYDOWN) keys.emplace_back(w, wp);
        return false;
      };
    SetActiveWindow(top);
    SetFocus(edit);
    Pump();
  }
  void Type(UINT vk) {
    support::InjectKeyStroke(vk);
    Pump();
  }
};

}  // namespace

// SetFocus on a window that cannot take the focus answers NULL and leaves
// it where it was: typed keys still reach the window that had it.
TEST_F(Focus, SetFocusOnWindowsThatCannotTakeIt) {
  HWND minimised = Make("min", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 300, 200, 100);
  HWND inMinimised = Make("inMin", WS_CHILD | WS_VISIBLE, 5, 5, 50, 20, minimised, u"Rec", 0, 6);
  ShowWindow(minimised, SW_MINIMIZE);
  SetActiveWindow(top);
  SetFocus(edit);
  struct Case {
    const char* what;
    HWND target;
  };
  const Case cases[] = {
      {"a disabled window", off},
      {"a child of a disabled window", inBox},
      {"a child of a minimised window", inMinimised},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    keys.clear();
    rec.Take();
    EXPECT_EQ(SetFocus(c.target), nullptr);
    EXPECT_EQ(GetFocus(), edit);
    Log log = rec.Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "edit:WM_KILLFOCUS"), 0) << "nothing moved";
    Type('A');
    EXPECT_EQ(keys, (std::vector<std::pair<HWND, WPARAM>>{{edit, 'A'}}));
  }
  // A hidden window can hold the focus (it is enabled).
  EXPECT_EQ(SetFocus(hidden), edit);
  EXPECT_EQ(GetFocus(), hidden);
  // A window that has the focus and is disabled behind EnableWindow's back
  // is told it already has it.
  SetWindowLongPtrW(hidden, GWL_STYLE, GetWindowLongPtrW(hidden, GWL_STYLE) | WS_DISABLED);
  EXPECT_EQ(SetFocus(hidden), hidden);
  EXPECT_EQ(GetFocus(), hidden);
}

// Disabling or hiding a window takes the focus from it and from its
// children: disabling leaves no focus (keys go to the active window as
// system keys), hiding hands it to the hidden window's parent.
TEST_F(Focus, FocusLeavesAChildWhoseParentIsDisabledOrHidden) {
  EnableWindow(box, TRUE);
  struct Case {
    const char* what;
    std::function<void()> act;
    HWND focusAfter;
  };
  const Case cases[] = {
      {"parent disabled", [&] { EnableWindow(box, FALSE); }, nullptr},
      {"window disabled", [&] { EnableWindow(inBox, FALSE); }, nullptr},
      {"parent hidden", [&] { ShowWindow(box, SW_HIDE); }, top},
      {"parent hidden by SetWindowPos", [&] {
         SetWindowPos(box, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
       }, top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnableWindow(box, TRUE);
    EnableWindow(inBox, TRUE);
    ShowWindow(box, SW_SHOWNA);
    ASSERT_EQ(SetFocus(inBox), GetFocus() == inBox ? inBox : GetFocus());
    ASSERT_EQ(GetFocus(), inBox);
    rec.Take();
    c.act();
    EXPECT_EQ(GetFocus(), c.focusAfter);
    Log log = rec.Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "inBox:WM_KILLFOCUS"), 1);
    EXPECT_EQ(GetActiveWindow(), top) << "the top-level stays active";
    keys.clear();
    Type('B');
    if (c.focusAfter) EXPECT_EQ(keys, (std::vector<std::pair<HWND, WPARAM>>{{c.focusAfter, 'B'}}));
    else EXPECT_TRUE(keys.empty()) << "no WM_KEYDOWN: the active window gets WM_SYSKEYDOWN";
  }
}

// Hiding the active window, even with SWP_NOACTIVATE, takes its activation
// away: the next window is activated.
TEST_F(Focus, HidingTheActiveWindowDeactivatesItEvenWithNoActivate) {
  HWND other = Make("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 100);
  for (UINT extra : {0u, UINT(SWP_NOACTIVATE)}) {
    SCOPED_TRACE(extra ? "SWP_NOACTIVATE" : "plain");
    ShowWindow(other, SW_SHOW);
    SetActiveWindow(other);
    ASSERT_EQ(GetActiveWindow(), other);
    rec.Take();
    SetWindowPos(other, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | extra);
    EXPECT_FALSE(IsWindowVisible(other));
    EXPECT_EQ(GetActiveWindow(), top);
    Log log = rec.Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "other:WM_ACTIVATE(0)"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "top:WM_ACTIVATE(1)"), 1);
  }
}

// Closing an owned window (Alt+F4, or hiding it) activates its owner, not
// the window that happens to lie below it.
TEST_F(Focus, ClosingAnOwnedWindowActivatesItsOwner) {
  HWND other = Make("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  struct Case {
    const char* what;
    bool destroy;
  };
  for (const Case& c : {Case{"Alt+F4", true}, Case{"hidden", false}}) {
    SCOPED_TRACE(c.what);
    HWND owned = Make("owned", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 120, 120, 200, 100, top);
    // The other window comes between: owner at the bottom, then other, then owned.
    SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(owned, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_EQ(GetActiveWindow(), owned);
    ASSERT_EQ(GetWindow(owned, GW_HWNDNEXT), other);
    if (c.destroy) {
      win::InjectKey(VK_MENU, true);
      support::InjectKeyStroke(VK_F4);
      win::InjectKey(VK_MENU, false);
      Pump();
      EXPECT_FALSE(IsWindow(owned));
    } else {
      ShowWindow(owned, SW_HIDE);
      DestroyWindow(owned);
    }
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(GetFocus(), top);
  }
}

// A move of one coordinate is a move: WM_WINDOWPOSCHANGED without
// SWP_NOMOVE, and WM_MOVE with the new place.
TEST_F(WinTest, MovingAlongOneAxisIsAMove) {
  HWND top = Make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300);
  HWND child = Make("child", WS_CHILD | WS_VISIBLE, 10, 10, 100, 50, top);
  struct Case {
    const char* what;
    int dx, dy;
    bool moved;
  };
  const Case cases[] = {
      {"down", 0, 7, true}, {"up", 0, -3, true}, {"right", 5, 0, true}, {"both", 2, 2, true}, {"nowhere", 0, 0, false}};
  for (HWND h : {top, child}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << rec.Label(h) << " " << c.what);
      RECT r;
      GetWindowRect(h, &r);
      POINT p{r.left, r.top};
      if (h == child) ScreenToClient(top, &p);
      std::vector<UINT> changed;
      std::vector<POINT> moves;
      gHandlers[h] = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
        if (m == WM_WINDOWPOSCHANGED) changed.push_back(reinterpret_cast<WINDOWPOS*>(l)->flags);
        if (m == WM_MOVE) moves.push_back(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
        return false;
      };
      ASSERT_TRUE(SetWindowPos(h, nullptr, p.x + c.dx, p.y + c.dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
      gHandlers.erase(h);
      ASSERT_EQ(changed.size(), 1u);
      EXPECT_EQ((changed[0] & SWP_NOMOVE) == 0, c.moved);
      EXPECT_EQ(moves.size(), c.moved ? 1u : 0u);
      RECT after;
      GetWindowRect(h, &after);
      EXPECT_EQ(after.left - r.left, c.dx);
      EXPECT_EQ(after.top - r.top, c.dy);
      if (c.moved && !moves.empty()) {
        POINT client{0, 0};
        ClientToScreen(h, &client);
        if (h == child) ScreenToClient(top, &client);
        EXPECT_EQ(moves[0].x, client.x);
        EXPECT_EQ(moves[0].y, client.y);
      }
    }
  }
}

// Parent and owner: GWLP_HWNDPARENT is the owner of a top-level window (0
// when it has none) and the parent of a child; GetAncestor(GA_ROOTOWNER)
// walks GetParent, so it follows the styles as they are now.
TEST_F(WinTest, ParentAndOwnerFollowTheStyles) {
  HWND owner = Make("owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200);
  HWND plain = Make("plain", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200);
  HWND popup = Make("popup", WS_POPUP, 0, 0, 100, 100, owner);
  HWND ownedOverlapped = Make("ownedOverlapped", WS_OVERLAPPED, 0, 0, 100, 100, owner);
  HWND child = Make("child", WS_CHILD, 0, 0, 50, 50, popup);
  struct Case {
    const char* what;
    HWND h;
    HWND hwndParent, parent, root, rootOwner;
  };
  const Case cases[] = {
      {"unowned top-level", plain, nullptr, nullptr, plain, plain},
      {"owned popup", popup, owner, owner, popup, owner},
      {"owned overlapped window", ownedOverlapped, owner, nullptr, ownedOverlapped, ownedOverlapped},
      {"child of the popup", child, popup, popup, popup, owner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HWND(GetWindowLongPtrW(c.h, GWLP_HWNDPARENT)), c.hwndParent);
    EXPECT_EQ(GetParent(c.h), c.parent);
    EXPECT_EQ(GetAncestor(c.h, GA_ROOT), c.root);
    EXPECT_EQ(GetAncestor(c.h, GA_ROOTOWNER), c.rootOwner);
  }
  // The popup loses WS_POPUP: no longer its owner's by GetParent.
  SetWindowLongPtrW(popup, GWL_STYLE, WS_OVERLAPPED);
  EXPECT_EQ(GetParent(popup), nullptr);
  EXPECT_EQ(GetAncestor(popup, GA_ROOTOWNER), popup);
  EXPECT_EQ(GetAncestor(child, GA_ROOTOWNER), popup);
  EXPECT_EQ(GetWindow(popup, GW_OWNER), owner) << "the owner itself stays";
  // And back.
  SetWindowLongPtrW(popup, GWL_STYLE, WS_POPUP);
  EXPECT_EQ(GetAncestor(child, GA_ROOTOWNER), owner);
  // GetParent reads the styles: WS_POPUP first, then WS_CHILD; the link of
  // GWLP_HWNDPARENT does not depend on them.
  SetWindowLongPtrW(child, GWL_STYLE, WS_CHILD | WS_POPUP);
  EXPECT_EQ(GetParent(child), nullptr) << "a popup's owner: none";
  SetWindowLongPtrW(child, GWL_STYLE, 0);
  EXPECT_EQ(GetParent(child), nullptr);
  EXPECT_EQ(HWND(GetWindowLongPtrW(child, GWLP_HWNDPARENT)), popup);
  EXPECT_EQ(GetAncestor(child, GA_PARENT), popup);
  SetWindowLongPtrW(child, GWL_STYLE, WS_CHILD);
  SetWindowLongPtrW(plain, GWL_STYLE, WS_CHILD);
  EXPECT_EQ(GetParent(plain), GetDesktopWindow());
  EXPECT_EQ(GetWindowLongPtrW(plain, GWLP_HWNDPARENT), 0) << "unowned";
  SetWindowLongPtrW(plain, GWL_STYLE, WS_OVERLAPPED);
  // Setting GWLP_HWNDPARENT of a top-level window sets its owner.
  EXPECT_EQ(SetWindowLongPtrW(plain, GWLP_HWNDPARENT, LONG_PTR(owner)), 0);
  EXPECT_EQ(GetWindow(plain, GW_OWNER), owner);
  EXPECT_EQ(HWND(GetWindowLongPtrW(plain, GWLP_HWNDPARENT)), owner);
  EXPECT_EQ(SetWindowLongPtrW(plain, GWLP_HWNDPARENT, 0), LONG_PTR(owner));
  EXPECT_EQ(GetWindowLongPtrW(plain, GWLP_HWNDPARENT), 0);
}

// A WS_CHILD window may be made with the desktop as its parent (not with no
// parent at all). It is a child: it is never activated and never takes the
// focus, and its parent is the desktop.
TEST_F(WinTest, ChildWindowsOfTheDesktop) {
  HWND top = Make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  ASSERT_EQ(GetActiveWindow(), top);
  SetLastError(0);
  EXPECT_EQ(Make("orphan", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_TLW_WITH_WSCHILD));
  HWND desk = Make("desk", WS_CHILD | WS_VISIBLE, 400, 300, 100, 80, GetDesktopWindow());
  ASSERT_NE(desk, nullptr);
  EXPECT_EQ(GetParent(desk), GetDesktopWindow());
  EXPECT_EQ(GetAncestor(desk, GA_PARENT), GetDesktopWindow());
  EXPECT_EQ(GetAncestor(desk, GA_ROOT), desk);
  EXPECT_EQ(GetWindowLongPtrW(desk, GWLP_HWNDPARENT), 0) << "a window of the desktop answers its owner";
  EXPECT_TRUE(IsWindowVisible(desk));
  EXPECT_EQ(GetActiveWindow(), top) << "showing it activated nothing";
  RECT r;
  GetWindowRect(desk, &r);
  EXPECT_EQ(r, (RECT{400, 300, 500, 380})) << "placed on the screen";
  EXPECT_EQ(SetActiveWindow(desk), top) << "the active window is kept and returned";
  EXPECT_EQ(GetActiveWindow(), top);
  EXPECT_EQ(SetFocus(desk), nullptr);
  EXPECT_EQ(GetFocus(), top);
  EXPECT_TRUE(DestroyWindow(desk));
}
