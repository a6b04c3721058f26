// "SysTabControl32": the tab control window. Items with texts, images and
// data; tabs on the top, bottom, left or right, as tabs or (flat) buttons, in
// one scrolling line or several rows; TCM_ADJUSTRECT between the window and
// the display area; selection by mouse and keys with TCN_SELCHANGING (which
// the parent may refuse) and TCN_SELCHANGE; an up-down child scrolls a single
// line of tabs that does not fit.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/imagelist.h"
#include "platform/controls/commctrl_internal.h"

namespace commctrl {
namespace {

// All distances are in client pixels.
constexpr int kMargin = 2;     // between the window edge and the first tab
constexpr int kPaneInset = 4;  // between the pane's edge and the display area
constexpr int kButtonGap = 3;
constexpr int kScrollerWidth = 32;
constexpr int kImageGap = 3;  // between a tab's image and its text
constexpr int kDefaultPadX = 6;
constexpr int kDefaultMinWidth = 54;  // with the default padding
constexpr int kFixedImageRoom = 4;    // beside the image of a fixed-width tab
constexpr int kExtraImagePad = 3;

// hasText separates an item set with TCIF_TEXT and a real string from one without text. Layout
// gives a text-less tab only the minimum width. An image of -1 means none, and state holds the
// TCIS_* bits.
struct TabItem {
  std::u16string text;
  bool hasText = false;  // set with TCIF_TEXT
  int image = -1;
  LPARAM param = 0;
  DWORD state = 0;
};

// cur is the selected index and focus the focused one, with -1 for none. They differ only when
// TCM_SETCURFOCUS moves focus alone on button-style controls. rects holds one entry per item, in
// item order, and is rebuilt by Layout.
struct Tab {
  std::vector<TabItem> items;
  int cur = -1, focus = -1;
  HFONT font = nullptr;
  HIMAGELIST images = nullptr;
  int padX = kDefaultPadX, padY = 3;
  int tabWidth = 96;       // of fixed-width tabs (TCM_SETITEMSIZE); one logical inch at first
  int fixedHeight = 0;     // 0: from the font and the images
  int minWidth = -1;       // below 0: the default minimum
  // first is the index of the leftmost tab shown on a scrolled single line. It stays 0 while all
  // tabs fit.
  int first = 0;  // first tab shown of a scrolled single line
  HWND scroller = nullptr;
  HWND tooltips = nullptr;
  bool unicodeNotify = true;
  DWORD exStyle = 0;
  // Layout results.
  std::vector<RECT> rects;  // in client coordinates, before scrolling is applied
  int rows = 1;
  int tabHeight = 0;
};

StateTable<Tab>& States() {
  static StateTable<Tab> t;
  return t;
}

bool Vertical(DWORD s) { return (s & TCS_VERTICAL) != 0; }
bool Far(DWORD s) { return (s & TCS_BOTTOM) != 0; }  // bottom, or right with TCS_VERTICAL
bool Buttons(DWORD s) { return (s & TCS_BUTTONS) != 0; }

// Room an item's image takes left of its text, 0 when it shows none.
int ImageRoom(const Tab* t, const TabItem& it) {
  // An image counts only when its index lies within the list and the list reports an icon size.
  // For example, 16-pixel icons give 16+3=19.
  int cx = 0, cy = 0;
  if (!t->images || it.image < 0 || it.image >= ImageList_GetImageCount(t->images) ||
      !ImageList_GetIconSize(t->images, &cx, &cy))
    return 0;
  return cx + kImageGap;
}

// The least width of a tab that is not fixed-width: set by
// TCM_SETMINTABWIDTH, else a default that shrinks with the padding.
int MinWidth(const Tab* t) {
  if (t->minWidth >= 0) return t->minWidth;
  // Example: padX 6 gives 54. padX 2 without images gives 54-(4*2)=46, and with images
  // 54-(4*3)=42. A padX above 6 raises the minimum.
  return kDefaultMinWidth - (kDefaultPadX - t->padX) * (t->images ? 3 : 2);
}

void Layout(HWND hwnd, Tab* t) {
  DWORD s = StyleOf(hwnd);
  RECT client;
  GetClientRect(hwnd, &client);
  int fontH = FontHeight(t->font);
  int imageCx = 0, imageCy = 0;
  if (t->images) ImageList_GetIconSize(t->images, &imageCx, &imageCy);
  // When the font is taller than the images, the row height is the font height plus 2; otherwise
  // it is the image height.
  int itemH = fontH > imageCy ? fontH + 2 : imageCy;
  // A height from TCM_SETITEMSIZE overrides the computed one. Button styles add padY twice.
  t->tabHeight = t->fixedHeight > 0 ? t->fixedHeight : itemH + (Buttons(s) ? 2 : 1) * t->padY;
  // along is the length of the side the tabs line up on: the client height for vertical tabs, else
  // the width.
  int along = Vertical(s) ? client.bottom : client.right;
  int gap = Buttons(s) ? kButtonGap : 0;
  // With an image list every tab keeps room for an image.
  int imageRoom = !t->images ? 0 : (s & TCS_FIXEDWIDTH) ? imageCx + kFixedImageRoom : imageCx + t->padX;
  std::vector<int> widths;
  for (const TabItem& it : t->items) {
    int w;
    if (s & TCS_FIXEDWIDTH) {
      // Fixed-width tabs all use tabWidth, unless the reserved image room is wider.
      w = std::max(t->tabWidth, imageRoom);
    } else if (!it.hasText) {
      w = MinWidth(t);
      // A text-less tab with images and a small custom minimum gains 3 pixels per padding pixel
      // beyond 1. For example, a minimum of 20 with padX 6 gives 20+15=35.
      if (t->images && t->minWidth > 0 && t->minWidth < kDefaultMinWidth && t->padX > 1)
        w += kExtraImagePad * (t->padX - 1);
    } else {
      // Example: text 40 pixels wide, no images and padX 6 give 52, which is then raised to the
      // default minimum of 54.
      w = int(TextExtent(nullptr, t->font, it.text).cx) + imageRoom + 2 * t->padX;
      w = std::max(w, MinWidth(t));
    }
    widths.push_back(w);
  }
  // Rows: several when the style asks for them, else a single line.
  std::vector<int> rowOf(widths.size(), 0);
  std::vector<int> startOf(widths.size(), 0);
  int row = 0, x = kMargin;
  // Vertical tabs always wrap into rows, even without TCS_MULTILINE.
  bool multi = (s & TCS_MULTILINE) || Vertical(s);
  for (size_t i = 0; i < widths.size(); ++i) {
    // A tab moves to a new row when it would cross the far margin, but never as the first tab of
    // its row, so a tab wider than the control sits alone. Example: along 200 and widths 80, 80,
    // 80 with no gap put tabs at x 2 and 82 in row 0; the third would end at 242 > 198 and starts
    // row 1 at 2.
    if (multi && x > kMargin && x + widths[i] > along - kMargin) {
      ++row;
      x = kMargin;
    }
    rowOf[i] = row;
    startOf[i] = x;
    x += widths[i] + gap;
  }
  t->rows = row + 1;
  t->rects.assign(widths.size(), RECT{});
  for (size_t i = 0; i < widths.size(); ++i) {
    // Row 0 lies nearest the window edge the tabs sit on, and each later row is one tabHeight
    // further toward the pane.
    int band0 = kMargin + rowOf[i] * t->tabHeight;  // distance of the row from its edge
    RECT r;
    if (!Vertical(s)) {
      r.left = startOf[i];
      r.right = startOf[i] + widths[i];
      if (Far(s)) {
        r.bottom = client.bottom - band0;
        r.top = r.bottom - t->tabHeight;
      } else {
        r.top = band0;
        r.bottom = r.top + t->tabHeight;
      }
    } else {
      r.top = startOf[i];
      r.bottom = startOf[i] + widths[i];
      if (Far(s)) {
        r.right = client.right - band0;
        r.left = r.right - t->tabHeight;
      } else {
        r.left = band0;
        r.right = r.left + t->tabHeight;
      }
    }
    t->rects[i] = r;
  }
  // A single line that does not fit scrolls with an up-down child.
  bool overflow = !multi && x - gap > along - kMargin;
  if (overflow) {
    if (!t->scroller) {
      // The up-down is created once, on the first overflow, and reused afterwards. Its UDS_HORZ
      // style makes it report to this window through WM_HSCROLL.
      t->scroller = CreateWindowExW(0, UPDOWN_CLASSW, u"", WS_CHILD | UDS_HORZ, 0, 0, 0, 0, hwnd,
                                    HMENU(intptr_t(1)), nullptr, nullptr);
    }
    if (t->scroller) {
      int y = Far(s) ? client.bottom - kMargin - t->tabHeight : kMargin;
      // It sits at the right end of the first tab row, on the same side as the tabs, 2 pixels
      // shorter than a tab.
      SetWindowPos(t->scroller, nullptr, client.right - kScrollerWidth, y, kScrollerWidth, t->tabHeight - 2,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      // Up-down positions map directly to values of first, 0..count-1.
      SendMessageW(t->scroller, UDM_SETRANGE32, 0, std::max(0, int(t->items.size()) - 1));
      SendMessageW(t->scroller, UDM_SETPOS32, 0, t->first);
    }
  } else {
    // When everything fits again, scrolling is reset and the up-down is hidden, not destroyed.
    t->first = 0;
    if (t->scroller) ShowWindow(t->scroller, SW_HIDE);
  }
  // The clamp keeps first valid after items are removed. It gives 0 for an empty list.
  t->first = std::clamp(t->first, 0, std::max(0, int(t->items.size()) - 1));
}

// The rectangle of item i as shown (scrolling applied); false when scrolled away.
bool ItemRect(HWND hwnd, Tab* t, int i, RECT* out) {
  if (i < 0 || i >= int(t->rects.size())) return false;
  RECT r = t->rects[size_t(i)];
  if (t->first > 0 && t->first < int(t->rects.size())) {
    // Tabs shift left so that tab first lands at kMargin. Example: lefts 2, 60, 118 with first=2
    // give a shift of 116; tab 2 moves to 2 and tab 0 to -114. The shift is horizontal only.
    int shift = t->rects[size_t(t->first)].left - kMargin;
    OffsetRect(&r, -shift, 0);
  }
  *out = r;
  // Tabs before first still get their shifted rectangle but report false.
  return i >= t->first;
}

// Scrolls a single line so that the current tab shows whole, clear of the
// up-down, and tells the up-down where the line now starts.
void EnsureCurrentVisible(HWND hwnd, Tab* t) {
  if (t->cur < 0) return;
  // A current tab to the left of first becomes the new first tab.
  if (t->cur < t->first) t->first = t->cur;
  if (t->scroller && (GetWindowLongW(t->scroller, GWL_STYLE) & WS_VISIBLE)) {
    RECT r, client;
    GetClientRect(hwnd, &client);
    while (ItemRect(hwnd, t, t->cur, &r) && r.right > client.right - kScrollerWidth && t->first < t->cur) ++t->first;
    SendMessageW(t->scroller, UDM_SETPOS32, 0, t->first);
  }
}

int HitTest(HWND hwnd, Tab* t, POINT pt, UINT* flags) {
  // The search starts at first, so scrolled-away tabs are never hit, and the first match wins. Any
  // hit reports TCHT_ONITEMLABEL, even over the image.
  for (int i = t->first; i < int(t->rects.size()); ++i) {
    RECT r;
    if (ItemRect(hwnd, t, i, &r) && PtInRect(&r, pt)) {
      if (flags) *flags = TCHT_ONITEMLABEL;
      return i;
    }
  }
  if (flags) *flags = TCHT_NOWHERE;
  return -1;
}

// larger=true turns a display rectangle into the window rectangle; false goes the other way.
// Example: tabs on top, 1 row, tabHeight 20 give band 22. With false, {0,0,200,150} becomes
// {4,4,196,146} and then top 26. The result relies on rows and tabHeight from the last Layout.
void Adjust(HWND hwnd, Tab* t, bool larger, RECT* rc) {
  DWORD s = StyleOf(hwnd);
  int band = kMargin + t->rows * t->tabHeight;
  int sign = larger ? -1 : 1;
  InflateRect(rc, -sign * kPaneInset, -sign * kPaneInset);
  if (!Vertical(s)) {
    if (Far(s))
      rc->bottom -= sign * band;
    else
      rc->top += sign * band;
  } else {
    if (Far(s))
      rc->right -= sign * band;
    else
      rc->left += sign * band;
  }
}

// Selects item i as the user does: the parent hears TCN_SELCHANGING first and
// may keep the old selection.
bool SelectByUser(HWND hwnd, Tab* t, int i) {
  if (i < 0 || i >= int(t->items.size())) return false;
  // Choosing the current tab again moves only the focus and sends no notifications.
  if (i == t->cur) {
    t->focus = i;
    return true;
  }
  // A non-zero answer to TCN_SELCHANGING keeps the old selection.
  if (SendNotifyCode(hwnd, TCN_SELCHANGING)) return false;
  // The parent may have changed or destroyed the control meanwhile.
  t = States().Get(hwnd);
  if (!t || i >= int(t->items.size())) return false;
  t->cur = t->focus = i;
  InvalidateRect(hwnd, nullptr, TRUE);
  // TCN_SELCHANGE comes after cur has changed, so a parent asking TCM_GETCURSEL sees the new tab.
  SendNotifyCode(hwnd, TCN_SELCHANGE);
  return true;
}

void Paint(HWND hwnd, Tab* t, HDC dc) {
  DWORD s = StyleOf(hwnd);
  RECT client;
  GetClientRect(hwnd, &client);
  FillSys(dc, client, COLOR_BTNFACE);
  if (!Buttons(s)) {
    // The pane border is the display area from Adjust grown back by the inset, so it starts just
    // past the tab band.
    RECT pane = client;
    Adjust(hwnd, t, false, &pane);
    InflateRect(&pane, kPaneInset, kPaneInset);
    DrawEdge(dc, &pane, EDGE_RAISED, BF_RECT | BF_SOFT);
  }
  bool focused = GetFocus() == hwnd;
  for (int i = t->first; i < int(t->items.size()); ++i) {
    RECT r;
    if (!ItemRect(hwnd, t, i, &r)) continue;
    bool sel = i == t->cur;
    if (Buttons(s)) {
      // Flat buttons draw an edge only for the selected one, plus a one-pixel shadow line after
      // every button except the last.
      if (sel || !(s & TCS_FLATBUTTONS)) DrawEdge(dc, &r, sel ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_SOFT);
      if ((s & TCS_FLATBUTTONS) && i + 1 < int(t->items.size())) {
        RECT sep{r.right + 1, r.top + 2, r.right + 2, r.bottom - 2};
        FillSys(dc, sep, COLOR_BTNSHADOW);
      }
    } else {
      RECT e = r;
      // The selected tab's frame grows 2 pixels on every side, so it overlaps the pane edge and
      // its neighbours.
      if (sel) InflateRect(&e, 2, 2);  // the selected tab stands out and joins the pane
      UINT sides = !Vertical(s) ? (Far(s) ? BF_LEFT | BF_BOTTOM | BF_RIGHT : BF_LEFT | BF_TOP | BF_RIGHT)
                                : (Far(s) ? BF_TOP | BF_RIGHT | BF_BOTTOM : BF_TOP | BF_LEFT | BF_BOTTOM);
      FillSys(dc, e, COLOR_BTNFACE);
      DrawEdge(dc, &e, EDGE_RAISED, sides | BF_SOFT);
    }
    if (t->scroller && (GetWindowLongW(t->scroller, GWL_STYLE) & WS_VISIBLE)) {
      RECT sr;
      GetWindowRect(t->scroller, &sr);
      POINT p{sr.left, sr.top};
      ScreenToClient(hwnd, &p);
      // A tab that starts at or right of the up-down's left edge keeps its frame but gets no
      // image, text or focus rectangle.
      if (r.left >= p.x) continue;
    }
    RECT tr = r;
    if (int room = ImageRoom(t, t->items[size_t(i)])) {
      // The image and the text are centred together.
      SIZE ts = TextExtent(nullptr, t->font, t->items[size_t(i)].text);
      int cx = 0, cy = 0;
      ImageList_GetIconSize(t->images, &cx, &cy);
      // Image and text are centred as a pair but start no closer than padX to the left edge.
      // Example: tab 0..100, text 40, room 19 give max(6,(100-59)/2=20)=20; the image is drawn at
      // 20 and the text spans 39..79.
      int left = std::max(int(r.left) + t->padX, int(r.left + r.right - ts.cx - room) / 2);
      ImageList_Draw(t->images, t->items[size_t(i)].image, dc, left, int(r.top + r.bottom - cy) / 2, ILD_TRANSPARENT);
      tr.left = left + room;
      // The text rectangle is as wide as the text, but never past the tab's right edge and never
      // negative.
      tr.right = std::max(tr.left, std::min(int(r.right), int(tr.left + ts.cx)));
    }
    DrawTextIn(dc, t->font, t->items[size_t(i)].text, tr,
               DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS,
               (t->items[size_t(i)].state & TCIS_HIGHLIGHTED) ? GetSysColor(COLOR_HIGHLIGHT)
                                                              : GetSysColor(COLOR_BTNTEXT));
    // The focus rectangle shows only while the window has focus, on the focus item, and never with
    // TCS_FOCUSNEVER.
    if (focused && i == t->focus && !(s & TCS_FOCUSNEVER)) {
      RECT f = r;
      InflateRect(&f, -3, -3);
      DrawFocusRect(dc, &f);
    }
  }
}

// TCITEMW and TCITEMA share this code. Only fields named in mask are copied, so the others keep
// their current values.
template <class ITEM>
void ReadItem(const ITEM* in, TabItem& it) {
  if (in->mask & TCIF_TEXT) {
    // TCIF_TEXT with a null pointer empties the text and marks the tab text-less, which gives it
    // the minimum width.
    it.hasText = in->pszText != nullptr;
    if constexpr (std::is_same_v<decltype(in->pszText), LPWSTR>)
      it.text = in->pszText ? std::u16string(in->pszText) : std::u16string();
    else
      it.text = FromAnsi(in->pszText);
  }
  if (in->mask & TCIF_IMAGE) it.image = in->iImage;
  if (in->mask & TCIF_PARAM) it.param = in->lParam;
  // Only bits in dwStateMask change. Example: state 0x3, mask 0x1 and dwState 0 give 0x2.
  if (in->mask & TCIF_STATE) it.state = (it.state & ~in->dwStateMask) | (in->dwState & in->dwStateMask);
}

template <class ITEM>
BOOL WriteItem(const TabItem& it, ITEM* out) {
  // Text is written only into a non-null buffer with a positive size, bounded by cchTextMax.
  if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0) CopyOut(it.text, out->pszText, out->cchTextMax);
  if (out->mask & TCIF_IMAGE) out->iImage = it.image;
  if (out->mask & TCIF_PARAM) out->lParam = it.param;
  // Only the state bits the caller's dwStateMask asks for are returned.
  if (out->mask & TCIF_STATE) out->dwState = it.state & out->dwStateMask;
  return TRUE;
}

void Changed(HWND hwnd, Tab* t) {
  // Every change that can move tabs goes through here: a full layout, including showing or hiding
  // the up-down, and then a full repaint.
  Layout(hwnd, t);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// ---------------------------------------------------------------------------
// One handler per message. A handler that sends a notification takes the
// state again afterwards: the parent may have destroyed the control.
// ---------------------------------------------------------------------------
LRESULT OnCreate(HWND hwnd, Tab* t) {
  t->unicodeNotify = QueryUnicodeNotify(hwnd);
  HDC screen = GetDC(nullptr);
  // The fixed tab width starts at the screen's horizontal DPI, for example 96 or 144. When no
  // screen DC is obtained, it stays at 96.
  if (int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0) t->tabWidth = dpi;
  if (screen) ReleaseDC(nullptr, screen);
  Layout(hwnd, t);
  return 0;
}

LRESULT OnPaint(HWND hwnd, Tab* t, WPARAM wParam) {
  PaintScope ps(hwnd, wParam);
  if (ps.dc()) Paint(hwnd, t, ps.dc());
  return 0;
}

LRESULT OnButtonDown(HWND hwnd, Tab* t, LPARAM lParam) {
  int i = HitTest(hwnd, t, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, nullptr);
  DWORD s = StyleOf(hwnd);
  // A click takes focus unless TCS_FOCUSNEVER is set. Button styles take it only with
  // TCS_FOCUSONBUTTONDOWN. SetFocus can run the parent's code, so the state is looked up again.
  if (!(s & TCS_FOCUSNEVER) && ((s & TCS_FOCUSONBUTTONDOWN) || !Buttons(s)) && GetFocus() != hwnd) {
    SetFocus(hwnd);
    if (!(t = States().Get(hwnd))) return 0;
  }
  // A click on empty space, or on a tab scrolled away, changes nothing. Double clicks are handled
  // exactly like single clicks.
  if (i >= 0) SelectByUser(hwnd, t, i);
  return 0;
}

LRESULT OnKeyDown(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  NMTCKEYDOWN kd;
  kd.wVKey = WORD(wParam);
  kd.flags = UINT(HIWORD(DWORD_PTR(lParam)));
  // TCN_KEYDOWN goes out for every key before any movement. Its return value is ignored, so the
  // parent cannot stop the move.
  SendNotify(hwnd, TCN_KEYDOWN, &kd.hdr);
  Tab* t = States().Get(hwnd);
  if (!t) return 0;
  int n = int(t->items.size());
  if (n == 0) return 0;
  // Movement starts from the focused tab, else from the selected one, else from 0.
  int from = t->focus >= 0 ? t->focus : std::max(t->cur, 0);
  int to = -1;
  bool vert = Vertical(StyleOf(hwnd));
  // Arrows move along the line only: left and right for horizontal tabs, up and down for vertical
  // ones. There is no wrapping at either end; a target outside 0..n-1 does nothing.
  switch (wParam) {
    case VK_LEFT: if (!vert) to = from - 1; break;
    case VK_RIGHT: if (!vert) to = from + 1; break;
    case VK_UP: if (vert) to = from - 1; break;
    case VK_DOWN: if (vert) to = from + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    default: break;
  }
  if (to < 0 || to >= n) return 0;
  SelectByUser(hwnd, t, to);
  if (!(t = States().Get(hwnd))) return 0;
  // Keep the selected tab of a scrolled line in view.
  EnsureCurrentVisible(hwnd, t);
  // A full layout after scrolling also updates the up-down's position and visibility.
  Changed(hwnd, t);
  return 0;
}

LRESULT OnScroll(HWND hwnd, Tab* t, WPARAM wParam, LPARAM lParam) {
  // The up-down reports its new position as the high word of WM_HSCROLL.
  if (t->scroller && HWND(lParam) == t->scroller && LOWORD(wParam) == 4) {  // thumb position: the new first tab
    t->first = std::clamp(int(HIWORD(wParam)), 0, std::max(0, int(t->items.size()) - 1));
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  return 0;
}

template <class ITEM>
LRESULT OnInsertItem(HWND hwnd, Tab* t, WPARAM wParam, const ITEM* in) {
  // A null item pointer returns -1 and inserts nothing.
  if (!in) return -1;
  TabItem it;
  ReadItem(in, it);
  // The index is clamped. For example, 99 with 3 items appends at 3, and a negative index inserts
  // at 0.
  int i = std::clamp(int(wParam), 0, int(t->items.size()));
  t->items.insert(t->items.begin() + i, it);
  // The first item becomes selected and focused without any notification.
  if (t->items.size() == 1) {
    t->cur = 0;
    t->focus = 0;
  } else {
    // Inserting at or before the selected or focused tab shifts its index, so the same tab stays
    // selected.
    if (t->cur >= i) ++t->cur;
    if (t->focus >= i) ++t->focus;
  }
  Changed(hwnd, t);
  return i;
}

template <class ITEM>
LRESULT OnSetItem(HWND hwnd, Tab* t, WPARAM wParam, const ITEM* in) {
  int i = int(wParam);
  if (i < 0 || i >= int(t->items.size()) || !in) return FALSE;
  ReadItem(in, t->items[size_t(i)]);
  Changed(hwnd, t);
  return TRUE;
}

template <class ITEM>
LRESULT OnGetItem(Tab* t, WPARAM wParam, ITEM* out) {
  int i = int(wParam);
  if (i < 0 || i >= int(t->items.size()) || !out) return FALSE;
  return WriteItem(t->items[size_t(i)], out);
}

LRESULT OnDeleteItem(HWND hwnd, Tab* t, WPARAM wParam) {
  int i = int(wParam);
  if (i < 0 || i >= int(t->items.size())) return FALSE;
  t->items.erase(t->items.begin() + i);
  // Deleting the selected tab leaves none selected and sends no notification. If focus was on that
  // tab, it follows cur to -1.
  if (t->cur == i)
    t->cur = -1;
  else if (t->cur > i)
    --t->cur;
  if (t->focus == i)
    t->focus = t->cur;
  else if (t->focus > i)
    --t->focus;
  Changed(hwnd, t);
  return TRUE;
}

LRESULT OnDeleteAllItems(HWND hwnd, Tab* t) {
  t->items.clear();
  t->cur = t->focus = -1;
  t->first = 0;
  Changed(hwnd, t);
  return TRUE;
}

LRESULT OnGetItemRect(HWND hwnd, Tab* t, WPARAM wParam, LPARAM lParam) {
  int i = int(wParam);
  if (i < 0 || i >= int(t->items.size()) || !lParam) return FALSE;
  RECT r;
  // The result of ItemRect is ignored, so a scrolled-away tab reports its shifted rectangle, which
  // lies left of the visible line.
  ItemRect(hwnd, t, i, &r);
  *reinterpret_cast<RECT*>(lParam) = r;
  return TRUE;
}

LRESULT OnSetCurSel(HWND hwnd, Tab* t, WPARAM wParam) {
  int i = int(wParam);
  if (i < 0 || i >= int(t->items.size())) return -1;
  int old = t->cur;
  // Selection from code sends neither TCN_SELCHANGING nor TCN_SELCHANGE. The previous index, or
  // -1, is returned.
  t->cur = t->focus = i;
  EnsureCurrentVisible(hwnd, t);
  InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}

LRESULT OnSetCurFocus(HWND hwnd, Tab* t, WPARAM wParam) {
  int i = int(wParam);
  if (i < 0 || i >= int(t->items.size())) return 0;
  // Button styles move focus alone. On tab styles, focus implies selection and goes through the
  // user path with its notifications.
  if (Buttons(StyleOf(hwnd))) {
    t->focus = i;
    InvalidateRect(hwnd, nullptr, FALSE);
  } else {
    SelectByUser(hwnd, t, i);
  }
  return 0;
}

LRESULT OnHitTest(HWND hwnd, Tab* t, LPARAM lParam) {
  auto* ht = reinterpret_cast<TCHITTESTINFO*>(lParam);
  // A null TCHITTESTINFO pointer returns -1.
  return ht ? HitTest(hwnd, t, ht->pt, &ht->flags) : -1;
}

LRESULT OnSetItemSize(HWND hwnd, Tab* t, LPARAM lParam) {
  // The width counts for fixed-width tabs only; a height of 0 goes back
  // to the height from the font and the images.
  LRESULT old = MAKELRESULT(WORD(t->tabWidth), WORD(t->tabHeight));
  // Both words are sign-extended, so a negative height counts like 0 and falls back to the
  // computed height.
  if (StyleOf(hwnd) & TCS_FIXEDWIDTH) t->tabWidth = SHORT(LOWORD(DWORD_PTR(lParam)));
  t->fixedHeight = SHORT(HIWORD(DWORD_PTR(lParam)));
  Changed(hwnd, t);
  return old;
}

LRESULT OnSetPadding(HWND hwnd, Tab* t, LPARAM lParam) {
  // Both values are taken unchecked as unsigned words.
  t->padX = LOWORD(DWORD_PTR(lParam));
  t->padY = HIWORD(DWORD_PTR(lParam));
  Changed(hwnd, t);
  return 0;
}

LRESULT OnSetMinTabWidth(HWND hwnd, Tab* t, LPARAM lParam) {
  int old = t->minWidth;
  // A negative value restores the default minimum from MinWidth.
  t->minWidth = int(lParam);
  Changed(hwnd, t);
  return old;
}

LRESULT OnSetImageList(HWND hwnd, Tab* t, LPARAM lParam) {
  HIMAGELIST old = t->images;
  // Only the handle is kept. The previous one is returned to the caller.
  t->images = reinterpret_cast<HIMAGELIST>(lParam);
  Changed(hwnd, t);
  return LRESULT(old);
}

LRESULT OnRemoveImage(HWND hwnd, Tab* t, WPARAM wParam) {
  // This matches removing image n from the list: for example, after removing 2, image 2 becomes
  // -1, 3 becomes 2 and 1 stays.
  for (TabItem& it : t->items) {
    if (it.image == int(wParam))
      it.image = -1;
    else if (it.image > int(wParam))
      --it.image;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

LRESULT OnHighlightItem(HWND hwnd, Tab* t, WPARAM wParam, LPARAM lParam) {
  int i = int(wParam);
  if (i < 0 || i >= int(t->items.size())) return FALSE;
  DWORD& st = t->items[size_t(i)].state;
  // Only the low word of lParam is read: non-zero sets TCIS_HIGHLIGHTED and zero clears it.
  st = LOWORD(DWORD_PTR(lParam)) ? (st | TCIS_HIGHLIGHTED) : (st & ~TCIS_HIGHLIGHTED);
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

LRESULT OnDeselectAll(HWND hwnd, Tab* t, WPARAM wParam) {
  for (size_t i = 0; i < t->items.size(); ++i)
    if (!wParam || int(i) != t->cur) t->items[i].state &= ~TCIS_BUTTONPRESSED;
  InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

LRESULT OnSetExtendedStyle(Tab* t, WPARAM wParam, LPARAM lParam) {
  DWORD old = t->exStyle;
  // A mask of 0 replaces every bit.
  DWORD mask = wParam ? DWORD(wParam) : 0xFFFFFFFF;
  t->exStyle = (t->exStyle & ~mask) | (DWORD(lParam) & mask);
  return old;
}

LRESULT OnSetUnicodeFormat(Tab* t, WPARAM wParam) {
  bool old = t->unicodeNotify;
  t->unicodeNotify = wParam != 0;
  return old;
}

LRESULT TabProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    States().Create(hwnd);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  Tab* t = States().Get(hwnd);
  if (!t) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      States().Drop(hwnd);
      break;
    case WM_CREATE: return OnCreate(hwnd, t);
    case WM_SIZE:
    case WM_STYLECHANGED:
      Changed(hwnd, t);
      return 0;
    case WM_SETFONT:
      t->font = reinterpret_cast<HFONT>(wParam);
      Changed(hwnd, t);
      return 0;
    case WM_GETFONT: return LRESULT(t->font);
    case WM_GETDLGCODE: return 0x0001;  // the arrow keys move between tabs
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: return OnPaint(hwnd, t, wParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return OnButtonDown(hwnd, t, lParam);
    case WM_LBUTTONUP:
      SendNotifyCode(hwnd, NM_CLICK);
      return 0;
    case WM_RBUTTONUP:
      SendNotifyCode(hwnd, NM_RCLICK);
      return 0;
    case WM_KEYDOWN: return OnKeyDown(hwnd, wParam, lParam);
    case WM_HSCROLL: return OnScroll(hwnd, t, wParam, lParam);
    // Notifications from the up-down are ignored, since scrolling arrives through WM_HSCROLL.
    case WM_NOTIFY: return 0;

    case TCM_GETITEMCOUNT: return LRESULT(t->items.size());
    case TCM_INSERTITEMW: return OnInsertItem(hwnd, t, wParam, reinterpret_cast<const TCITEMW*>(lParam));
    case TCM_INSERTITEMA: return OnInsertItem(hwnd, t, wParam, reinterpret_cast<const TCITEMA*>(lParam));
    case TCM_SETITEMW: return OnSetItem(hwnd, t, wParam, reinterpret_cast<const TCITEMW*>(lParam));
    case TCM_SETITEMA: return OnSetItem(hwnd, t, wParam, reinterpret_cast<const TCITEMA*>(lParam));
    case TCM_GETITEMW: return OnGetItem(t, wParam, reinterpret_cast<TCITEMW*>(lParam));
    case TCM_GETITEMA: return OnGetItem(t, wParam, reinterpret_cast<TCITEMA*>(lParam));
    case TCM_DELETEITEM: return OnDeleteItem(hwnd, t, wParam);
    case TCM_DELETEALLITEMS: return OnDeleteAllItems(hwnd, t);
    case TCM_GETITEMRECT: return OnGetItemRect(hwnd, t, wParam, lParam);
    case TCM_GETCURSEL: return t->cur;
    case TCM_SETCURSEL: return OnSetCurSel(hwnd, t, wParam);
    case TCM_GETCURFOCUS: return t->focus;
    case TCM_SETCURFOCUS: return OnSetCurFocus(hwnd, t, wParam);
    case TCM_HITTEST: return OnHitTest(hwnd, t, lParam);
    case TCM_ADJUSTRECT:
      if (lParam) Adjust(hwnd, t, wParam != 0, reinterpret_cast<RECT*>(lParam));
      return 0;
    case TCM_SETITEMSIZE: return OnSetItemSize(hwnd, t, lParam);
    case TCM_SETPADDING: return OnSetPadding(hwnd, t, lParam);
    case TCM_SETMINTABWIDTH: return OnSetMinTabWidth(hwnd, t, lParam);
    case TCM_GETROWCOUNT: return t->rows;
    case TCM_GETIMAGELIST: return LRESULT(t->images);
    case TCM_SETIMAGELIST: return OnSetImageList(hwnd, t, lParam);
    case TCM_REMOVEIMAGE: return OnRemoveImage(hwnd, t, wParam);
    case TCM_HIGHLIGHTITEM: return OnHighlightItem(hwnd, t, wParam, lParam);
    case TCM_DESELECTALL: return OnDeselectAll(hwnd, t, wParam);
    case TCM_SETEXTENDEDSTYLE: return OnSetExtendedStyle(t, wParam, lParam);
    case TCM_GETEXTENDEDSTYLE: return t->exStyle;
    case TCM_SETTOOLTIPS:
      t->tooltips = reinterpret_cast<HWND>(wParam);
      return 0;
    case TCM_GETTOOLTIPS: return LRESULT(t->tooltips);
    // It succeeds only while the control has no items, and no extra bytes are stored per item.
    case TCM_SETITEMEXTRA: return t->items.empty() ? TRUE : FALSE;
    case CCM_SETUNICODEFORMAT: return OnSetUnicodeFormat(t, wParam);
    case CCM_GETUNICODEFORMAT: return t->unicodeNotify;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterTabControlClass() {
  // CS_DBLCLKS delivers the double clicks that OnButtonDown treats as clicks.
  RegisterControlClass(WC_TABCONTROLW, &TabProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

}  // namespace commctrl
