// The main window's workflows as a user meets them, driven through the
// window system's input: activations that come back after a dialog or from
// another window, local videos with their subtitle files, translation runs
// that fail or meet blank rows, subtitle-file conversion read back by the
// ffmpeg tool, the data tools' table translation, the documentation crawl,
// and bringing the program forward.
#include <gtest/gtest.h>

#include "workflow_fixture.h"

namespace {

::testing::Environment* const g_engine = ::testing::AddGlobalTestEnvironment(new webtest::EngineEnvironment);

using namespace workflowtest;

// ---------------------------------------------------------------- activation

TEST_F(Workflow, LaterActivationsKeepTheCatalogueAndTellOfAnUpdateOnce) {
  // The catalogue serves two course records, and the start waits for three tree items; that count
  // of three is what every later activation must leave as it is.
  server_.Page("/vedorir/program/cat1.asp",
               "<html><body>" + CourseRecord("Python", "/c/1.asp", "1", "0") +
                   CourseRecord("Java", "/c/2.asp", "2", "0") + "</body></html>");
  server_.Page("/vedorir/program/searchcourse.asp",
               "<html><body>" + CourseRecord("Python basics", "/c/3.asp", "3", "0") + "</body></html>");
  // The update page's answer "2" leads to the single update message checked below; later
  // activations ask this page again but must not show the message a second time.
  server_.Page("/vedorir/program/updateit.asp", "<html><body>2</body></html>");
  TMainform* f = Start(RealTranslator());
  // Startup fills the tree and shows the message asynchronously, so the test waits for both before
  // checking the page the window switched to.
  ASSERT_TRUE(LoopUntil([&] { return f->courseTreeview->Items()->Count() == 3 && !units_->messages.empty(); }));
  EXPECT_EQ(units_->messages, std::vector<std::string>{"系统已经更新，请下载新系统！"});
  // After startup the window is on page 5; moving to page 0 lets each activation below show
  // whether it switches pages again.
  EXPECT_EQ(f->MainPageControl->ActivePageIndex(), 5);
  f->MainPageControl->SetActivePageIndex(0);

  struct Return {
    const char* what;
    std::function<void()> action;
  };
  // Each entry is one way the window gets activated again, and SCOPED_TRACE names the entry in any
  // failure.
  const Return returns[] = {
      {"back from the cancelled folder chooser",
       [&] {
         // An empty folder answer is a cancelled chooser: the click opens it, and closing it hands
         // activation back to the main window.
         AnswerFolder({});
         Click(f->load_video_button);
       }},
      {"back from another window", [&] { LeaveAndComeBack(); }},
  };
  for (const Return& r : returns) {
    SCOPED_TRACE(r.what);
    // Both counts are taken before the action, so the checks below compare against this round and
    // not against startup.
    const int activations = f->ActivationCount();
    const int updates = Count("/vedorir/program/updateit.asp");
    r.action();
    ASSERT_GT(f->ActivationCount(), activations);
    // The activation asks the server pages again, the timer's time passes.
    ASSERT_TRUE(LoopUntil([&] { return Count("/vedorir/program/updateit.asp") > updates; }));
    f->Wait(1500);
    EXPECT_EQ(f->courseTreeview->Items()->Count(), 3);
    // The catalogue page is requested once over the whole test, so no activation reloads it.
    EXPECT_EQ(Count("/vedorir/program/cat1.asp"), 1);
    EXPECT_EQ(units_->messages.size(), 1u);
    EXPECT_EQ(f->MainPageControl->ActivePageIndex(), 0);
  }

  // A search result is not joined by the catalogue at the next activation.
  Click(f->searchCourse_edit);
  Type("python");
  Click(f->searchCourse_button);
  ASSERT_TRUE(LoopUntil([&] { return f->courseTreeview->Items()->Count() == 2; }));
  EXPECT_EQ(U(f->courseTreeview->Items()->Item(0)->Text()), "查询结果");
  // The activation must keep the search result rather than putting the catalogue back in its
  // place.
  LeaveAndComeBack();
  f->Wait(1500);
  EXPECT_EQ(f->courseTreeview->Items()->Count(), 2);
}

TEST_F(Workflow, AnActivationLeavesTheLoginPanelAsTheUserTypesIt) {
  // The settings file holds an encoded account entry, and Start fills the user name field from it.
  WriteText(dir_ / "CGsetting.ini", std::string(app::Enc("<Velmora>learner/Tessivo-2026</Velmora>")) + "\r\n");
  TMainform* f = Start(RealTranslator());
  EXPECT_EQ(f->username_edit->Text(), "learner");  // remembered
  Click(f->memberlogin_button);
  ASSERT_TRUE(f->Velmorapanel->Visible());
  // The user types another name over the remembered one.
  Click(f->username_edit);
  // End and then seven backspaces erase the seven letters of "learner", so "guest" replaces it
  // completely.
  mainformtest::Key(BYTE(VK_END));
  for (int i = 0; i < 7; ++i) mainformtest::Key(BYTE(VK_BACK));
  Type("guest");
  ASSERT_EQ(f->username_edit->Text(), "guest");
  // The verification picture's text is kept so it can be compared after the activation, which must
  // not make a new one while the panel is open.
  const WideString shown = verifyText;
  LeaveAndComeBack();
  EXPECT_EQ(f->username_edit->Text(), "guest");
  EXPECT_EQ(verifyText, shown);  // the picture the user reads stays
  // Once the panel is closed, an activation reads the remembered account again.
  Click(f->cancelbutton);
  ASSERT_FALSE(f->Velmorapanel->Visible());
  LeaveAndComeBack();
  EXPECT_EQ(f->username_edit->Text(), "learner");
}

// ---------------------------------------------------------------- local videos

TEST_F(Workflow, LocalVideosPlayTheClickedOneWithItsOwnSubtitles) {
  const std::filesystem::path folder = dir_ / "course";
  std::filesystem::create_directories(folder);
  MakeVideo(folder / "1 Intro.mp4");
  MakeVideo(folder / "2 Basics.mp4");
  // The first video gets a plain SRT file; the second gets the program's own encoded format with
  // tagged start, end, English and Chinese fields.
  WriteText(folder / "1 Intro.srt", "1\r\n00:00:00,000 --> 00:00:09,000\r\nHello world.\r\n");
  WriteText(folder / "2 Basics.vlm",
            app::Enc(rtl::WideToAnsi(u"[quel1]00:00:00,000[/quel1][quel2]00:00:09,000[/quel2][quel3]Good line.[/quel3]"
                                     u"[quel4]好行。[/quel4]")));
  TMainform* f = Start(RealTranslator());
  EXPECT_EQ(f->VideoWindow1->Mode(), vmVMR);
  // Waiting for the catalogue request and for the message panel to close makes sure startup is
  // over before the user acts.
  ASSERT_TRUE(LoopUntil([&] { return server_.WasRequested("/vedorir/program/cat1.asp") && !f->messagepanel->Visible(); }));
  AnswerFolder(folder);
  Click(f->load_video_button);
  // The list shows the file names without extensions, in the order of the leading numbers.
  ASSERT_EQ(Lines(f->video_Listbox->Items()), (std::vector<std::string>{"1 Intro", "2 Basics"}));
  // The subtitle list keeps what it held (no course was chosen).
  EXPECT_TRUE(Lines(f->srt_Listbox->Items()).empty());

  // Clicking the first item switches to the player page and records the path and index; with index
  // 0 the previous button is disabled and the next one enabled.
  ClickItem(f->video_Listbox, 0);
  EXPECT_EQ(f->MainPageControl->ActivePageIndex(), 1);
  EXPECT_EQ(currentVideoPath, Video(folder, u"1 Intro.mp4"));
  EXPECT_EQ(currentVideoIndex, 0);
  EXPECT_NE(f->messagepanel->Caption(), u"没找到对应的字幕!");
  EXPECT_FALSE(f->prevideo_button->Enabled());
  EXPECT_TRUE(f->nextvideo_button->Enabled());
  // The cue at time zero must reach the subtitle memo within five seconds; on failure the memo's
  // text is printed.
  ASSERT_TRUE(LoopUntil([&] { return f->srtMemo->Text() == u"Hello world."; }, 5000)) << U(f->srtMemo->Text());

  // The picture keeps its 4:3 shape in the wide window: black bars left and right.
  auto barsAndPicture = [&](RECT r) {
    Application->ProcessMessages();
    const gdi::Surface& screen = win::ComposeScreen();
    const int y = (r.top + r.bottom) / 2;
    auto at = [&](int x) { return screen.Row(y)[x] & 0xFFFFFF; };
    const int pictureWidth = (r.bottom - r.top) * 4 / 3;
    const int bar = ((r.right - r.left) - pictureWidth) / 2;
    EXPECT_GT(bar, 20);
    int coloured = 0;
    for (int x = r.left + bar + 8; x < r.right - bar - 8; x += 8) {
      const uint32_t p = at(x);
      const int cr = (p >> 16) & 0xFF, cg = (p >> 8) & 0xFF, cb = p & 0xFF;
      if (std::max({cr, cg, cb}) - std::min({cr, cg, cb}) > 80) ++coloured;
    }
    EXPECT_GT(coloured, 10) << "the test pattern's colour bars";
    for (int x : {r.left + 4, r.left + bar - 6, r.right - bar + 6, r.right - 5}) EXPECT_EQ(at(x), 0u) << x;
  };
  // A moving trackbar shows that frames are being drawn, so the screen capture has a picture to
  // measure.
  ASSERT_TRUE(LoopUntil([&] { return f->VideoTrackbar->Position() > 0; }, 5000));
  {
    RECT r;
    GetWindowRect(f->VideoWindow1->Handle(), &r);
    barsAndPicture(r);
    journey::Screenshot("mainform_local_video.png");
  }
  // Full screen from the video's menu: the picture keeps its shape there too.
  auto menuItem = [&](const std::u16string& caption) {
    journey::MenuChoice::When(caption);
    ClickScreen(ScreenPoint(f->VideoWindow1, 200, 100), true);
    ASSERT_TRUE(LoopUntil([] { return journey::MenuChoice::Done(); }, 5000));
    f->Wait(300);
  };
  menuItem(u"全屏");
  ASSERT_TRUE(f->VideoWindow1->FullScreen());
  f->Wait(500);
  // In full screen the whole screen is the rectangle, so the bars are measured against the
  // screen's own size.
  barsAndPicture(RECT{0, 0, win::GetScreenSize().cx, win::GetScreenSize().cy});
  EXPECT_TRUE(gdi::SavePngFile(win::ComposeScreen(), "mainform_fullscreen.png"));
  menuItem(u"退出全屏");
  EXPECT_FALSE(f->VideoWindow1->FullScreen());

  // The next video, with the program's own subtitle file and its translation.
  Click(f->nextvideo_button);
  EXPECT_EQ(currentVideoPath, Video(folder, u"2 Basics.mp4"));
  EXPECT_TRUE(f->prevideo_button->Enabled());
  EXPECT_FALSE(f->nextvideo_button->Enabled());
  // The program's own format shows the Chinese field above the English one, joined by CRLF.
  ASSERT_TRUE(LoopUntil([&] { return f->srtMemo->Text() == u"好行。\r\nGood line."; }, 5000)) << U(f->srtMemo->Text());
  Click(f->prevideo_button);
  EXPECT_EQ(currentVideoPath, Video(folder, u"1 Intro.mp4"));

  // A video without a subtitle file plays without the last video's cues.
  std::filesystem::remove(folder / "1 Intro.srt");
  AnswerFolder(folder);
  f->MainPageControl->SetActivePageIndex(0);
  Click(f->load_video_button);
  ClickItem(f->video_Listbox, 0);
  EXPECT_EQ(f->messagepanel->Caption(), u"没找到对应的字幕!");
  EXPECT_TRUE(cueTable.empty());
  EXPECT_EQ(currentVideoPath, Video(folder, u"1 Intro.mp4"));
}

// ---------------------------------------------------------------- translation runs

TEST_F(Workflow, FreeTextKeepsEachLinesOwnTranslation) {
  TMainform* f = Start(RealTranslator());
  ASSERT_TRUE(TranslatorReady());
  baseGap = 0;
  ShowPage(f->TabSheet12);
  ShowPage(f->TabSheet6);
  Click(f->transtext_smemo);
  // A blank line and a line holding only a space both become empty output lines, so the five input
  // lines give five output lines with each translation in its own place.
  Type("Hello world\n\nGood line\n \nOpen now");
  Click(f->transtext_button);
  EXPECT_EQ(Lines(f->transtext_tmemo->Lines()), (std::vector<std::string>{"你好世界", "", "好行", "", "打开现在"}));
  EXPECT_FALSE(translatorBusy);
  EXPECT_FALSE(f->messagepanel->Visible());
}

TEST_F(Workflow, AFailedRunLeavesTheTranslatorFreeAndAMissingPageIsLoadedAgain) {
  // The page has none of the translator's elements, so every run against it fails.
  server_.Page("/fanyi.html", "<html><body>the translator is away</body></html>");
  TMainform* f = Start(server_.Url("/fanyi.html"));
  baseGap = 0;
  ShowPage(f->TabSheet12);
  ShowPage(f->TabSheet6);
  Click(f->transtext_smemo);
  Type("Hello");
  const int loads = Count("/fanyi.html");
  Click(f->transtext_button);
  // The page was loaded once more before the run gave up, with a message.
  ASSERT_EQ(units_->messages.size(), 1u);
  EXPECT_GT(Count("/fanyi.html"), loads);
  EXPECT_FALSE(translatorBusy);
  EXPECT_FALSE(f->messagepanel->Visible());
  EXPECT_TRUE(Lines(f->transtext_tmemo->Lines()).empty());
  // The next activation loads the translator's page again.
  {
    const int before = Count("/fanyi.html");
    LeaveAndComeBack();
    // The activation reloads the failed page; waiting until the browser is idle makes sure the
    // next run does not meet a half-loaded page.
    EXPECT_TRUE(LoopUntil([&] { return Count("/fanyi.html") > before; }));
    EXPECT_TRUE(LoopUntil([&] { return !f->fanyiweb->Busy(); }));
  }

  // The translator is back: the next run finds its page and translates.
  server_.Page("/fanyi.html", kScriptedTranslator);
  Click(f->transtext_button);
  EXPECT_EQ(Lines(f->transtext_tmemo->Lines()), std::vector<std::string>{"译Hello"});
  EXPECT_EQ(units_->messages.size(), 1u);

  // A page that lost its elements since is loaded again, once, by the run.
  f->fanyiweb->Navigate(W(server_.Url("/blank.html")));
  ASSERT_TRUE(LoopUntil([&] { return !f->fanyiweb->Busy() && !f->TranslatorPageReady(); }));
  Click(f->transtext_smemo);
  Type(" again");
  Click(f->transtext_button);
  EXPECT_EQ(Lines(f->transtext_tmemo->Lines()), std::vector<std::string>{"译Hello again"});
}

// The cues of a subtitle file as the ffmpeg tool reads them: start time and
// the text's lines, in order.
// `charset` names the file's character set for ffmpeg (empty: the file says
// it by its byte-order mark, or is UTF-8).
std::vector<std::pair<std::string, std::vector<std::string>>> CuesReadByFfmpeg(const std::filesystem::path& srt,
                                                                                const std::filesystem::path& work,
                                                                                const std::string& charset = "CP936") {
  // The hash of the full path keeps two files with the same stem, such as lesson.srt and
  // srt/lesson.srt, from writing to the same ASS file.
  const std::filesystem::path ass = work / (srt.stem().string() + "-" + std::to_string(std::hash<std::string>()(srt.string())) + ".ass");
  // The -sub_charenc option is added only when a charset is given; an empty charset lets ffmpeg
  // decide from the file itself.
  const std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin -y " +
                          (charset.empty() ? std::string() : "-sub_charenc " + charset + " ") + "-i \"" + srt.string() +
                          "\" \"" + ass.string() + "\"";
  EXPECT_EQ(0, std::system(cmd.c_str())) << cmd;
  std::istringstream in(FileBytes(ass));
  std::vector<std::pair<std::string, std::vector<std::string>>> cues;
  for (std::string line; std::getline(in, line);) {
    // Only Dialogue lines carry cues; the format and style lines of the ASS file are skipped.
    if (line.rfind("Dialogue:", 0) != 0) continue;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Dialogue: layer,start,end,style,name,marginL,marginR,marginV,effect,text
    size_t at = 0;
    std::vector<std::string> fields;
    // The first nine comma-separated fields are split off one by one; everything after the ninth
    // comma is the text, which may itself contain commas.
    for (int i = 0; i < 9; ++i) {
      size_t comma = line.find(',', at);
      fields.push_back(line.substr(at, comma - at));
      at = comma + 1;
    }
    std::string text = line.substr(at), plain;
    // Override blocks in braces are skipped, so only the visible characters are kept.
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '{') {
        i = text.find('}', i);
        continue;
      }
      plain += text[i];
    }
    std::vector<std::string> lines;
    // ASS writes its line breaks as "\N"; each piece becomes one line with trailing blanks
    // trimmed, and text with no break gives a single line.
    for (size_t start = 0;;) {
      size_t br = plain.find("\\N", start);
      std::string l = plain.substr(start, br == std::string::npos ? std::string::npos : br - start);
      while (!l.empty() && l.back() == ' ') l.pop_back();
      lines.push_back(l);
      if (br == std::string::npos) break;
      start = br + 2;
    }
    // fields[1] is the start time in ffmpeg's ASS form, for example "0:00:03.00" for 3 s.
    cues.push_back({fields[1], lines});
  }
  return cues;
}

TEST_F(Workflow, AConvertedFileKeepsEachCuesOwnTranslationAcrossABlankCue) {
  const std::filesystem::path folder = dir_ / "subs";
  // Cue 2 has no text at all; the conversion must keep it so that the later cues do not take the
  // wrong translations.
  WriteText(folder / "lesson.srt",
            "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello world.\r\n\r\n"
            "2\r\n00:00:03,000 --> 00:00:04,000\r\n\r\n"
            "3\r\n00:00:05,000 --> 00:00:06,000\r\nGood line.\r\n\r\n"
            "4\r\n00:00:07,000 --> 00:00:08,000\r\nOpen now.\r\n");
  TMainform* f = Start(RealTranslator());
  ASSERT_TRUE(TranslatorReady());
  ShowPage(f->TabSheet12);
  ShowPage(f->TabSheet16);
  AnswerFolder(folder);
  Click(f->transfile_selectAll_check, 6);
  ASSERT_TRUE(f->transfile_selectAll_check->Checked());
  Click(f->transfile_selectfolder_button);
  ASSERT_TRUE(LoopUntil([&] { return f->transfile_listbox->Items()->Count() == 1; }));
  baseGap = 0;
  Click(f->transfile_translate_button);
  // The converted file goes into an "srt" folder beside its source.
  ASSERT_TRUE(std::filesystem::exists(folder / "srt" / "lesson.srt"));
  EXPECT_TRUE(units_->messages.empty());

  // Read back by the ffmpeg tool: the English of the source and the Chinese
  // of the converted file, cue by cue.
  const auto english = CuesReadByFfmpeg(folder / "lesson.srt", dir_);
  // The converted file is UTF-8 with its mark.
  const auto chinese = CuesReadByFfmpeg(folder / "srt" / "lesson.srt", dir_, "");
  std::map<std::string, std::string> chineseAt;
  // The converted cues are looked up by start time, so each English cue is paired with the Chinese
  // cue that shares its time.
  for (const auto& [start, lines] : chinese) chineseAt[start] = lines.at(0);
  std::vector<std::string> pairs, expected;
  for (const auto& [start, lines] : english) {
    pairs.push_back(start + " " + lines.at(0) + " / " + chineseAt[start]);
    // The expected Chinese for each line is what the fixture's dictionary gives for that English
    // line on its own.
    expected.push_back(start + " " + lines.at(0) + " / " + translator::TranslateLine(dict_, lines.at(0)));
  }
  EXPECT_EQ(pairs, expected);
  // At least the three cues that have text must be compared, whether or not ffmpeg reads the blank
  // source cue.
  EXPECT_GE(pairs.size(), 3u);
  // The blank cue is in the converted file with an empty line of its own.
  ASSERT_EQ(chinese.size(), 4u);
  EXPECT_EQ(chinese[1].first, "0:00:03.00");
  EXPECT_EQ(chinese[1].second.at(0), "");
}

TEST_F(Workflow, AConversionGoesOnPastAFileTheTranslatorFailsOn) {
  const std::filesystem::path folder = dir_ / "subs";
  // b.srt is the file the translator fails on; a.srt and c.srt come before and after it.
  WriteText(folder / "a.srt", "1\r\n00:00:01,000 --> 00:00:02,000\r\nFine one.\r\n");
  WriteText(folder / "b.srt", "1\r\n00:00:01,000 --> 00:00:02,000\r\nBroken two.\r\n");
  WriteText(folder / "c.srt", "1\r\n00:00:01,000 --> 00:00:02,000\r\nFine three.\r\n");
  // An earlier conversion of b.srt must stay untouched when the new run fails on that file.
  WriteText(folder / "srt" / "b.srt", "the earlier conversion\r\n");
  TMainform* f = Start(server_.Url("/fanyi.html"));
  ASSERT_TRUE(TranslatorReady());
  ShowPage(f->TabSheet12);
  ShowPage(f->TabSheet16);
  AnswerFolder(folder);
  Click(f->transfile_selectAll_check, 6);
  Click(f->transfile_selectfolder_button);
  // The earlier output in the "srt" folder is listed too.
  ASSERT_TRUE(LoopUntil([&] { return f->transfile_listbox->Items()->Count() == 4; }));
  baseGap = 0;
  Click(f->transfile_translate_button);
  EXPECT_NE(FileBytes(folder / "srt" / "a.srt").find(rtl::WideToUtf8(u"译Fine one.")), std::string::npos);
  EXPECT_NE(FileBytes(folder / "srt" / "c.srt").find(rtl::WideToUtf8(u"译Fine three.")), std::string::npos);
  EXPECT_EQ(FileBytes(folder / "srt" / "b.srt"), "the earlier conversion\r\n");
  // Exactly one message comes at the end, naming only the failed file.
  EXPECT_EQ(units_->messages, std::vector<std::string>{"翻译失败，以下文件未生成字幕:\r\nb.srt"});
  EXPECT_FALSE(translatorBusy);
  EXPECT_FALSE(f->messagepanel->Visible());
}

// ---------------------------------------------------------------- data tools, crawl, front

TEST_F(Workflow, TheTableTranslationLeavesTheSavedDocumentListAnswering) {
  TMainform* f = Start(RealTranslator());
  MakeDatabase();
  // One saved document row, plus one category and one item, give the table translation something
  // to work on.
  Exec(u"insert into doccat (doccatname, url, upid, localaddress) values ('Saved page', 'http://docs.example/a.html', 0, '/none.htm')");
  Exec(u"insert into lyndacat (id, catname) values (1, 'Hello world')");
  Exec(u"insert into lyndaitem (id, itemname, intro) values (5, 'Good line', 'Open now')");
  f->refresh_doccatlistbox();
  ASSERT_TRUE(TranslatorReady());
  baseGap = 0;
  f->coursepage->SetVisible(true);
  f->coursepage->BringToFront();
  ShowPage(f->TabSheet10);
  ShowPage(f->TabSheet5);
  Click(f->Button4);
  EXPECT_FALSE(translatorBusy);
  {
    // Reads the category table back through the application's SQL command, asking for the
    // translated column catname_ch.
    RSqlSearchParameterControl& r = sqlCommand->SqlSearchParameterNoNav_noLimit;
    sqlCommand->InitParameterSet(u"SqlSearchParameterNoNav_noLimit");
    TSqlCommandClass::SplitToArray(r.columns, u"catname_ch");
    r.sql = u"select * from lyndacat";
    sqlCommand->SelectPage(r, true);
    ASSERT_EQ(sqlCommand->resultGrid.size(), 1u);
    EXPECT_EQ(U(sqlCommand->resultGrid[0][0]), "你好世界");  // the table was translated
  }
  f->coursepage->SetVisible(false);
  ShowPage(f->TabSheet11);
  ShowPage(f->TabSheet14);
  // Double-clicking the saved document's row must still fill the address field after the table
  // translation has run.
  std::optional<POINT> row = journey::ListRowPoint(f->doccat_listbox->Handle(), 0);
  ASSERT_TRUE(row.has_value());
  mainformtest::TheUser().DoubleClick(*row);
  EXPECT_EQ(f->DocSingleurl_edit->Text(), "http://docs.example/a.html");
}

TEST_F(Workflow, TheCrawlWalksPageAfterPageWithoutNesting) {
  std::string chain;
  // Each page p1 to p6 links to the next one, so the crawl finds one new link per page; p7 is
  // never served.
  for (int i = 1; i <= 6; ++i)
    server_.Page("/site/p" + std::to_string(i) + ".html",
                 "<html><body><a href=\"p" + std::to_string(i + 1) + ".html\">next</a></body></html>");
  server_.Page("/site/index.html", "<html><body><a href=\"p1.html\">first</a></body></html>");
  TMainform* f = Start(RealTranslator());
  MakeDatabase();
  ShowPage(f->TabSheet11);
  Click(f->Button1);
  // The crawl is done when p6 has been asked for and the info memo reports zero pending links; it
  // may take up to a minute.
  ASSERT_TRUE(LoopUntil([&] { return server_.WasRequested("/site/p6.html") &&
                                     U(f->infomemo->Text()) == "等待处理的连接数量为0个"; }, 60000))
      << U(f->infomemo->Text());
  // A deepest nesting of 1 means each page was handled after the previous one had returned, not
  // from inside it.
  EXPECT_EQ(f->CrawlDeepestNesting(), 1);
}

TEST_F(Workflow, TheProgramIsBroughtInFrontAndTheShopOpens) {
  TMainform* f = Start(RealTranslator());
  // A second window placed over the main one, with the main window minimized, is the case
  // setAppFront has to handle.
  auto* other = new TForm(Application);
  other->SetBounds(f->Left() + 100, f->Top() + 100, 400, 300);
  other->Show();
  ShowWindow(f->Handle(), SW_MINIMIZE);
  Application->ProcessMessages();
  ASSERT_TRUE(IsIconic(f->Handle()));
  f->setAppFront();
  Application->ProcessMessages();
  EXPECT_FALSE(IsIconic(f->Handle()));
  RECT r;
  GetWindowRect(other->Handle(), &r);
  // The centre of the other window's rectangle must now show the main window or one of its
  // children, so the main window has been raised above it.
  HWND there = WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  EXPECT_TRUE(there == f->Handle() || IsChild(f->Handle(), there));
  delete other;

  std::vector<std::string> opened;
  // Shell opens are recorded here instead of being carried out, so the click below can be checked
  // without opening a browser.
  win::SetShellOpenHandler([&](const AnsiString& verb, const AnsiString& target) { opened.push_back(verb + " " + target); });
  f->coursepage->SetVisible(true);
  f->coursepage->BringToFront();
  ShowPage(f->TabSheet19);
  EXPECT_EQ(f->Button5->Caption(), A(u"会员+翻译"));
  {
    // The button must be the window under its own centre; otherwise the message prints the class,
    // the control and the point that was hit.
    const POINT p = ScreenPoint(f->Button5);
    HWND there = WindowFromPoint(p);
    char name[64] = {};
    GetClassNameA(there, name, 64);
    TControl* c = FindControl(there);
    ASSERT_EQ(there, f->Button5->Handle()) << name << " " << (c ? c->Name() : "?") << " " << p.x << "," << p.y;
  }
  Click(f->Button5);
  // The button opens the server's sponsor page with the verb "open".
  EXPECT_EQ(opened, std::vector<std::string>{"open " + server_.Url("/vedorir/program/sponser.asp")});
}

}  // namespace
