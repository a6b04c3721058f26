// Video renderer windows and the owner channel over the window system.
#include "platform/media/mediawin.h"

#include <mutex>

#include "platform/gdi/surface.h"
#include "platform/media/dshow.h"
#include "platform/win/winapi.h"

namespace media {
namespace {

// Carries media messages and video pictures through real windows of the window system.
// InstallWindowSupport registers two window classes and installs hooks: a channel that posts with
// PostMessageW, a factory for WindowPort, a painter, and a creator of hidden message-target
// windows. Each WindowPort is reached from its window's user data through VideoProc. The frame
// source posts WM_VIDEO_NEWPICTURE, the window invalidates itself, and WM_PAINT draws through
// PaintLatest with the state last given to Apply. InstallWindowSupport must run before the factory
// or target windows are asked for, and RemoveWindowSupport takes all four hooks away again.
const WCHAR kVideoClass[] = u"TessVideoRenderer";

// Owner messages about the display that the video window must see too.
constexpr UINT kDevModeChange = 0x001B, kFontChange = 0x001D, kDisplayChange = 0x007E,
               kQueryNewPalette = 0x030F, kPaletteIsChanging = 0x0310, kPaletteChanged = 0x0311;

// Posts through the window system's own message queue, so the message reaches the target window's
// procedure on the thread that owns that window; false when PostMessageW refuses it.
class WindowChannel final : public OwnerChannel {
 public:
  bool Post(HWND target, UINT msg, WPARAM wParam, LPARAM lParam) override {
    return PostMessageW(target, msg, wParam, lParam) != FALSE;
  }
};

// The one instance handed to SetOwnerChannel; it lives as long as the program, so the pointer held
// by the media layer stays valid.
WindowChannel g_channel;

// Draws the latest picture into dest of dc, bars in border (COLORREF). The
// renderer has the picture at the size it is shown at: it is copied once.
void PaintLatest(HDC dc, const RECT& dest, IVideoFrameAccess* frames, LONG borderColor) {
  // For a missing dc or frame source or an empty rectangle, nothing is drawn and no brush is made.
  if (!dc || !frames || dest.Width() <= 0 || dest.Height() <= 0) return;
  HBRUSH bars = CreateSolidBrush(COLORREF(borderColor));
  // fill takes coordinates relative to dest and skips empty rectangles, so a bar of zero thickness
  // draws nothing.
  auto fill = [&](LONG l, LONG t, LONG r, LONG b) {
    RECT rc{dest.left + l, dest.top + t, dest.left + r, dest.top + b};
    if (rc.right > rc.left && rc.bottom > rc.top) FillRect(dc, &rc, bars);
  };
  // where is relative to dest: for a 640x480 dest with the picture at {0,60,640,420}, the top bar
  // covers rows 0 to 60 and the bottom bar rows 420 to 480, while both side bars are empty and
  // skipped.
  HRESULT hr = frames->DrawPicture(dest.Width(), dest.Height(), [&](const gdi::Surface& pic, const RECT& where) {
    const LONG w = dest.Width(), h = dest.Height();
    fill(0, 0, w, where.top);
    fill(0, where.bottom, w, h);
    fill(0, where.top, where.left, where.bottom);
    fill(where.right, where.top, w, where.bottom);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biWidth = pic.width;
    // A negative height tells GDI that the rows run top-down.
    bmi.bmiHeader.biHeight = -pic.height;
    bmi.bmiHeader.biBitCount = 32;
    SetDIBitsToDevice(dc, dest.left + where.left, dest.top + where.top, DWORD(pic.width), DWORD(pic.height), 0, 0, 0,
                      UINT(pic.height), pic.pixels.data(), &bmi, DIB_RGB_COLORS);
  });
  // When no picture could be drawn, the whole area takes the border colour instead.
  if (hr != S_OK) fill(0, 0, dest.Width(), dest.Height());
  DeleteObject(bars);
}

class WindowPort final : public VideoWindowPort {
 public:
  // this goes in as the creation parameter, so VideoProc attaches the port at WM_NCCREATE, before
  // the later messages of creation; the window starts hidden at 240x180, and frame notices are
  // only asked for once it exists.
  explicit WindowPort(IVideoFrameAccess* frames) : frames_(frames) {
    hwnd_ = CreateWindowExW(0, kVideoClass, u"ActiveMovie Window",
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 240, 180, nullptr,
                            nullptr, nullptr, this);
    if (hwnd_) frames_->SetFrameNotify(hwnd_, WM_VIDEO_NEWPICTURE);
  }
  // Frame notices stop first so no new-picture message is posted to a dying window; the user data
  // is cleared so messages sent during DestroyWindow go to DefWindowProcW and not to this port.
  ~WindowPort() override {
    if (!hwnd_) return;
    frames_->SetFrameNotify(nullptr, 0);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  HWND Handle() const override { return hwnd_; }

  // The stored state feeds painting, the cursor and drain forwarding; an owner handle that no
  // longer names a window counts as no owner.
  void Apply(const VideoWindowState& s) override {
    if (!hwnd_) return;
    state_ = s;
    HWND owner = reinterpret_cast<HWND>(s.owner);
    if (owner && !IsWindow(owner)) owner = nullptr;
    // Without an owner the window stands on the screen by itself (full
    // screen): it cannot be a child there.
    LONG style = s.style & ~LONG(WS_VISIBLE);
    if (!owner && (style & WS_CHILD)) style = (style & ~LONG(WS_CHILD)) | LONG(WS_POPUP);
    // The visible bit is copied from the window as it is, so changing the style never shows or
    // hides it; only ShowWindow below does.
    if (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) style |= WS_VISIBLE;
    if (GetParent(hwnd_) != owner) {
      // Change the style first so the window becomes a child (or stops being one) as it moves.
      SetWindowLongW(hwnd_, GWL_STYLE, style);
      SetParent(hwnd_, owner);
    } else {
      SetWindowLongW(hwnd_, GWL_STYLE, style);
    }
    SetWindowLongW(hwnd_, GWL_EXSTYLE, s.styleEx);
    // Without an owner the topmost flag of the extended style sets the z-order; with an owner the
    // z-order is left alone.
    HWND after = (s.styleEx & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_NOTOPMOST;
    UINT flags = SWP_NOACTIVATE | SWP_FRAMECHANGED;
    if (owner) {
      flags |= SWP_NOZORDER;
      after = nullptr;
    }
    SetWindowPos(hwnd_, after, s.position.left, s.position.top, s.position.Width(), s.position.Height(), flags);
    // At most 511 characters are read back, and the caption is only set when it differs from them.
    WCHAR current[512] = {};
    GetWindowTextW(hwnd_, current, 512);
    if (s.caption != current) SetWindowTextW(hwnd_, s.caption.c_str());
    const bool shown = (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0;
    if (s.visible != shown) ShowWindow(hwnd_, s.visible ? SW_SHOWNA : SW_HIDE);
    // Repainting at once shows a new size or border colour.
    InvalidateRect(hwnd_, nullptr, FALSE);
  }

  void SetForeground(bool focus) override {
    if (!hwnd_) return;
    // Only a top-level window is made the foreground window; a child is only raised among its
    // siblings.
    if (!GetParent(hwnd_)) SetForegroundWindow(hwnd_);
    BringWindowToTop(hwnd_);
    if (focus) SetFocus(hwnd_);
  }

  // Display and palette changes reach the video window synchronously through SendMessageW; any
  // other owner message is ignored.
  void OwnerMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_SYSCOLORCHANGE:
      case kDisplayChange:
      case kPaletteChanged:
      case kPaletteIsChanging:
      case kQueryNewPalette:
      case kDevModeChange:
      case WM_SETTINGCHANGE:
      case kFontChange:
        if (hwnd_) SendMessageW(hwnd_, msg, wParam, lParam);
        break;
      default:
        break;
    }
  }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
      // Only invalidates, so several pictures arriving before the next WM_PAINT are drawn once,
      // with the latest.
      case WM_VIDEO_NEWPICTURE:
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
      case WM_ERASEBKGND:
        return 1;  // the picture and its bars cover the whole window
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        RECT client;
        GetClientRect(hwnd_, &client);
        PaintLatest(dc, client, frames_, state_.borderColor);
        EndPaint(hwnd_, &ps);
        return 0;
      }
      case WM_SETCURSOR:
        // The cursor is hidden only over the client area; over the frame it keeps default
        // handling.
        if (state_.cursorHidden && LOWORD(lParam) == HTCLIENT) {
          SetCursor(nullptr);
          return TRUE;
        }
        break;
      case WM_MOUSEMOVE:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
      case WM_RBUTTONDBLCLK:
      case WM_MBUTTONDOWN:
      case WM_MBUTTONUP:
      case WM_MBUTTONDBLCLK:
      case WM_MOUSEWHEEL:
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_CHAR:
      case WM_SYSKEYDOWN:
      case WM_SYSKEYUP:
      case WM_SYSCHAR: {
        HWND drain = reinterpret_cast<HWND>(state_.drain);
        // With no drain, or one that no longer exists, the input gets default handling.
        if (!drain || !IsWindow(drain)) break;
        if (msg == WM_RBUTTONUP) {
          // The release asks for the drain's context menu where the button came up.
          POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
          ClientToScreen(hwnd_, &pt);
          // wParam carries the video window, and the screen point is packed as two 16-bit halves.
          PostMessageW(drain, WM_CONTEXTMENU, WPARAM(hwnd_), MAKELPARAM(WORD(pt.x), WORD(pt.y)));
          return 0;
        }
        // Mouse messages go on unchanged, so their coordinates stay relative to the video window's
        // client area.
        PostMessageW(drain, msg, wParam, lParam);
        return 0;
      }
      case WM_CLOSE:
        // The renderer owns the window: closing it only hides it.
        ShowWindow(hwnd_, SW_HIDE);
        return 0;
      default:
        break;
    }
    return DefWindowProcW(hwnd_, msg, wParam, lParam);
  }

  void Attach(HWND h) { hwnd_ = h; }

 private:
  IVideoFrameAccess* frames_;
  HWND hwnd_ = nullptr;
  VideoWindowState state_;
};

// Messages before WM_NCCREATE, and after the destructor clears the user data, go straight to
// DefWindowProcW.
LRESULT VideoProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* port = static_cast<WindowPort*>(cs->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(port));
    if (port) port->Attach(hwnd);
  }
  auto* port = reinterpret_cast<WindowPort*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (port) return port->Proc(msg, wParam, lParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Hidden windows standing for message targets: the target's callable sits
// in the window's user data.
const WCHAR kTargetClass[] = u"TessMediaEvents";

LRESULT TargetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Only messages from WM_USER up reach the callable, and its return value becomes the message
  // result.
  if (msg >= WM_USER) {
    auto* proc = reinterpret_cast<MessageTargetProc*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (proc && *proc) {
      MessageTargetProc copy = *proc;  // the callable may destroy its window
      return copy(msg, wParam, lParam);
    }
  }
  // WM_NCDESTROY is the window's last message, so the callable allocated in CreateTargetWindow is
  // freed here.
  if (msg == WM_NCDESTROY) {
    delete reinterpret_cast<MessageTargetProc*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A zero-size popup that is never shown; the callable is attached after creation, so creation
// messages find no user data, and nothing is allocated when creation fails.
HWND CreateTargetWindow(MessageTargetProc proc) {
  HWND h = CreateWindowExW(0, kTargetClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (h) SetWindowLongPtrW(h, GWLP_USERDATA, LONG_PTR(new MessageTargetProc(std::move(proc))));
  return h;
}

// A handle whose window is already gone is ignored.
void DestroyTargetWindow(HWND h) {
  if (IsWindow(h)) DestroyWindow(h);
}

std::once_flag g_classOnce;

}  // namespace

void InstallWindowSupport() {
  // The classes are registered once per process, but the hooks below are set on every call, each
  // replacing the one before.
  std::call_once(g_classOnce, [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = win::ProcFromFunctionW(VideoProc);
    wc.lpszClassName = kVideoClass;
    RegisterClassExW(&wc);
    WNDCLASSEXW tc{};
    tc.cbSize = sizeof(tc);
    tc.lpfnWndProc = win::ProcFromFunctionW(TargetProc);
    tc.lpszClassName = kTargetClass;
    RegisterClassExW(&tc);
  });
  SetMessageTargetWindows({CreateTargetWindow, DestroyTargetWindow});
  SetOwnerChannel(&g_channel);
  // A port whose window could not be made is thrown away, so callers get null rather than a port
  // without a window.
  SetVideoWindowFactory([](IVideoFrameAccess* frames) -> std::unique_ptr<VideoWindowPort> {
    auto port = std::make_unique<WindowPort>(frames);
    if (!port->Handle()) return nullptr;
    return port;
  });
  SetVideoDcPainter(PaintLatest);
}

// Windows already made stay; later message targets and posts fall back to the built-in queue, and
// no video window or painter is offered.
void RemoveWindowSupport() {
  SetMessageTargetWindows({});
  SetOwnerChannel(nullptr);
  SetVideoWindowFactory(nullptr);
  SetVideoDcPainter(nullptr);
}

}  // namespace media
