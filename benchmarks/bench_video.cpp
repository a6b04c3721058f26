// Video playback: CPU seconds per second of video while a 1280x720 H.264
// 30 fps file with AAC stereo sound plays into an 800x450 video window on
// the headless screen (the screen composed every 40 ms and the loop waiting
// for messages between, as the program does; the sound to SDL's output),
// against ffmpeg at real time doing the same work: decoding the picture and
// the sound, and scaling the same number of frames to 800x450 into 32-bit
// pixels with the same filter (bilinear). The program scales each frame it
// presents; when it drops late frames the reference leaves as many
// unscaled (the counts are printed).
//
//   SDL_AUDIODRIVER=dummy bench_video [rounds]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench.h"
#include "platform/display/display.h"
#include "platform/media/dshow.h"
#include "platform/media/mediawin.h"
#include "platform/win/screen.h"
#include "platform/win/winapi.h"

namespace {

constexpr int kSeconds = 10;
constexpr int kWidth = 800, kHeight = 450;

// The frames the renderer presented and dropped, written to `counts`.
void WriteCounts(IGraphBuilder* graph, const std::string& counts) {
  com::Ptr<IEnumFilters> e;
  if (FAILED(graph->EnumFilters(e.Put()))) return;
  IBaseFilter* f = nullptr;
  while (e->Next(1, &f, nullptr) == S_OK) {
    auto filter = com::Ptr<IBaseFilter>::Attach(f);
    if (auto access = filter.As<IVideoFrameAccess>()) {
      LONGLONG shown = 0, dropped = 0;
      access->GetFrameCount(&shown);
      access->GetDroppedCount(&dropped);
      std::ofstream(counts) << shown << " " << dropped << "\n";
      return;
    }
  }
}

int PlayChild(const std::string& file, const std::string& counts) {
  win::ResetWindowSystem();
  auto presenter = display::CreateHeadlessPresenter();
  media::InstallWindowSupport();
  WNDCLASSW wc{};
  wc.lpfnWndProc = win::ProcFromFunctionW(DefWindowProcW);
  wc.lpszClassName = u"BenchVideoOwner";
  RegisterClassW(&wc);
  HWND owner = CreateWindowExW(0, u"BenchVideoOwner", u"Owner", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE,
                               20, 20, kWidth + 40, kHeight + 60, nullptr, nullptr, nullptr, nullptr);
  com::Ptr<IGraphBuilder> graph;
  if (CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.PutVoid()) != S_OK)
    return 3;
  if (graph->RenderFile(Utf8ToWide(file).c_str(), nullptr) != S_OK) return 4;
  auto vw = graph.As<IVideoWindow>();
  vw->put_Owner(OAHWND(owner));
  vw->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
  vw->SetWindowPosition(10, 10, kWidth, kHeight);
  vw->put_Visible(OATRUE);
  if (graph.As<IMediaControl>()->Run() < 0) return 5;
  auto events = graph.As<IMediaEvent>();
  auto lastFrame = std::chrono::steady_clock::now();
  for (;;) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    auto now = std::chrono::steady_clock::now();
    if (now - lastFrame >= std::chrono::milliseconds(40)) {
      presenter->Pump();
      lastFrame = now = std::chrono::steady_clock::now();
    }
    LONG code = 0;
    if (events->WaitForCompletion(0, &code) == S_OK) break;
    // As the program's message loop does: wait for the next message or the
    // next frame of the screen, whichever comes first.
    auto untilFrame =
        std::chrono::duration_cast<std::chrono::milliseconds>(lastFrame + std::chrono::milliseconds(40) - now);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(std::max<long>(1, long(untilFrame.count()))), QS_ALLINPUT);
  }
  WriteCounts(graph.get(), counts);
  graph.As<IMediaControl>()->Stop();
  vw->put_Visible(OAFALSE);
  vw->put_Owner(0);
  graph = nullptr;
  DestroyWindow(owner);
  media::RemoveWindowSupport();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  if (!bench::HaveProgram("ffmpeg")) {
    std::fprintf(stderr, "bench_video: ffmpeg is needed to make the file and as the reference\n");
    return 2;
  }
  const std::string dir = bench::ScratchDir("video");
  const std::string file = dir + "/720p30.mp4";
  bench::Run made = bench::RunProcess({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                       "testsrc2=size=1280x720:rate=30", "-f", "lavfi", "-i",
                                       "sine=frequency=440:sample_rate=48000", "-ac", "2", "-t",
                                       std::to_string(kSeconds), "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                       "-y", file});
  if (made.status) {
    std::fprintf(stderr, "bench_video: ffmpeg could not make the file\n");
    return 1;
  }
  const std::string counts = dir + "/counts";
  long long shown = 0, dropped = 0;
  std::vector<long long> shownRuns, droppedRuns;
  auto pair = bench::Paired(
      rounds,
      [&] {
        std::filesystem::remove(counts);
        bench::Run r = bench::RunForked([&] { return PlayChild(file, counts); });
        shown = dropped = 0;
        std::ifstream(counts) >> shown >> dropped;
        if (shown <= 0) r.status = 6;
        shownRuns.push_back(shown);
        droppedRuns.push_back(dropped);
        return r;
      },
      [&] {
        // The same number of frames scaled: as many as the program dropped
        // are left unscaled (the first ones; every frame is decoded).
        const std::string filter = "select='gte(n\\," + std::to_string(dropped) + ")',scale=" +
                                   std::to_string(kWidth) + ":" + std::to_string(kHeight) + ":flags=bilinear";
        return bench::RunProcess({"ffmpeg", "-nostdin", "-v", "error", "-re", "-i", file, "-vf", filter, "-pix_fmt",
                                  "bgr0", "-f", "null", "-"});
      });
  if (pair.project.status || pair.reference.status)
    std::printf("a run failed (project %d, ffmpeg %d)\n", pair.project.status, pair.reference.status);
  std::vector<double> s(shownRuns.begin(), shownRuns.end()), d(droppedRuns.begin(), droppedRuns.end());
  std::printf("video, %d paired runs (medians): frames presented %.0f, dropped %.0f of %d\n", rounds,
              bench::Median(s), bench::Median(d), kSeconds * 30);
  bench::Report("video 720p30 + sound into 800x450", pair.project.cpu / kSeconds,
                "ffmpeg -re: decode + bilinear scale, same frames", pair.reference.cpu / kSeconds, "cpu-s per s");
  std::filesystem::remove_all(dir);
  return 0;
}
