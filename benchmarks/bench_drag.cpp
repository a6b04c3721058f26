// Dragging the program's skinned main window by its caption on the headless
// screen while the loop runs as the program's does (the screen shown whenever
// the loop is idle, on a 40 ms frame timer and from the move loop's frame
// callback): the mouse moves to the next point as soon as the window was
// shown at the last one (or after 50 ms), 1500 times; reported are the window
// positions shown a second (a screen handed to the display with the window
// somewhere new) and the time per position shown. Reference: a bare
// cairo blit of a picture of the same size as the window onto a screen of the
// same size, once a position: the least a shown position can cost.
//
//   bench_drag [rounds]
#include <cairo.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/frmMain.h"
#include "bench.h"
#include "platform/controls/dialogs.h"
#include "platform/display/display.h"
#include "platform/win/screen.h"
#include "platform/win/winapi.h"
#include "unicode/UcForms.h"
#include "unicode/UcMenus.h"

namespace {

constexpr int kMoves = 1500;

std::unique_ptr<display::Presenter> gPresenter;
HWND gWindow = nullptr;
uint64_t gShownGeneration = 0;
RECT gShownRect{};
std::atomic<long> gPositions{0};

// Hands the screen to the display; counts it when it shows the window
// somewhere new.
void Present() {
  const uint64_t g = win::ScreenGeneration();
  RECT r{};
  GetWindowRect(gWindow, &r);
  gPresenter->Pump();
  if (g == gShownGeneration) return;
  gShownGeneration = g;
  if (r.left != gShownRect.left || r.top != gShownRect.top) ++gPositions;
  gShownRect = r;
}

void Pump(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    Application->ProcessMessages();
    Present();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

struct Drag {
  double positionsPerSecond = 0, msPerPosition = 0;
  bool ok = false;
};

// One drag of the main window's caption through kMoves mouse positions.
Drag DragOnce() {
  RECT r{};
  GetWindowRect(gWindow, &r);
  const int x0 = (r.left + r.right) / 2, y0 = r.top + 8;
  Drag d;
  if (SendMessageW(gWindow, WM_NCHITTEST, 0, MAKELPARAM(x0, y0)) != HTCAPTION) {
    std::fprintf(stderr, "bench_drag: no caption at %d,%d\n", x0, y0);
    return d;
  }
  gPositions = 0;
  gShownRect = r;
  std::atomic<bool> done{false};
  const auto t0 = std::chrono::steady_clock::now();
  std::thread mouse([&] {
    win::InjectMouseMove(x0, y0);
    win::InjectMouseButton(0, true);
    for (int i = 1; i <= kMoves; ++i) {
      // Back and forth within 150 x 40 points, so the window stays on screen.
      const int step = i % 300, dx = step < 150 ? step : 300 - step;
      const long before = gPositions;
      win::InjectMouseMove(x0 - 75 + dx, y0 + (i / 20) % 40);
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
      while (gPositions == before && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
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
      Present();  // idle: as the program's idle handler
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  mouse.join();
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  d.ok = gPositions > 0;
  d.positionsPerSecond = gPositions / secs;
  d.msPerPosition = gPositions ? secs * 1000 / gPositions : 0;
  return d;
}

// A bare cairo blit of a picture the size of the window onto a screen, one
// a position, for as many positions as the drag had mouse moves.
Drag BlitOnce(int width, int height, int screenWidth, int screenHeight) {
  cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, screenWidth, screenHeight);
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(screen);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 1; i <= kMoves; ++i) {
    const int step = i % 300, dx = step < 150 ? step : 300 - step;
    cairo_set_source_surface(cr, picture, 40 + dx, 10 + (i / 20) % 40);
    cairo_paint(cr);
    cairo_surface_flush(screen);
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  cairo_destroy(cr);
  cairo_surface_destroy(picture);
  cairo_surface_destroy(screen);
  return {kMoves / secs, secs * 1000 / kMoves, true};
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // The program's own set-up, without services or browser engine (its pages
  // stay empty; nothing of them is drawn on the catalogue page).
  const std::string config = bench::ScratchDir("drag-config");
  setenv("TESSIVO_CONFIG_DIR", config.c_str(), 1);
  setenv("TESSIVO_MAKER_URL", "http://127.0.0.1:9/", 1);
  setenv("TESSIVO_TRANSLATOR_URL", "http://127.0.0.1:9/", 1);
  setenv("TESS_CHROMIUM", "/bin/false", 1);
  gPresenter = display::CreateHeadlessPresenter();
  StartProgramUnits();
  Application->Initialize();
  Application->SetTitle("Tessivo V1.0");
  TApplication::SetMessageBoxFunction([](HWND, const AnsiString&, const AnsiString&, UINT) { return IDOK; });
  Application->CreateForm(Mainform);
  Mainform->Show();
  gWindow = Mainform->Handle();
  win::SetModalFrameCallback(Present);
  const UINT_PTR frameTimer = SetTimer(nullptr, 0, 40, [](HWND, UINT, UINT_PTR, DWORD) { Present(); });
  Pump(1500);  // shown, painted, the catalogue timer run

  RECT r{};
  GetWindowRect(gWindow, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  const gdi::Surface& shown = gPresenter->Shown();
  std::vector<double> project, projectMs, reference, referenceMs;
  int failures = 0;
  for (int i = 0; i < rounds; ++i) {
    const Drag d = DragOnce();
    if (!d.ok) ++failures;
    project.push_back(d.positionsPerSecond);
    projectMs.push_back(d.msPerPosition);
    const Drag b = BlitOnce(width, height, shown.width, shown.height);
    reference.push_back(b.positionsPerSecond);
    referenceMs.push_back(b.msPerPosition);
    Pump(200);
  }
  KillTimer(nullptr, frameTimer);
  win::SetModalFrameCallback(nullptr);
  std::printf("drag of the skinned main window (%dx%d) on a %dx%d screen, %d paired runs (medians), %d mouse moves, "
              "each once the last was shown\n",
              width, height, shown.width, shown.height, rounds, kMoves);
  bench::Report("window drag: positions shown", bench::Median(project), "bare cairo blit of the window's size",
                bench::Median(reference), "positions/s");
  bench::Report("window drag: time per position", bench::Median(projectMs), "bare cairo blit of the window's size",
                bench::Median(referenceMs), "ms");
  frmMain_Finalize();
  UcMenusFinalize();
  UcFormsFinalize();
  DoneForms();
  gPresenter.reset();
  std::filesystem::remove_all(config);
  if (failures) std::fprintf(stderr, "bench_drag: %d drags showed no position\n", failures);
  return failures ? 1 : 0;
}
