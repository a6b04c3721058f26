/*
 * Shows a web control inside its own window and passes the user's input to it. A table keyed by
 * window handle holds, for each view, the control it shows, the last rendered picture and a stale
 * flag. CreateBrowserView registers the class once, makes the window, sizes the control to the
 * client area, takes over the control's picture-changed callback and starts a refresh timer.
 * Resizing, the timer and that callback only mark the picture stale and invalidate the window;
 * WM_PAINT re-renders a stale picture and then copies it to the window. WM_NCDESTROY stops the
 * timer, drops the callback and removes the table entry.
 */
#include "platform/web/webview.h"

#include <map>

#include "platform/gdi/gdi.h"
#include "platform/win/winapi.h"

namespace web {

// The same name serves to check for an earlier registration and to create each view window.
const char16_t* const kBrowserViewClass = u"TessBrowserView";

namespace {

// Timer id; WM_TIMER messages with any other id do not refresh the view.
constexpr UINT_PTR kRefreshTimer = 1;
// WM_GETDLGCODE answer: every key and character goes to the page.
constexpr LRESULT kWantEverything = 0x0001 /* arrows */ | 0x0002 /* tab */ | 0x0004 /* all keys */ | 0x0080 /* chars */;

// State of one view window; the control is not owned here. The picture keeps the last successful
// render, and stale starts true so the first paint renders.
struct View {
  WebBrowser* browser = nullptr;
  gdi::Surface picture;
  bool stale = true;
};

// A function-local static, so the table exists before first use. Entries are added by
// CreateBrowserView and erased on WM_NCDESTROY.
std::map<HWND, View>& Views() {
  static std::map<HWND, View> views;
  return views;
}

// GetKeyState is negative while a key is down, so each held modifier adds its flag; for example,
// Ctrl+Shift held gives MOD_SHIFT_KEY | MOD_CTRL_KEY.
int Modifiers() {
  int m = 0;
  if (GetKeyState(VK_SHIFT) < 0) m |= MOD_SHIFT_KEY;
  if (GetKeyState(VK_CONTROL) < 0) m |= MOD_CTRL_KEY;
  if (GetKeyState(VK_MENU) < 0) m |= MOD_ALT_KEY;
  return m;
}

// Returns an empty string when the clipboard cannot be opened or holds no Unicode text.
WideString ClipboardText(HWND owner) {
  WideString text;
  if (!OpenClipboard(owner)) return text;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    HGLOBAL mem = HGLOBAL(h);
    if (auto* p = static_cast<const char16_t*>(GlobalLock(mem))) {
      // The length is bounded by the block size, so text without a terminator stops at the block's
      // end; a 10-byte block yields at most 5 characters.
      size_t max = GlobalSize(mem) / sizeof(char16_t);
      size_t n = 0;
      while (n < max && p[n]) ++n;
      text.assign(p, n);
      GlobalUnlock(mem);
    }
  }
  // Reached on every path after a successful open, including when there is no text.
  CloseClipboard();
  return text;
}

void Paint(HWND hwnd, View& v) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  // Renders only when the picture is stale and a document is loaded; on failure stale stays true,
  // so the next paint tries again.
  if (v.stale) {
    try {
      if (v.browser->HasDocument() && v.browser->Render(v.picture)) v.stale = false;
    } catch (const EBrowserError&) {
      // The engine is busy or gone: the old picture stays.
    }
  }
  // A width of zero means no render has succeeded yet, so the window is filled white instead.
  if (v.picture.width > 0) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = v.picture.width;
    bmi.bmiHeader.biHeight = -v.picture.height;  // rows top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    // Copies every row of the 32-bit picture to the client's top-left corner at the picture's own
    // size.
    SetDIBitsToDevice(dc, 0, 0, DWORD(v.picture.width), DWORD(v.picture.height), 0, 0, 0, UINT(v.picture.height),
                      v.picture.pixels.data(), &bmi, DIB_RGB_COLORS);
  } else {
    FillRect(dc, &rc, HBRUSH(GetStockObject(WHITE_BRUSH)));
  }
  EndPaint(hwnd, &ps);
}

// Messages for windows not in the table get default handling. That includes messages sent during
// CreateWindowExW, because the entry is added only after it returns.
LRESULT ViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto it = Views().find(hwnd);
  if (it == Views().end()) return DefWindowProcW(hwnd, msg, wp, lp);
  View& v = it->second;
  WebBrowser& b = *v.browser;
  // Casting through short keeps coordinates signed, so positions left of or above the client area,
  // reported while the mouse is captured, come through as negative numbers.
  int x = short(LOWORD(lp)), y = short(HIWORD(lp));
  try {
    switch (msg) {
      case WM_SIZE:
        b.SetSize(LOWORD(lp), HIWORD(lp));
        v.stale = true;
        // FALSE asks for no erase, since Paint covers the window itself.
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
      case WM_ERASEBKGND:
        // Claims the background as erased, so nothing clears the window before Paint draws.
        return 1;
      case WM_PAINT:
        Paint(hwnd, v);
        return 0;
      case WM_TIMER:
        // Hidden views skip the refresh, but the timer keeps running.
        if (wp == kRefreshTimer && IsWindowVisible(hwnd)) {
          v.stale = true;
          InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
      case WM_MOUSEMOVE:
        b.MouseMove(x, y, Modifiers());
        return 0;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
        // Focus makes later keys reach this window. Capture keeps moves and the button-up coming
        // here even outside the window.
        SetFocus(hwnd);
        SetCapture(hwnd);
        b.MouseDown(x, y,
                    msg == WM_LBUTTONDOWN   ? WebBrowser::MouseButton::Left
                    : msg == WM_RBUTTONDOWN ? WebBrowser::MouseButton::Right
                                            : WebBrowser::MouseButton::Middle,
                    1, Modifiers());
        return 0;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_MBUTTONUP:
        // Capture is released on any button-up, even while another button is still held.
        ReleaseCapture();
        b.MouseUp(x, y,
                  msg == WM_LBUTTONUP   ? WebBrowser::MouseButton::Left
                  : msg == WM_RBUTTONUP ? WebBrowser::MouseButton::Right
                                        : WebBrowser::MouseButton::Middle,
                  1, Modifiers());
        return 0;
      case WM_MOUSEWHEEL: {
        POINT p{x, y};
        ScreenToClient(hwnd, &p);  // wheel positions come in screen coordinates
        // The sign is inverted: one notch away from the user (+120) is passed as -120, with a
        // horizontal delta of 0.
        b.Wheel(p.x, p.y, 0, -GET_WHEEL_DELTA_WPARAM(wp));
        return 0;
      }
      case WM_KEYDOWN:
        // The modifier test is exact, so Ctrl+Shift+V or Ctrl+Alt+V goes to KeyDown instead of
        // pasting.
        if (wp == 'V' && Modifiers() == MOD_CTRL_KEY) {
          // Ctrl+V pastes the clipboard's text into the page's focused element.
          WideString text = ClipboardText(hwnd);
          if (!text.empty()) b.Paste(text);
          return 0;
        }
        b.KeyDown(int(wp), Modifiers(), false);
        return 0;
      case WM_KEYUP:
        b.KeyUp(int(wp), Modifiers());
        return 0;
      case WM_CHAR:
        // Control characters are the keys' business (already sent as keys).
        if (wp >= 0x20) b.InsertText(WideString(1, char16_t(wp)));
        return 0;
      case WM_GETDLGCODE:
        // Asking for every key stops dialog navigation from taking Tab, the arrows or characters
        // away from the page.
        return kWantEverything;
      case WM_NCDESTROY: {
        // Stops the timer and detaches the callback before the entry is erased, so neither can
        // mark a removed view stale.
        KillTimer(hwnd, kRefreshTimer);
        b.OnPictureChanged = nullptr;
        Views().erase(it);
        return DefWindowProcW(hwnd, msg, wp, lp);
      }
      default:
        break;
    }
  } catch (const EBrowserError&) {
    // Input the engine could not take is dropped, as a busy page drops it.
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Registers only once: GetClassInfoW finds an earlier registration. wc is zeroed before use, so
// every field not set below is zero or null.
void RegisterViewClass() {
  WNDCLASSW wc;
  if (GetClassInfoW(nullptr, kBrowserViewClass, &wc)) return;
  wc = WNDCLASSW();
  wc.lpfnWndProc = win::ProcFromFunctionW(ViewProc);
  wc.lpszClassName = kBrowserViewClass;
  RegisterClassW(&wc);
}

}  // namespace

// Returns nullptr, and leaves no table entry, when the window cannot be created.
HWND CreateBrowserView(WebBrowser& browser, HWND parent, int x, int y, int width, int height, DWORD style) {
  RegisterViewClass();
  HWND hwnd = CreateWindowExW(0, kBrowserViewClass, u"", style, x, y, width, height, parent, nullptr, nullptr, nullptr);
  if (!hwnd) return nullptr;
  // The entry is added before the callback is hooked, so the callback always finds it.
  View& v = Views()[hwnd];
  v.browser = &browser;
  RECT rc;
  GetClientRect(hwnd, &rc);
  // The control is sized here because the WM_SIZE sent during creation came before the entry
  // existed and so was not forwarded.
  browser.SetSize(rc.right - rc.left, rc.bottom - rc.top);
  // Captures only the handle and looks it up on each call, so the callback does nothing once the
  // view is gone.
  browser.OnPictureChanged = [hwnd](WebBrowser&) {
    auto it = Views().find(hwnd);
    if (it == Views().end()) return;
    it->second.stale = true;
    InvalidateRect(hwnd, nullptr, FALSE);
  };
  // Polls every kViewRefreshMs (250 ms) while the window exists.
  SetTimer(hwnd, kRefreshTimer, kViewRefreshMs, nullptr);
  return hwnd;
}

WebBrowser* BrowserOfView(HWND view) {
  auto it = Views().find(view);
  return it == Views().end() ? nullptr : it->second.browser;
}

}  // namespace web
