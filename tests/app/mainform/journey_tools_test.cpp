// The member's tools reached the way a member reaches them, by the mouse and
// the keyboard through the window system's input: the glossary editor (its
// buttons, lists, popup menus and the check boxes of "所有术语"), the
// glossary test page, glossary terms kept out of the translator, the
// web-page translation with its saved documents, and the download's SRT
// export. Pages that are not shown in the tab row are brought forward as
// their workflows bring them; what the user does there is clicks and keys.
#include <gtest/gtest.h>

#include "app/subtitles/scramble.h"
#include "workflow_fixture.h"

namespace {

::testing::Environment* const g_engine = ::testing::AddGlobalTestEnvironment(new webtest::EngineEnvironment);

using namespace workflowtest;
using workflowtest::Lines;

// The screen point of a row of a list box, at its left edge plus x.
POINT RowPoint(TWinControl* list, int row, int x) {
  RECT r{};
  SendMessageW(list->Handle(), LB_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
  return journey::ScreenPoint(list->Handle(), r.left + x, (r.top + r.bottom) / 2);
}

int RowOf(TWinControl* list, const std::string& text) {
  const std::vector<std::string> rows = journey::ListRows(list->Handle());
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == text) return int(i);
  return -1;
}

// A click on a row, by its text.
void ClickRow(TWinControl* list, const std::string& text) {
  const int row = RowOf(list, text);
  ASSERT_GE(row, 0) << text << " is not listed: " << ::testing::PrintToString(journey::ListRows(list->Handle()));
  ClickScreen(RowPoint(list, row, 30));
}

// A right click on a row, then the popup menu's item.
void ChooseFromRow(TWinControl* list, const std::string& text, const std::u16string& item) {
  const int row = RowOf(list, text);
  ASSERT_GE(row, 0) << text << " is not listed: " << ::testing::PrintToString(journey::ListRows(list->Handle()));
  journey::ChooseMenuItem(item);
  ClickScreen(RowPoint(list, row, 30), true);
  ASSERT_TRUE(journey::WhenShown::Done()) << "no menu item " << rtl::WideToUtf8(item);
  mainformtest::TheUser().Wait(100);
}

// A click on a tab of a page control.
void ClickTab(TPageControl* pages, TTabSheet* sheet) {
  RECT r{};
  ASSERT_TRUE(SendMessageW(pages->Handle(), TCM_GETITEMRECT, WPARAM(sheet->TabIndex()), reinterpret_cast<LPARAM>(&r)));
  ClickScreen(journey::ScreenPoint(pages->Handle(), (r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

// Text typed into an edit after a click on it, replacing what it held.
void TypeInto(TWinControl* edit, const std::string& utf8) {
  Click(edit);
  mainformtest::TheUser().Keys({VK_CONTROL, 'A'});
  mainformtest::TheUser().Key(VK_DELETE);
  Type(utf8);
}

std::vector<std::string> Rows(TWinControl* list) { return journey::ListRows(list->Handle()); }

std::vector<std::string> Lines(TStrings* s) {
  std::vector<std::string> out;
  for (int i = 0; i < s->Count(); ++i) out.push_back(U(s->Strings(i)));
  return out;
}

class MemberTools : public Workflow {
 protected:
  // The glossary editor as a member finds it: the catalogue page's tab
  // "术语编辑(VIP)" with its pages enabled by the member gate.
  void OpenGlossaryEditor() {
    f_->coursepage->SetVisible(true);
    f_->coursepage->BringToFront();
    ShowPage(f_->TabSheet7);
    f_->editpage->SetEnabled(true);
    ShowPage(f_->termsSheet);
    ShowPage(f_->termlistSheet);
  }
  int StoredRows(const std::u16string& sql) {
    RSqlSearchParameterControl& r = sqlCommand->SqlSearchParameterNoNav_noLimit;
    sqlCommand->InitParameterSet(u"SqlSearchParameterNoNav_noLimit");
    TSqlCommandClass::SplitToArray(r.columns, u"id");
    r.sql = sql;
    sqlCommand->SelectPage(r, true);
    return int(sqlCommand->resultGrid.size());
  }
};

TEST_F(MemberTools, TheGlossaryEditorByMouseAndKeyboard) {
  TMainform* f = Start(RealTranslator());
  MakeDatabase();
  f->refreshTermscatlistbox();
  OpenGlossaryEditor();

  // Two categories typed and added; an empty name is refused.
  Click(f->termcat_add_button);
  EXPECT_EQ(units_->messages, std::vector<std::string>{"请先类别名!"});
  TypeInto(f->termcat_edit, "Excel");
  Click(f->termcat_add_button);
  TypeInto(f->termcat_edit, " Git ");
  Click(f->termcat_add_button);
  ASSERT_EQ(Rows(f->termcat_listbox), (std::vector<std::string>{"Excel", "Git"}));
  EXPECT_EQ(U(f->termcat_edit->Text()), "");

  // Choosing a category puts it in edit mode; "取消" leaves it.
  ClickRow(f->termcat_listbox, "Excel");
  EXPECT_EQ(U(f->termcat_edit->Text()), "Excel");
  EXPECT_EQ(f->termcat_edit->Color(), TColor(12050924));
  EXPECT_EQ(U(f->termcat_cancel_button->Caption()), "取消");
  Click(f->termcat_cancel_button);
  EXPECT_EQ(U(f->termcat_add_button->Caption()), "添加");
  EXPECT_EQ(U(f->termcat_edit->Text()), "");

  // Terms typed into the category, Chinese through the input method.
  units_->messages.clear();
  TypeInto(f->english_term_edit, "worksheet");
  TypeInto(f->chinese_term_edit, "工作表");
  Click(f->term_add_button);
  TypeInto(f->english_term_edit, " formula bar ");
  TypeInto(f->chinese_term_edit, "编辑栏");
  Click(f->term_add_button);
  EXPECT_TRUE(units_->messages.empty()) << ::testing::PrintToString(units_->messages);
  EXPECT_EQ(Rows(f->term_listbox), (std::vector<std::string>{"[1] formula bar >>> 编辑栏", "[2] worksheet >>> 工作表"}));
  // A term that exists is refused wherever it is.
  TypeInto(f->english_term_edit, "worksheet");
  TypeInto(f->chinese_term_edit, "另一个");
  Click(f->term_add_button);
  EXPECT_EQ(units_->messages, std::vector<std::string>{"术语存在!"});
  Click(f->term_cancel_button);
  EXPECT_EQ(U(f->english_term_edit->Text()), "");

  // A term chosen, its Chinese changed.
  ClickRow(f->term_listbox, "[2] worksheet >>> 工作表");
  EXPECT_EQ(U(f->english_term_edit->Text()), "worksheet");
  EXPECT_EQ(U(f->term_add_button->Caption()), "编辑术语");
  TypeInto(f->chinese_term_edit, "工作表格");
  Click(f->term_add_button);
  EXPECT_EQ(Rows(f->term_listbox), (std::vector<std::string>{"[1] formula bar >>> 编辑栏", "[2] worksheet >>> 工作表格"}));
  EXPECT_EQ(U(f->term_add_button->Caption()), "添加术语");

  // Taken out of the category from the term's popup menu: still a term.
  ChooseFromRow(f->term_listbox, "[1] formula bar >>> 编辑栏", u"从该类别中去掉本术语(不删除术语本身)");
  EXPECT_EQ(Rows(f->term_listbox), std::vector<std::string>{"[1] worksheet >>> 工作表格"});
  EXPECT_EQ(StoredRows(u"select * from term"), 2);

  // "所有术语" of the other category: a click on a check box links the term;
  // clearing the check keeps the link.
  ClickRow(f->termcat_listbox, "Git");
  EXPECT_TRUE(Rows(f->term_listbox).empty());
  ClickTab(f->termpages, f->alltermsSheet);
  ASSERT_EQ(f->allterms_checklistbox->Items()->Count(), 2);
  const int worksheet = RowOf(f->allterms_checklistbox, "[2] worksheet >>> 工作表格");
  ASSERT_GE(worksheet, 0) << ::testing::PrintToString(Rows(f->allterms_checklistbox));
  EXPECT_FALSE(f->allterms_checklistbox->Checked(worksheet));
  ClickScreen(RowPoint(f->allterms_checklistbox, worksheet, TCheckListBox::CheckWidth / 2));
  EXPECT_TRUE(f->allterms_checklistbox->Checked(worksheet));
  EXPECT_EQ(Rows(f->term_listbox), std::vector<std::string>{"[1] worksheet >>> 工作表格"});
  ClickScreen(RowPoint(f->allterms_checklistbox, worksheet, TCheckListBox::CheckWidth / 2));
  EXPECT_TRUE(f->allterms_checklistbox->Checked(worksheet));
  EXPECT_EQ(StoredRows(u"select * from termcattoterm"), 2);
  ClickTab(f->termpages, f->termlistSheet);

  // The test category chosen from the category's popup menu.
  ChooseFromRow(f->termcat_listbox, "Git", u"设置为测试用术语库");
  EXPECT_EQ(U(f->testTerm_edit->Text()), "当前选中的术语库为: Git");
  EXPECT_NE(testCategoryId, 0);

  // A term deleted completely from the popup menu: gone from every category.
  ChooseFromRow(f->term_listbox, "[1] worksheet >>> 工作表格", u"完全删除本术语");
  EXPECT_TRUE(Rows(f->term_listbox).empty());
  ClickRow(f->termcat_listbox, "Excel");
  EXPECT_TRUE(Rows(f->term_listbox).empty());
  EXPECT_EQ(StoredRows(u"select * from term"), 1);

  // A category deleted from its popup menu (the question answered yes).
  ChooseFromRow(f->termcat_listbox, "Excel", u"删除");
  EXPECT_EQ(Rows(f->termcat_listbox), std::vector<std::string>{"Git"});
  testCategoryId = 0;
}

TEST_F(MemberTools, TheGlossaryTestPageShowsTheCuesAndTheirTranslation) {
  const std::filesystem::path subs = dir_ / "subs" / "lesson.srt";
  WriteText(subs,
            "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello world.\r\n\r\n"
            "2\r\n00:00:03,000 --> 00:00:04,000\r\nOpen the worksheet now.\r\n\r\n");
  TMainform* f = Start(RealTranslator());
  MakeDatabase();
  Exec(u"insert into termcat (id, termcatname) values (1, 'Excel')");
  Exec(u"insert into term (id, termE, termC) values (1, '" + rtl::AnsiToWide(app::Enc("worksheet")) + u"', '" +
       rtl::AnsiToWide(app::Enc(rtl::WideToAnsi(u"工作表"))) + u"')");
  Exec(u"insert into termcattoterm (catid, termid) values (1, 1)");
  ASSERT_TRUE(TranslatorReady());
  baseGap = 0;
  OpenGlossaryEditor();
  ShowPage(f->termtestSheet);

  // A subtitle file of the disk through the open dialog.
  ctl::SetDialogAnswerHook([subs](const ctl::ModalDialog& d) -> std::optional<INT_PTR> {
    if (d.kind != ctl::DialogKind::OpenFile) return std::nullopt;
    SetDlgItemTextW(d.hwnd, ctl::kFileNameEditId, rtl::Utf8ToWide(subs.string()).c_str());
    return IDOK;
  });
  Click(f->select_lobalsubtitle_forterm_button);
  EXPECT_EQ(Lines(f->termedit_src_memo->Lines()),
            (std::vector<std::string>{"[1] Hello world.", "[1] Hello world.", "[2] Open the worksheet now.",
                                      "[2] Open the worksheet now."}));

  // Its test: the glossary's Chinese stands where the term was, the rest is
  // the translator's.
  Click(f->testTerm_button);
  const std::vector<std::string> lines = Lines(f->termedit_src_memo->Lines());
  ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
  EXPECT_EQ(U(rtl::Trim(W(lines[1]))), "[1] " + translator::TranslateLine(dict_, "hello world."));
  EXPECT_NE(lines[3].find("工作表"), std::string::npos) << lines[3];
  EXPECT_EQ(lines[3].find("worksheet"), std::string::npos) << lines[3];
  EXPECT_EQ(lines[3].find("ddd"), std::string::npos) << lines[3];
  EXPECT_FALSE(translatorBusy);

  // "选用当前字幕做文本": the player's cue table, as it now stands.
  Click(f->usecurrentsubtitle_asterms_button);
  EXPECT_EQ(Lines(f->termedit_src_memo->Lines()), lines);
}

TEST_F(MemberTools, GlossaryTermsStayOutOfTheTranslatorInFreeText) {
  TMainform* f = Start(RealTranslator());
  MakeDatabase();
  Exec(u"insert into term (id, termE, termC) values (1, '" + rtl::AnsiToWide(app::Enc("Open")) + u"', '" +
       rtl::AnsiToWide(app::Enc(rtl::WideToAnsi(u"开启"))) + u"')");
  ASSERT_TRUE(TranslatorReady());
  baseGap = 0;
  ShowPage(f->TabSheet12);
  ShowPage(f->TabSheet6);
  Click(f->transtext_smemo);
  Type("Open now\nGood line\n");
  Click(f->transtext_button);
  ASSERT_TRUE(LoopUntil([&] { return f->transtext_tmemo->Lines()->Count() >= 2; }));
  const std::vector<std::string> out = Lines(f->transtext_tmemo->Lines());
  // The glossary's "开启", not the translator's "打开"; the other line as
  // the translator gives it.
  EXPECT_EQ(out.at(0).find("打开"), std::string::npos) << out.at(0);
  EXPECT_NE(out.at(0).find("开启"), std::string::npos) << out.at(0);
  EXPECT_NE(out.at(0).find("现在"), std::string::npos) << out.at(0);
  EXPECT_EQ(out.at(1), translator::TranslateLine(dict_, "Good line"));
}

TEST_F(MemberTools, AWebPageTranslatedSavedReopenedAndDeletedByTheMouse) {
  server_.Page("/docs/a/page.html",
               "<html><head><title>Doc page</title></head><body><p>Hello world</p>"
               "<a href=\"../up.html\">Good line</a></body></html>");
  TMainform* f = Start(RealTranslator());
  MakeDatabase();
  f->refresh_doccatlistbox();
  ASSERT_TRUE(TranslatorReady());
  baseGap = 0;
  std::vector<std::string> opened;
  win::SetShellOpenHandler([&](const AnsiString& verb, const AnsiString& target) { opened.push_back(verb + " " + target); });
  ShowPage(f->TabSheet11);
  ShowPage(f->TabSheet8);
  f->saveDoc_check->SetEnabled(true);  // as a member finds it
  Click(f->saveDoc_check, 6);
  ASSERT_TRUE(f->saveDoc_check->Checked());
  TypeInto(f->DocSingleurl_edit, server_.Url("/docs/a/page.html"));
  Click(f->visitDocweb_button);
  ASSERT_TRUE(LoopUntil([&] { return f->doccat_listbox->Items()->Count() == 1; }, 30000)) << U(f->infomemo->Text());
  EXPECT_NE(U(f->LastTranslatedHtml()).find("<p>Hello world(你好世界)</p>"), std::string::npos);
  EXPECT_TRUE(LoopUntil([&] { return U(f->Docweb->Document().body().innerText()).find("你好世界") != std::string::npos; }));
  const WideString saved = f->findaurlincat(W(server_.Url("/docs/a/page.html")));
  ASSERT_TRUE(rtl::FileExists(saved)) << U(saved);

  // "另存网页": the translated page written where the save dialog says.
  const std::filesystem::path copy = dir_ / "copy";
  ctl::SetDialogAnswerHook([copy](const ctl::ModalDialog& d) -> std::optional<INT_PTR> {
    if (d.kind != ctl::DialogKind::SaveFile) return std::nullopt;
    SetDlgItemTextW(d.hwnd, ctl::kFileNameEditId, rtl::Utf8ToWide(copy.string()).c_str());
    return IDOK;
  });
  Click(f->savwebas_button);
  EXPECT_NE(FileBytes(dir_ / "copy.htm").find("Hello world("), std::string::npos);

  // The saved list: a double click shows the saved copy, no new run.
  ShowPage(f->TabSheet14);
  const size_t pages = server_.Requests().size();
  mainformtest::TheUser().DoubleClick(RowPoint(f->doccat_listbox, 0, 30));
  EXPECT_TRUE(LoopUntil([&] { return f->Docweb->LocationURL().find(u"file:") == 0; }));
  f->Wait(300);
  EXPECT_EQ(server_.Requests().size(), pages);
  EXPECT_EQ(f->doccat_listbox->Items()->Count(), 1);

  // The popup menu: open the folder, then delete (the question answered yes).
  ChooseFromRow(f->doccat_listbox, rtl::WideToUtf8(rtl::AnsiToWide(f->doccat_listbox->Items()->Strings(0))),
                u"打开所在文件夹");
  EXPECT_EQ(opened, std::vector<std::string>{"open " + U(rtl::WideToAnsi(rtl::ExtractFilePath(saved)))});
  ChooseFromRow(f->doccat_listbox, rtl::WideToUtf8(rtl::AnsiToWide(f->doccat_listbox->Items()->Strings(0))), u"删除");
  EXPECT_EQ(f->doccat_listbox->Items()->Count(), 0);
  EXPECT_FALSE(rtl::FileExists(saved));
}

TEST_F(MemberTools, TheDownloadButtonWritesTheCuesBesideTheVideo) {
  const std::filesystem::path videos = dir_ / "videos";
  std::filesystem::create_directories(videos);
  MakeVideo(videos / "0 Intro.mp4");
  WriteText(videos / "0 Intro.srt",
            "1\r\n00:00:00,500 --> 00:00:01,500\r\nHello world.\r\n\r\n"
            "2\r\n00:00:02,000 --> 00:00:03,000\r\nGood line.\r\n\r\n");
  TMainform* f = Start(RealTranslator());
  AnswerFolder(videos);
  Click(f->load_video_button);
  ASSERT_EQ(Lines(f->video_Listbox->Items()), std::vector<std::string>{"0 Intro"});
  ClickItem(f->video_Listbox, 0);
  ASSERT_EQ(f->MainPageControl->ActivePageIndex(), 1);

  // A member's button (the program ships it hidden; a member's login
  // enables it); the folder chosen for the download.
  memberLoggedIn = true;
  f->downloadvideo_button->SetVisible(true);
  f->downloadvideo_button->SetEnabled(true);
  const std::filesystem::path target = dir_ / "download";
  std::filesystem::create_directories(target);
  AnswerFolder(target);
  {
    HWND there = WindowFromPoint(ScreenPoint(f->downloadvideo_button));
    TControl* c = FindControl(there);
    ASSERT_EQ(there, f->downloadvideo_button->Handle()) << (c ? c->Name() : "?");
  }
  Click(f->downloadvideo_button);
  std::string srt = FileBytes(target / "0 Intro.srt");
  if (srt.rfind("\xEF\xBB\xBF", 0) == 0) srt.erase(0, 3);
  EXPECT_EQ(srt,
            "1\r\n00:00:00,500 --> 00:00:01,500\r\nHello world.\r\n\r\n"
            "2\r\n00:00:02,000 --> 00:00:03,000\r\nGood line.\r\n\r\n");
  // The ffmpeg tool reads it as the same two cues.
  const std::filesystem::path back = dir_ / "back.srt";
  const std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin -y -i \"" + (target / "0 Intro.srt").string() +
                          "\" \"" + back.string() + "\"";
  ASSERT_EQ(0, std::system(cmd.c_str())) << cmd;
  std::string read = FileBytes(back);
  read.erase(std::remove(read.begin(), read.end(), '\r'), read.end());
  EXPECT_EQ(read, "1\n00:00:00,500 --> 00:00:01,500\nHello world.\n\n2\n00:00:02,000 --> 00:00:03,000\nGood line.\n\n");
  // The video itself went to the download browser.
  EXPECT_TRUE(LoopUntil([&] { return f->downloadweb->LocationURL().find(u"Intro.mp4") != std::u16string::npos; }, 5000))
      << U(f->downloadweb->LocationURL());
}

}  // namespace
