/*
 * Builds the filters of the media graph on top of libavformat, libavcodec, libswscale and SDL.
 * Pins link filters: an output pin connects to an input pin, each end keeps its peer, and the pins
 * share their filter's reference count. SourceFilter opens a file or HTTP address and adds one
 * output pin per playable stream, and DecoderFilter opens a codec for one stream index.
 * AudioRenderer takes decoded samples through Queue, and the SDL callback drains them in Fill,
 * which reports the playback clock. VideoRenderer keeps the latest frame, converts it on demand
 * for the window, the drawing callback or frame grabs, and posts frame and size notifications.
 * filterMutex_ guards names, graph links and the pin list, bufMutex_ guards the audio buffer and
 * videoMutex_ guards the window and frame state.
 */
#include "platform/media/filters.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/dynlib/dynlib.h"
#include "platform/media/graph.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"

namespace media {

std::string ToUtf8(const WideString& s) { return rtl::WideToUtf8(s); }

// Copies at most cap - 1 characters and always terminates. For example, a 200-character name with
// cap 128 keeps its first 127 characters.
void CopyName(WCHAR* dest, size_t cap, const WideString& name) {
  size_t n = std::min(name.size(), cap - 1);
  std::memcpy(dest, name.data(), n * sizeof(WCHAR));
  dest[n] = 0;
}

// Returns the FilterBase behind a graph-facing interface, or null when the object is not one of
// these filters. The pointer carries no reference of its own.
FilterBase* FilterObject(IUnknown* filter) {
  if (!filter) return nullptr;
  void* p = nullptr;
  if (FAILED(filter->QueryInterface(IID_IMediaFilterObject, &p)) || !p) return nullptr;
  // FilterBase::FindInterface answers IID_IMediaFilterObject with the IBaseFilter base, so this
  // cast reverses exactly that conversion.
  auto* f = static_cast<FilterBase*>(static_cast<IBaseFilter*>(p));
  f->FilterRelease();  // the object stays alive through the caller's reference
  return f;
}

// ---------------------------------------------------------------- pins

HRESULT Pin::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // A pin answers only IUnknown and IPin; any other interface has to be asked of the filter.
  if (riid == IID_IUnknown || riid == IID_IPin) {
    *ppv = static_cast<IPin*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}
// Pins have no count of their own: each AddRef or Release on a pin counts on the owning filter, so
// a pin lives exactly as long as its filter.
ULONG Pin::AddRef() { return owner_->FilterAddRef(); }
ULONG Pin::Release() { return owner_->FilterRelease(); }

bool Pin::IsConnected() const {
  std::lock_guard<std::mutex> lock(m_);
  return bool(peer_);
}
com::Ptr<IPin> Pin::Peer() const {
  std::lock_guard<std::mutex> lock(m_);
  return peer_;
}

// Only output pins start a connection. The peer is recorded only after the receiving pin accepts,
// so a refused connection leaves this pin unconnected.
HRESULT Pin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) {
  if (!receivePin) return E_POINTER;
  if (dir_ != PINDIR_OUTPUT) return E_UNEXPECTED;
  if (IsConnected()) return VFW_E_ALREADY_CONNECTED;
  if (mt && !(mt->majortype == major_)) return VFW_E_INVALIDMEDIATYPE;
  // The offer carries only the major type, with a null subtype; the receiving pin checks nothing
  // more.
  AM_MEDIA_TYPE offered{major_, GUID_NULL};
  HRESULT hr = receivePin->ReceiveConnection(this, &offered);
  if (FAILED(hr)) return hr;
  std::lock_guard<std::mutex> lock(m_);
  peer_ = receivePin;
  return S_OK;
}

HRESULT Pin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) {
  if (!connector || !mt) return E_POINTER;
  if (dir_ != PINDIR_INPUT) return E_UNEXPECTED;
  if (IsConnected()) return VFW_E_ALREADY_CONNECTED;
  // An input pin created with GUID_NULL as its major type accepts any major type.
  if (!(major_ == GUID_NULL) && !(mt->majortype == major_)) return VFW_E_INVALIDMEDIATYPE;
  std::lock_guard<std::mutex> lock(m_);
  peer_ = connector;
  return S_OK;
}

HRESULT Pin::Disconnect() {
  com::Ptr<IPin> old;
  {
    std::lock_guard<std::mutex> lock(m_);
    if (!peer_) return S_FALSE;
    // The peer is moved out under the lock, and its reference is dropped when old goes out of
    // scope after the lock is released. Calling this on an unconnected pin returns S_FALSE.
    old = std::move(peer_);
  }
  return S_OK;
}

// On success the caller owns one reference to the peer; on any failure *pin is null.
HRESULT Pin::ConnectedTo(IPin** pin) {
  if (!pin) return E_POINTER;
  *pin = nullptr;
  std::lock_guard<std::mutex> lock(m_);
  if (!peer_) return VFW_E_NOT_CONNECTED;
  *pin = peer_.get();
  (*pin)->AddRef();
  return S_OK;
}

// Reports the pin's own major type, not the type the peer offered.
HRESULT Pin::ConnectionMediaType(AM_MEDIA_TYPE* mt) {
  if (!mt) return E_POINTER;
  if (!IsConnected()) return VFW_E_NOT_CONNECTED;
  mt->majortype = major_;
  mt->subtype = GUID_NULL;
  return S_OK;
}

HRESULT Pin::QueryPinInfo(PIN_INFO* info) {
  if (!info) return E_POINTER;
  info->pFilter = owner_;
  // QueryPinInfo hands the caller a reference on the owning filter, which the caller must release.
  owner_->FilterAddRef();
  info->dir = dir_;
  CopyName(info->achName, 128, name_);
  return S_OK;
}

HRESULT Pin::QueryDirection(PIN_DIRECTION* dir) {
  if (!dir) return E_POINTER;
  *dir = dir_;
  return S_OK;
}

HRESULT Pin::QueryId(WideString* id) {
  if (!id) return E_POINTER;
  *id = name_;
  return S_OK;
}

// ---------------------------------------------------------------- enumerators

namespace {

// A COM enumerator over a fixed snapshot of items. It holds its own references, so items stay
// alive for as long as the enumerator does.
template <class Iface, class Item>
class Enumerator final : public com::Object, public Iface {
 public:
  explicit Enumerator(std::vector<com::Ptr<Item>> items, size_t pos = 0) : items_(std::move(items)), pos_(pos) {}
  TESS_IUNKNOWN_METHODS
  HRESULT Next(ULONG count, Item** out, ULONG* fetched) override {
    if (!out) return E_POINTER;
    // Asking for several items needs somewhere to report how many came back; a single item may
    // omit fetched.
    if (count > 1 && !fetched) return E_INVALIDARG;
    ULONG n = 0;
    while (n < count && pos_ < items_.size()) {
      out[n] = items_[pos_++].get();
      out[n]->AddRef();
      ++n;
    }
    if (fetched) *fetched = n;
    // Returns S_FALSE when the list ran out before count items. The items that were fetched are
    // still returned, and each has one added reference.
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    // Skipping past the end clamps the position to the end. For example, with 3 items at position
    // 2, Skip(5) sets position 3 and returns S_FALSE.
    pos_ = std::min(items_.size(), pos_ + count);
    return pos_ < items_.size() ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    pos_ = 0;
    return S_OK;
  }
  // The clone copies the items and the current position, so it continues from where this
  // enumerator stands.
  HRESULT Clone(Iface** out) override {
    if (!out) return E_POINTER;
    *out = new Enumerator(items_, pos_);
    (*out)->AddRef();
    return S_OK;
  }

 private:
  IUnknown* FindInterface(REFIID riid) {
    if (riid == IID_IUnknown || riid == IID_OF(Iface)) return static_cast<Iface*>(this);
    return nullptr;
  }
  std::vector<com::Ptr<Item>> items_;
  size_t pos_;
};

}  // namespace

// The enumerator is returned with one reference, which the caller owns.
HRESULT MakePinEnumerator(std::vector<com::Ptr<IPin>> pins, IEnumPins** e) {
  if (!e) return E_POINTER;
  *e = new Enumerator<IEnumPins, IPin>(std::move(pins));
  (*e)->AddRef();
  return S_OK;
}

HRESULT MakeFilterEnumerator(std::vector<com::Ptr<IBaseFilter>> filters, IEnumFilters** e) {
  if (!e) return E_POINTER;
  *e = new Enumerator<IEnumFilters, IBaseFilter>(std::move(filters));
  (*e)->AddRef();
  return S_OK;
}

// ---------------------------------------------------------------- filter base

IUnknown* FilterBase::FindInterface(REFIID riid) {
  // IBaseFilter and IMediaFilter both resolve to the IBaseFilter base.
  if (riid == IID_IUnknown || riid == IID_IBaseFilter || riid == IID_IMediaFilter)
    return static_cast<IBaseFilter*>(this);
  // Private identity query; FilterObject relies on it returning the IBaseFilter base.
  if (riid == IID_IMediaFilterObject) return static_cast<IBaseFilter*>(this);
  return nullptr;
}

HRESULT FilterBase::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = clsid_;
  return S_OK;
}
HRESULT FilterBase::Stop() {
  state_ = State_Stopped;
  return S_OK;
}
HRESULT FilterBase::Pause() {
  state_ = State_Paused;
  return S_OK;
}
HRESULT FilterBase::Run(REFERENCE_TIME) {
  state_ = State_Running;
  return S_OK;
}
HRESULT FilterBase::GetState(DWORD, FILTER_STATE* state) {
  if (!state) return E_POINTER;
  *state = state_;
  return S_OK;
}

// Snapshot taken under the lock, so callers can walk the pins without holding filterMutex_. The
// raw pointers stay valid until RemovePins clears the list.
std::vector<Pin*> FilterBase::Pins() const {
  std::lock_guard<std::mutex> lock(filterMutex_);
  std::vector<Pin*> r;
  for (auto& p : pins_) r.push_back(p.get());
  return r;
}

// Returns the first pin in creation order with the given direction, or null when none matches.
Pin* FilterBase::FirstPin(PIN_DIRECTION dir, bool unconnectedOnly) {
  for (Pin* p : Pins())
    if (p->Direction() == dir && (!unconnectedOnly || !p->IsConnected())) return p;
  return nullptr;
}

HRESULT FilterBase::EnumPins(IEnumPins** e) {
  std::vector<com::Ptr<IPin>> pins;
  for (Pin* p : Pins()) pins.emplace_back(p);
  return MakePinEnumerator(std::move(pins), e);
}

// Compares each pin's id, which is its name, exactly; the first pin with that name wins.
HRESULT FilterBase::FindPin(LPCWSTR id, IPin** pin) {
  if (!id || !pin) return E_POINTER;
  *pin = nullptr;
  for (Pin* p : Pins()) {
    WideString pid;
    p->QueryId(&pid);
    if (pid == id) {
      *pin = p;
      p->AddRef();
      return S_OK;
    }
  }
  return VFW_E_NOT_FOUND;
}

HRESULT FilterBase::QueryFilterInfo(FILTER_INFO* info) {
  if (!info) return E_POINTER;
  std::lock_guard<std::mutex> lock(filterMutex_);
  CopyName(info->achName, 128, name_);
  info->pGraph = graph_;
  // The caller receives a reference on the graph, but only when the filter has joined one.
  if (graph_) graph_->AddRef();
  return S_OK;
}

HRESULT FilterBase::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
  // Found here, on the thread that adds the filter: the workers must never
  // count references on the graph (their release could be its last).
  Graph* object = GraphObject(graph);
  std::lock_guard<std::mutex> lock(filterMutex_);
  // graph_ and graphObject_ are stored without counting a reference; a null graph unlinks the
  // filter.
  graph_ = graph;
  graphObject_ = object;
  if (name) name_ = name;
  return S_OK;
}

HRESULT FilterBase::QueryVendorInfo(WideString* info) { return E_NOTIMPL; }

WideString FilterBase::Name() const {
  std::lock_guard<std::mutex> lock(filterMutex_);
  return name_;
}

Graph* FilterBase::OwningGraph() const {
  std::lock_guard<std::mutex> lock(filterMutex_);
  return graphObject_;
}

// Pins are owned by pins_. The returned pointer stays valid until RemovePins.
Pin* FilterBase::AddPin(PIN_DIRECTION dir, const WideString& name, const GUID& major) {
  std::lock_guard<std::mutex> lock(filterMutex_);
  pins_.push_back(std::make_unique<Pin>(this, dir, name, major));
  return pins_.back().get();
}

// Both ends are disconnected before the pins are destroyed, so no peer is left pointing at a freed
// pin.
void FilterBase::RemovePins() {
  DisconnectAll();
  std::lock_guard<std::mutex> lock(filterMutex_);
  pins_.clear();
}

void FilterBase::DisconnectAll() {
  for (Pin* p : Pins()) {
    com::Ptr<IPin> peer = p->Peer();
    // The peer is disconnected first, then this pin; each side drops its own link.
    if (peer) peer->Disconnect();
    p->Disconnect();
  }
}

// ---------------------------------------------------------------- source

SourceFilter::SourceFilter() : FilterBase(CLSID_MediaFileSource, u"Source") {}

// fmt_ is null unless Open succeeded, because every failure path leaves it null.
SourceFilter::~SourceFilter() {
  if (fmt_) avformat_close_input(&fmt_);
}

// Only these two prefixes count as addresses. Everything else goes through rtl::NativePath as a
// local path.
static bool IsAddress(const std::string& s) {
  return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0;
}

HRESULT SourceFilter::Open(const WideString& url) {
  if (!LoadDecoderLibraries()) return VFW_E_CANNOT_LOAD_SOURCE_FILTER;
  // A local path may separate its folders with "\" as well as "/".
  std::string path = ToUtf8(url);
  if (!IsAddress(path)) path = rtl::NativePath(url);
  int r = avformat_open_input(&fmt_, path.c_str(), nullptr, nullptr);
  if (r < 0) {
    fmt_ = nullptr;
    // The libavformat error is mapped to the nearest media result code.
    if (r == AVERROR(ENOENT)) return E_FILE_NOT_FOUND;
    if (r == AVERROR(EACCES)) return E_ACCESSDENIED;
    if (r == AVERROR(ENOTDIR)) return E_PATH_NOT_FOUND;
    // An HTTP 404 reads as a missing file, the same as ENOENT.
    if (r == AVERROR_HTTP_NOT_FOUND) return E_FILE_NOT_FOUND;
    // A network source that failed for any reason except bad data cannot be probed again locally.
    if (IsAddress(path) && r != AVERROR_INVALIDDATA) return VFW_E_CANNOT_LOAD_SOURCE_FILTER;
    // Tell a damaged file of a known kind from a file no demuxer recognises.
    AVIOContext* pb = nullptr;
    if (avio_open(&pb, path.c_str(), AVIO_FLAG_READ) < 0) return VFW_E_CANNOT_LOAD_SOURCE_FILTER;
    const AVInputFormat* probed = nullptr;
    // By content only: the name's extension proves nothing.
    int score = av_probe_input_buffer2(pb, &probed, "", nullptr, 0, 0);
    avio_closep(&pb);
    // A content score above the extension level means some demuxer knows the format, so the file
    // is taken as damaged. Otherwise the format itself is unsupported.
    return score > AVPROBE_SCORE_EXTENSION && probed ? VFW_E_INVALID_FILE_FORMAT : VFW_E_UNSUPPORTED_STREAM;
  }
  // Without stream information no decoder can be set up, so the opened input is closed again.
  if (avformat_find_stream_info(fmt_, nullptr) < 0) {
    avformat_close_input(&fmt_);
    return VFW_E_INVALID_FILE_FORMAT;
  }
  videoStream = av_find_best_stream(fmt_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  audioStream = av_find_best_stream(fmt_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  // Cover pictures are no video to play.
  if (videoStream >= 0 && (fmt_->streams[videoStream]->disposition & AV_DISPOSITION_ATTACHED_PIC))
    videoStream = -1;
  // av_find_best_stream returns a negative error code when nothing fits; it is normalised to -1 so
  // later code only tests for >= 0.
  if (videoStream < 0) videoStream = -1;
  if (audioStream < 0) audioStream = -1;
  // Counts the audio and video streams that will not be played, such as a second audio track,
  // skipping cover pictures.
  for (unsigned i = 0; i < fmt_->nb_streams; ++i) {
    auto type = fmt_->streams[i]->codecpar->codec_type;
    if (int(i) == videoStream || int(i) == audioStream) continue;
    if (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) {
      if (!(fmt_->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC)) ++unsupportedStreams;
    }
  }
  // The video pin, if any, is added before the audio pin, and each pin records the stream it
  // delivers.
  if (videoStream >= 0) AddPin(PINDIR_OUTPUT, u"Video", MEDIATYPE_Video)->streamIndex = videoStream;
  if (audioStream >= 0) AddPin(PINDIR_OUTPUT, u"Audio", MEDIATYPE_Audio)->streamIndex = audioStream;
  {
    // The filter takes the URL as its name only when the open succeeded.
    std::lock_guard<std::mutex> lock(filterMutex_);
    name_ = url;
  }
  return S_OK;
}

// ---------------------------------------------------------------- decoders

DecoderFilter::DecoderFilter(const CLSID& clsid, bool video)
    : FilterBase(clsid, video ? u"Video Decoder" : u"Audio Decoder"), video_(video) {
  const GUID& major = video ? MEDIATYPE_Video : MEDIATYPE_Audio;
  AddPin(PINDIR_INPUT, u"In", major);
  AddPin(PINDIR_OUTPUT, u"Out", major);
}

DecoderFilter::~DecoderFilter() {
  if (ctx_) avcodec_free_context(&ctx_);
}

// A failed Open leaves any decoder opened earlier in place, because ctx_ is replaced only after
// the new context has opened.
bool DecoderFilter::Open(AVFormatContext* fmt, int stream) {
  if (!fmt || stream < 0 || unsigned(stream) >= fmt->nb_streams) return false;
  AVCodecParameters* par = fmt->streams[stream]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  if (!codec) return false;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  if (!ctx) return false;
  if (avcodec_parameters_to_context(ctx, par) < 0) {
    avcodec_free_context(&ctx);
    return false;
  }
  // Packet timestamps are interpreted in the stream's time base.
  ctx->pkt_timebase = fmt->streams[stream]->time_base;
  // Slice threads work inside each decoding call; frame threads would keep
  // pictures in flight between calls, across seeks and flushes.
  ctx->thread_type = FF_THREAD_SLICE;
  // For video a thread count of 0 lets libavcodec choose; audio is decoded on one thread.
  ctx->thread_count = video_ ? 0 : 1;
  if (avcodec_open2(ctx, codec, nullptr) < 0) {
    avcodec_free_context(&ctx);
    return false;
  }
  if (ctx_) avcodec_free_context(&ctx_);
  ctx_ = ctx;
  // Both pins are tagged with the stream this decoder now serves.
  for (Pin* p : Pins()) p->streamIndex = stream;
  return true;
}

// ---------------------------------------------------------------- audio renderer

AudioRenderer::AudioRenderer() : FilterBase(CLSID_DSoundRender, u"Audio Renderer") {
  AddPin(PINDIR_INPUT, u"Audio Input pin (rendered)", MEDIATYPE_Audio);
}

AudioRenderer::~AudioRenderer() { CloseDevice(); }

IUnknown* AudioRenderer::FindInterface(REFIID riid) {
  if (riid == IID_IBasicAudio) return static_cast<IBasicAudio*>(this);
  return FilterBase::FindInterface(riid);
}

// The volume is in hundredths of a decibel, from -10000 (silent) to 0 (full level).
HRESULT AudioRenderer::put_Volume(LONG volume) {
  if (volume < -10000 || volume > 0) return E_INVALIDARG;
  std::lock_guard<std::mutex> lock(bufMutex_);
  volume_ = volume;
  return S_OK;
}
HRESULT AudioRenderer::get_Volume(LONG* volume) {
  if (!volume) return E_POINTER;
  std::lock_guard<std::mutex> lock(bufMutex_);
  *volume = volume_;
  return S_OK;
}
// Balance runs from -10000 to 10000: positive values attenuate the left channel and negative
// values the right (see Fill).
HRESULT AudioRenderer::put_Balance(LONG balance) {
  if (balance < -10000 || balance > 10000) return E_INVALIDARG;
  std::lock_guard<std::mutex> lock(bufMutex_);
  balance_ = balance;
  return S_OK;
}
HRESULT AudioRenderer::get_Balance(LONG* balance) {
  if (!balance) return E_POINTER;
  std::lock_guard<std::mutex> lock(bufMutex_);
  *balance = balance_;
  return S_OK;
}

// SDL calls this on its own audio thread, with userdata set to the renderer that opened the
// device.
static void AudioCallback(void* user, Uint8* stream, int len) {
  static_cast<AudioRenderer*>(user)->Fill(stream, len);
}

bool AudioRenderer::OpenDevice(int sampleRate, int channels) {
  CloseDevice();
  static std::once_flag once;
  static bool audioUp = false;
  // Loading SDL and starting its audio subsystem happen once per process; if either fails, every
  // later OpenDevice returns false.
  std::call_once(once, [] { audioUp = dynlib::Load(dynlib::Library::Sdl) && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; });
  // A machine without a sound device stays without one: asking again only
  // costs time (and the sound system's complaints) on every file.
  static std::atomic<bool> noDevice{false};
  // noDevice is shared by all renderers and is set only when no device could be opened.
  if (!audioUp || noDevice || sampleRate <= 0) return false;
  SDL_AudioSpec want{}, have{};
  want.freq = sampleRate;
  want.format = AUDIO_S16SYS;
  // Only mono or stereo is requested, so 6-channel audio asks for 2 channels.
  want.channels = Uint8(std::clamp(channels, 1, 2));
  want.samples = 1024;
  want.callback = AudioCallback;
  want.userdata = this;
  // With flags 0, SDL may not change the format or channel count, but the check below still guards
  // them.
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (dev == 0) {
    noDevice = true;
    return false;
  }
  if (have.format != AUDIO_S16SYS || have.channels < 1 || have.channels > 2) {
    SDL_CloseAudioDevice(dev);
    return false;
  }
  device_ = dev;
  // SDL may give a different rate than requested; the rate it gives is the one that Queue,
  // BufferedMs and the clock use.
  deviceRate_ = have.freq;
  deviceChannels_ = have.channels;
  return true;
}

void AudioRenderer::CloseDevice() {
  if (device_) {
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
  }
  // The buffer is emptied only after the device is closed, so the callback cannot read it while it
  // is cleared.
  Flush();
}

void AudioRenderer::PauseDevice(bool pause) {
  if (device_) SDL_PauseAudioDevice(device_, pause ? 1 : 0);
}

// Takes interleaved 16-bit frames in the device's channel count. Blocks while more than half a
// second is queued, and returns false only when abort is set.
bool AudioRenderer::Queue(const int16_t* samples, size_t frames, REFERENCE_TIME start,
                          const std::atomic<bool>& abort) {
  const size_t ch = size_t(std::max(deviceChannels_, 1));
  std::unique_lock<std::mutex> lock(bufMutex_);
  // For example, 48000 Hz stereo gives 48000 samples, which is 24000 frames or 0.5 s.
  const size_t maxSamples = size_t(std::max(deviceRate_, 1)) * ch / 2;  // half a second
  // Waiting in 20 ms slices lets the abort flag be seen even when no Fill arrives to notify.
  while (!abort && buffer_.size() - readPos_ > maxSamples)
    bufCv_.wait_for(lock, std::chrono::milliseconds(20));
  if (abort) return false;
  // Once everything queued has been played, the buffer restarts and its timeline is set to this
  // batch's start. Otherwise the new samples simply extend the timeline already running.
  if (readPos_ == buffer_.size()) {
    buffer_.clear();
    readPos_ = 0;
    bufferStart_ = start;
  } else if (readPos_ > 65536) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + ptrdiff_t(readPos_));
    readPos_ = 0;
  }
  buffer_.insert(buffer_.end(), samples, samples + frames * ch);
  return true;
}

void AudioRenderer::Flush() {
  std::lock_guard<std::mutex> lock(bufMutex_);
  buffer_.clear();
  readPos_ = 0;
  bufCv_.notify_all();
}

// For example, 48000 unread samples in stereo at 48000 Hz give 24000 frames, which is 500 ms.
int64_t AudioRenderer::BufferedMs() {
  std::lock_guard<std::mutex> lock(bufMutex_);
  const size_t ch = size_t(std::max(deviceChannels_, 1));
  if (deviceRate_ <= 0) return 0;
  return int64_t((buffer_.size() - readPos_) / ch) * 1000 / deviceRate_;
}

void AudioRenderer::Fill(uint8_t* out, int len) {
  // Silence is written first, so an underrun or a partly filled buffer plays zeros rather than
  // stale data.
  std::memset(out, 0, size_t(len));
  std::function<void(REFERENCE_TIME)> clock;
  REFERENCE_TIME now = 0;
  {
    std::lock_guard<std::mutex> lock(bufMutex_);
    const size_t ch = size_t(std::max(deviceChannels_, 1));
    // want and have count samples, not frames, because the data is interleaved.
    size_t want = size_t(len) / sizeof(int16_t);
    size_t have = std::min(want, buffer_.size() - readPos_);
    if (have == 0) return;
    // Hundredths of a decibel become a linear gain. For example, volume -2000 gives 10^-1, which
    // is a gain of 0.1, and 0 gives 1.
    double gain = std::pow(10.0, double(volume_) / 2000.0);
    double left = gain, right = gain;
    // Balance only ever lowers one side. For example, balance 2000 multiplies the left channel by
    // a further 0.1 and leaves the right unchanged.
    if (balance_ > 0) left *= std::pow(10.0, -double(balance_) / 2000.0);
    if (balance_ < 0) right *= std::pow(10.0, double(balance_) / 2000.0);
    auto* dst = reinterpret_cast<int16_t*>(out);
    for (size_t i = 0; i < have; ++i) {
      // In stereo, even sample indexes are left and odd ones are right.
      double g = ch == 2 ? (i % 2 == 0 ? left : right) : gain;
      // Clamping keeps the scaled value inside the 16-bit range.
      dst[i] = int16_t(std::clamp(double(buffer_[readPos_ + i]) * g, -32768.0, 32767.0));
    }
    now = bufferStart_;
    readPos_ += have;
    // Advances the timeline in 100-nanosecond units. For example, 2048 stereo samples at 48000 Hz
    // are 1024 frames, which adds 1024 * 10^7 / 48000 = 213333.
    bufferStart_ += REFERENCE_TIME(have / ch) * 10000000 / std::max(deviceRate_, 1);
    // The clock callback is copied under the lock and called after releasing it, with the time of
    // the first sample played in this call.
    clock = onClock;
    bufCv_.notify_all();
  }
  if (clock) clock(now);
}

// ---------------------------------------------------------------- video renderers

VideoRenderer::VideoRenderer(const CLSID& clsid, const WideString& name) : FilterBase(clsid, name) {}

// The window port is destroyed first, then the conversion contexts and the kept frame.
VideoRenderer::~VideoRenderer() {
  port_.reset();
  if (sws_) sws_freeContext(sws_);
  if (nativeSws_) sws_freeContext(nativeSws_);
  if (kept_) av_frame_free(&kept_);
}

// The kept frame converted (and scaled) to w x h into out, with a cached
// context; under videoMutex_.
bool VideoRenderer::Convert(SwsContext*& sws, gdi::Surface& out, int w, int h) {
  // The output is BGR0, four bytes per pixel, so the destination stride is w * 4.
  if (!kept_ || w <= 0 || h <= 0) return false;
  sws = sws_getCachedContext(sws, kept_->width, kept_->height, AVPixelFormat(kept_->format), w, h, AV_PIX_FMT_BGR0,
                             SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!sws) return false;
  if (out.width != w || out.height != h) out.Resize(w, h);
  uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(out.pixels.data()), nullptr, nullptr, nullptr};
  int dstStride[4] = {w * 4, 0, 0, 0};
  sws_scale(sws, kept_->data, kept_->linesize, 0, kept_->height, dst, dstStride);
  return true;
}

// IVideoWindow is offered only by windowed renderers; the other interfaces are always available.
IUnknown* VideoRenderer::FindInterface(REFIID riid) {
  if (riid == IID_IVideoWindow) return Windowed() ? static_cast<IVideoWindow*>(this) : nullptr;
  if (riid == IID_IBasicVideo) return static_cast<IBasicVideo*>(this);
  if (riid == IID_IVideoFrameAccess) return static_cast<IVideoFrameAccess*>(this);
  return FilterBase::FindInterface(riid);
}

// Each setter stores the value under videoMutex_ and calls SyncWindow only after releasing it,
// because SyncWindow reads the state through WindowState, which takes the same mutex.
#define TESS_VW_PROP(Name, field)                              \
  HRESULT VideoRenderer::put_##Name(LONG v) {                  \
    {                                                          \
      std::lock_guard<std::mutex> lock(videoMutex_);           \
      field = v;                                               \
    }                                                          \
    SyncWindow();                                              \
    return S_OK;                                               \
  }                                                            \
  HRESULT VideoRenderer::get_##Name(LONG* v) {                 \
    if (!v) return E_POINTER;                                  \
    std::lock_guard<std::mutex> lock(videoMutex_);             \
    *v = field;                                                \
    return S_OK;                                               \
  }
TESS_VW_PROP(WindowStyle, style_)
TESS_VW_PROP(WindowStyleEx, styleEx_)
TESS_VW_PROP(AutoShow, autoShow_)
TESS_VW_PROP(WindowState, windowState_)
TESS_VW_PROP(BorderColor, borderColor_)
TESS_VW_PROP(FullScreenMode, fullScreenMode_)
#undef TESS_VW_PROP

HRESULT VideoRenderer::put_Caption(const WideString& caption) {
  {
    std::lock_guard<std::mutex> lock(videoMutex_);
    caption_ = caption;
  }
  SyncWindow();
  return S_OK;
}
HRESULT VideoRenderer::get_Caption(WideString* caption) {
  if (!caption) return E_POINTER;
  std::lock_guard<std::mutex> lock(videoMutex_);
  *caption = caption_;
  return S_OK;
}
HRESULT VideoRenderer::put_Visible(LONG v) {
  // Only OATRUE and OAFALSE are accepted.
  if (v != OATRUE && v != OAFALSE) return E_INVALIDARG;
  {
    std::lock_guard<std::mutex> lock(videoMutex_);
    visible_ = v;
  }
  SyncWindow();
  return S_OK;
}
HRESULT VideoRenderer::get_Visible(LONG* v) {
  if (!v) return E_POINTER;
  std::lock_guard<std::mutex> lock(videoMutex_);
  *v = visible_;
  return S_OK;
}
// Moving the left edge keeps the width: the right edge moves by the same amount.
HRESULT VideoRenderer::put_Left(LONG v) {
  {
    std::lock_guard<std::mutex> lock(videoMutex_);
    LONG w = position_.Width();
    position_.left = v;
    position_.right = v + w;
  }
  SyncWindow();
  return S_OK;
}
HRESULT VideoRenderer::get_Left(LONG* v) {
  if (!v) return E_POINTER;
  std::lock_guard<std::mutex> lock(videoMutex_);
  *v = position_.left;
  return S_OK;
}
HRESULT VideoRenderer::put_Top(LONG v) {
  {
    std::lock_guard<std::mutex> lock(videoMutex_);
    LONG h = position_.Height();
    position_.top = v;
    position_.bottom = v + h;
  }
  SyncWindow();
  return S_OK;
}
HRESULT VideoRenderer::get_Top(LONG* v) {
  if (!v) return E_POINTER;
  std::lock_guard<std::mutex> lock(videoMutex_);
  *v = position_.top;
  return S_OK;
}
// The width is applied from the current left edge. Negative widths are refused; zero is allowed.
HRESULT VideoRenderer::put_Width(LONG v) {
  if (v < 0) return E_INVALIDARG;
  {
    std::lock_guard<std::mutex> lock(videoMutex_);
    position_.right = position_.left + v;
  }
  SyncWindow();
  return S_OK;
}
HRESULT VideoRenderer::get_Width(LONG* v) {
  if (!v) return E_POINTER;
  std::lock_guard<std::mutex> lock(videoMutex_);
  *v = position_.Width();
  return S_OK;
}
HRESULT VideoRenderer::put_Height(LONG v) {
  if (v < 0) return E_INVALIDARG;
  {
    std::lock_guard<std::mutex> lock(videoMutex_);
    position_.bottom = position_.top + v;
  }
  SyncWindow();
  return S_OK;
}
HRESULT VideoRenderer::get_Height(LONG* v) {
  if (!v) return E_POINTER;
  std::lock_guard<std::mutex> lock(videoMutex_);
  *v = position_.Height();
  return S_OK;
}
HRESULT VideoRenderer::put_Owner(OAHWND owner) {
  {
    std::lock_guard<std::mutex> lock(videoMutex_);
    owner_ = owner;
  }
  SyncWindow();
  return S_OK;
}
HRESULT VideoRenderer::get_Owner(OAHWND* owner) {
  if (!owner) return E_POINTER;
  std::lock_guard<std::mutex> lock(videoMutex_);
  *owner = owner_;
  return S_OK;
}
HRESULT VideoRenderer::put_MessageDrain(OAHWND drain) {
  {
    std::lock_guard<std::mutex> lock(videoMutex_);
    drain_ = drain;
  }
  SyncWindow();
  return S_OK;
}
HRESULT VideoRenderer::get_MessageDrain(OAHWND* drain) {
  if (!drain) return E_POINTER;
  std::lock_guard<std::mutex> lock(videoMutex_);
  *drain = drain_;
  return S_OK;
}
HRESULT VideoRenderer::SetWindowForeground(LONG focus) {
  if (focus != OATRUE && focus != OAFALSE) return E_INVALIDARG;
  // Syncing first creates the window port if a factory is available, so the foreground request has
  // a window to act on.
  SyncWindow();
  if (port_) port_->SetForeground(focus == OATRUE);
  return S_OK;
}
HRESULT VideoRenderer::NotifyOwnerMessage(OAHWND, LONG msg, LONG_PTR wParam, LONG_PTR lParam) {
  if (port_) port_->OwnerMessage(UINT(msg), WPARAM(wParam), LPARAM(lParam));
  return S_OK;
}

// Pausing or running may show the window when AutoShow is set.
HRESULT VideoRenderer::Pause() {
  HRESULT hr = FilterBase::Pause();
  AutoShow();
  return hr;
}
HRESULT VideoRenderer::Run(REFERENCE_TIME start) {
  HRESULT hr = FilterBase::Run(start);
  AutoShow();
  return hr;
}

void VideoRenderer::AutoShow() {
  if (!Windowed() || !CurrentVideoWindowFactory()) return;
  {
    std::lock_guard<std::mutex> lock(videoMutex_);
    // Nothing changes unless AutoShow is on and the window is still hidden, so repeated Pause and
    // Run calls are cheap.
    if (autoShow_ != OATRUE || visible_ == OATRUE) return;
    visible_ = OATRUE;
  }
  SyncWindow();
}

// Copies the window state under the lock, so the port gets a consistent snapshot without holding
// videoMutex_.
VideoWindowState VideoRenderer::WindowState() const {
  std::lock_guard<std::mutex> lock(videoMutex_);
  VideoWindowState st;
  st.owner = owner_;
  st.drain = drain_;
  st.style = style_;
  st.styleEx = styleEx_;
  st.position = position_;
  st.visible = visible_ == OATRUE;
  st.cursorHidden = cursorHidden_ == OATRUE;
  st.borderColor = borderColor_;
  st.caption = caption_;
  return st;
}

void VideoRenderer::SyncWindow() {
  if (!Windowed()) return;
  // The port is created lazily on the first sync after a factory is installed. Until then, changes
  // only accumulate in the fields and are all applied when the port appears.
  if (!port_) {
    VideoWindowFactory factory = CurrentVideoWindowFactory();
    if (!factory) return;
    port_ = factory(static_cast<IVideoFrameAccess*>(this));
    if (!port_) return;
  }
  port_->Apply(WindowState());
}

HWND VideoRenderer::WindowHandle() const { return port_ ? port_->Handle() : nullptr; }
// Sets the whole rectangle in one step; a negative width or height is refused.
HRESULT VideoRenderer::SetWindowPosition(LONG left, LONG top, LONG width, LONG height) {
  if (width < 0 || height < 0) return E_INVALIDARG;
  {
    std::lock_guard<std::mutex> lock(videoMutex_);
    position_ = RECT{left, top, left + width, top + height};
  }
  SyncWindow();
  return S_OK;
}
HRESULT VideoRenderer::GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) {
  if (!left || !top || !width || !height) return E_POINTER;
  std::lock_guard<std::mutex> lock(videoMutex_);
  *left = position_.left;
  *top = position_.top;
  *width = position_.Width();
  *height = position_.Height();
  return S_OK;
}
// Any nonzero value hides the cursor.
HRESULT VideoRenderer::HideCursor(LONG hide) {
  {
    std::lock_guard<std::mutex> lock(videoMutex_);
    cursorHidden_ = hide ? OATRUE : OAFALSE;
  }
  SyncWindow();
  return S_OK;
}
HRESULT VideoRenderer::IsCursorHidden(LONG* hidden) {
  if (!hidden) return E_POINTER;
  std::lock_guard<std::mutex> lock(videoMutex_);
  *hidden = cursorHidden_;
  return S_OK;
}

HRESULT VideoRenderer::get_AvgTimePerFrame(REFERENCE_TIME* t) {
  if (!t) return E_POINTER;
  std::lock_guard<std::mutex> lock(videoMutex_);
  *t = avgTimePerFrame_;
  return S_OK;
}
HRESULT VideoRenderer::get_VideoWidth(LONG* w) {
  if (!w) return E_POINTER;
  // The size is only reported once the first input pin is connected; before the first frame it is
  // whatever lastWidth_ and lastHeight_ hold.
  if (!FirstPin(PINDIR_INPUT, false) || !FirstPin(PINDIR_INPUT, false)->IsConnected()) return VFW_E_NOT_CONNECTED;
  std::lock_guard<std::mutex> lock(videoMutex_);
  *w = lastWidth_;
  return S_OK;
}
HRESULT VideoRenderer::get_VideoHeight(LONG* h) {
  if (!h) return E_POINTER;
  if (!FirstPin(PINDIR_INPUT, false) || !FirstPin(PINDIR_INPUT, false)->IsConnected()) return VFW_E_NOT_CONNECTED;
  std::lock_guard<std::mutex> lock(videoMutex_);
  *h = lastHeight_;
  return S_OK;
}
// Both values are set only when both succeed; a width failure leaves h untouched.
HRESULT VideoRenderer::GetVideoSize(LONG* w, LONG* h) {
  HRESULT hr = get_VideoWidth(w);
  return FAILED(hr) ? hr : get_VideoHeight(h);
}

// Setting a new target clears any pending notification, so the next frame posts a message again.
HRESULT VideoRenderer::SetFrameNotify(HWND target, UINT msg) {
  std::lock_guard<std::mutex> lock(videoMutex_);
  notifyTarget_ = target;
  notifyMsg_ = msg;
  notifyPending_ = false;
  return S_OK;
}

// Clearing notifyPending_ re-arms the frame message: Present posts at most one until the frame is
// fetched or drawn.
HRESULT VideoRenderer::GetLatestFrame(gdi::Surface* frame) {
  if (!frame) return E_POINTER;
  std::lock_guard<std::mutex> lock(videoMutex_);
  notifyPending_ = false;
  if (!hasFrame_) {
    *frame = gdi::Surface();
    return S_FALSE;
  }
  // Converts at the frame's own size. S_OK with an empty surface means conversion failed; S_FALSE
  // means no frame has arrived yet.
  if (!Convert(nativeSws_, *frame, kept_->width, kept_->height)) *frame = gdi::Surface();
  return S_OK;
}

HRESULT VideoRenderer::DrawPicture(LONG width, LONG height,
                                   const std::function<void(const gdi::Surface& picture, const RECT& where)>& draw) {
  std::lock_guard<std::mutex> lock(videoMutex_);
  notifyPending_ = false;
  if (!hasFrame_ || !kept_) return S_FALSE;
  // The picture is placed inside a width x height area, keeping the aspect ratio when KeepAspect()
  // asks for it.
  const RECT where = VideoDestination(kept_->width, kept_->height, RECT{0, 0, width, height}, KeepAspect());
  const int w = where.Width(), h = where.Height();
  if (w <= 0 || h <= 0) return S_OK;
  // The size shown is remembered, so Present can convert later frames straight to it.
  pictureWidth_ = w;
  pictureHeight_ = h;
  // Reconverts only when the cached picture is stale or the size changed; otherwise the picture
  // converted in Present is drawn as is.
  if (!shownCurrent_ || shown_.width != w || shown_.height != h) {
    if (!Convert(sws_, shown_, w, h)) return S_FALSE;
    shownCurrent_ = true;
  }
  draw(shown_, where);
  return S_OK;
}
HRESULT VideoRenderer::GetFrameCount(LONGLONG* count) {
  if (!count) return E_POINTER;
  *count = frames_;
  return S_OK;
}
HRESULT VideoRenderer::GetDroppedCount(LONGLONG* count) {
  if (!count) return E_POINTER;
  *count = dropped_;
  return S_OK;
}
HRESULT VideoRenderer::GetKeepAspect(BOOL* keep) {
  if (!keep) return E_POINTER;
  *keep = KeepAspect() ? TRUE : FALSE;
  return S_OK;
}

// Called for each decoded frame. The frame is converted while videoMutex_ is held, and the owner
// and graph are notified after it is released.
void VideoRenderer::Present(const AVFrame* frame, REFERENCE_TIME start) {
  const int w = frame->width, h = frame->height;
  if (w <= 0 || h <= 0) return;
  bool sizeChanged = false, first = false;
  HWND notify = nullptr;
  UINT notifyMsg = 0;
  gdi::Surface picture;
  const bool wantsPicture = WantsPictures();
  {
    std::lock_guard<std::mutex> lock(videoMutex_);
    // The frame is kept by reference; it is converted once, here, straight
    // to the size the window shows it at (when a window has shown one).
    if (!kept_) kept_ = av_frame_alloc();
    if (!kept_) return;
    // The previous frame is unreferenced before the new one is referenced; if the reference fails,
    // hasFrame_ and the counters stay as they were.
    av_frame_unref(kept_);
    if (av_frame_ref(kept_, frame) < 0) return;
    const bool sameSize = w == lastWidth_ && h == lastHeight_;
    // A picture is prepared ahead only when a size has been drawn and the frame size is unchanged;
    // otherwise the destination may change and DrawPicture converts on demand.
    shownCurrent_ = pictureWidth_ > 0 && sameSize && Convert(sws_, shown_, pictureWidth_, pictureHeight_);
    // A native-size copy is made only when a subclass wants pictures; OnPicture receives it
    // outside the lock.
    if (wantsPicture) Convert(nativeSws_, picture, w, h);
    hasFrame_ = true;
    sizeChanged = w != lastWidth_ || h != lastHeight_;
    lastWidth_ = w;
    lastHeight_ = h;
    first = !firstFrameShown_;
    firstFrameShown_ = true;
    // At most one frame message is outstanding at a time; GetLatestFrame, DrawPicture or
    // SetFrameNotify re-arm it.
    if (notifyTarget_ && !notifyPending_) {
      notifyPending_ = true;
      notify = notifyTarget_;
      notifyMsg = notifyMsg_;
    }
  }
  ++frames_;
  // The message's lParam carries the running frame count.
  if (notify) PostToOwner(notify, notifyMsg, 0, LPARAM(frames_.load()));
  Graph* g = OwningGraph();
  // The new size is packed with the width in the low word and the height in the high word. For
  // example, 1920x1080 gives MAKELONG(1920, 1080).
  if (g && sizeChanged) g->Notify(EC_VIDEO_SIZE_CHANGED, LONG_PTR(MAKELONG(WORD(w), WORD(h))), 0);
  if (first) OnFirstFrame();
  if (wantsPicture) OnPicture(picture, start);
}

// The renderer starts with one input pin; SetNumberOfStreams adds the others.
MixingRenderer::MixingRenderer() : VideoRenderer(CLSID_VideoMixingRenderer9, u"Video Mixing Renderer 9") {
  AddPin(PINDIR_INPUT, u"VMR Input0", MEDIATYPE_Video);
}

MixingRenderer::~MixingRenderer() {
  if (allocator_) allocator_->TerminateDevice(allocatorId_);
}

// Which interfaces are offered depends on the rendering mode, so SetRenderingMode must come before
// these are queried.
IUnknown* MixingRenderer::FindInterface(REFIID riid) {
  if (riid == IID_IVMRFilterConfig9) return static_cast<IVMRFilterConfig9*>(this);
  if (riid == IID_IVMRWindowlessControl9)
    return mode_ == VMR9Mode_Windowless ? static_cast<IVMRWindowlessControl9*>(this) : nullptr;
  if (riid == IID_IVMRAspectRatioControl9)
    return mode_ != VMR9Mode_Renderless ? static_cast<IVMRAspectRatioControl9*>(this) : nullptr;
  if (riid == IID_IVMRSurfaceAllocatorNotify9)
    return mode_ == VMR9Mode_Renderless ? static_cast<IVMRSurfaceAllocatorNotify9*>(this) : nullptr;
  return VideoRenderer::FindInterface(riid);
}

bool MixingRenderer::AnyPinConnected() const {
  for (Pin* p : Pins())
    if (p->IsConnected()) return true;
  return false;
}

// Allowed only once, and only before any pin is connected; the count includes the pin that already
// exists.
HRESULT MixingRenderer::SetNumberOfStreams(DWORD streams) {
  if (streams < 1 || streams > MAX_MIXER_STREAMS) return E_INVALIDARG;
  if (AnyPinConnected() || streams_ != 0) return VFW_E_WRONG_STATE;
  streams_ = streams;
  // For example, 4 streams add "VMR Input1" to "VMR Input3" next to "VMR Input0".
  for (DWORD i = 1; i < streams; ++i) AddPin(PINDIR_INPUT, u"VMR Input" + rtl::AsciiToWide(std::to_string(i)), MEDIATYPE_Video);
  return S_OK;
}
HRESULT MixingRenderer::GetNumberOfStreams(DWORD* streams) {
  if (!streams) return E_POINTER;
  // Until SetNumberOfStreams succeeds, the renderer reports that it is not in mixing mode.
  if (streams_ == 0) return VFW_E_VMR_NOT_IN_MIXER_MODE;
  *streams = streams_;
  return S_OK;
}
HRESULT MixingRenderer::SetRenderingPrefs(DWORD prefs) {
  // Only the low six bits are kept; any higher bits are dropped without an error.
  prefs_ = prefs & 0x3F;
  return S_OK;
}
HRESULT MixingRenderer::GetRenderingPrefs(DWORD* prefs) {
  if (!prefs) return E_POINTER;
  *prefs = prefs_;
  return S_OK;
}
// The mode can change only while no pin is connected, since the interfaces offered depend on it.
HRESULT MixingRenderer::SetRenderingMode(DWORD mode) {
  if (mode != VMR9Mode_Windowed && mode != VMR9Mode_Windowless && mode != VMR9Mode_Renderless) return E_INVALIDARG;
  if (AnyPinConnected()) return VFW_E_WRONG_STATE;
  mode_ = mode;
  return S_OK;
}
HRESULT MixingRenderer::GetRenderingMode(DWORD* mode) {
  if (!mode) return E_POINTER;
  *mode = mode_;
  return S_OK;
}
HRESULT MixingRenderer::GetNativeVideoSize(LONG* width, LONG* height, LONG* arWidth, LONG* arHeight) {
  std::lock_guard<std::mutex> lock(videoMutex_);
  if (width) *width = lastWidth_;
  if (height) *height = lastHeight_;
  // The aspect ratio is reported as the frame's pixel size.
  if (arWidth) *arWidth = lastWidth_;
  if (arHeight) *arHeight = lastHeight_;
  return S_OK;
}
// Either rectangle may be null, but not both.
HRESULT MixingRenderer::SetVideoPosition(const RECT* source, const RECT* dest) {
  if (!source && !dest) return E_POINTER;
  std::lock_guard<std::mutex> lock(videoMutex_);
  if (source) source_ = *source;
  if (dest) dest_ = *dest;
  return S_OK;
}
HRESULT MixingRenderer::GetVideoPosition(RECT* source, RECT* dest) {
  std::lock_guard<std::mutex> lock(videoMutex_);
  // An unset source (zero width) reads back as the whole frame.
  if (source) *source = source_.Width() ? source_ : RECT{0, 0, lastWidth_, lastHeight_};
  if (dest) *dest = dest_;
  return S_OK;
}
HRESULT MixingRenderer::SetVideoClippingWindow(HWND window) {
  clippingWindow_ = window;
  return S_OK;
}
// Works only in windowless mode. The window argument is not used; painting goes to dc within the
// destination set by SetVideoPosition.
HRESULT MixingRenderer::RepaintVideo(HWND window, HDC dc) {
  if (mode_ != VMR9Mode_Windowless) return VFW_E_WRONG_STATE;
  if (!dc) return E_POINTER;
  VideoDcPainter painter = CurrentVideoDcPainter();
  // Without a painter, or with an empty destination, nothing is painted and S_OK is still
  // returned.
  if (!painter) return S_OK;
  RECT dest;
  LONG border;
  {
    std::lock_guard<std::mutex> lock(videoMutex_);
    dest = dest_;
    border = borderColor_;
  }
  if (dest.Width() <= 0 || dest.Height() <= 0) return S_OK;
  painter(dc, dest, static_cast<IVideoFrameAccess*>(this), border);
  return S_OK;
}
HRESULT MixingRenderer::DisplayModeChanged() { return S_OK; }
HRESULT MixingRenderer::SetAspectRatioMode(DWORD mode) {
  // Only None and LetterBox are accepted.
  if (mode != VMR9ARMode_None && mode != VMR9ARMode_LetterBox) return E_INVALIDARG;
  aspectMode_ = mode;
  return S_OK;
}
HRESULT MixingRenderer::GetAspectRatioMode(DWORD* mode) {
  if (!mode) return E_POINTER;
  *mode = aspectMode_;
  return S_OK;
}
// The allocator must be set before connection; userId identifies this renderer in every later
// allocator call.
HRESULT MixingRenderer::AdviseSurfaceAllocator(DWORD_PTR userId, IVMRSurfaceAllocator9* allocator) {
  if (AnyPinConnected()) return VFW_E_WRONG_STATE;
  allocatorId_ = userId;
  allocator_ = allocator;
  return S_OK;
}

void MixingRenderer::OnFirstFrame() {
  // The device mode: the picture is kept in system memory.
  if (Graph* g = OwningGraph()) g->Notify(EC_VMR_RENDERDEVICE_SET, 4, 0);
}

// The picture goes to the allocator only in renderless mode with an allocator set.
void MixingRenderer::OnPicture(const gdi::Surface& picture, REFERENCE_TIME start) {
  if (mode_ == VMR9Mode_Renderless && allocator_) allocator_->PresentImage(allocatorId_, picture, start);
}

}  // namespace media
