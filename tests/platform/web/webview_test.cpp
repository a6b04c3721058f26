// A visible browser control: a window of the window system that shows the
// page of the real engine and hands the screen's input to it.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gdi/imagefile.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/datetime.h"
#include "platform/web/web_fixture.h"
#include "platform/web/webview.h"
#include "platform/win/screen.h"
#include "platform/win/winapi.h"
#include "support/win_input.h"

using webtest::PageServer;

namespace {

::testing::Environment* const g_engine = ::testing::AddGlobalTestEnvironment(new webtest::EngineEnvironment);

// Converts the control's WideString to UTF-8 for comparing and printing.
std::string U(const WideString& s) { return rtl::WideToUtf8(s); }

// The host window needs no behaviour of its own, so every message goes to default handling.
LRESULT HostProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

class ViewTest : public ::testing::Test {
 protected:
  // Each test gets a fresh window system with a popup host window at screen (20, 20) holding a 400
  // by 300 view at (10, 10) inside it.
  void SetUp() override {
    win::ResetWindowSystem();
    DWORD thread = GetCurrentThreadId();
    // Engine events post WM_NULL to this thread, waking the wait in Run so they are processed
    // without delay.
    web::Engine::Instance().SetWakeCallback([thread] { PostThreadMessageW(thread, WM_NULL, 0, 0); });
    WNDCLASSW wc;
    wc.lpfnWndProc = win::ProcFromFunctionW(HostProc);
    wc.lpszClassName = u"Host";
    ASSERT_NE(RegisterClassW(&wc), 0);
    host = CreateWindowExW(0, u"Host", u"", WS_POPUP | WS_VISIBLE, 20, 20, 420, 320, nullptr, nullptr, nullptr,
                           nullptr);
    ASSERT_NE(host, nullptr);
    view = web::CreateBrowserView(browser, host, 10, 10, 400, 300);
    ASSERT_NE(view, nullptr);
    browser.OnDocumentComplete = [this](web::WebBrowser&, void*, const WideString&) { ++completed; };
  }
  // The wake callback is cleared because it names this test's thread.
  void TearDown() override {
    win::ResetWindowSystem();
    web::Engine::Instance().SetWakeCallback(nullptr);
  }
  // The user-interface thread's loop: window messages and engine events,
  // sleeping in between, until the condition holds.
  bool Run(const std::function<bool()>& done, DWORD timeoutMs = 15000) {
    DWORD start = rtl::GetTickCount();
    for (;;) {
      support::DispatchQueued();
      web::Engine::Instance().ProcessEvents();
      if (done()) return true;
      // Unsigned tick subtraction stays right across a counter wrap.
      DWORD elapsed = rtl::GetTickCount() - start;
      if (elapsed >= timeoutMs) return false;
      if (!web::Engine::Instance().HasPendingEvents())
        MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
    }
  }
  // Screen pixel at client point (x, y) of the view.
  uint32_t ScreenAt(int x, int y) {
    const gdi::Surface& s = win::ComposeScreen();
    return s.Row(20 + 10 + y)[20 + 10 + x];
  }

  web::WebBrowser browser;
  HWND host = nullptr;
  HWND view = nullptr;
  int completed = 0;
  PageServer server;
};

// The browser takes the view's size; (30, 30) lies in the red 120 by 60 block and (300, 250) on
// the white background.
TEST_F(ViewTest, ShowsThePageAndFollowsItsChanges) {
  server.Page("/v.html",
              "<html><body style='margin:0;font:20px sans-serif'>"
              "<div id=block style='width:120px;height:60px;background:#ff0000'></div>"
              "<p style='margin:8px'>视频字幕 Subtitles for course videos</p></body></html>");
  browser.Navigate(rtl::Utf8ToWide(server.Url("/v.html")));
  ASSERT_TRUE(Run([&] { return completed == 1; }));
  EXPECT_EQ(browser.Width(), 400);
  EXPECT_EQ(browser.Height(), 300);
  ASSERT_TRUE(Run([&] { return ScreenAt(30, 30) == 0xFF0000u; }));
  EXPECT_EQ(ScreenAt(300, 250), 0xFFFFFFu);
  // A picture to look at.
  gdi::SavePngFile(win::ComposeScreen(), (std::filesystem::current_path() / "webview_screen.png").string());
  // The page changes by itself: the view follows without any input.
  browser.EvaluateJson("setTimeout(function(){document.getElementById('block').style.background='#0000ff'},50)");
  ASSERT_TRUE(Run([&] { return ScreenAt(30, 30) == 0x0000FFu; }, 5000));
}

// Injected screen input reaches the page: a click at view point (50, 20) focuses the view and the
// input under it, then typed text, a back space and more text leave "abc".
TEST_F(ViewTest, ScreenInputReachesThePage) {
  server.Page("/i.html",
              "<html><body style='margin:0'><input id=f style='position:absolute;left:0;top:0;width:200px;"
              "height:40px'></body></html>");
  browser.Navigate(rtl::Utf8ToWide(server.Url("/i.html")));
  ASSERT_TRUE(Run([&] { return completed == 1; }));
  win::InjectMouseMove(20 + 10 + 50, 20 + 10 + 20);
  win::InjectMouseButton(0, true);
  win::InjectMouseButton(0, false);
  ASSERT_TRUE(Run([&] { return GetFocus() == view; }, 5000));
  win::InjectText(u"ab\u4e2d");
  win::InjectKey(0x08, true);  // back space
  win::InjectKey(0x08, false);
  win::InjectText(u"c");
  std::string value;
  ASSERT_TRUE(Run([&] {
    value = U(browser.Document().getElementById(u"f")->value());
    return value == "abc";
  }, 5000)) << value;
}

}  // namespace
