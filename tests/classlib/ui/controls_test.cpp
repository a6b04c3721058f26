// Controls, forms and the application object through the real window system:
// windows are created, shown, activated, clicked and typed into with
// injected input, and the loop runs as a program's would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/ActnList.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "platform/win/screen.h"
#include "support/ui_input.h"

namespace {

class UiTest : public ::testing::Test {
 protected:
  // Each test starts from a fresh window system and forms layer. Message boxes are redirected into
  // boxes as "caption: text" and answered with 1, so no dialog blocks.
  void SetUp() override {
    win::ResetWindowSystem();
    InitForms();
    TApplication::SetMessageBoxFunction([this](HWND, const AnsiString& text, const AnsiString& caption, UINT) {
      boxes.push_back(caption + ": " + text);
      return 1;
    });
  }
  // Undoes SetUp in reverse, so no hook or window is carried into the next test.
  void TearDown() override {
    TApplication::SetMessageBoxFunction(nullptr);
    DoneForms();
    win::ResetWindowSystem();
  }
  void Pump() { support::Pump(); }
  POINT ScreenCenterOf(TControl* c) {
    return c->ClientToScreen(POINT{c->Width() / 2, c->Height() / 2});
  }
  // The move is pumped first so the control under the pointer has seen it arrive. Press and
  // release are then handled in one pump as a click at one spot; button 0 is the left button, 1
  // the right.
  void ClickAt(POINT p, int button = 0) {
    win::InjectMouseMove(p.x, p.y);
    Pump();
    win::InjectMouseButton(button, true);
    win::InjectMouseButton(button, false);
    Pump();
  }
  // Creates a form through the application, places it at 100,100 with size 400 by 300, shows it
  // and pumps so it is on screen before the test acts.
  TForm* NewShownForm() {
    TForm* f = nullptr;
    Application->CreateForm(f);
    f->SetBounds(100, 100, 400, 300);
    f->Show();
    Pump();
    return f;
  }
  std::vector<std::string> boxes;
};

// A windowless control that paints itself one colour and counts what it hears.
class TSwatch : public TGraphicControl {
  TESS_CLASS(TSwatch, TGraphicControl)
 public:
  explicit TSwatch(TComponent* owner) : TGraphicControl(owner) { width_ = 40; height_ = 30; }
  TColor fill = clRed;
  int paints = 0;
  bool canvasReady = false;

 protected:
  void Paint(HDC dc) override {
    ++paints;
    // canvasReady records whether, during Paint, the canvas is bound to this very DC and locked.
    // The painting test checks the handle is gone afterwards.
    canvasReady = Canvas()->HandleAllocated() && Canvas()->Handle() == dc && Canvas()->LockCount() > 0;
    // Paint draws in the swatch's own coordinates: the painting test finds this fill at the
    // swatch's place in the parent window.
    RECT r{0, 0, width_, height_};
    HBRUSH b = CreateSolidBrush(ColorToRGB(fill));
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
};

// A focusable windowed control.
class TKeyBox : public TCustomControl {
  TESS_CLASS(TKeyBox, TCustomControl)
 public:
  // tabStop_ makes the box a Tab stop, and 60 by 20 is its size before any SetBounds.
  explicit TKeyBox(TComponent* owner) : TCustomControl(owner) { tabStop_ = true; width_ = 60; height_ = 20; }
};

// A foreign object that hooks a control's WindowProc and puts it back.
struct Spy {
  TControl* control = nullptr;
  TWndMethod previous;
  std::vector<UINT> seen;
  // Saves the current WindowProc before replacing it, so Proc can forward and Detach can restore.
  // The bound method holds this, so Detach must run before the Spy goes away.
  void Attach(TControl* c) {
    control = c;
    previous = c->WindowProc;
    c->WindowProc = TWndMethod::Bind<&Spy::Proc>(this);
  }
  void Detach() { control->WindowProc = previous; }
  // Records, then forwards every message unchanged, so the control behaves as if unhooked.
  void Proc(TMessage& m) {
    seen.push_back(m.Msg);
    previous(m);
  }
};

TEST_F(UiTest, FormIsCentredShownAndActivatedAgainAfterAModalFormCloses) {
  TForm* main = nullptr;
  Application->CreateForm(main);
  int created = 0, activated = 0;
  main->OnCreate = TNotifyEvent::Func([&](TObject*) { ++created; });
  main->SetBounds(0, 0, 500, 400);
  // Centring uses the form size: on a 1920 by 1080 screen, Left is (1920 - 500) / 2 = 710 and Top
  // is (1080 - 400) / 2 = 340.
  main->SetPosition(poDesktopCenter);
  main->OnActivate = TNotifyEvent::Func([&](TObject*) { ++activated; });
  main->Show();
  Pump();
  EXPECT_EQ(Application->MainForm(), main);
  EXPECT_TRUE(IsWindowVisible(main->Handle()));
  SIZE screen = win::GetScreenSize();
  EXPECT_EQ(main->Left(), (screen.cx - 500) / 2);
  EXPECT_EQ(main->Top(), (screen.cy - 400) / 2);
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(Screen->ActiveForm(), main);

  // A modal form takes the activation and disables the main form; when it
  // closes, the main form is enabled and activated again.
  TForm* dialog = new TForm(Application);
  dialog->SetBounds(50, 50, 200, 100);
  bool mainDisabledMeanwhile = false;
  // Runs while the modal loop is active. It notes whether the main window is disabled at that
  // moment, then posts WM_CLOSE so the loop ends without any button setting a result.
  dialog->OnActivate = TNotifyEvent::Func([&](TObject*) {
    mainDisabledMeanwhile = !IsWindowEnabled(main->Handle());
    PostMessageA(dialog->Handle(), WM_CLOSE, 0, 0);
  });
  // Closing by WM_CLOSE makes ShowModal return mrCancel.
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  Pump();
  EXPECT_TRUE(mainDisabledMeanwhile);
  EXPECT_TRUE(IsWindowEnabled(main->Handle()));
  EXPECT_FALSE(IsWindowVisible(dialog->Handle()));
  EXPECT_EQ(activated, 2);
  EXPECT_EQ(GetActiveWindow(), main->Handle());
  // The dialog is hidden, not freed, so the screen still lists two forms, the main form first.
  EXPECT_EQ(Screen->FormCount(), 2);
  EXPECT_EQ(Screen->Forms(0), main);
}

TEST_F(UiTest, ControlWindowsAreAnsiWindowsOfTheClassNameFoundThroughTheProperty) {
  TForm* f = NewShownForm();
  auto* panel = new TPanel(f);
  panel->SetParent(f);
  panel->SetBounds(10, 10, 100, 50);
  HWND h = panel->Handle();
  char cls[64] = {};
  GetClassNameA(h, cls, sizeof cls);
  EXPECT_STREQ(cls, "TPanel");
  EXPECT_FALSE(IsWindowUnicode(h));
  EXPECT_EQ(GetParent(h), f->Handle());
  EXPECT_EQ(FindControl(h), panel);
  EXPECT_EQ(FindControl(f->Handle()), f);
  // FindControl goes from window to control through this window property, whose value is the
  // control pointer itself.
  EXPECT_EQ(GetPropA(h, ControlAtomString().c_str()), static_cast<void*>(panel));
  // The property name carries the module instance and thread in hexadecimal.
  AnsiString name = ControlAtomString();
  // That is 26 characters: the 10-letter prefix, 8 hex digits at positions 10 to 17, then the
  // thread id as 8 hex digits from 18.
  ASSERT_EQ(name.size(), 26u);
  EXPECT_EQ(name.substr(0, 10), "ControlOfs");
  EXPECT_EQ(name.substr(18), rtl::IntToHex(unsigned(GetCurrentThreadId()), 8));
  // Windows of others have no control.
  EXPECT_EQ(FindControl(Application->Handle()), nullptr);
  EXPECT_EQ(FindControl(nullptr), nullptr);
}

TEST_F(UiTest, TextGoesThroughTheWindowAndSurvivesRecreation) {
  TForm* f = NewShownForm();
  auto* panel = new TPanel(f);
  // The caption is kept before any window exists and handed to the window when SetParent creates
  // it.
  panel->SetCaption("before window");
  EXPECT_EQ(panel->Caption(), "before window");
  panel->SetParent(f);
  HWND first = panel->Handle();
  char buf[64] = {};
  GetWindowTextA(first, buf, sizeof buf);
  EXPECT_STREQ(buf, "before window");

  int textChanges = 0;
  Spy spy;
  spy.Attach(panel);
  panel->SetCaption("kept");
  spy.Detach();
  for (UINT m : spy.seen)
    if (m == CM_TEXTCHANGED) ++textChanges;
  EXPECT_EQ(textChanges, 1);

  auto* inner = new TKeyBox(f);
  inner->SetParent(panel);
  HWND innerFirst = inner->Handle();
  // The old window is destroyed, so IsWindow fails on its handle. The new one gets the current
  // caption and is registered again for FindControl.
  panel->RecreateWnd();
  HWND second = panel->WindowHandle();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_FALSE(IsWindow(first));
  GetWindowTextA(second, buf, sizeof buf);
  EXPECT_STREQ(buf, "kept");
  EXPECT_EQ(FindControl(second), panel);
  // Children come back inside the new window.
  EXPECT_FALSE(IsWindow(innerFirst));
  ASSERT_TRUE(inner->HandleAllocated());
  EXPECT_EQ(GetParent(inner->WindowHandle()), second);
}

TEST_F(UiTest, WindowProcReplacedByAForeignObjectSeesMessagesUntilRestored) {
  TForm* f = NewShownForm();
  auto* panel = new TPanel(f);
  panel->SetParent(f);
  panel->SetBounds(10, 10, 100, 50);
  TWndMethod own = panel->WindowProc;
  Spy spy;
  spy.Attach(panel);
  EXPECT_FALSE(panel->WindowProc == own);
  // Messages sent to the window and Perform both pass through the hook.
  SendMessageA(panel->Handle(), WM_USER + 7, 0, 0);
  // Perform calls WindowProc directly, without the window, yet reaches the spy too.
  panel->Perform(CM_MOUSEENTER, 0, 0);
  ASSERT_GE(spy.seen.size(), 2u);
  EXPECT_NE(std::find(spy.seen.begin(), spy.seen.end(), WM_USER + 7), spy.seen.end());
  EXPECT_NE(std::find(spy.seen.begin(), spy.seen.end(), CM_MOUSEENTER), spy.seen.end());
  EXPECT_TRUE(panel->MouseInClient());
  spy.Detach();
  EXPECT_TRUE(panel->WindowProc == own);
  size_t before = spy.seen.size();
  SendMessageA(panel->Handle(), WM_USER + 8, 0, 0);
  EXPECT_EQ(spy.seen.size(), before);
}

TEST_F(UiTest, InjectedClicksReachWindowedAndGraphicControls) {
  TForm* f = NewShownForm();
  auto* panel = new TPanel(f);
  panel->SetParent(f);
  panel->SetBounds(10, 10, 120, 60);
  // The swatch has no window of its own; the form's window receives its input and the library
  // passes it on.
  auto* swatch = new TSwatch(f);
  swatch->SetParent(f);
  swatch->SetBounds(200, 20, 40, 30);
  Pump();

  int panelClicks = 0, swatchClicks = 0;
  std::vector<std::string> mouse;
  panel->OnClick = TNotifyEvent::Func([&](TObject*) { ++panelClicks; });
  panel->OnMouseDown = TMouseEvent::Func([&](TObject*, TMouseButton b, TShiftState, int x, int y) {
    mouse.push_back("panel down " + std::to_string(int(b)) + " " + std::to_string(x) + "," + std::to_string(y));
  });
  swatch->OnClick = TNotifyEvent::Func([&](TObject*) { ++swatchClicks; });
  swatch->OnMouseUp = TMouseEvent::Func([&](TObject*, TMouseButton b, TShiftState, int x, int y) {
    mouse.push_back("swatch up " + std::to_string(int(b)) + " " + std::to_string(x) + "," + std::to_string(y));
  });

  ClickAt(panel->ClientToScreen(POINT{5, 7}));
  ClickAt(swatch->ClientToScreen(POINT{3, 4}));
  EXPECT_EQ(panelClicks, 1);
  EXPECT_EQ(swatchClicks, 1);
  // The swatch's release reports 3,4 in its own coordinates, although the form's window received
  // it.
  EXPECT_EQ(mouse, (std::vector<std::string>{"panel down 0 5,7", "swatch up 0 3,4"}));

  // A right click is no click; a press that ends outside the control is none either.
  ClickAt(ScreenCenterOf(panel), 1);
  EXPECT_EQ(panelClicks, 1);
  // Press inside the swatch, then move 100 pixels right and down, well outside its 40 by 30 area,
  // before releasing.
  POINT in = ScreenCenterOf(swatch);
  win::InjectMouseMove(in.x, in.y);
  win::InjectMouseButton(0, true);
  Pump();
  win::InjectMouseMove(in.x + 100, in.y + 100);
  win::InjectMouseButton(0, false);
  Pump();
  EXPECT_EQ(swatchClicks, 1);
}

TEST_F(UiTest, GraphicControlsHearTheMouseEnterAndLeave) {
  TForm* f = NewShownForm();
  auto* a = new TSwatch(f);
  a->SetParent(f);
  a->SetBounds(10, 10, 40, 30);
  auto* b = new TSwatch(f);
  b->SetParent(f);
  b->SetBounds(100, 10, 40, 30);
  std::vector<std::string> log;
  a->OnMouseEnter = TNotifyEvent::Func([&](TObject*) { log.push_back("enter a"); });
  a->OnMouseLeave = TNotifyEvent::Func([&](TObject*) { log.push_back("leave a"); });
  b->OnMouseEnter = TNotifyEvent::Func([&](TObject*) { log.push_back("enter b"); });
  b->OnMouseLeave = TNotifyEvent::Func([&](TObject*) { log.push_back("leave b"); });
  POINT pa = ScreenCenterOf(a), pb = ScreenCenterOf(b);
  win::InjectMouseMove(pa.x, pa.y);
  Pump();
  // A further move one pixel on stays inside a and adds nothing, so enter fires only on crossing
  // the edge.
  win::InjectMouseMove(pa.x + 1, pa.y);
  Pump();
  // Moving straight from a to b gives "leave a" before "enter b".
  win::InjectMouseMove(pb.x, pb.y);
  Pump();
  // Leaving the form's window altogether.
  win::InjectMouseMove(f->Left() + f->Width() + 50, f->Top() + f->Height() + 50);
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"enter a", "leave a", "enter b", "leave b"}));
  EXPECT_FALSE(b->MouseInClient());
}

TEST_F(UiTest, GraphicControlsArePaintedIntoTheParentWindow) {
  TForm* f = NewShownForm();
  f->SetColor(clWhite);
  auto* s = new TSwatch(f);
  s->SetParent(f);
  s->SetBounds(30, 40, 20, 10);
  s->fill = TColor(0x00FF00);  // green
  // Invalidate followed by Update paints at once, swatch included, so the pixels can be read right
  // away.
  f->Invalidate();
  f->Update();
  EXPECT_GT(s->paints, 0);
  EXPECT_TRUE(s->canvasReady);
  EXPECT_FALSE(s->Canvas()->HandleAllocated());  // only while painting
  // The swatch is 20 by 10: client x 10 lies inside it, and x 25 lies beyond its right edge, where
  // the form's white shows.
  POINT inside = s->ClientToScreen(POINT{10, 5});
  POINT outside = s->ClientToScreen(POINT{25, 5});
  COLORREF (*at)(POINT) = support::ScreenColor;
  EXPECT_EQ(at(inside), RGB(0, 255, 0));
  EXPECT_EQ(at(outside), RGB(255, 255, 255));
}

TEST_F(UiTest, PanelBevelsDrawShadowAndHighlightOnTheirSides) {
  TForm* f = NewShownForm();
  struct Case { TBevelCut cut; TColor topLeft, bottomRight; };
  int x = 10;
  std::vector<std::pair<TPanel*, Case>> panels;
  // Lowered puts the shadow at top and left and the highlight at bottom and right; raised swaps
  // them. The panels sit 80 pixels apart, at x 10 and 90.
  for (Case c : {Case{bvLowered, clBtnShadow, clBtnHighlight}, Case{bvRaised, clBtnHighlight, clBtnShadow}}) {
    auto* p = new TPanel(f);
    p->SetParent(f);
    p->SetBounds(x, 10, 60, 40);
    p->SetBevelOuter(c.cut);
    panels.emplace_back(p, c);
    x += 80;
  }
  f->Update();
  COLORREF (*at)(POINT) = support::ScreenColor;
  for (auto& [p, c] : panels) {
    // For a 60 by 40 panel, x 0 and y 0 are the left and top edges, and x 59 and y 39 the right
    // and bottom, since the last pixel is size minus 1. The centre 30,20 shows the face colour.
    EXPECT_EQ(at(p->ClientToScreen(POINT{0, 20})), ColorToRGB(c.topLeft));
    EXPECT_EQ(at(p->ClientToScreen(POINT{30, 0})), ColorToRGB(c.topLeft));
    EXPECT_EQ(at(p->ClientToScreen(POINT{59, 20})), ColorToRGB(c.bottomRight));
    EXPECT_EQ(at(p->ClientToScreen(POINT{30, 39})), ColorToRGB(c.bottomRight));
    EXPECT_EQ(at(p->ClientToScreen(POINT{30, 20})), ColorToRGB(clBtnFace));
  }
}

TEST_F(UiTest, TypedKeysReachTheFocusedControlsEvents) {
  TForm* f = NewShownForm();
  auto* box = new TKeyBox(f);
  box->SetParent(f);
  box->SetBounds(10, 10, 80, 20);
  std::string pressed;
  std::vector<int> downs;
  box->OnKeyDown = TKeyEvent::Func([&](TObject*, WORD& key, TShiftState) { downs.push_back(key); });
  // OnKeyPress gets typed characters, lower case without shift, while OnKeyDown got the upper-case
  // key codes. Zeroing 'x' happens after it was logged.
  box->OnKeyPress = TKeyPressEvent::Func([&](TObject*, char& key) {
    pressed += key;
    if (key == 'x') key = 0;  // swallowed
  });
  box->SetFocus();
  EXPECT_TRUE(box->Focused());
  for (UINT vk : {UINT('A'), UINT('X'), UINT('1')}) {
    support::InjectKeyStroke(vk);
  }
  Pump();
  EXPECT_EQ(pressed, "ax1");
  EXPECT_EQ(downs, (std::vector<int>{'A', 'X', '1'}));
}

TEST_F(UiTest, TabMovesFocusInTabOrder) {
  TForm* f = NewShownForm();
  auto* a = new TKeyBox(f);
  auto* b = new TKeyBox(f);
  auto* c = new TKeyBox(f);
  for (TKeyBox* k : {a, b, c}) k->SetParent(f);
  a->SetBounds(10, 10, 50, 20);
  b->SetBounds(10, 40, 50, 20);
  c->SetBounds(10, 70, 50, 20);
  // Giving c order 0 moves the others up: a becomes 1 and b 2, so the list reads c, a, b.
  c->SetTabOrder(0);
  EXPECT_EQ(c->TabOrder(), 0);
  EXPECT_EQ(a->TabOrder(), 1);
  TList list;
  f->GetTabOrderList(&list);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0], c);
  EXPECT_EQ(list[1], a);
  EXPECT_EQ(list[2], b);
  b->SetEnabled(false);
  // Forward from a, the next stop b is disabled and skipped, and the search wraps from the end to
  // c.
  EXPECT_EQ(f->FindNextControl(a, true, true, false), c);  // b skipped, wraps round
  // Backward from c wraps to the end, skips b and gives a.
  EXPECT_EQ(f->FindNextControl(c, false, true, false), a);
  b->SetEnabled(true);
  a->SetFocus();
  support::InjectKeyStroke(VK_TAB);
  Pump();
  EXPECT_TRUE(b->Focused());
}

TEST_F(UiTest, AlignedChildrenShareTheClientArea) {
  TForm* f = NewShownForm();
  f->SetClientSize(300, 200);
  EXPECT_EQ(f->ClientWidth(), 300);
  EXPECT_EQ(f->ClientHeight(), 200);
  auto* top = new TPanel(f);
  auto* bottom = new TPanel(f);
  auto* left = new TPanel(f);
  auto* client = new TPanel(f);
  struct Case { TPanel* p; TAlign a; int size; };
  // For alTop and alBottom the height counts, for alLeft the width, and alClient takes what is
  // left, so its 0 is ignored.
  for (Case c : {Case{top, alTop, 30}, Case{bottom, alBottom, 20}, Case{left, alLeft, 50}, Case{client, alClient, 0}}) {
    c.p->SetBounds(0, 0, c.size, c.size);
    c.p->SetAlign(c.a);
    c.p->SetParent(f);
  }
  struct Expect { TPanel* p; RECT r; };
  // In a 300 by 200 client area, top takes y 0 to 30 and bottom 180 to 200. Left takes x 0 to 50
  // between them (y 30 to 180), and client the rest.
  for (Expect e : {Expect{top, {0, 0, 300, 30}}, Expect{bottom, {0, 180, 300, 200}}, Expect{left, {0, 30, 50, 180}},
                   Expect{client, {50, 30, 300, 180}}}) {
    RECT r = e.p->BoundsRect();
    EXPECT_EQ(r.left, e.r.left);
    EXPECT_EQ(r.top, e.r.top);
    EXPECT_EQ(r.right, e.r.right);
    EXPECT_EQ(r.bottom, e.r.bottom);
  }
  // The layout follows a resize of the form and a hidden control gives up its room.
  f->SetClientSize(400, 300);
  top->SetVisible(false);
  EXPECT_EQ(client->BoundsRect().right, 400);
  EXPECT_EQ(left->BoundsRect().top, 0);
  EXPECT_EQ(bottom->BoundsRect().top, 280);
}

TEST_F(UiTest, ChildrenWithParentColorFollowTheirParent) {
  TForm* f = NewShownForm();
  auto* outer = new TPanel(f);
  outer->SetParent(f);
  auto* inner = new TPanel(f);
  inner->SetParent(outer);
  auto* own = new TPanel(f);
  own->SetParent(outer);
  // Set before outer's colour changes, so inner must follow later changes, not just copy once.
  inner->SetParentColor(true);
  own->SetColor(clBlue);
  outer->SetColor(clRed);
  EXPECT_EQ(inner->Color(), clRed);
  EXPECT_TRUE(inner->ParentColor());
  EXPECT_EQ(own->Color(), clBlue);
  // An explicit colour clears ParentColor, so outer's next change no longer reaches inner.
  inner->SetColor(clGreen);
  EXPECT_FALSE(inner->ParentColor());
  outer->SetColor(clWhite);
  EXPECT_EQ(inner->Color(), clGreen);
}

TEST_F(UiTest, ChildrenWithParentFontFollowTheirParent) {
  TForm* f = NewShownForm();
  auto* outer = new TPanel(f);
  outer->SetParent(f);
  auto* inner = new TPanel(f);
  inner->SetParent(outer);
  auto* swatch = new TSwatch(f);
  swatch->SetParent(outer);
  auto* own = new TPanel(f);
  own->SetParent(outer);
  // Setting a font property on a control clears its ParentFont.
  own->Font()->SetHeight(-30);
  EXPECT_FALSE(own->ParentFont());
  outer->Font()->SetName("Noto Sans CJK SC");
  outer->Font()->SetHeight(-21);
  // Both the windowed panel and the windowless swatch follow the parent's font name and height.
  for (TControl* c : std::vector<TControl*>{inner, swatch}) {
    EXPECT_TRUE(c->ParentFont());
    EXPECT_EQ(c->Font()->Height(), -21);
    EXPECT_EQ(c->Font()->Name(), "Noto Sans CJK SC");
  }
  EXPECT_EQ(own->Font()->Height(), -30);
  // The skin engine reads such values by property name.
  struct Case { TControl* c; const char* prop; const char* value; };
  for (Case k : {Case{inner, "ParentFont", "True"}, Case{own, "ParentFont", "False"}, Case{inner, "Visible", "True"},
                 Case{outer, "BevelOuter", "bvRaised"}, Case{inner, "Align", "alNone"}}) {
    // Properties are found by name, and their ordinal values are turned back into enum names
    // through the property's enum type.
    const TPropInfo* pi = k.c->ClassType()->FindProperty(k.prop);
    ASSERT_NE(pi, nullptr) << k.prop;
    EXPECT_EQ(GetEnumName(pi->EnumType, pi->GetOrd(k.c)), k.value) << k.prop;
  }
  const TPropInfo* fontProp = inner->ClassType()->FindProperty("Font");
  ASSERT_NE(fontProp, nullptr);
  EXPECT_EQ(fontProp->GetObj(inner), inner->Font());
  // inner's ParentColor was never set, so its Color is still the default clBtnFace.
  EXPECT_EQ(inner->ClassType()->FindProperty("Color")->GetOrd(inner), clBtnFace);
  // A control placed later takes its new parent's font.
  auto* later = new TPanel(f);
  later->SetParent(outer);
  EXPECT_EQ(later->Font()->Height(), -21);
}

TEST_F(UiTest, ExceptionInAnEventHandlerIsShownAndTheLoopGoesOn) {
  TForm* f = NewShownForm();
  Application->SetTitle("Tessivo");
  auto* panel = new TPanel(f);
  panel->SetParent(f);
  panel->SetBounds(10, 10, 100, 40);
  Pump();
  int clicks = 0;
  // The exception leaves the handler during dispatch. The application catches it there, shows it,
  // and the loop keeps running.
  panel->OnClick = TNotifyEvent::Func([&](TObject*) {
    ++clicks;
    throw EConvertError("'abc' is not a valid integer value");
  });
  // Two clicks apart (at one place in quick succession they would be a
  // double click).
  POINT centre = ScreenCenterOf(panel);
  ClickAt(centre);
  ClickAt(POINT{centre.x + 20, centre.y});
  EXPECT_EQ(clicks, 2);
  // Each box is captioned with the title and shows the message with a full stop added.
  EXPECT_EQ(boxes, (std::vector<std::string>{"Tessivo: 'abc' is not a valid integer value.",
                                             "Tessivo: 'abc' is not a valid integer value."}));
  // OnException takes the place of the box.
  std::vector<std::string> handled;
  // With this handler set, it gets the sender (the panel whose handler threw) and the exception,
  // and no box is shown.
  Application->OnException = TExceptionEvent::Func([&](TObject* s, Exception* e) {
    handled.push_back((s == panel ? "panel: " : "other: ") + e->Message());
  });
  ClickAt(ScreenCenterOf(panel));
  EXPECT_EQ(handled, (std::vector<std::string>{"panel: 'abc' is not a valid integer value"}));
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(UiTest, ActionsUpdateAtIdleAndDriveTheirControls) {
  TForm* f = NewShownForm();
  auto* list = new TActionList(f);
  auto* action = new TAction(f);
  action->SetActionList(list);
  action->SetCaption("Run");
  int updates = 0, executes = 0;
  bool allow = true;
  // Runs when the loop goes idle and sets the action's enabled state from allow.
  action->OnUpdate = TNotifyEvent::Func([&](TObject* s) {
    ++updates;
    static_cast<TAction*>(s)->SetEnabled(allow);
    // Wakes the loop so the idle step ends.
    PostMessageA(Application->Handle(), WM_NULL, 0, 0);
  });
  action->OnExecute = TNotifyEvent::Func([&](TObject*) { ++executes; });
  auto* panel = new TPanel(f);
  panel->SetParent(f);
  panel->SetBounds(10, 10, 100, 40);
  // Linking copies the action's caption to the panel, and later caption changes follow it.
  panel->SetAction(action);
  EXPECT_EQ(panel->Caption(), "Run");
  Pump();

  ClickAt(ScreenCenterOf(panel));
  EXPECT_EQ(executes, 1);

  allow = false;
  Application->HandleMessage();  // queue empty: idle work, then the woken wait
  EXPECT_GE(updates, 1);
  EXPECT_FALSE(action->Enabled());
  // Disabling the action disables the linked control and its window too.
  EXPECT_FALSE(panel->Enabled());
  EXPECT_FALSE(IsWindowEnabled(panel->Handle()));
  action->SetCaption("Stop");
  EXPECT_EQ(panel->Caption(), "Stop");
  // A disabled action runs nothing.
  EXPECT_FALSE(action->Execute());
  EXPECT_EQ(executes, 1);
  // Freeing the action unlinks the control.
  delete action;
  EXPECT_EQ(panel->Action(), nullptr);
}

TEST_F(UiTest, ClosingTheMainFormEndsRun) {
  TForm* main = nullptr;
  Application->CreateForm(main);
  main->SetBounds(10, 10, 200, 100);
  std::vector<std::string> log;
  main->OnClose = TCloseEvent::Func([&](TObject*, TCloseAction& a) { log.push_back("close"); });
  auto* timer = new TTimer(main);
  timer->SetInterval(10);
  int ticks = 0;
  timer->SetOnTimer(TNotifyEvent::Func([&](TObject*) {
    if (++ticks == 2) PostMessageA(main->Handle(), WM_CLOSE, 0, 0);
  }));
  // Run returns once the main form has closed and the application is terminated. Exactly two ticks
  // show that no tick was handled after the close was posted.
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"close"}));
  EXPECT_FALSE(IsWindowVisible(main->Handle()));
}

TEST_F(UiTest, HintPartsAndTheApplicationTitle) {
  struct Case { const char* hint; const char* shortPart; const char* longPart; };
  // The short part is the text before the first '|' and the long part the text after it. Without
  // '|', both are the whole hint, and "a|b|c" keeps "b|c" as the long part.
  for (Case c : {Case{"a|b", "a", "b"}, Case{"whole", "whole", "whole"}, Case{"|b", "", "b"}, Case{"a|", "a", ""},
                 Case{"a|b|c", "a", "b|c"}}) {
    EXPECT_EQ(GetShortHint(c.hint), c.shortPart) << c.hint;
    EXPECT_EQ(GetLongHint(c.hint), c.longPart) << c.hint;
  }
  Application->SetTitle("Tessivo V1.0");
  char buf[64] = {};
  // The title becomes the text of the application's window, which itself stays hidden.
  GetWindowTextA(Application->Handle(), buf, sizeof buf);
  EXPECT_STREQ(buf, "Tessivo V1.0");
  EXPECT_FALSE(IsWindowVisible(Application->Handle()));
  EXPECT_NE(Application->ExeName().find("classlib_ui_tests"), AnsiString::npos);
}

}  // namespace

namespace {

// A hint window class of the program's own.
class TTallHintWindow : public THintWindow {
  TESS_CLASS(TTallHintWindow, THintWindow)
 public:
  explicit TTallHintWindow(TComponent* owner) : THintWindow(owner) {}
  // Takes the base rectangle and makes it 30 pixels taller, the difference the hint test measures.
  RECT CalcHintRect(int maxWidth, const AnsiString& hint, void* data) override {
    RECT r = THintWindow::CalcHintRect(maxWidth, hint, data);
    r.bottom += 30;
    return r;
  }
};

TEST_F(UiTest, RestingMouseShowsTheShortHintAndTheApplicationTakesTheLongOne) {
  TForm* f = NewShownForm();
  auto* panel = new TPanel(f);
  panel->SetParent(f);
  panel->SetBounds(10, 10, 150, 60);
  panel->SetHint("Play|Plays the chosen video");
  panel->SetShowHint(true);
  auto* quiet = new TPanel(f);
  quiet->SetParent(f);
  quiet->SetBounds(200, 10, 100, 60);
  quiet->SetHint("Never shown|Status only");  // ShowHint off
  Application->SetHintPause(5);
  std::vector<std::string> hints;
  Application->OnHint = TNotifyEvent::Func([&](TObject*) { hints.push_back(Application->Hint()); });
  std::vector<std::string> asked;
  // own is captured before the assignment, so the hook logs each CM_HINTSHOW's hint text and
  // passes every message on.
  panel->WindowProc = TWndMethod::Func([&, own = panel->WindowProc](TMessage& m) {
    if (m.Msg == CM_HINTSHOW) asked.push_back(reinterpret_cast<THintInfo*>(m.LParam)->HintStr);
    own(m);
  });
  Pump();
  POINT p = ScreenCenterOf(panel);
  // HandleMessage handles one message at a time, so the loop below waits out the pause until the
  // hint window exists and is active.
  win::InjectMouseMove(p.x, p.y);
  while (!Application->HintWindow() || !Application->HintWindow()->Active()) Application->HandleMessage();
  THintWindow* hw = Application->HintWindow();
  EXPECT_EQ(asked, (std::vector<std::string>{"Play"}));
  EXPECT_EQ(hw->Caption(), "Play");
  EXPECT_TRUE(IsWindowVisible(hw->Handle()));
  RECT r;
  GetWindowRect(hw->Handle(), &r);
  // The hint window is placed no higher than the pointer.
  EXPECT_GE(r.top, p.y);
  EXPECT_EQ(hints, (std::vector<std::string>{"Plays the chosen video"}));

  // Moving to a control without ShowHint hides the window; its long hint
  // still reaches the application.
  POINT q = ScreenCenterOf(quiet);
  win::InjectMouseMove(q.x, q.y);
  Pump();
  EXPECT_FALSE(hw->Active());
  EXPECT_EQ(hints.back(), "Status only");

  // A program's hint window class, and a control that refuses its hint.
  Application->SetHintWindowClass(TTallHintWindow::StaticClass());
  win::InjectMouseMove(p.x, p.y);
  while (!Application->HintWindow() || !Application->HintWindow()->Active()) Application->HandleMessage();
  EXPECT_TRUE(Application->HintWindow()->Is<TTallHintWindow>());
  RECT tall;
  GetWindowRect(Application->HintWindow()->Handle(), &tall);
  // The new window is the earlier default height plus the 30 added by CalcHintRect.
  EXPECT_EQ(tall.bottom - tall.top, (r.bottom - r.top) + 30);
}

}  // namespace
