// The documentation-site crawl: each page of the site loaded in Linksweb
// queues its links inside the site in the table weblinks and collects the
// site's glossary entries into webterm; the next unvisited link follows
// until none is left.
#include <algorithm>

#include "app/frmMain.h"
#include "app/tablerows.h"
#include "app/textparts.h"
#include "database/sqlStatements.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"

namespace {

AnsiString A(std::u16string_view text) { return rtl::WideToAnsi(WideString(text)); }

// The text up to and including its last "/" ("" when it has none).
WideString UpToLastSlash(const WideString& s) {
  size_t p = s.rfind(u'/');
  return p == WideString::npos ? WideString() : s.substr(0, p + 1);
}

// The folder above: the text less its final "/", cut back to its last "/".
WideString FolderAbove(const WideString& dir) { return UpToLastSlash(dir.empty() ? dir : dir.substr(0, dir.size() - 1)); }

// Marks the first queued row of the address as visited.
void MarkVisited(TSqlCommandClass& sql, const WideString& url) {
  sql.updatePairs = {{u"finished", u"1"}};
  RSqlSearchParameterControl& r = sql.singleResultNoPage;
  r.sql = sqlStatements::SelectWebLinkForUpdate(url);
  sql.UpdateFields(r);
}

}  // namespace

void TMainform::Button1Click(TObject*) {
  crawlNext_.clear();
  naviLinkWeb(addresses_.docSiteStart);
}

// The crawl goes on by its timer, never from inside a page's handler: each
// handler returns before the next page is asked for, so a long crawl neither
// nests handlers nor piles up their state.
void TMainform::naviLinkWeb(const WideString& url) {
  crawlAddress_ = url;
  Linksweb->Navigate(url);
  // The same address is loaded once more a second later.
  crawlRenavigatePending_ = true;
  crawlRenavigateFrom_ = rtl::GetTickCount();
  if (!crawlTimer_) {
    crawlTimer_ = new TTimer(this);
    crawlTimer_->SetName("crawlTimer");
    crawlTimer_->SetInterval(200);
    crawlTimer_->SetOnTimer(TNotifyEvent::Bind<&TMainform::crawlTimerTimer>(this));
  }
  crawlTimer_->SetEnabled(true);
}

void TMainform::crawlTimerTimer(TObject*) {
  if (crawlRenavigatePending_) {
    if (rtl::GetTickCount() - crawlRenavigateFrom_ < 1000) return;
    crawlRenavigatePending_ = false;
    Linksweb->Navigate(crawlAddress_);
    return;
  }
  if (crawlNext_.empty()) {
    crawlTimer_->SetEnabled(false);
    return;
  }
  if (Linksweb->Busy()) return;  // asked again on the next tick
  const WideString next = crawlNext_;
  crawlNext_.clear();
  DocSingleurl_edit->SetText(rtl::WideToAnsi(next));
  naviLinkWeb(next);
}

void TMainform::LinkswebDocumentComplete(TObject*, void*, const WideString& URL) {
  struct Depth {
    int& depth;
    explicit Depth(int& d, int& deepest) : depth(d) { deepest = std::max(deepest, ++depth); }
    ~Depth() { --depth; }
  } depth(crawlDepth_, crawlDeepest_);
  const WideString html = getwebcode(Linksweb);
  testmemo->SetText(rtl::WideToAnsi(html));
  if (!sqlCommand || !sqlCommand->DatabaseExists()) return;
  if (html.find(u"friendly error page") != WideString::npos || URL.find(u'#') != WideString::npos)
    MarkVisited(*sqlCommand, URL);
  filtertermsfromawebpage(html);
  filterlinksfromawebpage(html, crawlAddress_);
  RSqlSearchParameterControl& r = sqlCommand->SqlSearchParameterNoNav_noLimit;
  TSqlCommandClass::SplitToArray(r.columns, u"weblink");
  r.sql = sqlStatements::SelectUnfinishedLinks();
  r.callerFlag = 0;
  sqlCommand->SelectPage(r, true);
  const TDArray rows = sqlCommand->resultGrid;
  infomemo->SetText(A(u"等待处理的连接数量为") + std::to_string(rows.size()) + A(u"个"));
  if (rows.empty() || rows[0].empty()) {
    crawlNext_.clear();  // the crawl is over
    return;
  }
  // The timer loads it once Linksweb is no longer busy.
  crawlNext_ = rtl::Trim(rows[0][0]);
  if (crawlTimer_) crawlTimer_->SetEnabled(true);
}

void TMainform::filtertermsfromawebpage(const WideString& html) {
  pageTerms_.clear();
  const WideString marker = u"class=\"item", title = u"data-title=\"";
  WideString rest = html;
  for (size_t at; (at = rest.find(marker)) != WideString::npos;) {
    rest = rest.substr(at + marker.size());
    const size_t t = rest.find(title);
    if (t == WideString::npos) break;  // an item without a title ends the page's terms
    rest = rest.substr(t + title.size());
    const WideString term = rest.substr(0, rest.find(u'"'));
    pageTerms_.push_back(term);
    // Looked up as it is stored, so that a term is never stored twice.
    if (!app::Found(*sqlCommand, sqlStatements::FindWebTerm(rtl::Trim(term))))
      app::InsertRow(*sqlCommand, u"webterm", sqlStatements::NewWebTermColumns, {rtl::Trim(term)});
  }
}

void TMainform::filterlinksfromawebpage(const WideString& html, const WideString& pageUrl) {
  const WideString dir1 = UpToLastSlash(pageUrl), dir2 = FolderAbove(dir1), dir3 = FolderAbove(dir2),
                   dir4 = FolderAbove(dir3);
  pageLinks_.clear();
  const WideString href = u"href=\"";
  WideString rest = html;
  for (size_t at; (at = rest.find(href)) != WideString::npos;) {
    rest = rest.substr(at + href.size());
    const size_t end = rest.find(u'"');
    WideString link = rest.substr(0, end);
    if (link.find(u"../../../") != WideString::npos) link = app::ReplaceAllText(link, u"../../../", dir4);
    if (link.find(u"../../") != WideString::npos) link = app::ReplaceAllText(link, u"../../", dir3);
    if (link.find(u"../") != WideString::npos) link = app::ReplaceAllText(link, u"../", dir2);
    if (link.find(u"http") == WideString::npos) link = dir1 + link;
    pageLinks_.push_back(link);
    rest = end == WideString::npos ? WideString() : rest.substr(end + 1);
    if (link.find(addresses_.docSiteRoot) != WideString::npos && link.find(u'#') == WideString::npos &&
        !app::Found(*sqlCommand, sqlStatements::FindWebLink(rtl::Trim(link))))
      app::InsertRow(*sqlCommand, u"weblinks", sqlStatements::NewWebLinkColumns, {rtl::Trim(link)});
  }
  MarkVisited(*sqlCommand, pageUrl);
}
