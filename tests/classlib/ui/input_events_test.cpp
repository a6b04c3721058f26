// Every control under real input: for each control and each input (left
// click, double click, right click, space, Enter, Tab, an arrow key, a typed
// letter) the events raised and their order, each with the control's state
// as the handler sees it. Input goes through the window system's input
// injection at the control's screen point.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "classlib/CheckLst.h"
#include "classlib/ComCtrls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "classlib/StdCtrls.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/win/screen.h"
#include "platform/win/winapi.h"

#include "support/form_test.h"

namespace {

// Apply turns each input into one or two injected clicks or a single keystroke. kDoubleClick is
// two left clicks in a row, so the window system's own double-click timing marks the second press
// as a double.
enum Input { kLeftClick, kDoubleClick, kRightClick, kSpace, kEnter, kTab, kDown, kTypeA };

// The form of one case: a button before and one after the control under
// test (where Tab and the arrows lead), and the log of events.
struct Bench {
  TForm* form = nullptr;
  TButton* before = nullptr;
  TButton* after = nullptr;
  // Entries appear in the order the handlers ran. The case loop clears the log just before the
  // input, so anything logged while the case was being set up is dropped.
  std::vector<std::string> log;
  std::function<std::string()> state;  // the control's state, written after Click/Change

  // Only Click and the tree's Change are logged through Note, so only they carry a state. A list
  // box with row 1 selected turns "Click" into "Click:1"; with no state function the entry stays
  // bare.
  void Note(const std::string& what) { log.push_back(state ? what + ":" + state() : what); }
  // The standard events of a control, logged under a prefix.
  void Watch(TControl* c, const std::string& prefix = "") {
    // Each assignment replaces any handler already on that event. Cases that need their own
    // handlers put them on events Watch leaves alone (OnChange, OnClickCheck), or on a second
    // control under a prefix.
    c->OnClick = TNotifyEvent::Func([this, prefix](TObject*) { Note(prefix + "Click"); });
    c->OnDblClick = TNotifyEvent::Func([this, prefix](TObject*) { log.push_back(prefix + "DblClick"); });
    c->OnMouseDown = TMouseEvent::Func([this, prefix](TObject*, TMouseButton b, TShiftState s, int, int) {
      // A right press logs RDown whatever the shift state. A left press that carries ssDouble logs
      // DownDbl, which is how the second press of a double click is told apart from the first.
      log.push_back(prefix + (b == mbRight ? "RDown" : s.Contains(ssDouble) ? "DownDbl" : "Down"));
    });
    c->OnMouseUp = TMouseEvent::Func([this, prefix](TObject*, TMouseButton b, TShiftState, int, int) {
      log.push_back(prefix + (b == mbRight ? "RUp" : "Up"));
    });
    // Focus and key events are hooked only when the control is a TWinControl.
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
      w->OnEnter = TNotifyEvent::Func([this, prefix](TObject*) { log.push_back(prefix + "Enter"); });
      w->OnExit = TNotifyEvent::Func([this, prefix](TObject*) { log.push_back(prefix + "Exit"); });
      w->OnKeyPress = TKeyPressEvent::Func([this, prefix](TObject*, char& k) {
        // Carriage return and tab are spelled out so the log stays readable. Any other key is
        // logged as the character the handler receives, e.g. "a" from the 'A' key in the edit
        // case.
        log.push_back(prefix + "Key(" + (k == '\r' ? std::string("CR") : k == '\t' ? std::string("TAB") : std::string(1, k)) + ")");
      });
    }
  }
};

// The bench's form is both owner and parent of the new control, and the bounds are given as x, y,
// width, height.
template <class T>
T* Put(Bench& b, int x, int y, int w, int h) {
  auto* c = new T(b.form);
  c->SetParent(b.form);
  c->SetBounds(x, y, w, h);
  return c;
}

// The point is a function and not a value because item and node rectangles only exist once the
// form is shown. The case loop calls at() after Show and Pump.
struct Made {
  TControl* control;
  std::function<POINT()> at;  // client point of the input, once the form is shown
};

// events must equal the whole log exactly, in order. after, when set, runs once that comparison is
// done.
struct Case {
  const char* what;
  std::function<Made(Bench&)> make;
  Input input;
  std::vector<std::string> events;
  std::function<void(Bench&, TControl*)> after = nullptr;  // further checks
};

// For a 120x22 edit this gives the client point (60, 11).
Made Centre(TControl* c) {
  return Made{c, [c] { return POINT{c->Width() / 2, c->Height() / 2}; }};
}
// The check boxes and radio buttons use (8, 10): near the left edge and halfway down their
// 20-pixel height.
Made AtPoint(TControl* c, POINT p) {
  return Made{c, [p] { return p; }};
}

TListBox* ThreeRows(Bench& b) {
  auto* lb = Put<TListBox>(b, 120, 40, 150, 100);
  for (const char* s : {"one", "two", "three"}) lb->Items()->Add(s);
  // The state is the selected row index, so "Click:1" means row "two" was already selected when
  // OnClick ran.
  b.state = [lb] { return std::to_string(lb->ItemIndex()); };
  return lb;
}

POINT RowPoint(TCustomListBox* lb, int row) {
  RECT r = lb->ItemRect(row);
  // The middle of the row's rectangle, in the list's client coordinates.
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TTreeView* Tree(Bench& b) {
  auto* tv = Put<TTreeView>(b, 120, 40, 180, 120);
  TTreeNode* a = tv->Items()->Add(nullptr, "Alpha");
  tv->Items()->AddChild(a, "Child");
  tv->Items()->Add(nullptr, "Beta");
  tv->SetReadOnly(true);
  // OnChange goes through Note, so its entry carries the newly selected node's text. The handler
  // holds the bench by reference; the bench outlives the tree within a case.
  tv->OnChange = TTVChangedEvent::Func([&b](TObject*, TTreeNode*) { b.Note("Change"); });
  // With nothing selected the state is "-".
  b.state = [tv] { return tv->Selected() ? std::string(tv->Selected()->Text()) : std::string("-"); };
  return tv;
}

// Walks every node in GetNext order and uses the first one whose text matches.
POINT NodePoint(TTreeView* tv, const char* text) {
  for (TTreeNode* n = tv->Items()->GetFirstNode(); n; n = n->GetNext()) {
    if (n->Text() != text) continue;
    RECT r{};
    const HTREEITEM item = n->ItemId();
    // On input, TVM_GETITEMRECT reads the item handle from the start of the RECT. With wParam TRUE
    // it returns the rectangle of the node's text only.
    std::memcpy(static_cast<void*>(&r), &item, sizeof item);
    SendMessageA(tv->Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // No node has that text: the case fails, and the origin is returned so the loop can go on.
  ADD_FAILURE() << text;
  return POINT{0, 0};
}

class InputEvents : public support::FormTest {
 protected:
  void Apply(Input in, TControl* c, POINT at) {
    // Injection works in screen coordinates, so the client point is converted first. Keystrokes
    // ignore the point and go to the focused control.
    const POINT p = c->ClientToScreen(at);
    auto press = [&](int button) {
      support::InjectClick(p, button);
    };
    auto key = [&](UINT vk) {
      support::InjectKeyStroke(vk);
    };
    switch (in) {
      case kLeftClick: press(0); break;
      case kDoubleClick: press(0); press(0); break;
      case kRightClick: press(1); break;
      case kSpace: key(VK_SPACE); break;
      case kEnter: key(VK_RETURN); break;
      case kTab: key(VK_TAB); break;
      case kDown: key(VK_DOWN); break;
      case kTypeA: key('A'); break;
    }
    // One Pump after all of the input, so every handler has run before the log is compared.
    Pump();
  }
};

TEST_F(InputEvents, EachControlAnswersEachInputWithItsEventsInOrder) {
  // In each case, make builds or picks the control under test. It runs after the before button is
  // created and before the after button.
  const Case cases[] = {
      // Push buttons: the click comes with the release, after the press.
      {"button click", [](Bench& b) { return Centre(b.before); }, kLeftClick, {"Enter", "Down", "Click", "Up"}},
      {"button double click", [](Bench& b) { return Centre(b.before); }, kDoubleClick,
       {"Enter", "Down", "Click", "Up", "DownDbl", "Click", "Up"}},
      {"button right click", [](Bench& b) { return Centre(b.before); }, kRightClick, {"RDown", "RUp"}},
      {"button space", [](Bench& b) { return Centre(b.before); }, kSpace, {"Key( )", "Click"}},
      {"button Enter", [](Bench& b) { return Centre(b.before); }, kEnter, {"Click"}},
      {"button Tab", [](Bench& b) { return Centre(b.before); }, kTab, {"Exit"},
       [](Bench& b, TControl*) { EXPECT_TRUE(b.after->Focused()); }},
      {"button arrow", [](Bench& b) { return Centre(b.before); }, kDown, {"Exit"},
       [](Bench& b, TControl*) { EXPECT_FALSE(b.before->Focused()); }},
      // Check boxes toggle, and OnClick sees the new state.
      {"check box click",
       [](Bench& b) {
         auto* c = Put<TCheckBox>(b, 120, 40, 120, 20);
         b.state = [c] { return std::string(c->Checked() ? "on" : "off"); };
         return AtPoint(c, POINT{8, 10});
       },
       kLeftClick, {"Enter", "Down", "Click:on", "Up"}},
      {"check box double click",
       [](Bench& b) {
         auto* c = Put<TCheckBox>(b, 120, 40, 120, 20);
         b.state = [c] { return std::string(c->Checked() ? "on" : "off"); };
         return AtPoint(c, POINT{8, 10});
       },
       kDoubleClick, {"Enter", "Down", "Click:on", "Up", "DownDbl", "Click:off", "Up"}},
      {"check box space",
       [](Bench& b) {
         auto* c = Put<TCheckBox>(b, 120, 40, 120, 20);
         b.state = [c] { return std::string(c->Checked() ? "on" : "off"); };
         return AtPoint(c, POINT{8, 10});
       },
       kSpace, {"Key( )", "Click:on"}},
      // Radio buttons: only the one that becomes checked clicks.
      {"radio click on the unchecked one",
       [](Bench& b) {
         auto* r1 = Put<TRadioButton>(b, 120, 40, 120, 20);
         auto* r2 = Put<TRadioButton>(b, 120, 64, 120, 20);
         // r1 starts checked, and the click goes to r2.
         r1->SetChecked(true);
         // r1 is watched under its own prefix. The expected log has no "r1." entry, so unchecking
         // r1 raises no click on it.
         b.Watch(r1, "r1.");
         b.state = [r1, r2] { return std::string(r1->Checked() ? "r1" : "") + (r2->Checked() ? "r2" : ""); };
         return AtPoint(r2, POINT{8, 10});
       },
       kLeftClick, {"Enter", "Down", "Click:r2", "Up"}},
      {"radio click on the checked one",
       [](Bench& b) {
         auto* r1 = Put<TRadioButton>(b, 120, 40, 120, 20);
         auto* r2 = Put<TRadioButton>(b, 120, 64, 120, 20);
         r2->SetChecked(true);
         b.Watch(r1, "r1.");
         // Here the state is only r2, or "-" when r2 is unchecked.
         b.state = [r2] { return std::string(r2->Checked() ? "r2" : "-"); };
         return AtPoint(r2, POINT{8, 10});
       },
       kLeftClick, {"Enter", "Down", "Up"}},
      {"radio arrow to the next one",
       [](Bench& b) {
         auto* r1 = Put<TRadioButton>(b, 120, 40, 120, 20);
         auto* r2 = Put<TRadioButton>(b, 120, 64, 120, 20);
         r1->SetChecked(true);
         // The loop watches r1, which has the focus. Down moves both the focus and the check to
         // r2, so r1 logs Exit and r2 logs Enter and then Click with state "r2".
         b.Watch(r2, "r2.");
         b.state = [r1, r2] { return std::string(r1->Checked() ? "r1" : "") + (r2->Checked() ? "r2" : ""); };
         return AtPoint(r1, POINT{8, 10});
       },
       kDown, {"Exit", "r2.Enter", "r2.Click:r2"}},
      // Edits and memos.
      {"edit click",
       [](Bench& b) {
         auto* e = Put<TEdit>(b, 120, 40, 120, 22);
         e->SetText("text");
         // Click is not expected here. The after check shows that a mouse click leaves no
         // selection in the text.
         b.state = [e] { return std::to_string(e->SelLength()); };
         return Centre(e);
       },
       kLeftClick, {"Enter", "Down", "Up"},
       [](Bench&, TControl* c) { EXPECT_EQ(static_cast<TEdit*>(c)->SelLength(), 0); }},
      {"edit typed letter",
       [](Bench& b) {
         auto* e = Put<TEdit>(b, 120, 40, 120, 22);
         // Logged directly rather than through Note. After 'A' is typed the text is "a".
         e->OnChange = TNotifyEvent::Func([&b, e](TObject*) { b.log.push_back("Change:" + std::string(e->Text())); });
         return Centre(e);
       },
       kTypeA, {"Key(a)", "Change:a"}},
      {"edit Enter", [](Bench& b) { return Centre(Put<TEdit>(b, 120, 40, 120, 22)); }, kEnter, {"Key(CR)"}},
      {"memo Tab leaves it",
       [](Bench& b) {
         auto* m = Put<TMemo>(b, 120, 40, 150, 80);
         m->SetReadOnly(true);
         return Centre(m);
       },
       kTab, {"Exit"},
       [](Bench& b, TControl* c) {
         EXPECT_TRUE(b.after->Focused());
         EXPECT_EQ(static_cast<TMemo*>(c)->Text(), "");
       }},
      {"memo that wants tabs types one",
       [](Bench& b) {
         auto* m = Put<TMemo>(b, 120, 40, 150, 80);
         // With WantTabs the memo keeps the focus and the tab goes into its text.
         m->SetWantTabs(true);
         return Centre(m);
       },
       kTab, {"Key(TAB)"},
       [](Bench&, TControl* c) {
         EXPECT_TRUE(static_cast<TMemo*>(c)->Focused());
         EXPECT_EQ(static_cast<TMemo*>(c)->Text(), "\t");
       }},
      {"memo Enter starts a line",
       [](Bench& b) { return Centre(Put<TMemo>(b, 120, 40, 150, 80)); }, kEnter, {"Key(CR)"},
       [](Bench&, TControl* c) { EXPECT_EQ(static_cast<TMemo*>(c)->Text(), "\r\n"); }},
      {"memo without returns",
       [](Bench& b) {
         auto* m = Put<TMemo>(b, 120, 40, 150, 80);
         // The key press is still logged, but no line break is added to the text.
         m->SetWantReturns(false);
         return Centre(m);
       },
       kEnter, {"Key(CR)"}, [](Bench&, TControl* c) { EXPECT_EQ(static_cast<TMemo*>(c)->Text(), ""); }},
      // List boxes: OnClick once the row is selected (by the press), by the
      // mouse or the keys.
      {"list click", [](Bench& b) { auto* lb = ThreeRows(b); return Made{lb, [lb] { return RowPoint(lb, 1); }}; }, kLeftClick,
       {"Enter", "Click:1", "Down", "Up"}},
      {"list double click", [](Bench& b) { auto* lb = ThreeRows(b); return Made{lb, [lb] { return RowPoint(lb, 1); }}; },
       kDoubleClick, {"Enter", "Click:1", "Down", "Up", "DblClick", "DownDbl", "Up"}},
      {"list right click", [](Bench& b) { auto* lb = ThreeRows(b); return Made{lb, [lb] { return RowPoint(lb, 1); }}; },
       kRightClick, {"RDown", "RUp"}},
      {"list arrow",
       [](Bench& b) {
         auto* lb = ThreeRows(b);
         // Row 0 is selected first, so Down moves the selection to row 1. The point is unused for
         // keys.
         lb->SetItemIndex(0);
         return Made{lb, [lb] { return RowPoint(lb, 0); }};
       },
       kDown, {"Click:1"}},
      {"check list click on the box",
       [](Bench& b) {
         auto* cl = Put<TCheckListBox>(b, 120, 40, 150, 100);
         for (const char* s : {"one", "two"}) cl->Items()->Add(s);
         // The check state of row 1 is logged when ClickCheck fires. The expected log puts it
         // between the press and the release, and after the row became selected.
         cl->OnClickCheck = TNotifyEvent::Func([&b, cl](TObject*) {
           b.log.push_back(std::string("ClickCheck:") + (cl->Checked(1) ? "on" : "off"));
         });
         b.state = [cl] { return std::to_string(cl->ItemIndex()); };
         // Six pixels in from the row's left edge, where the row's check box is clicked, rather
         // than the row's middle.
         return Made{cl, [cl] {
                       RECT r = cl->ItemRect(1);
                       return POINT{r.left + 6, (r.top + r.bottom) / 2};
                     }};
       },
       kLeftClick, {"Enter", "Click:1", "Down", "ClickCheck:on", "Up"}},
      // Tree views: OnChange with the new selection, then OnClick; with no
      // selection yet the first arrow selects the first item.
      {"tree click", [](Bench& b) { auto* tv = Tree(b); return Made{tv, [tv] { return NodePoint(tv, "Beta"); }}; }, kLeftClick,
       {"Enter", "Change:Beta", "Down", "Click:Beta", "Up"}},
      {"tree double click", [](Bench& b) { auto* tv = Tree(b); return Made{tv, [tv] { return NodePoint(tv, "Alpha"); }}; },
       kDoubleClick, {"Enter", "Change:Alpha", "Down", "Click:Alpha", "Up", "DblClick", "DownDbl", "Up"},
       [](Bench&, TControl* c) { EXPECT_TRUE(static_cast<TTreeView*>(c)->Items()->GetFirstNode()->Expanded()); }},
      {"tree arrow", [](Bench& b) { auto* tv = Tree(b); return Made{tv, [tv] { return NodePoint(tv, "Alpha"); }}; }, kDown,
       {"Change:Alpha"}},
      // Panels click on their own.
      {"panel click", [](Bench& b) { return Centre(Put<TPanel>(b, 120, 40, 120, 40)); }, kLeftClick,
       {"Down", "Click", "Up"}},
      {"panel double click", [](Bench& b) { return Centre(Put<TPanel>(b, 120, 40, 120, 40)); }, kDoubleClick,
       {"Down", "Click", "Up", "DblClick", "DownDbl", "Up"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bench b;
    // Each case gets a fresh bench and form. The buttons at x 10 and x 310 are created before and
    // after the control under test, so the control sits between them.
    b.form = new TForm(Application);
    b.form->SetBounds(100, 100, 420, 260);
    b.before = Put<TButton>(b, 10, 40, 90, 26);
    Made m = c.make(b);
    b.after = Put<TButton>(b, 310, 40, 90, 26);
    b.form->Show();
    Pump();
    // The keyboard acts on the control with the focus.
    if (auto* w = dynamic_cast<TWinControl*>(m.control); w && c.input != kLeftClick && c.input != kDoubleClick &&
                                                         c.input != kRightClick) {
      w->SetFocus();
      Pump();
    } else {
      b.after->SetFocus();
      Pump();
    }
    // Watch runs only after focus has been set, and the log is cleared right after. This keeps
    // setup Enter, Exit or Change entries out of the comparison.
    b.Watch(m.control);
    b.log.clear();
    // at() is evaluated now, when the form is shown and item rectangles are valid.
    Apply(c.input, m.control, m.at());
    EXPECT_EQ(b.log, c.events);
    if (c.after) c.after(b, m.control);
    // Release and Pump, so the form is gone before the next case builds its own.
    b.form->Release();
    Pump();
    // Inputs of different cases are never one double click.
    std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 20));
  }
}

TEST_F(InputEvents, RadioButtonsCheckedByTheProgramClickOnlyTheCheckedOne) {
  std::vector<std::string> log;
  std::vector<TRadioButton*> radios;
  for (int i = 0; i < 3; ++i) {
    auto* r = new TRadioButton(form);
    r->SetParent(form);
    r->SetBounds(10, 10 + 24 * i, 120, 20);
    r->OnClick = TNotifyEvent::Func([&log, i](TObject*) { log.push_back("r" + std::to_string(i)); });
    radios.push_back(r);
  }
  // Checking radios[2] unchecks radios[0] without a click on radios[0]. That is why the log has
  // one entry for each of the two SetChecked calls that changed something.
  radios[0]->SetChecked(true);
  radios[2]->SetChecked(true);
  radios[2]->SetChecked(true);  // no change: no click
  EXPECT_EQ(log, (std::vector<std::string>{"r0", "r2"}));
  EXPECT_FALSE(radios[0]->Checked());
  // Only the checked button is a tab stop.
  EXPECT_FALSE(radios[0]->TabStop());
  EXPECT_TRUE(radios[2]->TabStop());
}

TEST_F(InputEvents, EditsEnteredByTheKeyboardSelectTheirText) {
  auto* first = new TEdit(form);
  first->SetParent(form);
  first->SetBounds(10, 10, 120, 22);
  auto* second = new TEdit(form);
  second->SetParent(form);
  second->SetBounds(10, 40, 120, 22);
  second->SetText("keyword");
  auto* third = new TEdit(form);
  third->SetParent(form);
  third->SetBounds(10, 70, 120, 22);
  third->SetText("kept");
  // second keeps its AutoSelect as created and shows its whole text selected on entry. third turns
  // it off and shows no selection.
  third->SetAutoSelect(false);
  first->SetFocus();
  Pump();
  // The focus starts on first, so each Tab moves it one edit further down.
  support::InjectKeyStroke(VK_TAB);
  Pump();
  ASSERT_TRUE(second->Focused());
  EXPECT_EQ(second->SelText(), "keyword");
  support::InjectKeyStroke(VK_TAB);
  Pump();
  ASSERT_TRUE(third->Focused());
  EXPECT_EQ(third->SelLength(), 0);
}

}  // namespace
