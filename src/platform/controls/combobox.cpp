// The "ComboBox" class: simple (edit over a list that is always shown),
// drop-down (edit and a button that opens a popup "ComboLBox" list) and
// drop-down list (a selection field instead of the edit). The list keeps the
// items; CB_* messages are passed to it, CBN_* notifications go to the parent.
#include <algorithm>
#include <unordered_map>

#include "platform/controls/ctlcommon.h"

namespace ctl {
namespace {

// The control id of the child list of the simple kind; the popup list of the drop-down kinds is
// created without an id.
constexpr int kListId = 1000;
constexpr int kEditId = 1001;

// Per-window state, kept from WM_NCCREATE until WM_NCDESTROY. fieldHeight is the height of the
// selection field in client pixels; dropHeight is the height of the opened list. selAtDrop is the
// selection when the list opened, restored on cancel. droppedWidth is the minimum width of the
// opened list, and 0 means the width of the combo box.
struct ComboState {
  HWND edit = nullptr;
  HWND list = nullptr;
  WNDPROC editProc = nullptr;  // the edit class procedure under our subclass
  bool dropped = false;
  bool pressed = false;        // the button drawn pressed
  bool focused = false;
  // Only stored by CB_SETEXTENDEDUI and reported by CB_GETEXTENDEDUI.
  bool extendedUI = false;
  int fieldHeight = 20;
  int dropHeight = 100;
  int droppedWidth = 0;
  int selAtDrop = -1;
  HFONT font = nullptr;
  DWORD listScroll = 0;        // WS_VSCROLL / WS_HSCROLL given to the combo box, meant for its list
};

StateTable<ComboState>& States() {
  static StateTable<ComboState> t;
  return t;
}

// The low two style bits give CBS_SIMPLE, CBS_DROPDOWN or CBS_DROPDOWNLIST.
DWORD Kind(HWND hwnd) { return StyleOf(hwnd) & 3; }

// Tells the parent; answers the combo box's state afterwards, none when the
// parent destroyed the combo box meanwhile.
ComboState* Notify(HWND hwnd, WORD code) {
  // Callers that continue after a notification go through here and stop when it returns null,
  // because the state may be gone.
  NotifyParent(hwnd, code);
  return States().Get(hwnd);
}

LRESULT ToList(ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Without a list every forwarded message answers CB_ERR.
  return st->list ? SendMessageW(st->list, msg, wParam, lParam) : CB_ERR;
}

RECT ButtonRect(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // The simple kind has no button, so its rectangle is empty.
  if (Kind(hwnd) == CBS_SIMPLE) return RECT{};
  int b = GetSystemMetrics(SM_CXVSCROLL);
  ComboState* st = States().Get(hwnd);
  // The button is as wide as a scroll bar, inset 2 pixels, and no taller than the field. Example:
  // client width 120, scroll-bar width 17 and field 24 give {101, 2, 118, 22}.
  int h = st ? std::min<int>(st->fieldHeight, rc.bottom) : rc.bottom;
  return RECT{rc.right - b - 2, 2, rc.right - 2, h - 2};
}

RECT ItemRect(HWND hwnd, ComboState* st) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (Kind(hwnd) == CBS_SIMPLE) return RECT{0, 0, rc.right, st->fieldHeight};
  RECT b = ButtonRect(hwnd);
  // The item area is inset 3 pixels and ends 1 pixel left of the button.
  return RECT{3, 3, b.left - 1, st->fieldHeight - 3};
}

std::u16string ItemText(ComboState* st, int i) {
  if (i < 0 || !st->list) return u"";
  LRESULT n = SendMessageW(st->list, LB_GETTEXTLEN, WPARAM(i), 0);
  if (n < 0) return u"";
  // The buffer has room for the terminator. The result is cut to the count that LB_GETTEXT
  // returns, or to 0 when it fails.
  std::u16string s(size_t(n) + 1, u'\0');
  LRESULT got = SendMessageW(st->list, LB_GETTEXT, WPARAM(i), LPARAM(s.data()));
  s.resize(size_t(std::max<LRESULT>(0, got)));
  return s;
}

int CurSel(ComboState* st) { return st->list ? int(SendMessageW(st->list, LB_GETCURSEL, 0, 0)) : -1; }

// The edit gets the item's text with all of it selected; a drop-down list only repaints its field.
void ShowSelectionInField(HWND hwnd, ComboState* st) {
  int i = CurSel(st);
  if (st->edit) {
    std::u16string t = ItemText(st, i);
    SetWindowTextW(st->edit, t.c_str());
    SendMessageW(st->edit, EM_SETSEL, 0, -1);
  }
  InvalidateRect(hwnd, nullptr, FALSE);
}

void PlaceChildren(HWND hwnd, ComboState* st) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (Kind(hwnd) == CBS_SIMPLE) {
    // Simple kind: the edit sits at the top and the list fills the rest of the client area.
    if (st->edit) MoveWindow(st->edit, 0, 0, rc.right, st->fieldHeight, TRUE);
    if (st->list) MoveWindow(st->list, 0, st->fieldHeight, rc.right, std::max<LONG>(0, rc.bottom - st->fieldHeight), TRUE);
    return;
  }
  if (st->edit) {
    RECT ir = ItemRect(hwnd, st);
    MoveWindow(st->edit, ir.left, ir.top, ir.right - ir.left, ir.bottom - ir.top, TRUE);
  }
}

// The height of the window of a drop-down kind: its selection field and
// the frame around the client area.
int FieldWindowHeight(HWND hwnd, ComboState* st) {
  RECT wr, cr;
  GetWindowRect(hwnd, &wr);
  GetClientRect(hwnd, &cr);
  // Adds the frame, which is the window height minus the client height. Example: a field of 24
  // with a frame of 4 gives 28.
  return st->fieldHeight + int((wr.bottom - wr.top) - cr.bottom);
}

// A drop-down kind is always as tall as its selection field.
void FitToField(HWND hwnd, ComboState* st) {
  if (Kind(hwnd) == CBS_SIMPLE) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, FieldWindowHeight(hwnd, st),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Drop(HWND hwnd, ComboState* st) {
  // Does nothing when the list is already open, when the kind is simple or when there is no list.
  if (st->dropped || Kind(hwnd) == CBS_SIMPLE || !st->list) return;
  if (!(st = Notify(hwnd, CBN_DROPDOWN))) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  int count = int(SendMessageW(st->list, LB_GETCOUNT, 0, 0));
  int ih = int(SendMessageW(st->list, LB_GETITEMHEIGHT, 0, 0));
  // The height is items times item height plus 2, capped by dropHeight and at least one item high.
  // Example: 3 items of 16 with dropHeight 100 give 50; an empty list gives 18.
  int h = std::min(st->dropHeight, std::max(1, count) * std::max(1, ih) + 2);
  h = std::max(h, ih + 2);
  int w = std::max<int>(wr.right - wr.left, st->droppedWidth);
  int y = wr.bottom;
  SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // Otherwise the list opens below, even when it runs off the screen.
  if (y + h > screen.cy && wr.top - h >= 0) y = wr.top - h;  // open upwards when there is no room
  // Recorded before the list is shown, so CloseUp can tell whether the selection changed while it
  // was open.
  st->selAtDrop = CurSel(st);
  st->dropped = true;
  SetWindowPos(st->list, HWND_TOPMOST, wr.left, y, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  int sel = CurSel(st);
  if (sel >= 0) SendMessageW(st->list, LB_SETCARETINDEX, WPARAM(sel), 0);
  HWND focusTarget = st->edit ? st->edit : hwnd;
  if (GetFocus() != focusTarget) SetFocus(focusTarget);
  // The list holds the mouse capture while it is open; CloseUp releases it.
  SetCapture(st->list);
  InvalidateRect(hwnd, nullptr, FALSE);
}

void CloseUp(HWND hwnd, ComboState* st, bool chosen) {
  if (!st->dropped) return;
  st->dropped = false;
  st->pressed = false;
  // Releases the capture only if the list still holds it.
  if (GetCapture() == st->list) ReleaseCapture();
  ShowWindow(st->list, SW_HIDE);
  int sel = CurSel(st);
  // Cancelling restores the selection from when the list opened.
  if (!chosen && sel != st->selAtDrop) {
    SendMessageW(st->list, LB_SETCURSEL, WPARAM(st->selAtDrop), 0);
    sel = st->selAtDrop;
  }
  if (!(st = Notify(hwnd, chosen ? CBN_SELENDOK : CBN_SELENDCANCEL))) return;
  if (!(st = Notify(hwnd, CBN_CLOSEUP))) return;
  if (chosen) {
    // The parent hears of the change while the field still shows the old
    // selection.
    if (sel != st->selAtDrop) {
      if (!(st = Notify(hwnd, CBN_SELCHANGE))) return;
    }
    ShowSelectionInField(hwnd, st);
  }
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Up, down and the other keys of the selection when the list is closed.
bool StepSelection(HWND hwnd, ComboState* st, WPARAM vk) {
  int n = int(SendMessageW(st->list, LB_GETCOUNT, 0, 0));
  // With no items the key is not used, so it reaches default handling.
  if (n == 0) return false;
  int cur = CurSel(st);
  int target = cur;
  switch (vk) {
    // With no selection (-1), up and down both select item 0.
    case VK_UP: case VK_LEFT: target = cur < 0 ? 0 : cur - 1; break;
    case VK_DOWN: case VK_RIGHT: target = cur + 1; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    case VK_PRIOR: target = cur - 8; break;
    case VK_NEXT: target = cur + 8; break;
    default: return false;
  }
  // Page keys move 8 items, clamped to the ends: from 3, Page Up goes to -5 and then to 0.
  target = std::clamp(target, 0, n - 1);
  // A key that hits the end counts as used, but sends no notification.
  if (target == cur) return true;
  SendMessageW(st->list, LB_SETCURSEL, WPARAM(target), 0);
  // While the list is open only its selection moves; CloseUp reports the change.
  if (st->dropped) return true;
  if ((st = Notify(hwnd, CBN_SELCHANGE))) ShowSelectionInField(hwnd, st);
  return true;
}

// Keys shared by the combo box itself and its edit child. Returns true when used.
bool ComboKey(HWND hwnd, ComboState* st, UINT msg, WPARAM vk) {
  bool alt = msg == WM_SYSKEYDOWN;
  // F4 alone or Alt with an arrow opens and closes the list; Alt+F4 is the
  // window's (it closes it).
  if ((!alt && vk == VK_F4) || (alt && (vk == VK_DOWN || vk == VK_UP))) {
    // The simple kind leaves F4 and Alt+arrow to default handling.
    if (Kind(hwnd) == CBS_SIMPLE) return false;
    // F4 on an open list closes it as chosen.
    if (st->dropped) CloseUp(hwnd, st, true);
    else Drop(hwnd, st);
    return true;
  }
  if (alt) return false;
  if (st->dropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
    CloseUp(hwnd, st, vk == VK_RETURN);
    return true;
  }
  if (vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT) return StepSelection(hwnd, st, vk);
  // Home, End, Left and Right step the selection only when there is no edit; with an edit they
  // move the caret.
  if (!st->edit && (vk == VK_HOME || vk == VK_END || vk == VK_LEFT || vk == VK_RIGHT))
    return StepSelection(hwnd, st, vk);
  return false;
}

LRESULT ComboEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND combo = GetParent(edit);
  ComboState* st = combo ? States().Get(combo) : nullptr;
  // Falls back to the Edit class procedure when the combo box's state is gone.
  WNDPROC base = st && st->editProc ? st->editProc : win::GetClassProc(u"Edit");
  if (st) {
    if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && ComboKey(combo, st, msg, wParam)) return 0;
    // Enter (\r) and Esc (0x1B) characters that arrive while the list is open are swallowed.
    if (msg == WM_CHAR && (wParam == u'\r' || wParam == 0x1B) && st->dropped) return 0;
    if (msg == WM_GETDLGCODE) {
      LRESULT r = CallWindowProcW(base, edit, msg, wParam, lParam);
      // While the list is open the edit asks for all keys, so Enter and Esc reach ComboKey instead
      // of the dialog.
      if (st->dropped) r |= DLGC_WANTALLKEYS;
      return r;
    }
  }
  return CallWindowProcW(base, edit, msg, wParam, lParam);
}

void PaintCombo(HWND hwnd, ComboState* st, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  DWORD kind = Kind(hwnd);
  bool enabled = IsWindowEnabled(hwnd);
  SelectObject(dc, ControlFont(st->font));
  // Simple kind: only the background is filled, because the edit and the list paint themselves.
  if (kind == CBS_SIMPLE) {
    HBRUSH br = ControlColor(hwnd, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &rc, br);
    return;
  }
  RECT field{0, 0, rc.right, std::min<LONG>(rc.bottom, st->fieldHeight)};
  // The drop-down list kind asks the parent with WM_CTLCOLORLISTBOX and the drop-down kind with
  // WM_CTLCOLOREDIT. The text colour read afterwards is the one the parent set.
  HBRUSH br = ControlColor(hwnd, dc, kind == CBS_DROPDOWNLIST ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT);
  COLORREF textColor = GetTextColor(dc);
  FillRect(dc, &field, br);
  RECT edge = field;
  DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  RECT b = ButtonRect(hwnd);
  UINT bstate = DFCS_SCROLLCOMBOBOX;
  if (st->pressed || st->dropped) bstate |= DFCS_PUSHED;
  if (!enabled) bstate |= DFCS_INACTIVE;
  DrawFrameControl(dc, &b, DFC_SCROLL, bstate);
  // In the drop-down kind the edit child covers the item area, so nothing more is painted.
  if (kind != CBS_DROPDOWNLIST) return;
  RECT ir = ItemRect(hwnd, st);
  int sel = CurSel(st);
  // The field is highlighted only when the control is focused and the list is closed.
  bool hilite = st->focused && !st->dropped;
  DWORD style = StyleOf(hwnd);
  if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
    UINT state = ODS_COMBOBOXEDIT;
    if (hilite) state |= ODS_SELECTED | ODS_FOCUS;
    if (!enabled) state |= ODS_DISABLED;
    // With no selection the item id is UINT(-1) and the item data is 0.
    ULONG_PTR data = sel >= 0 ? ULONG_PTR(SendMessageW(st->list, LB_GETITEMDATA, WPARAM(sel), 0)) : 0;
    SendDrawItem(hwnd, ODT_COMBOBOX, UINT(sel), ODA_DRAWENTIRE, state, dc, ir, data);
    return;
  }
  if (hilite) {
    FillRect(dc, &ir, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    SetTextColor(dc, enabled ? textColor : GetSysColor(COLOR_GRAYTEXT));
  }
  std::u16string t = ItemText(st, sel);
  SetBkMode(dc, TRANSPARENT);
  RECT tr = ir;
  tr.left += 2;
  // DT_NOPREFIX shows "&" as written.
  DrawTextW(dc, t.c_str(), int(t.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (hilite) DrawFocusRect(dc, &ir);
}

LRESULT OnNcDestroy(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  States().Drop(hwnd);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT OnCreate(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
  DWORD style = StyleOf(hwnd);
  DWORD kind = style & 3;
  // listScroll carries the scroll-bar styles taken from the combo box at WM_NCCREATE over to the
  // list.
  DWORD lstyle = LBS_COMBOBOX | LBS_NOINTEGRALHEIGHT | st->listScroll;
  if (kind != CBS_SIMPLE) lstyle |= WS_VSCROLL;
  if (style & CBS_OWNERDRAWFIXED) lstyle |= LBS_OWNERDRAWFIXED;
  if (style & CBS_OWNERDRAWVARIABLE) lstyle |= LBS_OWNERDRAWVARIABLE;
  if (style & CBS_SORT) lstyle |= LBS_SORT;
  if (style & CBS_HASSTRINGS) lstyle |= LBS_HASSTRINGS;
  if (style & CBS_DISABLENOSCROLL) lstyle |= LBS_DISABLENOSCROLL;
  HINSTANCE inst = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE));
  // cs->cy is the requested total height; the drop-down kinds use what lies beyond the field as
  // dropHeight, at least 40. Example: cy 200 and field 24 give 176.
  int total = cs ? cs->cy : 100;
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (kind == CBS_SIMPLE) {
    st->list = CreateWindowExW(WS_EX_CLIENTEDGE, u"ComboLBox", nullptr, lstyle | WS_CHILD | WS_VISIBLE, 0,
                               st->fieldHeight, rc.right, std::max<LONG>(0, rc.bottom - st->fieldHeight), hwnd,
                               reinterpret_cast<HMENU>(intptr_t(kListId)), inst, nullptr);
  } else {
    st->dropHeight = std::max(total - st->fieldHeight, 40);
    st->list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"ComboLBox", nullptr,
                               lstyle | WS_POPUP | WS_BORDER, 0, 0, rc.right, st->dropHeight, hwnd, nullptr,
                               inst, nullptr);
  }
  // Returning -1 from WM_CREATE makes creation fail.
  if (!st->list) return -1;
  if (kind != CBS_DROPDOWNLIST) {
    DWORD estyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    if (style & CBS_UPPERCASE) estyle |= ES_UPPERCASE;
    if (style & CBS_LOWERCASE) estyle |= ES_LOWERCASE;
    st->edit = CreateWindowExW(kind == CBS_SIMPLE ? WS_EX_CLIENTEDGE : 0, u"Edit", nullptr, estyle, 0, 0, 10,
                               10, hwnd, reinterpret_cast<HMENU>(intptr_t(kEditId)), inst, nullptr);
    if (!st->edit) return -1;
    // Subclasses the edit; the old procedure is kept so ComboEditProc can chain to it.
    st->editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(st->edit, GWLP_WNDPROC, LONG_PTR(ControlProcW(&ComboEditProc))));
  }
  // The window shrinks to its field height. Because that height is not taller than the field,
  // OnWindowPosChanging leaves dropHeight alone.
  FitToField(hwnd, st);
  PlaceChildren(hwnd, st);
  return 0;
}

LRESULT OnDestroy(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Only a popup list is destroyed here; the simple kind's child list goes with its parent.
  if (st->list && (StyleOf(st->list) & WS_POPUP)) DestroyWindow(st->list);
  // Cleared so that later forwarded messages answer CB_ERR.
  st->list = nullptr;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT OnWindowPosChanging(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Sizing a drop-down kind taller sets the height of its list; the
  // window keeps the height of its field.
  auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
  if (wp && Kind(hwnd) != CBS_SIMPLE && !(wp->flags & SWP_NOSIZE)) {
    int field = FieldWindowHeight(hwnd, st);
    // Example: sizing to 200 with a field window of 28 sets dropHeight to 172 and keeps the window
    // 28 high.
    if (wp->cy > field) st->dropHeight = wp->cy - field;
    wp->cy = field;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT OnSize(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  PlaceChildren(hwnd, st);
  return 0;
}

LRESULT OnGetDlgCode(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = DLGC_WANTARROWS | DLGC_WANTCHARS;
  // While open, the combo box asks for all keys so Enter and Esc reach ComboKey.
  if (st->dropped) r |= DLGC_WANTALLKEYS;
  return r;
}

LRESULT OnEraseBkgnd(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return 1;
}

LRESULT OnPaint(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  PaintScope ps(hwnd, wParam);
  if (ps.dc()) PaintCombo(hwnd, st, ps.dc());
  return 0;
}

LRESULT OnSetFont(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->font = reinterpret_cast<HFONT>(wParam);
  if (st->edit) SendMessageW(st->edit, WM_SETFONT, wParam, lParam);
  if (st->list) SendMessageW(st->list, WM_SETFONT, wParam, lParam);
  {
    MeasureDC m(ControlFont(st->font));
    st->fieldHeight = m.LineHeight() + 8;
  }
  FitToField(hwnd, st);
  PlaceChildren(hwnd, st);
  if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

LRESULT OnGetFont(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return LRESULT(st->font);
}

LRESULT OnSetFocus(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (st->edit) {
    // Focus moves on to the edit; focused and CBN_SETFOCUS then follow from EN_SETFOCUS in
    // OnCommand.
    SetFocus(st->edit);
    return 0;
  }
  st->focused = true;
  InvalidateRect(hwnd, nullptr, FALSE);
  NotifyParent(hwnd, CBN_SETFOCUS);
  return 0;
}

LRESULT OnKillFocus(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!st->edit) {
    st->focused = false;
    // CloseUp sends notifications, so the state is checked again before it is used.
    if (st->dropped) CloseUp(hwnd, st, false);
    if (!States().Get(hwnd)) return 0;
    InvalidateRect(hwnd, nullptr, FALSE);
    NotifyParent(hwnd, CBN_KILLFOCUS);
  }
  return 0;
}

LRESULT OnCommand(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND from = reinterpret_cast<HWND>(lParam);
  if (from && from == st->edit) {
    switch (HIWORD(wParam)) {
      case EN_CHANGE: NotifyParent(hwnd, CBN_EDITCHANGE); break;
      case EN_UPDATE: NotifyParent(hwnd, CBN_EDITUPDATE); break;
      case EN_SETFOCUS:
        st->focused = true;
        NotifyParent(hwnd, CBN_SETFOCUS);
        break;
      case EN_KILLFOCUS:
        st->focused = false;
        if (st->dropped) CloseUp(hwnd, st, false);
        if (!States().Get(hwnd)) return 0;
        NotifyParent(hwnd, CBN_KILLFOCUS);
        break;
      default: break;
    }
  }
  return 0;
}

LRESULT OnLButtonDown(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  RECT b = ButtonRect(hwnd);
  // In a drop-down list a press anywhere counts as a press on the button.
  bool onButton = PtInRect(&b, pt) || Kind(hwnd) == CBS_DROPDOWNLIST;
  HWND focusTarget = st->edit ? st->edit : hwnd;
  if (GetFocus() != focusTarget) SetFocus(focusTarget);
  if (!onButton || Kind(hwnd) == CBS_SIMPLE) return 0;
  // A press while the list is open closes it as chosen.
  if (st->dropped) {
    CloseUp(hwnd, st, true);
  } else {
    st->pressed = true;
    Drop(hwnd, st);
  }
  return 0;
}

LRESULT OnKeyDown(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (ComboKey(hwnd, st, msg, wParam)) return 0;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT OnChar(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!st->edit && wParam >= 0x20) {
    std::u16string key(1, char16_t(wParam));
    // A typed character asks the list, through LB_FINDSTRING, for an item starting with it,
    // beginning from the current selection.
    LRESULT i = SendMessageW(st->list, LB_FINDSTRING, WPARAM(CurSel(st)), LPARAM(key.c_str()));
    if (i >= 0 && i != CurSel(st)) {
      SendMessageW(st->list, LB_SETCURSEL, WPARAM(i), 0);
      if (!st->dropped) {
        if ((st = Notify(hwnd, CBN_SELCHANGE))) ShowSelectionInField(hwnd, st);
      }
    }
    return 0;
  }
  // With an edit, characters go to the edit.
  if (st->edit) return SendMessageW(st->edit, msg, wParam, lParam);
  return 0;
}

LRESULT OnSetText(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (st->edit) return SendMessageW(st->edit, msg, wParam, lParam);
  {
    // Without an edit, WM_SETTEXT selects the item with exactly that text, and answers CB_ERR when
    // there is none.
    LRESULT i = lParam ? SendMessageW(st->list, LB_FINDSTRINGEXACT, WPARAM(-1), lParam) : LB_ERR;
    if (i < 0) return CB_ERR;
    SendMessageW(st->list, LB_SETCURSEL, WPARAM(i), 0);
    InvalidateRect(hwnd, nullptr, FALSE);
    return TRUE;
  }
}

LRESULT OnGetText(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (st->edit) return SendMessageW(st->edit, msg, wParam, lParam);
  if (!lParam || wParam == 0) return 0;
  std::u16string t = ItemText(st, CurSel(st));
  // wParam is the buffer size and includes the terminator. Example: wParam 4 and the text "hello"
  // copy "hel" and return 3.
  size_t n = std::min(t.size(), size_t(wParam) - 1);
  auto* out = reinterpret_cast<char16_t*>(lParam);
  std::copy(t.begin(), t.begin() + long(n), out);
  out[n] = 0;
  return LRESULT(n);
}

LRESULT OnGetTextLength(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (st->edit) return SendMessageW(st->edit, msg, wParam, lParam);
  return LRESULT(ItemText(st, CurSel(st)).size());
}

LRESULT OnEnable(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (st->edit) EnableWindow(st->edit, BOOL(wParam));
  if (st->list) EnableWindow(st->list, BOOL(wParam));
  InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

LRESULT OnCancelMode(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (st->dropped) CloseUp(hwnd, st, false);
  return 0;
}

LRESULT OnOwnerDrawRequest(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Owner-draw requests of the list are the parent's business.
  HWND parent = NotifyWindow(hwnd);
  // Forwards to the parent with the combo box's control id in wParam.
  return parent ? SendMessageW(parent, msg, WPARAM(GetDlgCtrlID(hwnd)), lParam) : 0;
}

// The messages of the items, answered by the list.
UINT ListMessageOf(UINT msg) {
  // Built once on first use; a message missing from the map turns into 0.
  static const std::unordered_map<UINT, UINT> toList{
      {CB_ADDSTRING, LB_ADDSTRING},
      {CB_INSERTSTRING, LB_INSERTSTRING},
      {CB_DELETESTRING, LB_DELETESTRING},
      {CB_GETCOUNT, LB_GETCOUNT},
      {CB_GETLBTEXT, LB_GETTEXT},
      {CB_GETLBTEXTLEN, LB_GETTEXTLEN},
      {CB_FINDSTRING, LB_FINDSTRING},
      {CB_FINDSTRINGEXACT, LB_FINDSTRINGEXACT},
      {CB_GETITEMDATA, LB_GETITEMDATA},
      {CB_SETITEMDATA, LB_SETITEMDATA},
      {CB_GETTOPINDEX, LB_GETTOPINDEX},
      {CB_SETTOPINDEX, LB_SETTOPINDEX},
      {CB_INITSTORAGE, LB_INITSTORAGE},
      {CB_GETHORIZONTALEXTENT, LB_GETHORIZONTALEXTENT},
      {CB_SETHORIZONTALEXTENT, LB_SETHORIZONTALEXTENT},
  };
  auto it = toList.find(msg);
  return it == toList.end() ? 0 : it->second;
}

LRESULT OnListMessage(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ToList(st, ListMessageOf(msg), wParam, lParam);
}

LRESULT OnGetCurSel(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return CurSel(st);
}

LRESULT OnResetContent(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  ToList(st, LB_RESETCONTENT, 0, 0);
  if (st->edit) SetWindowTextW(st->edit, u"");
  InvalidateRect(hwnd, nullptr, FALSE);
  return CB_OKAY;
}

LRESULT OnSetCurSel(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = ToList(st, LB_SETCURSEL, wParam, 0);
  ShowSelectionInField(hwnd, st);
  // A failed selection, such as -1, also empties the edit.
  if (st->edit && r < 0) SetWindowTextW(st->edit, u"");
  return r;
}

LRESULT OnSelectString(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // wParam is the index after which the search starts.
  LRESULT i = ToList(st, LB_FINDSTRING, wParam, lParam);
  if (i < 0) return CB_ERR;
  ToList(st, LB_SETCURSEL, WPARAM(i), 0);
  ShowSelectionInField(hwnd, st);
  return i;
}

LRESULT OnShowDropDown(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (wParam) Drop(hwnd, st);
  else CloseUp(hwnd, st, false);
  return TRUE;
}

LRESULT OnGetDroppedState(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return st->dropped;
}

LRESULT OnGetDroppedControlRect(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!lParam) return CB_ERR;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  // In screen coordinates: at least as wide as the combo box, with dropHeight added below it.
  RECT r{wr.left, wr.top, std::max<LONG>(wr.right, wr.left + st->droppedWidth), wr.bottom + st->dropHeight};
  *reinterpret_cast<RECT*>(lParam) = r;
  return TRUE;
}

LRESULT OnSetItemHeight(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int h = int(lParam);
  if (h <= 0) return CB_ERR;
  // An index of -1 means the selection field, stored with a 6-pixel margin: 18 gives a fieldHeight
  // of 24, and CB_GETITEMHEIGHT takes the 6 off again.
  if (int(INT_PTR(wParam)) == -1) {
    st->fieldHeight = h + 6;
    FitToField(hwnd, st);
    PlaceChildren(hwnd, st);
    InvalidateRect(hwnd, nullptr, TRUE);
    return CB_OKAY;
  }
  return ToList(st, LB_SETITEMHEIGHT, wParam, lParam);
}

LRESULT OnGetItemHeight(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (int(INT_PTR(wParam)) == -1) return st->fieldHeight - 6;
  return ToList(st, LB_GETITEMHEIGHT, wParam, 0);
}

LRESULT OnSetExtendedUi(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->extendedUI = wParam != 0;
  return CB_OKAY;
}

LRESULT OnGetExtendedUi(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return st->extendedUI;
}

LRESULT OnSetDroppedWidth(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->droppedWidth = int(wParam);
  return st->droppedWidth;
}

LRESULT OnGetDroppedWidth(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  // Reports at least the combo box's width, while CB_SETDROPPEDWIDTH returns the stored value as
  // given.
  return std::max<int>(wr.right - wr.left, st->droppedWidth);
}

LRESULT OnLimitText(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!st->edit) return CB_ERR;
  SendMessageW(st->edit, EM_LIMITTEXT, wParam, 0);
  return TRUE;
}

LRESULT OnGetEditSel(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!st->edit) return CB_ERR;
  return SendMessageW(st->edit, EM_GETSEL, wParam, lParam);
}

LRESULT OnSetEditSel(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!st->edit) return CB_ERR;
  // Start and end come from the low and high words, sign-extended so that -1 passes through.
  SendMessageW(st->edit, EM_SETSEL, WPARAM(short(LOWORD(lParam))), LPARAM(short(HIWORD(lParam))));
  return TRUE;
}

LRESULT OnGetComboBoxInfo(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return GetComboBoxInfo(hwnd, reinterpret_cast<COMBOBOXINFO*>(lParam));
}

LRESULT OnSetLocale(HWND hwnd, ComboState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return 0x0804;
}

// The handler of each message the control answers itself.
const HandlerTable<ComboState>& Handlers() {
  static const HandlerTable<ComboState> handlers{
      {WM_NCDESTROY, &OnNcDestroy},
      {WM_CREATE, &OnCreate},
      {WM_DESTROY, &OnDestroy},
      {WM_WINDOWPOSCHANGING, &OnWindowPosChanging},
      {WM_SIZE, &OnSize},
      {WM_GETDLGCODE, &OnGetDlgCode},
      {WM_ERASEBKGND, &OnEraseBkgnd},
      {WM_PAINT, &OnPaint},
      {WM_PRINTCLIENT, &OnPaint},
      {WM_SETFONT, &OnSetFont},
      {WM_GETFONT, &OnGetFont},
      {WM_SETFOCUS, &OnSetFocus},
      {WM_KILLFOCUS, &OnKillFocus},
      {WM_COMMAND, &OnCommand},
      {WM_LBUTTONDOWN, &OnLButtonDown},
      {WM_LBUTTONDBLCLK, &OnLButtonDown},
      {WM_KEYDOWN, &OnKeyDown},
      {WM_SYSKEYDOWN, &OnKeyDown},
      {WM_CHAR, &OnChar},
      {WM_SETTEXT, &OnSetText},
      {WM_GETTEXT, &OnGetText},
      {WM_GETTEXTLENGTH, &OnGetTextLength},
      {WM_ENABLE, &OnEnable},
      {WM_CANCELMODE, &OnCancelMode},
      {WM_MEASUREITEM, &OnOwnerDrawRequest},
      {WM_DRAWITEM, &OnOwnerDrawRequest},
      {WM_DELETEITEM, &OnOwnerDrawRequest},
      {WM_COMPAREITEM, &OnOwnerDrawRequest},
      {CB_ADDSTRING, &OnListMessage},
      {CB_INSERTSTRING, &OnListMessage},
      {CB_DELETESTRING, &OnListMessage},
      {CB_GETCOUNT, &OnListMessage},
      {CB_GETCURSEL, &OnGetCurSel},
      {CB_GETLBTEXT, &OnListMessage},
      {CB_GETLBTEXTLEN, &OnListMessage},
      {CB_FINDSTRING, &OnListMessage},
      {CB_FINDSTRINGEXACT, &OnListMessage},
      {CB_GETITEMDATA, &OnListMessage},
      {CB_SETITEMDATA, &OnListMessage},
      {CB_GETTOPINDEX, &OnListMessage},
      {CB_SETTOPINDEX, &OnListMessage},
      {CB_INITSTORAGE, &OnListMessage},
      {CB_GETHORIZONTALEXTENT, &OnListMessage},
      {CB_SETHORIZONTALEXTENT, &OnListMessage},
      {CB_RESETCONTENT, &OnResetContent},
      {CB_SETCURSEL, &OnSetCurSel},
      {CB_SELECTSTRING, &OnSelectString},
      {CB_SHOWDROPDOWN, &OnShowDropDown},
      {CB_GETDROPPEDSTATE, &OnGetDroppedState},
      {CB_GETDROPPEDCONTROLRECT, &OnGetDroppedControlRect},
      {CB_SETITEMHEIGHT, &OnSetItemHeight},
      {CB_GETITEMHEIGHT, &OnGetItemHeight},
      {CB_SETEXTENDEDUI, &OnSetExtendedUi},
      {CB_GETEXTENDEDUI, &OnGetExtendedUi},
      {CB_SETDROPPEDWIDTH, &OnSetDroppedWidth},
      {CB_GETDROPPEDWIDTH, &OnGetDroppedWidth},
      {CB_LIMITTEXT, &OnLimitText},
      {CB_GETEDITSEL, &OnGetEditSel},
      {CB_SETEDITSEL, &OnSetEditSel},
      {CB_GETCOMBOBOXINFO, &OnGetComboBoxInfo},
      {CB_SETLOCALE, &OnSetLocale},
      {CB_GETLOCALE, &OnSetLocale},
  };
  return handlers;
}

LRESULT ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ComboState* st = States().Get(hwnd);
  if (msg == WM_NCCREATE) {
    st = States().Create(hwnd);
    MeasureDC m(ControlFont(nullptr));
    // The field height starts from the font ControlFont gives for no font, before any WM_SETFONT.
    st->fieldHeight = m.LineHeight() + 8;
    // Scroll-bar styles are meant for the list; the combo box has none.
    LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    st->listScroll = DWORD(style) & (WS_VSCROLL | WS_HSCROLL);
    if (st->listScroll) SetWindowLongPtrW(hwnd, GWL_STYLE, style & ~LONG_PTR(WS_VSCROLL | WS_HSCROLL));
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  if (!st) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // Messages missing from the table go to DefWindowProcW.
  if (auto handler = Handlers().Find(msg)) return handler(hwnd, st, msg, wParam, lParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

void ComboListClosed(HWND combo, bool chosen) {
  ComboState* st = States().Get(combo);
  // Combo boxes without state are ignored.
  if (st) CloseUp(combo, st, chosen);
}

void ComboListSelected(HWND combo, int) {
  ComboState* st = States().Get(combo);
  // While the list is open the change is left for CloseUp to report.
  if (!st || st->dropped) return;
  if ((st = Notify(combo, CBN_SELCHANGE))) ShowSelectionInField(combo, st);
}

bool IsComboBox(HWND hwnd) { return hwnd && States().Get(hwnd); }

void ComboListDoubleClick(HWND combo) {
  if (States().Get(combo)) NotifyParent(combo, CBN_DBLCLK);
}

void RegisterComboBoxClass() {
  WNDCLASSW wc;
  wc.style = CS_DBLCLKS | CS_PARENTDC | CS_VREDRAW | CS_HREDRAW | CS_GLOBALCLASS;
  wc.lpfnWndProc = ControlProcW(&ComboProc);
  wc.lpszClassName = u"ComboBox";
  RegisterClassW(&wc);
}

}  // namespace ctl

// Fills the structure from the combo box's state. An unknown handle or a null pointer returns
// FALSE with ERROR_INVALID_WINDOW_HANDLE. For a drop-down list, hwndItem is the combo box itself.
BOOL GetComboBoxInfo(HWND combo, COMBOBOXINFO* info) {
  ctl::ComboState* st = ctl::States().Get(combo);
  if (!st || !info) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  info->rcItem = ctl::ItemRect(combo, st);
  info->rcButton = ctl::ButtonRect(combo);
  info->stateButton = ctl::Kind(combo) == CBS_SIMPLE ? STATE_SYSTEM_INVISIBLE
                                                     : ((st->pressed || st->dropped) ? STATE_SYSTEM_PRESSED : 0);
  info->hwndCombo = combo;
  info->hwndItem = st->edit ? st->edit : combo;
  info->hwndList = st->list;
  return TRUE;
}
