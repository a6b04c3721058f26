// The glossary editor: categories and their terms in the local database
// (term texts stored scrambled), linking terms to categories, the test
// category, a test of the glossary on subtitle text, and the maker's
// glossary pairs.
#include "app/frmMain.h"
#include "app/tablerows.h"
#include "app/subtitles/scramble.h"
#include "app/subtitles/subtitles.h"
#include "classlib/Dialogs.h"
#include "database/sqlStatements.h"
#include "platform/controls/dialogs.h"
#include "platform/rtl/sysutils.h"

namespace {

// Builds and runs the glossary editor, keeping each list's rows in one of sqlCommand's spare grids
// (sgCategories, sgTerms, sgAllTerms). The selection helpers turn a list's ItemIndex back into a
// database id by indexing the matching grid, so each list must be filled in the same order as its
// grid. Term texts pass through Scramble before every write and Unscramble after every read. The
// flags categoryEditMode and termEditMode decide whether the add buttons insert a new row or
// update the selected one. The test page runs translateAsubtitle over cueTable, and
// termswebDocumentComplete parses marked pairs from the web view into onlineTermPairs.
AnsiString A(std::u16string_view text) { return rtl::WideToAnsi(WideString(text)); }
// Formats an integer by going through std::to_string as narrow text and then widening it, for use
// in list labels and link column values.
WideString Num(long long n) { return rtl::AnsiToWide(std::to_string(n)); }

// Background colour given to an edit box while it is editing an existing row; clWindow puts the
// normal colour back.
constexpr TColor kHighlight = TColor(12050924);

// Narrows the text to Ansi, encodes it with app::Enc and widens the result; Unscramble is its
// inverse.
WideString Scramble(const WideString& plain) { return rtl::AnsiToWide(app::Enc(rtl::WideToAnsi(plain))); }

// When TryDec fails, the stored value is returned as it is, so a value that was never scrambled
// still shows as readable text.
WideString Unscramble(const WideString& stored) {
  AnsiString plain;
  if (!app::TryDec(rtl::WideToAnsi(stored), plain)) return stored;
  return rtl::AnsiToWide(plain);
}

WideString Trimmed(TUcEdit* e) { return rtl::Trim(e->Text()); }

// Runs a query and copies the result out of resultGrid into a spare grid slot. Later queries
// overwrite resultGrid, but the list rows kept in the spare grid stay valid. callerFlag is reset
// to 0 before each run.
void Select(TSqlCommandClass& sql, RSqlSearchParameterControl& r, const WideString& statement,
            std::u16string_view columns, TSpareGrid grid) {
  TSqlCommandClass::SplitToArray(r.columns, WideString(columns));
  r.sql = statement;
  r.callerFlag = 0;
  sql.SelectPage(r, true);
  TSqlCommandClass::CopyGrid(sql.resultGrid, sql.spareGrids[grid], 0);
}

}  // namespace

// ---------------------------------------------------------------- layout

void TMainform::BuildGlossaryEditor() {
  // Generic helper that sets name, parent and bounds on any control and returns the same typed
  // pointer, so the caller can keep configuring it.
  auto make = [&](auto* c, TWinControl* parent, const char* name, int x, int y, int w, int h) {
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(x, y, w, h);
    return c;
  };
  auto button = [&](TWinControl* parent, const char* name, std::u16string_view caption, int x, int y, int w,
                    TNotifyEvent handler) {
    // Every button has the same fixed height of 26; only the position and width vary.
    auto* b = make(new TButton(this), parent, name, x, y, w, 26);
    b->SetCaption(A(caption));
    b->OnClick = handler;
    return b;
  };
  termcatGroupbox = make(new TGroupBox(this), termsSheet, "termcatGroupbox", 4, 4, 240, 570);
  termcatGroupbox->SetCaption(A(u"类别"));
  termcat_edit = make(new TUcEdit(this), termcatGroupbox, "termcat_edit", 8, 20, 224, 24);
  termcat_edit->SetText(u"");
  termcat_add_button = button(termcatGroupbox, "termcat_add_button", u"添加", 8, 50, 108,
                              TNotifyEvent::Bind<&TMainform::termcat_add_buttonClick>(this));
  termcat_cancel_button = button(termcatGroupbox, "termcat_cancel_button", u"清空", 124, 50, 108,
                                 TNotifyEvent::Bind<&TMainform::termcat_cancel_buttonClick>(this));
  // The category list already exists as a member, so it is only reparented, sized and wired here.
  termcat_listbox->SetParent(termcatGroupbox);
  termcat_listbox->SetBounds(8, 82, 224, 480);
  termcat_listbox->OnClick = TNotifyEvent::Bind<&TMainform::termcat_listboxClick>(this);

  termpages = make(new TPageControl(this), termsSheet, "termpages", 250, 4, 420, 570);
  termlistSheet = new TTabSheet(this);
  termlistSheet->SetName("termlistSheet");
  termlistSheet->SetPageControl(termpages);
  termlistSheet->SetCaption(A(u"本类别术语"));
  alltermsSheet = new TTabSheet(this);
  alltermsSheet->SetName("alltermsSheet");
  alltermsSheet->SetPageControl(termpages);
  alltermsSheet->SetCaption(A(u"所有术语"));
  term_listbox->SetParent(termlistSheet);
  term_listbox->SetBounds(4, 4, 404, 380);
  term_listbox->OnClick = TNotifyEvent::Bind<&TMainform::term_listboxClick>(this);
  auto* en = make(new TLabel(this), termlistSheet, "termELabel", 4, 394, 80, 20);
  en->SetCaption(A(u"术语英文"));
  auto* zh = make(new TLabel(this), termlistSheet, "termCLabel", 4, 426, 80, 20);
  zh->SetCaption(A(u"术语中文"));
  english_term_edit = make(new TUcEdit(this), termlistSheet, "english_term_edit", 88, 390, 320, 24);
  english_term_edit->SetText(u"");
  chinese_term_edit = make(new TUcEdit(this), termlistSheet, "chinese_term_edit", 88, 422, 320, 24);
  chinese_term_edit->SetText(u"");
  term_add_button = button(termlistSheet, "term_add_button", u"添加术语", 88, 456, 150,
                           TNotifyEvent::Bind<&TMainform::term_add_buttonClick>(this));
  term_cancel_button = button(termlistSheet, "term_cancel_button", u"清空", 258, 456, 150,
                              TNotifyEvent::Bind<&TMainform::term_cancel_buttonClick>(this));
  allterms_checklistbox = make(new TCheckListBox(this), alltermsSheet, "allterms_checklistbox", 4, 4, 404, 530);
  allterms_checklistbox->OnClickCheck = TNotifyEvent::Bind<&TMainform::allterms_checklistboxClickCheck>(this);

  // The lists' menus.
  auto item = [&](TPopupMenu* menu, const char* name, std::u16string_view caption, TNotifyEvent handler) {
    // An empty caption becomes "-", which makes the item a separator. A null name leaves the item
    // unnamed.
    auto* mi = new TUcMenuItem(this);
    if (name) mi->SetName(name);
    mi->SetCaption(caption.empty() ? WideString(u"-") : WideString(caption));
    mi->OnClick = handler;
    menu->Items()->Add(mi);
  };
  termcatpop = new TUcPopupMenu(this);
  termcatpop->SetName("termcatpop");
  item(termcatpop, "N6", u"删除", TNotifyEvent::Bind<&TMainform::N6Click>(this));
  item(termcatpop, nullptr, u"", TNotifyEvent());
  item(termcatpop, "N9", u"设置为测试用术语库", TNotifyEvent::Bind<&TMainform::N9Click>(this));
  termcat_listbox->SetPopupMenu(termcatpop);
  term_pop = new TUcPopupMenu(this);
  term_pop->SetName("term_pop");
  item(term_pop, "N26", u"从该类别中去掉本术语(不删除术语本身)", TNotifyEvent::Bind<&TMainform::N26Click>(this));
  item(term_pop, nullptr, u"", TNotifyEvent());
  item(term_pop, "N7", u"完全删除本术语", TNotifyEvent::Bind<&TMainform::N7Click>(this));
  term_listbox->SetPopupMenu(term_pop);

  // The test page.
  termedit_src_memo = make(new TMemo(this), termtestSheet, "termedit_src_memo", 4, 40, 660, 530);
  termedit_src_memo->SetScrollBars(ssVertical);
  termedit_src_memo->SetText("");
  testTerm_edit = make(new TUcEdit(this), termtestSheet, "testTerm_edit", 4, 8, 200, 24);
  testTerm_edit->SetReadOnly(true);
  testTerm_edit->SetText(u"");
  testTerm_button = button(termtestSheet, "testTerm_button", u"用当前文本测试术语翻译效果", 208, 6, 200,
                           TNotifyEvent::Bind<&TMainform::testTerm_buttonClick>(this));
  select_lobalsubtitle_forterm_button =
      button(termtestSheet, "select_lobalsubtitle_forterm_button", u"选用本地字幕做文本", 412, 6, 126,
             TNotifyEvent::Bind<&TMainform::select_lobalsubtitle_forterm_buttonClick>(this));
  usecurrentsubtitle_asterms_button =
      button(termtestSheet, "usecurrentsubtitle_asterms_button", u"选用当前字幕做文本", 542, 6, 126,
             TNotifyEvent::Bind<&TMainform::usecurrentsubtitle_asterms_buttonClick>(this));
  termsweb->OnDocumentComplete = TWebDocumentCompleteEvent::Bind<&TMainform::termswebDocumentComplete>(this);
}

// ---------------------------------------------------------------- categories

int TMainform::SelectedCategoryId() const {
  // Maps the list's ItemIndex to the same row of sgCategories and reads the id from column 0. It
  // returns -1 when nothing is selected, the index is past the grid, the row is empty, or the text
  // is not a number.
  const int i = termcat_listbox->ItemIndex();
  const TDArray& rows = sqlCommand->spareGrids[sgCategories];
  if (i < 0 || i >= int(rows.size()) || rows[i].empty()) return -1;
  return rtl::StrToIntDef(rows[i][0], -1);
}

// A click with no valid category does nothing. Otherwise it reloads that category's terms and
// switches the category box into edit mode.
void TMainform::termcat_listboxClick(TObject*) {
  const int id = SelectedCategoryId();
  if (id < 0) return;
  refreshTermslistbox(id);
  switchcatbutton(true);
}

// The mode flag is read by the add and cancel buttons. Turning it on copies the selected name into
// the edit box; turning it off empties the box and restores the add captions.
void TMainform::switchcatbutton(bool on) {
  categoryEditMode = on;
  if (on) {
    const int i = termcat_listbox->ItemIndex();
    termcat_edit->SetText(i >= 0 ? termcat_listbox->Items()->Strings(i) : WideString());
    termcat_edit->SetColor(kHighlight);
    termcat_add_button->SetCaption(A(u"编辑"));
    termcat_cancel_button->SetCaption(A(u"取消"));
  } else {
    termcat_edit->SetText(u"");
    termcat_edit->SetColor(clWindow);
    termcat_add_button->SetCaption(A(u"添加"));
    termcat_cancel_button->SetCaption(A(u"清空"));
  }
}

// In edit mode, it updates the termcatname field of the row that SelectFirstById selects for the
// chosen id. Otherwise it inserts a new category row. Both paths store the trimmed text.
void TMainform::termcat_add_buttonClick(TObject*) {
  if (termcat_edit->Text().empty()) return ShowMessage(A(u"请先类别名!"));
  if (categoryEditMode) {
    const int id = SelectedCategoryId();
    if (id < 0) return ShowMessage(A(u"请先选中类别"));
    sqlCommand->updatePairs = {{u"termcatname", Trimmed(termcat_edit)}};
    RSqlSearchParameterControl& r = sqlCommand->singleResultNoPage;
    r.sql = sqlStatements::SelectFirstById(u"termcat", id);
    sqlCommand->UpdateFields(r);
    refreshTermscatlistbox();
    termcat_edit->SetText(u"");
    switchcatbutton(false);
    // The term list is emptied after the update, so no terms show until a category is clicked
    // again.
    term_listbox->Items()->Clear();
  } else {
    app::InsertRow(*sqlCommand, u"termcat", sqlStatements::NewCategoryColumns, {Trimmed(termcat_edit)});
    refreshTermscatlistbox();
    termcat_edit->SetText(u"");
  }
}

void TMainform::termcat_cancel_buttonClick(TObject*) {
  if (categoryEditMode) switchcatbutton(false);
  else termcat_edit->SetText(u"");
}

// Only an IDNO answer cancels. After confirmation, it deletes the category row, then its terms,
// then its links, and resets the category box.
void TMainform::N6Click(TObject*) {
  const int id = SelectedCategoryId();
  if (id < 0) return;
  if (Application->MessageBox(A(u"您确定希望删除该记录吗，确认请按 \"是\",取消请按 \"否\""), A(u"确认"),
                              MB_YESNO | MB_ICONQUESTION) == IDNO)
    return;
  app::ExecStatement(*sqlCommand, sqlStatements::DeleteCategory(id));
  app::ExecStatement(*sqlCommand, sqlStatements::DeleteTermsOfCategory(id));
  app::ExecStatement(*sqlCommand, sqlStatements::DeleteLinksOfCategory(id));
  refreshTermscatlistbox();
  switchcatbutton(false);
}

void TMainform::N9Click(TObject*) {
  const int id = SelectedCategoryId();
  if (id < 0) return;
  // The stored id is what the test page treats as the glossary in use; the read-only edit shows
  // its name.
  testCategoryId = id;
  testTerm_edit->SetText(u"当前选中的术语库为: " + termcat_listbox->Items()->Strings(termcat_listbox->ItemIndex()));
}

// ---------------------------------------------------------------- terms

void TMainform::refreshTermslistbox(int categoryId) {
  // Runs two queries. sgTerms holds this category's terms: column 0 is English, column 1 is
  // Chinese and column 2 is the term id. sgAllTerms holds every term, with column 3 non-empty when
  // it is linked to this category.
  term_listbox->Items()->Clear();
  Select(*sqlCommand, sqlCommand->SqlSearchParameterNoNav_noLimit, sqlStatements::SelectCategoryTerms(categoryId),
         sqlStatements::CategoryTermColumns, sgTerms);
  // The test memo is refilled with the plain pairs of the category, one per line, until subtitle
  // text replaces it.
  termedit_src_memo->Lines()->Clear();
  int k = 0;
  for (const ODArray& row : sqlCommand->spareGrids[sgTerms]) {
    if (row.size() < 2) continue;
    const WideString pair = Unscramble(row[0]) + u" >>> " + Unscramble(row[1]);
    // k is pre-incremented from 0, so labels start at "[1] ". The term_listbox item at index i is
    // read back as grid row i by term_listboxClick and SelectedTermId.
    term_listbox->Items()->Add(u"[" + Num(++k) + u"] " + pair);
    termedit_src_memo->Lines()->Add(rtl::WideToAnsi(pair));
  }
  allterms_checklistbox->Items()->Clear();
  Select(*sqlCommand, sqlCommand->SqlSearchParameterNoNav_noLimit, sqlStatements::SelectAllTermsForCategory(categoryId),
         sqlStatements::AllTermColumns, sgAllTerms);
  k = 0;
  for (const ODArray& row : sqlCommand->spareGrids[sgAllTerms]) {
    if (row.size() < 4) continue;
    const int index = allterms_checklistbox->Items()->Add(
        rtl::WideToAnsi(u"[" + Num(++k) + u"] " + Unscramble(row[0]) + u" >>> " + Unscramble(row[1])));
    // The check mark mirrors the database: checked exactly when column 3 of the row holds any
    // text.
    allterms_checklistbox->SetChecked(index, !row[3].empty());
  }
}

// Loads the clicked term's unscrambled texts into the two edit boxes and enters term edit mode.
// Rows with fewer than two columns are ignored.
void TMainform::term_listboxClick(TObject*) {
  const int i = term_listbox->ItemIndex();
  const TDArray& rows = sqlCommand->spareGrids[sgTerms];
  if (i < 0 || i >= int(rows.size()) || rows[i].size() < 2) return;
  english_term_edit->SetText(Unscramble(rows[i][0]));
  chinese_term_edit->SetText(Unscramble(rows[i][1]));
  switchtermbutton(true);
}

void TMainform::switchtermbutton(bool on) {
  termEditMode = on;
  // Both edit boxes share the highlight while editing. Leaving edit mode also empties them.
  for (TUcEdit* e : {english_term_edit, chinese_term_edit}) e->SetColor(on ? kHighlight : clWindow);
  if (on) {
    term_add_button->SetCaption(A(u"编辑术语"));
    term_cancel_button->SetCaption(A(u"取消"));
  } else {
    english_term_edit->SetText(u"");
    chinese_term_edit->SetText(u"");
    term_add_button->SetCaption(A(u"添加术语"));
    term_cancel_button->SetCaption(A(u"清空"));
  }
}

// The term id comes from column 2 of the sgTerms row, so rows with fewer than three columns give
// -1.
int TMainform::SelectedTermId() const {
  const int i = term_listbox->ItemIndex();
  const TDArray& rows = sqlCommand->spareGrids[sgTerms];
  if (i < 0 || i >= int(rows.size()) || rows[i].size() < 3) return -1;
  return rtl::StrToIntDef(rows[i][2], -1);
}

// Both texts and a selected category are required before anything is written.
void TMainform::term_add_buttonClick(TObject*) {
  if (english_term_edit->Text().empty()) return ShowMessage(A(u"请先输入术语英文内容!"));
  if (chinese_term_edit->Text().empty()) return ShowMessage(A(u"请先输入术语中文内容!"));
  const int category = SelectedCategoryId();
  if (category < 0) return ShowMessage(A(u"请先选择类别!"));
  if (termEditMode) {
    const int term = SelectedTermId();
    if (term < 0) return ShowMessage(A(u"请先选中术语"));
    // The edit path rewrites both scrambled fields of the term row found by id, then reloads the
    // category and leaves edit mode.
    sqlCommand->updatePairs = {{u"termE", Scramble(Trimmed(english_term_edit))},
                               {u"termC", Scramble(Trimmed(chinese_term_edit))}};
    RSqlSearchParameterControl& r = sqlCommand->singleResultNoPage;
    r.sql = sqlStatements::SelectFirstById(u"term", term);
    sqlCommand->UpdateFields(r);
    refreshTermslistbox(category);
    english_term_edit->SetText(u"");
    chinese_term_edit->SetText(u"");
    switchtermbutton(false);
    return;
  }
  const WideString e = Scramble(Trimmed(english_term_edit));
  // AddLinkedTerm returns an empty value when the term already exists; in that case only the
  // message is shown and the boxes keep their text.
  if (app::AddLinkedTerm(*sqlCommand, category, e, Scramble(Trimmed(chinese_term_edit))).empty())
    return ShowMessage(A(u"术语存在!"));
  english_term_edit->SetText(u"");
  chinese_term_edit->SetText(u"");
  refreshTermslistbox(category);
}

// In edit mode, cancel leaves the mode, which also empties the boxes; otherwise it only empties
// them.
void TMainform::term_cancel_buttonClick(TObject*) {
  if (termEditMode) {
    switchtermbutton(false);
  } else {
    english_term_edit->SetText(u"");
    chinese_term_edit->SetText(u"");
  }
}

// It asks for no confirmation. It deletes the term row and then its link rows, then reloads the
// list for the category that is still selected.
void TMainform::N7Click(TObject*) {
  const int term = SelectedTermId();
  if (term < 0) return;
  app::ExecStatement(*sqlCommand, sqlStatements::DeleteTerm(term));
  app::ExecStatement(*sqlCommand, sqlStatements::DeleteLinksOfTerm(term));
  refreshTermslistbox(SelectedCategoryId());
  switchtermbutton(false);
}

// Removes the term's link rows but keeps the term row itself, so the term stays in the all-terms
// list.
void TMainform::N26Click(TObject*) {
  const int term = SelectedTermId();
  if (term < 0) return;
  app::ExecStatement(*sqlCommand, sqlStatements::DeleteLinksOfTerm(term));
  refreshTermslistbox(SelectedCategoryId());
  switchtermbutton(false);
}

// Only checking a box writes anything. Unchecking is not stored, and the refresh at the end resets
// every check mark from the database.
void TMainform::allterms_checklistboxClickCheck(TObject*) {
  const int category = SelectedCategoryId();
  if (category < 0) return;
  const int i = allterms_checklistbox->ItemIndex();
  const TDArray& rows = sqlCommand->spareGrids[sgAllTerms];
  if (i >= 0 && i < int(rows.size()) && rows[i].size() >= 3 && allterms_checklistbox->Checked(i)) {
    const int term = rtl::StrToIntDef(rows[i][2], -1);
    // findlastitem returns empty when no link for this category and term exists, so a second check
    // of the same term does not insert a duplicate link.
    if (findlastitem(u"termcattoterm", u"termid", sqlStatements::LinkCondition(category, term), u"termid").empty())
      app::InsertRow(*sqlCommand, u"termcattoterm", sqlStatements::NewLinkColumns, {Num(category), Num(term)});
  }
  refreshTermslistbox(category);
}

// Returns false without querying when there is no database.
bool TMainform::findifatermexist(const WideString& scrambledEnglish) {
  if (!sqlCommand->DatabaseExists()) return false;
  return app::Found(*sqlCommand, sqlStatements::FindTerm(scrambledEnglish));
}

// Returns column 0 of the first row of the newest matching record. It returns an empty string when
// there is no database, no record, or an empty first row.
WideString TMainform::findlastitem(const WideString& table, const WideString& column, const WideString& condition,
                                   const WideString& orderColumn) {
  if (!sqlCommand->DatabaseExists()) return WideString();
  RSqlSearchParameterControl& r = sqlCommand->exposed_SqlSearchParameterNoNeedNav;
  TSqlCommandClass::SplitToArray(r.columns, column);
  r.sql = sqlStatements::SelectNewest(table, condition, orderColumn);
  // Read with the first row filled, so that its column can be taken.
  sqlCommand->SelectPage(r, true);
  if (r.recordCount <= 0 || sqlCommand->resultGrid.empty() || sqlCommand->resultGrid[0].empty()) return WideString();
  return sqlCommand->resultGrid[0][0];
}

// ---------------------------------------------------------------- the test page

void TMainform::showSubtitlearrayInterms() {
  // Each cue adds two memo lines with the same number, taken from columns 2 and 3; a missing
  // column gives a line with only the number.
  termedit_src_memo->Lines()->Clear();
  for (size_t k = 0; k < cueTable.size(); ++k) {
    const TWideRow& cue = cueTable[k];
    const WideString n = u"[" + Num(static_cast<long long>(k) + 1) + u"] ";
    termedit_src_memo->Lines()->Add(rtl::WideToAnsi(n + (cue.size() > 2 ? cue[2] : WideString())));
    termedit_src_memo->Lines()->Add(rtl::WideToAnsi(n + (cue.size() > 3 ? cue[3] : WideString())));
  }
}

// Translates the loaded cues first, so the memo then shows the result with the glossary applied.
void TMainform::testTerm_buttonClick(TObject*) {
  translateAsubtitle();
  showSubtitlearrayInterms();
}

void TMainform::select_lobalsubtitle_forterm_buttonClick(TObject*) {
  TOpenDialog dialog(nullptr);
  dialog.Execute();  // a cancelled choice reads with an empty name: nothing
  // The chosen file is loaded into cueTable, replacing the current cues, and then shown.
  app::loadlocalsrt_formatQuel(rtl::AnsiToWide(dialog.FileName()), false, cueTable);
  showSubtitlearrayInterms();
}

// Shows whatever cueTable already holds, without loading anything.
void TMainform::usecurrentsubtitle_asterms_buttonClick(TObject*) { showSubtitlearrayInterms(); }

void TMainform::termswebDocumentComplete(TObject*, void*, const WideString&) {
  // The pairs are rebuilt from scratch each time a page finishes loading.
  onlineTermPairs.clear();
  WideString page = getpurewebcode(termsweb);
  // For "[quel1]a[/quel1][quel2]b[/quel2]", the loop sets a=0, ae=8 and takes substr(7,1)="a". It
  // then sets b=16, be=24, takes "b", and keeps substr(32). 7 is the length of each opening marker
  // and 8 the length of "[/quel2]".
  for (size_t a; (a = page.find(u"[quel1]")) != WideString::npos;) {
    const size_t ae = page.find(u"[/quel1]", a);
    if (ae == WideString::npos) break;
    const size_t b = page.find(u"[quel2]", ae);
    const size_t be = b == WideString::npos ? WideString::npos : page.find(u"[/quel2]", b);
    // Parsing stops at the first pair whose closing markers are missing, and any pairs already
    // found are kept.
    if (be == WideString::npos) break;
    onlineTermPairs.push_back({page.substr(a + 7, ae - a - 7), page.substr(b + 7, be - b - 7)});
    // Cutting the page after each closing marker makes the next find start past the pair just
    // read.
    page = page.substr(be + 8);
  }
}
