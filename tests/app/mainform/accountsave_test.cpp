// The remembered account as a member saves it by logging in through the
// member panel: the file is replaced whole, private to its owner, never
// grows from one save to the next, and a save that cannot be written keeps
// the old file and says so.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "app/frmMain.h"
#include "app/subtitles/scramble.h"
#include "platform/display/display.h"
#include "platform/rtl/files.h"
#include "platform/web/web_fixture.h"
#include "platform/win/winapi.h"
#include "services/maker/sample_site.h"
#include "program_units.h"
#include "sample_site_test.h"
#include "user_input.h"
#include "support/files.h"

namespace {

::testing::Environment* const g_engine = ::testing::AddGlobalTestEnvironment(new webtest::EngineEnvironment);

using mainformtest::Click;
using mainformtest::Type;

AnsiString A(std::u16string_view s) { return rtl::WideToAnsi(WideString(s)); }

using support::FileBytes;

class AccountSave : public mainformtest::SampleSiteTest {
 protected:
  std::filesystem::path AccountPath() const { return std::filesystem::path(folder_.path()) / "CGsetting.ini"; }
  void WriteAccount(const AnsiString& plain) {
    std::ofstream(AccountPath(), std::ios::binary) << app::Enc(plain) << "\r\n";
  }
  AnsiString AccountPlain() const {
    AnsiString plain;
    EXPECT_TRUE(app::TryDec(rtl::Trim(FileBytes(AccountPath())), plain));
    return plain;
  }
  TMainform* Start() {
    Application->CreateForm(Mainform);
    f_ = Mainform;
    f_->SetProgramFolder(rtl::IncludeTrailingPathDelimiter(rtl::FromNativePath(folder_.path())));
    f_->Show();
    Application->ProcessMessages();
    EXPECT_TRUE(webtest::PumpUntil([&] { return f_->loginweb->HasDocument() && f_->loginweb->Document().all(u"rancode"); }));
    // The window is up before the start pages are: the first catalogue load
    // (and its notice over the window) is over before the user acts.
    EXPECT_TRUE(mainformtest::LoopUntil(f_, [&] { return !f_->intial_timer->Enabled() && !f_->messagepanel->Visible(); }));
    return f_;
  }
  // Opens the member panel and logs in with the remembered account: only the
  // picture's number is typed.
  void LogIn() {
    Click(f_->memberlogin_button);
    ASSERT_TRUE(f_->Velmorapanel->Visible());
    Click(f_->verify_Edit);
    Type(rtl::WideToUtf8(verifyText));
    Click(f_->loginButton);
  }

  testview::TempDir folder_;
  TMainform* f_ = nullptr;
};


TEST_F(AccountSave, ALoginRewritesTheAccountFileWholeAndPrivate) {
  // An earlier account line without the tail marker, and an open file.
  WriteAccount("<Velmora>learner/Tessivo-2026</Velmora>");
  ::chmod(AccountPath().c_str(), 0644);
  TMainform* f = Start();
  ASSERT_EQ(f->username_edit->Text(), "learner");
  const std::string before = FileBytes(AccountPath());
  LogIn();
  ASSERT_TRUE(webtest::PumpUntil([&] { return memberLoggedIn; })) << f->loginStatusMemo->Lines()->Text();
  EXPECT_EQ(AccountPlain(), "<Velmora>learner/Tessivo-2026</Velmora>");
  EXPECT_EQ(FileBytes(AccountPath()).size(), before.size());  // saved again, not grown
  struct stat st;
  ASSERT_EQ(::stat(AccountPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Nothing is left beside it.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder_.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(AccountSave, ASaveThatCannotBeWrittenKeepsTheOldFileAndSaysSo) {
  // A tail of other settings makes the new line longer than the disk allows.
  WriteAccount(A(u"<Velmora>learner/Tessivo-2026</Velmora><Velmora2>课程设置=1"));
  const std::string before = FileBytes(AccountPath());
  TMainform* f = Start();
  auto* old = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit saved, small;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  small = saved;
  small.rlim_cur = 20;  // as on a disk that is full
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  LogIn();
  const bool in = webtest::PumpUntil([&] { return memberLoggedIn && !units_->messages.empty(); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, old);
  ASSERT_TRUE(in) << f->loginStatusMemo->Lines()->Text();
  EXPECT_EQ(FileBytes(AccountPath()), before);
  ASSERT_EQ(units_->messages.size(), 1u);
  EXPECT_NE(units_->messages[0].find("CGsetting.ini"), std::string::npos) << units_->messages[0];
}

}  // namespace
