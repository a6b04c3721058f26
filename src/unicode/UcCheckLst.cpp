/*
 * Keeps a check list box's item texts in its own wide strings object and creates its window as a
 * Unicode LISTBOX. DestroyWnd copies each item's enabled, check-state and header flag into three
 * byte vectors and parks the items. CreateWnd restores the items, reapplies the flags and empties
 * the vectors, so each destroy must come before its matching create. Drawing lets the inherited
 * code paint the check box first and then paints the wide text to the right of it. Messages,
 * action changes and form filing go through shared wide helpers before or after the inherited
 * handling.
 */
#include "unicode/UcCheckLst.h"

#include "unicode/UcActnList.h"

TUcCheckListBox::TUcCheckListBox(TComponent* owner)
    : TCheckListBox(owner), wideItems_(std::make_unique<TUcListBoxStrings>(this)) {}

TUcCheckListBox::~TUcCheckListBox() = default;

void TUcCheckListBox::DeclareProperties(TPropertyList& p) {
  p.Prop("Items", &TUcCheckListBox::Items, &TUcCheckListBox::SetItems).Stored(&TCustomListBox::ItemsStored);
  p.Prop("Hint", &TUcCheckListBox::Hint, &TUcCheckListBox::SetHint).Stored(&TUcCheckListBox::IsHintStored);
}

void TUcCheckListBox::CreateWindowHandle(const TCreateParams& p) { CreateWideWindowHandle(this, p, u"LISTBOX"); }

// The flags are read before Park and before the inherited DestroyWnd, while the window can still
// answer per-item queries. A virtual or empty list saves no flags.
void TUcCheckListBox::DestroyWnd() {
  int n = TCheckListBox::Items()->Count();
  if (n > 0 && !IsVirtual()) {
    // All three vectors are sized to n before the loop fills them. For example, n = 3 gives three
    // entries each.
    parkedEnabled_.assign(size_t(n), 1);
    parkedState_.assign(size_t(n), cbUnchecked);
    parkedHeader_.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
      parkedEnabled_[size_t(i)] = ItemEnabled(i);
      parkedState_[size_t(i)] = uint8_t(State(i));
      parkedHeader_[size_t(i)] = Header(i);
    }
  }
  parking_.Park(this, wideItems_.get());
  TCheckListBox::DestroyWnd();
}

void TUcCheckListBox::CreateWnd() {
  TCheckListBox::CreateWnd();
  parking_.Restore(this, wideItems_.get());
  // Only as many flags are reapplied as there are both items and saved entries. For example, 5
  // saved entries with 3 restored items reapply 3.
  int n = std::min(TCheckListBox::Items()->Count(), int(parkedState_.size()));
  for (int i = 0; i < n; ++i) {
    SetItemEnabled(i, parkedEnabled_[size_t(i)] != 0);
    SetState(i, TCheckBoxState(parkedState_[size_t(i)]));
    SetHeader(i, parkedHeader_[size_t(i)] != 0);
  }
  // The vectors are emptied so that a later CreateWnd, after a destroy that saved nothing,
  // reapplies no old flags.
  parkedEnabled_.clear();
  parkedState_.clear();
  parkedHeader_.clear();
}

void TUcCheckListBox::DrawItem(int index, RECT rect, UINT state, HDC dc) {
  // The check box (and the class library's own item drawing) first.
  TCheckListBox::DrawItem(index, rect, state, dc);
  // When an OnDrawItem handler is set, or the platform is not Unicode, the inherited drawing is
  // all that is shown.
  if (OnDrawItem || !UnicodePlatform) return;
  rect.left += CheckWidth;
  // An index outside 0..Count-1, such as -1, draws an empty text with has set to false.
  bool has = index >= 0 && index < Count();
  DrawWideListItem(this, has ? wideItems_->Get(index) : WideString(), has, rect, state, dc);
}

void TUcCheckListBox::CopySelection(TControl* destination) { CopyWideSelection(this, wideItems_.get(), destination); }

void TUcCheckListBox::WndProc(TMessage& m) {
  // A text request for a virtual list that is answered through OnDataW does not reach the
  // inherited WndProc.
  if (AnswerVirtualListText(this, OnDataW, m)) return;
  TCheckListBox::WndProc(m);
}

void TUcCheckListBox::ActionChange(TBasicAction* sender, bool checkDefaults) {
  WideControlActionChange(this, sender, checkDefaults);
  TCheckListBox::ActionChange(sender, checkDefaults);
}

void TUcCheckListBox::DefineProperties(TFiler& filer) {
  TCheckListBox::DefineProperties(filer);
  DefineWidePropertyCompanions(filer, this);
}
