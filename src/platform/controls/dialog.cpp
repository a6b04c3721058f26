// The dialog manager: "#32770" windows whose class procedure is the default
// dialog procedure, the keyboard interface of IsDialogMessage (tab order,
// arrow keys in groups, Enter for the default button, Escape for Cancel),
// modal loops that disable the owner, and the answer hook.
#include <algorithm>
#include <unordered_map>

#include "platform/controls/ctlcommon.h"
#include "platform/controls/dialogs.h"

namespace ctl {
namespace {

// Per-dialog record: the dialog procedure, the control to give focus back to on reactivation,
// whether EndDialog ran and with what result, the default button's id, and the font from
// WM_SETFONT. DefDlgProcW creates it on WM_NCCREATE and drops it on WM_NCDESTROY.
struct DialogState {
  DLGPROC proc = nullptr;
  HWND lastFocus = nullptr;
  bool ended = false;
  INT_PTR result = 0;
  int defId = IDOK;
  HFONT font = nullptr;
};

// A function-local static, so the table exists on first use whatever order other statics are built
// in; entries are keyed by dialog window.
StateTable<DialogState>& States() {
  static StateTable<DialogState> t;
  return t;
}

// One hook for the whole process. It stays empty until SetDialogAnswerHook is called, and RunModal
// tests it as a boolean before calling it.
DialogAnswerHook& AnswerHook() {
  static DialogAnswerHook h;
  return h;
}

// The procedure to use for the dialog being created (set between creation
// and WM_INITDIALOG).
DLGPROC gPendingProc = nullptr;

// True for the dialog itself or any descendant; null is never inside. Callers that want only
// controls also compare against the dialog.
bool IsChildOf(HWND dialog, HWND w) { return w && (w == dialog || IsChild(dialog, w)); }

// Messages whose result the dialog procedure returns directly.
bool DirectResult(UINT msg) {
  // For these messages a nonzero return from the procedure is itself the answer (a brush, an item
  // index, a comparison). For every other message DefDlgProcW returns what the procedure stored at
  // DWLP_MSGRESULT.
  return (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_INITDIALOG ||
         msg == WM_COMPAREITEM || msg == WM_VKEYTOITEM || msg == WM_CHARTOITEM || msg == 0x0037 /* query drag icon */;
}

// Needs both the style bit and IsWindowVisible, so a control marked visible inside a hidden parent
// is skipped.
bool Focusable(HWND w) {
  DWORD s = StyleOf(w);
  return (s & WS_VISIBLE) && !(s & WS_DISABLED) && IsWindowVisible(w);
}

// Direct children in z-order, which is the tab and group order used below; grandchildren are not
// included.
std::vector<HWND> Controls(HWND dialog) {
  std::vector<HWND> v;
  for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) v.push_back(w);
  return v;
}

// A focused push button of either kind wins over the stored default, so Enter presses the button
// that has focus. Otherwise the result is the control with the default id, or null when no such
// control exists.
HWND FindDefaultButton(HWND dialog, DialogState* st) {
  HWND focus = GetFocus();
  if (IsChildOf(dialog, focus) && focus != dialog &&
      (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
    return focus;
  return GetDlgItem(dialog, st ? st->defId : IDOK);
}

// A disabled button swallows the press. With no button at all, the WM_COMMAND is still sent with a
// null lParam, so a dialog without an OK control still hears IDOK.
void PressButton(HWND dialog, int id, HWND button) {
  if (button && !IsWindowEnabled(button)) return;
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), LPARAM(button));
}

// Controls that answer DLGC_HASSETSEL (edits) get all their text selected before they take focus,
// as when tabbing into a field.
void SetFocusTo(HWND dialog, HWND w) {
  if (!w) return;
  if (SendMessageW(w, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(w, EM_SETSEL, 0, -1);
  SetFocus(w);
}

// Handles messages the dialog procedure returned zero for, and all messages of a dialog created
// without a procedure.
LRESULT DefaultHandling(HWND hwnd, DialogState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      // Asks the dialog itself for its background brush, so a procedure that answers
      // WM_CTLCOLORDLG colours the background. A null answer falls back to the button-face colour.
      HBRUSH br = reinterpret_cast<HBRUSH>(SendMessageW(hwnd, WM_CTLCOLORDLG, wParam, LPARAM(hwnd)));
      if (!br) br = GetSysColorBrush(COLOR_BTNFACE);
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(dc, &rc, br);
      // Nonzero tells the caller the background has been erased.
      return 1;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORMSGBOX:
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNTEXT));
      return LRESULT(GetSysColorBrush(COLOR_BTNFACE));
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(hwnd, IDCANCEL);
      // WM_CLOSE acts like the Cancel button. A disabled Cancel button blocks closing, while a
      // dialog with no Cancel control still gets IDCANCEL.
      if (!cancel || IsWindowEnabled(cancel)) PressButton(hwnd, IDCANCEL, cancel);
      return 0;
    }
    case WM_ACTIVATE:
      // On deactivation, remembers which control inside the dialog had focus. On activation, gives
      // focus back to that control if its window still exists.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND f = GetFocus();
        if (IsChildOf(hwnd, f) && f != hwnd) st->lastFocus = f;
      } else if (st->lastFocus && IsWindow(st->lastFocus)) {
        SetFocus(st->lastFocus);
      }
      return 0;
    case WM_SETFOCUS:
      // Restores the remembered control only if it is still a live child. Otherwise focus goes to
      // the first tab stop, with its text selected.
      if (st->lastFocus && IsWindow(st->lastFocus) && IsChild(hwnd, st->lastFocus)) {
        SetFocus(st->lastFocus);
      } else if (HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE)) {
        SetFocusTo(hwnd, first);
      }
      return 0;
    case WM_NEXTDLGCTL: {
      // A nonzero LOWORD(lParam) means wParam is the target window itself. Zero means wParam picks
      // the direction: nonzero for the previous tab stop.
      HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                   : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
      SetFocusTo(hwnd, target);
      return 0;
    }
    case DM_GETDEFID:
      // The high word marks the answer as holding a valid id; the edit's Enter handling checks it
      // before using the low word.
      return MAKELRESULT(WORD(st->defId), DC_HASDEFID);
    case DM_SETDEFID: {
      HWND old = GetDlgItem(hwnd, st->defId);
      // Demotes the old default push button before promoting the new one, so only the new id draws
      // as default. Only plain push buttons are promoted.
      if (old && (StyleOf(old) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      st->defId = int(wParam);
      HWND now = GetDlgItem(hwnd, st->defId);
      if (now && (StyleOf(now) & BS_TYPEMASK) == BS_PUSHBUTTON) SendMessageW(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      return TRUE;
    }
    case WM_SETFONT:
      st->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return LRESULT(st->font);
    // Zero, so IsDialogMessage treats the dialog window itself as wanting no keys.
    case WM_GETDLGCODE:
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT DialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace

}  // namespace ctl

using namespace ctl;

// Every dialog message passes through here. The state is created on WM_NCCREATE and takes its
// procedure from gPendingProc, which CreateDialogFromTemplate sets only around CreateWindowExW.
// The procedure sees each message first, and a nonzero return stops default handling.
LRESULT DefDlgProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DialogState* st = States().Get(hwnd);
  if (msg == WM_NCCREATE && !st) {
    st = States().Create(hwnd);
    st->proc = gPendingProc;
    gPendingProc = nullptr;
  }
  // A window without state (not created through this path) gets plain default handling.
  if (!st) return DefWindowProcW(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    // The procedure sees WM_NCDESTROY before the state is dropped, so it can still clean up; its
    // result is ignored.
    DLGPROC proc = st->proc;
    if (proc) proc(hwnd, msg, wParam, lParam);
    States().Drop(hwnd);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  if (st->proc) {
    // Clears the result slot, so a procedure that returns TRUE without setting DWLP_MSGRESULT
    // yields 0.
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 0);
    INT_PTR r = st->proc(hwnd, msg, wParam, lParam);
    // The procedure may have destroyed the dialog and dropped its state, so the state is looked up
    // again rather than using the old pointer.
    st = States().Get(hwnd);
    if (!st) return 0;
    if (r) return DirectResult(msg) ? LRESULT(r) : GetWindowLongPtrW(hwnd, DWLP_MSGRESULT);
  }
  return DefaultHandling(hwnd, st, msg, wParam, lParam);
}

LRESULT DefDlgProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The ANSI entry hands the message to the wide procedure through CallWindowProcW instead of
  // calling DefDlgProcW directly.
  return CallWindowProcW(win::ProcFromFunctionW(&DefDlgProcW), hwnd, msg, wParam, lParam);
}

// Walks the direct children in z-order, wrapping around. Example: with children A (tab stop), B
// (not a tab stop), C (tab stop), forward from B gives C, backward from B gives A, and forward
// from C wraps to A.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> all = Controls(dialog);
  std::vector<HWND> stops;
  for (HWND w : all)
    if ((StyleOf(w) & WS_TABSTOP) && Focusable(w)) stops.push_back(w);
  // With no tab stop at all the result is null, which SetFocusTo ignores.
  if (stops.empty()) return nullptr;
  // A control that is not a tab stop itself counts at its place in the order.
  auto pos = std::find(all.begin(), all.end(), control);
  // A null or unknown control starts at the ends of the order: the first stop going forward, the
  // last stop going back.
  if (!control || pos == all.end()) return previous ? stops.back() : stops.front();
  int n = int(all.size());
  int at = int(pos - all.begin());
  for (int k = 1; k <= n; ++k) {
    // Adding n before the modulo keeps the index non-negative when stepping back past the start.
    // Example: n = 3, at = 0, k = 1 gives (0 - 1 + 3) % 3 = 2.
    int i = previous ? (at - k + n) % n : (at + k) % n;
    HWND w = all[size_t(i)];
    if ((StyleOf(w) & WS_TABSTOP) && Focusable(w)) return w;
  }
  return control;
}

// Moves within the control's group and wraps inside it. Candidates need only be focusable, not tab
// stops. A window that is not a direct child gives null.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> all = Controls(dialog);
  auto pos = std::find(all.begin(), all.end(), control);
  if (pos == all.end()) return nullptr;
  int at = int(pos - all.begin());
  // The group: from the nearest WS_GROUP at or before the control to the
  // next WS_GROUP.
  int start = at;
  while (start > 0 && !(StyleOf(all[size_t(start)]) & WS_GROUP)) --start;
  // The group ends just before the next control with WS_GROUP, or at the last child.
  int end = at + 1;
  while (end < int(all.size()) && !(StyleOf(all[size_t(end)]) & WS_GROUP)) ++end;
  int n = end - start;
  for (int k = 1; k <= n; ++k) {
    // Offsets are taken from the group start and wrapped inside the group; adding 2n keeps the
    // value positive. Example: a group at indices 4..6 with the control at 4, going back with k =
    // 1: 4 + (0 - 1 + 6) % 3 = 6, the last member.
    int i = start + ((at - start) + (previous ? -k : k) + n * 2) % n;
    if (Focusable(all[size_t(i)])) return all[size_t(i)];
  }
  // Returning the control itself means no other member could take focus, so IsDialogMessage leaves
  // focus where it is.
  return control;
}

namespace {

// The dialog keys of the dialog's controls; any other message of theirs is
// translated and dispatched as it came (a message of an ANSI loop carries
// ANSI characters).
BOOL DialogMessage(HWND dialog, MSG* msg, bool wide) {
  // FALSE tells the caller to translate and dispatch the message itself.
  if (!msg || !dialog || !IsWindow(dialog)) return FALSE;
  // Messages for windows outside the dialog are not its business; a message for the dialog window
  // itself counts as inside.
  if (!IsChildOf(dialog, msg->hwnd)) return FALSE;
  // A message filter hook that returns nonzero consumes the message, and it is reported as
  // handled.
  if (CallMsgFilterW(msg, MSGF_DIALOGBOX)) return TRUE;
  DialogState* st = States().Get(dialog);
  if (msg->message == WM_KEYDOWN) {
    // The control receives the key and the MSG with the dialog-code query, so it can decide per
    // key. The edit also treats the nonzero lParam as a switch into dialog mode.
    LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, LPARAM(msg));
    // Controls that want all keys, or this particular message, keep Enter and Escape for
    // themselves.
    bool wantAll = (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) != 0;
    switch (msg->wParam) {
      case VK_TAB:
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
        // Tabbing from the dialog window itself starts at the ends of the order (null control);
        // holding Shift steps backward.
        SetFocusTo(dialog, GetNextDlgTabItem(dialog, msg->hwnd == dialog ? nullptr : msg->hwnd,
                                             GetKeyState(VK_SHIFT) < 0));
        return TRUE;
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN: {
        if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) break;
        // Left and Up step backward through the group, Right and Down forward.
        HWND next = GetNextDlgGroupItem(dialog, msg->hwnd, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
        if (next && next != msg->hwnd) {
          SetFocus(next);
          LRESULT nc = SendMessageW(next, WM_GETDLGCODE, 0, 0);
          // Landing on an automatic radio button also checks it, as arrow keys in a radio group
          // do; other controls only get focus.
          if ((nc & DLGC_RADIOBUTTON) && (StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            SendMessageW(next, BM_CLICK, 0, 0);
        }
        // Arrow keys are consumed even when focus did not move.
        return TRUE;
      }
      case VK_RETURN: {
        if (wantAll) break;
        HWND def = FindDefaultButton(dialog, st);
        // With no default control present, the id still goes out (the stored default or IDOK),
        // with a null button.
        int id = def ? GetDlgCtrlID(def) : (st ? st->defId : IDOK);
        PressButton(dialog, id, def);
        return TRUE;
      }
      case VK_ESCAPE: {
        if (wantAll) break;
        // Escape always reports IDCANCEL, whether or not a Cancel control exists.
        PressButton(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
        return TRUE;
      }
      default:
        break;
    }
  }
  // The WM_CHAR that follows Enter, Escape or Tab is dropped unless the control wants it, so a key
  // the dialog already acted on as WM_KEYDOWN is not also typed.
  if (msg->message == WM_CHAR && (msg->wParam == u'\r' || msg->wParam == 0x1B || msg->wParam == u'\t')) {
    LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, LPARAM(msg));
    if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | DLGC_WANTCHARS))) return TRUE;
    if (msg->wParam == u'\t' && !(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))) return TRUE;
  }
  // Any message not consumed above is translated and dispatched here, so every message aimed
  // inside the dialog returns TRUE.
  TranslateMessage(msg);
  // The ANSI variant dispatches as ANSI, so characters reach the window in the encoding the loop
  // received them in.
  if (wide) DispatchMessageW(msg);
  else DispatchMessageA(msg);
  return TRUE;
}

}  // namespace

BOOL IsDialogMessageW(HWND dialog, MSG* msg) { return DialogMessage(dialog, msg, true); }

BOOL IsDialogMessageA(HWND dialog, MSG* msg) { return DialogMessage(dialog, msg, false); }

// Only marks the dialog as ended; the window is not destroyed here. RunModal sees the flag on its
// next turn and destroys the dialog. Returns FALSE for a window that has no dialog state.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogState* st = States().Get(dialog);
  if (!st) return FALSE;
  st->ended = true;
  st->result = result;
  // Wake the modal loop.
  PostMessageW(dialog, WM_NULL, 0, 0);
  return TRUE;
}

// w / 52 would be the average letter width; (w / 26 + 1) / 2 rounds it to the nearest pixel.
// Example: w = 364 gives (14 + 1) / 2 = 7. The height is the font's line height.
LONG GetDialogBaseUnits() {
  MeasureDC m(ControlFont(nullptr));
  int w = m.Width(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52);
  return LONG(MAKELONG(WORD((w / 26 + 1) / 2), WORD(m.LineHeight())));
}

INT_PTR DialogBoxParamW(HINSTANCE, LPCWSTR, HWND, DLGPROC, LPARAM) {
  // Dialog resources do not exist here: dialogs are built from templates in code.
  SetLastError(ERROR_FILE_NOT_FOUND);
  // -1 is the failure value of a dialog box call, the same one DialogBoxFromTemplate returns.
  return -1;
}

namespace ctl {

namespace {
// All dialog handling lives in DefDlgProcW; the class procedure only forwards to it.
LRESULT DialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefDlgProcW(hwnd, msg, wParam, lParam);
}
}  // namespace

// Creates the window hidden, then each control with the dialog's font, then sends WM_INITDIALOG,
// and shows the dialog last if the template asked. The template gives the client size, which
// AdjustWindowRectEx grows to the window size.
HWND CreateDialogFromTemplate(const DialogTemplate& tpl, HWND owner, DLGPROC proc, LPARAM param) {
  RECT rc{0, 0, tpl.clientWidth, tpl.clientHeight};
  // WS_VISIBLE is removed so the dialog is not shown before its controls exist and WM_INITDIALOG
  // has run.
  DWORD style = tpl.style & ~WS_VISIBLE;
  AdjustWindowRectEx(&rc, style, FALSE, tpl.exStyle);
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  int x = tpl.x, y = tpl.y;
  // The default position centres on the owner's top-level window when it is visible, otherwise on
  // the screen, then clamps to the screen. Example: a 1920x1080 screen and a 400x300 window give x
  // = 760 and y = 390.
  if (x == CW_USEDEFAULT || y == CW_USEDEFAULT) {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    if (root && IsWindowVisible(root)) GetWindowRect(root, &area);
    x = area.left + (area.right - area.left - w) / 2;
    y = area.top + (area.bottom - area.top - h) / 2;
    // std::max(0, ...) keeps the clamp's upper bound at or above its lower bound, so a dialog
    // larger than the screen is placed at 0.
    x = std::clamp(x, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - w));
    y = std::clamp(y, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - h));
  }
  // The procedure travels through a global because DefDlgProcW picks it up during WM_NCCREATE
  // inside CreateWindowExW. It is cleared afterwards even when creation fails, so a later window
  // cannot inherit it.
  gPendingProc = proc;
  HWND dlg = CreateWindowExW(tpl.exStyle, u"#32770", tpl.title.c_str(), style, x, y, w, h, owner, nullptr, nullptr,
                             nullptr);
  gPendingProc = nullptr;
  if (!dlg) return nullptr;
  HFONT font = ControlFont(tpl.font);
  SendMessageW(dlg, WM_SETFONT, WPARAM(font), FALSE);
  for (const DialogItem& it : tpl.items) {
    HWND c = CreateWindowExW(it.exStyle, it.className.c_str(), it.text.c_str(), it.style | WS_CHILD, it.rect.left,
                             it.rect.top, it.rect.right - it.rect.left, it.rect.bottom - it.rect.top, dlg,
                             reinterpret_cast<HMENU>(intptr_t(it.id)), nullptr, nullptr);
    if (c) SendMessageW(c, WM_SETFONT, WPARAM(font), FALSE);
    // A Button-class item styled as the default push button becomes the dialog's default id; when
    // several are, the last one wins.
    if (c && (it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && CompareNoCase(it.className, u"Button") == 0) {
      if (DialogState* st = States().Get(dlg)) st->defId = it.id;
    }
  }
  // The first tab stop is passed as the wParam of WM_INITDIALOG.
  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  LRESULT r = SendMessageW(dlg, WM_INITDIALOG, WPARAM(first), param);
  // The procedure may destroy the dialog during WM_INITDIALOG, leaving nothing to return.
  if (!IsWindow(dlg)) return nullptr;
  // A nonzero WM_INITDIALOG result asks for default focus; zero leaves focus to whatever the
  // procedure set.
  if (r && first) SetFocusTo(dlg, first);
  if (tpl.style & WS_VISIBLE) ShowWindow(dlg, SW_SHOW);
  return dlg;
}

// Order matters: disable the owner's top-level window, show and activate the dialog, make sure
// focus is inside it, give the answer hook its chance, then pump messages until EndDialog or the
// window is gone. Afterwards it re-enables and activates the owner, destroys the dialog and
// restores focus.
INT_PTR RunModal(HWND dlg, HWND owner, const ModalDialog& info) {
  HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  // Only a root that was enabled before is enabled again afterwards, so a nested modal dialog does
  // not re-enable an owner that an outer one disabled.
  bool reenable = root && IsWindowEnabled(root);
  if (reenable) EnableWindow(root, FALSE);
  // Remembered so focus can be given back once the dialog is gone.
  HWND focus = GetFocus();
  ShowWindow(dlg, SW_SHOW);
  SetActiveWindow(dlg);
  if (DialogState* st = States().Get(dlg)) {
    HWND f = GetFocus();
    if (!IsChildOf(dlg, f) || f == dlg) {
      if (HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE)) SetFocusTo(dlg, first);
    }
    (void)st;
  }
  UpdateWindow(dlg);
  // The hook receives a copy carrying the dialog's handle, with the window text as title when none
  // was given. An answer ends the dialog before the loop starts, provided the hook left the window
  // alive.
  if (AnswerHook()) {
    ModalDialog copy = info;
    copy.hwnd = dlg;
    if (copy.title.empty()) copy.title = WindowText(dlg);
    std::optional<INT_PTR> answer = AnswerHook()(copy);
    if (answer && IsWindow(dlg)) EndDialog(dlg, *answer);
  }
  // -1 remains the result when the dialog is destroyed without EndDialog or a quit message
  // arrives.
  INT_PTR result = -1;
  while (IsWindow(dlg)) {
    DialogState* st = States().Get(dlg);
    if (!st) break;
    // The flag is checked before any wait, so an EndDialog from the hook or from a dispatched
    // message ends the loop at once.
    if (st->ended) {
      result = st->result;
      break;
    }
    MSG m;
    // With an empty queue, the owner is told the dialog is idle unless DS_NOIDLEMSG is set. The
    // state and queue are checked again, because the owner may have ended the dialog or posted
    // something, and only then does the loop wait.
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) {
      if (owner && IsWindow(owner) && !(GetWindowLongPtrW(dlg, GWL_STYLE) & DS_NOIDLEMSG))
        SendMessageW(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, LPARAM(dlg));
      st = States().Get(dlg);
      if (!st || st->ended) continue;
      if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) WaitMessage();
      continue;
    }
    // On WM_QUIT the loop stops and the quit is posted again for the outer loop.
    if (!GetMessageW(&m, nullptr, 0, 0)) {
      PostQuitMessage(int(m.wParam));  // the program's loop must see it too
      break;
    }
    if (!IsDialogMessageW(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  // The owner is re-enabled and activated before the dialog is destroyed, so activation has an
  // enabled window to go to.
  if (reenable && IsWindow(root)) EnableWindow(root, TRUE);
  if (root && IsWindow(root)) SetActiveWindow(root);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  // Focus is restored only when the remembered window still exists and belongs to the owner's
  // top-level window.
  if (focus && IsWindow(focus) && root && IsChildOf(root, focus)) SetFocus(focus);
  return result;
}

// The dialog is created hidden even when the template has WS_VISIBLE, so RunModal shows it only
// after disabling the owner. A dialog already ended during WM_INITDIALOG is destroyed and its
// result returned without entering the loop.
INT_PTR DialogBoxFromTemplate(const DialogTemplate& tpl, HWND owner, DLGPROC proc, LPARAM param) {
  DialogTemplate t = tpl;
  t.style &= ~WS_VISIBLE;
  HWND dlg = CreateDialogFromTemplate(t, owner, proc, param);
  if (!dlg) return -1;
  DialogState* st = States().Get(dlg);
  if (st && st->ended) {
    INT_PTR r = st->result;
    DestroyWindow(dlg);
    return r;
  }
  ModalDialog info;
  info.kind = DialogKind::Dialog;
  info.title = tpl.title;
  return RunModal(dlg, owner, info);
}

// An empty function switches the hook off.
void SetDialogAnswerHook(DialogAnswerHook hook) { AnswerHook() = std::move(hook); }

// DLGWINDOWEXTRA reserves the extra window bytes that DWLP_MSGRESULT and the other DWLP_ slots
// address.
void RegisterDialogClass() {
  WNDCLASSW wc;
  wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
  wc.lpfnWndProc = win::ProcFromFunctionW(&DialogClassProc);
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.lpszClassName = u"#32770";
  RegisterClassW(&wc);
}

}  // namespace ctl
