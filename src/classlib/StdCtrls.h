// The standard controls: labels and group boxes drawn by the class library,
// and wrappers of the system's buttons, edits, list boxes and combo boxes.
// A wrapper's window is of the control's own class with the system class's
// procedure behind it; strings of list boxes, combo boxes and memos live in
// the window and are reached through the class's messages. When the window
// is re-created, text, items and selection are parked in the control and
// put back.
#pragma once

#include <memory>

#include "classlib/Controls.h"
#include "classlib/ExtCtrls.h"

class TCustomLabel : public TGraphicControl {
  TESS_CLASS(TCustomLabel, TGraphicControl)
 public:
  explicit TCustomLabel(TComponent* owner);
  static void DeclareProperties(TPropertyList& p);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { alignment_ = v; Invalidate(); }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v) { wordWrap_ = v; AdjustBounds(); Invalidate(); }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v) { transparent_ = v; Invalidate(); }
  bool ShowAccelChar() const { return showAccelChar_; }
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* c);
  void WndProc(TMessage& m) override;

 protected:
  void Paint(HDC dc) override;
  // Draws (or with DT_CALCRECT measures) the caption.
  virtual void DoDrawText(HDC dc, RECT& rect, UINT flags);
  void AdjustBounds();
  void Notification(TComponent* c, TOperation op) override;
  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = true, wordWrap_ = false, transparent_ = false, showAccelChar_ = true;
  TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
  TESS_CLASS(TLabel, TCustomLabel)
 public:
  explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

// A frame with a caption that holds other controls.
class TCustomGroupBox : public TCustomControl {
  TESS_CLASS(TCustomGroupBox, TCustomControl)
 public:
  explicit TCustomGroupBox(TComponent* owner);
  RECT ClientRect() const override { return TWinControl::ClientRect(); }

 protected:
  void Paint(HDC dc) override;
  void AlignControls(TControl* control, RECT& rect) override;
};

class TGroupBox : public TCustomGroupBox {
  TESS_CLASS(TGroupBox, TCustomGroupBox)
 public:
  explicit TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}
};

// True when the caption's accelerator (the character after a single "&")
// is the given character, compared without case.
bool IsAccel(WORD charCode, const AnsiString& caption);

// ---------------------------------------------------------------- buttons

class TButtonControl : public TWinControl {
  TESS_CLASS(TButtonControl, TWinControl)
 public:
  explicit TButtonControl(TComponent* owner);
  void WndProc(TMessage& m) override;
  TControlActionLink* NewActionLink() override;
};

class TButton : public TButtonControl {
  TESS_CLASS(TButton, TButtonControl)
 public:
  explicit TButton(TComponent* owner);
  static void DeclareProperties(TPropertyList& p);
  bool Default() const { return default_; }
  void SetDefault(bool v);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int v) { modalResult_ = v; }
  void Click() override;
  void WndProc(TMessage& m) override;

 protected:
  void CreateParams(TCreateParams& p) override;
  bool default_ = false, cancel_ = false;
  int modalResult_ = 0;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCustomCheckBox : public TButtonControl {
  TESS_CLASS(TCustomCheckBox, TButtonControl)
 public:
  explicit TCustomCheckBox(TComponent* owner);
  static void DeclareProperties(TPropertyList& p);
  bool Checked() const { return State() == cbChecked; }
  void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const;
  virtual void SetState(TCheckBoxState v);
  bool AllowGrayed() const { return allowGrayed_; }
  // The window's style follows (a two-state box cannot hold the grayed state).
  void SetAllowGrayed(bool v) {
    if (v == allowGrayed_) return;
    allowGrayed_ = v;
    if (handle_) RecreateWnd();
  }
  void WndProc(TMessage& m) override;

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  virtual DWORD ButtonStyle() const;
  TCheckBoxState state_ = cbUnchecked;
  bool allowGrayed_ = false;
};

class TCheckBox : public TCustomCheckBox {
  TESS_CLASS(TCheckBox, TCustomCheckBox)
 public:
  explicit TCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}
};

// A radio button is checked by a click, the space bar or the program, and
// then clears its siblings; only the button that becomes checked raises
// OnClick. It is a tab stop while it is checked.
class TRadioButton : public TCustomCheckBox {
  TESS_CLASS(TRadioButton, TCustomCheckBox)
 public:
  explicit TRadioButton(TComponent* owner);
  void SetState(TCheckBoxState v) override;

 protected:
  DWORD ButtonStyle() const override;
  void WndProc(TMessage& m) override;
};

// ---------------------------------------------------------------- edits

class TCustomEdit : public TWinControl {
  TESS_CLASS(TCustomEdit, TWinControl)
 public:
  explicit TCustomEdit(TComponent* owner);
  static void DeclareProperties(TPropertyList& p);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int v);
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char c);
  // bsSingle: a sunken edge around the text; bsNone: none.
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  bool Modified() const;
  void SetModified(bool v);
  int SelStart() const;
  void SetSelStart(int v);
  int SelLength() const;
  void SetSelLength(int v);
  AnsiString SelText() const;
  void SetSelText(const AnsiString& s);
  void SelectAll();
  void Clear() { SetText(""); }
  // A single-line edit entered by the keyboard selects its whole text.
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool v) { autoSelect_ = v; }
  // A memo's text is streamed as its lines.
  virtual bool IsTextStored() const { return true; }
  TNotifyEvent OnChange;
  void WndProc(TMessage& m) override;

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateWnd() override;
  virtual void Change();
  bool readOnly_ = false;
  int maxLength_ = 0;
  char passwordChar_ = 0;
  TBorderStyle borderStyle_ = bsSingle;
  bool autoSelect_ = true;
};

class TEdit : public TCustomEdit {
  TESS_CLASS(TEdit, TCustomEdit)
 public:
  explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

class TCustomMemo;

// The lines of a memo, read and written through the edit's line messages.
class TMemoStrings : public TStrings {
  TESS_CLASS(TMemoStrings, TStrings)
 public:
  explicit TMemoStrings(TCustomMemo* memo) : memo_(memo) {}
  AnsiString Get(int index) const override;
  int GetCount() const override;
  void Put(int index, const AnsiString& s) override;
  void Insert(int index, const AnsiString& s) override;
  void Delete(int index) override;
  void Clear() override;
  AnsiString GetTextStr() const override;
  void SetTextStr(const AnsiString& text) override;

 private:
  HWND Wnd() const;
  TCustomMemo* memo_;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TCustomMemo : public TCustomEdit {
  TESS_CLASS(TCustomMemo, TCustomEdit)
 public:
  explicit TCustomMemo(TComponent* owner);
  ~TCustomMemo() override;
  static void DeclareProperties(TPropertyList& p);
  bool IsTextStored() const override { return false; }
  TStrings* Lines() const { return lines_.get(); }
  void SetLines(TStrings* s) { lines_->Assign(s); }
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle v);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  // Tab types a tab only in a memo that wants tabs; otherwise it moves the
  // focus on. Enter starts a new line only in a memo that wants returns.
  bool WantTabs() const { return wantTabs_; }
  void SetWantTabs(bool v) { wantTabs_ = v; }
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool v) { wantReturns_ = v; }
  void WndProc(TMessage& m) override;

 protected:
  bool DoKeyPress(char& key) override;
  void CreateParams(TCreateParams& p) override;
  std::unique_ptr<TMemoStrings> lines_;
  TAlignment alignment_ = taLeftJustify;
  TScrollStyle scrollBars_ = ssNone;
  bool wordWrap_ = true;
  bool wantTabs_ = false;
  bool wantReturns_ = true;
};

class TMemo : public TCustomMemo {
  TESS_CLASS(TMemo, TCustomMemo)
 public:
  explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};

// ---------------------------------------------------------------- lists

// Strings held in a list or combo box window, reached by its messages.
// Objects are the items' data values.
class TWindowListStrings : public TStrings {
  TESS_CLASS(TWindowListStrings, TStrings)
 public:
  struct Messages {
    UINT getCount, getTextLen, getText, add, insert, del, reset, getData, setData, findExact;
    LRESULT err, errSpace;
  };
  TWindowListStrings(TWinControl* owner, const Messages& m) : owner_(owner), m_(m) {}
  AnsiString Get(int index) const override;
  int GetCount() const override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* obj) override;
  void Put(int index, const AnsiString& s) override;
  int Add(const AnsiString& s) override;
  void Insert(int index, const AnsiString& s) override;
  void Delete(int index) override;
  void Clear() override;
  int IndexOf(const AnsiString& s) const override;

 protected:
  void SetUpdateState(bool updating) override;
  HWND Wnd() const;
  bool KeepsNoItems() const;
  TWinControl* owner_;
  Messages m_;
};

// Parked items of a list window between destruction and re-creation.
struct TParkedItems {
  std::vector<std::pair<AnsiString, TObject*>> items;
  int itemIndex = -1;
  int topIndex = 0;
  bool active = false;
};

// lbVirtual and lbVirtualOwnerDraw keep no strings: the window knows only
// the item count (Count) and asks OnData for an item's text when it is
// read or drawn.
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };
using TDrawItemEvent = TEvent<void(TWinControl* control, int index, RECT rect, UINT state)>;
// The height of one item of an lbOwnerDrawVariable list (starts as ItemHeight).
using TMeasureItemEvent = TEvent<void(TWinControl* control, int index, int& height)>;
// The text of an item of a virtual list.
using TLBGetDataEvent = TEvent<void(TWinControl* control, int index, AnsiString& data)>;

class TCustomListBox : public TWinControl {
  TESS_CLASS(TCustomListBox, TWinControl)
 public:
  explicit TCustomListBox(TComponent* owner);
  ~TCustomListBox() override;
  static void DeclareProperties(TPropertyList& p);
  TStrings* Items() const { return items_.get(); }
  void SetItems(TStrings* s) { items_->Assign(s); }
  int ItemIndex() const;
  void SetItemIndex(int v);
  int TopIndex() const;
  void SetTopIndex(int v);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v);
  bool Selected(int index) const;
  void SetSelected(int index, bool v);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool v);
  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle v);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int v);
  int ItemAtPos(POINT pt, bool existing) const;
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  RECT ItemRect(int index) const;
  void Clear();
  // The item count of a virtual list (the item count of the others).
  int Count() const;
  void SetCount(int n);
  bool IsVirtual() const { return style_ == lbVirtual || style_ == lbVirtualOwnerDraw; }
  bool ItemsStored() const { return !IsVirtual(); }
  // The canvas OnDrawItem draws on: its handle is the item's DC while an
  // item is drawn, with the list's font and the item's colours selected.
  TCanvas* Canvas() const { return canvas_; }
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;
  TLBGetDataEvent OnData;
  void WndProc(TMessage& m) override;

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  virtual void DrawItem(int index, RECT rect, UINT state, HDC dc);
  virtual void MeasureItem(int index, int& height);
  // The text of an item of a virtual list; false when there is none.
  virtual bool DoGetData(int index, AnsiString& data);
  // The text an item shows: from the window, or from OnData for virtual lists.
  AnsiString ItemText(int index);
  std::unique_ptr<TWindowListStrings> items_;
  TParkedItems parked_;
  bool multiSelect_ = false, sorted_ = false;
  TListBoxStyle style_ = lbStandard;
  int itemHeight_ = 16;
  int count_ = 0;
  TBorderStyle borderStyle_ = bsSingle;
  TCanvas* canvas_ = nullptr;
};

class TListBox : public TCustomListBox {
  TESS_CLASS(TListBox, TCustomListBox)
 public:
  explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };

class TCustomComboBox : public TWinControl {
  TESS_CLASS(TCustomComboBox, TWinControl)
 public:
  explicit TCustomComboBox(TComponent* owner);
  ~TCustomComboBox() override;
  static void DeclareProperties(TPropertyList& p);
  TStrings* Items() const { return items_.get(); }
  void SetItems(TStrings* s) { items_->Assign(s); }
  int ItemIndex() const;
  void SetItemIndex(int v);
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle v);
  bool DroppedDown() const;
  void SetDroppedDown(bool v);
  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  void WndProc(TMessage& m) override;

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  std::unique_ptr<TWindowListStrings> items_;
  TParkedItems parked_;
  TComboBoxStyle style_ = csDropDown;
};

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
using TScrollEvent = TEvent<void(TObject* sender, TScrollCode code, int& pos)>;

// A scroll bar control; the component moves the thumb itself.
class TScrollBar : public TWinControl {
  TESS_CLASS(TScrollBar, TWinControl)
 public:
  explicit TScrollBar(TComponent* owner);
  static void DeclareProperties(TPropertyList& p);
  TScrollBarKind Kind() const { return kind_; }
  void SetKind(TScrollBarKind v);
  int Min() const { return min_; }
  void SetMin(int v) { SetParams(pos_, v, max_); }
  int Max() const { return max_; }
  void SetMax(int v) { SetParams(pos_, min_, v); }
  int Position() const { return pos_; }
  void SetPosition(int v) { SetParams(v, min_, max_); }
  void SetParams(int pos, int min, int max);
  void SetSmallChange(int v) { smallChange_ = v; }
  void SetLargeChange(int v) { largeChange_ = v; }
  TNotifyEvent OnChange;
  TScrollEvent OnScroll;
  void WndProc(TMessage& m) override;

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateWnd() override;

 private:
  TScrollBarKind kind_ = sbHorizontal;
  int min_ = 0, max_ = 100, pos_ = 0, smallChange_ = 1, largeChange_ = 1;
};

TESS_ENUM_NAMES(TListBoxStyle, "lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual",
                "lbVirtualOwnerDraw");
TESS_ENUM_NAMES(TScrollStyle, "ssNone", "ssHorizontal", "ssVertical", "ssBoth");
TESS_ENUM_NAMES(TComboBoxStyle, "csDropDown", "csSimple", "csDropDownList");
TESS_ENUM_NAMES(TScrollBarKind, "sbHorizontal", "sbVertical");

class TComboBox : public TCustomComboBox {
  TESS_CLASS(TComboBox, TCustomComboBox)
 public:
  explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};

TESS_ENUM_NAMES(TCheckBoxState, "cbUnchecked", "cbChecked", "cbGrayed");
