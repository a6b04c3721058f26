// The course catalogue: the record readers and the tree, and the whole
// chain against the maker's server in the hidden browsers: catalogue, folder,
// course, subtitle entries, the subtitle's cues; the search and the notices.
#include <gtest/gtest.h>

#include "app/frmMain.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/dialogs.h"
#include "platform/display/display.h"
#include "platform/gdi/imagefile.h"
#include "platform/rtl/files.h"
#include "platform/web/web_fixture.h"
#include "platform/win/screen.h"
#include "platform/win/shell.h"
#include "services/maker/sample_site.h"
#include "program_units.h"
#include "app/subtitles/quel_record.h"
#include "sample_site_test.h"

namespace {

::testing::Environment* const g_engine = ::testing::AddGlobalTestEnvironment(new webtest::EngineEnvironment);

// Converts UTF-16 test text to an AnsiString by way of WideString, for the edit controls that take
// AnsiString.
AnsiString A(std::u16string_view s) { return rtl::WideToAnsi(WideString(s)); }
// Goes ANSI to wide to UTF-8, so captions and list items can be compared with UTF-8 literals, the
// Chinese ones included.
std::string U(const AnsiString& a) { return rtl::WideToUtf8(rtl::AnsiToWide(a)); }
WideString W(const std::string& utf8) { return rtl::Utf8ToWide(utf8); }

// Overload for wide text: Items, Tree and Find call U on either string kind and get the same UTF-8
// form.
std::string U(const WideString& w) { return rtl::WideToUtf8(w); }

// Copies the list in index order into UTF-8 strings, so a whole list compares with one EXPECT_EQ
// against a vector literal.
std::vector<std::string> Items(TStrings* s) {
  std::vector<std::string> out;
  for (int i = 0; i < s->Count(); ++i) out.push_back(U(s->Strings(i)));
  return out;
}
// The same copy for a wide-string list.
std::vector<std::string> Items(TWideStrings* s) {
  std::vector<std::string> out;
  for (int i = 0; i < s->Count(); ++i) out.push_back(U(s->Strings(i)));
  return out;
}

// An unchecked static_cast: the helpers below rely on every node of the course tree being a
// TUcTreeNode.
TUcTreeNode* Wide(TTreeNode* n) { return static_cast<TUcTreeNode*>(n); }

// The tree as "level text" lines in tree order.
std::vector<std::string> Tree(TUcTreeView* t) {
  std::vector<std::string> out;
  // GetNext walks depth first, each parent before its children, so a child's line follows its
  // parent's; the root is level 0, e.g. "0 在线字幕库" then "1 [1] Office".
  for (TTreeNode* n = t->Items()->GetFirstNode(); n; n = n->GetNext())
    out.push_back(std::to_string(n->Level()) + " " + U(Wide(n)->Text()));
  return out;
}

// Returns the first node, in tree order, whose whole text matches, the "[n] " prefix included;
// nullptr when none does, which the tests check with ASSERT_TRUE before using the node.
TUcTreeNode* Find(TUcTreeView* t, const std::string& text) {
  for (TTreeNode* n = t->Items()->GetFirstNode(); n; n = n->GetNext())
    if (U(Wide(n)->Text()) == text) return Wide(n);
  return nullptr;
}

// One record in the quel-tagged form the page readers parse, one field per tag, built by
// apptest::QuelRecord.
WideString Record(const std::vector<std::string>& fields) { return apptest::QuelRecord(fields); }

// Each test builds a new main form over the sample-site units; shell opens are recorded in opened_
// rather than carried out.
class Catalogue : public mainformtest::SampleSiteTest {
 protected:
  // The units start and the shell handler is installed before the form is created, so any open the
  // form asks for while it runs lands in opened_.
  void SetUp() override {
    StartUnits();
    win::SetShellOpenHandler([this](const AnsiString&, const AnsiString& target) { opened_.push_back(U(target)); });
    Application->CreateForm(Mainform);
    f_ = Mainform;
    f_->SetProgramFolder(rtl::IncludeTrailingPathDelimiter(W(config_.path())));
  }
  // The handler captures this, so it is removed before the fixture goes, and only then are the
  // units ended.
  void TearDown() override {
    win::SetShellOpenHandler(nullptr);
    EndUnits();
  }
  // The form's own message loop is run until done() holds, for 15 s by default.
  bool LoopUntil(const std::function<bool()>& done, DWORD timeoutMs = 15000) {
    return mainformtest::LoopUntil(f_, done, timeoutMs);
  }
  // Stands in for a mouse click: the node is selected first, then the tree's click handler is
  // called directly with the tree as sender.
  void Click(TTreeNode* node) {
    f_->courseTreeview->SetSelected(node);
    f_->courseTreeviewClick(f_->courseTreeview);
  }

  // Targets handed to the shell-open handler, in UTF-8, in the order they came.
  std::vector<std::string> opened_;
  TMainform* f_ = nullptr;
};


// Entries sort by the number before the first blank: a name with no blank, or with a word there,
// sorts as -1 and comes first; equal numbers keep page order, so "1 Intro" stays ahead of "1
// Again", and 10 follows 2.
TEST_F(Catalogue, SubtitleEntriesAreSortedByTheirLeadingNumber) {
  WideString page;
  for (const char* name : {"2 Setup.mp4", "10 End.mp4", "1 Intro.mp4", "NoBlank.mp4", "x Word.mp4", "1 Again.mp4"})
    page += Record({name, "01:00", std::string("http://h/") + name});
  // Set beforehand so the test shows that a fresh fill resets the current video to -1.
  currentVideoIndex = 3;
  f_->filterSrtfromHtml(page);
  const std::vector<std::string> order = {"NoBlank.mp4", "x Word.mp4", "1 Intro.mp4", "1 Again.mp4", "2 Setup.mp4",
                                          "10 End.mp4"};
  EXPECT_EQ(Items(f_->srt_Listbox->Items()), order);
  EXPECT_EQ(Items(f_->srtCombobox->Items()), order);
  // The caption counts every entry, 6 here.
  EXPECT_EQ(U(f_->videoGroupbox->Caption()), "字幕列表 [6个]");
  EXPECT_EQ(currentVideoIndex, -1);
  ASSERT_EQ(subtitleList.size(), 6u);
  EXPECT_EQ(subtitleList[0][5], u"-1");
  EXPECT_EQ(subtitleList[1][5], u"x");  // kept as read; sorts as -1
  // Row layout: name, length, address, "online", an empty field, then the sort key as read.
  EXPECT_EQ(subtitleList[5], (TWideRow{u"10 End.mp4", u"01:00", u"http://h/10 End.mp4", u"online", u"", u"10"}));

  // A record cut off in the middle ends the reading instead of repeating.
  f_->filterSrtfromHtml(Record({"1 A.mp4", "x", "u1"}) + u"[quel1]2 B[/quel1][quel3]u2");
  // The cut record still makes a row of its own, with an empty address, and nothing after it is
  // read.
  EXPECT_EQ(subtitleList.size(), 2u);
  EXPECT_EQ(subtitleList[1][2], u"");
}

// Each field is read from its own tag; the cases show where a later record's tag is taken.
TEST_F(Catalogue, AFieldMissingFromARecordIsEmptyNotTakenFromTheRecordsAfterIt) {
  struct Case {
    std::string name;
    WideString page;
    std::vector<TWideRow> want;  // name, length, address of each entry, in list order
  };
  // In the second case the first record has no quel3, so its address comes from the second
  // record's quel3, and the second record's name and length are lost: one row, {A.mp4, 01:00, u2}.
  const std::vector<Case> cases = {
      {"length missing from the first record",
       u"[quel1]A.mp4[/quel1][quel3]u1[/quel3]" + Record({"2 B.mp4", "02:00", "u2"}),
       {{u"A.mp4", u"", u"u1"}, {u"2 B.mp4", u"02:00", u"u2"}}},
      {"address missing from the first record: it runs into the second",
       u"[quel1]A.mp4[/quel1][quel2]01:00[/quel2]" + Record({"2 B.mp4", "02:00", "u2"}),
       {{u"A.mp4", u"01:00", u"u2"}}},
      {"many whole records", Record({"1 A.mp4", "1", "a"}) + Record({"2 B.mp4", "2", "b"}) + Record({"3 C.mp4", "3", "c"}),
       {{u"1 A.mp4", u"1", u"a"}, {u"2 B.mp4", u"2", u"b"}, {u"3 C.mp4", u"3", u"c"}}},
  };
  for (const auto& c : cases) {
    f_->filterSrtfromHtml(c.page);
    ASSERT_EQ(subtitleList.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < c.want.size(); ++i)
      EXPECT_EQ(TWideRow(subtitleList[i].begin(), subtitleList[i].begin() + 3), c.want[i]) << c.name << " row " << i;
  }
}

// Fields: name, address, identifier, parent, kind (0 folder, 1 course), info, note, today's total.
TEST_F(Catalogue, CourseRecordsBuildTheTree) {
  struct Row {
    std::string name, url, id, parent, kind, info, note, today;
  };
  auto page = [](const std::vector<Row>& rows) {
    WideString p;
    for (const Row& r : rows) p += Record({r.name, r.url, r.id, r.parent, r.kind, r.info, r.note, r.today});
    return p;
  };
  // The caption as it stood before the fill, empty when it was empty, to show that a today's total
  // of "0" leaves it unchanged.
  const WideString caption = f_->catGroupbox->Caption().empty() ? WideString() : rtl::AnsiToWide(f_->catGroupbox->Caption());
  // Makes the fill start a new tree from its root; the fill clears the flag again, as checked
  // below.
  rebuildTreeRoots = true;
  // Node text is "[n] name" with n the record's place in this page: Office 1, Photo 2, Excel 3,
  // Orphan 4, Top 5. Parent 0 goes under the root, parent -1 beside the root at level 0, and
  // parent 99 matches no node, so Orphan never appears.
  f_->filterCourse(page({{"Office", "http://m/cat1.asp?upid=1", "1", "0", "0", "", "两门", "0"},
                         {"Photo", "http://m/cat1.asp?upid=2", "2", "0", "0", "", "", ""},
                         {"Excel", "http://m/course.asp?id=7", "7", "1", "1", "info", "", ""},
                         {"Orphan", "http://m/course.asp?id=8", "8", "99", "1", "", "", ""},
                         {"Top", "http://m/course.asp?id=9", "9", "-1", "1", "", "", ""}}));
  EXPECT_EQ(rtl::AnsiToWide(f_->catGroupbox->Caption()), caption);  // today's 0 leaves the caption
  EXPECT_FALSE(rebuildTreeRoots);
  EXPECT_EQ(Tree(f_->courseTreeview), (std::vector<std::string>{"0 在线字幕库", "1 [1] Office(两门)", "2 [3] Excel",
                                                                  "1 [2] Photo", "0 [5] Top"}));
  // Each node's Data is a TTreeViewData holding its level, whether it is a folder (kind 0) and its
  // info text.
  auto* excel = static_cast<TTreeViewData*>(Find(f_->courseTreeview, "[3] Excel")->Data());
  EXPECT_EQ(excel->Level, 2);
  EXPECT_FALSE(excel->IsFolder);
  EXPECT_EQ(excel->Info, u"info");
  EXPECT_TRUE(static_cast<TTreeViewData*>(Find(f_->courseTreeview, "[1] Office(两门)")->Data())->IsFolder);

  // A folder's page adds under every node with the parent's identifier.
  f_->filterCourse(page({{"Word", "http://m/course.asp?id=11", "11", "1", "1", "", "", "12"}}));
  // A non-zero today's total, 12 here, sets the caption to show it.
  EXPECT_EQ(U(f_->catGroupbox->Caption()), "A 教学字幕类目  [今日总计12套教学字幕]");
  EXPECT_EQ(Tree(f_->courseTreeview).size(), 6u);
  EXPECT_TRUE(Find(f_->courseTreeview, "[1] Word"));

  // N5Click leaves the root expanded and Office, a child with children of its own, folded.
  f_->N5Click(f_);
  EXPECT_TRUE(f_->courseTreeview->Items()->GetFirstNode()->Expanded());
  EXPECT_FALSE(Find(f_->courseTreeview, "[1] Office(两门)")->Expanded());
}

// Each row's parent is expanded with all its descendants, and so is each new
// top-level node: after a fill, a branch the user had folded is open again
// down to its leaves wherever the fill added to it, and folded elsewhere
// (a node without children shows as not expanded).
TEST_F(Catalogue, AFillLeavesEveryBranchItAddedToExpandedToItsLeaves) {
  // One "text +" or "text -" line per node in tree order; a node without children reads "-".
  auto expanded = [&] {
    std::vector<std::string> out;
    for (TTreeNode* n = f_->courseTreeview->Items()->GetFirstNode(); n; n = n->GetNext())
      out.push_back(U(Wide(n)->Text()) + (n->Expanded() ? " +" : " -"));
    return out;
  };
  rebuildTreeRoots = true;
  f_->filterCourse(Record({"Office", "http://m/cat1.asp?upid=1", "1", "0", "0", "", "", ""}) +
                   Record({"Excel", "http://m/cat1.asp?upid=7", "7", "1", "0", "", "", ""}) +
                   Record({"Charts", "http://m/course.asp?id=71", "71", "7", "1", "", "", ""}) +
                   Record({"Photo", "http://m/cat1.asp?upid=2", "2", "0", "0", "", "", ""}) +
                   Record({"Top", "http://m/cat1.asp?upid=9", "9", "-1", "0", "", "", ""}) +
                   Record({"Under top", "http://m/course.asp?id=91", "91", "9", "1", "", "", ""}));
  // Office holds Excel, which holds Charts, so both are open; Charts and Photo have no children;
  // Top is a new top-level node with a child, so it is open too.
  EXPECT_EQ(expanded(), (std::vector<std::string>{"在线字幕库 +", "[1] Office +", "[2] Excel +", "[3] Charts -",
                                                  "[4] Photo -", "[5] Top +", "[6] Under top -"}));
  // The user folds everything; a folder's page then adds under Office only.
  f_->courseTreeview->FullCollapse();
  f_->filterCourse(Record({"Word", "http://m/course.asp?id=11", "11", "1", "1", "", "", ""}));
  // After the fold only Office's branch is reopened down to Excel; the root, Top and Photo stay
  // folded, and Word is added after Charts as Office's last child.
  EXPECT_EQ(expanded(), (std::vector<std::string>{"在线字幕库 -", "[1] Office +", "[2] Excel +", "[3] Charts -",
                                                  "[1] Word -", "[4] Photo -", "[5] Top -", "[6] Under top -"}));
}

TEST_F(Catalogue, CourseNamesOutsideTheCodePageShowUnchangedInTheTree) {
  // Code page 936 is assumed: the name below holds characters that page cannot encode, which is
  // the point of the test.
  ASSERT_EQ(rtl::GetACP(), 936u);
  // Accented letters, curly quotes and a character beyond the Basic Multilingual Plane, which
  // UTF-16 stores as a surrogate pair.
  const std::string name = "B\u00F6cker \u201Cneu\u201D na\u00EFve \U0001F4DA";
  rebuildTreeRoots = true;
  f_->filterCourse(Record({name, "http://m/course.asp?id=3", "3", "0", "1", "", "", ""}));
  TUcTreeNode* node = Find(f_->courseTreeview, "[1] " + name);
  ASSERT_TRUE(node) << ::testing::PrintToString(Tree(f_->courseTreeview));
  // The tree window shows the name itself.
  char16_t buf[128] = {};
  TVITEMW item{};
  item.mask = TVIF_TEXT | TVIF_HANDLE;
  item.hItem = node->ItemId();
  item.pszText = reinterpret_cast<LPWSTR>(buf);
  item.cchTextMax = 127;
  // TVM_GETITEMW asks the tree window itself, so the text compared is what the window holds, not
  // the node's own copy.
  SendMessageW(f_->courseTreeview->Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(U(WideString(buf)), "[1] " + name);
  // As the user sees it.
  f_->Show();
  f_->courseTreeview->Items()->GetFirstNode()->Expand(true);
  Application->ProcessMessages();
  f_->Update();
  // A screenshot of the window as shown, written to catalogue_wide_course_name.png.
  EXPECT_TRUE(gdi::SavePngFile(win::ComposeScreen(), "catalogue_wide_course_name.png"));
  // It survives a new window.
  f_->courseTreeview->SetShowLines(false);
  // The buffer is emptied so the second read cannot pass on the first read's text.
  std::fill(std::begin(buf), std::end(buf), u'\0');
  // The item handle is taken from the node again rather than reused from the first read.
  item.hItem = node->ItemId();
  SendMessageW(f_->courseTreeview->Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(U(WideString(buf)), "[1] " + name);
}

TEST_F(Catalogue, FromTheMakersServerToTheCuesOfAVideo) {
  f_->Show();
  Application->ProcessMessages();
  // The first activation's one-shot timer loads the free catalogue.
  ASSERT_TRUE(LoopUntil([&] { return f_->courseTreeview->Items()->Count() > 1; })) << site_->log.str();
  // Once the first catalogue is in, the one-shot timer is off and its notice is hidden.
  EXPECT_FALSE(f_->intial_timer->Enabled());
  EXPECT_FALSE(f_->messagepanel->Visible());
  EXPECT_EQ(U(f_->courseTreeview->Items()->GetFirstNode()->Text()), "在线字幕库");
  TTreeNode* office = Find(f_->courseTreeview, "[1] Office 办公软件(Excel与Word)");
  ASSERT_TRUE(office) << ::testing::PrintToString(Tree(f_->courseTreeview));

  // A folder loads its children once.
  Click(office);
  ASSERT_TRUE(LoopUntil([&] { return office->HasChildren(); }));
  TTreeNode* excel = Find(f_->courseTreeview, "[1] Excel Basics(入门)");
  ASSERT_TRUE(excel) << ::testing::PrintToString(Tree(f_->courseTreeview));
  // The node count after the first load; a second click on the same folder, after 300 ms, must
  // leave it unchanged.
  const int nodes = f_->courseTreeview->Items()->Count();
  Click(office);
  f_->Wait(300);
  EXPECT_EQ(f_->courseTreeview->Items()->Count(), nodes);

  // A course lists its videos; a member sees its information.
  memberLevel = 1;
  Click(excel);
  ASSERT_TRUE(LoopUntil([&] { return subtitleList.size() >= 3; }));
  EXPECT_EQ(Items(f_->srt_Listbox->Items())[0], "0 Welcome.mp4");
  EXPECT_TRUE(f_->videodownloadmemo->Visible());
  EXPECT_NE(U(f_->videodownloadmemo->Text()).find("Excel入门"), std::string::npos);

  // Its first subtitle comes through the two-page chain as cues.
  cueTable.clear();
  f_->Playvideoandsrt(-1, 0);
  // Exactly 4 can only come from this fetch, because the table was emptied just before; column 0
  // holds a cue's start time, column 2 its text.
  ASSERT_TRUE(LoopUntil([&] { return cueTable.size() == 4; }));
  EXPECT_EQ(rtl::WideToUtf8(cueTable[0][2]), "Hi, and welcome to Excel Basics.");
  EXPECT_EQ(rtl::WideToUtf8(cueTable[0][0]), "00:00:00,800");
}

TEST_F(Catalogue, SearchChecksItsKeyAndListsTheFoundCourses) {
  f_->Show();
  Application->ProcessMessages();
  ASSERT_TRUE(LoopUntil([&] { return f_->courseTreeview->Items()->Count() > 1; }));  // the first catalogue
  // Each case is a search text and the one message expected, or nullptr when the search goes ahead
  // with no message.
  struct Case {
    std::u16string text;
    const char* message;  // nullptr: searched
  };
  for (const Case& c : {Case{u"", "请输入查询关键字!"}, Case{u"中文", "查询关键字只支持英文字符与数字"},
                        Case{u"a-b", "查询关键字只支持英文字符与数字"}, Case{u"a_b 1", nullptr}, Case{u"   ", nullptr}}) {
    // Messages are cleared per case so each case is judged on its own messages alone.
    units_->messages.clear();
    f_->searchCourse_edit->SetText(A(c.text));
    f_->searchCourse_buttonClick(f_);
    if (c.message) EXPECT_EQ(units_->messages, std::vector<std::string>{c.message}) << rtl::WideToUtf8(c.text);
    else EXPECT_TRUE(units_->messages.empty()) << rtl::WideToUtf8(c.text);
  }
  // The accepted "a_b 1" reaches the server with num=100, the default count, and its blank sent as
  // "&nbsp;".
  EXPECT_TRUE(LoopUntil([&] { return site_->log.str().find("searchcourse.asp?num=100&key=a_b&nbsp;1") != std::string::npos; }));

  // Item 2 of the count list becomes num=500 in the request; a search also checks course_radio4
  // and titles the root "查询结果".
  f_->searchNumcombo->SetItemIndex(2);
  f_->searchCourse_edit->SetText("excel");
  f_->searchCourse_buttonClick(f_);
  EXPECT_TRUE(f_->course_radio4->Checked());
  ASSERT_TRUE(LoopUntil([&] { return Find(f_->courseTreeview, "[1] Excel Basics(入门)") != nullptr; }))
      << ::testing::PrintToString(Tree(f_->courseTreeview));
  EXPECT_EQ(U(f_->courseTreeview->Items()->GetFirstNode()->Text()), "查询结果");
  EXPECT_NE(site_->log.str().find("searchcourse.asp?num=500&key=excel"), std::string::npos);
}

TEST_F(Catalogue, NoticesUpdatesAndTheShopPage) {
  // " 1 " brings no message; "2" switches to page 5 and shows exactly one message.
  f_->updateit(u" 1 ");
  EXPECT_TRUE(units_->messages.empty());
  f_->updateit(u"2");
  EXPECT_EQ(f_->MainPageControl->ActivePageIndex(), 5);
  EXPECT_EQ(units_->messages, std::vector<std::string>{"系统已经更新，请下载新系统！"});

  // Text between the quel tags that is only blanks hides the memo; other text is shown trimmed,
  // "欢迎" here.
  f_->fetchinfo(u"<p>[quel]   [/quel]</p>");
  EXPECT_FALSE(f_->videodownloadmemo->Visible());
  f_->fetchinfo(u"<p>[quel] 欢迎 [/quel]</p>");
  EXPECT_TRUE(f_->videodownloadmemo->Visible());
  EXPECT_EQ(U(f_->videodownloadmemo->Text()), "欢迎");

  // The shop button opens the maker's page through the shell handler, so the recorded target is
  // the site base plus the page path.
  f_->createnewaccount_button->Click();
  EXPECT_EQ(opened_, std::vector<std::string>{site_->base + "/vedorir/program/sponser.asp"});
  // A course of the course site without a sign-in offers the switch group.
  courseRecords = {{u"Site course", f_->Addresses().courseSite + u"/learning/x", u"5", u"0", u"1", u"", u"", u""}};
  rebuildTreeRoots = true;
  f_->createTreeviewFromArray(f_->courseTreeview, true);
  Click(Find(f_->courseTreeview, "[1] Site course"));
  // Clicking it without a sign-in shows the switch group, and Button7Click hides it again.
  EXPECT_TRUE(f_->linkedin_switch_group->Visible());
  f_->Button7Click(f_);
  EXPECT_FALSE(f_->linkedin_switch_group->Visible());
}

}  // namespace
