// Popup menus on screen: the "#32768" window class (a 3-pixel raised frame
// around the items), the modal loop of TrackPopupMenu(Ex) with mouse and
// keyboard navigation and submenus, and the menu bar of a window (drawing
// and opening its drop-downs).
#include <algorithm>

#include "platform/controls/ctlcommon.h"
#include "platform/controls/menu_internal.h"

namespace ctl {
namespace {

// Width of the raised frame on each side: WM_NCCALCSIZE removes it from the client area, OpenLevel
// adds it twice to the window size, and WM_PRINT shifts client drawing by it.
constexpr int kFrame = 3;
// Column left of the text that holds the check mark; owner-drawn widths get it added too.
constexpr int kCheckArea = 18;
// Column at the right end for the submenu arrow; shortcut text is right-aligned to end just before
// it.
constexpr int kArrowArea = 16;
constexpr int kSeparatorHeight = 8;

// Maps each live "#32768" window to the menu it shows: filled in WM_NCCREATE from the create
// parameter and erased in WM_NCDESTROY. The map is allocated once, never freed, and emptied by the
// registered reset handler.
std::unordered_map<HWND, HMENU>& PopupMenus() {
  static std::unordered_map<HWND, HMENU>* m = [] {
    auto* p = new std::unordered_map<HWND, HMENU>();
    AddResetHandler([p] { p->clear(); });
    return p;
  }();
  return *m;
}

HFONT MenuFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// The taller of the font's line height plus 6 and SM_CYMENU minus 1; every plain text item of a
// popup gets this height.
int TextItemHeight() {
  MeasureDC m(MenuFont());
  return std::max(m.LineHeight() + 6, GetSystemMetrics(SM_CYMENU) - 1);
}

// An item with a submenu reports its submenu handle, converted to an integer, as its id in the
// measure and draw structures; every other item reports its command id.
UINT ItemCommand(const MenuItem& it) { return it.sub ? UINT(reinterpret_cast<uintptr_t>(it.sub)) : it.id; }

// Splits "Text\tShortcut".
void SplitTab(const std::u16string& s, std::u16string* text, std::u16string* accel) {
  size_t t = s.find(u'\t');
  *text = t == std::u16string::npos ? s : s.substr(0, t);
  *accel = t == std::u16string::npos ? u"" : s.substr(t + 1);
}

// Returns the character after the first single "&", upper-cased for ASCII letters, or 0; "&&" is
// skipped and a trailing "&" is never read, so "Save && &Quit" gives 'Q'.
char16_t Mnemonic(const std::u16string& s) {
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] == u'&') {
      if (s[i + 1] == u'&') {
        ++i;
        continue;
      }
      char16_t c = s[i + 1];
      if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
      return c;
    }
  }
  return 0;
}

// Stacks the items from y = 0 in popup client coordinates, each as tall as its kind needs, then
// gives all of them the widest width (at least 60) and stores the total in m->size. OpenLevel runs
// it before every show, so items changed in WM_INITMENUPOPUP are measured.
void LayoutPopup(HMENU menu, HWND owner) {
  Menu* m = M(menu);
  if (!m) return;
  MeasureDC md(MenuFont());
  int textH = TextItemHeight();
  int y = 0, width = 60;
  for (MenuItem& it : m->items) {
    int h = textH, w = 0;
    // The owner may change itemHeight and itemWidth; without an owner no message is sent.
    if (it.type & MFT_OWNERDRAW) {  // an owner-drawn separator is measured by its owner too
      MEASUREITEMSTRUCT mis;
      mis.CtlType = ODT_MENU;
      mis.itemID = ItemCommand(it);
      mis.itemHeight = UINT(textH);
      mis.itemData = it.data;
      if (owner) SendMessageW(owner, WM_MEASUREITEM, 0, LPARAM(&mis));
      h = int(mis.itemHeight);
      w = int(mis.itemWidth) + kCheckArea;  // room for the check mark, as the platform leaves it
    } else if (IsSeparator(it)) {
      h = kSeparatorHeight;
    } else {
      std::u16string text, accel;
      SplitTab(it.text, &text, &accel);
      RECT r{0, 0, 1000, 100};
      DrawTextW(md.dc(), text.c_str(), int(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
      // Check column, text, arrow column and 8 pixels: a 50-pixel text gives 18+50+16+8 = 92, and
      // a 30-pixel shortcut adds 16+30 for 138.
      w = kCheckArea + (r.right - r.left) + kArrowArea + 8;
      if (!accel.empty()) {
        RECT a{0, 0, 1000, 100};
        DrawTextW(md.dc(), accel.c_str(), int(accel.size()), &a, DT_SINGLELINE | DT_CALCRECT);
        w += 16 + (a.right - a.left);
      }
    }
    it.rect = RECT{0, y, 0, y + h};
    y += h;
    width = std::max(width, w);
  }
  // The common width is known only after the first pass, so right edges are set in a second one.
  for (MenuItem& it : m->items) it.rect.right = width;
  m->size = SIZE{width, y};
  m->layoutValid = true;
}

// Whether accelerator underlines are hidden now (see the tracker's cues).
bool CuesHidden();

// The ODS_* state of an owner-drawn item.
UINT OwnerDrawBits(const MenuItem& it, bool selected) {
  // Maps the item's state bits one to one onto ODS_* bits, adding ODS_SELECTED for the highlighted
  // item and ODS_NOACCEL while underlines are hidden.
  return (selected ? ODS_SELECTED : 0) | ((it.state & MF_GRAYED) ? ODS_GRAYED : 0) |
         ((it.state & MF_DISABLED) ? ODS_DISABLED : 0) | ((it.state & MF_CHECKED) ? ODS_CHECKED : 0) |
         ((it.state & MF_DEFAULT) ? ODS_DEFAULT : 0) | (CuesHidden() ? ODS_NOACCEL : 0);
}

// Disabled text takes the gray color even when selected; bar items are centered and popup items
// left-aligned, and with cues hidden the "&" prefixes are consumed without an underline.
void DrawItemText(HDC dc, const MenuItem& it, RECT r, bool selected, bool bar) {
  std::u16string text, accel;
  SplitTab(it.text, &text, &accel);
  bool disabled = IsDisabled(it);
  SetBkMode(dc, TRANSPARENT);
  COLORREF fg = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_MENUTEXT);
  if (disabled) fg = GetSysColor(COLOR_GRAYTEXT);
  SetTextColor(dc, fg);
  UINT fmt = DT_SINGLELINE | DT_VCENTER | (bar ? DT_CENTER : DT_LEFT) | (CuesHidden() ? DT_HIDEPREFIX : 0);
  DrawTextW(dc, text.c_str(), int(text.size()), &r, fmt);
  if (!accel.empty()) {
    RECT a = r;
    a.right -= kArrowArea;
    DrawTextW(dc, accel.c_str(), int(accel.size()), &a, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  }
}

// selected is a position or -1, and a separator never shows as selected. With fillBackground false
// the unselected items keep the background that WM_ERASEBKGND already filled.
void PaintPopupItems(HWND owner, HMENU menu, HDC dc, int selected, bool fillBackground) {
  Menu* m = M(menu);
  if (!m) return;
  SelectObject(dc, MenuFont());
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    RECT r = it.rect;
    bool sel = int(i) == selected && !IsSeparator(it);
    if (it.type & MFT_OWNERDRAW) {
      DRAWITEMSTRUCT dis;
      dis.CtlType = ODT_MENU;
      dis.itemID = ItemCommand(it);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = OwnerDrawBits(it, sel);
      // For ODT_MENU the window field carries the menu handle, which lets the owner tell menus
      // apart.
      dis.hwndItem = reinterpret_cast<HWND>(menu);
      dis.hDC = dc;
      dis.rcItem = r;
      dis.itemData = it.data;
      if (owner) {
        // The owner's drawing may leave objects or modes in the DC; SaveDC and RestoreDC put them
        // back before the next item.
        int saved = SaveDC(dc);
        SendMessageW(owner, WM_DRAWITEM, 0, LPARAM(&dis));
        RestoreDC(dc, saved);
      }
      continue;
    }
    if (IsSeparator(it)) {
      if (fillBackground) FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
      // A two-pixel band through the middle of the separator's rectangle; only its top edge gets
      // the etched line.
      RECT line{r.left + 1, r.top + (r.bottom - r.top) / 2 - 1, r.right - 1, r.top + (r.bottom - r.top) / 2 + 1};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      continue;
    }
    if (sel) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    else if (fillBackground) FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
    if (it.state & MF_CHECKED) {
      RECT c{r.left, r.top, r.left + kCheckArea, r.bottom};
      // The check box is at most 13 pixels and centered in the check column: a 20-pixel item gives
      // s = 13, a left offset of (18-13)/2 = 2 and a top offset of (20-13)/2 = 3.
      int s = std::min<int>(13, r.bottom - r.top);
      RECT box{c.left + (kCheckArea - s) / 2, c.top + (c.bottom - c.top - s) / 2, 0, 0};
      box.right = box.left + s;
      box.bottom = box.top + s;
      DrawFrameControl(dc, &box, DFC_MENU, (it.type & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK);
    }
    RECT tr{r.left + kCheckArea, r.top, r.right - 4, r.bottom};
    // The default item uses a bold copy of the menu font, created and deleted on every paint.
    if (it.state & MF_DEFAULT) {
      LOGFONTW lf;
      GetObjectW(MenuFont(), sizeof(lf), &lf);
      lf.lfWeight = FW_BOLD;
      HFONT bold = CreateFontIndirectW(&lf);
      HGDIOBJ old = SelectObject(dc, bold);
      DrawItemText(dc, it, tr, sel, false);
      SelectObject(dc, old);
      DeleteObject(bold);
    } else {
      DrawItemText(dc, it, tr, sel, false);
    }
    if (it.sub) {
      int s = std::min<int>(13, r.bottom - r.top);
      // The arrow square starts at the left of the arrow column and is centered vertically like
      // the check box.
      RECT a{r.right - kArrowArea, r.top + (r.bottom - r.top - s) / 2, r.right - kArrowArea + s, 0};
      a.bottom = a.top + s;
      DrawFrameControl(dc, &a, DFC_MENU, DFCS_MENUARROW);
    }
  }
}

// The raised edge takes the outer two pixels; the one-pixel COLOR_MENU ring at inset 2 fills the
// rest of the 3-pixel frame.
void PaintFrame(HDC dc, int w, int h) {
  RECT r{0, 0, w, h};
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
  RECT in{2, 2, w - 2, h - 2};
  FrameRect(dc, &in, GetSysColorBrush(COLOR_MENU));
}

// --- tracking state -----------------------------------------------------------

struct Level {
  // One open popup window: the menu it shows and its selected position, -1 for none.
  HMENU menu = nullptr;
  HWND wnd = nullptr;
  int sel = -1;
};

// State of one tracking call. levels[0] is the first popup and the back is the innermost; done
// ends RunLoop, cancelled makes the result 0 whatever chosen holds, and switchTo tells RunBar
// which bar item to open next.
struct Tracker {
  HWND owner = nullptr;
  UINT flags = 0;
  bool system = false;
  std::vector<Level> levels;
  bool done = false;
  bool cancelled = false;
  UINT chosen = 0;
  // Menu bar tracking.
  HWND bar = nullptr;
  int barIndex = -1;
  int switchTo = -1;   // another bar item asked for
  // Accelerator underlines shown: always with the keyboard-cues setting on;
  // otherwise once the menu was opened or used with the keyboard.
  bool cues = true;
};

// The innermost tracker running; Track saves the outer one and puts it back, so a nested
// TPM_RECURSE menu leaves the outer state intact. EndMenu, CancelMenuOf, CuesHidden and the
// popup's WM_PAINT read it.
Tracker* gTracker = nullptr;
// KeyMenu sets this only around RunBar, so each drop-down of a keyboard-opened bar session starts
// with underlines shown.
bool gBarByKeyboard = false;  // the bar loop now starting was asked for by a key

// Menu modes under way (a popup's or the menu bar's), counted from before
// WM_ENTERMENULOOP to after WM_EXITMENULOOP.
int gMenuModes = 0;
// Counts one menu mode for its own lifetime; TrackCommon and RunBar hold one for their whole run,
// so the count also drops when they leave early.
struct MenuMode {
  MenuMode() { ++gMenuModes; }
  ~MenuMode() { --gMenuModes; }
  MenuMode(const MenuMode&) = delete;
  MenuMode& operator=(const MenuMode&) = delete;
};

bool KeyboardCuesOn() {
  BOOL on = TRUE;
  SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &on, 0);
  return on != FALSE;
}

// While a menu is tracked the tracker's cues decide; otherwise the system setting does.
bool CuesHidden() { return gTracker ? !gTracker->cues : !KeyboardCuesOn(); }

bool Notifies(const Tracker& t) { return !(t.flags & TPM_NONOTIFY); }

// WM_MENUSELECT goes through the MSGF_MENU filter and, unless notifications
// are off, to the owner.
void MenuSelect(Tracker& t, WPARAM wParam, LPARAM lParam) {
  MSG m;
  m.hwnd = t.owner;
  m.message = WM_MENUSELECT;
  m.wParam = wParam;
  m.lParam = lParam;
  GetCursorPos(&m.pt);
  // The filter sees the message even under TPM_NONOTIFY; its return value is not used here.
  CallMsgFilterW(&m, MSGF_MENU);
  if (Notifies(t) && IsWindow(t.owner)) SendMessageW(t.owner, WM_MENUSELECT, wParam, lParam);
}

// Reports one level's selection. With nothing valid selected it sends item 0 with MF_HILITE;
// otherwise the low word is the position for a submenu item and the command id for others, e.g. a
// submenu at position 2 reports 2, a plain item with id 101 reports 101.
void SelectNotify(Tracker& t, size_t level, bool mouse) {
  Level& L = t.levels[level];
  Menu* m = M(L.menu);
  if (!m) return;
  if (L.sel < 0 || L.sel >= int(m->items.size())) {
    MenuSelect(t, MAKEWPARAM(0, WORD(MF_HILITE | (t.system ? MF_SYSMENU : 0))), LPARAM(L.menu));
    return;
  }
  const MenuItem& it = m->items[size_t(L.sel)];
  // Type and state are merged into the 16-bit flag word, so any bit above 0xFFFF is dropped.
  WORD flags = WORD((it.type | it.state | MF_HILITE) & 0xFFFF);
  if (it.sub) flags |= MF_POPUP;
  if (mouse) flags |= MF_MOUSESELECT;
  if (t.system) flags |= MF_SYSMENU;
  WORD item = it.sub ? WORD(L.sel) : WORD(it.id);
  MenuSelect(t, MAKEWPARAM(item, flags), LPARAM(L.menu));
}

// Invalidates with erase and paints at once, so a new selection shows before the loop takes the
// next message.
void Repaint(HWND wnd) {
  if (!wnd || !IsWindow(wnd)) return;
  InvalidateRect(wnd, nullptr, TRUE);
  UpdateWindow(wnd);
}

// Pops from the innermost level outward until keep levels remain (0 closes all of them),
// destroying each window and sending WM_UNINITMENUPOPUP for each.
void CloseLevelsAbove(Tracker& t, size_t keep) {
  while (t.levels.size() > keep) {
    Level L = t.levels.back();
    t.levels.pop_back();
    if (L.wnd && IsWindow(L.wnd)) DestroyWindow(L.wnd);
    if (Notifies(t) && IsWindow(t.owner))
      SendMessageW(t.owner, WM_UNINITMENUPOPUP, WPARAM(L.menu), MAKELPARAM(0, t.system ? MF_SYSMENU : 0));
  }
}

// Shows a popup level. (x, y) is the wanted top-left corner (or the
// anchor per the alignment flags for the first level); alt is the place
// to use when the menu does not fit to the right.
bool OpenLevel(Tracker& t, HMENU menu, int x, int y, int altX, UINT align, int itemIndex) {
  // WM_INITMENUPOPUP comes first so the owner can still change the items; an empty or unknown menu
  // then opens nothing and returns false.
  if (Notifies(t) && IsWindow(t.owner))
    SendMessageW(t.owner, WM_INITMENUPOPUP, WPARAM(menu), MAKELPARAM(WORD(itemIndex), t.system ? 1 : 0));
  Menu* m = M(menu);
  if (!m || m->items.empty()) return false;
  LayoutPopup(menu, t.owner);
  // The window is the laid-out client size plus the frame on both sides.
  int w = m->size.cx + 2 * kFrame, h = m->size.cy + 2 * kFrame;
  if (align & TPM_CENTERALIGN) x -= w / 2;
  else if (align & TPM_RIGHTALIGN) x -= w;
  if (align & TPM_VCENTERALIGN) y -= h / 2;
  else if (align & TPM_BOTTOMALIGN) y -= h;
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // altX equal to INT32_MIN means there is no alternative. A submenu that would pass the right
  // screen edge is placed to end at altX, left of its parent: with an 800-pixel screen, x = 700, w
  // = 150 and altX = 402 it moves to 252; otherwise it is pinned to the right edge.
  if (x + w > sw) x = altX != INT32_MIN ? altX - w : sw - w;
  if (y + h > sh) y = sh - h;
  x = std::max(0, x);
  y = std::max(0, y);
  // The menu handle is the create parameter, which WM_NCCREATE stores in PopupMenus.
  HWND wnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"#32768", nullptr, WS_POPUP | WS_CLIPSIBLINGS, x, y, w,
                             h, t.owner, nullptr, nullptr, menu);
  if (!wnd) return false;
  Level L;
  L.menu = menu;
  L.wnd = wnd;
  t.levels.push_back(L);
  // Shown without activation, so the owner stays the active window.
  ShowWindow(wnd, SW_SHOWNOACTIVATE);
  UpdateWindow(wnd);
  return true;
}

void OpenSubmenu(Tracker& t, size_t level, bool selectFirst);

void Select(Tracker& t, size_t level, int index, bool mouse) {
  if (level >= t.levels.size()) return;
  // Every level deeper than level closes before the comparison, even when index is already
  // selected; repaint and notification happen only when the selection changes.
  if (t.levels.size() > level + 1) CloseLevelsAbove(t, level + 1);
  Level& L = t.levels[level];
  if (L.sel == index) return;
  L.sel = index;
  Repaint(L.wnd);
  SelectNotify(t, level, mouse);
}

// Nothing opens for a disabled item, one without a submenu, or a submenu that already is the next
// level. The new level starts at the item's right edge, overlapping the parent by 2 pixels, with
// the parent's left edge plus 2 as the place to flip to; selectFirst selects its first
// non-separator item.
void OpenSubmenu(Tracker& t, size_t level, bool selectFirst) {
  Level& L = t.levels[level];
  Menu* m = M(L.menu);
  if (!m || L.sel < 0) return;
  const MenuItem& it = m->items[size_t(L.sel)];
  if (!it.sub || IsDisabled(it)) return;
  if (t.levels.size() > level + 1 && t.levels[level + 1].menu == it.sub) return;
  CloseLevelsAbove(t, level + 1);
  RECT wr;
  GetWindowRect(L.wnd, &wr);
  // E.g. a parent window at left 100 with 120-pixel items gives x = 100 + 3 + 120 - 2 = 221; the
  // top is the parent window's top plus the item's client top.
  int x = wr.left + kFrame + it.rect.right - 2;
  int y = wr.top + it.rect.top;
  int sel = L.sel;
  if (!OpenLevel(t, it.sub, x, y, wr.left + 2, 0, sel)) return;
  if (selectFirst) {
    Menu* sm = M(t.levels.back().menu);
    for (size_t i = 0; sm && i < sm->items.size(); ++i)
      if (!IsSeparator(sm->items[i])) {
        Select(t, t.levels.size() - 1, int(i), false);
        break;
      }
  }
}

// The level and item under a screen point; false when the point is outside
// every menu window.
bool HitTest(Tracker& t, POINT pt, size_t* level, int* index) {
  for (size_t k = t.levels.size(); k-- > 0;) {
    RECT wr;
    if (!GetWindowRect(t.levels[k].wnd, &wr) || !PtInRect(&wr, pt)) continue;
    *level = k;
    *index = -1;
    POINT c = pt;
    ScreenToClient(t.levels[k].wnd, &c);
    Menu* m = M(t.levels[k].menu);
    for (size_t i = 0; m && i < m->items.size(); ++i)
      if (PtInRect(&m->items[i].rect, c) && !IsSeparator(m->items[i])) *index = int(i);
    return true;
  }
  return false;
}

// Separators and disabled items do nothing; a submenu item opens its submenu, selecting its first
// entry when the keyboard chose it; any other item records its id and ends the loop.
void Choose(Tracker& t, size_t level, int index, bool mouse) {
  Menu* m = M(t.levels[level].menu);
  if (!m || index < 0 || index >= int(m->items.size())) return;
  const MenuItem& it = m->items[size_t(index)];
  if (IsSeparator(it) || IsDisabled(it)) return;
  if (it.sub) {
    Select(t, level, index, mouse);
    OpenSubmenu(t, level, !mouse);
    return;
  }
  t.chosen = it.id;
  t.done = true;
}

// Moves from `from` in direction dir, wrapping and skipping separators; from -1 starts at the
// first item going down or the last going up. With items {A, separator, B}, from 0 and dir 1 gives
// 2; an empty menu or one of only separators gives -1.
int Step(Menu* m, int from, int dir) {
  int n = int(m->items.size());
  if (n == 0) return -1;
  int i = from;
  for (int k = 0; k < n; ++k) {
    i = (i < 0) ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
    if (!IsSeparator(m->items[size_t(i)])) return i;
  }
  return -1;
}

// --- menu bar geometry ----------------------------------------------------------

// The menu band in window coordinates.
// Bitmap items of the bar: the icon of a maximised document's system menu,
// its minimise, restore and close boxes, or a bitmap of the program's.
int BarBitmapWidth(const MenuItem& it, int bandHeight) {
  // The system icon takes the band height plus 2, the caption boxes SM_CXMENUSIZE, a real bitmap
  // its width plus 8, and an item with no usable bitmap no width at all.
  if (it.bitmap == HBMMENU_SYSTEM) return bandHeight + 2;
  if (it.bitmap == HBMMENU_MBAR_RESTORE || it.bitmap == HBMMENU_MBAR_MINIMIZE || it.bitmap == HBMMENU_MBAR_CLOSE ||
      it.bitmap == HBMMENU_MBAR_CLOSE_D || it.bitmap == HBMMENU_MBAR_MINIMIZE_D)
    return GetSystemMetrics(SM_CXMENUSIZE);
  BITMAP bm;
  if (it.bitmap && GetObjectW(it.bitmap, sizeof bm, &bm)) return bm.bmWidth + 8;
  return 0;
}

void DrawBarBitmap(HDC dc, const MenuItem& it, bool hot) {
  RECT r = it.rect;
  if (it.bitmap == HBMMENU_SYSTEM) {
    // For HBMMENU_SYSTEM the item's data holds the document window; its icon comes from
    // WM_GETICON, then the class small icon, then the class icon, and a small drawn window stands
    // in when there is none.
    HWND doc = reinterpret_cast<HWND>(it.data);
    HICON icon = IsWindow(doc) ? reinterpret_cast<HICON>(SendMessageW(doc, WM_GETICON, ICON_SMALL2, 0)) : nullptr;
    if (!icon && IsWindow(doc)) icon = reinterpret_cast<HICON>(GetClassLongPtrW(doc, GCLP_HICONSM));
    if (!icon && IsWindow(doc)) icon = reinterpret_cast<HICON>(GetClassLongPtrW(doc, GCLP_HICON));
    int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
    int x = r.left + (r.right - r.left - cx) / 2, y = r.top + (r.bottom - r.top - cy) / 2;
    if (icon) {
      DrawIconEx(dc, x, y, icon, cx, cy, 0, nullptr, DI_NORMAL);
    } else {
      // A small window: frame, title bar and page.
      RECT o{x + 1, y + 2, x + cx - 1, y + cy - 2};
      FrameRect(dc, &o, GetSysColorBrush(COLOR_BTNTEXT));
      RECT title{o.left + 1, o.top + 1, o.right - 1, o.top + 4};
      FillRect(dc, &title, GetSysColorBrush(COLOR_ACTIVECAPTION));
      RECT page{o.left + 1, title.bottom, o.right - 1, o.bottom - 1};
      FillRect(dc, &page, GetSysColorBrush(COLOR_WINDOW));
    }
    return;
  }
  // Maps the caption-box bitmaps to frame-control kinds; UINT(-1) marks an ordinary bitmap, drawn
  // further down.
  UINT kind = it.bitmap == HBMMENU_MBAR_RESTORE                                       ? DFCS_CAPTIONRESTORE
              : (it.bitmap == HBMMENU_MBAR_MINIMIZE || it.bitmap == HBMMENU_MBAR_MINIMIZE_D) ? DFCS_CAPTIONMIN
              : (it.bitmap == HBMMENU_MBAR_CLOSE || it.bitmap == HBMMENU_MBAR_CLOSE_D)       ? DFCS_CAPTIONCLOSE
                                                                                              : UINT(-1);
  if (kind != UINT(-1)) {
    RECT b{r.left + 1, r.top + 2, r.right - 1, r.bottom - 1};
    // The _D variants always draw inactive, as does a disabled item.
    bool off = IsDisabled(it) || it.bitmap == HBMMENU_MBAR_CLOSE_D || it.bitmap == HBMMENU_MBAR_MINIMIZE_D;
    DrawFrameControl(dc, &b, DFC_CAPTION, kind | (hot ? DFCS_PUSHED : 0) | (off ? DFCS_INACTIVE : 0));
    return;
  }
  BITMAP bm;
  if (!it.bitmap || !GetObjectW(it.bitmap, sizeof bm, &bm)) return;
  if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, it.bitmap);
  // Drawn 4 pixels in from the left and centered vertically; only the highlight fill marks a hot
  // bitmap.
  BitBlt(dc, r.left + 4, r.top + (r.bottom - r.top - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

// The band is SM_CYMENU tall and ends where the client area, with any client or static edge,
// begins, in window coordinates; left is that inner edge, widened over a left-side scroll bar, and
// right mirrors it from the window's right end. E.g. a 300-pixel window whose client origin is 4
// right and 30 below its window origin gives left 4, right 296, bottom 30.
RECT BarRect(HWND hwnd) {
  RECT wr, cr;
  GetWindowRect(hwnd, &wr);
  GetClientRect(hwnd, &cr);
  POINT o{0, 0};
  ClientToScreen(hwnd, &o);
  int edge = (ExStyleOf(hwnd) & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0;
  if (ExStyleOf(hwnd) & WS_EX_STATICEDGE) edge += GetSystemMetrics(SM_CXBORDER);
  int left = o.x - wr.left - edge;
  if ((StyleOf(hwnd) & WS_VSCROLL) && (ExStyleOf(hwnd) & WS_EX_LEFTSCROLLBAR)) left -= GetSystemMetrics(SM_CXVSCROLL);
  int bottom = o.y - wr.top - edge;
  int right = (wr.right - wr.left) - left;
  return RECT{left, bottom - GetSystemMetrics(SM_CYMENU), right, bottom};
}

// Lays the items in one row from the band's left edge without wrapping, each one pixel shorter
// than the band; owner-drawn bar items are measured by the window itself. From the first
// right-justified item on, the rest shift right by the space left after the last item: band end
// 296, last item end 200 moves them 96; nothing moves when the row overflows.
void LayoutBar(HWND hwnd, HMENU menu) {
  Menu* m = M(menu);
  if (!m) return;
  RECT band = BarRect(hwnd);
  MeasureDC md(MenuFont());
  int x = band.left;
  for (MenuItem& it : m->items) {
    int w;
    if (it.type & MFT_OWNERDRAW) {
      MEASUREITEMSTRUCT mis;
      mis.CtlType = ODT_MENU;
      mis.itemID = ItemCommand(it);
      mis.itemHeight = UINT(band.bottom - band.top);
      mis.itemData = it.data;
      SendMessageW(hwnd, WM_MEASUREITEM, 0, LPARAM(&mis));
      w = int(mis.itemWidth);
    } else if (it.type & MFT_BITMAP) {
      w = BarBitmapWidth(it, band.bottom - band.top);
    } else {
      RECT r{0, 0, 1000, 100};
      DrawTextW(md.dc(), it.text.c_str(), int(it.text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
      w = (r.right - r.left) + 12;
    }
    it.rect = RECT{x, band.top, x + w, band.bottom - 1};
    x += w;
  }
  // From the first right-justified item on, the items stand at the right end.
  auto first = std::find_if(m->items.begin(), m->items.end(),
                            [](const MenuItem& it) { return (it.type & MFT_RIGHTJUSTIFY) != 0; });
  if (first != m->items.end()) {
    int dx = band.right - m->items.back().rect.right;
    if (dx > 0)
      for (auto it = first; it != m->items.end(); ++it) OffsetRect(&it->rect, dx, 0);
  }
  m->layoutValid = true;
}

// Converts the screen point to window coordinates and lays the bar out again before testing, so
// the answer follows the current window size; -1 when no item holds the point.
int BarItemAt(HWND hwnd, HMENU menu, POINT screen) {
  Menu* m = M(menu);
  if (!m) return -1;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  POINT p{screen.x - wr.left, screen.y - wr.top};
  LayoutBar(hwnd, menu);
  for (size_t i = 0; i < m->items.size(); ++i)
    if (PtInRect(&m->items[i].rect, p)) return int(i);
  return -1;
}

// Only one bar item of one window is drawn pressed at a time; gBarHotWnd is null when none is.
int gBarHot = -1;  // the bar item drawn pressed while its drop-down is open
HWND gBarHotWnd = nullptr;

// --- the loop ---------------------------------------------------------------------

bool IsMenuWindow(Tracker& t, HWND h) {
  for (auto& L : t.levels)
    if (L.wnd == h) return true;
  return false;
}

// Keys act on the innermost level. Up and Down wrap, Home and End go to the first and last item,
// Right opens a submenu or in a bar menu asks for the next bar item, Left closes the innermost
// level or asks for the previous bar item, Return chooses, and Escape closes one level or cancels
// at the first.
void HandleKey(Tracker& t, WPARAM vk) {
  if (t.levels.empty()) return;
  size_t top = t.levels.size() - 1;
  Level& L = t.levels[top];
  Menu* m = M(L.menu);
  if (!m) return;
  switch (vk) {
    case VK_DOWN:
      Select(t, top, Step(m, L.sel, 1), false);
      break;
    case VK_UP:
      Select(t, top, Step(m, L.sel, -1), false);
      break;
    case VK_HOME:
      Select(t, top, Step(m, -1, 1), false);
      break;
    case VK_END:
      Select(t, top, Step(m, -1, -1), false);
      break;
    case VK_RIGHT:
      if (L.sel >= 0 && m->items[size_t(L.sel)].sub) {
        OpenSubmenu(t, top, true);
      } else if (t.bar) {
        Menu* bm = M(GetMenu(t.bar));
        // Wraps past the last bar item: barIndex 4 of 5 items asks for 0.
        if (bm && !bm->items.empty()) t.switchTo = (t.barIndex + 1) % int(bm->items.size());
        t.cancelled = true;
        t.done = true;
      }
      break;
    case VK_LEFT:
      if (top > 0) {
        CloseLevelsAbove(t, top);
        Repaint(t.levels.back().wnd);
      } else if (t.bar) {
        Menu* bm = M(GetMenu(t.bar));
        if (bm && !bm->items.empty())
          t.switchTo = (t.barIndex + int(bm->items.size()) - 1) % int(bm->items.size());
        t.cancelled = true;
        t.done = true;
      }
      break;
    case VK_RETURN:
      if (L.sel >= 0) Choose(t, top, L.sel, false);
      break;
    case VK_ESCAPE:
      if (top > 0) {
        CloseLevelsAbove(t, top);
        Repaint(t.levels.back().wnd);
      } else {
        t.cancelled = true;
        t.done = true;
      }
      break;
    default:
      break;
  }
}

// Control characters are ignored and ASCII letters upper-cased before they are matched with the
// mnemonics of the innermost level. No match asks the owner with WM_MENUCHAR, and nothing happens
// under TPM_NONOTIFY; one match chooses at once; several move the selection to the next match
// after the current one, wrapping: with matches at 1 and 4, selection 1 goes to 4 and 4 back to 1.
void HandleChar(Tracker& t, char16_t c) {
  if (t.levels.empty() || c < 0x20) return;
  size_t top = t.levels.size() - 1;
  Menu* m = M(t.levels[top].menu);
  if (!m) return;
  char16_t up = (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
  std::vector<int> hits;
  for (size_t i = 0; i < m->items.size(); ++i)
    if (!IsSeparator(m->items[i]) && Mnemonic(m->items[i].text) == up) hits.push_back(int(i));
  if (hits.empty() && Notifies(t) && IsWindow(t.owner)) {
    LRESULT r = SendMessageW(t.owner, WM_MENUCHAR, MAKEWPARAM(c, t.system ? MF_SYSMENU : MF_POPUP),
                             LPARAM(t.levels[top].menu));
    WORD how = HIWORD(r);
    int idx = LOWORD(r);
    if (how == MNC_CLOSE) {
      t.cancelled = true;
      t.done = true;
    } else if (how == MNC_EXECUTE && idx < int(m->items.size())) {
      Choose(t, top, idx, false);
    } else if (how == MNC_SELECT && idx < int(m->items.size())) {
      Select(t, top, idx, false);
    }
    return;
  }
  if (hits.size() == 1) {
    Select(t, top, hits[0], false);
    Choose(t, top, hits[0], false);
  } else if (!hits.empty()) {
    auto next = std::find_if(hits.begin(), hits.end(), [&](int i) { return i > t.levels[top].sel; });
    Select(t, top, next == hits.end() ? hits[0] : *next, false);
  }
}

bool IsMouseMessage(UINT msg) {
  return (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) || (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK);
}

// While the menu is up it owns the mouse: a mouse message aimed at any
// window, over its client area or its frame, becomes the client form of that
// message for the menu window under the point (the innermost level when the
// point is outside every menu), carrying the screen point. The filters and
// the loop see it so.
void ToMenuMouse(Tracker& t, MSG& m) {
  // Non-client messages already carry screen coordinates but have a hit-test code in wParam, so
  // the button and modifier bits are rebuilt from the key state; client messages are converted
  // from their window's client coordinates.
  POINT pt{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
  if (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK) {
    // E.g. WM_NCLBUTTONDOWN becomes WM_LBUTTONDOWN, because both ranges list their messages in the
    // same order.
    m.message = m.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
    WPARAM keys = 0;
    if (GetKeyState(VK_LBUTTON) < 0) keys |= MK_LBUTTON;
    if (GetKeyState(VK_RBUTTON) < 0) keys |= MK_RBUTTON;
    if (GetKeyState(VK_MBUTTON) < 0) keys |= MK_MBUTTON;
    if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
    m.wParam = keys;
  } else if (m.hwnd) {
    ClientToScreen(m.hwnd, &pt);
  }
  // Packing through SHORT keeps negative screen coordinates, which GET_X_LPARAM and GET_Y_LPARAM
  // read back as signed values.
  m.lParam = MAKELPARAM(WORD(SHORT(pt.x)), WORD(SHORT(pt.y)));
  HWND under = nullptr;
  for (size_t k = t.levels.size(); k-- > 0 && !under;) {
    RECT wr;
    if (GetWindowRect(t.levels[k].wnd, &wr) && PtInRect(&wr, pt)) under = t.levels[k].wnd;
  }
  if (!under && !t.levels.empty()) under = t.levels.back().wnd;
  m.hwnd = under;
}

// Runs the loop until a choice, a cancel or a click outside.
void RunLoop(Tracker& t) {
  // A right-button release chooses only when TPM_RIGHTBUTTON was given.
  bool rightButton = (t.flags & TPM_RIGHTBUTTON) != 0;
  while (!t.done) {
    MSG m;
    // Messages are only peeked at first, so a press meant for another window can stay queued for
    // the program after the menu closes. With the queue empty the owner gets one WM_ENTERIDLE, and
    // the loop waits only if that call neither ended the menu nor left a message.
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) {
      if (Notifies(t) && IsWindow(t.owner) && !t.levels.empty())
        SendMessageW(t.owner, WM_ENTERIDLE, MSGF_MENU, LPARAM(t.levels.back().wnd));
      if (t.done) break;
      if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) WaitMessage();
      continue;
    }
    // PM_NOREMOVE leaves the WM_QUIT in the queue.
    if (m.message == WM_QUIT) {
      t.cancelled = true;
      break;  // stays queued for the program's loop
    }
    bool button = m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_MBUTTONDOWN ||
                  m.message == WM_NCLBUTTONDOWN || m.message == WM_NCRBUTTONDOWN || m.message == WM_NCMBUTTONDOWN ||
                  m.message == WM_LBUTTONDBLCLK || m.message == WM_RBUTTONDBLCLK || m.message == WM_NCLBUTTONDBLCLK;
    // A press outside every menu window ends tracking as cancelled.
    if (button && !IsMenuWindow(t, m.hwnd)) {
      POINT pt;
      if (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK) {
        pt = POINT{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
      } else {
        pt = POINT{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
        ClientToScreen(m.hwnd, &pt);
      }
      // A left press on an item of the bar is removed from the queue; on another item it becomes a
      // request to open that item, and on the item already open it only closes the drop-down.
      if (t.bar && m.hwnd == t.bar && m.message == WM_NCLBUTTONDOWN) {
        int k = BarItemAt(t.bar, GetMenu(t.bar), pt);
        if (k >= 0) {
          PeekMessageW(&m, nullptr, m.message, m.message, PM_REMOVE);
          if (k != t.barIndex) t.switchTo = k;
          t.cancelled = true;
          t.done = true;
          break;
        }
      }
      // A click outside every menu window ends the menu and stays queued.
      t.cancelled = true;
      t.done = true;
      break;
    }
    // Only now is the message removed; if it is gone the loop starts over.
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) continue;
    if (IsMouseMessage(m.message)) ToMenuMouse(t, m);
    // The filter sees a mouse message already in its menu form.
    if (CallMsgFilterW(&m, MSGF_MENU)) continue;  // a filter took it
    switch (m.message) {
      case WM_MOUSEMOVE:
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDBLCLK: {
        POINT pt{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
        size_t level;
        int index;
        // A point outside every menu changes no selection; in a bar menu a move over another bar
        // item switches to it.
        if (!HitTest(t, pt, &level, &index)) {
          if (m.message == WM_MOUSEMOVE && t.bar) {
            // Gliding over another bar item opens its drop-down.
            int k = BarItemAt(t.bar, GetMenu(t.bar), pt);
            if (k >= 0 && k != t.barIndex) {
              t.switchTo = k;
              t.cancelled = true;
              t.done = true;
            }
          }
          break;  // mouse input of other windows is eaten while the menu is up
        }
        // Moves and presses select the item under the point and open its submenu without selecting
        // inside it; over the innermost level's frame or a separator they clear its selection,
        // while on outer levels the selection stays.
        if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN) {
          if (index >= 0) {
            Select(t, level, index, true);
            OpenSubmenu(t, level, false);
          } else if (level + 1 == t.levels.size()) {
            Select(t, level, -1, true);
          }
        } else if (m.message == WM_LBUTTONUP || (m.message == WM_RBUTTONUP && rightButton)) {
          if (index >= 0) Choose(t, level, index, true);
        }
        break;
      }
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        // The first key press turns underlines on for every open level and for the bar.
        if (!t.cues) {
          // The keyboard is in use: the underlines show from now on.
          t.cues = true;
          for (auto& L : t.levels) Repaint(L.wnd);
          if (t.bar) DrawMenuBar(t.bar);
        }
        // Alt or F10 cancels the whole menu rather than reaching HandleKey.
        if (m.wParam == VK_MENU || m.wParam == VK_F10) {
          t.cancelled = true;
          t.done = true;
          break;
        }
        HandleKey(t, m.wParam);
        // TranslateMessage produces the WM_CHAR that HandleChar matches against the mnemonics.
        TranslateMessage(&m);
        break;
      case WM_CHAR:
      case WM_SYSCHAR:
        HandleChar(t, char16_t(m.wParam));
        break;
      case WM_KEYUP:
      case WM_SYSKEYUP:
        break;
      // Everything else, such as paint and timer messages, is dispatched as usual while the menu
      // is up.
      default:
        DispatchMessageW(&m);
        break;
    }
  }
}

// Tracks one popup menu; returns the chosen command (0 when cancelled).
UINT Track(Tracker& t, HMENU menu, int x, int y, UINT align, const RECT* exclude) {
  (void)exclude;
  // The first level opens before gTracker points at this tracker, so its first paint, done inside
  // OpenLevel, still sees the outer tracker or none and shows no selection.
  if (!OpenLevel(t, menu, x, y, INT32_MIN, align, 0)) return 0;
  Tracker* outer = gTracker;
  gTracker = &t;
  if (t.bar) {
    // A menu opened from the bar starts with its first item selected.
    Menu* m = M(menu);
    if (m) Select(t, 0, Step(m, -1, 1), false);
  }
  RunLoop(t);
  // The outer tracker comes back first; then every level closes, whether the loop chose or
  // cancelled.
  gTracker = outer;
  CloseLevelsAbove(t, 0);
  // cancelled wins, so EndMenu or an outside click yields 0 even after a choice was recorded.
  return t.cancelled ? 0 : t.chosen;
}

LRESULT PopupMenuProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      // The create parameter is the menu handle OpenLevel passed; without one the window maps to
      // null.
      PopupMenus()[hwnd] = cs ? static_cast<HMENU>(cs->lpCreateParams) : nullptr;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    case WM_NCDESTROY:
      PopupMenus().erase(hwnd);
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_NCCALCSIZE: {
      auto* r = reinterpret_cast<RECT*>(lParam);  // also the first rectangle of NCCALCSIZE_PARAMS
      // Removing kFrame from each side leaves the frame to WM_NCPAINT.
      if (r) InflateRect(r, -kFrame, -kFrame);
      return 0;
    }
    case WM_NCHITTEST:
      // The whole window counts as client, so presses on the frame arrive as client messages.
      return HTCLIENT;
    case WM_MOUSEACTIVATE:
      // Clicking a menu never activates it, so the owner stays the active window.
      return MA_NOACTIVATE;
    case WM_NCPAINT: {
      HDC dc = GetWindowDC(hwnd);
      if (!dc) return 0;
      RECT wr;
      GetWindowRect(hwnd, &wr);
      PaintFrame(dc, wr.right - wr.left, wr.bottom - wr.top);
      ReleaseDC(hwnd, dc);
      return 0;
    }
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(reinterpret_cast<HDC>(wParam), &rc, GetSysColorBrush(COLOR_MENU));
      return 1;
    }
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      PaintScope ps(hwnd, msg == WM_PRINTCLIENT ? wParam : wParam);
      HMENU menu = PopupMenus()[hwnd];
      int sel = -1;
      HWND owner = GetWindow(hwnd, GW_OWNER);
      // The selection comes from the tracker level that owns this window, and owner-drawn items go
      // to the tracker's owner; with no tracker the window's own owner gets them.
      if (gTracker) {
        for (auto& L : gTracker->levels)
          if (L.wnd == hwnd) sel = L.sel;
        owner = gTracker->owner;
      }
      // Items fill their own background only for WM_PRINTCLIENT with PRF_ERASEBKGND; for WM_PAINT
      // the unselected background comes from WM_ERASEBKGND.
      if (ps.dc()) PaintPopupItems(owner, menu, ps.dc(), sel, msg == WM_PRINTCLIENT && (lParam & PRF_ERASEBKGND));
      return 0;
    }
    case WM_PRINT: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      if (!dc) return 0;
      RECT wr;
      GetWindowRect(hwnd, &wr);
      // The frame is drawn at the window origin; the viewport then moves by kFrame so client
      // drawing lands inside the frame, and PRF_ERASEBKGND is cleared before WM_PRINTCLIENT
      // because the erase was already sent.
      if (lParam & PRF_NONCLIENT) PaintFrame(dc, wr.right - wr.left, wr.bottom - wr.top);
      if (lParam & (PRF_CLIENT | PRF_ERASEBKGND)) {
        POINT old;
        OffsetViewportOrgEx(dc, kFrame, kFrame, &old);
        if (lParam & PRF_ERASEBKGND) SendMessageW(hwnd, WM_ERASEBKGND, wParam, 0);
        if (lParam & PRF_CLIENT) SendMessageW(hwnd, WM_PRINTCLIENT, wParam, lParam & ~PRF_ERASEBKGND);
        SetViewportOrgEx(dc, old.x, old.y, nullptr);
      }
      return 0;
    }
    case MN_GETHMENU:
      return LRESULT(PopupMenus()[hwnd]);
    // Ends whatever menu is tracked, not only the one this window belongs to.
    case WM_CANCELMODE:
      EndMenu();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Shared by TrackPopupMenuEx, the bar drop-downs and the system menu. It fails with a last error
// for a bad menu or owner, or while another menu mode runs unless TPM_RECURSE is given or this is
// a bar drop-down; it then counts a menu mode for the whole call, releases any capture and sends
// WM_ENTERMENULOOP with TRUE for a popup, FALSE for the bar. Only the alignment bits reach Track.
UINT TrackCommon(HMENU menu, UINT flags, int x, int y, HWND owner, const RECT* exclude, bool system, HWND bar,
                 int barIndex, int* switchTo) {
  if (!M(menu) || !IsWindow(owner)) {
    SetLastError(M(menu) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_MENU_HANDLE);
    return 0;
  }
  // One menu at a time: from the moment a menu mode starts (its
  // WM_ENTERMENULOOP included) until it ends, another popup fails unless it
  // asks to nest. The menu bar's own drop-downs are that mode.
  if (gMenuModes > 0 && !bar && !(flags & TPM_RECURSE)) {
    SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
    return 0;
  }
  MenuMode mode;
  Tracker t;
  t.owner = owner;
  t.flags = flags;
  // With the system setting off, a bar opened with Alt shows underlines from the start, while a
  // mouse-opened menu hides them until the first key.
  t.cues = KeyboardCuesOn() || (bar && gBarByKeyboard);
  t.system = system;
  t.bar = bar;
  t.barIndex = barIndex;
  if (GetCapture()) ReleaseCapture();
  SendMessageW(owner, WM_ENTERMENULOOP, bar ? FALSE : TRUE, 0);
  if (Notifies(t) && !bar) SendMessageW(owner, WM_INITMENU, WPARAM(menu), 0);
  UINT cmd = Track(t, menu, x, y, flags & (TPM_CENTERALIGN | TPM_RIGHTALIGN | TPM_VCENTERALIGN | TPM_BOTTOMALIGN),
                   exclude);
  if (switchTo) *switchTo = t.switchTo;
  // When a bar drop-down ends to open another bar item, the closing WM_MENUSELECT and
  // WM_EXITMENULOOP are left out; otherwise the owner gets the WM_MENUSELECT with 0xFFFF flags and
  // no menu that marks the menu closed, then WM_EXITMENULOOP.
  if (!(switchTo && t.switchTo >= 0)) {
    MenuSelect(t, MAKEWPARAM(0, 0xFFFF), 0);
    if (IsWindow(owner)) SendMessageW(owner, WM_EXITMENULOOP, bar ? FALSE : TRUE, 0);
  }
  return cmd;
}

// Lays the bar out again, fills the band with COLOR_MENU and draws each item; an item is hot when
// it is this window's pressed bar item or has MF_HILITE. Owner-drawn bar items are drawn by the
// window itself.
void DrawBarItems(HWND hwnd, HMENU menu, HDC dc) {
  Menu* m = M(menu);
  if (!m) return;
  LayoutBar(hwnd, menu);
  RECT band = BarRect(hwnd);
  FillRect(dc, &band, GetSysColorBrush(COLOR_MENU));
  SelectObject(dc, MenuFont());
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    bool hot = (gBarHotWnd == hwnd && gBarHot == int(i)) || (it.state & MF_HILITE);
    if (it.type & MFT_OWNERDRAW) {
      DRAWITEMSTRUCT dis;
      dis.CtlType = ODT_MENU;
      dis.itemID = ItemCommand(it);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = OwnerDrawBits(it, hot);
      dis.hwndItem = reinterpret_cast<HWND>(menu);
      dis.hDC = dc;
      dis.rcItem = it.rect;
      dis.itemData = it.data;
      int saved = SaveDC(dc);
      SendMessageW(hwnd, WM_DRAWITEM, 0, LPARAM(&dis));
      RestoreDC(dc, saved);
      continue;
    }
    if (it.type & MFT_BITMAP) {
      DrawBarBitmap(dc, it, hot);
      continue;
    }
    RECT r = it.rect;
    if (hot) {
      FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    DrawItemText(dc, it, r, hot, true);
  }
}

}  // namespace

// The DC state is saved around the drawing, which selects the menu font and changes text mode and
// color.
void PaintMenuBar(HWND hwnd, HDC windowDC) {
  HMENU menu = GetMenu(hwnd);
  if (!menu) return;
  int saved = SaveDC(windowDC);
  DrawBarItems(hwnd, menu, windowDC);
  RestoreDC(windowDC, saved);
}

namespace {
// -1 clears the pressed item; the bar is repainted either way.
void SetBarHot(HWND hwnd, int index) {
  gBarHot = index;
  gBarHotWnd = index >= 0 ? hwnd : nullptr;
  DrawMenuBar(hwnd);
}

// Opens bar items one after another while the user moves between them.
void RunBar(HWND hwnd, int index) {
  // Does nothing while any menu mode runs; WM_INITMENU goes out once for the whole session. Each
  // pass presses one item: a plain item posts its WM_COMMAND unless disabled and ends; a submenu
  // item tracks its drop-down, then posts the chosen command or moves to the bar item the
  // drop-down asked for, and -1 ends the loop.
  HMENU bar = GetMenu(hwnd);
  if (!bar || gMenuModes > 0) return;
  MenuMode mode;
  SendMessageW(hwnd, WM_ENTERMENULOOP, FALSE, 0);
  SendMessageW(hwnd, WM_INITMENU, WPARAM(bar), 0);
  while (index >= 0) {
    Menu* m = M(bar);
    if (!m || index >= int(m->items.size())) break;
    LayoutBar(hwnd, bar);
    const MenuItem& it = m->items[size_t(index)];
    SetBarHot(hwnd, index);
    if (!it.sub) {
      if (!IsDisabled(it)) PostMessageW(hwnd, WM_COMMAND, it.id, 0);
      break;
    }
    RECT wr;
    GetWindowRect(hwnd, &wr);
    // The drop-down's corner is the item's lower-left corner in screen coordinates, one pixel
    // lower.
    int x = wr.left + it.rect.left, y = wr.top + it.rect.bottom + 1;
    int next = -1;
    UINT cmd = TrackCommon(it.sub, TPM_LEFTBUTTON, x, y, hwnd, nullptr, false, hwnd, index, &next);
    if (cmd) {
      PostMessageW(hwnd, WM_COMMAND, cmd, 0);
      break;
    }
    index = next;
  }
  SetBarHot(hwnd, -1);
  if (IsWindow(hwnd)) SendMessageW(hwnd, WM_EXITMENULOOP, FALSE, 0);
}

void RunSystemMenu(HWND hwnd) {
  // FALSE asks for the window's current system menu. It opens 4 pixels in from the window's left,
  // at the top of the menu band when the window has a bar, else at the client area's top, and the
  // choice is posted as WM_SYSCOMMAND.
  HMENU sys = GetSystemMenu(hwnd, FALSE);
  if (!sys) return;
  RECT wr, cr;
  GetWindowRect(hwnd, &wr);
  GetClientRect(hwnd, &cr);
  POINT o{0, 0};
  ClientToScreen(hwnd, &o);
  int y = o.y - (GetMenu(hwnd) ? GetSystemMetrics(SM_CYMENU) : 0);
  UINT cmd = TrackCommon(sys, TPM_LEFTBUTTON | TPM_RETURNCMD, wr.left + 4, y, hwnd, nullptr, true, nullptr, -1,
                         nullptr);
  if (cmd) PostMessageW(hwnd, WM_SYSCOMMAND, cmd, 0);
}
}  // namespace

bool TrackMenuBar(HWND hwnd, int hit, POINT screen) {
  if (hit == HTSYSMENU) {
    RunSystemMenu(hwnd);
    return true;
  }
  if (hit != HTMENU) return false;
  HMENU bar = GetMenu(hwnd);
  if (!bar) return false;
  int i = BarItemAt(hwnd, bar, screen);
  // A press on the bar outside every item counts as handled but opens nothing.
  if (i < 0) return true;
  RunBar(hwnd, i);
  return true;
}

// Matching keeps the last item with the mnemonic, so with "&File" and "&Format" the Format item
// opens.
bool KeyMenu(HWND hwnd, WPARAM command, LPARAM key) {
  if ((command & 0xFFF0) != SC_KEYMENU) return false;
  if (key == u' ') {
    RunSystemMenu(hwnd);
    return true;
  }
  HMENU bar = GetMenu(hwnd);
  if (!bar) return false;
  Menu* m = M(bar);
  if (!m || m->items.empty()) return false;
  int index = 0;
  if (key) {
    char16_t c = char16_t(key);
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    index = -1;
    for (size_t i = 0; i < m->items.size(); ++i)
      if (Mnemonic(m->items[i].text) == c) index = int(i);
    if (index < 0) return false;
  }
  gBarByKeyboard = true;
  RunBar(hwnd, index);
  gBarByKeyboard = false;
  return true;
}

// Acts only when the innermost menu belongs to this window; a menu of another owner stays open.
bool CancelMenuOf(HWND owner) {
  if (!gTracker || gTracker->owner != owner) return false;
  return EndMenu() != FALSE;
}

void RegisterMenuClass() {
  WNDCLASSW wc;
  wc.style = CS_SAVEBITS | CS_DBLCLKS | CS_GLOBALCLASS | CS_DROPSHADOW;
  wc.lpfnWndProc = win::ProcFromFunctionW(&PopupMenuProc);
  wc.lpszClassName = u"#32768";
  RegisterClassW(&wc);
}

}  // namespace ctl

using namespace ctl;

// With TPM_RETURNCMD the command, 0 on cancel or failure, is the result; otherwise a chosen
// command is posted as WM_SYSCOMMAND for a system menu and WM_COMMAND for any other, and TRUE is
// returned.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params) {
  UINT cmd = TrackCommon(menu, flags, x, y, owner, params ? &params->rcExclude : nullptr, false, nullptr, -1, nullptr);
  if (flags & TPM_RETURNCMD) return BOOL(cmd);
  if (!cmd) return FALSE;
  Menu* m = M(menu);
  PostMessageW(owner, (m && m->system) ? WM_SYSCOMMAND : WM_COMMAND, cmd, 0);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

// Only marks the innermost tracker; the WM_NULL posted to the owner wakes a loop blocked in
// WaitMessage so it sees done.
BOOL EndMenu() {
  if (!gTracker) return FALSE;
  gTracker->cancelled = true;
  gTracker->done = true;
  if (IsWindow(gTracker->owner)) PostMessageW(gTracker->owner, WM_NULL, 0, 0);
  return TRUE;
}

// item is a position in both branches. The bar menu of hwnd is laid out again and its
// window-relative rectangle moved to the screen; a popup uses the first "#32768" window showing it
// and the rectangle of its last layout, moved by that window's client origin.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, RECT* rc) {
  Menu* m = M(menu);
  if (!m || !rc || item >= m->items.size()) return FALSE;
  if (!m->popup && hwnd && GetMenu(hwnd) == menu) {
    LayoutBar(hwnd, menu);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    *rc = m->items[item].rect;
    OffsetRect(rc, wr.left, wr.top);
    return TRUE;
  }
  for (auto& [wnd, h] : PopupMenus()) {
    if (h != menu) continue;
    POINT o{0, 0};
    ClientToScreen(wnd, &o);
    *rc = m->items[item].rect;
    OffsetRect(rc, o.x, o.y);
    return TRUE;
  }
  return FALSE;
}

// pt is in screen coordinates; each position costs a GetMenuItemRect call, which lays a bar out
// again every time.
int MenuItemFromPoint(HWND hwnd, HMENU menu, POINT pt) {
  Menu* m = M(menu);
  if (!m) return -1;
  for (size_t i = 0; i < m->items.size(); ++i) {
    RECT r;
    if (GetMenuItemRect(hwnd, menu, UINT(i), &r) && PtInRect(&r, pt)) return int(i);
  }
  return -1;
}
