// The main window's tests against a page server of their own: it answers
// the maker's five start pages and the translator's page; each test starts
// the program's units on a headless screen with its settings in a folder of
// its own, message boxes answering at once, and ends them leaving the
// sign-ins as a new launch finds them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/frmMain.h"
#include "platform/display/display.h"
#include "platform/web/web_fixture.h"
#include "support/files.h"

namespace mainformtest {

inline ::testing::Environment* const g_engine = ::testing::AddGlobalTestEnvironment(new webtest::EngineEnvironment);

inline const char* const kMakerPaths[] = {"/vedorir/program/updateit.asp", "/vedorir/program/terms.asp",
                                          "/vedorir/program/sponser.asp", "/vedorir/program/update.asp",
                                          "/vedorir/program/info.asp"};
inline const char* const kTranslatorPath = "/fanyi/index.html";

class StartPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = support::FreshTestFolder("tessivo-mainform");
    ::setenv("TESSIVO_CONFIG_DIR", config_.c_str(), 1);
    for (const char* p : kMakerPaths) server_.Page(p, std::string("<html><body>") + p + "</body></html>");
    server_.Page(kTranslatorPath, "<html><body><textarea id=inputOriginal></textarea></body></html>");
    ::setenv("TESSIVO_MAKER_URL", server_.Url("").c_str(), 1);
    ::setenv("TESSIVO_TRANSLATOR_URL", server_.Url(kTranslatorPath).c_str(), 1);
    presenter_ = display::CreateHeadlessPresenter();
    InitForms();
    frmMain_Initialize();
    Application->Initialize();
    Application->SetTitle("Tessivo V1.0");
    TApplication::SetMessageBoxFunction([](HWND, const AnsiString&, const AnsiString&, UINT) { return IDOK; });
  }
  void TearDown() override {
    frmMain_Finalize();
    DoneForms();
    memberLoggedIn = courseSiteSignedIn = translatorBusy = false;
    std::filesystem::remove_all(config_);
  }
  // How many times the server was asked for a path.
  int Count(const std::string& path) const {
    auto r = server_.Requests();
    return int(std::count_if(r.begin(), r.end(), [&](const webtest::PageServer::Request& q) { return q.path == path; }));
  }

  std::filesystem::path config_;
  webtest::PageServer server_;
  std::unique_ptr<display::Presenter> presenter_;
};

}  // namespace mainformtest
