// The "ListBox" class and the "ComboLBox" list of combo boxes: strings with
// item data, single, multiple and extended selection, owner-drawn items of
// fixed or variable height, sorting, no-data lists, searches, the top index,
// item rectangles, mouse and keyboard selection, LBN_* notifications and a
// vertical scroll bar kept current.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/controls/ctlcommon.h"

namespace ctl {
namespace {

// One entry of a list that keeps its items. When HasStrings holds, Insert fills text and data
// stays 0 until LB_SETITEMDATA. Otherwise data holds the inserted lParam. selected is read only by
// multiple-selection lists. height stays 0, meaning "use the list's itemHeight", unless
// MeasureItem fills it for a variable owner-draw list.
struct Item {
  std::u16string text;
  ULONG_PTR data = 0;
  bool selected = false;
  int height = 0;  // owner-draw variable only
};

// Per-window state, made on WM_NCCREATE and dropped on WM_NCDESTROY. curSel, caret, anchor and top
// are item indexes that Insert and Delete shift so they keep naming the same item. curSel serves
// single-selection lists only; multiple-selection lists keep their selection in Item::selected.
struct ListState {
  std::vector<Item> items;
  // Count reads this instead of items.size() for no-data lists, so items stays empty and every
  // handler that indexes items must check NoData first.
  int noDataCount = 0;     // LBS_NODATA lists keep a count only
  int curSel = -1;         // single selection
  int caret = 0;           // the item with the focus rectangle
  int anchor = -1;         // LB_ERR until a selection sets it
  int top = 0;
  // Replaced by the font's line height on WM_NCCREATE and WM_SETFONT, by the owner's
  // WM_MEASUREITEM answer for fixed owner-draw lists, and by LB_SETITEMHEIGHT. Used for every row
  // of fixed lists and for unmeasured rows of variable ones.
  int itemHeight = 16;
  bool focused = false;
  bool tracking = false;   // button held after a click in the list
  bool combo = false;      // the list of a combo box
  bool vscroll = false;    // created with a vertical bar (SetScrollInfo may hide it)
  HWND comboBox = nullptr; // the combo box a "ComboLBox" list belongs to
  HFONT font = nullptr;
  // Only stored and returned here; ItemRect is its one reader, widening item rectangles past the
  // client width.
  int horizontalExtent = 0;
};

// A function-local static, built on first use and shared by every list window, looked up by HWND.
StateTable<ListState>& States() {
  static StateTable<ListState> t;
  return t;
}

DWORD Style(HWND hwnd) { return StyleOf(hwnd); }
// True for either owner-draw style, fixed or variable.
bool OwnerDraw(HWND hwnd) { return Style(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
// With both owner-draw styles the fixed one wins.
bool Variable(HWND hwnd) {
  // LBS_NODATA also turns variable heights off, so such lists use the single itemHeight for every
  // row.
  return (Style(hwnd) & LBS_OWNERDRAWVARIABLE) && !(Style(hwnd) & (LBS_NODATA | LBS_OWNERDRAWFIXED));
}
// Plain lists always keep strings; owner-drawn lists keep them only with LBS_HASSTRINGS. This
// decides whether lParam of adds, inserts and finds is a string pointer or item data.
bool HasStrings(HWND hwnd) { return !OwnerDraw(hwnd) || (Style(hwnd) & LBS_HASSTRINGS); }
// LBS_NODATA holds only for fixed owner-drawn lists without strings or
// sorting; the list drops the style otherwise (see WM_NCCREATE).
bool NoData(HWND hwnd) { return (Style(hwnd) & LBS_NODATA) != 0; }
// Either multiple or extended selection; both keep per-item flags instead of curSel.
bool MultiSel(HWND hwnd) { return Style(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }
bool Extended(HWND hwnd) { return Style(hwnd) & LBS_EXTENDEDSEL; }

// The item count every index check uses, whichever storage the list has.
int Count(HWND hwnd, const ListState* st) { return NoData(hwnd) ? st->noDataCount : int(st->items.size()); }

HWND Owner(HWND hwnd) {
  // The popup list of a combo box is owned by the top-level window; it
  // answers to the combo box that created it.
  if (ListState* st = States().Get(hwnd); st && st->comboBox) return st->comboBox;
  // A plain list reports to the window NotifyWindow gives.
  return NotifyWindow(hwnd);
}

// Tells the owner; answers the list's state afterwards, none when the owner
// destroyed the list meanwhile.
ListState* Notify(HWND hwnd, WORD code) {
  // Without LBS_NOTIFY only LBN_ERRSPACE is sent; other codes just return the state unchanged.
  if (!(Style(hwnd) & LBS_NOTIFY) && code != LBN_ERRSPACE) return States().Get(hwnd);
  HWND owner = Owner(hwnd);
  // WM_COMMAND carries the control ID in the low word and the notification code in the high word,
  // with the list handle as lParam. The state is looked up again afterwards, so callers must
  // continue with the returned pointer and stop on nullptr.
  if (owner) SendMessageW(owner, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(hwnd)), code), LPARAM(hwnd));
  return States().Get(hwnd);
}

// Variable lists use an item's measured height when the index is valid and the height is positive.
// Every other case, including index -1 or one past the end, uses itemHeight.
int ItemHeight(HWND hwnd, const ListState* st, int i) {
  if (Variable(hwnd) && i >= 0 && i < int(st->items.size()) && st->items[size_t(i)].height > 0)
    return st->items[size_t(i)].height;
  return st->itemHeight;
}

RECT ClientRc(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return rc;
}

// Items that fit entirely from the top index down (at least one).
int PageSize(HWND hwnd, const ListState* st) {
  // The client rectangle starts at 0, so its bottom is the client height.
  int h = ClientRc(hwnd).bottom;
  int n = Count(hwnd, st), used = 0, k = 0;
  // Sums heights from top until one item no longer fits entirely. Example: client 50, rows 16:
  // after 16, 32 and 48, the next sum of 64 breaks, giving k = 3.
  for (int i = st->top; i < n; ++i) {
    used += ItemHeight(hwnd, st, i);
    if (used > h) break;
    ++k;
  }
  // k is 0 when the list is empty from top down or the first row is taller than the client. Fixed
  // heights then fall back to client height over row height, e.g. 50 / 16 = 3. The final max keeps
  // the page at least 1, so paging in KeySelect and OnVScroll always moves.
  if (k == 0 && !Variable(hwnd)) k = std::max(1, h / std::max(1, st->itemHeight));
  return std::max(1, k);
}

// Walks back from the last item while the rows still fit, so i ends on the first row of the bottom
// page. Example: 10 rows of 16 in a client of 50: rows 9, 8 and 7 fit (48), row 6 would make 64,
// so i = 7. When everything fits the result is 0. When the last row alone is too tall, the result
// is clamped to n - 1.
int MaxTop(HWND hwnd, const ListState* st) {
  int n = Count(hwnd, st);
  int h = ClientRc(hwnd).bottom;
  int used = 0, i = n;
  while (i > 0) {
    int ih = ItemHeight(hwnd, st, i - 1);
    if (used + ih > h) break;
    used += ih;
    --i;
  }
  return std::min(std::max(0, i), std::max(0, n - 1));
}

// Runs only for lists created with WS_VSCROLL. Range, page and position are all counted in items,
// so a scroll position is directly a top index, which OnVScroll relies on. SIF_DISABLENOSCROLL
// keeps the bar shown but disabled when nothing can scroll.
void UpdateScroll(HWND hwnd, ListState* st) {
  if (!st->vscroll) return;
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  if (Style(hwnd) & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
  si.nMin = 0;
  // An empty list gets the range 0..0.
  si.nMax = std::max(0, Count(hwnd, st) - 1);
  si.nPage = UINT(PageSize(hwnd, st));
  si.nPos = st->top;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// LBS_NOREDRAW suppresses every repaint requested through here. The erase request is answered by
// OnEraseBkgnd returning 1, while PaintList fills the background itself.
void Redraw(HWND hwnd) {
  if (!(Style(hwnd) & LBS_NOREDRAW)) InvalidateRect(hwnd, nullptr, TRUE);
}

// Any requested top is clamped to 0..MaxTop, e.g. SB_BOTTOM passes Count and lands on MaxTop. The
// scroll bar is refreshed even when top is unchanged, because the page size may have changed.
void SetTop(HWND hwnd, ListState* st, int top) {
  top = std::clamp(top, 0, MaxTop(hwnd, st));
  if (top != st->top) {
    st->top = top;
    Redraw(hwnd);
  }
  UpdateScroll(hwnd, st);
}

// Items above top become the first visible row; items past the page become the last fully visible
// row. Example: top 0, page 3, i = 5 gives SetTop(3), showing rows 3 to 5.
void EnsureVisible(HWND hwnd, ListState* st, int i) {
  if (i < 0) return;
  if (i < st->top) {
    SetTop(hwnd, st, i);
    return;
  }
  int page = PageSize(hwnd, st);
  if (i >= st->top + page) SetTop(hwnd, st, i - page + 1);
}

// y sums the heights between top and i, going negative for items above top. Example with rows of
// 16 and top 2: i = 4 gives 32..48 and i = 0 gives -32..-16. Index 0 is accepted even on an empty
// list, giving a first-row rectangle.
bool ItemRect(HWND hwnd, const ListState* st, int i, RECT* out) {
  int n = Count(hwnd, st);
  if (i < 0 || i >= std::max(n, 1)) return false;
  RECT rc = ClientRc(hwnd);
  int y = 0;
  if (i >= st->top) {
    for (int k = st->top; k < i; ++k) y += ItemHeight(hwnd, st, k);
  } else {
    for (int k = i; k < st->top; ++k) y -= ItemHeight(hwnd, st, k);
  }
  *out = RECT{0, y, std::max<LONG>(rc.right, st->horizontalExtent), y + ItemHeight(hwnd, st, i)};
  return true;
}

// Returns the nearest item and sets outside when the point is off the client area, above it, below
// the last item, or the list is empty (returning 0). Rows are walked past the client bottom, so a
// point below the visible rows still names the row there.
int ItemAt(HWND hwnd, const ListState* st, POINT pt, bool* outside) {
  int n = Count(hwnd, st);
  RECT rc = ClientRc(hwnd);
  *outside = !PtInRect(&rc, pt);
  if (n == 0) {
    *outside = true;
    return 0;
  }
  int y = 0;
  if (pt.y < 0) {
    *outside = true;
    // The row just above top, or 0. A drag above the list then selects it, and SetCaret scrolls it
    // into view, scrolling up one row per mouse move.
    return std::max(0, st->top - 1 >= 0 ? st->top - 1 : 0);
  }
  for (int i = st->top; i < n; ++i) {
    int h = ItemHeight(hwnd, st, i);
    if (pt.y < y + h) return i;
    y += h;
  }
  *outside = true;
  return n - 1;
}

// Multiple-selection no-data lists have no items, so they report nothing selected.
bool IsSelected(HWND hwnd, const ListState* st, int i) {
  if (MultiSel(hwnd)) return i >= 0 && i < int(st->items.size()) && st->items[size_t(i)].selected;
  return i == st->curSel && i >= 0;
}

// Clears every other flag in multiple-selection lists; single-selection lists just move curSel.
void SelectOnly(HWND hwnd, ListState* st, int i) {
  if (MultiSel(hwnd)) {
    for (size_t k = 0; k < st->items.size(); ++k) st->items[k].selected = int(k) == i;
  } else {
    st->curSel = i;
  }
}

// Where a new item goes in a sorted list.
int SortedPosition(HWND hwnd, ListState* st, const Item& it) {
  int n = int(st->items.size());
  if (HasStrings(hwnd)) {
    // upper_bound with a case-insensitive compare puts a new item after all equal strings, so
    // duplicates keep their order of addition. Example: "a", "B", "b", "c" plus a new "b" gives
    // index 3.
    auto pos = std::upper_bound(st->items.begin(), st->items.end(), it, [](const Item& a, const Item& b) {
      return CompareNoCase(a.text, b.text) < 0;
    });
    return int(pos - st->items.begin());
  }
  // Owner-drawn items without strings: the parent compares.
  HWND owner = Owner(hwnd);
  // The new item goes before the first existing item the owner ranks after it; a negative answer
  // means item 1, the new one, sorts first. With no owner every answer is 0, so items append.
  // itemID1 is -1 because the new item has no index yet.
  for (int i = 0; i < n; ++i) {
    COMPAREITEMSTRUCT cis;
    cis.CtlType = ODT_LISTBOX;
    cis.CtlID = UINT(GetDlgCtrlID(hwnd));
    cis.hwndItem = hwnd;
    cis.itemID1 = UINT(-1);
    cis.itemData1 = it.data;
    cis.itemID2 = UINT(i);
    cis.itemData2 = st->items[size_t(i)].data;
    // The same value OnLocale reports for LB_GETLOCALE.
    cis.dwLocaleId = 0x0804;
    LRESULT r = owner ? SendMessageW(owner, WM_COMPAREITEM, cis.CtlID, LPARAM(&cis)) : 0;
    if (r < 0) return i;
  }
  return n;
}

// Only variable lists measure each item, right after insertion. The prefilled itemHeight is the
// result when the owner leaves it alone, and the answer is raised to at least 1. Lists of a combo
// box report as the combo box, with its ID, and ask its parent, or the combo box itself when it
// has no parent.
void MeasureItem(HWND hwnd, ListState* st, int i) {
  if (!Variable(hwnd)) return;
  HWND owner = Owner(hwnd);
  MEASUREITEMSTRUCT mis;
  mis.CtlType = st->combo ? ODT_COMBOBOX : ODT_LISTBOX;
  mis.CtlID = UINT(GetDlgCtrlID(st->combo ? owner : hwnd));
  mis.itemID = UINT(i);
  mis.itemWidth = UINT(ClientRc(hwnd).right);
  mis.itemHeight = UINT(st->itemHeight);
  mis.itemData = st->items[size_t(i)].data;
  HWND target = owner;
  if (st->combo && owner) target = GetParent(owner) ? GetParent(owner) : owner;
  if (target) SendMessageW(target, WM_MEASUREITEM, mis.CtlID, LPARAM(&mis));
  st->items[size_t(i)].height = int(std::max<UINT>(1, mis.itemHeight));
}

// Inserts at index, or appends for -1, and returns the new index. An index past the end gives
// LB_ERR. Indexes at or after the insertion point shift up by one.
LRESULT Insert(HWND hwnd, ListState* st, int index, LPARAM lParam, bool sort) {
  if (NoData(hwnd)) {
    // A no-data list counts the item and keeps nothing of it.
    int n = st->noDataCount;
    // No-data lists ignore sorting and append whenever sort is requested or index is negative.
    if (index < 0 || sort) index = n;
    if (index > n) return LB_ERR;
    ++st->noDataCount;
    // curSel -1 never passes this test, so "no selection" stays none.
    if (st->curSel >= index) ++st->curSel;
    // The n > 0 guard keeps caret 0 on the first item put into an empty list. Example: caret 2,
    // insert at 1, caret becomes 3.
    if (st->caret >= index && n > 0) ++st->caret;
    if (st->anchor >= index && n > 0) ++st->anchor;
    UpdateScroll(hwnd, st);
    Redraw(hwnd);
    return index;
  }
  Item it;
  if (HasStrings(hwnd)) {
    // The string is copied, so the caller's buffer need not outlive the call; a null pointer
    // stores an empty string.
    it.text = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
  } else {
    it.data = ULONG_PTR(lParam);
  }
  int n = int(st->items.size());
  // Sorting needs both the LB_ADDSTRING path and LBS_SORT, and then the index argument is ignored.
  // LB_INSERTSTRING never sorts.
  if (sort && (Style(hwnd) & LBS_SORT)) {
    index = SortedPosition(hwnd, st, it);
  } else if (index < 0) {
    index = n;
  } else if (index > n) {
    return LB_ERR;
  }
  st->items.insert(st->items.begin() + index, it);
  // Multiple-selection flags travel with their items in the vector, so only curSel needs shifting.
  if (!MultiSel(hwnd) && st->curSel >= index) ++st->curSel;
  if (st->caret >= index && n > 0) ++st->caret;
  if (st->anchor >= index && n > 0) ++st->anchor;
  // Measured after insertion, so WM_MEASUREITEM sees the item's final index and data.
  MeasureItem(hwnd, st, index);
  UpdateScroll(hwnd, st);
  Redraw(hwnd);
  return index;
}

// Sent for every owner-drawn item but, in plain lists, only for items with nonzero data. Callers
// send it before erasing, while the item still exists.
void SendDeleteItem(HWND hwnd, ListState* st, int i) {
  if (i < 0 || i >= int(st->items.size())) return;
  if (!OwnerDraw(hwnd) && st->items[size_t(i)].data == 0) return;
  HWND owner = Owner(hwnd);
  if (!owner) return;
  DELETEITEMSTRUCT dis;
  dis.CtlType = st->combo ? ODT_COMBOBOX : ODT_LISTBOX;
  dis.CtlID = UINT(GetDlgCtrlID(hwnd));
  dis.itemID = UINT(i);
  dis.hwndItem = hwnd;
  dis.itemData = st->items[size_t(i)].data;
  SendMessageW(owner, WM_DELETEITEM, dis.CtlID, LPARAM(&dis));
}

// Returns the remaining count, or LB_ERR for a bad index. Deleting the selected item of a
// single-selection list clears the selection.
LRESULT Delete(HWND hwnd, ListState* st, int i) {
  if (NoData(hwnd)) {
    if (i < 0 || i >= st->noDataCount) return LB_ERR;
    --st->noDataCount;
  } else {
    if (i < 0 || i >= int(st->items.size())) return LB_ERR;
    SendDeleteItem(hwnd, st, i);
    st->items.erase(st->items.begin() + i);
  }
  if (!MultiSel(hwnd)) {
    if (st->curSel == i) st->curSel = -1;
    else if (st->curSel > i) --st->curSel;
  }
  int n = Count(hwnd, st);
  // Caret and anchor step back when they were after i or now point past the end. Example: 5 items,
  // caret 4, delete 4: n = 4, caret becomes 3. An anchor of -1 stays -1, and one on i stays,
  // naming the next item.
  if (st->caret > i || st->caret >= n) st->caret = std::max(0, st->caret - 1);
  if (st->anchor > i || st->anchor >= n) st->anchor = std::max(0, st->anchor - 1);
  // Only clamped here; the Redraw below repaints anyway.
  st->top = std::clamp(st->top, 0, MaxTop(hwnd, st));
  UpdateScroll(hwnd, st);
  Redraw(hwnd);
  return n;
}

// Each kept item gets WM_DELETEITEM, in ascending index order, before the vector is cleared;
// no-data lists send none. Shared by LB_RESETCONTENT and WM_NCDESTROY.
void Reset(HWND hwnd, ListState* st) {
  for (int i = 0; i < int(st->items.size()); ++i) SendDeleteItem(hwnd, st, i);
  st->items.clear();
  st->noDataCount = 0;
  st->curSel = -1;
  st->caret = st->top = 0;
  st->anchor = -1;
  UpdateScroll(hwnd, st);
  Redraw(hwnd);
}

// Searches from the item after `after` and wraps around, e.g. n = 5, after = 3 checks 4, 0, 1, 2,
// 3. String lists match a prefix, or the whole text when exact, ignoring case. Other lists compare
// item data with lParam for both kinds. No-data lists always give LB_ERR.
LRESULT Find(HWND hwnd, ListState* st, int after, LPARAM lParam, bool exact) {
  int n = Count(hwnd, st);
  if (n == 0 || NoData(hwnd)) return LB_ERR;
  // Indexes below -1 or past the end start the search at item 0.
  int start = (after < -1 || after >= n) ? -1 : after;
  for (int k = 1; k <= n; ++k) {
    int i = (start + k) % n;
    if (HasStrings(hwnd)) {
      std::u16string_view key = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
      const std::u16string& t = st->items[size_t(i)].text;
      if (exact ? CompareNoCase(t, key) == 0 : StartsWithNoCase(t, key)) return i;
    } else if (st->items[size_t(i)].data == ULONG_PTR(lParam)) {
      return i;
    }
  }
  return LB_ERR;
}

// Sets the caret item, scrolls it into view and repaints.
void SetCaret(HWND hwnd, ListState* st, int i) {
  int n = Count(hwnd, st);
  // With no items there is no caret to move.
  if (n == 0) return;
  st->caret = std::clamp(i, 0, n - 1);
  EnsureVisible(hwnd, st, st->caret);
  Redraw(hwnd);
}

// Accepts its ends in either order, raises a negative start to 0 and stops at the last item.
// Example: anchor -1 and item 3 selects items 0 to 3.
void SelectRange(ListState* st, int a, int b, bool on) {
  if (a > b) std::swap(a, b);
  for (int i = std::max(0, a); i <= b && i < int(st->items.size()); ++i) st->items[size_t(i)].selected = on;
}

// A click (or drag) on item i, with the key state of the mouse message.
bool MouseSelect(HWND hwnd, ListState* st, int i, WPARAM keys, bool firstClick) {
  // With LBS_NOSEL a click changes nothing, caret included. The old selection is copied first, so
  // the result can report whether anything changed.
  if (Style(hwnd) & LBS_NOSEL) return false;
  std::vector<bool> before;
  int beforeSel = st->curSel;
  for (auto& it : st->items) before.push_back(it.selected);
  if (!MultiSel(hwnd)) {
    st->curSel = i;
  } else if (!Extended(hwnd)) {
    if (firstClick && i < int(st->items.size())) st->items[size_t(i)].selected = !st->items[size_t(i)].selected;
  } else {
    // Shift selects from the anchor to i, clearing the rest unless Ctrl is also down. Ctrl toggles
    // one item and moves the anchor. A plain click selects only i and sets the anchor. A drag
    // (firstClick false) reselects anchor..i.
    bool ctrl = keys & MK_CONTROL, shift = keys & MK_SHIFT;
    if (shift) {
      if (!ctrl) SelectRange(st, 0, int(st->items.size()) - 1, false);
      SelectRange(st, st->anchor, i, true);
    } else if (ctrl) {
      if (firstClick) {
        st->items[size_t(i)].selected = !st->items[size_t(i)].selected;
        st->anchor = i;
      }
    } else {
      if (firstClick) st->anchor = i;
      SelectRange(st, 0, int(st->items.size()) - 1, false);
      SelectRange(st, st->anchor, i, true);
    }
  }
  // Extended lists set their anchor above, so this moves the anchor only for the other styles, on
  // the first click.
  if (!Extended(hwnd) || !(keys & MK_SHIFT)) {
    if (firstClick && !(Extended(hwnd))) st->anchor = i;
  }
  // The caret follows the pointer and is scrolled into view.
  SetCaret(hwnd, st, i);
  // Multiple-selection lists never touch curSel, so only their flags can report a change;
  // SelectByMouse notifies only on a change.
  bool changed = beforeSel != st->curSel;
  for (size_t k = 0; k < st->items.size() && !changed; ++k) changed = before[k] != st->items[k].selected;
  return changed;
}

void KeySelect(HWND hwnd, ListState* st, WPARAM vk) {
  int n = Count(hwnd, st);
  if (n == 0) return;
  // Keys move from the caret in multiple-selection lists. Single-selection lists move from curSel,
  // or from the caret when nothing is selected.
  int cur = MultiSel(hwnd) ? st->caret : (st->curSel < 0 ? st->caret : st->curSel);
  int page = PageSize(hwnd, st);
  int target = cur;
  switch (vk) {
    case VK_UP: case VK_LEFT: target = cur - 1; break;
    // With nothing selected, Down selects the caret item itself rather than the one below.
    case VK_DOWN: case VK_RIGHT: target = (st->curSel < 0 && !MultiSel(hwnd)) ? cur : cur + 1; break;
    // Paging moves one row less than a page, so the current item stays in view. Example: page 5,
    // current 2: Page Down targets 6.
    case VK_PRIOR: target = cur - (page - 1); break;
    case VK_NEXT: target = cur + (page - 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    // Space selects only the caret item and sets the anchor in extended lists, and toggles it in
    // multiple lists. Single lists ignore Space.
    case VK_SPACE:
      if (MultiSel(hwnd) && !(Style(hwnd) & LBS_NOSEL)) {
        if (Extended(hwnd)) {
          SelectOnly(hwnd, st, st->caret);
          st->anchor = st->caret;
        } else {
          st->items[size_t(st->caret)].selected = !st->items[size_t(st->caret)].selected;
        }
        Redraw(hwnd);
        Notify(hwnd, LBN_SELCHANGE);
      }
      return;
    default:
      return;
  }
  target = std::clamp(target, 0, n - 1);
  // Single-selection lists notify only when the selection moved.
  if (!MultiSel(hwnd)) {
    bool changed = st->curSel != target;
    st->curSel = target;
    SetCaret(hwnd, st, target);
    if (changed) Notify(hwnd, LBN_SELCHANGE);
    return;
  }
  if (Extended(hwnd) && !(Style(hwnd) & LBS_NOSEL)) {
    // Shift is read from the live keyboard state; without it the anchor moves to the target, so
    // the range collapses to one item.
    bool shift = GetKeyState(VK_SHIFT) < 0;
    if (!shift) st->anchor = target;
    SelectRange(st, 0, int(st->items.size()) - 1, false);
    SelectRange(st, st->anchor, target, true);
    SetCaret(hwnd, st, target);
    Notify(hwnd, LBN_SELCHANGE);
    return;
  }
  // Plain multiple lists, and extended lists with LBS_NOSEL, only move the caret.
  SetCaret(hwnd, st, target);
}

void PaintList(HWND hwnd, ListState* st, HDC dc) {
  RECT rc = ClientRc(hwnd);
  // The text colour is read after ControlColor, so unselected enabled items use whatever colour
  // that call leaves in the DC.
  HBRUSH br = ControlColor(hwnd, dc, WM_CTLCOLORLISTBOX);
  COLORREF textColor = GetTextColor(dc);
  FillRect(dc, &rc, br);
  SelectObject(dc, ControlFont(st->font));
  bool enabled = IsWindowEnabled(hwnd);
  int n = Count(hwnd, st);
  HWND owner = Owner(hwnd);
  // Paints from top until a row starts at or below the client bottom.
  for (int i = st->top; i < n; ++i) {
    RECT ir;
    ItemRect(hwnd, st, i, &ir);
    if (ir.top >= rc.bottom) break;
    bool sel = IsSelected(hwnd, st, i);
    bool focus = st->focused && i == st->caret;
    // Each owner-drawn row gets WM_DRAWITEM with ODA_DRAWENTIRE. The DC is saved and restored
    // around it, so changes the owner makes do not carry over to later rows. Combo lists report as
    // the combo box and go to its parent.
    if (OwnerDraw(hwnd)) {
      UINT state = 0;
      if (sel) state |= ODS_SELECTED;
      if (focus) state |= ODS_FOCUS;
      if (!enabled) state |= ODS_DISABLED;
      // No-data lists keep nothing, so their rows carry data 0.
      ULONG_PTR data = NoData(hwnd) ? 0 : st->items[size_t(i)].data;
      DRAWITEMSTRUCT dis;
      dis.CtlType = st->combo ? ODT_COMBOBOX : ODT_LISTBOX;
      HWND target = owner;
      if (st->combo && owner && GetParent(owner)) target = GetParent(owner);
      dis.CtlID = UINT(GetDlgCtrlID(st->combo ? owner : hwnd));
      dis.itemID = UINT(i);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = state;
      dis.hwndItem = hwnd;
      dis.hDC = dc;
      dis.rcItem = ir;
      dis.itemData = data;
      if (target) {
        int saved = SaveDC(dc);
        SendMessageW(target, WM_DRAWITEM, dis.CtlID, LPARAM(&dis));
        RestoreDC(dc, saved);
      }
      continue;
    }
    const std::u16string& t = st->items[size_t(i)].text;
    // Selected rows are filled with the highlight colour; the text is drawn transparent over the
    // fill, inset by 2, with & shown literally.
    if (sel) {
      FillRect(dc, &ir, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      SetTextColor(dc, enabled ? textColor : GetSysColor(COLOR_GRAYTEXT));
    }
    SetBkMode(dc, TRANSPARENT);
    RECT tr = ir;
    tr.left += 2;
    UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (Style(hwnd) & LBS_USETABSTOPS) fmt |= DT_EXPANDTABS;
    DrawTextW(dc, t.c_str(), int(t.size()), &tr, fmt);
    // The focus rectangle marks the caret only while the list has the focus.
    if (focus) DrawFocusRect(dc, &ir);
  }
}

bool ComboDropped(ListState* st, HWND hwnd) {
  // Only a combo list that is a visible popup counts as dropped down; otherwise it behaves like an
  // ordinary list.
  return st->combo && (Style(hwnd) & WS_POPUP) && IsWindowVisible(hwnd);
}

// Selects by a click or a drag and tells the owner (and the combo box of
// the list) when the selection changed.
void SelectByMouse(HWND hwnd, ListState* st, int i, WPARAM keys, bool firstClick) {
  // Nothing is sent when the click left the selection as it was.
  if (!MouseSelect(hwnd, st, i, keys, firstClick)) return;
  // The owner may destroy the list while handling LBN_SELCHANGE; the combo box is then not told.
  if (!(st = Notify(hwnd, LBN_SELCHANGE))) return;
  if (st->combo) ComboListSelected(Owner(hwnd), i);
}

LRESULT OnNcDestroy(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Reset runs first, so WM_DELETEITEM goes out while the window and state still exist. Messages
  // after the drop reach DefWindowProcW through the null check in ListProc.
  Reset(hwnd, st);
  States().Drop(hwnd);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT OnCreate(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Fixed owner-draw lists ask once, as item 0, and the answer becomes the height of every row.
  // Variable lists measure per item in Insert instead.
  if (Style(hwnd) & LBS_OWNERDRAWFIXED) {
    // One measure for all items.
    HWND owner = Owner(hwnd);
    HWND target = owner;
    if (st->combo && owner && GetParent(owner)) target = GetParent(owner);
    MEASUREITEMSTRUCT mis;
    mis.CtlType = st->combo ? ODT_COMBOBOX : ODT_LISTBOX;
    mis.CtlID = UINT(GetDlgCtrlID(st->combo ? owner : hwnd));
    mis.itemID = 0;
    mis.itemWidth = UINT(ClientRc(hwnd).right);
    mis.itemHeight = UINT(st->itemHeight);
    if (target) SendMessageW(target, WM_MEASUREITEM, mis.CtlID, LPARAM(&mis));
    st->itemHeight = int(std::max<UINT>(1, mis.itemHeight));
  }
  UpdateScroll(hwnd, st);
  return 0;
}

LRESULT OnSize(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A new client height changes MaxTop and the page, so top is clamped again and the bar
  // refreshed.
  st->top = std::clamp(st->top, 0, MaxTop(hwnd, st));
  UpdateScroll(hwnd, st);
  return 0;
}

LRESULT OnGetDlgCode(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Dialogs pass arrow keys and characters to the list, so they reach OnKeyDown and OnChar instead
  // of dialog navigation.
  return DLGC_WANTARROWS | DLGC_WANTCHARS;
}

LRESULT OnEraseBkgnd(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Reports the background as erased; PaintList fills the whole client area itself.
  return 1;
}

LRESULT OnPaint(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  PaintScope ps(hwnd, wParam);
  // When the scope yields no DC, nothing is drawn.
  if (ps.dc()) PaintList(hwnd, st, ps.dc());
  return 0;
}

LRESULT OnSetFont(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->font = reinterpret_cast<HFONT>(wParam);
  // Only plain lists follow the font; owner-drawn lists keep the heights their owner measured.
  if (!OwnerDraw(hwnd)) {
    MeasureDC m(ControlFont(st->font));
    st->itemHeight = std::max(1, m.LineHeight());
  }
  UpdateScroll(hwnd, st);
  // The low word of lParam is the redraw flag.
  if (LOWORD(lParam)) Redraw(hwnd);
  return 0;
}

LRESULT OnGetFont(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return LRESULT(st->font);
}

LRESULT OnSetFocus(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The focus flag decides whether PaintList draws the caret's focus rectangle.
  st->focused = true;
  Redraw(hwnd);
  Notify(hwnd, LBN_SETFOCUS);
  return 0;
}

LRESULT OnKillFocus(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->focused = false;
  Redraw(hwnd);
  Notify(hwnd, LBN_KILLFOCUS);
  return 0;
}

// Also handles double-clicks. In a dropped combo list, a click outside closes it without choosing;
// a click inside starts tracking and selects the item without notifying.
LRESULT OnLButtonDown(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  bool outside = false;
  int i = ItemAt(hwnd, st, pt, &outside);
  if (ComboDropped(st, hwnd)) {
    if (outside) {
      ComboListClosed(Owner(hwnd), false);
      return 0;
    }
    st->tracking = true;
    st->curSel = i;
    SetCaret(hwnd, st, i);
    return 0;
  }
  // Combo lists never take the focus.
  if (!st->combo && GetFocus() != hwnd) SetFocus(hwnd);
  if (Count(hwnd, st) == 0 || outside) return 0;
  // A double-click only notifies; its first click already selected the item.
  if (msg == WM_LBUTTONDBLCLK) {
    if (!(st = Notify(hwnd, LBN_DBLCLK))) return 0;
    if (st->combo) ComboListDoubleClick(Owner(hwnd));
    return 0;
  }
  st->tracking = true;
  // Capture keeps mouse moves and the release coming while a drag leaves the list.
  SetCapture(hwnd);
  SelectByMouse(hwnd, st, i, wParam, true);
  return 0;
}

LRESULT OnMouseMove(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  bool outside = false;
  // A dropped combo list hot-tracks: the selection follows the pointer without notifications.
  if (ComboDropped(st, hwnd)) {
    int i = ItemAt(hwnd, st, pt, &outside);
    if (!outside && Count(hwnd, st) > 0 && i != st->curSel) {
      st->curSel = i;
      SetCaret(hwnd, st, i);
    }
    return 0;
  }
  // Other lists react only during their own drag while holding the capture; plain multiple lists
  // ignore drags.
  if (!st->tracking || GetCapture() != hwnd) return 0;
  // Points outside still give the nearest row, so dragging above or below scrolls and extends the
  // selection.
  int i = ItemAt(hwnd, st, pt, &outside);
  if (Count(hwnd, st) == 0) return 0;
  if (!MultiSel(hwnd) || Extended(hwnd)) SelectByMouse(hwnd, st, i, wParam, false);
  return 0;
}

LRESULT OnLButtonUp(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  bool outside = false;
  if (ComboDropped(st, hwnd)) {
    int i = ItemAt(hwnd, st, pt, &outside);
    // Tracking ends on any release in a dropped list.
    st->tracking = false;
    // The release of the click that opened the list lands outside it
    // and chooses nothing.
    if (!outside && Count(hwnd, st) > 0) {
      // A release inside chooses the item under it and closes the list, reporting a choice.
      st->curSel = i;
      ComboListClosed(Owner(hwnd), true);
    }
    return 0;
  }
  if (st->tracking) {
    // Tracking is cleared before ReleaseCapture, which triggers WM_CAPTURECHANGED.
    st->tracking = false;
    if (GetCapture() == hwnd) ReleaseCapture();
  }
  return 0;
}

LRESULT OnCaptureChanged(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Losing the capture to another window ends the drag, so ListIsTracking turns false.
  st->tracking = false;
  return 0;
}

LRESULT OnMouseWheel(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Three rows per notch of WHEEL_DELTA: +120 moves top up 3, -240 moves it down 6.
  SetTop(hwnd, st, st->top - 3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
  return 0;
}

LRESULT OnVScroll(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int page = PageSize(hwnd, st);
  switch (LOWORD(wParam)) {
    case SB_LINEUP: SetTop(hwnd, st, st->top - 1); break;
    case SB_LINEDOWN: SetTop(hwnd, st, st->top + 1); break;
    case SB_PAGEUP: SetTop(hwnd, st, st->top - page); break;
    case SB_PAGEDOWN: SetTop(hwnd, st, st->top + page); break;
    case SB_TOP: SetTop(hwnd, st, 0); break;
    case SB_BOTTOM: SetTop(hwnd, st, Count(hwnd, st)); break;
    case SB_THUMBTRACK:
    // Scroll positions are item indexes, so the thumb position is the new top; HIWORD limits it to
    // 65535.
    case SB_THUMBPOSITION: SetTop(hwnd, st, int(HIWORD(wParam))); break;
    default: break;
  }
  return 0;
}

LRESULT OnKeyDown(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // With LBS_WANTKEYBOARDINPUT the owner first gets WM_VKEYTOITEM: the key in the low word and the
  // caret in the high word.
  if ((Style(hwnd) & LBS_WANTKEYBOARDINPUT) && Owner(hwnd)) {
    LRESULT r = SendMessageW(Owner(hwnd), WM_VKEYTOITEM, MAKEWPARAM(WORD(wParam), WORD(st->caret)),
                             LPARAM(hwnd));
    // -2 means the owner handled the key completely.
    if (r == -2) return 0;
    // A non-negative answer moves only the caret there; other negative answers fall through to the
    // default handling.
    if (r >= 0) {
      SetCaret(hwnd, st, int(r));
      return 0;
    }
  }
  KeySelect(hwnd, st, wParam);
  return 0;
}

LRESULT OnChar(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Type-ahead by the first character of items; control characters and lists without strings are
  // ignored.
  if (!HasStrings(hwnd) || wParam < 0x20) return 0;
  std::u16string key(1, char16_t(wParam));
  // The search starts after the current item, so pressing the same letter again cycles through
  // items with that initial.
  LRESULT i = Find(hwnd, st, MultiSel(hwnd) ? st->caret : st->curSel, LPARAM(key.c_str()), false);
  if (i >= 0) {
    if (!MultiSel(hwnd)) {
      bool changed = st->curSel != int(i);
      st->curSel = int(i);
      SetCaret(hwnd, st, int(i));
      if (changed) Notify(hwnd, LBN_SELCHANGE);
    } else {
      SetCaret(hwnd, st, int(i));
    }
  }
  return 0;
}

LRESULT OnAddString(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Appends, or sorts when the list has LBS_SORT.
  return Insert(hwnd, st, -1, lParam, true);
}

LRESULT OnInsertString(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Inserts at wParam, -1 appending; never sorts.
  return Insert(hwnd, st, int(INT_PTR(wParam)), lParam, false);
}

LRESULT OnDeleteString(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Delete(hwnd, st, int(INT_PTR(wParam)));
}

LRESULT OnResetContent(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  Reset(hwnd, st);
  return 0;
}

LRESULT OnGetCount(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Count(hwnd, st);
}

LRESULT OnSetCount(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Only no-data lists accept a count; negative counts become 0, and selection indexes are left
  // unchanged.
  if (!NoData(hwnd)) return LB_ERR;
  st->noDataCount = std::max(0, int(wParam));
  st->top = std::clamp(st->top, 0, MaxTop(hwnd, st));
  UpdateScroll(hwnd, st);
  Redraw(hwnd);
  return 0;
}

LRESULT OnInitStorage(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Only reserves room; the answer is the resulting capacity, never an error.
  if (!NoData(hwnd)) st->items.reserve(st->items.size() + wParam);
  return LRESULT(st->items.capacity());
}

// Copies the text and a terminating zero into the caller's buffer, which must hold the text length
// plus one characters; the return excludes the terminator. Lists without strings write the item
// data's bytes instead.
LRESULT OnGetText(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int i = int(INT_PTR(wParam));
  if (i < 0 || i >= Count(hwnd, st) || !lParam) return LB_ERR;
  if (!HasStrings(hwnd)) {
    ULONG_PTR d = NoData(hwnd) ? 0 : st->items[size_t(i)].data;
    std::memcpy(reinterpret_cast<void*>(lParam), &d, sizeof(d));
    return sizeof(d);
  }
  const std::u16string& t = st->items[size_t(i)].text;
  auto* out = reinterpret_cast<char16_t*>(lParam);
  std::copy(t.begin(), t.end(), out);
  out[t.size()] = 0;
  return LRESULT(t.size());
}

LRESULT OnGetTextLen(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int i = int(INT_PTR(wParam));
  if (i < 0 || i >= Count(hwnd, st)) return LB_ERR;
  // Lists without strings report the size of their item data.
  return HasStrings(hwnd) ? LRESULT(st->items[size_t(i)].text.size()) : LRESULT(sizeof(ULONG_PTR));
}

LRESULT OnGetItemData(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int i = int(INT_PTR(wParam));
  if (i < 0 || i >= Count(hwnd, st)) return LB_ERR;
  // No-data lists always answer 0 for a valid index.
  return NoData(hwnd) ? 0 : LRESULT(st->items[size_t(i)].data);
}

LRESULT OnSetItemData(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int i = int(INT_PTR(wParam));
  // Index -1 sets the data of every item.
  if (i < -1 || i >= Count(hwnd, st)) return LB_ERR;
  if (NoData(hwnd)) return TRUE;  // nothing is kept
  if (i == -1) {
    for (auto& it : st->items) it.data = ULONG_PTR(lParam);
  } else {
    st->items[size_t(i)].data = ULONG_PTR(lParam);
  }
  return TRUE;
}

LRESULT OnSetCurSel(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (MultiSel(hwnd)) return LB_ERR;
  int i = int(INT_PTR(wParam));
  // Indexes out of range, like -1, clear the selection and return LB_ERR. No notification is sent.
  if (i < -1 || i >= Count(hwnd, st)) i = -1;
  st->curSel = i;
  if (i >= 0) SetCaret(hwnd, st, i);
  Redraw(hwnd);
  return i < 0 ? LB_ERR : i;
}

LRESULT OnGetCurSel(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Multiple-selection lists answer with the caret instead.
  if (MultiSel(hwnd)) return Count(hwnd, st) ? st->caret : LB_ERR;
  return st->curSel;
}

LRESULT OnSetSel(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!MultiSel(hwnd)) return LB_ERR;
  // lParam is the index and wParam turns the flag on or off; -1 applies to all items and leaves
  // caret and anchor alone.
  int i = int(lParam);
  if (i == -1) {
    for (auto& it : st->items) it.selected = wParam != 0;
  } else {
    if (i < 0 || i >= int(st->items.size())) return LB_ERR;
    st->items[size_t(i)].selected = wParam != 0;
    st->caret = i;
    st->anchor = i;
  }
  Redraw(hwnd);
  return 0;
}

LRESULT OnGetSel(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int i = int(INT_PTR(wParam));
  if (i < 0 || i >= Count(hwnd, st)) return LB_ERR;
  // Answers 1 or 0 for a valid index.
  return IsSelected(hwnd, st, i) ? 1 : 0;
}

LRESULT OnGetSelCount(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!MultiSel(hwnd)) return LB_ERR;
  return std::count_if(st->items.begin(), st->items.end(), [](const Item& it) { return it.selected; });
}

LRESULT OnGetSelItems(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!MultiSel(hwnd)) return LB_ERR;
  auto* out = reinterpret_cast<int*>(lParam);
  int cap = int(wParam), k = 0;
  // Writes up to wParam selected indexes, in ascending order, and returns how many it wrote.
  for (int i = 0; i < int(st->items.size()) && k < cap; ++i)
    if (st->items[size_t(i)].selected) out[k++] = i;
  return k;
}

LRESULT OnSelItemRange(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!MultiSel(hwnd)) return LB_ERR;
  // The two ends come from 16-bit words and may be given in either order.
  SelectRange(st, LOWORD(lParam), HIWORD(lParam), wParam != 0);
  Redraw(hwnd);
  return 0;
}

LRESULT OnSelItemRangeEx(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!MultiSel(hwnd)) return LB_ERR;
  int a = int(INT_PTR(wParam)), b = int(lParam);
  // The order of the ends chooses the action: wParam 5 and lParam 2 deselect items 2 to 5.
  if (a <= b) SelectRange(st, a, b, true);
  else SelectRange(st, b, a, false);
  Redraw(hwnd);
  return 0;
}

LRESULT OnFindString(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Find(hwnd, st, int(INT_PTR(wParam)), lParam, false);
}

LRESULT OnFindStringExact(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Find(hwnd, st, int(INT_PTR(wParam)), lParam, true);
}

LRESULT OnSelectString(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT i = Find(hwnd, st, int(INT_PTR(wParam)), lParam, false);
  if (i < 0) return LB_ERR;
  // Multiple-selection lists add the found item to the selection without clearing others; no
  // notification is sent.
  if (MultiSel(hwnd)) {
    st->items[size_t(i)].selected = true;
  } else {
    st->curSel = int(i);
  }
  SetCaret(hwnd, st, int(i));
  return i;
}

LRESULT OnGetTopIndex(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return st->top;
}

LRESULT OnSetTopIndex(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int i = int(INT_PTR(wParam));
  // On an empty list, index 0 is accepted; SetTop then clamps it.
  if (i < 0 || (i >= Count(hwnd, st) && Count(hwnd, st) > 0)) return LB_ERR;
  SetTop(hwnd, st, i);
  return 0;
}

LRESULT OnGetItemRect(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  RECT r;
  if (!lParam || !ItemRect(hwnd, st, int(INT_PTR(wParam)), &r)) return LB_ERR;
  *reinterpret_cast<RECT*>(lParam) = r;
  return 0;
}

LRESULT OnItemFromPoint(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  bool outside = false;
  int i = ItemAt(hwnd, st, pt, &outside);
  // Index in the low word and the outside flag in the high word; indexes above 65535 are
  // truncated.
  return MAKELRESULT(WORD(i), WORD(outside ? 1 : 0));
}

LRESULT OnGetItemHeight(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int i = int(INT_PTR(wParam));
  // Variable lists need a valid index; other lists ignore wParam and answer the shared height.
  if (Variable(hwnd) && (i < 0 || i >= int(st->items.size()))) return LB_ERR;
  return ItemHeight(hwnd, st, i);
}

LRESULT OnSetItemHeight(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int h = LOWORD(lParam);
  // Heights must be 1 to 255. Variable lists set one item's height; others set every row's.
  if (h <= 0 || h > 255) return LB_ERR;
  int i = int(INT_PTR(wParam));
  if (Variable(hwnd)) {
    if (i < 0 || i >= int(st->items.size())) return LB_ERR;
    st->items[size_t(i)].height = h;
  } else {
    st->itemHeight = h;
  }
  UpdateScroll(hwnd, st);
  Redraw(hwnd);
  return 0;
}

LRESULT OnSetCaretIndex(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  int i = int(INT_PTR(wParam));
  if (i < 0 || i >= Count(hwnd, st)) return LB_ERR;
  SetCaret(hwnd, st, i);
  return 0;
}

LRESULT OnGetCaretIndex(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return st->caret;
}

LRESULT OnSetAnchorIndex(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // -1 clears the anchor; other indexes must be valid.
  if (int(wParam) < -1 || int(wParam) >= Count(hwnd, st)) return LB_ERR;
  st->anchor = int(wParam);
  return 0;
}

LRESULT OnGetAnchorIndex(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return st->anchor;
}

LRESULT OnSetHorizontalExtent(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Only stored; nothing is repainted.
  st->horizontalExtent = int(wParam);
  return 0;
}

LRESULT OnGetHorizontalExtent(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return st->horizontalExtent;
}

LRESULT OnTabStopsOrColumnWidth(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Accepted and ignored.
  return TRUE;
}

LRESULT OnLocale(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Setting and getting both answer the same fixed value.
  return 0x0804;
}

// The handler of each message the control answers itself.
const HandlerTable<ListState>& Handlers() {
  // Built once on first use; messages missing here go to DefWindowProcW.
  static const HandlerTable<ListState> handlers{
      {WM_NCDESTROY, &OnNcDestroy},
      {WM_CREATE, &OnCreate},
      {WM_SIZE, &OnSize},
      {WM_GETDLGCODE, &OnGetDlgCode},
      {WM_ERASEBKGND, &OnEraseBkgnd},
      {WM_PAINT, &OnPaint},
      {WM_PRINTCLIENT, &OnPaint},
      {WM_SETFONT, &OnSetFont},
      {WM_GETFONT, &OnGetFont},
      {WM_SETFOCUS, &OnSetFocus},
      {WM_KILLFOCUS, &OnKillFocus},
      {WM_LBUTTONDOWN, &OnLButtonDown},
      {WM_LBUTTONDBLCLK, &OnLButtonDown},
      {WM_MOUSEMOVE, &OnMouseMove},
      {WM_LBUTTONUP, &OnLButtonUp},
      {WM_CAPTURECHANGED, &OnCaptureChanged},
      {WM_MOUSEWHEEL, &OnMouseWheel},
      {WM_VSCROLL, &OnVScroll},
      {WM_KEYDOWN, &OnKeyDown},
      {WM_CHAR, &OnChar},
      {LB_ADDSTRING, &OnAddString},
      {LB_INSERTSTRING, &OnInsertString},
      {LB_DELETESTRING, &OnDeleteString},
      {LB_RESETCONTENT, &OnResetContent},
      {LB_GETCOUNT, &OnGetCount},
      {LB_SETCOUNT, &OnSetCount},
      {LB_INITSTORAGE, &OnInitStorage},
      {LB_GETTEXT, &OnGetText},
      {LB_GETTEXTLEN, &OnGetTextLen},
      {LB_GETITEMDATA, &OnGetItemData},
      {LB_SETITEMDATA, &OnSetItemData},
      {LB_SETCURSEL, &OnSetCurSel},
      {LB_GETCURSEL, &OnGetCurSel},
      {LB_SETSEL, &OnSetSel},
      {LB_GETSEL, &OnGetSel},
      {LB_GETSELCOUNT, &OnGetSelCount},
      {LB_GETSELITEMS, &OnGetSelItems},
      {LB_SELITEMRANGE, &OnSelItemRange},
      {LB_SELITEMRANGEEX, &OnSelItemRangeEx},
      {LB_FINDSTRING, &OnFindString},
      {LB_FINDSTRINGEXACT, &OnFindStringExact},
      {LB_SELECTSTRING, &OnSelectString},
      {LB_GETTOPINDEX, &OnGetTopIndex},
      {LB_SETTOPINDEX, &OnSetTopIndex},
      {LB_GETITEMRECT, &OnGetItemRect},
      {LB_ITEMFROMPOINT, &OnItemFromPoint},
      {LB_GETITEMHEIGHT, &OnGetItemHeight},
      {LB_SETITEMHEIGHT, &OnSetItemHeight},
      {LB_SETCARETINDEX, &OnSetCaretIndex},
      {LB_GETCARETINDEX, &OnGetCaretIndex},
      {LB_SETANCHORINDEX, &OnSetAnchorIndex},
      {LB_GETANCHORINDEX, &OnGetAnchorIndex},
      {LB_SETHORIZONTALEXTENT, &OnSetHorizontalExtent},
      {LB_GETHORIZONTALEXTENT, &OnGetHorizontalExtent},
      {LB_SETTABSTOPS, &OnTabStopsOrColumnWidth},
      {LB_SETCOLUMNWIDTH, &OnTabStopsOrColumnWidth},
      {LB_SETLOCALE, &OnLocale},
      {LB_GETLOCALE, &OnLocale},
  };
  return handlers;
}

LRESULT ListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ListState* st = States().Get(hwnd);
  // WM_NCCREATE makes the state before anything else uses it.
  if (msg == WM_NCCREATE) {
    st = States().Create(hwnd);
    char16_t cls[32] = {};
    GetClassNameW(hwnd, cls, 32);
    // A list counts as a combo list by its class name or by LBS_COMBOBOX.
    st->combo = CompareNoCase(cls, u"ComboLBox") == 0 || (Style(hwnd) & LBS_COMBOBOX);
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    // Taken from the creation style, so it stays fixed even after SetScrollInfo hides the bar.
    st->vscroll = cs && (DWORD(cs->style) & WS_VSCROLL);
    DWORD style = Style(hwnd);
    // The style is rewritten before WM_CREATE, so every later NoData check sees the final value.
    if ((style & LBS_NODATA) &&
        (!(style & LBS_OWNERDRAWFIXED) || (style & (LBS_OWNERDRAWVARIABLE | LBS_SORT | LBS_HASSTRINGS))))
      SetWindowLongPtrW(hwnd, GWL_STYLE, LONG_PTR(style & ~DWORD(LBS_NODATA)));
    // The parent given at creation is the combo box that Owner answers to.
    if (st->combo && cs) st->comboBox = cs->hwndParent;
    MeasureDC m(ControlFont(nullptr));
    // Starts from the default font's line height until WM_SETFONT or owner measurement replaces
    // it.
    st->itemHeight = std::max(1, m.LineHeight());
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  // Messages with no state, before WM_NCCREATE or after WM_NCDESTROY, get default handling.
  if (!st) return DefWindowProcW(hwnd, msg, wParam, lParam);
  if (auto handler = Handlers().Find(msg)) return handler(hwnd, st, msg, wParam, lParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

// False for windows with no list state.
bool ListIsTracking(HWND list) {
  ListState* st = States().Get(list);
  return st && st->tracking;
}

// Both classes share ListProc and CS_DBLCLKS, which makes WM_LBUTTONDBLCLK arrive. "ListBox" draws
// with its parent's DC class; the popup "ComboLBox" saves the screen bits under itself instead.
void RegisterListBoxClasses() {
  WNDCLASSW wc;
  wc.style = CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS;
  wc.lpfnWndProc = ControlProcW(&ListProc);
  wc.lpszClassName = u"ListBox";
  RegisterClassW(&wc);
  WNDCLASSW lc = wc;
  lc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
  lc.lpszClassName = u"ComboLBox";
  RegisterClassW(&lc);
}

}  // namespace ctl
