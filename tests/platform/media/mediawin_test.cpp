// The media layer on real windows: events posted to the owner window through
// its queue, the renderer's window following IVideoWindow, the picture painted
// into the owner, and input on the picture handed to the message drain.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/gdi/surface.h"
#include "platform/media/dshow.h"
#include "platform/media/media_files.h"
#include "support/win_input.h"
#include "platform/media/mediawin.h"
#include "platform/win/screen.h"
#include "platform/win/winapi.h"

using media_test::Files;
using media_test::W;

namespace {

// The message that SetNotifyWindow asks the graph to post for its events.
constexpr UINT WM_GRAPH = WM_APP + 7;

struct Seen {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};
// A log of the recorded messages, one list per window; SetUp clears it, so each test starts empty.
std::map<HWND, std::vector<Seen>> gSeen;
// An optional callback per window, run right after a message has been logged.
std::map<HWND, std::function<void(UINT, WPARAM, LPARAM)>> gOnMessage;

// Logs only graph notices, context menus, the mouse messages from WM_MOUSEMOVE through
// WM_MBUTTONDBLCLK, and key presses.
LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GRAPH || msg == WM_CONTEXTMENU || (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) ||
      msg == WM_KEYDOWN) {
    gSeen[hwnd].push_back({msg, wParam, lParam});
    auto it = gOnMessage.find(hwnd);
    if (it != gOnMessage.end()) it->second(msg, wParam, lParam);
    // WM_CONTEXTMENU is kept from DefWindowProcW, which for a child window passes it on to the
    // parent; this lets the drain test check that the owner received nothing.
    if (msg == WM_CONTEXTMENU) return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class MediaWindows : public ::testing::Test {
 protected:
  // One class serves both the owner and the drain, so both record. Its brush, 0x20A020, is the
  // background colour the painting tests expect to see beside the picture.
  static void SetUpTestSuite() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = win::ProcFromFunctionW(RecordingProc);
    wc.hbrBackground = CreateSolidBrush(RGB(0x20, 0xA0, 0x20));
    wc.lpszClassName = u"MediaTestOwner";
    RegisterClassExW(&wc);
  }
  // The drain is created without WS_VISIBLE: it only receives messages that are forwarded to it.
  // Clearing the logs after the windows are created keeps creation messages out of them.
  void SetUp() override {
    media::InstallWindowSupport();
    owner = CreateWindowExW(0, u"MediaTestOwner", u"Owner", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 40,
                            30, 480, 360, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner);
    drain = CreateWindowExW(0, u"MediaTestOwner", u"Drain", WS_CHILD, 0, 0, 10, 10, owner, nullptr, nullptr,
                            nullptr);
    gSeen.clear();
    gOnMessage.clear();
  }
  // Releasing the graph first lets its renderer window and workers go before the owner is
  // destroyed; the drain, as a child of the owner, is destroyed along with it.
  void TearDown() override {
    graph = nullptr;
    gOnMessage.clear();
    if (IsWindow(owner)) DestroyWindow(owner);
    media::RemoveWindowSupport();
  }
  bool PumpUntil(const std::function<bool()>& done, UINT ms = 15000) {
    return support::DispatchUntil(owner, done, ms);
  }
  void Drain() { support::DispatchQueued(); }
  void Render(const std::string& file) {
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                     graph.PutVoid()));
    ASSERT_EQ(S_OK, graph->RenderFile(W(file).c_str(), nullptr));
  }
  // Shows the renderer's picture as a child of the owner at the given client rectangle.
  HWND ShowInOwner(const RECT& r) {
    auto vw = graph.As<IVideoWindow>();
    EXPECT_EQ(S_OK, vw->put_Owner(OAHWND(owner)));
    EXPECT_EQ(S_OK, vw->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS));
    EXPECT_EQ(S_OK, vw->SetWindowPosition(r.left, r.top, r.Width(), r.Height()));
    EXPECT_EQ(S_OK, vw->put_MessageDrain(OAHWND(drain)));
    EXPECT_EQ(S_OK, vw->put_Visible(OATRUE));
    return FindWindowExW(owner, nullptr, u"TessVideoRenderer", nullptr);
  }
  // Returns the first filter that offers IVideoFrameAccess, or null when none does.
  com::Ptr<IVideoFrameAccess> Frames() {
    com::Ptr<IEnumFilters> e;
    graph->EnumFilters(e.Put());
    com::Ptr<IBaseFilter> f;
    while (e->Next(1, f.Put(), nullptr) == S_OK)
      if (auto a = f.As<IVideoFrameAccess>()) return a;
    return nullptr;
  }
  // Pauses at a position, waits for that picture and lets it be painted.
  void ShowPictureAt(REFERENCE_TIME t) {
    auto access = Frames();
    ASSERT_TRUE(access);
    LONGLONG before = 0, n = 0;
    access->GetFrameCount(&before);
    auto control = graph.As<IMediaControl>();
    ASSERT_EQ(S_OK, control->Stop());
    auto seeking = graph.As<IMediaSeeking>();
    ASSERT_EQ(S_OK, seeking->SetPositions(&t, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning));
    ASSERT_TRUE(SUCCEEDED(control->Pause()));
    // Pumping is needed because the picture notices reach this thread through the owner's message
    // queue.
    ASSERT_TRUE(PumpUntil([&] {
      access->GetFrameCount(&n);
      return n > before;
    }));
    // The notice invalidated the renderer window; the paint comes once the queue is empty.
    Drain();
  }
  HWND owner = nullptr, drain = nullptr;
  com::Ptr<IGraphBuilder> graph;
};

TEST_F(MediaWindows, EventsReachTheOwnerWindowThroughItsQueue) {
  Render(Files().videoOnly);
  auto events = graph.As<IMediaEventEx>();
  // 0x5A is just a marker value, checked to come back unchanged in each message's lParam.
  ASSERT_EQ(S_OK, events->SetNotifyWindow(OAHWND(owner), WM_GRAPH, 0x5A));
  std::vector<LONG> codes;
  gOnMessage[owner] = [&](UINT msg, WPARAM, LPARAM lParam) {
    if (msg != WM_GRAPH) return;
    EXPECT_EQ(0x5A, lParam) << "the instance data rides along";
    LONG code;
    LONG_PTR p1, p2;
    // One posted message can stand for several queued events, so each notice drains the queue
    // until it is empty.
    while (events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
      codes.push_back(code);
      events->FreeEventParams(code, p1, p2);
    }
  };
  // The two-second file then takes about half a second of playing.
  ASSERT_EQ(S_OK, graph.As<IMediaSeeking>()->SetRate(4.0));
  ASSERT_EQ(S_OK, graph.As<IMediaControl>()->Run());
  ASSERT_TRUE(PumpUntil([&] { return std::count(codes.begin(), codes.end(), EC_COMPLETE) > 0; }));
  // Whatever is still queued arrives too, and the end is told once.
  Drain();
  EXPECT_EQ(1, std::count(codes.begin(), codes.end(), EC_COMPLETE));
  EXPECT_EQ(1, std::count(codes.begin(), codes.end(), EC_VIDEO_SIZE_CHANGED));
}

TEST_F(MediaWindows, AGraphReleasedWhileRunningLeavesNoPostsBehind) {
  Render(Files().avMp4);
  ASSERT_EQ(S_OK, graph.As<IMediaEventEx>()->SetNotifyWindow(OAHWND(owner), WM_GRAPH, 0));
  ASSERT_EQ(S_OK, graph.As<IMediaControl>()->Run());
  ASSERT_TRUE(PumpUntil([&] { return !gSeen[owner].empty(); })) << "the run announced its first events";
  // Releasing joins the workers; the renderer's window goes with it.
  HWND video = nullptr;
  {
    auto vw = graph.As<IVideoWindow>();
    vw->put_Owner(OAHWND(owner));
    vw->put_WindowStyle(WS_CHILD);
    // Giving the renderer an owner makes its window a child, so it can be found under the owner.
    video = FindWindowExW(owner, nullptr, u"TessVideoRenderer", nullptr);
  }
  ASSERT_TRUE(video);
  graph = nullptr;
  // The renderer's window is expected to be gone as soon as the graph is released, before any
  // further messages are dispatched.
  EXPECT_FALSE(IsWindow(video));
  Drain();  // posts made before the release reach a window that no longer asks
  EXPECT_TRUE(IsWindow(owner));
}

TEST_F(MediaWindows, TheRendererWindowFollowsIVideoWindow) {
  Render(Files().videoOnly);
  auto vw = graph.As<IVideoWindow>();
  ASSERT_TRUE(vw);
  const SIZE screen = win::GetScreenSize();
  struct Case {
    const char* name;
    bool owned;
    LONG style, exStyle;
    RECT place;  // left, top, width, height
    bool visible;
    bool child, popup, topMost;
  };
  // The cases run in order against a single window, each one starting from the state the previous
  // case left. Unowned cases that ask for WS_CHILD expect a popup window.
  const Case cases[] = {
      {"in the owner", true, WS_CHILD | WS_CLIPSIBLINGS, 0, {10, 20, 200, 150}, true, true, false, false},
      {"moved and hidden", true, WS_CHILD | WS_CLIPSIBLINGS, 0, {30, 5, 100, 80}, false, true, false, false},
      {"full screen, top-most", false, WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP, WS_EX_TOPMOST,
       {0, 0, screen.cx, screen.cy}, true, false, true, true},
      {"full screen", false, WS_CHILD | WS_CLIPSIBLINGS, 0, {0, 0, screen.cx, screen.cy}, true, false, true, false},
      {"back in the owner", true, WS_CHILD | WS_CLIPSIBLINGS, 0, {10, 20, 200, 150}, true, true, false, false},
      {"own frame", false, WS_OVERLAPPEDWINDOW, 0, {50, 60, 300, 200}, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(S_OK, vw->put_Owner(c.owned ? OAHWND(owner) : 0));
    ASSERT_EQ(S_OK, vw->put_WindowStyle(c.style));
    ASSERT_EQ(S_OK, vw->put_WindowStyleEx(c.exStyle));
    // SetWindowPosition takes left, top, width and height, so place.right and place.bottom hold a
    // width and a height; that is why they are compared with Width() and Height().
    ASSERT_EQ(S_OK, vw->SetWindowPosition(c.place.left, c.place.top, c.place.right, c.place.bottom));
    ASSERT_EQ(S_OK, vw->put_Caption(u"电影"));
    ASSERT_EQ(S_OK, vw->put_Visible(c.visible ? OATRUE : OAFALSE));
    // Without a parent, the window is found by its class name and the caption set just above.
    HWND video = c.owned ? FindWindowExW(owner, nullptr, u"TessVideoRenderer", nullptr)
                         : FindWindowW(u"TessVideoRenderer", u"电影");
    ASSERT_TRUE(video);
    EXPECT_EQ(c.owned ? owner : nullptr, GetParent(video));
    const LONG style = GetWindowLongW(video, GWL_STYLE);
    EXPECT_EQ(c.child, (style & WS_CHILD) != 0);
    EXPECT_EQ(c.popup, (style & WS_POPUP) != 0);
    EXPECT_EQ(c.topMost, (GetWindowLongW(video, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
    EXPECT_EQ(c.visible, IsWindowVisible(video) != FALSE);
    RECT r;
    GetWindowRect(video, &r);
    // An owned window's screen rectangle is mapped into the owner's client coordinates, so {10,
    // 20} compares directly.
    if (c.owned) MapWindowPoints(nullptr, owner, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(c.place.left, r.left);
    EXPECT_EQ(c.place.top, r.top);
    EXPECT_EQ(c.place.right, r.Width());
    EXPECT_EQ(c.place.bottom, r.Height());
    WCHAR text[32] = {};
    GetWindowTextW(video, text, 32);
    EXPECT_EQ(WideString(u"电影"), WideString(text));
    // What the interface reports is what it was told, not the window's own adjustments.
    LONG told = 0;
    vw->get_WindowStyle(&told);
    // In the full-screen case, for example, the window is a popup, yet the reported style still
    // contains WS_CHILD and WS_TABSTOP.
    EXPECT_EQ(c.style, told);
  }
}

TEST_F(MediaWindows, ThePictureIsPaintedIntoTheOwner) {
  Render(Files().videoOnly);
  // A 160 by 120 place matches the size of the source frames, so the pixel at (80, 60) is the
  // centre of the picture.
  HWND video = ShowInOwner(RECT{20, 10, 20 + 160, 10 + 120});
  ASSERT_TRUE(video);
  ShowPictureAt(15000000);  // 1.5 s: the blue half
  POINT origin{0, 0};
  ClientToScreen(video, &origin);
  const gdi::Surface& screen = win::ComposeScreen();
  const uint32_t centre = screen.Row(origin.y + 60)[origin.x + 80] & 0xFFFFFF;
  EXPECT_LT((centre >> 16) & 0xFF, 0x40u) << std::hex << centre;
  EXPECT_GT(centre & 0xFF, 0xC0u) << std::hex << centre;
  // Beside the video window the owner's own background shows.
  const uint32_t beside = screen.Row(origin.y + 60)[origin.x + 200] & 0xFFFFFF;
  EXPECT_EQ(0x20A020u, beside) << std::hex << beside;
  // Seeking back to the red half paints the new picture.
  ShowPictureAt(3000000);
  const uint32_t red = win::ComposeScreen().Row(origin.y + 60)[origin.x + 80] & 0xFFFFFF;
  EXPECT_GT((red >> 16) & 0xFF, 0xC0u) << std::hex << red;
  EXPECT_LT(red & 0xFF, 0x40u) << std::hex << red;
}

TEST_F(MediaWindows, InputOnThePictureGoesToTheDrain) {
  Render(Files().videoOnly);
  HWND video = ShowInOwner(RECT{20, 10, 20 + 160, 10 + 120});
  ASSERT_TRUE(video);
  Drain();
  POINT at{30, 40};
  POINT screenAt = at;
  ClientToScreen(video, &screenAt);
  // The click lands at (30, 40) in the video window's client coordinates; the right button is then
  // pressed and released at that same point.
  support::InjectClick(screenAt);
  win::InjectMouseButton(1, true);
  win::InjectMouseButton(1, false);
  Drain();
  std::vector<UINT> msgs;
  LPARAM menuAt = 0;
  WPARAM menuFrom = 0;
  for (const Seen& s : gSeen[drain]) {
    // Consecutive mouse moves are folded into one, because injected input may produce any number
    // of them.
    if (s.msg == WM_MOUSEMOVE && !msgs.empty() && msgs.back() == WM_MOUSEMOVE) continue;
    msgs.push_back(s.msg);
    if (s.msg == WM_LBUTTONDOWN) EXPECT_EQ(MAKELPARAM(WORD(at.x), WORD(at.y)), s.lParam) << "the picture's own coordinates";
    if (s.msg == WM_CONTEXTMENU) {
      menuAt = s.lParam;
      menuFrom = s.wParam;
    }
  }
  // The right button's release arrives as the context menu only, once.
  const std::vector<UINT> want{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_CONTEXTMENU};
  EXPECT_EQ(want, msgs);
  EXPECT_EQ(MAKELPARAM(WORD(screenAt.x), WORD(screenAt.y)), menuAt) << "the menu opens at the screen point";
  // The context menu's wParam names the video window it came from, not the drain.
  EXPECT_EQ(WPARAM(video), menuFrom);
  EXPECT_TRUE(gSeen[owner].empty()) << "nothing went past the drain to the owner";
}

}  // namespace

namespace {

TEST_F(MediaWindows, WindowlessRepaintDrawsThePictureIntoTheGivenWindow) {
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   graph.PutVoid()));
  com::Ptr<IBaseFilter> vmr;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   vmr.PutVoid()));
  // The mode is set before the renderer joins the graph and the file is rendered.
  ASSERT_EQ(S_OK, vmr.As<IVMRFilterConfig9>()->SetRenderingMode(VMR9Mode_Windowless));
  ASSERT_EQ(S_OK, graph->AddFilter(vmr.get(), u"VMR"));
  ASSERT_EQ(S_OK, graph->RenderFile(W(Files().videoOnly).c_str(), nullptr));
  auto windowless = vmr.As<IVMRWindowlessControl9>();
  ASSERT_TRUE(windowless);
  EXPECT_FALSE(vmr.As<IVideoWindow>()) << "no window of its own";
  ASSERT_EQ(S_OK, windowless->SetVideoClippingWindow(owner));
  const RECT dest{30, 20, 30 + 120, 20 + 90};
  // A null source rectangle asks for the whole picture, shown as 120 by 90 at (30, 20) in the
  // owner.
  ASSERT_EQ(S_OK, windowless->SetVideoPosition(nullptr, &dest));
  // Without a window of its own, the renderer's picture notice is what wakes this thread.
  ASSERT_EQ(S_OK, vmr.As<IVideoFrameAccess>()->SetFrameNotify(owner, WM_APP + 9));
  ShowPictureAt(15000000);  // blue
  HDC dc = GetDC(owner);
  ASSERT_EQ(S_OK, windowless->RepaintVideo(owner, dc));
  ReleaseDC(owner, dc);
  POINT origin{0, 0};
  ClientToScreen(owner, &origin);
  const gdi::Surface& screen = win::ComposeScreen();
  auto at = [&](int x, int y) { return screen.Row(origin.y + y)[origin.x + x] & 0xFFFFFF; };
  // (60, 45) from the top-left corner of dest is the centre of the 120 by 90 destination.
  const uint32_t inside = at(dest.left + 60, dest.top + 45);
  EXPECT_GT(inside & 0xFF, 0xC0u) << std::hex << inside;
  EXPECT_LT((inside >> 16) & 0xFF, 0x40u) << std::hex << inside;
  EXPECT_EQ(0x20A020u, at(dest.right + 10, dest.top + 45)) << "outside the destination untouched";
  // Without a device context, RepaintVideo is expected to return E_POINTER.
  EXPECT_EQ(E_POINTER, windowless->RepaintVideo(owner, nullptr));
  graph.As<IMediaControl>()->Stop();
}

TEST_F(MediaWindows, SetWindowForegroundGivesTheVideoWindowTheFocus) {
  Render(Files().videoOnly);
  HWND video = ShowInOwner(RECT{0, 0, 100, 80});
  ASSERT_TRUE(video);
  SetFocus(owner);
  auto vw = graph.As<IVideoWindow>();
  ASSERT_EQ(S_OK, vw->SetWindowForeground(OAFALSE));
  EXPECT_EQ(owner, GetFocus()) << "without focus asked, the focus stays";
  ASSERT_EQ(S_OK, vw->SetWindowForeground(OATRUE));
  EXPECT_EQ(video, GetFocus());
  // 5 is neither OATRUE nor OAFALSE, so it is rejected.
  EXPECT_EQ(E_INVALIDARG, vw->SetWindowForeground(5));
}

}  // namespace
