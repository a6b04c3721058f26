// Multiple-document windows: the client window's messages (answers and the
// order of what the documents and the frame hear), the default frame and
// document procedures, and a user's journey through injected input.
#include <functional>
#include <map>
#include <set>

#include "ctltest.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/mdi.h"
#include "platform/controls/menu.h"
#include "platform/gdi/imagefile.h"

namespace ctltest {
namespace {

// Tests the multiple-document client window by driving it through a frame class and a document
// class whose procedures log chosen messages into one shared MdiLog. Each test sends client or
// frame messages, or injects real mouse and keyboard input, then checks the answers, window
// states, menus, screen colours and the ordered log. Doc stores a pending label that DocWndProc
// attaches to the new window, Record appends lines, and Take drains them, so every check sees only
// what happened since the last drain. Scripted idle steps run from inside menu loops so injected
// clicks can pick open menu items. kFirstChild is the identifier the client gives its first
// document and the base of the window menu's document items.
constexpr UINT kFirstChild = 100;

// Shared state between the fixture and the plain window procedures: the log of heard messages,
// handle-to-label names used in that log, the label and colour waiting for the next document, and
// scripted menu-loop steps.
struct MdiLog {
  std::vector<std::string> lines;
  std::map<HWND, std::string> labels;
  // Label for the next document created; DocWndProc consumes it at WM_NCCREATE and clears it, so a
  // document created while it is empty gets no label and logs as "?".
  std::string pending;
  // Background colour paired with pending; stored for the new document in the same step that
  // stores its label.
  COLORREF pendingColour = RGB(255, 255, 255);
  // Passed to DefFrameProcW by FrameWndProc; messages the frame handles before the client exists
  // go to DefFrameProcW with a null client.
  HWND client = nullptr;
  std::map<HWND, COLORREF> colours;  // each document paints its client area in a colour of its own
  std::vector<std::function<void()>> idleSteps;  // one per WM_ENTERIDLE of a menu loop
  // Cleared first in TearDown so messages sent while windows are destroyed are not logged.
  bool on = true;

  // Null maps to "0" and unlabelled handles to "?", so log lines stay readable for windows the
  // tests never named.
  std::string Label(HWND h) const {
    if (!h) return "0";
    auto it = labels.find(h);
    return it == labels.end() ? "?" : it->second;
  }
};
// Global because window procedures are plain functions with no fixture pointer; valid only between
// SetUp and TearDown.
MdiLog* gMdi = nullptr;

// Gives a short text for the messages the tests compare and an empty string for every other
// message, which Record then drops.
std::string Describe(HWND h, UINT m, WPARAM w, LPARAM l) {
  auto L = [](HWND x) { return gMdi->Label(x); };
  switch (m) {
    // Written as losing>gaining, from wParam and lParam of the message as a document receives it;
    // "C>A" means C is deactivated and A activated.
    case WM_MDIACTIVATE: return "WM_MDIACTIVATE(" + L(HWND(w)) + ">" + L(HWND(l)) + ")";
    case WM_NCACTIVATE: return "WM_NCACTIVATE(" + std::to_string(w) + ")";
    case WM_CHILDACTIVATE: return "WM_CHILDACTIVATE";
    case WM_SETFOCUS: return "WM_SETFOCUS";
    case WM_KILLFOCUS: return "WM_KILLFOCUS";
    case WM_SIZE: return "WM_SIZE(" + std::to_string(w) + ")";
    case WM_CLOSE: return "WM_CLOSE";
    case WM_DESTROY: return "WM_DESTROY";
    case WM_SYSCOMMAND: {
      char buf[32];
      // The low four bits of a system command are masked off, so a restore logs as F120 whether it
      // came from the keyboard or the mouse.
      snprintf(buf, sizeof buf, "WM_SYSCOMMAND(%04X)", unsigned(w & 0xFFF0));
      return buf;
    }
    // Only the low word is kept, so a menu command and an accelerator carrying the same identifier
    // log alike; SC_RESTORE appears here as 61728.
    case WM_COMMAND: return "WM_COMMAND(" + std::to_string(LOWORD(w)) + ")";
    default: return "";
  }
}

// Lines are "label:message", for example "A:WM_SETFOCUS"; nothing is recorded before SetUp, after
// TearDown, or for messages Describe leaves out.
void Record(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (!gMdi || !gMdi->on) return;
  std::string d = Describe(h, m, w, l);
  if (!d.empty()) gMdi->lines.push_back(gMdi->Label(h) + ":" + d);
}

// A menu loop owned by the frame or a document runs the next scripted step
// each time it waits.
void RunIdleStep(UINT m, WPARAM w) {
  // Only idles of a menu loop (MSGF_MENU) run a step, and steps run oldest first, once each; with
  // no step queued the message passes through untouched.
  if (m == WM_ENTERIDLE && gMdi && w == MSGF_MENU && !gMdi->idleSteps.empty()) {
    // The step is copied out and erased before it runs, so a step that queues another or makes the
    // menu loop idle again does not touch a removed entry.
    auto step = gMdi->idleSteps.front();
    gMdi->idleSteps.erase(gMdi->idleSteps.begin());
    step();
  }
}

// Logs, runs any menu-loop step, then hands everything to DefFrameProcW with the client so merged
// menus, the combined title and forwarded commands reach the client.
LRESULT FrameWndProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Record(h, m, w, l);
  RunIdleStep(m, w);
  return DefFrameProcW(h, gMdi ? gMdi->client : nullptr, m, w, l);
}

LRESULT DocWndProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Label and colour are taken when the window first appears, so the creation messages logged
  // after this point (activation, focus) already carry the document's name.
  if (gMdi && m == WM_NCCREATE && !gMdi->pending.empty()) {
    gMdi->labels[h] = gMdi->pending;
    gMdi->colours[h] = gMdi->pendingColour;
    gMdi->pending.clear();
  }
  Record(h, m, w, l);
  RunIdleStep(m, w);
  // Fills the client area with the document's own colour so screen sampling can tell which
  // document shows at a point; returning 1 reports the background as erased. Documents without a
  // colour entry fall through to the default procedure.
  if (m == WM_ERASEBKGND && gMdi && gMdi->colours.count(h)) {
    RECT rc;
    GetClientRect(h, &rc);
    // A brush is created for each erase and deleted right after filling.
    HBRUSH b = CreateSolidBrush(gMdi->colours[h]);
    FillRect(HDC(w), &rc, b);
    DeleteObject(b);
    return 1;
  }
  return DefMDIChildProcW(h, m, w, l);
}

// Fixture with a frame titled "Editor", a menu bar of File and Window popups, and a client whose
// documents are listed in windowMenu starting at kFirstChild.
class MdiTest : public ControlsTest {
 protected:
  MdiLog mdi;
  HWND frame = nullptr, client = nullptr;
  HMENU bar = nullptr, fileMenu = nullptr, windowMenu = nullptr;

  void SetUp() override {
    ControlsTest::SetUp();
    // The base fixture's host window is removed; the frame becomes the top-level window these
    // tests activate.
    DestroyWindow(host);
    gMdi = &mdi;
    WNDCLASSW wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = win::ProcFromFunctionW(FrameWndProc);
    wc.lpszClassName = u"Frame";
    // A system colour index plus one stands for that colour's brush in a window class.
    wc.hbrBackground = HBRUSH(intptr_t(COLOR_BTNFACE + 1));
    ASSERT_NE(RegisterClassW(&wc), 0);
    wc.lpfnWndProc = win::ProcFromFunctionW(DocWndProc);
    wc.lpszClassName = u"Doc";
    wc.hbrBackground = HBRUSH(intptr_t(COLOR_WINDOW + 1));
    ASSERT_NE(RegisterClassW(&wc), 0);
    bar = CreateMenu();
    fileMenu = CreatePopupMenu();
    AppendMenuW(fileMenu, MF_STRING, 1, u"&New");
    windowMenu = CreatePopupMenu();
    AppendMenuW(windowMenu, MF_STRING, 2, u"&Cascade");
    AppendMenuW(bar, MF_POPUP, UINT_PTR(fileMenu), u"&File");
    AppendMenuW(bar, MF_POPUP, UINT_PTR(windowMenu), u"&Window");
    mdi.labels[nullptr] = "0";
    frame = CreateWindowExW(0, u"Frame", u"Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 40, 30, 700,
                            500, nullptr, bar, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    mdi.labels[frame] = "F";
    // The window menu gets the document list appended, and the first document receives identifier
    // kFirstChild.
    CLIENTCREATESTRUCT ccs{windowMenu, kFirstChild};
    // Class names are looked up without regard to case, as for every system class.
    client = CreateWindowExW(WS_EX_CLIENTEDGE, u"mdiclient", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                             10, 10, frame, HMENU(intptr_t(0xCAC)), nullptr, &ccs);
    ASSERT_NE(client, nullptr);
    mdi.client = client;
    mdi.labels[client] = "M";
    RECT rc;
    GetClientRect(frame, &rc);
    // The client starts at 10 by 10; a WM_SIZE to the frame lets DefFrameProcW stretch the client
    // over the frame's client area.
    SendMessageW(frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
    SetActiveWindow(frame);
    // Pending creation messages are handled and then discarded, so each test's log begins empty.
    Pump();
    Take();
  }
  void TearDown() override {
    // Recording stops and the pointer is cleared before the base fixture destroys windows, so
    // procedures called during destruction skip logging and idle steps and pass a null client.
    mdi.on = false;
    gMdi = nullptr;
    ControlsTest::TearDown();
  }

  // Sets the pending label and colour, then asks the client to create a "Doc"; CW_USEDEFAULT
  // leaves placement and size to the client, and the result is null on failure.
  HWND Doc(const std::string& label, const char16_t* title, DWORD style = 0, COLORREF colour = RGB(255, 255, 255),
           int x = CW_USEDEFAULT, int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT) {
    mdi.pending = label;
    mdi.pendingColour = colour;
    MDICREATESTRUCTW m;
    m.szClass = u"Doc";
    m.szTitle = title;
    m.x = x;
    m.y = y;
    m.cx = cx;
    m.cy = cy;
    m.style = style;
    return reinterpret_cast<HWND>(SendMessageW(client, WM_MDICREATE, 0, LPARAM(&m)));
  }
  // Returns the log since the last call and empties it.
  std::vector<std::string> Take() {
    auto v = mdi.lines;
    mdi.lines.clear();
    return v;
  }
  // WM_MDIGETACTIVE answers the active document; when maximized is given it also receives whether
  // that document is maximised.
  HWND Active(BOOL* maximized = nullptr) {
    return reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, LPARAM(maximized)));
  }
  // Both corners of the client rectangle are mapped to the screen in one call by treating the
  // rectangle as two points.
  RECT ScreenClientRect(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // The window menu's items after the application's own ones.
  std::vector<std::u16string> WindowMenuTexts(HMENU m) {
    std::vector<std::u16string> v;
    for (int i = 0; i < GetMenuItemCount(m); ++i) {
      char16_t buf[128] = {};
      GetMenuStringW(m, UINT(i), buf, 128, MF_BYPOSITION);
      UINT state = GetMenuState(m, UINT(i), MF_BYPOSITION);
      if (state & MF_SEPARATOR) v.push_back(u"-");
      else v.push_back(std::u16string(buf) + ((state & MF_CHECKED) ? u" *" : u""));
    }
    return v;
  }
};

using Lines = std::vector<std::string>;

DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrW(h, GWL_STYLE)); }
DWORD ExStyleOf(HWND h) { return DWORD(GetWindowLongPtrW(h, GWL_EXSTYLE)); }

// One step table walks the client's messages over three documents, checking each answer, the
// resulting state and exactly what the frame and documents heard.
TEST_F(MdiTest, MessagesAnswerAndNotifyInOrder) {
  HWND a = Doc("A", u"Alpha");
  ASSERT_NE(a, nullptr);
  // Kept for the check below and for printing the whole creation log when it fails.
  Lines created = Take();
  EXPECT_EQ(GetDlgCtrlID(a), int(kFirstChild));
  EXPECT_TRUE(ExStyleOf(a) & WS_EX_MDICHILD);
  // The caption, frame and boxes come with every document.
  EXPECT_EQ(StyleOf(a) & (WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_VISIBLE),
            WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_VISIBLE);
  EXPECT_EQ(Active(), a);
  EXPECT_EQ(GetFocus(), a);
  // The first document activates from nothing and takes the focus.
  Lines expectA{"A:WM_NCACTIVATE(1)", "A:WM_MDIACTIVATE(0>A)", "F:WM_KILLFOCUS", "A:WM_SETFOCUS"};
  // Only the last four creation messages are compared; the min keeps the range inside the log when
  // fewer were recorded.
  Lines tailA(created.end() - std::min<long>(4, long(created.size())), created.end());
  EXPECT_EQ(tailA, expectA) << ::testing::PrintToString(created);

  // Created through CreateMDIWindowW, so no pending label reaches it and it is named only
  // afterwards; its creation log lines are discarded by the Take below.
  HWND b = CreateMDIWindowW(u"Doc", u"Beta", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, client,
                            nullptr, 0);
  mdi.labels[b] = "B";
  // C is made with CreateWindowExW and WS_EX_MDICHILD, so the pending label is set by hand instead
  // of through Doc.
  mdi.pending = "C";
  HWND c = CreateWindowExW(WS_EX_MDICHILD, u"Doc", u"Gamma", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, 300, 200,
                           client, nullptr, nullptr, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  // Identifiers follow creation order: 100, 101, 102.
  EXPECT_EQ(GetDlgCtrlID(b), int(kFirstChild + 1));
  EXPECT_EQ(GetDlgCtrlID(c), int(kFirstChild + 2));
  EXPECT_TRUE(StyleOf(c) & WS_CHILD);
  // Default places step down and right by a caption and a frame.
  RECT ra, rb;
  GetWindowRect(a, &ra);
  GetWindowRect(b, &rb);
  // With a caption 20 tall and a frame 4 tall, B sits 24 pixels right of and below A.
  const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  EXPECT_EQ(rb.left - ra.left, step);
  EXPECT_EQ(rb.top - ra.top, step);
  EXPECT_EQ(WindowMenuTexts(windowMenu), (std::vector<std::u16string>{u"&Cascade", u"-", u"&1 Alpha", u"&2 Beta",
                                                                       u"&3 Gamma *"}));
  Take();

  // act does the step and returns its result, check inspects that result and the state, and heard
  // must equal the whole log of the step; an empty heard means nothing logged.
  struct Step {
    const char* what;
    std::function<LRESULT()> act;
    std::function<void(LRESULT)> check;
    Lines heard;  // what the frame and the documents heard, in order
  };
  const Step steps[] = {
      {"get active",
       [&] {
         // Seeded with 7 so the check proves the message wrote FALSE instead of leaving the value
         // alone.
         BOOL max = 7;
         LRESULT r = SendMessageW(client, WM_MDIGETACTIVE, 0, LPARAM(&max));
         EXPECT_EQ(max, FALSE);
         return r;
       },
       [&](LRESULT r) { EXPECT_EQ(HWND(r), c); },
       {}},
      {"activate A",
       [&] { return SendMessageW(client, WM_MDIACTIVATE, WPARAM(a), 0); },
       [&](LRESULT r) {
         EXPECT_EQ(r, 0);
         EXPECT_EQ(Active(), a);
         EXPECT_EQ(GetWindow(client, GW_CHILD), a);  // in front
         EXPECT_EQ(WindowMenuTexts(windowMenu).back(), u"&3 Gamma");
         EXPECT_EQ(WindowMenuTexts(windowMenu)[2], u"&1 Alpha *");
       },
       {"C:WM_NCACTIVATE(0)", "C:WM_MDIACTIVATE(C>A)", "A:WM_NCACTIVATE(1)", "A:WM_MDIACTIVATE(C>A)",
        "C:WM_KILLFOCUS", "A:WM_SETFOCUS"}},
      {"activating the active one again says nothing",
       [&] { return SendMessageW(client, WM_MDIACTIVATE, WPARAM(a), 0); },
       [&](LRESULT) { EXPECT_EQ(Active(), a); },
       {}},
      {"maximise A",
       [&] { return SendMessageW(client, WM_MDIMAXIMIZE, WPARAM(a), 0); },
       [&](LRESULT r) {
         EXPECT_EQ(r, 0);
         BOOL max = FALSE;
         EXPECT_EQ(Active(&max), a);
         EXPECT_TRUE(max);
         EXPECT_TRUE(IsZoomed(a));
         // Its client area is the client window's; caption and frame lie outside.
         RECT inner = ScreenClientRect(a), area = ScreenClientRect(client);
         EXPECT_TRUE(EqualRect(&inner, &area));
         EXPECT_EQ(TextW(frame), u"Editor - [Alpha]");
         // System menu first, the three boxes last.
         ASSERT_EQ(GetMenuItemCount(bar), 6);
         EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(a, FALSE));
         // An item that opens a submenu reports identifier -1.
         EXPECT_EQ(GetMenuItemID(bar, 2), UINT(-1));  // "Window" still a submenu
         EXPECT_EQ(GetMenuItemID(bar, 3), UINT(SC_MINIMIZE));
         EXPECT_EQ(GetMenuItemID(bar, 4), UINT(SC_RESTORE));
         MENUITEMINFOW mii;
         mii.fMask = MIIM_BITMAP | MIIM_ID;
         // Looked up by command (SC_CLOSE), not by position.
         ASSERT_TRUE(GetMenuItemInfoW(bar, UINT(SC_CLOSE), FALSE, &mii));
         EXPECT_EQ(mii.hbmpItem, HBMMENU_MBAR_CLOSE);
       },
       {"A:WM_CHILDACTIVATE", "A:WM_SIZE(2)"}},
      {"next (the one below A, C) shows maximised; A returns to its place and goes to the bottom",
       [&] { return SendMessageW(client, WM_MDINEXT, 0, 0); },
       [&](LRESULT) {
         // WM_MDINEXT with lParam 0 goes to the document below the active one; the maximised state
         // moves with the activation.
         BOOL max = FALSE;
         EXPECT_EQ(Active(&max), c);
         EXPECT_TRUE(max);
         EXPECT_FALSE(IsZoomed(a));
         EXPECT_EQ(GetWindow(client, GW_CHILD), c);
         EXPECT_EQ(GetWindow(GetWindow(client, GW_CHILD), GW_HWNDLAST), a);
         EXPECT_EQ(TextW(frame), u"Editor - [Gamma]");
         EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(c, FALSE));
         EXPECT_EQ(GetMenuItemCount(bar), 6);
       },
       {"A:WM_NCACTIVATE(0)", "A:WM_MDIACTIVATE(A>C)", "C:WM_CHILDACTIVATE", "C:WM_SIZE(2)", "A:WM_SIZE(0)", "C:WM_NCACTIVATE(1)",
        "C:WM_MDIACTIVATE(A>C)", "A:WM_KILLFOCUS", "C:WM_SETFOCUS"}},
      {"previous: the bottom one, A, comes back (maximised too)",
       [&] { return SendMessageW(client, WM_MDINEXT, 0, 1); },
       [&](LRESULT) {
         EXPECT_EQ(Active(), a);
         EXPECT_TRUE(IsZoomed(a));
         EXPECT_FALSE(IsZoomed(c));
         // After the previous step A left the bottom, so B is last in the stack now.
         EXPECT_EQ(GetWindow(GetWindow(client, GW_CHILD), GW_HWNDLAST), b);
       },
       {"C:WM_NCACTIVATE(0)", "C:WM_MDIACTIVATE(C>A)", "A:WM_CHILDACTIVATE", "A:WM_SIZE(2)", "C:WM_SIZE(0)", "A:WM_NCACTIVATE(1)",
        "A:WM_MDIACTIVATE(C>A)", "C:WM_KILLFOCUS", "A:WM_SETFOCUS"}},
      {"the frame's title follows its own text and the maximised document's",
       [&] { return SendMessageW(frame, WM_SETTEXT, 0, LPARAM(u"Writer")); },
       [&](LRESULT r) {
         EXPECT_EQ(r, TRUE);
         EXPECT_EQ(TextW(frame), u"Writer - [Alpha]");
         SetWindowTextW(a, u"Alpha 2");
         EXPECT_EQ(TextW(frame), u"Writer - [Alpha 2]");
         EXPECT_EQ(WindowMenuTexts(windowMenu)[2], u"&1 Alpha 2 *");
       },
       {}},
      {"restore A",
       [&] { return SendMessageW(client, WM_MDIRESTORE, WPARAM(a), 0); },
       [&](LRESULT r) {
         EXPECT_EQ(r, 0);
         EXPECT_FALSE(IsZoomed(a));
         EXPECT_EQ(TextW(frame), u"Writer");
         EXPECT_EQ(GetMenuItemCount(bar), 2);
       },
       {"A:WM_CHILDACTIVATE", "A:WM_SIZE(0)"}},
      {"tile side by side",
       [&] { return SendMessageW(client, WM_MDITILE, MDITILE_VERTICAL, 0); },
       [&](LRESULT r) {
         EXPECT_EQ(r, TRUE);
         RECT area;
         GetClientRect(client, &area);
         RECT wa, wb, wc;
         GetWindowRect(a, &wa);
         GetWindowRect(b, &wb);
         GetWindowRect(c, &wc);
         EXPECT_EQ(wa.top, wb.top);
         EXPECT_EQ(wb.top, wc.top);
         EXPECT_EQ(wa.bottom - wa.top, area.bottom);
         // Tolerance of 1 covers integer division: a client 601 wide gives thirds of about 200.
         EXPECT_NEAR(wa.right - wa.left, area.right / 3, 1);
         // The active one first, at the left.
         EXPECT_LT(wa.left, wb.left);
       },
       {"A:WM_SIZE(0)", "C:WM_SIZE(0)", "B:WM_SIZE(0)"}},
      {"tile one under another",
       [&] { return SendMessageW(client, WM_MDITILE, MDITILE_HORIZONTAL, 0); },
       [&](LRESULT r) {
         EXPECT_EQ(r, TRUE);
         RECT area;
         GetClientRect(client, &area);
         RECT wa, wc;
         GetWindowRect(a, &wa);
         GetWindowRect(c, &wc);
         EXPECT_EQ(wa.left, wc.left);
         EXPECT_EQ(wa.right - wa.left, area.right);
         EXPECT_NEAR(wa.bottom - wa.top, area.bottom / 3, 1);
       },
       {"A:WM_SIZE(0)", "C:WM_SIZE(0)", "B:WM_SIZE(0)"}},
      {"cascade: the bottom one at the corner, the active one in front, furthest down",
       [&] { return SendMessageW(client, WM_MDICASCADE, 0, 0); },
       [&](LRESULT r) {
         EXPECT_EQ(r, TRUE);
         POINT o{0, 0};
         ClientToScreen(client, &o);
         RECT wa, wb;
         GetWindowRect(a, &wa);
         GetWindowRect(b, &wb);
         // Cascading starts the bottom document at the client's origin and moves each next one a
         // step further; A, active, is third.
         EXPECT_EQ(wb.left, o.x);  // B is at the bottom of the stack
         EXPECT_EQ(wa.left, o.x + 2 * step);
         EXPECT_EQ(wa.top, o.y + 2 * step);
       },
       {"B:WM_SIZE(0)", "C:WM_SIZE(0)", "A:WM_SIZE(0)"}},
      {"the frame's window-menu command activates that document",
       [&] { return SendMessageW(frame, WM_COMMAND, kFirstChild + 1, 0); },
       [&](LRESULT r) {
         EXPECT_EQ(r, 0);
         EXPECT_EQ(Active(), b);
       },
       {"F:WM_COMMAND(101)", "A:WM_NCACTIVATE(0)", "A:WM_MDIACTIVATE(A>B)", "B:WM_NCACTIVATE(1)",
        "B:WM_MDIACTIVATE(A>B)", "A:WM_KILLFOCUS", "B:WM_SETFOCUS"}},
      {"closing the active document activates the next; the last one takes its identifier",
       [&] { return SendMessageW(b, WM_CLOSE, 0, 0); },
       [&](LRESULT) {
         EXPECT_FALSE(IsWindow(b));
         // C's identifier moves from 102 to 101 so the documents' identifiers stay contiguous from
         // kFirstChild.
         EXPECT_EQ(Active(), a);  // next below B after the cascade raised B: A, then C
         EXPECT_EQ(GetDlgCtrlID(c), int(kFirstChild + 1));
         EXPECT_EQ(WindowMenuTexts(windowMenu), (std::vector<std::u16string>{u"&Cascade", u"-", u"&1 Alpha 2 *",
                                                                              u"&2 Gamma"}));
       },
       {"B:WM_CLOSE", "B:WM_NCACTIVATE(0)", "B:WM_MDIACTIVATE(B>A)", "A:WM_NCACTIVATE(1)",
        "A:WM_MDIACTIVATE(B>A)", "B:WM_KILLFOCUS", "A:WM_SETFOCUS", "B:WM_DESTROY"}},
      {"a system command forwarded by the frame reaches the maximised document",
       [&] {
         // Maximised and drained first, so heard covers only the forwarded restore command.
         SendMessageW(client, WM_MDIMAXIMIZE, WPARAM(a), 0);
         Take();
         return SendMessageW(frame, WM_COMMAND, SC_RESTORE, 0);
       },
       [&](LRESULT r) {
         EXPECT_EQ(r, 0);
         EXPECT_FALSE(IsZoomed(a));
       },
       {"F:WM_COMMAND(61728)", "A:WM_SYSCOMMAND(F120)", "A:WM_CHILDACTIVATE", "A:WM_SIZE(0)"}},
      {"next and previous through the frame's system commands",
       [&] { return SendMessageW(frame, WM_SYSCOMMAND, SC_NEXTWINDOW, 0); },
       [&](LRESULT) { EXPECT_EQ(Active(), c); },
       {"F:WM_SYSCOMMAND(F040)", "A:WM_NCACTIVATE(0)", "A:WM_MDIACTIVATE(A>C)", "C:WM_NCACTIVATE(1)",
        "C:WM_MDIACTIVATE(A>C)", "A:WM_KILLFOCUS", "C:WM_SETFOCUS"}},
      {"a new menu bar and window menu",
       [&] {
         HMENU bar2 = CreateMenu();
         HMENU win2 = CreatePopupMenu();
         AppendMenuW(bar2, MF_POPUP, UINT_PTR(win2), u"&Windows");
         // WM_MDISETMENU answers the previous bar; the document list moves from windowMenu to
         // win2.
         LRESULT r = SendMessageW(client, WM_MDISETMENU, WPARAM(bar2), LPARAM(win2));
         EXPECT_EQ(GetMenu(frame), bar2);
         EXPECT_EQ(WindowMenuTexts(win2), (std::vector<std::u16string>{u"&1 Alpha 2", u"&2 Gamma *"}));
         EXPECT_EQ(WindowMenuTexts(windowMenu), (std::vector<std::u16string>{u"&Cascade"}));
         // WM_MDIREFRESHMENU answers the frame's current bar.
         EXPECT_EQ(HMENU(SendMessageW(client, WM_MDIREFRESHMENU, 0, 0)), bar2);
         return r;
       },
       [&](LRESULT r) { EXPECT_EQ(HMENU(r), bar); },
       {}},
      {"destroying the last documents leaves nothing active",
       [&] {
         // C is destroyed while A is left, so A is activated before it too is destroyed and
         // nothing remains active.
         SendMessageW(client, WM_MDIDESTROY, WPARAM(c), 0);
         return SendMessageW(client, WM_MDIDESTROY, WPARAM(a), 0);
       },
       [&](LRESULT r) {
         EXPECT_EQ(r, 0);
         EXPECT_EQ(Active(), nullptr);
         EXPECT_EQ(GetFocus(), client);
       },
       {"C:WM_NCACTIVATE(0)", "C:WM_MDIACTIVATE(C>A)", "A:WM_NCACTIVATE(1)", "A:WM_MDIACTIVATE(C>A)",
        "C:WM_KILLFOCUS", "A:WM_SETFOCUS", "C:WM_DESTROY", "A:WM_NCACTIVATE(0)", "A:WM_MDIACTIVATE(A>0)",
        "A:WM_KILLFOCUS", "A:WM_DESTROY"}},
      {"a document asked for from the ANSI side gets its title converted",
       [&] {
         mdi.pending = "D";
         MDICREATESTRUCTA m;
         m.szClass = "Doc";
         m.szTitle = "Delta \xB1\xEA\xCC\xE2";  // "标题" in the ANSI code page
         m.x = m.y = m.cx = m.cy = CW_USEDEFAULT;
         // Sent from the ANSI side so the client has to convert the request.
         return SendMessageA(client, WM_MDICREATE, 0, LPARAM(&m));
       },
       [&](LRESULT r) {
         ASSERT_NE(r, 0);
         EXPECT_EQ(TextW(HWND(r)), u"Delta 标题");
         EXPECT_EQ(Active(), HWND(r));
         // kFirstChild again, because every earlier document was destroyed.
         EXPECT_EQ(GetDlgCtrlID(HWND(r)), int(kFirstChild));
       },
       {"D:WM_SIZE(0)", "D:WM_NCACTIVATE(1)", "D:WM_MDIACTIVATE(0>D)", "D:WM_SETFOCUS"}},
      {"the active document's caption follows the frame's activation",
       [&] {
         Take();
         // A visible top-level window takes activation away from the frame; giving it back shows
         // the active document's caption following the frame's.
         HWND other = CreateWindowExW(0, u"Host", u"Other", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 600, 500, 200,
                                      100, nullptr, nullptr, nullptr, nullptr);
         EXPECT_EQ(GetActiveWindow(), other);
         return LRESULT(SetActiveWindow(frame));
       },
       [&](LRESULT r) { EXPECT_NE(r, 0); },
       {"F:WM_NCACTIVATE(0)", "D:WM_NCACTIVATE(0)", "D:WM_KILLFOCUS", "F:WM_NCACTIVATE(1)", "D:WM_NCACTIVATE(1)",
        "F:WM_SETFOCUS", "F:WM_KILLFOCUS", "D:WM_SETFOCUS"}},
  };
  // Steps run in order and share state, so each one starts where the one before left the
  // documents; SCOPED_TRACE names the failing step.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    LRESULT r = s.act();
    s.check(r);
    EXPECT_EQ(Take(), s.heard);
  }
}


// Clicks the item of an open popup menu that carries the command; false when
// that menu is not the one on the screen.
bool ClickOpenItem(HMENU menu, UINT command) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    RECT r;
    if (GetMenuItemID(menu, i) != command || !GetMenuItemRect(nullptr, menu, UINT(i), &r)) continue;
    support::InjectClick(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    return true;
  }
  return false;
}

// The document window of each colour, as a user sees and handles it.
class MdiJourney : public MdiTest {
 protected:
  // The program's loop: the document keys first, as a frame's loop does.
  void PumpMdi() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (TranslateMDISysAccel(client, &m)) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  void ClickScreen(POINT p) {
    support::InjectClick(p);
    PumpMdi();
  }
  // Both presses and releases are injected before pumping so they arrive close together as a
  // double click.
  void DoubleClickScreen(POINT p) {
    Down(p);
    Up(p);
    Down(p);
    Up(p);
    PumpMdi();
  }
  // A point 60 pixels into the caption, vertically centred below the top frame, clear of the
  // caption's left icon.
  POINT CaptionPoint(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return POINT{r.left + 60, r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
  }
  // The Window menu's title in the frame's menu bar, where a click opens it.
  POINT WindowMenuTitle() {
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
      RECT r{};
      if (GetSubMenu(bar, i) == windowMenu && GetMenuItemRect(frame, bar, UINT(i), &r))
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    ADD_FAILURE() << "no Window menu in the bar";
    return POINT{0, 0};
  }
  // Finds a bar item by command, as used for the minimise, restore and close boxes that appear
  // while a document is maximised.
  POINT BarItemCentre(HMENU menu, UINT command) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      if (GetMenuItemID(menu, i) != command) continue;
      RECT r{};
      EXPECT_TRUE(GetMenuItemRect(frame, menu, UINT(i), &r));
      return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    ADD_FAILURE() << "no item " << command;
    return POINT{0, 0};
  }
  // Outstanding paints of the frame and its children are done before the screen is sampled.
  COLORREF Shown(POINT p) {
    UpdateWindow(frame);
    return support::ScreenColor(p);
  }
  // The four inner corners of the client window, on the screen.
  std::vector<POINT> ClientCorners() {
    RECT r = ScreenClientRect(client);
    return {POINT{r.left + 1, r.top + 1}, POINT{r.right - 2, r.top + 1}, POINT{r.left + 1, r.bottom - 2},
            POINT{r.right - 2, r.bottom - 2}};
  }
  void ExpectClientFilledWith(COLORREF c, const char* why) {
    SCOPED_TRACE(why);
    for (POINT p : ClientCorners()) EXPECT_EQ(Shown(p), c) << p.x << "," << p.y;
  }
  // Saves the composed screen as a PNG in the test temp directory and prints its path.
  void Shot(const char* name) {
    UpdateWindow(frame);
    std::string path = ::testing::TempDir() + name;
    EXPECT_TRUE(gdi::SavePngFile(win::ComposeScreen(), path));
    printf("screenshot: %s\n", path.c_str());
  }
};

// A user's path through three coloured documents: click to raise, maximise by double click, the
// bar's boxes, keys, the window menu, an icon and a shrinking frame.
TEST_F(MdiJourney, ThreeDocumentsClickedMaximisedRestoredClosedAndSwitched) {
  const COLORREF red = RGB(220, 40, 40), green = RGB(40, 180, 40), blue = RGB(40, 40, 220);
  HWND a = Doc("A", u"Alpha", 0, red);
  HWND b = Doc("B", u"Beta", 0, green);
  HWND c = Doc("C", u"Gamma", 0, blue);
  ASSERT_TRUE(a && b && c);
  PumpMdi();
  Shot("mdi-cascaded.png");
  EXPECT_EQ(Active(), c);

  // A click in the part of A's page that shows brings A to the front: the
  // spot of A's page that B covered shows A's colour.
  RECT pa = ScreenClientRect(a), pb = ScreenClientRect(b);
  // A point inside both A's and B's client areas; B lies above A, so it shows green until A is
  // raised.
  POINT hidden{pb.left + 5, pb.top + 5};
  ASSERT_TRUE(PtInRect(&pa, hidden));
  EXPECT_EQ(Shown(hidden), green);
  ClickScreen(POINT{pa.left + 5, pa.top + 5});
  EXPECT_EQ(Active(), a);
  EXPECT_EQ(GetFocus(), a);
  EXPECT_EQ(Shown(hidden), red);

  // A double click on its caption maximises it over the whole client window,
  // its boxes in the frame's menu bar and its title in the frame's.
  DoubleClickScreen(CaptionPoint(a));
  BOOL max = FALSE;
  EXPECT_EQ(Active(&max), a);
  EXPECT_TRUE(max);
  ExpectClientFilledWith(red, "A maximised");
  EXPECT_EQ(TextW(frame), u"Editor - [Alpha]");
  Shot("mdi-maximized.png");
  {
    // The boxes stand at the right end of the menu bar, close box last, each
    // with its glyph; the document's icon is the bar's first item.
    RECT closeBox{}, sysItem{}, band = ScreenClientRect(frame);
    ASSERT_TRUE(GetMenuItemRect(frame, bar, UINT(GetMenuItemCount(bar) - 1), &closeBox));
    ASSERT_TRUE(GetMenuItemRect(frame, bar, 0, &sysItem));
    EXPECT_EQ(closeBox.right, band.right);
    EXPECT_EQ(sysItem.left, band.left);
    // The last three bar items are the boxes; more than three pixels in button-text colour shows a
    // glyph was drawn.
    for (int i = GetMenuItemCount(bar) - 3; i < GetMenuItemCount(bar); ++i) {
      RECT box{};
      ASSERT_TRUE(GetMenuItemRect(frame, bar, UINT(i), &box));
      int glyph = 0;
      for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
          if (Shown(POINT{x, y}) == GetSysColor(COLOR_BTNTEXT)) ++glyph;
      EXPECT_GT(glyph, 3) << "box " << i;
    }
  }

  // The restore box puts it back; the workspace shows again around the documents.
  ClickScreen(BarItemCentre(bar, SC_RESTORE));
  EXPECT_FALSE(IsZoomed(a));
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(TextW(frame), u"Editor");
  RECT area = ScreenClientRect(client);
  // Near the client's bottom-right corner, clear of the restored documents, the client's workspace
  // colour shows.
  EXPECT_EQ(Shown(POINT{area.right - 3, area.bottom - 3}), GetSysColor(COLOR_APPWORKSPACE));

  // Maximised again, the close box closes it: the next document takes over,
  // maximised as A was.
  DoubleClickScreen(CaptionPoint(a));
  ASSERT_TRUE(IsZoomed(a));
  ClickScreen(BarItemCentre(bar, SC_CLOSE));
  EXPECT_FALSE(IsWindow(a));
  HWND next = Active(&max);
  EXPECT_EQ(next, c);  // the one below A
  EXPECT_TRUE(max);
  ExpectClientFilledWith(blue, "C took over maximised");
  EXPECT_EQ(TextW(frame), u"Editor - [Gamma]");

  // Ctrl+F6 goes to the next document, still maximised.
  win::InjectKey(VK_CONTROL, true);
  PumpMdi();
  win::InjectKey(VK_F6, true);
  win::InjectKey(VK_F6, false);
  PumpMdi();
  win::InjectKey(VK_CONTROL, false);
  PumpMdi();
  EXPECT_EQ(Active(&max), b);
  EXPECT_TRUE(max);
  ExpectClientFilledWith(green, "Ctrl+F6 to B");

  // The window menu lists the documents (C took A's identifier); choosing
  // one with the mouse activates it.
  EXPECT_EQ(WindowMenuTexts(windowMenu),
            (std::vector<std::u16string>{u"&Cascade", u"-", u"&1 Gamma", u"&2 Beta *"}));
  bool itemFound = false;
  // Runs when the Window menu's loop first waits: clicks C's item, which carries kFirstChild now,
  // or ends the menu so the loop cannot wait forever.
  mdi.idleSteps.push_back([&] {
    itemFound = ClickOpenItem(windowMenu, kFirstChild);
    if (!itemFound) EndMenu();
  });
  ClickScreen(WindowMenuTitle());
  EXPECT_TRUE(itemFound);
  EXPECT_EQ(Active(&max), c);
  EXPECT_TRUE(max);
  ExpectClientFilledWith(blue, "C chosen from the window menu");
  EXPECT_EQ(WindowMenuTexts(windowMenu),
            (std::vector<std::u16string>{u"&Cascade", u"-", u"&1 Gamma *", u"&2 Beta"}));

  // The minimise box: C goes to an icon at the bottom, B takes over (not
  // maximised: the maximised state left with C).
  ClickScreen(BarItemCentre(bar, SC_MINIMIZE));
  EXPECT_TRUE(IsIconic(c));
  EXPECT_EQ(Active(&max), b);
  EXPECT_FALSE(max);
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  RECT icon;
  GetWindowRect(c, &icon);
  // The icon sits on the client's bottom edge.
  EXPECT_EQ(icon.bottom, ScreenClientRect(client).bottom);
  {
    // The icon's first box restores it; minimised again by its box in the bar.
    RECT restoreBox{};
    // Scans the icon column by column for the first point the icon reports as its minimise box;
    // the outer loop stops once a point was found.
    for (int x = icon.left; x < icon.right && IsRectEmpty(&restoreBox); ++x)
      for (int y = icon.top; y < icon.bottom; ++y)
        if (SendMessageW(c, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTMINBUTTON) {
          restoreBox = RECT{x, y, x + 1, y + 1};
          break;
        }
    ASSERT_FALSE(IsRectEmpty(&restoreBox));
    // Four pixels past the box's first point, to land inside it.
    ClickScreen(POINT{restoreBox.left + 4, restoreBox.top + 4});
    EXPECT_FALSE(IsIconic(c));
    EXPECT_EQ(Active(), c);
    EXPECT_TRUE(IsZoomed(c));  // back as it was before
    ClickScreen(BarItemCentre(bar, SC_MINIMIZE));
    ASSERT_TRUE(IsIconic(c));
    EXPECT_EQ(Active(), b);
  }

  // Chosen from the window menu, the icon comes back as it was: maximised.
  mdi.idleSteps.push_back([&] {
    if (!ClickOpenItem(windowMenu, kFirstChild)) EndMenu();
  });
  ClickScreen(WindowMenuTitle());
  EXPECT_EQ(Active(&max), c);
  EXPECT_TRUE(max);
  ExpectClientFilledWith(blue, "C back from its icon");

  // Ctrl+F4 closes it; B, the last one, takes over maximised.
  win::InjectKey(VK_CONTROL, true);
  PumpMdi();
  win::InjectKey(VK_F4, true);
  win::InjectKey(VK_F4, false);
  PumpMdi();
  win::InjectKey(VK_CONTROL, false);
  PumpMdi();
  EXPECT_FALSE(IsWindow(c));
  EXPECT_EQ(Active(&max), b);
  EXPECT_TRUE(max);
  ExpectClientFilledWith(green, "Ctrl+F4 closed C");
  EXPECT_EQ(TextW(frame), u"Editor - [Beta]");

  // The frame made smaller: the maximised document still fills its client window.
  SetWindowPos(frame, nullptr, 0, 0, 500, 380, SWP_NOMOVE | SWP_NOZORDER);
  PumpMdi();
  RECT inner = ScreenClientRect(b), area2 = ScreenClientRect(client), frameClient = ScreenClientRect(frame), whole;
  GetWindowRect(client, &whole);
  EXPECT_TRUE(EqualRect(&whole, &frameClient));
  EXPECT_TRUE(EqualRect(&inner, &area2));
  ExpectClientFilledWith(green, "after the frame shrank");
}

// The maximised document's system menu, opened from the bar's icon and from Alt with '-', each
// followed by a choice with the mouse.
TEST_F(MdiJourney, TheDocumentsSystemMenuFromTheBarIconAndAltMinus) {
  HWND a = Doc("A", u"Alpha", 0, RGB(200, 0, 0));
  HWND b = Doc("B", u"Beta", 0, RGB(0, 200, 0));
  ASSERT_TRUE(a && b);
  SendMessageW(client, WM_MDIMAXIMIZE, WPARAM(b), 0);
  PumpMdi();
  HMENU sysB = GetSystemMenu(b, FALSE);
  ASSERT_EQ(GetSubMenu(bar, 0), sysB);
  // The document's own system menu: restore allowed, move not, Ctrl+F4 and Ctrl+F6 named.
  EXPECT_FALSE(GetMenuState(sysB, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(sysB, SC_MOVE, MF_BYCOMMAND) & MF_GRAYED);
  char16_t text[64] = {};
  GetMenuStringW(sysB, SC_CLOSE, text, 64, MF_BYCOMMAND);
  // The close item carries the Ctrl+F4 accelerator text.
  EXPECT_EQ(std::u16string(text), u"关闭(&C)\tCtrl+F4");
  // GetMenuState answers -1 for a missing item, so this proves the next-window item is there.
  EXPECT_NE(GetMenuState(sysB, SC_NEXTWINDOW, MF_BYCOMMAND), UINT(-1));

  // The icon at the start of the bar opens it; "restore" chosen with the mouse.
  RECT icon;
  ASSERT_TRUE(GetMenuItemRect(frame, bar, 0, &icon));
  bool shown = false;
  // Clicks Restore in the document's system menu once it is open, or closes the menu if that menu
  // is not the one shown.
  mdi.idleSteps.push_back([&] {
    shown = ClickOpenItem(sysB, SC_RESTORE);
    if (!shown) EndMenu();
  });
  ClickScreen(POINT{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2});
  EXPECT_TRUE(shown);
  EXPECT_FALSE(IsZoomed(b));
  EXPECT_EQ(Active(), b);

  // Alt+- opens the active document's system menu (not the frame's).
  shown = false;
  mdi.idleSteps.push_back([&] {
    shown = ClickOpenItem(GetSystemMenu(b, FALSE), SC_MAXIMIZE);
    if (!shown) EndMenu();
  });
  // Alt is held and pumped first so the '-' that follows arrives as a system key.
  win::InjectKey(VK_MENU, true);
  PumpMdi();
  win::InjectKey(VK_OEM_MINUS, true);
  win::InjectKey(VK_OEM_MINUS, false);
  PumpMdi();
  win::InjectKey(VK_MENU, false);
  PumpMdi();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(IsZoomed(b));
  EXPECT_EQ(TextW(frame), u"Editor - [Beta]");
}

// A client created with MDIS_ALLCHILDSTYLES keeps documents' styles as asked and leaves hidden
// documents out of activation and the list until shown.
TEST_F(MdiTest, AClientWithAllChildStylesKeepsHiddenDocumentsWaiting) {
  DestroyWindow(client);
  CLIENTCREATESTRUCT ccs{windowMenu, kFirstChild};
  client = CreateWindowExW(0, u"MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | MDIS_ALLCHILDSTYLES, 0, 0, 400, 300,
                           frame, nullptr, nullptr, &ccs);
  ASSERT_NE(client, nullptr);
  mdi.client = client;
  HWND shown = Doc("S", u"Shown", WS_VISIBLE | WS_BORDER);
  HWND hidden = Doc("H", u"Hidden", WS_BORDER);
  ASSERT_TRUE(shown && hidden);
  // The styles asked for stay as they are: no caption forced on.
  EXPECT_EQ(StyleOf(shown) & WS_CAPTION, WS_BORDER);
  EXPECT_FALSE(StyleOf(hidden) & WS_VISIBLE);
  EXPECT_EQ(Active(), shown);
  EXPECT_EQ(WindowMenuTexts(windowMenu), (std::vector<std::u16string>{u"&Cascade", u"-", u"&1 Shown *"}));
  Take();
  // Shown later, the document is activated in its client and listed.
  ShowWindow(hidden, SW_SHOWNORMAL);
  EXPECT_EQ(Active(), hidden);
  EXPECT_EQ(WindowMenuTexts(windowMenu),
            (std::vector<std::u16string>{u"&Cascade", u"-", u"&1 Shown", u"&2 Hidden *"}));
  // Showing the document is logged as its WM_CHILDACTIVATE followed by the usual activation
  // exchange with S.
  EXPECT_EQ(Take(), (Lines{"H:WM_CHILDACTIVATE", "S:WM_NCACTIVATE(0)", "S:WM_MDIACTIVATE(S>H)", "H:WM_NCACTIVATE(1)",
                          "H:WM_MDIACTIVATE(S>H)", "S:WM_KILLFOCUS", "H:WM_SETFOCUS"}));
  // Hidden again, it hands the activation back.
  ShowWindow(hidden, SW_HIDE);
  EXPECT_EQ(Active(), shown);
  EXPECT_EQ(WindowMenuTexts(windowMenu), (std::vector<std::u16string>{u"&Cascade", u"-", u"&1 Shown *"}));
}

TEST_F(MdiJourney, ScrollBarsShowWhileADocumentReachesPastTheEdgeAndScrollTheDocuments) {
  DestroyWindow(client);
  CLIENTCREATESTRUCT ccs{windowMenu, kFirstChild};
  // Both bars are asked for, yet the client drops them until a document reaches past an edge.
  client = CreateWindowExW(WS_EX_CLIENTEDGE, u"MDIClient", nullptr,
                           WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_HSCROLL | WS_VSCROLL, 0, 0, 10, 10, frame,
                           nullptr, nullptr, &ccs);
  ASSERT_NE(client, nullptr);
  mdi.client = client;
  RECT fc;
  GetClientRect(frame, &fc);
  // Sized through the frame so the client fills it as in SetUp.
  SendMessageW(frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(fc.right, fc.bottom));
  const DWORD bars = WS_HSCROLL | WS_VSCROLL;
  EXPECT_EQ(StyleOf(client) & bars, 0u);  // nothing to scroll to yet
  HWND a = Doc("A", u"Alpha", 0, RGB(200, 0, 0), 20, 20, 200, 150);
  EXPECT_EQ(StyleOf(client) & bars, 0u);
  RECT area;
  GetClientRect(client, &area);
  // Placed 50 pixels from the right edge and 200 wide, so 150 pixels lie past it.
  HWND b = Doc("B", u"Beta", 0, RGB(0, 200, 0), area.right - 50, 30, 200, 100);
  ASSERT_TRUE(a && b);
  PumpMdi();
  // B reaches past the right edge: a horizontal bar, no vertical one.
  EXPECT_EQ(StyleOf(client) & bars, WS_HSCROLL);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(client, SB_HORZ, &si));
  GetClientRect(client, &area);
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nPos, 0);
  // The page is the client's width and the range runs from 0 to B's right edge minus one, in
  // client coordinates.
  EXPECT_EQ(si.nPage, UINT(area.right));
  RECT rb;
  GetWindowRect(b, &rb);
  MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&rb), 2);
  EXPECT_EQ(si.nMax, rb.right - 1);

  // A click on the bar's right arrow moves the documents a line to the left.
  SCROLLBARINFO sbi;
  ASSERT_TRUE(GetScrollBarInfo(client, OBJID_HSCROLL, &sbi));
  RECT before;
  GetWindowRect(a, &before);
  // Three pixels in from the bar's right end lands on its right arrow.
  ClickScreen(POINT{sbi.rcScrollBar.right - 3, (sbi.rcScrollBar.top + sbi.rcScrollBar.bottom) / 2});
  RECT after;
  GetWindowRect(a, &after);
  // One line of scrolling moves the documents left by one vertical scroll bar's width.
  EXPECT_EQ(after.left - before.left, -GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(after.top, before.top);

  // A maximised document leaves nothing to scroll; restored, the bar is back.
  SendMessageW(client, WM_MDIMAXIMIZE, WPARAM(b), 0);
  EXPECT_EQ(StyleOf(client) & bars, 0u);
  SendMessageW(client, WM_MDIRESTORE, WPARAM(b), 0);
  EXPECT_EQ(StyleOf(client) & bars, WS_HSCROLL);
  // Closed, B takes the bar with it.
  SendMessageW(client, WM_MDIDESTROY, WPARAM(b), 0);
  EXPECT_EQ(StyleOf(client) & bars, 0u);
}

// Without a frame menu the client merges nothing while A is maximised, yet DefFrameProcW still
// shows A's title in the frame's.
TEST_F(MdiTest, WithoutAFrameMenuNothingIsMergedAndTheTitleStillNamesTheDocument) {
  SetMenu(frame, nullptr);
  HWND a = Doc("A", u"Alpha");
  ASSERT_NE(a, nullptr);
  SendMessageW(client, WM_MDIMAXIMIZE, WPARAM(a), 0);
  EXPECT_TRUE(IsZoomed(a));
  EXPECT_EQ(GetMenu(frame), nullptr);
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(TextW(frame), u"Editor - [Alpha]");
  // Given a menu again while A is maximised, then restored: the menu is left as it was.
  SetMenu(frame, bar);
  SendMessageW(client, WM_MDIRESTORE, WPARAM(a), 0);
  EXPECT_EQ(TextW(frame), u"Editor");
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  SendMessageW(client, WM_MDIDESTROY, WPARAM(a), 0);
  EXPECT_FALSE(IsWindow(a));
}

// Eleven documents: only nine fit the window menu, and a final item opens a dialog listing all of
// them.
TEST_F(MdiJourney, MoreThanNineDocumentsAreChosenFromTheListOfAll) {
  std::vector<HWND> docs;
  for (int i = 1; i <= 11; ++i) {
    std::u16string title = u"Doc " + std::u16string(1, char16_t(u'A' + i - 1));
    docs.push_back(Doc("D" + std::to_string(i), title.c_str()));
    ASSERT_NE(docs.back(), nullptr);
  }
  // Each newly active document past the ninth changed identifiers with the
  // ninth, so that it stands in the list (the tenth did, then the eleventh);
  // the item after the ninth opens the list of all.
  EXPECT_EQ(GetDlgCtrlID(docs[10]), int(kFirstChild + 8));
  EXPECT_EQ(GetDlgCtrlID(docs[8]), int(kFirstChild + 9));
  EXPECT_EQ(GetDlgCtrlID(docs[9]), int(kFirstChild + 10));
  std::vector<std::u16string> texts = WindowMenuTexts(windowMenu);
  // Cascade, separator, nine documents and the item that opens the list.
  ASSERT_EQ(texts.size(), size_t(2 + 9 + 1));
  EXPECT_EQ(texts[2 + 8], u"&9 Doc K *");
  EXPECT_EQ(texts.back(), u"其他窗口(&M)...");
  EXPECT_EQ(GetMenuItemID(windowMenu, GetMenuItemCount(windowMenu) - 1), kFirstChild + 9);

  // Chosen with the mouse: the list shows every document, the active one
  // selected; a click on "Doc B" and on the OK button activates it.
  std::vector<std::u16string> listed;
  // -2 marks that the hook never ran, since a list box answers -1 when nothing is selected.
  LRESULT selectedFirst = -2;
  // Returning nullopt lets the dialog run normally; the injected clicks on the second row and on
  // button 1 make the choice.
  ctl::SetDialogAnswerHook([&](const ctl::ModalDialog& d) -> std::optional<INT_PTR> {
    EXPECT_EQ(d.title, u"选择窗口");
    HWND list = GetDlgItem(d.hwnd, 0x1F0);
    selectedFirst = SendMessageW(list, LB_GETCURSEL, 0, 0);
    for (int i = 0; i < int(SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i) {
      char16_t buf[64] = {};
      SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(buf));
      listed.push_back(buf);
    }
    RECT row;
    SendMessageW(list, LB_GETITEMRECT, 1, LPARAM(&row));
    support::InjectClick(support::ScreenPoint(list, (row.left + row.right) / 2, (row.top + row.bottom) / 2));
    support::InjectClick(support::Centre(GetDlgItem(d.hwnd, 1)));
    return std::nullopt;
  });
  // Clicks the item with identifier kFirstChild + 9, the last one, in the open Window menu.
  mdi.idleSteps.push_back([&] {
    if (!ClickOpenItem(windowMenu, kFirstChild + 9)) EndMenu();
  });
  ClickScreen(WindowMenuTitle());
  // Cleared so the hook does not outlive this test.
  ctl::SetDialogAnswerHook(nullptr);
  ASSERT_EQ(listed.size(), size_t(11));
  EXPECT_EQ(listed[0], u"Doc A");
  EXPECT_EQ(listed[1], u"Doc B");
  EXPECT_EQ(selectedFirst, 8);  // Doc K, in the ninth place now
  EXPECT_EQ(Active(), docs[1]);
}

// DefFrameProcW and DefMDIChildProcW handling focus, menu keys, system commands, icons, ShowWindow
// maximising, tiling and creating while maximised.
TEST_F(MdiTest, DefaultProceduresOfTheFrameAndTheDocuments) {
  HWND a = Doc("A", u"Alpha");
  HWND b = Doc("B", u"Beta");
  HWND c = Doc("C", u"Gamma");
  ASSERT_TRUE(a && b && c);
  Take();
  struct Step {
    const char* what;
    std::function<LRESULT()> act;
    std::function<void(LRESULT)> check;
    Lines heard;
  };
  const Step steps[] = {
      {"the focus put into a document that is not active activates it",
       [&] { return LRESULT(SetFocus(b)); },
       [&](LRESULT r) {
         // SetFocus answers the previous focus, C, then the focus change activates B.
         EXPECT_EQ(HWND(r), c);
         EXPECT_EQ(Active(), b);
         EXPECT_EQ(GetFocus(), b);
       },
       {"C:WM_KILLFOCUS", "B:WM_SETFOCUS", "C:WM_NCACTIVATE(0)", "C:WM_MDIACTIVATE(C>B)", "B:WM_NCACTIVATE(1)",
        "B:WM_MDIACTIVATE(C>B)"}},
      {"Alt and '-' with no such menu item: the frame closes the menu and opens the document's system menu",
       [&] { return SendMessageW(frame, WM_MENUCHAR, MAKEWPARAM(u'-', MF_POPUP), LPARAM(bar)); },
       [&](LRESULT r) {
         EXPECT_EQ(HIWORD(r), MNC_CLOSE);
         MSG m;
         // The posted command is removed so it cannot open a menu later in the test.
         ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE));
         EXPECT_EQ(m.hwnd, b);
         EXPECT_EQ(m.wParam & 0xFFF0, SC_KEYMENU);
         EXPECT_EQ(m.lParam, LPARAM(u'-'));
       },
       {}},
      {"another key is not the frame's",
       [&] { return SendMessageW(frame, WM_MENUCHAR, MAKEWPARAM(u'x', MF_POPUP), LPARAM(bar)); },
       [&](LRESULT r) { EXPECT_EQ(r, 0); },
       {}},
      {"a document hands its menu keys to the frame",
       [&] { return SendMessageW(a, WM_MENUCHAR, MAKEWPARAM(u'-', MF_POPUP), 0); },
       [&](LRESULT r) {
         EXPECT_EQ(HIWORD(r), MNC_CLOSE);
         MSG m;
         EXPECT_TRUE(PeekMessageW(&m, nullptr, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE));
       },
       {}},
      {"previous through the frame's system command: the bottom one",
       [&] { return SendMessageW(frame, WM_SYSCOMMAND, SC_PREVWINDOW, 0); },
       [&](LRESULT r) {
         EXPECT_EQ(r, 0);
         EXPECT_EQ(Active(), a);
       },
       {"F:WM_SYSCOMMAND(F050)", "B:WM_NCACTIVATE(0)", "B:WM_MDIACTIVATE(B>A)", "A:WM_NCACTIVATE(1)",
        "A:WM_MDIACTIVATE(B>A)", "B:WM_KILLFOCUS", "A:WM_SETFOCUS"}},
      {"icons moved away line up again along the bottom, in the documents' order",
       [&] {
         // A and C become icons and A's icon is moved away, so the arrangement has something to
         // undo.
         SendMessageW(a, WM_SYSCOMMAND, SC_MINIMIZE, 0);
         SendMessageW(c, WM_SYSCOMMAND, SC_MINIMIZE, 0);
         SetWindowPos(a, nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
         Take();
         return SendMessageW(client, WM_MDIICONARRANGE, 0, 0);
       },
       [&](LRESULT r) {
         EXPECT_EQ(r, 0);
         RECT area = ScreenClientRect(client), ia, ic;
         GetWindowRect(a, &ia);
         GetWindowRect(c, &ic);
         EXPECT_EQ(ia.left, area.left);
         EXPECT_EQ(ia.bottom, area.bottom);
         // C's icon follows A's by one minimised width along the bottom.
         EXPECT_EQ(ic.left, area.left + GetSystemMetrics(SM_CXMINIMIZED));
         EXPECT_EQ(ic.bottom, area.bottom);
         // The one left open took over from the minimised ones.
         EXPECT_EQ(Active(), b);
       },
       {}},
      {"ShowWindow maximising another document while one is maximised: one maximised document at a time",
       [&] {
         SendMessageW(client, WM_MDIMAXIMIZE, WPARAM(b), 0);
         Take();
         // ShowWindow on A is used directly instead of WM_MDIMAXIMIZE, and the client still keeps
         // one maximised document.
         return LRESULT(ShowWindow(a, SW_SHOWMAXIMIZED));
       },
       [&](LRESULT) {
         EXPECT_EQ(Active(), a);
         EXPECT_TRUE(IsZoomed(a));
         EXPECT_FALSE(IsZoomed(b));
         EXPECT_EQ(TextW(frame), u"Editor - [Alpha]");
         EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(a, FALSE));
         EXPECT_EQ(GetMenuItemCount(bar), 6);
       },
       {"A:WM_CHILDACTIVATE", "B:WM_NCACTIVATE(0)", "B:WM_MDIACTIVATE(B>A)", "B:WM_SIZE(0)", "A:WM_NCACTIVATE(1)",
        "A:WM_MDIACTIVATE(B>A)", "B:WM_KILLFOCUS", "A:WM_SETFOCUS", "A:WM_SIZE(2)"}},
      {"tiling restores the maximised document and leaves the icons' row free",
       [&] { return SendMessageW(client, WM_MDITILE, MDITILE_VERTICAL, 0); },
       [&](LRESULT r) {
         EXPECT_EQ(r, TRUE);
         EXPECT_FALSE(IsZoomed(a));
         EXPECT_TRUE(IsIconic(c));
         RECT area = ScreenClientRect(client), wa, wb;
         GetWindowRect(a, &wa);
         GetWindowRect(b, &wb);
         EXPECT_EQ(wa.top, area.top);
         // The tiled documents stop one minimised height above the bottom, leaving the icons' row
         // free.
         EXPECT_EQ(wa.bottom, area.bottom - GetSystemMetrics(SM_CYMINIMIZED));
         EXPECT_EQ(wa.right, wb.left);
         EXPECT_EQ(wb.right, area.right);
         EXPECT_EQ(GetMenuItemCount(bar), 2);
       },
       {"A:WM_SIZE(0)", "A:WM_SIZE(0)", "B:WM_SIZE(0)"}},
      {"a new document while one is maximised comes maximised",
       [&] {
         SendMessageW(client, WM_MDIMAXIMIZE, WPARAM(b), 0);
         Take();
         // The new document's handle is the step's result; the check drains the log itself, so
         // heard stays empty.
         return LRESULT(Doc("D", u"Delta"));
       },
       [&](LRESULT r) {
         HWND d = HWND(r);
         ASSERT_NE(d, nullptr);
         BOOL max = FALSE;
         EXPECT_EQ(Active(&max), d);
         EXPECT_TRUE(max);
         EXPECT_FALSE(IsZoomed(b));
         EXPECT_EQ(TextW(frame), u"Editor - [Delta]");
         Take();
       },
       {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    LRESULT r = s.act();
    s.check(r);
    EXPECT_EQ(Take(), s.heard);
  }
}

TEST_F(MdiJourney, CtrlTabGoesToTheNextDocumentAndCtrlShiftTabBack) {
  HWND a = Doc("A", u"Alpha");
  HWND b = Doc("B", u"Beta");
  HWND c = Doc("C", u"Gamma");
  ASSERT_TRUE(a && b && c);
  // Each held key is pressed and pumped in order, the key is tapped, then the held keys are
  // released in reverse order.
  auto chord = [&](std::vector<UINT> held, UINT key) {
    for (UINT k : held) {
      win::InjectKey(k, true);
      PumpMdi();
    }
    win::InjectKey(key, true);
    win::InjectKey(key, false);
    PumpMdi();
    for (auto k = held.rbegin(); k != held.rend(); ++k) {
      win::InjectKey(*k, false);
      PumpMdi();
    }
  };
  chord({VK_CONTROL}, VK_TAB);
  EXPECT_EQ(Active(), b);
  EXPECT_EQ(GetFocus(), b);
  chord({VK_CONTROL, VK_SHIFT}, VK_TAB);
  // Ctrl+Tab moved C to the bottom, so going back finds it there.
  EXPECT_EQ(Active(), c);  // the bottom one: Ctrl+Tab sent C there
  // Tab alone is the document's.
  chord({}, VK_TAB);
  EXPECT_EQ(Active(), c);
}

// What an ANSI document's procedure found in its creation parameter.
std::string gAnsiTitleSeen;
// Filled by AnsiDocProc; the test reads them after creation.
LPARAM gAnsiDataSeen = 0;
// For a document, lpCreateParams points at the MDICREATESTRUCTA it was asked for with; null
// pointers leave an empty title and zero data.
LRESULT AnsiDocProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(l);
    auto* request = static_cast<MDICREATESTRUCTA*>(cs->lpCreateParams);
    gAnsiTitleSeen = request && request->szTitle ? request->szTitle : "";
    gAnsiDataSeen = request ? request->lParam : 0;
  }
  return DefMDIChildProcA(h, m, w, l);
}

// An ANSI-registered document created with an ANSI request sees the title bytes and lParam it was
// asked with, while its text reads back as Unicode.
TEST_F(MdiTest, AnAnsiDocumentAskedForFromTheAnsiSideSeesTheRequestItWasAskedWith) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = win::ProcFromFunctionA(AnsiDocProc);
  wc.lpszClassName = "AnsiDoc";
  ASSERT_NE(RegisterClassA(&wc), 0);
  gAnsiTitleSeen.clear();
  MDICREATESTRUCTA m;
  m.szClass = "AnsiDoc";
  m.szTitle = "\xB1\xEA\xCC\xE2";  // "标题" in the ANSI code page
  m.x = m.y = m.cx = m.cy = CW_USEDEFAULT;
  // Any distinct value serves; it only has to come back unchanged in the create parameter.
  m.lParam = 0x5150;
  HWND h = reinterpret_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, LPARAM(&m)));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(gAnsiTitleSeen, "\xB1\xEA\xCC\xE2");
  EXPECT_EQ(gAnsiDataSeen, 0x5150);
  // Registered through RegisterClassA, so the window is not a Unicode window.
  EXPECT_FALSE(IsWindowUnicode(h));
  EXPECT_EQ(TextW(h), u"标题");
  EXPECT_EQ(Active(), h);
  // Closed by its own WM_CLOSE, from the ANSI side.
  SendMessageA(h, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(Active(), nullptr);
}

// Hidden documents among the first ones: the window menu still lists every
// shown one under an identifier of its own, and each listed item chosen with
// the mouse activates the document it names.
TEST_F(MdiJourney, EachListedDocumentIsChosenWhateverDocumentsAreHidden) {
  // Each letter is one document in creation order, S shown and H hidden, for example "HSSSSSSSSS".
  struct Case {
    const char* mix;  // one letter a document, in the order made: S shown, H hidden
  };
  const Case cases[] = {
      {"SHSHSHSH"},      {"HSSSSSSSSS"},   {"SSSHSSSSSSS"}, {"HHSSSSSSSSSS"},
      {"SSSSSSSSSSSH"},  {"HSHSSSSSSSSS"}, {"SSSSSSSSH"},   {"SHHSSSSSSSSS"},
  };
  // The "more windows" dialog is cancelled at once; the flag records that it opened.
  bool moreOpened = false;
  ctl::SetDialogAnswerHook([&](const ctl::ModalDialog&) -> std::optional<INT_PTR> {
    moreOpened = true;
    return IDCANCEL;
  });
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mix);
    std::vector<HWND> docs;
    std::map<std::u16string, HWND> byTitle;
    size_t shown = 0;
    // Runs up to the string's terminating NUL, one document per letter.
    for (size_t i = 0; k.mix[i]; ++i) {
      std::u16string title = u"Doc " + std::u16string(1, char16_t(u'A' + i));
      HWND d = Doc("D" + std::to_string(i), title.c_str());
      ASSERT_NE(d, nullptr);
      docs.push_back(d);
      byTitle[title] = d;
    }
    // Documents are hidden only after all are created.
    for (size_t i = 0; k.mix[i]; ++i) {
      if (k.mix[i] == 'H') {
        ShowWindow(docs[i], SW_HIDE);
      } else {
        ++shown;
      }
    }
    PumpMdi();

    // After the separator: the shown documents, at most nine, then the item
    // that opens the list of all when there are more.
    std::vector<UINT> ids;
    std::vector<std::u16string> titles;
    // Starts past the end so that, with no separator, the loop below finds nothing; otherwise the
    // last separator decides.
    int first = GetMenuItemCount(windowMenu);
    for (int i = 0; i < GetMenuItemCount(windowMenu); ++i)
      if (GetMenuState(windowMenu, UINT(i), MF_BYPOSITION) & MF_SEPARATOR) first = i + 1;
    for (int i = first; i < GetMenuItemCount(windowMenu); ++i) {
      char16_t buf[64] = {};
      GetMenuStringW(windowMenu, UINT(i), buf, 64, MF_BYPOSITION);
      ids.push_back(GetMenuItemID(windowMenu, i));
      titles.push_back(buf);
    }
    // For "SSSSSSSSSSSH", 11 shown gives nine listed plus the item that opens the list.
    const size_t listed = std::min<size_t>(shown, 9);
    ASSERT_EQ(ids.size(), listed + (shown > 9 ? 1 : 0));
    if (shown > 9) {
      EXPECT_EQ(titles.back(), u"其他窗口(&M)...");
    }
    // Putting identifiers in a set drops repeats, so a smaller set means an identifier appeared
    // twice.
    EXPECT_EQ(std::set<UINT>(ids.begin(), ids.end()).size(), ids.size()) << "an identifier used twice";

    for (size_t i = 0; i < ids.size(); ++i) {
      SCOPED_TRACE(std::string(titles[i].begin(), titles[i].end()));
      bool clicked = false;
      moreOpened = false;
      mdi.idleSteps.push_back([&] {
        clicked = ClickOpenItem(windowMenu, ids[i]);
        if (!clicked) EndMenu();
      });
      ClickScreen(WindowMenuTitle());
      EXPECT_TRUE(clicked);
      // Position listed holds the item that opens the list of all, which only exists when more
      // than nine are shown.
      if (i == listed) {
        EXPECT_TRUE(moreOpened);
        continue;
      }
      EXPECT_FALSE(moreOpened);
      // "&n Doc X": the document named is the active one now.
      ASSERT_GT(titles[i].size(), size_t(3));
      // substr(3) drops the "&n " prefix, turning "&4 Doc D" into "Doc D"; one digit is enough
      // since at most nine are listed.
      auto named = byTitle.find(titles[i].substr(3));
      ASSERT_NE(named, byTitle.end());
      EXPECT_TRUE(IsWindowVisible(named->second)) << "a hidden document listed";
      EXPECT_EQ(Active(), named->second);
    }
    // Every document, hidden ones too, is destroyed, so the next case starts with none and
    // identifiers again from kFirstChild.
    for (HWND d : docs) SendMessageW(client, WM_MDIDESTROY, WPARAM(d), 0);
    PumpMdi();
  }
  ctl::SetDialogAnswerHook(nullptr);
}

// Tiling leaves the disabled documents where they are when asked to skip
// them, and tiles them with the others otherwise.
TEST_F(MdiTest, TilingSkipsDisabledDocumentsOnlyWhenAsked) {
  // how is the WM_MDITILE wParam; skipped says whether the disabled document should stay where it
  // was.
  struct Case {
    const char* name;
    UINT how;
    bool skipped;
  };
  const Case cases[] = {
      {"side by side", MDITILE_VERTICAL, false},
      {"side by side, disabled ones skipped", MDITILE_VERTICAL | MDITILE_SKIPDISABLED, true},
      {"one under another", MDITILE_HORIZONTAL, false},
      {"one under another, disabled ones skipped", MDITILE_HORIZONTAL | MDITILE_SKIPDISABLED, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    HWND a = Doc("A", u"A", 0, RGB(255, 255, 255), 10, 10, 150, 100);
    HWND off = Doc("X", u"Off", 0, RGB(255, 255, 255), 30, 40, 150, 100);
    HWND b = Doc("B", u"B", 0, RGB(255, 255, 255), 50, 70, 150, 100);
    ASSERT_TRUE(a && off && b);
    // The middle document is disabled before tiling.
    EnableWindow(off, FALSE);
    RECT before;
    GetWindowRect(off, &before);
    EXPECT_EQ(SendMessageW(client, WM_MDITILE, k.how, 0), TRUE);
    RECT area, ra, rb, ro;
    GetClientRect(client, &area);
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    GetWindowRect(off, &ro);
    // Two tiles when the disabled one is left out, three otherwise.
    const int tiled = k.skipped ? 2 : 3;
    if (k.how & MDITILE_HORIZONTAL) {
      EXPECT_EQ(ra.right - ra.left, area.right);
      EXPECT_NEAR(ra.bottom - ra.top, area.bottom / tiled, 1);
      EXPECT_NEAR(rb.bottom - rb.top, area.bottom / tiled, 1);
    } else {
      EXPECT_EQ(ra.bottom - ra.top, area.bottom);
      EXPECT_NEAR(ra.right - ra.left, area.right / tiled, 1);
      EXPECT_NEAR(rb.right - rb.left, area.right / tiled, 1);
    }
    if (k.skipped) {
      EXPECT_EQ(ro.left, before.left);
      EXPECT_EQ(ro.top, before.top);
      EXPECT_EQ(ro.right, before.right);
      EXPECT_EQ(ro.bottom, before.bottom);
    } else {
      // When not skipped, the disabled document gets the same tile size as A, within one pixel.
      EXPECT_NEAR(ro.right - ro.left, ra.right - ra.left, 1);
      EXPECT_NEAR(ro.bottom - ro.top, ra.bottom - ra.top, 1);
    }
    for (HWND d : {a, off, b}) SendMessageW(client, WM_MDIDESTROY, WPARAM(d), 0);
    Pump();
  }
}

// A document's caption dragged past the edge of the client window stops at
// it: the point held stays inside the client, so the caption stays in reach.
TEST_F(MdiJourney, ADocumentDraggedByItsCaptionStaysWithinReach) {
  // Each case drags the caption far past one or two edges and checks where the document stops.
  struct Case {
    const char* name;
    int dx, dy;  // where the mouse is let go, from the client's corner (negative: the far corner)
  };
  const int cxScreen = GetSystemMetrics(SM_CXSCREEN), cyScreen = GetSystemMetrics(SM_CYSCREEN);
  const Case cases[] = {
      {"past the top-left", -1000, -1000},
      {"past the bottom-right", 1000, 1000},
      {"past the right only", 1000, 0},
      {"above the top only", 0, -1000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    HWND d = Doc("D", u"Dragged", 0, RGB(255, 255, 255), 40, 40, 200, 150);
    ASSERT_NE(d, nullptr);
    PumpMdi();
    const RECT area = ScreenClientRect(client);
    RECT before;
    GetWindowRect(d, &before);
    const POINT grab = CaptionPoint(d);
    // The target is clamped to the screen so injected moves stay valid: a grab at 300,200 moved by
    // -1000,-1000 aims at 0,0.
    POINT to{std::clamp<LONG>(grab.x + k.dx, 0, cxScreen - 1), std::clamp<LONG>(grab.y + k.dy, 0, cyScreen - 1)};
    // The hand moves while the move loop runs, each step once the loop has
    // caught up: halfway, all the way, then the button let go.
    const POINT steps[] = {{(grab.x + to.x) / 2, (grab.y + to.y) / 2}, to};
    size_t step = 0;
    // Called on each frame of the modal move loop: the first two calls move the mouse, the third
    // lets the button go, and later calls do nothing because step keeps counting up.
    win::SetModalFrameCallback([&] {
      if (step < std::size(steps)) {
        MoveTo(steps[step++]);
      } else if (step++ == std::size(steps)) {
        win::InjectMouseButton(0, false);
      }
    });
    // The press on the caption starts the move loop inside PumpMdi, which returns once the button
    // is released.
    Down(grab);
    PumpMdi();
    // Cleared so later modal loops do not inject input.
    win::SetModalFrameCallback(nullptr);
    RECT after;
    GetWindowRect(d, &after);
    // Moved as far as the mouse went while over the client.
    const POINT held{grab.x + (after.left - before.left), grab.y + (after.top - before.top)};
    // Clamped to the client's inner area: aiming at x 0 with the client starting at 150 leaves the
    // point at 150.
    EXPECT_EQ(held.x, std::clamp<LONG>(to.x, area.left, area.right - 1));
    EXPECT_EQ(held.y, std::clamp<LONG>(to.y, area.top, area.bottom - 1));
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    SendMessageW(client, WM_MDIDESTROY, WPARAM(d), 0);
    PumpMdi();
  }
}

}  // namespace
}  // namespace ctltest
