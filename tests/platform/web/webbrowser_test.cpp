// The browser control against the real engine and a page server on loopback.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/codepage.h"
#include "platform/web/engine_impl.h"
#include "platform/web/web_fixture.h"
#include "platform/web/webbrowser.h"

using webtest::PageServer;
using webtest::PumpUntil;

namespace {

::testing::Environment* const g_engine = ::testing::AddGlobalTestEnvironment(new webtest::EngineEnvironment);

// W and U convert between UTF-8 std::string and the control's WideString through rtl, so tests
// write addresses and expected text in UTF-8 and compare them in UTF-8.
WideString W(const std::string& s) { return rtl::Utf8ToWide(s); }
std::string U(const WideString& s) { return rtl::WideToUtf8(s); }

// A control with its document-complete addresses recorded.
struct Recorded {
  // The control under test, owned by value so it lives and dies with this record.
  web::WebBrowser browser;
  // Addresses of every document-complete event in arrival order, converted to UTF-8; tests compare
  // whole sequences to catch missing or repeated events.
  std::vector<std::string> completed;
  Recorded() {
    // The handler captures this, so a Recorded must stay where it was built: a copy would keep
    // calling into the original's browser and list. It also checks that each event names this
    // control and its default dispatch, not some frame's.
    browser.OnDocumentComplete = [this](web::WebBrowser& sender, void* pDisp, const WideString& url) {
      EXPECT_EQ(&sender, &browser);
      EXPECT_EQ(pDisp, browser.DefaultDispatch());
      completed.push_back(U(url));
    };
  }
  // Navigates and waits for the next document-complete.
  bool Load(const std::string& url) {
    // The count is taken before navigating so the wait needs a new event, not one left over from
    // an earlier load; the result is whatever PumpUntil reports, true once a completion has
    // arrived.
    size_t before = completed.size();
    browser.Navigate(W(url));
    return PumpUntil([&] { return completed.size() > before; });
  }
};

// Each test gets a fresh page server and a fresh recorded control; members are destroyed in
// reverse order, so the control goes before the server it may still be talking to.
class BrowserTest : public ::testing::Test {
 protected:
  PageServer server;
  Recorded r;
};

// A navigation gives exactly one completion per load, carrying the final address, and the
// control's state moves from uninitialized to complete.
TEST_F(BrowserTest, NavigationCompletesOncePerLoadWithTheAddress) {
  server.Page("/a.html", "<html><head><title>A</title></head><body><p id=x>first</p></body></html>");
  server.Page("/b.html", "<html><body>second</body></html>");
  // Before any navigation the control reports uninitialized and has no document.
  EXPECT_EQ(r.browser.ReadyState(), web::READYSTATE_UNINITIALIZED);
  EXPECT_FALSE(r.browser.HasDocument());

  r.browser.Navigate(W(server.Url("/a.html")));
  // Navigate returns while the load is still running, so Busy is already true here.
  EXPECT_TRUE(r.browser.Busy());
  ASSERT_TRUE(PumpUntil([&] { return !r.completed.empty(); }));
  EXPECT_EQ(r.browser.ReadyState(), web::READYSTATE_COMPLETE);
  EXPECT_FALSE(r.browser.Busy());
  EXPECT_EQ(U(r.browser.LocationURL()), server.Url("/a.html"));
  // LocationName reports the page title, taken from the <title> element.
  EXPECT_EQ(U(r.browser.LocationName()), "A");

  // A second load: had the first one completed twice, its second event would
  // stand between the two.
  ASSERT_TRUE(r.Load(server.Url("/b.html")));
  EXPECT_EQ(r.completed, (std::vector<std::string>{server.Url("/a.html"), server.Url("/b.html")}));
}

// An address with host and port but no scheme is completed to http, so the recorded address equals
// the server's full URL.
TEST_F(BrowserTest, AddressWithoutSchemeIsLoadedOverHttp) {
  server.Page("/plain.html", "<html><body>plain</body></html>");
  std::string bare = "127.0.0.1:" + std::to_string(server.Port()) + "/plain.html";
  ASSERT_TRUE(r.Load(bare));
  EXPECT_EQ(r.completed.back(), server.Url("/plain.html"));
  EXPECT_TRUE(server.WasRequested("/plain.html"));
}

TEST_F(BrowserTest, LocalFileLoadsAsFileAddress) {
  std::string path = webtest::EngineEnvironment::TempFolder() + "/local page.html";
  std::ofstream(path) << "<html><body><b id=k>from disk</b></body></html>";
  ASSERT_TRUE(r.Load(path));
  EXPECT_EQ(r.completed.back(), "file://" + webtest::EngineEnvironment::TempFolder() + "/local%20page.html");
  EXPECT_EQ(U(r.browser.Document().getElementById(u"k")->innerText()), "from disk");
}

// OnBeforeNavigate2 fires both for the control's own Navigate and for a navigation the page starts
// itself, in the order they happen.
TEST_F(BrowserTest, BeforeNavigateIsRaisedForOwnAndPageStartedNavigations) {
  server.Page("/a.html", "<html><body><a id=l href=\"/b.html\">next</a></body></html>");
  server.Page("/b.html", "<html><body>b</body></html>");
  std::vector<std::string> before;
  r.browser.OnBeforeNavigate2 = [&](web::WebBrowser&, void* pDisp, const WideString& url, bool&) {
    EXPECT_EQ(pDisp, r.browser.DefaultDispatch());
    before.push_back(U(url));
  };
  ASSERT_TRUE(r.Load(server.Url("/a.html")));
  // Clicking the link makes the page start the navigation to /b.html, not the control.
  r.browser.Document().getElementById(u"l")->click();
  ASSERT_TRUE(PumpUntil([&] { return r.completed.size() == 2; }));
  EXPECT_EQ(before, (std::vector<std::string>{server.Url("/a.html"), server.Url("/b.html")}));
  EXPECT_EQ(r.completed.back(), server.Url("/b.html"));
}

// A handler that sets cancel stops the navigation before any request: the control is not busy
// afterwards, no completion is recorded for it and the server never sees the path.
TEST_F(BrowserTest, CancelledNavigateLoadsNothing) {
  server.Page("/blocked.html", "<html><body>blocked</body></html>");
  server.Page("/ok.html", "<html><body>ok</body></html>");
  r.browser.OnBeforeNavigate2 = [&](web::WebBrowser&, void*, const WideString& url, bool& cancel) {
    // Cancels only addresses containing "blocked", so the later load of /ok.html goes through the
    // same handler untouched.
    cancel = U(url).find("blocked") != std::string::npos;
  };
  r.browser.Navigate(W(server.Url("/blocked.html")));
  EXPECT_FALSE(r.browser.Busy());
  ASSERT_TRUE(r.Load(server.Url("/ok.html")));
  EXPECT_EQ(r.completed, std::vector<std::string>{server.Url("/ok.html")});
  EXPECT_FALSE(server.WasRequested("/blocked.html"));
}

// Body innerHTML comes back exactly as served; the root's outerHTML is checked only for its start
// and its last 7 characters, the length of "</html>".
TEST_F(BrowserTest, ReadsBodyAndRootMarkup) {
  server.Page("/m.html", "<html><head><title>M</title></head><body><p id=\"x\">hello <i>you</i></p></body></html>");
  ASSERT_TRUE(r.Load(server.Url("/m.html")));
  auto doc = r.browser.Document();
  EXPECT_EQ(U(doc.body().innerHTML()), "<p id=\"x\">hello <i>you</i></p>");
  std::string root = U(doc.documentElement().outerHTML());
  // rfind with position 0 is a starts-with test: it returns 0 only when root begins with the
  // prefix.
  EXPECT_EQ(root.rfind("<html><head><title>M</title></head><body>", 0), 0u) << root;
  EXPECT_EQ(root.substr(root.size() - 7), "</html>");
  EXPECT_EQ(U(doc.title()), "M");
  EXPECT_TRUE(doc.getElementById(u"x").has_value());
  EXPECT_FALSE(doc.getElementById(u"X").has_value());  // ids are exact
  EXPECT_FALSE(doc.getElementById(u"nothing").has_value());
}

// A control that has never loaded a page throws EBrowserError when asked for its document.
TEST_F(BrowserTest, DocumentOperationsWithoutDocumentRaise) {
  EXPECT_THROW(r.browser.Document(), web::EBrowserError);
}

// A form filled through all() is posted with fields in document order, the submit button's name
// and value included, the space sent as '+' and non-ASCII text as its percent-encoded UTF-8 bytes.
TEST_F(BrowserTest, FilledFormIsPostedWhenItsButtonIsClicked) {
  server.Page("/form.html",
              "<html><body><form method=post action=\"/submit\">"
              "<input type=text name=UserName id=user><input type=text name=note>"
              "<input type=submit id=go name=Go value=Send></form></body></html>");
  server.Page("/submit", "<html><body>thanks</body></html>");
  ASSERT_TRUE(r.Load(server.Url("/form.html")));
  auto doc = r.browser.Document();
  // all() finds this input by its id.
  auto user = doc.all(u"user");
  ASSERT_TRUE(user.has_value());
  user->setValue(u"li lei");
  // "NOTE" finds the input named "note": all() matches names in any case.
  doc.all(u"NOTE")->setValue(W("中文"));
  // "username" matches name=UserName, so reading back through another key shows the same element
  // got the value.
  EXPECT_EQ(U(doc.all(u"username")->value()), "li lei");
  doc.all(u"go")->click();
  ASSERT_TRUE(PumpUntil([&] { return r.completed.size() == 2; }));
  EXPECT_EQ(r.completed.back(), server.Url("/submit"));
  EXPECT_EQ(U(r.browser.Document().body().innerText()), "thanks");
  bool posted = false;
  // The server records every request, so the post is looked for among them rather than assumed to
  // be the last.
  for (auto& q : server.Requests()) {
    if (q.method == "POST" && q.path == "/submit") {
      posted = true;
      EXPECT_EQ(q.body, "UserName=li+lei&note=%E4%B8%AD%E6%96%87&Go=Send");
      EXPECT_EQ(q.contentType, "application/x-www-form-urlencoded");
    }
  }
  EXPECT_TRUE(posted);
}

// A form loaded from bytes in a given code page posts its text encoded in that code page, checked
// once for 936 and once for UTF-8.
TEST_F(BrowserTest, FormReadFromCodePageBytesPostsInThatCodePage) {
  server.Page("/submit", "<html><body>thanks</body></html>");
  struct Case {
    const char* what;
    UINT codePage;
    const char* body;
  };
  const Case cases[] = {
      {"GBK bytes", 936, "user=%D1%A7%D4%B1&Go=Send"},
      {"UTF-8 bytes", CP_UTF8, "user=%E5%AD%A6%E5%91%98&Go=Send"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round starts from a blank page so the stream replaces it and the previous round's
    // document is gone.
    ASSERT_TRUE(r.Load("about:blank"));
    // The action is the full server URL because a page loaded from a stream has the address
    // about:blank, against which a path alone would not reach the server.
    const std::string form = "<html><body><form method=post action=\"" + server.Url("/submit") +
                             "\"><input type=text name=user><input type=submit name=Go value=Send></form></body></html>";
    // For UTF-8 the markup is passed as is; otherwise it is converted to the process ANSI code
    // page bytes.
    const std::string bytes = c.codePage == CP_UTF8 ? form : std::string(rtl::Utf8ToAnsi(form));
    size_t before = r.completed.size();
    r.browser.LoadFromStream(bytes, c.codePage);
    ASSERT_TRUE(PumpUntil([&] { return r.completed.size() > before; }));
    auto doc = r.browser.Document();
    doc.all(u"user")->setValue(W("学员"));
    // The request count is taken before the click so only requests made after it are searched.
    before = server.Requests().size();
    // "go" finds the submit input by its name Go; it has no id.
    doc.all(u"go")->click();
    // The post, not a later request of the page (such as its icon).
    std::string posted;
    // The lambda keeps the body of the last matching post; while none has come, posted stays empty
    // and pumping goes on.
    ASSERT_TRUE(PumpUntil([&] {
      auto all = server.Requests();
      for (size_t i = before; i < all.size(); ++i)
        if (all[i].method == "POST" && all[i].path == "/submit") posted = all[i].body;
      return !posted.empty();
    }));
    EXPECT_EQ(posted, c.body);
  }
}

// One lookup through all() and the value it should find.
struct AllCase {
  const char16_t* key;
  const char* expectedValue;  // nullptr: no item
};

// all() finds an element by id or by name, in any letter case; of two elements sharing a name in
// different case the first in the document wins, and an empty key finds nothing.
TEST_F(BrowserTest, AllCollectionFindsItemsByIdOrNameInAnyCase) {
  server.Page("/all.html",
              "<html><body><input name=LoginName value=byname><input id=PassWord value=byid>"
              "<input name=twice value=first><input name=TWICE value=second></body></html>");
  ASSERT_TRUE(r.Load(server.Url("/all.html")));
  auto doc = r.browser.Document();
  const AllCase cases[] = {
      {u"LoginName", "byname"}, {u"loginname", "byname"}, {u"LOGINNAME", "byname"},
      {u"password", "byid"},    {u"PassWord", "byid"},    {u"twice", "first"},
      {u"Twice", "first"},      {u"missing", nullptr},    {u"", nullptr},
  };
  for (const auto& c : cases) {
    auto item = doc.all(c.key);
    if (!c.expectedValue) {
      EXPECT_FALSE(item.has_value()) << U(c.key);
      continue;
    }
    ASSERT_TRUE(item.has_value()) << U(c.key);
    EXPECT_EQ(U(item->value()), c.expectedValue) << U(c.key);
  }
}

// A held element handle fails once its element is removed, and a script that throws also surfaces
// as EBrowserError.
TEST_F(BrowserTest, ElementThatLeftTheDocumentRaises) {
  server.Page("/gone.html", "<html><body><div id=d>x</div></body></html>");
  ASSERT_TRUE(r.Load(server.Url("/gone.html")));
  auto d = r.browser.Document().getElementById(u"d");
  ASSERT_TRUE(d.has_value());
  // The element is removed by script so the earlier handle d is held across the change.
  r.browser.EvaluateJson("document.getElementById('d').remove()");
  EXPECT_THROW(d->innerText(), web::EBrowserError);
  EXPECT_THROW(r.browser.EvaluateJson("throw new Error('boom')"), web::EBrowserError);
}

// One way a page opens a new window.
struct NewWindowCase {
  const char* name;
  const char* page;    // markup of the opening page
  bool clickLink;      // the window is opened by clicking the link #l
};

// Runs the new-window test once per opener kind given to INSTANTIATE_TEST_SUITE_P.
class NewWindowTest : public BrowserTest, public ::testing::WithParamInterface<NewWindowCase> {};

// The handler records each requested address and cancels every one; the script case opens while
// the page loads, the link case only after the click.
TEST_P(NewWindowTest, IsReportedAndCancellingOpensNothing) {
  server.Page("/opener.html", GetParam().page);
  server.Page("/popup.html", "<html><body>popup</body></html>");
  server.Page("/after.html", "<html><body>after</body></html>");
  std::vector<std::string> requested;
  r.browser.OnNewWindow2 = [&](web::WebBrowser&, const WideString& url, bool& cancel) {
    requested.push_back(U(url));
    cancel = true;
  };
  ASSERT_TRUE(r.Load(server.Url("/opener.html")));
  if (GetParam().clickLink) r.browser.Document().getElementById(u"l")->click();
  ASSERT_TRUE(PumpUntil([&] { return !requested.empty(); }));
  // Exactly one request: the relative 'popup.html' resolves against /opener.html to the server's
  // /popup.html.
  EXPECT_EQ(requested, std::vector<std::string>{server.Url("/popup.html")});
  // The control itself stays on its page and goes on working.
  EXPECT_EQ(U(r.browser.LocationURL()), server.Url("/opener.html"));
  // A further full load gives a cancelled popup time to show up as a request if it had been made.
  ASSERT_TRUE(r.Load(server.Url("/after.html")));
  EXPECT_FALSE(server.WasRequested("/popup.html"));
}

// Each instance is named from NewWindowCase::name, giving test names ending in script and link.
INSTANTIATE_TEST_SUITE_P(
    Openers, NewWindowTest,
    ::testing::Values(
        NewWindowCase{"script", "<html><body><script>window.open('popup.html','w');</script></body></html>", false},
        NewWindowCase{"link", "<html><body><a id=l href=\"/popup.html\" target=_blank>go</a></body></html>", true}),
    [](const auto& info) { return std::string(info.param.name); });

// When the handler leaves cancel untouched, the new window goes ahead and the server receives the
// popup's request.
TEST_F(BrowserTest, NewWindowNotCancelledOpensTheAddress) {
  server.Page("/opener.html", "<html><body><script>window.open('/popup.html');</script></body></html>");
  server.Page("/popup.html", "<html><body>popup</body></html>");
  bool asked = false;
  r.browser.OnNewWindow2 = [&](web::WebBrowser&, const WideString&, bool&) { asked = true; };
  ASSERT_TRUE(r.Load(server.Url("/opener.html")));
  ASSERT_TRUE(PumpUntil([&] { return asked; }));
  ASSERT_TRUE(PumpUntil([&] { return server.WasRequested("/popup.html"); }));
}

// Bytes handed to LoadFromStream replace the blank page, keep the address about:blank and give one
// more completion for it.
TEST_F(BrowserTest, StreamOfChineseTextIsShownUnderBlankAddress) {
  ASSERT_TRUE(r.Load("about:blank"));
  EXPECT_EQ(r.completed.back(), "about:blank");
  // Bytes in the process ANSI code page (GBK), as the program hands them over.
  AnsiString bytes = rtl::Utf8ToAnsi("<html><body><p id=t>中文字幕，你好</p></body></html>");
  // Conversion must change the length, otherwise the bytes could equal their UTF-8 form and the
  // test would not show that they were decoded from the ANSI code page.
  ASSERT_NE(bytes.size(), std::string("<html><body><p id=t>中文字幕，你好</p></body></html>").size());
  // No code page is given here, unlike the calls that pass one.
  r.browser.LoadFromStream(bytes);
  ASSERT_TRUE(PumpUntil([&] { return r.completed.size() == 2; }));
  EXPECT_EQ(r.completed.back(), "about:blank");
  EXPECT_EQ(U(r.browser.LocationURL()), "about:blank");
  EXPECT_EQ(r.browser.ReadyState(), web::READYSTATE_COMPLETE);
  EXPECT_EQ(U(r.browser.Document().getElementById(u"t")->innerText()), "中文字幕，你好");
  // Exactly one completion: the next load's event follows directly.
  server.Page("/next.html", "<html><body>n</body></html>");
  ASSERT_TRUE(r.Load(server.Url("/next.html")));
  // Two about:blank entries, one for the blank load and one for the stream, then the next page.
  EXPECT_EQ(r.completed, (std::vector<std::string>{"about:blank", "about:blank", server.Url("/next.html")}));
}

// One way of handing page bytes over, with the code page passed to LoadFromStream; 0 passes none.
struct CharsetCase {
  const char* name;
  std::string bytes;
  UINT codePage;
};

// The stream's encoding is taken from a declared meta charset, from the leading UTF-8 mark, from
// the process ANSI code page when 0 is passed, or from the code page given.
TEST_F(BrowserTest, StreamEncodingFollowsMarkCharsetOrGivenCodePage) {
  const std::string text = "<html><head><meta charset=\"utf-8\"></head><body><p id=t>字幕</p></body></html>";
  const CharsetCase cases[] = {
      {"declared utf-8", text, 0},
      {"utf-8 mark", "\xEF\xBB\xBF<html><body><p id=t>字幕</p></body></html>", 0},
      {"ansi default", rtl::Utf8ToAnsi("<html><body><p id=t>字幕</p></body></html>"), 0},
      {"given code page", rtl::Utf8ToAnsi("<html><body><p id=t>字幕</p></body></html>"), 936},
  };
  ASSERT_TRUE(r.Load("about:blank"));
  // Each case loads over the previous one; counting completions before it makes the wait need this
  // case's own event.
  for (const auto& c : cases) {
    size_t before = r.completed.size();
    r.browser.LoadFromStream(c.bytes, c.codePage);
    ASSERT_TRUE(PumpUntil([&] { return r.completed.size() > before; })) << c.name;
    EXPECT_EQ(U(r.browser.Document().getElementById(u"t")->innerText()), "字幕") << c.name;
  }
}

// An address on a port nothing listens on still ends in one completion carrying that address, with
// the control complete and idle.
TEST_F(BrowserTest, DeadAddressStillCompletes) {
  std::string dead = "http://127.0.0.1:" + std::to_string(webtest::ClosedPort()) + "/nothing.html";
  ASSERT_TRUE(r.Load(dead));
  EXPECT_EQ(r.completed, std::vector<std::string>{dead});
  EXPECT_EQ(U(r.browser.LocationURL()), dead);
  EXPECT_EQ(r.browser.ReadyState(), web::READYSTATE_COMPLETE);
  EXPECT_FALSE(r.browser.Busy());
}

// The page writes its answer 300 ms after the input event, so the first read is empty and only
// polling sees it.
TEST_F(BrowserTest, ScriptFilledResultIsSeenByPollingInnerText) {
  // The page answers a written value a little later, as a translator page does.
  server.Page("/t.html",
              "<html><body><textarea id=inputoriginal></textarea><div id=transtarget></div><script>"
              "document.getElementById('inputoriginal').addEventListener('input', function(){"
              "  var v = this.value;"
              "  setTimeout(function(){ document.getElementById('transtarget').innerText = '[' + v + ']'; }, 300);"
              "});</script></body></html>");
  ASSERT_TRUE(r.Load(server.Url("/t.html")));
  auto doc = r.browser.Document();
  // setValue must raise the page's input event, since that is what starts the delayed write.
  doc.all(u"inputoriginal")->setValue(u"hello");
  EXPECT_EQ(U(doc.all(u"transtarget")->innerText()), "");
  // Read every 100 ms, as the translator driver does, at most 30 times.
  std::string seen;
  // At most 30 polls of 100 ms, about 3 seconds, stopping at the first non-empty text.
  for (int polls = 0; polls < 30 && seen.empty(); ++polls) {
    webtest::PumpFor(100);
    seen = U(doc.all(u"transtarget")->innerText());
  }
  EXPECT_EQ(seen, "[hello]");
}

// One silent setting and the confirm() result it should give.
struct DialogCase {
  bool silent;
  const char* expected;  // what the page wrote after its confirm()
};

// With silent on, dialogs are not reported and confirm() is answered false ("no"); with it off,
// OnScriptDialog gets both dialogs in order and confirm() is answered as OK ("yes").
TEST_F(BrowserTest, ScriptDialogsAreAnsweredSilentlyOrAsOk) {
  server.Page("/d.html",
              "<html><body><div id=r></div><script>alert('hi');"
              "document.getElementById('r').innerText = confirm('sure?') ? 'yes' : 'no';</script></body></html>");
  // The same control and page are reused for both settings; the handler is replaced each round so
  // dialogs counts only this round.
  for (const DialogCase c : {DialogCase{true, "no"}, DialogCase{false, "yes"}}) {
    r.browser.SetSilent(c.silent);
    std::vector<std::string> dialogs;
    r.browser.OnScriptDialog = [&](web::WebBrowser&, const WideString& kind, const WideString& msg) {
      dialogs.push_back(U(kind) + ":" + U(msg));
    };
    ASSERT_TRUE(r.Load(server.Url("/d.html")));
    auto result = r.browser.Document().getElementById(u"r");
    // On failure the message carries the markup, address and completion count to show which page
    // was loaded.
    ASSERT_TRUE(result.has_value()) << U(r.browser.Document().documentElement().outerHTML()) << " "
                                    << U(r.browser.LocationURL()) << " " << r.completed.size();
    EXPECT_EQ(U(result->innerText()), c.expected);
    // The result of this wait is not asserted; when silent the condition holds at once.
    PumpUntil([&] { return c.silent || dialogs.size() == 2; }, 5000);
    if (c.silent) EXPECT_TRUE(dialogs.empty());
    else EXPECT_EQ(dialogs, (std::vector<std::string>{"alert:hi", "confirm:sure?"}));
  }
}

// The status text follows the mouse: over the link it is the link's full address, off it the empty
// string.
TEST_F(BrowserTest, StatusTextFollowsTheLinkUnderTheMouse) {
  server.Page("/s.html",
              "<html><body style='margin:0'><a id=l href='/target.html' "
              "style='display:block;width:200px;height:50px'>link</a></body></html>");
  ASSERT_TRUE(r.Load(server.Url("/s.html")));
  std::vector<std::string> texts;
  r.browser.OnStatusTextChange = [&](web::WebBrowser&, const WideString& t) { texts.push_back(U(t)); };
  // (20, 20) is inside the 200 by 50 block link at the top left; (20, 300) below is off it.
  r.browser.MouseMove(20, 20);
  ASSERT_TRUE(PumpUntil([&] { return !texts.empty(); }));
  EXPECT_EQ(texts.back(), server.Url("/target.html"));
  r.browser.MouseMove(20, 300);
  ASSERT_TRUE(PumpUntil([&] { return texts.size() >= 2; }));
  EXPECT_EQ(texts.back(), "");
}

// ClickAt and KeyStroke act on the page synchronously: the click handler's text is read back with
// no pumping in between.
TEST_F(BrowserTest, SynthesisedClickAndTypingReachTheFocusedField) {
  server.Page("/in.html",
              "<html><body style='margin:0'><input id=f style='position:absolute;left:10px;top:10px;"
              "width:200px;height:30px'><div id=c></div><script>"
              "document.getElementById('f').addEventListener('click',function(){document.getElementById('c')"
              ".innerText='clicked';});</script></body></html>");
  ASSERT_TRUE(r.Load(server.Url("/in.html")));
  r.browser.ClickAt(50, 25);
  auto doc = r.browser.Document();
  EXPECT_EQ(U(doc.getElementById(u"c")->innerText()), "clicked");
  // 'A' with shift types "A"; 'B' without modifiers types "b", giving "Ab" before the paste.
  r.browser.KeyStroke('A', web::MOD_SHIFT_KEY);
  r.browser.KeyStroke('B');
  r.browser.Paste(W("中文"));
  // The back space removes the second pasted character, leaving "Ab中".
  r.browser.KeyStroke(0x08);  // back space removes the last character
  EXPECT_EQ(U(doc.getElementById(u"f")->value()), "Ab中");
}

// Render draws the page at the size set with SetSize; pixels are read as Row(y)[x] in 0xRRGGBB
// form.
TEST_F(BrowserTest, PageIsDrawnAtTheControlSize) {
  server.Page("/p.html",
              "<html><body style='margin:0;background:#ffffff'>"
              "<div style='position:absolute;left:0;top:0;width:100px;height:50px;background:#ff0000'></div>"
              "<div style='position:absolute;left:100px;top:50px;width:60px;height:30px;background:#0000ff'></div>"
              "</body></html>");
  // The size is set before loading so the page is laid out at 320 by 200.
  r.browser.SetSize(320, 200);
  ASSERT_TRUE(r.Load(server.Url("/p.html")));
  gdi::Surface s;
  ASSERT_TRUE(r.browser.Render(s));
  ASSERT_EQ(s.width, 320);
  ASSERT_EQ(s.height, 200);
  // (10, 10) is in the red 100 by 50 block, (120, 60) in the blue block spanning x 100 to 160 and
  // y 50 to 80, and (300, 150) on the white background.
  EXPECT_EQ(s.Row(10)[10], 0xFF0000u);
  EXPECT_EQ(s.Row(60)[120], 0x0000FFu);
  EXPECT_EQ(s.Row(150)[300], 0xFFFFFFu);
}

// A response sent as an attachment is saved into the chosen folder under its given file name
// instead of being shown: no document-complete fires and the control ends idle.
TEST_F(BrowserTest, NonPageAddressIsDownloadedIntoTheChosenFolder) {
  std::string folder = webtest::EngineEnvironment::TempFolder() + "/downloads";
  std::filesystem::create_directories(folder);
  // 100000 bytes, so that the whole content, not just a first piece, is checked on disk.
  std::string data(100000, 'v');
  server.Page("/video.mp4", data, "application/octet-stream", "attachment; filename=\"video.mp4\"");
  r.browser.SetDownloadFolder(W(folder));
  std::string done;
  r.browser.OnDownloadComplete = [&](web::WebBrowser&, const WideString& url, const WideString& path, bool ok) {
    EXPECT_TRUE(ok);
    EXPECT_EQ(U(url), server.Url("/video.mp4"));
    done = U(path);
  };
  r.browser.Navigate(W(server.Url("/video.mp4")));
  ASSERT_TRUE(PumpUntil([&] { return !done.empty(); }));
  EXPECT_EQ(done, folder + "/video.mp4");
  std::ifstream in(done, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, data);
  EXPECT_FALSE(r.browser.Busy());
  EXPECT_TRUE(r.completed.empty());
}

// A control destroyed while its navigation is pending must never run its handler, and other
// controls go on loading normally.
TEST_F(BrowserTest, ControlGoneBeforeItsReplyLeavesOthersWorking) {
  server.Page("/slow.html", "<html><body>slow</body></html>");
  server.Page("/b.html", "<html><body>b</body></html>");
  {
    web::WebBrowser shortLived;
    shortLived.OnDocumentComplete = [](web::WebBrowser&, void*, const WideString&) { FAIL() << "control is gone"; };
    shortLived.Navigate(W(server.Url("/slow.html")));
  }
  ASSERT_TRUE(r.Load(server.Url("/b.html")));
  // Extra time for a late reply to the destroyed control to arrive and fail the test.
  webtest::PumpFor(200);
  EXPECT_EQ(r.completed, std::vector<std::string>{server.Url("/b.html")});
}

// A control whose page is made ahead of its first navigation: the page is
// there with nothing loaded into it (no document, no event, no request) until
// the navigation, which then loads into it as into any other page.
TEST_F(BrowserTest, PreparedPageLoadsNothingUntilItIsNavigated) {
  // Prepare makes the page asynchronously: it returns with the control idle and HasPage turns true
  // only after pumping.
  server.Page("/a.html", "<html><body>a</body></html>");
  server.Page("/b.html", "<html><body>b</body></html>");
  Recorded p;
  EXPECT_FALSE(p.browser.HasPage());
  p.browser.Prepare();
  EXPECT_FALSE(p.browser.Busy());
  ASSERT_TRUE(PumpUntil([&] { return p.browser.HasPage(); }));
  // Given the time a load would take, nothing comes.
  ASSERT_TRUE(r.Load(server.Url("/b.html")));
  webtest::PumpFor(300);
  EXPECT_TRUE(p.completed.empty());
  EXPECT_FALSE(p.browser.HasDocument());
  EXPECT_FALSE(p.browser.Busy());
  EXPECT_EQ(p.browser.ReadyState(), web::READYSTATE_UNINITIALIZED);
  EXPECT_TRUE(p.browser.LocationURL().empty());
  EXPECT_FALSE(server.WasRequested("/a.html"));
  // Asked again, the page stays as it is.
  p.browser.Prepare();
  EXPECT_TRUE(p.browser.HasPage());
  ASSERT_TRUE(p.Load(server.Url("/a.html")));
  EXPECT_EQ(p.completed, std::vector<std::string>{server.Url("/a.html")});
  EXPECT_EQ(U(p.browser.Document().body().innerText()), "a");
  // Exactly one request of /a.html shows that neither Prepare fetched it nor did the navigation
  // fetch it twice.
  size_t requestsOfA = 0;
  for (const auto& q : server.Requests()) requestsOfA += q.path == "/a.html";
  EXPECT_EQ(requestsOfA, 1u);
  // Prepared again with a document, it keeps the document.
  p.browser.Prepare();
  webtest::PumpFor(200);
  EXPECT_TRUE(p.browser.HasDocument());
  EXPECT_EQ(U(p.browser.LocationURL()), server.Url("/a.html"));
  EXPECT_EQ(p.completed.size(), 1u);
}

// Commands sent together are answered in the order sent; the first one that
// fails is reported by its name, and the engine answers the next call as
// before (the answers still to come of that batch are dropped).
TEST(EngineCommandsTest, SentTogetherAreAnsweredInOrderUpToTheFirstFailure) {
  // Works at the engine-implementation level, which must be started before commands are sent.
  auto& engine = web::Engine::Instance().Impl();
  engine.EnsureStarted();
  using Commands = std::vector<web::EngineImpl::Command>;
  // Each case is a batch of method names with Json parameters, and the name of the command
  // expected to fail.
  const struct {
    const char* name;
    Commands commands;
    std::string failure;  // "" : all answer
  } cases[] = {
      {"all answer", {{"Browser.getVersion", web::Json::object()}, {"Target.getTargets", web::Json::object()}}, ""},
      {"the second fails",
       {{"Target.getTargets", web::Json::object()},
        {"Target.noSuchCommand", web::Json::object()},
        {"Browser.getVersion", web::Json::object()}},
       "Target.noSuchCommand"},
      {"the first fails",
       {{"Target.closeTarget", {{"targetId", "no-such-target"}}}, {"Browser.getVersion", web::Json::object()}},
       "Target.closeTarget"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.failure.empty()) {
      // Answers come back one per command, indexed like the commands; only the first two are
      // checked because both all-answer batches are identified by them.
      std::vector<web::Json> results = engine.CallRunningAll(c.commands);
      ASSERT_EQ(results.size(), c.commands.size());
      // Each answer is its own command's.
      EXPECT_TRUE(results[0].contains("product"));
      EXPECT_TRUE(results[1].contains("targetInfos"));
    } else {
      try {
        engine.CallRunningAll(c.commands);
        ADD_FAILURE() << "no failure reported";
      } catch (const web::EBrowserError& e) {
        // The error message must begin with the failing command's name followed by a colon.
        EXPECT_EQ(std::string(e.what()).rfind(c.failure + ":", 0), 0u) << e.what();
      }
    }
    // After each batch, a single call gets its own answer, so answers dropped from a failed batch
    // are not mistaken for it.
    EXPECT_TRUE(engine.CallRunning("Browser.getVersion").contains("product"));
  }
}

// A cookie set by script in one control is visible to another: both share one engine profile.
TEST_F(BrowserTest, CookiesAreSharedBetweenControls) {
  server.Page("/set.html", "<html><body><script>document.cookie='member=42; path=/';</script></body></html>");
  server.Page("/get.html", "<html><body>get</body></html>");
  ASSERT_TRUE(r.Load(server.Url("/set.html")));
  Recorded other;
  ASSERT_TRUE(other.Load(server.Url("/get.html")));
  // EvaluateJson returns the result as JSON text, so a string value comes back in quotes.
  EXPECT_EQ(other.browser.EvaluateJson("document.cookie"), "\"member=42\"");
}

// On start the engine removes leftover profile folders whose lock names a process that is gone; it
// keeps folders with a live or missing lock and folders whose names do not start with "profile-".
TEST_F(BrowserTest, StartRemovesProfilesOfEnginesThatAreGone) {
  namespace fs = std::filesystem;
  auto& engine = web::Engine::Instance();
  engine.EnsureStarted();
  fs::path base = fs::path(engine.ProfileFolder()).parent_path();
  // Shut down first so the folders below exist when the next start makes its sweep.
  engine.Shutdown();
  pid_t child = fork();
  if (child == 0) _exit(0);
  // The child has exited and been reaped, so its id names no running process.
  waitpid(child, nullptr, 0);  // a process id that no longer runs
  // Folder names of this process only: other test programs share the base.
  const std::string me = std::to_string(getpid());
  const struct {
    std::string folder;
    std::string lock;  // "" : no lock at all
    bool kept;
  } cases[] = {
      {"profile-test-dead-" + me, "host-" + std::to_string(child), false},
      {"profile-test-live-" + me, "host-" + me, true},
      {"profile-test-nolock-" + me, "", true},
      {"other-test-dead-" + me, "host-" + std::to_string(child), true},
  };
  for (const auto& c : cases) {
    fs::create_directories(base / c.folder);
    // The lock is a symbolic link whose target, not a file content, names the host process.
    if (!c.lock.empty()) fs::create_symlink(c.lock, base / c.folder / "SingletonLock");
  }
  engine.EnsureStarted();
  for (const auto& c : cases) {
    EXPECT_EQ(fs::exists(base / c.folder), c.kept) << c.folder;
    // Every planted folder is removed afterwards whether or not the engine kept it.
    fs::remove_all(base / c.folder);
  }
  // The sweep leaves the running engine's own profile in place.
  EXPECT_TRUE(fs::exists(engine.ProfileFolder()));
}

// Work asked of a control before the engine has answered: each call returns
// at once, and the work is carried out once the engine is up.
TEST_F(BrowserTest, WorkAskedBeforeTheEngineAnswersIsCarriedOutOnceItDoes) {
  // Each case starts with the engine shut down, so every call on the control is made before the
  // engine answers.
  server.Page("/a.html", "<html><body>a</body></html>");
  server.Page("/b.html", "<html><body>b</body></html>");
  auto& engine = web::Engine::Instance();
  const std::string a = server.Url("/a.html"), b = server.Url("/b.html");
  struct Case {
    const char* name;
    std::function<void(web::WebBrowser&)> ask;
    // Busy must already reflect the pending work although nothing has reached the engine.
    bool busy;                           // right after asking
    std::vector<std::string> completed;  // document-complete addresses
    std::string text;                    // the document's text afterwards ("" : no document)
  };
  const Case cases[] = {
      {"a navigation", [&](web::WebBrowser& w) { w.Navigate(W(a)); }, true, {a}, "a"},
      {"the last of two navigations", [&](web::WebBrowser& w) { w.Navigate(W(a)); w.Navigate(W(b)); }, true, {b}, "b"},
      {"a navigation stopped before it began", [&](web::WebBrowser& w) { w.Navigate(W(a)); w.Stop(); }, false, {}, ""},
      {"the page made ahead", [&](web::WebBrowser& w) { w.Prepare(); }, false, {}, ""},
      {"a navigation into the page made ahead", [&](web::WebBrowser& w) { w.Prepare(); w.Navigate(W(a)); }, true, {a}, "a"},
      {"bytes shown after the blank page",
       [&](web::WebBrowser& w) {
         w.Navigate(u"about:blank");
         // The bytes wait for the blank page's completion, so the stream gives a second
         // about:blank completion rather than replacing the navigation.
         w.LoadFromStreamWhenComplete("<html><body>bytes</body></html>", CP_UTF8, 10000);
       },
       true, {"about:blank", "about:blank"}, "bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.Shutdown();
    Recorded page;
    c.ask(page.browser);
    // Started is still false, so the calls returned before the engine came up.
    EXPECT_FALSE(engine.Started());  // the calls did not wait for the engine
    EXPECT_EQ(page.browser.Busy(), c.busy);
    // Waits for at least the expected completions and for the control to be idle; for cases
    // expecting none the first part holds at once.
    ASSERT_TRUE(PumpUntil([&] { return page.completed.size() >= c.completed.size() && !page.browser.Busy(); }));
    if (c.completed.empty()) {
      // Given the time a load would take, nothing comes.
      ASSERT_TRUE(r.Load(server.Url("/b.html")));
      webtest::PumpFor(300);
    }
    EXPECT_EQ(page.completed, c.completed);
    if (c.text.empty()) {
      EXPECT_FALSE(page.browser.HasDocument());
    } else {
      ASSERT_TRUE(page.browser.HasDocument());
      EXPECT_EQ(U(page.browser.Document().body().innerText()), c.text);
    }
  }
}

// An engine that takes its time to start (the real one behind a pause) is shut
// down while a control waits for it: nothing of it stays, the control's
// navigation ends without a document, and the engine starts again on next use.
TEST_F(BrowserTest, ShutdownWhileTheEngineStartsLeavesNothingBehind) {
  // SlowEngineStart delays the engine's start while it lives, so the shutdown below lands while
  // the process exists but is not yet ready.
  server.Page("/a.html", "<html><body>a</body></html>");
  auto& engine = web::Engine::Instance();
  engine.Shutdown();
  {
    webtest::SlowEngineStart slow;
    Recorded page;
    page.browser.Navigate(W(server.Url("/a.html")));
    // Waits for the engine process to appear and gives its id.
    const int pid = webtest::WaitForEngineProcess();
    const std::string profile = engine.ProfileFolder();
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(engine.Started());
    const auto before = std::chrono::steady_clock::now();
    engine.Shutdown();
    // Not the polite close with its wait: the engine was not listening yet.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_FALSE(engine.Running());
    // kill with signal 0 only checks the process; -1 means it no longer exists.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_FALSE(std::filesystem::exists(profile)) << profile;
    // The pending navigation ends with no document and no request made to the server.
    EXPECT_TRUE(PumpUntil([&] { return !page.browser.Busy(); }, 5000));
    EXPECT_FALSE(page.browser.HasDocument());
    EXPECT_FALSE(server.WasRequested("/a.html"));
  }
  // After the block the engine starts again on first use and serves a normal load.
  ASSERT_TRUE(r.Load(server.Url("/a.html")));
  EXPECT_EQ(U(r.browser.Document().body().innerText()), "a");
}

// An engine process killed from outside is noticed: controls lose their document, and the next
// load starts a new engine whose Generation is higher.
TEST_F(BrowserTest, EngineThatDiedIsStartedAgain) {
  server.Page("/a.html", "<html><body>a</body></html>");
  ASSERT_TRUE(r.Load(server.Url("/a.html")));
  auto& engine = web::Engine::Instance();
  uint64_t generation = engine.Generation();
  ASSERT_GT(engine.ProcessId(), 0);
  // SIGKILL cannot be caught, so the engine gets no chance to close itself.
  kill(engine.ProcessId(), SIGKILL);
  ASSERT_TRUE(PumpUntil([&] { return !engine.Running() && !r.browser.HasDocument(); }));
  ASSERT_TRUE(r.Load(server.Url("/a.html")));
  EXPECT_GT(engine.Generation(), generation);
  EXPECT_EQ(U(r.browser.Document().body().innerText()), "a");
}

}  // namespace
