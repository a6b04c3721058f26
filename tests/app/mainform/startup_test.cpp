// The program's start as a user meets it: the main window is up and
// activated before the browser engine has answered, the start pages load
// behind it and their documents are there for the workflows afterwards,
// closing during the engine's start leaves nothing behind, and keys pressed
// while the program waits are handled as when it is idle.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/frmMain.h"
#include "platform/web/engine.h"
#include "platform/web/web_fixture.h"
#include "platform/win/winapi.h"
#include "program_units.h"
#include "sample_site_test.h"
#include "services/maker/sample_site.h"

namespace {

// The control that has the focus (the edit part of a combo box counts as the
// combo box).
TWinControl* FocusedControl() {
  HWND h = GetFocus();
  TWinControl* c = FindControl(h);
  return c ? c : FindControl(GetParent(h));
}

::testing::Environment* const g_engine = ::testing::AddGlobalTestEnvironment(new webtest::EngineEnvironment);

class Startup : public mainformtest::SampleSiteTest {
 protected:
  void SetUp() override {
    // As at a launch: no engine is running yet.
    web::Engine::Instance().Shutdown();
    StartUnits();
  }
  TMainform* Launch() {
    Application->CreateForm(Mainform);
    f_ = Mainform;
    f_->Show();
    // Showing the window activates it; had the activation waited for the
    // engine, the engine would have answered by now.
    engineAnsweredAtShow_ = web::Engine::Instance().Started();
    Application->ProcessMessages();
    return f_;
  }
  std::vector<TWebBrowser*> StartPages() const {
    return {f_->updateitweb, f_->termsweb, f_->sponserWeb, f_->updateweb, f_->infoweb, f_->fanyiweb, f_->loginweb};
  }
  bool Until(const std::function<bool()>& done, DWORD ms = 20000) { return mainformtest::LoopUntil(f_, done, ms); }

  TMainform* f_ = nullptr;
  bool engineAnsweredAtShow_ = true;
};

TEST_F(Startup, TheWindowIsUpBeforeTheEngineAndThePagesLoadBehindIt) {
  TMainform* f = Launch();
  // The activation has run whole without waiting for the engine.
  ASSERT_EQ(f->ActivationCount(), 1);
  EXPECT_TRUE(IsWindowVisible(f->Handle()));
  EXPECT_FALSE(engineAnsweredAtShow_);
  for (TWebBrowser* b : StartPages()) {
    EXPECT_TRUE(b->Busy()) << b->Name();
    EXPECT_FALSE(b->HasDocument()) << b->Name();
  }
  EXPECT_TRUE(f->intial_timer->Enabled());
  // Behind it the pages load, each to its address; the member-login page
  // gets its blank page and then the form.
  const std::string maker = site_->base + "/vedorir/program/";
  const struct {
    TWebBrowser* browser;
    std::string url;
  } landings[] = {{f->updateitweb, maker + "updateit.asp"}, {f->termsweb, maker + "terms.asp"},
                  {f->sponserWeb, maker + "sponser.asp"},   {f->updateweb, maker + "update.asp"},
                  {f->infoweb, maker + "info.asp"},         {f->fanyiweb, maker + "info.asp"}};
  for (const auto& l : landings)
    EXPECT_TRUE(Until([&] { return !l.browser->Busy() && l.browser->LocationURL() == rtl::Utf8ToWide(l.url); }))
        << l.url << " " << rtl::WideToUtf8(l.browser->LocationURL());
  ASSERT_TRUE(Until([&] { return loginPageLoads >= 2 && !f->loginweb->Busy(); }));
  EXPECT_EQ(loginPageLoads, 2);
  // What the workflows read of them is there.
  EXPECT_TRUE(f->loginweb->Document().all(u"rancode").has_value());
  EXPECT_TRUE(f->ifawebelementexists(f->loginweb, u"username"));
  for (const auto& l : landings)
    EXPECT_TRUE(app::BrowserToolkit::testHtmlFinished(f->getpurewebcode(l.browser))) << l.url;
}

TEST_F(Startup, ClosingWhileTheEngineStartsLeavesNothingBehind) {
  auto& engine = web::Engine::Instance();
  {
    webtest::SlowEngineStart slow;  // surely still starting when the window closes
    Launch();
    const int pid = webtest::WaitForEngineProcess();
    const std::string profile = engine.ProfileFolder();
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(engine.Started());  // still starting
    // The user closes the window at once; the program's units end.
    f_->Close();
    Application->ProcessMessages();
    units_.reset();
    EXPECT_FALSE(engine.Running());
    EXPECT_EQ(::kill(pid, 0), -1);  // the engine is gone (and was collected)
    EXPECT_FALSE(std::filesystem::exists(profile)) << profile;
  }
  // The next program starts its engine afresh.
  StartUnits();
  TMainform* f = Launch();
  EXPECT_TRUE(Until([&] { return f->infoweb->HasDocument() && !f->infoweb->Busy(); }));
}

// The catalogue's browser gets its page at the first activation, while the
// catalogue timer runs, and loads nothing before the timer fires; then the
// catalogue is asked for once and the tree filled from it.
TEST_F(Startup, TheCatalogueBrowserIsMadeReadyWhileTheCatalogueTimerRuns) {
  const size_t logFrom = site_->log.str().size();
  auto requests = [&](const std::string& what) {
    const std::string log = site_->log.str().substr(logFrom);
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  };
  TMainform* f = Launch();
  ASSERT_TRUE(f->intial_timer->Enabled());
  // The timer is held here, so that the page is seen ready before it fires
  // however long the engine takes on a busy machine.
  f->intial_timer->SetEnabled(false);
  ASSERT_TRUE(Until([&] { return f->courseWeb->Browser().HasPage(); }));
  EXPECT_FALSE(f->courseWeb->HasDocument());
  EXPECT_FALSE(f->courseWeb->Busy());
  EXPECT_EQ(requests("cat1.asp"), 0u);
  f->intial_timer->SetEnabled(true);
  ASSERT_TRUE(Until([&] { return f->courseTreeview->Items()->Count() > 1 && !f->messagepanel->Visible(); }));
  EXPECT_FALSE(f->intial_timer->Enabled());
  EXPECT_EQ(requests("\"GET /vedorir/program/cat1.asp?upid=0\" 200"), 1u) << site_->log.str().substr(logFrom);
  EXPECT_EQ(f->courseTreeview->Items()->GetFirstNode()->Text(), WideString(u"在线字幕库"));
}

// Keys pressed while the program waits (here a wait of the toolkit, as for
// a page or the translator) are the application's: Tab and Shift+Tab move
// the focus through the window's controls.
TEST_F(Startup, TabDuringAWaitMovesTheFocus) {
  TMainform* f = Launch();
  ASSERT_TRUE(Until([&] { return !f->intial_timer->Enabled() && !f->messagepanel->Visible(); }));
  HWND edit = f->searchCourse_edit->Handle();
  f->searchCourse_edit->SetFocus();
  ASSERT_EQ(GetFocus(), edit);
  const struct {
    const char* name;
    bool shift;
    bool onEdit;  // where the focus is afterwards
  } steps[] = {{"Tab leaves the edit", false, false}, {"Shift+Tab comes back", true, true}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.shift) keybd_event(VK_SHIFT, 0, 0, 0);
    keybd_event(VK_TAB, 0, 0, 0);
    keybd_event(VK_TAB, 0, KEYEVENTF_KEYUP, 0);
    if (s.shift) keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
    f->Wait(100);
    EXPECT_EQ(GetFocus() == edit, s.onEdit);
    TWinControl* focused = FocusedControl();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(GetParentForm(focused), f);
  }
  // What Tab gave is the window's next control after the edit.
  TWinControl* next = f->FindNextControl(f->searchCourse_edit, true, true, false);
  ASSERT_NE(next, nullptr);
  f->searchCourse_edit->SetFocus();
  keybd_event(VK_TAB, 0, 0, 0);
  keybd_event(VK_TAB, 0, KEYEVENTF_KEYUP, 0);
  f->Wait(100);
  EXPECT_EQ(FocusedControl(), next) << next->Name();
}

}  // namespace
