// "msctls_progress32": the progress bar window. Range, position and step,
// horizontal or vertical (PBS_VERTICAL), smooth or in blocks, with its own
// bar and background colours.
#include <algorithm>

#include "platform/controls/commctrl_internal.h"

namespace commctrl {
namespace {

struct Progress {
  int low = 0, high = 100, pos = 0, step = 10;
  COLORREF bar = CLR_DEFAULT, bk = CLR_DEFAULT;
  WPARAM state = PBST_NORMAL;
};

StateTable<Progress>& States() {
  static StateTable<Progress> t;
  return t;
}

int Clamp(const Progress* p, int v) { return std::clamp(v, std::min(p->low, p->high), std::max(p->low, p->high)); }

// Sets the position; returns the previous one. A change is painted at once,
// so that a program busy in a loop without reading messages shows it.
int SetPos(HWND hwnd, Progress* p, int v) {
  int old = p->pos;
  p->pos = Clamp(p, v);
  if (p->pos != old) {
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
  }
  return old;
}

void Paint(HWND hwnd, Progress* p, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  DWORD style = StyleOf(hwnd);
  bool vertical = (style & PBS_VERTICAL) != 0;
  COLORREF bk = p->bk == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : p->bk;
  COLORREF bar = p->bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : p->bar;
  if (p->state == PBST_ERROR) bar = RGB(0xC0, 0, 0);
  if (p->state == PBST_PAUSED) bar = RGB(0xC0, 0xC0, 0);
  FillSolid(dc, client, bk);
  RECT inner = client;
  InflateRect(&inner, -1, -1);
  int span = p->high - p->low;
  int length = vertical ? inner.bottom - inner.top : inner.right - inner.left;
  int filled = span > 0 ? int(int64_t(length) * (p->pos - p->low) / span) : 0;
  filled = std::clamp(filled, 0, std::max(length, 0));
  RECT f = inner;
  if (vertical)
    f.top = inner.bottom - filled;  // a vertical bar fills from the bottom
  else
    f.right = inner.left + filled;
  if (style & PBS_SMOOTH) {
    FillSolid(dc, f, bar);
  } else {
    // Blocks two thirds of the bar's thickness wide with a gap of two pixels.
    int thick = vertical ? inner.right - inner.left : inner.bottom - inner.top;
    int block = std::max(2, thick * 2 / 3);
    for (int at = 0; at < filled; at += block + 2) {
      RECT b = f;
      int end = std::min(filled, at + block);
      if (vertical) {
        b.bottom = inner.bottom - at;
        b.top = inner.bottom - end;
      } else {
        b.left = inner.left + at;
        b.right = inner.left + end;
      }
      FillSolid(dc, b, bar);
    }
  }
  RECT edge = client;
  DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
}

LRESULT ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Progress* p = States().Get(hwnd);
  if (msg == WM_NCCREATE) {
    States().Create(hwnd);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  if (!p) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      States().Drop(hwnd);
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      PaintScope ps(hwnd, wParam);
      if (ps.dc()) Paint(hwnd, p, ps.dc());
      return 0;
    }
    case WM_SIZE:
    case WM_STYLECHANGED:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      LRESULT old = MAKELRESULT(WORD(p->low), WORD(p->high));
      if (msg == PBM_SETRANGE) {
        p->low = LOWORD(DWORD_PTR(lParam));
        p->high = HIWORD(DWORD_PTR(lParam));
      } else {
        p->low = int(wParam);
        p->high = int(lParam);
      }
      p->pos = Clamp(p, p->pos);
      InvalidateRect(hwnd, nullptr, FALSE);
      return old;
    }
    case PBM_GETRANGE: {
      if (lParam) {
        auto* r = reinterpret_cast<PBRANGE*>(lParam);
        r->iLow = p->low;
        r->iHigh = p->high;
      }
      return wParam ? p->low : p->high;
    }
    case PBM_SETPOS: return SetPos(hwnd, p, int(wParam));
    case PBM_GETPOS: return p->pos;
    case PBM_DELTAPOS: return wParam ? SetPos(hwnd, p, p->pos + int(wParam)) : p->pos;
    case PBM_SETSTEP: {
      int old = p->step;
      p->step = int(wParam);
      return old;
    }
    case PBM_GETSTEP: return p->step;
    case PBM_STEPIT: {
      // Stepping past one end goes on from the other, round the range as
      // often as the step reaches.
      int old = p->pos;
      if (p->high == p->low) return old;
      int64_t span = int64_t(p->high) - p->low;
      int64_t next = int64_t(p->pos) + p->step;
      if (next > p->high) next = (next - p->low) % span + p->low;
      if (next < p->low) next = (next - p->low) % span + p->high;
      return SetPos(hwnd, p, int(next));
    }
    case PBM_SETBARCOLOR: {
      COLORREF old = p->bar;
      p->bar = COLORREF(lParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return old;
    }
    case PBM_GETBARCOLOR: return p->bar;
    case PBM_SETBKCOLOR: {
      COLORREF old = p->bk;
      p->bk = COLORREF(lParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return old;
    }
    case PBM_GETBKCOLOR: return p->bk;
    case PBM_SETSTATE: {
      // A state that is none of the three is refused with 0.
      if (wParam < PBST_NORMAL || wParam > PBST_PAUSED) return 0;
      WPARAM old = p->state;
      p->state = wParam;
      InvalidateRect(hwnd, nullptr, FALSE);
      return LRESULT(old);
    }
    case PBM_GETSTATE: return LRESULT(p->state);
    case PBM_SETMARQUEE: return TRUE;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterProgressClass() { RegisterControlClass(PROGRESS_CLASSW, &ProgressProc, CS_HREDRAW | CS_VREDRAW); }

}  // namespace commctrl
