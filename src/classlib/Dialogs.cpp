/*
 * Shows message boxes and the platform's file and folder choosers, each owned by the active form's
 * window when that window exists, otherwise by the application's window. MessageDlg turns its
 * dialog kind into an icon and caption and its button set into the nearest fixed platform set,
 * then maps the pressed button back to a modal result. TOpenDialog::Execute builds the
 * wide-character request and hands it to the virtual Run, which TSaveDialog overrides to show the
 * save chooser. The ANSI SelectDirectory converts its text and calls the wide one.
 */
#include "classlib/Dialogs.h"

#include "platform/controls/dialogs.h"

namespace {

// A form whose window is not created yet is passed over; without an Application the owner is
// nullptr and the box has no owner.
HWND ActiveOwner() {
  if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated())
    return Screen->ActiveForm()->WindowHandle();
  return Application ? Application->Handle() : nullptr;
}

AnsiString DialogTitle() { return Application ? Application->Title() : AnsiString(); }

}  // namespace

void ShowMessage(const AnsiString& msg) {
  if (Application) Application->MessageBox(msg, DialogTitle(), MB_OK);
  else MessageBoxA(nullptr, msg.c_str(), "", MB_OK);
}

int MessageDlg(const AnsiString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int) {
  UINT flags = 0;
  switch (type) {
    case mtWarning: flags |= MB_ICONWARNING; break;
    case mtError: flags |= MB_ICONERROR; break;
    case mtInformation: flags |= MB_ICONINFORMATION; break;
    case mtConfirmation: flags |= MB_ICONQUESTION; break;
    case mtCustom: break;
  }
  // The platform box has fixed sets of buttons; the set that covers the
  // buttons asked for is used.
  auto has = [&](TMsgDlgBtn b) { return buttons.Contains(b); };
  // Yes with No wins first, so {mbYes, mbNo, mbCancel} gives MB_YESNOCANCEL. {mbRetry, mbIgnore}
  // gives abort/retry/ignore because Ignore is tested before Retry. Buttons outside every set,
  // such as mbAll or mbHelp, are dropped.
  if (has(mbYes) && has(mbNo)) flags |= has(mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
  else if (has(mbAbort) || has(mbIgnore)) flags |= MB_ABORTRETRYIGNORE;
  else if (has(mbRetry)) flags |= MB_RETRYCANCEL;
  else if (has(mbCancel)) flags |= MB_OKCANCEL;
  else flags |= MB_OK;
  static const AnsiString captions[] = {"Warning", "Error", "Information", "Confirm", ""};
  // Indexed by the enum's order: mtWarning is 0 and gets "Warning", and mtConfirmation is 3 and
  // gets "Confirm".
  AnsiString caption = type == mtCustom ? DialogTitle() : captions[type];
  int r = Application ? Application->MessageBox(msg, caption, flags)
                      : MessageBoxA(nullptr, msg.c_str(), caption.c_str(), flags);
  switch (r) {
    case IDOK: return mrOk;
    case IDCANCEL: return mrCancel;
    case IDABORT: return mrAbort;
    case IDRETRY: return mrRetry;
    case IDIGNORE: return mrIgnore;
    case IDYES: return mrYes;
    case IDNO: return mrNo;
    // Any result not listed above answers mrNone.
    default: return mrNone;
  }
}

bool TOpenDialog::Execute() {
  // "a|b|c|d" becomes "a\0b\0c\0d\0\0".
  std::u16string filter = AnsiToWide(filter_);
  for (char16_t& c : filter)
    if (c == u'|') c = 0;
  // An empty filter stays empty, so lpstrFilter is nullptr below.
  if (!filter.empty()) filter += std::u16string(2, u'\0');
  std::u16string file = AnsiToWide(fileName_);
  // The buffer is at least 4096 characters and always one longer than the starting name, so that
  // name keeps its null. The dialog writes the chosen path into it.
  file.resize(std::max<size_t>(file.size() + 1, 4096), u'\0');
  std::u16string dir = AnsiToWide(initialDir_), title = AnsiToWide(title_), ext = AnsiToWide(defaultExt_);
  OPENFILENAMEW ofn;
  ofn.hwndOwner = ActiveOwner();
  ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = DWORD(filterIndex_);
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = DWORD(file.size());
  ofn.lpstrInitialDir = dir.empty() ? nullptr : dir.c_str();
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
  ofn.Flags = OFN_EXPLORER;
  if (options_.Contains(ofOverwritePrompt)) ofn.Flags |= OFN_OVERWRITEPROMPT;
  if (options_.Contains(ofHideReadOnly)) ofn.Flags |= OFN_HIDEREADONLY;
  if (options_.Contains(ofNoChangeDir)) ofn.Flags |= OFN_NOCHANGEDIR;
  if (options_.Contains(ofPathMustExist)) ofn.Flags |= OFN_PATHMUSTEXIST;
  if (options_.Contains(ofFileMustExist)) ofn.Flags |= OFN_FILEMUSTEXIST;
  if (options_.Contains(ofAllowMultiSelect)) ofn.Flags |= OFN_ALLOWMULTISELECT;
  if (!Run(&ofn)) return false;
  // Only the text before the first null is kept.
  fileName_ = WideToAnsi(std::u16string(file.c_str()));
  // The chosen filter is kept so the next Execute starts on it.
  filterIndex_ = int(ofn.nFilterIndex);
  return true;
}

bool TOpenDialog::Run(void* ofn) { return GetOpenFileNameW(static_cast<OPENFILENAMEW*>(ofn)) != 0; }

bool TSaveDialog::Run(void* ofn) { return GetSaveFileNameW(static_cast<OPENFILENAMEW*>(ofn)) != 0; }

bool SelectDirectory(const WideString& caption, const WideString&, WideString& directory) {
  char16_t display[MAX_PATH] = {};
  BROWSEINFOW bi;
  bi.hwndOwner = ActiveOwner();
  bi.lpszTitle = caption.c_str();
  bi.pszDisplayName = reinterpret_cast<LPWSTR>(display);
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
  // A null list means the user cancelled.
  if (!pidl) return false;
  char16_t path[MAX_PATH] = {};
  bool ok = SHGetPathFromIDListW(pidl, reinterpret_cast<LPWSTR>(path)) != 0;
  // The list is freed before the result is checked, so it is released on both paths.
  ILFree(pidl);
  if (!ok) return false;
  directory = std::u16string(path);
  return true;
}

bool SelectDirectory(const AnsiString& caption, const AnsiString& root, AnsiString& directory) {
  WideString chosen;
  if (!SelectDirectory(AnsiToWide(caption), AnsiToWide(root), chosen)) return false;
  directory = WideToAnsi(chosen);
  return true;
}
