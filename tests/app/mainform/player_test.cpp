// The local video folders and the player of the main window: folder scans
// and the sorted video list, subtitle times, the subtitle line on each tick,
// playing real files and the online subtitle chain through the browsers.
#include <gtest/gtest.h>

#include "app/subtitles/ffmpeg_srt.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/frmMain.h"
#include "app/subtitles/scramble.h"
#include "platform/controls/dialogs.h"
#include "platform/display/display.h"
#include "platform/gdi/imagefile.h"
#include "platform/gdi/surface.h"
#include "platform/win/screen.h"
#include "platform/win/winapi.h"
#include "platform/rtl/files.h"
#include "platform/web/web_fixture.h"
#include "program_units.h"
#include "support/files.h"

namespace {

::testing::Environment* const g_engine = ::testing::AddGlobalTestEnvironment(new webtest::EngineEnvironment);

// Converts a UTF-16 view to the program's ANSI string by way of a WideString, so that ANSI
// captions such as the group box's can be compared against wide literals.
AnsiString A(std::u16string_view s) { return rtl::WideToAnsi(WideString(s)); }
// Turns UTF-8 text, such as a std::filesystem path's string(), into the WideString form that the
// program's folder and path values use.
WideString W(const std::string& utf8) { return rtl::Utf8ToWide(utf8); }

// Copies a string list into UTF-8 strings in index order, so a whole list box can be compared with
// a vector literal and both are printed on a mismatch.
std::vector<std::string> Items(TWideStrings* s) {
  std::vector<std::string> out;
  for (int i = 0; i < s->Count(); ++i) out.push_back(rtl::WideToUtf8(s->Strings(i)));
  return out;
}

// Each test gets a fresh folder with an empty videos subfolder, a page server holding a start page
// and an empty catalogue, the program's units aimed at that server, and a created main window.
class Player : public ::testing::Test {
 protected:
  // Pages are registered before ProgramUnits is built, because its constructor places the server's
  // URLs in the environment; the form is created only after the units have initialised the
  // application.
  void SetUp() override {
    dir_ = support::FreshTestFolder("tessivo-player");
    std::filesystem::create_directories(dir_ / "videos");
    server_.Page("/start.html", "<html><body>start</body></html>");
    // An empty catalogue: the lists stay the folder's.
    server_.Page("/vedorir/program/cat1.asp", "<html><body></body></html>");
    units_ = std::make_unique<mainformtest::ProgramUnits>(server_.Url(""), server_.Url("/start.html"),
                                                          (dir_ / "config").string());
    Application->CreateForm(Mainform);
    Mainform->SetProgramFolder(rtl::IncludeTrailingPathDelimiter(W((dir_ / "config").string())));
    f_ = Mainform;
  }
  // The units end first, so frmMain_Finalize and the forms' teardown run before the folder is
  // deleted.
  void TearDown() override {
    units_.reset();
    std::filesystem::remove_all(dir_);
  }
  // The videos folder as the program names folders (with a trailing "\").
  WideString Folder() const { return W((dir_ / "videos").string()) + u"\\"; }
  // Written in binary mode through u8path, so UTF-8 names map to the right file on disk. The
  // default content "x" makes a non-empty placeholder.
  void Touch(const std::string& name, const std::string& content = "x") {
    std::ofstream(dir_ / "videos" / std::filesystem::u8path(name), std::ios::binary) << content;
  }
  // A short real video made with the ffmpeg tool.
  void MakeVideo(const std::string& name) {
    // testsrc at 10 frames a second for 2 seconds gives 20 frames at 320x240. -y overwrites and
    // -nostdin keeps ffmpeg from waiting on input. A failing ASSERT here returns only from this
    // helper; the calling test carries on.
    const std::string path = (dir_ / "videos" / std::filesystem::u8path(name)).string();
    const std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc=s=320x240:r=10:d=2 "
                            "-pix_fmt yuv420p \"" + path + "\"";
    ASSERT_EQ(0, std::system(cmd.c_str()));
  }

  // Pumps the program through the main window's Wait until done holds, returning false once
  // timeoutMs has passed.
  bool LoopUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    return mainformtest::LoopUntil(f_, done, timeoutMs);
  }

  // Fresh per test and removed in TearDown.
  std::filesystem::path dir_;
  webtest::PageServer server_;
  // Owned here; resetting it finalises the program's units.
  std::unique_ptr<mainformtest::ProgramUnits> units_;
  // Borrows the global Mainform and does not own it.
  TMainform* f_ = nullptr;
};

// Only exact ".mp4" names are listed: the .MP4, .avi and .srt files and the folder are left out.
// Names without a leading number sort first, and numbered ones sort by value, so 10 comes after 2,
// whereas text order would put it before.
TEST_F(Player, FoldersAreListedAndVideosSortedByTheirLeadingNumber) {
  for (const char* name : {"2 Setup.mp4", "10 End.mp4", "1 Intro.mp4", "Overview.mp4", "Word first.mp4",
                           "3 Caps.MP4", "2 Setup.srt", "4 Clip.avi", "1.5 Half.mp4"})
    Touch(name);
  std::filesystem::create_directories(dir_ / "videos" / "sub.mp4");

  f_->sortfile(Folder());
  EXPECT_EQ(Items(f_->video_Listbox->Items()),
            (std::vector<std::string>{"Overview", "Word first", "1 Intro", "1.5 Half", "2 Setup", "10 End"}));
  // Column 1 keeps the sort key as text: "-1" for a name with no number, "10" for "10 End.mp4".
  ASSERT_EQ(localVideoRecords.size(), 6u);
  EXPECT_EQ(localVideoRecords[0][1], u"-1");
  EXPECT_EQ(localVideoRecords[5][0], Folder() + u"10 End.mp4");
  EXPECT_EQ(localVideoRecords[5][1], u"10");

  f_->FormActivate(f_);  // the source words
  // This listing is in text order (1, 1.5, 10, 2, ...) and includes the .avi file and the folder,
  // but not .MP4 or .srt. Because "2 Setup.srt" lies beside "2 Setup.mp4", that entry carries the
  // subtitle tag.
  f_->getlocalVideo(Folder());
  EXPECT_EQ(Items(f_->srt_Listbox->Items()),
            (std::vector<std::string>{"[本地] 1 Intro   [点击播放]", "[本地] 1.5 Half   [点击播放]",
                                      "[本地] 10 End   [点击播放]", "[本地 带字幕] 2 Setup   [点击播放]",
                                      "[本地] 4 Clip   [点击播放]", "[本地] Overview   [点击播放]",
                                      // a folder's name is matched like a file's
                                      "[本地] sub   [点击播放]", "[本地] Word first   [点击播放]"}));
  EXPECT_EQ(f_->videoGroupbox->Caption(), A(u"视频列表 [8个]"));
  ASSERT_EQ(subtitleList.size(), 8u);
  // Row 3 is "2 Setup". Column 2 holds the subtitle path, column 3 "local", and column 4 the .vlm
  // path next to it. Row 0 has no subtitle, so its column 2 is empty.
  const TWideRow& setup = subtitleList[3];
  EXPECT_EQ(setup[2], Folder() + u"2 Setup.srt");
  EXPECT_EQ(setup[3], u"local");
  EXPECT_EQ(setup[4], Folder() + u"2 Setup.vlm");
  EXPECT_TRUE(subtitleList[0][2].empty());
  // Each row is the folder's path with a trailing "\", "0" and the bare folder name.
  ASSERT_EQ(localFolderRecords.size(), 1u);
  EXPECT_EQ(localFolderRecords[0], (TWideRow{Folder() + u"sub.mp4\\", u"0", u"sub.mp4"}));

  // Extensions are matched exactly, one row per matching extension.
  f_->getlocalfile(Folder(), u".MP4|.srt|.mp4", false);
  ASSERT_EQ(localFileRecords.size(), 2u);
  EXPECT_EQ(localFileRecords[0][0], u"2 Setup");
  // A row holds the name without extension, the full path and two empty columns.
  EXPECT_EQ(localFileRecords[1], (TWideRow{u"3 Caps", Folder() + u"3 Caps.MP4", u"", u""}));

  // A folder that does not exist gives empty lists.
  f_->sortfile(Folder() + u"missing\\");
  EXPECT_TRUE(localVideoRecords.empty());
  EXPECT_EQ(f_->video_Listbox->Items()->Count(), 0);
}

TEST_F(Player, NumbersAndTimes) {
  struct NumberCase {
    std::u16string text;
    bool number;
  };
  // Integers, negatives, decimals and "$"-prefixed hex count as numbers. Empty text and trailing
  // letters do not.
  for (const NumberCase& c : {NumberCase{u"12", true}, NumberCase{u"-3", true}, NumberCase{u"1.5", true},
                              NumberCase{u"$1F", true}, NumberCase{u"", false}, NumberCase{u"1a", false},
                              NumberCase{u"Intro", false}})
    EXPECT_EQ(TMainform::tryNumber(c.text), c.number) << rtl::WideToUtf8(c.text);

  struct TimeCase {
    std::u16string text, h, m, s, z;
  };
  // "02:03,4" has no hour, so h becomes "0" and the millisecond part is padded to "400". An empty
  // part gives "000", "45678" is cut to "456", and with no comma z stays empty.
  for (const TimeCase& c : {TimeCase{u"01:02:03,456", u"01", u"02", u"03", u"456"},
                            TimeCase{u"02:03,4", u"0", u"02", u"03", u"400"},
                            TimeCase{u"00:00:01,", u"00", u"00", u"01", u"000"},
                            TimeCase{u"00:00:01,45678", u"00", u"00", u"01", u"456"},
                            TimeCase{u"00:00:07", u"00", u"00", u"07", u""}}) {
    WideString h, m, s, z;
    TMainform::getSrtTime(c.text, h, m, s, z);
    EXPECT_EQ(std::vector<WideString>({h, m, s, z}), std::vector<WideString>({c.h, c.m, c.s, c.z}))
        << rtl::WideToUtf8(c.text);
  }
  struct CompareCase {
    std::u16string a, b;
    int result;
  };
  // The result is -1, 0 or 1. ",5" counts as 500 ms, so it is later than ",499". "10:00,000" reads
  // as minutes and seconds, which equals "00:10:00,000".
  for (const CompareCase& c : {CompareCase{u"00:00:01,500", u"00:00:01,500", 0},
                               CompareCase{u"00:00:01,5", u"00:00:01,499", 1},
                               CompareCase{u"00:59:59,999", u"01:00:00,000", -1},
                               CompareCase{u"10:00,000", u"00:10:00,000", 0}})
    EXPECT_EQ(TMainform::compareSrtTime(c.a, c.b), c.result) << rtl::WideToUtf8(c.a) << " " << rtl::WideToUtf8(c.b);
  // A non-digit in a field raises EConvertError instead of giving a comparison.
  EXPECT_THROW(TMainform::compareSrtTime(u"00:0x:01,000", u"00:00:01,000"), EConvertError);
}

TEST_F(Player, EachTickShowsTheCueAtThePosition) {
  // Columns are start, end, English, Chinese, and a third line that is shown only when memberLevel
  // is 1.
  cueTable = {{u"00:00:01,000", u"00:00:03,000", u"Hello there.", u"你好。", u"您好。"},
              {u"00:00:03,000", u"00:00:05,500", u"No translation yet.", u"", u"还没有。"},
              {u"bad", u"00:00:09,000", u"Unreadable.", u"坏", u"坏"},
              {u"01:00:00,000", u"01:00:02,000", u"An hour in.", u"一小时。", u"一小时了。"},
              // Words outside the program's code page show as they are.
              {u"02:00:00,000", u"02:00:02,000", u"\u201CNa\u00EFve\u201D B\u00F6cker \U0001F600", u"", u""}};
  struct Case {
    DWORD pos;
    bool chinese, english;
    int level;
    std::u16string shown;
  };
  // At 1500 ms the first row applies, since 1000 < 1500 < 3000. At level 1 the third line is added
  // only alongside the English line. An empty Chinese column leaves just the English. 3600001 is
  // one hour plus 1 ms. 8000 falls in the row whose start cannot be read.
  const Case cases[] = {
      {1500, true, true, -1, u"你好。\r\nHello there."},
      {1500, true, true, 1, u"你好。\r\nHello there.\r\n您好。"},
      {1500, true, false, 1, u"你好。"},
      {1500, false, true, -1, u"Hello there."},
      {1500, false, true, 1, u"Hello there.\r\n您好。"},
      {4000, true, true, -1, u"No translation yet."},
      {4000, true, true, 1, u"No translation yet.\r\n还没有。"},
      {3600001, true, true, -1, u"一小时。\r\nAn hour in."},
      {7200001, true, true, -1, u"\u201CNa\u00EFve\u201D B\u00F6cker \U0001F600"},
      // On a bound nothing new is shown: the last text stays.
      {1000, true, true, -1, u"kept"},
      {3000, true, true, -1, u"kept"},
      {8000, true, true, -1, u"kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    // Resetting to "kept" before each case separates "nothing shown" from text left over from the
    // previous case.
    f_->srtMemo->SetText(u"kept");
    f_->chinese_subtitle_check->SetChecked(c.chinese);
    f_->english_subtitle_check->SetChecked(c.english);
    memberLevel = c.level;
    // The timer handler is called directly with a position and a length in milliseconds, so no
    // video has to play.
    f_->VideoTrackbarTimer(f_->VideoTrackbar, c.pos, 10000);
    EXPECT_EQ(f_->srtMemo->Text(), WideString(c.shown));
  }
}

TEST_F(Player, PlayingLocalVideosInTheList) {
  f_->Show();
  Application->ProcessMessages();
  // The first catalogue (empty here) has come and gone.
  ASSERT_TRUE(LoopUntil([&] {
    return server_.WasRequested("/vedorir/program/cat1.asp") && !f_->messagepanel->Visible();
  }, 15000));
  // Sorted by leading number, the list indices 0, 1 and 2 match the file names' numbers.
  MakeVideo("0 First.mp4");
  MakeVideo("1 Second.mp4");
  Touch("2 Broken.mp4", "this is no video");
  f_->sortfile(Folder());
  f_->getlocalVideo(Folder());  // the same files as subtitle entries
  ASSERT_EQ(f_->video_Listbox->Items()->Count(), 3);

  // With nothing selected only a message box appears. ProgramUnits records its text, which is
  // cleared so later checks start empty.
  f_->playvideo_buttonClick(f_);
  ASSERT_EQ(units_->messages, std::vector<std::string>{"请先选择课程视频!"});
  units_->messages.clear();

  f_->video_Listbox->SetItemIndex(1);
  f_->video_ListboxClick(f_->video_Listbox);  // no subtitle: the notice shows for two seconds
  // Index 1 is neither first nor last, so both the previous and next buttons stay enabled.
  EXPECT_EQ(f_->MainPageControl->ActivePageIndex(), 1);
  EXPECT_EQ(currentVideoIndex, 1);
  EXPECT_EQ(currentVideoPath, Folder() + u"1 Second.mp4");
  EXPECT_TRUE(graphLoaded);
  EXPECT_FALSE(videoPaused);
  EXPECT_TRUE(f_->prevideo_button->Enabled());
  EXPECT_TRUE(f_->nextvideo_button->Enabled());
  EXPECT_EQ(f_->messagepanel->Caption(), u"没找到对应的字幕!");
  EXPECT_FALSE(f_->messagepanel->Visible());
  EXPECT_EQ(f_->intromemo->Text().rfind(u"当前正在播放: 1 Second   加入Orsana听译培训", 0), 0u);
  EXPECT_TRUE(units_->messages.empty());
  // The track bar follows the playing graph, and its ticks show the cue.
  cueTable = {{u"00:00:00,000", u"00:00:09,000", u"Hello there.", u"你好。", u""}};
  EXPECT_TRUE(LoopUntil([&] { return f_->VideoTrackbar->Position() > 0; }, 5000));
  EXPECT_TRUE(LoopUntil([&] { return f_->srtMemo->Text() == u"你好。\r\nHello there."; }, 3000));
  {
    // The decoded picture is on screen inside the video window.
    Application->ProcessMessages();
    // Samples the window's middle row every 8 pixels as 0x00RRGGBB. A pixel counts as coloured
    // when its channels differ by more than 80, which grey or black does not.
    const gdi::Surface& screen = win::ComposeScreen();
    RECT r;
    GetWindowRect(f_->VideoWindow1->Handle(), &r);
    int coloured = 0;
    for (int x = r.left; x < r.right; x += 8) {
      const uint32_t p = screen.Row((r.top + r.bottom) / 2)[x];
      const int cr = (p >> 16) & 0xFF, cg = (p >> 8) & 0xFF, cb = p & 0xFF;
      if (std::max({cr, cg, cb}) - std::min({cr, cg, cb}) > 80) ++coloured;
    }
    EXPECT_GT(coloured, 20) << "the test pattern's colour bars";
    EXPECT_TRUE(gdi::SavePngFile(screen, "mainform_player.png"));
  }

  // Clicking the picture pauses, clicking again plays on with the same graph.
  f_->VideoWindow1Click(f_->VideoWindow1);
  EXPECT_TRUE(videoPaused);
  f_->VideoWindow1Click(f_->VideoWindow1);
  EXPECT_FALSE(videoPaused);
  EXPECT_TRUE(graphLoaded);

  // The end of the stream frees the graph for the next play.
  EXPECT_TRUE(LoopUntil([&] { return !graphLoaded; }, 10000));

  // Stepping back from index 1 reaches 0, the first entry, which disables the previous button.
  f_->prevideo_buttonClick(f_);
  EXPECT_EQ(currentVideoIndex, 0);
  EXPECT_FALSE(f_->prevideo_button->Enabled());
  f_->prevideo_buttonClick(f_);  // nothing before the first
  EXPECT_EQ(currentVideoIndex, 0);

  // A file that is no video: the error message, and the program goes on.
  f_->nextvideo_buttonClick(f_);
  f_->nextvideo_buttonClick(f_);
  EXPECT_EQ(currentVideoIndex, 2);
  EXPECT_FALSE(f_->nextvideo_button->Enabled());
  EXPECT_EQ(units_->messages, std::vector<std::string>{"视频播放出错，请检查是否有合适的解码器，可以尝试安装Klite解码器解决问题"});
  EXPECT_TRUE(graphLoaded);  // as far as it had come

  // The font buttons.
  const int size = f_->srtMemo->Font()->Size();
  f_->fontsize_up_bottomClick(f_);
  f_->fontsize_up_bottomClick(f_);
  f_->fontsize_down_bottomClick(f_);
  EXPECT_EQ(f_->srtMemo->Font()->Size(), size + 1);
}

TEST_F(Player, OnlineSubtitleChainFillsTheCueTable) {
  // Each cue is a group of quel1 (start), quel2 (end), quel3 (English text) and quel4 tags.
  const std::string markup =
      "[quel1]00:00:01,000[/quel1][quel2]00:00:02,000[/quel2][quel3]Hello.[/quel3][quel4][/quel4]"
      "[quel1]00:00:02,000[/quel1][quel2]00:00:04,000[/quel2][quel3]Bye.[/quel3][quel4][/quel4]";
  // The maker's pages hold the scrambled text as their body.
  server_.Page("/cues.asp", "<html><body>" + app::Enc(markup) + "</body></html>");
  // The chain has two hops: the subtitle page's body is the scrambled address of the cue page, and
  // the cue page's body is the scrambled markup.
  server_.Page("/sub.asp", "<html><body>" + app::Enc(server_.Url("/cues.asp")) + "</body></html>");
  server_.Page("/junk.asp", "<html><body>not scrambled</body></html>");
  subtitleList = {{u"1 Intro.srt", u"", W(server_.Url("/junk.asp")), u"online", u""},
                  {u"2 Setup.srt", u"", W(server_.Url("/sub.asp")), u"online", u""}};
  // A sentinel row: if the unscrambled junk page changed the table, its size would differ from 1.
  cueTable = {{u"x", u"x", u"x", u"x", u"x"}};
  f_->Playvideoandsrt(-1, 0);  // a page that is no scrambled address changes nothing
  ASSERT_TRUE(webtest::PumpUntil([&] { return server_.WasRequested("/junk.asp"); }));
  // Gives the program time to act on the fetched page before the table is checked.
  webtest::PumpFor(300);
  EXPECT_EQ(cueTable.size(), 1u);

  // Row 1's column 2 holds the subtitle page's URL, so this follows the full chain.
  f_->Playvideoandsrt(-1, 1);
  ASSERT_TRUE(webtest::PumpUntil([&] { return cueTable.size() == 2; }));
  EXPECT_EQ(cueTable[0][2], u"Hello.");
  EXPECT_EQ(cueTable[1][1], u"00:00:04,000");
  EXPECT_EQ(currentVideoIndex, -1);
}

}  // namespace

namespace {

TEST_F(Player, MembersDownloadTheVideoWithItsEnglishSubtitles) {
  struct NameCase {
    std::u16string url, name;
  };
  // The last path segment loses its query, including any "/" inside it, and its extension is
  // replaced. Backslash paths work too, and a trailing "/" leaves only ".srt".
  for (const NameCase& c : {NameCase{u"http://h/v/intro.mp4?token=1&x=/y", u"intro.srt"},
                            NameCase{u"http://h/v/intro.mp4", u"intro.srt"}, NameCase{u"C:\\v\\a b.mp4", u"a b.srt"},
                            NameCase{u"http://h/v/", u".srt"}})
    EXPECT_EQ(TMainform::getFilernamefromUrl(c.url, u".srt"), c.name) << rtl::WideToUtf8(c.url);

  server_.Page("/media/intro.mp4", "not really a video", "application/octet-stream", "attachment; filename=intro.mp4");
  const std::filesystem::path out = dir_ / "downloads";
  std::filesystem::create_directories(out);
  bool cancel = false;
  // Only folder dialogs are answered. Returning nullopt leaves any other dialog to its normal
  // handling. On OK the folder's path is typed into the dialog's edit box first.
  ctl::SetDialogAnswerHook([&](const ctl::ModalDialog& d) -> std::optional<INT_PTR> {
    if (d.kind != ctl::DialogKind::Folder) return std::nullopt;
    if (cancel) return IDCANCEL;
    SetDlgItemTextW(d.hwnd, ctl::kFolderEditId, rtl::Utf8ToWide(out.string()).c_str());
    return IDOK;
  });
  // Its query is dropped by the name rule above, so the subtitles go to "intro.srt".
  currentVideoPath = W(server_.Url("/media/intro.mp4") + "?token=1");
  // The export writes column 2, so the second cue's text is "中文 too" and the Chinese column is not
  // used.
  cueTable = {{u"00:00:01,000", u"00:00:02,000", u"Hello.", u"你好。", u""},
              {u"00:00:03,000", u"00:00:04,000", u"中文 too", u"", u""}};

  memberLoggedIn = false;  // a guest gets nothing
  f_->downloadvideo_buttonClick(f_);
  EXPECT_FALSE(std::filesystem::exists(out / "intro.srt"));

  memberLoggedIn = true;
  // A cancelled folder choice leaves downloadFolder empty and writes nothing.
  cancel = true;  // nor does a cancelled choice
  f_->downloadvideo_buttonClick(f_);
  EXPECT_TRUE(downloadFolder.empty());
  EXPECT_TRUE(std::filesystem::is_empty(out));

  cancel = false;
  f_->downloadvideo_buttonClick(f_);
  std::ifstream in(out / "intro.srt", std::ios::binary);
  std::string srt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // UTF-8 with a BOM, cues numbered from 1, "start --> end" lines, CRLF line ends and a blank line
  // after each cue.
  EXPECT_EQ(srt,
            "\xEF\xBB\xBF"
            "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello.\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\n中文 too\r\n\r\n");
  // ffmpeg reads the export back cue for cue.
  const auto cues = ffsrt::Read((out / "intro.srt").string());
  ASSERT_TRUE(cues.has_value());
  // Times are read back in milliseconds.
  EXPECT_EQ(*cues, (std::vector<ffsrt::Cue>{{1000, 2000, "Hello."}, {3000, 4000, "中文 too"}}));
  // The video download finishes later than the subtitle file, so the test waits for it.
  EXPECT_TRUE(LoopUntil([&] { return std::filesystem::exists(out / "intro.mp4"); }, 15000));
  // The hook and memberLoggedIn are global and outlive this test, so both are reset for the tests
  // that follow.
  ctl::SetDialogAnswerHook(nullptr);
  memberLoggedIn = false;
}

}  // namespace
