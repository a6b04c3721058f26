// Subtitle-file conversion: a folder of SRT and text subtitle files is
// listed with its translated marks, and the checked files are written as
// styled SRT files into a sub-folder "srt"; a preview of a chosen file; the
// deletion of the program's own ".vlm" files of a folder.
#include "app/frmMain.h"
#include "app/textparts.h"
#include "app/subtitles/subtitles.h"
#include "classlib/Dialogs.h"
#include "platform/rtl/files.h"
#include "platform/controls/dialogs.h"
#include "platform/rtl/sysutils.h"

namespace {

using app::LastFour;

// Turns wide text into the ANSI strings that captions and messages take.
AnsiString A(std::u16string_view text) { return rtl::WideToAnsi(WideString(text)); }
WideString Num(long long n) { return rtl::AnsiToWide(std::to_string(n)); }

// Opens the styled line that StyledSrtText writes for each cue's text and for the notice; each
// such line is closed by "</font>".
const char16_t kLineMarkup[] = u"<font color=2B69A3 face=\"微软雅黑\" size=20>{\\1c&Hffffff}{\\3c&HA50505}";
const char16_t kNotice[] =
    u"本字幕为AI机器翻译， 如果您需要定制更加精准的人工字幕， 或者是希望掌握独立听懂原版英文视频的能力， 请联系";

// Every occurrence of `what` removed.
WideString Without(WideString s, const WideString& what) {
  // Without this guard an empty `what` would never end the loop: find would keep matching at
  // position 0 and erase would remove nothing.
  if (what.empty()) return s;
  for (size_t p; (p = s.find(what)) != WideString::npos;) s.erase(p, what.size());
  return s;
}

}  // namespace

// Builds the SRT text from cueTable, one block per cue: a counter starting at 0, the times from
// cells 0 and 1, and cell 3 wrapped in kLineMarkup. Any cell a cue lacks is written as empty, and
// an empty table gives an empty text.
WideString TMainform::StyledSrtText(const WideString& contact) const {
  WideString out;
  // The notice goes after the cue at index size/2. For example, with 5 cues middle is 2 and the
  // notice follows the third cue; with 1 cue it follows the only one.
  const size_t middle = cueTable.size() / 2;
  for (size_t k = 0; k < cueTable.size(); ++k) {
    const TWideRow& cue = cueTable[k];
    auto cell = [&](size_t i) { return i < cue.size() ? cue[i] : WideString(); };
    out += Num(static_cast<long long>(k)) + u"\r\n";
    out += cell(0) + u" --> " + cell(1) + u"\r\n";
    out += kLineMarkup + cell(3) + u"</font>\r\n";
    if (k == middle) out += WideString(kLineMarkup) + kNotice + contact + u"</font>\r\n";
    out += u"\r\n";
  }
  return out;
}

// Creates the conversion page's controls on TabSheet16. The translate button starts disabled and
// is enabled by a folder listing that finds at least one file.
void TMainform::BuildSubtitleFiles() {
  transfile_groupbox = new TGroupBox(this);
  transfile_groupbox->SetName("transfile_groupbox");
  transfile_groupbox->SetParent(TabSheet16);
  transfile_groupbox->SetBounds(4, 4, 500, 600);
  transfile_groupbox->SetCaption("");
  auto button = [&](const char* name, std::u16string_view caption, int x, int y, int w, TNotifyEvent handler) {
    auto* b = new TButton(this);
    b->SetName(name);
    b->SetParent(transfile_groupbox);
    b->SetBounds(x, y, w, 28);
    b->SetCaption(A(caption));
    b->OnClick = handler;
    return b;
  };
  transfile_selectfolder_button = button("transfile_selectfolder_button", u"选择目录", 8, 20, 100,
                                         TNotifyEvent::Bind<&TMainform::transfile_selectfolder_buttonClick>(this));
  transfile_translate_button = button("transfile_translate_button", u"翻译选中文件", 116, 20, 120,
                                      TNotifyEvent::Bind<&TMainform::transfile_translate_buttonClick>(this));
  transfile_translate_button->SetEnabled(false);
  transfile_deletevlm_button = button("transfile_deletevlm_button", u"选择目录，删除其中Orsana字幕文件", 244, 20, 248,
                                      TNotifyEvent::Bind<&TMainform::transfile_deletevlm_buttonClick>(this));
  transfile_selectAll_check = new TCheckBox(this);
  transfile_selectAll_check->SetName("transfile_selectAll_check");
  transfile_selectAll_check->SetParent(transfile_groupbox);
  transfile_selectAll_check->SetBounds(8, 54, 80, 20);
  transfile_selectAll_check->SetCaption(A(u"全选"));
  transfile_selectAll_check->OnClick = TNotifyEvent::Bind<&TMainform::transfile_selectAll_checkClick>(this);
  transfile_override_checkbox = new TCheckBox(this);
  transfile_override_checkbox->SetName("transfile_override_checkbox");
  transfile_override_checkbox->SetParent(transfile_groupbox);
  transfile_override_checkbox->SetBounds(96, 54, 200, 20);
  transfile_override_checkbox->SetCaption(A(u"覆盖现有Orsana字幕"));
  transfile_listbox = new TUcCheckListBox(this);
  transfile_listbox->SetName("transfile_listbox");
  transfile_listbox->SetParent(transfile_groupbox);
  transfile_listbox->SetBounds(8, 80, 484, 510);
  transfile_listbox->OnClick = TNotifyEvent::Bind<&TMainform::transfile_listboxClick>(this);
  transfile_memo = new TMemo(this);
  transfile_memo->SetName("transfile_memo");
  transfile_memo->SetParent(TabSheet16);
  transfile_memo->SetBounds(510, 4, 510, 600);
  transfile_memo->SetReadOnly(true);
  transfile_memo->SetScrollBars(ssVertical);
  transfile_memo->SetText("");
}

// A cancelled choice leaves batchFolder empty, so the list stays cleared and the translate button
// is disabled again.
void TMainform::transfile_selectfolder_buttonClick(TObject*) {
  batchFolder = selectAfolder();
  transfile_listbox->Items()->Clear();
  batchFileRecords.clear();
  pendingFolders_.clear();
  if (!batchFolder.empty()) refresh_transfile_listbox(batchFolder, batchFolder);
  transfile_translate_button->SetEnabled(transfile_listbox->Items()->Count() > 0);
}

// Appends one record and one list item per matching file in the same order. Row i of
// batchFileRecords therefore stays item i of the list, which the translate run and the preview
// rely on.
void TMainform::refresh_transfile_listbox(const WideString& folder, const WideString& base) {
  getlocalfile(folder, u".txt|.srt|.vlm|", false);
  // The folder's path relative to the chosen one. For example, base "C:\a\" and folder "C:\a\b\"
  // give "b\", which is placed before the file name.
  const WideString prefix = Without(folder, base);
  for (const TWideRow& file : localFileRecords) {
    batchFileRecords.push_back({file[0], file[1], u"", u""});
    WideString item = prefix + file[0] + LastFour(file[1]);
    if (rtl::FileExists(app::get_relatedFile(file[1], 4, u".vlm"))) item += u"  [已翻译]";
    const int index = transfile_listbox->Items()->Add(item);
    if (transfile_selectAll_check->Checked()) transfile_listbox->SetChecked(index, true);
  }
  // The sub-folders wait for the timer; each is listed once.
  for (const TWideRow& sub : localFolderRecords) pendingFolders_.push_back(sub[0]);
  // Switched on even when no sub-folder is pending, so the timer's tick still writes the total
  // into the caption.
  refresh_transfile_listbox_timer->SetEnabled(true);
}

// Each tick lists one more level of sub-folders, breadth first, and the whole tree is listed over
// several ticks.
void TMainform::refresh_transfile_listbox_timerTimer(TObject*) {
  refresh_transfile_listbox_timer->SetEnabled(false);
  // A copy: listing a folder adds its own sub-folders for the next tick.
  std::vector<WideString> now;
  now.swap(pendingFolders_);
  for (const WideString& folder : now) refresh_transfile_listbox(folder, batchFolder);
  // refresh_transfile_listbox has switched the timer back on, so the next level is listed on the
  // next tick.
  if (!pendingFolders_.empty()) return;  // the timer is on again
  refresh_transfile_listbox_timer->SetEnabled(false);
  transfile_groupbox->SetCaption(A(u"总计") + std::to_string(transfile_listbox->Items()->Count()) + A(u"个"));
}

// Converts each checked file that is not a .vlm file. A file is skipped when a .vlm file of the
// same base name exists, unless overwriting is checked. The result is written to "srt\<base
// name>.srt" beside the source.
void TMainform::transfile_translate_buttonClick(TObject*) {
  if (batchFolder.empty()) return;
  TranslatorRun run(*this);
  const WideString contact = u"Orsana听译培训 " + addresses_.makerSite;
  std::vector<WideString> failed;
  for (size_t i = 0; i < batchFileRecords.size(); ++i) {
    const WideString path = batchFileRecords[i][1];
    if (LastFour(path) == u".vlm") continue;
    // Records beyond the list's items have no check box to read, so the run stops there.
    if (int(i) >= transfile_listbox->Items()->Count()) break;
    // Moving the selection shows which file is being worked on.
    transfile_listbox->SetItemIndex(int(i));
    if (!transfile_listbox->Checked(int(i))) continue;
    if (rtl::FileExists(app::get_relatedFile(path, 4, u".vlm")) && !transfile_override_checkbox->Checked()) continue;
    WideString markup;
    try {
      markup = app::loadlocalsrt_formatQuel(path, false);
    } catch (const app::ETextFileRefused& e) {
      // Said once for the file; the run goes on with the next one.
      ShowMessage(e.Message());
      continue;
    }
    app::filtersubtitle_translateit(markup, cueTable);
    // The English of every cue goes through the translator first, so that
    // the files hold the Chinese their notice speaks of. A file the
    // translator fails on is not written; the next one is tried.
    bool translated = false;
    try {
      translated = translateAsubtitle();
    } catch (const std::exception&) {
      translated = false;
    }
    if (!translated) {
      failed.push_back(rtl::ExtractFileName(path));
      continue;
    }
    const WideString folder = rtl::ExtractFilePath(path) + u"srt\\";
    // ForceDirectories also creates any missing parent folders.
    if (!rtl::DirectoryExists(folder)) rtl::ForceDirectories(folder);
    app::WriteSrtFile(folder + batchFileRecords[i][0] + u".srt", StyledSrtText(contact));
  }
  // The listing is rebuilt from scratch so that records and items line up again; a newly made
  // "srt" sub-folder is listed with the rest.
  transfile_listbox->Items()->Clear();
  batchFileRecords.clear();
  pendingFolders_.clear();
  refresh_transfile_listbox(batchFolder, batchFolder);
  if (!failed.empty()) {
    WideString names;
    for (const WideString& name : failed) names += u"\r\n" + name;
    ShowMessage(A(u"翻译失败，以下文件未生成字幕:") + rtl::WideToAnsi(names));
  }
}

void TMainform::transfile_selectAll_checkClick(TObject*) {
  const bool on = transfile_selectAll_check->Checked();
  for (int i = 0; i < transfile_listbox->Items()->Count(); ++i) transfile_listbox->SetChecked(i, on);
}

// Previews the clicked file. A .vlm file is unscrambled and shown one cue at a time with both text
// cells; any other file, or a .vlm file that does not unscramble, is shown as plain text.
void TMainform::transfile_listboxClick(TObject*) {
  const int i = transfile_listbox->ItemIndex();
  if (i < 0 || i >= int(batchFileRecords.size())) return;
  const WideString path = batchFileRecords[i][1];
  // Only this check ignores letter case, so a name ending in ".VLM" is previewed as a scrambled
  // file.
  if (LowerAscii(LastFour(path)) == u".vlm") {
    WideString text;
    try {
      text = app::loadtexfile(path, true);
    } catch (const EConvertError&) {
      // Not one of the program's scrambled files: shown as it is.
      transfile_memo->SetText(rtl::WideToAnsi(app::loadtexfile(path, false)));
      return;
    }
    TWideTable cues;
    app::filtersubtitle_translateit(text, cues);
    WideString shown;
    for (size_t k = 0; k < cues.size(); ++k) {
      auto cell = [&](size_t c) { return c < cues[k].size() ? cues[k][c] : WideString(); };
      shown += Num(static_cast<long long>(k)) + u"\r\n" + cell(0) + u" --> " + cell(1) + u"\r\n" + cell(2) + u"\r\n" + cell(3) +
               u"\r\n\r\n";
    }
    transfile_memo->SetText(rtl::WideToAnsi(shown));
  } else {
    transfile_memo->SetText(rtl::WideToAnsi(app::loadtexfile(path, false)));
  }
}

// Only an answer of "No" stops the deletion; any other answer goes on to choose a folder.
void TMainform::transfile_deletevlm_buttonClick(TObject*) {
  const int answer = Application->MessageBox(
      A(u"您确定希望Orsana字幕文件吗，确认请按 \"是\",取消请按 \"否\""), A(u"确认"), MB_YESNO | MB_ICONQUESTION);
  if (answer == IDNO) return;
  const WideString folder = selectAfolder();
  if (folder.empty()) return;  // cancelled: nothing is deleted
  // Lists only the chosen folder itself: .vlm files in its sub-folders stay in place.
  getlocalfile(folder, u".vlm|", false);
  for (const TWideRow& file : localFileRecords) rtl::DeleteFile(file[1]);
  ShowMessage(A(u"删除完成"));
}
