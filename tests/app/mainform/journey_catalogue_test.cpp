// Journeys through the catalogue page as a user makes them, with the mouse
// and the keyboard only, against the maker's server and the real browser:
// a folder opens, a course lists its subtitles, a subtitle entry brings its
// cues; the keyword search and the two radio buttons; the tree's popup menu;
// Tab through the page; closing the window by Alt+F4 and by the close box.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/frmMain.h"
#include "journey_fixture.h"

namespace {

using journey::Centre;
using journey::ListRows;
using journey::TreeLines;
using journey::WindowText;

using journey::kExcel;
using journey::kOffice;

class CatalogueJourney : public journey::MainWindowJourney {
 protected:
  bool Checked(TControl* radio) {
    return SendMessageW(static_cast<TWinControl*>(radio)->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
};

TEST_F(CatalogueJourney, AFolderACourseAndASubtitleEntry) {
  const size_t catalogues = Requests("cat1.asp?upid=0");
  // A click on a folder lists its courses under it, once.
  ClickItem(kOffice);
  ASSERT_TRUE(Until([&] { return journey::FindTreeItem(tree_, kExcel).has_value(); }))
      << ::testing::PrintToString(TreeLines(tree_));
  EXPECT_EQ(journey::TreeSelection(tree_), kOffice);
  EXPECT_TRUE(journey::TreeItemExpanded(tree_, journey::FindTreeItem(tree_, kOffice)->item));
  const auto lines = TreeLines(tree_);
  ClickItem(kOffice);
  user_.Wait(300);
  EXPECT_EQ(TreeLines(tree_), lines);

  // A click on a course fills the subtitle list and the player's choice.
  ClickItem(kExcel);
  HWND list = f_->srt_Listbox->Handle();
  ASSERT_TRUE(Until([&] { return ListRows(list).size() >= 3; }));
  EXPECT_EQ(ListRows(list)[0], "0 Welcome.mp4");
  EXPECT_EQ(WindowText(f_->videoGroupbox->Handle()), "字幕列表 [" + std::to_string(ListRows(list).size()) + "个]");
  EXPECT_EQ(journey::TreeSelection(tree_), kExcel);
  // Neither click reloaded the catalogue.
  EXPECT_EQ(Requests("cat1.asp?upid=0"), catalogues);

  // On the player page the first subtitle entry is chosen from the drop-down.
  RECT tab{};
  HWND pages = f_->MainPageControl->Handle();
  SendMessageW(pages, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
  user_.Click(journey::ScreenPoint(pages, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2));
  ASSERT_TRUE(IsWindowVisible(f_->srtCombobox->Handle()));
  cueTable.clear();
  user_.Click(journey::ComboArrow(f_->srtCombobox->Handle()));
  HWND drop = journey::ComboDropList(f_->srtCombobox->Handle());
  ASSERT_TRUE(drop);
  EXPECT_EQ(ListRows(drop), ListRows(list));
  auto first = journey::ListRowPoint(drop, 0);
  ASSERT_TRUE(first);
  user_.Click(*first);
  EXPECT_EQ(WindowText(f_->srtCombobox->Handle()), "0 Welcome.mp4");
  // Its cues come through the maker's two pages.
  ASSERT_TRUE(Until([&] { return cueTable.size() == 4; })) << site_->log.str();
  EXPECT_EQ(rtl::WideToUtf8(cueTable[0][2]), "Hi, and welcome to Excel Basics.");
  journey::Screenshot("journey_catalogue.png");
}

TEST_F(CatalogueJourney, SearchAndTheTwoRadioButtons) {
  HWND edit = f_->searchCourse_edit->Handle();
  HWND search = f_->searchCourse_button->Handle();
  const size_t catalogues = Requests("cat1.asp?upid=0");

  // Without a key the search asks for one.
  user_.Click(Centre(search));
  EXPECT_EQ(units_->messages, std::vector<std::string>{"请输入查询关键字!"});
  units_->messages.clear();

  user_.Click(Centre(edit));
  user_.Type(u"excel");
  EXPECT_EQ(WindowText(edit), "excel");
  user_.Click(Centre(search));
  EXPECT_TRUE(units_->messages.empty());
  ASSERT_TRUE(Until([&] { return journey::FindTreeItem(tree_, kExcel).has_value(); }))
      << ::testing::PrintToString(TreeLines(tree_));
  EXPECT_EQ(TreeLines(tree_).front(), "0 查询结果");
  EXPECT_TRUE(Checked(f_->course_radio4));
  EXPECT_FALSE(Checked(f_->course_radio1));
  user_.Wait(500);
  // The catalogue button that lost its check did not load the catalogue.
  EXPECT_EQ(Requests("cat1.asp?upid=0"), catalogues);
  EXPECT_EQ(TreeLines(tree_).front(), "0 查询结果");
  EXPECT_EQ(Requests("searchcourse.asp?num=100&key=excel"), 1u);

  // The catalogue button brings the catalogue back.
  user_.Click(Centre(f_->course_radio1->Handle()));
  EXPECT_TRUE(Checked(f_->course_radio1));
  EXPECT_FALSE(Checked(f_->course_radio4));
  ASSERT_TRUE(Until([&] { return TreeLines(tree_).front() == "0 在线字幕库"; }));
  EXPECT_EQ(Requests("cat1.asp?upid=0"), catalogues + 1);
  // A click on the button that is checked already changes nothing.
  ASSERT_TRUE(Until([&] { return journey::FindTreeItem(tree_, kOffice).has_value(); }));
  user_.Click(Centre(f_->course_radio1->Handle()));
  user_.Wait(500);
  EXPECT_EQ(Requests("cat1.asp?upid=0"), catalogues + 1);

  // A new key replaces the old one in the edit.
  user_.Click(Centre(f_->course_radio4->Handle()));
  EXPECT_TRUE(Checked(f_->course_radio4));
  user_.Click(Centre(edit));
  user_.Key(VK_END);
  for (int i = 0; i < 5; ++i) user_.Key(VK_BACK);
  user_.Type(u"word");
  EXPECT_EQ(WindowText(edit), "word");
  user_.Click(Centre(search));
  ASSERT_TRUE(Until([&] { return Requests("searchcourse.asp?num=100&key=word") == 1; })) << site_->log.str();
  ASSERT_TRUE(Until([&] { return journey::FindTreeItem(tree_, "[1] Word Document Essentials").has_value(); }))
      << ::testing::PrintToString(TreeLines(tree_));
  EXPECT_EQ(TreeLines(tree_).front(), "0 查询结果");
  journey::Screenshot("journey_search.png");
}

TEST_F(CatalogueJourney, TheTreesPopupFoldsItUp) {
  ClickItem(kOffice);
  ASSERT_TRUE(Until([&] { return journey::FindTreeItem(tree_, kExcel).has_value(); }));
  auto office = journey::FindTreeItem(tree_, kOffice);
  ASSERT_TRUE(journey::TreeItemExpanded(tree_, office->item));

  journey::ChooseMenuItem(u"折叠起来");
  user_.RightClick(*journey::TreeItemPoint(tree_, kOffice));
  ASSERT_TRUE(Until([&] { return journey::WhenShown::Done(); }, 3000));
  user_.Wait(100);
  // Only the root stays open.
  EXPECT_FALSE(journey::TreeItemExpanded(tree_, office->item));
  EXPECT_TRUE(journey::TreeItemExpanded(tree_, journey::TreeItems(tree_).front().item));
  EXPECT_FALSE(journey::TreeItemPoint(tree_, kExcel).has_value());

  // A double click on the folder opens it again.
  user_.DoubleClick(*journey::TreeItemPoint(tree_, kOffice));
  EXPECT_TRUE(journey::TreeItemExpanded(tree_, office->item));
  journey::Screenshot("journey_treepopup.png");
}

// The tree's popup menu is drawn by the program's skin: the menu
// background's grey outline and white inside, the item under the keyboard
// an accent box with white text. A picture of it open over the window is
// kept (skinned_popup.png).
TEST_F(CatalogueJourney, TheTreesPopupIsDrawnByTheSkin) {
  ClickItem(kOffice);
  ASSERT_TRUE(Until([&] { return journey::FindTreeItem(tree_, kExcel).has_value(); }));
  struct Step {
    static std::vector<std::function<bool()>>& List() {
      static std::vector<std::function<bool()>> l;
      return l;
    }
    static void Tick(HWND, UINT, UINT_PTR id, DWORD) {
      if (List().empty()) {
        KillTimer(nullptr, id);
        return;
      }
      if (List().front()()) List().erase(List().begin());
    }
  };
  auto at = [](int x, int y) {
    const gdi::Surface& s = win::ComposeScreen();
    return gdi::ColorFromPixel(s.pixels[size_t(y) * size_t(s.width) + size_t(x)]);
  };
  RECT wr{}, first{};
  COLORREF outline = 0, inside = 0, normal = 0, selected = 0;
  int whiteText = 0;
  Step::List() = {
      [&] {
        HWND w = FindWindowExW(nullptr, nullptr, u"#32768", nullptr);
        if (!w || !IsWindowVisible(w)) return false;
        GetWindowRect(w, &wr);
        auto menu = reinterpret_cast<HMENU>(SendMessageW(w, MN_GETHMENU, 0, 0));
        GetMenuItemRect(nullptr, menu, 0, &first);
        int mid = (wr.top + wr.bottom) / 2;
        outline = at(wr.left, mid);
        inside = at(wr.left + 2, mid);
        normal = at(first.right - 6, (first.top + first.bottom) / 2);
        keybd_event(VK_DOWN, 0, 0, 0);
        keybd_event(VK_DOWN, 0, KEYEVENTF_KEYUP, 0);
        return true;
      },
      [&] {
        selected = at(first.right - 6, (first.top + first.bottom) / 2);
        for (int y = first.top; y < first.bottom; ++y)
          for (int x = first.left; x < first.right; ++x) whiteText += at(x, y) == RGB(255, 255, 255);
        journey::Screenshot("skinned_popup.png");
        keybd_event(VK_ESCAPE, 0, 0, 0);
        keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
        return true;
      },
  };
  SetTimer(nullptr, 0, 50, &Step::Tick);
  user_.RightClick(*journey::TreeItemPoint(tree_, kOffice));
  ASSERT_TRUE(Until([&] { return Step::List().empty(); }, 3000));
  EXPECT_EQ(outline, RGB(213, 218, 225));
  EXPECT_EQ(inside, RGB(255, 255, 255));
  EXPECT_EQ(normal, RGB(255, 255, 255));
  EXPECT_EQ(selected, RGB(47, 111, 222));
  EXPECT_GT(whiteText, 0);
}

// Tab visits every control of the first page that takes the focus, one
// after the other, and no control (a read-only memo neither) keeps it.
TEST_F(CatalogueJourney, TabVisitsThePageAndLeavesEveryMemo) {
  const std::vector<std::pair<TWinControl*, const char*>> expected = {
      {f_->course_radio1, "course_radio1"},     {f_->searchCourse_edit, "searchCourse_edit"},
      {f_->searchNumcombo, "searchNumcombo"},   {f_->searchCourse_button, "searchCourse_button"},
      {f_->videodownloadmemo, "videodownloadmemo"}, {f_->courseTreeview, "courseTreeview"},
      {f_->srt_Listbox, "srt_Listbox"},         {f_->video_Listbox, "video_Listbox"},
      {f_->intromemo, "intromemo"},             {f_->memberlogin_button, "memberlogin_button"}};
  auto nameOf = [&](HWND h) -> std::string {
    for (auto& [c, name] : expected)
      if (c->HandleAllocated() && (c->Handle() == h || IsChild(c->Handle(), h))) return name;
    return "other";
  };
  // The notice memo shows once the first activation has run.
  ASSERT_TRUE(Until([&] { return IsWindowVisible(f_->videodownloadmemo->Handle()); }, 10000)) << "the notice memo shows";
  user_.Click(Centre(f_->searchCourse_edit->Handle()));
  std::vector<std::string> visited;
  for (size_t i = 0; i < 2 * expected.size() + 4; ++i) {
    user_.Key(VK_TAB);
    visited.push_back(nameOf(GetFocus()));
  }
  for (size_t i = 1; i < visited.size(); ++i)
    EXPECT_NE(visited[i], visited[i - 1]) << "Tab stayed on " << visited[i] << ": " << ::testing::PrintToString(visited);
  for (auto& [c, name] : expected)
    EXPECT_NE(std::find(visited.begin(), visited.end(), name), visited.end())
        << name << " never got the focus: " << ::testing::PrintToString(visited);
  // Shift+Tab goes back the same way.
  const std::string here = nameOf(GetFocus());
  user_.Key(VK_TAB);
  user_.Keys({VK_SHIFT, VK_TAB});
  EXPECT_EQ(nameOf(GetFocus()), here);
  // The search edit entered by the keyboard offers its text for replacing.
  user_.Click(Centre(f_->searchCourse_edit->Handle()));
  user_.Type(u"excel");
  user_.Keys({VK_SHIFT, VK_TAB});
  user_.Key(VK_TAB);
  ASSERT_EQ(GetFocus(), f_->searchCourse_edit->Handle());
  user_.Type(u"word");
  EXPECT_EQ(WindowText(f_->searchCourse_edit->Handle()), "word");
  journey::Screenshot("journey_keyboard.png");
}

// The window closes by Alt+F4 and by its close box; the services go on.
TEST_F(CatalogueJourney, AltF4AndTheCloseBoxCloseTheWindow) {
  HWND form = f_->Handle();
  user_.Click(Centre(f_->searchCourse_edit->Handle()));
  user_.Keys({VK_MENU, VK_F4});
  EXPECT_FALSE(IsWindowVisible(form));
  EXPECT_TRUE(Application->Terminated());

  // Shown again, it closes by the close box, found where the window says it is.
  f_->Show();
  user_.Wait(100);
  ASSERT_TRUE(IsWindowVisible(form));
  RECT r;
  GetWindowRect(form, &r);
  std::optional<POINT> box;
  for (int y = r.top; y < r.top + 40 && !box; ++y)
    for (int x = r.right - 1; x > r.right - 80 && !box; --x)
      if (SendMessageW(form, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) box = POINT{x - 5, y + 5};  // inside from its top right corner
  ASSERT_TRUE(box);
  user_.Click(*box);
  EXPECT_FALSE(IsWindowVisible(form));
  // The maker's server still answers.
  auto res = site_->client->Get("/vedorir/program/cat1.asp?upid=0");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(res->body.find("Office"), std::string::npos);
}

}  // namespace
