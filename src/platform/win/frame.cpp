// Drawing of the plain classic frame: borders and edges, caption with its
// buttons, the menu band and scroll bar backgrounds.
#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/win/internal.h"
#include "platform/win/nonclient.h"

namespace win::detail {

namespace {

void Fill(HDC dc, RECT r, int color) {
  // Empty rectangles are skipped, so callers can pass layout parts that are absent.
  if (RectEmpty(r)) return;
  FillRect(dc, &r, GetSysColorBrush(color));
}

// One ring of a 3D edge: tl colour on the top and left, br on the bottom and right.
void Ring(HDC dc, RECT& r, int tl, int br) {
  // One-pixel lines: the top line stops one pixel short of the right edge and the left line one
  // short of the bottom, so br owns the corner pixels; r then shrinks by one on every side, so
  // repeated calls nest, e.g. {0,0,10,10} becomes {1,1,9,9}.
  if (RectEmpty(r)) return;
  Fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, tl);
  Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, tl);
  Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
  Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, br);
  r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

void Raised(HDC dc, RECT& r) {
  // Two rings leave r inset by 2, which is why the frame loops below start at i = 2.
  Ring(dc, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
  Ring(dc, r, COLOR_3DHILIGHT, COLOR_3DSHADOW);
}

void Glyph(HDC dc, RECT b, LRESULT which, bool maximized) {
  // k is the glyph's half-size: half the box height minus 2, at least 2; an 18-pixel-high box
  // gives k = 7. Hit codes other than close, minimise and maximise draw nothing.
  int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  int k = std::max<int>(2, (b.bottom - b.top) / 2 - 2);
  if (which == HTCLOSE) {
    // Close is two diagonals of 2-by-1 pixel blocks, i running from -k+1 to k-1, one going
    // down-right and one going down-left, crossing at the centre.
    for (int i = -k + 1; i < k; ++i) {
      Fill(dc, RECT{cx + i - 1, cy + i, cx + i + 1, cy + i + 1}, COLOR_BTNTEXT);
      Fill(dc, RECT{cx - i - 1, cy + i, cx - i + 1, cy + i + 1}, COLOR_BTNTEXT);
    }
  } else if (which == HTMINBUTTON) {
    // Minimise is a bar 2 pixels high along the bottom of the glyph area, from cx-k to cx+k-2.
    Fill(dc, RECT{cx - k, cy + k - 2, cx + k - 1, cy + k}, COLOR_BTNTEXT);
  } else if (which == HTMAXBUTTON) {
    // A window frame with a thick title line; maximised, the restore
    // picture: a smaller frame in front of another one behind it.
    auto frame = [&](RECT o) {
      Fill(dc, RECT{o.left, o.top, o.right, o.top + 2}, COLOR_BTNTEXT);
      Fill(dc, RECT{o.left, o.top, o.left + 1, o.bottom}, COLOR_BTNTEXT);
      Fill(dc, RECT{o.right - 1, o.top, o.right, o.bottom}, COLOR_BTNTEXT);
      Fill(dc, RECT{o.left, o.bottom - 1, o.right, o.bottom}, COLOR_BTNTEXT);
    };
    if (!maximized) {
      frame(RECT{cx - k, cy - k + 1, cx + k, cy + k});
    } else {
      // The back frame is shifted right and up by d and the front one left and down; with k = 7, d
      // = 3. The front is filled with the face colour first so the back frame's lines behind it
      // are hidden.
      const int d = std::max(2, k / 2);
      frame(RECT{cx - k + d, cy - k + 1, cx + k, cy + k - d});
      RECT front{cx - k, cy - k + 1 + d, cx + k - d, cy + k};
      Fill(dc, RECT{front.left + 1, front.top + 2, front.right - 1, front.bottom - 1}, COLOR_3DFACE);
      frame(front);
    }
  }
}

// The caption font: the interface face in bold.
HFONT CaptionFont(bool small) {
  // One font per size is created on first use and kept in these statics; the tool-window font gets
  // a fixed height of 11, the negative value asking for character height.
  static HFONT normal = nullptr, tool = nullptr;
  HFONT& f = small ? tool : normal;
  if (!f) {
    LOGFONTW lf;
    win::DefaultInterfaceFont(&lf);
    lf.lfWeight = FW_BOLD;
    if (small) lf.lfHeight = -11;
    f = CreateFontIndirectW(&lf);
  }
  return f;
}

void Button(HDC dc, RECT b, LRESULT which, bool maximized) {
  if (RectEmpty(b)) return;
  // The picture is centred on the whole box b, not on the inset face; empty boxes, meaning absent
  // buttons, draw nothing.
  RECT in = b;
  Raised(dc, in);
  Fill(dc, in, COLOR_3DFACE);
  Glyph(dc, b, which, maximized);
}

void ScrollBack(HDC dc, RECT r, bool vertical) {
  if (RectEmpty(r)) return;
  Fill(dc, r, COLOR_SCROLLBAR);
  // n is the bar's thickness, and the arrow buttons are n-by-n squares at both ends of the track:
  // a vertical bar 17 wide and 200 tall gets buttons over its top and bottom 17 rows. No arrows
  // are drawn on them.
  int n = vertical ? r.right - r.left : r.bottom - r.top;
  RECT a = vertical ? RECT{r.left, r.top, r.right, r.top + n} : RECT{r.left, r.top, r.left + n, r.bottom};
  RECT b = vertical ? RECT{r.left, r.bottom - n, r.right, r.bottom} : RECT{r.right - n, r.top, r.right, r.bottom};
  for (RECT x : {a, b}) {
    RECT in = x;
    Raised(dc, in);
    Fill(dc, in, COLOR_3DFACE);
  }
}

}  // namespace

// The icon of the system-menu box: the window's small icon, its big one,
// then the class's small and big icons.
HICON FrameIcon(const Window* w) {
  if (w->iconSmall) return w->iconSmall;
  if (w->iconBig) return w->iconBig;
  if (w->cls && w->cls->iconSm) return w->cls->iconSm;
  if (w->cls && w->cls->icon) return w->cls->icon;
  // Null when none of the four is set; PaintFrame then draws an empty ringed box instead.
  return nullptr;
}

void PaintFrame(Window* w, HDC dc) {
  // Everything is drawn in window-relative coordinates from the Layout rectangles, with the client
  // area clipped out; the DC state is saved and restored around all of it.
  NcLayout l = Layout(w);
  int saved = SaveDC(dc);
  // The client rectangle is moved into the same window-relative coordinates as l.
  RECT client = RectOffset(w->rcClient, -w->rcWindow.left, -w->rcWindow.top);
  if (!RectEmpty(client)) ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  RECT r = l.window;
  bool active = w->ncActive;
  // Outer border.
  if ((w->exStyle & WS_EX_DLGMODALFRAME) || ((w->style & WS_DLGFRAME) && !(w->style & WS_THICKFRAME))) {
    // Dialog frames get a raised 2-pixel edge, then face-coloured rings out to l.outer; with
    // l.outer = 4, two extra rings are drawn.
    Raised(dc, r);
    for (int i = 2; i < l.outer; ++i) Ring(dc, r, COLOR_3DFACE, COLOR_3DFACE);
  } else if (w->style & WS_THICKFRAME) {
    Raised(dc, r);
    int c = active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER;
    // Thick frames fill the remaining rings with the active or inactive border colour.
    for (int i = 2; i < l.outer; ++i) Ring(dc, r, c, c);
  } else if (w->style & WS_BORDER) {
    Ring(dc, r, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
  }
  // Caption.
  if (!RectEmpty(l.caption)) {
    Fill(dc, l.caption, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    // A face-coloured line just below the caption separates it from what lies underneath.
    Fill(dc, RECT{l.caption.left, l.caption.bottom, l.caption.right, l.caption.bottom + 1}, COLOR_3DFACE);
    if (!w->text.empty()) {
      // The text starts 3 pixels in, plus the system-menu box width and 2 more when that box
      // exists, and ends 2 pixels before the minimise box, else the close box, else the caption's
      // right end.
      RECT tr{l.caption.left + 3 + (RectEmpty(l.sysMenu) ? 0 : l.sysMenu.right - l.sysMenu.left + 2), l.caption.top,
              (RectEmpty(l.minBox) ? (RectEmpty(l.close) ? l.caption.right : l.close.left) : l.minBox.left) - 2,
              l.caption.bottom};
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
      // Tool windows use the small caption font; the previous font is put back right after
      // drawing.
      HGDIOBJ oldFont = SelectObject(dc, CaptionFont((w->exStyle & WS_EX_TOOLWINDOW) != 0));
      DrawTextW(dc, w->text.c_str(), int(w->text.size()), &tr,
                DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
      SelectObject(dc, oldFont);
    }
    if (!RectEmpty(l.sysMenu)) {
      RECT ic = l.sysMenu;
      // The icon box is made square: its width becomes the caption height.
      ic.right = ic.left + (ic.bottom - ic.top);
      if (HICON icon = FrameIcon(w)) {
        // The window's icon at the small-icon size, centred in the box.
        int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
        // An 18-by-18 box with a 16-by-16 icon gives an offset of 1 on each side.
        int x = ic.left + (ic.right - ic.left - cx) / 2, y = ic.top + (ic.bottom - ic.top - cy) / 2;
        DrawIconEx(dc, x, y, icon, cx, cy, 0, nullptr, DI_NORMAL);
      } else {
        RECT in = ic;
        // Without any icon, an empty box with one ring is drawn.
        Ring(dc, in, COLOR_3DHILIGHT, COLOR_3DSHADOW);
        Fill(dc, in, COLOR_3DFACE);
      }
    }
    Button(dc, l.close, HTCLOSE, false);
    Button(dc, l.maxBox, HTMAXBUTTON, (w->style & WS_MAXIMIZE) != 0);
    // Minimised, the first box restores.
    if (w->style & WS_MINIMIZE)
      Button(dc, l.minBox, HTMAXBUTTON, true);
    else
      Button(dc, l.minBox, HTMINBUTTON, false);
  }
  if (!RectEmpty(l.menu)) Fill(dc, l.menu, COLOR_MENU);
  // Client edges.
  int edge = l.border - l.outer;
  if (edge > 0) {
    RECT e{client.left - edge, client.top - edge, client.right + edge, client.bottom + edge};
    // The vertical bar's width goes on the right, or on the left with WS_EX_LEFTSCROLLBAR.
    if (w->style & WS_VSCROLL) e.right += GetSystemMetrics(SM_CXVSCROLL) * ((w->exStyle & WS_EX_LEFTSCROLLBAR) ? 0 : 1);
    if (w->style & WS_HSCROLL) e.bottom += GetSystemMetrics(SM_CYHSCROLL);
    if (w->exStyle & WS_EX_LEFTSCROLLBAR && (w->style & WS_VSCROLL)) e.left -= GetSystemMetrics(SM_CXVSCROLL);
    if (w->exStyle & WS_EX_CLIENTEDGE) {
      // A client edge is two sunken rings; a static edge adds one more ring inside it when both
      // styles are set.
      Ring(dc, e, COLOR_3DSHADOW, COLOR_3DHILIGHT);
      Ring(dc, e, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    }
    if (w->exStyle & WS_EX_STATICEDGE) Ring(dc, e, COLOR_3DSHADOW, COLOR_3DHILIGHT);
  }
  ScrollBack(dc, l.vscroll, true);
  ScrollBack(dc, l.hscroll, false);
  // The size box is the corner square between the two scroll bars.
  if (!RectEmpty(l.sizeBox)) Fill(dc, l.sizeBox, COLOR_3DFACE);
  const win::NonClientParts& parts = win::GetNonClientParts();
  // A registered extra painter runs last, on the same clipped DC, before it is restored.
  if (parts.paint) parts.paint(w->hwnd, dc);
  RestoreDC(dc, saved);
}

}  // namespace win::detail

namespace win {
namespace {
NonClientParts& Parts() {
  // The heap object is never destroyed, so it stays usable during static destruction;
  // SetNonClientParts moves a whole new set into it.
  static auto* p = new NonClientParts();
  return *p;
}
}  // namespace
void SetNonClientParts(NonClientParts parts) { Parts() = std::move(parts); }
const NonClientParts& GetNonClientParts() { return Parts(); }
}  // namespace win
