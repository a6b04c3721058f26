// The SDL presenter: one host window showing the virtual screen. A host
// thread owns everything SDL: it shows the frames the user-interface thread
// hands over and feeds mouse, keyboard and text input into the window
// system's input path (which may be entered from any thread). SDL's audio
// subsystem is brought up with it so that the media layer finds a device.
#include <atomic>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <SDL2/SDL.h>

#include "platform/display/display.h"
#include "platform/dynlib/dynlib.h"
#include "platform/rtl/codepage.h"
#include "platform/win/screen.h"
#include "platform/win/winapi.h"

namespace display {

// Letters and digits map to their upper-case character codes, F1-F12 count up from 0x70 (so
// SDLK_F3 gives 0x72), and keypad 1-9 count up from 0x61. Everything else goes through the table,
// where left and right Shift, Ctrl and Alt fold to one code each.
unsigned VirtualKeyFromSdl(int k) {
  if (k >= SDLK_a && k <= SDLK_z) return unsigned('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return unsigned('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return 0x70u + unsigned(k - SDLK_F1);
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return 0x61u + unsigned(k - SDLK_KP_1);
  static const struct { int sdl; unsigned vk; } table[] = {
      {SDLK_KP_0, 0x60},      {SDLK_RETURN, 0x0D},    {SDLK_KP_ENTER, 0x0D}, {SDLK_ESCAPE, 0x1B},
      {SDLK_BACKSPACE, 0x08}, {SDLK_TAB, 0x09},       {SDLK_SPACE, 0x20},    {SDLK_LEFT, 0x25},
      {SDLK_UP, 0x26},        {SDLK_RIGHT, 0x27},     {SDLK_DOWN, 0x28},     {SDLK_HOME, 0x24},
      {SDLK_END, 0x23},       {SDLK_PAGEUP, 0x21},    {SDLK_PAGEDOWN, 0x22}, {SDLK_INSERT, 0x2D},
      {SDLK_DELETE, 0x2E},    {SDLK_LSHIFT, 0x10},    {SDLK_RSHIFT, 0x10},   {SDLK_LCTRL, 0x11},
      {SDLK_RCTRL, 0x11},     {SDLK_LALT, 0x12},      {SDLK_RALT, 0x12},     {SDLK_CAPSLOCK, 0x14},
      {SDLK_PAUSE, 0x13},     {SDLK_APPLICATION, 0x5D}, {SDLK_SEMICOLON, 0xBA}, {SDLK_EQUALS, 0xBB},
      {SDLK_COMMA, 0xBC},     {SDLK_MINUS, 0xBD},     {SDLK_PERIOD, 0xBE},   {SDLK_SLASH, 0xBF},
      {SDLK_BACKQUOTE, 0xC0}, {SDLK_LEFTBRACKET, 0xDB}, {SDLK_BACKSLASH, 0xDC}, {SDLK_RIGHTBRACKET, 0xDD},
      {SDLK_QUOTE, 0xDE},     {SDLK_KP_MULTIPLY, 0x6A}, {SDLK_KP_PLUS, 0x6B}, {SDLK_KP_MINUS, 0x6D},
      {SDLK_KP_PERIOD, 0x6E}, {SDLK_KP_DIVIDE, 0x6F}, {SDLK_NUMLOCKCLEAR, 0x90}, {SDLK_SCROLLLOCK, 0x91},
      {SDLK_PRINTSCREEN, 0x2C}, {SDLK_LGUI, 0x5B},    {SDLK_RGUI, 0x5C},
  };
  for (const auto& e : table)
    if (e.sdl == k) return e.vk;
  // Keys without an entry give 0, and HandleEvent then drops them.
  return 0;
}

namespace {

// mu_ guards the state shared with the host thread: started_, ok_, stop_, frame_, frameReady_,
// onClose_ and tasks_. cv_ signals both the end of start-up and finished tasks.
class SdlPresenter : public Presenter {
 public:
  // First the window system's clipboard host is replaced by an empty one, so no clipboard call
  // reaches this presenter while it is torn down. Then stop_ is set and the host thread woken and
  // joined. Key-to-text translation is turned back on only after the thread has ended.
  ~SdlPresenter() override {
    if (ok_) win::SetClipboardHost(win::ClipboardHost());
    {
      std::lock_guard<std::mutex> g(mu_);
      stop_ = true;
    }
    Wake();
    if (host_.joinable()) host_.join();
    if (ok_) win::SetKeysMakeText(true);
  }

  // Blocks until the host thread calls Finish, which every start-up path does, so ok_ is settled
  // before it is read.
  bool Start() {
    host_ = std::thread([this] { HostThread(); });
    {
      std::unique_lock<std::mutex> lk(mu_);
      cv_.wait(lk, [this] { return started_; });
    }
    if (ok_) {
      // The window system's clipboard shares its text with the host's.
      win::ClipboardHost host;
      // Runs on the host thread through OnHost. If OnHost returns without running the body, has
      // stays false and text is left as it was.
      host.get = [this](std::u16string* text) {
        bool has = false;
        OnHost([&] {
          has = SDL_HasClipboardText();
          if (has) {
            char* t = SDL_GetClipboardText();
            *text = t ? rtl::Utf8ToWide(t) : std::u16string();
            SDL_free(t);
          }
        });
        return has;
      };
      host.set = [this](const std::u16string& text) { SetClipboardText(text); };
      win::SetClipboardHost(host);
    }
    return ok_;
  }

  const char* Name() const override { return "sdl"; }

  // Works like the headless Pump, but a new composition is also copied into frame_ under the lock
  // and the host thread is woken. The copy keeps shown_ whole for Shown, since the host thread
  // takes frame_'s pixels by swapping. closed_ is atomic because the host thread sets it.
  bool Pump() override {
    uint64_t gen = win::ScreenGeneration();
    if (!shownOnce_ || gen != generation_) {
      win::ComposeScreenInto(shown_);
      generation_ = gen;
      shownOnce_ = true;
      {
        std::lock_guard<std::mutex> g(mu_);
        frame_ = shown_;
        frameReady_ = true;
      }
      Wake();
    }
    return !closed_;
  }

  const gdi::Surface& Shown() const override { return shown_; }

  // The conversion runs on the caller's thread; only the SDL call is sent to the host thread.
  void SetClipboardText(const std::u16string& text) override {
    std::string utf8 = rtl::WideToUtf8(text);
    OnHost([&] { SDL_SetClipboardText(utf8.c_str()); });
  }

  std::u16string GetClipboardText() override {
    std::u16string out;
    OnHost([&] {
      char* t = SDL_GetClipboardText();
      if (t) out = rtl::Utf8ToWide(t);
      SDL_free(t);
    });
    return out;
  }

  void SetOnClose(std::function<void()> onClose) override {
    std::lock_guard<std::mutex> g(mu_);
    onClose_ = std::move(onClose);
  }

 private:
  // Runs f on the host thread (the video system's clipboard belongs to it) and waits.
  void OnHost(const std::function<void()>& f) {
    // On the host thread itself f runs directly, since queuing it and waiting would block the
    // thread that has to run it.
    if (std::this_thread::get_id() == host_.get_id()) return f();
    bool done = false;
    {
      std::lock_guard<std::mutex> g(mu_);
      // Once stopping, or when start-up failed, f is not run at all. Callers then get their
      // default results, such as an empty string.
      if (stop_ || !ok_) return;
      // done is set under mu_ and cv_ notified, so the caller waiting below wakes once f has
      // returned.
      tasks_.push_back([&] {
        f();
        std::lock_guard<std::mutex> g2(mu_);
        done = true;
        cv_.notify_all();
      });
    }
    Wake();
    std::unique_lock<std::mutex> lk(mu_);
    // The wait also ends on stop_, so a caller is released when the presenter shuts down.
    cv_.wait(lk, [&] { return done || stop_; });
  }

  // Each task is taken under the lock but run without it, because a task takes mu_ itself to
  // report completion. Tasks queued while others run are picked up in the same call.
  void RunTasks() {
    while (true) {
      std::function<void()> task;
      {
        std::lock_guard<std::mutex> g(mu_);
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  // Posts the user event registered by the host thread, so SDL_WaitEventTimeout returns at once.
  // Before registration wakeEvent_ is 0 and nothing is posted; the host's 100 ms timeout covers
  // that gap.
  void Wake() {
    if (wakeEvent_ == 0) return;
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }

  // Publishes the start-up result. Every exit from HostThread's start-up passes through here, so
  // Start never waits forever.
  void Finish(bool ok) {
    std::lock_guard<std::mutex> g(mu_);
    ok_ = ok;
    started_ = true;
    cv_.notify_all();
  }

  // Failing to load the SDL library, or to start video and events, ends start-up with ok_ false. A
  // failing audio start is ignored.
  void HostThread() {
    std::string why;
    if (!dynlib::Load(dynlib::Library::Sdl, &why)) {
      std::fprintf(stderr, "tessivo: no host window: %s\n", why.c_str());
      return Finish(false);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return Finish(false);
    SDL_InitSubSystem(SDL_INIT_AUDIO);  // a machine without sound still shows its screen
    SIZE size = win::GetScreenSize();
    SDL_Window* window = SDL_CreateWindow("Tessivo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.cx,
                                          size.cy, SDL_WINDOW_RESIZABLE);
    // The default renderer is tried first, and a software renderer only if that fails.
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!window || !renderer) {
      if (window) SDL_DestroyWindow(window);
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      return Finish(false);
    }
    // Host coordinates map onto the virtual screen whatever the window's size.
    SDL_RenderSetLogicalSize(renderer, size.cx, size.cy);
    SDL_Texture* texture = nullptr;
    int texW = 0, texH = 0;
    // Registered before Finish(true), so Wake can reach this loop as soon as Start returns.
    wakeEvent_ = SDL_RegisterEvents(1);
    // Typed characters come as text events, so keys do not also make characters.
    win::SetKeysMakeText(false);
    SDL_StartTextInput();
    Finish(true);
    while (true) {
      SDL_Event e;
      // The 100 ms timeout means stop_ is noticed within about that long even without a wake
      // event.
      bool got = SDL_WaitEventTimeout(&e, 100) != 0;
      {
        std::lock_guard<std::mutex> g(mu_);
        // stop_ is checked before any events are handled, so input still pending at shutdown is
        // not injected.
        if (stop_) break;
      }
      // All queued events are drained before tasks run and a frame is shown.
      while (got) {
        HandleEvent(e);
        got = SDL_PollEvent(&e) != 0;
      }
      RunTasks();
      gdi::Surface frame;
      bool ready = false;
      {
        std::lock_guard<std::mutex> g(mu_);
        if (frameReady_) {
          frame.width = frame_.width;
          frame.height = frame_.height;
          // The pixels are swapped out, leaving frame_ empty until Pump fills it again. A frame
          // Pump hands over before the previous one is taken simply replaces it.
          frame.pixels.swap(frame_.pixels);
          frameReady_ = false;
          ready = true;
        }
      }
      if (ready && frame.width > 0 && frame.height > 0) {
        // The texture is remade only when the frame size changes, and the logical size follows so
        // mouse coordinates keep matching the screen. Rows are width*4 bytes, four bytes per
        // pixel.
        if (!texture || texW != frame.width || texH != frame.height) {
          if (texture) SDL_DestroyTexture(texture);
          texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                      frame.height);
          texW = frame.width;
          texH = frame.height;
          SDL_RenderSetLogicalSize(renderer, texW, texH);
        }
        if (texture) SDL_UpdateTexture(texture, nullptr, frame.pixels.data(), frame.width * 4);
        // Expose and resize events also set presentAgain_, so the last texture is drawn again
        // without a new frame.
        presentAgain_ = true;
      }
      if (presentAgain_ && texture) {
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        presentAgain_ = false;
      }
    }
    // Tasks queued before stop_ was seen still run here, while SDL is up, so their callers are not
    // left waiting.
    RunTasks();
    SDL_StopTextInput();
    if (texture) SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  void HandleEvent(const SDL_Event& e) {
    switch (e.type) {
      // closed_ makes the next Pump return false. The callback is copied under the lock and called
      // without it, on the host thread.
      case SDL_QUIT: {
        closed_ = true;
        std::function<void()> cb;
        {
          std::lock_guard<std::mutex> g(mu_);
          cb = onClose_;
        }
        if (cb) cb();
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          presentAgain_ = true;
        break;
      case SDL_MOUSEMOTION:
        win::InjectMouseMove(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // Left, right and middle map to 0, 1 and 2; other buttons are ignored. The pointer is
        // moved to the button's position first, so the press lands where SDL reports it.
        int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                     : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        if (button < 0) break;
        win::InjectMouseMove(e.button.x, e.button.y);
        win::InjectMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEWHEEL: {
        // Flipped wheels are reversed so one direction always means the same thing. Each notch
        // becomes 120 units: one notch up gives 120.
        int dy = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (dy) win::InjectMouseWheel(dy * 120);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        unsigned vk = VirtualKeyFromSdl(e.key.keysym.sym);
        // Keys still go down and up as virtual keys, but characters come only from SDL_TEXTINPUT
        // because key-to-text was turned off at start-up.
        if (vk) win::InjectKey(vk, e.type == SDL_KEYDOWN);
        break;
      }
      case SDL_TEXTINPUT:
        win::InjectText(rtl::Utf8ToWide(e.text.text));
        break;
      default:
        break;
    }
  }

  std::thread host_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool started_ = false, ok_ = false, stop_ = false;
  std::atomic<bool> closed_{false};
  std::atomic<uint32_t> wakeEvent_{0};
  gdi::Surface frame_;      // handed to the host thread
  bool frameReady_ = false;
  bool presentAgain_ = false;  // host thread only
  gdi::Surface shown_;      // user-interface thread only
  uint64_t generation_ = 0;
  bool shownOnce_ = false;
  std::function<void()> onClose_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace

// A presenter whose start failed is destroyed here, and its destructor joins the host thread,
// which has already finished.
std::unique_ptr<Presenter> CreateSdlPresenter() {
  auto p = std::make_unique<SdlPresenter>();
  if (!p->Start()) return nullptr;
  return p;
}

}  // namespace display
