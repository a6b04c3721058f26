/*
 * Gives edits, memos, list boxes, labels and buttons UTF-16 text: when the live window is a
 * Unicode one the code talks to it with W messages, and otherwise it falls back to the class
 * library's ANSI members through the default code page. Memo lines and list box items are wrapped
 * in string lists that read and write the window directly, while deletion, clearing, objects and
 * update state go through the library's ANSI list of the same control. Selection positions are
 * UTF-16 units; with an ANSI window they are converted from byte offsets. While its window is
 * re-created, a list box parks its items in a wide string list and restores them. Labels and
 * buttons answer accelerator keys against their wide captions.
 */
#include "unicode/UcStdCtrls.h"

#include <memory>
#include <algorithm>

#include "classlib/Messages.h"
#include "platform/controls/controls.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/codepage.h"
#include "platform/win/winapi.h"
#include "unicode/UcActnList.h"
#include "unicode/UcForms.h"
#include "platform/rtl/scope.h"

namespace {

AnsiString ToAnsi(const WideString& s) { return WideToCodePage(s, DefaultCodePage()); }
WideString ToWide(const AnsiString& s) { return CodePageToWide(s, DefaultCodePage()); }

// A windowed control whose live window is a Unicode one.
bool HasWideWindow(const TWinControl* c) {
  // A control without a window gives false here rather than being given a window; IsWindowUnicode
  // tests the live window itself.
  return UnicodePlatform && c->HandleAllocated() && IsWindowUnicode(c->WindowHandle());
}

LRESULT SendW(const TWinControl* c, UINT msg, WPARAM w = 0, LPARAM l = 0) {
  return SendMessageW(const_cast<TWinControl*>(c)->Handle(), msg, w, l);
}

// The window field of a windowed control, hidden for a moment so that a
// class-library setter neither messages nor re-creates the window.
struct HandleAccess : TWinControl {
  // A reference to the protected field: writing null into it makes the control look windowless
  // until the field is restored.
  static HWND& Handle(TWinControl* c) { return c->*(&HandleAccess::handle_); }
};

// The system locale's language is Chinese, Japanese or Korean.
bool FarEastLocale() {
  UINT cp = rtl::GetACP();
  return cp == 932 || cp == 936 || cp == 949 || cp == 950;
}

// The "EDIT" window of an edit or memo. An ANSI edit window of a Far East
// system is made writable and then set read-only by message.
void CreateEditWindow(TWinControl* c, const TCreateParams& p) {
  // Only ANSI windows with a Far East locale and the read-only style take the detour below.
  if (UnicodePlatform || !FarEastLocale() || !(p.Style & ES_READONLY)) {
    CreateWideWindowHandle(c, p, u"EDIT");
    return;
  }
  TCreateParams writable = p;
  writable.Style &= ~DWORD(ES_READONLY);
  CreateWideWindowHandle(c, writable, u"EDIT");
  // A wParam of 1 with EM_SETREADONLY turns read-only on.
  SendMessageA(c->WindowHandle(), EM_SETREADONLY, 1, 0);
}

}  // namespace

// ================================================================ edit

void TUcCustomEdit::DeclareProperties(TPropertyList& p) {
  p.Prop("Text", &TUcCustomEdit::Text, &TUcCustomEdit::SetText);
  p.Prop("PasswordChar", &TUcCustomEdit::PasswordChar, &TUcCustomEdit::SetPasswordChar).Default(0);
  p.Prop("Hint", &TUcCustomEdit::Hint, &TUcCustomEdit::SetHint).Stored(&TUcCustomEdit::IsHintStored);
}

void TUcCustomEdit::CreateWindowHandle(const TCreateParams& p) { CreateEditWindow(this, p); }

void TUcCustomEdit::CreateWnd() {
  TCustomEdit::CreateWnd();
  // The wide character is sent after the window exists, because the library's ANSI member can hold
  // only one byte.
  if (HasWideWindow(this) && PasswordChar()) SendW(this, EM_SETPASSWORDCHAR, WPARAM(PasswordChar()), 0);
}

namespace {
// Any character from 256 up is shown as "*" in the ANSI member.
char AnsiPasswordChar(WideChar c) { return c < 256 ? char(c) : '*'; }
}  // namespace

WideChar TUcCustomEdit::PasswordChar() const {
  char ansi = TCustomEdit::PasswordChar();
  // When the library's byte no longer matches the wide character's ANSI form, the byte wins: a
  // wide character above 255 is kept while the ANSI one is "*", but gives way if the ANSI one
  // becomes "#".
  if (AnsiPasswordChar(passwordChar_) != ansi) passwordChar_ = WideChar(uint8_t(ansi));
  return passwordChar_;
}

void TUcCustomEdit::SetPasswordChar(WideChar c) {
  // Compared after PasswordChar() has reconciled the two, so setting the current character does
  // nothing.
  if (c == PasswordChar()) return;
  passwordChar_ = c;
  if (!HasWideWindow(this)) {
    TCustomEdit::SetPasswordChar(AnsiPasswordChar(c));
    return;
  }
  // The class library keeps the ANSI character without telling the window;
  // the window gets the wide one.
  HWND h = WindowHandle();
  // With the handle hidden, the library's setter only stores the byte; the handle comes back even
  // if it throws, and the window then gets the wide character.
  HandleAccess::Handle(this) = nullptr;
  {
    rtl::ScopeExit restore([&] { HandleAccess::Handle(this) = h; });
    TCustomEdit::SetPasswordChar(AnsiPasswordChar(c));
  }
  SendMessageW(h, EM_SETPASSWORDCHAR, WPARAM(c), 0);
  Invalidate();
}

namespace {
// Selection of an edit: UTF-16 positions from a Unicode window, converted
// from the byte positions of an ANSI window.
int WideSelStart(const TCustomEdit* e) {
  if (HasWideWindow(e)) {
    DWORD s = 0, t = 0;
    // EM_GETSEL fills the start and end in UTF-16 units.
    SendW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&t));
    return int(s);
  }
  AnsiString text = e->Text();
  // The byte offset is clamped to the text, and the length of the widened prefix is the wide
  // offset: in a double-byte code page, "ab" plus one two-byte character is 4 bytes but 3 wide
  // units.
  int bytes = std::clamp(e->TCustomEdit::SelStart(), 0, int(text.size()));
  return int(ToWide(text.substr(0, size_t(bytes))).size());
}

int WideSelLength(const TCustomEdit* e) {
  if (HasWideWindow(e)) {
    DWORD s = 0, t = 0;
    SendW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&t));
    return int(t) - int(s);
  }
  // The selection's length in wide units is that of the widened selected text.
  return int(ToWide(e->TCustomEdit::SelText()).size());
}

void SetWideSelStart(TCustomEdit* e, int v) {
  if (HasWideWindow(e)) {
    // Start and end both at v leave an empty selection there.
    SendW(e, EM_SETSEL, WPARAM(v), LPARAM(v));
    return;
  }
  WideString text = ToWide(e->Text());
  // The wide position is clamped to the widened text and turned into bytes by narrowing the prefix
  // before it.
  e->TCustomEdit::SetSelStart(int(ToAnsi(text.substr(0, size_t(std::clamp(v, 0, int(text.size()))))).size()));
}

void SetWideSelLength(TCustomEdit* e, int v) {
  if (HasWideWindow(e)) {
    DWORD s = 0, t = 0;
    SendW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&t));
    // The start stays and the end becomes start + v.
    SendW(e, EM_SETSEL, WPARAM(s), LPARAM(int(s) + v));
    return;
  }
  WideString text = ToWide(e->Text());
  size_t start = size_t(std::clamp(WideSelStart(e), 0, int(text.size())));
  // The length in bytes is that of the narrowed wide slice from the start; a negative v counts as
  // 0, and a slice past the end is cut short.
  e->TCustomEdit::SetSelLength(int(ToAnsi(text.substr(start, size_t(std::max(v, 0)))).size()));
}

WideString WideSelText(const TCustomEdit* e) {
  if (!UnicodePlatform || !HasWideWindow(e)) return ToWide(e->TCustomEdit::SelText());
  // The whole window text is read once and the selection cut from it.
  WideString text = GetWideControlText(const_cast<TCustomEdit*>(e));
  size_t start = size_t(std::clamp(WideSelStart(e), 0, int(text.size())));
  return text.substr(start, size_t(std::max(WideSelLength(e), 0)));
}
}  // namespace

int TUcCustomEdit::SelStart() const { return WideSelStart(this); }
void TUcCustomEdit::SetSelStart(int v) { SetWideSelStart(this, v); }
int TUcCustomEdit::SelLength() const { return WideSelLength(this); }
void TUcCustomEdit::SetSelLength(int v) { SetWideSelLength(this, v); }
WideString TUcCustomEdit::SelText() const { return WideSelText(this); }

void TUcCustomEdit::ActionChange(TBasicAction* sender, bool checkDefaults) {
  WideControlActionChange(this, sender, checkDefaults);
  TCustomEdit::ActionChange(sender, checkDefaults);
}

void TUcCustomEdit::DefineProperties(TFiler& filer) {
  TCustomEdit::DefineProperties(filer);
  DefineWidePropertyCompanions(filer, this);
}

// ================================================================ memo lines

TUcMemoStrings::TUcMemoStrings(TUcCustomMemo* memo) : memo_(memo), ansiLines_(memo->TCustomMemo::Lines()) {}

bool TUcMemoStrings::WideWindow() const { return HasWideWindow(memo_); }

int TUcMemoStrings::LineLength(int index) const {
  LRESULT start = SendW(memo_, EM_LINEINDEX, WPARAM(index));
  // EM_LINEINDEX gives a negative result for a line out of range, which counts as length 0;
  // EM_LINELENGTH takes a character index, not a line number.
  if (start < 0) return 0;
  return int(SendW(memo_, EM_LINELENGTH, WPARAM(start)));
}

WideString TUcMemoStrings::Get(int index) const {
  if (!WideWindow()) return ToWide(ansiLines_->Strings(index));
  int n = LineLength(index);
  // EM_GETLINE takes the buffer size from its first 16-bit character, so longer lines cannot be
  // asked for.
  if (n > 65535) throw EOutOfResources("Line too long");
  // An empty line is empty: the buffer could not even hold its length.
  if (n == 0) return WideString();
  WideString buf(size_t(n), u'\0');
  // The size goes in the first character as EM_GETLINE expects; the copied text has no terminator,
  // so the buffer is cut to the count returned.
  buf[0] = WideChar(n);
  int got = int(SendW(memo_, EM_GETLINE, WPARAM(index), reinterpret_cast<LPARAM>(buf.data())));
  buf.resize(size_t(std::clamp(got, 0, n)));
  return buf;
}

int TUcMemoStrings::GetCount() const {
  if (!WideWindow()) return ansiLines_->Count();
  HWND h = memo_->Handle();
  // An empty window still reports one line, but the list counts it as none.
  if (GetWindowTextLengthW(h) == 0) return 0;
  int n = int(SendMessageW(h, EM_GETLINECOUNT, 0, 0));
  // The line after a final line break is not a line of the list.
  if (n > 1 && LineLength(n - 1) == 0 && SendMessageW(h, EM_LINEINDEX, WPARAM(n - 1), 0) > 0) --n;
  return n;
}

void TUcMemoStrings::Put(int index, const WideString& s) {
  if (!WideWindow()) {
    ansiLines_->Put(index, ToAnsi(s));
    return;
  }
  LRESULT start = SendW(memo_, EM_LINEINDEX, WPARAM(index));
  if (start < 0) return;
  // The line is selected without its line break and replaced, so the break stays.
  SendW(memo_, EM_SETSEL, WPARAM(start), LPARAM(start + LineLength(index)));
  SendW(memo_, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(s.c_str()));
}

void TUcMemoStrings::Insert(int index, const WideString& s) {
  if (index < 0) return;
  if (!WideWindow()) {
    ansiLines_->Insert(index, ToAnsi(s));
    return;
  }
  LRESULT start = SendW(memo_, EM_LINEINDEX, WPARAM(index));
  WideString text;
  if (start >= 0) {
    // An existing line: the new text goes in before it, followed by a line break.
    text = s + u"\r\n";
  } else {
    // Appending after the last line, which has no line break yet.
    LRESULT prev = SendW(memo_, EM_LINEINDEX, WPARAM(index - 1));
    if (prev < 0) return;
    int prevLength = LineLength(index - 1);
    if (prevLength == 0) return;
    start = prev + prevLength;
    text = u"\r\n" + s;
  }
  SendW(memo_, EM_SETSEL, WPARAM(start), LPARAM(start));
  SendW(memo_, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Deleting and clearing go through the library's ANSI list, which works on the same window.
void TUcMemoStrings::Delete(int index) { ansiLines_->Delete(index); }
void TUcMemoStrings::Clear() { ansiLines_->Clear(); }

void TUcMemoStrings::SetUpdateState(bool updating) {
  if (updating) ansiLines_->BeginUpdate();
  else ansiLines_->EndUpdate();
}

WideString TUcMemoStrings::GetTextStr() const { return GetWideControlText(memo_); }

void TUcMemoStrings::SetTextStr(const WideString& text) {
  // Line breaks are normalised before comparing, so text equal to the window's skips the write.
  WideString norm = WideAdjustLineBreaks(text, lineBreakStyle_);
  if (norm == GetWideControlText(memo_)) return;
  // The window is made first, so the text is written into it.
  memo_->HandleNeeded();
  SetWideControlText(memo_, norm);
}

// ================================================================ memo

TUcCustomMemo::TUcCustomMemo(TComponent* owner)
    : TCustomMemo(owner), wideLines_(std::make_unique<TUcMemoStrings>(this)) {}

TUcCustomMemo::~TUcCustomMemo() = default;

void TUcCustomMemo::DeclareProperties(TPropertyList& p) {
  p.Prop("Lines", &TUcCustomMemo::Lines, &TUcCustomMemo::SetLines);
  p.Prop("Hint", &TUcCustomMemo::Hint, &TUcCustomMemo::SetHint).Stored(&TUcCustomMemo::IsHintStored);
}

void TUcCustomMemo::CreateWindowHandle(const TCreateParams& p) { CreateEditWindow(this, p); }

int TUcCustomMemo::SelStart() const { return WideSelStart(this); }
void TUcCustomMemo::SetSelStart(int v) { SetWideSelStart(this, v); }
int TUcCustomMemo::SelLength() const { return WideSelLength(this); }
void TUcCustomMemo::SetSelLength(int v) { SetWideSelLength(this, v); }
WideString TUcCustomMemo::SelText() const { return WideSelText(this); }

void TUcCustomMemo::ActionChange(TBasicAction* sender, bool checkDefaults) {
  WideControlActionChange(this, sender, checkDefaults);
  TCustomMemo::ActionChange(sender, checkDefaults);
}

void TUcCustomMemo::DefineProperties(TFiler& filer) {
  TCustomMemo::DefineProperties(filer);
  DefineWidePropertyCompanions(filer, this);
}

// ================================================================ list items

bool TUcListBoxStrings::WideWindow() const { return HasWideWindow(listBox_); }

WideString TUcListBoxStrings::Get(int index) const {
  if (!WideWindow()) return ToWide(Ansi()->Strings(index));
  // LB_GETTEXTLEN gives the length without a terminator, so the buffer has one more character.
  LRESULT len = SendW(listBox_, LB_GETTEXTLEN, WPARAM(index));
  if (len == LB_ERR) throw EListError(tess::Fmt("List index out of bounds (%d)", {index}));
  WideString buf(size_t(len) + 1, u'\0');
  SendW(listBox_, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buf.data()));
  // Cut at the first null, whatever LB_GETTEXT wrote.
  buf.resize(std::char_traits<char16_t>::length(buf.c_str()));
  return buf;
}

int TUcListBoxStrings::GetCount() const { return Ansi()->Count(); }
TObject* TUcListBoxStrings::GetObject(int index) const { return Ansi()->Objects(index); }
void TUcListBoxStrings::PutObject(int index, TObject* obj) { Ansi()->PutObject(index, obj); }

int TUcListBoxStrings::Add(const WideString& s) {
  if (!WideWindow()) return Ansi()->Add(ToAnsi(s));
  LRESULT r = SendW(listBox_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  // LB_ADDSTRING's errors are negative; they become an exception instead of an index.
  if (r < 0) throw EOutOfResources("Unable to insert a line");
  return int(r);
}

void TUcListBoxStrings::Insert(int index, const WideString& s) {
  if (!WideWindow()) {
    Ansi()->Insert(index, ToAnsi(s));
    return;
  }
  LRESULT r = SendW(listBox_, LB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(s.c_str()));
  if (r < 0) throw EOutOfResources("Unable to insert a line");
}

void TUcListBoxStrings::Put(int index, const WideString& s) {
  if (!WideWindow()) {
    Ansi()->Put(index, ToAnsi(s));
    return;
  }
  // List boxes have no replace message, so an item is deleted and inserted again; the object is
  // detached first and put back after, and the selection is restored.
  int selected = listBox_->ItemIndex();
  TObject* data = GetObject(index);
  PutObject(index, nullptr);
  WideString old = Get(index);
  Delete(index);
  try {
    InsertObject(index, s, nullptr);
  } catch (...) {
    // The item stays as it was.
    InsertObject(index, old, data);
    listBox_->SetItemIndex(selected);
    throw;
  }
  PutObject(index, data);
  listBox_->SetItemIndex(selected);
}

void TUcListBoxStrings::Delete(int index) { Ansi()->Delete(index); }
void TUcListBoxStrings::Clear() { Ansi()->Clear(); }

void TUcListBoxStrings::Exchange(int a, int b) {
  // Updates are held while both items are rewritten, and the selection moves with the item it was
  // on.
  BeginUpdate();
  int selected = listBox_->ItemIndex();
  WideString sa = Get(a), sb = Get(b);
  TObject *oa = GetObject(a), *ob = GetObject(b);
  Put(a, sb);
  PutObject(a, ob);
  Put(b, sa);
  PutObject(b, oa);
  if (selected == a) listBox_->SetItemIndex(b);
  else if (selected == b) listBox_->SetItemIndex(a);
  EndUpdate();
}

void TUcListBoxStrings::Move(int from, int to) {
  if (from == to) return;
  BeginUpdate();
  WideString s = Get(from);
  TObject* o = GetObject(from);
  // Detached as in Put; to is then an index in the list without the moved item.
  PutObject(from, nullptr);
  Delete(from);
  InsertObject(to, s, o);
  EndUpdate();
}

int TUcListBoxStrings::IndexOf(const WideString& s) const {
  if (!WideWindow()) return Ansi()->IndexOf(ToAnsi(s));
  // A start of -1 searches the whole list; a missing string gives LB_ERR.
  return int(SendW(listBox_, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(s.c_str())));
}

void TUcListBoxStrings::SetUpdateState(bool updating) {
  if (updating) Ansi()->BeginUpdate();
  else Ansi()->EndUpdate();
}

void TUcListBoxParking::Park(TCustomListBox* box, TUcListBoxStrings* items) {
  // An empty or virtual list parks nothing, and Restore finds nothing.
  if (box->Items()->Count() == 0 || box->IsVirtual()) return;
  parked_ = std::make_unique<TUcStringList>();
  // The items, scroll position and selection are saved, then the library's items are cleared.
  parked_->Assign(items);
  topIndex_ = box->TopIndex();
  itemIndex_ = box->ItemIndex();
  box->Items()->Clear();
}

void TUcListBoxParking::Restore(TCustomListBox* box, TUcListBoxStrings* items) {
  if (!parked_) return;
  // Moved out first, so parked_ is empty even when Assign throws, and a second Restore does
  // nothing.
  std::unique_ptr<TUcStringList> parked = std::move(parked_);
  items->Assign(parked.get());
  // Scroll and selection are set after the items are back, since they refer to them.
  box->SetTopIndex(topIndex_);
  box->SetItemIndex(itemIndex_);
}

void DrawWideListItem(TCustomListBox* box, const WideString& text, bool hasText, RECT rect, UINT state, HDC dc) {
  bool selected = state & ODS_SELECTED;
  // The background is filled even for an index without text.
  FillRect(dc, &rect, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  if (!hasText) return;
  // The previous font is put back at the end.
  HGDIOBJ old = SelectObject(dc, box->Font()->Handle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(selected ? clHighlightText : box->Font()->Color()));
  RECT r = rect;
  r.left += 2;
  DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  SelectObject(dc, old);
}

bool AnswerVirtualListText(TCustomListBox* box, const TUcLBGetDataEvent& wideData, TMessage& m) {
  // Only text queries on virtual list boxes are answered here; all else goes to the library.
  if ((m.Msg != LB_GETTEXT && m.Msg != LB_GETTEXTLEN) || !box->IsVirtual()) return false;
  int index = int(m.WParam);
  bool have = false;
  WideString text;
  if (index >= 0 && index < box->Count()) {
    // The wide OnDataW handler comes before the ANSI OnData.
    if (wideData) {
      wideData(box, index, text);
      have = true;
    } else if (box->OnData) {
      AnsiString a;
      box->OnData(box, index, a);
      text = ToWide(a);
      have = true;
    }
  }
  if (!have) {
    // An index out of range or no handler answers LB_ERR.
    m.Result = LB_ERR;
    return true;
  }
  bool wide = HasWideWindow(box);
  // A null buffer asks only for the length.
  if (m.Msg == LB_GETTEXT && m.LParam) {
    if (wide) {
      std::copy(text.begin(), text.end(), reinterpret_cast<WideChar*>(m.LParam));
      reinterpret_cast<WideChar*>(m.LParam)[text.size()] = 0;
    } else {
      AnsiString a = ToAnsi(text);
      std::copy(a.begin(), a.end(), reinterpret_cast<char*>(m.LParam));
      reinterpret_cast<char*>(m.LParam)[a.size()] = 0;
    }
  }
  // The length counts UTF-16 units for a Unicode window and bytes for an ANSI one, without the
  // terminator.
  m.Result = wide ? LRESULT(text.size()) : LRESULT(ToAnsi(text).size());
  return true;
}

// ================================================================ list box

TUcCustomListBox::TUcCustomListBox(TComponent* owner)
    : TCustomListBox(owner), wideItems_(std::make_unique<TUcListBoxStrings>(this)) {}

TUcCustomListBox::~TUcCustomListBox() = default;

void TUcCustomListBox::DeclareProperties(TPropertyList& p) {
  p.Prop("Items", &TUcCustomListBox::Items, &TUcCustomListBox::SetItems).Stored(&TCustomListBox::ItemsStored);
  p.Prop("Hint", &TUcCustomListBox::Hint, &TUcCustomListBox::SetHint).Stored(&TUcCustomListBox::IsHintStored);
}

void TUcCustomListBox::CreateWindowHandle(const TCreateParams& p) { CreateWideWindowHandle(this, p, u"LISTBOX"); }

void TUcCustomListBox::CreateWnd() {
  TCustomListBox::CreateWnd();
  // Items parked in DestroyWnd come back once the new window exists.
  parking_.Restore(this, wideItems_.get());
}

void TUcCustomListBox::DestroyWnd() {
  // Parked before the library destroys the window that holds the items.
  parking_.Park(this, wideItems_.get());
  TCustomListBox::DestroyWnd();
}

void TUcCustomListBox::DrawItem(int index, RECT rect, UINT state, HDC dc) {
  // A user draw handler, or an ANSI platform, leaves drawing to the library.
  if (OnDrawItem || !UnicodePlatform) {
    TCustomListBox::DrawItem(index, rect, state, dc);
    return;
  }
  bool has = index >= 0 && index < Count();
  // An index out of range gets only its background.
  DrawWideListItem(this, has ? wideItems_->Get(index) : WideString(), has, rect, state, dc);
}

void CopyWideSelection(TCustomListBox* box, TUcListBoxStrings* items, TControl* destination) {
  if (box->MultiSelect()) {
    // A multi-select box copies every selected item; a single-select box copies the current one.
    for (int i = 0; i < items->Count(); ++i)
      if (box->Selected(i)) AddWideListItem(destination, items->Get(i), items->GetObject(i));
  } else if (box->ItemIndex() >= 0) {
    AddWideListItem(destination, items->Get(box->ItemIndex()), items->GetObject(box->ItemIndex()));
  }
}

void TUcCustomListBox::CopySelection(TControl* destination) { CopyWideSelection(this, wideItems_.get(), destination); }

void TUcCustomListBox::WndProc(TMessage& m) {
  // Virtual texts are answered before the library sees the message.
  if (AnswerVirtualListText(this, OnDataW, m)) return;
  TCustomListBox::WndProc(m);
}

void TUcCustomListBox::ActionChange(TBasicAction* sender, bool checkDefaults) {
  WideControlActionChange(this, sender, checkDefaults);
  TCustomListBox::ActionChange(sender, checkDefaults);
}

void TUcCustomListBox::DefineProperties(TFiler& filer) {
  TCustomListBox::DefineProperties(filer);
  DefineWidePropertyCompanions(filer, this);
}

// ================================================================ label

void TUcCustomLabel::DeclareProperties(TPropertyList& p) {
  p.Prop("Caption", &TUcCustomLabel::Caption, &TUcCustomLabel::SetCaption).Stored(&TUcCustomLabel::IsCaptionStored);
  p.Prop("Hint", &TUcCustomLabel::Hint, &TUcCustomLabel::SetHint).Stored(&TUcCustomLabel::IsHintStored);
}

void TUcCustomLabel::SetCaption(const WideString& v) {
  SetWideControlText(this, v);
  // The size follows the wide text even when the ANSI text stayed the same.
  AdjustBounds();
  Invalidate();
}

void TUcCustomLabel::DoDrawText(HDC dc, RECT& rect, UINT flags) {
  if (!UnicodePlatform) {
    TCustomLabel::DoDrawText(dc, rect, flags);
    return;
  }
  WideString text = Caption();
  // When measuring, an empty caption, or a lone "&" shown as a mark, gets a space, as for menus.
  if ((flags & DT_CALCRECT) && (text.empty() || (showAccelChar_ && text == u"&"))) text += u' ';
  // With ShowAccelChar off, "&" is drawn as a character.
  if (!showAccelChar_) flags |= DT_NOPREFIX;
  HGDIOBJ old = SelectObject(dc, font_->Handle());
  SetBkMode(dc, TRANSPARENT);
  if (enabled_ || (flags & DT_CALCRECT)) {
    SetTextColor(dc, ColorToRGB(font_->Color()));
    DrawTextW(dc, text.c_str(), int(text.size()), &rect, flags);
  } else {
    RECT shifted{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawTextW(dc, text.c_str(), int(text.size()), &shifted, flags);
    SetTextColor(dc, ColorToRGB(clBtnShadow));
    DrawTextW(dc, text.c_str(), int(text.size()), &rect, flags);
  }
  SelectObject(dc, old);
}

void TUcCustomLabel::WndProc(TMessage& m) {
  if (UnicodePlatform && m.Msg == CM_DIALOGCHAR) {
    // The key is matched against the wide caption's accelerator only on a Unicode platform.
    if (FocusControl() && Enabled() && ShowAccelChar() && MatchesWideAccelerator(WORD(m.WParam), Caption())) {
      if (FocusControl()->CanFocus()) {
        FocusControl()->SetFocus();
        m.Result = 1;
      }
      // A matched key is taken here even when the focus target cannot take focus; Result then
      // stays as it was.
      return;
    }
  }
  // The hint information is prepared from the wide hint before the library handles the message.
  if (m.Msg == CM_HINTSHOW && m.LParam) ProcessWideHintShow(this, *reinterpret_cast<THintInfo*>(m.LParam));
  TCustomLabel::WndProc(m);
}

void TUcCustomLabel::ActionChange(TBasicAction* sender, bool checkDefaults) {
  WideControlActionChange(this, sender, checkDefaults);
  TCustomLabel::ActionChange(sender, checkDefaults);
}

void TUcCustomLabel::DefineProperties(TFiler& filer) {
  TCustomLabel::DefineProperties(filer);
  DefineWidePropertyCompanions(filer, this);
}

// ================================================================ button

void TUcButton::DeclareProperties(TPropertyList& p) {
  p.Prop("Caption", &TUcButton::Caption, &TUcButton::SetCaption).Stored(&TUcButton::IsCaptionStored);
  p.Prop("Hint", &TUcButton::Hint, &TUcButton::SetHint).Stored(&TUcButton::IsHintStored);
}

void TUcButton::CreateWindowHandle(const TCreateParams& p) { CreateWideWindowHandle(this, p, u"BUTTON"); }

void TUcButton::WndProc(TMessage& m) {
  // A matching accelerator clicks the button, provided it can take focus; otherwise the library
  // handles the key.
  if (UnicodePlatform && m.Msg == CM_DIALOGCHAR && MatchesWideAccelerator(WORD(m.WParam), Caption()) &&
      CanFocus()) {
    Click();
    m.Result = 1;
    return;
  }
  TButton::WndProc(m);
}

void TUcButton::ActionChange(TBasicAction* sender, bool checkDefaults) {
  WideControlActionChange(this, sender, checkDefaults);
  TButton::ActionChange(sender, checkDefaults);
}

void TUcButton::DefineProperties(TFiler& filer) {
  TButton::DefineProperties(filer);
  DefineWidePropertyCompanions(filer, this);
}
