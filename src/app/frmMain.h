// The main window: every control of the program, the state its workflows
// share, start-up and activation, and the browser toolkit as its methods.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "app/fileUnit.h"
#include "app/transUnit.h"
#include "app/toolkit/messagepump.h"
#include "app/toolkit/toolkit.h"
#include "classlib/CheckLst.h"
#include "classlib/ComCtrls.h"
#include "classlib/Dialogs.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "classlib/StdCtrls.h"
#include "classlib/WebBrowser.h"
#include "database/sqlUnit.h"
#include "platform/rtl/codepage.h"
#include "playback/DSKit.h"
#include "unicode/UcCheckLst.h"
#include "unicode/UcComCtrls.h"
#include "unicode/UcExtCtrls.h"
#include "unicode/UcMenus.h"
#include "unicode/UcStdCtrls.h"

class TSkinData;

// A table: rows of wide-string cells.
using TWideRow = std::vector<WideString>;
using TWideTable = std::vector<TWideRow>;

// Where the outside services are. Each address comes from an environment
// variable when it is set and otherwise names the project's own services on
// this machine:
//   TESSIVO_MAKER_URL       (default http://127.0.0.1:<TESSIVO_MAKER_PORT or 18730>)
//   TESSIVO_TRANSLATOR_URL  (default http://127.0.0.1:<TESSIVO_TRANSLATOR_PORT or 18731>/)
//   TESSIVO_COURSE_SITE_URL (default https://localhost:<TESSIVO_COURSE_PORT or 18732>)
//   TESSIVO_DOC_SITE_URL    (the documentation site the crawl stays in;
//                            default <maker>/help/, start page index.html)
struct TServiceAddresses {
  WideString makerSite;       // scheme, host and port, no trailing slash
  WideString translatorPage;  // the web translator's start page
  WideString courseSite;
  WideString docSiteRoot, docSiteStart;
  static TServiceAddresses FromEnvironment();
};

// What a node of the course tree stands for.
struct TTreeViewData {
  bool IsFolder = false;
  WideString Id, ParentId, Caption, Url;
  int Level = 0;
  WideString Info;
};


class TMainform : public TForm {
  TESS_CLASS(TMainform, TForm)
 public:
  explicit TMainform(TComponent* owner);
  ~TMainform() override;

  // ---- handlers of the form
  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void WriteAppNameToReg();
  static bool IsWin64();
  void termcat_listboxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void term_listboxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void srt_ListboxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void doccat_listboxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void initialtimerTimer(TObject* Sender);
  // the video window's menu and the graph's end
  void N1Click(TObject* Sender);
  void N2Click(TObject* Sender);
  void FilterGraphGraphComplete(TFilterGraph* Sender, HRESULT Result, IBaseFilter* Renderer);

  // ---- local video folders
  WideString selectAfolder();
  void getlocalfile(const WideString& folder, const WideString& extensions, bool flag);
  void getlocalVideo(const WideString& folder);
  void load_video_buttonClick(TObject* Sender);
  void sortfile(const WideString& folder);
  static bool tryNumber(const WideString& text);
  // A local entry of subtitleList for a video file (5 cells).
  static TWideRow LocalSubtitleEntry(const WideString& name, const WideString& videoPath);
  // The local entries of subtitleList in the subtitle list and the player's combo box.
  void ShowLocalSubtitleEntries();

  // ---- playback with subtitles
  void playvideo_buttonClick(TObject* Sender);
  void playfile();
  void pausevideo_buttonClick(TObject* Sender);
  void VideoWindow1Click(TObject* Sender);
  void fontsize_up_bottomClick(TObject* Sender);
  void fontsize_down_bottomClick(TObject* Sender);
  void prevideo_buttonClick(TObject* Sender);
  void nextvideo_buttonClick(TObject* Sender);
  void video_ListboxClick(TObject* Sender);
  void srtComboboxChange(TObject* Sender);
  void Playvideoandsrt(int videoIndex, int subtitleIndex);
  // Reads a local entry's subtitle file (".vlm" first, else ".srt") into
  // cueTable; false when it has none that can be read (a file whose text
  // cannot be told is said so in a message).
  static bool LoadLocalSubtitle(const TWideRow& entry);
  // A local entry of the subtitle list ("[点击播放]") played: through the
  // video list when the video is in it, else on its own.
  void PlayLocalEntry(const TWideRow& entry);
  // The notice that a video has no subtitle; no cue of another video stays.
  void ShowNoSubtitleNotice();
  // The video at path plays, its name in the status line.
  void StartVideo(const WideString& path, const WideString& name);
  void subtitlewebDocumentComplete(TObject* Sender, void* pDisp, const WideString& url);
  void subtitleweb1DocumentComplete(TObject* Sender, void* pDisp, const WideString& url);
  void VideoTrackbarTimer(TObject* Sender, DWORD CurrentPos, DWORD StopPos);
  static void getSrtTime(const WideString& text, WideString& hours, WideString& minutes, WideString& seconds,
                         WideString& milliseconds);
  static int compareSrtTime(const WideString& a, const WideString& b);

  // ---- the course catalogue
  void course_radio1Click(TObject* Sender);
  void course_radio2Click(TObject* Sender);
  void course_radio3MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void intial_timerTimer(TObject* Sender);
  void searchCourse_buttonClick(TObject* Sender);
  static bool checkifallnumbercharacter(const AnsiString& text);
  void courseWebDocumentComplete(TObject* Sender, void* pDisp, const WideString& url);
  void filterCourse(const WideString& text);
  void filtersubCourse(const WideString& text);
  void filterSrtfromHtml(const WideString& text);
  void videowebDocumentComplete(TObject* Sender, void* pDisp, const WideString& url);
  void createTreeviewFromArray(TUcTreeView* tree, bool reset);
  void courseTreeviewClick(TObject* Sender);
  void N5Click(TObject* Sender);
  void updateitwebDocumentComplete(TObject* Sender, void* pDisp, const WideString& url);
  void updateit(const WideString& text);
  void infowebDocumentComplete(TObject* Sender, void* pDisp, const WideString& url);
  void fetchinfo(const WideString& text);
  // Button5Click and createnewaccount_buttonClick: the maker's page for
  // member accounts in the system's browser.
  void Button5Click(TObject* Sender);
  void createnewaccount_buttonClick(TObject* Sender);
  void OpenShopPage();
  void openLoginpanel_buttonClick(TObject* Sender);
  void Button7Click(TObject* Sender);

  // ---- the course site: sign-in and course pages
  void BuildCourseSite();
  void Lyndalogin_buttonClick(TObject* Sender);
  void startloginLynda();
  void LyndawebDocumentComplete(TObject* Sender, void* pDisp, const WideString& url);
  void lyndatimerTimer(TObject* Sender);
  // True when the browser is signed in; drives the next sign-in step otherwise.
  bool lyndalogin(const WideString& page, const WideString& cardNumber, const WideString& pin);
  void lyndalogintimerTimer(TObject* Sender);
  void Button3Click(TObject* Sender);
  void lyndacoursewebDocumentComplete(TObject* Sender, void* pDisp, const WideString& url);
  void getlynda_course_fromwebpage(TWebBrowser* browser);
  // The course page's markup into the subtitle list (the reading of the above).
  void ReadCoursePage(WideString markup);
  // Reads the transcript into the cues; returns the page's video address.
  WideString filtercode_get_VideoandSrt(const WideString& markup);
  static WideString transtime(const WideString& seconds);
  void try_linkedin_buttonClick(TObject* Sender);
  void srt_ListboxClick(TObject* Sender);
  // How long one sign-in attempt may take before it is given up.
  DWORD signInLimitMs = 60000;

  // ---- the web translator
  void translateAbatchSentence(const WideString& text, WideString& result);
  // True when every batch sent came back with a translation. A blank row
  // gets an empty translation and is not sent.
  bool translateA2Array();
  // Hands the lines of transresult_memo to cell 1 of the given rows, in order.
  void readbackTranslatedSubtitle(const std::vector<size_t>& rows);
  // Marks a run that drives the translator page: translatorBusy is set for
  // its length and given back, and the progress panel hidden, however the
  // run ends (exceptions included).
  class TranslatorRun {
   public:
    explicit TranslatorRun(TMainform& form);
    ~TranslatorRun();
    TranslatorRun(const TranslatorRun&) = delete;
    TranslatorRun& operator=(const TranslatorRun&) = delete;

   private:
    TMainform& form_;
    bool wasBusy_;
  };
  // True when the translator page shows its clear button, input box and result.
  bool TranslatorPageReady();
  // How long a reloaded translator page is waited for.
  static constexpr DWORD kTranslatorReloadMs = 15000;
  // True unless a batch came back without a translation.
  bool translateAsubtitle();
  void translatecoursename();
  void translatevideoname();
  void fanyiwebNewWindow2(TObject* Sender, const WideString& url, bool& Cancel);
  void termTranslate();
  void translatetimerTimer(TObject* Sender);

  // ---- glossary editor
  void termcat_listboxClick(TObject* Sender);
  void switchcatbutton(bool on);
  void termcat_add_buttonClick(TObject* Sender);
  void termcat_cancel_buttonClick(TObject* Sender);
  void N6Click(TObject* Sender);
  void N9Click(TObject* Sender);
  void refreshTermslistbox(int categoryId);
  void term_listboxClick(TObject* Sender);
  void switchtermbutton(bool on);
  void term_add_buttonClick(TObject* Sender);
  void term_cancel_buttonClick(TObject* Sender);
  void N26Click(TObject* Sender);
  void N7Click(TObject* Sender);
  void allterms_checklistboxClickCheck(TObject* Sender);
  bool findifatermexist(const WideString& scrambledEnglish);
  WideString findlastitem(const WideString& table, const WideString& column, const WideString& condition,
                          const WideString& orderColumn);
  void testTerm_buttonClick(TObject* Sender);
  void select_lobalsubtitle_forterm_buttonClick(TObject* Sender);
  void usecurrentsubtitle_asterms_buttonClick(TObject* Sender);
  void showSubtitlearrayInterms();
  void termswebDocumentComplete(TObject* Sender, void* pDisp, const WideString& url);
  // The selected category's and term's ids (-1 when none is selected).
  int SelectedCategoryId() const;
  int SelectedTermId() const;

  // ---- free-text translation
  void transtext_buttonClick(TObject* Sender);
  void copytext_buttonClick(TObject* Sender);
  void N16Click(TObject* Sender);
  void N13Click(TObject* Sender);
  void N18Click(TObject* Sender);
  void N22Click(TObject* Sender);
  void N14Click(TObject* Sender);
  void N20Click(TObject* Sender);
  void N24Click(TObject* Sender);

  // ---- subtitle-file conversion
  void transfile_selectfolder_buttonClick(TObject* Sender);
  void refresh_transfile_listbox(const WideString& folder, const WideString& base);
  void refresh_transfile_listbox_timerTimer(TObject* Sender);
  void transfile_translate_buttonClick(TObject* Sender);
  void transfile_selectAll_checkClick(TObject* Sender);
  void transfile_listboxClick(TObject* Sender);
  void transfile_deletevlm_buttonClick(TObject* Sender);
  // The styled SRT text of the cue table, with the notice at the middle cue.
  WideString StyledSrtText(const WideString& contact) const;

  // ---- web-page translation and saved documents
  void visitDocweb_buttonClick(TObject* Sender);
  void docweb_visit(const WideString& url);
  WideString findaurlincat(const WideString& url);
  void DocwebDocumentComplete(TObject* Sender, void* pDisp, const WideString& url);
  void getSentenceFromWebcode(const WideString& html);
  static WideString createrandomReplaceWord();
  static bool findIfarandomstringExist(const WideString& word);
  void translateDocarray();
  WideString replacebackDocarray();
  static WideString getrandomfilename();
  void adddoccat(const WideString& title, const WideString& url, const WideString& localaddress, int upid);
  void doccat_listboxDblClick(TObject* Sender);
  void N10Click(TObject* Sender);
  void N12Click(TObject* Sender);
  void savwebas_buttonClick(TObject* Sender);
  void DocwebBeforeNavigate2(TObject* Sender, void* pDisp, const WideString& url, bool& Cancel);
  void DocwebStatusTextChange(TObject* Sender, const WideString& text);
  void DocwebNewWindow2(TObject* Sender, const WideString& url, bool& Cancel);
  const WideString& LastTranslatedHtml() const { return lastTranslatedHtml_; }

  // ---- documentation-site crawl
  void Button1Click(TObject* Sender);
  void naviLinkWeb(const WideString& url);
  void crawlTimerTimer(TObject* Sender);
  // The deepest nesting of page handlers the crawl has reached (1 when each
  // page's handler returned before the next page's ran).
  int CrawlDeepestNesting() const { return crawlDeepest_; }
  void LinkswebDocumentComplete(TObject* Sender, void* pDisp, const WideString& URL);
  void filtertermsfromawebpage(const WideString& html);
  void filterlinksfromawebpage(const WideString& html, const WideString& pageUrl);
  const std::vector<WideString>& PageLinks() const { return pageLinks_; }

  // ---- data-preparation tools
  void Button2Click(TObject* Sender);
  void pubwebDocumentComplete(TObject* Sender, void* pDisp, const WideString& url);
  // The Chinese/English term pairs of a help page's text, with its address.
  static TWideTable ScanTermPairs(const WideString& pageText, const WideString& url);
  void Button4Click(TObject* Sender);
  void translateAtable(const WideString& table, const WideString& key, const WideString& target,
                       const WideString& source);
  void Button6Click(TObject* Sender);
  void enctable(const WideString& table, const WideString& columns);

  // ---- video download
  void downloadvideo_buttonClick(TObject* Sender);
  static WideString getFilernamefromUrl(const WideString& url, const WideString& extension);
  // The cue table as SRT text with its English lines, cues numbered from 1.
  WideString SrtExportText() const;

  // ---- member login
  void createRandomNumberImage(TImage* picture);
  WideString randomCharacterForOnlineInfoEncode();
  void LoadLoginPage();
  // The login form page for a substitution code.
  WideString LoginPageText(const WideString& rancode) const;
  void loginButtonClick(TObject* Sender);
  void loginwebDocumentComplete(TObject* Sender, void* pDisp, const WideString& url);
  WideString loginanalyse(const WideString& page, TMemo* status);
  static WideString replacebackinfo(const WideString& text);
  void afterQZlogin();
  void loadini();
  void memberlogin_buttonClick(TObject* Sender);
  void showVelmorapanel();
  void cancelbuttonClick(TObject* Sender);
  void coursepageChange(TObject* Sender);
  void VelmorapanelResize(TObject* Sender);
  // The program's folder, where the account file and the saved documents
  // are kept (the executable's folder; tests may point it elsewhere).
  void SetProgramFolder(const WideString& folder) { programFolder_ = folder; }
  WideString AccountFilePath() const { return programFolder_ + u"CGsetting.ini"; }

  // Lists filled from the database at creation.
  void refreshTermscatlistbox();
  void refresh_doccatlistbox();

  // ---- the browser toolkit
  void Wait(DWORD ms) { toolkit_.Wait(ms); }
  WideString getwebcode(TWebBrowser* b) { return toolkit_.getwebcode(b->Browser()); }
  WideString getpurewebcode(TWebBrowser* b) { return toolkit_.getpurewebcode(b->Browser()); }
  bool ifawebelementexists(TWebBrowser* b, const WideString& id) { return toolkit_.ifawebelementexists(b->Browser(), id); }
  void controlweb(TWebBrowser* b, const WideString& id, const WideString& action, const WideString& text) {
    toolkit_.controlweb(b->Browser(), id, action, text);
  }
  void sendclick(int x, int y) { toolkit_.sendclick(x, y); }
  void mouseclick(int x, int y) { toolkit_.mouseclick(x, y); }
  void sendpaste() { toolkit_.sendpaste(); }
  void loadhtml(TWebBrowser* b, const WideString& html) { toolkit_.loadhtml(b->Browser(), html); }
  void loadhtmlInBackground(TWebBrowser* b, const WideString& html) { toolkit_.loadhtmlInBackground(b->Browser(), html); }
  void LoadStream(TWebBrowser* b, std::string_view bytes, UINT codePage = 0) { toolkit_.LoadStream(b->Browser(), bytes, codePage); }
  // Brings the program's window (the main window) in front of every window.
  void setAppFront() {
    toolkit_.SetApplicationWindow(Handle());
    toolkit_.setAppFront();
  }
  static WideString gettitle(const WideString& html) { return app::BrowserToolkit::gettitle(html); }
  static WideString getlyndaclass(const WideString& html) { return app::BrowserToolkit::getlyndaclass(html); }
  static bool testHtmlFinished(const WideString& html) { return app::BrowserToolkit::testHtmlFinished(html); }
  static WideString gettextFromWebcode(const WideString& html) { return app::BrowserToolkit::gettextFromWebcode(html); }
  static WideString savetoDoc(const WideString& path, const WideString& text) { return app::BrowserToolkit::savetoDoc(path, text); }

  const TServiceAddresses& Addresses() const { return addresses_; }
  // Activations seen so far (the first one starts the program's pages).
  int ActivationCount() const { return activations_; }

  // ---- controls
  TPageControl* MainPageControl;
  TTabSheet *TabSheet18, *TabSheet1, *TabSheet11, *TabSheet12, *TabSheet3, *TabSheet4;
  // catalogue page
  TGroupBox* catalogueGroupbox;
  TRadioButton *course_radio1, *course_radio2, *course_radio3, *course_radio4;
  TEdit* searchCourse_edit;
  TComboBox* searchNumcombo;
  TButton* searchCourse_button;
  TMemo* videodownloadmemo;
  TGroupBox* catGroupbox;
  TUcTreeView* courseTreeview;
  TPopupMenu* treepop;
  TSkinData* SkinData1;  // the program's skin, on
  TMenuItem* N5;
  TGroupBox* linkedin_switch_group;
  TButton *openLoginpanel_button, *try_linkedin_button, *createnewaccount_button, *Button7;
  TGroupBox* videoGroupbox;  // the subtitle list
  TUcListBox* srt_Listbox;
  TGroupBox* translateGroupbox;
  TGroupBox* localvideoGroupbox;
  TUcListBox* video_Listbox;
  TPanel* load_video_button;
  TPageControl* coursepage;
  TTabSheet *TabSheet19, *TabSheet7, *TabSheet10;
  TPageControl* editpage;
  TTabSheet *termsSheet, *termtestSheet;
  TGroupBox *lyndaloginGroupbox, *lyndacourseGroupbox;
  TButton* Button5;
  TWebBrowser* Lyndaweb;
  TPanel* lyndapanel;
  TEdit *lyndaname, *lyndapassword;
  TButton *Lyndalogin_button, *Button3;
  TLabel* lyndalogininfolabel;
  TUcListBox* termcat_listbox;
  TUcListBox* term_listbox;
  TGroupBox* termcatGroupbox;
  TUcEdit *termcat_edit, *english_term_edit, *chinese_term_edit, *testTerm_edit;
  TButton *termcat_add_button, *termcat_cancel_button, *term_add_button, *term_cancel_button;
  TPageControl* termpages;
  TTabSheet *termlistSheet, *alltermsSheet;
  TCheckListBox* allterms_checklistbox;
  TUcPopupMenu *termcatpop, *term_pop;
  TMemo* termedit_src_memo;
  TButton *testTerm_button, *select_lobalsubtitle_forterm_button, *usecurrentsubtitle_asterms_button;
  TPageControl* PageControl2;
  TTabSheet *TabSheet13, *TabSheet15, *TabSheet2, *TabSheet5;
  TWebBrowser* fanyiweb;
  TUcMemo* transresult_memo;
  TMemo* infomemo;
  TCheckBox *no_trans_checkbox, *ai_checkbox;
  TMemo* testmemo;
  TWebBrowser *updateitweb, *courseWeb, *subtitleweb, *subcourseweb, *videoweb, *infoweb, *loginweb, *downloadweb,
      *lyndacourseweb, *termsweb, *Linksweb, *pubweb, *subtitleweb1;
  // player page
  TFilterGraph* FilterGraph;
  TVideoWindow* VideoWindow1;
  TPopupMenu* videoppop;
  TMenuItem *N1, *N2;
  TDSTrackBar* VideoTrackbar;
  TUcMemo* srtMemo;
  TButton *fontsize_up_bottom, *fontsize_down_bottom;
  TButton *playvideo_button, *pausevideo_button, *nextvideo_button, *prevideo_button, *downloadvideo_button;
  TComboBox* srtCombobox;
  TCheckBox *chinese_subtitle_check, *english_subtitle_check;
  // documents page
  TEdit* DocSingleurl_edit;
  TButton* visitDocweb_button;
  TPageControl* PageControl3;
  TTabSheet *TabSheet8, *TabSheet14;
  TWebBrowser* Docweb;
  TListBox* doccat_listbox;
  TCheckBox* saveDoc_check;
  TButton* savwebas_button;
  TSaveDialog* savedocdialog;
  TPopupMenu* docpop;
  TMenuItem *N10, *N12;
  TButton* Button1;
  TButton *Button2, *Button4, *Button6;
  TMemo* mayamemo;
  // text translation page
  TPageControl* PageControl4;
  TTabSheet *TabSheet6, *TabSheet16;
  TGroupBox* transtext_group;
  TUcMemo *transtext_smemo, *transtext_tmemo;
  TButton *transtext_button, *copytext_button;
  TPopupMenu *transtext_spop, *transtext_tpop;
  TGroupBox* transfile_groupbox;
  TButton *transfile_selectfolder_button, *transfile_translate_button, *transfile_deletevlm_button;
  TUcCheckListBox* transfile_listbox;
  TCheckBox *transfile_selectAll_check, *transfile_override_checkbox;
  TMemo* transfile_memo;
  TWebBrowser* sponserWeb;
  TWebBrowser* updateweb;
  TPanel* bottompanel;
  TUcMemo* intromemo;
  TButton* memberlogin_button;
  TUcMemo* localvideomemo;
  TUcPanel* messagepanel;
  // the member panel
  TPanel* Velmorapanel;
  TPanel* LoginPanel;
  TImage* logoImage;
  TLabel *loginTitleLabel, *usernameLabel, *passwordLabel;
  TEdit *username_edit, *password_edit, *verify_Edit;
  TImage* verifyimage;
  TButton *loginButton, *cancelbutton;
  TCheckBox* saveAccount;
  TMemo* loginStatusMemo;
  TTimer *VideoTimer, *subtitletimer, *tanslatetimer, *translatetimer, *initialtimer, *intial_timer, *lyndatimer,
      *lyndalogintimer, *refresh_transfile_listbox_timer;

  // The browser controls in the order they were made.
  const std::vector<TWebBrowser*>& Browsers() const { return browsers_; }

 private:
  void BuildControls();
  // One builder for each page of the window, in the order the pages stand.
  void BuildPageTabs();
  void BuildCataloguePage();
  void BuildCoursePage();
  void BuildPlayerPage();
  void BuildDocumentTab();
  void BuildTextTab();
  void BuildMakerPages();
  void BuildSkin();
  void BuildLoginPanel();
  void BuildTextTranslation();
  void BuildSubtitleFiles();
  void BuildDocumentPage();
  void BuildGlossaryEditor();
  void BuildDataTools();
  bool SendBatch(TtransClass& worker, const WideString& batch, const WideString& progress,
                 const std::vector<size_t>& rows);
  // A translator page without its elements is loaded again, once a run.
  void EnsureTranslatorPage();
  void TranslateNames(TWideTable& table);
  TWebBrowser* MakeBrowser(TWinControl* parent, const char* name);
  void RightButtonSelects(TObject* sender, TMouseButton button, int x, int y);
  void FillList(TCustomListBox* list, std::u16string_view sql, std::u16string_view columns, size_t nameCell, TSpareGrid grid);

  TServiceAddresses addresses_;
  // Waits handle the queue as the application's own loop does (its dialog
  // keys among it).
  app::WindowMessagePump pump_{[] {
                                 if (Application) Application->ProcessMessages();
                               },
                               [] {
                                 // A browser event's error is shown as a window message's is.
                                 if (!Application) throw;
                                 Application->HandleException(Application);
                               }};
  app::BrowserToolkit toolkit_{pump_};
  std::vector<TWebBrowser*> browsers_;
  int activations_ = 0;
  WideString programFolder_;
  std::vector<WideString> pendingFolders_;
  WideString currentDocUrl_, lastTranslatedHtml_, docStatusText_;
  WideString crawlAddress_;
  WideString crawlNext_;  // the page the crawl loads next
  TTimer* crawlTimer_ = nullptr;
  bool crawlRenavigatePending_ = false;
  DWORD crawlRenavigateFrom_ = 0;
  int crawlDepth_ = 0, crawlDeepest_ = 0;
  bool pageBusy_ = false;  // pubweb loads and reads one help page
  bool updateNoticeShown_ = false;
  bool translatorReloaded_ = false;  // this run has loaded the translator page again
  std::vector<WideString> pageLinks_, pageTerms_;  // sub-folders of the conversion list still to list
  std::vector<std::unique_ptr<TTreeViewData>> treeData_;
  bool LyndaloginStep(const WideString& page, const WideString& cardNumber, const WideString& pin);
  bool inLyndalogin_ = false, lyndaloginDropped_ = false;
  DWORD signInStarted_ = 0;
  int lyndawebLoads_ = 0, submitLoads_ = 0;  // pages Lyndaweb completed; the count when the card form went
};

extern TMainform* Mainform;

// ---- the unit's shared state
extern std::unique_ptr<TSqlCommandClass> sqlCommand;
extern std::unique_ptr<TfileClass> accountFile;
extern TWideTable courseRecords, subCourseRecords, subtitleList, cueTable;
extern WideString currentVideoPath;
extern bool videoPaused;
extern int currentVideoIndex;
extern bool graphLoaded;
extern TWideTable localFileRecords, localFolderRecords, localVideoRecords;
extern TWideTable docRuns;
extern WideString docPageText;
extern int setValueWait, pollWait, failureWait, baseGap;
extern WideString lastRequestTime;
extern int requestCounter;
extern TWideTable translationRows;
extern bool translatorBusy;
extern int waitDots;
extern std::array<WideString, 2> webActions;
extern std::array<WideString, 3> subtitleSources;
extern bool memberLoggedIn;
extern int memberLevel;
extern bool courseSiteSignedIn;
extern bool signInRequested;
extern int signInStep;
extern bool rebuildTreeRoots;
extern bool categoryEditMode, termEditMode;
extern int testCategoryId;
extern std::array<std::array<char16_t, 4>, 4> substitutionTable;
extern int verifyNumber;
extern WideString verifyText;
extern int loginPageLoads;
extern bool coursePageExpected, previewMode;
extern WideString downloadFolder;
extern TWideTable batchFileRecords;
extern WideString batchFolder;

// Text on the clipboard in the process code page.
void SetClipboardAnsiText(const AnsiString& text);
AnsiString GetClipboardAnsiText();

// The unit's start and end: the browser layer's equivalent of OLE is set up
// once, and the shared state is released at the end.
void frmMain_Initialize();
void frmMain_Finalize();

// The program's units start in order: the forms unit, the wide application
// and its message hook, the wide popup list, the playback components, then
// the main window's unit.
void StartProgramUnits();

// Lets the browser engine accept the course site's certificate: the hash of
// its public key comes from TESSIVO_COURSE_SITE_SPKI, else from the file
// "course-site.spki" beside the program. Takes effect at the engine's next start.
void TrustCourseSiteKey();
