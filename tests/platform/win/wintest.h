// Shared fixture of the window-system tests: a recording window class whose
// procedure logs every message by name and window label.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/rtl/codepage.h"
#include "platform/rtl/datetime.h"
#include "platform/win/screen.h"
#include "platform/win/winapi.h"
#include "support/win_input.h"

namespace wintest {

// Gives the window-system tests one recording setup: a window procedure that adds a line per
// message to a Recorder, then hands the message to a per-window override or to the default
// procedure. The WinTest fixture resets the window system, installs its own Recorder as gRec
// together with a manual clock, and registers two classes on RecordingProc, one with double clicks
// and one without. Make puts a label in gPendingLabel around CreateWindowExW, so the new window's
// first message ties its handle to that label. From then on each log line reads
// label:message(extra). MsgName turns message numbers into the names used in those lines.
inline std::string MsgName(UINT m) {
  static const std::map<UINT, const char*> names = {
      {WM_CREATE, "WM_CREATE"}, {WM_DESTROY, "WM_DESTROY"}, {WM_MOVE, "WM_MOVE"}, {WM_SIZE, "WM_SIZE"},
      {WM_ACTIVATE, "WM_ACTIVATE"}, {WM_SETFOCUS, "WM_SETFOCUS"}, {WM_KILLFOCUS, "WM_KILLFOCUS"},
      {WM_ENABLE, "WM_ENABLE"}, {WM_SETTEXT, "WM_SETTEXT"}, {WM_GETTEXT, "WM_GETTEXT"},
      {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"}, {WM_PAINT, "WM_PAINT"}, {WM_CLOSE, "WM_CLOSE"},
      {WM_ERASEBKGND, "WM_ERASEBKGND"}, {WM_SHOWWINDOW, "WM_SHOWWINDOW"}, {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
      {WM_SETCURSOR, "WM_SETCURSOR"}, {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"}, {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
      {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"}, {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
      {WM_NCCREATE, "WM_NCCREATE"}, {WM_NCDESTROY, "WM_NCDESTROY"}, {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
      {WM_NCHITTEST, "WM_NCHITTEST"}, {WM_NCPAINT, "WM_NCPAINT"}, {WM_NCACTIVATE, "WM_NCACTIVATE"},
      {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"}, {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"}, {WM_NCLBUTTONUP, "WM_NCLBUTTONUP"},
      {WM_NCLBUTTONDBLCLK, "WM_NCLBUTTONDBLCLK"}, {WM_KEYDOWN, "WM_KEYDOWN"}, {WM_KEYUP, "WM_KEYUP"},
      {WM_CHAR, "WM_CHAR"}, {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"}, {WM_SYSKEYUP, "WM_SYSKEYUP"},
      {WM_SYSCHAR, "WM_SYSCHAR"}, {WM_SYSCOMMAND, "WM_SYSCOMMAND"}, {WM_TIMER, "WM_TIMER"},
      {WM_MOUSEMOVE, "WM_MOUSEMOVE"}, {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_LBUTTONUP, "WM_LBUTTONUP"},
      {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"}, {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"}, {WM_RBUTTONUP, "WM_RBUTTONUP"},
      {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"}, {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"}, {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
      {WM_MOUSELEAVE, "WM_MOUSELEAVE"}, {WM_NCMOUSELEAVE, "WM_NCMOUSELEAVE"}, {WM_CONTEXTMENU, "WM_CONTEXTMENU"},
      {WM_STYLECHANGING, "WM_STYLECHANGING"}, {WM_STYLECHANGED, "WM_STYLECHANGED"}, {WM_CANCELMODE, "WM_CANCELMODE"},
      {WM_PRINT, "WM_PRINT"}, {WM_PRINTCLIENT, "WM_PRINTCLIENT"}, {WM_USER, "WM_USER"},
      {WM_ENTERSIZEMOVE, "WM_ENTERSIZEMOVE"}, {WM_EXITSIZEMOVE, "WM_EXITSIZEMOVE"}, {WM_MOVING, "WM_MOVING"},
  };
  // Known messages come from the table. Anything else is printed as at least four hex digits, e.g.
  // 0x0401 gives "0x0401". The 16-byte buffer holds "0x", up to eight digits and the terminator.
  auto it = names.find(m);
  if (it != names.end()) return it->second;
  char buf[16];
  snprintf(buf, sizeof buf, "0x%04X", m);
  return buf;
}

// Records messages of labelled windows.
class Recorder {
 public:
  // Lines in arrival order; Take empties it.
  std::vector<std::string> log;
  // Windows without an entry print as "?".
  std::map<HWND, std::string> labels;
  // Add drops every message in this list; a test may edit it.
  std::vector<UINT> ignored{WM_GETTEXT, WM_GETTEXTLENGTH, WM_SETCURSOR, WM_NCHITTEST};
  // While false, both Add and Note drop everything, so a test can keep setup steps out of the log.
  bool on = true;

  std::string Label(HWND h) const {
    auto it = labels.find(h);
    return it == labels.end() ? "?" : it->second;
  }
  // extra is glued straight after the name, e.g. "A:WM_ACTIVATE(1)".
  void Add(HWND h, UINT m, const std::string& extra = {}) {
    if (!on) return;
    for (UINT i : ignored)
      if (i == m) return;
    log.push_back(Label(h) + ":" + MsgName(m) + extra);
  }
  // A free-form marker line; the ignored list does not filter it.
  void Note(const std::string& s) {
    if (on) log.push_back(s);
  }
  // Returns and clears the log, so each check sees only the messages since the previous Take.
  std::vector<std::string> Take() {
    auto r = log;
    log.clear();
    return r;
  }
};

// Null outside a WinTest; RecordingProc then logs nothing but still dispatches.
inline Recorder* gRec = nullptr;
// Per-window overrides: return true to skip the default procedure with *result.
inline std::map<HWND, std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>> gHandlers;
// Set by Make only for the span of CreateWindowExW.
inline std::string gPendingLabel;

inline LRESULT RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // The first message that reaches a handle with no label claims the pending label. Clearing it
  // keeps any later unlabelled window from taking the same name.
  if (gRec && !gPendingLabel.empty() && !gRec->labels.count(h)) {
    gRec->labels[h] = gPendingLabel;
    gPendingLabel.clear();
  }
  if (gRec) {
    std::string extra;
    // Only the low word of wParam, the activation state, is shown, e.g. WA_ACTIVE logs "(1)".
    if (m == WM_ACTIVATE) extra = "(" + std::to_string(LOWORD(w)) + ")";
    if (m == WM_NCACTIVATE || m == WM_SHOWWINDOW || m == WM_ACTIVATEAPP) extra = "(" + std::to_string(w) + ")";
    // The low word is the child's event message, so it is logged by name, e.g. "(WM_CREATE)".
    if (m == WM_PARENTNOTIFY) extra = "(" + MsgName(LOWORD(w)) + ")";
    // For these non-client mouse messages, wParam is the hit-test code.
    if (m == WM_NCLBUTTONDOWN || m == WM_NCLBUTTONDBLCLK || m == WM_NCMOUSEMOVE || m == WM_NCLBUTTONUP)
      extra = "(" + std::to_string(w) + ")";
    gRec->Add(h, m, extra);
  }
  auto it = gHandlers.find(h);
  if (it != gHandlers.end()) {
    LRESULT r = 0;
    // The handler is copied before the call, because it may erase or replace its own entry and so
    // destroy the function object while it runs.
    auto fn = it->second;
    // A false return discards r, and the default procedure runs.
    if (fn(h, m, w, l, &r)) return r;
  }
  // The entry is erased after the handler has seen WM_NCDESTROY, so a reused handle does not
  // inherit it.
  if (m == WM_NCDESTROY) gHandlers.erase(h);
  return DefWindowProcW(h, m, w, l);
}

class WinTest : public ::testing::Test {
 protected:
  Recorder rec;
  rtl::ManualClock clock{100000};
  rtl::Clock* oldClock = nullptr;

  void SetUp() override {
    // Clears windows from any earlier test before this one registers its classes.
    win::ResetWindowSystem();
    gRec = &rec;
    gHandlers.clear();
    // The previous clock is kept for TearDown to restore.
    oldClock = rtl::SetClock(&clock);
    win::SetFailFastWhenIdle(true);
    WNDCLASSW wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = win::ProcFromFunctionW(RecordingProc);
    wc.lpszClassName = u"Rec";
    wc.hbrBackground = HBRUSH(intptr_t(COLOR_WINDOW + 1));
    ASSERT_NE(RegisterClassW(&wc), 0);
    // The same struct registers a second class that lacks only CS_DBLCLKS. Its windows get a
    // second WM_LBUTTONDOWN where "Rec" windows get WM_LBUTTONDBLCLK.
    wc.style = 0;
    wc.lpszClassName = u"RecNoDbl";
    ASSERT_NE(RegisterClassW(&wc), 0);
  }
  void TearDown() override {
    // Windows are torn down while gRec still points at rec, so their last messages still go to
    // this fixture's recorder.
    win::ResetWindowSystem();
    gHandlers.clear();
    gRec = nullptr;
    rtl::SetClock(oldClock);
  }

  // Returns null if creation fails. The pending label is cleared afterwards in case no message
  // ever claimed it.
  HWND Make(const std::string& label, DWORD style, int x, int y, int w, int h, HWND parent = nullptr,
            const char16_t* cls = u"Rec", DWORD ex = 0, intptr_t id = 0) {
    gPendingLabel = label;
    HWND hwnd = CreateWindowExW(ex, cls, u"", style, x, y, w, h, parent, HMENU(id), nullptr, nullptr);
    gPendingLabel.clear();
    return hwnd;
  }
  // Dispatches everything queued, without waiting.
  int Pump() { return support::DispatchQueued(); }
};

}  // namespace wintest
