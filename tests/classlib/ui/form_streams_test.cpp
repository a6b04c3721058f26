// Forms written to a form stream and read back: child controls re-created
// with their owner and parent, their published properties restored, event
// handlers found again by name among the reading form's published methods,
// and Loaded called once everything is in place.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classlib/ActnList.h"
#include "classlib/Buttons.h"
#include "classlib/ComCtrls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Menus.h"
#include "classlib/StdCtrls.h"
#include "platform/controls/commctrl.h"
#include "support/form_test.h"

namespace {

// A form with handlers a stream can name.
class TCourseForm : public TForm {
  TESS_CLASS(TCourseForm, TForm)
 public:
  explicit TCourseForm(TComponent* owner) : TForm(owner) {}
  // Publishes each handler under a name. When a stream is read, each handler name it holds is
  // looked up among these, so the reading form's own method gets bound, not the writer's. A method
  // that is left out here cannot be restored from a stream.
  static void DeclareProperties(TPropertyList& p) {
    p.Method<&TCourseForm::PlayClick>("PlayClick");
    p.Method<&TCourseForm::NameChange>("NameChange");
    p.Method<&TCourseForm::LessonsKeyDown>("LessonsKeyDown");
    p.Method<&TCourseForm::FormActivate>("FormActivate");
    p.Method<&TCourseForm::OpenExecute>("OpenExecute");
    p.Method<&TCourseForm::ExitClick>("ExitClick");
  }
  // Each of these handlers records its sender or its key, or bumps a counter, so a test can tell
  // which form's method ran and which control fired it.
  void OpenExecute(TObject* sender) { executed.push_back(sender); }
  void ExitClick(TObject* sender) { menuClicks.push_back(sender); }
  std::vector<TObject*> executed, menuClicks;
  void PlayClick(TObject* sender) { clicked.push_back(sender); }
  void NameChange(TObject*) { ++changes; }
  // Has the key-event signature (sender, key by reference, shift state), so it can only be bound
  // to OnKeyDown, not to a notify event.
  void LessonsKeyDown(TObject*, WORD& key, TShiftState) { keys.push_back(key); }
  void FormActivate(TObject*) { ++activations; }
  std::vector<TObject*> clicked;
  std::vector<WORD> keys;
  int changes = 0, activations = 0;
};

// The same handler names with other signatures.
class TMismatchForm : public TForm {
  TESS_CLASS(TMismatchForm, TForm)
 public:
  explicit TMismatchForm(TComponent* owner) : TForm(owner) {}
  // Publishes the same names as TCourseForm. FormActivate fits OnActivate, but PlayClick has the
  // key-event signature, so a stream that names PlayClick for a button's OnClick cannot be bound
  // to it.
  static void DeclareProperties(TPropertyList& p) {
    p.Method<&TMismatchForm::FormActivate>("FormActivate");
    p.Method<&TMismatchForm::PlayClick>("PlayClick");
  }
  void FormActivate(TObject*) {}
  void PlayClick(TObject*, WORD&, TShiftState) {}
};

// A panel that notes what it saw when Loaded ran.
class TProbePanel : public TPanel {
  TESS_CLASS(TProbePanel, TPanel)
 public:
  explicit TProbePanel(TComponent* owner) : TPanel(owner) {}
  // Records what the panel sees when Loaded runs: whether csLoading is still set, how many child
  // controls it holds and who its parent is. It then calls the base so the normal end of loading
  // still happens.
  void Loaded() override {
    ++loadedCalls;
    loadingInLoaded = ComponentState().Contains(csLoading);
    childrenInLoaded = ControlCount();
    parentInLoaded = Parent();
    TPanel::Loaded();
  }
  // childrenInLoaded starts at -1, so a Loaded that never ran can be told apart from one that saw
  // no children.
  int loadedCalls = 0, childrenInLoaded = -1;
  bool loadingInLoaded = false;
  TWinControl* parentInLoaded = nullptr;
};

struct Registered {
  Registered() {
    // The reader makes components from the class names written in the stream, so every class these
    // tests write must be registered before any read. The namespace-scope object below does this
    // once, during static initialisation, before any test body runs.
    RegisterClasses({TCourseForm::StaticClass(), TProbePanel::StaticClass(), TButton::StaticClass(),
                     TEdit::StaticClass(), TLabel::StaticClass(), TListBox::StaticClass(), TMemo::StaticClass(),
                     TCheckBox::StaticClass(), TComboBox::StaticClass(), TSpeedButton::StaticClass(),
                     TBitBtn::StaticClass(), TTimer::StaticClass(), TGroupBox::StaticClass(),
                     TPageControl::StaticClass(), TTabSheet::StaticClass(), TTabControl::StaticClass(),
                     TStatusBar::StaticClass(), TRadioGroup::StaticClass(), TTrackBar::StaticClass(),
                     TMainMenu::StaticClass(), TPopupMenu::StaticClass(), TMenuItem::StaticClass(),
                     TActionList::StaticClass(), TAction::StaticClass(), TTreeView::StaticClass(), TImage::StaticClass()});
  }
};
const Registered registered;

// Creates a T owned by owner, names it and parents it. The RECT fields are passed to SetBounds as
// left, top, width and height, not as right and bottom. For example, {8, 130, 180, 100} gives a
// control at (8, 130) that is 180 wide and 100 high.
template <class T>
T* Put(TComponent* owner, TWinControl* parent, const char* name, RECT r) {
  auto* c = new T(owner);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(r.left, r.top, r.right, r.bottom);
  return c;
}

class FormStreamsTest : public support::FormTest {
 protected:
  // A form with controls nested two deep and one non-visual component.
  TCourseForm* Build() {
    // Owned by Application. Because of that, a copy made while this form still exists gets the
    // name CourseForm_1.
    auto* f = new TCourseForm(Application);
    f->SetName("CourseForm");
    f->SetCaption("Courses");
    f->SetBounds(120, 80, 420, 340);
    // Bound by method, so the stream can write the handler name FormActivate.
    f->OnActivate = TNotifyEvent::Bind<&TCourseForm::FormActivate>(f);
    // The probe panel gets three children (Options, NameEdit and Title), which is the count its
    // Loaded is expected to see.
    auto* panel = Put<TProbePanel>(f, f, "TopPanel", {0, 0, 400, 120});
    panel->SetAlign(alTop);
    panel->SetCaption("");
    panel->SetColor(clTeal);
    auto* group = Put<TGroupBox>(f, panel, "Options", {200, 4, 190, 100});
    group->SetCaption("Options");
    // PlayButton sits in Options, which sits in TopPanel: controls nested two deep.
    auto* play = Put<TButton>(f, group, "PlayButton", {10, 20, 80, 25});
    play->SetCaption("&Play");
    play->OnClick = TNotifyEvent::Bind<&TCourseForm::PlayClick>(f);
    auto* name = Put<TEdit>(f, panel, "NameEdit", {8, 8, 150, 22});
    name->SetText("Tessivo");
    name->OnChange = TNotifyEvent::Bind<&TCourseForm::NameChange>(f);
    auto* label = Put<TLabel>(f, panel, "Title", {8, 40, 120, 20});
    label->SetCaption("Lessons:");
    // Setting any font property here makes the label's font its own, so ParentFont turns false and
    // the font is written. NameEdit's font is left alone and keeps following its parent.
    label->Font()->SetName("DejaVu Serif");
    label->Font()->SetStyle({fsBold});
    label->Font()->SetColor(clMaroon);
    auto* lessons = Put<TListBox>(f, f, "Lessons", {8, 130, 180, 100});
    for (const char* s : {"Welcome", "Setup", "First steps"}) lessons->Items()->Add(s);
    lessons->SetItemIndex(1);
    lessons->OnKeyDown = TKeyEvent::Bind<&TCourseForm::LessonsKeyDown>(f);
    // A handler that has no name cannot be written.
    lessons->OnClick = TNotifyEvent::Func([](TObject*) {});
    auto* notes = Put<TMemo>(f, f, "Notes", {200, 130, 200, 80});
    notes->Lines()->Add("first line");
    notes->Lines()->Add("second line");
    auto* subs = Put<TCheckBox>(f, f, "Subtitles", {200, 220, 150, 20});
    subs->SetCaption("Subtitles");
    subs->SetChecked(true);
    subs->SetEnabled(false);
    auto* source = Put<TComboBox>(f, f, "Source", {8, 240, 150, 22});
    source->SetStyle(csDropDownList);
    for (const char* s : {"Online", "Local", "Both"}) source->Items()->Add(s);
    source->SetItemIndex(2);
    auto* hidden = Put<TButton>(f, f, "Hidden", {300, 240, 60, 25});
    hidden->SetVisible(false);
    // Left (i = 0, at x 200) and Right (i = 1, at x 230) share group index 4. Only Right is set
    // down, so after reading Right must be down and Left up.
    for (int i = 0; i < 2; ++i) {
      auto* sb = Put<TSpeedButton>(f, f, i ? "Right" : "Left", {200 + 30 * i, 250, 25, 25});
      sb->SetGroupIndex(4);
      if (i) sb->SetDown(true);
    }
    auto* ok = Put<TBitBtn>(f, f, "OkButton", {300, 280, 90, 28});
    // The kind is set before the caption, so the stream holds "Accept". On reading, the kind still
    // brings its glyph.
    ok->SetKind(bkOK);
    ok->SetCaption("Accept");
    // A non-visual component: owned by the form but with no parent. It can only come back through
    // ownership.
    auto* timer = new TTimer(f);
    timer->SetName("Ticker");
    timer->SetInterval(250);
    timer->SetEnabled(false);
    return f;
  }
  // Serialises c with everything it owns into one string. Later tests compare this string byte for
  // byte.
  static std::string Write(TComponent* c) {
    TStringStream s;
    s.WriteComponent(c);
    return s.DataString();
  }
};

TEST_F(FormStreamsTest, ControlsComeBackWithTheirParentsPropertiesAndHandlers) {
  TCourseForm* original = Build();
  std::string bytes = Write(original);

  // Read into a form that already exists. ReadComponent fills this instance and returns it rather
  // than making a new one.
  auto* copy = new TCourseForm(Application);
  TStringStream in(bytes);
  ASSERT_EQ(in.ReadComponent(copy), copy);
  EXPECT_EQ(copy->Name(), "CourseForm_1") << "a second instance under the same owner";
  EXPECT_EQ(copy->Caption(), "Courses");
  EXPECT_EQ(copy->BoundsRect().left, 120);
  EXPECT_EQ(copy->Width(), 420);
  // Equal counts show that each owned component was re-created once under the copy.
  ASSERT_EQ(copy->ComponentCount(), original->ComponentCount());

  // Owner and parent of each control.
  struct Where { const char* name; const char* parent; };
  // Each pair gives a control and its expected parent. The name CourseForm stands for the copy
  // itself, because the copy is named CourseForm_1 and FindComponent would not find it by that
  // name.
  for (Where w : {Where{"TopPanel", "CourseForm"}, Where{"Options", "TopPanel"}, Where{"PlayButton", "Options"},
                  Where{"NameEdit", "TopPanel"}, Where{"Title", "TopPanel"}, Where{"Lessons", "CourseForm"},
                  Where{"OkButton", "CourseForm"}, Where{"Right", "CourseForm"}}) {
    // FindComponent gives null for a missing name, and dynamic_cast keeps it null, so the ASSERT
    // reports the name instead of crashing.
    auto* c = dynamic_cast<TControl*>(copy->FindComponent(w.name));
    ASSERT_NE(c, nullptr) << w.name;
    EXPECT_EQ(c->Owner(), copy) << w.name;
    ASSERT_NE(c->Parent(), nullptr) << w.name;
    EXPECT_EQ(c->Parent(), std::string(w.parent) == "CourseForm" ? copy : copy->FindComponent(w.parent)) << w.name;
    // This is safe because every name in the list was built as a control in Build.
    auto* o = static_cast<TControl*>(original->FindComponent(w.name));
    EXPECT_EQ(c->ClassType(), o->ClassType()) << w.name;
    EXPECT_EQ(c->BoundsRect().left, o->BoundsRect().left) << w.name;
    EXPECT_EQ(c->BoundsRect().top, o->BoundsRect().top) << w.name;
    EXPECT_EQ(c->Width(), o->Width()) << w.name;
    EXPECT_EQ(c->Height(), o->Height()) << w.name;
  }
  auto find = [&](const char* n) { return copy->FindComponent(n); };
  auto* panel = static_cast<TProbePanel*>(find("TopPanel"));
  EXPECT_EQ(panel->Align(), alTop);
  EXPECT_EQ(panel->Color(), clTeal);
  EXPECT_EQ(static_cast<TButton*>(find("PlayButton"))->Caption(), "&Play");
  EXPECT_EQ(static_cast<TEdit*>(find("NameEdit"))->Text(), "Tessivo");
  auto* label = static_cast<TLabel*>(find("Title"));
  EXPECT_EQ(label->Caption(), "Lessons:");
  EXPECT_FALSE(label->ParentFont());
  EXPECT_EQ(label->Font()->Name(), "DejaVu Serif");
  EXPECT_EQ(label->Font()->Style(), TFontStyles{fsBold});
  EXPECT_EQ(label->Font()->Color(), clMaroon);
  // NameEdit's font was never touched, so nothing of it is written and ParentFont stays true after
  // reading.
  EXPECT_TRUE(static_cast<TEdit*>(find("NameEdit"))->ParentFont()) << "the parent's font is not written";
  auto* lessons = static_cast<TListBox*>(find("Lessons"));
  ASSERT_EQ(lessons->Items()->Count(), 3);
  EXPECT_EQ(lessons->Items()->Get(2), "First steps");
  EXPECT_EQ(lessons->ItemIndex(), 1);
  auto* notes = static_cast<TMemo*>(find("Notes"));
  ASSERT_EQ(notes->Lines()->Count(), 2);
  EXPECT_EQ(notes->Lines()->Get(1), "second line");
  auto* subs = static_cast<TCheckBox*>(find("Subtitles"));
  EXPECT_TRUE(subs->Checked());
  EXPECT_FALSE(subs->Enabled());
  auto* source = static_cast<TComboBox*>(find("Source"));
  EXPECT_EQ(source->Style(), csDropDownList);
  EXPECT_EQ(source->ItemIndex(), 2);
  EXPECT_FALSE(static_cast<TButton*>(find("Hidden"))->Visible());
  EXPECT_TRUE(static_cast<TSpeedButton*>(find("Right"))->Down());
  EXPECT_FALSE(static_cast<TSpeedButton*>(find("Left"))->Down());
  auto* ok = static_cast<TBitBtn*>(find("OkButton"));
  EXPECT_EQ(ok->Kind(), bkOK);
  EXPECT_EQ(ok->Caption(), "Accept") << "the stream's caption, not the kind's";
  EXPECT_FALSE(ok->Glyph()->Empty()) << "the kind brings its glyph";
  auto* timer = static_cast<TTimer*>(find("Ticker"));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->Interval(), 250u);
  EXPECT_FALSE(timer->Enabled());

  // Handlers point at the reading form's own methods.
  static_cast<TButton*>(find("PlayButton"))->Click();
  // One click reached the copy and none reached the original: the stream named PlayClick, and the
  // name was found on the reading form.
  ASSERT_EQ(copy->clicked.size(), 1u);
  EXPECT_EQ(copy->clicked[0], find("PlayButton"));
  EXPECT_TRUE(original->clicked.empty());
  WORD key = VK_DOWN;
  // Calls the event directly with VK_DOWN. The bound LessonsKeyDown appends the key.
  lessons->OnKeyDown(lessons, key, {});
  EXPECT_EQ(copy->keys, std::vector<WORD>{VK_DOWN});
  EXPECT_FALSE(bool(lessons->OnClick)) << "an unnamed handler is not written";
  EXPECT_TRUE(bool(copy->OnActivate));

  // Loaded ran once, after the children were read, while still loading.
  EXPECT_EQ(panel->loadedCalls, 1);
  EXPECT_TRUE(panel->loadingInLoaded);
  // The three children were already in place when Loaded ran, and the copy was already the panel's
  // parent.
  EXPECT_EQ(panel->childrenInLoaded, 3);
  EXPECT_EQ(panel->parentInLoaded, copy);
  // csLoading is cleared once the whole read is done, after Loaded.
  EXPECT_FALSE(panel->ComponentState().Contains(csLoading));

  // Written again under the original's name, the copy gives the same stream.
  original->Free();
  // The original is freed first, so the copy alone carries the name CourseForm under Application.
  // Writing it then has to give exactly the bytes the original gave.
  copy->SetName("CourseForm");
  EXPECT_EQ(Write(copy), bytes);

  // The windows follow the parents, and typing reaches the named handler.
  copy->Show();
  // Handles the messages queued by Show, so the native windows exist before they are checked.
  Pump();
  auto* edit = static_cast<TEdit*>(find("NameEdit"));
  // The native window tree follows the Parent chain that was read: the edit's window is a child of
  // the panel's window.
  EXPECT_EQ(GetParent(edit->Handle()), panel->Handle());
  EXPECT_EQ(GetParent(static_cast<TWinControl*>(find("PlayButton"))->Handle()),
            static_cast<TWinControl*>(find("Options"))->Handle());
  // Changes are counted from here, so change events fired while the windows were being made do not
  // count.
  int before = copy->changes;
  edit->SetText("Tessivo 2");
  EXPECT_EQ(copy->changes, before + 1);
  // Showing the form activates it, which runs the FormActivate that was bound by name on reading.
  EXPECT_GE(copy->activations, 1);
}

TEST_F(FormStreamsTest, ADescendentWritesOnlyTheHandlersItChanged) {
  TCourseForm* ancestor = Build();
  // The derived form is read from the ancestor's stream, so it carries the same handler names,
  // each bound to its own form.
  std::string bytes = Write(ancestor);
  auto* derived = new TCourseForm(Application);
  TStringStream in(bytes);
  in.ReadComponent(derived);
  auto written = [&] {
    TStringStream out;
    // Writes only what differs between derived and ancestor.
    out.WriteDescendent(derived, ancestor);
    return out.DataString();
  };
  // The same handlers (each bound to its own form) are not written again.
  std::string same = written();
  // Handlers are compared by name, not by bound object. The same names on two different forms
  // count as equal, so neither name shows up.
  EXPECT_EQ(same.find("PlayClick"), std::string::npos);
  EXPECT_EQ(same.find("NameChange"), std::string::npos);
  // A handler taken away is written as nil; one moved to another event by its name.
  auto* play = static_cast<TButton*>(derived->FindComponent("PlayButton"));
  auto* name = static_cast<TEdit*>(derived->FindComponent("NameEdit"));
  // Clearing OnClick makes the descendent write PlayButton's OnClick as nil. Binding NameEdit's
  // OnClick to PlayClick makes it write that name, which is why changed contains PlayClick.
  play->OnClick = nullptr;
  name->OnClick = TNotifyEvent::Bind<&TCourseForm::PlayClick>(derived);
  std::string changed = written();
  EXPECT_NE(changed.find("PlayClick"), std::string::npos);
  // The full stream is read first, and then the delta on top of it into the same instance. The
  // second read updates the components already there.
  auto* again = new TCourseForm(Application);
  TStringStream full(bytes);
  full.ReadComponent(again);
  TStringStream delta(changed);
  delta.ReadComponent(again);
  EXPECT_FALSE(bool(static_cast<TButton*>(again->FindComponent("PlayButton"))->OnClick));
  static_cast<TEdit*>(again->FindComponent("NameEdit"))->Click();
  // NameEdit's click now runs PlayClick, which records one sender.
  EXPECT_EQ(again->clicked.size(), 1u);
}

TEST_F(FormStreamsTest, PagesMenusActionsAndCommonControls) {
  auto* f = new TCourseForm(Application);
  f->SetName("MainForm");
  f->SetBounds(50, 50, 600, 450);
  auto* menu = new TMainMenu(f);
  menu->SetName("MainMenu1");
  auto* file = new TMenuItem(f);
  file->SetName("FileMenu");
  file->SetCaption("&File");
  // Nesting comes from Add, while ownership stays with the form. Both have to survive reading.
  menu->Items()->Add(file);
  auto* open = new TMenuItem(f);
  open->SetName("OpenItem");
  file->Add(open);
  auto* exit = new TMenuItem(f);
  exit->SetName("ExitItem");
  exit->SetCaption("E&xit");
  exit->SetShortCut(ShortCut('Q', {ssCtrl}));
  exit->OnClick = TNotifyEvent::Bind<&TCourseForm::ExitClick>(f);
  file->Add(exit);
  f->SetMenu(menu);
  auto* popup = new TPopupMenu(f);
  popup->SetName("ListMenu");
  auto* refresh = new TMenuItem(f);
  refresh->SetName("RefreshItem");
  refresh->SetCaption("Refresh");
  popup->Items()->Add(refresh);
  auto* actions = new TActionList(f);
  actions->SetName("Actions");
  auto* openAction = new TAction(f);
  openAction->SetName("OpenAction");
  openAction->SetCaption("&Open...");
  openAction->SetActionList(actions);
  openAction->OnExecute = TNotifyEvent::Bind<&TCourseForm::OpenExecute>(f);
  // OpenItem gets no caption of its own. It takes "&Open..." from the action, and the test checks
  // this after reading.
  open->SetAction(openAction);

  auto* pages = Put<TPageControl>(f, f, "Pages", {0, 0, 580, 300});
  const char* names[] = {"LessonsPage", "NotesPage", "SecretPage"};
  for (int i = 0; i < 3; ++i) {
    auto* sheet = new TTabSheet(f);
    sheet->SetName(names[i]);
    sheet->SetCaption(i == 0 ? "Lessons" : i == 1 ? "Notes" : "Secret");
    // Each sheet joins the page control in loop order, so Pages(i) must come back named names[i].
    sheet->SetPageControl(pages);
  }
  // The hidden tab leaves three pages but only two native tabs, as the TCM_GETITEMCOUNT check
  // expects.
  static_cast<TTabSheet*>(f->FindComponent("SecretPage"))->SetTabVisible(false);
  auto* openButton = Put<TButton>(f, static_cast<TTabSheet*>(f->FindComponent("NotesPage")), "OpenButton",
                                  {10, 10, 90, 25});
  // Through the action, a click on the button runs OpenExecute with the action as sender.
  openButton->SetAction(openAction);
  openButton->SetPopupMenu(popup);
  pages->SetActivePage(static_cast<TTabSheet*>(f->FindComponent("NotesPage")));
  auto* tabs = Put<TTabControl>(f, f, "Languages", {0, 300, 300, 60});
  for (const char* s : {"English", "Chinese"}) tabs->Tabs()->Add(s);
  tabs->SetTabIndex(1);
  auto* sources = Put<TRadioGroup>(f, f, "Sources", {310, 300, 200, 80});
  sources->SetCaption("Source");
  for (const char* s : {"Online", "Local"}) sources->Items()->Add(s);
  sources->SetItemIndex(1);
  auto* volume = Put<TTrackBar>(f, f, "Volume", {0, 360, 200, 30});
  volume->SetMax(20);
  volume->SetPosition(13);
  // No Put here because the bar is given no bounds. Its panels form a collection: the first is 120
  // wide, the second keeps its default width.
  auto* status = new TStatusBar(f);
  status->SetName("Status");
  status->SetParent(f);
  status->Panels()->Add()->SetWidth(120);
  status->Panels()->Add();
  status->Panels()->Items(0)->SetText("Ready");
  status->Panels()->Items(1)->SetText("Lesson 2");

  std::string bytes = Write(f);
  auto* copy = new TCourseForm(Application);
  TStringStream in(bytes);
  in.ReadComponent(copy);
  auto find = [&](const char* n) { return copy->FindComponent(n); };

  // Menus: items nested as they were, the menu bar in place, handlers by name.
  auto* cmenu = static_cast<TMainMenu*>(find("MainMenu1"));
  ASSERT_NE(cmenu, nullptr);
  EXPECT_EQ(copy->Menu(), cmenu);
  ASSERT_EQ(cmenu->Items()->Count(), 1);
  TMenuItem* cfile = cmenu->Items()->Items(0);
  EXPECT_EQ(cfile, find("FileMenu"));
  ASSERT_EQ(cfile->Count(), 2);
  EXPECT_EQ(cfile->Items(1)->Caption(), "E&xit");
  EXPECT_EQ(cfile->Items(1)->ShortCut(), ShortCut('Q', {ssCtrl}));
  // Clicking the read Exit item must reach the copy's ExitClick, with ExitItem as sender.
  cfile->Items(1)->Click();
  EXPECT_EQ(copy->menuClicks, std::vector<TObject*>{find("ExitItem")});
  auto* cpopup = static_cast<TPopupMenu*>(find("ListMenu"));
  ASSERT_EQ(cpopup->Items()->Count(), 1);
  EXPECT_EQ(cpopup->Items()->Items(0)->Caption(), "Refresh");

  // Actions in their list, linked to a menu item and a button.
  auto* cactions = static_cast<TActionList*>(find("Actions"));
  ASSERT_EQ(cactions->ActionCount(), 1);
  auto* copen = static_cast<TAction*>(find("OpenAction"));
  EXPECT_EQ(cactions->Actions(0), copen);
  EXPECT_EQ(static_cast<TMenuItem*>(find("OpenItem"))->Action(), copen);
  EXPECT_EQ(static_cast<TMenuItem*>(find("OpenItem"))->Caption(), "&Open...");
  auto* cbutton = static_cast<TButton*>(find("OpenButton"));
  EXPECT_EQ(cbutton->Action(), copen);
  EXPECT_EQ(cbutton->PopupMenu(), cpopup);
  cbutton->Click();
  EXPECT_EQ(copy->executed, std::vector<TObject*>{copen});

  // Pages: each sheet a page again, the hidden tab hidden, the active page shown.
  auto* cpages = static_cast<TPageControl*>(find("Pages"));
  ASSERT_EQ(cpages->PageCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cpages->Pages(i)->Name(), names[i]);
  EXPECT_FALSE(cpages->Pages(2)->TabVisible());
  EXPECT_EQ(cpages->ActivePage(), find("NotesPage"));
  EXPECT_EQ(cbutton->Parent(), find("NotesPage"));
  // Asks the native tab control directly. SecretPage's hidden tab gives a count of 2 for the 3
  // pages.
  EXPECT_EQ(SendMessageA(cpages->Handle(), TCM_GETITEMCOUNT, 0, 0), 2);
  auto* ctabs = static_cast<TTabControl*>(find("Languages"));
  ASSERT_EQ(ctabs->Tabs()->Count(), 2);
  EXPECT_EQ(ctabs->Tabs()->Get(1), "Chinese");
  EXPECT_EQ(ctabs->TabIndex(), 1);
  auto* csources = static_cast<TRadioGroup*>(find("Sources"));
  ASSERT_EQ(csources->Items()->Count(), 2);
  EXPECT_EQ(csources->ItemIndex(), 1);
  EXPECT_TRUE(csources->Buttons(1)->Checked());
  EXPECT_EQ(static_cast<TTrackBar*>(find("Volume"))->Max(), 20);
  EXPECT_EQ(static_cast<TTrackBar*>(find("Volume"))->Position(), 13);
  auto* cstatus = static_cast<TStatusBar*>(find("Status"));
  ASSERT_EQ(cstatus->Panels()->Count(), 2);
  EXPECT_EQ(cstatus->Panels()->Items(0)->Width(), 120);
  EXPECT_EQ(cstatus->Panels()->Items(1)->Text(), "Lesson 2");
  // Menu items, actions and sheets can be reached both through their owner and through their
  // container. Equal counts show that none was made twice.
  EXPECT_EQ(copy->ComponentCount(), f->ComponentCount()) << "nothing read twice";
}

TEST_F(FormStreamsTest, TreeNodesTravelWithTheirShape) {
  auto* f = new TCourseForm(Application);
  f->SetName("TreeForm");
  auto* tree = Put<TTreeView>(f, f, "Courses", {10, 10, 200, 200});
  // AddChild with nullptr adds a top-level node. In depth-first order the nodes are: 0 Courses, 1
  // Web development, 2 HTML basics, 3 the wide-text node, 4 Photography, 5 the empty node.
  TTreeNode* root = tree->Items()->AddChild(nullptr, "Courses");
  TTreeNode* web = tree->Items()->AddChild(root, "Web development");
  tree->Items()->AddChild(web, "HTML basics")->SetImageIndex(3);
  // Both sides use the same WideToAnsi conversion, so the check is about the text travelling
  // unchanged.
  tree->Items()->AddChild(web, WideToAnsi(u"样式表"));
  tree->Items()->AddChild(root, "Photography")->SetSelectedIndex(5);
  tree->Items()->AddChild(nullptr, "");
  // Expand(false) opens only the root, so Web development must come back collapsed.
  root->Expand(false);
  tree->SetShowLines(false);
  std::string bytes = Write(f);
  auto* copy = new TCourseForm(Application);
  TStringStream in(bytes);
  in.ReadComponent(copy);
  auto* ctree = static_cast<TTreeView*>(copy->FindComponent("Courses"));
  ASSERT_NE(ctree, nullptr);
  EXPECT_FALSE(ctree->ShowLines());
  // An image or selected index of -1 means none was set. Index 3 is left out here and its text is
  // checked on its own below.
  struct Case { int index; const char* text; int level, image, selected; };
  const Case cases[] = {{0, "Courses", 0, -1, -1}, {1, "Web development", 1, -1, -1}, {2, "HTML basics", 2, 3, -1},
                        {4, "Photography", 1, -1, 5}, {5, "", 0, -1, -1}};
  ASSERT_EQ(ctree->Items()->Count(), 6);
  for (const Case& c : cases) {
    TTreeNode* n = ctree->Items()->Item(c.index);
    EXPECT_EQ(n->Text(), c.text) << c.index;
    EXPECT_EQ(n->Level(), c.level) << c.index;
    EXPECT_EQ(n->ImageIndex(), c.image) << c.index;
    EXPECT_EQ(n->SelectedIndex(), c.selected) << c.index;
  }
  EXPECT_EQ(ctree->Items()->Item(3)->Text(), WideToAnsi(u"样式表"));
  EXPECT_TRUE(ctree->Items()->Item(0)->Expanded());
  EXPECT_FALSE(ctree->Items()->Item(1)->Expanded());
  // A damaged node block fails as a read error, not as a crash or a huge allocation.
  std::string damaged = bytes;
  size_t at = damaged.find("Items.Data");
  ASSERT_NE(at, std::string::npos);
  // Past the name, the value tag and the block length: the root count.
  size_t count = at + 10 + 1 + 4;
  // Overwrites the four count bytes. The read must then stop with EReadError rather than trust the
  // count.
  damaged[count] = '\xFF';
  damaged[count + 1] = '\xFF';
  damaged[count + 2] = '\xFF';
  damaged[count + 3] = '\x7F';
  auto* broken = new TCourseForm(Application);
  TStringStream bad(damaged);
  EXPECT_THROW(bad.ReadComponent(broken), EReadError);
}

TEST_F(FormStreamsTest, GlyphsTravelAsImages) {
  auto* f = new TCourseForm(Application);
  f->SetName("GlyphForm");
  auto* sb = Put<TSpeedButton>(f, f, "Tool", {10, 10, 40, 40});
  // The test keeps ownership of its bitmap through unique_ptr.
  std::unique_ptr<TBitmap> g(new TBitmap());
  g->SetPixelFormat(pf24bit);
  // 32 x 16 is two 16-pixel squares, so the read button must report two glyphs.
  g->SetSize(32, 16);
  g->Canvas()->Brush()->SetColor(clLime);
  g->Canvas()->FillRect(RECT{0, 0, 32, 16});
  g->Canvas()->Brush()->SetColor(clRed);
  // A red square over 4..12 on a lime ground, so pixel (8, 8) is red and the bottom-left pixel is
  // lime.
  g->Canvas()->FillRect(RECT{4, 4, 12, 12});
  sb->SetGlyph(g.get());
  sb->SetLayout(blGlyphTop);
  std::string bytes = Write(f);
  auto* copy = new TCourseForm(Application);
  TStringStream in(bytes);
  in.ReadComponent(copy);
  auto* tool = static_cast<TSpeedButton*>(copy->FindComponent("Tool"));
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->Glyph()->Width(), 32);
  EXPECT_EQ(tool->NumGlyphs(), 2);
  EXPECT_EQ(tool->Layout(), blGlyphTop);
  EXPECT_EQ(tool->Glyph()->Canvas()->Pixel(8, 8), clRed);
  // A picture of an image component travels with its kind.
  auto* img = Put<TImage>(f, f, "Logo", {60, 10, 40, 40});
  img->Picture()->Bitmap()->SetSize(40, 40);
  img->Picture()->Bitmap()->Canvas()->Brush()->SetColor(clBlue);
  img->Picture()->Bitmap()->Canvas()->FillRect(RECT{0, 0, 40, 40});
  img->SetStretch(true);
  TStringStream again(Write(f));
  auto* third = new TCourseForm(Application);
  again.ReadComponent(third);
  auto* logo = static_cast<TImage*>(third->FindComponent("Logo"));
  ASSERT_NE(logo, nullptr);
  ASSERT_NE(logo->Picture()->Graphic(), nullptr);
  // The picture comes back holding a bitmap, the same kind that was written.
  EXPECT_TRUE(logo->Picture()->Graphic()->Is<TBitmap>());
  EXPECT_EQ(logo->Picture()->Width(), 40);
  EXPECT_TRUE(logo->Stretch());
  EXPECT_EQ(logo->Picture()->Bitmap()->Canvas()->Pixel(20, 20), clBlue);
  third->Free();

  // Drawn: the read image, without its ground.
  copy->SetBounds(100, 100, 200, 200);
  copy->Show();
  Pump();
  // Centred in the 38 x 38 inside of the edge: the image at (12, 12), its red square at (16, 16).
  EXPECT_EQ(At(tool, 20, 20), RGB(255, 0, 0));
  EXPECT_EQ(At(tool, 13, 13), ColorToRGB(clBtnFace));
}

TEST_F(FormStreamsTest, HandlersTheReadingFormCannotGiveAreErrors) {
  TCourseForm* original = Build();
  std::string bytes = Write(original);
  struct Case { TForm* reader; const char* message; };
  auto* plain = new TForm(Application);
  auto* mismatch = new TMismatchForm(Application);
  // Each reader gets a fresh stream over the same bytes. A plain TForm publishes no FormActivate
  // at all. The mismatch form has PlayClick, but with a signature that does not fit OnClick.
  for (Case c : {Case{plain, "Method FormActivate not found"}, Case{mismatch, "Method PlayClick does not fit"}}) {
    TStringStream in(bytes);
    try {
      in.ReadComponent(c.reader);
      // Reached only if the read did not throw.
      ADD_FAILURE() << "no error for " << c.reader->ClassName();
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
    }
  }
  // A reader told to go on leaves those events empty and reads the rest.
  auto* lenient = new TMismatchForm(Application);
  TStringStream in(bytes);
  // A TReader is used directly so an OnError handler can be attached.
  TReader reader(&in);
  std::vector<std::string> errors;
  // Collects each message and marks it handled. The reader then leaves that event empty and goes
  // on with the rest of the stream.
  reader.OnError = TEvent<void(TReader*, const AnsiString&, bool&)>::Func(
      [&](TReader*, const AnsiString& message, bool& handled) {
        errors.push_back(message);
        handled = true;
      });
  reader.ReadRootComponent(lenient);
  EXPECT_FALSE(errors.empty());
  auto* play = dynamic_cast<TButton*>(lenient->FindComponent("PlayButton"));
  ASSERT_NE(play, nullptr);
  // The unfit handler is left empty, while the caption and the list items after it were still
  // read.
  EXPECT_FALSE(bool(play->OnClick));
  EXPECT_EQ(play->Caption(), "&Play");
  EXPECT_EQ(static_cast<TListBox*>(lenient->FindComponent("Lessons"))->Items()->Count(), 3);
}

}  // namespace
