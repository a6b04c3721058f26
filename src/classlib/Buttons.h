// Speed buttons (drawn on their parent, with a down state shared by a
// group) and bit buttons (push buttons of a standard kind).
#pragma once

#include "classlib/StdCtrls.h"

enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

class TSpeedButton : public TGraphicControl {
  TESS_CLASS(TSpeedButton, TGraphicControl)
 public:
  explicit TSpeedButton(TComponent* owner);
  static void DeclareProperties(TPropertyList& p);
  bool Down() const { return down_; }
  void SetDown(bool v);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v) { groupIndex_ = v; }
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool v) { allowAllUp_ = v; }
  bool Flat() const { return flat_; }
  void SetFlat(bool v) { flat_ = v; Invalidate(); }
  TButtonState State() const { return state_; }
  void Click() override;
  void WndProc(TMessage& m) override;

 protected:
  void Paint(HDC dc) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  bool down_ = false, allowAllUp_ = false, flat_ = false, dragging_ = false;
  int groupIndex_ = 0;
  TButtonState state_ = bsUp;
};

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

class TBitBtn : public TButton {
  TESS_CLASS(TBitBtn, TButton)
 public:
  explicit TBitBtn(TComponent* owner) : TButton(owner) {}
  static void DeclareProperties(TPropertyList& p);
  TBitBtnKind Kind() const { return kind_; }
  // A standard kind brings its caption and modal result (bkClose closes the form).
  void SetKind(TBitBtnKind v);
  void Click() override;

 private:
  TBitBtnKind kind_ = bkCustom;
};

TESS_ENUM_NAMES(TBitBtnKind, "bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort",
                "bkRetry", "bkIgnore", "bkAll");
