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

// The four parts of a time text as numbers; false when one is not a number.
bool TimeParts(const WideString& text, int64_t parts[4]) {
  WideString h, m, s, z;
  TMainform::getSrtTime(text, h, m, s, z);
  const WideString* texts[4] = {&h, &m, &s, &z};
  for (int i = 0; i < 4; ++i) {
    int v;
    if (!rtl::TryStrToInt(*texts[i], v)) return false;
    parts[i] = v;
  }
  return true;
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
  size_t comma = rest.find(u',');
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
  WideString pa[4], pb[4];
  getSrtTime(a, pa[0], pa[1], pa[2], pa[3]);
  getSrtTime(b, pb[0], pb[1], pb[2], pb[3]);
  for (int i = 0; i < 4; ++i) {
    const int x = rtl::StrToInt(pa[i]), y = rtl::StrToInt(pb[i]);
    if (x != y) return x > y ? 1 : -1;
  }
  return 0;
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
  if (markup.empty()) return false;
  app::filtersubtitle_translateit(markup, cueTable);
  return !cueTable.empty();
}

namespace {

bool IsLocalEntry(const TWideRow& row) { return row.size() > 3 && row[3] == u"local"; }

}  // namespace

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
      const WideString& path = localVideoRecords[videoIndex][0];
      const WideString video = AfterFirstBlank(localVideoRecords[videoIndex][2]);
      for (const TWideRow& row : subtitleList) {
        if (IsLocalEntry(row)) {
          // A local video's own subtitle file, read from the disk.
          if (row.size() > 1 && row[1] == path) found = LoadLocalSubtitle(row);
          if (found) break;
        } else if (!row.empty() && AfterFirstBlank(WithoutLast(row[0], 4)) == video &&
                   videoIndex < int(subtitleList.size()) && subtitleList[videoIndex].size() > 2) {
          // The maker's subtitle at the video's own position.
          subtitleweb->Navigate(subtitleList[videoIndex][2]);
          found = true;
          break;
        }
      }
    }
    if (!found) {
      // No cue of another video may show over this one.
      cueTable.clear();
      srtMemo->SetText(u"");
      messagepanel->SetCaption(u"没找到对应的字幕!");
      messagepanel->SetVisible(true);
      messagepanel->BringToFront();
      Wait(2000);
      messagepanel->SetVisible(false);
    }
  }
  if (videoIndex >= 0 && videoIndex < videos) {
    const TWideRow& row = localVideoRecords[videoIndex];
    intromemo->SetText(A(u"当前正在播放: ") + rtl::WideToAnsi(row[2]) + "   " + A(kStatusSentence) + " " +
                       rtl::WideToAnsi(addresses_.makerSite));
    currentVideoPath = row[0];
    playfile();
  }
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
  // The position as a time of day, hh:mm:ss,zzz.
  const DWORD ms = CurrentPos % 86400000u;
  const WideString now =
      rtl::AnsiToWide(rtl::Format("%.2d:%.2d:%.2d,%.3d", {int(ms / 3600000), int(ms / 60000 % 60),
                                                          int(ms / 1000 % 60), int(ms % 1000)}));
  int64_t n[4];
  if (!TimeParts(now, n)) return;
  auto compare = [](const int64_t a[4], const int64_t b[4]) {
    for (int i = 0; i < 4; ++i)
      if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
    return 0;
  };
  for (const TWideRow& cue : cueTable) {
    if (cue.size() < 5) continue;
    int64_t start[4], end[4];
    // A cue with an unreadable time is passed over (rather than raising on
    // every tick of the timer).
    if (!TimeParts(cue[0], start) || !TimeParts(cue[1], end)) continue;
    if (compare(n, start) != 1 || compare(end, n) != 1) continue;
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
