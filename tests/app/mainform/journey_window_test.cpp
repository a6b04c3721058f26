// The main window by the keyboard and its frame, as a user works it: Alt+Space
// opens the (skinned) system menu, Alt+F4 closes the window also from the
// search count's combo box, Tab reaches the checked button of a radio group,
// and a window minimised from its normal state comes back normal.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/frmMain.h"
#include "journey_fixture.h"

namespace {

using journey::Centre;

class WindowJourney : public journey::MainWindowJourney {
 protected:
  bool Checked(TWinControl* radio) { return SendMessageW(radio->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  // A screen point of the main window's frame that hit-tests as `part`.
  std::optional<POINT> FramePoint(LRESULT part) {
    HWND form = f_->Handle();
    RECT r;
    GetWindowRect(form, &r);
    // On the screen only (a maximised window's frame lies beyond its edges).
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, r.top + 60); ++y)
      for (int x = std::min<int>(r.right, GetSystemMetrics(SM_CXSCREEN)) - 1; x >= std::max<int>(r.left, 0); --x)
        if (SendMessageW(form, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == part) {
          // Inside the part: a few pixels in from where it was first met.
          POINT p{x - 4, y + 4};
          if (SendMessageW(form, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)) == part) return p;
          return POINT{x, y};
        }
    return std::nullopt;
  }
  // The items of the popup menu window `w`: their texts, each marked "*"
  // when the skin draws it (owner-drawn).
  static std::vector<std::string> MenuTexts(HWND w) {
    std::vector<std::string> out;
    auto menu = reinterpret_cast<HMENU>(SendMessageW(w, MN_GETHMENU, 0, 0));
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      char16_t buf[128] = {};
      GetMenuStringW(menu, UINT(i), reinterpret_cast<LPWSTR>(buf), 127, MF_BYPOSITION);
      const bool drawn = (GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_OWNERDRAW) != 0;
      out.push_back((drawn ? "*" : "") + journey::Utf8(buf));
    }
    return out;
  }
};

HWND ShownMenuWindow() {
  HWND w = FindWindowExW(nullptr, nullptr, u"#32768", nullptr);
  return w && IsWindowVisible(w) ? w : nullptr;
}

// Alt+Space opens the window's system menu (the one a right click on the
// caption shows) wherever the focus is; Escape closes it and the window stays.
TEST_F(WindowJourney, AltSpaceOpensTheSystemMenu) {
  // What a right click on the caption shows.
  std::vector<std::string> byMouse;
  journey::WhenShown::Arm(ShownMenuWindow, [&](HWND w) {
    byMouse = MenuTexts(w);
    keybd_event(VK_ESCAPE, 0, 0, 0);
    keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
  });
  auto caption = FramePoint(HTCAPTION);
  ASSERT_TRUE(caption);
  user_.RightClick(*caption);
  ASSERT_TRUE(Until([] { return journey::WhenShown::Done(); }, 3000)) << "no menu on the caption";
  ASSERT_FALSE(byMouse.empty());
  const std::vector<std::pair<const char*, TWinControl*>> holders = {
      {"search edit", f_->searchCourse_edit}, {"count combo box", f_->searchNumcombo},
      {"catalogue tree", f_->courseTreeview}, {"search button", f_->searchCourse_button},
      {"subtitle list", f_->srt_Listbox}};
  for (auto& [name, control] : holders) {
    SCOPED_TRACE(name);
    user_.Wait(600);  // apart from the last menu: no double click
    SetFocus(control->Handle());
    user_.Wait(30);
    ASSERT_TRUE(GetFocus() == control->Handle() || IsChild(control->Handle(), GetFocus()));
    std::vector<std::string> items;
    journey::WhenShown::Arm(ShownMenuWindow, [&](HWND w) {
      items = MenuTexts(w);
      keybd_event(VK_ESCAPE, 0, 0, 0);
      keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
    });
    user_.Keys({VK_MENU, VK_SPACE});
    EXPECT_TRUE(Until([] { return journey::WhenShown::Done(); }, 3000)) << "no menu came up";
    if (!journey::WhenShown::Done()) {
      journey::WhenShown::Arm([] { return HWND(nullptr); }, [](HWND) {});
      continue;
    }
    EXPECT_EQ(items, byMouse) << "the skin's system menu, as by the mouse";
    auto has = [&](const std::string& prefix) {
      return std::any_of(items.begin(), items.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(has("*关闭")) << ::testing::PrintToString(items);
    EXPECT_TRUE(has("*最小化")) << ::testing::PrintToString(items);
    user_.Wait(100);
    EXPECT_EQ(ShownMenuWindow(), nullptr) << "Escape closed it";
    EXPECT_TRUE(IsWindowVisible(f_->Handle()));
    EXPECT_FALSE(Application->Terminated());
  }
}

// Alt+F4 closes the window wherever the focus is, the search count's combo
// box too (F4 alone opens its list).
TEST_F(WindowJourney, AltF4InTheComboBoxClosesTheWindow) {
  HWND combo = f_->searchNumcombo->Handle();
  user_.Click(Centre(f_->searchCourse_edit->Handle()));
  user_.Key(VK_TAB);
  // The focus is in the combo box (in its edit field).
  auto inCombo = [&] { return GetFocus() == combo || IsChild(combo, GetFocus()); };
  ASSERT_TRUE(inCombo());
  user_.Key(VK_F4);
  EXPECT_NE(journey::ComboDropList(combo), nullptr) << "F4 opens the list";
  user_.Key(VK_ESCAPE);
  ASSERT_EQ(journey::ComboDropList(combo), nullptr);
  ASSERT_TRUE(inCombo());
  user_.Keys({VK_MENU, VK_F4});
  EXPECT_EQ(journey::ComboDropList(combo), nullptr) << "Alt+F4 opened the list";
  EXPECT_FALSE(IsWindowVisible(f_->Handle()));
  EXPECT_TRUE(Application->Terminated());
}

// Tab and Shift+Tab enter a radio group at its checked button.
TEST_F(WindowJourney, TabReachesTheCheckedRadioButton) {
  TWinControl* radio1 = f_->course_radio1;
  TWinControl* radio4 = f_->course_radio4;
  HWND edit = f_->searchCourse_edit->Handle();
  ASSERT_TRUE(Checked(radio1));
  user_.Click(Centre(edit));
  user_.Keys({VK_SHIFT, VK_TAB});
  EXPECT_EQ(GetFocus(), radio1->Handle()) << "the group's checked button, first";
  // The user checks the other button of the group by a click.
  user_.Click(Centre(radio4->Handle()));
  ASSERT_TRUE(Checked(radio4));
  ASSERT_FALSE(Checked(radio1));
  user_.Click(Centre(edit));
  user_.Keys({VK_SHIFT, VK_TAB});
  EXPECT_EQ(GetFocus(), radio4->Handle()) << "Shift+Tab goes to the checked button";
  user_.Key(VK_TAB);
  EXPECT_EQ(GetFocus(), edit);
  // Round the page forwards the group is entered at its checked button too.
  std::vector<HWND> seen;
  for (int i = 0; i < 30 && std::find(seen.begin(), seen.end(), edit) == seen.end(); ++i) {
    user_.Key(VK_TAB);
    seen.push_back(GetFocus());
  }
  EXPECT_NE(std::find(seen.begin(), seen.end(), radio4->Handle()), seen.end());
  EXPECT_EQ(std::find(seen.begin(), seen.end(), radio1->Handle()), seen.end()) << "the unchecked button is skipped";
}

// Maximised and restored (by the caption's box or a double click on the
// caption), then minimised from the normal state: brought back by the
// minimised window's restore box, a double click on its caption or its
// system menu, the window is normal again, at its place.
TEST_F(WindowJourney, MinimisedFromNormalAfterAMaximiseComesBackNormal) {
  HWND form = f_->Handle();
  RECT normal;
  GetWindowRect(form, &normal);
  // Presses a part of the frame: a click on a box, a double click on the
  // caption, or (part 0) the system menu's restore item.
  auto press = [&](LRESULT part) {
    if (part == 0) {
      user_.Wait(600);  // a user between two menus: no double click
      journey::ChooseMenuItem(u"还原(&R)");
      auto cap = FramePoint(HTCAPTION);
      ASSERT_TRUE(cap);
      user_.RightClick(*cap);
      ASSERT_TRUE(Until([] { return journey::WhenShown::Done(); }, 3000)) << "no system menu";
      return;
    }
    auto p = FramePoint(part);
    ASSERT_TRUE(p) << "no such part of the frame: " << part;
    if (part == HTCAPTION) user_.DoubleClick(*p);
    else user_.Click(*p);
    user_.Wait(50);
  };
  for (LRESULT maxBy : {LRESULT(HTMAXBUTTON), LRESULT(HTCAPTION)})
    for (LRESULT restoreBy : {LRESULT(HTMAXBUTTON), LRESULT(HTCAPTION), LRESULT(0)})
      for (LRESULT backBy : {LRESULT(HTMINBUTTON), LRESULT(HTCAPTION), LRESULT(0)}) {
        SCOPED_TRACE(testing::Message() << "maximised by " << maxBy << ", restored by " << restoreBy
                                        << ", brought back by " << backBy);
        press(maxBy);
        ASSERT_TRUE(IsZoomed(form));
        press(restoreBy);
        ASSERT_FALSE(IsZoomed(form));
        RECT r;
        GetWindowRect(form, &r);
        EXPECT_EQ(r, normal);
        press(HTMINBUTTON);
        ASSERT_TRUE(IsIconic(form));
        press(backBy);
        EXPECT_FALSE(IsIconic(form));
        EXPECT_FALSE(IsZoomed(form)) << "restored maximised";
        GetWindowRect(form, &r);
        EXPECT_EQ(r, normal);
        WINDOWPLACEMENT wp{};
        GetWindowPlacement(form, &wp);
        EXPECT_EQ(wp.showCmd, UINT(SW_SHOWNORMAL));
        if (IsIconic(form) || IsZoomed(form)) ShowWindow(form, SW_RESTORE);
      }
}

}  // namespace
