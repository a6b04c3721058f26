// A list box whose items carry a check box each (checked, unchecked or
// grayed), an enabled flag and a header flag; all of them survive the
// re-creation of the window.
#pragma once

#include "classlib/StdCtrls.h"

class TCheckListBox : public TCustomListBox {
  TESS_CLASS(TCheckListBox, TCustomListBox)
 public:
  explicit TCheckListBox(TComponent* owner);
  ~TCheckListBox() override;
  bool Checked(int index) const { return State(index) == cbChecked; }
  void SetChecked(int index, bool v) { SetState(index, v ? cbChecked : cbUnchecked); }
  TCheckBoxState State(int index) const;
  void SetState(int index, TCheckBoxState v);
  bool ItemEnabled(int index) const;
  void SetItemEnabled(int index, bool v);
  bool Header(int index) const;
  void SetHeader(int index, bool v);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool v) { allowGrayed_ = v; }
  TNotifyEvent OnClickCheck;
  void WndProc(TMessage& m) override;
  // The width of the check column left of each item's text.
  static constexpr int CheckWidth = 16;

  // One item's extra values, kept as the item's data in the window.
  struct ItemState {
    TObject* object = nullptr;
    TCheckBoxState state = cbUnchecked;
    bool enabled = true;
    bool header = false;
  };

 protected:
  void CreateWnd() override;
  void DestroyWnd() override;
  void DrawItem(int index, RECT rect, UINT state, HDC dc) override;
  void ToggleItem(int index);

 private:
  ItemState* Item(int index) const;
  std::vector<ItemState> parkedStates_;
  bool allowGrayed_ = false;
  friend class TCheckListStrings;
};
