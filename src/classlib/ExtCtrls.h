// Panels and timers.
#pragma once

#include <vector>

#include "classlib/Controls.h"

// The order of the values must match the names listed in TESS_ENUM_NAMES, which the streamed
// identifiers use.
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A control that draws up to two 3D bevels around an optional plain border and shows its caption
// aligned on one line. Each setter stores the value and invalidates the control, without checking
// the range.
class TCustomPanel : public TCustomControl {
  TESS_CLASS(TCustomPanel, TCustomControl)
 public:
  explicit TCustomPanel(TComponent* owner);
  static void DeclareProperties(TPropertyList& p);
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut v) { bevelOuter_ = v; Invalidate(); }
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut v) { bevelInner_ = v; Invalidate(); }
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int v) { bevelWidth_ = v; Invalidate(); }
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int v) { borderWidth_ = v; Invalidate(); }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { alignment_ = v; Invalidate(); }

 protected:
  void Paint(HDC dc) override;
  TBevelCut bevelOuter_ = bvRaised;
  TBevelCut bevelInner_ = bvNone;
  // The thickness of each bevel, passed to Frame3D for both the outer and the inner one.
  int bevelWidth_ = 1;
  // The width of the plain band, in the panel's colour, drawn between the outer and the inner
  // bevel.
  int borderWidth_ = 0;
  TAlignment alignment_ = taCenter;
};

class TPanel : public TCustomPanel {
  TESS_CLASS(TPanel, TCustomPanel)
 public:
  explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

class TRadioButton;

// A group box of radio buttons made from Items; ItemIndex is the checked one.
class TCustomRadioGroup : public TCustomControl {
  TESS_CLASS(TCustomRadioGroup, TCustomControl)
 public:
  explicit TCustomRadioGroup(TComponent* owner);
  ~TCustomRadioGroup() override;
  static void DeclareProperties(TPropertyList& p);
  TStrings* Items() const { return items_; }
  // Copies from s into the owned list, which then rebuilds the buttons.
  void SetItems(TStrings* s) { items_->Assign(s); }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  int Columns() const { return columns_; }
  void SetColumns(int v);
  // Throws EListError for an index outside the current buttons.
  TRadioButton* Buttons(int index) const;
  void WndProc(TMessage& m) override;

 protected:
  void Paint(HDC dc) override;
  void UpdateButtons();
  void ArrangeButtons();
  void ButtonClick(TObject* sender);
  // Owned by the group, and its changes rebuild buttons_.
  TStrings* items_;
  // One button per item, in the same order, freed by the group.
  std::vector<TRadioButton*> buttons_;
  // itemIndex_ is -1 when nothing is checked; columns_ stays within 1..16.
  int itemIndex_ = -1, columns_ = 1;
  // Set while the group itself changes checks, so that ButtonClick ignores them.
  bool updating_ = false;
};

class TRadioGroup : public TCustomRadioGroup {
  TESS_CLASS(TRadioGroup, TCustomRadioGroup)
 public:
  explicit TRadioGroup(TComponent* owner) : TCustomRadioGroup(owner) {}
};

// Shows a picture; drawing on its canvas draws into the picture's bitmap.
class TImage : public TGraphicControl {
  TESS_CLASS(TImage, TGraphicControl)
 public:
  explicit TImage(TComponent* owner);
  ~TImage() override;
  static void DeclareProperties(TPropertyList& p);
  TPicture* Picture() const { return picture_; }
  // Copies p into the owned picture; it does not take ownership of p.
  void SetPicture(TPicture* p) { picture_->Assign(p); }
  // The canvas of the picture's bitmap (a bitmap of the control's size is
  // made when the picture is empty).
  TCanvas* Canvas();
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v) { stretch_ = v; Invalidate(); }
  bool Center() const { return center_; }
  void SetCenter(bool v) { center_ = v; Invalidate(); }
  bool Proportional() const { return proportional_; }
  void SetProportional(bool v) { proportional_ = v; Invalidate(); }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  // Where the picture is drawn, in the control's coordinates.
  RECT DestRect() const;

 protected:
  void Paint(HDC dc) override;

 private:
  void PictureChanged(TObject*);
  // Owned by the image and deleted in its destructor.
  TPicture* picture_;
  bool stretch_ = false, center_ = false, proportional_ = false, transparent_ = false, autoSize_ = false;
  // True only during Paint's call to Draw.
  bool drawing_ = false;
};

// A timer: OnTimer runs every Interval milliseconds while Enabled, from the
// message loop (a hidden window receives the WM_TIMER messages).
class TTimer : public TComponent {
  TESS_CLASS(TTimer, TComponent)
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  static void DeclareProperties(TPropertyList& p);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned v);
  TNotifyEvent OnTimer;
  void SetOnTimer(TNotifyEvent e);

 private:
  void UpdateTimer();
  // Created on the first timer start and destroyed with the timer.
  HWND window_ = nullptr;
  // A window procedure bound to this object; it is installed on window_ and freed in the
  // destructor.
  WNDPROC instance_ = nullptr;
  bool enabled_ = true;
  // In milliseconds; 0 keeps the timer stopped.
  unsigned interval_ = 1000;
};

TESS_ENUM_NAMES(TBevelCut, "bvNone", "bvLowered", "bvRaised", "bvSpace");
TESS_ENUM_NAMES(TAlignment, "taLeftJustify", "taRightJustify", "taCenter");
