// Placing and painting a picture in a window's pixels, and the notice that a
// new picture is there.
#include <gtest/gtest.h>

#include "platform/gdi/surface.h"
#include "platform/media/dshow.h"
#include "platform/media/media_files.h"

namespace {

TEST(VideoDestination, LetterboxOnlyWhenAsked) {
  struct Case {
    int fw, fh;
    RECT dest;
    bool keep;
    RECT expected;
  };
  const Case cases[] = {
      {160, 120, {0, 0, 320, 120}, true, {80, 0, 240, 120}},    // bars left and right
      {160, 120, {0, 0, 160, 240}, true, {0, 60, 160, 180}},    // bars above and below
      {160, 120, {10, 20, 330, 260}, true, {10, 20, 330, 260}}, // same shape: all of it
      {160, 120, {0, 0, 320, 120}, false, {0, 0, 320, 120}},    // stretched
      {1920, 1080, {0, 0, 1280, 800}, true, {0, 40, 1280, 760}},
      {0, 0, {0, 0, 100, 100}, true, {0, 0, 100, 100}},        // nothing decoded yet
      {160, 120, {5, 5, 5, 5}, true, {5, 5, 5, 5}},            // empty destination
  };
  for (const Case& c : cases) {
    RECT r = media::VideoDestination(c.fw, c.fh, c.dest, c.keep);
    EXPECT_EQ(c.expected, r) << c.fw << "x" << c.fh << " into " << c.dest.Width() << "x" << c.dest.Height();
  }
}

TEST(PaintVideoFrame, ScalesIntoTheDestinationWithBars) {
  gdi::Surface frame(4, 3, 0x00FF0000);  // red, 4:3
  gdi::Surface target(100, 30, 0x00123456);
  media::PaintVideoFrame(frame, target, RECT{10, 0, 90, 30}, true, 0x00000000);
  // 80 x 30 holds a 40 x 30 picture at 30..70; bars at 10..30 and 70..90.
  EXPECT_EQ(0x00123456u, target.Row(15)[5]) << "outside dest untouched";
  EXPECT_EQ(0x00000000u, target.Row(15)[20]) << "bar";
  EXPECT_EQ(0x00FF0000u, target.Row(15)[50]) << "picture";
  EXPECT_EQ(0x00FF0000u, target.Row(0)[31]);
  EXPECT_EQ(0x00000000u, target.Row(29)[75]) << "bar";
  EXPECT_EQ(0x00123456u, target.Row(15)[95]);
  // Stretched: all of dest is picture; a dest partly outside is clipped.
  gdi::Surface t2(50, 50, 0x00123456);
  media::PaintVideoFrame(frame, t2, RECT{-20, 10, 40, 70}, false);
  EXPECT_EQ(0x00FF0000u, t2.Row(10)[0]);
  EXPECT_EQ(0x00FF0000u, t2.Row(49)[39]);
  EXPECT_EQ(0x00123456u, t2.Row(9)[0]);
  EXPECT_EQ(0x00123456u, t2.Row(20)[40]);
}

TEST(FrameNotify, OneNoticeUntilThePictureIsTaken) {
  std::vector<LPARAM> notices;
  HWND target = media::RegisterMessageTarget([&](UINT msg, WPARAM, LPARAM lp) {
    EXPECT_EQ(0x0401u, msg);
    notices.push_back(lp);
    return 0;
  });
  com::Ptr<IGraphBuilder> g;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, g.PutVoid()));
  com::Ptr<IBaseFilter> renderer;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, renderer.PutVoid()));
  ASSERT_EQ(S_OK, g->AddFilter(renderer.get(), u"Video"));
  ASSERT_EQ(S_OK, g->RenderFile(media_test::W(media_test::Files().videoOnly).c_str(), nullptr));
  auto frames = renderer.As<IVideoFrameAccess>();
  ASSERT_EQ(S_OK, frames->SetFrameNotify(target, 0x0401));
  // Play to the end (quickly) without taking any picture: one notice only.
  ASSERT_EQ(S_OK, g.As<IMediaSeeking>()->SetRate(4.0));
  ASSERT_EQ(S_OK, g.As<IMediaControl>()->Run());
  LONG code = 0;
  ASSERT_EQ(S_OK, g.As<IMediaEvent>()->WaitForCompletion(15000, &code));
  media::PumpOwnerMessages(0);
  ASSERT_EQ(1u, notices.size());
  EXPECT_EQ(1, notices[0]) << "the first picture";
  LONGLONG count = 0;
  frames->GetFrameCount(&count);
  EXPECT_GT(count, 1);
  // After taking the picture the next one is announced again.
  gdi::Surface s;
  ASSERT_EQ(S_OK, frames->GetLatestFrame(&s));
  g.As<IMediaControl>()->Stop();
  LONGLONG zero = 0;
  g.As<IMediaSeeking>()->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
  ASSERT_EQ(S_OK, g.As<IMediaControl>()->Pause());
  media::PumpOwnerMessages(15000);
  ASSERT_EQ(2u, notices.size());
  EXPECT_EQ(count + 1, notices[1]);
  media::UnregisterMessageTarget(target);
}

}  // namespace
