// Wide menu items and popup menus, shortcut and accelerator texts, wide
// actions and their links to wide controls, and the wide panel.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/controls/menu.h"
#include "unicode/UcActnList.h"
#include "unicode/UcExtCtrls.h"
#include "unicode/UcMenus.h"
#include "unicode/UcStdCtrls.h"

#include "ucform.h"
#include "support/win_input.h"

namespace {

const WideString kChinese = u"\u4E2D\u6587\u5B57\u5E55";
const WideString kOther = u"\u82F1\u8BED\u89C6\u9891";  // same ANSI form as kChinese under 1252

class UcMenusTest : public UcFormTest {
 protected:
  // Sets the caption through the wide setter. When a log is given, OnClick appends the caption
  // captured at creation, so a later SetCaption does not change what the log records.
  TUcMenuItem* NewItem(const WideString& caption, std::vector<WideString>* log = nullptr) {
    auto* i = new TUcMenuItem(form);
    i->SetCaption(caption);
    if (log) i->OnClick = TNotifyEvent::Func([log, caption](TObject*) { log->push_back(caption); });
    return i;
  }
  // Reads an item's text by position straight from the platform menu with the wide call, bypassing
  // the class library. The zeroed buffer makes a failed read come back as an empty string; texts
  // longer than 127 characters are cut.
  static WideString MenuString(HMENU menu, int pos) {
    WideChar buf[128] = {};
    GetMenuStringW(menu, UINT(pos), buf, 128, MF_BYPOSITION);
    return buf;
  }
};

// ---------------------------------------------------------------- texts

struct ShortCutCase {
  const char* name;
  // Key code combined with the scShift, scCtrl and scAlt flags; 0 means no shortcut.
  TShortCut shortCut;
  // Expected text under the keyboard layout that is active while the test runs.
  WideString text;
};
// Letters, digits, function keys and VK_OEM keys come from the layout; Del and Up are the class
// library's names. The NumberPad case, VK_NUMPAD0 + 7, reads as the bare digit "7", and 0 gives an
// empty text.
const ShortCutCase kShortCuts[] = {
    {"CtrlLetter", TShortCut(scCtrl | 'A'), u"Ctrl+A"},
    {"ShiftCtrlDigit", TShortCut(scShift | scCtrl | '1'), u"Shift+Ctrl+1"},
    {"FunctionKey", TShortCut(VK_F5), u"F5"},
    {"ShiftFunctionKey", TShortCut(scShift | VK_F5), u"Shift+F5"},
    {"DeleteByTheClassLibrary", TShortCut(VK_DELETE), u"Del"},
    {"AltArrow", TShortCut(scAlt | VK_UP), u"Alt+Up"},
    {"KeyByItsName", TShortCut(scCtrl | VK_OEM_PLUS), u"Ctrl+="},
    {"NumberPad", TShortCut(VK_NUMPAD0 + 7), u"7"},
    {"None", 0, u""},
};

class ShortCutTexts : public ::testing::TestWithParam<ShortCutCase> {};

TEST_P(ShortCutTexts, UseTheLayoutsCharactersAndTheClassLibrarysNames) {
  EXPECT_EQ(ShortCutToWideText(GetParam().shortCut), GetParam().text);
}

// Each case's name becomes the test name's suffix, so the names are kept to letters only.
INSTANTIATE_TEST_SUITE_P(Uc, ShortCutTexts, ::testing::ValuesIn(kShortCuts),
                         [](const auto& info) { return std::string(info.param.name); });

// The same shortcuts under the French layout.
class FrenchLayout {
 public:
  // GetKeyboardLayout(0) gives the calling thread's layout, saved before the new one is loaded and
  // activated. The destructor activates the saved one again, so the layout holds only for the
  // object's scope.
  FrenchLayout() : saved_(GetKeyboardLayout(0)) { LoadKeyboardLayoutW(u"0000040C", KLF_ACTIVATE); }
  ~FrenchLayout() { ActivateKeyboardLayout(saved_, 0); }

 private:
  HKL saved_;
};

// VK_OEM keys take the character the active layout gives them: the same VK_OEM_1 that reads ";"
// under the default layout in the menu test reads "$" here. Digits, F5 and Del keep the same text
// as under the default layout.
const ShortCutCase kFrenchShortCuts[] = {
    {"CtrlLetter", TShortCut(scCtrl | 'A'), u"Ctrl+A"},
    {"DigitStaysLatin", TShortCut(scCtrl | '2'), u"Ctrl+2"},
    {"KeyByTheLayoutsName", TShortCut(scCtrl | VK_OEM_1), u"Ctrl+$"},
    {"OtherKeyByName", TShortCut(scShift | VK_OEM_2), u"Shift+:"},
    {"FunctionKey", TShortCut(VK_F5), u"F5"},
    {"DeleteByTheClassLibrary", TShortCut(VK_DELETE), u"Del"},
};

class FrenchShortCutTexts : public ::testing::TestWithParam<ShortCutCase> {};

TEST_P(FrenchShortCutTexts, UseTheLayoutsNames) {
  // The layout must be active while the text is built; its destructor restores the earlier layout
  // when the body ends.
  FrenchLayout fr;
  EXPECT_EQ(ShortCutToWideText(GetParam().shortCut), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Uc, FrenchShortCutTexts, ::testing::ValuesIn(kFrenchShortCuts),
                         [](const auto& info) { return std::string(info.param.name); });

struct AccelCase {
  const char* name;
  // ANSI code page set for the case. 936 selects the Far East handling that drops a trailing
  // "(&X)" entirely.
  UINT acp;
  WideString caption;
  // One-based position of the marked character in the caption as written, or 0 when none is
  // marked. For "&Open" the 'O' is at index 1, giving 2. For "Save && E&xit" the doubled "&&" is
  // skipped and 'x' sits at index 10, giving 11.
  int pos;
  WideString stripped;
};
// "&a&b" marks both letters, but the last mark is the one reported: 'b' at index 3 gives 4. A
// trailing "&" marks nothing, so its position is 0. Both Chinese captions give 5 for the 'O' in
// "(&O)"; only under 936 is the whole bracket removed from the stripped text.
const AccelCase kAccels[] = {
    {"Plain", 1252, u"&Open", 2, u"Open"},
    {"DoubledThenMark", 1252, u"Save && E&xit", 11, u"Save & Exit"},
    {"OnlyDoubled", 1252, u"A && B", 0, u"A & B"},
    {"LastMarkWins", 1252, u"&a&b", 4, u"ab"},
    {"TrailingMark", 1252, u"end&", 0, u"end"},
    {"Chinese", 1252, u"\u6253\u5F00(&O)", 5, u"\u6253\u5F00(O)"},
    {"ChineseFarEast", 936, u"\u6253\u5F00(&O)", 5, u"\u6253\u5F00"},
};

class Accelerators : public ::testing::TestWithParam<AccelCase> {};

TEST_P(Accelerators, PositionAndStrippedText) {
  // SetACP returns the previous code page. Both checks are EXPECTs, so the restore below runs even
  // when one fails.
  UINT old = rtl::SetACP(GetParam().acp);
  EXPECT_EQ(WideAcceleratorPos(GetParam().caption), GetParam().pos);
  EXPECT_EQ(RemoveWideAccelerators(GetParam().caption), GetParam().stripped);
  rtl::SetACP(old);
}

INSTANTIATE_TEST_SUITE_P(Uc, Accelerators, ::testing::ValuesIn(kAccels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UcMenuTexts, CaptionsCompareWithoutMarksAndHotKeysMoveWhereTheAnsiCaptionHasThem) {
  UINT old = rtl::SetACP(1252);
  // The comparison ignores both the mark and letter case; the exact form does not.
  EXPECT_TRUE(SameWideCaption(u"&Open", u"oP&en"));
  EXPECT_FALSE(SameWideCaptionExact(u"&Open", u"oP&en"));
  // É exists in 1252, so each wide character maps to one ANSI byte. The mark in dest is moved to
  // the ANSI caption's position, before 'r'.
  WideString dest = u"\u00C9&diter";
  SyncHotKeyPosition(u"\u00C9dite&r", dest);
  EXPECT_EQ(dest, u"\u00C9dite&r");
  rtl::SetACP(old);
}

// ---------------------------------------------------------------- menus

TEST_F(UcMenusTest, ACaptionWhoseMarksCannotFollowTheAnsiCaptionStillReads) {
  // The pair stands for one "?" on the ANSI side, so a mark inserted at the
  // ANSI position lands elsewhere in the wide text.
  const WideString wide = u"\U0001F600&ab";
  // Checks the premise that the surrogate pair becomes one "?" while "&ab" stays where it was.
  ASSERT_EQ(rtl::WideToAnsi(wide), "?&ab");
  WideString dest = wide;
  EXPECT_THROW(SyncHotKeyPosition(u"?a&b", dest), EUcInternalError);
  auto* item = NewItem(wide);
  // Calls the base class's ANSI setter directly, so the wide caption is not updated with it.
  item->TMenuItem::SetCaption("?a&b");  // other code moves the mark
  WideString caption;
  // When the mark cannot be carried over, Caption does not throw. It falls back to the ANSI
  // caption, losing the surrogate pair.
  EXPECT_NO_THROW(caption = item->Caption());
  EXPECT_EQ(caption, u"?a&b");
}

TEST_F(UcMenusTest, ChineseCaptionsReachThePlatformMenuWithTheirShortcut) {
  auto* mm = new TMainMenu(form);
  auto* file = NewItem(kChinese);
  auto* save = NewItem(u"\u4FDD\u5B58(&S)");
  save->SetShortCut(ShortCut('S', {ssCtrl}));
  file->Add(save);
  mm->Items()->Add(file);
  form->SetMenu(mm);
  EXPECT_EQ(MenuString(mm->Handle(), 0), kChinese);
  // The platform menu item holds the caption, a tab and then the shortcut text built by
  // ShortCut('S', {ssCtrl}).
  EXPECT_EQ(MenuString(file->Handle(), 0), u"\u4FDD\u5B58(&S)\tCtrl+S");
  // A caption with the same ANSI form still reaches the menu.
  save->SetCaption(kOther);
  EXPECT_EQ(MenuString(file->Handle(), 0), kOther + u"\tCtrl+S");
  // Another item's change rebuilds the menu; the wide strings come back.
  auto* other = NewItem(u"plain");
  file->Add(other);
  EXPECT_EQ(MenuString(file->Handle(), 0), kOther + u"\tCtrl+S");
  EXPECT_EQ(MenuString(file->Handle(), 1), u"plain");
  save->SetHint(kChinese + u"|" + kOther);
  // The hint is returned whole, with both parts and the "|" between them.
  EXPECT_EQ(WideGetMenuItemHint(save), kChinese + u"|" + kOther);
}

TEST_F(UcMenusTest, ShortcutTextsFollowTheKeyboardLayoutAtTheNextUpdate) {
  auto* mm = new TMainMenu(form);
  auto* file = NewItem(kChinese);
  auto* item = NewItem(u"\u4FDD\u5B58");
  item->SetShortCut(TShortCut(scCtrl | VK_OEM_1));
  file->Add(item);
  mm->Items()->Add(file);
  form->SetMenu(mm);
  // Under the default layout VK_OEM_1 reads ";".
  EXPECT_EQ(MenuString(file->Handle(), 0), u"\u4FDD\u5B58\tCtrl+;");
  {
    FrenchLayout fr;
    EXPECT_EQ(MenuString(file->Handle(), 0), u"\u4FDD\u5B58\tCtrl+;");  // not before the update
    // The update started here rebuilds the shortcut text with the French layout active.
    item->InitiateAction();
    EXPECT_EQ(MenuString(file->Handle(), 0), u"\u4FDD\u5B58\tCtrl+$");
  }
  // The French layout was restored at the end of the block, but the text changes back only with
  // this update.
  item->InitiateAction();
  EXPECT_EQ(MenuString(file->Handle(), 0), u"\u4FDD\u5B58\tCtrl+;");
}

TEST_F(UcMenusTest, PopupShowsWideItemsAndRunsTheChosenOne) {
  auto* panel = Add<TPanel>(20, 20, 200, 100);
  auto* menu = new TUcPopupMenu(form);
  std::vector<WideString> log;
  menu->Items()->Add(NewItem(kChinese, &log));
  menu->Items()->Add(NewItem(u"-"));
  menu->Items()->Add(NewItem(kOther, &log));
  panel->SetPopupMenu(menu);
  HMENU shown = nullptr;
  // The handle is captured in OnPopup, while the popup is built and shown.
  menu->OnPopup = TNotifyEvent::Func([&](TObject*) { shown = menu->Handle(); });
  POINT p = panel->ClientToScreen(POINT{30, 40});
  support::InjectClick(p, 1);
  // The keys wait in the queue for the menu's own loop.
  for (UINT vk : {VK_DOWN, VK_DOWN, VK_RETURN}) {
    support::InjectKeyStroke(vk);
  }
  // The popup's own loop consumes the queued click and keys while Pump runs, so the chosen item
  // has run once this returns.
  Pump();
  // Only the item that was chosen ran. The separator was made without a log, so it would not show
  // here anyway.
  EXPECT_EQ(log, (std::vector<WideString>{kOther}));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(MenuString(shown, 0), kChinese);
  EXPECT_EQ(MenuString(shown, 2), kOther);
}

TEST_F(UcMenusTest, TheWidePopupListLivesFromTheUnitsStartToItsEnd) {
  TUcPopupList* list = WidePopupList();  // made by the unit's start (the fixture's)
  auto* menu = new TUcPopupMenu(form);
  ASSERT_EQ(list->Count(), 1);
  // The only registered popup is the one just made, so the list holds exactly this menu.
  EXPECT_EQ(list->Menus(0), menu);
  const HWND window = list->Window();
  ASSERT_TRUE(IsWindow(window));
  // A nested start and end leave it as it is.
  UcMenusInitialize();
  UcMenusFinalize();
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(list->Count(), 1);
  // The unit's end frees it with its window; a menu freed afterwards has no
  // list to leave.
  UcMenusFinalize();
  EXPECT_FALSE(IsWindow(window));
  // Deleting the menu after the list has gone must not touch the freed list.
  delete menu;
  UcMenusInitialize();  // for the fixture's end
  // The list made by this new start is empty, because the menu was deleted before it.
  EXPECT_EQ(WidePopupList()->Count(), 0);
}

TEST_F(UcMenusTest, AWidePopupItemsHintBecomesTheApplicationsWideHint) {
  auto* panel = Add<TPanel>(20, 20, 200, 100);
  auto* menu = new TUcPopupMenu(form);
  std::vector<WideString> log;
  auto* first = NewItem(kChinese, &log);
  // Short part first, then long part; the check below expects the long part, kChinese.
  first->SetHint(kOther + u"|" + kChinese);
  menu->Items()->Add(first);
  menu->Items()->Add(NewItem(u"plain", &log));
  panel->SetPopupMenu(menu);
  std::vector<WideString> hints;
  // Records the wide application hint each time OnHint fires.
  Application->OnHint = TNotifyEvent::Func([&](TObject*) { hints.push_back(UcApplication->Hint()); });
  // The global popup list is saved so the test can check that a wide popup leaves it as it was.
  TPopupList* before = PopupList;
  POINT p = panel->ClientToScreen(POINT{30, 40});
  support::InjectClick(p, 1);
  // Down selects the first item, which raises its hint; Enter then runs it.
  for (UINT vk : {VK_DOWN, VK_RETURN}) {
    support::InjectKeyStroke(vk);
  }
  Pump();
  // The handler captures locals by reference, so it is cleared before they go out of scope.
  Application->OnHint = nullptr;
  EXPECT_EQ(log, (std::vector<WideString>{kChinese}));
  // The long part of the item's hint, wide; the menu's end empties it.
  ASSERT_FALSE(hints.empty());
  EXPECT_EQ(hints.front(), kChinese);
  EXPECT_EQ(UcApplication->Hint(), u"");
  EXPECT_EQ(PopupList, before);
}

// ---------------------------------------------------------------- actions

TEST_F(UcMenusTest, WideActionCaptionReachesLinkedControlsAndItems) {
  auto* action = new TUcAction(form);
  auto* button = Add<TUcButton>(10, 10, 120, 26);
  auto* label = Add<TUcLabel>(10, 50, 10, 10);
  button->SetAction(action);
  label->SetAction(action);
  auto* item = NewItem(u"x");
  auto* mm = new TMainMenu(form);
  mm->Items()->Add(item);
  form->SetMenu(mm);
  // The item is linked after the menu is attached to the form, so the platform menu must also pick
  // up the action's caption.
  item->SetAction(action);
  // One wide SetCaption on the action reaches the button, the label, the menu item and the
  // platform menu.
  action->SetCaption(kChinese);
  EXPECT_EQ(action->Caption(), kChinese);
  EXPECT_EQ(button->Caption(), kChinese);
  EXPECT_EQ(label->Caption(), kChinese);
  EXPECT_EQ(item->Caption(), kChinese);
  EXPECT_EQ(MenuString(mm->Handle(), 0), kChinese);
  // The same ANSI form ("????") is still a change.
  action->SetCaption(kOther);
  EXPECT_EQ(button->Caption(), kOther);
  WideChar buf[16] = {};
  // Reads the platform window's own text, not the property, to show the wide caption reached the
  // window. Sixteen units hold the four characters and the terminator.
  GetWindowTextW(button->Handle(), buf, 16);
  EXPECT_EQ(WideString(buf), kOther);
  action->SetHint(kChinese);
  EXPECT_EQ(button->Hint(), kChinese);
  // A click on the button runs the action.
  int runs = 0;
  action->OnExecute = TNotifyEvent::Func([&](TObject*) { ++runs; });
  // A click on the linked button reaches the action's OnExecute, so runs becomes 1.
  Click(button);
  EXPECT_EQ(runs, 1);
}

TEST_F(UcMenusTest, AWideHintShowsWithItsActionsShortcut) {
  auto* action = new TUcAction(form);
  action->SetShortCut(TShortCut(scCtrl | 'S'));
  auto* button = Add<TUcButton>(40, 40, 120, 26);
  button->SetAction(action);
  action->SetHint(kChinese + u"|" + kOther);
  button->SetShowHint(true);
  Application->SetShowHint(true);
  // A short hint pause keeps the polling below brief.
  Application->SetHintPause(20);
  Application->SetHintShortCuts(true);
  POINT p = button->ClientToScreen(POINT{20, 10});
  win::InjectMouseMove(p.x, p.y);
  THintWindow* hint = nullptr;
  // Polls up to 200 times, with a 10 ms sleep each (about two seconds), until the hint window
  // exists and is visible. HintWindow may be null before the hint is first shown.
  for (int i = 0; i < 200 && !(hint && hint->HandleAllocated() && IsWindowVisible(hint->WindowHandle())); ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    hint = Application->HintWindow();
  }
  ASSERT_TRUE(hint && hint->HandleAllocated());
  EXPECT_TRUE(hint->Is<TUcCustomHintWindow>());
  // Only the short part before "|" is shown, followed by the action's shortcut in brackets because
  // HintShortCuts is on.
  EXPECT_EQ(GetWideControlText(hint), kChinese + u" (Ctrl+S)");
  // Turns the application-wide setting off again so it does not carry into other tests.
  Application->SetHintShortCuts(false);
}

TEST_F(UcMenusTest, ControlNamedAfterItselfTakesTheActionsCaptionEvenWithDefaultsChecked) {
  auto* action = new TUcAction(form);
  action->SetCaption(kChinese);
  auto* named = Add<TUcButton>(10, 10, 100, 26);
  // The name and the caption are both "Button1", so the caption counts as the default one and is
  // replaced by the action's.
  named->SetName("Button1");
  named->SetCaption(u"Button1");
  auto* captioned = Add<TUcButton>(10, 50, 100, 26);
  // A caption of the control's own ("mine") is kept when the action is linked.
  captioned->SetCaption(u"mine");
  named->SetAction(action);
  captioned->SetAction(action);
  EXPECT_EQ(named->Caption(), kChinese);
  EXPECT_EQ(captioned->Caption(), u"mine");
}

// A wide caption or hint is stored with the control only while it is not the
// action's: the same ANSI form ("????") does not make it the action's.
TEST_F(UcMenusTest, WideTextsAreStoredOnlyWhenTheyAreNotTheActions) {
  auto* action = new TUcAction(form);
  action->SetCaption(kChinese);
  action->SetHint(kChinese);
  auto* button = Add<TUcButton>(10, 10, 100, 26);
  auto* label = Add<TUcLabel>(10, 50, 10, 10);
  auto* panel = Add<TUcPanel>(10, 80, 100, 30);
  // Without an action, both texts are the control's own and are stored.
  EXPECT_TRUE(button->IsCaptionStored());
  EXPECT_TRUE(button->IsHintStored());
  button->SetAction(action);
  label->SetAction(action);
  panel->SetAction(action);
  // Callbacks per control type, so the same steps run for the button, the label and the panel.
  struct Case {
    const char* name;
    std::function<void(const WideString&)> setCaption, setHint;
    std::function<bool()> captionStored, hintStored;
  };
  const Case cases[] = {
      {"button", [&](const WideString& v) { button->SetCaption(v); }, [&](const WideString& v) { button->SetHint(v); },
       [&] { return button->IsCaptionStored(); }, [&] { return button->IsHintStored(); }},
      {"label", [&](const WideString& v) { label->SetCaption(v); }, [&](const WideString& v) { label->SetHint(v); },
       [&] { return label->IsCaptionStored(); }, [&] { return label->IsHintStored(); }},
      {"panel", [&](const WideString& v) { panel->SetCaption(v); }, [&](const WideString& v) { panel->SetHint(v); },
       [&] { return panel->IsCaptionStored(); }, [&] { return panel->IsHintStored(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.captionStored());
    EXPECT_FALSE(c.hintStored());
    // kOther has the same ANSI form as the action's caption, yet it becomes the control's own and
    // is stored.
    c.setCaption(kOther);
    EXPECT_TRUE(c.captionStored());
    EXPECT_FALSE(c.hintStored());
    c.setHint(kOther);
    EXPECT_TRUE(c.hintStored());
    // Setting the action's texts back makes them the action's again, and neither is stored.
    c.setCaption(kChinese);
    c.setHint(kChinese);
    EXPECT_FALSE(c.captionStored());
    EXPECT_FALSE(c.hintStored());
  }
  // A caption the control kept when it met the action is its own.
  auto* captioned = Add<TUcButton>(10, 120, 100, 26);
  captioned->SetCaption(u"mine");
  captioned->SetAction(action);
  EXPECT_TRUE(captioned->IsCaptionStored());
  EXPECT_FALSE(captioned->IsHintStored());
}

// A menu item's caption is the action's even with other accelerator marks or
// case; a different Chinese caption with the same ANSI form is its own.
TEST_F(UcMenusTest, MenuItemTextsAreStoredOnlyWhenTheyAreNotTheActions) {
  auto* action = new TUcAction(form);
  action->SetCaption(u"Open " + kChinese);
  action->SetHint(kChinese);
  auto* item = NewItem(u"");
  auto* mm = new TMainMenu(form);
  mm->Items()->Add(item);
  form->SetMenu(mm);
  item->SetAction(action);
  struct Case {
    const char* name;
    // Caption set on the item; stored says whether it counts as the item's own rather than the
    // action's.
    WideString caption;
    bool stored;
  };
  // Differences only in marks or letter case still count as the action's caption. A different wide
  // text with the same ANSI form, or a different word, is the item's own.
  const Case cases[] = {
      {"same", u"Open " + kChinese, false},
      {"accelerator", u"&Open " + kChinese, false},
      {"case", u"OPEN " + kChinese, false},
      {"same ANSI form", u"Open " + kOther, true},
      {"other", u"Open", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    item->SetCaption(c.caption);
    EXPECT_EQ(item->IsCaptionStored(), c.stored);
  }
  // The item took the action's hint when it was linked, so the hint is not stored.
  EXPECT_FALSE(item->IsHintStored());
  item->SetHint(kOther);
  EXPECT_TRUE(item->IsHintStored());
  // With no action linked, any hint is the item's own and is stored, even one equal to the former
  // action's.
  item->SetAction(nullptr);
  item->SetHint(kChinese);
  EXPECT_TRUE(item->IsHintStored());
}

TEST_F(UcMenusTest, AssignCarriesWideTextsAsAnsi) {
  auto* source = new TUcAction(form);
  source->SetCaption(u"caf\u00E9");
  source->SetHint(kChinese);
  auto* copy = new TUcAction(form);
  // Assign goes through the base class's ANSI texts, so only what the ANSI form can hold reaches
  // the copy.
  copy->Assign(source);
  // Under code page 1252, é survives as the single byte 0xE9.
  EXPECT_EQ(copy->TCustomAction::Caption(), "caf\xE9");
  // The Chinese hint has no 1252 form and arrives as question marks.
  EXPECT_EQ(copy->TCustomAction::Hint(), "????");
}

// ---------------------------------------------------------------- panel

TEST_F(UcMenusTest, PanelDrawsItsBevelsAndWideCaption) {
  auto* panel = Add<TUcPanel>(20, 20, 200, 60);
  // A lowered outer bevel draws the shadow colour on the left and top edges and the highlight on
  // the right and bottom.
  panel->SetBevelOuter(bvLowered);
  panel->SetCaption(kChinese);
  WideChar buf[16] = {};
  GetWindowTextW(panel->Handle(), buf, 16);
  EXPECT_EQ(WideString(buf), kChinese);
  // At reads one pixel of the panel. The four checks sample the middle of the left (x 0), top (y
  // 0), right (x 199) and bottom (y 59) edges of the 200 by 60 panel.
  EXPECT_EQ(At(panel, 0, 30), ColorToRGB(clBtnShadow));
  EXPECT_EQ(At(panel, 100, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(At(panel, 199, 30), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(At(panel, 100, 59), ColorToRGB(clBtnHighlight));
  COLORREF face = ColorToRGB(panel->Color());
  // InkIn counts pixels in the centre rectangle that differ from the face colour. More than 20
  // shows the caption was drawn there.
  EXPECT_GT(InkIn(panel, RECT{60, 20, 140, 40}, face), 20);
  panel->SetBevelOuter(bvRaised);
  // Raising the bevel swaps the colours: the left edge now shows the highlight.
  EXPECT_EQ(At(panel, 0, 30), ColorToRGB(clBtnHighlight));
}

}  // namespace
