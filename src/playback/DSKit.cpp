/*
 * Wraps a media filter graph as a component and adds two controls that follow it, a seek bar and a
 * video window. TFilterGraph builds the graph objects for its mode in SetActive, hands its event
 * window to the graph's event source, and on each WM_GRAPHNOTIFY drains the queued events to
 * listeners, OnDSEvent and then the matching event property from kEventTable. Other objects join a
 * graph as IGraphListener listeners, told of control steps through Notify, or as
 * IGraphFilterProvider providers, whose filters are added on activation and removed on
 * deactivation. TDSTrackBarLogic and TVideoWindowLogic hold the behaviour and reach their controls
 * only through the Control and Host callback sets.
 */
#include "playback/DSKit.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "classlib/Menus.h"
#include "platform/media/mediawin.h"

namespace {

// Flag value given to SetNotifyFlags on activation; deactivation passes AM_MEDIAEVENT_NONOTIFY so
// the event source stops posting to the event window.
constexpr LONG AM_MEDIAEVENT_NOTIFY = 0;

// Runs a step on a destruction path: failures there are swallowed.
template <class F>
void Quietly(F&& f) noexcept {
  // Any exception is caught and dropped, so one failing step in a destructor does not stop the
  // steps after it.
  try {
    f();
  } catch (...) {
  }
}

}  // namespace

// ---------------------------------------------------------------- construction

TFilterGraph::TFilterGraph(TComponent* owner) : TComponent(owner) {
  // The lambda captures this, so the target is unregistered in the destructor; its handle is what
  // SetActive gives the event source as the window for WM_GRAPHNOTIFY.
  eventWindow_ = media::RegisterMessageTarget(
      [this](UINT msg, WPARAM wp, LPARAM lp) { return EventWindowProc(msg, wp, lp); });
}

TFilterGraph::~TFilterGraph() {
  // Deactivating first removes provider filters, tells listeners and detaches the event source;
  // the log is closed next and the message target goes last.
  Quietly([&] { SetActive(false); });
  Quietly([&] { CloseLog(); });
  media::UnregisterMessageTarget(eventWindow_);
}

// The event names map one to one onto the event members reached from kEventTable, the builder
// callbacks and SetActive.
void TFilterGraph::DeclareProperties(TPropertyList& p) {
  p.Prop("LogFile", &TFilterGraph::LogFile, &TFilterGraph::SetLogFile);
  p.Prop("Active", &TFilterGraph::Active, &TFilterGraph::SetActive).Default(0);
  p.Prop("AutoCreate", &TFilterGraph::AutoCreate, &TFilterGraph::SetAutoCreate).Default(0);
  p.Prop("Mode", &TFilterGraph::Mode, &TFilterGraph::SetMode).Default(gmNormal);
  p.Prop("GraphEdit", &TFilterGraph::GraphEdit, &TFilterGraph::SetGraphEdit);
  p.Prop("LinearVolume", &TFilterGraph::LinearVolume, &TFilterGraph::SetLinearVolume);
  p.Event("OnActivate", &TFilterGraph::OnActivate);
  p.Event("OnDSEvent", &TFilterGraph::OnDSEvent);
  p.Event("OnGraphComplete", &TFilterGraph::OnGraphComplete);
  p.Event("OnGraphUserAbort", &TFilterGraph::OnGraphUserAbort);
  p.Event("OnGraphErrorAbort", &TFilterGraph::OnGraphErrorAbort);
  p.Event("OnGraphStreamErrorStopped", &TFilterGraph::OnGraphStreamErrorStopped);
  p.Event("OnGraphStreamErrorStillPlaying", &TFilterGraph::OnGraphStreamErrorStillPlaying);
  p.Event("OnGraphErrorStillPlaying", &TFilterGraph::OnGraphErrorStillPlaying);
  p.Event("OnGraphPaletteChanged", &TFilterGraph::OnGraphPaletteChanged);
  p.Event("OnGraphVideoSizeChanged", &TFilterGraph::OnGraphVideoSizeChanged);
  p.Event("OnGraphQualityChange", &TFilterGraph::OnGraphQualityChange);
  p.Event("OnGraphClockChanged", &TFilterGraph::OnGraphClockChanged);
  p.Event("OnGraphPaused", &TFilterGraph::OnGraphPaused);
  p.Event("OnGraphOpeningFile", &TFilterGraph::OnGraphOpeningFile);
  p.Event("OnGraphBufferingData", &TFilterGraph::OnGraphBufferingData);
  p.Event("OnGraphFullscreenLost", &TFilterGraph::OnGraphFullscreenLost);
  p.Event("OnGraphOleEvent", &TFilterGraph::OnGraphOleEvent);
  p.Event("OnGraphStreamControlStopped", &TFilterGraph::OnGraphStreamControlStopped);
  p.Event("OnGraphStreamControlStarted", &TFilterGraph::OnGraphStreamControlStarted);
  p.Event("OnGraphEndOfSegment", &TFilterGraph::OnGraphEndOfSegment);
  p.Event("OnGraphDeviceLost", &TFilterGraph::OnGraphDeviceLost);
  p.Event("OnGraphStepComplete", &TFilterGraph::OnGraphStepComplete);
  p.Event("OnGraphTimeCodeAvailable", &TFilterGraph::OnGraphTimeCodeAvailable);
  p.Event("OnGraphEXTDeviceModeChange", &TFilterGraph::OnGraphEXTDeviceModeChange);
  p.Event("OnGraphChanged", &TFilterGraph::OnGraphChanged);
  p.Event("OnGraphClockUnset", &TFilterGraph::OnGraphClockUnset);
  p.Event("OnGraphVMRRenderDevice", &TFilterGraph::OnGraphVMRRenderDevice);
  p.Event("OnGraphSNDDevInError", &TFilterGraph::OnGraphSNDDevInError);
  p.Event("OnGraphSNDDevOutError", &TFilterGraph::OnGraphSNDDevOutError);
  p.Event("OnDVDDomainFirstPlay", &TFilterGraph::OnDVDDomainFirstPlay);
  p.Event("OnDVDDomainVideoManagerMenu", &TFilterGraph::OnDVDDomainVideoManagerMenu);
  p.Event("OnDVDDomainVideoTitleSetMenu", &TFilterGraph::OnDVDDomainVideoTitleSetMenu);
  p.Event("OnDVDDomainTitle", &TFilterGraph::OnDVDDomainTitle);
  p.Event("OnDVDDomainStop", &TFilterGraph::OnDVDDomainStop);
  p.Event("OnDVDTitleChange", &TFilterGraph::OnDVDTitleChange);
  p.Event("OnDVDChapterStart", &TFilterGraph::OnDVDChapterStart);
  p.Event("OnDVDAudioStreamChange", &TFilterGraph::OnDVDAudioStreamChange);
  p.Event("OnDVDSubpictureStreamChange", &TFilterGraph::OnDVDSubpictureStreamChange);
  p.Event("OnDVDAngleChange", &TFilterGraph::OnDVDAngleChange);
  p.Event("OnDVDButtonChange", &TFilterGraph::OnDVDButtonChange);
  p.Event("OnDVDValidUOPSChange", &TFilterGraph::OnDVDValidUOPSChange);
  p.Event("OnDVDStillOn", &TFilterGraph::OnDVDStillOn);
  p.Event("OnDVDStillOff", &TFilterGraph::OnDVDStillOff);
  p.Event("OnDVDCurrentTime", &TFilterGraph::OnDVDCurrentTime);
  p.Event("OnDVDErrorUnexpected", &TFilterGraph::OnDVDErrorUnexpected);
  p.Event("OnDVDErrorCopyProtectFail", &TFilterGraph::OnDVDErrorCopyProtectFail);
  p.Event("OnDVDErrorInvalidDVD1_0Disc", &TFilterGraph::OnDVDErrorInvalidDVD1_0Disc);
  p.Event("OnDVDErrorInvalidDiscRegion", &TFilterGraph::OnDVDErrorInvalidDiscRegion);
  p.Event("OnDVDErrorLowParentalLevel", &TFilterGraph::OnDVDErrorLowParentalLevel);
  p.Event("OnDVDErrorMacrovisionFail", &TFilterGraph::OnDVDErrorMacrovisionFail);
  p.Event("OnDVDErrorIncompatibleSystemAndDecoderRegions", &TFilterGraph::OnDVDErrorIncompatibleSystemAndDecoderRegions);
  p.Event("OnDVDErrorIncompatibleDiscAndDecoderRegions", &TFilterGraph::OnDVDErrorIncompatibleDiscAndDecoderRegions);
  p.Event("OnDVDWarningInvalidDVD1_0Disc", &TFilterGraph::OnDVDWarningInvalidDVD1_0Disc);
  p.Event("OnDVDWarningFormatNotSupported", &TFilterGraph::OnDVDWarningFormatNotSupported);
  p.Event("OnDVDWarningIllegalNavCommand", &TFilterGraph::OnDVDWarningIllegalNavCommand);
  p.Event("OnDVDWarningOpen", &TFilterGraph::OnDVDWarningOpen);
  p.Event("OnDVDWarningSeek", &TFilterGraph::OnDVDWarningSeek);
  p.Event("OnDVDWarningRead", &TFilterGraph::OnDVDWarningRead);
  p.Event("OnDVDChapterAutoStop", &TFilterGraph::OnDVDChapterAutoStop);
  p.Event("OnDVDNoFP_PGC", &TFilterGraph::OnDVDNoFP_PGC);
  p.Event("OnDVDPlaybackRateChange", &TFilterGraph::OnDVDPlaybackRateChange);
  p.Event("OnDVDParentalLevelChange", &TFilterGraph::OnDVDParentalLevelChange);
  p.Event("OnDVDPlaybackStopped", &TFilterGraph::OnDVDPlaybackStopped);
  p.Event("OnDVDAnglesAvailable", &TFilterGraph::OnDVDAnglesAvailable);
  p.Event("OnDVDPlayPeriodAutoStop", &TFilterGraph::OnDVDPlayPeriodAutoStop);
  p.Event("OnDVDButtonAutoActivated", &TFilterGraph::OnDVDButtonAutoActivated);
  p.Event("OnDVDCMDStart", &TFilterGraph::OnDVDCMDStart);
  p.Event("OnDVDCMDEnd", &TFilterGraph::OnDVDCMDEnd);
  p.Event("OnDVDDiscEjected", &TFilterGraph::OnDVDDiscEjected);
  p.Event("OnDVDDiscInserted", &TFilterGraph::OnDVDDiscInserted);
  p.Event("OnDVDCurrentHMSFTime", &TFilterGraph::OnDVDCurrentHMSFTime);
  p.Event("OnDVDKaraokeMode", &TFilterGraph::OnDVDKaraokeMode);
  p.Event("OnSelectedFilter", &TFilterGraph::OnSelectedFilter);
  p.Event("OnCreatedFilter", &TFilterGraph::OnCreatedFilter);
  p.Event("OnUnableToRender", &TFilterGraph::OnUnableToRender);
}

HRESULT TFilterGraph::QueryInterface(const TGUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  // The component's own interfaces are tried first; otherwise the same bytes are read as a media
  // GUID and the media overload answers.
  if (GetInterface(iid, obj)) return S_OK;
  // The same sixteen bytes name the same interface on the media side.
  static_assert(sizeof(GUID) == sizeof(TGUID));
  GUID media;
  std::memcpy(&media, &iid, sizeof media);
  return QueryInterface(media, obj);
}

HRESULT TFilterGraph::QueryInterface(const GUID& riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // The callback and service interfaces are answered even while inactive; IUnknown is given out as
  // the builder-callback pointer.
  if (riid == IID_IUnknown || riid == IID_IAMGraphBuilderCallback) {
    *ppv = static_cast<IAMGraphBuilderCallback*>(this);
    return S_OK;
  }
  if (riid == IID_IAMFilterGraphCallback) {
    *ppv = static_cast<IAMFilterGraphCallback*>(this);
    return S_OK;
  }
  if (riid == IID_IServiceProvider) {
    *ppv = static_cast<IServiceProvider*>(this);
    return S_OK;
  }
  // While active, the query goes to the mode's builder first and then to graph_. Example: in gmDVD
  // mode IID_IMediaControl is asked of dvdBuilder_, and of graph_ only when graph_ is set and the
  // builder refuses. The pointer returned belongs to that object, not to the component.
  if (!active_) return E_NOINTERFACE;
  // The graph objects of the mode answer for the component.
  std::vector<IUnknown*> order;
  if (mode_ == gmCapture && captureBuilder_) order.push_back(captureBuilder_.get());
  if (mode_ == gmDVD && dvdBuilder_) order.push_back(dvdBuilder_.get());
  if (graph_) order.push_back(graph_.get());
  for (IUnknown* u : order)
    if (SUCCEEDED(u->QueryInterface(riid, ppv))) return S_OK;
  return E_NOINTERFACE;
}

// ---------------------------------------------------------------- builder callbacks

HRESULT TFilterGraph::SelectedFilter(IMoniker* Moniker) {
  // With no handler every filter is accepted. A CLSID text that does not parse, or any missing
  // property, leaves GUID_NULL or an empty name; a false answer from the handler is reported as
  // E_FAIL.
  if (!OnSelectedFilter) return S_OK;
  GUID clsid = GUID_NULL;
  WideString name;
  com::Ptr<IPropertyBag> bag;
  if (Moniker && SUCCEEDED(Moniker->BindToStorage(IID_IPropertyBag, bag.PutVoid())) && bag) {
    Variant v;
    if (SUCCEEDED(bag->Read(u"CLSID", &v)) && v.kind == Variant::Text) {
      if (!com::StringToGuid(rtl::WideToUtf8(v.text), clsid)) clsid = GUID_NULL;
    }
    Variant n;
    if (SUCCEEDED(bag->Read(u"FriendlyName", &n)) && n.kind == Variant::Text) name = n.text;
  }
  return OnSelectedFilter(Moniker, name, clsid) ? S_OK : E_FAIL;
}

HRESULT TFilterGraph::CreatedFilter(IBaseFilter* Filter) {
  // GetClassID failure leaves GUID_NULL; the handler's false answer turns into E_FAIL.
  if (!OnCreatedFilter) return S_OK;
  GUID clsid = GUID_NULL;
  if (Filter) Filter->GetClassID(&clsid);
  return OnCreatedFilter(Filter, clsid) ? S_OK : E_FAIL;
}

HRESULT TFilterGraph::UnableToRender(IPin* Pin) {
  // Walks pin to filter to graph to the component: the references from QueryPinInfo and
  // QueryFilterInfo are adopted by Attach so they are released on return, and the graph is asked
  // for SID_FilterGraphComponent, which QueryService below answers with the component set as the
  // graph's site in SetActive. Any step that finds nothing, or a handler that declines, gives
  // S_FALSE.
  if (!Pin) return S_FALSE;
  PIN_INFO pi{};
  if (FAILED(Pin->QueryPinInfo(&pi)) || !pi.pFilter) return S_FALSE;
  com::Ptr<IBaseFilter> filter = com::Ptr<IBaseFilter>::Attach(pi.pFilter);
  FILTER_INFO fi{};
  if (FAILED(filter->QueryFilterInfo(&fi)) || !fi.pGraph) return S_FALSE;
  com::Ptr<IFilterGraph> graph = com::Ptr<IFilterGraph>::Attach(fi.pGraph);
  auto sp = graph.As<IServiceProvider>();
  if (!sp) return S_FALSE;
  void* obj = nullptr;
  if (FAILED(sp->QueryService(SID_FilterGraphComponent, SID_FilterGraphComponent, &obj)) || !obj) return S_FALSE;
  auto* component = static_cast<TFilterGraph*>(obj);
  if (component->OnUnableToRender && component->OnUnableToRender(Pin)) return S_OK;
  return S_FALSE;
}

HRESULT TFilterGraph::QueryService(const GUID& service, const GUID& riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Only the exact pair of the component's own service id returns this, as a raw TFilterGraph
  // pointer with no AddRef; UnableToRender casts it back.
  if (service == SID_FilterGraphComponent && riid == SID_FilterGraphComponent) {
    *object = this;
    return S_OK;
  }
  return E_NOINTERFACE;
}

// ---------------------------------------------------------------- notifications

void TFilterGraph::Notify(TGraphNotification Event, LONG_PTR Param) {
  // listeners_ is null whenever there are no listeners, so this check also covers the empty case.
  if (!listeners_) return;
  // A copy: a listener may remove itself (or others) while it is told.
  std::vector<com::Ptr<IGraphListener>> copy = *listeners_;
  for (auto& l : copy) l->ControlEvent(Event, Param);
}

void TFilterGraph::AddListener(IGraphListener* Listener) {
  // The same listener added twice is stored twice and is told twice; RemoveListener takes out one
  // entry per call.
  if (!Listener) return;
  if (!listeners_) listeners_ = std::make_unique<std::vector<com::Ptr<IGraphListener>>>();
  listeners_->emplace_back(Listener);
}

void TFilterGraph::RemoveListener(IGraphListener* Listener) {
  if (!listeners_) return;
  auto it = std::find_if(listeners_->begin(), listeners_->end(),
                         [&](const com::Ptr<IGraphListener>& l) { return l.get() == Listener; });
  if (it != listeners_->end()) listeners_->erase(it);
  // The vector is dropped when the last listener goes, keeping the null-means-empty rule Notify
  // relies on.
  if (listeners_->empty()) listeners_.reset();
}

void TFilterGraph::AddProviderFilter(IGraphFilterProvider* p) {
  // fnAdding comes before GetFilter because a provider may make its filter in that step, as
  // TVideoWindowLogic does. Without graph_, as in gmDVD mode, both notifications are still sent
  // but no filter is added.
  p->NotifyFilter(fnAdding, 0);
  if (graph_) {
    com::Ptr<IBaseFilter> f = p->GetFilter();
    WideString name = p->GetName();
    if (f) graph_->AddFilter(f.get(), name.c_str());
  }
  p->NotifyFilter(fnAdded, 0);
}

void TFilterGraph::RemoveProviderFilter(IGraphFilterProvider* p) {
  // Providers are told before and after the removal, so a provider can stop and disconnect its
  // filter while it is still in the graph.
  p->NotifyFilter(fnRemoving, 0);
  if (graph_) {
    com::Ptr<IBaseFilter> f = p->GetFilter();
    if (f) graph_->RemoveFilter(f.get());
  }
  p->NotifyFilter(fnRemoved, 0);
}

void TFilterGraph::AddFilterProvider(IGraphFilterProvider* Provider) {
  if (!Provider) return;
  if (!providers_) providers_ = std::make_unique<std::vector<com::Ptr<IGraphFilterProvider>>>();
  providers_->emplace_back(Provider);
  // A provider joining an active graph gets its filter added at once; otherwise SetActive adds it
  // on activation.
  if (active_) AddProviderFilter(Provider);
}

void TFilterGraph::RemoveFilterProvider(IGraphFilterProvider* Provider) {
  if (!providers_) return;
  auto it = std::find_if(providers_->begin(), providers_->end(),
                         [&](const com::Ptr<IGraphFilterProvider>& p) { return p.get() == Provider; });
  if (it == providers_->end()) return;
  // The list holds a reference; this copy keeps the provider alive after erase until its filter
  // has been taken out.
  com::Ptr<IGraphFilterProvider> keep = *it;
  providers_->erase(it);
  if (active_) RemoveProviderFilter(keep.get());
  if (providers_->empty()) providers_.reset();
}

// ---------------------------------------------------------------- state

void TFilterGraph::SetActive(bool value) {
  if (value == active_) return;
  if (value) {
    // Creation failures are not checked: a failed CoCreateInstance leaves its pointer null and the
    // later steps skip what is missing.
    switch (mode_) {
      case gmNormal:
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterGraph2, graph_.PutVoid());
        break;
      case gmCapture:
        CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                         captureBuilder_.PutVoid());
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterGraph2, graph_.PutVoid());
        break;
      case gmDVD:
        // Without a disc graph builder there is no graph to take from it.
        CoCreateInstance(CLSID_DvdGraphBuilder, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, dvdBuilder_.PutVoid());
        break;
    }
    // Set before QueryInterface, which forwards to the graph objects only while active_ is true.
    active_ = true;
    com::Ptr<IMediaEventEx> ev;
    if (SUCCEEDED(QueryInterface(IID_IMediaEventEx, ev.PutVoid())) && ev) {
      mediaEvent_ = ev;
      ev->SetNotifyFlags(AM_MEDIAEVENT_NOTIFY);
      // Events are posted as WM_GRAPHNOTIFY to the component's event window, with the event
      // interface pointer as instance data.
      ev->SetNotifyWindow(OAHWND(eventWindow_), LONG(WM_GRAPHNOTIFY), LONG_PTR(ev.get()));
    }
    if (graph_) {
      if (auto site = graph_.As<IObjectWithSite>()) {
        site->SetSite(static_cast<IAMGraphBuilderCallback*>(this));
        site->SetSite(static_cast<IAMFilterGraphCallback*>(this));
      }
    }
    // Both setters only take effect on an active graph, so the stored values are applied again now
    // that one exists.
    SetGraphEdit(graphEdit_);
    SetLogFile(logFile_);
    if (providers_) {
      // Iterated over a copy because a provider's callbacks may add or remove providers.
      std::vector<com::Ptr<IGraphFilterProvider>> copy = *providers_;
      for (auto& p : copy) AddProviderFilter(p.get());
    }
    if (OnActivate) OnActivate(this);
    // Listeners hear gnActive 1 after everything is built; the track bar fetches its seeking
    // interface at this point.
    Notify(gnActive, 1);
  } else {
    // Told first, while the graph still exists, so listeners drop the graph interfaces they hold
    // before it is torn down.
    Notify(gnActive, 0);
    if (providers_) {
      std::vector<com::Ptr<IGraphFilterProvider>> copy = *providers_;
      for (auto& p : copy) RemoveProviderFilter(p.get());
    }
    if (mediaEvent_) {
      mediaEvent_->SetNotifyFlags(AM_MEDIAEVENT_NONOTIFY);
      mediaEvent_ = nullptr;
    }
    if (rotCookie_ != 0) {
      UnregisterGraphFromROT(rotCookie_);
      rotCookie_ = 0;
    }
    // The graph stops writing to the log before the descriptor is closed.
    if (graph_) graph_->SetLogFile(0);
    CloseLog();
    if (auto site = graph_ ? graph_.As<IObjectWithSite>() : nullptr) site->SetSite(nullptr);
    graph_ = nullptr;  // the last reference joins the graph's workers
    captureBuilder_ = nullptr;
    dvdBuilder_ = nullptr;
    active_ = false;
  }
}

void TFilterGraph::SetMode(TGraphMode value) {
  if (value == mode_) return;
  bool was = active_;
  // The graph is torn down under the old mode and built again under the new one only if it was
  // active. Example: an inactive component just records the new mode.
  SetActive(false);
  mode_ = value;
  SetActive(was);
}

void TFilterGraph::SetGraphEdit(bool value) {
  // Turning off unregisters at once; turning on registers only with an active graph, and the flag
  // is kept either way so SetActive can register later.
  if (!value) {
    if (rotCookie_ != 0) {
      UnregisterGraphFromROT(rotCookie_);
      rotCookie_ = 0;
    }
  } else if (rotCookie_ == 0 && active_ && graph_) {
    DWORD cookie = 0;
    if (SUCCEEDED(RegisterGraphInROT(graph_.get(), cookie))) rotCookie_ = cookie;
  }
  graphEdit_ = value;
}

void TFilterGraph::CloseLog() {
  // -1 marks no open log; closing twice is harmless because the descriptor is reset.
  if (logFd_ >= 0) {
    ::close(logFd_);
    logFd_ = -1;
  }
}

void TFilterGraph::SetLogFile(const WideString& value) {
  // While inactive only the path is stored for SetActive. While active the graph's log is cleared
  // and the old file closed before a new one is opened and truncated.
  if (active_) {
    if (graph_) graph_->SetLogFile(0);
    CloseLog();
    if (!value.empty()) {
      std::string path = rtl::WideToUtf8(value);
      int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
      if (fd < 0) {
        // The path is stored before the throw, so the failed name is kept and tried again on the
        // next activation.
        logFile_ = value;
        throw rtl::EFCreateError(rtl::Format(rtl::Utf8ToWide(rtl::msg::FCreateError), {value}));
      }
      logFd_ = fd;
      // The graph receives the raw descriptor as its log handle.
      if (graph_) graph_->SetLogFile(DWORD_PTR(fd));
    }
  }
  logFile_ = value;
}

void TFilterGraph::SetLinearVolume(bool value) {
  // Volume and balance are sent again through the new mapping.
  if (value == linearVolume_) return;
  linearVolume_ = value;
  SetVolume(volume_);
  SetBalance(balance_);
}

void TFilterGraph::SetVolume(int value) {
  // Clamped to 0..10000 and stored even when no audio interface is reachable, so RenderFile can
  // apply it later. Without linear volume the value is shifted down by 10000: 7500 becomes -2500,
  // 12000 is clamped and becomes 0.
  volume_ = std::clamp(value, 0, 10000);
  com::Ptr<IBasicAudio> audio;
  if (SUCCEEDED(QueryInterface(IID_IBasicAudio, audio.PutVoid())) && audio)
    audio->put_Volume(linearVolume_ ? LinearToAttenuation(volume_) : volume_ - 10000);
}

void TFilterGraph::SetBalance(int value) {
  // Clamped to -10000..10000; without linear volume it is passed on as is.
  balance_ = std::clamp(value, -10000, 10000);
  com::Ptr<IBasicAudio> audio;
  if (SUCCEEDED(QueryInterface(IID_IBasicAudio, audio.PutVoid())) && audio)
    audio->put_Balance(linearVolume_ ? LinearToBalance(balance_) : balance_);
}

void TFilterGraph::SetRate(double value) {
  // Stored first so RenderFile can apply it to a graph that has no seeking interface yet.
  rate_ = value;
  com::Ptr<IMediaSeeking> seeking;
  if (SUCCEEDED(QueryInterface(IID_IMediaSeeking, seeking.PutVoid())) && seeking) seeking->SetRate(rate_);
}

void TFilterGraph::Loaded() {
  TComponent::Loaded();
  // AutoCreate activates the graph once the component is loaded, but not at design time.
  if (autoCreate_ && !ComponentState().Contains(csDesigning)) SetActive(true);
}

// ---------------------------------------------------------------- operations

HRESULT TFilterGraph::RenderFile(const WideString& FileName) {
  // Without a graph, as in gmDVD mode, nothing is rendered and S_FALSE is returned.
  if (!graph_) return S_FALSE;
  Notify(gnRenderingFile, 0);
  HRESULT hr = CheckDSResult(graph_->RenderFile(FileName.c_str(), nullptr));
  // The stored volume, balance and rate are applied to the newly rendered streams.
  SetVolume(volume_);
  SetBalance(balance_);
  SetRate(rate_);
  Notify(gnFileRendered, 0);
  return hr;
}

bool TFilterGraph::Play() {
  com::Ptr<IMediaControl> control;
  // Returns false only when no media-control interface is reachable; listeners hear gnPlay before
  // Run.
  if (FAILED(QueryInterface(IID_IMediaControl, control.PutVoid())) || !control) return false;
  Notify(gnPlay, 0);
  CheckDSResult(control->Run());
  return true;
}

bool TFilterGraph::Stop() {
  com::Ptr<IMediaControl> control;
  if (FAILED(QueryInterface(IID_IMediaControl, control.PutVoid())) || !control) return false;
  Notify(gnStop, 0);
  // True only when Stop's checked result is exactly S_OK.
  return CheckDSResult(control->Stop()) == S_OK;
}

// ---------------------------------------------------------------- events

LRESULT TFilterGraph::EventWindowProc(UINT msg, WPARAM, LPARAM) {
  // Every other message is answered with 0.
  if (msg == WM_GRAPHNOTIFY) {
    DrainEvents();
    return 0;
  }
  return 0;  // the default window procedure has nothing to do for this window
}

void TFilterGraph::DrainEvents() {
  LONG code;
  LONG_PTR p1, p2;
  for (;;) {
    // Re-read from the member each round because a handler may deactivate the graph and null
    // mediaEvent_, which ends the loop; the local keeps the interface alive for FreeEventParams.
    com::Ptr<IMediaEventEx> ev = mediaEvent_;  // a handler may drop the graph
    // A zero timeout means GetEvent never waits: the loop ends as soon as the queue is empty.
    if (!ev || ev->GetEvent(&code, &p1, &p2, 0) != S_OK) break;
    HandleGraphEvent(code, p1, p2);
    // Parameters are freed right after dispatch, so handlers must copy anything they keep, as
    // EventText does.
    ev->FreeEventParams(code, p1, p2);
  }
}

namespace {

// Maps the ninth unpacked field to a frame rate: 1 gives 25, 3 gives 30, anything else 0.
int DvdFrameRate(BYTE f9) { return f9 == 1 ? 25 : f9 == 3 ? 30 : 0; }

struct DvdTime {
  int hours, minutes, seconds, frames, rate;
};
DvdTime UnpackTime(DWORD code) {
  BYTE f[9];
  UnpackDVDTimeCode(code, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]);
  // Each value is built from a units digit and a tens digit in that order. Example: fields 5 and 1
  // give 15 hours.
  return {f[0] + 10 * f[1], f[2] + 10 * f[3], f[4] + 10 * f[5], f[6] + 10 * f[7], DvdFrameRate(f[8])};
}

WideString EventText(LONG_PTR p) {
  const auto* s = reinterpret_cast<const WCHAR*>(p);
  // Copies the string out of the event parameter, which is freed after dispatch; a null pointer
  // gives an empty string.
  return s ? WideString(s) : WideString();
}

typedef void (*Dispatch)(TFilterGraph& g, LONG_PTR p1, LONG_PTR p2);

template <class H, class... A>
void Call(TFilterGraph& g, H& handler, A&&... args) {
  // Unset handlers are skipped; the graph is passed as the sender ahead of the arguments.
  if (handler) handler(&g, std::forward<A>(args)...);
}

// One handler chosen by the first parameter (1-based).
template <size_t N>
void CallByParam(TFilterGraph& g, TGraphNotifyEvent TFilterGraph::*const (&handlers)[N], LONG_PTR p1) {
  // Example: p1 2 calls handlers[1]; 0, negative or beyond N calls nothing.
  if (p1 >= 1 && size_t(p1) <= N) Call(g, g.*handlers[p1 - 1]);
}

// Order matters: entry i answers parameter value i + 1.
TGraphNotifyEvent TFilterGraph::*const kDomains[] = {
    &TFilterGraph::OnDVDDomainFirstPlay, &TFilterGraph::OnDVDDomainVideoManagerMenu,
    &TFilterGraph::OnDVDDomainVideoTitleSetMenu, &TFilterGraph::OnDVDDomainTitle, &TFilterGraph::OnDVDDomainStop};
TGraphNotifyEvent TFilterGraph::*const kDvdErrors[] = {
    &TFilterGraph::OnDVDErrorUnexpected,
    &TFilterGraph::OnDVDErrorCopyProtectFail,
    &TFilterGraph::OnDVDErrorInvalidDVD1_0Disc,
    &TFilterGraph::OnDVDErrorInvalidDiscRegion,
    &TFilterGraph::OnDVDErrorLowParentalLevel,
    &TFilterGraph::OnDVDErrorMacrovisionFail,
    &TFilterGraph::OnDVDErrorIncompatibleSystemAndDecoderRegions,
    &TFilterGraph::OnDVDErrorIncompatibleDiscAndDecoderRegions};
TGraphNotifyEvent TFilterGraph::*const kDvdWarnings[] = {
    &TFilterGraph::OnDVDWarningInvalidDVD1_0Disc, &TFilterGraph::OnDVDWarningFormatNotSupported,
    &TFilterGraph::OnDVDWarningIllegalNavCommand,  &TFilterGraph::OnDVDWarningOpen,
    &TFilterGraph::OnDVDWarningSeek,               &TFilterGraph::OnDVDWarningRead};

// One row per event code, with the function that unpacks its parameters and calls the event
// property.
struct EventEntry {
  LONG code;
  Dispatch dispatch;
};

// The event codes and the event properties they reach.
const EventEntry kEventTable[] = {
    {EC_COMPLETE, [](TFilterGraph& g, LONG_PTR a, LONG_PTR b) { Call(g, g.OnGraphComplete, HRESULT(a), reinterpret_cast<IBaseFilter*>(b)); }},
    {EC_USERABORT, [](TFilterGraph& g, LONG_PTR, LONG_PTR) { Call(g, g.OnGraphUserAbort); }},
    {EC_ERRORABORT, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) { Call(g, g.OnGraphErrorAbort, HRESULT(a)); }},
    {EC_STREAM_ERROR_STOPPED, [](TFilterGraph& g, LONG_PTR a, LONG_PTR b) { Call(g, g.OnGraphStreamErrorStopped, a, b); }},
    {EC_STREAM_ERROR_STILLPLAYING, [](TFilterGraph& g, LONG_PTR a, LONG_PTR b) { Call(g, g.OnGraphStreamErrorStillPlaying, a, b); }},
    {EC_ERROR_STILLPLAYING, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) { Call(g, g.OnGraphErrorStillPlaying, HRESULT(a)); }},
    {EC_PALETTE_CHANGED, [](TFilterGraph& g, LONG_PTR, LONG_PTR) { Call(g, g.OnGraphPaletteChanged); }},
    {EC_VIDEO_SIZE_CHANGED, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) { Call(g, g.OnGraphVideoSizeChanged, LOWORD(DWORD_PTR(a)), HIWORD(DWORD_PTR(a))); }},
    {EC_QUALITY_CHANGE, [](TFilterGraph& g, LONG_PTR, LONG_PTR) { Call(g, g.OnGraphQualityChange); }},
    {EC_CLOCK_CHANGED, [](TFilterGraph& g, LONG_PTR, LONG_PTR) { Call(g, g.OnGraphClockChanged); }},
    {EC_PAUSED, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) { Call(g, g.OnGraphPaused, HRESULT(a)); }},
    {EC_OPENING_FILE, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) { Call(g, g.OnGraphOpeningFile, a == 1); }},
    {EC_BUFFERING_DATA, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) { Call(g, g.OnGraphBufferingData, a == 1); }},
    {EC_FULLSCREEN_LOST, [](TFilterGraph& g, LONG_PTR, LONG_PTR b) { Call(g, g.OnGraphFullscreenLost, reinterpret_cast<IBaseFilter*>(b)); }},
    {EC_OLE_EVENT, [](TFilterGraph& g, LONG_PTR a, LONG_PTR b) { Call(g, g.OnGraphOleEvent, EventText(a), EventText(b)); }},
    {EC_STREAM_CONTROL_STOPPED, [](TFilterGraph& g, LONG_PTR a, LONG_PTR b) { Call(g, g.OnGraphStreamControlStopped, reinterpret_cast<IPin*>(a), b); }},
    {EC_STREAM_CONTROL_STARTED, [](TFilterGraph& g, LONG_PTR a, LONG_PTR b) { Call(g, g.OnGraphStreamControlStarted, reinterpret_cast<IPin*>(a), b); }},
    {EC_END_OF_SEGMENT, [](TFilterGraph& g, LONG_PTR a, LONG_PTR b) {
       // The parameter points at a 64-bit time; a null pointer is reported as 0.
       const auto* t = reinterpret_cast<const int64_t*>(a);
       Call(g, g.OnGraphEndOfSegment, t ? *t : int64_t(0), b);
     }},
    {EC_DEVICE_LOST, [](TFilterGraph& g, LONG_PTR a, LONG_PTR b) { Call(g, g.OnGraphDeviceLost, reinterpret_cast<IUnknown*>(a), b == 1); }},
    {EC_STEP_COMPLETE, [](TFilterGraph& g, LONG_PTR, LONG_PTR) { Call(g, g.OnGraphStepComplete); }},
    {EC_TIMECODE_AVAILABLE, [](TFilterGraph& g, LONG_PTR a, LONG_PTR b) { Call(g, g.OnGraphTimeCodeAvailable, reinterpret_cast<IBaseFilter*>(a), b); }},
    {EC_EXTDEVICE_MODE_CHANGE, [](TFilterGraph& g, LONG_PTR a, LONG_PTR b) { Call(g, g.OnGraphEXTDeviceModeChange, a, b); }},
    {EC_GRAPH_CHANGED, [](TFilterGraph& g, LONG_PTR, LONG_PTR) { Call(g, g.OnGraphChanged); }},
    {EC_CLOCK_UNSET, [](TFilterGraph& g, LONG_PTR, LONG_PTR) { Call(g, g.OnGraphClockUnset); }},
    {EC_VMR_RENDERDEVICE_SET, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) { Call(g, g.OnGraphVMRRenderDevice, a); }},
    {EC_SNDDEV_IN_ERROR, [](TFilterGraph& g, LONG_PTR a, LONG_PTR b) { Call(g, g.OnGraphSNDDevInError, a, b); }},
    {EC_SNDDEV_OUT_ERROR, [](TFilterGraph& g, LONG_PTR a, LONG_PTR b) { Call(g, g.OnGraphSNDDevOutError, a, b); }},
    // Disc events.
    {EC_DVD_DOMAIN_CHANGE, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) { CallByParam(g, kDomains, a); }},
    {EC_DVD_TITLE_CHANGE, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) { Call(g, g.OnDVDTitleChange, a); }},
    {EC_DVD_CHAPTER_START, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) { Call(g, g.OnDVDChapterStart, a); }},
    // No disc navigator exists here to name the stream's language.
    {EC_DVD_AUDIO_STREAM_CHANGE, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) { Call(g, g.OnDVDAudioStreamChange, a, DWORD(0), WideString()); }},
    {EC_DVD_SUBPICTURE_STREAM_CHANGE, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) { Call(g, g.OnDVDSubpictureStreamChange, a, DWORD(0), WideString()); }},
    {EC_DVD_ANGLE_CHANGE, [](TFilterGraph& g, LONG_PTR a, LONG_PTR b) { Call(g, g.OnDVDAngleChange, a, b); }},
    {EC_DVD_BUTTON_CHANGE, [](TFilterGraph& g, LONG_PTR a, LONG_PTR b) { Call(g, g.OnDVDButtonChange, a, b); }},
    {EC_DVD_VALID_UOPS_CHANGE, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) { Call(g, g.OnDVDValidUOPSChange, a); }},
    {EC_DVD_STILL_ON, [](TFilterGraph& g, LONG_PTR a, LONG_PTR b) { Call(g, g.OnDVDStillOn, a == 1, b); }},
    {EC_DVD_STILL_OFF, [](TFilterGraph& g, LONG_PTR, LONG_PTR) { Call(g, g.OnDVDStillOff); }},
    {EC_DVD_CURRENT_TIME, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) {
       // The packed time code is split by UnpackTime into hours, minutes, seconds, frames and
       // frame rate.
       DvdTime t = UnpackTime(DWORD(a));
       Call(g, g.OnDVDCurrentTime, t.hours, t.minutes, t.seconds, t.frames, t.rate);
     }},
    {EC_DVD_ERROR, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) { CallByParam(g, kDvdErrors, a); }},
    {EC_DVD_WARNING, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) { CallByParam(g, kDvdWarnings, a); }},
    {EC_DVD_CHAPTER_AUTOSTOP, [](TFilterGraph& g, LONG_PTR, LONG_PTR) { Call(g, g.OnDVDChapterAutoStop); }},
    {EC_DVD_NO_FP_PGC, [](TFilterGraph& g, LONG_PTR, LONG_PTR) { Call(g, g.OnDVDNoFP_PGC); }},
    {EC_DVD_PLAYBACK_RATE_CHANGE, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) { Call(g, g.OnDVDPlaybackRateChange, float(a) / 10000.0f); }},
    {EC_DVD_PARENTAL_LEVEL_CHANGE, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) { Call(g, g.OnDVDParentalLevelChange, a); }},
    {EC_DVD_PLAYBACK_STOPPED, [](TFilterGraph& g, LONG_PTR, LONG_PTR) { Call(g, g.OnDVDPlaybackStopped); }},
    {EC_DVD_ANGLES_AVAILABLE, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) { Call(g, g.OnDVDAnglesAvailable, a == 1); }},
    {EC_DVD_PLAYPERIOD_AUTOSTOP, [](TFilterGraph& g, LONG_PTR, LONG_PTR) { Call(g, g.OnDVDPlayPeriodAutoStop); }},
    {EC_DVD_BUTTON_AUTO_ACTIVATED, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) { Call(g, g.OnDVDButtonAutoActivated, a); }},
    {EC_DVD_CMD_START, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) { Call(g, g.OnDVDCMDStart, a); }},
    {EC_DVD_CMD_END, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) { Call(g, g.OnDVDCMDEnd, a); }},
    {EC_DVD_DISC_EJECTED, [](TFilterGraph& g, LONG_PTR, LONG_PTR) { Call(g, g.OnDVDDiscEjected); }},
    {EC_DVD_DISC_INSERTED, [](TFilterGraph& g, LONG_PTR, LONG_PTR) { Call(g, g.OnDVDDiscInserted); }},
    {EC_DVD_CURRENT_HMSF_TIME, [](TFilterGraph& g, LONG_PTR a, LONG_PTR b) {
       // Bytes are taken lowest first into the four fields of the time code, in their declared
       // order.
       DWORD r = DWORD(a);  // hours in the lowest byte
       TDVDHMSFTimeCode hmsf{BYTE(r & 0xFF), BYTE((r >> 8) & 0xFF), BYTE((r >> 16) & 0xFF), BYTE((r >> 24) & 0xFF)};
       DvdTime t = UnpackTime(DWORD(b));
       Call(g, g.OnDVDCurrentHMSFTime, hmsf, t.hours, t.minutes, t.seconds, t.frames, t.rate);
     }},
    {EC_DVD_KARAOKE_MODE, [](TFilterGraph& g, LONG_PTR a, LONG_PTR) { Call(g, g.OnDVDKaraokeMode, a != 0); }},
};

}  // namespace

void TFilterGraph::HandleGraphEvent(LONG Event, LONG_PTR Param1, LONG_PTR Param2) {
  // Listeners see every event in raw form, then OnDSEvent, then the event's own property when
  // kEventTable has the code. A code missing from the table reaches only the first two.
  if (listeners_) {
    std::vector<com::Ptr<IGraphListener>> copy = *listeners_;
    for (auto& l : copy) l->GraphEvent(Event, Param1, Param2);
  }
  if (OnDSEvent) OnDSEvent(this, Event, Param1, Param2);
  // Linear search; the first row with a matching code is used and the search stops.
  for (const EventEntry& e : kEventTable) {
    if (e.code == Event) {
      e.dispatch(*this, Param1, Param2);
      return;
    }
  }
}

// ---------------------------------------------------------------- track bar logic

TDSTrackBarLogic::TDSTrackBarLogic(Control control) : control_(std::move(control)) {}

TDSTrackBarLogic::~TDSTrackBarLogic() {
  // The timer is stopped before the graph link goes, so no tick runs against a half-torn-down
  // object.
  Quietly([&] {
    timerEnabled_ = false;
    if (control_.KillTimer) control_.KillTimer();
  });
  Quietly([&] { SetFilterGraph(nullptr); });
  seeking_ = nullptr;
}

HRESULT TDSTrackBarLogic::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == IID_IUnknown || riid == IID_IGraphListener) {
    *ppv = static_cast<IGraphListener*>(this);
    return S_OK;
  }
  return E_NOINTERFACE;
}

void TDSTrackBarLogic::UpdateTimer() {
  // The timer is always stopped first and started again only when the interval is nonzero and the
  // timer enabled. Example: interval 0 leaves it off. A missing or failing ResetTimer callback
  // throws EOutOfResources.
  if (control_.KillTimer) control_.KillTimer();
  if (interval_ != 0 && timerEnabled_) {
    if (!control_.ResetTimer || !control_.ResetTimer(interval_))
      throw EOutOfResources("Not enough timers available");
  }
}

void TDSTrackBarLogic::SetTimerEnabled(bool value) {
  // Repeating the current value does nothing, so the running timer is not restarted.
  if (value == timerEnabled_) return;
  timerEnabled_ = value;
  UpdateTimer();
}

void TDSTrackBarLogic::SetTimerInterval(UINT value) {
  if (value == interval_) return;
  interval_ = value;
  UpdateTimer();
}

void TDSTrackBarLogic::SetOnTimer(TTimerEvent handler) {
  onTimer_ = std::move(handler);
  // Restarts the timer, so its count begins again.
  UpdateTimer();
}

void TDSTrackBarLogic::SetFilterGraph(TFilterGraph* value) {
  // The graph holds a reference to this listener until RemoveListener.
  if (value == filterGraph_) return;
  if (filterGraph_) filterGraph_->RemoveListener(this);
  if (value) value->AddListener(this);
  filterGraph_ = value;
}

// Called when the graph itself is destroyed: the pointers are dropped without calling back into
// it.
void TDSTrackBarLogic::GraphRemoved() {
  seeking_ = nullptr;
  filterGraph_ = nullptr;
}

void TDSTrackBarLogic::Timer() {
  // No update while the thumb is held, so the timer does not move the thumb under the mouse.
  if (!seeking_ || thumbHeld_) return;
  LONGLONG d = 0, c = 0;
  if (FAILED(seeking_->GetDuration(&d)) || FAILED(seeking_->GetCurrentPosition(&c))) return;
  const DWORD current = DWORD(RefTimeToMilliseconds(c));
  const DWORD stop = DWORD(RefTimeToMilliseconds(d));
  // Range and position count whole intervals. Example: duration 90000 ms, position 45500 ms and
  // interval 1000 give range 0..90 and position 45.
  if (interval_ != 0 && control_.SetRange) control_.SetRange(0, int(stop / interval_), int(current / interval_));
  if (onTimer_) onTimer_(this, current, stop);
}

void TDSTrackBarLogic::MouseDown(bool leftButton) {
  // Only the left button holds the thumb; MouseUp releases it for any button.
  if (leftButton) thumbHeld_ = true;
}

void TDSTrackBarLogic::MouseUp(bool leftButton) {
  if (leftButton && seeking_) {
    LONGLONG s = 0;
    const int max = control_.Max ? control_.Max() : 0;
    // Nothing to seek to when the stop position is unknown or the range is empty.
    if (SUCCEEDED(seeking_->GetStopPosition(&s)) && max != 0) {
      // The thumb position is scaled onto the stop position. Example: stop 1000000, position 30 of
      // max 60 gives 500000.
      LONGLONG pos = s * LONGLONG(control_.Position ? control_.Position() : 0) / LONGLONG(max);
      seeking_->SetPositions(&pos, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
      // A stopped graph keeps showing its old picture after a seek; the
      // picture at the new position is cued (the graph stays stopped).
      com::Ptr<IMediaControl> control;
      OAFilterState state = State_Running;
      // A failed query or state call leaves state at State_Running, so nothing is cued.
      if (SUCCEEDED(seeking_->QueryInterface(IID_IMediaControl, control.PutVoid())) &&
          control->GetState(0, &state) == S_OK && state == State_Stopped)
        control->StopWhenReady();
    }
  }
  thumbHeld_ = false;
}

void TDSTrackBarLogic::ControlEvent(TGraphNotification Event, LONG_PTR Param) {
  switch (Event) {
    case gnPlay:
      // Playing turns the timer on only when the control is enabled, or always when there is no
      // Enabled callback.
      SetTimerEnabled(control_.Enabled ? control_.Enabled() : true);
      break;
    case gnPause:
    case gnStop:
      SetTimerEnabled(false);
      break;
    case gnActive:
      // Any activation change drops the old interface; on activation (Param 1) a new one is asked
      // of the graph, which forwards the request to its graph objects.
      seeking_ = nullptr;
      if (Param == 1 && filterGraph_)
        filterGraph_->QueryInterface(IID_IMediaSeeking, seeking_.PutVoid());
      break;
    default:
      break;
  }
}

void TDSTrackBarLogic::GraphEvent(LONG Event, LONG_PTR, LONG_PTR) {
  // A clock change sends the stream back to position 0.
  if (Event == EC_CLOCK_CHANGED && seeking_) {
    LONGLONG zero = 0;
    seeking_->SetPositions(&zero, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
  }
}

// ---------------------------------------------------------------- video window

namespace {
// Window style bits used by SetFullScreen to build the renderer window's styles from the styles
// saved in Loaded.
constexpr LONG kWS_CAPTION = 0x00C00000;
constexpr LONG kWS_THICKFRAME = 0x00040000;
constexpr LONG kWS_CHILD = 0x40000000;
constexpr LONG kWS_CLIPSIBLINGS = 0x04000000;
constexpr LONG kWS_EX_DLGMODALFRAME = 0x00000001;
constexpr LONG kWS_EX_TOPMOST = 0x00000008;
constexpr LONG kWS_EX_WINDOWEDGE = 0x00000100;
constexpr LONG kWS_EX_CLIENTEDGE = 0x00000200;
constexpr LONG kWS_EX_STATICEDGE = 0x00020000;
}  // namespace

void TVMROptions::DeclareProperties(TPropertyList& p) {
  p.Prop("Mode", &TVMROptions::Mode, &TVMROptions::SetMode).Default(vmrWindowed);
  // Defaults match the initial values the setters validate: four streams and the force-mixer
  // preference.
  p.Prop("Streams", &TVMROptions::Streams, &TVMROptions::SetStreams).Default(4);
  p.Prop("Preferences", &TVMROptions::PreferenceSet, &TVMROptions::SetPreferenceSet)
      .Default(TVMRPreferenceSet{vpForceMixer});
  p.Prop("KeepAspectRatio", &TVMROptions::KeepAspectRatio, &TVMROptions::SetKeepAspectRatio).Default(1);
}

void TVMROptions::SetMode(TVMRVideoMode value) {
  mode_ = value;
  // A changed mode takes effect only through Rebuild, which acts only on an active graph in VMR
  // mode.
  owner_->Rebuild();
}

void TVMROptions::SetStreams(DWORD value) {
  // Values outside 1..16 fall back to 1. Example: 0 and 17 both give 1, 8 stays 8.
  streams_ = value >= 1 && value <= 16 ? value : 1;
  owner_->Rebuild();
}

void TVMROptions::SetPreferences(TVMRPreferences value) {
  preferences_ = value;
  owner_->Rebuild();
}

void TVMROptions::SetKeepAspectRatio(bool value) {
  keepAspectRatio_ = value;
  // Applied at once to a renderer that already exists.
  owner_->ApplyAspectRatio();
}

// The options keep a back pointer to this object and call Rebuild and ApplyAspectRatio on it.
TVideoWindowLogic::TVideoWindowLogic(Host host) : host_(std::move(host)), options_(std::make_unique<TVMROptions>(this)) {}

TVideoWindowLogic::~TVideoWindowLogic() {
  // Unbound first: taking the renderer out still reads the options.
  Quietly([&] { SetFilterGraph(nullptr); });
  options_.reset();
}

HRESULT TVideoWindowLogic::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // The windowless control is given out only while it exists, with a reference added for the
  // caller.
  if (riid == IID_IVMRWindowlessControl9 && windowless_) {
    *ppv = windowless_.get();
    windowless_->AddRef();
    return S_OK;
  }
  if (riid == IID_IUnknown || riid == IID_IGraphListener) {
    *ppv = static_cast<IGraphListener*>(this);
    return S_OK;
  }
  if (riid == IID_IGraphFilterProvider) {
    *ppv = static_cast<IGraphFilterProvider*>(this);
    return S_OK;
  }
  // Anything else is asked of the renderer filter, which is how ApplyAspectRatio reaches the
  // aspect-ratio interface.
  if (baseFilter_) return baseFilter_->QueryInterface(riid, ppv);
  return E_NOINTERFACE;
}

void TVideoWindowLogic::SetFilterGraph(TFilterGraph* value) {
  if (value == filterGraph_) return;
  if (filterGraph_) {
    filterGraph_->RemoveFilterProvider(this);
    filterGraph_->RemoveListener(this);
  }
  // Joining as a provider adds the renderer at once on an active graph; as a listener it follows
  // play, build and graph events.
  if (value) {
    value->AddFilterProvider(this);
    value->AddListener(this);
  }
  filterGraph_ = value;
}

void TVideoWindowLogic::Rebuild() {
  // Removing and adding the provider runs the whole NotifyFilter cycle, so a new renderer is made
  // with the current options.
  if (mode_ == vmVMR && filterGraph_ && filterGraph_->Active()) {
    filterGraph_->RemoveFilterProvider(this);
    filterGraph_->AddFilterProvider(this);
  }
}

void TVideoWindowLogic::SetMode(TVideoMode value) {
  if (value == vmVMR) {
    // Only where a mixing renderer can be made.
    com::Ptr<IBaseFilter> trial;
    // The trial renderer only tests that one can be made and is released at once; on failure the
    // mode falls back to vmNormal.
    if (FAILED(CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                trial.PutVoid())))
      value = vmNormal;
  }
  mode_ = value;
  // The provider is cycled even when the mode is unchanged, so the renderer is always remade on an
  // active graph.
  if (filterGraph_ && filterGraph_->Active()) {
    filterGraph_->RemoveFilterProvider(this);
    filterGraph_->AddFilterProvider(this);
  }
}

void TVideoWindowLogic::ApplyAspectRatio() {
  const TVMRVideoMode m = options_->mode_;
  // Only the windowed and windowless VMR modes are handled; a renderless mode leaves the aspect
  // ratio alone.
  if (m != vmrWindowed && m != vmrWindowless) return;
  com::Ptr<IVMRAspectRatioControl9> ar;
  if (SUCCEEDED(QueryInterface(IID_IVMRAspectRatioControl9, ar.PutVoid())) && ar)
    CheckDSResult(ar->SetAspectRatioMode(options_->keepAspectRatio_ ? VMR9ARMode_LetterBox : VMR9ARMode_None));
}

void TVideoWindowLogic::NotifyFilter(TFilterOperation Operation, LONG_PTR) {
  const TVMROptions& o = *options_;
  switch (Operation) {
    case fnAdding:
      if (mode_ == vmNormal) {
        CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, baseFilter_.PutVoid());
      } else {
        CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                         baseFilter_.PutVoid());
        // Without the configuration interface the remaining VMR set-up is skipped.
        auto config = baseFilter_.As<IVMRFilterConfig9>();
        if (!config) break;
        const DWORD modes[] = {VMR9Mode_Windowed, VMR9Mode_Windowless, VMR9Mode_Renderless};
        // The array index relies on the option mode's order: windowed, windowless, then
        // renderless.
        CheckDSResult(config->SetRenderingMode(modes[o.mode_]));
        if (o.mode_ == vmrRenderless) {
          // Renderless mode needs a user allocator; a missing class or a failed or empty result
          // throws.
          if (!AllocatorClass) throw EDSKitException(u"Allocator class not set.");
          HRESULT hr = AllocatorClass(host_.Handle ? host_.Handle() : nullptr, allocator_.Put());
          if (FAILED(hr) || !allocator_) throw EDSKitException(u"Error Creating Allocator", FAILED(hr) ? hr : E_FAIL);
          auto notify = baseFilter_.As<IVMRSurfaceAllocatorNotify9>();
          // The filter and the allocator are advised of each other, filter first.
          if (notify) CheckDSResult(notify->AdviseSurfaceAllocator(RenderlessUserID, allocator_.get()));
          if (notify) CheckDSResult(allocator_->AdviseNotify(notify.get()));
        }
      }
      break;
    case fnAdded:
      if (mode_ == vmNormal) {
        // A plain renderer exposes its window through IVideoWindow; a null filter leaves none.
        videoWindow_ = baseFilter_ ? baseFilter_.As<IVideoWindow>() : nullptr;
      } else if (baseFilter_) {
        auto config = baseFilter_.As<IVMRFilterConfig9>();
        // The stream count is set only when it differs from the default four or the force-mixer
        // bit is set; the count the filter reports back replaces the stored one.
        if (config && (o.streams_ != 4 || (o.preferences_ & VMRPreference(vpForceMixer)))) {
          CheckDSResult(config->SetNumberOfStreams(o.streams_));
          DWORD n = 0;
          CheckDSResult(config->GetNumberOfStreams(&n));
          options_->streams_ = n;
        }
        bool prefs = false;
        // Renderless mode gets neither a window interface nor rendering preferences.
        if (o.mode_ == vmrWindowed) {
          videoWindow_ = baseFilter_.As<IVideoWindow>();
          prefs = true;
        } else if (o.mode_ == vmrWindowless) {
          windowless_ = baseFilter_.As<IVMRWindowlessControl9>();
          if (windowless_) CheckDSResult(windowless_->SetVideoClippingWindow(host_.Handle ? host_.Handle() : nullptr));
          prefs = true;
        }
        if (prefs && config) {
          const bool forceMixer = (o.preferences_ & VMRPreference(vpForceMixer)) != 0;
          // The force-mixer bit is kept out of what the filter receives and put back into the
          // stored preferences, so it lives only in the options.
          CheckDSResult(config->SetRenderingPrefs(o.preferences_ & ~VMRPreference(vpForceMixer)));
          DWORD back = 0;
          CheckDSResult(config->GetRenderingPrefs(&back));
          options_->preferences_ = back | (forceMixer ? VMRPreference(vpForceMixer) : 0);
        }
        ApplyAspectRatio();
      }
      break;
    case fnRemoving:
      if (baseFilter_) {
        // The renderer is stopped and each of its pins disconnected while it is still in the
        // graph.
        CheckDSResult(baseFilter_->Stop());
        TPinList pins(baseFilter_.get());
        for (int i = 0; i < pins.Count(); ++i) CheckDSResult(pins.Items(i)->Disconnect());
      }
      // In renderless VMR mode the user allocator is released along with the renderer.
      if (mode_ == vmVMR && o.mode_ == vmrRenderless) allocator_ = nullptr;
      break;
    case fnRemoved:
      // All renderer interfaces are dropped once the filter is out of the graph.
      videoWindow_ = nullptr;
      windowless_ = nullptr;
      baseFilter_ = nullptr;
      break;
  }
}

bool TVideoWindowLogic::RendererConnected() {
  // True as soon as any pin of the renderer is connected; false without a renderer.
  if (!baseFilter_) return false;
  TPinList pins(baseFilter_.get());
  for (int i = 0; i < pins.Count(); ++i)
    if (pins.Connected(i)) return true;
  return false;
}

void TVideoWindowLogic::SetFullScreen(bool value) {
  // The renderer window is changed only when it exists and the renderer is connected; otherwise
  // just the requested state is kept, and gnPlay applies it later.
  if (videoWindow_ && RendererConnected()) {
    if (value) {
      // Entering full screen unparents the window, strips caption, frame and edges from the saved
      // styles, adds topmost when asked, and covers the screen from 0,0.
      CheckDSResult(videoWindow_->put_Owner(0));
      CheckDSResult(videoWindow_->put_WindowStyle(savedStyle_ & ~(kWS_CAPTION | kWS_THICKFRAME)));
      LONG ex = savedExStyle_ & ~(kWS_EX_DLGMODALFRAME | kWS_EX_WINDOWEDGE | kWS_EX_CLIENTEDGE | kWS_EX_STATICEDGE);
      if (fullScreenTopMost_) ex |= kWS_EX_TOPMOST;
      CheckDSResult(videoWindow_->put_WindowStyleEx(ex));
      SIZE screen = host_.ScreenSize ? host_.ScreenSize() : SIZE{};
      CheckDSResult(videoWindow_->SetWindowPosition(0, 0, screen.cx, screen.cy));
      inFullScreen_ = true;
    } else {
      // Leaving full screen re-parents the window as a clipped child with the saved extended style
      // and fits it to the host bounds.
      CheckDSResult(videoWindow_->put_Owner(OAHWND(host_.ParentHandle ? host_.ParentHandle() : nullptr)));
      CheckDSResult(videoWindow_->put_WindowStyle(savedStyle_ | kWS_CHILD | kWS_CLIPSIBLINGS));
      CheckDSResult(videoWindow_->put_WindowStyleEx(savedExStyle_));
      RECT b = host_.Bounds ? host_.Bounds() : RECT{};
      CheckDSResult(videoWindow_->SetWindowPosition(b.left, b.top, b.Width(), b.Height()));
      inFullScreen_ = false;
    }
  }
  // A windowless renderer never reports itself in full screen.
  if (windowless_) inFullScreen_ = false;
  fullScreen_ = value;
}

void TVideoWindowLogic::SetFullScreenTopMost(bool value) {
  fullScreenTopMost_ = value;
  // Reapplied at once only while full screen is requested.
  if (fullScreen_) SetFullScreen(true);
}

void TVideoWindowLogic::Loaded(LONG style, LONG exStyle) {
  // These styles are the base that SetFullScreen builds the renderer window's styles from.
  savedStyle_ = style;
  savedExStyle_ = exStyle;
}

void TVideoWindowLogic::ShowInOwner() {
  WideString name = GetName();
  // Expects a video window: callers check videoWindow_ before calling. Messages from the renderer
  // window are drained to the host window.
  if (!name.empty()) CheckDSResult(videoWindow_->put_Caption(name));
  CheckDSResult(videoWindow_->put_MessageDrain(OAHWND(host_.Handle ? host_.Handle() : nullptr)));
}

void TVideoWindowLogic::ControlEvent(TGraphNotification Event, LONG_PTR) {
  if (Event == gnPlay) {
    // Nothing happens on play until the renderer is connected.
    if (!RendererConnected()) return;
    if (mode_ == vmVMR) {
      SetFullScreen(fullScreen_);
    } else if (videoWindow_) {
      SetFullScreen(fullScreen_);
      ShowInOwner();
    }
  } else if (Event == gnBuilt) {
    // After a build a renderer that is still in a graph is kept; QueryFilterInfo added a reference
    // to that graph, which is released.
    if (!baseFilter_) return;
    FILTER_INFO info{};
    if (FAILED(baseFilter_->QueryFilterInfo(&info))) return;
    if (info.pGraph) {
      info.pGraph->Release();
      return;
    }
    // Only in normal mode: a plain video renderer the builder made itself is found by class and
    // adopted as this window's renderer.
    if (mode_ != vmNormal || !filterGraph_) return;
    TFilterList filters(filterGraph_->Graph().get());
    for (int i = 0; i < filters.Count(); ++i) {
      CLSID c;
      if (SUCCEEDED(filters.Items(i)->GetClassID(&c)) && c == CLSID_VideoRenderer) {
        videoWindow_ = nullptr;
        windowless_ = nullptr;
        baseFilter_ = filters.Items(i);
        videoWindow_ = baseFilter_.As<IVideoWindow>();
        break;
      }
    }
  }
}

void TVideoWindowLogic::GraphEvent(LONG Event, LONG_PTR, LONG_PTR) {
  // A palette change reapplies the full-screen state and the owner link; a new VMR render device
  // in windowed mode needs only the owner link.
  if (Event == EC_PALETTE_CHANGED && videoWindow_) {
    SetFullScreen(fullScreen_);
    ShowInOwner();
  } else if (Event == EC_VMR_RENDERDEVICE_SET && options_->mode_ == vmrWindowed && videoWindow_) {
    ShowInOwner();
  }
}

void TVideoWindowLogic::Resized() {
  // Full screen keeps its own size, so host moves and resizes are ignored.
  if (fullScreen_) return;
  RECT b = host_.Bounds ? host_.Bounds() : RECT{};
  if (videoWindow_ && (mode_ == vmNormal || options_->mode_ == vmrWindowed)) {
    videoWindow_->SetWindowPosition(b.left, b.top, b.Width(), b.Height());
  } else if (mode_ == vmVMR && options_->mode_ == vmrWindowless && windowless_) {
    // The windowless destination rectangle starts at 0,0 with the host's size.
    RECT dest{0, 0, b.Width(), b.Height()};
    windowless_->SetVideoPosition(nullptr, &dest);
  }
}

void TVideoWindowLogic::SetVisible(bool value) {
  // Without a video window, as in windowless or renderless mode, nothing is shown or hidden here.
  if (videoWindow_) CheckDSResult(videoWindow_->put_Visible(value ? OATRUE : OAFALSE));
}

// ---------------------------------------------------------------- track bar control

namespace {

// A hidden window whose messages go to proc.
HWND MakeHiddenWindow(WNDPROC proc) {
  static const char kClass[] = "TDSTrackBarTimerWindow";
  HINSTANCE inst = GetModuleHandleA(nullptr);
  WNDCLASSA wc;
  // The class is registered once per module with the interned DefWindowProcA token as its
  // procedure.
  if (!GetClassInfoA(inst, kClass, &wc)) {
    wc = WNDCLASSA();
    wc.lpfnWndProc = win::ProcFromFunctionA(&DefWindowProcA);
    wc.hInstance = inst;
    wc.lpszClassName = kClass;
    RegisterClassA(&wc);
  }
  HWND h = CreateWindowExA(0, kClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, inst, nullptr);
  // The window is made with the class procedure and only then switched to proc, so messages sent
  // during creation go to DefWindowProcA.
  if (h) SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
  return h;
}

}  // namespace

TDSTrackBar::TDSTrackBar(TComponent* owner) : TTrackBar(owner) {
  TDSTrackBarLogic::Control c;
  // The logic passes min, max, position; SetParams takes position first.
  c.SetRange = [this](int mn, int mx, int pos) { SetParams(pos, mn, mx); };
  c.Position = [this] { return Position(); };
  c.Max = [this] { return Max(); };
  c.Enabled = [this] { return Enabled(); };
  // Timer id 1 on the hidden window; without the window the timer cannot start and false is
  // returned.
  c.ResetTimer = [this](UINT interval) {
    if (!timerWindow_) return false;
    ::KillTimer(timerWindow_, 1);
    return ::SetTimer(timerWindow_, 1, interval, nullptr) != 0;
  };
  c.KillTimer = [this] {
    if (timerWindow_) ::KillTimer(timerWindow_, 1);
  };
  logic_ = std::make_unique<TDSTrackBarLogic>(std::move(c));
  // The handler is read at each tick: a form stream may set it directly.
  logic_->SetOnTimer([this](TDSTrackBarLogic*, DWORD current, DWORD stop) {
    if (onTimer_) onTimer_(this, current, stop);
  });
  // Exceptions from a tick go to HandleControlException instead of out of the window procedure;
  // every other message goes to DefWindowProcA.
  timerProc_ = MakeObjectInstance([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_TIMER) {
      try {
        Timer();
      } catch (...) {
        HandleControlException(this);
      }
      return 0;
    }
    return DefWindowProcA(h, m, w, l);
  });
  timerWindow_ = MakeHiddenWindow(timerProc_);
}

TDSTrackBar::~TDSTrackBar() {
  Quietly([&] { SetFilterGraph(nullptr); });
  // The timer is killed while its window still exists; the window is destroyed next and the token
  // freed last, so messages sent during DestroyWindow still reach a live procedure.
  logic_.reset();  // kills the timer
  if (timerWindow_ && IsWindow(timerWindow_)) DestroyWindow(timerWindow_);
  FreeObjectInstance(timerProc_);
}

void TDSTrackBar::DeclareProperties(TPropertyList& p) {
  p.Prop("FilterGraph", &TDSTrackBar::FilterGraph, &TDSTrackBar::SetFilterGraph);
  p.Prop("TimerInterval", &TDSTrackBar::TimerInterval, &TDSTrackBar::SetTimerInterval).Default(1000);
  p.Event("OnTimer", &TDSTrackBar::onTimer_);
}

void TDSTrackBar::SetFilterGraph(TFilterGraph* value) {
  TFilterGraph* old = logic_->FilterGraph();
  if (value == old) return;
  // Free notification tells this control when the graph is destroyed, so Notification can call
  // GraphRemoved.
  if (old) old->RemoveFreeNotification(this);
  logic_->SetFilterGraph(value);
  if (value) value->FreeNotification(this);
}

void TDSTrackBar::SetOnTimer(TTimerEvent handler) {
  onTimer_ = std::move(handler);
  // The stored handler is the one the logic's own handler forwards to.
  logic_->RestartTimer();
}

void TDSTrackBar::Timer() { logic_->Timer(); }

void TDSTrackBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TTrackBar::MouseDown(button, shift, x, y);
  // The track bar's own handling runs first, then the logic learns whether the left button was
  // used.
  logic_->MouseDown(button == mbLeft);
}

void TDSTrackBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TTrackBar::MouseUp(button, shift, x, y);
  logic_->MouseUp(button == mbLeft);
}

void TDSTrackBar::Notification(TComponent* c, TOperation op) {
  TTrackBar::Notification(c, op);
  // The graph is going away: the logic drops its pointers without calling back into it.
  if (op == opRemove && c && c == static_cast<TComponent*>(logic_->FilterGraph())) logic_->GraphRemoved();
}

// ---------------------------------------------------------------- video window control

TVideoWindow::TVideoWindow(TComponent* owner) : TCustomControl(owner) {
  TVideoWindowLogic::Host h;
  // Host callbacks are the only way the logic reaches this control; ParentHandle also pushes this
  // control under its siblings.
  h.Name = [this] { return rtl::AnsiToWide(Name()); };
  h.Handle = [this] { return Handle(); };
  h.ParentHandle = [this] {
    // The renderer's window is about to stand in the parent over the control:
    // the control's own window goes under its siblings, so the picture is not
    // hidden by a control window made (or made again) after it.
    if (!Parent()) return HWND(nullptr);
    HWND parent = Parent()->Handle();
    KeepUnderTheRenderer();
    return parent;
  };
  h.Bounds = [this] { return BoundsRect(); };
  h.ScreenSize = [] { return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; };
  logic_ = std::make_unique<TVideoWindowLogic>(std::move(h));
  controlStyle_ += TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks};
  tabStop_ = true;
  // A new control starts at 160 by 120 and black.
  SetBounds(left_, top_, 160, 120);
  SetColor(clBlack);
}

TVideoWindow::~TVideoWindow() {
  // Unbound first: taking the renderer out still reads the options.
  Quietly([&] { SetFilterGraph(nullptr); });
  logic_.reset();
}

void TVideoWindow::DeclareProperties(TPropertyList& p) {
  p.Prop("FullScreenTopMost", &TVideoWindow::FullScreenTopMost, &TVideoWindow::SetFullScreenTopMost).Default(0);
  p.Prop("Mode", &TVideoWindow::Mode, &TVideoWindow::SetMode).Default(vmNormal);
  p.Prop("FilterGraph", &TVideoWindow::FilterGraph, &TVideoWindow::SetFilterGraph);
  p.Prop("VideoHandle", &TVideoWindow::VideoHandleValue).Stored(false);  // a run-time value
  p.Prop("VMROptions", &TVideoWindow::VMROptions);
  p.Prop("FullScreen", &TVideoWindow::FullScreen, &TVideoWindow::SetFullScreen).Default(0);
  p.Event("OnPaint", &TVideoWindow::OnPaint);
}

void TVideoWindow::SetFilterGraph(TFilterGraph* value) {
  TFilterGraph* old = logic_->FilterGraph();
  if (value == old) return;
  if (old) old->RemoveFreeNotification(this);
  logic_->SetFilterGraph(value);
  // Free notification lets Notification tell the logic that the graph is gone.
  if (value) value->FreeNotification(this);
}

void TVideoWindow::Notification(TComponent* c, TOperation op) {
  TCustomControl::Notification(c, op);
  if (op == opRemove && c && c == static_cast<TComponent*>(logic_->FilterGraph())) logic_->GraphRemoved();
}

void TVideoWindow::ReadStyles() {
  // Reads the window's current style bits for later full-screen changes.
  HWND h = Handle();
  logic_->Loaded(GetWindowLongA(h, GWL_STYLE), GetWindowLongA(h, GWL_EXSTYLE));
}

void TVideoWindow::Loaded() {
  TCustomControl::Loaded();
  // The styles are read only when the control has a handle or a parent.
  if (HandleAllocated() || Parent()) ReadStyles();
}

void TVideoWindow::CreateWnd() {
  TCustomControl::CreateWnd();
  // A control made in code is never loaded: its styles are those of its window.
  ReadStyles();
  // A recreated window goes under its siblings again while a renderer window is shown outside full
  // screen.
  if (logic_->VideoWindow() && !logic_->InFullScreen()) KeepUnderTheRenderer();
}

void TVideoWindow::KeepUnderTheRenderer() {
  SetWindowPos(Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

HWND TVideoWindow::VideoHandle() const {
  // With a video window, the renderer window is found by class and by a title equal to the control
  // name: among the parent's children first, then among top-level windows, where it stands in full
  // screen. Otherwise the canvas handle is returned.
  if (logic_->VideoWindow()) {
    const WideString title = rtl::AnsiToWide(Name());
    HWND parent = Parent() ? Parent()->WindowHandle() : nullptr;
    // The platform's renderer windows are of this class.
    HWND h = parent ? FindWindowExW(parent, nullptr, u"TessVideoRenderer", title.c_str()) : nullptr;
    if (!h) h = FindWindowExW(nullptr, nullptr, u"TessVideoRenderer", title.c_str());
    return h;
  }
  return reinterpret_cast<HWND>(Canvas()->Handle());
}

void TVideoWindow::WndProc(TMessage& m) {
  // Only in full screen; otherwise the menu goes through the normal handling.
  if (m.Msg == WM_CONTEXTMENU && logic_->FullScreen()) {
    // Over the whole screen the menu comes up where the mouse is; without a
    // menu the request is dropped.
    m.Result = 0;
    auto* menu = dynamic_cast<TPopupMenu*>(PopupMenu());
    if (menu && menu->AutoPopup()) {
      POINT pt{};
      GetCursorPos(&pt);
      menu->SetPopupComponent(this);
      menu->Popup(pt.x, pt.y);
      m.Result = 1;
    }
    return;
  }
  TCustomControl::WndProc(m);
  // The renderer window follows the control's visibility after the base class has handled the
  // change.
  if (m.Msg == CM_VISIBLECHANGED) logic_->SetVisible(m.WParam != 0);
}

void TVideoWindow::Paint(HDC dc) {
  TCustomControl::Paint(dc);
  if (OnPaint) OnPaint(this);
}

// Only a pure move calls Resized here; a size change updates the logic through Resize.
void TVideoWindow::SetBounds(int left, int top, int width, int height) {
  const bool moved = left != left_ || top != top_;
  const bool resized = width != width_ || height != height_;
  TCustomControl::SetBounds(left, top, width, height);
  if (moved && !resized && logic_) logic_->Resized();
}

void TVideoWindow::Resize() {
  TCustomControl::Resize();
  logic_->Resized();
}

namespace {
// In full screen the renderer's window stands for the control: mouse
// positions are given in screen coordinates.
POINT MousePoint(bool fullScreen, int x, int y) {
  // In full screen the coordinates passed in are replaced by the cursor's screen position.
  if (!fullScreen) return POINT{x, y};
  POINT pt{};
  GetCursorPos(&pt);
  return pt;
}
}  // namespace

void TVideoWindow::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // InFullScreen, not FullScreen, decides: a requested but not yet applied full screen keeps
  // client coordinates.
  POINT p = MousePoint(logic_->InFullScreen(), x, y);
  TCustomControl::MouseDown(button, shift, p.x, p.y);
}

void TVideoWindow::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  POINT p = MousePoint(logic_->InFullScreen(), x, y);
  TCustomControl::MouseUp(button, shift, p.x, p.y);
}

void TVideoWindow::MouseMove(TShiftState shift, int x, int y) {
  POINT p = MousePoint(logic_->InFullScreen(), x, y);
  TCustomControl::MouseMove(shift, p.x, p.y);
}

void InstallPlaybackWindowSupport() {
  // Window support is installed before the component classes are registered.
  media::InstallWindowSupport();
  RegisterClasses({TFilterGraph::StaticClass(), TVideoWindow::StaticClass(), TDSTrackBar::StaticClass()});
}
