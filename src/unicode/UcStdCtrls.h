// Wide standard controls: the single-line edit and the memo (their text,
// selection and password character in UTF-16), the list box whose items
// live in a Unicode list window, the label and the push button.
#pragma once

#include <memory>

#include "classlib/StdCtrls.h"
#include "unicode/UcClasses.h"
#include "unicode/UcControls.h"
#include "unicode/UcSystem.h"

// ---------------------------------------------------------------- edits

class TUcCustomEdit : public TCustomEdit {
  TESS_CLASS(TUcCustomEdit, TCustomEdit)
 public:
  explicit TUcCustomEdit(TComponent* owner) : TCustomEdit(owner) {}
  static void DeclareProperties(TPropertyList& p);
  WideString Text() const { return GetWideControlText(const_cast<TUcCustomEdit*>(this)); }
  void SetText(const WideString& v) { SetWideControlText(this, v); }
  WideString Hint() const { return GetWideControlHint(const_cast<TUcCustomEdit*>(this)); }
  void SetHint(const WideString& v) { SetWideControlHint(this, v); }
  bool IsHintStored() const { return IsWideHintStored(const_cast<TUcCustomEdit*>(this)); }
  // The password character; its ANSI form (the character below 256, else
  // "*") is the class library's PasswordChar.
  WideChar PasswordChar() const;
  void SetPasswordChar(WideChar c);
  // Positions and lengths count UTF-16 characters.
  virtual int SelStart() const;
  virtual void SetSelStart(int v);
  virtual int SelLength() const;
  virtual void SetSelLength(int v);
  virtual WideString SelText() const;
  void DefineProperties(TFiler& filer) override;

 protected:
  void CreateWindowHandle(const TCreateParams& p) override;
  void CreateWnd() override;
  void ActionChange(TBasicAction* sender, bool checkDefaults) override;
  TControlActionLink* NewActionLink() override { return NewWideActionLink(this, inherited::NewActionLink()); }

 private:
  mutable WideChar passwordChar_ = 0;
};

class TUcEdit : public TUcCustomEdit {
  TESS_CLASS(TUcEdit, TUcCustomEdit)
 public:
  explicit TUcEdit(TComponent* owner) : TUcCustomEdit(owner) {}
};

class TUcCustomMemo;

// The lines of a wide memo, read and written with the edit's line messages
// in UTF-16.
class TUcMemoStrings : public TUcStrings {
  TESS_CLASS(TUcMemoStrings, TUcStrings)
 public:
  explicit TUcMemoStrings(TUcCustomMemo* memo);
  WideString Get(int index) const override;
  // A trailing empty line (the text ends with a line break) is not counted.
  int GetCount() const override;
  void Put(int index, const WideString& s) override;
  void Insert(int index, const WideString& s) override;
  void Delete(int index) override;
  void Clear() override;
  WideString GetTextStr() const override;
  void SetTextStr(const WideString& text) override;

 protected:
  void SetUpdateState(bool updating) override;

 private:
  bool WideWindow() const;
  int LineLength(int index) const;
  TUcCustomMemo* memo_;
  TStrings* ansiLines_;
  int lineBreakStyle_ = tlbsCRLF;
};

class TUcCustomMemo : public TCustomMemo {
  TESS_CLASS(TUcCustomMemo, TCustomMemo)
 public:
  explicit TUcCustomMemo(TComponent* owner);
  ~TUcCustomMemo() override;
  static void DeclareProperties(TPropertyList& p);
  TUcMemoStrings* Lines() const { return wideLines_.get(); }
  virtual void SetLines(TUcStrings* v) { wideLines_->Assign(v); }
  WideString Text() const { return GetWideControlText(const_cast<TUcCustomMemo*>(this)); }
  void SetText(const WideString& v) { SetWideControlText(this, v); }
  WideString Hint() const { return GetWideControlHint(const_cast<TUcCustomMemo*>(this)); }
  void SetHint(const WideString& v) { SetWideControlHint(this, v); }
  bool IsHintStored() const { return IsWideHintStored(const_cast<TUcCustomMemo*>(this)); }
  virtual int SelStart() const;
  virtual void SetSelStart(int v);
  virtual int SelLength() const;
  virtual void SetSelLength(int v);
  WideString SelText() const;
  void DefineProperties(TFiler& filer) override;

 protected:
  void CreateWindowHandle(const TCreateParams& p) override;
  void ActionChange(TBasicAction* sender, bool checkDefaults) override;
  TControlActionLink* NewActionLink() override { return NewWideActionLink(this, inherited::NewActionLink()); }

 private:
  std::unique_ptr<TUcMemoStrings> wideLines_;
};

class TUcMemo : public TUcCustomMemo {
  TESS_CLASS(TUcMemo, TUcCustomMemo)
 public:
  explicit TUcMemo(TComponent* owner) : TUcCustomMemo(owner) {}
};

// ---------------------------------------------------------------- lists

// The items of a wide list box (TUcCustomListBox or TUcCheckListBox), held
// by its Unicode window; counting, objects and update state are those of
// the list box's own (ANSI) items.
class TUcListBoxStrings : public TUcStrings {
  TESS_CLASS(TUcListBoxStrings, TUcStrings)
 public:
  explicit TUcListBoxStrings(TCustomListBox* listBox) : listBox_(listBox) {}
  TCustomListBox* ListBox() const { return listBox_; }
  WideString Get(int index) const override;
  int GetCount() const override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* obj) override;
  int Add(const WideString& s) override;
  void Insert(int index, const WideString& s) override;
  // Keeps the item's data and the selected index.
  void Put(int index, const WideString& s) override;
  void Delete(int index) override;
  void Clear() override;
  void Exchange(int a, int b) override;
  void Move(int from, int to) override;
  // The window's exact match, which ignores letter case.
  int IndexOf(const WideString& s) const override;

 protected:
  void SetUpdateState(bool updating) override;

 private:
  bool WideWindow() const;
  TStrings* Ansi() const { return listBox_->Items(); }
  TCustomListBox* listBox_;
};

// The wide text of a virtual list's item.
using TUcLBGetDataEvent = TEvent<void(TWinControl* control, int index, WideString& data)>;

// What the wide list boxes share: items parked across window re-creation,
// the wide item drawing and the virtual lists' text requests.
class TUcListBoxParking {
 public:
  void Park(TCustomListBox* box, TUcListBoxStrings* items);
  void Restore(TCustomListBox* box, TUcListBoxStrings* items);
  bool Active() const { return parked_ != nullptr; }

 private:
  std::unique_ptr<TUcStringList> parked_;
  int topIndex_ = 0, itemIndex_ = -1;
};

class TUcCustomListBox : public TCustomListBox, public IWideListControl {
  TESS_CLASS(TUcCustomListBox, TCustomListBox)
  TESS_INTERFACES(IWideListControl)
 public:
  explicit TUcCustomListBox(TComponent* owner);
  ~TUcCustomListBox() override;
  static void DeclareProperties(TPropertyList& p);
  HRESULT QueryInterface(const TGUID& iid, void** obj) override { return TCustomListBox::QueryInterface(iid, obj); }
  ULONG _AddRef() override { return TCustomListBox::_AddRef(); }
  ULONG _Release() override { return TCustomListBox::_Release(); }
  TUcListBoxStrings* Items() const { return wideItems_.get(); }
  void SetItems(TUcStrings* v) { wideItems_->Assign(v); }
  WideString Hint() const { return GetWideControlHint(const_cast<TUcCustomListBox*>(this)); }
  void SetHint(const WideString& v) { SetWideControlHint(this, v); }
  bool IsHintStored() const { return IsWideHintStored(const_cast<TUcCustomListBox*>(this)); }
  void AddItem(const WideString& item, TObject* object) override { wideItems_->AddObject(item, object); }
  // The selected items (in index order) or the item at ItemIndex, added to
  // destination with their objects.
  virtual void CopySelection(TControl* destination);
  TUcLBGetDataEvent OnDataW;
  void WndProc(TMessage& m) override;
  void DefineProperties(TFiler& filer) override;

 protected:
  void CreateWindowHandle(const TCreateParams& p) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void DrawItem(int index, RECT rect, UINT state, HDC dc) override;
  void ActionChange(TBasicAction* sender, bool checkDefaults) override;
  TControlActionLink* NewActionLink() override { return NewWideActionLink(this, inherited::NewActionLink()); }

 private:
  std::unique_ptr<TUcListBoxStrings> wideItems_;
  TUcListBoxParking parking_;
};

class TUcListBox : public TUcCustomListBox {
  TESS_CLASS(TUcListBox, TUcCustomListBox)
 public:
  explicit TUcListBox(TComponent* owner) : TUcCustomListBox(owner) {}
};

// Draws a list item's wide text the way the wide list boxes do.
void DrawWideListItem(TCustomListBox* box, const WideString& text, bool hasText, RECT rect, UINT state, HDC dc);
// Adds the selected items (in index order), or the item at ItemIndex, to
// destination with their objects.
void CopyWideSelection(TCustomListBox* box, TUcListBoxStrings* items, TControl* destination);
// Answers LB_GETTEXT / LB_GETTEXTLEN of a virtual wide list; false for
// other messages and styles.
bool AnswerVirtualListText(TCustomListBox* box, const TUcLBGetDataEvent& wideData, TMessage& m);

// ---------------------------------------------------------------- label, button

class TUcCustomLabel : public TCustomLabel {
  TESS_CLASS(TUcCustomLabel, TCustomLabel)
 public:
  explicit TUcCustomLabel(TComponent* owner) : TCustomLabel(owner) {}
  static void DeclareProperties(TPropertyList& p);
  WideString Caption() const { return GetWideControlText(const_cast<TUcCustomLabel*>(this)); }
  void SetCaption(const WideString& v);
  WideString Hint() const { return GetWideControlHint(const_cast<TUcCustomLabel*>(this)); }
  void SetHint(const WideString& v) { SetWideControlHint(this, v); }
  bool IsHintStored() const { return IsWideHintStored(const_cast<TUcCustomLabel*>(this)); }
  bool IsCaptionStored() const { return IsWideCaptionStored(const_cast<TUcCustomLabel*>(this)); }
  void WndProc(TMessage& m) override;
  void DefineProperties(TFiler& filer) override;

 protected:
  void DoDrawText(HDC dc, RECT& rect, UINT flags) override;
  void ActionChange(TBasicAction* sender, bool checkDefaults) override;
  TControlActionLink* NewActionLink() override { return NewWideActionLink(this, inherited::NewActionLink()); }
};

class TUcLabel : public TUcCustomLabel {
  TESS_CLASS(TUcLabel, TUcCustomLabel)
 public:
  explicit TUcLabel(TComponent* owner) : TUcCustomLabel(owner) {}
};

class TUcButton : public TButton {
  TESS_CLASS(TUcButton, TButton)
 public:
  explicit TUcButton(TComponent* owner) : TButton(owner) {}
  static void DeclareProperties(TPropertyList& p);
  WideString Caption() const { return GetWideControlText(const_cast<TUcButton*>(this)); }
  void SetCaption(const WideString& v) { SetWideControlText(this, v); }
  WideString Hint() const { return GetWideControlHint(const_cast<TUcButton*>(this)); }
  void SetHint(const WideString& v) { SetWideControlHint(this, v); }
  bool IsHintStored() const { return IsWideHintStored(const_cast<TUcButton*>(this)); }
  bool IsCaptionStored() const { return IsWideCaptionStored(const_cast<TUcButton*>(this)); }
  void WndProc(TMessage& m) override;
  void DefineProperties(TFiler& filer) override;

 protected:
  void CreateWindowHandle(const TCreateParams& p) override;
  void ActionChange(TBasicAction* sender, bool checkDefaults) override;
  TControlActionLink* NewActionLink() override { return NewWideActionLink(this, inherited::NewActionLink()); }
};
