// Local video folders: choosing a folder, listing its files by extension,
// pairing videos with their subtitle files and the sorted video list the
// player walks through.
#include "app/frmMain.h"
#include "app/textparts.h"
#include "app/subtitles/subtitles.h"
#include "classlib/Dialogs.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"

namespace {

using app::LastFour;
using app::WithoutLast;

AnsiString A(std::u16string_view text) { return rtl::WideToAnsi(WideString(text)); }

bool IsDotEntry(const WideString& name) {
  WideString t = rtl::Trim(name);
  return t == u"." || t == u"..";
}

// Every entry of a folder (files and sub-folders), in listing order.
std::vector<rtl::TSearchRec> ListFolder(const WideString& folder) {
  std::vector<rtl::TSearchRec> entries;
  rtl::TSearchRec sr;
  if (rtl::FindFirst(folder + u"*.*", rtl::faAnyFile, sr) == 0) {
    do entries.push_back(sr);
    while (rtl::FindNext(sr) == 0);
  }
  rtl::FindClose(sr);
  return entries;
}

}  // namespace

WideString TMainform::selectAfolder() {
  WideString folder;
  if (!SelectDirectory(WideString(u"请选择一个目录"), WideString(), folder)) return WideString();
  if (folder.empty()) return folder;
  if (folder.back() != u'\\') folder += u'\\';
  return folder;
}

bool TMainform::tryNumber(const WideString& text) {
  int i;
  double d;
  return rtl::TryStrToInt(text, i) || rtl::TryStrToFloat(text, d);
}

void TMainform::getlocalfile(const WideString& folder, const WideString& extensions, bool) {
  localFileRecords.clear();
  localFolderRecords.clear();
  // Each extension is followed by "|"; what follows the last one is dropped.
  std::vector<WideString> exts;
  for (size_t start = 0, bar; (bar = extensions.find(u'|', start)) != WideString::npos; start = bar + 1)
    exts.push_back(extensions.substr(start, bar - start));
  for (const rtl::TSearchRec& e : ListFolder(folder)) {
    if (IsDotEntry(e.Name)) continue;
    if (rtl::DirectoryExists(folder + e.Name + u"\\"))
      localFolderRecords.push_back({folder + e.Name + u"\\", u"0", e.Name});
    for (const WideString& ext : exts)
      if (LastFour(e.Name) == ext) localFileRecords.push_back({WithoutLast(e.Name, 4), folder + e.Name, u"", u""});
  }
}

TWideRow TMainform::LocalSubtitleEntry(const WideString& name, const WideString& videoPath) {
  WideString srt = app::get_relatedFile(videoPath, 4, u".srt");
  if (!rtl::FileExists(srt)) srt.clear();
  return {name, videoPath, srt, u"local", app::get_relatedFile(videoPath, 4, u".vlm")};
}

void TMainform::ShowLocalSubtitleEntries() {
  srt_Listbox->Items()->Clear();
  srtCombobox->Items()->Clear();
  for (const TWideRow& entry : subtitleList) {
    srt_Listbox->Items()->Add(WideString(entry[2].empty() ? u"[本地] " : u"[本地 带字幕] ") + entry[0] +
                              u"   [点击播放]");
    srtCombobox->Items()->Add(rtl::WideToAnsi(entry[0]));
  }
  videoGroupbox->SetCaption(A(u"视频列表 [") + std::to_string(subtitleList.size()) + A(u"个]"));
}

void TMainform::getlocalVideo(const WideString& folder) {
  getlocalfile(folder, u".mp4|.avi|", true);
  subtitleList.clear();
  for (const TWideRow& file : localFileRecords) subtitleList.push_back(LocalSubtitleEntry(file[0], file[1]));
  ShowLocalSubtitleEntries();
}

void TMainform::load_video_buttonClick(TObject*) {
  WideString folder = selectAfolder();
  if (folder.empty()) return;
  video_Listbox->Items()->Clear();
  // Only the video list: the subtitle list keeps the course chosen before,
  // whose subtitles the videos are matched with by name.
  sortfile(folder);
}

void TMainform::sortfile(const WideString& folder) {
  localVideoRecords.clear();
  for (const rtl::TSearchRec& e : ListFolder(folder)) {
    if (IsDotEntry(e.Name) || (e.Attr & rtl::faDirectory)) continue;
    if (e.Name.size() < 4 || LastFour(e.Name) != u".mp4") continue;
    WideString number = rtl::Trim(e.Name.substr(0, e.Name.find(u' ')));
    if (number.empty() || !tryNumber(number)) number = u"-1";
    localVideoRecords.push_back({folder + e.Name, number, WithoutLast(e.Name, 4)});
  }
  // Ascending by the leading number; equal numbers keep the listing order.
  // A number that is not a whole number (such as "1.5") sorts by its whole
  // part.
  auto key = [](const WideString& n) {
    int i;
    if (rtl::TryStrToInt(n, i)) return int64_t(i);
    double d = 0;
    rtl::TryStrToFloat(n, d);
    return int64_t(d);
  };
  for (size_t pass = 0; pass + 1 < localVideoRecords.size(); ++pass)
    for (size_t j = 0; j + 1 < localVideoRecords.size() - pass; ++j)
      if (key(localVideoRecords[j][1]) > key(localVideoRecords[j + 1][1]))
        std::swap(localVideoRecords[j], localVideoRecords[j + 1]);
  video_Listbox->Items()->Clear();
  for (const TWideRow& row : localVideoRecords) video_Listbox->Items()->Add(row[2]);
}
