// The screen object: the sorted list of installed font families, the
// cursor table over the platform's cursors, the cursor the mouse shows over
// controls and the screen-wide override, and the menu and hint fonts.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "classlib/Buttons.h"
#include "classlib/StdCtrls.h"
#include "platform/controls/controls.h"
#include "support/form_test.h"

namespace {

class ScreenTest : public support::FormTest {
 protected:
  void MoveTo(TControl* c, int x, int y) {
    POINT p = c->ClientToScreen(POINT{x, y});
    win::InjectMouseMove(p.x, p.y);
    Pump();
  }
};

TEST_F(ScreenTest, FontsAreTheInstalledFamiliesSortedOnce) {
  TStrings* fonts = Screen->Fonts();
  ASSERT_GE(fonts->Count(), 11) << "the program draws with the eleventh name";
  std::set<std::string> lower;
  for (int i = 0; i < fonts->Count(); ++i) {
    std::string n = fonts->Get(i);
    for (char& ch : n) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(lower.insert(n).second) << "listed twice: " << fonts->Get(i);
    if (i > 0) EXPECT_LE(rtl::CompareText(fonts->Get(i - 1), fonts->Get(i)), 0) << i;
  }
  // Families of both installed packages, each once whatever its styles.
  struct Case { const char* before; const char* after; };
  for (Case c : {Case{"DejaVu Sans", "DejaVu Sans Mono"}, Case{"DejaVu Sans Mono", "DejaVu Serif"},
                 Case{"DejaVu Serif", "Noto Sans CJK SC"}, Case{"Noto Sans CJK SC", "Noto Serif CJK SC"}}) {
    int a = fonts->IndexOf(c.before), b = fonts->IndexOf(c.after);
    ASSERT_GE(a, 0) << c.before;
    ASSERT_GE(b, 0) << c.after;
    EXPECT_LT(a, b) << c.before << " / " << c.after;
  }
  // The same list when read again: the eleventh name stays the eleventh.
  std::string eleventh = fonts->Get(10);
  Screen->ResetFonts();
  EXPECT_EQ(Screen->Fonts()->Get(10), eleventh);
}

TEST_F(ScreenTest, CursorNumbersMapToThePlatformCursors) {
  struct Case { TCursor cursor; WORD id; };
  for (Case c : {Case{crDefault, IDC_ARROW}, Case{crArrow, IDC_ARROW}, Case{crHourGlass, IDC_WAIT},
                 Case{crHandPoint, IDC_HAND}, Case{crIBeam, IDC_IBEAM}, Case{crCross, IDC_CROSS},
                 Case{crSizeWE, IDC_SIZEWE}, Case{crSizeNS, IDC_SIZENS}, Case{crSizeAll, IDC_SIZEALL},
                 Case{crNo, IDC_NO}, Case{crAppStart, IDC_APPSTARTING}, Case{crHelp, IDC_HELP},
                 Case{crHSplit, IDC_SIZEWE}, Case{crVSplit, IDC_SIZENS}}) {
    HCURSOR h = Screen->Cursors(c.cursor);
    ASSERT_NE(h, nullptr) << c.cursor;
    EXPECT_EQ(h, LoadCursorA(nullptr, c.id)) << c.cursor;
    EXPECT_EQ(CursorResourceId(h), c.id) << c.cursor;
  }
  EXPECT_NE(Screen->Cursors(crHourGlass), Screen->Cursors(crArrow));
  EXPECT_EQ(Screen->Cursors(crNone), nullptr);
  // A number without a cursor shows the default; a program adds its own.
  EXPECT_EQ(Screen->Cursors(7), Screen->Cursors(crDefault));
  Screen->SetCursors(7, LoadCursorA(nullptr, IDC_HELP));
  EXPECT_EQ(Screen->Cursors(7), LoadCursorA(nullptr, IDC_HELP));
  Screen->SetCursors(crDefault, nullptr);
  EXPECT_EQ(Screen->Cursors(crDefault), LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(LoadCursorA(nullptr, WORD(12345)), nullptr);
}

TEST_F(ScreenTest, TheMouseShowsTheCursorOfTheControlUnderIt) {
  auto* link = new TPanel(form);
  link->SetParent(form);
  link->SetBounds(10, 10, 100, 40);
  link->SetCursor(crHandPoint);
  auto* help = new TSpeedButton(form);
  help->SetParent(form);
  help->SetBounds(150, 10, 30, 30);
  help->SetCursor(crHelp);
  auto* plain = new TPanel(form);
  plain->SetParent(form);
  plain->SetBounds(10, 100, 100, 40);
  struct Case { TControl* over; TCursor shows; };
  for (Case c : {Case{link, crHandPoint}, Case{help, crHelp}, Case{plain, crDefault}, Case{link, crHandPoint},
                 Case{form, crDefault}}) {
    MoveTo(c.over, c.over == form ? 300 : 5, c.over == form ? 300 : 5);
    EXPECT_EQ(GetCursor(), Screen->Cursors(c.shows)) << c.over->ClassName();
  }
  // The screen's cursor overrides every control's, at once and while the mouse moves.
  Screen->SetCursor(crHourGlass);
  EXPECT_EQ(GetCursor(), Screen->Cursors(crHourGlass));
  MoveTo(link, 6, 6);
  EXPECT_EQ(GetCursor(), Screen->Cursors(crHourGlass));
  Screen->SetCursor(crDefault);
  EXPECT_EQ(GetCursor(), Screen->Cursors(crHandPoint)) << "back to the control's at once";
  // A control changing its cursor under the mouse shows the new one.
  link->SetCursor(crSizeAll);
  EXPECT_EQ(GetCursor(), Screen->Cursors(crSizeAll));
}

TEST_F(ScreenTest, MenuAndHintFontsFollowTheSystemSettings) {
  NONCLIENTMETRICSA m;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0));
  struct Case { TFont* font; const LOGFONTA* lf; };
  for (Case c : {Case{Screen->MenuFont(), &m.lfMenuFont}, Case{Screen->HintFont(), &m.lfStatusFont}}) {
    EXPECT_EQ(c.font->Name(), c.lf->lfFaceName);
    EXPECT_EQ(c.font->Height(), c.lf->lfHeight);
  }
  EXPECT_EQ(Screen->HintFont()->Color(), clInfoText);
}

}  // namespace
