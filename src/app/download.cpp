// Video download and SRT export for members: the current video goes to the
// download browser, which saves it, and the cue table is written beside it
// as an SRT file.
#include "app/frmMain.h"
#include "app/subtitles/pagereaders.h"
#include "app/subtitles/subtitles.h"
#include "platform/rtl/files.h"

WideString TMainform::getFilernamefromUrl(const WideString& url, const WideString& extension) {
  return app::FileNameFromUrl(url, extension);
}

WideString TMainform::SrtExportText() const {
  WideString out;
  for (size_t k = 0; k < cueTable.size(); ++k) {
    const TWideRow& cue = cueTable[k];
    auto cell = [&](size_t i) { return i < cue.size() ? cue[i] : WideString(); };
    out += rtl::AnsiToWide(std::to_string(k + 1)) + u"\r\n" + cell(0) + u" --> " + cell(1) + u"\r\n" + cell(2) +
           u"\r\n\r\n";
  }
  return out;
}

void TMainform::downloadvideo_buttonClick(TObject*) {
  downloadFolder = selectAfolder();
  // A cancelled choice downloads nothing and writes nothing (rather than
  // dropping the file into whatever folder the process runs in).
  if (downloadFolder.empty() || !memberLoggedIn) return;
  const WideString folder = downloadFolder;
  downloadweb->Browser().SetDownloadFolder(folder);
  downloadweb->Navigate(currentVideoPath);
  app::WriteSrtFile(folder + getFilernamefromUrl(currentVideoPath, u".srt"), SrtExportText());
}
