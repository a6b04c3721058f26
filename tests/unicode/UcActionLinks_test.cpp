// The links between wide actions and the controls that use them: one link
// class for each kind of control, and new wide texts of the action reaching
// a control through its link only while the control still shows the
// action's text.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "classlib/Buttons.h"
#include "unicode/UcActnList.h"
#include "unicode/UcComCtrls.h"
#include "unicode/UcExtCtrls.h"
#include "unicode/UcStdCtrls.h"

#include "ucform.h"

namespace {

const WideString kChinese = u"\u4E2D\u6587\u5B57\u5E55";
const WideString kOther = u"\u82F1\u8BED\u89C6\u9891";  // same ANSI form as kChinese under 1252
const WideString kNew = u"\u65B0\u5B57\u5E55";

class UcActionLinks : public UcFormTest {};

struct LinkCase {
  const char* name;
  std::function<TControl*(TForm*)> make;
  TClass link;
};

TEST_F(UcActionLinks, EachKindOfControlGetsItsOwnWideLink) {
  const LinkCase cases[] = {
      {"button", [](TForm* f) { return new TUcButton(f); }, TUcButtonActionLink::StaticClass()},
      {"edit", [](TForm* f) { return new TUcEdit(f); }, TUcWinControlActionLink::StaticClass()},
      {"memo", [](TForm* f) { return new TUcMemo(f); }, TUcWinControlActionLink::StaticClass()},
      {"list box", [](TForm* f) { return new TUcListBox(f); }, TUcWinControlActionLink::StaticClass()},
      {"tree", [](TForm* f) { return new TUcTreeView(f); }, TUcWinControlActionLink::StaticClass()},
      {"panel", [](TForm* f) { return new TUcPanel(f); }, TUcWinControlActionLink::StaticClass()},
      {"label", [](TForm* f) { return new TUcLabel(f); }, TUcControlActionLink::StaticClass()},
      // The class library's own controls keep theirs.
      {"plain button", [](TForm* f) { return new TButton(f); }, TButtonActionLink::StaticClass()},
      {"plain speed button", [](TForm* f) { return new TSpeedButton(f); }, TSpeedButtonActionLink::StaticClass()},
      {"plain edit", [](TForm* f) { return new TEdit(f); }, TWinControlActionLink::StaticClass()},
  };
  auto* action = new TUcAction(form);
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    TControl* control = c.make(form);
    control->SetAction(action);
    ASSERT_TRUE(control->ActionLink());
    EXPECT_EQ(control->ActionLink()->ClassType(), c.link);
  }
  // The wide class must stand on the class library's class of that kind.
  auto* speed = new TSpeedButton(form);
  EXPECT_EQ(WideActionLinkClass(speed, TSpeedButtonActionLink::StaticClass()),
            TUcSpeedButtonActionLink::StaticClass());
  EXPECT_THROW(WideActionLinkClass(speed, TControlActionLink::StaticClass()), EUcInternalError);
  auto* button = new TUcButton(form);
  EXPECT_THROW(WideActionLinkClass(button, TWinControlActionLink::StaticClass()), EUcInternalError);
}

// An edit still showing the action's caption is given the new one by its
// link, before the action keeps it; an edit with a caption of its own (even
// one with the same ANSI form) gets it only afterwards, when the action
// tells its controls that it changed.
TEST_F(UcActionLinks, NewCaptionsReachOnlyLinkedControlsThroughTheirLink) {
  auto* action = new TUcAction(form);
  action->SetCaption(kChinese);
  action->SetHint(kChinese);
  auto* linked = Add<TUcEdit>(10, 10, 200, 22);
  auto* own = Add<TUcEdit>(10, 40, 200, 22);
  linked->SetAction(action);
  own->SetAction(action);
  own->SetText(kOther);
  using Seen = std::pair<WideString, AnsiString>;  // the edit's text, the action's ANSI caption then
  std::vector<Seen> linkedSeen, ownSeen;
  linked->OnChange = TNotifyEvent::Func([&](TObject*) { linkedSeen.push_back({linked->Text(), action->TCustomAction::Caption()}); });
  own->OnChange = TNotifyEvent::Func([&](TObject*) { ownSeen.push_back({own->Text(), action->TCustomAction::Caption()}); });
  EXPECT_TRUE(linked->ActionLink()->IsCaptionLinked());
  EXPECT_FALSE(own->ActionLink()->IsCaptionLinked());

  action->SetCaption(kNew);
  ASSERT_FALSE(linkedSeen.empty());
  EXPECT_EQ(linkedSeen.front(), Seen(kNew, "????"));
  ASSERT_FALSE(ownSeen.empty());
  EXPECT_EQ(ownSeen.front(), Seen(kNew, "???"));
  EXPECT_EQ(linked->Text(), kNew);

  // The link itself: a text announced to an unlinked control is not taken.
  own->SetText(kOther);
  own->ActionLink()->SetCaption("plain");
  EXPECT_EQ(own->Text(), kOther);
  linked->ActionLink()->SetCaption("plain");
  EXPECT_EQ(linked->Text(), u"plain");
  linked->SetText(kNew);
  // Hints alike.
  auto* label = Add<TUcLabel>(10, 80, 100, 20);
  label->SetAction(action);
  EXPECT_TRUE(label->ActionLink()->IsHintLinked());
  label->ActionLink()->SetHint("h");
  EXPECT_EQ(label->Hint(), u"h");
  label->SetHint(kOther);
  EXPECT_FALSE(label->ActionLink()->IsHintLinked());
  label->ActionLink()->SetHint("h2");
  EXPECT_EQ(label->Hint(), kOther);
}

}  // namespace
