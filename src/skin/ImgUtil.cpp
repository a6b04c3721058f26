/*
 * Bitmap and colour helpers: key-colour replacement, mirroring, quarter turns, colour mixing,
 * cached gradient ramps with gradient fills, a saturation measure, and byte keys and kept pictures
 * for reused drawings. Pixel transforms read the bitmap through FetchPixels as bottom-up 32-bit
 * pixels and write the result through StorePixels into a fresh bitmap of the same pixel format,
 * which is then assigned back. Ramps live in a fixed ring of RampSlots shared by every caller:
 * GetRamp reuses a matching slot or overwrites the next slot in turn, so a slot index holds its
 * ramp only until later builds come round to it.
 */
#include "skin/ImgUtil.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/win/winapi.h"

namespace {

COLORREF Resolve(TColor c) {
  // A negative TColor names a system colour whose index is its low byte; any other value keeps its
  // low 24 bits.
  if (c < 0) return GetSysColor(int(uint32_t(c) & 0xFF)) & 0xFFFFFF;
  return COLORREF(c) & 0xFFFFFF;
}

// In a COLORREF red is the low byte and blue the third.
int Red(COLORREF c) { return int(c & 0xFF); }
int Green(COLORREF c) { return int((c >> 8) & 0xFF); }
int Blue(COLORREF c) { return int((c >> 16) & 0xFF); }
TColor Rgb(int r, int g, int b) { return TColor(uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16); }

// The pixels of a bitmap as a 32-bit bottom-up DIB, fetched on the screen DC
// (each value 0x00RRGGBB); row 0 of the result is the bottom row.
std::vector<uint32_t> FetchPixels(TBitmap* bitmap) {
  int w = bitmap->Width(), h = bitmap->Height();
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  BITMAPINFO bmi{};
  bmi.bmiHeader.biWidth = w;
  // A positive height asks for a bottom-up DIB.
  bmi.bmiHeader.biHeight = h;
  bmi.bmiHeader.biBitCount = 32;
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, bitmap->Handle(), 0, UINT(h), pixels.data(), &bmi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// Stores bottom-up 32-bit pixels of w x h into a new bitmap of the pixel
// format of like, then makes like that bitmap.
void StorePixels(TBitmap* like, int w, int h, const std::vector<uint32_t>& pixels) {
  TBitmap result;
  result.SetPixelFormat(like->PixelFormat());
  // The size is w x h rather than like's own, so a rotation can change the bitmap's shape.
  result.SetSize(w, h);
  BITMAPINFO bmi{};
  bmi.bmiHeader.biWidth = w;
  bmi.bmiHeader.biHeight = h;
  bmi.bmiHeader.biBitCount = 32;
  HDC screen = GetDC(nullptr);
  SetDIBits(screen, result.Handle(), 0, UINT(h), pixels.data(), &bmi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  result.SetTransparent(like->Transparent());
  like->Assign(&result);
}

bool HasPixels(TBitmap* b) { return b && !b->Empty() && b->Width() > 0 && b->Height() > 0; }

struct RampCache {
  std::array<std::vector<TColor>, RampSlots> slots;
  int next = 0;
};

RampCache& Cache() {
  static RampCache cache;
  return cache;
}

void CheckRampLength(int n) {
  if (n < 1) throw EAssertionFailed("Assertion failed: ramp length below 1 (imgutil)");
}

}  // namespace

void ReplaceKeyColor(TBitmap* Bitmap, TColor Color) {
  if (!Bitmap) return;
  Bitmap->SetPixelFormat(pf24bit);
  if (!HasPixels(Bitmap)) return;
  COLORREF c = Resolve(Color);
  uint8_t r = uint8_t(Red(c)), g = uint8_t(Green(c)), b = uint8_t(Blue(c));
  for (int y = 0; y < Bitmap->Height(); ++y) {
    auto* row = static_cast<uint8_t*>(Bitmap->ScanLine(y));
    for (int x = 0; x < Bitmap->Width(); ++x) {
      uint8_t* p = row + 3 * x;  // blue, green, red
      // Only pure magenta (red 255, green 0, blue 255) is replaced.
      if (p[0] == 255 && p[1] == 0 && p[2] == 255) {
        p[0] = b;
        p[1] = g;
        p[2] = r;
      }
    }
  }
  Bitmap->SetModified(true);
}

void MirrorHorizontal(TBitmap* Bitmap) {
  if (!HasPixels(Bitmap)) return;
  int w = Bitmap->Width(), h = Bitmap->Height();
  std::vector<uint32_t> px = FetchPixels(Bitmap);
  // Reversing each row of w pixels in place mirrors left to right.
  for (int y = 0; y < h; ++y) std::reverse(px.begin() + ptrdiff_t(y) * w, px.begin() + ptrdiff_t(y + 1) * w);
  StorePixels(Bitmap, w, h, px);
}

void MirrorVertical(TBitmap* Bitmap) {
  if (!HasPixels(Bitmap)) return;
  int w = Bitmap->Width(), h = Bitmap->Height();
  std::vector<uint32_t> px = FetchPixels(Bitmap);
  // Swaps row y with row h-1-y over the top half; the middle row of an odd height stays put.
  for (int y = 0; y < h / 2; ++y)
    std::swap_ranges(px.begin() + ptrdiff_t(y) * w, px.begin() + ptrdiff_t(y + 1) * w,
                     px.begin() + ptrdiff_t(h - 1 - y) * w);
  StorePixels(Bitmap, w, h, px);
}

namespace {

// Turns a bitmap a quarter: source(x, y) tells which old pixel lands at the
// new (x, y); both in top-down coordinates.
template <class Source>
void Rotate(TBitmap* bitmap, Source source) {
  if (!HasPixels(bitmap)) return;
  int ow = bitmap->Width(), oh = bitmap->Height();
  std::vector<uint32_t> old = FetchPixels(bitmap);
  // The new width is the old height and the new height the old width.
  int nw = oh, nh = ow;
  std::vector<uint32_t> turned(old.size());
  for (int y = 0; y < nh; ++y)
    for (int x = 0; x < nw; ++x) {
      POINT s = source(x, y, ow, oh);
      // Both pixel arrays are bottom-up.
      turned[size_t(nh - 1 - y) * size_t(nw) + size_t(x)] = old[size_t(oh - 1 - s.y) * size_t(ow) + size_t(s.x)];
    }
  StorePixels(bitmap, nw, nh, turned);
}

}  // namespace

void RotateLeft(TBitmap* Bitmap) {
  // For a 3 x 2 bitmap, new (0,0) takes old (2,0), the old top-right corner, which turns the
  // picture counter-clockwise.
  Rotate(Bitmap, [](int x, int y, int ow, int) { return POINT{ow - 1 - y, x}; });
}

void RotateRight(TBitmap* Bitmap) {
  // New (0,0) takes old (0, oh-1), the old bottom-left corner, which turns the picture clockwise.
  Rotate(Bitmap, [](int x, int y, int, int oh) { return POINT{y, oh - 1 - x}; });
}

TColor MixColors(TColor C1, TColor C2, int Weight) {
  COLORREF a = Resolve(C1), b = Resolve(C2);
  // Weight is C1's share: below 100 it is a percentage, and from 100 on it is counted in
  // thousandths, so 500 mixes half and half. Red 200 and 100 at Weight 50 give (10000 + 5000 + 50)
  // / 100 = 150.
  int scale = Weight < 100 ? 100 : 1000;
  int round = scale / 2;
  auto mix = [&](int x, int y) { return (x * Weight + y * (scale - Weight) + round) / scale; };
  return Rgb(mix(Red(a), Red(b)), mix(Green(a), Green(b)), mix(Blue(a), Blue(b)));
}

int FindRamp(int N, TColor C1, TColor C2) {
  CheckRampLength(N);
  const RampCache& cache = Cache();
  // Searches from the highest slot down; a ramp matches on its length and its first and last
  // entries.
  for (int i = RampSlots - 1; i >= 0; --i) {
    const std::vector<TColor>& ramp = cache.slots[size_t(i)];
    if (int(ramp.size()) == N && ramp.front() == C1 && ramp.back() == C2) return i;
  }
  return -1;
}

int BuildRamp(int N, TColor C1, TColor C2) {
  CheckRampLength(N);
  RampCache& cache = Cache();
  int slot = cache.next;
  // The slot written is the next in turn, replacing whatever ramp it held.
  cache.next = (cache.next + 1) % RampSlots;
  std::vector<TColor>& ramp = cache.slots[size_t(slot)];
  ramp.assign(size_t(N), 0);
  COLORREF a = COLORREF(C1), b = COLORREF(C2);
  auto channel = [&](int from, int to, int i) {
    // With N 5 running from 0 to 100, entry 2 is (200 + 2) / 4 = 50; a one-entry ramp holds the
    // midpoint, 50.
    if (N == 1) return from + (to - from) / 2;
    return from + ((to - from) * i + (N - 1) / 2) / (N - 1);
  };
  for (int i = 0; i < N; ++i)
    ramp[size_t(i)] = Rgb(channel(Red(a), Red(b), i), channel(Green(a), Green(b), i), channel(Blue(a), Blue(b), i));
  return slot;
}

int GetRamp(int N, TColor C1, TColor C2) {
  int slot = FindRamp(N, C1, C2);
  return slot >= 0 ? slot : BuildRamp(N, C1, C2);
}

// at() throws std::out_of_range for any slot outside 0 to RampSlots - 1, such as the -1 that
// FindRamp returns on a miss.
const std::vector<TColor>& RampColors(int Slot) { return Cache().slots.at(size_t(Slot)); }

void ClearRampCache() {
  RampCache& cache = Cache();
  // An empty slot never matches, since N is at least 1, and building starts again at slot 0.
  for (auto& s : cache.slots) s.clear();
  cache.next = 0;
}

void GradientFill(HDC DC, const RECT& Rect, TColor C1, bool Vertical, TColor C2) {
  if (!RectVisible(DC, &Rect)) return;
  // Resolving first means system colours reach the cache as their RGB values.
  TColor from = TColor(Resolve(C1)), to = TColor(Resolve(C2));
  int n = Vertical ? Rect.bottom - Rect.top : Rect.right - Rect.left;
  if (n < 1) return;
  // A copy: the slot may be handed to another ramp while we draw.
  std::vector<TColor> ramp = RampColors(GetRamp(n, from, to));
  RECT clip{};
  GetClipBox(DC, &clip);
  for (int i = 0; i < n; ++i) {
    RECT band = Rect;
    if (Vertical) {
      band.top = Rect.top + i;
      band.bottom = band.top + 1;
      // Bands outside the clip box are skipped before any brush is made.
      if (band.bottom <= clip.top || band.top >= clip.bottom) continue;
    } else {
      band.left = Rect.left + i;
      band.right = band.left + 1;
      if (band.right <= clip.left || band.left >= clip.right) continue;
    }
    HBRUSH brush = CreateSolidBrush(COLORREF(ramp[size_t(i)]));
    FillRect(DC, &band, brush);
    DeleteObject(brush);
  }
}

int ColorSaturation(TColor Color) {
  COLORREF c = Resolve(Color);
  int r = Red(c), g = Green(c), b = Blue(c);
  // Every colour whose three channels are all below 160 reports 200. Otherwise (255,0,0) gives
  // 255, and (200,100,100) gives 127.5, which rounds to 128.
  if (r < 160 && g < 160 && b < 160) return 200;
  int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  if (mx == 0) return 0;
  // Halves go to the even neighbour, as the run-time library's Round does.
  return int(std::nearbyint(double(mx - mn) * 255.0 / double(mx)));
}

TPictureKey& TPictureKey::Add(long long Value) {
  // Appends the value's raw 8 bytes, so two keys are equal only when they were built from the same
  // values in the same order.
  bytes_.append(reinterpret_cast<const char*>(&Value), sizeof(Value));
  return *this;
}

TPictureKey& TPictureKey::Add(const RECT& Rect) {
  return Add(Rect.left).Add(Rect.top).Add(Rect.right).Add(Rect.bottom);
}

TPictureKey& TPictureKey::Add(std::u16string_view Text) {
  // The length goes first so that "ab" followed by "c" differs from "a" followed by "bc".
  Add(static_cast<long long>(Text.size()));
  bytes_.append(reinterpret_cast<const char*>(Text.data()), Text.size() * sizeof(char16_t));
  return *this;
}

TPictureKey& TPictureKey::AddFont(HFONT Font) {
  LOGFONTW lf{};
  // A null or unreadable font adds -1 in place of its fields; the face name is cut at its first
  // NUL within LF_FACESIZE.
  if (!Font || GetObjectW(Font, sizeof(lf), &lf) != int(sizeof(lf))) return Add(-1);
  Add(lf.lfHeight).Add(lf.lfWidth).Add(lf.lfEscapement).Add(lf.lfOrientation).Add(lf.lfWeight);
  Add(lf.lfItalic).Add(lf.lfUnderline).Add(lf.lfStrikeOut).Add(lf.lfCharSet).Add(lf.lfQuality);
  const auto* face = reinterpret_cast<const char16_t*>(lf.lfFaceName);
  return Add(std::u16string_view(face, std::find(face, face + LF_FACESIZE, u'\0') - face));
}

TBitmap* TKeptPicture::KeyMask(TColor Key) {
  // The mask is rebuilt only when it is missing or was made for another key; Start drops it, so a
  // new drawing always gets a fresh mask.
  if (!mask_ || maskKey_ != Key) {
    mask_ = std::make_unique<TBitmap>();
    mask_->Assign(bitmap_.get());
    mask_->SetPixelFormat(pf24bit);  // the mask is made from the colours alone
    mask_->Mask(Key);
    maskKey_ = Key;
  }
  return mask_.get();
}

TBitmap* TKeptPicture::Start(int Width, int Height) {
  valid_ = false;
  mask_.reset();
  // An existing bitmap is only resized; a new one starts as 32-bit, and the picture stays invalid
  // until Keep.
  if (!bitmap_) {
    bitmap_ = std::make_unique<TBitmap>();
    bitmap_->SetPixelFormat(pf32bit);
  }
  bitmap_->SetSize(Width, Height);
  return bitmap_.get();
}

void TKeptPicture::Keep(const TPictureKey& Key) {
  key_ = Key;
  valid_ = true;
}
