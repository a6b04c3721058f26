// Image lists: each image keeps its own colour bitmap and, with ILC_MASK, a
// monochrome mask (1 = transparent) whose transparent pixels are black in the
// colour bitmap, so drawing is an AND with the mask followed by an OR.
#include "platform/controls/imagelist.h"

#include <algorithm>
#include <vector>

struct _IMAGELIST {
  int cx = 0, cy = 0;
  UINT flags = 0;
  int grow = 4;
  COLORREF bk = CLR_NONE;
  struct Image {
    HBITMAP color = nullptr;
    HBITMAP mask = nullptr;
  };
  std::vector<Image> images;
};

namespace {

bool Masked(const _IMAGELIST* l) { return (l->flags & ILC_MASK) != 0; }

void Free(_IMAGELIST::Image& im) {
  if (im.color) DeleteObject(im.color);
  if (im.mask) DeleteObject(im.mask);
  im = {};
}

// A memory DC with a bitmap selected, restored and freed on scope exit.
class MemDC {
 public:
  explicit MemDC(HBITMAP b) : dc_(CreateCompatibleDC(nullptr)) { old_ = SelectObject(dc_, b); }
  ~MemDC() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  MemDC(const MemDC&) = delete;
  MemDC& operator=(const MemDC&) = delete;
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// The width of a bitmap in whole images, 0 when it is no bitmap or too small.
bool Dimensions(HBITMAP b, int* w, int* h) {
  BITMAP bm;
  if (!b || GetObjectType(b) != OBJ_BITMAP || !GetObjectW(b, sizeof bm, &bm)) return false;
  *w = bm.bmWidth;
  *h = bm.bmHeight;
  return true;
}

// Appends the pieces of `image`; `mask` or else `key` (CLR_NONE: none) gives
// the transparent pixels.
int AddPieces(_IMAGELIST* l, HBITMAP image, HBITMAP mask, COLORREF key) {
  int w = 0, h = 0;
  if (!l || !Dimensions(image, &w, &h)) return -1;
  int n = w / l->cx;
  if (n <= 0) return -1;
  int mw = 0, mh = 0;
  if (mask && !Dimensions(mask, &mw, &mh)) return -1;
  int first = int(l->images.size());
  MemDC src(image);
  for (int k = 0; k < n; ++k) {
    _IMAGELIST::Image im;
    im.color = CreateBitmap(l->cx, l->cy, 1, 32, nullptr);
    MemDC cdc(im.color);
    PatBlt(cdc.dc(), 0, 0, l->cx, l->cy, BLACKNESS);
    BitBlt(cdc.dc(), 0, 0, l->cx, std::min(l->cy, h), src.dc(), k * l->cx, 0, SRCCOPY);
    if (Masked(l)) {
      im.mask = CreateBitmap(l->cx, l->cy, 1, 1, nullptr);
      MemDC mdc(im.mask);
      PatBlt(mdc.dc(), 0, 0, l->cx, l->cy, BLACKNESS);  // opaque unless told otherwise
      if (mask) {
        MemDC given(mask);
        BitBlt(mdc.dc(), 0, 0, l->cx, l->cy, given.dc(), k * l->cx, 0, SRCCOPY);
      } else if (key != CLR_NONE) {
        // Colour to monochrome: 1 where the source has its background colour.
        COLORREF oldBk = SetBkColor(cdc.dc(), key);
        BitBlt(mdc.dc(), 0, 0, l->cx, l->cy, cdc.dc(), 0, 0, SRCCOPY);
        SetBkColor(cdc.dc(), oldBk);
      }
      // Blacken the transparent pixels: monochrome 1 bits paint in the
      // background colour (black), 0 bits in the text colour (white).
      COLORREF oldBk = SetBkColor(cdc.dc(), RGB(0, 0, 0));
      COLORREF oldText = SetTextColor(cdc.dc(), RGB(255, 255, 255));
      BitBlt(cdc.dc(), 0, 0, l->cx, l->cy, mdc.dc(), 0, 0, SRCAND);
      SetBkColor(cdc.dc(), oldBk);
      SetTextColor(cdc.dc(), oldText);
    }
    l->images.push_back(im);
  }
  return first;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto* l = new _IMAGELIST;
  l->cx = cx;
  l->cy = cy;
  l->flags = flags;
  l->grow = grow > 0 ? grow : 4;
  if (initial > 0) l->images.reserve(size_t(initial));
  return l;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  if (!list) return FALSE;
  for (auto& im : list->images) Free(im);
  delete list;
  return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  return AddPieces(list, image, mask, CLR_NONE);
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF key) {
  return AddPieces(list, image, nullptr, key);
}

int ImageList_GetImageCount(HIMAGELIST list) { return list ? int(list->images.size()) : 0; }

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  if (!list || !cx || !cy) return FALSE;
  *cx = list->cx;
  *cy = list->cy;
  return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST list, int i) {
  if (!list) return FALSE;
  if (i == -1) {
    for (auto& im : list->images) Free(im);
    list->images.clear();
    return TRUE;
  }
  if (i < 0 || i >= int(list->images.size())) return FALSE;
  Free(list->images[size_t(i)]);
  list->images.erase(list->images.begin() + i);
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color) {
  if (!list) return CLR_NONE;
  COLORREF old = list->bk;
  list->bk = color;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) { return list ? list->bk : CLR_NONE; }

BOOL ImageList_Draw(HIMAGELIST list, int i, HDC dc, int x, int y, UINT style) {
  if (!list || !dc || i < 0 || i >= int(list->images.size())) return FALSE;
  const _IMAGELIST::Image& im = list->images[size_t(i)];
  int cx = list->cx, cy = list->cy;
  // Monochrome sources paint 0 bits in the text colour, 1 bits in the background.
  COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
  COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
  if (style & ILD_MASK) {
    if (im.mask) {
      MemDC m(im.mask);
      BitBlt(dc, x, y, cx, cy, m.dc(), 0, 0, SRCCOPY);
    } else {
      PatBlt(dc, x, y, cx, cy, BLACKNESS);
    }
  } else {
    MemDC c(im.color);
    bool transparent = im.mask && !(style & ILD_IMAGE) && ((style & ILD_TRANSPARENT) || list->bk == CLR_NONE);
    if (transparent) {
      MemDC m(im.mask);
      BitBlt(dc, x, y, cx, cy, m.dc(), 0, 0, SRCAND);
      BitBlt(dc, x, y, cx, cy, c.dc(), 0, 0, SRCPAINT);
    } else if (im.mask && !(style & ILD_IMAGE)) {
      // Masked pixels take the list's background colour.
      RECT r{x, y, x + cx, y + cy};
      HBRUSH b = CreateSolidBrush(list->bk);
      FillRect(dc, &r, b);
      DeleteObject(b);
      MemDC m(im.mask);
      BitBlt(dc, x, y, cx, cy, m.dc(), 0, 0, SRCAND);
      BitBlt(dc, x, y, cx, cy, c.dc(), 0, 0, SRCPAINT);
    } else {
      BitBlt(dc, x, y, cx, cy, c.dc(), 0, 0, SRCCOPY);
    }
  }
  SetBkColor(dc, oldBk);
  SetTextColor(dc, oldText);
  return TRUE;
}
