// Data-preparation tools: term pairs collected from saved Chinese help pages
// into the table MAYA, the course-site tables translated in bulk, and a
// glossary table scrambled in place.
#include "app/frmMain.h"
#include "app/tablerows.h"
#include "app/subtitles/pagereaders.h"
#include "app/subtitles/scramble.h"
#include "app/textparts.h"
#include "database/sqlStatements.h"
#include "platform/controls/dialogs.h"
#include "platform/rtl/sysutils.h"

namespace {

AnsiString A(std::u16string_view text) { return rtl::WideToAnsi(WideString(text)); }

}  // namespace

TWideTable TMainform::ScanTermPairs(const WideString& pageText, const WideString& url) {
  return app::ScanTermPairs(pageText, url);
}

// Three buttons in a row on TabSheet5, 156 pixels apart, over the memo that logs collected terms;
// the collecting itself happens in pubweb's completion handler.
void TMainform::BuildDataTools() {
  auto button = [&](const char* name, std::u16string_view caption, int x, TNotifyEvent handler) {
    auto* b = new TButton(this);
    b->SetName(name);
    b->SetParent(TabSheet5);
    b->SetBounds(x, 4, 150, 28);
    b->SetCaption(A(caption));
    b->OnClick = handler;
    return b;
  };
  Button2 = button("Button2", u"收集MAYA", 4, TNotifyEvent::Bind<&TMainform::Button2Click>(this));
  Button4 = button("Button4", u"翻译LinkedIn数据库", 160, TNotifyEvent::Bind<&TMainform::Button4Click>(this));
  Button6 = button("Button6", u"Button6", 316, TNotifyEvent::Bind<&TMainform::Button6Click>(this));
  mayamemo = new TMemo(this);
  mayamemo->SetName("mayamemo");
  mayamemo->SetParent(TabSheet5);
  mayamemo->SetBounds(4, 40, 660, 530);
  mayamemo->SetScrollBars(ssVertical);
  mayamemo->SetText("");
  pubweb->OnDocumentComplete = TWebDocumentCompleteEvent::Bind<&TMainform::pubwebDocumentComplete>(this);
}

void TMainform::Button2Click(TObject*) {
  const WideString folder = selectAfolder();
  if (folder.empty()) return;
  getlocalfile(folder, u".htm|", false);
  // A copy, so the loop keeps its list even if localFileRecords is refilled while Wait handles
  // messages.
  const TWideTable files = localFileRecords;
  pageBusy_ = false;
  // pageBusy_ serialises the pages: each navigation waits until pubwebDocumentComplete clears the
  // flag, so one page is scanned at a time. Cell 1 of each file record is the address loaded.
  for (const TWideRow& file : files) {
    while (pageBusy_) Wait(100);
    pageBusy_ = true;
    pubweb->Navigate(file[1]);
  }
}

void TMainform::pubwebDocumentComplete(TObject*, void*, const WideString& url) {
  const WideString text = gettextFromWebcode(getpurewebcode(pubweb));
  testmemo->SetText(rtl::WideToAnsi(text));
  // Without a database the page is only shown in testmemo.
  if (sqlCommand && sqlCommand->DatabaseExists()) {
    for (const TWideRow& row : ScanTermPairs(text, url)) {
      const WideString& english = row[1];
      // The first term holding a quote mark ends this page's scan; the rows after it are skipped.
      if (english.find_first_of(u"”“\"") != WideString::npos) break;
      // A term already in MAYA is skipped, so repeats across pages are stored once.
      if (app::Found(*sqlCommand, sqlStatements::FindMayaTerm(english))) continue;
      // The log is emptied once it passes 100 lines.
      if (mayamemo->Lines()->Count() > 100) mayamemo->Lines()->Clear();
      mayamemo->Lines()->Add(rtl::WideToAnsi(english + u"----" + row[0] + u"---------" + row[2]));
      // Row cell 1 goes in first, then cells 0 and 2, in the column order NewMayaColumns gives.
      app::InsertRow(*sqlCommand, u"MAYA", sqlStatements::NewMayaColumns, {english, row[0], row[2]});
    }
  }
  // Cleared even when nothing was stored, so Button2Click's loop moves on to the next file.
  pageBusy_ = false;
}

void TMainform::Button4Click(TObject*) {
  TranslatorRun run(*this);
  // Three passes, each filling a "_ch" column from its source column: category names, item names,
  // then item intros.
  translateAtable(u"lyndacat", u"id", u"catname_ch", u"catname");
  translateAtable(u"lyndaitem", u"id", u"itemname_ch", u"itemname");
  translateAtable(u"lyndaitem", u"id", u"intro_ch", u"intro");
}

void TMainform::translateAtable(const WideString& table, const WideString& key, const WideString& target,
                                const WideString& source) {
  // Reads the key and source columns of every row, translates the source texts through
  // translationRows, then writes each trimmed result into target on the row with that key.
  RSqlSearchParameterControl& r = sqlCommand->SqlSearchParameterNoNav_noLimit;
  TSqlCommandClass::SplitToArray(r.columns, key + u"," + source);
  r.sql = sqlStatements::SelectTable(table);
  r.callerFlag = 0;
  sqlCommand->SelectPage(r, true);
  // A grid of the run's own: the saved-document list keeps its rows.
  const TDArray rows = sqlCommand->resultGrid;
  TranslatorRun run(*this);
  translationRows.clear();
  // Cell 1 is the source text; a row with fewer cells sends an empty text.
  for (const ODArray& row : rows) translationRows.push_back({row.size() > 1 ? row[1] : WideString(), u""});
  translateA2Array();
  transtext_tmemo->Lines()->Clear();
  // Bounded by both sizes so neither table is indexed past its end.
  for (size_t i = 0; i < rows.size() && i < translationRows.size(); ++i) {
    sqlCommand->updatePairs = {{target, rtl::Trim(translationRows[i][1])}};
    RSqlSearchParameterControl& one = sqlCommand->singleResultNoPage;
    // A key that is not an integer selects with -1.
    one.sql = sqlStatements::SelectFirstByKey(table, key, rtl::StrToIntDef(rows[i][0], -1));
    sqlCommand->UpdateFields(one);
  }
}

void TMainform::Button6Click(TObject*) { enctable(u"term1", u"id,termE,termC"); }

// After a yes, the first named column is the key and each other column is passed through app::Enc
// as ANSI and written back; running it again scrambles the already-scrambled text.
void TMainform::enctable(const WideString& table, const WideString& columns) {
  if (Application->MessageBox(A(u"您确定希望加密吗，确认请按 \"是\",取消请按 \"否\""), A(u"确认"),
                              MB_YESNO | MB_ICONQUESTION) == IDNO)
    return;
  ODArray names;
  TSqlCommandClass::SplitToArray(names, columns);
  // No column names, no work.
  if (names.empty()) return;
  // Every row of the table, read at once.
  RSqlSearchParameterControl& r = sqlCommand->SqlSearchParameterNoNav_noLimit;
  r.columns = names;
  r.callerFlag = 0;
  r.sql = sqlStatements::SelectTable(table);
  sqlCommand->SelectPage(r, true);
  const TDArray rows = sqlCommand->resultGrid;
  for (const ODArray& row : rows) {
    sqlCommand->updatePairs.clear();
    // c starts at 1, so the key column is never rewritten.
    for (size_t c = 1; c < names.size() && c < row.size(); ++c)
      sqlCommand->updatePairs.push_back({names[c], rtl::AnsiToWide(app::Enc(rtl::WideToAnsi(row[c])))});
    RSqlSearchParameterControl& one = sqlCommand->singleResultNoPage;
    one.sql = sqlStatements::SelectRowsByKey(table, names[0], rtl::StrToIntDef(row[0], -1));
    sqlCommand->UpdateFields(one);
  }
}
