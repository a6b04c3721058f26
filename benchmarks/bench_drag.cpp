// Dragging a window by its caption on the headless screen: frames shown per
// second while the move loop runs (the program also shows the screen on a
// 40 ms frame timer, as here), against the frames per second of the same
// moves made by the ordinary message loop, which shows the screen whenever
// it has caught up. "--no-modal-frames" leaves the move loop without its
// frame callback (the screen then only moves on the timer).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "bench.h"
#include "platform/display/display.h"
#include "platform/win/screen.h"
#include "platform/win/winapi.h"

namespace {

std::unique_ptr<display::Presenter> gPresenter;
uint64_t gShownGeneration = 0;
long gFrames = 0;

void Present() {
  uint64_t g = win::ScreenGeneration();
  gPresenter->Pump();
  if (g != gShownGeneration) {
    gShownGeneration = g;
    ++gFrames;
  }
}

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_TIMER) {
    Present();
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

constexpr int kMoves = 1500;       // one mouse move a millisecond
constexpr int kStartX = 300, kStartY = 110;

HWND MakeWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = win::ProcFromFunctionW(Proc);
  wc.lpszClassName = u"BenchDrag";
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  RegisterClassW(&wc);
  HWND h = CreateWindowExW(0, u"BenchDrag", u"drag", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 600, 400, nullptr,
                           nullptr, nullptr, nullptr);
  SetTimer(h, 1, 40, nullptr);
  return h;
}

void Drain() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// Frames a second while the caption is dragged through kMoves positions.
double DragFps(bool modalFrames) {
  win::ResetWindowSystem();
  gPresenter = display::CreateHeadlessPresenter();
  HWND h = MakeWindow();
  Drain();
  Present();
  win::SetModalFrameCallback(modalFrames ? std::function<void()>(Present) : nullptr);
  gFrames = 0;
  std::atomic<bool> done{false};
  auto t0 = std::chrono::steady_clock::now();
  std::thread mouse([&] {
    win::InjectMouseMove(kStartX, kStartY);
    win::InjectMouseButton(0, true);
    for (int i = 1; i <= kMoves; ++i) {
      win::InjectMouseMove(kStartX + (i % 400), kStartY + (i % 300));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    win::InjectMouseButton(0, false);
    done = true;
  });
  MSG m;
  while (!done || PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) {
    if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  mouse.join();
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  win::SetModalFrameCallback(nullptr);
  DestroyWindow(h);
  return gFrames / secs;
}

// Frames a second when the ordinary loop makes the same moves and shows the
// screen whenever it has caught up.
double OrdinaryFps() {
  win::ResetWindowSystem();
  gPresenter = display::CreateHeadlessPresenter();
  HWND h = MakeWindow();
  Drain();
  Present();
  gFrames = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 1; i <= kMoves; ++i) {
    SetWindowPos(h, nullptr, 100 + (i % 400), 100 + (i % 300), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Drain();
    Present();
    auto due = t0 + std::chrono::milliseconds(i);
    std::this_thread::sleep_until(due);
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  DestroyWindow(h);
  return gFrames / secs;
}

}  // namespace

int main(int argc, char** argv) {
  const bool modalFrames = !(argc > 1 && !std::strcmp(argv[1], "--no-modal-frames"));
  std::vector<double> drag, ordinary;
  for (int round = 0; round < 3; ++round) {
    drag.push_back(DragFps(modalFrames));
    ordinary.push_back(OrdinaryFps());
  }
  bench::Report(modalFrames ? "window drag" : "window drag (no modal frames)", bench::Median(drag),
                "ordinary loop, same moves", bench::Median(ordinary), "frames/s");
  gPresenter.reset();
  return 0;
}
