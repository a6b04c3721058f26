// "msctls_statusbar32": the status bar window. Parts with texts (tabs in a
// text centre or right-align what follows), a simple mode with one text of
// its own, a size grip, and the placement along the parent's bottom edge.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/commctrl_internal.h"
#include "platform/controls/controls.h"

namespace commctrl {
namespace {

// SB_GETBORDERS reports these three values. kVBorder is the top inset of every part and counts
// twice in BarHeight.
constexpr int kHBorder = 0, kVBorder = 2, kGap = 2;

// right is the part's right edge in client pixels, as given by SB_SETPARTS; -1 means the part
// reaches the client's right edge. type holds the SBT_* flags taken from the high byte of
// SB_SETTEXT's wParam.
struct Part {
  int right = -1;
  std::u16string text;
  UINT type = 0;
  LPARAM data = 0;  // of an owner-drawn part: the value SB_SETTEXT brought
  HICON icon = nullptr;
  std::u16string tip;
};

// parts starts with one part, so index 0 is valid before any SB_SETPARTS. simple is the text shown
// in simple mode and is kept apart, so the parts keep their texts while simple mode is on.
struct StatusBar {
  std::vector<Part> parts{Part{}};
  Part simple;
  bool isSimple = false;
  int minHeight = 0;
  HFONT font = nullptr;
  COLORREF bk = CLR_DEFAULT;
  bool unicodeNotify = true;
};

StateTable<StatusBar>& States() {
  static StateTable<StatusBar> t;
  return t;
}

int GripSize() { return GetSystemMetrics(SM_CXVSCROLL); }

// Example: a 16-pixel font gives 16+4+4=24. An SB_SETMINHEIGHT of 30 gives 30+4=34, and the larger
// value wins.
int BarHeight(StatusBar* s) {
  int text = FontHeight(s->font) + 2 * kVBorder + 4;
  return std::max(text, s->minHeight + 2 * kVBorder);
}

// The rectangle of part i in client coordinates.
RECT PartRect(HWND hwnd, StatusBar* s, size_t i) {
  RECT client;
  GetClientRect(hwnd, &client);
  RECT rc;
  rc.top = kVBorder;
  rc.bottom = client.bottom;
  if (s->isSimple) {
    rc.left = kHBorder;
    rc.right = client.right - kHBorder;
    return rc;
  }
  // A part starts kGap pixels past the previous part's right edge, clamped to the client width. A
  // previous part set to -1 pushes this part to the client's right edge. Example: rights
  // {100,200,-1} in a 300-wide client give 0..100, 202..200→202..202? no, 202..200 is clamped
  // below, and the last part spans 202..300 when the middle right is 200.
  rc.left = i == 0 ? kHBorder : std::min(int(client.right), s->parts[i - 1].right < 0 ? int(client.right) : s->parts[i - 1].right + kGap);
  int r = s->parts[i].right;
  // A right edge of -1, or one beyond the client, ends at the client's right edge.
  rc.right = (r < 0 || r > client.right) ? client.right - kHBorder : r;
  // A part never gets a negative width. It collapses to zero width at its left edge.
  if (rc.right < rc.left) rc.right = rc.left;
  return rc;
}

// Follows the parent's client width along its bottom (or top) edge.
void Reposition(HWND hwnd, StatusBar* s) {
  DWORD style = StyleOf(hwnd);
  HWND parent = GetParent(hwnd);
  // With CCS_NOPARENTALIGN or CCS_NORESIZE the caller places the bar, and this function does
  // nothing.
  if (!parent || (style & CCS_NOPARENTALIGN) || (style & CCS_NORESIZE)) return;
  RECT pc;
  GetClientRect(parent, &pc);
  int h = BarHeight(s);
  // CCS_BOTTOM includes the bit of CCS_TOP, so masking with CCS_BOTTOM and comparing to CCS_TOP
  // separates the two. With neither flag set, the bar goes to the bottom.
  bool top = (style & CCS_BOTTOM) == CCS_TOP;
  SetWindowPos(hwnd, nullptr, 0, top ? 0 : pc.bottom - h, pc.right, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void DrawPartText(HDC dc, StatusBar* s, const Part& p, RECT rc) {
  // The text is kept 2 pixels inside each side of the part's edge.
  InflateRect(&rc, -2, 0);
  // Up to three tab-separated pieces: left, centred, right.
  std::u16string pieces[3];
  int k = 0;
  // Only the first two tabs split the text. Later tabs stay in the right-hand piece as characters;
  // for example "a\tb\tc\td" gives "a", "b" and "c\td". All three pieces share the whole part
  // rectangle, so long pieces can overlap.
  for (char16_t c : p.text) {
    if (c == u'\t' && !(p.type & SBT_NOTABPARSING) && k < 2)
      ++k;
    else
      pieces[k].push_back(c);
  }
  const UINT align[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
  for (int i = 0; i < 3; ++i)
    if (!pieces[i].empty())
      DrawTextIn(dc, s->font, pieces[i], rc, align[i] | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS,
                 GetSysColor(COLOR_BTNTEXT));
}

void Paint(HWND hwnd, StatusBar* s, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  if (s->bk == CLR_DEFAULT)
    FillSys(dc, client, COLOR_BTNFACE);
  else
    FillSolid(dc, client, s->bk);
  // Simple mode draws only the simple text, across the full width. PartRect ignores i in that
  // mode.
  size_t n = s->isSimple ? 1 : s->parts.size();
  for (size_t i = 0; i < n; ++i) {
    const Part& p = s->isSimple ? s->simple : s->parts[i];
    RECT rc = PartRect(hwnd, s, i);
    if (!(p.type & SBT_NOBORDERS)) {
      RECT e = rc;
      // SBT_POPOUT gives a raised edge. Any other part gets a sunken edge unless SBT_NOBORDERS is
      // set.
      DrawEdge(dc, &e, (p.type & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
    }
    if (p.type & SBT_OWNERDRAW) {
      // The parent draws the part, told its index, rectangle and value.
      DRAWITEMSTRUCT dis;
      dis.CtlID = UINT(GetDlgCtrlID(hwnd));
      // itemID is the part index, or SB_SIMPLEID for the simple text. itemData carries the lParam
      // that SB_SETTEXT brought.
      dis.itemID = s->isSimple ? UINT(SB_SIMPLEID) : UINT(i);
      dis.hwndItem = hwnd;
      dis.hDC = dc;
      dis.rcItem = rc;
      dis.itemData = ULONG_PTR(p.data);
      if (HWND target = NotifyTarget(hwnd)) SendMessageW(target, WM_DRAWITEM, WPARAM(dis.CtlID), LPARAM(&dis));
      continue;
    }
    DrawPartText(dc, s, p, rc);
  }
  // The grip is drawn last, over the bottom-right corner of whatever part lies there.
  if (StyleOf(hwnd) & SBARS_SIZEGRIP) {
    int g = GripSize();
    RECT grip{client.right - g, client.bottom - g, client.right, client.bottom};
    DrawFrameControl(dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  }
}

// An owner-drawn part's lParam is the parent's value, not a text.
LRESULT SetText(HWND hwnd, StatusBar* s, WPARAM w, LPARAM lParam, bool wide) {
  // wParam packs the part index in its low byte and the SBT_* flags in its high byte. For example,
  // 0x0202 sets part 2 with SBT_POPOUT.
  size_t index = LOBYTE(w);
  UINT type = UINT(w) & 0xFF00;
  Part* p = nullptr;
  if (index == SB_SIMPLEID)
    p = &s->simple;
  else if (index < s->parts.size())
    p = &s->parts[index];
  // An index beyond the parts, other than SB_SIMPLEID, fails with no change.
  if (!p) return FALSE;
  // Each call replaces the type, the data and the text together. A null lParam on a text part
  // leaves the text empty.
  p->type = type;
  p->data = 0;
  p->text.clear();
  if (type & SBT_OWNERDRAW) {
    p->data = lParam;
  } else if (lParam) {
    p->text = wide ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : FromAnsi(reinterpret_cast<LPCSTR>(lParam));
    // Control characters other than the tab show (and read back) as spaces.
    for (char16_t& c : p->text)
      if (c < 0x20 && c != u'\t') c = u' ';
  }
  InvalidateRect(hwnd, nullptr, FALSE);
  return TRUE;
}

// This is the shared lookup for the getters and for the icon and tip messages. It uses the same
// low-byte index as SetText and gives null for an index out of range.
const Part* PartAt(StatusBar* s, WPARAM w) {
  size_t index = LOBYTE(w);
  if (index == SB_SIMPLEID) return &s->simple;
  return index < s->parts.size() ? &s->parts[index] : nullptr;
}

LRESULT StatusBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  StatusBar* s = States().Get(hwnd);
  if (msg == WM_NCCREATE) {
    States().Create(hwnd);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  if (!s) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      // The state is dropped, and the message then falls through to DefWindowProcW at the end of
      // the function.
      States().Drop(hwnd);
      break;
    case WM_CREATE: {
      s->unicodeNotify = QueryUnicodeNotify(hwnd);
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      // The window name becomes part 0's text directly, with type 0 and without the
      // control-character replacement that SetText does.
      if (cs && cs->lpszName) s->parts[0].text = cs->lpszName;
      Reposition(hwnd, s);
      return 0;
    }
    case WM_SIZE:
      // The parent forwards its own WM_SIZE; the bar then follows the parent.
      if (!(StyleOf(hwnd) & CCS_NORESIZE)) {
        RECT wr;
        GetWindowRect(hwnd, &wr);
        HWND parent = GetParent(hwnd);
        RECT pc{};
        if (parent) GetClientRect(parent, &pc);
        // The bar is repositioned only when its size differs from the parent's width or from
        // BarHeight. That limits repeated SetWindowPos calls, since SetWindowPos can itself send
        // WM_SIZE.
        if (parent && (wr.right - wr.left != pc.right || wr.bottom - wr.top != BarHeight(s))) Reposition(hwnd, s);
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      // The bar's height depends on the font, so a new font places the bar again.
      Reposition(hwnd, s);
      if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return LRESULT(s->font);
    case WM_SETTEXT: {
      // The default handler keeps the window text for WM_GETTEXT. Part 0 then gets the same text
      // with type 0.
      DefWindowProcW(hwnd, msg, wParam, lParam);
      SetText(hwnd, s, 0, lParam, true);
      return TRUE;
    }
    case WM_NCHITTEST: {
      if (StyleOf(hwnd) & SBARS_SIZEGRIP) {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hwnd, &pt);
        RECT c;
        GetClientRect(hwnd, &c);
        int g = GripSize();
        // Only the grip square in the bottom-right corner reports HTBOTTOMRIGHT. Every other point
        // gets the default answer.
        if (pt.x >= c.right - g && pt.y >= c.bottom - g) return HTBOTTOMRIGHT;
      }
      break;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      PaintScope ps(hwnd, wParam);
      if (ps.dc()) Paint(hwnd, s, ps.dc());
      return 0;
    }
    case WM_LBUTTONUP:
      SendNotifyCode(hwnd, NM_CLICK);
      return 0;
    case WM_LBUTTONDBLCLK:
      SendNotifyCode(hwnd, NM_DBLCLK);
      return 0;
    case WM_RBUTTONUP:
      SendNotifyCode(hwnd, NM_RCLICK);
      return 0;
    case SB_SETPARTS: {
      int n = int(wParam);
      // The count must be 1..256, and lParam must point to that many ints. Parts that remain keep
      // their texts; added parts start empty.
      if (n < 1 || n > 256 || !lParam) return FALSE;
      const int* rights = reinterpret_cast<const int*>(lParam);
      s->parts.resize(size_t(n));
      for (int i = 0; i < n; ++i) s->parts[size_t(i)].right = rights[i];
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    case SB_GETPARTS: {
      if (lParam) {
        int* out = reinterpret_cast<int*>(lParam);
        // At most wParam right edges are copied out. The return value is always the total number
        // of parts.
        for (size_t i = 0; i < std::min(size_t(wParam), s->parts.size()); ++i) out[i] = s->parts[i].right;
      }
      return LRESULT(s->parts.size());
    }
    case SB_GETBORDERS:
      if (lParam) {
        int* b = reinterpret_cast<int*>(lParam);
        b[0] = kHBorder;
        b[1] = kVBorder;
        b[2] = kGap;
      }
      return TRUE;
    case SB_SETMINHEIGHT:
      // The new height applies at the next Reposition, which happens on a font change or a size
      // mismatch in WM_SIZE.
      s->minHeight = int(wParam);
      return 0;
    case SB_SIMPLE: {
      bool on = wParam != 0;
      // SBN_SIMPLEMODECHANGE is sent only when the mode actually changes.
      if (on != s->isSimple) {
        s->isSimple = on;
        SendNotifyCode(hwnd, SBN_SIMPLEMODECHANGE);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    }
    case SB_ISSIMPLE:
      return s->isSimple;
    case SB_GETRECT: {
      size_t i = size_t(wParam);
      if (!lParam) return FALSE;
      // In simple mode only index 0 or SB_SIMPLEID is accepted, and both give the full-width
      // rectangle.
      if (s->isSimple ? i != 0 && wParam != SB_SIMPLEID : i >= s->parts.size()) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = PartRect(hwnd, s, s->isSimple ? 0 : i);
      return TRUE;
    }
    case SB_SETTEXTW: return SetText(hwnd, s, wParam, lParam, true);
    case SB_SETTEXTA: return SetText(hwnd, s, wParam, lParam, false);
    case SB_GETTEXTW:
    case SB_GETTEXTA:
    case SB_GETTEXTLENGTHW:
    case SB_GETTEXTLENGTHA: {
      const Part* p = PartAt(s, wParam);
      if (!p) return 0;
      // An owner-drawn part answers its value instead of a text.
      if (p->type & SBT_OWNERDRAW) {
        // For an owner-drawn part, SB_GETTEXT returns the stored data value. The length messages
        // return length 0 with the type in the high word.
        if (msg == SB_GETTEXTW || msg == SB_GETTEXTA) return p->data;
        return MAKELRESULT(0, WORD(p->type));
      }
      // The A messages count ANSI chars and the W messages count UTF-16 units. The low word of the
      // result is that length and the high word holds the SBT_* type. A caller's buffer must hold
      // the length plus one terminator.
      size_t len = (msg == SB_GETTEXTA || msg == SB_GETTEXTLENGTHA) ? ToAnsi(p->text).size() : p->text.size();
      if (lParam && msg == SB_GETTEXTW) {
        auto* out = reinterpret_cast<char16_t*>(lParam);
        std::copy(p->text.begin(), p->text.end(), out);
        out[p->text.size()] = 0;
      }
      if (lParam && msg == SB_GETTEXTA) {
        std::string a = ToAnsi(p->text);
        auto* out = reinterpret_cast<char*>(lParam);
        std::copy(a.begin(), a.end(), out);
        out[a.size()] = 0;
      }
      return MAKELRESULT(WORD(len), WORD(p->type));
    }
    case SB_SETICON: {
      // PartAt returns a pointer into the mutable state, so casting away const here only allows
      // the write.
      Part* p = const_cast<Part*>(PartAt(s, wParam));
      if (!p) return FALSE;
      p->icon = reinterpret_cast<HICON>(lParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    case SB_GETICON: {
      const Part* p = PartAt(s, wParam);
      return p ? LRESULT(p->icon) : 0;
    }
    case SB_SETTIPTEXTW:
    case SB_SETTIPTEXTA: {
      Part* p = const_cast<Part*>(PartAt(s, wParam));
      if (p)
        p->tip = msg == SB_SETTIPTEXTW ? std::u16string(reinterpret_cast<LPCWSTR>(lParam))
                                       : FromAnsi(reinterpret_cast<LPCSTR>(lParam));
      return 0;
    }
    case SB_GETTIPTEXTW: {
      const Part* p = PartAt(s, LOWORD(wParam));
      // LOWORD of wParam is the part index and HIWORD is the caller's buffer size.
      if (p) CopyOut(p->tip, reinterpret_cast<char16_t*>(lParam), HIWORD(wParam));
      return 0;
    }
    case SB_GETTIPTEXTA: {
      const Part* p = PartAt(s, LOWORD(wParam));
      if (p) CopyOut(p->tip, reinterpret_cast<char*>(lParam), HIWORD(wParam));
      return 0;
    }
    case SB_SETBKCOLOR: {
      COLORREF old = s->bk;
      s->bk = COLORREF(lParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      // The previous colour is returned. CLR_DEFAULT makes Paint use the button-face system
      // colour.
      return old;
    }
    case CCM_SETUNICODEFORMAT: {
      bool old = s->unicodeNotify;
      s->unicodeNotify = wParam != 0;
      return old;
    }
    case CCM_GETUNICODEFORMAT:
      return s->unicodeNotify;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterStatusBarClass() {
  // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK, and so for NM_DBLCLK.
  RegisterControlClass(STATUSCLASSNAMEW, &StatusBarProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

}  // namespace commctrl
