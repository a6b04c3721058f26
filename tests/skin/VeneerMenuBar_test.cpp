// The skinned menu bar of a class-library form, driven by injected mouse
// and keyboard input at screen points, with a synthetic skin: the menu-bar
// image is teal while the window is active and dark teal while not, hot
// items orange. A message filter of the test watches each drop-down open
// (its first item selected) and then runs the next step of the case.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "platform/controls/menu.h"
#include "platform/display/display.h"
#include "platform/gdi/surface.h"
#include "platform/win/screen.h"
#include "skin/SkinManage.h"
#include "skin/VeneerData.h"
#include "skin/VeneerForm.h"
#include "skin/ProgramSkin.h"
#include "skinpack/SkinPack.h"
#include "skin/bmp_file.h"
#include "skin/skin_command.h"
#include "support/ui_input.h"

namespace {

// bar.bmp is 20 rows high: the top 10 rows are BarA and the bottom 10 are BarI, giving the two
// frames of the menu strip.
constexpr COLORREF BarA = RGB(0, 128, 128), BarI = RGB(0, 64, 64);
constexpr COLORREF Hot = RGB(255, 128, 0);
constexpr COLORREF Magenta = RGB(255, 0, 255);

// Each border image is split into two halves along its long axis, so left.bmp changes colour at x
// 4 and top.bmp at y 24, matching the Frame=2 entries. The Hilight colour equals Hot.
std::string SyntheticSkin() {
  const char* ini =
      "[TitlebarSkin]\r\nSkinName=Bar\r\n"
      "[Personality]\r\n"
      "Left=left.bmp\r\nLeftFrame=2\r\nRight=right.bmp\r\nRightFrame=2\r\n"
      "Top=top.bmp\r\nTopFrame=2\r\nBottom=bottom.bmp\r\nBottomFrame=2\r\n"
      "menuBar=bar.bmp\r\nTileMenu=1\r\nTextShift=10\r\n"
      "[Colours]\r\nButtonFace=240,240,240\r\nHilight=255,128,0\r\nHilightText=255,255,255\r\n"
      "MenuBarText=10,20,30\r\nButtonShadow=128,128,128\r\n";
  std::vector<skinpack::ArchiveEntry> e{
      {"skin.ini", ini},
      {"left.bmp", BmpFile(8, 20, [](int x, int) { return x < 4 ? RGB(200, 0, 0) : RGB(100, 0, 0); })},
      {"right.bmp", BmpFile(8, 20, [](int x, int) { return x < 4 ? RGB(0, 200, 0) : RGB(0, 100, 0); })},
      {"top.bmp", BmpFile(8, 48, [](int, int y) { return y < 24 ? RGB(0, 0, 200) : RGB(0, 0, 100); })},
      {"bottom.bmp", BmpFile(8, 12, [](int, int y) { return y < 6 ? RGB(200, 200, 0) : RGB(100, 100, 0); })},
      {"bar.bmp", BmpFile(8, 20, [](int, int y) { return y < 10 ? BarA : BarI; })},
  };
  return skinpack::PackSkinFile(skinpack::BuildArchive(70000, e, 69));
}

// The test's filter: a drop-down whose first item got selected counts as
// opened; its menu is recorded and the next step runs (Esc when none is
// left, so that no case can hang in a menu).
struct Script {
  // Each newly selected drop-down is recorded here, in order.
  std::vector<HMENU> opened;
  // Steps are consumed from the front, one per newly opened drop-down.
  std::vector<std::function<void()>> steps;
  // The menu seen last, so that further WM_MENUSELECTs inside the same drop-down are not counted
  // again.
  HMENU current = nullptr;
  HHOOK hook = nullptr;
};
// A global, because the hook procedure gets no context pointer. It stays null outside a fixture so
// that the filter does nothing then.
Script* gScript = nullptr;

LRESULT ScriptFilter(int code, WPARAM w, LPARAM l) {
  auto* m = reinterpret_cast<MSG*>(l);
  if (gScript && code == MSGF_MENU && m && m->message == WM_MENUSELECT) {
    auto menu = reinterpret_cast<HMENU>(m->lParam);
    // A 0xFFFF flag word with no menu is sent when the menu loop closes. Resetting current lets
    // the same drop-down count again when it is reopened.
    if (HIWORD(m->wParam) == 0xFFFF && !menu) {
      gScript->current = nullptr;
    } else if (menu && menu != gScript->current) {
      gScript->current = menu;
      gScript->opened.push_back(menu);
      if (gScript->steps.empty()) {
        support::InjectKeyStroke(VK_ESCAPE);
      } else {
        // The step is taken off the list before it runs. Input that it injects can re-enter this
        // filter, and that call must see only the remaining steps.
        auto step = gScript->steps.front();
        gScript->steps.erase(gScript->steps.begin());
        step();
      }
    }
  }
  // Every message, handled or not, is passed on down the hook chain.
  return CallNextHookEx(nullptr, code, w, l);
}

class SkinnedMenuBar : public ::testing::Test {
 protected:
  // Builds File (Open, Exit), Edit (Copy), Go, a disabled Off and Help (About), so the bar has
  // five items, two of them without drop-downs.
  void SetUp() override {
    win::ResetWindowSystem();
    InitForms();
    Application->CreateForm(form);
    form->SetCaption("Menus");
    form->SetBounds(100, 100, 420, 300);
    menu = new TMainMenu(form);
    auto add = [&](TMenuItem* parent, const char* caption, int* clicks = nullptr) {
      auto* i = new TMenuItem(form);
      i->SetCaption(caption);
      // Only items given a counter get an OnClick, and it increments that counter.
      if (clicks) i->OnClick = TNotifyEvent::Func([clicks](TObject*) { ++*clicks; });
      parent->Add(i);
      return i;
    };
    file = add(menu->Items(), "&File");
    add(file, "&Open", &openClicks);
    add(file, "E&xit");
    edit = add(menu->Items(), "&Edit");
    add(edit, "&Copy");
    add(menu->Items(), "&Go", &goClicks);
    add(menu->Items(), "&Off", &offClicks)->SetEnabled(false);
    help = add(menu->Items(), "&Help");
    add(help, "&About");
    form->SetMenu(menu);
    form->Show();
    support::Settle();
    // Measured before the skin is loaded, for comparison with the skinned client area.
    GetClientRect(form->Handle(), &clientBefore);
    data = new TSkinData(form);
    LoadSkin(SkinBytes());
    // The hook is thread-local and set after the skin has loaded, so only this thread's menu loops
    // reach ScriptFilter.
    script.hook = SetWindowsHookExW(WH_MSGFILTER, &ScriptFilter, nullptr, GetCurrentThreadId());
    gScript = &script;
  }
  // Virtual so that a derived fixture can load a different skin.
  virtual std::string SkinBytes() { return SyntheticSkin(); }
  void LoadSkin(const std::string& skin) { skin_test::StartSkin(data, skin, form->Handle()); }
  void TearDown() override {
    // Cleared first so that messages sent during teardown are ignored by the filter.
    gScript = nullptr;
    if (script.hook) UnhookWindowsHookEx(script.hook);
    DoneForms();
    FreeSkinManager();
    win::ResetWindowSystem();
  }
  TVeneerForm* Veneer(TForm* f = nullptr) {
    // Null when there is no skin manager or the form has no skin form. The tests use this to see
    // skinning switched off.
    return SkinManager() ? SkinManager()->FindSkinForm((f ? f : form)->Handle()) : nullptr;
  }
  // The index is not checked, and Veneer must be non-null.
  TMenuBtn* Button(int index, TForm* f = nullptr) { return Veneer(f)->MenuBar()->Buttons()[size_t(index)].get(); }
  // The screen point of the middle of a bar item.
  POINT ItemPoint(int index, TForm* f = nullptr) {
    RECT wr;
    GetWindowRect((f ? f : form)->Handle(), &wr);
    const RECT& r = Button(index, f)->BoundsRect;
    // BoundsRect is relative to the window. A window at (100,100) with an item at (10,24)-(50,43)
    // gives the screen point (130,133).
    return POINT{wr.left + (r.left + r.right) / 2, wr.top + (r.top + r.bottom) / 2};
  }
  LRESULT HitTestAt(POINT p) { return SendMessageA(form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)); }
  static COLORREF ScreenPixel(int x, int y) {
    // Pending painting is flushed before the pixel is read.
    support::Settle();
    return support::ScreenColor(x, y);
  }

  TForm* form = nullptr;
  TMainMenu* menu = nullptr;
  TMenuItem *file = nullptr, *edit = nullptr, *help = nullptr;
  int openClicks = 0, goClicks = 0, offClicks = 0;
  TSkinData* data = nullptr;
  RECT clientBefore{};
  Script script;
};

}  // namespace

TEST_F(SkinnedMenuBar, TheWindowLosesItsMenuAndTheStripShowsTheItems) {
  ASSERT_TRUE(Veneer());
  ASSERT_TRUE(Veneer()->MenuBar());
  // The native menu is taken off the window while the strip draws the items, and only the five
  // top-level items become buttons.
  EXPECT_EQ(GetMenu(form->Handle()), nullptr);
  ASSERT_EQ(Veneer()->MenuBar()->Buttons().size(), 5u);
  RECT cr;
  GetClientRect(form->Handle(), &cr);
  EXPECT_EQ(cr.bottom, clientBefore.bottom) << "the client area keeps its size under the strip";
  EXPECT_EQ(HitTestAt(ItemPoint(0)), HTMENU);

  RECT wr;
  GetWindowRect(form->Handle(), &wr);
  RECT strip = Veneer()->MenuBar()->StripRect();
  OffsetRect(&strip, wr.left, wr.top);
  EXPECT_EQ(strip.top - wr.top, 24) << "below the caption";
  EXPECT_EQ(strip.bottom - strip.top, GetSystemMetrics(SM_CYMENU));
  POINT empty{strip.right - 3, strip.top + 3};
  EXPECT_EQ(ScreenPixel(empty.x, empty.y), BarA);
  // Each item's caption is drawn over the strip.
  for (int i = 0; i < 5; ++i) {
    RECT r = Button(i)->BoundsRect;
    OffsetRect(&r, wr.left, wr.top);
    int text = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) text += ScreenPixel(x, y) != BarA;
    // More than 10 pixels differ from the bar colour, taken as caption text.
    EXPECT_GT(text, 10) << "item " << i;
  }
  // A hot item is filled with the hot colour.
  support::InjectMove(ItemPoint(1));
  support::Settle();
  RECT edit = Button(1)->BoundsRect;
  EXPECT_EQ(ScreenPixel(wr.left + edit.left + 1, wr.top + edit.top + 1), Hot);
  // Inactive, the strip takes the second frame.
  support::ActivateAnotherForm();
  EXPECT_EQ(ScreenPixel(empty.x, empty.y), BarI);
}

TEST_F(SkinnedMenuBar, ArrowKeysWrapAroundTheBar) {
  struct Case {
    const char* name;
    int start;
    UINT key;
    int to;
  };
  // Bar items: 0 File, 1 Edit, 2 Go and 3 Off (commands), 4 Help.
  const Case cases[] = {
      {"right on the last item opens the first", 4, VK_RIGHT, 0},
      {"left on the first item opens the last", 0, VK_LEFT, 4},
      {"right on Edit passes the command items", 1, VK_RIGHT, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script.opened.clear();
    // The one step presses the arrow once the first drop-down is open. When the second opens, the
    // filter finds no step left and presses Esc.
    script.steps = {[k = c.key] { support::InjectKeyStroke(k); }};
    support::InjectClick(ItemPoint(c.start));
    support::Settle();
    EXPECT_EQ(script.opened, (std::vector<HMENU>{Button(c.start)->SubMenu, Button(c.to)->SubMenu}));
    // The menu loop must have ended, and neither command item may have run while being passed
    // over.
    EXPECT_FALSE(Veneer()->MenuTracking);
    EXPECT_EQ(goClicks + offClicks, 0);
  }
}

TEST_F(SkinnedMenuBar, GlidingOverAnotherItemSwitchesToIt) {
  // Over a command item the drop-down stays; over Help it switches.
  script.steps = {[this] {
    // Go has no drop-down, so File stays open. Moving on to Edit then switches to Edit's
    // drop-down.
    support::InjectMove(ItemPoint(2));
    support::InjectMove(ItemPoint(1));
  }};
  support::InjectClick(ItemPoint(0));
  support::Settle();
  EXPECT_EQ(script.opened, (std::vector<HMENU>{file->Handle(), edit->Handle()}));
  EXPECT_EQ(goClicks, 0) << "gliding over a command item does not run it";
  // The item whose drop-down is open is drawn hot.
  script.opened.clear();
  COLORREF shown = 0;
  script.steps = {[&] {
    RECT r = Button(4)->BoundsRect;
    // Sampled inside the step, while Edit's drop-down is open and before the pointer reaches Help.
    shown = support::WindowColor(form->Handle(), r.left + 1, r.top + 1);
    support::InjectMove(ItemPoint(4));
  }};
  support::InjectClick(ItemPoint(1));
  support::Settle();
  EXPECT_EQ(script.opened, (std::vector<HMENU>{edit->Handle(), help->Handle()}));
  EXPECT_NE(shown, Hot) << "Help is not open yet";
}

TEST_F(SkinnedMenuBar, CommandItemsRunWhenEnabledAndOpenNothing) {
  struct Case {
    const char* name;
    int index;
    int go, off;
  };
  const Case cases[] = {{"enabled command item", 2, 1, 0}, {"disabled command item", 3, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    goClicks = offClicks = 0;
    script.opened.clear();
    support::InjectClick(ItemPoint(c.index));
    support::Settle();
    EXPECT_TRUE(script.opened.empty()) << "no drop-down";
    // No drop-down window of any kind may exist after the click.
    EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr);
    EXPECT_EQ(goClicks, c.go);
    EXPECT_EQ(offClicks, c.off);
  }
}

TEST_F(SkinnedMenuBar, ClickingADropDownItemRunsIt) {
  script.steps = {[this] {
    RECT r;
    // Rect of item 0 of File, which is Open. Clicking its middle runs Open and closes the menu, so
    // no further drop-down is recorded.
    ASSERT_TRUE(GetMenuItemRect(form->Handle(), file->Handle(), 0, &r));
    support::InjectClick(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }};
  support::InjectClick(ItemPoint(0));
  support::Settle();
  EXPECT_EQ(script.opened, std::vector<HMENU>{file->Handle()});
  EXPECT_EQ(openClicks, 1);
}

TEST_F(SkinnedMenuBar, KeyboardOpensItems) {
  // Alt alone opens the first item; Alt+E the Edit item.
  win::InjectKey(VK_MENU, true);
  support::Settle();
  win::InjectKey(VK_MENU, false);
  support::Settle();
  EXPECT_EQ(script.opened, std::vector<HMENU>{file->Handle()});
  script.opened.clear();
  win::InjectKey(VK_MENU, true);
  support::Settle();
  support::InjectKeyStroke('E');
  support::Settle();
  win::InjectKey(VK_MENU, false);
  support::Settle();
  EXPECT_EQ(script.opened, std::vector<HMENU>{edit->Handle()});
  // The engine's own request opens the item under a screen point.
  script.opened.clear();
  POINT p = ItemPoint(4);
  SendMessageA(form->Handle(), SM_OPENMENUAT, 0, MAKELPARAM(p.x, p.y));
  support::Settle();
  EXPECT_EQ(script.opened, std::vector<HMENU>{help->Handle()});
}

TEST_F(SkinnedMenuBar, AltLetterOnASecondaryFormReachesTheMainMenu) {
  TForm* second = nullptr;
  Application->CreateForm(second);
  second->SetCaption("Second");
  // The second form has its own menu with a single Window item.
  second->SetBounds(200, 450, 300, 200);
  auto* own = new TMainMenu(second);
  auto* window = new TMenuItem(second);
  window->SetCaption("&Window");
  auto* tile = new TMenuItem(second);
  tile->SetCaption("&Tile");
  window->Add(tile);
  own->Items()->Add(window);
  second->SetMenu(own);
  second->Show();
  SetForegroundWindow(second->Handle());
  support::Settle();
  ASSERT_TRUE(Veneer(second));
  ASSERT_TRUE(Veneer(second)->MenuBar());
  struct Case {
    UINT key;
    HMENU want;
  };
  // Alt+F on the secondary form opens the main form's File, while Alt+W opens the secondary form's
  // own Window.
  const Case cases[] = {{'F', file->Handle()}, {'W', window->Handle()}};
  for (const Case& c : cases) {
    script.opened.clear();
    // Focus is put back on the secondary form before each case, because the previous menu loop may
    // have moved it.
    SetForegroundWindow(second->Handle());
    support::Settle();
    ASSERT_EQ(GetFocus(), second->Handle());
    win::InjectKey(VK_MENU, true);
    support::Settle();
    support::InjectKeyStroke(c.key);
    support::Settle();
    win::InjectKey(VK_MENU, false);
    support::Settle();
    EXPECT_EQ(script.opened, std::vector<HMENU>{c.want}) << char(c.key);
  }
}

TEST_F(SkinnedMenuBar, AChangedMenuRebuildsTheBar) {
  auto* extra = new TMenuItem(form);
  extra->SetCaption("&Tools");
  auto* sub = new TMenuItem(form);
  sub->SetCaption("&Options");
  extra->Add(sub);
  menu->Items()->Add(extra);
  // Tells the form its menu changed, so the skin must rebuild the bar: six buttons, and the native
  // menu is still removed.
  form->Perform(CM_MENUCHANGED, 0, 0);
  support::Settle();
  ASSERT_EQ(Veneer()->MenuBar()->Buttons().size(), 6u);
  EXPECT_EQ(GetMenu(form->Handle()), nullptr);
  // With no steps, Esc follows right after Tools opens.
  script.steps = {};
  support::InjectClick(ItemPoint(5));
  support::Settle();
  EXPECT_EQ(script.opened, std::vector<HMENU>{extra->Handle()});
}

// The program's skin on a form with a menu bar and a drop-down open
// (skin_menubar.png, or SKIN_MENUBAR_SCREENSHOT).
TEST_F(SkinnedMenuBar, SwitchingSkinningOffGivesTheMenuBack) {
  RECT before;
  GetClientRect(form->Handle(), &before);
  POINT org{0, 0};
  ClientToScreen(form->Handle(), &org);
  // The manager is driven directly, by setting the command and calling OnTimer, instead of waiting
  // for its timer.
  data->SetActive(false);
  TSkinManage* m = SkinManager();
  m->CommandData = data;
  m->SetCommand(2, 1);
  m->OnTimer(nullptr);
  support::Settle();
  // Skinning off removes the skin form and puts the native menu back. The client area keeps its
  // size and screen origin.
  EXPECT_EQ(Veneer(), nullptr);
  EXPECT_EQ(GetMenu(form->Handle()), menu->Handle());
  RECT after;
  GetClientRect(form->Handle(), &after);
  POINT org2{0, 0};
  ClientToScreen(form->Handle(), &org2);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);
  EXPECT_EQ(org2.x, org.x);
  EXPECT_EQ(org2.y, org.y);
}

class ProgramSkinnedMenuBar : public SkinnedMenuBar {
 protected:
  // Uses the program's built-in skin in place of the synthetic one.
  std::string SkinBytes() override { return std::string(ProgramSkinFile()); }
};

TEST_F(ProgramSkinnedMenuBar, Screenshot) {
  ASSERT_TRUE(Veneer());
  bool saved = false;
  // Saves the screen while File's drop-down is open, to the path in the environment variable if it
  // is set and non-empty, and then presses Esc.
  script.steps = {[&] {
    const char* path = std::getenv("SKIN_MENUBAR_SCREENSHOT");
    saved = display::SaveScreenshot(path && *path ? path : "skin_menubar.png");
    support::InjectKeyStroke(VK_ESCAPE);
  }};
  // Edit is hovered first, before File is clicked.
  support::InjectMove(ItemPoint(1));
  support::Settle();
  support::InjectClick(ItemPoint(0));
  support::Settle();
  EXPECT_TRUE(saved);
}

// The strip's first row belongs to the menu bar: it hits as the menu and a
// click there opens the item's menu instead of dragging the window; the row
// above it is still the caption.
TEST_F(SkinnedMenuBar, TheFirstRowOfTheStripOpensTheMenu) {
  ASSERT_TRUE(Veneer());
  RECT wr;
  GetWindowRect(form->Handle(), &wr);
  RECT strip = Veneer()->MenuBar()->StripRect();
  OffsetRect(&strip, wr.left, wr.top);
  const RECT& item = Button(0)->BoundsRect;
  // The top row of the strip, in the middle of the File item.
  POINT first{wr.left + (item.left + item.right) / 2, strip.top};
  EXPECT_EQ(HTMENU, HitTestAt(first));
  EXPECT_EQ(HTCAPTION, HitTestAt(POINT{first.x, strip.top - 1}));
  script.steps = {[] { support::InjectKeyStroke(VK_ESCAPE); }};
  support::InjectClick(first);
  support::Settle();
  EXPECT_EQ(script.opened, std::vector<HMENU>{file->Handle()});
  RECT after;
  GetWindowRect(form->Handle(), &after);
  // The window must not have moved, so the click was not taken as a caption drag.
  EXPECT_EQ(wr.left, after.left);
  EXPECT_EQ(wr.top, after.top);
}
