// The common-control wrappers on a shown form: values reach the windows,
// input reaches the events, and re-created windows keep their values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/ComCtrls.h"
#include "classlib/Forms.h"
#include "platform/controls/commctrl.h"
#include "platform/win/screen.h"
#include "support/form_test.h"

namespace {

class ComCtrlsTest : public support::FormTest {
 protected:
  ComCtrlsTest() : FormTest(RECT{100, 100, 500, 400}) {}
};

TEST_F(ComCtrlsTest, TrackBarKeysMoveTheThumbAndReportChanges) {
  auto* t = new TTrackBar(form);
  t->SetParent(form);
  t->SetBounds(10, 10, 200, 40);
  // Max 20 and PageSize 5 set the steps. Right adds 1 (3 to 4), Page Down adds a page (4 to 9),
  // End jumps to 20, a second Right stays at 20, and Home goes to 0.
  t->SetMax(20);
  t->SetPageSize(5);
  t->SetPosition(3);
  std::vector<int> changes;
  t->OnChange = TNotifyEvent::Func([&](TObject*) { changes.push_back(t->Position()); });
  t->SetFocus();
  struct Case { UINT vk; int expect; };
  for (Case c : {Case{VK_RIGHT, 4}, Case{VK_NEXT, 9}, Case{VK_END, 20}, Case{VK_RIGHT, 20}, Case{VK_HOME, 0}}) {
    Key(c.vk);
    EXPECT_EQ(t->Position(), c.expect) << "key " << c.vk;
  }
  // The Right press at 20 moved nothing and raised nothing, giving four events for five keys.
  EXPECT_EQ(changes, (std::vector<int>{4, 9, 20, 0}));
  // Out-of-range positions are held to the range; the window agrees.
  t->SetPosition(99);
  EXPECT_EQ(t->Position(), 20);
  EXPECT_EQ(SendMessageA(t->Handle(), TBM_GETPOS, 0, 0), 20);
}

TEST_F(ComCtrlsTest, RecreatedWindowsKeepTheirValues) {
  auto* t = new TTrackBar(form);
  t->SetParent(form);
  t->SetMax(50);
  t->SetPosition(17);
  auto* p = new TProgressBar(form);
  p->SetParent(form);
  p->SetBounds(10, 60, 200, 16);
  p->SetPosition(40);
  auto* u = new TUpDown(form);
  u->SetParent(form);
  u->SetBounds(250, 10, 17, 30);
  u->SetMax(9);
  u->SetPosition(6);
  HWND ht = t->Handle(), hp = p->Handle(), hu = u->Handle();
  // Each of these setters changes a window style, so the window is re-created. The checks below
  // read the new windows to see the kept range and positions.
  t->SetOrientation(trVertical);
  p->SetSmooth(true);
  u->SetWrap(true);
  EXPECT_NE(t->Handle(), ht);
  EXPECT_NE(p->Handle(), hp);
  EXPECT_NE(u->Handle(), hu);
  EXPECT_TRUE(GetWindowLongPtrA(t->Handle(), GWL_STYLE) & TBS_VERT);
  EXPECT_TRUE(GetWindowLongPtrA(p->Handle(), GWL_STYLE) & PBS_SMOOTH);
  EXPECT_TRUE(GetWindowLongPtrA(u->Handle(), GWL_STYLE) & UDS_WRAP);
  EXPECT_EQ(SendMessageA(t->Handle(), TBM_GETPOS, 0, 0), 17);
  EXPECT_EQ(SendMessageA(t->Handle(), TBM_GETRANGEMAX, 0, 0), 50);
  EXPECT_EQ(SendMessageA(p->Handle(), PBM_GETPOS, 0, 0), 40);
  EXPECT_EQ(SendMessageA(u->Handle(), UDM_GETPOS32, 0, 0), 6);
}

TEST_F(ComCtrlsTest, ProgressBarStepsWrapAtTheEnd) {
  auto* p = new TProgressBar(form);
  p->SetParent(form);
  p->SetMax(25);
  p->SetStep(10);
  std::vector<int> seen;
  // With Max 25 and Step 10, the third step would reach 30, past the end, and wraps to 30 - 25 =
  // 5; the fourth gives 15.
  for (int i = 0; i < 4; ++i) {
    p->StepIt();
    seen.push_back(int(SendMessageA(p->Handle(), PBM_GETPOS, 0, 0)));
  }
  EXPECT_EQ(seen, (std::vector<int>{10, 20, 5, 15}));
  p->SetPosition(-3);
  EXPECT_EQ(p->Position(), 0);
}

TEST_F(ComCtrlsTest, UpDownClicksReportTheButtonAndCanBeRefused) {
  auto* u = new TUpDown(form);
  u->SetParent(form);
  u->SetBounds(20, 20, 20, 40);
  u->SetMax(5);
  u->SetPosition(2);
  std::vector<std::string> log;
  bool allow = true;
  u->OnClick = TUDClickEvent::Func([&](TObject*, TUDBtnType b) {
    log.push_back((b == btNext ? "next " : "prev ") + std::to_string(u->Position()));
  });
  // OnChanging's bool decides whether a click may move the position. With allow false the last
  // click changes nothing and logs nothing.
  u->OnChanging = TUDChangingEvent::Func([&](TObject*, bool& a) { a = allow; });
  Application->ProcessMessages();
  // In the 40-pixel-high control, client y 5 hits the upper arrow (btNext) and y 35 the lower.
  // Press and release are pumped separately so each is handled in turn.
  auto click = [&](int y) {
    POINT p = u->ClientToScreen(POINT{10, y});
    win::InjectMouseMove(p.x, p.y);
    win::InjectMouseButton(0, true);
    Application->ProcessMessages();
    win::InjectMouseButton(0, false);
    Application->ProcessMessages();
  };
  click(5);   // upper arrow
  click(35);  // lower arrow
  click(35);
  allow = false;
  click(5);
  // OnClick sees the position after the move: 2 to 3, then 3 to 2 and 2 to 1; the refused click
  // adds nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"next 3", "prev 2", "prev 1"}));
  EXPECT_EQ(u->Position(), 1);
}

}  // namespace
