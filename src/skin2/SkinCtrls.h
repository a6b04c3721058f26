// Controls of the stored-skin library: the skinned link label.
#pragma once

#include <functional>

#include "classlib/StdCtrls.h"
#include "platform/win/shell.h"
#include "skin2/SkinData.h"

// Addresses open through the platform's shell opener.
using TShellOpenHandler = win::ShellOpenHandler;
using win::SetShellOpenHandler;
using win::ShellOpen;

// A label that shows a hyperlink: underlined text that changes colour under
// the mouse and opens URL when clicked. Bound to a skin data component it
// takes font, colour and hover colour from the skin's standard-label
// element named SkinDataName.
class TskSkinLinkLabel : public TCustomLabel {
  TESS_CLASS(TskSkinLinkLabel, TCustomLabel)
 public:
  explicit TskSkinLinkLabel(TComponent* owner);
  ~TskSkinLinkLabel() override;
  static void DeclareProperties(TPropertyList& p);

  bool UseSkinFont() const { return useSkinFont_; }
  void SetUseSkinFont(bool v) { useSkinFont_ = v; Invalidate(); }
  TColor DefaultActiveFontColor() const { return defaultActiveFontColor_; }
  void SetDefaultActiveFontColor(TColor v) { defaultActiveFontColor_ = v; Invalidate(); }
  AnsiString URL() const { return url_; }
  void SetURL(const AnsiString& v) { url_ = v; }
  TFont* DefaultFont() const { return defaultFont_; }
  void SetDefaultFont(TFont* f) { defaultFont_->Assign(f); Invalidate(); }
  TskSkinData* SkinData() const { return skinData_; }
  void SetSkinData(TskSkinData* v);
  AnsiString SkinDataName() const { return skinDataName_; }
  void SetSkinDataName(const AnsiString& v) { skinDataName_ = v; Invalidate(); }

  // True while the mouse is over the label.
  bool MouseInside() const { return mouseIn_; }
  // The index of the standard-label element in the skin's control list,
  // -1 when no skin applies (as of the last paint).
  int SkinControlIndex() const { return ctrlIndex_; }

  void Click() override;
  void WndProc(TMessage& m) override;

 protected:
  void DoDrawText(HDC dc, RECT& rect, UINT flags) override;
  void Notification(TComponent* c, TOperation op) override;

 private:
  void GetSkinData();
  void DefaultFontChanged(TObject*) { Invalidate(); }
  bool useSkinFont_ = true;
  TColor defaultActiveFontColor_ = clBlue;
  AnsiString url_;
  TFont* defaultFont_;
  TskSkinData* skinData_ = nullptr;
  AnsiString skinDataName_ = "stdlabel";
  int ctrlIndex_ = -1;
  bool mouseIn_ = false;
  // The skin's font as read last.
  AnsiString skFontName_;
  TFontStyles skFontStyle_;
  int skFontHeight_ = 0;
  int skFontColor_ = 0;
  int skActiveFontColor_ = 0;
};
