// The headless presenter: the screen lives in memory only.
#include <cstdlib>
#include <cstring>

#include "platform/display/display.h"
#include "platform/gdi/imagefile.h"
#include "platform/win/screen.h"

namespace display {

namespace {

class HeadlessPresenter : public Presenter {
 public:
  const char* Name() const override { return "headless"; }
  // Recomposes only on the first call or when the window system's screen generation has moved
  // since the last composition. shownOnce_ forces that first composition even if the generation
  // equals the initial 0. It always returns true because there is no host window to close.
  bool Pump() override {
    uint64_t gen = win::ScreenGeneration();
    if (!shownOnce_ || gen != generation_) {
      win::ComposeScreenInto(shown_);
      generation_ = gen;
      shownOnce_ = true;
    }
    return true;
  }
  const gdi::Surface& Shown() const override { return shown_; }
  void SetClipboardText(const std::u16string& text) override { clipboard_ = text; }
  std::u16string GetClipboardText() override { return clipboard_; }
  void SetOnClose(std::function<void()>) override {}  // there is no host window to close

 private:
  gdi::Surface shown_;
  uint64_t generation_ = 0;
  bool shownOnce_ = false;
  std::u16string clipboard_;
};

}  // namespace

std::unique_ptr<Presenter> CreateHeadlessPresenter() { return std::make_unique<HeadlessPresenter>(); }

// An exact, case-sensitive match of TESSIVO_DISPLAY wins. Any other value falls through to the
// display check, where an empty DISPLAY or WAYLAND_DISPLAY counts as unset. For example,
// TESSIVO_DISPLAY=SDL with neither display set gives Headless.
Kind ChooseKind() {
  const char* forced = std::getenv("TESSIVO_DISPLAY");
  if (forced && std::strcmp(forced, "headless") == 0) return Kind::Headless;
  if (forced && std::strcmp(forced, "sdl") == 0) return Kind::Sdl;
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return ((x && *x) || (wl && *wl)) ? Kind::Sdl : Kind::Headless;
}

// An SDL presenter that cannot start comes back as nullptr, so the call drops through to the
// headless one.
std::unique_ptr<Presenter> CreatePresenter() {
  if (ChooseKind() == Kind::Sdl)
    if (auto p = CreateSdlPresenter()) return p;
  return CreateHeadlessPresenter();
}

// Composes a fresh image instead of using any presenter's Shown surface, so it works the same
// under either presenter.
bool SaveScreenshot(const std::string& path) { return gdi::SavePngFile(win::ComposeScreen(), path); }

bool TimedScreenshotFromEnvironment(TimedScreenshot& shot) {
  const char* path = std::getenv("TESSIVO_SCREENSHOT");
  if (!path || !*path) return false;
  shot.path = path;
  // The wait is taken only when the whole value parses as a decimal number. "1500ms" leaves the
  // default 5000, and the value is cast to unsigned.
  if (const char* after = std::getenv("TESSIVO_SCREENSHOT_AFTER_MS"); after && *after) {
    char* end = nullptr;
    unsigned long v = std::strtoul(after, &end, 10);
    if (end && *end == '\0') shot.afterMs = unsigned(v);
  }
  // Only the exact value "0" keeps the program running; any other value, or none, keeps thenQuit
  // true.
  if (const char* quit = std::getenv("TESSIVO_SCREENSHOT_QUIT"); quit && std::strcmp(quit, "0") == 0)
    shot.thenQuit = false;
  shot.clicks.clear();
  // Parsing stops quietly at the first pair that does not read as number, comma, number, and the
  // points before it are kept. For example, "10,20;x,5;30,40" yields only (10,20).
  if (const char* clicks = std::getenv("TESSIVO_SCREENSHOT_CLICKS")) {
    const char* p = clicks;
    while (*p) {
      char* end = nullptr;
      long x = std::strtol(p, &end, 10);
      if (end == p || *end != ',') break;
      p = end + 1;
      long y = std::strtol(p, &end, 10);
      if (end == p) break;
      shot.clicks.emplace_back(int(x), int(y));
      p = end;
      if (*p == ';') ++p;
    }
  }
  return true;
}

// Each point gets a move, then a left press and release, in list order, with nothing in between
// points.
void ClickScreenshotPoints(const TimedScreenshot& shot) {
  for (auto [x, y] : shot.clicks) {
    win::InjectMouseMove(x, y);
    win::InjectMouseButton(0, true);
    win::InjectMouseButton(0, false);
  }
}

}  // namespace display
