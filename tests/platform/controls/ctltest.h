// Shared fixture of the control tests: a clean window system, a shown host
// window that records the notifications of its children, the exact test
// font, and input that goes through the real input path.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/datetime.h"
#include "platform/win/screen.h"
#include "platform/win/winapi.h"
#include "support/win_input.h"

namespace ctltest {

struct Note {
  UINT msg = 0;
  WORD id = 0;
  WORD code = 0;
  HWND from = nullptr;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// What the host window received.
struct HostLog {
  std::vector<Note> notes;
  std::vector<DRAWITEMSTRUCT> draws;
  std::vector<MEASUREITEMSTRUCT> measures;
  std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> handler;
  // Steps run one per WM_ENTERIDLE of a modal loop owned by the host, so
  // that each step's input is taken after the previous step's.
  std::vector<std::function<void()>> idleSteps;
  std::vector<WORD> Codes(UINT msg, WORD id) const {
    std::vector<WORD> v;
    for (auto& n : notes)
      if (n.msg == msg && n.id == id) v.push_back(n.code);
    return v;
  }
};

inline HostLog* gHost = nullptr;

inline LRESULT HostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (gHost) {
    if (gHost->handler) {
      LRESULT r = 0;
      if (gHost->handler(h, m, w, l, &r)) return r;
    }
    switch (m) {
      case WM_COMMAND:
        gHost->notes.push_back(Note{m, LOWORD(w), HIWORD(w), reinterpret_cast<HWND>(l), w, l});
        return 0;
      case WM_HSCROLL:
      case WM_VSCROLL:
        gHost->notes.push_back(Note{m, 0, LOWORD(w), reinterpret_cast<HWND>(l), w, l});
        return 0;
      case WM_DRAWITEM:
        gHost->draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
        return TRUE;
      case WM_ENTERIDLE:
        if (!gHost->idleSteps.empty()) {
          auto step = gHost->idleSteps.front();
          gHost->idleSteps.erase(gHost->idleSteps.begin());
          step();
        }
        return 0;
      case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        gHost->measures.push_back(*mis);
        return TRUE;
      }
      default:
        break;
    }
  }
  return DefWindowProcW(h, m, w, l);
}

class ControlsTest : public ::testing::Test {
 protected:
  HostLog log;
  HWND host = nullptr;
  HFONT font = nullptr;
  rtl::ManualClock clock{100000};
  rtl::Clock* oldClock = nullptr;

  void SetUp() override {
    win::ResetWindowSystem();
    oldClock = rtl::SetClock(&clock);
    win::SetFailFastWhenIdle(true);
    gHost = &log;
    WNDCLASSW wc;
    wc.lpfnWndProc = win::ProcFromFunctionW(HostProc);
    wc.lpszClassName = u"Host";
    wc.hbrBackground = HBRUSH(intptr_t(COLOR_BTNFACE + 1));
    wc.style = CS_DBLCLKS;
    ASSERT_NE(RegisterClassW(&wc), 0);
    host = CreateWindowExW(0, u"Host", u"host", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100,
                           500, 400, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    SetActiveWindow(host);
    LOGFONTW lf;
    lf.lfHeight = -16;
    for (size_t i = 0; gdi::kTestFontFace[i]; ++i) lf.lfFaceName[i] = char16_t(gdi::kTestFontFace[i]);
    font = CreateFontIndirectW(&lf);
    Pump();
  }
  void TearDown() override {
    // Handlers of the test body capture its locals: none may run from here on.
    log.handler = nullptr;
    gHost = nullptr;
    win::ResetWindowSystem();
    if (font) DeleteObject(font);
    rtl::SetClock(oldClock);
    rtl::SetACP(CP_ACP);
  }

  HWND Child(const char16_t* cls, const char16_t* text, DWORD style, int x, int y, int w, int h, int id,
             DWORD ex = 0) {
    HWND c = CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, host,
                             reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
    if (c) SendMessageW(c, WM_SETFONT, WPARAM(font), FALSE);
    return c;
  }

  int Pump() { return support::DispatchQueued(); }

  void MoveTo(POINT p) { win::InjectMouseMove(p.x, p.y); }
  void Down(POINT p) {
    MoveTo(p);
    win::InjectMouseButton(0, true);
  }
  void Up(POINT p) {
    MoveTo(p);
    win::InjectMouseButton(0, false);
  }
  // A click at client point (x, y) of hwnd, dispatched.
  void Click(HWND hwnd, int x, int y) {
    POINT p = support::ScreenPoint(hwnd, x, y);
    Down(p);
    Up(p);
    Pump();
  }
  void Key(UINT vk) { support::InjectKeyStroke(vk); }
  // A key with a modifier held; each step is dispatched before the next so
  // that the key state seen by the control is the one of its message.
  void KeyWith(UINT modifier, UINT vk) {
    win::InjectKey(modifier, true);
    Pump();
    Key(vk);
    Pump();
    win::InjectKey(modifier, false);
    Pump();
  }

  static std::u16string TextW(HWND hwnd) {
    char16_t buf[1024] = {};
    int n = GetWindowTextW(hwnd, buf, 1024);
    return std::u16string(buf, size_t(std::max(0, n)));
  }
  static std::string TextA(HWND hwnd) {
    char buf[2048] = {};
    int n = GetWindowTextA(hwnd, buf, 2048);
    return std::string(buf, size_t(std::max(0, n)));
  }
};

}  // namespace ctltest
