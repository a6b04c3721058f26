// Menus and dialogs through the real window system: popup menus tracked by
// injected input, menu bars with shortcuts, and modal dialogs answered by
// the dialog layer's answer hook.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/Dialogs.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "classlib/StdCtrls.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/menu.h"
#include "platform/win/screen.h"
#include "support/form_test.h"

namespace {

class MenusDialogsTest : public support::FormTest {
 protected:
  // Message boxes take this application title; the modal message box test checks it as their
  // title.
  void StartUnits() override { Application->SetTitle("Tessivo"); }
  // The hook is cleared so that a lambda holding a finished test's locals by reference is never
  // called again.
  void TearDown() override {
    ctl::SetDialogAnswerHook(nullptr);
    FormTest::TearDown();
  }
  // Keys queued whole: the menu's own loop takes them.
  void Key(UINT vk) { support::InjectKeyStroke(vk); }
  // log may be null, as for separators and parent items, and then the item gets no OnClick. The
  // handler keeps the caption it was made with, so later caption changes don't change what it
  // logs.
  TMenuItem* NewItem(TComponent* owner, const char* caption, std::vector<std::string>* log) {
    auto* i = new TMenuItem(owner);
    i->SetCaption(caption);
    if (log) i->OnClick = TNotifyEvent::Func([log, caption](TObject*) { log->push_back(caption); });
    return i;
  }
};

TEST_F(MenusDialogsTest, RightClickPopsTheControlsMenuAndTheChosenItemRuns) {
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(20, 20, 200, 100);
  auto* menu = new TPopupMenu(form);
  std::vector<std::string> log;
  menu->Items()->Add(NewItem(form, "&Copy", &log));
  menu->Items()->Add(NewItem(form, "-", nullptr));
  menu->Items()->Add(NewItem(form, "&Paste", &log));
  panel->SetPopupMenu(menu);
  int popups = 0;
  menu->OnPopup = TNotifyEvent::Func([&](TObject*) { ++popups; });
  Pump();
  POINT p = panel->ClientToScreen(POINT{30, 40});
  // A right click at the panel point pops the panel's menu. The keys after it are queued, and the
  // menu loop reads them in order: Down, Down reaches "&Paste", and Return chooses it.
  support::InjectClick(p, 1);
  Key(VK_DOWN);
  Key(VK_DOWN);  // the separator is skipped
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"&Paste"}));
  // The menu records the control it popped up for, and the screen point of the click.
  EXPECT_EQ(menu->PopupComponent(), panel);
  EXPECT_EQ(menu->PopupPoint().x, p.x);
  // Escape closes the menu without a command.
  win::InjectMouseButton(1, true);
  win::InjectMouseButton(1, false);
  Key(VK_ESCAPE);
  Pump();
  EXPECT_EQ(popups, 2);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(MenusDialogsTest, MenuBarItemsCarryShortcutsAndRunByKey) {
  auto* mm = new TMainMenu(form);
  auto* file = NewItem(form, "&File", nullptr);
  std::vector<std::string> log;
  auto* save = NewItem(form, "&Save", &log);
  // Ctrl+S is bound to "&Save". The disabled "&Off" item gets F5, to show that a disabled item's
  // shortcut does nothing.
  save->SetShortCut(ShortCut('S', {ssCtrl}));
  auto* off = NewItem(form, "&Off", &log);
  off->SetEnabled(false);
  off->SetShortCut(ShortCut(VK_F5, {}));
  file->Add(save);
  file->Add(off);
  mm->Items()->Add(file);
  form->SetMenu(mm);
  // The form's window carries the main menu's platform handle. Its first submenu is the File
  // item's own handle.
  ASSERT_EQ(GetMenu(form->Handle()), mm->Handle());
  HMENU sub = GetSubMenu(mm->Handle(), 0);
  ASSERT_EQ(sub, file->Handle());
  char buf[64] = {};
  GetMenuStringA(sub, 0, buf, sizeof buf, MF_BYPOSITION);
  // The platform item text is the caption, a tab, then the shortcut text.
  EXPECT_STREQ(buf, "&Save\tCtrl+S");
  // A disabled item shows as grayed in the platform menu.
  EXPECT_TRUE(GetMenuState(sub, 1, MF_BYPOSITION) & MF_GRAYED);
  // Changing an item rewrites the platform menu.
  save->SetCaption("&Save all");
  GetMenuStringA(sub, 0, buf, sizeof buf, MF_BYPOSITION);
  EXPECT_STREQ(buf, "&Save all\tCtrl+S");

  // Ctrl is held down around the S stroke so the keys match Ctrl+S.
  win::InjectKey(VK_CONTROL, true);
  Key('S');
  win::InjectKey(VK_CONTROL, false);
  Key(VK_F5);  // disabled: nothing
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"&Save"}));  // the handler logs the name it was made with
  // A command posted as the menu bar would post it.
  PostMessageA(form->Handle(), WM_COMMAND, save->Command(), 0);
  Pump();
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(MenusDialogsTest, ShortcutTexts) {
  struct Case { TShortCut sc; const char* text; };
  // Modifiers are written in the order Shift, Ctrl, Alt, whatever order the set lists them in. A
  // zero shortcut gives an empty text and is left out of the round trip.
  for (Case c : {Case{ShortCut('S', {ssCtrl}), "Ctrl+S"}, Case{ShortCut(VK_F5, {ssShift}), "Shift+F5"},
                 Case{ShortCut(VK_DELETE, {}), "Del"}, Case{ShortCut('1', {ssCtrl, ssAlt}), "Ctrl+Alt+1"},
                 Case{ShortCut(VK_NEXT, {ssShift, ssCtrl}), "Shift+Ctrl+PgDn"}, Case{0, ""}}) {
    EXPECT_EQ(ShortCutToText(c.sc), c.text);
    if (c.sc) EXPECT_EQ(TextToShortCut(c.text), c.sc) << c.text;
  }
  // Matching ignores case. Text that names no key gives 0.
  EXPECT_EQ(TextToShortCut("ctrl+s"), ShortCut('S', {ssCtrl}));
  EXPECT_EQ(TextToShortCut("Nothing"), 0);
  // "&&" becomes a literal "&", and a single "&" marking the hotkey is removed.
  EXPECT_EQ(StripHotkey("Save && &Exit"), "Save & Exit");
}

TEST_F(MenusDialogsTest, FormIsActivatedAgainAfterAModalMessageBoxCloses) {
  std::vector<std::string> log;
  form->OnActivate = TNotifyEvent::Func([&](TObject*) { log.push_back("activate"); });
  form->OnDeactivate = TNotifyEvent::Func([&](TObject*) { log.push_back("deactivate"); });
  std::vector<ctl::ModalDialog> shown;
  // The hook records each modal dialog and answers IDOK at once, so ShowMessage returns without
  // anyone pressing a button.
  ctl::SetDialogAnswerHook([&](const ctl::ModalDialog& d) -> std::optional<INT_PTR> {
    shown.push_back(d);
    return IDOK;
  });
  auto* button = new TButton(form);
  button->SetParent(form);
  button->SetBounds(10, 10, 80, 25);
  button->OnClick = TNotifyEvent::Func([&](TObject*) { ShowMessage("Saved."); });
  Pump();
  POINT p = button->ClientToScreen(POINT{10, 10});
  support::InjectClick(p);
  Pump();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, ctl::DialogKind::MessageBox);
  EXPECT_EQ(shown[0].text, u"Saved.");
  EXPECT_EQ(shown[0].title, u"Tessivo");
  // The form loses activation while the box is up and gets it back when the box closes.
  EXPECT_EQ(log, (std::vector<std::string>{"deactivate", "activate"}));
  EXPECT_EQ(GetActiveWindow(), form->Handle());
}

TEST_F(MenusDialogsTest, ErrorBoxShowsTheExceptionAndTheLoopGoesOn) {
  std::vector<ctl::ModalDialog> shown;
  ctl::SetDialogAnswerHook([&](const ctl::ModalDialog& d) -> std::optional<INT_PTR> {
    shown.push_back(d);
    return IDOK;
  });
  int posted = 0;
  auto* timer = new TTimer(form);
  // An interval of 1 makes the timer fire on the first turns of the message loop.
  timer->SetInterval(1);
  // The timer is disabled before the throw, so the exception is raised only once.
  timer->SetOnTimer(TNotifyEvent::Func([&](TObject*) {
    timer->SetEnabled(false);
    throw EInvalidOperation("Cannot do that now");
  }));
  // Only the test's own posted message is counted.
  Application->OnMessage = TMessageEvent::Func([&](MSG& m, bool&) {
    if (m.message == WM_USER + 5) ++posted;
  });
  while (shown.empty()) Application->HandleMessage();
  // Posted after the error box, to show that the loop still dispatches messages once the exception
  // has been reported.
  PostMessageA(form->Handle(), WM_USER + 5, 0, 0);
  Pump();
  ASSERT_EQ(shown.size(), 1u);
  // The box shows the exception message with a period added.
  EXPECT_EQ(shown[0].text, u"Cannot do that now.");
  EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONSTOP);
  EXPECT_EQ(posted, 1);
}

TEST_F(MenusDialogsTest, MessageDlgAnswersWithTheButtonPressed) {
  struct Case { INT_PTR answer; TMsgDlgButtons buttons; int result; UINT type; };
  // Each row gives the hook's answer, the buttons asked for, the modal result expected back, and
  // the MB_ button type the dialog must carry.
  for (Case c : {Case{IDYES, {mbYes, mbNo}, mrYes, MB_YESNO}, Case{IDNO, {mbYes, mbNo, mbCancel}, mrNo, MB_YESNOCANCEL},
                 Case{IDCANCEL, {mbOK, mbCancel}, mrCancel, MB_OKCANCEL}, Case{IDOK, {mbOK}, mrOk, MB_OK}}) {
    UINT seenType = 0xFFFF;
    ctl::SetDialogAnswerHook([&](const ctl::ModalDialog& d) -> std::optional<INT_PTR> {
      seenType = d.type;
      return c.answer;
    });
    EXPECT_EQ(MessageDlg("Go on?", mtConfirmation, c.buttons), c.result);
    EXPECT_EQ(seenType & MB_TYPEMASK, c.type);
    // A confirmation always shows the question icon, whichever buttons it has.
    EXPECT_EQ(seenType & MB_ICONMASK, MB_ICONQUESTION);
  }
}

TEST_F(MenusDialogsTest, FileAndFolderDialogsReturnWhatWasChosen) {
  // The hook fills the dialog's path edit before answering IDOK: a folder for the folder dialog, a
  // file path for the open and save dialogs.
  ctl::SetDialogAnswerHook([&](const ctl::ModalDialog& d) -> std::optional<INT_PTR> {
    int id = d.kind == ctl::DialogKind::Folder ? ctl::kFolderEditId : ctl::kFileNameEditId;
    const char16_t* text = d.kind == ctl::DialogKind::Folder ? u"/tmp" : u"/tmp/subtitles.srt";
    SetWindowTextW(GetDlgItem(d.hwnd, id), text);
    return IDOK;
  });
  TOpenDialog open(form);
  open.SetFilter("Subtitles (*.srt)|*.srt|All files|*");
  ASSERT_TRUE(open.Execute());
  EXPECT_EQ(open.FileName(), "/tmp/subtitles.srt");
  TSaveDialog save(form);
  ASSERT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName(), "/tmp/subtitles.srt");
  AnsiString dir;
  ASSERT_TRUE(SelectDirectory("Choose a folder", "", dir));
  EXPECT_EQ(dir, "/tmp");
  // From here on every dialog is cancelled.
  ctl::SetDialogAnswerHook([&](const ctl::ModalDialog&) -> std::optional<INT_PTR> { return IDCANCEL; });
  open.SetFileName("kept");
  EXPECT_FALSE(open.Execute());
  // A cancelled dialog returns false and leaves FileName as it was.
  EXPECT_EQ(open.FileName(), "kept");
}

}  // namespace

namespace {

TEST_F(MenusDialogsTest, OwnerDrawnPopupItemsAreMeasuredAndDrawnByTheirEvents) {
  auto* menu = new TPopupMenu(form);
  menu->SetOwnerDraw(true);
  std::vector<std::string> log;
  std::vector<std::string> measured, drawn;
  for (const char* caption : {"First", "Second"}) {
    TMenuItem* item = NewItem(form, caption, &log);
    item->OnMeasureItem = TMenuMeasureItemEvent::Func([&measured, caption](TObject*, HDC, int& w, int& h) {
      measured.push_back(caption);
      w = 120;
      h = 30;
    });
    item->OnDrawItem = TMenuDrawItemEvent::Func([&drawn, caption](TObject*, HDC dc, RECT r, bool selected) {
      drawn.push_back(std::string(caption) + (selected ? " selected " : " ") + std::to_string(r.bottom - r.top));
      FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    });
    menu->Items()->Add(item);
  }
  // Keys are queued before Popup, and the menu loop reads them once it runs: Down selects "First"
  // and Return chooses it.
  Key(VK_DOWN);
  Key(VK_RETURN);
  menu->Popup(200, 200);
  Pump();
  // Each item is measured once, in menu order.
  EXPECT_EQ(measured, (std::vector<std::string>{"First", "Second"}));
  ASSERT_FALSE(drawn.empty());
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "First 30"), drawn.end());
  // The drawn rectangle is 30 high, as OnMeasureItem gave, and "First" is drawn both plain and
  // selected.
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "First selected 30"), drawn.end());
  EXPECT_EQ(log, (std::vector<std::string>{"First"}));
}

// Steps run inside a menu loop, one each time the selection changes.
std::vector<std::function<void()>>* gMenuSteps = nullptr;

// A message filter hook that runs the next queued step while a menu loop is active.
LRESULT MenuStepFilter(int code, WPARAM w, LPARAM l) {
  auto* m = reinterpret_cast<MSG*>(l);
  // In a WM_MENUSELECT, a flags word of 0xFFFF means the menu is closing, so only a real selection
  // runs a step.
  if (code == MSGF_MENU && m->message == WM_MENUSELECT && HIWORD(m->wParam) != 0xFFFF && gMenuSteps &&
      !gMenuSteps->empty()) {
    // The step is removed before it runs, so a selection it causes cannot run it again.
    auto step = gMenuSteps->front();
    gMenuSteps->erase(gMenuSteps->begin());
    step();
  }
  return CallNextHookEx(nullptr, code, w, l);
}

TEST_F(MenusDialogsTest, ImagesMakeItemsOwnerDrawnWithTheirGlyphsAndCheckMarks) {
  auto* images = new TImageList(form);
  TBitmap glyph;
  glyph.SetWidth(16);
  glyph.SetHeight(16);
  glyph.Canvas()->Brush()->SetColor(clRed);
  glyph.Canvas()->FillRect(RECT{0, 0, 16, 16});
  // A single 16x16 glyph filled red, at index 0.
  images->Add(&glyph, nullptr);
  auto* menu = new TPopupMenu(form);
  std::vector<std::string> log;
  TMenuItem* copy = NewItem(form, "&Copy", &log);
  copy->SetImageIndex(0);
  TMenuItem* paste = NewItem(form, "&Paste", &log);
  paste->SetChecked(true);
  menu->Items()->Add(copy);
  menu->Items()->Add(paste);
  // Setting images makes the items owner-drawn, which the MFT_OWNERDRAW check below confirms.
  menu->SetImages(images);
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_TYPE;
  ASSERT_TRUE(GetMenuItemInfoW(menu->Handle(), 0, TRUE, &info));
  EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
  std::vector<std::function<void()>> steps;
  gMenuSteps = &steps;
  // The hook is installed on this thread only and removed once the menu has closed.
  HHOOK hook = SetWindowsHookExW(WH_MSGFILTER, MenuStepFilter, nullptr, GetCurrentThreadId());
  int red = 0, dark = 0;
  // This step runs at the first selection change the loop reports. It reads the composed screen
  // and counts red pixels in the first 20 columns of item 0 and black pixels in the same columns
  // of item 1.
  steps.push_back([&] {
    const gdi::Surface& s = win::ComposeScreen();
    RECT r0, r1;
    GetMenuItemRect(nullptr, menu->Handle(), 0, &r0);
    GetMenuItemRect(nullptr, menu->Handle(), 1, &r1);
    // The glyph column of each item.
    for (int y = r0.top; y < r0.bottom; ++y)
      for (int x = r0.left; x < r0.left + 20; ++x) red += gdi::ColorFromPixel(s.Row(y)[x]) == RGB(255, 0, 0);
    for (int y = r1.top; y < r1.bottom; ++y)
      for (int x = r1.left; x < r1.left + 20; ++x) dark += gdi::ColorFromPixel(s.Row(y)[x]) == RGB(0, 0, 0);
    // Return is queued behind the second Down, so "&Paste" is the item chosen.
    Key(VK_RETURN);
  });
  Key(VK_DOWN);
  Key(VK_DOWN);
  menu->Popup(200, 200);
  Pump();
  UnhookWindowsHookEx(hook);
  gMenuSteps = nullptr;
  EXPECT_TRUE(steps.empty());
  // All 256 pixels of the glyph are red, and no other red pixel appears in that column.
  EXPECT_EQ(red, 16 * 16);
  EXPECT_GT(dark, 5) << "the check mark";
  EXPECT_EQ(log, (std::vector<std::string>{"&Paste"}));
  // Deleting the image list clears the menu's reference to it.
  delete images;
  EXPECT_EQ(menu->Images(), nullptr);
}

TEST_F(MenusDialogsTest, AdvancedDrawItemIsToldTheStateOfEachItem) {
  auto* menu = new TPopupMenu(form);
  menu->SetOwnerDraw(true);
  std::vector<std::string> log;
  std::vector<std::pair<std::string, TOwnerDrawState>> drawn;
  for (const char* caption : {"Plain", "Off"}) {
    TMenuItem* item = NewItem(form, caption, &log);
    item->OnAdvancedDrawItem = TAdvancedMenuDrawItemEvent::Func(
        [&drawn, caption](TObject*, TCanvas* canvas, RECT r, TOwnerDrawState state) {
          drawn.emplace_back(caption, state);
          canvas->Brush()->SetColor(clWhite);
          canvas->FillRect(r);
        });
    menu->Items()->Add(item);
  }
  // "Off" is disabled. Down, Down, Up still moves the highlight onto it and back, so it is drawn
  // both grayed and selected.
  menu->Items()->Items(1)->SetEnabled(false);
  Key(VK_DOWN);
  Key(VK_DOWN);
  Key(VK_UP);
  Key(VK_RETURN);
  menu->Popup(200, 200);
  Pump();
  auto saw = [&](const std::string& caption, TOwnerDrawState state) {
    return std::find(drawn.begin(), drawn.end(), std::make_pair(caption, state)) != drawn.end();
  };
  EXPECT_TRUE(saw("Plain", {}));
  EXPECT_TRUE(saw("Plain", {odSelected}));
  EXPECT_TRUE(saw("Off", {odGrayed}));
  // Return comes after Up, so only "Plain" runs.
  EXPECT_TRUE(saw("Off", {odGrayed, odSelected}));
  EXPECT_EQ(log, (std::vector<std::string>{"Plain"}));
}

TEST_F(MenusDialogsTest, TheFormHearsOfChangesOfItsMainMenu) {
  auto* mm = new TMainMenu(form);
  TMenuItem* file = NewItem(form, "&File", nullptr);
  mm->Items()->Add(file);
  form->SetMenu(mm);
  int changes = 0;
  TWndMethod old = form->WindowProc;
  // A wrapper counts CM_MENUCHANGED and passes every message on to the previous window procedure.
  form->WindowProc = TWndMethod::Func([&, old](TMessage& m) {
    if (m.Msg == CM_MENUCHANGED) ++changes;
    old(m);
  });
  // Adding an item and renaming one each send one CM_MENUCHANGED to the form.
  file->Add(NewItem(form, "&Open", nullptr));
  EXPECT_EQ(changes, 1);
  file->Items(0)->SetCaption("&Open...");
  EXPECT_EQ(changes, 2);
  // The old procedure is put back, so later messages don't reach a lambda that holds this test's
  // locals.
  form->WindowProc = old;
}

TEST_F(MenusDialogsTest, AReplacementPopupListTakesTheMenusCommands) {
  struct TCountingPopupList : TPopupList {
    int commands = 0;
    // Each WM_COMMAND is counted, then handled by the base class, so the chosen item still runs.
    void WndProc(TMessage& m) override {
      if (m.Msg == WM_COMMAND) ++commands;
      TPopupList::WndProc(m);
    }
  };
  auto* menu = new TPopupMenu(form);
  std::vector<std::string> log;
  menu->Items()->Add(NewItem(form, "Only", &log));
  TPopupList* original = PopupList;
  auto* mine = new TCountingPopupList();
  // The menus already registered with the original list are copied over, so the replacement list
  // knows about them too.
  for (int i = 0; i < original->Count(); ++i) mine->Add(original->Menus(i));
  PopupList = mine;
  Key(VK_DOWN);
  Key(VK_RETURN);
  menu->Popup(200, 200);
  Pump();
  EXPECT_EQ(mine->commands, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"Only"}));
  // The original list is restored before the replacement is deleted.
  PopupList = original;
  delete mine;
}

}  // namespace
