// The translation worker and the web-translator driver: glossary
// placeholders over a real database file, the translator's HTTP interface,
// and batches driven through the translator page in the hidden browser.
#include <gtest/gtest.h>

#include "app/subtitles/ffmpeg_srt.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "app/frmMain.h"
#include "app/subtitles/scramble.h"
#include "platform/controls/dialogs.h"
#include "platform/display/display.h"
#include "platform/rtl/files.h"
#include "platform/web/web_fixture.h"
#include "platform/win/winapi.h"
#include "services/common/http_service.h"
#include "services/translator/translation.h"
#include "services/translator/translator_site.h"
#include "support/journey.h"
#include "program_units.h"
#include "support/files.h"

namespace {

::testing::Environment* const g_engine = ::testing::AddGlobalTestEnvironment(new webtest::EngineEnvironment);

// Converts between the test's UTF-8 literals and the program's WideString, so expected values can
// be written as plain UTF-8 and compared after U().
WideString W(const std::string& utf8) { return rtl::Utf8ToWide(utf8); }
std::string U(const WideString& w) { return rtl::WideToUtf8(w); }
// Narrows the text to the ANSI code page, runs app::Enc over those bytes and widens the result;
// this is the form the glossary rows and the maker's pairs are given in here, and the form
// findifatermexist is asked with.
WideString Scrambled(const std::string& utf8) { return rtl::AnsiToWide(app::Enc(rtl::WideToAnsi(W(utf8)))); }

// Each test gets a fresh folder, a local translator HTTP service answering from a nine-word
// dictionary, a page server, and the program's units with the main form created. The globals the
// tests set are reset in TearDown.
class Translation : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = support::FreshTestFolder("tessivo-trans");
    // Every expected Chinese result in these tests is the concatenation of these entries, e.g.
    // "Good line" gives 好 + 行 = "好行". Words not listed are kept as they are.
    for (auto [en, zh] : {std::pair{"hello", "你好"}, {"world", "世界"}, {"open", "打开"}, {"now", "现在"},
                          {"good", "好"}, {"line", "行"}, {"one", "一"}, {"two", "二"}, {"three", "三"}})
      dict_.Add(en, zh);
    // The log is attached before the service starts, so every request lands in it; Requests()
    // counts the translator posts in this log.
    http_.SetLog(&log_);
    translator::RegisterTranslatorSite(http_, dict_);
    // Port 0 lets the system pick a free port; the returned port then builds the translator URL
    // given to the program's units.
    port_ = http_.Start("127.0.0.1", 0);
    // A plain page without the translator's elements, used later to take the translator page's
    // elements away.
    server_.Page("/p.html", "<html><body>p</body></html>");
    ::setenv("TESSIVO_DOC_SITE_URL", server_.Url("/site/").c_str(), 1);
    // The units get the page server as the maker's site, the local service as the translator, and
    // a config folder inside the test folder, which TearDown removes.
    units_ = std::make_unique<mainformtest::ProgramUnits>(
        server_.Url(""), "http://127.0.0.1:" + std::to_string(port_) + "/", (dir_ / "config").string());
    // The form is created only after the units exist; f_ aliases the global Mainform for the rest
    // of the test.
    Application->CreateForm(Mainform);
    f_ = Mainform;
    // The saved bilingual pages land under this folder, in its Doc subfolder, as
    // WebPagesAreShownAndSavedBilingual checks.
    f_->SetProgramFolder(rtl::IncludeTrailingPathDelimiter(W(dir_.string())));
  }
  void TearDown() override {
    // The folder hook is removed first, so a test's folder answer cannot reach dialogs opened
    // while the units shut down.
    ctl::SetDialogAnswerHook(nullptr);
    // The units end before the HTTP service stops, so nothing the program still runs finds the
    // translator gone mid-request.
    units_.reset();
    http_.Stop();
    // These globals outlive a test; left set, a category or a busy flag would change how the next
    // test's worker behaves.
    testCategoryId = 0;
    translatorBusy = false;
    std::filesystem::remove_all(dir_);
  }
  // A glossary database made by the program's database tool.
  void MakeGlossary(const std::vector<std::tuple<int, std::string, std::string>>& terms) {
    // The glossary file is named Doc.dll and lives directly in the test folder.
    const std::string file = (dir_ / "Doc.dll").string();
    // Runs the tool named by TESS_MAKEDB with the TESS_SCHEMA argument, both paths quoted and its
    // output discarded; a nonzero exit stops the test before any insert.
    ASSERT_EQ(0, std::system(("\"" + std::string(TESS_MAKEDB) + "\" " + TESS_SCHEMA + " \"" + file + "\" >/dev/null").c_str()));
    // From here, ExecSql calls with useMainConnection go to this new file.
    sqlCommand->Connect(W(file));
    ASSERT_TRUE(sqlCommand->DatabaseExists());
    RSqlSearchParameterControl r;
    r.useMainConnection = true;
    // Ids start at 1, one per term. For {1, "Photoshop", ...}, the row becomes term id 1, linked
    // by termcattoterm (1, 1) to category 1.
    int id = 0;
    for (const auto& [cat, en, zh] : terms) {
      ++id;
      // Both columns are stored scrambled, so the worker under test has to unscramble them when it
      // reads the glossary.
      r.sql = u"insert into term (id, termE, termC) values (" + W(std::to_string(id)) + u", '" + Scrambled(en) +
              u"', '" + Scrambled(zh) + u"')";
      sqlCommand->ExecSql(r);
      r.sql = u"insert into termcattoterm (catid, termid) values (" + W(std::to_string(cat)) + u", " +
              W(std::to_string(id)) + u")";
      sqlCommand->ExecSql(r);
    }
  }
  // Shows the window, loads the translator page and makes the pacing quick.
  void StartTranslator() {
    // Showing the window starts the start pages, the translator page in fanyiweb among them. The
    // wait ends only once that page has its inputoriginal element, which the batch methods fill.
    f_->Show();
    Application->ProcessMessages();
    ASSERT_TRUE(webtest::PumpUntil([&] {
      return f_->fanyiweb->HasDocument() && f_->fanyiweb->Document().all(u"inputoriginal").has_value();
    }));
    baseGap = 0;
  }
  // Counts the "POST /translate lines in the log. The search restarts one past each hit, so
  // overlapping text cannot be counted twice.
  int Requests() const {
    const std::string log = log_.str();
    int n = 0;
    for (size_t p = 0; (p = log.find("\"POST /translate", p)) != std::string::npos; ++p) ++n;
    return n;
  }

  std::filesystem::path dir_;
  translator::Dictionary dict_;
  services::HttpService http_{"translator-test"};
  std::ostringstream log_;
  int port_ = 0;
  webtest::PageServer server_;
  std::unique_ptr<mainformtest::ProgramUnits> units_;
  TMainform* f_ = nullptr;
};

TEST_F(Translation, PlaceholderWordsAndCaseBlindReplacement) {
  // The shape is DDD, two capital letters, four digits from 0 to 8, two capital letters and DDD.
  // Fifty draws are checked because each call makes a new, random placeholder.
  const std::regex shape("DDD[A-Z]{2}[0-8]{4}[A-Z]{2}DDD");
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(std::regex_match(U(TtransClass::CreatePlaceholder()), shape));
  struct Case {
    std::u16string text, search, replacement, result;
  };
  // The result comes back lowercased in ASCII only. "ÄÖ" stays as it is, while "Straße" still
  // matches "straße", and the replacement is inserted exactly as given. An empty search replaces
  // nothing but still lowers "Keep" to "keep".
  for (const Case& c : {Case{u"Open PhotoShop NOW", u"photoshop", u"dddab1234cdddd", u"open dddab1234cdddd now"},
                        Case{u"Ab ab AB", u"AB", u"[x]", u"[x] [x] [x]"},
                        Case{u"ÄÖ Straße", u"straße", u"X", u"ÄÖ X"},
                        Case{u"no match", u"term", u"Y", u"no match"},
                        Case{u"Keep", u"", u"Y", u"keep"}})
    EXPECT_EQ(TtransClass::ReplaceIgnoringCase(c.text, c.search, c.replacement), c.result) << U(c.text);
  // PlaceholderExists looks only in placeholderTriples and compares exactly, so the lowercased
  // form of a stored placeholder is not found.
  placeholderTriples = {{u"DDDAB1234CDDDD", u"x", u"y"}};
  EXPECT_TRUE(TtransClass::PlaceholderExists(u"DDDAB1234CDDDD"));
  EXPECT_FALSE(TtransClass::PlaceholderExists(u"dddab1234cdddd"));
}

TEST_F(Translation, GlossaryTermsBecomePlaceholdersAndComeBackInChinese) {
  TtransClass worker;
  // Without a database file texts pass unchanged.
  EXPECT_EQ(worker.ReplaceTermsWithPlaceholders(u"Open Photoshop Now"), u"Open Photoshop Now");

  // Two terms are in category 1 and one in category 2, so the category filter can be seen working.
  MakeGlossary({{1, "Photoshop", "图像软件"}, {1, "layer mask", "图层蒙版"}, {2, "Now", "此刻"}});
  // A text with no term comes back untouched, case and all, while a text with replaced terms comes
  // back lowercased.
  EXPECT_EQ(worker.ReplaceTermsWithPlaceholders(u"Plain Text Only"), u"Plain Text Only");
  EXPECT_EQ(worker.ReplacePlaceholdersBack(u"Plain Text Only"), u"Plain Text Only");

  // With a test category set, only that category's terms are looked for.
  testCategoryId = 1;
  WideString prepared = worker.ReplaceTermsWithPlaceholders(u"Open PHOTOSHOP and its Layer Mask Now");
  // Only terms found in this text get a triple. Each triple holds the placeholder at [0] and the
  // English as stored at [1].
  ASSERT_EQ(placeholderTriples.size(), 2u);
  EXPECT_NE(placeholderTriples[0][0], placeholderTriples[1][0]);
  // The test does not rely on the order of the two triples, so it picks each one by its English.
  // Placeholders are lowered because the prepared text is lowercase.
  const WideString ps = LowerAscii(placeholderTriples[0][1] == u"Photoshop" ? placeholderTriples[0][0]
                                                                               : placeholderTriples[1][0]);
  const WideString mask = LowerAscii(placeholderTriples[0][1] == u"Photoshop" ? placeholderTriples[1][0]
                                                                                 : placeholderTriples[0][0]);
  EXPECT_EQ(prepared, u"open " + ps + u" and its " + mask + u" now");  // "Now" is of another category
  // The translator leaves the placeholders; the way back puts the Chinese in.
  EXPECT_EQ(worker.ReplacePlaceholdersBack(u"打开 " + ps + u" 和它的 " + mask + u" Now"),
            u"打开 图像软件 和它的 图层蒙版 now");

  // All categories, and the maker's pairs after the database's.
  testCategoryId = 0;
  // With no category chosen, the terms of every category are searched, and then the maker's
  // scrambled online pairs.
  onlineTermPairs = {{Scrambled("its"), Scrambled("它的")}};
  worker.ReplaceTermsWithPlaceholders(u"Its layer mask now");
  // The triples are rebuilt for this text: "layer mask", "Now" (now from category 2) and "its"
  // from the online pairs, which come last.
  ASSERT_EQ(placeholderTriples.size(), 3u);
  EXPECT_EQ(placeholderTriples[2][1], u"its");
}

TEST_F(Translation, TheHttpInterfaceTranslatesAndFailuresGiveNothing) {
  TtransClass worker;
  // Lines sent together come back as their translations joined with nothing between them, so
  // "hello\nworld" gives the same text as "Hello world".
  EXPECT_EQ(U(worker.TranslateByHttp(u"Hello world")), "你好世界");
  EXPECT_EQ(U(worker.TranslateByHttp(u"hello\nworld")), "你好世界");
  http_.Stop();
  // With the service stopped, the call gives an empty string instead of throwing.
  EXPECT_TRUE(worker.TranslateByHttp(u"Hello").empty());

  // The whole cue table over HTTP, when a test category is chosen.
  cueTable = {{u"1", u"2", u"Hello", u"", u""}};
  // Column 2 of a cue row holds the text and column 3 its translation. With no test category
  // chosen, the call only shows the message and leaves column 3 empty.
  f_->termTranslate();
  EXPECT_EQ(units_->messages, std::vector<std::string>{"请先选中查询库!"});
  EXPECT_TRUE(cueTable[0][3].empty());
}

TEST_F(Translation, BatchesThroughTheTranslatorPage) {
  StartTranslator();
  // Each row is [source, translation]. The blank source in row 1 must have its old translation
  // cleared.
  translationRows = {{u"Hello world", u""}, {u"", u"old"}, {u"Open now", u"old"}, {u"Good line", u"x"}};
  EXPECT_TRUE(f_->translateA2Array());
  // The blank row gets an empty translation; every other row its own.
  EXPECT_EQ(U(translationRows[0][1]), "你好世界");
  EXPECT_EQ(U(translationRows[1][1]), "");
  EXPECT_EQ(U(translationRows[2][1]), "打开现在");
  EXPECT_EQ(U(translationRows[3][1]), "好行");
  EXPECT_FALSE(f_->messagepanel->Visible());
  // All four rows fit one batch, so exactly one post is made.
  EXPECT_EQ(Requests(), 1);
  // A successful request records its time here; APageWithoutTheTranslatorsElements checks the
  // opposite.
  EXPECT_FALSE(lastRequestTime.empty());

  // Nothing to send: no request at all.
  translationRows = {{u"  ", u"a"}, {u"", u"b"}};
  // Rows made only of blanks count as empty, so nothing is posted. The counter stays at 0 of the 2
  // rows.
  f_->translateA2Array();
  EXPECT_EQ(Requests(), 1);
  EXPECT_EQ(translationRows[0][1], u"");
  EXPECT_EQ(f_->messagepanel->Caption(), u" 处理中 0/2");

  // Over 4000 characters: the row that crosses the limit goes with its batch.
  const WideString longRow = WideString(1000, u'x').insert(0, u"one ");
  translationRows.clear();
  // Five rows of 1004 characters each ("one " plus 1000 x). Rows 0 to 3 come to 4016 and cross
  // 4000 with row 3, which still goes with that batch. Rows 4 and 5 make the second batch, so the
  // count rises from 1 to 3.
  for (int i = 0; i < 5; ++i) translationRows.push_back({longRow, u""});
  translationRows.push_back({u"three", u""});
  f_->translateA2Array();
  EXPECT_EQ(Requests(), 3);
  EXPECT_EQ(U(translationRows[5][1]), "三");
  // "one" becomes 一 at the start, and the unknown run of x is kept.
  EXPECT_EQ(U(translationRows[0][1]).rfind("一", 0), 0u);
}

// Far more than a form field usually holds: a row of 7 000 characters (a
// batch of its own) and 200 rows holding 2 000 Chinese characters (one
// batch), through the translator page and through the HTTP interface. The
// page posts them URL-encoded: about 20 KB for the Chinese batch.
TEST_F(Translation, ALongRowAndTwoThousandChineseCharactersThroughThePageAndOverHttp) {
  std::string longRow;
  while (longRow.size() < 7000) longRow += "Hello world, open the line now. ";
  // Cut to exactly 7000 characters, mid-sentence if need be, so this row alone is over the batch
  // limit.
  longRow.resize(7000);
  std::vector<std::string> chinese;
  // Each line is 第, 一 or 二, then 行的中文字幕十字: ten Han characters, then " open", five more.
  for (int i = 0; i < 200; ++i) chinese.push_back("第" + std::string(i % 2 ? "二" : "一") + "行的中文字幕十字 open");
  size_t han = 0;
  // Subtracting the five characters of " open" leaves 10 per line, and 200 lines give 2000.
  for (const auto& line : chinese) han += W(line).size() - 5;
  ASSERT_EQ(han, 2000u);

  StartTranslator();
  translationRows = {{W(longRow), u"old"}};
  for (const auto& line : chinese) translationRows.push_back({W(line), u"old"});
  EXPECT_TRUE(f_->translateA2Array());
  // The long row goes alone. The 200 short rows, about 15 characters each, fit one batch, so there
  // are two posts.
  EXPECT_EQ(Requests(), 2);
  ASSERT_EQ(translationRows.size(), 201u);
  // Expected values come from the same dictionary function the service uses, so the rows must
  // match it exactly.
  EXPECT_EQ(U(translationRows[0][1]), translator::TranslateLine(dict_, longRow));
  EXPECT_EQ(U(translationRows[0][1]).find("Hello"), std::string::npos);
  for (size_t i = 0; i < chinese.size(); ++i)
    ASSERT_EQ(U(translationRows[i + 1][1]), translator::TranslateLine(dict_, chinese[i])) << "row " << i + 1;
  EXPECT_NE(U(translationRows[200][1]).find("打开"), std::string::npos);
  // No answer with status 413 may appear; the roughly 20 KB URL-encoded batch must be accepted.
  EXPECT_EQ(log_.str().find("\" 413 "), std::string::npos) << log_.str().substr(0, 2000);

  // The same texts over the HTTP interface: one request each, the lines'
  // translations joined.
  TtransClass worker;
  // Over HTTP each text is a single request, whatever its length. Requests go from 2 to 4 across
  // these two calls.
  EXPECT_EQ(U(worker.TranslateByHttp(W(longRow))), translator::TranslateLine(dict_, longRow));
  std::string batch, joined;
  for (const auto& line : chinese) {
    // The lines are sent joined by CRLF, and the expected answer is their translations joined with
    // no separator.
    batch += line + "\r\n";
    joined += translator::TranslateLine(dict_, line);
  }
  EXPECT_EQ(U(worker.TranslateByHttp(W(batch))), joined);
  EXPECT_EQ(Requests(), 4);
}

TEST_F(Translation, FrontEndsForCuesAndNames) {
  StartTranslator();
  cueTable = {{u"1", u"2", u"- Hello, world.", u"", u""}, {u"3", u"4", u"--Good line", u"", u""}};
  f_->translateAsubtitle();
  // The busy flag must be back to false once the run has finished.
  EXPECT_FALSE(translatorBusy);
  EXPECT_EQ(translationRows[0][0], u" Hello, world.");  // only the dash goes
  // Only one leading dash is taken off, so "--Good line" keeps one.
  EXPECT_EQ(translationRows[1][0], u"-Good line");
  // Punctuation gets a blank after it.
  EXPECT_NE(U(cueTable[0][3]).find("， "), std::string::npos) << U(cueTable[0][3]);

  // Course rows have eight columns, and only the name in column 0 is translated. The translation
  // is put in brackets before the name, followed by two blanks.
  courseRecords = {{u"Hello World", u"", u"", u"", u"", u"", u"", u""}, {u"Zzzq", u"", u"", u"", u"", u"", u"", u""}};
  f_->translatecoursename();
  EXPECT_EQ(U(courseRecords[0][0]), "[你好世界]  Hello World");

  // With translation switched off nothing changes.
  f_->no_trans_checkbox->SetChecked(true);
  // Taken before the two calls, so the comparison shows that neither one posts anything.
  const int before = Requests();
  subtitleList = {{u"One", u"", u"", u"", u""}};
  // With the check set, neither the video names nor the cues are sent, and subtitleList keeps its
  // text.
  f_->translatevideoname();
  f_->translateAsubtitle();
  EXPECT_EQ(subtitleList[0][0], u"One");
  EXPECT_EQ(Requests(), before);
  EXPECT_FALSE(translatorBusy);
}

TEST_F(Translation, APageWithoutTheTranslatorsElements) {
  StartTranslator();
  // The clear button is there but not the rest: an empty answer after the
  // failure wait, and the time of the last request is kept.
  server_.Page("/half.html", "<html><body><span id=inputdelete>x</span></body></html>");
  f_->fanyiweb->Navigate(W(server_.Url("/half.html")));
  // Waits for a complete document whose clear-button presence matches the argument and which lacks
  // inputoriginal. Requiring READYSTATE_COMPLETE keeps the wait from passing on a document that is
  // still loading.
  auto loaded = [&](bool clearButton) {
    return webtest::PumpUntil([&] {
      if (!f_->fanyiweb->HasDocument() || f_->fanyiweb->ReadyState() != web::READYSTATE_COMPLETE) return false;
      auto doc = f_->fanyiweb->Document();
      return doc.all(u"inputdelete").has_value() == clearButton && !doc.all(u"inputoriginal").has_value();
    });
  };
  ASSERT_TRUE(loaded(true));
  // Cleared so the test can see that the failed call does not set it.
  lastRequestTime.clear();
  // Starts as "stale" to show that the failure overwrites the result with an empty string.
  WideString result = u"stale";
  f_->translateAbatchSentence(u"hello", result);
  EXPECT_TRUE(result.empty());
  EXPECT_TRUE(lastRequestTime.empty());
  // Without the clear button, and with no translator to load it from again,
  // the whole run ends with an error; the translator is free again.
  f_->fanyiweb->Navigate(W(server_.Url("/p.html")));
  ASSERT_TRUE(loaded(false));
  // With the service stopped, the translator page cannot be fetched again.
  http_.Stop();
  translationRows = {{u"hello", u"keep"}};
  // The whole run throws, the row keeps its old translation, and the busy flag and the progress
  // panel are reset.
  EXPECT_THROW(f_->translateA2Array(), std::exception);
  EXPECT_EQ(translationRows[0][1], u"keep");
  EXPECT_FALSE(translatorBusy);
  EXPECT_FALSE(f_->messagepanel->Visible());
}

}  // namespace

namespace {

// Answers the folder chooser with a folder.
void AnswerFolder(const std::string& folder) {
  // The hook sees every modal dialog. Kinds other than the folder chooser get nullopt from it; the
  // chooser gets the folder typed into its edit control and is closed with IDOK. The hook stays
  // set until TearDown clears it.
  ctl::SetDialogAnswerHook([folder](const ctl::ModalDialog& d) -> std::optional<INT_PTR> {
    if (d.kind != ctl::DialogKind::Folder) return std::nullopt;
    SetDlgItemTextW(d.hwnd, ctl::kFolderEditId, rtl::Utf8ToWide(folder).c_str());
    return IDOK;
  });
}

using support::FileBytes;


// Parent folders are made first. The text is written in the ANSI code page in binary mode, so the
// CRLF pairs reach the file byte for byte.
void WriteText(const std::filesystem::path& p, const std::string& utf8) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << std::string(rtl::WideToAnsi(W(utf8)));
}

TEST_F(Translation, FreeTextIsTranslatedLineByLine) {
  StartTranslator();
  // With an empty source memo, nothing is posted and the target memo stays empty.
  f_->transtext_buttonClick(f_);  // nothing to send
  EXPECT_EQ(Requests(), 0);
  EXPECT_EQ(f_->transtext_tmemo->Lines()->Count(), 0);

  // The blank middle line checks that line positions are kept in the output.
  f_->transtext_smemo->SetText(u"Hello world\r\n\r\nGood line");
  f_->transtext_buttonClick(f_);
  // The blank line gets an empty translation; the others their own.
  EXPECT_EQ(f_->transtext_tmemo->Lines()->Count(), 3);
  EXPECT_EQ(U(f_->transtext_tmemo->Lines()->Strings(0)), "你好世界");
  EXPECT_EQ(U(f_->transtext_tmemo->Lines()->Strings(1)), "");
  EXPECT_EQ(U(f_->transtext_tmemo->Lines()->Strings(2)), "好行");

  // The clipboard must hold the target memo's text in the ANSI code page.
  f_->copytext_buttonClick(f_);
  EXPECT_EQ(GetClipboardAnsiText(), rtl::WideToAnsi(f_->transtext_tmemo->Text()));
  // N13Click empties the source memo, and N16Click then pastes the clipboard back into it.
  // N14Click empties the target memo.
  f_->N13Click(f_);
  EXPECT_EQ(f_->transtext_smemo->Lines()->Count(), 0);
  f_->N16Click(f_);  // paste
  EXPECT_EQ(f_->transtext_smemo->Text(), f_->transtext_tmemo->Text());
  f_->N14Click(f_);
  EXPECT_EQ(f_->transtext_tmemo->Lines()->Count(), 0);
}

// What a user types into the source memo, characters outside the program's
// code page among them, is what the translator gets.
TEST_F(Translation, TypedTextOutsideTheCodePageReachesTheTranslatorUnchanged) {
  StartTranslator();
  // The point of the test rests on code page 936, which the accented letters, curly quotes and
  // emoji below lie outside.
  ASSERT_EQ(rtl::GetACP(), 936u);
  // The tab pages holding the memos are brought up, so the clicks land on visible controls.
  f_->MainPageControl->SetActivePage(f_->TabSheet12);
  f_->PageControl4->SetActivePage(f_->TabSheet6);
  // The simulated user waits through f_->Wait, so the form handles its messages between input
  // events.
  journey::User user([this](DWORD ms) { f_->Wait(ms); });
  user.Wait(50);
  const std::u16string first = u"Hello na\u00EFve caf\u00E9 \u00F6l";
  // The emoji lies outside the Basic Multilingual Plane and takes a surrogate pair in UTF-16.
  const std::u16string second = u"\u201Cquoted\u201D world \U0001F600";
  user.Click(journey::Centre(f_->transtext_smemo->Handle()));
  ASSERT_EQ(GetFocus(), f_->transtext_smemo->Handle());
  user.Type(first);
  user.Key(VK_RETURN);
  user.Type(second);
  EXPECT_EQ(f_->transtext_smemo->Text(), first + u"\r\n" + second);
  journey::Screenshot("freetext_typed_wide.png");
  user.Click(journey::Centre(f_->transtext_button->Handle()));
  // Waits through the form's own loop until both translated lines are in.
  ASSERT_TRUE(mainformtest::LoopUntil(f_, [&] { return f_->transtext_tmemo->Lines()->Count() == 2; }));
  // The translator page was given both lines as typed (its text box keeps
  // line feeds).
  auto input = f_->fanyiweb->Document().all(u"inputoriginal");
  ASSERT_TRUE(input);
  // The page's text box joins the lines with a line feed, while the memo uses CRLF.
  EXPECT_EQ(input->value(), first + u"\n" + second);
  EXPECT_EQ(U(f_->transtext_tmemo->Lines()->Strings(0)), translator::TranslateLine(dict_, U(first)));
  EXPECT_EQ(U(f_->transtext_tmemo->Lines()->Strings(1)), translator::TranslateLine(dict_, U(second)));
  // The translator's answer keeps the words it does not know.
  EXPECT_NE(f_->transtext_tmemo->Text().find(u"na\u00EFve caf\u00E9"), WideString::npos);
  EXPECT_NE(f_->transtext_tmemo->Text().find(u"\u00F6l"), WideString::npos);
  EXPECT_NE(f_->transtext_tmemo->Text().find(u"\U0001F600"), WideString::npos);
  EXPECT_NE(f_->transtext_tmemo->Text().find(u"\u4F60\u597D"), WideString::npos);  // "hello"
}

TEST_F(Translation, SubtitleFilesBecomeStyledSrtFiles) {
  StartTranslator();
  // A folder named outside the code page is listed and converted too.
  const std::filesystem::path folder = dir_ / std::filesystem::u8path("subs ß 😀");
  // Three cues in code-page text. The expected SRT numbers its cues from 0, so "1\r\n" in the
  // output starts the second cue.
  WriteText(folder / "a.srt",
            "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello world.\r\n\r\n"
            "2\r\n00:00:03,000 --> 00:00:04,000\r\nGood line!\r\n\r\n"
            "3\r\n00:00:05,000 --> 00:00:06,000\r\nOpen now?\r\n");
  // b.srt has a .vlm twin, so it is listed as already translated and is not written again.
  WriteText(folder / "b.srt", "1\r\n00:00:01,000 --> 00:00:02,000\r\nOne.\r\n");
  // The .vlm file holds the cue in the program's own scrambled form: the times, the English in
  // quel3 and the Chinese in quel4.
  WriteText(folder / "b.vlm", std::string(app::Enc(rtl::WideToAnsi(
                                  u"[quel1]00:00:01,000[/quel1][quel2]00:00:02,000[/quel2][quel3]One.[/quel3][quel4]一。[/quel4]"))));
  // A file in a sub-folder, with a .txt extension; it is still converted, to more/srt/c.srt.
  WriteText(folder / "more" / "c.txt", "1\r\n00:00:01,000 --> 00:00:02,000\r\nTwo.\r\n");
  AnswerFolder((folder).string());

  // Setting the select-all check before choosing the folder makes every listed item come out
  // checked.
  f_->transfile_selectAll_check->SetChecked(true);
  f_->transfile_selectfolder_buttonClick(f_);
  EXPECT_TRUE(f_->transfile_translate_button->Enabled());
  // The sub-folder comes with the timer.
  const DWORD start = rtl::GetTickCount();
  while (f_->transfile_listbox->Items()->Count() < 4 && rtl::GetTickCount() - start < 5000) f_->Wait(20);
  f_->Wait(300);
  std::vector<std::string> items;
  for (int i = 0; i < f_->transfile_listbox->Items()->Count(); ++i) {
    items.push_back(U(f_->transfile_listbox->Items()->Strings(i)));
    EXPECT_TRUE(f_->transfile_listbox->Checked(i)) << i;
  }
  // Folders are named with "\\"; a ".vlm" file is its own twin.
  EXPECT_EQ(items, (std::vector<std::string>{"a.srt", "b.srt  [已翻译]", "b.vlm  [已翻译]", "more\\c.txt"}));
  // The group box caption carries the count of listed files, here 4.
  EXPECT_EQ(U(rtl::AnsiToWide(f_->transfile_groupbox->Caption())), "总计4个");

  // The preview of the program's own file shows its cues.
  f_->transfile_listbox->SetItemIndex(2);
  // Item 2 is b.vlm, and its preview shows the cue's times, English and Chinese in SRT layout.
  f_->transfile_listboxClick(f_);
  EXPECT_NE(U(rtl::AnsiToWide(f_->transfile_memo->Text())).find("00:00:01,000 --> 00:00:02,000\r\nOne.\r\n一。"),
            std::string::npos);

  f_->transfile_translate_buttonClick(f_);
  // Written as UTF-8 with a byte-order mark, whatever the code page.
  const std::string bytes = FileBytes(folder / "srt" / "a.srt");
  // The file must start with the UTF-8 byte-order mark EF BB BF; it is stripped before the text is
  // compared.
  ASSERT_EQ(bytes.rfind("\xEF\xBB\xBF", 0), 0u);
  const std::string out = bytes.substr(3);
  // Every cue's text is wrapped in this font and colour markup.
  const std::string markup = "<font color=2B69A3 face=\"微软雅黑\" size=20>{\\1c&Hffffff}{\\3c&HA50505}";
  // "Hello world." becomes 你好世界。 with a blank after the full stop, and the first cue is numbered
  // 0.
  EXPECT_EQ(out.rfind("0\r\n00:00:01,000 --> 00:00:02,000\r\n" + markup + "你好世界。 </font>\r\n\r\n1\r\n", 0), 0u) << out;
  // The notice follows the text of the middle cue (1 of 0..2).
  const size_t notice = out.find("本字幕为AI机器翻译");
  ASSERT_NE(notice, std::string::npos);
  // The notice sits between the starts of cues 1 and 2, that is, in the middle cue of the three.
  EXPECT_LT(out.find("1\r\n00:00:03,000"), notice);
  EXPECT_GT(out.find("2\r\n00:00:05,000"), notice);
  // ffmpeg reads the file cue for cue, every character whole.
  const auto cues = ffsrt::Read((folder / "srt" / "a.srt").string());
  ASSERT_TRUE(cues.has_value());
  ASSERT_EQ(cues->size(), 3u);
  // The reader returns the first cue at 1000 to 2000 ms with the translated text and its trailing
  // blank.
  EXPECT_EQ((*cues)[0], (ffsrt::Cue{1000, 2000, "你好世界。 "}));  // as written, blank and all
  EXPECT_EQ((*cues)[1].start, 3000);
  EXPECT_EQ((*cues)[1].end, 4000);
  EXPECT_NE((*cues)[1].text.find("本字幕为AI机器翻译"), std::string::npos) << (*cues)[1].text;
  EXPECT_EQ((*cues)[2].start, 5000);
  EXPECT_EQ((*cues)[2].end, 6000);
  // The already translated b.srt gets no new file in the srt folder.
  EXPECT_FALSE(std::filesystem::exists(folder / "srt" / "b.srt"));  // translated before; not overridden
  EXPECT_TRUE(std::filesystem::exists(folder / "more" / "srt" / "c.srt"));

  // The program's own files go, after the question.
  f_->transfile_deletevlm_buttonClick(f_);
  // Only the .vlm file is removed; b.srt stays, and the last message confirms the deletion.
  EXPECT_FALSE(std::filesystem::exists(folder / "b.vlm"));
  EXPECT_TRUE(std::filesystem::exists(folder / "b.srt"));
  EXPECT_EQ(units_->messages.back(), "删除完成");
}

}  // namespace

namespace {

TEST_F(Translation, PagesAreCutIntoRunsAndTags) {
  // Text between tags is trimmed, while inner double blanks are kept. Blank-only text between tags
  // is dropped from the page text, and the unclosed "<i" stays as it is.
  f_->getSentenceFromWebcode(u"<html><body><p>Hello</p>  \r\n<b> big  world </b>tail<i");
  ASSERT_EQ(docRuns.size(), 3u);
  EXPECT_EQ(docRuns[0][0], u"Hello");
  EXPECT_EQ(docRuns[1][0], u"big  world");
  EXPECT_EQ(docRuns[2][0], u"tail");
  // Each run gets its own placeholder at [2]. The page text holds these placeholders where the
  // runs were.
  EXPECT_NE(docRuns[0][2], docRuns[1][2]);
  EXPECT_EQ(docPageText, u"<html><body><p>" + docRuns[0][2] + u"</p><b>" + docRuns[1][2] + u"</b>" + docRuns[2][2] +
                             u"<i");
  // Column 1 holds each run's translation. Replacing back writes "text(translation)" where each
  // placeholder stood.
  for (auto& r : docRuns) r[1] = u"译" + r[0];
  EXPECT_EQ(f_->replacebackDocarray(), u"<html><body><p>Hello(译Hello)</p><b>big  world(译big  world)</b>tail(译tail)<i");
  // Empty input clears both the runs and the page text.
  f_->getSentenceFromWebcode(u"");
  EXPECT_TRUE(docRuns.empty());
  EXPECT_TRUE(docPageText.empty());
}

TEST_F(Translation, WebPagesAreShownAndSavedBilingual) {
  // The database has no terms, so no text of the page is swapped for glossary placeholders.
  MakeGlossary({});
  StartTranslator();
  // The page sits two folders below /docs/, and its links go one and two folders up, plus one
  // absolute link.
  server_.Page("/docs/a/b/page.html",
               "<html><head><meta charset=\"utf-8\"><title>Doc page</title></head><body><p>Hello world</p>"
               "<img src=\"img.png\"><a href=\"../up.html\">Good line</a><a href=\"../../top.html\">x</a>"
               "<a href=\"http://example.org/abs\">y</a></body></html>");
  const std::string base = server_.Url("/docs/");
  // The save check is enabled and set, so the visit also stores the bilingual copy.
  f_->saveDoc_check->SetEnabled(true);
  f_->saveDoc_check->SetChecked(true);
  f_->DocSingleurl_edit->SetText(server_.Url("/docs/a/b/page.html"));
  f_->visitDocweb_buttonClick(f_);
  // Polls for up to 20 s until the translated HTML is there.
  const DWORD start = rtl::GetTickCount();
  while (f_->LastTranslatedHtml().empty() && rtl::GetTickCount() - start < 20000) f_->Wait(50);
  const std::string html = U(f_->LastTranslatedHtml());
  EXPECT_NE(html.find("<p>Hello world(你好世界)</p>"), std::string::npos) << html;
  // Relative addresses are resolved against the page's folder: img.png gives docs/a/b/img.png,
  // ../up.html gives docs/a/up.html, and ../../top.html gives docs/top.html.
  EXPECT_NE(html.find("src=\"" + base + "a/b/img.png\""), std::string::npos) << html;
  EXPECT_NE(html.find("href=\"" + base + "a/up.html\""), std::string::npos) << html;
  EXPECT_NE(html.find("href=\"" + base + "top.html\""), std::string::npos) << html;
  EXPECT_NE(html.find("href=\"http://example.org/abs\""), std::string::npos) << html;  // absolute links stay
  // The translated HTML no longer has a meta tag, so the original charset declaration is gone.
  EXPECT_EQ(html.find("<meta"), std::string::npos);
  // The bilingual page is shown and recorded once with its saved file.
  EXPECT_TRUE(webtest::PumpUntil([&] { return U(f_->Docweb->Document().body().innerText()).find("你好世界") != std::string::npos; }));
  ASSERT_EQ(f_->doccat_listbox->Items()->Count(), 1);
  // The title is a run of the page like any other.
  EXPECT_EQ(f_->doccat_listbox->Items()->Strings(0), "Doc page(Doc page)");
  // The saved file is looked up by the page's address.
  const WideString saved = f_->findaurlincat(W(server_.Url("/docs/a/b/page.html")));
  ASSERT_TRUE(rtl::FileExists(saved)) << U(saved);
  EXPECT_EQ(U(rtl::ExtractFilePath(saved)), (dir_ / "Doc").string() + "\\");

  // Visiting it again shows the saved copy: no second request, no second row.
  const int requests = Requests();
  f_->doccat_listbox->SetItemIndex(0);
  f_->doccat_listboxDblClick(f_);
  // Double-clicking the row loads the saved file, not the web address.
  EXPECT_TRUE(webtest::PumpUntil([&] { return f_->Docweb->LocationURL().find(u"file:") == 0; }));
  // The extra wait gives any late request the time to show up before the count is compared.
  f_->Wait(300);
  EXPECT_EQ(Requests(), requests);
  EXPECT_EQ(f_->doccat_listbox->Items()->Count(), 1);

  // Deleting takes the row and the file.
  f_->doccat_listbox->SetItemIndex(0);
  // N10Click removes both the row and the saved file.
  f_->N10Click(f_);
  EXPECT_EQ(f_->doccat_listbox->Items()->Count(), 0);
  EXPECT_FALSE(rtl::FileExists(saved));
}

}  // namespace

namespace {

std::vector<std::string> ListItems(TWideStrings* s) {
  std::vector<std::string> out;
  for (int i = 0; i < s->Count(); ++i) out.push_back(U(s->Strings(i)));
  return out;
}

// Gives -1 when the text is absent, and SetItemIndex(-1) then leaves nothing selected.
int IndexOf(TWideStrings* s, const std::string& text) {
  for (int i = 0; i < s->Count(); ++i)
    if (U(s->Strings(i)) == text) return i;
  return -1;
}

TEST_F(Translation, TheGlossaryEditorKeepsCategoriesAndTerms) {
  MakeGlossary({});
  auto addCategory = [&](const std::u16string& name) {
    f_->termcat_edit->SetText(name);
    f_->termcat_add_buttonClick(f_);
  };
  auto choose = [&](const std::string& name) {
    f_->termcat_listbox->SetItemIndex(IndexOf(f_->termcat_listbox->Items(), name));
    f_->termcat_listboxClick(f_);
  };
  auto addTerm = [&](const std::u16string& en, const std::u16string& zh) {
    f_->english_term_edit->SetText(en);
    f_->chinese_term_edit->SetText(zh);
    f_->term_add_buttonClick(f_);
  };
  addCategory(u"Excel");
  // The blanks around the name are trimmed before the category is stored.
  addCategory(u" Git ");
  ASSERT_EQ(ListItems(f_->termcat_listbox->Items()), (std::vector<std::string>{"Excel", "Git"}));

  // Missing input, each with its message, and nothing stored.
  struct Check {
    std::u16string en, zh;
    const char* message;
  };
  // With no category selected, the checks fail in order: English missing, Chinese missing, then
  // category missing. Each attempt gives one message and stores nothing.
  f_->termcat_listbox->SetItemIndex(-1);
  for (const Check& c : {Check{u"", u"表", "请先输入术语英文内容!"}, Check{u"sheet", u"", "请先输入术语中文内容!"},
                         Check{u"sheet", u"表", "请先选择类别!"}}) {
    units_->messages.clear();
    addTerm(c.en, c.zh);
    EXPECT_EQ(units_->messages, std::vector<std::string>{c.message});
  }

  // Choosing a category switches on category edit mode and colours the edit field; the cancel
  // below leaves the category still selected.
  choose("Excel");
  EXPECT_TRUE(categoryEditMode);
  EXPECT_EQ(f_->termcat_edit->Color(), TColor(12050924));
  f_->termcat_cancel_buttonClick(f_);
  EXPECT_FALSE(categoryEditMode);
  addTerm(u"worksheet", u"工作表");
  // Surrounding blanks are trimmed. The list shows the newest term first, numbered from 1.
  addTerm(u" formula bar ", u"编辑栏");
  // Newest first, numbered from 1; stored scrambled.
  EXPECT_EQ(ListItems(f_->term_listbox->Items()),
            (std::vector<std::string>{"[1] formula bar >>> 编辑栏", "[2] worksheet >>> 工作表"}));
  // Terms are looked up in their scrambled form, so the plain word is not found.
  EXPECT_FALSE(f_->findifatermexist(u"worksheet"));
  EXPECT_TRUE(f_->findifatermexist(rtl::AnsiToWide(app::Enc("worksheet"))));
  units_->messages.clear();
  // An English term already stored is refused whatever its Chinese text.
  addTerm(u"worksheet", u"另一个");
  EXPECT_EQ(units_->messages, std::vector<std::string>{"术语存在!"});

  // Editing a term.
  f_->term_listbox->SetItemIndex(1);
  // Clicking a term fills the edits and switches on term edit mode. Adding the same English then
  // updates that term and leaves edit mode.
  f_->term_listboxClick(f_);
  EXPECT_EQ(U(f_->english_term_edit->Text()), "worksheet");
  addTerm(u"worksheet", u"工作表格");
  EXPECT_FALSE(termEditMode);
  EXPECT_EQ(ListItems(f_->term_listbox->Items())[1], "[2] worksheet >>> 工作表格");

  // Linking from "all terms" in the other category; a cleared check keeps the link.
  choose("Git");
  EXPECT_EQ(f_->term_listbox->Items()->Count(), 0);
  ASSERT_EQ(f_->allterms_checklistbox->Items()->Count(), 2);
  EXPECT_FALSE(f_->allterms_checklistbox->Checked(0));
  f_->allterms_checklistbox->SetItemIndex(1);
  // Checking an item in the all-terms list links that term to the selected category.
  f_->allterms_checklistbox->SetChecked(1, true);
  f_->allterms_checklistboxClickCheck(f_);
  EXPECT_EQ(ListItems(f_->term_listbox->Items()), std::vector<std::string>{"[1] worksheet >>> 工作表格"});
  f_->allterms_checklistbox->SetItemIndex(1);
  // Clearing the check does not unlink the term: the check comes back set.
  f_->allterms_checklistbox->SetChecked(1, false);
  f_->allterms_checklistboxClickCheck(f_);
  EXPECT_TRUE(f_->allterms_checklistbox->Checked(1));

  // The test category.
  f_->N9Click(f_);
  // N9Click makes the selected category the test category and names it in the test-term edit.
  EXPECT_EQ(testCategoryId, f_->SelectedCategoryId());
  EXPECT_EQ(U(f_->testTerm_edit->Text()), "当前选中的术语库为: Git");

  // Deleting a category takes its terms out of every category.
  choose("Excel");
  // N6Click deletes Excel. worksheet, which was linked to both categories, leaves Git and the
  // all-terms list as well.
  f_->N6Click(f_);
  EXPECT_EQ(ListItems(f_->termcat_listbox->Items()), std::vector<std::string>{"Git"});
  choose("Git");
  EXPECT_EQ(f_->term_listbox->Items()->Count(), 0);
  EXPECT_EQ(f_->allterms_checklistbox->Items()->Count(), 0);
}

TEST_F(Translation, TheMakersGlossaryPairsAreRead) {
  // Two complete pairs, one per line, and a third cut off after its opening tag; only the complete
  // pairs are read.
  server_.Page("/terms.asp", "<html><body>[quel1]AB12[/quel1][quel2]CD34[/quel2]\n[quel1]EF[/quel1][quel2]09[/quel2]"
                             "[quel1]cut off</body></html>");
  f_->termsweb->Navigate(W(server_.Url("/terms.asp")));
  ASSERT_TRUE(webtest::PumpUntil([&] { return onlineTermPairs.size() == 2; }));
  EXPECT_EQ(onlineTermPairs[0], (TWideRow{u"AB12", u"CD34"}));
  EXPECT_EQ(onlineTermPairs[1], (TWideRow{u"EF", u"09"}));
}

}  // namespace

namespace {

// The rows of a select on the test's database, one text a row (cells joined by "|").
std::vector<std::string> DbRows(const std::u16string& sql, const std::u16string& columns) {
  // Works on the command object's shared parameter set, which InitParameterSet resets on each
  // call.
  RSqlSearchParameterControl& r = sqlCommand->SqlSearchParameterNoNav_noLimit;
  sqlCommand->InitParameterSet(u"SqlSearchParameterNoNav_noLimit");
  TSqlCommandClass::SplitToArray(r.columns, columns);
  r.sql = sql;
  // SelectPage fills resultGrid, and each row is read up to the number of columns asked for.
  sqlCommand->SelectPage(r, true);
  std::vector<std::string> out;
  const size_t n = r.columns.size();
  for (const auto& row : sqlCommand->resultGrid) {
    std::string line;
    // Stops at whichever is shorter, the columns asked for or the row, so a short row cannot be
    // read past its end.
    for (size_t i = 0; i < n && i < row.size(); ++i) line += (i ? "|" : "") + U(row[i]);
    out.push_back(line);
  }
  return out;
}

TEST_F(Translation, TheCrawlStaysInTheSiteAndCollectsItsTerms) {
  MakeGlossary({});
  const std::string root = server_.Url("/site/");
  // Links of a page four folders down resolve against its folders.
  const WideString page = W(root + "a/b/c/page.html");
  // Six links against a page in a/b/c/: three relative ones going up, one three folders up, one
  // absolute link to another host, and an anchor.
  f_->filterlinksfromawebpage(u"<a href=\"x.html\"><a href=\"../y.html\"><a href=\"../../z.html\">"
                              u"<a href=\"../../../w.html\"><a href=\"http://other.example/q.html\"><a href=\"#top\">",
                              page);
  std::vector<std::string> links;
  for (const WideString& l : f_->PageLinks()) links.push_back(U(l));
  // Each "../" drops one folder, so "../../../w.html" from a/b/c/ resolves to the site root. The
  // anchor is resolved like a file.
  EXPECT_EQ(links, (std::vector<std::string>{root + "a/b/c/x.html", root + "a/b/y.html", root + "a/z.html",
                                             root + "w.html", "http://other.example/q.html",
                                             root + "a/b/c/#top"}));
  // Queued: the four inside the site; not the outside one nor the anchor.
  EXPECT_EQ(DbRows(u"select * from weblinks order by weblink", u"weblink,finished").size(), 4u);

  // A whole crawl from the start page: it ends when every queued page is visited.
  server_.Page("/site/index.html", "<html><body><a href=\"p1.html\">1</a><a href=\"missing.html\">2</a>"
                                   "<a href=\"http://other.example/\">o</a></body></html>");
  // Terms are read from data-title on elements of class "item term" and "itemx", and "Mask " is
  // stored trimmed.
  server_.Page("/site/p1.html", "<html><body><div class=\"item term\" data-title=\"Layer\">x</div>"
                                "<span class=\"itemx\" data-title=\"Mask \">y</span>"
                                "<a href=\"index.html\">back</a></body></html>");
  // Button1Click starts the crawl from the site's start page.
  f_->Button1Click(f_);
  // Polls for up to 40 s until no queued link is left unfinished.
  const DWORD start = rtl::GetTickCount();
  while (rtl::GetTickCount() - start < 40000 &&
         !DbRows(u"select * from weblinks where finished=0", u"weblink").empty())
    f_->Wait(100);
  EXPECT_TRUE(DbRows(u"select * from weblinks where finished=0", u"weblink").empty());
  EXPECT_TRUE(server_.WasRequested("/site/p1.html"));
  // The missing page is requested too, and it still counts as visited, since the queue empties.
  EXPECT_TRUE(server_.WasRequested("/site/missing.html"));
  EXPECT_EQ(DbRows(u"select * from webterm order by termE", u"termE"), (std::vector<std::string>{"Layer", "Mask"}));
  EXPECT_EQ(U(rtl::AnsiToWide(f_->infomemo->Text())), "等待处理的连接数量为0个");
}

}  // namespace

namespace {

TEST_F(Translation, HelpPagesGiveTermPairs) {
  struct Case {
    const char* what;
    std::u16string text;
    std::vector<TWideRow> rows;
  };
  const WideString url = u"file:///p.htm";
  // Rows are [Chinese, English, page address]. In a menu path, only the first step carries the
  // address. An empty or missing Chinese step is given with an arrow before 打开, as the last path
  // case shows.
  const Case cases[] = {
      {"no opening quote", u"只有”(Only)", {}},
      {"one pair", u"选择“ 文件 ”( File )菜单", {{u"文件", u"File", url}}},
      {"two pairs", u"“打开”(Open)和“保存”(Save)", {{u"打开", u"Open", url}, {u"保存", u"Save", url}}},
      {"empty quotation ends the page", u"“”(Empty)“打开”(Open)", {}},
      {"a menu path", u"“文件 &gt; 打开”(File &gt; Open)",
       {{u"文件", u"File", url}, {u"打开", u"Open", u""}}},
      {"a path with an empty first step", u"“ &gt; 打开”(File &gt; Open &gt; Now)",
       {{u"---> 打开", u"File", url}, {u"打开", u"Open", u""}, {u"---> 打开", u"Now", u""}}},
      {"no closing parenthesis", u"“打开”(Open", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TMainform::ScanTermPairs(c.text, url), c.rows) << c.what;
}

TEST_F(Translation, TheDataToolsFillAndChangeTheirTables) {
  MakeGlossary({});
  StartTranslator();
  // Collecting: the saved help pages of a folder, each term once.
  const std::filesystem::path pages = dir_ / "help";
  // The help pages are written in the code page. 打开/Open is on both pages yet is expected once. Of
  // the pair with a quoted "hi" and the 新建 pair after it, nothing is expected in the table.
  WriteText(pages / "a.htm", "<html><head><meta charset=\"gbk\"></head><body><p>点击“打开”(Open)。</p>"
                             "<p>“文件 &gt; 保存”(File &gt; Save)</p></body></html>");
  WriteText(pages / "b.htm", "<html><head><meta charset=\"gbk\"></head><body><p>“打开”(Open) “引号”(Say \"hi\") "
                             "“新建”(New)</p></body></html>");
  // The folder chooser that Button2Click opens is answered with the help folder.
  AnswerFolder(pages.string());
  f_->Button2Click(f_);
  // Polls for up to 20 s until three rows are there, then waits 500 ms more so any surplus row
  // would be seen.
  const DWORD start = rtl::GetTickCount();
  while (rtl::GetTickCount() - start < 20000 && DbRows(u"select * from MAYA", u"termE").size() < 3) f_->Wait(100);
  f_->Wait(500);
  EXPECT_EQ(DbRows(u"select * from MAYA order by termE", u"termE,termC"),
            (std::vector<std::string>{"File|文件", "Open|打开", "Save|保存"}));

  // The course-site tables get their Chinese columns.
  RSqlSearchParameterControl r;
  r.useMainConnection = true;
  // One category row and one item row go in, with their English only.
  for (const char16_t* sql : {u"insert into lyndacat (id, catname) values (1, 'Hello world')",
                              u"insert into lyndaitem (id, itemname, intro) values (5, 'Good line', 'Open now')"}) {
    r.sql = sql;
    sqlCommand->ExecSql(r);
  }
  // Button4Click fills the _ch columns with the dictionary translations of the name and intro
  // columns.
  f_->Button4Click(f_);
  EXPECT_EQ(DbRows(u"select * from lyndacat", u"catname,catname_ch"), std::vector<std::string>{"Hello world|你好世界"});
  EXPECT_EQ(DbRows(u"select * from lyndaitem", u"itemname_ch,intro_ch"), std::vector<std::string>{"好行|打开现在"});

  // Scrambling a glossary table in place.
  r.sql = u"insert into term1 (id, termE, termC) values (3, 'layer', '图层')";
  // The row goes in unscrambled. Button6Click then rewrites both columns with app::Enc in place.
  sqlCommand->ExecSql(r);
  f_->Button6Click(f_);
  EXPECT_EQ(DbRows(u"select * from term1", u"termE,termC"),
            std::vector<std::string>{std::string(app::Enc("layer")) + "|" + std::string(app::Enc(rtl::WideToAnsi(u"图层")))});
}

}  // namespace
