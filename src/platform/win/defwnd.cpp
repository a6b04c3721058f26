// Default handling of window messages.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/rtl/codepage.h"
#include "platform/win/internal.h"
#include "platform/win/nonclient.h"

namespace win::detail {

// Painting parts of the default procedure (painting.cpp).
LRESULT DefPaintMessage(Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
// Move, size and caption-button loops (sizemove.cpp).
void SysCommandMoveSize(HWND hwnd, WPARAM cmd, POINT start);
bool TrackCaptionButton(HWND hwnd, LRESULT hit);

namespace {

// Takes the window text from the creation name, ignoring a name given as a resource id; TRUE lets
// creation go on.
LRESULT DefNcCreate(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  if (lParam) {
    if (unicode) {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
    } else {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
      if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = rtl::AnsiToWide(cs->lpszName);
    }
  }
  return TRUE;
}

// A nonzero wParam means lParam points to NCCALCSIZE_PARAMS, whose first rectangle becomes the
// client rectangle; otherwise lParam is a single RECT converted in place.
LRESULT DefNcCalcSize(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  if (wParam) {
    auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
    if (p) p->rgrc[0] = DefClientFromWindow(w, p->rgrc[0]);
  } else if (lParam) {
    auto* r = reinterpret_cast<RECT*>(lParam);
    *r = DefClientFromWindow(w, *r);
  }
  return 0;
}

LRESULT DefNcHitTest(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  return DefNcHitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
}

// A null lParam clears the text. The frame is redrawn only when both caption bits are set, since
// only a caption shows the text.
LRESULT DefSetText(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  if (!lParam)
    w->text.clear();
  else if (unicode)
    w->text = reinterpret_cast<LPCWSTR>(lParam);
  else
    w->text = rtl::AnsiToWide(reinterpret_cast<LPCSTR>(lParam));
  if ((w->style & WS_CAPTION) == WS_CAPTION) RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOERASE | RDW_NOCHILDREN);
  return TRUE;
}

// wParam is the buffer size in characters, including the terminator. Unicode text "Hello" with
// size 4 gives "Hel" and returns 3.
LRESULT DefGetText(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  if (!lParam || wParam == 0) return 0;
  if (unicode) {
    auto* buf = reinterpret_cast<char16_t*>(lParam);
    size_t n = std::min(w->text.size(), size_t(wParam) - 1);
    std::copy(w->text.begin(), w->text.begin() + long(n), buf);
    buf[n] = 0;
    return LRESULT(n);
  }
  std::string a = rtl::WideToAnsi(w->text);
  auto* buf = reinterpret_cast<char*>(lParam);
  size_t cap = size_t(wParam) - 1, n = 0;
  while (n < a.size()) {
    // In the ANSI path the walk steps over a lead byte and its trail byte together, so a
    // double-byte character is never split. A lead byte at the very end of the string counts as
    // one byte.
    size_t step = (rtl::IsDBCSLeadByte(static_cast<unsigned char>(a[n])) && n + 1 < a.size()) ? 2 : 1;
    if (n + step > cap) break;
    n += step;
  }
  std::memcpy(buf, a.data(), n);
  buf[n] = 0;
  return LRESULT(n);
}

LRESULT DefGetTextLength(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  // The ANSI length is the byte count after conversion, not the character count.
  return unicode ? LRESULT(w->text.size()) : LRESULT(rtl::WideToAnsi(w->text).size());
}

LRESULT DefSetIcon(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  // The window's own icons, big for task switching and small for the
  // caption; the answer is the one replaced.
  if (wParam != ICON_BIG && wParam != ICON_SMALL) return 0;
  HICON& slot = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
  HICON old = slot;
  slot = reinterpret_cast<HICON>(lParam);
  if ((w->style & WS_CAPTION) == WS_CAPTION && old != slot)
    RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOERASE | RDW_NOCHILDREN);
  return LRESULT(old);
}

LRESULT DefGetIcon(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  // Only what WM_SETICON gave; ICON_SMALL2 falls back to the big icon.
  if (wParam == ICON_BIG) return LRESULT(w->iconBig);
  if (wParam == ICON_SMALL) return LRESULT(w->iconSmall);
  if (wParam == ICON_SMALL2) return LRESULT(w->iconSmall ? w->iconSmall : w->iconBig);
  return 0;
}

LRESULT DefClose(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  DestroyWindow(hwnd);
  return 0;
}

LRESULT DefPosChanging(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
  // Clamps a new size to the tracking limits for resizable or overlapped top-level windows that
  // are neither minimized nor maximized. With a minimum of 100, a maximum of 800 and cx 50, cx
  // becomes 100; the upper bound is never below 0.
  if (wp && !(wp->flags & SWP_NOSIZE) && ((w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD))) &&
      !(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
    MINMAXINFO mmi;
    GetMinMax(w, mmi);
    wp->cx = std::min<int>(std::max<int>(wp->cx, mmi.ptMinTrackSize.x), std::max<int>(0, mmi.ptMaxTrackSize.x));
    wp->cy = std::min<int>(std::max<int>(wp->cy, mmi.ptMinTrackSize.y), std::max<int>(0, mmi.ptMaxTrackSize.y));
  }
  return 0;
}

LRESULT DefPosChanged(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
  if (!wp) return 0;
  // The client rectangle in the parent's client coordinates, the form WM_MOVE and WM_SIZE report.
  RECT rc = ToParentClient(w, w->rcClient);
  if (!(wp->flags & SWP_NOCLIENTMOVE)) {
    Send(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(SHORT(rc.left)), WORD(SHORT(rc.top))), true);
    // The window is looked up again because the WM_MOVE handler may have destroyed it.
    if (!(w = W(hwnd))) return 0;
  }
  // WM_SIZE is also sent on a minimize, maximize or restore, even when the client size is
  // unchanged.
  if (!(wp->flags & SWP_NOCLIENTSIZE) || (wp->flags & SWP_STATECHANGED)) {
    WPARAM type = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    Send(hwnd, WM_SIZE, type, MAKELPARAM(WORD(rc.right - rc.left), WORD(rc.bottom - rc.top)), true);
  }
  return 0;
}

LRESULT DefActivated(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  // Takes focus on activation, unless the window is being deactivated, the high word marks it as
  // minimized, or its style is minimized.
  if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && !(w->style & WS_MINIMIZE)) SetFocus(hwnd);
  return 0;
}

// A child asks its parent first, and any nonzero answer from the parent wins.
LRESULT DefMouseActivate(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  if ((w->style & WS_CHILD) && w->parent) {
    LRESULT r = Send(w->parent->hwnd, WM_MOUSEACTIVATE, wParam, lParam, unicode);
    if (r) return r;
  }
  return MA_ACTIVATE;
}

// The parent gets the first chance, and TRUE ends the handling. The window is looked up again
// after the send, in case the parent's handler destroyed it.
LRESULT DefSetCursorShape(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  if ((w->style & WS_CHILD) && w->parent) {
    if (Send(w->parent->hwnd, WM_SETCURSOR, wParam, lParam, unicode)) return TRUE;
    if (!(w = W(hwnd))) return FALSE;
  }
  SHORT hit = SHORT(LOWORD(lParam));
  if (hit == HTERROR && (HIWORD(lParam) == WM_LBUTTONDOWN || HIWORD(lParam) == WM_RBUTTONDOWN)) MessageBeep(0);
  // In the client area the class cursor is used; other hit codes leave the cursor shape to others.
  if (hit == HTCLIENT && w->cls->cursor) {
    SetCursor(w->cls->cursor);
    return TRUE;
  }
  return FALSE;
}

LRESULT DefRightButtonUp(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ClientToScreen(hwnd, &pt);
  // Asks the window itself for a context menu at the click point in screen coordinates.
  Send(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), MAKELPARAM(WORD(SHORT(pt.x)), WORD(SHORT(pt.y))), unicode);
  return 0;
}

LRESULT DefNcRightButtonUp(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  if (wParam == WPARAM(HTCAPTION) || wParam == WPARAM(HTSYSMENU))
    Send(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), lParam, unicode);
  return 0;
}

LRESULT DefToParent(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  // Each ancestor's default procedure forwards again, so the message climbs the parent chain until
  // some handler takes it.
  if ((w->style & WS_CHILD) && w->parent) return Send(w->parent->hwnd, msg, wParam, lParam, unicode);
  return 0;
}

LRESULT DefNcLeftButtonDown(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  LRESULT hit = LRESULT(wParam);
  if (hit == HTCAPTION) {
    Window* t = TopLevelOf(w);
    // A click on a top-level caption activates the window before the move loop begins.
    if (t && t == w && CanActivate(w) && S().active != hwnd) Activate(w, WA_CLICKACTIVE, true);
    Send(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam, unicode);
  } else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
    // Maps the edge to a sizing direction: HTLEFT (10) gives SC_SIZE+1 and HTBOTTOMRIGHT (17)
    // gives SC_SIZE+8.
    Send(hwnd, WM_SYSCOMMAND, SC_SIZE + WPARAM(hit - HTLEFT + 1), lParam, unicode);
  } else if (hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON) {
    // The command is sent only if TrackCaptionButton returns true and the window still exists
    // afterwards.
    if (TrackCaptionButton(hwnd, hit) && (w = W(hwnd))) {
      WPARAM cmd = hit == HTCLOSE ? SC_CLOSE
                   : hit == HTMINBUTTON ? ((w->style & WS_MINIMIZE) ? SC_RESTORE : SC_MINIMIZE)
                   : (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE;
      Send(hwnd, WM_SYSCOMMAND, cmd, lParam, unicode);
    }
  } else {
    const win::NonClientParts& parts = win::GetNonClientParts();
    // Other hit codes go to the non-client press hook first; if it does not take them, a
    // system-menu click opens the mouse menu.
    if (parts.press && parts.press(hwnd, hit, pt)) return 0;
    if (hit == HTSYSMENU && W(hwnd)) Send(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTSYSMENU, lParam, unicode);
  }
  return 0;
}

LRESULT DefNcLeftDoubleClick(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  // Double-clicking the caption toggles maximize or restore, but only for top-level windows and
  // MDI children that have a maximize box.
  if (wParam == WPARAM(HTCAPTION) && (w->style & WS_MAXIMIZEBOX) &&
      (!(w->style & WS_CHILD) || (w->exStyle & WS_EX_MDICHILD))) {
    Send(hwnd, WM_SYSCOMMAND, (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) ? SC_RESTORE : SC_MAXIMIZE, lParam, unicode);
  } else if (wParam == WPARAM(HTSYSMENU) && (w->style & WS_SYSMENU)) {
    Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam, unicode);
  }
  return 0;
}

LRESULT DefSysCommand(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  // A CBT hook that returns nonzero cancels the command.
  if (HasHooks(WH_CBT) && CallHooks(WH_CBT, HCBT_SYSCOMMAND, wParam, lParam)) return 0;
  // The low four bits are masked off, so SC_MOVE+HTCAPTION (0xF012) is handled as SC_MOVE.
  WPARAM cmd = wParam & 0xFFF0;
  switch (cmd) {
    case SC_CLOSE:
      // CS_NOCLOSE on the class stops SC_CLOSE from closing the window.
      if (!(w->cls->style & CS_NOCLOSE)) Send(hwnd, WM_CLOSE, 0, 0, unicode);
      return 0;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
    case SC_MOVE:
    case SC_SIZE:
      SysCommandMoveSize(hwnd, wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case SC_MOUSEMENU:
    case SC_KEYMENU:
    case SC_HSCROLL:
    case SC_VSCROLL: {
      const win::NonClientParts& parts = win::GetNonClientParts();
      if (parts.sysCommand) parts.sysCommand(hwnd, wParam, lParam);
      return 0;
    }
    default: return 0;
  }
}

LRESULT DefKeyDown(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  // Any other key cancels a pending lone Alt, so Alt with another key does not open the menu.
  S().altAlone = false;
  return 0;
}

LRESULT DefSysKeyDown(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  if (wParam == VK_MENU) {
    // Bit 0x4000 of the high word marks a repeat; elsewhere in this file, 0x2000 means Alt is
    // held.
    if (!(HIWORD(lParam) & 0x4000)) S().altAlone = true;  // not a repeat
  } else {
    S().altAlone = false;
  }
  if (wParam == VK_F4 && (HIWORD(lParam) & 0x2000)) {
    Window* t = TopLevelOf(w);
    if (t) Send(t->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0, unicode);
  }
  return 0;
}

LRESULT DefSysKeyUp(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  // Alt pressed and released alone, or F10, opens the menu band by keyboard.
  if ((wParam == VK_MENU && S().altAlone) || wParam == VK_F10) {
    S().altAlone = false;
    Window* t = TopLevelOf(w);
    if (t) Send(t->hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0, unicode);
  }
  return 0;
}

LRESULT DefSysChar(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  Window* t = TopLevelOf(w);
  // Alt with a character opens the keyboard menu with that character as lParam, except for Tab and
  // Escape.
  if (t && (HIWORD(lParam) & 0x2000) && wParam != VK_TAB && wParam != VK_ESCAPE)
    Send(t->hwnd, WM_SYSCOMMAND, SC_KEYMENU, wParam == ' ' ? LPARAM(' ') : LPARAM(wParam), unicode);
  return 0;
}

LRESULT DefCancelMode(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  const win::NonClientParts& parts = win::GetNonClientParts();
  if (parts.cancelMode) parts.cancelMode(hwnd);
  // Capture is released only if this window holds it.
  if (S().capture == hwnd) ReleaseCapture();
  return 0;
}

LRESULT DefQueryEndSession(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  return TRUE;
}

LRESULT DefShowWindow(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  // Owned popups follow their owner being minimised or restored.
  return 0;
}

LRESULT DefNotifyFormat(HWND hwnd, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  // 2 and 1 are the Unicode and ANSI answers of WM_NOTIFYFORMAT, chosen by which procedure form is
  // running.
  return unicode ? 2 : 1;
}

using DefHandler = LRESULT (*)(HWND, Window*, UINT, WPARAM, LPARAM, bool);

// The messages the default procedure answers, each by its own handler.
const std::unordered_map<UINT, DefHandler>& DefHandlers() {
  // Built once on first use; messages missing from the table get 0.
  static const std::unordered_map<UINT, DefHandler> handlers{
      {WM_NCCREATE, &DefNcCreate},
      {WM_NCCALCSIZE, &DefNcCalcSize},
      {WM_NCHITTEST, &DefNcHitTest},
      {WM_SETTEXT, &DefSetText},
      {WM_GETTEXT, &DefGetText},
      {WM_GETTEXTLENGTH, &DefGetTextLength},
      {WM_SETICON, &DefSetIcon},
      {WM_GETICON, &DefGetIcon},
      {WM_CLOSE, &DefClose},
      {WM_WINDOWPOSCHANGING, &DefPosChanging},
      {WM_WINDOWPOSCHANGED, &DefPosChanged},
      {WM_ACTIVATE, &DefActivated},
      {WM_MOUSEACTIVATE, &DefMouseActivate},
      {WM_SETCURSOR, &DefSetCursorShape},
      {WM_RBUTTONUP, &DefRightButtonUp},
      {WM_NCRBUTTONUP, &DefNcRightButtonUp},
      {WM_CONTEXTMENU, &DefToParent},
      {WM_MOUSEWHEEL, &DefToParent},
      {WM_NCLBUTTONDOWN, &DefNcLeftButtonDown},
      {WM_NCLBUTTONDBLCLK, &DefNcLeftDoubleClick},
      {WM_SYSCOMMAND, &DefSysCommand},
      {WM_KEYDOWN, &DefKeyDown},
      {WM_SYSKEYDOWN, &DefSysKeyDown},
      {WM_SYSKEYUP, &DefSysKeyUp},
      {WM_SYSCHAR, &DefSysChar},
      {WM_CANCELMODE, &DefCancelMode},
      {WM_QUERYENDSESSION, &DefQueryEndSession},
      {WM_SHOWWINDOW, &DefShowWindow},
      {WM_NOTIFYFORMAT, &DefNotifyFormat},
  };
  return handlers;
}

}  // namespace

LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  Window* w = W(hwnd);
  if (!w) return 0;
  bool handled = false;
  // Painting messages are tried first; handled tells whether that code answered the message.
  LRESULT painted = DefPaintMessage(w, msg, wParam, lParam, handled);
  if (handled) return painted;
  const auto& handlers = DefHandlers();
  const auto it = handlers.find(msg);
  return it == handlers.end() ? 0 : it->second(hwnd, w, msg, wParam, lParam, unicode);
}

}  // namespace win::detail

using namespace win::detail;

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefProc(hwnd, msg, wParam, lParam, true);
}
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefProc(hwnd, msg, wParam, lParam, false);
}
