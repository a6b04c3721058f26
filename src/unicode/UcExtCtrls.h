// The wide panel: its caption in UTF-16 in a Unicode window, drawn by the
// panel itself.
#pragma once

#include "classlib/ExtCtrls.h"
#include "unicode/UcControls.h"

class TUcCustomPanel : public TCustomPanel {
  TESS_CLASS(TUcCustomPanel, TCustomPanel)
 public:
  explicit TUcCustomPanel(TComponent* owner) : TCustomPanel(owner) {}
  static void DeclareProperties(TPropertyList& p);
  // The const getters cast away const because the shared wide text functions take a non-const
  // control.
  WideString Caption() const { return GetWideControlText(const_cast<TUcCustomPanel*>(this)); }
  void SetCaption(const WideString& v) { SetWideControlText(this, v); }
  WideString Hint() const { return GetWideControlHint(const_cast<TUcCustomPanel*>(this)); }
  void SetHint(const WideString& v) { SetWideControlHint(this, v); }
  // Both stored tests defer to the shared rule: not stored while an action link supplies the text.
  bool IsCaptionStored() const { return IsWideCaptionStored(const_cast<TUcCustomPanel*>(this)); }
  bool IsHintStored() const { return IsWideHintStored(const_cast<TUcCustomPanel*>(this)); }
  void DefineProperties(TFiler& filer) override;

 protected:
  void CreateWindowHandle(const TCreateParams& p) override;
  void Paint(HDC dc) override;
  void ActionChange(TBasicAction* sender, bool checkDefaults) override;
  // The wide link is built over the link the inherited method makes; NewWideActionLink frees that
  // one.
  TControlActionLink* NewActionLink() override { return NewWideActionLink(this, inherited::NewActionLink()); }
};

// Adds nothing to TUcCustomPanel.
class TUcPanel : public TUcCustomPanel {
  TESS_CLASS(TUcPanel, TUcCustomPanel)
 public:
  explicit TUcPanel(TComponent* owner) : TUcCustomPanel(owner) {}
};
