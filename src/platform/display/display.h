// Presenters of the virtual screen. The headless presenter keeps the composed
// screen in memory (tests, screenshots); the SDL presenter shows it in one host
// window and turns the host's mouse, keyboard and text input into the window
// system's input. Nothing above this layer knows which one runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/surface.h"

namespace display {

class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual const char* Name() const = 0;
  // Call on the user-interface thread when it is idle: composes the screen if
  // any window changed and hands it to the host. False once the host window
  // has been closed.
  virtual bool Pump() = 0;
  // The image most recently handed over by Pump.
  virtual const gdi::Surface& Shown() const = 0;
  // Text on the host's clipboard.
  virtual void SetClipboardText(const std::u16string& text) = 0;
  virtual std::u16string GetClipboardText() = 0;
  // Called (from the host's thread) when the user closes the host window.
  virtual void SetOnClose(std::function<void()> onClose) = 0;
};

enum class Kind { Headless, Sdl };

// TESSIVO_DISPLAY=headless or TESSIVO_DISPLAY=sdl decides; otherwise SDL when
// the session has a display (DISPLAY or WAYLAND_DISPLAY set), headless if not.
Kind ChooseKind();

std::unique_ptr<Presenter> CreateHeadlessPresenter();
// nullptr when no host window can be opened.
std::unique_ptr<Presenter> CreateSdlPresenter();
// The chosen kind; falls back to headless when SDL cannot start.
std::unique_ptr<Presenter> CreatePresenter();

// Composes the screen and writes it as a PNG file.
bool SaveScreenshot(const std::string& path);

// A screenshot asked for by the environment: TESSIVO_SCREENSHOT names the PNG
// file, TESSIVO_SCREENSHOT_AFTER_MS how long after the start it is taken
// (default 5000), and TESSIVO_SCREENSHOT_QUIT=0 keeps the program running
// afterwards (by default it ends). TESSIVO_SCREENSHOT_CLICKS="x,y;x,y..."
// names screen points clicked with the left button half-way through the
// wait, in order (to bring a page or a tab forward before the picture).
// False when no screenshot is asked for.
struct TimedScreenshot {
  std::string path;
  unsigned afterMs = 5000;
  bool thenQuit = true;
  std::vector<std::pair<int, int>> clicks;
};
bool TimedScreenshotFromEnvironment(TimedScreenshot& shot);
// Clicks the shot's points on the screen (through the window system's input).
void ClickScreenshotPoints(const TimedScreenshot& shot);

// The platform's virtual-key code of an SDL key code (0 when it has none).
unsigned VirtualKeyFromSdl(int sdlKeycode);

// A script of user steps played against the running program (named by
// TESSIVO_SCRIPT), one step per call of Play, on the user-interface thread.
// One step a line; blank lines and lines starting with # are skipped:
//   click x,y | double-click x,y | right-click x,y   (screen points)
//   type some text          (UTF-8, typed into the focused control)
//   key Enter | key Alt+F4  (names: letters, digits, F1-F12, Enter, Tab,
//                            Space, Escape, Backspace, Delete, Up, Down,
//                            Left, Right, Home, End, PageUp, PageDown,
//                            Shift, Ctrl, Alt; joined by +)
//   wait 500                (milliseconds)
//   shot file.png           (a screenshot of the whole screen)
//   quit                    (the program ends)
class StepScript {
 public:
  enum class State { Running, Quit, Done, Failed };
  // False (and why) when the file cannot be read or a line is not a step.
  bool Load(const std::string& path, std::string& error);
  // Plays the next step unless a wait is running. Quit at "quit", Done
  // after the last step (the program goes on), Failed when a screenshot
  // could not be written.
  State Play(uint64_t nowMs);

 private:
  struct Step {
    enum Kind { Click, DoubleClick, RightClick, Type, Key, Wait, Shot, Quit } kind = Click;
    int line = 0;
    int x = 0, y = 0;
    std::u16string text;
    std::vector<unsigned> keys;
    unsigned ms = 0;
    std::string path;
  };
  std::vector<Step> steps_;
  size_t next_ = 0;
  uint64_t waitUntil_ = 0;
  bool failed_ = false;
};

}  // namespace display
