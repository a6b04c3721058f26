// Rectangle helpers.
#include <algorithm>

#include "platform/gdi/gdi.h"

BOOL SetRect(RECT* rc, int left, int top, int right, int bottom) {
  if (!rc) return FALSE;
  *rc = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(RECT* rc) {
  if (!rc) return FALSE;
  *rc = RECT{};
  return TRUE;
}

BOOL CopyRect(RECT* dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}

// Moves both edges on each axis by the same amount, so the width and height are kept.
BOOL OffsetRect(RECT* rc, int dx, int dy) {
  if (!rc) return FALSE;
  rc->left += dx;
  rc->right += dx;
  rc->top += dy;
  rc->bottom += dy;
  return TRUE;
}

// Positive amounts grow the rectangle on both sides and negative ones shrink it: {0,0,10,10}
// inflated by 2 becomes {-2,-2,12,12}.
BOOL InflateRect(RECT* rc, int dx, int dy) {
  if (!rc) return FALSE;
  rc->left -= dx;
  rc->right += dx;
  rc->top -= dy;
  rc->bottom += dy;
  return TRUE;
}

BOOL IsRectEmpty(const RECT* rc) {
  // A null pointer counts as empty, as does an inverted rectangle whose right or bottom edge lies
  // before its left or top.
  return !rc || rc->right <= rc->left || rc->bottom <= rc->top;
}

BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  // Rectangles that only touch share no area: {0,0,5,5} and {5,0,10,5} give left 5 and right 5, so
  // dst is zeroed and FALSE is returned.
  if (IsRectEmpty(a) || IsRectEmpty(b) || IsRectEmpty(&r)) {
    *dst = RECT{};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // An empty input is ignored rather than stretched over, so the union of an empty rectangle and b
  // is b itself.
  bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
  if (ea && eb) {
    *dst = RECT{};
    return FALSE;
  }
  if (ea) { *dst = *b; return TRUE; }
  if (eb) { *dst = *a; return TRUE; }
  *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
  return TRUE;
}

BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  if (IsRectEmpty(a)) {
    *dst = RECT{};
    return FALSE;
  }
  RECT r = *a;
  RECT i;
  // a shrinks only when b covers a full strip along one edge: {0,0,10,10} minus {0,0,10,4} gives
  // {0,4,10,10}, while a hole in the middle leaves a unchanged; if b covers all of a, the top
  // moves to the bottom and the result is empty.
  if (IntersectRect(&i, a, b)) {
    if (i.left == a->left && i.right == a->right) {
      if (i.top == a->top) r.top = i.bottom;
      else if (i.bottom == a->bottom) r.bottom = i.top;
    } else if (i.top == a->top && i.bottom == a->bottom) {
      if (i.left == a->left) r.left = i.right;
      else if (i.right == a->right) r.right = i.left;
    }
  }
  if (IsRectEmpty(&r)) {
    *dst = RECT{};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

BOOL PtInRect(const RECT* rc, POINT pt) {
  // The right and bottom edges are exclusive.
  return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && *a == *b;
}
