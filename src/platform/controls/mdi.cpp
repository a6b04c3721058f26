// The client window of multiple-document frames ("MDIClient"): it creates,
// lists, activates, maximises, arranges and destroys the document windows
// inside it; the default procedures of the frame and of a document window;
// the maximised document's system menu and boxes merged into the frame's
// menu bar; the document keys (Ctrl+F4, Ctrl+F6).
#include "platform/controls/mdi.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/controls/ctlcommon.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/menu_internal.h"

namespace ctl {
namespace {

// Documents listed in the window menu, "&1 title" to "&9 title"; with more
// of them the item after the ninth opens a list of all (its identifier
// follows the ninth document's).
constexpr int kListed = 9;
// Text of the menu item after the ninth listed document; it carries the identifier idFirst +
// kListed.
constexpr char16_t kMoreWindows[] = u"其他窗口(&M)...";
// Control identifier of the list box in the dialog that ChooseFromAll builds; MoreWindowsProc
// reads the selection from it.
constexpr int kMoreListId = 0x1F0;

// State kept per client window, made on WM_NCCREATE and dropped on WM_NCDESTROY; functions that
// have sent a message fetch it again from gClients, since the client may be gone by then.
struct Client {
  HWND frame = nullptr;
  // Menu that receives the numbered document list; it and idFirst come from the CLIENTCREATESTRUCT
  // at creation or from WM_MDISETMENU.
  HMENU windowMenu = nullptr;
  // First command identifier of the documents; identifiers idFirst to idFirst + 9 count as list
  // items.
  UINT idFirst = 0;
  std::vector<HWND> children;  // child i has the command identifier idFirst + i
  HWND active = nullptr;
  HWND maximized = nullptr;    // the maximised document (its boxes are in the frame's menu bar)
  HMENU mergedInto = nullptr;  // the frame menu holding them, if the frame has one
  std::u16string frameText;    // the frame's own title, without the document's
  HWND leaving = nullptr;      // a document being closed: it hands over without being restored
  bool closing = false;        // the client itself is being destroyed
  // A counter rather than a flag, so nested Placing scopes add up.
  int placing = 0;             // the client shows or sizes a document itself: no activation from it
  bool measuring = false;      // the scroll bars are being brought up to date
  DWORD scrollStyle = 0;       // WS_HSCROLL / WS_VSCROLL the client was made with
};

// State of each client window, looked up by its handle.
StateTable<Client> gClients;

// The client shows, maximises or restores a document itself: the
// WM_CHILDACTIVATE this brings is not an activation asked for.
class Placing {
 public:
  // Counts up on entry and down on exit; if the client is gone at either end, nothing is counted.
  explicit Placing(HWND client) : client_(client) {
    if (Client* c = gClients.Get(client_)) ++c->placing;
  }
  ~Placing() {
    if (Client* c = gClients.Get(client_)) --c->placing;
  }
  Placing(const Placing&) = delete;
  Placing& operator=(const Placing&) = delete;

 private:
  HWND client_;
};

// Only documents in this list are treated as the client's own; other children are ignored by the
// callers.
bool Listed(const Client& c, HWND h) { return std::find(c.children.begin(), c.children.end(), h) != c.children.end(); }

// A document leaves the list: the last one takes over its identifier.
void Unlink(Client& c, size_t i) {
  // Moving the last document into the gap keeps the identifiers contiguous: with [A, B, C, D] and
  // i = 1 the list becomes [A, D, C] and D takes idFirst + 1. The order changes, which Renumber
  // settles later.
  c.children[i] = c.children.back();
  c.children.pop_back();
  // When the removed document was the last one, nothing moved and no identifier changes.
  if (i < c.children.size()) SetWindowLongPtrW(c.children[i], GWLP_ID, LONG_PTR(c.idFirst + i));
}

void Prune(Client& c) {
  // Children destroyed behind the client's back leave the list.
  for (size_t i = 0; i < c.children.size();) {
    // i only advances when the entry is kept, because Unlink moves another document into slot i
    // and that one must be checked too.
    if (IsWindow(c.children[i]))
      ++i;
    else
      Unlink(c, i);
  }
  if (c.active && !IsWindow(c.active)) c.active = nullptr;
  if (c.maximized && !IsWindow(c.maximized)) c.maximized = nullptr;
}

// Offset between cascaded windows: one caption plus one sizing frame, so each caption stays
// visible below the one before.
int CascadeStep() { return GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME); }

RECT ClientArea(HWND client) {
  RECT rc{};
  GetClientRect(client, &rc);
  return rc;
}

// The window rectangle of a maximised document: its client area fills the
// client window, its frame and caption lie outside it.
RECT MaximizedRect(HWND client, HWND child) {
  RECT rc = ClientArea(client);
  // AdjustWindowRectEx grows the rectangle outward, so left and top come out negative and right
  // and bottom lie past the client's edge; WS_MAXIMIZE is taken off so the frame is measured as
  // for a normal window.
  AdjustWindowRectEx(&rc, StyleOf(child) & ~WS_MAXIMIZE, FALSE, ExStyleOf(child));
  return rc;
}

// Declared ahead because MaximizedChanged and Leave call it.
void UpdateScrollBars(HWND client);

// --- the frame's title --------------------------------------------------------

void ShowFrameText(Client& c) {
  // The frame may already be gone while the client is being torn down.
  if (!IsWindow(c.frame)) return;
  std::u16string t = c.frameText;
  if (c.maximized) {
    std::u16string doc = WindowText(c.maximized);
    // With frame text "Editor" and document "a.txt" the title becomes "Editor - [a.txt]"; with no
    // frame text it is just "[a.txt]".
    if (!doc.empty()) t += (t.empty() ? u"[" : u" - [") + doc + u"]";
  }
  // DefWindowProcW is called directly instead of sending the message, so the frame's procedure
  // never sees this WM_SETTEXT and FrameProc does not overwrite frameText with the combined title.
  DefWindowProcW(c.frame, WM_SETTEXT, 0, LPARAM(t.c_str()));
}

// --- the window menu ------------------------------------------------------------

bool IsListItem(const Client& c, UINT id) { return id >= c.idFirst && id <= c.idFirst + UINT(kListed); }

// Removes every document entry from a menu, recognised by its identifier range, and leaves the
// application's own items.
void Unlist(const Client& c, HMENU m) {
  if (!IsMenu(m)) return;
  int first = -1;
  // Walking backwards keeps the positions of items not yet visited valid while deleting; first
  // ends as the lowest position removed.
  for (int i = GetMenuItemCount(m) - 1; i >= 0; --i) {
    MenuItem* it = ItemOf(m, UINT(i), true);
    if (it && !it->sub && !IsSeparator(*it) && IsListItem(c, it->id)) {
      DeleteMenu(m, UINT(i), MF_BYPOSITION);
      first = i;
    }
  }
  // The separator put before the list goes with it.
  if (first > 0 && first == GetMenuItemCount(m)) {
    MenuItem* sep = ItemOf(m, UINT(first - 1), true);
    if (sep && IsSeparator(*sep)) DeleteMenu(m, UINT(first - 1), MF_BYPOSITION);
  }
}

// A document counts as shown by its WS_VISIBLE style alone, even when it is minimised.
bool Shown(HWND h) { return IsWindow(h) && (StyleOf(h) & WS_VISIBLE); }

size_t ShownCount(const Client& c) { return size_t(std::count_if(c.children.begin(), c.children.end(), Shown)); }

// The shown documents hold the first identifiers, in the order they came;
// the hidden ones follow. The list in the window menu then runs from the
// first identifier on without a gap, and no listed document shares the
// identifier of the item after the ninth.
void Renumber(Client& c) {
  // stable_partition keeps creation order within each group: A, B, C with B hidden become A, C, B,
  // numbered idFirst, idFirst + 1 and idFirst + 2.
  std::stable_partition(c.children.begin(), c.children.end(), Shown);
  for (size_t i = 0; i < c.children.size(); ++i) {
    const LONG_PTR id = LONG_PTR(c.idFirst + i);
    // Only identifiers that differ are written.
    if (IsWindow(c.children[i]) && GetWindowLongPtrW(c.children[i], GWLP_ID) != id)
      SetWindowLongPtrW(c.children[i], GWLP_ID, id);
  }
}

// Rebuilds the document list at the end of the window menu from scratch.
void List(Client& c) {
  HMENU m = c.windowMenu;
  // Renumber runs even without a window menu, so that FrameProc's WM_COMMAND lookup by identifier
  // still matches positions in children.
  Renumber(c);
  if (!IsMenu(m)) return;
  Unlist(c, m);
  const size_t shown = ShownCount(c);
  if (!shown) return;
  // The separator is left out when the menu has no other items.
  if (GetMenuItemCount(m) > 0) AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
  for (size_t k = 0; k < shown && int(k) < kListed; ++k) {
    HWND h = c.children[k];
    // k stays below 9 here, so u'1' + k gives a single digit from 1 to 9 as the mnemonic.
    std::u16string text = u"&" + std::u16string(1, char16_t(u'1' + k)) + u" " + WindowText(h);
    AppendMenuW(m, MF_STRING | (h == c.active ? MF_CHECKED : MF_UNCHECKED), c.idFirst + UINT(k), text.c_str());
  }
  // With twelve shown documents, nine are listed and this item gets idFirst + 9, the identifier
  // the tenth document also holds.
  if (shown > size_t(kListed)) AppendMenuW(m, MF_STRING, c.idFirst + UINT(kListed), kMoreWindows);
}

// The active document always has a place among the nine listed: one further
// down the list changes identifiers with the ninth.
void KeepListed(Client& c) {
  // Renumber first, so that positions equal identifiers.
  Renumber(c);
  auto at = std::find(c.children.begin(), c.children.end(), c.active);
  // Positions 0 to 8 are listed already; an active document that is null or not in the list also
  // stops here.
  if (at == c.children.end() || at - c.children.begin() < kListed) return;
  // Example: active at position 12: it trades places with the document at position 8, which takes
  // idFirst + 12 while the active one takes idFirst + 8.
  std::iter_swap(at, c.children.begin() + (kListed - 1));
  SetWindowLongPtrW(*at, GWLP_ID, LONG_PTR(c.idFirst + UINT(at - c.children.begin())));
  SetWindowLongPtrW(c.active, GWLP_ID, LONG_PTR(c.idFirst + UINT(kListed - 1)));
}

// "More windows": every document in a list; the one chosen is activated.
struct MoreWindows {
  // docs holds the shown documents in list order; chosen is the preselected one on entry and the
  // pick on OK.
  std::vector<HWND> docs;
  HWND chosen = nullptr;
};

INT_PTR MoreWindowsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores the pointer passed as lParam, hence the check on more under
  // WM_COMMAND.
  auto* more = reinterpret_cast<MoreWindows*>(GetWindowLongPtrW(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dlg, DWLP_USER, lParam);
      more = reinterpret_cast<MoreWindows*>(lParam);
      HWND list = GetDlgItem(dlg, kMoreListId);
      for (size_t i = 0; i < more->docs.size(); ++i) {
        // The list box has no LBS_SORT, so each string's index matches its position in docs.
        SendMessageW(list, LB_ADDSTRING, 0, LPARAM(WindowText(more->docs[i]).c_str()));
        // The active document, if shown, starts selected.
        if (more->docs[i] == more->chosen) SendMessageW(list, LB_SETCURSEL, i, 0);
      }
      return TRUE;
    }
    case WM_COMMAND: {
      // OK and a double click in the list both accept the current selection.
      const bool pick = LOWORD(wParam) == IDOK || (LOWORD(wParam) == kMoreListId && HIWORD(wParam) == LBN_DBLCLK);
      if (pick && more) {
        LRESULT sel = SendDlgItemMessageW(dlg, kMoreListId, LB_GETCURSEL, 0, 0);
        // With nothing selected LB_GETCURSEL returns LB_ERR, which is negative, so chosen becomes
        // null.
        more->chosen = sel >= 0 && size_t(sel) < more->docs.size() ? more->docs[size_t(sel)] : nullptr;
        EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// Returns the document picked, or null on cancel, with no client state, or when the pick was
// destroyed while the dialog ran.
HWND ChooseFromAll(HWND client) {
  Client* c = gClients.Get(client);
  if (!c) return nullptr;
  MoreWindows more;
  for (HWND h : c->children)
    if (Shown(h)) more.docs.push_back(h);
  more.chosen = c->active;
  // The dialog is described in memory: a list box over the top part, OK and Cancel buttons below
  // it on the right.
  DialogTemplate t;
  t.title = u"选择窗口";
  t.clientWidth = 260;
  t.clientHeight = 200;
  t.items.push_back(DialogItem{u"ListBox", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY,
                               WS_EX_CLIENTEDGE, RECT{10, 10, 250, 156}, kMoreListId});
  t.items.push_back(DialogItem{u"Button", u"确定", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0,
                               RECT{90, 166, 165, 190}, IDOK});
  t.items.push_back(DialogItem{u"Button", u"取消", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
                               RECT{175, 166, 250, 190}, IDCANCEL});
  // The dialog is modal with the frame as owner, so more, on this stack frame, lives for its whole
  // run.
  if (DialogBoxFromTemplate(t, c->frame, &MoreWindowsProc, LPARAM(&more)) != IDOK) return nullptr;
  return IsWindow(more.chosen) ? more.chosen : nullptr;
}

// --- the maximised document in the frame's menu bar -------------------------------

bool IsBox(HBITMAP b) {
  // The bitmaps Merge uses for the minimise, restore and close boxes, enabled or greyed.
  return b == HBMMENU_MBAR_RESTORE || b == HBMMENU_MBAR_MINIMIZE || b == HBMMENU_MBAR_CLOSE ||
         b == HBMMENU_MBAR_CLOSE_D || b == HBMMENU_MBAR_MINIMIZE_D;
}

// Takes the maximised document's system menu and boxes out of the frame menu they were merged
// into.
void Unmerge(Client& c) {
  HMENU bar = c.mergedInto;
  // Cleared first, so a second call finds nothing to remove.
  c.mergedInto = nullptr;
  if (!IsMenu(bar)) return;
  // Backwards, so removing an item does not shift the positions still to visit.
  for (int i = GetMenuItemCount(bar) - 1; i >= 0; --i) {
    MenuItem* it = ItemOf(bar, UINT(i), true);
    if (!it) continue;
    // The system-menu item keeps its submenu: it is the document's own.
    if ((it->type & MFT_BITMAP) && (IsBox(it->bitmap) || (it->bitmap == HBMMENU_SYSTEM && it->sub)))
      RemoveMenu(bar, UINT(i), MF_BYPOSITION);
  }
  // The menu bar is redrawn only while the frame exists.
  if (IsWindow(c.frame)) DrawMenuBar(c.frame);
}

// Puts a maximised document's system menu at the left of the frame's menu bar and its three boxes
// at the right.
void Merge(Client& c, HWND child) {
  // Any earlier merge is undone first, so the boxes never appear twice.
  Unmerge(c);
  HMENU bar = IsWindow(c.frame) ? GetMenu(c.frame) : nullptr;
  // A frame without a menu bar gets nothing and mergedInto stays null.
  if (!bar) return;
  HMENU sys = GetSystemMenu(child, FALSE);
  if (sys) {
    // The document's own system menu becomes the popup of a bitmap item at position 0.
    InsertMenuW(bar, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, UINT_PTR(sys),
                reinterpret_cast<LPCWSTR>(HBMMENU_SYSTEM));
    MENUITEMINFOW data;
    data.fMask = MIIM_DATA;
    // The item's data holds the document the system menu belongs to.
    data.dwItemData = ULONG_PTR(child);
    SetMenuItemInfoW(bar, 0, TRUE, &data);
  }
  DWORD style = StyleOf(child);
  bool canMinimize = (style & WS_MINIMIZEBOX) != 0;
  // CS_NOCLOSE on the document's class greys the close box.
  bool canClose = !(GetClassLongPtrW(child, GCL_STYLE) & CS_NOCLOSE);
  // The boxes carry system command identifiers, which FrameProc passes on to the maximised
  // document as WM_SYSCOMMAND.
  AppendMenuW(bar, MF_BITMAP | MF_RIGHTJUSTIFY | (canMinimize ? 0 : MF_GRAYED), SC_MINIMIZE,
              reinterpret_cast<LPCWSTR>(canMinimize ? HBMMENU_MBAR_MINIMIZE : HBMMENU_MBAR_MINIMIZE_D));
  AppendMenuW(bar, MF_BITMAP | MF_RIGHTJUSTIFY, SC_RESTORE, reinterpret_cast<LPCWSTR>(HBMMENU_MBAR_RESTORE));
  AppendMenuW(bar, MF_BITMAP | MF_RIGHTJUSTIFY | (canClose ? 0 : MF_GRAYED), SC_CLOSE,
              reinterpret_cast<LPCWSTR>(canClose ? HBMMENU_MBAR_CLOSE : HBMMENU_MBAR_CLOSE_D));
  c.mergedInto = bar;
  DrawMenuBar(c.frame);
}

// A document became maximised (WM_SIZE of DefMDIChildProc) or left that state.
void MaximizedChanged(HWND client, HWND child, bool maximized) {
  Client* c = gClients.Get(client);
  // During the client's own destruction nothing is merged or unmerged again.
  if (!c || c->closing) return;
  if (maximized) {
    // A repeated SIZE_MAXIMIZED for the document already merged changes nothing.
    if (c->maximized == child && c->mergedInto) return;
    c->maximized = child;
    Merge(*c, child);
  } else {
    // A document that was not the maximised one leaves the frame untouched.
    if (c->maximized != child) return;
    c->maximized = nullptr;
    Unmerge(*c);
  }
  ShowFrameText(*c);
  // While a document is maximised the scroll bars cover only the client area.
  UpdateScrollBars(client);
}

// --- activation -------------------------------------------------------------------

bool FrameIsActive(const Client& c) { return IsWindow(c.frame) && GetActiveWindow() == c.frame; }

// True when the focus is on w or on any window below it.
bool FocusInside(HWND w) {
  HWND f = GetFocus();
  return f && (f == w || IsChild(w, f));
}

// Makes child the active document, or none when child is null: it sends WM_NCACTIVATE and
// WM_MDIACTIVATE to the old and new documents, moves the maximised state and the focus, and
// redraws the window menu with its check mark.
void Activate(HWND client, HWND child) {
  Client* c = gClients.Get(client);
  if (!c) return;
  Prune(*c);
  // Windows not listed in this client are refused.
  if (child && !Listed(*c, child)) return;
  HWND prev = c->active;
  if (prev == child) {
    // Activating the active document again only brings the focus back into it, and only while the
    // frame is active; a minimised one leaves the focus alone.
    if (child && FrameIsActive(*c) && !FocusInside(child) && !IsIconic(child)) SetFocus(child);
    return;
  }
  // Decided before anything changes: the maximised state passes only to a document that has a
  // maximise box.
  const bool handOver = prev && IsZoomed(prev) && child && (StyleOf(child) & WS_MAXIMIZEBOX);
  // Recorded first, because deactivating prev may move the focus.
  const bool focusWasInside = prev && FocusInside(prev);
  // Set before the messages go out, so a handler asking WM_MDIGETACTIVE already sees the new
  // document.
  c->active = child;
  if (prev) {
    SendMessageW(prev, WM_NCACTIVATE, FALSE, 0);
    if (IsWindow(prev)) SendMessageW(prev, WM_MDIACTIVATE, WPARAM(prev), LPARAM(child));
  }
  // The messages sent may have destroyed the client and dropped its state; each later step starts
  // by fetching it again.
  if (!(c = gClients.Get(client))) return;
  if (child && IsWindow(child)) {
    // Brought to the top of the z-order without activation, which the client handles itself.
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (handOver) {
      // The maximised state goes with the activation: the new document
      // shows maximised (unless it is being maximised already) and the one
      // it replaces returns to its place.
      Placing placing(client);
      if (!IsZoomed(child)) ShowWindow(child, SW_SHOWMAXIMIZED);
      if (!(c = gClients.Get(client))) return;
      // The document being closed (leaving) is left as it is rather than restored.
      if (IsWindow(prev) && IsZoomed(prev) && prev != c->leaving) ShowWindow(prev, SW_SHOWNOACTIVATE);
      if (!(c = gClients.Get(client))) return;
    }
    // The caption is drawn active only while the frame is the active window.
    if (IsWindow(child)) SendMessageW(child, WM_NCACTIVATE, FrameIsActive(*c) ? TRUE : FALSE, 0);
    if (IsWindow(child)) SendMessageW(child, WM_MDIACTIVATE, WPARAM(prev), LPARAM(child));
    if (!(c = gClients.Get(client))) return;
    // A minimised document does not take the focus; the client keeps it.
    if (IsWindow(child) && FrameIsActive(*c) && c->active == child) SetFocus(IsIconic(child) ? client : child);
  } else if (focusWasInside && IsWindow(client)) {
    // With no new document, focus that sat inside the old one falls back to the client.
    SetFocus(client);
  }
  if ((c = gClients.Get(client))) {
    // KeepListed comes before List, so the active document is among the nine numbered items.
    KeepListed(*c);
    List(*c);
  }
}

// The visible, enabled documents in z-order, top first.
std::vector<HWND> Stacked(const Client& c, HWND client, bool skipDisabled = true) {
  std::vector<HWND> z;
  // GW_CHILD yields the topmost child and GW_HWNDNEXT walks down the z-order.
  for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    // With skipDisabled false, disabled documents are kept too.
    if (!Listed(c, h) || !(StyleOf(h) & WS_VISIBLE)) continue;
    if (skipDisabled && (StyleOf(h) & WS_DISABLED)) continue;
    z.push_back(h);
  }
  return z;
}

// WM_MDINEXT: the next document comes forward and the one it replaces goes
// to the bottom; the previous one is the bottom one.
void Next(HWND client, HWND from, bool previous) {
  Client* c = gClients.Get(client);
  if (!c) return;
  // A null from means the active document.
  if (!from) from = c->active;
  std::vector<HWND> z = Stacked(*c, client);
  // With fewer than two documents there is nothing to switch to.
  if (z.size() < 2) return;
  auto at = std::find(z.begin(), z.end(), from);
  if (at == z.end()) return;
  // With z-order [A, B, C] and from A, next gives B and previous gives C; from C, next wraps round
  // to A.
  HWND to = previous ? z.back() : (at + 1 == z.end() ? z.front() : *(at + 1));
  if (to == from) return;
  Activate(client, to);
  // The document left goes to the bottom, so repeated next visits every document in turn; previous
  // keeps the order, and the bottom one comes up each time.
  if (!previous && IsWindow(from))
    SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// A document leaves the client (closed, or destroyed behind its back): the
// next one takes over, maximised if it was.
void Leave(HWND client, HWND child) {
  Client* c = gClients.Get(client);
  // Ignored while the client itself is closing, and for windows not in the list.
  if (!c || c->closing || !Listed(*c, child)) return;
  if (c->active == child) {
    // The top of the remaining z-order takes over.
    std::vector<HWND> z = Stacked(*c, client);
    z.erase(std::remove(z.begin(), z.end(), child), z.end());
    // Marks the document so Activate does not restore it during the handover.
    c->leaving = child;
    if (!z.empty()) {
      Activate(client, z.front());
    } else {
      // No other document: the activation is cleared.
      Activate(client, nullptr);
    }
    if (!(c = gClients.Get(client))) return;
    c->leaving = nullptr;
  }
  // The frame's title and menu bar drop the document whether or not a handover took place.
  if (c->maximized == child) {
    c->maximized = nullptr;
    Unmerge(*c);
    ShowFrameText(*c);
  }
  auto it = std::find(c->children.begin(), c->children.end(), child);
  // Unlink moves the last document into its place with its identifier; List then rebuilds the menu
  // without it.
  if (it != c->children.end()) Unlink(*c, size_t(it - c->children.begin()));
  List(*c);
  UpdateScrollBars(client);
}

// --- scroll bars ----------------------------------------------------------------------
//
// A client made with WS_HSCROLL / WS_VSCROLL shows a bar while documents
// reach past its edge. The documents stay where they are in the client's
// coordinates: the position is always 0 and the range covers the client and
// every document, so the thumb shows where the view lies among them.

void UpdateScrollBars(HWND client) {
  Client* c = gClients.Get(client);
  // measuring stops re-entry: changing the scroll bars can resize the client, whose WM_SIZE calls
  // back here, and ScrollDocuments sets it while it moves documents.
  if (!c || c->measuring || c->closing) return;
  const DWORD style = c->scrollStyle;
  // A client made without either scroll style never shows bars.
  if (!style) return;
  c->measuring = true;
  RECT all = ClientArea(client), view = all;
  // A maximised document fills the client, so only the client area counts.
  if (!c->maximized) {
    for (HWND h : c->children) {
      if (!IsWindow(h) || !(StyleOf(h) & WS_VISIBLE)) continue;
      RECT r;
      GetWindowRect(h, &r);
      // The screen rectangle is turned into client coordinates, both corners at once.
      MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
      UnionRect(&all, &all, &r);
    }
  }
  auto set = [&](int bar, int lo, int hi, int page) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = lo;
    // nMax is inclusive, hence hi - 1. Example: documents spanning -200 to 800 across a client 600
    // wide give range -200 to 799, page 600, position 0.
    si.nMax = hi - 1;
    si.nPage = UINT(std::max(0, page));
    si.nPos = 0;
    SetScrollInfo(client, bar, &si, TRUE);
  };
  // view.right and view.bottom serve as the client's width and height, since its client rectangle
  // starts at 0.
  if (style & WS_HSCROLL) set(SB_HORZ, all.left, all.right, view.right);
  if (style & WS_VSCROLL) set(SB_VERT, all.top, all.bottom, view.bottom);
  if ((c = gClients.Get(client))) c->measuring = false;
}

// WM_HSCROLL / WM_VSCROLL of the client: the documents move the other way.
void ScrollDocuments(HWND client, int bar, WORD code) {
  Client* c = gClients.Get(client);
  if (!c) return;
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  if (!GetScrollInfo(client, bar, &si)) return;
  // One line step is the width or height of a scroll-bar arrow.
  const int line = GetSystemMetrics(bar == SB_HORZ ? SM_CXVSCROLL : SM_CYHSCROLL);
  // The highest position that still shows a full page: with range -200 to 799 and page 600 it is
  // 200.
  const int last = si.nMax - int(si.nPage) + 1;
  int to = si.nPos;
  switch (code) {
    case SB_LINEUP: to -= line; break;
    case SB_LINEDOWN: to += line; break;
    case SB_PAGEUP: to -= int(si.nPage); break;
    case SB_PAGEDOWN: to += int(si.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: to = si.nTrackPos; break;
    case SB_TOP: to = si.nMin; break;
    case SB_BOTTOM: to = last; break;
    default: return;
  }
  // The bounds are ordered with min and max, so clamp still gets lo <= hi when the page is larger
  // than the range.
  to = std::clamp(to, std::min(si.nMin, last), std::max(si.nMin, last));
  // The documents move by pos - to: dragging from 0 to -100 moves every document 100 pixels to the
  // right.
  const int d = si.nPos - to;
  if (!d) return;
  // A copy, since the moves send messages that can change the list.
  std::vector<HWND> docs = c->children;
  // Keeps each document's WM_WINDOWPOSCHANGED from recomputing the bars while they move.
  c->measuring = true;
  for (HWND h : docs) {
    if (!IsWindow(h)) continue;
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
    SetWindowPos(h, nullptr, r.left + (bar == SB_HORZ ? d : 0), r.top + (bar == SB_VERT ? d : 0), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if ((c = gClients.Get(client))) c->measuring = false;
  // During a drag the range stays as it was, so the thumb follows the mouse; once released the
  // bars are recomputed with the position back at 0.
  if (code != SB_THUMBTRACK) UpdateScrollBars(client);
}

// --- arranging ------------------------------------------------------------------------

void RestoreMaximized(HWND client) {
  // Held while restoring, so the restore brings no activation.
  Placing placing(client);
  Client* c = gClients.Get(client);
  if (c && c->maximized) ShowWindow(c->maximized, SW_SHOWNOACTIVATE);
}

std::vector<HWND> Arrangeable(HWND client, UINT how) {
  Client* c = gClients.Get(client);
  std::vector<HWND> v;
  if (!c) return v;
  // Minimised documents are kept out of tiling and cascading.
  for (HWND h : Stacked(*c, client, (how & MDITILE_SKIPDISABLED) != 0))
    if (!IsIconic(h)) v.push_back(h);
  return v;
}

bool HasIcons(HWND client) {
  Client* c = gClients.Get(client);
  if (!c) return false;
  for (HWND h : c->children)
    if (IsWindow(h) && IsIconic(h) && (StyleOf(h) & WS_VISIBLE)) return true;
  return false;
}

// Lines minimised documents up along the client's bottom edge from left to right, starting a new
// row above when a row is full.
void ArrangeIcons(HWND client) {
  Client* c = gClients.Get(client);
  if (!c) return;
  RECT rc = ClientArea(client);
  int cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED);
  int x = 0, y = rc.bottom - cy;
  std::vector<HWND> icons;
  for (HWND h : c->children)
    if (IsWindow(h) && IsIconic(h)) icons.push_back(h);
  for (HWND h : icons) {
    // The x > 0 test puts at least one icon in each row, even when an icon is wider than the
    // client.
    if (x > 0 && x + cx > rc.right) {
      x = 0;
      y -= cy;
    }
    SetWindowPos(h, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    x += cx;
  }
}

// Before tiling or cascading: no document maximised, the icons in their
// row; the documents to arrange and the area above the icons.
std::vector<HWND> ToArrange(HWND client, UINT how, RECT* area) {
  // Restored first, so the maximised document is arranged like the rest.
  RestoreMaximized(client);
  std::vector<HWND> v = Arrangeable(client, how);
  *area = ClientArea(client);
  // The icon row is taken off the area only when there are both icons and documents to arrange.
  if (!v.empty() && HasIcons(client)) {
    ArrangeIcons(client);
    // Only one row is reserved, however many rows the icons fill.
    area->bottom -= GetSystemMetrics(SM_CYMINIMIZED);
  }
  return v;
}

// Returns FALSE when there was nothing to arrange, TRUE otherwise.
LRESULT Tile(HWND client, UINT how) {
  RECT rc;
  std::vector<HWND> v = ToArrange(client, how, &rc);
  if (v.empty()) return FALSE;
  const int n = int(v.size());
  const bool horizontal = (how & MDITILE_HORIZONTAL) != 0;
  // Lines of windows: rows side by side for the vertical kind, columns of
  // stacked windows for the horizontal one; the later lines take the extra.
  const int lines = n <= 3 ? 1 : int(std::sqrt(double(n)));
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  int k = 0;
  for (int line = 0; line < lines; ++line) {
    // The last n % lines lines take one window more.
    int inLine = n / lines + (line >= lines - n % lines ? 1 : 0);
    for (int j = 0; j < inLine; ++j, ++k) {
      RECT r;
      if (horizontal) {
        // Multiplying before dividing spreads the remainder, so neighbours share edges: a width of
        // 800 in three lines splits at 0, 266, 533 and 800.
        r.left = rc.left + w * line / lines;
        r.right = rc.left + w * (line + 1) / lines;
        r.top = rc.top + h * j / inLine;
        r.bottom = rc.top + h * (j + 1) / inLine;
      } else {
        r.top = rc.top + h * line / lines;
        r.bottom = rc.top + h * (line + 1) / lines;
        r.left = rc.left + w * j / inLine;
        r.right = rc.left + w * (j + 1) / inLine;
      }
      // v is in z-order, top first, so the topmost document gets the first slot.
      SetWindowPos(v[size_t(k)], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  return TRUE;
}

LRESULT Cascade(HWND client, UINT how) {
  RECT rc;
  std::vector<HWND> v = ToArrange(client, how, &rc);
  if (v.empty()) return FALSE;
  const int step = CascadeStep();
  const int n = int(v.size());
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  // Each window is the area less the steps of all the others, but never under half the area: 800
  // by 600, step 30 and three windows give 740 by 540.
  const int cx = std::max(w - step * (n - 1), w / 2), cy = std::max(h - step * (n - 1), h / 2);
  // The bottom window first, top-left; the active one last, in front.
  int i = 0;
  for (auto it = v.rbegin(); it != v.rend(); ++it, ++i) {
    int x = step * i, y = step * i;
    // A window that would reach past the area starts the diagonal again: twenty windows in 800 by
    // 600 with step 30 are 400 by 300, ten steps fit, so window 11 returns to the corner (11 % 11
    // = 0).
    if (x + cx > w || y + cy > h) x = y = step * (i % std::max(1, std::min((w - cx) / step, (h - cy) / step) + 1));
    SetWindowPos(*it, nullptr, rc.left + x, rc.top + y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return TRUE;
}

// --- creation -------------------------------------------------------------------------

bool PrepareChild(HWND parent, DWORD& style, int& x, int& y, int& cx, int& cy, HMENU& id) {
  // Rewrites a document's creation request before the window is made; returns false when the
  // parent has no client state.
  Client* c = gClients.Get(parent);
  if (!c) return false;
  Prune(*c);
  // A document is always a child, clipped against its siblings.
  style = (style & ~WS_POPUP) | WS_CHILD | WS_CLIPSIBLINGS;
  // Without MDIS_ALLCHILDSTYLES every document gets a caption, system menu, sizing frame and both
  // boxes.
  if (!(StyleOf(parent) & MDIS_ALLCHILDSTYLES))
    style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  style &= ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);  // shown by the client once made
  RECT rc = ClientArea(parent);
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (x == CW_USEDEFAULT) {
    // Each new document a step further down and right, starting again at
    // the corner once a quarter of the client is used up.
    const int step = CascadeStep();
    // Example: an 800 by 600 client with step 30 gives 150 / 30 + 1 = 6 slots, so the seventh
    // document goes back to 0, 0.
    int slots = std::max(1, (std::min(w, h) / 4) / step + 1);
    int k = int(c->children.size()) % slots;
    x = y = step * k;
  }
  if (cx == CW_USEDEFAULT) {
    // Three quarters of the client in each direction.
    cx = w * 3 / 4;
    cy = h * 3 / 4;
  }
  // The next identifier: idFirst plus the number of documents so far.
  id = reinterpret_cast<HMENU>(uintptr_t(c->idFirst + c->children.size()));
  return true;
}

// Takes a made document into the list and applies the visibility, minimised and maximised states
// asked for, which PrepareChild took out of the style.
void AdoptChild(HWND parent, HWND child, DWORD asked) {
  Client* c = gClients.Get(parent);
  if (!c) return;
  c->children.push_back(child);
  const bool allStyles = (StyleOf(parent) & MDIS_ALLCHILDSTYLES) != 0;
  // Only under MDIS_ALLCHILDSTYLES may a document start hidden; otherwise it is shown even without
  // WS_VISIBLE.
  if (!(asked & WS_VISIBLE) && allStyles) {
    List(*c);
    return;
  }
  // While held, the WM_CHILDACTIVATE from showing the document does not activate it; activation is
  // done explicitly below.
  Placing placing(parent);
  if (asked & WS_MINIMIZE) {
    // A minimised document is shown without being activated.
    ShowWindow(child, SW_SHOWMINNOACTIVE);
    if ((c = gClients.Get(parent))) List(*c);
    return;
  }
  ShowWindow(child, SW_SHOWNOACTIVATE);
  Activate(parent, child);
  // If Activate already maximised it by handing over the state, this changes nothing.
  if ((asked & WS_MAXIMIZE) && IsWindow(child) && !IsZoomed(child)) ShowWindow(child, SW_SHOWMAXIMIZED);
  if ((c = gClients.Get(parent))) List(*c);
}

// --- the client window's procedure -------------------------------------------------------

LRESULT OnNcCreate(HWND hwnd, Client* c, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT OnCreate(HWND hwnd, Client* c, UINT, WPARAM, LPARAM lParam) {
  auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
  if (cs && cs->lpCreateParams) {
    auto* ccs = static_cast<CLIENTCREATESTRUCT*>(cs->lpCreateParams);
    // Without a CLIENTCREATESTRUCT the client has no window menu and identifiers start at 0.
    c->windowMenu = static_cast<HMENU>(ccs->hWindowMenu);
    c->idFirst = ccs->idFirstChild;
  }
  c->frame = GetParent(hwnd);
  // The title as it is before any document's name is added.
  c->frameText = WindowText(c->frame);
  // Only the two scroll styles are kept; UpdateScrollBars does nothing when neither is set.
  if (cs) c->scrollStyle = DWORD(cs->style) & (WS_HSCROLL | WS_VSCROLL);
  return 0;
}

// The merged items and the menu list are cleared while the state is intact; closing then makes the
// documents' own WM_DESTROY, which come after the client's, skip Leave.
LRESULT OnDestroy(HWND hwnd, Client* c, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (c->maximized) {
    c->maximized = nullptr;
    Unmerge(*c);
    ShowFrameText(*c);
  }
  Unlist(*c, c->windowMenu);
  c->closing = true;
  c->children.clear();
  c->active = nullptr;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// After this the handle has no state and ClientProc falls through to DefWindowProcW.
LRESULT OnNcDestroy(HWND hwnd, Client*, UINT msg, WPARAM wParam, LPARAM lParam) {
  gClients.Drop(hwnd);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT OnMdiCreate(HWND hwnd, Client*, UINT, WPARAM, LPARAM lParam) {
  auto* m = reinterpret_cast<MDICREATESTRUCTW*>(lParam);
  if (!m) return 0;
  // A request from the ANSI side makes the document from that side, with the
  // caller's own request as the creation parameter.
  if (const MDICREATESTRUCTA* a = win::AnsiMdiRequest(m))
    return LRESULT(CreateWindowExA(WS_EX_MDICHILD, a->szClass, a->szTitle, a->style, a->x, a->y, a->cx, a->cy, hwnd,
                                   nullptr, static_cast<HINSTANCE>(a->hOwner), const_cast<MDICREATESTRUCTA*>(a)));
  // Returns the new document's handle, with the request passed on as the creation parameter.
  return LRESULT(CreateWindowExW(WS_EX_MDICHILD, m->szClass, m->szTitle, m->style, m->x, m->y, m->cx, m->cy, hwnd,
                                 nullptr, static_cast<HINSTANCE>(m->hOwner), m));
}

LRESULT OnMdiDestroy(HWND hwnd, Client* c, UINT, WPARAM wParam, LPARAM) {
  HWND child = reinterpret_cast<HWND>(wParam);
  // Windows that are not this client's documents are left alone.
  if (!IsWindow(child) || !Listed(*c, child)) return 0;
  // Leave runs first, so the handover happens while the document still exists; its own WM_DESTROY
  // then finds it no longer listed.
  Leave(hwnd, child);
  if (IsWindow(child)) DestroyWindow(child);
  return 0;
}

LRESULT OnMdiActivate(HWND hwnd, Client*, UINT, WPARAM wParam, LPARAM) {
  Activate(hwnd, reinterpret_cast<HWND>(wParam));
  return 0;
}

LRESULT OnMdiGetActive(HWND, Client* c, UINT, WPARAM, LPARAM lParam) {
  Prune(*c);
  // lParam, when given, receives whether the active document is maximised.
  if (lParam) *reinterpret_cast<BOOL*>(lParam) = (c->active && IsZoomed(c->active)) ? TRUE : FALSE;
  return LRESULT(c->active);
}

LRESULT OnMdiNext(HWND hwnd, Client*, UINT, WPARAM wParam, LPARAM lParam) {
  Next(hwnd, reinterpret_cast<HWND>(wParam), lParam != 0);
  return 0;
}

LRESULT OnMdiMaximize(HWND hwnd, Client* c, UINT, WPARAM wParam, LPARAM) {
  HWND child = reinterpret_cast<HWND>(wParam);
  // Documents without a maximise box are refused.
  if (!IsWindow(child) || !Listed(*c, child) || !(StyleOf(child) & WS_MAXIMIZEBOX)) return 0;
  // A handover inside Activate may maximise it already, hence the IsZoomed check below.
  if (c->active != child) Activate(hwnd, child);
  Placing placing(hwnd);
  if (IsWindow(child) && !IsZoomed(child)) ShowWindow(child, SW_SHOWMAXIMIZED);
  return 0;
}

LRESULT OnMdiRestore(HWND hwnd, Client* c, UINT, WPARAM wParam, LPARAM) {
  HWND child = reinterpret_cast<HWND>(wParam);
  if (!IsWindow(child) || !Listed(*c, child)) return 0;
  {
    Placing placing(hwnd);
    // The Placing scope ends before SetFocus below.
    if (IsZoomed(child) || IsIconic(child)) ShowWindow(child, SW_RESTORE);
  }
  if (IsWindow(child) && (c = gClients.Get(hwnd)) && c->active == child && FrameIsActive(*c)) SetFocus(child);
  return 0;
}

LRESULT OnMdiTile(HWND hwnd, Client*, UINT, WPARAM wParam, LPARAM) { return Tile(hwnd, UINT(wParam)); }
LRESULT OnMdiCascade(HWND hwnd, Client*, UINT, WPARAM wParam, LPARAM) { return Cascade(hwnd, UINT(wParam)); }
LRESULT OnMdiIconArrange(HWND hwnd, Client*, UINT, WPARAM, LPARAM) {
  ArrangeIcons(hwnd);
  return 0;
}

LRESULT OnMdiSetMenu(HWND hwnd, Client* c, UINT, WPARAM wParam, LPARAM lParam) {
  HMENU frameMenu = reinterpret_cast<HMENU>(wParam), windowMenu = reinterpret_cast<HMENU>(lParam);
  // A handle that is not a menu refuses the whole call and returns 0.
  if ((frameMenu && !IsMenu(frameMenu)) || (windowMenu && !IsMenu(windowMenu))) return 0;
  HMENU old = IsWindow(c->frame) ? GetMenu(c->frame) : nullptr;
  // A null frame menu leaves the menu bar as it is.
  if (frameMenu && frameMenu != old) {
    HWND maximized = c->maximized;
    // The boxes are taken out of the old bar and merged into the new one.
    if (maximized) Unmerge(*c);
    SetMenu(c->frame, frameMenu);
    // SetMenu sends messages; if the client is gone afterwards, the old menu is still returned.
    if (!(c = gClients.Get(hwnd))) return LRESULT(old);
    if (maximized) Merge(*c, maximized);
  }
  if (windowMenu && windowMenu != c->windowMenu) {
    // The list moves from the old window menu to the new one.
    Unlist(*c, c->windowMenu);
    c->windowMenu = windowMenu;
  }
  List(*c);
  return LRESULT(old);
}

LRESULT OnMdiRefreshMenu(HWND, Client* c, UINT, WPARAM, LPARAM) {
  Prune(*c);
  List(*c);
  // Returns the frame's current menu.
  return LRESULT(IsWindow(c->frame) ? GetMenu(c->frame) : nullptr);
}

LRESULT OnSetFocus(HWND hwnd, Client* c, UINT, WPARAM, LPARAM) {
  Prune(*c);
  // The focus goes on to the active document; with a minimised or no active document the client
  // keeps it.
  if (c->active && !IsIconic(c->active)) SetFocus(c->active);
  return 0;
}

LRESULT OnSize(HWND hwnd, Client* c, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Keeps a maximised document filling the new client size.
  if (c->maximized) {
    RECT r = MaximizedRect(hwnd, c->maximized);
    SetWindowPos(c->maximized, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  UpdateScrollBars(hwnd);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT OnScroll(HWND hwnd, Client*, UINT msg, WPARAM wParam, LPARAM) {
  // Only the scroll code is passed; thumb positions come from GetScrollInfo instead.
  ScrollDocuments(hwnd, msg == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
  return 0;
}

// Messages the client handles; all others go to DefWindowProcW.
const HandlerTable<Client>& ClientHandlers() {
  static const HandlerTable<Client> table{
      {WM_NCCREATE, &OnNcCreate},
      {WM_CREATE, &OnCreate},
      {WM_DESTROY, &OnDestroy},
      {WM_NCDESTROY, &OnNcDestroy},
      {WM_MDICREATE, &OnMdiCreate},
      {WM_MDIDESTROY, &OnMdiDestroy},
      {WM_MDIACTIVATE, &OnMdiActivate},
      {WM_MDIGETACTIVE, &OnMdiGetActive},
      {WM_MDINEXT, &OnMdiNext},
      {WM_MDIMAXIMIZE, &OnMdiMaximize},
      {WM_MDIRESTORE, &OnMdiRestore},
      {WM_MDITILE, &OnMdiTile},
      {WM_MDICASCADE, &OnMdiCascade},
      {WM_MDIICONARRANGE, &OnMdiIconArrange},
      {WM_MDISETMENU, &OnMdiSetMenu},
      {WM_MDIREFRESHMENU, &OnMdiRefreshMenu},
      {WM_SETFOCUS, &OnSetFocus},
      {WM_SIZE, &OnSize},
      {WM_HSCROLL, &OnScroll},
      {WM_VSCROLL, &OnScroll},
  };
  return table;
}

LRESULT ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The state is made on WM_NCCREATE and only looked up for later messages.
  Client* c = msg == WM_NCCREATE ? gClients.Create(hwnd) : gClients.Get(hwnd);
  if (!c) return DefWindowProcW(hwnd, msg, wParam, lParam);
  if (auto handler = ClientHandlers().Find(msg)) return handler(hwnd, c, msg, wParam, lParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// --- default procedures of the frame and of a document ---------------------------------

LRESULT Def(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  // Picks the ANSI or Unicode default procedure, so text arguments keep the caller's form.
  return unicode ? DefWindowProcW(hwnd, msg, wParam, lParam) : DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A null lParam gives empty text.
std::u16string TextParam(LPARAM lParam, bool unicode) {
  if (!lParam) return u"";
  return unicode ? std::u16string(reinterpret_cast<LPCWSTR>(lParam))
                 : rtl::AnsiToWide(reinterpret_cast<LPCSTR>(lParam));
}

// Default processing of a frame for the client named; without client state it is plain default
// processing.
LRESULT FrameProc(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  Client* c = client ? gClients.Get(client) : nullptr;
  if (!c) return Def(frame, msg, wParam, lParam, unicode);
  Prune(*c);
  switch (msg) {
    case WM_COMMAND: {
      UINT id = LOWORD(wParam);
      // HIWORD 0 marks a menu command; the index must also fall inside the document list.
      if (HIWORD(wParam) == 0 && IsListItem(*c, id) && id - c->idFirst < c->children.size()) {
        HWND child = c->children[id - c->idFirst];
        if (id == c->idFirst + UINT(kListed) && ShownCount(*c) > size_t(kListed)) {
          // "More windows" shares its identifier with the tenth document.
          child = ChooseFromAll(client);
          if (!child) return 0;
        }
        // A minimised document is restored before it is activated.
        if (IsIconic(child)) SendMessageW(client, WM_MDIRESTORE, WPARAM(child), 0);
        SendMessageW(client, WM_MDIACTIVATE, WPARAM(child), 0);
        return 0;
      }
      // Commands from the system range, such as the boxes in the menu bar, go to the maximised
      // document.
      if (id >= 0xF000 && c->maximized) {
        SendMessageW(c->maximized, WM_SYSCOMMAND, WPARAM(id), lParam);
        return 0;
      }
      break;
    }
    case WM_NCACTIVATE:
      // The active document's caption follows the frame's activation state.
      if (c->active) SendMessageW(c->active, WM_NCACTIVATE, wParam, lParam);
      break;
    case WM_SETTEXT:
      // The new text becomes the frame's own title and the maximised document's name is appended
      // again.
      c->frameText = TextParam(lParam, unicode);
      ShowFrameText(*c);
      return TRUE;
    case WM_SETFOCUS:
      // The client then passes the focus on to the active document.
      SetFocus(client);
      return 0;
    case WM_SIZE:
      // The client fills the frame's client area; a minimised frame leaves it as it was.
      if (wParam != SIZE_MINIMIZED) MoveWindow(client, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_MENUCHAR:
      // '-' as a menu mnemonic closes the frame's menu and opens the active document's system menu
      // through a posted message.
      if (LOWORD(wParam) == u'-' && c->active) {
        PostMessageW(c->active, WM_SYSCOMMAND, SC_KEYMENU, LPARAM(u'-'));
        return MAKELONG(0, MNC_CLOSE);
      }
      break;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        // The frame's next and previous commands cycle the documents.
        case SC_NEXTWINDOW: SendMessageW(client, WM_MDINEXT, 0, 0); return 0;
        case SC_PREVWINDOW: SendMessageW(client, WM_MDINEXT, 0, 1); return 0;
        case SC_KEYMENU:
          // Alt+- goes to the active document.
          if (lParam == u'-' && c->active) {
            SendMessageW(c->active, WM_SYSCOMMAND, SC_KEYMENU, lParam);
            return 0;
          }
          break;
        default: break;
      }
      break;
    default:
      break;
  }
  return Def(frame, msg, wParam, lParam, unicode);
}

// A document's system commands: maximise and restore go through the client, so its state stays in
// step.
LRESULT ChildSysCommand(HWND hwnd, HWND client, WPARAM wParam, LPARAM lParam, bool unicode) {
  switch (wParam & 0xFFF0) {
    case SC_MOVE:
    case SC_SIZE:
      if (IsZoomed(hwnd)) return 0;  // a maximised document stays where it is
      break;
    case SC_MAXIMIZE:
      SendMessageW(client, WM_MDIMAXIMIZE, WPARAM(hwnd), 0);
      return 0;
    case SC_RESTORE:
      SendMessageW(client, WM_MDIRESTORE, WPARAM(hwnd), 0);
      return 0;
    case SC_MINIMIZE: {
      // Default minimising first, then the icons are arranged and the activation moves on.
      Def(hwnd, WM_SYSCOMMAND, wParam, lParam, unicode);
      ArrangeIcons(client);
      // The next document that is not minimised takes over.
      Client* c = gClients.Get(client);
      // If every other document is minimised, the activation stays where it is.
      if (c && c->active == hwnd) {
        for (HWND h : Stacked(*c, client))
          if (h != hwnd && !IsIconic(h)) {
            Activate(client, h);
            break;
          }
      }
      return 0;
    }
    case SC_NEXTWINDOW:
      SendMessageW(client, WM_MDINEXT, WPARAM(hwnd), 0);
      return 0;
    case SC_PREVWINDOW:
      SendMessageW(client, WM_MDINEXT, WPARAM(hwnd), 1);
      return 0;
    case SC_KEYMENU:
      // Alt+- opens the document's own system menu.
      if (lParam == u'-') return Def(hwnd, WM_SYSCOMMAND, SC_KEYMENU, LPARAM(u' '), unicode);
      break;
    default:
      break;
  }
  return Def(hwnd, WM_SYSCOMMAND, wParam, lParam, unicode);
}

LRESULT ChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  // A document's parent is its client.
  HWND client = GetParent(hwnd);
  Client* c = client ? gClients.Get(client) : nullptr;
  if (!c) return Def(hwnd, msg, wParam, lParam, unicode);
  switch (msg) {
    case WM_SETTEXT: {
      // Text is set first, so List and ShowFrameText read the new title.
      LRESULT r = Def(hwnd, msg, wParam, lParam, unicode);
      if ((c = gClients.Get(client))) {
        List(*c);
        if (c->maximized == hwnd) ShowFrameText(*c);
      }
      return r;
    }
    case WM_CLOSE:
      // Closing goes through WM_MDIDESTROY, so the client hands over before the window is
      // destroyed.
      SendMessageW(client, WM_MDIDESTROY, WPARAM(hwnd), 0);
      return 0;
    case WM_SETFOCUS:
      // Focus arriving from outside, such as a click inside, activates the document.
      if (c->active != hwnd) Activate(client, hwnd);
      break;
    case WM_CHILDACTIVATE:
      // Ignored while the client itself shows or sizes a document.
      if (!c->placing) Activate(client, hwnd);
      return 0;
    case WM_GETMINMAXINFO: {
      LRESULT r = Def(hwnd, msg, wParam, lParam, unicode);
      auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
      if (mmi) {
        // The maximised size covers the client area plus the document's frame around it.
        RECT max = MaximizedRect(client, hwnd);
        mmi->ptMaxSize = POINT{max.right - max.left, max.bottom - max.top};
        mmi->ptMaxPosition = POINT{max.left, max.top};
        // Raising the tracking limit keeps it from capping the maximised size.
        mmi->ptMaxTrackSize.x = std::max(mmi->ptMaxTrackSize.x, mmi->ptMaxSize.x);
        mmi->ptMaxTrackSize.y = std::max(mmi->ptMaxTrackSize.y, mmi->ptMaxSize.y);
      }
      return r;
    }
    case WM_SIZE:
      if (wParam == SIZE_MAXIMIZED)
        MaximizedChanged(client, hwnd, true);
      else if (c->maximized == hwnd)
        MaximizedChanged(client, hwnd, false);
      break;
    case WM_WINDOWPOSCHANGED: {
      // Default handling first, so the scroll-bar measure reads the window's new place.
      LRESULT r = Def(hwnd, msg, wParam, lParam, unicode);
      UpdateScrollBars(client);
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (wp && (wp->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) && (c = gClients.Get(client))) {
        if ((wp->flags & SWP_HIDEWINDOW) && c->active == hwnd) {
          // A hidden document hands the activation on.
          std::vector<HWND> z = Stacked(*c, client);
          z.erase(std::remove(z.begin(), z.end(), hwnd), z.end());
          Activate(client, z.empty() ? nullptr : z.front());
        }
        // Showing or hiding changes which documents are listed.
        if ((c = gClients.Get(client))) List(*c);
      }
      return r;
    }
    case WM_SYSCOMMAND:
      return ChildSysCommand(hwnd, client, wParam, lParam, unicode);
    case WM_SYSCHAR:
      if (wParam == u'-') {
        // Alt+- becomes SC_KEYMENU, which ChildSysCommand turns into opening the document's own
        // system menu.
        SendMessageW(hwnd, WM_SYSCOMMAND, SC_KEYMENU, LPARAM(u'-'));
        return 0;
      }
      break;
    case WM_MENUCHAR:
      // Menu mnemonics are looked up by the frame.
      if (IsWindow(c->frame)) return SendMessageW(c->frame, msg, wParam, lParam);
      break;
    case WM_DESTROY:
      // Covers destruction that did not go through WM_MDIDESTROY; Leave does nothing for documents
      // already unlisted.
      Leave(client, hwnd);
      break;
    default:
      break;
  }
  return Def(hwnd, msg, wParam, lParam, unicode);
}

}  // namespace

// Registers the "MDIClient" class and hands PrepareChild and AdoptChild over as the hooks for
// making documents.
void RegisterMdiClientClass() {
  WNDCLASSW wc;
  wc.style = 0;
  wc.lpfnWndProc = ControlProcW(&ClientProc);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(intptr_t(COLOR_APPWORKSPACE + 1));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = u"MDIClient";
  RegisterClassW(&wc);
  win::MdiChildCreation hooks;
  hooks.prepare = &PrepareChild;
  hooks.adopt = &AdoptChild;
  win::SetMdiChildCreation(hooks);
}

}  // namespace ctl

using namespace ctl;

// The wrappers only pass the text form, so default processing and text parameters match the call.
LRESULT DefFrameProcW(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam) {
  return FrameProc(frame, client, msg, wParam, lParam, true);
}
LRESULT DefFrameProcA(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam) {
  return FrameProc(frame, client, msg, wParam, lParam, false);
}
LRESULT DefMDIChildProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ChildProc(hwnd, msg, wParam, lParam, true);
}
LRESULT DefMDIChildProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ChildProc(hwnd, msg, wParam, lParam, false);
}

namespace {
// The creation request of CreateMDIWindow, in either text form.
template <class Request, class Text>
Request DocumentRequest(Text className, Text title, DWORD style, int x, int y, int cx, int cy, HINSTANCE inst,
                        LPARAM lParam) {
  Request m;
  m.szClass = className;
  m.szTitle = title;
  m.hOwner = inst;
  m.x = x;
  m.y = y;
  m.cx = cx;
  m.cy = cy;
  m.style = style;
  m.lParam = lParam;
  return m;
}
}  // namespace

HWND CreateMDIWindowW(LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int cx, int cy, HWND client,
                      HINSTANCE inst, LPARAM lParam) {
  auto m = DocumentRequest<MDICREATESTRUCTW>(className, title, style, x, y, cx, cy, inst, lParam);
  // Returns the new document, or null; OnMdiCreate reads the request.
  return reinterpret_cast<HWND>(SendMessageW(client, WM_MDICREATE, 0, LPARAM(&m)));
}

HWND CreateMDIWindowA(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int cx, int cy, HWND client,
                      HINSTANCE inst, LPARAM lParam) {
  auto m = DocumentRequest<MDICREATESTRUCTA>(className, title, style, x, y, cx, cy, inst, lParam);
  return reinterpret_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, LPARAM(&m)));
}

BOOL TranslateMDISysAccel(HWND client, MSG* msg) {
  // Only key-down messages count.
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  Client* c = gClients.Get(client);
  if (!c || !c->active || !IsWindow(c->active) || !IsWindowEnabled(c->active)) return FALSE;
  // Ctrl must be down and Alt up; GetKeyState is negative while a key is down.
  if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return FALSE;
  WPARAM cmd;
  switch (msg->wParam) {
    case VK_F4: cmd = SC_CLOSE; break;
    case VK_F6:
    // Ctrl+F6 and Ctrl+Tab go forward, with Shift backward; Ctrl+F4 closes.
    case VK_TAB: cmd = GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW; break;
    default: return FALSE;
  }
  // The key code travels in lParam.
  SendMessageW(c->active, WM_SYSCOMMAND, cmd, LPARAM(msg->wParam));
  return TRUE;
}
