#include "platform/web/webbrowser.h"

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/rtl/datetime.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"
#include "platform/web/engine_impl.h"
#include "platform/web/picture.h"

namespace web {

namespace {

std::string U8(const WideString& s) { return rtl::WideToUtf8(s); }
WideString W(const std::string& s) { return rtl::Utf8ToWide(s); }

// A text as a script string literal.
std::string JsString(const std::string& utf8) {
  return Json(utf8).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Installed into every document of the control: reports the link under the
// mouse, and turns every attempt to open a window (window.open, links and
// forms aimed at a new window) into a request to the control, which decides.
const char* const kPageHooks = R"JS(
(function(){
  if (document.__tessHooked) return;
  document.__tessHooked = true;
  var notify = function(o){ try { window.__tessNotify(JSON.stringify(o)); } catch (e) {} };
  if (!window.__tessOpenHooked) {
    window.__tessOpenHooked = true;
    window.open = function(url){
      var u = 'about:blank';
      try { if (url !== undefined && url !== null && String(url) !== '') u = new URL(String(url), document.baseURI).href; } catch (e) { u = String(url); }
      notify({kind:'newwindow', url:u});
      return null;
    };
  }
  var opensWindow = function(t){
    if (!t) return false;
    var n = String(t).toLowerCase();
    if (n === '_self' || n === '_top' || n === '_parent' || n === '') return false;
    if (n === '_blank') return true;
    try { return !document.querySelector('iframe[name="' + String(t).replace(/"/g, '') + '"]'); } catch (e) { return true; }
  };
  var linkOf = function(e){ var n = e.target; while (n && n.nodeType === 1) { if (n.tagName === 'A' && n.href) return n; n = n.parentNode; } return null; };
  document.addEventListener('click', function(e){
    var a = linkOf(e);
    if (a && opensWindow(a.getAttribute('target'))) { e.preventDefault(); notify({kind:'newwindow', url:a.href}); }
  }, true);
  document.addEventListener('submit', function(e){
    var f = e.target;
    if (f && opensWindow(f.getAttribute('target'))) { e.preventDefault(); notify({kind:'newwindow', url:f.action}); }
  }, true);
  document.addEventListener('mouseover', function(e){ var a = linkOf(e); if (a) notify({kind:'status', text:a.href}); }, true);
  document.addEventListener('mouseout', function(e){ var a = linkOf(e); if (a) notify({kind:'status', text:''}); }, true);
})();
)JS";

// Script expression of the "all" collection's item: id or name, any case.
std::string AllItemLocator(const WideString& key) {
  return "(function(k){if(!k)return null;k=k.toLowerCase();var a=document.getElementsByTagName('*');"
         "for(var i=0;i<a.length;i++){var e=a[i];"
         "if((e.id&&e.id.toLowerCase()===k)||((e.getAttribute('name')||'').toLowerCase()===k))return e;}"
         "return null;})(" + JsString(U8(key)) + ")";
}

bool HasScheme(const WideString& s) {
  // scheme ":" with a scheme of two or more characters (a single letter is a
  // drive); "host:port" is not a scheme.
  size_t colon = s.find(u':');
  if (colon == WideString::npos || colon < 2) return false;
  if (!((s[0] >= u'a' && s[0] <= u'z') || (s[0] >= u'A' && s[0] <= u'Z'))) return false;
  for (size_t i = 1; i < colon; ++i) {
    char16_t c = s[i];
    bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' ||
              c == u'-' || c == u'.';
    if (!ok) return false;
  }
  // "localhost:8080/..." : digits after the colon are a port.
  size_t i = colon + 1;
  size_t digits = 0;
  while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i, ++digits;
  if (digits > 0 && (i == s.size() || s[i] == u'/' || s[i] == u'?' || s[i] == u'#')) return false;
  return true;
}

std::string PercentEncodePath(const std::string& utf8) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : utf8) {
    if (isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(char(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

// The code page a charset name stands for (0 when unknown).
UINT CodePageOfCharset(std::string name) {
  for (auto& c : name) c = char(tolower((unsigned char)c));
  if (name == "utf-8" || name == "utf8") return CP_UTF8;
  if (name == "gb2312" || name == "gbk" || name == "x-gbk" || name == "cp936") return 936;
  if (name == "gb18030") return 54936;
  if (name == "big5") return 950;
  if (name == "shift_jis" || name == "shift-jis" || name == "sjis") return 932;
  if (name == "windows-1252" || name == "iso-8859-1" || name == "latin1" || name == "us-ascii") return 1252;
  if (name == "windows-1251") return 1251;
  if (name == "windows-1250") return 1250;
  if (name == "utf-16" || name == "utf-16le") return 1200;
  if (name == "utf-16be") return 1201;
  return 0;
}

// The charset name forms use for a code page ("" for the Unicode ones).
std::string CharsetOfCodePage(UINT cp) {
  switch (cp) {
    case 936: return "GBK";
    case 54936: return "gb18030";
    case 950: return "Big5";
    case 932: return "Shift_JIS";
    case 1252: return "windows-1252";
    case 1251: return "windows-1251";
    case 1250: return "windows-1250";
    default: return std::string();
  }
}

// A charset named in the first bytes of a page ("charset=..." of a meta tag).
UINT DeclaredCodePage(std::string_view bytes) {
  std::string head(bytes.substr(0, 2048));
  for (auto& c : head) c = char(tolower((unsigned char)c));
  size_t p = head.find("charset=");
  if (p == std::string::npos) return 0;
  p += 8;
  while (p < head.size() && (head[p] == '"' || head[p] == '\'' || head[p] == ' ')) ++p;
  size_t e = p;
  while (e < head.size() && (isalnum((unsigned char)head[e]) || head[e] == '-' || head[e] == '_')) ++e;
  return CodePageOfCharset(head.substr(p, e - p));
}

}  // namespace

WideString NormalizeAddress(const WideString& input) {
  WideString s = rtl::Trim(input);
  if (s.empty()) return u"about:blank";
  bool drive = s.size() >= 3 && ((s[0] >= u'a' && s[0] <= u'z') || (s[0] >= u'A' && s[0] <= u'Z')) && s[1] == u':' &&
               (s[2] == u'\\' || s[2] == u'/');
  bool rooted = (s[0] == u'/' || s[0] == u'\\') && !(s.size() > 1 && (s[1] == u'/' || s[1] == u'\\'));
  if (drive || rooted) {
    std::string native = rtl::NativePath(s);
    return W("file://" + PercentEncodePath(native));
  }
  if (HasScheme(s)) return s;
  return u"http://" + s;
}

// ------------------------------------------------------------------ BrowserPage

class BrowserPage : public SessionListener, public BrowserListener {
 public:
  explicit BrowserPage(WebBrowser* owner) : owner_(owner), engine_(Engine::Instance().Impl()) {
    engine_.AddBrowserListener(this);
  }
  ~BrowserPage() override {
    engine_.RemoveBrowserListener(this);
    // An opening under way ends by itself (its calls answer or time out);
    // what it made is closed with the rest.
    if (opener_.joinable()) opener_.join();
    if (opening_ && !opening_->attachApplied && !opening_->session.empty()) {
      engine_.RemoveSessionListener(opening_->session);
      if (engine_.Running() && engine_.Generation() == opening_->generation) {
        try {
          engine_.CallAsync("Target.closeTarget", {{"targetId", opening_->target}}, std::string(), nullptr);
        } catch (...) {
        }
      }
    }
    CloseTarget();
  }

  // ---- target
  //
  // A page target is made in the background: the first navigation (or
  // anything else that needs the page) starts an opener thread that starts
  // the engine if need be, creates and attaches the target and sets it up
  // with blocking calls of its own, while the user-interface thread goes on.
  // A navigation asked for meanwhile is kept and carried out once the page
  // is there. Operations that cannot wait (loading bytes, input to the
  // page) wait for the opener instead.
  enum class TargetState { None, Opening, Ready };

  struct Opening {
    // Set before the thread starts.
    uint64_t epoch = 0;
    int width = 0, height = 0;
    std::atomic<bool>* silent = nullptr;
    // Written by the opener thread; read once `done` (or, for the target
    // and session, once the attach notice arrives).
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    uint64_t generation = 0;
    std::string target, session, error;
    // User-interface thread only.
    bool attachApplied = false, openApplied = false;
  };

  bool Alive() const {
    return state_ == TargetState::Ready && !session_.empty() && generation_ == engine_.Generation() &&
           engine_.Running();
  }

  static void RunOpener(EngineImpl& engine, std::shared_ptr<Opening> o, std::weak_ptr<BrowserPage*> alive) {
    try {
      engine.EnsureStartedFor(o->epoch);
      const uint64_t generation = engine.Generation();
      Json r = engine.CallRunning("Target.createTarget", {{"url", "about:blank"}});
      std::string target = r.value("targetId", std::string());
      Json a = engine.CallRunning("Target.attachToTarget", {{"targetId", target}, {"flatten", true}});
      std::string session = a.value("sessionId", std::string());
      {
        std::lock_guard<std::mutex> lock(o->mutex);
        o->generation = generation;
        o->target = target;
        o->session = session;
      }
      // The page listens before the session's first event can arrive.
      engine.Post([o, alive] {
        if (auto page = alive.lock()) (*page)->ApplyAttached(*o);
      });
      std::atomic<bool>* silent = o->silent;
      engine.SetDialogPolicy(session, [silent](const std::string&, const std::string&) {
        if (silent->load()) return false;
        return true;
      });
      // The set-up goes out in one go: the engine carries the commands out
      // in order, and one wait for their answers costs one round trip.
      engine.CallRunningAll(
          {{"Page.enable", Json::object()},
           {"Runtime.addBinding", {{"name", "__tessNotify"}}},
           {"Runtime.enable", Json::object()},
           {"Page.addScriptToEvaluateOnNewDocument", {{"source", kPageHooks}}},
           {"Emulation.setFocusEmulationEnabled", {{"enabled", true}}},
           {"Runtime.evaluate", {{"expression", kPageHooks}}},
           {"Emulation.setDeviceMetricsOverride",
            {{"width", o->width}, {"height", o->height}, {"deviceScaleFactor", 1}, {"mobile", false}}}},
          session);
    } catch (const std::exception& e) {
      std::lock_guard<std::mutex> lock(o->mutex);
      o->error = e.what();
      if (o->error.empty()) o->error = "the page could not be opened";
    }
    {
      std::lock_guard<std::mutex> lock(o->mutex);
      o->done = true;
    }
    o->cv.notify_all();
    engine.Post([o, alive] {
      if (auto page = alive.lock()) (*page)->ApplyOpened(o);
    });
  }

  void StartOpening() {
    if (opener_.joinable()) opener_.join();  // the previous opener has finished
    auto o = std::make_shared<Opening>();
    o->epoch = engine_.Epoch();
    o->width = width_;
    o->height = height_;
    o->silent = &silentFlag_;
    opening_ = o;
    state_ = TargetState::Opening;
    opener_ = std::thread(RunOpener, std::ref(engine_), o, std::weak_ptr<BrowserPage*>(alive_));
  }

  void ApplyAttached(Opening& o) {
    if (opening_.get() != &o || o.attachApplied) return;
    std::lock_guard<std::mutex> lock(o.mutex);
    if (o.session.empty()) return;
    o.attachApplied = true;
    target_ = o.target;
    session_ = o.session;
    generation_ = o.generation;
    engine_.AddSessionListener(session_, this);
  }

  void ApplyOpened(const std::shared_ptr<Opening>& o) {
    if (opening_ != o || o->openApplied) return;
    ApplyAttached(*o);
    o->openApplied = true;
    std::string error;
    {
      std::lock_guard<std::mutex> lock(o->mutex);
      error = o->error;
    }
    if (!error.empty()) {
      if (!session_.empty()) {
        engine_.RemoveSessionListener(session_);
        if (engine_.Running() && engine_.Generation() == generation_) {
          try {
            engine_.CallAsync("Target.closeTarget", {{"targetId", target_}}, std::string(), nullptr);
          } catch (...) {
          }
        }
      }
      session_.clear();
      target_.clear();
      state_ = TargetState::None;
      FailPending(error);
      return;
    }
    state_ = TargetState::Ready;
    metricsW_ = o->width;
    metricsH_ = o->height;
    ApplyMetrics();
    ApplyDownloadBehavior();
    if (pendingNav_) {
      PendingNavigation n = *pendingNav_;
      pendingNav_.reset();
      ownNavs_ = 1;  // the navigations asked for meanwhile come down to the last one
      SendNavigate(n.seq, n.requested);
    }
  }

  // The page could not be opened: a navigation asked for ends as one the
  // engine refused (it completes at its address, without a document).
  void FailPending(const std::string& error) {
    (void)error;
    pendingStream_.reset();
    if (!pendingNav_) return;
    std::string requested = pendingNav_->requested;
    pendingNav_.reset();
    ownNavs_ = 0;
    navPending_ = false;
    hasDocument_ = true;
    location_ = requested;
    Complete();
  }

  // The target is gone (its engine ended): the page forgets it.
  void ForgetTarget() {
    if (!session_.empty()) engine_.RemoveSessionListener(session_);
    session_.clear();
    target_.clear();
    hasDocument_ = false;
    location_.clear();
    state_ = TargetState::None;
  }

  // Waits (blocking) until the page has a live target, opening one if need be.
  void EnsureTarget() {
    if (Alive()) return;
    if (state_ == TargetState::Ready) ForgetTarget();
    if (state_ == TargetState::None) StartOpening();
    std::shared_ptr<Opening> o = opening_;
    {
      std::unique_lock<std::mutex> lock(o->mutex);
      o->cv.wait(lock, [&] { return o->done; });
    }
    ApplyOpened(o);
    if (!Alive()) {
      std::lock_guard<std::mutex> lock(o->mutex);
      throw EBrowserError(o->error.empty() ? std::string("the browser engine is not running") : o->error);
    }
  }

  void CloseTarget() {
    if (session_.empty()) return;
    engine_.RemoveSessionListener(session_);
    if (Alive()) {
      try {
        engine_.CallAsync("Target.closeTarget", {{"targetId", target_}}, std::string(), nullptr);
      } catch (...) {
      }
    }
    session_.clear();
    target_.clear();
  }

  Json Call(const std::string& method, const Json& params = Json::object()) {
    EnsureTarget();
    return engine_.Call(method, params, session_);
  }

  void Prepare() {
    if (Alive() || state_ == TargetState::Opening) return;
    if (state_ == TargetState::Ready) ForgetTarget();
    StartOpening();
  }

  // ---- navigation
  void Navigate(const WideString& url) {
    WideString address = NormalizeAddress(url);
    bool cancel = false;
    if (owner_->OnBeforeNavigate2) owner_->OnBeforeNavigate2(*owner_, owner_->DefaultDispatch(), address, cancel);
    if (cancel) return;
    int seq = ++navSeq_;
    ++ownNavs_;
    navPending_ = true;
    readyState_ = READYSTATE_LOADING;
    pendingStream_.reset();
    std::string requested = U8(address);
    if (!Alive()) {
      // Carried out once the page is there; a later navigation replaces it.
      if (state_ == TargetState::Ready) ForgetTarget();
      pendingNav_ = PendingNavigation{seq, requested};
      if (state_ == TargetState::None) StartOpening();
      return;
    }
    SendNavigate(seq, requested);
  }

  void SendNavigate(int seq, const std::string& requested) {
    // The reply may come after the control is gone: it then finds no page.
    std::weak_ptr<BrowserPage*> alive = alive_;
    engine_.CallAsync("Page.navigate", {{"url", requested}}, session_,
                      [alive, seq, requested, gen = generation_](const Json& r, const std::string& error) {
                        auto page = alive.lock();
                        if (!page || gen != (*page)->generation_) return;
                        (*page)->OnNavigateReply(seq, requested, r, error);
                      });
  }

  // Shows the bytes once the navigation under way has completed (or at once
  // when none is).
  void LoadFromStreamWhenComplete(std::string_view bytes, UINT codePage, DWORD limitMs) {
    if (!navPending_ && readyState_ != READYSTATE_LOADING && readyState_ != READYSTATE_INTERACTIVE) {
      LoadFromStream(bytes, codePage);
      return;
    }
    pendingStream_ = PendingStream{std::string(bytes), codePage, navSeq_, rtl::GetTickCount(), limitMs};
  }

  void OnNavigateReply(int seq, const std::string& requested, const Json& r, const std::string& error) {
    if (seq != navSeq_) return;  // a later navigation took over
    ownNavs_ = 0;
    std::string errorText = error.empty() ? r.value("errorText", std::string()) : error;
    if (r.value("isDownload", false)) {
      // The address is a download: the document stays as it was.
      navPending_ = false;
      readyState_ = READYSTATE_COMPLETE;
      return;
    }
    if (errorText.empty()) return;
    if (errorText == "net::ERR_ABORTED") {
      // Stopped (or answered without a document): the old document stays.
      if (navPending_) {
        navPending_ = false;
        readyState_ = READYSTATE_COMPLETE;
      }
      return;
    }
    if (!error.empty()) {
      // The engine refused the address outright: no error page follows.
      navPending_ = false;
      hasDocument_ = true;
      location_ = requested;
      Complete();
      return;
    }
    // The engine shows its error page next; it stands for the failed address.
    failedUrl_ = requested;
  }

  void Stop() {
    if (pendingNav_) {
      // Not yet carried out: it never will be.
      pendingNav_.reset();
      pendingStream_.reset();
      ownNavs_ = 0;
      navPending_ = false;
      if (readyState_ != READYSTATE_UNINITIALIZED) readyState_ = READYSTATE_COMPLETE;
      return;
    }
    if (!Alive()) return;
    engine_.Call("Page.stopLoading", Json::object(), session_);
    navPending_ = false;
    if (readyState_ != READYSTATE_UNINITIALIZED) readyState_ = READYSTATE_COMPLETE;
  }

  void LoadFromStream(std::string_view bytes, UINT codePage) { ShowBytes(bytes, codePage, true); }

  // Shows the bytes as the document. Awaited, the engine's answers are waited
  // for and a failure is raised; otherwise the commands go out and the
  // user-interface thread goes on, and a failure ends the load with the old
  // document.
  void ShowBytes(std::string_view bytes, UINT codePage, bool awaited) {
    EnsureTarget();
    if (codePage == 0) {
      size_t bom = 0;
      rtl::TextEncoding enc = rtl::DetectTextEncoding(bytes, &bom);
      if (enc == rtl::TextEncoding::Ansi) codePage = DeclaredCodePage(bytes);
      if (codePage == 0) codePage = CP_ACP;
    }
    WideString text = rtl::DecodeText(bytes, codePage);
    navPending_ = true;
    readyState_ = READYSTATE_LOADING;
    const int seq = ++navSeq_;
    const Json content = {{"frameId", target_}, {"html", U8(text)}};
    // A document read from bytes in a code page posts its forms in that
    // code page, as it would had it come from a server in that charset.
    const std::string charset = CharsetOfCodePage(codePage == CP_ACP ? rtl::GetACP() : codePage);
    const Json formCharset = {
        {"expression", "for (const f of document.forms) if (!f.acceptCharset) f.acceptCharset = '" + charset + "';"}};
    if (!awaited) {
      std::weak_ptr<BrowserPage*> alive = alive_;
      engine_.CallAsync("Page.setDocumentContent", content, session_,
                        [alive, seq, gen = generation_](const Json&, const std::string& error) {
                          auto page = alive.lock();
                          if (error.empty() || !page || gen != (*page)->generation_ || seq != (*page)->navSeq_) return;
                          (*page)->navPending_ = false;
                          (*page)->readyState_ = READYSTATE_COMPLETE;
                        });
      if (!charset.empty()) engine_.CallAsync("Runtime.evaluate", formCharset, session_, nullptr);
      return;
    }
    try {
      engine_.Call("Page.setDocumentContent", content, session_);
      if (!charset.empty()) engine_.Call("Runtime.evaluate", formCharset, session_);
    } catch (...) {
      navPending_ = false;
      readyState_ = READYSTATE_COMPLETE;
      throw;
    }
  }

  void Complete() {
    readyState_ = READYSTATE_COMPLETE;
    WideString url = W(location_);
    const int seq = navSeq_;
    if (owner_->OnDocumentComplete) owner_->OnDocumentComplete(*owner_, owner_->DefaultDispatch(), url);
    if (owner_->OnPictureChanged) owner_->OnPictureChanged(*owner_);
    // Bytes waiting for this navigation are shown now, unless the handler
    // went elsewhere meanwhile or the navigation took too long.
    if (pendingStream_ && pendingStream_->seq == seq) {
      PendingStream p = std::move(*pendingStream_);
      pendingStream_.reset();
      if (navSeq_ == seq && !navPending_ && rtl::GetTickCount() - p.askedAt < p.limitMs) {
        // Not awaited: the handlers of other pages and the timers go on
        // while the engine lays the bytes out.
        try {
          ShowBytes(p.bytes, p.codePage, false);
        } catch (const EBrowserError&) {
          // The document would not take the bytes: nothing is shown.
        }
      }
    }
  }

  // ---- events
  static bool IsMainFrame(const Json& frame) { return !frame.contains("parentId"); }

  void OnSessionEvent(const std::string& method, const Json& p) override {
    if (method == "Page.frameStartedNavigating") {
      if (p.value("frameId", std::string()) != target_) return;
      std::string type = p.value("navigationType", std::string());
      if (type.find("ameDocument") != std::string::npos && type != "differentDocument" &&
          type != "historyDifferentDocument")
        return;
      navPending_ = true;
      readyState_ = READYSTATE_LOADING;
      if (ownNavs_ > 0) {
        --ownNavs_;
        return;
      }
      // A navigation the page started (link, form, script).
      bool cancel = false;
      if (owner_->OnBeforeNavigate2)
        owner_->OnBeforeNavigate2(*owner_, owner_->DefaultDispatch(), W(p.value("url", std::string())), cancel);
      if (cancel) {
        engine_.CallAsync("Page.stopLoading", Json::object(), session_, nullptr);
        navPending_ = false;
        readyState_ = READYSTATE_COMPLETE;
      }
    } else if (method == "Page.frameNavigated") {
      const Json& f = p.value("frame", Json::object());
      if (!IsMainFrame(f)) return;
      navPending_ = false;
      hasDocument_ = true;
      std::string url = f.value("url", std::string());
      std::string unreachable = f.value("unreachableUrl", std::string());
      if (url.rfind("chrome-error:", 0) == 0) url = !failedUrl_.empty() ? failedUrl_ : unreachable;
      else if (!unreachable.empty()) url = unreachable;
      failedUrl_.clear();
      location_ = url;
      title_.clear();
      readyState_ = READYSTATE_LOADING;
    } else if (method == "Page.documentOpened") {
      const Json& f = p.value("frame", Json::object());
      if (!IsMainFrame(f)) return;
      navPending_ = false;
      hasDocument_ = true;
      location_ = f.value("url", location_);
      readyState_ = READYSTATE_INTERACTIVE;
      engine_.CallAsync("Runtime.evaluate", {{"expression", kPageHooks}}, session_, nullptr);
    } else if (method == "Page.domContentEventFired") {
      if (!navPending_ && readyState_ != READYSTATE_COMPLETE) readyState_ = READYSTATE_INTERACTIVE;
    } else if (method == "Page.loadEventFired") {
      if (!navPending_ && hasDocument_ && readyState_ != READYSTATE_COMPLETE) Complete();
    } else if (method == "Page.navigatedWithinDocument") {
      if (p.value("frameId", std::string()) == target_) location_ = p.value("url", location_);
    } else if (method == "Runtime.bindingCalled") {
      if (p.value("name", std::string()) != "__tessNotify") return;
      Json n = Json::parse(p.value("payload", std::string()), nullptr, false);
      if (!n.is_object()) return;
      std::string kind = n.value("kind", std::string());
      if (kind == "newwindow") NewWindow(n.value("url", std::string()));
      else if (kind == "status") {
        if (owner_->OnStatusTextChange) owner_->OnStatusTextChange(*owner_, W(n.value("text", std::string())));
      }
    } else if (method == "Page.javascriptDialogOpening") {
      if (!silentFlag_ && owner_->OnScriptDialog)
        owner_->OnScriptDialog(*owner_, W(p.value("type", std::string())), W(p.value("message", std::string())));
    }
  }

  void NewWindow(const std::string& url) {
    bool cancel = false;
    if (owner_->OnNewWindow2) owner_->OnNewWindow2(*owner_, W(url), cancel);
    if (cancel) return;
    // Not cancelled: the address opens in a page of its own, owned by the engine.
    engine_.CallAsync("Target.createTarget", {{"url", url}}, std::string(), nullptr);
  }

  void OnBrowserEvent(const std::string& method, const Json& p) override {
    if (method == "Browser.downloadWillBegin") {
      if (p.value("frameId", std::string()) != target_) return;
      downloads_[p.value("guid", std::string())] = {p.value("url", std::string()),
                                                    p.value("suggestedFilename", std::string())};
      if (navPending_) {
        navPending_ = false;
        readyState_ = READYSTATE_COMPLETE;
      }
    } else if (method == "Browser.downloadProgress") {
      auto it = downloads_.find(p.value("guid", std::string()));
      if (it == downloads_.end()) return;
      std::string state = p.value("state", std::string());
      if (state != "completed" && state != "canceled") return;
      auto [url, name] = it->second;
      downloads_.erase(it);
      WideString path = rtl::IncludeTrailingPathDelimiter(downloadFolder_) + W(name);
      if (owner_->OnDownloadComplete) owner_->OnDownloadComplete(*owner_, W(url), path, state == "completed");
    }
  }

  void OnEngineLost(uint64_t generation) override {
    if (generation != generation_) return;  // a page of a later engine lives on
    // A page being opened again reports for itself once its opener is done.
    if (state_ == TargetState::Opening) return;
    ForgetTarget();
    navPending_ = false;
    readyState_ = READYSTATE_UNINITIALIZED;
    pendingStream_.reset();
  }

  void SetDownloadFolder(const WideString& folder) {
    downloadFolder_ = folder;
    if (Alive()) ApplyDownloadBehavior();
  }

  void ApplyDownloadBehavior() {
    // Downloads are a setting of the whole engine: the control that set a
    // folder last decides where they go.
    if (downloadFolder_.empty()) return;
    std::string path = rtl::NativePath(rtl::ExcludeTrailingPathDelimiter(downloadFolder_));
    // Sent ahead of anything the page is asked to do next, so it is in force
    // for it; the answer is not awaited.
    engine_.CallAsync("Browser.setDownloadBehavior",
                      {{"behavior", "allow"}, {"downloadPath", path}, {"eventsEnabled", true}}, std::string(), nullptr);
  }

  // ---- scripts
  Json Evaluate(const std::string& script) {
    if (!HasDocumentNow()) throw EBrowserError("the browser has no document", E_FAIL);
    Json r = engine_.Call("Runtime.evaluate",
                          {{"expression", script}, {"returnByValue", true}, {"userGesture", true}}, session_);
    if (r.contains("exceptionDetails")) {
      const Json& d = r["exceptionDetails"];
      std::string text = d.value("text", std::string("script error"));
      if (d.contains("exception")) text += " " + d["exception"].value("description", std::string());
      throw EBrowserError(text, HRESULT(0x80020009));
    }
    const Json& res = r.value("result", Json::object());
    return res.contains("value") ? res["value"] : Json();
  }

  bool HasDocumentNow() const { return hasDocument_ && Alive(); }

  // ---- input
  void Mouse(const char* type, int x, int y, WebBrowser::MouseButton b, int clicks, int modifiers) {
    if (!Alive()) return;  // no page yet: nothing there takes the input
    static const char* names[] = {"none", "left", "middle", "right"};
    int buttons = 0;
    if (std::string(type) == "mousePressed") {
      buttons = b == WebBrowser::MouseButton::Left ? 1 : b == WebBrowser::MouseButton::Right ? 2 : b == WebBrowser::MouseButton::Middle ? 4 : 0;
    }
    Call("Input.dispatchMouseEvent", {{"type", type}, {"x", x}, {"y", y}, {"button", names[int(b)]},
                                      {"buttons", buttons}, {"clickCount", clicks}, {"modifiers", modifiers}});
    PictureChanged();
  }

  void Key(bool down, int vk, int modifiers, bool typesText = true) {
    if (!Alive()) return;
    Json p = {{"type", down ? "keyDown" : "keyUp"}, {"windowsVirtualKeyCode", vk}, {"nativeVirtualKeyCode", vk},
              {"modifiers", modifiers}};
    std::string key, code, text;
    bool shift = modifiers & MOD_SHIFT_KEY;
    if (vk >= 0x41 && vk <= 0x5A) {
      char c = char(shift ? vk : vk + 32);
      key = std::string(1, c);
      code = std::string("Key") + char(vk);
      text = key;
    } else if (vk >= 0x30 && vk <= 0x39) {
      key = std::string(1, char(vk));
      code = std::string("Digit") + char(vk);
      text = key;
    } else {
      switch (vk) {
        case 0x08: key = "Backspace"; code = "Backspace"; break;
        case 0x09: key = "Tab"; code = "Tab"; break;
        case 0x0D: key = "Enter"; code = "Enter"; text = "\r"; break;
        case 0x1B: key = "Escape"; code = "Escape"; break;
        case 0x20: key = " "; code = "Space"; text = " "; break;
        case 0x25: key = "ArrowLeft"; code = "ArrowLeft"; break;
        case 0x26: key = "ArrowUp"; code = "ArrowUp"; break;
        case 0x27: key = "ArrowRight"; code = "ArrowRight"; break;
        case 0x28: key = "ArrowDown"; code = "ArrowDown"; break;
        case 0x2E: key = "Delete"; code = "Delete"; break;
        case 0x10: key = "Shift"; code = "ShiftLeft"; break;
        case 0x11: key = "Control"; code = "ControlLeft"; break;
        case 0x12: key = "Alt"; code = "AltLeft"; break;
        default: break;
      }
    }
    if ((modifiers & (MOD_CTRL_KEY | MOD_ALT_KEY | MOD_META_KEY)) || !typesText) text.clear();
    if (!key.empty()) p["key"] = key;
    if (!code.empty()) p["code"] = code;
    if (down && !text.empty()) {
      p["text"] = text;
      p["unmodifiedText"] = text;
    }
    if (down && text.empty()) p["type"] = "rawKeyDown";
    Call("Input.dispatchKeyEvent", p);
    PictureChanged();
  }

  void PictureChanged() {
    if (owner_->OnPictureChanged) owner_->OnPictureChanged(*owner_);
  }

  // Lays the page out at the control's size.
  void ApplyMetrics() {
    if (metricsW_ == width_ && metricsH_ == height_) return;
    engine_.Call("Emulation.setDeviceMetricsOverride",
                 {{"width", width_}, {"height", height_}, {"deviceScaleFactor", 1}, {"mobile", false}}, session_);
    metricsW_ = width_;
    metricsH_ = height_;
  }

  bool Render(gdi::Surface& out) {
    if (!HasDocumentNow()) return false;
    ApplyMetrics();
    // A headless engine draws frames only for the page in front; the others
    // would never answer a capture.
    Call("Page.bringToFront", Json::object());
    Json r = Call("Page.captureScreenshot", {{"format", "png"}, {"fromSurface", true}});
    std::string png = DecodeBase64(r.value("data", std::string()));
    gdi::Surface s;
    if (!DecodePng(png, s)) return false;
    out.Resize(width_, height_, 0x00FFFFFF);
    for (int y = 0; y < height_ && y < s.height; ++y)
      for (int x = 0; x < width_ && x < s.width; ++x) out.Row(y)[x] = s.Row(y)[x];
    return true;
  }

  struct PendingNavigation {
    int seq;
    std::string requested;
  };
  struct PendingStream {
    std::string bytes;
    UINT codePage;
    int seq;  // the navigation it waits for
    DWORD askedAt;
    DWORD limitMs;
  };

  WebBrowser* owner_;
  EngineImpl& engine_;
  std::shared_ptr<BrowserPage*> alive_ = std::make_shared<BrowserPage*>(this);
  TargetState state_ = TargetState::None;
  std::shared_ptr<Opening> opening_;
  std::thread opener_;
  std::optional<PendingNavigation> pendingNav_;
  std::optional<PendingStream> pendingStream_;
  std::string target_, session_;
  uint64_t generation_ = 0;
  int navSeq_ = 0;
  int ownNavs_ = 0;
  bool navPending_ = false;
  bool hasDocument_ = false;
  int readyState_ = READYSTATE_UNINITIALIZED;
  std::string location_;
  std::string failedUrl_;
  std::string title_;
  std::atomic<bool> silentFlag_{false};
  WideString downloadFolder_;
  std::map<std::string, std::pair<std::string, std::string>> downloads_;
  int width_ = 1024, height_ = 768;
  int metricsW_ = 0, metricsH_ = 0;
};

// ------------------------------------------------------------------ WebBrowser

WebBrowser::WebBrowser() : page_(std::make_unique<BrowserPage>(this)) {}
WebBrowser::~WebBrowser() = default;

void WebBrowser::Navigate(const WideString& url) { page_->Navigate(url); }
void WebBrowser::Prepare() { page_->Prepare(); }
void WebBrowser::Stop() { page_->Stop(); }
void WebBrowser::LoadFromStream(std::string_view bytes, UINT codePage) { page_->LoadFromStream(bytes, codePage); }
void WebBrowser::LoadFromStreamWhenComplete(std::string_view bytes, UINT codePage, DWORD limitMs) {
  page_->LoadFromStreamWhenComplete(bytes, codePage, limitMs);
}
bool WebBrowser::HasDocument() const { return page_->HasDocumentNow(); }
bool WebBrowser::HasPage() const { return page_->Alive(); }

HTMLDocument WebBrowser::Document() {
  if (!page_->HasDocumentNow()) throw EBrowserError("the browser has no document", E_FAIL);
  return HTMLDocument(this);
}

int WebBrowser::ReadyState() const { return page_->readyState_; }
bool WebBrowser::Busy() const {
  return page_->navPending_ ||
         (page_->readyState_ != READYSTATE_UNINITIALIZED && page_->readyState_ != READYSTATE_COMPLETE);
}
WideString WebBrowser::LocationURL() const { return W(page_->location_); }
WideString WebBrowser::LocationName() const {
  if (!page_->HasDocumentNow()) return WideString();
  try {
    Json v = page_->Evaluate("document.title");
    return v.is_string() ? W(v.get<std::string>()) : WideString();
  } catch (const EBrowserError&) {
    return WideString();
  }
}
bool WebBrowser::Silent() const { return page_->silentFlag_; }
void WebBrowser::SetSilent(bool silent) { page_->silentFlag_ = silent; }
void WebBrowser::SetDownloadFolder(const WideString& folder) { page_->SetDownloadFolder(folder); }
WideString WebBrowser::DownloadFolder() const { return page_->downloadFolder_; }

void WebBrowser::MouseMove(int x, int y, int modifiers) {
  page_->Mouse("mouseMoved", x, y, MouseButton::None, 0, modifiers);
}
void WebBrowser::MouseDown(int x, int y, MouseButton b, int clickCount, int modifiers) {
  page_->Mouse("mousePressed", x, y, b, clickCount, modifiers);
}
void WebBrowser::MouseUp(int x, int y, MouseButton b, int clickCount, int modifiers) {
  page_->Mouse("mouseReleased", x, y, b, clickCount, modifiers);
}
void WebBrowser::ClickAt(int x, int y) {
  MouseMove(x, y);
  MouseDown(x, y);
  MouseUp(x, y);
}
void WebBrowser::Wheel(int x, int y, int deltaX, int deltaY) {
  if (!page_->Alive()) return;
  page_->Call("Input.dispatchMouseEvent",
              {{"type", "mouseWheel"}, {"x", x}, {"y", y}, {"deltaX", deltaX}, {"deltaY", deltaY}});
  page_->PictureChanged();
}
void WebBrowser::KeyDown(int vk, int modifiers, bool typesText) { page_->Key(true, vk, modifiers, typesText); }
void WebBrowser::KeyUp(int vk, int modifiers) { page_->Key(false, vk, modifiers); }
void WebBrowser::KeyStroke(int vk, int modifiers) {
  KeyDown(vk, modifiers);
  KeyUp(vk, modifiers);
}
void WebBrowser::InsertText(const WideString& text) {
  if (!page_->Alive()) return;
  page_->Call("Input.insertText", {{"text", U8(text)}});
  page_->PictureChanged();
}
void WebBrowser::Paste(const WideString& clipboardText) { InsertText(clipboardText); }

void WebBrowser::SetSize(int width, int height) {
  page_->width_ = width > 0 ? width : 1;
  page_->height_ = height > 0 ? height : 1;
  if (page_->Alive()) page_->ApplyMetrics();
}
int WebBrowser::Width() const { return page_->width_; }
int WebBrowser::Height() const { return page_->height_; }
bool WebBrowser::Render(gdi::Surface& out) { return page_->Render(out); }

std::string WebBrowser::EvaluateJson(const std::string& script) { return page_->Evaluate(script).dump(); }

// ------------------------------------------------------------------ document

HTMLElement HTMLDocument::body() const { return HTMLElement(browser_, "document.body"); }
HTMLElement HTMLDocument::documentElement() const { return HTMLElement(browser_, "document.documentElement"); }

std::optional<HTMLElement> HTMLDocument::getElementById(const WideString& id) const {
  std::string loc = "document.getElementById(" + JsString(U8(id)) + ")";
  Json v = browser_->page_->Evaluate("!!" + loc);
  if (!v.is_boolean() || !v.get<bool>()) return std::nullopt;
  return HTMLElement(browser_, loc);
}

std::optional<HTMLElement> HTMLDocument::all(const WideString& idOrName) const {
  std::string loc = AllItemLocator(idOrName);
  Json v = browser_->page_->Evaluate("!!" + loc);
  if (!v.is_boolean() || !v.get<bool>()) return std::nullopt;
  return HTMLElement(browser_, loc);
}

WideString HTMLDocument::title() const {
  Json v = browser_->page_->Evaluate("document.title");
  return v.is_string() ? W(v.get<std::string>()) : WideString();
}
WideString HTMLDocument::URL() const { return browser_->LocationURL(); }
WideString HTMLDocument::charset() const {
  Json v = browser_->page_->Evaluate("document.characterSet");
  return v.is_string() ? W(v.get<std::string>()) : WideString();
}

std::string HTMLElement::Run(const std::string& body) const {
  std::string script = "(function(){var e=" + locator_ + ";if(!e)return {missing:true};" + body + "})()";
  Json v = browser_->page_->Evaluate(script);
  if (v.is_object() && v.value("missing", false)) throw EBrowserError("the element is no longer in the document");
  if (v.is_object() && v.contains("v")) {
    const Json& x = v["v"];
    if (x.is_string()) return x.get<std::string>();
    if (x.is_null()) return std::string();
    return x.dump();
  }
  return std::string();
}

WideString HTMLElement::innerHTML() const { return W(Run("return {v:e.innerHTML};")); }
WideString HTMLElement::outerHTML() const { return W(Run("return {v:e.outerHTML};")); }
WideString HTMLElement::innerText() const {
  return W(Run("return {v:(e.innerText===undefined?e.textContent:e.innerText)};"));
}
WideString HTMLElement::value() const {
  return W(Run("return {v:(e.value===undefined||e.value===null)?'':String(e.value)};"));
}
void HTMLElement::setValue(const WideString& v) const {
  Run("e.value=" + JsString(U8(v)) +
      ";e.dispatchEvent(new Event('input',{bubbles:true}));e.dispatchEvent(new Event('change',{bubbles:true}));"
      "return {v:null};");
  if (browser_->OnPictureChanged) browser_->OnPictureChanged(*browser_);
}
void HTMLElement::click() const {
  Run("e.click();return {v:null};");
  if (browser_->OnPictureChanged) browser_->OnPictureChanged(*browser_);
}
WideString HTMLElement::getAttribute(const WideString& name) const {
  return W(Run("return {v:e.getAttribute(" + JsString(U8(name)) + ")};"));
}
WideString HTMLElement::tagName() const { return W(Run("return {v:e.tagName};")); }

}  // namespace web
