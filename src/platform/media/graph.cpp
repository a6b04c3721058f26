/*
 * Plays one media file through a chain of filters. RenderFile opens a SourceFilter, and
 * RenderStream gives each stream kind a DecoderFilter and a renderer, connected pin to pin. Run
 * and Pause start streaming: a demux thread reads packets into two bounded PacketQueues, and a
 * video and an audio worker decode them and pace each frame against StreamClock. The clock runs on
 * wall time and is pulled into line by the sound device's onClock callback when audio is the
 * master. Stop, seeks and some rate changes end the workers through abort_ and restart them from
 * position_. Control calls hold controlMutex_; event state is guarded by eventMutex_.
 */
#include "platform/media/graph.h"
#include "platform/dynlib/dynlib.h"
#include "platform/rtl/sysutils.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace media {

namespace {
// REFERENCE_TIME counts 100 ns units, so one second is ten million of them.
constexpr REFERENCE_TIME kUnitsPerSecond = 10000000;
// The same unit as a rational time base, for av_rescale_q conversions from stream and microsecond
// times.
constexpr AVRational kRefTimeBase{1, 10000000};

// Monotonic nanoseconds: steady_clock keeps wall-clock adjustments from moving the stream clock.
int64_t WallNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

// FindInterface answers IID_IMediaGraphObject with the IFilterGraph2 base, so casting the result
// back through IFilterGraph2 gives the Graph. The pointer returned is borrowed: the reference
// QueryInterface added is dropped at once.
Graph* GraphObject(IUnknown* graph) {
  if (!graph) return nullptr;
  void* p = nullptr;
  if (FAILED(graph->QueryInterface(IID_IMediaGraphObject, &p)) || !p) return nullptr;
  auto* g = static_cast<Graph*>(static_cast<IFilterGraph2*>(p));
  g->Release();  // the caller's reference keeps the graph alive
  return g;
}

// ---------------------------------------------------------------- clock

REFERENCE_TIME StreamClock::NowLocked() const {
  // The caller holds m_. While frozen the time stays at base_. While running, elapsed wall
  // nanoseconds divided by 100 give 100 ns units, and these are scaled by the rate: 0.5 s of wall
  // time at rate 2 adds 5,000,000 × 2 = 10,000,000 units, one second of stream time.
  if (!running_) return base_;
  double elapsed = double(WallNs() - baseWallNs_) / 100.0 * rate_;
  return base_ + REFERENCE_TIME(elapsed);
}
REFERENCE_TIME StreamClock::Now() const {
  std::lock_guard<std::mutex> lock(m_);
  return NowLocked();
}
void StreamClock::Set(REFERENCE_TIME t) {
  std::lock_guard<std::mutex> lock(m_);
  // The wall base is reset together with the stream base, so the new time counts on from this
  // moment. The notify makes WaitUntil sleepers recompute their wait.
  base_ = t;
  baseWallNs_ = WallNs();
  cv_.notify_all();
}
void StreamClock::Start() {
  std::lock_guard<std::mutex> lock(m_);
  // A second Start while running does not rebase, so the clock does not jump; the frozen base_
  // becomes the starting time.
  if (!running_) {
    baseWallNs_ = WallNs();
    running_ = true;
  }
  cv_.notify_all();
}
void StreamClock::Freeze() {
  std::lock_guard<std::mutex> lock(m_);
  // The current time is captured before running_ is cleared, so Now keeps returning the moment of
  // the freeze.
  base_ = NowLocked();
  baseWallNs_ = WallNs();
  running_ = false;
  cv_.notify_all();
}
void StreamClock::SetRate(double rate) {
  std::lock_guard<std::mutex> lock(m_);
  // The time elapsed at the old rate is folded into base_ before the rate changes, so the stream
  // time stays continuous across the change.
  base_ = NowLocked();
  baseWallNs_ = WallNs();
  rate_ = rate;
  cv_.notify_all();
}
void StreamClock::Sync(REFERENCE_TIME t) {
  std::lock_guard<std::mutex> lock(m_);
  // The sound device reports the time being played. Reports are ignored while frozen, and only
  // gaps above 200,000 units correct the clock. Example: clock at 1.000 s and sound at 1.030 s
  // differ by 300,000, so the clock is set to 1.030 s; a 10 ms gap is left alone to avoid jitter.
  if (!running_) return;
  REFERENCE_TIME now = NowLocked();
  if (std::llabs(now - t) > 200000) {  // 20 ms
    base_ = t;
    baseWallNs_ = WallNs();
    cv_.notify_all();
  }
}
bool StreamClock::Running() const {
  std::lock_guard<std::mutex> lock(m_);
  return running_;
}
// Returns true once the clock reaches t and false on abort. While frozen it polls every 50 ms.
// While running it sleeps for the remaining stream time in wall terms, capped at 50 ms so that
// abort, Set and rate changes are seen.
bool StreamClock::WaitUntil(REFERENCE_TIME t, const std::atomic<bool>& abort) const {
  std::unique_lock<std::mutex> lock(m_);
  for (;;) {
    if (abort) return false;
    REFERENCE_TIME now = NowLocked();
    if (now >= t) return true;
    if (!running_) {
      cv_.wait_for(lock, std::chrono::milliseconds(50));
      continue;
    }
    // Remaining units × 100 ÷ rate gives wall nanoseconds: 10 ms ahead (100,000 units) at rate 2
    // means 5 ms of sleep. The 0.001 floor keeps the division finite.
    double waitNs = double(t - now) * 100.0 / std::max(rate_, 0.001);
    auto d = std::chrono::nanoseconds(int64_t(std::min(waitNs, 50e6)));
    cv_.wait_for(lock, d);
  }
}

// ---------------------------------------------------------------- packet queue

bool PacketQueue::Push(AVPacket* p, const std::atomic<bool>& abort) {
  // Blocks while the queue holds max_ or more, rechecking abort every 50 ms. On abort or discard
  // the packet is freed instead of queued. It returns false only on abort, so under discard the
  // demuxer goes on reading while the packets are dropped. A null packet is queued as the
  // end-of-stream marker.
  std::unique_lock<std::mutex> lock(m_);
  while (!abort && q_.size() >= max_ && !discard_) cv_.wait_for(lock, std::chrono::milliseconds(50));
  if (abort || discard_) {
    if (p) av_packet_free(&p);
    return !abort;
  }
  q_.push_back(p);
  cv_.notify_all();
  return true;
}

bool PacketQueue::Pop(AVPacket** p, const std::atomic<bool>& abort) {
  // Waits for an entry. A popped null means the end of the stream. It returns false only on abort,
  // even when entries remain, which Clear frees later.
  std::unique_lock<std::mutex> lock(m_);
  while (!abort && q_.empty()) cv_.wait_for(lock, std::chrono::milliseconds(50));
  if (abort) return false;
  *p = q_.front();
  q_.pop_front();
  cv_.notify_all();
  return true;
}

void PacketQueue::Clear() {
  // Frees every queued packet and also lifts discard, so the queue takes packets again for a new
  // streaming run.
  std::lock_guard<std::mutex> lock(m_);
  for (AVPacket* p : q_)
    if (p) av_packet_free(&p);
  q_.clear();
  discard_ = false;
  cv_.notify_all();
}

void PacketQueue::SetDiscard() {
  // Until the next Clear, pushes are dropped. A worker that stopped early sets this so the demuxer
  // never waits on a full queue that nobody reads.
  std::lock_guard<std::mutex> lock(m_);
  discard_ = true;
  for (AVPacket* p : q_)
    if (p) av_packet_free(&p);
  q_.clear();
  cv_.notify_all();
}

// ---------------------------------------------------------------- graph

Graph::Graph() = default;

Graph::~Graph() {
  // Workers are ended first so that no thread uses a filter while the filters are detached.
  StopStreaming();
  // The sound device's clock calls lead into this graph: they end here, even
  // when someone else keeps the renderer.
  if (audioRenderer_) {
    audioRenderer_->CloseDevice();
    audioRenderer_->onClock = nullptr;
  }
  // Each filter is disconnected and detached, because a filter keeps only an uncounted pointer to
  // the graph.
  for (auto& f : filters_) {
    if (FilterBase* fb = FilterObject(f.get())) fb->DisconnectAll();
    f->JoinFilterGraph(nullptr, nullptr);
  }
  filters_.clear();
  // The descriptor was duplicated by SetLogFile and belongs to the graph.
  if (logFd_ >= 0) ::close(logFd_);
}

IUnknown* Graph::FindInterface(REFIID riid) {
  // All of the graph's own identities map to the IFilterGraph2 base, which GraphObject relies on
  // when it casts.
  if (riid == IID_IUnknown || riid == IID_IFilterGraph || riid == IID_IGraphBuilder || riid == IID_IFilterGraph2 ||
      riid == IID_IMediaGraphObject)
    return static_cast<IFilterGraph2*>(this);
  if (riid == IID_IMediaControl) return static_cast<IMediaControl*>(this);
  if (riid == IID_IMediaSeeking) return static_cast<IMediaSeeking*>(this);
  if (riid == IID_IMediaEvent || riid == IID_IMediaEventEx) return static_cast<IMediaEventEx*>(this);
  if (riid == IID_IBasicAudio) return static_cast<IBasicAudio*>(this);
  if (riid == IID_IVideoWindow) return static_cast<IVideoWindow*>(this);
  if (riid == IID_IObjectWithSite) return static_cast<IObjectWithSite*>(this);
  if (riid == IID_IServiceProvider) return static_cast<IServiceProvider*>(this);
  return nullptr;
}

// Writes the line with CRLF to the descriptor from SetLogFile. Write errors and short writes are
// ignored.
void Graph::Log(const std::string& line) {
  if (logFd_ < 0) return;
  std::string l = line + "\r\n";
  ssize_t r = ::write(logFd_, l.data(), l.size());
  (void)r;
}

// ---------------------------------------------------------------- filter graph

HRESULT Graph::AddFilter(IBaseFilter* filter, LPCWSTR name) {
  // The same object may be added only once. Without a given name the filter's own name is used,
  // and the graph reference returned with it is released.
  if (!filter) return E_POINTER;
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  for (auto& f : filters_)
    if (com::SameObject(f.get(), filter)) return E_INVALIDARG;
  WideString base = name ? WideString(name) : WideString();
  if (base.empty()) {
    FILTER_INFO info{};
    if (SUCCEEDED(filter->QueryFilterInfo(&info))) {
      base = info.achName;
      if (info.pGraph) info.pGraph->Release();
    }
  }
  // A taken name gets a numbered suffix: with "Audio Decoder" present, "Audio Decoder 0001" is
  // tried next, then 0002, until FindFilterByName finds none.
  WideString unique = base;
  for (int n = 1;; ++n) {
    com::Ptr<IBaseFilter> dup;
    if (FindFilterByName(unique.c_str(), dup.Put()) != S_OK) break;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, " %04d", n);
    unique = base + rtl::AsciiToWide(suffix);
  }
  // The filter joins before it is stored, so a failed join leaves the graph unchanged. filters_
  // holds the counted reference.
  HRESULT hr = filter->JoinFilterGraph(static_cast<IFilterGraph2*>(this), unique.c_str());
  if (FAILED(hr)) return hr;
  filters_.emplace_back(filter);
  Log("Added filter " + ToUtf8(unique));
  return S_OK;
}

HRESULT Graph::RemoveFilter(IBaseFilter* filter) {
  if (!filter) return E_POINTER;
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  auto it = std::find_if(filters_.begin(), filters_.end(),
                         [&](const com::Ptr<IBaseFilter>& f) { return com::SameObject(f.get(), filter); });
  if (it == filters_.end()) return VFW_E_NOT_FOUND;
  // keep holds a reference so the filter outlives the erase below.
  com::Ptr<IBaseFilter> keep = *it;
  // FilterObject is null for filters from elsewhere; these are only detached.
  FilterBase* fb = FilterObject(filter);
  // A filter leaves a running graph only after the workers have ended.
  if (fb && (fb == source_ || fb == videoDecoder_ || fb == audioDecoder_ || fb == videoRenderer_ ||
             fb == audioRenderer_)) {
    if (streaming_) {
      StopStreaming();
      state_ = State_Stopped;
      SetFilterStates(State_Stopped);
    }
    // The raw pointer and its counted reference are always cleared together.
    if (fb == source_) { source_ = nullptr; sourceRef_ = nullptr; }
    if (fb == videoDecoder_) { videoDecoder_ = nullptr; videoDecoderRef_ = nullptr; }
    if (fb == audioDecoder_) { audioDecoder_ = nullptr; audioDecoderRef_ = nullptr; }
    if (fb == videoRenderer_) { videoRenderer_ = nullptr; videoRendererRef_ = nullptr; }
    // The device is closed and onClock cleared because the callback captures this graph.
    if (fb == audioRenderer_) {
      audioRenderer_->CloseDevice();
      audioRenderer_->onClock = nullptr;
      audioRenderer_ = nullptr;
      audioRendererRef_ = nullptr;
    }
  }
  if (fb) fb->DisconnectAll();
  filter->JoinFilterGraph(nullptr, nullptr);
  filters_.erase(it);
  return S_OK;
}

HRESULT Graph::EnumFilters(IEnumFilters** e) {
  // The enumerator gets its own copy of the list, since the vector is passed by value.
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  return MakeFilterEnumerator(filters_, e);
}

// Names must match exactly. A match returns a counted reference; otherwise VFW_E_NOT_FOUND, which
// AddFilter's naming loop treats as "free".
HRESULT Graph::FindFilterByName(LPCWSTR name, IBaseFilter** filter) {
  if (!name || !filter) return E_POINTER;
  *filter = nullptr;
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  for (auto& f : filters_) {
    FILTER_INFO info{};
    if (FAILED(f->QueryFilterInfo(&info))) continue;
    if (info.pGraph) info.pGraph->Release();
    if (WideString(info.achName) == name) {
      *filter = f.get();
      f->AddRef();
      return S_OK;
    }
  }
  return VFW_E_NOT_FOUND;
}

HRESULT Graph::ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) {
  if (!out || !in) return E_POINTER;
  // Connections change only while stopped, and only from an output pin to an input pin; the output
  // pin's Connect does the negotiation.
  if (state_ != State_Stopped) return VFW_E_NOT_STOPPED;
  PIN_DIRECTION d1, d2;
  out->QueryDirection(&d1);
  in->QueryDirection(&d2);
  if (d1 != PINDIR_OUTPUT || d2 != PINDIR_INPUT) return VFW_E_CANNOT_CONNECT;
  return out->Connect(in, mt);
}

// Accepts any non-null pin and does nothing more.
HRESULT Graph::Reconnect(IPin* pin) { return pin ? S_OK : E_POINTER; }

HRESULT Graph::Disconnect(IPin* pin) {
  if (!pin) return E_POINTER;
  if (state_ != State_Stopped) return VFW_E_NOT_STOPPED;
  return pin->Disconnect();
}

HRESULT Graph::SetDefaultSyncSource() { return S_OK; }

HRESULT Graph::Connect(IPin* out, IPin* in) {
  // No intermediate filters are tried. Any failure other than these two is reported as
  // VFW_E_CANNOT_CONNECT.
  HRESULT hr = ConnectDirect(out, in, nullptr);
  return FAILED(hr) && hr != VFW_E_NOT_STOPPED && hr != E_POINTER ? VFW_E_CANNOT_CONNECT : hr;
}

// Only output pins of this graph's own source can be rendered. The pin is looked up among the
// source's pins by address to reach the Pin object and its streamIndex.
HRESULT Graph::Render(IPin* out) {
  if (!out) return E_POINTER;
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  FilterBase* owner = nullptr;
  PIN_INFO info{};
  if (SUCCEEDED(out->QueryPinInfo(&info)) && info.pFilter) {
    owner = FilterObject(info.pFilter);
    info.pFilter->Release();
  }
  if (!owner || owner != source_) return VFW_E_CANNOT_RENDER;
  for (Pin* p : owner->Pins())
    if (static_cast<IPin*>(p) == out) return p->IsConnected() ? VFW_E_ALREADY_CONNECTED : (RenderStream(p) ? S_OK : VFW_E_CANNOT_RENDER);
  return VFW_E_CANNOT_RENDER;
}

// The flags are ignored.
HRESULT Graph::RenderEx(IPin* out, DWORD, DWORD*) { return Render(out); }

// When the site offers IAMGraphBuilderCallback, the filter is described by a property-bag moniker
// holding its CLSID and FriendlyName, under the display name "@device:sw:" plus the CLSID text,
// and SelectedFilter may veto it. Without the callback every filter is accepted.
bool Graph::SelectFilter(const CLSID& clsid, const WideString& name) {
  com::Ptr<IAMGraphBuilderCallback> cb;
  if (site_) cb = site_.As<IAMGraphBuilderCallback>();
  if (!cb) return true;
  com::Ptr<IMoniker> moniker;
  std::vector<std::pair<WideString, Variant>> values;
  Variant id;
  id.kind = Variant::Text;
  id.text = rtl::AsciiToWide(com::GuidToString(clsid));
  Variant friendly;
  friendly.kind = Variant::Text;
  friendly.text = name;
  values.emplace_back(u"CLSID", id);
  values.emplace_back(u"FriendlyName", friendly);
  WideString display = u"@device:sw:" + id.text;
  CreatePropertyBagMoniker(display.c_str(), values, moniker.Put());
  HRESULT hr = cb->SelectedFilter(moniker.get());
  if (FAILED(hr)) Log("Filter " + ToUtf8(name) + " refused by the application");
  return SUCCEEDED(hr);
}

// Asks the site's callback about a filter after it is created and before it joins the graph; with
// no callback it is accepted.
bool Graph::AcceptCreated(IBaseFilter* filter) {
  com::Ptr<IAMGraphBuilderCallback> cb;
  if (site_) cb = site_.As<IAMGraphBuilderCallback>();
  if (!cb) return true;
  return SUCCEEDED(cb->CreatedFilter(filter));
}

// Tells the site's IAMFilterGraphCallback about a pin left unrendered; its answer is ignored.
void Graph::UnableToRender(IPin* pin) {
  com::Ptr<IAMFilterGraphCallback> cb;
  if (site_) cb = site_.As<IAMFilterGraphCallback>();
  if (cb) cb->UnableToRender(pin);
}

// A video renderer already in the graph with a free input pin, such as a MixingRenderer added
// beforehand, is reused ahead of creating a standard one.
VideoRenderer* Graph::FindFreeVideoRenderer() {
  for (auto& f : filters_) {
    FilterBase* fb = FilterObject(f.get());
    if (!fb) continue;
    auto* vr = dynamic_cast<VideoRenderer*>(fb);
    if (vr && vr->FirstPin(PINDIR_INPUT, true)) return vr;
  }
  return nullptr;
}

// The order is: approve and create the decoder, open its codec for the stream, add it, connect the
// source pin to it, find or create a renderer, connect the decoder to the renderer, and only then
// record the chain. Each failure after the decoder was added removes the decoder.
bool Graph::RenderStream(Pin* out) {
  const bool video = out->MajorType() == MEDIATYPE_Video;
  // Each kind plays at most one stream, so a second stream of that kind is refused.
  if (video ? videoDecoder_ != nullptr : audioDecoder_ != nullptr) return false;  // one stream of each kind
  const CLSID& decClsid = video ? CLSID_MediaVideoDecoder : CLSID_MediaAudioDecoder;
  const WideString decName = video ? u"Video Decoder" : u"Audio Decoder";
  if (!SelectFilter(decClsid, decName)) return false;
  com::Ptr<DecoderFilter> dec(new DecoderFilter(decClsid, video));
  if (!dec->Open(source_->Format(), out->streamIndex)) {
    Log("No decoder for stream " + std::to_string(out->streamIndex));
    return false;
  }
  if (!AcceptCreated(dec.get())) return false;
  if (FAILED(AddFilter(dec.get(), decName.c_str()))) return false;
  auto dropDecoder = [&] { RemoveFilter(dec.get()); };
  if (FAILED(ConnectDirect(out, dec->FirstPin(PINDIR_INPUT, true), nullptr))) {
    dropDecoder();
    return false;
  }
  FilterBase* renderer = nullptr;
  com::Ptr<IBaseFilter> rendererRef;
  if (video) {
    renderer = FindFreeVideoRenderer();
    if (!renderer) {
      if (!SelectFilter(CLSID_VideoRenderer, u"Video Renderer")) {
        dropDecoder();
        return false;
      }
      rendererRef = new StandardVideoRenderer();
      if (!AcceptCreated(rendererRef.get()) || FAILED(AddFilter(rendererRef.get(), u"Video Renderer"))) {
        dropDecoder();
        return false;
      }
      renderer = FilterObject(rendererRef.get());
    } else {
      rendererRef = static_cast<IBaseFilter*>(renderer);
    }
  } else {
    if (!SelectFilter(CLSID_DSoundRender, u"Default Audio Device")) {
      dropDecoder();
      return false;
    }
    rendererRef = new AudioRenderer();
    if (!AcceptCreated(rendererRef.get()) || FAILED(AddFilter(rendererRef.get(), u"Default Audio Device"))) {
      dropDecoder();
      return false;
    }
    renderer = FilterObject(rendererRef.get());
  }
  Pin* in = renderer->FirstPin(PINDIR_INPUT, true);
  if (!in || FAILED(ConnectDirect(dec->FirstPin(PINDIR_OUTPUT, true), in, nullptr))) {
    dropDecoder();
    return false;
  }
  // The renderer's input pin is tagged with the same stream as the source pin.
  in->streamIndex = out->streamIndex;
  if (video) {
    videoDecoder_ = dec.get();
    videoDecoderRef_ = dec.get();
    videoRenderer_ = static_cast<VideoRenderer*>(renderer);
    videoRendererRef_ = rendererRef;
    videoRenderer_->ResetFirstFrame();
    AVRational fr = source_->Format()->streams[out->streamIndex]->avg_frame_rate;
    // Frame duration from the average rate: 25/1 fps gives 10,000,000 × 1 / 25 = 400,000 units (40
    // ms).
    if (fr.num > 0 && fr.den > 0) videoRenderer_->SetFrameDuration(av_rescale(kUnitsPerSecond, fr.den, fr.num));
  } else {
    audioDecoder_ = dec.get();
    audioDecoderRef_ = dec.get();
    audioRenderer_ = static_cast<AudioRenderer*>(renderer);
    audioRendererRef_ = rendererRef;
  }
  return true;
}

// The file is opened before the filter joins, so a file that cannot be opened never appears in the
// graph. The name defaults to the path, and the caller gets a counted reference.
HRESULT Graph::AddSourceFilter(LPCWSTR file, LPCWSTR filterName, IBaseFilter** filter) {
  if (!file || !filter) return E_POINTER;
  *filter = nullptr;
  com::Ptr<SourceFilter> src(new SourceFilter());
  HRESULT hr = src->Open(file);
  if (FAILED(hr)) return hr;
  hr = AddFilter(src.get(), filterName ? filterName : file);
  if (FAILED(hr)) return hr;
  *filter = src.get();
  src->AddRef();
  return S_OK;
}

HRESULT Graph::RenderFile(LPCWSTR file, LPCWSTR playList) {
  if (!file) return E_POINTER;
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  // Only one file per graph, loaded while stopped.
  if (state_ != State_Stopped) return VFW_E_NOT_STOPPED;
  if (source_) return VFW_E_WRONG_STATE;  // one file per graph
  Log("RenderFile " + ToUtf8(file));
  com::Ptr<IBaseFilter> srcRef;
  HRESULT hr = AddSourceFilter(file, file, srcRef.Put());
  if (FAILED(hr)) {
    Log("Cannot open the file");
    return hr;
  }
  source_ = static_cast<SourceFilter*>(FilterObject(srcRef.get()));
  sourceRef_ = srcRef;
  bool videoOk = true, audioOk = true;
  int rendered = 0;
  // Every output pin is tried. Failures are noted per kind and reported to the site's callback.
  for (Pin* p : source_->Pins()) {
    if (p->Direction() != PINDIR_OUTPUT) continue;
    bool ok = RenderStream(p);
    if (ok) {
      ++rendered;
    } else {
      (p->MajorType() == MEDIATYPE_Video ? videoOk : audioOk) = false;
      UnableToRender(p);
    }
  }
  // When nothing plays, the source is removed again; RemoveFilter clears source_ as well.
  if (rendered == 0) {
    RemoveFilter(srcRef.get());
    Log("Nothing could be rendered");
    return VFW_E_CANNOT_RENDER;
  }
  AVFormatContext* fmt = source_->Format();
  // start_time stays in microseconds, as StartStreaming and the workers expect. The duration
  // becomes units: 90 s = 90,000,000 µs gives 900,000,000.
  startTime_ = fmt->start_time == AV_NOPTS_VALUE ? 0 : fmt->start_time;
  duration_ = fmt->duration == AV_NOPTS_VALUE ? 0 : av_rescale_q(fmt->duration, AV_TIME_BASE_Q, kRefTimeBase);
  // A new file plays from the start up to its full duration.
  stop_ = duration_;
  position_ = 0;
  // Partial render when the source skipped streams or both kinds had a failure; otherwise a failed
  // kind is named by its own code.
  if (source_->unsupportedStreams > 0 || (!videoOk && !audioOk)) return VFW_S_PARTIAL_RENDER;
  if (!videoOk) return VFW_S_VIDEO_NOT_RENDERED;
  if (!audioOk) return VFW_S_AUDIO_NOT_RENDERED;
  return S_OK;
}

// The descriptor is duplicated, so the caller may close its own; 0 turns logging off. A failed dup
// leaves logging off and returns E_INVALIDARG.
HRESULT Graph::SetLogFile(DWORD_PTR file) {
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  if (logFd_ >= 0) ::close(logFd_);
  logFd_ = -1;
  if (file != 0) {
    logFd_ = ::dup(int(file));
    if (logFd_ < 0) return E_INVALIDARG;
  }
  return S_OK;
}

// Both accept the call and do nothing else.
HRESULT Graph::Abort() { return S_OK; }
HRESULT Graph::ShouldOperationContinue() { return S_OK; }

// ---------------------------------------------------------------- control

void Graph::SetFilterStates(FILTER_STATE s) {
  // Callers hold controlMutex_. Run is passed start time 0.
  for (auto& f : filters_) {
    if (s == State_Stopped) f->Stop();
    else if (s == State_Paused) f->Pause();
    else f->Run(0);
  }
}

// stop_ decides the end unless it is unset or lies past the duration. Example: duration 100 s and
// stop 0 give 100 s; stop 50 s gives 50 s.
REFERENCE_TIME Graph::EndTime() const {
  REFERENCE_TIME s = stop_;
  if (duration_ > 0 && (s <= 0 || s > duration_)) s = duration_;
  return s;
}

// The end is checked before zero, so a negative end yields 0.
REFERENCE_TIME Graph::ClampPosition(REFERENCE_TIME t) const {
  REFERENCE_TIME end = EndTime();
  if (t > end) t = end;
  if (t < 0) t = 0;
  return t;
}

// While streaming the clock holds the position; otherwise position_ does.
REFERENCE_TIME Graph::CurrentPositionLocked() const {
  return streaming_ ? ClampPosition(clock_.Now()) : position_;
}

// Callers hold controlMutex_. A stream counts only when its decoder's output pin is connected to a
// renderer.
void Graph::StartStreaming(bool running) {
  if (streaming_ || !source_) return;
  AVFormatContext* fmt = source_->Format();
  const bool hasVideo = videoDecoder_ && videoRenderer_ && videoDecoder_->FirstPin(PINDIR_OUTPUT, false)->IsConnected();
  const bool hasAudio = audioDecoder_ && audioRenderer_ && audioDecoder_->FirstPin(PINDIR_OUTPUT, false)->IsConnected();
  abort_ = false;
  failed_ = false;
  // Clear also lifts any discard left over from the last run.
  videoQueue_.Clear();
  audioQueue_.Clear();
  const REFERENCE_TIME target = ClampPosition(position_);
  // The seek is in microseconds and relative to the container's start time: a 5 s target
  // (50,000,000 units) becomes start_time + 5,000,000 µs. Seeking backward lands on a frame at or
  // before the target, and the workers skip decoded frames that end before it.
  int64_t ts = startTime_ + av_rescale_q(target, kRefTimeBase, AV_TIME_BASE_Q);
  av_seek_frame(fmt, -1, ts, AVSEEK_FLAG_BACKWARD);
  // Flushing drops frames the codecs still hold from before the seek.
  if (videoDecoder_ && videoDecoder_->Codec()) avcodec_flush_buffers(videoDecoder_->Codec());
  if (audioDecoder_ && audioDecoder_->Codec()) avcodec_flush_buffers(audioDecoder_->Codec());
  seekTarget_ = target;
  // The clock is left frozen at the target, at the current rate, until Start.
  clock_.Freeze();
  clock_.SetRate(rate_);
  clock_.Set(target);
  audioMaster_ = false;
  if (hasAudio) {
    AVCodecContext* a = audioDecoder_->Codec();
    // The sound card is used only at rate 1. Otherwise audioMaster_ stays false and the clock runs
    // on wall time alone.
    if (rate_ == 1.0 && !audioRenderer_->DeviceOpen())
      audioRenderer_->OpenDevice(a->sample_rate, a->ch_layout.nb_channels);
    audioMaster_ = rate_ == 1.0 && audioRenderer_->DeviceOpen();
    audioRenderer_->Flush();
    audioRenderer_->onClock = [this](REFERENCE_TIME t) { clock_.Sync(t); };
    // The device plays only when the graph runs and the sound is the master.
    audioRenderer_->PauseDevice(!running || !audioMaster_);
  }
  playVideo_ = hasVideo;
  playAudio_ = hasAudio;
  // Without video there is no picture to wait for, so StopWhenReady finishes at once.
  cued_ = !hasVideo;
  // Each worker calls StreamDone once; EC_COMPLETE comes after the last of them.
  streamsLeft_ = int(hasVideo) + int(hasAudio);
  streaming_ = true;
  if (running) clock_.Start();
  // With no playable stream the graph is marked streaming but starts no threads.
  if (streamsLeft_ == 0) return;
  if (hasVideo) videoThread_ = std::thread([this] { VideoLoop(); });
  if (hasAudio) audioThread_ = std::thread([this] { AudioLoop(); });
  demuxThread_ = std::thread([this] { DemuxLoop(); });
}

void Graph::StopStreaming() {
  if (!streaming_) return;
  // abort_ plus the wakes below make every blocking wait in the workers return, so the joins
  // finish.
  abort_ = true;
  videoQueue_.Wake();
  audioQueue_.Wake();
  clock_.Wake();
  if (audioRenderer_) audioRenderer_->Flush();
  for (std::thread* t : {&demuxThread_, &videoThread_, &audioThread_})
    if (t->joinable()) t->join();
  // The position is taken from the clock after the workers have ended and before the freeze, so a
  // later Run resumes from it.
  position_ = ClampPosition(clock_.Now());
  clock_.Freeze();
  // Clearing frees the packets left behind and lifts any discard.
  videoQueue_.Clear();
  audioQueue_.Clear();
  if (audioRenderer_) {
    audioRenderer_->PauseDevice(true);
    audioRenderer_->Flush();
  }
  streaming_ = false;
}

void Graph::StreamDone() {
  // Only the last stream to end posts EC_COMPLETE, never after abort or failure, and completeSent_
  // limits it to once per run.
  if (--streamsLeft_ != 0 || abort_ || failed_) return;
  Notify(EC_COMPLETE, S_OK, 0, &completeSent_);
}

// Setting failed_ posts EC_ERRORABORT once, makes StreamDone skip completion, and ends the waits
// in StopWhenReady and WaitForCompletion.
void Graph::StreamFailed(HRESULT hr) { Notify(EC_ERRORABORT, hr, 0, &failed_); }

// Reads packets and routes each one to the queue of the stream it belongs to, if that stream
// plays; all other packets are freed.
void Graph::DemuxLoop() {
  AVFormatContext* fmt = source_->Format();
  const int vi = source_->videoStream;
  const int ai = source_->audioStream;
  // The play flags are read once at the start of the run.
  const bool wantVideo = playVideo_;
  const bool wantAudio = playAudio_;
  while (!abort_) {
    AVPacket* pkt = av_packet_alloc();
    int r = av_read_frame(fmt, pkt);
    // EAGAIN means no data yet: retry after 5 ms.
    if (r == AVERROR(EAGAIN)) {
      av_packet_free(&pkt);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    if (r < 0) {
      av_packet_free(&pkt);
      // The end of the data is no failure; a read error is (also one that
      // left the input at its end, as a connection closed too early does).
      const bool readError = fmt->pb && fmt->pb->error < 0 && fmt->pb->error != AVERROR_EOF;
      if (readError || (r != AVERROR_EOF && !(fmt->pb && avio_feof(fmt->pb)))) StreamFailed(E_FAIL);
      // A null packet tells each decoder worker to drain its codec and finish.
      if (wantVideo) videoQueue_.Push(nullptr, abort_);
      if (wantAudio) audioQueue_.Push(nullptr, abort_);
      return;
    }
    if (wantVideo && pkt->stream_index == vi) {
      // Push fails only on abort; while a queue discards, reading goes on.
      if (!videoQueue_.Push(pkt, abort_)) return;
    } else if (wantAudio && pkt->stream_index == ai) {
      if (!audioQueue_.Push(pkt, abort_)) return;
    } else {
      av_packet_free(&pkt);
    }
  }
}

void Graph::VideoLoop() {
  AVFormatContext* fmt = source_->Format();
  AVCodecContext* ctx = videoDecoder_->Codec();
  AVStream* st = fmt->streams[source_->videoStream];
  // Without an average frame rate a frame lasts 400,000 units (40 ms).
  REFERENCE_TIME frameDur = 400000;
  if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0)
    frameDur = av_rescale(kUnitsPerSecond, st->avg_frame_rate.den, st->avg_frame_rate.num);
  // Stream times count from the container's start, so its start time is subtracted.
  const REFERENCE_TIME startOffset = av_rescale_q(startTime_, AV_TIME_BASE_Q, kRefTimeBase);
  const REFERENCE_TIME target = seekTarget_;
  // At least 80 ms: at 25 fps twice 400,000 is 800,000; at 60 fps twice 166,666 is less, so
  // 800,000 applies.
  const REFERENCE_TIME lateLimit = std::max<REFERENCE_TIME>(2 * frameDur, 800000);
  REFERENCE_TIME lastEnd = target;
  // Starting one frame before the target gives a first frame without a timestamp the target time.
  REFERENCE_TIME lastT = target - frameDur;
  bool shown = false;
  bool reachedStop = false;
  AVFrame* f = av_frame_alloc();

  // Returns false to end the stream.
  auto handle = [&](AVFrame* fr) -> bool {
    REFERENCE_TIME t;
    int64_t pts = fr->best_effort_timestamp;
    // A frame without a timestamp follows the previous one by one frame duration.
    if (pts == AV_NOPTS_VALUE) t = lastT + frameDur;
    else t = av_rescale_q(pts, st->time_base, kRefTimeBase) - startOffset;
    lastT = t;
    // Frames that end at or before the target are decoded only, except a frame within the last
    // frame duration before the end. Example: end 10 s, 40 ms frames, seek to 10 s: the frame at
    // 9.96 s ends at the target but 9.96 is not below 10 − 0.04, so it still shows.
    if (t + frameDur <= target && t < EndTime() - frameDur) return true;  // decoded only: before the seek point
    // Past the end the stream stops once a picture was shown; with none shown, the first one still
    // appears.
    if (t >= EndTime() && shown) return false;
    lastEnd = t + frameDur;
    if (!shown) {  // the first picture at the position shows at once, also while paused
      videoRenderer_->Present(fr, t);
      shown = true;
      cued_ = true;
      return true;
    }
    if (!clock_.WaitUntil(t, abort_)) return false;
    // A frame more than lateLimit behind the clock is counted as dropped instead of shown.
    if (clock_.Now() - t > lateLimit) {
      videoRenderer_->CountDropped();
      return true;
    }
    videoRenderer_->Present(fr, t);
    return true;
  };

  while (!abort_ && !reachedStop) {
    AVPacket* pkt = nullptr;
    if (!videoQueue_.Pop(&pkt, abort_)) break;
    int r = avcodec_send_packet(ctx, pkt);  // null flushes the decoder at the end
    const bool end = pkt == nullptr;
    if (pkt) av_packet_free(&pkt);
    if (r < 0 && r != AVERROR(EAGAIN) && !end) continue;  // a damaged packet is skipped
    // Drains every frame the codec has ready for this packet.
    while (!abort_ && avcodec_receive_frame(ctx, f) == 0) {
      bool go = handle(f);
      av_frame_unref(f);
      if (!go) {
        reachedStop = true;
        break;
      }
    }
    // After the null packet the codec is drained and the stream is over.
    if (end) break;
  }
  av_frame_free(&f);
  cued_ = true;  // a stream without a picture at the position has none to wait for
  if (abort_) return;
  // After an early stop the rest of the packets are discarded so the demuxer is not held up.
  if (reachedStop) videoQueue_.SetDiscard();
  // Completion waits until the last frame's time (or the end) has passed on the clock.
  if (clock_.WaitUntil(std::min(lastEnd, EndTime()), abort_)) StreamDone();
}

void Graph::AudioLoop() {
  AVFormatContext* fmt = source_->Format();
  AVCodecContext* ctx = audioDecoder_->Codec();
  AVStream* st = fmt->streams[source_->audioStream];
  const REFERENCE_TIME startOffset = av_rescale_q(startTime_, AV_TIME_BASE_Q, kRefTimeBase);
  const REFERENCE_TIME target = seekTarget_;
  REFERENCE_TIME lastEnd = target;
  REFERENCE_TIME nextT = target;
  bool reachedStop = false;
  SwrContext* swr = nullptr;
  // Without the sound card both are 0 and no resampler exists.
  const int outRate = audioMaster_ ? audioRenderer_->DeviceRate() : 0;
  const int outCh = audioMaster_ ? audioRenderer_->DeviceChannels() : 0;
  if (audioMaster_) {
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, outCh);
    // Converts to interleaved signed 16-bit at the device's rate and channels. If setup fails swr
    // stays null, and the sound is only counted, as with the silent clock.
    if (swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, outRate, &ctx->ch_layout, ctx->sample_fmt,
                            ctx->sample_rate, 0, nullptr) < 0 ||
        swr_init(swr) < 0) {
      swr_free(&swr);
    }
    av_channel_layout_uninit(&outLayout);
  }
  std::vector<int16_t> samples;
  AVFrame* f = av_frame_alloc();

  auto handle = [&](AVFrame* fr) -> bool {
    // Frames without a sample rate are skipped.
    if (fr->sample_rate <= 0) return true;
    REFERENCE_TIME t;
    if (fr->best_effort_timestamp == AV_NOPTS_VALUE) t = nextT;
    else t = av_rescale_q(fr->best_effort_timestamp, st->time_base, kRefTimeBase) - startOffset;
    // Example: 1024 samples at 48,000 Hz last 1024 × 10,000,000 / 48,000 = 213,333 units, about
    // 21.3 ms.
    const REFERENCE_TIME dur = REFERENCE_TIME(fr->nb_samples) * kUnitsPerSecond / fr->sample_rate;
    nextT = t + dur;
    if (t + dur <= target) return true;
    if (t >= EndTime()) return false;
    lastEnd = t + dur;
    if (!swr) return true;  // the silent clock: the sound is only counted
    // An upper bound on the output, including samples the resampler holds; the buffer holds that
    // many frames times the channels.
    int maxOut = swr_get_out_samples(swr, fr->nb_samples);
    samples.resize(size_t(std::max(maxOut, 0)) * size_t(outCh));
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(samples.data())};
    int n = swr_convert(swr, out, maxOut, const_cast<const uint8_t**>(fr->extended_data), fr->nb_samples);
    if (n <= 0) return true;
    size_t skip = 0;
    // A frame that starts before the target is trimmed: 10 ms early (100,000 units) at 48,000 Hz
    // skips 100,000 × 48,000 / 10,000,000 = 480 frames.
    if (t < target) skip = size_t((target - t) * outRate / kUnitsPerSecond);
    if (skip >= size_t(n)) return true;
    // The queued sound starts at the target or later. Queue returns false on abort, which ends the
    // stream.
    return audioRenderer_->Queue(samples.data() + skip * size_t(outCh), size_t(n) - skip, std::max(t, target), abort_);
  };

  while (!abort_ && !reachedStop) {
    AVPacket* pkt = nullptr;
    if (!audioQueue_.Pop(&pkt, abort_)) break;
    int r = avcodec_send_packet(ctx, pkt);
    const bool end = pkt == nullptr;
    if (pkt) av_packet_free(&pkt);
    if (r < 0 && r != AVERROR(EAGAIN) && !end) continue;
    while (!abort_ && avcodec_receive_frame(ctx, f) == 0) {
      bool go = handle(f);
      av_frame_unref(f);
      if (!go) {
        reachedStop = true;
        break;
      }
    }
    if (end) break;
  }
  av_frame_free(&f);
  swr_free(&swr);
  if (abort_) return;
  if (reachedStop) audioQueue_.SetDiscard();
  // As for video: completion waits until the last sound's time is over on the clock.
  if (clock_.WaitUntil(std::min(lastEnd, EndTime()), abort_)) StreamDone();
}

HRESULT Graph::Run() {
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  // From stopped the workers start from position_ with the clock running; from paused only the
  // clock and, when it is the master, the device resume. completeSent_ is reset so a new run can
  // complete.
  if (state_ == State_Running) return S_OK;
  if (state_ == State_Stopped) {
    completeSent_ = false;
    StartStreaming(true);
  } else {
    clock_.Start();
    if (audioRenderer_ && audioMaster_) audioRenderer_->PauseDevice(false);
  }
  state_ = State_Running;
  SetFilterStates(State_Running);
  return S_OK;
}

HRESULT Graph::Pause() {
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  if (state_ == State_Paused) return S_OK;
  // From stopped the workers start with the clock frozen, so only the first picture at the
  // position shows. From running the clock freezes and the device pauses.
  if (state_ == State_Stopped) {
    completeSent_ = false;
    StartStreaming(false);
  } else {
    clock_.Freeze();
    if (audioRenderer_) audioRenderer_->PauseDevice(true);
  }
  state_ = State_Paused;
  SetFilterStates(State_Paused);
  return S_OK;
}

HRESULT Graph::Stop() {
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  // StopStreaming saves the position, so a later Run resumes from it.
  StopStreaming();
  state_ = State_Stopped;
  SetFilterStates(State_Stopped);
  return S_OK;
}

// Returns the current state at once; the timeout is ignored.
HRESULT Graph::GetState(LONG, OAFilterState* state) {
  if (!state) return E_POINTER;
  *state = OAFilterState(state_.load());
  return S_OK;
}

HRESULT Graph::RenderFile(LPCWSTR file) { return RenderFile(file, nullptr); }

namespace {
// How long StopWhenReady waits for the picture (a file that decodes slower
// than this stops without it).
constexpr int kCueTimeoutMs = 5000;
}  // namespace

HRESULT Graph::StopWhenReady() {
  // Paused until the picture at the position is shown, then stopped: how a
  // stopped graph shows the frame a seek went to.
  {
    std::lock_guard<std::recursive_mutex> lock(controlMutex_);
    if (!source_) return Stop();
    // From running the streams stand where they are; from stopped they
    // start at the position, and its picture shows.
    if (state_ != State_Paused) Pause();
  }
  // Polls every 2 ms without the control lock, so the workers and other calls carry on. The video
  // worker sets cued_ on its first picture or when it ends, and a failure ends the wait too.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCueTimeoutMs);
  while (!cued_ && !failed_ && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return Stop();
}

// ---------------------------------------------------------------- seeking

HRESULT Graph::GetCapabilities(DWORD* caps) {
  // Every seeking capability once a source exists, none before.
  if (!caps) return E_POINTER;
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  *caps = source_ ? (AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards |
                     AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration)
                  : 0;
  return S_OK;
}
HRESULT Graph::CheckCapabilities(DWORD* caps) {
  if (!caps) return E_POINTER;
  DWORD have = 0;
  GetCapabilities(&have);
  DWORD asked = *caps;
  *caps &= have;
  // S_OK when all the asked bits are supported, S_FALSE when some are, E_FAIL when none are; *caps
  // keeps the supported ones.
  return *caps == asked ? S_OK : (*caps ? S_FALSE : E_FAIL);
}
HRESULT Graph::IsFormatSupported(const GUID* format) {
  if (!format) return E_POINTER;
  // Only media time, in 100 ns units, is supported.
  return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}
HRESULT Graph::QueryPreferredFormat(GUID* format) {
  if (!format) return E_POINTER;
  *format = TIME_FORMAT_MEDIA_TIME;
  return S_OK;
}
HRESULT Graph::GetTimeFormat(GUID* format) { return QueryPreferredFormat(format); }
HRESULT Graph::IsUsingTimeFormat(const GUID* format) {
  if (!format) return E_POINTER;
  return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}
HRESULT Graph::SetTimeFormat(const GUID* format) {
  if (!format) return E_POINTER;
  return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : VFW_E_NO_TIME_FORMAT;
}
HRESULT Graph::GetDuration(LONGLONG* duration) {
  if (!duration) return E_POINTER;
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  if (!source_) return E_NOTIMPL;
  *duration = duration_;
  return S_OK;
}
HRESULT Graph::GetStopPosition(LONGLONG* stop) {
  if (!stop) return E_POINTER;
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  if (!source_) return E_NOTIMPL;
  *stop = stop_;
  return S_OK;
}
HRESULT Graph::GetCurrentPosition(LONGLONG* current) {
  if (!current) return E_POINTER;
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  if (!source_) return E_NOTIMPL;
  *current = CurrentPositionLocked();
  return S_OK;
}
HRESULT Graph::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                 const GUID* sourceFormat) {
  if (!target) return E_POINTER;
  // A null format means media time as well, so the conversion is a plain copy.
  auto media = [](const GUID* g) { return !g || *g == TIME_FORMAT_MEDIA_TIME; };
  if (!media(targetFormat) || !media(sourceFormat)) return VFW_E_NO_TIME_FORMAT;
  *target = source;
  return S_OK;
}

HRESULT Graph::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
  // Only the positioning bits choose the mode. A pointer is required for each value that is set,
  // and incremental positioning is allowed only for the stop time.
  const DWORD cm = currentFlags & AM_SEEKING_PositioningBitsMask;
  const DWORD sm = stopFlags & AM_SEEKING_PositioningBitsMask;
  if ((cm != AM_SEEKING_NoPositioning && !current) || (sm != AM_SEEKING_NoPositioning && !stop)) return E_POINTER;
  if (cm == AM_SEEKING_IncrementalPositioning) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  if (!source_) return E_NOTIMPL;
  // Unlike ClampPosition, this clamp ignores stop_ and bounds by the duration only.
  auto clamp = [&](REFERENCE_TIME t) {
    if (t < 0) t = 0;
    if (duration_ > 0 && t > duration_) t = duration_;
    return t;
  };
  const REFERENCE_TIME now = CurrentPositionLocked();
  REFERENCE_TIME newCur = now;
  if (cm == AM_SEEKING_AbsolutePositioning) newCur = clamp(*current);
  else if (cm == AM_SEEKING_RelativePositioning) newCur = clamp(now + *current);
  REFERENCE_TIME newStop = stop_;
  if (sm == AM_SEEKING_AbsolutePositioning) newStop = clamp(*stop);
  else if (sm == AM_SEEKING_RelativePositioning) newStop = clamp(stop_ + *stop);
  else if (sm == AM_SEEKING_IncrementalPositioning) newStop = clamp(newCur + *stop);
  stop_ = newStop;
  if (cm != AM_SEEKING_NoPositioning) {
    // While streaming the workers restart at the new position in the same running or paused state,
    // and a new EC_COMPLETE becomes possible.
    if (streaming_) {
      const bool running = state_ == State_Running;
      StopStreaming();
      position_ = newCur;
      completeSent_ = false;
      StartStreaming(running);
    } else {
      position_ = newCur;
    }
  } else {
    // A stop-only change wakes clock waiters so the workers see the new end.
    clock_.Wake();
  }
  if (current && (currentFlags & AM_SEEKING_ReturnTime)) *current = newCur;
  if (stop && (stopFlags & AM_SEEKING_ReturnTime)) *stop = newStop;
  return S_OK;
}

HRESULT Graph::GetPositions(LONGLONG* current, LONGLONG* stop) {
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  if (!source_) return E_NOTIMPL;
  if (current) *current = CurrentPositionLocked();
  if (stop) *stop = stop_;
  return S_OK;
}
// The whole file is available, from 0 to the duration.
HRESULT Graph::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  if (!source_) return E_NOTIMPL;
  if (earliest) *earliest = 0;
  if (latest) *latest = duration_;
  return S_OK;
}
HRESULT Graph::SetRate(double rate) {
  // Rates in (0, 16] are accepted; the negated test also rejects NaN.
  if (!(rate > 0.0) || rate > 16.0) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  // Restart only when the rate crosses 1.0 in either direction: 1.0 to 2.0 restarts, 2.0 to 4.0
  // only rescales the clock and keeps the position.
  const bool soundChanges = (rate == 1.0) != (rate_ == 1.0);
  rate_ = rate;
  if (streaming_ && soundChanges && audioRenderer_) {
    // The sound card plays at the normal rate only: switch between it and the silent clock.
    const FILTER_STATE s = state_;
    StopStreaming();
    StartStreaming(s == State_Running);
  } else {
    clock_.SetRate(rate);
  }
  return S_OK;
}
HRESULT Graph::GetRate(double* rate) {
  if (!rate) return E_POINTER;
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  *rate = rate_;
  return S_OK;
}
HRESULT Graph::GetPreroll(LONGLONG* preroll) {
  if (!preroll) return E_POINTER;
  *preroll = 0;
  return S_OK;
}

// ---------------------------------------------------------------- events

void Graph::Notify(LONG code, LONG_PTR param1, LONG_PTR param2, std::atomic<bool>* once) {
  // The once flag is swapped under eventMutex_, so only the first caller queues its event. The
  // waiters are woken under the same lock, and the window message (wParam 0, lParam the instance
  // data) is posted after the lock is released.
  OAHWND window;
  LONG msg;
  LONG_PTR instance;
  {
    std::lock_guard<std::mutex> lock(eventMutex_);
    if (once && once->exchange(true)) return;
    events_.push_back({code, param1, param2});
    eventCv_.notify_all();
    if (!notifyWindow_ || (notifyFlags_ & AM_MEDIAEVENT_NONOTIFY)) return;
    window = notifyWindow_;
    msg = notifyMsg_;
    instance = notifyInstance_;
  }
  PostToOwner(reinterpret_cast<HWND>(window), UINT(msg), 0, LPARAM(instance));
}

// There is no event handle; events come through the window message, GetEvent or WaitForCompletion.
HRESULT Graph::GetEventHandle(OAEVENT*) { return E_NOTIMPL; }

HRESULT Graph::GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) {
  if (!code || !param1 || !param2) return E_POINTER;
  std::unique_lock<std::mutex> lock(eventMutex_);
  auto ready = [&] { return !events_.empty(); };
  // A negative or INFINITE timeout waits for good, 0 only checks, and anything else waits that
  // many milliseconds. Events come out in the order they were queued; with none, E_ABORT and
  // zeros.
  if (msTimeout < 0 || DWORD(msTimeout) == INFINITE) eventCv_.wait(lock, ready);
  else if (msTimeout > 0) eventCv_.wait_for(lock, std::chrono::milliseconds(msTimeout), ready);
  if (events_.empty()) {
    *code = 0;
    *param1 = *param2 = 0;
    return E_ABORT;
  }
  Event e = events_.front();
  events_.pop_front();
  *code = e.code;
  *param1 = e.p1;
  *param2 = e.p2;
  return S_OK;
}

HRESULT Graph::WaitForCompletion(LONG msTimeout, LONG* code) {
  if (!code) return E_POINTER;
  std::unique_lock<std::mutex> lock(eventMutex_);
  // Waits on the completion and failure flags rather than the queue, so no event is taken out.
  // Notify sets them and wakes the waiters under eventMutex_, so the wake is not missed.
  auto done = [&] { return completeSent_.load() || failed_.load(); };
  if (msTimeout < 0 || DWORD(msTimeout) == INFINITE) eventCv_.wait(lock, done);
  else eventCv_.wait_for(lock, std::chrono::milliseconds(msTimeout), done);
  if (!done()) {
    *code = 0;
    return E_ABORT;
  }
  *code = failed_ ? EC_ERRORABORT : EC_COMPLETE;
  return S_OK;
}

HRESULT Graph::CancelDefaultHandling(LONG) { return S_OK; }
HRESULT Graph::RestoreDefaultHandling(LONG) { return S_OK; }
HRESULT Graph::FreeEventParams(LONG, LONG_PTR, LONG_PTR) { return S_OK; }

HRESULT Graph::SetNotifyWindow(OAHWND window, LONG msg, LONG_PTR instanceData) {
  bool pending;
  {
    std::lock_guard<std::mutex> lock(eventMutex_);
    notifyWindow_ = window;
    notifyMsg_ = msg;
    notifyInstance_ = instanceData;
    // Events already queued are announced to the new window at once.
    pending = window && !events_.empty() && !(notifyFlags_ & AM_MEDIAEVENT_NONOTIFY);
  }
  if (pending) PostToOwner(reinterpret_cast<HWND>(window), UINT(msg), 0, LPARAM(instanceData));
  return S_OK;
}

HRESULT Graph::SetNotifyFlags(LONG flags) {
  // Only 0 or AM_MEDIAEVENT_NONOTIFY are accepted.
  if (flags != 0 && flags != AM_MEDIAEVENT_NONOTIFY) return E_INVALIDARG;
  std::lock_guard<std::mutex> lock(eventMutex_);
  notifyFlags_ = flags;
  return S_OK;
}

HRESULT Graph::GetNotifyFlags(LONG* flags) {
  if (!flags) return E_POINTER;
  std::lock_guard<std::mutex> lock(eventMutex_);
  *flags = notifyFlags_;
  return S_OK;
}

// ---------------------------------------------------------------- audio and window forwarding

com::Ptr<IBasicAudio> Graph::AudioOut() {
  // The first filter in the graph that answers IBasicAudio; without one the audio calls return
  // E_NOTIMPL.
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  for (auto& f : filters_)
    if (auto a = f.As<IBasicAudio>()) return a;
  return nullptr;
}

HRESULT Graph::put_Volume(LONG volume) {
  auto a = AudioOut();
  return a ? a->put_Volume(volume) : E_NOTIMPL;
}
HRESULT Graph::get_Volume(LONG* volume) {
  auto a = AudioOut();
  return a ? a->get_Volume(volume) : E_NOTIMPL;
}
HRESULT Graph::put_Balance(LONG balance) {
  auto a = AudioOut();
  return a ? a->put_Balance(balance) : E_NOTIMPL;
}
HRESULT Graph::get_Balance(LONG* balance) {
  auto a = AudioOut();
  return a ? a->get_Balance(balance) : E_NOTIMPL;
}

com::Ptr<IVideoWindow> Graph::WindowedRenderer() {
  // The first filter that answers IVideoWindow; without one the forwarded calls return
  // E_NOINTERFACE.
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  for (auto& f : filters_)
    if (auto w = f.As<IVideoWindow>()) return w;
  return nullptr;
}

// Defines one graph method that forwards the call to the renderer found on each call.
#define TESS_FORWARD_VW(decl, call)        \
  HRESULT Graph::decl {                    \
    auto vw_ = WindowedRenderer();         \
    return vw_ ? vw_->call : E_NOINTERFACE; \
  }
TESS_FORWARD_VW(put_Caption(const WideString& c), put_Caption(c))
TESS_FORWARD_VW(get_Caption(WideString* c), get_Caption(c))
TESS_FORWARD_VW(put_WindowStyle(LONG v), put_WindowStyle(v))
TESS_FORWARD_VW(get_WindowStyle(LONG* v), get_WindowStyle(v))
TESS_FORWARD_VW(put_WindowStyleEx(LONG v), put_WindowStyleEx(v))
TESS_FORWARD_VW(get_WindowStyleEx(LONG* v), get_WindowStyleEx(v))
TESS_FORWARD_VW(put_AutoShow(LONG v), put_AutoShow(v))
TESS_FORWARD_VW(get_AutoShow(LONG* v), get_AutoShow(v))
TESS_FORWARD_VW(put_WindowState(LONG v), put_WindowState(v))
TESS_FORWARD_VW(get_WindowState(LONG* v), get_WindowState(v))
TESS_FORWARD_VW(put_Visible(LONG v), put_Visible(v))
TESS_FORWARD_VW(get_Visible(LONG* v), get_Visible(v))
TESS_FORWARD_VW(put_Left(LONG v), put_Left(v))
TESS_FORWARD_VW(get_Left(LONG* v), get_Left(v))
TESS_FORWARD_VW(put_Top(LONG v), put_Top(v))
TESS_FORWARD_VW(get_Top(LONG* v), get_Top(v))
TESS_FORWARD_VW(put_Width(LONG v), put_Width(v))
TESS_FORWARD_VW(get_Width(LONG* v), get_Width(v))
TESS_FORWARD_VW(put_Height(LONG v), put_Height(v))
TESS_FORWARD_VW(get_Height(LONG* v), get_Height(v))
TESS_FORWARD_VW(put_Owner(OAHWND v), put_Owner(v))
TESS_FORWARD_VW(get_Owner(OAHWND* v), get_Owner(v))
TESS_FORWARD_VW(put_MessageDrain(OAHWND v), put_MessageDrain(v))
TESS_FORWARD_VW(get_MessageDrain(OAHWND* v), get_MessageDrain(v))
TESS_FORWARD_VW(put_BorderColor(LONG v), put_BorderColor(v))
TESS_FORWARD_VW(get_BorderColor(LONG* v), get_BorderColor(v))
TESS_FORWARD_VW(put_FullScreenMode(LONG v), put_FullScreenMode(v))
TESS_FORWARD_VW(get_FullScreenMode(LONG* v), get_FullScreenMode(v))
TESS_FORWARD_VW(SetWindowForeground(LONG v), SetWindowForeground(v))
TESS_FORWARD_VW(NotifyOwnerMessage(OAHWND h, LONG m, LONG_PTR w, LONG_PTR l), NotifyOwnerMessage(h, m, w, l))
TESS_FORWARD_VW(SetWindowPosition(LONG l, LONG t, LONG w, LONG h), SetWindowPosition(l, t, w, h))
TESS_FORWARD_VW(GetWindowPosition(LONG* l, LONG* t, LONG* w, LONG* h), GetWindowPosition(l, t, w, h))
TESS_FORWARD_VW(HideCursor(LONG v), HideCursor(v))
TESS_FORWARD_VW(IsCursorHidden(LONG* v), IsCursorHidden(v))
#undef TESS_FORWARD_VW

// ---------------------------------------------------------------- site

HRESULT Graph::SetSite(IUnknown* site) {
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  // The site is consulted by SelectFilter, AcceptCreated, UnableToRender and QueryService.
  site_ = site;
  return S_OK;
}

HRESULT Graph::GetSite(REFIID riid, void** site) {
  if (!site) return E_POINTER;
  *site = nullptr;
  std::lock_guard<std::recursive_mutex> lock(controlMutex_);
  if (!site_) return E_FAIL;
  return site_->QueryInterface(riid, site);
}

HRESULT Graph::QueryService(REFGUID service, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  com::Ptr<IServiceProvider> sp;
  {
    std::lock_guard<std::recursive_mutex> lock(controlMutex_);
    // The provider is taken under the lock and called after it is released.
    if (site_) sp = site_.As<IServiceProvider>();
  }
  if (!sp) return E_NOINTERFACE;
  return sp->QueryService(service, riid, object);
}

// ---------------------------------------------------------------- classes

namespace {
// Class factory: creates a T and hands out the interface asked for through QueryInterface.
template <class T>
HRESULT CreateObject(REFIID riid, void** ppv) {
  com::Ptr<T> o(new T());
  return o->QueryInterface(riid, ppv);
}
}  // namespace

void RegisterMediaClasses() {
  static std::once_flag once;
  // call_once registers the classes once, however many threads call this.
  std::call_once(once, [] {
    CoRegisterClass(CLSID_FilterGraph, CreateObject<Graph>);
    CoRegisterClass(CLSID_VideoRenderer, CreateObject<StandardVideoRenderer>);
    CoRegisterClass(CLSID_VideoMixingRenderer9, CreateObject<MixingRenderer>);
    CoRegisterClass(CLSID_DSoundRender, CreateObject<AudioRenderer>);
  });
}

bool LoadDecoderLibraries() {
  // The result is computed once and cached, so a failed load is not retried; the first library
  // that fails stops the loading.
  static const bool loaded = [] {
    using dynlib::Library;
    for (Library lib : {Library::AvUtil, Library::AvCodec, Library::AvFormat, Library::SwScale, Library::SwResample})
      if (!dynlib::Load(lib)) return false;
    // Library logging is turned off.
    av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  return loaded;
}

}  // namespace media
