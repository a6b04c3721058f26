// Rendering an http address served on the loopback interface.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <thread>

#include "platform/gdi/surface.h"
#include "platform/media/dshow.h"
#include "platform/media/media_files.h"

namespace {

class LoopbackServer {
 public:
  explicit LoopbackServer(const std::string& dir) {
    server_.set_mount_point("/media", dir);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Connections wait in the listen backlog until the loop runs; a short
    // wait for the flag keeps the first request from racing the start.
    for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

TEST(HttpSource, AddressesRenderAndPlay) {
  LoopbackServer server(media_test::Files().dir);
  struct Case {
    std::string path;
    HRESULT expected;
  };
  const Case cases[] = {{"/media/av.mp4", S_OK},
                        {"/media/video.mp4", S_OK},
                        {"/media/absent.mp4", E_FILE_NOT_FOUND},
                        {"/media/notes.mp4", VFW_E_UNSUPPORTED_STREAM}};
  for (const Case& c : cases) {
    com::Ptr<IGraphBuilder> g;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, g.PutVoid()));
    EXPECT_EQ(c.expected, g->RenderFile(media_test::W(server.Url(c.path)).c_str(), nullptr)) << c.path;
    if (FAILED(c.expected)) continue;
    // Seek into the blue second and show the picture there.
    LONGLONG at = 15000000;
    auto seeking = g.As<IMediaSeeking>();
    ASSERT_EQ(S_OK, seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning));
    ASSERT_EQ(S_OK, g.As<IMediaControl>()->Pause());
    com::Ptr<IVideoFrameAccess> frames;
    com::Ptr<IEnumFilters> e;
    g->EnumFilters(e.Put());
    IBaseFilter* f = nullptr;
    while (e->Next(1, &f, nullptr) == S_OK) {
      com::Ptr<IBaseFilter> keep = com::Ptr<IBaseFilter>::Attach(f);
      if (auto a = keep.As<IVideoFrameAccess>()) frames = a;
    }
    ASSERT_TRUE(frames);
    LONGLONG shown = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (shown == 0 && std::chrono::steady_clock::now() < deadline) {
      frames->GetFrameCount(&shown);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(1, shown) << c.path;
    gdi::Surface s;
    ASSERT_EQ(S_OK, frames->GetLatestFrame(&s));
    EXPECT_EQ(160, s.width);
    EXPECT_EQ(120, s.height);
    uint32_t px = s.Row(60)[80];
    EXPECT_GT(px & 0xFF, 200u) << std::hex << px;  // blue
    EXPECT_LT((px >> 16) & 0xFF, 60u) << std::hex << px;
    g.As<IMediaControl>()->Stop();
  }
}

}  // namespace
