// Wrappers of the common controls: track bar, progress bar and up-down.
// Their values live in the control as well as in the window, so a window
// that is re-created shows the same range and position.
#pragma once

#include "classlib/Controls.h"

enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum TTickStyle { tsNone, tsAuto, tsManual };
enum TProgressBarOrientation { pbHorizontal, pbVertical };
enum TUDBtnType { btNext, btPrev };
enum TUDOrientation { udHorizontal, udVertical };

class TTrackBar : public TWinControl {
  TESS_CLASS(TTrackBar, TWinControl)
 public:
  explicit TTrackBar(TComponent* owner);
  static void DeclareProperties(TPropertyList& p);
  int Min() const { return min_; }
  void SetMin(int v) { SetParams(pos_, v, max_); }
  int Max() const { return max_; }
  void SetMax(int v) { SetParams(pos_, min_, v); }
  // The thumb position (read from the window when it exists).
  int Position() const;
  void SetPosition(int v) { SetParams(v, min_, max_); }
  int PageSize() const { return pageSize_; }
  void SetPageSize(int v);
  int LineSize() const { return lineSize_; }
  void SetLineSize(int v);
  TTrackBarOrientation Orientation() const { return orientation_; }
  void SetOrientation(TTrackBarOrientation v);
  TTickStyle TickStyle() const { return tickStyle_; }
  void SetTickStyle(TTickStyle v);
  TTickMark TickMarks() const { return tickMarks_; }
  void SetTickMarks(TTickMark v);
  TNotifyEvent OnChange;
  void WndProc(TMessage& m) override;

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  virtual void Changed();
  void SetParams(int pos, int min, int max);

 private:
  int min_ = 0, max_ = 10, pos_ = 0, pageSize_ = 2, lineSize_ = 1;
  TTrackBarOrientation orientation_ = trHorizontal;
  TTickStyle tickStyle_ = tsAuto;
  TTickMark tickMarks_ = tmBottomRight;
};

class TProgressBar : public TWinControl {
  TESS_CLASS(TProgressBar, TWinControl)
 public:
  explicit TProgressBar(TComponent* owner);
  static void DeclareProperties(TPropertyList& p);
  int Min() const { return min_; }
  void SetMin(int v) { SetParams(v, max_); }
  int Max() const { return max_; }
  void SetMax(int v) { SetParams(min_, v); }
  int Position() const;
  void SetPosition(int v);
  int Step() const { return step_; }
  void SetStep(int v);
  void StepIt();
  void StepBy(int delta);
  TProgressBarOrientation Orientation() const { return orientation_; }
  void SetOrientation(TProgressBarOrientation v);
  bool Smooth() const { return smooth_; }
  void SetSmooth(bool v);

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void SetParams(int min, int max);

 private:
  int min_ = 0, max_ = 100, pos_ = 0, step_ = 10;
  TProgressBarOrientation orientation_ = pbHorizontal;
  bool smooth_ = false;
};

using TUDClickEvent = TEvent<void(TObject* sender, TUDBtnType button)>;
using TUDChangingEvent = TEvent<void(TObject* sender, bool& allowChange)>;

class TUpDown : public TWinControl {
  TESS_CLASS(TUpDown, TWinControl)
 public:
  explicit TUpDown(TComponent* owner);
  static void DeclareProperties(TPropertyList& p);
  int Min() const { return min_; }
  void SetMin(int v);
  int Max() const { return max_; }
  void SetMax(int v);
  int Position() const;
  void SetPosition(int v);
  int Increment() const { return increment_; }
  void SetIncrement(int v);
  bool Wrap() const { return wrap_; }
  void SetWrap(bool v);
  TUDOrientation Orientation() const { return orientation_; }
  void SetOrientation(TUDOrientation v);
  // The buddy window whose text shows the position.
  TWinControl* Associate() const { return associate_; }
  void SetAssociate(TWinControl* c);
  TUDClickEvent OnClick;
  TUDChangingEvent OnChanging;
  void WndProc(TMessage& m) override;

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Notification(TComponent* c, TOperation op) override;

 private:
  int min_ = 0, max_ = 100, pos_ = 0, increment_ = 1;
  bool wrap_ = false;
  TUDOrientation orientation_ = udVertical;
  TWinControl* associate_ = nullptr;
};

TESS_ENUM_NAMES(TTrackBarOrientation, "trHorizontal", "trVertical");
TESS_ENUM_NAMES(TTickStyle, "tsNone", "tsAuto", "tsManual");
TESS_ENUM_NAMES(TTickMark, "tmBottomRight", "tmTopLeft", "tmBoth");
TESS_ENUM_NAMES(TProgressBarOrientation, "pbHorizontal", "pbVertical");
TESS_ENUM_NAMES(TUDOrientation, "udHorizontal", "udVertical");
