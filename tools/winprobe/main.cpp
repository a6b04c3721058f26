// winprobe: creates a frame window with two children, feeds it mouse and
// keyboard input through the same path hardware input takes, and prints every
// message each window receives. Exits non-zero when the input did not arrive
// where it should.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi/imagefile.h"
#include "platform/win/screen.h"
#include "platform/win/winapi.h"

namespace {

// Window labels are set only after CreateWindowExW returns, so messages sent during creation are
// shown as "(new)".
std::map<HWND, std::string> gNames;
// Every message received, as "label name", which is the form Saw looks for.
std::vector<std::string> gSeen;
bool gQuiet = false;

// Returns nullptr for a message not in the table. Probe then prints "?" for it and records its
// number instead.
const char* Name(UINT m) {
  static const std::map<UINT, const char*> names = {
      {WM_CREATE, "WM_CREATE"}, {WM_DESTROY, "WM_DESTROY"}, {WM_MOVE, "WM_MOVE"}, {WM_SIZE, "WM_SIZE"},
      {WM_ACTIVATE, "WM_ACTIVATE"}, {WM_SETFOCUS, "WM_SETFOCUS"}, {WM_KILLFOCUS, "WM_KILLFOCUS"},
      {WM_PAINT, "WM_PAINT"}, {WM_ERASEBKGND, "WM_ERASEBKGND"}, {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
      {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"}, {WM_SETCURSOR, "WM_SETCURSOR"}, {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
      {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"}, {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
      {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"}, {WM_NCCREATE, "WM_NCCREATE"}, {WM_NCDESTROY, "WM_NCDESTROY"},
      {WM_NCCALCSIZE, "WM_NCCALCSIZE"}, {WM_NCHITTEST, "WM_NCHITTEST"}, {WM_NCPAINT, "WM_NCPAINT"},
      {WM_NCACTIVATE, "WM_NCACTIVATE"}, {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"}, {WM_KEYDOWN, "WM_KEYDOWN"},
      {WM_KEYUP, "WM_KEYUP"}, {WM_CHAR, "WM_CHAR"}, {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
      {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_LBUTTONUP, "WM_LBUTTONUP"}, {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
      {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"}, {WM_RBUTTONUP, "WM_RBUTTONUP"}, {WM_CONTEXTMENU, "WM_CONTEXTMENU"},
      {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"}, {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"}, {WM_GETTEXT, "WM_GETTEXT"},
      {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"}, {WM_SETTEXT, "WM_SETTEXT"}, {WM_CLOSE, "WM_CLOSE"},
  };
  auto it = names.find(m);
  return it == names.end() ? nullptr : it->second;
}

LRESULT Probe(HWND h, UINT m, WPARAM w, LPARAM l) {
  auto it = gNames.find(h);
  std::string who = it == gNames.end() ? "(new)" : it->second;
  const char* n = Name(m);
  std::string line = who + " " + (n ? n : "0x" + std::to_string(m));
  gSeen.push_back(line);
  if (!gQuiet)
    std::printf("%-8s %-22s wParam=0x%llx lParam=0x%llx\n", who.c_str(), n ? n : "?", (unsigned long long)w,
                (unsigned long long)l);
  // BeginPaint and EndPaint validate the update region. Without them, WM_PAINT would keep being
  // generated for the same window.
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

// Drains the queue without waiting and returns how many messages it dispatched. TranslateMessage
// turns key presses into the WM_CHAR messages that the check expects.
int Pump() {
  MSG m;
  int n = 0;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
    ++n;
  }
  return n;
}

void Step(const char* what) { std::printf("-- %s\n", what); }

// Prints the first missing line. Because main joins the calls with &&, the checks stop at the
// first failure.
bool Saw(const std::string& s) {
  for (auto& x : gSeen)
    if (x == s) return true;
  std::printf("MISSING: %s\n", s.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // winprobe [-q] [--png file]: -q prints only the steps; --png writes the
  // screen as it looks once the windows have painted.
  std::string png;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-q") gQuiet = true;
    if (a == "--png" && i + 1 < argc) png = argv[++i];
  }
  win::SetFailFastWhenIdle(true);
  WNDCLASSW wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = win::ProcFromFunctionW(Probe);
  // A system colour index plus 1 is the usual Win32 way to use that colour as a class background
  // brush.
  wc.hbrBackground = HBRUSH(intptr_t(COLOR_WINDOW + 1));
  wc.lpszClassName = u"Probe";
  if (!RegisterClassW(&wc)) return 2;

  Step("create frame");
  HWND top = CreateWindowExW(0, u"Probe", u"Probe \u4E2D\u6587", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300, nullptr, nullptr,
                             nullptr, nullptr);
  gNames[top] = "frame";
  Step("create children");
  HWND left = CreateWindowExW(0, u"Probe", u"", WS_CHILD | WS_VISIBLE, 10, 10, 150, 100, top, HMENU(1), nullptr, nullptr);
  gNames[left] = "left";
  HWND right = CreateWindowExW(0, u"Probe", u"", WS_CHILD | WS_VISIBLE, 200, 10, 150, 100, top, HMENU(2), nullptr, nullptr);
  gNames[right] = "right";
  if (!top || !left || !right) return 2;
  Step("show frame");
  ShowWindow(top, SW_SHOW);
  UpdateWindow(top);
  Pump();

  POINT p{20, 20};
  // The child's client point (20,20) is converted to screen coordinates, the form in which
  // InjectMouseMove is given positions here.
  ClientToScreen(left, &p);
  Step("move and double-click on the left child");
  win::InjectMouseMove(p.x, p.y);
  // Button 0 is pressed twice. The class has CS_DBLCLKS, so the second press should arrive as
  // WM_LBUTTONDBLCLK.
  win::InjectMouseButton(0, true);
  win::InjectMouseButton(0, false);
  win::InjectMouseButton(0, true);
  win::InjectMouseButton(0, false);
  Pump();

  POINT q{20, 20};
  ClientToScreen(right, &q);
  Step("right-click on the right child");
  win::InjectMouseMove(q.x, q.y);
  // DefWindowProcW answers WM_RBUTTONUP with WM_CONTEXTMENU, and a child's DefWindowProcW passes
  // that on to its parent. That is why the check expects "frame WM_CONTEXTMENU".
  win::InjectMouseButton(1, true);
  win::InjectMouseButton(1, false);
  Pump();

  Step("type into the left child");
  // Gives the left child the focus so that the injected key and text are delivered to it.
  SetFocus(left);
  win::InjectKey('H', true);
  win::InjectKey('H', false);
  win::InjectText(u"\u4E2D");
  Pump();

  if (!png.empty()) {
    // A second top-level window, shown only in the screenshot and never checked.
    HWND other = CreateWindowExW(WS_EX_CLIENTEDGE, u"Probe", u"Other", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE,
                                 560, 200, 300, 220, nullptr, nullptr, nullptr, nullptr);
    gNames[other] = "other";
    Pump();
    win::SetFailFastWhenIdle(false);
    if (!gdi::SavePngFile(win::ComposeScreen(), png)) std::printf("could not write %s\n", png.c_str());
    win::SetFailFastWhenIdle(true);
  }

  Step("close");
  // DefWindowProcW handles WM_CLOSE by destroying the frame, which destroys its children too. That
  // is why WM_NCDESTROY is expected for both left and frame, and IsWindow(top) is expected to be
  // false.
  SendMessageW(top, WM_CLOSE, 0, 0);
  Pump();

  // Each line stands for one path to check: a double click on the left child, a right click passed
  // up to the frame, typing, and teardown.
  bool ok = Saw("left WM_LBUTTONDOWN") && Saw("left WM_LBUTTONDBLCLK") && Saw("right WM_RBUTTONUP") &&
            Saw("frame WM_CONTEXTMENU") && Saw("left WM_KEYDOWN") && Saw("left WM_CHAR") &&
            Saw("left WM_NCDESTROY") && Saw("frame WM_NCDESTROY") && !IsWindow(top);
  std::printf("%s\n", ok ? "winprobe: input reached its windows" : "winprobe: FAILED");
  return ok ? 0 : 1;
}
