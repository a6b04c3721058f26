// The non-client area of the plain frame: border, caption and its buttons,
// menu band and scroll bars; its size (WM_NCCALCSIZE), hit testing and the
// minimum and maximum tracking sizes.
#include <algorithm>

#include "platform/win/internal.h"
#include "platform/win/nonclient.h"

namespace win::detail {

int FrameWidth(DWORD style, DWORD exStyle) {
  int b = 0;
  // A dialog frame wins over a thick frame when WS_EX_DLGMODALFRAME is set, or when WS_DLGFRAME
  // appears without WS_THICKFRAME. The client and static edges are then added on top of whichever
  // frame was chosen.
  if ((exStyle & WS_EX_DLGMODALFRAME) || ((style & WS_DLGFRAME) && !(style & WS_THICKFRAME)))
    b = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_THICKFRAME)
    b = GetSystemMetrics(SM_CXFRAME);
  else if (style & WS_BORDER)
    b = GetSystemMetrics(SM_CXBORDER);
  if (exStyle & WS_EX_CLIENTEDGE) b += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) b += GetSystemMetrics(SM_CXBORDER);
  return b;
}

int CaptionHeight(DWORD style, DWORD exStyle) {
  // Every bit of WS_CAPTION must be set; a style with only some of its bits gets no caption.
  if ((style & WS_CAPTION) != WS_CAPTION) return 0;
  return (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
}

NcLayout Layout(const Window* w) {
  NcLayout l;
  // All parts are placed relative to the window's own top-left corner, so l.window always starts
  // at (0, 0).
  l.window = RECT{0, 0, w->rcWindow.right - w->rcWindow.left, w->rcWindow.bottom - w->rcWindow.top};
  int b = FrameWidth(w->style, w->exStyle);
  int edge = 0;
  if (w->exStyle & WS_EX_CLIENTEDGE) edge += GetSystemMetrics(SM_CXEDGE);
  if (w->exStyle & WS_EX_STATICEDGE) edge += GetSystemMetrics(SM_CXBORDER);
  l.border = b;
  // outer is the frame without the extended edges. Those edges are applied only after the caption
  // and menu are placed, so they surround the client area and scroll bars and do not surround the
  // caption.
  l.outer = b - edge;
  RECT in{l.window.left + l.outer, l.window.top + l.outer, l.window.right - l.outer, l.window.bottom - l.outer};
  int cap = CaptionHeight(w->style, w->exStyle);
  if (cap) {
    // The caption's bottom is top + cap - 1, one row short of the band it uses; DefNcHitTest adds
    // that row back with caption.bottom + 1.
    l.caption = RECT{in.left, in.top, in.right, in.top + cap - 1};
    in.top += cap;
  }
  if (!(w->style & WS_CHILD) && w->menu) {
    int mh = GetSystemMetrics(SM_CYMENU);
    l.menu = RECT{in.left, in.top, in.right, in.top + mh};
    in.top += mh;
  }
  in = RECT{in.left + edge, in.top + edge, in.right - edge, in.bottom - edge};
  if (w->style & WS_VSCROLL) {
    int sw = GetSystemMetrics(SM_CXVSCROLL);
    if (w->exStyle & WS_EX_LEFTSCROLLBAR) {
      l.vscroll = RECT{in.left, in.top, in.left + sw, in.bottom};
      in.left += sw;
    } else {
      l.vscroll = RECT{in.right - sw, in.top, in.right, in.bottom};
      in.right -= sw;
    }
  }
  if (w->style & WS_HSCROLL) {
    int sh = GetSystemMetrics(SM_CYHSCROLL);
    l.hscroll = RECT{in.left, in.bottom - sh, in.right, in.bottom};
    in.bottom -= sh;
    // With both scroll bars, the vertical bar is shortened by the horizontal bar's height, and the
    // square left in the corner becomes the size box.
    if (w->style & WS_VSCROLL) {
      l.vscroll.bottom -= sh;
      l.sizeBox = RECT{l.vscroll.left, in.bottom, l.vscroll.right, in.bottom + sh};
    }
  }
  // On a window too small for its frame, the client rectangle is clamped to zero width or height
  // instead of being turned inside out.
  if (in.right < in.left) in.right = in.left;
  if (in.bottom < in.top) in.bottom = in.top;
  l.client = in;
  if (cap) {
    // Caption buttons, right to left: close, maximise, minimise.
    int bw = ((w->exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CXSMSIZE) : GetSystemMetrics(SM_CXSIZE)) - 2;
    // For example, with cap 20 and a button metric of 18, each button is 16 wide and 15 high. The
    // close button ends 2 pixels inside the caption's right edge, and each further button sits 2
    // pixels to the left of the previous one.
    int bh = cap - 5;
    int top = l.caption.top + 2;
    int x = l.caption.right - 2;
    if (w->style & WS_SYSMENU) {
      l.close = RECT{x - bw, top, x, top + bh};
      x -= bw + 2;
      if ((w->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) && !(w->exStyle & WS_EX_TOOLWINDOW)) {
        l.maxBox = RECT{x - bw, top, x, top + bh};
        l.minBox = RECT{x - 2 * bw, top, x - bw, top + bh};
      }
      if (!(w->exStyle & WS_EX_TOOLWINDOW)) l.sysMenu = RECT{l.caption.left + 1, top, l.caption.left + 1 + bh + 2, top + bh};
    }
  }
  return l;
}

void NcCalc(Window* w, RECT& client, bool) {
  // WM_NCCALCSIZE works in the parent's client coordinates. The handler may destroy the window, so
  // the lookup through W is repeated before the result is offset back by the parent's client
  // origin.
  RECT r = ToParentClient(w, client);
  Send(w->hwnd, WM_NCCALCSIZE, FALSE, LPARAM(&r), true);
  if (!W(w->hwnd)) return;
  client = RectOffset(r, w->parent->rcClient.left, w->parent->rcClient.top);
}

// The client rectangle a default frame leaves inside window rectangle r.
RECT DefClientFromWindow(const Window* w, RECT r) {
  // A minimised window has an empty client area placed at the rectangle's top-left corner.
  if (w->style & WS_MINIMIZE) return RECT{r.left, r.top, r.left, r.top};
  // A scratch window holding only the style, extended style and menu lets Layout run for a
  // rectangle the real window does not have yet.
  Window tmp;
  tmp.style = w->style;
  tmp.exStyle = w->exStyle;
  tmp.menu = w->menu;
  tmp.rcWindow = r;
  NcLayout l = Layout(&tmp);
  return RectOffset(l.client, r.left, r.top);
}

void GetMinMax(Window* w, MINMAXINFO& mmi) {
  int b = FrameWidth(w->style, w->exStyle);
  RECT pc = w->parent ? w->parent->rcClient : RECT{0, 0, S().screen.cx, S().screen.cy};
  int pw = pc.right - pc.left, ph = pc.bottom - pc.top;
  mmi.ptReserved = POINT{w->rcWindow.right - w->rcWindow.left, w->rcWindow.bottom - w->rcWindow.top};
  // The maximised size is the parent's client area plus one frame on each side, placed at (-b, -b)
  // so that the frame falls outside. For example, with b 4 and an 800 by 600 parent, this gives
  // 808 by 608 at (-4, -4).
  mmi.ptMaxSize = POINT{pw + 2 * b, ph + 2 * b};
  mmi.ptMaxPosition = POINT{-b, -b};
  mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  Send(w->hwnd, WM_GETMINMAXINFO, 0, LPARAM(&mmi), true);
  if (Window* again = W(w->hwnd)) {
    // The handler may destroy the window, so it is looked up again. The maximised position is kept
    // unless both coordinates are still -1.
    if (mmi.ptMaxPosition.x != -1 || mmi.ptMaxPosition.y != -1) again->maxPos = mmi.ptMaxPosition;
  }
}

LRESULT DefNcHitTest(Window* w, POINT pt) {
  if (!RectHas(w->rcWindow, pt)) return HTNOWHERE;
  NcLayout l = Layout(w);
  POINT p{pt.x - w->rcWindow.left, pt.y - w->rcWindow.top};
  if (w->style & WS_MINIMIZE) {
    // A minimised window is its caption bar, buttons included.
    if (!RectEmpty(l.close) && RectHas(l.close, p)) return HTCLOSE;
    if (!RectEmpty(l.maxBox) && RectHas(l.maxBox, p)) return HTMAXBUTTON;
    if (!RectEmpty(l.minBox) && RectHas(l.minBox, p)) return HTMINBUTTON;
    return HTCAPTION;
  }
  if (RectHas(w->rcClient, pt)) return HTCLIENT;
  RECT inner{l.outer, l.outer, l.window.right - l.outer, l.window.bottom - l.outer};
  if (!RectHas(inner, p)) {
    // A point outside the inner rectangle is on the frame. It resizes only with a thick frame on a
    // window that is not maximised; otherwise it is plain border.
    if (!(w->style & WS_THICKFRAME) || (w->style & WS_MAXIMIZE)) return HTBORDER;
    // Points within one caption-button width plus the outer frame of a corner count as that
    // corner. The top and bottom edges are tested before the sides, so a corner point is never
    // reported as a side.
    int corner = GetSystemMetrics(SM_CXSIZE) + l.outer;
    bool left = p.x < inner.left, right = p.x >= inner.right;
    bool top = p.y < inner.top, bottom = p.y >= inner.bottom;
    bool nearLeft = p.x < corner, nearRight = p.x >= l.window.right - corner;
    bool nearTop = p.y < corner, nearBottom = p.y >= l.window.bottom - corner;
    if (top) return nearLeft ? HTTOPLEFT : nearRight ? HTTOPRIGHT : HTTOP;
    if (bottom) return nearLeft ? HTBOTTOMLEFT : nearRight ? HTBOTTOMRIGHT : HTBOTTOM;
    if (left) return nearTop ? HTTOPLEFT : nearBottom ? HTBOTTOMLEFT : HTLEFT;
    if (right) return nearTop ? HTTOPRIGHT : nearBottom ? HTBOTTOMRIGHT : HTRIGHT;
  }
  if (!RectEmpty(l.caption) && p.y < l.caption.bottom + 1 && p.y >= l.caption.top) {
    if (!RectEmpty(l.close) && RectHas(l.close, p)) return HTCLOSE;
    if (!RectEmpty(l.maxBox) && RectHas(l.maxBox, p)) return HTMAXBUTTON;
    if (!RectEmpty(l.minBox) && RectHas(l.minBox, p)) return HTMINBUTTON;
    if (!RectEmpty(l.sysMenu) && RectHas(l.sysMenu, p)) return HTSYSMENU;
    return HTCAPTION;
  }
  if (!RectEmpty(l.menu) && RectHas(l.menu, p)) return HTMENU;
  if (!RectEmpty(l.vscroll) && RectHas(l.vscroll, p)) return HTVSCROLL;
  if (!RectEmpty(l.hscroll) && RectHas(l.hscroll, p)) return HTHSCROLL;
  // The size box reports a grow box only when the window can be resized.
  if (!RectEmpty(l.sizeBox) && RectHas(l.sizeBox, p)) return (w->style & WS_THICKFRAME) ? HTGROWBOX : HTNOWHERE;
  return HTNOWHERE;  // inside the frame but on no part of it
}

}  // namespace win::detail

using namespace win::detail;

BOOL AdjustWindowRectEx(RECT* rc, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rc) return FALSE;
  // A window that is neither child nor popup always gets a caption, even when the style omits it.
  if ((style & (WS_CHILD | WS_POPUP)) == 0) style |= WS_CAPTION;
  int b = FrameWidth(style, exStyle);
  int cap = CaptionHeight(style, exStyle);
  rc->left -= b;
  rc->right += b;
  // The top grows by the frame, the caption and one menu band. For example, with a frame of 4, a
  // caption of 20 and a menu of 19, the top moves up 43 while the other sides move out 4.
  rc->top -= b + cap + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
  rc->bottom += b;
  return TRUE;
}
BOOL AdjustWindowRect(RECT* rc, DWORD style, BOOL menu) { return AdjustWindowRectEx(rc, style, menu, 0); }
