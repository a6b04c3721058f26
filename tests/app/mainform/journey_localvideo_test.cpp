// The local videos as a user plays them, with the mouse only: a folder
// chosen in the folder dialog by typing its path, a click on a video, the
// picture clicked to pause and to play on, the track bar dragged to seek,
// full screen and back through the picture's popup menu, the previous and
// the next video.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/frmMain.h"
#include "platform/controls/dialogs.h"
#include "journey_fixture.h"

namespace {

using journey::Centre;
using journey::ListRows;
using journey::WindowText;

class LocalVideoJourney : public journey::MainWindowJourney {
 protected:
  void SetUp() override {
    journey::MainWindowJourney::SetUp();
    folder_ = std::filesystem::path(config_.path()) / "videos";
    std::filesystem::create_directories(folder_);
  }
  // A real video made with the ffmpeg tool: the test pattern for some seconds.
  void MakeVideo(const std::string& name, int seconds) {
    const std::string path = (folder_ / name).string();
    const std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc=s=320x240:r=10:d=" +
                            std::to_string(seconds) + " -pix_fmt yuv420p \"" + path + "\"";
    ASSERT_EQ(0, std::system(cmd.c_str()));
  }
  int TrackPosition() { return int(SendMessageW(f_->VideoTrackbar->Handle(), TBM_GETPOS, 0, 0)); }
  // The position after the given time of playing.
  int PositionAfter(DWORD ms) {
    user_.Wait(ms);
    return TrackPosition();
  }
  std::filesystem::path folder_;
};

TEST_F(LocalVideoJourney, AFolderTypedInTheDialogAndItsVideosPlayed) {
  for (const char* name : {"0 Intro.mp4", "1 Setup.mp4", "2 End.mp4"}) MakeVideo(name, 12);

  // The folder dialog: its path typed into the path field, then Enter.
  ChooseFolderWith(rtl::Utf8ToWide(folder_.string()), Centre(f_->load_video_button->Handle()));
  HWND videos = f_->video_Listbox->Handle();
  ASSERT_TRUE(Until([&] { return ListRows(videos).size() == 3; }, 5000)) << ::testing::PrintToString(ListRows(videos));
  EXPECT_EQ(ListRows(videos), (std::vector<std::string>{"0 Intro", "1 Setup", "2 End"}));

  // A click on the second video plays it on the player page.
  user_.Click(*journey::ListRowPoint(videos, 1));
  ASSERT_TRUE(Until([&] { return IsWindowVisible(f_->VideoWindow1->Handle()); }, 5000));
  EXPECT_EQ(WindowText(f_->intromemo->Handle()).rfind("当前正在播放: 1 Setup", 0), 0u)
      << WindowText(f_->intromemo->Handle());
  ASSERT_TRUE(Until([&] { return TrackPosition() > 0; }, 8000)) << "the track bar follows the playing video";

  // A click on the picture pauses; the position stands still. Another plays on.
  const POINT picture = Centre(f_->VideoWindow1->Handle());
  user_.Click(picture);
  const int paused = PositionAfter(300);
  EXPECT_EQ(PositionAfter(1500), paused) << "paused";
  user_.Click(picture);
  EXPECT_GT(PositionAfter(2500), paused) << "playing on";

  // The thumb dragged near the end seeks there.
  HWND track = f_->VideoTrackbar->Handle();
  RECT thumb{}, channel{};
  SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessageW(track, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  const int before = TrackPosition();
  user_.Drag(journey::ScreenPoint(track, (thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2),
             journey::ScreenPoint(track, channel.left + (channel.right - channel.left) * 8 / 10,
                                  (thumb.top + thumb.bottom) / 2));
  const int max = int(SendMessageW(track, TBM_GETRANGEMAX, 0, 0));
  EXPECT_GE(PositionAfter(1200), max * 7 / 10) << "from " << before << " of " << max;

  // Full screen through the picture's popup menu, and back.
  RECT normal;
  GetWindowRect(f_->VideoWindow1->Handle(), &normal);
  journey::ChooseMenuItem(u"全屏");
  user_.RightClick(picture);
  ASSERT_TRUE(Until([] { return journey::WhenShown::Done(); }, 3000));
  user_.Wait(200);
  EXPECT_TRUE(f_->VideoWindow1->FullScreen());
  journey::Screenshot("journey_fullscreen.png");
  journey::ChooseMenuItem(u"退出全屏");
  user_.RightClick(POINT{win::GetScreenSize().cx / 2, win::GetScreenSize().cy / 2});
  ASSERT_TRUE(Until([] { return journey::WhenShown::Done(); }, 3000));
  user_.Wait(200);
  EXPECT_FALSE(f_->VideoWindow1->FullScreen());
  RECT back;
  GetWindowRect(f_->VideoWindow1->Handle(), &back);
  EXPECT_TRUE(EqualRect(&back, &normal));

  // The next and the previous video.
  user_.Click(Centre(f_->nextvideo_button->Handle()));
  EXPECT_TRUE(Until([&] { return WindowText(f_->intromemo->Handle()).rfind("当前正在播放: 2 End", 0) == 0; }, 5000))
      << WindowText(f_->intromemo->Handle());
  EXPECT_FALSE(IsWindowEnabled(f_->nextvideo_button->Handle()));
  user_.Click(Centre(f_->prevideo_button->Handle()));
  user_.Click(Centre(f_->prevideo_button->Handle()));
  EXPECT_TRUE(Until([&] { return WindowText(f_->intromemo->Handle()).rfind("当前正在播放: 0 Intro", 0) == 0; }, 8000))
      << WindowText(f_->intromemo->Handle());
  EXPECT_FALSE(IsWindowEnabled(f_->prevideo_button->Handle()));
  ASSERT_TRUE(Until([&] { return TrackPosition() > 0; }, 8000));
  journey::Screenshot("journey_localvideo.png");
}

}  // namespace
