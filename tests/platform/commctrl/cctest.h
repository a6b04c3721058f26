// Shared fixture of the common-control tests: the window-system fixture with
// a visible parent window that records the notifications its controls send
// and answers them as a test asks, and an off-screen canvas to paint into.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/controls/commctrl.h"
#include "platform/gdi/gdi.h"
#include "platform/win/screen.h"
#include "platform/win/winapi.h"
#include "platform/win/wintest.h"

namespace cctest {

// What the parent saw: a scroll request or a notification.
struct Event {
  UINT msg = 0;       // WM_HSCROLL, WM_VSCROLL or WM_NOTIFY
  WORD code = 0;      // scroll request code
  WORD pos = 0;       // position carried by the scroll request
  UINT notify = 0;    // NMHDR::code
  HWND from = nullptr;
};

class ControlTest : public wintest::WinTest {
 protected:
  HWND parent = nullptr;
  std::vector<Event> events;
  // Answers to notifications (return true to answer with *result).
  std::function<bool(NMHDR*, LRESULT*)> onNotify;
  LRESULT notifyFormat = NFR_UNICODE;
  HBRUSH ctlColor = nullptr;

  void SetUp() override {
    wintest::WinTest::SetUp();
    rec.on = false;
    parent = Make("parent", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100, 400, 300);
    ASSERT_NE(parent, nullptr);
    wintest::gHandlers[parent] = [this](HWND, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
      switch (m) {
        case WM_HSCROLL:
        case WM_VSCROLL: {
          Event e;
          e.msg = m;
          e.code = LOWORD(w);
          e.pos = HIWORD(w);
          e.from = HWND(l);
          events.push_back(e);
          *r = 0;
          return true;
        }
        case WM_NOTIFY: {
          auto* h = reinterpret_cast<NMHDR*>(l);
          Event e;
          e.msg = m;
          e.notify = h->code;
          e.from = h->hwndFrom;
          if (h->code != NM_CUSTOMDRAW) events.push_back(e);
          *r = 0;
          if (onNotify) onNotify(h, r);
          return true;
        }
        case WM_NOTIFYFORMAT:
          *r = notifyFormat;
          return true;
        case WM_CTLCOLORSTATIC:
          if (!ctlColor) return false;
          *r = LRESULT(ctlColor);
          return true;
      }
      return false;
    };
  }
  void TearDown() override {
    onNotify = nullptr;  // a test's handler may refer to its locals; windows still notify as they go
    if (ctlColor) DeleteObject(ctlColor);
    wintest::WinTest::TearDown();
  }

  HWND Child(const char16_t* cls, DWORD style, int x, int y, int w, int h, int id = 1, DWORD ex = 0) {
    return CreateWindowExW(ex, cls, u"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, HMENU(intptr_t(id)),
                           nullptr, nullptr);
  }

  void MoveTo(HWND hwnd, int x, int y) {
    POINT p = support::ScreenPoint(hwnd, x, y);
    win::InjectMouseMove(p.x, p.y);
    Pump();
  }
  void Press(HWND hwnd, int x, int y, int button = 0) {
    MoveTo(hwnd, x, y);
    win::InjectMouseButton(button, true);
    Pump();
  }
  void Release(int button = 0) {
    win::InjectMouseButton(button, false);
    Pump();
  }
  void Click(HWND hwnd, int x, int y, int button = 0) {
    Press(hwnd, x, y, button);
    Release(button);
  }
  void Key(UINT vk) {
    win::InjectKey(vk, true);
    Pump();
    win::InjectKey(vk, false);
    Pump();
  }
  std::vector<Event> TakeEvents() {
    auto e = events;
    events.clear();
    return e;
  }
  // The notification codes the parent was sent since the last look.
  std::vector<UINT> Codes() {
    std::vector<UINT> out;
    for (const Event& e : TakeEvents())
      if (e.msg == WM_NOTIFY) out.push_back(e.notify);
    return out;
  }
};

// A 32-bit off-screen bitmap selected into a memory DC.
class Canvas {
 public:
  Canvas(int w, int h, COLORREF fill) : w_(w), h_(h) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bmp_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_ = SelectObject(dc_, bmp_);
    Fill(fill);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bmp_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC dc() const { return dc_; }
  void Fill(COLORREF c) {
    RECT r{0, 0, w_, h_};
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc_, &r, b);
    DeleteObject(b);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  // Pixels of a rectangle (clipped to the canvas) that are not `c`.
  int CountOther(const RECT& rc, COLORREF c, const RECT* except = nullptr) const {
    int n = 0;
    for (int y = std::max(0, int(rc.top)); y < std::min(h_, int(rc.bottom)); ++y)
      for (int x = std::max(0, int(rc.left)); x < std::min(w_, int(rc.right)); ++x) {
        if (except && x >= except->left && x < except->right && y >= except->top && y < except->bottom) continue;
        if (At(x, y) != c) ++n;
      }
    return n;
  }

 private:
  int w_, h_;
  HDC dc_ = nullptr;
  HBITMAP bmp_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace cctest
