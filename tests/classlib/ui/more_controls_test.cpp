// Scroll bars, radio groups, speed and bit buttons and check list boxes on a
// shown form, driven by injected input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/Buttons.h"
#include "classlib/CheckLst.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "platform/controls/controls.h"
#include "platform/win/screen.h"
#include "support/ui_input.h"

#include "support/form_test.h"

namespace {

// Adds nothing to support::FormTest; the tests below use its form, ClickAt and Pump.
class MoreControlsTest : public support::FormTest {};

TEST_F(MoreControlsTest, ScrollBarMovesByItsStepsAndReportsThem) {
  auto* bar = new TScrollBar(form);
  bar->SetParent(form);
  bar->SetBounds(10, 10, 200, 17);
  bar->SetMax(50);
  bar->SetSmallChange(2);
  bar->SetLargeChange(10);
  std::vector<int> changes;
  bar->OnChange = TNotifyEvent::Func([&](TObject*) { changes.push_back(bar->Position()); });
  struct Case { WORD code; int pos; int expect; };
  // The cases run in order, each from where the last one left the bar: 0 plus SmallChange gives 2,
  // plus LargeChange gives 12, the thumb sets 30, minus 2 gives 28, bottom gives Max 50, a line
  // down at 50 stays 50, and top gives 0.
  for (Case c : {Case{SB_LINEDOWN, 0, 2}, Case{3 /*page down*/, 0, 12}, Case{SB_THUMBPOSITION, 30, 30},
                 Case{SB_LINEUP, 0, 28}, Case{7 /*bottom*/, 0, 50}, Case{SB_LINEDOWN, 0, 50}, Case{6 /*top*/, 0, 0}}) {
    // The scroll message goes to the parent form, with the bar's handle in lParam and the thumb
    // position in the high word, so the form must pass it on to the bar.
    SendMessageA(form->Handle(), WM_HSCROLL, MAKEWPARAM(c.code, WORD(c.pos)), reinterpret_cast<LPARAM>(bar->Handle()));
    EXPECT_EQ(bar->Position(), c.expect) << "code " << c.code;
    // The window's own position must agree with the component's after every step.
    EXPECT_EQ(SendMessageA(bar->Handle(), SBM_GETPOS, 0, 0), c.expect);
  }
  // Seven cases but six entries: the line down at 50 leaves the position unchanged, so OnChange
  // does not fire.
  EXPECT_EQ(changes, (std::vector<int>{2, 12, 30, 28, 50, 0}));
  // A click on the right arrow reaches the component through the window.
  ClickAt(bar, 200 - 5, 8);
  // The click at x 195 of a 200-wide bar hits the right arrow, so from position 0 one SmallChange
  // of 2 is added.
  EXPECT_EQ(bar->Position(), 2);
  EXPECT_THROW(bar->SetParams(0, 10, 5), EInvalidOperation);
}

TEST_F(MoreControlsTest, RadioGroupChecksOneItemAtATime) {
  auto* group = new TRadioGroup(form);
  group->SetParent(form);
  group->SetBounds(10, 10, 200, 120);
  group->SetCaption("Source");
  for (const char* s : {"Online", "Local", "Lynda"}) group->Items()->Add(s);
  int clicks = 0;
  group->OnClick = TNotifyEvent::Func([&](TObject*) { ++clicks; });
  // Setting the index from code also fires OnClick, which accounts for one of the two clicks
  // counted below.
  group->SetItemIndex(0);
  EXPECT_TRUE(group->Buttons(0)->Checked());
  TRadioButton* second = group->Buttons(1);
  // x 8 and half the button's height keep the click inside the second button's client area.
  ClickAt(second, 8, second->Height() / 2);
  EXPECT_EQ(group->ItemIndex(), 1);
  EXPECT_FALSE(group->Buttons(0)->Checked());
  EXPECT_EQ(clicks, 2);
  group->Items()->Delete(2);
  // The group holds one button control per item, so deleting the third item leaves two children.
  EXPECT_EQ(group->ControlCount(), 2);
  group->Items()->Clear();
  // With no items left, ItemIndex falls back to -1.
  EXPECT_EQ(group->ItemIndex(), -1);
}

TEST_F(MoreControlsTest, SpeedButtonsOfAGroupStayExclusive) {
  std::vector<TSpeedButton*> buttons;
  int clicks = 0;
  for (int i = 0; i < 3; ++i) {
    auto* b = new TSpeedButton(form);
    b->SetParent(form);
    b->SetBounds(10 + i * 30, 10, 25, 25);
    // A shared GroupIndex of 1 makes the three buttons exclusive: pressing one releases the
    // others.
    b->SetGroupIndex(1);
    b->OnClick = TNotifyEvent::Func([&](TObject*) { ++clicks; });
    buttons.push_back(b);
  }
  buttons[0]->SetDown(true);
  ClickAt(buttons[2], 10, 10);
  EXPECT_TRUE(buttons[2]->Down());
  EXPECT_FALSE(buttons[0]->Down());
  // Clicking the down button again keeps it down (AllowAllUp off).
  ClickAt(buttons[2], 10, 10);
  EXPECT_TRUE(buttons[2]->Down());
  // Both clicks fire OnClick, even the second one that left the button's state unchanged.
  EXPECT_EQ(clicks, 2);
  buttons[2]->SetAllowAllUp(true);
  ClickAt(buttons[2], 10, 10);
  // With AllowAllUp, clicking the down button raises it and leaves no button of the group down.
  EXPECT_FALSE(buttons[2]->Down());
  // A button outside any group never stays down.
  auto* plain = new TSpeedButton(form);
  plain->SetParent(form);
  plain->SetBounds(200, 10, 25, 25);
  plain->SetDown(true);
  // No GroupIndex was set on this button, so SetDown(true) does not keep it down.
  EXPECT_FALSE(plain->Down());
}

TEST_F(MoreControlsTest, BitButtonKindsBringCaptionAndModalResult) {
  struct Case { TBitBtnKind kind; const char* caption; int result; };
  // Each kind sets both the caption and the ModalResult; a leading & in a caption marks its
  // accelerator letter.
  for (Case c : {Case{bkOK, "OK", mrOk}, Case{bkCancel, "Cancel", mrCancel}, Case{bkYes, "&Yes", mrYes},
                 Case{bkNo, "&No", mrNo}, Case{bkRetry, "&Retry", mrRetry}}) {
    TBitBtn b(form);
    b.SetKind(c.kind);
    EXPECT_EQ(b.Caption(), c.caption);
    EXPECT_EQ(b.ModalResult(), c.result);
  }
  // A second form owned by Application, so ShowModal runs a modal loop separate from the test
  // form.
  TForm* dialog = new TForm(Application);
  dialog->SetBounds(50, 50, 200, 100);
  auto* close = new TBitBtn(dialog);
  close->SetParent(dialog);
  close->SetBounds(10, 10, 75, 25);
  close->SetKind(bkClose);
  // OnActivate fires once the dialog is shown and running, so the injected click lands on the
  // bkClose button inside the modal loop.
  dialog->OnActivate = TNotifyEvent::Func([&](TObject*) {
    POINT p = close->ClientToScreen(POINT{10, 10});
    support::InjectClick(p);
  });
  // The click on the bkClose button ends the loop with mrCancel.
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
}

TEST_F(MoreControlsTest, CheckListBoxTogglesAndKeepsStatesAcrossRecreation) {
  auto* list = new TCheckListBox(form);
  list->SetParent(form);
  list->SetBounds(10, 10, 200, 120);
  for (const char* s : {"Chinese", "English", "Header", "Maker"}) list->Items()->Add(s);
  // Static so its address stays valid through the whole test and can be compared after the window
  // is re-created.
  static TObject marker;
  list->Items()->PutObject(3, &marker);
  list->SetHeader(2, true);
  list->SetItemEnabled(3, false);
  int checks = 0;
  list->OnClickCheck = TNotifyEvent::Func([&](TObject*) { ++checks; });
  RECT r0 = list->ItemRect(0);
  // x 5 falls on the check box at the item's left edge; the y is the middle of the item's
  // rectangle.
  ClickAt(list, 5, (r0.top + r0.bottom) / 2);  // the check box of item 0
  EXPECT_TRUE(list->Checked(0));
  RECT r1 = list->ItemRect(1);
  ClickAt(list, 100, (r1.top + r1.bottom) / 2);  // the text of item 1: selects only
  EXPECT_FALSE(list->Checked(1));
  EXPECT_EQ(list->ItemIndex(), 1);
  win::InjectText(u" ");  // space toggles the selected item
  Pump();
  EXPECT_TRUE(list->Checked(1));
  RECT r3 = list->ItemRect(3);
  ClickAt(list, 5, (r3.top + r3.bottom) / 2);  // disabled: no toggle
  EXPECT_FALSE(list->Checked(3));
  // Two checks: the click on item 0 and the space key; the text click and the click on the
  // disabled item do not fire OnClickCheck.
  EXPECT_EQ(checks, 2);
  list->SetAllowGrayed(true);
  list->SetState(0, cbGrayed);

  // The four texts are already in alphabetical order, so sorting keeps every index and the checks
  // below can use the same numbers.
  list->SetSorted(true);  // re-creates the window
  ASSERT_EQ(list->Items()->Count(), 4);
  EXPECT_EQ(list->State(0), cbGrayed);
  EXPECT_TRUE(list->Checked(1));
  EXPECT_TRUE(list->Header(2));
  EXPECT_FALSE(list->ItemEnabled(3));
  EXPECT_EQ(list->Items()->Objects(3), &marker);
  list->Items()->Delete(0);
  // Deleting item 0 moves the checked item from index 1 to index 0.
  EXPECT_TRUE(list->Checked(0));  // the state moved with its item
}

}  // namespace

namespace {

TEST_F(MoreControlsTest, ScrollBoxScrollsItsChildrenIntoView) {
  auto* box = new TScrollBox(form);
  box->SetParent(form);
  box->SetBounds(10, 10, 120, 120);
  auto* far = new TPanel(form);
  far->SetParent(box);
  // The child spans 200 to 250, beyond the 120-high box, so a vertical range is needed.
  far->SetBounds(10, 200, 50, 50);
  RECT client;
  GetClientRect(box->Handle(), &client);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(box->Handle(), SB_VERT, &si));
  // The range runs from 0 to 249, the child's bottom edge 250 minus one.
  EXPECT_EQ(si.nMax, 249);
  EXPECT_EQ(int(si.nPage), client.bottom);
  SendMessageA(box->Handle(), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  // One line down scrolls 16 pixels: the child's Top moves from 200 to 184.
  EXPECT_EQ(far->Top(), 200 - 16);
  EXPECT_EQ(box->ScrollPos().y, 16);
  box->ScrollInView(far);
  // ScrollInView scrolls just far enough that the child's bottom meets the client bottom.
  EXPECT_EQ(far->Top() + far->Height(), client.bottom);
  // Scrolling back to the start puts the child where it was placed.
  SendMessageA(box->Handle(), WM_VSCROLL, MAKEWPARAM(6 /*top*/, 0), 0);
  EXPECT_EQ(far->Top(), 200);
  // Without AutoScroll the content is not scrolled.
  box->SetAutoScroll(false);
  SendMessageA(box->Handle(), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  EXPECT_EQ(far->Top(), 200);
}

}  // namespace

namespace {

TEST_F(MoreControlsTest, ImageShowsWhatIsDrawnOnItsCanvas) {
  auto* image = new TImage(form);
  image->SetParent(form);
  image->SetBounds(20, 20, 60, 40);
  // The canvas creates a bitmap the size of the image, 60 by 40.
  TCanvas* c = image->Canvas();  // makes a bitmap of the image's size
  EXPECT_EQ(image->Picture()->Width(), 60);
  c->Brush()->SetColor(clRed);
  c->FillRect(RECT{0, 0, 60, 40});
  c->Brush()->SetColor(clBlue);
  // The left half stays red and the right half from x 30 turns blue; x 10 and x 50 sample one
  // pixel from each half.
  c->FillRect(RECT{30, 0, 60, 40});
  image->Invalidate();
  // Update paints at once, so the screen reads below see the new pixels.
  form->Update();
  COLORREF (*at)(POINT) = support::ScreenColor;
  EXPECT_EQ(at(image->ClientToScreen(POINT{10, 10})), RGB(255, 0, 0));
  EXPECT_EQ(at(image->ClientToScreen(POINT{50, 10})), RGB(0, 0, 255));

  // Where the picture goes, by the placement flags.
  struct Case { bool stretch, center, proportional; RECT expect; };
  image->SetBounds(20, 20, 100, 100);  // the picture stays 60 x 40
  // For the 60 by 40 picture in a 100 by 100 control: centred gives (100-60)/2 = 20 and (100-40)/2
  // = 30; proportional scales by 100/60, so the height is 40*100/60 = 66; centred as well puts the
  // top at (100-66)/2 = 17 and the bottom at 83.
  for (Case k : {Case{false, false, false, {0, 0, 60, 40}}, Case{false, true, false, {20, 30, 80, 70}},
                 Case{true, false, false, {0, 0, 100, 100}}, Case{true, false, true, {0, 0, 100, 66}},
                 Case{true, true, true, {0, 17, 100, 83}}}) {
    image->SetStretch(k.stretch);
    image->SetCenter(k.center);
    image->SetProportional(k.proportional);
    RECT r = image->DestRect();
    EXPECT_EQ(r.left, k.expect.left);
    EXPECT_EQ(r.top, k.expect.top);
    EXPECT_EQ(r.right, k.expect.right);
    EXPECT_EQ(r.bottom, k.expect.bottom);
  }
  // AutoSize sizes the control to the picture, 60 by 40.
  image->SetAutoSize(true);
  EXPECT_EQ(image->Width(), 60);
  EXPECT_EQ(image->Height(), 40);
}

}  // namespace
