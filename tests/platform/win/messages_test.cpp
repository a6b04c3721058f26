// Message order of creation, destruction, showing and activation; text
// conversion between the ANSI and Unicode sides; subclassing; nested sends;
// timers; hooks; the queue.
#include "wintest.h"

#include <algorithm>
#include <cstring>
#include <thread>

using namespace wintest;
using Log = std::vector<std::string>;

namespace {

// The thread's CBT hook, installed by Order::SetUp; CbtHook passes it on to CallNextHookEx.
HHOOK gCbt = nullptr;
// CbtHook refuses activation of this window; Order::SetUp clears it so one test's refusal never
// carries into the next.
HWND gRefuseActivate = nullptr;
// CbtHook refuses creation of a window with this label; empty means every creation is allowed.
std::string gRefuseCreateLabel;

// Turns each CBT event into one recorder note, such as "cbt:activate:b from a". It refuses a
// creation or an activation by returning 1 before the next hook runs.
LRESULT CbtHook(int code, WPARAM w, LPARAM l) {
  HWND h = HWND(w);
  if (code == HCBT_CREATEWND) {
    // The pending label is registered before the note is written, so the note can name the new
    // window before any message has reached it.
    if (!gPendingLabel.empty()) gRec->labels[h] = gPendingLabel;
    auto* cbt = reinterpret_cast<CBT_CREATEWNDW*>(l);
    // A class given as an atom rather than a string cannot be printed, so it is noted as "#".
    std::u16string cls = IS_INTRESOURCE(cbt->lpcs->lpszClass) ? u"#" : cbt->lpcs->lpszClass;
    gRec->Note("cbt:create:" + gRec->Label(h) + ":" + rtl::WideToUtf8(cls));
    // A nonzero return from HCBT_CREATEWND makes creation fail before the window gets any message,
    // as the "hook" case of CreationFailuresLeaveNoWindow expects.
    if (!gRefuseCreateLabel.empty() && gRec->Label(h) == gRefuseCreateLabel) return 1;
  } else if (code == HCBT_DESTROYWND) {
    gRec->Note("cbt:destroy:" + gRec->Label(h));
  } else if (code == HCBT_ACTIVATE) {
    auto* a = reinterpret_cast<CBTACTIVATESTRUCT*>(l);
    gRec->Note("cbt:activate:" + gRec->Label(h) + (a->hWndActive ? " from " + gRec->Label(a->hWndActive) : ""));
    // The note is written before the refusal, so a refused activation still leaves exactly one log
    // line.
    if (h == gRefuseActivate) return 1;
  }
  return CallNextHookEx(gCbt, code, w, l);
}

// Fixture for the message-order tests; every expected log includes the cbt: notes that CbtHook
// writes.
class Order : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    gRefuseActivate = nullptr;
    gRefuseCreateLabel.clear();
    // Hooked to this thread only; the ASSERT stops the test if hooking fails, since every expected
    // log depends on the hook.
    gCbt = SetWindowsHookExW(WH_CBT, CbtHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(gCbt, nullptr);
  }
};

}  // namespace

TEST_F(Order, CreateTopLevelThenChildInThePlatformsOrder) {
  HWND top = Make("top", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
  ASSERT_NE(top, nullptr);
  // rec.Take is used throughout as drain-and-compare: each call yields only the notes made since
  // the previous call.
  EXPECT_EQ(rec.Take(), (Log{"cbt:create:top:Rec", "top:WM_GETMINMAXINFO", "top:WM_NCCREATE", "top:WM_NCCALCSIZE",
                             "top:WM_CREATE", "top:WM_SIZE", "top:WM_MOVE"}));
  // The child is WS_VISIBLE and lacks WS_EX_NOPARENTNOTIFY, so the parent gets WM_PARENTNOTIFY
  // after the child's WM_MOVE.
  HWND child = Make("child", WS_CHILD | WS_VISIBLE, 5, 5, 50, 20, top);
  ASSERT_NE(child, nullptr);
  // The parent is hidden: the child shows without painting.
  EXPECT_EQ(rec.Take(), (Log{"cbt:create:child:Rec", "child:WM_NCCREATE", "child:WM_NCCALCSIZE", "child:WM_CREATE",
                             "child:WM_SIZE", "child:WM_MOVE", "top:WM_PARENTNOTIFY(WM_CREATE)",
                             "child:WM_SHOWWINDOW(1)", "child:WM_WINDOWPOSCHANGING", "child:WM_WINDOWPOSCHANGED"}));
  EXPECT_EQ(GetParent(child), top);
  EXPECT_EQ(GetWindow(top, GW_CHILD), child);
}

// Creation is refused at three points, and each case checks its own log and that the parent is
// left with no child.
TEST_F(Order, CreationFailuresLeaveNoWindow) {
  struct Case {
    const char* name;
    UINT refuseMsg;     // 0: the hook refuses
    // Value the handler returns for refuseMsg: FALSE from WM_NCCREATE or -1 from WM_CREATE each
    // makes creation fail.
    LRESULT result;
    // The later the refusal, the more teardown follows it: a WM_CREATE refusal still brings
    // cbt:destroy, WM_DESTROY and WM_NCDESTROY.
    Log expected;
  };
  const Case cases[] = {
      {"hook", 0, 0, {"cbt:create:w:Rec"}},
      {"nccreate", WM_NCCREATE, FALSE, {"cbt:create:w:Rec", "w:WM_NCCREATE", "w:WM_NCDESTROY"}},
      {"create", WM_CREATE, -1,
       {"cbt:create:w:Rec", "w:WM_NCCREATE", "w:WM_NCCALCSIZE", "w:WM_CREATE", "cbt:destroy:w", "w:WM_DESTROY",
        "w:WM_NCDESTROY"}},
  };
  HWND parent = Make("parent", WS_POPUP, 0, 0, 100, 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rec.Take();
    // Only the "hook" case sets a label, so CbtHook refuses creation only there; the other cases
    // refuse from the window's own handler.
    gRefuseCreateLabel = c.refuseMsg ? "" : "w";
    // Copied out so the stored handler captures plain values rather than the loop reference.
    UINT refuse = c.refuseMsg;
    LRESULT result = c.result;
    // The handler is attached through a class procedure wrapper: subclass at the first message.
    WNDCLASSW wc;
    GetClassInfoW(nullptr, u"Rec", &wc);
    // Runs at HCBT_CREATEWND, before the window's first message, so the handler is in place by
    // WM_NCCREATE.
    HHOOK h = win::SetHook(WH_CBT, [&](int code, WPARAM w, LPARAM l) -> LRESULT {
      if (code == HCBT_CREATEWND)
        gHandlers[HWND(w)] = [refuse, result](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
          if (refuse && m == refuse) {
            *r = result;
            return true;
          }
          return false;
        };
      return CallNextHookEx(nullptr, code, w, l);
    });
    // WS_EX_NOPARENTNOTIFY keeps WM_PARENTNOTIFY out of the log, so each expected list holds only
    // w's messages and the cbt notes.
    HWND w = Make("w", WS_CHILD, 0, 0, 10, 10, parent, u"Rec", WS_EX_NOPARENTNOTIFY);
    // Unhooked right after creation so the next case installs a fresh handler with its own refuse
    // and result values.
    UnhookWindowsHookEx(h);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(rec.Take(), c.expected);
    // A failed creation must not leave a child linked under the parent.
    EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
  }
}

// Builds a tree in which top has children c1 and c2, and c1 has the child g1.
TEST_F(Order, DestroyParentsFirstThenNonClientChildrenFirst) {
  HWND top = Make("top", WS_POPUP, 0, 0, 200, 200);
  HWND c1 = Make("c1", WS_CHILD, 0, 0, 50, 50, top, u"Rec", WS_EX_NOPARENTNOTIFY);
  HWND g1 = Make("g1", WS_CHILD, 0, 0, 10, 10, c1, u"Rec", WS_EX_NOPARENTNOTIFY);
  HWND c2 = Make("c2", WS_CHILD, 60, 0, 50, 50, top, u"Rec", WS_EX_NOPARENTNOTIFY);
  ASSERT_TRUE(g1 && c2);
  // The property checks that data on c1 stays readable during WM_NCDESTROY and is gone afterwards.
  SetPropW(c1, u"Tag", HANDLE(intptr_t(42)));
  HANDLE seenAtNcDestroy = nullptr;
  gHandlers[c1] = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_NCDESTROY) seenAtNcDestroy = GetPropW(h, u"Tag");
    return false;
  };
  rec.Take();
  EXPECT_TRUE(DestroyWindow(top));
  // WM_DESTROY runs top-down in tree order (top, c1, g1, c2), while WM_NCDESTROY runs bottom-up
  // (g1 before c1, top last). Only top gets a cbt:destroy note.
  EXPECT_EQ(rec.Take(), (Log{"cbt:destroy:top", "top:WM_DESTROY", "c1:WM_DESTROY", "g1:WM_DESTROY", "c2:WM_DESTROY",
                             "g1:WM_NCDESTROY", "c1:WM_NCDESTROY", "c2:WM_NCDESTROY", "top:WM_NCDESTROY"}));
  EXPECT_EQ(seenAtNcDestroy, HANDLE(intptr_t(42)));
  for (HWND h : {top, c1, g1, c2}) EXPECT_FALSE(IsWindow(h));
  // c1 is no longer a window, so the property lookup yields nullptr.
  EXPECT_EQ(GetPropW(c1, u"Tag"), nullptr);
}

TEST_F(Order, ShowActivatesAndHandsActivationOver) {
  // Both windows start hidden, so neither is active until it is shown.
  HWND a = Make("a", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
  HWND b = Make("b", WS_OVERLAPPEDWINDOW, 50, 50, 300, 200);
  rec.Take();
  ShowWindow(a, SW_SHOW);
  // Activation happens inside the show, between WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED.
  // WM_ACTIVATEAPP comes only with this first activation; the later hand-overs between the
  // thread's windows log none.
  EXPECT_EQ(rec.Take(), (Log{"a:WM_SHOWWINDOW(1)", "a:WM_WINDOWPOSCHANGING", "cbt:activate:a", "a:WM_ACTIVATEAPP(1)",
                             "a:WM_NCACTIVATE(1)", "a:WM_ACTIVATE(1)", "a:WM_SETFOCUS", "a:WM_NCPAINT",
                             "a:WM_ERASEBKGND", "a:WM_WINDOWPOSCHANGED"}));
  ShowWindow(b, SW_SHOW);
  // The old active window is deactivated and loses focus before the new one is told it is active.
  EXPECT_EQ(rec.Take(), (Log{"b:WM_SHOWWINDOW(1)", "b:WM_WINDOWPOSCHANGING", "cbt:activate:b from a",
                             "a:WM_NCACTIVATE(0)", "a:WM_ACTIVATE(0)", "a:WM_KILLFOCUS", "b:WM_NCACTIVATE(1)",
                             "b:WM_ACTIVATE(1)", "b:WM_SETFOCUS", "b:WM_NCPAINT", "b:WM_ERASEBKGND",
                             "b:WM_WINDOWPOSCHANGED"}));
  // After the hand-over, b is active, has focus and sits on top of the z-order.
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(GetTopWindow(nullptr), b);

  // A hook that refuses the activation leaves everything as it was.
  gRefuseActivate = a;
  // A refused activation returns nullptr and sends no message, so only the CBT note is logged.
  EXPECT_EQ(SetActiveWindow(a), nullptr);
  EXPECT_EQ(rec.Take(), (Log{"cbt:activate:a from b"}));
  EXPECT_EQ(GetActiveWindow(), b);

  // Hiding the active window activates the next one.
  gRefuseActivate = nullptr;
  // Hiding b passes activation to a, which is already visible and gets no paint messages here.
  ShowWindow(b, SW_HIDE);
  EXPECT_EQ(rec.Take(), (Log{"b:WM_SHOWWINDOW(0)", "b:WM_WINDOWPOSCHANGING", "cbt:activate:a from b",
                             "b:WM_NCACTIVATE(0)", "b:WM_ACTIVATE(0)", "b:WM_KILLFOCUS", "a:WM_NCACTIVATE(1)",
                             "a:WM_ACTIVATE(1)", "a:WM_SETFOCUS", "b:WM_WINDOWPOSCHANGED"}));
  EXPECT_EQ(GetActiveWindow(), a);
}

// main stays active after the popup-menu and tooltip windows appear, and after an explicit
// SetActiveWindow on the menu.
TEST_F(Order, PopupMenusAndToolTipsNeverActivate) {
  // Both classes use the recording procedure so that their windows log like any other.
  for (const char16_t* cls : {u"#32768", u"tooltips_class32"}) {
    WNDCLASSW wc;
    wc.lpfnWndProc = win::ProcFromFunctionW(RecordingProc);
    wc.lpszClassName = cls;
    RegisterClassW(&wc);
  }
  HWND main = Make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND menu = Make("menu", WS_POPUP | WS_VISIBLE, 10, 10, 80, 100, main, u"#32768");
  HWND tip = Make("tip", WS_POPUP, 10, 10, 80, 20, main, u"tooltips_class32");
  // SetWindowPos with HWND_TOPMOST and SWP_SHOWWINDOW shows the tooltip on top of the z-order
  // without activating it.
  SetWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  EXPECT_TRUE(IsWindowVisible(menu));
  EXPECT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(GetActiveWindow(), main);
  // SetActiveWindow returns the previously active window; nullptr here means the call changed
  // nothing.
  EXPECT_EQ(SetActiveWindow(menu), nullptr);
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(GetTopWindow(nullptr), tip);
}

TEST_F(Order, OwnedWindowsStayAboveTheirOwner) {
  HWND owner = Make("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND owned = Make("owned", WS_POPUP | WS_VISIBLE, 20, 20, 100, 100, owner);
  HWND other = Make("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200);
  // other was created last and is visible, so it is on top before the owner is activated.
  EXPECT_EQ(GetTopWindow(nullptr), other);
  SetActiveWindow(owner);
  // The owner came up and its owned window with it, still above it.
  EXPECT_EQ(GetTopWindow(nullptr), owned);
  EXPECT_EQ(GetWindow(owned, GW_HWNDNEXT), owner);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  EXPECT_EQ(GetParent(owned), owner);  // a popup's parent is its owner
  // Destroying the owner takes the owned window first.
  rec.Take();
  DestroyWindow(owner);
  Log log = rec.Take();
  // Gives the index of s in the log, or the log size when s is missing, so a missing entry counts
  // as last.
  auto pos = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
  // The owned window is completely gone, WM_NCDESTROY included, before the owner even gets
  // WM_DESTROY.
  EXPECT_LT(pos("owned:WM_NCDESTROY"), pos("owner:WM_DESTROY"));
  EXPECT_FALSE(IsWindow(owned));
}

// ---------------------------------------------------------------------------
// Text conversion
// ---------------------------------------------------------------------------
namespace {

// Records every WM_CHAR that CharProc sees, as (message, wParam), in arrival order.
std::vector<std::pair<UINT, WPARAM>> gChars;
// Wrapped once for each side, so wParam is whatever the calling side's conversion produced.
LRESULT CharProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CHAR) gChars.emplace_back(m, w);
  // Returns 0 for every message; the tests call it only through CallWindowProc with a null window.
  return 0;
}
std::u16string gCreateName;
LRESULT CreateNameProcW(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Keeps the window name from CREATESTRUCTW so it can be compared with what an ANSI creator
  // passed.
  if (m == WM_CREATE) gCreateName = reinterpret_cast<CREATESTRUCTW*>(l)->lpszName;
  return DefWindowProcW(h, m, w, l);
}

// One code-page case: text for window names, one character for WM_CHAR, and the byte values the
// ANSI side must get for that character.
struct AcpCase {
  UINT acp;
  std::u16string text;
  char16_t wide;               // one character for WM_CHAR
  std::vector<WPARAM> bytes;   // what the ANSI side sees for it
};

// Parameterized over AcpCase. It switches the ANSI code page for the length of the test and
// registers one class on each side.
class Conversion : public WinTest, public ::testing::WithParamInterface<AcpCase> {
 protected:
  UINT oldAcp = 0;
  void SetUp() override {
    WinTest::SetUp();
    // SetACP returns the previous code page, which TearDown restores so later tests see the
    // original.
    oldAcp = rtl::SetACP(GetParam().acp);
    WNDCLASSA a;
    a.lpfnWndProc = win::ProcFromFunctionA(DefWindowProcA);
    a.lpszClassName = "AnsiWnd";
    ASSERT_NE(RegisterClassA(&a), 0);
    WNDCLASSW w;
    w.lpfnWndProc = win::ProcFromFunctionW(DefWindowProcW);
    w.lpszClassName = u"WideWnd";
    ASSERT_NE(RegisterClassW(&w), 0);
  }
  void TearDown() override {
    rtl::SetACP(oldAcp);
    WinTest::TearDown();
  }
};

}  // namespace

TEST_P(Conversion, WindowTextRoundTripsBetweenSides) {
  const AcpCase& c = GetParam();
  // The ANSI form of the case text serves both as input and as the expected output on the ANSI
  // side.
  const std::string ansi = rtl::WideToAnsi(c.text);
  for (const char* cls : {"AnsiWnd", "WideWnd"}) {
    SCOPED_TRACE(cls);
    // Both classes are created through the ANSI call, so for WideWnd the name has to be converted
    // into the window's Unicode storage.
    HWND h = CreateWindowExA(0, cls, ansi.c_str(), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    // Whether a window is Unicode follows the side of its class procedure, not the side of the
    // creating call.
    EXPECT_EQ(IsWindowUnicode(h), std::string(cls) == "WideWnd");
    char16_t wbuf[64];
    // Counts come back in the caller's units: characters for W, bytes for A. The two lengths
    // differ whenever a character needs more than one byte.
    EXPECT_EQ(GetWindowTextW(h, wbuf, 64), int(c.text.size()));
    EXPECT_EQ(std::u16string(wbuf), c.text);
    EXPECT_EQ(GetWindowTextLengthW(h), int(c.text.size()));
    EXPECT_EQ(GetWindowTextLengthA(h), int(ansi.size()));
    ASSERT_TRUE(SetWindowTextW(h, c.text.c_str()));
    char abuf[64];
    EXPECT_EQ(GetWindowTextA(h, abuf, 64), int(ansi.size()));
    EXPECT_EQ(std::string(abuf), ansi);
    // A buffer too small never splits a double-byte character; the count is in
    // the caller's units.
    char small[4];
    // The buffer holds 3 bytes plus the terminator. If each character takes two bytes, only one
    // whole character fits, and n is 2 rather than 3.
    int n = GetWindowTextA(h, small, 4);
    EXPECT_LE(n, 3);
    EXPECT_EQ(std::string(small), ansi.substr(0, size_t(n)));
    // Converting the result back must give a prefix of the original text, which would not hold if
    // a lone lead byte were left at the end.
    EXPECT_EQ(rtl::AnsiToWide(small), c.text.substr(0, rtl::AnsiToWide(small).size()));
    char16_t wsmall[3];
    // Three units leave room for two characters plus the terminator.
    EXPECT_EQ(GetWindowTextW(h, wsmall, 3), 2);
    EXPECT_EQ(std::u16string(wsmall), c.text.substr(0, 2));
    DestroyWindow(h);
  }
}

TEST_P(Conversion, CharMessagesBecomeBytePairsOnTheAnsiSide) {
  const AcpCase& c = GetParam();
  // Two tokens for the same CharProc, one per side; calling a token from the other side makes its
  // wrapper convert.
  WNDPROC ansiProc = win::ProcFromFunctionA(CharProc);
  WNDPROC wideProc = win::ProcFromFunctionW(CharProc);
  gChars.clear();
  // A Unicode call into the ANSI-side token delivers one WM_CHAR per byte: two for the cp936
  // character, one for the cp1252 one.
  CallWindowProcW(ansiProc, nullptr, WM_CHAR, c.wide, 1);
  std::vector<WPARAM> got;
  for (auto& p : gChars) got.push_back(p.second);
  EXPECT_EQ(got, c.bytes);
  // And back: the ANSI side's bytes, one message each, make one character.
  gChars.clear();
  // The bytes are fed one message each to the Unicode-side token. Only one WM_CHAR comes out, once
  // the character is complete, so a lead byte alone produces nothing.
  for (WPARAM b : c.bytes) CallWindowProcA(wideProc, nullptr, WM_CHAR, b, 1);
  ASSERT_EQ(gChars.size(), 1u);
  EXPECT_EQ(gChars[0].second, WPARAM(c.wide));
  // Through the queue: GetMessageA hands out the bytes one by one.
  HWND h = CreateWindowExW(0, u"WideWnd", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // Posted as a single wide character, which the ANSI reader must split.
  PostMessageW(h, WM_CHAR, c.wide, 1);
  got.clear();
  MSG m;
  while (PeekMessageA(&m, h, WM_CHAR, WM_CHAR, PM_REMOVE)) got.push_back(m.wParam);
  // PeekMessageA returns one byte per call, in the same order as a direct call produces.
  EXPECT_EQ(got, c.bytes);
}

TEST_P(Conversion, CreateStructNamesAreConverted) {
  const AcpCase& c = GetParam();
  WNDCLASSW w;
  w.lpfnWndProc = win::ProcFromFunctionW(CreateNameProcW);
  w.lpszClassName = u"NameWnd";
  RegisterClassW(&w);
  gCreateName.clear();
  std::string ansi = rtl::WideToAnsi(c.text);
  // ANSI creation of a class with a Unicode procedure, so WM_CREATE must see the converted name.
  HWND h = CreateWindowExA(0, "NameWnd", ansi.c_str(), WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(gCreateName, c.text);
  char cls[32];
  // 7 is the length of "NameWnd" without the terminator.
  EXPECT_EQ(GetClassNameA(h, cls, 32), 7);
  EXPECT_STREQ(cls, "NameWnd");
}

namespace {
// A tiny list that keeps Unicode strings, or item data when owner-drawn.
std::vector<std::u16string> gItems;
// Holds every LB_ADDSTRING lParam, string or not; its size gives the next item's index.
std::vector<LPARAM> gData;
// A Unicode procedure that answers three list messages from gItems and gData and sends everything
// else to DefWindowProcW.
LRESULT ListProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case 0x0180:  // LB_ADDSTRING
      gData.push_back(l);
      // When the style has either bit of 0x30 set, lParam is kept only as data and never read as a
      // string.
      if (!(GetWindowLongPtrW(h, GWL_STYLE) & 0x30)) gItems.push_back(reinterpret_cast<LPCWSTR>(l));
      // Returns the new item's index: 0 for the first add, 1 for the second.
      return LRESULT(gData.size() - 1);
    case 0x018A:  // LB_GETTEXTLEN
      // Returns the length in UTF-16 units, or -1 for an index past the end.
      return w < gItems.size() ? LRESULT(gItems[w].size()) : -1;
    case 0x0189:  // LB_GETTEXT
      if (w >= gItems.size()) return -1;
      // Copies size()+1 units, terminator included, so the caller's buffer must have room for it.
      std::copy(gItems[w].c_str(), gItems[w].c_str() + gItems[w].size() + 1, reinterpret_cast<char16_t*>(l));
      return LRESULT(gItems[w].size());
  }
  return DefWindowProcW(h, m, w, l);
}
}  // namespace

TEST_P(Conversion, ListStringsCrossSidesUnlessOwnerDrawn) {
  const AcpCase& c = GetParam();
  WNDCLASSW wc;
  wc.lpfnWndProc = win::ProcFromFunctionW(ListProc);
  wc.lpszClassName = u"MiniList";
  RegisterClassW(&wc);
  gItems.clear();
  gData.clear();
  HWND list = CreateWindowExW(0, u"MiniList", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  std::string ansi = rtl::WideToAnsi(c.text);
  // The ANSI string reaches ListProc already converted, so gItems holds the case text.
  EXPECT_EQ(SendMessageA(list, 0x0180, 0, LPARAM(ansi.c_str())), 0);
  ASSERT_EQ(gItems.size(), 1u);
  EXPECT_EQ(gItems[0], c.text);
  // The ANSI caller gets the length in bytes, ansi.size(), not in characters.
  EXPECT_EQ(SendMessageA(list, 0x018A, 0, 0), LRESULT(ansi.size()));
  // ansi.size()+1 bytes leaves room for the terminator.
  std::string back(ansi.size() + 1, '\0');
  EXPECT_EQ(SendMessageA(list, 0x0189, 0, LPARAM(back.data())), LRESULT(ansi.size()));
  EXPECT_STREQ(back.c_str(), ansi.c_str());
  // Owner-drawn without strings: the value is item data and passes untouched.
  SetWindowLongPtrW(list, GWL_STYLE, WS_POPUP | 0x10);
  // The index is 1 because gData already holds the first add.
  EXPECT_EQ(SendMessageA(list, 0x0180, 0, LPARAM(0x1234)), 1);
  EXPECT_EQ(gData.back(), LPARAM(0x1234));
}

// Each test name gets "cp" plus the code page number, for example "cp936".
INSTANTIATE_TEST_SUITE_P(
    CodePages, Conversion,
    ::testing::Values(AcpCase{936, u"\u4E2D\u6587\u7A97\u53E3", u'\u4E2D', {0xD6, 0xD0}},
                      AcpCase{1252, u"Caf\u00E9 au lait", u'\u00E9', {0xE9}}),
    [](const auto& info) { return "cp" + std::to_string(info.param.acp); });

// ---------------------------------------------------------------------------
// Subclassing and window procedure tokens
// ---------------------------------------------------------------------------
TEST_F(WinTest, SubclassChainsCallThroughAndRestore) {
  // Under code page 936, the two characters sent below reach the ANSI subclass as 4 bytes.
  rtl::SetACP(936);
  HWND h = Make("w", WS_POPUP, 0, 0, 10, 10);
  WNDPROC original = WNDPROC(GetWindowLongPtrW(h, GWLP_WNDPROC));
  EXPECT_EQ(original, win::ProcFromFunctionW(RecordingProc));
  // A function's token on one side is stable, so procedures can be compared by identity.
  EXPECT_EQ(win::ProcFromFunctionW(RecordingProc), win::ProcFromFunctionW(RecordingProc));
  EXPECT_NE(win::ProcFromFunctionW(RecordingProc), win::ProcFromFunctionA(RecordingProc));

  WNDPROC prev1 = nullptr, prev2 = nullptr;
  std::vector<std::string> seen;
  // sub1 is a Unicode-side procedure (second argument true) and sub2 an ANSI-side one, as the text
  // each receives shows.
  WNDPROC sub1 = MakeObjectInstance(
      [&](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_SETTEXT) seen.push_back("sub1:" + rtl::WideToUtf8(reinterpret_cast<LPCWSTR>(l)));
        // prev1 is read when a message arrives, after it has been set below, so the call reaches
        // the original procedure.
        return CallWindowProcW(prev1, hw, m, w, l);
      },
      true);
  WNDPROC sub2 = MakeObjectInstance(
      [&](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_SETTEXT) seen.push_back("sub2:" + std::to_string(std::strlen(reinterpret_cast<LPCSTR>(l))) + " bytes");
        return CallWindowProcA(prev2, hw, m, w, l);
      },
      false);
  EXPECT_NE(sub1, sub2);
  // Each set returns the procedure it replaced, which the new subclass then calls through.
  prev1 = WNDPROC(SetWindowLongPtrW(h, GWLP_WNDPROC, LONG_PTR(sub1)));
  EXPECT_EQ(prev1, original);
  // Setting through the A call makes the window ANSI, so IsWindowUnicode turns false.
  prev2 = WNDPROC(SetWindowLongPtrA(h, GWLP_WNDPROC, LONG_PTR(sub2)));
  EXPECT_EQ(prev2, sub1);
  EXPECT_FALSE(IsWindowUnicode(h));
  EXPECT_EQ(WNDPROC(GetWindowLongPtrW(h, GWLP_WNDPROC)), sub2);

  rec.Take();
  // The message enters at sub2, the newest, as ANSI bytes. It is converted back for sub1 and
  // reaches the original once, so rec logs a single WM_SETTEXT.
  SendMessageW(h, WM_SETTEXT, 0, LPARAM(u"\u4E2D\u6587"));
  EXPECT_EQ(seen, (std::vector<std::string>{"sub2:4 bytes", "sub1:\u4E2D\u6587"}));
  EXPECT_EQ(rec.Take(), (Log{"w:WM_SETTEXT"}));
  char16_t buf[8];
  GetWindowTextW(h, buf, 8);
  EXPECT_EQ(std::u16string(buf), u"\u4E2D\u6587");

  // Unsubclassing in reverse order restores the original, by identity.
  EXPECT_EQ(WNDPROC(SetWindowLongPtrW(h, GWLP_WNDPROC, LONG_PTR(prev2))), sub2);
  // Removed in reverse order, each set returns the subclass just taken off, and the original comes
  // back as the same token.
  EXPECT_EQ(WNDPROC(SetWindowLongPtrW(h, GWLP_WNDPROC, LONG_PTR(prev1))), sub1);
  EXPECT_TRUE(IsWindowUnicode(h));
  EXPECT_EQ(WNDPROC(GetWindowLongW(h, GWL_WNDPROC)), original);
  FreeObjectInstance(sub1);
  // After FreeObjectInstance, the test expects a call through the freed token to return 0.
  EXPECT_EQ(CallWindowProcW(sub1, h, WM_SETTEXT, 0, LPARAM(u"x")), 0);
  FreeObjectInstance(sub2);
}

TEST_F(WinTest, NestedSendsInsideHandlersReturnThroughEveryLevel) {
  HWND a = Make("a", WS_POPUP, 0, 0, 10, 10);
  HWND b = Make("b", WS_POPUP, 0, 0, 10, 10);
  gHandlers[a] = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT* r) {
    if (m == WM_USER) {
      *r = SendMessageW(b, WM_USER + 1, w + 1, 0) * 10;
      return true;
    }
    if (m == WM_USER + 2) {
      // A loop inside the innermost handler sees messages posted meanwhile.
      PostMessageW(b, WM_USER + 3, 0, 0);
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      *r = LRESULT(w) + 1;
      return true;
    }
    return false;
  };
  gHandlers[b] = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT* r) {
    if (m == WM_USER + 1) {
      *r = SendMessageW(a, WM_USER + 2, w + 1, 0) + 100;
      return true;
    }
    return false;
  };
  rec.Take();
  EXPECT_EQ(SendMessageW(a, WM_USER, 1, 0), (3 + 1 + 100) * 10);
  // Messages above WM_USER are logged by their hex number, which is why the names differ in form.
  EXPECT_EQ(rec.Take(), (Log{"a:WM_USER", "b:0x0401", "a:0x0402", "b:0x0403"}));
}

// ---------------------------------------------------------------------------
// Queue, timers, hooks
// ---------------------------------------------------------------------------
namespace {
// IDs passed to TimerCallback, in call order.
std::vector<UINT_PTR> gTimerCalls;
void TimerCallback(HWND, UINT, UINT_PTR id, DWORD) { gTimerCalls.push_back(id); }
}  // namespace

TEST_F(WinTest, TimersFireWhenDueAndAtMostOncePending) {
  HWND h = Make("w", WS_POPUP, 0, 0, 10, 10);
  // With a window, SetTimer returns the id it was given.
  ASSERT_EQ(SetTimer(h, 7, 100, nullptr), 7u);
  MSG m;
  // 99 ms is one short of the 100 ms period, so no WM_TIMER is due yet.
  clock.Advance(99);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  // The clock is now at 450 ms, past four periods, yet only one WM_TIMER comes out and the queue
  // is empty after it.
  clock.Advance(351);  // several periods pass unattended
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_EQ(m.hwnd, h);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));

  // Posted messages come before a due timer.
  clock.Advance(100);
  // The timer is due again, but the posted message is returned first.
  PostMessageW(h, WM_USER, 0, 0);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);

  // A waiting loop with a manual clock moves the clock to the next due time.
  EXPECT_TRUE(KillTimer(h, 7));
  // The id is already gone, so a second kill fails.
  EXPECT_FALSE(KillTimer(h, 7));
  gTimerCalls.clear();
  // Without a window the id is chosen by the system, and the callback runs when the WM_TIMER is
  // dispatched.
  UINT_PTR id = SetTimer(nullptr, 0, 50, TimerCallback);
  ASSERT_NE(id, 0u);
  uint64_t before = clock.MonotonicMs();
  // Nothing is queued, so the wait moves the manual clock forward to the timer's due time, exactly
  // 50 ms.
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  DispatchMessageW(&m);
  EXPECT_EQ(gTimerCalls, (std::vector<UINT_PTR>{id}));
  EXPECT_EQ(clock.MonotonicMs() - before, 50u);
  KillTimer(nullptr, id);
  // Nothing can arrive any more: the test switch makes the wait fail fast.
  EXPECT_THROW(GetMessageW(&m, nullptr, 0, 0), win::ELoopStalled);
  // Timers die with their window.
  SetTimer(h, 1, 10, nullptr);
  // Destroying h removes its timer, so 20 ms later, past its 10 ms period, nothing is queued.
  DestroyWindow(h);
  clock.Advance(20);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WinTest, QuitComesAfterPostedMessagesAndEndsGetMessage) {
  HWND h = Make("w", WS_POPUP, 0, 0, 10, 10);
  // The quit is requested before the post, yet the posted message is returned first; WM_QUIT comes
  // out only when nothing else is queued.
  PostQuitMessage(3);
  PostMessageW(h, WM_USER, 0, 0);
  MSG m;
  EXPECT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER);
  // WM_QUIT makes GetMessageW return FALSE, and its wParam carries the exit code 3.
  EXPECT_FALSE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(WinTest, PostFromAnotherThreadWakesTheWait) {
  HWND h = Make("w", WS_POPUP, 0, 0, 10, 10);
  // With the manual clock and fail-fast both off, GetMessageW really blocks until the other
  // thread's post wakes it.
  rtl::SetClock(nullptr);  // a real wait
  win::SetFailFastWhenIdle(false);
  std::thread t([h] { PostMessageW(h, WM_USER + 9, 1, 2); });
  MSG m;
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  // The thread is joined only after GetMessageW returns, so the post can land during the wait or
  // before it.
  t.join();
  EXPECT_EQ(m.message, WM_USER + 9u);
  // The queue is empty again, so a 5 ms wait ends in a timeout.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT), WAIT_TIMEOUT);
  rtl::SetClock(&clock);
}

TEST_F(WinTest, GetMessageHookSeesAndChangesMessages) {
  HWND h = Make("w", WS_POPUP, 0, 0, 10, 10);
  std::vector<UINT> seen;
  HHOOK self = nullptr;
  // Rewrites WM_USER+5 to WM_USER+6 in every message the reader gets, for as long as it stays
  // hooked.
  HHOOK changer = win::SetHook(WH_GETMESSAGE, [&](int code, WPARAM w, LPARAM l) -> LRESULT {
    auto* m = reinterpret_cast<MSG*>(l);
    if (m->message == WM_USER + 5) m->message = WM_USER + 6;
    return CallNextHookEx(nullptr, code, w, l);
  });
  // The newest hook runs first and unhooks itself inside its first call.
  self = win::SetHook(WH_GETMESSAGE, [&](int code, WPARAM w, LPARAM l) -> LRESULT {
    seen.push_back(reinterpret_cast<MSG*>(l)->message);
    // The hook unhooks itself inside its own call, yet CallNextHookEx still reaches changer, and
    // it is not called again: seen gets one entry for two messages.
    UnhookWindowsHookEx(self);
    return CallNextHookEx(self, code, w, l);
  });
  PostMessageW(h, WM_USER + 5, 0, 0);
  PostMessageW(h, WM_USER + 5, 0, 0);
  rec.Take();
  MSG m;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_USER + 6u);
    DispatchMessageW(&m);
  }
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 5}));
  // Both dispatched messages arrive as 0x0406 because changer stays hooked for both.
  EXPECT_EQ(rec.Take(), (Log{"w:0x0406", "w:0x0406"}));
  UnhookWindowsHookEx(changer);
  // A second unhook of the same handle fails.
  EXPECT_FALSE(UnhookWindowsHookEx(changer));
}

// A character message reaches each WH_GETMESSAGE hook on the hook's own
// side; the reader gets what the hooks left, split into ANSI bytes only when
// it is still a character.
struct HookSideCase {
  const char* name;
  UINT acp;
  char16_t typed;
  // The wParam each hook side should see; ansiSees is also what GetMessageA must return.
  WPARAM wideSees, ansiSees;
};
// In ChineseUnder1252 the character has no form in code page 1252, so the ANSI side sees '?';
// under 936 it sees the first byte listed in the case.
const HookSideCase kHookSides[] = {
    {"ChineseUnder1252", 1252, u'\u4E2D', 0x4E2D, '?'},
    {"ChineseUnder936", 936, u'\u4E2D', 0x4E2D, 0xD6},
    {"LatinUnder1252", 1252, u'\u00E9', 0xE9, 0xE9},
};

class HookSides : public WinTest, public ::testing::WithParamInterface<HookSideCase> {};

TEST_P(HookSides, EachHookSeesItsOwnSideAndTheReaderWhatIsLeft) {
  const HookSideCase& c = GetParam();
  UINT old = rtl::SetACP(c.acp);
  HWND h = Make("w", WS_POPUP, 0, 0, 10, 10);
  WPARAM wideSaw = 0, ansiSaw = 0;
  // The last argument, false, puts this hook on the ANSI side; the next hook, with true, is on the
  // Unicode side.
  HHOOK a = win::SetHook(WH_GETMESSAGE, [&](int code, WPARAM w, LPARAM l) -> LRESULT {
    ansiSaw = reinterpret_cast<MSG*>(l)->wParam;
    return CallNextHookEx(nullptr, code, w, l);
  }, false);
  HHOOK wh = win::SetHook(WH_GETMESSAGE, [&](int code, WPARAM w, LPARAM l) -> LRESULT {
    wideSaw = reinterpret_cast<MSG*>(l)->wParam;
    return CallNextHookEx(nullptr, code, w, l);
  }, true);
  // Posted as a wide character and read with GetMessageA.
  PostMessageW(h, WM_CHAR, c.typed, 0);
  MSG m;
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(wideSaw, c.wideSees);
  EXPECT_EQ(ansiSaw, c.ansiSees);
  EXPECT_EQ(m.message, UINT(WM_CHAR));
  // The reader gets the same value the ANSI hook saw, for example 0xD6 under code page 936.
  EXPECT_EQ(m.wParam, c.ansiSees);
  UnhookWindowsHookEx(a);
  UnhookWindowsHookEx(wh);
  rtl::SetACP(old);
}

INSTANTIATE_TEST_SUITE_P(Messages, HookSides, ::testing::ValuesIn(kHookSides),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WinTest, WideHookThatTakesACharacterLeavesNoTrailByteBehind) {
  UINT old = rtl::SetACP(936);
  HWND h = Make("w", WS_POPUP, 0, 0, 10, 10);
  HHOOK taker = win::SetHook(WH_GETMESSAGE, [&](int code, WPARAM w, LPARAM l) -> LRESULT {
    auto* m = reinterpret_cast<MSG*>(l);
    // Turning the character into WM_NULL takes it off the character path, so the ANSI reader must
    // keep no trail byte from it.
    if (m->message == WM_CHAR && m->wParam == 0x4E2D) m->message = WM_NULL;
    return CallNextHookEx(nullptr, code, w, l);
  }, true);
  PostMessageW(h, WM_CHAR, 0x4E2D, 0);
  PostMessageW(h, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, UINT(WM_NULL));
  // The next message is the one posted next, not a trail byte.
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, UINT(WM_USER));
  UnhookWindowsHookEx(taker);
  rtl::SetACP(old);
}

namespace {
// A dialog-like modal loop: disables the owner, shows the dialog, pumps with
// the message filter until the dialog asks to end, then re-enables the owner
// and destroys the dialog.
void RunModal(HWND owner, HWND dlg, bool& done) {
  // The owner is disabled before the loop starts, so input aimed at it is dropped while the dialog
  // runs.
  EnableWindow(owner, FALSE);
  ShowWindow(dlg, SW_SHOW);
  MSG m;
  // done is tested before each GetMessageW, so once the handler sets it the loop exits without
  // reading another message; WM_QUIT also ends the loop.
  while (!done && GetMessageW(&m, nullptr, 0, 0)) {
    // A nonzero result from the MSGF_DIALOGBOX filter means a hook took the message, so it is
    // neither translated nor dispatched.
    if (CallMsgFilterW(&m, MSGF_DIALOGBOX)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  // The owner is enabled before the dialog is destroyed, so it can take activation back when the
  // dialog goes. The test checks that main gets WM_ACTIVATE(1) after the dialog's WM_ACTIVATE(0).
  EnableWindow(owner, TRUE);
  DestroyWindow(dlg);
}
}  // namespace

TEST_F(WinTest, ModalLoopFiltersItsMessagesAndReactivatesTheOwner) {
  HWND main = Make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
  // dlg is owned by main and stays hidden until RunModal shows it.
  HWND dlg = Make("dlg", WS_POPUP | WS_CAPTION, 150, 150, 200, 100, main);
  ASSERT_EQ(GetActiveWindow(), main);
  bool done = false;
  std::vector<std::string> filtered;
  HHOOK f = win::SetHook(WH_MSGFILTER, [&](int code, WPARAM w, LPARAM l) -> LRESULT {
    auto* m = reinterpret_cast<MSG*>(l);
    // Records every user message seen under MSGF_DIALOGBOX, including the one it eats.
    if (code == MSGF_DIALOGBOX && m->message >= WM_USER) filtered.push_back(MsgName(m->message));
    // Returning TRUE makes CallMsgFilterW report the message as handled, so dlg never logs 0x0401.
    if (m->message == WM_USER + 1) return TRUE;  // eaten by the hook
    return CallNextHookEx(nullptr, code, w, l);
  });
  gHandlers[dlg] = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    // Setting done ends the modal loop right after this message is dispatched.
    if (m == WM_USER + 2) done = true;
    return false;
  };
  PostMessageW(dlg, WM_USER, 0, 0);
  PostMessageW(dlg, WM_USER + 1, 0, 0);
  // A click on the disabled owner during the loop reaches nobody.
  win::InjectMouseMove(120, 250);
  win::InjectMouseButton(0, true);
  win::InjectMouseButton(0, false);
  PostMessageW(dlg, WM_USER + 2, 0, 0);
  rec.Take();
  RunModal(main, dlg, done);
  UnhookWindowsHookEx(f);
  Log log = rec.Take();
  // Listed in posting order; the mouse messages are absent because they are below WM_USER.
  EXPECT_EQ(filtered, (std::vector<std::string>{"WM_USER", "0x0401", "0x0402"}));
  EXPECT_EQ(std::count(log.begin(), log.end(), "dlg:0x0401"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "main:WM_LBUTTONDOWN"), 0);
  // The owner is active again, and was told so after the dialog went.
  EXPECT_EQ(GetActiveWindow(), main);
  auto last = std::find(log.rbegin(), log.rend(), "main:WM_ACTIVATE(1)");
  ASSERT_NE(last, log.rend());
  auto dlgActive = std::find(log.begin(), log.end(), "dlg:WM_ACTIVATE(1)");
  auto dlgInactive = std::find(log.begin(), log.end(), "dlg:WM_ACTIVATE(0)");
  ASSERT_NE(dlgActive, log.end());
  ASSERT_NE(dlgInactive, log.end());
  EXPECT_LT(std::distance(log.begin(), dlgActive), std::distance(log.begin(), dlgInactive));
  // last.base() points one past the found entry, so subtracting 1 gives its index. The dialog must
  // lose activation before that final WM_ACTIVATE(1) for main.
  EXPECT_LT(std::distance(log.begin(), dlgInactive), std::distance(log.begin(), last.base()) - 1);
  EXPECT_EQ(GetFocus(), main);
}

TEST_F(WinTest, InvalidHandlesFailWithoutCrashing) {
  HWND bogus = HWND(intptr_t(0xDEAD0));
  struct Case {
    const char* name;
    // Returns true when the call reports failure in its own form: FALSE, 0 or nullptr, depending
    // on the function.
    std::function<bool()> fails;
  };
  RECT r;
  POINT p{1, 2};
  char16_t buf[8];
  const Case cases[] = {
      {"DestroyWindow", [&] { return !DestroyWindow(bogus); }},
      {"ShowWindow", [&] { return !ShowWindow(bogus, SW_SHOW); }},
      {"SetWindowPos", [&] { return !SetWindowPos(bogus, nullptr, 0, 0, 1, 1, 0); }},
      {"GetWindowRect", [&] { return !GetWindowRect(bogus, &r); }},
      {"ClientToScreen", [&] { return !ClientToScreen(bogus, &p); }},
      {"SendMessageW", [&] { return SendMessageW(bogus, WM_USER, 0, 0) == 0; }},
      {"PostMessageW", [&] { return !PostMessageW(bogus, WM_USER, 0, 0); }},
      {"GetWindowTextW", [&] { return GetWindowTextW(bogus, buf, 8) == 0; }},
      {"SetWindowLongPtrW", [&] { return SetWindowLongPtrW(bogus, GWLP_USERDATA, 1) == 0; }},
      {"SetPropW", [&] { return !SetPropW(bogus, u"x", HANDLE(1)); }},
      {"SetFocus", [&] { return SetFocus(bogus) == nullptr; }},
      {"SetTimer", [&] { return SetTimer(bogus, 1, 10, nullptr) == 0; }},
      {"InvalidateRect", [&] { return !InvalidateRect(bogus, nullptr, TRUE); }},
      {"GetDC", [&] { return GetDC(bogus) == nullptr; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared first so that an error code left by an earlier call cannot satisfy the check.
    SetLastError(0);
    EXPECT_TRUE(c.fails());
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  }
  EXPECT_FALSE(UnhookWindowsHookEx(HHOOK(intptr_t(0x1234))));
  // Hook handles report their own error code rather than the window one.
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HOOK_HANDLE);
}

TEST_F(WinTest, AtomsAndRegisteredMessagesShareOneCaseInsensitiveTable) {
  UINT a = RegisterWindowMessageW(u"Tess.Ping");
  // Registered message numbers start at 0xC000.
  EXPECT_GE(a, 0xC000u);
  // Lookup ignores case, so "TESS.PING" maps to the same number.
  EXPECT_EQ(RegisterWindowMessageA("TESS.PING"), a);
  // The same number is the global atom for the name: messages and atoms share one table.
  EXPECT_EQ(GlobalFindAtomW(u"tess.ping"), ATOM(a));
  EXPECT_NE(RegisterWindowMessageW(u"Tess.Pong"), a);
  ATOM g = GlobalAddAtomW(u"Counted");
  // Adding an existing name again returns the same atom and counts a second reference.
  EXPECT_EQ(GlobalAddAtomW(u"COUNTED"), g);
  GlobalDeleteAtom(g);
  EXPECT_EQ(GlobalFindAtomW(u"Counted"), g);  // one reference left
  GlobalDeleteAtom(g);
  EXPECT_EQ(GlobalFindAtomW(u"Counted"), 0);
  char16_t name[32];
  // "Tess.Ping" has 9 characters, and the stored spelling is the one first registered.
  EXPECT_EQ(GlobalGetAtomNameW(ATOM(a), name, 32), 9u);
  EXPECT_EQ(std::u16string(name), u"Tess.Ping");
  WNDCLASSW wc;
  EXPECT_TRUE(GetClassInfoW(nullptr, u"REC", &wc));
  // Created with "rEc"; the class name reported back is the registered spelling.
  HWND h = Make("w", WS_POPUP, 0, 0, 1, 1, nullptr, u"rEc");
  EXPECT_EQ(GetClassNameW(h, name, 32), 3);
  EXPECT_EQ(std::u16string(name), u"Rec");  // the registered spelling
  EXPECT_EQ(FindWindowW(u"REC", nullptr), h);
  // Unregistering fails while h, a window of the class, still exists.
  EXPECT_FALSE(UnregisterClassW(u"Rec", nullptr));  // windows of it exist
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
}

TEST_F(WinTest, SystemClassRegistrarsRunBeforeTheFirstLookup) {
  // Static so the captureless lambda can reach it; reset because a static keeps its value across
  // runs of the test.
  static int runs = 0;
  runs = 0;
  // The registrar runs lazily, at the first class lookup, and again at the first lookup after
  // ResetWindowSystem.
  win::AddSystemClassRegistrar([] {
    ++runs;
    WNDCLASSW wc;
    wc.lpfnWndProc = win::ProcFromFunctionW(DefWindowProcW);
    wc.lpszClassName = u"SysThing";
    RegisterClassW(&wc);
  });
  WNDCLASSW wc;
  EXPECT_TRUE(GetClassInfoW(nullptr, u"SysThing", &wc));
  EXPECT_EQ(runs, 1);
  win::ResetWindowSystem();
  EXPECT_TRUE(GetClassInfoW(nullptr, u"SysThing", &wc));
  EXPECT_EQ(runs, 2);
}

namespace {
// The name the ANSI CBT hook last saw, or empty when none was given.
std::string gAnsiCbtName;
LRESULT AnsiCbt(int code, WPARAM w, LPARAM l) {
  if (code == HCBT_CREATEWND) {
    auto* cbt = reinterpret_cast<CBT_CREATEWNDA*>(l);
    // lpszName may be null, which is recorded as an empty string.
    gAnsiCbtName = cbt->lpcs->lpszName ? cbt->lpcs->lpszName : "";
    cbt->lpcs->cx = 77;  // the hook may change the size
  }
  return CallNextHookEx(nullptr, code, w, l);
}
// EnumChildWindows callback that appends each window to the vector passed as lParam; returning
// TRUE keeps the enumeration going.
BOOL CollectChild(HWND h, LPARAM l) {
  reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
  return TRUE;
}
}  // namespace

TEST_F(WinTest, AnsiCbtHookSeesAnsiCreateStructOfUnicodeCreation) {
  UINT old = rtl::SetACP(936);
  // An ANSI hook on this thread; the creation below is Unicode, so the hook receives a converted
  // CBT_CREATEWNDA.
  HHOOK h = SetWindowsHookExA(WH_CBT, AnsiCbt, nullptr, GetCurrentThreadId());
  HWND w = CreateWindowExW(0, u"Rec", u"\u4E2D\u6587", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  UnhookWindowsHookEx(h);
  rtl::SetACP(old);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(gAnsiCbtName, "\xD6\xD0\xCE\xC4");
  RECT r;
  GetWindowRect(w, &r);
  // The width is 77 instead of the 10 requested, because the hook's change to cx was applied.
  EXPECT_EQ(r.right - r.left, 77);
}

TEST_F(WinTest, TreeNavigationFindAndEnumeration) {
  HWND top = Make("top", WS_POPUP, 0, 0, 100, 100);
  // The last argument is the control id, which GetDlgItem and GetDlgCtrlID read back.
  HWND a = Make("a", WS_CHILD, 0, 0, 10, 10, top, u"Rec", WS_EX_NOPARENTNOTIFY, 1);
  // b has a different class so a search by class can tell it apart from a.
  HWND b = Make("b", WS_CHILD, 0, 0, 10, 10, top, u"RecNoDbl", WS_EX_NOPARENTNOTIFY, 2);
  HWND a1 = Make("a1", WS_CHILD, 0, 0, 5, 5, a, u"Rec", WS_EX_NOPARENTNOTIFY, 3);
  SetWindowTextW(b, u"Target");
  struct Case {
    const char* name;
    HWND got, expected;
  };
  const Case cases[] = {
      {"first child", GetWindow(top, GW_CHILD), a},
      {"next sibling", GetWindow(a, GW_HWNDNEXT), b},
      {"previous sibling", GetWindow(b, GW_HWNDPREV), a},
      {"last sibling", GetWindow(a, GW_HWNDLAST), b},
      {"parent", GetParent(a1), a},
      {"root", GetAncestor(a1, GA_ROOT), top},
      {"dialog item", GetDlgItem(top, 2), b},
      {"find by class", FindWindowExW(top, nullptr, u"RecNoDbl", nullptr), b},
      {"find by text", FindWindowExW(top, nullptr, nullptr, u"target"), b},
      {"find after", FindWindowExW(top, a, u"Rec", nullptr), nullptr},
      {"no grandchildren", FindWindowExW(top, nullptr, nullptr, nullptr), a},
      {"desktop parent", GetAncestor(top, GA_PARENT), GetDesktopWindow()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expected);
  }
  std::vector<HWND> all;
  EnumChildWindows(top, CollectChild, LPARAM(&all));
  // Enumeration is depth-first: a, then its child a1, then b.
  EXPECT_EQ(all, (std::vector<HWND>{a, a1, b}));
  EXPECT_TRUE(IsChild(top, a1));
  // IsChild holds only for descendants, never for siblings.
  EXPECT_FALSE(IsChild(a, b));
  EXPECT_EQ(GetDlgCtrlID(a1), 3);
  // Moving a child to another parent keeps its offset in the new client area.
  SetWindowPos(a1, nullptr, 2, 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // SetParent returns the old parent.
  EXPECT_EQ(SetParent(a1, b), a);
  POINT p{0, 0};
  // Mapping a1's origin into b's coordinates gives the same (2, 3).
  MapWindowPoints(a1, b, &p, 1);
  EXPECT_EQ(p.x, 2);
  EXPECT_EQ(p.y, 3);
}

TEST_F(WinTest, CallWndProcHooksSeeSentMessagesBeforeAndAfter) {
  HWND h = Make("w", WS_POPUP, 0, 0, 10, 10);
  gHandlers[h] = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m == WM_USER) {
      *r = 42;
      return true;
    }
    return false;
  };
  std::vector<std::string> seen;
  // WH_CALLWNDPROC sees the message, with its wParam, before the procedure runs; WH_CALLWNDPROCRET
  // sees it afterwards, with the result.
  HHOOK before = win::SetHook(WH_CALLWNDPROC, [&](int code, WPARAM w, LPARAM l) -> LRESULT {
    auto* c = reinterpret_cast<CWPSTRUCT*>(l);
    if (c->message == WM_USER) seen.push_back("before " + std::to_string(c->wParam));
    return CallNextHookEx(nullptr, code, w, l);
  });
  HHOOK after = win::SetHook(WH_CALLWNDPROCRET, [&](int code, WPARAM w, LPARAM l) -> LRESULT {
    auto* c = reinterpret_cast<CWPRETSTRUCT*>(l);
    if (c->message == WM_USER) seen.push_back("after " + std::to_string(c->lResult));
    return CallNextHookEx(nullptr, code, w, l);
  });
  EXPECT_EQ(SendMessageW(h, WM_USER, 7, 0), 42);
  UnhookWindowsHookEx(before);
  UnhookWindowsHookEx(after);
  EXPECT_EQ(seen, (std::vector<std::string>{"before 7", "after 42"}));
  // Hook kinds the window system does not run are refused rather than ignored.
  EXPECT_EQ(win::SetHook(WH_MOUSE, [](int, WPARAM, LPARAM) -> LRESULT { return 0; }), nullptr);
}

// Wheel deltas and other values with the top bit of wParam set arrive as
// they were made, through the ANSI and the Unicode readers: only character
// messages are converted between the two sides.
TEST_F(WinTest, WParamsWithTheTopBitSetPassBothReadersUnchanged) {
  // Made visible and given focus so the injected wheel input has a target.
  HWND h = Make("wheel", WS_POPUP | WS_VISIBLE, 10, 10, 100, 80);
  SetFocus(h);
  Pump();
  struct Case {
    bool unicode;
    bool peek;
  };
  // Covers all four readers: GetMessage and PeekMessage, each on both sides.
  for (const Case& reader : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
    SCOPED_TRACE(std::string(reader.unicode ? "W" : "A") + (reader.peek ? " peek" : " get"));
    // Reads one message. The peek form fails the assert instead of waiting when the queue is
    // empty.
    auto next = [&](MSG& m) {
      if (reader.peek) return reader.unicode ? PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE
                                             : PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) != FALSE;
      // GetMessage returns -1 on error, so only a result above 0 counts as a real message.
      return (reader.unicode ? GetMessageW(&m, nullptr, 0, 0) : GetMessageA(&m, nullptr, 0, 0)) > 0;
    };
    // For each delta, other queued messages are skipped until the wheel message arrives.
    for (int delta : {120, -120, -360, 240}) {
      win::InjectMouseWheel(delta);
      MSG m{};
      do ASSERT_TRUE(next(m));
      while (m.message != WM_MOUSEWHEEL);
      // GET_WHEEL_DELTA_WPARAM reads the high word as signed, so -120 comes back only if the top
      // bit survived the reader.
      EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(m.wParam), delta);
    }
    // Every value has the top bit set; 0xFF880000 carries the high word of a -120 wheel delta.
    const WPARAM posted[] = {WPARAM(0x80000000u), WPARAM(0xFF880000u), WPARAM(0x80000041u)};
    for (UINT msg : {UINT(WM_USER + 7), UINT(WM_MOUSEWHEEL), UINT(WM_VSCROLL)})
      for (WPARAM w : posted) {
        (reader.unicode ? PostMessageW : PostMessageA)(h, msg, w, 0);
        MSG m{};
        ASSERT_TRUE(next(m));
        EXPECT_EQ(m.message, msg);
        // Printed in hex on failure to show which message kind was changed.
        EXPECT_EQ(m.wParam, w) << std::hex << msg;
      }
  }
}
