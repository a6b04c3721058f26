// The member login: the account file, the substitution code and its
// reversal, the server's answer, and whole logins through the hidden browser
// against the maker's server.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "app/frmMain.h"
#include "app/subtitles/scramble.h"
#include "platform/display/display.h"
#include "platform/rtl/files.h"
#include "platform/web/web_fixture.h"
#include "platform/controls/dialogs.h"
#include "platform/win/winapi.h"
#include "services/maker/member_login.h"
#include "services/maker/sample_site.h"
#include "program_units.h"
#include "sample_site_test.h"
#include "support/files.h"

namespace {

::testing::Environment* const g_engine = ::testing::AddGlobalTestEnvironment(new webtest::EngineEnvironment);

// Converts a UTF-16 literal to the program's ANSI string, for the edits and the account text.
AnsiString A(std::u16string_view s) { return rtl::WideToAnsi(WideString(s)); }

using support::FileBytes;

// Binary mode writes the bytes unchanged, so "\r\n" and lone CRs stay as each case lists them; the
// temporary stream closes at the end of the statement.
void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// ---------------------------------------------------------------- account file

class AccountFile : public ::testing::Test {
 protected:
  // A folder of its own for each test, so no case sees another's account file.
  testview::TempDir dir_;
  std::filesystem::path Path(const char* name) const { return std::filesystem::path(dir_.path()) / name; }
};

TEST_F(AccountFile, WholeFileOperations) {
  struct Case {
    const char* what;
    std::string before;  // "\x01" = no file
    std::string line;    // written when not empty
    std::string first;   // ReadFirstLine afterwards
    std::string after;   // the file's bytes afterwards
  };
  // Trace of "lone CR ends the line": no line is written, ReadFirstLine stops at the CR and
  // returns "first", and the file stays "first\rsecond" byte for byte.
  const Case cases[] = {
      {"several lines become one", "old one\r\nold two\r\nold three\r\n", "new", "new", "new\r\n"},
      {"a missing file is made", "\x01", "line", "line", "line\r\n"},
      {"empty first line", "\r\nsecond\r\n", "", "", "\r\nsecond\r\n"},
      {"lone CR ends the line", "first\rsecond", "", "first", "first\rsecond"},
      {"LF ends the line", "first\nsecond", "", "first", "first\nsecond"},
      {"no line end", "only", "", "only", "only"},
      {"code page bytes kept", "\xD6\xD0\xCE\xC4\r\n", "", "\xD6\xD0\xCE\xC4", "\xD6\xD0\xCE\xC4\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = Path("CGsetting.ini");
    std::filesystem::remove(p);
    if (c.before != "\x01") WriteBytes(p, c.before);
    TfileClass f;
    f.FileName = rtl::WideToAnsi(rtl::FromNativePath(p.string()));
    // WriteLine replaces the whole file with the line and CRLF, as "several lines become one"
    // shows.
    if (!c.line.empty()) f.WriteLine(c.line);
    EXPECT_EQ(f.ReadFirstLine(), c.first);
    EXPECT_EQ(FileBytes(p), c.after);
  }
}

TEST_F(AccountFile, ClearingEmptiesAndFailuresRaise) {
  TfileClass f;
  // The object is also a thread; with nothing to run it finishes, and WaitFor returns.
  f.WaitFor();
  EXPECT_TRUE(f.Finished());  // the thread body has nothing to do
  f.FileName = rtl::WideToAnsi(rtl::FromNativePath(Path("a.ini").string()));
  f.WriteLine("something");
  // Clearing leaves a zero-byte file, from which ReadFirstLine gives an empty string rather than
  // an error.
  f.ClearFile();
  EXPECT_EQ(std::filesystem::file_size(Path("a.ini")), 0u);
  EXPECT_EQ(f.ReadFirstLine(), "");

  f.FileName = rtl::WideToAnsi(rtl::FromNativePath(Path("missing.ini").string()));
  // A missing file raises EInOutError on reading; a folder that does not exist makes writing and
  // clearing raise too.
  EXPECT_THROW(f.ReadFirstLine(), EInOutError);
  f.FileName = rtl::WideToAnsi(rtl::FromNativePath(Path("no-such-folder/a.ini").string()));
  EXPECT_THROW(f.WriteLine("x"), EInOutError);
  EXPECT_THROW(f.ClearFile(), EInOutError);
}

// ---------------------------------------------------------------- the main window's login

class MemberLogin : public mainformtest::SampleSiteTest {
 protected:
  // The main window, created with its account file in the test's folder
  // and shown (which activates it).
  TMainform* Start() {
    Application->CreateForm(Mainform);
    // The program folder gets a trailing delimiter, so the account file CGsetting.ini lands in the
    // test's folder.
    Mainform->SetProgramFolder(rtl::IncludeTrailingPathDelimiter(rtl::FromNativePath(folder_.path())));
    Mainform->Show();
    // Processing messages lets the activation that Show triggered run before the test goes on.
    Application->ProcessMessages();
    return Mainform;
  }
  std::filesystem::path AccountPath() const { return std::filesystem::path(folder_.path()) / "CGsetting.ini"; }
  AnsiString AccountPlain() const {
    AnsiString plain;
    // Trims the file's bytes and undoes the scrambling; an expectation fails when TryDec cannot
    // read them.
    EXPECT_TRUE(app::TryDec(rtl::Trim(FileBytes(AccountPath())), plain));
    return plain;
  }
  // Types the account and the picture's number and presses the button.
  void LogIn(TMainform* f, const char16_t* user, const char16_t* password) {
    f->username_edit->SetText(A(user));
    f->password_edit->SetText(A(password));
    // verifyText is the number of the picture now shown, so the login passes the picture check.
    f->verify_Edit->SetText(rtl::WideToAnsi(verifyText));
    f->loginButton->Click();
  }
  // An answer page as the maker's server frames it for the current code.
  static WideString Answer(const std::string& reply) {
    // The reply is framed between "$$$" and "***", the markers the answer cases below test
    // without.
    return rtl::Utf8ToWide("<html><body>$$$" + reply + "***</body></html>");
  }
  static std::string CurrentCode() {
    // The 16 characters of the table read row by row, each narrowed to a char.
    std::string code;
    for (const auto& row : substitutionTable)
      for (char16_t c : row) code += char(c);
    return code;
  }

  testview::TempDir folder_;

};


TEST_F(MemberLogin, SubstitutionCodesFollowTheirPatternAndTheServerSubstitutionIsReversed) {
  TMainform* f = Start();
  // Position i takes its character from source i % 4.
  const std::u16string_view sets[4] = {u"0123456789", u"abcdef", u"ABCDE", u"*^@!~"};
  std::set<char16_t> seen;
  for (int draw = 0; draw < 300; ++draw) {
    WideString code = f->randomCharacterForOnlineInfoEncode();
    ASSERT_EQ(code.size(), 16u);
    // All 16 characters of a code differ.
    EXPECT_EQ(std::set<char16_t>(code.begin(), code.end()).size(), 16u) << rtl::WideToUtf8(code);
    for (size_t i = 0; i < 16; ++i) {
      EXPECT_NE(sets[i % 4].find(code[i]), std::u16string_view::npos) << rtl::WideToUtf8(code);
      // The table holds the code row by row: code[5] is row 1, column 1, drawn from "abcdef".
      EXPECT_EQ(substitutionTable[i / 4][i % 4], code[i]);
      seen.insert(code[i]);
    }
    // The server substitutes the scrambled member data with this code; the
    // client's replace-back gives the scrambled text back.
    const std::string plain = app::Enc("member:learner;level:1;expires:2027-01-01 " + std::to_string(draw));
    const std::string sent = maker::SubstituteWithRancode(plain, rtl::WideToUtf8(code));
    EXPECT_EQ(rtl::WideToUtf8(TMainform::replacebackinfo(rtl::Utf8ToWide(sent))), plain) << rtl::WideToUtf8(code);
  }
  // The last character of each source is never drawn.
  for (char16_t never : {u'9', u'f', u'E', u'~'}) EXPECT_EQ(seen.count(never), 0u) << char(never);
  // Each of these must turn up at least once in 300 draws; the set holds it once.
  for (char16_t drawn : {u'0', u'8', u'a', u'e', u'A', u'D', u'*', u'!'}) EXPECT_EQ(seen.count(drawn), 1u) << char(drawn);
}

TEST_F(MemberLogin, ReplaceBackWorksRowThreeFirst) {
  // Each character maps back to the one before it in its row: "*^@!abcd" gives "ABCD1234".
  substitutionTable = {{{u'1', u'a', u'A', u'*'}, {u'2', u'b', u'B', u'^'}, {u'3', u'c', u'C', u'@'},
                        {u'4', u'd', u'D', u'!'}}};
  EXPECT_EQ(TMainform::replacebackinfo(u"*^@!abcd"), u"ABCD1234");
  // Row 3's digit would be replaced again if a later row named it.
  substitutionTable = {{{u'1', u'd', u'A', u'*'}, {u'2', u'b', u'B', u'^'}, {u'3', u'c', u'C', u'@'},
                        {u'4', u'a', u'D', u'!'}}};
  // 'a' sits in row 3 and 'd' in row 0, giving '4' and '1'; the space is left as it is.
  EXPECT_EQ(TMainform::replacebackinfo(u"a d"), u"4 1");
}

TEST_F(MemberLogin, TheServerAnswerIsRead) {
  TMainform* f = Start();
  // Draws a code into substitutionTable first, so `good`, built from CurrentCode, matches it.
  f->randomCharacterForOnlineInfoEncode();
  // Scrambled member data substituted with the current code, then "/" and an expiry.
  const std::string good = maker::SubstituteWithRancode(app::Enc("member:learner"), CurrentCode()) + "/2027-01-01";
  struct Case {
    const char* what;
    WideString page;
    bool accepted;
    std::u16string result;
    std::u16string memo;
  };
  // Without a complete frame the result is the network message and the memo stays empty; a framed
  // refusal or unreadable data gives an empty result and the failure line; only the accepted
  // answer signs in at level 1.
  const Case cases[] = {
      {"no frame", u"<html><body>Not found</body></html>", false, u"请确保您的网络畅通，从而正常访问我们的服务！", u""},
      {"frame without its end", u"$$$abc", false, u"请确保您的网络畅通，从而正常访问我们的服务！", u""},
      {"end before the start", u"***x$$$abc", false, u"请确保您的网络畅通，从而正常访问我们的服务！", u""},
      {"refused", Answer("登陆失败，用户名或密码错误"), false, u"", u"登录失败"},
      {"member data that is not scrambled", Answer("zz?/2027"), false, u"", u"登录失败"},
      {"empty member data", Answer("/2027"), false, u"", u"登录失败"},
      {"accepted", Answer(good), true, u"", u"----成功登录Orsana会员"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memberLoggedIn = false;
    memberLevel = -1;
    f->loginStatusMemo->Lines()->Clear();
    // Saving is off, so no case may write the account file, as the last check confirms.
    f->saveAccount->SetChecked(false);
    EXPECT_EQ(f->loginanalyse(c.page, f->loginStatusMemo), c.result);
    EXPECT_EQ(memberLoggedIn, c.accepted);
    EXPECT_EQ(memberLevel, c.accepted ? 1 : -1);
    EXPECT_EQ(rtl::Trim(f->loginStatusMemo->Lines()->Text()), A(c.memo));
  }
  // The accepted case comes last, so the button now reads as logged in and is disabled, and the
  // download button is enabled.
  EXPECT_EQ(f->memberlogin_button->Caption(), A(u"已经登录"));
  EXPECT_FALSE(f->memberlogin_button->Enabled());
  EXPECT_TRUE(f->downloadvideo_button->Enabled());
  EXPECT_FALSE(rtl::FileExists(rtl::FromNativePath(AccountPath().string())));  // not asked to save
}

TEST_F(MemberLogin, SavingKeepsThePreviousTailAndTheNextActivationReadsTheAccount) {
  TMainform* f = Start();
  // An old account followed by a tail beginning "<Velmora2>"; saving must replace only the account
  // part.
  WriteBytes(AccountPath(), app::Enc(A(u"<Velmora>old/pw</Velmora><Velmora2>课程设置=1")) + "\r\n");
  f->randomCharacterForOnlineInfoEncode();
  const std::string good = maker::SubstituteWithRancode(app::Enc("member:x"), CurrentCode()) + "/-";
  // A leading space in the user and a slash and space in the password are stored unchanged.
  f->username_edit->SetText(A(u" 学员"));
  f->password_edit->SetText("a/b c");
  f->saveAccount->SetChecked(true);
  // Saved twice: the tail must appear once, not doubled.
  for (int save = 0; save < 2; ++save) {
    f->loginanalyse(Answer(good), f->loginStatusMemo);
    EXPECT_EQ(AccountPlain(), A(u"<Velmora> 学员/a/b c</Velmora><Velmora2>课程设置=1")) << save;
  }
  // A line without the tail marker is kept whole behind the new account.
  WriteBytes(AccountPath(), app::Enc("free text") + "\r\n");
  // A line without the tail marker is kept whole behind the new account.
  f->loginanalyse(Answer(good), f->loginStatusMemo);
  EXPECT_EQ(AccountPlain(), A(u"<Velmora> 学员/a/b c</Velmora>free text"));

  struct Remembered {
    const char* what;
    std::string line;  // "\x01": no file
    std::u16string user, password;
  };
  // The text between the markers splits at its first slash, so "u/p/q" gives user "u" and password
  // "p/q"; without a slash it is all password and the user is empty; an empty, unscrambled or
  // missing account leaves the edits as they are.
  const Remembered lines[] = {
      {"user and password", app::Enc(A(u"<Velmora>学员/xueyuan-2026</Velmora><Velmora2>z")), u"学员", u"xueyuan-2026"},
      {"password holds a slash", app::Enc("<Velmora>u/p/q</Velmora>"), u"u", u"p/q"},
      {"no slash", app::Enc("<Velmora>alone</Velmora>"), u"", u"alone"},
      {"empty account keeps the edits", app::Enc("<Velmora></Velmora>"), u"kept", u"kept"},
      {"not scrambled keeps the edits", "<Velmora>u/p</Velmora>", u"kept", u"kept"},
      {"no file keeps the edits", "\x01", u"kept", u"kept"},
  };
  for (const Remembered& r : lines) {
    SCOPED_TRACE(r.what);
    std::filesystem::remove(AccountPath());
    // Two leading spaces and a CRLF surround the line, and reading must cope with both.
    if (r.line != "\x01") WriteBytes(AccountPath(), "  " + r.line + "\r\n");
    f->username_edit->SetText("kept");
    f->password_edit->SetText("kept");
    f->FormActivate(f);
    EXPECT_EQ(f->username_edit->Text(), A(r.user));
    EXPECT_EQ(f->password_edit->Text(), A(r.password));
  }
}

TEST_F(MemberLogin, TheButtonChecksTheFieldsFirst) {
  TMainform* f = Start();
  struct Case {
    std::u16string user, password, verify;
    std::u16string message;
  };
  // right is the shown picture's number; wrong is any other four digits, "0001" when right is
  // "0000".
  const WideString right = verifyText;
  const WideString wrong = right == u"0000" ? WideString(u"0001") : WideString(u"0000");
  // Each case breaks one field: spaces count as empty, and right.substr(1) has only three digits.
  const Case cases[] = {
      {u"  ", u"pw", right, u"用户名不能为空"},
      {u"learner", u" ", right, u"密码不能为空"},
      {u"learner", u"pw", u"   ", u"验证码不能为空"},
      {u"learner", u"pw", wrong, u"验证码错误!"},
      {u"learner", u"pw", right.substr(1), u"验证码错误!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rtl::WideToUtf8(c.message));
    units_->messages.clear();
    const int number = verifyNumber;
    f->username_edit->SetText(A(c.user));
    f->password_edit->SetText(A(c.password));
    f->verify_Edit->SetText(A(c.verify));
    f->loginButton->Click();
    // Exactly one message for each case, the first check that fails.
    ASSERT_EQ(units_->messages.size(), 1u);
    EXPECT_EQ(units_->messages[0], rtl::WideToUtf8(c.message));
    EXPECT_EQ(verifyNumber, number);  // no new picture: nothing was sent
  }
  EXPECT_FALSE(memberLoggedIn);
}

TEST_F(MemberLogin, TheVerificationPictureShowsItsNumber) {
  TMainform* f = Start();
  for (int i = 0; i < 3; ++i) {
    f->createRandomNumberImage(f->verifyimage);
    ASSERT_GE(verifyNumber, 0);
    ASSERT_LE(verifyNumber, 9999);
    // verifyText is verifyNumber padded to four digits: 7 gives "0007".
    EXPECT_EQ(verifyText, rtl::AnsiToWide(rtl::Format("%.4d", {verifyNumber})));
    EXPECT_EQ(verifyText.size(), 4u);
  }
  // Digits were drawn over the filled background, in the eleventh font.
  TCanvas* c = f->verifyimage->Canvas();
  // The eleventh font is index 10, so more than ten fonts must be installed.
  ASSERT_GT(Screen->Fonts()->Count(), 10);
  EXPECT_EQ(c->Font()->Name(), Screen->Fonts()->Strings(10));
  // The bottom right pixel (80, 31) of the 81x32 picture is taken as background; more than 40
  // pixels must differ from it.
  const TColor background = c->Pixel(80, 31);
  int drawn = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 81; ++x) drawn += c->Pixel(x, y) != background;
  EXPECT_GT(drawn, 40);
}

TEST_F(MemberLogin, WholeLoginsThroughTheHiddenBrowser) {
  TMainform* f = Start();
  // The activation loaded a login form for the maker's server.
  ASSERT_TRUE(webtest::PumpUntil([&] { return f->loginweb->HasDocument() && f->loginweb->Document().all(u"rancode"); }));
  // The form carries the current code, so the server's answer can be replaced back.
  EXPECT_EQ(f->loginweb->Document().all(u"rancode")->value(), rtl::Utf8ToWide(CurrentCode()));

  // A wrong password is refused by the server.
  LogIn(f, u"learner", u"wrong-password");
  // Waits for any memo text, which the server's answer produces.
  ASSERT_TRUE(webtest::PumpUntil([&] { return !f->loginStatusMemo->Lines()->Text().empty(); }));
  EXPECT_EQ(rtl::Trim(f->loginStatusMemo->Lines()->Text()), A(u"登录失败"));
  EXPECT_FALSE(memberLoggedIn);
  EXPECT_EQ(memberLevel, -1);

  // The sample member gets in; the account is remembered.
  f->loginStatusMemo->Lines()->Clear();
  // For a guest the button shows the login panel.
  f->memberlogin_button->Click();
  EXPECT_TRUE(f->Velmorapanel->Visible());
  LogIn(f, u"学员", u"xueyuan-2026");
  // On failure the message shows the memo, the browser's address and the page's source.
  ASSERT_TRUE(webtest::PumpUntil([&] { return memberLoggedIn; }))
      << f->loginStatusMemo->Lines()->Text() << " at " << rtl::WideToUtf8(f->loginweb->LocationURL()) << "\n"
      << rtl::WideToUtf8(f->getwebcode(f->loginweb));
  EXPECT_EQ(memberLevel, 1);
  EXPECT_FALSE(f->Velmorapanel->Visible());
  EXPECT_NE(f->loginStatusMemo->Lines()->Text().find(A(u"----成功登录Orsana会员")), AnsiString::npos);
  // The account is saved without a tail, since no file was there before.
  EXPECT_EQ(AccountPlain(), A(u"<Velmora>学员/xueyuan-2026</Velmora>"));
  // A member's button no longer opens the panel.
  f->memberlogin_button->Click();
  EXPECT_FALSE(f->Velmorapanel->Visible());
}

TEST_F(MemberLogin, ThePanelCentresItsLoginBoxAndGuardsTheGlossaryPage) {
  TMainform* f = Start();
  f->memberlogin_button->Click();
  ASSERT_TRUE(f->Velmorapanel->Visible());
  EXPECT_EQ(f->Velmorapanel->Align(), alClient);
  // It covers the pages.
  EXPECT_EQ(f->Velmorapanel->Width(), f->MainPageControl->Width());
  EXPECT_EQ(f->Velmorapanel->Height(), f->MainPageControl->Height());
  {
    RECT panel, page;
    GetWindowRect(f->Velmorapanel->Handle(), &panel);
    GetWindowRect(f->MainPageControl->Handle(), &page);
    POINT mid{(page.left + page.right) / 2, (page.top + page.bottom) / 2};
    HWND top = WindowFromPoint(mid);
    EXPECT_TRUE(top == f->Velmorapanel->Handle() || IsChild(f->Velmorapanel->Handle(), top));
  }
  // Centred: with a panel 800 wide and a login box 300 wide, Left = (800 - 300) / 2 = 250.
  EXPECT_EQ(f->LoginPanel->Left(), (f->Velmorapanel->Width() - f->LoginPanel->Width()) / 2);
  EXPECT_EQ(f->LoginPanel->Top(), (f->Velmorapanel->Height() - f->LoginPanel->Height()) / 2);
  // After the window shrinks to 700x500, the login box is centred again.
  f->SetBounds(f->Left(), f->Top(), 700, 500);
  EXPECT_EQ(f->LoginPanel->Left(), (f->Velmorapanel->Width() - f->LoginPanel->Width()) / 2);

  f->cancelbutton->Click();
  EXPECT_FALSE(f->Velmorapanel->Visible());
  // The glossary page asks a guest to log in and opens for a member.
  f->coursepage->SetActivePageIndex(1);
  f->coursepageChange(f->coursepage);
  EXPECT_TRUE(f->Velmorapanel->Visible());
  EXPECT_FALSE(f->editpage->Enabled());
  f->cancelbutton->Click();
  EXPECT_EQ(f->coursepage->ActivePageIndex(), 0);
  // As a member, page 1 opens with editpage enabled and no panel.
  memberLoggedIn = true;
  f->coursepage->SetActivePageIndex(1);
  f->coursepageChange(f->coursepage);
  EXPECT_TRUE(f->editpage->Enabled());
  EXPECT_FALSE(f->Velmorapanel->Visible());
}

}  // namespace
