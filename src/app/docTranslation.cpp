// Web-page translation and saved documents: an English page shown in Docweb
// is replaced by a bilingual copy (each text run followed by its translation
// in parentheses), which can be saved beside the program, listed, reopened
// and deleted.
#include "app/frmMain.h"
#include "app/tablerows.h"
#include "platform/win/shell.h"
#include "app/textparts.h"
#include "classlib/Dialogs.h"
#include "database/sqlStatements.h"
#include "platform/controls/dialogs.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"

namespace {

using app::ReplaceAllText;

AnsiString A(std::u16string_view text) { return rtl::WideToAnsi(WideString(text)); }

// The text up to and including its last "/" ("" when it has none).
WideString UpToLastSlash(const WideString& s) {
  size_t p = s.rfind(u'/');
  return p == WideString::npos ? WideString() : s.substr(0, p + 1);
}

// Puts the page's folder in front of the relative links of one attribute
// ("src=\"" or "href=\""); links with a scheme of their own or to another
// host ("//") are left as they are.
WideString AnchorLinks(const WideString& html, const WideString& attr, const WideString& dir1) {
  WideString out;
  size_t start = 0;
  for (size_t at; (at = html.find(attr, start)) != WideString::npos;) {
    const size_t value = at + attr.size();
    out += html.substr(start, value - start);
    const WideString rest = html.substr(value, 16);
    const size_t colon = rest.find(u':'), quote = rest.find(u'"');
    // A scheme is a colon within the value's first 16 characters that comes before any quote and
    // before any '/', '?' or '#'. A colon further on is not seen, and "a/b:c" counts as relative
    // because its '/' comes first.
    const bool hasScheme = colon != WideString::npos && (quote == WideString::npos || colon < quote) &&
                           rest.find_first_of(u"/?#") > colon;
    if (!hasScheme && rest.rfind(u"//", 0) != 0) out += dir1;
    // The search resumes at the value, and the value itself is copied with the next piece or with
    // the tail.
    start = value;
  }
  return out + html.substr(start);
}

}  // namespace

// Adds the translation page's own controls and binds the handlers of this page, of the crawl
// browser Linksweb and of the saved-documents list.
void TMainform::BuildDocumentPage() {
  saveDoc_check = new TCheckBox(this);
  saveDoc_check->SetName("saveDoc_check");
  saveDoc_check->SetParent(TabSheet11);
  saveDoc_check->SetBounds(700, 6, 100, 20);
  saveDoc_check->SetCaption(A(u"保存到本地"));
  // Starts disabled; DocwebDocumentComplete saves a copy only while it is checked.
  saveDoc_check->SetEnabled(false);
  savwebas_button = new TButton(this);
  savwebas_button->SetName("savwebas_button");
  savwebas_button->SetParent(TabSheet11);
  savwebas_button->SetBounds(800, 3, 100, 26);
  savwebas_button->SetCaption(A(u"另存网页"));
  savwebas_button->OnClick = TNotifyEvent::Bind<&TMainform::savwebas_buttonClick>(this);
  // Narrowed so that it ends at 574, left of Button1 (580), the check box (700) and the save
  // button (800).
  DocSingleurl_edit->SetWidth(570);
  Button1 = new TButton(this);
  Button1->SetName("Button1");
  Button1->SetParent(TabSheet11);
  Button1->SetBounds(580, 3, 116, 26);
  Button1->SetCaption(A(u"全自动爬行翻译"));
  Button1->OnClick = TNotifyEvent::Bind<&TMainform::Button1Click>(this);
  // The crawl's page handler is bound here; Button1 starts the crawl.
  Linksweb->OnDocumentComplete = TWebDocumentCompleteEvent::Bind<&TMainform::LinkswebDocumentComplete>(this);
  savedocdialog = new TSaveDialog(this);
  savedocdialog->SetName("savedocdialog");
  docpop = new TPopupMenu(this);
  docpop->SetName("docpop");
  N10 = new TMenuItem(this);
  N10->SetName("N10");
  N10->SetCaption(A(u"删除"));
  N10->OnClick = TNotifyEvent::Bind<&TMainform::N10Click>(this);
  N12 = new TMenuItem(this);
  N12->SetName("N12");
  N12->SetCaption(A(u"打开所在文件夹"));
  N12->OnClick = TNotifyEvent::Bind<&TMainform::N12Click>(this);
  // Both items act on the selected saved document, and the list's right-button handler selects the
  // item under the pointer first.
  docpop->Items()->Add(N10);
  docpop->Items()->Add(N12);
  doccat_listbox->SetPopupMenu(docpop);
  doccat_listbox->OnDblClick = TNotifyEvent::Bind<&TMainform::doccat_listboxDblClick>(this);
  visitDocweb_button->OnClick = TNotifyEvent::Bind<&TMainform::visitDocweb_buttonClick>(this);
  Docweb->OnDocumentComplete = TWebDocumentCompleteEvent::Bind<&TMainform::DocwebDocumentComplete>(this);
  Docweb->OnBeforeNavigate2 = TWebBeforeNavigate2Event::Bind<&TMainform::DocwebBeforeNavigate2>(this);
  Docweb->OnStatusTextChange = TWebStatusTextChangeEvent::Bind<&TMainform::DocwebStatusTextChange>(this);
  Docweb->OnNewWindow2 = TWebNewWindow2Event::Bind<&TMainform::DocwebNewWindow2>(this);
}

void TMainform::visitDocweb_buttonClick(TObject*) {
  docweb_visit(rtl::AnsiToWide(rtl::Trim(DocSingleurl_edit->Text())));
}

// A url with a saved copy listed in doccat opens that local file silently. Otherwise the edit's
// trimmed text is loaded live, with the browser's dialogs allowed.
void TMainform::docweb_visit(const WideString& url) {
  const WideString local = findaurlincat(rtl::Trim(url));
  if (!local.empty()) {
    Docweb->SetSilent(true);
    Docweb->Navigate(local);
  } else {
    Docweb->Navigate(rtl::AnsiToWide(rtl::Trim(DocSingleurl_edit->Text())));
    Docweb->SetSilent(false);
  }
}

// Returns the local path (the second selected column) of the first doccat row that FindDocument
// finds for the url. It returns "" when the database is missing or nothing matches, and adddoccat
// relies on that "" to recognise a new url.
WideString TMainform::findaurlincat(const WideString& url) {
  if (!sqlCommand || !sqlCommand->DatabaseExists()) return WideString();
  RSqlSearchParameterControl& r = sqlCommand->singleResultNoPage;
  TSqlCommandClass::SplitToArray(r.columns, u"url,localaddress");
  r.sql = sqlStatements::FindDocument(url);
  sqlCommand->SelectPage(r, true);
  if (sqlCommand->resultGrid.empty() || sqlCommand->resultGrid[0].size() < 2) return WideString();
  return sqlCommand->resultGrid[0][1];
}

WideString TMainform::createrandomReplaceWord() { return TtransClass::CreatePlaceholder(); }

// A linear scan of the placeholder column (index 2) of docRuns; rows with fewer than three cells
// never match.
bool TMainform::findIfarandomstringExist(const WideString& word) {
  for (const TWideRow& row : docRuns)
    if (row.size() > 2 && row[2] == word) return true;
  return false;
}

// Rebuilds docRuns and docPageText from html. Each trimmed, non-empty text run between tags is
// replaced in docPageText by a placeholder no other run uses, and is recorded as {text, "",
// placeholder}. Tags are copied as they are, and whitespace around a run is dropped. Example: "<p>
// Hi </p>" gives docPageText "<p>P</p>" and one row {"Hi", "", P}.
void TMainform::getSentenceFromWebcode(const WideString& html) {
  docRuns.clear();
  docPageText.clear();
  if (html.empty()) return;
  // Everything up to the first '>' is copied unchanged; when there is no '>' at all, the whole
  // page is copied and no run is taken.
  size_t first = html.find(u'>');
  docPageText = html.substr(0, first == WideString::npos ? html.size() : first + 1);
  WideString rest = first == WideString::npos ? WideString() : html.substr(first + 1);
  for (size_t lt; (lt = rest.find(u'<')) != WideString::npos;) {
    const WideString run = rtl::Trim(rest.substr(0, lt));
    if (!run.empty()) {
      // A placeholder already used by an earlier run is drawn again, so replacebackDocarray puts
      // each run's text back only in its own place.
      WideString word = createrandomReplaceWord();
      while (findIfarandomstringExist(word)) word = createrandomReplaceWord();
      docRuns.push_back({run, u"", word});
      docPageText += word;
    }
    const size_t gt = rest.find(u'>', lt);
    if (gt == WideString::npos) {
      // A tag that never closes: the rest of the page as it is.
      docPageText += rest.substr(lt);
      rest.clear();
      break;
    }
    docPageText += rest.substr(lt, gt - lt + 1);
    rest = rest.substr(gt + 1);
  }
  // Text after the last tag is kept untrimmed and is never made a run.
  docPageText += rest;
}

// Sends every run's text through translateA2Array by way of translationRows (column 0 holds the
// text, column 1 receives its translation), then copies the translations back into column 1 of
// docRuns by position.
void TMainform::translateDocarray() {
  TranslatorRun run(*this);
  TtransClass worker;  // the batch translator makes its own; kept for the glossary flag
  translationRows.clear();
  for (const TWideRow& run : docRuns) translationRows.push_back({run[0], u""});
  translateA2Array();
  // Only positions both tables have are copied; a run beyond the translated rows keeps its empty
  // translation.
  for (size_t i = 0; i < docRuns.size() && i < translationRows.size(); ++i) docRuns[i][1] = translationRows[i][1];
}

// Replaces each placeholder in docPageText by its run's text followed by the translation in
// parentheses: placeholder P for run "Save" translated as T gives "Save(T)". The result is stored
// back in docPageText and returned.
WideString TMainform::replacebackDocarray() {
  AnsiString page = rtl::WideToAnsi(docPageText);
  // Each replacement converts the code-page text to wide and back, so the page passes through the
  // process code page once per run.
  for (const TWideRow& run : docRuns)
    page = rtl::WideToAnsi(ReplaceAllText(rtl::AnsiToWide(page), run[2], run[0] + u"(" + run[1] + u")"));
  docPageText = rtl::AnsiToWide(page);
  return docPageText;
}

// Six letters drawn from A to Z (26 choices each), e.g. "QKDMRA"; the generator is reseeded before
// each letter.
WideString TMainform::getrandomfilename() {
  WideString name;
  for (int i = 0; i < 6; ++i) {
    rtl::Randomize();
    name += char16_t(u'A' + rtl::Random(26));
  }
  return name;
}

// Nothing is stored when findaurlincat already finds a local copy for the url or when there is no
// database; upid is stored as decimal text.
void TMainform::adddoccat(const WideString& title, const WideString& url, const WideString& localaddress, int upid) {
  if (!findaurlincat(url).empty() || !sqlCommand || !sqlCommand->DatabaseExists()) return;
  app::InsertRow(*sqlCommand, u"doccat", sqlStatements::NewDocumentColumns,
                 {rtl::Trim(title), rtl::Trim(url), rtl::AnsiToWide(std::to_string(upid)), localaddress});
}

// Translates in place each page that Docweb finishes loading from an http address. Text runs are
// swapped for placeholders, translated and put back as "text(translation)". Relative links are
// made absolute against the page's folder, meta tags are removed, and the result is loaded into
// Docweb. With the save box checked, a copy is also written and listed.
void TMainform::DocwebDocumentComplete(TObject*, void*, const WideString&) {
  const WideString url = Docweb->LocationURL();
  // Any other location, such as a saved copy opened from its local path, is left as it is.
  if (url.compare(0, 4, u"http") != 0) {
    infomemo->Lines()->Clear();
    return;
  }
  currentDocUrl_ = url;
  const WideString dir1 = UpToLastSlash(url);
  const WideString dir2 = UpToLastSlash(dir1.substr(0, dir1.empty() ? 0 : dir1.size() - 1));
  const WideString dir3 = UpToLastSlash(dir2.substr(0, dir2.empty() ? 0 : dir2.size() - 1));
  WideString html = getpurewebcode(Docweb);
  infomemo->SetText(A(u"检索文本"));
  getSentenceFromWebcode(html);
  infomemo->SetText(A(u"2 翻译文本中"));
  translateDocarray();
  infomemo->SetText(A(u"3 处理翻译结果中"));
  html = replacebackDocarray();
  for (const WideString attr : {WideString(u"src=\""), WideString(u"href=\"")}) {
    html = AnchorLinks(html, attr, dir1);
    html = ReplaceAllText(html, attr + dir1 + u"../../", attr + dir3);
    html = ReplaceAllText(html, attr + dir1 + u"../", attr + dir2);
  }
  // Any "../" still left anywhere in the page, text included, is removed.
  html = ReplaceAllText(html, u"../", u"");
  // Each <meta ...> tag is cut out through its '>'; one without a '>' takes the rest of the page
  // with it.
  for (size_t meta; (meta = html.find(u"<meta")) != WideString::npos;) {
    size_t end = html.find(u'>', meta);
    html.erase(meta, end == WideString::npos ? WideString::npos : end - meta + 1);
  }
  Docweb->SetSilent(true);
  infomemo->SetText(A(u"4 显示翻译结果中"));
  loadhtml(Docweb, html);
  // Kept for savwebas_buttonClick.
  lastTranslatedHtml_ = html;
  if (saveDoc_check->Checked()) {
    const WideString folder = programFolder_ + u"Doc\\";
    rtl::ForceDirectories(folder);
    // Names are drawn until one is free in the Doc folder beside the program. The new entry
    // records the page title, the web address and this path, with upid 0.
    WideString path = folder + getrandomfilename() + u".htm";
    while (rtl::FileExists(path)) path = folder + getrandomfilename() + u".htm";
    savetoDoc(path, html);
    adddoccat(gettitle(html), url, path, 0);
    refresh_doccatlistbox();
  }
  infomemo->Lines()->Clear();
}

// Row i of the documents grid is list item i (newest first; columns id, name, url, local path).
// The url goes into the edit, and docweb_visit opens the saved copy when one is listed.
void TMainform::doccat_listboxDblClick(TObject*) {
  const int i = doccat_listbox->ItemIndex();
  const TDArray& rows = sqlCommand->spareGrids[sgDocuments];
  // Rows need all four columns; a missing or out-of-range selection does nothing.
  if (i < 0 || i >= int(rows.size()) || rows[i].size() < 4) return;
  DocSingleurl_edit->SetText(rtl::WideToAnsi(rows[i][2]));
  docweb_visit(rows[i][2]);
}

// After a yes answer, the saved file (column 3) is deleted if it exists, the row is deleted by its
// id (column 0, or -1 when that is not a number), and the list is reloaded.
void TMainform::N10Click(TObject*) {
  const int i = doccat_listbox->ItemIndex();
  const TDArray& rows = sqlCommand->spareGrids[sgDocuments];
  if (i < 0 || i >= int(rows.size()) || rows[i].size() < 4) return;
  if (Application->MessageBox(A(u"确定删除吗？"), A(u"确认"), MB_YESNO | MB_ICONQUESTION) == IDNO) return;
  const TWideRow row = rows[i];
  if (rtl::FileExists(row[3])) rtl::DeleteFile(row[3]);
  app::ExecStatement(*sqlCommand, sqlStatements::DeleteDocument(rtl::StrToIntDef(row[0], -1)));
  refresh_doccatlistbox();
}

void TMainform::N12Click(TObject*) {
  const int i = doccat_listbox->ItemIndex();
  const TDArray& rows = sqlCommand->spareGrids[sgDocuments];
  if (i < 0 || i >= int(rows.size()) || rows[i].size() < 4) return;
  // The file browser, at the saved page's folder.
  win::ShellOpen("open", rtl::WideToAnsi(rtl::ExtractFilePath(rows[i][3])));
}

// Writes the html last shown by DocwebDocumentComplete (empty before any translation) to the
// chosen name with ".htm" appended.
void TMainform::savwebas_buttonClick(TObject*) {
  savedocdialog->SetFilter("HtmlFile(*.htm)|*.htm");
  if (savedocdialog->Execute()) savetoDoc(rtl::AnsiToWide(savedocdialog->FileName()) + u".htm", lastTranslatedHtml_);
}

void TMainform::DocwebBeforeNavigate2(TObject*, void*, const WideString&, bool&) {
  infomemo->SetText(A(u"1 正在访问网页!"));
}

// The last status text is kept for DocwebNewWindow2; a text starting with http also goes into the
// address edit.
void TMainform::DocwebStatusTextChange(TObject*, const WideString& text) {
  docStatusText_ = text;
  if (text.compare(0, 4, u"http") == 0) DocSingleurl_edit->SetText(rtl::WideToAnsi(text));
}

// No new window opens: the request is cancelled, and Docweb loads the last status text instead
// when there is one.
void TMainform::DocwebNewWindow2(TObject*, const WideString&, bool& Cancel) {
  if (!docStatusText_.empty()) Docweb->Navigate(docStatusText_);
  Cancel = true;
}
