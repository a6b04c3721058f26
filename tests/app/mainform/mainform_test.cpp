// The main window: its layout, creation and activation, the browser
// emulation value, the six start pages and the list boxes' right button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "app/frmMain.h"
#include "classlib/Registry.h"
#include "platform/display/display.h"
#include "platform/rtl/files.h"
#include "platform/win/registry.h"
#include "platform/controls/controls.h"
#include "platform/controls/dialogs.h"
#include "platform/win/winapi.h"
#include "platform/web/webview.h"
#include "platform/web/web_fixture.h"
#include "start_pages_test.h"
#include "platform/gdi/imagefile.h"
#include "platform/win/screen.h"
#include "skin/SkinManage.h"
#include "skin/VeneerForm.h"

namespace {

// The browser-emulation key under HKEY_LOCAL_MACHINE; the emulation test deletes the whole key
// before each case, so after a case it holds only what the program wrote.
const char* const kEmulationKey =
    "SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION";

using mainformtest::kMakerPaths;
using mainformtest::kTranslatorPath;

// Converts a UTF-16 literal to the program's ANSI string, so expected captions compare with the
// controls' AnsiString captions in the same code page.
AnsiString A(std::u16string_view s) { return rtl::WideToAnsi(WideString(s)); }

// The value name under the emulation key is the executable's bare file name: ExeName is widened,
// its folder stripped by ExtractFileName, then narrowed again, so the test binary gives
// "mainform_tests" wherever it runs from.
AnsiString ExeFileName() { return rtl::WideToAnsi(rtl::ExtractFileName(rtl::AnsiToWide(Application->ExeName()))); }

class MainformTest : public mainformtest::StartPagesTest {
 protected:
  // Returns the global Mainform that CreateForm was handed; the tests read that global afterwards,
  // so this must run before any other use of Mainform in a test.
  TMainform* Create() {
    Application->CreateForm(Mainform);
    return Mainform;
  }
  // Waits until every start page was asked for `times` times.
  bool StartPagesRequested(int times, bool translator = true) const {
    // Pumps messages until every maker path was requested at least `times` times and, unless
    // `translator` is false, the translator path too; it checks "at least", so
    // StartPagesRequested(2) also holds after a third request.
    return webtest::PumpUntil([&] {
      for (const char* p : kMakerPaths)
        if (Count(p) < times) return false;
      return !translator || Count(kTranslatorPath) >= times;
    });
  }
};

TEST_F(MainformTest, WindowLayout) {
  TMainform* f = Create();
  // The caption is the program name, two spaces, and the test server's root address as Url("")
  // gives it.
  EXPECT_EQ(f->Caption(), "Tessivo V1.0  " + server_.Url(""));  // the address without its last slash
  EXPECT_EQ(f->Width(), 1055);
  EXPECT_EQ(f->Height(), 754);
  EXPECT_EQ(f->Position(), poDesktopCenter);

  struct PageCase {
    TTabSheet* sheet;
    std::u16string caption;
    bool visible;
  };
  // The pages in the order the page control must hold them; index i is compared with Pages(i), so
  // the same sheets in another order fail.
  const PageCase pages[] = {{f->TabSheet18, u"在线字幕库", true},
                            {f->TabSheet1, u"视频播放", true},
                            {f->TabSheet11, u"帮助文档在线翻译", false},
                            {f->TabSheet12, u"文本翻译", false},
                            {f->TabSheet3, u"英语培训/翻译服务/字幕订购", true},
                            {f->TabSheet4, u"系统/教程更新信息", true}};
  // Asserted so the loop below, which reads Pages(0) to Pages(5), never asks for a page the
  // control lacks.
  ASSERT_EQ(f->MainPageControl->PageCount(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f->MainPageControl->Pages(i), pages[i].sheet);
    EXPECT_EQ(pages[i].sheet->Caption(), A(pages[i].caption));
    EXPECT_EQ(pages[i].sheet->TabVisible(), pages[i].visible);
  }
  EXPECT_EQ(f->MainPageControl->Style(), tsFlatButtons);
  EXPECT_EQ(f->MainPageControl->Font()->Name(), "Lucida Sans Unicode");
  // Negative heights are GDI character heights in pixels, without the internal leading.
  EXPECT_EQ(f->MainPageControl->Font()->Height(), -21);
  EXPECT_EQ(f->messagepanel->Font()->Height(), -24);
  EXPECT_FALSE(f->downloadvideo_button->Visible());
  EXPECT_FALSE(f->downloadvideo_button->Enabled());
  EXPECT_EQ(f->downloadvideo_button->Caption(), A(u"下载视频与字幕(会员)"));
  EXPECT_FALSE(f->Velmorapanel->Visible());
  EXPECT_EQ(f->verifyimage->Width(), 81);
  EXPECT_EQ(f->verifyimage->Height(), 32);
  EXPECT_EQ(f->password_edit->PasswordChar(), '*');
  EXPECT_TRUE(f->saveAccount->Checked());
  EXPECT_FALSE(f->editpage->Enabled());
  // The player: one graph, the video window and track bar bound to it.
  EXPECT_EQ(f->FindComponent("FilterGraph"), f->FilterGraph);
  EXPECT_TRUE(f->FilterGraph->GraphEdit());
  EXPECT_TRUE(f->FilterGraph->LinearVolume());
  EXPECT_EQ(f->VideoWindow1->FilterGraph(), f->FilterGraph);
  EXPECT_EQ(f->VideoTrackbar->FilterGraph(), f->FilterGraph);
  EXPECT_EQ(f->VideoTrackbar->Max(), 1000);
  ASSERT_EQ(f->videoppop->Items()->Count(), 2);
  EXPECT_EQ(f->videoppop->Items()->Items(0)->Caption(), A(u"全屏"));
  EXPECT_EQ(f->videoppop->Items()->Items(1)->Caption(), A(u"退出全屏"));
  EXPECT_EQ(f->srtMemo->Alignment(), taCenter);
  // The window style is checked as well as the property, so the centring reached the edit
  // control's handle and not only the object.
  EXPECT_TRUE(GetWindowLongA(f->srtMemo->Handle(), GWL_STYLE) & ES_CENTER);
  EXPECT_EQ(f->nextvideo_button->Caption(), A(u"播放下一个"));
  EXPECT_EQ(f->prevideo_button->Caption(), A(u"播放上一个"));
  EXPECT_FALSE(f->coursepage->Visible());
  EXPECT_FALSE(f->TabSheet2->TabVisible());
  EXPECT_EQ(f->PageControl2->PageCount(), 4);
  EXPECT_EQ(f->PageControl4->PageCount(), 2);
  EXPECT_EQ(f->TabSheet16->Caption(), A(u"SRT字幕批量翻译"));
  EXPECT_FALSE(f->messagepanel->Visible());
  EXPECT_EQ(f->messagepanel->Caption(), u"字幕准备中，请稍等！完成");
  EXPECT_EQ(f->messagepanel->Color(), TColor(16237222));
  EXPECT_TRUE(f->chinese_subtitle_check->Checked());
  EXPECT_TRUE(f->english_subtitle_check->Checked());
  EXPECT_FALSE(f->chinese_subtitle_check->Visible());
  // Each of the 18 browsers must be found under its own name, which fails if two share a name or
  // one is not owned by the form.
  EXPECT_EQ(f->Browsers().size(), 18u);
  for (TWebBrowser* b : f->Browsers()) EXPECT_EQ(f->FindComponent(b->Name()), b) << b->Name();

  struct TimerCase {
    TTimer* timer;
    unsigned interval;
    bool enabled;
  };
  // Intervals are in milliseconds; intial_timer starts off because the first activation switches
  // it on, as the creation test confirms.
  const TimerCase timers[] = {{f->VideoTimer, 100, true},      {f->subtitletimer, 100, true},
                              {f->tanslatetimer, 500, false},  {f->translatetimer, 500, true},
                              {f->initialtimer, 500, true},    {f->intial_timer, 1000, false},
                              {f->lyndatimer, 1000, false},    {f->lyndalogintimer, 1000, false},
                              {f->refresh_transfile_listbox_timer, 100, true}};
  for (const TimerCase& t : timers) {
    EXPECT_EQ(t.timer->Interval(), t.interval) << t.timer->Name();
    EXPECT_EQ(t.timer->Enabled(), t.enabled) << t.timer->Name();
  }
}

TEST_F(MainformTest, CreationSetsStateAndAMissingDatabaseLeavesTheListsEmpty) {
  // Precondition: no database file beside the executable, so FormCreate has nothing to load and
  // both category lists stay empty.
  ASSERT_FALSE(rtl::FileExists(rtl::ExeDir() + TSqlCommandClass::DatabaseFileName));
  // Each global gets a value other than the one FormCreate sets, so each expectation below proves
  // FormCreate reset it; memberLevel 7, for instance, must come back as -1.
  memberLevel = 7;
  currentVideoIndex = 3;
  rebuildTreeRoots = false;
  signInStep = 2;
  TMainform* f = Create();  // runs FormCreate
  ASSERT_NE(sqlCommand, nullptr);
  EXPECT_FALSE(sqlCommand->mainConnection.Connected());
  EXPECT_EQ(f->termcat_listbox->Items()->Count(), 0);
  EXPECT_EQ(f->doccat_listbox->Items()->Count(), 0);
  EXPECT_EQ(memberLevel, -1);
  EXPECT_EQ(currentVideoIndex, -1);
  EXPECT_TRUE(rebuildTreeRoots);
  EXPECT_EQ(signInStep, 0);
  EXPECT_NE(accountFile, nullptr);
  EXPECT_FALSE(f->intial_timer->Enabled());  // switched on by the first activation only
}

TEST_F(MainformTest, EmulationValueIsWrittenOnceAndAnExistingValueIsKept) {
  struct Case {
    const char* name;
    int before;  // 0: no value yet
    int expected;
  };
  // before 0 means the key is deleted and nothing written; an existing 7 must survive and 10000
  // stays 10000, so a value is written only when none is there.
  const Case cases[] = {{"new value", 0, 10000}, {"value of another number", 7, 7}, {"value already set", 10000, 10000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      TRegistry reg;
      reg.SetRootKey(HKEY_LOCAL_MACHINE);
      // Removing the whole key also removes stray value names, which the single-name check below
      // relies on.
      reg.DeleteKey(kEmulationKey);
      if (c.before) {
        ASSERT_TRUE(reg.OpenKey(kEmulationKey, true));
        reg.WriteInteger(ExeFileName(), c.before);
      }
    }
    // The form is made on the first case and reused, since only WriteAppNameToReg is exercised
    // here.
    TMainform* f = Mainform ? Mainform : Create();
    // Called twice: the second call must neither change the value nor add another.
    f->WriteAppNameToReg();
    f->WriteAppNameToReg();
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKeyReadOnly(kEmulationKey));
    EXPECT_EQ(reg.ReadInteger(ExeFileName()), c.expected);
    TStringList names;
    reg.GetValueNames(&names);
    // Exactly one name under the key, the program's own.
    EXPECT_EQ(names.Count(), 1);
    EXPECT_EQ(names.Strings(0), ExeFileName());
    EXPECT_EQ(ExeFileName(), "mainform_tests");
    TRegistry wow;
    wow.SetRootKey(HKEY_LOCAL_MACHINE);
    // Nothing may appear under the Wow6432Node branch; the value is expected only at the native
    // path.
    EXPECT_FALSE(wow.KeyExists("SOFTWARE\\Wow6432Node\\Microsoft\\Internet Explorer"));
  }
}

TEST_F(MainformTest, ActivationNavigatesTheStartPagesAndALaterOneKeepsTheSignIns) {
  TMainform* f = Create();
  // Set before Show so the first activation must clear them; requestCounter 9 must likewise drop
  // to 0.
  memberLoggedIn = courseSiteSignedIn = true;  // left over: the first activation clears them
  requestCounter = 9;
  f->Show();
  // Show activates the window, and processing messages lets the activation handler run once, as
  // ActivationCount records.
  Application->ProcessMessages();
  ASSERT_EQ(f->ActivationCount(), 1);
  EXPECT_FALSE(memberLoggedIn);
  EXPECT_FALSE(courseSiteSignedIn);
  EXPECT_EQ(requestCounter, 0);
  // The wait times and the action and source tables are what the first activation fills in.
  EXPECT_EQ(setValueWait, 100);
  EXPECT_EQ(pollWait, 100);
  EXPECT_EQ(failureWait, 300);
  EXPECT_EQ(baseGap, 3000);
  EXPECT_EQ(webActions[0], u"input");
  EXPECT_EQ(webActions[1], u"click");
  EXPECT_EQ(subtitleSources[2], u"lynda");
  // The one-shot timer the activation switched on loads the first catalogue.
  {
    // Polls for up to 15 seconds, with f->Wait(20) between checks; the catalogue must then have
    // been requested exactly once and the timer be off again, so it fired only once.
    const DWORD start = rtl::GetTickCount();
    while (Count("/vedorir/program/cat1.asp") == 0 && rtl::GetTickCount() - start < 15000) f->Wait(20);
    EXPECT_EQ(Count("/vedorir/program/cat1.asp"), 1);
    EXPECT_FALSE(f->intial_timer->Enabled());
  }
  ASSERT_TRUE(StartPagesRequested(1));
  struct Landing {
    TWebBrowser* browser;
    std::string path;
  };
  // Each start page's browser and the path it must land on; the URL is compared in UTF-16 after
  // converting the server's address.
  const Landing landings[] = {{f->updateitweb, kMakerPaths[0]}, {f->termsweb, kMakerPaths[1]},
                              {f->sponserWeb, kMakerPaths[2]},  {f->updateweb, kMakerPaths[3]},
                              {f->infoweb, kMakerPaths[4]},     {f->fanyiweb, kTranslatorPath}};
  for (const Landing& l : landings)
    EXPECT_TRUE(webtest::PumpUntil([&] { return l.browser->LocationURL() == rtl::Utf8ToWide(server_.Url(l.path)); }))
        << l.path;

  // The user signs in, a message box of the program comes and goes.
  memberLoggedIn = courseSiteSignedIn = true;
  // A signed-in member with a pending request: the next activation must keep the sign-ins and the
  // level but reset the request counter and clear the time.
  requestCounter = 4;
  lastRequestTime = u"12:00:00";
  memberLevel = 1;
  // The message box and then the modal dialog take the activation away; when they close, the main
  // window is activated a second time.
  Application->MessageBox("done", "Tessivo V1.0", MB_OK);
  auto* dialog = new TForm(Application);
  auto* closer = new TTimer(dialog);
  // A 20 ms timer owned by the dialog sets its modal result, so ShowModal returns with no user;
  // deleting the dialog frees its owned timer too.
  closer->SetInterval(20);
  closer->SetOnTimer(TNotifyEvent::Func([dialog](TObject*) { dialog->SetModalResult(mrOk); }));
  dialog->ShowModal();
  delete dialog;
  Application->ProcessMessages();
  ASSERT_EQ(f->ActivationCount(), 2);
  EXPECT_TRUE(memberLoggedIn);
  EXPECT_TRUE(courseSiteSignedIn);
  EXPECT_EQ(memberLevel, 1);
  EXPECT_EQ(requestCounter, 0);
  EXPECT_TRUE(lastRequestTime.empty());
  EXPECT_TRUE(StartPagesRequested(2));

  // While a translation batch runs, the translator's page is left alone.
  translatorBusy = true;
  // The activation handler is called directly while translatorBusy is set: the maker pages are
  // asked a third time, while the translator path must still stand at two after 300 ms more of
  // pumping.
  f->FormActivate(f);
  EXPECT_TRUE(StartPagesRequested(3, false));
  webtest::PumpFor(300);
  EXPECT_EQ(Count(kTranslatorPath), 2);
}

TEST_F(MainformTest, RightButtonSelectsTheItemUnderThePoint) {
  TMainform* f = Create();
  f->Show();
  Application->ProcessMessages();
  struct Case {
    const char* name;
    TCustomListBox* list;
    TMouseButton button;
    int item;  // the item the point lies on (-1: below the last)
    int expectedIndex;
    int expectedClicks;
  };
  // item -1 puts the point half a row below the fourth item; only the right button on an item
  // selects it and fires OnClick once, the others leave the index at -1 with no click.
  const Case cases[] = {{"right on item 2 of term_listbox", f->term_listbox, mbRight, 2, 2, 1},
                        {"right on item 1 of termcat_listbox", f->termcat_listbox, mbRight, 1, 1, 1},
                        {"right on item 0 of srt_Listbox", f->srt_Listbox, mbRight, 0, 0, 1},
                        {"right on item 3 of doccat_listbox", f->doccat_listbox, mbRight, 3, 3, 1},
                        {"middle button does nothing", f->term_listbox, mbMiddle, 2, -1, 0},
                        {"left button is the list's own", f->term_listbox, mbLeft, 2, -1, 0},
                        {"right below the last item", f->term_listbox, mbRight, -1, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rebuilds the same four items and clears the selection, so the previous case leaves
    // nothing behind.
    c.list->Items()->Clear();
    for (const char* s : {"alpha", "beta", "gamma", "delta"}) c.list->Items()->Add(s);
    c.list->SetItemIndex(-1);
    int clicks = 0;
    c.list->OnClick = TNotifyEvent::Func([&clicks](TObject*) { ++clicks; });
    int h = int(SendMessageW(c.list->Handle(), LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(h, 0);
    // The middle of the item's row: with a row height of 16, item 2 gives y = 2*16 + 8 = 40, and
    // the below-last case uses row 4, y = 72, past all four items.
    int y = c.item >= 0 ? c.item * h + h / 2 : 4 * h + h / 2;
    // The handler is called directly, without window messages; the window path is checked
    // separately below.
    c.list->OnMouseDown(c.list, c.button, TShiftState(), 10, y);
    EXPECT_EQ(c.list->ItemIndex(), c.expectedIndex);
    EXPECT_EQ(clicks, c.expectedClicks);
    // Cleared because the handler captures the local `clicks`, which ends with this iteration.
    c.list->OnClick = nullptr;
  }
  // Through the window: a right-button press on the second item of term_listbox.
  TUcListBox* lb = f->term_listbox;
  lb->SetPopupMenu(nullptr);  // its menu would wait for a choice
  lb->SetItemIndex(-1);
  int h = int(SendMessageW(lb->Handle(), LB_GETITEMHEIGHT, 0, 0));
  // Real press and release at the middle of the second row (y = h + h/2), which must select index
  // 1.
  SendMessageW(lb->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, h + h / 2));
  SendMessageW(lb->Handle(), WM_RBUTTONUP, 0, MAKELPARAM(10, h + h / 2));
  EXPECT_EQ(lb->ItemIndex(), 1);
}

}  // namespace

// The main window as the skin engine draws it, active and inactive, and a
// message box of the program over it (pictures mainform_skinned_active.png,
// mainform_skinned_inactive.png, messagebox_skinned.png).
TEST_F(MainformTest, TheSkinnedWindowActiveInactiveAndASkinnedMessageBox) {
  TMainform* f = Create();
  f->Show();
  // The skin form the manager keeps for a window, or nullptr when there is no manager or no skin
  // for it.
  auto veneer = [](HWND h) { return SkinManager() ? SkinManager()->FindSkinForm(h) : nullptr; };
  // The window's own messages are handled while waiting, as the program's
  // loop would (skinning starts with a message posted on activation).
  auto skinned = [&](HWND h) {
    Application->ProcessMessages();
    return veneer(h) && veneer(h)->State() == vsRunning;
  };
  // On failure the message shows the manager, its Active flag, the veneer state (-1 when none),
  // visibility and foreground, to tell which step of skinning did not happen.
  ASSERT_TRUE(webtest::PumpUntil([&] { return skinned(f->Handle()); }))
      << "manager " << (SkinManager() != nullptr) << " active " << (SkinManager() && SkinManager()->Active)
      << " veneer " << (veneer(f->Handle()) ? int(veneer(f->Handle())->State()) : -1) << " visible " << IsWindowVisible(f->Handle())
      << " foreground " << (GetForegroundWindow() == f->Handle());
  TVeneerForm* v = veneer(f->Handle());
  EXPECT_EQ(v->CaptionHeight(), 32);
  // The composed screen's pixel with only its low 24 bits, so the top byte never affects a
  // comparison.
  auto pixel = [](int x, int y) { return win::ComposeScreen().Row(y)[x] & 0xFFFFFF; };
  RECT wr;
  GetWindowRect(f->Handle(), &wr);
  auto captionAt = [&](int x) {
    Application->ProcessMessages();
    return pixel(wr.left + x, wr.top + 6);
  };
  // The program's icon on the caption, in its accent colour.
  ASSERT_TRUE(SendMessageA(f->Handle(), WM_GETICON, ICON_BIG, 0));
  // Waits for activation before sampling, so the caption is drawn in its active colours.
  ASSERT_TRUE(webtest::PumpUntil([&] {
    Application->ProcessMessages();
    return GetActiveWindow() == f->Handle();
  }));
  Application->ProcessMessages();
  const RECT& t = v->CaptionTextRect();
  // A 16-pixel icon centred in the caption text rectangle: with that rectangle's top 8 and bottom
  // 32, iconTop = wr.top + 8 + (24 - 16) / 2 = wr.top + 12.
  int iconTop = wr.top + t.top + (t.bottom - t.top - 16) / 2;
  int accent = 0;
  // Counts, in the 16x16 box from x 8 to 23, pixels equal to the accent colour as PixelFromColor
  // stores it; more than 60 of the 256 must match.
  for (int y = iconTop; y < iconTop + 16; ++y)
    for (int x = wr.left + 8; x < wr.left + 24; ++x) accent += pixel(x, y) == (gdi::PixelFromColor(RGB(47, 111, 222)) & 0xFFFFFF);
  EXPECT_GT(accent, 60);
  // The active caption pixel at x 300, kept to compare with the inactive one.
  uint32_t active = captionAt(300);
  EXPECT_TRUE(gdi::SavePngFile(win::ComposeScreen(), "mainform_skinned_active.png"));

  // Another window takes the activation: the caption turns inactive.
  auto* other = new TForm(Application);
  // A small window inside the main window's lower right corner, 20 pixels in from its right and
  // bottom edges.
  other->SetBounds(wr.right - 260, wr.bottom - 160, 240, 140);
  other->SetCaption("Other");
  other->Show();
  SetForegroundWindow(other->Handle());
  // Waits until the veneer itself reports inactive, not only until the other window is in front.
  ASSERT_TRUE(webtest::PumpUntil([&] {
    Application->ProcessMessages();
    return !v->Active();
  }));
  EXPECT_NE(captionAt(300), active);
  EXPECT_TRUE(gdi::SavePngFile(win::ComposeScreen(), "mainform_skinned_inactive.png"));
  delete other;

  // A message box of the program is skinned while it is shown.
  bool boxSkinned = false;
  // The hook answers modal dialogs: it waits until the box is skinned, records whether a veneer
  // exists, saves the picture and returns IDOK, so MessageBoxW returns with no user.
  ctl::SetDialogAnswerHook([&](const ctl::ModalDialog& d) -> std::optional<INT_PTR> {
    webtest::PumpUntil([&] { return skinned(d.hwnd); });
    boxSkinned = veneer(d.hwnd) != nullptr;
    Application->ProcessMessages();
    EXPECT_TRUE(gdi::SavePngFile(win::ComposeScreen(), "messagebox_skinned.png"));
    return IDOK;
  });
  EXPECT_EQ(MessageBoxW(f->Handle(), u"\u767B\u5F55\u6210\u529F\u3002", u"Tessivo V1.0", MB_OK | MB_ICONINFORMATION), IDOK);
  // Removed so later dialogs are not answered by a lambda that captures this test's locals.
  ctl::SetDialogAnswerHook(nullptr);
  EXPECT_TRUE(boxSkinned);
}
