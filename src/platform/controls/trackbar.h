// Track bar state and geometry, independent of any window: range, position,
// steps, tic marks, the channel and the thumb, and the mapping between pixels
// and positions. The window procedure of "msctls_trackbar32" drives it.
#pragma once

#include <vector>

#include "platform/rtl/windef.h"

namespace commctrl {

class TrackBarModel {
 public:
  struct Layout {
    bool vertical = false;
    bool ticsBefore = false;  // tics above (left of) the channel
    bool ticsAfter = true;    // tics below (right of) the channel
    bool noThumb = false;
    int fixedThumbLength = 0;  // 0: derived from the client size
  };

  // Range, kept in the order given; the position is moved up to the minimum,
  // then down to the maximum. The page size follows the range (a fifth of
  // it) until one is set.
  void SetRange(LONG min, LONG max);
  void SetRangeMin(LONG min);
  void SetRangeMax(LONG max);
  LONG Min() const { return min_; }
  LONG Max() const { return max_; }
  // Returns the clamped position actually set.
  LONG SetPos(LONG pos);
  LONG Pos() const { return pos_; }
  LONG Clamp(LONG pos) const;

  void SetLineSize(LONG v) { line_ = v; }
  // -1 goes back to the page size that follows the range.
  void SetPageSize(LONG v);
  LONG LineSize() const { return line_; }
  LONG PageSize() const { return page_; }

  // Tic marks: the automatic ones every `freq` positions (auto-ticks style)
  // and the ones set one by one. The first and last positions always carry a
  // tic and are not listed among the inner ones.
  // With automatic tics a new frequency (or range) puts them in place of
  // the ones set one by one.
  void SetTicFreq(LONG freq);
  // A tic anywhere in the range, its ends included.
  bool AddTic(LONG pos);
  void ClearTics() { tics_.clear(); }
  void SetAutoTicks(bool on) { autoTicks_ = on; }
  // Inner tics in ascending order.
  std::vector<LONG> InnerTics() const;
  const std::vector<LONG>& ExplicitTics() const { return tics_; }
  int NumTics() const;

  // The selection: its start is kept at or above the minimum, its end at or
  // below the maximum, as given otherwise.
  void SetSelection(LONG start, LONG end);
  void SetSelStart(LONG start);
  void SetSelEnd(LONG end);
  void ClearSelection() { selStart_ = selEnd_ = 0; }
  LONG SelStart() const { return selStart_; }
  LONG SelEnd() const { return selEnd_; }

  // Geometry for a client rectangle of the given size.
  void SetClientSize(int width, int height) { cx_ = width; cy_ = height; }
  void SetLayout(const Layout& layout) { layout_ = layout; }
  const Layout& GetLayout() const { return layout_; }
  void SetThumbLength(int length) { layout_.fixedThumbLength = length; }
  int ThumbLength() const;  // across the bar
  int ThumbWidth() const;   // along the bar

  // The channel in the bar's own frame: x runs along the bar, y across it.
  // For a horizontal bar this is the client rectangle of the channel; for a
  // vertical bar the client rectangle has its coordinates transposed.
  RECT ChannelFrameRect() const;
  // The channel and thumb in client coordinates.
  RECT ChannelRect() const;
  RECT ThumbRect() const;
  RECT ThumbRectAt(LONG pos) const;
  // Pixel along the bar (x for horizontal, y for vertical) of a position's
  // centre, and the nearest position of a pixel.
  int PixelOfPos(LONG pos) const;
  LONG PosOfPixel(int pixel) const;
  // Tic marks in client coordinates for the given side.
  std::vector<RECT> TicRects() const;
  // The region the tic marks occupy (empty when there are none).
  RECT TicsRect() const;

  // Client point (x, y) to the pixel along the bar.
  int Along(int x, int y) const { return layout_.vertical ? y : x; }

 private:
  int Length() const { return layout_.vertical ? cy_ : cx_; }
  int Across() const { return layout_.vertical ? cx_ : cy_; }
  int ThumbTop() const;  // across, frame coordinates
  RECT ToClient(const RECT& frame) const;

  LONG min_ = 0, max_ = 100, pos_ = 0;
  LONG line_ = 1, page_ = 20, freq_ = 1;
  bool pageSet_ = false;
  LONG selStart_ = 0, selEnd_ = 0;
  bool autoTicks_ = false;
  std::vector<LONG> tics_;
  int cx_ = 0, cy_ = 0;
  Layout layout_;
};

}  // namespace commctrl
