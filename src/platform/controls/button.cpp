// The "Button" class: push buttons, check boxes (two and three states, manual
// and automatic), radio buttons (manual and automatic), group boxes and
// owner-drawn buttons. Clicks come from the mouse (press and release inside)
// or the space bar (press and release), and reach the parent as BN_CLICKED.
#include <algorithm>

#include "platform/controls/ctlcommon.h"

namespace ctl {
namespace {

// Per-window state, kept in the StateTable from WM_NCCREATE to WM_NCDESTROY. check holds the value
// normalised by BM_SETCHECK: unchecked, checked or indeterminate.
struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;      // drawn pressed
  bool focused = false;
  bool mouseDown = false;   // the left button went down inside and is held
  bool spaceDown = false;   // the space bar is held
  // Set by WM_SETFONT, returned by WM_GETFONT and passed to ControlFont for painting.
  HFONT font = nullptr;
  // Only stored by BM_SETIMAGE and returned by BM_GETIMAGE; PaintButton does not read it.
  HANDLE image = nullptr;
};

// A function-local static: one table serves every button window and is built on first use.
StateTable<ButtonState>& States() {
  static StateTable<ButtonState> t;
  return t;
}

DWORD TypeOf(HWND hwnd) { return StyleOf(hwnd) & BS_TYPEMASK; }

bool IsCheckType(DWORD t) {
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool IsRadioType(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
bool IsPushType(DWORD t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_PUSHBOX; }

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

// Unchecks the other automatic radio buttons of the group that hwnd is in.
void UncheckGroupSiblings(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  // The group starts at the nearest WS_GROUP sibling at or before hwnd and
  // runs to the next WS_GROUP sibling.
  HWND start = hwnd;
  // When no earlier sibling has WS_GROUP, start ends at the first sibling.
  while (!(StyleOf(start) & WS_GROUP)) {
    HWND prev = GetWindow(start, GW_HWNDPREV);
    if (!prev) break;
    start = prev;
  }
  for (HWND w = start; w; w = GetWindow(w, GW_HWNDNEXT)) {
    // The next WS_GROUP sibling begins another group, so the scan stops there.
    if (w != start && (StyleOf(w) & WS_GROUP)) break;
    if (w == hwnd) continue;
    DWORD t = StyleOf(w) & BS_TYPEMASK;
    // Only automatic radio buttons that answer DLGC_RADIOBUTTON are unchecked. BM_SETCHECK makes
    // each one redraw and drop WS_TABSTOP.
    if (t == BS_AUTORADIOBUTTON && SendMessageW(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
      SendMessageW(w, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

void Click(HWND hwnd, ButtonState* st) {
  DWORD t = TypeOf(hwnd);
  switch (t) {
    case BS_AUTOCHECKBOX:
      // Sends BM_SETCHECK to itself instead of writing st->check, so normalisation, redraw and the
      // radio tab-stop handling all apply.
      SendMessageW(hwnd, BM_SETCHECK, st->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE:
      // Cycles 0 to 1 to 2 and back to 0: unchecked, checked, indeterminate.
      SendMessageW(hwnd, BM_SETCHECK, (st->check + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON:
      SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
      UncheckGroupSiblings(hwnd);
      break;
    default:
      break;
  }
  // BN_CLICKED follows the change of check state, so the parent reads the new state.
  NotifyParent(hwnd, BN_CLICKED);
}

void SetPushed(HWND hwnd, ButtonState* st, bool pushed) {
  // Only a real change redraws and notifies, so repeated WM_MOUSEMOVE inside the button does not
  // flood the parent with BN_HILITE.
  if (st->pushed == pushed) return;
  st->pushed = pushed;
  Redraw(hwnd);
  if (StyleOf(hwnd) & BS_NOTIFY) NotifyParent(hwnd, pushed ? BN_HILITE : BN_UNHILITE);
}

UINT TextFormat(DWORD style, bool single) {
  UINT fmt = 0;
  // BS_CENTER is BS_LEFT | BS_RIGHT, so the mask gives one of four cases. Neither bit set means
  // the type's default: centred for push buttons, left for the others.
  switch (style & BS_CENTER) {
    case BS_LEFT: fmt |= DT_LEFT; break;
    case BS_RIGHT: fmt |= DT_RIGHT; break;
    case BS_CENTER: fmt |= DT_CENTER; break;
    default: fmt |= IsPushType(style & BS_TYPEMASK) ? DT_CENTER : DT_LEFT; break;
  }
  // Multi-line captions wrap; single-line ones are centred vertically by DrawText.
  if (style & BS_MULTILINE) {
    fmt |= DT_WORDBREAK;
  } else if (single) {
    fmt |= DT_SINGLELINE | DT_VCENTER;
  }
  return fmt;
}

// Draws the caption into rc (vertically centred also for several lines) and
// returns the rectangle the text occupies.
RECT DrawCaption(HWND hwnd, HDC dc, const RECT& rc, UINT fmt, bool enabled) {
  std::u16string text = WindowText(hwnd);
  RECT r = rc;
  if (text.empty()) return RECT{rc.left, rc.top, rc.left, rc.top};
  RECT calc = rc;
  // Measures first with DT_CALCRECT, without DT_VCENTER, because the centring is done here from
  // the measured height. Example: for rc 40 high and text 14 high, the text starts 13 pixels down.
  DrawTextW(dc, text.c_str(), int(text.size()), &calc, (fmt & ~DT_VCENTER) | DT_CALCRECT);
  int h = calc.bottom - calc.top;
  int w = calc.right - calc.left;
  r.top = rc.top + (rc.bottom - rc.top - h) / 2;
  r.bottom = r.top + h;
  UINT drawFmt = fmt & ~UINT(DT_VCENTER);
  int saveMode = SetBkMode(dc, TRANSPARENT);
  // The old colour is only saved and restored when the button is disabled.
  COLORREF old = enabled ? 0 : SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextW(dc, text.c_str(), int(text.size()), &r, drawFmt);
  if (!enabled) SetTextColor(dc, old);
  SetBkMode(dc, saveMode);
  RECT out = r;
  // The returned rectangle follows the alignment: text 30 wide, centred in an rc 100 wide starting
  // at 0, starts at 35.
  if (fmt & DT_CENTER) {
    out.left = rc.left + (rc.right - rc.left - w) / 2;
  } else if (fmt & DT_RIGHT) {
    out.left = rc.right - w;
  }
  out.right = out.left + w;
  return out;
}

// Paints one of four layouts in turn: owner-drawn (the parent paints through SendDrawItem),
// push-like, group box, and check box or radio button.
void PaintButton(HWND hwnd, ButtonState* st, HDC dc) {
  DWORD style = StyleOf(hwnd);
  DWORD t = style & BS_TYPEMASK;
  bool enabled = IsWindowEnabled(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  SelectObject(dc, ControlFont(st->font));

  if (t == BS_OWNERDRAW) {
    UINT state = 0;
    if (st->pushed) state |= ODS_SELECTED;
    if (st->focused) state |= ODS_FOCUS;
    if (!enabled) state |= ODS_DISABLED;
    SendDrawItem(hwnd, ODT_BUTTON, 0, ODA_DRAWENTIRE, state, dc, rc, 0);
    return;
  }

  // BS_PUSHLIKE check boxes and radio buttons are drawn as push buttons and stay down while
  // checked or indeterminate.
  bool pushLike = IsPushType(t) || ((IsCheckType(t) || IsRadioType(t)) && (style & BS_PUSHLIKE));
  if (pushLike) {
    HBRUSH br = ControlColor(hwnd, dc, WM_CTLCOLORBTN);
    FillRect(dc, &rc, br);
    bool down = st->pushed || (!IsPushType(t) && st->check != BST_UNCHECKED);
    RECT face = rc;
    bool isDefault = t == BS_DEFPUSHBUTTON;
    if (isDefault) {
      // The default button carries a dark outer frame.
      FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
      // The face shrinks by 1 pixel so the default frame stays visible.
      InflateRect(&face, -1, -1);
    }
    UINT state = DFCS_BUTTONPUSH;
    if (down) state |= DFCS_PUSHED;
    if (!enabled) state |= DFCS_INACTIVE;
    if (style & BS_FLAT) state |= DFCS_FLAT;
    DrawFrameControl(dc, &face, DFC_BUTTON, state);
    RECT textRc = face;
    InflateRect(&textRc, -4, -2);
    // While down, the caption moves one pixel right and down.
    if (down) OffsetRect(&textRc, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawCaption(hwnd, dc, textRc, TextFormat(style, true), enabled);
    if (st->focused) {
      RECT focus = face;
      InflateRect(&focus, -3, -3);
      DrawFocusRect(dc, &focus);
    }
    return;
  }

  HBRUSH br = ControlColor(hwnd, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &rc, br);

  if (t == BS_GROUPBOX) {
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    RECT frame = rc;
    // The frame starts half a line down, so the caption sits across its top edge.
    frame.top += tm.tmHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    std::u16string text = WindowText(hwnd);
    if (!text.empty()) {
      RECT tr{rc.left + 8, rc.top, rc.right - 8, rc.top + tm.tmHeight};
      RECT calc = tr;
      DrawTextW(dc, text.c_str(), int(text.size()), &calc, DT_SINGLELINE | DT_LEFT | DT_CALCRECT);
      // The caption's background is widened by 2 pixels on each side, and clipped to tr on the
      // right, to erase the etched line behind the text.
      calc.left -= 2;
      calc.right = std::min(calc.right + 2, tr.right);
      FillRect(dc, &calc, br);
      SetBkMode(dc, TRANSPARENT);
      if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      DrawTextW(dc, text.c_str(), int(text.size()), &tr, DT_SINGLELINE | DT_LEFT);
    }
    return;
  }

  // Check box or radio button: the box at the left (or right with
  // BS_LEFTTEXT), the caption beside it.
  constexpr int kBox = 13;
  RECT box;
  // The 13-pixel box is centred vertically in the client area.
  box.top = rc.top + (rc.bottom - rc.top - kBox) / 2;
  box.bottom = box.top + kBox;
  bool boxRight = (style & BS_LEFTTEXT) != 0;
  if (boxRight) {
    box.right = rc.right;
    box.left = box.right - kBox;
  } else {
    box.left = rc.left;
    box.right = box.left + kBox;
  }
  UINT state = IsRadioType(t) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  if (st->check == BST_CHECKED) state |= DFCS_CHECKED;
  // Indeterminate is drawn as checked plus DFCS_BUTTON3STATE.
  if (st->check == BST_INDETERMINATE) state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
  if (st->pushed) state |= DFCS_PUSHED;
  if (!enabled) state |= DFCS_INACTIVE;
  if (style & BS_FLAT) state |= DFCS_FLAT;
  DrawFrameControl(dc, &box, DFC_BUTTON, state);
  RECT textRc = rc;
  if (boxRight) {
    textRc.right = box.left - 4;
  } else {
    textRc.left = box.right + 4;
  }
  RECT used = DrawCaption(hwnd, dc, textRc, TextFormat(style, true), enabled);
  // The focus rectangle surrounds only the drawn text. An empty caption gives an empty rectangle,
  // so no focus mark is drawn.
  if (st->focused && used.right > used.left) {
    InflateRect(&used, 1, 1);
    IntersectRect(&used, &used, &rc);
    DrawFocusRect(dc, &used);
  }
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ButtonState* st = States().Get(hwnd);
  // The state exists from WM_NCCREATE on. Messages without state, before creation or after
  // WM_NCDESTROY, go straight to DefWindowProcW.
  if (msg == WM_NCCREATE) {
    st = States().Create(hwnd);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  if (!st) return DefWindowProcW(hwnd, msg, wParam, lParam);
  DWORD t = TypeOf(hwnd);
  switch (msg) {
    case WM_NCDESTROY:
      States().Drop(hwnd);
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_NCHITTEST:
      // A group box lets the mouse through to the controls it frames.
      if (t == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case WM_GETDLGCODE:
      switch (t) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_PUSHBOX:
        case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
      }
    case WM_ERASEBKGND:
      // Returns 1 without erasing, because PaintButton fills the whole client area itself.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      PaintScope ps(hwnd, wParam);
      if (ps.dc()) PaintButton(hwnd, st, ps.dc());
      return 0;
    }
    case WM_SETFONT:
      st->font = reinterpret_cast<HFONT>(wParam);
      // LOWORD(lParam) is WM_SETFONT's redraw flag.
      if (LOWORD(lParam)) Redraw(hwnd);
      return 0;
    case WM_GETFONT:
      return LRESULT(st->font);
    case WM_SETTEXT:
    case WM_ENABLE: {
      // Default processing stores the new text or enabled state first; the redraw then shows it.
      LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
      Redraw(hwnd);
      return r;
    }
    case WM_SETFOCUS:
      st->focused = true;
      Redraw(hwnd);
      if (StyleOf(hwnd) & BS_NOTIFY) NotifyParent(hwnd, BN_SETFOCUS);
      // A radio button reached by the keyboard (not pressed by the mouse)
      // is chosen as it gets the focus.
      if ((t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON) && st->check != BST_CHECKED && GetCapture() != hwnd &&
          !st->mouseDown && IsWindow(hwnd))
        Click(hwnd, st);
      return 0;
    case WM_KILLFOCUS:
      st->focused = false;
      // Losing the focus while the space bar is held cancels the press without a click.
      if (st->spaceDown) {
        st->spaceDown = false;
        SetPushed(hwnd, st, false);
      }
      if (st->mouseDown && GetCapture() == hwnd) ReleaseCapture();
      Redraw(hwnd);
      if (StyleOf(hwnd) & BS_NOTIFY) NotifyParent(hwnd, BN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDBLCLK:
      // These types report a double click. The other types fall through and treat the second click
      // as a new press.
      if (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON || t == BS_OWNERDRAW || (StyleOf(hwnd) & BS_NOTIFY)) {
        NotifyParent(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (t == BS_GROUPBOX) return 0;
      // The capture makes WM_LBUTTONUP arrive even when the mouse is released outside.
      SetCapture(hwnd);
      st->mouseDown = true;
      if (GetFocus() != hwnd) SetFocus(hwnd);
      SetPushed(hwnd, st, true);
      return 0;
    case WM_MOUSEMOVE:
      if (st->mouseDown && GetCapture() == hwnd) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Leaving the client area pops the button up, and returning pushes it down again.
        SetPushed(hwnd, st, PtInRect(&rc, pt) != FALSE);
      }
      return 0;
    case WM_LBUTTONUP: {
      // A release without a press that began here does nothing.
      if (!st->mouseDown) return 0;
      RECT rc;
      GetClientRect(hwnd, &rc);
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      bool inside = PtInRect(&rc, pt) != FALSE;
      st->mouseDown = false;
      if (GetCapture() == hwnd) ReleaseCapture();
      SetPushed(hwnd, st, false);
      // Clicks only when the release happens inside. IsWindow covers the case where the
      // notifications above destroyed the window.
      if (inside && IsWindow(hwnd)) Click(hwnd, st);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing the capture to another window cancels the press without a click.
      if (st->mouseDown) {
        st->mouseDown = false;
        SetPushed(hwnd, st, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && t != BS_GROUPBOX) {
        // Auto-repeated WM_KEYDOWN while the space bar is held does nothing, and a held mouse
        // button blocks a space press.
        if (!st->spaceDown && !st->mouseDown) {
          st->spaceDown = true;
          SetPushed(hwnd, st, true);
        }
        return 0;
      }
      break;
    case WM_KEYUP:
      if (wParam == VK_SPACE && st->spaceDown) {
        st->spaceDown = false;
        SetPushed(hwnd, st, false);
        Click(hwnd, st);
        return 0;
      }
      break;
    case WM_CHAR:
      // The space bar is handled by WM_KEYDOWN and WM_KEYUP, so its character is consumed.
      if (wParam == u' ') return 0;
      break;
    case BM_GETCHECK:
      return (IsCheckType(t) || IsRadioType(t)) ? st->check : BST_UNCHECKED;
    case BM_SETCHECK: {
      UINT v = UINT(wParam);
      // Values above BST_INDETERMINATE become checked, and so does indeterminate on a two-state
      // type. Example: 2 sent to a BS_CHECKBOX checks it.
      if (v > BST_INDETERMINATE) v = BST_CHECKED;
      if (v == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) v = BST_CHECKED;
      // Other types accept the message but keep their state.
      if (!IsCheckType(t) && !IsRadioType(t)) return 0;
      if (st->check != v) {
        st->check = v;
        Redraw(hwnd);
      }
      if (IsRadioType(t)) {
        // A checked radio button is the one the tab key stops at.
        LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        // WS_TABSTOP follows the check: set when checked, cleared otherwise.
        LONG_PTR ns = v == BST_CHECKED ? (style | WS_TABSTOP) : (style & ~LONG_PTR(WS_TABSTOP));
        if (ns != style) SetWindowLongPtrW(hwnd, GWL_STYLE, ns);
      }
      return 0;
    }
    case BM_GETSTATE: {
      // The check value combined with the BST_PUSHED and BST_FOCUS bits.
      LRESULT r = st->check;
      if (st->pushed) r |= BST_PUSHED;
      if (st->focused) r |= BST_FOCUS;
      return r;
    }
    case BM_SETSTATE:
      SetPushed(hwnd, st, wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
      // Replaces only the low 16 style bits, the button type and options, and keeps the WS_ window
      // bits.
      style = (style & ~LONG_PTR(0xFFFF)) | LONG_PTR(wParam & 0xFFFF);
      SetWindowLongPtrW(hwnd, GWL_STYLE, style);
      if (LOWORD(lParam)) Redraw(hwnd);
      return 0;
    }
    case BM_CLICK:
      // A disabled button ignores BM_CLICK. Otherwise it simulates a press and a release at (0,0),
      // which lies inside any non-empty client area, so Click runs.
      if (!IsWindowEnabled(hwnd)) return 0;
      SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessageW(hwnd, WM_LBUTTONUP, 0, 0);
      return 0;
    case BM_GETIMAGE:
      return LRESULT(st->image);
    case BM_SETIMAGE: {
      HANDLE old = st->image;
      st->image = reinterpret_cast<HANDLE>(lParam);
      Redraw(hwnd);
      return LRESULT(old);
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterButtonClass() {
  WNDCLASSW wc;
  // CS_DBLCLKS makes the second press arrive as WM_LBUTTONDBLCLK.
  wc.style = CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
  wc.lpfnWndProc = ControlProcW(&ButtonProc);
  wc.lpszClassName = u"Button";
  RegisterClassW(&wc);
}

}  // namespace ctl
