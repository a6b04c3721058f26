// The web-translator driver: one paced request through the translator page
// in the hidden browser, the batch translator that joins many lines into few
// requests, and the front ends for cues, course names and video names.
#include "app/frmMain.h"
#include "app/textparts.h"
#include "app/subtitles/pagereaders.h"
#include "app/subtitles/subtitles.h"
#include "app/transUnit.h"
#include "classlib/Dialogs.h"
#include "platform/rtl/sysutils.h"

namespace {

using app::ReplaceAllText;

AnsiString A(std::u16string_view text) { return rtl::WideToAnsi(WideString(text)); }

constexpr size_t kBatchLimit = 4000;

// Removes every character up to U+0020 at both ends.
WideString TrimControl(const WideString& s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return s.substr(b, e - b);
}

WideString Progress(size_t done, size_t total) {
  return u" 处理中 " + rtl::AnsiToWide(std::to_string(done)) + u"/" + rtl::AnsiToWide(std::to_string(total));
}

// One line of a batch: its line breaks would count as lines of their own.
WideString OneLine(const WideString& text) {
  WideString line = text;
  for (char16_t& c : line)
    if (c == u'\r' || c == u'\n') c = u' ';
  return line;
}

}  // namespace

void TMainform::fanyiwebNewWindow2(TObject*, const WideString&, bool& Cancel) { Cancel = true; }

void TMainform::translateAbatchSentence(const WideString& text, WideString& result) {
  result.clear();
  const WideString source = TrimControl(text);
  ++requestCounter;
  const int64_t gap = int64_t(requestCounter / 10) * 1000 + baseGap;
  if (!lastRequestTime.empty()) {
    int64_t now = 0, last = 0;
    // Times of day: across midnight the gap counts as passed.
    if (app::TryGetTimeNumber(app::getCurrentTimeString(), now) && app::TryGetTimeNumber(lastRequestTime, last) &&
        now >= last && gap > now - last)
      Wait(DWORD(gap - (now - last)));
  }
  // The page's clear button, twice. A page without it ends the whole run.
  {
    auto doc = fanyiweb->Document();
    auto clear = doc.all(u"inputdelete");
    if (!clear) throw web::EBrowserError("the translator page has no clear button");
    clear->click();
    clear->click();
  }
  try {
    auto doc = fanyiweb->Document();
    auto input = doc.all(u"inputoriginal");
    auto target = doc.all(u"transtarget");
    if (!input || !target) throw web::EBrowserError("the translator page is not complete");
    for (int tries = 0; input->value().empty();) {
      if (++tries > 10) break;
      Wait(setValueWait);
      input->setValue(source);
    }
    WideString answer;
    for (int polls = 0; answer.empty();) {
      if (++polls > 10) break;
      Wait(pollWait);
      answer = target->innerText();
    }
    lastRequestTime = app::getCurrentTimeString();
    result = answer;
  } catch (const web::EBrowserError&) {
    Wait(failureWait);
    result.clear();
  }
}

TMainform::TranslatorRun::TranslatorRun(TMainform& form) : form_(form), wasBusy_(translatorBusy) {
  translatorBusy = true;
}

TMainform::TranslatorRun::~TranslatorRun() {
  translatorBusy = wasBusy_;
  if (!wasBusy_) form_.messagepanel->SetVisible(false);
}

void TMainform::readbackTranslatedSubtitle(const std::vector<size_t>& rows) {
  // Lines end at line breaks only (the memo does not wrap).
  const std::vector<WideString> lines = app::ReplyLines(transresult_memo->Lines()->Text());
  for (size_t j = 0; j < lines.size() && j < rows.size(); ++j)
    if (rows[j] < translationRows.size()) translationRows[rows[j]][1] = lines[j];
  transresult_memo->Lines()->Clear();
}

bool TMainform::TranslatorPageReady() {
  if (!fanyiweb->HasDocument()) return false;
  try {
    auto doc = fanyiweb->Document();
    return doc.all(u"inputdelete") && doc.all(u"inputoriginal") && doc.all(u"transtarget");
  } catch (const web::EBrowserError&) {
    return false;
  }
}

void TMainform::EnsureTranslatorPage() {
  if (translatorReloaded_ || TranslatorPageReady()) return;
  // Once a run: the page is loaded again and given its time.
  translatorReloaded_ = true;
  fanyiweb->Navigate(addresses_.translatorPage);
  // Until the page has its elements, or has shown itself without them for
  // two seconds (time for its scripts and for a slow load to arrive).
  DWORD loadedFor = 0;
  for (DWORD waited = 0; waited < kTranslatorReloadMs && loadedFor < 2000; waited += 100) {
    Wait(100);
    if (fanyiweb->Busy() || fanyiweb->ReadyState() != web::READYSTATE_COMPLETE) continue;
    if (TranslatorPageReady()) return;
    loadedFor += 100;
  }
}

bool TMainform::SendBatch(TtransClass& worker, const WideString& batch, const WideString& progress,
                          const std::vector<size_t>& rows) {
  infomemo->SetText(rtl::WideToAnsi(progress));
  messagepanel->SetCaption(rtl::AnsiToWide(infomemo->Text()));
  messagepanel->Repaint();
  WideString result;
  EnsureTranslatorPage();
  translateAbatchSentence(worker.ReplaceTermsWithPlaceholders(batch), result);
  for (int attempts = 0; result.empty();) {
    if (++attempts > 3) break;
    EnsureTranslatorPage();
    translateAbatchSentence(worker.ReplaceTermsWithPlaceholders(batch), result);
  }
  if (result.empty()) return false;
  transresult_memo->SetText(worker.ReplacePlaceholdersBack(result));
  TUcMemoStrings* lines = transresult_memo->Lines();
  for (int i = lines->Count() - 1; i >= 0; --i)
    if (rtl::Trim(lines->Strings(i)).empty()) lines->Delete(i);
  readbackTranslatedSubtitle(rows);
  return true;
}

bool TMainform::translateA2Array() {
  TranslatorRun run(*this);
  TtransClass worker;
  const size_t n = translationRows.size();
  bool complete = true;
  WideString batch;
  std::vector<size_t> rows;  // the rows whose lines the batch holds, in order
  translatorReloaded_ = false;
  transresult_memo->Lines()->Clear();
  messagepanel->SetCaption(Progress(0, n));
  messagepanel->SetVisible(true);
  messagepanel->BringToFront();
  requestCounter = 0;
  for (size_t i = 0; i < n; ++i) {
    // A blank row has nothing to translate and is not sent: the translator
    // would give no line for it, and every later line would land one row
    // early.
    const WideString line = OneLine(translationRows[i][0]);
    if (TrimControl(line).empty()) {
      translationRows[i][1].clear();
      continue;
    }
    batch += u"\r\n" + line;
    rows.push_back(i);
    if (batch.size() > kBatchLimit) {
      complete = SendBatch(worker, batch, Progress(i, n), rows) && complete;
      rows.clear();
      batch.clear();
    }
  }
  if (!rows.empty()) complete = SendBatch(worker, batch, Progress(n, n), rows) && complete;
  infomemo->Lines()->Clear();
  messagepanel->SetVisible(false);
  return complete;
}

bool TMainform::translateAsubtitle() {
  TranslatorRun run(*this);
  if (no_trans_checkbox->Checked()) return true;
  translationRows.clear();
  for (const TWideRow& cue : cueTable) {
    WideString s = cue.size() > 2 ? rtl::Trim(cue[2]) : WideString();
    if (!s.empty() && s[0] == u'-' && ai_checkbox->Checked()) s.erase(0, 1);
    translationRows.push_back({s, cue.size() > 3 ? cue[3] : WideString()});
  }
  const bool complete = translateA2Array();
  for (size_t k = 0; k < cueTable.size() && k < translationRows.size(); ++k) {
    WideString t = translationRows[k][1];
    if (ai_checkbox->Checked()) {
      t = ReplaceAllText(t, u".", u". ");
      t = ReplaceAllText(t, u",", u", ");
      t = ReplaceAllText(t, u"，", u"， ");
      t = ReplaceAllText(t, u"。", u"。 ");
    }
    if (cueTable[k].size() < 4) cueTable[k].resize(4);
    cueTable[k][3] = t;
  }
  return complete;
}

void TMainform::TranslateNames(TWideTable& table) {
  TranslatorRun run(*this);
  if (no_trans_checkbox->Checked()) return;
  translationRows.clear();
  for (const TWideRow& record : table) translationRows.push_back({record.empty() ? WideString() : record[0], u""});
  translateA2Array();
  for (size_t k = 0; k < table.size() && k < translationRows.size(); ++k) {
    if (table[k].empty()) table[k].resize(1);
    table[k][0] = u"[" + translationRows[k][1] + u"]  " + table[k][0];
  }
}

void TMainform::translatecoursename() { TranslateNames(courseRecords); }
void TMainform::translatevideoname() { TranslateNames(subtitleList); }

void TMainform::termTranslate() {
  if (testCategoryId == 0) return ShowMessage(A(u"请先选中查询库!"));
  term_listbox->Items()->Clear();
  TtransClass worker;
  worker.TranslateAll();
}

void TMainform::translatetimerTimer(TObject*) {
  if (!httpTranslationDone) return;
  httpTranslationDone = false;
  translatetimer->SetEnabled(false);
}
