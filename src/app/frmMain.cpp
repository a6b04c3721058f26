/*
 * Holds the program-wide state the other units share (the database command, the account file, the
 * course, subtitle and document tables, timing values and sign-in flags) and builds the main
 * window. The constructor reads the service addresses from the environment and starts the database
 * key derivation. It then builds each page's controls in a fixed order, because later builders use
 * controls that earlier ones made, and loads the built-in skin. FormCreate opens the database and
 * fills the glossary and document lists. FormActivate resets timing values and reloads the maker's
 * pages on every activation, and a counter guards the steps meant for the first activation only.
 * frmMain_Finalize shuts the web engine down and releases the shared objects and tables.
 */
#include "app/frmMain.h"

#include <cstdlib>
#include <string>

#include "classlib/Registry.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"
#include "platform/web/engine.h"
#include "platform/win/registry.h"
#include "skin/VeneerData.h"
#include "skin/ProgramSkin.h"
#include "unicode/UcForms.h"
#include "platform/win/winapi.h"

// Starts null; the destructor clears it only while it still points at the form being destroyed.
TMainform* Mainform = nullptr;

// Created in FormCreate and reset in frmMain_Finalize; FillList and the page handlers reach the
// database through it.
std::unique_ptr<TSqlCommandClass> sqlCommand;
// Made last in FormCreate; resetting it in frmMain_Finalize waits for its thread (see
// ~TfileClass).
std::unique_ptr<TfileClass> accountFile;
// frmMain_Finalize empties each of these tables by swapping it with an empty one, so its storage
// goes too. cueTable rows hold start, end and text, in the order SrtExportText writes them.
TWideTable courseRecords, subCourseRecords, subtitleList, cueTable;
WideString currentVideoPath;
bool videoPaused = false;
int currentVideoIndex = 0;
bool graphLoaded = false;
TWideTable localFileRecords, localFolderRecords, localVideoRecords;
// docRuns rows are {run text, translation, placeholder}, and docPageText is the page with
// placeholders in place of the runs; getSentenceFromWebcode rebuilds both.
TWideTable docRuns;
WideString docPageText;
// FormActivate sets these to 100, 100, 300 and 3000 on every activation.
int setValueWait = 0, pollWait = 0, failureWait = 0, baseGap = 0;
WideString lastRequestTime;
int requestCounter = 0;
TWideTable translationRows;
bool translatorBusy = false;
int waitDots = 0;
// FormActivate fills both on every activation: webActions with "input" and "click",
// subtitleSources with three source names.
std::array<WideString, 2> webActions;
std::array<WideString, 3> subtitleSources;
// memberLoggedIn and courseSiteSignedIn go back to false on the first activation only.
bool memberLoggedIn = false;
int memberLevel = 0;
bool courseSiteSignedIn = false;
bool signInRequested = false;
int signInStep = 0;
bool rebuildTreeRoots = false;
bool categoryEditMode = false, termEditMode = false;
int testCategoryId = 0;
std::array<std::array<char16_t, 4>, 4> substitutionTable{};
int verifyNumber = 0;
WideString verifyText;
int loginPageLoads = 0;
bool coursePageExpected = false, previewMode = false;

// Cleared on every activation and by frmMain_Finalize; the download button fills it from the
// folder choice.
WideString downloadFolder;
TWideTable batchFileRecords;
WideString batchFolder;

namespace {

// Text of the program's own words in the process code page.
AnsiString A(std::u16string_view text) { return rtl::WideToAnsi(WideString(text)); }

// An unset variable and an empty one both give "", so either falls back to the default.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string();
}

WideString WithoutTrailingSlash(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return rtl::Utf8ToWide(s);
}

// The browser layer needs no per-thread start; the unit keeps the count of
// starts so that the end closes the engine exactly once.
int oleStarts = 0;

// Only counts one more start; nothing else happens at start.
void OleInitialize() { ++oleStarts; }

// Calls made at zero are ignored; only the call that brings the count from 1 to 0 shuts the shared
// web engine down.
void OleUninitialize() {
  if (oleStarts > 0 && --oleStarts == 0) web::Engine::Instance().Shutdown();
}

// Sets name, parent and bounds in that order. A caption, when given, goes through
// TControl::SetCaption, which takes the code-page string, even for types with a SetCaption of
// their own.
template <class T>
T* Make(TComponent* owner, TWinControl* parent, const char* name, int x, int y, int w, int h,
        const char* caption = nullptr) {
  auto* c = new T(owner);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  if (caption) c->TControl::SetCaption(caption);
  return c;
}

// A sheet made with visible false keeps its page but shows no tab; TabSheet11, TabSheet12 and
// TabSheet2 are made that way.
TTabSheet* MakeSheet(TComponent* owner, TPageControl* pc, const char* name, std::u16string_view caption,
                     bool visible = true) {
  auto* s = new TTabSheet(owner);
  s->SetName(name);
  s->SetPageControl(pc);
  s->SetCaption(A(caption));
  s->SetTabVisible(visible);
  return s;
}

TTimer* MakeTimer(TComponent* owner, const char* name, unsigned interval, bool enabled) {
  auto* t = new TTimer(owner);
  t->SetName(name);
  t->SetInterval(interval);
  t->SetEnabled(enabled);
  return t;
}

}  // namespace

TServiceAddresses TServiceAddresses::FromEnvironment() {
  TServiceAddresses a;
  std::string maker = Env("TESSIVO_MAKER_URL");
  if (maker.empty()) {
    std::string port = Env("TESSIVO_MAKER_PORT");
    maker = "http://127.0.0.1:" + (port.empty() ? std::string("18730") : port);
  }
  a.makerSite = WithoutTrailingSlash(maker);
  std::string translator = Env("TESSIVO_TRANSLATOR_URL");
  if (translator.empty()) {
    std::string port = Env("TESSIVO_TRANSLATOR_PORT");
    translator = "http://127.0.0.1:" + (port.empty() ? std::string("18731") : port) + "/";
  }
  a.translatorPage = rtl::Utf8ToWide(translator);
  // The course site: by default the course-site service on this machine,
  // named under a host name of its own so that the maker's addresses are
  // never taken for the course site's.
  std::string course = Env("TESSIVO_COURSE_SITE_URL");
  if (course.empty()) {
    std::string port = Env("TESSIVO_COURSE_PORT");
    course = "https://localhost:" + (port.empty() ? std::string("18732") : port);
  }
  a.courseSite = WithoutTrailingSlash(course);
  std::string docs = Env("TESSIVO_DOC_SITE_URL");
  a.docSiteRoot = docs.empty() ? a.makerSite + u"/help/" : rtl::Utf8ToWide(docs);
  // docSiteRoot is never empty here (it is either a set variable or makerSite plus "/help/"), so
  // back() is valid. The added '/' makes the crawl's inside-the-site test and docSiteStart refer
  // to a folder.
  if (a.docSiteRoot.back() != u'/') a.docSiteRoot += u'/';
  a.docSiteStart = a.docSiteRoot + u"index.html";
  return a;
}

// Counts the web engine's start and trusts the course site's key.
void frmMain_Initialize() {
  OleInitialize();
  TrustCourseSiteKey();
}

// Starts the form, Unicode control and menu units, then the playback window support, and this unit
// last.
void StartProgramUnits() {
  InitForms();
  UcFormsInitialize();
  UcMenusInitialize();
  InstallPlaybackWindowSupport();
  frmMain_Initialize();
}

// Works in reverse of the start: the web engine first, then the database command and the account
// file (whose reset waits for its thread), then the placeholder and term tables, then every shared
// table and string.
void frmMain_Finalize() {
  OleUninitialize();
  sqlCommand.reset();
  accountFile.reset();
  placeholderTriples.clear();
  onlineTermPairs.clear();
  for (TWideTable* t : {&courseRecords, &subCourseRecords, &subtitleList, &cueTable, &localFileRecords,
                        &localFolderRecords, &localVideoRecords, &docRuns, &translationRows, &batchFileRecords})
    TWideTable().swap(*t);
  currentVideoPath.clear();
  docPageText.clear();
  lastRequestTime.clear();
  for (auto& w : webActions) w.clear();
  for (auto& w : subtitleSources) w.clear();
  downloadFolder.clear();
  batchFolder.clear();
}

// addresses_ is filled in the initialiser list, before the caption that shows makerSite needs it.
// fanyiweb is handed to toolkit_ only after BuildControls has made it. programFolder_ is where
// DocwebDocumentComplete puts its Doc folder.
TMainform::TMainform(TComponent* owner) : TForm(owner), addresses_(TServiceAddresses::FromEnvironment()) {
  SetName("Mainform");
  SetCaption(A(u"Tessivo V1.0  ") + rtl::WideToAnsi(addresses_.makerSite));
  SetBounds(0, 0, 1055, 754);
  SetPosition(poDesktopCenter);
  // The glossary database's key takes a while to derive: that runs while
  // the window is built, and FormCreate's Connect finds the file open.
  TSqlCommandClass::PrepareConnect();
  BuildControls();
  BuildSkin();
  OnCreate = TNotifyEvent::Bind<&TMainform::FormCreate>(this);
  OnActivate = TNotifyEvent::Bind<&TMainform::FormActivate>(this);
  toolkit_.SetTranslatorBrowser(&fanyiweb->Browser());
  programFolder_ = rtl::ExeDir();
  // loginweb is made in BuildCoursePage, so its handler is bound once all controls exist.
  loginweb->OnDocumentComplete = TWebDocumentCompleteEvent::Bind<&TMainform::loginwebDocumentComplete>(this);
}

// The program's own skin, stored in the window's skin component and on:
// every top-level window, message box and dialog of the program is drawn by
// the skin engine from then on.
void TMainform::BuildSkin() {
  // The program's icon, made from its built-in picture (magenta
  // transparent), before the window's handle exists.
  if (Application && Application->Icon()->Empty()) {
    // With no built-in picture, the application icon stays empty.
    std::string_view bytes = BuiltInSkinBitmap("MAINICON");
    if (!bytes.empty()) {
      TBitmap colour;
      TMemoryStream m;
      m.WriteBuffer(bytes.data(), int64_t(bytes.size()));
      m.SetPosition(0);
      colour.LoadFromStream(&m);
      TBitmap mask;
      // The mask starts as a copy of the colour picture and becomes a two-colour mask keyed on
      // magenta.
      mask.Assign(&colour);
      mask.Mask(TColor(0xFF00FF));
      // Under the mask's 1 bits the colour adds nothing.
      for (int y = 0; y < colour.Height(); ++y)
        for (int x = 0; x < colour.Width(); ++x)
          if (ColorToRGB(colour.Canvas()->Pixel(x, y)) == RGB(255, 0, 255)) colour.Canvas()->SetPixel(x, y, clBlack);
      // A colour bitmap and a mask make an icon (fIcon TRUE, not a cursor); the hotspot fields
      // stay zero.
      ICONINFO info{};
      info.fIcon = TRUE;
      info.hbmColor = colour.Handle();
      info.hbmMask = mask.Handle();
      TIcon icon;
      icon.SetHandle(CreateIconIndirect(&info));
      Application->SetIcon(&icon);
    }
  }
  // The built-in skin is written into the component's stream and loaded from it before the
  // component is made active and told it has loaded.
  SkinData1 = new TSkinData(this);
  SkinData1->SetName("SkinData1");
  std::string_view skin = ProgramSkinFile();
  SkinData1->SkinStream()->WriteBuffer(skin.data(), int64_t(skin.size()));
  SkinData1->LoadSkinFromStream();
  SkinData1->SkinFormtype = sfMainform;
  SkinData1->SetActive(true);
  SkinData1->Loaded();
}

// Clears the global only when it points at this form, so destroying any other instance leaves it
// alone.
TMainform::~TMainform() {
  if (Mainform == this) Mainform = nullptr;
}

// Every browser starts silent and is recorded in browsers_.
TWebBrowser* TMainform::MakeBrowser(TWinControl* parent, const char* name) {
  auto* b = new TWebBrowser(this);
  b->SetName(name);
  b->SetParent(parent);
  b->SetSilent(true);
  browsers_.push_back(b);
  return b;
}

// The order in which the sheets are made fixes the page indexes: 0 is the catalogue, 1 the player,
// 2 document translation, 3 text translation, and 4 and 5 the maker's pages. Pages 2 and 3 show no
// tab.
void TMainform::BuildPageTabs() {
  // Below the pages: the status line and the member button.
  bottompanel = Make<TPanel>(this, this, "bottompanel", 0, 0, 1039, 30);
  bottompanel->SetAlign(alBottom);
  bottompanel->SetCaption("");
  // Wide: the status line names the video as its file is named.
  intromemo = Make<TUcMemo>(this, bottompanel, "intromemo", 4, 3, 880, 24);
  intromemo->SetReadOnly(true);
  memberlogin_button = Make<TButton>(this, bottompanel, "memberlogin_button", 900, 2, 130, 26);
  memberlogin_button->SetCaption(A(u"会员登录"));
  memberlogin_button->OnClick = TNotifyEvent::Bind<&TMainform::memberlogin_buttonClick>(this);

  MainPageControl = Make<TPageControl>(this, this, "MainPageControl", 0, 0, 1039, 685);
  MainPageControl->SetAlign(alClient);
  MainPageControl->SetStyle(tsFlatButtons);
  MainPageControl->Font()->SetName("Lucida Sans Unicode");
  MainPageControl->Font()->SetHeight(-21);
  TabSheet18 = MakeSheet(this, MainPageControl, "TabSheet18", u"在线字幕库");
  TabSheet1 = MakeSheet(this, MainPageControl, "TabSheet1", u"视频播放");
  TabSheet11 = MakeSheet(this, MainPageControl, "TabSheet11", u"帮助文档在线翻译", false);
  TabSheet12 = MakeSheet(this, MainPageControl, "TabSheet12", u"文本翻译", false);
  TabSheet3 = MakeSheet(this, MainPageControl, "TabSheet3", u"英语培训/翻译服务/字幕订购");
  TabSheet4 = MakeSheet(this, MainPageControl, "TabSheet4", u"系统/教程更新信息");
}

void TMainform::BuildCataloguePage() {
  // Page 0: the catalogue, the subtitle and video lists.
  catalogueGroupbox = Make<TGroupBox>(this, TabSheet18, "catalogueGroupbox", 4, 2, 330, 78, A(u"字幕库").c_str());
  course_radio1 = Make<TRadioButton>(this, catalogueGroupbox, "course_radio1", 10, 18, 110, 20);
  course_radio1->SetCaption(A(u"免费字幕库"));
  course_radio1->SetChecked(true);
  course_radio1->OnClick = TNotifyEvent::Bind<&TMainform::course_radio1Click>(this);
  // course_radio2 and course_radio3 start hidden, and course_radio2 also sits far to the left of
  // its group box.
  course_radio2 = Make<TRadioButton>(this, catalogueGroupbox, "course_radio2", -2000, 18, 150, 20);
  course_radio2->SetCaption(A(u"LinkedIn在线课程"));
  course_radio2->SetVisible(false);
  course_radio2->OnClick = TNotifyEvent::Bind<&TMainform::course_radio2Click>(this);
  course_radio3 = Make<TRadioButton>(this, catalogueGroupbox, "course_radio3", 120, 18, 100, 20);
  course_radio3->SetCaption(A(u"本地课程"));
  course_radio3->SetVisible(false);
  // course_radio3 reacts on mouse-up rather than on click.
  course_radio3->OnMouseUp = TMouseEvent::Bind<&TMainform::course_radio3MouseUp>(this);
  course_radio4 = Make<TRadioButton>(this, catalogueGroupbox, "course_radio4", 220, 18, 100, 20);
  course_radio4->SetCaption(A(u"查询字幕"));
  searchCourse_edit = Make<TEdit>(this, catalogueGroupbox, "searchCourse_edit", 10, 44, 170, 24);
  searchCourse_edit->SetText("");
  // The combo's text starts at 100, the first of its four choices.
  searchNumcombo = Make<TComboBox>(this, catalogueGroupbox, "searchNumcombo", 184, 44, 64, 24);
  for (const char* n : {"100", "200", "500", "1000"}) searchNumcombo->Items()->Add(n);
  searchNumcombo->SetText("100");
  searchCourse_button = Make<TButton>(this, catalogueGroupbox, "searchCourse_button", 252, 43, 68, 26);
  searchCourse_button->SetCaption(A(u"查询"));
  searchCourse_button->OnClick = TNotifyEvent::Bind<&TMainform::searchCourse_buttonClick>(this);
  videodownloadmemo = Make<TMemo>(this, TabSheet18, "videodownloadmemo", 4, 84, 330, 60);
  videodownloadmemo->SetReadOnly(true);
  videodownloadmemo->SetVisible(false);
  catGroupbox = Make<TGroupBox>(this, TabSheet18, "catGroupbox", 4, 148, 330, 500, A(u"A 教学字幕类目").c_str());
  courseTreeview = Make<TUcTreeView>(this, catGroupbox, "courseTreeview", 8, 20, 314, 472);
  courseTreeview->OnClick = TNotifyEvent::Bind<&TMainform::courseTreeviewClick>(this);
  treepop = new TPopupMenu(this);
  treepop->SetName("treepop");
  N5 = new TMenuItem(this);
  N5->SetName("N5");
  N5->SetCaption(A(u"折叠起来"));
  N5->OnClick = TNotifyEvent::Bind<&TMainform::N5Click>(this);
  treepop->Items()->Add(N5);
  courseTreeview->SetPopupMenu(treepop);
  // Shown over the tree when a course of the course site needs a sign-in.
  linkedin_switch_group = Make<TGroupBox>(this, catGroupbox, "linkedin_switch_group", 20, 150, 290, 130,
                                          A(u"本课程需要授权").c_str());
  linkedin_switch_group->SetVisible(false);
  openLoginpanel_button = Make<TButton>(this, linkedin_switch_group, "openLoginpanel_button", 10, 24, 130, 28);
  openLoginpanel_button->SetCaption(A(u"登录我的账号"));
  openLoginpanel_button->OnClick = TNotifyEvent::Bind<&TMainform::openLoginpanel_buttonClick>(this);
  try_linkedin_button = Make<TButton>(this, linkedin_switch_group, "try_linkedin_button", 150, 24, 130, 28);
  try_linkedin_button->SetCaption(A(u"试看本课程"));
  createnewaccount_button = Make<TButton>(this, linkedin_switch_group, "createnewaccount_button", 10, 60, 130, 28);
  createnewaccount_button->SetCaption(A(u"订购会员帐号"));
  createnewaccount_button->OnClick = TNotifyEvent::Bind<&TMainform::createnewaccount_buttonClick>(this);
  Button7 = Make<TButton>(this, linkedin_switch_group, "Button7", 150, 60, 130, 28);
  Button7->SetCaption(A(u"退出"));
  Button7->OnClick = TNotifyEvent::Bind<&TMainform::Button7Click>(this);
  videoGroupbox = Make<TGroupBox>(this, TabSheet18, "videoGroupbox", 340, 2, 340, 646, A(u"B 选中教学的字幕列表").c_str());
  srt_Listbox = Make<TUcListBox>(this, videoGroupbox, "srt_Listbox", 8, 20, 324, 618);
  // translateGroupbox and localvideoGroupbox share the same top-right place; the first of them
  // starts hidden.
  translateGroupbox = Make<TGroupBox>(this, TabSheet18, "translateGroupbox", 686, 2, 340, 120, A(u"翻译选项").c_str());
  translateGroupbox->SetVisible(false);
  no_trans_checkbox = Make<TCheckBox>(this, translateGroupbox, "no_trans_checkbox", 10, 20, 150, 20);
  no_trans_checkbox->SetCaption(A(u"不启用翻译"));
  ai_checkbox = Make<TCheckBox>(this, translateGroupbox, "ai_checkbox", 170, 20, 150, 20);
  ai_checkbox->SetCaption(A(u"AI翻译标记"));
  ai_checkbox->SetChecked(true);
  localvideoGroupbox = Make<TGroupBox>(this, TabSheet18, "localvideoGroupbox", 686, 2, 340, 646, A(u"本地视频").c_str());
  video_Listbox = Make<TUcListBox>(this, localvideoGroupbox, "video_Listbox", 8, 20, 324, 580);
  // A panel serves as the folder button, and its click handler does the loading.
  load_video_button = Make<TPanel>(this, localvideoGroupbox, "load_video_button", 8, 606, 324, 30);
  load_video_button->SetCaption(A(u"点击选择视频目录"));
  load_video_button->OnClick = TNotifyEvent::Bind<&TMainform::load_video_buttonClick>(this);
  video_Listbox->OnClick = TNotifyEvent::Bind<&TMainform::video_ListboxClick>(this);
}

void TMainform::BuildCoursePage() {
  // The hidden course page with its three sheets.
  coursepage = Make<TPageControl>(this, TabSheet18, "coursepage", 340, 2, 686, 646);
  coursepage->SetVisible(false);
  TabSheet19 = MakeSheet(this, coursepage, "TabSheet19", u"按类别查看");
  TabSheet7 = MakeSheet(this, coursepage, "TabSheet7", u"术语编辑(VIP)");
  TabSheet10 = MakeSheet(this, coursepage, "TabSheet10", u"测试网页");
  lyndaloginGroupbox = Make<TGroupBox>(this, TabSheet19, "lyndaloginGroupbox", 4, 4, 660, 80, A(u"登录").c_str());
  Button5 = Make<TButton>(this, lyndaloginGroupbox, "Button5", 540, 30, 110, 28);
  Button5->SetCaption(A(u"会员+翻译"));
  Button5->OnClick = TNotifyEvent::Bind<&TMainform::Button5Click>(this);
  lyndacourseGroupbox = Make<TGroupBox>(this, TabSheet19, "lyndacourseGroupbox", 4, 90, 660, 520, A(u"课程").c_str());
  Lyndaweb = MakeBrowser(lyndacourseGroupbox, "Lyndaweb");  // moved into lyndapanel by BuildCourseSite
  coursepage->OnChange = TNotifyEvent::Bind<&TMainform::coursepageChange>(this);
  // The glossary editor: usable by members only.
  editpage = Make<TPageControl>(this, TabSheet7, "editpage", 0, 0, 676, 610);
  editpage->SetAlign(alClient);
  editpage->SetEnabled(false);
  termsSheet = MakeSheet(this, editpage, "termsSheet", u"术语库");
  termtestSheet = MakeSheet(this, editpage, "termtestSheet", u"术语测试");
  termcat_listbox = Make<TUcListBox>(this, termsSheet, "termcat_listbox", 4, 4, 200, 570);
  term_listbox = Make<TUcListBox>(this, termsSheet, "term_listbox", 210, 4, 300, 570);
  PageControl2 = Make<TPageControl>(this, TabSheet10, "PageControl2", 0, 0, 676, 610);
  PageControl2->SetAlign(alClient);
  TabSheet13 = MakeSheet(this, PageControl2, "TabSheet13", u"有道翻译");
  TabSheet15 = MakeSheet(this, PageControl2, "TabSheet15", u"测试");
  // TabSheet2 shows no tab; it holds the working browsers made below.
  TabSheet2 = MakeSheet(this, PageControl2, "TabSheet2", u"网页集中地", false);
  TabSheet5 = MakeSheet(this, PageControl2, "TabSheet5", u"术语收集");
  // The web translator's page lies outside the visible area.
  fanyiweb = MakeBrowser(TabSheet13, "fanyiweb");
  fanyiweb->SetBounds(-1500, 0, 1009, 531);
  fanyiweb->OnNewWindow2 = TWebNewWindow2Event::Bind<&TMainform::fanyiwebNewWindow2>(this);
  transresult_memo = Make<TUcMemo>(this, TabSheet13, "transresult_memo", 0, 444, 668, 130);
  transresult_memo->SetWordWrap(false);
  testmemo = Make<TMemo>(this, TabSheet15, "testmemo", 0, 0, 668, 570);
  // The 13 working browsers are laid out on TabSheet2 in a grid four wide, each 160 by 134, at
  // steps of 166 by 140. Browser i goes to column i % 4 and row i / 4, so the sixth one (i 5,
  // infoweb) lands at 166, 140.
  int i = 0;
  for (auto [slot, name] : std::initializer_list<std::pair<TWebBrowser**, const char*>>{
           {&updateitweb, "updateitweb"}, {&courseWeb, "courseWeb"}, {&subtitleweb, "subtitleweb"},
           {&subcourseweb, "subcourseweb"}, {&videoweb, "videoweb"}, {&infoweb, "infoweb"}, {&loginweb, "loginweb"},
           {&downloadweb, "downloadweb"}, {&lyndacourseweb, "lyndacourseweb"}, {&termsweb, "termsweb"},
           {&Linksweb, "Linksweb"}, {&pubweb, "pubweb"}, {&subtitleweb1, "subtitleweb1"}}) {
    *slot = MakeBrowser(TabSheet2, name);
    (*slot)->SetBounds((i % 4) * 166, (i / 4) * 140, 160, 134);
    ++i;
  }
  // Both builders run after the working browsers and fanyiweb exist.
  BuildGlossaryEditor();
  BuildDataTools();
}

void TMainform::BuildPlayerPage() {
  // Page 1: the player.
  FilterGraph = new TFilterGraph(this);
  FilterGraph->SetName("FilterGraph");
  FilterGraph->SetGraphEdit(true);
  FilterGraph->SetLinearVolume(true);
  FilterGraph->OnGraphComplete = [this](TFilterGraph* g, HRESULT hr, IBaseFilter* r) { FilterGraphGraphComplete(g, hr, r); };
  VideoWindow1 = Make<TVideoWindow>(this, TabSheet1, "VideoWindow1", 4, 4, 760, 470);
  // The mixing renderer in its window keeps the picture's aspect ratio
  // (letter box), in the window and full screen.
  VideoWindow1->SetMode(vmVMR);
  VideoWindow1->VMROptions()->SetMode(vmrWindowed);
  VideoWindow1->VMROptions()->SetKeepAspectRatio(true);
  VideoWindow1->SetFilterGraph(FilterGraph);
  videoppop = new TPopupMenu(this);
  videoppop->SetName("videoppop");
  N1 = new TMenuItem(this);
  N1->SetName("N1");
  N1->SetCaption(A(u"全屏"));
  N1->OnClick = TNotifyEvent::Bind<&TMainform::N1Click>(this);
  N2 = new TMenuItem(this);
  N2->SetName("N2");
  N2->SetCaption(A(u"退出全屏"));
  N2->OnClick = TNotifyEvent::Bind<&TMainform::N2Click>(this);
  videoppop->Items()->Add(N1);
  videoppop->Items()->Add(N2);
  VideoWindow1->SetPopupMenu(videoppop);
  VideoTrackbar = Make<TDSTrackBar>(this, TabSheet1, "VideoTrackbar", 4, 478, 760, 30);
  // The track bar runs from 0 to 1000.
  VideoTrackbar->SetMax(1000);
  VideoTrackbar->SetFilterGraph(FilterGraph);
  srtMemo = Make<TUcMemo>(this, TabSheet1, "srtMemo", 4, 512, 760, 100);
  srtMemo->SetReadOnly(true);
  srtMemo->SetAlignment(taCenter);
  srtMemo->Font()->SetName("Lucida Sans Unicode");
  srtMemo->Font()->SetHeight(-21);
  srtMemo->Font()->SetStyle(TFontStyles{fsBold});
  fontsize_up_bottom = Make<TButton>(this, TabSheet1, "fontsize_up_bottom", 768, 512, 30, 30, "+");
  fontsize_down_bottom = Make<TButton>(this, TabSheet1, "fontsize_down_bottom", 768, 546, 30, 30, "-");
  playvideo_button = Make<TButton>(this, TabSheet1, "playvideo_button", 4, 618, 90, 30);
  playvideo_button->SetCaption(A(u"播放"));
  pausevideo_button = Make<TButton>(this, TabSheet1, "pausevideo_button", 100, 618, 90, 30);
  pausevideo_button->SetCaption(A(u"暂停"));
  prevideo_button = Make<TButton>(this, TabSheet1, "prevideo_button", 196, 618, 110, 30);
  prevideo_button->SetCaption(A(u"播放上一个"));
  nextvideo_button = Make<TButton>(this, TabSheet1, "nextvideo_button", 312, 618, 110, 30);
  nextvideo_button->SetCaption(A(u"播放下一个"));
  downloadvideo_button = Make<TButton>(this, TabSheet1, "downloadvideo_button", 428, 618, 200, 30);
  downloadvideo_button->SetCaption(A(u"下载视频与字幕(会员)"));
  // The download button starts disabled and hidden.
  downloadvideo_button->SetEnabled(false);
  downloadvideo_button->SetVisible(false);
  downloadvideo_button->OnClick = TNotifyEvent::Bind<&TMainform::downloadvideo_buttonClick>(this);
  srtCombobox = Make<TComboBox>(this, TabSheet1, "srtCombobox", 770, 4, 256, 24);
  chinese_subtitle_check = Make<TCheckBox>(this, TabSheet1, "chinese_subtitle_check", 770, 40, 120, 20);
  chinese_subtitle_check->SetCaption(A(u"中文字幕"));
  chinese_subtitle_check->SetChecked(true);
  // Both subtitle check boxes start checked but hidden.
  chinese_subtitle_check->SetVisible(false);
  english_subtitle_check = Make<TCheckBox>(this, TabSheet1, "english_subtitle_check", 900, 40, 120, 20);
  english_subtitle_check->SetCaption(A(u"英文字幕"));
  english_subtitle_check->SetChecked(true);
  english_subtitle_check->SetVisible(false);
}

void TMainform::BuildDocumentTab() {
  // Page 2: web-page translation and the saved documents.
  DocSingleurl_edit = Make<TEdit>(this, TabSheet11, "DocSingleurl_edit", 4, 4, 900, 24);
  visitDocweb_button = Make<TButton>(this, TabSheet11, "visitDocweb_button", 910, 3, 110, 26);
  visitDocweb_button->SetCaption(A(u"访问"));
  PageControl3 = Make<TPageControl>(this, TabSheet11, "PageControl3", 4, 34, 1022, 614);
  TabSheet8 = MakeSheet(this, PageControl3, "TabSheet8", u"网页");
  TabSheet14 = MakeSheet(this, PageControl3, "TabSheet14", u"已保存文档");
  Docweb = MakeBrowser(TabSheet8, "Docweb");
  Docweb->SetAlign(alClient);
  doccat_listbox = Make<TListBox>(this, TabSheet14, "doccat_listbox", 0, 0, 1014, 580);
  doccat_listbox->SetAlign(alClient);
  infomemo = Make<TMemo>(this, TabSheet11, "infomemo", 4, 652, 1022, 24);
  infomemo->SetReadOnly(true);
  // Runs last, once the edit, Docweb, doccat_listbox and visitDocweb_button exist.
  BuildDocumentPage();
}

void TMainform::BuildTextTab() {
  // Page 3: text translation.
  PageControl4 = Make<TPageControl>(this, TabSheet12, "PageControl4", 0, 0, 1030, 650);
  PageControl4->SetAlign(alClient);
  TabSheet6 = MakeSheet(this, PageControl4, "TabSheet6", u"文字翻译");
  TabSheet16 = MakeSheet(this, PageControl4, "TabSheet16", u"SRT字幕批量翻译");
  BuildTextTranslation();
  BuildSubtitleFiles();
}

void TMainform::BuildMakerPages() {
  // Pages 4 and 5: the maker's pages.
  sponserWeb = MakeBrowser(TabSheet3, "sponserWeb");
  sponserWeb->SetAlign(alClient);
  updateweb = MakeBrowser(TabSheet4, "updateweb");
  updateweb->SetAlign(alClient);
}

// The builders run in this order because each one uses controls made before it: the tab sheets
// come first, and the working browsers (BuildCoursePage) come before the document page that binds
// Linksweb.
void TMainform::BuildControls() {
  BuildPageTabs();
  BuildCataloguePage();
  BuildCoursePage();
  BuildPlayerPage();
  BuildDocumentTab();
  BuildTextTab();
  BuildMakerPages();

  // Page 0, the catalogue, shows first.
  MainPageControl->SetActivePageIndex(0);
  // The large font is the tab row's; the pages' own controls keep the form's.
  for (TTabSheet* sheet : {TabSheet18, TabSheet1, TabSheet11, TabSheet12, TabSheet3, TabSheet4}) {
    sheet->SetParentFont(false);
    sheet->Font()->Assign(Font());
  }

  // The subtitle parser's work buffer, off screen.
  localvideomemo = Make<TUcMemo>(this, this, "localvideomemo", -3000, 0, 2000, 100);
  localvideomemo->SetWordWrap(false);

  messagepanel = Make<TUcPanel>(this, this, "messagepanel", 320, 300, 400, 80);
  messagepanel->SetCaption(u"字幕准备中，请稍等！完成");
  messagepanel->SetColor(TColor(16237222));
  messagepanel->SetVisible(false);
  messagepanel->Font()->SetHeight(-24);

  BuildLoginPanel();

  // Timers made enabled tick from the start. intial_timer is enabled by the first activation,
  // while lyndatimer, lyndalogintimer and tanslatetimer start stopped.
  VideoTimer = MakeTimer(this, "VideoTimer", 100, true);
  subtitletimer = MakeTimer(this, "subtitletimer", 100, true);
  tanslatetimer = MakeTimer(this, "tanslatetimer", 500, false);
  translatetimer = MakeTimer(this, "translatetimer", 500, true);
  translatetimer->SetOnTimer(TNotifyEvent::Bind<&TMainform::translatetimerTimer>(this));
  initialtimer = MakeTimer(this, "initialtimer", 500, true);
  initialtimer->SetOnTimer(TNotifyEvent::Bind<&TMainform::initialtimerTimer>(this));
  intial_timer = MakeTimer(this, "intial_timer", 1000, false);
  intial_timer->SetOnTimer(TNotifyEvent::Bind<&TMainform::intial_timerTimer>(this));
  lyndatimer = MakeTimer(this, "lyndatimer", 1000, false);
  lyndalogintimer = MakeTimer(this, "lyndalogintimer", 1000, false);
  refresh_transfile_listbox_timer = MakeTimer(this, "refresh_transfile_listbox_timer", 100, true);
  refresh_transfile_listbox_timer->SetOnTimer(TNotifyEvent::Bind<&TMainform::refresh_transfile_listbox_timerTimer>(this));
  // BuildCourseSite, which moves Lyndaweb into its own panel, runs after the browsers and timers
  // exist.
  BuildCourseSite();

  // The player's handlers.
  playvideo_button->OnClick = TNotifyEvent::Bind<&TMainform::playvideo_buttonClick>(this);
  pausevideo_button->OnClick = TNotifyEvent::Bind<&TMainform::pausevideo_buttonClick>(this);
  nextvideo_button->OnClick = TNotifyEvent::Bind<&TMainform::nextvideo_buttonClick>(this);
  prevideo_button->OnClick = TNotifyEvent::Bind<&TMainform::prevideo_buttonClick>(this);
  fontsize_up_bottom->OnClick = TNotifyEvent::Bind<&TMainform::fontsize_up_bottomClick>(this);
  fontsize_down_bottom->OnClick = TNotifyEvent::Bind<&TMainform::fontsize_down_bottomClick>(this);
  VideoWindow1->OnClick = TNotifyEvent::Bind<&TMainform::VideoWindow1Click>(this);
  srtCombobox->OnChange = TNotifyEvent::Bind<&TMainform::srtComboboxChange>(this);
  VideoTrackbar->SetOnTimer(TTimerEvent::Bind<&TMainform::VideoTrackbarTimer>(this));
  courseWeb->OnDocumentComplete = TWebDocumentCompleteEvent::Bind<&TMainform::courseWebDocumentComplete>(this);
  videoweb->OnDocumentComplete = TWebDocumentCompleteEvent::Bind<&TMainform::videowebDocumentComplete>(this);
  updateitweb->OnDocumentComplete = TWebDocumentCompleteEvent::Bind<&TMainform::updateitwebDocumentComplete>(this);
  infoweb->OnDocumentComplete = TWebDocumentCompleteEvent::Bind<&TMainform::infowebDocumentComplete>(this);
  subtitleweb->OnDocumentComplete = TWebDocumentCompleteEvent::Bind<&TMainform::subtitlewebDocumentComplete>(this);
  subtitleweb1->OnDocumentComplete = TWebDocumentCompleteEvent::Bind<&TMainform::subtitleweb1DocumentComplete>(this);

  // On these four lists a right-button press selects the item under the pointer before the popup
  // menu opens.
  termcat_listbox->OnMouseDown = TMouseEvent::Bind<&TMainform::termcat_listboxMouseDown>(this);
  term_listbox->OnMouseDown = TMouseEvent::Bind<&TMainform::term_listboxMouseDown>(this);
  srt_Listbox->OnMouseDown = TMouseEvent::Bind<&TMainform::srt_ListboxMouseDown>(this);
  doccat_listbox->OnMouseDown = TMouseEvent::Bind<&TMainform::doccat_listboxMouseDown>(this);
}

// The database is connected before the glossary and document lists are filled from it. memberLevel
// and currentVideoIndex start at -1, and the account file is made last.
void TMainform::FormCreate(TObject*) {
  WriteAppNameToReg();
  sqlCommand = std::make_unique<TSqlCommandClass>();
  sqlCommand->Connect(WideString());
  refreshTermscatlistbox();
  refresh_doccatlistbox();
  memberLevel = -1;
  testCategoryId = 0;
  categoryEditMode = false;
  termEditMode = false;
  videoPaused = false;
  currentVideoIndex = -1;
  graphLoaded = false;
  signInRequested = false;
  signInStep = 0;
  rebuildTreeRoots = true;
  accountFile = std::make_unique<TfileClass>();
}

void TMainform::FormActivate(TObject*) {
  // Runs on every activation; activations_ counts them, so steps meant for the first activation
  // test for 1.
  ++activations_;
  WriteAppNameToReg();
  // The timing values and the request counter are reset each time.
  setValueWait = 100;
  pollWait = 100;
  failureWait = 300;
  baseGap = 3000;
  lastRequestTime.clear();
  requestCounter = 0;
  webActions = {u"input", u"click"};
  subtitleSources = {u"online", u"local", u"lynda"};
  // Only the first activation starts signed out: later ones come back from
  // the program's own dialogs and keep the sign-ins.
  if (activations_ == 1) {
    courseSiteSignedIn = false;
    memberLoggedIn = false;
  }
  // Five maker pages under /vedorir/program/ of makerSite are reloaded on every activation.
  const WideString dir = addresses_.makerSite + u"/vedorir/program/";
  updateitweb->Navigate(dir + u"updateit.asp");
  termsweb->Navigate(dir + u"terms.asp");
  sponserWeb->Navigate(dir + u"sponser.asp");
  updateweb->Navigate(dir + u"update.asp");
  infoweb->Navigate(dir + u"info.asp");
  // A running translation batch owns the translator's page.
  if (!translatorBusy) fanyiweb->Navigate(addresses_.translatorPage);
  // The catalogue is loaded once; later activations (after a dialog, a
  // message box, leaving full screen) leave the tree as the user has it.
  if (activations_ == 1) {
    // intial_timer fires once its 1000 ms have passed.
    intial_timer->SetEnabled(true);
    // The catalogue's browser gets its page while the timer runs, so that
    // the catalogue's request goes out the moment the timer fires.
    courseWeb->Prepare();
  }
  // While the member panel shows, the user may be typing into it: the
  // picture and the edits stay as they are.
  const bool loginShowing = Velmorapanel->Visible();
  if (!loginShowing) createRandomNumberImage(verifyimage);
  LoadLoginPage();
  if (!loginShowing) loadini();
  downloadFolder.clear();
}

// Gives the program's executable name the value 10000 under the browser-emulation key in
// HKEY_LOCAL_MACHINE, only when the name has no value yet, so a value already set is kept. It runs
// at creation and on each activation.
void TMainform::WriteAppNameToReg() {
  const char* key = IsWin64()
                        ? "SOFTWARE\\Wow6432Node\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION"
                        : "SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION";
  auto reg = std::make_unique<TRegistry>();
  try {
    reg->SetRootKey(HKEY_LOCAL_MACHINE);
    if (reg->OpenKey(key, true)) {
      AnsiString name = rtl::WideToAnsi(rtl::ExtractFileName(rtl::AnsiToWide(Application->ExeName())));
      if (!reg->ValueExists(name)) reg->WriteInteger(name, 10000);
    }
  } catch (const Exception&) {
    // A registry that cannot be written leaves the browsers' default behaviour.
  }
  // The key is closed after the try, whether or not the write succeeded.
  reg->CloseKey();
}

bool TMainform::IsWin64() {
  // This program is built for the machine's own word size and never runs
  // under a 32-bit emulation layer.
  return false;
}

// Any list box can be the sender; other senders and other buttons are ignored.
void TMainform::RightButtonSelects(TObject* sender, TMouseButton button, int x, int y) {
  if (button != mbRight) return;
  auto* lb = dynamic_cast<TCustomListBox*>(sender);
  if (!lb) return;
  // The same as a left click on the item under the point: it becomes the
  // selection and the list's click handler runs before its popup menu acts.
  int index = lb->ItemAtPos(POINT{x, y}, true);
  if (index < 0) return;
  lb->SetItemIndex(index);
  if (lb->OnClick) lb->OnClick(lb);
}

void TMainform::termcat_listboxMouseDown(TObject* Sender, TMouseButton Button, TShiftState, int X, int Y) {
  RightButtonSelects(Sender, Button, X, Y);
}
void TMainform::term_listboxMouseDown(TObject* Sender, TMouseButton Button, TShiftState, int X, int Y) {
  RightButtonSelects(Sender, Button, X, Y);
}
void TMainform::srt_ListboxMouseDown(TObject* Sender, TMouseButton Button, TShiftState, int X, int Y) {
  RightButtonSelects(Sender, Button, X, Y);
}
void TMainform::doccat_listboxMouseDown(TObject* Sender, TMouseButton Button, TShiftState, int X, int Y) {
  RightButtonSelects(Sender, Button, X, Y);
}

void TMainform::initialtimerTimer(TObject*) {}

void TMainform::N1Click(TObject*) { VideoWindow1->SetFullScreen(true); }
void TMainform::N2Click(TObject*) { VideoWindow1->SetFullScreen(false); }

// The graph played to its end: the next play builds it afresh.
void TMainform::FilterGraphGraphComplete(TFilterGraph*, HRESULT, IBaseFilter*) { graphLoaded = false; }

// Reloads a list from one query. The list and the spare grid are emptied first, so a closed
// connection leaves both empty. The result grid is then copied into spareGrids[grid], and each
// row's cell nameCell becomes a list item, so handlers find the row of list item i at grid row i.
// A row with no cell at nameCell gets no item.
void TMainform::FillList(TCustomListBox* list, std::u16string_view sql, std::u16string_view columns, size_t nameCell,
                         TSpareGrid grid) {
  list->Items()->Clear();
  sqlCommand->spareGrids[grid].clear();
  // Without the database file the connection stays closed and the list stays empty.
  if (!sqlCommand->mainConnection.Connected()) return;
  RSqlSearchParameterControl& r = sqlCommand->SqlSearchParameterNoNav_noLimit;
  // The parameter set is reset by name before its fields are filled.
  sqlCommand->InitParameterSet(u"SqlSearchParameterNoNav_noLimit");
  r.sql = WideString(sql);
  TSqlCommandClass::SplitToArray(r.columns, WideString(columns));
  r.reserved0 = 0;
  sqlCommand->SelectPage(r, true);
  TSqlCommandClass::CopyGrid(sqlCommand->resultGrid, sqlCommand->spareGrids[grid], 0);
  for (const ODArray& row : sqlCommand->spareGrids[grid])
    if (row.size() > nameCell) AddWideListItem(list, row[nameCell], nullptr);
}

void TMainform::refreshTermscatlistbox() {
  FillList(termcat_listbox, u"select * from termcat", u"id,termcatname", 1, sgCategories);
}

// Newest documents come first; the grid's columns 0 to 3 are id, name, url and local path, as the
// doccat handlers read them.
void TMainform::refresh_doccatlistbox() {
  FillList(doccat_listbox, u"select * from doccat order by id desc", u"id,doccatname,url,localaddress", 1,
           sgDocuments);
}
