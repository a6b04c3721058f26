// "tooltips_class32": the tool-tip window. Tools are rectangles of windows
// (or whole windows with TTF_IDISHWND); relayed mouse messages start the
// initial delay, after which the tip pops up beside the cursor with the
// tool's text, asked from its owner by TTN_NEEDTEXT when it is a callback.
// Tracking tools are shown and placed by the caller.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/commctrl_internal.h"

namespace commctrl {
namespace {

// Timer ids: the show timer runs the initial delay after the cursor enters a tool, and the hide
// timer runs the auto-pop delay once a tip is up.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kHideTimer = 2;

// A tool is known by its hwnd and id pair, which is all Find compares; with TTF_IDISHWND the id
// holds the tool's own window handle and its rect plays no part in hit testing.
struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect;
  std::u16string text;
  // Set when the text pointer given was the callback marker -1; the text is then asked from the
  // owner each time it is needed, and the stored text stays empty.
  bool callback = false;
  LPARAM lParam = 0;
};

// Per-window state, created in the state table on WM_NCCREATE and dropped on WM_NCDESTROY; the
// three index fields point into tools, so removing a tool must reset them.
struct ToolTip {
  std::vector<Tool> tools;
  bool active = true;
  int current = -1;   // the tool under the cursor
  int shown = -1;     // the tool whose tip is up
  int tracking = -1;  // the tracking tool that is active
  // Delays in milliseconds: initial arms the show timer and autopop arms the hide timer.
  UINT initial = 500, autopop = 5000, reshow = 100;
  // CLR_DEFAULT stands for the system info colours, which are looked up at paint and get time
  // rather than stored.
  COLORREF bk = CLR_DEFAULT, text = CLR_DEFAULT;
  int maxWidth = -1;
  RECT margin{};
  HFONT font = nullptr;
  // The text captured when the tip was shown, so painting sends no notifications; TTM_UPDATE and
  // TTM_UPDATETIPTEXT refresh it.
  std::u16string shownText;
};

StateTable<ToolTip>& States() {
  static StateTable<ToolTip> t;
  return t;
}

// Linear search on hwnd and uId only, so one template serves the wide and ANSI structures; it
// returns the first match, so a second tool added with the same pair is never found, and -1 on a
// null pointer or no match.
template <class INFO>
int Find(ToolTip* tt, const INFO* ti) {
  if (!ti) return -1;
  for (size_t i = 0; i < tt->tools.size(); ++i)
    if (tt->tools[i].hwnd == ti->hwnd && tt->tools[i].id == ti->uId) return int(i);
  return -1;
}

template <class INFO>
void ReadTool(Tool& t, const INFO* ti) {
  t.flags = ti->uFlags;
  t.hwnd = ti->hwnd;
  t.id = ti->uId;
  t.rect = ti->rect;
  t.lParam = ti->lParam;
  t.callback = reinterpret_cast<intptr_t>(ti->lpszText) == -1;
  t.text.clear();
  // A resource id in place of a string is not loaded, so such a tool has no text; wide text is
  // copied as is and ANSI text is converted.
  if (!t.callback && ti->lpszText && !IS_INTRESOURCE(ti->lpszText)) {
    if constexpr (std::is_same_v<decltype(ti->lpszText), LPWSTR>)
      t.text = ti->lpszText;
    else
      t.text = FromAnsi(ti->lpszText);
  }
}

template <class INFO>
void WriteTool(const Tool& t, INFO* ti) {
  ti->uFlags = t.flags;
  ti->hwnd = t.hwnd;
  ti->uId = t.id;
  ti->rect = t.rect;
  ti->lParam = t.lParam;
  // Text goes out only into a real buffer, capped at 80 characters; a null pointer, a resource id
  // or the callback marker leaves the caller's field as it was.
  if (ti->lpszText && !IS_INTRESOURCE(ti->lpszText) && reinterpret_cast<intptr_t>(ti->lpszText) != -1) {
    if constexpr (std::is_same_v<decltype(ti->lpszText), LPWSTR>)
      CopyOut(t.text, ti->lpszText, 80);
    else
      CopyOut(t.text, ti->lpszText, 80);
  }
}

// The text to show: stored, or asked from the tool's owner.
std::u16string TextOf(HWND hwnd, const Tool& t) {
  if (!t.callback) return t.text;
  // The window the tool was added for; a tool window's parent when none.
  HWND owner = t.hwnd;
  // A window tool added without an hwnd sends its request to the parent of the tool window; with
  // neither, the text is empty.
  if (!owner && (t.flags & TTF_IDISHWND)) owner = GetParent(reinterpret_cast<HWND>(t.id));
  if (!owner) return {};
  // WM_NOTIFYFORMAT decides the structure: any answer other than NFR_ANSI gets the wide form.
  bool wide = SendMessageW(owner, WM_NOTIFYFORMAT, WPARAM(hwnd), NF_QUERY) != NFR_ANSI;
  if (wide) {
    NMTTDISPINFOW di;
    di.hdr.hwndFrom = hwnd;
    di.hdr.idFrom = t.id;
    di.hdr.code = TTN_GETDISPINFOW;
    di.uFlags = t.flags;
    di.lParam = t.lParam;
    SendMessageW(owner, WM_NOTIFY, t.id, LPARAM(&di));
    const char16_t* p = di.lpszText ? di.lpszText : di.szText;
    // A resource id or the callback marker given back as the answer yields empty text, which makes
    // Show do nothing.
    if (IS_INTRESOURCE(p) || reinterpret_cast<intptr_t>(p) == -1) return {};
    return std::u16string(p);
  }
  NMTTDISPINFOA di;
  di.hdr.hwndFrom = hwnd;
  di.hdr.idFrom = t.id;
  di.hdr.code = TTN_GETDISPINFOA;
  di.uFlags = t.flags;
  di.lParam = t.lParam;
  SendMessageW(owner, WM_NOTIFY, t.id, LPARAM(&di));
  const char* p = di.lpszText ? di.lpszText : di.szText;
  if (IS_INTRESOURCE(p) || reinterpret_cast<intptr_t>(p) == -1) return {};
  return FromAnsi(p);
}

// The text extent plus 4 pixels of padding on the left and right and 2 above and below, plus the
// margins; for example, text of 60 by 13 with zero margins gives a 68 by 17 bubble.
SIZE BubbleSize(ToolTip* tt, const std::u16string& text) {
  SIZE sz = TextExtent(nullptr, tt->font, text);
  sz.cx += 8 + tt->margin.left + tt->margin.right;
  sz.cy += 4 + tt->margin.top + tt->margin.bottom;
  return sz;
}

// Returns without effect for an index out of range or empty text, leaving shown unchanged; the
// timer handler tests shown afterwards to decide whether to arm auto-pop.
void Show(HWND hwnd, ToolTip* tt, int index, POINT at) {
  if (index < 0 || index >= int(tt->tools.size())) return;
  std::u16string text = TextOf(hwnd, tt->tools[size_t(index)]);
  if (text.empty()) return;
  tt->shownText = text;
  tt->shown = index;
  SIZE sz = BubbleSize(tt, text);
  // Placed topmost at `at`, sized to the bubble, and shown without taking activation.
  SetWindowPos(hwnd, HWND_TOPMOST, at.x, at.y, sz.cx, sz.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(hwnd, nullptr, TRUE);
  NMHDR h;
  h.hwndFrom = hwnd;
  h.idFrom = tt->tools[size_t(index)].id;
  h.code = TTN_SHOW;
  // TTN_SHOW goes to the tool's hwnd only when the tool has one.
  if (HWND owner = tt->tools[size_t(index)].hwnd) SendMessageW(owner, WM_NOTIFY, h.idFrom, LPARAM(&h));
}

void Hide(HWND hwnd, ToolTip* tt) {
  // Returns early only when nothing is shown and the window is already hidden, so a visible window
  // whose shown index was reset still gets hidden.
  if (tt->shown < 0 && !IsWindowVisible(hwnd)) return;
  int was = tt->shown;
  tt->shown = -1;
  ShowWindow(hwnd, SW_HIDE);
  // The auto-pop timer is killed so that a pending one does not fire against a tip shown later.
  KillTimer(hwnd, kHideTimer);
  // TTN_POP is sent only when the index still names a tool and that tool has an hwnd.
  if (was >= 0 && was < int(tt->tools.size())) {
    NMHDR h;
    h.hwndFrom = hwnd;
    h.idFrom = tt->tools[size_t(was)].id;
    h.code = TTN_POP;
    if (HWND owner = tt->tools[size_t(was)].hwnd) SendMessageW(owner, WM_NOTIFY, h.idFrom, LPARAM(&h));
  }
}

// The tool under a point given in the coordinates of `w`.
int ToolAt(ToolTip* tt, HWND w, POINT pt) {
  for (size_t i = 0; i < tt->tools.size(); ++i) {
    const Tool& t = tt->tools[i];
    if (t.flags & TTF_TRACK) continue;
    if (t.flags & TTF_IDISHWND) {
      RECT client;
      if (reinterpret_cast<HWND>(t.id) == w && GetClientRect(w, &client) && PtInRect(&client, pt)) return int(i);
    } else if (t.hwnd == w && PtInRect(&t.rect, pt)) {
      return int(i);
    }
  }
  return -1;
}

// Only mouse moves and button presses and releases are acted on, and nothing at all while the
// control is inactive.
void Relay(HWND hwnd, ToolTip* tt, const MSG* m) {
  if (!m || !tt->active) return;
  switch (m->message) {
    case WM_MOUSEMOVE: {
      // The point is in client coordinates of the message's window, which is how ToolAt compares
      // it with tool rects.
      POINT pt{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
      int tool = ToolAt(tt, m->hwnd, pt);
      // Only a change of tool restarts the delay; moving within one tool leaves a pending timer or
      // an open tip as it is, and moving onto no tool (-1) hides the tip and arms nothing.
      if (tool != tt->current) {
        tt->current = tool;
        if (tt->shown >= 0) Hide(hwnd, tt);
        KillTimer(hwnd, kShowTimer);
        if (tool >= 0) SetTimer(hwnd, kShowTimer, tt->initial, nullptr);
      }
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      // current is left unchanged, so after a click the tip does not return until the cursor moves
      // onto another tool.
      Hide(hwnd, tt);
      KillTimer(hwnd, kShowTimer);
      break;
    default:
      break;
  }
}

void Paint(HWND hwnd, ToolTip* tt, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillSolid(dc, rc, tt->bk == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : tt->bk);
  // The frame brush is created and deleted on each paint.
  HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
  FrameRect(dc, &rc, frame);
  DeleteObject(frame);
  RECT tr = rc;
  // The text offset matches the padding BubbleSize adds: 4 plus the left margin, 2 plus the top
  // margin.
  tr.left += 4 + tt->margin.left;
  tr.top += 2 + tt->margin.top;
  DrawTextIn(dc, tt->font, tt->shownText, tr, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX,
             tt->text == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : tt->text);
}

LRESULT ToolTipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ToolTip* tt = States().Get(hwnd);
  // tt was fetched before the state exists, so WM_NCCREATE goes straight to the default procedure
  // after creating it.
  if (msg == WM_NCCREATE) {
    States().Create(hwnd);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  // Messages that arrive with no state, such as those before WM_NCCREATE, get default handling.
  if (!tt) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      // After the state is dropped the message still falls through to the default procedure; tt is
      // not used again.
      States().Drop(hwnd);
      break;
    // The tip never takes activation, and its hit test lets mouse input reach the windows beneath
    // it.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_NCHITTEST: return HTTRANSPARENT;
    // Background erasing is skipped because Paint fills the whole client area.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      PaintScope ps(hwnd, wParam);
      if (ps.dc()) Paint(hwnd, tt, ps.dc());
      return 0;
    }
    case WM_SETFONT:
      // The font handle is only stored; it is not deleted when replaced or on destruction.
      tt->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT: return LRESULT(tt->font);
    case WM_TIMER:
      if (wParam == kShowTimer) {
        // The show timer is one-shot: it is killed first, and the tip opens 20 pixels below the
        // cursor's screen position.
        KillTimer(hwnd, kShowTimer);
        POINT pt;
        GetCursorPos(&pt);
        pt.y += 20;
        Show(hwnd, tt, tt->current, pt);
        // Auto-pop is armed only when Show actually opened a tip.
        if (tt->shown >= 0) SetTimer(hwnd, kHideTimer, tt->autopop, nullptr);
      } else if (wParam == kHideTimer) {
        Hide(hwnd, tt);
      }
      return 0;
    case TTM_ACTIVATE:
      // Deactivating hides any open tip, and Relay ignores messages until the control is activated
      // again.
      tt->active = wParam != 0;
      if (!tt->active) Hide(hwnd, tt);
      return 0;
    case TTM_ADDTOOLW:
    case TTM_ADDTOOLA: {
      // No duplicate check: adding the same hwnd and id twice stores two entries.
      if (!lParam) return FALSE;
      Tool t;
      if (msg == TTM_ADDTOOLW)
        ReadTool(t, reinterpret_cast<const TTTOOLINFOW*>(lParam));
      else
        ReadTool(t, reinterpret_cast<const TTTOOLINFOA*>(lParam));
      tt->tools.push_back(t);
      return TRUE;
    }
    case TTM_DELTOOLW:
    case TTM_DELTOOLA: {
      int i = msg == TTM_DELTOOLW ? Find(tt, reinterpret_cast<const TTTOOLINFOW*>(lParam))
                                  : Find(tt, reinterpret_cast<const TTTOOLINFOA*>(lParam));
      if (i < 0) return 0;
      if (tt->shown == i || tt->tracking == i) Hide(hwnd, tt);
      tt->tools.erase(tt->tools.begin() + i);
      // Erasing shifts later indices, so all three are reset to -1; the next mouse move recomputes
      // current.
      tt->current = tt->shown = tt->tracking = -1;
      return 0;
    }
    case TTM_NEWTOOLRECTW:
    case TTM_NEWTOOLRECTA: {
      int i = msg == TTM_NEWTOOLRECTW ? Find(tt, reinterpret_cast<const TTTOOLINFOW*>(lParam))
                                      : Find(tt, reinterpret_cast<const TTTOOLINFOA*>(lParam));
      // Only the rect changes; it is read through the wide structure's layout for both forms of
      // the message.
      if (i >= 0) tt->tools[size_t(i)].rect = reinterpret_cast<const TTTOOLINFOW*>(lParam)->rect;
      return 0;
    }
    case TTM_UPDATETIPTEXTW:
    case TTM_UPDATETIPTEXTA: {
      int i = msg == TTM_UPDATETIPTEXTW ? Find(tt, reinterpret_cast<const TTTOOLINFOW*>(lParam))
                                        : Find(tt, reinterpret_cast<const TTTOOLINFOA*>(lParam));
      if (i < 0) return 0;
      Tool& t = tt->tools[size_t(i)];
      // Only the text, callback state and lParam are taken from the caller; flags and rect are
      // saved here and restored after ReadTool overwrites them.
      UINT flags = t.flags;
      RECT rect = t.rect;
      if (msg == TTM_UPDATETIPTEXTW)
        ReadTool(t, reinterpret_cast<const TTTOOLINFOW*>(lParam));
      else
        ReadTool(t, reinterpret_cast<const TTTOOLINFOA*>(lParam));
      t.flags = flags;
      t.rect = rect;
      // An open tip gets its new text at once, but its window keeps the size it was shown with.
      if (tt->shown == i) {
        tt->shownText = TextOf(hwnd, t);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    }
    case TTM_GETTOOLINFOW:
    case TTM_GETTOOLINFOA: {
      int i = msg == TTM_GETTOOLINFOW ? Find(tt, reinterpret_cast<const TTTOOLINFOW*>(lParam))
                                      : Find(tt, reinterpret_cast<const TTTOOLINFOA*>(lParam));
      if (i < 0) return FALSE;
      if (msg == TTM_GETTOOLINFOW)
        WriteTool(tt->tools[size_t(i)], reinterpret_cast<TTTOOLINFOW*>(lParam));
      else
        WriteTool(tt->tools[size_t(i)], reinterpret_cast<TTTOOLINFOA*>(lParam));
      return TRUE;
    }
    case TTM_GETTEXTW:
    case TTM_GETTEXTA: {
      int i = msg == TTM_GETTEXTW ? Find(tt, reinterpret_cast<const TTTOOLINFOW*>(lParam))
                                  : Find(tt, reinterpret_cast<const TTTOOLINFOA*>(lParam));
      if (i < 0) return 0;
      std::u16string text = TextOf(hwnd, tt->tools[size_t(i)]);
      // wParam is the buffer size in characters; 0 means 80.
      int size = wParam ? int(wParam) : 80;
      if (msg == TTM_GETTEXTW)
        CopyOut(text, reinterpret_cast<TTTOOLINFOW*>(lParam)->lpszText, size);
      else
        CopyOut(text, reinterpret_cast<TTTOOLINFOA*>(lParam)->lpszText, size);
      return 0;
    }
    case TTM_GETTOOLCOUNT: return LRESULT(tt->tools.size());
    case TTM_RELAYEVENT:
      Relay(hwnd, tt, reinterpret_cast<const MSG*>(lParam));
      return 0;
    case TTM_SETDELAYTIME: {
      // The delay is the low word read as a signed 16-bit value, so a negative value becomes a
      // very large unsigned delay.
      UINT v = UINT(SHORT(LOWORD(DWORD_PTR(lParam))));
      switch (wParam) {
        case TTDT_INITIAL: tt->initial = v; break;
        case TTDT_AUTOPOP: tt->autopop = v; break;
        case TTDT_RESHOW: tt->reshow = v; break;
        default:
          // For any other selector a negative value restores 500; autopop becomes ten times the
          // initial delay and reshow a fifth of it, so 400 gives 4000 and 80.
          tt->initial = SHORT(LOWORD(DWORD_PTR(lParam))) < 0 ? 500 : v;
          tt->autopop = tt->initial * 10;
          tt->reshow = tt->initial / 5;
          break;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      // Any selector other than autopop or reshow returns the initial delay.
      return wParam == TTDT_AUTOPOP ? tt->autopop : wParam == TTDT_RESHOW ? tt->reshow : tt->initial;
    case TTM_TRACKACTIVATE: {
      int i = Find(tt, reinterpret_cast<const TTTOOLINFOW*>(lParam));
      // The tracking tip opens at the window's current top-left corner, so a TTM_TRACKPOSITION
      // sent before activation decides where it appears; deactivating or naming an unknown tool
      // clears tracking and hides.
      if (wParam && i >= 0) {
        tt->tracking = i;
        RECT wr;
        GetWindowRect(hwnd, &wr);
        Show(hwnd, tt, i, POINT{wr.left, wr.top});
      } else {
        tt->tracking = -1;
        Hide(hwnd, tt);
      }
      return 0;
    }
    case TTM_TRACKPOSITION:
      // Signed 16-bit screen x and y from the low and high words; size, z-order and activation are
      // left alone.
      SetWindowPos(hwnd, nullptr, SHORT(LOWORD(DWORD_PTR(lParam))), SHORT(HIWORD(DWORD_PTR(lParam))), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    case TTM_POP:
      Hide(hwnd, tt);
      return 0;
    case TTM_POPUP: {
      POINT pt;
      GetCursorPos(&pt);
      // Opens the tip for the tool under the cursor at once, at the cursor itself without the
      // 20-pixel offset, and without arming auto-pop.
      if (tt->current >= 0) Show(hwnd, tt, tt->current, pt);
      return 0;
    }
    case TTM_UPDATE:
      if (tt->shown >= 0) {
        tt->shownText = TextOf(hwnd, tt->tools[size_t(tt->shown)]);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case TTM_SETTIPBKCOLOR: tt->bk = COLORREF(wParam); return 0;
    case TTM_SETTIPTEXTCOLOR: tt->text = COLORREF(wParam); return 0;
    case TTM_GETTIPBKCOLOR: return tt->bk == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : tt->bk;
    case TTM_GETTIPTEXTCOLOR: return tt->text == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : tt->text;
    case TTM_SETMAXTIPWIDTH: {
      int old = tt->maxWidth;
      // Returns the previous width, -1 until one is set.
      tt->maxWidth = int(lParam);
      return old;
    }
    case TTM_GETMAXTIPWIDTH: return tt->maxWidth;
    case TTM_SETMARGIN:
      if (lParam) tt->margin = *reinterpret_cast<const RECT*>(lParam);
      return 0;
    case TTM_GETMARGIN:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = tt->margin;
      return 0;
    case TTM_WINDOWFROMPOINT: {
      POINT pt = *reinterpret_cast<const POINT*>(lParam);
      return LRESULT(WindowFromPoint(pt));
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

// CS_SAVEBITS asks the system to save the pixels under the tip, so hiding it need not make the
// windows beneath repaint.
void RegisterToolTipsClass() { RegisterControlClass(TOOLTIPS_CLASSW, &ToolTipProc, CS_SAVEBITS); }

}  // namespace commctrl
