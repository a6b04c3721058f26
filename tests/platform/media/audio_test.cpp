// Playback with a sound device: SDL's dummy driver stands in for a sound
// card and consumes the sound at its real pace, so the sound clock leads.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/media/dshow.h"
#include "platform/media/filters.h"
#include "platform/media/media_files.h"

namespace {

// Before SDL starts: the device of this test program.
const bool g_driverChosen = setenv("SDL_AUDIODRIVER", "dummy", 1) == 0;

constexpr REFERENCE_TIME kSecond = 10000000;

media::AudioRenderer* SoundOf(IFilterGraph* g) {
  com::Ptr<IEnumFilters> e;
  g->EnumFilters(e.Put());
  IBaseFilter* f = nullptr;
  media::AudioRenderer* found = nullptr;
  while (e->Next(1, &f, nullptr) == S_OK) {
    if (auto* a = dynamic_cast<media::AudioRenderer*>(media::FilterObject(f))) found = a;
    f->Release();
  }
  return found;
}

TEST(SoundDevice, TheSoundClockLeadsAndPlaysToTheEnd) {
  ASSERT_TRUE(g_driverChosen);
  com::Ptr<IGraphBuilder> g;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, g.PutVoid()));
  ASSERT_EQ(S_OK, g->RenderFile(media_test::W(media_test::Files().avMp4).c_str(), nullptr));
  auto control = g.As<IMediaControl>();
  auto seeking = g.As<IMediaSeeking>();
  auto events = g.As<IMediaEvent>();
  media::AudioRenderer* sound = SoundOf(g.get());
  ASSERT_TRUE(sound);
  ASSERT_EQ(S_OK, g.As<IBasicAudio>()->put_Volume(-600));

  // Start half-way; stop and go on: the sound follows the position.
  LONGLONG at = kSecond;
  ASSERT_EQ(S_OK, seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning));
  ASSERT_EQ(S_OK, control->Run());
  EXPECT_TRUE(sound->DeviceOpen()) << "the dummy device opens";
  ASSERT_EQ(S_OK, control->Stop());
  LONGLONG stopped = 0;
  seeking->GetCurrentPosition(&stopped);
  EXPECT_GE(stopped, kSecond);
  EXPECT_EQ(0, sound->BufferedMs()) << "stopping drops the queued sound";
  ASSERT_EQ(S_OK, control->Run());
  LONG code = 0;
  ASSERT_EQ(S_OK, events->WaitForCompletion(15000, &code));
  EXPECT_EQ(EC_COMPLETE, code);
  LONGLONG pos = 0, dur = 0;
  seeking->GetCurrentPosition(&pos);
  seeking->GetDuration(&dur);
  EXPECT_EQ(dur, pos);
  // Another rate than 1 leaves the device for the silent clock, and back.
  ASSERT_EQ(S_OK, control->Stop());
  at = 0;
  seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
  ASSERT_EQ(S_OK, seeking->SetRate(2.0));
  ASSERT_EQ(S_OK, control->Run());
  ASSERT_EQ(S_OK, seeking->SetRate(1.0));
  ASSERT_EQ(S_OK, events->WaitForCompletion(15000, &code));
  // A renderer that outlives its graph has no device left calling into it.
  ASSERT_EQ(S_OK, control->Run());
  com::Ptr<IBaseFilter> keep(static_cast<IBaseFilter*>(sound));
  ASSERT_TRUE(sound->DeviceOpen());
  control = nullptr;
  seeking = nullptr;
  events = nullptr;
  g = nullptr;
  EXPECT_FALSE(sound->DeviceOpen());
}

}  // namespace
