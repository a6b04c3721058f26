/*
 * Keeps a record for every item of an owner-drawn list box, holding its check state, enabled flag,
 * header flag and attached object, stored as the item's data in the window. The strings class
 * attaches a record when an item is added or inserted, carries it across a text replacement and
 * frees it on delete or clear. The list box reaches records through Item, which also creates a
 * missing one. Before the window is destroyed the record values are copied into parkedStates_ and
 * the records freed; after re-creation they are copied back by position. Clicks in the check
 * column and the space key toggle an item and raise OnClickCheck.
 */
#include "classlib/CheckLst.h"

#include "platform/controls/controls.h"

namespace {
constexpr int kCheckWidth = TCheckListBox::CheckWidth;
}  // namespace

// The strings of a check list box: each item's window data is its state record.
class TCheckListStrings : public TWindowListStrings {
 public:
  explicit TCheckListStrings(TCheckListBox* owner)
      : TWindowListStrings(owner, TWindowListStrings::Messages{LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT, LB_ADDSTRING,
                                                               LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT,
                                                               LB_GETITEMDATA, LB_SETITEMDATA, LB_FINDSTRINGEXACT,
                                                               LRESULT(LB_ERR), LRESULT(-2)}) {}
  // LB_ERR counts as failure only when the index is also out of range. Zero data means no record
  // yet; with create set, a default record is allocated and stored, and Delete, FreeRecords or
  // DestroyWnd frees it later.
  TCheckListBox::ItemState* Record(int index, bool create) const {
    LRESULT d = SendMessageA(Wnd(), LB_GETITEMDATA, WPARAM(index), 0);
    if (d == LB_ERR && (index < 0 || index >= GetCount()))
      throw EListError(tess::Fmt("List index out of bounds (%d)", {index}));
    auto* r = reinterpret_cast<TCheckListBox::ItemState*>(d);
    if (!r && create) {
      r = new TCheckListBox::ItemState;
      SendMessageA(Wnd(), LB_SETITEMDATA, WPARAM(index), reinterpret_cast<LPARAM>(r));
    }
    return r;
  }
  TObject* GetObject(int index) const override {
    auto* r = Record(index, false);
    return r ? r->object : nullptr;
  }
  void PutObject(int index, TObject* obj) override { Record(index, true)->object = obj; }
  // Attaching a record at once means every item has one.
  int Add(const AnsiString& s) override {
    int i = TWindowListStrings::Add(s);
    Record(i, true);
    return i;
  }
  void Insert(int index, const AnsiString& s) override {
    TWindowListStrings::Insert(index, s);
    Record(index, true);
  }
  void Put(int index, const AnsiString& s) override {
    // The record moves with the text.
    TCheckListBox::ItemState keep = *Record(index, true);
    // The replacement is a delete plus an insert, which frees and remakes the record and can drop
    // the selection, so both are saved first and restored after.
    int selected = static_cast<TCheckListBox*>(owner_)->ItemIndex();
    Delete(index);
    Insert(index, s);
    *Record(index, true) = keep;
    static_cast<TCheckListBox*>(owner_)->SetItemIndex(selected);
  }
  void Delete(int index) override {
    // The data slot is zeroed after the record is freed, so nothing reads freed memory before the
    // window item goes.
    delete Record(index, false);
    SendMessageA(Wnd(), LB_SETITEMDATA, WPARAM(index), 0);
    TWindowListStrings::Delete(index);
  }
  void Clear() override {
    FreeRecords();
    TWindowListStrings::Clear();
  }
  void FreeRecords() {
    // Without a window there is no item data to free.
    if (!owner_->HandleAllocated()) return;
    for (int i = 0; i < GetCount(); ++i) {
      delete Record(i, false);
      SendMessageA(Wnd(), LB_SETITEMDATA, WPARAM(i), 0);
    }
  }
};

TCheckListBox::TCheckListBox(TComponent* owner) : TCustomListBox(owner) {
  // Owner-drawn fixed items let DrawItem paint the check column.
  style_ = lbOwnerDrawFixed;
  items_ = std::make_unique<TCheckListStrings>(this);
}

TCheckListBox::~TCheckListBox() {
  if (handle_) static_cast<TCheckListStrings*>(items_.get())->FreeRecords();
}

TCheckListBox::ItemState* TCheckListBox::Item(int index) const {
  return static_cast<TCheckListStrings*>(items_.get())->Record(index, true);
}

TCheckBoxState TCheckListBox::State(int index) const { return Item(index)->state; }

void TCheckListBox::SetState(int index, TCheckBoxState v) {
  Item(index)->state = v;
  // Without a window the state is only stored; with one, only that item's rectangle is repainted.
  if (handle_) {
    RECT r = ItemRect(index);
    InvalidateRect(handle_, &r, FALSE);
  }
}

bool TCheckListBox::ItemEnabled(int index) const { return Item(index)->enabled; }
void TCheckListBox::SetItemEnabled(int index, bool v) {
  Item(index)->enabled = v;
  Invalidate();
}
bool TCheckListBox::Header(int index) const { return Item(index)->header; }
void TCheckListBox::SetHeader(int index, bool v) {
  Item(index)->header = v;
  Invalidate();
}

void TCheckListBox::DestroyWnd() {
  parkedStates_.clear();
  // Item creates any missing record, so every item has a value to park. Records are gathered
  // before the base class destroys the window, because their pointers live only in it.
  std::vector<ItemState*> records;
  for (int i = 0; i < items_->Count(); ++i) {
    records.push_back(Item(i));
    parkedStates_.push_back(*records.back());
  }
  TCustomListBox::DestroyWnd();  // parks texts and objects
  for (ItemState* r : records) delete r;
}

void TCheckListBox::CreateWnd() {
  TCustomListBox::CreateWnd();
  // The base class re-adds the items; states are restored by index, up to the smaller of the two
  // counts.
  int n = std::min(items_->Count(), int(parkedStates_.size()));
  for (int i = 0; i < n; ++i) *Item(i) = parkedStates_[size_t(i)];
  parkedStates_.clear();
}

void TCheckListBox::ToggleItem(int index) {
  // An index of -1, such as no selection, is ignored; disabled and header items never toggle.
  if (index < 0 || index >= items_->Count()) return;
  ItemState* s = Item(index);
  if (!s->enabled || s->header) return;
  switch (s->state) {
    // The cycle is unchecked, grayed (only with AllowGrayed), checked, unchecked; without
    // AllowGrayed it alternates unchecked and checked.
    case cbUnchecked: s->state = allowGrayed_ ? cbGrayed : cbChecked; break;
    case cbGrayed: s->state = cbChecked; break;
    case cbChecked: s->state = cbUnchecked; break;
  }
  RECT r = ItemRect(index);
  InvalidateRect(handle_, &r, FALSE);
  if (OnClickCheck) OnClickCheck(this);
}

void TCheckListBox::DrawItem(int index, RECT rect, UINT state, HDC dc) {
  RECT check{rect.left, rect.top, rect.left + kCheckWidth, rect.bottom};
  FillRect(dc, &check, GetSysColorBrush(COLOR_WINDOW));
  if (index >= 0 && index < items_->Count() && !Item(index)->header) {
    ItemState* s = Item(index);
    // The box is at most 13 pixels and centred: a row 17 high gives size 13 and top offset (17 -
    // 13) / 2 = 2. Header items get a blank column.
    int size = std::min(13, int(rect.bottom - rect.top));
    RECT box{check.left + 1, check.top + (check.bottom - check.top - size) / 2, check.left + 1 + size, 0};
    box.bottom = box.top + size;
    UINT st = DFCS_BUTTONCHECK;
    if (s->state != cbUnchecked) st |= DFCS_CHECKED;
    // A grayed state, a disabled item or a disabled control all draw the box inactive.
    if (s->state == cbGrayed || !s->enabled || !enabled_) st |= DFCS_INACTIVE;
    DrawFrameControl(dc, &box, DFC_BUTTON, st);
  }
  // The text is drawn right of the check column.
  rect.left += kCheckWidth;
  TCustomListBox::DrawItem(index, rect, state, dc);
}

void TCheckListBox::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      int x = short(LOWORD(m.LParam)), y = short(HIWORD(m.LParam));
      // The base class handles the click first so the selection moves; only then is a click left
      // of CheckWidth a toggle.
      TCustomListBox::WndProc(m);
      if (x < kCheckWidth) {
        int i = ItemAtPos(POINT{x, y}, true);
        ToggleItem(i);
      }
      return;
    }
    case WM_CHAR:
      // Space toggles the selected item and is consumed, so the base class never sees it.
      if (m.WParam == ' ') {
        ToggleItem(ItemIndex());
        m.Result = 0;
        return;
      }
      break;
    default:
      break;
  }
  TCustomListBox::WndProc(m);
}
