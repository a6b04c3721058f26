// The standard control wrappers on a shown form, driven by injected input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "platform/controls/controls.h"
#include "platform/win/screen.h"

#include "support/form_test.h"

namespace {

// An empty subclass gives these tests a suite name of their own while keeping the shown form and
// input helpers.
class StdCtrlsTest : public support::FormTest {};

TEST_F(StdCtrlsTest, ButtonsCheckBoxesAndRadioButtonsAnswerClicks) {
  auto* button = Add<TButton>(10, 10, 80, 25);
  button->SetCaption("&Go");
  auto* check = Add<TCheckBox>(10, 50, 120, 20);
  check->SetCaption("Check");
  auto* r1 = Add<TRadioButton>(10, 80, 120, 20);
  auto* r2 = Add<TRadioButton>(10, 105, 120, 20);
  std::vector<std::string> log;
  button->OnClick = TNotifyEvent::Func([&](TObject*) { log.push_back("button"); });
  // The handler reads Checked after the click has toggled it, so the first click logs checked and
  // the second unchecked.
  check->OnClick = TNotifyEvent::Func([&](TObject*) { log.push_back(check->Checked() ? "checked" : "unchecked"); });
  Pump();
  // The window class is registered under the wrapper's class name.
  char cls[32] = {};
  GetClassNameA(button->Handle(), cls, sizeof cls);
  EXPECT_STREQ(cls, "TButton");

  Click(button);
  Click(check);
  Click(check);
  // Radio buttons on the same parent form one group: checking r2 must uncheck r1.
  ClickAt(r1, 8, 10);
  EXPECT_TRUE(r1->Checked());
  ClickAt(r2, 8, 10);
  EXPECT_TRUE(r2->Checked());
  EXPECT_FALSE(r1->Checked());
  // Alt and the accelerator letter click the button.
  win::InjectKey(VK_MENU, true);
  // The & in "&Go" makes G the accelerator, so Alt+G produces the fourth log entry without any
  // click.
  support::InjectKeyStroke('G');
  win::InjectKey(VK_MENU, false);
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"button", "checked", "unchecked", "button"}));
}

TEST_F(StdCtrlsTest, TypingIntoAnEditChangesItsTextAndFiresOnChange) {
  auto* edit = Add<TEdit>(10, 10, 150, 22);
  int changes = 0;
  edit->OnChange = TNotifyEvent::Func([&](TObject*) { ++changes; });
  Click(edit);
  EXPECT_TRUE(edit->Focused());
  Type(u"hello");
  EXPECT_EQ(edit->Text(), "hello");
  // Five characters typed one at a time fire OnChange once each.
  EXPECT_EQ(changes, 5);
  // Start 1 and length 3 select "ell" of "hello"; replacing it with "ipp" gives h + ipp + o,
  // "hippo".
  edit->SetSelStart(1);
  edit->SetSelLength(3);
  EXPECT_EQ(edit->SelText(), "ell");
  edit->SetSelText("ipp");
  EXPECT_EQ(edit->Text(), "hippo");
  EXPECT_TRUE(edit->Modified() || changes > 0);
  // The window shows the control's font, which follows the form's.
  form->Font()->SetHeight(-16);
  EXPECT_EQ(edit->Font()->Height(), -16);
  // WM_GETFONT returns the font handle the window was given, so matching it to the control's font
  // shows the new height reached the window itself.
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(edit->Handle(), WM_GETFONT, 0, 0)), edit->Font()->Handle());
  // Text set by the program goes through the window too.
  edit->SetText("set");
  char buf[16] = {};
  GetWindowTextA(edit->Handle(), buf, sizeof buf);
  EXPECT_STREQ(buf, "set");
}

TEST_F(StdCtrlsTest, MemoLinesGoThroughTheLineMessages) {
  auto* memo = Add<TMemo>(10, 10, 200, 120);
  TStrings* lines = memo->Lines();
  lines->Add("first");
  lines->Add("second");
  lines->Insert(1, "middle");
  // Insert at 1 places "middle" between the two added lines; Text joins lines with CR LF and adds
  // no break after the last.
  EXPECT_EQ(memo->Text(), "first\r\nmiddle\r\nsecond");
  ASSERT_EQ(lines->Count(), 3);
  EXPECT_EQ(lines->Get(1), "middle");
  lines->Put(0, "FIRST");
  lines->Delete(1);
  EXPECT_EQ(memo->Text(), "FIRST\r\nsecond");
  // SetText treats LF, CR and CR LF alike as line breaks, so this string becomes four lines joined
  // by CR LF.
  lines->SetText("a\nb\rc\r\nd");
  EXPECT_EQ(memo->Text(), "a\r\nb\r\nc\r\nd");
  EXPECT_EQ(lines->Count(), 4);
  // Empty lines are lines too.
  lines->Add("");
  lines->Add("e");
  EXPECT_EQ(memo->Text(), "a\r\nb\r\nc\r\nd\r\n\r\ne");
  EXPECT_EQ(lines->Count(), 6);
  EXPECT_EQ(lines->Get(4), "");
  // Clearing leaves no lines and empty text.
  lines->Clear();
  EXPECT_EQ(lines->Count(), 0);
  EXPECT_EQ(memo->Text(), "");
}

TEST_F(StdCtrlsTest, ListBoxItemsLiveInTheWindowAndSurviveRecreation) {
  auto* list = Add<TListBox>(10, 10, 150, 60);
  TStrings* items = list->Items();
  // The mixed-case names are already in case-insensitive order, so sorting keeps every position:
  // Apple stays first, Grape last and fig at 5.
  for (const char* s : {"Apple", "banana", "Cherry", "date", "Elder", "fig", "Grape"}) items->Add(s);
  // Static, so the pointer stored against Cherry outlives the list.
  static TObject marker;
  items->PutObject(2, &marker);
  EXPECT_EQ(SendMessageA(list->Handle(), LB_GETCOUNT, 0, 0), 7);
  EXPECT_EQ(items->IndexOf("CHERRY"), 2);  // the window's exact search ignores case
  // The search matches whole items only, so a prefix finds nothing.
  EXPECT_EQ(items->IndexOf("cher"), -1);
  list->SetItemIndex(5);
  list->SetTopIndex(3);
  int clicks = 0;
  list->OnClick = TNotifyEvent::Func([&](TObject*) { ++clicks; });

  HWND before = list->Handle();
  list->SetSorted(true);  // a style change re-creates the window
  EXPECT_NE(list->Handle(), before);
  ASSERT_EQ(items->Count(), 7);
  EXPECT_EQ(items->Get(0), "Apple");
  EXPECT_EQ(items->Get(6), "Grape");
  EXPECT_EQ(items->Objects(items->IndexOf("Cherry")), &marker);
  // The selection set before re-creation is restored with the items, and still names fig.
  EXPECT_EQ(items->Get(list->ItemIndex()), "fig");

  // Clicking an item selects it and tells OnClick.
  list->SetTopIndex(0);
  // With the top index back at 0, ItemRect gives item 1's client rectangle, and the click lands 5
  // pixels in from its left edge, halfway down.
  RECT r = list->ItemRect(1);
  ClickAt(list, r.left + 5, (r.top + r.bottom) / 2);
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_EQ(clicks, 1);
  // Index 99 is past the seven items and -1 is before the first; both throw EListError.
  EXPECT_THROW(items->Get(99), EListError);
  EXPECT_THROW(items->Delete(-1), EListError);
}

TEST_F(StdCtrlsTest, ComboBoxKeepsItemsAndSelectionAcrossRecreation) {
  auto* combo = Add<TComboBox>(10, 10, 150, 22);
  combo->SetStyle(csDropDownList);
  for (const char* s : {"one", "two", "three"}) combo->Items()->Add(s);
  std::vector<int> changes;
  combo->OnChange = TNotifyEvent::Func([&](TObject*) { changes.push_back(combo->ItemIndex()); });
  combo->SetItemIndex(1);
  combo->SetFocus();
  // Down moves the selection from 1 to 2, and OnChange fires once with the new index already in
  // place.
  Key(VK_DOWN);
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(changes, (std::vector<int>{2}));
  // Changing the style re-creates the window, yet the items, the index and the text taken from the
  // chosen item are kept.
  combo->SetStyle(csDropDown);
  EXPECT_EQ(combo->Items()->Count(), 3);
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(combo->Text(), "three");
}

TEST_F(StdCtrlsTest, RecreatedControlsKeepTheirTextAndState) {
  auto* edit = Add<TEdit>(10, 10, 150, 22);
  edit->SetText("kept text");
  auto* check = Add<TCheckBox>(10, 40, 150, 20);
  check->SetCaption("Option");
  check->SetChecked(true);
  struct Case { TWinControl* c; const char* text; };
  // Each control gets a new window handle, and its text survives the change; the check box's
  // checked state is tested after the loop.
  for (Case c : {Case{edit, "kept text"}, Case{check, "Option"}}) {
    HWND old = c.c->Handle();
    c.c->RecreateWnd();
    EXPECT_NE(c.c->Handle(), old);
    EXPECT_EQ(c.c->Text(), c.text);
  }
  EXPECT_TRUE(check->Checked());
  // Read-only is carried into the window's style bits.
  edit->SetReadOnly(true);
  EXPECT_TRUE(GetWindowLongPtrA(edit->Handle(), GWL_STYLE) & ES_READONLY);
}

TEST_F(StdCtrlsTest, LabelsMeasureTheirCaptionAndFocusTheirControl) {
  auto* label = new TLabel(form);
  label->SetParent(form);
  // The 5 by 5 bounds are overridden once a caption is set, because the label takes its width from
  // the caption.
  label->SetBounds(10, 10, 5, 5);
  label->SetCaption("A longer caption");
  int wide = label->Width();
  EXPECT_GT(wide, 40);
  label->SetCaption("");
  EXPECT_GT(label->Width(), 0);  // an empty caption measures as a space
  EXPECT_LT(label->Width(), wide / 4);
  auto* edit = Add<TEdit>(100, 10, 100, 22);
  // Focus starts on other, so the check below shows Alt+N moved it to the label's focus control.
  label->SetCaption("&Name");
  label->SetFocusControl(edit);
  auto* other = Add<TEdit>(100, 40, 100, 22);
  other->SetFocus();
  win::InjectKey(VK_MENU, true);
  support::InjectKeyStroke('N');
  win::InjectKey(VK_MENU, false);
  Pump();
  EXPECT_TRUE(edit->Focused());
}

TEST_F(StdCtrlsTest, ModalButtonsEndAModalForm) {
  TForm* dialog = new TForm(Application);
  dialog->SetBounds(50, 50, 200, 120);
  auto* ok = new TButton(dialog);
  ok->SetParent(dialog);
  ok->SetBounds(10, 10, 75, 25);
  // A button with a modal result ends ShowModal with that value.
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  // ShowModal does not return until the dialog closes, so the key is injected from OnActivate,
  // once the dialog is active and receives keyboard input.
  dialog->OnActivate = TNotifyEvent::Func([&](TObject*) {
    // Enter presses the default button.
    support::InjectKeyStroke(VK_RETURN);
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  // The dialog is hidden once the modal loop ends.
  EXPECT_FALSE(IsWindowVisible(dialog->Handle()));
}

}  // namespace
