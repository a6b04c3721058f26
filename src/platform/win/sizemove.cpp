// The modal loops of the default frame: moving and sizing a window with the
// mouse or the keyboard, and pressing a caption button; and resetting the
// whole window system.
#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/rtl/datetime.h"
#include "platform/win/internal.h"
#include "platform/win/screen.h"

namespace win::detail {

namespace {
// Both loops pass this code to CallMsgFilterW; a hook that returns nonzero swallows the message
// before the loop sees it.
constexpr int kMsgfSize = 4;

// Empty until SetModalFrameCallback stores one; while it is empty, Show only restamps the time.
std::function<void()>& ModalFrameCallback() {
  static std::function<void()> callback;
  return callback;
}

// Shows the screen from inside a modal loop: when the loop has caught up
// with its input (nothing waits, windows painted), or when input keeps
// coming and a frame is due.
class ModalFrames {
 public:
  // Called before each blocking GetMessageW. An empty queue means the loop has caught up, so a
  // frame is shown at once; otherwise one is shown only after 16 ms since the last, e.g. last_
  // 1000 skips at 1010 and shows at 1016.
  void BeforeWait() {
    MSG peek;
    if (!PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE) || rtl::GetTickCount64() - last_ >= kFrameMs) Show();
  }

 private:
  static constexpr uint64_t kFrameMs = 16;
  void Show() {
    last_ = rtl::GetTickCount64();
    if (auto& cb = ModalFrameCallback()) cb();
  }
  uint64_t last_ = 0;
};

// Client and non-client mouse messages; the loops skip those they have not handled instead of
// dispatching them, so no window gets mouse input while a loop runs.
bool IsMouse(UINT m) { return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK); }
}  // namespace

// Every step is computed from orig and start, not from the previous step, so Escape can put back
// orig exactly. cmd's low four bits carry the edge when sizing and HTCAPTION when moving.
void SysCommandMoveSize(HWND hwnd, WPARAM cmd, POINT start) {
  Window* w = W(hwnd);
  if (!w || (w->style & WS_MAXIMIZE)) return;
  bool sizing = (cmd & 0xFFF0) == SC_SIZE;
  int edge = int(cmd & 0x000F);  // 1 left .. 8 bottom-right (hit code - HTLEFT + 1)
  if (sizing && !edge) return;   // keyboard sizing is not offered
  if (!sizing && (cmd & 0x000F) != HTCAPTION) return;
  RECT orig = w->rcWindow;
  Window* parent = w->parent;
  SetCapture(hwnd);
  Send(hwnd, WM_ENTERSIZEMOVE, 0, 0, true);
  MINMAXINFO mmi;
  GetMinMax(w, mmi);
  ModalFrames frames;
  for (;;) {
    MSG m;
    frames.BeforeWait();
    if (!GetMessageW(&m, nullptr, 0, 0)) {
      PostQuitMessage(int(m.wParam));
      break;
    }
    if (CallMsgFilterW(&m, kMsgfSize)) continue;
    // Any dispatched message may destroy the window or take the capture, and either one ends the
    // loop.
    if (!(w = W(hwnd)) || GetCapture() != hwnd) break;
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
    if (m.message == WM_KEYDOWN && (m.wParam == VK_ESCAPE || m.wParam == VK_RETURN)) {
      if (m.wParam == VK_ESCAPE) {
        RECT rel = ToParentClient(w, orig);
        SetWindowPos(hwnd, nullptr, rel.left, rel.top, rel.right - rel.left, rel.bottom - rel.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      }
      break;
    }
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      // A child window follows the mouse only while it is over the parent's
      // client area: the point held stays inside it, so a caption dragged
      // never leaves the parent's reach.
      POINT pt = m.pt;
      if ((w->style & WS_CHILD) && parent) {
        // The max keeps the upper bound from falling below the lower one for an empty client area,
        // as std::clamp needs lo <= hi; e.g. left 10, right 10 gives 10..10.
        pt.x = std::clamp<LONG>(pt.x, parent->rcClient.left, std::max(parent->rcClient.left, parent->rcClient.right - 1));
        pt.y = std::clamp<LONG>(pt.y, parent->rcClient.top, std::max(parent->rcClient.top, parent->rcClient.bottom - 1));
      }
      int dx = pt.x - start.x, dy = pt.y - start.y;
      RECT r = orig;
      if (!sizing) {
        r = RectOffset(orig, dx, dy);
        Send(hwnd, WM_MOVING, 0, LPARAM(&r), true);
      } else {
        // Turns the edge back into a hit-test code: edge 1 gives HTLEFT, edge 8 gives
        // HTBOTTOMRIGHT.
        LRESULT hit = LRESULT(edge) + HTLEFT - 1;
        if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT) r.left += dx;
        if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT) r.right += dx;
        if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT) r.top += dy;
        if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT) r.bottom += dy;
        int minX = mmi.ptMinTrackSize.x, minY = mmi.ptMinTrackSize.y;
        // Below the minimum, the dragged edge is pushed back while the opposite edge stays put;
        // e.g. orig left 100, right 300, minX 112, left dragged to 250 gives left = 300 - 112 =
        // 188.
        if (r.right - r.left < minX) {
          if (r.left != orig.left) r.left = r.right - minX; else r.right = r.left + minX;
        }
        if (r.bottom - r.top < minY) {
          if (r.top != orig.top) r.top = r.bottom - minY; else r.bottom = r.top + minY;
        }
        Send(hwnd, WM_SIZING, WPARAM(edge), LPARAM(&r), true);
      }
      if (!(w = W(hwnd))) break;
      // r is in screen coordinates, but SetWindowPos takes coordinates relative to the parent's
      // client area.
      RECT rel = RectOffset(r, -parent->rcClient.left, -parent->rcClient.top);
      SetWindowPos(hwnd, nullptr, rel.left, rel.top, rel.right - rel.left, rel.bottom - rel.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      continue;
    }
    if (IsMouse(m.message)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  if (W(hwnd)) Send(hwnd, WM_EXITSIZEMOVE, 0, 0, true);
}

// Returns true only when the button is released over the same hit-test code, so moving off before
// the release cancels; Escape, loss of capture or destruction give false.
bool TrackCaptionButton(HWND hwnd, LRESULT hit) {
  if (!W(hwnd)) return false;
  SetCapture(hwnd);
  bool pressed = false;
  for (;;) {
    MSG m;
    if (!GetMessageW(&m, nullptr, 0, 0)) {
      PostQuitMessage(int(m.wParam));
      break;
    }
    if (CallMsgFilterW(&m, kMsgfSize)) continue;
    if (!W(hwnd) || GetCapture() != hwnd) break;
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
      // The window itself reports what lies under the release point; the point is packed as signed
      // 16-bit values.
      LRESULT at = Send(hwnd, WM_NCHITTEST, 0, MAKELPARAM(WORD(SHORT(m.pt.x)), WORD(SHORT(m.pt.y))), true);
      pressed = at == hit;
      break;
    }
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) break;
    if (IsMouse(m.message)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  return pressed;
}

}  // namespace win::detail

namespace win {

void SetModalFrameCallback(std::function<void()> callback) { detail::ModalFrameCallback() = std::move(callback); }

// Returns the process state and the current thread's queue to startup values. Windows are
// destroyed first, then hooks, timers, queued input, classes, focus, click tracking, key state and
// screen size are reset.
void ResetWindowSystem() {
  using namespace win::detail;
  State& s = S();
  W(nullptr);
  // Windows first (they may still talk to hooks and timers while they go).
  for (int pass = 0; pass < 4; ++pass) {
    // The list is rebuilt on each of up to four passes, since windows can appear while others are
    // destroyed; an empty list ends the loop early.
    std::vector<HWND> all;
    for (auto& kv : s.windows)
      if (!kv.second->dead && IsTopLevel(kv.second)) all.push_back(kv.second->hwnd);
    if (all.empty()) break;
    // Each handle is checked again, because destroying an earlier one can already have destroyed
    // it.
    for (HWND h : all)
      if (W(h)) DestroyWindow(h);
  }
  Queue& q = CurrentQueue();
  // Hooks are marked dead before the list drops them, so any holder of one can see that it is
  // gone.
  for (auto& h : q.hooks) h->alive = false;
  q.hooks.clear();
  q.timers.clear();
  q.input.clear();
  q.ansiTail.clear();
  q.pendingLead = -1;
  {
    std::lock_guard<std::mutex> lock(q.m);
    q.posted.clear();
    q.raw.clear();
    q.quit = false;
  }
  s.graveyard.clear();
  for (auto& c : s.classes) ForgetClassDC(c.get());
  s.classes.clear();
  s.systemClassesDone = false;
  s.active = s.focus = s.capture = s.mouseWindow = nullptr;
  s.lastClickWnd = nullptr;
  s.lastClickButton = -1;
  s.lastWasDouble = false;
  s.lastClickTime = 0;
  std::fill(std::begin(s.keys), std::end(s.keys), 0);
  std::fill(std::begin(s.asyncKeys), std::end(s.asyncKeys), 0);
  std::fill(std::begin(s.cookKeys), std::end(s.cookKeys), 0);
  s.cursor = s.mousePos = POINT{0, 0};
  s.failFast = false;
  s.keysMakeText = true;
  s.keyboardCues = true;
  s.altAlone = false;
  s.inputThread = 0;
  s.doubleClickTime = 500;
  s.screen = SIZE{1280, 800};
  s.desktop->rcWindow = s.desktop->rcClient = RECT{0, 0, 1280, 800};
  ++s.screenGeneration;
}

}  // namespace win
