// Scroll bars: the bars in the non-client area of any window with
// WS_HSCROLL/WS_VSCROLL and the "ScrollBar" control (with its size box and
// size grip kinds). Both keep the same scroll information, draw the same way
// and run the same modal tracking loop: arrows and the track page with
// auto-repeat, the thumb sends SB_THUMBTRACK while dragged and one
// SB_THUMBPOSITION at the end, and every press ends with one SB_ENDSCROLL.
#include <algorithm>
#include <unordered_map>

#include "platform/controls/ctlcommon.h"

namespace ctl {
namespace {

// Id of the auto-repeat timer that Track sets on the pressed window and kills when the press ends.
constexpr UINT_PTR kRepeatTimer = 0xFFF3;
// Milliseconds before the first repeat. Each repeat tick re-arms the same timer with kRepeatDelay,
// so a held arrow acts once at the press, again after 400 ms and then every 50 ms.
constexpr UINT kFirstDelay = 400;
constexpr UINT kRepeatDelay = 50;
// Smallest thumb length in pixels when the bar has a page. Without a page the thumb is one arrow
// size long instead (see Measure).
constexpr int kMinThumb = 8;

// Parts, numbered by the request they send.
enum Part { kNone = -1, kFirstArrow = 0, kSecondArrow = 1, kPageBefore = 2, kPageAfter = 3, kThumb = 5 };

// Scroll information of one bar, shared by window bars and the control. SetScrollInfo keeps pos
// within min..MaxPos through ClampPos. trackPos follows the dragged thumb while tracking and is
// set back to pos by SetScrollInfo otherwise.
struct Bar {
  // A new Bar is 0..100; new controls, and windows without a scroll style, have max set to 0 after
  // creation.
  int min = 0, max = 100;
  // A page of 0 means no page: MaxPos is then max itself, and the thumb gets a fixed length.
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  UINT disabled = ESB_ENABLE_BOTH;  // ESB_DISABLE_* bits
  // Set for the whole of Track. A second press while it is set is ignored, and the thumb is
  // measured at trackPos while the thumb is pressed.
  bool tracking = false;
  // Holds a Part value. During an arrow or page press it drops to kNone while the pointer is off
  // that part, and returns when the pointer comes back.
  int pressed = kNone;   // part drawn pressed
};

// A window's bars get their information one by one, when first asked for
// or set: 0 to 100 when the window has a bar style by then, else empty.
struct WindowBars {
  // hasHorz and hasVert tell whether horz and vert were set up yet, so a bar never used is not
  // found by the get functions.
  Bar horz, vert;
  bool hasHorz = false, hasVert = false;
};

// Non-client bars by window handle, allocated once and never deleted. The reset handler empties
// the map, and ForgetNcScrollBars removes one window's entry.
std::unordered_map<HWND, WindowBars>& NcBars() {
  static std::unordered_map<HWND, WindowBars>* m = [] {
    auto* p = new std::unordered_map<HWND, WindowBars>();
    AddResetHandler([p] { p->clear(); });
    return p;
  }();
  return *m;
}

// State of one ScrollBar control window, kept in Controls() from WM_NCCREATE until WM_NCDESTROY.
struct ControlState {
  Bar bar;
  bool focused = false;
};

StateTable<ControlState>& Controls() {
  static StateTable<ControlState> t;
  return t;
}

// A window counts as a control only while it has an entry in Controls().
bool IsControl(HWND hwnd) { return Controls().Get(hwnd) != nullptr; }

// SB_CTL looks only in Controls() and never creates. SB_HORZ and SB_VERT look in NcBars() and,
// with create, add the window's entry and then the bar. Any other which, or a window that no
// longer exists, gives null.
Bar* FindBar(HWND hwnd, int which, bool create) {
  if (which == SB_CTL) {
    ControlState* c = Controls().Get(hwnd);
    return c ? &c->bar : nullptr;
  }
  if (which != SB_HORZ && which != SB_VERT) return nullptr;
  if (!IsWindow(hwnd)) return nullptr;
  auto& m = NcBars();
  auto it = m.find(hwnd);
  if (it == m.end()) {
    if (!create) return nullptr;
    it = m.emplace(hwnd, WindowBars{}).first;
  }
  // References into the map entry, so a bar set up here stays stored for later calls.
  bool& has = which == SB_HORZ ? it->second.hasHorz : it->second.hasVert;
  Bar& bar = which == SB_HORZ ? it->second.horz : it->second.vert;
  if (!has) {
    if (!create) return nullptr;
    has = true;
    bar = Bar{};
    // Either scroll style gives the new bar 0..100, not only the matching style.
    bar.max = (StyleOf(hwnd) & (WS_HSCROLL | WS_VSCROLL)) ? 100 : 0;
  }
  return &bar;
}

// A control's direction comes from its SBS_VERT style; a window's bar direction comes from which
// bar is meant.
bool Vertical(HWND hwnd, int which) {
  if (which == SB_CTL) return (StyleOf(hwnd) & SBS_VERT) != 0;
  return which == SB_VERT;
}

// The bar's rectangle in screen coordinates; empty when the window has no
// such bar.
RECT BarScreenRect(HWND hwnd, int which) {
  // A control's bar is its whole client area, placed in screen coordinates.
  if (which == SB_CTL) {
    RECT r;
    GetWindowRect(hwnd, &r);
    RECT c;
    GetClientRect(hwnd, &c);
    POINT o{0, 0};
    ClientToScreen(hwnd, &o);
    return RECT{o.x, o.y, o.x + c.right, o.y + c.bottom};
  }
  // A window's bars lie just outside its client rectangle, each one system metric thick and as
  // long as the client side. The vertical bar sits on the right, or on the left with
  // WS_EX_LEFTSCROLLBAR; the horizontal bar sits below.
  DWORD style = StyleOf(hwnd);
  RECT c;
  GetClientRect(hwnd, &c);
  POINT o{0, 0};
  ClientToScreen(hwnd, &o);
  RECT client{o.x, o.y, o.x + c.right, o.y + c.bottom};
  if (which == SB_VERT) {
    if (!(style & WS_VSCROLL)) return RECT{};
    int w = GetSystemMetrics(SM_CXVSCROLL);
    if (ExStyleOf(hwnd) & WS_EX_LEFTSCROLLBAR) return RECT{client.left - w, client.top, client.left, client.bottom};
    return RECT{client.right, client.top, client.right + w, client.bottom};
  }
  if (!(style & WS_HSCROLL)) return RECT{};
  int h = GetSystemMetrics(SM_CYHSCROLL);
  return RECT{client.left, client.bottom, client.right, client.bottom + h};
}

// Positions along the bar in pixels from its start, used both for drawing and for hit testing.
struct Geometry {
  int length = 0;      // along the bar
  int arrow = 0;       // arrow button size along the bar
  int thumbStart = 0;  // from the bar's start; 0 and 0 when there is no thumb
  int thumbEnd = 0;
  bool HasThumb() const { return thumbEnd > thumbStart; }
};

// Highest reachable position, max - (page - 1). Example: 0..99 with page 10 gives 90, so positions
// 90..99 make up the last page; a page of 0 or 1 gives max.
int MaxPos(const Bar& b) { return b.max - std::max<int>(int(b.page) - 1, 0); }

// Example: 0..9 with page 10 has 10 > 9 and cannot scroll; with page 9 it can. A range of a single
// value never scrolls.
bool Scrollable(const Bar& b) {
  if (b.max <= b.min) return false;
  if (b.page && int64_t(b.page) > int64_t(b.max) - b.min) return false;
  return true;
}

// Multiplies in 64 bits so the product cannot overflow int; a zero divisor gives 0.
int MulDivInt(int a, int b, int c) {
  if (c == 0) return 0;
  return int((int64_t(a) * b) / c);
}

// Arrows take their system size, or half the bar each when the bar is too short for two. The thumb
// takes page/range of the track, and its offset is (pos-min)/(MaxPos-min) of the free track.
// Example: length 200, arrows 17, track 166, 0..99 with page 10: thumb 16, free 150, pos 45 of 90
// gives offset 75, thumb 92..108.
Geometry Measure(HWND hwnd, int which, const Bar& b, int posOverride = INT32_MIN) {
  Geometry g;
  RECT r = BarScreenRect(hwnd, which);
  bool vert = Vertical(hwnd, which);
  g.length = vert ? r.bottom - r.top : r.right - r.left;
  int side = vert ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL);
  g.arrow = (2 * side > g.length) ? g.length / 2 : side;
  int track = g.length - 2 * g.arrow;
  bool enabled = (b.disabled & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH && (which != SB_CTL || IsWindowEnabled(hwnd));
  // There is no thumb when the bar cannot scroll, both arrows are disabled, the control window is
  // disabled or the arrows leave no track.
  if (!Scrollable(b) || !enabled || track <= 0) return g;
  int range = b.max - b.min + 1;
  // Without a page, the thumb is one arrow size long, capped to the track.
  int len = b.page ? std::max(kMinThumb, MulDivInt(track, int(b.page), range)) : std::min(side, track);
  // A thumb that would fill the whole track is not shown.
  if (len >= track) return g;
  int pos = posOverride == INT32_MIN ? b.pos : posOverride;
  int span = MaxPos(b) - b.min;
  int off = span > 0 ? MulDivInt(track - len, pos - b.min, span) : 0;
  off = std::clamp(off, 0, track - len);
  g.thumbStart = g.arrow + off;
  g.thumbEnd = g.thumbStart + len;
  return g;
}

// Order along the bar: first arrow, page before, thumb, page after, second arrow. A point outside
// the bar gives kNone.
int PartAt(const Geometry& g, int along) {
  if (along < 0 || along >= g.length) return kNone;
  if (along < g.arrow) return kFirstArrow;
  if (along >= g.length - g.arrow) return kSecondArrow;
  if (!g.HasThumb()) return kPageBefore;  // the track without a thumb does nothing useful
  if (along < g.thumbStart) return kPageBefore;
  if (along < g.thumbEnd) return kThumb;
  return kPageAfter;
}

// Draws the bar into dc with the bar's top-left corner at origin.
void DrawBar(HWND hwnd, int which, const Bar& b, HDC dc, POINT origin, const Geometry& g) {
  // Nothing is drawn for an empty rectangle, such as a window bar whose style is gone.
  RECT sr = BarScreenRect(hwnd, which);
  int w = sr.right - sr.left, h = sr.bottom - sr.top;
  if (w <= 0 || h <= 0) return;
  bool vert = Vertical(hwnd, which);
  bool enabled = (which != SB_CTL || IsWindowEnabled(hwnd));
  HBRUSH track = GetSysColorBrush(COLOR_SCROLLBAR);
  // A control's track brush may come from the parent's WM_CTLCOLORSCROLLBAR answer. A null answer,
  // or no parent, keeps the system scroll bar brush.
  if (which == SB_CTL) {
    HBRUSH br = reinterpret_cast<HBRUSH>(
        GetParent(hwnd) ? SendMessageW(GetParent(hwnd), WM_CTLCOLORSCROLLBAR, WPARAM(dc), LPARAM(hwnd)) : 0);
    if (br) track = br;
  }
  // Builds a rectangle from a span along the bar, full thickness across, offset by origin.
  auto R = [&](int a0, int a1) {
    return vert ? RECT{origin.x, origin.y + a0, origin.x + w, origin.y + a1}
                : RECT{origin.x + a0, origin.y, origin.x + a1, origin.y + h};
  };
  RECT whole = R(0, g.length);
  FillRect(dc, &whole, track);
  // An arrow draws inactive when the control window is disabled, its own ESB_DISABLE bit is set or
  // the bar cannot scroll.
  bool firstOff = !enabled || (b.disabled & ESB_DISABLE_LTUP) || !Scrollable(b);
  bool secondOff = !enabled || (b.disabled & ESB_DISABLE_RTDN) || !Scrollable(b);
  RECT a1 = R(0, g.arrow);
  UINT s1 = vert ? DFCS_SCROLLUP : DFCS_SCROLLLEFT;
  if (b.pressed == kFirstArrow) s1 |= DFCS_PUSHED | DFCS_FLAT;
  if (firstOff) s1 |= DFCS_INACTIVE;
  DrawFrameControl(dc, &a1, DFC_SCROLL, s1);
  RECT a2 = R(g.length - g.arrow, g.length);
  UINT s2 = vert ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT;
  if (b.pressed == kSecondArrow) s2 |= DFCS_PUSHED | DFCS_FLAT;
  if (secondOff) s2 |= DFCS_INACTIVE;
  DrawFrameControl(dc, &a2, DFC_SCROLL, s2);
  // Without a thumb the track stays plain; pressed page areas and the thumb draw only when a thumb
  // exists.
  if (!g.HasThumb()) return;
  // A pressed page area is darkened, either between the first arrow and the thumb or between the
  // thumb and the second arrow.
  if (b.pressed == kPageBefore) {
    RECT p = R(g.arrow, g.thumbStart);
    FillRect(dc, &p, GetSysColorBrush(COLOR_3DDKSHADOW));
  } else if (b.pressed == kPageAfter) {
    RECT p = R(g.thumbEnd, g.length - g.arrow);
    FillRect(dc, &p, GetSysColorBrush(COLOR_3DDKSHADOW));
  }
  RECT thumb = R(g.thumbStart, g.thumbEnd);
  FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
}

// While the thumb is dragged it is placed at trackPos so it follows the pointer; otherwise it is
// placed at pos.
Geometry CurrentGeometry(HWND hwnd, int which, const Bar& b) {
  return Measure(hwnd, which, b, b.tracking && b.pressed == kThumb ? b.trackPos : INT32_MIN);
}

// Draws a window's non-client bar now, through its window DC.
void RedrawNcBar(HWND hwnd, int which) {
  // Only bars already set up are drawn; hidden windows and bars without a rectangle are skipped.
  Bar* b = FindBar(hwnd, which, false);
  RECT sr = BarScreenRect(hwnd, which);
  if (!b || sr.right <= sr.left || !IsWindowVisible(hwnd)) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  // The window DC reaches the non-client area. The origin turns the bar's screen rectangle into
  // window DC coordinates.
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  DrawBar(hwnd, which, *b, dc, POINT{sr.left - wr.left, sr.top - wr.top}, CurrentGeometry(hwnd, which, *b));
  ReleaseDC(hwnd, dc);
}

// A control repaints later through WM_PAINT. A window's bar lies outside the client area, so it is
// painted at once.
void RedrawBar(HWND hwnd, int which) {
  if (which == SB_CTL) {
    InvalidateRect(hwnd, nullptr, FALSE);
  } else {
    RedrawNcBar(hwnd, which);
  }
}

// A control is shown or hidden as a window. A window's bar toggles WS_VSCROLL or WS_HSCROLL, and
// SWP_FRAMECHANGED makes the frame be recalculated. Nothing happens when the style already
// matches.
void SetBarVisible(HWND hwnd, int which, bool show) {
  if (which == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return;
  }
  DWORD bit = which == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  bool has = (style & bit) != 0;
  if (has == show) return;
  SetWindowLongPtrW(hwnd, GWL_STYLE, show ? (style | bit) : (style & ~LONG_PTR(bit)));
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// When a page pushes MaxPos below min, min is used as the upper bound, so the result is min.
int ClampPos(const Bar& b, int pos) { return std::clamp(pos, b.min, std::max(b.min, MaxPos(b))); }

// Sends a scroll request to whoever listens to the bar.
void SendScroll(HWND hwnd, int which, WORD code, int pos) {
  bool vert = Vertical(hwnd, which);
  UINT msg = vert ? WM_VSCROLL : WM_HSCROLL;
  // The position travels in the high word of wParam as a signed 16-bit value. Example:
  // SB_THUMBTRACK at 40000 sends 32767.
  WPARAM wp = MAKEWPARAM(code, WORD(short(std::clamp(pos, -32768, 32767))));
  // A control notifies its parent with its own handle in lParam; a window's bar notifies the
  // window itself with lParam 0.
  if (which == SB_CTL) {
    HWND parent = GetParent(hwnd);
    if (parent) SendMessageW(parent, msg, wp, LPARAM(hwnd));
  } else {
    SendMessageW(hwnd, msg, wp, 0);
  }
}

// The modal loop of a press on a bar. pt is in screen coordinates.
void Track(HWND hwnd, int which, POINT pt) {
  // Creates the bar when needed. A bar already being tracked is not tracked again.
  Bar* b = FindBar(hwnd, which, true);
  if (!b || b->tracking) return;
  RECT sr = BarScreenRect(hwnd, which);
  bool vert = Vertical(hwnd, which);
  auto along = [&](POINT p) { return vert ? p.y - sr.top : p.x - sr.left; };
  auto across = [&](POINT p) { return vert ? p.x - sr.left : p.y - sr.top; };
  Geometry g = Measure(hwnd, which, *b);
  // The first hit decides the part for the whole press. Presses off the bar, on a disabled arrow
  // or on a track without a thumb end here, before capture is taken.
  int part = PartAt(g, along(pt));
  if (part == kNone) return;
  bool firstOff = (b->disabled & ESB_DISABLE_LTUP) || !Scrollable(*b);
  bool secondOff = (b->disabled & ESB_DISABLE_RTDN) || !Scrollable(*b);
  if ((part == kFirstArrow && firstOff) || (part == kSecondArrow && secondOff)) return;
  if ((part == kPageBefore || part == kPageAfter) && !g.HasThumb()) return;

  // From here until the loop ends, the bar is marked tracking and pressed, and hwnd holds the
  // capture.
  b->tracking = true;
  b->pressed = part;
  b->trackPos = b->pos;
  // grab keeps the pointer's offset inside the thumb, so the thumb keeps that offset under the
  // pointer while dragged.
  int grab = along(pt) - g.thumbStart;  // where the thumb was taken
  // The position restored on Escape, and held while the pointer strays far across the bar.
  int startPos = b->pos;
  SetCapture(hwnd);
  RedrawBar(hwnd, which);

  // Sends the one request matching a pressed arrow or page; the thumb sends nothing here.
  auto repeatStep = [&]() {
    switch (part) {
      case kFirstArrow: SendScroll(hwnd, which, SB_LINEUP, 0); break;
      case kSecondArrow: SendScroll(hwnd, which, SB_LINEDOWN, 0); break;
      case kPageBefore: SendScroll(hwnd, which, SB_PAGEUP, 0); break;
      case kPageAfter: SendScroll(hwnd, which, SB_PAGEDOWN, 0); break;
      default: break;
    }
  };
  // Arrows and pages act once at the press, then repeat from the timer.
  if (part != kThumb) {
    repeatStep();
    SetTimer(hwnd, kRepeatTimer, kFirstDelay, nullptr);
  }
  POINT last = pt;
  bool cancelled = false;
  // The loop ends when the capture moves, the window dies, the left button is released, Escape is
  // pressed, WM_QUIT arrives (posted again for the outer loop) or the bar's information is gone.
  while (IsWindow(hwnd) && GetCapture() == hwnd) {
    MSG m;
    if (!GetMessageW(&m, nullptr, 0, 0)) {
      PostQuitMessage(int(m.wParam));
      break;
    }
    // A message the filter hook handles is not seen by the loop.
    if (CallMsgFilterW(&m, MSGF_SCROLLBAR)) continue;
    // Input cooked before the capture took effect arrives as non-client
    // mouse messages (screen coordinates); both kinds count.
    bool clientMouse = m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST && m.hwnd == hwnd;
    bool ncMouse = m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK && m.hwnd == hwnd;
    bool mouse = clientMouse || ncMouse;
    if (clientMouse) {
      POINT cp{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
      ClientToScreen(hwnd, &cp);
      last = cp;
    } else if (ncMouse) {
      last = POINT{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
    }
    if (m.message == WM_LBUTTONUP && clientMouse) break;
    if (m.message == WM_NCLBUTTONUP && ncMouse) break;
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      if (!mouse) continue;
      Bar* cur = FindBar(hwnd, which, false);
      if (!cur) break;
      // The thumb's position scales the pointer's place on the free track to min..MaxPos. Example:
      // free track 150, MaxPos-min 90, pointer 75 pixels in gives min+45.
      if (part == kThumb) {
        Geometry now = Measure(hwnd, which, *cur, startPos);
        int len = g.thumbEnd - g.thumbStart;
        int track = now.length - 2 * now.arrow - len;
        int pos = startPos;
        // Far across the bar, the thumb goes back to where it started.
        int off = across(last);
        int thick = vert ? sr.right - sr.left : sr.bottom - sr.top;
        // Within -3 to 4 bar thicknesses across the bar, the pointer drives the thumb; beyond
        // that, pos stays at startPos.
        if (off >= -3 * thick && off < 4 * thick && track > 0) {
          int at = along(last) - grab - now.arrow;
          pos = cur->min + MulDivInt(std::clamp(at, 0, track), MaxPos(*cur) - cur->min, track);
        }
        pos = ClampPos(*cur, pos);
        // Only a real change redraws and sends SB_THUMBTRACK, so moving within one position sends
        // nothing.
        if (pos != cur->trackPos) {
          cur->trackPos = pos;
          RedrawBar(hwnd, which);
          SendScroll(hwnd, which, SB_THUMBTRACK, pos);
        }
      } else {
        // An arrow or page shows pressed only while the pointer is over it and inside the bar's
        // thickness. The repeat tick requires the same.
        Geometry now = Measure(hwnd, which, *cur);
        bool over = PartAt(now, along(last)) == part && across(last) >= 0 &&
                    across(last) < (vert ? sr.right - sr.left : sr.bottom - sr.top);
        int want = over ? part : kNone;
        if (cur->pressed != want) {
          cur->pressed = want;
          RedrawBar(hwnd, which);
        }
      }
      continue;
    }
    if (m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == kRepeatTimer) {
      Bar* cur = FindBar(hwnd, which, false);
      if (!cur) break;
      // Re-arming with the short delay turns the first 400 ms wait into 50 ms repeats.
      SetTimer(hwnd, kRepeatTimer, kRepeatDelay, nullptr);
      Geometry now = Measure(hwnd, which, *cur);
      // A held page repeats until the thumb reaches the pointer, because PartAt then finds the
      // thumb there instead of the page.
      if (PartAt(now, along(last)) == part && cur->pressed == part) repeatStep();
      continue;
    }
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
      cancelled = true;
      break;
    }
    // Other mouse messages for this window are dropped. Everything else, including keys other than
    // Escape, is dispatched so the application keeps running during the press.
    if (mouse) continue;  // other mouse input belongs to the press
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  // When the window was destroyed during the loop, no cleanup or notification follows.
  if (!IsWindow(hwnd)) return;
  KillTimer(hwnd, kRepeatTimer);
  if (GetCapture() == hwnd) ReleaseCapture();
  // The bar is looked up again, because handlers of the sent requests may have removed it.
  Bar* cur = FindBar(hwnd, which, false);
  if (!cur) return;
  int finalPos = cancelled ? startPos : cur->trackPos;
  cur->pressed = kNone;
  if (part == kThumb) {
    // Sent while tracking is still set, so a handler asking for SIF_TRACKPOS gets the dragged
    // position; a cancelled drag reports startPos.
    SendScroll(hwnd, which, SB_THUMBPOSITION, finalPos);
    // Looked up again after SB_THUMBPOSITION, for the same reason as above.
    cur = FindBar(hwnd, which, false);
    if (!cur) return;
  }
  // Cleared before SB_ENDSCROLL, so from then on SIF_TRACKPOS reports pos.
  cur->tracking = false;
  SendScroll(hwnd, which, SB_ENDSCROLL, 0);
  RedrawBar(hwnd, which);
}

// --- the ScrollBar control ----------------------------------------------------

bool IsSizeBox(HWND hwnd) { return (StyleOf(hwnd) & (SBS_SIZEBOX | SBS_SIZEGRIP)) != 0; }

// Size box and size grip styles draw no bar: a button face fill, plus the grip pattern in a
// bottom-right square for SBS_SIZEGRIP.
void PaintControl(HWND hwnd, ControlState* st, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (IsSizeBox(hwnd)) {
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    if (StyleOf(hwnd) & SBS_SIZEGRIP) {
      int s = std::min(rc.right, rc.bottom);
      RECT g{rc.right - s, rc.bottom - s, rc.right, rc.bottom};
      DrawFrameControl(dc, &g, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
    return;
  }
  DrawBar(hwnd, SB_CTL, st->bar, dc, POINT{0, 0}, CurrentGeometry(hwnd, SB_CTL, st->bar));
}

// Scroll messages go through the public scroll functions with SB_CTL, so the control and window
// bars share one path.
LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ControlState* st = Controls().Get(hwnd);
  if (msg == WM_NCCREATE) {
    st = Controls().Create(hwnd);
    // A new control starts with the empty range 0..0 instead of Bar's default 0..100.
    st->bar.max = 0;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  if (!st) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      Controls().Drop(hwnd);
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    // Erasing is skipped because painting fills the whole client area.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      PaintScope ps(hwnd, wParam);
      if (ps.dc()) PaintControl(hwnd, st, ps.dc());
      return 0;
    }
    case WM_NCHITTEST:
      // A size grip reports the bottom-right sizing border anywhere over it.
      if (StyleOf(hwnd) & SBS_SIZEGRIP) return HTBOTTOMRIGHT;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A press on a size box starts sizing the top-level window from its bottom-right corner,
      // through SC_SIZE with the screen point.
      if (IsSizeBox(hwnd)) {
        HWND top = GetAncestor(hwnd, GA_ROOT);
        if (top && top != hwnd) {
          POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
          ClientToScreen(hwnd, &p);
          SendMessageW(top, WM_SYSCOMMAND, SC_SIZE + 8 /* bottom-right corner */, MAKELPARAM(WORD(p.x), WORD(p.y)));
        }
        return 0;
      }
      // A press takes focus only for WS_TABSTOP controls.
      if ((StyleOf(hwnd) & WS_TABSTOP) && GetFocus() != hwnd) SetFocus(hwnd);
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &p);
      Track(hwnd, SB_CTL, p);
      return 0;
    }
    case WM_SETFOCUS:
      st->focused = true;
      return 0;
    case WM_KILLFOCUS:
      st->focused = false;
      return 0;
    case WM_ENABLE:
      // Enabling or disabling the window sets both arrows together.
      st->bar.disabled = wParam ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
      // 0xFFFF means no key matched. Arrow keys count only along the bar's direction, so Up on a
      // horizontal bar does nothing.
      WORD code = 0xFFFF;
      bool vert = Vertical(hwnd, SB_CTL);
      switch (wParam) {
        case VK_UP: if (vert) code = SB_LINEUP; break;
        case VK_LEFT: if (!vert) code = SB_LINELEFT; break;
        case VK_DOWN: if (vert) code = SB_LINEDOWN; break;
        case VK_RIGHT: if (!vert) code = SB_LINERIGHT; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: break;
      }
      if (code != 0xFFFF && !IsSizeBox(hwnd)) {
        // Each key sends its request followed at once by SB_ENDSCROLL.
        SendScroll(hwnd, SB_CTL, code, 0);
        SendScroll(hwnd, SB_CTL, SB_ENDSCROLL, 0);
      }
      return 0;
    }
    case SBM_SETPOS:
      return SetScrollPos(hwnd, SB_CTL, int(wParam), BOOL(lParam));
    case SBM_GETPOS:
      return st->bar.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      // The position before, when the new range moved it; else 0.
      int old = st->bar.pos;
      SetScrollRange(hwnd, SB_CTL, int(wParam), int(lParam), msg == SBM_SETRANGEREDRAW);
      // st is read again after SetScrollRange instead of being reused.
      st = Controls().Get(hwnd);
      return st && st->bar.pos != old ? old : 0;
    }
    case SBM_GETRANGE:
      // Either pointer may be null; only the given ones are written.
      if (wParam) *reinterpret_cast<int*>(wParam) = st->bar.min;
      if (lParam) *reinterpret_cast<int*>(lParam) = st->bar.max;
      return 0;
    case SBM_ENABLE_ARROWS:
      return EnableScrollBar(hwnd, SB_CTL, UINT(wParam));
    case SBM_SETSCROLLINFO:
      return SetScrollInfo(hwnd, SB_CTL, reinterpret_cast<const SCROLLINFO*>(lParam), BOOL(wParam));
    case SBM_GETSCROLLINFO:
      return GetScrollInfo(hwnd, SB_CTL, reinterpret_cast<SCROLLINFO*>(lParam));
    case SBM_GETSCROLLBARINFO:
      // The control answers for itself as OBJID_CLIENT.
      return GetScrollBarInfo(hwnd, OBJID_CLIENT, reinterpret_cast<SCROLLBARINFO*>(lParam));
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

// Creates a bar's information on first paint when the style asks for that bar, and fills the
// corner square left where both bars meet.
void PaintNcScrollBars(HWND hwnd, HDC windowDC) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  DWORD style = StyleOf(hwnd);
  for (int which : {SB_HORZ, SB_VERT}) {
    if (!(style & (which == SB_VERT ? WS_VSCROLL : WS_HSCROLL))) continue;
    Bar* b = FindBar(hwnd, which, true);
    RECT sr = BarScreenRect(hwnd, which);
    DrawBar(hwnd, which, *b, windowDC, POINT{sr.left - wr.left, sr.top - wr.top}, CurrentGeometry(hwnd, which, *b));
  }
  if ((style & WS_VSCROLL) && (style & WS_HSCROLL)) {
    RECT v = BarScreenRect(hwnd, SB_VERT), h = BarScreenRect(hwnd, SB_HORZ);
    // The corner spans the vertical bar's width and the horizontal bar's height, in window DC
    // coordinates.
    RECT corner{v.left - wr.left, h.top - wr.top, v.right - wr.left, h.bottom - wr.top};
    FillRect(windowDC, &corner, GetSysColorBrush(COLOR_BTNFACE));
  }
}

// Returns false for any hit code other than a scroll bar, so the caller handles it.
bool TrackNcScrollBar(HWND hwnd, int hit, POINT screen) {
  if (hit != HTVSCROLL && hit != HTHSCROLL) return false;
  Track(hwnd, hit == HTVSCROLL ? SB_VERT : SB_HORZ, screen);
  return true;
}

// After this, the next FindBar with create starts the window's bars afresh.
void ForgetNcScrollBars(HWND hwnd) { NcBars().erase(hwnd); }

void RegisterScrollBarClass() {
  WNDCLASSW wc;
  wc.style = CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
  wc.lpfnWndProc = ControlProcW(&ScrollBarProc);
  wc.lpszClassName = u"ScrollBar";
  RegisterClassW(&wc);
}

}  // namespace ctl

using namespace ctl;

namespace {
// A window has scroll information for its bars once it has a bar style or a
// scroll function set some; before that, the get functions find none.
Bar* StandardOrControlBar(HWND hwnd, int which) {
  // With a scroll style, a window's bar is created on demand so the get functions find it; without
  // a style, only a bar already set up is found.
  bool has = which == SB_CTL || (StyleOf(hwnd) & (WS_HSCROLL | WS_VSCROLL));
  return FindBar(hwnd, which, has);
}

// Accepts the full SCROLLINFO, or its size without nTrackPos.
bool SizeIsValid(const SCROLLINFO* info) {
  return info->cbSize == sizeof(SCROLLINFO) || info->cbSize == sizeof(SCROLLINFO) - sizeof(info->nTrackPos);
}
}  // namespace

// Applies the masked fields, clamps the page to the range size and pos to min..MaxPos, and returns
// the resulting pos. Example: 0..99 with page 200 becomes page 100, MaxPos 0, pos 0.
int SetScrollInfo(HWND hwnd, int which, const SCROLLINFO* info, BOOL redraw) {
  if (!info || !SizeIsValid(info)) return 0;
  Bar* b = FindBar(hwnd, which, true);
  if (!b) return 0;
  bool changed = false;  // range or page
  if (info->fMask & SIF_RANGE) {
    // An inverted or too wide range is an empty one.
    int lo = info->nMin, hi = info->nMax;
    // Example: nMin 10 with nMax 5 becomes 0..0; a width of 0x80000000 or more also collapses to
    // 0..0.
    if (lo > hi || UINT(hi - lo) >= 0x80000000u) lo = hi = 0;
    changed |= lo != b->min || hi != b->max;
    b->min = lo;
    b->max = hi;
  }
  if (info->fMask & SIF_PAGE) {
    changed |= info->nPage != b->page;
    b->page = info->nPage;
  }
  int64_t span = int64_t(b->max) - b->min + 1;
  if (int64_t(b->page) > span) b->page = UINT(span);
  if (info->fMask & SIF_POS) b->pos = info->nPos;
  b->pos = ClampPos(*b, b->pos);
  if (!b->tracking) b->trackPos = b->pos;
  int result = b->pos;
  // Showing, hiding and enabling are reconsidered only when range, page or SIF_DISABLENOSCROLL is
  // in the mask.
  if (info->fMask & (SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL)) {
    if (!Scrollable(*b)) {
      // Disabled when asked, else a window's bar goes away.
      if (info->fMask & SIF_DISABLENOSCROLL) {
        b->disabled = ESB_DISABLE_BOTH;
        if (which != SB_CTL) SetBarVisible(hwnd, which, true);
      } else if (which != SB_CTL && changed) {
        SetBarVisible(hwnd, which, false);
      }
    } else if ((info->fMask & (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL)) != SIF_PAGE) {
      // A page alone neither shows nor enables the bar.
      b->disabled = ESB_ENABLE_BOTH;
      // A window's bar is shown again only when the range or page actually changed.
      if (which != SB_CTL && changed) SetBarVisible(hwnd, which, true);
    }
    // The bar is looked up again after visibility changes; without it, the position is returned
    // with no redraw.
    b = FindBar(hwnd, which, false);
    if (!b) return result;
  }
  if (redraw) RedrawBar(hwnd, which);
  return result;
}

BOOL GetScrollInfo(HWND hwnd, int which, SCROLLINFO* info) {
  if (!info || !SizeIsValid(info)) return FALSE;
  Bar* b = StandardOrControlBar(hwnd, which);
  if (!b) return FALSE;
  if (info->fMask & SIF_RANGE) {
    info->nMin = b->min;
    info->nMax = b->max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = b->page;
  if (info->fMask & SIF_POS) info->nPos = b->pos;
  // Outside a press, the track position equals pos.
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = b->tracking ? b->trackPos : b->pos;
  // FALSE when the mask asks for none of the SIF_ALL fields.
  return (info->fMask & SIF_ALL) ? TRUE : FALSE;
}

// Returns the previous position; the new one passes through SetScrollInfo and is clamped the same
// way.
int SetScrollPos(HWND hwnd, int which, int pos, BOOL redraw) {
  Bar* b = FindBar(hwnd, which, true);
  if (!b) return 0;
  int old = b->pos;
  SCROLLINFO si;
  si.fMask = SIF_POS;
  si.nPos = pos;
  SetScrollInfo(hwnd, which, &si, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int which) {
  Bar* b = StandardOrControlBar(hwnd, which);
  return b ? b->pos : 0;
}

// FALSE only when no bar is found or created; an inverted range still answers TRUE and becomes
// 0..0.
BOOL SetScrollRange(HWND hwnd, int which, int minPos, int maxPos, BOOL redraw) {
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  si.nMin = minPos;
  si.nMax = maxPos;
  return FindBar(hwnd, which, true) ? (SetScrollInfo(hwnd, which, &si, redraw), TRUE) : FALSE;
}

BOOL GetScrollRange(HWND hwnd, int which, int* minPos, int* maxPos) {
  Bar* b = StandardOrControlBar(hwnd, which);
  if (!b) {
    // A window without bars has an empty range.
    if (minPos) *minPos = 0;
    if (maxPos) *maxPos = 0;
    // TRUE for a live window's standard bar even without scroll information; FALSE for SB_CTL or
    // an unknown which.
    return (which == SB_HORZ || which == SB_VERT) && IsWindow(hwnd);
  }
  if (minPos) *minPos = b->min;
  if (maxPos) *maxPos = b->max;
  return TRUE;
}

// SB_BOTH sets each standard bar; any live window answers TRUE.
BOOL ShowScrollBar(HWND hwnd, int which, BOOL show) {
  if (!IsWindow(hwnd)) return FALSE;
  if (which == SB_CTL) {
    SetBarVisible(hwnd, SB_CTL, show != FALSE);
    return TRUE;
  }
  if (which == SB_BOTH || which == SB_HORZ) SetBarVisible(hwnd, SB_HORZ, show != FALSE);
  if (which == SB_BOTH || which == SB_VERT) SetBarVisible(hwnd, SB_VERT, show != FALSE);
  return TRUE;
}

// A window's bar answers FALSE when its arrows already were as asked; a
// scroll bar control always answers TRUE, and enabling or disabling both
// its arrows enables or disables the control window.
BOOL EnableScrollBar(HWND hwnd, UINT which, UINT arrows) {
  // Only the ESB_DISABLE bits are kept.
  arrows &= ESB_DISABLE_BOTH;
  bool unchanged = true;
  // SB_BOTH updates the vertical bar, then goes on with the horizontal one. unchanged stays true
  // only when the vertical bar already matched.
  if (which == SB_BOTH) {
    Bar* v = FindBar(hwnd, SB_VERT, true);
    if (!v) return FALSE;
    if (v->disabled != arrows) {
      v->disabled = arrows;
      unchanged = false;
      RedrawBar(hwnd, SB_VERT);
    }
    which = SB_HORZ;
  } else {
    // A control never counts as unchanged, so a found control answers TRUE.
    unchanged = which != SB_CTL;
  }
  Bar* b = FindBar(hwnd, int(which), true);
  if (!b) return FALSE;
  if (unchanged && b->disabled == arrows) return FALSE;
  b->disabled = arrows;
  // A control's window follows only when both arrows are set alike; a single arrow leaves the
  // window as it is.
  if (which == SB_CTL && (arrows == ESB_DISABLE_BOTH || arrows == ESB_ENABLE_BOTH))
    EnableWindow(hwnd, arrows == ESB_ENABLE_BOTH);
  RedrawBar(hwnd, int(which));
  return TRUE;
}

BOOL GetScrollBarInfo(HWND hwnd, LONG object, SCROLLBARINFO* info) {
  if (!info || !IsWindow(hwnd)) return FALSE;
  int which;
  if (object == OBJID_VSCROLL) which = SB_VERT;
  else if (object == OBJID_HSCROLL) which = SB_HORZ;
  else if (object == OBJID_CLIENT && IsControl(hwnd)) which = SB_CTL;
  else return FALSE;
  // A window's bar is created on demand here; a control's entry must already exist.
  Bar* b = FindBar(hwnd, which, which != SB_CTL);
  if (!b) return FALSE;
  *info = SCROLLBARINFO{};
  RECT sr = BarScreenRect(hwnd, which);
  bool visible = sr.right > sr.left && sr.bottom > sr.top;
  if (!visible) {
    // A hidden bar reports where it would be: at the client edge, zero thick.
    RECT c;
    GetClientRect(hwnd, &c);
    POINT o{0, 0};
    ClientToScreen(hwnd, &o);
    sr = which == SB_VERT ? RECT{o.x + c.right, o.y, o.x + c.right, o.y + c.bottom}
                          : RECT{o.x, o.y + c.bottom, o.x + c.right, o.y + c.bottom};
  }
  info->rcScrollBar = sr;
  // Thumb positions are relative to the bar's start, as Measure gives them.
  Geometry g = CurrentGeometry(hwnd, which, *b);
  info->dxyLineButton = g.arrow;
  info->xyThumbTop = g.thumbStart;
  info->xyThumbBottom = g.thumbEnd;
  bool enabled = which != SB_CTL || IsWindowEnabled(hwnd);
  // rgstate indices: 0 is the whole bar, 1 and 5 the arrows, 2 and 4 the page areas, 3 the thumb.
  if (!visible) info->rgstate[0] |= STATE_SYSTEM_INVISIBLE;
  if (!enabled || (b->disabled & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH || !Scrollable(*b))
    info->rgstate[0] |= STATE_SYSTEM_UNAVAILABLE;
  if (!enabled || (b->disabled & ESB_DISABLE_LTUP) || !Scrollable(*b)) info->rgstate[1] |= STATE_SYSTEM_UNAVAILABLE;
  if (!enabled || (b->disabled & ESB_DISABLE_RTDN) || !Scrollable(*b)) info->rgstate[5] |= STATE_SYSTEM_UNAVAILABLE;
  if (!g.HasThumb()) {
    info->rgstate[2] |= STATE_SYSTEM_INVISIBLE;
    info->rgstate[3] |= STATE_SYSTEM_INVISIBLE;
    info->rgstate[4] |= STATE_SYSTEM_INVISIBLE;
  }
  // Maps a Part value to its rgstate index; value 4 is no part and maps to -1, so no state is
  // marked for it.
  static const int kIndexOfPart[] = {1, 5, 2, 4, -1, 3};
  if (b->tracking && b->pressed >= 0 && b->pressed <= kThumb && kIndexOfPart[b->pressed] > 0)
    info->rgstate[kIndexOfPart[b->pressed]] |= STATE_SYSTEM_PRESSED;
  return TRUE;
}
