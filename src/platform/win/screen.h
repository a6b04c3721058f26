// The virtual screen as the display presenters see it: the composed image of
// every visible top-level window and the one entry for hardware input.
// Presenters (headless, SDL2) call these from the user-interface thread; the
// Inject* functions may also be called from another thread: they only queue
// the event and wake the message loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/gdi/surface.h"
#include "platform/rtl/windef.h"

namespace win {

// Composes every visible top-level window (its backing store, shaped by its
// window region) into the screen image in z-order, bottom first, with the
// desktop colour behind. The reference stays valid until the next call.
const gdi::Surface& ComposeScreen();
// The same image composed straight into out (resized to the screen), for a
// presenter that keeps its own copy of what it shows: no second copy is made.
void ComposeScreenInto(gdi::Surface& out);

// Screen size in pixels (default 1280 x 800).
SIZE GetScreenSize();
void SetScreenSize(int w, int h);

// Hardware input. Mouse coordinates are screen coordinates. SetCursorPos,
// mouse_event and keybd_event enter the same path.
void InjectMouseMove(int x, int y);
void InjectMouseButton(int button /* 0 left, 1 right, 2 middle */, bool down);
void InjectMouseWheel(int delta);  // multiples of WHEEL_DELTA (120)
// A key by virtual-key code. TranslateMessage makes WM_CHAR of it with the US
// layout unless SetKeysMakeText(false) was called: a presenter that delivers
// typed text through InjectText turns that off so each character arrives once.
void InjectKey(UINT vk, bool down);
void SetKeysMakeText(bool on);
// Typed text: each UTF-16 unit reaches the focus window as WM_CHAR.
void InjectText(std::u16string_view text);

// Called by the window system's own modal loops (moving and sizing a window
// with the mouse) each time they have caught up with their input, and at
// least every 16 ms while input keeps coming, so that the screen is shown at
// the display's pace while they run. The presenter's owner sets it; nullptr
// clears it.
void SetModalFrameCallback(std::function<void()> callback);

// Bumps whenever any window's pixels or the stacking of windows change, so a
// presenter knows when to compose again.
uint64_t ScreenGeneration();

}  // namespace win
