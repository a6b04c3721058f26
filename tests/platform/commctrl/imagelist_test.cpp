// Image lists, and the tree view and tab control drawing their items' images.
#include <cstring>

#include "cctest.h"
#include "platform/controls/imagelist.h"

using cctest::Canvas;
using cctest::ControlTest;

namespace {

constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr COLORREF kDest = RGB(10, 20, 30);
constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kGreen = RGB(0, 150, 0);
constexpr COLORREF kBlue = RGB(0, 0, 220);

// Image 1's key pixels: a diagonal pattern plus its whole last column.
bool KeyAt(int x, int y) { return (x + y) % 3 == 0 || x == 7; }

// A bitmap painted by `paint(dc)`; deselected before it is handed out.
template <class F>
HBITMAP Painted(int w, int h, UINT bits, F paint) {
  HBITMAP b = CreateBitmap(w, h, 1, bits, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  paint(dc);
  SelectObject(dc, old);
  DeleteDC(dc);
  return b;
}

void Fill(HDC dc, int l, int t, int r, int b, COLORREF c) {
  RECT rc{l, t, r, b};
  HBRUSH br = CreateSolidBrush(c);
  FillRect(dc, &rc, br);
  DeleteObject(br);
}

// Two 8x8 images side by side: 0 plain red, 1 green with key pixels.
HBITMAP TwoImages() {
  return Painted(16, 8, 32, [](HDC dc) {
    Fill(dc, 0, 0, 8, 8, kRed);
    Fill(dc, 8, 0, 16, 8, kGreen);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (KeyAt(x, y)) SetPixel(dc, 8 + x, y, kKey);
  });
}

// Solid images of the given colours, cx by cy each.
HIMAGELIST Solid(int cx, int cy, std::initializer_list<COLORREF> colours) {
  // ImageList_AddMasked returns 0 because the list starts empty. A bitmap cx * n wide holds n
  // images, so the colours become images 0..n-1 in the order given.
  HIMAGELIST il = ImageList_Create(cx, cy, ILC_COLOR32 | ILC_MASK, 2, 2);
  int n = int(colours.size());
  HBITMAP b = Painted(cx * n, cy, 32, [&](HDC dc) {
    int i = 0;
    // The comma expression fills first and then advances i. Colour i therefore covers columns i *
    // cx up to (i + 1) * cx, so with cx 8 the third colour fills columns 16..23.
    for (COLORREF c : colours) Fill(dc, i * cx, 0, (i + 1) * cx, cy, c), ++i;
  });
  EXPECT_EQ(ImageList_AddMasked(il, b, kKey), 0);
  DeleteObject(b);
  return il;
}

// Each case pairs creation flags, a draw style and a background colour with what a key pixel of
// image 1 must show. The expected results are: with CLR_NONE or ILD_TRANSPARENT the destination
// shows through; ILD_NORMAL over a background paints that colour; ILD_IMAGE gives black; and
// without ILC_MASK the key colour is drawn as it is.
TEST(ImageListTest, KeyColourPixelsFollowTheFlagsAndStyle) {
  struct Case {
    const char* name;
    UINT flags;
    UINT style;
    COLORREF bk;         // the list's background colour
    COLORREF underKey;   // what a key pixel of image 1 shows
  } cases[] = {
      {"transparent", ILC_COLOR32 | ILC_MASK, ILD_TRANSPARENT, CLR_NONE, kDest},
      {"normal without background", ILC_COLOR24 | ILC_MASK, ILD_NORMAL, CLR_NONE, kDest},
      {"normal with background", ILC_COLOR32 | ILC_MASK, ILD_NORMAL, kBlue, kBlue},
      {"transparent over background", ILC_COLOR32 | ILC_MASK, ILD_TRANSPARENT, kBlue, kDest},
      {"image only", ILC_COLOR32 | ILC_MASK, ILD_IMAGE, CLR_NONE, RGB(0, 0, 0)},
      {"no mask", ILC_COLOR32, ILD_TRANSPARENT, CLR_NONE, kKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list's images are 8 by 8, so the 16-wide bitmap from TwoImages becomes exactly two
    // images.
    HIMAGELIST il = ImageList_Create(8, 8, c.flags, 2, 2);
    ASSERT_NE(il, nullptr);
    HBITMAP b = TwoImages();
    EXPECT_EQ(ImageList_AddMasked(il, b, kKey), 0);
    EXPECT_EQ(ImageList_GetImageCount(il), 2);
    ImageList_SetBkColor(il, c.bk);
    // The image is drawn at (2, 3) and covers x 2..9 and y 3..10. The canvas is 12 by 12 so that a
    // kDest border remains on every side to catch drawing outside the image.
    Canvas canvas(12, 12, kDest);
    EXPECT_TRUE(ImageList_Draw(il, 1, canvas.dc(), 2, 3, c.style));
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        bool inside = x >= 2 && x < 10 && y >= 3 && y < 11;
        // Canvas pixel (9, 5) maps to image pixel (7, 2). Since x is 7 that is a key pixel and
        // must show underKey. Canvas pixel (3, 4) maps to (1, 1), where (1 + 1) % 3 is not 0, so
        // it must be kGreen.
        COLORREF want = !inside ? kDest : KeyAt(x - 2, y - 3) ? c.underKey : kGreen;
        ASSERT_EQ(canvas.At(x, y), want) << "at " << x << "," << y;
      }
    // The caller's bitmap is left as it was.
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(src, b);
    // Pixel (8, 0) is image 1's key pixel at KeyAt(0, 0). Adding the bitmap with a mask must not
    // repaint it.
    EXPECT_EQ(GetPixel(src, 8, 0), kKey);
    EXPECT_EQ(GetPixel(src, 0, 0), kRed);
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(b);
    EXPECT_TRUE(ImageList_Destroy(il));
  }
}

// The 1-bit mask is white, meaning transparent, on columns 0..3 and black on 4..7. ILD_TRANSPARENT
// lets kDest show through the white half. ILD_MASK draws the mask itself instead of the image.
TEST(ImageListTest, AnExplicitMaskAndTheMaskStyle) {
  HIMAGELIST il = ImageList_Create(8, 8, ILC_COLOR32 | ILC_MASK, 1, 1);
  HBITMAP image = Painted(8, 8, 32, [](HDC dc) { Fill(dc, 0, 0, 8, 8, kRed); });
  // Transparent (1) on the left half.
  HBITMAP mask = Painted(8, 8, 1, [](HDC dc) {
    PatBlt(dc, 0, 0, 8, 8, BLACKNESS);
    PatBlt(dc, 0, 0, 4, 8, WHITENESS);
  });
  EXPECT_EQ(ImageList_Add(il, image, mask), 0);
  Canvas canvas(8, 8, kDest);
  ImageList_Draw(il, 0, canvas.dc(), 0, 0, ILD_TRANSPARENT);
  // Row 5 is only a sample: the mask's halves are split vertically, so every row has the same
  // pattern.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas.At(x, 5), x < 4 ? kDest : kRed) << x;
  ImageList_Draw(il, 0, canvas.dc(), 0, 0, ILD_MASK);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas.At(x, 5), x < 4 ? RGB(255, 255, 255) : RGB(0, 0, 0)) << x;
  DeleteObject(image);
  DeleteObject(mask);
  ImageList_Destroy(il);
}

TEST(ImageListTest, SizesCountsAndRemoval) {
  // A zero or negative image dimension makes creation fail and return null.
  EXPECT_EQ(ImageList_Create(0, 8, ILC_COLOR32, 1, 1), nullptr);
  EXPECT_EQ(ImageList_Create(8, -1, ILC_COLOR32, 1, 1), nullptr);
  HIMAGELIST il = Solid(8, 6, {kRed, kGreen, kBlue});
  int cx = 0, cy = 0;
  EXPECT_TRUE(ImageList_GetIconSize(il, &cx, &cy));
  EXPECT_EQ(cx, 8);
  EXPECT_EQ(cy, 6);
  EXPECT_EQ(ImageList_GetImageCount(il), 3);
  // A bitmap narrower than one image adds nothing; indexes continue after the last.
  HBITMAP narrow = Painted(5, 6, 32, [](HDC dc) { Fill(dc, 0, 0, 5, 6, kRed); });
  // A 5-pixel-wide bitmap is narrower than one 8-pixel image, so the add fails with -1 and the
  // count stays 3.
  EXPECT_EQ(ImageList_Add(il, narrow, nullptr), -1);
  DeleteObject(narrow);
  HBITMAP one = Painted(8, 6, 32, [](HDC dc) { Fill(dc, 0, 0, 8, 6, kKey); });
  // The new image's index is 3, right after the three solid ones. It is added with no mask, so its
  // kKey pixels are plain colour.
  EXPECT_EQ(ImageList_Add(il, one, nullptr), 3);
  DeleteObject(one);
  // Removing image 1 moves blue to index 1.
  EXPECT_TRUE(ImageList_Remove(il, 1));
  // The count is 3 because four images minus one leaves red, blue and the key-coloured image, in
  // that order.
  EXPECT_EQ(ImageList_GetImageCount(il), 3);
  Canvas canvas(8, 6, kDest);
  EXPECT_TRUE(ImageList_Draw(il, 1, canvas.dc(), 0, 0, ILD_NORMAL));
  EXPECT_EQ(canvas.At(3, 3), kBlue);
  // Index 3 is now one past the end, so removing it and drawing it both fail.
  EXPECT_FALSE(ImageList_Remove(il, 3));
  EXPECT_FALSE(ImageList_Draw(il, 3, canvas.dc(), 0, 0, ILD_NORMAL));
  // Passing -1 to ImageList_Remove empties the list, after which drawing index 0 fails.
  EXPECT_TRUE(ImageList_Remove(il, -1));
  EXPECT_EQ(ImageList_GetImageCount(il), 0);
  EXPECT_FALSE(ImageList_Draw(il, 0, canvas.dc(), 0, 0, ILD_NORMAL));
  ImageList_Destroy(il);
}

// Tests store their list in il. It is destroyed only after the base TearDown has run, and a test
// that sets none leaves it null, so that case is skipped.
class ImageControlTest : public ControlTest {
 protected:
  HIMAGELIST il = nullptr;
  void TearDown() override {
    ControlTest::TearDown();
    if (il) ImageList_Destroy(il);
  }
};

TEST_F(ImageControlTest, TreeDrawsItemImagesLeftOfTheLabels) {
  // This gives three 16 by 16 images: index 0 red, 1 green and 2 blue.
  il = Solid(16, 16, {kRed, kGreen, kBlue});
  HWND tv = Child(WC_TREEVIEWW, WS_BORDER, 10, 10, 200, 120);
  ASSERT_NE(tv, nullptr);
  // Parent answers callback images with image 2.
  int asked = 0;
  // Only TVN_GETDISPINFOW is handled. Each request that asks for TVIF_IMAGE is counted and
  // answered with image 2, which is blue; other notifications are left to the default answer of 0.
  onNotify = [&](NMHDR* h, LRESULT*) {
    if (h->code != TVN_GETDISPINFOW) return false;
    auto* di = reinterpret_cast<NMTVDISPINFOW*>(h);
    if (di->item.mask & TVIF_IMAGE) {
      ++asked;
      di->item.iImage = 2;
    }
    return true;
  };
  auto add = [&](const char16_t* text, int image, int selected) {
    TVINSERTSTRUCTW ins;
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    ins.item.pszText = const_cast<LPWSTR>(text);
    ins.item.iImage = image;
    ins.item.iSelectedImage = selected;
    return HTREEITEM(SendMessageW(tv, TVM_INSERTITEMW, 0, LPARAM(&ins)));
  };
  // Item a shows image 0 (red), or image 1 (green) while selected. Item b takes its normal image
  // from the parent's callback, which answers blue.
  HTREEITEM a = add(u"问候", 0, 1);
  HTREEITEM b = add(u"数字", I_IMAGECALLBACK, 0);
  auto label = [&](HTREEITEM h) {
    RECT r{};
    // For TVM_GETITEMRECT the item handle travels in the first bytes of the RECT itself. The
    // memcpy places it there, and wParam TRUE asks for the label's rectangle only.
    std::memcpy(static_cast<void*>(&r), &h, sizeof h);
    EXPECT_TRUE(SendMessageW(tv, TVM_GETITEMRECT, TRUE, LPARAM(&r)));
    return r;
  };
  // The label is measured before any image list is set. Once the 16-pixel images are added, the
  // label must sit at least 16 pixels further right.
  RECT plain = label(a);
  EXPECT_EQ(SendMessageW(tv, TVM_SETIMAGELIST, TVSIL_NORMAL, LPARAM(il)), 0);
  EXPECT_EQ(HIMAGELIST(SendMessageW(tv, TVM_GETIMAGELIST, TVSIL_NORMAL, 0)), il);
  RECT ra = label(a), rb = label(b);
  EXPECT_GE(ra.left, plain.left + 16);
  EXPECT_GE(ra.bottom - ra.top, 16);
  // Clicking the image hits the item's icon.
  TVHITTESTINFO ht{};
  // The test point is 8 pixels left of the label at mid height, which falls inside the 16-pixel
  // image slot.
  ht.pt = {ra.left - 8, (ra.top + ra.bottom) / 2};
  EXPECT_EQ(HTREEITEM(SendMessageW(tv, TVM_HITTEST, 0, LPARAM(&ht))), a);
  EXPECT_EQ(ht.flags, TVHT_ONITEMICON);

  struct Case {
    const char* name;
    HTREEITEM select;
    COLORREF a, b;
  } cases[] = {
      {"nothing selected", nullptr, kRed, kBlue},
      {"first selected", a, kGreen, kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Selecting with a null handle clears the selection, which is what the "nothing selected" case
    // needs.
    SendMessageW(tv, TVM_SELECTITEM, TVGN_CARET, LPARAM(c.select));
    asked = 0;
    Canvas canvas(200, 120, RGB(255, 255, 255));
    SendMessageW(tv, WM_PAINT, WPARAM(canvas.dc()), 0);
    // Painting b must ask the parent for its callback image, so the counter reset just before has
    // to rise.
    EXPECT_GT(asked, 0);
    for (auto [r, colour] : {std::pair{ra, c.a}, std::pair{rb, c.b}}) {
      int cy = (r.top + r.bottom) / 2;
      // The image fills the 16 pixels before the label and no label pixel is its colour.
      for (int x = r.left - 16 - 2; x < r.left - 2; ++x) EXPECT_EQ(canvas.At(x, cy), colour) << x;
      RECT lr = r;
      // CountOther returns the full area only if not one label pixel has the image's colour.
      EXPECT_EQ(canvas.CountOther(lr, colour), (lr.right - lr.left) * (lr.bottom - lr.top));
    }
  }
}

TEST_F(ImageControlTest, TabShowsItsImageLeftOfItsText) {
  il = Solid(16, 16, {kGreen, kBlue});
  HWND tc = Child(WC_TABCONTROLW, 0, 10, 10, 300, 150);
  ASSERT_NE(tc, nullptr);
  SendMessageW(tc, TCM_SETMINTABWIDTH, 0, 0);  // widths from the contents alone
  TCITEMW it;
  it.mask = TCIF_TEXT | TCIF_IMAGE;
  it.pszText = const_cast<LPWSTR>(u"字幕");
  // Index 1 of this list is blue, the colour searched for after painting.
  it.iImage = 1;
  ASSERT_EQ(SendMessageW(tc, TCM_INSERTITEMW, 0, LPARAM(&it)), 0);
  RECT before{};
  // The rectangle is read before an image list is set. Adding the 16-pixel image must widen the
  // tab by at least 16.
  SendMessageW(tc, TCM_GETITEMRECT, 0, LPARAM(&before));
  EXPECT_EQ(SendMessageW(tc, TCM_SETIMAGELIST, 0, LPARAM(il)), 0);
  EXPECT_EQ(HIMAGELIST(SendMessageW(tc, TCM_GETIMAGELIST, 0, 0)), il);
  RECT r{};
  SendMessageW(tc, TCM_GETITEMRECT, 0, LPARAM(&r));
  EXPECT_GE(r.right - r.left, before.right - before.left + 16);
  EXPECT_GE(r.bottom - r.top, 16);

  // A magenta background leaves any pixel the control does not paint easy to tell apart.
  Canvas canvas(300, 150, RGB(255, 0, 255));
  SendMessageW(tc, WM_PAINT, WPARAM(canvas.dc()), 0);
  // The image: one 16x16 block of blue inside the tab.
  RECT box{10000, 10000, -1, -1};
  int blue = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (canvas.At(x, y) == kBlue) {
        ++blue;
        box = {std::min(box.left, LONG(x)), std::min(box.top, LONG(y)), std::max(box.right, LONG(x + 1)),
               std::max(box.bottom, LONG(y + 1))};
      }
  // 256 is 16 times 16. Together with the 16 by 16 bounding box, this means the blue pixels fill
  // one solid block with no gaps and nothing stray outside it.
  EXPECT_EQ(blue, 256);
  EXPECT_EQ(box.right - box.left, 16);
  EXPECT_EQ(box.bottom - box.top, 16);
  // The text: pixels neither of the tab's face nor of the image, all right of the image.
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  RECT inner = r;
  // The tab rectangle is shrunk by 3 on each side so its border lines are not counted as ink.
  InflateRect(&inner, -3, -3);
  int textLeft = 10000, inkPixels = 0;
  for (int y = inner.top; y < inner.bottom; ++y)
    for (int x = inner.left; x < inner.right; ++x)
      if (COLORREF c = canvas.At(x, y); c != face && c != kBlue) ++inkPixels, textLeft = std::min(textLeft, x);
  EXPECT_GT(inkPixels, 0);
  EXPECT_GE(textLeft, box.right);
}

}  // namespace
