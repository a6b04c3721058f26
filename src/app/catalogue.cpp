// The course catalogue from the maker's server: catalogue pages read into
// the course, sub-course and subtitle-entry tables, the course tree, tree
// clicks, the keyword search and the two notice pages.
#include <unordered_set>

#include "app/frmMain.h"
#include "platform/win/shell.h"
#include "app/textparts.h"
#include "app/subtitles/records.h"
#include "classlib/Dialogs.h"
#include "platform/rtl/scope.h"
#include "platform/rtl/sysutils.h"

namespace {

using app::HostOf;

// Converts wide text to the ANSI string that message boxes and captions take here.
AnsiString A(std::u16string_view text) { return rtl::WideToAnsi(WideString(text)); }
// Decimal digits of n as wide text, for query strings and captions.
WideString Num(long long n) { return rtl::AnsiToWide(std::to_string(n)); }

// Shown by the message panel while a page loads; the document-complete handlers and click paths
// hide it again.
const char16_t kLoading[] = u"数据加载中，请稍候！";

WideString OpenTag(int k) { return app::QuelOpenTag(k); }

// Each record comes back with `fields` cells, cut at the numbered tags that loopTag opens.
TWideTable ReadRecords(const WideString& text, int fields, const WideString& loopTag) {
  return app::ReadTaggedRecords(text, fields, loopTag);
}

// Trims, then parses; text that is not an integer yields fallback, e.g. " 12 " gives 12 and "abc"
// gives fallback.
int IntOr(const WideString& text, int fallback) { return rtl::StrToIntDef(rtl::Trim(text), fallback); }

}  // namespace

// The flag makes createTreeviewFromArray clear the tree and add a fresh root when this catalogue
// page completes.
void TMainform::course_radio1Click(TObject*) {
  rebuildTreeRoots = true;
  courseWeb->Navigate(addresses_.makerSite + u"/vedorir/program/cat1.asp?upid=0");
}

void TMainform::course_radio2Click(TObject*) {
  rebuildTreeRoots = true;
  courseWeb->Navigate(addresses_.makerSite + u"/vedorir/program/lyndacat.asp?upid=0");
}

// An empty folder means the dialog was cancelled; nothing is read.
void TMainform::course_radio3MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  WideString folder = selectAfolder();
  if (!folder.empty()) getlocalVideo(folder);
}

// Loads the first catalogue page, then disables itself so it fires once per enabling.
void TMainform::intial_timerTimer(TObject*) {
  courseWeb->Navigate(addresses_.makerSite + u"/vedorir/program/cat1.asp?upid=0");
  messagepanel->SetCaption(WideString(kLoading));
  messagepanel->SetVisible(true);
  messagepanel->BringToFront();
  intial_timer->SetEnabled(false);
}

// Empty text passes; otherwise every byte must be an ASCII letter, digit or underscore, e.g.
// "abc_1" passes and "c++" fails.
bool TMainform::checkifallnumbercharacter(const AnsiString& text) {
  for (unsigned char c : text)
    if (!(isascii(c) && (isalnum(c) || c == '_'))) return false;
  return true;
}

void TMainform::searchCourse_buttonClick(TObject*) {
  // An empty box shows the message and navigates nowhere.
  if (searchCourse_edit->Text().empty()) return ShowMessage(A(u"请输入查询关键字!"));
  const WideString trimmed = rtl::AnsiToWide(rtl::Trim(searchCourse_edit->Text()));
  WideString key, check;
  // Inner spaces become "&nbsp;" in the query key, while check drops them so spaces do not fail
  // the character test, e.g. "java script" gives key "java&nbsp;script" and check "javascript".
  for (char16_t c : trimmed) {
    key += c == u' ' ? WideString(u"&nbsp;") : WideString(1, c);
    if (c != u' ') check += c;
  }
  if (!checkifallnumbercharacter(rtl::WideToAnsi(check))) return ShowMessage(A(u"查询关键字只支持英文字符与数字"));
  course_radio4->SetChecked(true);
  rebuildTreeRoots = true;
  courseTreeview->Items()->Clear();
  static const int counts[] = {100, 200, 500, 1000};
  const int item = searchNumcombo->ItemIndex();
  // Combo index 1 to 3 picks 200, 500 or 1000; index 0, no selection (-1) or anything beyond 3
  // gives 100.
  const int count = item >= 1 && item <= 3 ? counts[item] : 100;
  courseWeb->Navigate(addresses_.makerSite + u"/vedorir/program/searchcourse.asp?num=" + Num(count) + u"&key=" + key);
}

void TMainform::courseWebDocumentComplete(TObject*, void*, const WideString& url) {
  const WideString text = getwebcode(courseWeb);
  // A blank page only hides the loading notice.
  if (rtl::Trim(text).empty()) {
    messagepanel->SetVisible(false);
    return;
  }
  // The page decides the reader: "[quel4]" marks a course table, a page from the maker's host is a
  // subtitle-entry list, and any other page is a sub-course table.
  if (text.find(u"[quel4]") != WideString::npos) filterCourse(text);
  else if (url.find(HostOf(addresses_.makerSite)) != WideString::npos) filterSrtfromHtml(text);
  else filtersubCourse(text);
  messagepanel->SetVisible(false);
}

void TMainform::filterCourse(const WideString& text) {
  courseRecords = ReadRecords(text, 8, OpenTag(1));
  // Cell 7 of the first record carries a total; the caption changes only when it parses as a
  // positive integer.
  if (!courseRecords.empty() && !courseRecords[0][7].empty() && IntOr(courseRecords[0][7], 0) > 0)
    catGroupbox->SetCaption(A(u"A 教学字幕类目  [今日总计") + rtl::WideToAnsi(courseRecords[0][7]) + A(u"套教学字幕]"));
  // When the first record links to the course site, the names are translated first, and the loop
  // waits until translatorBusy clears so the tree is built with the translated names.
  if (!courseRecords.empty() && courseRecords[0][1].find(HostOf(addresses_.courseSite)) != WideString::npos) {
    translatecoursename();
    while (translatorBusy) Wait(100);
  }
  createTreeviewFromArray(courseTreeview, rebuildTreeRoots);
}

void TMainform::filtersubCourse(const WideString& text) {
  // The tree is redrawn from courseRecords without a reset, so nodes already shown are kept.
  subCourseRecords = ReadRecords(text, 3, OpenTag(1));
  createTreeviewFromArray(courseTreeview, false);
}

void TMainform::filterSrtfromHtml(const WideString& text) {
  // Cell 0 of each entry is its display name; both lists are refilled from it.
  subtitleList = app::ReadSubtitleEntries(text);
  // Reset so no earlier selection points into the new list.
  currentVideoIndex = -1;
  srt_Listbox->Items()->Clear();
  srtCombobox->Items()->Clear();
  for (const TWideRow& r : subtitleList) {
    srt_Listbox->Items()->Add(r[0]);
    srtCombobox->Items()->Add(rtl::WideToAnsi(r[0]));
  }
  videoGroupbox->SetCaption(A(u"字幕列表 [") + std::to_string(subtitleList.size()) + A(u"个]"));
  messagepanel->SetVisible(false);
}

void TMainform::videowebDocumentComplete(TObject*, void*, const WideString&) { filterSrtfromHtml(getwebcode(videoweb)); }

void TMainform::createTreeviewFromArray(TUcTreeView* tree, bool reset) {
  TUcTreeNodes* nodes = tree->Items();
  // Filled in one go: the tree is laid out and drawn once, when complete.
  nodes->BeginUpdate();
  // EndUpdate runs on every exit, including an exception mid-fill, so BeginUpdate is always
  // balanced.
  rtl::ScopeExit filled([nodes] { nodes->EndUpdate(); });
  if (reset) {
    nodes->Clear();
    // The root's identifier is "0" and its parent "-1"; rows whose parent is "0" attach under it.
    // treeData_ owns every node's data, while the tree holds only the pointer.
    auto* root = new TTreeViewData{false, u"0", u"-1", u"", u"", 0, u""};
    if (course_radio1->Checked()) root->Caption = u"在线字幕库";
    else if (course_radio2->Checked()) root->Caption = u"LinkedIn课程";
    else if (course_radio4->Checked()) root->Caption = u"查询结果";
    treeData_.emplace_back(root);
    nodes->AddObject(nullptr, root->Caption, root);
    // Cleared so that later pages add to this tree instead of replacing it.
    rebuildTreeRoots = false;
  }
  // Every node that gets a child here, and every new top-level node, ends
  // expanded with all its descendants: expanded once each, after the fill,
  // it ends the same as expanded after each row, without going over the
  // whole branch again for every row.
  std::vector<TTreeNode*> expand;
  // Keeps each node queued once however many rows attach to it; the vector keeps first-seen order.
  std::unordered_set<TTreeNode*> expanding;
  auto expandAfterwards = [&](TTreeNode* n) {
    if (expanding.insert(n).second) expand.push_back(n);
  };
  int i = 0;
  for (const TWideRow& row : courseRecords) {
    ++i;
    // Row cells 2 and 3 are matched as identifier and parent, cell 4 "0" marks a folder; i numbers
    // captions from 1, e.g. the third row "Basics" becomes "[3] Basics".
    TTreeViewData data{row[4] == u"0", row[2], row[3], u"[" + Num(i) + u"] " + row[0], row[1], 0, row[5]};
    if (!row[6].empty()) data.Caption += u"(" + row[6] + u")";
    // Parent "-1" makes a top-level node beside the root.
    if (data.ParentId == u"-1") {
      auto* d = new TTreeViewData(data);
      treeData_.emplace_back(d);
      expandAfterwards(nodes->AddObject(nullptr, d->Caption, d));
      continue;
    }
    // Every node there is now whose identifier is the row's parent gets it.
    std::vector<TTreeNode*> parents;
    // Parents are collected before any child is added, so the walk never meets this row's own new
    // nodes; a row whose parent is not in the tree yet is dropped.
    for (TTreeNode* n = nodes->GetFirstNode(); n; n = n->GetNext()) {
      auto* pd = static_cast<TTreeViewData*>(n->Data());
      if (pd && pd->Id == data.ParentId) parents.push_back(n);
    }
    for (TTreeNode* parent : parents) {
      auto* d = new TTreeViewData(data);
      // One level below its parent; the root and top-level nodes stay at 0.
      d->Level = static_cast<TTreeViewData*>(parent->Data())->Level + 1;
      treeData_.emplace_back(d);
      nodes->AddChildObject(parent, d->Caption, d);
      expandAfterwards(parent);
    }
  }
  // Expand(true) opens each queued node's whole subtree.
  for (TTreeNode* n : expand) n->Expand(true);
}

void TMainform::courseTreeviewClick(TObject*) {
  if (courseTreeview->Items()->Count() == 0) return;
  messagepanel->SetCaption(WideString(kLoading));
  messagepanel->SetVisible(true);
  previewMode = false;
  TTreeNode* node = courseTreeview->Selected();
  auto* data = node ? static_cast<TTreeViewData*>(node->Data()) : nullptr;
  // A node without data has nothing to open.
  if (!data) {
    messagepanel->SetVisible(false);
    return;
  }
  // A folder with children only toggles; a childless folder loads its sub-course page, and the
  // panel stays up until that page completes.
  if (data->IsFolder) {
    if (!node->HasChildren()) {
      courseWeb->Navigate(data->Url);  // its page hides the notice
      return;
    }
  } else if (!data->Url.empty()) {
    // Course-site links open in lyndacourseweb once signed in, otherwise the choice group appears;
    // any other link loads a subtitle list through videoweb.
    const WideString siteRoot = u"https://" + HostOf(addresses_.courseSite);
    if (data->Url.find(siteRoot) != WideString::npos) {
      if (courseSiteSignedIn) {
        coursePageExpected = true;
        lyndacourseweb->Navigate(data->Url);
      } else {
        // Centres the group over the tree, e.g. tree left 10, width 300, group width 200 gives x =
        // 10 + 50 = 60.
        linkedin_switch_group->SetBounds(courseTreeview->Left() + (courseTreeview->Width() - linkedin_switch_group->Width()) / 2,
                                         courseTreeview->Top() + (courseTreeview->Height() - linkedin_switch_group->Height()) / 2,
                                         linkedin_switch_group->Width(), linkedin_switch_group->Height());
        linkedin_switch_group->SetVisible(true);
        linkedin_switch_group->BringToFront();
      }
    } else {
      videoweb->Navigate(data->Url);
      // The download info is shown only when memberLevel is above 0.
      if (memberLevel > 0) {
        videodownloadmemo->SetText(rtl::WideToAnsi(data->Info));
        videodownloadmemo->SetVisible(true);
      }
    }
  }
  messagepanel->SetVisible(false);
}

void TMainform::N5Click(TObject*) {
  // Collapses everything, then opens one level below the nodes whose identifier is "0", the root
  // the reset adds.
  courseTreeview->FullCollapse();
  for (TTreeNode* n = courseTreeview->Items()->GetFirstNode(); n; n = n->GetNext()) {
    auto* d = static_cast<TTreeViewData*>(n->Data());
    if (d && d->Id == u"0") n->Expand(false);
  }
}

void TMainform::updateitwebDocumentComplete(TObject*, void*, const WideString&) { updateit(getwebcode(updateitweb)); }

void TMainform::updateit(const WideString& text) {
  // Every activation asks again; the user is told once a run.
  if (updateNoticeShown_) return;
  // Non-numeric text reads as 0; only a value above 1 brings up the notice and switches to page 5.
  if (IntOr(text, 0) > 1) {
    updateNoticeShown_ = true;
    MainPageControl->SetActivePageIndex(5);
    ShowMessage(A(u"系统已经更新，请下载新系统！"));
  }
}

void TMainform::infowebDocumentComplete(TObject*, void*, const WideString&) { fetchinfo(getwebcode(infoweb)); }

void TMainform::fetchinfo(const WideString& text) {
  const size_t open = text.find(u"[quel]");
  if (open == WideString::npos) return;
  const size_t close = text.find(u"[/quel]", open + 6);
  // Takes the text between the tags, or the rest of the page when "[/quel]" is missing, e.g.
  // "x[quel] Hi [/quel]" gives open 1, close 11, length 4, so " Hi " trims to "Hi".
  const WideString notice = rtl::Trim(text.substr(open + 6, close == WideString::npos ? WideString::npos : close - open - 6));
  // An empty notice leaves the memo as it is.
  if (notice.empty()) return;
  videodownloadmemo->SetVisible(true);
  videodownloadmemo->SetText(rtl::WideToAnsi(notice));
}

void TMainform::Button5Click(TObject*) { OpenShopPage(); }
void TMainform::createnewaccount_buttonClick(TObject*) { OpenShopPage(); }

void TMainform::OpenShopPage() {
  // Both shop buttons open the same page through the shell's default handler.
  win::ShellOpen("open", rtl::WideToAnsi(addresses_.makerSite + u"/vedorir/program/sponser.asp"));
}

void TMainform::openLoginpanel_buttonClick(TObject*) {
  // Shows the maker's sign-in panel and hides both the loading notice and the course-site choice
  // group.
  showVelmorapanel();
  messagepanel->SetVisible(false);
  linkedin_switch_group->SetVisible(false);
}

void TMainform::Button7Click(TObject*) { linkedin_switch_group->SetVisible(false); }
