// Pixel and colour routines of the skin engine: key-colour replacement,
// mirroring and rotation of bitmaps, colour mixing, gradients drawn from a
// small cache of colour ramps, a saturation measure, and pictures painters
// keep between paints.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/Graphics.h"
#include "skin/Assertions.h"

// The key colour of skin images: magenta.
constexpr TColor clSkinKey = 0xFF00FF;

// The bitmap becomes 24-bit; every pixel of exactly magenta becomes Color.
void ReplaceKeyColor(TBitmap* Bitmap, TColor Color);
// Each row reversed left to right.
void MirrorHorizontal(TBitmap* Bitmap);
// The rows reversed top to bottom.
void MirrorVertical(TBitmap* Bitmap);
// A quarter turn counter-clockwise: new (x, y) = old (old width - 1 - y, x).
void RotateLeft(TBitmap* Bitmap);
// A quarter turn clockwise: new (x, y) = old (y, old height - 1 - x).
void RotateRight(TBitmap* Bitmap);

// Weight below 100 is the percentage of C1, otherwise its per mille; each
// channel rounded to the nearest. System colours are resolved first.
TColor MixColors(TColor C1, TColor C2, int Weight);

// Colour ramps: 16 cache slots, filled in turn.
constexpr int RampSlots = 16;
// The slot holding a ramp of N colours from C1 to C2, or -1.
int FindRamp(int N, TColor C1, TColor C2);
// Fills the next slot in turn with N colours from C1 to C2 and returns it.
int BuildRamp(int N, TColor C1, TColor C2);
// FindRamp, else BuildRamp.
int GetRamp(int N, TColor C1, TColor C2);
// The colours of a slot (empty when the slot was never filled).
const std::vector<TColor>& RampColors(int Slot);
// Empties every slot and starts the turn again at slot 0.
void ClearRampCache();

// One-pixel bands from C1 to C2 over Rect (rows when Vertical, else
// columns); only the bands inside the clip box are drawn.
void GradientFill(HDC DC, const RECT& Rect, TColor C1, bool Vertical, TColor C2);

// 0 (grey) to 255 (pure hue); 200 for every colour whose channels are all
// below 160.
int ColorSaturation(TColor Color);

// What a composed picture is made from, in the order the painter adds it:
// sizes, states, colours, texts and fonts.
class TPictureKey {
 public:
  TPictureKey& Add(long long Value);
  TPictureKey& Add(const RECT& Rect);
  TPictureKey& Add(std::u16string_view Text);
  // The logical font: face, height, weight, style and quality.
  TPictureKey& AddFont(HFONT Font);
  bool operator==(const TPictureKey& Other) const { return bytes_ == Other.bytes_; }

 private:
  std::string bytes_;
};

// A picture composed once and kept between paints. The painter composes
// it again only when its key changed (a new size, text, state, font or
// skin); Drop forgets it.
class TKeptPicture {
 public:
  // Whether the kept picture was made from Key.
  bool Holds(const TPictureKey& Key) const { return valid_ && key_ == Key; }
  // The bitmap to compose into (32 bits a pixel), sized Width x Height; the
  // picture counts as made from Key once Keep is called.
  TBitmap* Start(int Width, int Height);
  void Keep(const TPictureKey& Key);
  void Drop() { valid_ = false; }
  TBitmap* Bitmap() const { return bitmap_.get(); }
  // A monochrome mask of the picture, 1 on Key: made once per picture.
  TBitmap* KeyMask(TColor Key);

 private:
  std::unique_ptr<TBitmap> bitmap_;
  std::unique_ptr<TBitmap> mask_;
  TColor maskKey_ = clSkinKey;
  TPictureKey key_;
  bool valid_ = false;
};
