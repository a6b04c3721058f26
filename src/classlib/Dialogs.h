// Message dialogs and the file and folder choosers.
#pragma once

#include "classlib/Classes.h"
#include "classlib/Forms.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

// A message box with the application's title and an OK button.
void ShowMessage(const AnsiString& msg);
// A message box of the given kind; answers the modal result of the button
// pressed (mrYes, mrNo, mrOk, ...).
int MessageDlg(const AnsiString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);

enum TOpenOption { ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
                   ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,
                   ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames,
                   ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing };
using TOpenOptions = TSet<TOpenOption>;

class TOpenDialog : public TComponent {
  TESS_CLASS(TOpenDialog, TComponent)
 public:
  explicit TOpenDialog(TComponent* owner) : TComponent(owner) {}
  // "Text files (*.txt)|*.txt|All files|*"
  AnsiString Filter() const { return filter_; }
  void SetFilter(const AnsiString& v) { filter_ = v; }
  AnsiString FileName() const { return fileName_; }
  void SetFileName(const AnsiString& v) { fileName_ = v; }
  AnsiString Title() const { return title_; }
  void SetTitle(const AnsiString& v) { title_ = v; }
  TOpenOptions Options() const { return options_; }
  void SetOptions(TOpenOptions v) { options_ = v; }
  // Shows the dialog; true when a file was chosen (FileName holds it).
  virtual bool Execute();

 protected:
  virtual bool Run(void* ofn);
  AnsiString filter_, fileName_, initialDir_, defaultExt_, title_;
  int filterIndex_ = 1;
  TOpenOptions options_ = {ofHideReadOnly, ofEnableSizing};
};

class TSaveDialog : public TOpenDialog {
  TESS_CLASS(TSaveDialog, TOpenDialog)
 public:
  explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}

 protected:
  bool Run(void* ofn) override;
};

// Lets the user choose a folder; true with the folder in directory.
bool SelectDirectory(const AnsiString& caption, const AnsiString& root, AnsiString& directory);
// The same with the folder's name whole, whatever characters it holds.
bool SelectDirectory(const WideString& caption, const WideString& root, WideString& directory);
