// The "Static" class: text (left, centred, right, simple, no word wrap,
// ellipses), rectangles and frames, etched lines, owner-drawn statics and
// bitmaps. It takes no focus; with SS_NOTIFY clicks reach the parent.
#include "platform/controls/ctlcommon.h"

namespace ctl {
namespace {

struct StaticState {
  HFONT font = nullptr;
  HANDLE image = nullptr;
};

StateTable<StaticState>& States() {
  static StateTable<StaticState> t;
  return t;
}

// Painting runs in three stages. Rectangle, frame, etched and owner-drawn types return before any
// background is filled. Bitmaps fill the parent's brush and then blit. Text types fill and then
// call DrawTextW. SS_ICON gets only the background.
void PaintStatic(HWND hwnd, StaticState* st, HDC dc) {
  DWORD style = StyleOf(hwnd);
  // SS_TYPEMASK isolates the type field. SS_NOTIFY, SS_NOPREFIX, SS_CENTERIMAGE and the ellipsis
  // bits are flags outside it and are tested on the full style further down.
  DWORD type = style & SS_TYPEMASK;
  RECT rc;
  GetClientRect(hwnd, &rc);
  SelectObject(dc, ControlFont(st->font));
  bool enabled = IsWindowEnabled(hwnd);

  // These shapes use only system colours. They ignore the window text, the font, the enabled state
  // and the parent's WM_CTLCOLORSTATIC brush.
  switch (type) {
    case SS_BLACKRECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_3DDKSHADOW)); return;
    case SS_GRAYRECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITERECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); return;
    case SS_BLACKFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_3DDKSHADOW)); return;
    case SS_GRAYFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITEFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); return;
    case SS_ETCHEDHORZ: DrawEdge(dc, &rc, EDGE_ETCHED, BF_TOP); return;
    case SS_ETCHEDVERT: DrawEdge(dc, &rc, EDGE_ETCHED, BF_LEFT); return;
    case SS_ETCHEDFRAME: DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT); return;
    // The parent draws the whole client area through WM_DRAWITEM. Item id 0 is passed, and the
    // only state it can receive is ODS_DISABLED.
    case SS_OWNERDRAW: {
      UINT state = enabled ? 0 : ODS_DISABLED;
      SendDrawItem(hwnd, ODT_STATIC, 0, ODA_DRAWENTIRE, state, dc, rc, 0);
      return;
    }
    default:
      break;
  }

  // The parent's WM_CTLCOLORSTATIC answer fills the whole client area first. The TRANSPARENT text
  // drawn later sits on this brush and keeps any text colour the handler set on the DC.
  HBRUSH br = ControlColor(hwnd, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &rc, br);
  // The bitmap is copied at its own size and is never stretched. Parts outside the client area are
  // clipped.
  if (type == SS_BITMAP) {
    HBITMAP bm = static_cast<HBITMAP>(st->image);
    if (!bm) return;
    BITMAP info;
    if (!GetObjectW(bm, sizeof(info), &info)) return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bm);
    int x = 0, y = 0;
    // Example: a 100x40 client and a 60x20 bitmap give x=20, y=10. A bitmap larger than the client
    // gets negative offsets, so it is cropped evenly on both sides.
    if (style & SS_CENTERIMAGE) {
      x = (rc.right - info.bmWidth) / 2;
      y = (rc.bottom - info.bmHeight) / 2;
    }
    BitBlt(dc, x, y, info.bmWidth, info.bmHeight, mem, 0, 0, SRCCOPY);
    // The previous bitmap is selected back into the memory DC before DeleteDC, so the caller's
    // bitmap is no longer held by it. Nothing here deletes the bitmap itself.
    SelectObject(mem, old);
    DeleteDC(mem);
    return;
  }
  if (type == SS_ICON) return;

  // Empty text leaves only the background fill from above.
  std::u16string text = WindowText(hwnd);
  if (text.empty()) return;
  UINT fmt = DT_EXPANDTABS;
  // SS_LEFT and any type not listed fall to the default case: left-aligned with word wrapping.
  switch (type) {
    case SS_CENTER: fmt |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: fmt |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: fmt |= DT_SINGLELINE; break;
    case SS_LEFTNOWORDWRAP: fmt |= DT_LEFT; break;
    default: fmt |= DT_LEFT | DT_WORDBREAK; break;
  }
  if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
  // Any ellipsis style forces a single line and clears DT_WORDBREAK. For example, SS_CENTER with
  // SS_ENDELLIPSIS draws one centred line, cut with "..." when it is too wide.
  switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS: fmt |= DT_END_ELLIPSIS | DT_SINGLELINE; fmt &= ~UINT(DT_WORDBREAK); break;
    case SS_PATHELLIPSIS: fmt |= DT_PATH_ELLIPSIS | DT_SINGLELINE; fmt &= ~UINT(DT_WORDBREAK); break;
    case SS_WORDELLIPSIS: fmt |= DT_WORD_ELLIPSIS | DT_SINGLELINE; fmt &= ~UINT(DT_WORDBREAK); break;
    default: break;
  }
  // DT_VCENTER has an effect only with DT_SINGLELINE, so wrapped text stays top-aligned even with
  // SS_CENTERIMAGE.
  if ((style & SS_CENTERIMAGE) && (fmt & DT_SINGLELINE)) fmt |= DT_VCENTER;
  SetBkMode(dc, TRANSPARENT);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextW(dc, text.c_str(), int(text.size()), &rc, fmt);
}

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The state is looked up before the WM_NCCREATE test. Messages that arrive before WM_NCCREATE,
  // or after WM_NCDESTROY, find no state and go straight to DefWindowProcW.
  StaticState* st = States().Get(hwnd);
  if (msg == WM_NCCREATE) {
    States().Create(hwnd);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  if (!st) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      // The entry is dropped before default processing, so any message that arrives later takes
      // the no-state path above.
      States().Drop(hwnd);
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_NCHITTEST:
      // Statics are transparent to the mouse unless they notify.
      return (StyleOf(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_ERASEBKGND:
      // Reporting the background as erased leaves all filling to PaintStatic, which fills every
      // pixel itself.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      // A single path serves WM_PAINT and WM_PRINTCLIENT. When no DC is obtained, nothing is
      // drawn.
      PaintScope ps(hwnd, wParam);
      if (ps.dc()) PaintStatic(hwnd, st, ps.dc());
      return 0;
    }
    case WM_SETFONT:
      // Only the handle is stored. The low word of lParam asks for an immediate repaint.
      st->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return LRESULT(st->font);
    case WM_SETTEXT:
    case WM_ENABLE: {
      // The default handler stores the new text or enabled state first, so that the repaint reads
      // the new value.
      LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_LBUTTONDOWN:
      if (StyleOf(hwnd) & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (StyleOf(hwnd) & SS_NOTIFY) NotifyParent(hwnd, STN_DBLCLK);
      return 0;
    case STM_SETIMAGE:
    case STM_SETICON: {
      HANDLE old = st->image;
      // One slot holds either kind of handle. STM_SETICON takes its handle from wParam,
      // STM_SETIMAGE from lParam. The previous handle is returned to the caller and is not
      // destroyed here.
      st->image = reinterpret_cast<HANDLE>(msg == STM_SETICON ? wParam : lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return LRESULT(old);
    }
    case STM_GETIMAGE:
    case STM_GETICON:
      return LRESULT(st->image);
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterStaticClass() {
  WNDCLASSW wc;
  // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive at all, and so for STN_DBLCLK.
  wc.style = CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS;
  wc.lpfnWndProc = ControlProcW(&StaticProc);
  wc.lpszClassName = u"Static";
  RegisterClassW(&wc);
}

}  // namespace ctl
