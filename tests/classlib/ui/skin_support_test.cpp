// What the skin engine reads of controls by name, and the focus news a form
// passes down to every control on it.
#include <gtest/gtest.h>

#include <vector>

#include "classlib/Buttons.h"
#include "classlib/Forms.h"
#include "classlib/TypInfo.h"
#include "support/form_test.h"

using support::FormTest;

// Each case reads a published property as text by its name, writes a new value by name, then reads
// it back, so both directions of the text conversion are checked on a freshly made control;
// SCOPED_TRACE tags any failure with the property name.
TEST(PublishedForSkins, PropertiesReadAndWrittenByName) {
  InitForms();
  TForm* form = nullptr;
  Application->CreateForm(form);
  auto* edit = new TEdit(form);
  auto* memo = new TMemo(form);
  auto* list = new TListBox(form);
  auto* bit = new TBitBtn(form);
  auto* images = new TImageList(form);
  struct Case {
    TObject* obj;
    const char* name;
    const char* before;
    const char* set;
  };
  // The before column is what a new control reports, such as -1 for a button with no image chosen
  // yet.
  const Case cases[] = {
      {edit, "BorderStyle", "bsSingle", "bsNone"}, {memo, "BorderStyle", "bsSingle", "bsNone"},
      {list, "BorderStyle", "bsSingle", "bsNone"}, {edit, "BiDiMode", "bdLeftToRight", "bdRightToLeft"},
      {form, "AutoScroll", "False", "True"},       {bit, "ImageIndex", "-1", "3"},
      {bit, "DisabledIndex", "-1", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rtl::AnsiToWide(c.before), GetPropValueText(c.obj, c.name));
    SetPropValueText(c.obj, c.name, rtl::AnsiToWide(c.set));
    EXPECT_EQ(rtl::AnsiToWide(c.set), GetPropValueText(c.obj, c.name));
  }
  // Object-valued properties are set and read by name too, as a pointer rather than text.
  SetObjectProp(bit, "Images", images);
  EXPECT_EQ(images, GetObjectProp(bit, "Images"));
  // The button still refers to the list when it is deleted, so the next check shows the button
  // drops that reference itself.
  delete images;
  EXPECT_EQ(nullptr, bit->Images()) << "a freed image list is forgotten";

  // The border style decides the window's sunken edge.
  edit->SetParent(form);
  // The loop left the edit at bsNone, so its window starts without the client edge; setting
  // bsSingle must add the edge to the window that already exists.
  EXPECT_FALSE(GetWindowLongPtrA(edit->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  edit->SetBorderStyle(bsSingle);
  EXPECT_TRUE(GetWindowLongPtrA(edit->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  DoneForms();
}

// A button that records the LParam of each CM_FOCUSCHANGED message it receives, then hands every
// message on to the normal button handling so it still works as a button.
class TFocusListener : public TButton {
  TESS_CLASS(TFocusListener, TButton)
 public:
  explicit TFocusListener(TComponent* owner) : TButton(owner) {}
  std::vector<TWinControl*> heard;
  void WndProc(TMessage& m) override {
    if (m.Msg == CM_FOCUSCHANGED) heard.push_back(reinterpret_cast<TWinControl*>(m.LParam));
    TButton::WndProc(m);
  }
};

TEST_F(FormTest, EveryControlHearsWhereTheFocusWent) {
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(10, 10, 300, 100);
  auto* inner = new TFocusListener(form);
  inner->SetParent(panel);
  inner->SetBounds(10, 10, 80, 30);
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(10, 150, 120, 24);
  Pump();
  // Showing and pumping may already have sent focus news, so the record is emptied and only the
  // clicks below count.
  inner->heard.clear();
  ClickAt(edit, 5, 5);
  ASSERT_FALSE(inner->heard.empty()) << "a control inside a panel hears of the focus change";
  EXPECT_EQ(edit, inner->heard.back());
  // Focus moving onto the listener itself is reported to it as well, naming itself.
  ClickAt(inner, 5, 5);
  EXPECT_EQ(inner, inner->heard.back());
}
