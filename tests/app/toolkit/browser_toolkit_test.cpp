// The toolkit's browser functions against the real engine, pumped through the
// window system's queue as on the user-interface thread.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "app/toolkit/toolkit.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/datetime.h"
#include "platform/web/web_fixture.h"
#include "platform/web/webview.h"
#include "platform/win/winapi.h"

using webtest::PageServer;

namespace {

::testing::Environment* const g_engine = ::testing::AddGlobalTestEnvironment(new webtest::EngineEnvironment);

// W and U convert between the UTF-8 literals the tests are written in and the toolkit's wide
// strings, so every expectation can be compared as a plain std::string.
WideString W(const std::string& s) { return rtl::Utf8ToWide(s); }
std::string U(const WideString& s) { return rtl::WideToUtf8(s); }

// pump is declared before kit, so it is constructed first and kit is built from an initialized
// pump; server and browser are fresh for each test.
class ToolkitTest : public ::testing::Test {
 protected:
  ToolkitTest() : kit(pump) {
    // Each finished document appends its URL, and the tests count these entries to know when a
    // load is over; loadhtml, for example, adds two about:blank entries.
    browser.OnDocumentComplete = [this](web::WebBrowser&, void*, const WideString& url) {
      completed.push_back(U(url));
    };
  }
  // Navigates and waits (Wait of 100 ms at a time) for the document.
  bool Load(const std::string& url) {
    // The count is taken before navigating so that only a completion after this call ends the
    // wait, not one left over from an earlier load.
    size_t before = completed.size();
    browser.Navigate(W(url));
    return WaitFor([&] { return completed.size() > before; });
  }
  // done is checked before each Wait(100), so at most 150 waits of about 100 ms are made; it is
  // checked once more after the loop, so the final state decides the result.
  bool WaitFor(const std::function<bool()>& done, int steps = 150) {
    for (int i = 0; i < steps && !done(); ++i) kit.Wait(100);
    return done();
  }

  app::WindowMessagePump pump;
  app::BrowserToolkit kit;
  PageServer server;
  web::WebBrowser browser;
  std::vector<std::string> completed;
};

TEST_F(ToolkitTest, WaitReturnsAsSoonAsItsTimeHasPassedWhileEventsArrive) {
  server.Page("/a.html", "<html><body>a</body></html>");
  browser.Navigate(W(server.Url("/a.html")));
  // The tick difference is unsigned, so 50u keeps the comparison unsigned; Wait(0) must return at
  // once even while the navigation is producing events.
  DWORD start = rtl::GetTickCount();
  kit.Wait(0);
  EXPECT_LT(rtl::GetTickCount() - start, 50u);
  // The navigation is still awaited, so the test ends with its document loaded.
  ASSERT_TRUE(WaitFor([&] { return !completed.empty(); }));
}

// With no document both getters give an empty string; once loaded, getwebcode gives the body's
// inner markup and getpurewebcode the whole document, here equal to the served source.
TEST_F(ToolkitTest, PageCodeIsEmptyWithoutDocumentAndTheMarkupWithOne) {
  EXPECT_EQ(U(kit.getwebcode(browser)), "");
  EXPECT_EQ(U(kit.getpurewebcode(browser)), "");
  server.Page("/p.html", "<html><head><title>T</title></head><body><p>[quel]notice[/quel]</p></body></html>");
  ASSERT_TRUE(Load(server.Url("/p.html")));
  EXPECT_EQ(U(kit.getwebcode(browser)), "<p>[quel]notice[/quel]</p>");
  std::string whole = U(kit.getpurewebcode(browser));
  EXPECT_EQ(whole, "<html><head><title>T</title></head><body><p>[quel]notice[/quel]</p></body></html>");
  // The whole markup ends in a lower-case </html>, so testHtmlFinished holds, and gettitle cuts
  // out "T" from between the title tags.
  EXPECT_TRUE(app::BrowserToolkit::testHtmlFinished(W(whole)));
  EXPECT_EQ(U(app::BrowserToolkit::gettitle(W(whole))), "T");
}

// Without a loaded document the lookup throws EBrowserError; after the load the id must match
// exactly, so "InputOriginal" is not found.
TEST_F(ToolkitTest, ElementExistsByExactIdAndNeedsADocument) {
  EXPECT_THROW(kit.ifawebelementexists(browser, u"x"), web::EBrowserError);
  server.Page("/e.html", "<html><body><div id=inputoriginal></div></body></html>");
  ASSERT_TRUE(Load(server.Url("/e.html")));
  EXPECT_TRUE(kit.ifawebelementexists(browser, u"inputoriginal"));
  EXPECT_FALSE(kit.ifawebelementexists(browser, u"InputOriginal"));
  EXPECT_FALSE(kit.ifawebelementexists(browser, u"transtarget"));
}

struct ControlCase {
  const char* name;
  const char16_t* id;
  const char16_t* action;
  const char* expectedField;  // value of #f afterwards
  bool posted;                // the form reached the server
};

// Each case gets its own fixture, so the browser, server and completion list start empty every
// time.
class ControlWebTest : public ToolkitTest, public ::testing::WithParamInterface<ControlCase> {};

// "input" fills only an empty field: #f becomes "typed", but #full keeps "kept". Only "click" on
// #go posts; an unknown id, an unknown action or an id in other letter case change nothing.
TEST_P(ControlWebTest, FillsOrClicksOnlyWhatItShould) {
  const ControlCase& c = GetParam();
  server.Page("/f.html",
              "<html><body><form method=post action=/post><input name=f id=f value=''>"
              "<input name=full id=full value='kept'><input type=submit id=go></form></body></html>");
  server.Page("/post", "<html><body>posted</body></html>");
  ASSERT_TRUE(Load(server.Url("/f.html")));
  kit.controlweb(browser, c.id, c.action, u"typed");
  if (c.posted) {
    // Two completions are expected: the form page, then the page returned by the post.
    ASSERT_TRUE(WaitFor([&] { return completed.size() == 2; }));
    EXPECT_EQ(completed.back(), server.Url("/post"));
    EXPECT_TRUE(server.WasRequested("/post"));
    return;
  }
  // For every case that does not post, #full must still read "kept"; for input_into_filled_field
  // the expected "" belongs to #f, which was never touched.
  auto doc = browser.Document();
  EXPECT_EQ(U(doc.getElementById(u"f")->value()), c.expectedField);
  EXPECT_EQ(U(doc.getElementById(u"full")->value()), "kept");
  EXPECT_FALSE(server.WasRequested("/post"));
}

// The last argument names each instantiation after its case, e.g.
// Cases/ControlWebTest.FillsOrClicksOnlyWhatItShould/click_submits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlWebTest,
    ::testing::Values(ControlCase{"input_into_empty_field", u"f", u"input", "typed", false},
                      ControlCase{"input_into_filled_field", u"full", u"input", "", false},
                      ControlCase{"click_submits", u"go", u"click", "", true},
                      ControlCase{"unknown_id", u"nothing", u"input", "", false},
                      ControlCase{"unknown_action", u"f", u"type", "", false},
                      ControlCase{"id_case_differs", u"F", u"input", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolkitTest, TranslatorPageIsDrivenByClearWriteAndPoll) {
  // A page built like the translator's: a clear button, an input box and a
  // result element that the page's script fills a little later.
  server.Page("/fanyi.html",
              "<html><body><button id=inputdelete onclick=\"document.getElementById('inputoriginal').value='';"
              "document.getElementById('transtarget').innerText='';\">x</button>"
              "<textarea id=inputoriginal>left over</textarea><div id=transtarget>old</div><script>"
              "document.getElementById('inputoriginal').addEventListener('input', function(){"
              "  var lines = this.value.split(/\\r?\\n/);"
              "  setTimeout(function(){ document.getElementById('transtarget').innerText ="
              "    lines.map(function(l){ return '<' + l + '>'; }).join('\\n'); }, 250);"
              "});</script></body></html>");
  ASSERT_TRUE(Load(server.Url("/fanyi.html")));
  // The clear button is clicked twice; the second click, on fields that are already empty, must
  // leave them empty as well.
  kit.controlweb(browser, u"inputdelete", u"click", u"");
  kit.controlweb(browser, u"inputdelete", u"click", u"");
  auto doc = browser.Document();
  EXPECT_EQ(U(doc.all(u"inputoriginal")->value()), "");
  // Typing "one\r\ntwo" fires the page's input listener, which splits on \r?\n and, 250 ms later,
  // writes "<one>\n<two>" into the result element.
  kit.controlweb(browser, u"inputoriginal", u"input", u"one\r\ntwo");
  std::string result;
  // The clear clicks emptied "old" from the result element, so an empty text means the script has
  // not run yet; up to ten 100 ms polls allow about a second for it.
  for (int polls = 0; polls < 10 && result.empty(); ++polls) {
    kit.Wait(100);
    result = U(doc.all(u"transtarget")->innerText());
  }
  EXPECT_EQ(result, "<one>\n<two>");
}

TEST_F(ToolkitTest, LoadHtmlShowsChineseUnderBlankAddressDespiteDeclaredCharset) {
  // The text names utf-8, but the engine is handed ANSI bytes with their code
  // page: the characters must come out as they went in.
  WideString html = W("<html><head><meta charset=\"utf-8\"><title>登录</title></head>"
                      "<body><p id=t>会员登录 中文</p></body></html>");
  kit.loadhtml(browser, html);
  // Both completions come from loadhtml, because nothing was loaded before: first the blank page,
  // then the streamed markup under the same address.
  ASSERT_TRUE(WaitFor([&] { return completed.size() == 2; }));
  EXPECT_EQ(completed, (std::vector<std::string>{"about:blank", "about:blank"}));
  EXPECT_EQ(U(browser.LocationURL()), "about:blank");
  EXPECT_EQ(U(browser.Document().getElementById(u"t")->innerText()), "会员登录 中文");
  // The title is read back from the whole document, so the Chinese text must also survive
  // getpurewebcode.
  EXPECT_EQ(U(app::BrowserToolkit::gettitle(kit.getpurewebcode(browser))), "登录");
}

TEST_F(ToolkitTest, LoadedLoginFormPostsToTheServer) {
  std::string action = server.Url("/linkedlogin/ckunlogin.asp");
  server.Page("/linkedlogin/ckunlogin.asp", "<html><body>$$$ok***</body></html>");
  kit.loadhtml(browser, W("<html><body><form name=\"fkinfo\" method=\"post\" action=\"" + action +
                          "\"><input name=username id=username><input type=\"submit\" name=\"Submit\" "
                          "value=\"提交\"></form></body></html>"));
  ASSERT_TRUE(WaitFor([&] { return completed.size() == 2; }));
  // As the login does: items of the "all" collection by name, in any case.
  auto doc = browser.Document();
  // The input is named "username" but the submit button "Submit"; asking for "submit" shows the
  // all collection matching names in any case.
  doc.all(u"username")->setValue(u"member");
  doc.all(u"submit")->click();
  // The third completion is the page returned by the post.
  ASSERT_TRUE(WaitFor([&] { return completed.size() == 3; }));
  EXPECT_EQ(completed.back(), action);
  EXPECT_EQ(U(kit.getwebcode(browser)), "$$$ok***");
  bool posted = false;
  // The body must hold the form fields URL-encoded, with the submit button's value encoded in the
  // ANSI code page the page was handed over in.
  for (auto& r : server.Requests())
    if (r.method == "POST" && r.path == "/linkedlogin/ckunlogin.asp") {
      posted = true;
      // The page was handed over in the ANSI code page, and posts in it.
      EXPECT_EQ(r.body, "username=member&Submit=%CC%E1%BD%BB");
    }
  EXPECT_TRUE(posted);
}

// A pump in manual time: every wait moves the clock by its whole time-out
// after a real look at the engine's queue.
class ManualTimePump : public app::MessagePump {
 public:
  explicit ManualTimePump(rtl::ManualClock& c) : clock(c) {}
  void ProcessMessages() override { web::Engine::Instance().ProcessEvents(); }
  // It gives the engine a short real look at its events, then moves the manual clock by the whole
  // time-out, so each wait costs exactly timeoutMs of toolkit time.
  void WaitForMessage(DWORD timeoutMs) override {
    web::Engine::Instance().WaitForEvents(1);
    clock.Advance(timeoutMs);
  }
  rtl::ManualClock& clock;
};

// A real page is loaded first so that the engine process is running and its id is known.
TEST_F(ToolkitTest, LoadStreamGivesUpQuietlyWhenTheBlankPageNeverComes) {
  server.Page("/a.html", "<html><body>a</body></html>");
  ASSERT_TRUE(Load(server.Url("/a.html")));
  int engine = web::Engine::Instance().ProcessId();
  ASSERT_GT(engine, 0);
  // The clock starts at 50000, and elapsed manual time is measured from there.
  rtl::ManualClock clock(50000);
  ManualTimePump slow(clock);
  app::BrowserToolkit manual(slow);
  // Between SIGSTOP and SIGCONT only EXPECT checks are used, so a failure still lets the test
  // reach SIGCONT and resume the engine.
  kill(engine, SIGSTOP);  // the engine answers nothing while stopped
  rtl::SetClock(&clock);
  // With the engine stopped, the blank page never completes, and LoadStream must return after its
  // limit without throwing.
  EXPECT_NO_THROW(manual.LoadStream(browser, "<html><body><p id=n>never</p></body></html>"));
  // The real clock is restored before the checks, so the later WaitFor runs in real time.
  rtl::SetClock(nullptr);
  // Manual time must reach kBlankPageLimitMs but stay under 200 ms past it, so LoadStream stops
  // waiting soon after its limit.
  EXPECT_GE(clock.MonotonicMs() - 50000, app::BrowserToolkit::kBlankPageLimitMs);
  EXPECT_LT(clock.MonotonicMs() - 50000, app::BrowserToolkit::kBlankPageLimitMs + 200);
  kill(engine, SIGCONT);
  // The blank page arrives late; the stream was never loaded.
  ASSERT_TRUE(WaitFor([&] { return completed.size() == 2; }));
  EXPECT_EQ(completed.back(), "about:blank");
  EXPECT_FALSE(kit.ifawebelementexists(browser, u"n"));
}

// The box counts presses and clicks, so "2/2" means sendclick reached the translator browser with
// two full clicks.
TEST_F(ToolkitTest, SendClickReachesTheTranslatorPageTwice) {
  server.Page("/c.html",
              "<html><body style='margin:0'><div id=box style='width:300px;height:200px' "
              "onmousedown=\"this.dataset.d=(+this.dataset.d||0)+1\" onclick=\"this.dataset.c=(+this.dataset.c||0)+1;"
              "this.innerText=this.dataset.d+'/'+this.dataset.c\"></div></body></html>");
  ASSERT_TRUE(Load(server.Url("/c.html")));
  kit.SetTranslatorBrowser(&browser);
  rtl::ManualClock clock;
  // The manual clock stays set only for the duration of sendclick.
  rtl::SetClock(&clock);  // the half-second pauses pass in manual time
  kit.sendclick(40, 40);
  rtl::SetClock(nullptr);
  EXPECT_EQ(U(browser.Document().getElementById(u"box")->innerText()), "2/2");
}

LRESULT HostProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

// The memory holds the text plus a terminating zero in UTF-16 units; once SetClipboardData
// succeeds, the clipboard holds the handle.
void PutOnClipboard(const WideString& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  auto* p = static_cast<char16_t*>(GlobalLock(mem));
  std::copy(text.begin(), text.end(), p);
  p[text.size()] = 0;
  GlobalUnlock(mem);
  SetClipboardData(CF_UNICODETEXT, mem);
  CloseClipboard();
}

// The host popup is at screen (100,100), and the browser view fills it; the field covers the
// page's top-left 300x40 pixels, so screen (150,120) falls inside it.
TEST_F(ToolkitTest, ClickAndPasteReachTheFieldOfAVisibleControl) {
  WNDCLASSW wc;
  wc.lpfnWndProc = win::ProcFromFunctionW(HostProc);
  wc.lpszClassName = u"PasteHost";
  RegisterClassW(&wc);
  HWND host = CreateWindowExW(0, u"PasteHost", u"", WS_POPUP | WS_VISIBLE, 100, 100, 400, 200, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  HWND view = web::CreateBrowserView(browser, host, 0, 0, 400, 200);
  ASSERT_NE(view, nullptr);
  server.Page("/paste.html",
              "<html><body style='margin:0'><input id=f style='position:absolute;left:0;top:0;width:300px;"
              "height:40px'></body></html>");
  ASSERT_TRUE(Load(server.Url("/paste.html")));
  kit.mouseclick(100 + 50, 100 + 20);  // screen pixels of the field
  // Wait(0) delivers the click's messages, so the focus check sees their effect.
  kit.Wait(0);
  ASSERT_EQ(GetFocus(), view);
  PutOnClipboard(W("粘贴的 text"));
  // sendpaste handles its own key messages, so the field's value can be read right afterwards.
  kit.sendpaste();
  EXPECT_EQ(U(browser.Document().getElementById(u"f")->value()), "粘贴的 text");
  DestroyWindow(host);
}

}  // namespace
