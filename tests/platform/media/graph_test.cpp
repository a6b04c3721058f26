// The filter graph over real media files made by ffmpeg.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/gdi/surface.h"
#include "platform/media/dshow.h"
#include "platform/media/media_files.h"

using media_test::Files;
using media_test::MediaFiles;
using media_test::W;

namespace {

constexpr REFERENCE_TIME kSecond = 10000000;
constexpr LONG kTimeoutMs = 15000;  // generous: the files last two seconds

// Uses EXPECT rather than ASSERT because a helper returning a value cannot use ASSERT, so callers
// check the pointer themselves.
com::Ptr<IGraphBuilder> NewGraph() {
  com::Ptr<IGraphBuilder> g;
  EXPECT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, g.PutVoid()));
  return g;
}

std::vector<com::Ptr<IBaseFilter>> FiltersOf(IFilterGraph* g) {
  std::vector<com::Ptr<IBaseFilter>> r;
  com::Ptr<IEnumFilters> e;
  if (FAILED(g->EnumFilters(e.Put()))) return r;
  IBaseFilter* f = nullptr;
  while (e->Next(1, &f, nullptr) == S_OK) r.push_back(com::Ptr<IBaseFilter>::Attach(f));
  return r;
}

// Returns the first filter whose class id matches, or an empty pointer if none does. Tests use its
// truth value to ask whether the graph built a given renderer.
com::Ptr<IBaseFilter> FilterByClass(IFilterGraph* g, const CLSID& clsid) {
  for (auto& f : FiltersOf(g)) {
    CLSID c;
    f->GetClassID(&c);
    if (c == clsid) return f;
  }
  return nullptr;
}

std::vector<com::Ptr<IPin>> PinsOf(IBaseFilter* f) {
  std::vector<com::Ptr<IPin>> r;
  com::Ptr<IEnumPins> e;
  if (FAILED(f->EnumPins(e.Put()))) return r;
  IPin* p = nullptr;
  while (e->Next(1, &p, nullptr) == S_OK) r.push_back(com::Ptr<IPin>::Attach(p));
  return r;
}

// Takes events until the code comes (true) or the time runs out; every code
// taken is appended to seen.
bool WaitEvent(IMediaEvent* ev, LONG wanted, LONG msTimeout, std::vector<LONG>* seen = nullptr,
               LONG_PTR* p1 = nullptr) {
  // One deadline covers the whole wait, and each GetEvent gets only the time still left, so
  // unwanted events cannot stretch the wait past msTimeout. For example, with 15000 ms and an
  // unwanted event after 4000 ms, the next GetEvent waits at most about 11000 ms.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msTimeout);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    LONG code;
    LONG_PTR a, b;
    // A timeout or any other failure from GetEvent ends the wait with false.
    if (ev->GetEvent(&code, &a, &b, LONG(left.count())) != S_OK) return false;
    if (seen) seen->push_back(code);
    // Parameters are freed before the code is checked. p1 receives the first one as a plain value,
    // such as the packed video size of EC_VIDEO_SIZE_CHANGED.
    ev->FreeEventParams(code, a, b);
    if (code == wanted) {
      if (p1) *p1 = a;
      return true;
    }
  }
}

// Waits until the position reaches t (the clock runs on its own thread).
bool WaitPosition(IMediaSeeking* s, REFERENCE_TIME t) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
  // Polls every 10 ms for up to kTimeoutMs and returns true as soon as the position is at or past
  // t.
  while (std::chrono::steady_clock::now() < deadline) {
    LONGLONG pos = 0;
    s->GetCurrentPosition(&pos);
    if (pos >= t) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

uint32_t CentrePixel(IBaseFilter* renderer) {
  auto access = com::Ptr<IBaseFilter>(renderer).As<IVideoFrameAccess>();
  gdi::Surface s;
  // 0xFFFFFFFF means no frame could be read, either because the interface is missing or because no
  // picture has come yet. One test checks only that the result differs from it.
  if (!access || access->GetLatestFrame(&s) != S_OK) return 0xFFFFFFFF;
  // Reads the middle pixel of the latest frame: row height / 2, column width / 2.
  return s.Row(s.height / 2)[s.width / 2];
}
// Bits 16-23 are taken as red and the low byte as blue. Red means red above 200 and blue below 60,
// and blue means the reverse, so a pixel that is neither fails both checks.
bool IsRed(uint32_t p) { return ((p >> 16) & 0xFF) > 200 && (p & 0xFF) < 60; }
bool IsBlue(uint32_t p) { return (p & 0xFF) > 200 && ((p >> 16) & 0xFF) < 60; }

// Waits until the renderer has shown at least n frames.
bool WaitFrames(IBaseFilter* renderer, LONGLONG n) {
  // Polls the frame count every 5 ms until it reaches n or kTimeoutMs passes. Without the frame
  // interface it returns false at once.
  auto access = com::Ptr<IBaseFilter>(renderer).As<IVideoFrameAccess>();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
  while (access && std::chrono::steady_clock::now() < deadline) {
    LONGLONG c = 0;
    access->GetFrameCount(&c);
    if (c >= n) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// ---------------------------------------------------------------- rendering

struct RenderCase {
  const char* name;
  // A pointer to a member of MediaFiles, so the path is looked up in Files() when the test runs,
  // not when the cases are built.
  std::string MediaFiles::*file;
  HRESULT expected;
  bool video, audio;
};

class RenderFileTest : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderFileTest, ResultAndChain) {
  const RenderCase& c = GetParam();
  auto g = NewGraph();
  ASSERT_TRUE(g);
  // A successful render must build exactly the renderers the case names. A failed one must leave
  // no filters and no duration.
  EXPECT_EQ(c.expected, g->RenderFile(W(Files().*(c.file)).c_str(), nullptr)) << c.name;
  const bool rendered = SUCCEEDED(c.expected);
  EXPECT_EQ(c.video, bool(FilterByClass(g.get(), CLSID_VideoRenderer))) << c.name;
  EXPECT_EQ(c.audio, bool(FilterByClass(g.get(), CLSID_DSoundRender))) << c.name;
  if (!rendered) EXPECT_TRUE(FiltersOf(g.get()).empty()) << "a failed render leaves nothing behind";
  auto seeking = g.As<IMediaSeeking>();
  LONGLONG d = 0;
  if (rendered) {
    ASSERT_EQ(S_OK, seeking->GetDuration(&d));
    EXPECT_NEAR(double(d), 2.0 * kSecond, 0.1 * kSecond) << c.name;
  } else {
    EXPECT_TRUE(FAILED(seeking->GetDuration(&d)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RenderFileTest,
    ::testing::Values(RenderCase{"mp4 with sound", &MediaFiles::avMp4, S_OK, true, true},
                      RenderCase{"avi with sound", &MediaFiles::avAvi, S_OK, true, true},
                      RenderCase{"video only", &MediaFiles::videoOnly, S_OK, true, false},
                      RenderCase{"audio only", &MediaFiles::audioOnly, S_OK, false, true},
                      RenderCase{"chinese name", &MediaFiles::chineseName, S_OK, true, true},
                      RenderCase{"index cut off", &MediaFiles::truncated, VFW_E_INVALID_FILE_FORMAT, false, false},
                      RenderCase{"text named mp4", &MediaFiles::textAsMp4, VFW_E_UNSUPPORTED_STREAM, false, false},
                      RenderCase{"missing", &MediaFiles::missing, E_FILE_NOT_FOUND, false, false}),
    [](const auto& info) {
      std::string n = info.param.name;
      // Test parameter names may hold only letters, digits and underscores, so "mp4 with sound"
      // becomes "mp4_with_sound".
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(GraphBuild, FiltersAndPinsAreConnectedInChains) {
  auto g = NewGraph();
  ASSERT_EQ(S_OK, g->RenderFile(W(Files().avMp4).c_str(), nullptr));
  auto filters = FiltersOf(g.get());
  ASSERT_EQ(5u, filters.size());  // source, two decoders, two renderers
  for (auto& f : filters) {
    FILTER_INFO info{};
    ASSERT_EQ(S_OK, f->QueryFilterInfo(&info));
    EXPECT_TRUE(com::SameObject(info.pGraph, g.get()));
    // QueryFilterInfo hands back a counted graph reference, which has to be released here.
    if (info.pGraph) info.pGraph->Release();
    // Every pin must have a peer that points back to it, and the two must face opposite
    // directions.
    for (auto& p : PinsOf(f.get())) {
      com::Ptr<IPin> peer;
      ASSERT_EQ(S_OK, p->ConnectedTo(peer.Put())) << "every pin of a rendered file is connected";
      com::Ptr<IPin> back;
      ASSERT_EQ(S_OK, peer->ConnectedTo(back.Put()));
      EXPECT_TRUE(com::SameObject(back.get(), p.get()));
      PIN_DIRECTION d1, d2;
      p->QueryDirection(&d1);
      peer->QueryDirection(&d2);
      EXPECT_NE(d1, d2);
    }
  }
  // A second file in the same graph is refused; the first stays.
  EXPECT_EQ(VFW_E_WRONG_STATE, g->RenderFile(W(Files().avAvi).c_str(), nullptr));
  // Removing a filter disconnects both ends.
  auto vr = FilterByClass(g.get(), CLSID_VideoRenderer);
  auto in = PinsOf(vr.get()).at(0);
  com::Ptr<IPin> decOut;
  ASSERT_EQ(S_OK, in->ConnectedTo(decOut.Put()));
  // RemoveFilter disconnects both ends, so neither pin reports a peer afterwards. Removing the
  // same filter again gives VFW_E_NOT_FOUND.
  ASSERT_EQ(S_OK, g->RemoveFilter(vr.get()));
  com::Ptr<IPin> none;
  EXPECT_EQ(VFW_E_NOT_CONNECTED, in->ConnectedTo(none.Put()));
  EXPECT_EQ(VFW_E_NOT_CONNECTED, decOut->ConnectedTo(none.Put()));
  EXPECT_EQ(VFW_E_NOT_FOUND, g->RemoveFilter(vr.get()));
}

TEST(GraphBuild, UnconnectedPinAndEmptyFilter) {
  com::Ptr<IBaseFilter> r;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, r.PutVoid()));
  auto pins = PinsOf(r.get());
  ASSERT_EQ(1u, pins.size());
  com::Ptr<IPin> peer;
  EXPECT_EQ(VFW_E_NOT_CONNECTED, pins[0]->ConnectedTo(peer.Put()));
  // Disconnecting a pin without a peer is not an error: it returns S_FALSE.
  EXPECT_EQ(S_FALSE, pins[0]->Disconnect());
  FILTER_INFO info{};
  ASSERT_EQ(S_OK, r->QueryFilterInfo(&info));
  // A filter created on its own belongs to no graph.
  EXPECT_EQ(nullptr, info.pGraph);
}

// ---------------------------------------------------------------- playing

class Playback : public ::testing::Test {
 protected:
  // Replaces any earlier graph and fetches the control, seeking and event interfaces from the new
  // one. The three interface members stay empty until this has run.
  void Render(const std::string& file, HRESULT expected = S_OK) {
    graph = NewGraph();
    ASSERT_EQ(expected, graph->RenderFile(W(file).c_str(), nullptr));
    control = graph.As<IMediaControl>();
    seeking = graph.As<IMediaSeeking>();
    events = graph.As<IMediaEventEx>();
    ASSERT_TRUE(control && seeking && events);
  }
  // Takes events with a zero timeout until the queue is empty and returns their codes in order.
  std::vector<LONG> Drain() {
    std::vector<LONG> codes;
    LONG c;
    LONG_PTR a, b;
    while (events->GetEvent(&c, &a, &b, 0) == S_OK) codes.push_back(c);
    return codes;
  }
  com::Ptr<IGraphBuilder> graph;
  com::Ptr<IMediaControl> control;
  com::Ptr<IMediaSeeking> seeking;
  com::Ptr<IMediaEventEx> events;
};

TEST_F(Playback, CompleteComesExactlyOnceAtTheEnd) {
  Render(Files().avMp4);
  ASSERT_EQ(S_OK, control->Run());
  std::vector<LONG> seen;
  ASSERT_TRUE(WaitEvent(events.get(), EC_COMPLETE, kTimeoutMs, &seen));
  LONGLONG pos = 0, dur = 0;
  seeking->GetCurrentPosition(&pos);
  seeking->GetDuration(&dur);
  EXPECT_EQ(dur, pos) << "at the end the position is the duration";
  // Nothing more arrives while the graph stays in the running state.
  EXPECT_FALSE(WaitEvent(events.get(), EC_COMPLETE, 300, &seen));
  for (LONG c : seen) EXPECT_NE(EC_ERRORABORT, c);
  LONG code = 0;
  // With no wait at all, WaitForCompletion still reports EC_COMPLETE after WaitEvent has already
  // taken that event.
  EXPECT_EQ(S_OK, events.As<IMediaEvent>()->WaitForCompletion(0, &code));
  EXPECT_EQ(EC_COMPLETE, code);
  EXPECT_EQ(S_OK, control->Stop());
}

TEST_F(Playback, AudioOnlyFileCompletesOnTheSilentClock) {
  Render(Files().audioOnly);
  ASSERT_EQ(S_OK, control->Run());
  ASSERT_TRUE(WaitEvent(events.get(), EC_COMPLETE, kTimeoutMs));
}

TEST_F(Playback, StopKeepsPositionAndPictureAndRunResumesThere) {
  Render(Files().avMp4);
  auto vr = FilterByClass(graph.get(), CLSID_VideoRenderer);
  ASSERT_EQ(S_OK, control->Run());
  ASSERT_TRUE(WaitPosition(seeking.get(), kSecond / 2));
  ASSERT_EQ(S_OK, control->Stop());
  OAFilterState st;
  control->GetState(0, &st);
  EXPECT_EQ(State_Stopped, st);
  LONGLONG stopped = 0;
  seeking->GetCurrentPosition(&stopped);
  EXPECT_GE(stopped, kSecond / 2);
  EXPECT_LT(stopped, 2 * kSecond);
  // A running clock would move the position within 100 ms, so equal readings show the stopped
  // graph's clock stands.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  LONGLONG later = 0;
  seeking->GetCurrentPosition(&later);
  EXPECT_EQ(stopped, later) << "a stopped graph keeps its position";
  EXPECT_NE(0xFFFFFFFFu, CentrePixel(vr.get())) << "the last picture stays";

  ASSERT_EQ(S_OK, control->Run());
  LONGLONG resumed = 0;
  seeking->GetCurrentPosition(&resumed);
  // Resuming stays within half a second of the stopped position; a restart from 0 would fail the
  // lower bound.
  EXPECT_GE(resumed, stopped);
  EXPECT_LT(resumed, stopped + kSecond / 2) << "Run after Stop goes on where it stopped";
  std::vector<LONG> seen;
  ASSERT_TRUE(WaitEvent(events.get(), EC_COMPLETE, kTimeoutMs, &seen));
  for (LONG c : seen) EXPECT_NE(EC_CLOCK_CHANGED, c) << "resuming is no clock change";
}

TEST_F(Playback, SeekingWhileStoppedIsAccurate) {
  Render(Files().avMp4);
  auto vr = FilterByClass(graph.get(), CLSID_VideoRenderer);
  struct Step {
    LONGLONG value;
    DWORD flags;
    LONGLONG expected;
    bool blue;
  };
  // The only key frame is at 0: showing blue at 1.2 s needs decoding up to it.
  const Step steps[] = {
      {12 * kSecond / 10, AM_SEEKING_AbsolutePositioning, 12 * kSecond / 10, true},
      {-9 * kSecond / 10, AM_SEEKING_RelativePositioning, 3 * kSecond / 10, false},
      {14 * kSecond / 10, AM_SEEKING_RelativePositioning, 17 * kSecond / 10, true},
      {-5 * kSecond, AM_SEEKING_AbsolutePositioning, 0, false},
      {9 * kSecond, AM_SEEKING_AbsolutePositioning, 2 * kSecond, true},
  };
  // The steps trace as follows: 1.2 s absolute; 1.2 - 0.9 = 0.3 s relative; 0.3 + 1.4 = 1.7 s
  // relative; -5 s clamped to 0; 9 s clamped to the 2 s duration. Red is expected at 0.3 s and 0,
  // blue at 1.2 s, 1.7 s and 2 s. shown counts frames, because each Pause must present one more.
  LONGLONG shown = 0;
  for (const Step& s : steps) {
    LONGLONG v = s.value;
    // AM_SEEKING_ReturnTime makes SetPositions write the position actually reached back into v,
    // which must equal the clamped value.
    ASSERT_EQ(S_OK, seeking->SetPositions(&v, s.flags | AM_SEEKING_ReturnTime, nullptr, AM_SEEKING_NoPositioning));
    EXPECT_EQ(s.expected, v);
    LONGLONG pos = -1;
    seeking->GetCurrentPosition(&pos);
    EXPECT_EQ(s.expected, pos);
    ASSERT_EQ(S_OK, control->Pause());
    ASSERT_TRUE(WaitFrames(vr.get(), ++shown));
    uint32_t px = CentrePixel(vr.get());
    EXPECT_TRUE(s.blue ? IsBlue(px) : IsRed(px)) << "at " << s.expected << std::hex << " pixel " << px;
    seeking->GetCurrentPosition(&pos);
    EXPECT_EQ(s.expected, pos) << "paused: the clock stands";
    // Each step ends stopped, so the next seek is made on a stopped graph.
    ASSERT_EQ(S_OK, control->Stop());
  }
}

// A paused graph shows the picture a seek goes to and keeps its clock
// standing there; a stopped one shows it once StopWhenReady has cued it, and
// stays stopped.
TEST_F(Playback, PausedAndStoppedGraphsShowThePictureASeekGoesTo) {
  Render(Files().avMp4);
  auto vr = FilterByClass(graph.get(), CLSID_VideoRenderer);
  ASSERT_EQ(S_OK, control->Pause());
  ASSERT_TRUE(WaitFrames(vr.get(), 1));
  EXPECT_TRUE(IsRed(CentrePixel(vr.get())));
  LONGLONG to = 15 * kSecond / 10;
  ASSERT_EQ(S_OK, seeking->SetPositions(&to, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning));
  ASSERT_TRUE(WaitFrames(vr.get(), 2)) << "paused: the picture at the new position";
  EXPECT_TRUE(IsBlue(CentrePixel(vr.get()))) << std::hex << CentrePixel(vr.get());
  OAFilterState st;
  control->GetState(0, &st);
  EXPECT_EQ(State_Paused, st);
  LONGLONG pos = 0;
  seeking->GetCurrentPosition(&pos);
  EXPECT_EQ(to, pos);

  // Stopped, a seek alone leaves the picture; StopWhenReady brings it.
  ASSERT_EQ(S_OK, control->Stop());
  to = 3 * kSecond / 10;
  ASSERT_EQ(S_OK, seeking->SetPositions(&to, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning));
  // The 200 ms give a stopped graph time to show a new picture if it were going to; it must not.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(IsBlue(CentrePixel(vr.get()))) << "a stopped graph keeps its picture after a seek";
  ASSERT_EQ(S_OK, control->StopWhenReady());
  // StopWhenReady returns with the 0.3 s picture (red) already shown, while the state stays
  // stopped.
  EXPECT_TRUE(IsRed(CentrePixel(vr.get()))) << std::hex << CentrePixel(vr.get());
  control->GetState(0, &st);
  EXPECT_EQ(State_Stopped, st);
  seeking->GetCurrentPosition(&pos);
  EXPECT_EQ(to, pos);
  // Played on from there, it ends as usual.
  ASSERT_EQ(S_OK, control->Run());
  ASSERT_TRUE(WaitEvent(events.get(), EC_COMPLETE, kTimeoutMs));
}

// The end notice comes once per play to the end: a seek while playing, also
// after the end was reached, arms it again.
TEST_F(Playback, ASeekWhilePlayingArmsTheEndNoticeAgain) {
  Render(Files().avMp4);
  ASSERT_EQ(S_OK, control->Run());
  ASSERT_TRUE(WaitPosition(seeking.get(), 3 * kSecond / 10));
  LONGLONG to = 12 * kSecond / 10;
  // Seeks while running; the end notice must still come once the end is reached from 1.2 s.
  ASSERT_EQ(S_OK, seeking->SetPositions(&to, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning));
  std::vector<LONG> seen;
  ASSERT_TRUE(WaitEvent(events.get(), EC_COMPLETE, kTimeoutMs, &seen));
  EXPECT_FALSE(WaitEvent(events.get(), EC_COMPLETE, 300, &seen)) << "once";
  // At the end, still running: back to the middle, and to the end again.
  to = kSecond;
  ASSERT_EQ(S_OK, seeking->SetPositions(&to, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning));
  ASSERT_TRUE(WaitEvent(events.get(), EC_COMPLETE, kTimeoutMs, &seen)) << "the second end is told as well";
  EXPECT_FALSE(WaitEvent(events.get(), EC_COMPLETE, 300, &seen)) << "once";
  LONGLONG pos = 0, dur = 0;
  seeking->GetCurrentPosition(&pos);
  seeking->GetDuration(&dur);
  EXPECT_EQ(dur, pos);
  for (LONG c : seen) EXPECT_NE(EC_ERRORABORT, c);
}

TEST_F(Playback, StopPositionEndsThePlayEarly) {
  Render(Files().avMp4);
  LONGLONG cur = kSecond / 2, stop = 8 * kSecond / 10;
  // Both positions are set in one call: play runs from 0.5 s, ends at 0.8 s, and the position is
  // left there.
  ASSERT_EQ(S_OK, seeking->SetPositions(&cur, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_AbsolutePositioning));
  LONGLONG s = 0;
  seeking->GetStopPosition(&s);
  EXPECT_EQ(stop, s);
  ASSERT_EQ(S_OK, control->Run());
  ASSERT_TRUE(WaitEvent(events.get(), EC_COMPLETE, kTimeoutMs));
  LONGLONG pos = 0;
  seeking->GetCurrentPosition(&pos);
  EXPECT_EQ(stop, pos);
}

TEST_F(Playback, RateAndSeekingInterface) {
  Render(Files().videoOnly);
  // A zero or negative rate is refused. 4.0 is kept and read back exactly.
  EXPECT_EQ(E_INVALIDARG, seeking->SetRate(0.0));
  EXPECT_EQ(E_INVALIDARG, seeking->SetRate(-1.0));
  ASSERT_EQ(S_OK, seeking->SetRate(4.0));
  double r = 0;
  seeking->GetRate(&r);
  EXPECT_EQ(4.0, r);
  GUID fmt;
  seeking->GetTimeFormat(&fmt);
  EXPECT_TRUE(fmt == TIME_FORMAT_MEDIA_TIME);
  DWORD caps = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanGetDuration;
  EXPECT_EQ(S_OK, seeking->CheckCapabilities(&caps));
  ASSERT_EQ(S_OK, control->Run());
  ASSERT_TRUE(WaitEvent(events.get(), EC_COMPLETE, kTimeoutMs));
}

TEST_F(Playback, VolumeAndBalanceAreCheckedAndKept) {
  Render(Files().avMp4);
  auto audio = graph.As<IBasicAudio>();
  ASSERT_TRUE(audio);
  struct Case {
    bool volume;
    LONG value;
    HRESULT hr;
  };
  const Case cases[] = {{true, 0, S_OK},          {true, -10000, S_OK},     {true, -752, S_OK},
                        {true, 1, E_INVALIDARG},   {true, -10001, E_INVALIDARG},
                        {false, -10000, S_OK},     {false, 10000, S_OK},     {false, 753, S_OK},
                        {false, 10001, E_INVALIDARG}};
  // Volume runs from -10000 to 0 and balance from -10000 to 10000. A value outside its range
  // returns E_INVALIDARG and leaves the earlier value, which is read first so it can be compared.
  for (const Case& c : cases) {
    LONG before = 0;
    c.volume ? audio->get_Volume(&before) : audio->get_Balance(&before);
    EXPECT_EQ(c.hr, c.volume ? audio->put_Volume(c.value) : audio->put_Balance(c.value)) << c.value;
    LONG now = 0;
    c.volume ? audio->get_Volume(&now) : audio->get_Balance(&now);
    EXPECT_EQ(SUCCEEDED(c.hr) ? c.value : before, now);
  }
  // Without sound in the graph there is nothing to set.
  auto silent = NewGraph();
  ASSERT_EQ(S_OK, silent->RenderFile(W(Files().videoOnly).c_str(), nullptr));
  // The graph answers IBasicAudio even without an audio renderer, but put_Volume then gives
  // E_NOTIMPL.
  EXPECT_EQ(E_NOTIMPL, silent.As<IBasicAudio>()->put_Volume(0));
}

TEST_F(Playback, EventsArePostedToTheOwnerWithTheInstanceData) {
  std::vector<std::pair<UINT, LPARAM>> got;
  // Records each delivered message with its lParam, so the test can check the message number and
  // instance data given to SetNotifyWindow.
  HWND target = media::RegisterMessageTarget([&](UINT msg, WPARAM, LPARAM lp) {
    got.emplace_back(msg, lp);
    return 0;
  });
  Render(Files().videoOnly);
  ASSERT_EQ(S_OK, events->SetNotifyWindow(OAHWND(target), 0x8001, 0x1234));
  ASSERT_EQ(S_OK, control->Pause());
  // The first picture reports the video size: 160 x 120.
  LONG_PTR size = 0;
  ASSERT_TRUE(WaitEvent(events.get(), EC_VIDEO_SIZE_CHANGED, kTimeoutMs, nullptr, &size));
  // MAKELONG puts the width 160 in the low word and the height 120 in the high word.
  EXPECT_EQ(MAKELONG(160, 120), DWORD(size));
  media::PumpOwnerMessages(kTimeoutMs);
  // got is filled only by pumping the owner messages, so the check comes after PumpOwnerMessages.
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(0x8001u, got[0].first);
  EXPECT_EQ(0x1234, got[0].second);
  // With notifications off, events queue but nothing is posted.
  got.clear();
  ASSERT_EQ(S_OK, events->SetNotifyFlags(AM_MEDIAEVENT_NONOTIFY));
  // A flag value other than AM_MEDIAEVENT_NONOTIFY, here 2, is refused.
  EXPECT_EQ(E_INVALIDARG, events->SetNotifyFlags(2));
  ASSERT_EQ(S_OK, control->Run());
  ASSERT_TRUE(WaitEvent(events.get(), EC_COMPLETE, kTimeoutMs));
  media::PumpOwnerMessages(0);
  EXPECT_TRUE(got.empty());
  media::UnregisterMessageTarget(target);
}

TEST_F(Playback, TruncatedFileEndsWithoutHanging) {
  Render(Files().truncatedPlayable);
  ASSERT_EQ(S_OK, control->Run());
  LONG code = 0;
  ASSERT_EQ(S_OK, events.As<IMediaEvent>()->WaitForCompletion(kTimeoutMs, &code));
  // A file cut short may end normally or with an abort; the test requires only that completion
  // comes before the timeout.
  EXPECT_TRUE(code == EC_COMPLETE || code == EC_ERRORABORT);
  EXPECT_EQ(S_OK, control->Stop());
}

TEST_F(Playback, ReleasingOrRemovingWhileRunningJoinsTheWorkers) {
  Render(Files().avMp4);
  ASSERT_EQ(S_OK, control->Run());
  ASSERT_TRUE(WaitPosition(seeking.get(), kSecond / 10));
  // Taking the renderer out stops the graph first.
  auto vr = FilterByClass(graph.get(), CLSID_VideoRenderer);
  ASSERT_EQ(S_OK, graph->RemoveFilter(vr.get()));
  OAFilterState st;
  control->GetState(0, &st);
  EXPECT_EQ(State_Stopped, st);
  // The rest plays on (sound only) and the last reference ends it.
  ASSERT_EQ(S_OK, control->Run());
  control = nullptr;
  seeking = nullptr;
  events = nullptr;
  graph = nullptr;  // returns only after every worker has ended
  SUCCEED();
}

TEST(GraphLifetime, LastReleaseWhilePicturesArrive) {
  // The last reference may go while the workers are presenting pictures; the
  // workers themselves never hold one, so the release always ends them.
  for (int i = 0; i < 10; ++i) {
    auto g = NewGraph();
    ASSERT_EQ(S_OK, g->RenderFile(W(Files().videoOnly).c_str(), nullptr));
    auto vr = FilterByClass(g.get(), CLSID_VideoRenderer);
    ASSERT_EQ(S_OK, g.As<IMediaControl>()->Run());
    ASSERT_TRUE(WaitFrames(vr.get(), 2));
    // Drops the only reference while pictures are still arriving, ten times over, so a release
    // that waited on a worker would hang the test.
    g = nullptr;
  }
}

// ---------------------------------------------------------------- mixing renderer

TEST(MixingRenderer, ModesStreamsAndFirstFrameNotice) {
  auto g = NewGraph();
  com::Ptr<IBaseFilter> vmr;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   vmr.PutVoid()));
  auto config = vmr.As<IVMRFilterConfig9>();
  ASSERT_TRUE(config);
  // 3 is not a mode value. Stream counts need mixer mode, which SetNumberOfStreams(4) enters here,
  // and must lie between 1 and 16.
  EXPECT_EQ(E_INVALIDARG, config->SetRenderingMode(3));
  DWORD n = 0;
  EXPECT_EQ(VFW_E_VMR_NOT_IN_MIXER_MODE, config->GetNumberOfStreams(&n));
  EXPECT_EQ(E_INVALIDARG, config->SetNumberOfStreams(0));
  EXPECT_EQ(E_INVALIDARG, config->SetNumberOfStreams(17));
  ASSERT_EQ(S_OK, config->SetNumberOfStreams(4));
  ASSERT_EQ(S_OK, config->GetNumberOfStreams(&n));
  EXPECT_EQ(4u, n);
  // The filter has one pin per stream, 4 here.
  EXPECT_EQ(4u, PinsOf(vmr.get()).size());
  // Interfaces by mode.
  ASSERT_EQ(S_OK, config->SetRenderingMode(VMR9Mode_Windowless));
  // Windowless mode offers the windowless control and no IVideoWindow; windowed mode offers the
  // reverse.
  EXPECT_TRUE(vmr.As<IVMRWindowlessControl9>());
  EXPECT_FALSE(vmr.As<IVideoWindow>());
  ASSERT_EQ(S_OK, config->SetRenderingMode(VMR9Mode_Windowed));
  EXPECT_FALSE(vmr.As<IVMRWindowlessControl9>());
  EXPECT_TRUE(vmr.As<IVideoWindow>());
  auto ar = vmr.As<IVMRAspectRatioControl9>();
  ASSERT_TRUE(ar);
  ASSERT_EQ(S_OK, ar->SetAspectRatioMode(VMR9ARMode_LetterBox));
  BOOL keep = FALSE;
  vmr.As<IVideoFrameAccess>()->GetKeepAspect(&keep);
  // Letterbox mode set on the aspect-ratio control appears as keep-aspect on the frame interface.
  EXPECT_TRUE(keep);

  // A renderer already in the graph is used for the picture.
  ASSERT_EQ(S_OK, g->AddFilter(vmr.get(), u"VideoWindow1"));
  ASSERT_EQ(S_OK, g->RenderFile(W(Files().videoOnly).c_str(), nullptr));
  // Since a renderer is already in the graph, RenderFile connects the video to it and adds no
  // default video renderer.
  EXPECT_FALSE(FilterByClass(g.get(), CLSID_VideoRenderer));
  EXPECT_EQ(VFW_E_WRONG_STATE, config->SetRenderingMode(VMR9Mode_Windowless)) << "connected: the mode is fixed";
  auto ev = g.As<IMediaEvent>();
  auto control = g.As<IMediaControl>();
  ASSERT_EQ(S_OK, control->Run());
  // EC_VMR_RENDERDEVICE_SET comes with the first picture, and after Stop and Run it must not come
  // again.
  ASSERT_TRUE(WaitEvent(ev.get(), EC_VMR_RENDERDEVICE_SET, kTimeoutMs));
  ASSERT_EQ(S_OK, control->Stop());
  ASSERT_EQ(S_OK, control->Run());
  std::vector<LONG> seen;
  ASSERT_TRUE(WaitEvent(ev.get(), EC_COMPLETE, kTimeoutMs, &seen));
  for (LONG c : seen) EXPECT_NE(EC_VMR_RENDERDEVICE_SET, c) << "only the first picture announces the device";
  // The graph's window calls reach this renderer.
  auto gw = g.As<IVideoWindow>();
  ASSERT_EQ(S_OK, gw->put_Caption(u"VideoWindow1"));
  WideString caption;
  vmr.As<IVideoWindow>()->get_Caption(&caption);
  // The caption set through the graph is read back from the renderer itself.
  EXPECT_EQ(u"VideoWindow1", caption);
}

TEST(VideoWindowState, KeptForTheWindowSystem) {
  com::Ptr<IVideoWindow> w;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IVideoWindow, w.PutVoid()));
  ASSERT_EQ(S_OK, w->put_Owner(0));
  ASSERT_EQ(S_OK, w->put_WindowStyle(0x16000000));
  ASSERT_EQ(S_OK, w->put_WindowStyleEx(8));
  ASSERT_EQ(S_OK, w->SetWindowPosition(0, 0, 1280, 800));
  ASSERT_EQ(S_OK, w->put_MessageDrain(OAHWND(0x5000)));
  // OATRUE is -1, so 1 matches neither accepted value.
  EXPECT_EQ(E_INVALIDARG, w->put_Visible(1)) << "only OATRUE and OAFALSE";
  ASSERT_EQ(S_OK, w->put_Visible(OATRUE));
  LONG l, t, wd, h, style, ex, vis;
  // owner starts at 1, so reading back 0 shows that get_Owner wrote the value given to put_Owner.
  OAHWND drain, owner = 1;
  w->GetWindowPosition(&l, &t, &wd, &h);
  w->get_WindowStyle(&style);
  w->get_WindowStyleEx(&ex);
  w->get_Visible(&vis);
  w->get_MessageDrain(&drain);
  w->get_Owner(&owner);
  EXPECT_EQ(0, owner);
  EXPECT_EQ(1280, wd);
  EXPECT_EQ(800, h);
  EXPECT_EQ(0x16000000, style);
  EXPECT_EQ(8, ex);
  EXPECT_EQ(OATRUE, vis);
  EXPECT_EQ(OAHWND(0x5000), drain);
  // A graph without a windowed renderer has no window to forward to.
  auto g = NewGraph();
  EXPECT_EQ(E_NOINTERFACE, g.As<IVideoWindow>()->put_Visible(OATRUE));
}

}  // namespace
