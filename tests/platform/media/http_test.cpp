// Rendering an http address served on the loopback interface.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/gdi/surface.h"
#include "platform/media/dshow.h"
#include "platform/media/media_files.h"

namespace {

class LoopbackServer {
 public:
  explicit LoopbackServer(const std::string& dir) {
    server_.set_mount_point("/media", dir);
    // The whole file announced, but the connection closes after 60 % of it.
    server_.Get("/broken.mp4", [dir](const httplib::Request&, httplib::Response& res) {
      std::ifstream in(dir + "/av.mp4", std::ios::binary);
      auto data = std::make_shared<std::string>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // For a 10,000-byte file, cut is 6,000, while the announced length stays 10,000.
      const size_t cut = data->size() * 6 / 10;
      res.set_content_provider(data->size(), "video/mp4", [data, cut](size_t offset, size_t length, httplib::DataSink& sink) {
        // Returning false stops the provider once the stream has reached cut, so the connection
        // ends short of the length it announced.
        if (offset >= cut) return false;
        // The min keeps a chunk that starts before cut from crossing it: offset 5,000 with length
        // 4,096 writes only 1,000 bytes.
        sink.write(data->data() + offset, std::min(length, cut - offset));
        return true;
      });
    });
    // Binding before the listen thread starts means port_ is known before any URL is built.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Connections wait in the listen backlog until the loop runs; a short
    // wait for the flag keeps the first request from racing the start.
    for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // stop must come before join, because listen_after_bind only returns once the server is stopped.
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
  // absent.mp4 is not among the files the fixture makes, and notes.mp4 holds plain text, so these
  // two exercise the error paths of RenderFile.
  const Case cases[] = {{"/media/av.mp4", S_OK},
                        {"/media/video.mp4", S_OK},
                        {"/media/absent.mp4", E_FILE_NOT_FOUND},
                        {"/media/notes.mp4", VFW_E_UNSUPPORTED_STREAM}};
  for (const Case& c : cases) {
    com::Ptr<IGraphBuilder> g;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, g.PutVoid()));
    EXPECT_EQ(c.expected, g->RenderFile(media_test::W(server.Url(c.path)).c_str(), nullptr)) << c.path;
    // The failing addresses end after the RenderFile check; there is no graph to play.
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
    // frames ends up holding the last filter in the enumeration that answers to IVideoFrameAccess.
    while (e->Next(1, &f, nullptr) == S_OK) {
      com::Ptr<IBaseFilter> keep = com::Ptr<IBaseFilter>::Attach(f);
      if (auto a = keep.As<IVideoFrameAccess>()) frames = a;
    }
    ASSERT_TRUE(frames);
    LONGLONG shown = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Polls every 5 ms for up to 15 s, because the paused frame arrives over HTTP on the graph's
    // own threads.
    while (shown == 0 && std::chrono::steady_clock::now() < deadline) {
      frames->GetFrameCount(&shown);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Paused at one position, exactly one frame is expected to have been shown.
    ASSERT_EQ(1, shown) << c.path;
    gdi::Surface s;
    ASSERT_EQ(S_OK, frames->GetLatestFrame(&s));
    // 160 by 120 is the size the fixture's lavfi colour sources were made with.
    EXPECT_EQ(160, s.width);
    EXPECT_EQ(120, s.height);
    // The centre pixel: the low byte is checked as blue and bits 16 to 23 as red.
    uint32_t px = s.Row(60)[80];
    EXPECT_GT(px & 0xFF, 200u) << std::hex << px;  // blue
    EXPECT_LT((px >> 16) & 0xFF, 60u) << std::hex << px;
    g.As<IMediaControl>()->Stop();
  }
}

TEST(HttpSource, ConnectionLostWhilePlayingAbortsWithAnError) {
  LoopbackServer server(media_test::Files().dir);
  com::Ptr<IGraphBuilder> g;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, g.PutVoid()));
  ASSERT_EQ(S_OK, g->RenderFile(media_test::W(server.Url("/broken.mp4")).c_str(), nullptr));
  // At four times the speed, the run reaches the 60 % cut sooner than at normal speed.
  ASSERT_EQ(S_OK, g.As<IMediaSeeking>()->SetRate(4.0));
  ASSERT_EQ(S_OK, g.As<IMediaControl>()->Run());
  auto events = g.As<IMediaEvent>();
  LONG code = 0;
  // WaitForCompletion returns S_OK, and the code it reports is the abort, not EC_COMPLETE.
  ASSERT_EQ(S_OK, events->WaitForCompletion(15000, &code));
  EXPECT_EQ(EC_ERRORABORT, code);
  // The queue holds the error and no completion.
  bool abort = false, complete = false;
  LONG c;
  LONG_PTR p1, p2;
  // A zero timeout reads only what is already queued; the loop ends at the first GetEvent that
  // finds nothing.
  while (events->GetEvent(&c, &p1, &p2, 0) == S_OK) {
    if (c == EC_ERRORABORT) {
      abort = true;
      // The first parameter of the abort event carries the failing HRESULT.
      EXPECT_TRUE(FAILED(HRESULT(p1)));
    }
    complete = complete || c == EC_COMPLETE;
  }
  EXPECT_TRUE(abort);
  EXPECT_FALSE(complete);
  EXPECT_EQ(S_OK, g.As<IMediaControl>()->Stop());
}

}  // namespace
