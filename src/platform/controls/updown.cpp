// "msctls_updown32": the up-down (spin) window. A pair of arrow buttons that
// step a position within a range, optionally wrapping, with a buddy window
// that shows the number and can give the arrow keys; pressing an arrow
// captures the mouse and repeats, faster the longer it is held.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/controls/commctrl_internal.h"
#include "platform/rtl/datetime.h"

namespace commctrl {
namespace {

// Both codes go in the low word of WM_HSCROLL or WM_VSCROLL, with the position in the high word.
// StepBy sends kThumbPosition after every step, and EndPress sends kEndScroll once when a press
// ends.
constexpr WORD kThumbPosition = 4;  // scroll request codes sent to the parent
constexpr WORD kEndScroll = 8;
// The auto-repeat timer first fires kRepeatFirst ms after a press. Each tick then re-arms it at
// kRepeatNext ms.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kRepeatFirst = 500;
constexpr UINT kRepeatNext = 100;

struct UpDown {
  // Lo and Hi sort lower and upper, so clamping works whichever way the range runs.
  int lower = 100, upper = 0, pos = 0;  // the platform's default range runs downward
  int base = 10;
  HWND buddy = nullptr;
  WNDPROC buddyOldProc = nullptr;
  WNDPROC buddyHook = nullptr;
  // Each entry pairs seconds held (nSec) with a step (nInc). CurrentIncrement keeps the last entry
  // in order whose seconds have passed, so with this table a press held 3 seconds steps by 5.
  std::vector<UDACCEL> accel{{0, 1}, {2, 5}, {5, 20}};
  int pressed = 0;  // 0 none, +1 the up (right) arrow, -1 the down (left) arrow
  // Tick count at the button-down; CurrentIncrement measures how long the arrow has been held from
  // it.
  DWORD pressTime = 0;
  bool unicodeNotify = true;
};

// One table keyed by window handle, built on first use. WM_NCCREATE adds the entry and
// WM_NCDESTROY drops it.
StateTable<UpDown>& States() {
  static StateTable<UpDown> t;
  return t;
}

bool Horizontal(HWND hwnd) { return (StyleOf(hwnd) & UDS_HORZ) != 0; }

// Base 16 prints "0x" and at least four uppercase hex digits of the value's bit pattern. Otherwise
// the magnitude is grouped in threes from the right, unless UDS_NOTHOUSANDS is set, and the minus
// sign is added after grouping. Each ASCII char is widened to UTF-16.
std::u16string FormatPos(HWND hwnd, UpDown* u, int v) {
  std::string digits;
  if (u->base == 16) {
    char buf[16];
    snprintf(buf, sizeof buf, "0x%04X", unsigned(v) & 0xFFFFFFFFu);
    digits = buf;
  } else {
    digits = std::to_string(std::abs(v));
    if (!(StyleOf(hwnd) & UDS_NOTHOUSANDS))
      for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(size_t(i), ",");
    if (v < 0) digits.insert(0, "-");
  }
  return std::u16string(digits.begin(), digits.end());
}

// The number in the buddy's text; false when it is not one.
bool ParseBuddy(UpDown* u, int* out) {
  if (!u->buddy || !IsWindow(u->buddy)) return false;
  int n = GetWindowTextLengthW(u->buddy);
  // The buffer has room for the terminator and is then cut to the count actually copied.
  std::u16string s(size_t(std::max(n, 0)) + 1, u'\0');
  s.resize(size_t(std::max(0, GetWindowTextW(u->buddy, s.data(), int(s.size())))));
  std::string a;
  for (char16_t c : s)
    if (c != u',' && c != u' ') a.push_back(c < 128 ? char(c) : '?');
  if (a.empty()) return false;
  char* end = nullptr;
  long v = u->base == 16 ? strtol(a.c_str(), &end, 16) : strtol(a.c_str(), &end, 10);
  // A leftover char, as in "12a", means the text is not wholly a number.
  if (!end || *end) return false;
  *out = int(v);
  return true;
}

void UpdateBuddy(HWND hwnd, UpDown* u) {
  // Only a buddy that shows the number as text, marked by UDS_SETBUDDYINT, is rewritten.
  if ((StyleOf(hwnd) & UDS_SETBUDDYINT) && u->buddy && IsWindow(u->buddy))
    SetWindowTextW(u->buddy, FormatPos(hwnd, u, u->pos).c_str());
}

int Lo(const UpDown* u) { return std::min(u->lower, u->upper); }
int Hi(const UpDown* u) { return std::max(u->lower, u->upper); }

// One step in the direction of an arrow (+1 up/right, -1 down/left).
void StepBy(HWND hwnd, UpDown* u, int dir, int amount) {
  // A step starts from the number currently typed in the buddy, clamped into range, so hand edits
  // are stepped from rather than overwritten.
  if (StyleOf(hwnd) & UDS_SETBUDDYINT) {
    int v;
    if (ParseBuddy(u, &v)) u->pos = std::clamp(v, Lo(u), Hi(u));
  }
  // The up arrow moves toward the upper end of the range, whichever way it runs.
  int delta = (u->upper >= u->lower ? 1 : -1) * dir * amount;
  NMUPDOWN nm;
  nm.iPos = u->pos;
  nm.iDelta = delta;
  // The parent may also rewrite iDelta; the rewritten value is the one applied.
  if (SendNotify(hwnd, UDN_DELTAPOS, &nm.hdr)) return;  // the parent refused
  delta = nm.iDelta;
  int next = u->pos + delta;
  // With wrapping, any overshoot of the top lands on Lo and any undershoot lands on Hi. With Lo 0,
  // Hi 10, pos 9 and delta 5, wrapping gives 0 and clamping gives 10.
  if (next > Hi(u) || next < Lo(u)) {
    if (StyleOf(hwnd) & UDS_WRAP)
      next = next > Hi(u) ? Lo(u) : Hi(u);
    else
      next = std::clamp(next, Lo(u), Hi(u));
  }
  // The buddy text is rewritten only when the position actually moved.
  if (next != u->pos) {
    u->pos = next;
    UpdateBuddy(hwnd, u);
  }
  // The scroll message is sent even when the position did not change. Its position is cut to 16
  // bits by the WORD cast.
  if (HWND parent = GetParent(hwnd))
    SendMessageW(parent, Horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(kThumbPosition, WORD(u->pos)),
                 LPARAM(hwnd));
}

int CurrentIncrement(UpDown* u) {
  // Whole seconds held; integer division means a 1.9-second hold counts as 1.
  DWORD held = (rtl::GetTickCount() - u->pressTime) / 1000;
  // Starts at 1, so an empty table steps by 1.
  int inc = 1;
  for (const UDACCEL& a : u->accel)
    if (held >= a.nSec) inc = int(a.nInc);
  return inc;
}

void EndPress(HWND hwnd, UpDown* u) {
  // The pressed check makes a second call do nothing. Button-up and capture loss can both arrive,
  // but the end message is sent only once.
  if (!u->pressed) return;
  u->pressed = 0;
  KillTimer(hwnd, kRepeatTimer);
  InvalidateRect(hwnd, nullptr, FALSE);
  if (HWND parent = GetParent(hwnd))
    SendMessageW(parent, Horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(kEndScroll, WORD(u->pos)),
                 LPARAM(hwnd));
}

// The arrow halves of the client area: [0] up/right, [1] down/left.
void Halves(HWND hwnd, RECT out[2]) {
  // Vertically, the top half is up; horizontally, the right half is up. Both halves share the mid
  // edge, and PtInRect excludes the right and bottom edges, so a point on mid belongs to the
  // down/left half.
  RECT rc;
  GetClientRect(hwnd, &rc);
  out[0] = out[1] = rc;
  if (Horizontal(hwnd)) {
    int mid = (rc.left + rc.right) / 2;
    out[1].right = mid;  // left arrow
    out[0].left = mid;   // right arrow
  } else {
    int mid = (rc.top + rc.bottom) / 2;
    out[0].bottom = mid;
    out[1].top = mid;
  }
}

void Paint(HWND hwnd, UpDown* u, HDC dc) {
  RECT h[2];
  Halves(hwnd, h);
  bool horz = Horizontal(hwnd);
  bool enabled = IsWindowEnabled(hwnd);
  for (int i = 0; i < 2; ++i) {
    UINT kind = horz ? (i == 0 ? DFCS_SCROLLRIGHT : DFCS_SCROLLLEFT) : (i == 0 ? DFCS_SCROLLUP : DFCS_SCROLLDOWN);
    int dir = i == 0 ? 1 : -1;
    // Only the arrow that matches the pressed direction is drawn pushed.
    if (u->pressed == dir) kind |= DFCS_PUSHED;
    if (!enabled) kind |= DFCS_INACTIVE;
    RECT r = h[i];
    DrawFrameControl(dc, &r, DFC_SCROLL, kind);
  }
}

// Places the up-down at the buddy's side and narrows the buddy.
void AlignToBuddy(HWND hwnd, UpDown* u) {
  DWORD s = StyleOf(hwnd);
  // The up-down keeps its own width (the vertical scroll bar width if zero) and takes the buddy's
  // height. The buddy gives up that width.
  if (!u->buddy || !(s & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT))) return;
  HWND parent = GetParent(hwnd);
  RECT br, mine;
  GetWindowRect(u->buddy, &br);
  GetWindowRect(hwnd, &mine);
  POINT tl{br.left, br.top};
  // Screen coordinates become the parent's client coordinates, which SetWindowPos uses for child
  // windows.
  if (parent) ScreenToClient(parent, &tl);
  int bw = br.right - br.left, bh = br.bottom - br.top;
  int w = mine.right - mine.left;
  if (w <= 0) w = GetSystemMetrics(SM_CXVSCROLL);
  if (s & UDS_ALIGNRIGHT) {
    // A 100-wide buddy with a 16-wide up-down becomes 84 wide, and the up-down sits at x+84.
    SetWindowPos(u->buddy, nullptr, tl.x, tl.y, bw - w, bh, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(hwnd, nullptr, tl.x + bw - w, tl.y, w, bh, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(u->buddy, nullptr, tl.x + w, tl.y, bw - w, bh, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(hwnd, nullptr, tl.x, tl.y, w, bh, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void Unhook(UpDown* u) {
  // The buddy's window procedure is restored only while this hook is still the current one, so a
  // procedure installed on top of it later is not cut out.
  if (u->buddy && u->buddyHook && IsWindow(u->buddy) &&
      reinterpret_cast<WNDPROC>(GetWindowLongPtrW(u->buddy, GWLP_WNDPROC)) == u->buddyHook)
    SetWindowLongPtrW(u->buddy, GWLP_WNDPROC, LONG_PTR(u->buddyOldProc));
  // The thunk is freed even when the buddy is gone or was re-subclassed.
  if (u->buddyHook) FreeObjectInstance(u->buddyHook);
  u->buddyHook = nullptr;
  u->buddyOldProc = nullptr;
}

HWND SetBuddy(HWND hwnd, UpDown* u, HWND buddy) {
  HWND old = u->buddy;
  // The old buddy is unhooked first, so at most one buddy carries the hook. A null buddy just
  // clears it.
  Unhook(u);
  u->buddy = buddy;
  if (!buddy) return old;
  AlignToBuddy(hwnd, u);
  if (StyleOf(hwnd) & UDS_ARROWKEYS) {
    // The buddy's arrow keys step the up-down.
    u->buddyHook = MakeObjectInstance(
        [hwnd](HWND b, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
          // State is looked up by handle on every message, so once the up-down's state is dropped
          // the hook falls back to DefWindowProcW.
          UpDown* st = States().Get(hwnd);
          if (!st) return DefWindowProcW(b, msg, wParam, lParam);
          if (msg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
            StepBy(hwnd, st, wParam == VK_UP ? 1 : -1, 1);
            return 0;
          }
          // The key-up of a handled arrow is swallowed too, matching its key-down.
          if (msg == WM_KEYUP && (wParam == VK_UP || wParam == VK_DOWN)) return 0;
          return CallWindowProcW(st->buddyOldProc, b, msg, wParam, lParam);
        },
        true);
    // The procedure returned here is what the hook chains to and what Unhook restores.
    u->buddyOldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(buddy, GWLP_WNDPROC, LONG_PTR(u->buddyHook)));
  }
  UpdateBuddy(hwnd, u);
  return old;
}

LRESULT UpDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  UpDown* u = States().Get(hwnd);
  // State is created first; messages before WM_NCCREATE find none and go to DefWindowProcW.
  if (msg == WM_NCCREATE) {
    States().Create(hwnd);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  if (!u) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      Unhook(u);
      States().Drop(hwnd);
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_CREATE:
      u->unicodeNotify = QueryUnicodeNotify(hwnd);
      // The buddy is the previous sibling in z-order.
      if (StyleOf(hwnd) & UDS_AUTOBUDDY) SetBuddy(hwnd, u, GetWindow(hwnd, GW_HWNDPREV));
      return 0;
    case WM_ERASEBKGND:
      // Erasing is skipped because Paint covers the whole client area with the two arrows.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      PaintScope ps(hwnd, wParam);
      if (ps.dc()) Paint(hwnd, u, ps.dc());
      return 0;
    }
    case WM_LBUTTONDOWN:
    // A double-click counts as a second press; the class asks for double-clicks.
    case WM_LBUTTONDBLCLK: {
      if (!IsWindowEnabled(hwnd)) return 0;
      RECT h[2];
      Halves(hwnd, h);
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      int dir = PtInRect(&h[0], pt) ? 1 : PtInRect(&h[1], pt) ? -1 : 0;
      if (!dir) return 0;
      // Focus moves to the buddy, so the buddy keeps the keyboard while the arrow is held.
      if (u->buddy && IsWindow(u->buddy)) SetFocus(u->buddy);
      SetCapture(hwnd);
      u->pressed = dir;
      u->pressTime = rtl::GetTickCount();
      InvalidateRect(hwnd, nullptr, FALSE);
      // The first step uses the first table entry's increment; later steps come from the timer.
      StepBy(hwnd, u, dir, u->accel.empty() ? 1 : int(u->accel.front().nInc));
      SetTimer(hwnd, kRepeatTimer, kRepeatFirst, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kRepeatTimer && u->pressed) {
        // The timer keeps running while the cursor is off the arrow, so stepping resumes when the
        // cursor comes back.
        SetTimer(hwnd, kRepeatTimer, kRepeatNext, nullptr);
        // Repeats only while the cursor stays over the pressed arrow.
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(hwnd, &pt);
        RECT h[2];
        Halves(hwnd, h);
        if (PtInRect(&h[u->pressed > 0 ? 0 : 1], pt)) StepBy(hwnd, u, u->pressed, CurrentIncrement(u));
      }
      return 0;
    case WM_LBUTTONUP:
      if (u->pressed) {
        EndPress(hwnd, u);
        // EndPress has already cleared pressed, so the WM_CAPTURECHANGED raised by ReleaseCapture
        // does nothing more.
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // lParam is the window gaining capture; losing it to any other window ends the press.
      if (HWND(lParam) != hwnd) EndPress(hwnd, u);
      return 0;
    case WM_KEYDOWN:
      if ((StyleOf(hwnd) & UDS_ARROWKEYS) && (wParam == VK_UP || wParam == VK_DOWN)) {
        StepBy(hwnd, u, wParam == VK_UP ? 1 : -1, 1);
        return 0;
      }
      break;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case UDM_SETRANGE:
      // The low word is the upper end and the high word the lower end, each sign-extended from 16
      // bits. The position is clamped, but the buddy is not rewritten.
      u->upper = SHORT(LOWORD(DWORD_PTR(lParam)));
      u->lower = SHORT(HIWORD(DWORD_PTR(lParam)));
      u->pos = std::clamp(u->pos, Lo(u), Hi(u));
      return 0;
    case UDM_GETRANGE:
      return MAKELRESULT(WORD(u->upper), WORD(u->lower));
    case UDM_SETRANGE32:
      u->lower = int(wParam);
      u->upper = int(lParam);
      u->pos = std::clamp(u->pos, Lo(u), Hi(u));
      return 0;
    case UDM_GETRANGE32:
      // Either output pointer may be null.
      if (wParam) *reinterpret_cast<int*>(wParam) = u->lower;
      if (lParam) *reinterpret_cast<int*>(lParam) = u->upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      int old = u->pos;
      // The 16-bit form takes a signed value from the low word of lParam. Both forms return the
      // old position.
      int v = msg == UDM_SETPOS ? int(SHORT(LOWORD(DWORD_PTR(lParam)))) : int(lParam);
      u->pos = std::clamp(v, Lo(u), Hi(u));
      UpdateBuddy(hwnd, u);
      return old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
      // The position is read from a buddy that shows it as a number; without
      // such a buddy, or when its number lies outside the range, the answer
      // carries the error flag.
      bool error = true;
      if (StyleOf(hwnd) & UDS_SETBUDDYINT) {
        int v;
        if (ParseBuddy(u, &v)) {
          // With range 0..10 and buddy text "15", the position becomes 10 and the error flag is
          // set.
          error = v < Lo(u) || v > Hi(u);
          u->pos = std::clamp(v, Lo(u), Hi(u));
        }
      }
      if (msg == UDM_GETPOS32) {
        if (lParam) *reinterpret_cast<BOOL*>(lParam) = error;
        return u->pos;
      }
      // The 16-bit form packs the position in the low word and the error flag in the high word.
      return MAKELRESULT(WORD(u->pos), WORD(error ? 1 : 0));
    }
    case UDM_SETBUDDY: return LRESULT(SetBuddy(hwnd, u, reinterpret_cast<HWND>(wParam)));
    case UDM_GETBUDDY: return LRESULT(u->buddy);
    case UDM_SETACCEL: {
      // The whole table is replaced by wParam entries; an empty or missing table is refused.
      if (!lParam || wParam == 0) return FALSE;
      const auto* a = reinterpret_cast<const UDACCEL*>(lParam);
      u->accel.assign(a, a + wParam);
      return TRUE;
    }
    case UDM_GETACCEL: {
      if (lParam && wParam) {
        // At most wParam entries are copied. The full count is returned either way, so a caller
        // can size its buffer.
        size_t n = std::min<size_t>(size_t(wParam), u->accel.size());
        std::copy_n(u->accel.begin(), n, reinterpret_cast<UDACCEL*>(lParam));
      }
      return LRESULT(u->accel.size());
    }
    case UDM_SETBASE: {
      // Only bases 10 and 16 are accepted; any other returns 0 and leaves the base as it was.
      if (wParam != 10 && wParam != 16) return 0;
      int old = u->base;
      u->base = int(wParam);
      UpdateBuddy(hwnd, u);
      return old;
    }
    case UDM_GETBASE: return u->base;
    case CCM_SETUNICODEFORMAT: {
      bool old = u->unicodeNotify;
      u->unicodeNotify = wParam != 0;
      return old;
    }
    case CCM_GETUNICODEFORMAT: return u->unicodeNotify;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

// CS_HREDRAW and CS_VREDRAW repaint on resize, because the arrow halves depend on the client size.
void RegisterUpDownClass() { RegisterControlClass(UPDOWN_CLASSW, &UpDownProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW); }

}  // namespace commctrl
