// The window of a visible browser control: it shows the picture of its page
// at the window's client size, refreshes it when the page loads, after input
// and while the page changes, and forwards mouse, wheel, keyboard and text
// input to the page. Hidden controls need no window.
#pragma once

#include "platform/rtl/windef.h"
#include "platform/web/webbrowser.h"

namespace web {

// The window class (registered on first use).
extern const char16_t* const kBrowserViewClass;

// Makes a view window for the control. The window takes over the control's
// OnPictureChanged. The control must outlive the window.
HWND CreateBrowserView(WebBrowser& browser, HWND parent, int x, int y, int width, int height,
                       DWORD style = 0x50000000 /* WS_CHILD | WS_VISIBLE */);
// The control a view window shows (nullptr for other windows).
WebBrowser* BrowserOfView(HWND view);
// How often a visible view looks for changes of the page (ms).
constexpr UINT kViewRefreshMs = 250;

}  // namespace web
