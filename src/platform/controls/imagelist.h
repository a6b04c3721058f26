// Image lists: rows of equally sized images, each with an optional mask, that
// the common controls draw beside their items' texts.
#pragma once

#include "platform/controls/commctrl.h"
#include "platform/gdi/gdi.h"

// Creation flags: colour depth in the low byte besides the mask bit.
constexpr UINT ILC_MASK = 0x00000001;
constexpr UINT ILC_COLOR = 0x00000000;
constexpr UINT ILC_COLORDDB = 0x000000FE;
constexpr UINT ILC_COLOR4 = 0x00000004;
constexpr UINT ILC_COLOR8 = 0x00000008;
constexpr UINT ILC_COLOR16 = 0x00000010;
constexpr UINT ILC_COLOR24 = 0x00000018;
constexpr UINT ILC_COLOR32 = 0x00000020;

// Drawing styles.
constexpr UINT ILD_NORMAL = 0x00000000;
constexpr UINT ILD_TRANSPARENT = 0x00000001;
constexpr UINT ILD_MASK = 0x00000010;
constexpr UINT ILD_IMAGE = 0x00000020;

// Creates an empty list of cx-by-cy images with room for `initial` of them,
// growing by `grow` at a time. nullptr for sizes that are not positive.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// Appends the images of `image` (its width cut into pieces of the list's
// width); `mask` (monochrome, 1 = transparent) may be nullptr. Returns the
// index of the first new image, -1 on failure. The bitmaps stay the caller's.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// As ImageList_Add, the mask made from the pixels of colour `key`.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF key);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Removes image i; -1 removes them all.
BOOL ImageList_Remove(HIMAGELIST list, int i);
// The colour masked pixels get with ILD_NORMAL; CLR_NONE (the default)
// leaves them transparent. Returns the previous colour.
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
COLORREF ImageList_GetBkColor(HIMAGELIST list);
// Draws image i at (x, y): ILD_TRANSPARENT keeps the destination under the
// masked pixels, ILD_MASK draws the mask alone (black image, white elsewhere).
BOOL ImageList_Draw(HIMAGELIST list, int i, HDC dc, int x, int y, UINT style);
