/*
 * Tests the display layer: choosing a headless or SDL presenter from environment variables,
 * mapping SDL keys to virtual keys, presenters that compose the window system's screen, exchange
 * clipboard text and feed host input, and step scripts that play clicks, keys, text, waits and
 * screenshots. The Screen fixture resets the window system and creates one red popup whose
 * procedure records input messages into two globals. These globals are cleared in SetUp and read
 * after messages are dispatched, so each test sees only its own input in arrival order.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/imagefile.h"
#include "platform/win/screen.h"
#include "platform/win/winapi.h"
#include "support/win_input.h"

namespace {

// Input messages reaching TestProc, in arrival order.
std::vector<UINT> gSeen;
// Character codes of each WM_CHAR.
std::vector<WPARAM> gChars;

// Paints the whole client area RGB(200, 0, 0), which the tests read back as 0xC80000, records the
// input messages they check, and passes every message on to DefWindowProcW.
LRESULT TestProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT rc;
      GetClientRect(h, &rc);
      HBRUSH b = CreateSolidBrush(RGB(200, 0, 0));
      FillRect(dc, &rc, b);
      DeleteObject(b);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN: case WM_KEYDOWN: case WM_MOUSEWHEEL:
      gSeen.push_back(m);
      break;
    case WM_CHAR:
      gChars.push_back(w);
      break;
  }
  return DefWindowProcW(h, m, w, l);
}

// A clean window system with one red popup window at (10, 20), 30 x 20.
class Screen : public ::testing::Test {
 protected:
  HWND wnd = nullptr;
  void SetUp() override {
    win::ResetWindowSystem();
    gSeen.clear();
    gChars.clear();
    WNDCLASSW wc;
    wc.lpfnWndProc = win::ProcFromFunctionW(TestProc);
    wc.lpszClassName = u"DisplayTest";
    ASSERT_NE(RegisterClassW(&wc), 0);
    wnd = CreateWindowExW(0, u"DisplayTest", u"", WS_POPUP | WS_VISIBLE, 10, 20, 30, 20, nullptr, nullptr, nullptr,
                          nullptr);
    ASSERT_NE(wnd, nullptr);
    // Focus on the popup so key and character messages are delivered to it.
    SetFocus(wnd);
    // Dispatches what window creation queued, such as the first paint, before any test reads the
    // screen.
    Drain();
  }
  void TearDown() override { win::ResetWindowSystem(); }
  static void Drain() { support::DispatchQueued(); }
  // Dispatches messages until pred holds, waiting for input at most ~5 s.
  template <class Pred>
  static bool DispatchUntil(Pred pred) {
    for (int i = 0; i < 500 && !pred(); ++i) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, 0xFFFF);
      Drain();
    }
    // Checked once more after the loop, so a predicate that became true on the last pass still
    // counts.
    return pred();
  }
};

TEST(DisplayChoice, EnvironmentDecides) {
  struct Case {
    const char* forced;
    const char* x11;
    const char* wayland;
    display::Kind want;
  } cases[] = {
      {nullptr, nullptr, nullptr, display::Kind::Headless},
      {nullptr, ":0", nullptr, display::Kind::Sdl},
      {nullptr, nullptr, "wayland-0", display::Kind::Sdl},
      {nullptr, "", nullptr, display::Kind::Headless},
      {"headless", ":0", nullptr, display::Kind::Headless},
      {"sdl", nullptr, nullptr, display::Kind::Sdl},
  };
  // A null value removes the variable, so each case can also express "not set".
  auto set = [](const char* name, const char* v) {
    if (v) setenv(name, v, 1);
    else unsetenv(name);
  };
  // Saves the three variables before the cases change them, and restores them at the end so later
  // tests see the original environment.
  std::string keep[3];
  const char* names[3] = {"TESSIVO_DISPLAY", "DISPLAY", "WAYLAND_DISPLAY"};
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    if (v) keep[i] = v;
  }
  for (const auto& c : cases) {
    set("TESSIVO_DISPLAY", c.forced);
    set("DISPLAY", c.x11);
    set("WAYLAND_DISPLAY", c.wayland);
    // An empty DISPLAY counts as no display, and TESSIVO_DISPLAY overrides DISPLAY and
    // WAYLAND_DISPLAY.
    EXPECT_EQ(display::ChooseKind(), c.want) << (c.forced ? c.forced : "-") << " " << (c.x11 ? c.x11 : "-");
  }
  for (int i = 0; i < 3; ++i) set(names[i], had[i] ? keep[i].c_str() : nullptr);
}

TEST(DisplayKeys, SdlKeysMapToVirtualKeys) {
  struct { int sdl; unsigned vk; } cases[] = {
      {SDLK_a, 'A'}, {SDLK_z, 'Z'}, {SDLK_5, '5'}, {SDLK_RETURN, 0x0D}, {SDLK_ESCAPE, 0x1B}, {SDLK_F1, 0x70},
      {SDLK_F12, 0x7B}, {SDLK_LEFT, 0x25}, {SDLK_DOWN, 0x28}, {SDLK_DELETE, 0x2E}, {SDLK_LCTRL, 0x11},
      {SDLK_RSHIFT, 0x10}, {SDLK_KP_0, 0x60}, {SDLK_KP_7, 0x67}, {SDLK_COMMA, 0xBC}, {SDLK_UNKNOWN, 0},
  };
  // Keys with no mapping, such as SDLK_UNKNOWN, give 0.
  for (auto& c : cases) EXPECT_EQ(display::VirtualKeyFromSdl(c.sdl), c.vk) << c.sdl;
}

TEST_F(Screen, HeadlessShowsTheComposedScreenAndWritesPng) {
  auto p = display::CreateHeadlessPresenter();
  EXPECT_STREQ(p->Name(), "headless");
  ASSERT_TRUE(p->Pump());
  const gdi::Surface& s = p->Shown();
  ASSERT_EQ(s.width, win::GetScreenSize().cx);
  // (15, 25) lies inside the popup at (10, 20) to (40, 40), and (5, 5) lies outside it.
  EXPECT_EQ(s.Row(25)[15], 0xC80000u);
  EXPECT_NE(s.Row(5)[5], 0xC80000u);
  // Moving the window changes the screen; the next pump shows it.
  SetWindowPos(wnd, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Drain();
  p->Pump();
  EXPECT_NE(p->Shown().Row(25)[15], 0xC80000u);
  EXPECT_EQ(p->Shown().Row(105)[105], 0xC80000u);
  p->SetClipboardText(u"\u5B57\u5E55");
  EXPECT_EQ(p->GetClipboardText(), u"\u5B57\u5E55");
  std::string path = testing::TempDir() + "/tessivo_screen.png";
  ASSERT_TRUE(display::SaveScreenshot(path));
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> png((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  gdi::Surface back;
  ASSERT_TRUE(gdi::ReadPng(png.data(), png.size(), &back));
  // The PNG read back holds exactly the pixels last shown.
  EXPECT_EQ(back.pixels, p->Shown().pixels);
  std::remove(path.c_str());
}

TEST_F(Screen, SdlHostInputReachesWindows) {
  // SDL's off-screen video driver: a real host window and event queue without a display.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto p = display::CreateSdlPresenter();
  ASSERT_NE(p, nullptr) << SDL_GetError();
  EXPECT_STREQ(p->Name(), "sdl");
  EXPECT_TRUE(p->Pump());
  EXPECT_EQ(p->Shown().Row(25)[15], 0xC80000u);
  // Host events as the user would make them.
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  // Host coordinates map one to one onto the screen, so (15, 25) is inside the popup.
  e.button.x = 15;
  e.button.y = 25;
  SDL_PushEvent(&e);
  e.type = SDL_MOUSEBUTTONUP;
  SDL_PushEvent(&e);
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_a;
  SDL_PushEvent(&k);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  std::snprintf(t.text.text, sizeof t.text.text, "%s", "\xE4\xB8\xAD");  // 中
  SDL_PushEvent(&t);
  // Waits for both clicks, the key and the text, since the host events arrive asynchronously.
  ASSERT_TRUE(DispatchUntil([] { return gSeen.size() >= 3 && !gChars.empty(); }));
  EXPECT_EQ(gSeen[0], UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(gSeen[1], UINT(WM_LBUTTONUP));
  EXPECT_EQ(gSeen[2], UINT(WM_KEYDOWN));
  // The key made no character of its own: text arrives once, from the text event.
  ASSERT_EQ(gChars.size(), 1u);
  EXPECT_EQ(gChars[0], WPARAM(0x4E2D));
  p->SetClipboardText(u"abc \u4E2D");
  EXPECT_EQ(p->GetClipboardText(), u"abc \u4E2D");
  // The window system's clipboard offers the host's text, and hands its own to the host.
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE mem = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(mem, nullptr);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(mem))), u"abc \u4E2D");
  GlobalUnlock(mem);
  EmptyClipboard();
  // Eight bytes hold the three UTF-16 characters plus the terminating zero.
  HGLOBAL mine = GlobalAlloc(GMEM_MOVEABLE, 8);
  std::memcpy(GlobalLock(mine), u"xyz", 8);
  GlobalUnlock(mine);
  SetClipboardData(CF_UNICODETEXT, mine);
  CloseClipboard();
  EXPECT_EQ(p->GetClipboardText(), u"xyz");
  bool closed = false;
  p->SetOnClose([&] { closed = true; });
  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  // Pump answers false once the quit event is handled, and the close callback runs.
  ASSERT_TRUE(DispatchUntil([&] { return !p->Pump(); }));
  EXPECT_TRUE(closed);
  p.reset();
  // The driver variable is removed so later tests do not inherit it.
  unsetenv("SDL_VIDEODRIVER");
}

}  // namespace

namespace {

// Overwrites any earlier file of the same name, so the cases can reuse one path.
std::string WriteScript(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(StepScript, LinesThatAreNoStepAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    const char* error;  // nullptr: read
  };
  const Case cases[] = {
      {"# a comment\n\nclick 1,2\ndouble-click 3, 4\nright-click 5,6\ntype 中文 text\nkey Alt+F4\nkey ctrl+shift+tab\n"
       "wait 10\nshot a.png\nquit\n",
       nullptr},
      {"click 1\n", ":1: a point x,y is expected"},
      {"\nclick 1,2,3\n", ":2: a point x,y is expected"},
      {"key Hyper\n", ":1: unknown key \"Hyper\""},
      {"key Ctrl+\n", ":1: unknown key \"Ctrl+\""},
      {"wait soon\n", ":1: a time in milliseconds is expected"},
      {"wait\n", ":1: a time in milliseconds is expected"},
      {"shot\n", ":1: a file name is expected"},
      {"press 1,2\n", ":1: unknown step \"press\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = WriteScript("steps.txt", c.text);
    display::StepScript s;
    std::string error;
    // Load answers true only for a script without errors. The error is the file's path followed by
    // ":line:" and the reason.
    EXPECT_EQ(s.Load(path, error), c.error == nullptr);
    if (c.error) {
      EXPECT_EQ(error, path + c.error);
    }
  }
  display::StepScript missing;
  std::string error;
  // A file that cannot be opened fails with a "cannot read" error.
  EXPECT_FALSE(missing.Load(testing::TempDir() + "/no-such-steps.txt", error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST_F(Screen, AScriptsStepsReachTheWindowsInOrder) {
  const std::string shot = testing::TempDir() + "/script_shot.png";
  std::remove(shot.c_str());
  const std::string path = WriteScript("play.txt", "click 15,25\nright-click 20,30\nkey Enter\ntype a中\nwait 200\nshot " +
                                                       shot + "\nquit\nclick 15,25\n");
  display::StepScript s;
  std::string error;
  ASSERT_TRUE(s.Load(path, error)) << error;
  uint64_t now = 1000;
  std::vector<display::StepScript::State> states;
  // All seven plays happen at time 1000. The wait that began then holds the shot until 1200, so
  // only the earlier steps have reached the window.
  for (int i = 0; i < 7; ++i) {
    states.push_back(s.Play(now));
    Drain();
  }
  using S = display::StepScript::State;
  // The wait holds the steps behind it until its time has passed.
  EXPECT_EQ(states, std::vector<S>(7, S::Running));
  EXPECT_EQ(gSeen, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_KEYDOWN}));
  // Enter produces '\r', then the text step types 'a' and 0x4E2D.
  EXPECT_EQ(gChars, (std::vector<WPARAM>{'\r', 'a', 0x4E2D}));
  EXPECT_EQ(s.Play(now + 100), S::Running);
  EXPECT_FALSE(std::ifstream(shot).good());
  EXPECT_EQ(s.Play(now + 200), S::Running);  // the picture
  EXPECT_TRUE(std::ifstream(shot).good());
  // quit ends the script, so the click after it never runs.
  EXPECT_EQ(s.Play(now + 200), S::Quit);
  std::remove(shot.c_str());

  // A picture that cannot be written fails the script.
  display::StepScript bad;
  ASSERT_TRUE(bad.Load(WriteScript("bad.txt", "shot /no/such/folder/x.png\nquit\n"), error));
  // Once failed, the script keeps answering Failed.
  EXPECT_EQ(bad.Play(now), S::Failed);
  EXPECT_EQ(bad.Play(now), S::Failed);
  // After the last step the script is done and the program goes on.
  display::StepScript done;
  ASSERT_TRUE(done.Load(WriteScript("done.txt", "wait 0\n"), error));
  // wait 0 passes at once, and the following play finds no step left.
  EXPECT_EQ(done.Play(now), S::Running);
  EXPECT_EQ(done.Play(now), S::Done);
}

}  // namespace
