// "msctls_trackbar32": the track bar window. Geometry and state live in
// TrackBarModel; this procedure turns messages, mouse and keys into position
// changes, tells the parent through WM_HSCROLL/WM_VSCROLL and paints with
// custom-draw notifications for the tics, the channel and the thumb.
#include <algorithm>
#include <vector>

#include "platform/controls/commctrl_internal.h"
#include "platform/controls/trackbar.h"

namespace commctrl {
namespace {

// Runs each track bar from a TrackBar record that the StateTable creates at WM_NCCREATE and drops
// at WM_NCDESTROY; position, range, tics, selection and rectangles come from its TrackBarModel,
// which ApplyStyle feeds with the style bits and client size. A press on the thumb drags it by a
// fixed grab offset, while a press elsewhere pages toward the cursor at once and then on a
// repeating timer; keys map to the same request codes. Each change goes through Step or the
// model's SetPos, is redrawn and reported to the parent as WM_HSCROLL or WM_VSCROLL, with
// TB_ENDTRACK closing each mouse or key sequence.
constexpr LRESULT kWantArrows = 0x0001;  // WM_GETDLGCODE: arrow keys
constexpr UINT_PTR kRepeatTimer = 1;
// The first repeat of channel paging comes this long after the press; the WM_TIMER handler then
// re-arms the same timer id with kRepeatNext, and each tick pages once more unless the thumb has
// reached the cursor.
constexpr UINT kRepeatFirst = 400;
constexpr UINT kRepeatNext = 100;

// Per-window state, reached by the window handle on every message; it lives in the StateTable
// between WM_NCCREATE and WM_NCDESTROY.
struct TrackBar {
  TrackBarModel m;
  // Buddy and tool tip handles are only stored, handed back and, for buddies, moved; this code
  // never destroys them.
  HWND buddyBefore = nullptr, buddyAfter = nullptr, tooltip = nullptr;
  // Set at WM_CREATE from QueryUnicodeNotify and by CCM_SETUNICODEFORMAT, and reported by
  // CCM_GETUNICODEFORMAT.
  bool unicodeNotify = true;
  int tipSide = TBTS_TOP;
  bool dragging = false;
  // Example: position pixel 100 and a press at 104 give a grab of 4; a later cursor at 130 asks
  // the model for the position of pixel 126, so the thumb keeps its place under the cursor.
  int grab = 0;              // cursor offset from the thumb's centre at the press
  bool paging = false;       // a press on the channel pages toward the cursor
  // Updated on every mouse move while paging, so the repeats follow the cursor; the direction in
  // pageCode stays as chosen at the press.
  int pageTarget = 0;        // the pixel along the bar the paging heads for
  // TB_PAGEUP or TB_PAGEDOWN, chosen at the press by which side of the current position's pixel
  // the press fell on.
  WORD pageCode = 0;
  // Kept in the state so the pointer TBM_GETPTICS returns stays valid after the message returns,
  // until the next TBM_GETPTICS rebuilds the vector.
  std::vector<DWORD> ticsOut;  // the array TBM_GETPTICS hands out
};

// A function-local static, so the table is built on first use and shared by every track bar.
StateTable<TrackBar>& States() {
  static StateTable<TrackBar> t;
  return t;
}

// Maps the style onto the model's layout. TBS_NOTICKS clears both tic sides; otherwise TBS_BOTH
// gives both, TBS_TOP alone gives only the before side, and neither bit gives only the after side.
// Example: TBS_VERT with TBS_TOP puts tics on the before side of a vertical bar.
void ApplyStyle(HWND hwnd, TrackBar* tb) {
  DWORD s = StyleOf(hwnd);
  TrackBarModel::Layout l = tb->m.GetLayout();
  l.vertical = (s & TBS_VERT) != 0;
  bool noTicks = (s & TBS_NOTICKS) != 0;
  l.ticsBefore = !noTicks && ((s & TBS_BOTH) || (s & TBS_TOP));
  l.ticsAfter = !noTicks && ((s & TBS_BOTH) || !(s & TBS_TOP));
  l.noThumb = (s & TBS_NOTHUMB) != 0;
  // Without TBS_FIXEDLENGTH a length set by TBM_SETTHUMBLENGTH is reset to 0 each time the style
  // is applied.
  if (!(s & TBS_FIXEDLENGTH)) l.fixedThumbLength = 0;
  tb->m.SetLayout(l);
  tb->m.SetAutoTicks((s & TBS_AUTOTICKS) != 0);
  RECT rc;
  GetClientRect(hwnd, &rc);
  // The client size is passed after the layout, so the model sees the new size on every WM_SIZE
  // and style change.
  tb->m.SetClientSize(rc.right - rc.left, rc.bottom - rc.top);
}

// The TBM_* setters pass their wParam here as the redraw flag, so FALSE leaves the window
// unpainted until something else invalidates it. No erase is asked because Paint fills the
// background itself.
void Redraw(HWND hwnd, WPARAM redraw = TRUE) {
  if (redraw) InvalidateRect(hwnd, nullptr, FALSE);
}

// WM_HSCROLL or WM_VSCROLL to the parent; the position rides along for the
// thumb requests only.
void Notify(HWND hwnd, TrackBar* tb, WORD code) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  // The position rides in the high word of wParam, so only its low 16 bits reach the parent; every
  // other code carries 0 there.
  WORD pos = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? WORD(tb->m.Pos()) : 0;
  // The message follows the current style, and lParam carries this bar's handle so a parent with
  // several bars can tell which one moved.
  UINT msg = (StyleOf(hwnd) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  SendMessageW(parent, msg, MAKEWPARAM(code, pos), LPARAM(hwnd));
}

// Moves the thumb by a request code; true when the position changed.
bool Step(HWND hwnd, TrackBar* tb, WORD code) {
  // Line and page steps use the model's sizes and TB_TOP and TB_BOTTOM jump to the range ends; any
  // other code leaves the target at the current position, which then reports no change.
  LONG p = tb->m.Pos();
  switch (code) {
    case TB_LINEUP: p -= tb->m.LineSize(); break;
    case TB_LINEDOWN: p += tb->m.LineSize(); break;
    case TB_PAGEUP: p -= tb->m.PageSize(); break;
    case TB_PAGEDOWN: p += tb->m.PageSize(); break;
    case TB_TOP: p = tb->m.Min(); break;
    case TB_BOTTOM: p = tb->m.Max(); break;
    default: break;
  }
  // Success is judged by the position the model ends with, not by p, so when SetPos leaves the
  // position as it was (for example a line down at the maximum) there is no redraw and the result
  // is false; callers notify the parent either way.
  LONG old = tb->m.Pos();
  tb->m.SetPos(p);
  if (tb->m.Pos() != old) Redraw(hwnd);
  return tb->m.Pos() != old;
}

// Decides whether paging should stop: paging up stops once the target pixel is at or past the
// thumb's low edge, paging down once it is before the high edge, and either stops at its range end
// so further ticks do nothing. Example: a thumb spanning pixels 100 to 110 and a target of 105
// stops both directions.
bool ThumbReached(TrackBar* tb) {
  RECT th = tb->m.ThumbRect();
  bool vertical = tb->m.GetLayout().vertical;
  int lo = vertical ? th.top : th.left, hi = vertical ? th.bottom : th.right;
  if (tb->pageCode == TB_PAGEUP) return tb->pageTarget >= lo || tb->m.Pos() == tb->m.Min();
  return tb->pageTarget < hi || tb->m.Pos() == tb->m.Max();
}

// One page and its notification; called at the press and on each repeat tick, it does nothing once
// ThumbReached holds, so the parent hears no page codes after the thumb arrives.
void PageTowardTarget(HWND hwnd, TrackBar* tb) {
  if (ThumbReached(tb)) return;
  Step(hwnd, tb, tb->pageCode);
  Notify(hwnd, tb, tb->pageCode);
}

// Ends a drag or paging: a drag reports its final TB_THUMBPOSITION first, then either kind reports
// TB_ENDTRACK, in that order. The flags are read before they are cleared, and the timer is killed
// whether or not paging set it.
void EndMouse(HWND hwnd, TrackBar* tb, bool notify) {
  bool was = tb->dragging || tb->paging;
  if (tb->dragging && notify) Notify(hwnd, tb, TB_THUMBPOSITION);
  tb->dragging = false;
  tb->paging = false;
  KillTimer(hwnd, kRepeatTimer);
  if (was && notify) Notify(hwnd, tb, TB_ENDTRACK);
  Redraw(hwnd);
}

void OnButtonDown(HWND hwnd, TrackBar* tb, int x, int y) {
  // The bar takes the focus so arrow keys reach it after a click.
  if (GetFocus() != hwnd) SetFocus(hwnd);
  RECT th = tb->m.ThumbRect();
  POINT pt{x, y};
  int along = tb->m.Along(x, y);
  // Capture is taken before deciding between drag and paging, so the moves and the release come
  // here even when the cursor leaves the bar.
  SetCapture(hwnd);
  // A bar with the no-thumb layout never drags; every press on it pages.
  if (!tb->m.GetLayout().noThumb && PtInRect(&th, pt)) {
    tb->dragging = true;
    tb->grab = along - tb->m.PixelOfPos(tb->m.Pos());
    Redraw(hwnd);
    return;
  }
  tb->paging = true;
  tb->pageTarget = along;
  // Example: the position's pixel at 80 and a press at 50 give TB_PAGEUP with target 50; the first
  // page happens here at once, the timer only repeats it.
  tb->pageCode = along < tb->m.PixelOfPos(tb->m.Pos()) ? TB_PAGEUP : TB_PAGEDOWN;
  PageTowardTarget(hwnd, tb);
  SetTimer(hwnd, kRepeatTimer, kRepeatFirst, nullptr);
}

void OnMouseMove(HWND hwnd, TrackBar* tb, int x, int y) {
  if (tb->dragging) {
    // While dragging, the cursor pixel less the grab offset is turned back into a position; the
    // parent hears TB_THUMBTRACK only when that position differs, so movement within one
    // position's pixels sends nothing.
    LONG p = tb->m.PosOfPixel(tb->m.Along(x, y) - tb->grab);
    if (p != tb->m.Pos()) {
      tb->m.SetPos(p);
      Redraw(hwnd);
      Notify(hwnd, tb, TB_THUMBTRACK);
    }
  } else if (tb->paging) {
    // Paging only moves its target here; the next timer tick decides whether another page is
    // needed.
    tb->pageTarget = tb->m.Along(x, y);
  }
}

bool OnKeyDown(HWND hwnd, TrackBar* tb, WPARAM vk) {
  // Left and Right map to fixed codes, while Up and Down swap under TBS_DOWNISLEFT. Any other key
  // returns false so the procedure hands it to DefWindowProcW.
  bool downIsLeft = (StyleOf(hwnd) & TBS_DOWNISLEFT) != 0;
  WORD code;
  switch (vk) {
    case VK_LEFT: code = TB_LINEUP; break;
    case VK_RIGHT: code = TB_LINEDOWN; break;
    case VK_UP: code = downIsLeft ? TB_LINEDOWN : TB_LINEUP; break;
    case VK_DOWN: code = downIsLeft ? TB_LINEUP : TB_LINEDOWN; break;
    case VK_PRIOR: code = TB_PAGEUP; break;
    case VK_NEXT: code = TB_PAGEDOWN; break;
    case VK_HOME: code = TB_TOP; break;
    case VK_END: code = TB_BOTTOM; break;
    default: return false;
  }
  Step(hwnd, tb, code);
  // The parent is notified even when Step changed nothing, for example Home at the minimum.
  Notify(hwnd, tb, code);
  return true;
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------
void DrawChannel(HDC dc, TrackBar* tb, bool selRange) {
  RECT ch = tb->m.ChannelRect();
  RECT r = ch;
  // With BF_ADJUST DrawEdge shrinks r to the inside of the sunken border, so the fill and the
  // selection stay inside it.
  DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  FillSys(dc, r, COLOR_BTNHIGHLIGHT);
  // The selection shows only with TBS_ENABLESELRANGE and a non-empty range; the + 1 makes the end
  // pixel inclusive. Example: a selection mapping to pixels 40 and 60 fills from 40 up to 61,
  // covering both.
  if (selRange && tb->m.SelEnd() > tb->m.SelStart()) {
    RECT sel = r;
    int a = tb->m.PixelOfPos(tb->m.SelStart()), b = tb->m.PixelOfPos(tb->m.SelEnd());
    if (tb->m.GetLayout().vertical) {
      sel.top = a;
      sel.bottom = b + 1;
    } else {
      sel.left = a;
      sel.right = b + 1;
    }
    FillSys(dc, sel, COLOR_HIGHLIGHT);
  }
}

void DrawThumb(HDC dc, TrackBar* tb, bool enabled) {
  RECT th = tb->m.ThumbRect();
  // The thumb is a raised soft edge with its middle filled; when disabled, highlight dots go on
  // every second pixel of every second row, 2 pixels in from each side.
  DrawEdge(dc, &th, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
  if (!enabled) {
    // A disabled thumb shows a dotted middle.
    for (LONG y = th.top + 2; y < th.bottom - 2; y += 2)
      for (LONG x = th.left + 2 + (y & 1); x < th.right - 2; x += 2) SetPixel(dc, x, y, GetSysColor(COLOR_BTNHIGHLIGHT));
  }
}

void DrawTics(HDC dc, TrackBar* tb) {
  // Each tic rectangle the model reports is filled with the button text colour; an empty list
  // draws nothing.
  for (const RECT& r : tb->m.TicRects()) FillSys(dc, r, COLOR_BTNTEXT);
}

void Paint(HWND hwnd, TrackBar* tb, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  DWORD style = StyleOf(hwnd);
  // CDDS_PREPAINT covers the whole client. Unless the parent skips the default, the background and
  // then the parts are drawn in the fixed order tics, channel, thumb, so the thumb lands over the
  // channel; CDDS_POSTPAINT follows even when the default drawing was skipped.
  LRESULT pre = CustomDraw(hwnd, CDDS_PREPAINT, dc, client);
  if (!(pre & CDRF_SKIPDEFAULT)) {
    HBRUSH bg = nullptr;
    // The parent may supply the background brush through WM_CTLCOLORSTATIC; the brush stays the
    // parent's and is not deleted here, and a zero answer falls back to the button face colour.
    if (HWND parent = GetParent(hwnd))
      bg = reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(hwnd)));
    FillRect(dc, &client, bg ? bg : GetSysColorBrush(COLOR_BTNFACE));
    // Item stages are sent only when the prepaint answer asked for them; otherwise every present
    // part draws by default.
    bool items = (pre & CDRF_NOTIFYITEMDRAW) != 0;
    bool enabled = IsWindowEnabled(hwnd);
    // Part presence follows the style: tics are skipped with TBS_NOTICKS and the thumb with
    // TBS_NOTHUMB, while the channel always draws.
    struct Part {
      DWORD_PTR spec;
      RECT rc;
      bool present;
    } parts[] = {
        {TBCD_TICS, tb->m.TicsRect(), !(style & TBS_NOTICKS)},
        {TBCD_CHANNEL, tb->m.ChannelRect(), true},
        {TBCD_THUMB, tb->m.ThumbRect(), !(style & TBS_NOTHUMB)},
    };
    for (const Part& p : parts) {
      if (!p.present) continue;
      UINT state = 0;
      // The item state tells the parent that the thumb is being dragged, the bar is disabled, or
      // it has the focus.
      if (p.spec == TBCD_THUMB && tb->dragging) state |= CDIS_SELECTED;
      if (!enabled) state |= CDIS_DISABLED;
      if (GetFocus() == hwnd) state |= CDIS_FOCUS;
      LRESULT r = items ? CustomDraw(hwnd, CDDS_ITEMPREPAINT, dc, p.rc, p.spec, state) : CDRF_DODEFAULT;
      if (!(r & CDRF_SKIPDEFAULT)) {
        if (p.spec == TBCD_TICS) DrawTics(dc, tb);
        if (p.spec == TBCD_CHANNEL) DrawChannel(dc, tb, (style & TBS_ENABLESELRANGE) != 0);
        if (p.spec == TBCD_THUMB) DrawThumb(dc, tb, enabled);
      }
      if (r & CDRF_NOTIFYPOSTPAINT) CustomDraw(hwnd, CDDS_ITEMPOSTPAINT, dc, p.rc, p.spec, state);
    }
    // The focus rectangle goes around the whole client area after the parts, so it is drawn over
    // them.
    if (GetFocus() == hwnd) {
      RECT f = client;
      DrawFocusRect(dc, &f);
    }
  }
  if (pre & CDRF_NOTIFYPOSTPAINT) CustomDraw(hwnd, CDDS_POSTPAINT, dc, client);
}

void PlaceBuddies(HWND hwnd, TrackBar* tb) {
  // Buddies sit beside the bar, centred across it, at either end.
  RECT wr;
  // Works in the parent's client coordinates and keeps each buddy's size. Example: a horizontal
  // bar at x 50, 200 wide and 30 high, with a 40 by 20 buddy before it, puts the buddy at x 10 and
  // 5 pixels below the bar's top. Buddies are placed only when TBM_SETBUDDY runs.
  GetWindowRect(hwnd, &wr);
  HWND parent = GetParent(hwnd);
  POINT tl{wr.left, wr.top};
  if (parent) ScreenToClient(parent, &tl);
  int w = wr.right - wr.left, h = wr.bottom - wr.top;
  bool vertical = tb->m.GetLayout().vertical;
  for (int i = 0; i < 2; ++i) {
    HWND b = i == 0 ? tb->buddyBefore : tb->buddyAfter;
    // A null slot or a handle that is no longer a window is skipped.
    if (!b || !IsWindow(b)) continue;
    RECT br;
    GetWindowRect(b, &br);
    int bw = br.right - br.left, bh = br.bottom - br.top;
    int x, y;
    if (vertical) {
      x = tl.x + (w - bw) / 2;
      y = i == 0 ? tl.y - bh : tl.y + h;
    } else {
      x = i == 0 ? tl.x - bw : tl.x + w;
      y = tl.y + (h - bh) / 2;
    }
    SetWindowPos(b, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Sign-extends one 16-bit half of lParam, so the range and selection messages accept negative
// values. Example: lParam 0x0064FFF6 gives -10 from the low half and 100 from the high half.
LONG SignedLow(LPARAM lp) { return LONG(SHORT(LOWORD(DWORD_PTR(lp)))); }
LONG SignedHigh(LPARAM lp) { return LONG(SHORT(HIWORD(DWORD_PTR(lp)))); }

LRESULT TrackBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The state is looked up before the WM_NCCREATE test, so every message before the record exists,
  // or after WM_NCDESTROY dropped it, falls through to DefWindowProcW.
  TrackBar* tb = States().Get(hwnd);
  if (msg == WM_NCCREATE) {
    States().Create(hwnd);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  if (!tb) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      // The record is dropped at the last message the window receives, after WM_DESTROY.
      States().Drop(hwnd);
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_CREATE:
      ApplyStyle(hwnd, tb);
      tb->unicodeNotify = QueryUnicodeNotify(hwnd);
      return 0;
    case WM_SIZE:
    case WM_STYLECHANGED:
      ApplyStyle(hwnd, tb);
      Redraw(hwnd);
      return 0;
    case WM_GETDLGCODE:
      // Claiming the arrow keys keeps a dialog from using them to move the focus away from the
      // bar.
      return kWantArrows;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      Redraw(hwnd);
      return 0;
    case WM_ERASEBKGND:
      // Returning 1 reports the background as done, since Paint fills it itself.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      // For WM_PRINTCLIENT wParam is the device context to draw into, so PaintScope gets it along
      // with the window.
      PaintScope ps(hwnd, wParam);
      if (ps.dc()) Paint(hwnd, tb, ps.dc());
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A disabled bar ignores presses; a double click counts as one more press because the class
      // has CS_DBLCLKS.
      if (IsWindowEnabled(hwnd)) OnButtonDown(hwnd, tb, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(hwnd, tb, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_LBUTTONUP:
      // EndMouse runs before ReleaseCapture, so the WM_CAPTURECHANGED that the release sends finds
      // both flags clear and does not notify a second time.
      if (tb->dragging || tb->paging) {
        EndMouse(hwnd, tb, true);
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // lParam is the window taking the capture; losing it to another window ends the drag or
      // paging with the usual notifications.
      if ((tb->dragging || tb->paging) && HWND(lParam) != hwnd) EndMouse(hwnd, tb, true);
      return 0;
    case WM_TIMER:
      // Each tick re-arms the same timer id at the shorter interval, replacing the first delay; a
      // tick after paging ended does nothing.
      if (wParam == kRepeatTimer && tb->paging) {
        SetTimer(hwnd, kRepeatTimer, kRepeatNext, nullptr);
        PageTowardTarget(hwnd, tb);
      }
      return 0;
    case WM_KEYDOWN:
      if (OnKeyDown(hwnd, tb, wParam)) return 0;
      break;
    case WM_KEYUP:
      // Releasing a navigation key closes that key's sequence with TB_ENDTRACK; other keys go to
      // DefWindowProcW.
      switch (wParam) {
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
        case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
          Notify(hwnd, tb, TB_ENDTRACK);
          return 0;
      }
      break;

    case TBM_GETPOS: return tb->m.Pos();
    case TBM_GETRANGEMIN: return tb->m.Min();
    case TBM_GETRANGEMAX: return tb->m.Max();
    case TBM_SETPOS:
    case TBM_SETPOSNOTIFY: {
      LONG old = tb->m.Pos();
      tb->m.SetPos(LONG(lParam));
      // TBM_SETPOS repaints only when the position changed and its wParam allows it, while
      // TBM_SETPOSNOTIFY always repaints and always reports TB_THUMBPOSITION, even when the value
      // was already set.
      if (msg == TBM_SETPOSNOTIFY || old != tb->m.Pos()) Redraw(hwnd, msg == TBM_SETPOSNOTIFY ? TRUE : wParam);
      if (msg == TBM_SETPOSNOTIFY) Notify(hwnd, tb, TB_THUMBPOSITION);
      return 0;
    }
    case TBM_SETRANGE:
      // The minimum comes from the low half and the maximum from the high half, both
      // sign-extended.
      tb->m.SetRange(SignedLow(lParam), SignedHigh(lParam));
      Redraw(hwnd, wParam);
      return 0;
    case TBM_SETRANGEMIN:
      tb->m.SetRangeMin(LONG(lParam));
      Redraw(hwnd, wParam);
      return 0;
    case TBM_SETRANGEMAX:
      tb->m.SetRangeMax(LONG(lParam));
      Redraw(hwnd, wParam);
      return 0;
    case TBM_SETTIC: {
      // The model decides whether the tic is taken; the result goes back to the caller and only a
      // taken tic repaints.
      bool ok = tb->m.AddTic(LONG(lParam));
      if (ok) Redraw(hwnd);
      return ok;
    }
    case TBM_CLEARTICS:
      tb->m.ClearTics();
      Redraw(hwnd, wParam);
      return 0;
    case TBM_SETTICFREQ:
      // The frequency travels in wParam here, not lParam, and the bar always repaints.
      tb->m.SetTicFreq(LONG(wParam));
      Redraw(hwnd);
      return 0;
    case TBM_GETTIC: {
      // Tics are indexed in the model's InnerTics order; an index past the end, including any
      // index on an empty list, returns -1.
      std::vector<LONG> t = tb->m.InnerTics();
      return wParam < t.size() ? t[wParam] : -1;
    }
    case TBM_GETTICPOS: {
      std::vector<LONG> t = tb->m.InnerTics();
      // Same index as TBM_GETTIC, answered as a pixel along the bar.
      return wParam < t.size() ? tb->m.PixelOfPos(t[wParam]) : -1;
    }
    case TBM_GETNUMTICS:
      // With TBS_NOTICKS no tics are reported, whatever the model holds.
      return (StyleOf(hwnd) & TBS_NOTICKS) ? 0 : tb->m.NumTics();
    case TBM_GETPTICS: {
      tb->ticsOut.clear();
      // Each tic is copied as a DWORD into the state's vector; an empty list returns a null
      // pointer.
      for (LONG t : tb->m.InnerTics()) tb->ticsOut.push_back(DWORD(t));
      return tb->ticsOut.empty() ? 0 : LRESULT(tb->ticsOut.data());
    }
    // A selection is kept only by a bar with TBS_ENABLESELRANGE.
    case TBM_SETSEL:
      // Start and end come from the low and high halves of lParam, sign-extended; without the
      // style any earlier selection is cleared instead.
      if (StyleOf(hwnd) & TBS_ENABLESELRANGE)
        tb->m.SetSelection(SignedLow(lParam), SignedHigh(lParam));
      else
        tb->m.ClearSelection();
      Redraw(hwnd, wParam);
      return 0;
    case TBM_SETSELSTART:
      if (StyleOf(hwnd) & TBS_ENABLESELRANGE)
        tb->m.SetSelStart(LONG(lParam));
      else
        tb->m.ClearSelection();
      Redraw(hwnd, wParam);
      return 0;
    case TBM_SETSELEND:
      if (StyleOf(hwnd) & TBS_ENABLESELRANGE)
        tb->m.SetSelEnd(LONG(lParam));
      else
        tb->m.ClearSelection();
      Redraw(hwnd, wParam);
      return 0;
    case TBM_GETSELSTART: return tb->m.SelStart();
    case TBM_GETSELEND: return tb->m.SelEnd();
    case TBM_CLEARSEL:
      tb->m.ClearSelection();
      Redraw(hwnd, wParam);
      return 0;
    case TBM_SETPAGESIZE: {
      // The page and line size messages return the previous size and do not repaint.
      LONG old = tb->m.PageSize();
      tb->m.SetPageSize(LONG(lParam));
      return old;
    }
    case TBM_GETPAGESIZE: return tb->m.PageSize();
    case TBM_SETLINESIZE: {
      LONG old = tb->m.LineSize();
      tb->m.SetLineSize(LONG(lParam));
      return old;
    }
    case TBM_GETLINESIZE: return tb->m.LineSize();
    case TBM_GETTHUMBRECT:
      // A null lParam is ignored; the message always returns 0.
      if (lParam) *reinterpret_cast<RECT*>(lParam) = tb->m.ThumbRect();
      return 0;
    case TBM_GETCHANNELRECT:
      // As the platform has it: a vertical bar reports its channel with the
      // coordinates transposed, in the bar's own frame.
      if (lParam) *reinterpret_cast<RECT*>(lParam) = tb->m.ChannelFrameRect();
      return 0;
    case TBM_SETTHUMBLENGTH:
      // Without TBS_FIXEDLENGTH the length is ignored, and ApplyStyle resets it whenever that
      // style is absent.
      if (StyleOf(hwnd) & TBS_FIXEDLENGTH) {
        tb->m.SetThumbLength(int(wParam));
        Redraw(hwnd);
      }
      return 0;
    case TBM_GETTHUMBLENGTH: return tb->m.ThumbLength();
    case TBM_SETTOOLTIPS:
      // Only the handle is stored; the previous one is neither returned nor destroyed.
      tb->tooltip = reinterpret_cast<HWND>(wParam);
      return 0;
    case TBM_GETTOOLTIPS: return LRESULT(tb->tooltip);
    case TBM_SETTIPSIDE: {
      int old = tb->tipSide;
      // The side is stored as given and the previous side returned.
      tb->tipSide = int(wParam);
      return old;
    }
    case TBM_SETBUDDY: {
      // A nonzero wParam picks the before slot and zero the after slot; the previous handle is
      // returned and both buddies are placed again.
      HWND& slot = wParam ? tb->buddyBefore : tb->buddyAfter;
      HWND old = slot;
      slot = reinterpret_cast<HWND>(lParam);
      PlaceBuddies(hwnd, tb);
      return LRESULT(old);
    }
    case TBM_GETBUDDY: return LRESULT(wParam ? tb->buddyBefore : tb->buddyAfter);
    case CCM_SETUNICODEFORMAT: {
      bool old = tb->unicodeNotify;
      tb->unicodeNotify = wParam != 0;
      return old;
    }
    case CCM_GETUNICODEFORMAT: return tb->unicodeNotify;
    // Both version messages answer 6 whatever the caller asks.
    case CCM_GETVERSION: return 6;
    case CCM_SETVERSION: return 6;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

// CS_DBLCLKS makes double clicks arrive as WM_LBUTTONDBLCLK, handled as a press; the redraw styles
// repaint the whole bar when it is resized.
void RegisterTrackBarClass() { RegisterControlClass(TRACKBAR_CLASSW, &TrackBarProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW); }

}  // namespace commctrl
