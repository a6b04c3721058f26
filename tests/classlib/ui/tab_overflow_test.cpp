// Page and tab controls whose single line of tabs is wider than the control:
// the up-down child scrolls the line, a page chosen by the program is
// scrolled into view, and a click on a scrolled tab chooses that tab.
#include <gtest/gtest.h>

#include <vector>

#include "classlib/ComCtrls.h"
#include "platform/controls/commctrl.h"
#include "support/form_test.h"

namespace {

// A 260 pixel wide page control with eight captions, more than one line of tabs can show, so its
// up-down child appears.
class TabOverflowTest : public support::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    pages = new TPageControl(form);
    pages->SetParent(form);
    pages->SetBounds(10, 10, 260, 200);
    for (const char* s : {"Welcome", "Setup", "First steps", "Layouts", "Review", "Exercises", "Summary", "Extras"}) {
      auto* sheet = new TTabSheet(form);
      sheet->SetCaption(s);
      sheet->SetPageControl(pages);
      sheets.push_back(sheet);
    }
    // Starting on the first page puts tab 0 at the start of the line.
    pages->SetActivePage(sheets[0]);
    Pump();
  }
  // The up-down is found as a child of the tab window, by its class name.
  HWND UpDown() { return FindWindowExA(pages->Handle(), nullptr, UPDOWN_CLASSA, nullptr); }
  RECT Tab(int i) {
    RECT r{};
    // The rectangle is in the page control's client coordinates; tabs scrolled off to the left get
    // a negative left edge.
    SendMessageA(pages->Handle(), TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // The first tab whose left edge is at the start of the line.
  int FirstShown() {
    // A left edge from 0 to 4 pixels counts as the start of the line; -1 means no tab is there.
    for (int i = 0; i < 8; ++i)
      if (Tab(i).left >= 0 && Tab(i).left <= 4) return i;
    return -1;
  }
  void ClickArrow(bool right) {
    HWND ud = UpDown();
    RECT u;
    GetClientRect(ud, &u);
    // A point 3 pixels in from the right or left end of the up-down, halfway down, hits that
    // arrow.
    POINT p{right ? u.right - 3 : 3, u.bottom / 2};
    ClientToScreen(ud, &p);
    support::InjectClick(p);
    Pump();
  }
  TPageControl* pages = nullptr;
  std::vector<TTabSheet*> sheets;
};

TEST_F(TabOverflowTest, TheUpDownScrollsTheFirstVisibleTab) {
  HWND ud = UpDown();
  ASSERT_NE(ud, nullptr);
  EXPECT_TRUE(IsWindowVisible(ud));
  RECT client;
  GetClientRect(pages->Handle(), &client);
  RECT where;
  GetWindowRect(ud, &where);
  // GetWindowRect gives screen coordinates; mapping from the screen (null source) turns both
  // corners into the page control's client coordinates.
  MapWindowPoints(nullptr, pages->Handle(), reinterpret_cast<POINT*>(&where), 2);
  EXPECT_EQ(where.right, client.right) << "at the right end of the tab line";
  EXPECT_EQ(FirstShown(), 0);

  struct Step { bool right; int first; };
  // Each right step moves the first shown tab on by one and each left step back by one: 0, 1, 2,
  // 1, 2, 3.
  for (Step s : {Step{true, 1}, Step{true, 2}, Step{false, 1}, Step{true, 2}, Step{true, 3}}) {
    ClickArrow(s.right);
    EXPECT_EQ(FirstShown(), s.first) << (s.right ? "right" : "left");
  }
  // Scrolling alone does not change the page.
  EXPECT_EQ(pages->ActivePage(), sheets[0]);
  // A click where the first tab was now chooses the fourth page.
  int changes = 0;
  pages->OnChange = TNotifyEvent::Func([&](TObject*) { ++changes; });
  // After the steps tab 3 sits at the start of the line, where tab 0 was before.
  RECT t3 = Tab(3);
  ClickAt(pages, t3.left + 5, (t3.top + t3.bottom) / 2);
  EXPECT_EQ(pages->ActivePage(), sheets[3]);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(sheets[3]->Visible());
  EXPECT_FALSE(sheets[0]->Visible());
}

TEST_F(TabOverflowTest, APageChosenByTheProgramIsScrolledIntoView) {
  RECT client;
  GetClientRect(pages->Handle(), &client);
  RECT ud;
  GetWindowRect(UpDown(), &ud);
  // The width of the tab line not covered by the up-down.
  int room = client.right - (ud.right - ud.left);
  // The targets move far right, then back, then to the start, then near the end, so scrolling in
  // both directions is checked.
  for (int target : {7, 5, 0, 6}) {
    pages->SetActivePage(sheets[size_t(target)]);
    Pump();
    RECT r = Tab(target);
    EXPECT_GE(r.left, 0) << target;
    EXPECT_LE(r.right, room) << "tab " << target << " clear of the up-down";
    // The up-down knows where the line stands: one more step right moves on from there.
    int first = FirstShown();
    // Tab 7 is the last, so no step is taken once it is at the start.
    if (first < 7) {
      ClickArrow(true);
      EXPECT_EQ(FirstShown(), first + 1) << target;
    }
  }
}

TEST_F(TabOverflowTest, AWideEnoughControlShowsAllTabsAgain) {
  ClickArrow(true);
  ClickArrow(true);
  ASSERT_EQ(FirstShown(), 2);
  // 900 pixels fit all eight tabs, so the up-down hides and the line goes back to tab 0.
  pages->SetWidth(900);
  Pump();
  EXPECT_FALSE(IsWindowVisible(UpDown()));
  EXPECT_EQ(FirstShown(), 0);
  EXPECT_LE(Tab(7).right, 900);
  // Narrowing again needs the up-down once more.
  pages->SetWidth(260);
  Pump();
  EXPECT_TRUE(IsWindowVisible(UpDown()));
}

TEST_F(TabOverflowTest, ATabChosenBeforeTheFormIsShownIsInViewWhenItShows) {
  auto* f = new TForm(Application);
  f->SetBounds(50, 50, 300, 200);
  auto* tabs = new TTabControl(f);
  tabs->SetParent(f);
  tabs->SetBounds(10, 10, 200, 100);
  for (const char* s : {"Online", "Local", "Lynda", "Udemy", "Coursera", "edX"}) tabs->Tabs()->Add(s);
  // The tab is chosen while the form is still hidden; the checks after Show test that it is
  // scrolled into view once shown.
  tabs->SetTabIndex(4);
  f->Show();
  Pump();
  RECT r{}, client;
  SendMessageA(tabs->Handle(), TCM_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&r));
  GetClientRect(tabs->Handle(), &client);
  HWND ud = FindWindowExA(tabs->Handle(), nullptr, UPDOWN_CLASSA, nullptr);
  ASSERT_NE(ud, nullptr);
  RECT u;
  GetWindowRect(ud, &u);
  EXPECT_GE(r.left, 0);
  // The chosen tab ends clear of the up-down, inside the room left of it.
  EXPECT_LE(r.right, client.right - (u.right - u.left));
}

TEST_F(TabOverflowTest, ATabControlScrollsItsTabsAlike) {
  auto* tabs = new TTabControl(form);
  tabs->SetParent(form);
  tabs->SetBounds(10, 220, 200, 100);
  // Six captions overflow a 200 pixel wide control, so it gets an up-down as well.
  for (const char* s : {"Online", "Local", "Lynda", "Udemy", "Coursera", "edX"}) tabs->Tabs()->Add(s);
  HWND ud = FindWindowExA(tabs->Handle(), nullptr, UPDOWN_CLASSA, nullptr);
  ASSERT_NE(ud, nullptr);
  EXPECT_TRUE(IsWindowVisible(ud));
  tabs->SetTabIndex(5);
  Pump();
  RECT r{}, client;
  SendMessageA(tabs->Handle(), TCM_GETITEMRECT, 5, reinterpret_cast<LPARAM>(&r));
  GetClientRect(tabs->Handle(), &client);
  RECT u;
  GetWindowRect(ud, &u);
  EXPECT_LE(r.right, client.right - (u.right - u.left));
  EXPECT_GE(r.left, 0);
}

}  // namespace
