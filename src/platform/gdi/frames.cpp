// Frame controls, built-in bitmaps and icons.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdiobj.h"

namespace gdi {

namespace {

// Icon or cursor data: after creation the mask is the same size as the colour image, isIcon
// separates icons from cursors, and the hotspot is carried through unchanged.
struct IconObj : GdiObject {
  IconObj() : GdiObject(ObjKind::Icon) {}
  Surface color;  // XOR image
  Surface mask;   // AND mask: white = keep the destination
  bool isIcon = true;
  DWORD hotX = 0, hotY = 0;
};

IconObj* IconFrom(HICON h) { return Lookup<IconObj>(h, ObjKind::Icon); }

// Creates and deletes a brush on every call, so each one-pixel fill made by Glyph pays for a
// brush.
void Fill(HDC h, int l, int t, int r, int b, COLORREF c) {
  RECT rc{l, t, r, b};
  HBRUSH br = CreateSolidBrush(c);
  FillRect(h, &rc, br);
  DeleteObject(br);
}

// Draws a glyph given as rows of '#' with its top-left corner at (x, y).
void Glyph(HDC h, int x, int y, std::initializer_list<const char*> rows, COLORREF c) {
  int yy = y;
  for (const char* row : rows) {
    // Each '#' becomes a 1×1 fill in that row; every other character leaves the pixel untouched.
    for (int i = 0; row[i]; ++i)
      if (row[i] == '#') Fill(h, x + i, yy, x + i + 1, yy + 1, c);
    ++yy;
  }
}

void CheckGlyph(HDC h, const RECT& rc, COLORREF c) {
  // Centres the 7×7 tick; in a 13-wide box x = left + 3.
  int x = rc.left + (rc.right - rc.left - 7) / 2, y = rc.top + (rc.bottom - rc.top - 7) / 2;
  Glyph(h, x, y, {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."}, c);
}

// A filled triangle pointing in direction dir (0 up, 1 down, 2 left, 3 right),
// centred in rc, its base about half the box.
void Arrow(HDC h, const RECT& rc, int dir, COLORREF c) {
  int w = rc.right - rc.left, ht = rc.bottom - rc.top;
  // The base is half the shorter side, forced odd by the OR and kept at least 3. For a 16×16 box,
  // base = 8|1 = 9 and depth = 5; up arrows grow 1, 3, 5, 7, 9 pixels wide from a start row two
  // above cy.
  int base = (std::min(w, ht) / 2) | 1;
  if (base < 3) base = 3;
  int depth = (base + 1) / 2;
  int cx = rc.left + (w - 1) / 2, cy = rc.top + (ht - 1) / 2;
  for (int i = 0; i < depth; ++i) {
    // Up and left put the apex first; down and right reverse the widths so the apex comes last.
    int half = (dir == 0 || dir == 2) ? i : depth - 1 - i;
    if (dir <= 1) {
      int y = cy - depth / 2 + i;
      Fill(h, cx - half, y, cx + half + 1, y + 1, c);
    } else {
      int x = cx - depth / 2 + i;
      Fill(h, x, cy - half, x + 1, cy + half + 1, c);
    }
  }
}

// Flat, pushed/checked and plain states pick their edges. BF_ADJUST shrinks rc in place, which
// gives glyphs their inner area and is what DFCS_ADJUSTRECT reports back.
void ButtonFace(HDC h, RECT& rc, UINT state) {
  if (state & DFCS_FLAT) {
    DrawEdge(h, &rc, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | BF_MIDDLE | BF_ADJUST);
  } else if (state & (DFCS_PUSHED | DFCS_CHECKED)) {
    DrawEdge(h, &rc, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_ADJUST);
  } else {
    DrawEdge(h, &rc, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
  }
}

// Grey glyphs of disabled controls have a white shadow down and right.
void GlyphInState(HDC h, const RECT& rc, UINT state, void (*draw)(HDC, const RECT&, COLORREF, int), int arg) {
  RECT r = rc;
  // A pushed control shifts its glyph one pixel down and right.
  if (state & DFCS_PUSHED) OffsetRect(&r, 1, 1);
  if (state & DFCS_INACTIVE) {
    RECT s = r;
    OffsetRect(&s, 1, 1);
    draw(h, s, GetSysColor(COLOR_BTNHIGHLIGHT), arg);
    draw(h, r, GetSysColor(COLOR_BTNSHADOW), arg);
  } else {
    draw(h, r, GetSysColor(COLOR_BTNTEXT), arg);
  }
}

void ArrowDraw(HDC h, const RECT& rc, COLORREF c, int dir) { Arrow(h, rc, dir, c); }

void CaptionDraw(HDC h, const RECT& rc, COLORREF c, int which) {
  int w = rc.right - rc.left, ht = rc.bottom - rc.top;
  // Glyph square side is the shorter side minus 6, at least 4; a 20×20 box gives s = 14, placed 3
  // pixels in.
  int s = std::min(w, ht) - 6;
  if (s < 4) s = 4;
  int x = rc.left + (w - s) / 2, y = rc.top + (ht - s) / 2;
  switch (which) {
    case DFCS_CAPTIONCLOSE:
      for (int i = 0; i < s; ++i) {
        // Two fills per row make each diagonal of the cross 2 pixels thick.
        Fill(h, x + i, y + i, x + i + 2, y + i + 1, c);
        Fill(h, x + s - 1 - i - 1, y + i, x + s - i, y + i + 1, c);
      }
      break;
    case DFCS_CAPTIONMIN:
      Fill(h, x, y + s - 2, x + s - 2, y + s, c);
      break;
    case DFCS_CAPTIONMAX:
      Fill(h, x, y, x + s, y + 2, c);
      Fill(h, x, y, x + 1, y + s, c);
      Fill(h, x + s - 1, y, x + s, y + s, c);
      Fill(h, x, y + s - 1, x + s, y + s, c);
      break;
    case DFCS_CAPTIONRESTORE: {
      // The back box is only a top bar and a right side, of length b = 2s/3; the front box at
      // bottom left is drawn in full.
      int b = s * 2 / 3;
      Fill(h, x + s - b, y, x + s, y + 2, c);
      Fill(h, x + s - 1, y, x + s, y + b, c);
      Fill(h, x, y + s - b, x + b, y + s - b + 2, c);
      Fill(h, x, y + s - b, x + 1, y + s, c);
      Fill(h, x + b - 1, y + s - b, x + b, y + s, c);
      Fill(h, x, y + s - 1, x + b, y + s, c);
      break;
    }
    default:  // help
      // A 5×7 question mark, drawn for any kind not matched above.
      Glyph(h, x + s / 2 - 2, y + (s - 7) / 2, {".###.", "#...#", "...#.", "..#..", "..#..", ".....", "..#.."}, c);
      break;
  }
}

}  // namespace

}  // namespace gdi

using namespace gdi;

// Draws into a local copy of the rect and writes it back only when DFCS_ADJUSTRECT is set; unknown
// types return FALSE and draw nothing.
BOOL DrawFrameControl(HDC h, RECT* rcIn, UINT type, UINT state) {
  if (!DCFrom(h) || !rcIn) return FALSE;
  RECT rc = *rcIn;
  switch (type) {
    case DFC_BUTTON: {
      if (state & DFCS_BUTTONPUSH) {
        ButtonFace(h, rc, state);
        break;
      }
      if (state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
        // The radio circle fills a square of the shorter side at the top-left. The created pen and
        // brush are deselected before being deleted.
        int s = std::min(rc.right - rc.left, rc.bottom - rc.top);
        RECT b{rc.left, rc.top, rc.left + s, rc.top + s};
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HBRUSH face = CreateSolidBrush(GetSysColor((state & (DFCS_PUSHED | DFCS_INACTIVE)) ? COLOR_BTNFACE : COLOR_WINDOW));
        HGDIOBJ op = SelectObject(h, pen), ob = SelectObject(h, face);
        Ellipse(h, b.left, b.top, b.right, b.bottom);
        if (state & DFCS_CHECKED) {
          HBRUSH dot = CreateSolidBrush(GetSysColor((state & DFCS_INACTIVE) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT));
          HPEN none = static_cast<HPEN>(GetStockObject(NULL_PEN));
          SelectObject(h, dot);
          SelectObject(h, none);
          int m = s / 3;
          Ellipse(h, b.left + m, b.top + m, b.right - m + 1, b.bottom - m + 1);
          // Reselects the face brush so the dot brush is no longer selected when it is deleted.
          SelectObject(h, face);
          DeleteObject(dot);
        }
        SelectObject(h, op);
        SelectObject(h, ob);
        DeleteObject(pen);
        DeleteObject(face);
        break;
      }
      // Check box: a sunken square with a white (or, when pushed or disabled, grey) inside.
      DrawEdge(h, &rc, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      FillRect(h, &rc, GetSysColorBrush((state & (DFCS_PUSHED | DFCS_INACTIVE)) ? COLOR_BTNFACE : COLOR_WINDOW));
      if (state & DFCS_CHECKED)
        CheckGlyph(h, rc, GetSysColor((state & (DFCS_INACTIVE | DFCS_BUTTON3STATE)) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT));
      break;
    }
    case DFC_SCROLL: {
      // The low byte selects which scroll part to draw.
      UINT kind = state & 0xFF;
      if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
        FillRect(h, &rc, GetSysColorBrush(COLOR_BTNFACE));
        int n = std::min(rc.right - rc.left, rc.bottom - rc.top);
        // Grip lines start 3 pixels in from the bottom-right and repeat every 4, each as one
        // highlight diagonal and two shadow diagonals. Diagonals with offset n or more stop, so
        // with n = 16 the last group draws only its highlight at offset 15.
        for (int d = 3; d < n; d += 4)
          for (int k = 0; k < 3; ++k) {
            COLORREF c = GetSysColor(k == 0 ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
            int o = d + k;
            if (o >= n) break;
            MoveToEx(h, 0, 0, nullptr);
            for (int i = 0; i <= o && i < n; ++i) {
              int x = rc.right - 1 - (o - i), y = rc.bottom - 1 - i;
              if (x >= rc.left && y >= rc.top) SetPixel(h, x, y, c);
            }
          }
        break;
      }
      ButtonFace(h, rc, state);
      // Any kind not named here, including down and combo box, gets a down arrow.
      int dir = kind == DFCS_SCROLLUP ? 0 : kind == DFCS_SCROLLLEFT ? 2 : kind == DFCS_SCROLLRIGHT ? 3 : 1;
      GlyphInState(h, rc, state, ArrowDraw, dir);
      break;
    }
    case DFC_CAPTION:
      ButtonFace(h, rc, state);
      GlyphInState(h, rc, state, CaptionDraw, int(state & 0xFF));
      break;
    case DFC_MENU: {
      // Menu glyphs are black on white, so they also suit the 1-bit bitmaps made by Builtin.
      Fill(h, rc.left, rc.top, rc.right, rc.bottom, RGB(255, 255, 255));
      UINT kind = state & 0xFF;
      if (kind == DFCS_MENUCHECK) CheckGlyph(h, rc, RGB(0, 0, 0));
      else if (kind == DFCS_MENUBULLET) {
        int cx = (rc.left + rc.right) / 2, cy = (rc.top + rc.bottom) / 2;
        Glyph(h, cx - 2, cy - 2, {".##.", "####", "####", ".##."}, RGB(0, 0, 0));
      } else {
        Arrow(h, rc, kind == DFCS_MENUARROWRIGHT ? 2 : 3, RGB(0, 0, 0));
      }
      break;
    }
    default:
      return FALSE;
  }
  if (state & DFCS_ADJUSTRECT) *rcIn = rc;
  return TRUE;
}

// --- built-in bitmaps -------------------------------------------------------------

namespace {

// Draws each table entry with DrawFrameControl. Menu entries go into a 1-bit bitmap; the others go
// into a bitmap compatible with a throw-away 1×1 surface DC. The bitmap is deselected before
// returning, and an id missing from the table gives null.
HBITMAP Builtin(int id) {
  struct Spec { int id; int w, h; UINT type, state; bool mono; };
  static const Spec specs[] = {
      {OBM_CHECK, 13, 13, DFC_MENU, DFCS_MENUCHECK, true},
      {OBM_MNARROW, 13, 13, DFC_MENU, DFCS_MENUARROW, true},
      {OBM_UPARROW, 16, 16, DFC_SCROLL, DFCS_SCROLLUP, false},
      {OBM_DNARROW, 16, 16, DFC_SCROLL, DFCS_SCROLLDOWN, false},
      {OBM_LFARROW, 16, 16, DFC_SCROLL, DFCS_SCROLLLEFT, false},
      {OBM_RGARROW, 16, 16, DFC_SCROLL, DFCS_SCROLLRIGHT, false},
      {OBM_UPARROWI, 16, 16, DFC_SCROLL, DFCS_SCROLLUP | DFCS_INACTIVE, false},
      {OBM_DNARROWI, 16, 16, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_INACTIVE, false},
      {OBM_LFARROWI, 16, 16, DFC_SCROLL, DFCS_SCROLLLEFT | DFCS_INACTIVE, false},
      {OBM_RGARROWI, 16, 16, DFC_SCROLL, DFCS_SCROLLRIGHT | DFCS_INACTIVE, false},
      {OBM_COMBO, 16, 16, DFC_SCROLL, DFCS_SCROLLCOMBOBOX, false},
      {OBM_CLOSE, 16, 14, DFC_CAPTION, DFCS_CAPTIONCLOSE, false},
      {OBM_REDUCE, 16, 14, DFC_CAPTION, DFCS_CAPTIONMIN, false},
      {OBM_ZOOM, 16, 14, DFC_CAPTION, DFCS_CAPTIONMAX, false},
      {OBM_RESTORE, 16, 14, DFC_CAPTION, DFCS_CAPTIONRESTORE, false},
      {OBM_SIZE, 16, 16, DFC_SCROLL, DFCS_SCROLLSIZEGRIP, false},
  };
  for (const Spec& s : specs) {
    if (s.id != id) continue;
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bm = s.mono ? CreateBitmap(s.w, s.h, 1, 1, nullptr) : nullptr;
    if (!s.mono) {
      Surface screen(1, 1);
      HDC sdc = CreateSurfaceDC(&screen, 0, 0, nullptr);
      bm = CreateCompatibleBitmap(sdc, s.w, s.h);
      DeleteDC(sdc);
    }
    HGDIOBJ old = SelectObject(mem, bm);
    RECT rc{0, 0, s.w, s.h};
    DrawFrameControl(mem, &rc, s.type, s.state);
    SelectObject(mem, old);
    DeleteDC(mem);
    return bm;
  }
  return nullptr;
}

}  // namespace

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  auto id = reinterpret_cast<uintptr_t>(name);
  // Only ordinal ids below 0x10000 with a null instance are served; named resources and module
  // resources give null.
  if (instance || id >= 0x10000) return nullptr;
  return Builtin(int(id));
}

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
  // The ordinal survives the pointer cast, so the ANSI form needs no string conversion.
  return LoadBitmapW(instance, reinterpret_cast<LPCWSTR>(name));
}

// --- icons -----------------------------------------------------------------------

namespace {

// Refreshes a DIB's surface from its bits, copies it, and clears the top byte of each pixel so
// masks and XOR work on colour alone.
bool SurfaceOf(HBITMAP h, Surface* out) {
  BitmapObj* bm = BitmapFrom(h);
  if (!bm) return false;
  if (bm->isDib && !bm->bitsAreSurface) SyncBitsToSurface(bm);
  *out = bm->surf;
  for (uint32_t& p : out->pixels) p &= 0xFFFFFF;
  return true;
}

Surface Resized(const Surface& s, int w, int h) {
  // Returns the source unchanged for an equal size or any non-positive dimension.
  if ((w == s.width && h == s.height) || w <= 0 || h <= 0 || s.width <= 0 || s.height <= 0) return s;
  Surface out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.Row(y)[x] = s.Row(int(int64_t(y) * s.height / h))[int(int64_t(x) * s.width / w)];
  return out;
}

// Creates a blank bitmap and replaces its surface; mono bitmaps pass each pixel through MonoPixel.
// A failed lookup gives null.
HBITMAP BitmapFromSurface(const Surface& s, bool mono) {
  HBITMAP h = CreateBitmap(s.width, s.height, 1, mono ? 1 : 32, nullptr);
  BitmapObj* bm = BitmapFrom(h);
  if (!bm) return nullptr;
  bm->surf = s;
  if (mono)
    for (uint32_t& p : bm->surf.pixels) p = MonoPixel(p);
  return h;
}

HICON NewIcon(IconObj* ic) {
  RegisterObject(ic);
  return reinterpret_cast<HICON>(static_cast<GdiObject*>(ic));
}

}  // namespace

// A mask is required. With a colour bitmap, the mask is resized to the colour size. Without one,
// the mask holds the AND half on top and the XOR half below, so a 1-pixel-high mask fails. The
// object is deleted on each failure because it is not yet registered.
HICON CreateIconIndirect(const ICONINFO* info) {
  if (!info || !info->hbmMask) return nullptr;
  auto* ic = new IconObj;
  Surface mask;
  if (!SurfaceOf(info->hbmMask, &mask)) { delete ic; return nullptr; }
  if (info->hbmColor) {
    if (!SurfaceOf(info->hbmColor, &ic->color)) { delete ic; return nullptr; }
    ic->mask = Resized(mask, ic->color.width, ic->color.height);
  } else {
    // Monochrome icon: AND mask on top, XOR image below.
    int h = mask.height / 2;
    if (h <= 0) { delete ic; return nullptr; }
    ic->mask.Resize(mask.width, h);
    ic->color.Resize(mask.width, h);
    for (int y = 0; y < h; ++y) {
      std::memcpy(ic->mask.Row(y), mask.Row(y), size_t(mask.width) * 4);
      std::memcpy(ic->color.Row(y), mask.Row(y + h), size_t(mask.width) * 4);
    }
  }
  // Any nonzero mask pixel becomes white (keep) and zero becomes black, so the AND in DrawIconEx
  // keeps or clears the whole pixel.
  for (uint32_t& p : ic->mask.pixels) p = p ? 0xFFFFFF : 0;
  ic->isIcon = info->fIcon != 0;
  ic->hotX = info->xHotspot;
  ic->hotY = info->yHotspot;
  return NewIcon(ic);
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
  IconObj* ic = IconFrom(icon);
  if (!ic || !info) return FALSE;
  info->fIcon = ic->isIcon;
  info->xHotspot = ic->hotX;
  info->yHotspot = ic->hotY;
  // Each call creates two new bitmaps from the stored surfaces.
  info->hbmMask = BitmapFromSurface(ic->mask, true);
  info->hbmColor = BitmapFromSurface(ic->color, false);
  return TRUE;
}

BOOL DestroyIcon(HICON icon) {
  IconObj* ic = IconFrom(icon);
  if (!ic) return FALSE;
  FreeIfUnused(ic);
  return TRUE;
}

HICON CopyIcon(HICON icon) { return static_cast<HICON>(CopyImage(icon, IMAGE_ICON, 0, 0, 0)); }

HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT flags) {
  if (type == IMAGE_BITMAP) {
    Surface s;
    BitmapObj* bm = BitmapFrom(static_cast<HBITMAP>(image));
    if (!bm || !SurfaceOf(static_cast<HBITMAP>(image), &s)) return nullptr;
    // A zero cx or cy keeps the source dimension.
    s = Resized(s, cx ? cx : s.width, cy ? cy : s.height);
    HBITMAP out;
    if (flags & LR_CREATEDIBSECTION) {
      BITMAPINFO bi{};
      bi.bmiHeader.biWidth = s.width;
      // The negative height makes the DIB top-down, matching the surface row order, before the
      // pixels are copied in.
      bi.bmiHeader.biHeight = -s.height;
      bi.bmiHeader.biBitCount = 32;
      void* bits = nullptr;
      out = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
      if (BitmapObj* o = BitmapFrom(out)) o->surf.pixels = s.pixels;
    } else {
      out = BitmapFromSurface(s, (flags & LR_MONOCHROME) || bm->IsMono());
    }
    // The original bitmap is deleted only if a copy was made.
    if (out && (flags & LR_COPYDELETEORG)) DeleteObject(image);
    return out;
  }
  if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
    IconObj* ic = IconFrom(static_cast<HICON>(image));
    if (!ic) return nullptr;
    auto* copy = new IconObj;
    // Icon copies resize both surfaces to the same size, so they stay paired.
    int w = cx ? cx : ic->color.width, h = cy ? cy : ic->color.height;
    copy->color = Resized(ic->color, w, h);
    copy->mask = Resized(ic->mask, w, h);
    copy->isIcon = ic->isIcon;
    copy->hotX = ic->hotX;
    copy->hotY = ic->hotY;
    HICON out = NewIcon(copy);
    if (flags & LR_COPYDELETEORG) DestroyIcon(static_cast<HICON>(image));
    return out;
  }
  return nullptr;
}

BOOL DrawIconEx(HDC h, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flickerFree, UINT flags) {
  DCObj* dc = DCFrom(h);
  IconObj* ic = IconFrom(icon);
  if (!dc || !ic) return FALSE;
  // DI_NORMAL holds both bits, so a call with only DI_MASK or only DI_IMAGE keeps that choice;
  // only a call with neither gets both.
  if (!(flags & DI_NORMAL)) flags |= DI_NORMAL;
  int w = cx > 0 ? cx : ic->color.width, ht = cy > 0 ? cy : ic->color.height;
  BrushObj* bg = flickerFree ? ResolveBrush(flickerFree) : nullptr;
  DrawTarget t(dc);
  if (!t.ok()) return FALSE;
  // The area is placed in device coordinates, and the flicker-free brush, if any, fills it first.
  RECT area{dc->SX(x), dc->SY(y), dc->SX(x) + w, dc->SY(y) + ht};
  if (bg) FillWithBrush(dc, t, area, bg);
  t.clip.ForEachIn(area, [&](const RECT& r) {
    for (int yy = r.top; yy < r.bottom; ++yy) {
      // Nearest-neighbour scaling: drawing a 16-high icon at 32 maps destination row 5 to source
      // row 2.
      int sy = int(int64_t(yy - area.top) * ic->color.height / ht);
      const uint32_t* crow = ic->color.Row(sy);
      const uint32_t* mrow = ic->mask.Row(sy);
      uint32_t* row = t.surf->Row(yy);
      for (int xx = r.left; xx < r.right; ++xx) {
        int sx = int(int64_t(xx - area.left) * ic->color.width / w);
        uint32_t d = row[xx] & 0xFFFFFF;
        if (flags & DI_MASK) d &= mrow[sx];
        // Mask then image ANDs and XORs as icons require; image alone copies the colour, and mask
        // alone only ANDs. The destination's top byte is always cleared.
        if (flags & DI_IMAGE) d = (flags & DI_MASK) ? (d ^ crow[sx]) : crow[sx];
        row[xx] = d;
      }
    }
  });
  return TRUE;
}

// Draws at the icon's own size with both mask and image.
BOOL DrawIcon(HDC h, int x, int y, HICON icon) { return DrawIconEx(h, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }
