// Playback with subtitles: the player's buttons, choosing the subtitle for
// a video, the online subtitle chain and the subtitle line shown on every
// tick of the position track bar.
#include "app/frmMain.h"
#include "app/textparts.h"
#include "app/subtitles/scramble.h"
#include "app/subtitles/subtitles.h"
#include "classlib/Dialogs.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"

namespace {

using app::WithoutLast;

AnsiString A(std::u16string_view text) { return rtl::WideToAnsi(WideString(text)); }

const char16_t kPlayError[] = u"视频播放出错，请检查是否有合适的解码器，可以尝试安装Klite解码器解决问题";
const char16_t kStatusSentence[] =
    u"加入Orsana听译培训，掌握独立听懂英文原版电影，新闻，讲座，教学，独立与国外人士沟通的能力";

// What follows the first blank (the whole text when it has none).
WideString AfterFirstBlank(const WideString& s) {
  size_t b = s.find(u' ');
  return b == WideString::npos ? s : s.substr(b + 1);
}

}  // namespace

void TMainform::getSrtTime(const WideString& text, WideString& hours, WideString& minutes, WideString& seconds,
                           WideString& milliseconds) {
  WideString rest = text;
  if (std::count(text.begin(), text.end(), u':') >= 2) {
    size_t c = text.find(u':');
    hours = text.substr(0, c);
    rest = text.substr(c + 1);
  } else {
    hours = u"0";
  }
  size_t c = rest.find(u':');
  minutes = rest.substr(0, c);
  rest = c == WideString::npos ? WideString() : rest.substr(c + 1);
  size_t comma = rest.find_first_of(u",.");
  if (comma != WideString::npos) {
    seconds = rest.substr(0, comma);
    milliseconds = rest.substr(comma + 1, 3);
    while (milliseconds.size() < 3) milliseconds += u'0';
  } else {
    seconds = rest;
    milliseconds.clear();
  }
}

int TMainform::compareSrtTime(const WideString& a, const WideString& b) {
  // The same reading of a time as everywhere else in the program.
  const int64_t x = app::gettimenumber(a), y = app::gettimenumber(b);
  return x == y ? 0 : x > y ? 1 : -1;
}

void TMainform::playfile() {
  if (currentVideoPath.empty()) return;
  try {
    if (!graphLoaded) {
      graphLoaded = true;
      FilterGraph->SetActive(false);
      FilterGraph->SetActive(true);
      FilterGraph->RenderFile(currentVideoPath);
    }
    FilterGraph->Play();
    videoPaused = false;
  } catch (const std::exception&) {
    ShowMessage(A(kPlayError));
  }
}

void TMainform::playvideo_buttonClick(TObject*) {
  if (currentVideoPath.empty()) return ShowMessage(A(u"请先选择课程视频!"));
  playfile();
}

void TMainform::pausevideo_buttonClick(TObject*) {
  videoPaused = true;
  FilterGraph->Stop();
}

void TMainform::VideoWindow1Click(TObject* Sender) {
  if (videoPaused) playvideo_buttonClick(Sender);
  else pausevideo_buttonClick(Sender);
}

void TMainform::fontsize_up_bottomClick(TObject*) { srtMemo->Font()->SetSize(srtMemo->Font()->Size() + 1); }
void TMainform::fontsize_down_bottomClick(TObject*) { srtMemo->Font()->SetSize(srtMemo->Font()->Size() - 1); }

void TMainform::prevideo_buttonClick(TObject*) {
  if (currentVideoIndex > 0) Playvideoandsrt(currentVideoIndex - 1, -1);
}

void TMainform::nextvideo_buttonClick(TObject*) {
  if (currentVideoIndex + 1 < int(localVideoRecords.size())) Playvideoandsrt(currentVideoIndex + 1, -1);
}

void TMainform::video_ListboxClick(TObject*) {
  MainPageControl->SetActivePageIndex(1);
  // The clicked row plays: the leading number of a file only orders the list.
  const int r = video_Listbox->ItemIndex();
  if (r < 0 || r >= int(localVideoRecords.size())) return;
  Playvideoandsrt(r, -1);
}

void TMainform::srtComboboxChange(TObject*) {
  const int i = srtCombobox->ItemIndex();
  if (i != -1) Playvideoandsrt(-1, i);
}

bool TMainform::LoadLocalSubtitle(const TWideRow& entry) {
  WideString markup;
  try {
    // The program's own scrambled file first: it carries the translation.
    if (entry.size() > 4 && rtl::FileExists(entry[4])) {
      try {
        markup = app::loadtexfile(entry[4], true);
      } catch (const EConvertError&) {
        markup.clear();  // not one of the program's files
      }
    }
    if (markup.empty() && entry.size() > 2 && !entry[2].empty() && rtl::FileExists(entry[2]))
      markup = app::loadlocalsrt_formatQuel(entry[2], false);
  } catch (const app::ETextFileRefused& e) {
    ShowMessage(e.Message());
    return false;
  }
  if (markup.empty()) return false;
  app::filtersubtitle_translateit(markup, cueTable);
  return !cueTable.empty();
}

namespace {

bool IsLocalEntry(const TWideRow& row) { return row.size() > 3 && row[3] == u"local"; }

}  // namespace

void TMainform::ShowNoSubtitleNotice() {
  cueTable.clear();
  srtMemo->SetText(u"");
  messagepanel->SetCaption(u"没找到对应的字幕!");
  messagepanel->SetVisible(true);
  messagepanel->BringToFront();
  Wait(2000);
  messagepanel->SetVisible(false);
}

void TMainform::StartVideo(const WideString& path, const WideString& name) {
  intromemo->SetText(u"当前正在播放: " + name + u"   " + kStatusSentence + u" " + addresses_.makerSite);
  currentVideoPath = path;
  playfile();
}

void TMainform::Playvideoandsrt(int videoIndex, int subtitleIndex) {
  graphLoaded = false;
  const int videos = int(localVideoRecords.size());
  prevideo_button->SetEnabled(videoIndex > 0);
  nextvideo_button->SetEnabled(videoIndex + 1 < videos);
  currentVideoIndex = videoIndex;
  if (subtitleIndex != -1) {
    if (subtitleIndex >= 0 && subtitleIndex < int(subtitleList.size()) && subtitleList[subtitleIndex].size() > 2) {
      const TWideRow& entry = subtitleList[subtitleIndex];
      if (IsLocalEntry(entry)) LoadLocalSubtitle(entry);
      else subtitleweb->Navigate(entry[2]);
    }
  } else {
    bool found = false;
    if (videoIndex >= 0 && videoIndex < videos) {
      const TWideRow& video = localVideoRecords[videoIndex];
      const WideString name = AfterFirstBlank(video[2]);
      for (const TWideRow& row : subtitleList) {
        if (IsLocalEntry(row)) {
          // A local video's own subtitle file, read from the disk.
          if (row.size() > 1 && row[1] == video[0]) found = LoadLocalSubtitle(row);
          if (found) break;
        } else if (row.size() > 2 && AfterFirstBlank(WithoutLast(row[0], 4)) == name) {
          // The maker's subtitle of the same name, wherever the course
          // lists it (a folder need not start at lesson 0).
          subtitleweb->Navigate(row[2]);
          found = true;
          break;
        }
      }
      // Else the subtitle files beside the video, of the same base name.
      if (!found) found = LoadLocalSubtitle(LocalSubtitleEntry(video[2], video[0]));
    }
    if (!found) ShowNoSubtitleNotice();
  }
  if (videoIndex >= 0 && videoIndex < videos) StartVideo(localVideoRecords[videoIndex][0], localVideoRecords[videoIndex][2]);
}

void TMainform::PlayLocalEntry(const TWideRow& entry) {
  MainPageControl->SetActivePageIndex(1);
  for (size_t i = 0; i < localVideoRecords.size(); ++i)
    if (localVideoRecords[i][0] == entry[1]) return Playvideoandsrt(int(i), -1);
  graphLoaded = false;
  prevideo_button->SetEnabled(false);
  nextvideo_button->SetEnabled(false);
  currentVideoIndex = -1;
  if (!LoadLocalSubtitle(entry)) ShowNoSubtitleNotice();
  StartVideo(entry[1], entry[0]);
}

void TMainform::subtitlewebDocumentComplete(TObject*, void*, const WideString&) {
  AnsiString address;
  // A page that is not the maker's scrambled address leads nowhere.
  if (!app::TryDec(rtl::WideToAnsi(getwebcode(subtitleweb)), address) || address.empty()) return;
  subtitleweb1->Navigate(rtl::AnsiToWide(address));
}

void TMainform::subtitleweb1DocumentComplete(TObject*, void*, const WideString&) {
  AnsiString markup;
  if (!app::TryDec(rtl::WideToAnsi(getwebcode(subtitleweb1)), markup) || markup.empty()) return;
  app::filtersubtitle_translateit(rtl::AnsiToWide(markup), cueTable);
}

void TMainform::VideoTrackbarTimer(TObject*, DWORD CurrentPos, DWORD) {
  // The position as a time of day.
  const int64_t now = CurrentPos % 86400000u;
  for (const TWideRow& cue : cueTable) {
    if (cue.size() < 5) continue;
    int64_t start, end;
    // A cue with an unreadable time is passed over (rather than raising on
    // every tick of the timer).
    if (!app::TryGetTimeNumber(cue[0], start) || !app::TryGetTimeNumber(cue[1], end)) continue;
    if (!(now > start && end > now)) continue;
    WideString text;
    if (chinese_subtitle_check->Checked()) text = cue[3];
    if (english_subtitle_check->Checked()) {
      if (text.empty()) text = cue[2];
      else text += u"\r\n" + cue[2];
      if (memberLevel >= 0) text += u"\r\n" + cue[4];
    }
    srtMemo->SetText(text);
  }
}
