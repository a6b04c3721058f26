// The video window's logic and the graph component over real windows: the
// renderer's window placed in the form or over the whole screen, graph events
// through the component's hidden window, and a screenshot of a decoded picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gdi/imagefile.h"
#include "platform/gdi/surface.h"
#include "platform/media/media_files.h"
#include "support/win_input.h"
#include "platform/media/mediawin.h"
#include "platform/win/screen.h"
#include "platform/win/winapi.h"
#include "playback/DSKit.h"

using media_test::Files;
using media_test::W;

namespace {


// Class procedure shared by the form and the child control; every message gets the default
// handling, so both windows only host and parent the renderer.
LRESULT FormProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class OnScreen : public ::testing::Test {
 protected:
  // Registers the one class used by both the form and the control, once for the whole suite; the
  // light grey brush paints whatever the renderer's window does not cover.
  static void SetUpTestSuite() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = win::ProcFromFunctionW(FormProc);
    wc.hbrBackground = CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0));
    wc.lpszClassName = u"PlaybackTestForm";
    RegisterClassExW(&wc);
  }
  // The Host callbacks capture this and read control, form and bounds when called, so they always
  // report the live handles and rectangle. Loaded receives the control's real styles, which the
  // logic then works from when it places the renderer in the form or over the screen.
  void SetUp() override {
    media::InstallWindowSupport();
    form = CreateWindowExW(0, u"PlaybackTestForm", u"视频课程", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE,
                           60, 40, 520, 400, nullptr, nullptr, nullptr, nullptr);
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without the form.
    ASSERT_TRUE(form);
    control = CreateWindowExW(0, u"PlaybackTestForm", u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP,
                              bounds.left, bounds.top, bounds.Width(), bounds.Height(), form, nullptr, nullptr,
                              nullptr);
    graph = std::make_unique<TFilterGraph>();
    TVideoWindowLogic::Host h;
    h.Name = [] { return WideString(u"VideoWindow1"); };
    h.Handle = [this] { return control; };
    h.ParentHandle = [this] { return form; };
    h.Bounds = [this] { return bounds; };
    h.ScreenSize = [] { return win::GetScreenSize(); };
    window = std::make_unique<TVideoWindowLogic>(h);
    window->Loaded(GetWindowLongW(control, GWL_STYLE), GetWindowLongW(control, GWL_EXSTYLE));
  }
  // The logic and the graph are freed before the form is destroyed, and destroying the form also
  // destroys its child control.
  void TearDown() override {
    window.reset();
    graph.reset();
    if (IsWindow(form)) DestroyWindow(form);
    media::RemoveWindowSupport();
  }
  // Dispatches the form's messages until done returns true or ms milliseconds pass (15 s by
  // default); callers assert on the result, so a timeout fails the test.
  bool PumpUntil(const std::function<bool()>& done, UINT ms = 15000) {
    return support::DispatchUntil(form, done, ms);
  }
  void Drain() { support::DispatchQueued(); }
  // In the form the renderer's window is a child of it; over the screen it has no parent, so the
  // fallback searches top-level windows by class and by the caption taken from the control's name.
  HWND RendererWindow() {
    HWND h = FindWindowExW(form, nullptr, u"TessVideoRenderer", nullptr);
    return h ? h : FindWindowW(u"TessVideoRenderer", u"VideoWindow1");
  }
  // Mode and graph are set before activation so that activation builds a renderer of the chosen
  // mode; RenderFile must return exactly S_OK.
  void Open(const std::string& file, TVideoMode mode = vmNormal) {
    window->SetMode(mode);
    window->SetFilterGraph(graph.get());
    graph->SetActive(true);
    ASSERT_EQ(S_OK, graph->RenderFile(W(file)));
  }
  // Pauses at t and waits until the renderer has that picture, then lets it be painted.
  void PauseAt(REFERENCE_TIME t) {
    auto seeking = graph->Graph().As<IMediaSeeking>();
    auto control = graph->Graph().As<IMediaControl>();
    auto frames = window->GetFilter().As<IVideoFrameAccess>();
    ASSERT_TRUE(frames);
    // The count taken before the seek is the baseline: any higher count means the picture at t has
    // reached the renderer.
    LONGLONG before = 0, n = 0;
    frames->GetFrameCount(&before);
    // Seeking from a stopped graph and then pausing makes the renderer receive and hold the
    // picture at the new position.
    control->Stop();
    ASSERT_EQ(S_OK, seeking->SetPositions(&t, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning));
    // SUCCEEDED rather than S_OK, because Pause may return S_FALSE while the graph is still
    // cueing.
    ASSERT_TRUE(SUCCEEDED(control->Pause()));
    ASSERT_TRUE(PumpUntil([&] {
      frames->GetFrameCount(&n);
      return n > before;
    }));
    // Runs the paints queued for the new picture before the caller reads the screen.
    Drain();
  }

  // Control rectangle in the form's client coordinates: 480 x 340 with its top-left corner at (16,
  // 12).
  RECT bounds{16, 12, 16 + 480, 12 + 340};
  HWND form = nullptr, control = nullptr;
  std::unique_ptr<TFilterGraph> graph;
  std::unique_ptr<TVideoWindowLogic> window;
};

TEST_F(OnScreen, FullScreenAndBackOnRealWindows) {
  Open(Files().videoOnly);
  ASSERT_TRUE(graph->Play());
  HWND video = RendererWindow();
  ASSERT_TRUE(video);
  const SIZE screen = win::GetScreenSize();
  struct Case {
    const char* name;
    bool full, topMost;
  };
  // The cases share one renderer window and run in order, so each starts from the state the
  // previous one left; the top-most flag is also set in a windowed step, where it must not reach
  // the child.
  const Case cases[] = {
      {"in the form", false, false},
      {"full screen", true, false},
      {"full screen, top-most", true, true},
      {"back in the form", false, true},
      {"full screen again", true, false},
      {"back again", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window->SetFullScreenTopMost(c.topMost);
    window->SetFullScreen(c.full);
    // Changing placement can post messages; draining them settles the window before its styles and
    // rectangle are read.
    Drain();
    const LONG style = GetWindowLongW(video, GWL_STYLE), ex = GetWindowLongW(video, GWL_EXSTYLE);
    RECT r;
    GetWindowRect(video, &r);
    if (c.full) {
      EXPECT_EQ(nullptr, GetParent(video)) << "stands on the screen by itself";
      EXPECT_EQ(0, style & WS_CHILD);
      EXPECT_EQ(RECT({0, 0, screen.cx, screen.cy}), r);
      EXPECT_EQ(0, style & (WS_CAPTION | WS_THICKFRAME)) << "no frame over the screen";
      EXPECT_EQ(c.topMost, (ex & WS_EX_TOPMOST) != 0);
      // Nothing else covers the picture's middle.
      EXPECT_EQ(video, WindowFromPoint(POINT{screen.cx / 2, screen.cy / 2}));
    } else {
      EXPECT_EQ(form, GetParent(video));
      EXPECT_NE(0, style & WS_CHILD);
      EXPECT_EQ(0, ex & WS_EX_TOPMOST);
      // GetWindowRect gives screen coordinates; mapping both corners into the form's client space
      // makes them comparable with bounds.
      MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
      EXPECT_EQ(bounds, r) << "over the control";
    }
    EXPECT_TRUE(IsWindowVisible(video));
  }
  graph->Stop();
}

TEST_F(OnScreen, GraphEventsComeThroughTheComponentsHiddenWindow) {
  ASSERT_TRUE(IsWindow(graph->EventWindow())) << "a real window of this thread";
  EXPECT_FALSE(IsWindowVisible(graph->EventWindow()));
  Open(Files().videoOnly);
  int completes = 0;
  LONG_PTR sizeParam = 0;
  graph->OnGraphComplete = [&](TFilterGraph*, HRESULT, IBaseFilter*) { ++completes; };
  graph->OnGraphVideoSizeChanged = [&](TFilterGraph*, WORD w, WORD h) { sizeParam = MAKELONG(w, h); };
  // At four times the rate the clip ends sooner, so the completion event arrives within the 15 s
  // pump.
  graph->SetRate(4.0);
  ASSERT_TRUE(graph->Play());
  ASSERT_TRUE(PumpUntil([&] { return completes > 0; }));
  Drain();
  EXPECT_EQ(1, completes);
  // The size handler packs width into the low word and height into the high word, so the test
  // file's 160 x 120 picture gives MAKELONG(160, 120).
  EXPECT_EQ(MAKELONG(160, 120), sizeParam);
  // Deactivating a running graph returns, and what it had posted is dropped.
  graph->SetRate(1.0);
  ASSERT_TRUE(graph->Play());
  graph->SetActive(false);
  Drain();
  // Still one: nothing from the second run may be delivered once the graph is deactivated.
  EXPECT_EQ(1, completes);
  // The handle is kept so the window's destruction can still be checked after the graph object is
  // gone.
  HWND events = graph->EventWindow();
  // The window lets go of the graph before the graph goes, as a component's
  // free notification would make it.
  window->SetFilterGraph(nullptr);
  graph.reset();
  EXPECT_FALSE(IsWindow(events)) << "the hidden window goes with the component";
}

TEST_F(OnScreen, ScreenshotOfADecodedPicture) {
  // A 16:9 test pattern in a 4:3 window: the mixing renderer keeps the shape
  // with bars above and below.
  const std::string file = media_test::ScratchDir() + "/pattern.mp4";
  // The picture is generated with ffmpeg, which has to be runnable from the shell; any nonzero
  // exit fails the test.
  const std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc=s=320x180:r=25:d=2 "
                          "-pix_fmt yuv420p \"" + file + "\"";
  ASSERT_EQ(0, std::system(cmd.c_str()));
  // The windowed mixing renderer has a real child window, so its pixels appear in the composed
  // screen.
  window->VMROptions().SetMode(vmrWindowed);
  Open(file, vmVMR);
  ASSERT_TRUE(graph->Play());
  // 10000000 units of 100 ns is one second, well inside the two-second clip.
  PauseAt(10000000);
  HWND video = RendererWindow();
  ASSERT_TRUE(video);
  ASSERT_EQ(form, GetParent(video));
  RECT client;
  GetClientRect(video, &client);
  POINT origin{0, 0};
  ClientToScreen(video, &origin);
  const gdi::Surface& screen = win::ComposeScreen();
  // 480 x 340 holds 480 x 270 at 35..305: black bars, the pattern between.
  const int w = client.right, h = client.bottom;
  ASSERT_EQ(480, w);
  ASSERT_EQ(340, h);
  // Reads a pixel at renderer client coordinates from the composed screen; masking with 0xFFFFFF
  // drops the top byte, so black compares equal to 0.
  auto at = [&](int x, int y) { return screen.Row(origin.y + y)[origin.x + x] & 0xFFFFFF; };
  EXPECT_EQ(0u, at(w / 2, 10)) << "bar above";
  EXPECT_EQ(0u, at(w / 2, h - 10)) << "bar below";
  int coloured = 0;
  // Samples every 8th pixel of row 60, inside the pattern band: 60 samples in all. A pixel counts
  // as coloured when its channels differ by more than 80, which black or grey never does.
  for (int x = 0; x < w; x += 8) {
    const uint32_t p = at(x, 60);
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (std::max({r, g, b}) - std::min({r, g, b}) > 80) ++coloured;
  }
  EXPECT_GT(coloured, 20) << "the pattern's colour bars are on screen";
  // TESSIVO_SCREENSHOT names the PNG when it is set and not empty; otherwise videowindow.png goes
  // to the working directory.
  const char* out = std::getenv("TESSIVO_SCREENSHOT");
  ASSERT_TRUE(gdi::SavePngFile(screen, out && *out ? out : "videowindow.png"));
  graph->Stop();
}

}  // namespace
