// Control painters on real controls of a shown form, with a skin whose every
// frame is one distinct solid colour: a pixel tells which frame was drawn.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

#include "classlib/Buttons.h"
#include "classlib/ComCtrls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/gdi/surface.h"
#include "platform/win/screen.h"
#include "skinpack/SkinPack.h"
#include "skin/VeneerSubClass.h"
#include "support/ui_input.h"

namespace {

// The colour of frame k (1-based) of an image whose family is f.
COLORREF FrameColour(int family, int k) { return RGB(20 + 10 * family, 40 + 9 * k, 200 - 7 * k); }

// Builds a 24-bit strip of `frames` frames side by side, each fw by fh and filled solid with
// FrameColour(family, k), and returns the saved bitmap bytes as an archive entry. For
// Strip(fCheck, 4, 13, 13) the bitmap is 52 by 13 and frame 3 covers x 26 to 38, so any pixel
// inside a drawn glyph tells which frame the painter picked.
std::string Strip(int family, int frames, int fw, int fh) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(fw * frames, fh);
  // k runs from 1 so the frame numbers here are the same 1-based numbers the tests pass to
  // FrameColour when they state the frame they expect.
  for (int k = 1; k <= frames; ++k) {
    b.Canvas()->Brush()->SetColor(TColor(FrameColour(family, k)));
    // The rectangle's right and bottom are exclusive, so frame k ends exactly where frame k + 1
    // starts and no column carries two colours.
    b.Canvas()->FillRect(RECT{(k - 1) * fw, 0, k * fw, fh});
  }
  TMemoryStream s;
  b.SaveToStream(&s);
  return s.Bytes();
}

// Values start at 1 and rise by one. In FrameColour the family sets only the red part (20 + 10 *
// family) and the frame sets green and blue, so no two families share a colour. For example fCombo
// is 8, and its frame 1 is RGB(100, 49, 193).
enum Family { fButtons = 1, fCheck, fRadio, fProgress, fTabs, fPane, fEdges, fCombo, fScroll, fVTrack, fHTrack,
              fVThumb, fHThumb, fUpDown, fHeader, fTrack, fThumb };

// These two must stay equal to the ButtonFace and ButtonShadow lines of SkinIni and of the ini
// that UseSkin writes, because the tests compare screen pixels against them.
const COLORREF kFace = RGB(181, 171, 161);
const COLORREF kShadow = RGB(61, 51, 41);

// Each section names an image and a frame count that match the Strip built for it in PackedSkin:
// [Scrollbar] says Frame=23 and scroll.bmp holds 23 frames of 16 by 16. [Track] gives no count,
// and its strip has one frame. A count changed here without its strip makes the tests' frame
// numbers point at other colours.
std::string SkinIni() {
  return "[TitlebarSkin]\r\nSkinName=Probe\r\n"
         "[Colours]\r\nButtonFace=181,171,161\r\nButtonShadow=61,51,41\r\nButtonText=0,0,0\r\n"
         "[Buttons]\r\nBitmap=buttons.bmp\r\nCheckButton=check.bmp\r\nCheckButtonFrame=4\r\n"
         "RadioButton=radio.bmp\r\nRadioButtonFrame=4\r\n"
         "[Progress]\r\nBitmap=progress.bmp\r\nFrame=2\r\n"
         "[Tabs]\r\nImage=tabs.bmp\r\nFrame=2\r\nBorder=pane.bmp\r\n"
         "[StatusBarEdges]\r\nImage=edges.bmp\r\nFrame=3\r\n"
         "[ComboButton]\r\nImage=combo.bmp\r\nFrame=4\r\n"
         "[Scrollbar]\r\nImage=scroll.bmp\r\nFrame=23\r\n"
         "[VertScroll]\r\nImage=vtrack.bmp\r\nFrame=4\r\n[HorzScroll]\r\nImage=htrack.bmp\r\nFrame=4\r\n"
         "[VertScrollThumb]\r\nImage=vthumb.bmp\r\nFrame=3\r\n[HorzScrollThumb]\r\nImage=hthumb.bmp\r\nFrame=3\r\n"
         "[UpDown.Vert]\r\nImage=updown.bmp\r\nFrame=8\r\n"
         "[Headerbar]\r\nImage=header.bmp\r\nFrame=2\r\n"
         "[Track]\r\nImage=track.bmp\r\n[Trackbar.ThumbHorz]\r\nImage=thumb.bmp\r\nFrame=5\r\n";
}

// The probe skin; its buttons may be drawn in the colours of another
// family (a second skin of the same sizes and colours otherwise).
std::string PackedSkin(int buttons = fButtons, const std::string& ini = SkinIni(),
                       const std::string& combo = Strip(fCombo, 4, 16, 16)) {
  // Entry names are the lower-case names the ini uses. Only buttons.bmp takes its family from the
  // `buttons` argument, and combo.bmp is passed in whole, so a second skin can differ in just
  // those pictures.
  std::vector<skinpack::ArchiveEntry> e = {
      {"buttons.bmp", Strip(buttons, 5, 20, 20)}, {"check.bmp", Strip(fCheck, 4, 13, 13)},
      {"radio.bmp", Strip(fRadio, 4, 13, 13)},     {"progress.bmp", Strip(fProgress, 2, 20, 10)},
      {"tabs.bmp", Strip(fTabs, 2, 20, 20)},       {"pane.bmp", Strip(fPane, 1, 20, 20)},
      {"edges.bmp", Strip(fEdges, 3, 20, 20)},     {"combo.bmp", combo},
      {"scroll.bmp", Strip(fScroll, 23, 16, 16)},  {"vtrack.bmp", Strip(fVTrack, 4, 16, 16)},
      {"htrack.bmp", Strip(fHTrack, 4, 16, 16)},   {"vthumb.bmp", Strip(fVThumb, 3, 16, 16)},
      {"hthumb.bmp", Strip(fHThumb, 3, 16, 16)},   {"updown.bmp", Strip(fUpDown, 8, 16, 16)},
      {"header.bmp", Strip(fHeader, 2, 20, 20)},   {"track.bmp", Strip(fTrack, 1, 30, 4)},
      {"thumb.bmp", Strip(fThumb, 5, 11, 20)},
      {"skin.ini", ini}};
  // The archive arguments are the same as in UseSkin, and PackSkinFile wraps the archive into the
  // file form that the skin loader reads.
  return skinpack::PackSkinFile(skinpack::BuildArchive(70000, e, 69));
}

// Each test gets a fresh window system, a shown 520 by 420 form, the probe skin loaded into a
// TSkinData, and a painter list bound to the form's window. Painters made through Attach register
// in that list.
class PainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window system is reset before the class library starts, so no window from an earlier
    // test is left to take messages or cover pixels.
    win::ResetWindowSystem();
    InitForms();
    // CreateForm sets `form`, which the next lines use. The form is shown and pumped so that later
    // pixel reads see painted windows.
    Application->CreateForm(form);
    form->SetBounds(100, 100, 520, 420);
    form->Show();
    support::Pump();
    // The skin data has no owner and lives only in this unique_ptr, so TearDown decides when it
    // goes.
    skin = std::make_unique<TSkinData>(nullptr);
    std::string packed = PackedSkin();
    // The packed bytes go into the skin's own stream and are parsed from there. If loading fails,
    // the assertion ends SetUp and the test body does not run.
    skin->SkinStream()->WriteBuffer(packed.data(), int64_t(packed.size()));
    ASSERT_TRUE(skin->LoadSkinFromStream());
    list = std::make_unique<TSkinPainterList>(form->Handle());
  }
  // The painter list goes first, so painters unhook while their controls and the skin still exist.
  // DoneForms then frees the form with its controls, and only after that is the skin data
  // released.
  void TearDown() override {
    list.reset();
    DoneForms();
    skin.reset();
    win::ResetWindowSystem();
  }
  // Another skin for one test: its ini text and images.
  void UseSkin(const std::string& ini, std::vector<skinpack::ArchiveEntry> images) {
    images.push_back({"skin.ini", "[TitlebarSkin]\r\nSkinName=Probe\r\n"
                                  "[Colours]\r\nButtonFace=181,171,161\r\nButtonShadow=61,51,41\r\n" + ini});
    std::string packed = skinpack::PackSkinFile(skinpack::BuildArchive(70000, images, 69));
    skin = std::make_unique<TSkinData>(nullptr);
    skin->SkinStream()->WriteBuffer(packed.data(), int64_t(packed.size()));
    ASSERT_TRUE(skin->LoadSkinFromStream());
  }
  // The colour of a window pixel (window coordinates, frame included).
  COLORREF AtWindow(TWinControl* c, int x, int y) { return support::WindowColorAt(form, c, x, y); }
  // Makes a painter of type P for the control and hooks it through InitControl with this fixture's
  // list and skin. The pump lets the painter repaint the control before the caller reads pixels.
  template <class P>
  P* Attach(TWinControl* c) {
    auto* p = new P(c);
    p->InitControl(list.get(), skin.get(), true, 0);
    support::Pump();
    return p;
  }
  template <class C>
  C* Make(int x, int y, int w, int h) {
    auto* c = new C(form);
    c->SetParent(form);
    c->SetBounds(x, y, w, h);
    c->HandleNeeded();
    return c;
  }
  // The colour at a client point of the control once the form has painted.
  COLORREF At(TControl* c, int x, int y) { return support::ColorAt(form, c, x, y); }
  // A button's frame at (x, y) as the mouse comes from elsewhere, goes over
  // it, presses and lets go: normal, hot, pressed.
  void ExpectFramesOfAClick(TControl* button, int x, int y) {
    support::MouseTo(form, 5, 300);
    EXPECT_EQ(FrameColour(fButtons, 1), At(button, x, y)) << "normal";
    support::MouseTo(button, 60, 17);
    EXPECT_EQ(FrameColour(fButtons, 4), At(button, x, y)) << "hot";
    support::Press(button, 60, 17);
    EXPECT_EQ(FrameColour(fButtons, 2), At(button, x, y)) << "pressed";
    support::Release();
  }
  // A page control whose tabs are flat buttons, one page per name.
  TPageControl* FlatButtonTabs(std::initializer_list<const char*> names) {
    auto* pages = Make<TPageControl>(10, 10, 300, 160);
    for (const char* name : names) {
      auto* sheet = new TTabSheet(form);
      sheet->SetCaption(name);
      sheet->SetPageControl(pages);
    }
    pages->SetStyle(tsFlatButtons);
    return pages;
  }
  TForm* form = nullptr;
  std::unique_ptr<TSkinData> skin;
  std::unique_ptr<TSkinPainterList> list;
};

}  // namespace

// ---------------------------------------------------------------- the base

TEST_F(PainterTest, AttachingTakesTheMessagesAndFreeingGivesThemBack) {
  auto* button = Make<TButton>(10, 10, 100, 30);
  button->SetColor(TColor(RGB(1, 2, 3)));
  // The window method from before skinning is kept, to check that freeing the painter puts exactly
  // this one back.
  TWndMethod before = button->WindowProc;
  auto* p = Attach<TSkinButton>(button);
  EXPECT_FALSE(button->WindowProc == before);
  // The colour RGB(1, 2, 3) was set before attaching, so the restore below can be told apart from
  // the face colour.
  EXPECT_EQ(TColor(kFace), button->Color()) << "the control takes the face colour while skinned";
  EXPECT_TRUE(list->Contains(p));

  // A second attach changes nothing; the is-skinned query never reaches the control.
  TWndMethod hooked = button->WindowProc;
  // A second InitControl on an attached painter must neither hook again nor add a second list
  // entry. The SM_ISSKINNED query afterwards is answered 1 by the painter itself.
  p->InitControl(list.get(), skin.get(), true, 0);
  EXPECT_TRUE(button->WindowProc == hooked);
  EXPECT_EQ(1, list->Count());
  EXPECT_EQ(1, SendMessageA(button->Handle(), SM_ISSKINNED, 0, 0));

  // Switched off, the control paints as the class library draws it; on again, skinned at once.
  RECT c = button->ClientRect();
  EXPECT_EQ(FrameColour(fButtons, 1), At(button, 4, c.bottom / 2));
  // A wParam of 0 switches painting off, and the invalidate is needed for the class library to
  // repaint. Switching on with wParam 1 repaints skinned without one.
  SendMessageA(button->Handle(), SM_PAINTERSWITCH, 0, 0);
  button->Invalidate();
  EXPECT_NE(FrameColour(fButtons, 1), At(button, 4, c.bottom / 2));
  SendMessageA(button->Handle(), SM_PAINTERSWITCH, 1, 0);
  EXPECT_EQ(FrameColour(fButtons, 1), At(button, 4, c.bottom / 2));

  // Unskin puts back the window method and the control colour. Deleting the painter then takes it
  // out of the list, which leaves the count at 0 and the query unanswered.
  p->Unskin();
  delete p;
  EXPECT_TRUE(button->WindowProc == before);
  EXPECT_EQ(TColor(RGB(1, 2, 3)), button->Color());
  EXPECT_EQ(0, list->Count());
  EXPECT_EQ(0, SendMessageA(button->Handle(), SM_ISSKINNED, 0, 0));
}

TEST_F(PainterTest, ParentBackgroundIsSwitchedOffAndBackUnlessTheSkinKeepsIt) {
  // Runs once with the skin option cleared and once with it set, setting it each time before the
  // painter is attached. With the option off, the painter turns ParentBackground off and reports
  // mode 1. With it on, ParentBackground stays and the mode is 0. After Unskin, ParentBackground
  // is on in both runs.
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "xoParentBackGround set" : "not set");
    if (keep) skin->Options.Include(xoParentBackGround);
    else skin->Options.Exclude(xoParentBackGround);
    auto* panel = Make<TPanel>(10, 60, 100, 40);
    panel->SetParentBackground(true);
    auto* p = Attach<TSkinControl>(panel);
    EXPECT_EQ(keep, panel->ParentBackground());
    EXPECT_EQ(keep ? 0 : 1, p->Mode());
    p->Unskin();
    EXPECT_TRUE(panel->ParentBackground());
    delete p;
    delete panel;
  }
}

TEST_F(PainterTest, RestoringAPlainWindowAfterALaterSubclasserKeepsTheirChain) {
  // A raw EDIT window made outside the class library, holding the text "x", so the painter hooks
  // it through InitHwnd rather than InitControl.
  HWND edit = CreateWindowExA(0, "EDIT", "x", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, form->Handle(), nullptr,
                              nullptr, nullptr);
  WNDPROC original = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_WNDPROC));
  auto* p = new TSkinEdit(nullptr);
  p->InitHwnd(edit, skin.get(), list.get(), 0);

  // A later subclasser counts the messages it sees and passes them on.
  static int seen = 0;
  static WNDPROC next = nullptr;
  seen = 0;
  // `next` is the painter's procedure, so the later subclasser sits on top of the painter and
  // passes every message down through it.
  next = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_WNDPROC));
  WNDPROC later = win::ProcFromFunctionA([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_GETTEXTLENGTH) ++seen;
    return CallWindowProcA(next, h, m, w, l);
  });
  SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(later));

  // Freeing the painter while another procedure sits above it must leave that procedure in the
  // window. The text-length query then passes through it once (seen becomes 1) and reaches the
  // edit, which answers 1 for "x".
  delete p;
  EXPECT_EQ(later, reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_WNDPROC)));
  EXPECT_EQ(1, GetWindowTextLengthA(edit)) << "the chain still reaches the edit's own procedure";
  EXPECT_EQ(1, seen);
  EXPECT_EQ(0, SendMessageA(edit, SM_ISSKINNED, 0, 0)) << "the painter is out of the chain";

  // Without a later subclasser the original procedure comes back exactly.
  auto* q = new TSkinEdit(nullptr);
  // The original procedure is put back by hand first, so the second painter hooks a window with
  // nothing above it. Its removal must then restore the exact original pointer.
  SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  q->InitHwnd(edit, skin.get(), list.get(), 0);
  EXPECT_NE(original, reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_WNDPROC)));
  delete q;
  EXPECT_EQ(original, reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_WNDPROC)));
}

// Every painter that answers WM_PAINT validates what it painted: the window
// is not asked to paint again and again.
TEST_F(PainterTest, NoPainterLeavesAWindowAskingToBePaintedAgain) {
  // Each case makes a control on the form and attaches the painter of its kind. ctl turns every
  // control pointer into TWinControl*, so all makers have one type.
  struct Case {
    const char* name;
    std::function<TWinControl*()> make;
    std::function<TSkinControl*(TWinControl*)> attach;
  };
  auto ctl = [&](auto* c) { return static_cast<TWinControl*>(c); };
  std::vector<Case> cases = {
      {"button", [&] { return ctl(Make<TButton>(10, 10, 90, 28)); }, [&](TWinControl* c) { return Attach<TSkinButton>(c); }},
      {"bit button", [&] { return ctl(Make<TBitBtn>(10, 10, 90, 28)); }, [&](TWinControl* c) { return Attach<TSkinBitButton>(c); }},
      {"check box", [&] { return ctl(Make<TCheckBox>(10, 10, 90, 20)); }, [&](TWinControl* c) { return Attach<TSkinCheckBox>(c); }},
      {"radio", [&] { return ctl(Make<TRadioButton>(10, 10, 90, 20)); }, [&](TWinControl* c) { return Attach<TSkinRadioButton>(c); }},
      {"group box", [&] { return ctl(Make<TGroupBox>(10, 10, 120, 80)); }, [&](TWinControl* c) { return Attach<TSkinGroupBox>(c); }},
      {"status bar", [&] { return ctl(Make<TStatusBar>(0, 300, 300, 22)); }, [&](TWinControl* c) { return Attach<TSkinStatusBar>(c); }},
      {"progress", [&] { return ctl(Make<TProgressBar>(10, 10, 150, 18)); }, [&](TWinControl* c) { return Attach<TSkinProgress>(c); }},
      {"up-down", [&] { return ctl(Make<TUpDown>(10, 10, 18, 30)); }, [&](TWinControl* c) { return Attach<TSkinUpDown>(c); }},
      {"tab control", [&] {
         auto* t = Make<TTabControl>(10, 10, 200, 120);
         t->Tabs()->Add("one");
         return ctl(t);
       }, [&](TWinControl* c) { return Attach<TSkinTab>(c); }},
      {"tab sheet", [&] {
         auto* pc = Make<TPageControl>(10, 10, 200, 120);
         auto* sheet = new TTabSheet(form);
         sheet->SetPageControl(pc);
         sheet->HandleNeeded();
         return ctl(sheet);
       }, [&](TWinControl* c) { return Attach<TSkinTabSheet>(c); }},
      {"combo box", [&] { return ctl(Make<TComboBox>(10, 10, 120, 24)); }, [&](TWinControl* c) { return Attach<TSkinComBox>(c); }},
      {"edit", [&] { return ctl(Make<TEdit>(10, 10, 120, 24)); }, [&](TWinControl* c) { return Attach<TSkinEdit>(c); }},
      {"list box", [&] { return ctl(Make<TListBox>(10, 10, 120, 80)); }, [&](TWinControl* c) { return Attach<TSkinScrollbar>(c); }},
      {"scroll bar", [&] { return ctl(Make<TScrollBar>(10, 10, 150, 17)); }, [&](TWinControl* c) { return Attach<TSkinScControl>(c); }},
      {"size box", [&] { return ctl(Make<TPanel>(10, 10, 20, 20)); }, [&](TWinControl* c) { return Attach<TSkinSizer>(c); }},
  };
  // For each case the whole client area is invalidated with erase and pumped, three times over.
  // GetUpdateRect must then report no update region left, which holds only if the painter
  // validated what it drew.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWinControl* control = c.make();
    TSkinControl* p = c.attach(control);
    for (int round = 0; round < 3; ++round) {
      InvalidateRect(control->Handle(), nullptr, TRUE);
      support::Pump();
      EXPECT_FALSE(GetUpdateRect(control->Handle(), nullptr, FALSE)) << "round " << round;
    }
    // The painter is freed before its control. The pump clears pending messages before the next
    // case, which reuses the same place on the form.
    delete p;
    delete control;
    support::Pump();
  }
}

// ---------------------------------------------------------------- buttons

TEST_F(PainterTest, ButtonFramesFollowTheMouseKeyboardAndState) {
  // The edit takes the focus first, so the button starts unfocused and its first frame is the
  // normal one rather than the focused frame 5.
  auto* other = Make<TEdit>(300, 10, 100, 24);
  auto* button = Make<TButton>(20, 20, 120, 34);
  // An empty caption leaves no text anywhere in the button.
  button->SetCaption("");
  int clicks = 0;
  button->OnClick = TNotifyEvent::Func([&](TObject*) { ++clicks; });
  Attach<TSkinButton>(button);
  other->SetFocus();
  const int x = 6, y = 17;
  ExpectFramesOfAClick(button, x, y);
  EXPECT_EQ(1, clicks);
  support::MouseTo(form, 5, 300);
  // Pressing the button focused it, so with the mouse gone the focused frame 5 shows.
  EXPECT_EQ(FrameColour(fButtons, 5), At(button, x, y)) << "focused after the click";

  // Space held shows the pressed frame; the click comes from the control.
  win::InjectKey(VK_SPACE, true);
  support::Pump();
  EXPECT_EQ(FrameColour(fButtons, 2), At(button, x, y)) << "space held";
  win::InjectKey(VK_SPACE, false);
  support::Pump();
  EXPECT_EQ(FrameColour(fButtons, 5), At(button, x, y));

  // A disabled default button that has focus shows the disabled frame.
  button->SetDefault(true);
  button->SetEnabled(false);
  EXPECT_EQ(FrameColour(fButtons, 3), At(button, x, y)) << "disabled";
  button->SetEnabled(true);
  // With the focus in the edit, a default button shows the same frame 5 as a focused one.
  other->SetFocus();
  EXPECT_EQ(FrameColour(fButtons, 5), At(button, x, y)) << "the default button without focus";
}

// The press lands inside the button, and the mouse leaves to (400, 300) of the form before the
// release, so no click is counted. The press has focused the button, hence frame 5 afterwards.
TEST_F(PainterTest, APressDraggedOffTheButtonEndsWithoutAClick) {
  auto* button = Make<TButton>(20, 20, 120, 34);
  int clicks = 0;
  button->OnClick = TNotifyEvent::Func([&](TObject*) { ++clicks; });
  Attach<TSkinButton>(button);
  support::Press(button, 60, 17);
  support::MouseTo(form, 400, 300);
  support::Release();
  EXPECT_EQ(0, clicks);
  EXPECT_EQ(FrameColour(fButtons, 5), At(button, 6, 17));
}

// A speed button is drawn in its parent's paint: each paint takes the frame
// of the mouse's state, however many came before it.
TEST_F(PainterTest, SpeedButtonFramesFollowTheMouse) {
  // A speed button has no window of its own, so it is hooked with InitGraphicControl. No pump
  // follows, because each pixel read in ExpectFramesOfAClick paints the form first.
  auto* button = new TSpeedButton(form);
  button->SetParent(form);
  button->SetBounds(20, 20, 120, 34);
  (new TSkinSpeedButton(button))->InitGraphicControl(list.get(), skin.get(), 0);
  const int x = 6, y = 17;
  ExpectFramesOfAClick(button, x, y);
  support::MouseTo(form, 5, 300);
  // After a full click the mouse goes away again and the normal frame 1 must return. Unlike the
  // windowed button, no focused frame is expected here.
  EXPECT_EQ(FrameColour(fButtons, 1), At(button, x, y)) << "the mouse gone";
}

// A handler that raises is the program's failure, not the painter's: the
// application reports it as it would without the skin, for a click and for
// a message that goes through the control's own handling.
TEST_F(PainterTest, AFailingHandlerStillReachesTheApplication) {
  auto* button = Make<TButton>(20, 20, 120, 34);
  auto* edit = Make<TEdit>(200, 20, 120, 24);
  // Both handlers throw. The application's exception event is replaced to collect the messages in
  // order: the click first, the key press second.
  button->OnClick = TNotifyEvent::Func([](TObject*) { throw Exception("click failed"); });
  edit->OnKeyPress = TKeyPressEvent::Func([](TObject*, char&) { throw Exception("key failed"); });
  Attach<TSkinButton>(button);
  Attach<TSkinEdit>(edit);
  std::vector<std::string> reported;
  TExceptionEvent old = Application->OnException;
  Application->OnException = TExceptionEvent::Func([&](TObject*, Exception* e) { reported.push_back(e->Message()); });
  support::Press(button, 60, 17);
  support::Release();
  edit->SetFocus();
  support::InjectKeyStroke('A');
  support::Pump();
  // The old handler is put back before the expectation, so a failure below does not leave the
  // test's handler in the application.
  Application->OnException = old;
  EXPECT_EQ(reported, (std::vector<std::string>{"click failed", "key failed"}));
}

TEST_F(PainterTest, APlainPushButtonWindowTellsItsParentOfTheClick) {
  // A raw push button with control id 77, passed in the menu argument. The form's window method is
  // wrapped to record each WM_COMMAND whose lParam is this button.
  HWND b = CreateWindowExA(0, "BUTTON", "go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 100, 30, form->Handle(),
                           reinterpret_cast<HMENU>(intptr_t(77)), nullptr, nullptr);
  auto* p = new TSkinButton(nullptr);
  p->InitHwnd(b, skin.get(), list.get(), 0);
  std::vector<WPARAM> commands;
  TWndMethod old = form->WindowProc;
  form->WindowProc = TWndMethod::Func([&](TMessage& m) {
    if (m.Msg == WM_COMMAND && reinterpret_cast<HWND>(m.LParam) == b) commands.push_back(m.WParam);
    old(m);
  });
  // The click is injected at a screen point of the button, so it goes through the painter's mouse
  // handling as a user's click would.
  support::InjectClick(support::ScreenPoint(b, 50, 15));
  support::Pump();
  form->WindowProc = old;
  ASSERT_EQ(1u, commands.size());
  // For a button command, the low word of wParam is the control id and the high word the
  // notification code.
  EXPECT_EQ(77, LOWORD(commands[0]));
  EXPECT_EQ(BN_CLICKED, HIWORD(commands[0]));
}

// ---------------------------------------------------------------- check boxes and radios

TEST_F(PainterTest, CheckAndRadioGlyphsShowTheirState) {
  // Frames of the probe's four-frame strips: 1 unchecked, 2 checked, 3 disabled, 4 disabled and
  // checked. A grayed check box also shows frame 4. The sample (6, 12) lies inside the 13 by 13
  // glyph.
  struct Case {
    const char* name;
    bool radio;
    TCheckBoxState state;
    bool enabled;
    int frame;
  };
  const Case cases[] = {
      {"unchecked", false, cbUnchecked, true, 1},  {"checked", false, cbChecked, true, 2},
      {"disabled", false, cbUnchecked, false, 3},  {"disabled checked", false, cbChecked, false, 4},
      {"grayed", false, cbGrayed, true, 4},        {"radio off", true, cbUnchecked, true, 1},
      {"radio on", true, cbChecked, true, 2},      {"radio disabled on", true, cbChecked, false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCustomCheckBox* box;
    if (c.radio) box = Make<TRadioButton>(20, 20, 140, 24);
    else box = Make<TCheckBox>(20, 20, 140, 24);
    if (!c.radio) {
      // AllowGrayed is set before SetState so that cbGrayed is accepted for the grayed case.
      static_cast<TCheckBox*>(box)->SetAllowGrayed(true);
      static_cast<TCheckBox*>(box)->SetState(c.state);
    } else {
      static_cast<TRadioButton*>(box)->SetChecked(c.state == cbChecked);
    }
    box->SetEnabled(c.enabled);
    // The casts give both branches of the conditional one type, TSkinControl*, so the painter can
    // be freed along with the box.
    TSkinControl* p = c.radio ? static_cast<TSkinControl*>(Attach<TSkinRadioButton>(box))
                              : static_cast<TSkinControl*>(Attach<TSkinCheckBox>(box));
    EXPECT_EQ(FrameColour(c.radio ? fRadio : fCheck, c.frame), At(box, 6, 12));
    delete p;
    delete box;
  }
}

TEST_F(PainterTest, ClickingASkinnedCheckBoxChecksItAndShowsIt) {
  auto* box = Make<TCheckBox>(20, 20, 140, 24);
  box->SetCaption("tick");
  Attach<TSkinCheckBox>(box);
  EXPECT_EQ(FrameColour(fCheck, 1), At(box, 6, 12));
  // The press is on the caption at x 30, away from the glyph, so the check must come from a click
  // anywhere in the control. The point (130, 2) lies past the short caption, where only the face
  // colour shows.
  support::Press(box, 30, 12);
  support::Release();
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(FrameColour(fCheck, 2), At(box, 6, 12));
  EXPECT_EQ(kFace, At(box, 130, 2)) << "the face behind the caption";
}

// ---------------------------------------------------------------- progress

TEST_F(PainterTest, ProgressFillsInProportionToThePosition) {
  struct Case {
    int min, max, pos;
    int filledPercent;
  };
  // The last case is an empty range with the position at its end, and nothing may be filled.
  const Case cases[] = {{0, 100, 0, 0}, {0, 100, 100, 100}, {0, 100, 50, 50}, {10, 10, 10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " at " << c.pos);
    auto* bar = Make<TProgressBar>(20, 20, 200, 18);
    SendMessageA(bar->Handle(), PBM_SETRANGE32, WPARAM(c.min), LPARAM(c.max));
    SendMessageA(bar->Handle(), PBM_SETPOS, WPARAM(c.pos), 0);
    auto* p = Attach<TSkinProgress>(bar);
    // The fill edge in client pixels of the 200-wide bar. At 50 percent it is 100, so x 98 must
    // show the filled frame 2 and x 102 the empty frame 1. Each check is skipped when its point
    // would fall within two pixels of the bar's ends: at 0 percent only the empty side is read,
    // and at 100 percent only the filled side.
    int edge = 200 * c.filledPercent / 100;
    if (edge > 2) EXPECT_EQ(FrameColour(fProgress, 2), At(bar, edge - 2, 9));
    if (edge < 198) EXPECT_EQ(FrameColour(fProgress, 1), At(bar, edge + 2, 9));
    delete p;
    delete bar;
  }
}

// ---------------------------------------------------------------- tabs, status bars, combo boxes

TEST_F(PainterTest, TheCurrentTabShowsTheSecondFrame) {
  auto* tabs = Make<TTabControl>(20, 20, 300, 150);
  tabs->Tabs()->Add("first");
  tabs->Tabs()->Add("second");
  // The second tab is current before the painter is attached, so its first paint must already show
  // frame 2 for it.
  tabs->SetTabIndex(1);
  Attach<TSkinTab>(tabs);
  RECT r0, r1;
  // TCM_GETITEMRECT gives each tab's rectangle in client coordinates. A point two right and three
  // down from a tab's corner lies inside its picture.
  SendMessageA(tabs->Handle(), TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r0));
  SendMessageA(tabs->Handle(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r1));
  EXPECT_EQ(FrameColour(fTabs, 1), At(tabs, r0.left + 2, r0.top + 3));
  EXPECT_EQ(FrameColour(fTabs, 2), At(tabs, r1.left + 2, r1.top + 3));
  // The point (150, 100) lies below the tab row, on the pane image.
  EXPECT_EQ(FrameColour(fPane, 1), At(tabs, 150, 100)) << "the pane under the tabs";
  // A click on the first tab selects it, and the frames follow.
  support::Press(tabs, r0.left + 10, r0.top + 8);
  support::Release();
  EXPECT_EQ(0, tabs->TabIndex());
  EXPECT_EQ(FrameColour(fTabs, 2), At(tabs, r0.left + 2, r0.top + 3));
}

TEST_F(PainterTest, StatusBarPanelsReachTheRightEdgeInTheLoweredFrame) {
  auto* bar = Make<TStatusBar>(0, 300, 400, 24);
  // The three panels take 240 of the 400 pixels. x 395 lies past the last panel, where the lowered
  // frame must still be drawn.
  for (int i = 0; i < 3; ++i) bar->Panels()->Add()->SetWidth(80);
  Attach<TSkinStatusBar>(bar);
  EXPECT_EQ(FrameColour(fEdges, 1), At(bar, 395, 12)) << "the last panel reaches the right edge";
  EXPECT_EQ(FrameColour(fEdges, 1), At(bar, 40, 12));
}

TEST_F(PainterTest, ComboButtonFramesFollowFocusAndState) {
  auto* other = Make<TEdit>(300, 10, 100, 24);
  auto* combo = Make<TComboBox>(20, 20, 160, 24);
  combo->SetStyle(csDropDownList);
  combo->Items()->Add("a");
  Attach<TSkinComBox>(combo);
  COMBOBOXINFO info;
  // rcButton gives the drop-down button in client coordinates, and bx, by is its centre.
  ASSERT_TRUE(GetComboBoxInfo(combo->Handle(), &info));
  int bx = (info.rcButton.left + info.rcButton.right) / 2, by = (info.rcButton.top + info.rcButton.bottom) / 2;
  other->SetFocus();
  support::MouseTo(form, 5, 300);
  EXPECT_EQ(FrameColour(fCombo, 1), At(combo, bx, by)) << "normal";
  combo->SetFocus();
  EXPECT_EQ(FrameColour(fCombo, 4), At(combo, bx, by)) << "focused";
  // The focus is moved away before disabling, so the disabled frame is read without the focus
  // state.
  other->SetFocus();
  combo->SetEnabled(false);
  EXPECT_EQ(FrameColour(fCombo, 3), At(combo, bx, by)) << "disabled";
}

// ---------------------------------------------------------------- scroll bars

// Two identical list boxes, one with the drawn bar over its system bar: the
// same clicks on the drawn bar and on the system bar scroll both alike.
TEST_F(PainterTest, TheDrawnScrollBarScrollsExactlyAsTheSystemBar) {
  auto* skinned = Make<TListBox>(20, 20, 150, 120);
  auto* plain = Make<TListBox>(220, 20, 150, 120);
  // Both list boxes hold the same 60 lines, more than fit, so both show a vertical bar.
  for (int i = 0; i < 60; ++i) {
    skinned->Items()->Add(AnsiString("item ") + std::to_string(i));
    plain->Items()->Add(AnsiString("item ") + std::to_string(i));
  }
  auto* p = Attach<TSkinScrollbar>(skinned);
  ASSERT_NE(nullptr, p->VertBar());
  ASSERT_TRUE(p->VertBar()->IsVisible);
  // The sample point is 8 pixels above the bottom of the drawn bar, in the middle of a 16-pixel
  // arrow. Frame 13 of the 23-frame strip is the down arrow there.
  EXPECT_EQ(FrameColour(fScroll, 13), At(p->VertBar(), 8, p->VertBar()->Height() - 8)) << "the down arrow";

  SCROLLBARINFO info;
  ASSERT_TRUE(GetScrollBarInfo(plain->Handle(), OBJID_VSCROLL, &info));
  // The plain box's system bar size is used for both boxes. The two boxes are the same size, and
  // the drawn bar lies over the skinned box's system bar.
  int barW = info.rcScrollBar.right - info.rcScrollBar.left, barH = info.rcScrollBar.bottom - info.rcScrollBar.top;
  struct Step {
    const char* name;
    int along;  // from the bar's top
  };
  // Offsets along the bar from its top: 5 above the bottom for the down arrow, 25 above the bottom
  // for the track below the thumb, and 4 for the up arrow.
  const Step steps[] = {{"down arrow", barH - 5}, {"page below the thumb", barH - 25}, {"up arrow", 4}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // The drawn bar gets its click as a window of its own, and the plain box gets one at the same
    // offset of its system bar. After both, the top lines must be equal.
    support::ClickAt(p->VertBar(), barW / 2, s.along);
    support::InjectClick(POINT{info.rcScrollBar.left + barW / 2, info.rcScrollBar.top + s.along});
    support::Pump();
    EXPECT_EQ(plain->TopIndex(), skinned->TopIndex());
    EXPECT_GT(plain->TopIndex() + (s.along < 10 ? 1 : 0), 0);
  }
}

// ---------------------------------------------------------------- choosing painters

namespace {

// Two classes with names of their own, so the skin's Skin3rd list can map them by class name.
class TTestNilButton : public TButton {
  TESS_CLASS(TTestNilButton, TButton)
 public:
  explicit TTestNilButton(TComponent* o) : TButton(o) {}
};
class TTestGroupLikeEdit : public TEdit {
  TESS_CLASS(TTestGroupLikeEdit, TEdit)
 public:
  explicit TTestGroupLikeEdit(TComponent* o) : TEdit(o) {}
};

// Names the painter class the list holds for the control, or "none" when it holds none.
AnsiString PainterOf(TSkinPainterList& list, TControl* c) {
  TSkinControl* p = list.FindControl(c);
  return p ? p->ClassName() : AnsiString("none");
}

}  // namespace

TEST_F(PainterTest, EachClassLibraryControlGetsThePainterOfItsKind) {
  // Each Skin3rd entry maps a class name to a painter kind: "nil" names no painter and "groupbox"
  // the group-box painter.
  skin->Skin3rd()->Add("TTestNilButton=nil");
  skin->Skin3rd()->Add("TTestGroupLikeEdit=groupbox");
  // Off: it gates only the other vendors' group boxes.
  skin->SkinControls.Exclude(xcGroupBox);
  struct Case {
    const char* name;
    std::function<TControl*()> make;
    const char* painter;
  };
  // Lays the controls out in a grid of six per row, 82 pixels apart across and 60 down, so they do
  // not cover each other. Only controls placed on the form advance n.
  auto at = [&](auto* c, int i) {
    c->SetParent(form);
    c->SetBounds(4 + (i % 6) * 82, 4 + (i / 6) * 60, 78, 50);
    return static_cast<TControl*>(c);
  };
  TGroupBox* group = nullptr;
  TRadioButton* inGroup = nullptr;
  TPageControl* pages = nullptr;
  TTabSheet* sheet = nullptr;
  int n = 0;
  // The makers run in this order. group and pages are set by earlier cases, so the radio in the
  // group and the tab sheet must come after them.
  std::vector<Case> cases = {
      {"button", [&] { return at(new TButton(form), n++); }, "TSkinButton"},
      {"bit button", [&] { return at(new TBitBtn(form), n++); }, "TSkinBitButton"},
      {"check box", [&] { return at(new TCheckBox(form), n++); }, "TSkinCheckBox"},
      {"radio button", [&] { return at(new TRadioButton(form), n++); }, "TSkinRadioButton"},
      {"group box", [&] { return group = static_cast<TGroupBox*>(at(new TGroupBox(form), n++)); }, "TSkinGroupBox"},
      {"radio in the group", [&] {
         inGroup = new TRadioButton(form);
         inGroup->SetParent(group);
         inGroup->SetBounds(4, 16, 60, 20);
         return static_cast<TControl*>(inGroup);
       }, "TSkinRadioButton"},
      {"panel", [&] { return at(new TPanel(form), n++); }, "TSkinBox"},
      {"edit", [&] { return at(new TEdit(form), n++); }, "TSkinEdit"},
      {"memo", [&] { return at(new TMemo(form), n++); }, "TSkinScrollbar"},
      {"list box", [&] { return at(new TListBox(form), n++); }, "TSkinScrollbar"},
      {"combo box", [&] { return at(new TComboBox(form), n++); }, "TSkinComBox"},
      {"track bar", [&] { return at(new TTrackBar(form), n++); }, "TSkinTrackBar"},
      {"progress bar", [&] { return at(new TProgressBar(form), n++); }, "TSkinProgress"},
      {"status bar", [&] { return at(new TStatusBar(form), n++); }, "TSkinStatusBar"},
      {"scroll bar", [&] { return at(new TScrollBar(form), n++); }, "TSkinScControl"},
      {"tree view", [&] { return at(new TTreeView(form), n++); }, "TSkinScrollbar"},
      {"up-down", [&] { return at(new TUpDown(form), n++); }, "TSkinUpDown"},
      {"speed button", [&] { return at(new TSpeedButton(form), n++); }, "TSkinSpeedButton"},
      {"page control", [&] {
         pages = static_cast<TPageControl*>(at(new TPageControl(form), n++));
         return static_cast<TControl*>(pages);
       }, "TSkinTab"},
      {"tab sheet", [&] {
         sheet = new TTabSheet(form);
         sheet->SetPageControl(pages);
         return static_cast<TControl*>(sheet);
       }, "TSkinTabSheet"},
      {"label", [&] { return at(new TLabel(form), n++); }, "none"},
      {"disabled by its tag", [&] {
         // A Tag of 99 keeps this button from being skinned.
         auto* c = at(new TButton(form), n++);
         c->SetTag(99);
         return c;
       }, "none"},
      {"other vendor's class given nil", [&] { return at(new TTestNilButton(form), n++); }, "none"},
      {"other vendor's kind with its gate off", [&] { return at(new TTestGroupLikeEdit(form), n++); }, "none"},
  };
  std::vector<TControl*> made;
  // Every control exists before the walk, so a single SkinVclChildren call over the form chooses
  // all the painters, down into the group box and the page control.
  for (Case& c : cases) made.push_back(c.make());
  TSkinChildren children(list.get(), skin.get());
  children.SkinVclChildren(form);
  support::Pump();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(AnsiString(cases[i].painter), PainterOf(*list, made[i]));
  }
  // A control already painted never gets a second painter.
  int count = list->Count();
  // A second walk over the same form finds every control already painted and adds nothing.
  children.SkinVclChildren(form);
  EXPECT_EQ(count, list->Count());
}

TEST_F(PainterTest, GatesAndTheChoosingEventDecide) {
  struct Case {
    const char* name;
    std::function<void(TSkinData&)> setUp;
    std::function<TControl*()> make;
    const char* painter;
  };
  // Each case changes the skin's gates or its choosing event and then skins one control through
  // SkinVclControls. Afterwards the saved gates are put back and the event cleared, so no case
  // sees another's settings.
  const std::vector<Case> cases = {
      {"group box without the panel gate",
       [](TSkinData& d) {
         // Without the panel gate, a group box gets no painter even with the group-box gate on.
         // With the panel gate as loaded and the group-box gate off, it does, as the next case
         // shows.
         d.SkinControls.Exclude(xcPanel);
         d.SkinControls.Include(xcGroupBox);
       },
       [&] { return static_cast<TControl*>(Make<TGroupBox>(10, 10, 100, 60)); }, "none"},
      {"group box with the panel gate alone",
       [](TSkinData& d) { d.SkinControls.Exclude(xcGroupBox); },
       [&] { return static_cast<TControl*>(Make<TGroupBox>(10, 10, 100, 60)); }, "TSkinGroupBox"},
      {"track bar gated by its own member",
       [](TSkinData& d) {
         d.SkinControls.Exclude(xcTrackBar);
         d.SkinControls.Include(xcButton);
       },
       [&] { return static_cast<TControl*>(Make<TTrackBar>(10, 10, 100, 30)); }, "none"},
      {"tab rows need tab images", [](TSkinData&) {},
       [&] { return static_cast<TControl*>(Make<TTabControl>(10, 10, 100, 60)); }, "TSkinTab"},
      {"the event choosing nothing falls through to the rules",
       [](TSkinData& d) {
         // An event that leaves the out parameter unset lets the built-in rules choose, which
         // gives TSkinButton here.
         d.OnSkinControl = TSkinControlEvent::Func([](TObject*, TObject*, TObject*, TControl*, const AnsiString&, TComponent*&) {});
       },
       [&] { return static_cast<TControl*>(Make<TButton>(10, 10, 100, 30)); }, "TSkinButton"},
      {"the event's painter is taken",
       [](TSkinData& d) {
         d.OnSkinControl = TSkinControlEvent::Func(
             [](TObject*, TObject*, TObject*, TControl* c, const AnsiString& cls, TComponent*& out) {
               // The class name arrives in upper case, so the handler compares against "TBUTTON".
               // The painter it makes is taken instead of the rules' choice.
               if (cls == "TBUTTON") out = new TSkinBitButton(c);
             });
       },
       [&] { return static_cast<TControl*>(Make<TButton>(10, 10, 100, 30)); }, "TSkinBitButton"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSkinData& d = *skin;
    TSkinControls savedSet = d.SkinControls;
    c.setUp(d);
    TControl* control = c.make();
    TSkinChildren children(list.get(), skin.get());
    children.SkinVclControls(control, control->Parent());
    EXPECT_EQ(AnsiString(c.painter), PainterOf(*list, control));
    // FreeAll removes this case's painter before its control is freed.
    list->FreeAll();
    delete control;
    d.SkinControls = savedSet;
    d.OnSkinControl = nullptr;
  }
}

// The painter-choosing event is told the form whose controls are skinned.
TEST_F(PainterTest, ThePainterChoosingEventIsGivenTheForm) {
  Make<TButton>(10, 10, 100, 30);
  std::vector<TObject*> forms;
  // The third object argument is recorded for every control the walk offers. The event is cleared
  // before the checks.
  skin->OnSkinControl = TSkinControlEvent::Func(
      [&](TObject*, TObject*, TObject* f, TControl*, const AnsiString&, TComponent*&) { forms.push_back(f); });
  TSkinChildren children(list.get(), skin.get());
  children.SkinVclChildren(form);
  skin->OnSkinControl = nullptr;
  ASSERT_FALSE(forms.empty());
  for (TObject* f : forms) EXPECT_EQ(static_cast<TObject*>(form), f);
}

TEST_F(PainterTest, PlainChildWindowsArePaintedByTheirClassAndStyle) {
  struct Case {
    const char* cls;
    DWORD style;
    const char* painter;
  };
  // Class and style of each plain child window, with the painter it must get or "none". Group-box
  // and owner-drawn buttons, simple combo boxes, vertical scroll bars and progress windows are
  // left alone, while size boxes and size grips get the sizer.
  const Case cases[] = {
      {"BUTTON", BS_PUSHBUTTON, "TSkinButton"},          {"BUTTON", BS_DEFPUSHBUTTON, "TSkinButton"},
      {"BUTTON", BS_AUTORADIOBUTTON, "TSkinRadioButton"}, {"BUTTON", BS_AUTOCHECKBOX, "TSkinCheckBox"},
      {"BUTTON", BS_3STATE, "TSkinCheckBox"},            {"BUTTON", BS_GROUPBOX, "none"},
      {"BUTTON", BS_OWNERDRAW, "none"},                  {"COMBOBOX", CBS_DROPDOWNLIST, "TSkinComBox"},
      {"COMBOBOX", CBS_SIMPLE, "none"},                  {"SCROLLBAR", SBS_SIZEGRIP, "TSkinSizer"},
      {"SCROLLBAR", SBS_SIZEBOX, "TSkinSizer"},          {"SCROLLBAR", SBS_VERT, "none"},
      {"EDIT", 0, "TSkinEdit"},                          {"#32770", 0, "TSkinBoxH"},
      {"SysTabControl32", 0, "TSkinTab"},                {"msctls_progress32", 0, "none"},
  };
  // A top-level dialog-class window hosts the children. It has its own painter list, separate from
  // the fixture's form.
  HWND host = CreateWindowExA(0, "#32770", "host", WS_POPUP | WS_VISIBLE, 50, 50, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
  std::vector<HWND> windows;
  for (const Case& c : cases)
    windows.push_back(CreateWindowExA(0, c.cls, "", WS_CHILD | WS_VISIBLE | c.style, 10, 10, 80, 40, host, nullptr,
                                      nullptr, nullptr));
  TSkinPainterList painters(host);
  TSkinChildren children(&painters, skin.get());
  children.SkinChildWindows(host);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(testing::Message() << cases[i].cls << " style " << cases[i].style);
    ASSERT_NE(nullptr, windows[i]);
    // FindWindow looks up a painter by its window handle.
    TSkinControl* p = painters.FindWindow(windows[i]);
    EXPECT_EQ(AnsiString(cases[i].painter), p ? p->ClassName() : AnsiString("none"));
  }
  painters.FreeAll();
  DestroyWindow(host);
}

// ---------------------------------------------------------------- more painters

TEST_F(PainterTest, AnUpDownLightsOnlyTheHalfUnderTheMouse) {
  // The 20 by 40 up-down splits into an upper and a lower half of 20 each. Points at y 4 and y 34
  // lie in the two halves.
  auto* ud = Make<TUpDown>(40, 40, 20, 40);
  Attach<TSkinUpDown>(ud);
  // Frame = direction * 4 + state: up 0, down 1; state 1 normal, 4 hot, 2 pressed.
  support::MouseTo(form, 300, 300);
  EXPECT_EQ(FrameColour(fUpDown, 1), At(ud, 3, 4));
  EXPECT_EQ(FrameColour(fUpDown, 5), At(ud, 3, 34));
  // The mouse at y 30 is over the lower half only: down hot is 1 * 4 + 4 = frame 8, while the
  // upper half keeps frame 1.
  support::MouseTo(ud, 10, 30);
  EXPECT_EQ(FrameColour(fUpDown, 1), At(ud, 3, 4)) << "the upper half stays normal";
  EXPECT_EQ(FrameColour(fUpDown, 8), At(ud, 3, 34)) << "the lower half is hot";
  support::MouseTo(ud, 10, 10);
  EXPECT_EQ(FrameColour(fUpDown, 4), At(ud, 3, 4));
  EXPECT_EQ(FrameColour(fUpDown, 5), At(ud, 3, 34));
  // Without a glyph image each half still shows its arrow.
  auto ink = [&](int top) {
    int n = 0;
    for (int y = top; y < top + 20; ++y)
      for (int x = 0; x < 20; ++x) n += At(ud, x, y) == ColorToRGB(clBtnText);
    return n;
  };
  EXPECT_GT(ink(0), 4) << "the up arrow";
  EXPECT_GT(ink(20), 4) << "the down arrow";
}

TEST_F(PainterTest, BottomTabsAreDrawnFlipped) {
  // A two-coloured tab strip: the upper half of each frame differs from the lower.
  auto* tabs = Make<TTabControl>(20, 20, 300, 150);
  tabs->Tabs()->Add("first");
  tabs->SetTabPosition(tpBottom);
  // The Tabs object's image is changed in memory after loading. Its upper half becomes RGB(9, 9,
  // 9), so a flipped picture shows that colour near the tab's bottom edge.
  TDataSkinObject* obj = skin->Object("Tabs");
  TBitmap* m = obj->Map;
  m->Canvas()->Brush()->SetColor(TColor(RGB(9, 9, 9)));
  m->Canvas()->FillRect(RECT{0, 0, m->Width(), m->Height() / 2});
  Attach<TSkinTab>(tabs);
  RECT r;
  SendMessageA(tabs->Handle(), TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  // The sample rows are moved by the object's BottomHeight plus one. The dark row must sit just
  // above the shifted bottom, and the row near the shifted top must not be dark.
  int shift = -(obj->BottomHeight + 1);
  EXPECT_EQ(RGB(9, 9, 9), At(tabs, r.left + 4, r.bottom + shift - 2)) << "the top of the frame is at the bottom";
  EXPECT_NE(RGB(9, 9, 9), At(tabs, r.left + 4, r.top + shift + 2));
}

TEST_F(PainterTest, TheCloseBoxOfATabAsksTheFormAndRemovesThePage) {
  auto* pages = Make<TPageControl>(20, 20, 300, 150);
  // The tag 7777 is set on the page control before the painter is attached.
  pages->SetTag(7777);
  for (const char* name : {"one", "two"}) {
    auto* sheet = new TTabSheet(form);
    sheet->SetCaption(name);
    sheet->SetPageControl(pages);
  }
  support::Pump();
  // The form refuses the first request and allows the second.
  std::vector<LPARAM> asked;
  TWndMethod old = form->WindowProc;
  // The form answers SkinMsgCloseTab itself and records each request's lParam. It returns Result 1
  // for the first request and 0 for every later one, so the first request is refused and the
  // second allowed.
  form->WindowProc = TWndMethod::Func([&](TMessage& m) {
    if (m.Msg == SkinMsgCloseTab) {
      asked.push_back(m.LParam);
      m.Result = asked.size() == 1 ? 1 : 0;
      return;
    }
    old(m);
  });
  Attach<TSkinTab>(pages);
  RECT r, first;
  SendMessageA(pages->Handle(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  SendMessageA(pages->Handle(), TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  // The second tab's rectangle is moved one pixel down. The close box is pressed five pixels in
  // from its right and top.
  OffsetRect(&r, 0, 1);
  for (int attempt = 0; attempt < 2; ++attempt) {
    support::Press(pages, r.right - 5, r.top + 5);
    support::Release();
    // A click elsewhere in between: the second is not a double click.
    support::Press(pages, first.left + 4, first.top + 8);
    support::Release();
  }
  form->WindowProc = old;
  ASSERT_EQ(2u, asked.size());
  // The first request carries lParam 1, the index of the tab clicked. After the allowed request,
  // only the page "one" is left.
  EXPECT_EQ(1, asked[0]);
  EXPECT_EQ(1, pages->PageCount()) << "the second request removed the page";
  EXPECT_EQ(AnsiString("one"), pages->Pages(0)->Caption());
}

// A header window of another library, answering what the painter asks.
LRESULT TestHeaderProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Item i spans x i * 60 to i * 60 + 60 and is 20 high, so the three items cover 0 to 180. Its
  // text is the single letter 'A' + i when the buffer holds at least two characters. No image list
  // is reported, and other messages go to the default procedure.
  switch (m) {
    case HDM_GETITEMCOUNT:
      return 3;
    case HDM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(l);
      *r = RECT{int(w) * 60, 0, int(w) * 60 + 60, 20};
      return TRUE;
    }
    case HDM_GETITEMW: {
      auto* item = reinterpret_cast<HDITEMW*>(l);
      if (item->pszText && item->cchTextMax > 1) {
        item->pszText[0] = char16_t(u'A' + w);
        item->pszText[1] = 0;
      }
      return TRUE;
    }
    case HDM_GETIMAGELIST:
      return 0;
    default:
      return DefWindowProcW(h, m, w, l);
  }
}

TEST_F(PainterTest, HeaderItemsUnderTheMouseShowTheHotFrame) {
  WNDCLASSW wc;
  // The header class is registered as TestHeader. Its window is 240 wide, so x 180 to 240 lies
  // right of the last item.
  wc.lpfnWndProc = win::ProcFromFunctionW(TestHeaderProc);
  wc.lpszClassName = u"TestHeader";
  RegisterClassW(&wc);
  HWND header = CreateWindowExW(0, u"TestHeader", u"", WS_CHILD | WS_VISIBLE, 10, 10, 240, 20, form->Handle(),
                                nullptr, nullptr, nullptr);
  auto* p = new TSkinHeader(nullptr);
  p->InitHwnd(header, skin.get(), list.get(), 0);
  // Pumps, makes the header paint now, and reads the screen pixel at (x, 15) of the header.
  auto px = [&](int x) {
    support::Pump();
    UpdateWindow(header);
    return support::ScreenColor(support::ScreenPoint(header, x, 15));
  };
  EXPECT_EQ(FrameColour(fHeader, 1), px(2));
  EXPECT_EQ(FrameColour(fHeader, 1), px(230)) << "right of the last item";
  // The point (90, 10) of the header lies in item 1, which spans 60 to 120. x 62 is read inside
  // that item and x 2 inside item 0.
  POINT over{90, 10};
  ClientToScreen(header, &over);
  win::InjectMouseMove(over.x, over.y);
  support::Pump();
  EXPECT_EQ(1, p->HotItem());
  EXPECT_EQ(FrameColour(fHeader, 2), px(62));
  EXPECT_EQ(FrameColour(fHeader, 1), px(2));
  // A move far off the header must clear the hot item to -1 and repaint item 1 with the normal
  // frame.
  win::InjectMouseMove(600, 600);
  support::Pump();
  EXPECT_EQ(-1, p->HotItem());
  EXPECT_EQ(FrameColour(fHeader, 1), px(62));
}

namespace {

// The enum order must match the names given to TESS_ENUM_NAMES below, which pairs names and values
// by position.
enum TMPBtnType { btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord, btEject };
using TButtonSet = TSet<TMPBtnType>;

// A media player of another library: only what the painter reads.
class TMediaPlayer : public TCustomControl {
  TESS_CLASS(TMediaPlayer, TCustomControl)
 public:
  explicit TMediaPlayer(TComponent* o) : TCustomControl(o) {}
  // The two sets are published as properties named VisibleButtons and EnabledButtons.
  static void DeclareProperties(TPropertyList& p) {
    p.Prop("VisibleButtons", &TMediaPlayer::Visible_, &TMediaPlayer::SetVisible_);
    p.Prop("EnabledButtons", &TMediaPlayer::Enabled_, &TMediaPlayer::SetEnabled_);
  }
  TButtonSet Visible_() const { return visible; }
  void SetVisible_(TButtonSet v) { visible = v; }
  TButtonSet Enabled_() const { return enabled; }
  void SetEnabled_(TButtonSet v) { enabled = v; }
  // Play and Stop are visible and enabled from the start, so the 200-wide bar shows two buttons of
  // 100 each: Play at x 0 to 100 and Stop at 100 to 200.
  TButtonSet visible{btPlay, btStop};
  TButtonSet enabled{btPlay, btStop};
  std::vector<UINT> presses;
  // Records every left-button down and up the control itself receives, then hands the message to
  // the normal handling.
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONUP) presses.push_back(m.Msg);
    TCustomControl::WndProc(m);
  }
};

}  // namespace

// The names are listed in the same order as the enum values.
TESS_ENUM_NAMES(TMPBtnType, "btPlay", "btPause", "btStop", "btNext", "btPrev", "btStep", "btBack", "btRecord",
                "btEject");

TEST_F(PainterTest, AMediaPlayerBarShowsItsVisibleButtonsAndPassesClicksOn) {
  auto* player = Make<TMediaPlayer>(20, 200, 200, 30);
  auto* p = Attach<TSkinMP>(player);
  TWMediaPlayer* bar = p->Bar();
  ASSERT_NE(nullptr, bar);
  // Bar is the painter's own button bar, and ButtonAt maps an x in it to the button there.
  EXPECT_EQ(100, bar->ButtonWidth()) << "two equally wide buttons";
  EXPECT_EQ(btPlay, bar->ButtonAt(50));
  EXPECT_EQ(btStop, bar->ButtonAt(150));
  EXPECT_EQ(FrameColour(fButtons, 1), At(bar, 4, 15));
  EXPECT_EQ(FrameColour(fButtons, 1), At(bar, 104, 15));
  // While the press on Stop is held, only the second button shows the pressed frame. The release
  // then passes the down and the up on to the player, in that order.
  support::Press(bar, 150, 15);
  EXPECT_EQ(FrameColour(fButtons, 2), At(bar, 104, 15)) << "the pressed button";
  EXPECT_EQ(FrameColour(fButtons, 1), At(bar, 4, 15));
  support::Release();
  EXPECT_EQ((std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}), player->presses);
}

namespace {

// A check box of another family that takes glyphs instead of being painted.
class TRzCheckBox : public TCustomControl {
  TESS_CLASS(TRzCheckBox, TCustomControl)
 public:
  // The control owns a glyph bitmap, freed in the destructor, and publishes it as a property
  // together with the glyph switch and the transparent colour. switches counts every call of the
  // switch setter.
  explicit TRzCheckBox(TComponent* o) : TCustomControl(o), glyphs(new TBitmap) {}
  ~TRzCheckBox() override { delete glyphs; }
  static void DeclareProperties(TPropertyList& p) {
    p.Prop("CustomGlyphs", &TRzCheckBox::CustomGlyphs);
    p.Prop("UseCustomGlyphs", &TRzCheckBox::UseCustomGlyphs, &TRzCheckBox::SetUseCustomGlyphs);
    p.Prop("TransparentColor", &TRzCheckBox::TransparentColor, &TRzCheckBox::SetTransparentColor);
  }
  TBitmap* CustomGlyphs() const { return glyphs; }
  bool UseCustomGlyphs() const { return use; }
  void SetUseCustomGlyphs(bool v) {
    use = v;
    ++switches;
  }
  int TransparentColor() const { return key; }
  void SetTransparentColor(int v) { key = v; }
  TBitmap* glyphs;
  bool use = false;
  int switches = 0;
  int key = 0;
};

}  // namespace

TEST_F(PainterTest, AnotherFamilysCheckBoxTakesTheSkinGlyphsAndGivesThemBack) {
  auto* box = Make<TRzCheckBox>(20, 20, 100, 20);
  TSkinChildren children(list.get(), skin.get());
  // Skins this one control with the form as its parent. The painter is then found again through
  // the list.
  children.SkinVclControls(box, form);
  EXPECT_EQ(AnsiString("TSkinObjImage"), list->FindControl(box) ? list->FindControl(box)->ClassName() : "");
  EXPECT_TRUE(box->use);
  // The glyph switch is set twice, off and then on, so two setter calls are counted.
  EXPECT_EQ(2, box->switches) << "switched off and on again to reload the glyphs";
  // The copied glyphs must have the check strip's width, 4 frames of 13 = 52 in the probe skin.
  // The pixel at (16, 3) lies in the second frame, the checked one.
  EXPECT_EQ(skin->Buttons()->CheckMap->Width(), box->glyphs->Width()) << "the check strip, not the radio strip";
  EXPECT_EQ(TColor(FrameColour(fCheck, 2)), box->glyphs->Canvas()->Pixel(13 + 3, 3));
  // The transparent colour the painter sets on the control is 0xFF00FF.
  EXPECT_EQ(int(0xFF00FF), box->key);
  // Unskin turns the glyph switch off again.
  list->FindControl(box)->Unskin();
  EXPECT_FALSE(box->use);
}

// An open drop-down list: dragging its thumb scrolls continuously and ends
// with one thumb-position and one end-scroll request.
TEST_F(PainterTest, DraggingTheThumbOfAnOpenListScrollsItAndEndsOnce) {
  auto* combo = Make<TComboBox>(20, 20, 160, 24);
  combo->SetStyle(csDropDownList);
  // Sixty rows, far more than the drop-down list shows, so its vertical bar has room for a drag.
  for (int i = 0; i < 60; ++i) combo->Items()->Add(AnsiString("row ") + std::to_string(i));
  Attach<TSkinComBox>(combo);
  COMBOBOXINFO info;
  ASSERT_TRUE(GetComboBoxInfo(combo->Handle(), &info));
  HWND listWnd = info.hwndList;
  // The scroll requests the list receives.
  static std::vector<WORD> codes;
  // Static, as is codes above, because the recording procedure below is a lambda without captures.
  // codes holds the scroll code of each WM_VSCROLL the list window gets.
  static WNDPROC listOld = nullptr;
  codes.clear();
  listOld = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(listWnd, GWLP_WNDPROC));
  SetWindowLongPtrA(listWnd, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(win::ProcFromFunctionA([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                      if (m == WM_VSCROLL) codes.push_back(LOWORD(w));
                      return CallWindowProcA(listOld, h, m, w, l);
                    })));
  // The painter of the list sits below this recorder: re-attach it on top.
  auto* listPainter = new TComboxScrollBar(nullptr);
  // InitHwnd hooks the list window on top of the recorder just installed. This painter is freed at
  // the end, after the list is closed.
  listPainter->InitHwnd(listWnd, skin.get(), list.get(), 0);
  combo->SetDroppedDown(true);
  support::Pump();
  SCROLLBARINFO sb;
  ASSERT_TRUE(GetScrollBarInfo(listWnd, OBJID_VSCROLL, &sb));
  // x is the bar's centre. xyThumbTop and xyThumbBottom are measured from the top of the bar, so y
  // is the thumb's centre in screen coordinates.
  int x = (sb.rcScrollBar.left + sb.rcScrollBar.right) / 2;
  int y = sb.rcScrollBar.top + (sb.xyThumbTop + sb.xyThumbBottom) / 2;
  // The hand moves on while the drag runs: one step per timer tick, then the release.
  static int step = 0;
  static POINT start{};
  step = 0;
  start = POINT{x, y};
  // Each timer tick moves the mouse 10 pixels further down from the start, for ticks 1 to 4. Tick
  // 5 kills the timer and releases the button, which ends the drag.
  UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
    ++step;
    if (step <= 4) {
      win::InjectMouseMove(start.x, start.y + step * 10);
    } else {
      KillTimer(nullptr, id);
      win::InjectMouseButton(0, false);
    }
  });
  // The press starts the drag. The loop below keeps waiting and pumping until step has passed 4,
  // that is, until the release has been injected.
  win::InjectMouseMove(x, y);
  win::InjectMouseButton(0, true);
  support::Pump();
  while (step <= 4) {
    WaitMessage();
    support::Pump();
  }
  KillTimer(nullptr, timer);
  // Over four moves at least two thumb-track requests must arrive, and the drag must end with
  // exactly one thumb-position request and one end-scroll request.
  int tracks = int(std::count(codes.begin(), codes.end(), WORD(SB_THUMBTRACK)));
  EXPECT_GE(tracks, 2) << "the list followed the thumb";
  EXPECT_EQ(1, std::count(codes.begin(), codes.end(), WORD(SB_THUMBPOSITION)));
  EXPECT_EQ(1, std::count(codes.begin(), codes.end(), WORD(SB_ENDSCROLL)));
  EXPECT_GT(SendMessageA(listWnd, LB_GETTOPINDEX, 0, 0), 0);
  combo->SetDroppedDown(false);
  support::Pump();
  delete listPainter;
}

TEST_F(PainterTest, TheColourComesBackAfterThePainterWasSwitchedOff) {
  // The panel's colour RGB(4, 5, 6) must come back from Unskin even though painting was switched
  // off first, and deleting the painter must leave it in place.
  auto* panel = Make<TPanel>(10, 10, 100, 40);
  panel->SetColor(TColor(RGB(4, 5, 6)));
  auto* p = Attach<TSkinControl>(panel);
  EXPECT_EQ(TColor(kFace), panel->Color());
  SendMessageA(panel->Handle(), SM_PAINTERSWITCH, 0, 0);
  p->Unskin();
  EXPECT_EQ(TColor(RGB(4, 5, 6)), panel->Color());
  delete p;
  EXPECT_EQ(TColor(RGB(4, 5, 6)), panel->Color());
}

TEST_F(PainterTest, TrackBarsShowTheSkinChannelAndThumbAndKeepTheirTicks) {
  auto* bar = Make<TTrackBar>(20, 20, 200, 40);
  Attach<TSkinTrackBar>(bar);
  RECT thumb, channel;
  // The thumb and channel rectangles come in client coordinates, so the samples fall on the
  // pictures the painter put there.
  SendMessageA(bar->Handle(), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessageA(bar->Handle(), TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  EXPECT_EQ(FrameColour(fThumb, 2), At(bar, (thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2));
  // The channel is read 40 pixels right of its centre, one row below its top.
  EXPECT_EQ(FrameColour(fTrack, 1), At(bar, (channel.left + channel.right) / 2 + 40, channel.top + 1));
  // The engine's skinned-window notice shares the number of reflected notifications.
  EXPECT_EQ(0, SendMessageA(bar->Handle(), CN_NOTIFY, 0, SkinMarker));
}

TEST_F(PainterTest, WithoutTheScrollStripNoBarIsLaidOverTheSystemOnes) {
  auto* lb = Make<TListBox>(20, 20, 150, 120);
  // Sixty lines make a system bar appear, so only the emptied strip can keep the drawn bars away.
  for (int i = 0; i < 60; ++i) lb->Items()->Add("x");
  TDataSkinObject* strip = skin->Object("Scrollbar");
  TBitmap saved;
  // The strip is copied aside and emptied before the painter is attached. It is copied back
  // afterwards, so the skin holds it again.
  saved.Assign(strip->Map);
  strip->Map->Assign(nullptr);
  auto* p = Attach<TSkinScrollbar>(lb);
  EXPECT_EQ(nullptr, p->VertBar());
  EXPECT_EQ(nullptr, p->HorzBar());
  strip->Map->Assign(&saved);
}

TEST_F(PainterTest, AListThatOutgrowsItsBoxGetsTheDrawnBarOverTheSystemOne) {
  auto* lb = Make<TListBox>(20, 20, 200, 120);
  // The empty list has no system bar yet, but the painter still makes its vertical bar, hidden.
  auto* p = Attach<TSkinScrollbar>(lb);
  ASSERT_NE(nullptr, p->VertBar());
  EXPECT_FALSE(p->VertBar()->IsVisible) << "no system bar yet, so no drawn bar";
  for (int i = 0; i < 40; ++i) lb->Items()->Add("line");
  // After forty lines and a repaint the system bar exists, and the drawn bar must show over it.
  lb->Invalidate();
  support::Pump();
  EXPECT_TRUE(p->VertBar()->IsVisible) << "shown over the system bar once it appears";
  SCROLLBARINFO v;
  ASSERT_TRUE(GetScrollBarInfo(lb->Handle(), OBJID_VSCROLL, &v));
  // rcScrollBar is in screen coordinates, so the drawn bar's client origin is turned into screen
  // coordinates before comparing.
  POINT vbar = p->VertBar()->ClientToScreen(POINT{0, 0});
  EXPECT_EQ(v.rcScrollBar.left, vbar.x) << "laid exactly over the system bar";
  EXPECT_EQ(v.rcScrollBar.top, vbar.y);
  EXPECT_EQ(v.rcScrollBar.bottom - v.rcScrollBar.top, p->VertBar()->Height());
}

TEST_F(PainterTest, TheSquareWhereBothBarsMeetTakesTheFace) {
  auto* memo = Make<TMemo>(20, 20, 200, 120);
  // Both bars, no word wrap and forty lines of 120 characters make the text overflow both ways, so
  // both system bars and both drawn bars show.
  memo->SetScrollBars(ssBoth);
  memo->SetWordWrap(false);
  std::string wide(120, 'w');
  for (int i = 0; i < 40; ++i) memo->Lines()->Add(AnsiString(wide));
  auto* p = Attach<TSkinScrollbar>(memo);
  memo->Invalidate();
  support::Pump();
  ASSERT_TRUE(p->VertBar()->IsVisible);
  ASSERT_TRUE(p->HorzBar()->IsVisible);
  SCROLLBARINFO v, h;
  ASSERT_TRUE(GetScrollBarInfo(memo->Handle(), OBJID_VSCROLL, &v));
  ASSERT_TRUE(GetScrollBarInfo(memo->Handle(), OBJID_HSCROLL, &h));
  // The corner square lies right of the horizontal bar and below the vertical one. Its centre
  // takes x from the vertical bar and y from the horizontal bar.
  int cx = (v.rcScrollBar.left + v.rcScrollBar.right) / 2, cy = (h.rcScrollBar.top + h.rcScrollBar.bottom) / 2;
  form->Update();
  EXPECT_EQ(kFace, support::ScreenColor(cx, cy));
}

TEST(SkinScrollBarDrawing, ABarShorterThanTwoButtonsShowsTwoHalfArrowsAndNoThumb) {
  // Draws straight into a 16 by 20 bitmap with skin data loaded outside the fixture, so no window
  // takes part.
  TSkinData data(nullptr);
  std::string packed = PackedSkin();
  data.SkinStream()->WriteBuffer(packed.data(), int64_t(packed.size()));
  ASSERT_TRUE(data.LoadSkinFromStream());
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(16, 20);
  // Bar 20 long, buttons 16: each arrow takes 10; the thumb would lie at 10..14.
  PaintSkinScrollBar(target.Canvas()->Handle(), RECT{0, 0, 16, 20}, &data, true, 20, 16, 10, 14, false, -1, false);
  EXPECT_EQ(TColor(FrameColour(fScroll, 9)), target.Canvas()->Pixel(8, 2)) << "up arrow";
  EXPECT_EQ(TColor(FrameColour(fScroll, 9)), target.Canvas()->Pixel(8, 8));
  EXPECT_EQ(TColor(FrameColour(fScroll, 13)), target.Canvas()->Pixel(8, 11)) << "down arrow from the middle on";
  EXPECT_EQ(TColor(FrameColour(fScroll, 13)), target.Canvas()->Pixel(8, 18));
}

TEST_F(PainterTest, SomeoneHookingTheControlAfterThePainterKeepsAWorkingChain) {
  auto* button = Make<TButton>(10, 10, 100, 30);
  TWndMethod original = button->WindowProc;
  auto* p = Attach<TSkinButton>(button);
  // A later party hooks the control and passes everything on to what it found.
  TWndMethod found = button->WindowProc;
  int seen = 0;
  button->WindowProc = TWndMethod::Func([&, found](TMessage& m) {
    if (m.Msg == WM_GETTEXTLENGTH) ++seen;
    found(m);
  });
  // Freeing the painter with the later hook on top must leave a working chain: setting and reading
  // the caption pass through that hook and reach the button.
  delete p;
  button->SetCaption("still here");
  EXPECT_EQ(AnsiString("still here"), button->Caption());
  EXPECT_GT(seen, 0);
  EXPECT_EQ(0, button->Perform(SM_ISSKINNED, 0, 0)) << "the painter is out of the chain";
  EXPECT_FALSE(button->WindowProc == original) << "the later party's hook stays";
}

TEST_F(PainterTest, TwoBarsInACaptionBreakTheLine) {
  auto* one = Make<TButton>(20, 20, 120, 60);
  auto* two = Make<TButton>(160, 20, 120, 60);
  one->SetCaption("Word word");
  // Two bars in a row break the caption into two lines, while the same words without them fit on
  // one line.
  two->SetCaption("Word||word");
  Attach<TSkinButton>(one);
  Attach<TSkinButton>(two);
  support::Pump();
  form->Update();
  const gdi::Surface& screen = win::ComposeScreen();
  // Rows holding text (dark pixels) between two heights of a button.
  auto inkRows = [&](TControl* c, int from, int to) {
    int rows = 0;
    for (int y = from; y < to; ++y) {
      bool ink = false;
      for (int x = 10; x < 110 && !ink; ++x) {
        POINT s = c->ClientToScreen(POINT{x, y});
        COLORREF p = gdi::ColorFromPixel(screen.pixels[size_t(s.y) * size_t(screen.width) + size_t(s.x)]);
        ink = GetRValue(p) + GetGValue(p) + GetBValue(p) < 150;
      }
      rows += ink;
    }
    return rows;
  };
  // The middle of the 60-high button is row 30, so the first line must ink rows above it and the
  // second line rows below it.
  EXPECT_GT(inkRows(two, 4, 30), 0) << "the first word above the middle";
  EXPECT_GT(inkRows(two, 30, 56), 0) << "the second below it";
  EXPECT_LT(inkRows(one, 4, 56), inkRows(two, 4, 56)) << "one line without the bars";
}

// ---------------------------------------------------------------- what showed wrong on screen

// A check strip of eight frames (unchecked normal, hot, pressed, disabled,
// then the same four checked): a checked box shows the first checked frame,
// an unchecked one the first unchecked frame, and a click turns one into
// the other.
TEST_F(PainterTest, AnEightFrameCheckStripShowsTheTickOnlyWhenChecked) {
  // The eight-frame strip replaces the probe's four-frame check picture. Frames 1 to 4 are
  // unchecked normal, hot, pressed and disabled, and 5 to 8 the same states checked. So a disabled
  // unchecked box shows frame 4 and a disabled checked one frame 8.
  UseSkin("[Buttons]\r\nCheckButton=check.bmp\r\nCheckButtonFrame=8\r\n", {{"check.bmp", Strip(fCheck, 8, 13, 13)}});
  struct Case {
    const char* name;
    bool checked, enabled;
    int frame;
  };
  const Case cases[] = {{"unchecked", false, true, 1},
                        {"checked", true, true, 5},
                        {"disabled", false, false, 4},
                        {"disabled checked", true, false, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* box = Make<TCheckBox>(20, 20, 140, 24);
    box->SetChecked(c.checked);
    box->SetEnabled(c.enabled);
    auto* p = Attach<TSkinCheckBox>(box);
    EXPECT_EQ(FrameColour(fCheck, c.frame), At(box, 6, 12));
    delete p;
    delete box;
  }
  // A checked box with a caption is clicked once on its caption. It must turn unchecked and show
  // the unchecked frame 1 at once.
  auto* box = Make<TCheckBox>(20, 20, 140, 24);
  box->SetCaption("save");
  box->SetChecked(true);
  Attach<TSkinCheckBox>(box);
  EXPECT_EQ(FrameColour(fCheck, 5), At(box, 6, 12));
  support::Press(box, 30, 12);
  support::Release();
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(FrameColour(fCheck, 1), At(box, 6, 12)) << "the first click shows the box unchecked";
}

// The composed combo strip (edge and button together): the frame is closed
// on every side, above, below and beside the button too.
TEST_F(PainterTest, TheComposedComboFrameIsClosedOnEverySide) {
  // An edge of 2-pixel rings (outer ring colour 1, inside white) and a
  // button of one colour per frame.
  auto edge = [] {
    // Four 20 by 20 frames, each a two-pixel ring of FrameColour(fEdges, k + 1) around white. Any
    // white on the outer rows of the combo's window means the ring was not drawn there.
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(20 * 4, 20);
    for (int k = 0; k < 4; ++k) {
      b.Canvas()->Brush()->SetColor(TColor(FrameColour(fEdges, k + 1)));
      b.Canvas()->FillRect(RECT{k * 20, 0, k * 20 + 20, 20});
      b.Canvas()->Brush()->SetColor(clWhite);
      b.Canvas()->FillRect(RECT{k * 20 + 2, 2, k * 20 + 18, 18});
    }
    TMemoryStream m;
    b.SaveToStream(&m);
    return m.Bytes();
  };
  UseSkin("[SunkEdge]\r\nImage=sunk.bmp\r\nFrame=4\r\nLeftWidth=2\r\nRightWidth=2\r\nTopHeight=2\r\nBottomHeight=2\r\n"
          "[ComboButton]\r\nImage=combo.bmp\r\nFrame=4\r\n",
          {{"sunk.bmp", edge()}, {"combo.bmp", Strip(fCombo, 4, 16, 16)}});
  // With a sunken edge of two-pixel margins and a combo button in one skin, the ComboButton object
  // reports Style 2. This is checked before any pixel is read.
  ASSERT_EQ(skin->Object("ComboButton")->Style, 2);
  auto* combo = Make<TComboBox>(20, 20, 160, 24);
  combo->SetStyle(csDropDownList);
  combo->Items()->Add("a");
  Attach<TSkinComBox>(combo);
  RECT wr;
  GetWindowRect(combo->Handle(), &wr);
  int w = wr.right - wr.left, h = wr.bottom - wr.top;
  const COLORREF ring = FrameColour(fEdges, 1);
  // Every third pixel along each outer edge of the combo's window must show the outer ring colour
  // of frame 1.
  for (int x = 0; x < w; x += 3) {
    EXPECT_EQ(ring, AtWindow(combo, x, 0)) << "top at " << x;
    EXPECT_EQ(ring, AtWindow(combo, x, h - 1)) << "bottom at " << x;
  }
  for (int y = 0; y < h; y += 3) {
    EXPECT_EQ(ring, AtWindow(combo, 0, y)) << "left at " << y;
    EXPECT_EQ(ring, AtWindow(combo, w - 1, y)) << "right at " << y;
  }
  // A point six pixels in from the right and four above the middle lies on the button, inside the
  // ring.
  EXPECT_EQ(FrameColour(fCombo, 1), AtWindow(combo, w - 6, h / 2 - 4)) << "the button inside the frame";
}

// Skins whose combo pictures hold key-colour pixels: whatever the combo box
// shows, in any state, no key colour reaches the screen.
TEST_F(PainterTest, TheComboBoxNeverShowsTheKeyColour) {
  // Frames of one colour each with a key-colour top row and key corners.
  auto keyed = [](int family, int frames, int fw, int fh) {
    // Each frame is filled with its colour. Then its top row and two 2 by 2 bottom corners are
    // painted in the key colour.
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(fw * frames, fh);
    for (int k = 0; k < frames; ++k) {
      b.Canvas()->Brush()->SetColor(TColor(FrameColour(family, k + 1)));
      b.Canvas()->FillRect(RECT{k * fw, 0, (k + 1) * fw, fh});
      b.Canvas()->Brush()->SetColor(clSkinKey);
      b.Canvas()->FillRect(RECT{k * fw, 0, (k + 1) * fw, 1});
      b.Canvas()->FillRect(RECT{k * fw, fh - 2, k * fw + 2, fh});
      b.Canvas()->FillRect(RECT{(k + 1) * fw - 2, fh - 2, (k + 1) * fw, fh});
    }
    TMemoryStream m;
    b.SaveToStream(&m);
    return m.Bytes();
  };
  const COLORREF key = ColorToRGB(clSkinKey);
  struct Skin {
    const char* what;
    std::string ini;
  };
  // Two-pixel margins on every side, given in some skins and left out in others.
  const std::string margins = "LeftWidth=2\r\nRightWidth=2\r\nTopHeight=2\r\nBottomHeight=2\r\n";
  const Skin skins[] = {
      {"button and edge keyed",
       "[SunkEdge]\r\nImage=sunk.bmp\r\nFrame=4\r\nTrans=1\r\n" + margins +
           "[ComboButton]\r\nImage=combo.bmp\r\nFrame=4\r\nTrans=1\r\n" + margins},
      {"button and edge opaque",
       "[SunkEdge]\r\nImage=sunk.bmp\r\nFrame=4\r\n" + margins + "[ComboButton]\r\nImage=combo.bmp\r\nFrame=4\r\n"},
      {"no margins", "[SunkEdge]\r\nImage=sunk.bmp\r\nFrame=4\r\n[ComboButton]\r\nImage=combo.bmp\r\nFrame=4\r\n"},
      {"button alone", "[ComboButton]\r\nImage=combo.bmp\r\nFrame=4\r\n" + margins},
  };
  struct State {
    const char* what;
    TComboBoxStyle style;
    // Brings the combo box into the state, as the user does.
    std::function<void(TComboBox*)> reach;
  };
  // The centre of the drop-down button, in client coordinates of the combo.
  auto button = [](TComboBox* c) {
    COMBOBOXINFO info;
    GetComboBoxInfo(c->Handle(), &info);
    return POINT{(info.rcButton.left + info.rcButton.right) / 2, (info.rcButton.top + info.rcButton.bottom) / 2};
  };
  const State states[] = {
      {"drop-down", csDropDown, [](TComboBox*) {}},
      {"drop-down list", csDropDownList, [](TComboBox*) {}},
      {"focused by the Tab key", csDropDownList, [](TComboBox* c) {
         // The assertion checks that Tab took the focus into the combo box. In drop-down style the
         // focus may sit in the combo's own edit child, which IsChild accepts.
         support::Key(VK_TAB);
         ASSERT_TRUE(GetFocus() == c->Handle() || IsChild(c->Handle(), GetFocus()));
       }},
      {"hot under the mouse", csDropDownList,
       [&](TComboBox* c) {
         POINT p = button(c);
         support::MouseTo(c, p.x, p.y);
       }},
      {"pressed", csDropDownList,
       [&](TComboBox* c) {
         POINT p = button(c);
         support::Press(c, p.x, p.y);
       }},
      {"drop-down pressed", csDropDown,
       [&](TComboBox* c) {
         POINT p = button(c);
         support::Press(c, p.x, p.y);
       }},
  };
  for (const Skin& sk : skins) {
    // Each skin is loaded once and then tried in every state. sunk.bmp and combo.bmp are the keyed
    // strips in every skin, and the ini decides which of them is used and how.
    UseSkin(sk.ini, {{"sunk.bmp", keyed(fEdges, 4, 20, 20)}, {"combo.bmp", keyed(fCombo, 4, 16, 16)}});
    for (const State& st : states) {
      SCOPED_TRACE(std::string(sk.what) + ", " + st.what);
      auto* edit = Make<TEdit>(300, 10, 100, 24);
      auto* combo = Make<TComboBox>(20, 20, 160, 24);
      combo->SetStyle(st.style);
      combo->Items()->Add("one");
      combo->Items()->Add("two");
      // The mouse leaves the combo and the focus moves to the edit before attaching, so each state
      // starts from a normal, unfocused combo.
      support::MouseTo(form, 5, 300);
      edit->SetFocus();
      Attach<TSkinComBox>(combo);
      st.reach(combo);
      support::Pump();
      form->Update();
      const gdi::Surface& screen = win::ComposeScreen();
      RECT wr;
      GetWindowRect(combo->Handle(), &wr);
      // Counts key-colour pixels inside the combo's whole window rectangle on the composed screen.
      // Every skin and state must give zero.
      int magenta = 0;
      for (int y = wr.top; y < wr.bottom; ++y)
        for (int x = wr.left; x < wr.right; ++x)
          if (support::ColorOf(screen, x, y) == key) ++magenta;
      EXPECT_EQ(0, magenta);
      // Releasing the mouse button and closing the drop-down undo the pressed states, so the next
      // state starts fresh.
      support::Release();
      combo->SetDroppedDown(false);
      delete combo;
      delete edit;
      support::Pump();
    }
  }
}

// A channel image with key-colour corners: the key never reaches the screen.
TEST_F(PainterTest, TheTrackChannelLeavesOutTheKeyColour) {
  auto track = [] {
    // A 30 by 6 channel in the track colour whose first and last columns carry the key colour in
    // rows 0, 1, 4 and 5.
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(30, 6);
    b.Canvas()->Brush()->SetColor(TColor(FrameColour(fTrack, 1)));
    b.Canvas()->FillRect(RECT{0, 0, 30, 6});
    for (int y : {0, 1, 4, 5}) {
      b.Canvas()->SetPixel(0, y, TColor(0xFF00FF));
      b.Canvas()->SetPixel(29, y, TColor(0xFF00FF));
    }
    TMemoryStream m;
    b.SaveToStream(&m);
    return m.Bytes();
  };
  // Three-pixel left and right margins and Trans=1. The ini gives no frame count, and the picture
  // has one frame.
  UseSkin("[Track]\r\nImage=track.bmp\r\nLeftWidth=3\r\nRightWidth=3\r\nTrans=1\r\n", {{"track.bmp", track()}});
  auto* bar = Make<TTrackBar>(20, 20, 200, 40);
  Attach<TSkinTrackBar>(bar);
  RECT channel;
  SendMessageA(bar->Handle(), TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  // Row 2 of the channel holds no key pixels, so the track colour must show there.
  EXPECT_EQ(FrameColour(fTrack, 1), At(bar, (channel.left + channel.right) / 2 + 40, channel.top + 2));
  const gdi::Surface& screen = win::ComposeScreen();
  POINT o = bar->ClientToScreen(POINT{0, 0});
  int keyed = 0;
  // Every pixel of the 200 by 40 client area on the composed screen is compared with the key
  // colour.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x)
      keyed += gdi::ColorFromPixel(screen.pixels[size_t(o.y + y) * size_t(screen.width) + size_t(o.x + x)]) ==
               RGB(255, 0, 255);
  EXPECT_EQ(0, keyed);
}

// Every bordered control with scroll bars takes the skin's border (a dark
// line and the face inside it), also one that publishes no border style.
TEST_F(PainterTest, BorderedScrollingControlsTakeTheSkinsBorder) {
  struct Case {
    const char* name;
    std::function<TWinControl*()> make;
    bool border;
  };
  // The tree view and the first list box keep their default border. The third list box has its
  // border style set to none and must get no skin border.
  const Case cases[] = {
      {"tree view", [&] { return Make<TTreeView>(20, 20, 150, 120); }, true},
      {"list box", [&] { return Make<TListBox>(20, 20, 150, 120); }, true},
      {"list box without border",
       [&] {
         auto* l = Make<TListBox>(20, 20, 150, 120);
         l->SetBorderStyle(bsNone);
         return l;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWinControl* ctl = c.make();
    auto* p = new TSkinScrollbar(ctl);
    p->InitControl(list.get(), skin.get(), true, 0);
    // RDW_FRAME brings the non-client border into the repaint, and RDW_UPDATENOW paints it before
    // the reads.
    RedrawWindow(ctl->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    if (c.border) {
      // The left edge at y 30 and the top edge at x 30 are read at the outermost pixel and at the
      // next one in: shadow outside, face inside.
      EXPECT_EQ(kShadow, AtWindow(ctl, 0, 30));
      EXPECT_EQ(kShadow, AtWindow(ctl, 30, 0));
      EXPECT_EQ(kFace, AtWindow(ctl, 1, 30));
      EXPECT_EQ(kFace, AtWindow(ctl, 30, 1));
    } else {
      EXPECT_NE(kShadow, AtWindow(ctl, 0, 30));
    }
    delete p;
    delete ctl;
  }
}

// An edit printed into another DC gets its border there, not on the window.
TEST_F(PainterTest, AnEditPrintsItsBorderIntoTheGivenDC) {
  auto* edit = Make<TEdit>(20, 20, 120, 24);
  Attach<TSkinEdit>(edit);
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(120, 24);
  // The bitmap is filled with RGB(1, 2, 3) first, so any pixel the print leaves untouched still
  // shows that colour.
  target.Canvas()->Brush()->SetColor(TColor(RGB(1, 2, 3)));
  target.Canvas()->FillRect(RECT{0, 0, 120, 24});
  // WM_PRINT passes the bitmap's DC in wParam, and the flags ask for both the border and the
  // client area.
  SendMessageW(edit->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(target.Canvas()->Handle()), PRF_NONCLIENT | PRF_CLIENT);
  // Column 0 and the bottom row 23 are border and must show the shadow. Column 1 is the edit's
  // inside, white.
  EXPECT_EQ(kShadow, ColorToRGB(target.Canvas()->Pixel(0, 10)));
  EXPECT_EQ(RGB(255, 255, 255), ColorToRGB(target.Canvas()->Pixel(1, 10)));
  EXPECT_EQ(kShadow, ColorToRGB(target.Canvas()->Pixel(60, 23)));
}

// Flat-button tabs: every button drawn whole from the skin's button frames
// (the current one pressed), from its first row to its last; below the
// buttons the parent's colour.
TEST_F(PainterTest, FlatButtonTabsAreDrawnWholeFromTheButtonFrames) {
  TPageControl* pages = FlatButtonTabs({"One", "Two"});
  Attach<TSkinTabBtn>(pages);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    RECT r;
    ASSERT_TRUE(SendMessageA(pages->Handle(), TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r)));
    // The current page's button shows the pressed frame 2 and the other the normal frame 1. Both
    // the top row and the last row of each tab rectangle are read.
    const COLORREF frame = FrameColour(fButtons, i == pages->ActivePageIndex() ? 2 : 1);
    EXPECT_EQ(frame, At(pages, r.left + 2, r.top)) << "first row";
    EXPECT_EQ(frame, At(pages, r.left + 2, r.bottom - 1)) << "last row";
  }
}

// Painters keep what they composed between paints. Whatever a kept picture
// is made from changes (the current tab by a click, a caption, the size,
// the skin), the screen then shows what a painter that never painted
// before draws.
TEST_F(PainterTest, KeptPicturesFollowEveryChangeOfWhatTheyShow) {
  // Pumps, updates the form and copies the raw screen pixels of the control's whole window
  // rectangle row by row, so two calls can be compared exactly.
  auto pixels = [&](TWinControl* c) {
    support::Pump();
    form->Update();
    RECT r;
    GetWindowRect(c->Handle(), &r);
    const gdi::Surface& screen = win::ComposeScreen();
    std::vector<uint32_t> out;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) out.push_back(screen.pixels[size_t(y) * size_t(screen.width) + size_t(x)]);
    return out;
  };
  auto tabButtons = [&] { return static_cast<TWinControl*>(FlatButtonTabs({"Tab 1", "Tab 2"})); };
  auto groupBox = [&] {
    auto* box = Make<TGroupBox>(10, 10, 200, 120);
    box->SetCaption("Box 1");
    return static_cast<TWinControl*>(box);
  };
  auto tab = [](TWinControl* c, int i) {
    RECT r{};
    SendMessageA(c->Handle(), TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
    return r;
  };
  // The probe skin read again into the same component, with other button
  // pictures or another shadow: only the skin read anew tells the painters.
  auto load = [&](int buttons, const std::string& ini, const std::string& combo = Strip(fCombo, 4, 16, 16)) {
    // Clear empties the skin's stream first, so only the new file is in it when LoadSkinFromStream
    // reads it again.
    std::string packed = PackedSkin(buttons, ini, combo);
    skin->SkinStream()->Clear();
    skin->SkinStream()->WriteBuffer(packed.data(), int64_t(packed.size()));
    ASSERT_TRUE(skin->LoadSkinFromStream());
  };
  std::string otherShadow = SkinIni();
  // 21 is the length of "ButtonShadow=61,51,41" (13 for the key, 8 for the value), so the whole
  // entry is swapped for the one with 11,91,51.
  otherShadow.replace(otherShadow.find("ButtonShadow=61,51,41"), 21, "ButtonShadow=11,91,51");
  using Attacher = std::function<TSkinControl*(TWinControl*)>;
  const Attacher tabPainter = [&](TWinControl* c) { return Attach<TSkinTabBtn>(c); };
  const Attacher boxPainter = [&](TWinControl* c) { return Attach<TSkinGroupBox>(c); };
  struct Case {
    const char* what;
    std::function<TWinControl*()> make;
    Attacher attach;
    std::function<void(TWinControl*)> change;
  };
  auto button = [&] {
    auto* b = Make<TButton>(10, 10, 120, 32);
    b->SetCaption("Button 1");
    return static_cast<TWinControl*>(b);
  };
  const Attacher buttonPainter = [&](TWinControl* c) { return Attach<TSkinButton>(c); };
  // A default button, or a combo box, after an edit that has the focus.
  TEdit* edit = nullptr;
  // Deletes the edit of the previous case, a no-op the first time while it is null, and makes a
  // new one with tab order 0 that takes the focus. A later Tab then moves on to the control.
  auto afterAnEdit = [&](TWinControl* c) {
    delete edit;
    edit = Make<TEdit>(10, 60, 100, 24);
    edit->SetTabOrder(0);
    edit->SetFocus();
    return c;
  };
  auto defaultButton = [&] {
    auto* b = Make<TButton>(10, 10, 120, 32);
    b->SetCaption("Default");
    b->SetDefault(true);
    return afterAnEdit(b);
  };
  // Combo boxes in a sunken edge.
  const std::string sunken = SkinIni() + "[SunkEdge]\r\nImage=edges.bmp\r\nFrame=3\r\n";
  auto comboBox = [&] {
    // The sunken skin is loaded inside the maker, after the loop has loaded the plain probe, so
    // the combo cases draw in the sunken edge.
    load(fButtons, sunken);
    auto* b = Make<TComboBox>(10, 10, 150, 24);
    b->Items()->Add("one");
    return afterAnEdit(b);
  };
  const Attacher comboPainter = [&](TWinControl* c) { return Attach<TSkinComBox>(c); };
  // Each case changes one thing the kept picture depends on. fThumb + 1 and fThumb + 2 are
  // families that no probe strip uses, so the new button or combo pictures differ from the old
  // ones in every pixel.
  const Case cases[] = {
      {"a button's caption", button, buttonPainter,
       [&](TWinControl* c) { static_cast<TButton*>(c)->SetCaption("Button 2"); }},
      {"a button's size", button, buttonPainter, [&](TWinControl* c) { c->SetBounds(10, 10, 150, 40); }},
      {"a button disabled", button, buttonPainter, [&](TWinControl* c) { c->SetEnabled(false); }},
      {"the Tab key to a default button", defaultButton, buttonPainter,
       [&](TWinControl* c) {
         support::Key(VK_TAB);
         ASSERT_EQ(c->Handle(), GetFocus());
       }},
      {"the skin under a button", button, buttonPainter, [&](TWinControl*) { load(fThumb + 1, SkinIni()); }},
      {"the Tab key to a combo box", comboBox, comboPainter,
       [&](TWinControl* c) {
         support::Key(VK_TAB);
         ASSERT_TRUE(GetFocus() == c->Handle() || IsChild(c->Handle(), GetFocus()));
       }},
      {"a combo box's width", comboBox, comboPainter, [&](TWinControl* c) { c->SetBounds(10, 10, 190, 24); }},
      {"the skin under a combo box", comboBox, comboPainter,
       [&](TWinControl*) { load(fButtons, sunken, Strip(fThumb + 2, 4, 16, 16)); }},
      {"a click on the other tab", tabButtons, tabPainter,
       [&](TWinControl* c) {
         RECT r = tab(c, 1);
         support::Press(c, r.left + 8, (r.top + r.bottom) / 2);
         support::Release();
         ASSERT_EQ(1, static_cast<TPageControl*>(c)->ActivePageIndex());
       }},
      {"a tab's caption", tabButtons, tabPainter,
       [&](TWinControl* c) {
         RECT before = tab(c, 0);
         static_cast<TPageControl*>(c)->Pages(0)->SetCaption("Tab 3");
         RECT after = tab(c, 0);
         ASSERT_TRUE(EqualRect(&before, &after)) << "the tab keeps its size";
       }},
      {"the skin under the tabs", tabButtons, tabPainter, [&](TWinControl*) { load(fThumb + 1, SkinIni()); }},
      {"a group box's caption", groupBox, boxPainter,
       [&](TWinControl* c) { static_cast<TGroupBox*>(c)->SetCaption("Box 2"); }},
      {"the group box's size", groupBox, boxPainter, [&](TWinControl* c) { c->SetBounds(10, 10, 240, 90); }},
      {"the skin under the group box", groupBox, boxPainter, [&](TWinControl*) { load(fButtons, otherShadow); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Every case starts from the plain probe skin, whatever the previous case loaded.
    load(fButtons, SkinIni());
    TWinControl* c = k.make();
    TSkinControl* painter = k.attach(c);
    c->Invalidate();
    const std::vector<uint32_t> before = pixels(c);
    k.change(c);
    c->Invalidate();
    const std::vector<uint32_t> shown = pixels(c);
    // The change must show on the screen. A painter attached afresh to the changed control must
    // then draw exactly the same pixels, so nothing the first painter kept from before the change
    // may still be shown.
    EXPECT_NE(before, shown) << "the change shows on the screen";
    painter->Unskin();
    delete painter;
    k.attach(c);
    c->Invalidate();
    EXPECT_EQ(pixels(c), shown) << "a new painter draws something else";
    delete c;
  }
}


// Captions are written in the control's own font: a bold, larger font given
// to a push button, a group box or the pages of flat-button tabs shows on
// the screen in the size the same text takes in that font.
TEST_F(PainterTest, CaptionsAreWrittenInTheControlsFont) {
  // Width and height of the box holding the dark pixels of an area.
  auto inkSize = [](RECT area, const std::function<COLORREF(int, int)>& colourAt) {
    // The box starts inverted, left past right. An area with no dark pixel keeps it that way and
    // gives size 0 by 0.
    RECT ink{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) {
        COLORREF p = colourAt(x, y);
        if (GetRValue(p) + GetGValue(p) + GetBValue(p) < 150)
          ink = RECT{std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y), std::max<LONG>(ink.right, x + 1),
                     std::max<LONG>(ink.bottom, y + 1)};
      }
    return ink.left > ink.right ? SIZE{0, 0} : SIZE{ink.right - ink.left, ink.bottom - ink.top};
  };
  // The ink inside a window rectangle (window coordinates of the control)
  // on the composed screen.
  auto inkOnScreen = [&](TWinControl* c, RECT area) {
    support::Pump();
    form->Update();
    const gdi::Surface& screen = win::ComposeScreen();
    RECT w;
    GetWindowRect(c->Handle(), &w);
    // The area is in window coordinates of the control, so it is shifted by the window's screen
    // origin before the composed screen is read.
    OffsetRect(&area, w.left, w.top);
    return inkSize(area, [&](int x, int y) {
      return gdi::ColorFromPixel(screen.pixels[size_t(y) * size_t(screen.width) + size_t(x)]);
    });
  };
  // The ink of the text written in Font on the face colour.
  auto inkOfText = [&](TFont* font, const WideString& text) {
    // Draws the same text in the same font, black on the face colour, on a 400 by 120 bitmap. The
    // size of its dark pixels is what the caption on screen must have.
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(400, 120);
    HDC dc = b.Canvas()->Handle();
    HBRUSH face = CreateSolidBrush(kFace);
    RECT all{0, 0, 400, 120};
    FillRect(dc, &all, face);
    DeleteObject(face);
    HGDIOBJ old = SelectObject(dc, font->Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT at{10, 10, 390, 110};
    DrawTextW(dc, text.c_str(), int(text.size()), &at, DT_SINGLELINE | DT_NOCLIP);
    SelectObject(dc, old);
    return inkSize(all, [&](int x, int y) { return GetPixel(dc, x, y); });
  };
  // The focus stays in an edit, so no focus rectangle joins the ink.
  auto* edit = Make<TEdit>(10, 380, 100, 24);
  // The edit holds the focus for all cases.
  edit->SetFocus();
  auto captioned = [](auto* c) {
    c->SetCaption("Wide");
    return static_cast<TWinControl*>(c);
  };
  struct Case {
    const char* what;
    std::function<TWinControl*()> make;
    std::function<TSkinControl*(TWinControl*)> attach;
    std::function<RECT(TWinControl*)> captionArea;  // window coordinates
    // The tabs grow with the font, but the page under them keeps its place
    // (and covers the lower part of the text) until the control is resized.
    bool wholeHeight;
  };
  const Case cases[] = {
      {"push button", [&] { return captioned(Make<TButton>(10, 10, 260, 70)); },
       [&](TWinControl* c) { return Attach<TSkinButton>(c); },
       [](TWinControl* c) { return RECT{3, 3, c->Width() - 3, c->Height() - 3}; }, true},
      {"group box", [&] { return captioned(Make<TGroupBox>(10, 10, 300, 140)); },
       [&](TWinControl* c) { return Attach<TSkinGroupBox>(c); },
       [](TWinControl* c) { return RECT{2, 0, c->Width() - 2, 60}; }, true},
      {"flat-button tabs",
       [&] { return static_cast<TWinControl*>(FlatButtonTabs({"Wide", "Two"})); },
       [&](TWinControl* c) { return Attach<TSkinTabBtn>(c); },
       [](TWinControl* c) {
         RECT r{};
         SendMessageA(c->Handle(), TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
         return r;
       },
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TWinControl* c = k.make();
    TSkinControl* painter = k.attach(c);
    const SIZE plain = inkOnScreen(c, k.captionArea(c));
    ASSERT_GT(plain.cx, 0) << "the caption shows";
    // A negative height gives the character height in pixels, 26 here, and bold widens the
    // letters, so "Wide" must grow by more than 10 pixels.
    c->Font()->SetHeight(-26);
    c->Font()->SetStyle(TFontStyles().Include(fsBold));
    c->Invalidate();
    const SIZE shown = inkOnScreen(c, k.captionArea(c));
    const SIZE expected = inkOfText(c->Font(), u"Wide");
    EXPECT_GT(shown.cx, plain.cx + 10) << "the larger font shows";
    // The width must match the reference drawing within one pixel, and so must the height where
    // the whole text shows.
    EXPECT_NEAR(expected.cx, shown.cx, 1);
    if (k.wholeHeight) EXPECT_NEAR(expected.cy, shown.cy, 1);
    painter->Unskin();
    delete painter;
    delete c;
  }
}
