// The wide check list box: wide items in a Unicode list window; items,
// check states, enabled and header flags survive window re-creation.
#pragma once

#include "classlib/CheckLst.h"
#include "unicode/UcStdCtrls.h"

class TUcCheckListBox : public TCheckListBox, public IWideListControl {
  TESS_CLASS(TUcCheckListBox, TCheckListBox)
  TESS_INTERFACES(IWideListControl)
 public:
  explicit TUcCheckListBox(TComponent* owner);
  ~TUcCheckListBox() override;
  static void DeclareProperties(TPropertyList& p);
  // The three IUnknown methods forward to TCheckListBox, so the interface shares the control's
  // reference counting.
  HRESULT QueryInterface(const TGUID& iid, void** obj) override { return TCheckListBox::QueryInterface(iid, obj); }
  ULONG _AddRef() override { return TCheckListBox::_AddRef(); }
  ULONG _Release() override { return TCheckListBox::_Release(); }
  // Returns the wide list, not the inherited ANSI Items that the .cpp uses for the window's item
  // count.
  TUcListBoxStrings* Items() const { return wideItems_.get(); }
  // Copies v's lines into the list the control owns; v stays the caller's.
  void SetItems(TUcStrings* v) { wideItems_->Assign(v); }
  WideString Hint() const { return GetWideControlHint(const_cast<TUcCheckListBox*>(this)); }
  void SetHint(const WideString& v) { SetWideControlHint(this, v); }
  bool IsHintStored() const { return IsWideHintStored(const_cast<TUcCheckListBox*>(this)); }
  void AddItem(const WideString& item, TObject* object) override { wideItems_->AddObject(item, object); }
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
  // Wraps the inherited action link through NewWideActionLink.
  TControlActionLink* NewActionLink() override { return NewWideActionLink(this, inherited::NewActionLink()); }

 private:
  // Created in the constructor and owned here.
  std::unique_ptr<TUcListBoxStrings> wideItems_;
  TUcListBoxParking parking_;
  // One byte per item, filled by DestroyWnd and emptied by CreateWnd; the state bytes hold
  // TCheckBoxState values.
  std::vector<uint8_t> parkedEnabled_, parkedState_, parkedHeader_;
};
