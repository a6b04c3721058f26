// Page controls, tab controls, status bars and tree views on a shown form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/ActnList.h"
#include "classlib/ComCtrls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "platform/controls/commctrl.h"
#include "platform/win/screen.h"

#include "support/form_test.h"

namespace {

// The using declaration keeps the base's ClickAt(control, x, y) visible next to the POINT
// overload, which would otherwise hide it.
class PagesTreeTest : public support::FormTest {
 protected:
  using FormTest::ClickAt;
  void ClickAt(TControl* c, POINT p) { FormTest::ClickAt(c, p.x, p.y); }
};

// A node class of the program's own.
class TCourseNode : public TTreeNode {
  TESS_CLASS(TCourseNode, TTreeNode)
 public:
  TCourseNode() = default;
};

TEST_F(PagesTreeTest, PageControlShowsTheChosenPageAndHidesHiddenTabs) {
  auto* pc = new TPageControl(form);
  pc->SetParent(form);
  pc->SetAlign(alClient);
  // tsFlatButtons turns into the window style TCS_FLATBUTTONS, which is checked below.
  pc->SetStyle(tsFlatButtons);
  std::vector<TTabSheet*> sheets;
  for (const char* caption : {"Catalogue", "Player", "Hidden", "Help"}) {
    auto* s = new TTabSheet(form);
    s->SetCaption(caption);
    s->SetPageControl(pc);
    sheets.push_back(s);
  }
  // A hidden tab still counts as a page: PageCount stays 4 while the tab control holds only 3
  // items.
  sheets[2]->SetTabVisible(false);
  Pump();
  EXPECT_TRUE(GetWindowLongPtrA(pc->Handle(), GWL_STYLE) & TCS_FLATBUTTONS);
  EXPECT_EQ(pc->PageCount(), 4);
  EXPECT_EQ(SendMessageA(pc->Handle(), TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(pc->ActivePage(), sheets[0]);
  EXPECT_TRUE(sheets[0]->Showing());
  EXPECT_FALSE(sheets[1]->Showing());
  // Help is page 3, but its TabIndex is 2 because the hidden page before it has no tab.
  EXPECT_EQ(sheets[3]->TabIndex(), 2);

  int changes = 0;
  pc->OnChange = TNotifyEvent::Func([&](TObject*) { ++changes; });
  // Clicking the third tab opens "Help": the hidden page has no tab.
  RECT tab{};
  // TCM_GETITEMRECT takes a tab index, so tab 2 is the Help page, not the hidden one.
  SendMessageA(pc->Handle(), TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&tab));
  ClickAt(pc, POINT{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
  EXPECT_EQ(pc->ActivePage(), sheets[3]);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(sheets[3]->Showing());
  EXPECT_FALSE(sheets[0]->Showing());
  // Pages fill the display area below the tabs.
  RECT display = pc->DisplayRect();
  EXPECT_EQ(sheets[3]->Top(), display.top);
  EXPECT_EQ(sheets[3]->Width(), display.right - display.left);
  EXPECT_GT(display.top, 0);

  // A program switch, and a page that refuses to be left.
  pc->SetActivePageIndex(1);
  EXPECT_TRUE(sheets[1]->Showing());
  // The handler refuses every switch, so SelectNextPage leaves page 1 active.
  pc->OnChanging = TTabChangingEvent::Func([](TObject*, bool& allow) { allow = false; });
  pc->SelectNextPage(true);
  EXPECT_EQ(pc->ActivePage(), sheets[1]);
  // Re-creating the window keeps the tabs.
  pc->SetStyle(tsTabs);
  EXPECT_EQ(SendMessageA(pc->Handle(), TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(pc->Handle(), TCM_GETCURSEL, 0, 0), 1);
}

TEST_F(PagesTreeTest, TabControlAndStatusBarKeepTheirTexts) {
  auto* tc = new TTabControl(form);
  tc->SetParent(form);
  tc->SetBounds(10, 10, 300, 100);
  for (const char* s : {"One", "Two", "Three"}) tc->Tabs()->Add(s);
  tc->SetTabIndex(2);
  // Moving the tabs to the bottom re-creates the window; the texts and index must survive.
  tc->SetTabPosition(tpBottom);  // re-created
  ASSERT_EQ(tc->Tabs()->Count(), 3);
  EXPECT_EQ(tc->Tabs()->Get(1), "Two");
  EXPECT_EQ(tc->TabIndex(), 2);

  auto* sb = new TStatusBar(form);
  sb->SetParent(form);
  sb->Panels()->Add()->SetWidth(120);
  sb->Panels()->Add();
  sb->Panels()->Items(0)->SetText("Ready");
  sb->Panels()->Items(1)->SetText("Lesson 3");
  char buf[64] = {};
  // Panel index 1 is the second panel; buf is long enough for its text.
  SendMessageA(sb->Handle(), SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "Lesson 3");
  // No SetAlign call was made, so the bar sits at the bottom of the form.
  EXPECT_EQ(sb->Top() + sb->Height(), form->ClientHeight());  // aligned at the bottom
  sb->SetSimplePanel(true);
  sb->SetSimpleText("Loading...");
  // With SimplePanel on, the text is stored in the simple part, read with SB_SIMPLEID.
  SendMessageA(sb->Handle(), SB_GETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "Loading...");
}

TEST(ApplicationWindow, HooksSeeItsCreationAndGoByTheirNumber) {
  // The window system is reset before and after the test, and the application lives in its own
  // scope so it is destroyed before the second reset.
  win::ResetWindowSystem();
  {
    TApplication app(nullptr);
    std::vector<std::string> first, second;
    auto record = [](std::vector<std::string>& log) {
      return [&log](TMessage& m) {
        if (m.Msg == WM_NCCREATE) log.push_back("nccreate");
        if (m.Msg == WM_CREATE) log.push_back("create");
        if (m.Msg == WM_USER) log.push_back("user");
        // Returning false passes the message on, so the next hook and the default handling still
        // see it.
        return false;
      };
    };
    // Both hooks are installed before the handle exists, so they see WM_NCCREATE and WM_CREATE
    // when Handle() creates the window.
    int a = app.HookMainWindow(record(first));
    int b = app.HookMainWindow(record(second));
    EXPECT_NE(a, b);
    HWND h = app.Handle();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(first, (std::vector<std::string>{"nccreate", "create"}));
    EXPECT_EQ(second, first);
    // The older hook goes; the newer one stays.
    app.UnhookMainWindow(a);
    SendMessageA(h, WM_USER, 0, 0);
    EXPECT_EQ(first, (std::vector<std::string>{"nccreate", "create"}));
    EXPECT_EQ(second, (std::vector<std::string>{"nccreate", "create", "user"}));
    app.UnhookMainWindow(b);
  }
  win::ResetWindowSystem();
}

TEST_F(PagesTreeTest, ActionUpdatesReachControlsTheFormParentsButDoesNotOwn) {
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  // Owned by nobody, parented two levels down.
  auto* stranger = new TButton(nullptr);
  stranger->SetParent(panel);
  auto* action = new TAction(form);
  int updates = 0;
  action->OnUpdate = TNotifyEvent::Func([&](TObject*) { ++updates; });
  stranger->SetAction(action);
  form->UpdateActions();
  EXPECT_EQ(updates, 1);
  // Nothing owns the button, so the test must free it.
  delete stranger;
}

TEST_F(PagesTreeTest, ApplicationHintsTravelAsHintActionsToTheStatusBar) {
  auto* sb = new TStatusBar(form);
  sb->SetParent(form);
  // AutoHint makes the bar show the application's hint, here in its simple panel.
  sb->SetAutoHint(true);
  sb->SetSimplePanel(true);
  char buf[64] = {};
  Application->SetHint("Plays the chosen video");
  SendMessageA(sb->Handle(), SB_GETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "Plays the chosen video");
  // A hook on the application window sees the action first and may keep it.
  std::vector<std::string> seen;
  Application->HookMainWindow([&](TMessage& m) {
    if (m.Msg != CM_ACTIONEXECUTE) return false;
    auto* a = reinterpret_cast<TBasicAction*>(m.LParam);
    if (!a->ClassNameIs("THintAction")) return false;
    seen.push_back(static_cast<THintAction*>(a)->Hint());
    // Setting Result to 1 and returning true keeps the action from reaching the status bar.
    m.Result = 1;
    return true;
  });
  Application->SetHint("Kept by the hook");
  Application->UnhookMainWindow();
  EXPECT_EQ(seen, (std::vector<std::string>{"Kept by the hook"}));
  SendMessageA(sb->Handle(), SB_GETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>(buf));
  // The hook kept the hint, so the bar still shows the first text.
  EXPECT_STREQ(buf, "Plays the chosen video");
  // OnHint takes the place of the action.
  int onHint = 0;
  Application->OnHint = TNotifyEvent::Func([&](TObject*) { ++onHint; });
  Application->SetHint("Third");
  EXPECT_EQ(onHint, 1);
  SendMessageA(sb->Handle(), SB_GETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>(buf));
  // With OnHint assigned, SetHint calls OnHint instead of sending the action, so the bar text
  // stays as before.
  EXPECT_STREQ(buf, "Plays the chosen video");
}

TEST_F(PagesTreeTest, TreeNodesCarryDataAndSurviveRecreation) {
  auto* tv = new TTreeView(form);
  tv->SetParent(form);
  tv->SetBounds(10, 10, 250, 300);
  int courseA = 1, courseB = 2;
  TTreeNodes* nodes = tv->Items();
  TTreeNode* root = nodes->AddChild(nullptr, "Courses");
  TTreeNode* b = nodes->AddChildObject(root, "Beta", &courseB);
  TTreeNode* a = nodes->AddChildObject(root, "Alpha", &courseA);
  nodes->AddChild(b, "Lesson 1");
  nodes->Add(root, "Archive");
  EXPECT_EQ(nodes->Count(), 5);
  // Items are listed depth first: Courses 0, Beta 1, Lesson 1 2, Alpha 3, and the root's sibling
  // Archive 4.
  EXPECT_EQ(nodes->Item(3), a);
  EXPECT_EQ(a->Data(), &courseA);
  EXPECT_EQ(a->Level(), 1);
  root->Expand(false);
  EXPECT_TRUE(root->Expanded());
  // AlphaSort moves Alpha ahead of Beta under the root, in the component and in the window, as the
  // next lines check.
  tv->AlphaSort();
  EXPECT_EQ(root->Item(0), a);
  auto firstChild = reinterpret_cast<HTREEITEM>(
      SendMessageA(tv->Handle(), TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root->ItemId())));
  EXPECT_EQ(firstChild, a->ItemId());

  // A click on a node selects it; the node is found at its place.
  std::vector<std::string> changed;
  tv->OnChange = TTVChangedEvent::Func([&](TObject*, TTreeNode* n) { changed.push_back(n ? n->Text() : "-"); });
  RECT r{};
  *reinterpret_cast<HTREEITEM*>(&r) = b->ItemId();
  SendMessageA(tv->Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
  POINT mid{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  EXPECT_EQ(tv->GetNodeAt(mid.x, mid.y), b);
  ClickAt(tv, mid);
  EXPECT_EQ(tv->Selected(), b);
  // Only one change is logged: the click selected Beta.
  EXPECT_EQ(changed, (std::vector<std::string>{"Beta"}));

  HWND old = tv->Handle();
  tv->SetShowLines(false);
  // Hiding the lines re-creates the window with a new handle; selection, expansion, texts and data
  // must be restored.
  EXPECT_NE(tv->Handle(), old);
  EXPECT_EQ(tv->Selected(), b);
  EXPECT_TRUE(root->Expanded());
  char text[32] = {};
  TVITEMA item;
  item.mask = TVIF_TEXT;
  item.hItem = a->ItemId();
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(tv->Handle(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(text, "Alpha");
  // After re-creation the node's ItemId is the new window's item, and GetNode maps it back to the
  // same node.
  EXPECT_EQ(nodes->GetNode(b->ItemId())->Data(), &courseB);

  b->Delete();
  // Deleting Beta removes its child Lesson 1 too: 5 nodes become 3, and Alpha is the root's only
  // child.
  EXPECT_EQ(nodes->Count(), 3);
  EXPECT_EQ(root->Count(), 1);
}

TEST_F(PagesTreeTest, LabelEditingAndTheNodeClassHook) {
  auto* tv = new TTreeView(form);
  tv->SetParent(form);
  tv->SetBounds(10, 10, 250, 300);
  // The handler picks the class each new node is created as.
  tv->OnCreateNodeClass = TTVCreateNodeClassEvent::Func([](TObject*, TClass& c) { c = TCourseNode::StaticClass(); });
  TTreeNode* n = tv->Items()->AddChild(nullptr, "Old name");
  EXPECT_TRUE(n->Is<TCourseNode>());
  std::vector<std::string> edited;
  tv->OnEdited = TTVEditedEvent::Func([&](TObject*, TTreeNode* node, AnsiString& s) {
    edited.push_back(node->Text() + " -> " + s);
    // The handler sees the old text on the node and the new one in s; changing s changes what is
    // stored, giving "New name!".
    s += "!";
  });
  tv->SetFocus();
  n->EditText();
  Pump();
  ASSERT_TRUE(tv->IsEditing());
  // The tree's edit control is where the new text is typed before Enter commits it.
  HWND edit = reinterpret_cast<HWND>(SendMessageA(tv->Handle(), TVM_GETEDITCONTROL, 0, 0));
  SetWindowTextA(edit, "New name");
  support::InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(edited, (std::vector<std::string>{"Old name -> New name"}));
  EXPECT_EQ(n->Text(), "New name!");
  // A read-only tree refuses editing.
  tv->SetReadOnly(true);
  n->EditText();
  Pump();
  EXPECT_FALSE(tv->IsEditing());
  tv->OnCreateNodeClass = TTVCreateNodeClassEvent::Func([](TObject*, TClass& c) { c = TObject::StaticClass(); });
  // TObject is not a node class, so creating a node with it throws EInvalidOperation.
  EXPECT_THROW(tv->Items()->AddChild(nullptr, "x"), EInvalidOperation);
}

}  // namespace
