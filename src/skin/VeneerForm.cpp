// Drawing from skin images: frames cut out of multi-frame images, nine-slice
// and three-slice fitting, keyed drawing, regions from bitmaps.
#include "skin/VeneerForm.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "classlib/Controls.h"

namespace {

// The scratch bitmap and string list, both created together on first use and deleted together when
// the static instance is destroyed at program exit. The bitmap is 24-bit and uses COLORONCOLOR
// stretching, so stretched copies drop rows and columns instead of blending them.
struct Scratch {
  TBitmap* bitmap = nullptr;
  TStringList* list = nullptr;
  Scratch() {
    bitmap = new TBitmap();
    bitmap->SetPixelFormat(pf24bit);
    SetStretchBltMode(bitmap->Canvas()->Handle(), COLORONCOLOR);
    list = new TStringList();
  }
  ~Scratch() {
    delete list;
    delete bitmap;
  }
};

Scratch& TheScratch() {
  // Function-local static: it is built on the first call and lives until program exit. The
  // pointers handed out by SkinScratchBitmap and SkinScratchList stay valid until then.
  static Scratch s;
  return s;
}

// These can be negative for an inverted RECT, which is why callers test for <= 0 rather than == 0.
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The caller owns the result. The bitmap is 24-bit with COLORONCOLOR stretching, like the scratch
// bitmap, so every composed piece is stretched the same way.
std::unique_ptr<TBitmap> NewBitmap(int w, int h) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(w, h);
  SetStretchBltMode(b->Canvas()->Handle(), COLORONCOLOR);
  return b;
}

// A copy of piece S of the image into D of the canvas, stretched when the
// sizes differ; nothing for an empty piece on either side.
void Piece(TCanvas* c, const RECT& d, TCanvas* src, const RECT& s) {
  if (Width(d) <= 0 || Height(d) <= 0 || Width(s) <= 0 || Height(s) <= 0) return;
  c->CopyRect(d, src, s);
}

// The opaque path copies the bitmap's own size from Rect's top-left corner and ignores Rect's
// size. The keyed path builds a fresh mask on every call.
void CopyOut(HDC dc, const RECT& rect, TBitmap* b, bool keyed) {
  if (keyed)
    DrawTransparent(dc, rect, b, clSkinKey);
  else
    BitBlt(dc, rect.left, rect.top, b->Width(), b->Height(), b->Canvas()->Handle(), 0, 0, SRCCOPY);
}

}  // namespace

TBitmap* SkinScratchBitmap() { return TheScratch().bitmap; }
TStringList* SkinScratchList() { return TheScratch().list; }

// Integer division drops any remainder. For example, width 100 with FrameCount 3 gives frames 33
// wide, frame 3 is {66,0,99,h} and column 99 is never used.
RECT SkinFrameRect(TBitmap* Image, bool Vertical, int FrameCount, int Frame) {
  if (!Image || Image->Empty() || FrameCount < 1) return RECT{0, 0, 0, 0};
  // std::clamp needs 1 <= FrameCount, which the early return above guarantees. For example, Frame
  // 5 of 3 becomes 3 and Frame 0 becomes 1.
  Frame = std::clamp(Frame, 1, FrameCount);
  if (Vertical) {
    int fh = Image->Height() / FrameCount;
    return RECT{0, (Frame - 1) * fh, Image->Width(), Frame * fh};
  }
  int fw = Image->Width() / FrameCount;
  return RECT{(Frame - 1) * fw, 0, Frame * fw, Image->Height()};
}

// Each copy is the whole piece, unstretched. Nothing limits the last row and column to Target, so
// they can overrun it; SliceSkinImage paints its right and bottom pieces afterwards to cover the
// overrun.
void TileBitmap(TCanvas* Canvas, const RECT& Target, TBitmap* Source, const RECT& SrcRect) {
  int pw = Width(SrcRect), ph = Height(SrcRect);
  if (!Canvas || !Source || pw <= 0 || ph <= 0) return;
  HDC src = Source->Canvas()->Handle();
  HDC dst = Canvas->Handle();
  for (int y = Target.top; y < Target.bottom; y += ph)
    for (int x = Target.left; x < Target.right; x += pw) BitBlt(dst, x, y, pw, ph, src, SrcRect.left, SrcRect.top, SRCCOPY);
}

std::unique_ptr<TBitmap> SliceSkinImage(const RECT& Target, TBitmap* Image, const RECT& Margins, bool Vertical,
                                        bool Tile, int FrameCount, int Frame) {
  int w = Width(Target), h = Height(Target);
  // A zero width or height still gets a bitmap, which is empty; only an inverted target or a
  // missing frame gives nullptr.
  if (w < 0 || h < 0) return nullptr;
  RECT f = SkinFrameRect(Image, Vertical, FrameCount, Frame);
  if (Width(f) <= 0 || Height(f) <= 0) return nullptr;
  auto out = NewBitmap(w, h);
  if (w == 0 || h == 0) return out;
  int l = Margins.left, t = Margins.top, r = Margins.right, b = Margins.bottom;
  // A margin pair that fits neither the target nor the frame is dropped for
  // its axis; negative margins count as none.
  l = std::max(l, 0), t = std::max(t, 0), r = std::max(r, 0), b = std::max(b, 0);
  // For example, with w=20, l=8 and r=15, l + r = 23 exceeds 20, so both are zeroed and the frame
  // is stretched whole across the width.
  if (l + r > w || l + r > Width(f)) l = r = 0;
  if (t + b > h || t + b > Height(f)) t = b = 0;
  TCanvas* c = out->Canvas();
  TCanvas* s = Image->Canvas();
  int fx = f.left, fy = f.top, fw = Width(f), fh = Height(f);
  // Corners, left and top edges, then the centre; the right and bottom edges
  // and the bottom-right corner come last so that they cover a tiled centre
  // that runs past its place.
  Piece(c, {0, 0, l, t}, s, {fx, fy, fx + l, fy + t});
  Piece(c, {0, h - b, l, h}, s, {fx, fy + fh - b, fx + l, fy + fh});
  Piece(c, {w - r, 0, w, t}, s, {fx + fw - r, fy, fx + fw, fy + t});
  Piece(c, {0, t, l, h - b}, s, {fx, fy + t, fx + l, fy + fh - b});
  Piece(c, {l, 0, w - r, t}, s, {fx + l, fy, fx + fw - r, fy + t});
  RECT centre{l, t, w - r, h - b};
  RECT srcCentre{fx + l, fy + t, fx + fw - r, fy + fh - b};
  // With Tile the centre piece repeats at its own size; otherwise it is stretched once to fill the
  // centre.
  if (Tile)
    TileBitmap(c, centre, Image, srcCentre);
  else
    Piece(c, centre, s, srcCentre);
  Piece(c, {w - r, h - b, w, h}, s, {fx + fw - r, fy + fh - b, fx + fw, fy + fh});
  Piece(c, {w - r, t, w, h - b}, s, {fx + fw - r, fy + t, fx + fw, fy + fh - b});
  Piece(c, {l, h - b, w - r, h}, s, {fx + l, fy + fh - b, fx + fw - r, fy + fh});
  return out;
}

// The image is composed off-screen and then copied once, so the target never shows a half-drawn
// element.
void DrawSkinImage(HDC DC, const RECT& Rect, TBitmap* Image, bool Vertical, bool Tile, bool Keyed, int FrameCount,
                   int Frame, const RECT& Margins) {
  if (Width(Rect) <= 0 || Height(Rect) <= 0) return;
  auto b = SliceSkinImage(Rect, Image, Margins, Vertical, Tile, FrameCount, Frame);
  if (b) CopyOut(DC, Rect, b.get(), Keyed);
}

// Top and bottom margins are ignored here. Each piece is stretched from the full frame height to
// h, and margins are checked only against the frame's width, not the target's.
void DrawSkinImageH(TCanvas* Canvas, const RECT& Rect, TBitmap* Image, bool Vertical, bool Keyed, int FrameCount,
                    int Frame, const RECT& Margins) {
  int w = Width(Rect), h = Height(Rect);
  RECT f = SkinFrameRect(Image, Vertical, FrameCount, Frame);
  if (!Canvas || w <= 0 || h <= 0 || Width(f) <= 0) return;
  int l = std::max<int>(Margins.left, 0), r = std::max<int>(Margins.right, 0);
  if (l + r > Width(f)) l = r = 0;
  auto b = NewBitmap(w, h);
  TCanvas* c = b->Canvas();
  TCanvas* s = Image->Canvas();
  Piece(c, {0, 0, l, h}, s, {f.left, f.top, f.left + l, f.bottom});
  // Worked example: a frame 30 wide with l=r=10 gives mid=10. With w=45, tiles land at x=10, 20
  // and 30; the last one spans 30..40, and the right piece drawn next at 35..45 covers its
  // overrun. When mid is 0 the loop is skipped, since a step of 0 would never end.
  int mid = Width(f) - l - r;
  if (mid > 0)
    for (int x = l; x < w - r; x += mid) Piece(c, {x, 0, x + mid, h}, s, {f.left + l, f.top, f.right - r, f.bottom});
  Piece(c, {w - r, 0, w, h}, s, {f.right - r, f.top, f.right, f.bottom});
  // The keyed path uses the class library's transparent Draw rather than DrawTransparent.
  if (Keyed) {
    b->SetTransparentColor(clSkinKey);
    b->SetTransparent(true);
    Canvas->Draw(Rect.left, Rect.top, b.get());
  } else {
    BitBlt(Canvas->Handle(), Rect.left, Rect.top, w, h, c->Handle(), 0, 0, SRCCOPY);
  }
}

// The frame is always cut from a horizontal strip, because Vertical is fixed to false.
void DrawSkinFrameStretched(HDC DC, const RECT& Rect, TBitmap* Image, bool Keyed, int FrameCount, int Frame) {
  int w = Width(Rect), h = Height(Rect);
  RECT f = SkinFrameRect(Image, false, FrameCount, Frame);
  if (w <= 0 || h <= 0 || Width(f) <= 0 || Height(f) <= 0) return;
  auto b = NewBitmap(w, h);
  // CopyRect stretches the frame to w×h under the new bitmap's COLORONCOLOR mode.
  b->Canvas()->CopyRect({0, 0, w, h}, Image->Canvas(), f);
  CopyOut(DC, Rect, b.get(), Keyed);
}

// A zero-size Rect is allowed here (the test is < 0). Worked example: a Rect 40 wide and a frame
// 60 wide give x = left + (-20)/2 = left - 10, so the frame sticks out 10 pixels on each side.
void DrawSkinFrameCentred(HDC DC, const RECT& Rect, TBitmap* Image, bool Keyed, int FrameCount, int Frame) {
  RECT f = SkinFrameRect(Image, false, FrameCount, Frame);
  int fw = Width(f), fh = Height(f);
  if (Width(Rect) < 0 || Height(Rect) < 0 || fw <= 0 || fh <= 0) return;
  auto b = NewBitmap(fw, fh);
  // The frame is copied into its own bitmap so that CopyOut can read it from the origin.
  BitBlt(b->Canvas()->Handle(), 0, 0, fw, fh, Image->Canvas()->Handle(), f.left, f.top, SRCCOPY);
  int x = Rect.left + (Width(Rect) - fw) / 2, y = Rect.top + (Height(Rect) - fh) / 2;
  CopyOut(DC, RECT{x, y, x + fw, y + fh}, b.get(), Keyed);
}

// Draws straight into DC with no off-screen bitmap and no key colour.
void DrawSkinFrameThreeSlice(HDC DC, const RECT& Rect, TBitmap* Image, bool Vertical, int FrameCount, int Frame,
                             const RECT& Margins) {
  int w = Width(Rect), h = Height(Rect);
  RECT f = SkinFrameRect(Image, Vertical, FrameCount, Frame);
  if (w <= 0 || h <= 0 || Width(f) <= 0 || Height(f) <= 0) return;
  HDC src = Image->Canvas()->Handle();
  // The DC's previous stretch mode is restored at the end, so the caller's DC is left as it was.
  int oldMode = SetStretchBltMode(DC, COLORONCOLOR);
  int fw = Width(f), fh = Height(f);
  int l = std::max<int>(Margins.left, 0), r = std::max<int>(Margins.right, 0);
  // Three slices are drawn only when the frame fits in Rect's width and the margins fit in the
  // frame. For example, a frame 60 wide in a Rect 40 wide takes the else branch and is stretched
  // whole.
  if (fw <= w && l + r <= fw) {
    if (l > 0) StretchBlt(DC, Rect.left, Rect.top, l, h, src, f.left, f.top, l, fh, SRCCOPY);
    if (w - l - r > 0 && fw - l - r > 0)
      StretchBlt(DC, Rect.left + l, Rect.top, w - l - r, h, src, f.left + l, f.top, fw - l - r, fh, SRCCOPY);
    if (r > 0) StretchBlt(DC, Rect.right - r, Rect.top, r, h, src, f.right - r, f.top, r, fh, SRCCOPY);
  } else {
    StretchBlt(DC, Rect.left, Rect.top, w, h, src, f.left, f.top, fw, fh, SRCCOPY);
  }
  SetStretchBltMode(DC, oldMode);
}

// A mask is made from a copy of the bitmap on every call; DrawKeptPicture avoids this by using the
// picture's stored mask.
void DrawTransparent(HDC DC, const RECT& Rect, TBitmap* Bitmap, TColor Key) {
  if (!Bitmap || Bitmap->Empty()) return;
  // The mask holds 1 on the key colour.
  TBitmap mask;
  mask.Assign(Bitmap);
  mask.Mask(Key);
  DrawMasked(DC, Rect, Bitmap, &mask);
}

void DrawKeptPicture(HDC DC, const RECT& Rect, TKeptPicture& Picture, bool Keyed) {
  TBitmap* b = Picture.Bitmap();
  if (!b || b->Empty()) return;
  if (Keyed)
    DrawMasked(DC, Rect, b, Picture.KeyMask(clSkinKey));
  else
    BitBlt(DC, Rect.left, Rect.top, b->Width(), b->Height(), b->Canvas()->Handle(), 0, 0, SRCCOPY);
}

// Mask is dereferenced, so it must not be null. The bitmap is drawn at its full size from Rect's
// top-left corner, whatever Rect's size.
void DrawMasked(HDC DC, const RECT& Rect, TBitmap* Bitmap, TBitmap* Mask) {
  TBitmap& mask = *Mask;
  int w = Bitmap->Width(), h = Bitmap->Height();
  HDC src = Bitmap->Canvas()->Handle();
  // The high bit of GetVersion is clear on NT-family Windows, which takes the single MaskBlt path.
  if (!(GetVersion() & 0x80000000u)) {
    // MaskBlt applies the foreground operation where the mask bit is 1 and
    // the background one where it is 0: the key-colour pixels keep the
    // destination (0xAA0029), every other pixel takes the source.
    MaskBlt(DC, Rect.left, Rect.top, w, h, src, 0, 0, mask.Handle(), 0, 0, MAKEROP4(0x00AA0029, SRCCOPY));
    return;
  }
  // Three blits: the source inverted in, cut to the key pixels by the mask
  // (1 bits white, 0 bits black), inverted out again.
  COLORREF oldBk = SetBkColor(DC, RGB(255, 255, 255));
  COLORREF oldText = SetTextColor(DC, RGB(0, 0, 0));
  BitBlt(DC, Rect.left, Rect.top, w, h, src, 0, 0, SRCINVERT);
  BitBlt(DC, Rect.left, Rect.top, w, h, mask.Canvas()->Handle(), 0, 0, SRCAND);
  BitBlt(DC, Rect.left, Rect.top, w, h, src, 0, 0, SRCINVERT);
  SetBkColor(DC, oldBk);
  SetTextColor(DC, oldText);
}

// An empty region is returned even for a null or empty bitmap, so the caller always has a region
// to delete.
HRGN BitmapToRegion(TBitmap* Bitmap, int X, int Y, int RedTol, int GreenTol, int BlueTol, TColor Key) {
  HRGN result = CreateRectRgn(0, 0, 0, 0);
  if (!Bitmap || Bitmap->Empty()) return result;
  TBitmap b32;
  b32.Assign(Bitmap);
  // After the conversion every pixel is 4 bytes ordered blue, green, red, unused, which is the
  // layout the scan below indexes.
  b32.SetPixelFormat(pf32bit);
  COLORREF key = ColorToRGB(Key);
  int lr = GetRValue(key), lg = GetGValue(key), lb = GetBValue(key);
  // Negative tolerances count as 0 and the upper bound saturates. For example, key red 250 with
  // tolerance 10 gives hr = min(260, 255) = 255.
  int hr = std::min(lr + std::max(RedTol, 0), 255), hg = std::min(lg + std::max(GreenTol, 0), 255),
      hb = std::min(lb + std::max(BlueTol, 0), 255);
  // Runs are collected in batches. Every 2000 rectangles become one region OR'd into result, which
  // bounds the size of each ExtCreateRegion buffer; capacity grows 500 at a time.
  constexpr size_t Step = 500, Flush = 2000;
  std::vector<RECT> rects;
  rects.reserve(Step);
  auto flush = [&] {
    if (rects.empty()) return;
    // The buffer holds the RGNDATA header followed directly by the rectangle array.
    std::vector<unsigned char> buf(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    auto* data = reinterpret_cast<RGNDATA*>(buf.data());
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = DWORD(rects.size());
    data->rdh.nRgnSize = DWORD(rects.size() * sizeof(RECT));
    data->rdh.rcBound = RECT{0, 0, 0, 0};
    std::memcpy(buf.data() + sizeof(RGNDATAHEADER), rects.data(), rects.size() * sizeof(RECT));
    // If creation fails, that batch is dropped and the rectangles are still cleared.
    HRGN part = ExtCreateRegion(nullptr, DWORD(buf.size()), data);
    if (part) {
      CombineRgn(result, result, part, RGN_OR);
      DeleteObject(part);
    }
    rects.clear();
  };
  int w = b32.Width(), h = b32.Height();
  // Each row emits one rectangle, 1 pixel high, per run of non-key pixels. For example, with the
  // row K K N N K N: x skips to 2, the run 2..4 gives {2+X, y+Y, 4+X, y+Y+1}, and then the run
  // 5..6 follows.
  for (int y = 0; y < h; ++y) {
    const auto* row = static_cast<const uint8_t*>(b32.ScanLine(y));
    int x = 0;
    while (x < w) {
      auto isKey = [&](int i) {
        int bl = row[4 * i], g = row[4 * i + 1], r = row[4 * i + 2];
        return r >= lr && r <= hr && g >= lg && g <= hg && bl >= lb && bl <= hb;
      };
      while (x < w && isKey(x)) ++x;
      int start = x;
      while (x < w && !isKey(x)) ++x;
      // The test is false when a row ends in key pixels.
      if (x > start) {
        if (rects.size() == rects.capacity()) rects.reserve(rects.capacity() + Step);
        rects.push_back(RECT{start + X, y + Y, x + X, y + Y + 1});
        if (rects.size() >= Flush) flush();
      }
    }
  }
  flush();
  return result;
}

// The viewport is shifted by the control's bounds so that the parent's drawing at those bounds
// lands at DC's origin. The DC is clipped to those bounds, the parent erases and paints into it,
// and then the DC is restored.
void PaintParentBackground(TControl* Control, HDC DC) {
  if (!Control || !Control->Parent()) return;
  TWinControl* parent = Control->Parent();
  RECT r = Control->BoundsRect();
  // SaveDC/RestoreDC undo both the viewport change and the clip, so the caller's DC state comes
  // back unchanged.
  int saved = SaveDC(DC);
  POINT old;
  GetViewportOrgEx(DC, &old);
  SetViewportOrgEx(DC, old.x - r.left, old.y - r.top, nullptr);
  // The clip is given in logical (parent) coordinates, which the shifted viewport maps to
  // 0..width, 0..height of DC.
  IntersectClipRect(DC, r.left, r.top, r.right, r.bottom);
  parent->Perform(WM_ERASEBKGND, WPARAM(DC), 0);
  parent->Perform(WM_PAINT, WPARAM(DC), 0);
  RestoreDC(DC, saved);
}
