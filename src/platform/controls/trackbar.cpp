// Track bar state and geometry.
#include "platform/controls/trackbar.h"

#include <algorithm>
#include <cmath>

namespace commctrl {

namespace {
// Across the bar each tic side takes a 2-pixel gap from the thumb plus a 4-pixel tic, 6 pixels in
// all.
constexpr int kTicGap = 2;
constexpr int kTicLength = 4;
constexpr int kTicSpace = kTicGap + kTicLength;
constexpr int kChannelThickness = 4;
constexpr int kEndMargin = 4;

// a * b / c rounded to nearest (halves away from zero).
LONG MulDivRound(int64_t a, int64_t b, int64_t c) {
  // A zero divisor yields 0; otherwise, for example, 3 * 10 / 4 = 7.5 rounds to 8.
  if (c == 0) return 0;
  return LONG(std::llround(double(a) * double(b) / double(c)));
}
}  // namespace

void TrackBarModel::SetRange(LONG min, LONG max) {
  // With automatic tics, a range that actually changes drops the explicit tics; setting the same
  // range again keeps them.
  if (autoTicks_ && (min != min_ || max != max_)) tics_.clear();
  min_ = min;
  max_ = max;
  // Clamping raises to the minimum first, then lowers to the maximum, so with min above max the
  // position ends at max.
  pos_ = Clamp(pos_);
  // A range of 0..100 gives a page of 20, while 0..3 gives 0, raised to 1; the difference is taken
  // in 64 bits so a full LONG range does not overflow.
  if (!pageSet_) page_ = std::max<LONG>((int64_t(max_) - min_) / 5, 1);
}

void TrackBarModel::SetRangeMin(LONG min) { SetRange(min, max_); }
void TrackBarModel::SetRangeMax(LONG max) { SetRange(min_, max); }

LONG TrackBarModel::Clamp(LONG pos) const {
  if (pos < min_) pos = min_;
  if (pos > max_) pos = max_;
  return pos;
}

void TrackBarModel::SetPageSize(LONG v) {
  pageSet_ = v != -1;
  page_ = pageSet_ ? v : std::max<LONG>((int64_t(max_) - min_) / 5, 1);
}

void TrackBarModel::SetTicFreq(LONG freq) {
  freq_ = freq > 0 ? freq : 1;
  if (autoTicks_) tics_.clear();
}

LONG TrackBarModel::SetPos(LONG pos) {
  pos_ = Clamp(pos);
  return pos_;
}

bool TrackBarModel::AddTic(LONG pos) {
  // Positions outside the range are refused; a duplicate is stored once but still reports success.
  if (pos < min_ || pos > max_) return false;
  if (std::find(tics_.begin(), tics_.end(), pos) == tics_.end()) tics_.push_back(pos);
  return true;
}

std::vector<LONG> TrackBarModel::InnerTics() const {
  std::vector<LONG> out;
  for (LONG t : tics_)
    if (t > min_ && t < max_) out.push_back(t);
  if (autoTicks_)
    for (int64_t t = int64_t(min_) + freq_; t < max_; t += freq_) out.push_back(LONG(t));
  std::sort(out.begin(), out.end());
  // Sorting and removing duplicates merges explicit tics with automatic ones that fall on the same
  // position.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

int TrackBarModel::NumTics() const {
  // The ends always count; tics set on them count once more.
  int atEnds = 0;
  for (LONG t : tics_)
    if (t == min_ || t == max_) ++atEnds;
  // Range 0..10 with automatic freq 3 and an explicit tic at 10 gives 3 inner, 2 ends and 1 more,
  // so 6.
  return int(InnerTics().size()) + 2 + atEnds;
}

void TrackBarModel::SetSelection(LONG start, LONG end) {
  SetSelStart(start);
  SetSelEnd(end);
}
void TrackBarModel::SetSelStart(LONG start) { selStart_ = std::max(start, min_); }
void TrackBarModel::SetSelEnd(LONG end) { selEnd_ = std::min(end, max_); }

int TrackBarModel::ThumbLength() const {
  if (layout_.fixedThumbLength > 0) return layout_.fixedThumbLength;
  // The cross size less 8 and less 6 for each tic side, held within 6..20; a height of 30 with
  // tics after gives 16.
  int room = Across() - 8 - (layout_.ticsBefore ? kTicSpace : 0) - (layout_.ticsAfter ? kTicSpace : 0);
  return std::clamp(room, 6, 20);
}

int TrackBarModel::ThumbWidth() const { return ThumbLength() / 2 + 1; }

int TrackBarModel::ThumbTop() const {
  // The thumb and its tic bands are centred across the bar; height 30, thumb 16 and tics after
  // give a block of 22 and a top of 4, and tics before push the thumb down by 6.
  int block = ThumbLength() + (layout_.ticsBefore ? kTicSpace : 0) + (layout_.ticsAfter ? kTicSpace : 0);
  int top = std::max(0, (Across() - block) / 2);
  return top + (layout_.ticsBefore ? kTicSpace : 0);
}

RECT TrackBarModel::ChannelFrameRect() const {
  // The channel is inset by half the thumb plus 4 so a thumb centred on either end stays inside;
  // its right edge stays at least one past the left.
  int margin = ThumbWidth() / 2 + kEndMargin;
  RECT rc;
  rc.left = margin;
  rc.right = std::max(Length() - margin, rc.left + 1);
  rc.top = ThumbTop() + ThumbLength() / 2 - kChannelThickness / 2;
  rc.bottom = rc.top + kChannelThickness;
  return rc;
}

RECT TrackBarModel::ToClient(const RECT& f) const {
  if (!layout_.vertical) return f;
  RECT rc;
  rc.left = f.top;
  rc.top = f.left;
  rc.right = f.bottom;
  rc.bottom = f.right;
  return rc;
}

RECT TrackBarModel::ChannelRect() const { return ToClient(ChannelFrameRect()); }

int TrackBarModel::PixelOfPos(LONG pos) const {
  RECT ch = ChannelFrameRect();
  // span is the offset of the channel's last pixel; a channel from 9 to 91 has span 81, so
  // position 50 of 0..100 maps to 9 + 41 (40.5 rounded) = 50.
  int span = ch.right - ch.left - 1;
  if (max_ == min_ || span <= 0) return ch.left;
  return ch.left + MulDivRound(int64_t(Clamp(pos)) - min_, span, int64_t(max_) - min_);
}

LONG TrackBarModel::PosOfPixel(int pixel) const {
  RECT ch = ChannelFrameRect();
  int span = ch.right - ch.left - 1;
  if (span <= 0 || max_ == min_) return min_;
  // The pixel is clamped into the channel first, so points beyond either end give min or max.
  int off = std::clamp(pixel - int(ch.left), 0, span);
  return Clamp(LONG(min_ + MulDivRound(off, int64_t(max_) - min_, span)));
}

RECT TrackBarModel::ThumbRectAt(LONG pos) const {
  int c = PixelOfPos(pos);
  RECT f;
  f.left = c - ThumbWidth() / 2;
  f.right = f.left + ThumbWidth();
  f.top = ThumbTop();
  f.bottom = f.top + ThumbLength();
  return ToClient(f);
}

RECT TrackBarModel::ThumbRect() const { return ThumbRectAt(pos_); }

std::vector<RECT> TrackBarModel::TicRects() const {
  std::vector<RECT> out;
  std::vector<LONG> all = InnerTics();
  // The ends are added to the inner tics, with only one when min equals max.
  all.insert(all.begin(), min_);
  if (max_ != min_) all.push_back(max_);
  int top = ThumbTop(), len = ThumbLength();
  for (LONG t : all) {
    int p = PixelOfPos(t);
    // Each tic is one pixel wide, placed in the band before or after the thumb.
    if (layout_.ticsBefore) out.push_back(ToClient(RECT{p, top - kTicSpace, p + 1, top - kTicGap}));
    if (layout_.ticsAfter) out.push_back(ToClient(RECT{p, top + len + kTicGap, p + 1, top + len + kTicSpace}));
  }
  return out;
}

RECT TrackBarModel::TicsRect() const {
  RECT box{};
  bool any = false;
  // With no tic side enabled the list is empty and the empty RECT{} is returned.
  for (const RECT& r : TicRects()) {
    if (!any) {
      box = r;
      any = true;
    } else {
      box.left = std::min(box.left, r.left);
      box.top = std::min(box.top, r.top);
      box.right = std::max(box.right, r.right);
      box.bottom = std::max(box.bottom, r.bottom);
    }
  }
  return box;
}

}  // namespace commctrl
