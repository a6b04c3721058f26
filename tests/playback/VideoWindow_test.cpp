// The video window's logic over a real graph: renderer set-up by mode,
// full-screen placement and the notifications it follows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/gdi/surface.h"
#include "platform/media/media_files.h"
#include "playback/DSKit.h"

using media_test::Files;
using media_test::W;

namespace {

// Window style bits written as plain numbers; the cases below combine them into the styles they
// pass in and the styles they expect.
constexpr LONG WS_CHILD_ = 0x40000000, WS_VISIBLE_ = 0x10000000, WS_CLIPSIBLINGS_ = 0x04000000,
               WS_CLIPCHILDREN_ = 0x02000000, WS_CAPTION_ = 0x00C00000, WS_THICKFRAME_ = 0x00040000,
               WS_TABSTOP_ = 0x00010000;
constexpr LONG WS_EX_DLGMODALFRAME_ = 0x1, WS_EX_TOPMOST_ = 0x8, WS_EX_ACCEPTFILES_ = 0x10,
               WS_EX_WINDOWEDGE_ = 0x100, WS_EX_CLIENTEDGE_ = 0x200, WS_EX_STATICEDGE_ = 0x20000,
               WS_EX_CONTROLPARENT_ = 0x10000;

class VideoWindow : public ::testing::Test {
 protected:
  // The Host returns fixed handles, 0x2000 for the control and 0x1000 for its parent, and a 1280 x
  // 800 screen, so placements can be checked as plain numbers. bounds is read through this, so a
  // test changes it before calling Resized.
  void SetUp() override {
    TVideoWindowLogic::Host h;
    h.Name = [] { return WideString(u"VideoWindow1"); };
    h.Handle = [] { return reinterpret_cast<HWND>(0x2000); };
    h.ParentHandle = [] { return reinterpret_cast<HWND>(0x1000); };
    h.Bounds = [this] { return bounds; };
    h.ScreenSize = [] { return SIZE{1280, 800}; };
    window = std::make_unique<TVideoWindowLogic>(h);
  }
  // The window logic is freed while the graph still exists; only then is the graph deactivated.
  void TearDown() override {
    window.reset();
    graph.SetActive(false);
  }
  // Attaches the window logic to the graph and then activates the graph, which creates the
  // renderer the mode asks for.
  void Bind() {
    window->SetFilterGraph(&graph);
    graph.SetActive(true);
  }
  // owner and drain start at -1, so a value the renderer never wrote differs from a real 0; State
  // returns these defaults when there is no video window.
  struct WindowState {
    OAHWND owner = -1, drain = -1;
    LONG style = 0, exStyle = 0, left = 0, top = 0, width = 0, height = 0;
    WideString caption;
  };
  WindowState State() {
    WindowState s;
    auto w = window->VideoWindow();
    if (!w) return s;
    w->get_Owner(&s.owner);
    w->get_MessageDrain(&s.drain);
    w->get_WindowStyle(&s.style);
    w->get_WindowStyleEx(&s.exStyle);
    w->GetWindowPosition(&s.left, &s.top, &s.width, &s.height);
    w->get_Caption(&s.caption);
    return s;
  }
  RECT bounds{8, 16, 8 + 320, 16 + 240};
  TFilterGraph graph;
  std::unique_ptr<TVideoWindowLogic> window;
};

TEST_F(VideoWindow, FullScreenStyles) {
  struct Case {
    const char* name;
    LONG style, exStyle;
    bool topMost;
    bool full;
    OAHWND owner;
    LONG wantStyle, wantExStyle;
    RECT place;  // left, top, width, height
  };
  // framed carries both a caption and a sizing frame; edges holds every edge-related extended
  // style.
  const LONG framed = WS_CHILD_ | WS_VISIBLE_ | WS_CLIPSIBLINGS_ | WS_CAPTION_ | WS_THICKFRAME_ | WS_TABSTOP_;
  const LONG edges = WS_EX_DLGMODALFRAME_ | WS_EX_WINDOWEDGE_ | WS_EX_CLIENTEDGE_ | WS_EX_STATICEDGE_;
  // Full screen strips the caption, frame and edge styles but keeps the rest, sets owner 0 and
  // covers 1280 x 800. Going back restores the loaded style plus WS_CHILD and WS_CLIPSIBLINGS,
  // owner 0x1000 and the control's bounds, and drops top-most even when it was requested.
  const Case cases[] = {
      {"framed, full", framed, edges | WS_EX_ACCEPTFILES_, false, true, 0,
       WS_CHILD_ | WS_VISIBLE_ | WS_CLIPSIBLINGS_ | WS_TABSTOP_, WS_EX_ACCEPTFILES_, {0, 0, 1280, 800}},
      {"framed, full, top-most", framed, edges | WS_EX_ACCEPTFILES_, true, true, 0,
       WS_CHILD_ | WS_VISIBLE_ | WS_CLIPSIBLINGS_ | WS_TABSTOP_, WS_EX_ACCEPTFILES_ | WS_EX_TOPMOST_, {0, 0, 1280, 800}},
      {"plain, full", WS_VISIBLE_ | WS_CLIPCHILDREN_, WS_EX_CONTROLPARENT_, false, true, 0,
       WS_VISIBLE_ | WS_CLIPCHILDREN_, WS_EX_CONTROLPARENT_, {0, 0, 1280, 800}},
      {"framed, back in the window", framed, edges, false, false, 0x1000,
       framed | WS_CHILD_ | WS_CLIPSIBLINGS_, edges, {8, 16, 320, 240}},
      {"plain, back in the window", WS_VISIBLE_, 0, true, false, 0x1000,
       WS_VISIBLE_ | WS_CHILD_ | WS_CLIPSIBLINGS_, 0, {8, 16, 320, 240}},
  };
  Bind();
  ASSERT_EQ(S_OK, graph.RenderFile(W(Files().videoOnly)));
  for (const Case& c : cases) {
    // Loaded runs in every case, so each case starts from its own styles rather than from whatever
    // the previous case left.
    window->Loaded(c.style, c.exStyle);
    window->SetFullScreenTopMost(c.topMost);
    window->SetFullScreen(c.full);
    WindowState s = State();
    EXPECT_EQ(c.owner, s.owner) << c.name;
    EXPECT_EQ(c.wantStyle, s.style) << c.name;
    EXPECT_EQ(c.wantExStyle, s.exStyle) << c.name;
    EXPECT_EQ(c.place.left, s.left) << c.name;
    EXPECT_EQ(c.place.top, s.top) << c.name;
    EXPECT_EQ(c.place.right, s.width) << c.name;
    EXPECT_EQ(c.place.bottom, s.height) << c.name;
    EXPECT_EQ(c.full, window->InFullScreen()) << c.name;
  }
  // Top-most while full screen applies at once.
  window->Loaded(framed, 0);
  window->SetFullScreenTopMost(false);
  window->SetFullScreen(true);
  window->SetFullScreenTopMost(true);
  // The loaded extended style is 0 here, so WS_EX_TOPMOST alone is expected.
  EXPECT_EQ(WS_EX_TOPMOST_, State().exStyle);
}

TEST_F(VideoWindow, FullScreenBeforeTheFileAppliesOnPlay) {
  window->Loaded(WS_CHILD_ | WS_VISIBLE_ | WS_CAPTION_, 0);
  // FullScreen reports the request; InFullScreen stays false until a renderer with a connected pin
  // can actually be placed.
  window->SetFullScreen(true);
  EXPECT_TRUE(window->FullScreen());
  EXPECT_FALSE(window->InFullScreen());
  Bind();
  EXPECT_EQ(0, State().owner) << "renderer window untouched without a connected pin";
  EXPECT_NE(1280, State().width);
  ASSERT_EQ(S_OK, graph.RenderFile(W(Files().videoOnly)));
  // Rendering the file does not apply full screen yet; Play does.
  EXPECT_FALSE(window->InFullScreen());
  ASSERT_TRUE(graph.Play());
  WindowState s = State();
  EXPECT_TRUE(window->InFullScreen());
  EXPECT_EQ(1280, s.width);
  EXPECT_EQ(800, s.height);
  // WS_CAPTION is removed, while WS_CHILD and WS_VISIBLE are kept from Loaded.
  EXPECT_EQ(WS_CHILD_ | WS_VISIBLE_, s.style);
  // The normal renderer takes the control's name and sends its input to the control.
  EXPECT_EQ(u"VideoWindow1", s.caption);
  EXPECT_EQ(OAHWND(0x2000), s.drain);
  graph.Stop();
}

TEST_F(VideoWindow, ResizeAndVisibility) {
  Bind();
  ASSERT_EQ(S_OK, graph.RenderFile(W(Files().videoOnly)));
  // Resized reads bounds through the Host, so the new rectangle has to be set first.
  bounds = RECT{4, 5, 4 + 200, 5 + 100};
  window->Resized();
  WindowState s = State();
  EXPECT_EQ(4, s.left);
  EXPECT_EQ(200, s.width);
  window->SetVisible(false);
  // v starts at 1, so the OAFALSE check fails if get_Visible writes nothing.
  LONG v = 1;
  window->VideoWindow()->get_Visible(&v);
  EXPECT_EQ(OAFALSE, v);
  window->SetVisible(true);
  window->VideoWindow()->get_Visible(&v);
  EXPECT_EQ(OATRUE, v);
  // Full screen ignores resizes.
  window->SetFullScreen(true);
  bounds = RECT{0, 0, 10, 10};
  window->Resized();
  // Still the 1280 width taken from the Host's screen size.
  EXPECT_EQ(1280, State().width);
}

TEST_F(VideoWindow, MixingRendererOptions) {
  window->SetMode(vmVMR);
  ASSERT_EQ(vmVMR, window->Mode()) << "the mixing renderer exists here";
  struct Case {
    DWORD set, stored;
  };
  // 0 and 17 are out of range and are stored as 1; 1, 4 and 16 are kept as given.
  const Case streams[] = {{0, 1}, {17, 1}, {1, 1}, {16, 16}, {4, 4}};
  for (const Case& c : streams) {
    window->VMROptions().SetStreams(c.set);
    EXPECT_EQ(c.stored, window->VMROptions().Streams()) << c.set;
  }
  Bind();
  auto config = window->GetFilter().As<IVMRFilterConfig9>();
  ASSERT_TRUE(config);
  DWORD n = 0;
  ASSERT_EQ(S_OK, config->GetNumberOfStreams(&n)) << "vpForceMixer in the defaults sets the count";
  // The last loop case left 4 streams, and the forced mixer applies that count to the renderer.
  EXPECT_EQ(4u, n);
  DWORD prefs = 99;
  config->GetRenderingPrefs(&prefs);
  EXPECT_EQ(0u, prefs) << "the mixer flag is not a rendering preference";
  EXPECT_EQ(VMRPreference(vpForceMixer), window->VMROptions().Preferences());
  // Changing an option while active builds a new renderer.
  com::Ptr<IBaseFilter> before = window->GetFilter();
  window->VMROptions().SetPreferences(VMRPreference(vpDoNotRenderColorKeyAndBorder));
  EXPECT_FALSE(com::SameObject(before.get(), window->GetFilter().get()));
  config = window->GetFilter().As<IVMRFilterConfig9>();
  EXPECT_EQ(VFW_E_VMR_NOT_IN_MIXER_MODE, config->GetNumberOfStreams(&n)) << "without the mixer flag 4 streams stay unset";
  config->GetRenderingPrefs(&prefs);
  EXPECT_EQ(VMRPreference(vpDoNotRenderColorKeyAndBorder), prefs);
  // Aspect ratio: letterbox by default, none when switched off.
  DWORD mode = 9;
  auto ar = window->GetFilter().As<IVMRAspectRatioControl9>();
  ar->GetAspectRatioMode(&mode);
  EXPECT_EQ(VMR9ARMode_LetterBox, mode);
  // The existing ar pointer sees the new mode, so this option changes the renderer already built
  // instead of replacing it.
  window->VMROptions().SetKeepAspectRatio(false);
  ar->GetAspectRatioMode(&mode);
  EXPECT_EQ(VMR9ARMode_None, mode);
  // Windowed: the renderer announces its device on the first picture, which
  // names the renderer's window after the control.
  ASSERT_EQ(S_OK, graph.RenderFile(W(Files().videoOnly)));
  bool deviceSet = false;
  graph.OnGraphVMRRenderDevice = [&](TFilterGraph*, LONG_PTR) { deviceSet = true; };
  ASSERT_TRUE(graph.Play());
  // Polls for up to 15 s, pumping owner messages in 50 ms slices, since the handler runs only
  // while those messages are dispatched.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!deviceSet && std::chrono::steady_clock::now() < deadline) media::PumpOwnerMessages(50);
  ASSERT_TRUE(deviceSet);
  EXPECT_EQ(u"VideoWindow1", State().caption);
  EXPECT_EQ(OAHWND(0x2000), State().drain);
}

TEST_F(VideoWindow, WindowlessModeClipsToTheControl) {
  window->SetMode(vmVMR);
  window->VMROptions().SetMode(vmrWindowless);
  Bind();
  auto wl = window->WindowlessControl();
  ASSERT_TRUE(wl);
  // Windowless mode has no renderer window, so no IVideoWindow is offered.
  EXPECT_FALSE(window->VideoWindow());
  com::Ptr<IVMRWindowlessControl9> asked;
  // QueryInterface on the window logic hands out the very same windowless control object.
  ASSERT_EQ(S_OK, window->QueryInterface(IID_IVMRWindowlessControl9, asked.PutVoid()));
  EXPECT_EQ(wl.get(), asked.get());
  bounds = RECT{10, 10, 110, 60};
  window->Resized();
  RECT src{}, dest{};
  wl->GetVideoPosition(&src, &dest);
  // dest is the control's 100 x 50 size at (0, 0), not at its (10, 10) offset: the picture is
  // positioned in the control's own coordinates.
  EXPECT_EQ((RECT{0, 0, 100, 50}), dest);
  window->SetFullScreen(true);
  EXPECT_TRUE(window->FullScreen());
  // The request is recorded, but with no renderer window there is nothing to move, so InFullScreen
  // stays false.
  EXPECT_FALSE(window->InFullScreen());
}

// Takes the pictures of a renderless mixing renderer.
class Allocator final : public com::Object, public IVMRSurfaceAllocator9 {
 public:
  TESS_IUNKNOWN_METHODS
  HRESULT AdviseNotify(IVMRSurfaceAllocatorNotify9* n) override {
    notified = n != nullptr;
    return S_OK;
  }
  // Called on the renderer's worker threads; only pictures is atomic, so userId and width are read
  // only after Stop has ended those workers.
  HRESULT PresentImage(DWORD_PTR id, const gdi::Surface& picture, REFERENCE_TIME) override {
    userId = id;
    ++pictures;
    width = picture.width;
    return S_OK;
  }
  HRESULT TerminateDevice(DWORD_PTR) override { return S_OK; }
  bool notified = false;
  DWORD_PTR userId = 0;
  std::atomic<int> pictures{0};
  int width = 0;

 private:
  // Returns the same pointer for IUnknown and IVMRSurfaceAllocator9, so identity comparisons hold;
  // any other interface gets nullptr.
  IUnknown* FindInterface(REFIID r) {
    return r == IID_IUnknown || r == IID_IVMRSurfaceAllocator9 ? static_cast<IVMRSurfaceAllocator9*>(this) : nullptr;
  }
};

TEST_F(VideoWindow, RenderlessNeedsAWorkingAllocator) {
  window->SetMode(vmVMR);
  window->VMROptions().SetMode(vmrRenderless);
  window->SetFilterGraph(&graph);
  // With no AllocatorClass set, activation must throw EDSKitException; reaching ADD_FAILURE means
  // it did not.
  try {
    graph.SetActive(true);
    ADD_FAILURE() << "no allocator class, no renderer";
  } catch (const EDSKitException& e) {
    EXPECT_EQ(u"Allocator class not set.", e.MessageW());
  }
  // Deactivating between attempts lets the next SetActive build the renderer again from scratch.
  graph.SetActive(false);
  window->AllocatorClass = [](HWND, IVMRSurfaceAllocator9**) { return E_OUTOFMEMORY; };
  try {
    graph.SetActive(true);
    ADD_FAILURE() << "a failing allocator";
  } catch (const EDSKitException& e) {
    EXPECT_EQ(u"Error Creating Allocator", e.MessageW());
    EXPECT_EQ(E_OUTOFMEMORY, e.ErrorCode);
  }
  graph.SetActive(false);
  com::Ptr<Allocator> alloc(new Allocator());
  HWND given = nullptr;
  // The factory receives the control's handle and must return an AddRef'd pointer, because the
  // caller takes ownership of *out.
  window->AllocatorClass = [&](HWND w, IVMRSurfaceAllocator9** out) {
    given = w;
    *out = alloc.get();
    alloc->AddRef();
    return S_OK;
  };
  graph.SetActive(true);
  EXPECT_EQ(reinterpret_cast<HWND>(0x2000), given);
  // During activation the renderer hands the allocator its notify interface.
  EXPECT_TRUE(alloc->notified);
  ASSERT_EQ(S_OK, graph.RenderFile(W(Files().videoOnly)));
  ASSERT_TRUE(graph.Play());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // pictures is atomic, so this thread can poll it while the workers keep incrementing it.
  while (alloc->pictures == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GT(alloc->pictures, 0);
  graph.Stop();  // the workers end: their writes are seen
  EXPECT_EQ(DWORD_PTR(0xACDCACDC), alloc->userId);
  EXPECT_EQ(160, alloc->width);
}

TEST_F(VideoWindow, FreeingABoundWindowTakesItsRendererOut) {
  Bind();
  ASSERT_EQ(S_OK, graph.RenderFile(W(Files().videoOnly)));
  ASSERT_TRUE(graph.Play());
  com::Ptr<IBaseFilter> renderer = window->GetFilter();
  window.reset();  // while the graph plays
  // Every filter left in the graph is compared with the old renderer, and the window's listener on
  // the graph must be gone too.
  TFilterList filters(graph.Graph().get());
  for (int i = 0; i < filters.Count(); ++i)
    EXPECT_FALSE(com::SameObject(filters.Items(i).get(), renderer.get()));
  EXPECT_EQ(0, graph.ListenerCount());
}

TEST_F(VideoWindow, BuiltAdoptsTheGraphsRenderer) {
  // A window without a graph of its own finds the renderer the graph built.
  graph.SetActive(true);
  ASSERT_EQ(S_OK, graph.RenderFile(W(Files().videoOnly)));
  window->SetFilterGraph(&graph);  // adds an unconnected renderer of its own
  com::Ptr<IBaseFilter> mine = window->GetFilter();
  ASSERT_TRUE(mine);
  // With its own filter out of the graph, the window has to find, on gnBuilt, the renderer that
  // RenderFile inserted.
  graph.Graph()->RemoveFilter(mine.get());  // out of the graph
  window->ControlEvent(gnBuilt, 0);
  ASSERT_TRUE(window->GetFilter());
  EXPECT_FALSE(com::SameObject(mine.get(), window->GetFilter().get()));
  CLSID c;
  window->GetFilter()->GetClassID(&c);
  // RenderFile chose the standard video renderer, and the window now holds that filter together
  // with its IVideoWindow.
  EXPECT_TRUE(c == CLSID_VideoRenderer);
  EXPECT_TRUE(window->VideoWindow());
}

}  // namespace
