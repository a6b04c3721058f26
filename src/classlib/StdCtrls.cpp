/*
 * Wraps the standard label, group box, button, check box, radio button, edit, memo, list box,
 * combo box and scroll bar controls as components; the label and group box paint themselves, the
 * rest own a Windows control window. Each windowed class picks its window class and styles in
 * CreateParams, pushes cached fields into the new window in CreateWnd, and reads the window back
 * as the source of truth while a handle exists. Notifications arrive as CN_COMMAND, CN_DRAWITEM
 * and similar messages in each WndProc and become Click, OnChange and other events. Styles that
 * Windows fixes at creation are changed through RecreateWnd, so DestroyWnd saves check state, list
 * items and positions that the next CreateWnd restores. TMemoStrings and TWindowListStrings
 * present memo lines and list items as string lists by sending messages to the owner's window, one
 * list class serving both list and combo boxes through a table of message codes.
 */
#include "classlib/StdCtrls.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "classlib/ActnList.h"
#include "classlib/Forms.h"
#include "platform/controls/controls.h"
#include "platform/rtl/scope.h"


namespace {

// Reads one item's text in two steps: the length message sizes a buffer with room for the
// terminating NUL, then the text message fills it. Either step returning err or a negative value
// throws EListError for the index. The final resize cuts the string at the first NUL, so the
// result never carries the spare terminator byte.
AnsiString WindowString(HWND h, UINT lenMsg, UINT textMsg, int index, LRESULT err) {
  LRESULT len = SendMessageA(h, lenMsg, WPARAM(index), 0);
  if (len == err || len < 0) throw EListError(tess::Fmt("List index out of bounds (%d)", {index}));
  std::string buf(size_t(len) + 1, '\0');
  LRESULT got = SendMessageA(h, textMsg, WPARAM(index), reinterpret_cast<LPARAM>(buf.data()));
  if (got == err || got < 0) throw EListError(tess::Fmt("List index out of bounds (%d)", {index}));
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

}  // namespace

// Finds the accelerator letter in a caption: a '&' marks the next character, and "&&" is a literal
// ampersand that is skipped as a pair. When several marks exist the last one wins; a trailing '&'
// marks nothing. Example "Save && E&xit": the pair at 5 is skipped, the '&' at 9 gives 'x', so
// Alt+X matches whatever the case.
bool IsAccel(WORD charCode, const AnsiString& caption) {
  size_t i = 0;
  int accel = 0;
  while ((i = caption.find('&', i)) != AnsiString::npos && i + 1 < caption.size()) {
    if (caption[i + 1] != '&') accel = uint8_t(caption[i + 1]);
    i += 2;
  }
  // accel stays 0 when the caption has no mark, and then nothing matches.
  return accel && std::toupper(accel) == std::toupper(charCode & 0xFF);
}

// ---------------------------------------------------------------- TCustomLabel

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  width_ = 65;
  height_ = 17;
  color_ = clBtnFace;
  // A label shows the colour of what it stands on.
  parentColor_ = true;
  // Without csOpaque the parent paints behind the label, which lets a transparent label show
  // through.
  controlStyle_.Exclude(csOpaque);
}

void TCustomLabel::DeclareProperties(TPropertyList& p) {
  p.Prop("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment).Default(taLeftJustify);
  p.Prop("AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize).Default(1);
  p.Prop("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap).Default(0);
  p.Prop("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent).Default(0);
}

// The flag is stored first because AdjustBounds returns at once unless autoSize_ is set.
void TCustomLabel::SetAutoSize(bool v) {
  autoSize_ = v;
  AdjustBounds();
}

// Free notification is moved from the old control to the new one, so Notification can clear the
// pointer when the focus control is destroyed and the label never keeps a dangling pointer.
void TCustomLabel::SetFocusControl(TWinControl* c) {
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = c;
  if (c) c->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* c, TOperation op) {
  TGraphicControl::Notification(c, op);
  if (op == opRemove && c == focusControl_) focusControl_ = nullptr;
}

// Used for both painting and measuring: with DT_CALCRECT, DrawTextA only writes the text's extent
// into rect. A caption with no characters would measure zero high, hence the space added below.
void TCustomLabel::DoDrawText(HDC dc, RECT& rect, UINT flags) {
  AnsiString text = Caption();
  // An empty caption, or a lone accelerator mark, measures as one space.
  if ((flags & DT_CALCRECT) && (text.empty() || (showAccelChar_ && text == "&"))) text += ' ';
  // With showAccelChar_ off, '&' is drawn literally instead of underlining the next letter.
  if (!showAccelChar_) flags |= DT_NOPREFIX;
  HGDIOBJ old = SelectObject(dc, font_->Handle());
  SetBkMode(dc, TRANSPARENT);
  // Measuring always takes this branch, so a disabled label measures the same as an enabled one.
  if (enabled_ || (flags & DT_CALCRECT)) {
    SetTextColor(dc, ColorToRGB(font_->Color()));
    DrawTextA(dc, text.c_str(), int(text.size()), &rect, flags);
  } else {
    // Disabled: a highlight one pixel down and right, the shadow over it.
    RECT shifted{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawTextA(dc, text.c_str(), int(text.size()), &shifted, flags);
    SetTextColor(dc, ColorToRGB(clBtnShadow));
    DrawTextA(dc, text.c_str(), int(text.size()), &rect, flags);
  }
  // Restores the DC's previous font so the caller's DC is handed back unchanged.
  SelectObject(dc, old);
}

void TCustomLabel::Paint(HDC dc) {
  RECT r{0, 0, width_, height_};
  // A transparent label skips the fill and leaves whatever the parent painted.
  if (!transparent_) {
    HBRUSH b = CreateSolidBrush(ColorToRGB(color_));
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  UINT align = alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT;
  DoDrawText(dc, r, DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0) | align);
}

// Skipped while the component is still loading, since the properties it reads may not all be set
// yet. Measures on the screen DC: with word wrap the current width is kept so the text wraps to
// it, otherwise width 0 lets DrawTextA grow the rect to the single-line width.
void TCustomLabel::AdjustBounds() {
  if (!autoSize_ || ComponentState().Contains(csLoading)) return;
  HDC dc = GetDC(nullptr);
  RECT r{0, 0, wordWrap_ ? width_ : 0, 0};
  DoDrawText(dc, r, DT_EXPANDTABS | DT_CALCRECT | (wordWrap_ ? DT_WORDBREAK : 0));
  ReleaseDC(nullptr, dc);
  // Keeps the aligned edge in place: left 10, width 100 and measured width 60 give x = 50 for
  // right alignment (right edge stays at 110) and x = 30 for centre.
  int x = left_;
  if (alignment_ == taRightJustify) x = left_ + width_ - r.right;
  else if (alignment_ == taCenter) x = left_ + (width_ - r.right) / 2;
  SetBounds(x, top_, r.right, r.bottom);
}

void TCustomLabel::WndProc(TMessage& m) {
  switch (m.Msg) {
    // A new caption may change the size, so bounds are recomputed before the repaint.
    case CM_TEXTCHANGED:
      AdjustBounds();
      Invalidate();
      return;
    // Result 1 tells the dialog key handling that the accelerator was used; when the label does
    // not match, the message is left unhandled and not passed on.
    case CM_DIALOGCHAR:
      if (focusControl_ && enabled_ && showAccelChar_ && IsAccel(WORD(m.WParam), Caption()) &&
          focusControl_->CanFocus()) {
        focusControl_->SetFocus();
        m.Result = 1;
      }
      return;
    default:
      break;
  }
  TGraphicControl::WndProc(m);
}

// ---------------------------------------------------------------- TCustomGroupBox

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {
  width_ = 185;
  height_ = 105;
  color_ = clBtnFace;
}

// The top is moved down first and then all four sides shrink by 2: a client rect of 0,0,185,105
// leaves 2,18,183,103 for aligned children.
void TCustomGroupBox::AlignControls(TControl* control, RECT& rect) {
  // Aligned children stay inside the frame and below the caption.
  rect.top += 16;
  InflateRect(&rect, -2, -2);
  TWinControl::AlignControls(control, rect);
}

void TCustomGroupBox::Paint(HDC dc) {
  RECT r = ClientRect();
  HBRUSH b = CreateSolidBrush(ColorToRGB(color_));
  FillRect(dc, &r, b);
  DeleteObject(b);
  HGDIOBJ old = SelectObject(dc, font_->Handle());
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  // The frame starts half a text line down, so its top edge runs through the middle of the
  // caption.
  RECT frame{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  AnsiString text = Caption();
  if (!text.empty()) {
    // Measured from x = 8 with a zero right edge, DT_CALCRECT widens t to fit the caption; the
    // extra 2 pixels widen the opaque patch.
    RECT t{8, 0, 0, 0};
    DrawTextA(dc, text.c_str(), int(text.size()), &t, DT_CALCRECT | DT_SINGLELINE);
    t.right += 2;
    // Opaque drawing in the background colour blanks the frame line behind the caption.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, ColorToRGB(color_));
    SetTextColor(dc, ColorToRGB(enabled_ ? font_->Color() : clBtnShadow));
    DrawTextA(dc, text.c_str(), int(text.size()), &t, DT_SINGLELINE);
  }
  SelectObject(dc, old);
}

// ---------------------------------------------------------------- buttons

TControlActionLink* TButtonControl::NewActionLink() { return new TButtonActionLink(this); }

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
  controlStyle_.Exclude(csClickEvents);  // the window tells of clicks
  tabStop_ = true;
  color_ = clBtnFace;
}

// The control's click notification arrives as CN_COMMAND with BN_CLICKED in the high word; it is
// consumed here and turned into Click.
void TButtonControl::WndProc(TMessage& m) {
  if (m.Msg == CN_COMMAND && HIWORD(m.WParam) == BN_CLICKED) {
    Click();
    m.Result = 0;
    return;
  }
  TWinControl::WndProc(m);
}

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
  width_ = 75;
  height_ = 25;
}

void TButton::DeclareProperties(TPropertyList& p) {
  p.Prop("Default", &TButton::Default, &TButton::SetDefault).Default(0);
  p.Prop("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(0);
  p.Prop("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0);
}

// The style is sent to a live window with redraw on; with no window, CreateParams applies default_
// when one is made.
void TButton::SetDefault(bool v) {
  if (v == default_) return;
  default_ = v;
  if (handle_) SendMessageA(handle_, BM_SETSTYLE, v ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::CreateParams(TCreateParams& p) {
  TButtonControl::CreateParams(p);
  CreateSubClass(p, "BUTTON");
  p.Style |= default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

// The parent form's modal result is set before the base Click runs; without a parent form only
// Click happens.
void TButton::Click() {
  if (modalResult_ != 0)
    if (TCustomForm* f = GetParentForm(this)) f->SetModalResult(modalResult_);
  TButtonControl::Click();
}

void TButton::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_DIALOGCHAR:
      // An accelerator clicks the button directly without moving focus.
      if (IsAccel(WORD(m.WParam), Caption()) && CanFocus()) {
        Click();
        m.Result = 1;
      }
      return;
    case CM_DIALOGKEY: {
      // Enter clicks the focused button, or the default one while the focus
      // is on a control that is no button.
      TWinControl* focused = FindControl(GetFocus());
      const bool active = Focused() || (default_ && !(focused && focused->Is<TButton>()));
      // Escape clicks a cancel button wherever the focus is; either key does nothing while the
      // button is disabled or hidden.
      if ((m.WParam == VK_RETURN && active) || (m.WParam == VK_ESCAPE && cancel_)) {
        if (enabled_ && visible_) {
          Click();
          m.Result = 1;
        }
      }
      return;
    }
    default:
      break;
  }
  TButtonControl::WndProc(m);
}

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) {
  width_ = 97;
  height_ = 17;
}

void TCustomCheckBox::DeclareProperties(TPropertyList& p) {
  p.Prop("State", &TCustomCheckBox::State, &TCustomCheckBox::SetState).Default(cbUnchecked);
  p.Prop("Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked).Default(0);
  p.Prop("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed).Default(0);
}

// The auto styles let the window toggle itself on click; the three-state style adds the grayed
// state to the cycle.
DWORD TCustomCheckBox::ButtonStyle() const { return allowGrayed_ ? BS_AUTO3STATE : BS_AUTOCHECKBOX; }

void TCustomCheckBox::CreateParams(TCreateParams& p) {
  TButtonControl::CreateParams(p);
  CreateSubClass(p, "BUTTON");
  p.Style |= ButtonStyle();
}

// The window starts unchecked, so the cached state is pushed into it right after creation.
void TCustomCheckBox::CreateWnd() {
  TButtonControl::CreateWnd();
  SendMessageA(handle_, BM_SETCHECK, WPARAM(state_), 0);
}

// The window's state is read back into state_ before the handle goes, so a recreate keeps the
// check.
void TCustomCheckBox::DestroyWnd() {
  state_ = State();
  TButtonControl::DestroyWnd();
}

// With a window the window's check is read; otherwise state_ is returned.
TCheckBoxState TCustomCheckBox::State() const {
  if (!handle_) return state_;
  LRESULT s = SendMessageA(handle_, BM_GETCHECK, 0, 0);
  return s == BST_CHECKED ? cbChecked : s == BST_INDETERMINATE ? cbGrayed : cbUnchecked;
}

// Compares with the live state, so setting the current value fires nothing; any real change, even
// from code, calls Click.
void TCustomCheckBox::SetState(TCheckBoxState v) {
  if (v == State()) return;
  state_ = v;
  if (handle_) SendMessageA(handle_, BM_SETCHECK, WPARAM(v), 0);
  Click();
}

void TCustomCheckBox::WndProc(TMessage& m) {
  if (m.Msg == CN_COMMAND && HIWORD(m.WParam) == BN_CLICKED) {
    // The window has toggled itself already.
    state_ = State();
    Click();
    m.Result = 0;
    return;
  }
  if (m.Msg == CM_DIALOGCHAR) {
    if (IsAccel(WORD(m.WParam), Caption()) && CanFocus()) {
      SetFocus();
      // The accelerator toggles the check as well as moving focus.
      SetChecked(!Checked());
      m.Result = 1;
    }
    return;
  }
  TButtonControl::WndProc(m);
}

// Only the checked radio button of a group takes a tab stop; SetState keeps this as the state
// changes.
TRadioButton::TRadioButton(TComponent* owner) : TCustomCheckBox(owner) { tabStop_ = false; }

// Not an auto style: the window never checks itself, so SetState is the one place the check
// changes.
DWORD TRadioButton::ButtonStyle() const { return BS_RADIOBUTTON; }

// Grayed counts as unchecked for a radio button.
void TRadioButton::SetState(TCheckBoxState v) {
  const bool checked = v == cbChecked;
  if (checked == Checked()) return;
  state_ = checked ? cbChecked : cbUnchecked;
  SetTabStop(checked);
  if (handle_) SendMessageA(handle_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  // Unchecking stops here, so siblings unchecked by the loop below return early and never walk the
  // list again or fire Click.
  if (!checked) return;
  // The group is every TRadioButton among the parent's controls; checking this one unchecks all
  // the others.
  if (parent_) {
    for (int i = 0; i < parent_->ControlCount(); ++i) {
      TControl* c = parent_->Controls(i);
      if (c != this && c->Is<TRadioButton>()) static_cast<TRadioButton*>(c)->SetChecked(false);
    }
  }
  Click();
}

void TRadioButton::WndProc(TMessage& m) {
  if (m.Msg == CN_COMMAND && HIWORD(m.WParam) == BN_CLICKED) {
    // The window does not check itself: the click or the space bar checks
    // it here (a click on the checked button changes nothing).
    SetChecked(true);
    m.Result = 0;
    return;
  }
  if (m.Msg == CN_COMMAND && HIWORD(m.WParam) == BN_DOUBLECLICKED) {
    DblClick();
    m.Result = 0;
    return;
  }
  if (m.Msg == CM_DIALOGCHAR) {
    // Alt and the accelerator: focus and check (never uncheck).
    if (IsAccel(WORD(m.WParam), Caption()) && CanFocus()) {
      SetFocus();
      // SetFocus may fail, so the button is checked only if the focus really arrived.
      if (Focused()) SetChecked(true);
      m.Result = 1;
    }
    return;
  }
  TCustomCheckBox::WndProc(m);
}

// ---------------------------------------------------------------- TCustomEdit

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  width_ = 121;
  height_ = 21;
  tabStop_ = true;
  controlStyle_.Exclude(csClickEvents);
  // Excluding csSetCaption keeps the Name from being copied into Text.
  controlStyle_.Exclude(csSetCaption);
}

void TCustomEdit::DeclareProperties(TPropertyList& p) {
  p.Prop("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(0);
  p.Prop("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
  p.Prop("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle);
  p.Prop("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Default(1);
  p.Prop("Text", &TCustomEdit::Text, &TCustomEdit::SetText).Stored(&TCustomEdit::IsTextStored);
  p.Event("OnChange", &TCustomEdit::OnChange);
}

void TCustomMemo::DeclareProperties(TPropertyList& p) {
  p.Prop("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars).Default(ssNone);
  p.Prop("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap).Default(1);
  p.Prop("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs).Default(0);
  p.Prop("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns).Default(1);
  p.Prop("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines);
}

void TCustomComboBox::DeclareProperties(TPropertyList& p) {
  p.Prop("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle).Default(csDropDown);
  p.Prop("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems);
  // After the items: the index refers to them.
  p.Prop("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex).Default(-1);
  p.Event("OnChange", &TCustomComboBox::OnChange);
  p.Event("OnSelect", &TCustomComboBox::OnSelect);
}

void TCustomEdit::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  CreateSubClass(p, "EDIT");
  // ES_AUTOHSCROLL lets typing run past the visible width instead of stopping at it.
  p.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
  if (readOnly_) p.Style |= ES_READONLY;
  if (passwordChar_) p.Style |= ES_PASSWORD;
  if (borderStyle_ != bsNone) p.ExStyle |= WS_EX_CLIENTEDGE;
}

// The length limit and password character are not styles, so they are sent once the window exists;
// a maxLength_ of 0 lifts the limit to the system maximum.
void TCustomEdit::CreateWnd() {
  TWinControl::CreateWnd();
  SendMessageA(handle_, EM_LIMITTEXT, WPARAM(maxLength_), 0);
  // The char goes through uint8_t so a code above 127 does not sign-extend into WPARAM.
  if (passwordChar_) SendMessageA(handle_, EM_SETPASSWORDCHAR, WPARAM(uint8_t(passwordChar_)), 0);
}

void TCustomEdit::SetBorderStyle(TBorderStyle v) {
  // Any non-none style counts as bsSingle, so equal values compare equal and skip the recreate.
  // The border is WS_EX_CLIENTEDGE, fixed at creation, hence RecreateWnd.
  if (v != bsNone) v = bsSingle;
  if (v == borderStyle_) return;
  borderStyle_ = v;
  if (handle_) RecreateWnd();
}

void TCustomListBox::SetBorderStyle(TBorderStyle v) {
  if (v != bsNone) v = bsSingle;
  if (v == borderStyle_) return;
  borderStyle_ = v;
  if (handle_) RecreateWnd();
}

// readOnly_ is kept for CreateParams, so the setting survives a recreate.
void TCustomEdit::SetReadOnly(bool v) {
  readOnly_ = v;
  if (handle_) SendMessageA(handle_, EM_SETREADONLY, v, 0);
}

void TCustomEdit::SetMaxLength(int v) {
  maxLength_ = v;
  if (handle_) SendMessageA(handle_, EM_LIMITTEXT, WPARAM(v), 0);
}

void TCustomEdit::SetPasswordChar(char c) {
  if (c == passwordChar_) return;
  passwordChar_ = c;
  if (handle_) {
    SendMessageA(handle_, EM_SETPASSWORDCHAR, WPARAM(uint8_t(c)), 0);
    // Repaints so the existing text is shown with the new mask.
    Invalidate();
  }
}

// Without a window nothing counts as modified, and SetModified does nothing.
bool TCustomEdit::Modified() const { return handle_ && SendMessageA(handle_, EM_GETMODIFY, 0, 0) != 0; }

void TCustomEdit::SetModified(bool v) {
  if (handle_) SendMessageA(handle_, EM_SETMODIFY, v, 0);
}

// EM_GETSEL writes the start and end offsets through the two pointers; with no window both
// selectors report 0.
int TCustomEdit::SelStart() const {
  if (!handle_) return 0;
  DWORD start = 0, end = 0;
  SendMessageA(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return int(start);
}

int TCustomEdit::SelLength() const {
  if (!handle_) return 0;
  DWORD start = 0, end = 0;
  SendMessageA(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return int(end - start);
}

// Start and end equal, so the selection collapses to a caret at v.
void TCustomEdit::SetSelStart(int v) {
  HWND h = const_cast<TCustomEdit*>(this)->Handle();
  SendMessageA(h, EM_SETSEL, WPARAM(v), LPARAM(v));
}

// Keeps the current start and moves the end: start 3 with v 4 selects offsets 3 to 7.
void TCustomEdit::SetSelLength(int v) {
  HWND h = Handle();
  int s = SelStart();
  SendMessageA(h, EM_SETSEL, WPARAM(s), LPARAM(s + v));
}

// Cut from the full text by the offsets the window reports; substr clips a length that runs past
// the end.
AnsiString TCustomEdit::SelText() const {
  AnsiString t = Text();
  int s = SelStart(), n = SelLength();
  if (s < 0 || s > int(t.size())) return AnsiString();
  return t.substr(size_t(s), size_t(n));
}

void TCustomEdit::SetSelText(const AnsiString& s) {
  // TRUE makes the replacement undoable.
  SendMessageA(Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(s.c_str()));
}

// The range 0 to -1 selects the whole text.
void TCustomEdit::SelectAll() { SendMessageA(Handle(), EM_SETSEL, 0, -1); }

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::WndProc(TMessage& m) {
  // Every command notification is consumed; only EN_CHANGE raises an event.
  if (m.Msg == CN_COMMAND) {
    if (HIWORD(m.WParam) == EN_CHANGE) Change();
    m.Result = 0;
    return;
  }
  TWinControl::WndProc(m);
  // Auto-select runs after the base handled the focus, and not when focus came with a mouse press,
  // so the click can place the caret; multi-line edits are left alone.
  if (m.Msg == WM_SETFOCUS && autoSelect_ && handle_ && !controlState_.Contains(csLButtonDown) &&
      !(GetWindowLongPtrA(handle_, GWL_STYLE) & ES_MULTILINE))
    SelectAll();
}

// Returns true when the key was consumed, that is when key ends as 0.
bool TCustomMemo::DoKeyPress(char& key) {
  if (TCustomEdit::DoKeyPress(key)) return true;
  // OnKeyPress has seen the Enter; a memo without returns drops it.
  if (key == '\r' && !wantReturns_) key = 0;
  return key == 0;
}

void TCustomMemo::WndProc(TMessage& m) {
  TCustomEdit::WndProc(m);
  // Adjusts the code the edit window gave: without DLGC_WANTTAB, Tab moves focus instead of
  // typing, and without DLGC_WANTALLKEYS the dialog handling sees Enter.
  if (m.Msg == WM_GETDLGCODE) {
    if (wantTabs_) m.Result |= DLGC_WANTTAB;
    else m.Result &= ~LRESULT(DLGC_WANTTAB);
    if (!wantReturns_) m.Result &= ~LRESULT(DLGC_WANTALLKEYS);
  }
}

// ---------------------------------------------------------------- TCustomMemo

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), lines_(std::make_unique<TMemoStrings>(this)) {
  width_ = 185;
  height_ = 89;
}

TCustomMemo::~TCustomMemo() = default;

void TCustomMemo::CreateParams(TCreateParams& p) {
  TCustomEdit::CreateParams(p);
  // The base's ES_AUTOHSCROLL is removed and only restored when no wrapping is wanted; a
  // multi-line edit without it wraps at the window edge.
  p.Style &= ~DWORD(ES_AUTOHSCROLL);
  p.Style |= ES_MULTILINE | ES_WANTRETURN;
  if (!wordWrap_ || scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) p.Style |= ES_AUTOHSCROLL;
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) p.Style |= WS_VSCROLL;
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) p.Style |= WS_HSCROLL;
  if (alignment_ == taCenter) p.Style |= ES_CENTER;
  else if (alignment_ == taRightJustify) p.Style |= ES_RIGHT;
}

void TCustomMemo::SetAlignment(TAlignment v) {
  if (v == alignment_) return;
  alignment_ = v;
  // Alignment, scroll bars and wrapping are creation styles, so each setter recreates the window
  // and skips an unchanged value.
  RecreateWnd();
}

void TCustomMemo::SetScrollBars(TScrollStyle v) {
  if (v == scrollBars_) return;
  scrollBars_ = v;
  RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool v) {
  if (v == wordWrap_) return;
  wordWrap_ = v;
  RecreateWnd();
}

HWND TMemoStrings::Wnd() const { return memo_->Handle(); }

int TMemoStrings::GetCount() const {
  HWND h = Wnd();
  // An empty memo has no lines (the window counts one empty line).
  if (GetWindowTextLengthA(h) == 0) return 0;
  return int(SendMessageA(h, EM_GETLINECOUNT, 0, 0));
}

// EM_LINEINDEX gives the character offset of the line's start and -1 beyond the last line;
// EM_LINELENGTH takes that offset, not the line number.
AnsiString TMemoStrings::Get(int index) const {
  HWND h = Wnd();
  LRESULT start = SendMessageA(h, EM_LINEINDEX, WPARAM(index), 0);
  if (start < 0) return AnsiString();
  int len = int(SendMessageA(h, EM_LINELENGTH, WPARAM(start), 0));
  if (len <= 0) return AnsiString();
  // The length counts characters; in a double-byte code page a character
  // takes up to two bytes.
  const int cap = std::min(len * 2, 0xFFFF);
  // EM_GETLINE reads the buffer's size from its first WORD, so at least 2 bytes are kept: a
  // 5-character line gets a 10-byte buffer whose first WORD is 10.
  std::string buf(size_t(std::max(cap, 2)), '\0');
  *reinterpret_cast<uint16_t*>(buf.data()) = uint16_t(cap);
  int got = int(SendMessageA(h, EM_GETLINE, WPARAM(index), reinterpret_cast<LPARAM>(buf.data())));
  // The count the window returns is clamped to the buffer, so the string holds only the copied
  // bytes.
  buf.resize(size_t(std::clamp(got, 0, cap)));
  return buf;
}

void TMemoStrings::Put(int index, const AnsiString& s) {
  HWND h = Wnd();
  LRESULT start = SendMessageA(h, EM_LINEINDEX, WPARAM(index), 0);
  if (start < 0) return;
  LRESULT len = SendMessageA(h, EM_LINELENGTH, WPARAM(start), 0);
  // Selects the line's text without its line break, so only the text is replaced.
  SendMessageA(h, EM_SETSEL, WPARAM(start), LPARAM(start + len));
  SendMessageA(h, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(s.c_str()));
}

void TMemoStrings::Insert(int index, const AnsiString& s) {
  if (index < 0) return;
  HWND h = Wnd();
  LRESULT start = SendMessageA(h, EM_LINEINDEX, WPARAM(index), 0);
  AnsiString line;
  // Inside the list: the new line plus CR LF goes in at the old line's start, pushing that line
  // down.
  if (start >= 0 && index < GetCount()) {
    line = s + "\r\n";
  } else {
    // Appending after the last line.
    if (index == 0) {
      start = 0;
      line = s;
    } else {
      // After the last line: the text goes at the end of the previous line, led by CR LF. For
      // "a\r\nb", Insert(2, "c") puts "\r\nc" at offset 4, giving "a\r\nb\r\nc". An index past the
      // end returns with nothing inserted.
      LRESULT prev = SendMessageA(h, EM_LINEINDEX, WPARAM(index - 1), 0);
      if (prev < 0) return;
      start = prev + SendMessageA(h, EM_LINELENGTH, WPARAM(prev), 0);
      line = "\r\n" + s;
    }
  }
  SendMessageA(h, EM_SETSEL, WPARAM(start), LPARAM(start));
  SendMessageA(h, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

void TMemoStrings::Delete(int index) {
  HWND h = Wnd();
  LRESULT start = SendMessageA(h, EM_LINEINDEX, WPARAM(index), 0);
  if (start < 0) return;
  // Up to the next line's start, so the line break goes too; the last line has no next line, so
  // its text alone is removed and the break before it stays.
  LRESULT end = SendMessageA(h, EM_LINEINDEX, WPARAM(index + 1), 0);
  if (end < 0) end = start + SendMessageA(h, EM_LINELENGTH, WPARAM(start), 0);
  SendMessageA(h, EM_SETSEL, WPARAM(start), LPARAM(end));
  SendMessageA(h, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(""));
}

void TMemoStrings::Clear() { memo_->SetText(""); }

AnsiString TMemoStrings::GetTextStr() const { return memo_->Text(); }

void TMemoStrings::SetTextStr(const AnsiString& text) {
  // Line breaks become CR LF whatever they were.
  AnsiString norm;
  // "a\nb\r\nc\rd" becomes "a\r\nb\r\nc\r\nd": a CR LF pair is read as one break.
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      norm += "\r\n";
    } else if (c == '\n') {
      norm += "\r\n";
    } else {
      norm += c;
    }
  }
  // Equal text is not written again, so the window sees no needless update.
  if (norm != memo_->Text()) memo_->SetText(norm);
}

// ---------------------------------------------------------------- list strings

HWND TWindowListStrings::Wnd() const { return owner_->Handle(); }

// m_ holds the message codes of the owner's window class, which lets one class drive both list and
// combo boxes.
int TWindowListStrings::GetCount() const { return int(SendMessageA(Wnd(), m_.getCount, 0, 0)); }

AnsiString TWindowListStrings::Get(int index) const {
  return WindowString(Wnd(), m_.getTextLen, m_.getText, index, m_.err);
}

TObject* TWindowListStrings::GetObject(int index) const {
  // Item data may legitimately equal the error value, so the error is thrown only when the index
  // is really out of range.
  LRESULT d = SendMessageA(Wnd(), m_.getData, WPARAM(index), 0);
  if (d == m_.err && (index < 0 || index >= GetCount()))
    throw EListError(tess::Fmt("List index out of bounds (%d)", {index}));
  return reinterpret_cast<TObject*>(d);
}

void TWindowListStrings::PutObject(int index, TObject* obj) {
  if (SendMessageA(Wnd(), m_.setData, WPARAM(index), reinterpret_cast<LPARAM>(obj)) == m_.err)
    throw EListError(tess::Fmt("List index out of bounds (%d)", {index}));
}

// A virtual list box keeps a count only: its texts come from OnData.
bool TWindowListStrings::KeepsNoItems() const {
  return owner_->Is<TCustomListBox>() && static_cast<TCustomListBox*>(owner_)->IsVirtual();
}

int TWindowListStrings::Add(const AnsiString& s) {
  if (KeepsNoItems()) throw EOutOfResources("Unable to insert a line");
  // Returns the index the window chose, which in a sorted list need not be the end; any negative
  // result counts as failure.
  LRESULT r = SendMessageA(Wnd(), m_.add, 0, reinterpret_cast<LPARAM>(s.c_str()));
  if (r < 0) throw EOutOfResources("Unable to insert a line");
  return int(r);
}

void TWindowListStrings::Insert(int index, const AnsiString& s) {
  if (KeepsNoItems()) throw EOutOfResources("Unable to insert a line");
  LRESULT r = SendMessageA(Wnd(), m_.insert, WPARAM(index), reinterpret_cast<LPARAM>(s.c_str()));
  if (r < 0) throw EOutOfResources("Unable to insert a line");
}

void TWindowListStrings::Put(int index, const AnsiString& s) {
  // The item keeps its place, its data and the selection.
  int selected = -1;
  if (owner_->Is<TCustomListBox>()) selected = static_cast<TCustomListBox*>(owner_)->ItemIndex();
  else if (owner_->Is<TCustomComboBox>()) selected = static_cast<TCustomComboBox*>(owner_)->ItemIndex();
  // The data is read before the delete, which would lose it, and written back at the same index
  // after the insert.
  TObject* data = GetObject(index);
  Delete(index);
  Insert(index, s);
  PutObject(index, data);
  if (owner_->Is<TCustomListBox>()) static_cast<TCustomListBox*>(owner_)->SetItemIndex(selected);
  else if (owner_->Is<TCustomComboBox>()) static_cast<TCustomComboBox*>(owner_)->SetItemIndex(selected);
}

void TWindowListStrings::Delete(int index) {
  if (SendMessageA(Wnd(), m_.del, WPARAM(index), 0) == m_.err)
    throw EListError(tess::Fmt("List index out of bounds (%d)", {index}));
}

void TWindowListStrings::Clear() { SendMessageA(Wnd(), m_.reset, 0, 0); }

int TWindowListStrings::IndexOf(const AnsiString& s) const {
  // Index -1 searches the whole list from the start; the window's match ignores case, and a miss
  // gives -1.
  LRESULT r = SendMessageA(Wnd(), m_.findExact, WPARAM(-1), reinterpret_cast<LPARAM>(s.c_str()));
  return r == m_.err ? -1 : int(r);
}

// WM_SETREDRAW suspends painting during a batch of changes; when it ends the whole control is
// invalidated so the changes show. Without a window nothing happens.
void TWindowListStrings::SetUpdateState(bool updating) {
  if (!owner_->HandleAllocated()) return;
  SendMessageA(owner_->WindowHandle(), WM_SETREDRAW, !updating, 0);
  if (!updating) owner_->Invalidate();
}

namespace {
// Copies every text with its object and the two indexes; active tells the next CreateWnd to
// restore them.
void Park(TParkedItems& parked, TStrings* items, int itemIndex, int topIndex) {
  parked.items.clear();
  for (int i = 0; i < items->Count(); ++i) parked.items.emplace_back(items->Get(i), items->Objects(i));
  parked.itemIndex = itemIndex;
  parked.topIndex = topIndex;
  parked.active = true;
}
}  // namespace

// ---------------------------------------------------------------- TCustomListBox

TCustomListBox::TCustomListBox(TComponent* owner) : TWinControl(owner) {
  width_ = 121;
  height_ = 97;
  tabStop_ = true;
  color_ = clWindow;
  controlStyle_.Exclude(csClickEvents);
  controlStyle_.Exclude(csSetCaption);
  // LB_ERR is the error value the list strings test for.
  items_ = std::make_unique<TWindowListStrings>(
      this, TWindowListStrings::Messages{LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT, LB_ADDSTRING, LB_INSERTSTRING,
                                         LB_DELETESTRING, LB_RESETCONTENT, LB_GETITEMDATA, LB_SETITEMDATA,
                                         LB_FINDSTRINGEXACT, LRESULT(LB_ERR), LRESULT(-2)});
  // canvas_ is owned by the list box and freed in its destructor.
  canvas_ = new TCanvas();
}

TCustomListBox::~TCustomListBox() { delete canvas_; }

void TCustomListBox::DeclareProperties(TPropertyList& p) {
  p.Prop("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle).Default(lbStandard);
  p.Prop("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight).Default(16);
  p.Prop("BorderStyle", &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle).Default(bsSingle);
  p.Prop("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect).Default(0);
  p.Prop("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Default(0);
  p.Prop("Items", &TCustomListBox::Items, &TCustomListBox::SetItems).Stored(&TCustomListBox::ItemsStored);
  p.Prop("ItemIndex", &TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex).Default(-1);
  p.Event("OnDrawItem", &TCustomListBox::OnDrawItem);
  p.Event("OnMeasureItem", &TCustomListBox::OnMeasureItem);
  p.Event("OnData", &TCustomListBox::OnData);
}

void TCustomListBox::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  CreateSubClass(p, "LISTBOX");
  // LBS_NOINTEGRALHEIGHT keeps the height as set instead of rounding it to whole items.
  p.Style |= LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
  if (multiSelect_) p.Style |= LBS_EXTENDEDSEL;
  if (sorted_) p.Style |= LBS_SORT;
  if (style_ == lbOwnerDrawFixed) p.Style |= LBS_OWNERDRAWFIXED;
  if (style_ == lbOwnerDrawVariable) p.Style |= LBS_OWNERDRAWVARIABLE;
  if (IsVirtual()) {
    // The window keeps a count only; the control draws every item.
    p.Style &= ~DWORD(LBS_HASSTRINGS | LBS_SORT);
    p.Style |= LBS_OWNERDRAWFIXED | LBS_NODATA;
  }
  if (borderStyle_ != bsNone) p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::CreateWnd() {
  TWinControl::CreateWnd();
  // Only owner-drawn styles take a set item height.
  if (style_ != lbStandard) SendMessageA(handle_, LB_SETITEMHEIGHT, 0, itemHeight_);
  if (IsVirtual()) {
    // A virtual list's window is told only how many rows it has; then the parked position is
    // restored.
    SendMessageA(handle_, LB_SETCOUNT, WPARAM(count_), 0);
    if (parked_.active) {
      parked_.active = false;
      SetTopIndex(parked_.topIndex);
      SetItemIndex(parked_.itemIndex);
    }
    return;
  }
  if (parked_.active) {
    parked_.active = false;
    for (auto& [s, o] : parked_.items) {
      int i = items_->Add(s);
      items_->PutObject(i, o);
    }
    parked_.items.clear();
    // The top row is set before the selection, since selecting scrolls if needed to keep the
    // selected item in view.
    SetTopIndex(parked_.topIndex);
    SetItemIndex(parked_.itemIndex);
  }
}

void TCustomListBox::DestroyWnd() {
  if (IsVirtual()) {
    // Only the position is parked: the items are the data event's.
    parked_.items.clear();
    parked_.itemIndex = ItemIndex();
    parked_.topIndex = TopIndex();
    parked_.active = true;
  } else if (items_->Count() > 0) {
    Park(parked_, items_.get(), ItemIndex(), TopIndex());
  }
  TWinControl::DestroyWnd();
}

void TCustomListBox::Clear() {
  if (IsVirtual()) SetCount(0);
  else items_->Clear();
}

int TCustomListBox::Count() const { return IsVirtual() ? count_ : items_->Count(); }

void TCustomListBox::SetCount(int n) {
  if (!IsVirtual()) throw EListError("Count can only be set on a virtual list box");
  // A negative count is treated as 0.
  if (n < 0) n = 0;
  count_ = n;
  if (handle_) SendMessageA(handle_, LB_SETCOUNT, WPARAM(n), 0);
}

// Returns false without a handler or for an index outside 0..count_-1, leaving data untouched;
// otherwise the handler fills a cleared string.
bool TCustomListBox::DoGetData(int index, AnsiString& data) {
  if (!OnData || index < 0 || index >= count_) return false;
  data.clear();
  OnData(this, index, data);
  return true;
}

AnsiString TCustomListBox::ItemText(int index) {
  if (IsVirtual()) {
    AnsiString s;
    DoGetData(index, s);
    return s;
  }
  // An index out of range gives an empty text instead of throwing.
  if (index < 0 || index >= items_->Count()) return AnsiString();
  return items_->Get(index);
}

void TCustomListBox::MeasureItem(int index, int& height) {
  if (OnMeasureItem) OnMeasureItem(this, index, height);
}

int TCustomListBox::ItemIndex() const {
  HWND h = const_cast<TCustomListBox*>(this)->Handle();
  // With multiple selection the item with the focus caret stands for the index.
  if (multiSelect_) return int(SendMessageA(h, LB_GETCARETINDEX, 0, 0));
  LRESULT r = SendMessageA(h, LB_GETCURSEL, 0, 0);
  return r == LB_ERR ? -1 : int(r);
}

void TCustomListBox::SetItemIndex(int v) {
  HWND h = Handle();
  if (multiSelect_) {
    // In multi-select mode all items are deselected first (-1 means every item), then v alone is
    // selected and given the caret; v of -1 leaves nothing selected.
    SendMessageA(h, LB_SETSEL, FALSE, -1);
    if (v >= 0) SendMessageA(h, LB_SETSEL, TRUE, v);
    SendMessageA(h, LB_SETCARETINDEX, WPARAM(v), 0);
  } else {
    SendMessageA(h, LB_SETCURSEL, WPARAM(v), 0);
  }
}

int TCustomListBox::TopIndex() const {
  return int(SendMessageA(const_cast<TCustomListBox*>(this)->Handle(), LB_GETTOPINDEX, 0, 0));
}

void TCustomListBox::SetTopIndex(int v) { SendMessageA(Handle(), LB_SETTOPINDEX, WPARAM(v), 0); }

void TCustomListBox::SetMultiSelect(bool v) {
  if (v == multiSelect_) return;
  multiSelect_ = v;
  RecreateWnd();
}

void TCustomListBox::SetSorted(bool v) {
  if (v == sorted_) return;
  sorted_ = v;
  RecreateWnd();
}

void TCustomListBox::SetStyle(TListBoxStyle v) {
  if (v == style_) return;
  style_ = v;
  RecreateWnd();
}

void TCustomListBox::SetItemHeight(int v) {
  itemHeight_ = v;
  if (handle_ && style_ != lbStandard) SendMessageA(handle_, LB_SETITEMHEIGHT, 0, v);
}

bool TCustomListBox::Selected(int index) const {
  LRESULT r = SendMessageA(const_cast<TCustomListBox*>(this)->Handle(), LB_GETSEL, WPARAM(index), 0);
  if (r == LB_ERR) throw EListError(tess::Fmt("List index out of bounds (%d)", {index}));
  return r != 0;
}

void TCustomListBox::SetSelected(int index, bool v) {
  if (multiSelect_) {
    if (SendMessageA(Handle(), LB_SETSEL, v, index) == LB_ERR)
      throw EListError(tess::Fmt("List index out of bounds (%d)", {index}));
  } else {
    // Deselecting clears the selection only when index is the selected item; otherwise the
    // selection stays.
    SetItemIndex(v ? index : (ItemIndex() == index ? -1 : ItemIndex()));
  }
}

int TCustomListBox::ItemAtPos(POINT pt, bool existing) const {
  HWND h = const_cast<TCustomListBox*>(this)->Handle();
  // Coordinates are cut to 16 bits; the reply holds the nearest index in its low word and a
  // nonzero high word when the point lies outside the client area.
  LRESULT r = SendMessageA(h, LB_ITEMFROMPOINT, 0, MAKELPARAM(WORD(pt.x), WORD(pt.y)));
  bool outside = HIWORD(r) != 0;
  int index = LOWORD(r);
  // With existing false, a point outside gives Count(), one past the last item.
  if (outside) return existing ? -1 : items_->Count();
  return index;
}

RECT TCustomListBox::ItemRect(int index) const {
  // A failed message leaves the rect all zero.
  RECT r{};
  SendMessageA(const_cast<TCustomListBox*>(this)->Handle(), LB_GETITEMRECT, WPARAM(index),
               reinterpret_cast<LPARAM>(&r));
  return r;
}

void TCustomListBox::DrawItem(int index, RECT rect, UINT state, HDC dc) {
  // A plain virtual list draws its items itself; the other owner-drawn
  // styles leave them to OnDrawItem when it is assigned.
  if (OnDrawItem && style_ != lbVirtual) {
    // The canvas is locked and bound to the item's DC, its font and colours set for the selection;
    // the scope guard unbinds and unlocks even if OnDrawItem throws.
    canvas_->Lock();
    canvas_->SetHandle(dc);
    canvas_->Font()->Assign(font_);
    bool selected = state & ODS_SELECTED;
    canvas_->Brush()->SetColor(selected ? clHighlight : color_);
    canvas_->Font()->SetColor(selected ? clHighlightText : font_->Color());
    rtl::ScopeExit release([&] {
      canvas_->SetHandle(nullptr);
      canvas_->Unlock();
    });
    OnDrawItem(this, index, rect, state);
    return;
  }
  bool selected = state & ODS_SELECTED;
  HBRUSH b = GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  FillRect(dc, &rect, b);
  // An index of -1 or beyond the count paints only the background.
  if (index >= 0 && index < Count()) {
    AnsiString s = ItemText(index);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT t = rect;
    t.left += 2;
    // DT_NOPREFIX shows '&' in item texts literally.
    DrawTextA(dc, s.c_str(), int(s.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
}

void TCustomListBox::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CN_COMMAND:
      switch (HIWORD(m.WParam)) {
        case LBN_SELCHANGE:
          Click();
          break;
        case LBN_DBLCLK:
          DblClick();
          break;
      }
      m.Result = 0;
      return;
    case CN_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
      // SaveDC and RestoreDC undo whatever the drawing did to the DC, which belongs to the window.
      int saved = SaveDC(d->hDC);
      HGDIOBJ old = SelectObject(d->hDC, font_->Handle());
      DrawItem(int(d->itemID), d->rcItem, d->itemState, d->hDC);
      SelectObject(d->hDC, old);
      RestoreDC(d->hDC, saved);
      m.Result = 1;
      return;
    }
    case CN_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
      int h = itemHeight_;
      if (style_ == lbOwnerDrawVariable) MeasureItem(int(mi->itemID), h);
      // The height is at least 1, whatever MeasureItem set.
      mi->itemHeight = UINT(std::max(1, h));
      m.Result = 1;
      return;
    }
    case LB_GETTEXT:
    case LB_GETTEXTLEN:
      // A virtual list's texts come from the data event.
      if (IsVirtual()) {
        AnsiString s;
        if (!DoGetData(int(m.WParam), s)) {
          m.Result = LB_ERR;
          return;
        }
        // The caller's buffer must already hold the text and its NUL, as sized by a prior
        // LB_GETTEXTLEN the way WindowString does; the result is the length without the NUL.
        if (m.Msg == LB_GETTEXT && m.LParam) std::memcpy(reinterpret_cast<char*>(m.LParam), s.c_str(), s.size() + 1);
        m.Result = LRESULT(s.size());
        return;
      }
      break;
    default:
      break;
  }
  TWinControl::WndProc(m);
}

// ---------------------------------------------------------------- TCustomComboBox

TCustomComboBox::TCustomComboBox(TComponent* owner) : TWinControl(owner) {
  width_ = 145;
  height_ = 21;
  tabStop_ = true;
  color_ = clWindow;
  controlStyle_.Exclude(csClickEvents);
  items_ = std::make_unique<TWindowListStrings>(
      this, TWindowListStrings::Messages{CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_ADDSTRING, CB_INSERTSTRING,
                                         CB_DELETESTRING, CB_RESETCONTENT, CB_GETITEMDATA, CB_SETITEMDATA,
                                         CB_FINDSTRINGEXACT, LRESULT(CB_ERR), LRESULT(-2)});
}

TCustomComboBox::~TCustomComboBox() = default;

void TCustomComboBox::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  CreateSubClass(p, "COMBOBOX");
  p.Style |= CBS_AUTOHSCROLL | CBS_HASSTRINGS;
  // Style is one of three exclusive values, so exactly one CBS_ style is added.
  p.Style |= style_ == csSimple ? CBS_SIMPLE : style_ == csDropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN;
  // The window is as tall as its open list; the box itself keeps its height.
  if (style_ != csSimple) p.Height = std::max(p.Height, 21) + 8 * 16;
}

void TCustomComboBox::CreateWnd() {
  TWinControl::CreateWnd();
  if (parked_.active) {
    parked_.active = false;
    // The text is copied before the items go back in and written back only when no item was
    // selected and the style has an edit field.
    AnsiString text = text_;
    for (auto& [s, o] : parked_.items) {
      int i = items_->Add(s);
      items_->PutObject(i, o);
    }
    parked_.items.clear();
    SetItemIndex(parked_.itemIndex);
    if (style_ != csDropDownList && parked_.itemIndex < 0) SetText(text);
  }
}

void TCustomComboBox::DestroyWnd() {
  // A combo box has no top row to keep, so 0 is parked.
  if (items_->Count() > 0) Park(parked_, items_.get(), ItemIndex(), 0);
  TWinControl::DestroyWnd();
}

int TCustomComboBox::ItemIndex() const {
  LRESULT r = SendMessageA(const_cast<TCustomComboBox*>(this)->Handle(), CB_GETCURSEL, 0, 0);
  return r == CB_ERR ? -1 : int(r);
}

void TCustomComboBox::SetItemIndex(int v) { SendMessageA(Handle(), CB_SETCURSEL, WPARAM(v), 0); }

void TCustomComboBox::SetStyle(TComboBoxStyle v) {
  if (v == style_) return;
  style_ = v;
  RecreateWnd();
}

bool TCustomComboBox::DroppedDown() const {
  return handle_ && SendMessageA(handle_, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void TCustomComboBox::SetDroppedDown(bool v) { SendMessageA(Handle(), CB_SHOWDROPDOWN, v, 0); }

void TCustomComboBox::WndProc(TMessage& m) {
  if (m.Msg == CN_COMMAND) {
    switch (HIWORD(m.WParam)) {
      case CBN_SELCHANGE:
        // The edit shows the chosen item before anyone hears of the change.
        if (style_ != csDropDownList && ItemIndex() >= 0) {
          AnsiString s = items_->Get(ItemIndex());
          SendMessageA(handle_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.c_str()));
        }
        // The order is OnSelect, then OnChange, then Click; typing in the edit fires OnChange
        // alone.
        if (OnSelect) OnSelect(this);
        if (OnChange) OnChange(this);
        Click();
        break;
      case CBN_EDITCHANGE:
        if (OnChange) OnChange(this);
        break;
      case CBN_DROPDOWN:
        if (OnDropDown) OnDropDown(this);
        break;
      case CBN_CLOSEUP:
        if (OnCloseUp) OnCloseUp(this);
        break;
    }
    m.Result = 0;
    return;
  }
  TWinControl::WndProc(m);
}

// ---------------------------------------------------------------- TScrollBar

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner) {
  width_ = 121;
  // The height is the system's horizontal scroll bar height, so the default bar matches the
  // platform.
  height_ = GetSystemMetrics(SM_CYHSCROLL);
  tabStop_ = true;
  controlStyle_.Exclude(csClickEvents);
  controlStyle_.Exclude(csSetCaption);
}

void TScrollBar::DeclareProperties(TPropertyList& p) {
  p.Prop("Kind", &TScrollBar::Kind, &TScrollBar::SetKind).Default(sbHorizontal);
  p.Prop("Min", &TScrollBar::Min, &TScrollBar::SetMin).Default(0);
  p.Prop("Max", &TScrollBar::Max, &TScrollBar::SetMax).Default(100);
  p.Prop("Position", &TScrollBar::Position, &TScrollBar::SetPosition).Default(0);
}

void TScrollBar::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  CreateSubClass(p, "SCROLLBAR");
  p.Style |= kind_ == sbVertical ? SBS_VERT : SBS_HORZ;
}

void TScrollBar::CreateWnd() {
  TWinControl::CreateWnd();
  SendMessageA(handle_, SBM_SETRANGE, WPARAM(min_), LPARAM(max_));
  SendMessageA(handle_, SBM_SETPOS, WPARAM(pos_), TRUE);
}

void TScrollBar::SetKind(TScrollBarKind v) {
  if (v == kind_) return;
  kind_ = v;
  // Width and height are swapped so the bar keeps its shape across the turn, before the window is
  // recreated.
  SetBounds(left_, top_, height_, width_);
  RecreateWnd();
}

void TScrollBar::SetParams(int pos, int min, int max) {
  // A bad range throws before any field changes. The position is clamped to the range:
  // SetParams(150, 0, 100) stores 100.
  if (max < min) throw EInvalidOperation("Scroll bar property out of range");
  pos = std::clamp(pos, min, max);
  bool changed = pos != pos_;
  min_ = min;
  max_ = max;
  pos_ = pos;
  if (handle_) {
    SendMessageA(handle_, SBM_SETRANGE, WPARAM(min_), LPARAM(max_));
    SendMessageA(handle_, SBM_SETPOS, WPARAM(pos_), TRUE);
  }
  // OnChange fires only when the position moves, not when only the range changes.
  if (changed && OnChange) OnChange(this);
}

void TScrollBar::WndProc(TMessage& m) {
  if (m.Msg != CN_HSCROLL && m.Msg != CN_VSCROLL) {
    TWinControl::WndProc(m);
    return;
  }
  WORD code = LOWORD(m.WParam);
  int pos = pos_;
  TScrollCode sc = scEndScroll;
  // Codes not listed, such as end-of-scroll, keep scEndScroll and the current position.
  switch (code) {
    case SB_LINEUP: sc = scLineUp; pos -= smallChange_; break;
    case SB_LINEDOWN: sc = scLineDown; pos += smallChange_; break;
    case 2: sc = scPageUp; pos -= largeChange_; break;    // SB_PAGEUP
    case 3: sc = scPageDown; pos += largeChange_; break;  // SB_PAGEDOWN
    // The thumb position comes as a signed 16-bit value in the high word.
    case SB_THUMBPOSITION: sc = scPosition; pos = short(HIWORD(m.WParam)); break;
    case 5: sc = scTrack; pos = short(HIWORD(m.WParam)); break;  // SB_THUMBTRACK
    case 6: sc = scTop; pos = min_; break;                       // SB_TOP
    case 7: sc = scBottom; pos = max_; break;                    // SB_BOTTOM
    default: break;
  }
  // Clamped before anyone sees it: at 95 with max 100 and a largeChange_ of 10, a page down gives
  // 100.
  pos = std::clamp(pos, min_, max_);
  if (OnScroll) OnScroll(this, sc, pos);
  // OnScroll hears end-of-scroll, but the position is set only for the other codes.
  if (sc != scEndScroll) SetPosition(pos);
  m.Result = 0;
}
