// The course site: its certificate's key trusted by the browser engine, the
// sign-in through the organisation and the library card, and the course and
// video pages read into the subtitle list, the cues and the player.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/frmMain.h"
#include "app/subtitles/pagereaders.h"
#include "app/subtitles/subtitles.h"
#include "app/textparts.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/files.h"
#include "platform/rtl/scope.h"
#include "platform/rtl/sysutils.h"
#include "platform/web/engine.h"

namespace {

AnsiString A(std::u16string_view text) { return rtl::WideToAnsi(WideString(text)); }
WideString Num(long long n) { return rtl::AnsiToWide(std::to_string(n)); }

const char16_t kLoading[] = u"数据加载中，请稍候！";
// The library whose cards the program signs in with.
const char16_t kOrganisation[] = u"publiclibrary.example.org";

std::string TrimmedText(std::string s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.pop_back();
  size_t b = 0;
  while (b < s.size() && static_cast<unsigned char>(s[b]) <= 32) ++b;
  return s.substr(b);
}

}  // namespace

void TrustCourseSiteKey() {
  // The hash of the course site's public key: from the environment, or the
  // file the build writes beside the program.
  std::string hash;
  if (const char* e = std::getenv("TESSIVO_COURSE_SITE_SPKI"); e && *e) {
    hash = e;
  } else {
    std::ifstream in(rtl::WideToUtf8(rtl::ExeDir()) + "/course-site.spki");
    std::getline(in, hash);
  }
  hash = TrimmedText(hash);
  if (hash.empty()) return;
  web::EngineOptions o = web::Engine::Instance().Options();
  if (std::find(o.trustedPublicKeys.begin(), o.trustedPublicKeys.end(), hash) != o.trustedPublicKeys.end()) return;
  o.trustedPublicKeys.push_back(hash);
  web::Engine::Instance().Configure(o);
}

void TMainform::BuildCourseSite() {
  // The sign-in browser lies in a small panel at the client origin; the card
  // step shows the panel with the page's submit button under its middle.
  lyndapanel = new TPanel(this);
  lyndapanel->SetName("lyndapanel");
  lyndapanel->SetParent(this);
  lyndapanel->SetBounds(0, 0, 17, 17);
  lyndapanel->SetCaption("");
  lyndapanel->SetVisible(false);
  Lyndaweb->SetParent(lyndapanel);
  Lyndaweb->SetBounds(1, 1, 991, 495);
  Lyndaweb->OnDocumentComplete = TWebDocumentCompleteEvent::Bind<&TMainform::LyndawebDocumentComplete>(this);

  lyndaloginGroupbox->SetCaption(A(u"登录LinkedIn"));
  auto label = [this](const char* name, std::u16string_view caption, int x) {
    auto* l = new TLabel(this);
    l->SetName(name);
    l->SetParent(lyndaloginGroupbox);
    l->SetBounds(x, 24, 36, 20);
    l->SetCaption(A(caption));
    return l;
  };
  auto edit = [this](const char* name, int x) {
    auto* e = new TEdit(this);
    e->SetName(name);
    e->SetParent(lyndaloginGroupbox);
    e->SetBounds(x, 20, 150, 24);
    e->SetText("");
    return e;
  };
  auto button = [this](const char* name, std::u16string_view caption, int x, int w) {
    auto* b = new TButton(this);
    b->SetName(name);
    b->SetParent(lyndaloginGroupbox);
    b->SetBounds(x, 18, w, 28);
    b->SetCaption(A(caption));
    return b;
  };
  label("lyndanameLabel", u"账号", 10);
  lyndaname = edit("lyndaname", 48);
  label("lyndapasswordLabel", u"密码", 206);
  lyndapassword = edit("lyndapassword", 244);
  lyndapassword->SetPasswordChar('*');
  Lyndalogin_button = button("Lyndalogin_button", u"登录", 402, 60);
  Button3 = button("Button3", u"取消", 468, 60);
  lyndalogininfolabel = new TLabel(this);
  lyndalogininfolabel->SetName("lyndalogininfolabel");
  lyndalogininfolabel->SetParent(lyndaloginGroupbox);
  lyndalogininfolabel->SetBounds(10, 52, 400, 20);
  lyndalogininfolabel->SetCaption("");
  Lyndalogin_button->OnClick = TNotifyEvent::Bind<&TMainform::Lyndalogin_buttonClick>(this);
  Button3->OnClick = TNotifyEvent::Bind<&TMainform::Button3Click>(this);

  lyndatimer->SetOnTimer(TNotifyEvent::Bind<&TMainform::lyndatimerTimer>(this));
  lyndalogintimer->SetOnTimer(TNotifyEvent::Bind<&TMainform::lyndalogintimerTimer>(this));
  lyndacourseweb->OnDocumentComplete = TWebDocumentCompleteEvent::Bind<&TMainform::lyndacoursewebDocumentComplete>(this);
  try_linkedin_button->OnClick = TNotifyEvent::Bind<&TMainform::try_linkedin_buttonClick>(this);
  srt_Listbox->OnClick = TNotifyEvent::Bind<&TMainform::srt_ListboxClick>(this);
}

// ---------------------------------------------------------------- sign-in

void TMainform::Lyndalogin_buttonClick(TObject*) {
  signInRequested = true;
  signInStep = 0;
  signInStarted_ = rtl::GetTickCount();
  startloginLynda();
  lyndalogintimer->SetEnabled(true);
}

void TMainform::startloginLynda() {
  courseSiteSignedIn = false;
  Lyndaweb->Navigate(addresses_.courseSite + u"/signin?sso=off");
  Wait(3000);
  lyndatimer->SetEnabled(true);
}

void TMainform::LyndawebDocumentComplete(TObject*, void*, const WideString&) {
  ++lyndawebLoads_;
  if (!signInRequested) return;
  lyndalogin(getpurewebcode(Lyndaweb), rtl::AnsiToWide(lyndaname->Text()), rtl::AnsiToWide(lyndapassword->Text()));
}

void TMainform::lyndatimerTimer(TObject*) {
  lyndatimer->SetEnabled(false);
  const WideString page = getpurewebcode(Lyndaweb);
  if (!page.empty())
    lyndalogin(page, rtl::AnsiToWide(lyndaname->Text()), rtl::AnsiToWide(lyndapassword->Text()));
}

bool TMainform::lyndalogin(const WideString& page, const WideString& cardNumber, const WideString& pin) {
  // The waits below handle messages, so the browser's next page can arrive
  // in the middle of a call. Such a call is dropped; the page is read again
  // by the step timer once this call has ended.
  if (inLyndalogin_) {
    lyndaloginDropped_ = true;
    return false;
  }
  inLyndalogin_ = true;
  lyndaloginDropped_ = false;
  bool signedIn = false;
  {
    rtl::ScopeExit done([&] { inLyndalogin_ = false; });
    signedIn = LyndaloginStep(page, cardNumber, pin);
  }
  if (lyndaloginDropped_ && signInRequested && !signedIn) lyndatimer->SetEnabled(true);
  return signedIn;
}

bool TMainform::LyndaloginStep(const WideString& page, const WideString& cardNumber, const WideString& pin) {
  if (courseSiteSignedIn) {
    lyndapanel->SetVisible(false);
    lyndatimer->SetEnabled(false);
    return true;
  }
  if (page.empty()) return false;
  const WideString title = gettitle(page);
  // Only a page of the course site with a class attribute tells whether the
  // browser is signed in; an error page or an empty document tells nothing.
  const WideString location = Lyndaweb->LocationURL();
  const bool fromSite = location.rfind(addresses_.courseSite + u"/", 0) == 0 || location == addresses_.courseSite;
  const bool hasClass = page.find(u"class=\"") != WideString::npos;
  if (fromSite && hasClass && getlyndaclass(page).find(u"no member") == WideString::npos) {
    lyndapanel->SetVisible(false);
    loginStatusMemo->Lines()->Add(A(u"----成功登录Linkedin"));
    courseSiteSignedIn = true;
    lyndaname->SetText("");
    lyndapassword->SetText("");
    lyndaloginGroupbox->SetVisible(false);
    Velmorapanel->SetVisible(false);
    // The attempt is over: the progress timer reports it and stops.
    signInRequested = false;
    signInStep = 0;
    return true;
  }
  if (title == u"Sign In") {
    bool hasOrgInput = false;
    try {
      hasOrgInput = ifawebelementexists(Lyndaweb, u"org-input");
    } catch (const web::EBrowserError&) {
      // No document to ask: as without the field.
    }
    if (hasOrgInput) {
      controlweb(Lyndaweb, u"org-input", webActions[0], kOrganisation);
      Wait(200);
      controlweb(Lyndaweb, u"org-submit", webActions[1], u"");
      Wait(3000);
      lyndatimer->SetEnabled(true);
    } else {
      Lyndaweb->Navigate(addresses_.courseSite + u"/signin/organization");
      Wait(3000);
      lyndatimer->SetEnabled(true);
    }
  }
  // Still not signed in on a page that came after the card form was sent:
  // the card number or the PIN was refused.
  if (signInStep && lyndawebLoads_ > submitLoads_) {
    signInRequested = false;
    signInStep = 0;
  }
  if (title == u"SIP Login" && signInRequested) {
    signInStep = 1;
    submitLoads_ = lyndawebLoads_;
    controlweb(Lyndaweb, u"card-number", webActions[0], cardNumber);
    controlweb(Lyndaweb, u"card-pin", webActions[0], pin);
    lyndapanel->SetVisible(true);
    lyndapanel->BringToFront();
    Lyndaweb->SetBounds(-250, -515, 800, 1200);
    lyndapanel->SetBounds(lyndapanel->Left(), lyndapanel->Top(), 10, 10);
    toolkit_.SetApplicationWindow(Handle());
    setAppFront();
    // The page's submit button lies under the panel's middle. The clicks stop
    // as soon as the browser leaves the card page.
    const POINT target = lyndapanel->ClientToScreen(POINT{lyndapanel->Width() / 2, lyndapanel->Height() / 2});
    for (int i = 0; i < 16; ++i) {
      Wait(100);
      if (lyndawebLoads_ != submitLoads_ || Lyndaweb->Busy()) break;
      mouseclick(target.x, target.y);
    }
    Wait(500);
    lyndapanel->SetVisible(false);
  }
  return false;
}

void TMainform::lyndalogintimerTimer(TObject*) {
  // An attempt that reaches no answer in time is given up.
  if (signInRequested && rtl::GetTickCount() - signInStarted_ >= signInLimitMs) {
    signInRequested = false;
    signInStep = 0;
  }
  if (signInRequested) return;
  if (courseSiteSignedIn) {
    lyndaloginGroupbox->SetVisible(false);
    Velmorapanel->SetVisible(false);
    loginStatusMemo->Lines()->Add(A(u"----登录Lindedin成功"));
  } else {
    lyndalogininfolabel->SetCaption(A(u"登录失败，请检查!"));
    loginStatusMemo->Lines()->Add(A(u"----登录Lindedin失败"));
  }
  lyndalogintimer->SetEnabled(false);
}

void TMainform::Button3Click(TObject*) {
  course_radio1->SetChecked(false);
  lyndaloginGroupbox->SetVisible(false);
}

// ---------------------------------------------------------------- course and video pages

void TMainform::lyndacoursewebDocumentComplete(TObject*, void*, const WideString&) {
  if (coursePageExpected) {
    getlynda_course_fromwebpage(lyndacourseweb);
    messagepanel->SetVisible(false);
    return;
  }
  // A video page: its transcript becomes the cues and its video plays. A
  // page without a video (a blank or an error page) leaves the player alone.
  const WideString video = filtercode_get_VideoandSrt(getpurewebcode(lyndacourseweb));
  if (video.empty()) return;
  currentVideoPath = video;
  graphLoaded = false;
  playfile();
  messagepanel->SetVisible(false);
}

void TMainform::getlynda_course_fromwebpage(TWebBrowser* browser) { ReadCoursePage(getwebcode(browser)); }

void TMainform::ReadCoursePage(WideString markup) {
  size_t rest = 0;
  const WideTable items = app::ReadCourseItems(markup, previewMode ? 1 : 0, &rest);
  subtitleList.clear();
  for (const auto& item : items) {
    TWideRow row(5);
    row[0] = previewMode ? rtl::Trim(u"[试看] " + item[0]) : item[0];
    row[1] = item[1];
    row[3] = subtitleSources[2];
    subtitleList.push_back(std::move(row));
  }
  if ((course_radio2->Checked() || course_radio4->Checked()) && !previewMode) translatevideoname();
  srt_Listbox->Items()->Clear();
  for (size_t i = 0; i < subtitleList.size(); ++i)
    srt_Listbox->Items()->Add(u" [" + Num(static_cast<long long>(i) + 1) + u"]   " + subtitleList[i][0]);
  filtercode_get_VideoandSrt(markup.substr(rest));
  videoGroupbox->SetCaption(A(u"视频列表 [" + Num(static_cast<long long>(subtitleList.size())) + u"个]"));
}

WideString TMainform::filtercode_get_VideoandSrt(const WideString& markup) {
  const std::u16string_view area = app::TranscriptArea(markup);
  if (area.empty()) return WideString();
  TWideTable rows = app::ReadTranscriptCues(area);
  // Without cues the cue table keeps what it holds.
  if (!rows.empty()) {
    WideString srt;
    for (size_t i = 0; i < rows.size(); ++i)
      srt += Num(static_cast<long long>(i)) + u"\r\n" + rows[i][0] + u" --> " + rows[i][1] + u"\r\n" + rows[i][2] + u"\r\n\r\n";
    cueTable = std::move(rows);
    const WideString quel = app::formatQuel_fromsrttext(srt, cueTable);
    app::filtersubtitle_translateit(quel, cueTable);
  }
  return app::ReadVideoAddress(markup);
}

WideString TMainform::transtime(const WideString& seconds) { return app::CueTimeText(seconds); }

void TMainform::try_linkedin_buttonClick(TObject*) {
  messagepanel->SetCaption(kLoading);
  messagepanel->SetVisible(true);
  previewMode = true;
  coursePageExpected = true;
  srt_Listbox->Items()->Clear();
  TTreeNode* node = courseTreeview->Selected();
  if (auto* data = node ? static_cast<TTreeViewData*>(node->Data()) : nullptr; data && !data->Url.empty())
    lyndacourseweb->Navigate(data->Url);
  linkedin_switch_group->SetVisible(false);
}

void TMainform::srt_ListboxClick(TObject*) {
  // A video of the course site: its page brings the cues and the video.
  const int row = srt_Listbox->ItemIndex();
  if (row < 0 || row >= int(subtitleList.size())) return;
  const TWideRow& entry = subtitleList[size_t(row)];
  // A local video ("[点击播放]") plays.
  if (entry.size() > 3 && entry[3] == subtitleSources[1] && !entry[1].empty()) return PlayLocalEntry(entry);
  if (entry.size() < 4 || entry[3] != subtitleSources[2] || entry[1].empty()) return;
  coursePageExpected = false;
  currentVideoIndex = row;
  messagepanel->SetCaption(kLoading);
  messagepanel->SetVisible(true);
  messagepanel->BringToFront();
  MainPageControl->SetActivePageIndex(1);
  lyndacourseweb->Navigate(entry[1]);
}
