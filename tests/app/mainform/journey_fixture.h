// The main window as the journeys find it: shown on a headless screen
// against the maker's server (the sample catalogue) and the real browser,
// the free catalogue loaded, and a user whose input goes through the
// application's loop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/frmMain.h"
#include "platform/controls/dialogs.h"
#include "platform/rtl/files.h"
#include "platform/web/web_fixture.h"
#include "services/maker/sample_site.h"
#include "support/journey.h"
#include "program_units.h"
#include "sample_site_test.h"

namespace journey {

inline ::testing::Environment* const g_engine =
    ::testing::AddGlobalTestEnvironment(new webtest::EngineEnvironment);

inline const char kOffice[] = "[1] Office 办公软件(Excel与Word)";
inline const char kExcel[] = "[1] Excel Basics(入门)";

class MainWindowJourney : public mainformtest::SampleSiteTest {
 protected:
  void SetUp() override { Start(); }
  // The program ended and started again with the same folder and settings.
  void Restart() {
    EndUnits();
    Start();
  }
  void Start() {
    StartUnits();
    Application->CreateForm(Mainform);
    f_ = Mainform;
    f_->SetProgramFolder(rtl::IncludeTrailingPathDelimiter(rtl::Utf8ToWide(config_.path())));
    f_->Show();
    user_.Wait(50);
    tree_ = f_->courseTreeview->Handle();
    // The first activation's timer brings the free catalogue.
    ASSERT_TRUE(Until([&] { return FindTreeItem(tree_, kOffice).has_value(); }))
        << ::testing::PrintToString(TreeLines(tree_));
  }
  bool Until(const std::function<bool()>& done, DWORD ms = 15000) { return mainformtest::LoopUntil(f_, done, ms); }
  size_t Requests(const std::string& what) const {
    const std::string log = site_->log.str();
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  }
  // The folder dialog, once it shows, gets the path typed over its path
  // field and Enter; then `button` is clicked to open it.
  void ChooseFolderWith(const std::u16string& typed, POINT button) {
    WhenShown::Arm(
        []() -> HWND {
          for (HWND w = FindWindowExW(nullptr, nullptr, u"#32770", nullptr); w;
               w = FindWindowExW(nullptr, w, u"#32770", nullptr))
            if (IsWindowVisible(w) && GetDlgItem(w, ctl::kFolderEditId)) return w;
          return nullptr;
        },
        [typed](HWND dialog) {
          HWND edit = GetDlgItem(dialog, ctl::kFolderEditId);
          ClickAt(Centre(edit));
          keybd_event(VK_END, 0, 0, 0);
          keybd_event(VK_END, 0, KEYEVENTF_KEYUP, 0);
          keybd_event(VK_SHIFT, 0, 0, 0);
          keybd_event(VK_HOME, 0, 0, 0);
          keybd_event(VK_HOME, 0, KEYEVENTF_KEYUP, 0);
          keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
          win::InjectText(typed);
          keybd_event(VK_RETURN, 0, 0, 0);
          keybd_event(VK_RETURN, 0, KEYEVENTF_KEYUP, 0);
        });
    user_.Click(button);
    ASSERT_TRUE(Until([] { return WhenShown::Done(); }, 5000));
  }
  void ClickItem(const std::string& text) {
    auto p = TreeItemPoint(tree_, text);
    ASSERT_TRUE(p) << text << " is not on the screen: " << ::testing::PrintToString(TreeLines(tree_));
    user_.Click(*p);
  }

  TMainform* f_ = nullptr;
  HWND tree_ = nullptr;
  // The user's input goes through the application's loop, as when the
  // program is idle (its key handling: Tab, Enter, Alt and a letter); the
  // browsers' work is delivered by the program's own waiting.
  User user_{[this](DWORD ms) { mainformtest::RunFor(f_, ms); }};
};


}  // namespace journey
