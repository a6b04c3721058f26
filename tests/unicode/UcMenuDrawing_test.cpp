// Owner-drawn wide menu items on screen: wide captions and shortcut texts
// drawn and measured with the wide text functions, the owner-draw state
// each item is told, images, menu-bar items, and the form told of changes
// of its main menu. Menus are opened and worked by injected input; what an
// open menu shows is taken from the screen while its loop runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "classlib/ExtCtrls.h"
#include "platform/controls/menu.h"
#include "platform/gdi/imagefile.h"
#include "unicode/UcGraphics.h"
#include "unicode/UcMenus.h"

#include "ucform.h"
#include "support/win_input.h"

namespace {

// ---------------------------------------------------------------- ink

// The pixels a text darkens when DrawTextW draws it in the menu font on
// white, relative to the top-left corner of its ink.
struct Ink {
  int width = 0, height = 0, count = 0;
  std::vector<uint8_t> on;
  bool At(int x, int y) const { return on[size_t(y) * size_t(width) + size_t(x)] != 0; }
};

Ink TextInk(const WideString& text, bool bold, UINT flags = 0) {
  TBitmap bmp;
  bmp.SetWidth(500);
  bmp.SetHeight(60);
  TCanvas* c = bmp.Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(RECT{0, 0, 500, 60});
  c->SetFont(Screen->MenuFont());
  if (bold) c->Font()->SetStyle(TFontStyles{fsBold});
  c->Font()->SetColor(clBlack);
  CanvasWideTextSize(c, u"");
  HDC dc = c->Handle();
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  RECT r{4, 4, 496, 56};
  DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_SINGLELINE | DT_NOCLIP | flags);
  int x0 = 500, y0 = 60, x1 = -1, y1 = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 500; ++x)
      if (c->Pixel(x, y) != TColor(RGB(255, 255, 255))) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  Ink ink;
  if (x1 < 0) return ink;
  ink.width = x1 - x0 + 1;
  ink.height = y1 - y0 + 1;
  ink.on.assign(size_t(ink.width) * size_t(ink.height), 0);
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x)
      if (c->Pixel(x0 + x, y0 + y) != TColor(RGB(255, 255, 255))) {
        ink.on[size_t(y) * size_t(ink.width) + size_t(x)] = 1;
        ++ink.count;
      }
  return ink;
}

// Pixels where the screen at (x, y) differs from the ink (a screen pixel
// counts as ink when it is not the background colour).
int Mismatches(const gdi::Surface& s, int x, int y, COLORREF bg, const Ink& ink) {
  int n = 0;
  for (int yy = 0; yy < ink.height; ++yy)
    for (int xx = 0; xx < ink.width; ++xx) {
      bool shown = gdi::ColorFromPixel(s.Row(y + yy)[x + xx]) != bg;
      if (shown != ink.At(xx, yy)) ++n;
    }
  return n;
}

struct Found {
  POINT at{-1, -1};
  int mismatches = 1 << 30;
  bool ok = false;
};

// Where in the screen rectangle r the ink shows best; ok when almost every
// pixel agrees (anti-aliased edges may differ by a few).
Found FindInk(const gdi::Surface& s, RECT r, COLORREF bg, const Ink& ink) {
  Found f;
  if (ink.count == 0) return f;
  for (int y = r.top; y + ink.height <= r.bottom; ++y)
    for (int x = r.left; x + ink.width <= r.right; ++x) {
      int n = Mismatches(s, x, y, bg, ink);
      if (n < f.mismatches) f.mismatches = n, f.at = POINT{x, y};
    }
  f.ok = f.mismatches <= ink.count / 50 + 1;
  return f;
}

// ---------------------------------------------------------------- fixture

// Steps run one by one inside a menu loop, each when the selection of the
// open menu changes (the menu is drawn by then).
std::vector<std::function<void()>>* gSteps = nullptr;

LRESULT StepFilter(int code, WPARAM w, LPARAM l) {
  auto* m = reinterpret_cast<MSG*>(l);
  if (code == MSGF_MENU && m->message == WM_MENUSELECT && HIWORD(m->wParam) != 0xFFFF && gSteps && !gSteps->empty()) {
    auto step = gSteps->front();
    gSteps->erase(gSteps->begin());
    step();
  }
  return CallNextHookEx(nullptr, code, w, l);
}

// Steps run when a menu loop waits for input (mouse input must arrive once
// the menu shows, as the menu's windows only then exist to be hit).
std::vector<std::function<void()>>* gIdleSteps = nullptr;

LRESULT IdleWatch(int code, WPARAM w, LPARAM l) {
  auto* c = reinterpret_cast<CWPSTRUCT*>(l);
  if (code == HC_ACTION && c->message == WM_ENTERIDLE && c->wParam == MSGF_MENU && gIdleSteps &&
      !gIdleSteps->empty()) {
    auto step = gIdleSteps->front();
    gIdleSteps->erase(gIdleSteps->begin());
    step();
  }
  return CallNextHookEx(nullptr, code, w, l);
}

// A wide item that keeps what it is told when drawn.
class TRecordingItem : public TUcMenuItem {
 public:
  using TUcMenuItem::TUcMenuItem;
  struct Drawn {
    TOwnerDrawState state;
    bool topLevel;
  };
  std::vector<Drawn> drawn;
  void AdvancedDrawItem(TCanvas* canvas, RECT rect, TOwnerDrawState state, bool topLevel) override {
    drawn.push_back(Drawn{state, topLevel});
    TUcMenuItem::AdvancedDrawItem(canvas, rect, state, topLevel);
  }
  bool Saw(TOwnerDrawState state, bool topLevel = false) const {
    for (const Drawn& d : drawn)
      if (d.state == state && d.topLevel == topLevel) return true;
    return false;
  }
};

class UcMenuDrawTest : public UcFormTest {
 protected:
  void SetUp() override {
    UcFormTest::SetUp();
    gSteps = &steps;
    hook_ = SetWindowsHookExW(WH_MSGFILTER, StepFilter, nullptr, GetCurrentThreadId());
    gIdleSteps = &idleSteps;
    idleHook_ = SetWindowsHookExW(WH_CALLWNDPROC, IdleWatch, nullptr, GetCurrentThreadId());
    panel = Add<TPanel>(20, 20, 200, 100);
  }
  void TearDown() override {
    UnhookWindowsHookEx(hook_);
    UnhookWindowsHookEx(idleHook_);
    gSteps = nullptr;
    gIdleSteps = nullptr;
    UcFormTest::TearDown();
  }
  TUcPopupMenu* NewMenu() {
    auto* m = new TUcPopupMenu(form);
    m->SetOwnerDraw(true);
    panel->SetPopupMenu(m);
    return m;
  }
  template <class T = TUcMenuItem>
  T* NewItem(TMenu* menu, const WideString& caption, std::vector<WideString>* clicks = nullptr) {
    auto* i = new T(form);
    i->SetCaption(caption);
    if (clicks) i->OnClick = TNotifyEvent::Func([clicks, caption](TObject*) { clicks->push_back(caption); });
    menu->Items()->Add(i);
    return i;
  }
  void RightClickPanel() {
    support::InjectClick(panel->ClientToScreen(POINT{30, 40}), 1);
  }
  // The screen rectangle of an item of an open popup menu.
  static RECT ItemRect(HMENU menu, int pos) {
    RECT r{};
    EXPECT_TRUE(GetMenuItemRect(nullptr, menu, UINT(pos), &r));
    return r;
  }
  std::vector<std::function<void()>> steps, idleSteps;
  TPanel* panel = nullptr;

 private:
  HHOOK hook_ = nullptr, idleHook_ = nullptr;
};

// ---------------------------------------------------------------- texts

struct DrawCase {
  const char* name;
  UINT acp;
  WideString caption;
  TShortCut shortCut;
  bool french;
  WideString shortCutText;  // as the item must show it
  bool rightToLeft = false;  // the menu reads right to left
};

const DrawCase kDrawCases[] = {
    {"ChineseUnder1252", 1252, u"\u4E2D\u6587\u5B57\u5E55", 0, false, u""},
    {"ChineseWithShortCutUnder1252", 1252, u"\u4FDD\u5B58\u6587\u4EF6(&S)", TShortCut(scCtrl | 'S'), false,
     u"Ctrl+S"},
    {"OutsideTheCodePageUnder936", 936, u"B\u00F6cker \u2013 na\u00EFve", TShortCut(scCtrl | VK_F5), false,
     u"Ctrl+F5"},
    {"KeyNameOnTheUsLayout", 1252, u"\u7C98\u8D34", TShortCut(scCtrl | VK_OEM_1), false, u"Ctrl+;"},
    {"KeyNameOnTheFrenchLayout", 1252, u"\u7C98\u8D34", TShortCut(scCtrl | VK_OEM_1), true, u"Ctrl+$"},
    {"RightToLeftUnder1256", 1256, u"\u4FDD\u5B58\u6587\u4EF6(&S)", TShortCut(scCtrl | 'S'), false, u"Ctrl+S",
     true},
};

class WideItemTexts : public UcMenuDrawTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(WideItemTexts, AreDrawnWholeBesideTheirShortCutInTheRoomMeasuredForThem) {
  const DrawCase& c = GetParam();
  rtl::SetACP(c.acp);
  HKL saved = GetKeyboardLayout(0);
  if (c.french) LoadKeyboardLayoutW(u"0000040C", KLF_ACTIVATE);
  TUcPopupMenu* menu = NewMenu();
  if (c.rightToLeft) menu->SetBiDiMode(bdRightToLeft);
  auto* item = NewItem(menu, c.caption);
  item->SetShortCut(c.shortCut);
  NewItem(menu, u"\u53E6\u4E00\u9879");
  gdi::Surface selected, plain;
  RECT r0{};
  steps.push_back([&] { selected = win::ComposeScreen(); });  // the first item selected
  steps.push_back([&] {                                         // the second one
    plain = win::ComposeScreen();
    r0 = ItemRect(menu->Handle(), 0);
    support::InjectKeyStroke(VK_ESCAPE);
  });
  RightClickPanel();
  support::InjectKeyStroke(VK_DOWN);
  support::InjectKeyStroke(VK_DOWN);
  Pump();
  ActivateKeyboardLayout(saved, 0);
  ASSERT_TRUE(steps.empty()) << "the menu was not worked";
  // TESS_MENU_SHOTS=<folder> keeps the open menus as pictures to look at.
  if (const char* dir = std::getenv("TESS_MENU_SHOTS")) {
    gdi::SavePngFile(selected, std::string(dir) + "/" + c.name + "-selected.png");
    gdi::SavePngFile(plain, std::string(dir) + "/" + c.name + ".png");
  }

  Found caption = FindInk(plain, r0, ColorToRGB(clMenu), TextInk(c.caption, false));
  EXPECT_TRUE(caption.ok) << caption.mismatches << " pixels differ";
  Found onHighlight = FindInk(selected, r0, ColorToRGB(clHighlight), TextInk(c.caption, false));
  EXPECT_TRUE(onHighlight.ok) << onHighlight.mismatches << " pixels differ";
  EXPECT_EQ(onHighlight.at.x, caption.at.x);
  if (!c.shortCutText.empty()) {
    Ink sc = TextInk(c.shortCutText, false);
    Found shortCut = FindInk(plain, r0, ColorToRGB(clMenu), sc);
    EXPECT_TRUE(shortCut.ok) << shortCut.mismatches << " pixels differ";
    const int captionWidth = TextInk(c.caption, false).width;
    if (!c.rightToLeft) {
      // Right-aligned 10 pixels in, and clear of the caption.
      EXPECT_LE(r0.right - (shortCut.at.x + sc.width), 10 + 4);
      EXPECT_GT(shortCut.at.x, caption.at.x + captionWidth);
    } else {
      // The shortcut 10 pixels in from the left; the caption right-aligned
      // where the text room ends, clear of it.
      EXPECT_LE(std::abs(shortCut.at.x - (r0.left + 10)), 3);
      EXPECT_LE(r0.right - (caption.at.x + captionWidth), 10 + 4);
      EXPECT_GT(caption.at.x, shortCut.at.x + sc.width);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Uc, WideItemTexts, ::testing::ValuesIn(kDrawCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- states

struct StateCase {
  const char* name;
  std::function<void(TMenuItem*)> make;
  TOwnerDrawState own;  // the item's state besides the selection
};

const StateCase kStates[] = {
    {"Plain", [](TMenuItem*) {}, {}},
    {"Disabled", [](TMenuItem* i) { i->SetEnabled(false); }, {odGrayed}},
    {"Default", [](TMenuItem* i) { i->SetDefault(true); }, {odDefault}},
    {"Checked", [](TMenuItem* i) { i->SetChecked(true); }, {odChecked}},
};

TEST_F(UcMenuDrawTest, EachItemIsToldItsStateAndTheChosenOneRuns) {
  TUcPopupMenu* menu = NewMenu();
  std::vector<WideString> clicks;
  std::vector<TRecordingItem*> items;
  for (const StateCase& c : kStates) {
    auto* i = NewItem<TRecordingItem>(menu, u"\u9879\u76EE " + WideString(c.name, c.name + strlen(c.name)), &clicks);
    c.make(i);
    items.push_back(i);
  }
  RightClickPanel();
  for (size_t k = 0; k < items.size(); ++k) support::InjectKeyStroke(VK_DOWN);  // each selected in turn, the last stays
  support::InjectKeyStroke(VK_UP);                                               // back to the default item
  support::InjectKeyStroke(VK_RETURN);
  Pump();
  for (size_t k = 0; k < items.size(); ++k) {
    SCOPED_TRACE(kStates[k].name);
    EXPECT_TRUE(items[k]->Saw(kStates[k].own)) << "drawn plain";
    EXPECT_TRUE(items[k]->Saw(kStates[k].own + TOwnerDrawState{odSelected})) << "drawn selected";
    for (auto& d : items[k]->drawn) EXPECT_FALSE(d.topLevel);
  }
  EXPECT_EQ(clicks, (std::vector<WideString>{u"\u9879\u76EE Default"}));
}

TEST_F(UcMenuDrawTest, DefaultAndDisabledItemsAreDrawnBoldAndEmbossed) {
  TUcPopupMenu* menu = NewMenu();
  const WideString bold = u"\u9ED8\u8BA4\u9879", grey = u"\u7981\u7528\u9879";
  NewItem(menu, bold)->SetDefault(true);
  NewItem(menu, grey)->SetEnabled(false);
  NewItem(menu, u"\u5176\u4ED6");
  gdi::Surface shot;
  RECT r0{}, r1{};
  steps.push_back([] {});
  steps.push_back([] {});
  steps.push_back([&] {
    shot = win::ComposeScreen();
    r0 = ItemRect(menu->Handle(), 0);
    r1 = ItemRect(menu->Handle(), 1);
    support::InjectKeyStroke(VK_ESCAPE);
  });
  RightClickPanel();
  for (int k = 0; k < 3; ++k) support::InjectKeyStroke(VK_DOWN);
  Pump();
  ASSERT_TRUE(steps.empty());
  EXPECT_TRUE(FindInk(shot, r0, ColorToRGB(clMenu), TextInk(bold, true)).ok) << "bold";
  EXPECT_FALSE(FindInk(shot, r0, ColorToRGB(clMenu), TextInk(bold, false)).ok) << "not regular";
  // Disabled: the text in the shadow colour over a highlight copy one pixel
  // down and to the right; nothing darker than the shadow, and pixels
  // lighter than the menu (the copy), which an enabled item has none of.
  auto brightness = [](COLORREF c) { return int(GetRValue(c)) + GetGValue(c) + GetBValue(c); };
  int back = brightness(ColorToRGB(clMenu)), shadowLevel = brightness(ColorToRGB(clBtnShadow));
  auto count = [&](RECT r, auto pred) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += pred(brightness(gdi::ColorFromPixel(shot.Row(y)[x])));
    return n;
  };
  EXPECT_GT(count(r1, [&](int b) { return b > back + 15; }), 10) << "the highlight copy";
  EXPECT_GT(count(r1, [&](int b) { return b < back - 60; }), 10) << "the text";
  EXPECT_EQ(count(r1, [&](int b) { return b < shadowLevel - 30; }), 0) << "nothing darker than the shadow colour";
  EXPECT_EQ(count(r0, [&](int b) { return b > back + 15; }), 0);
  EXPECT_GT(count(r0, [&](int b) { return b < shadowLevel - 30; }), 10);
}

TEST_F(UcMenuDrawTest, UnderlinesStayHiddenInAMouseWorkedMenuUntilAKeyIsPressed) {
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETKEYBOARDCUES, 0, nullptr, 0));  // cues off
  TUcPopupMenu* menu = NewMenu();
  const WideString caption = u"\u4FDD\u5B58(&W)";
  auto* item = NewItem<TRecordingItem>(menu, caption);
  NewItem(menu, u"\u5176\u4ED6");
  Ink hidden = TextInk(caption, false, DT_HIDEPREFIX), underlined = TextInk(caption, false);
  ASSERT_GT(underlined.count, hidden.count);
  gdi::Surface byMouse, byKey;
  RECT r0{};
  steps.push_back([&] {  // the mouse over the first item
    byMouse = win::ComposeScreen();
    r0 = ItemRect(menu->Handle(), 0);
    support::InjectKeyStroke(VK_DOWN);
  });
  steps.push_back([&] {  // a key took the selection to the second
    byKey = win::ComposeScreen();
    support::InjectKeyStroke(VK_ESCAPE);
  });
  idleSteps.push_back([&] {
    RECT r = ItemRect(menu->Handle(), 0);
    win::InjectMouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  });
  RightClickPanel();
  Pump();
  ASSERT_TRUE(steps.empty()) << "the menu was not worked";
  EXPECT_TRUE(item->Saw({odSelected, odNoAccel}));
  EXPECT_TRUE(item->Saw({}));
  Found a = FindInk(byMouse, r0, ColorToRGB(clHighlight), hidden);
  EXPECT_TRUE(a.ok) << a.mismatches;
  EXPECT_GT(Mismatches(byMouse, a.at.x, a.at.y, ColorToRGB(clHighlight), underlined), a.mismatches + 3);
  EXPECT_TRUE(FindInk(byKey, r0, ColorToRGB(clMenu), underlined).ok);
}

// ---------------------------------------------------------------- menu bar

TEST_F(UcMenuDrawTest, AnOwnerDrawnMenuBarDrawsItsWideItemsAndRunsTheChosenOne) {
  auto* mm = new TMainMenu(form);
  mm->SetOwnerDraw(true);
  const WideString fileCaption = u"\u6587\u4EF6(&F)", openCaption = u"\u6253\u5F00\u00E9";
  auto* file = NewItem<TRecordingItem>(mm, fileCaption);
  std::vector<WideString> clicks;
  auto* open = new TRecordingItem(form);
  open->SetCaption(openCaption);
  open->OnClick = TNotifyEvent::Func([&](TObject*) { clicks.push_back(openCaption); });
  file->Add(open);
  form->SetMenu(mm);
  Pump();
  RECT bar{};
  ASSERT_TRUE(GetMenuItemRect(form->Handle(), mm->Handle(), 0, &bar));
  EXPECT_TRUE(file->Saw({}, true)) << "drawn as a top-level item";
  Found shown = FindInk(win::ComposeScreen(), bar, ColorToRGB(clMenu), TextInk(fileCaption, false));
  EXPECT_TRUE(shown.ok) << shown.mismatches;
  gdi::Surface open1;
  RECT openRect{};
  steps.push_back([&] {
    open1 = win::ComposeScreen();
    openRect = ItemRect(file->Handle(), 0);
    support::InjectKeyStroke(VK_RETURN);
  });
  POINT p{(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2};
  support::InjectClick(p);
  Pump();
  ASSERT_TRUE(steps.empty()) << "the drop-down was not opened";
  EXPECT_TRUE(file->Saw({odSelected}, true)) << "pressed while its drop-down shows";
  EXPECT_TRUE(open->Saw({odSelected}, false));
  EXPECT_TRUE(FindInk(open1, openRect, ColorToRGB(clHighlight), TextInk(openCaption, false)).ok);
  EXPECT_EQ(clicks, std::vector<WideString>{openCaption});
}

TEST_F(UcMenuDrawTest, TheFormHearsOfEveryChangeOfItsMainMenu) {
  auto* mm = new TMainMenu(form);
  auto* file = NewItem(mm, u"\u6587\u4EF6");
  form->SetMenu(mm);
  Pump();
  int changes = 0;
  TWndMethod old = form->WindowProc;
  form->WindowProc = TWndMethod::Func([&, old](TMessage& m) {
    if (m.Msg == CM_MENUCHANGED) ++changes;
    old(m);
  });
  std::vector<std::pair<const char*, std::function<void()>>> changesToMake = {
      {"ItemAdded", [&] {
         auto* i = new TUcMenuItem(form);
         i->SetCaption(u"\u65B0\u5EFA");
         file->Add(i);
       }},
      {"WideCaptionChanged", [&] { file->SetCaption(u"\u6587\u4EF6\u00E9"); }},
      {"WideCaptionWithTheSameAnsiForm", [&] { file->SetCaption(u"\u7F16\u8F91\u00E9"); }},
      {"ItemDisabled", [&] { file->SetEnabled(false); }},
      {"ItemDeleted", [&] { file->Delete(0); }},
  };
  for (auto& [name, run] : changesToMake) {
    SCOPED_TRACE(name);
    int before = changes;
    run();
    EXPECT_GT(changes, before);
  }
  // A popup menu's changes are not the form's.
  TUcPopupMenu* popup = NewMenu();
  int before = changes;
  NewItem(popup, u"\u5F39\u51FA");
  EXPECT_EQ(changes, before);
  form->WindowProc = old;
}

}  // namespace
