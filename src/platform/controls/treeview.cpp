// "SysTreeView32": the tree view window. The items live in a TreeModel; this
// procedure answers the TVM_* messages in both character sets, sends the
// TVN_* notifications in the set the parent chose (WM_NOTIFYFORMAT, changed
// by CCM_SETUNICODEFORMAT), asks the parent for callback texts and images,
// paints rows with lines and buttons, keeps the scroll bars current, edits
// labels in an "Edit" child and shows a tool tip for cut-off labels.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/controls/commctrl_internal.h"
#include "platform/controls/imagelist.h"
#include "platform/controls/treemodel.h"
#include "platform/rtl/datetime.h"
#ifdef TESS_COMMCTRL_WITH_CONTROLS
#include "platform/controls/controls.h"
#endif

namespace commctrl {
namespace {

// Runs each tree view from a TreeView record kept in a StateTable from WM_NCCREATE to
// WM_NCDESTROY; items are TreeModel nodes whose pointers serve as HTREEITEM handles, and handles
// from messages go through Node before use. Rows are placed by their index in VisibleRows, shifted
// by topRow and xOffset, and changes end in Changed, which clamps the scroll, sets the bars and
// invalidates. Notifications are built wide or ANSI per unicodeNotify. Because the parent may
// delete items, or the whole tree, while handling one, code after a notification checks Contains
// again or fetches the state anew.
constexpr UINT_PTR kEditTimer = 1;
constexpr int kDefaultIndent = 19;
// Space on each side of a label: its rectangle is the text width plus 6 pixels, and the text
// starts 3 pixels in.
constexpr int kTextMargin = 3;
constexpr int kImageGap = 2;  // between an item's image and its label
// Passed to the editor with EM_LIMITTEXT, so typing stops at this many characters.
constexpr int kMaxLabel = 259;  // characters an edited label may have
constexpr UINT kLimitText = 0x00C5;      // EM_LIMITTEXT of the label editor
constexpr WORD kEditLostFocus = 0x0200;  // EN_KILLFOCUS from the label editor
constexpr LRESULT kWantAllKeys = 0x0004 | 0x0001;  // WM_GETDLGCODE: all keys and arrows
// The bar kinds given to SetScrollInfo.
constexpr int kBarVert = 1, kBarHorz = 0;            // scroll bar kinds

// Per-window state; self is set at WM_NCCREATE so helpers given only the record can read the
// style.
struct TreeView {
  HWND self = nullptr;
  TreeModel model;
  // The selected item or nullptr; Select keeps it and the nodes' TVIS_SELECTED bit in step, and
  // DeleteItem clears it when the item goes.
  TreeNode* caret = nullptr;
  // Drawn with the strong highlight; set by TVM_SELECTITEM with TVGN_DROPHILITE and for the length
  // of a right press.
  TreeNode* dropHilite = nullptr;
  // Clamped by UpdateScrollBars to between 0 and the row count less a page, so a value past the
  // end is pulled back on the next Changed.
  int topRow = 0;    // index of the first visible row
  int xOffset = 0;   // horizontal scroll in pixels
  int indent = kDefaultIndent;
  int itemHeight = 0;  // 0: from the font
  HFONT font = nullptr;
  // A CLR_NONE background or text and CLR_DEFAULT lines mean the system colours chosen in Paint;
  // the colour messages map -1 to CLR_NONE.
  COLORREF bk = CLR_NONE, text = CLR_NONE, line = CLR_DEFAULT;
  // state may point at checkImages, which the tree destroys at WM_NCDESTROY; lists from
  // TVM_SETIMAGELIST are only stored.
  HIMAGELIST normal = nullptr, state = nullptr;
  HIMAGELIST checkImages = nullptr;  // the check boxes' state images, made by the tree
  bool unicodeNotify = true;
  // While an edit runs, edit and editItem are set; editHook is the procedure installed on the
  // editor, editOld the one it replaced, and retiredHook the previous edit's hook, freed at the
  // next edit's end or at WM_NCDESTROY.
  HWND edit = nullptr;
  TreeNode* editItem = nullptr;
  WNDPROC editHook = nullptr;
  WNDPROC editOld = nullptr;
  WNDPROC retiredHook = nullptr;
  // Set while EndEdit runs so a nested call, for example from the editor's EN_KILLFOCUS during its
  // destruction, returns at once.
  bool ending = false;
  TreeNode* pendingEdit = nullptr;  // a click on the selected label edits it shortly after
  bool clickPending = false;         // a single press whose release is a click (not a double click's)
  HWND tooltip = nullptr;
  TreeNode* tipItem = nullptr;
  // Kept in the state so the pointer handed to the tip stays valid after the handler returns.
  std::u16string tipText;  // the answer to the tip's last text request
  std::string tipTextA;
  bool redraw = true;
  // The typed prefix and the tick of its last character; OnChar starts a new prefix after a pause
  // of more than 1000 ms.
  std::u16string search;  // typed prefix of the incremental search
  DWORD searchTime = 0;
};

// A function-local static built on first use and shared by all tree windows.
StateTable<TreeView>& States() {
  static StateTable<TreeView> t;
  return t;
}

// A handle is used only if the model holds it; Contains looks the pointer up in a set without
// dereferencing it, so a stale or foreign handle gives nullptr.
TreeNode* Node(TreeView* tv, HTREEITEM h) {
  auto* n = reinterpret_cast<TreeNode*>(h);
  return tv->model.Contains(n) ? n : nullptr;
}
HTREEITEM Handle(TreeNode* n) { return reinterpret_cast<HTREEITEM>(n); }
// Both nullptr and TVI_ROOT name the invisible root.
bool IsRootHandle(HTREEITEM h) { return h == nullptr || h == TVI_ROOT; }

// Rows are as high as the font (with a margin) or the images, at least 16
// pixels, and of an even height unless the style allows odd ones.
int RowHeight(TreeView* tv) {
  // A height set by TVM_SETITEMHEIGHT is used as stored, with no minimum or rounding here.
  if (tv->itemHeight > 0) return tv->itemHeight;
  int cx = 0, cy = 0;
  if (tv->normal) ImageList_GetIconSize(tv->normal, &cx, &cy);
  // Example: a 13-pixel font with 16-pixel images gives 16; an 18-pixel font gives 21, which
  // without TVS_NONEVENHEIGHT is rounded down to 20.
  int h = std::max({FontHeight(tv->font) + 3, 16, cy});
  if (!(StyleOf(tv->self) & TVS_NONEVENHEIGHT)) h &= ~1;
  return h;
}

// Room the state image takes left of the normal image, 0 without a list.
int StateRoom(TreeView* tv) {
  int cx = 0, cy = 0;
  // No gap follows the state image, unlike the normal one; a list whose size can't be read counts
  // as none.
  if (!tv->state || !ImageList_GetIconSize(tv->state, &cx, &cy)) return 0;
  return cx;
}

// Room the state and normal images take left of the label.
int ImageRoom(TreeView* tv) {
  int cx = 0, cy = 0;
  int room = StateRoom(tv);
  // Example: 16-pixel state and normal images give 16 + 16 + 2 = 34 pixels before the label.
  if (tv->normal && ImageList_GetIconSize(tv->normal, &cx, &cy)) room += cx + kImageGap;
  return room;
}

// The state image index sits in bits 12 to 15 of the item state, so it runs from 0 to 15.
UINT StateImageOf(const TreeNode* n) { return (n->state & TVIS_STATEIMAGEMASK) >> 12; }
void SetStateImage(TreeNode* n, UINT index) {
  // The index is masked into that field, so 16 would store 0.
  n->state = (n->state & ~TVIS_STATEIMAGEMASK) | ((index << 12) & TVIS_STATEIMAGEMASK);
}

// The check boxes' state images: none, unchecked, checked.
HIMAGELIST MakeCheckImages() {
  constexpr int kSize = 16;
  // Each of the three 16 by 16 images starts filled with the key colour, which ImageList_AddMasked
  // turns into the mask, so only the drawn box stays opaque; image 0 has no box.
  HIMAGELIST list = ImageList_Create(kSize, kSize, ILC_COLOR32 | ILC_MASK, 3, 0);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  const COLORREF key = RGB(255, 0, 255);
  for (int i = 0; i < 3; ++i) {
    HBITMAP bmp = CreateCompatibleBitmap(screen, kSize, kSize);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all{0, 0, kSize, kSize};
    FillSolid(dc, all, key);
    if (i > 0) {
      RECT box{2, 2, 15, 15};
      DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (i == 2 ? DFCS_CHECKED : 0));
    }
    // The bitmap is selected out of the memory DC before the list takes it and it is deleted.
    SelectObject(dc, old);
    ImageList_AddMasked(list, bmp, key);
    DeleteObject(bmp);
  }
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return list;
}

// With TVS_CHECKBOXES the tree keeps its own state images.
void EnsureCheckImages(TreeView* tv) {
  // Built once per tree; from then on state points at these images, replacing any state list set
  // earlier.
  if (tv->checkImages) return;
  tv->checkImages = MakeCheckImages();
  tv->state = tv->checkImages;
}

// A check box goes from unchecked to checked and back.
void ToggleCheck(HWND hwnd, TreeView* tv, TreeNode* n) {
  if (!n || !(StyleOf(hwnd) & TVS_CHECKBOXES)) return;
  // Index 0 stays 0, 1 becomes 2 and 2 becomes 1; indices of 3 and up are left alone. The tree
  // repaints but sends no notification.
  static const UINT kNext[] = {0, 2, 1};
  UINT i = StateImageOf(n);
  if (i < 3) SetStateImage(n, kNext[i]);
  InvalidateRect(hwnd, nullptr, FALSE);
}

int ClientHeight(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return rc.bottom - rc.top;
}
int ClientWidth(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return rc.right - rc.left;
}
// Whole rows only, never below 1, so paging by it always moves. Example: a 100-pixel client with
// 16-pixel rows gives 6.
int VisibleCount(HWND hwnd, TreeView* tv) { return std::max(1, ClientHeight(hwnd) / RowHeight(tv)); }

// ---------------------------------------------------------------------------
// Notifications in the chosen character set
// ---------------------------------------------------------------------------

void FillItemW(TreeNode* n, TVITEMW& it, UINT mask) {
  it.mask = mask;
  it.hItem = Handle(n);
  // For a null node only mask and a null hItem are set; callers give such a node a mask of 0.
  if (!n) return;
  // The expansion bits come from the model's flags, since ReadItem never adds TVIS_EXPANDED or
  // TVIS_EXPANDEDONCE to a node's state.
  it.state = n->state | (n->expanded ? TVIS_EXPANDED : 0) | (n->expandedOnce ? TVIS_EXPANDEDONCE : 0);
  it.stateMask = 0xFFFF;
  it.lParam = n->lParam;
  it.iImage = n->imageCallback ? I_IMAGECALLBACK : n->image;
  it.iSelectedImage = n->selectedImageCallback ? I_IMAGECALLBACK : n->selectedImage;
  // Children are reported as 1 or 0, or I_CHILDRENCALLBACK for an item that asks the parent.
  it.cChildren = n->childrenCallback ? I_CHILDRENCALLBACK : (n->HasChildren() || n->childrenFlag > 0 ? 1 : 0);
}

// Sends a notification carrying an NMTREEVIEW; texts travel in the parent's
// set (the stored texts are kept alive for the duration of the call).
LRESULT NotifyTree(HWND hwnd, TreeView* tv, UINT wideCode, UINT ansiCode, UINT action, TreeNode* oldItem,
                   TreeNode* newItem, UINT mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM, POINT drag = {}) {
  // The result is the parent's answer; for TVN_SELCHANGING and TVN_ITEMEXPANDING a nonzero answer
  // refuses the change.
  if (tv->unicodeNotify) {
    NMTREEVIEWW nm;
    nm.action = action;
    FillItemW(oldItem, nm.itemOld, oldItem ? mask : 0);
    FillItemW(newItem, nm.itemNew, newItem ? mask : 0);
    nm.ptDrag = drag;
    return SendNotify(hwnd, wideCode, &nm.hdr);
  }
  NMTREEVIEWA nm;
  nm.action = action;
  TVITEMW o, n;
  // The ANSI structure is filled through FillItemW and copied field by field, since the two item
  // structures differ in the text pointer's type.
  FillItemW(oldItem, o, oldItem ? mask : 0);
  FillItemW(newItem, n, newItem ? mask : 0);
  auto copy = [](const TVITEMW& w, TVITEMA& a) {
    a.mask = w.mask;
    a.hItem = w.hItem;
    a.state = w.state;
    a.stateMask = w.stateMask;
    a.lParam = w.lParam;
    a.iImage = w.iImage;
    a.iSelectedImage = w.iSelectedImage;
    a.cChildren = w.cChildren;
  };
  copy(o, nm.itemOld);
  copy(n, nm.itemNew);
  nm.ptDrag = drag;
  return SendNotify(hwnd, ansiCode, &nm.hdr);
}

// TVN_GETDISPINFO for the fields of `mask` the item gets by callback.
// Returns the text when asked for.
std::u16string AskDispInfo(HWND hwnd, TreeView* tv, TreeNode* n, UINT mask, int* image = nullptr,
                           int* selImage = nullptr, int* children = nullptr) {
  // The parent may write into the buffer or point pszText at its own string; either is read up to
  // a bound, and the callback marker itself gives no text. The out-parameters get whatever the
  // item fields hold afterwards, which is the stored value when the parent left them alone. With
  // TVIF_DI_SETITEM only the text is stored, and the item stops asking for it.
  std::u16string text;
  if (tv->unicodeNotify) {
    NMTVDISPINFOW di;
    FillItemW(n, di.item, mask);
    di.item.mask = mask;
    // 260 UTF-16 units; the ANSI branch offers 520 bytes.
    char16_t buf[260] = {};
    di.item.pszText = buf;
    di.item.cchTextMax = 260;
    SendNotify(hwnd, TVN_GETDISPINFOW, &di.hdr);
    if ((mask & TVIF_TEXT) && di.item.pszText && di.item.pszText != LPSTR_TEXTCALLBACKW) {
      const char16_t* p = di.item.pszText;
      size_t len = 0;
      while (len < 4096 && p[len]) ++len;
      text.assign(p, len);
    }
    if (image) *image = di.item.iImage;
    if (selImage) *selImage = di.item.iSelectedImage;
    if (children) *children = di.item.cChildren;
    if (di.item.mask & TVIF_DI_SETITEM) {
      if (mask & TVIF_TEXT) {
        n->text = text;
        n->textCallback = false;
      }
    }
    return text;
  }
  NMTVDISPINFOA di;
  TVITEMW w;
  FillItemW(n, w, mask);
  di.item.mask = mask;
  di.item.hItem = w.hItem;
  di.item.state = w.state;
  di.item.stateMask = w.stateMask;
  di.item.lParam = w.lParam;
  di.item.iImage = w.iImage;
  di.item.iSelectedImage = w.iSelectedImage;
  di.item.cChildren = w.cChildren;
  char buf[520] = {};
  di.item.pszText = buf;
  di.item.cchTextMax = 520;
  SendNotify(hwnd, TVN_GETDISPINFOA, &di.hdr);
  // The ANSI answer is measured up to 8192 bytes and converted with FromAnsi.
  if ((mask & TVIF_TEXT) && di.item.pszText && di.item.pszText != LPSTR_TEXTCALLBACKA)
    text = FromAnsi(std::string(di.item.pszText, strnlen(di.item.pszText, 8192)).c_str());
  if (image) *image = di.item.iImage;
  if (selImage) *selImage = di.item.iSelectedImage;
  if (children) *children = di.item.cChildren;
  if ((di.item.mask & TVIF_DI_SETITEM) && (mask & TVIF_TEXT)) {
    n->text = text;
    n->textCallback = false;
  }
  return text;
}

std::u16string TextOf(HWND hwnd, TreeView* tv, TreeNode* n) {
  // Each call for a callback text sends TVN_GETDISPINFO, so painting, measuring, sorting and the
  // typed search all ask the parent again.
  if (!n->textCallback) return n->text;
  return AskDispInfo(hwnd, tv, n, TVIF_TEXT);
}

bool ShowsButton(HWND hwnd, TreeView* tv, TreeNode* n) {
  // Real children always show a button; otherwise the parent is asked when the item uses the
  // children callback, and the stored flag decides the rest.
  if (n->HasChildren()) return true;
  if (n->childrenCallback) {
    int c = 0;
    AskDispInfo(hwnd, tv, n, TVIF_CHILDREN, nullptr, nullptr, &c);
    return c > 0;
  }
  return n->childrenFlag > 0;
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------
int RowOf(TreeView* tv, TreeNode* n) {
  // A linear search of the visible rows; -1 when the node is hidden under a collapsed ancestor.
  std::vector<TreeNode*> rows = tv->model.VisibleRows();
  auto it = std::find(rows.begin(), rows.end(), n);
  return it == rows.end() ? -1 : int(it - rows.begin());
}

// Left edge of an item's button/indent column (depth and root lines counted).
int LevelX(HWND hwnd, TreeView* tv, TreeNode* n) {
  int depth = tv->model.Depth(n);
  DWORD s = StyleOf(hwnd);
  if (s & TVS_LINESATROOT) ++depth;
  // Example: indent 19, a child of a top-level item (depth 1) and TVS_LINESATROOT give 2 times 19
  // = 38, less the horizontal scroll.
  return depth * tv->indent - tv->xOffset;
}

// The label's rectangle in client pixels for a node on the given visible row: it starts after the
// images, spans the text measured in tv->font plus both margins, and has a negative top for rows
// scrolled above topRow.
RECT TextRect(HWND hwnd, TreeView* tv, TreeNode* n, int row) {
  int h = RowHeight(tv);
  int x = LevelX(hwnd, tv, n) + ImageRoom(tv);
  std::u16string t = TextOf(hwnd, tv, n);
  SIZE sz = TextExtent(nullptr, tv->font, t);
  RECT rc;
  rc.left = x;
  rc.top = (row - tv->topRow) * h;
  rc.right = x + sz.cx + 2 * kTextMargin;
  rc.bottom = rc.top + h;
  return rc;
}

int ContentWidth(HWND hwnd, TreeView* tv) {
  int w = 0;
  std::vector<TreeNode*> rows = tv->model.VisibleRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    RECT r = TextRect(hwnd, tv, rows[i], int(i));
    // xOffset is added back so the width is that of the content, independent of the current
    // scroll.
    w = std::max(w, int(r.right) + tv->xOffset);
  }
  return w;
}

void UpdateScrollBars(HWND hwnd, TreeView* tv) {
  int rows = int(tv->model.VisibleRows().size());
  int page = VisibleCount(hwnd, tv);
  // This vertical clamp runs in every build. Example: 10 rows and a page of 6 allow topRow 0 to 4.
  tv->topRow = std::clamp(tv->topRow, 0, std::max(0, rows - page));
#ifdef TESS_COMMCTRL_WITH_CONTROLS
  DWORD style = StyleOf(hwnd);
  if (!(style & TVS_NOSCROLL)) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = std::max(0, rows - 1);
    si.nPage = UINT(page);
    si.nPos = tv->topRow;
    SetScrollInfo(hwnd, kBarVert, &si, TRUE);
    // The widest label is measured while the tree is drawn; changes made
    // with redrawing off (a batch of inserts) are measured once, when
    // redrawing comes back.
    if (!(style & TVS_NOHSCROLL) && tv->redraw) {
      int width = ContentWidth(hwnd, tv);
      int client = ClientWidth(hwnd);
      // The horizontal offset is clamped the same way in pixels: 300 pixels of content in a
      // 200-pixel client allow 0 to 100.
      tv->xOffset = std::clamp(tv->xOffset, 0, std::max(0, width - client));
      si.nMax = std::max(0, width - 1);
      si.nPage = UINT(std::max(client, 0));
      si.nPos = tv->xOffset;
      SetScrollInfo(hwnd, kBarHorz, &si, TRUE);
    }
  }
#endif
}

void Changed(HWND hwnd, TreeView* tv) {
  // The bars are updated first so the repaint uses the clamped topRow; with redrawing off nothing
  // is invalidated.
  UpdateScrollBars(hwnd, tv);
  if (tv->redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

// ---------------------------------------------------------------------------
// Expansion, selection, visibility
// ---------------------------------------------------------------------------
bool Expand(HWND hwnd, TreeView* tv, TreeNode* n, WPARAM how, bool notify, UINT cause = TVC_UNKNOWN);
// The expansion notifications carry the item's images too.
constexpr UINT kExpandMask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;

// Expands collapsed ancestors from the top down, each with its notifications, then scrolls the
// least needed to bring the row into the page, returning whether anything changed. Example: page
// 6, topRow 0 and row 8 give topRow 3. If the parent refused an expansion the row stays -1 and
// nothing scrolls.
bool EnsureVisible(HWND hwnd, TreeView* tv, TreeNode* n) {
  bool changed = false;
  std::vector<TreeNode*> chain;
  for (TreeNode* p = n->parent; p && p != tv->model.Root(); p = p->parent) chain.push_back(p);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (!(*it)->expanded) changed |= Expand(hwnd, tv, *it, TVE_EXPAND, true);
  int row = RowOf(tv, n);
  int page = VisibleCount(hwnd, tv);
  if (row >= 0 && row < tv->topRow) {
    tv->topRow = row;
    changed = true;
  } else if (row >= tv->topRow + page) {
    tv->topRow = row - page + 1;
    changed = true;
  }
  Changed(hwnd, tv);
  return changed;
}

// Moves the caret with TVN_SELCHANGING (which may refuse) and TVN_SELCHANGED.
bool Select(HWND hwnd, TreeView* tv, TreeNode* n, UINT cause) {
  // Selecting the caret again only scrolls to it, with no notifications; a null n clears the
  // selection with both notifications.
  if (n == tv->caret) {
    if (n) EnsureVisible(hwnd, tv, n);
    return true;
  }
  TreeNode* old = tv->caret;
  // cause travels as the action field of both notifications.
  if (NotifyTree(hwnd, tv, TVN_SELCHANGINGW, TVN_SELCHANGINGA, cause, old, n)) return false;
  if (n && !tv->model.Contains(n)) return false;  // the parent deleted it meanwhile
  // old may have been deleted during TVN_SELCHANGING; its bit is cleared, and it is reported in
  // TVN_SELCHANGED, only while it still exists.
  if (old && tv->model.Contains(old)) old->state &= ~TVIS_SELECTED;
  tv->caret = n;
  if (n) n->state |= TVIS_SELECTED;
  if (n) EnsureVisible(hwnd, tv, n);
  NotifyTree(hwnd, tv, TVN_SELCHANGEDW, TVN_SELCHANGEDA, cause, old && tv->model.Contains(old) ? old : nullptr, n);
  Changed(hwnd, tv);
  return true;
}

bool Expand(HWND hwnd, TreeView* tv, TreeNode* n, WPARAM how, bool notify, UINT cause) {
  // The low two bits are the operation: TVE_TOGGLE picks the opposite of the current state and 0
  // does nothing. TVE_COLLAPSERESET lets a collapse go ahead on an item that is already collapsed.
  WPARAM op = how & 3;
  bool reset = (how & TVE_COLLAPSERESET) != 0;
  bool want = op == TVE_TOGGLE ? !n->expanded : op == TVE_EXPAND;
  if (op == 0) return false;
  if (want == n->expanded && !reset) return false;
  // After the first expansion the message no longer tells the parent; the
  // user's clicks and keys always do.
  bool tell = notify || !n->expandedOnce;
  UINT action = want ? UINT(TVE_EXPAND) : UINT(TVE_COLLAPSE);
  // When the parent is told, an item with no children that shows no button cannot expand.
  if (tell && want && !n->HasChildren() && !ShowsButton(hwnd, tv, n)) return false;
  if (tell && NotifyTree(hwnd, tv, TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDINGA, action, nullptr, n, kExpandMask)) return false;
  if (!tv->model.Contains(n)) return false;  // deleted by the parent meanwhile
  // TVN_ITEMEXPANDING lets the parent add children; if there are still none the item stays
  // collapsed and the call returns false, though an item that claims children counts as expanded
  // once, so later TVM_EXPAND calls stop telling the parent.
  if (want && !n->HasChildren()) {
    // Nothing to show even after the parent had its say.
    if (n->childrenCallback || n->childrenFlag > 0) n->expandedOnce = true;
    Changed(hwnd, tv);
    return false;
  }
  n->expanded = want;
  if (!want && tv->caret) {
    // A caret hidden inside the collapsed branch moves up to the branch.
    for (TreeNode* p = tv->caret->parent; p; p = p->parent)
      if (p == n) {
        Select(hwnd, tv, n, TVC_UNKNOWN);
        break;
      }
  }
  // A reset collapse removes the children through the model directly, so no TVN_DELETEITEM is sent
  // for them, and clearing expandedOnce makes the next expansion tell the parent again.
  if (reset && !want) {
    while (n->firstChild) tv->model.Delete(n->firstChild);
    n->expandedOnce = false;
  }
  // The parent is told of the expansion before the item counts as expanded once.
  if (tell) NotifyTree(hwnd, tv, TVN_ITEMEXPANDEDW, TVN_ITEMEXPANDEDA, action, nullptr, n, kExpandMask);
  // The item may have been deleted during TVN_ITEMEXPANDED, so the flag is set only if it still
  // exists.
  if (want && tv->model.Contains(n)) n->expandedOnce = true;
  (void)cause;
  Changed(hwnd, tv);
  return true;
}

// ---------------------------------------------------------------------------
// Items in and out
// ---------------------------------------------------------------------------
int CompareText(const std::u16string& a, const std::u16string& b) {
  // Case-insensitive for Latin letters, then by code unit.
  size_t n = std::min(a.size(), b.size());
  // Example: "abc" against "ABD" compares c with d and gives -1; "ab" against "abc" ties on the
  // common part and the shorter gives -1.
  for (size_t i = 0; i < n; ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
    if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

template <class ITEM>
void ReadItem(const ITEM& it, TreeNode& n, bool wide) {
  // Only fields named in the mask change. A text pointer of -1 marks a callback text and clears
  // the stored one; wide text is copied and ANSI text converted with FromAnsi.
  UINT m = it.mask;
  if (m & TVIF_TEXT) {
    if (reinterpret_cast<intptr_t>(it.pszText) == -1) {
      n.textCallback = true;
      n.text.clear();
    } else {
      n.textCallback = false;
      if constexpr (std::is_same_v<decltype(it.pszText), LPWSTR>)
        n.text = it.pszText ? std::u16string(it.pszText) : std::u16string();
      else
        n.text = FromAnsi(it.pszText);
    }
  }
  if (m & TVIF_IMAGE) {
    n.imageCallback = it.iImage == I_IMAGECALLBACK;
    n.image = it.iImage;
  }
  if (m & TVIF_SELECTEDIMAGE) {
    n.selectedImageCallback = it.iSelectedImage == I_IMAGECALLBACK;
    n.selectedImage = it.iSelectedImage;
  }
  if (m & TVIF_CHILDREN) {
    n.childrenCallback = it.cChildren == I_CHILDRENCALLBACK;
    // A positive count is stored as 1; the callback value sets the callback flag and leaves the
    // count at 0.
    n.childrenFlag = it.cChildren == I_CHILDRENCALLBACK ? 0 : (it.cChildren > 0 ? 1 : 0);
  }
  if (m & TVIF_PARAM) n.lParam = it.lParam;
  if (m & TVIF_STATE) {
    // State bits are taken only where stateMask has them, and TVIS_SELECTED, TVIS_EXPANDED and
    // TVIS_EXPANDEDONCE are never taken from the caller. Example: stateMask TVIS_BOLD with state 0
    // clears bold and leaves every other bit as it was.
    UINT keep = ~it.stateMask | TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    n.state = (n.state & keep) | (it.state & it.stateMask & ~(TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE));
  }
  (void)wide;
}

template <class INSERT>
LRESULT InsertItem(HWND hwnd, TreeView* tv, const INSERT* ins, bool wide) {
  // Returns 0, meaning no item, for a null structure or a parent handle the model does not hold.
  if (!ins) return 0;
  TreeNode* parent = nullptr;
  if (!IsRootHandle(ins->hParent)) {
    parent = Node(tv, ins->hParent);
    if (!parent) return 0;
  }
  TreeNode fields;
  // Every item of a tree with check boxes starts unchecked.
  if (StyleOf(hwnd) & TVS_CHECKBOXES) SetStateImage(&fields, 1);
  // ReadItem runs after the unchecked default, so a state image given under stateMask overrides
  // it.
  ReadItem(ins->item, fields, wide);
  // iIntegral is read only when the mask names it, and at least 1 is kept.
  if (ins->item.mask & TVIF_INTEGRAL) fields.integral = std::max(1, ins->itemex.iIntegral);
  TreeModel::Where where = TreeModel::Where::Last;
  TreeNode* after = nullptr;
  HTREEITEM h = ins->hInsertAfter;
  // TVI_LAST, nullptr and TVI_ROOT all append; any other handle inserts after that item, and one
  // the model does not hold gives a null after, which the model turns into last.
  if (h == TVI_FIRST)
    where = TreeModel::Where::First;
  else if (h == TVI_SORT)
    where = TreeModel::Where::Sorted;
  else if (h == TVI_LAST || h == nullptr || h == TVI_ROOT)
    where = TreeModel::Where::Last;
  else {
    where = TreeModel::Where::After;
    after = Node(tv, h);
  }
  // The sort compares label texts, asking the parent for callback texts, including the new item's,
  // which is already in the tree by then.
  TreeNode* n = tv->model.Insert(parent, where, after, fields, [&](TreeNode* a, TreeNode* b) {
    return CompareText(TextOf(hwnd, tv, a), TextOf(hwnd, tv, b));
  });
  if (fields.state & TVIS_EXPANDED) n->expanded = true;
  Changed(hwnd, tv);
  // The new node's pointer is returned as its handle.
  return LRESULT(Handle(n));
}

void EndEdit(HWND hwnd, TreeView* tv, bool cancel);

void DeleteItem(HWND hwnd, TreeView* tv, TreeNode* n) {
  // An edit of the deleted item or of any item in its subtree, or any edit when all items go, is
  // cancelled first so the editor never refers to a freed node.
  if (tv->edit && tv->editItem) {
    for (TreeNode* p = tv->editItem; p; p = p->parent)
      if (p == n || !n) {
        EndEdit(hwnd, tv, true);
        break;
      }
  }
  // Runs for every deleted node, children first, before it is freed: the parent gets
  // TVN_DELETEITEM with the item's lParam, and each pointer the tree keeps to that node is
  // cleared.
  auto tell = [&](TreeNode* d) {
    NotifyTree(hwnd, tv, TVN_DELETEITEMW, TVN_DELETEITEMA, 0, d, nullptr, TVIF_HANDLE | TVIF_PARAM);
    if (d == tv->caret) tv->caret = nullptr;
    if (d == tv->dropHilite) tv->dropHilite = nullptr;
    if (d == tv->pendingEdit) tv->pendingEdit = nullptr;
    if (d == tv->tipItem) tv->tipItem = nullptr;
  };
  if (!n)
    tv->model.DeleteAll(tell);
  else
    tv->model.Delete(n, tell);
  Changed(hwnd, tv);
}

template <class ITEM>
BOOL GetItem(HWND hwnd, TreeView* tv, ITEM* it) {
  // Fails for a null structure or an unknown handle.
  if (!it) return FALSE;
  TreeNode* n = Node(tv, it->hItem);
  if (!n) return FALSE;
  UINT m = it->mask;
  TVITEMW w;
  FillItemW(n, w, m);
  // A stateMask of 0 returns all 16 low state bits; otherwise only the masked ones.
  if (m & TVIF_STATE) it->state = w.state & (it->stateMask ? it->stateMask : 0xFFFF);
  if (m & TVIF_PARAM) it->lParam = n->lParam;
  int image = n->image, sel = n->selectedImage, children = w.cChildren;
  UINT ask = 0;
  if ((m & TVIF_IMAGE) && n->imageCallback) ask |= TVIF_IMAGE;
  if ((m & TVIF_SELECTEDIMAGE) && n->selectedImageCallback) ask |= TVIF_SELECTEDIMAGE;
  if ((m & TVIF_CHILDREN) && n->childrenCallback) ask |= TVIF_CHILDREN;
  if ((m & TVIF_TEXT) && n->textCallback) ask |= TVIF_TEXT;
  std::u16string text = n->text;
  // Every requested callback field goes in one TVN_GETDISPINFO; stored values serve the rest.
  if (ask) {
    std::u16string got = AskDispInfo(hwnd, tv, n, ask, &image, &sel, &children);
    if (ask & TVIF_TEXT) text = got;
  }
  if (m & TVIF_IMAGE) it->iImage = image;
  if (m & TVIF_SELECTEDIMAGE) it->iSelectedImage = sel;
  if (m & TVIF_CHILDREN) it->cChildren = children;
  // Text is copied only into a caller buffer with room, bounded by cchTextMax.
  if ((m & TVIF_TEXT) && it->pszText && it->cchTextMax > 0) {
    if constexpr (std::is_same_v<decltype(it->pszText), LPWSTR>)
      CopyOut(text, it->pszText, it->cchTextMax);
    else
      CopyOut(text, it->pszText, it->cchTextMax);
  }
  // iIntegral exists only in the extended structures, so it is written only for those.
  if constexpr (std::is_same_v<ITEM, TVITEMEXW> || std::is_same_v<ITEM, TVITEMEXA>)
    if (m & TVIF_INTEGRAL) it->iIntegral = n->integral;
  return TRUE;
}

template <class ITEM>
BOOL SetItem(HWND hwnd, TreeView* tv, const ITEM* it, bool wide) {
  if (!it) return FALSE;
  TreeNode* n = Node(tv, it->hItem);
  if (!n) return FALSE;
  // The fields are read as for an insert; TVIS_EXPANDED then takes effect only on an item with
  // children, and TVIS_SELECTED can be added here without moving the caret, while a request to
  // clear it is ignored.
  ReadItem(*it, *n, wide);
  if ((it->mask & TVIF_STATE) && (it->stateMask & TVIS_EXPANDED)) n->expanded = (it->state & TVIS_EXPANDED) && n->HasChildren();
  if ((it->mask & TVIF_STATE) && (it->stateMask & TVIS_SELECTED) && (it->state & TVIS_SELECTED)) n->state |= TVIS_SELECTED;
  Changed(hwnd, tv);
  return TRUE;
}

HTREEITEM NextItem(HWND hwnd, TreeView* tv, WPARAM flag, HTREEITEM h) {
  // Unknown handles become null and most relations then return null; TVGN_ROOT, TVGN_CARET,
  // TVGN_DROPHILITE and the first and last visible rows ignore the handle.
  TreeNode* n = IsRootHandle(h) ? nullptr : Node(tv, h);
  std::vector<TreeNode*> rows;
  switch (flag) {
    case TVGN_ROOT: return Handle(tv->model.Root()->firstChild);
    case TVGN_CARET: return Handle(tv->caret);
    case TVGN_DROPHILITE: return Handle(tv->dropHilite);
    case TVGN_FIRSTVISIBLE:
      rows = tv->model.VisibleRows();
      // The first visible row is the one at topRow. Example: with 5 rows and topRow 5 or more the
      // answer is null.
      return tv->topRow < int(rows.size()) ? Handle(rows[size_t(tv->topRow)]) : nullptr;
    case TVGN_LASTVISIBLE:
      rows = tv->model.VisibleRows();
      return rows.empty() ? nullptr : Handle(rows.back());
    case TVGN_CHILD:
      if (IsRootHandle(h)) return Handle(tv->model.Root()->firstChild);
      return n ? Handle(n->firstChild) : nullptr;
    case TVGN_NEXT: return n ? Handle(n->next) : nullptr;
    case TVGN_PREVIOUS: return n ? Handle(n->prev) : nullptr;
    // A top-level item has no parent handle; the invisible root is never returned.
    case TVGN_PARENT: return n && n->parent != tv->model.Root() ? Handle(n->parent) : nullptr;
    // Visible-row steps work only from an item that is itself visible.
    case TVGN_NEXTVISIBLE: return n && tv->model.IsVisible(n) ? Handle(tv->model.NextVisible(n)) : nullptr;
    case TVGN_PREVIOUSVISIBLE: return n && tv->model.IsVisible(n) ? Handle(tv->model.PrevVisible(n)) : nullptr;
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------
// Hit testing
// ---------------------------------------------------------------------------
TreeNode* HitTest(HWND hwnd, TreeView* tv, POINT pt, UINT* flags) {
  RECT client;
  GetClientRect(hwnd, &client);
  UINT f = 0;
  if (pt.x < client.left) f |= TVHT_TOLEFT;
  if (pt.x >= client.right) f |= TVHT_TORIGHT;
  if (pt.y < client.top) f |= TVHT_ABOVE;
  if (pt.y >= client.bottom) f |= TVHT_BELOW;
  // A point outside the client area returns only the outside flags, which may combine, such as
  // above and to the left.
  if (f) {
    if (flags) *flags = f;
    return nullptr;
  }
  std::vector<TreeNode*> rows = tv->model.VisibleRows();
  // The row is topRow plus whole rows down from the top. Example: 16-pixel rows, y 40 and topRow 2
  // give row 4.
  int row = tv->topRow + pt.y / RowHeight(tv);
  if (row < 0 || row >= int(rows.size())) {
    if (flags) *flags = TVHT_NOWHERE;
    return nullptr;
  }
  TreeNode* n = rows[size_t(row)];
  RECT text = TextRect(hwnd, tv, n, row);
  int level = LevelX(hwnd, tv, n);
  // Zones are tested from the right: past the label, the label, the normal image (only with a
  // normal list), the state image, then the button column one indent left of the level, else
  // indent. Example: indent 19, level 19, no state list and 16-pixel images: x 25 is the icon and
  // x 5 the button, when buttons are on and the item shows one.
  if (pt.x >= text.right)
    f = TVHT_ONITEMRIGHT;
  else if (pt.x >= text.left)
    f = TVHT_ONITEMLABEL;
  else if (pt.x >= level + StateRoom(tv) && tv->normal)
    f = TVHT_ONITEMICON;
  else if (pt.x >= level && pt.x < level + StateRoom(tv))
    f = TVHT_ONITEMSTATEICON;
  else if (pt.x >= level - tv->indent && (StyleOf(hwnd) & TVS_HASBUTTONS) && ShowsButton(hwnd, tv, n) &&
           (tv->model.Depth(n) > 0 || (StyleOf(hwnd) & TVS_LINESATROOT)))
    f = TVHT_ONITEMBUTTON;
  else
    f = TVHT_ONITEMINDENT;
  if (flags) *flags = f;
  return n;
}

// ---------------------------------------------------------------------------
// Label editing
// ---------------------------------------------------------------------------
void EndEdit(HWND hwnd, TreeView* tv, bool cancel) {
  // Returns at once with no editor or while already ending. The editor's text is read before the
  // parent is told; with cancel the parent gets a null text, otherwise a nonzero answer accepts
  // the new one.
  if (!tv->edit || tv->ending) return;
  tv->ending = true;
  HWND edit = tv->edit;
  TreeNode* n = tv->editItem;
  int len = GetWindowTextLengthW(edit);
  std::u16string text(size_t(std::max(len, 0)) + 1, u'\0');
  text.resize(size_t(std::max(0, GetWindowTextW(edit, text.data(), int(text.size())))));
  bool accepted = false;
  // An item deleted meanwhile gets no notification; the editor is still destroyed below.
  if (n && tv->model.Contains(n)) {
    if (tv->unicodeNotify) {
      NMTVDISPINFOW di;
      FillItemW(n, di.item, TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT);
      di.item.pszText = cancel ? nullptr : text.data();
      di.item.cchTextMax = int(text.size()) + 1;
      accepted = SendNotify(hwnd, TVN_ENDLABELEDITW, &di.hdr) != 0;
    } else {
      NMTVDISPINFOA di;
      std::string a = ToAnsi(text);
      di.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT;
      di.item.hItem = Handle(n);
      di.item.lParam = n->lParam;
      di.item.pszText = cancel ? nullptr : a.data();
      di.item.cchTextMax = int(a.size()) + 1;
      accepted = SendNotify(hwnd, TVN_ENDLABELEDITA, &di.hdr) != 0;
    }
    if (!cancel && accepted && tv->model.Contains(n)) {
      if (n->textCallback) {
        // The parent keeps callback texts: tell it the new one.
        if (tv->unicodeNotify) {
          NMTVDISPINFOW di;
          FillItemW(n, di.item, TVIF_HANDLE | TVIF_TEXT);
          di.item.pszText = text.data();
          SendNotify(hwnd, TVN_SETDISPINFOW, &di.hdr);
        } else {
          NMTVDISPINFOA di;
          std::string a = ToAnsi(text);
          di.item.mask = TVIF_HANDLE | TVIF_TEXT;
          di.item.hItem = Handle(n);
          di.item.pszText = a.data();
          SendNotify(hwnd, TVN_SETDISPINFOA, &di.hdr);
        }
      } else {
        // A stored text is replaced only after the parent accepted it.
        n->text = text;
      }
    }
  }
  // The state is cleared before DestroyWindow, so messages the editor sends while it goes find no
  // edit in progress.
  tv->edit = nullptr;
  tv->editItem = nullptr;
  if (IsWindow(edit)) DestroyWindow(edit);
  // The hook may be running right now (Enter, Escape, focus loss): it is
  // released at the next edit or when the tree goes.
  if (tv->retiredHook) FreeObjectInstance(tv->retiredHook);
  tv->retiredHook = tv->editHook;
  tv->editHook = nullptr;
  tv->editOld = nullptr;
  tv->ending = false;
  Changed(hwnd, tv);
}

HWND BeginEdit(HWND hwnd, TreeView* tv, TreeNode* n) {
  // Returns the editor, or nullptr when there is no item, the editor can't be made or the start is
  // refused. An edit already running is ended first, keeping its text.
  if (!n) return nullptr;
  if (tv->edit) EndEdit(hwnd, tv, false);
  EnsureVisible(hwnd, tv, n);
  std::u16string text = TextOf(hwnd, tv, n);
  // The editor exists (hidden) while the parent is asked, so that it can
  // take it with TVM_GETEDITCONTROL.
  int row = RowOf(tv, n);
  RECT rc = TextRect(hwnd, tv, n, row);
  // The editor is at least 60 pixels wide over the label, plus 8 more pixels.
  rc.right = std::max(rc.right, rc.left + 60);
  HWND edit = CreateWindowExW(0, u"Edit", text.c_str(), WS_CHILD | WS_BORDER | 0x0080 /* auto h-scroll */,
                              rc.left, rc.top, rc.right - rc.left + 8, rc.bottom - rc.top, hwnd, nullptr, nullptr,
                              nullptr);
  if (!edit) return nullptr;
  tv->edit = edit;
  tv->editItem = n;
  SendMessageW(edit, WM_SETFONT, WPARAM(tv->font), FALSE);
  SendMessageW(edit, kLimitText, kMaxLabel, 0);
  // Enter accepts, Escape cancels, losing the focus accepts.
  tv->editHook = MakeObjectInstance(
      [hwnd](HWND e, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        // The hook finds the state through the tree's handle on each message, and falls back to
        // DefWindowProcW once the state or the saved procedure is gone.
        TreeView* st = States().Get(hwnd);
        WNDPROC old = st ? st->editOld : nullptr;
        if (!st || !old) return DefWindowProcW(e, msg, wParam, lParam);
        // Losing the focus ends the edit with its text: the edit tells the
        // tree with EN_KILLFOCUS.
        switch (msg) {
          case WM_GETDLGCODE:
            // Adding the all-keys code keeps a dialog from taking Enter and Escape before the
            // editor sees them.
            return CallWindowProcW(old, e, msg, wParam, lParam) | kWantAllKeys;
          case WM_KEYDOWN:
            if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
              EndEdit(hwnd, st, wParam == VK_ESCAPE);
              return 0;
            }
            break;
          case WM_CHAR:
            // The characters produced by Enter and Escape are dropped so the editor does not
            // handle them after the edit ended.
            if (wParam == u'\r' || wParam == 27) return 0;
            break;
          default:
            break;
        }
        return CallWindowProcW(old, e, msg, wParam, lParam);
      },
      true);
  // The hook is installed before the parent is asked, so TVN_BEGINLABELEDIT sees an editor already
  // subclassed.
  tv->editOld = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, LONG_PTR(tv->editHook)));
  bool refused;
  if (tv->unicodeNotify) {
    NMTVDISPINFOW di;
    FillItemW(n, di.item, TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT | TVIF_STATE);
    di.item.pszText = text.data();
    di.item.cchTextMax = int(text.size()) + 1;
    refused = SendNotify(hwnd, TVN_BEGINLABELEDITW, &di.hdr) != 0;
  } else {
    NMTVDISPINFOA di;
    std::string a = ToAnsi(text);
    di.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT | TVIF_STATE;
    di.item.hItem = Handle(n);
    di.item.lParam = n->lParam;
    di.item.pszText = a.data();
    di.item.cchTextMax = int(a.size()) + 1;
    refused = SendNotify(hwnd, TVN_BEGINLABELEDITA, &di.hdr) != 0;
  }
  // The start fails if the parent refused, deleted the item, or replaced or ended the edit during
  // the notification; the edit state and hook are cleared only when they are still this call's.
  if (refused || !tv->model.Contains(n) || tv->edit != edit) {
    bool ours = tv->edit == edit;
    if (ours) {
      tv->edit = nullptr;
      tv->editItem = nullptr;
    }
    if (IsWindow(edit)) DestroyWindow(edit);
    if (ours) {
      if (tv->retiredHook) FreeObjectInstance(tv->retiredHook);
      tv->retiredHook = tv->editHook;
      tv->editHook = nullptr;
      tv->editOld = nullptr;
    }
    return nullptr;
  }
  // All the text is selected (start 0, end -1) before the editor is shown and focused.
  SendMessageW(edit, 0x00B1 /* select all */, 0, -1);
  ShowWindow(edit, SW_SHOW);
  SetFocus(edit);
  return edit;
}

// ---------------------------------------------------------------------------
// Tool tip for labels cut off by the right edge
// ---------------------------------------------------------------------------
void TrackTip(HWND hwnd, TreeView* tv, POINT pt) {
  // Needs a tool tip and no TVS_NOTOOLTIPS. The tip shows only over a label cut by the client's
  // right edge; anywhere else hides it.
  if (!tv->tooltip || (StyleOf(hwnd) & TVS_NOTOOLTIPS)) return;
  UINT flags = 0;
  TreeNode* n = HitTest(hwnd, tv, pt, &flags);
  if (!(flags & TVHT_ONITEMLABEL)) n = nullptr;
  if (n) {
    RECT rc = TextRect(hwnd, tv, n, RowOf(tv, n));
    if (rc.right <= ClientWidth(hwnd)) n = nullptr;  // fully shown: no tip
  }
  // Nothing is sent while the mouse stays on the same item or stays off labels.
  if (n == tv->tipItem) return;
  tv->tipItem = n;
  TTTOOLINFOW ti;
  ti.hwnd = hwnd;
  ti.uId = UINT_PTR(hwnd);
  ti.uFlags = TTF_IDISHWND;
  // The tip asks the tree for the text (TTN_GETDISPINFO) when it shows.
  ti.lpszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(tv->tooltip, TTM_UPDATETIPTEXTW, 0, LPARAM(&ti));
  if (n) {
    RECT rc = TextRect(hwnd, tv, n, RowOf(tv, n));
    POINT at{rc.left, rc.top};
    ClientToScreen(hwnd, &at);
    // The screen point of the label's top-left corner goes as two 16-bit halves.
    SendMessageW(tv->tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(WORD(at.x), WORD(at.y)));
  }
  // Activates the tracking tip for an item and deactivates it for none.
  SendMessageW(tv->tooltip, TTM_TRACKACTIVATE, n != nullptr, LPARAM(&ti));
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------
void DottedLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF c) {
  // Sets every second pixel, both ends included, of a horizontal or vertical line; equal x values
  // pick vertical.
  if (x0 == x1)
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); y += 2) SetPixel(dc, x0, y, c);
  else
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); x += 2) SetPixel(dc, x, y0, c);
}

// The item's image (the selected one for the caret), asked of the parent when
// the item has it by callback, centred in the row at x.
void DrawImage(HWND hwnd, TreeView* tv, TreeNode* n, HDC dc, int x, int y, int h) {
  bool sel = n == tv->caret;
  int image = sel ? n->selectedImage : n->image;
  bool callback = sel ? n->selectedImageCallback : n->imageCallback;
  if (callback) {
    int img = n->image, selImg = n->selectedImage;
    AskDispInfo(hwnd, tv, n, sel ? TVIF_SELECTEDIMAGE : TVIF_IMAGE, &img, &selImg);
    image = sel ? selImg : img;
  }
  int cx = 0, cy = 0;
  ImageList_GetIconSize(tv->normal, &cx, &cy);
  // A negative index, such as one the parent left unset, draws nothing; the image is centred in
  // the row height.
  if (image >= 0) ImageList_Draw(tv->normal, image, dc, x, y + (h - cy) / 2, ILD_TRANSPARENT);
}

// One custom-draw notification in the tree's own structure: the parent may
// change the text colours of an item (and, answering CDRF_NEWFONT, the font
// selected into the DC), and the tree draws with what it finds there.
LRESULT TreeCustomDraw(HWND hwnd, NMTVCUSTOMDRAW& cd, DWORD stage) {
  cd.nmcd.dwDrawStage = stage;
  return SendNotify(hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
}

// Both CLR_DEFAULT and CLR_NONE in a custom-draw answer mean the tree's own colour.
COLORREF OrDefault(COLORREF c, COLORREF def) { return c == CLR_DEFAULT || c == CLR_NONE ? def : c; }

void Paint(HWND hwnd, TreeView* tv, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  DWORD style = StyleOf(hwnd);
  // Unset background and text fall back to the window colours, and default lines to the gray text
  // colour.
  COLORREF bk = tv->bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : tv->bk;
  COLORREF fg = tv->text == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : tv->text;
  COLORREF lc = tv->line == CLR_DEFAULT ? GetSysColor(COLOR_GRAYTEXT) : tv->line;
  // The parent finds the tree's font and colours in the DC.
  HFONT font = ControlFont(tv->font);
  HGDIOBJ oldFont = SelectObject(dc, font);
  COLORREF oldText = SetTextColor(dc, fg);
  COLORREF oldBk = SetBkColor(dc, bk);
  NMTVCUSTOMDRAW cd;
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = client;
  cd.clrText = fg;
  cd.clrTextBk = bk;
  // CDDS_PREPAINT covers the whole client; skipping the default skips every row and the post-paint
  // stage, but the DC is still restored.
  LRESULT pre = TreeCustomDraw(hwnd, cd, CDDS_PREPAINT);
  if (!(pre & CDRF_SKIPDEFAULT)) {
    FillSolid(dc, client, bk);
    std::vector<TreeNode*> rows = tv->model.VisibleRows();
    int h = RowHeight(tv);
    bool focused = GetFocus() == hwnd;
    bool rootLines = (style & TVS_LINESATROOT) != 0;
    for (int row = tv->topRow; row < int(rows.size()); ++row) {
      int y = (row - tv->topRow) * h;
      // Rows starting below the client's bottom are not painted.
      if (y >= client.bottom) break;
      TreeNode* n = rows[size_t(row)];
      int depth = tv->model.Depth(n);
      int x = LevelX(hwnd, tv, n);
      int cy = y + h / 2;
      RECT text = TextRect(hwnd, tv, n, row);
      // The caret shows selected only with the focus or TVS_SHOWSELALWAYS, while the drop target
      // always shows; strong colours need the focus or the drop target, so an unfocused selection
      // gets the button face behind normal text.
      bool selected = n == tv->caret && (focused || (style & TVS_SHOWSELALWAYS));
      bool hilite = selected || n == tv->dropHilite;
      bool strong = hilite && (focused || n == tv->dropHilite);
      UINT state = (n == tv->caret ? CDIS_SELECTED : 0) | (n == tv->caret && focused ? CDIS_FOCUS : 0);
      // The tree's font is selected again for each row because a CDRF_NEWFONT answer on the
      // previous row may have left another one in the DC.
      SelectObject(dc, font);
      cd.nmcd.rc = RECT{0, y, client.right, y + h};
      cd.nmcd.dwItemSpec = DWORD_PTR(Handle(n));
      cd.nmcd.uItemState = state;
      cd.nmcd.lItemlParam = n->lParam;
      cd.iLevel = depth;
      cd.clrText = strong ? GetSysColor(COLOR_HIGHLIGHTTEXT) : fg;
      cd.clrTextBk = strong ? GetSysColor(COLOR_HIGHLIGHT) : hilite ? GetSysColor(COLOR_BTNFACE) : bk;
      LRESULT ir = (pre & CDRF_NOTIFYITEMDRAW) ? TreeCustomDraw(hwnd, cd, CDDS_ITEMPREPAINT) : CDRF_DODEFAULT;
      if (!tv->model.Contains(n)) break;  // the parent deleted items while it was told
      if (!(ir & CDRF_SKIPDEFAULT)) {
        // Lines: from the parent's column down to this row, and across to the item.
        if ((style & TVS_HASLINES) && (depth > 0 || rootLines)) {
          // col is the line column in the indent to the item's left. Example: indent 19 and x 38
          // give col 28 and a horizontal stub from 28 to 36 at the row's centre.
          int col = x - tv->indent / 2 - 1;
          DottedLine(dc, col, cy, x - 2, cy, lc);
          // The very first row has nothing above it to connect to.
          int lineTop = (n->prev || n->parent != tv->model.Root()) ? y : cy;
          // The vertical segment runs to the row's bottom while a next sibling follows, and stops
          // at the centre on the last one.
          DottedLine(dc, col, lineTop, col, n->next ? y + h : cy, lc);
          // The ancestors' columns continue while they have later siblings.
          int ax = col;
          for (TreeNode* p = n->parent; p && p != tv->model.Root(); p = p->parent) {
            ax -= tv->indent;
            // An ancestor's column goes on only while it has a later sibling, and a top-level
            // ancestor's only with TVS_LINESATROOT.
            if (p->next && (tv->model.Depth(p) > 0 || rootLines)) DottedLine(dc, ax, y, ax, y + h, lc);
          }
        }
        if ((style & TVS_HASBUTTONS) && (depth > 0 || rootLines) && ShowsButton(hwnd, tv, n)) {
          int bx = x - tv->indent / 2 - 1;
          // A 9 by 9 box centred on the line column and row centre, filled with the background,
          // framed in the line colour, with a 5-pixel minus and, when collapsed, a 5-pixel upright
          // making a plus.
          RECT box{bx - 4, cy - 4, bx + 5, cy + 5};
          FillSolid(dc, box, bk);
          HBRUSH frame = CreateSolidBrush(lc);
          FrameRect(dc, &box, frame);
          DeleteObject(frame);
          RECT minus{bx - 2, cy, bx + 3, cy + 1};
          FillSolid(dc, minus, fg);
          if (!n->expanded) {
            RECT plus{bx, cy - 2, bx + 1, cy + 3};
            FillSolid(dc, plus, fg);
          }
        }
        int stateRoom = StateRoom(tv);
        if (stateRoom && StateImageOf(n) > 0) {
          int sx = 0, sy = 0;
          ImageList_GetIconSize(tv->state, &sx, &sy);
          // The state image is drawn at the item's level, before the normal image.
          ImageList_Draw(tv->state, int(StateImageOf(n)), dc, x, y + (h - sy) / 2, ILD_TRANSPARENT);
        }
        if (tv->normal) DrawImage(hwnd, tv, n, dc, x + stateRoom, y, h);
        // A new font from the parent is the one it left selected in the DC.
        HFONT itemFont = (ir & CDRF_NEWFONT) ? static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT)) : font;
        std::u16string label = TextOf(hwnd, tv, n);
        // With a new font the label's rectangle is measured again so its background and focus
        // rectangle fit that font.
        if (itemFont != font) text.right = text.left + TextExtent(dc, itemFont, label).cx + 2 * kTextMargin;
        COLORREF textBk = OrDefault(cd.clrTextBk, bk);
        // The label background is filled only for a highlight or a colour differing from the
        // tree's background, since the whole client was filled already.
        if (textBk != bk || hilite) FillSolid(dc, text, textBk);
        RECT tr = text;
        tr.left += kTextMargin;
        DrawTextIn(dc, itemFont, label, tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                   OrDefault(cd.clrText, fg));
        // The focus rectangle marks the caret's label only while the tree has the focus.
        if (n == tv->caret && focused) {
          RECT f = text;
          DrawFocusRect(dc, &f);
        }
      }
      if (ir & CDRF_NOTIFYPOSTPAINT) TreeCustomDraw(hwnd, cd, CDDS_ITEMPOSTPAINT);
    }
    if (pre & CDRF_NOTIFYPOSTPAINT) {
      SelectObject(dc, font);
      // The post-paint stage gets the whole client and neutral item fields, not the last row's.
      cd.nmcd.rc = client;
      cd.nmcd.dwItemSpec = 0;
      cd.nmcd.uItemState = 0;
      cd.nmcd.lItemlParam = 0;
      cd.iLevel = 0;
      cd.clrText = fg;
      cd.clrTextBk = bk;
      TreeCustomDraw(hwnd, cd, CDDS_POSTPAINT);
    }
  }
  SetBkColor(dc, oldBk);
  SetTextColor(dc, oldText);
  SelectObject(dc, oldFont);
}

// ---------------------------------------------------------------------------
// Mouse and keys
// ---------------------------------------------------------------------------
void OnKey(HWND hwnd, TreeView* tv, WPARAM vk) {
  NMTVKEYDOWN kd;
  kd.wVKey = WORD(vk);
  // The parent hears TVN_KEYDOWN before any move; its answer is not used.
  SendNotify(hwnd, TVN_KEYDOWN, &kd.hdr);
  TreeNode* c = tv->caret;
  std::vector<TreeNode*> rows = tv->model.VisibleRows();
  // Without visible rows nothing else happens, not even NM_RETURN or a check toggle.
  if (rows.empty()) return;
  int page = VisibleCount(hwnd, tv);
  int row = c ? RowOf(tv, c) : -1;
  TreeNode* target = nullptr;
  switch (vk) {
    case VK_UP: target = c ? tv->model.PrevVisible(c) : rows.front(); break;
    case VK_DOWN: target = c ? tv->model.NextVisible(c) : rows.front(); break;
    case VK_HOME: target = rows.front(); break;
    case VK_END: target = rows.back(); break;
    // Page keys move by one less than a page. Example: page 6 and caret row 10: Page Up goes to
    // row 5 and Page Down to row 15, clamped to the last row; with no caret they go to rows 0 and
    // 5.
    case VK_PRIOR: target = rows[size_t(std::max(0, row - page + 1))]; break;
    case VK_NEXT: target = rows[size_t(std::min(int(rows.size()) - 1, std::max(row, 0) + page - 1))]; break;
    // Left collapses an expanded caret, otherwise moves to its parent; Right expands a collapsed
    // caret that shows a button, otherwise moves into its first child.
    case VK_LEFT:
      if (c && c->expanded)
        Expand(hwnd, tv, c, TVE_COLLAPSE, true, TVC_BYKEYBOARD);
      else if (c && c->parent != tv->model.Root())
        target = c->parent;
      break;
    case VK_RIGHT:
      if (c && !c->expanded && ShowsButton(hwnd, tv, c))
        Expand(hwnd, tv, c, TVE_EXPAND, true, TVC_BYKEYBOARD);
      else if (c && c->expanded)
        target = c->firstChild;
      break;
    case VK_ADD:
      if (c) Expand(hwnd, tv, c, TVE_EXPAND, true, TVC_BYKEYBOARD);
      break;
    case VK_SUBTRACT:
      if (c) Expand(hwnd, tv, c, TVE_COLLAPSE, true, TVC_BYKEYBOARD);
      break;
    case VK_F2:
      if (c && (StyleOf(hwnd) & TVS_EDITLABELS)) BeginEdit(hwnd, tv, c);
      break;
    case VK_RETURN:
      SendNotifyCode(hwnd, NM_RETURN);
      break;
    case VK_SPACE:
      ToggleCheck(hwnd, tv, c);
      break;
    default: break;
  }
  // Only movement selects, and through Select, so TVN_SELCHANGING can refuse it.
  if (target) Select(hwnd, tv, target, TVC_BYKEYBOARD);
}

// TVS_SINGLEEXPAND: a click on an item expands it and collapses the branch
// of the item selected before, unless the parent's answer to
// TVN_SINGLEEXPAND skips either.
void SingleExpand(HWND hwnd, TreeView* tv, TreeNode* old, TreeNode* n) {
  if (old && !tv->model.Contains(old)) old = nullptr;
  // The parent's answer may carry TVNRET_SKIPOLD and TVNRET_SKIPNEW to skip either half.
  LRESULT r = NotifyTree(hwnd, tv, TVN_SINGLEEXPAND, TVN_SINGLEEXPAND, TVC_BYMOUSE, old, n);
  if (!(r & TVNRET_SKIPOLD) && old) {
    std::vector<TreeNode*> chain;
    // Walks from the old item up, collapsing each expanded one that does not contain the new item.
    // Example: old A/B/C and new A/D: C and B collapse if expanded, A stays. Each step checks both
    // items still exist, since every collapse notifies the parent.
    for (TreeNode* p = old; p && p != tv->model.Root(); p = p->parent) chain.push_back(p);
    for (TreeNode* p : chain) {
      if (!tv->model.Contains(p) || !tv->model.Contains(n)) break;
      bool holdsNew = false;
      for (TreeNode* q = n; q; q = q->parent) holdsNew |= q == p;
      if (!holdsNew && p->expanded) Expand(hwnd, tv, p, TVE_COLLAPSE, true, TVC_BYMOUSE);
    }
  }
  // The new item is expanded last, and only if it still exists and is collapsed.
  if (!(r & TVNRET_SKIPNEW) && tv->model.Contains(n) && !n->expanded) Expand(hwnd, tv, n, TVE_EXPAND, true, TVC_BYMOUSE);
}

void OnButtonDown(HWND hwnd, TreeView* tv, POINT pt, bool dbl) {
  // A press ends a running edit, keeping its text, before the hit test.
  if (tv->edit) EndEdit(hwnd, tv, false);
  UINT flags = 0;
  TreeNode* n = HitTest(hwnd, tv, pt, &flags);
  // The tree takes the focus even for a press on empty space.
  if (GetFocus() != hwnd) SetFocus(hwnd);
  if (!n) return;
  // A press on a button toggles the item without selecting it.
  if (flags & TVHT_ONITEMBUTTON) {
    Expand(hwnd, tv, n, TVE_TOGGLE, true, TVC_BYMOUSE);
    return;
  }
  if (flags & TVHT_ONITEMSTATEICON) {
    // A click on a check box checks or clears it and selects nothing.
    ToggleCheck(hwnd, tv, n);
    return;
  }
  // With TVS_FULLROWSELECT any part of the row selects; otherwise only the label or the image.
  bool onItem = (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON)) || (StyleOf(hwnd) & TVS_FULLROWSELECT);
  if (!onItem) return;
  bool wasCaret = n == tv->caret;
  TreeNode* before = tv->caret;
  // Select may be refused, and the parent may delete the item during any notification, hence the
  // checks after each step.
  if (!Select(hwnd, tv, n, TVC_BYMOUSE)) return;
  if (!tv->model.Contains(n)) return;
  if (!dbl && (StyleOf(hwnd) & TVS_SINGLEEXPAND)) SingleExpand(hwnd, tv, before, n);
  if (!tv->model.Contains(n)) return;
  if (dbl) {
    // A nonzero answer to NM_DBLCLK stops the toggle; a double click also cancels a pending label
    // edit.
    if (!SendNotifyCode(hwnd, NM_DBLCLK)) Expand(hwnd, tv, n, TVE_TOGGLE, true, TVC_BYMOUSE);
    KillTimer(hwnd, kEditTimer);
    tv->pendingEdit = nullptr;
    return;
  }
  // A second click on the label of the item already selected starts editing after the double-click
  // time, so a double click can still cancel it.
  if (wasCaret && (flags & TVHT_ONITEMLABEL) && (StyleOf(hwnd) & TVS_EDITLABELS)) {
    tv->pendingEdit = n;
    SetTimer(hwnd, kEditTimer, GetDoubleClickTime(), nullptr);
  }
}

void MakeTip(HWND hwnd, TreeView* tv) {
  tv->tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, u"", WS_POPUP | TTS_NOPREFIX, 0, 0, 0, 0, hwnd,
                                nullptr, nullptr, nullptr);
  if (!tv->tooltip) return;
  TTTOOLINFOW ti;
  // A tracking tool placed at absolute screen points, with the tree's handle as its id; its text
  // starts empty and TrackTip switches it to the callback.
  ti.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
  ti.hwnd = hwnd;
  ti.uId = UINT_PTR(hwnd);
  ti.lpszText = const_cast<LPWSTR>(u"");
  SendMessageW(tv->tooltip, TTM_ADDTOOLW, 0, LPARAM(&ti));
}

template <class F>
void ForEachItem(TreeNode* parent, const F& f) {
  // Calls f on each node below parent in tree order, each before its children.
  for (TreeNode* c = parent->firstChild; c; c = c->next) {
    f(c);
    ForEachItem(c, f);
  }
}

// ---------------------------------------------------------------------------
// The window procedure: one handler per message. A handler that sends a
// notification takes the state again afterwards (the parent may have
// destroyed the tree meanwhile).
// ---------------------------------------------------------------------------
LRESULT OnNcDestroy(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The tree's own check images are destroyed and state forgets them if it held them; both edit
  // hooks are freed here.
  if (tv->checkImages) ImageList_Destroy(tv->checkImages);
  if (tv->state == tv->checkImages) tv->state = nullptr;
  tv->checkImages = nullptr;
  if (tv->editHook) FreeObjectInstance(tv->editHook);
  if (tv->retiredHook) FreeObjectInstance(tv->retiredHook);
  {
    // The parent hears of every item, children first; the items
    // themselves go with the state, once no procedure of the tree is
    // running (one may still hold an item when the tree is destroyed
    // from inside its notification).
    std::function<void(TreeNode*)> notify = [&](TreeNode* n) {
      for (TreeNode* c = n->firstChild; c; c = c->next) notify(c);
      NotifyTree(hwnd, tv, TVN_DELETEITEMW, TVN_DELETEITEMA, 0, n, nullptr, TVIF_HANDLE | TVIF_PARAM);
    };
    for (TreeNode* n = tv->model.Root()->firstChild; n; n = n->next) notify(n);
  }
  // The record goes only after the notifications, so handlers called from them still find the
  // state.
  States().Drop(hwnd);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT OnCreate(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  tv->unicodeNotify = QueryUnicodeNotify(hwnd);
  // The tip is made only without TVS_NOTOOLTIPS, and the bars start from an empty tree.
  if (!(StyleOf(hwnd) & TVS_NOTOOLTIPS)) MakeTip(hwnd, tv);
  UpdateScrollBars(hwnd, tv);
  return 0;
}

LRESULT OnStyleChanged(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Only window style changes are looked at; turning check boxes off leaves the state images as
  // they are.
  if (wParam == WPARAM(GWL_STYLE) && lParam) {
    const auto* ss = reinterpret_cast<const STYLESTRUCT*>(lParam);
    DWORD changed = ss->styleOld ^ ss->styleNew;
    // Check boxes turned on: the tree's state images, every item unchecked.
    if ((changed & TVS_CHECKBOXES) && (ss->styleNew & TVS_CHECKBOXES)) {
      EnsureCheckImages(tv);
      ForEachItem(tv->model.Root(), [](TreeNode* n) { SetStateImage(n, 1); });
    }
    if (changed & TVS_NOTOOLTIPS) {
      if (ss->styleNew & TVS_NOTOOLTIPS) {
        // Turning tool tips off destroys the tip and forgets the item it showed; turning them on
        // makes a new one only if none is set.
        if (tv->tooltip && IsWindow(tv->tooltip)) DestroyWindow(tv->tooltip);
        tv->tooltip = nullptr;
        tv->tipItem = nullptr;
      } else if (!tv->tooltip) {
        MakeTip(hwnd, tv);
      }
    }
    Changed(hwnd, tv);
  }
  return 0;
}

LRESULT OnDestroy(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The tip window is destroyed and the handle cleared, so later messages do not use it.
  if (tv->tooltip && IsWindow(tv->tooltip)) DestroyWindow(tv->tooltip);
  tv->tooltip = nullptr;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT OnToolTipNotify(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The info tip asks for the label of the item under the mouse.
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  // Only notifications from the tree's own tip are answered; all others go to DefWindowProcW.
  if (!hdr || !tv->tooltip || hdr->hwndFrom != tv->tooltip) return DefWindowProcW(hwnd, msg, wParam, lParam);
  if (hdr->code == TTN_GETDISPINFOW) {
    auto* di = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    // The text is kept in the state because the tip reads lpszText after the handler returns; an
    // item that is gone gives an empty text.
    tv->tipText = tv->tipItem && tv->model.Contains(tv->tipItem) ? TextOf(hwnd, tv, tv->tipItem) : u"";
    di->lpszText = tv->tipText.data();
    return 0;
  }
  if (hdr->code == TTN_GETDISPINFOA) {
    auto* di = reinterpret_cast<NMTTDISPINFOA*>(lParam);
    tv->tipTextA = tv->tipItem && tv->model.Contains(tv->tipItem) ? ToAnsi(TextOf(hwnd, tv, tv->tipItem)) : "";
    di->lpszText = tv->tipTextA.data();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT OnCommand(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Only EN_KILLFOCUS from the current editor matters; it ends the edit and keeps the text.
  if (tv->edit && HWND(lParam) == tv->edit && HIWORD(wParam) == kEditLostFocus) EndEdit(hwnd, tv, false);
  return 0;
}

LRESULT OnNotifyFormat(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  // NF_REQUERY asks the parent again and answers with the result; any other query, from a child,
  // is told Unicode.
  if (lParam == NF_REQUERY) {
    tv->unicodeNotify = QueryUnicodeNotify(hwnd);
    return tv->unicodeNotify ? NFR_UNICODE : NFR_ANSI;
  }
  return NFR_UNICODE;
}

LRESULT OnSetUnicodeFormat(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  bool old = tv->unicodeNotify;
  tv->unicodeNotify = wParam != 0;
  return old;
}

LRESULT OnSetFont(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The font is only stored; row height and label widths follow it at their next measurement, and
  // a nonzero lParam updates the bars and repaints at once.
  tv->font = reinterpret_cast<HFONT>(wParam);
  if (lParam) Changed(hwnd, tv);
  return 0;
}

LRESULT OnSetRedraw(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Turning redrawing back on catches up the scroll bars, including the widest-label measurement
  // skipped while it was off, and repaints.
  tv->redraw = wParam != 0;
  if (tv->redraw) Changed(hwnd, tv);
  return 0;
}

LRESULT OnSize(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  UpdateScrollBars(hwnd, tv);
  InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

LRESULT OnPaint(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A tree made with check boxes makes their images when it first shows.
  if (StyleOf(hwnd) & TVS_CHECKBOXES) EnsureCheckImages(tv);
  // For WM_PRINTCLIENT wParam is the device context to draw into.
  PaintScope ps(hwnd, wParam);
  if (ps.dc()) Paint(hwnd, tv, ps.dc());
  return 0;
}

LRESULT OnSetFocus(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The parent hears NM_SETFOCUS and the tree repaints so the selection colours and focus
  // rectangle follow.
  SendNotifyCode(hwnd, NM_SETFOCUS);
  InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

LRESULT OnKillFocus(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  SendNotifyCode(hwnd, NM_KILLFOCUS);
  InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

LRESULT OnLeftButtonDown(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Only a single press arms NM_CLICK; the second press of a double click clears it.
  tv->clickPending = msg == WM_LBUTTONDOWN;
  OnButtonDown(hwnd, tv, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, msg == WM_LBUTTONDBLCLK);
  return 0;
}

LRESULT OnLeftButtonUp(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The release of a double click's second press was told as NM_DBLCLK.
  if (tv->clickPending) {
    tv->clickPending = false;
    SendNotifyCode(hwnd, NM_CLICK);
  }
  return 0;
}

LRESULT OnRightButtonDown(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  UINT flags = 0;
  TreeNode* n = HitTest(hwnd, tv, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &flags);
  // The item under the press shows as the drop target only while the parent handles NM_RCLICK.
  tv->dropHilite = (flags & TVHT_ONITEM) ? n : nullptr;
  InvalidateRect(hwnd, nullptr, FALSE);
  bool handled = SendNotifyCode(hwnd, NM_RCLICK) != 0;
  // The parent may destroy the tree in NM_RCLICK, so the state is fetched again and the handler
  // stops when it is gone.
  if (!(tv = States().Get(hwnd))) return 0;
  tv->dropHilite = nullptr;
  InvalidateRect(hwnd, nullptr, FALSE);
  if (!handled) {
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // The context menu point goes in screen coordinates as two 16-bit halves.
    ClientToScreen(hwnd, &pt);
    // To the tree itself first: its default procedure hands it up.
    SendMessageW(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), MAKELPARAM(WORD(pt.x), WORD(pt.y)));
  }
  return 0;
}

LRESULT OnMouseMove(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  TrackTip(hwnd, tv, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  // Leave tracking is asked only while a tip shows, so leaving the window can hide it.
  if (tv->tipItem) {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = hwnd;
    TrackMouseEvent(&tme);
  }
  return 0;
}

LRESULT OnMouseLeave(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The point -1, -1 lies outside the client area, so no item is hit and the tip hides.
  TrackTip(hwnd, tv, POINT{-1, -1});
  return 0;
}

LRESULT OnTimer(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (wParam == kEditTimer) {
    KillTimer(hwnd, kEditTimer);
    TreeNode* n = tv->pendingEdit;
    tv->pendingEdit = nullptr;
    // The pending edit starts only if the item is still the caret; a deletion meanwhile cleared
    // pendingEdit.
    if (n && n == tv->caret) BeginEdit(hwnd, tv, n);
  }
  return 0;
}

LRESULT OnKeyDown(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  OnKey(hwnd, tv, wParam);
  return 0;
}

LRESULT OnChar(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (wParam == u' ' && (StyleOf(hwnd) & TVS_CHECKBOXES)) return 0;  // the space checked the item
  if (wParam >= 0x20 && !tv->edit) {
    // Typing selects the next visible item whose label starts with what
    // was typed; a pause of a second starts a new prefix.
    DWORD now = rtl::GetTickCount();
    // The unsigned difference stays right when the tick count wraps.
    if (now - tv->searchTime > 1000) tv->search.clear();
    tv->searchTime = now;
    tv->search.push_back(char16_t(wParam));
    std::vector<TreeNode*> rows = tv->model.VisibleRows();
    if (rows.empty()) return 0;
    int start = tv->caret ? RowOf(tv, tv->caret) : -1;
    if (tv->search.size() == 1) ++start;  // a new prefix moves on from the caret
    start = std::max(start, 0);
    // Example: caret on row 3; typing b starts at row 4, then a within the second makes ba and
    // starts at row 3, so the current item stays when it matches. The search wraps to the top.
    for (size_t k = 0; k < rows.size(); ++k) {
      TreeNode* n = rows[(size_t(start) + k) % rows.size()];
      std::u16string t = TextOf(hwnd, tv, n);
      // The prefix is compared with CompareText, so A to Z match their lower-case forms.
      if (t.size() >= tv->search.size() && CompareText(t.substr(0, tv->search.size()), tv->search) == 0) {
        Select(hwnd, tv, n, TVC_BYKEYBOARD);
        break;
      }
    }
  }
  return 0;
}

LRESULT OnScroll(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  bool vert = msg == WM_VSCROLL;
  int& v = vert ? tv->topRow : tv->xOffset;
  // Vertical steps are rows and horizontal ones pixels, a line being one indent and a page the
  // client width.
  int line = vert ? 1 : tv->indent;
  int page = vert ? VisibleCount(hwnd, tv) : ClientWidth(hwnd);
  switch (LOWORD(wParam)) {
    case 0: v -= line; break;   // line up
    case 1: v += line; break;   // line down
    case 2: v -= page; break;   // page up
    case 3: v += page; break;   // page down
    case 4:
    // The thumb position comes from the high word of wParam, so it is limited to 16 bits.
    case 5: v = HIWORD(wParam); break;  // thumb
    case 6: v = 0; break;
    // The bottom is asked with a large value that Changed pulls back to the last full page; the
    // horizontal offset is clamped there only in builds with the scroll bars.
    case 7: v = 1 << 20; break;
    default: break;
  }
  // Negative results stop at 0.
  v = std::max(0, v);
  Changed(hwnd, tv);
  return 0;
}

LRESULT OnMouseWheel(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Each whole notch moves three rows, and a delta under WHEEL_DELTA moves nothing. Example: a
  // delta of 240 is two notches away from the user and moves six rows up.
  int delta = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
  tv->topRow = std::max(0, tv->topRow - delta * 3);
  Changed(hwnd, tv);
  return 0;
}

LRESULT OnDeleteItem(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  HTREEITEM h = reinterpret_cast<HTREEITEM>(lParam);
  // The root handle deletes every item and succeeds; an unknown handle fails.
  if (IsRootHandle(h)) {
    DeleteItem(hwnd, tv, nullptr);
    return TRUE;
  }
  TreeNode* n = Node(tv, h);
  if (!n) return FALSE;
  DeleteItem(hwnd, tv, n);
  return TRUE;
}

LRESULT OnExpand(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  TreeNode* n = Node(tv, reinterpret_cast<HTREEITEM>(lParam));
  // notify is false, so after an item's first expansion these messages no longer tell the parent.
  return n ? Expand(hwnd, tv, n, wParam, false) : FALSE;
}

LRESULT OnGetItemRect(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!lParam) return FALSE;
  auto* rc = reinterpret_cast<RECT*>(lParam);
  HTREEITEM h;
  // The item handle comes in the first bytes of the caller's RECT, and the rectangle goes back in
  // the same place.
  std::memcpy(&h, rc, sizeof h);
  TreeNode* n = Node(tv, h);
  // Unknown or hidden items fail.
  if (!n || !tv->model.IsVisible(n)) return FALSE;
  int row = RowOf(tv, n);
  // A nonzero wParam returns the label's rectangle, zero the whole row across the client.
  if (wParam) {
    *rc = TextRect(hwnd, tv, n, row);
  } else {
    int hgt = RowHeight(tv);
    *rc = RECT{0, (row - tv->topRow) * hgt, ClientWidth(hwnd), (row - tv->topRow + 1) * hgt};
  }
  return TRUE;
}

LRESULT OnSetIndent(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Indents below 4 pixels become 4; the old indent is not returned.
  tv->indent = std::max(int(wParam), 4);
  Changed(hwnd, tv);
  return 0;
}

LRESULT OnSetImageList(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  // TVSIL_STATE picks the state slot and anything else the normal one; the previous list is
  // returned, not destroyed.
  HIMAGELIST& slot = wParam == TVSIL_STATE ? tv->state : tv->normal;
  HIMAGELIST old = slot;
  slot = reinterpret_cast<HIMAGELIST>(lParam);
  Changed(hwnd, tv);
  return LRESULT(old);
}

LRESULT OnSelectItem(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  HTREEITEM h = reinterpret_cast<HTREEITEM>(lParam);
  TreeNode* n = h ? Node(tv, h) : nullptr;
  // A null handle is allowed and clears the caret, but an unknown one fails; the low byte of
  // wParam picks the action.
  if (h && !n) return FALSE;
  switch (wParam & 0xFF) {
    case TVGN_CARET: return Select(hwnd, tv, n, TVC_UNKNOWN);
    case TVGN_DROPHILITE:
      tv->dropHilite = n;
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    case TVGN_FIRSTVISIBLE:
      if (n) {
        EnsureVisible(hwnd, tv, n);
        // The item is made visible and then placed at the top; Changed may pull topRow back when
        // it is near the end.
        tv->topRow = RowOf(tv, n);
        Changed(hwnd, tv);
      }
      return TRUE;
    default: return FALSE;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT OnEndEditLabelNow(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A nonzero wParam cancels; FALSE means no edit was running.
  if (!tv->edit) return FALSE;
  EndEdit(hwnd, tv, wParam != 0);
  return TRUE;
}

LRESULT OnHitTest(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* ht = reinterpret_cast<TVHITTESTINFO*>(lParam);
  if (!ht) return 0;
  // Fills the item and flags and also returns the item.
  ht->hItem = Handle(HitTest(hwnd, tv, ht->pt, &ht->flags));
  return LRESULT(ht->hItem);
}

LRESULT OnSortChildren(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Sorts the children of an item (all levels below it when asked);
  // the root sorts nothing. FALSE when there is nothing to sort.
  HTREEITEM h = reinterpret_cast<HTREEITEM>(lParam);
  if (IsRootHandle(h)) return tv->model.Count() > 0;
  TreeNode* p = Node(tv, h);
  // Fewer than two children count as nothing to sort.
  if (!p || !p->firstChild || p->firstChild == p->lastChild) return FALSE;
  tv->model.SortChildren(p, wParam != 0, [&](TreeNode* a, TreeNode* b) {
    return CompareText(TextOf(hwnd, tv, a), TextOf(hwnd, tv, b));
  });
  Changed(hwnd, tv);
  return TRUE;
}

LRESULT OnSortChildrenCallback(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* sc = reinterpret_cast<const TVSORTCB*>(lParam);
  if (!sc || !sc->lpfnCompare) return FALSE;
  // Unlike TVM_SORTCHILDREN, the root's children can be sorted here; the caller's function
  // compares the items' lParam values with its own lParam.
  TreeNode* p = IsRootHandle(sc->hParent) ? nullptr : Node(tv, sc->hParent);
  if (!IsRootHandle(sc->hParent) && !p) return FALSE;
  tv->model.SortChildren(p, wParam != 0, [&](TreeNode* a, TreeNode* b) {
    return sc->lpfnCompare(a->lParam, b->lParam, sc->lParam);
  });
  Changed(hwnd, tv);
  return TRUE;
}

LRESULT OnEnsureVisible(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  TreeNode* n = Node(tv, reinterpret_cast<HTREEITEM>(lParam));
  return n ? EnsureVisible(hwnd, tv, n) : FALSE;
}

LRESULT OnSetItemHeight(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  // -1 goes back to the height from the font and images; a height is
  // made even (down) unless the style allows odd ones, and 1 at least.
  int old = RowHeight(tv);
  int hgt = int(wParam);
  if (hgt == -1) {
    tv->itemHeight = 0;
  } else {
    hgt = std::max(hgt, 1);
    if (!(StyleOf(hwnd) & TVS_NONEVENHEIGHT) && hgt != 1) hgt &= ~1;
    tv->itemHeight = hgt;
  }
  Changed(hwnd, tv);
  return old;
}

LRESULT OnSetBkColor(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  COLORREF old = tv->bk;
  // -1 means the system colour; the previous colour is returned, with -1 for that case.
  tv->bk = lParam == LPARAM(-1) ? CLR_NONE : COLORREF(lParam);
  InvalidateRect(hwnd, nullptr, FALSE);
  return LRESULT(old == CLR_NONE ? -1 : LRESULT(old));
}

LRESULT OnSetTextColor(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  COLORREF old = tv->text;
  tv->text = lParam == LPARAM(-1) ? CLR_NONE : COLORREF(lParam);
  InvalidateRect(hwnd, nullptr, FALSE);
  return LRESULT(old == CLR_NONE ? -1 : LRESULT(old));
}

LRESULT OnSetLineColor(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  COLORREF old = tv->line;
  // Stored as given; CLR_DEFAULT makes Paint use the gray text colour.
  tv->line = COLORREF(lParam);
  InvalidateRect(hwnd, nullptr, FALSE);
  return old;
}

LRESULT OnGetItemState(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  TreeNode* n = Node(tv, reinterpret_cast<HTREEITEM>(wParam));
  if (!n) return 0;
  TVITEMW w;
  // The answer is the state as FillItemW builds it, masked by lParam, so the expansion flags are
  // included.
  FillItemW(n, w, TVIF_STATE);
  return w.state & UINT(lParam);
}

LRESULT OnSetToolTips(HWND hwnd, TreeView* tv, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND old = tv->tooltip;
  // The previous tip is returned, not destroyed, and tipItem is left as it was.
  tv->tooltip = reinterpret_cast<HWND>(wParam);
  return LRESULT(old);
}

LRESULT TreeViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The state is looked up first; messages before WM_NCCREATE makes it, or after WM_NCDESTROY
  // drops it, go to DefWindowProcW.
  TreeView* tv = States().Get(hwnd);
  if (msg == WM_NCCREATE) {
    States().Create(hwnd)->self = hwnd;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  if (!tv) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY: return OnNcDestroy(hwnd, tv, msg, wParam, lParam);
    case WM_CREATE: return OnCreate(hwnd, tv, msg, wParam, lParam);
    case WM_STYLECHANGED: return OnStyleChanged(hwnd, tv, msg, wParam, lParam);
    case WM_DESTROY: return OnDestroy(hwnd, tv, msg, wParam, lParam);
    case WM_NOTIFY: return OnToolTipNotify(hwnd, tv, msg, wParam, lParam);
    case WM_COMMAND: return OnCommand(hwnd, tv, msg, wParam, lParam);
    case WM_NOTIFYFORMAT: return OnNotifyFormat(hwnd, tv, msg, wParam, lParam);
    case CCM_SETUNICODEFORMAT: return OnSetUnicodeFormat(hwnd, tv, msg, wParam, lParam);
    case CCM_GETUNICODEFORMAT: return tv->unicodeNotify;
    case WM_SETFONT: return OnSetFont(hwnd, tv, msg, wParam, lParam);
    case WM_GETFONT: return LRESULT(tv->font);
    case WM_SETREDRAW: return OnSetRedraw(hwnd, tv, msg, wParam, lParam);
    case WM_SIZE: return OnSize(hwnd, tv, msg, wParam, lParam);
    case WM_GETDLGCODE: return 0x0001 | 0x0080;  // arrows and characters
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: return OnPaint(hwnd, tv, msg, wParam, lParam);
    case WM_SETFOCUS: return OnSetFocus(hwnd, tv, msg, wParam, lParam);
    case WM_KILLFOCUS: return OnKillFocus(hwnd, tv, msg, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return OnLeftButtonDown(hwnd, tv, msg, wParam, lParam);
    case WM_LBUTTONUP: return OnLeftButtonUp(hwnd, tv, msg, wParam, lParam);
    case WM_RBUTTONUP:
      return 0;  // the press told of the context menu already
    case WM_RBUTTONDOWN: return OnRightButtonDown(hwnd, tv, msg, wParam, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, tv, msg, wParam, lParam);
    case WM_MOUSELEAVE: return OnMouseLeave(hwnd, tv, msg, wParam, lParam);
    case WM_TIMER: return OnTimer(hwnd, tv, msg, wParam, lParam);
    case WM_KEYDOWN: return OnKeyDown(hwnd, tv, msg, wParam, lParam);
    case WM_CHAR: return OnChar(hwnd, tv, msg, wParam, lParam);
    case WM_VSCROLL:
    case WM_HSCROLL: return OnScroll(hwnd, tv, msg, wParam, lParam);
    case WM_MOUSEWHEEL: return OnMouseWheel(hwnd, tv, msg, wParam, lParam);

    case TVM_INSERTITEMW: return InsertItem(hwnd, tv, reinterpret_cast<const TVINSERTSTRUCTW*>(lParam), true);
    case TVM_INSERTITEMA: return InsertItem(hwnd, tv, reinterpret_cast<const TVINSERTSTRUCTA*>(lParam), false);
    case TVM_DELETEITEM: return OnDeleteItem(hwnd, tv, msg, wParam, lParam);
    case TVM_EXPAND: return OnExpand(hwnd, tv, msg, wParam, lParam);
    case TVM_GETITEMRECT: return OnGetItemRect(hwnd, tv, msg, wParam, lParam);
    case TVM_GETCOUNT: return LRESULT(tv->model.Count());
    case TVM_GETINDENT: return tv->indent;
    case TVM_SETINDENT: return OnSetIndent(hwnd, tv, msg, wParam, lParam);
    case TVM_GETIMAGELIST: return LRESULT(wParam == TVSIL_STATE ? tv->state : tv->normal);
    case TVM_SETIMAGELIST: return OnSetImageList(hwnd, tv, msg, wParam, lParam);
    case TVM_GETNEXTITEM: return LRESULT(NextItem(hwnd, tv, wParam, reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_SELECTITEM: return OnSelectItem(hwnd, tv, msg, wParam, lParam);
    case TVM_GETITEMW: return GetItem(hwnd, tv, reinterpret_cast<TVITEMEXW*>(lParam));
    case TVM_GETITEMA: return GetItem(hwnd, tv, reinterpret_cast<TVITEMEXA*>(lParam));
    case TVM_SETITEMW: return SetItem(hwnd, tv, reinterpret_cast<const TVITEMW*>(lParam), true);
    case TVM_SETITEMA: return SetItem(hwnd, tv, reinterpret_cast<const TVITEMA*>(lParam), false);
    case TVM_EDITLABELW:
    // Both versions start an edit the same way; an unknown handle returns no editor.
    case TVM_EDITLABELA: return LRESULT(BeginEdit(hwnd, tv, Node(tv, reinterpret_cast<HTREEITEM>(lParam))));
    case TVM_GETEDITCONTROL: return LRESULT(tv->edit);
    case TVM_ENDEDITLABELNOW: return OnEndEditLabelNow(hwnd, tv, msg, wParam, lParam);
    case TVM_GETVISIBLECOUNT: return VisibleCount(hwnd, tv);
    case TVM_HITTEST: return OnHitTest(hwnd, tv, msg, wParam, lParam);
    case TVM_SORTCHILDREN: return OnSortChildren(hwnd, tv, msg, wParam, lParam);
    case TVM_SORTCHILDRENCB: return OnSortChildrenCallback(hwnd, tv, msg, wParam, lParam);
    case TVM_ENSUREVISIBLE: return OnEnsureVisible(hwnd, tv, msg, wParam, lParam);
    case TVM_SETITEMHEIGHT: return OnSetItemHeight(hwnd, tv, msg, wParam, lParam);
    case TVM_GETITEMHEIGHT: return RowHeight(tv);
    case TVM_SETBKCOLOR: return OnSetBkColor(hwnd, tv, msg, wParam, lParam);
    // The colour getters report -1 for the system colour too.
    case TVM_GETBKCOLOR: return tv->bk == CLR_NONE ? -1 : LRESULT(tv->bk);
    case TVM_SETTEXTCOLOR: return OnSetTextColor(hwnd, tv, msg, wParam, lParam);
    case TVM_GETTEXTCOLOR: return tv->text == CLR_NONE ? -1 : LRESULT(tv->text);
    case TVM_SETLINECOLOR: return OnSetLineColor(hwnd, tv, msg, wParam, lParam);
    case TVM_GETLINECOLOR: return tv->line;
    case TVM_GETITEMSTATE: return OnGetItemState(hwnd, tv, msg, wParam, lParam);
    case TVM_SETTOOLTIPS: return OnSetToolTips(hwnd, tv, msg, wParam, lParam);
    case TVM_GETTOOLTIPS: return LRESULT(tv->tooltip);
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterTreeViewClass() {
  // CS_DBLCLKS makes WM_LBUTTONDBLCLK arrive, which drives NM_DBLCLK and the double-click toggle.
  RegisterControlClass(WC_TREEVIEWW, &TreeViewProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

}  // namespace commctrl
