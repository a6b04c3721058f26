// The main window with its workflows on a headless screen, as the workflow
// journeys find it: a translator service of the test's own on loopback, a
// page server for the maker's pages and a scripted translator page, a
// database made by the program's own tool, and the user's input through
// the window system.
#pragma once


#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "app/frmMain.h"
#include "app/subtitles/scramble.h"
#include "platform/controls/dialogs.h"
#include "platform/display/display.h"
#include "platform/gdi/imagefile.h"
#include "platform/gdi/surface.h"
#include "platform/rtl/files.h"
#include "platform/web/web_fixture.h"
#include "platform/win/screen.h"
#include "platform/win/shell.h"
#include "platform/win/winapi.h"
#include "services/common/http_service.h"
#include "services/translator/translation.h"
#include "services/translator/translator_site.h"
#include "program_units.h"
#include "user_input.h"
#include "support/files.h"


namespace workflowtest {



using mainformtest::Click;
using mainformtest::ClickItem;
using mainformtest::ClickScreen;
using mainformtest::ScreenPoint;
using mainformtest::Type;

inline AnsiString A(std::u16string_view s) { return rtl::WideToAnsi(WideString(s)); }
inline WideString W(const std::string& utf8) { return rtl::Utf8ToWide(utf8); }
inline std::string U(const WideString& w) { return rtl::WideToUtf8(w); }
inline std::string U(const AnsiString& a) { return rtl::WideToUtf8(rtl::AnsiToWide(a)); }

inline std::vector<std::string> Lines(TWideStrings* s) {
  std::vector<std::string> out;
  for (int i = 0; i < s->Count(); ++i) out.push_back(U(s->Strings(i)));
  return out;
}

// A file of a folder as the program names it (folders end in "\\").
inline WideString Video(const std::filesystem::path& folder, std::u16string_view name) {
  return W(folder.string()) + u"\\" + WideString(name);
}

using support::FileBytes;

// A text file in the program's ANSI code page.
inline void WriteText(const std::filesystem::path& p, const std::string& utf8) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << std::string(rtl::WideToAnsi(W(utf8)));
}

// A catalogue record of eight fields.
inline std::string CourseRecord(const std::string& name, const std::string& url, const std::string& id,
                         const std::string& parent) {
  return "[quel1]" + name + "[/quel1][quel2]" + url + "[/quel2][quel3]" + id + "[/quel3][quel4]" + parent +
         "[/quel4][quel5]1[/quel5][quel6][/quel6][quel7][/quel7][quel8][/quel8]";
}

// A translator page of the test's own: it gives "译" before every line it is
// given, and nothing at all for a text holding "Broken".
const char* const kScriptedTranslator = R"HTML(<html><body>
<button id="inputdelete" onclick="document.getElementById('inputoriginal').value='';document.getElementById('transtarget').textContent='';">x</button>
<textarea id="inputoriginal"></textarea><div id="transtarget" style="white-space:pre"></div>
<script>
setInterval(function () {
  var v = document.getElementById('inputoriginal').value, t = document.getElementById('transtarget');
  if (!v || t.textContent || v.indexOf('Broken') >= 0) return;
  t.textContent = v.split(/\r?\n/).filter(function (l) { return l.trim(); })
                   .map(function (l) { return '译' + l.trim(); }).join('\n');
}, 30);
</script></body></html>)HTML";

class Workflow : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = support::FreshTestFolder("tessivo-workflow");
    for (auto [en, zh] : {std::pair{"hello", "你好"}, {"world", "世界"}, {"open", "打开"}, {"now", "现在"},
                          {"good", "好"}, {"line", "行"}})
      dict_.Add(en, zh);
    translator::RegisterTranslatorSite(http_, dict_);
    port_ = http_.Start("127.0.0.1", 0);
    server_.Page("/vedorir/program/cat1.asp", "<html><body></body></html>");
    server_.Page("/blank.html", "<html><body>no translator here</body></html>");
    server_.Page("/fanyi.html", kScriptedTranslator);
    ::setenv("TESSIVO_DOC_SITE_URL", server_.Url("/site/").c_str(), 1);
  }
  void TearDown() override {
    ctl::SetDialogAnswerHook(nullptr);
    win::SetShellOpenHandler(nullptr);
    units_.reset();
    http_.Stop();
    memberLoggedIn = courseSiteSignedIn = translatorBusy = false;
    std::filesystem::remove_all(dir_);
  }
  std::string RealTranslator() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // The program's units and its main window, shown (the first activation).
  TMainform* Start(const std::string& translatorUrl) {
    units_ = std::make_unique<mainformtest::ProgramUnits>(server_.Url(""), translatorUrl, (dir_ / "config").string());
    Application->CreateForm(Mainform);
    f_ = Mainform;
    f_->SetProgramFolder(rtl::IncludeTrailingPathDelimiter(W(dir_.string())));
    f_->Show();
    Application->ProcessMessages();
    return f_;
  }
  bool LoopUntil(const std::function<bool()>& done, DWORD timeoutMs = 15000) {
    return mainformtest::LoopUntil(f_, done, timeoutMs);
  }
  bool TranslatorReady() {
    return LoopUntil([&] { return f_->TranslatorPageReady(); });
  }
  // The folder chooser answers with this folder (cancelled for an empty one).
  void AnswerFolder(const std::filesystem::path& folder) {
    ctl::SetDialogAnswerHook([folder](const ctl::ModalDialog& d) -> std::optional<INT_PTR> {
      if (d.kind != ctl::DialogKind::Folder) return std::nullopt;
      if (folder.empty()) return IDCANCEL;
      SetDlgItemTextW(d.hwnd, ctl::kFolderEditId, rtl::Utf8ToWide(folder.string()).c_str());
      return IDOK;
    });
  }
  // The user goes to another window and comes back with a click on the main
  // window's bottom bar: the main window is activated once more.
  void LeaveAndComeBack() {
    const int before = f_->ActivationCount();
    auto* other = new TForm(Application);
    other->SetBounds(0, 0, 100, 60);
    other->Show();
    Application->ProcessMessages();
    ClickScreen(ScreenPoint(f_->bottompanel, f_->intromemo->Left() + f_->intromemo->Width() + 4, 4));
    ASSERT_TRUE(LoopUntil([&] { return f_->ActivationCount() > before; }, 5000));
    delete other;
    Application->ProcessMessages();
  }
  int Count(const std::string& path) const {
    auto r = server_.Requests();
    return int(std::count_if(r.begin(), r.end(), [&](const webtest::PageServer::Request& q) { return q.path == path; }));
  }
  // A database file made by the program's database tool, connected.
  void MakeDatabase() {
    const std::string file = (dir_ / "Doc.dll").string();
    ASSERT_EQ(0, std::system(("\"" + std::string(TESS_MAKEDB) + "\" " + TESS_SCHEMA + " \"" + file + "\" >/dev/null").c_str()));
    sqlCommand->Connect(W(file));
    ASSERT_TRUE(sqlCommand->DatabaseExists());
  }
  void Exec(const std::u16string& sql) {
    RSqlSearchParameterControl r;
    r.useMainConnection = true;
    r.sql = sql;
    sqlCommand->ExecSql(r);
  }
  // A short real video made with the ffmpeg tool, 4:3.
  void MakeVideo(const std::filesystem::path& path) {
    const std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc=s=320x240:r=10:d=4 "
                            "-pix_fmt yuv420p \"" + path.string() + "\"";
    ASSERT_EQ(0, std::system(cmd.c_str()));
  }
  // Brings a page of the main window forward, hidden or not, as its
  // workflows run on it.
  void ShowPage(TTabSheet* sheet) {
    sheet->PageControl()->SetActivePage(sheet);
    Application->ProcessMessages();
  }

  std::filesystem::path dir_;
  translator::Dictionary dict_;
  services::HttpService http_{"workflow-test"};
  int port_ = 0;
  webtest::PageServer server_;
  std::unique_ptr<mainformtest::ProgramUnits> units_;
  TMainform* f_ = nullptr;
};

}  // namespace workflowtest
