// Painting a decoded picture into a window's pixels.
extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>

#include "platform/gdi/surface.h"
#include "platform/media/dshow.h"

namespace media {

// Paints a decoded BGR0 picture into a pixel surface, scaled with libswscale. VideoDestination
// works out where the picture goes: the whole rectangle, or the largest centred rectangle with the
// frame's aspect ratio. PaintVideoFrame fills the rest of the rectangle with the border colour
// through Fill, scales into a temporary surface, and copies only the rows and columns that lie
// inside the target.
RECT VideoDestination(int frameWidth, int frameHeight, const RECT& dest, bool keepAspect) {
  const LONG w = dest.Width(), h = dest.Height();
  if (!keepAspect || frameWidth <= 0 || frameHeight <= 0 || w <= 0 || h <= 0) return dest;
  // Widest fit first; otherwise fit the height.
  int64_t fitW = w, fitH = int64_t(w) * frameHeight / frameWidth;
  // For a 1920x1080 frame in 800x600, fitH is 450 and fits, so the picture lands at
  // {0,75,800,525}; for 640x480 in 800x450, fitH would be 600, so the height wins and fitW becomes
  // 600 with 100 on each side.
  if (fitH > h) {
    fitH = h;
    fitW = int64_t(h) * frameWidth / frameHeight;
  }
  RECT r;
  r.left = dest.left + LONG((w - fitW) / 2);
  r.top = dest.top + LONG((h - fitH) / 2);
  r.right = r.left + LONG(fitW);
  r.bottom = r.top + LONG(fitH);
  return r;
}

static void Fill(gdi::Surface& target, RECT r, uint32_t colour) {
  // Clamped to the surface, so bars reaching past its edges are cut off.
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, target.width);
  r.bottom = std::min<LONG>(r.bottom, target.height);
  for (LONG y = r.top; y < r.bottom; ++y) std::fill(target.Row(y) + r.left, target.Row(y) + r.right, colour);
}

void PaintVideoFrame(const gdi::Surface& frame, gdi::Surface& target, const RECT& dest, bool keepAspect,
                     uint32_t border) {
  if (dest.Width() <= 0 || dest.Height() <= 0) return;
  // A frame with no pixels leaves the whole rectangle in the border colour.
  if (frame.width <= 0 || frame.height <= 0) {
    Fill(target, dest, border);
    return;
  }
  const RECT pic = VideoDestination(frame.width, frame.height, dest, keepAspect);
  if (keepAspect) {
    // Top, bottom, left and right bars around the picture; without keepAspect the picture covers
    // dest and no bars are needed.
    Fill(target, RECT{dest.left, dest.top, dest.right, pic.top}, border);
    Fill(target, RECT{dest.left, pic.bottom, dest.right, dest.bottom}, border);
    Fill(target, RECT{dest.left, pic.top, pic.left, pic.bottom}, border);
    Fill(target, RECT{pic.right, pic.top, dest.right, pic.bottom}, border);
  }
  const int pw = pic.Width(), ph = pic.Height();
  if (pw <= 0 || ph <= 0) return;
  gdi::Surface scaled(pw, ph);
  // Both sides use the same 4-byte format, so the strides are width times 4; the context is made
  // and freed on every call.
  SwsContext* sws = sws_getContext(frame.width, frame.height, AV_PIX_FMT_BGR0, pw, ph, AV_PIX_FMT_BGR0,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!sws) return;
  const uint8_t* src[4] = {reinterpret_cast<const uint8_t*>(frame.pixels.data()), nullptr, nullptr, nullptr};
  int srcStride[4] = {frame.width * 4, 0, 0, 0};
  uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(scaled.pixels.data()), nullptr, nullptr, nullptr};
  int dstStride[4] = {pw * 4, 0, 0, 0};
  sws_scale(sws, src, srcStride, 0, frame.height, dst, dstStride);
  sws_freeContext(sws);
  // Copy what lies inside the target.
  for (int y = 0; y < ph; ++y) {
    const LONG ty = pic.top + y;
    if (ty < 0 || ty >= target.height) continue;
    const LONG x0 = std::max<LONG>(pic.left, 0), x1 = std::min<LONG>(pic.right, target.width);
    if (x0 >= x1) continue;
    std::copy(scaled.Row(y) + (x0 - pic.left), scaled.Row(y) + (x1 - pic.left), target.Row(ty) + x0);
  }
}

}  // namespace media
