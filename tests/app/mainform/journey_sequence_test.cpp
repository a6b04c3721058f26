// The orders users take through the main window, with the mouse and the
// keyboard only, against the maker's server and the real browser: a course
// chosen and then the video folder; a folder that starts at lesson 1; a folder
// named with characters outside the code page; the rows that say
// "[点击播放]"; the keyword search's request and its count choice; an error
// of a page's handler while another wait runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/frmMain.h"
#include "journey_fixture.h"

namespace {

using journey::Centre;
using journey::ListRows;
using journey::WindowText;

using journey::kExcel;
using journey::kOffice;

class SequenceJourney : public journey::MainWindowJourney {
 protected:
  void TearDown() override {
    memberLevel = -1;
    journey::MainWindowJourney::TearDown();
  }
  std::filesystem::path Folder(const std::string& name) {
    const auto p = std::filesystem::path(config_.path()) / std::filesystem::u8path(name);
    std::filesystem::create_directories(p);
    return p;
  }
  // A real video made with the ffmpeg tool: the test pattern for some seconds.
  void MakeVideo(const std::filesystem::path& path, int seconds = 8) {
    const std::string tmp = (std::filesystem::path(config_.path()) / "made.mp4").string();
    const std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc=s=320x240:r=10:d=" +
                            std::to_string(seconds) + " -pix_fmt yuv420p \"" + tmp + "\"";
    ASSERT_EQ(0, std::system(cmd.c_str()));
    std::filesystem::rename(tmp, path);
  }
  void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  void ChooseVideoFolder(const std::filesystem::path& folder) {
    ChooseFolderWith(rtl::Utf8ToWide(folder.string()), Centre(f_->load_video_button->Handle()));
  }
  void OpenExcelCourse() {
    ClickItem(kOffice);
    ASSERT_TRUE(Until([&] { return journey::FindTreeItem(tree_, kExcel).has_value(); }));
    ClickItem(kExcel);
    ASSERT_TRUE(Until([&] { return ListRows(f_->srt_Listbox->Handle()).size() == 3; }));
  }
  std::string Subtitle() { return WindowText(f_->srtMemo->Handle()); }
  bool NoSubtitleNoticeShown() {
    return IsWindowVisible(f_->messagepanel->Handle()) && WindowText(f_->messagepanel->Handle()) == "没找到对应的字幕!";
  }
  int TrackPosition() { return int(SendMessageW(f_->VideoTrackbar->Handle(), TBM_GETPOS, 0, 0)); }
};

const std::vector<std::string> kExcelEntries = {"0 Welcome.mp4", "1 Entering Data.mp4", "2 Simple Formulas.mp4"};

// The natural order on the first page: the course, then the folder of its
// videos. The folder fills the video list only; a video then plays with the
// maker's lines of its own lesson (a member sees the maker's Chinese too).
TEST_F(SequenceJourney, ACourseThenItsVideoFolderThenAVideo) {
  const auto folder = Folder("Excel Basics");
  for (const char* name : {"0 Welcome.mp4", "1 Entering Data.mp4", "2 Simple Formulas.mp4"}) MakeVideo(folder / name);
  OpenExcelCourse();
  memberLevel = 1;

  ChooseVideoFolder(folder);
  HWND videos = f_->video_Listbox->Handle();
  ASSERT_TRUE(Until([&] { return ListRows(videos).size() == 3; }, 5000));
  EXPECT_EQ(ListRows(videos), (std::vector<std::string>{"0 Welcome", "1 Entering Data", "2 Simple Formulas"}));
  EXPECT_EQ(ListRows(f_->srt_Listbox->Handle()), kExcelEntries) << "the course's subtitle list stays";

  const size_t pages = Requests("subtitle.asp");
  user_.Click(*journey::ListRowPoint(videos, 2));
  ASSERT_TRUE(Until([&] { return Requests("subtitle.asp") == pages + 1; }, 5000)) << site_->log.str();
  EXPECT_FALSE(NoSubtitleNoticeShown());
  ASSERT_TRUE(Until([&] { return Subtitle() == "A formula always starts with an equals sign.\r\n公式总是以等号开头。"; },
                    8000))
      << Subtitle();
  journey::Screenshot("journey_course_then_folder.png");
}

// A folder whose first video is lesson 1 plays lesson 1's cues, not those of
// the course's first entry.
TEST_F(SequenceJourney, AFolderStartingAtLessonOnePlaysLessonOnesCues) {
  const auto folder = Folder("from one");
  MakeVideo(folder / "1 Entering Data.mp4");
  MakeVideo(folder / "2 Simple Formulas.mp4");
  OpenExcelCourse();
  ChooseVideoFolder(folder);
  HWND videos = f_->video_Listbox->Handle();
  ASSERT_TRUE(Until([&] { return ListRows(videos).size() == 2; }, 5000));
  user_.Click(*journey::ListRowPoint(videos, 0));
  ASSERT_TRUE(Until([&] { return Subtitle() == "Every worksheet is made of rows and columns."; }, 8000)) << Subtitle();
  ASSERT_FALSE(cueTable.empty());
  EXPECT_EQ(rtl::WideToUtf8(cueTable[0][2]), "Every worksheet is made of rows and columns.");
  EXPECT_EQ(WindowText(f_->intromemo->Handle()).rfind("当前正在播放: 1 Entering Data", 0), 0u);
}

// A folder and its files named with characters outside the code page (an
// emoji, "ß" under code page 936): found, listed, played, and the subtitle
// file of the same name (UTF-8 without a mark) shown.
TEST_F(SequenceJourney, AFolderNamedWithAnEmoji) {
  const auto folder = Folder("课程 😀 Straße");
  MakeVideo(folder / std::filesystem::u8path("1 Größe 😀.mp4"));
  WriteFile(folder / std::filesystem::u8path("1 Größe 😀.srt"),
            "1\r\n00:00:00,300 --> 00:00:07,500\r\n你好，世界。Größe ♪\r\n\r\n");
  ChooseVideoFolder(folder);
  HWND videos = f_->video_Listbox->Handle();
  ASSERT_TRUE(Until([&] { return ListRows(videos).size() == 1; }, 5000)) << "the folder lists its video";
  EXPECT_EQ(ListRows(videos), std::vector<std::string>{"1 Größe 😀"});
  user_.Click(*journey::ListRowPoint(videos, 0));
  ASSERT_TRUE(Until([&] { return Subtitle() == "你好，世界。Größe ♪"; }, 8000)) << Subtitle();
  ASSERT_TRUE(Until([&] { return TrackPosition() > 0; }, 8000)) << "the video plays";
  EXPECT_EQ(currentVideoPath, rtl::Utf8ToWide(folder.string()) + u"\\1 Größe 😀.mp4");
  EXPECT_EQ(WindowText(f_->intromemo->Handle()).rfind("当前正在播放: 1 Größe 😀   ", 0), 0u)
      << WindowText(f_->intromemo->Handle());
  journey::Screenshot("journey_emoji_folder.png");
}

// The local course list ("本地课程") says "[点击播放]" on every row: a click
// on a row plays that video with its subtitle.
TEST_F(SequenceJourney, ARowThatSaysClickToPlayPlaysOnAClick) {
  const auto folder = Folder("local course");
  MakeVideo(folder / "1 Intro.mp4");
  MakeVideo(folder / "2 Next.mp4");
  WriteFile(folder / "2 Next.srt", "1\n00:00:00,200 --> 00:00:07,000\nThe second one.\n");
  // The radio button of the local course list is hidden in this program's
  // layout; its handler lists the folder as a click on it would.
  ctl::SetDialogAnswerHook([&](const ctl::ModalDialog& d) -> std::optional<INT_PTR> {
    if (d.kind != ctl::DialogKind::Folder) return std::nullopt;
    SetDlgItemTextW(d.hwnd, ctl::kFolderEditId, rtl::Utf8ToWide(folder.string()).c_str());
    return IDOK;
  });
  f_->course_radio3MouseUp(f_, mbLeft, {}, 0, 0);
  ctl::SetDialogAnswerHook(nullptr);
  HWND list = f_->srt_Listbox->Handle();
  ASSERT_EQ(ListRows(list), (std::vector<std::string>{"[本地] 1 Intro   [点击播放]", "[本地 带字幕] 2 Next   [点击播放]"}));
  user_.Click(*journey::ListRowPoint(list, 1));
  EXPECT_EQ(f_->MainPageControl->ActivePageIndex(), 1);
  ASSERT_TRUE(Until([&] { return Subtitle() == "The second one."; }, 8000)) << Subtitle();
  EXPECT_EQ(WindowText(f_->intromemo->Handle()).rfind("当前正在播放: 2 Next", 0), 0u);
  ASSERT_TRUE(Until([&] { return TrackPosition() > 0; }, 8000)) << "the video plays";
}

// The picture clicked to pause, then the track bar's thumb dragged: the
// picture shows the frame where the thumb was let go (red for the first five
// seconds of the video, blue after them), and the video stays paused.
TEST_F(SequenceJourney, APausedVideoShowsTheFrameWhereTheTrackBarIsLetGo) {
  const auto folder = Folder("two colours");
  const std::string tmp = (folder / "made.mp4").string();
  const std::string cmd =
      "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=red:s=320x240:r=10:d=10 "
      "-vf \"drawbox=enable='gte(t,5)':x=0:y=0:w=iw:h=ih:color=blue:t=fill\" -pix_fmt yuv420p \"" + tmp + "\"";
  ASSERT_EQ(0, std::system(cmd.c_str()));
  std::filesystem::rename(tmp, folder / "1 Colours.mp4");
  ChooseVideoFolder(folder);
  HWND videos = f_->video_Listbox->Handle();
  ASSERT_TRUE(Until([&] { return ListRows(videos).size() == 1; }, 5000));
  user_.Click(*journey::ListRowPoint(videos, 0));
  ASSERT_TRUE(Until([&] { return TrackPosition() > 0; }, 8000));
  HWND picture = f_->VideoWindow1->Handle();
  auto centre = [&] {
    Application->ProcessMessages();
    RECT r;
    GetWindowRect(picture, &r);
    const gdi::Surface& screen = win::ComposeScreen();
    return screen.Row((r.top + r.bottom) / 2)[(r.left + r.right) / 2] & 0xFFFFFF;
  };
  auto red = [](uint32_t p) { return ((p >> 16) & 0xFF) > 180 && (p & 0xFF) < 80; };
  auto blue = [](uint32_t p) { return (p & 0xFF) > 180 && ((p >> 16) & 0xFF) < 80; };
  user_.Click(Centre(picture));  // pause
  user_.Wait(300);
  ASSERT_TRUE(red(centre())) << std::hex << centre();
  const int paused = TrackPosition();

  HWND track = f_->VideoTrackbar->Handle();
  RECT thumb{}, channel{};
  SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessageW(track, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  user_.Drag(journey::ScreenPoint(track, (thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2),
             journey::ScreenPoint(track, channel.left + (channel.right - channel.left) * 8 / 10,
                                  (thumb.top + thumb.bottom) / 2));
  EXPECT_TRUE(Until([&] { return blue(centre()); }, 3000)) << "the frame at the new position: " << std::hex << centre();
  const int moved = TrackPosition();
  EXPECT_GT(moved, paused);
  user_.Wait(1000);
  EXPECT_EQ(TrackPosition(), moved) << "still paused";
  EXPECT_TRUE(blue(centre()));
  // Play goes on from there.
  user_.Click(Centre(picture));
  EXPECT_TRUE(Until([&] { return TrackPosition() > moved; }, 5000));
}

// One search, one request, also for a key without hits.
TEST_F(SequenceJourney, ASearchSendsOneRequest) {
  user_.Click(Centre(f_->searchCourse_edit->Handle()));
  user_.Type(u"no hits zz");
  user_.Click(Centre(f_->searchCourse_button->Handle()));
  const std::string key = "key=no&nbsp;hits&nbsp;zz";
  ASSERT_TRUE(Until([&] { return Requests(key) >= 1; }, 5000)) << site_->log.str();
  user_.Wait(2500);
  EXPECT_EQ(Requests(key), 1u) << site_->log.str();
}

// Each of the four choices of the count asks the maker's server for that
// many results.
TEST_F(SequenceJourney, TheCountChoiceAsksForThatManyResults) {
  user_.Click(Centre(f_->searchCourse_edit->Handle()));
  user_.Type(u"excel");
  HWND combo = f_->searchNumcombo->Handle();
  const char* counts[] = {"100", "200", "500", "1000"};
  // Backwards, so that every choice changes the selection.
  for (int i = 3; i >= 0; --i) {
    SCOPED_TRACE(counts[i]);
    user_.Click(journey::ComboArrow(combo));
    HWND drop = journey::ComboDropList(combo);
    ASSERT_TRUE(drop);
    user_.Click(*journey::ListRowPoint(drop, i));
    EXPECT_EQ(WindowText(combo), counts[i]);
    const std::string request = std::string("searchcourse.asp?num=") + counts[i] + "&key=excel";
    const size_t before = Requests(request);
    user_.Click(Centre(f_->searchCourse_button->Handle()));
    ASSERT_TRUE(Until([&] { return Requests(request) == before + 1; }, 5000)) << site_->log.str();
  }
}

// A page's handler that raises while another workflow waits: the error is
// shown once, the wait goes on to its end and the page after it is still
// handled.
struct RaisingPage {
  int calls = 0;
  void Complete(TObject*, void*, const WideString&) {
    ++calls;
    throw EConvertError(WideString(u"'x' is not a valid integer value"));
  }
};

TEST_F(SequenceJourney, AnErrorOfAPagesHandlerLeavesTheRunningWaitGoingOn) {
  RaisingPage page;
  f_->pubweb->OnDocumentComplete = TWebDocumentCompleteEvent::Bind<&RaisingPage::Complete>(&page);
  units_->messages.clear();
  f_->pubweb->Navigate(rtl::Utf8ToWide(site_->base + "/vedorir/program/updateit.asp"));
  // A workflow's wait (as a translation run or a login waits).
  const DWORD start = rtl::GetTickCount();
  f_->Wait(3000);
  const DWORD waited = rtl::GetTickCount() - start;
  EXPECT_GE(waited, 3000u) << "the wait ran to its end";
  EXPECT_EQ(page.calls, 1);
  EXPECT_EQ(units_->messages, std::vector<std::string>{"'x' is not a valid integer value."});
  // Later pages are handled as before.
  f_->pubweb->Navigate(rtl::Utf8ToWide(site_->base + "/vedorir/program/info.asp"));
  ASSERT_TRUE(Until([&] { return page.calls == 2; }, 8000));
  EXPECT_EQ(units_->messages.size(), 2u);
  f_->pubweb->OnDocumentComplete = nullptr;
}

}  // namespace
