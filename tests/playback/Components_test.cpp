// The playback components on a form of the class library, over the real
// window system and real media files: a filter graph, the video window that
// shows its picture and the track bar that follows and moves its position.
#include "playback/DSKit.h"  // first: it brings in the media layer beside the class library

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "classlib/TypInfo.h"
#include "platform/gdi/imagefile.h"
#include "platform/gdi/surface.h"
#include "platform/controls/commctrl.h"
#include "platform/media/media_files.h"
#include "platform/media/mediawin.h"
#include "support/win_input.h"
#include "platform/rtl/datetime.h"
#include "platform/win/screen.h"

using media_test::Files;
using media_test::W;

namespace {

// Tests the playback components on a real form. PlayerForm builds a form with a filter graph, a
// video window in windowed mixing-renderer mode and a track bar, binds both controls to the graph,
// and records each track-bar timer tick as a (current, stop) pair in milliseconds. Most tests
// render a file with Open, play it, then call HoldAt, which pauses, seeks and waits until a new
// frame is counted and the renderer's window has taken the control as its message drain; only then
// do they read pixels off the screen with the coarse IsRed, IsBlue and IsBlack tests.
// UseManualClock swaps in a manual clock so that timer ticks come only when the test advances it;
// TearDown puts the old clock back.
struct Rgb {
  int r, g, b;
};
// Reads the composed screen, so the colour is whatever window is on top at that point, not what
// one window drew.
Rgb ScreenPixel(POINT p) {
  const COLORREF c = support::ScreenColor(p);
  return Rgb{GetRValue(c), GetGValue(c), GetBValue(c)};
}
// These accept colours near pure red, blue or black: (230, 30, 20) counts as red, (180, 0, 0) does
// not.
bool IsRed(Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool IsBlue(Rgb c) { return c.b > 200 && c.r < 60 && c.g < 60; }
bool IsBlack(Rgb c) { return c.r < 16 && c.g < 16 && c.b < 16; }
// Screen coordinates; integer division rounds down, e.g. left 10 and right 21 give x 15.
POINT Centre(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The player page in small: a form with the graph, the video window (mixing
// renderer, windowed, as the program places it) and the track bar.
class PlayerForm : public ::testing::Test {
 protected:
  void SetUp() override {
    InitForms();
    // RemoveWindowSupport in TearDown undoes this, after DoneForms.
    InstallPlaybackWindowSupport();
    Application->CreateForm(form);
    form->SetBounds(40, 30, 540, 440);
    form->SetCaption(rtl::WideToAnsi(u"视频播放"));
    graph = new TFilterGraph(form);
    graph->SetName("FilterGraph");
    graph->SetLinearVolume(true);
    video = new TVideoWindow(form);
    video->SetName("VideoWindow1");
    video->SetParent(form);
    video->SetBounds(10, 10, 480, 300);
    video->VMROptions()->SetMode(vmrWindowed);
    video->SetMode(vmVMR);
    bar = new TDSTrackBar(form);
    bar->SetName("VideoTrackbar");
    bar->SetParent(form);
    bar->SetBounds(10, 320, 480, 40);
    // Only a starting value. Once a file is rendered the ticks set Max to duration over interval,
    // e.g. 2000 ms / 100 ms = 20.
    bar->SetMax(1000);
    video->SetFilterGraph(graph);
    bar->SetFilterGraph(graph);
    // cur and stop are in milliseconds: a hold at 5000000 (100 ns units) reports 500.
    bar->SetOnTimer(TTimerEvent::Func([this](TObject* sender, DWORD cur, DWORD stop) {
      EXPECT_EQ(sender, bar);
      ticks.push_back({cur, stop});
    }));
    form->Show();
    // Lets the form show and paint before any test reads the screen.
    Pump();
  }
  void TearDown() override {
    // old is set only by UseManualClock. A test that restores the clock itself nulls old so it is
    // not set twice.
    if (old) rtl::SetClock(old);
    DoneForms();
    media::RemoveWindowSupport();
  }
  void Pump() { Application->ProcessMessages(); }
  bool PumpUntil(const std::function<bool()>& done) { return support::DispatchUntil(form->Handle(), done); }
  // Stays 0 while the renderer has no filter or its filter lacks the frame-access interface.
  LONGLONG FrameCount() {
    LONGLONG n = 0;
    if (auto f = video->Logic().GetFilter().As<IVideoFrameAccess>()) f->GetFrameCount(&n);
    return n;
  }
  // Renders the file into a fresh graph, as the player does before each file.
  void Open(const std::string& file) {
    // Activating again after deactivating is what makes the graph new, as the property test also
    // shows.
    graph->SetActive(false);
    graph->SetActive(true);
    ASSERT_EQ(S_OK, graph->RenderFile(W(file)));
  }
  // Returns an empty pointer if the query fails; callers dereference it directly.
  com::Ptr<IMediaControl> Control() {
    com::Ptr<IMediaControl> c;
    graph->QueryInterface(IID_IMediaControl, c.PutVoid());
    return c;
  }
  com::Ptr<IMediaSeeking> Seeking() {
    com::Ptr<IMediaSeeking> s;
    graph->QueryInterface(IID_IMediaSeeking, s.PutVoid());
    return s;
  }
  // Holds the picture at t (100 ns units) and waits until it is painted.
  void HoldAt(LONGLONG t) {
    // The baseline is taken before the pause and seek, so a frame shown by the seek counts as new.
    const LONGLONG before = FrameCount();
    // Pausing first keeps the picture at t instead of letting it run on.
    ASSERT_TRUE(SUCCEEDED(Control()->Pause()));
    // For example, 5000000 is half a second. The stop position is left unchanged.
    ASSERT_EQ(S_OK, Seeking()->SetPositions(&t, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning));
    ASSERT_TRUE(PumpUntil([&] { return FrameCount() > before; }));
    // The renderer's window gets the control's name (and hands its input to
    // the control) once the renderer's device is set, an event of its own.
    ASSERT_TRUE(PumpUntil([&] { return DrainIsTheControl(); }));
    // Dispatches what the last notices queued, e.g. the renderer's repositioning.
    support::DispatchQueued();
    // The newest picture on screen now, whatever the order of the notices.
    if (HWND r = Renderer()) {
      // FALSE skips erasing, so the renderer paints the held frame straight over the old one.
      InvalidateRect(r, nullptr, FALSE);
      UpdateWindow(r);
    }
  }
  // The renderer hands its input to the control once its device is set.
  bool DrainIsTheControl() {
    OAHWND drain = 0;
    auto w = video->Logic().VideoWindow();
    // True only when the drain is exactly the control's own window handle.
    return w && SUCCEEDED(w->get_MessageDrain(&drain)) && drain == OAHWND(video->Handle());
  }
  HWND Renderer() { return video->VideoHandle(); }
  // Ticks of the track bar's timer from here on come when the manual clock is moved.
  void UseManualClock() {
    // The previous clock stays in old until TearDown or the test restores it.
    old = rtl::SetClock(&clock);
    clock.Set(1000000);
  }

  TForm* form = nullptr;
  TFilterGraph* graph = nullptr;
  TVideoWindow* video = nullptr;
  TDSTrackBar* bar = nullptr;
  std::vector<std::pair<DWORD, DWORD>> ticks;
  rtl::ManualClock clock;
  rtl::Clock* old = nullptr;
};

TEST_F(PlayerForm, PublishedPropertiesByName) {
  struct Case {
    TObject* object;
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {graph, "Active", "False"},        {graph, "AutoCreate", "False"},     {graph, "Mode", "gmNormal"},
      {graph, "GraphEdit", "False"},     {graph, "LinearVolume", "True"},    {graph, "LogFile", ""},
      {graph, "Name", "FilterGraph"},    {video, "Mode", "vmVMR"},           {video, "FullScreen", "False"},
      {video, "FullScreenTopMost", "False"}, {video, "TabStop", "True"},     {video, "Width", "480"},
      {video->VMROptions(), "Mode", "vmrWindowed"}, {video->VMROptions(), "Streams", "4"},
      {video->VMROptions(), "Preferences", "[vpForceMixer]"}, {video->VMROptions(), "KeepAspectRatio", "True"},
      {bar, "TimerInterval", "1000"},   {bar, "Max", "1000"},
  };
  // GetPropValueText returns wide text, so each expected value is widened; a failure names the
  // property.
  for (const Case& c : cases) EXPECT_EQ(rtl::AsciiToWide(c.text), GetPropValueText(c.object, c.name)) << c.name;
  EXPECT_EQ(graph, GetObjectProp(video, "FilterGraph"));
  EXPECT_EQ(graph, GetObjectProp(bar, "FilterGraph"));
  EXPECT_EQ(video->VMROptions(), GetObjectProp(video, "VMROptions"));
  // The colour is read as an ordinal and compared with black, the control's default.
  EXPECT_EQ(clBlack, TColor(GetOrdProp(video, "Color")));

  // Written by name, the setters run.
  SetPropValueText(graph, "Active", u"True");
  // Writing the text runs the setter, so the graph object exists at once and the renderer joins
  // it.
  EXPECT_TRUE(graph->Active());
  EXPECT_TRUE(graph->Graph());
  EXPECT_TRUE(video->Logic().GetFilter()) << "the renderer joined the new graph";
  SetPropValueText(video->VMROptions(), "Streams", u"17");
  // Writing 17 does not keep 17: the test expects 1, not the earlier 4.
  EXPECT_EQ(1u, video->VMROptions()->Streams());
  SetObjectProp(bar, "FilterGraph", nullptr);
  // Unbinding the bar by name drops it from the graph's listeners.
  EXPECT_EQ(1, graph->ListenerCount()) << "only the video window still listens";
  // The graph component answers for the graph objects through the class library's interface query too.
  TGUID seeking;
  // The class library's GUID type and the media IID must have the same layout for the byte copy to
  // be valid.
  static_assert(sizeof seeking == sizeof IID_IMediaSeeking);
  std::memcpy(&seeking, &IID_IMediaSeeking, sizeof seeking);
  void* p = nullptr;
  ASSERT_EQ(S_OK, static_cast<TComponent*>(graph)->QueryInterface(seeking, &p));
  // Attach takes over the reference that QueryInterface added, and the temporary releases it, so
  // the count stays balanced.
  com::Ptr<IMediaSeeking>::Attach(static_cast<IMediaSeeking*>(p));
}

TEST_F(PlayerForm, ReadFromAFormStreamTheGraphMakesItselfWhenAutoCreateIsSet) {
  struct Case {
    bool autoCreate, graphEdit, linearVolume;
  };
  // The two cases flip every flag, so a reader that ignored any one of them would fail in one
  // case.
  for (const Case c : {Case{true, true, false}, Case{false, false, true}}) {
    TFilterGraph source(nullptr);
    source.SetName("Saved");
    source.SetAutoCreate(c.autoCreate);
    source.SetGraphEdit(c.graphEdit);
    source.SetLinearVolume(c.linearVolume);
    // gmCapture differs from the default gmNormal, so reading it back proves it was written.
    source.SetMode(gmCapture);
    TMemoryStream stream;
    stream.WriteComponent(&source);
    // The stream is rewound before reading; otherwise the read would start at the end.
    stream.SetPosition(0);
    TFilterGraph read(nullptr);
    stream.ReadComponent(&read);
    EXPECT_EQ("Saved", read.Name());
    EXPECT_EQ(c.autoCreate, read.AutoCreate());
    EXPECT_EQ(c.graphEdit, read.GraphEdit());
    EXPECT_EQ(c.linearVolume, read.LinearVolume());
    EXPECT_EQ(gmCapture, read.Mode());
    EXPECT_EQ(c.autoCreate, read.Active()) << "Loaded makes the graph only with AutoCreate";
    // A registration cookie exists only when both AutoCreate and GraphEdit were read.
    EXPECT_EQ(c.autoCreate && c.graphEdit, read.RotCookie() != 0);
  }
}

// A player page whose handlers a form stream can name.
class TPlayerPage : public TForm {
  // Publishing the handlers by name in DeclareProperties lets a form stream name them and lets the
  // reader bind those names to the reading form's methods.
  TESS_CLASS(TPlayerPage, TForm)
 public:
  explicit TPlayerPage(TComponent* owner) : TForm(owner) {}
  static void DeclareProperties(TPropertyList& p) {
    p.Method<&TPlayerPage::FilterGraphGraphComplete>("FilterGraphGraphComplete");
    p.Method<&TPlayerPage::VideoTrackbarTimer>("VideoTrackbarTimer");
    p.Method<&TPlayerPage::VideoWindow1Click>("VideoWindow1Click");
  }
  void FilterGraphGraphComplete(TFilterGraph* sender, HRESULT, IBaseFilter*) { completes.push_back(sender); }
  void VideoTrackbarTimer(TObject* sender, DWORD current, DWORD) { ticks.push_back({sender, current}); }
  void VideoWindow1Click(TObject* sender) { clicks.push_back(sender); }
  std::vector<TFilterGraph*> completes;
  std::vector<std::pair<TObject*, DWORD>> ticks;
  std::vector<TObject*> clicks;
};

TEST_F(PlayerForm, AFormStreamBringsTheComponentsBackBoundAndTheGraphMadeByAutoCreate) {
  // ReadComponent finds the page's class through this registration.
  RegisterClass(TPlayerPage::StaticClass());
  auto* page = new TPlayerPage(Application);
  page->SetName("PlayerPage");
  auto* g = new TFilterGraph(page);
  g->SetName("FilterGraph");
  g->SetAutoCreate(true);
  g->SetLinearVolume(false);
  // Bound to page; after reading, the same handler name binds to copy instead, as the checks at
  // the end show.
  g->OnGraphComplete = TOnGraphComplete::Bind<&TPlayerPage::FilterGraphGraphComplete>(page);
  auto* v = new TVideoWindow(page);
  v->SetName("VideoWindow1");
  v->SetParent(page);
  v->SetBounds(8, 8, 320, 200);
  v->SetMode(vmVMR);
  v->VMROptions()->SetStreams(2);
  v->VMROptions()->SetKeepAspectRatio(false);
  v->SetFullScreenTopMost(true);
  v->SetFilterGraph(g);
  v->OnClick = TNotifyEvent::Bind<&TPlayerPage::VideoWindow1Click>(page);
  auto* b = new TDSTrackBar(page);
  b->SetName("VideoTrackbar");
  b->SetParent(page);
  b->SetBounds(8, 216, 320, 30);
  b->SetMax(1000);
  b->SetTimerInterval(250);
  b->SetFilterGraph(g);
  b->SetOnTimer(TTimerEvent::Bind<&TPlayerPage::VideoTrackbarTimer>(page));
  TStringStream out;
  out.WriteComponent(page);

  auto* copy = new TPlayerPage(Application);
  TStringStream in(out.DataString());
  // Reading into an existing form returns that form, with its components created by name.
  ASSERT_EQ(copy, in.ReadComponent(copy));
  auto* rg = dynamic_cast<TFilterGraph*>(copy->FindComponent("FilterGraph"));
  auto* rv = dynamic_cast<TVideoWindow*>(copy->FindComponent("VideoWindow1"));
  auto* rb = dynamic_cast<TDSTrackBar*>(copy->FindComponent("VideoTrackbar"));
  ASSERT_TRUE(rg && rv && rb);
  EXPECT_EQ(rg, rv->FilterGraph()) << "references to the graph resolved on reading";
  EXPECT_EQ(rg, rb->FilterGraph());
  EXPECT_FALSE(rg->LinearVolume());
  EXPECT_EQ(vmVMR, rv->Mode());
  EXPECT_TRUE(rv->FullScreenTopMost());
  EXPECT_EQ(copy, rv->Parent());
  EXPECT_EQ(250u, rb->TimerInterval());
  EXPECT_EQ(1000, rb->Max());
  EXPECT_FALSE(rv->VMROptions()->KeepAspectRatio());
  // Loaded made the graph: the renderer joined it, the track bar holds its seeking.
  EXPECT_TRUE(rg->Active());
  EXPECT_TRUE(rv->Logic().GetFilter());
  EXPECT_EQ(2u, rv->VMROptions()->Streams()) << "set and read back from the mixing renderer";
  EXPECT_TRUE(rb->Logic().HoldsSeeking());
  // The handlers are the reading form's methods.
  rg->HandleGraphEvent(EC_COMPLETE, S_OK, 0);
  EXPECT_EQ(std::vector<TFilterGraph*>{rg}, copy->completes);
  EXPECT_TRUE(page->completes.empty());
  rv->Click();
  EXPECT_EQ(std::vector<TObject*>{rv}, copy->clicks);
  // Rendering gives the timer a duration. Two seconds at the 250 ms interval gives Max 8, and with
  // nothing played the current position is 0.
  ASSERT_EQ(S_OK, rg->RenderFile(W(Files().avMp4)));
  rb->Timer();
  ASSERT_EQ(1u, copy->ticks.size());
  EXPECT_EQ(rb, copy->ticks[0].first);
  EXPECT_EQ(0u, copy->ticks[0].second);
  EXPECT_EQ(8, rb->Max()) << "two seconds in quarters";
  // The copy goes first, then the original page.
  delete copy;
  delete page;
}

TEST_F(PlayerForm, TheWindowShowsTheDecodedPictureAndBlackWithout) {
  // The centre of the 480 x 300 client area.
  const POINT middle = video->ClientToScreen(POINT{240, 150});
  EXPECT_TRUE(IsBlack(ScreenPixel(middle))) << "no video: the control paints itself black";
  int painted = 0;
  // Counts paints of the control itself, without a graph.
  video->OnPaint = TNotifyEvent::Func([&](TObject*) { ++painted; });
  video->Invalidate();
  video->Update();
  EXPECT_EQ(1, painted);

  Open(Files().avMp4);  // red for a second, then blue
  ASSERT_TRUE(graph->Play());
  // Half a second falls in the red part; 15000000 (1.5 s) falls in the blue part.
  HoldAt(5000000);
  HWND renderer = Renderer();
  ASSERT_TRUE(renderer);
  // The renderer's window is a child of the form, placed over the control, not a child of the
  // control.
  EXPECT_EQ(form->Handle(), GetParent(renderer));
  char title[64] = {};
  GetWindowTextA(renderer, title, sizeof title);
  EXPECT_STREQ("VideoWindow1", title) << "the renderer's window carries the control's name";
  RECT r;
  GetWindowRect(renderer, &r);
  // Its top-left corner matches the control's client origin on screen.
  EXPECT_EQ(video->ClientToScreen(POINT{0, 0}).x, r.left);
  EXPECT_EQ(video->ClientToScreen(POINT{0, 0}).y, r.top);
  EXPECT_TRUE(IsRed(ScreenPixel(middle)));
  HoldAt(15000000);
  EXPECT_TRUE(IsBlue(ScreenPixel(middle)));

  // The renderer follows the control's bounds and visibility.
  struct Bounds {
    int left, top, width, height;
  };
  for (Bounds b : {Bounds{20, 20, 240, 150}, Bounds{60, 40, 240, 150}}) {
    video->SetBounds(b.left, b.top, b.width, b.height);
    // The renderer follows only after the queued messages are dispatched.
    support::DispatchQueued();
    GetWindowRect(renderer, &r);
    const POINT at = video->ClientToScreen(POINT{0, 0});
    // The renderer matches both the control's new position and its size.
    EXPECT_EQ(RECT({at.x, at.y, at.x + b.width, at.y + b.height}), r) << b.left;
  }
  video->SetVisible(false);
  support::DispatchQueued();
  EXPECT_FALSE(IsWindowVisible(renderer));
  video->SetVisible(true);
  support::DispatchQueued();
  EXPECT_TRUE(IsWindowVisible(renderer));
  // The later tests stop the graph the same way before TearDown.
  graph->Stop();
}

TEST_F(PlayerForm, InAPanelThePictureStandsOverTheControlInThePanel) {
  // As on the player page, where the window stands on a tab sheet.
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(30, 40, 300, 220);
  auto* inner = new TVideoWindow(form);
  inner->SetName("InnerVideo");
  inner->SetParent(panel);
  inner->SetBounds(12, 16, 200, 150);
  inner->SetMode(vmVMR);
  // The form's own control gives up the graph, so only the inner control's renderer joins it.
  video->SetFilterGraph(nullptr);
  video->SetVisible(false);  // the form's own video window would cover the panel
  inner->SetFilterGraph(graph);
  Open(Files().avMp4);
  ASSERT_TRUE(graph->Play());
  // Waits until the inner control has both a renderer window and the renderer's window interface.
  ASSERT_TRUE(PumpUntil([&] { return inner->VideoHandle() != nullptr && inner->Logic().VideoWindow(); }));
  HWND renderer = inner->VideoHandle();
  // Stopped, then paused and seeked below, so the frame count rises only for the sought frame.
  graph->Stop();
  auto frames = inner->Logic().GetFilter().As<IVideoFrameAccess>();
  ASSERT_TRUE(frames);
  LONGLONG n = 0;
  frames->GetFrameCount(&n);
  ASSERT_TRUE(SUCCEEDED(Control()->Pause()));
  LONGLONG t = 5000000;
  ASSERT_EQ(S_OK, Seeking()->SetPositions(&t, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning));
  ASSERT_TRUE(PumpUntil([&] {
    LONGLONG m = 0;
    frames->GetFrameCount(&m);
    return m > n;
  }));
  support::DispatchQueued();
  InvalidateRect(renderer, nullptr, FALSE);
  UpdateWindow(renderer);
  // The renderer's parent is the panel, which is the inner control's parent.
  EXPECT_EQ(panel->Handle(), GetParent(renderer));
  RECT r;
  GetWindowRect(renderer, &r);
  const POINT at = inner->ClientToScreen(POINT{0, 0});
  EXPECT_EQ(RECT({at.x, at.y, at.x + 200, at.y + 150}), r);
  const POINT mid = inner->ClientToScreen(POINT{100, 75});
  const Rgb c = ScreenPixel(mid);
  // The point lands on the renderer itself, so the red pixel is the picture and not the control.
  EXPECT_EQ(renderer, WindowFromPoint(mid));
  EXPECT_TRUE(IsRed(c)) << c.r << "," << c.g << "," << c.b;
  // Brought to the front, the control's window would hide the picture;
  // placing the picture again puts it back on top.
  SetWindowPos(inner->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(inner->Handle(), WindowFromPoint(mid));
  // Leaving full screen while not in it still places the picture again, which raises the renderer
  // back over the control.
  inner->SetFullScreen(false);
  support::DispatchQueued();
  EXPECT_EQ(renderer, WindowFromPoint(mid));
  graph->Stop();
}

TEST_F(PlayerForm, FullScreenTogglesTheRenderersWindowStyles) {
  video->SetFullScreen(true);  // before any file: only remembered
  EXPECT_TRUE(video->FullScreen());
  EXPECT_FALSE(video->InFullScreen());
  Open(Files().avMp4);
  ASSERT_TRUE(graph->Play());
  HoldAt(5000000);
  HWND renderer = Renderer();
  ASSERT_TRUE(renderer);
  EXPECT_TRUE(video->InFullScreen()) << "playing applied what was set before";
  const SIZE screen = win::GetScreenSize();
  // The control's own style, used below to check that the renderer in the form carries every style
  // bit the control has.
  const LONG framed = GetWindowLongA(video->Handle(), GWL_STYLE);
  struct Case {
    const char* name;
    bool full, topMost;
  };
  // Top-most is first off and then on, and each setting goes full screen and back.
  const Case cases[] = {{"full screen", true, false},
                        {"in the form", false, false},
                        {"full screen, top-most", true, true},
                        {"back in the form", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    video->SetFullScreenTopMost(c.topMost);
    video->SetFullScreen(c.full);
    support::DispatchQueued();
    const LONG style = GetWindowLongA(renderer, GWL_STYLE), ex = GetWindowLongA(renderer, GWL_EXSTYLE);
    RECT r;
    GetWindowRect(renderer, &r);
    EXPECT_EQ(c.full, video->InFullScreen());
    if (c.full) {
      EXPECT_EQ(nullptr, GetParent(renderer));
      EXPECT_EQ(RECT({0, 0, screen.cx, screen.cy}), r);
      EXPECT_EQ(0, style & (WS_CAPTION | WS_THICKFRAME | WS_CHILD));
      EXPECT_EQ(c.topMost, (ex & WS_EX_TOPMOST) != 0);
      EXPECT_EQ(renderer, WindowFromPoint(POINT{screen.cx / 2, screen.cy / 2}));
      // Either colour is accepted here; only a picture, not black, must fill the screen centre.
      EXPECT_TRUE(IsBlue(ScreenPixel(POINT{screen.cx / 2, screen.cy / 2})) || IsRed(ScreenPixel(POINT{screen.cx / 2, screen.cy / 2})));
    } else {
      EXPECT_EQ(form->Handle(), GetParent(renderer));
      EXPECT_EQ(WS_CHILD | WS_CLIPSIBLINGS, style & (WS_CHILD | WS_CLIPSIBLINGS));
      // With WS_VISIBLE masked off, every other bit of the control's style must also be set on the
      // renderer.
      EXPECT_EQ(framed & ~LONG(WS_VISIBLE), (style & ~LONG(WS_VISIBLE)) & framed);
      EXPECT_EQ(0, ex & WS_EX_TOPMOST);
      // Back in the form, the renderer is as wide as the control and starts at its client origin.
      EXPECT_EQ(video->BoundsRect().right - video->BoundsRect().left, r.right - r.left);
      EXPECT_EQ(video->ClientToScreen(POINT{0, 0}).x, r.left);
    }
  }
  graph->Stop();
}

TEST_F(PlayerForm, RightClickOnThePicturePopsTheMenuInTheFormAndInFullScreen) {
  auto* menu = new TPopupMenu(form);
  auto* n1 = new TMenuItem(form);
  // The first item turns full screen on and the second turns it off.
  n1->SetCaption("全屏");
  n1->OnClick = TNotifyEvent::Func([&](TObject*) { video->SetFullScreen(true); });
  auto* n2 = new TMenuItem(form);
  n2->SetCaption("退出全屏");
  n2->OnClick = TNotifyEvent::Func([&](TObject*) { video->SetFullScreen(false); });
  menu->Items()->Add(n1);
  menu->Items()->Add(n2);
  video->SetPopupMenu(menu);
  int popups = 0, clicks = 0;
  menu->OnPopup = TNotifyEvent::Func([&](TObject*) { ++popups; });
  video->OnClick = TNotifyEvent::Func([&](TObject*) { ++clicks; });

  Open(Files().avMp4);
  ASSERT_TRUE(graph->Play());
  HoldAt(5000000);
  HWND renderer = Renderer();
  ASSERT_TRUE(renderer);
  // Right-clicks at the point, moves down the menu downs times, presses Enter, then dispatches
  // everything so the chosen item's handler has run.
  auto rightClickAndChoose = [&](POINT at, int downs) {
    support::InjectClick(at, 1);
    for (int i = 0; i < downs; ++i) {
      support::InjectKeyStroke(VK_DOWN);
    }
    support::InjectKeyStroke(VK_RETURN);
    Pump();
    support::DispatchQueued();
  };
  // In the form: the control's own menu handling, at the click.
  const POINT inForm = Centre(renderer);
  ASSERT_EQ(renderer, WindowFromPoint(inForm)) << "the click lands on the picture";
  // One Down selects the first item.
  rightClickAndChoose(inForm, 1);
  EXPECT_EQ(1, popups);
  // In the form, the menu opens at the clicked point.
  EXPECT_EQ(inForm.x, menu->PopupPoint().x);
  EXPECT_EQ(inForm.y, menu->PopupPoint().y);
  EXPECT_TRUE(video->FullScreen()) << "全屏 was chosen";
  ASSERT_EQ(nullptr, GetParent(renderer));

  // Over the whole screen: the menu comes up at the cursor.
  const POINT full{300, 200};
  // (300, 200) lies on the renderer because it now covers the whole screen.
  ASSERT_EQ(renderer, WindowFromPoint(full));
  // Two Downs select the second item.
  rightClickAndChoose(full, 2);
  EXPECT_EQ(2, popups);
  EXPECT_EQ(full.x, menu->PopupPoint().x);
  EXPECT_EQ(video, menu->PopupComponent());
  EXPECT_FALSE(video->FullScreen()) << "退出全屏 was chosen";
  EXPECT_EQ(form->Handle(), GetParent(renderer));

  // Full screen without a menu: the request is dropped.
  video->SetPopupMenu(nullptr);
  video->SetFullScreen(true);
  support::DispatchQueued();
  support::InjectClick(full, 1);
  Pump();
  support::DispatchQueued();
  // With no popup menu, the right click opens nothing and full screen stays on.
  EXPECT_EQ(2, popups);
  EXPECT_TRUE(video->FullScreen());

  // A left click on the picture is a click of the control.
  win::InjectMouseButton(0, true);
  win::InjectMouseButton(0, false);
  Pump();
  support::DispatchQueued();
  EXPECT_EQ(1, clicks);
  graph->Stop();
}

TEST_F(PlayerForm, TrackBarFollowsThePositionAndSeeksWhereTheUserLetsGo) {
  Open(Files().avMp4);  // two seconds
  ASSERT_TRUE(graph->Play());
  // Play starts the bar's timer.
  EXPECT_TRUE(bar->Logic().TimerEnabled());
  HoldAt(5000000);
  const POINT middle = video->ClientToScreen(POINT{240, 150});
  ASSERT_TRUE(IsRed(ScreenPixel(middle)));

  UseManualClock();
  // With interval 100, 99 ms give no tick and one more millisecond gives the first.
  bar->SetTimerInterval(100);  // the timer starts again on the manual clock
  clock.Advance(99);
  Pump();
  EXPECT_TRUE(ticks.empty()) << "not a full interval yet";
  clock.Advance(1);
  Pump();
  ASSERT_EQ(1u, ticks.size());
  // 500 ms from HoldAt(5000000), stop 2000 ms. So Max is 2000 / 100 = 20 and Position is 500 / 100
  // = 5.
  EXPECT_EQ(500u, ticks[0].first);
  EXPECT_EQ(2000u, ticks[0].second);
  EXPECT_EQ(0, bar->Min());
  EXPECT_EQ(20, bar->Max());
  EXPECT_EQ(5, bar->Position());

  // The user drags the thumb to the right and lets go.
  RECT thumb{};
  // The thumb rectangle is in the bar's client coordinates, so its centre is converted to screen
  // coordinates before the mouse is moved there.
  SendMessageA(bar->Handle(), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  const POINT grab = bar->ClientToScreen(POINT{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2});
  win::InjectMouseMove(grab.x, grab.y);
  win::InjectMouseButton(0, true);
  win::InjectMouseMove(grab.x + 150, grab.y);
  win::InjectMouseMove(grab.x + 300, grab.y);
  Pump();
  EXPECT_TRUE(bar->Logic().ThumbHeld());
  // 300 ms would be three intervals, but the held thumb keeps the ticks back.
  clock.Advance(300);
  Pump();
  EXPECT_EQ(1u, ticks.size()) << "no ticks while the thumb is held";
  const int dragged = bar->Position();
  // Above 10 means past the middle of the range 0 to 20.
  EXPECT_GT(dragged, 10);
  win::InjectMouseButton(0, false);
  Pump();
  EXPECT_FALSE(bar->Logic().ThumbHeld());
  EXPECT_EQ(dragged, bar->Position());
  LONGLONG now = 0;
  ASSERT_EQ(S_OK, Seeking()->GetCurrentPosition(&now));
  // The 2 s length is 20000000 in 100 ns units, scaled by dragged / 20. For example, dragged 15
  // gives 15000000. Multiplying first keeps the division exact.
  EXPECT_EQ(20000000LL * dragged / 20, now) << "the graph went where the thumb was let go";

  // Keys move the thumb without seeking.
  bar->SetFocus();
  support::InjectKeyStroke(VK_LEFT);
  Pump();
  // One Left moves the thumb one step without seeking.
  EXPECT_EQ(dragged - 1, bar->Position());
  LONGLONG after = 0;
  Seeking()->GetCurrentPosition(&after);
  EXPECT_EQ(now, after);

  clock.Advance(100);
  Pump();
  ASSERT_EQ(2u, ticks.size());
  // The tick reports the graph's position in milliseconds, now / 10000, and sets the thumb back to
  // it: now / 10000 / 100 = dragged.
  EXPECT_EQ(DWORD(now / 10000), ticks[1].first);
  EXPECT_EQ(dragged, bar->Position()) << "the tick puts the thumb back on the position";

  // Stopping stops the ticks.
  graph->Stop();
  // A second after Stop, still no tick.
  clock.Advance(1000);
  Pump();
  EXPECT_EQ(2u, ticks.size());
  // The real clock is back before HoldAt; old is nulled so TearDown does not set it again.
  rtl::SetClock(old);
  old = nullptr;
  // The picture of the new position (blue after the first second).
  if (dragged * 100 > 1000) {
    HoldAt(now);
    EXPECT_TRUE(IsBlue(ScreenPixel(middle)));
  }
}

TEST_F(PlayerForm, FreeingTheBoundGraphClearsTheControlsReferences) {
  Open(Files().avMp4);
  ASSERT_TRUE(graph->Play());
  HoldAt(5000000);
  ASSERT_TRUE(Renderer());
  // The graph is freed while playing, with both controls still bound to it.
  delete graph;  // while playing, the controls still bound
  graph = nullptr;
  EXPECT_EQ(nullptr, video->FilterGraph());
  EXPECT_EQ(nullptr, bar->FilterGraph());
  EXPECT_FALSE(bar->Logic().HoldsSeeking());
  EXPECT_FALSE(video->Logic().GetFilter()) << "the renderer left with the graph";
  // The controls go on working without it.
  video->SetFullScreen(true);
  video->SetFullScreen(false);
  bar->Timer();
  video->Invalidate();
  Pump();
  // With no graph, the control paints black again.
  EXPECT_TRUE(IsBlack(ScreenPixel(video->ClientToScreen(POINT{240, 150}))));
  // And bind to a new one.
  auto* again = new TFilterGraph(form);
  video->SetFilterGraph(again);
  bar->SetFilterGraph(again);
  again->SetActive(true);
  ASSERT_EQ(S_OK, again->RenderFile(W(Files().avMp4)));
  EXPECT_TRUE(again->Play());
  EXPECT_TRUE(again->Stop());
  // Freed with the form before the controls: their references are cleared again.
}

TEST_F(PlayerForm, ScreenshotOfThePlayerWithADecodedPicture) {
  // Builds a 4 s, 320 x 180, 25 fps test pattern; std::system returns 0 when the command succeeds.
  const std::string file = media_test::ScratchDir() + "/pattern.mp4";
  const std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc=s=320x180:r=25:d=4 "
                          "-pix_fmt yuv420p \"" + file + "\"";
  ASSERT_EQ(0, std::system(cmd.c_str()));
  Open(file);
  ASSERT_TRUE(graph->Play());
  HoldAt(25000000);
  // Called directly, without the clock: 2500 ms, Max 4000 / 1000 = 4 at the default interval,
  // Position 2500 / 1000 = 2 after truncation.
  bar->Timer();
  ASSERT_EQ(1u, ticks.size());
  EXPECT_EQ(2500u, ticks[0].first);
  EXPECT_EQ(4, bar->Max());
  EXPECT_EQ(2, bar->Position());
  support::DispatchQueued();
  // 480 x 300 holds the 16:9 picture at full width, bars above and below.
  const POINT origin = video->ClientToScreen(POINT{0, 0});
  // A 16:9 picture at width 480 is 270 high, leaving 15 px bars above and below; y 5 is in the top
  // bar.
  EXPECT_TRUE(IsBlack(ScreenPixel(POINT{origin.x + 240, origin.y + 5})));
  int coloured = 0;
  // Samples 60 points along row 60 and counts the saturated ones, those whose channels differ by
  // more than 80.
  for (int x = 0; x < 480; x += 8) {
    const Rgb c = ScreenPixel(POINT{origin.x + x, origin.y + 60});
    if (std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 80) ++coloured;
  }
  EXPECT_GT(coloured, 20) << "the pattern's colour bars are on screen";
  const char* out = std::getenv("TESSIVO_PLAYER_SCREENSHOT");
  // An unset or empty variable falls back to a file in the working directory.
  ASSERT_TRUE(gdi::SavePngFile(win::ComposeScreen(), out && *out ? out : "playback_player.png"));
  graph->Stop();
}

}  // namespace
